/*
 * Builds the logger panel as a fixed-size MDI subwindow: a drawn status listing on the left,
 * recording and real-time buttons on the right, and a settings row that opens below.
 * UpdateVarnelInfomation refreshes it: it reads the connection, the real-time state and a status
 * copy from the session, redraws the listing and sets the buttons through the FormSet_ methods.
 * Those methods store wishes in flags that ApplyOperationsAvailability combines with
 * operationsAvailable_. A click either starts a session job or emits a signal for a dialog.
 * ApplyFormSize lays everything out from twip constants.
 */
#include "operations/varnel_base_form.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "device/command_zeb02001.h"
#include "device/hard_status.h"
#include "device/logger_session.h"
#include "device/recording_settings.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

// Window size in twips: the client width of the design and the outer heights with the
// settings row open and closed.
constexpr double ClientWidthTwips = 7095;
// The open window is 825 twips taller than the closed one; after a 90-twip margin that leaves 735
// twips for the settings row.
constexpr double OpenHeightTwips = 6135;
constexpr double ClosedHeightTwips = 5310;

// The status listing: font size, the offset of the centre line from half the width, the
// space between a text column and the centre line, and the extra space between groups.
constexpr double ListingPoints = 10;
// The centre line sits 450 twips left of half the picture's width, so the value column gets the
// wider side.
constexpr double CentreOffsetTwips = 450;
constexpr double ColumnSpaceTwips = 80;
constexpr double GroupGapTwips = 100;

// Controls (twips): outer margin, the status column's width, the height of the buttons.
constexpr double MarginTwips = 90;
constexpr double StatusWidthTwips = 4135;
constexpr double ButtonHeightTwips = 480;
constexpr double InfoButtonWidthTwips = 1080;
constexpr double InfoButtonHeightTwips = 360;
constexpr double FrameCaptionTwips = 270;
// The settings row's buttons: left positions and top, as designed, and their size.
constexpr double SettingButtonLeftTwips[3] = {600, 2640, 4680};
constexpr double SettingButtonTopTwips = 160;
constexpr double SettingButtonWidthTwips = 1815;
constexpr double SettingButtonHeightTwips = 420;

const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);

} // namespace

// The drawn status listing. Keeps what was drawn (like a picture box that redraws itself)
// and paints it again on every paint event.
//
// The lines are kept as label/value pairs and placed whenever one is added or the picture
// changes size. The Japanese font's own line height carries a wide leading that would push
// the longest listing (current model, loop run, battery notice) into the refresh button, so
// lines advance by 1.4 em, closing up to 1.05 em only as far as the listing needs to end
// above the button.
class VarnelStatusPictureBox : public QWidget
{
  public:
    explicit VarnelStatusPictureBox(QWidget *parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setFont(UiFont(ListingPoints, false));
    }

    void Clear()
    {
        lines_.clear();
        // Clearing also drops a pending gap, so the new listing starts at the top with no gap.
        pendingGap_ = false;
        Place();
    }

    // A text centred across and down the picture.
    void DrawCentred(const QString &text, const QColor &color)
    {
        // Centred lines take no row in Place: they do not move the listing down and do not count
        // toward the spacing.
        lines_.push_back({QString(), text, color, false, true});
        Place();
    }

    // One label/value line; an empty label draws only the value.
    void DrawLine(const QString &label, const QString &value, const QColor &valueColor)
    {
        // Only the next ordinary line uses a pending Gap(); centred lines leave it pending.
        lines_.push_back({label, value, valueColor, pendingGap_, false});
        pendingGap_ = false;
        Place();
    }

    // The next line starts lower by the group gap.
    void Gap() { pendingGap_ = true; }

    // The listing must end above this line (pixels from the top): the refresh button's top.
    void SetBottomLimit(int y)
    {
        // Zero, the starting value, makes Place use the picture's own height as the limit.
        bottomLimit_ = y;
        Place();
    }

    // Half the width minus the offset: labels end left of it, values start right of it.
    int CentreLine() const { return width() / 2 - TwipsX(this, CentreOffsetTwips); }

    QList<VarnelBaseForm::StatusTextItem> Texts() const { return texts_; }
    QStringList Lines() const
    {
        QStringList lines;
        // The label and value are joined by a tab in the text returned for tests and for the
        // accessible description.
        for (const Line &line : lines_)
            lines << (line.centred ? line.value : line.label + QLatin1Char('\t') + line.value);
        return lines;
    }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        for (const auto &item : texts_) {
            painter.setPen(item.color);
            painter.drawText(item.position, item.text);
        }
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        Place();
    }

    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            Place();
    }

  private:
    struct Line {
        QString label;
        QString value;
        QColor color;
        bool gapBefore = false;
        bool centred = false;
    };

    void Place()
    {
        // Every position is computed again from lines_, so it follows the current width, height,
        // font and bottom limit.
        texts_.clear();
        const QFontMetrics metrics(font());
        const double em = QFontInfo(font()).pixelSize();
        const int gap = TwipsY(this, GroupGapTwips);
        int gaps = 0;
        int rows = 0;
        for (const Line &line : lines_) {
            if (line.centred)
                continue;
            ++rows;
            gaps += line.gapBefore ? gap : 0;
        }
        // With a 16-pixel em, loosest is 23 and tightest 17; 14 rows with 20 pixels of gaps under
        // a limit of 300 give (300 - 20) / 14 = 20 pixels per row. Fewer rows never spread wider
        // than 23, and more rows never close below 17, even if they then run past the limit.
        const int loosest = static_cast<int>(std::ceil(em * 1.4));
        const int tightest = static_cast<int>(std::ceil(em * 1.05));
        const int limit = bottomLimit_ > 0 ? bottomLimit_ : height();
        int advance = loosest;
        if (rows > 0)
            advance = std::clamp((limit - gaps) / rows, tightest, loosest);
        // The baseline leaves room for descenders under it within the line.
        const int descent = static_cast<int>(std::lround(em * 0.22));

        const int centre = CentreLine();
        const int space = TwipsX(this, ColumnSpaceTwips);
        int y = 0;
        for (const Line &line : lines_) {
            if (line.centred) {
                const int x = (width() - metrics.horizontalAdvance(line.value)) / 2;
                // Centred text sits in one line box of loosest height, centred in the whole
                // picture, whatever y the other lines have reached.
                const int baseline = (height() - loosest) / 2 + loosest - descent;
                texts_.push_back({line.value, QPoint(x, baseline), line.color});
                continue;
            }
            if (line.gapBefore)
                y += gap;
            // The baseline lies at the foot of the row box, one descent above its lower edge; with
            // a 16-pixel em the descent is lround(3.52) = 4.
            const int baseline = y + advance - descent;
            // A label is right-aligned so that it ends one column space left of the centre line;
            // its value starts the same space right of it.
            if (!line.label.isEmpty())
                texts_.push_back({line.label,
                                  QPoint(centre - space - metrics.horizontalAdvance(line.label), baseline),
                                  Black});
            texts_.push_back({line.value, QPoint(centre + space, baseline), line.color});
            y += advance;
        }
        // Only schedules a repaint; paintEvent draws texts_ exactly as placed here.
        update();
    }

    QList<Line> lines_;
    QList<VarnelBaseForm::StatusTextItem> texts_;
    bool pendingGap_ = false;
    int bottomLimit_ = 0;
};

VarnelBaseForm::VarnelBaseForm(LoggerSession &session, QWidget *parent)
    : QMdiSubWindow(parent)
    , session_(session)
{
    setObjectName(QStringLiteral("VarnelBaseForm"));
    // The object is not deleted on close: closeEvent normally only hides the panel.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A fixed single border with a close box only.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    HideSizeMenuEntry();
    setWindowTitle(Lang().LANG_0020());
    setWindowIcon(QApplication::windowIcon());
    setAccessibleName(Lang().LANG_0020());
    setFont(UiFont(9, false));

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("VarnelBaseFormClient"));
    setWidget(client_);

    // A button's accessible name starts as its caption; the methods that change a caption later
    // set the name again.
    auto makeButton = [](QWidget *parent, const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, parent);
        button->setObjectName(name);
        button->setAccessibleName(caption);
        return button;
    };

    varnelStatusFrame_ = new QGroupBox(Lang().LANG_0019(), client_);
    varnelStatusFrame_->setObjectName(QStringLiteral("VarnelStatusFrame"));
    varnelStatusFrame_->setAccessibleName(Lang().LANG_0019().trimmed());
    picture_ = new VarnelStatusPictureBox(varnelStatusFrame_);
    picture_->setObjectName(QStringLiteral("VarnelStatusPicture"));
    picture_->setAccessibleName(Lang().LANG_0019().trimmed());
    varnelInfoCommand_ = makeButton(picture_, QStringLiteral("VarnelInfoCommand"), Lang().LANG_0086());

    logFrame_ = new QGroupBox(Lang().LANG_0067(), client_);
    logFrame_->setObjectName(QStringLiteral("LogFrame"));
    logFrame_->setAccessibleName(Lang().LANG_0067());
    logCommand_[0] = makeButton(logFrame_, QStringLiteral("LogCommand0"), Lang().LANG_0082());
    logCommand_[1] = makeButton(logFrame_, QStringLiteral("LogCommand1"), Lang().LANG_0042());
    auto *logLayout = new QVBoxLayout(logFrame_);
    logLayout->addWidget(logCommand_[0]);
    logLayout->addWidget(logCommand_[1]);

    realFrame_ = new QGroupBox(Lang().LANG_0062(), client_);
    realFrame_->setObjectName(QStringLiteral("RealFrame"));
    realFrame_->setAccessibleName(Lang().LANG_0062());
    realCommand_ = makeButton(realFrame_, QStringLiteral("RealCommand"), Lang().LANG_0103());
    auto *realLayout = new QVBoxLayout(realFrame_);
    realLayout->addWidget(realCommand_);

    settingCommand_ = makeButton(client_, QStringLiteral("SettingCommand"), Lang().LANG_0006());
    // The caption's arrows say whether the row is open; the accessible name says what it is.
    settingCommand_->setAccessibleName(Lang().LANG_0006().remove(QChar(0x25B2)).trimmed());

    // The frame has no title. The toggle above carries the caption, and the frame copies its
    // accessible name from the toggle.
    settingFrame_ = new QGroupBox(client_);
    settingFrame_->setObjectName(QStringLiteral("SettingFrame"));
    settingFrame_->setAccessibleName(settingCommand_->accessibleName());
    clockSetCommand_ = makeButton(settingFrame_, QStringLiteral("ClockSetCommand"), Lang().LANG_0091());
    recoNameSetCommand_ = makeButton(settingFrame_, QStringLiteral("RecoNameSetCommand"), Lang().LANG_0111());
    recModeSetCommand_ = makeButton(settingFrame_, QStringLiteral("RecModeSetCommand"), Lang().LANG_0078());
    // The measuring-range and alarm settings exist on the panel but are never offered.
    measureModeCommand_ =
        makeButton(settingFrame_, QStringLiteral("MeasureModeCommand"), QStringLiteral("測定範囲設定"));
    measureModeCommand_->hide();
    alarmSetCommand_ = makeButton(settingFrame_, QStringLiteral("AlarmSetCommand"), Lang().LANG_0034());
    alarmSetCommand_->hide();

    // Shown and enabled only in the inspection build, and only once UpdateVarnelInfomation runs.
    commandDlAllMemory_ =
        makeButton(client_, QStringLiteral("Command_DL_AllMemory"), QStringLiteral("全メモリダウンロード"));
    commandDlAllMemory_->hide();
    commandDlAllMemory_->setEnabled(false);

    // The refresh button only starts the status job; the listing changes when
    // UpdateVarnelInfomation runs again.
    connect(varnelInfoCommand_, &QPushButton::clicked, this,
            [this] { session_.StartJob(JobNumber::StatusJob); });
    connect(logCommand_[0], &QPushButton::clicked, this, &VarnelBaseForm::LogCommand0_Click);
    connect(logCommand_[1], &QPushButton::clicked, this, &VarnelBaseForm::LogCommand1_Click);
    connect(realCommand_, &QPushButton::clicked, this, &VarnelBaseForm::RealCommand_Click);
    connect(settingCommand_, &QPushButton::clicked, this, &VarnelBaseForm::SettingCommand_Click);
    connect(clockSetCommand_, &QPushButton::clicked, this, &VarnelBaseForm::ClockSetRequested);
    connect(recoNameSetCommand_, &QPushButton::clicked, this, &VarnelBaseForm::RecoNameSetRequested);
    connect(recModeSetCommand_, &QPushButton::clicked, this, &VarnelBaseForm::RecModeSetRequested);
    // Sets the all-memory option before the job starts, the opposite of what LogCommand1_Click
    // sets.
    connect(commandDlAllMemory_, &QPushButton::clicked, this, [this] {
        session_.SetAllMemoryOption(true);
        StopAndDownload();
    });

    // Order matters: FormSet_Log_Disabled calls SetLogButtons with startWanted false, which closes
    // the row just opened. The panel therefore starts with the row closed, the toggle disabled,
    // and the recording and real-time buttons disabled.
    FormSet_Setting_Open();
    FormSet_Log_Disabled();
    FormSet_Real_Enabled(false);
}

VarnelBaseForm::~VarnelBaseForm() = default;

void VarnelBaseForm::HideSizeMenuEntry()
{
    // The window menu would offer to resize a panel of fixed size.
    if (!systemMenu())
        return;
    // The entry is matched by Qt's own translated caption, so this works in whatever language Qt's
    // strings are in.
    const QString size = QCoreApplication::translate("QMdiSubWindow", "&Size");
    for (QAction *action : systemMenu()->actions()) {
        if (action->text() == size)
            action->setVisible(false);
    }
}

QWidget *VarnelBaseForm::VarnelStatusPicture() const
{
    return picture_;
}

QList<VarnelBaseForm::StatusTextItem> VarnelBaseForm::StatusTexts() const
{
    return picture_->Texts();
}

QStringList VarnelBaseForm::StatusLines() const
{
    return picture_->Lines();
}

// ---- Size and placement ----

void VarnelBaseForm::ApplyFormSize()
{
    // Style and font changes arrive while the constructor still builds the controls.
    if (!commandDlAllMemory_)
        return;
    // These are the MDI frame's margins. The client width is fixed and the frame is added around
    // it, while the outer heights already include the frame.
    const QMargins chrome = contentsMargins();
    const int clientWidth = TwipsX(this, ClientWidthTwips);
    const int closedOuter = TwipsY(this, ClosedHeightTwips);
    const int openOuter = TwipsY(this, OpenHeightTwips);
    const int closedClient = closedOuter - chrome.top() - chrome.bottom();
    const int outer = settingClosed_ ? closedOuter : openOuter;
    // The size is fixed; the height changes only when the settings toggle switches between the two
    // outer heights.
    setFixedSize(clientWidth + chrome.left() + chrome.right(), outer);

    const int margin = TwipsX(this, MarginTwips);
    const int marginY = TwipsY(this, MarginTwips);
    // Left: the status listing over the whole height. Right: the recording and real-time
    // frames, with the settings toggle at the bottom. Below both: the settings row.
    const int statusWidth = TwipsX(this, StatusWidthTwips);
    // The left column and the right frames are fitted to the closed client height, so opening the
    // row adds space only below them.
    const int columnHeight = closedClient - 2 * marginY;
    varnelStatusFrame_->setGeometry(margin, marginY, statusWidth, columnHeight);
    // The picture fills the frame inside its border and below its caption (the style decides
    // how tall the caption is).
    const int inset = TwipsX(this, 45);
    QRect inside = varnelStatusFrame_->contentsRect();
    // Keeps at least the caption height clear at the top when the style reports a shorter caption
    // area.
    if (inside.top() < TwipsY(this, FrameCaptionTwips))
        inside.setTop(TwipsY(this, FrameCaptionTwips));
    picture_->setGeometry(inside.adjusted(inset, inset, -inset, -inset));
    const int infoWidth =
        std::max(TwipsX(this, InfoButtonWidthTwips), varnelInfoCommand_->sizeHint().width());
    const int infoHeight =
        std::max(TwipsY(this, InfoButtonHeightTwips), varnelInfoCommand_->sizeHint().height());
    // The refresh button goes in the picture's bottom-right corner, 60 twips in, and is at least
    // as large as its size hint.
    varnelInfoCommand_->setGeometry(picture_->width() - infoWidth - TwipsX(this, 60),
                                    picture_->height() - infoHeight - TwipsY(this, 60), infoWidth,
                                    infoHeight);
    // The listing must end 30 twips above the refresh button; Place closes up the line spacing to
    // stay above it.
    picture_->SetBottomLimit(varnelInfoCommand_->geometry().top() - TwipsY(this, 30));

    const int rightLeft = margin + statusWidth + margin;
    const int rightWidth = clientWidth - rightLeft - margin;
    const int buttonHeight = std::max(TwipsY(this, ButtonHeightTwips), logCommand_[1]->sizeHint().height());
    // Narrow frame margins leave the longest caption ("記録を停止しダウンロード") room.
    for (QGroupBox *frame : {logFrame_, realFrame_}) {
        if (frame->layout())
            frame->layout()->setContentsMargins(margin, TwipsY(this, 60), margin, marginY);
    }
    for (QPushButton *button : {logCommand_[0], logCommand_[1], realCommand_}) {
        button->setMinimumHeight(buttonHeight);
        // Expanding lets each frame's layout stretch its buttons to fill the frame.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    const int settingHeight = std::max(TwipsY(this, ButtonHeightTwips), settingCommand_->sizeHint().height());
    // The toggle's bottom lines up with the bottom of the status column.
    const int settingTop = marginY + columnHeight - settingHeight;
    // The inspection build's all-memory button sits above the settings toggle.
    const int allMemoryTop = settingTop - settingHeight - marginY;
    // In the inspection build the frames end above the all-memory button; otherwise they end above
    // the toggle.
    const int framesHeight = (InspectionBuild ? allMemoryTop : settingTop) - marginY - marginY;
    // The recording frame holds two buttons, the real-time frame one: share the height 2:1
    // after each frame's caption and margins.
    const int logHeight = (framesHeight - marginY) * 3 / 5;
    logFrame_->setGeometry(rightLeft, marginY, rightWidth, logHeight);
    realFrame_->setGeometry(rightLeft, marginY + logHeight + marginY, rightWidth,
                            framesHeight - logHeight - marginY);
    settingCommand_->setGeometry(rightLeft, settingTop, rightWidth, settingHeight);

    // The settings row fills what the open window adds below the closed one.
    const int rowHeight = openOuter - closedOuter - marginY;
    // Placed at closedClient, just below the closed window's client area, so the row shows only
    // once the window grows to the open height.
    settingFrame_->setGeometry(margin, closedClient, clientWidth - 2 * margin, rowHeight);
    const int buttonWidth = TwipsX(this, SettingButtonWidthTwips);
    // Capped so the buttons end at least 60 twips above the row's bottom, even when the size hint
    // asks for more.
    const int rowButtonHeight =
        std::min(rowHeight - TwipsY(this, SettingButtonTopTwips) - TwipsY(this, 60),
                 std::max(TwipsY(this, SettingButtonHeightTwips), clockSetCommand_->sizeHint().height()));
    QPushButton *rowButtons[3] = {clockSetCommand_, recoNameSetCommand_, recModeSetCommand_};
    for (int i = 0; i < 3; ++i)
        rowButtons[i]->setGeometry(TwipsX(this, SettingButtonLeftTwips[i]) - margin,
                                   TwipsY(this, SettingButtonTopTwips), buttonWidth, rowButtonHeight);
    commandDlAllMemory_->setGeometry(rightLeft, allMemoryTop, rightWidth, settingHeight);
}

void VarnelBaseForm::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    // The frame's size depends on the style and the screen; the client must keep its size.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        ApplyFormSize();
    // The size entry is hidden again after every state change and every show.
    if (event->type() == QEvent::WindowStateChange)
        HideSizeMenuEntry();
}

void VarnelBaseForm::showEvent(QShowEvent *event)
{
    // The layout runs before the base class shows the window, so the panel first appears at its
    // final size.
    ApplyFormSize();
    QMdiSubWindow::showEvent(event);
    HideSizeMenuEntry();
}

// ---- Settings row ----

void VarnelBaseForm::FormSet_Setting_Open()
{
    // alarmSetCommand_ stays hidden whether the row is open or closed, even though it sits in the
    // settings frame.
    settingClosed_ = false;
    settingCommand_->setText(Lang().LANG_0006());
    settingFrame_->setVisible(true);
    alarmSetCommand_->setVisible(false);
    ApplyFormSize();
}

void VarnelBaseForm::FormSet_Setting_Close()
{
    settingClosed_ = true;
    settingCommand_->setText(Lang().LANG_0008());
    settingFrame_->setVisible(false);
    alarmSetCommand_->setVisible(false);
    ApplyFormSize();
}

void VarnelBaseForm::SettingCommand_Click()
{
    if (settingClosed_) {
        FormSet_Setting_Open();
        // Focus goes to the first button of the row just opened, or back to the refresh button
        // when the row's buttons disappear.
        clockSetCommand_->setFocus();
    } else {
        FormSet_Setting_Close();
        varnelInfoCommand_->setFocus();
    }
}

// ---- Button states ----

void VarnelBaseForm::SetOperationsAvailable(bool available)
{
    operationsAvailable_ = available;
    ApplyOperationsAvailability();
}

void VarnelBaseForm::ApplyOperationsAvailability()
{
    // Start needs both the state's wish and the panel-wide availability.
    logCommand_[0]->setEnabled(logStartWanted_ && operationsAvailable_);
    // Ending a measurement needs no dialog.
    realCommand_->setEnabled(realWanted_ && (operationsAvailable_ || realMeasuring_));
    for (QPushButton *button : {clockSetCommand_, recoNameSetCommand_, recModeSetCommand_})
        button->setEnabled(operationsAvailable_);
}

void VarnelBaseForm::SetLogButtons(bool startWanted, const QString &stopCaption, bool active)
{
    // The start caption is set again each time; only the stop button's caption and accessible name
    // change with the state.
    logStartWanted_ = startWanted;
    logCommand_[0]->setText(Lang().LANG_0082());
    logCommand_[1]->setText(stopCaption);
    logCommand_[1]->setAccessibleName(stopCaption);
    logCommand_[1]->setEnabled(active);
    // Refresh, stop and the whole recording frame follow active, so a disconnected or measuring
    // panel offers none of them.
    varnelInfoCommand_->setEnabled(active);
    logFrame_->setEnabled(active);
    // Single settings are for a stopped logger only.
    if (!startWanted)
        FormSet_Setting_Close();
    // The toggle can be used only in states where starting a recording is wanted.
    settingCommand_->setEnabled(startWanted);
    ApplyOperationsAvailability();
}

void VarnelBaseForm::FormSet_Log_RecStopping()
{
    // For a stopped logger, start is wanted and the stop button stays active.
    SetLogButtons(true, Lang().LANG_0042(), true);
}

void VarnelBaseForm::FormSet_Log_Recording()
{
    // Recording and reserving differ only in the stop button's caption.
    SetLogButtons(false, Lang().LANG_0080(), true);
}

void VarnelBaseForm::FormSet_Log_Reserving()
{
    SetLogButtons(false, Lang().LANG_0118(), true);
}

void VarnelBaseForm::FormSet_Log_Disabled()
{
    // Uses the same caption as the stopped state but inactive: every recording control is disabled
    // and the settings row closes.
    SetLogButtons(false, Lang().LANG_0042(), false);
}

void VarnelBaseForm::FormSet_Real_Enabled(bool enabled)
{
    // Setting this state always leaves measuring mode; only FormSet_Real_Recoding turns it on.
    realMeasuring_ = false;
    realWanted_ = enabled;
    realFrame_->setTitle(Lang().LANG_0062());
    realCommand_->setText(Lang().LANG_0103());
    realCommand_->setAccessibleName(Lang().LANG_0103());
    realFrame_->setEnabled(enabled);
    ApplyOperationsAvailability();
}

void VarnelBaseForm::FormSet_Real_Recoding()
{
    // While measuring, ApplyOperationsAvailability keeps the button enabled even when operations
    // are unavailable, so the measurement can still be ended.
    realMeasuring_ = true;
    realWanted_ = true;
    realFrame_->setTitle(Lang().LANG_0062());
    realCommand_->setText(Lang().LANG_0105());
    realCommand_->setAccessibleName(Lang().LANG_0105());
    realFrame_->setEnabled(true);
    ApplyOperationsAvailability();
}

// ---- Drawing ----

void VarnelBaseForm::UpdateVarnelInfomation()
{
    commandDlAllMemory_->setVisible(InspectionBuild);
    commandDlAllMemory_->setEnabled(InspectionBuild);

    // The listing is rebuilt from scratch on every update.
    ClearStatusPicture();
    // Three cases, checked in order: no device, a real-time measurement running, and otherwise the
    // status copy decides.
    if (session_.GetDeviceConnected() == 0) {
        FormSet_Log_Disabled();
        FormSet_Real_Enabled(false);
        DispNotConnected();
    } else if (session_.RealTimeStatus() == 1) {
        FormSet_Real_Recoding();
        FormSet_Log_Disabled();
        DispRealMeasuring();
    } else {
        DispVarnelStatus();
        const Class_HardStatus status = session_.GetStatusCopy();
        // A missing operation value becomes -1, which matches none of the states below.
        const int operation = status.HARDSTAT_STATE_OF_OPERATION.value_or(-1);
        // Reservation is checked first, so a reserving logger shows as reserving whatever its
        // operation state.
        if (status.HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING) {
            FormSet_Real_Enabled(false);
            FormSet_Log_Reserving();
        } else if (operation == StatusCode::REC_STOP) {
            FormSet_Real_Enabled(true);
            FormSet_Log_RecStopping();
        } else if (operation == StatusCode::RECODING || operation == StatusCode::TEMP_STOP) {
            FormSet_Real_Enabled(false);
            FormSet_Log_Recording();
        }
    }
    // The accessible description repeats the listing as tab-separated lines joined by newlines.
    picture_->setAccessibleDescription(StatusLines().join(QLatin1Char('\n')));
}

void VarnelBaseForm::ClearStatusPicture()
{
    picture_->Clear();
}

void VarnelBaseForm::DispNotConnected()
{
    picture_->DrawCentred(Lang().LANG_0116(), Black);
}

void VarnelBaseForm::DispRealMeasuring()
{
    picture_->DrawCentred(Lang().LANG_0065(), Red);
}

void VarnelBaseForm::DispVarnelStatus()
{
    const Class_HardStatus status = session_.GetStatusCopy();
    const Class_HardModel &model = status.HARDSTAT_MODEL;
    const Class_LangageJapanese &lang = Lang();
    VarnelStatusPictureBox &p = *picture_;

    // The groups, each followed by Gap(), are identity, batteries, operation state, recognition
    // name, then alarms with mode, then the reservation or recording details.
    p.DrawLine(lang.INFOMATION_NAME(), model.HARDSTAT_NAME(), Black);
    p.DrawLine(lang.INFOMATION_VERSION(), status.INFOMATION_VERSION(), Black);
    p.Gap();

    // When the external-battery check fails, a red notice takes the place of the voltage.
    if (status.PassVoltageOfExternalBattery())
        p.DrawLine(status.INFOMATION_TITLE_VOLTAGE_OF_EXTERNAL_BATTERY(),
                   status.INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY(), Black);
    else
        p.DrawLine(status.INFOMATION_TITLE_VOLTAGE_OF_EXTERNAL_BATTERY(), lang.LANG_0108(), Red);
    // The internal battery appears only for models that can measure current, and it is red when
    // InternalBatteryChangeSign is false.
    if (model.CanMeasureCurrent())
        p.DrawLine(lang.INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY(),
                   status.INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY() + QStringLiteral(" (") +
                       status.INFOMATION_PERCENT_OF_INTERNAL_BATTERY() + QStringLiteral(")"),
                   status.InternalBatteryChangeSign() ? Black : Red);
    p.Gap();

    const bool reserved = status.HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING;
    const int operation = status.HARDSTAT_STATE_OF_OPERATION.value_or(-1);
    // Green while reserving, red while recording or temporarily stopped, black otherwise.
    const QColor stateColor = reserved ? Green
                              : (operation == StatusCode::RECODING || operation == StatusCode::TEMP_STOP)
                                  ? Red
                                  : Black;
    p.DrawLine(lang.INFOMATION_STATE_OF_OPERATION(), status.INFOMATION_STATE_OF_OPERATION(), stateColor);
    p.Gap();

    p.DrawLine(lang.INFOMATION_RECOGNITION_NAME(), status.INFOMATION_RECOGNITION_NAME(), Black);
    p.Gap();

    // Each alarm line appears only when the model's alarm data number for it is above zero.
    if (model.AlarmUpperDataNumber() > 0)
        p.DrawLine(lang.INFOMATION_ALARM_UPPER_BOUND(), status.INFOMATION_ALARM_UPPER_BOUND(), Black);
    if (model.AlarmLowerDataNumber() > 0)
        p.DrawLine(lang.INFOMATION_ALARM_LOWER_BOUND(), status.INFOMATION_ALARM_LOWER_BOUND(), Black);
    p.DrawLine(lang.INFOMATION_REC_MODE_NOW_SETTING(), status.INFOMATION_REC_MODE_NOW_SETTING(), Black);
    p.Gap();

    // A reserving logger shows only its interval and planned start; the recording details below
    // are skipped.
    if (reserved) {
        p.DrawLine(lang.INFOMATION_RESERVATION_INTERVAL(), status.INFOMATION_RESERVATION_INTERVAL(), Black);
        p.DrawLine(lang.INFOMATION_RESERVATION_START_DATE(), status.INFOMATION_RESERVATION_START_DATE(),
                   Black);
        return;
    }

    // Without a start date only the start-date line is drawn; with one, the interval and the point
    // count come before it.
    const bool started = status.HARDSTAT_REC_START_DATE.has_value();
    if (started) {
        p.DrawLine(lang.INFOMATION_REC_INTERVAL(), status.INFOMATION_REC_INTERVAL(), Black);
        p.DrawLine(lang.INFOMATION_REC_POINT(), status.INFOMATION_REC_POINT(), Black);
    }
    p.DrawLine(lang.INFOMATION_REC_START_DATE(), status.INFOMATION_REC_START_DATE(), Black);
    if (!started)
        return;
    p.Gap();
    // With no recorded points there is nothing more to show.
    if (status.HARDSTAT_REC_POINT() <= 0)
        return;
    // A loop count above zero adds the loop line and the head date before the end date.
    if (status.HARDSTAT_LOOP_COUNT.value_or(0) > 0) {
        p.DrawLine(lang.INFOMATION_LOOP(), status.INFOMATION_LOOP(), Black);
        p.DrawLine(lang.INFOMATION_REC_HEAD_DATE(), status.INFOMATION_REC_DATA_HEAD_DATE(), Black);
    }
    p.DrawLine(lang.INFOMATION_REC_END_DATE(), status.INFOMATION_REC_DATA_END_DATE(), Black);
    // The empty label makes the notice draw as a value alone on its line.
    if (status.HARDSTAT_STATE_OF_RECODE == StatusCode::ENDS_DUE_TO_THE_VOLTAGE_DECREASE)
        p.DrawLine(QString(), lang.Lang_ENDS_DUE_TO_THE_VOLTAGE_DECREASE(), Red);
}

// ---- Operations ----

void VarnelBaseForm::StopAndDownload()
{
    const Class_HardStatus status = session_.GetStatusCopy();
    // A reservation is cancelled rather than stopped; either way a job is started on the session.
    if (status.HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING)
        session_.StartJob(JobNumber::ReserveCancelJob);
    else
        session_.StartJob(JobNumber::RecStopJob);
}

void VarnelBaseForm::LogCommand1_Click()
{
    // An ordinary download reads only what was recorded.
    session_.SetAllMemoryOption(false);
    StopAndDownload();
}

void VarnelBaseForm::LogCommand0_Click()
{
    const Class_HardStatus status = session_.GetStatusCopy();
    // The question appears only when RecordingSettings finds undownloaded data at start; otherwise
    // the click goes straight to the battery check.
    if (RecordingSettings::UndownloadedDataAtStart(status)) {
        // Yes downloads, Cancel (or Esc) changes nothing, No overwrites once confirmed with
        // what it loses.
        switch (session_.UI().AskYesNoCancel(RecordingSettings::UndownloadedDataQuestion(), AppName())) {
        case IUserInterface::Answer::Yes:
            // Yes downloads the data and starts no recording in this click.
            StopAndDownload();
            return;
        case IUserInterface::Answer::Cancel:
            return;
        case IUserInterface::Answer::No:
            // No asks a second question that names what will be overwritten; declining it ends the
            // click.
            if (!session_.UI().AskYesNo(RecordingSettings::UndownloadedOverwriteQuestion(status), AppName()))
                return;
            break;
        }
    }
    if (RecordingSettings::BatteryBlocksRecordingStart(status)) {
        session_.UI().ShowMessage(Lang().LANG_0108(), AppName());
        return;
    }
    // Without operations available the click ends here, after the questions and the battery check
    // have already run.
    if (operationsAvailable_)
        emit RecordingDialogRequested();
}

void VarnelBaseForm::RealCommand_Click()
{
    const Class_HardStatus status = session_.GetStatusCopy();
    // The battery check runs before the test for a running measurement.
    if (RecordingSettings::BatteryBlocksRealTimeStart(status)) {
        session_.UI().ShowMessage(Lang().LANG_0108(), AppName());
        return;
    }
    // A running measurement is ended directly through the session; a start goes through the
    // signal.
    if (session_.RealTimeStatus() == 1)
        session_.RealEnd();
    else if (operationsAvailable_)
        emit RealTimeRequested();
}

// ---- Closing ----

void VarnelBaseForm::CloseForExit()
{
    // Marks the close as real, so closeEvent lets the base class close the window.
    closingForExit_ = true;
    close();
}

void VarnelBaseForm::closeEvent(QCloseEvent *event)
{
    // The window really closes only when asked through CloseForExit or while the application is
    // shutting down.
    if (closingForExit_ || QCoreApplication::closingDown()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The panel lives as long as the program: the close box only hides it.
    event->ignore();
    // The panel is only hidden, so its widgets and its session reference stay as they were.
    hide();
}
