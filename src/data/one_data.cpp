#include "data/one_data.h"

#include "app/app_common.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint8_t FlagUpper = 1;
constexpr std::uint8_t FlagLower = 2;
// 1 / 10^digit for the clamped exponents -2 .. -10, computed as 1 / 10^digit rather than as
// the exact power of ten (for -5 and -9 the two differ, and so do some rounded results).
// A function-local table so series filled during static initialisation find it ready.
const std::array<double, 9> &RoundingFactors()
{
    static const std::array<double, 9> factors = [] {
        std::array<double, 9> f{};
        for (int i = 0; i < 9; ++i)
            f[static_cast<std::size_t>(i)] = 1.0 / std::pow(10.0, -2 - i);
        return f;
    }();
    return factors;
}

using one_data_detail::RoundWithFactor;

// The rounding of one series' reads, looked up once for a whole loop.
struct SeriesRounding
{
    bool measured;
    double factor;
    double operator()(double v) const { return measured ? RoundWithFactor(v, factor) : v; }
};

SeriesRounding RoundingOf(const Class_OneData &series)
{
    return {series.SUB_DATA_KIND().IsMeasuredValue(),
            RoundingFactors()[static_cast<std::size_t>(-2 - series.MinimumDigit())]};
}

} // namespace

double Class_OneData::RoundToDigit(double value, int digit)
{
    if (digit <= -2 && digit >= MINIMUM_DIGIT_LIMIT)
        return RoundWithFactor(value, RoundingFactors()[static_cast<std::size_t>(-2 - digit)]);
    return RoundWithFactor(value, 1.0 / std::pow(10.0, digit));
}

void Class_OneData::ValueReset()
{
    // Storage stays allocated so a buffer refilled for every download reuses it.
    end_ = 0;
    maxIndex_ = 0;
    minIndex_ = 0;
}

void Class_OneData::MinimumDigit(int digit)
{
    minimumDigit_ = digit;
}

QString Class_OneData::DigitFormat() const
{
    return QStringLiteral("0.") + QString(-MinimumDigit(), u'0');
}

double Class_OneData::BaseValue(int index) const
{
    if (index < 1 || index > end_)
        return 0;
    return RoundingOf(*this)(values_[static_cast<std::size_t>(index)]);
}

double Class_OneData::ConvertedValue(int index) const
{
    if (index < 1 || index > end_)
        return kind_.ScalingValue ? RoundToDigit(kind_.ScalingValue->ConvertOneValue(0), MinimumDigit()) : 0;
    const SeriesRounding round = RoundingOf(*this);
    const double base = round(values_[static_cast<std::size_t>(index)]);
    if (!kind_.ScalingValue || IsMissingValue(base))
        return base;
    return RoundWithFactor(kind_.ScalingValue->ConvertOneValue(base), round.factor);
}

ConvertedValueReader Class_OneData::ConvertedValues() const
{
    const SeriesRounding round = RoundingOf(*this);
    ConvertedValueReader reader(values_.data());
    reader.measured_ = round.measured;
    reader.factor_ = round.factor;
    reader.scaling_ = kind_.ScalingValue.get();
    return reader;
}

void Class_OneData::ChangeBaseValue(int index, double value)
{
    if (index < 1 || index > end_)
        return;
    values_[static_cast<std::size_t>(index)] = value;
}

void Class_OneData::SetAlarmUpper(int index)
{
    if (index >= 1 && index <= end_)
        flags_[static_cast<std::size_t>(index)] |= FlagUpper;
}

void Class_OneData::SetAlarmLower(int index)
{
    if (index >= 1 && index <= end_)
        flags_[static_cast<std::size_t>(index)] |= FlagLower;
}

bool Class_OneData::AlarmUpper(int index) const
{
    return index >= 1 && index <= end_ && (flags_[static_cast<std::size_t>(index)] & FlagUpper) != 0;
}

bool Class_OneData::AlarmLower(int index) const
{
    return index >= 1 && index <= end_ && (flags_[static_cast<std::size_t>(index)] & FlagLower) != 0;
}

bool Class_OneData::Alarm(int index) const
{
    return index >= 1 && index <= end_ && flags_[static_cast<std::size_t>(index)] != 0;
}

void Class_OneData::AddAllData(const Class_OneData &other)
{
    // Count first: appending a series to itself must stop at its original length.
    const int count = other.size();
    for (int i = 1; i <= count; ++i)
        AddOneData(other.BaseValue(i));
}

void Class_OneData::AddOneData(double value)
{
    ++end_;
    const auto slot = static_cast<std::size_t>(end_);
    if (slot < values_.size()) {
        values_[slot] = value;
        flags_[slot] = 0;
    } else {
        values_.push_back(value);
        flags_.push_back(0);
    }
    // The extremes: the first index of the largest and of the smallest rounded value (a later
    // equal value does not move them). The rounded value at each extreme is remembered with the stored value and rounding it came from, so a long load
    // rounds once per append; anything changed since (value, digit, kind) recomputes it.
    if (IsMissingValue(value))
        return;
    const SeriesRounding round = RoundingOf(*this);
    const double key = round.measured ? round.factor : 0;
    const double base = round(value);
    // Every value before the first extreme is missing, so this one is both extremes.
    if (maxIndex_ == 0) {
        maxIndex_ = end_;
        maxRaw_ = value;
        maxBase_ = base;
    } else {
        const double raw = values_[static_cast<std::size_t>(maxIndex_)];
        if (!(raw == maxRaw_ && key == extremesKey_)) {
            maxRaw_ = raw;
            maxBase_ = round(raw);
        }
        if (maxBase_ < base) {
            maxIndex_ = end_;
            maxRaw_ = value;
            maxBase_ = base;
        }
    }
    if (minIndex_ == 0) {
        minIndex_ = end_;
        minRaw_ = value;
        minBase_ = base;
    } else {
        const double raw = values_[static_cast<std::size_t>(minIndex_)];
        if (!(raw == minRaw_ && key == extremesKey_)) {
            minRaw_ = raw;
            minBase_ = round(raw);
        }
        if (minBase_ > base) {
            minIndex_ = end_;
            minRaw_ = value;
            minBase_ = base;
        }
    }
    extremesKey_ = key;
}

double Class_OneData::ConvertedMaxValue() const
{
    return ConvertedValue(maxIndex_);
}

double Class_OneData::ConvertedMinValue() const
{
    return ConvertedValue(minIndex_);
}

double Class_OneData::BaseMaxValue() const
{
    return maxIndex_ >= 1 ? values_[static_cast<std::size_t>(maxIndex_)] : 0;
}

double Class_OneData::BaseMinValue() const
{
    return minIndex_ >= 1 ? values_[static_cast<std::size_t>(minIndex_)] : 0;
}

void Class_OneData::BaseValueAlarmUpperCheck(double bound)
{
    const SeriesRounding round = RoundingOf(*this);
    for (int i = 1; i <= end_; ++i)
        if (round(values_[static_cast<std::size_t>(i)]) >= bound)
            flags_[static_cast<std::size_t>(i)] |= FlagUpper;
}

void Class_OneData::BaseValueAlarmLowerCheck(double bound)
{
    const SeriesRounding round = RoundingOf(*this);
    for (int i = 1; i <= end_; ++i)
        if (round(values_[static_cast<std::size_t>(i)]) <= bound)
            flags_[static_cast<std::size_t>(i)] |= FlagLower;
}
