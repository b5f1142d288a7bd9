// The logger's jobs through the command set, from the watch's connect to the download's
// downloaded mark, against the emulator over a pseudo-terminal.

#include "engine_fixture.h"

#include "app/app_common.h"
#include "app/lang.h"

namespace {

class JobsTest : public LinkTest
{
protected:
    // Plugs the emulator in and lets the watch connect and read the status.
    void Connect(int number = 1)
    {
        StartEmulator(number);
        ApplicationStatus::DeviceWatch();
        ASSERT_EQ(ApplicationStatus::GetDeviceConnected(), 1);
        ASSERT_TRUE(WaitForIdle());
        ASSERT_TRUE(ApplicationStatus::HasCurrentStatus()) << ui.messages.join(" | ").toStdString();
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
        ASSERT_TRUE(WaitForIdle()) << "job " << job << " did not end";
    }

    static CommandZEB02001 &Commands() { return ApplicationStatus::CommandZEB(); }

    QStringList Codes() const
    {
        QStringList codes;
        const auto &job = ApplicationStatus::CommandZEB().CommandJob;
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

    void Preload(int points, bool loop = false)
    {
        RunProfile run;
        run.points = points;
        run.loop = loop;
        emulator->State().Preload(run);
    }
};

} // namespace

TEST_F(JobsTest, WatchConnectsWithAPulseAndReadsTheStatus)
{
    StartEmulator().State().name = "AB12";
    Preload(250);
    ApplicationStatus::DeviceWatch();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(CbusLines(), QStringList({"FF", "F0"}));
    const Class_HardStatus s = ApplicationStatus::GetStatusCopy();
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
    ApplicationStatus::DeviceWatch();
    ASSERT_TRUE(WaitFor([&] { return ui.questions.size() == 2 && ui.panelEnabled; }));
    EXPECT_EQ(ui.questions[0], Lang().LANG_0107() + "\r\n" + Lang().LANG_0087());
    // Port 2 (the emulator) and port 1 on each of 3 passes, twice over; a pulse before each pass.
    EXPECT_EQ(emulator->CommandsReceived(), 6);
    EXPECT_EQ(CbusLines().size(), 12);
    EXPECT_EQ(ApplicationStatus::GetDeviceConnected(), 1);
    EXPECT_FALSE(ApplicationStatus::HasCurrentStatus());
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
    EXPECT_EQ(ApplicationStatus::GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG, StatusCode::DOWNLOADED);
    EXPECT_EQ(Commands().DownloadConvertRatio(), 0);
    // While the new window fills, the progress display is in its last phase.
    EXPECT_TRUE(ui.fillingText.startsWith(Lang().LANG_0050() + "\r\n")) << ui.fillingText.toStdString();
    EXPECT_DOUBLE_EQ(ui.fillingProgress, 90);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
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
    ApplicationStatus::CommandControl().ComEntryReset(); // abandon; the test is about the job's shape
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
        EXPECT_NE(ApplicationStatus::GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG, StatusCode::DOWNLOADED);
    }
    // The bridge of the vanished device is gone: the next watch tick detaches.
    ApplicationStatus::DeviceWatch();
    EXPECT_EQ(ApplicationStatus::GetDeviceConnected(), 0);
    EXPECT_TRUE(ApplicationStatus::BridgeIdentity().SerialNumber.isEmpty());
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
    EXPECT_FALSE(ApplicationStatus::HasCurrentStatus());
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
    EXPECT_EQ(ApplicationStatus::CommandControl().NumberOfRemainder(), 0);
}

TEST_F(JobsTest, SettingsJobsWriteWhatTheDialogHandsOver)
{
    Connect();
    Class_HardStatus settings = ApplicationStatus::GetStatusCopy();
    settings.HARDSTAT_RECOGNITION_NAME = "XY";
    settings.HARDSTAT_REC_MODE_NOW_SETTING = StatusCode::LOOP;
    settings.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::MINUTE;
    settings.HARDSTAT_REC_INTERVAL_VAL = 5;
    ApplicationStatus::SetSettingStatus(settings);

    Run(JobNumber::RecoNameSetJob);
    EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0101()});
    EXPECT_EQ(Commands().CommandJob->Items(0)->OutCommand_STR, "46 58592020\r");
    EXPECT_EQ(emulator->State().name, "XY  ");
    EXPECT_EQ(ApplicationStatus::GetStatusCopy().HARDSTAT_RECOGNITION_NAME, "XY  ");

    Run(JobNumber::RecStartJob);
    EXPECT_EQ(Codes(), QStringList({"46", "43", "01", "11", "42", "13"}));
    EXPECT_EQ(Commands().CommandJob->Items(3)->OutCommand_STR, "11 0105\r");
    const Class_HardStatus s = ApplicationStatus::GetStatusCopy();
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
