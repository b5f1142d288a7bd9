#include "views/control_data_graph.h"
#include "views/ui_metrics.h"

#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "platform/clock.h"
#include "app/app_common.h"
#include "app/user_interface.h"
#include "files/data_file.h"
#include "views/graph_export_dialog.h"
#include "views/graph_icons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStaticText>
#include <QSvgGenerator>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using graph_detail::ClickLabel;
using graph_detail::HoldButton;
using graph_detail::StripPicture;

namespace {

const QColor kGridColour(80, 80, 80);
const QColor kCurveColour(0, 255, 255);
const QColor kReadOutColour(255, 0, 0);

// Twips of the designed layout.
constexpr double kControlBarHeight = 645;
constexpr double kMinStripHeight = 2000;
constexpr double kSidePanelWidth = 570;
constexpr double kScrollWidth = 250;
constexpr double kButton = 255;

// The date and the time line of a time label: the two halves of "yyyy/mm/dd hh:nn:ss".
QString DatePattern()
{
    return Lang().LANG_0025().section(u' ', 0, 0);
}
QString TimePattern()
{
    return Lang().LANG_0025().section(u' ', 1, 1);
}

// Cuts the segment a-b to the rectangle r (Liang-Barsky); false when nothing is left.
bool ClipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF a0 = a;
    a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
    b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
    return true;
}

// Draws the curve pass's visits as cyan lines, clipped to the surface (a point far
// outside, such as the record before the left edge of a deep zoom, stays harmless).
class PainterSink : public ICurveSink
{
public:
    PainterSink(QPainter &painter, const std::function<QPointF(double, double)> &map, QRectF clip)
        : painter_(painter), map_(map), clip_(clip)
    {
        lines_.reserve(4096);
    }
    void MoveTo(int, double date, double value) override
    {
        gap_ = IsMissingValue(value);
        if (gap_)
            return;
        const QPointF pt = map_(date, value);
        // A line from elsewhere would not cover the last trace start.
        if (pt != pen_)
            startPushed_ = false;
        pen_ = pt;
    }
    void Visit(int, double date, double value, bool startsTrace) override
    {
        // A missing value is not drawn and breaks the line: the next value starts afresh.
        if (IsMissingValue(value)) {
            gap_ = true;
            return;
        }
        const QPointF pt = map_(date, value);
        if (startsTrace || gap_) {
            // A column visits its extremes, which may be the same start twice: one point.
            if (!(startPushed_ && pt == pen_)) {
                startPushed_ = clip_.contains(pt);
                if (startPushed_)
                    points_.push_back(pt);
            }
        } else if (pt != pen_) {
            QPointF a = pen_, b = pt;
            if (ClipSegment(a, b, clip_)) {
                lines_.push_back(QLineF(a, b));
                // The line starts at the trace's first point and covers it.
                if (startPushed_)
                    points_.pop_back();
                startPushed_ = false;
            }
        }
        pen_ = pt;
        gap_ = false;
    }
    void Finish()
    {
        if (!lines_.isEmpty())
            painter_.drawLines(lines_);
        if (!points_.isEmpty()) {
            // What is left are lone readings (one record, a value between gaps): a dot five
            // pen widths across, where a one-pixel point would hardly be seen.
            const QPen before = painter_.pen();
            QPen dot = before;
            dot.setWidthF(5 * std::max(1.0, dot.widthF()));
            dot.setCapStyle(Qt::RoundCap);
            painter_.setPen(dot);
            painter_.drawPoints(points_.constData(), static_cast<int>(points_.size()));
            painter_.setPen(before);
        }
    }

private:
    QPainter &painter_;
    std::function<QPointF(double, double)> map_;
    QRectF clip_;
    QPointF pen_;
    bool gap_ = false;
    bool startPushed_ = false; // the last trace start is the last of points_
    QList<QLineF> lines_;
    QList<QPointF> points_;
};

} // namespace

namespace graph_detail {

// Shaping a text costs far more than drawing it, and the labels of one drawing are mostly
// those of the last: keep their layouts.
class LabelCache
{
public:
    explicit LabelCache(const QFont &font) : font_(font) {}
    const QStaticText &Get(const QString &text)
    {
        auto it = map_.find(text);
        if (it == map_.end()) {
            if (map_.size() > 4096)
                map_.clear();
            QStaticText st(text);
            st.setTextFormat(Qt::PlainText);
            st.setPerformanceHint(QStaticText::AggressiveCaching);
            st.prepare(QTransform(), font_);
            it = map_.insert(text, st);
        }
        return *it;
    }
    double Width(const QString &text) { return Get(text).size().width(); }
    // Draws the text with its top left corner at pos (the painter's font must be this one).
    void Draw(QPainter &p, QPointF pos, const QString &text) { p.drawStaticText(pos, Get(text)); }

private:
    QFont font_;
    QHash<QString, QStaticText> map_;
};

} // namespace graph_detail

// ---- Helper widgets ----

StripPicture::StripPicture(Control_DataGraph *owner, int index, QWidget *parent)
    : QWidget(parent), owner_(owner), index_(index)
{
    setMouseTracking(true);
    // The menu opens on the right button's release (see mouseReleaseEvent), not on its press.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click gives the graph the focus, so its shortcuts (copy, write out) work.
    setFocusPolicy(Qt::ClickFocus);
}

void StripPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (canvas.isNull())
        p.fillRect(rect(), owner_->GraphColors[0]);
    else
        p.drawImage(0, 0, canvas);
}

void StripPicture::mousePressEvent(QMouseEvent *e)
{
    // The right button opens the menu; the others draw the zoom box.
    if (e->button() == Qt::RightButton)
        return;
    owner_->StripPress(index_, e->position());
}

void StripPicture::wheelEvent(QWheelEvent *e)
{
    e->accept();
    owner_->StripWheel(index_, e->position(), e->angleDelta(), e->modifiers().testFlag(Qt::ShiftModifier));
}

void StripPicture::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
    owner_->StripMenu(e->globalPos());
}

void StripPicture::mouseMoveEvent(QMouseEvent *e)
{
    owner_->StripMove(index_, e->position());
}

void StripPicture::mouseReleaseEvent(QMouseEvent *e)
{
    owner_->StripRelease(index_, e->position());
    // Where the platform sends no context-menu event for a right click, its release opens the menu.
    if (e->button() == Qt::RightButton && !QApplication::activePopupWidget())
        owner_->StripMenu(e->globalPosition().toPoint());
}

void HoldButton::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    setDown(true);
    emit holdPressed();
}

void HoldButton::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    setDown(false);
    emit holdReleased();
}

void HoldButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Space) {
        QPushButton::keyPressEvent(e);
        return;
    }
    e->accept();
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
    if (e->isAutoRepeat() || !isDown())
        return;
    setDown(false);
    emit holdReleased();
}

// Names a button for assistive tools and gives it the same tooltip.
static void Describe(QAbstractButton *button, const QString &what)
{
    button->setAccessibleName(what);
    button->setToolTip(what);
}

void ClickLabel::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    emit clicked();
}

// ---- Control ----

QFont Control_DataGraph::GraphFont(double points)
{
    return UiFont(points);
}

Control_DataGraph::Control_DataGraph(IUserInterface &ui, QWidget *parent) : QWidget(parent), ui_(ui)
{
    setFont(GraphFont(9));
    setAutoFillBackground(true);
    GraphColors = {QColor(0, 0, 0), QColor(255, 255, 255), QColor(0, 0, 0), QColor(0, 0, 0), QColor(255, 0, 0)};

    vScroll_ = new QScrollBar(Qt::Vertical, this);
    vScroll_->setFocusPolicy(Qt::NoFocus);
    vScroll_->hide();
    connect(vScroll_, &QScrollBar::valueChanged, this, [this] { PlaceStrips(); });

    controlBar_ = new QFrame(this);
    static_cast<QFrame *>(controlBar_)->setFrameStyle(QFrame::Box | QFrame::Plain);
    controlBar_->setAutoFillBackground(true);

    dataDispFrame_ = new QGroupBox(controlBar_);
    justCommand_ = new QPushButton(controlBar_);
    // The graph's buttons and boxes are reached with Tab but do not take the focus from a
    // mouse click.
    justCommand_->setFocusPolicy(Qt::TabFocus);
    connect(justCommand_, &QPushButton::clicked, this, [this] { FitOperation(); });

    timeFrame_ = new QGroupBox(controlBar_);
    auto makeHold = [this](QWidget *parent, const QString &caption, GraphIconKind *icon) {
        auto *b = new HoldButton(parent);
        b->setFocusPolicy(Qt::TabFocus);
        if (icon)
            b->setIcon(GraphIcon(*icon));
        else
            b->setText(caption);
        connect(b, &HoldButton::holdReleased, this, [this] { HoldRelease(); });
        return b;
    };
    GraphIconKind left = GraphIconKind::Left, right = GraphIconKind::Right;
    dateZoomIn_ = makeHold(timeFrame_, QStringLiteral("+"), nullptr);
    dateZoomOut_ = makeHold(timeFrame_, QStringLiteral("-"), nullptr);
    leftCommand_ = makeHold(timeFrame_, {}, &left);
    rightCommand_ = makeHold(timeFrame_, {}, &right);
    Describe(dateZoomIn_, QStringLiteral("時間軸の拡大"));
    Describe(dateZoomOut_, QStringLiteral("時間軸の縮小"));
    Describe(leftCommand_, QStringLiteral("前の時間へ"));
    Describe(rightCommand_, QStringLiteral("後の時間へ"));
    connect(dateZoomIn_, &HoldButton::holdPressed, this, [this] { HoldPress([this] { DateZoomInOperation(); }); });
    connect(dateZoomOut_, &HoldButton::holdPressed, this, [this] { HoldPress([this] { DateZoomOutOperation(); }); });
    connect(leftCommand_, &HoldButton::holdPressed, this, [this] { HoldPress([this] { DateLeftOperation(); }); });
    connect(rightCommand_, &HoldButton::holdPressed, this, [this] { HoldPress([this] { DateRightOperation(); }); });
    timeLine_ = new QFrame(timeFrame_);
    timeLine_->setFrameStyle(QFrame::VLine | QFrame::Plain);
    timeLine_->setStyleSheet(QStringLiteral("color: grey"));

    printCommand_ = new QPushButton(controlBar_);
    connect(printCommand_, &QPushButton::clicked, this, [this] { emit PrintClick(); });

    // The graph's own actions: the right-click menu's entries and their shortcuts.
    copyAction_ = new QAction(Lang().LANG_GraphCopy(), this);
    copyAction_->setShortcut(QKeySequence::Copy);
    connect(copyAction_, &QAction::triggered, this, [this] { CopyOperation(); });
    exportAction_ = new QAction(Lang().LANG_GraphExport(), this);
    exportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(exportAction_, &QAction::triggered, this, [this] { ExportOperation(); });
    limitsAction_ = new QAction(Lang().LANG_LIMITS_COMMAND(), this);
    limitsAction_->setObjectName(QStringLiteral("GraphLimitsAction"));
    connect(limitsAction_, &QAction::triggered, this, &Control_DataGraph::LimitsRequested);
    for (QAction *action : MenuActions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }

    labels8_ = std::make_unique<graph_detail::LabelCache>(GraphFont(8));
    labels95_ = std::make_unique<graph_detail::LabelCache>(GraphFont(9.5));
    holdTimer_.setSingleShot(true);
    holdTimer_.setTimerType(Qt::PreciseTimer);
    connect(&holdTimer_, &QTimer::timeout, this, [this] { HoldTick(); });

    // Designed places inside the control bar and the time frame.
    justCommand_->setGeometry(TwipsX(2400), TwipsY(120), TwipsX(1125), TwipsY(450));
    timeFrame_->resize(TwipsX(1455), TwipsY(480));
    dateZoomIn_->setGeometry(TwipsX(80), TwipsY(150), TwipsX(kButton), TwipsY(kButton));
    dateZoomOut_->setGeometry(TwipsX(370), TwipsY(150), TwipsX(kButton), TwipsY(kButton));
    timeLine_->setGeometry(TwipsX(720) - 1, TwipsY(150), 3, TwipsY(250));
    leftCommand_->setGeometry(TwipsX(810), TwipsY(150), TwipsX(kButton), TwipsY(kButton));
    rightCommand_->setGeometry(TwipsX(1100), TwipsY(150), TwipsX(kButton), TwipsY(kButton));
    printCommand_->resize(TwipsX(540), TwipsY(450));
    dataDispFrame_->setGeometry(TwipsX(120), TwipsY(40), TwipsX(600), TwipsY(520));

    Initialise();
}

Control_DataGraph::~Control_DataGraph()
{
    // Stop listening before the strips go: the data set may outlive the control.
    QObject::disconnect(dataAddedConnection_);
}

int Control_DataGraph::TwipsX(double twips) const
{
    return ::TwipsX(this, twips);
}

int Control_DataGraph::TwipsY(double twips) const
{
    return ::TwipsY(this, twips);
}

Control_DataGraph::SeriesControls *Control_DataGraph::Controls(int index) const
{
    if (index < 1 || index > static_cast<int>(series_.size()))
        return nullptr;
    return series_[index - 1].get();
}

StripPicture *Control_DataGraph::GraphPicture(int index) const
{
    return ControlPart(index, &SeriesControls::strip);
}
QWidget *Control_DataGraph::SepaGraphControlPicture(int index) const
{
    return ControlPart(index, &SeriesControls::side);
}
QPushButton *Control_DataGraph::G_Close_Command(int index) const
{
    return ControlPart(index, &SeriesControls::close);
}
QPushButton *Control_DataGraph::G_ZOOM_IN_Command(int index) const
{
    return ControlPart(index, &SeriesControls::zoomIn);
}
QPushButton *Control_DataGraph::G_ZOOM_OUT_Command(int index) const
{
    return ControlPart(index, &SeriesControls::zoomOut);
}
QPushButton *Control_DataGraph::G_UP_Command(int index) const
{
    return ControlPart(index, &SeriesControls::up);
}
QPushButton *Control_DataGraph::G_DOWN_Command(int index) const
{
    return ControlPart(index, &SeriesControls::down);
}
QCheckBox *Control_DataGraph::DataDispCheck(int index) const
{
    return ControlPart(index, &SeriesControls::check);
}
QLabel *Control_DataGraph::DataDispLabel(int index) const
{
    return ControlPart(index, &SeriesControls::label);
}

void Control_DataGraph::SetData(std::shared_ptr<Class_AllData> data)
{
    HoldRelease();
    QObject::disconnect(dataAddedConnection_);
    GraphValueSub = std::make_shared<Class_AllGraphValue>();
    baseData_ = std::move(data);
    if (baseData_) {
        dataAddedConnection_ = connect(baseData_.get(), &Class_AllData::DataAdded, this,
                                       [this](const Class_AllData *added) { BaseData_DataAdded(added); });
    }
    RebuildCaches();
    if (baseData_) {
        for (int i = 1; i <= baseData_->DataValueCount(); ++i)
            GraphValueSub->AddAndSet(baseData_->DataValue(i));
    }
    GraphDateTimeSub = std::make_shared<Class_SUB_DATE>();
    if (baseData_)
        GraphDateTimeSub->SetData(baseData_->RecDate);
    Initialise();
}

void Control_DataGraph::RebuildCaches()
{
    caches_.Clear(baseData_ ? baseData_->DataValueCount() : 0);
    // Dates without a conversion are read in place: one copy less of the largest column.
    if (baseData_ && baseData_->RecDate && !baseData_->RecDate->SUB_DATA_KIND().ScalingValue &&
        !baseData_->RecDate->SUB_DATA_KIND().IsMeasuredValue())
        caches_.ShareDates(baseData_->RecDate);
    // Values are read in place too, through each series' rounding and scaling.
    if (baseData_) {
        std::vector<std::shared_ptr<const Class_OneData>> series;
        for (int i = 1; i <= baseData_->DataValueCount(); ++i)
            series.push_back(baseData_->DataValue(i));
        caches_.ShareValues(std::move(series));
    }
    AppendCaches();
}

void Control_DataGraph::AppendCaches()
{
    if (!baseData_)
        return;
    // A set never shrinks; if it somehow did, start over rather than read past its end.
    if (baseData_->size() < caches_.size() || caches_.seriesCount() != baseData_->DataValueCount())
        caches_.Clear(baseData_->DataValueCount());
    std::vector<const Class_OneData *> values;
    for (int i = 1; i <= baseData_->DataValueCount(); ++i)
        values.push_back(baseData_->DataValue(i).get());
    caches_.Append(*baseData_->RecDate, *baseData_->DataType, values);
}

void Control_DataGraph::BaseData_DataAdded(const Class_AllData *)
{
    // Only the new records are copied: a real-time run of many records stays linear.
    AppendCaches();
    AllGraphDraw();
}

void Control_DataGraph::Initialise()
{
    building_ = true;
    const int count = baseData_ ? baseData_->DataValueCount() : 0;
    CreateSeriesControls(count);

    // Series selection: check box and title label side by side.
    int x = TwipsX(120);
    // Below the frame's caption and as tall as the boxes and labels need, so the frame's
    // lines never cross them.
    const int checkTop = std::max(TwipsY(240), dataDispFrame_->fontMetrics().height() + 2);
    int rowHeight = TwipsY(200);
    for (const auto &c : series_)
        rowHeight = std::max({rowHeight, c->check->sizeHint().height(), c->label->sizeHint().height()});
    for (int i = 1; i <= count; ++i) {
        SeriesControls &c = *series_[i - 1];
        const int boxHeight = std::max(TwipsY(200), c.check->sizeHint().height());
        c.check->setGeometry(x, checkTop + (rowHeight - boxHeight) / 2, TwipsX(300), boxHeight);
        c.check->setChecked(baseData_->DataValue(i)->SUB_DATA_KIND().InitDispFlag());
        c.check->show();
        c.label->setText(baseData_->DataValue(i)->SUB_DATA_KIND().title_() + QStringLiteral("   "));
        c.check->setAccessibleName(baseData_->DataValue(i)->SUB_DATA_KIND().title_());
        c.label->adjustSize();
        c.label->move(x + TwipsX(300), checkTop + (rowHeight - c.label->height()) / 2);
        c.label->setEnabled(true);
        c.label->show();
        x = c.label->geometry().right() + 1;
    }
    dataDispFrame_->resize(std::max(x + TwipsX(60), TwipsX(600)), std::max(TwipsY(520), checkTop + rowHeight + 4));

    drag_ = {};
    dataDispFrame_->setTitle(Lang().LANG_0112());
    printCommand_->setText(Lang().LANG_0071());
    justCommand_->setText(Lang().LANG_0102());
    building_ = false;
    GraphLayout();
}

void Control_DataGraph::CreateSeriesControls(int count)
{
    // Elements already there are reused; surplus ones go.
    while (static_cast<int>(series_.size()) > count) {
        SeriesControls &c = *series_.back();
        for (QWidget *w : {static_cast<QWidget *>(c.strip), c.side, static_cast<QWidget *>(c.check),
                           static_cast<QWidget *>(c.label)}) {
            w->hide();
            w->deleteLater();
        }
        series_.pop_back();
    }
    while (static_cast<int>(series_.size()) < count) {
        const int i = static_cast<int>(series_.size()) + 1;
        auto c = std::make_unique<SeriesControls>();
        c->strip = new StripPicture(this, i, this);
        c->side = new QWidget(this);
        c->side->setAutoFillBackground(true);
        c->close = new QPushButton(c->side);
        c->close->setIcon(GraphIcon(GraphIconKind::Close));
        c->frame = new QGroupBox(c->side);
        c->zoomIn = new HoldButton(QStringLiteral("+"), c->frame);
        c->zoomOut = new HoldButton(QStringLiteral("-"), c->frame);
        c->up = new HoldButton(c->frame);
        c->up->setIcon(GraphIcon(GraphIconKind::Up));
        c->down = new HoldButton(c->frame);
        c->down->setIcon(GraphIcon(GraphIconKind::Down));
        c->line = new QFrame(c->frame);
        c->line->setFrameStyle(QFrame::HLine | QFrame::Plain);
        c->line->setStyleSheet(QStringLiteral("color: grey"));
        c->check = new QCheckBox(dataDispFrame_);
        c->check->setFocusPolicy(Qt::TabFocus);
        c->label = new ClickLabel(dataDispFrame_);
        c->font = GraphFont(8);

        const int b = TwipsX(kButton);
        c->close->setGeometry(TwipsX(120), TwipsY(120), b, TwipsY(kButton));
        c->frame->resize(TwipsX(410), TwipsY(1455));
        c->zoomIn->setGeometry(TwipsX(80), TwipsY(150), b, TwipsY(kButton));
        c->zoomOut->setGeometry(TwipsX(80), TwipsY(440), b, TwipsY(kButton));
        c->line->setGeometry(TwipsX(45), TwipsY(750) - 1, TwipsX(285), 3);
        c->up->setGeometry(TwipsX(80), TwipsY(840), b, TwipsY(kButton));
        c->down->setGeometry(TwipsX(80), TwipsY(1130), b, TwipsY(kButton));
        for (QPushButton *btn : {c->close, static_cast<QPushButton *>(c->zoomIn), static_cast<QPushButton *>(c->zoomOut),
                                 static_cast<QPushButton *>(c->up), static_cast<QPushButton *>(c->down)})
            btn->setFocusPolicy(Qt::TabFocus);

        Describe(c->close, QStringLiteral("グラフを隠す"));
        Describe(c->zoomIn, QStringLiteral("値軸の拡大"));
        Describe(c->zoomOut, QStringLiteral("値軸の縮小"));
        Describe(c->up, QStringLiteral("値軸を上へ"));
        Describe(c->down, QStringLiteral("値軸を下へ"));
        for (HoldButton *btn : {c->zoomIn, c->zoomOut, c->up, c->down})
            connect(btn, &HoldButton::holdReleased, this, [this] { HoldRelease(); });
        connect(c->zoomIn, &HoldButton::holdPressed, this, [this, i] { HoldPress([this, i] { ValueZoomInOperation(i); }); });
        connect(c->zoomOut, &HoldButton::holdPressed, this, [this, i] { HoldPress([this, i] { ValueZoomOutOperation(i); }); });
        connect(c->up, &HoldButton::holdPressed, this, [this, i] { HoldPress([this, i] { ValueUpOperation(i); }); });
        connect(c->down, &HoldButton::holdPressed, this, [this, i] { HoldPress([this, i] { ValueDownOperation(i); }); });
        QCheckBox *check = c->check;
        connect(c->close, &QPushButton::clicked, this, [check] { check->setChecked(false); });
        connect(check, &QCheckBox::toggled, this, [this] {
            if (!building_)
                GraphLayout();
        });
        connect(c->label, &ClickLabel::clicked, this, [check] {
            // A grey third state is left alone.
            if (check->isEnabled() && check->checkState() != Qt::PartiallyChecked)
                check->setChecked(!check->isChecked());
        });
        series_.push_back(std::move(c));
    }
}

int Control_DataGraph::ShownGraphCount() const
{
    if (!baseData_)
        return 0;
    int n = 0;
    for (const auto &c : series_)
        n += c->check->isChecked() ? 1 : 0;
    return n;
}

void Control_DataGraph::GraphLayout()
{
    const int n = ShownGraphCount();
    const int width = this->width();
    const int height = this->height();
    const int barHeight = TwipsY(kControlBarHeight);
    const int minStrip = TwipsY(kMinStripHeight);
    stripHeight_ = n == 0 ? 0 : std::max((height - barHeight) / n, minStrip);
    const bool scrolling = height < barHeight + n * minStrip;
    const int stripWidth = width - TwipsX(kSidePanelWidth) - (scrolling ? TwipsX(kScrollWidth) : 0);

    const int viewHeight = std::max(0, height - barHeight);
    vScroll_->setGeometry(width - TwipsX(kScrollWidth), 0, TwipsX(kScrollWidth), viewHeight);
    {
        const QSignalBlocker block(vScroll_);
        vScroll_->setRange(0, scrolling ? barHeight + n * minStrip - height : 0);
        vScroll_->setSingleStep(std::max(1, static_cast<int>(std::lround(viewHeight * 0.1))));
        vScroll_->setPageStep(std::max(1, static_cast<int>(std::lround(viewHeight * 0.9))));
    }
    vScroll_->setVisible(scrolling);

    for (int i = 1; i <= static_cast<int>(series_.size()); ++i) {
        SeriesControls &c = *series_[i - 1];
        if (c.check->isChecked()) {
            c.check->setEnabled(n > 1);
            c.close->setEnabled(n > 1);
            for (QPushButton *b : {static_cast<QPushButton *>(c.zoomIn), static_cast<QPushButton *>(c.zoomOut),
                                   static_cast<QPushButton *>(c.up), static_cast<QPushButton *>(c.down)})
                b->setEnabled(dispChangeEnable_);
            c.strip->resize(std::max(0, stripWidth), stripHeight_);
            c.side->resize(TwipsX(kSidePanelWidth), stripHeight_);
            c.frame->move(TwipsX(60), stripHeight_ - c.frame->height());
            c.strip->show();
            c.side->show();
            c.strip->lower();
            c.side->lower();
        } else {
            c.strip->hide();
            c.side->hide();
        }
    }
    PlaceStrips();

    controlBar_->setGeometry(0, height - barHeight, width, barHeight);
    controlBar_->raise();
    vScroll_->raise();
    for (QPushButton *b : {static_cast<QPushButton *>(dateZoomIn_), static_cast<QPushButton *>(dateZoomOut_),
                           static_cast<QPushButton *>(leftCommand_), static_cast<QPushButton *>(rightCommand_)})
        b->setEnabled(dispChangeEnable_);
    const int inner = controlBar_->contentsRect().width();
    const int justLeft = inner - static_cast<int>(1.1 * justCommand_->width());
    justCommand_->move(justLeft, TwipsY(120));
    justCommand_->setEnabled(dispChangeEnable_);
    const int frameLeft = justLeft - static_cast<int>(1.1 * timeFrame_->width());
    timeFrame_->move(frameLeft, TwipsY(60));
    timeFrame_->setEnabled(dispChangeEnable_);
    printCommand_->move(frameLeft - static_cast<int>(1.2 * printCommand_->width()), TwipsY(120));

    AllGraphDraw();
}

void Control_DataGraph::PlaceStrips()
{
    int y = -vScroll_->value();
    for (const auto &c : series_) {
        if (!c->check->isChecked())
            continue;
        c->strip->move(0, y);
        c->side->move(c->strip->width(), y);
        y += stripHeight_;
    }
}

void Control_DataGraph::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    GraphLayout();
}

void Control_DataGraph::AllGraphDraw()
{
    for (int i = 1; i <= static_cast<int>(series_.size()); ++i) {
        if (series_[i - 1]->check->isChecked()) {
            GraphDraw(i);
        } else if (auto *v = GraphValueSub ? GraphValueSub->Items(i) : nullptr) {
            v->SUB_DATA_GRAPH_IMAGE = QImage();
        }
    }
}

void Control_DataGraph::GraphDraw(int index)
{
    SeriesControls *c = Controls(index);
    if (!c || !baseData_ || caches_.size() == 0 || !GraphValueSub || !GraphDateTimeSub)
        return;
    Class_SUB_DATA *v = GraphValueSub->Items(index);
    if (!v || index > caches_.seriesCount())
        return;
    const int W = c->strip->width();
    const int H = c->strip->height();
    if (W <= 0 || H <= 0)
        return;

    QImage img(W, H, QImage::Format_RGB32);
    img.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    img.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
    {
        QPainter p(&img);
        DrawStrip(p, index, QSizeF(W, H), *GraphDateTimeSub, *v, c->map, c->font, StripColours(GraphLook::Screen), &img);
    }
    v->SUB_DATA_GRAPH_IMAGE = img;
    c->strip->canvas = img;
    c->strip->update();
}

Control_DataGraph::StripStyle Control_DataGraph::StripColours(GraphLook look) const
{
    StripStyle style{GraphColors[0], GraphColors[1], kGridColour, kCurveColour};
    if (look == GraphLook::Paper) {
        // Printed dark on white: every colour inverted, as the printed screen picture was.
        for (QColor *colour : {&style.background, &style.text, &style.grid, &style.curve})
            *colour = QColor(255 - colour->red(), 255 - colour->green(), 255 - colour->blue());
    }
    return style;
}

void Control_DataGraph::DrawStrip(QPainter &p, int index, QSizeF size, Class_SUB_DATE &d, Class_SUB_DATA &v, StripMap &m,
                                  QFont &font, const StripStyle &style, QImage *screen) const
{
    const double W = size.width();
    const double H = size.height();
    QPaintDevice *device = p.device();
    // One screen pixel in the device's pixels: the width of lines, so they print as seen.
    const double pixel = screen ? 0 : device->logicalDpiX() / static_cast<double>(logicalDpiX());
    // Texts: the laid-out labels on screen, the device's own metrics elsewhere.
    graph_detail::LabelCache *cache8 = screen ? labels8_.get() : nullptr;
    graph_detail::LabelCache *cache95 = screen ? labels95_.get() : nullptr;
    auto textWidth = [](graph_detail::LabelCache *cache, const QFontMetricsF &fm, const QString &text) {
        return cache ? cache->Width(text) : fm.horizontalAdvance(text);
    };
    auto drawText = [&p](graph_detail::LabelCache *cache, const QFontMetricsF &fm, QPointF topLeft, const QString &text) {
        if (cache)
            cache->Draw(p, topLeft, text);
        else
            p.drawText(topLeft + QPointF(0, fm.ascent()), text);
    };

    // Scales, measured in the surface's current font, then the 8-point ticks.
    const QFont font8 = GraphFont(8);
    const QFont font95 = GraphFont(9.5);
    {
        const QFontMetricsF fm(font, device);
        SetBaseDate(d);
        DateScaleSet(d, W, fm.horizontalAdvance(QStringLiteral("A")));
        DateLevelSet(d, W, fm.horizontalAdvance(Lang().LANG_0004()));
        ValueScaleSet(v, H, fm.height());
    }
    const QFontMetricsF fm8(font8, device);
    const QFontMetricsF fm95(font95, device);
    ValueLevelSet(v, H, fm8.height());
    font = font8;

    m.moniLeft = d.SUB_DATE_MONI_LEFT;
    m.datePerPix = d.SUB_DATE_DATE_PAR_PIX;
    m.moniTop = v.SUB_DATA_MONI_TOP;
    m.valuePerPix = v.SUB_DATA_VAL_PAR_PIX;
    m.valid = std::isfinite(m.datePerPix) && m.datePerPix > 0 && std::isfinite(m.valuePerPix) && m.valuePerPix > 0 &&
              std::isfinite(m.moniLeft) && std::isfinite(m.moniTop);

    p.fillRect(QRectF(0, 0, W, H), style.background);
    // A range that cannot be drawn (a surface too small for its margins): an empty strip.
    if (!m.valid)
        return;

    const double left = d.SUB_DATE_DISP_LEFT;
    const double right = d.SUB_DATE_DISP_RIGHT();
    const double xl = m.px(left), xr = m.px(right);
    const double yt = m.py(v.SUB_DATA_DISP_TOP), yb = m.py(v.SUB_DATA_DISP_BOTTOM);
    const std::vector<double> valueTicks = ValueTicks(v);
    const std::vector<double> dateTicks = DateTicks(d);

    if (screen) {
        // Grid with the XOR pen: where the two grids cross, the background returns. Done on the
        // pixels themselves (colour bits only), which is exact and cheap for one-pixel lines.
        const int w = screen->width(), h = screen->height();
        const QRgb grid = style.grid.rgb() & 0x00ffffff;
        const int topRow = std::clamp(static_cast<int>(std::floor(yt)), 0, h - 1);
        const int bottomRow = std::clamp(static_cast<int>(std::floor(yb)), 0, h - 1);
        const int x0 = std::clamp(static_cast<int>(std::floor(xl)), 0, w - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor(xr)), 0, w - 1);
        for (double t : valueTicks) {
            const double y = std::floor(m.py(RoundTenth(t)));
            if (y < 0 || y >= h)
                continue;
            auto *line = reinterpret_cast<QRgb *>(screen->scanLine(static_cast<int>(y)));
            for (int x = x0; x <= x1; ++x)
                line[x] ^= grid;
        }
        for (double t : dateTicks) {
            const double x = std::floor(m.px(t));
            if (x < 0 || x >= w)
                continue;
            for (int y = topRow; y <= bottomRow; ++y)
                reinterpret_cast<QRgb *>(screen->scanLine(y))[static_cast<int>(x)] ^= grid;
        }
    } else {
        // Elsewhere the grid is lines, one screen pixel wide.
        p.setPen(QPen(style.grid, pixel));
        for (double t : valueTicks) {
            const double y = m.py(RoundTenth(t));
            if (y >= 0 && y < H)
                p.drawLine(QPointF(xl, y), QPointF(xr, y));
        }
        for (double t : dateTicks) {
            const double x = m.px(t);
            if (x >= 0 && x < W)
                p.drawLine(QPointF(x, yt), QPointF(x, yb));
        }
    }

    // The curve, with the statistics of the visible range: the extremes of each pixel
    // column of this device.
    p.setPen(QPen(style.curve, pixel));
    {
        const double reach = 4 * std::max(1.0, pixel);
        PainterSink sink(p, [&m](double date, double value) { return QPointF(m.px(date), m.py(value)); },
                         QRectF(-reach, -reach, W + 2 * reach, H + 2 * reach));
        CurvePass(caches_, index, d, v, sink);
        sink.Finish();
    }
    // Set limits as dashed lines across the plot (the curve keeps its own colour).
    {
        const SeriesLimits &limits = Limits(index);
        p.setPen(QPen(LimitColour(), 1, Qt::DashLine));
        for (const std::optional<double> &limit : {limits.high, limits.low}) {
            if (!limit)
                continue;
            const double y = std::floor(m.py(*limit)) + 0.5;
            if (y >= yt - 0.5 && y <= yb + 0.5)
                p.drawLine(QPointF(xl, y), QPointF(xr, y));
        }
    }

    // Margins: everything outside the plot area and a one-pixel band around it is erased.
    const double band = std::max(1.0, pixel);
    p.fillRect(QRectF(0, 0, W, std::max(0.0, yt - band)), style.background);
    p.fillRect(QRectF(0, yb + 2 * band, W, std::max(0.0, H - (yb + 2 * band))), style.background);
    p.fillRect(QRectF(0, 0, std::max(0.0, xl - band), H), style.background);
    p.fillRect(QRectF(xr + 2 * band, 0, std::max(0.0, W - (xr + 2 * band)), H), style.background);

    // Value labels, ending at the plot's left edge, centred on their lines.
    p.setFont(font8);
    p.setPen(style.text);
    const QString valuePattern = v.SUB_DATA_MONI_LEVEL < 1 ? Lang().LANG_0012() : Lang().LANG_0011();
    const double lineH = fm8.height();
    for (double t : valueTicks) {
        const QString text = FormatNumber(RoundTenth(t), valuePattern) + QStringLiteral(" ");
        drawText(cache8, fm8, QPointF(xl - textWidth(cache8, fm8, text), m.py(RoundTenth(t)) - lineH / 2), text);
    }
    // Time labels: the date, and the time below it, centred on the tick; the time's row
    // ends inside the strip, so no frame around it cuts the row off.
    const QString datePattern = DatePattern();
    const QString timePattern = TimePattern();
    const double timeTop = std::min(yb + 1.2 * lineH, H - lineH);
    const double dateTop = timeTop - lineH;
    for (double t : dateTicks) {
        const double x = m.px(t);
        const QString dateText = FormatDate(t, datePattern);
        const QString timeText = FormatDate(t, timePattern);
        drawText(cache8, fm8, QPointF(x - textWidth(cache8, fm8, dateText) / 2, dateTop), dateText);
        drawText(cache8, fm8, QPointF(x - textWidth(cache8, fm8, timeText) / 2, timeTop), timeText);
    }
    // Title.
    const Class_OneData &series = *baseData_->DataValue(index);
    p.setFont(font95);
    drawText(cache95, fm95, QPointF(textWidth(cache95, fm95, QStringLiteral("A")), 0), series.SUB_DATA_KIND().title_());
    font = font95;
    // Statistics of the visible range.
    if (v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT != 0) {
        const QString digits = series.DigitFormat();
        const ConvertedValueReader values = caches_.values(index);
        const QString text = Lang().LANG_0088() + QStringLiteral(" ") +
                             FormatNumber(values[v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT], digits) +
                             QStringLiteral("    ") + Lang().LANG_0090() + QStringLiteral(" ") +
                             FormatNumber(values[v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT], digits) +
                             QStringLiteral("    ") + Lang().LANG_0114() + QStringLiteral(" ") +
                             FormatNumber(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, digits);
        p.setFont(font8);
        drawText(cache8, fm8, QPointF(xr - textWidth(cache8, fm8, text), 0), text);
        font = font8;
    }
}

QSizeF Control_DataGraph::StripSizeMm(int index) const
{
    const SeriesControls *c = Controls(index);
    if (!c || !c->check->isChecked() || c->strip->width() <= 0 || c->strip->height() <= 0)
        return {};
    return QSizeF(c->strip->width() * 25.4 / logicalDpiX(), c->strip->height() * 25.4 / logicalDpiY());
}

bool Control_DataGraph::PaintStrip(QPainter &painter, int index, const QRectF &target, GraphLook look) const
{
    const SeriesControls *c = Controls(index);
    if (!c || !c->check->isChecked() || !baseData_ || caches_.size() == 0 || !GraphValueSub || !GraphDateTimeSub ||
        index > caches_.seriesCount() || !GraphValueSub->Items(index) || target.width() < 1 || target.height() < 1)
        return false;
    // Working copies: the range shown, the screen's own state left as it is.
    Class_SUB_DATE d = *GraphDateTimeSub;
    Class_SUB_DATA v = *GraphValueSub->Items(index);
    StripMap m;
    QFont font = c->font;
    painter.save();
    painter.translate(target.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), target.size()));
    DrawStrip(painter, index, target.size(), d, v, m, font, StripColours(look), nullptr);
    painter.restore();
    return true;
}

QSize Control_DataGraph::ShownStripsSize() const
{
    int width = 0, height = 0;
    for (const auto &c : series_) {
        if (c->check->isChecked()) {
            width = std::max(width, c->strip->width());
            height += c->strip->height();
        }
    }
    return QSize(width, height);
}

QImage Control_DataGraph::GraphImage(QSize size, GraphLook look) const
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
    image.fill(StripColours(look).background);
    QPainter painter(&image);
    PaintStrips(painter, QRectF(QPointF(0, 0), QSizeF(size)), look);
    return image;
}

void Control_DataGraph::PaintStrips(QPainter &painter, const QRectF &target, GraphLook look) const
{
    const int shown = ShownGraphCount();
    if (shown == 0)
        return;
    const double height = target.height() / shown;
    double y = target.top();
    for (int i = 1; i <= static_cast<int>(series_.size()); ++i) {
        if (PaintStrip(painter, i, QRectF(target.left(), y, target.width(), height), look))
            y += height;
    }
}

bool Control_DataGraph::SaveGraph(const QString &path, QSize size, GraphLook look) const
{
    if (size.isEmpty() || path.isEmpty() || QFileInfo(path).isDir())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written = false;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The screen's resolution: texts keep the size they have on screen.
        svg.setResolution(logicalDpiX());
        svg.setTitle(baseData_ ? baseData_->GetDataFormCaption() : QString());
        svg.setDescription(AppName());
        QPainter painter;
        if (painter.begin(&svg)) {
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), StripColours(look).background);
            PaintStrips(painter, QRectF(QPointF(0, 0), QSizeF(size)), look);
            written = painter.end();
        }
    } else {
        const QImage image = GraphImage(size, look);
        written = !image.isNull() && image.save(&file, "PNG");
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void Control_DataGraph::CopyGraph(QSize size, GraphLook look) const
{
    const QImage image = GraphImage(size, look);
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

void Control_DataGraph::CopyOperation()
{
    CopyGraph(ShownStripsSize(), GraphLook::Screen);
}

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
            const QString suggested = baseData_ ? SuggestedFileName(*baseData_) + suffix : QString();
            QString path = ui_.AskSaveFileName(Lang().LANG_GraphExportTitle(), filter, DataDirPath(), suggested);
            if (!path.isEmpty() && !path.endsWith(suffix, Qt::CaseInsensitive))
                path = ConfirmAppendedName(ui_, path, path + suffix);
            if (!path.isEmpty()) {
                if (!SaveGraph(path, dialog.ChosenSize(), look))
                    ui_.ShowMessage(Lang().LANG_GraphExportFailed(), AppName());
            }
        }
    }
    busy_[BusyExport] = false;
}

std::vector<QAction *> Control_DataGraph::MenuActions() const
{
    return {copyAction_, exportAction_, limitsAction_};
}

void Control_DataGraph::StripMenu(QPoint globalPos)
{
    if (ShownGraphCount() == 0)
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("GraphContextMenu"));
    menu->setAccessibleName(Lang().LANG_0040());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    limitsAction_->setEnabled(baseData_ && baseData_->DataValueCount() > 0);
    for (QAction *action : MenuActions())
        menu->addAction(action);
    menu->popup(globalPos);
}

// ---- Switches ----

void Control_DataGraph::DispChangeEnableFrag(bool enabled)
{
    if (enabled == dispChangeEnable_)
        return;
    dispChangeEnable_ = enabled;
    // A held button that becomes disabled never sees its release: end the repetition here.
    if (!enabled)
        HoldRelease();
    GraphLayout();
}

void Control_DataGraph::DataDispCheckValue(int index, int value)
{
    if (QCheckBox *check = DataDispCheck(index))
        check->setChecked(value != 0);
}

void Control_DataGraph::GraphPrintOutCommandEnabled(bool enabled)
{
    printCommand_->setEnabled(enabled);
}

// ---- Navigation ----

void Control_DataGraph::RunGuarded(Busy flag, const std::function<void()> &change, int redrawIndex)
{
    if (busy_[flag] || !GraphDateTimeSub || !GraphValueSub)
        return;
    busy_[flag] = true;
    change();
    if (redrawIndex > 0)
        GraphDraw(redrawIndex);
    else
        AllGraphDraw();
    busy_[flag] = false;
}

void Control_DataGraph::ValueZoomInOperation(int index)
{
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
    if (!dispChangeEnable_ || steps == 0)
        return;
    RunGuarded(BusyWheel, [&] {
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
    if (!c || !c->map.valid || drag_[0] != 0)
        return;
    // One notch is 120; a Shift-turned wheel may arrive as a sideways one.
    wheelRest_ += angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    WheelOperation(c->map.moniLeft + pos.x() * c->map.datePerPix, steps, pan);
}

void Control_DataGraph::FitOperation()
{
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
    if (!pressed_ || !holdOperation_) {
        holdTimer_.stop();
        return;
    }
    const std::uint32_t now = Clock().NowMs();
    if (!repeating_) {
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
    return QPointF(m.moniLeft + pos.x() * m.datePerPix - base, m.moniTop - pos.y() * m.valuePerPix);
}

QPointF Control_DataGraph::ClampToPlot(int index, QPointF p) const
{
    const Class_SUB_DATE &d = *GraphDateTimeSub;
    const Class_SUB_DATA &v = *GraphValueSub->Items(index);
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
    drag_ = {1, p.x(), p.y(), p.x(), p.y()};
    dragStrip_ = index;
}

void Control_DataGraph::StripMove(int index, QPointF pos)
{
    if (drag_[0] != 0) {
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
    QImage canvas = v.SUB_DATA_GRAPH_IMAGE.copy();
    if (canvas.isNull())
        return;
    const double base = GraphDateTimeSub->SUB_DATE_BASE_DATE;
    const StripMap &m = c->map;
    auto toPx = [&](double x, double y) { return QPointF(m.px(x + base), m.py(y)); };
    const QPointF a = toPx(drag_[1], drag_[2]);
    const QPointF b = toPx(p.x(), p.y());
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
        GraphDateTimeSub->Set_DispDate(base + std::min(x0, p.x()), base + std::max(x0, p.x()));
        Class_SUB_DATA &v = *GraphValueSub->Items(index);
        v.SUB_DATA_DISP_TOP = std::max(y0, p.y());
        v.SUB_DATA_DISP_BOTTOM = std::min(y0, p.y());
        AllGraphDraw();
    } else {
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

QColor Control_DataGraph::LimitColour()
{
    // Amber on the black strip; the printout inverts it to a strong blue on white paper.
    return QColor(255, 190, 0);
}

void Control_DataGraph::SetLimits(std::vector<SeriesLimits> limits)
{
    if (limits == limits_)
        return;
    limits_ = std::move(limits);
    AllGraphDraw();
}

const SeriesLimits &Control_DataGraph::Limits(int index) const
{
    static const SeriesLimits none;
    return index >= 1 && index <= static_cast<int>(limits_.size()) ? limits_[static_cast<std::size_t>(index - 1)] : none;
}

void Control_DataGraph::ShowReadOut(int index, QPointF pos)
{
    SeriesControls *c = Controls(index);
    if (!c || !c->map.valid || !baseData_ || !GraphDateTimeSub || !GraphValueSub)
        return;
    const double t = c->map.moniLeft + pos.x() * c->map.datePerPix;
    const std::optional<int> k = NearestRecord(caches_, *GraphDateTimeSub, t);
    if (!k)
        return;
    const double date = caches_.dates()[*k];
    const QString dateText = FormatDate(date, Lang().LANG_0025());
    for (int j = 1; j <= static_cast<int>(series_.size()) && j <= caches_.seriesCount(); ++j) {
        SeriesControls &s = *series_[j - 1];
        const Class_SUB_DATA *v = GraphValueSub->Items(j);
        if (!v || v->SUB_DATA_GRAPH_IMAGE.isNull() || !s.map.valid)
            continue;
        QImage canvas = v->SUB_DATA_GRAPH_IMAGE.copy();
        const double value = caches_.values(j)[*k];
        const QString text = IsMissingValue(value)
                                 ? dateText
                                 : dateText + QStringLiteral("   ") + FormatNumber(value, baseData_->DataValue(j)->DigitFormat());
        QPainter p(&canvas);
        p.setFont(s.font);
        p.setPen(GraphColors[1]);
        const QFontMetricsF fm(s.font, &canvas);
        const double right = s.map.px(GraphDateTimeSub->SUB_DATE_DISP_RIGHT());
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
