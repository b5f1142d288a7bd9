// Loggers held by sessions of their own: two loggers on two pseudo-terminals, each session
// bound to its bridge, connect, download and go away side by side.

#include "engine_fixture.h"

#include "device/logger_session.h"

namespace {

// Holds one emulated logger and the session that drives it. The number serves as the expected
// bridge and command port, points is the preloaded record size, and the interface object collects
// what the session reports.
struct Logger
{
    QString serial;
    int number;
    std::int64_t points;
    RecordingUserInterface ui;
    std::unique_ptr<LoggerEmulator> emulator;
    std::unique_ptr<LoggerSession> session;
};

class SessionTest : public ::testing::Test
{
protected:
    // Each logger gets its own running emulator preloaded with its points, then a session tied to
    // that logger's serial number; the interface's session pointer is set before Initialize runs.
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        loggers_[0].serial = QStringLiteral("ZEB0E001");
        loggers_[0].number = 1;
        loggers_[0].points = 1200;
        loggers_[1].serial = QStringLiteral("ZEB0E002");
        loggers_[1].number = 2;
        loggers_[1].points = 2100;
        for (Logger &l : loggers_) {
            EmulatorOptions options;
            options.throttle = false;
            options.number = l.number;
            options.serial = l.serial;
            l.emulator = std::make_unique<LoggerEmulator>(options);
            QString error;
            ASSERT_TRUE(l.emulator->Start(&error)) << error.toStdString();
            RunProfile run;
            run.points = l.points;
            l.emulator->State().Preload(run);
            l.session = std::make_unique<LoggerSession>(l.ui, l.serial);
            l.ui.session = l.session.get();
            l.session->Initialize();
        }
    }

    // Sessions are released before their emulators, so each session goes while its pseudo-terminal
    // still exists.
    void TearDown() override
    {
        for (Logger &l : loggers_) {
            l.session.reset();
            l.emulator.reset();
        }
    }

    // Runs the event loop for up to ms milliseconds until neither session has a job running and
    // both panels are enabled again.
    bool BothIdle(int ms)
    {
        return RunEventsUntil(
            [&] {
                return std::all_of(std::begin(loggers_), std::end(loggers_),
                                   [](const Logger &l) { return !l.session->JobRunning() && l.ui.panelEnabled; });
            },
            ms);
    }

    TempRuntimeDir runtime_;
    TempSettings settings_;
    Logger loggers_[2];
};

TEST_F(SessionTest, TwoLoggersConnectAndDownloadAtTheSameTime)
{
    for (Logger &l : loggers_)
        l.session->StartDeviceWatch();
    // Both sessions must hold a status before anything else can be checked, and starting the watch
    // does not provide one at once.
    ASSERT_TRUE(RunEventsUntil(
        [&] { return loggers_[0].session->HasCurrentStatus() && loggers_[1].session->HasCurrentStatus(); }, 30000));
    ASSERT_TRUE(BothIdle(20000));
    for (Logger &l : loggers_) {
        SCOPED_TRACE(l.serial.toStdString());
        EXPECT_EQ(l.session->BridgeIdentity().SerialNumber, l.serial);
        EXPECT_EQ(l.session->BridgeComPort(), l.number);
        EXPECT_EQ(l.session->CommandZEB().PortNumber, l.number);
        EXPECT_TRUE(l.ui.messages.isEmpty()) << l.ui.messages.join(" | ").toStdString();
    }

    // Both downloads are on the wire together.
    for (Logger &l : loggers_)
        l.session->StartJob(JobNumber::RecStopJob);
    // Starting a job returns with the job still running, so the two downloads overlap.
    EXPECT_TRUE(loggers_[0].session->JobRunning() && loggers_[1].session->JobRunning());
    ASSERT_TRUE(BothIdle(120000));
    for (Logger &l : loggers_) {
        SCOPED_TRACE(l.serial.toStdString());
        ASSERT_EQ(l.ui.windows.size(), 1u) << l.ui.messages.join(" | ").toStdString();
        EXPECT_EQ(l.ui.windows[0]->size(), l.points);
        // Progress is expected to have been reported exactly once, with the value 0.
        EXPECT_EQ(l.ui.progress, QList<int>{0});
        EXPECT_TRUE(l.emulator->State().downloaded);
        EXPECT_EQ(l.session->GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG, StatusCode::DOWNLOADED);
    }

    // One logger unplugged: only its session lets it go.
    loggers_[0].emulator->Stop();
    // Stopping one emulator removes its pseudo-terminal, while the other session stays connected
    // to its own bridge.
    ASSERT_TRUE(RunEventsUntil([&] { return loggers_[0].session->GetDeviceConnected() == 0; }, 5000));
    EXPECT_EQ(loggers_[1].session->GetDeviceConnected(), 1);
    EXPECT_EQ(loggers_[1].session->BridgeIdentity().SerialNumber, loggers_[1].serial);
}

TEST_F(SessionTest, ABoundSessionTakesOnlyItsOwnBridge)
{
    LoggerSession &second = *loggers_[1].session;
    // While bound, the scan gives 2, the same as this logger's number, and only port 2 is listed,
    // even though two emulators are running.
    EXPECT_EQ(second.ScanBridges(), 2);
    EXPECT_EQ(second.BridgeIdentity().SerialNumber, loggers_[1].serial);
    EXPECT_EQ(second.LoggerBridgePorts(), std::vector<int>{2});
    loggers_[1].emulator->Stop();
    EXPECT_EQ(second.ScanBridges(), 0);
    // The other logger's bridge is still there, but it is not this session's.
    second.Detach();
    // After Detach the scan still finds nothing, so detaching does not let the session pick up the
    // remaining logger's bridge.
    EXPECT_EQ(second.ScanBridges(), 0);
}

} // namespace
