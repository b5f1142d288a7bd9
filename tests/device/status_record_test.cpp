/*
 * Checks a logger's status record: its defaults, and how the stored loop count and memory pointer
 * give the number of recorded points and the oldest point's place in a 60000-point ring. From
 * those, the start date and interval build a date series and a run-marker series. The same record
 * assembles a download data set from sensor readings, and turns battery counts, voltages, version
 * text and alarm bounds into values and display texts. Recorded builds a record starting 1 March
 * 2024 at 12:00, and SecondsAfterStart turns a day-number difference back into seconds, so date
 * checks read as plain interval multiples.
 */
#include "device/hard_status.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "data/all_data.h"
#include "data/sensor_data.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Class_HardStatus Recorded(int loops, int pointer, int interval, int unit)
{
    Class_HardStatus s;
    s.HARDSTAT_LOOP_COUNT = loops;
    s.HARDSTAT_REC_MEMORY_POINTER = pointer;
    s.HARDSTAT_REC_INTERVAL_VAL = interval;
    s.HARDSTAT_REC_INTERVAL_UNIT = unit;
    s.HARDSTAT_REC_START_DATE = DateSerial(2024, 3, 1, 12, 0, 0);
    return s;
}

// Seconds of a date after the record's start date.
double SecondsAfterStart(const Class_HardStatus &s, double date)
{
    return (date - *s.HARDSTAT_REC_START_DATE) * 86400.0;
}

} // namespace

TEST(StatusRecord, Defaults)
{
    const Class_HardStatus s;
    EXPECT_EQ(s.MeasureMode, 1);
    EXPECT_EQ(s.HARDSTAT_MODEL.Model(), 2);
    EXPECT_EQ(s.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Intercept_DecimalPlace(), 2);
    EXPECT_EQ(s.HARDSTAT_ALARM_UPPER_BOUND_STATUS, StatusCode::OFF);
    EXPECT_EQ(s.HARDSTAT_ALARM_LOWER_BOUND_STATUS, StatusCode::OFF);
    EXPECT_EQ(s.HARDSTAT_ALARM_UPPER_BOUND_VAL_C, 35.0);
    EXPECT_EQ(s.HARDSTAT_ALARM_LOWER_BOUND_VAL_C, 15.0);
    // Optional fields start empty, so the date texts fall back to their placeholder words rather
    // than formatting a missing date.
    EXPECT_FALSE(s.HARDSTAT_REC_START_DATE);
    EXPECT_FALSE(s.HARDSTAT_VERSION_VAL);
    EXPECT_EQ(s.INFOMATION_REC_START_DATE(), QStringLiteral("記録無し"));
    EXPECT_EQ(s.INFOMATION_RESERVATION_START_DATE(), QStringLiteral("登録無し"));
    EXPECT_EQ(s.INFOMATION_REC_DATA_HEAD_DATE(), QStringLiteral("記録無し"));
}

TEST(StatusRecord, RecordedPointsAndHeadPointer)
{
    // A loop count above zero means the ring has wrapped: all 60000 points count, and the oldest
    // is the point after the pointer, so 100 gives 101 and 60000 wraps back to 1. A pointer beyond
    // the memory is capped at 60000, and an empty record still reports head 1.
    const struct {
        int loops;
        int pointer;
        int points;
        int head;
    } cases[] = {
        {0, 250, 250, 1},       // one-time run
        {2, 60000, 60000, 1},   // pointer at the end of the ring
        {0, 0, 0, 1},           // nothing recorded
        {1, 100, 60000, 101},   // wrapped ring: oldest point follows the pointer
        {0, 60001, 60000, 1},   // pointer beyond the memory
    };
    for (const auto &c : cases) {
        const Class_HardStatus s = Recorded(c.loops, c.pointer, 10, StatusCode::SECOND);
        EXPECT_EQ(s.HARDSTAT_REC_POINT(), c.points) << c.loops << "/" << c.pointer;
        EXPECT_EQ(s.RecHeadPointer(), c.head) << c.loops << "/" << c.pointer;
    }
}

TEST(StatusRecord, RecordDatesAcrossWrappedRing)
{
    const Class_HardStatus s = Recorded(1, 100, 10, StatusCode::SECOND);
    const auto dates = s.GetRecDateSeries();
    ASSERT_EQ(dates->EndIndex(), 60000);
    EXPECT_EQ(dates->SUB_DATA_KIND().value_(), 1);
    // Oldest: memory point 101 of the previous lap; newest: point 100 of this lap.
    const struct {
        int index;
        double seconds;
    } expected[] = {
        {1, 1000},
        {59900, 599990},           // memory point 60000, previous lap
        {59901, 600000},           // memory point 1, this lap
        {60000, (100 + 60000 - 1) * 10.0},
    };
    for (const auto &e : expected)
        EXPECT_NEAR(SecondsAfterStart(s, dates->StoredValue(e.index)), e.seconds, 1e-3) << e.index;
    EXPECT_EQ(s.INFOMATION_REC_DATA_HEAD_DATE(), FormatDate(dates->StoredValue(1), u"yyyy/mm/dd hh:nn:ss"));
    // 600990 s after the start is 6 days 22:56:30, which lands on 8 March at 10:56:30.
    EXPECT_EQ(s.INFOMATION_REC_DATA_END_DATE(), QStringLiteral("2024/03/08 10:56:30"));

    const auto types = s.GetDataTypeSeries();
    ASSERT_EQ(types->EndIndex(), 60000);
    // Only the first point carries the marker 1; every later point is 0.
    EXPECT_EQ(types->StoredValue(1), 1.0);
    EXPECT_EQ(types->StoredValue(2), 0.0);
    EXPECT_EQ(types->StoredValue(60000), 0.0);
}

TEST(StatusRecord, OneTimeDatesAreOneIntervalApart)
{
    const Class_HardStatus s = Recorded(0, 250, 1, StatusCode::MINUTE);
    const auto dates = s.GetRecDateSeries();
    ASSERT_EQ(dates->EndIndex(), 250);
    // A one-time run starts at memory point 1, so point i is (i − 1) intervals in; point 250 is
    // 249 minutes, or 4 h 9 min, after 12:00.
    for (int i = 1; i <= 250; ++i)
        ASSERT_NEAR(SecondsAfterStart(s, dates->StoredValue(i)), (i - 1) * 60.0, 1e-3) << i;
    EXPECT_EQ(FormatDate(dates->StoredValue(250), u"yyyy/mm/dd hh:nn:ss"), QStringLiteral("2024/03/01 16:09:00"));
}

TEST(StatusRecord, NoDatesWithoutPointsOrStartDate)
{
    // Both series stay empty when there are no points or no start date to count from.
    Class_HardStatus none = Recorded(0, 0, 10, StatusCode::SECOND);
    EXPECT_EQ(none.GetRecDateSeries()->EndIndex(), 0);
    EXPECT_EQ(none.GetDataTypeSeries()->EndIndex(), 0);
    Class_HardStatus undated = Recorded(0, 5, 10, StatusCode::SECOND);
    undated.HARDSTAT_REC_START_DATE.reset();
    EXPECT_EQ(undated.GetRecDateSeries()->EndIndex(), 0);
    EXPECT_EQ(undated.GetDataTypeSeries()->EndIndex(), 0);
}

TEST(StatusRecord, DownloadDataSetCarriesDatesAndRunMarker)
{
    TempSettings settings;
    Class_HardStatus s = Recorded(0, 3, 10, StatusCode::SECOND);
    s.HARDSTAT_MODEL.Model(0);
    Class_SensorData th;
    for (int i = 0; i < 3; ++i) {
        th.Data1->AddOneData(6400 + i);
        th.Data2->AddOneData(1000 + i);
    }
    // Three readings at 10 s give dates 0, 10 and 20 s after the start, with the marker on the
    // first alone. The number of value series depends on the build.
    const auto all = s.GetAllData(th, Class_SensorData(), s.MeasureMode, s.HARDSTAT_CORRECTION_VALUE);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->DataValueCount(), InspectionBuild ? 5 : 3);
    ASSERT_EQ(all->RecDate->EndIndex(), 3);
    EXPECT_NEAR(SecondsAfterStart(s, all->RecDate->StoredValue(3)), 20.0, 1e-3);
    ASSERT_EQ(all->DataType->EndIndex(), 3);
    EXPECT_EQ(all->DataType->StoredValue(1), 1.0);
    EXPECT_EQ(all->DataType->StoredValue(3), 0.0);

    // An empty download gives no set rather than a broken one.
    EXPECT_EQ(s.GetAllData(Class_SensorData(), Class_SensorData(), 1, s.HARDSTAT_CORRECTION_VALUE), nullptr);
}

TEST(StatusRecord, InternalBatteryPercentage)
{
    const struct {
        std::optional<int> count;
        int percent;
    } cases[] = {{std::nullopt, 100}, {0, 100}, {1000, 100}, {1001, 90}, {1700, 90}, {1701, 80},
                 {4500, 50}, {6000, 30}, {6001, 20}, {8000, 20}, {8001, 10}, {50000, 10}};
    Class_HardStatus s;
    for (const auto &c : cases) {
        s.INFOMATION_COUNT_OF_INTERNAL_BATTERY = c.count;
        EXPECT_EQ(s.HARDSTAT_PERCENT_OF_INTERNAL_BATTERY(), c.percent) << c.count.value_or(-1);
        EXPECT_EQ(s.InternalBatteryChangeSign(), c.percent > 10);
    }
    s.INFOMATION_COUNT_OF_INTERNAL_BATTERY = 1001;
    EXPECT_EQ(s.INFOMATION_PERCENT_OF_INTERNAL_BATTERY(), QStringLiteral("90%"));
}

TEST(StatusRecord, ExternalBatteryMustBeAboveModelLimit)
{
    const struct {
        int model;
        std::optional<double> volts;
        bool pass;
    } cases[] = {{0, 2.5, false}, {0, 2.6, true}, {2, 5.5, false}, {2, 5.6, true}, {0, std::nullopt, false}};
    for (const auto &c : cases) {
        Class_HardStatus s;
        s.HARDSTAT_MODEL.Model(c.model);
        s.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY = c.volts;
        EXPECT_EQ(s.PassVoltageOfExternalBattery(), c.pass) << c.model << " " << c.volts.value_or(-1);
    }
    Class_HardStatus s;
    s.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY = 5.95;
    // The text rounds to one decimal, so 5.95 V shows as 6.0 V, and the title depends on the
    // model.
    EXPECT_EQ(s.INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY(), QStringLiteral("6.0V"));
    EXPECT_EQ(s.INFOMATION_TITLE_VOLTAGE_OF_EXTERNAL_BATTERY(), QStringLiteral("外部電池電圧"));
    s.HARDSTAT_MODEL.Model(0);
    EXPECT_EQ(s.INFOMATION_TITLE_VOLTAGE_OF_EXTERNAL_BATTERY(), QStringLiteral("電池電圧"));
}

TEST(StatusRecord, VersionText)
{
    Class_HardStatus s;
    // An empty version shows as zero with two decimals, and 1.1 shows as v1.10.
    EXPECT_EQ(s.HARDSTAT_VERSION(), QStringLiteral("v0.00"));
    s.HARDSTAT_VERSION_VAL = 1.1;
    EXPECT_EQ(s.HARDSTAT_VERSION(), QStringLiteral("v1.10"));
    EXPECT_EQ(s.INFOMATION_VERSION(), QStringLiteral("v1.10"));

    const struct {
        const char *written;
        double stored;
    } cases[] = {{" v1.05 ", 1.05}, {"1.2", 1.2}, {"vv2.00", 2.0}, {"junk", 0.0}, {"", 0.0}, {"v1.0x", 0.0}};
    for (const auto &c : cases) {
        s.HARDSTAT_VERSION(QString::fromUtf8(c.written));
        ASSERT_TRUE(s.HARDSTAT_VERSION_VAL);
        EXPECT_DOUBLE_EQ(*s.HARDSTAT_VERSION_VAL, c.stored) << c.written;
    }
    s.HARDSTAT_VERSION(QStringLiteral(" v1.05 "));
    EXPECT_EQ(s.HARDSTAT_VERSION(), QStringLiteral("v1.05"));
}

TEST(StatusRecord, AlarmBoundsInBothUnits)
{
    TempSettings settings;
    Class_HardStatus s;
    EXPECT_EQ(s.INFOMATION_ALARM_UPPER_BOUND(), QStringLiteral("ＯＦＦ"));
    s.HARDSTAT_ALARM_UPPER_BOUND_STATUS = StatusCode::ON;
    s.HARDSTAT_ALARM_LOWER_BOUND_STATUS = StatusCode::ON;
    EXPECT_EQ(s.INFOMATION_ALARM_UPPER_BOUND(), QStringLiteral("35℃"));
    EXPECT_EQ(s.INFOMATION_ALARM_LOWER_BOUND(), QStringLiteral("15℃"));

    // Once the unit is switched to Fahrenheit, the same Celsius bounds show converted: 35 °C as 95
    // and 15 °C as 59.
    SaveTempMode(1);
    EXPECT_EQ(s.INFOMATION_ALARM_UPPER_BOUND(), QStringLiteral("95ﾟＦ"));
    EXPECT_EQ(s.INFOMATION_ALARM_LOWER_BOUND(), QStringLiteral("59ﾟＦ"));
    EXPECT_DOUBLE_EQ(*s.HARDSTAT_ALARM_UPPER_BOUND_VAL_F(), 95.0);

    // The Fahrenheit setters store Celsius, turning 95 back into 35 and −4 into −20.
    s.HARDSTAT_ALARM_UPPER_BOUND_VAL_F(95.0);
    EXPECT_NEAR(*s.HARDSTAT_ALARM_UPPER_BOUND_VAL_C, 35.0, 1e-12);
    s.HARDSTAT_ALARM_LOWER_BOUND_VAL_F(-4.0);
    EXPECT_NEAR(*s.HARDSTAT_ALARM_LOWER_BOUND_VAL_C, -20.0, 1e-12);

    // An empty bound shows as 0 in the unit.
    s.HARDSTAT_ALARM_UPPER_BOUND_VAL_C.reset();
    // With the Celsius value reset the Fahrenheit getter is empty, yet the text treats the bound
    // as 0 °C and shows 32 in Fahrenheit.
    EXPECT_FALSE(s.HARDSTAT_ALARM_UPPER_BOUND_VAL_F());
    EXPECT_EQ(s.INFOMATION_ALARM_UPPER_BOUND(), QStringLiteral("32ﾟＦ"));
}

TEST(StatusRecord, DisplayTexts)
{
    Class_HardStatus s = Recorded(2, 250, 10, StatusCode::SECOND);
    s.HARDSTAT_STATE_OF_OPERATION = StatusCode::REC_STOP;
    s.HARDSTAT_STATE_OF_RESERVATION = StatusCode::NO_RESERVING;
    s.HARDSTAT_RESERVE_REC_START_DATE = DateSerial(2024, 3, 5, 7, 30, 0);
    s.HARDSTAT_RESERVE_REC_INTERVAL_VAL = 1;
    s.HARDSTAT_RESERVE_REC_INTERVAL_UNIT = StatusCode::MINUTE;
    EXPECT_EQ(s.INFOMATION_STATE_OF_OPERATION(), StatusText(StatusCode::REC_STOP));
    s.HARDSTAT_STATE_OF_RESERVATION = StatusCode::RESERVING;
    // While a reservation is held, the operation text reports it in place of the stopped state.
    EXPECT_EQ(s.INFOMATION_STATE_OF_OPERATION(), QStringLiteral("予約登録中"));
    EXPECT_EQ(s.INFOMATION_REC_INTERVAL(), QStringLiteral("10秒"));
    EXPECT_EQ(s.INFOMATION_RESERVATION_INTERVAL(), QStringLiteral("1分"));
    // Two laps mean the full ring of 60000 points.
    EXPECT_EQ(s.INFOMATION_REC_POINT(), QStringLiteral("60000点"));
    EXPECT_EQ(s.INFOMATION_REC_MAX_POINT(), QStringLiteral("(60,000点日時)"));
    EXPECT_EQ(s.INFOMATION_LOOP(), QStringLiteral("2回"));
    EXPECT_EQ(s.INFOMATION_REC_START_DATE(), QStringLiteral("2024/03/01 12:00:00"));
    // Month and day always, and the year when it is not this year's.
    EXPECT_EQ(s.INFOMATION_RESERVATION_START_DATE(), QStringLiteral("2024年03月05日 07時30分"));
    // The reservation year is taken from today's date, so the year is left out of the text.
    const DateFields today = DateParts(NowDayNumber());
    s.HARDSTAT_RESERVE_REC_START_DATE = DateSerial(today.year, 12, 31, 23, 5, 0);
    EXPECT_EQ(s.INFOMATION_RESERVATION_START_DATE(), QStringLiteral("12月31日 23時05分"));
}
