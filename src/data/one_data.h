#pragma once
// One column of a data set: values under 1-based indices, with incrementally kept
// extremes, two alarm flags per value and a rounding exponent.

#include "app/app_common.h"
#include "data/data_kind.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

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
    double ConvertedValue(int index) const;
    double BaseValue(int index) const;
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
