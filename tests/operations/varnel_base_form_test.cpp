// The device panel inside an MDI area, driven by the device watch against the logger emulator
// on a pseudo-terminal: its listing, its button states, the jobs its buttons start, the
// download question, the battery checks, the settings row and hiding on close.

#include "device/engine_fixture.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "operations/varnel_base_form.h"
#include "views/ui_metrics.h"

#include <QGroupBox>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <ostream>

namespace
{

// Routes the core's panel requests to the panel, as the program's user interface does.
class PanelUserInterface : public RecordingUserInterface
{
  public:
    void SetPanelEnabled(bool enabled) override
    {
        RecordingUserInterface::SetPanelEnabled(enabled);
        if (panel)
            panel->setEnabled(enabled);
    }
    void RedrawPanel() override
    {
        RecordingUserInterface::RedrawPanel();
        if (panel)
            panel->UpdateVarnelInfomation();
    }
    VarnelBaseForm *panel = nullptr;
};

// A recorded run of `points` points ending now, still recording or stopped.
void Preload(LoggerState &state, int points, bool stillRecording)
{
    RunProfile run;
    run.points = points;
    run.stillRecording = stillRecording;
    state.Preload(run);
}

class PanelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        session_.emplace(ui);
        ui.session = &*session_;
        session_->SetRealTimeController(&realTime);
        area_.resize(1000, 800);
        panel = new VarnelBaseForm(*session_);
        area_.addSubWindow(panel);
        ui.panel = panel;
        area_.show();
        panel->show();
        area_.activateWindow();
        QApplication::setActiveWindow(&area_);
        session_->Initialize();
        QObject::connect(&watch_, &QTimer::timeout, [this] { session_->DeviceWatch(); });
        watch_.start(100);
    }

    void TearDown() override
    {
        watch_.stop();
        session_.reset();
        ui.panel = nullptr;
        emulator.reset();
    }

    LoggerEmulator &StartEmulator()
    {
        EmulatorOptions options;
        options.throttle = false;
        options.number = 1;
        emulator = std::make_unique<LoggerEmulator>(options);
        QString error;
        EXPECT_TRUE(emulator->Start(&error)) << error.toStdString();
        return *emulator;
    }

    static bool WaitFor(const std::function<bool()> &done, int ms = 30000)
    {
        return RunEventsUntil(done, ms);
    }

    // The job (and its follow-ups) has ended and the panel is enabled again.
    bool WaitForIdle()
    {
        return WaitFor([&] { return !Session().CommandControl().Running() && panel->isEnabled(); });
    }

    // Plugs the emulator in and waits for the connect job to end with the status drawn.
    bool Connect()
    {
        return WaitFor([&] {
            return Session().GetDeviceConnected() == 1 && Session().HasCurrentStatus() &&
                   !Session().CommandControl().Running() && panel->isEnabled();
        });
    }

    // Marks a logger as attached without any bridge (the status comes from the test), with
    // the watch stopped so it does not detach it again.
    void ConnectWithoutLogger()
    {
        watch_.stop();
        Session().SetDeviceConnected(1);
    }

    // The value drawn for a label, empty when the label is not drawn.
    QString Value(const QString &label) const
    {
        for (const QString &line : panel->StatusLines()) {
            if (line.section(QLatin1Char('\t'), 0, 0) == label)
                return line.section(QLatin1Char('\t'), 1);
        }
        return {};
    }
    QStringList Labels() const
    {
        QStringList labels;
        for (const QString &line : panel->StatusLines())
            labels << line.section(QLatin1Char('\t'), 0, 0);
        return labels;
    }
    QColor ColorOf(const QString &text) const
    {
        for (const auto &item : panel->StatusTexts()) {
            if (item.text == text)
                return item.color;
        }
        return {};
    }

    // Saves a picture of the MDI area when VN480_PANEL_SHOTS names a folder (for looking at
    // the panel under a real display).
    void Shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("VN480_PANEL_SHOTS");
        if (folder.isEmpty())
            return;
        RunEventsUntil([] { return false; }, 200);
        area_.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    TempRuntimeDir runtime_;
    TempSettings settings_;
    PanelUserInterface ui;
    RecordingRealTime realTime;
    std::optional<LoggerSession> session_;
    LoggerSession &Session() { return *session_; }
    QMdiArea area_;
    QTimer watch_;
    VarnelBaseForm *panel = nullptr;
    std::unique_ptr<LoggerEmulator> emulator;
};

const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);

TEST_F(PanelTest, WindowIsAFixedPanelWithACloseBoxOnly)
{
    EXPECT_EQ(panel->objectName(), "VarnelBaseForm");
    EXPECT_EQ(panel->windowTitle(), "操作ﾊﾟﾈﾙ");
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
    EXPECT_EQ(panel->widget()->width(), TwipsX(panel, 7095));
    // Its window menu offers neither resizing, minimising nor maximising.
    QStringList offered;
    for (QAction *action : panel->systemMenu()->actions()) {
        if (action->isVisible() && !action->isSeparator())
            offered << action->text().remove('&');
    }
    EXPECT_EQ(offered, (QStringList{"Move", "Stay on Top", "Close"}));

    // Every control can be found by assistive technology.
    for (QWidget *child : panel->findChildren<QWidget *>()) {
        if (qobject_cast<QPushButton *>(child) || qobject_cast<QGroupBox *>(child)) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
        }
    }
    // The measuring-range and alarm settings are never offered; the all-memory download only
    // in the inspection build.
    EXPECT_TRUE(panel->MeasureModeCommand()->isHidden());
    EXPECT_TRUE(panel->AlarmSetCommand()->isHidden());
    EXPECT_EQ(panel->Command_DL_AllMemory()->isHidden(), !InspectionBuild);
}

TEST_F(PanelTest, NotConnectedShowsOnlyTheNoticeWithEverythingDisabled)
{
    panel->SetOperationsAvailable(true);
    ASSERT_EQ(Session().GetDeviceConnected(), 0);
    EXPECT_EQ(panel->StatusLines(), QStringList{"未接続"});
    Shot(QStringLiteral("not-connected"));
    ASSERT_EQ(panel->StatusTexts().size(), 1);
    const auto notice = panel->StatusTexts().front();
    EXPECT_EQ(notice.color, Black);
    // Centred across and down the picture.
    const QFontMetrics metrics(panel->VarnelStatusPicture()->font());
    const int textMiddle = notice.position.x() + metrics.horizontalAdvance(notice.text) / 2;
    EXPECT_NEAR(textMiddle, panel->VarnelStatusPicture()->width() / 2, 2);
    EXPECT_NEAR(notice.position.y(), panel->VarnelStatusPicture()->height() / 2, metrics.height());

    EXPECT_FALSE(panel->LogCommand(0)->isEnabled());
    EXPECT_FALSE(panel->LogCommand(1)->isEnabled());
    EXPECT_EQ(panel->LogCommand(1)->text(), "ダウンロード");
    EXPECT_FALSE(panel->LogFrame()->isEnabled());
    EXPECT_FALSE(panel->VarnelInfoCommand()->isEnabled());
    EXPECT_FALSE(panel->RealFrame()->isEnabled());
    EXPECT_FALSE(panel->RealCommand()->isEnabled());
    EXPECT_EQ(panel->RealCommand()->text(), "測定開始");
    EXPECT_TRUE(panel->SettingClosed());
    EXPECT_FALSE(panel->SettingFrame()->isVisible());
    EXPECT_FALSE(panel->SettingCommand()->isEnabled());
    EXPECT_EQ(panel->SettingCommand()->text(), "▼　各種設定　▼");
    EXPECT_EQ(panel->height(), TwipsY(panel, 5310));
}

TEST_F(PanelTest, StoppedLoggerShowsItsListingAndStopAndDownloadOpensTheData)
{
    auto &state = StartEmulator().State();
    state.name = "AB12";
    Preload(state, 1500, false);
    ASSERT_TRUE(Connect());

    EXPECT_EQ(Labels(), (QStringList{"機種名", "ﾌｧｰﾑｳｪｱﾊﾞｰｼﾞｮﾝ", "電池電圧", "動作状態", "認識名称",
                                     "記録モード", "記録間隔", "記録点数", "記録開始日時", "最終記録日時"}));
    EXPECT_EQ(Value("機種名"), "VN480-TH");
    EXPECT_EQ(Value("電池電圧"), "3.0V");
    EXPECT_EQ(Value("動作状態"), "記録停止中");
    EXPECT_EQ(ColorOf("記録停止中"), Black);
    EXPECT_EQ(Value("認識名称"), "AB12");
    EXPECT_EQ(Value("記録点数"), "1500点");
    EXPECT_EQ(Value("記録間隔"), "10秒");
    const Class_HardStatus status = Session().GetStatusCopy();
    EXPECT_EQ(Value("記録開始日時"), status.INFOMATION_REC_START_DATE());
    EXPECT_EQ(Value("最終記録日時"), status.INFOMATION_REC_DATA_END_DATE());

    // Labels end left of the centre line, values start right of it, lines go down the picture.
    const auto texts = panel->StatusTexts();
    const QWidget *picture = panel->VarnelStatusPicture();
    const int centre = picture->width() / 2 - TwipsX(picture, 450);
    const QFontMetrics metrics(picture->font());
    for (int i = 0; i + 1 < texts.size(); i += 2) {
        EXPECT_EQ(texts[i].position.x() + metrics.horizontalAdvance(texts[i].text),
                  centre - TwipsX(picture, 80));
        EXPECT_EQ(texts[i + 1].position.x(), centre + TwipsX(picture, 80));
        EXPECT_EQ(texts[i].position.y(), texts[i + 1].position.y());
        if (i >= 2) {
            EXPECT_GT(texts[i].position.y(), texts[i - 2].position.y());
        }
    }
    // The whole listing stays above the refresh button inside the picture.
    EXPECT_LT(texts.back().position.y(), panel->VarnelInfoCommand()->geometry().top());

    EXPECT_TRUE(panel->LogCommand(1)->isEnabled());
    EXPECT_EQ(panel->LogCommand(1)->text(), "ダウンロード");

    // The refresh button reads the status again.
    const int commands = emulator->CommandsReceived();
    panel->VarnelInfoCommand()->click();
    EXPECT_FALSE(panel->isEnabled());
    ASSERT_TRUE(WaitForIdle());
    EXPECT_GT(emulator->CommandsReceived(), commands);

    panel->LogCommand(1)->click();
    ASSERT_TRUE(WaitFor([&] { return ui.windows.size() == 1; }));
    ASSERT_TRUE(WaitForIdle());
    ASSERT_TRUE(ui.windows.front());
    EXPECT_EQ(ui.windows.front()->size(), 1500);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    EXPECT_EQ(Value("動作状態"), "記録停止中");
}

struct StateCase {
    const char *name;
    std::function<void(LoggerState &)> setUp;
    const char *stateText;
    QColor stateColor;
    bool logStart;
    const char *logStop;
    bool settingRowOpenable;
    bool realTime;
};

// Test listings name the case, not the bytes of the struct.
void PrintTo(const StateCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelStateTest : public PanelTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(PanelStateTest, ButtonsFollowTheLoggersState)
{
    const StateCase &c = GetParam();
    panel->SetOperationsAvailable(true);
    c.setUp(StartEmulator().State());
    ASSERT_TRUE(Connect());

    EXPECT_EQ(Value("動作状態"), c.stateText);
    Shot(QStringLiteral("state-") + c.name);
    EXPECT_EQ(ColorOf(c.stateText), c.stateColor);
    EXPECT_EQ(panel->LogCommand(0)->isEnabled(), c.logStart);
    EXPECT_EQ(panel->LogCommand(0)->text(), "記録開始／予約登録");
    EXPECT_TRUE(panel->LogCommand(1)->isEnabled());
    EXPECT_EQ(panel->LogCommand(1)->text(), c.logStop);
    EXPECT_TRUE(panel->VarnelInfoCommand()->isEnabled());
    EXPECT_TRUE(panel->LogFrame()->isEnabled());
    EXPECT_EQ(panel->SettingCommand()->isEnabled(), c.settingRowOpenable);
    EXPECT_TRUE(panel->SettingClosed());
    EXPECT_EQ(panel->RealFrame()->isEnabled(), c.realTime);
    EXPECT_EQ(panel->RealCommand()->isEnabled(), c.realTime);
    EXPECT_EQ(panel->RealCommand()->text(), "測定開始");
    EXPECT_EQ(panel->ClockSetCommand()->isEnabled(), true);

    // Without the dialogs connected, the buttons that open them stay disabled.
    panel->SetOperationsAvailable(false);
    EXPECT_FALSE(panel->LogCommand(0)->isEnabled());
    EXPECT_FALSE(panel->RealCommand()->isEnabled());
    EXPECT_FALSE(panel->ClockSetCommand()->isEnabled());
    EXPECT_TRUE(panel->LogCommand(1)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    States, PanelStateTest,
    ::testing::Values(StateCase{"Stopped", [](LoggerState &s) { Preload(s, 20, false); }, "記録停止中", Black,
                                true, "ダウンロード", true, true},
                      StateCase{"Recording", [](LoggerState &s) { Preload(s, 20, true); }, "記録中", Red,
                                false, "記録を停止しダウンロード", false, false},
                      StateCase{"Paused",
                                [](LoggerState &s) {
                                    Preload(s, 20, true);
                                    s.operation = LoggerState::Operation::Paused;
                                },
                                "一時停止中", Red, false, "記録を停止しダウンロード", false, false},
                      StateCase{"Reserved",
                                [](LoggerState &s) {
                                    s.reservationPending = true;
                                    s.reserveDay = 28;
                                    s.reserveHour = 23;
                                    s.reserveMinute = 59;
                                },
                                "予約登録中", Green, false, "予約登録を取消", false, false}),
    [](const ::testing::TestParamInfo<StateCase> &info) { return std::string(info.param.name); });

TEST_F(PanelTest, RecordingLoggerIsStoppedAndDownloaded)
{
    Preload(StartEmulator().State(), 300, true);
    ASSERT_TRUE(Connect());
    ASSERT_EQ(panel->LogCommand(1)->text(), "記録を停止しダウンロード");
    // A left-over all-memory request does not turn this into a download of the whole ring.
    Session().SetAllMemoryOption(true);
    panel->LogCommand(1)->click();
    EXPECT_FALSE(Session().AllMemoryOption());
    ASSERT_TRUE(WaitFor([&] { return ui.windows.size() == 1; }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(emulator->State().operation, LoggerState::Operation::Stopped);
    EXPECT_GE(ui.windows.front()->size(), 300);
    EXPECT_LT(ui.windows.front()->size(), 1000);
    EXPECT_EQ(Value("動作状態"), "記録停止中");
    EXPECT_EQ(panel->LogCommand(1)->text(), "ダウンロード");
}

TEST_F(PanelTest, ReservedLoggerShowsTheReservationAndCancelsIt)
{
    auto &state = StartEmulator().State();
    state.reservationPending = true;
    state.reserveDay = 28;
    state.reserveHour = 23;
    state.reserveMinute = 59;
    ASSERT_TRUE(Connect());
    // The reserved interval and start instead of any recording dates.
    EXPECT_EQ(Labels().mid(Labels().size() - 2), (QStringList{"記録間隔", "記録開始日時"}));
    EXPECT_FALSE(Labels().contains("記録点数"));
    EXPECT_EQ(Value("記録開始日時"), Session().GetStatusCopy().INFOMATION_RESERVATION_START_DATE());

    panel->LogCommand(1)->click();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_FALSE(emulator->State().reservationPending);
    EXPECT_EQ(Value("動作状態"), "記録停止中");
    EXPECT_TRUE(ui.windows.empty());
}

TEST_F(PanelTest, UnpluggingReturnsToNotConnected)
{
    Preload(StartEmulator().State(), 50, true);
    ASSERT_TRUE(Connect());
    ASSERT_EQ(Value("動作状態"), "記録中");
    emulator->Stop();
    ASSERT_TRUE(WaitFor([&] { return Session().GetDeviceConnected() == 0; }));
    EXPECT_EQ(panel->StatusLines(), QStringList{"未接続"});
    EXPECT_FALSE(panel->LogCommand(1)->isEnabled());
    EXPECT_FALSE(panel->RealCommand()->isEnabled());
    EXPECT_TRUE(panel->SettingClosed());
}

TEST_F(PanelTest, UndownloadedDataIsOfferedForDownloadBeforeANewRecording)
{
    panel->SetOperationsAvailable(true);
    Preload(StartEmulator().State(), 400, false);
    ASSERT_TRUE(Connect());
    QSignalSpy dialog(panel, &VarnelBaseForm::RecordingDialogRequested);

    // No, confirmed with the points it loses: the recording dialog, nothing sent to the logger.
    ui.answers = {false, true};
    const int commands = emulator->CommandsReceived();
    panel->LogCommand(0)->click();
    EXPECT_EQ(ui.questions,
              (QStringList{"一度もダウンロードしていないデータがあります\r\n"
                           "記録を開始すると以前のデータは失われます\r\nダウンロードしますか？",
                           "一度もダウンロードしていない 400点のデータは失われます。記録を開始しますか？"}));
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(emulator->CommandsReceived(), commands);

    // Yes: the download, never the dialog.
    ui.answers = {true};
    panel->LogCommand(0)->click();
    ASSERT_TRUE(WaitFor([&] { return ui.windows.size() == 1; }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(ui.questions.size(), 3);
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(ui.windows.front()->size(), 400);

    // Once downloaded, the recording dialog comes without a question.
    ASSERT_TRUE(WaitFor(
        [&] { return Session().GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG == StatusCode::DOWNLOADED; }));
    panel->LogCommand(0)->click();
    EXPECT_EQ(ui.questions.size(), 3);
    EXPECT_EQ(dialog.count(), 2);
}

TEST_F(PanelTest, LowBatteryBlocksTheRecordingButNotRealTimeOnATemperatureModel)
{
    panel->SetOperationsAvailable(true);
    auto &state = StartEmulator().State();
    state.batteryWord = 0x0200; // about 2.0 V, under the model's 2.5 V
    ASSERT_TRUE(Connect());
    EXPECT_EQ(Value("電池電圧"), "電池を交換してください");
    EXPECT_EQ(ColorOf("電池を交換してください"), Red);

    QSignalSpy recording(panel, &VarnelBaseForm::RecordingDialogRequested);
    QSignalSpy realTimeStart(panel, &VarnelBaseForm::RealTimeRequested);
    panel->LogCommand(0)->click();
    EXPECT_EQ(ui.messages, QStringList{"電池を交換してください"});
    EXPECT_EQ(ui.titles, QStringList{AppName()});
    EXPECT_EQ(recording.count(), 0);

    panel->RealCommand()->click();
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(realTimeStart.count(), 1);
}

// A current-measuring model's record, as the status job would leave it.
Class_HardStatus CurrentModelStatus()
{
    Class_HardStatus s;
    s.HARDSTAT_MODEL.Model(2);
    s.HARDSTAT_STATE_OF_OPERATION = StatusCode::REC_STOP;
    s.HARDSTAT_STATE_OF_RESERVATION = StatusCode::NO_RESERVING;
    s.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY = 7.0;
    s.HARDSTAT_VOLTAGE_OF_INTERNAL_BATTERY = 3.0;
    s.HARDSTAT_REC_MODE_NOW_SETTING = StatusCode::LOOP;
    s.HARDSTAT_RECOGNITION_NAME = QStringLiteral("CUR1");
    return s;
}

TEST_F(PanelTest, ListingFollowsTheRecord)
{
    ConnectWithoutLogger();

    // Never recorded: "記録無し" and nothing after it.
    Class_HardStatus s = CurrentModelStatus();
    Session().SetCurrentStatus(s);
    EXPECT_EQ(Labels(), (QStringList{"機種名", "ﾌｧｰﾑｳｪｱﾊﾞｰｼﾞｮﾝ", "外部電池電圧", "内部電池電圧", "動作状態",
                                     "認識名称", "記録モード", "記録開始日時"}));
    EXPECT_EQ(Value("記録開始日時"), "記録無し");
    EXPECT_EQ(Value("内部電池電圧"), s.INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY() + " (" +
                                         s.INFOMATION_PERCENT_OF_INTERNAL_BATTERY() + ")");
    EXPECT_EQ(ColorOf(Value("内部電池電圧")), s.InternalBatteryChangeSign() ? Black : Red);

    // A loop run that ended on a failing battery: loop count and head date before the end
    // date, then the red notice in the value column; the alarm lines never appear.
    s.HARDSTAT_REC_START_DATE = 46000.25;
    s.HARDSTAT_REC_INTERVAL_VAL = 1;
    s.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::MINUTE;
    s.HARDSTAT_REC_MEMORY_POINTER = 120;
    s.HARDSTAT_LOOP_COUNT = 2;
    s.HARDSTAT_STATE_OF_RECODE = StatusCode::ENDS_DUE_TO_THE_VOLTAGE_DECREASE;
    s.INFOMATION_COUNT_OF_INTERNAL_BATTERY = 9000;
    Session().SetCurrentStatus(s);
    EXPECT_EQ(Labels().mid(6), (QStringList{"記録モード", "記録間隔", "記録点数", "記録開始日時",
                                            "ループ回数", "先頭記録日時", "最終記録日時", ""}));
    EXPECT_EQ(Value("ループ回数"), "2回");
    EXPECT_EQ(Value("先頭記録日時"), s.INFOMATION_REC_DATA_HEAD_DATE());
    EXPECT_EQ(panel->StatusLines().back(), "\t電池異常により記録終了");
    EXPECT_EQ(ColorOf("電池異常により記録終了"), Red);
    EXPECT_EQ(ColorOf(Value("内部電池電圧")), Red);
    EXPECT_FALSE(Labels().contains("アラーム上限温度"));
    Shot(QStringLiteral("longest-listing"));
    // The longest listing still ends above the refresh button.
    const auto texts = panel->StatusTexts();
    EXPECT_LT(texts.back().position.y(), panel->VarnelInfoCommand()->geometry().top());

    // A start date but no point: the listing ends after the start date.
    s.HARDSTAT_REC_MEMORY_POINTER = 0;
    s.HARDSTAT_LOOP_COUNT = 0;
    Session().SetCurrentStatus(s);
    EXPECT_EQ(Labels().mid(6), (QStringList{"記録モード", "記録間隔", "記録点数", "記録開始日時"}));
}

TEST_F(PanelTest, LowExternalBatteryBlocksRealTimeOnACurrentModel)
{
    panel->SetOperationsAvailable(true);
    ConnectWithoutLogger();
    Class_HardStatus s = CurrentModelStatus();
    s.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY = 5.0;
    Session().SetCurrentStatus(s);
    EXPECT_EQ(Value("外部電池電圧"), "電池を交換してください");
    QSignalSpy realTimeStart(panel, &VarnelBaseForm::RealTimeRequested);
    panel->RealCommand()->click();
    EXPECT_EQ(ui.messages, QStringList{"電池を交換してください"});
    EXPECT_EQ(realTimeStart.count(), 0);
}

TEST_F(PanelTest, WhileMeasuringOnlyTheEndButtonIsOffered)
{
    ConnectWithoutLogger();
    Session().SetCurrentStatus(CurrentModelStatus());
    realTime.status = 1;
    panel->UpdateVarnelInfomation();
    EXPECT_EQ(panel->StatusLines(), QStringList{"リアルタイム測定中"});
    EXPECT_EQ(panel->StatusTexts().front().color, Red);
    EXPECT_EQ(panel->RealCommand()->text(), "測定終了");
    // Ending needs no dialog, so it works before the dialogs are connected.
    EXPECT_TRUE(panel->RealCommand()->isEnabled());
    EXPECT_FALSE(panel->LogCommand(0)->isEnabled());
    EXPECT_FALSE(panel->LogCommand(1)->isEnabled());
    panel->RealCommand()->click();
    EXPECT_EQ(realTime.ends, 1);
}

TEST_F(PanelTest, SettingsRowOpensAndClosesWithTheWindowHeight)
{
    panel->SetOperationsAvailable(true);
    Preload(StartEmulator().State(), 10, false);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(panel->SettingClosed());
    EXPECT_EQ(panel->height(), TwipsY(panel, 5310));

    panel->SettingCommand()->click();
    EXPECT_FALSE(panel->SettingClosed());
    EXPECT_EQ(panel->height(), TwipsY(panel, 6135));
    EXPECT_EQ(panel->SettingCommand()->text(), "▲　各種設定　▲");
    EXPECT_TRUE(panel->SettingFrame()->isVisible());
    Shot(QStringLiteral("settings-open"));
    EXPECT_EQ(QApplication::focusWidget(), panel->ClockSetCommand());
    // The row lies inside the window.
    const QRect row = panel->SettingFrame()->geometry();
    EXPECT_LE(row.bottom(), panel->widget()->height());
    EXPECT_TRUE(panel->SettingFrame()->rect().contains(panel->RecModeSetCommand()->geometry()));

    QSignalSpy clock(panel, &VarnelBaseForm::ClockSetRequested);
    QSignalSpy name(panel, &VarnelBaseForm::RecoNameSetRequested);
    QSignalSpy mode(panel, &VarnelBaseForm::RecModeSetRequested);
    panel->ClockSetCommand()->click();
    panel->RecoNameSetCommand()->click();
    panel->RecModeSetCommand()->click();
    EXPECT_EQ(clock.count(), 1);
    EXPECT_EQ(name.count(), 1);
    EXPECT_EQ(mode.count(), 1);

    panel->SettingCommand()->click();
    EXPECT_TRUE(panel->SettingClosed());
    EXPECT_EQ(panel->height(), TwipsY(panel, 5310));
    EXPECT_EQ(QApplication::focusWidget(), panel->VarnelInfoCommand());
    panel->SettingCommand()->click();

    // A refresh of a stopped logger leaves the row open; a recording logger closes it.
    panel->UpdateVarnelInfomation();
    EXPECT_FALSE(panel->SettingClosed());
    panel->FormSet_Log_Recording();
    EXPECT_TRUE(panel->SettingClosed());
    EXPECT_EQ(panel->height(), TwipsY(panel, 5310));
    EXPECT_EQ(panel->SettingCommand()->text(), "▼　各種設定　▼");
    EXPECT_FALSE(panel->SettingFrame()->isVisible());
}

TEST_F(PanelTest, CloseBoxHidesThePanelWhichComesBackUnchanged)
{
    EXPECT_FALSE(panel->close());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(area_.subWindowList().contains(panel));
    panel->show();
    EXPECT_EQ(panel->StatusLines(), QStringList{"未接続"});

    // At the program's end the close goes through.
    panel->CloseForExit();
    EXPECT_TRUE(panel->isHidden());
    ui.panel = nullptr;
}

} // namespace
