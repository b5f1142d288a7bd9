// The device watch: scanning the bridges, attaching the logger's and detaching when it is gone.

#include "engine_fixture.h"

#include "app/app_common.h"
#include "app/lang.h"

using WatchTest = LinkTest;

// With no emulator running, a scan counts no bridge and a watch tick leaves the session detached,
// so a later attach in this test can only come from the emulator.
TEST_F(WatchTest, NothingHappensWithoutTheLoggersBridge)
{
    EXPECT_EQ(Session().ScanBridges(), 0);
    Session().DeviceWatch();
    EXPECT_EQ(Session().GetDeviceConnected(), 0);

    // A bridge whose serial number lacks the mark is no logger's: left alone on every tick.
    StartEmulator(1, QStringLiteral("FT12AB34"));
    // Two ticks show that the unmarked bridge is skipped on every scan and not just the first one.
    // The emulator must receive no command at all, so the session never even tried to talk to it.
    for (int tick = 0; tick < 2; ++tick) {
        EXPECT_EQ(Session().ScanBridges(), 0);
        Session().DeviceWatch();
    }
    EXPECT_EQ(Session().GetDeviceConnected(), 0);
    EXPECT_TRUE(Session().BridgeIdentity().SerialNumber.isEmpty());
    EXPECT_EQ(emulator->CommandsReceived(), 0);
}

TEST_F(WatchTest, AttachThenDetachWhenTheBridgeIsPulledOut)
{
    // The emulator's name is set before the first tick. The recognition name checked after idle
    // must then come from the status the attach read from the logger.
    StartEmulator(3).State().name = "WXYZ";
    Session().DeviceWatch();
    EXPECT_EQ(Session().GetDeviceConnected(), 1);
    const auto &bridge = Session().BridgeIdentity();
    // The identity is the emulator's default serial and description, and the port equals the
    // bridge number 3 given to StartEmulator.
    EXPECT_EQ(bridge.SerialNumber, "ZEB0E001");
    EXPECT_EQ(bridge.Description, "VN480-TH emulator");
    EXPECT_EQ(bridge.ComPortNumber, 3);
    EXPECT_EQ(Session().BridgeComPort(), 3);
    // The recognition name is checked only after the background jobs settle, once the attach's
    // status read has reached the session.
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Session().GetStatusCopy().HARDSTAT_RECOGNITION_NAME, "WXYZ");

    // While the logger is known a tick only counts the bridges.
    EXPECT_EQ(Session().ScanBridges(), 1);

    // The redraw count is taken before the bridge vanishes, so the detach itself must raise it.
    const int redraws = ui.redraws;
    emulator->Stop();
    Session().DeviceWatch();
    EXPECT_EQ(Session().GetDeviceConnected(), 0);
    EXPECT_TRUE(Session().BridgeIdentity().SerialNumber.isEmpty());
    EXPECT_EQ(Session().BridgeComPort(), 0);
    // The detach ends the real-time display exactly once and leaves the main window enabled.
    EXPECT_EQ(realTime.ends, 1);
    EXPECT_GT(ui.redraws, redraws);
    EXPECT_TRUE(ui.mainEnabled);
    // The last status stays shown; the jobs start from a fresh record.
    EXPECT_EQ(Session().GetStatusCopy().HARDSTAT_RECOGNITION_NAME, "WXYZ");
    // The shown status keeps "WXYZ", but the record the command object builds into is reset, so
    // its recognition name is unset.
    EXPECT_FALSE(Session().CommandZEB().BuildingStatus.HARDSTAT_RECOGNITION_NAME);
}

TEST_F(WatchTest, DetachesWhenTheLoggersBridgeIsGoneThoughOtherBridgesRemain)
{
    const struct {
        const char *what;
        const char *remainingSerial;
    } cases[] = {
        {"an adapter of other equipment stays plugged in", "FT12AB34"},
        {"another logger's bridge stays plugged in", "ZEB0E002"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the fixture by hand, so it starts detached with fresh counters and no
        // emulator from the case before.
        TearDown();
        SetUp();
        StartEmulator(2);
        Session().DeviceWatch();
        ASSERT_EQ(Session().GetDeviceConnected(), 1);
        ASSERT_TRUE(WaitForIdle());

        // A second emulator is started as bridge 1 with the case's serial and throttling off. The
        // next tick must keep the attached logger.
        EmulatorOptions options;
        options.throttle = false;
        options.number = 1;
        options.serial = QString::fromLatin1(c.remainingSerial);
        LoggerEmulator remaining(options);
        ASSERT_TRUE(remaining.Start());
        Session().DeviceWatch();
        EXPECT_EQ(Session().GetDeviceConnected(), 1) << "a second bridge is no reason to detach";

        emulator->Stop();
        // The count is read after Stop but before the tick, so exactly one more end must come from
        // this detach, even though a bridge remains.
        const int ends = realTime.ends;
        Session().DeviceWatch();
        EXPECT_EQ(Session().GetDeviceConnected(), 0);
        EXPECT_TRUE(Session().BridgeIdentity().SerialNumber.isEmpty());
        EXPECT_EQ(realTime.ends, ends + 1);
        ASSERT_TRUE(WaitForIdle());
        remaining.Stop();
    }
}

TEST_F(WatchTest, StatusRecordsTravelAsCopies)
{
    // The setting status travels by value. Changing the local record after the set, or changing
    // the returned copy, never reaches the stored record, so the slope stays 2.0 throughout.
    Class_HardStatus settings;
    settings.HARDSTAT_RECOGNITION_NAME = "ABCD";
    settings.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Slope = 2.0;
    Session().SetSettingStatus(settings);
    settings.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Slope = 3.0;
    Class_HardStatus copy = Session().GetSettingStatus();
    EXPECT_DOUBLE_EQ(copy.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Slope, 2.0);
    copy.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Slope = 4.0;
    EXPECT_DOUBLE_EQ(Session().GetSettingStatus().HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Slope, 2.0);

    const int redraws = ui.redraws;
    // There is no current status until SetCurrentStatus, which triggers exactly one redraw.
    EXPECT_FALSE(Session().HasCurrentStatus());
    Session().SetCurrentStatus(settings);
    EXPECT_EQ(ui.redraws, redraws + 1);
    EXPECT_EQ(Session().GetStatusCopy().HARDSTAT_RECOGNITION_NAME, "ABCD");
}

TEST_F(WatchTest, DownloadProgressRunsThroughItsPhases)
{
    QString text;
    // Beginning phase 0 disables the main window and reports value 0 with that phase's text.
    // Ending re-enables the window and counts one progress end.
    Session().BeginProgress(0);
    EXPECT_FALSE(ui.mainEnabled);
    EXPECT_EQ(Session().ProgressValue(&text), 0);
    EXPECT_EQ(text, Lang().LANG_0046());
    Session().EndProgress();
    EXPECT_TRUE(ui.mainEnabled);
    EXPECT_EQ(ui.progressEnds, 1);
}
