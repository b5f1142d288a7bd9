// Real-time measurement through the controller: readings from the emulator into a window
// stand-in, the ends (button, window closed, logger pulled out, record limit), the view
// window bookkeeping and the journal that keeps every reading on disk.

#include "engine_fixture.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "device/real_time.h"
#include "files/data_file.h"
#include "files/real_time_journal.h"
#include "platform/clock.h"

#include <QDir>
#include <QTemporaryDir>

#include <utility>

namespace {

// Records what the controller asks of its window.
struct FakeWindow : IRealTimeWindow
{
    struct Log
    {
        int shows = 0, hides = 0, infos = 0, saveChecks = 0;
        bool autoScroll = true;
        bool lastAuto = false;
        double start = 0, end = 0;
        std::vector<std::pair<double, double>> ranges;
        std::shared_ptr<Class_AllData> set; // the window holds its set, as a data window does
        std::function<void()> duringSaveCheck; // run once, inside the next question
    };
    explicit FakeWindow(Log &log) : log(log) {}
    void ShowRealControls() override { ++log.shows; }
    void HideRealControls() override { ++log.hides; }
    bool AutoScroll() const override { return log.autoScroll; }
    void InfoUpdate() override { ++log.infos; }
    void ApplyView(bool autoScroll, double start, double end,
                   const std::vector<std::pair<double, double>> &ranges) override
    {
        log.lastAuto = autoScroll;
        log.start = start;
        log.end = end;
        log.ranges = ranges;
    }
    bool FileSaveCheck() override
    {
        ++log.saveChecks;
        // What happens while the question is open.
        if (auto during = std::exchange(log.duringSaveCheck, nullptr))
            during();
        return true;
    }
    Log &log;
};

// One reading as the reading job builds it: temperature and humidity at `when`.
std::shared_ptr<Class_AllData> Reading(double when, double temp, double humi)
{
    auto r = std::make_shared<Class_AllData>();
    r->RecDate->AddOneData(when);
    r->DataType->AddOneData(0);
    auto t = std::make_shared<Class_OneData>(DataKindCode::TempC);
    t->AddOneData(temp);
    auto h = std::make_shared<Class_OneData>(DataKindCode::Humidity);
    h->AddOneData(humi);
    r->DataValueAdd(t);
    r->DataValueAdd(h);
    return r;
}

class RealTimeTest : public LinkTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
        LinkTest::SetUp();
        controller = std::make_unique<Class_RealTime>(Session());
        controller->SetJournalFactory(&RealTimeJournal::Begin);
        controller->SetWindowFactory([this](std::shared_ptr<Class_AllData> set) {
            ++windowsOpened;
            log.set = set;
            return std::make_unique<FakeWindow>(log);
        });
        Session().SetRealTimeController(controller.get());
    }
    void TearDown() override
    {
        Session().SetRealTimeController(nullptr);
        LinkTest::TearDown();
        controller.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    void Connect()
    {
        StartEmulator(1);
        Session().DeviceWatch();
        ASSERT_TRUE(WaitForIdle());
        ASSERT_TRUE(Session().HasCurrentStatus());
        ui.messages.clear();
    }

    int Records() const { return controller->Data() ? controller->Data()->size() : 0; }

    QStringList JournalFiles() const
    {
        return QDir(RealTimeJournal::Folder()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    }

    QTemporaryDir data_;
    std::unique_ptr<Class_RealTime> controller;
    FakeWindow::Log log;
    int windowsOpened = 0;
};

TEST_F(RealTimeTest, ReadingsAt2SecondsEndedByTheButtonStayInTheWindowAndTheJournal)
{
    Connect();
    controller->RealStart(QStringLiteral("2秒"));
    EXPECT_EQ(controller->Status_(), 1);
    // The first reading is asked for at once.
    EXPECT_EQ(controller->ReadingsRequested(), 1);
    EXPECT_DOUBLE_EQ(controller->ViewSpan(), 10 * kMinuteDays);
    ASSERT_TRUE(WaitFor([&] { return Records() >= 3; }, 30000)) << ui.messages.join(" | ").toStdString();

    const auto data = controller->Data();
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_EQ(log.shows, 1);
    EXPECT_EQ(log.infos, Records());
    EXPECT_EQ(data->DataFormType(), DataFormTypeCode::RealTime);
    EXPECT_FALSE(data->FileSaveFlag);
    // The measuring interval, not the logger's own recording interval.
    EXPECT_EQ(data->HardStatus.INFOMATION_REC_INTERVAL(), QStringLiteral("2秒"));
    EXPECT_EQ(data->DataType->ConvertedValue(1), 1);
    EXPECT_EQ(data->DataType->ConvertedValue(2), 0);
    EXPECT_EQ(data->DataType->ConvertedValue(3), 0);
    const double gapSeconds = (data->RecDate->StoredValue(2) - data->RecDate->StoredValue(1)) * 86400;
    EXPECT_NEAR(gapSeconds, 2.0, 0.6);
    // Auto-scroll: the window from one tenth of the span before the first reading.
    EXPECT_TRUE(log.lastAuto);
    EXPECT_NEAR(log.start, data->RecDate->StoredValue(1) - kMinuteDays, 1e-9);
    EXPECT_NEAR(log.end - log.start, 10 * kMinuteDays, 1e-9);
    EXPECT_EQ(static_cast<int>(log.ranges.size()), data->DataValueCount());

    // The journal holds every reading so far, in the data file's own format.
    const QStringList files = JournalFiles();
    ASSERT_EQ(files.size(), 1);
    const QString journalPath = QDir(RealTimeJournal::Folder()).filePath(files[0]);
    auto readBack = ReadDataFile(journalPath);
    ASSERT_TRUE(readBack);
    EXPECT_GE(readBack->size(), 3);
    EXPECT_EQ(readBack->DataValueCount(), data->DataValueCount());

    controller->RealCommand_Click();
    EXPECT_EQ(controller->Status_(), 0);
    EXPECT_EQ(log.saveChecks, 1);
    EXPECT_EQ(log.hides, 1);
    const int kept = Records();
    EXPECT_GE(kept, 3);
    // A reading that arrives after the end is dropped, and nothing more is asked for.
    Session().RealTimeDataAdd(Reading(NowDayNumber(), 20, 50));
    const int requested = controller->ReadingsRequested();
    WaitFor([] { return false; }, 500); // proves an absence: several polls pass
    EXPECT_EQ(controller->ReadingsRequested(), requested);
    EXPECT_EQ(Records(), kept);
    EXPECT_EQ(controller->Data(), data);

    // Saving the set removes the journal; so does dropping it.
    QTemporaryDir out;
    ASSERT_TRUE(QFile::exists(journalPath));
    emit data->Saved(out.filePath("x.csv"));
    EXPECT_FALSE(QFile::exists(journalPath));
}

TEST_F(RealTimeTest, PullingTheLoggerOutEndsTheRunAndKeepsTheData)
{
    Connect();
    controller->RealStart(QStringLiteral("2秒"));
    ASSERT_TRUE(WaitFor([&] { return Records() >= 2; }, 30000));
    emulator->Stop();
    Session().DeviceWatch();
    EXPECT_EQ(Session().GetDeviceConnected(), 0);
    EXPECT_EQ(controller->Status_(), 0);
    EXPECT_EQ(log.saveChecks, 1);
    EXPECT_GE(Records(), 2);
    WaitForIdle(5000);
}

TEST_F(RealTimeTest, ClosingTheWindowStopsWithoutTheControllersQuestion)
{
    Connect();
    controller->RealStart(QStringLiteral("2秒"));
    ASSERT_TRUE(WaitFor([&] { return Records() >= 2; }, 30000));
    auto *window = controller->Window();
    controller->RealDataForm_FormQueryUnload(window);
    EXPECT_EQ(controller->Status_(), 0);
    EXPECT_EQ(log.saveChecks, 0);
    EXPECT_EQ(controller->Window(), nullptr);
    EXPECT_GE(Records(), 2);
    // The window's own closing goes on; a second close event of the old window does nothing.
    controller->RealDataForm_FormQueryUnload(window);
    EXPECT_EQ(log.hides, 1);
    WaitForIdle(5000);
}

TEST_F(RealTimeTest, ACommunicationErrorEndsTheRunAfterItsMessage)
{
    Connect();
    controller->RealStart(QStringLiteral("2秒"));
    ASSERT_TRUE(WaitFor([&] { return Records() >= 1; }, 30000));
    // Under the message the run has stopped: no reading is asked for (nor fails again) while
    // the user reads it, and the save question comes after it.
    QList<int> statusUnderMessage;
    ui.onMessage = [&](const QString &) {
        statusUnderMessage << controller->Status_();
        const int requested = controller->ReadingsRequested();
        WaitFor([] { return false; }, 300); // several polls pass under the open message
        EXPECT_EQ(controller->ReadingsRequested(), requested);
        EXPECT_EQ(log.saveChecks, 0);
    };
    emulator->Faults().dropCodes = {"31", "32", "33"};
    ASSERT_TRUE(WaitFor([&] { return controller->Status_() == 0; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return log.saveChecks == 1; }, 5000));
    EXPECT_EQ(statusUnderMessage, QList<int>{0});
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(log.saveChecks, 1);
    EXPECT_GE(Records(), 1);
}

// The wall clock stepping back must not hold readings up: they follow the monotonic clock
// (here moved on by a minute), while record dates still come from the wall clock.
TEST_F(RealTimeTest, ReadingsFollowTheMonotonicClock)
{
    struct MovedClock : IClock
    {
        SystemClock system;
        std::uint32_t ahead = 0;
        std::uint32_t NowMs() override { return system.NowMs() + ahead; }
    } clock;
    SetClock(&clock);
    Connect();
    controller->RealStart(QStringLiteral("1分"));
    ASSERT_TRUE(WaitFor([&] { return Records() >= 1; }, 30000));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(controller->ReadingsRequested(), 1);
    clock.ahead += 60000;
    EXPECT_TRUE(WaitFor([&] { return Records() >= 2; }, 10000));
    EXPECT_EQ(controller->ReadingsRequested(), 2);
    const double gapSeconds = (controller->Data()->RecDate->StoredValue(2) - controller->Data()->RecDate->StoredValue(1)) * 86400;
    EXPECT_LT(gapSeconds, 30);
    controller->RealEnd();
    WaitForIdle(5000);
    SetClock(nullptr);
}

// Fed without a logger: the view window, the extremes and the record limit.
TEST_F(RealTimeTest, ViewWindowJumpsAndTracksTheExtremesAndTheLimitStopsTheRun)
{
    controller->RecordLimit = 30;
    controller->RealStart(QStringLiteral("5分"), false);
    EXPECT_DOUBLE_EQ(controller->ViewSpan(), 50 * kMinuteDays);
    controller->RealEnd();
    controller->RealStart(QStringLiteral("2秒"), false);
    const double t0 = DateSerial(2026, 5, 1, 10, 0, 0);
    const double temps[] = {20, 18, 25, 21};
    for (int i = 0; i < 4; ++i)
        controller->DataAdd_(Reading(t0 + i * 2 * kSecondDays, temps[i], 50 + i));
    EXPECT_EQ(controller->ViewMinIndex()[0], 2);
    EXPECT_EQ(controller->ViewMaxIndex()[0], 3);
    EXPECT_EQ(controller->ViewMaxIndex()[1], 4);
    ASSERT_EQ(log.ranges.size(), 2u);
    EXPECT_DOUBLE_EQ(log.ranges[0].first, 18);
    EXPECT_DOUBLE_EQ(log.ranges[0].second, 25);

    // A reading at the right end moves the window on and restarts the extremes from it.
    const double later = controller->ViewEnd();
    controller->DataAdd_(Reading(later, 30, 40));
    EXPECT_NEAR(controller->ViewStart(), later - kMinuteDays, 1e-9);
    EXPECT_EQ(controller->ViewMinIndex()[0], 5);
    EXPECT_EQ(controller->ViewMaxIndex()[0], 5);

    // Auto-scroll off: the axes are left to the operator.
    log.autoScroll = false;
    controller->DispChangeEnable_Update();
    EXPECT_FALSE(log.lastAuto);
    EXPECT_TRUE(log.ranges.empty());

    // The limit's message comes with the run already stopped, and the logger pulled out
    // while the save question is open asks nothing more.
    int statusUnderMessage = -1;
    ui.onMessage = [&](const QString &) { statusUnderMessage = controller->Status_(); };
    log.duringSaveCheck = [this] { Session().RealEnd(); };
    for (int i = 6; i <= 31; ++i)
        controller->DataAdd_(Reading(later + i * kSecondDays, 20, 50));
    // The record that reaches the limit stays; then the message and the end.
    EXPECT_EQ(Records(), 30);
    EXPECT_EQ(controller->Status_(), 0);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0124()});
    EXPECT_EQ(statusUnderMessage, 0);
    EXPECT_EQ(log.saveChecks, 1);
    EXPECT_FALSE(log.duringSaveCheck);
}

// A conversion switched on during a run changes what the window shows, not the journal: it
// holds the measured values, and a recovery applies the conversion in force.
TEST_F(RealTimeTest, TheJournalKeepsMeasuredValuesAcrossAConversion)
{
    auto voltage = [](int i) {
        auto r = std::make_shared<Class_AllData>();
        r->RecDate->AddOneData(DateSerial(2026, 5, 1, 10, 0, 2 * i));
        r->DataType->AddOneData(0);
        auto v = std::make_shared<Class_OneData>(DataKindCode::Voltage);
        v->AddOneData(1.5 + i);
        r->DataValueAdd(v);
        return r;
    };
    controller->RealStart(QStringLiteral("2秒"), false);
    controller->DataAdd_(voltage(0));
    controller->DataAdd_(voltage(1));
    Class_DataKind &kind = controller->Data()->DataValue(1)->SUB_DATA_KIND();
    ASSERT_TRUE(kind.ScalingChangeEnabled());
    ClassScalingValue conversion;
    conversion.SetData({QStringLiteral("電圧"), QStringLiteral("V"), 5, 0}, {QStringLiteral("流量"), QStringLiteral("%"), 100, 0}, true);
    kind.ScalingValue = std::make_shared<ClassScalingValue>(conversion);
    kind.ScalingValueSave_();
    controller->DataAdd_(voltage(2));
    EXPECT_DOUBLE_EQ(controller->Data()->DataValue(1)->ConvertedValue(3), 70);

    // The journal as a crashed run leaves it.
    const QString copy = RealTimeJournal::Folder() + QStringLiteral("/realtime-crashed.csv");
    ASSERT_TRUE(QFile::copy(controller->Journal()->Path(), copy));
    auto found = ReadLeftBehindJournals();
    ASSERT_EQ(found.size(), 1u);
    const auto series = found[0].data->DataValue(1);
    ASSERT_EQ(series->size(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_DOUBLE_EQ(series->BaseValue(i), 0.5 + i) << i;
        EXPECT_DOUBLE_EQ(series->ConvertedValue(i), (0.5 + i) * 20) << i;
    }
    controller->RealEnd();
}

// A run whose journal cannot be written goes on in memory, and the user is told once.
TEST_F(RealTimeTest, ALostJournalIsToldOnceAndTheRunGoesOn)
{
    // The journal folder cannot be made: its parent is a file.
    QFile blocker(data_.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toLocal8Bit());
    controller->RealStart(QStringLiteral("2秒"), false);
    const double t0 = DateSerial(2026, 5, 1, 10, 0, 0);
    for (int i = 0; i < 3; ++i)
        controller->DataAdd_(Reading(t0 + i * 2 * kSecondDays, 20, 50));
    EXPECT_FALSE(controller->Journal());
    EXPECT_TRUE(ui.messages.isEmpty()) << "not inside the reading";
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_RealTimeJournalFailed()});
    EXPECT_EQ(Records(), 3);
    EXPECT_EQ(controller->Status_(), 1);
    controller->RealEnd();
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
}

// The journal is written line by line and read back after the run was cut off.
TEST_F(RealTimeTest, LeftBehindJournalsAreOfferedAndBrokenOnesSkippedAndKept)
{
    controller->RealStart(QStringLiteral("2秒"), false);
    const double t0 = DateSerial(2026, 5, 1, 10, 0, 0);
    for (int i = 0; i < 5; ++i)
        controller->DataAdd_(Reading(t0 + i * 2 * kSecondDays, 20 + i, 50));
    ASSERT_TRUE(controller->Journal());
    const QString live = controller->Journal()->Path();

    // A journal still being written (its lock held) is not offered.
    EXPECT_TRUE(ReadLeftBehindJournals().empty());

    // Journals of runs that died: one cut in the middle of a line, one empty, one garbage,
    // one cut inside its head.
    QFile source(live);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();
    const QString folder = RealTimeJournal::Folder();
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write("realtime-a-torn.csv", bytes.left(bytes.size() - 7));
    write("realtime-b-empty.csv", {});
    write("realtime-c-garbage.csv", QByteArray("\x01\x02\xff\xfe not a data file\r\n"));
    write("realtime-d-head.csv", bytes.left(40));

    auto found = ReadLeftBehindJournals();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].path.endsWith("realtime-a-torn.csv"));
    EXPECT_EQ(found[0].data->size(), 4); // the torn fifth line is left out
    EXPECT_EQ(found[0].data->DataFormType(), DataFormTypeCode::RealTime);
    EXPECT_FALSE(found[0].data->FileSaveFlag);
    EXPECT_DOUBLE_EQ(found[0].data->DataValue(1)->ConvertedValue(4), 23);
    found.clear();

    // No leaves them; Yes opens each readable one and the broken ones stay for the user.
    ui.answers = {false};
    EXPECT_EQ(OfferLeftBehindJournals(ui), 0);
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions[0], Lang().LANG_RealTimeRecover());
    // The unreadable ones are named, each start.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(Lang().LANG_RealTimeJournalUnreadable()));
    for (const char *name : {"realtime-b-empty.csv", "realtime-c-garbage.csv", "realtime-d-head.csv"})
        EXPECT_TRUE(ui.messages[0].contains(QLatin1String(name))) << name;
    EXPECT_FALSE(ui.messages[0].contains(QLatin1String("realtime-a-torn.csv")));
    ui.answers = {true};
    EXPECT_EQ(OfferLeftBehindJournals(ui), 1);
    ASSERT_EQ(ui.windows.size(), 1u);
    for (const char *name : {"realtime-b-empty.csv", "realtime-c-garbage.csv", "realtime-d-head.csv"})
        EXPECT_TRUE(QFile::exists(folder + u'/' + name)) << name;
    // The opened set keeps its journal until it is dropped.
    EXPECT_TRUE(QFile::exists(folder + "/realtime-a-torn.csv"));
    ui.windows.clear();
    EXPECT_FALSE(QFile::exists(folder + "/realtime-a-torn.csv"));

    // Dropping the live run's set (its window closed with No) removes its journal.
    controller->RealEnd();
    EXPECT_TRUE(QFile::exists(live));
    log.set.reset();
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_FALSE(controller->Data());
}

// Yes to the start-up question, but no window took the set (the program closing, say): the
// file is the only copy and stays, offered again at the next start.
TEST_F(RealTimeTest, ARecoveredSetWithoutAWindowKeepsItsFile)
{
    controller->RealStart(QStringLiteral("2秒"), false);
    const double t0 = DateSerial(2026, 5, 1, 10, 0, 0);
    for (int i = 0; i < 3; ++i)
        controller->DataAdd_(Reading(t0 + i * 2 * kSecondDays, 20 + i, 50));
    ASSERT_TRUE(controller->Journal());
    const QString live = controller->Journal()->Path();
    ASSERT_TRUE(QDir().mkpath(RealTimeJournal::DownloadFolder()));
    const QString runFile = RealTimeJournal::Folder() + QStringLiteral("/realtime-crashed.csv");
    const QString downloadFile = RealTimeJournal::DownloadFolder() + QStringLiteral("/download-crashed.csv");
    // What a crash leaves: files nobody holds, a real-time run's and a download's.
    ASSERT_TRUE(QFile::copy(live, runFile));
    ASSERT_TRUE(QFile::copy(live, downloadFile));
    controller->RealEnd();
    log.set.reset();
    ASSERT_FALSE(QFile::exists(live));

    // The real-time set goes to `open`, the download to the user interface: neither shows it.
    int offered = 0;
    ui.onWindow = [&](const std::shared_ptr<Class_AllData> &) { ui.windows.pop_back(); };
    ui.answers = {true};
    EXPECT_EQ(OfferLeftBehindJournals(ui, [&](std::shared_ptr<Class_AllData>) { ++offered; }), 0);
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(ui.windows.empty());
    EXPECT_TRUE(QFile::exists(runFile));
    EXPECT_TRUE(QFile::exists(downloadFile));

    // Not held either: both are offered again, and go once their windows are closed.
    ui.onWindow = {};
    ui.answers = {true};
    EXPECT_EQ(OfferLeftBehindJournals(ui), 2);
    EXPECT_EQ(ui.windows.size(), 2u);
    ui.windows.clear();
    EXPECT_FALSE(QFile::exists(runFile));
    EXPECT_FALSE(QFile::exists(downloadFile));
}

} // namespace
