#pragma once
// User scaling of a voltage or current series: a straight line through two point pairs.

#include <QString>

// Per-kind settings as the store keeps them, under the application name: numbers as the
// shortest decimal text that reads back the same ("." point), switches as True/False.
QString SettingNumberText(double v);
// The leading decimal number of the stored text; `current` when nothing is stored.
double ReadSettingNumber(const QString &section, const QString &key, double current);
// True/False (any case) or a number (non-zero is on); anything unreadable keeps `current`.
bool ReadSettingSwitch(const QString &section, const QString &key, bool current);
void WriteSettingSwitch(const QString &section, const QString &key, bool on);

// One side of a scaling: a name, a unit and the values at the top and bottom of the range.
class Class_ScalingValueOne
{
public:
    QString Name;
    QString Unit;
    double Top = 0;
    double Bottom = 0;

    Class_ScalingValueOne GetDeepCopy() const { return *this; }
    // Reads "Name", "Unit", "Top", "Bottom" of the section; absent keys keep the current values.
    void Open_(const QString &section);
    void Save_(const QString &section) const;
    bool operator==(const Class_ScalingValueOne &) const = default;
};

class ClassScalingValue
{
public:
    Class_ScalingValueOne Measurements; // the measured side
    Class_ScalingValueOne Scaling;      // the scaled side
    bool Enabled = false;

    ClassScalingValue() { RecomputeCoefficients(); }
    ClassScalingValue GetDeepCopy() const;
    // Sets both sides and the switch, then recomputes slope and intercept.
    void SetData(const Class_ScalingValueOne &measurements, const Class_ScalingValueOne &scaling, bool enabled);
    double ValueMin() const { return Scaling.Bottom; }
    double ValueMax() const { return Scaling.Top; }
    // The scaled value when the scaling is active, clamped to ±100000; the value itself otherwise.
    double ConvertOneValue(double value) const;
    // "Enabled" under section, the sides under section + "_M" and section + "_S".
    void Open_(const QString &section);
    void Save_(const QString &section) const;

    double Slope() const { return slope_; }
    double Intercept() const { return intercept_; }
    // Switched on and not the identity.
    bool IsScalingActive() const;
    void RecomputeCoefficients();

private:
    static double ClampScaled(double v);
    double slope_ = 0;
    double intercept_ = 0;
};
