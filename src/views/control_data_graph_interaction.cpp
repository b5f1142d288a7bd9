// The data window's graph: the mouse on the strips, the navigation buttons and their
// press-and-hold, and the right-click menu with its copy and export.

#include "views/control_data_graph.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "platform/clock.h"
#include "views/graph_export_dialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using graph_detail::ClickLabel;
using graph_detail::HoldButton;
using graph_detail::StripPicture;

namespace {

// Pen colour for the three-pixel round dot that ShowReadOut puts on each strip at the nearest
// record, drawn only when that record's value lies inside the strip's shown value range.
const QColor kReadOutColour(255, 0, 0);

} // namespace

// ---- Mouse and keys on the helper widgets ----

void StripPicture::mousePressEvent(QMouseEvent *e)
{
    // The right button opens the menu; the others draw the zoom box.
    if (e->button() == Qt::RightButton)
        return;
    // The owner starts a zoom box only when no drag is already running, so a second button pressed
    // during a drag is ignored; index_ tells it which strip was pressed.
    owner_->StripPress(index_, e->position());
}

// Accepting keeps the wheel event from going on to the parent widget; Shift selects panning
// instead of zooming.
void StripPicture::wheelEvent(QWheelEvent *e)
{
    e->accept();
    owner_->StripWheel(index_, e->position(), e->angleDelta(), e->modifiers().testFlag(Qt::ShiftModifier));
}

void StripPicture::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
    // The global position makes the menu open at the pointer, whichever strip was clicked.
    owner_->StripMenu(e->globalPos());
}

void StripPicture::mouseMoveEvent(QMouseEvent *e)
{
    // During a drag this redraws the zoom box; otherwise it refreshes the read-out under the
    // pointer.
    owner_->StripMove(index_, e->position());
}

void StripPicture::mouseReleaseEvent(QMouseEvent *e)
{
    // The release reaches the owner first so a running drag ends before any menu opens; the popup
    // check stops a second menu when the context-menu event has already opened one.
    owner_->StripRelease(index_, e->position());
    // Where the platform sends no context-menu event for a right click, its release opens the menu.
    if (e->button() == Qt::RightButton && !QApplication::activePopupWidget())
        owner_->StripMenu(e->globalPosition().toPoint());
}

// The base handler is not called, so the button's own click handling does not run; holdPressed
// fires on the press itself so HoldPress can act at once and start the repeat timer.
void HoldButton::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    setDown(true);
    emit holdPressed();
}

// Paired with HoldRelease, which stops the repetition whatever button was held.
void HoldButton::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    setDown(false);
    emit holdReleased();
}

// Space behaves like the mouse button; every other key keeps the ordinary push-button handling.
void HoldButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Space) {
        QPushButton::keyPressEvent(e);
        return;
    }
    e->accept();
    // Key auto-repeat is dropped because the owner's hold timer does the repeating.
    if (e->isAutoRepeat())
        return;
    setDown(true);
    emit holdPressed();
}

void HoldButton::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Space) {
        QPushButton::keyReleaseEvent(e);
        return;
    }
    e->accept();
    // A repeated or unmatched release is ignored, so holdReleased is emitted once per real press.
    if (e->isAutoRepeat() || !isDown())
        return;
    setDown(false);
    emit holdReleased();
}

void ClickLabel::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    // Emitted on the press, not on a release over the label.
    emit clicked();
}

// ---- Menu ----

void Control_DataGraph::CopyOperation()
{
    // Copies at the size the strips have on screen, in screen colours.
    CopyGraph(ShownStripsSize(), GraphLook::Screen);
}

// Nothing to export when no strip is shown; the busy flag blocks a second export while the modal
// dialog runs its own event loop.
void Control_DataGraph::ExportOperation()
{
    const QSize shown = ShownStripsSize();
    if (shown.isEmpty() || busy_[BusyExport])
        return;
    busy_[BusyExport] = true;
    GraphExportDialog dialog(shown, this);
    if (dialog.exec() == QDialog::Accepted) {
        const GraphLook look = dialog.PaperColours() ? GraphLook::Paper : GraphLook::Screen;
        const GraphExportDialog::Target target = dialog.ChosenTarget();
        if (target == GraphExportDialog::Target::Clipboard) {
            CopyGraph(dialog.ChosenSize(), look);
        } else {
            const bool svg = target == GraphExportDialog::Target::Svg;
            const QString suffix = svg ? QStringLiteral(".svg") : QStringLiteral(".png");
            const QString filter = svg ? QStringLiteral("SVG (*.svg)") : QStringLiteral("PNG (*.png)");
            // The suggested name comes from the base data set; without one the save dialog starts
            // with no name.
            const QString suggested = baseData_ ? SuggestedFileName(*baseData_) + suffix : QString();
            QString path = ui_.AskSaveFileName(Lang().LANG_GraphExportTitle(), filter, DataDirPath(), suggested);
            // The suffix test ignores case, so a name ending in ".PNG" passes; otherwise
            // ConfirmAppendedName decides the name, and an empty result cancels the save.
            if (!path.isEmpty() && !path.endsWith(suffix, Qt::CaseInsensitive))
                path = ConfirmAppendedName(ui_, path, path + suffix);
            if (!path.isEmpty()) {
                if (!SaveGraph(path, dialog.ChosenSize(), look))
                    ui_.ShowMessage(Lang().LANG_GraphExportFailed(), AppName());
            }
        }
    }
    // Cleared after every path through the dialog, whether accepted, cancelled or failed.
    busy_[BusyExport] = false;
}

std::vector<QAction *> Control_DataGraph::MenuActions() const
{
    // The same three actions are reused by each menu, in this order: copy, export, limits.
    return {copyAction_, exportAction_, limitsAction_};
}

void Control_DataGraph::StripMenu(QPoint globalPos)
{
    // No menu when no graph strip is shown.
    if (ShownGraphCount() == 0)
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("GraphContextMenu"));
    menu->setAccessibleName(Lang().LANG_0040());
    // A new menu is built on each call; deleting it on close keeps repeated right-clicks from
    // piling up menus under this widget.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Limits are offered only while the base data set has at least one value series.
    limitsAction_->setEnabled(baseData_ && baseData_->DataValueCount() > 0);
    for (QAction *action : MenuActions())
        menu->addAction(action);
    menu->popup(globalPos);
}

// ---- Navigation ----

void Control_DataGraph::RunGuarded(Busy flag, const std::function<void()> &change, int redrawIndex)
{
    // The flag of this operation stops it from re-entering itself, for example a hold repeat
    // arriving during a redraw; without date and value sub-objects nothing runs.
    if (busy_[flag] || !GraphDateTimeSub || !GraphValueSub)
        return;
    busy_[flag] = true;
    change();
    // A positive index redraws only that 1-based strip, since a value change touches one strip; 0
    // redraws all, since every strip shares the date axis.
    if (redrawIndex > 0)
        GraphDraw(redrawIndex);
    else
        AllGraphDraw();
    busy_[flag] = false;
}

void Control_DataGraph::ValueZoomInOperation(int index)
{
    // A missing 1-based item leaves the values unchanged, but the strip is still redrawn.
    RunGuarded(BusyValueIn, [&] { if (auto *v = GraphValueSub->Items(index)) ValueZoomIn(*v); }, index);
}
void Control_DataGraph::ValueZoomOutOperation(int index)
{
    RunGuarded(BusyValueOut, [&] { if (auto *v = GraphValueSub->Items(index)) ValueZoomOut(*v); }, index);
}
void Control_DataGraph::ValueUpOperation(int index)
{
    RunGuarded(BusyValueUp, [&] { if (auto *v = GraphValueSub->Items(index)) ValueUp(*v); }, index);
}
void Control_DataGraph::ValueDownOperation(int index)
{
    RunGuarded(BusyValueDown, [&] { if (auto *v = GraphValueSub->Items(index)) ValueDown(*v); }, index);
}
void Control_DataGraph::DateZoomInOperation()
{
    // The date axis is shared, so every date operation passes 0 and redraws all strips.
    RunGuarded(BusyDateIn, [&] { DateZoomIn(*GraphDateTimeSub); }, 0);
}
void Control_DataGraph::DateZoomOutOperation()
{
    RunGuarded(BusyDateOut, [&] { DateZoomOut(*GraphDateTimeSub); }, 0);
}
void Control_DataGraph::DateLeftOperation()
{
    RunGuarded(BusyDateLeft, [&] { DateLeft(*GraphDateTimeSub); }, 0);
}
void Control_DataGraph::DateRightOperation()
{
    RunGuarded(BusyDateRight, [&] { DateRight(*GraphDateTimeSub); }, 0);
}
void Control_DataGraph::WheelOperation(double anchor, int steps, bool pan)
{
    // Does nothing while display changes are disabled or when the wheel gave no whole notch.
    if (!dispChangeEnable_ || steps == 0)
        return;
    RunGuarded(BusyWheel, [&] {
        // One step per notch: for a pan, positive steps call DateLeft and negative ones DateRight;
        // for a zoom, the sign of steps is the direction flag passed to DateZoomAround.
        for (int i = 0; i < std::abs(steps); ++i) {
            if (pan)
                steps > 0 ? DateLeft(*GraphDateTimeSub) : DateRight(*GraphDateTimeSub);
            else
                DateZoomAround(*GraphDateTimeSub, anchor, steps > 0);
        }
    }, 0);
}

void Control_DataGraph::StripWheel(int index, QPointF pos, QPoint angleDelta, bool pan)
{
    const SeriesControls *c = Controls(index);
    // The wheel is ignored during a zoom-box drag so the range cannot change under the box.
    if (!c || !c->map.valid || drag_[0] != 0)
        return;
    // One notch is 120; a Shift-turned wheel may arrive as a sideways one.
    wheelRest_ += angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    // Partial deltas add up until a whole notch: deltas of 40, 40, 50 leave 130, giving 1 step and
    // a rest of 10; division truncates toward zero, so -130 gives -1 and a rest of -10.
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    // The anchor is the date under the pointer: moniLeft 100, x 50 and datePerPix 0.01 give 100.5.
    WheelOperation(c->map.moniLeft + pos.x() * c->map.datePerPix, steps, pan);
}

void Control_DataGraph::FitOperation()
{
    // Fits the date range and then each value series in turn (1-based), and redraws all strips.
    RunGuarded(BusyFit, [&] {
        GraphDateTimeSub->Disp_Left_Right_Just();
        for (int i = 1; i <= GraphValueSub->count(); ++i)
            GraphValueSub->Items(i)->Disp_Top_Bottom_Just();
    }, 0);
}

void Control_DataGraph::HoldPress(std::function<void()> operation)
{
    pressed_ = true;
    repeating_ = false;
    holdOperation_ = std::move(operation);
    holdStart_ = Clock().NowMs();
    // The operation runs once at the press; the timer starts only if HoldRelease did not run while
    // the operation was running.
    holdOperation_();
    if (pressed_)
        holdTimer_.start(GraphLimits::HoldFirstMs);
}

void Control_DataGraph::HoldRelease()
{
    // Releasing any of the eight buttons ends the repetition.
    pressed_ = false;
    repeating_ = false;
    holdTimer_.stop();
}

void Control_DataGraph::HoldTick()
{
    // A tick after release or without an operation only stops the timer.
    if (!pressed_ || !holdOperation_) {
        holdTimer_.stop();
        return;
    }
    const std::uint32_t now = Clock().NowMs();
    if (!repeating_) {
        // A tick that comes too early restarts the timer for what is left, so the first delay
        // counts from the press and each later one from the previous repeat; with a 400 ms delay
        // and 350 ms gone, it waits 50 ms more.
        const int left = GraphLimits::HoldFirstMs - ElapsedMs(holdStart_, now);
        if (left > 0) {
            holdTimer_.start(left);
            return;
        }
        repeating_ = true;
    } else {
        const int left = GraphLimits::HoldRepeatMs - ElapsedMs(holdLast_, now);
        if (left > 0) {
            holdTimer_.start(left);
            return;
        }
    }
    holdLast_ = now;
    holdOperation_();
    if (pressed_)
        holdTimer_.start(GraphLimits::HoldRepeatMs);
}

// ---- Mouse on the strips ----

QPointF Control_DataGraph::ToDrawing(const StripMap &m, QPointF pos) const
{
    // x in drawing coordinates is a date minus the base date.
    const double base = GraphDateTimeSub ? GraphDateTimeSub->SUB_DATE_BASE_DATE : 0;
    // Pixel y grows downward while values grow upward, hence the subtraction: moniTop 50,
    // valuePerPix 0.1 and y 20 give 48.
    return QPointF(m.moniLeft + pos.x() * m.datePerPix - base, m.moniTop - pos.y() * m.valuePerPix);
}

QPointF Control_DataGraph::ClampToPlot(int index, QPointF p) const
{
    const Class_SUB_DATE &d = *GraphDateTimeSub;
    const Class_SUB_DATA &v = *GraphValueSub->Items(index);
    // Needs a date sub-object and the value item at index, which callers check. min and max take
    // the bounds in either order, so the point always lands inside the shown rectangle.
    const double x = std::clamp(p.x(), DateOffset(d, d.SUB_DATE_DISP_LEFT), DateOffset(d, d.SUB_DATE_DISP_RIGHT()));
    const double y = std::clamp(p.y(), std::min(v.SUB_DATA_DISP_BOTTOM, v.SUB_DATA_DISP_TOP),
                                std::max(v.SUB_DATA_DISP_BOTTOM, v.SUB_DATA_DISP_TOP));
    return QPointF(x, y);
}

void Control_DataGraph::StripPress(int index, QPointF pos)
{
    SeriesControls *c = Controls(index);
    if (!dispChangeEnable_ || drag_[0] != 0 || !c || !c->map.valid || !GraphValueSub || !GraphValueSub->Items(index))
        return;
    const QPointF p = ClampToPlot(index, ToDrawing(c->map, pos));
    // drag_ holds the active flag, the start corner (1, 2) and the moving corner (3, 4), all in
    // drawing coordinates, with dates as offsets from the base date.
    drag_ = {1, p.x(), p.y(), p.x(), p.y()};
    // Later moves and the release are tied to this strip.
    dragStrip_ = index;
}

void Control_DataGraph::StripMove(int index, QPointF pos)
{
    if (drag_[0] != 0) {
        // Moves over another strip during a drag are ignored.
        if (index == dragStrip_)
            DrawSelection(index, pos);
        return;
    }
    ShowReadOut(index, pos);
}

void Control_DataGraph::DrawSelection(int index, QPointF pos)
{
    SeriesControls *c = Controls(index);
    if (!c || !c->map.valid || !GraphValueSub || !GraphValueSub->Items(index))
        return;
    const QPointF p = ClampToPlot(index, ToDrawing(c->map, pos));
    drag_[3] = p.x();
    drag_[4] = p.y();
    const Class_SUB_DATA &v = *GraphValueSub->Items(index);
    // Each move draws on a fresh copy of the stored graph image, so the previous box disappears
    // and the stored image is never changed.
    QImage canvas = v.SUB_DATA_GRAPH_IMAGE.copy();
    if (canvas.isNull())
        return;
    const double base = GraphDateTimeSub->SUB_DATE_BASE_DATE;
    const StripMap &m = c->map;
    // Drag points are offsets from the base date, so the base is added back before mapping to
    // pixels.
    auto toPx = [&](double x, double y) { return QPointF(m.px(x + base), m.py(y)); };
    const QPointF a = toPx(drag_[1], drag_[2]);
    const QPointF b = toPx(p.x(), p.y());
    // An invalid box is drawn in another colour and crossed by both diagonals.
    const bool valid = SelectionValid(drag_[1], drag_[2], p.x(), p.y());
    QPainter painter(&canvas);
    painter.setPen(QPen(valid ? GraphColors[1] : GraphColors[4], 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(a, b).normalized());
    if (!valid) {
        painter.drawLine(a, b);
        painter.drawLine(QPointF(a.x(), b.y()), QPointF(b.x(), a.y()));
    }
    painter.end();
    c->strip->canvas = canvas;
    c->strip->update();
}

void Control_DataGraph::StripRelease(int index, QPointF pos)
{
    if (drag_[0] == 0)
        return;
    // The drag ends before the checks below, so a failed check cannot leave it running.
    drag_[0] = 0;
    index = dragStrip_;
    SeriesControls *c = Controls(index);
    if (!c || !c->map.valid || !GraphValueSub || !GraphValueSub->Items(index))
        return;
    const QPointF p = ClampToPlot(index, ToDrawing(c->map, pos));
    drag_[3] = p.x();
    drag_[4] = p.y();
    const double x0 = drag_[1], y0 = drag_[2];
    if (SelectionValid(x0, y0, p.x(), p.y())) {
        const double base = GraphDateTimeSub->SUB_DATE_BASE_DATE;
        // min and max let the box be drawn in any direction; the base date turns the offsets back
        // into dates.
        GraphDateTimeSub->Set_DispDate(base + std::min(x0, p.x()), base + std::max(x0, p.x()));
        Class_SUB_DATA &v = *GraphValueSub->Items(index);
        v.SUB_DATA_DISP_TOP = std::max(y0, p.y());
        v.SUB_DATA_DISP_BOTTOM = std::min(y0, p.y());
        // The date range is shared, so every strip is redrawn, not only the one zoomed.
        AllGraphDraw();
    } else {
        // An invalid box zooms nothing; the clean graph image replaces the box.
        c->strip->canvas = GraphValueSub->Items(index)->SUB_DATA_GRAPH_IMAGE;
        c->strip->update();
    }
}

void Control_DataGraph::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu key or Shift+F10 while the graph has the focus.
    StripMenu(e->globalPos());
    e->accept();
}

void Control_DataGraph::ShowReadOut(int index, QPointF pos)
{
    SeriesControls *c = Controls(index);
    if (!c || !c->map.valid || !baseData_ || !GraphDateTimeSub || !GraphValueSub)
        return;
    // The date under the pointer, from the same mapping the wheel uses.
    const double t = c->map.moniLeft + pos.x() * c->map.datePerPix;
    const std::optional<int> k = NearestRecord(caches_, *GraphDateTimeSub, t);
    if (!k)
        return;
    // One record k is used for every strip, so all read-outs show the same moment.
    const double date = caches_.dates()[*k];
    const QString dateText = FormatDate(date, Lang().LANG_0025());
    // Strips are 1-based and limited both by the strip controls and by the cached series.
    for (int j = 1; j <= static_cast<int>(series_.size()) && j <= caches_.seriesCount(); ++j) {
        SeriesControls &s = *series_[j - 1];
        const Class_SUB_DATA *v = GraphValueSub->Items(j);
        if (!v || v->SUB_DATA_GRAPH_IMAGE.isNull() || !s.map.valid)
            continue;
        QImage canvas = v->SUB_DATA_GRAPH_IMAGE.copy();
        const double value = caches_.values(j)[*k];
        // A missing value shows the date alone.
        const QString text = IsMissingValue(value)
                                 ? dateText
                                 : dateText + QStringLiteral("   ") + FormatNumber(value, baseData_->DataValue(j)->DigitFormat());
        QPainter p(&canvas);
        p.setFont(s.font);
        p.setPen(GraphColors[1]);
        const QFontMetricsF fm(s.font, &canvas);
        const double right = s.map.px(GraphDateTimeSub->SUB_DATE_DISP_RIGHT());
        // Right-aligned to the right edge of the shown date range, with the baseline one line
        // height below the top line's baseline.
        p.drawText(QPointF(right - fm.horizontalAdvance(text), fm.height() + fm.ascent()), text);
        if (v->SUB_DATA_DISP_BOTTOM <= value && value <= v->SUB_DATA_DISP_TOP) {
            p.setPen(QPen(kReadOutColour, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawPoint(QPointF(s.map.px(date), s.map.py(value)));
        }
        p.end();
        s.strip->canvas = canvas;
        s.strip->update();
    }
}
