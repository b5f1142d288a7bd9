/*
 * Stores number and switch settings as text in the application's settings, and builds a linear
 * scaling from two stored sides. Class_ScalingValueOne reads and writes one side: a name, a unit,
 * a top and a bottom. ClassScalingValue holds a measured side, a scaled side and an on switch. It
 * caches the slope and intercept of the line that maps the measured Top/Bottom onto the scaled
 * Top/Bottom. Any change to the sides must be followed by RecomputeCoefficients, which SetData,
 * Open_ and GetDeepCopy call, because ConvertOneValue reads only the cached coefficients.
 */
#include "data/scaling_value.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "platform/settings_store.h"

#include <QLocale>

#include <cmath>

QString SettingNumberText(double v)
{
    // 'g' with FloatingPointShortest gives the fewest digits that read back as the same double, so
    // 0.1 is written as "0.1" and not as its full binary expansion.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

double ReadSettingNumber(const QString &section, const QString &key, double current)
{
    // The fallback is the current value's own text, so an absent key comes back as exactly this
    // string and is recognised below.
    const QString fallback = SettingNumberText(current);
    const QString text = ReadSetting(AppName(), section, key, fallback);
    // Nothing stored: keep the current value exactly (also one without a decimal text).
    if (text == fallback)
        return current;
    return LeadingNumber(text);
}

bool ReadSettingSwitch(const QString &section, const QString &key, bool current)
{
    // A missing key returns the current value's own word, which one of the two compares maps
    // straight back.
    const QString text =
        ReadSetting(AppName(), section, key, current ? QStringLiteral("True") : QStringLiteral("False")).trimmed();
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (ok)
        return n != 0;
    return current;
}

void WriteSettingSwitch(const QString &section, const QString &key, bool on)
{
    WriteSetting(AppName(), section, key, on ? QStringLiteral("True") : QStringLiteral("False"));
}

void Class_ScalingValueOne::Open_(const QString &section)
{
    Name = ReadSetting(AppName(), section, QStringLiteral("Name"), Name);
    Unit = ReadSetting(AppName(), section, QStringLiteral("Unit"), Unit);
    // Top and Bottom go through ReadSettingNumber, so a value with no stored key keeps every bit
    // instead of being parsed back from text.
    Top = ReadSettingNumber(section, QStringLiteral("Top"), Top);
    Bottom = ReadSettingNumber(section, QStringLiteral("Bottom"), Bottom);
}

void Class_ScalingValueOne::Save_(const QString &section) const
{
    WriteSetting(AppName(), section, QStringLiteral("Name"), Name);
    WriteSetting(AppName(), section, QStringLiteral("Unit"), Unit);
    // The shortest round-trip text means that Save_ followed by Open_ gives the same doubles.
    WriteSetting(AppName(), section, QStringLiteral("Top"), SettingNumberText(Top));
    WriteSetting(AppName(), section, QStringLiteral("Bottom"), SettingNumberText(Bottom));
}

// The private coefficients are not copied; the copy recomputes them from the same sides and so
// gets the same result.
ClassScalingValue ClassScalingValue::GetDeepCopy() const
{
    ClassScalingValue copy;
    copy.Measurements = Measurements.GetDeepCopy();
    copy.Scaling = Scaling.GetDeepCopy();
    copy.Enabled = Enabled;
    copy.RecomputeCoefficients();
    return copy;
}

void ClassScalingValue::SetData(const Class_ScalingValueOne &measurements, const Class_ScalingValueOne &scaling,
                                bool enabled)
{
    Measurements = measurements;
    Scaling = scaling;
    Enabled = enabled;
    RecomputeCoefficients();
}

void ClassScalingValue::RecomputeCoefficients()
{
    const double span = Measurements.Top - Measurements.Bottom;
    // A zero span divides by zero and gives an infinity or NaN, which the check below catches.
    const double slope = (Scaling.Top - Scaling.Bottom) / span;
    const double intercept = Scaling.Top - slope * Measurements.Top;
    // A measured side without a span (only possible through edited settings) has no line
    // through it: keep the identity, which counts as switched off.
    if (span == 0 || !std::isfinite(slope) || !std::isfinite(intercept)) {
        slope_ = 1;
        intercept_ = 0;
        return;
    }
    slope_ = slope;
    intercept_ = intercept;
}

bool ClassScalingValue::IsScalingActive() const
{
    // An enabled scaling that maps 0..100 onto 0..100 is the identity and counts as inactive.
    return Enabled && (slope_ != 1 || intercept_ != 0);
}

double ClassScalingValue::ClampScaled(double v)
{
    if (v > 100000)
        return 100000;
    if (v < -100000)
        return -100000;
    return v;
}

double ClassScalingValue::ConvertOneValue(double value) const
{
    // An inactive scaling returns the raw value unclamped, so 250000 passes through unchanged.
    if (!IsScalingActive())
        return value;
    // The result is non-finite when the input is NaN or infinite, or when the product overflows.
    const double result = value * slope_ + intercept_;
    // A failed computation shows as the top of the clamp so graphs and lists keep going.
    if (!std::isfinite(result))
        return 100000;
    // Example: 150000 becomes 100000.
    return ClampScaled(result);
}

void ClassScalingValue::Open_(const QString &section)
{
    Enabled = ReadSettingSwitch(section, QStringLiteral("Enabled"), Enabled);
    Measurements.Open_(section + QStringLiteral("_M"));
    Scaling.Open_(section + QStringLiteral("_S"));
    // The sides' Open_ does not touch the coefficients, so they are derived only after both sides
    // are read.
    RecomputeCoefficients();
}

void ClassScalingValue::Save_(const QString &section) const
{
    // Only the switch and the sides are stored. The coefficients are always derived again on
    // Open_.
    WriteSettingSwitch(section, QStringLiteral("Enabled"), Enabled);
    Measurements.Save_(section + QStringLiteral("_M"));
    Scaling.Save_(section + QStringLiteral("_S"));
}
