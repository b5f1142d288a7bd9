// Comparisons of several loggers against a plain computation in whole seconds: the common
// period, per-logger figures, hot and cold spot and the spread between the loggers.

#include "data/logger_comparison.h"

#include "app/app_common.h"
#include "data/all_data.h"
#include "data/data_kind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN marks a missing reading; both CompareLoggers and Compute skip it via isnan.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
// Day turns whole seconds after this base into a day serial, e.g. Day(30) = 45413 + 30/86400.
constexpr double kBase = 45413.0; // 2024/05/01 00:00

// One synthetic logger: series kind, time of the first record, step between records, readings, and
// the interval its file states.
struct Logger {
    int kind = DataKindCode::TempC;
    int startSeconds = 0;
    int intervalSeconds = 10;
    std::vector<double> values;
    // The interval the file states: -1 the step between its records, 0 none.
    int statedSeconds = -1;
    // How long a reading stays in effect in the spread: the stated interval when it is positive,
    // else the step. In GapLongerThanTheInterval the middle logger records every 30 s but states
    // 10, so each reading expires 10 s after it.
    int Lifetime() const { return statedSeconds < 0 || statedSeconds == 0 ? intervalSeconds : statedSeconds; }
};

double Day(double seconds)
{
    return kBase + seconds / 86400;
}

std::shared_ptr<Class_AllData> MakeSet(const Logger &l)
{
    auto set = std::make_shared<Class_AllData>();
    // Only a stated interval of 0 leaves the interval fields unset; -1 writes the real step, and a
    // positive value is written even when it differs from the step.
    if (l.statedSeconds != 0) {
        set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = l.statedSeconds < 0 ? l.intervalSeconds : l.statedSeconds;
        set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    }
    set->DataValueAdd(std::make_shared<Class_OneData>(l.kind));
    for (std::size_t i = 0; i < l.values.size(); ++i) {
        // Record i lies at startSeconds + i*intervalSeconds, converted to a day serial.
        set->RecDate->AddOneData(Day(l.startSeconds + static_cast<double>(i) * l.intervalSeconds));
        set->DataType->AddOneData(i == 0 ? 1 : 0);
        set->DataValue(1)->AddOneData(l.values[i]);
    }
    return set;
}

// One table row. settleSeconds is added to the start of the common period after the optional
// from/to bounds, which are in seconds.
struct Case {
    const char *name;
    std::vector<Logger> loggers;
    SeriesLimits limits;
    int settleSeconds = 0;
    std::optional<int> fromSeconds = std::nullopt;
    std::optional<int> toSeconds = std::nullopt;
};

// The plain way: every figure by its own loop over whole-second times.
struct Plain {
    int from = 0, to = 0;
    struct Figures {
        int count = 0;
        double min = 0, max = 0, mean = 0;
        int minAt = 0, maxAt = 0;
        bool pass = false;
    };
    std::vector<Figures> loggers;
    // hot and cold stay -1 until a logger with readings is found; spreadAt is the instant of the
    // largest spread.
    int hot = -1, cold = -1;
    bool spreadValid = false;
    double spread = 0;
    int spreadAt = 0;
};

// Readings are converted into the first logger's unit, and only between Celsius and Fahrenheit;
// e.g. 75.2 °F in MixedUnits becomes (75.2-32)*5/9 = 24 °C.
double InFirstUnit(const Case &c, const Logger &l, double v)
{
    const int first = c.loggers.front().kind;
    if (l.kind == DataKindCode::TempF && first == DataKindCode::TempC)
        return (v - 32) * 5 / 9;
    if (l.kind == DataKindCode::TempC && first == DataKindCode::TempF)
        return v * 9 / 5 + 32;
    return v;
}

Plain Compute(const Case &c)
{
    Plain p;
    // The common period runs from the latest first record to the earliest last record. In
    // DifferentStartTimes the starts 0 and 30 give from = 30, and the ends 60 and 30+5*10 = 80
    // give to = 60.
    p.from = INT_MIN;
    p.to = INT_MAX;
    for (const Logger &l : c.loggers) {
        p.from = std::max(p.from, l.startSeconds);
        p.to = std::min(p.to, l.startSeconds + (static_cast<int>(l.values.size()) - 1) * l.intervalSeconds);
    }
    // The user bounds can only narrow the period, never widen it.
    if (c.fromSeconds)
        p.from = std::max(p.from, *c.fromSeconds);
    if (c.toSeconds)
        p.to = std::min(p.to, *c.toSeconds);
    // The settle time counts from the already narrowed start: SettleTime gives from = 20, and
    // FromAndTo gives the period 10..40.
    p.from += c.settleSeconds;
    std::vector<int> times;
    for (const Logger &l : c.loggers) {
        Plain::Figures f;
        double sum = 0;
        bool beyond = false;
        for (std::size_t i = 0; i < l.values.size(); ++i) {
            const int t = l.startSeconds + static_cast<int>(i) * l.intervalSeconds;
            if (t < p.from || t > p.to)
                continue;
            // A time is kept as a spread candidate before the NaN check, so a missing reading's
            // instant is still examined with the other loggers.
            times.push_back(t);
            if (std::isnan(l.values[i]))
                continue;
            const double v = InFirstUnit(c, l, l.values[i]);
            // Strict comparisons keep the first time of equal extremes.
            if (f.count == 0 || v > f.max) { f.max = v; f.maxAt = t; }
            if (f.count == 0 || v < f.min) { f.min = v; f.minAt = t; }
            sum += v;
            ++f.count;
            // The limits are compared with a 1e-9 tolerance, so a reading exactly at a limit
            // passes.
            beyond = beyond || (c.limits.high && v > *c.limits.high + 1e-9) || (c.limits.low && v < *c.limits.low - 1e-9);
        }
        f.mean = f.count ? sum / f.count : 0;
        // A logger with no readings in the period fails, as in LoggerWithoutReadings.
        f.pass = f.count > 0 && !beyond;
        p.loggers.push_back(f);
    }
    // Hot has the greatest maximum, with ties broken by the higher mean; cold has the least
    // minimum, with ties broken by the lower mean; a further tie keeps the earlier logger. In
    // HotAndColdTies the maxima 30/30/29 with means 20/21.67/18 make logger 1 hot, and the equal
    // minima of 10 make logger 2 cold.
    for (int i = 0; i < static_cast<int>(p.loggers.size()); ++i) {
        const auto &f = p.loggers[static_cast<std::size_t>(i)];
        if (f.count == 0)
            continue;
        auto at = [&](int k) { return p.loggers[static_cast<std::size_t>(k)]; };
        if (p.hot < 0 || f.max > at(p.hot).max || (f.max == at(p.hot).max && f.mean > at(p.hot).mean))
            p.hot = i;
        if (p.cold < 0 || f.min < at(p.cold).min || (f.min == at(p.cold).min && f.mean < at(p.cold).mean))
            p.cold = i;
    }
    // Sorting puts candidate instants in time order; duplicates from several loggers are harmless
    // because a spread must be strictly larger to replace the one kept.
    std::sort(times.begin(), times.end());
    for (int t : times) {
        std::vector<double> now;
        for (const Logger &l : c.loggers) {
            // The reading in effect at t is the logger's last record at or before t, unless it is
            // older than Lifetime or missing.
            int last = -1;
            for (std::size_t i = 0; i < l.values.size(); ++i)
                if (l.startSeconds + static_cast<int>(i) * l.intervalSeconds <= t)
                    last = static_cast<int>(i);
            if (last < 0 || t - (l.startSeconds + last * l.intervalSeconds) > l.Lifetime() ||
                std::isnan(l.values[static_cast<std::size_t>(last)]))
                continue;
            now.push_back(InFirstUnit(c, l, l.values[static_cast<std::size_t>(last)]));
        }
        // A spread needs at least two loggers with a reading in effect.
        if (now.size() < 2)
            continue;
        const double s = *std::max_element(now.begin(), now.end()) - *std::min_element(now.begin(), now.end());
        // Because times are ascending and only a spread larger by more than 1e-9 replaces the kept
        // one, spreadAt is the earliest instant of the largest spread.
        if (!p.spreadValid || s > p.spread + 1e-9) {
            p.spreadValid = true;
            p.spread = s;
            p.spreadAt = t;
        }
    }
    return p;
}

class LoggerComparisonCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(LoggerComparisonCases, AgreeWithAPlainComputation)
{
    const Case &c = GetParam();
    std::vector<ComparisonInput> inputs;
    for (std::size_t i = 0; i < c.loggers.size(); ++i)
        inputs.push_back({MakeSet(c.loggers[i]), QStringLiteral("f%1.csv").arg(i), QStringLiteral("L%1").arg(i)});
    ComparisonOptions options;
    options.limits = c.limits;
    options.settleSeconds = c.settleSeconds;
    // Bounds are passed to CompareLoggers as day serials.
    if (c.fromSeconds)
        options.from = Day(*c.fromSeconds);
    if (c.toSeconds)
        options.to = Day(*c.toSeconds);
    const ComparisonResult r = CompareLoggers(inputs, options);
    const Plain p = Compute(c);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_NEAR(r.from, Day(p.from), 1e-9);
    EXPECT_NEAR(r.to, Day(p.to), 1e-9);
    ASSERT_EQ(r.loggers.size(), p.loggers.size());
    for (std::size_t i = 0; i < p.loggers.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &got = r.loggers[i];
        const auto &want = p.loggers[i];
        EXPECT_EQ(got.stats.count, want.count);
        EXPECT_EQ(got.pass, want.pass);
        // Extremes and their times are compared only for loggers that have readings.
        if (want.count == 0)
            continue;
        EXPECT_NEAR(got.stats.min, want.min, 1e-9);
        EXPECT_NEAR(got.stats.max, want.max, 1e-9);
        EXPECT_NEAR(got.stats.mean, want.mean, 1e-9);
        EXPECT_NEAR(got.minTime, Day(want.minAt), 1e-9);
        EXPECT_NEAR(got.maxTime, Day(want.maxAt), 1e-9);
    }
    EXPECT_EQ(r.hot, p.hot);
    EXPECT_EQ(r.cold, p.cold);
    EXPECT_EQ(r.spreadValid, p.spreadValid);
    if (p.spreadValid) {
        EXPECT_NEAR(r.spreadMax, p.spread, 1e-9);
        EXPECT_NEAR(r.spreadTime, Day(p.spreadAt), 1e-9);
    }
    // The overall verdict passes only when every logger passes.
    bool all = true;
    for (const auto &f : p.loggers)
        all = all && f.pass;
    EXPECT_EQ(r.pass, all);
}

using L = Logger;
const int C = DataKindCode::TempC;
const int F = DataKindCode::TempF;

// Each Case name becomes the test name; fields run name, loggers, limits, settle seconds, from,
// to, and each L is kind, start, step, readings and an optional stated interval.
INSTANTIATE_TEST_SUITE_P(
    Table, LoggerComparisonCases,
    ::testing::Values(
        Case{"EqualTimestamps", {L{C, 0, 10, {20, 21, 22, 23}}, L{C, 0, 10, {19, 23, 20, 20}}}, {}},
        // The loggers run side by side for 30..60 s only; rows are not aligned by number.
        Case{"DifferentStartTimes", {L{C, 0, 10, {20, 21, 22, 23, 24, 25, 26}}, L{C, 30, 10, {10, 11, 12, 13, 14, 15}}}, {}},
        // 10 s against 25 s: the slower logger's reading stays in effect between its records.
        Case{"DifferentIntervals", {L{C, 0, 10, {20, 21, 22, 28, 24, 25, 26, 27, 20, 21, 22}}, L{C, 5, 25, {18, 19, 17, 16}}}, {}},
        // A reading older than the logger's interval is in effect no longer.
        // The middle logger states 10 s but records every 30 s: between its records it has no value.
        Case{"GapLongerThanTheInterval",
             {L{C, 0, 10, {20, 21, 22, 23, 24, 25}}, L{C, 0, 30, {10, 30}, 10}, L{C, 5, 10, {19, 19, 19, 19, 19}}}, {}},
        // Without a stated interval a reading lasts as long as the file's step between records.
        Case{"IntervalNotStated", {L{C, 0, 60, {20, 21, 22, 23, 24}, 0}, L{C, 30, 60, {18, 30, 19, 17}, 0}}, {}},
        Case{"MissingValue", {L{C, 0, 10, {20, kMissing, 35, 21}}, L{C, 0, 10, {19, 10, kMissing, 20}}}, {}},
        Case{"SettleTime", {L{C, 0, 10, {40, 30, 22, 21, 22, 23}}, L{C, 0, 10, {0, 10, 19, 20, 20, 21}}}, {}, 20},
        Case{"FromAndTo", {L{C, 0, 10, {40, 30, 22, 21, 22, 23}}, L{C, 0, 10, {0, 10, 19, 20, 20, 21}}}, {}, 0, 10, 40},
        Case{"Limits", {L{C, 0, 10, {2, 3, 9, 4}}, L{C, 0, 10, {3, 4, 5, 6}}, L{C, 0, 10, {1.5, 3, 4, 5}}}, {2.0, 8.0}},
        Case{"FahrenheitFiles", {L{F, 0, 10, {68, 70, 72}}, L{F, 0, 10, {65, 75, 71}}}, {60.0, 74.0}},
        Case{"MixedUnits", {L{C, 0, 10, {20, 21, 22}}, L{F, 0, 10, {68, 75.2, 71.6}}}, {18.0, 23.0}},
        // Equal maxima: the higher mean is the hot spot; equal minima: the lower mean is cold.
        Case{"HotAndColdTies", {L{C, 0, 10, {30, 20, 10}}, L{C, 0, 10, {30, 25, 10}}, L{C, 0, 10, {29, 15, 10}}}, {}},
        Case{"LoggerWithoutReadings", {L{C, 0, 10, {20, 21, 22}}, L{C, 0, 10, {kMissing, kMissing, kMissing}}}, {}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(LoggerComparison, RefusesWhatCannotBeCompared)
{
    // a covers 0..10 s and b covers 100..110 s, so they never overlap; h has only a humidity
    // series.
    const auto a = MakeSet({C, 0, 10, {20, 21}});
    const auto b = MakeSet({C, 100, 10, {20, 21}});
    const auto h = MakeSet({DataKindCode::Humidity, 0, 10, {50, 51}});
    // A single logger is refused.
    EXPECT_FALSE(CompareLoggers({{a, QStringLiteral("a.csv"), {}}}, {}).ok());
    EXPECT_EQ(CompareLoggers({{a, QStringLiteral("a.csv"), {}}, {b, QStringLiteral("b.csv"), {}}}, {}).error,
              QStringLiteral("the loggers have no common period"));
    EXPECT_EQ(CompareLoggers({{a, QStringLiteral("a.csv"), {}}, {h, QStringLiteral("h.csv"), {}}}, {}).error,
              QStringLiteral("h.csv has no temperature series"));
    ComparisonOptions humidity;
    // Choosing the humidity series, FindComparisonSeries gives its 1-based index, 1 in h, and 0
    // where no such series exists.
    humidity.series = ComparisonSeries::FromText(QStringLiteral("humidity"));
    EXPECT_EQ(FindComparisonSeries(*h, humidity.series), 1);
    EXPECT_EQ(FindComparisonSeries(*a, humidity.series), 0);
}

} // namespace
