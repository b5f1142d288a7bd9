#pragma once
// Statistics of one value series: extremes with the date of their first occurrence, mean,
// mean kinetic temperature, and the records beyond the limits (count, time, excursions).
// One implementation for the data window, the printout and vn480ctl.

#include "data/series_limits.h"

#include <QList>
#include <QString>

#include <climits>
#include <optional>
#include <vector>

class Class_AllData;
class Class_OneData;

// Temperature series (°C or °F): the ones with a mean kinetic temperature.
bool IsTemperatureKind(int code);

// The value of a record as the statistics see it (the shown value), or nothing for a record
// that holds none. The one place that decides what "missing" is.
std::optional<double> StatisticsValue(const Class_OneData &series, int record);

// The recording interval of a data set in seconds (0 when unknown).
double RecordIntervalSeconds(const Class_AllData &data);

struct SeriesStatistics {
    int count = 0;      // records that hold a value
    double max = 0;
    int maxRecord = 0;  // first record with the maximum, 0 when count is 0
    double min = 0;
    int minRecord = 0;
    double mean = 0;
    std::optional<double> mkt; // temperature series only, in the series' unit
    SeriesLimits limits;
    int aboveRecords = 0;    // value > high
    int aboveExcursions = 0; // maximal runs of consecutive records above
    // Each record above counts its time to the next record (the last record, and a gap of
    // more than two intervals, one interval); without record dates aboveRecords x the interval.
    double aboveSeconds = 0;
    int belowRecords = 0;    // value < low
    int belowExcursions = 0;
    double belowSeconds = 0;
    // Share of the records within [low, high], in percent (100 when count is 0).
    double WithinPercent() const;
};

// The statistics as the window's table, the printout and vn480ctl show them: one row per
// figure (最高, 最低, 平均, MKT, 上限, 下限, 上限超過, 下限超過, 範囲内). A row that does not
// apply (MKT of a humidity, the excursions of a limit that is off) has an empty value.
struct StatisticsRow {
    enum Item { Max, Min, Mean, Mkt, Upper, Lower, Above, Below, Within, Count };
    Item item;
    QString label;
    QString value;
};
QList<StatisticsRow> StatisticsRows(const SeriesStatistics &s, const Class_AllData &data, int index);
// A length of time as "d日 hh:mm:ss" (whole seconds).
QString DurationText(double seconds);

// Takes a series' values one record at a time in O(1) each, so a real-time run can be
// followed reading by reading.
class SeriesStatisticsAccumulator
{
public:
    SeriesStatisticsAccumulator() = default;
    SeriesStatisticsAccumulator(int kindCode, const SeriesLimits &limits, double intervalSeconds,
                                double activationEnergyKJ = kDefaultActivationEnergyKJ);
    // One record that holds `value`, records in ascending order. A record without a value is
    // simply not added: it neither counts nor ends an excursion.
    void Add(int record, double value);
    // The date (day number) of every record, in order, each before its Add: the time beyond
    // the limits is then measured from the record dates, not counted in intervals.
    void Date(double dayNumber);
    SeriesStatistics Result() const;

private:
    SeriesStatistics s_;
    double sum_ = 0;
    double interval_ = 0;
    bool temperature_ = false;
    bool fahrenheit_ = false;
    double energyOverR_ = 0; // activation energy / R, in kelvin
    // Sum of exp(x_i - xMax_) with x_i = -energyOverR_ / T_i, kept relative to the largest
    // exponent so neither cold nor hot values under- or overflow.
    double xMax_ = 0;
    double expSum_ = 0;
    bool mktValid_ = true;
    bool lastAbove_ = false;
    bool lastBelow_ = false;
    // Dated time beyond the limits: the seconds of the records whose next record has come,
    // and whether the latest dated record was counted above or below.
    bool dated_ = false;
    double lastDate_ = 0;
    double lastStepSeconds_ = 0;
    double aboveTime_ = 0;
    double belowTime_ = 0;
    bool pendingAbove_ = false;
    bool pendingBelow_ = false;
};

// The statistics of records from..to (clamped to the series) of series `index` of a set.
SeriesStatistics ComputeSeriesStatistics(const Class_AllData &data, int index, const SeriesLimits &limits,
                                         double activationEnergyKJ = kDefaultActivationEnergyKJ, int from = 1,
                                         int to = INT_MAX);

// Follows every series of a set: Update takes the records added since the last call.
class DataSetStatistics
{
public:
    // Starts again over all records with these limits (one per series, missing ones off).
    void Reset(const Class_AllData &data, const std::vector<SeriesLimits> &limits,
               double activationEnergyKJ = kDefaultActivationEnergyKJ);
    // Adds the records the set gained since the last Reset or Update.
    void Update(const Class_AllData &data);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    // Series `index`, 1-based.
    SeriesStatistics Series(int index) const;
    int Records() const { return records_; }

private:
    std::vector<SeriesStatisticsAccumulator> series_;
    int records_ = 0;
};
