#pragma once
// One column of a data set: values under 1-based indices, with incrementally kept
// extremes, two alarm flags per value and a rounding exponent.

#include "app/app_common.h"
#include "data/data_kind.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// A value that is missing (a file cell that was empty or could not be read): kept in its
// record so the series stay aligned with the dates, but never drawn, never an extreme and
// written back as an empty cell.
inline constexpr double kMissingValue = std::numeric_limits<double>::quiet_NaN();
inline bool IsMissingValue(double value) { return value != value; }

namespace one_data_detail {
// Truncation toward zero. Beyond 2^52 every double is already whole.
inline double TruncateToward0(double x)
{
    return std::fabs(x) < 4503599627370496.0 ? static_cast<double>(static_cast<std::int64_t>(x)) : x;
}
inline double RoundWithFactor(double value, double factor)
{
    double scaled = value * factor;
    scaled = value < 0 ? scaled - 0.5 : scaled + 0.5;
    return TruncateToward0(scaled) / factor;
}
} // namespace one_data_detail

// Converted values read in place: reader[k] is what ConvertedValue(k) gives for 1 <= k <=
// size, with the series' rounding and scaling looked up once for many reads and no bounds
// check. Valid until the series is appended to or its kind or rounding changes. A reader
// made from plain values gives them unchanged.
class ConvertedValueReader
{
public:
    ConvertedValueReader() = default;
    explicit ConvertedValueReader(const double *plain) : values_(plain) {}
    double operator[](int k) const
    {
        double v = values_[k];
        if (measured_)
            v = one_data_detail::RoundWithFactor(v, factor_);
        if (scaling_ && !IsMissingValue(v))
            v = one_data_detail::RoundWithFactor(scaling_->ConvertOneValue(v), factor_);
        return v;
    }

private:
    friend class Class_OneData;
    const double *values_ = nullptr;
    bool measured_ = false;
    double factor_ = 1;
    const ClassScalingValue *scaling_ = nullptr;
};

class Class_OneData
{
public:
    Class_OneData() = default;
    explicit Class_OneData(int kindCode) : kind_(kindCode) {}

    // Values are doubles: numbers, small integers and date-times (day numbers) alike.
    void ValueReset();
    // The rounding exponent, clamped to -10..-2 (inline: every read of a value asks it).
    int MinimumDigit() const
    {
        return minimumDigit_ >= -1 ? -2 : (minimumDigit_ < MINIMUM_DIGIT_LIMIT ? MINIMUM_DIGIT_LIMIT : minimumDigit_);
    }
    void MinimumDigit(int digit);
    // "0.00" for -2, "0.000" for -3 ...
    QString DigitFormat() const;
    // A missing value reads as kMissingValue through every accessor.
    double ConvertedValue(int index) const;
    ConvertedValueReader ConvertedValues() const;
    double BaseValue(int index) const;
    bool IsMissing(int index) const { return index >= 1 && index <= end_ && IsMissingValue(values_[static_cast<std::size_t>(index)]); }
    // The stored value, unrounded.
    double StoredValue(int index) const
    {
        return index >= 1 && index <= end_ ? values_[static_cast<std::size_t>(index)] : 0;
    }
    // The stored values in place, 1-based (slot 0 unused); valid until the next append.
    const double *StoredValues() const { return values_.data(); }
    void ChangeBaseValue(int index, double value);
    void SetAlarmUpper(int index);
    void SetAlarmLower(int index);
    bool Alarm(int index) const;
    bool AlarmUpper(int index) const;
    bool AlarmLower(int index) const;
    void AddAllData(const Class_OneData &other);
    void AddOneData(double value);
    int EndIndex() const { return end_; }
    int size() const { return end_; }
    // The extremes' indices; 0 while the series holds no value that is not missing.
    int MaxIndex() const { return maxIndex_; }
    int MinIndex() const { return minIndex_; }
    double ConvertedMaxValue() const;
    double ConvertedMinValue() const;
    double BaseMaxValue() const;
    double BaseMinValue() const;
    void BaseValueAlarmUpperCheck(double bound);
    void BaseValueAlarmLowerCheck(double bound);

    Class_DataKind &SUB_DATA_KIND() { return kind_; }
    const Class_DataKind &SUB_DATA_KIND() const { return kind_; }
    void SUB_DATA_KIND(const Class_DataKind &kind) { kind_ = kind; }

    // Half away from zero to a multiple of 10^digit, in binary arithmetic: the value times
    // 1 / 10^digit, plus or minus 0.5, truncated, divided again. Near a half the binary factor
    // decides, so 2.4999999999999998e-05 at -5 goes down.
    static double RoundToDigit(double value, int digit);

private:

    Class_DataKind kind_;
    std::vector<double> values_ = std::vector<double>(2); // slot 0 unused
    std::vector<std::uint8_t> flags_ = std::vector<std::uint8_t>(2);
    int end_ = 0;
    int maxIndex_ = 0;
    int minIndex_ = 0;
    int minimumDigit_ = -2;
    // Rounded base values at MaxIndex and MinIndex with the stored value and rounding they were
    // computed from; reused by appends while both still match.
    double maxRaw_ = 0;
    double maxBase_ = 0;
    double minRaw_ = 0;
    double minBase_ = 0;
    double extremesKey_ = -1;
};
