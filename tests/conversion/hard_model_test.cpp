/*
 * Tests Class_HardModel, which fixes a model's properties from its code and turns raw sensor words
 * into measurement series. Buffers fills the two raw buffers of a Class_SensorData. GetAllData
 * converts temperature/humidity words and current words into a Class_AllData whose series kinds
 * Kinds lists in order, and GetACMData and GetACMRange build single current series. A
 * Class_CorrectionValue supplies the slope and intercept pairs applied to converted values, and
 * ForceTo sets a pair to slope 0 so that each reading becomes a known value. When InspectionBuild
 * is set, extra raw-value series are added, so the expected kind lists grow in that build.
 */
#include "conversion/hard_model.h"

#include "app/app_common.h"
#include "conversion/sensirion.h"
#include "data/all_data.h"
#include "data/one_data.h"
#include "data/sensor_data.h"
#include "device/correction_value.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Model(int) sets the code, and every other property in these tests is read from that code.
Class_HardModel ModelOfCode(int code)
{
    Class_HardModel m;
    m.Model(code);
    return m;
}

// data1 goes to Data1 and data2 to Data2. For the temperature/humidity models, the first holds
// temperature words and the second humidity words. For the current calls, Data1 holds the current
// words.
Class_SensorData Buffers(const std::vector<double> &data1, const std::vector<double> &data2 = {})
{
    Class_SensorData s;
    for (double v : data1)
        s.Data1->AddOneData(v);
    for (double v : data2)
        s.Data2->AddOneData(v);
    return s;
}

// Series are numbered from 1 to DataValueCount.
std::vector<int> Kinds(const Class_AllData &all)
{
    std::vector<int> kinds;
    for (int s = 1; s <= all.DataValueCount(); ++s)
        kinds.push_back(all.DataValue(s)->SUB_DATA_KIND().value_());
    return kinds;
}

// A correction pair that maps every reading to `value`.
void ForceTo(Class_CV_One &cv, double value)
{
    // With slope 0 the reading drops out: corrected = 0 x reading + intercept.
    cv.CV_Slope = 0;
    cv.CV_Intercept = value;
}

} // namespace

// Code 0 measures temperature and humidity only, allows second intervals and has a battery limit
// of 2.5. Codes 1, 2 and 7 all measure current, and 2 and 7 also measure temperature and humidity.
// Every code records at most 60000 points and has alarm data numbers of -1. Second intervals are
// also allowed in every inspection build.
TEST(HardModel, CatalogueByCode)
{
    TempSettings settings;
    const struct {
        int code;
        int type;
        const char *name;
        bool th;
        bool current;
        bool seconds;
        double battery;
    } cases[] = {
        {0, 1, "VN480-TH", true, false, true, 2.5},
        {1, 0, "--", false, true, false, 5.5},
        {2, 2, "--", true, true, false, 5.5},
        {7, 2, "--", true, true, false, 5.5},
    };
    for (const auto &c : cases) {
        const Class_HardModel m = ModelOfCode(c.code);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(m.ModelType(), c.type);
        EXPECT_EQ(m.HARDSTAT_NAME(), QString::fromUtf8(c.name));
        EXPECT_EQ(m.CanMeasureTH(), c.th);
        EXPECT_EQ(m.CanMeasureCurrent(), c.current);
        EXPECT_EQ(m.IntervalSecEnabled(), c.seconds || InspectionBuild);
        EXPECT_EQ(m.BATTERY_MIN_LIMIT(), c.battery);
        EXPECT_EQ(m.REC_MAX_POINT(), 60000);
        EXPECT_EQ(m.AlarmUpperDataNumber(), -1);
        EXPECT_EQ(m.AlarmLowerDataNumber(), -1);
    }
    // A fresh object is code 2.
    EXPECT_EQ(Class_HardModel().Model(), 2);
    EXPECT_EQ(Class_HardModel().HARDSTAT_NAME(), QStringLiteral("--"));
}

TEST(HardModel, OtherModelNameOverridesAndSurvivesCopy)
{
    // A non-empty other model name replaces the catalogue name and carries over through
    // GetDeepCopy. Clearing it on the copy restores the catalogue name there, and the original
    // keeps its own name.
    Class_HardModel m = ModelOfCode(0);
    m.OtherModelName(QStringLiteral("VN480-X"));
    EXPECT_EQ(m.HARDSTAT_NAME(), QStringLiteral("VN480-X"));
    Class_HardModel copy = m.GetDeepCopy();
    EXPECT_EQ(copy.HARDSTAT_NAME(), QStringLiteral("VN480-X"));
    copy.OtherModelName(QString());
    EXPECT_EQ(copy.HARDSTAT_NAME(), QStringLiteral("VN480-TH"));
    EXPECT_EQ(m.HARDSTAT_NAME(), QStringLiteral("VN480-X"));
}

TEST(HardModel, IdentificationInVersionReply)
{
    // Only the first reply maps to code 0. A reply differing from it by one letter, and an empty
    // reply, give no code.
    EXPECT_EQ(Class_HardModel::ModelCodeFromVersionReply(QStringLiteral("00 VN480-aTH V1.05")), 0);
    EXPECT_EQ(Class_HardModel::ModelCodeFromVersionReply(QStringLiteral("00 VN480-TH V1.05")), std::nullopt);
    EXPECT_EQ(Class_HardModel::ModelCodeFromVersionReply(QString()), std::nullopt);
}

TEST(HardModel, AlarmSettingLimitsFollowTemperatureUnit)
{
    // The limits are 70 and -20 in mode 0. Once mode 1 is saved, they become their Fahrenheit
    // equivalents, 158 and -4 (70 x 1.8 + 32 and -20 x 1.8 + 32). The same object answers both, so
    // the mode is read on each call.
    TempSettings settings;
    const Class_HardModel m;
    EXPECT_EQ(m.MainValueUpperLimit(), 70.0);
    EXPECT_EQ(m.MainValueLowerLimit(), -20.0);
    SaveTempMode(1);
    EXPECT_EQ(m.MainValueUpperLimit(), 158.0);
    EXPECT_EQ(m.MainValueLowerLimit(), -4.0);
}

TEST(RawConversion, TemperatureAndHumidityAreCorrectedAndQuantised)
{
    TempSettings settings;
    Class_CorrectionValue cv;
    ForceTo(cv.CV_TEMP(), 23.456);
    ForceTo(cv.CV_HUMI(), 45.67);
    // Each stored value is the corrected value rounded to its series' resolution. Temperature is
    // rounded to 0.01, so 23.456 becomes 23.46. Humidity is rounded to a multiple of 0.03: 45.67 /
    // 0.03 = 1522.33, so it becomes 1522 x 0.03 = 45.66.
    const auto all = ModelOfCode(0).GetAllData(Buffers({6000, 6400}, {1000, 1200}), Class_SensorData(), 0, cv);
    ASSERT_TRUE(all);
    // The series are temperature, humidity and dew point, with two raw-value series added in the
    // inspection build.
    ASSERT_EQ(all->DataValueCount(), InspectionBuild ? 5 : 3);
    const auto temperature = all->DataValue(1);
    const auto humidity = all->DataValue(2);
    ASSERT_EQ(temperature->EndIndex(), 2);
    EXPECT_NEAR(temperature->StoredValue(2), 23.46, 1e-12);
    EXPECT_NEAR(humidity->StoredValue(2), 45.66, 1e-12); // nearest multiple of 0.03
    EXPECT_EQ(temperature->MinimumDigit(), -2);
    EXPECT_EQ(humidity->MinimumDigit(), -2);
    // Dew point from the stored (corrected, quantised) values.
    EXPECT_DOUBLE_EQ(all->DataValue(3)->StoredValue(1), DewPoint(23.46, 45.66));

    // 0.015 is exactly half a humidity step: the half goes to the even multiple, 0.
    ForceTo(cv.CV_HUMI(), 0.015);
    const auto half = ModelOfCode(0).GetAllData(Buffers({6000}, {1000}), Class_SensorData(), 0, cv);
    ASSERT_TRUE(half);
    // 0.015 / 0.03 = 0.5, and the tie resolves to the even multiple, 0 x 0.03.
    EXPECT_EQ(half->DataValue(2)->StoredValue(1), 0.0);
}

TEST(RawConversion, CorrectionAppliesToSensorValues)
{
    TempSettings settings;
    Class_CorrectionValue cv;
    cv.CV_TEMP().CV_Intercept = 1.0;
    cv.CV_HUMI().CV_Slope = 0.5;
    // Correction is applied after the sensor conversion of words 6400 and 1000: the temperature
    // gets the intercept added and the humidity is multiplied by the slope. Each tolerance is half
    // a resolution step, 0.005 and 0.015.
    const auto all = ModelOfCode(0).GetAllData(Buffers({6400}, {1000}), Class_SensorData(), 0, cv);
    ASSERT_TRUE(all);
    const SensirionReading r = SensirionHumidity(6400, 1000);
    EXPECT_NEAR(all->DataValue(1)->StoredValue(1), r.Temperature + 1.0, 0.005);  // 25.39
    EXPECT_NEAR(all->DataValue(2)->StoredValue(1), r.Humidity * 0.5, 0.015);      // 16.83
}

TEST(RawConversion, FahrenheitAfterDewPoint)
{
    TempSettings settings;
    SaveTempMode(1);
    Class_CorrectionValue cv;
    ForceTo(cv.CV_TEMP(), 25.0);
    ForceTo(cv.CV_HUMI(), 50.01);
    const auto all = ModelOfCode(0).GetAllData(Buffers({6400}, {1000}), Class_SensorData(), 0, cv);
    ASSERT_TRUE(all);
    const std::vector<int> expected =
        InspectionBuild ? std::vector<int>{12, 13, 15, 22, 23} : std::vector<int>{12, 13, 15};
    // In mode 1, the temperature and dew point kinds change from 11 and 14 to 12 and 15 (compare
    // SeriesPerModel), while humidity keeps kind 13. The fixed 25 degC is stored as 25 x 1.8 + 32
    // = 77.
    EXPECT_EQ(Kinds(*all), expected);
    EXPECT_DOUBLE_EQ(all->DataValue(1)->BaseValue(1), 77.0);
    EXPECT_DOUBLE_EQ(all->DataValue(2)->BaseValue(1), 50.01);
    // Computed in degC, rounded to 0.01 degC as the series reads it, then converted: 13.87 degC
    // gives 56.966 exactly, where the unrounded 13.874... would give 56.973...
    const double dewC = DewPoint(25.0, 50.01);
    // The raw dew point must differ from its 0.01 rounding; otherwise the two checks below could
    // not tell the order of rounding and conversion apart.
    ASSERT_NE(Class_OneData::RoundToDigit(dewC, -2), dewC);
    EXPECT_DOUBLE_EQ(all->DataValue(3)->StoredValue(1), CelsiusToFahrenheit(Class_OneData::RoundToDigit(dewC, -2)));
    EXPECT_NE(all->DataValue(3)->StoredValue(1), CelsiusToFahrenheit(dewC));
}

TEST(RawConversion, SeriesPerModel)
{
    TempSettings settings;
    const Class_SensorData th = Buffers({6400, 6410}, {1000, 1001});
    const Class_SensorData acm = Buffers({0x8000, 0x8004});
    const Class_CorrectionValue cv;
    // Code 0 builds kinds 11, 13 and 14 from the temperature/humidity buffers alone. Code 1 builds
    // only current kind 19 from the current words. Code 2 puts the current series first, followed
    // by the other three. In the inspection build, raw series 20 and 21 are added for current, and
    // 22 and 23 for temperature/humidity.
    std::vector<int> code0{11, 13, 14};
    std::vector<int> code1{19};
    std::vector<int> code2{19, 11, 13, 14};
    if constexpr (InspectionBuild) {
        code0.insert(code0.end(), {22, 23});
        code1.insert(code1.end(), {20, 21});
        code2.insert(code2.end(), {20, 21, 22, 23});
    }
    EXPECT_EQ(Kinds(*ModelOfCode(0).GetAllData(th, acm, 0, cv)), code0);
    EXPECT_EQ(Kinds(*ModelOfCode(1).GetAllData(th, acm, 0, cv)), code1);
    EXPECT_EQ(Kinds(*ModelOfCode(2).GetAllData(th, acm, 0, cv)), code2);
    // In code 2, series 1 (current) and series 4 (dew point) both hold one point per word, 2.
    for (const auto &series : {ModelOfCode(2).GetAllData(th, acm, 0, cv)->DataValue(1),
                               ModelOfCode(2).GetAllData(th, acm, 0, cv)->DataValue(4)})
        EXPECT_EQ(series->EndIndex(), 2);
}

TEST(RawConversion, EmptyTemperatureBufferGivesNoDataSet)
{
    TempSettings settings;
    const Class_CorrectionValue cv;
    // Without temperature words, a temperature model returns null rather than an empty set.
    EXPECT_EQ(ModelOfCode(0).GetAllData(Class_SensorData(), Class_SensorData(), 0, cv), nullptr);
    // A current-only model does not need the temperature buffer.
    const auto current = ModelOfCode(1).GetAllData(Class_SensorData(), Buffers({0x8000}), 0, cv);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->DataValue(1)->EndIndex(), 1);
}

TEST(RawConversion, ShortHumidityBufferIsNotReadPastItsEnd)
{
    // With three temperature words and one humidity word, every series stops at the shorter
    // buffer's length, 1.
    TempSettings settings;
    const auto all = ModelOfCode(0).GetAllData(Buffers({6400, 6400, 6400}, {1000}), Class_SensorData(), 0,
                                               Class_CorrectionValue());
    ASSERT_TRUE(all);
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(all->DataValue(s)->EndIndex(), 1) << s;
}

TEST(RawConversion, CurrentWords)
{
    // Pair n's intercept n x 100 shows which pair the automatic range used.
    Class_CorrectionValue marked;
    marked.CV_ACM1().CV_Intercept = 100;
    marked.CV_ACM2().CV_Intercept = 200;
    marked.CV_ACM3().CV_Intercept = 300;
    marked.CV_ACM4().CV_Intercept = 400;
    marked.CV_ACM5().CV_Intercept = 500;
    const Class_CorrectionValue plain;
    const struct {
        int mode;
        int word;
        const Class_CorrectionValue *cv;
        double microAmpere;
    } cases[] = {
        {2, 0x8000, &plain, 0.0},
        {2, 0xFFFF, &plain, 115.032},  // range bits cleared first, step 0.004
        {2, 0xFFFF, &marked, 115.032}, // fixed ranges take no correction
        {2, 0x8008, &plain, 0.028},
        {1, 0xFFFF, &plain, 14.379}, // gain 8, step 0.0005
        {0, 0xFFFC, &marked, 215.03},  // gain 1, CV_ACM1
        {0, 0xFFFD, &marked, 214.38},  // gain 8, CV_ACM2
        {0, 0xFFFE, &marked, 301.80},  // gain 64, CV_ACM3
        {0, 0xFFFF, &marked, 400.11},  // gain 1024, CV_ACM4
        {0, 0x9000, &plain, 14.38},    // |c| >= 10: step 0.01
        {0, 0x8100, &plain, 0.8988},   // >= 0.1: 0.0002
        {0, 0x8101, &plain, 0.1124},   // gain 8, >= 0.1
        {0, 0x8004, &plain, 0.0140},   // >= 0.01: 0.0001
        {0, 0x7FFC, &plain, -0.0140},  // by magnitude
        {0, 0x8006, &plain, 0.00022},  // gain 64, below 0.01: 0.00001
        {3, 0xFFFF, &plain, 0.0},      // unknown mode
        {-1, 0x9000, &plain, 0.0},
    };
    // Mode 0 is the automatic range. A word's low two bits select gain 1, 8, 64 or 1024 together
    // with correction pair ACM1 to ACM4, and the result is rounded by its magnitude. Modes 1 and 2
    // are fixed ranges with steps of 0.0005 and 0.004 and no correction. Any other mode gives 0.
    // Word 0x8000 is zero, and words below it are negative.
    const Class_HardModel model;
    for (const auto &c : cases) {
        const auto series = model.GetACMData(Buffers({double(c.word)}), c.mode, *c.cv, true);
        ASSERT_EQ(series->EndIndex(), 1);
        EXPECT_NEAR(series->StoredValue(1), c.microAmpere, 1e-9) << c.mode << " " << std::hex << c.word;
    }
}

TEST(RawConversion, CurrentRoundingExponentAndResolution)
{
    const Class_HardModel model;
    const Class_CorrectionValue cv;
    const Class_SensorData words = Buffers({0xFFFC, 0x8000});
    const struct {
        int mode;
        int digit;
    } cases[] = {{0, -5}, {1, -4}, {2, -3}, {5, -2}};
    for (const auto &c : cases) {
        const auto series = model.GetACMData(words, c.mode, cv, true);
        EXPECT_EQ(series->SUB_DATA_KIND().value_(), 19);
        EXPECT_EQ(series->MinimumDigit(), c.digit) << c.mode;
    }
    // Without resolution rounding the automatic range keeps the full value.
    EXPECT_NEAR(model.GetACMData(words, 0, cv, false)->StoredValue(1), 115.0302043, 1e-7);
}

TEST(RawConversion, CurrentExtremesAreChosenOnTheSeriesDigits)
{
    // Each range's values differ only below 0.01 uA: the largest is the third word, the
    // smallest the second, which only the series' own digits can tell apart.
    const Class_HardModel model;
    const Class_CorrectionValue cv;
    const struct {
        int mode;
        std::vector<double> words;
    } cases[] = {
        {0, {0x800B, 0x8007, 0x8013}}, // gain 1024: 3e-5, 1e-5, 5e-5 uA
        {1, {0x8008, 0x8004, 0x800C}}, // gain 8: 0.0035, 0.0020, 0.0055 uA
    };
    for (const auto &c : cases) {
        const auto series = model.GetACMData(Buffers(c.words), c.mode, cv, true);
        ASSERT_EQ(series->EndIndex(), 3);
        EXPECT_LT(series->BaseValue(2), series->BaseValue(1)) << c.mode;
        EXPECT_LT(series->BaseValue(1), series->BaseValue(3)) << c.mode;
        // Indexes are 1-based: the third word holds the maximum and the second the minimum.
        EXPECT_EQ(series->MaxIndex(), 3) << c.mode;
        EXPECT_EQ(series->MinIndex(), 2) << c.mode;
    }
}

TEST(RawConversion, CurrentRangeNumbers)
{
    // Kind 20 records each word's range number as 1 to 4, one more than its low two bits: 0x8000
    // gives 1 and 0xFFFF gives 4.
    const auto series = Class_HardModel().GetACMRange(Buffers({0x8000, 0x8001, 0x8002, 0xFFFF}));
    EXPECT_EQ(series->SUB_DATA_KIND().value_(), 20);
    ASSERT_EQ(series->EndIndex(), 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(series->StoredValue(i), i);
}

TEST(RawConversion, DewPointNeedsTemperatureAndHumidity)
{
    const Class_HardModel model;
    Class_AllData all;
    auto humidity = std::make_shared<Class_OneData>(13);
    humidity->AddOneData(50);
    all.DataValueAdd(humidity);
    // A dew point needs both a temperature series (kind 11) and a humidity series (kind 13). With
    // humidity alone the result is null.
    EXPECT_EQ(model.GetAllGetDewPointC(all), nullptr);

    // The last temperature series counts; values are read rounded to 0.01.
    auto first = std::make_shared<Class_OneData>(11);
    first->AddOneData(-30);
    auto last = std::make_shared<Class_OneData>(11);
    last->AddOneData(20.004);
    all.DataValueAdd(first);
    all.DataValueAdd(last);
    // The dew point comes out as kind 14, and the -30 series plays no part in it.
    const auto dew = model.GetAllGetDewPointC(all);
    ASSERT_TRUE(dew);
    EXPECT_EQ(dew->SUB_DATA_KIND().value_(), 14);
    EXPECT_DOUBLE_EQ(dew->StoredValue(1), DewPoint(20.0, 50.0));
}

TEST(RawConversion, InspectionRawValuesIgnoreCorrections)
{
    // These series exist only in the inspection build, so in any other build the test stops here.
    if constexpr (!InspectionBuild)
        GTEST_SKIP() << "raw-value series exist only in the inspection build";
    TempSettings settings;
    SaveTempMode(1);
    Class_CorrectionValue cv;
    cv.CV_TEMP().CV_Intercept = 5;
    cv.CV_HUMI().CV_Intercept = 5;
    cv.CV_ACM1().CV_Intercept = 100;
    const auto all = Class_HardModel().GetAllData(Buffers({6400}, {1000}), Buffers({0x9000}), 0, cv);
    ASSERT_TRUE(all);
    // In mode 1 the default code 2 gives current 19, Fahrenheit temperature 12, humidity 13 and
    // Fahrenheit dew point 15, then the raw series 20 to 23.
    ASSERT_EQ(Kinds(*all), (std::vector<int>{19, 12, 13, 15, 20, 21, 22, 23}));
    const SensirionReading r = SensirionHumidity(6400, 1000);
    // Series 5 is range number 1 of word 0x9000, whose low bits are 00. Series 6 is the raw
    // current without the ACM1 intercept of 100, kept to -10 digits. Series 7 and 8 are the sensor
    // values without the intercepts of 5, and the temperature is still converted to Fahrenheit.
    EXPECT_EQ(all->DataValue(5)->StoredValue(1), 1.0);
    EXPECT_NEAR(all->DataValue(6)->StoredValue(1), 14.380530973451327, 1e-9); // neither corrected nor quantised
    EXPECT_EQ(all->DataValue(6)->MinimumDigit(), -10);
    EXPECT_NEAR(all->DataValue(7)->StoredValue(1), CelsiusToFahrenheit(r.Temperature), 1e-9);
    EXPECT_NEAR(all->DataValue(8)->StoredValue(1), r.Humidity, 1e-9);
    EXPECT_EQ(all->DataValue(8)->MinimumDigit(), -10);
}
