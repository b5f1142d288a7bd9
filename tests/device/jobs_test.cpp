// The logger's jobs through the command set, from the watch's connect to the download's
// downloaded mark, against the emulator over a pseudo-terminal.

#include "engine_fixture.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "platform/bridge_driver.h"

#include <limits>

namespace {

class JobsTest : public LinkTest
{
protected:
    // Plugs the emulator in and lets the watch connect and read the status.
    void Connect(int number = 1)
    {
        StartEmulator(number);
        Session().DeviceWatch();
        ASSERT_EQ(Session().GetDeviceConnected(), 1);
        ASSERT_TRUE(WaitForIdle());
        ASSERT_TRUE(Session().HasCurrentStatus()) << ui.messages.join(" | ").toStdString();
        ui.messages.clear();
    }

    // Skips the connect: the emulator on port 1, known as the temperature/humidity model.
    void Ready()
    {
        StartEmulator(1);
        Commands().PortNumber = 1;
        Commands().ModelReference.HARDSTAT_MODEL.Model(0);
        Commands().BuildingStatus.HARDSTAT_MODEL.Model(0);
    }

    void Run(int job)
    {
        Commands().StartJob(job);
        // Generous: a whole ring is 60 blocks, and the machine may be busy.
        ASSERT_TRUE(WaitForIdle(120000)) << "job " << job << " did not end";
    }

    CommandZEB02001 &Commands() const { return Session().CommandZEB(); }

    QStringList Codes() const
    {
        QStringList codes;
        const auto &job = Session().CommandZEB().CommandJob;
        for (int i = 0; i <= job->Count(); ++i)
            codes << job->Items(i)->OutComNumber;
        return codes;
    }

    QStringList CbusLines() const
    {
        QString file = emulator->BridgeFile();
        file.replace(QLatin1String(".bridge"), QLatin1String(".cbus"));
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    void Preload(std::int64_t points, bool loop = false)
    {
        RunProfile run;
        run.points = points;
        run.loop = loop;
        emulator->State().Preload(run);
    }

    // The downloaded set against the emulator's own memory: every record holds the values of
    // the raw words of the memory point it stands for, in time order, dated when the emulator
    // took that point, counting the laps as the logger reported them.
    void ExpectSetIsTheMemory(const Class_AllData &data, std::int64_t reportedLaps)
    {
        const LoggerState &state = emulator->State();
        const int max = LoggerState::MemoryPoints;
        const bool wrapped = state.loopRecorded && state.laps > 0 && state.pointer < max;
        std::vector<int> points; // memory points, oldest first
        if (wrapped) {
            for (int p = state.pointer + 1; p <= max; ++p)
                points.push_back(p);
        }
        for (int p = 1; p <= state.pointer; ++p)
            points.push_back(p);
        ASSERT_EQ(data.size(), static_cast<int>(points.size()));

        Class_SensorData raw;
        for (int p : points) {
            raw.Data1->AddOneData(state.memory[static_cast<size_t>(p - 1)].temperature);
            raw.Data2->AddOneData(state.memory[static_cast<size_t>(p - 1)].humidity);
        }
        const Class_HardStatus &status = data.HardStatus;
        const auto expected = status.HARDSTAT_MODEL.GetAllData(raw, Class_SensorData(), status.MeasureMode,
                                                              status.HARDSTAT_CORRECTION_VALUE);
        ASSERT_TRUE(expected);
        ASSERT_EQ(data.DataValueCount(), expected->DataValueCount());

        const std::int64_t step = state.runIntervalUnit == 1 ? state.runIntervalValue * 60LL : state.runIntervalValue;
        const double epoch = DateSerial(2000, 1, 1);
        for (int i = 1; i <= data.size(); ++i) {
            const int p = points[static_cast<size_t>(i - 1)];
            const std::int64_t lap = p > state.pointer ? reportedLaps - 1 : reportedLaps;
            const std::int64_t seconds = state.runStart + (lap * max + p - 1) * step;
            ASSERT_NEAR(data.RecDate->StoredValue(i), epoch + seconds / 86400.0, 1e-3 / 86400) << "record " << i;
            for (int s = 1; s <= data.DataValueCount(); ++s)
                ASSERT_EQ(data.DataValue(s)->StoredValue(i), expected->DataValue(s)->StoredValue(i))
                    << "record " << i << " series " << s;
        }
        EXPECT_EQ(data.DataType->StoredValue(1), 1.0);
    }

    // A second emulator that the driver does not list; Announce gives it a bridge file.
    std::unique_ptr<LoggerEmulator> Unannounced()
    {
        EmulatorOptions options;
        options.throttle = false;
        options.registerBridge = false;
        auto e = std::make_unique<LoggerEmulator>(options);
        QString error;
        EXPECT_TRUE(e->Start(&error)) << error.toStdString();
        return e;
    }

    static void Announce(const QString &file, const QString &serial, int number, const LoggerEmulator &e)
    {
        ASSERT_TRUE(EnsureVirtualBridgeFolder());
        QFile f(VirtualBridgeFolder() + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("serial=%1\nport=%2\nnumber=%3\n").arg(serial, e.PortPath()).arg(number).toUtf8());
    }
};

} // namespace

TEST_F(JobsTest, WatchConnectsWithAPulseAndReadsTheStatus)
{
    StartEmulator().State().name = "AB12";
    Preload(250);
    Session().DeviceWatch();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(CbusLines(), QStringList({"FF", "F0"}));
    const Class_HardStatus s = Session().GetStatusCopy();
    EXPECT_EQ(s.HARDSTAT_MODEL.Model(), 0);
    EXPECT_EQ(s.HARDSTAT_VERSION(), "v1.05");
    EXPECT_EQ(s.HARDSTAT_RECOGNITION_NAME, "AB12");
    EXPECT_EQ(s.HARDSTAT_REC_POINT(), 250);
    EXPECT_EQ(s.HARDSTAT_STATE_OF_OPERATION, StatusCode::RECODING);
    EXPECT_EQ(s.HARDSTAT_DOWNLOAD_FLAG, StatusCode::UNDOWNLOAD);
    EXPECT_TRUE(s.HARDSTAT_CLOCK);
    // A temperature/humidity model's status list: 19 commands, no current commands.
    EXPECT_EQ(Codes().size(), 19);
    EXPECT_FALSE(Codes().contains("45") || Codes().contains("7F") || Codes().contains("52"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    EXPECT_TRUE(ui.panelEnabled);
}

TEST_F(JobsTest, StatusListOfAModelWithCurrentHasTwentyTwoCommands)
{
    StartEmulator();
    Commands().PortNumber = 1;
    Commands().StartJob(JobNumber::StatusJob); // not identified yet: the default model measures both
    EXPECT_EQ(Codes(), QStringList({"00", "02", "12", "13", "15", "23", "42", "44", "45", "47", "49", "50", "7F",
                                    "4A", "52", "71", "73", "75", "77", "79", "7B", "7D"}));
    EXPECT_FALSE(ui.panelEnabled);
    ASSERT_TRUE(WaitForIdle());
}

TEST_F(JobsTest, UnknownModelWalksThePortsDownThreeTimesThenAsks)
{
    StartEmulator(2).State().modelName = "XX480";
    ui.answers = {true, false}; // retry once, then give up
    Session().DeviceWatch();
    ASSERT_TRUE(WaitFor([&] { return ui.questions.size() == 2 && ui.panelEnabled; }));
    EXPECT_EQ(ui.questions[0], Lang().LANG_0107() + "\r\n" + Lang().LANG_0087());
    // Port 2 (the only logger bridge; port 1 is nobody's) on each of 3 passes, twice over; a
    // pulse before each pass.
    EXPECT_EQ(emulator->CommandsReceived(), 6);
    EXPECT_EQ(CbusLines().size(), 12);
    EXPECT_EQ(Session().GetDeviceConnected(), 1);
    EXPECT_FALSE(Session().HasCurrentStatus());
}

TEST_F(JobsTest, ConnectProbesOnlyItsOwnBridge)
{
    // The attached logger (port 3) names no known model; an adapter of other equipment sits
    // on port 2 and would answer a model name; another logger bridge is on port 1. A session
    // is its bridge's: neither of the others may receive a byte from it.
    auto attached = Unannounced();
    attached->State().modelName = "XX480";
    auto other = Unannounced();
    auto lower = Unannounced();
    lower->State().name = "LOW1";
    Announce("a.bridge", "ZEB0E003", 3, *attached);
    Announce("b.bridge", "FT000002", 2, *other);
    Announce("c.bridge", "ZEB0E001", 1, *lower);

    Session().DeviceWatch();
    ASSERT_EQ(Session().BridgeComPort(), 3);
    ASSERT_TRUE(WaitFor([&] { return ui.questions.size() == 1 && ui.panelEnabled; }));
    EXPECT_EQ(other->CommandsReceived(), 0) << "bytes went to a port that is not a logger's";
    EXPECT_EQ(lower->CommandsReceived(), 0) << "bytes went to another logger's port";
    EXPECT_EQ(attached->CommandsReceived(), 3); // one identify on each of the three passes
    EXPECT_FALSE(Session().HasCurrentStatus());
}

TEST_F(JobsTest, StartingOverDuringTheDownloadEndMarksNothingAndLeavesAUsableSession)
{
    // The session starts over while the download's end is on the stack (the bridge went and
    // the owner reacts at once): the old engine must outlive that, and no mark may follow.
    Ready();
    Preload(1500);
    ui.onWindow = [&](const std::shared_ptr<Class_AllData> &) { Session().Initialize(); };
    Commands().StartJob(JobNumber::RecStopJob);
    ASSERT_TRUE(WaitFor([&] { return ui.windows.size() == 1 && ui.panelEnabled; }, 60000));
    ui.onWindow = nullptr;
    WaitFor([] { return false; }, 300); // whatever was still to come of the old engine
    EXPECT_FALSE(emulator->State().downloaded) << "marked by a session that was started over";
    EXPECT_EQ(emulator->State().downloadedMarks, 0);
    // The new engine connects as a fresh one does.
    Session().DeviceWatch();
    ASSERT_EQ(Session().GetDeviceConnected(), 1);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Session().HasCurrentStatus()) << ui.messages.join(" | ").toStdString();
}

TEST_F(JobsTest, UnpluggedDuringTheConnectPulseAsksNothing)
{
    StartEmulator(1).Faults().dropCodes = {"00"};
    Session().DeviceWatch();
    ASSERT_EQ(Session().GetDeviceConnected(), 1);
    ASSERT_TRUE(Session().Pulsing());
    emulator->Stop();
    Session().DeviceWatch();
    EXPECT_EQ(Session().GetDeviceConnected(), 0);
    ASSERT_TRUE(WaitFor([&] { return ui.panelEnabled && !Session().Pulsing() && !Session().JobRunning(); }));
    // Nothing follows later either: no retry question about a logger that is gone.
    WaitFor([] { return false; }, 1500);
    EXPECT_TRUE(ui.questions.isEmpty()) << ui.questions.join(" | ").toStdString();
    EXPECT_FALSE(Session().Pulsing());
    EXPECT_FALSE(Session().JobRunning());
}

TEST_F(JobsTest, PortNumberAbove16ConnectsThroughThePortTable)
{
    // /dev/ttyUSB16 and later are ports 17 and up: the port table has a device for them.
    Connect(17);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(Commands().PortNumber, 17);
}

TEST_F(JobsTest, StopAndDownloadOpensTheDataAndMarksTheMemory)
{
    Ready();
    Preload(1500);
    Run(JobNumber::RecStopJob);
    ASSERT_EQ(ui.windows.size(), 1u) << ui.messages.join(" | ").toStdString();
    const auto &data = ui.windows[0];
    EXPECT_EQ(data->size(), 1500);
    ASSERT_GE(data->DataValueCount(), 2);
    EXPECT_EQ(data->DataValue(1)->size(), 1500);
    EXPECT_EQ(data->HardStatus.HARDSTAT_REC_POINT(), 1500);
    EXPECT_EQ(ui.progress, QList<int>{0});
    EXPECT_GE(ui.progressEnds, 1);
    EXPECT_TRUE(emulator->State().downloaded);
    EXPECT_EQ(emulator->State().operation, LoggerState::Operation::Stopped);
    EXPECT_EQ(Session().GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG, StatusCode::DOWNLOADED);
    EXPECT_EQ(Commands().DownloadConvertRatio(), 0);
    // While the new window fills, the progress display is in its last phase.
    EXPECT_TRUE(ui.fillingText.startsWith(Lang().LANG_0050() + "\r\n")) << ui.fillingText.toStdString();
    EXPECT_DOUBLE_EQ(ui.fillingProgress, 90);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(JobsTest, DownloadedSetIsTheEmulatorsMemoryAtItsDates)
{
    const struct {
        const char *what;
        std::int64_t points;
        bool loop;
        bool saturate;
        std::int64_t reportedLaps;
    } cases[] = {
        {"one-time run", 2500, false, false, 0},
        // Six laps and 100 points: all 60,000 points, oldest first, dated from the true count.
        {"ring wrapped six times", 6 * 60000 + 100, true, false, 6},
        // A logger that stops counting at 4: the same points, dated from the count it reports.
        {"ring wrapped six times, count reported as 4", 6 * 60000 + 100, true, true, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Ready();
        emulator->State().saturateLoops = c.saturate;
        Preload(c.points, c.loop);
        Run(JobNumber::RecStopJob);
        ASSERT_EQ(ui.windows.size(), 1u) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(ui.windows[0]->HardStatus.HARDSTAT_LOOP_COUNT, c.reportedLaps);
        ExpectSetIsTheMemory(*ui.windows[0], c.reportedLaps);
        // The set keeps the status it was downloaded with; the mark came after.
        EXPECT_EQ(ui.windows[0]->HardStatus.HARDSTAT_DOWNLOAD_FLAG, StatusCode::UNDOWNLOAD);
        EXPECT_EQ(Session().GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG, StatusCode::DOWNLOADED);
    }
}

TEST_F(JobsTest, DownloadRetriedAfterAGarbledBlockEchoBuildsTheSetOnce)
{
    Ready();
    Preload(2500);
    // The first block of the first run comes back with a garbled echo.
    bool garbled = false;
    std::vector<double> progressAtBlocks;
    QObject::connect(emulator.get(), &LoggerEmulator::CommandHandled, emulator.get(),
                     [&](const QByteArray &line, const QByteArray &) {
                         if (line.startsWith("24 "))
                             progressAtBlocks.push_back(Session().ProgressValue());
                         if (line.startsWith("7D") && !garbled) {
                             garbled = true;
                             emulator->Faults().garbleNext = 1;
                         }
                     });
    Run(JobNumber::RecStopJob);
    ASSERT_TRUE(garbled);
    ASSERT_EQ(ui.windows.size(), 1u) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(ui.windows[0]->size(), 2500);
    ExpectSetIsTheMemory(*ui.windows[0], 0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    // One progress display, whose reading phase starts again from 0 with the second run.
    EXPECT_EQ(ui.progress, QList<int>{0});
    ASSERT_EQ(progressAtBlocks.size(), 6u);
    const double expected[] = {0, 50.0 / 3, 100.0 / 3, 0, 50.0 / 3, 100.0 / 3};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(progressAtBlocks[i], expected[i], 1e-9) << i;
    EXPECT_EQ(Commands().JobRetryCount, 0);
    EXPECT_TRUE(emulator->State().downloaded);
}

TEST_F(JobsTest, EveryJobStartsWithItsFullRetries)
{
    Ready();
    // A run with a garbled echo, then a time-out in its retry: the job ends with "TimeOut".
    emulator->Faults().garbleNext = 1;
    bool garbled = false;
    QObject::connect(emulator.get(), &LoggerEmulator::CommandHandled, emulator.get(),
                     [&](const QByteArray &, const QByteArray &answer) {
                         if (answer.startsWith('?') && !garbled) {
                             garbled = true;
                             emulator->Faults().dropCodes = {"48"};
                         }
                     });
    Run(JobNumber::DownloadedMarkJob);
    ASSERT_EQ(ui.messages, QStringList{"TimeOut"});
    EXPECT_EQ(Commands().JobRetryCount, 0);

    // The next job still gets three runs before "通信エラー".
    ui.messages.clear();
    emulator->Faults().dropCodes.clear();
    emulator->Faults().garbleCodes = {"48"};
    const int before = emulator->CommandsReceived();
    Run(JobNumber::DownloadedMarkJob);
    EXPECT_EQ(emulator->CommandsReceived() - before, 3);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0123()});
}

TEST_F(JobsTest, DetachingWhileADownloadRunsEndsItWithoutAWindow)
{
    Connect();
    Preload(5000);
    emulator->Faults().latencyMs = 1000; // every answer comes late: the job is still running below
    Commands().StartJob(JobNumber::RecStopJob);
    ASSERT_TRUE(Session().CommandControl().Running());
    emulator->Stop();
    Session().DeviceWatch();
    EXPECT_EQ(Session().GetDeviceConnected(), 0);
    EXPECT_GE(realTime.ends, 1);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(ui.messages, QStringList{"ComPortError"});
    EXPECT_TRUE(ui.windows.empty());
    EXPECT_EQ(Session().CommandControl().NumberOfRemainder(), 0);
    // Nothing is left running, and no later tick attaches again.
    RunEventsUntil([] { return false; }, 300);
    Session().DeviceWatch();
    EXPECT_EQ(Session().GetDeviceConnected(), 0);
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(JobsTest, DownloadJobAsksForTheRingInBlocks)
{
    Ready();
    Preload(60000 + 100, true);
    Commands().StartJob(JobNumber::RecStopJob);
    ASSERT_TRUE(WaitFor([&] { return Commands().CommandJob->OutJobNumber == JobNumber::DownloadJob; }));
    const auto job = Commands().CommandJob;
    ASSERT_EQ(job->Count() + 1, 60);
    EXPECT_EQ(job->Items(0)->OutCommand_STR, "24 000103E8\r");
    EXPECT_EQ(job->Items(59)->OutCommand_STR, "24 E679EA60\r");
    Session().CommandControl().ComEntryReset(); // abandon; the test is about the job's shape
}

TEST_F(JobsTest, EmptyLoggerHasNothingToDownload)
{
    Ready();
    Run(JobNumber::RecStopJob);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0044()});
    EXPECT_TRUE(ui.windows.empty());
    EXPECT_TRUE(ui.progress.isEmpty());
}

TEST_F(JobsTest, BrokenDownloadsShowTheirMessageAndLeaveTheMemoryUnmarked)
{
    struct Case
    {
        const char *what;
        std::function<void(LoggerEmulator &)> fault;
        QString message;
    };
    const Case cases[] = {
        {"a block with one record too few", [](LoggerEmulator &e) { e.Faults().shortBlockNext = 1; }, Lang().LANG_0045()},
        {"the device vanishing mid-download", [](LoggerEmulator &e) { e.Faults().unplugAfterBytes = e.BytesSent() + 8000; },
         QStringLiteral("ComPortError")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Connect();
        Preload(2500);
        c.fault(*emulator);
        Run(JobNumber::RecStopJob);
        EXPECT_EQ(ui.messages, QStringList{c.message});
        EXPECT_TRUE(ui.windows.empty());
        EXPECT_GE(ui.progressEnds, 1);
        EXPECT_FALSE(emulator->State().downloaded);
        EXPECT_EQ(emulator->State().downloadedMarks, 0);
        EXPECT_NE(Session().GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG, StatusCode::DOWNLOADED);
    }
    // The bridge of the vanished device is gone: the next watch tick detaches.
    Session().DeviceWatch();
    EXPECT_EQ(Session().GetDeviceConnected(), 0);
    EXPECT_TRUE(Session().BridgeIdentity().SerialNumber.isEmpty());
    EXPECT_GE(realTime.ends, 1);
}

TEST_F(JobsTest, GarbledEchoRetriesTheJobThreeTimesThenReportsACommunicationError)
{
    Ready();
    emulator->Faults().garbleCodes = {"48"};
    Run(JobNumber::DownloadedMarkJob);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0123()});
    EXPECT_EQ(emulator->CommandsReceived(), 3);
    EXPECT_EQ(Commands().JobRetryCount, 0);
    EXPECT_FALSE(Session().HasCurrentStatus());
}

TEST_F(JobsTest, AlwaysRefusedSettingGoesOutTwentyTimesInEachOfThreeRuns)
{
    Ready();
    emulator->Faults().refuseCodes = {"48"};
    Run(JobNumber::DownloadedMarkJob);
    EXPECT_EQ(emulator->CommandsReceived(), 60);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0123()});
    EXPECT_FALSE(emulator->State().downloaded);
}

TEST_F(JobsTest, TimeOutIsShownAndEndsRealTimeMeasurement)
{
    Ready();
    realTime.status = 1;
    emulator->Faults().dropCodes = {"47"};
    Run(JobNumber::StatusJob);
    EXPECT_EQ(ui.messages, QStringList{"TimeOut"});
    EXPECT_EQ(ui.titles, QStringList{AppName()});
    EXPECT_EQ(realTime.ends, 1);
    EXPECT_EQ(Session().CommandControl().NumberOfRemainder(), 0);
}

TEST_F(JobsTest, SettingsJobsWriteWhatTheDialogHandsOver)
{
    Connect();
    Class_HardStatus settings = Session().GetStatusCopy();
    settings.HARDSTAT_RECOGNITION_NAME = "XY";
    settings.HARDSTAT_REC_MODE_NOW_SETTING = StatusCode::LOOP;
    settings.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::MINUTE;
    settings.HARDSTAT_REC_INTERVAL_VAL = 5;
    Session().SetSettingStatus(settings);

    Run(JobNumber::RecoNameSetJob);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0101()});
    EXPECT_EQ(Commands().CommandJob->Items(0)->OutCommand_STR, "46 58592020\r");
    EXPECT_EQ(emulator->State().name, "XY  ");
    EXPECT_EQ(Session().GetStatusCopy().HARDSTAT_RECOGNITION_NAME, "XY  ");

    Run(JobNumber::RecStartJob);
    EXPECT_EQ(Codes(), QStringList({"46", "43", "01", "11", "42", "13"}));
    EXPECT_EQ(Commands().CommandJob->Items(3)->OutCommand_STR, "11 0105\r");
    const Class_HardStatus s = Session().GetStatusCopy();
    EXPECT_EQ(s.HARDSTAT_STATE_OF_OPERATION, StatusCode::RECODING);
    EXPECT_EQ(s.HARDSTAT_REC_MEMORY_POINTER, 0);
    EXPECT_EQ(s.HARDSTAT_DOWNLOAD_FLAG, StatusCode::UNDOWNLOAD);
    EXPECT_TRUE(s.HARDSTAT_REC_START_DATE);
    EXPECT_TRUE(emulator->State().loopNext);
    EXPECT_EQ(emulator->State().intervalUnit, 1);
    EXPECT_EQ(emulator->State().intervalValue, 5);
}

TEST_F(JobsTest, CorrectionValuesAreWrittenAndReadBack)
{
    Ready();
    Class_CorrectionValue cv;
    cv.CV_TEMP().CV_Slope = 1.0;
    cv.CV_TEMP().CV_Slope_DecimalPlace(3);
    cv.CV_TEMP().CV_Intercept = -0.5;
    cv.CV_TEMP().CV_Intercept_DecimalPlace(2);
    Commands().SetCorrectionValueToWrite(cv);
    Run(JobNumber::CorrectionSetJob);
    EXPECT_EQ(Commands().CommandJob->Items(6)->OutCommand_STR, "7C 03E8FFCE\r");
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0101()});
    EXPECT_EQ(emulator->State().corrections[6], "03E8FFCE");
}

TEST_F(JobsTest, CorrectionWriteWithoutItsEchoIsACommunicationError)
{
    Ready();
    Class_CorrectionValue cv;
    cv.CV_HUMI().CV_Slope = 1.5;
    Commands().SetCorrectionValueToWrite(cv);
    cv.CV_HUMI().CV_Slope = 9.0; // the job writes what was handed over, not the caller's later edits
    emulator->Faults().garbleCodes = {"74"};
    Run(JobNumber::CorrectionSetJob);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0123()});
    EXPECT_EQ(emulator->CommandsReceived(), 3 * 14);
    EXPECT_EQ(emulator->State().corrections[5].left(4), "05DC");
    EXPECT_FALSE(Session().HasCurrentStatus());

    // A value that is not a number is not sent at all.
    ui.messages.clear();
    emulator->Faults().garbleCodes.clear();
    cv.CV_TEMP().CV_Intercept = std::numeric_limits<double>::quiet_NaN();
    Commands().SetCorrectionValueToWrite(cv);
    const int before = emulator->CommandsReceived();
    Commands().StartJob(JobNumber::CorrectionSetJob);
    EXPECT_TRUE(ui.panelEnabled);
    EXPECT_FALSE(Session().CommandControl().Running());
    EXPECT_EQ(emulator->CommandsReceived(), before);
    EXPECT_EQ(emulator->State().corrections[5].left(4), "05DC");
}

TEST_F(JobsTest, RealTimeReadingReachesARunningController)
{
    Ready();
    Run(JobNumber::StatusJob); // job 13 reuses the port set up by the job before it
    realTime.status = 1;
    Run(JobNumber::RealReadJob);
    EXPECT_EQ(Codes(), QStringList({"31", "32"}));
    ASSERT_EQ(realTime.records.size(), 1u);
    EXPECT_EQ(realTime.records[0]->size(), 1);
    EXPECT_GE(realTime.records[0]->DataValueCount(), 2);

    // Stopped controller: the reading is dropped, and a failed read says nothing.
    realTime.status = 0;
    Run(JobNumber::RealReadJob);
    emulator->Faults().dropCodes = {"31"};
    Run(JobNumber::RealReadJob);
    EXPECT_EQ(realTime.records.size(), 1u);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}
