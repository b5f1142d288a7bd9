#pragma once
// Upper and lower limits of a value series, each of which may be off. They belong to the
// data kind: one setting per kind in the settings store, applied to every data set of it.

#include <QString>

#include <optional>

class Class_DataKind;

// Activation energy of the mean kinetic temperature (kJ/mol) and the gas constant (J/(mol K)).
inline constexpr double kDefaultActivationEnergyKJ = 83.144;
inline constexpr double kGasConstant = 8.314462618;

struct SeriesLimits {
    std::optional<double> low;
    std::optional<double> high;
    bool Any() const { return low.has_value() || high.has_value(); }
    bool operator==(const SeriesLimits &) const = default;
};

// The settings section of a kind's limits. Temperatures and dew points share one section
// per quantity in both units (kept in Celsius); a series shown through an active scaling
// or of a user-defined kind has a section of its own title.
QString LimitsSection(const Class_DataKind &kind);
// The kind's saved limits in the kind's own unit; both off when nothing is saved.
SeriesLimits LoadSeriesLimits(const Class_DataKind &kind);
void SaveSeriesLimits(const Class_DataKind &kind, const SeriesLimits &limits);

// The activation energy of the mean kinetic temperature (kJ/mol) the windows and printouts
// use; the standard 83.144 until the user changes it.
double LoadActivationEnergy();
void SaveActivationEnergy(double kilojoules);
