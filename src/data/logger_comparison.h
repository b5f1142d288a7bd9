#pragma once
// Several loggers' data sets compared over their common period: per logger the statistics of
// one kind of series, the hot and the cold spot, and the spread between the loggers at each
// moment. Alignment is by time, never by row number. One implementation for the comparison
// window, its printed report and vn480ctl compare.

#include "data/series_statistics.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Class_AllData;

// Which series of each set is compared: the first of a kind, or the first with a title.
struct ComparisonSeries {
    enum Kind { Temperature, Humidity, DewPoint, Title };
    Kind kind = Temperature;
    QString title; // for Title
    // "temperature", "humidity", "dewpoint", or any other text as a title.
    static ComparisonSeries FromText(const QString &text);
    QString Text() const;
};

// The series of `data` that `series` selects (1-based), 0 when it has none.
int FindComparisonSeries(const Class_AllData &data, const ComparisonSeries &series);

struct ComparisonInput {
    std::shared_ptr<const Class_AllData> data;
    QString file; // as given (may be empty for a window never saved)
    QString name; // the logger's recognition name
};

struct ComparisonOptions {
    ComparisonSeries series;
    // In the unit of the first logger's series.
    SeriesLimits limits;
    // Day numbers; each narrows the common period.
    std::optional<double> from;
    std::optional<double> to;
    // Moves the start later: the time the room needs to settle.
    double settleSeconds = 0;
    double activationEnergyKJ = kDefaultActivationEnergyKJ;
};

struct LoggerFigures {
    int series = 0;       // the compared series of the set (1-based)
    int firstRecord = 0;  // the records inside the period (firstRecord > lastRecord when none)
    int lastRecord = -1;
    // In the comparison's unit (a logger in the other temperature unit is converted).
    SeriesStatistics stats;
    double minTime = 0;   // day numbers of the extremes (valid when stats.count > 0)
    double maxTime = 0;
    // Has readings in the period and none beyond a limit.
    bool pass = false;
};

struct ComparisonResult {
    // Empty when the comparison could be made, else why not; the failure and the logger
    // concerned (index into the inputs, -1 for none) say it for a window.
    QString error;
    enum Failure { None, TooFew, NoSeries, NoRecords, NoCommonPeriod };
    Failure failure = None;
    int failedLogger = -1;
    double from = 0;  // the period after the settle time, day numbers
    double to = 0;
    double settleSeconds = 0;
    int kindCode = 0; // of the comparison's unit (the first logger's series)
    QString unit;
    QString title;
    std::vector<LoggerFigures> loggers; // in the order given
    int hot = -1;  // index into loggers, -1 when no logger has a reading
    int cold = -1;
    bool spreadValid = false; // at least one moment with two loggers' readings
    double spreadMax = 0;
    double spreadTime = 0;
    bool pass = false; // every logger passed
    bool ok() const { return error.isEmpty(); }
};

// The value of logger `i` in effect at `time` (day number): its latest reading at or before
// it, if not older than its recording interval (for a file that does not state one, its
// shortest step between records).
// In the comparison's unit; nothing when there is none.
std::optional<double> ValueInEffect(const ComparisonInput &input, int series, int toKindCode, double time);

ComparisonResult CompareLoggers(const std::vector<ComparisonInput> &inputs, const ComparisonOptions &options);

// A length of time: "30m", "2h", "90s", "30分", "2時間", "90秒", or a number of seconds;
// nothing for any other text or a negative one.
std::optional<double> ParseDurationSeconds(const QString &text);

// A day number as local ISO 8601 with its UTC offset ("2026-05-01T10:40:00+09:00").
QString IsoDateWithOffset(double dayNumber);

// The comparison as the window's table and the printed report show it: one row per logger.
struct ComparisonTable {
    enum Column { Number, Name, File, Count, Min, MinTime, Max, MaxTime, Mean, Mkt, Above, Below, Within, Pass, Spot,
                  ColumnCount };
    QStringList titles;
    std::vector<QStringList> rows;
};
ComparisonTable ComparisonTableText(const std::vector<ComparisonInput> &inputs, const ComparisonResult &result);
// The lines before the table: the series, the period, the settle time and the limits.
QStringList ComparisonHeadLines(const ComparisonResult &result, const SeriesLimits &limits);
// The lines after it: hot spot, cold spot, the largest spread and the verdict.
QStringList ComparisonSummaryLines(const std::vector<ComparisonInput> &inputs, const ComparisonResult &result);
// "name (file)", or whichever of them there is.
QString LoggerLabel(const ComparisonInput &input);
