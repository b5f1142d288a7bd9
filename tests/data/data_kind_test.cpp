/*
 * Checks Class_DataKind against a per-code table of titles, flags, ranges and scaling slots, then
 * checks how titles are parsed back into a code, name and unit. It also checks how a kind's
 * scaling, read from the settings store when the kind is built, replaces its range and title while
 * enabled. The kind is built by code or by title, and the tests compare getters such as title_ and
 * DisplayTitle and the fields of ScalingValue. Scaling tests write sections with Save_,
 * ScalingValueSave_ or WriteSetting before constructing the kind, because the kind reads the store
 * only when it is built.
 */
#include "data/data_kind.h"

#include "app/app_common.h"
#include "platform/settings_store.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace {

// gtest builds a new fixture for each test, so every test runs with its own TempSettings member
// alive while it saves and reads scalings.
class KindTest : public ::testing::Test
{
protected:
    TempSettings settings;
};

TEST_F(KindTest, TableOfCodes)
{
    // min and max are the expected ValueMin and ValueMax, and scaling is the expected
    // ScalingChangeEnabled for that code.
    struct Row {
        int code;
        QString title;
        bool measured;
        bool shown;
        double min;
        double max;
        bool scaling;
    };
    // An empty title means the code has no title to match; the codes not listed here are not
    // checked.
    const Row rows[] = {
        {0, "番号", false, true, 0, 0, false},
        {1, "日時", false, true, 0, 0, false},
        {2, "", false, true, 0, 0, false},
        {3, "備考", false, true, 0, 0, false},
        {7, "", true, true, 0, 0, false},
        {11, "温度[℃]", true, true, -273.15, 3000, false},
        {12, "温度[ﾟF]", true, true, -459.67, 5432, false},
        {13, "湿度[%RH]", true, true, 0, 100, false},
        {14, "露点[℃]", true, false, -273.15, 3000, false},
        {15, "露点[ﾟF]", true, false, -459.67, 5432, false},
        {16, "電圧[V]", true, true, -10, 10, true},
        {17, "電流[mA]", true, true, -100, 100, true},
        {18, "電圧[V]", true, true, -30, 30, true},
        {19, "電流[uA]", true, true, 0, 100, false},
        {20, "ＡＣＭレンジ", true, true, 0, 0, false},
        {21, "ACM変換前", true, true, 0, 0, false},
        {22, "温度変換前", true, true, 0, 0, false},
        {23, "湿度変換前", true, true, 0, 0, false},
        {24, "", false, true, 0, 0, false},
        {100, "", true, true, 0, 0, false},
    };
    for (const auto &r : rows) {
        const Class_DataKind k(r.code);
        EXPECT_EQ(k.value_(), r.code);
        EXPECT_EQ(k.title_(), r.title) << r.code;
        EXPECT_EQ(k.IsMeasuredValue(), r.measured) << r.code;
        EXPECT_EQ(k.InitDispFlag(), r.shown) << r.code;
        EXPECT_DOUBLE_EQ(k.ValueMin(), r.min) << r.code;
        EXPECT_DOUBLE_EQ(k.ValueMax(), r.max) << r.code;
        EXPECT_EQ(k.ScalingChangeEnabled(), r.scaling) << r.code;
        // Only the three scalable codes 16, 17 and 18, plus the catch-all code 100, are expected
        // to own a ScalingValue; every other row expects a null pointer.
        EXPECT_EQ(k.ScalingValue != nullptr, r.scaling || r.code == 100) << r.code;
    }
    // Codes 16 and 18 share one section name, so they read and write the same saved scaling. Code
    // 19 gets an empty name.
    EXPECT_EQ(Class_DataKind::ScalingSection(17), "Japanese CurrentMilliAmpere_015");
    EXPECT_EQ(Class_DataKind::ScalingSection(16), "Japanese VoltageVolt_015");
    EXPECT_EQ(Class_DataKind::ScalingSection(18), "Japanese VoltageVolt_015");
    EXPECT_EQ(Class_DataKind::ScalingSection(19), "");

    // Changing the code drops a scaling the new kind does not have.
    Class_DataKind k(17);
    // The value_(int) setter rebuilds the scaling slot, so moving from 17 to 11 must leave no
    // stale pointer.
    k.value_(11);
    EXPECT_EQ(k.ScalingValue, nullptr);
}

// The stored title keeps the half-width mark before F, but DisplayTitle swaps in the degree sign;
// titles in °C and %RH pass through unchanged.
TEST_F(KindTest, FahrenheitShownWithTheDegreeSignWhileFilesKeepTheirHeader)
{
    const struct {
        int code;
        const char *file, *shown;
    } rows[] = {
        {12, "温度[ﾟF]", "温度[°F]"},
        {15, "露点[ﾟF]", "露点[°F]"},
        {11, "温度[℃]", "温度[℃]"},
        {13, "湿度[%RH]", "湿度[%RH]"},
    };
    for (const auto &r : rows) {
        const Class_DataKind k(r.code);
        EXPECT_EQ(k.title_(), QString::fromUtf8(r.file)) << r.code;
        EXPECT_EQ(k.DisplayTitle(), QString::fromUtf8(r.shown)) << r.code;
        // The header written to a file still reads back as the kind.
        Class_DataKind back;
        // Setting the stored title must map back to the same code, so a header written to a file
        // reads back as the kind.
        back.title_(k.title_());
        EXPECT_EQ(back.value_(), r.code) << r.code;
    }
    // A converted file's own unit is shown the same way.
    Class_DataKind user;
    // Converted is set before title_, so the title is kept as given and is not matched against the
    // table.
    user.Converted = true;
    user.title_(QStringLiteral(u"外気[ﾟF]"));
    EXPECT_EQ(user.title_(), QStringLiteral(u"外気[ﾟF]"));
    EXPECT_EQ(user.DisplayTitle(), QStringLiteral(u"外気[°F]"));
}

TEST_F(KindTest, TitleAssignment)
{
    struct Case {
        QString text;
        bool converted;
        int code;
        QString name;
        QString unit;
    };
    // Matching is exact and case sensitive, and the first code in table order wins. Surrounding
    // spaces are trimmed, but a space before the bracket stays in the name. A title that matches
    // nothing, or any title on a Converted kind, gives code 100.
    const Case cases[] = {
        {"湿度[%RH]", false, 13, "湿度", "%RH"},
        {"電圧[V]", false, 16, "電圧", "V"}, // first match wins over 18
        {"電流[uA]", false, 19, "電流", "uA"},
        {"番号", false, 0, "番号", ""},
        {"ＡＣＭレンジ", false, 20, "ＡＣＭレンジ", ""},
        {"気圧[hPa]", false, 100, "気圧", "hPa"},
        {"温度[℃]", true, 100, "温度", "℃"},
        {"流量 [L/min]", false, 100, "流量 ", "L/min"},
        {"  流量[L/min]  ", false, 100, "流量", "L/min"},
        {"湿度[%rh]", false, 100, "湿度", "%rh"}, // case sensitive
        {"", false, 100, "", ""},                 // an empty title never matches the untitled kinds
        {"風速", false, 100, "風速", ""},
    };
    for (const auto &c : cases) {
        Class_DataKind k;
        k.Converted = c.converted;
        k.title_(c.text);
        EXPECT_EQ(k.value_(), c.code) << c.text.toStdString();
        EXPECT_EQ(k.name_(), c.name) << c.text.toStdString();
        EXPECT_EQ(k.Unit_(), c.unit) << c.text.toStdString();
    }
    // An unmatched title still gets a ScalingValue, and it starts disabled.
    Class_DataKind k;
    k.title_("気圧[hPa]");
    EXPECT_EQ(k.title_(), "気圧[hPa]");
    EXPECT_FALSE(k.ScalingValue->Enabled);
}

TEST_F(KindTest, CurrentKindFollowsItsSavedScaling)
{
    // DefaultScaling(17) gives the kind's own sides. SetData replaces them and sets Enabled, and
    // Save_ writes them under section 17.
    ClassScalingValue saved = Class_DataKind::DefaultScaling(17);
    Class_ScalingValueOne m{"電流", "mA", 20, 4};
    Class_ScalingValueOne s{"流量", "L/min", 250, -50};
    saved.SetData(m, s, true);
    saved.Save_(Class_DataKind::ScalingSection(17));

    // Built after the save, the kind uses the scaled side for its range and title. For example, 12
    // mA maps onto the line from (4, -50) to (20, 250): the slope is 300/16 = 18.75, and -50 + 8 ×
    // 18.75 = 100.
    const Class_DataKind on(17);
    EXPECT_TRUE(on.ScalingValue->Enabled);
    EXPECT_DOUBLE_EQ(on.ValueMax(), 250);
    EXPECT_DOUBLE_EQ(on.ValueMin(), -50);
    EXPECT_EQ(on.title_(), "流量[L/min]");
    EXPECT_DOUBLE_EQ(on.ScalingValue->ConvertOneValue(12), 100);

    // With the scaling switched off, the kind goes back to its table range of -100..100 and its
    // own title, although the loaded scaled side is kept.
    saved.Enabled = false;
    saved.Save_(Class_DataKind::ScalingSection(17));
    const Class_DataKind off(17);
    EXPECT_DOUBLE_EQ(off.ValueMax(), 100);
    EXPECT_DOUBLE_EQ(off.ValueMin(), -100);
    EXPECT_EQ(off.title_(), "電流[mA]");
    EXPECT_EQ(off.ScalingValue->Scaling.Name, "流量"); // kept, just not shown

    // Both voltage kinds share one section, saved through the kind.
    Class_DataKind volt(16);
    volt.ScalingValue->Scaling.Name = "圧力";
    volt.ScalingValue->Enabled = true;
    volt.ScalingValueSave_();
    EXPECT_EQ(Class_DataKind(18).title_(), "圧力[V]");
}

TEST_F(KindTest, FreshStoreGivesTheKindDefaultsAndAFlatMeasuredSideLoads)
{
    // With nothing saved, the scaling is off and both sides equal the kind's defaults, which match
    // its table range of -30..30.
    const Class_DataKind fresh(18);
    const auto &sv = *fresh.ScalingValue;
    EXPECT_FALSE(sv.Enabled);
    EXPECT_EQ(sv.Measurements, sv.Scaling);
    EXPECT_EQ(sv.Measurements.Name, "電圧");
    EXPECT_EQ(sv.Measurements.Unit, "V");
    EXPECT_DOUBLE_EQ(sv.Measurements.Top, 30);
    EXPECT_DOUBLE_EQ(sv.Measurements.Bottom, -30);

    // Settings edited by hand so the measured side has no span: the kind still loads, unscaled.
    const QString section = Class_DataKind::ScalingSection(17);
    // " True " with spaces still reads as enabled. "5abc" reads its leading 5, so Top and Bottom
    // are both 5. With no span the scaling is inactive and values pass through unchanged.
    WriteSetting(AppName(), section, "Enabled", " True ");
    WriteSetting(AppName(), section + "_M", "Top", "5");
    WriteSetting(AppName(), section + "_M", "Bottom", "5abc");
    WriteSetting(AppName(), section + "_S", "Top", "100");
    const Class_DataKind flat(17);
    EXPECT_TRUE(flat.ScalingValue->Enabled);
    EXPECT_DOUBLE_EQ(flat.ScalingValue->Measurements.Bottom, 5);
    EXPECT_FALSE(flat.ScalingValue->IsScalingActive());
    EXPECT_DOUBLE_EQ(flat.ScalingValue->ConvertOneValue(7), 7);
}

} // namespace
