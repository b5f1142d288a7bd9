/*
 * Compares one kind of series across several loggers over the period in which all of them were
 * recording. CompareLoggers picks the matching series in each set and narrows the period by the
 * shared record span, the optional bounds and a settling time. It computes each logger's
 * statistics in the logger's own unit and converts them to the first logger's unit. It then
 * chooses the hot and cold spots and sweeps the merged record times for the largest spread between
 * the readings in effect. Record searches rely on dates in ascending order, and the text helpers
 * turn a result into table rows, head lines and summary lines.
 */
#include "data/logger_comparison.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "data/one_data.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kSecondsPerDay = 86400;
// Dates are day numbers read from whole seconds: a thousandth of a second is "the same time".
constexpr double kSameTime = 0.001 / kSecondsPerDay;

bool MatchesKind(int code, ComparisonSeries::Kind kind)
{
    switch (kind) {
    case ComparisonSeries::Temperature:
        return code == DataKindCode::TempC || code == DataKindCode::TempF;
    case ComparisonSeries::Humidity:
        return code == DataKindCode::Humidity;
    case ComparisonSeries::DewPoint:
        return code == DataKindCode::DewPointC || code == DataKindCode::DewPointF;
    // Title series are matched by their header text in FindComparisonSeries, never by kind.
    case ComparisonSeries::Title:
        return false;
    }
    return false;
}

bool IsFahrenheit(int code)
{
    return code == DataKindCode::TempF || code == DataKindCode::DewPointF;
}
bool IsCelsius(int code)
{
    return code == DataKindCode::TempC || code == DataKindCode::DewPointC;
}

// A value of kind `from` in the unit of kind `to` (only the two temperature units differ).
double ToUnit(double value, int from, int to)
{
    // Only conversions between Celsius and Fahrenheit kinds change the value; humidity, or two
    // kinds of the same unit, pass through unchanged.
    if (IsFahrenheit(from) && IsCelsius(to))
        return FahrenheitToCelsius(value);
    if (IsCelsius(from) && IsFahrenheit(to))
        return CelsiusToFahrenheit(value);
    return value;
}
std::optional<double> ToUnit(std::optional<double> value, int from, int to)
{
    return value ? std::optional<double>(ToUnit(*value, from, to)) : std::nullopt;
}

double RecordDate(const Class_AllData &data, int record)
{
    return data.RecDate->ConvertedValue(record);
}

// The last record at or before `time` (0 when none), on dates in order.
int LastRecordAtOrBefore(const Class_AllData &data, double time)
{
    // Binary search over records 1..size: every record whose date is no later than time plus the
    // tolerance moves found forward. With dates 10:00, 10:01 and 10:02 and a time of 10:01, found
    // ends at 2; a time before 10:00 gives 0.
    int lo = 1, hi = data.size(), found = 0;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (RecordDate(data, mid) <= time + kSameTime) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

// How long a reading stays in effect, in days: the recording interval, or for a file that
// does not state it, the shortest step between its first records.
double ReadingLifetime(const Class_AllData &data)
{
    // Only a non-positive interval triggers the scan of steps.
    double seconds = RecordIntervalSeconds(data);
    if (seconds <= 0) {
        // At most the first 1000 records are scanned, however long the set is.
        const int last = std::min(data.size(), 1000);
        for (int k = 2; k <= last; ++k) {
            // Steps are rounded to the millisecond before comparing; zero steps, as from duplicate
            // dates, are skipped.
            const double step = std::round((RecordDate(data, k) - RecordDate(data, k - 1)) * kSecondsPerDay * 1000) / 1000;
            if (step > 0 && (seconds <= 0 || step < seconds))
                seconds = step;
        }
    }
    // The extra millisecond lets a reading exactly one interval old still count: with 60 s records
    // the lifetime is 60.001 s, expressed in days. With no usable step, the lifetime is just that
    // millisecond.
    return (std::max(0.0, seconds) + 0.001) / kSecondsPerDay;
}

} // namespace

ComparisonSeries ComparisonSeries::FromText(const QString &text)
{
    // Keywords are compared trimmed and case-insensitively; anything else becomes a title, trimmed
    // but kept in its own case.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("temperature"))
        return {Temperature, {}};
    if (t == QLatin1String("humidity"))
        return {Humidity, {}};
    if (t == QLatin1String("dewpoint"))
        return {DewPoint, {}};
    return {Title, text.trimmed()};
}

QString ComparisonSeries::Text() const
{
    switch (kind) {
    case Temperature:
        return QStringLiteral("temperature");
    case Humidity:
        return QStringLiteral("humidity");
    case DewPoint:
        return QStringLiteral("dewpoint");
    case Title:
        return title;
    }
    return title;
}

int FindComparisonSeries(const Class_AllData &data, const ComparisonSeries &series)
{
    // Returns the first matching series, 1-based, or 0 when none matches. Titles are compared
    // against title_, the file header form, and a set holding both degC and degF temperatures
    // yields whichever comes first.
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const Class_DataKind &kind = data.DataValue(i)->SUB_DATA_KIND();
        if (series.kind == ComparisonSeries::Title ? kind.title_() == series.title
                                                   : MatchesKind(kind.value_(), series.kind))
            return i;
    }
    return 0;
}

std::optional<double> ValueInEffect(const ComparisonInput &input, int series, int toKindCode, double time)
{
    const Class_AllData &data = *input.data;
    // A reading older than the set's lifetime at the asked time counts as no reading, as does a
    // time before the first record.
    const int k = LastRecordAtOrBefore(data, time);
    if (k == 0 || time - RecordDate(data, k) > ReadingLifetime(data))
        return std::nullopt;
    const Class_OneData &values = *data.DataValue(series);
    const std::optional<double> v = StatisticsValue(values, k);
    // The value is converted from the series' own kind into toKindCode's unit; a missing value
    // stays missing.
    return ToUnit(v, values.SUB_DATA_KIND().value_(), toKindCode);
}

ComparisonResult CompareLoggers(const std::vector<ComparisonInput> &inputs, const ComparisonOptions &options)
{
    ComparisonResult r;
    r.settleSeconds = options.settleSeconds;
    // Each failure fills error and failure and returns at once, leaving the later fields at their
    // defaults.
    if (inputs.size() < 2) {
        r.error = QStringLiteral("at least two loggers are needed");
        r.failure = ComparisonResult::TooFew;
        return r;
    }
    std::vector<int> series;
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
    for (const ComparisonInput &in : inputs) {
        // A null data pointer is treated like a set without the series.
        const int s = in.data ? FindComparisonSeries(*in.data, options.series) : 0;
        if (s == 0) {
            r.error = QStringLiteral("%1 has no %2 series").arg(in.file.isEmpty() ? in.name : in.file, options.series.Text());
            r.failure = ComparisonResult::NoSeries;
            // series holds one entry per logger that passed, so its size is the index of the
            // logger that failed.
            r.failedLogger = static_cast<int>(series.size());
            return r;
        }
        if (in.data->size() == 0) {
            r.error = QStringLiteral("%1 holds no records").arg(in.file.isEmpty() ? in.name : in.file);
            r.failure = ComparisonResult::NoRecords;
            r.failedLogger = static_cast<int>(series.size());
            return r;
        }
        series.push_back(s);
        // Every logger running: from the latest first record to the earliest last one.
        from = std::max(from, RecordDate(*in.data, 1));
        to = std::min(to, RecordDate(*in.data, in.data->size()));
    }
    if (options.from)
        from = std::max(from, *options.from);
    if (options.to)
        to = std::min(to, *options.to);
    // The settling time is added after the user bounds, so it always delays the start. Example:
    // first records at 9:00 and 9:05 with a 600 s settle give from = 9:15.
    from += options.settleSeconds / kSecondsPerDay;
    r.from = from;
    r.to = to;
    // A period of zero length, where from equals to, is still accepted within the tolerance.
    if (from > to + kSameTime) {
        r.error = QStringLiteral("the loggers have no common period");
        r.failure = ComparisonResult::NoCommonPeriod;
        return r;
    }

    // The first logger's kind fixes the comparison's unit and title; the limits in options are
    // read in that unit.
    const Class_DataKind &firstKind = inputs.front().data->DataValue(series.front())->SUB_DATA_KIND();
    r.kindCode = firstKind.value_();
    r.unit = firstKind.Unit_();
    r.title = firstKind.title_();

    // Per logger: the statistics of the records inside the period, in the logger's own unit
    // (limits converted to it), then the figures in the comparison's unit.
    r.pass = true;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Class_AllData &data = *inputs[i].data;
        const int code = data.DataValue(series[i])->SUB_DATA_KIND().value_();
        LoggerFigures f;
        f.series = series[i];
        // The records inside the period (dates in order).
        const int first = LastRecordAtOrBefore(data, from - 2 * kSameTime) + 1;
        // last can fall below first when no record lies inside the period; the statistics are then
        // left empty.
        const int last = LastRecordAtOrBefore(data, to);
        f.firstRecord = first;
        f.lastRecord = last;
        // For a degF logger in a degC comparison, a 25 degC upper limit is checked as 77 degF.
        const SeriesLimits own{ToUnit(options.limits.low, r.kindCode, code), ToUnit(options.limits.high, r.kindCode, code)};
        if (first <= last)
            f.stats = ComputeSeriesStatistics(data, series[i], own, options.activationEnergyKJ, first, last);
        else
            f.stats.limits = own;
        // The stored limits are put back into the comparison's unit, matching the converted
        // figures below.
        f.stats.limits = options.limits;
        if (f.stats.count > 0) {
            f.minTime = RecordDate(data, f.stats.minRecord);
            f.maxTime = RecordDate(data, f.stats.maxRecord);
            f.stats.min = ToUnit(f.stats.min, code, r.kindCode);
            f.stats.max = ToUnit(f.stats.max, code, r.kindCode);
            f.stats.mean = ToUnit(f.stats.mean, code, r.kindCode);
            f.stats.mkt = ToUnit(f.stats.mkt, code, r.kindCode);
        }
        // A logger without a reading in the period shows nothing: it has not passed.
        f.pass = f.stats.count > 0 && f.stats.aboveRecords == 0 && f.stats.belowRecords == 0;
        r.pass = r.pass && f.pass;
        r.loggers.push_back(f);
    }

    // Hot spot: the highest maximum (then the highest mean); cold spot the other way round.
    for (int i = 0; i < static_cast<int>(r.loggers.size()); ++i) {
        const SeriesStatistics &s = r.loggers[static_cast<std::size_t>(i)].stats;
        // Loggers without readings are never hot or cold; when none has readings, both spots stay
        // negative and the summary prints a dash.
        if (s.count == 0)
            continue;
        if (r.hot < 0) {
            r.hot = r.cold = i;
            continue;
        }
        const SeriesStatistics &h = r.loggers[static_cast<std::size_t>(r.hot)].stats;
        // Ties on the extreme fall to the higher mean, and a full tie keeps the earlier logger.
        if (s.max > h.max || (s.max == h.max && s.mean > h.mean))
            r.hot = i;
        const SeriesStatistics &c = r.loggers[static_cast<std::size_t>(r.cold)].stats;
        if (s.min < c.min || (s.min == c.min && s.mean < c.mean))
            r.cold = i;
    }

    // Spread: at each record time of any logger in the period, the loggers' values in effect
    // then. One cursor per logger walks its records as the merged times advance; dates and
    // values are read in place (the series' rounding and scaling applied on the way).
    struct Cursor {
        ConvertedValueReader dates;
        ConvertedValueReader values;
        int code;
        double lifetime;
        int next;    // the next record whose time is not yet reached
        int last;    // the last record of the period
        int current; // the record in effect (0 none): at first the one just before the period
        double currentDate;
        double currentValue; // NaN when that record holds no value
    };
    std::vector<Cursor> cursors;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Class_AllData &data = *inputs[i].data;
        const Class_OneData &values = *data.DataValue(series[i]);
        // next starts at the period's first record, at least 1, so the sweep steps only through
        // records inside the period.
        Cursor c{data.RecDate->ConvertedValues(), values.ConvertedValues(), values.SUB_DATA_KIND().value_(),
                 ReadingLifetime(data), std::max(1, r.loggers[i].firstRecord), r.loggers[i].lastRecord, 0, 0,
                 std::numeric_limits<double>::quiet_NaN()};
        // The record just before the period starts in effect, so a reading taken shortly before
        // from still counts at the first merged time.
        c.current = c.next - 1;
        if (c.current >= 1) {
            c.currentDate = c.dates[c.current];
            c.currentValue = c.values[c.current];
        }
        cursors.push_back(c);
    }
    for (;;) {
        // The next merged time is the earliest unvisited record date among all cursors; once every
        // cursor has passed its last record, t stays infinite and the sweep ends.
        double t = std::numeric_limits<double>::infinity();
        for (const Cursor &c : cursors) {
            if (c.next <= c.last)
                t = std::min(t, c.dates[c.next]);
        }
        if (!std::isfinite(t))
            break;
        double hi = -std::numeric_limits<double>::infinity(), lo = std::numeric_limits<double>::infinity();
        int readings = 0;
        for (Cursor &c : cursors) {
            // Records within the tolerance of t are consumed together, so loggers sampling at the
            // same second yield one merged time.
            while (c.next <= c.last) {
                const double date = c.dates[c.next];
                if (date > t + kSameTime)
                    break;
                c.current = c.next++;
                c.currentDate = date;
                c.currentValue = c.values[c.current];
            }
            // A logger contributes only a reading that exists, is finite and is no older than its
            // lifetime at t.
            if (c.current < 1 || t - c.currentDate > c.lifetime || !std::isfinite(c.currentValue))
                continue;
            const double value = ToUnit(c.currentValue, c.code, r.kindCode);
            hi = std::max(hi, value);
            lo = std::min(lo, value);
            ++readings;
        }
        // A spread needs at least two readings. Only a strictly larger spread replaces the kept
        // one, so equal spreads keep the earliest time. Example: readings of 20.1, 20.4 and 19.8
        // give 0.6 at that t.
        if (readings >= 2 && (!r.spreadValid || hi - lo > r.spreadMax)) {
            r.spreadValid = true;
            r.spreadMax = hi - lo;
            r.spreadTime = t;
        }
    }
    return r;
}

std::optional<double> ParseDurationSeconds(const QString &text)
{
    QString t = text.trimmed();
    double unit = 1;
    struct Suffix {
        const char16_t *text;
        double seconds;
    };
    // Suffixes are tried in this order and the first match wins; with no suffix the number is
    // taken as seconds. "1.5h" gives 5400 and "90" gives 90.
    for (const Suffix &s : {Suffix{u"時間", 3600}, Suffix{u"分", 60}, Suffix{u"秒", 1}, Suffix{u"h", 3600},
                            Suffix{u"m", 60}, Suffix{u"s", 1}}) {
        const QString suffix = QString::fromUtf16(s.text);
        if (t.endsWith(suffix, Qt::CaseInsensitive)) {
            t.chop(suffix.size());
            unit = s.seconds;
            break;
        }
    }
    t = t.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Negative, non-numeric, infinite and explicitly signed numbers give no value, and so does an
    // empty remainder.
    if (!ok || !std::isfinite(v) || v < 0 || t.startsWith(u'+'))
        return std::nullopt;
    return v * unit;
}

QString IsoDateWithOffset(double dayNumber)
{
    const QDateTime dt = DateTimeFromDayNumber(dayNumber);
    // offsetFromUtc is in seconds east of UTC: 32400 becomes +09:00, -12600 becomes -03:30, and
    // zero is written +00:00.
    const int offset = dt.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString LoggerLabel(const ComparisonInput &input)
{
    const QString file = QFileInfo(input.file).fileName();
    // A blank name shows the file name alone; otherwise the file name, when there is one, follows
    // the name in parentheses.
    if (input.name.trimmed().isEmpty())
        return file;
    return file.isEmpty() ? input.name : input.name + QStringLiteral(" (") + file + u')';
}

namespace {

QString DigitsOf(const std::vector<ComparisonInput> &inputs, const ComparisonResult &r)
{
    // Every figure of a comparison uses the first logger's number format, with one decimal as the
    // fallback.
    if (inputs.empty() || r.loggers.empty())
        return QStringLiteral("0.0");
    return inputs.front().data->DataValue(r.loggers.front().series)->DigitFormat();
}

} // namespace

ComparisonTable ComparisonTableText(const std::vector<ComparisonInput> &inputs, const ComparisonResult &r)
{
    const auto &lang = Lang();
    ComparisonTable t;
    t.titles = {QStringLiteral("No."),
                QStringLiteral("ロガー"),
                QStringLiteral("ファイル"),
                QStringLiteral("件数"),
                lang.LANG_0002().trimmed(),
                lang.LANG_0002().trimmed() + QStringLiteral("日時"),
                lang.LANG_0001().trimmed(),
                lang.LANG_0001().trimmed() + QStringLiteral("日時"),
                lang.LANG_0003().trimmed(),
                lang.LANG_STAT_MKT(),
                lang.LANG_STAT_ABOVE(),
                lang.LANG_STAT_BELOW(),
                lang.LANG_STAT_WITHIN(),
                QStringLiteral("判定"),
                QStringLiteral("備考")};
    const QString digits = DigitsOf(inputs, r);
    const QString datePattern = lang.LANG_0025();
    // Rows stop at the shorter of the inputs and the result's loggers, so a result that failed
    // before the statistics gives no rows.
    for (std::size_t i = 0; i < inputs.size() && i < r.loggers.size(); ++i) {
        const LoggerFigures &f = r.loggers[i];
        const SeriesStatistics &s = f.stats;
        const bool any = s.count > 0;
        // A limit that is off leaves its cell empty rather than showing zero time.
        auto beyond = [&](const std::optional<double> &limit, double seconds, int excursions) {
            return limit ? DurationText(seconds) + QStringLiteral(" (") + QString::number(excursions) + lang.LANG_STAT_TIMES() +
                               u')'
                         : QString();
        };
        QStringList spot;
        if (static_cast<int>(i) == r.hot)
            spot << QStringLiteral("ホットスポット");
        if (static_cast<int>(i) == r.cold)
            spot << QStringLiteral("コールドスポット");
        // The minimum and maximum cells stay empty for a logger without readings, but its count of
        // 0 and its judgement are still shown; the within percentage always uses one decimal.
        t.rows.push_back({QString::number(i + 1),
                          inputs[i].name,
                          QFileInfo(inputs[i].file).fileName(),
                          QString::number(s.count),
                          any ? FormatNumber(s.min, digits) : QString(),
                          any ? FormatDate(f.minTime, datePattern) : QString(),
                          any ? FormatNumber(s.max, digits) : QString(),
                          any ? FormatDate(f.maxTime, datePattern) : QString(),
                          any ? FormatNumber(s.mean, digits) : QString(),
                          s.mkt ? FormatNumber(*s.mkt, digits) : QString(),
                          beyond(s.limits.high, s.aboveSeconds, s.aboveExcursions),
                          beyond(s.limits.low, s.belowSeconds, s.belowExcursions),
                          s.limits.Any() ? FormatNumber(s.WithinPercent(), u"0.0") + QStringLiteral("%") : QString(),
                          f.pass ? QStringLiteral("合格") : QStringLiteral("不合格"),
                          spot.join(QStringLiteral("・"))});
    }
    return t;
}

QStringList ComparisonHeadLines(const ComparisonResult &r, const SeriesLimits &limits)
{
    const auto &lang = Lang();
    const QString pattern = lang.LANG_0025();
    auto limit = [&](const std::optional<double> &l) { return l ? GeneralNumberText(*l) + u' ' + r.unit : lang.LANG_STAT_OFF(); };
    // The unit is appended in brackets only when the title does not already contain it, so a
    // "name[unit]" header does not show its unit twice.
    return {QStringLiteral("系列: ") + r.title + (r.unit.isEmpty() || r.title.contains(r.unit) ? QString() : QStringLiteral(" [") + r.unit + u']'),
            QStringLiteral("期間: ") + FormatDate(r.from, pattern) + QStringLiteral(" 〜 ") + FormatDate(r.to, pattern),
            QStringLiteral("安定待ち時間: ") + DurationText(r.settleSeconds),
            lang.LANG_STAT_UPPER() + QStringLiteral(": ") + limit(limits.high) + QStringLiteral("    ") + lang.LANG_STAT_LOWER() +
                QStringLiteral(": ") + limit(limits.low)};
}

QStringList ComparisonSummaryLines(const std::vector<ComparisonInput> &inputs, const ComparisonResult &r)
{
    const auto &lang = Lang();
    const QString pattern = lang.LANG_0025();
    const QString digits = DigitsOf(inputs, r);
    QStringList lines;
    auto spot = [&](const QString &caption, int index, bool hot) {
        if (index < 0) {
            lines << caption + QStringLiteral(": -");
            return;
        }
        const LoggerFigures &f = r.loggers[static_cast<std::size_t>(index)];
        // The hot spot line shows the logger's maximum and its time, and the cold spot line its
        // minimum and its time.
        lines << caption + QStringLiteral(": ") + LoggerLabel(inputs[static_cast<std::size_t>(index)]) + QStringLiteral("  ") +
                     (hot ? lang.LANG_0001().trimmed() : lang.LANG_0002().trimmed()) + u' ' +
                     FormatNumber(hot ? f.stats.max : f.stats.min, digits) + QStringLiteral("  ") +
                     FormatDate(hot ? f.maxTime : f.minTime, pattern);
    };
    spot(QStringLiteral("ホットスポット"), r.hot, true);
    spot(QStringLiteral("コールドスポット"), r.cold, false);
    lines << QStringLiteral("最大差: ") +
                 (r.spreadValid ? FormatNumber(r.spreadMax, digits) + QStringLiteral("  ") + FormatDate(r.spreadTime, pattern)
                                : QStringLiteral("-"));
    lines << QStringLiteral("判定: ") + (r.pass ? QStringLiteral("全ロガー合格") : QStringLiteral("不合格あり"));
    return lines;
}
