/*
 * Computes per-series statistics: the extremes with their first record, the mean, the mean kinetic
 * temperature for temperature kinds, and the count, runs and time beyond the limits.
 * SeriesStatisticsAccumulator takes records one at a time. For each record, Date (when the record
 * has a date) comes before Add, and Date closes out the time of the previous record.
 * ComputeSeriesStatistics runs one accumulator over a range of records. DataSetStatistics keeps
 * one accumulator per series and feeds only records past records_, so Reset must come before
 * Update. StatisticsRows and DurationText turn a result into labelled text.
 */
#include "data/series_statistics.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "data/data_kind.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kZeroCelsiusKelvin = 273.15;
constexpr double kSecondsPerDay = 86400;
} // namespace

bool IsTemperatureKind(int code)
{
    // Dew point kinds are not included, so they get no mean kinetic temperature.
    return code == DataKindCode::TempC || code == DataKindCode::TempF;
}

std::optional<double> StatisticsValue(const Class_OneData &series, int record)
{
    // Only non-finite values count as missing; any finite value is used.
    const double v = series.ConvertedValue(record);
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

double RecordIntervalSeconds(const Class_AllData &data)
{
    // The interval is kept in days. Rounding to the millisecond turns 1/1440 day into exactly 60
    // s.
    return std::round(data.HardStatus.IntervalSerial() * kSecondsPerDay * 1000) / 1000;
}

double SeriesStatistics::WithinPercent() const
{
    if (count == 0)
        return 100;
    // Example: 10 records with 2 above and 1 below give 70%.
    return 100.0 * (count - aboveRecords - belowRecords) / count;
}

SeriesStatisticsAccumulator::SeriesStatisticsAccumulator(int kindCode, const SeriesLimits &limits,
                                                         double intervalSeconds, double activationEnergyKJ)
    : interval_(intervalSeconds), temperature_(IsTemperatureKind(kindCode)),
      fahrenheit_(kindCode == DataKindCode::TempF), energyOverR_(activationEnergyKJ * 1000 / kGasConstant)
{
    s_.limits = limits;
    // A non-positive or unreadable activation energy has no kinetic mean.
    mktValid_ = temperature_ && std::isfinite(energyOverR_) && energyOverR_ > 0;
}

void SeriesStatisticsAccumulator::Add(int record, double value)
{
    // The strict comparison keeps the first record among equal maxima; the same holds for minima
    // below.
    if (s_.count == 0 || value > s_.max) {
        s_.max = value;
        s_.maxRecord = record;
    }
    if (s_.count == 0 || value < s_.min) {
        s_.min = value;
        s_.minRecord = record;
    }
    ++s_.count;
    sum_ += value;

    if (mktValid_) {
        // Example: 77 °F becomes 25 °C, which is 298.15 K.
        const double kelvin = (fahrenheit_ ? FahrenheitToCelsius(value) : value) + kZeroCelsiusKelvin;
        if (kelvin <= 0) {
            mktValid_ = false; // no kinetic mean through absolute zero
        } else {
            // Example: at 10000 K over 298.15 K, x is about -33.5. Its exponential is near 3e-15
            // and shrinks further for colder values, hence the sum relative to the largest term.
            const double x = -energyOverR_ / kelvin;
            // expSum_ is at least 1 after the first term, so it is 0 only before the first valid
            // value.
            if (expSum_ == 0) {
                xMax_ = x;
                expSum_ = 1;
            } else if (x > xMax_) {
                // A new largest exponent rescales the old sum by exp(old - new), which is at most
                // 1; the new term counts as 1.
                expSum_ = expSum_ * std::exp(xMax_ - x) + 1;
                xMax_ = x;
            } else {
                // Here x is at most xMax_, so each term is at most 1 and cannot overflow.
                expSum_ += std::exp(x - xMax_);
            }
        }
    }

    const bool above = s_.limits.high && value > *s_.limits.high;
    const bool below = s_.limits.low && value < *s_.limits.low;
    if (above) {
        ++s_.aboveRecords;
        // A run starts when the previous added record was not above. Records without a value are
        // never added, so they do not break a run.
        if (!lastAbove_)
            ++s_.aboveExcursions;
    }
    if (below) {
        ++s_.belowRecords;
        if (!lastBelow_)
            ++s_.belowExcursions;
    }
    lastAbove_ = above;
    lastBelow_ = below;
    // The pending flags let the next Date credit this record with the time until the next record.
    pendingAbove_ = above;
    pendingBelow_ = below;
}

void SeriesStatisticsAccumulator::Date(double dayNumber)
{
    if (dated_) {
        // To the millisecond: day numbers carry rounding noise far below it.
        double step = std::max(0.0, std::round((dayNumber - lastDate_) * kSecondsPerDay * 1000) / 1000);
        // A gap in the data is not time beyond the limits: it counts as one interval.
        if (interval_ > 0 && step > 2 * interval_)
            step = interval_;
        if (pendingAbove_)
            aboveTime_ += step;
        if (pendingBelow_)
            belowTime_ += step;
        // This step is kept for the last record when the interval is unknown.
        lastStepSeconds_ = step;
    }
    dated_ = true;
    lastDate_ = dayNumber;
    // Clearing the flags means a dated record that gets no Add is credited with no time.
    pendingAbove_ = false;
    pendingBelow_ = false;
}

SeriesStatistics SeriesStatisticsAccumulator::Result() const
{
    SeriesStatistics r = s_;
    if (r.count > 0) {
        r.mean = sum_ / r.count;
        if (mktValid_) {
            // ln of the mean of exp(x_i), from the sum kept relative to its largest term.
            const double lnMean = xMax_ + std::log(expSum_) - std::log(double(r.count));
            // Example: if every value is 25 °C, lnMean equals x, and this gives 298.15 K, which is
            // 25 °C again.
            const double kelvin = energyOverR_ / -lnMean;
            const double celsius = kelvin - kZeroCelsiusKelvin;
            if (std::isfinite(celsius))
                r.mkt = fahrenheit_ ? CelsiusToFahrenheit(celsius) : celsius;
        }
    }
    if (dated_) {
        // The latest record has no next one yet: one interval (without one, the step before it).
        const double last = interval_ > 0 ? interval_ : lastStepSeconds_;
        r.aboveSeconds = aboveTime_ + (pendingAbove_ ? last : 0);
        r.belowSeconds = belowTime_ + (pendingBelow_ ? last : 0);
    } else {
        // With no dates, time is records times the interval, so 5 records above at 600 s give 3000
        // s.
        r.aboveSeconds = r.aboveRecords * interval_;
        r.belowSeconds = r.belowRecords * interval_;
    }
    return r;
}

SeriesStatistics ComputeSeriesStatistics(const Class_AllData &data, int index, const SeriesLimits &limits,
                                         double activationEnergyKJ, int from, int to)
{
    const auto series = data.DataValue(index);
    // A series that is not there gives empty statistics.
    if (!series)
        return {};
    SeriesStatisticsAccumulator acc(series->SUB_DATA_KIND().value_(), limits, RecordIntervalSeconds(data),
                                    activationEnergyKJ);
    // The range is clamped to the series; a from below 1 starts at 1.
    const int last = std::min(to, series->size());
    const Class_OneData &dates = *data.RecDate;
    for (int r = std::max(from, 1); r <= last; ++r) {
        // A record past the end of the date series gets no Date call, so its time is not closed
        // out.
        if (r <= dates.size())
            acc.Date(dates.ConvertedValue(r));
        if (const auto v = StatisticsValue(*series, r))
            acc.Add(r, *v);
    }
    return acc.Result();
}

void DataSetStatistics::Reset(const Class_AllData &data, const std::vector<SeriesLimits> &limits,
                              double activationEnergyKJ)
{
    series_.clear();
    records_ = 0;
    const double interval = RecordIntervalSeconds(data);
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        // Series beyond the end of the limits vector get no limits.
        const SeriesLimits l = i <= static_cast<int>(limits.size()) ? limits[static_cast<std::size_t>(i - 1)]
                                                                     : SeriesLimits{};
        series_.emplace_back(data.DataValue(i)->SUB_DATA_KIND().value_(), l, interval, activationEnergyKJ);
    }
    // With records_ at 0, this first Update takes in every record already in the set.
    Update(data);
}

void DataSetStatistics::Update(const Class_AllData &data)
{
    // The smaller count guards against the set's series changing since Reset.
    const int n = std::min<int>(static_cast<int>(series_.size()), data.DataValueCount());
    const int size = data.size();
    for (int i = 1; i <= n; ++i) {
        const Class_OneData &series = *data.DataValue(i);
        SeriesStatisticsAccumulator &acc = series_[static_cast<std::size_t>(i - 1)];
        const int last = std::min(size, series.size());
        // Every series resumes after records_, the set-wide count from the previous call.
        for (int r = records_ + 1; r <= last; ++r) {
            if (r <= data.RecDate->size())
                acc.Date(data.RecDate->ConvertedValue(r));
            if (const auto v = StatisticsValue(series, r))
                acc.Add(r, *v);
        }
    }
    // Taking the maximum stops records_ from shrinking with the set, so records already taken are
    // not added twice.
    records_ = std::max(records_, size);
}

SeriesStatistics DataSetStatistics::Series(int index) const
{
    if (index < 1 || index > SeriesCount())
        return {};
    return series_[static_cast<std::size_t>(index - 1)].Result();
}

QString DurationText(double seconds)
{
    // Rounds to whole seconds, and negative values become 0. Example: 90061.4 s gives 1 day and
    // 01:01:01.
    const long long total = std::llround(std::max(0.0, seconds));
    const long long days = total / 86400;
    const int rest = static_cast<int>(total % 86400);
    return QStringLiteral("%1%2 %3:%4:%5")
        .arg(days)
        .arg(Lang().LANG_STAT_DAYS())
        .arg(rest / 3600, 2, 10, QChar(u'0'))
        .arg(rest / 60 % 60, 2, 10, QChar(u'0'))
        .arg(rest % 60, 2, 10, QChar(u'0'));
}

QList<StatisticsRow> StatisticsRows(const SeriesStatistics &s, const Class_AllData &data, int index)
{
    const auto &lang = Lang();
    const auto series = data.DataValue(index);
    const QString digits = series ? series->DigitFormat() : QStringLiteral("0.00");
    auto number = [&](double v) { return FormatNumber(v, digits); };
    auto at = [&](double v, int record) {
        // The record's date is formatted with the language's pattern.
        return number(v) + QStringLiteral("  ") + FormatDate(data.RecDate->ConvertedValue(record), lang.LANG_0025());
    };
    auto limit = [&](const std::optional<double> &l) { return l ? number(*l) : lang.LANG_STAT_OFF(); };
    auto beyond = [&](const std::optional<double> &l, int records, double seconds, int excursions) {
        // A limit that is off leaves its beyond row empty.
        if (!l)
            return QString();
        return QString::number(records) + lang.Lang_POINT() + QStringLiteral("  ") + DurationText(seconds) +
               QStringLiteral("  ") + QString::number(excursions) + lang.LANG_STAT_TIMES();
    };
    // With no values, the extreme and mean rows are empty, while the limit rows still show.
    const bool any = s.count > 0;
    return {
        {StatisticsRow::Max, lang.LANG_0001().trimmed(), any ? at(s.max, s.maxRecord) : QString()},
        {StatisticsRow::Min, lang.LANG_0002().trimmed(), any ? at(s.min, s.minRecord) : QString()},
        {StatisticsRow::Mean, lang.LANG_0003().trimmed(), any ? number(s.mean) : QString()},
        {StatisticsRow::Mkt, lang.LANG_STAT_MKT(), s.mkt ? number(*s.mkt) : QString()},
        {StatisticsRow::Upper, lang.LANG_STAT_UPPER(), limit(s.limits.high)},
        {StatisticsRow::Lower, lang.LANG_STAT_LOWER(), limit(s.limits.low)},
        {StatisticsRow::Above, lang.LANG_STAT_ABOVE(),
         beyond(s.limits.high, s.aboveRecords, s.aboveSeconds, s.aboveExcursions)},
        {StatisticsRow::Below, lang.LANG_STAT_BELOW(),
         beyond(s.limits.low, s.belowRecords, s.belowSeconds, s.belowExcursions)},
        {StatisticsRow::Within, lang.LANG_STAT_WITHIN(),
         s.limits.Any() ? FormatNumber(s.WithinPercent(), u"0.0") + QStringLiteral("%") : QString()},
    };
}
