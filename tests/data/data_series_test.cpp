#include "data/one_data.h"

#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class SeriesTest : public ::testing::Test
{
protected:
    TempSettings settings; // kinds with a scaling read the store
};

TEST_F(SeriesTest, RoundingHalfAwayFromZeroInBinaryArithmetic)
{
    struct Case { double value; int digit; double expected; };
    const Case cases[] = {
        {0.125, -2, 0.13},   {-0.125, -2, -0.13}, {2.344, -2, 2.34},  {1.006, -2, 1.01},
        {-1.006, -2, -1.01}, {0.005, -2, 0.01},   {-0.004, -2, 0.0},  {25.0, -2, 25.0},
        {1.0005, -3, 1.001}, {-2.5, -2, -2.5},    {12.344, -1, 12.3},
        // 1 / 10^-5 is not exactly 100000 in binary: this value rounds down.
        {2.4999999999999998e-05, -5, 2e-05},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(Class_OneData::RoundToDigit(c.value, c.digit), c.expected) << c.value << " " << c.digit;
    }

    // Reading a measured series rounds; a date series is left alone.
    Class_OneData temps(DataKindCode::TempC);
    Class_OneData dates(DataKindCode::RecordDate);
    for (double v : {0.125, -0.125, 2.344, 1.006}) {
        temps.AddOneData(v);
        dates.AddOneData(v);
    }
    EXPECT_DOUBLE_EQ(temps.BaseValue(1), 0.13);
    EXPECT_DOUBLE_EQ(temps.ConvertedValue(2), -0.13);
    EXPECT_DOUBLE_EQ(temps.BaseValue(3), 2.34);
    EXPECT_DOUBLE_EQ(temps.BaseValue(4), 1.01);
    EXPECT_EQ(temps.StoredValue(3), 2.344);
    EXPECT_EQ(dates.BaseValue(3), 2.344);
}

TEST_F(SeriesTest, MinimumDigitIsClampedOnReadingAndGivesTheFormat)
{
    Class_OneData s(DataKindCode::TempC);
    EXPECT_EQ(s.MinimumDigit(), -2);
    EXPECT_EQ(s.DigitFormat(), "0.00");
    struct Case { int set; int read; QString format; };
    const Case cases[] = {
        {0, -2, "0.00"}, {-1, -2, "0.00"}, {5, -2, "0.00"}, {-3, -3, "0.000"},
        {-10, -10, "0.0000000000"}, {-12, -10, "0.0000000000"},
    };
    for (const auto &c : cases) {
        s.MinimumDigit(c.set);
        EXPECT_EQ(s.MinimumDigit(), c.read) << c.set;
        EXPECT_EQ(s.DigitFormat(), c.format) << c.set;
    }
    s.MinimumDigit(-3);
    s.AddOneData(1.0005);
    EXPECT_DOUBLE_EQ(s.BaseValue(1), 1.001);
}

TEST_F(SeriesTest, KeepsEveryValue)
{
    Class_OneData s(DataKindCode::RecordNumber);
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.EndIndex(), 0);
    EXPECT_EQ(s.MaxIndex(), 0);
    EXPECT_EQ(s.MinIndex(), 0);
    // Reads outside the series give 0 rather than touching storage.
    EXPECT_EQ(s.StoredValue(1), 0);
    EXPECT_EQ(s.ConvertedMaxValue(), 0);
    EXPECT_EQ(s.BaseMinValue(), 0);

    for (int i = 1; i <= 130000; ++i)
        s.AddOneData(i);

    EXPECT_EQ(s.size(), 130000);
    for (int i = 1; i <= 130000; ++i)
        ASSERT_EQ(s.BaseValue(i), i) << i;
    EXPECT_EQ(s.StoredValue(130001), 0);
    EXPECT_EQ(s.MaxIndex(), 130000);
    EXPECT_EQ(s.MinIndex(), 1);

    // A reset empties the series; refilled values start without alarms and old values are
    // not read past the new end.
    s.BaseValueAlarmUpperCheck(0);
    s.ValueReset();
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.MaxIndex(), 0);
    EXPECT_EQ(s.MinIndex(), 0);
    s.AddOneData(-7);
    EXPECT_EQ(s.MaxIndex(), 1);
    EXPECT_EQ(s.MinIndex(), 1);
    EXPECT_FALSE(s.Alarm(1));
    EXPECT_EQ(s.BaseValue(1), -7);
    EXPECT_EQ(s.BaseValue(2), 0);
    EXPECT_EQ(s.StoredValue(2), 0);
}

TEST_F(SeriesTest, ExtremesKeepTheFirstOfEqualRoundedValues)
{
    Class_OneData s(DataKindCode::TempC);
    s.AddOneData(-3);
    EXPECT_EQ(s.MaxIndex(), 1);
    EXPECT_EQ(s.MinIndex(), 1);
    // 5.001 and 5.004 round to the same 5.00: the earlier index stays.
    for (double v : {5.0, 5.001, 5.004, -3.0, -3.004, 4.0})
        s.AddOneData(v);
    EXPECT_EQ(s.MaxIndex(), 2);
    EXPECT_EQ(s.MinIndex(), 1);
    EXPECT_DOUBLE_EQ(s.BaseMaxValue(), 5.0);
    EXPECT_DOUBLE_EQ(s.ConvertedMinValue(), -3.0);

    // Overwriting does not move the extremes.
    s.ChangeBaseValue(1, 99);
    EXPECT_EQ(s.MaxIndex(), 2);
    EXPECT_EQ(s.BaseValue(1), 99);
    s.ChangeBaseValue(50, 1); // outside the series: ignored
    EXPECT_EQ(s.size(), 7);

    // Later appends compare against the value now at the extreme, not the one it had.
    s.ChangeBaseValue(2, 1);
    s.AddOneData(4.5);
    EXPECT_EQ(s.MaxIndex(), 8);

    // ... and with the rounding the series has now.
    Class_OneData r(DataKindCode::Humidity);
    r.AddOneData(1.004); // 1.00 at two decimals
    r.MinimumDigit(-3);
    r.AddOneData(1.0035); // 1.004 at three decimals: a tie with the first value
    EXPECT_EQ(r.MaxIndex(), 1);
    r.AddOneData(1.0034); // 1.003
    EXPECT_EQ(r.MinIndex(), 3);
}

TEST_F(SeriesTest, MissingValuesStayInPlaceButAreNeverExtremes)
{
    Class_OneData s(DataKindCode::TempC);
    s.AddOneData(kMissingValue);
    EXPECT_EQ(s.size(), 1);
    EXPECT_EQ(s.MaxIndex(), 0); // nothing to be an extreme yet
    for (double v : {2.0, kMissingValue, -1.0, kMissingValue, 7.0, kMissingValue})
        s.AddOneData(v);
    EXPECT_EQ(s.size(), 7);
    EXPECT_EQ(s.MinIndex(), 4);
    EXPECT_EQ(s.MaxIndex(), 6);
    EXPECT_TRUE(s.IsMissing(1));
    EXPECT_FALSE(s.IsMissing(2));
    EXPECT_FALSE(s.IsMissing(8)); // beyond the series
    // Every read of a missing value is missing, through a scaling too; alarms skip it.
    EXPECT_TRUE(IsMissingValue(s.BaseValue(3)));
    EXPECT_TRUE(IsMissingValue(s.ConvertedValue(3)));
    s.BaseValueAlarmUpperCheck(-100);
    EXPECT_FALSE(s.Alarm(3));
    EXPECT_TRUE(s.Alarm(2));

    Class_OneData scaled(DataKindCode::UserDefined);
    scaled.SUB_DATA_KIND().ScalingValue->SetData({"電流", "mA", 20, 4}, {"流量", "L", 100, 0}, true);
    scaled.AddOneData(kMissingValue);
    scaled.AddOneData(12);
    EXPECT_TRUE(IsMissingValue(scaled.ConvertedValue(1)));
    EXPECT_DOUBLE_EQ(scaled.ConvertedValue(2), 50.0);
}

TEST_F(SeriesTest, AlarmChecksAreInclusiveAndOnlySetFlags)
{
    Class_OneData s(DataKindCode::TempC);
    for (double v : {29.99, 30.0, 30.004, 10.0, 9.996, 20.0})
        s.AddOneData(v);
    s.BaseValueAlarmUpperCheck(30);
    s.BaseValueAlarmLowerCheck(10);
    const std::vector<bool> upper = {false, true, true, false, false, false};
    const std::vector<bool> lower = {false, false, false, true, true, false};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(s.AlarmUpper(i), upper[i - 1]) << i;
        EXPECT_EQ(s.AlarmLower(i), lower[i - 1]) << i;
        EXPECT_EQ(s.Alarm(i), upper[i - 1] || lower[i - 1]) << i;
    }
    s.BaseValueAlarmUpperCheck(1000); // nothing cleared
    EXPECT_TRUE(s.AlarmUpper(2));
    s.SetAlarmLower(6);
    EXPECT_TRUE(s.Alarm(6));
    EXPECT_FALSE(s.AlarmUpper(6));
    EXPECT_FALSE(s.Alarm(0));
    EXPECT_FALSE(s.Alarm(7));
}

TEST_F(SeriesTest, ConvertedValueGoesThroughTheKindsScaling)
{
    Class_OneData s(DataKindCode::UserDefined);
    Class_ScalingValueOne m{"電流", "mA", 20, 4};
    Class_ScalingValueOne sc{"流量", "L", 100, 0};
    s.SUB_DATA_KIND().ScalingValue->SetData(m, sc, true);
    s.AddOneData(12.004);
    s.AddOneData(5);
    EXPECT_DOUBLE_EQ(s.BaseValue(1), 12.0);
    EXPECT_DOUBLE_EQ(s.ConvertedValue(1), 50.0);
    EXPECT_DOUBLE_EQ(s.ConvertedValue(2), 6.25);
    EXPECT_DOUBLE_EQ(s.ConvertedMaxValue(), 50.0);

    // Appending another series copies its base values in order.
    Class_OneData copy(DataKindCode::TempC);
    copy.AddAllData(s);
    copy.AddAllData(copy); // onto itself: doubles once, then stops
    ASSERT_EQ(copy.size(), 4);
    EXPECT_DOUBLE_EQ(copy.BaseValue(3), 12.0);
    EXPECT_DOUBLE_EQ(copy.BaseValue(4), 5.0);
}

} // namespace
