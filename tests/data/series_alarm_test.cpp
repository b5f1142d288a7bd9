// Alarms with a delay and a hysteresis, fed reading by reading.

#include "data/series_alarm.h"

#include "data/data_kind.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Change = SeriesAlarm::Change;

struct AlarmCase {
    const char *name;
    SeriesLimits limits;
    AlarmSettings settings;
    std::vector<double> values; // one every 10 s
    // The readings (0-based) at which an alarm starts and ends.
    std::vector<int> starts;
    std::vector<int> ends;
};

class SeriesAlarmCases : public ::testing::TestWithParam<AlarmCase>
{};

TEST_P(SeriesAlarmCases, StartsAfterTheDelayAndEndsWithTheHysteresis)
{
    const AlarmCase &c = GetParam();
    SeriesAlarm alarm(c.limits, c.settings);
    std::vector<int> starts, ends;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        const Change change = alarm.Feed(10.0 * static_cast<double>(i), c.values[i]);
        if (change == Change::Started)
            starts.push_back(static_cast<int>(i));
        if (change == Change::Ended)
            ends.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(ends, c.ends);
}

const double nan = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Table, SeriesAlarmCases,
    ::testing::Values(
        AlarmCase{"NoDelayStartsAtOnce", {std::nullopt, 30.0}, {0, 0}, {29, 31, 29}, {1}, {2}},
        AlarmCase{"AtTheLimitIsInside", {10.0, 30.0}, {0, 0}, {30, 10, 30}, {}, {}},
        // A door open for 50 s with a 60 s delay raises nothing.
        AlarmCase{"ShortExcursionIgnored", {std::nullopt, 30.0}, {60, 0}, {29, 31, 32, 33, 34, 35, 29, 29}, {}, {}},
        // Beyond from reading 1 (10 s): 60 s later is reading 7.
        AlarmCase{"StartsWhenTheDelayHasPassed", {std::nullopt, 30.0}, {60, 0}, {29, 31, 31, 31, 31, 31, 31, 31, 29},
                  {7}, {8}},
        // Back inside for one reading restarts the delay.
        AlarmCase{"DelayRestartsAfterADip", {std::nullopt, 30.0}, {20, 0}, {31, 31, 29, 31, 31, 31}, {5}, {}},
        // Ends only once 2 below the upper limit.
        AlarmCase{"HysteresisHoldsTheAlarmHigh", {std::nullopt, 30.0}, {0, 2}, {31, 29.5, 28.5, 28, 31}, {0, 4}, {3}},
        AlarmCase{"HysteresisHoldsTheAlarmLow", {5.0, std::nullopt}, {0, 1}, {4, 5.5, 6, 4.9}, {0, 3}, {2}},
        AlarmCase{"LowAndHighEachOnce", {5.0, 30.0}, {0, 0.5}, {4, 5.6, 31, 29.4}, {0, 2}, {1, 3}},
        AlarmCase{"MissingReadingsChangeNothing", {std::nullopt, 30.0}, {10, 0}, {31, nan, 31, nan, 20}, {2}, {4}},
        AlarmCase{"NoLimitsNoAlarm", {}, {0, 0}, {-100, 100}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AlarmSettingsStore, DelayAndHysteresisAreKeptPerKindAndSharedByBothTemperatureUnits)
{
    TempSettings settings;
    const Class_DataKind celsius(DataKindCode::TempC), fahrenheit(DataKindCode::TempF), humidity(DataKindCode::Humidity);
    EXPECT_EQ(LoadAlarmSettings(celsius), (AlarmSettings{0, 0}));
    SaveAlarmSettings(celsius, {300, 0.5});
    SaveAlarmSettings(humidity, {60, 3});
    EXPECT_EQ(LoadAlarmSettings(celsius), (AlarmSettings{300, 0.5}));
    // A difference of 0.5 K is 0.9 °F.
    EXPECT_EQ(LoadAlarmSettings(fahrenheit), (AlarmSettings{300, 0.9}));
    EXPECT_EQ(LoadAlarmSettings(humidity), (AlarmSettings{60, 3}));
    // Nonsense is stored as none.
    SaveAlarmSettings(humidity, {-5, nan});
    EXPECT_EQ(LoadAlarmSettings(humidity), (AlarmSettings{0, 0}));
}

} // namespace
