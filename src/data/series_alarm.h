#pragma once
// Alarms on a live value series: a value beyond one of the kind's limits for the kind's delay
// starts an alarm; it ends once the value is back inside that limit by the hysteresis. A door
// opened for a minute thus raises nothing, and a value hovering at a limit does not flap.

#include "data/series_limits.h"

#include <optional>
#include <vector>

class Class_DataKind;

// The delay and hysteresis of a kind's alarm, kept beside its limits.
struct AlarmSettings {
    double delaySeconds = 0;
    // In the kind's own unit; never below 0.
    double hysteresis = 0;
    bool operator==(const AlarmSettings &) const = default;
};

AlarmSettings LoadAlarmSettings(const Class_DataKind &kind);
void SaveAlarmSettings(const Class_DataKind &kind, const AlarmSettings &settings);

class SeriesAlarm
{
public:
    enum class Change { None, Started, Ended };
    enum class Side { None, Low, High };

    SeriesAlarm() = default;
    SeriesAlarm(const SeriesLimits &limits, const AlarmSettings &settings) : limits_(limits), settings_(settings) {}

    // One reading at `seconds` (any steady clock); a value that is not a number changes nothing.
    Change Feed(double seconds, double value);
    bool Active() const { return side_ != Side::None; }
    Side ActiveSide() const { return side_; }
    const SeriesLimits &Limits() const { return limits_; }
    const AlarmSettings &Settings() const { return settings_; }

private:
    SeriesLimits limits_;
    AlarmSettings settings_;
    Side side_ = Side::None;
    // Since when the value has been beyond a limit while no alarm is active, and which one.
    std::optional<double> beyondSince_;
    Side beyondSide_ = Side::None;
};

class Class_AllData;

// The alarms of every value series of a live data set, with the settings saved for each kind.
class DataSetAlarms
{
public:
    struct Event {
        int series = 0; // 1-based, as Class_AllData::DataValue
        SeriesAlarm::Change change = SeriesAlarm::Change::None;
        SeriesAlarm::Side side = SeriesAlarm::Side::None;
        double value = 0;
        double limit = 0;
    };

    // Loads the limits and alarm settings of the set's series (a new run).
    void Load(const Class_AllData &data);
    // The reading at record `index` (1-based): the alarms that started or ended with it.
    std::vector<Event> Feed(const Class_AllData &data, int index);
    // The alarm of series `series` (1-based); null for a series without limits.
    const SeriesAlarm *Alarm(int series) const;
    bool AnyActive() const;

private:
    std::vector<std::optional<SeriesAlarm>> alarms_;
};
