/*
 * Turns the statistics of one value series, or of every series in a set under its stored limits,
 * into JSON objects. StatisticsJson names the series by its data kind, stamps the extremes with
 * their record dates and writes limit counts only for the bounds that are set.
 * StoredLimitsSummaryJson computes each series' statistics with the stored limits and the loaded
 * activation energy, then adds the file name, record count and record interval.
 */
#include "ctl_stats_json.h"

#include "app/daydate.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "data/series_limits.h"

#include <QJsonArray>

namespace {
QString IsoDate(const Class_AllData &set, int record)
{
    // The record's stored date is a day number, turned into a date and time and written in ISO
    // form.
    return DateTimeFromDayNumber(set.RecDate->ConvertedValue(record)).toString(Qt::ISODate);
}
} // namespace

QJsonObject StatisticsJson(const Class_AllData &set, int index, const SeriesStatistics &s)
{
    const Class_DataKind &kind = set.DataValue(index)->SUB_DATA_KIND();
    QJsonObject o{{QStringLiteral("title"), kind.title_()},
                  {QStringLiteral("unit"), kind.Unit_()},
                  {QStringLiteral("count"), s.count}};
    if (s.count > 0) {
        o.insert(QStringLiteral("min"), s.min);
        o.insert(QStringLiteral("min_time"), IsoDate(set, s.minRecord));
        o.insert(QStringLiteral("max"), s.max);
        o.insert(QStringLiteral("max_time"), IsoDate(set, s.maxRecord));
        o.insert(QStringLiteral("mean"), s.mean);
    } else {
        for (const char *key : {"min", "min_time", "max", "max_time", "mean"})
            o.insert(QString::fromLatin1(key), QJsonValue());
    }
    // The mkt key exists only for temperature kinds, and is null when no value was computed.
    if (IsTemperatureKind(kind.value_()))
        o.insert(QStringLiteral("mkt"), s.mkt ? QJsonValue(*s.mkt) : QJsonValue());
    if (s.limits.Any()) {
        QJsonObject l;
        if (s.limits.low) {
            l.insert(QStringLiteral("low"), *s.limits.low);
            l.insert(QStringLiteral("below_records"), s.belowRecords);
            l.insert(QStringLiteral("below_seconds"), s.belowSeconds);
            l.insert(QStringLiteral("below_excursions"), s.belowExcursions);
        }
        if (s.limits.high) {
            l.insert(QStringLiteral("high"), *s.limits.high);
            l.insert(QStringLiteral("above_records"), s.aboveRecords);
            l.insert(QStringLiteral("above_seconds"), s.aboveSeconds);
            l.insert(QStringLiteral("above_excursions"), s.aboveExcursions);
        }
        // Written whenever at least one bound is set, alongside the counts of whichever bounds
        // exist.
        l.insert(QStringLiteral("within_percent"), s.WithinPercent());
        o.insert(QStringLiteral("limits"), l);
    }
    return o;
}

QJsonObject StoredLimitsSummaryJson(const Class_AllData &set, const QString &file)
{
    QJsonArray series;
    const double kj = LoadActivationEnergy();
    // Series indices are 1-based, from 1 through DataValueCount.
    for (int i = 1; i <= set.DataValueCount(); ++i) {
        const Class_DataKind &kind = set.DataValue(i)->SUB_DATA_KIND();
        series.append(StatisticsJson(set, i, ComputeSeriesStatistics(set, i, LoadSeriesLimits(kind), kj)));
    }
    return QJsonObject{{QStringLiteral("file"), file},
                       {QStringLiteral("records"), set.size()},
                       {QStringLiteral("interval_seconds"), RecordIntervalSeconds(set)},
                       {QStringLiteral("series"), series}};
}
