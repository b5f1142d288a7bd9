/*
 * Maps a data kind to its settings section, and reads and writes there the kind's upper and lower
 * limits. It also stores the activation energy for the mean kinetic temperature. Every section
 * name starts with the current language name, so each language keeps its own settings. Fahrenheit
 * temperature and dew point kinds share the Celsius section: their limits are converted to Celsius
 * on save and back on load. A series shown through a scaling instead uses a section named by its
 * title, in the scaled unit.
 */
#include "data/series_limits.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "data/data_kind.h"
#include "data/scaling_value.h"
#include "platform/settings_store.h"

#include <cmath>

namespace {

const QString kUpperEnabled = QStringLiteral("UpperEnabled");
const QString kUpper = QStringLiteral("Upper");
const QString kLowerEnabled = QStringLiteral("LowerEnabled");
const QString kLower = QStringLiteral("Lower");
const QString kActivationEnergy = QStringLiteral("ActivationEnergy");

QString EnergySection()
{
    // The activation energy has one section per language, not one per kind.
    return Lang().LanguageName() + QStringLiteral(" Limits_MKT");
}

bool ShownThroughScaling(const Class_DataKind &kind)
{
    // The alarm settings use the same test, so a kind's limits and its alarm settings always land
    // in the same section.
    return kind.ScalingValue && (kind.value_() == DataKindCode::UserDefined || kind.ScalingValue->IsScalingActive());
}

// Fahrenheit kinds keep their limits in the Celsius section.
bool IsFahrenheitKind(const Class_DataKind &kind)
{
    return kind.value_() == DataKindCode::TempF || kind.value_() == DataKindCode::DewPointF;
}

std::optional<double> ReadLimit(const QString &section, const QString &enabledKey, const QString &valueKey,
                                bool fahrenheit)
{
    // If the switch is off or absent, the value key is not read at all.
    if (!ReadSettingSwitch(section, enabledKey, false))
        return std::nullopt;
    // If the switch is on but no value is stored, the limit reads as 0.
    const double celsiusOrOwn = ReadSettingNumber(section, valueKey, 0);
    if (!fahrenheit)
        return celsiusOrOwn;
    // Back in Fahrenheit without the conversion's last-bit noise, so a limit typed as 46.4
    // is 46.4 again and a value of exactly 46.4 is not beyond it.
    return std::round(CelsiusToFahrenheit(celsiusOrOwn) * 1e9) / 1e9;
}

void WriteLimit(const QString &section, const QString &enabledKey, const QString &valueKey,
                const std::optional<double> &limit, bool fahrenheit)
{
    // Turning a limit off writes only the switch; the previous value stays in the store.
    WriteSettingSwitch(section, enabledKey, limit.has_value());
    if (limit)
        WriteSetting(AppName(), section, valueKey, SettingNumberText(fahrenheit ? FahrenheitToCelsius(*limit) : *limit));
}

} // namespace

QString LimitsSection(const Class_DataKind &kind)
{
    const QString prefix = Lang().LanguageName() + QStringLiteral(" Limits_");
    // Scaling is tested first, so a scaled Celsius temperature gets a "User " section and not the
    // shared Temperature one.
    if (ShownThroughScaling(kind))
        return prefix + QStringLiteral("User ") + kind.title_();
    switch (kind.value_()) {
    case DataKindCode::TempC:
    case DataKindCode::TempF: return prefix + QStringLiteral("Temperature");
    case DataKindCode::DewPointC:
    case DataKindCode::DewPointF: return prefix + QStringLiteral("DewPoint");
    case DataKindCode::Humidity: return prefix + QStringLiteral("Humidity");
    case DataKindCode::Voltage:
    // Both voltage kinds share one section.
    case DataKindCode::VoltageWide: return prefix + QStringLiteral("VoltageVolt");
    case DataKindCode::CurrentMilliAmpere: return prefix + QStringLiteral("CurrentMilliAmpere");
    case DataKindCode::CurrentMicroAmpere: return prefix + QStringLiteral("CurrentMicroAmpere");
    // Other kinds are keyed by their title, so two kinds with the same title share their limits.
    default: return prefix + QStringLiteral("User ") + kind.title_();
    }
}

double LoadActivationEnergy()
{
    const double kj = ReadSettingNumber(EnergySection(), kActivationEnergy, kDefaultActivationEnergyKJ);
    // A non-positive or non-finite stored value gives the default, so a stored -5 reads as 83.144.
    return std::isfinite(kj) && kj > 0 ? kj : kDefaultActivationEnergyKJ;
}

void SaveActivationEnergy(double kilojoules)
{
    // The value is stored as given; a bad value reads back as the default.
    WriteSetting(AppName(), EnergySection(), kActivationEnergy, SettingNumberText(kilojoules));
}

SeriesLimits LoadSeriesLimits(const Class_DataKind &kind)
{
    const QString section = LimitsSection(kind);
    // Load and save use the same Fahrenheit test, so a saved limit reads back in the same unit.
    const bool f = !ShownThroughScaling(kind) && IsFahrenheitKind(kind);
    // The order is low, then high, matching the field order of SeriesLimits.
    return {ReadLimit(section, kLowerEnabled, kLower, f), ReadLimit(section, kUpperEnabled, kUpper, f)};
}

void SaveSeriesLimits(const Class_DataKind &kind, const SeriesLimits &limits)
{
    const QString section = LimitsSection(kind);
    const bool f = !ShownThroughScaling(kind) && IsFahrenheitKind(kind);
    WriteLimit(section, kLowerEnabled, kLower, limits.low, f);
    WriteLimit(section, kUpperEnabled, kUpper, limits.high, f);
}
