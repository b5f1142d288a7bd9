/*
 * An MDI subwindow that presents one Class_AllData set: an information panel with command buttons
 * above a tab widget holding the graph, the list and the statistics. Nothing is shown until
 * AllDataSet hands over the set, and most methods return early while it is null. The layout lives
 * on a canvas (basePicture_) no smaller than a fixed minimum, inside a viewport (windowPicture_).
 * On each resize of the client widget, Form_Resize sizes both and shows scroll bars that shift the
 * canvas when the window is smaller. The flags asking_, saving_, inDialog_ and closing_, summed up
 * in Busy, keep a print, conversion, save or close from starting while another runs its own event
 * loop.
 */
#include "views/data_form.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "platform/settings_store.h"
#include "printing/graph_print_strips.h"
#include "printing/print_out_form.h"
#include "views/control_data_graph.h"
#include "views/control_data_list.h"
#include "views/control_data_statistics.h"
#include "views/form_limits.h"
#include "views/form_scaling.h"
#include "views/form_scaling_file_type.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The smallest canvas; a smaller window scrolls it.
constexpr double kMinCanvasWidth = 8550;
// 8550 × 3 / 4 = 6412.5 twips, a 4:3 canvas.
constexpr double kMinCanvasHeight = kMinCanvasWidth * 3 / 4;
constexpr double kBarThickness = 250;
constexpr double kMargin = 100;
// The designed panel height; PanelHeight raises it when the fonts need more.
constexpr double kPanelHeight = 2175;
// Line steps of the panel's texts: at least a little over one em, and more where the
// Japanese font's glyphs need it, so the rows never touch.
constexpr double kLineTwipsPerPoint = 21;
// The smallest remembered window: smaller sizes (a window shrunk to its title bar) are
// never stored, so later windows never open unusably small.
constexpr double kMinWindowWidth = 4500;
constexpr double kMinWindowHeight = 3000;

// Window sizes are stored in this section as whole twips, under SizeW and SizeH.
const QString kSection = QStringLiteral("DataForm");
const QString kSizeW = QStringLiteral("SizeW");
const QString kSizeH = QStringLiteral("SizeH");

// A stored size in twips, or nothing for a missing, unreadable or absurd value.
std::optional<double> StoredTwips(const QString &key)
{
    const QString text = ReadSetting(AppName(), kSection, key, QString()).trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that parses to infinity or NaN is rejected too, as are zero and negative sizes, so each
    // falls back to the default size.
    if (!ok || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

} // namespace

namespace data_form_detail {

// The information panel: a title and seven rows of particulars, drawn as text.
class InfoPanel : public QWidget
{
public:
    explicit InfoPanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("MianControlPicture"));
        // The panel fills its own palette background over the canvas behind it.
        setAutoFillBackground(true);
    }

    // Drawn near the top; its horizontal position comes from placement's width, not its own.
    QString title;
    // The text whose width places the title (the origin name, also for file data).
    QString placement;
    // Label and value pairs, drawn in order; NeededHeight reserves room for seven of them.
    QList<QPair<QString, QString>> rows;

    // The distance from one text line to the next in the given font.
    double LineStep(const QFont &font, double points) const
    {
        // The larger of 21 twips per point and 85% of the font's own height: a 10-point font steps
        // at least 210 twips.
        return std::max<double>(TwipsY(this, points * kLineTwipsPerPoint), QFontMetricsF(font).height() * 0.85);
    }
    // The height the title and the seven rows need, with a small margin below.
    int NeededHeight() const
    {
        // Top margin 100, then the title step and a 100 gap. Seven row steps follow, then 200 for
        // the two 100-twip gaps paintEvent inserts after the first and fifth rows, and 60 below.
        // The sum is rounded up to whole pixels.
        const double h = TwipsY(this, 100) + LineStep(UiFont(12, true), 12) + TwipsY(this, 100) +
                         7 * LineStep(UiFont(10), 10) + TwipsY(this, 200) + TwipsY(this, 60);
        return static_cast<int>(std::ceil(h));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(Qt::black);
        const QFont titleFont = UiFont(12, true);
        const QFont rowFont = UiFont(10);
        auto baseline = [](double top, double step, const QFontMetricsF &fm) {
            // The glyphs' box centred on the line.
            return top + (step - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        };
        p.setFont(titleFont);
        const QFontMetricsF tfm(titleFont);
        // Centred on x = 2000 twips by the placement text's width, so a file set's caption starts
        // where its origin name would start.
        const double w = tfm.horizontalAdvance(placement);
        double top = TwipsY(this, 100);
        const double titleStep = LineStep(titleFont, 12);
        p.drawText(QPointF(TwipsX(this, 2000) - w / 2, baseline(top, titleStep, tfm)), title);
        top += titleStep + TwipsY(this, 100);

        p.setFont(rowFont);
        const QFontMetricsF fm(rowFont);
        // Labels end right-aligned at 1900 twips and values start at 2100, leaving a 200-twip
        // gutter.
        const double labelEnd = TwipsX(this, 1900);
        const double valueStart = TwipsX(this, 2100);
        const double step = LineStep(rowFont, 10);
        for (int i = 0; i < rows.size(); ++i) {
            const double y = baseline(top, step, fm);
            p.drawText(QPointF(labelEnd - fm.horizontalAdvance(rows[i].first), y), rows[i].first);
            p.drawText(QPointF(valueStart, y), rows[i].second);
            top += step;
            // Groups the rows: the first alone, then the second to fifth, then the last two, each
            // group set off by 100 twips.
            if (i == 0 || i == 4)
                top += TwipsY(this, 100);
        }
    }
};

} // namespace data_form_detail

using data_form_detail::InfoPanel;

DataForm::DataForm(IUserInterface &ui, QWidget *parent) : QMdiSubWindow(parent), ui_(ui)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("DataForm"));
    // Once closeEvent lets the close through, the window is deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("DataForm"));

    root_ = new QWidget(this);
    root_->setObjectName(QStringLiteral("DataFormClient"));
    // Every resize of the client widget re-runs Form_Resize through eventFilter.
    root_->installEventFilter(this);
    setWidget(root_);

    // root_ holds the viewport windowPicture_ and the scroll bars. The viewport holds the canvas
    // basePicture_, which PlaceCanvas shifts by the scroll values. The panel and the tabs sit on
    // the canvas.
    windowPicture_ = new QWidget(root_);
    windowPicture_->setObjectName(QStringLiteral("WindowPicture"));
    basePicture_ = new QWidget(windowPicture_);
    basePicture_->setObjectName(QStringLiteral("BasePicture"));

    auto bar = [this](Qt::Orientation o, const QString &name) {
        auto *b = new QScrollBar(o, root_);
        b->setObjectName(name);
        b->setAccessibleName(name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setTracking(true);
        // Hidden until Form_Resize finds the window smaller than the canvas; tracking moves the
        // canvas while a bar is being dragged.
        b->hide();
        connect(b, &QScrollBar::valueChanged, this, &DataForm::PlaceCanvas);
        return b;
    };
    hScroll_ = bar(Qt::Horizontal, QStringLiteral("WindowHScroll"));
    vScroll_ = bar(Qt::Vertical, QStringLiteral("WindowVScroll"));

    panel_ = new InfoPanel(basePicture_);
    panel_->setAccessibleName(QStringLiteral("MianControlPicture"));

    auto button = [](QWidget *parent, const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        // A button or frame without a caption falls back to its object name for accessibility.
        b->setAccessibleName(caption.isEmpty() ? name : caption);
        b->setFont(UiFont(9));
        return b;
    };
    auto frame = [](QWidget *parent, const QString &name, const QString &caption) {
        auto *f = new QGroupBox(caption, parent);
        f->setObjectName(name);
        f->setAccessibleName(caption.isEmpty() ? name : caption);
        f->setFont(UiFont(9));
        return f;
    };
    auto place = [](QWidget *w, double x, double y, double width, double height) {
        w->setGeometry(TwipsX(w, x), TwipsY(w, y), TwipsX(w, width), TwipsY(w, height));
    };

    // The frames only get their sizes here; Form_Resize moves them into place on every layout.
    frameScaling_ = frame(panel_, QStringLiteral("FrameScaling"), QString());
    place(frameScaling_, 0, 0, 1695, 575);
    scalingCommand_ = button(frameScaling_, QStringLiteral("Command_Scaling"), lang.LANG_ConvertData_T());
    place(scalingCommand_, 120, 150, 1455, 350);
    connect(scalingCommand_, &QPushButton::clicked, this, &DataForm::ScalingRequested);

    dataSaveFrame_ = frame(panel_, QStringLiteral("DataSaveFrame"), QString());
    place(dataSaveFrame_, 0, 0, 2895, 735);
    printOutCommand_ = button(dataSaveFrame_, QStringLiteral("PrintOutCommand"), lang.LANG_0071());
    place(printOutCommand_, 240, 160, 1095, 495);
    connect(printOutCommand_, &QPushButton::clicked, this, &DataForm::PrintRequested);
    fileSaveCommand_ = button(dataSaveFrame_, QStringLiteral("FileSaveCommand"), lang.LANG_0115());
    place(fileSaveCommand_, 1560, 160, 1095, 495);
    connect(fileSaveCommand_, &QPushButton::clicked, this, [this] { FileSave(); });

    frameLimits_ = frame(panel_, QStringLiteral("FrameLimits"), QString());
    place(frameLimits_, 0, 0, 1695, 575);
    limitsCommand_ = button(frameLimits_, QStringLiteral("Command_Limits"), lang.LANG_LIMITS_COMMAND());
    place(limitsCommand_, 120, 150, 1455, 350);
    connect(limitsCommand_, &QPushButton::clicked, this, &DataForm::EditLimits);

    realFrame_ = frame(panel_, QStringLiteral("RealFrame"), lang.LANG_0062());
    place(realFrame_, 0, 0, 2895, 735);
    realCommand_ = button(realFrame_, QStringLiteral("RealCommand"), QString());
    realCommand_->setAccessibleName(QStringLiteral("RealCommand"));
    place(realCommand_, 120, 240, 1215, 375);
    realAutoCheck_ = new QCheckBox(realFrame_);
    realAutoCheck_->setObjectName(QStringLiteral("RealAutoCheck"));
    realAutoCheck_->setAccessibleName(lang.LANG_0092());
    realAutoCheck_->setChecked(true);
    realAutoLabel_ = new QLabel(lang.LANG_0092(), realFrame_);
    realAutoLabel_->setObjectName(QStringLiteral("RealAutoLabel"));
    realAutoLabel_->setAccessibleName(lang.LANG_0092());
    realAutoLabel_->setFont(UiFont(9));
    realAutoLabel_->setBuddy(realAutoCheck_);
    {
        // The frame's caption takes its font's height at the top, so the controls move down
        // by what the caption needs beyond the design's; the check box and its label share
        // one line, keep the height their font needs, and the frame widens to hold the label.
        const int shift = std::max(0, realFrame_->fontMetrics().height() + 4 - TwipsY(realFrame_, 240));
        realCommand_->move(realCommand_->x(), realCommand_->y() + shift);
        const int centre = TwipsY(realFrame_, 360 + 90) + shift;
        const QSize box = realAutoCheck_->sizeHint();
        const int boxH = std::max(TwipsY(realFrame_, 180), box.height());
        realAutoCheck_->setGeometry(TwipsX(realFrame_, 1440), centre - boxH / 2,
                                    std::max(TwipsX(realFrame_, 255), box.width()), boxH);
        const QSize text = realAutoLabel_->sizeHint();
        // The label starts at 1680 twips or 2 pixels right of the check box, whichever is further
        // right, so a wide box never overlaps it.
        realAutoLabel_->setGeometry(std::max(TwipsX(realFrame_, 1680), realAutoCheck_->geometry().right() + 2),
                                    centre - text.height() / 2, text.width(), text.height());
        // Only ever widened: the frame keeps its 2895-twip width unless the label's right edge
        // plus 120 twips reaches beyond it.
        realFrame_->resize(std::max(realFrame_->width(), realAutoLabel_->geometry().right() + TwipsX(realFrame_, 120)),
                           realFrame_->height() + shift);
    }
    // AllDataSet shows it only for a set with real-time enabled.
    realFrame_->hide();

    tabStrip_ = new QTabWidget(basePicture_);
    tabStrip_->setObjectName(QStringLiteral("MainTabStrip"));
    tabStrip_->setAccessibleName(QStringLiteral("MainTabStrip"));
    tabStrip_->setFont(UiFont(9));
    graph_ = new Control_DataGraph(ui_, tabStrip_);
    graph_->setObjectName(QStringLiteral("Control_DataGraph1"));
    graph_->setAccessibleName(lang.LANG_0040());
    list_ = new Control_DataList(tabStrip_);
    // The tab order is graph, list, statistics; SelectedTab and SelectTab number them 1 to 3.
    tabStrip_->addTab(graph_, lang.LANG_0040());
    tabStrip_->addTab(list_, lang.LANG_0070());
    statistics_ = new Control_DataStatistics(tabStrip_);
    tabStrip_->addTab(statistics_, lang.LANG_STAT_TAB());
    // The panel's print button and the graph's own request both end in PrintOut through
    // PrintRequested. A limits request from the graph opens the same dialog as the panel's button.
    connect(graph_, &Control_DataGraph::PrintClick, this, &DataForm::PrintRequested);
    connect(graph_, &Control_DataGraph::LimitsRequested, this, &DataForm::EditLimits);
    // The window handles its own print and conversion requests.
    connect(this, &DataForm::PrintRequested, this, &DataForm::PrintOut);
    connect(this, &DataForm::ScalingRequested, this, &DataForm::DataConversion);

    dispSelectCommand_ = new QPushButton(lang.LANG_0007(), basePicture_);
    dispSelectCommand_->setObjectName(QStringLiteral("MianControlDispSelectCommand"));
    dispSelectCommand_->setAccessibleName(QStringLiteral("MianControlDispSelectCommand"));
    dispSelectCommand_->setToolTip(lang.LANG_0007());
    dispSelectCommand_->setFocusPolicy(Qt::NoFocus);
    dispSelectCommand_->setFont(UiFont(6));
    // The button is only 180 twips high: no padding, or the arrows are cut.
    dispSelectCommand_->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    connect(dispSelectCommand_, &QPushButton::clicked, this, &DataForm::TogglePanel);

    // Computed once the panel exists, since NeededHeight measures with its fonts; AllDataSet
    // computes it again.
    panelHeight_ = PanelHeight();
    UpdateCommandStates();
}

int DataForm::PanelHeight() const
{
    // The designed height, or more where the font's lines are taller than the design's.
    return std::max(TwipsY(this, kPanelHeight), panel_->NeededHeight());
}

DataForm::~DataForm() = default;

QWidget *DataForm::MianControlPicture() const
{
    return panel_;
}

void DataForm::AllDataSet(std::shared_ptr<Class_AllData> data)
{
    const auto &lang = Lang();
    baseData_ = std::move(data);
    // A null set is still stored, so later calls see no data and return early.
    if (!baseData_)
        return;
    setWindowTitle(BaseCaption());
    setWindowIcon(QApplication::windowIcon());

    tabStrip_->setCurrentIndex(0);
    // Runs before the Form_Resize below, so the first layout uses the restored size.
    RestoreWindowSize();

    dispSelectCommand_->setFocusPolicy(Qt::NoFocus);
    dispSelectCommand_->setFont(UiFont(6));
    panelHeight_ = PanelHeight();
    // Each new set starts with the panel shown, whatever state an earlier toggle left.
    panelShown_ = true;
    panel_->show();
    dispSelectCommand_->setText(lang.LANG_0007());
    dispSelectCommand_->setToolTip(lang.LANG_0007());

    InfoUpdate();
    realFrame_->setVisible(baseData_->RealTimeEnabled());
    const auto first = baseData_->DataValue(1);
    // The first series (DataValue counts from 1) decides whether conversion is offered; without a
    // first series the frame stays hidden.
    frameScaling_->setVisible(first && first->SUB_DATA_KIND().ScalingChangeEnabled());

    graph_->SetData(baseData_);
    list_->SetData(baseData_);
    // Runs after the graph and list have the set, since ApplyLimits passes the limits to the graph
    // and the set to the statistics.
    LoadLimits();
    graph_->DispChangeEnableFrag(baseData_->InitDispChangeEnable());
    fileSaveCommand_->setEnabled(baseData_->InitFileSave());
    UpdateCommandStates();

    // Laid out before show, so the window first appears with its final geometry.
    Form_Resize();
    show();
    raise();
    if (QMdiArea *area = mdiArea())
        area->setActiveSubWindow(this);
}

void DataForm::RestoreWindowSize()
{
    // Without an MDI area, the default is 90% of 800 × 600, that is 720 × 540 pixels.
    QSize area(800, 600);
    if (QMdiArea *a = mdiArea())
        area = a->viewport()->size();
    const int defaultW = static_cast<int>(area.width() * 0.9);
    const int defaultH = static_cast<int>(area.height() * 0.9);
    const auto w = StoredTwips(kSizeW);
    const auto h = StoredTwips(kSizeH);
    // A stored size is kept within the area and above a usable minimum, so a damaged store
    // never makes a window vanish or reach far beyond the main window.
    const QSize smallest = SmallestRememberedSize();
    const int minW = smallest.width();
    const int minH = smallest.height();
    // The upper bound is never below the lower one, so an area smaller than the minimum yields the
    // minimum rather than an inverted clamp.
    auto fit = [](double px, int lo, int hi) { return static_cast<int>(std::clamp(px, double(lo), double(std::max(lo, hi)))); };
    // Stored twips are capped at 1e6 before conversion, which keeps the pixel value in int range.
    const int width = w ? fit(TwipsX(this, std::min(*w, 1e6)), minW, area.width()) : defaultW;
    const int height = h ? fit(TwipsY(this, std::min(*h, 1e6)), minH, area.height()) : defaultH;
    // This also lifts the 90% default to the minimum: in a 400-pixel-wide area the default of 360
    // becomes minW whenever minW is larger.
    resize(std::max(width, minW), std::max(height, minH));
    NoteArrangedSize();
}

QSize DataForm::SmallestRememberedSize() const
{
    return QSize(TwipsX(this, kMinWindowWidth), TwipsY(this, kMinWindowHeight));
}

QString DataForm::BaseCaption() const
{
    return baseData_ ? baseData_->GetDataFormCaption() : QString();
}

void DataForm::SetCaptionNumber(int number)
{
    // Numbers below 1 become 1. InfoUpdate appends " (n)" only from 2 on, so number 2 gives
    // "Caption (2)".
    captionNumber_ = std::max(1, number);
    InfoUpdate();
}

void DataForm::SaveWindowSize()
{
    const QSize smallest = SmallestRememberedSize();
    // Only a size the user gave: not the opening size, nor one that tiling gave.
    if (isMinimized() || isMaximized() || width() < smallest.width() || height() < smallest.height() ||
        size() == arrangedSize_)
        return;
    // Pixels are converted back to twips and rounded, the unit RestoreWindowSize reads.
    WriteSetting(AppName(), kSection, kSizeW, QString::number(std::lround(PixelsToTwipsX(this, width()))));
    WriteSetting(AppName(), kSection, kSizeH, QString::number(std::lround(PixelsToTwipsY(this, height()))));
}

void DataForm::Form_Resize()
{
    // A minimized window keeps its layout, and a call arriving while the layout runs returns at
    // once.
    if (isMinimized() || laying_)
        return;
    laying_ = true;
    const QSize inner = root_->size();
    windowPicture_->setGeometry(0, 0, inner.width(), inner.height());
    const int minW = TwipsX(this, kMinCanvasWidth);
    const int minH = TwipsY(this, kMinCanvasHeight);
    // The canvas matches the client area but never falls below the minimum: a 500 × 400 client
    // with a 570 × 427-pixel minimum gets a 570 × 427 canvas and scrolls.
    const int canvasW = std::max(inner.width(), minW);
    const int canvasH = std::max(inner.height(), minH);
    basePicture_->resize(canvasW, canvasH);

    const int barW = TwipsX(this, kBarThickness);
    const int barH = TwipsY(this, kBarThickness);
    // Twice: the second pass sees the viewport the first one left.
    for (int pass = 0; pass < 2; ++pass) {
        if (windowPicture_->width() < minW || windowPicture_->height() < minH) {
            vScroll_->setGeometry(inner.width() - barW, 0, barW, std::max(0, inner.height() - barH));
            hScroll_->setGeometry(0, inner.height() - barH, std::max(0, inner.width() - barW), barH);
            windowPicture_->resize(std::max(0, inner.width() - barW), std::max(0, inner.height() - barH));
            const int vw = windowPicture_->width();
            const int vh = windowPicture_->height();
            // Each range is how far the canvas overflows the viewport: a 900-pixel canvas in a
            // 700-pixel viewport scrolls from 0 to 200, in steps of 70 and pages of 630.
            hScroll_->setRange(0, std::max(0, canvasW - vw));
            vScroll_->setRange(0, std::max(0, canvasH - vh));
            hScroll_->setSingleStep(std::max(1, vw / 10));
            hScroll_->setPageStep(std::max(1, vw * 9 / 10));
            vScroll_->setSingleStep(std::max(1, vh / 10));
            vScroll_->setPageStep(std::max(1, vh * 9 / 10));
            hScroll_->show();
            vScroll_->show();
        } else {
            hScroll_->hide();
            vScroll_->hide();
            // Zero ranges pull both values back to 0, which returns the canvas to the origin.
            hScroll_->setRange(0, 0);
            vScroll_->setRange(0, 0);
        }
    }
    // Called even when no value changed, because valueChanged then never fires.
    PlaceCanvas();

    // A hidden panel takes no height, so the tabs move up to the canvas's top.
    const int panelNow = panelShown_ ? panelHeight_ : 0;
    panel_->setGeometry(0, 0, canvasW, panelNow);
    panel_->setVisible(panelShown_);
    const int margin = TwipsX(this, kMargin);
    const int marginY = TwipsY(this, kMargin);
    // Placed by panelHeight_, not panelNow, so the frames keep their spot on the panel whether it
    // is shown or not. The save frame's bottom meets the panel's bottom, and the conversion frame
    // sits right on top of it.
    dataSaveFrame_->move(canvasW - margin - dataSaveFrame_->width(), panelHeight_ - dataSaveFrame_->height());
    frameScaling_->move(canvasW - margin - frameScaling_->width(), dataSaveFrame_->y() - frameScaling_->height());
    // Beside the conversion button, or in its place when the set has nothing to convert.
    const int limitsRight = frameScaling_->isVisibleTo(panel_) ? frameScaling_->x() : canvasW - margin;
    frameLimits_->move(limitsRight - frameLimits_->width(), frameScaling_->y());
    realFrame_->move(canvasW - margin - realFrame_->width(), marginY);

    const int tabW = canvasW - 2 * margin;
    // The tabs fill the rest of the canvas, one margin in from the sides and the bottom.
    tabStrip_->setGeometry(margin, panelNow, tabW, canvasH - panelNow - marginY);
    const int buttonW = TwipsX(this, 2895);
    // Sits at the tab strip's top edge, 180 twips high; raise keeps it above the tabs that overlap
    // it.
    dispSelectCommand_->setGeometry((tabW - buttonW) / 2, panelNow, buttonW, TwipsY(this, 180));
    dispSelectCommand_->raise();
    laying_ = false;
    // Run after laying_ is cleared, it also re-centres the alarm banner on the resized graph.
    InfoUpdate();
}

void DataForm::PlaceCanvas()
{
    basePicture_->move(-hScroll_->value(), -vScroll_->value());
}

void DataForm::TogglePanel()
{
    const auto &lang = Lang();
    panelShown_ = !panelShown_;
    const QString caption = panelShown_ ? lang.LANG_0007() : lang.LANG_0009();
    dispSelectCommand_->setText(caption);
    dispSelectCommand_->setToolTip(caption);
    Form_Resize();
    // The toggle button never takes focus, so focus goes to the tab bar instead.
    tabStrip_->tabBar()->setFocus();
}

void DataForm::SetAlarmText(const QString &text)
{
    // Equal text changes nothing, not even the title.
    if (text == alarmText_)
        return;
    alarmText_ = text;
    if (graph_ && !alarmBanner_) {
        // Created on first use as a child of the graph. Mouse events pass through it, so the graph
        // stays clickable beneath.
        alarmBanner_ = new QLabel(graph_);
        alarmBanner_->setObjectName(QStringLiteral("AlarmBanner"));
        alarmBanner_->setStyleSheet(QStringLiteral("QLabel { background: #c62828; color: white; padding: 3px 8px; font-weight: bold; }"));
        alarmBanner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (alarmBanner_) {
        alarmBanner_->setText(QStringLiteral("アラーム: ") + text);
        alarmBanner_->setAccessibleName(alarmBanner_->text());
        alarmBanner_->adjustSize();
        // An empty text hides the banner but keeps it for a later alarm; the window title drops
        // its alarm part in InfoUpdate.
        alarmBanner_->setVisible(!text.isEmpty());
        alarmBanner_->raise();
        alarmBanner_->move((graph_->width() - alarmBanner_->width()) / 2, 2);
    }
    InfoUpdate();
}

void DataForm::InfoUpdate()
{
    if (!baseData_)
        return;
    const auto &lang = Lang();
    const Class_AllData &d = *baseData_;
    const Class_HardStatus &s = d.HardStatus;
    // A real-time set learns its first date after the window opened.
    if (alarmBanner_ && alarmBanner_->isVisible()) {
        // Centred at the graph's top, clear of the strip's title and its figures at the corners.
        const QPoint at((graph_->width() - alarmBanner_->width()) / 2, 2);
        if (alarmBanner_->pos() != at)
            alarmBanner_->move(at);
    }
    const QString caption = d.GetDataFormCaption();
    // With number 3 and an alarm, the title reads the caption, then " (3)", then the alarm marker
    // and text.
    QString title = captionNumber_ > 1 ? caption + QStringLiteral(" (%1)").arg(captionNumber_) : caption;
    if (!alarmText_.isEmpty())
        title += QStringLiteral("  【アラーム】") + alarmText_;
    // Set only on a change, since InfoUpdate runs after every layout.
    if (windowTitle() != title)
        setWindowTitle(title);
    panel_->placement = d.GetDataFormName();
    // File data shows its caption as the title; other sets show their name, which also serves as
    // the placement text.
    panel_->title = d.DataFormType() == DataFormTypeCode::File ? caption : panel_->placement;
    // The rows come in the grouping paintEvent expects: recognition name; head date, end date,
    // interval and points; name and version.
    panel_->rows = {
        {lang.INFOMATION_RECOGNITION_NAME(), s.INFOMATION_RECOGNITION_NAME()},
        {lang.INFOMATION_REC_HEAD_DATE(), d.INFOMATION_REC_HEAD_DATE()},
        {lang.INFOMATION_REC_END_DATE(), d.INFOMATION_REC_END_DATE()},
        {lang.INFOMATION_REC_INTERVAL(), s.INFOMATION_REC_INTERVAL()},
        {lang.INFOMATION_REC_POINT(), d.INFOMATION_REC_POINT()},
        {lang.INFOMATION_NAME(), s.HARDSTAT_MODEL.HARDSTAT_NAME()},
        {lang.INFOMATION_VERSION(), s.INFOMATION_VERSION()},
    };
    panel_->update();
}

QString DataForm::InfoTitle() const
{
    return panel_->title;
}

QList<QPair<QString, QString>> DataForm::InfoRows() const
{
    return panel_->rows;
}

bool DataForm::Busy() const
{
    // True while a yes/no/cancel question, a save, a dialog or a graph export runs; the entry
    // points check it before starting anything else.
    return asking_ || saving_ || inDialog_ || (graph_ && graph_->Exporting());
}

void DataForm::PrintOut()
{
    if (!baseData_ || Busy())
        return;
    // The dialog is a child of this window: the window stays until it is done.
    const QScopedValueRollback<bool> dialog(inDialog_, true);
    // The graph's strips as they are shown, one per series (none for a hidden one).
    PrintOutForm form(ui_, this);
    form.RecDataPrintOut(SelectedTab(), GraphPrintStrips(*graph_), baseData_);
}

void DataForm::DataConversion()
{
    if (!baseData_ || baseData_->DataValueCount() < 1 || Busy())
        return;
    const QScopedValueRollback<bool> dialog(inDialog_, true);
    Form_Scaling form(this);
    // A false result leaves the views and limits as they were.
    if (!form.SetData(baseData_->DataValue(1)->SUB_DATA_KIND()))
        return;
    // Rebuilt in the new unit and title: the list, then the graph; the limits of the new
    // unit come with it.
    list_->SetData(baseData_);
    graph_->SetData(baseData_);
    LoadLimits();
}

void DataForm::LoadLimits()
{
    // One entry per series, entry i−1 for DataValue(i); with no data the list stays empty and
    // nothing is applied.
    limits_.clear();
    if (!baseData_)
        return;
    for (int i = 1; i <= baseData_->DataValueCount(); ++i)
        limits_.push_back(LoadSeriesLimits(baseData_->DataValue(i)->SUB_DATA_KIND()));
    activationEnergy_ = LoadActivationEnergy();
    ApplyLimits();
}

void DataForm::ApplyLimits()
{
    graph_->SetLimits(limits_);
    // The graph and the statistics get the same vector, so both judge against the same limits.
    statistics_->SetData(baseData_, limits_, activationEnergy_);
}

Form_Limits *DataForm::LimitsForm() const
{
    return limitsForm_;
}

void DataForm::EditLimits()
{
    if (!baseData_ || baseData_->DataValueCount() < 1)
        return;
    // Only one dialog exists at a time: a second request brings the open one to the front.
    if (limitsForm_) {
        limitsForm_->raise();
        limitsForm_->activateWindow();
        return;
    }
    // Not modal through a local event loop: a real-time run goes on while the dialog is open.
    limitsForm_ = new Form_Limits(ui_, *baseData_, limits_, activationEnergy_, this);
    limitsForm_->setAttribute(Qt::WA_DeleteOnClose);
    limitsForm_->setWindowModality(Qt::WindowModal);
    // The form is captured by value, so the handler reads the dialog that was accepted.
    connect(limitsForm_, &QDialog::accepted, this, [this, form = limitsForm_] {
        const std::vector<SeriesLimits> chosen = form->Limits();
        const std::vector<AlarmSettings> alarms = form->Alarms();
        // Stops at the shorter of the series count and the dialog's list.
        for (int i = 1; i <= baseData_->DataValueCount() && i <= static_cast<int>(chosen.size()); ++i) {
            SaveSeriesLimits(baseData_->DataValue(i)->SUB_DATA_KIND(), chosen[static_cast<std::size_t>(i - 1)]);
            SaveAlarmSettings(baseData_->DataValue(i)->SUB_DATA_KIND(), alarms[static_cast<std::size_t>(i - 1)]);
        }
        SaveActivationEnergy(form->ActivationEnergy());
        // Read back: series of one kind share one setting.
        LoadLimits();
    });
    // open() returns at once; the result arrives later through accepted.
    limitsForm_->open();
}

int DataForm::SelectedTab() const
{
    // One-based: 1 for the graph, 2 for the list, 3 for the statistics.
    return tabStrip_->currentIndex() + 1;
}

void DataForm::SelectTab(int tab)
{
    // Out-of-range numbers such as 0 or 4 are ignored.
    if (tab >= 1 && tab <= tabStrip_->count())
        tabStrip_->setCurrentIndex(tab - 1);
}

double DataForm::DataSettingProgressRatio() const
{
    return list_->DataSettingProgressRatio();
}

void DataForm::SetGraphPrintOutCommandEnabled(bool enabled)
{
    // Kept so UpdateCommandStates can give the panel's button and the graph's the same state.
    printEnabled_ = enabled;
    UpdateCommandStates();
}

void DataForm::UpdateCommandStates()
{
    printOutCommand_->setEnabled(printEnabled_);
    graph_->GraphPrintOutCommandEnabled(printEnabled_);
}

bool DataForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == root_ && e->type() == QEvent::Resize)
        Form_Resize();
    // The event still goes on to the base class after the layout.
    return QMdiSubWindow::eventFilter(watched, e);
}

DataForm::SaveResult DataForm::FileSave()
{
    // The save's dialogs run their own event loops, where a timer, the device or the main
    // window's closing can reach this window again: one save at a time.
    if (!baseData_ || saving_ || inDialog_ || (graph_ && graph_->Exporting()))
        return SaveResult::Cancelled;
    saving_ = true;
    const auto &lang = Lang();
    const auto first = baseData_->DataValue(1);
    ClassScalingValue *scaling = first ? first->SUB_DATA_KIND().ScalingValue.get() : nullptr;
    const bool scalingOn = scaling && scaling->Enabled;
    SaveResult result = SaveResult::Cancelled;
    // Without active scaling the type stays 2, and no question is asked before choosing a path.
    int type = 2;
    if (scalingOn) {
        type = Form_ScalingFileType::GetScalingFileType(this);
        // A type of 0 from the chooser, or No to the warning, cancels the save. Type 1 warns that
        // the converted data will not be saved.
        const QString notSaved = type == 1 ? lang.LANG_ConvertedDataNotSaved() : lang.LANG_OriginalDataNotSaved();
        if (type != 0 && !ui_.AskYesNo(notSaved + QStringLiteral("\r\n") + lang.LANG_SaveDataQ(), AppName()))
            type = 0;
    }
    if (type != 0) {
        const QString path = AskSavePath(ui_, SuggestedFileName(*baseData_));
        if (!path.isEmpty()) {
            // Written in one go, without letting events run: nothing can change or drop the
            // set under the writer.
            if (type == 1)
                scaling->Enabled = false;
            // Type 1 has just switched conversion off for the write. scaling cannot be null there,
            // because the type only leaves 2 when scalingOn holds.
            ui_.SetBusyCursor(true);
            const bool saved = SaveDataFile(path, *baseData_);
            ui_.SetBusyCursor(false);
            // Conversion is switched back on after each write made with scaling active, whether or
            // not the write succeeded.
            if (scalingOn)
                scaling->Enabled = true;
            if (saved) {
                // Marks the set as saved, so closing no longer asks.
                baseData_->FileSaveFlag = true;
                emit baseData_->Saved(path);
                ui_.FileUsed(path);
                result = SaveResult::Saved;
            } else {
                ui_.ShowMessage(WithWriteFailure(lang.LANG_0058(), path), AppName());
                result = SaveResult::Failed;
            }
        }
    }
    // The only return after saving_ was set follows this line, so the flag is cleared on every
    // outcome.
    saving_ = false;
    return result;
}

bool DataForm::FileSaveCheck()
{
    // Asks without emitting FormQueryUnload; true means the caller may go on.
    return AskToSave(false);
}

bool DataForm::AskToSave(bool closing)
{
    if (Busy())
        return false;
    // No set, an empty one, or one already saved needs no question.
    if (!baseData_ || baseData_->size() < 1 || baseData_->FileSaveFlag) {
        if (closing)
            emit FormQueryUnload();
        return true;
    }
    const QString question = QStringLiteral(" '") + windowTitle() + QStringLiteral("' ") + Lang().LANG_0051();
    asking_ = true;
    bool mayClose = true;
    // asking_ makes Busy true during the question, so no print, dialog or close starts under it.
    // FileSave does not check asking_, so a Yes answer can still save.
    const IUserInterface::Answer answer = ui_.AskYesNoCancel(question, AppName());
    // A running measurement goes on under the question and ends only once the user has not
    // cancelled: Cancel leaves it measuring.
    if (closing && answer != IUserInterface::Answer::Cancel)
        emit FormQueryUnload();
    switch (answer) {
    // No lets the window go without saving.
    case IUserInterface::Answer::No: break;
    case IUserInterface::Answer::Cancel: mayClose = false; break;
    // Only a saved set lets the window go: a cancelled or failed save keeps it.
    case IUserInterface::Answer::Yes: mayClose = FileSave() == SaveResult::Saved; break;
    }
    asking_ = false;
    return mayClose;
}

void DataForm::closeEvent(QCloseEvent *e)
{
    // closing_ turns away a second close that arrives while the question runs its event loop.
    if (closing_ || Busy()) {
        e->ignore();
        return;
    }
    closing_ = true;
    // Stored before the question, while the window still has its size.
    SaveWindowSize();
    const bool mayClose = AskToSave(true);
    closing_ = false;
    if (!mayClose) {
        e->ignore();
        return;
    }
    // Marked as saved, so any later question about this set is skipped.
    if (baseData_)
        baseData_->FileSaveFlag = true;
    // The base class completes the close, after which the window is deleted.
    QMdiSubWindow::closeEvent(e);
}
