// Statistics of a value series against a plain recomputation, the mean kinetic temperature
// against hand-computed values, the incremental follower and the saved limits per kind.

#include "data/series_statistics.h"

#include "app/app_common.h"
#include "data/all_data.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN is a missing value; neither the code under test nor Recompute counts it.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// A set of one series of `kind` with one record every 10 seconds.
std::shared_ptr<Class_AllData> MakeSet(int kind, const std::vector<double> &values)
{
    // Each record is 10 s after the last, and the set states the same 10 s interval, so each
    // record above or below a limit is worth exactly 10 s.
    auto set = std::make_shared<Class_AllData>();
    set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = 10;
    set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    set->DataValueAdd(std::make_shared<Class_OneData>(kind));
    for (std::size_t i = 0; i < values.size(); ++i) {
        set->RecDate->AddOneData(45413.0 + static_cast<double>(i) * 10 / 86400);
        set->DataType->AddOneData(i == 0 ? 1 : 0);
        set->DataValue(1)->AddOneData(values[i]);
    }
    return set;
}

// The same figures the obvious way: one pass per figure over the values that are present.
struct Expected {
    // maxAt and minAt hold 1-based record numbers, matching maxRecord and minRecord.
    int count = 0, above = 0, below = 0, aboveRuns = 0, belowRuns = 0, maxAt = 0, minAt = 0;
    double max = 0, min = 0, mean = 0;
};
Expected Recompute(const std::vector<double> &values, const SeriesLimits &l)
{
    Expected e;
    std::vector<int> present;
    // present keeps the 1-based numbers of non-missing records; the run count walks only these, so
    // a NaN between two readings beyond a limit does not split an excursion.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i]))
            present.push_back(static_cast<int>(i) + 1);
    double sum = 0;
    for (int r : present) {
        const double v = values[static_cast<std::size_t>(r - 1)];
        if (e.count == 0 || v > e.max) { e.max = v; e.maxAt = r; }
        if (e.count == 0 || v < e.min) { e.min = v; e.minAt = r; }
        ++e.count;
        sum += v;
    }
    e.mean = e.count ? sum / e.count : 0;
    // records counts the readings beyond the limit, and count counts a new excursion on each entry
    // into a run. In TiesAtTheLimitsAreWithin, 25.01 and then 26, 27 exceed 25.0, giving 3 records
    // in 2 runs.
    auto runs = [&](auto beyond, int &records, int &count) {
        bool inside = false;
        for (int r : present) {
            const bool b = beyond(values[static_cast<std::size_t>(r - 1)]);
            records += b;
            count += b && !inside;
            inside = b;
        }
    };
    // Both tests are strict, so a value exactly at a limit is within.
    runs([&](double v) { return l.high && v > *l.high; }, e.above, e.aboveRuns);
    runs([&](double v) { return l.low && v < *l.low; }, e.below, e.belowRuns);
    return e;
}

struct Case {
    const char *name;
    int kind;
    std::vector<double> values;
    SeriesLimits limits;
};

class SeriesStatisticsCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(SeriesStatisticsCases, AgreeWithAPlainRecomputation)
{
    const Case &c = GetParam();
    const auto set = MakeSet(c.kind, c.values);
    const SeriesStatistics s = ComputeSeriesStatistics(*set, 1, c.limits);
    const Expected e = Recompute(c.values, c.limits);
    EXPECT_EQ(s.count, e.count);
    EXPECT_DOUBLE_EQ(s.max, e.max);
    EXPECT_EQ(s.maxRecord, e.maxAt);
    EXPECT_DOUBLE_EQ(s.min, e.min);
    EXPECT_EQ(s.minRecord, e.minAt);
    EXPECT_NEAR(s.mean, e.mean, 1e-9);
    EXPECT_EQ(s.aboveRecords, e.above);
    EXPECT_EQ(s.aboveExcursions, e.aboveRuns);
    // With even 10 s spacing the time beyond a limit is records times 10, the last record also
    // counting one full interval.
    EXPECT_DOUBLE_EQ(s.aboveSeconds, e.above * 10.0);
    EXPECT_EQ(s.belowRecords, e.below);
    EXPECT_EQ(s.belowExcursions, e.belowRuns);
    EXPECT_DOUBLE_EQ(s.belowSeconds, e.below * 10.0);
    // With no readings at all the within-limits share is 100.
    EXPECT_NEAR(s.WithinPercent(), e.count ? 100.0 * (e.count - e.above - e.below) / e.count : 100, 1e-9);

    // Followed one record at a time, the figures are the same.
    const auto grown = MakeSet(c.kind, {});
    // The follower starts on an empty set with one limits entry per series, then Update follows
    // each one-record DataAdd; its figures must match the full computation.
    DataSetStatistics follower;
    follower.Reset(*grown, {c.limits});
    for (double v : c.values) {
        grown->DataAdd(*MakeSet(c.kind, {v}));
        follower.Update(*grown);
    }
    const SeriesStatistics f = follower.Series(1);
    EXPECT_EQ(f.count, s.count);
    EXPECT_EQ(f.aboveExcursions, s.aboveExcursions);
    EXPECT_EQ(f.belowExcursions, s.belowExcursions);
    EXPECT_EQ(f.maxRecord, s.maxRecord);
    EXPECT_NEAR(f.mean, s.mean, 1e-9);
    // MKT must be present in both results or in neither.
    EXPECT_EQ(f.mkt.has_value(), s.mkt.has_value());
    if (f.mkt) {
        EXPECT_NEAR(*f.mkt, *s.mkt, 1e-9);
    }
}

// A set with records at `seconds` after a start, and an interval line of `interval` seconds
// (none when 0).
std::shared_ptr<Class_AllData> MakeTimedSet(int interval, const std::vector<double> &seconds,
                                            const std::vector<double> &values)
{
    auto set = std::make_shared<Class_AllData>();
    if (interval > 0) {
        set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = interval;
        set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    }
    set->DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::TempC));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Records lie at the given seconds after the base day, so the spacing can be uneven.
        set->RecDate->AddOneData(45413.0 + seconds[i] / 86400);
        set->DataType->AddOneData(i == 0 ? 1 : 0);
        set->DataValue(1)->AddOneData(values[i]);
    }
    return set;
}

// Time above `high` the plain way: each record above lasts until the next record; the last
// one, and one before a gap of more than two intervals, one interval (without an interval,
// the last lasts as long as the step before it).
double PlainSecondsAbove(int interval, const std::vector<double> &seconds, const std::vector<double> &values,
                         double high)
{
    // Tracing the first case (interval 2): records at 0, 2 and 5 give 2+3+1, the one at 6 is not
    // above, 20 and 22 give 2+1, and the last adds the 2 s interval, 11 in all. In the third case
    // the 490 s step exceeds 2*10 and counts as 10, giving 40.
    double total = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]) || values[i] <= high)
            continue;
        double t = 0;
        if (i + 1 < values.size())
            t = seconds[i + 1] - seconds[i];
        else
            t = interval > 0 ? interval : (i > 0 ? seconds[i] - seconds[i - 1] : 0);
        // The cap applies only when an interval is stated.
        if (interval > 0 && t > 2.0 * interval)
            t = interval;
        total += t;
    }
    return total;
}

TEST(SeriesStatistics, TimeAboveComesFromTheRecordTimes)
{
    struct TimedCase {
        const char *what;
        int interval;
        std::vector<double> seconds;
        std::vector<double> values;
        double expected;
    };
    const TimedCase cases[] = {
        {"real-time readings that came late", 2, {0, 2, 5, 6, 20, 22, 23}, {26, 26, 26, 24, 26, 26, 26}, 11},
        {"a file without an interval line", 0, {0, 60, 130, 200}, {30, 30, 20, 30}, 200},
        {"a gap in the data is not time above", 10, {0, 10, 500, 510}, {30, 30, 30, 30}, 40},
        {"a missing value runs to the next record", 10, {0, 10, 20, 30}, {30, kMissing, 30, 20}, 20},
    };
    for (const TimedCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The hand-written expectation is first checked against the plain rule, so a wrong table
        // value stops the case here.
        ASSERT_DOUBLE_EQ(PlainSecondsAbove(c.interval, c.seconds, c.values, 25), c.expected);
        const auto set = MakeTimedSet(c.interval, c.seconds, c.values);
        const SeriesLimits limits{std::nullopt, 25.0};
        EXPECT_DOUBLE_EQ(ComputeSeriesStatistics(*set, 1, limits).aboveSeconds, c.expected);
        // Below the mirrored limit, the same time.
        std::vector<double> mirrored;
        for (double v : c.values)
            mirrored.push_back(-v);
        const auto low = MakeTimedSet(c.interval, c.seconds, mirrored);
        EXPECT_DOUBLE_EQ(ComputeSeriesStatistics(*low, 1, {-25.0, std::nullopt}).belowSeconds, c.expected);

        // Followed reading by reading, as a real-time run is.
        const auto grown = MakeTimedSet(c.interval, {}, {});
        DataSetStatistics follower;
        follower.Reset(*grown, {limits});
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            grown->DataAdd(*MakeTimedSet(c.interval, {c.seconds[i]}, {c.values[i]}));
            follower.Update(*grown);
        }
        EXPECT_DOUBLE_EQ(follower.Series(1).aboveSeconds, c.expected);
    }
}

// Each Case gives its name, series kind, values and limits as low, then high.
INSTANTIATE_TEST_SUITE_P(
    Tables, SeriesStatisticsCases,
    ::testing::Values(
        Case{"TiesAtTheLimitsAreWithin", DataKindCode::TempC, {25.0, 25.01, 25.0, 24.5, 24.49, 24.5, 26, 27, 24}, {24.5, 25.0}},
        Case{"EntirelyWithin", DataKindCode::TempC, {24.6, 24.7, 24.8, 24.9}, {24.5, 25.0}},
        Case{"EntirelyAbove", DataKindCode::Humidity, {80, 81, 82, 80}, {20.0, 60.0}},
        Case{"EntirelyBelowTheOnlyLimit", DataKindCode::TempC, {-5, -6, -7}, {0.0, std::nullopt}},
        Case{"SingleRecord", DataKindCode::TempC, {30}, {std::nullopt, 25.0}},
        Case{"MissingValuesNeitherCountNorEndAnExcursion", DataKindCode::TempC,
             {26, kMissing, 27, 24, kMissing, kMissing, 23, 26}, {24.5, 25.0}},
        Case{"OnlyMissing", DataKindCode::TempC, {kMissing, kMissing}, {24.5, 25.0}},
        Case{"Fahrenheit", DataKindCode::TempF, {77.0, 77.2, 76.1, 77.0, 78.8}, {76.5, 77.0}},
        Case{"NoLimits", DataKindCode::CurrentMicroAmpere, {1.5, 2.5, 0.5}, {}},
        Case{"MaximumAndMinimumKeepTheirFirstRecord", DataKindCode::TempC, {5, 9, 1, 9, 1}, {2.0, 8.0}}),
    [](const auto &info) { return std::string(info.param.name); });

// MKT in kelvin from the definition, without any guard.
double MktKelvin(const std::vector<double> &kelvin, double energyKJ = kDefaultActivationEnergyKJ)
{
    // a is the activation energy over the gas constant, in kelvin; the MKT is a / -ln(mean of
    // exp(-a/T)).
    const double a = energyKJ * 1000 / kGasConstant;
    double sum = 0;
    for (double t : kelvin)
        sum += std::exp(-a / t);
    return a / -std::log(sum / static_cast<double>(kelvin.size()));
}

TEST(MeanKineticTemperature, AConstantSeriesGivesItsOwnTemperature)
{
    for (double t : {-40.0, 0.0, 25.0, 60.0}) {
        // A series of one repeated temperature must give that temperature back, in °C, at both
        // extremes of the range.
        const SeriesStatistics s = ComputeSeriesStatistics(*MakeSet(DataKindCode::TempC, {t, t, t, t}), 1, {});
        ASSERT_TRUE(s.mkt);
        EXPECT_NEAR(*s.mkt, t, 1e-9) << t;
    }
}

TEST(MeanKineticTemperature, TwoValuesAsComputedByHand)
{
    // 20 and 30 °C with 83.144 kJ/mol (ΔH/R = 10000 K): -ln((e^(-10000/293.15) + e^(-10000/303.15)) / 2)
    // = 33.399, so MKT = 10000 / 33.399 K = 299.41 K = 26.26 °C, above the mean of 25.
    const SeriesStatistics s = ComputeSeriesStatistics(*MakeSet(DataKindCode::TempC, {20, 30}), 1, {});
    ASSERT_TRUE(s.mkt);
    EXPECT_NEAR(*s.mkt, MktKelvin({293.15, 303.15}) - 273.15, 1e-9);
    EXPECT_NEAR(*s.mkt, 26.26, 0.005);
    EXPECT_DOUBLE_EQ(s.mean, 25);

    // A higher activation energy weighs the warm value more.
    const SeriesStatistics hot = ComputeSeriesStatistics(*MakeSet(DataKindCode::TempC, {20, 30}), 1, {}, 150);
    EXPECT_NEAR(*hot.mkt, MktKelvin({293.15, 303.15}, 150) - 273.15, 1e-9);
    EXPECT_GT(*hot.mkt, *s.mkt);
}

TEST(MeanKineticTemperature, FahrenheitSeriesAnswerInFahrenheit)
{
    // 68 and 86 °F are 20 and 30 °C, so the expectation is the Celsius MKT converted back to
    // Fahrenheit.
    const SeriesStatistics f = ComputeSeriesStatistics(*MakeSet(DataKindCode::TempF, {68, 86}), 1, {});
    ASSERT_TRUE(f.mkt);
    EXPECT_NEAR(*f.mkt, CelsiusToFahrenheit(MktKelvin({293.15, 303.15}) - 273.15), 1e-9);
}

TEST(MeanKineticTemperature, OnlyTemperatureSeriesHaveOne)
{
    // Only temperature series get an MKT; an empty series gets none.
    for (int kind : {DataKindCode::Humidity, DataKindCode::DewPointC, DataKindCode::CurrentMicroAmpere})
        EXPECT_FALSE(ComputeSeriesStatistics(*MakeSet(kind, {20, 30}), 1, {}).mkt) << kind;
    EXPECT_FALSE(ComputeSeriesStatistics(*MakeSet(DataKindCode::TempC, {}), 1, {}).mkt);
    // Nothing meaningful through absolute zero.
    EXPECT_FALSE(ComputeSeriesStatistics(*MakeSet(DataKindCode::TempC, {20, -273.15}), 1, {}).mkt);
}

TEST(MeanKineticTemperature, ExtremeValuesNeitherUnderflowNorOverflow)
{
    // exp(-a/T) of 2 K is far below the smallest double; the kept-relative sum still works.
    const SeriesStatistics s = ComputeSeriesStatistics(*MakeSet(DataKindCode::TempC, {-271.15, -271.15}), 1, {});
    ASSERT_TRUE(s.mkt);
    EXPECT_NEAR(*s.mkt, -271.15, 1e-9);
}

TEST(SeriesStatisticsRange, CoversOnlyTheChosenRecords)
{
    const auto set = MakeSet(DataKindCode::TempC, {30, 20, 21, 22, 40});
    // Only records 2 to 4 count (20, 21, 22), yet the record numbers stay those of the whole set:
    // maximum 22 at 4, minimum 20 at 2, and only 22 above 21.5.
    const SeriesStatistics s = ComputeSeriesStatistics(*set, 1, {std::nullopt, 21.5}, kDefaultActivationEnergyKJ, 2, 4);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.maxRecord, 4);
    EXPECT_EQ(s.minRecord, 2);
    EXPECT_EQ(s.aboveRecords, 1);
    // Asking for series 2 in a one-series set gives a count of 0.
    EXPECT_EQ(ComputeSeriesStatistics(*set, 2, {}).count, 0); // no such series
}

TEST(StatisticsRows, TheTextsOfTheTable)
{
    // 93784 s = 86400 + 7200 + 180 + 4, i.e. 1 day 02:03:04.
    EXPECT_EQ(DurationText(93784), QStringLiteral("1日 02:03:04"));
    EXPECT_EQ(DurationText(0), QStringLiteral("0日 00:00:00"));

    // With limits 24.5/25: maximum 27 at record 3 (00:00:20), minimum 24 at record 2 (00:00:10),
    // mean 128/5 = 25.6. 26, 27 and 26 are three separate excursions above (30 s), 24 is one below
    // (10 s), leaving 1 of 5 readings, 20%, within.
    const auto set = MakeSet(DataKindCode::TempC, {26, 24, 27, 25, 26});
    const QList<StatisticsRow> rows = StatisticsRows(ComputeSeriesStatistics(*set, 1, {24.5, 25.0}), *set, 1);
    // One row exists for each StatisticsRow kind, indexable by its enumerator.
    ASSERT_EQ(rows.size(), StatisticsRow::Count);
    QStringList texts;
    for (const StatisticsRow &r : rows)
        texts << r.label + u'=' + r.value;
    EXPECT_EQ(texts.join(u'|').toStdString(), (QStringList{QStringLiteral("最高=27.00  2024/05/01 00:00:20"), QStringLiteral("最低=24.00  2024/05/01 00:00:10"),
                                  QStringLiteral("平均=25.60"), QStringLiteral("MKT=25.65"), QStringLiteral("上限=25.00"),
                                  QStringLiteral("下限=24.50"), QStringLiteral("上限超過=3点  0日 00:00:30  3回"),
                                  QStringLiteral("下限超過=1点  0日 00:00:10  1回"), QStringLiteral("範囲内=20.0%")}).join(u'|').toStdString());

    // Without limits and for a humidity: the rows that do not apply are empty.
    const auto humid = MakeSet(DataKindCode::Humidity, {50});
    // For humidity with no limits the MKT, excursion and within rows are empty, and the upper
    // limit reads as none.
    const QList<StatisticsRow> plain = StatisticsRows(ComputeSeriesStatistics(*humid, 1, {}), *humid, 1);
    EXPECT_TRUE(plain[StatisticsRow::Mkt].value.isEmpty());
    EXPECT_EQ(plain[StatisticsRow::Upper].value, QStringLiteral("なし"));
    EXPECT_TRUE(plain[StatisticsRow::Above].value.isEmpty());
    EXPECT_TRUE(plain[StatisticsRow::Within].value.isEmpty());
}

TEST(SeriesLimitsSettings, KeptPerKindAndSharedByBothTemperatureUnits)
{
    TempSettings settings;
    const Class_DataKind celsius(DataKindCode::TempC);
    const Class_DataKind fahrenheit(DataKindCode::TempF);
    const Class_DataKind humidity(DataKindCode::Humidity);
    // A kind with nothing saved has no limits.
    EXPECT_EQ(LoadSeriesLimits(celsius), SeriesLimits{});

    SaveSeriesLimits(celsius, {2.0, 8.0});
    SaveSeriesLimits(humidity, {std::nullopt, 60.0});
    EXPECT_EQ(LoadSeriesLimits(celsius), (SeriesLimits{2.0, 8.0}));
    // Limits saved in Celsius are read in Fahrenheit converted: 2 °C is 35.6 °F and 8 °C is 46.4
    // °F.
    EXPECT_EQ(LoadSeriesLimits(fahrenheit), (SeriesLimits{35.6, 46.4}));
    EXPECT_EQ(LoadSeriesLimits(humidity), (SeriesLimits{std::nullopt, 60.0}));
    EXPECT_EQ(LoadSeriesLimits(Class_DataKind(DataKindCode::DewPointC)), SeriesLimits{});

    // Set in Fahrenheit, read in Celsius; switching a limit off keeps the other.
    SaveSeriesLimits(fahrenheit, {std::nullopt, 50.0});
    // 50 °F reads as 10 °C, and saving no low limit clears the 2 °C saved earlier.
    EXPECT_EQ(LoadSeriesLimits(celsius), (SeriesLimits{std::nullopt, 10.0}));

    // User kinds by their title.
    Class_DataKind pressure;
    // A kind with only a title keeps its own limits, and a different title with nothing saved has
    // none.
    pressure.title_(QStringLiteral("気圧[hPa]"));
    Class_DataKind flow;
    flow.title_(QStringLiteral("流量[L/min]"));
    SaveSeriesLimits(pressure, {990.0, 1030.0});
    EXPECT_EQ(LoadSeriesLimits(pressure), (SeriesLimits{990.0, 1030.0}));
    EXPECT_EQ(LoadSeriesLimits(flow), SeriesLimits{});
}

} // namespace
