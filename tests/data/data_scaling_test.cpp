/*
 * Checks ClassScalingValue, which maps a measured side (Top, Bottom) linearly onto a scaled side
 * and clamps the result to ±100000. When the scaling is disabled, is the identity or has no
 * measured span, it returns the input unchanged. The slope and intercept are computed by SetData,
 * GetDeepCopy and Open_, not by editing fields directly. Save_ and Open_ store Enabled as text in
 * a section and each side in section + "_M" and section + "_S".
 */
#include "data/scaling_value.h"

#include "app/app_common.h"
#include "platform/settings_store.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// 4..20 mA onto 0..100 %, so the slope is 100/16 = 6.25 and the intercept is 0 - 6.25 × 4 = -25.
ClassScalingValue FourToTwenty(bool enabled)
{
    ClassScalingValue s;
    s.SetData(Class_ScalingValueOne{"電流", "mA", 20, 4}, Class_ScalingValueOne{"流量", "%", 100, 0}, enabled);
    return s;
}

TEST(ScalingTest, ConvertsAlongTheLineAndClamps)
{
    const ClassScalingValue s = FourToTwenty(true);
    EXPECT_TRUE(s.IsScalingActive());
    struct Case { double in; double out; };
    // For example, 12 gives 6.25 × 12 - 25 = 50, and 16004 gives 100025 - 25 = 100000. 40004 would
    // give 250000 and -47996 would give -300000, so both are clamped. NaN and infinity also come
    // out as the upper bound.
    const Case cases[] = {
        {12, 50}, {4, 0}, {20, 100}, {0, -25},
        {16004, 100000},    // exactly the top of the clamp
        {40004, 100000},    // 250000 is clamped
        {-47996, -100000},  // -300000 is clamped
        {std::numeric_limits<double>::quiet_NaN(), 100000},
        {std::numeric_limits<double>::infinity(), 100000},
        {1e308, 100000},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(s.ConvertOneValue(c.in), c.out) << c.in;
    EXPECT_DOUBLE_EQ(s.Slope(), 6.25);
    EXPECT_DOUBLE_EQ(s.Intercept(), -25);

    // Off, or on but the identity: values pass unchanged.
    const ClassScalingValue off = FourToTwenty(false);
    EXPECT_FALSE(off.IsScalingActive());
    EXPECT_DOUBLE_EQ(off.ConvertOneValue(12), 12);
    // ValueMax and ValueMin report the scaled side whether or not the scaling is enabled.
    EXPECT_DOUBLE_EQ(off.ValueMax(), 100); // the scaled side even when off
    EXPECT_DOUBLE_EQ(off.ValueMin(), 0);
    ClassScalingValue identity;
    identity.SetData(Class_ScalingValueOne{"a", "b", 20, 4}, Class_ScalingValueOne{"c", "d", 20, 4}, true);
    EXPECT_FALSE(identity.IsScalingActive());
    EXPECT_DOUBLE_EQ(identity.ConvertOneValue(1e9), 1e9);
    // No span on the measured side: no line, no division by zero.
    ClassScalingValue flat;
    flat.SetData(Class_ScalingValueOne{"a", "b", 4, 4}, Class_ScalingValueOne{"c", "d", 100, 0}, true);
    EXPECT_FALSE(flat.IsScalingActive());
    EXPECT_DOUBLE_EQ(flat.ConvertOneValue(3), 3);

    // Direct edits wait for a recompute; the deep copy recomputes.
    ClassScalingValue edited = FourToTwenty(true);
    edited.Scaling.Top = 200;
    EXPECT_DOUBLE_EQ(edited.ConvertOneValue(20), 100);
    const ClassScalingValue copy = edited.GetDeepCopy();
    EXPECT_DOUBLE_EQ(copy.ConvertOneValue(20), 200);
    EXPECT_EQ(copy.Measurements, edited.Measurements);
}

TEST(ScalingTest, SaveAndOpenRoundTripThroughTheStore)
{
    // A plain TEST has no fixture, so the store is set up locally.
    TempSettings settings;
    ClassScalingValue saved;
    saved.SetData(Class_ScalingValueOne{"電流", "mA", 20.1, 0.1},
                  Class_ScalingValueOne{"流量 率", "L/min", 1.0 / 3.0, -1e-7}, true);
    saved.Save_("Japanese TestSection");
    // Enabled is written as the text True or False. The measured top is written as the short form
    // "20.1", and the scaled top must not use a comma as its decimal separator.
    EXPECT_EQ(ReadSetting(AppName(), "Japanese TestSection", "Enabled", ""), "True");
    const QString top = ReadSetting(AppName(), "Japanese TestSection_M", "Top", "");
    EXPECT_EQ(top, "20.1");
    EXPECT_FALSE(ReadSetting(AppName(), "Japanese TestSection_S", "Top", "").contains(u','));

    ClassScalingValue opened;
    opened.Open_("Japanese TestSection");
    EXPECT_EQ(opened.Measurements, saved.Measurements);
    // 1/3 and -1e-7 come back exactly, so the saved text keeps enough digits.
    EXPECT_EQ(opened.Scaling, saved.Scaling); // exact doubles, names and units
    EXPECT_TRUE(opened.Enabled);
    EXPECT_DOUBLE_EQ(opened.ConvertOneValue(20.1), 1.0 / 3.0);

    ClassScalingValue switchedOff = saved.GetDeepCopy();
    switchedOff.Enabled = false;
    switchedOff.Save_("Japanese TestSection");
    opened.Open_("Japanese TestSection");
    EXPECT_FALSE(opened.Enabled);
    EXPECT_EQ(ReadSetting(AppName(), "Japanese TestSection", "Enabled", ""), "False");

    // A section never saved leaves every field alone.
    ClassScalingValue untouched = FourToTwenty(true);
    untouched.Open_("Japanese Nothing");
    EXPECT_EQ(untouched.Measurements, FourToTwenty(true).Measurements);
    EXPECT_EQ(untouched.Scaling, FourToTwenty(true).Scaling);
    EXPECT_TRUE(untouched.Enabled);
    EXPECT_DOUBLE_EQ(untouched.ConvertOneValue(12), 50);

    // Texts that are only partly numbers read their leading number; garbage reads 0;
    // an unreadable switch keeps the current one.
    WriteSetting(AppName(), "Japanese Odd", "Enabled", "maybe");
    WriteSetting(AppName(), "Japanese Odd_M", "Top", "12.5mA");
    WriteSetting(AppName(), "Japanese Odd_M", "Bottom", "abc");
    ClassScalingValue odd = FourToTwenty(true);
    odd.Open_("Japanese Odd");
    EXPECT_TRUE(odd.Enabled);
    EXPECT_DOUBLE_EQ(odd.Measurements.Top, 12.5);
    EXPECT_DOUBLE_EQ(odd.Measurements.Bottom, 0);
    EXPECT_DOUBLE_EQ(odd.ConvertOneValue(12.5), 100);
}

} // namespace
