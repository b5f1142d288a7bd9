// vn480ctl limits: the stored limits and alarm settings the windows use.

#include "support/temp_runtime_dir.h"
#include "support/temp_settings.h"
#include "ctl_runner.h"

#include "app/app_common.h"
#include "data/data_kind.h"
#include "data/series_alarm.h"
#include "data/series_limits.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Fixture whose runs all go through the limits command, with their own runtime, settings and home
// folders.
class CtlLimits : public ::testing::Test
{
protected:
    // Prepends "limits" to the given arguments; no working folder is passed.
    CtlRun Run(const QStringList &args) { return RunCtl(QStringList{"limits"} + args, CtlEnv(runtime_.path(), settings_.path(), home_.path())); }
    TempRuntimeDir runtime_;
    TempSettings settings_;
    QTemporaryDir home_;
};

TEST_F(CtlLimits, SetsWhatTheWindowsReadAndShowsIt)
{
    // 5m is 300 s, as the AlarmSettings check below confirms.
    CtlRun r = Run({"temperature", "--low", "2", "--high", "8", "--delay", "5m", "--hysteresis", "0.5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("high 8")) << r.out.toStdString();
    const Class_DataKind celsius(DataKindCode::TempC);
    // Read back in this process with the app's own loaders, the same way the windows read them.
    EXPECT_EQ(LoadSeriesLimits(celsius), (SeriesLimits{2.0, 8.0}));
    EXPECT_EQ(LoadAlarmSettings(celsius), (AlarmSettings{300, 0.5}));

    // --no-low clears only the lower limit, and the high of 8 stays. A bare 90 means 90 seconds.
    r = Run({"temperature", "--no-low", "--delay", "90"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(LoadSeriesLimits(celsius), (SeriesLimits{std::nullopt, 8.0}));
    EXPECT_EQ(LoadAlarmSettings(celsius).delaySeconds, 90);

    // Shown in the unit the windows use: Fahrenheit once they show it.
    SaveTempMode(1);
    r = Run({});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("high 46.4")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("hysteresis 0.9")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("delay 90s")) << r.out.toStdString();
    // Resets the setting, so later tests see Celsius again.
    SaveTempMode(0);
}

TEST_F(CtlLimits, BadInputIsAUsageErrorAndChangesNothing)
{
    // A known humidity upper limit of 80, so it can be checked as unchanged after every rejected
    // case.
    ASSERT_EQ(Run({"humidity", "--high", "80"}).exitCode, 0);
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"pressure"}, "not a kind"},
        {{"--high", "3"}, "name the kind"},
        {{"humidity", "--low", "90"}, "below the upper limit"},
        {{"humidity", "--low", "x"}, "takes a number"},
        {{"humidity", "--low", "1", "--no-low"}, "contradict"},
        {{"humidity", "--delay", "soon"}, "duration"},
        {{"humidity", "--hysteresis", "-1"}, "0 or more"},
    };
    // Each bad case must exit 2 and name its problem on stderr.
    for (const auto &c : cases) {
        const CtlRun r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // After all the rejected cases, humidity still has no lower limit and an upper limit of 80.
    EXPECT_EQ(LoadSeriesLimits(Class_DataKind(DataKindCode::Humidity)), (SeriesLimits{std::nullopt, 80.0}));
}

} // namespace
