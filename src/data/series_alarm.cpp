/*
 * Loads and saves each data kind's alarm delay and hysteresis in the kind's limits section, and
 * runs an alarm state machine for each series over live readings. While no alarm is on,
 * SeriesAlarm::Feed remembers when the value first went beyond a limit and on which side. Once the
 * value has stayed beyond that side for the delay, the alarm starts, and only a return past the
 * hysteresis ends it. DataSetAlarms keeps one optional SeriesAlarm per value series in series
 * order, built by Load. Its Feed turns the state changes caused by one record into events.
 */
#include "data/series_alarm.h"

#include "app/app_common.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kDelay = QStringLiteral("AlarmDelaySeconds");
const QString kHysteresis = QStringLiteral("AlarmHysteresis");

// Fahrenheit kinds share the Celsius section: a hysteresis is a difference, kept in kelvins.
double FahrenheitFactor(const Class_DataKind &kind)
{
    // A series in its own scaled or user section is already in its shown unit and needs no factor.
    // Only a difference is converted, so there is no 32 offset: a stored 1 K is 1.8 °F.
    const bool scaled = kind.ScalingValue && (kind.value_() == DataKindCode::UserDefined || kind.ScalingValue->IsScalingActive());
    const bool f = kind.value_() == DataKindCode::TempF || kind.value_() == DataKindCode::DewPointF;
    return !scaled && f ? 1.8 : 1.0;
}

double NonNegative(double v)
{
    // NaN, infinities and negative values all become 0, so neither the delay nor the hysteresis
    // can go below zero.
    return std::isfinite(v) && v > 0 ? v : 0;
}

} // namespace

AlarmSettings LoadAlarmSettings(const Class_DataKind &kind)
{
    const QString section = LimitsSection(kind);
    AlarmSettings s;
    // With nothing stored, both default to 0: the alarm starts on the first reading beyond a limit
    // and ends at the limit itself.
    s.delaySeconds = NonNegative(ReadSettingNumber(section, kDelay, 0));
    s.hysteresis = NonNegative(ReadSettingNumber(section, kHysteresis, 0)) * FahrenheitFactor(kind);
    // Back in Fahrenheit without the conversion's last-bit noise.
    s.hysteresis = std::round(s.hysteresis * 1e9) / 1e9;
    return s;
}

void SaveAlarmSettings(const Class_DataKind &kind, const AlarmSettings &settings)
{
    const QString section = LimitsSection(kind);
    // Saving divides by the same factor that loading multiplies by, so a round trip keeps the
    // shown value.
    WriteSetting(AppName(), section, kDelay, SettingNumberText(NonNegative(settings.delaySeconds)));
    WriteSetting(AppName(), section, kHysteresis,
                 SettingNumberText(NonNegative(settings.hysteresis) / FahrenheitFactor(kind)));
}

SeriesAlarm::Change SeriesAlarm::Feed(double seconds, double value)
{
    // A non-finite reading neither starts nor ends an alarm, and it does not restart a running
    // delay.
    if (!std::isfinite(value))
        return Change::None;
    const double h = NonNegative(settings_.hysteresis);
    if (side_ != Side::None) {
        // Example: with a high limit of 30 and a hysteresis of 0.5, the alarm ends only at 29.5 or
        // below, so 29.8 keeps it on. The limit dereferenced here exists because side_ was set
        // from it.
        const bool back = side_ == Side::High ? value <= *limits_.high - h : value >= *limits_.low + h;
        if (!back)
            return Change::None;
        side_ = Side::None;
        // The delay timer is cleared, so a new excursion must wait the full delay again.
        beyondSince_.reset();
        return Change::Ended;
    }
    Side beyond = Side::None;
    if (limits_.high && value > *limits_.high)
        beyond = Side::High;
    else if (limits_.low && value < *limits_.low)
        beyond = Side::Low;
    if (beyond == Side::None) {
        // A reading inside the limits restarts the delay, so the value must stay beyond a limit
        // without a break.
        beyondSince_.reset();
        return Change::None;
    }
    // A jump from one side to the other restarts the timer for the new side.
    if (!beyondSince_ || beyondSide_ != beyond) {
        beyondSince_ = seconds;
        beyondSide_ = beyond;
    }
    // Example: with a 60 s delay and the first reading beyond at t=100, a reading at 150 gives
    // None and one at 160 gives Started. A zero delay starts at the first reading beyond.
    if (seconds - *beyondSince_ < NonNegative(settings_.delaySeconds))
        return Change::None;
    side_ = beyond;
    return Change::Started;
}

void DataSetAlarms::Load(const Class_AllData &data)
{
    // Series i (1-based) sits at alarms_[i-1]. Series with no limits, or that are not measured
    // values, get nullopt so the indices stay aligned.
    alarms_.clear();
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const auto series = data.DataValue(i);
        const Class_DataKind &kind = series->SUB_DATA_KIND();
        const SeriesLimits limits = kind.IsMeasuredValue() ? LoadSeriesLimits(kind) : SeriesLimits{};
        if (limits.Any())
            alarms_.emplace_back(SeriesAlarm(limits, LoadAlarmSettings(kind)));
        else
            alarms_.emplace_back(std::nullopt);
    }
}

std::vector<DataSetAlarms::Event> DataSetAlarms::Feed(const Class_AllData &data, int index)
{
    std::vector<Event> events;
    if (index < 1 || index > data.size())
        return events;
    // The record date is a day number; it becomes seconds to match the delay.
    const double seconds = data.RecDate->ConvertedValue(index) * 86400.0;
    // The smaller count guards against a set that has gained series since Load.
    const int n = std::min(data.DataValueCount(), static_cast<int>(alarms_.size()));
    for (int i = 1; i <= n; ++i) {
        auto &alarm = alarms_[static_cast<std::size_t>(i - 1)];
        if (!alarm)
            continue;
        const SeriesAlarm::Side before = alarm->ActiveSide();
        const double value = data.DataValue(i)->ConvertedValue(index);
        const SeriesAlarm::Change change = alarm->Feed(seconds, value);
        if (change == SeriesAlarm::Change::None)
            continue;
        // After Ended, Feed has already set side_ to None, so the side is taken from before the
        // call.
        const SeriesAlarm::Side side = change == SeriesAlarm::Change::Started ? alarm->ActiveSide() : before;
        // The chosen limit exists because the alarm's side was set by a comparison with it.
        const double limit = side == SeriesAlarm::Side::High ? *alarm->Limits().high : *alarm->Limits().low;
        events.push_back(Event{i, change, side, value, limit});
    }
    return events;
}

const SeriesAlarm *DataSetAlarms::Alarm(int series) const
{
    // A series out of range, or one with no limits, gives null.
    if (series < 1 || series > static_cast<int>(alarms_.size()) || !alarms_[static_cast<std::size_t>(series - 1)])
        return nullptr;
    return &*alarms_[static_cast<std::size_t>(series - 1)];
}

bool DataSetAlarms::AnyActive() const
{
    return std::any_of(alarms_.begin(), alarms_.end(), [](const auto &a) { return a && a->Active(); });
}
