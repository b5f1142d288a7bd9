/*
 * Builds the data window's graph control: a bottom control bar with the fit, print and
 * time-navigation buttons, a selection frame holding a check box and title per series, and for
 * each checked series a strip picture beside a side panel of value-axis hold buttons. SetData
 * swaps the data set, rebuilds the caches that read its dates and values in place, and calls
 * Initialise, which sets up the selection row and ends in GraphLayout. GraphLayout shares the
 * height among the checked strips, decides whether the vertical scroll bar is needed, places every
 * control and redraws. Records announced by the data set's DataAdded signal are appended to the
 * caches before a full redraw. While building_ is set, check-box toggles do not trigger a layout.
 */
#include "views/control_data_graph.h"
#include "views/ui_metrics.h"

#include "app/lang.h"
#include "data/all_data.h"
#include "app/app_common.h"
#include "views/graph_icons.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

using graph_detail::ClickLabel;
using graph_detail::HoldButton;
using graph_detail::StripPicture;

namespace {

// Twips of the designed layout.
constexpr double kControlBarHeight = 645;
// When the space above the bar cannot give each shown strip this height, strips keep this height
// and the scroll bar appears.
constexpr double kMinStripHeight = 2000;
constexpr double kSidePanelWidth = 570;
constexpr double kScrollWidth = 250;
constexpr double kButton = 255;

} // namespace

// ---- Helper widgets ----

StripPicture::StripPicture(Control_DataGraph *owner, int index, QWidget *parent)
    : QWidget(parent), owner_(owner), index_(index)
{
    // The strip gets move events even while no button is held.
    setMouseTracking(true);
    // The menu opens on the right button's release (see mouseReleaseEvent), not on its press.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Tells Qt that paintEvent covers the area itself, so the background is not erased before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click gives the graph the focus, so its shortcuts (copy, write out) work.
    setFocusPolicy(Qt::ClickFocus);
}

// Until a canvas has been drawn, the strip is filled with GraphColors[0], black as set in the
// constructor.
void StripPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (canvas.isNull())
        p.fillRect(rect(), owner_->GraphColors[0]);
    else
        p.drawImage(0, 0, canvas);
}

// Names a button for assistive tools and gives it the same tooltip.
static void Describe(QAbstractButton *button, const QString &what)
{
    button->setAccessibleName(what);
    button->setToolTip(what);
}

// ---- Control ----

QFont Control_DataGraph::GraphFont(double points)
{
    // All graph fonts come from UiFont at a given point size: 9 for the control, 8 for series
    // fonts, 8 and 9.5 for the label caches.
    return UiFont(points);
}

Control_DataGraph::Control_DataGraph(IUserInterface &ui, QWidget *parent) : QWidget(parent), ui_(ui)
{
    setFont(GraphFont(9));
    setAutoFillBackground(true);
    // Five colours; index 0 is also the empty strip's fill in StripPicture::paintEvent.
    GraphColors = {QColor(0, 0, 0), QColor(255, 255, 255), QColor(0, 0, 0), QColor(0, 0, 0), QColor(255, 0, 0)};

    vScroll_ = new QScrollBar(Qt::Vertical, this);
    vScroll_->setFocusPolicy(Qt::NoFocus);
    vScroll_->hide();
    // A scroll only moves the strips; there is no relayout or redraw.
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
    // Builds one time-axis hold button with an icon when one is given, else the caption; every
    // hold button's release ends the repetition through HoldRelease.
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
    // Locals because makeHold takes a pointer; a null pointer means a text caption instead.
    GraphIconKind left = GraphIconKind::Left, right = GraphIconKind::Right;
    dateZoomIn_ = makeHold(timeFrame_, QStringLiteral("+"), nullptr);
    dateZoomOut_ = makeHold(timeFrame_, QStringLiteral("-"), nullptr);
    leftCommand_ = makeHold(timeFrame_, {}, &left);
    rightCommand_ = makeHold(timeFrame_, {}, &right);
    Describe(dateZoomIn_, QStringLiteral("時間軸の拡大"));
    Describe(dateZoomOut_, QStringLiteral("時間軸の縮小"));
    Describe(leftCommand_, QStringLiteral("前の時間へ"));
    Describe(rightCommand_, QStringLiteral("後の時間へ"));
    // Each press hands its own operation to HoldPress; the matching release is wired inside
    // makeHold.
    connect(dateZoomIn_, &HoldButton::holdPressed, this, [this] { HoldPress([this] { DateZoomInOperation(); }); });
    connect(dateZoomOut_, &HoldButton::holdPressed, this, [this] { HoldPress([this] { DateZoomOutOperation(); }); });
    connect(leftCommand_, &HoldButton::holdPressed, this, [this] { HoldPress([this] { DateLeftOperation(); }); });
    connect(rightCommand_, &HoldButton::holdPressed, this, [this] { HoldPress([this] { DateRightOperation(); }); });
    timeLine_ = new QFrame(timeFrame_);
    timeLine_->setFrameStyle(QFrame::VLine | QFrame::Plain);
    timeLine_->setStyleSheet(QStringLiteral("color: grey"));

    printCommand_ = new QPushButton(controlBar_);
    // Printing is not done here: the click is passed on as PrintClick.
    connect(printCommand_, &QPushButton::clicked, this, [this] { emit PrintClick(); });

    // The graph's own actions: the right-click menu's entries and their shortcuts.
    copyAction_ = new QAction(Lang().LANG_GraphCopy(), this);
    copyAction_->setShortcut(QKeySequence::Copy);
    connect(copyAction_, &QAction::triggered, this, [this] { CopyOperation(); });
    exportAction_ = new QAction(Lang().LANG_GraphExport(), this);
    // Ctrl+Shift+S writes the graph out.
    exportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(exportAction_, &QAction::triggered, this, [this] { ExportOperation(); });
    limitsAction_ = new QAction(Lang().LANG_LIMITS_COMMAND(), this);
    limitsAction_->setObjectName(QStringLiteral("GraphLimitsAction"));
    // The limits entry is passed straight on as the LimitsRequested signal.
    connect(limitsAction_, &QAction::triggered, this, &Control_DataGraph::LimitsRequested);
    // WidgetWithChildrenShortcut makes the shortcuts fire only while the focus is in the graph or
    // its children, which is why strips take the focus on click.
    for (QAction *action : MenuActions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }

    // Label caches at 8 and 9.5 points, kept for the control's lifetime.
    labels8_ = std::make_unique<graph_detail::LabelCache>(GraphFont(8));
    labels95_ = std::make_unique<graph_detail::LabelCache>(GraphFont(9.5));
    // Single-shot, so each timeout fires once; PreciseTimer asks Qt for millisecond accuracy of
    // the repeat interval.
    holdTimer_.setSingleShot(true);
    holdTimer_.setTimerType(Qt::PreciseTimer);
    connect(&holdTimer_, &QTimer::timeout, this, [this] { HoldTick(); });

    // Designed places inside the control bar and the time frame.
    justCommand_->setGeometry(TwipsX(2400), TwipsY(120), TwipsX(1125), TwipsY(450));
    // Only sized here; GraphLayout moves the time frame next to the fit button.
    timeFrame_->resize(TwipsX(1455), TwipsY(480));
    dateZoomIn_->setGeometry(TwipsX(80), TwipsY(150), TwipsX(kButton), TwipsY(kButton));
    dateZoomOut_->setGeometry(TwipsX(370), TwipsY(150), TwipsX(kButton), TwipsY(kButton));
    // The 3-pixel-wide line starts one pixel left of TwipsX(720), so it is centred on that point.
    timeLine_->setGeometry(TwipsX(720) - 1, TwipsY(150), 3, TwipsY(250));
    leftCommand_->setGeometry(TwipsX(810), TwipsY(150), TwipsX(kButton), TwipsY(kButton));
    rightCommand_->setGeometry(TwipsX(1100), TwipsY(150), TwipsX(kButton), TwipsY(kButton));
    // Only sized here; GraphLayout places it left of the time frame.
    printCommand_->resize(TwipsX(540), TwipsY(450));
    dataDispFrame_->setGeometry(TwipsX(120), TwipsY(40), TwipsX(600), TwipsY(520));

    // No data yet: no series controls are made, and the bar is laid out.
    Initialise();
}

Control_DataGraph::~Control_DataGraph()
{
    // Stop listening before the strips go: the data set may outlive the control.
    QObject::disconnect(dataAddedConnection_);
}

int Control_DataGraph::TwipsX(double twips) const
{
    // The free function does the conversion for this widget's scaling.
    return ::TwipsX(this, twips);
}

int Control_DataGraph::TwipsY(double twips) const
{
    return ::TwipsY(this, twips);
}

Control_DataGraph::SeriesControls *Control_DataGraph::Controls(int index) const
{
    // Series indices are 1-based; 0 or anything past the last series gives null.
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

// Order matters: repetition ends and the old set stops signalling before anything is replaced;
// caches are rebuilt before Initialise draws. A null set leaves the graph empty.
void Control_DataGraph::SetData(std::shared_ptr<Class_AllData> data)
{
    // A running repetition must not act on the data about to be replaced.
    HoldRelease();
    QObject::disconnect(dataAddedConnection_);
    GraphValueSub = std::make_shared<Class_AllGraphValue>();
    baseData_ = std::move(data);
    if (baseData_) {
        dataAddedConnection_ = connect(baseData_.get(), &Class_AllData::DataAdded, this,
                                       [this](const Class_AllData *added) { BaseData_DataAdded(added); });
    }
    RebuildCaches();
    // GraphValueSub gets one entry per series, in the set's order 1..count.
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
    // The series count sizes the caches; 0 without data.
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
    // With the columns shared, the set's current records are taken in.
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
    // A full redraw, without a relayout.
    AllGraphDraw();
}

void Control_DataGraph::Initialise()
{
    // Keeps each setChecked below from running its own GraphLayout; one layout runs at the end.
    building_ = true;
    const int count = baseData_ ? baseData_->DataValueCount() : 0;
    CreateSeriesControls(count);

    // Series selection: check box and title label side by side.
    int x = TwipsX(120);
    // Below the frame's caption and as tall as the boxes and labels need, so the frame's
    // lines never cross them.
    const int checkTop = std::max(TwipsY(240), dataDispFrame_->fontMetrics().height() + 2);
    // The row is as tall as the tallest box or label hint (at least TwipsY(200)), so every box and
    // label can be centred in the same row.
    int rowHeight = TwipsY(200);
    for (const auto &c : series_)
        rowHeight = std::max({rowHeight, c->check->sizeHint().height(), c->label->sizeHint().height()});
    for (int i = 1; i <= count; ++i) {
        SeriesControls &c = *series_[i - 1];
        const int boxHeight = std::max(TwipsY(200), c.check->sizeHint().height());
        // Centred in the row: a 20-pixel row and a 16-pixel box put the box 2 pixels below
        // checkTop.
        c.check->setGeometry(x, checkTop + (rowHeight - boxHeight) / 2, TwipsX(300), boxHeight);
        // The start state comes from the series kind on each Initialise, replacing whatever the
        // user had checked.
        c.check->setChecked(baseData_->DataValue(i)->SUB_DATA_KIND().InitDispFlag());
        c.check->show();
        // The trailing spaces leave a gap before the next check box.
        c.label->setText(baseData_->DataValue(i)->SUB_DATA_KIND().DisplayTitle() + QStringLiteral("   "));
        c.check->setAccessibleName(baseData_->DataValue(i)->SUB_DATA_KIND().DisplayTitle());
        c.label->adjustSize();
        c.label->move(x + TwipsX(300), checkTop + (rowHeight - c.label->height()) / 2);
        c.label->setEnabled(true);
        c.label->show();
        // The next series starts just right of this label.
        x = c.label->geometry().right() + 1;
    }
    // The frame covers the last label plus TwipsX(60), and never shrinks below its designed 600 by
    // 520 twips.
    dataDispFrame_->resize(std::max(x + TwipsX(60), TwipsX(600)), std::max(TwipsY(520), checkTop + rowHeight + 4));

    // Any zoom box in progress is dropped.
    drag_ = {};
    dataDispFrame_->setTitle(Lang().LANG_0112());
    printCommand_->setText(Lang().LANG_0071());
    justCommand_->setText(Lang().LANG_0102());
    // Cleared before GraphLayout, so later toggles lay out again.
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
            // Hidden at once and deleted later by the event loop; the buttons and frame go with
            // the side panel that parents them.
            w->hide();
            w->deleteLater();
        }
        // Only the struct is freed here; the widgets are owned by their Qt parents.
        series_.pop_back();
    }
    while (static_cast<int>(series_.size()) < count) {
        // The new series' 1-based index, captured by the buttons and the strip so a reused slot
        // keeps its number.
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
        // Only sized; GraphLayout moves the frame to the bottom of the side panel.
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
        // Closing only unchecks the box; the toggled handler then lays out again.
        connect(c->close, &QPushButton::clicked, this, [check] { check->setChecked(false); });
        // While building_ is set, toggles leave the layout to Initialise.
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
    // Counts checked boxes; with no data the count is 0.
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
    // Each strip gets an equal share above the bar, but not less than the minimum: with a
    // 600-pixel control, a 40-pixel bar, a 120-pixel minimum and 5 strips, 560/5 = 112 is raised
    // to 120.
    stripHeight_ = n == 0 ? 0 : std::max((height - barHeight) / n, minStrip);
    // Scrolling is needed when the strips at their minimum do not fit: in the example 40 + 5×120 =
    // 640 > 600.
    const bool scrolling = height < barHeight + n * minStrip;
    // The strips' width leaves room for the side panels, and for the scroll bar when it shows.
    const int stripWidth = width - TwipsX(kSidePanelWidth) - (scrolling ? TwipsX(kScrollWidth) : 0);

    const int viewHeight = std::max(0, height - barHeight);
    vScroll_->setGeometry(width - TwipsX(kScrollWidth), 0, TwipsX(kScrollWidth), viewHeight);
    {
        // Blocked so a value clamped by the new range does not move the strips mid-layout;
        // PlaceStrips runs explicitly below.
        const QSignalBlocker block(vScroll_);
        // The range is the overflow in pixels: 640 − 600 = 40 in the example above.
        vScroll_->setRange(0, scrolling ? barHeight + n * minStrip - height : 0);
        // An arrow step scrolls a tenth of the view, a page nine tenths.
        vScroll_->setSingleStep(std::max(1, static_cast<int>(std::lround(viewHeight * 0.1))));
        vScroll_->setPageStep(std::max(1, static_cast<int>(std::lround(viewHeight * 0.9))));
    }
    vScroll_->setVisible(scrolling);

    for (int i = 1; i <= static_cast<int>(series_.size()); ++i) {
        SeriesControls &c = *series_[i - 1];
        if (c.check->isChecked()) {
            // With only one strip shown, its check box and close button are disabled, so the last
            // strip cannot be hidden.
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
            // Lowered so the bar and scroll bar, raised below, stay above strips scrolled under
            // them.
            c.strip->lower();
            c.side->lower();
        } else {
            c.strip->hide();
            c.side->hide();
        }
    }
    PlaceStrips();

    // The bar spans the full width at the bottom and is raised above the strips.
    controlBar_->setGeometry(0, height - barHeight, width, barHeight);
    controlBar_->raise();
    vScroll_->raise();
    for (QPushButton *b : {static_cast<QPushButton *>(dateZoomIn_), static_cast<QPushButton *>(dateZoomOut_),
                           static_cast<QPushButton *>(leftCommand_), static_cast<QPushButton *>(rightCommand_)})
        b->setEnabled(dispChangeEnable_);
    const int inner = controlBar_->contentsRect().width();
    // Buttons are placed from the bar's right edge leftwards: fit button, time frame, then print,
    // each offset by 1.1 (print 1.2) of its own width, leaving a gap.
    const int justLeft = inner - static_cast<int>(1.1 * justCommand_->width());
    justCommand_->move(justLeft, TwipsY(120));
    justCommand_->setEnabled(dispChangeEnable_);
    const int frameLeft = justLeft - static_cast<int>(1.1 * timeFrame_->width());
    timeFrame_->move(frameLeft, TwipsY(60));
    // Disabling the frame disables the time buttons inside it too.
    timeFrame_->setEnabled(dispChangeEnable_);
    printCommand_->move(frameLeft - static_cast<int>(1.2 * printCommand_->width()), TwipsY(120));

    // Every layout ends in a full redraw.
    AllGraphDraw();
}

void Control_DataGraph::PlaceStrips()
{
    // Checked strips stack downward from minus the scroll value, each stripHeight_ tall, with the
    // side panel just right of its strip.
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
    // Every resize lays out and redraws.
    GraphLayout();
}

// ---- Switches ----

void Control_DataGraph::DispChangeEnableFrag(bool enabled)
{
    // No change, no relayout.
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
    // A non-zero value checks the box, and its toggled handler lays out again; an index without a
    // box is ignored.
    if (QCheckBox *check = DataDispCheck(index))
        check->setChecked(value != 0);
}

void Control_DataGraph::GraphPrintOutCommandEnabled(bool enabled)
{
    // GraphLayout never touches the print button, so this setting survives relayouts.
    printCommand_->setEnabled(enabled);
}
