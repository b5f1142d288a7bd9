// Answer parsers and the argument fields of the logger's commands.

#include "app/app_common.h"
#include "app/daydate.h"
#include "device/hard_status.h"
#include "device/response_parsers.h"
#include "device/wire_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

using namespace ResponseParsers;
using namespace WireFormat;

namespace {

// Both statuses start as the same copy, so a test can check what the parser wrote into each; `ok`
// is what ParseResponse returned.
struct Parsed
{
    Class_HardStatus building;
    Class_HardStatus reference;
    bool ok = false;
};

// Seeding both copies from `start` lets a test preset fields the parser reads, such as the model
// or the correction decimal places. `allMemory` is passed through unchanged.
Parsed Parse(const QString &code, const QString &answer, Class_HardStatus start = {}, bool allMemory = false)
{
    Parsed p;
    p.building = start;
    p.reference = start;
    p.ok = ParseResponse(code, answer, p.building, p.reference, allMemory);
    return p;
}

// Builds an answer the way the logger sends one: code, one space, data, then CR. For example,
// ("42", "0D") gives "42 0D\r", the same shape CommandText produces.
QString Answer(const char *code, const char *data)
{
    return QString::fromLatin1(code) + QLatin1Char(' ') + QString::fromLatin1(data) + QLatin1Char('\r');
}

} // namespace

TEST(WireFormatTest, FieldsAndCommandTexts)
{
    // Scales by ten to the power of the places, rounds, and writes a 16-bit two's-complement word.
    // 1.0 at 3 places gives 1000, which is 03E8; -0.5 at 2 places gives -50, which is FFCE.
    EXPECT_EQ(FixedField(1.0, 3), "03E8");
    EXPECT_EQ(FixedField(-0.5, 2), "FFCE");
    // -0.05 at 3 places is also -50, so the field alone does not carry its decimal places.
    EXPECT_EQ(FixedField(-0.05, 3), "FFCE");
    EXPECT_EQ(FixedField(32.767, 3), "7FFF");
    EXPECT_EQ(FixedField(-32.768, 3), "8000");
    // Each character becomes its two-digit hex code; 'A' is 41.
    EXPECT_EQ(NameField("AB12"), "41423132");
    QString padded;
    // A name shorter than four characters is padded with spaces (20), and the padded text comes
    // back through the pointer.
    EXPECT_EQ(NameField("AB", &padded), "41422020");
    EXPECT_EQ(padded, "AB  ");
    // Only the first four characters are sent.
    EXPECT_EQ(NameField("ABCDEF"), "41424344");
    // Year minus 2000, month, day, hour, minute and second each take one hex byte. 2024 becomes
    // 24, which is 18; 14 o'clock is 0E.
    EXPECT_EQ(DateTimeField(DateSerial(2024, 3, 5, 14, 7, 9)), "1803050E0709");
    EXPECT_EQ(DateTimeField(DateSerial(2099, 12, 31, 23, 59, 59)), "630C1F173B3B");
    // Keeps only the day, hour and minute bytes of the date.
    EXPECT_EQ(DayTimeField(DateSerial(2024, 3, 5, 14, 7, 9)), "050E07");
    EXPECT_EQ(ByteField(255), "FF");
    EXPECT_EQ(WordField(1000), "03E8");
    EXPECT_EQ(UnitField(StatusCode::MINUTE) + UnitField(StatusCode::SECOND), "0100");
    // With empty data the space before the CR still stays.
    EXPECT_EQ(CommandText("42", QString()), QString("42 \r"));
    EXPECT_EQ(CommandText("7C", FixedField(1.0, 3) + FixedField(-0.5, 2)), QString("7C 03E8FFCE\r"));
}

TEST(WireFormatTest, FixedFieldClampsToItsRangeAndRefusesNonFiniteValues)
{
    const struct {
        double value;
        int decimals;
        const char *field;
    } cases[] = {
        {40.0, 3, "7FFF"},    // 32.767 at most; wrapping would send 9C40 (-25.536)
        {-40.0, 3, "8000"},   // -32.768 at least
        {32767.6, 0, "7FFF"}, // rounds past the top
        {1e300, 2, "7FFF"},
        {-1e300, 2, "8000"},
        {1.0, 400, "7FFF"},   // a place count far beyond the field: the nearest end, no overflow
        {-1.0, 400, "8000"},
        {0.0, 400, "0000"},
        {5.0, -400, "0000"},
        {-5.0, -400, "0000"},
    };
    // Each case streams its value and places, so a failing row names itself.
    for (const auto &c : cases)
        EXPECT_EQ(FixedField(c.value, c.decimals), c.field) << c.value << " with " << c.decimals << " places";
    // Non-finite input gives an empty string rather than a clamped end, so a caller can spot the
    // refusal with isEmpty.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(FixedField(bad, 2).isEmpty()) << bad;
}

TEST(ParsersTest, AnswerDataAndHexFields)
{
    // Leading spaces, the code and its separating space are dropped; the CR is kept.
    EXPECT_EQ(AnswerData("  42 0D\r "), "0D\r");
    // An answer with no space after the code is returned whole.
    EXPECT_EQ(AnswerData("48\r"), "48\r");
    // Lowercase hex is accepted: "0d" reads as 13.
    EXPECT_EQ(HexField("0d\r", 1, 2), 13);
    // The second character here is CR, not a hex digit, so the field is refused.
    EXPECT_EQ(HexField("1\r", 1, 2), std::nullopt);
    // A start position past the end of the data gives no value.
    EXPECT_EQ(HexField("AB", 3, 2), std::nullopt);
    EXPECT_EQ(HexField("ABC", 3, 2), 12); // shorter at the end of the data
}

TEST(ParsersTest, IdentifySetsModelVersionAndReference)
{
    Parsed p = Parse("00", Answer("00", "VN480-aTH15"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.building.HARDSTAT_MODEL.Model(), 0);
    // The model is written into the reference copy as well as the building copy.
    EXPECT_EQ(p.reference.HARDSTAT_MODEL.Model(), 0);
    EXPECT_DOUBLE_EQ(*p.building.HARDSTAT_VERSION_VAL, 1.05);
    EXPECT_EQ(p.building.HARDSTAT_VERSION(), "v1.05");

    // Each bad answer differs from the good one in a single point: the letter after the dash, a
    // non-hex version digit, a short version, or a plain text reply.
    for (const char *bad : {"VN480-bTH15", "VN480-aTH1G", "VN480-aTH1", "TimeOut"}) {
        Parsed f = Parse("00", Answer("00", bad));
        EXPECT_FALSE(f.ok) << bad;
        // After a refusal the model reads 2 and no version value is set.
        EXPECT_EQ(f.building.HARDSTAT_MODEL.Model(), 2) << bad;
        EXPECT_FALSE(f.building.HARDSTAT_VERSION_VAL) << bad;
    }
}

TEST(ParsersTest, ClockStartDateAndReservation)
{
    Parsed p = Parse("02", Answer("02", "1803050E0709"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(FormatDate(*p.building.HARDSTAT_CLOCK, u"yyyy/mm/dd hh:nn:ss"), "2024/03/05 14:07:09");
    // Day 1F is 31. February 2024 has 29 days, so the date is built by carrying forward into 2
    // March.
    p = Parse("13", Answer("13", "18021F000000")); // 31 February rolls into March
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(FormatDate(*p.building.HARDSTAT_REC_START_DATE, u"yyyy/mm/dd"), "2024/03/02");
    // Each field out of range in turn.
    for (const char *bad : {"640101000000", "180001000000", "180D01000000", "180100000000", "180120000000",
                            "180101180000", "1801010017C0", "18010100003C", "1801"}) {
        // The list runs through year 100, month 0, month 13, day 0, day 32, hour 24, second C0,
        // second 60, and an answer cut after the month.
        EXPECT_FALSE(Parse("02", Answer("02", bad)).ok) << bad;
        // A refused clock answer leaves the clock unset instead of half-filled.
        EXPECT_FALSE(Parse("02", Answer("02", bad)).building.HARDSTAT_CLOCK) << bad;
    }
    // Day 31, hour 23, minute 59, then unit 01 (minute) and value 0A (10).
    p = Parse("15", Answer("15", "1F173B010A"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(FormatDate(*p.building.HARDSTAT_RESERVE_REC_START_DATE, u"dd hh:nn"), "31 23:59");
    EXPECT_EQ(p.building.HARDSTAT_RESERVE_REC_INTERVAL_UNIT, StatusCode::MINUTE);
    EXPECT_EQ(p.building.HARDSTAT_RESERVE_REC_INTERVAL_VAL, 10);
    // Refused in turn: day 0, day 32, hour 24, minute 60, and an interval value of 0.
    for (const char *bad : {"00173B010A", "20173B010A", "1F183B010A", "1F173C010A", "1F173B0100"})
        EXPECT_FALSE(Parse("15", Answer("15", bad)).ok) << bad;
}

TEST(ParsersTest, Intervals)
{
    Parsed p = Parse("12", Answer("12", "010A"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.building.HARDSTAT_REC_INTERVAL_UNIT, StatusCode::MINUTE);
    EXPECT_EQ(p.building.HARDSTAT_REC_INTERVAL_VAL, 10);
    // Unit byte 07 reads as SECOND here, and FF gives the largest value a byte holds, 255.
    p = Parse("1D", Answer("1D", "07FF"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.building.HARDSTAT_INTERVAL_OF_REC_DATA_UNIT, StatusCode::SECOND);
    EXPECT_EQ(p.building.HARDSTAT_INTERVAL_OF_REC_DATA_VAL, 255);
    // A zero interval fails, and neither the unit nor the value is written.
    p = Parse("12", Answer("12", "0000"));
    EXPECT_FALSE(p.ok);
    EXPECT_FALSE(p.building.HARDSTAT_REC_INTERVAL_VAL);
    EXPECT_FALSE(p.building.HARDSTAT_REC_INTERVAL_UNIT);
}

TEST(ParsersTest, StateBits)
{
    Parsed p = Parse("42", Answer("42", "0D"));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.building.HARDSTAT_STATE_OF_OPERATION, StatusCode::RECODING);
    EXPECT_EQ(p.building.HARDSTAT_STATE_OF_RESERVATION, StatusCode::RESERVING);
    EXPECT_EQ(p.building.HARDSTAT_STATE_OF_BATTERY, StatusCode::VOLTAGE_DECREASE);
    EXPECT_EQ(p.building.HARDSTAT_STATE_OF_RECODE, StatusCode::ABNORMALITY_NONE);
    p = Parse("42", Answer("42", "12"));
    EXPECT_EQ(p.building.HARDSTAT_STATE_OF_OPERATION, StatusCode::TEMP_STOP);
    EXPECT_EQ(p.building.HARDSTAT_STATE_OF_RECODE, StatusCode::ENDS_DUE_TO_THE_VOLTAGE_DECREASE);

    Class_HardStatus before;
    before.HARDSTAT_STATE_OF_OPERATION = StatusCode::REC_STOP;
    // A refused state byte leaves the earlier operation state in place and sets no reservation
    // state.
    p = Parse("42", Answer("42", "03"), before);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.building.HARDSTAT_STATE_OF_OPERATION, StatusCode::REC_STOP);
    EXPECT_FALSE(p.building.HARDSTAT_STATE_OF_RESERVATION);
}

TEST(ParsersTest, ModeLoopNameFlagsAndWords)
{
    struct Case
    {
        const char *code;
        const char *data;
        std::function<void(const Class_HardStatus &)> check;
    };
    const Case cases[] = {
        // A count above 4 is a ring that wrapped more often: kept as reported, not read as 0.
        {"44", "0107", [](const Class_HardStatus &s) {
             EXPECT_EQ(s.HARDSTAT_REC_MODE_RECORDED, StatusCode::LOOP);
             EXPECT_EQ(s.HARDSTAT_LOOP_COUNT, 7);
         }},
        {"44", "01FF", [](const Class_HardStatus &s) { EXPECT_EQ(s.HARDSTAT_LOOP_COUNT, 255); }},
        {"44", "0103", [](const Class_HardStatus &s) { EXPECT_EQ(s.HARDSTAT_LOOP_COUNT, 3); }},
        {"44", "0003", [](const Class_HardStatus &s) {
             EXPECT_EQ(s.HARDSTAT_REC_MODE_RECORDED, StatusCode::ONE_TIME);
             EXPECT_EQ(s.HARDSTAT_LOOP_COUNT, 0);
         }},
        {"47", "41423132", [](const Class_HardStatus &s) { EXPECT_EQ(s.HARDSTAT_RECOGNITION_NAME, "AB12"); }},
        {"49", "01", [](const Class_HardStatus &s) { EXPECT_EQ(s.HARDSTAT_DOWNLOAD_FLAG, StatusCode::DOWNLOADED); }},
        {"49", "00", [](const Class_HardStatus &s) { EXPECT_EQ(s.HARDSTAT_DOWNLOAD_FLAG, StatusCode::UNDOWNLOAD); }},
        {"50", "01", [](const Class_HardStatus &s) { EXPECT_EQ(s.HARDSTAT_REC_MODE_NOW_SETTING, StatusCode::LOOP); }},
        {"50", "02", [](const Class_HardStatus &s) { EXPECT_EQ(s.HARDSTAT_REC_MODE_NOW_SETTING, StatusCode::ONE_TIME); }},
        {"23", "EA60", [](const Class_HardStatus &s) { EXPECT_EQ(s.HARDSTAT_REC_MEMORY_POINTER, 60000); }},
        {"52", "03E9", [](const Class_HardStatus &s) { EXPECT_EQ(s.INFOMATION_COUNT_OF_INTERNAL_BATTERY, 1001); }},
        {"7F", "02", [](const Class_HardStatus &s) { EXPECT_EQ(s.MeasureMode, 2); }},
        {"7F", "03", [](const Class_HardStatus &s) { EXPECT_EQ(s.MeasureMode, 1); }},
        // 0xCF00 * 1.17 / 65535 * 23 / 3 = 7.25 V; 0x310 * 1.225 / 1023 * 3.2 = 3.00 V (model 2 measures current).
        {"45", "CF00", [](const Class_HardStatus &s) { EXPECT_DOUBLE_EQ(*s.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY, 7.3); }},
        {"4A", "0310", [](const Class_HardStatus &s) {
             // The default model measures current on its own channel, so 4A fills only the
             // internal battery.
             EXPECT_DOUBLE_EQ(*s.HARDSTAT_VOLTAGE_OF_INTERNAL_BATTERY, 3.0);
             EXPECT_FALSE(s.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY);
         }},
    };
    // SCOPED_TRACE tags every failure inside check with its code and data.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.data);
        Parsed p = Parse(c.code, Answer(c.code, c.data));
        EXPECT_TRUE(p.ok);
        c.check(p.building);
    }
    // A temperature/humidity model reads "4A" as its only battery.
    Class_HardStatus th;
    // Setting model 0 before parsing sends the 4A reading to the external battery field.
    th.HARDSTAT_MODEL.Model(0);
    Parsed p = Parse("4A", Answer("4A", "0310"), th);
    EXPECT_DOUBLE_EQ(*p.building.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY, 3.0);

    // Refused in turn: a name with zero bytes, a name cut to two characters, a non-hex pointer, a
    // non-hex flag, a mode answer missing its count byte, and an unknown code.
    for (const auto &[code, data] : std::vector<std::pair<const char *, const char *>>{
             {"47", "41420000"}, {"47", "4142"}, {"23", "XYZ1"}, {"49", "G0"}, {"44", "01"}, {"99", "00"}}) {
        Parsed f = Parse(code, Answer(code, data));
        EXPECT_FALSE(f.ok) << code << " " << data;
        EXPECT_FALSE(f.building.HARDSTAT_RECOGNITION_NAME);
    }
}

TEST(ParsersTest, AllMemoryDownloadCountsAtLeastOneLap)
{
    const Parsed oneTime = Parse("44", Answer("44", "0000"), {}, true);
    const Parsed loops = Parse("44", Answer("44", "0103"), {}, true);
    EXPECT_EQ(oneTime.building.HARDSTAT_LOOP_COUNT, 1);
    EXPECT_EQ(loops.building.HARDSTAT_LOOP_COUNT, 3);
    EXPECT_EQ(Parse("44", Answer("44", "0000")).building.HARDSTAT_LOOP_COUNT, 0);
}

TEST(ParsersTest, CorrectionPairs)
{
    Class_HardStatus s;
    // The answer carries only raw words, so the decimal places must already be in the status. 03E8
    // at 3 places is 1.000, and FFCE, which is -50, becomes -0.050.
    s.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Slope_DecimalPlace(3);
    s.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Intercept_DecimalPlace(3);
    Parsed p = Parse("7D", Answer("7D", "03E8FFCE"), s);
    ASSERT_TRUE(p.ok);
    EXPECT_DOUBLE_EQ(p.building.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Slope, 1.0);
    EXPECT_DOUBLE_EQ(p.building.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Intercept, -0.05);
    EXPECT_TRUE(Parse("71", "71 03E80001\r").ok);
    // One digit short, one digit too many, and a non-hex digit. Each is refused, and the humidity
    // slope keeps the Class_CV_One default.
    for (const char *bad : {"03E8FFC", "03E8FFCE0", "03E8FFCG"}) {
        Parsed f = Parse("7B", Answer("7B", bad));
        EXPECT_FALSE(f.ok) << bad;
        EXPECT_DOUBLE_EQ(f.building.HARDSTAT_CORRECTION_VALUE.CV_HUMI().CV_Slope, Class_CV_One().CV_Slope);
    }
}
