/*
 * Stacks one strip widget per series kind, the compared kind at the top, each showing every shown
 * logger's curve of that kind in the logger's colour. SetLoggers rebuilds the strips, each strip
 * filling per-logger record caches and its value range while the overall date span is collected,
 * then fits the view and lays the strips out. All strips share one time range, date_, while each
 * keeps its own value range, so zooming or panning time moves every strip together. The strip
 * widgets pass their mouse events to the graph, which turns drags into zoom boxes, wheel turns
 * into zooming or panning, and pointer moves into PointerTime signals; navigation runs through
 * Guarded, which redraws each strip into an image its widget paints. PaintStrip draws the same
 * content onto a printer or PDF using copies of the view state.
 */
#include "views/control_compare_graph.h"

#include "app/app_common.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "views/control_data_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using compare_detail::CompareStrip;

namespace {

const QColor kGridColour(80, 80, 80);
const QColor kCursorColour(200, 200, 200);

// The strips' kinds: the three named kinds first, then other series by title.
ComparisonSeries KeyOf(const Class_DataKind &kind)
{
    // Both Celsius and Fahrenheit codes map to one key, so loggers in °C and °F share a strip;
    // BuildStrips converts the values to the strip's own code.
    switch (kind.value_()) {
    case DataKindCode::TempC:
    case DataKindCode::TempF:
        return {ComparisonSeries::Temperature, {}};
    case DataKindCode::Humidity:
        return {ComparisonSeries::Humidity, {}};
    case DataKindCode::DewPointC:
    case DataKindCode::DewPointF:
        return {ComparisonSeries::DewPoint, {}};
    default:
        return {ComparisonSeries::Title, kind.title_()};
    }
}

bool SameKey(const ComparisonSeries &a, const ComparisonSeries &b)
{
    // Named kinds match whatever their titles; only two Title keys compare their titles, so "温度"
    // and another title are two strips, but two temperature series are one.
    return a.kind == b.kind && (a.kind != ComparisonSeries::Title || a.title == b.title);
}

} // namespace

// ---- Strip surface ----

CompareStrip::CompareStrip(Control_CompareGraph *owner, int index, QWidget *parent)
    : QWidget(parent), owner_(owner), index_(index)
{
    // Mouse tracking delivers moves without a button held, so the pointer time follows the mouse.
    // The paint event covers the whole widget (black or the canvas), so Qt need not clear the
    // background first.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CompareStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Before the first Draw has produced a canvas, the strip is plain black.
    if (canvas.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, canvas);
}

void CompareStrip::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        owner_->Press(index_, e->position());
}

void CompareStrip::mouseMoveEvent(QMouseEvent *e)
{
    owner_->Move(index_, e->position());
}

void CompareStrip::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        owner_->Release(index_, e->position());
}

void CompareStrip::leaveEvent(QEvent *)
{
    // The read-out is cleared when the pointer leaves, except during a drag, which may run across
    // strips.
    if (owner_->dragStrip_ < 0)
        emit owner_->PointerTime(std::nullopt);
}

void CompareStrip::wheelEvent(QWheelEvent *e)
{
    // Accepted so the wheel does not also reach the parent widgets.
    e->accept();
    owner_->Wheel(index_, e->position(), e->angleDelta(), e->modifiers().testFlag(Qt::ShiftModifier));
}

// ---- Graph ----

Control_CompareGraph::Control_CompareGraph(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    // Label caches for the 8 and 9.5 point strip fonts, handed to every StripPainter on screen and
    // on paper.
    labels8_ = std::make_unique<graph_detail::LabelCache>(graph_detail::StripFont(8));
    labels95_ = std::make_unique<graph_detail::LabelCache>(graph_detail::StripFont(9.5));
}

Control_CompareGraph::~Control_CompareGraph() = default;

// Ten loggers or fewer get fixed colours by index. With more, hues are spread evenly and
// saturation alternates: with 12 loggers, logger 3 gets hue 90 at saturation 255 and logger 4 hue
// 120 at 200. Because the colour depends on the count, the legend, table and graph all pass
// LoggerCount().
QColor Control_CompareGraph::LoggerColour(int logger, int count)
{
    // Readable on the black strip and, inverted, on paper; beyond the list, hues spread evenly.
    static const QColor kColours[] = {QColor(0, 255, 255), QColor(255, 80, 80),   QColor(80, 255, 80),
                                      QColor(255, 255, 0), QColor(255, 0, 255),   QColor(80, 140, 255),
                                      QColor(255, 160, 0), QColor(255, 255, 255), QColor(160, 100, 255),
                                      QColor(0, 200, 140)};
    constexpr int kListed = static_cast<int>(std::size(kColours));
    if (count <= kListed)
        return kColours[logger % kListed];
    return QColor::fromHsv((logger * 360 / std::max(1, count)) % 360, 200 + 55 * (logger % 2), 255);
}

void Control_CompareGraph::SetLoggers(const std::vector<ComparisonInput> &loggers, const ComparisonSeries &compared,
                                      const SeriesLimits &limits)
{
    // Every logger is shown again after a new set, matching the legend that CompareForm rebuilds
    // with every item checked.
    loggers_ = loggers;
    shown_.assign(loggers_.size(), true);
    compared_ = compared;
    limits_ = limits;
    // BuildStrips must run first: FitOperation needs the date span and value ranges it collects,
    // and GraphLayout sizes the widgets it creates.
    BuildStrips();
    FitOperation();
    GraphLayout();
}

void Control_CompareGraph::SetLimits(const SeriesLimits &limits)
{
    // Equal limits return without a redraw, so Recompute can pass the limits on every run at no
    // cost.
    if (limits == limits_)
        return;
    limits_ = limits;
    AllDraw();
}

void Control_CompareGraph::BuildStrips()
{
    // The strip widgets are deleted explicitly; Strip holds them as plain pointers with this graph
    // as parent.
    for (const auto &s : strips_)
        delete s->widget;
    strips_.clear();
    // The kinds in the order they first appear, the compared one first.
    std::vector<ComparisonSeries> keys{compared_};
    for (const ComparisonInput &in : loggers_)
        for (int i = 1; i <= in.data->DataValueCount(); ++i) {
            const ComparisonSeries key = KeyOf(in.data->DataValue(i)->SUB_DATA_KIND());
            if (std::none_of(keys.begin(), keys.end(), [&](const ComparisonSeries &k) { return SameKey(k, key); }))
                keys.push_back(key);
        }
    // The date span covers the records of every logger that has a strip's series, across all
    // strips, so FitOperation shows all of them.
    bool dates = false;
    for (const ComparisonSeries &key : keys) {
        auto strip = std::make_unique<Strip>();
        strip->key = key;
        // A logger without the strip's series keeps a null cache; drawing and CurveCount skip null
        // caches.
        strip->caches.resize(loggers_.size());
        for (std::size_t l = 0; l < loggers_.size(); ++l) {
            const Class_AllData &data = *loggers_[l].data;
            const int series = FindComparisonSeries(data, key);
            if (series == 0)
                continue;
            const Class_DataKind &kind = data.DataValue(series)->SUB_DATA_KIND();
            if (strip->title.isEmpty()) {
                // The first logger that has the series sets the strip's unit.
                strip->kindCode = kind.value_();
                strip->title = kind.title_();
            }
            auto caches = std::make_unique<GraphCaches>();
            caches->Clear(1);
            const ComparisonInput &in = loggers_[l];
            for (int k = 1; k <= data.size(); ++k) {
                const double date = data.RecDate->ConvertedValue(k);
                std::optional<double> value = StatisticsValue(*data.DataValue(series), k);
                // A logger whose kind differs from the strip's, such as °F on a °C strip, gets its
                // value through ValueInEffect in the strip's kind, and the strip's range uses that
                // converted value.
                if (value && kind.value_() != strip->kindCode)
                    value = ValueInEffect(in, series, strip->kindCode, date);
                caches->AppendRecord(date, static_cast<int>(data.DataType->ConvertedValue(k)),
                                     {value.value_or(std::numeric_limits<double>::quiet_NaN())});
                if (value) {
                    strip->min = strip->any ? std::min(strip->min, *value) : *value;
                    strip->max = strip->any ? std::max(strip->max, *value) : *value;
                    strip->any = true;
                }
                firstDate_ = dates ? std::min(firstDate_, date) : date;
                lastDate_ = dates ? std::max(lastDate_, date) : date;
                dates = true;
            }
            strip->caches[l] = std::move(caches);
        }
        if (strip->title.isEmpty())
            continue; // the compared kind that no logger has
        strip->font = graph_detail::StripFont(8);
        // The index is the strip's position in strips_, counting only the strips kept, and tells
        // the graph which strip an event came from.
        strip->widget = new CompareStrip(this, static_cast<int>(strips_.size()), this);
        strip->widget->setAccessibleName(strip->title);
        strip->widget->show();
        strips_.push_back(std::move(strip));
    }
}

void Control_CompareGraph::GraphLayout()
{
    const int n = StripCount();
    if (n == 0)
        return;
    // Equal heights by integer division: 700 pixels for 3 strips gives 233 each, leaving the last
    // pixel row empty.
    const int h = height() / n;
    for (int i = 0; i < n; ++i)
        strips_[static_cast<std::size_t>(i)]->widget->setGeometry(0, i * h, width(), h);
    AllDraw();
}

void Control_CompareGraph::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    GraphLayout();
}

bool Control_CompareGraph::LoggerShown(int logger) const
{
    // Out of range indices count as hidden rather than failing.
    return logger >= 0 && logger < static_cast<int>(shown_.size()) && shown_[static_cast<std::size_t>(logger)];
}

void Control_CompareGraph::SetLoggerShown(int logger, bool shown)
{
    if (logger < 0 || logger >= static_cast<int>(shown_.size()) || shown_[static_cast<std::size_t>(logger)] == shown)
        return;
    shown_[static_cast<std::size_t>(logger)] = shown;
    AllDraw();
}

QString Control_CompareGraph::StripTitle(int strip) const
{
    return strip >= 0 && strip < StripCount() ? strips_[static_cast<std::size_t>(strip)]->title : QString();
}

int Control_CompareGraph::CurveCount(int strip) const
{
    if (strip < 0 || strip >= StripCount())
        return 0;
    const Strip &s = *strips_[static_cast<std::size_t>(strip)];
    int n = 0;
    for (std::size_t l = 0; l < s.caches.size(); ++l)
        n += s.caches[l] && shown_[l] ? 1 : 0;
    return n;
}

CompareStrip *Control_CompareGraph::StripWidget(int strip) const
{
    return strip >= 0 && strip < StripCount() ? strips_[static_cast<std::size_t>(strip)]->widget : nullptr;
}

void Control_CompareGraph::AllDraw()
{
    for (int i = 0; i < StripCount(); ++i)
        Draw(i);
}

// Shared by the screen and by printing: screen is the image being drawn for the window, null when
// drawing to a printer or PDF. Paper is told by a background other than black.
void Control_CompareGraph::DrawStrip(QPainter &p, Strip &s, QSizeF size, Class_SUB_DATE &d, Class_SUB_DATA &v,
                                     graph_detail::StripMap &m, QFont &font, const graph_detail::StripStyle &style,
                                     QImage *screen) const
{
    graph_detail::StripPainter painter(p, size, style, logicalDpiX(), screen, labels8_.get(), labels95_.get());
    // When Begin fails, nothing more is drawn on this strip.
    if (!painter.Begin(d, v, m, font))
        return;
    painter.Grid();
    const bool paper = style.background != QColor(Qt::black);
    for (std::size_t l = 0; l < s.caches.size(); ++l) {
        if (!s.caches[l] || !shown_[l])
            continue;
        QColor colour = LoggerColour(static_cast<int>(l), LoggerCount());
        if (paper)
            colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
        painter.Curve(*s.caches[l], 1, colour);
    }
    // Limit lines are drawn only on the strip of the compared series.
    if (SameKey(s.key, compared_))
        painter.Limits(limits_, paper ? QColor(0, 65, 255) : Control_DataGraph::LimitColour());
    if (cursor_ && screen) {
        // The cursor line is set on a pixel centre (floor plus 0.5) so a one-pixel dotted line
        // stays sharp, and it is only drawn inside the plot area.
        const double x = std::floor(m.px(*cursor_)) + 0.5;
        if (x >= painter.PlotLeft() && x <= painter.PlotRight()) {
            p.setPen(QPen(kCursorColour, 1, Qt::DotLine));
            p.drawLine(QPointF(x, painter.PlotTop()), QPointF(x, painter.PlotBottom()));
        }
    }
    painter.Margins();
    painter.ValueLabels();
    painter.TimeLabels();
    QString title = s.title;
    // The unit is added in brackets unless the title already holds it: "温度" with unit "℃" becomes
    // "温度 [℃]".
    if (!Class_DataKind(s.kindCode).Unit_().isEmpty() && !title.contains(Class_DataKind(s.kindCode).Unit_()))
        title += QStringLiteral(" [") + Class_DataKind(s.kindCode).Unit_() + u']';
    painter.Title(Class_DataKind::DisplayText(title));
    if (!screen) {
        // On paper there is no legend beside the graph: each curve's colour with the logger's
        // number (the table's No.), from the right along the top.
        QFont f = graph_detail::StripFont(8);
        p.setFont(f);
        const QFontMetricsF fm(f, p.device());
        // Entries are placed from the plot's right edge leftwards, taking the loggers last to
        // first, so they read in logger order: colour line, then number.
        double x = painter.PlotRight();
        for (int l = static_cast<int>(s.caches.size()) - 1; l >= 0; --l) {
            if (!s.caches[static_cast<std::size_t>(l)] || !shown_[static_cast<std::size_t>(l)])
                continue;
            QColor colour = LoggerColour(l, LoggerCount());
            if (paper)
                colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
            const QString text = QString::number(l + 1);
            const double line = 2 * fm.horizontalAdvance(QStringLiteral("0"));
            x -= fm.horizontalAdvance(text);
            p.setPen(style.text);
            p.drawText(QPointF(x, fm.ascent()), text);
            x -= line + fm.horizontalAdvance(QStringLiteral(" ")) / 2;
            p.setPen(QPen(colour, std::max(1.0, fm.height() / 6)));
            p.drawLine(QPointF(x, fm.height() / 2), QPointF(x + line, fm.height() / 2));
            x -= fm.horizontalAdvance(QStringLiteral("  "));
        }
    }
}

void Control_CompareGraph::Draw(int index)
{
    Strip &s = *strips_[static_cast<std::size_t>(index)];
    const int W = s.widget->width(), H = s.widget->height();
    // A strip not laid out yet (zero width or height) is skipped.
    if (W <= 0 || H <= 0)
        return;
    QImage img(W, H, QImage::Format_RGB32);
    // The image takes the graph's DPI, 0.0254 metres per inch, so point-sized fonts drawn on it
    // come out the size they would on the widget.
    img.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    img.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
    {
        QPainter p(&img);
        const graph_detail::StripStyle style{Qt::black, Qt::white, kGridColour, QColor(0, 255, 255)};
        // The screen drawing writes into the strip's own value range, map and font; the map is
        // what later turns mouse positions into dates and values.
        DrawStrip(p, s, QSizeF(W, H), date_, s.value, s.map, s.font, style, &img);
    }
    s.image = img;
    ShowCanvas(index);
}

void Control_CompareGraph::ShowCanvas(int index)
{
    Strip &s = *strips_[static_cast<std::size_t>(index)];
    // During a drag on this strip, the dotted zoom box is drawn on a copy of the finished image,
    // white when SelectionValid accepts it and red otherwise, so moving the mouse never redraws
    // the curves. The drag ends are kept in dates and values and mapped back to pixels here.
    if (dragStrip_ == index && !s.image.isNull() && s.map.valid) {
        // The zoom box over the finished strip.
        QImage canvas = s.image.copy();
        QPainter p(&canvas);
        const bool valid = SelectionValid(dragStart_.x(), dragStart_.y(), dragEnd_.x(), dragEnd_.y());
        p.setPen(QPen(valid ? Qt::white : Qt::red, 0, Qt::DotLine));
        const QPointF a(s.map.px(dragStart_.x()), s.map.py(dragStart_.y()));
        const QPointF b(s.map.px(dragEnd_.x()), s.map.py(dragEnd_.y()));
        p.drawRect(QRectF(a, b).normalized());
        p.end();
        s.widget->canvas = canvas;
    } else {
        s.widget->canvas = s.image;
    }
    s.widget->update();
}

// ---- Navigation ----

void Control_CompareGraph::Guarded(const std::function<void()> &change)
{
    // Re-entry (a held key's repeats arriving while a redraw runs) is dropped.
    if (busy_ || strips_.empty())
        return;
    // With no strips the change is not applied at all.
    busy_ = true;
    change();
    AllDraw();
    busy_ = false;
}

void Control_CompareGraph::DateZoomInOperation()
{
    Guarded([this] { DateZoomIn(date_); });
}
void Control_CompareGraph::DateZoomOutOperation()
{
    Guarded([this] { DateZoomOut(date_); });
}
void Control_CompareGraph::DateLeftOperation()
{
    Guarded([this] { DateLeft(date_); });
}
void Control_CompareGraph::DateRightOperation()
{
    Guarded([this] { DateRight(date_); });
}

void Control_CompareGraph::FitOperation()
{
    Guarded([this] {
        double left = firstDate_, right = lastDate_;
        // A span of zero width, such as a single record, is widened to kOneMomentSpan centred on
        // it so the time axis has a width.
        if (!(right > left)) {
            left -= Class_SUB_DATE::kOneMomentSpan / 2;
            right = left + Class_SUB_DATE::kOneMomentSpan;
        }
        date_.Set_DispDate(left, right);
        for (const auto &s : strips_)
            s->value.Set_DispDataVal_AddBrank(s->any ? s->min : 0, s->any ? s->max : 0);
    });
}

void Control_CompareGraph::ShowPeriod(double from, double to)
{
    // An empty or reversed period is ignored.
    if (!(to > from))
        return;
    Guarded([&] { date_.Set_DispDate(from, to); });
}

void Control_CompareGraph::WheelOperation(double anchor, int steps, bool pan)
{
    if (steps == 0)
        return;
    Guarded([&] {
        // Each step is one zoom or pan; a positive count pans left or zooms in around the anchor,
        // a negative count pans right or zooms out. For example, -2 with pan scrolls right twice.
        for (int i = 0; i < std::abs(steps); ++i) {
            if (pan)
                steps > 0 ? DateLeft(date_) : DateRight(date_);
            else
                DateZoomAround(date_, anchor, steps > 0);
        }
    });
}

std::optional<double> Control_CompareGraph::TimeAt(double x) const
{
    // The first strip whose map has been set by a drawing answers for all; before any drawing
    // there is no time.
    for (const auto &s : strips_)
        if (s->map.valid)
            return s->map.moniLeft + x * s->map.datePerPix;
    return std::nullopt;
}

void Control_CompareGraph::SetCursorTime(std::optional<double> time)
{
    // An unchanged time does not redraw; a new one redraws every strip so the cursor line moves in
    // each.
    if (time == cursor_)
        return;
    cursor_ = time;
    AllDraw();
}

// ---- Mouse ----

void Control_CompareGraph::Wheel(int, QPointF pos, QPoint angleDelta, bool pan)
{
    const std::optional<double> anchor = TimeAt(pos.x());
    // The wheel is ignored before any strip has been drawn and during a drag.
    if (!anchor || dragStrip_ >= 0)
        return;
    // One notch is 120; a Shift-turned wheel may arrive as a sideways one.
    wheelRest_ += angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    WheelOperation(*anchor, steps, pan);
}

void Control_CompareGraph::Press(int index, QPointF pos)
{
    const Strip &s = *strips_[static_cast<std::size_t>(index)];
    // A drag only starts on a strip that has been drawn, and only one at a time.
    if (!s.map.valid || dragStrip_ >= 0)
        return;
    dragStrip_ = index;
    // The start is kept in data units: moniLeft is the date at pixel 0 and moniTop the value at
    // the top pixel, with values falling downward.
    dragStart_ = dragEnd_ = QPointF(s.map.moniLeft + pos.x() * s.map.datePerPix, s.map.moniTop - pos.y() * s.map.valuePerPix);
}

void Control_CompareGraph::Move(int index, QPointF pos)
{
    // During a drag the end follows the pointer through the dragged strip's map, whichever strip
    // reports the move, and only the box overlay is redrawn.
    if (dragStrip_ >= 0) {
        const Strip &s = *strips_[static_cast<std::size_t>(dragStrip_)];
        dragEnd_ = QPointF(s.map.moniLeft + pos.x() * s.map.datePerPix, s.map.moniTop - pos.y() * s.map.valuePerPix);
        ShowCanvas(dragStrip_);
        return;
    }
    if (index >= 0 && index < StripCount())
        emit PointerTime(TimeAt(pos.x()));
}

void Control_CompareGraph::Release(int, QPointF pos)
{
    if (dragStrip_ < 0)
        return;
    const int index = dragStrip_;
    Strip &s = *strips_[static_cast<std::size_t>(index)];
    dragEnd_ = QPointF(s.map.moniLeft + pos.x() * s.map.datePerPix, s.map.moniTop - pos.y() * s.map.valuePerPix);
    // The drag is ended before Guarded runs, so its redraw shows the strips without the box.
    dragStrip_ = -1;
    const QPointF a = dragStart_, b = dragEnd_;
    if (SelectionValid(a.x(), a.y(), b.x(), b.y())) {
        Guarded([&] {
            // A valid box sets the time range for all strips and the value range of this strip
            // only, the larger value at the top.
            date_.Set_DispDate(std::min(a.x(), b.x()), std::max(a.x(), b.x()));
            s.value.SUB_DATA_DISP_TOP = std::max(a.y(), b.y());
            s.value.SUB_DATA_DISP_BOTTOM = std::min(a.y(), b.y());
        });
    } else {
        // A box that SelectionValid rejects changes nothing; the plain image replaces the box.
        ShowCanvas(index);
    }
}

// ---- Printing ----

QSizeF Control_CompareGraph::StripSizeMm(int strip) const
{
    const CompareStrip *w = StripWidget(strip);
    if (!w || w->width() <= 0 || w->height() <= 0)
        return {};
    // Widget pixels to millimetres at 25.4 mm an inch: 960 pixels at 96 dpi give 254 mm. An empty
    // size means the strip is missing or not laid out.
    return QSizeF(w->width() * 25.4 / logicalDpiX(), w->height() * 25.4 / logicalDpiY());
}

bool Control_CompareGraph::PaintStrip(QPainter &painter, int strip, const QRectF &target, bool paper) const
{
    if (strip < 0 || strip >= StripCount() || target.width() < 1 || target.height() < 1)
        return false;
    Strip &s = *strips_[static_cast<std::size_t>(strip)];
    // Working copies: the range shown, the screen's own state left as it is.
    Class_SUB_DATE d = date_;
    Class_SUB_DATA v = s.value;
    graph_detail::StripMap m;
    QFont font = s.font;
    graph_detail::StripStyle style{Qt::black, Qt::white, kGridColour, QColor(0, 255, 255)};
    // On paper the background is white, text black and the grid light grey.
    if (paper)
        style = {Qt::white, Qt::black, QColor(175, 175, 175), QColor(255, 0, 0)};
    painter.save();
    // Drawing starts at the target's top left and is clipped to the target; save and restore hand
    // the painter back to the caller unchanged.
    painter.translate(target.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), target.size()));
    DrawStrip(painter, s, target.size(), d, v, m, font, style, nullptr);
    painter.restore();
    return true;
}
