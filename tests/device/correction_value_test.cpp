/*
 * Checks the correction-value set and its per-channel objects: the defaults of a new set, the
 * slope-and-intercept conversion, how written decimal places are stored, and that SetValue copies
 * a channel. Each test builds its own objects, so no state passes between tests.
 */
#include "device/correction_value.h"

#include <gtest/gtest.h>

TEST(CorrectionValue, NewSetDefaults)
{
    Class_CorrectionValue set;
    // The five ACM channels start as identity conversions with three decimals on both slope and
    // intercept.
    for (const Class_CV_One *cv : {&set.CV_ACM1(), &set.CV_ACM2(), &set.CV_ACM3(), &set.CV_ACM4(), &set.CV_ACM5()}) {
        EXPECT_EQ(cv->CV_Slope, 1.0);
        EXPECT_EQ(cv->CV_Intercept, 0.0);
        EXPECT_EQ(cv->CV_Slope_DecimalPlace(), 3);
        EXPECT_EQ(cv->CV_Intercept_DecimalPlace(), 3);
    }
    // TEMP and HUMI keep two decimals on the intercept instead of three.
    for (const Class_CV_One *cv : {&set.CV_TEMP(), &set.CV_HUMI()}) {
        EXPECT_EQ(cv->CV_Slope_DecimalPlace(), 3);
        EXPECT_EQ(cv->CV_Intercept_DecimalPlace(), 2);
    }
    // With the default slope 1 and intercept 0, any reading converts to itself.
    EXPECT_DOUBLE_EQ(set.CV_TEMP().GetConvValue(25.0), 25.0);
}

TEST(CorrectionValue, ConvertsLinearly)
{
    Class_CorrectionValue set;
    set.CV_HUMI().CV_Slope = 1.02;
    set.CV_HUMI().CV_Intercept = -0.30;
    // 1.02 × 50.0 − 0.30 = 50.7. A tolerance is used because neither 1.02 nor 0.30 is exact in
    // binary.
    EXPECT_NEAR(set.CV_HUMI().GetConvValue(50.0), 50.7, 1e-12);
}

TEST(CorrectionValue, DecimalPlacesRoundHalfToEven)
{
    // The setter takes a double and stores an int rounded half to even: 2.5→2, 3.5→4, -0.5→0,
    // while 2.4→2 and 2.6→3 round as usual.
    const struct {
        double written;
        int stored;
    } cases[] = {{2.5, 2}, {3.5, 4}, {2.4, 2}, {2.6, 3}, {-0.5, 0}, {4, 4}};
    // One object is reused for every row, so each row also checks that a later write replaces the
    // earlier one.
    Class_CV_One cv;
    for (const auto &c : cases) {
        cv.CV_Slope_DecimalPlace(c.written);
        cv.CV_Intercept_DecimalPlace(c.written);
        EXPECT_EQ(cv.CV_Slope_DecimalPlace(), c.stored) << c.written;
        EXPECT_EQ(cv.CV_Intercept_DecimalPlace(), c.stored) << c.written;
    }
}

TEST(CorrectionValue, SetValueCopiesAllFourMembers)
{
    Class_CV_One source;
    source.CV_Slope = 0.98;
    source.CV_Intercept = 1.25;
    source.CV_Slope_DecimalPlace(4);
    source.CV_Intercept_DecimalPlace(1);
    Class_CV_One target;
    // The source sets all four members, so every field SetValue copies is checked on the target.
    target.SetValue(source);
    EXPECT_EQ(target.CV_Slope, 0.98);
    EXPECT_EQ(target.CV_Intercept, 1.25);
    EXPECT_EQ(target.CV_Slope_DecimalPlace(), 4);
    EXPECT_EQ(target.CV_Intercept_DecimalPlace(), 1);
}
