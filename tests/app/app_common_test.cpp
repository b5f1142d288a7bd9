/*
 * Checks the shared application helpers: status texts looked up by code, the program name and
 * version text, the temperature mode kept in the settings, Celsius and Fahrenheit conversion, the
 * interval combo lists and the millisecond wait. The mode test writes the TempMode setting by hand
 * and reads it back through GetTempMode, all under a TempSettings object. The wait tests swap the
 * process clock through a ScopedPlatformContext, so WaitMs can be fed a clock that crosses the
 * 32-bit wrap.
 */
#include "app/app_common.h"
#include "app/platform_context.h"
#include "support/event_wait.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "support/temp_settings.h"

#include <QTimer>

#include <gtest/gtest.h>

TEST(AppCommon, StatusTexts)
{
    EXPECT_EQ(StatusText(StatusCode::SECOND), QStringLiteral("秒"));
    EXPECT_EQ(StatusText(StatusCode::RESERVING), QStringLiteral("予約登録中"));
    EXPECT_EQ(StatusText(StatusCode::ms), QStringLiteral("ms"));
    // An empty optional reads as the not-set text, while codes outside the table, such as 19 and
    // -1, give an empty string.
    EXPECT_EQ(StatusText(std::nullopt), QStringLiteral("未設定"));
    EXPECT_TRUE(StatusText(19).isEmpty());
    EXPECT_TRUE(StatusText(-1).isEmpty());
}

TEST(AppCommon, NamesAndVersion)
{
    EXPECT_EQ(AppName(), QStringLiteral("VN480-TH Controller"));
    // The version text is "v", the major number, a dot, then the minor and revision digits run
    // together: 2, 1, 3 gives v2.13 and 1, 0, 5 gives v1.05.
    EXPECT_EQ(AppVersionText(2, 1, 3), QStringLiteral("v2.13"));
    EXPECT_EQ(AppVersionText(1, 0, 5), QStringLiteral("v1.05"));
    EXPECT_EQ(AppTitleWithVersion(), AppName() + QStringLiteral(" ") + AppVersionText());
    EXPECT_EQ(CompanyName(), QStringLiteral("ゼブ株式会社"));
}

TEST(AppCommon, TempModeReadings)
{
    TempSettings settings;
    EXPECT_EQ(GetTempMode(), 0); // missing
    // Only a stored value that reads as 1, with blanks around it allowed, gives mode 1. The values
    // 2, -1, junk and an empty text all fall back to 0.
    struct Case {
        const char *stored;
        int mode;
    } cases[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"junk", 0}, {"", 0}, {" 1 ", 1}, {"-1", 0}};
    for (const Case &c : cases) {
        WriteSetting(AppName(), AppName(), QStringLiteral("TempMode"), QString::fromLatin1(c.stored));
        EXPECT_EQ(GetTempMode(), c.mode) << c.stored;
    }
    // SaveTempMode writes the text "1" under the same section and key that the loop above wrote by
    // hand.
    SaveTempMode(1);
    EXPECT_EQ(ReadSetting(AppName(), AppName(), QStringLiteral("TempMode"), {}), QStringLiteral("1"));
    EXPECT_EQ(GetTempMode(), 1);
}

TEST(AppCommon, TemperatureConversions)
{
    // At -40 both scales agree. The reverse direction is compared with a tolerance rather than
    // exactly.
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(35), 95);
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(-40), -40);
    EXPECT_NEAR(FahrenheitToCelsius(95), 35, 1e-12);
    EXPECT_NEAR(FahrenheitToCelsius(32), 0, 1e-12);
}

TEST(AppCommon, IntervalLists)
{
    QStringList list{QStringLiteral("old")};
    // Filling replaces the list's old entry. Mode 0 gives 58 entries of seconds, 2 to 59, and mode
    // 1 gives 240 entries of minutes, 1 to 240.
    IntervalComboFill(list, 0);
    ASSERT_EQ(list.size(), 58);
    EXPECT_EQ(list.first(), QStringLiteral("2秒"));
    EXPECT_EQ(list.last(), QStringLiteral("59秒"));
    IntervalComboFill(list, 1);
    ASSERT_EQ(list.size(), 240);
    EXPECT_EQ(list.first(), QStringLiteral("1分"));
    EXPECT_EQ(list.last(), QStringLiteral("240分"));
}

namespace {
// A clock that advances by a fixed step on every reading, starting just below the wrap.
class SteppingClock : public IClock
{
public:
    // Each reading adds 1 ms, so the reading count is also the elapsed time. Starting at
    // 0xFFFFFFF0, the 16th reading wraps to 0.
    explicit SteppingClock(std::uint32_t start) : now_(start) {}
    std::uint32_t NowMs() override
    {
        ++reads;
        return now_ += 1;
    }
    int reads = 0;

private:
    std::uint32_t now_;
};
} // namespace

TEST(Wait, SurvivesClockWrapAndRunsEvents)
{
    SteppingClock clock(0xFFFFFFF0u);
    bool fired = false;
    {
        PlatformContext context = CurrentPlatformContext();
        context.clock = &clock;
        ScopedPlatformContext scope(context);
        QTimer::singleShot(0, [&] { fired = true; });
        // The zero-delay timer can fire only if WaitMs runs queued events while it waits.
        WaitMs(40); // crosses the 32-bit wrap after 16 ms
    }
    EXPECT_TRUE(fired);
    // 40 ms of one-millisecond steps take at least 40 readings after the first one. Fewer than 100
    // readings shows that the wait ended soon after the wrap instead of waiting out the wrapped
    // difference.
    EXPECT_GE(clock.reads, 41);
    EXPECT_LT(clock.reads, 100); // an unsigned comparison would wait ~49 days
}

TEST(Wait, RealClockWaitsAtLeastTheTime)
{
    // Uses the real clock, and ElapsedMs takes the difference between two readings.
    const std::uint32_t start = Clock().NowMs();
    WaitMs(20);
    EXPECT_GE(ElapsedMs(start, Clock().NowMs()), 20);
}
