#pragma once
// Upper and lower limits of a value series, each of which may be off. They belong to the
// data kind: one setting per kind in the settings store, applied to every data set of it.

#include <QString>

#include <optional>

class Class_DataKind;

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
