/*
 * Checks the date and number text helpers. DateSerial counts days from 1899-12-30 and adds the
 * time as a fraction of a day. DateParts splits a day number back into fields, rounded to the
 * nearest second, and FormatDate fills letter patterns from those fields. The number helpers
 * format with 0, 0.0 and 0,000 patterns, write a general form, and read a leading number out of
 * text.
 */
#include "app/daydate.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DayDate, SerialAndPartsRoundTrip)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2, and noon adds 0.5 to the day number.
    EXPECT_DOUBLE_EQ(DateSerial(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(DateSerial(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(DateSerial(2100, 1, 1), kMaxDayNumber);
    EXPECT_DOUBLE_EQ(DateSerial(2024, 5, 1, 12, 0, 0), 45413.5);
    const DateFields f{2024, 2, 29, 23, 59, 59};
    EXPECT_EQ(DateParts(DateSerial(f)), f);
}

// DateSerial carries fields that are out of range into the next larger field, both upward (second
// 60, hour 24, month 13, April 31) and downward (month 0 gives December of the year before, and
// day 0 gives the last day of the month before, Feb 29 in 2024).
TEST(DayDate, FieldsOutOfRangeCarryOver)
{
    struct Case {
        DateFields in;
        DateFields out;
    } cases[] = {
        {{2024, 5, 1, 10, 0, 60}, {2024, 5, 1, 10, 1, 0}},   // second 60
        {{2024, 5, 1, 24, 0, 0}, {2024, 5, 2, 0, 0, 0}},     // hour 24
        {{2024, 13, 1, 0, 0, 0}, {2025, 1, 1, 0, 0, 0}},     // month 13
        {{2024, 4, 31, 0, 0, 0}, {2024, 5, 1, 0, 0, 0}},     // day 31 of a 30-day month
        {{2023, 12, 31, 23, 59, 60}, {2024, 1, 1, 0, 0, 0}}, // carries through every field
        {{2024, 0, 1, 0, 0, 0}, {2023, 12, 1, 0, 0, 0}},     // month 0
        {{2024, 3, 0, 0, 0, 0}, {2024, 2, 29, 0, 0, 0}},     // day 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateParts(DateSerial(c.in)), c.out) << c.in.year << "/" << c.in.month << "/" << c.in.day;
}

TEST(DayDate, PartsRoundToNearestSecond)
{
    const double t = DateSerial(2024, 5, 1, 10, 0, 10);
    // Offsets of 0.4 s on either side still read as second 10.
    EXPECT_EQ(DateParts(t - 0.4 * kSecondDays).second, 10);
    EXPECT_EQ(DateParts(t + 0.4 * kSecondDays).second, 10);
    // A point just short of midnight rounds into the next day.
    EXPECT_EQ(DateParts(DateSerial(2024, 5, 2) - 1e-9), (DateFields{2024, 5, 2, 0, 0, 0}));
}

// Only the letter runs yyyy, mm, dd, hh, nn and ss are replaced. Everything else is copied as it
// stands, including "00", Japanese text and the single letters m, d and y.
TEST(DayDate, FormatPatterns)
{
    const double t = DateSerial(2024, 5, 1, 9, 5, 7);
    struct Case {
        const char16_t *pattern;
        const char16_t *text;
    } cases[] = {
        {u"yyyy/mm/dd hh:nn:ss", u"2024/05/01 09:05:07"},
        {u"yyyy/mm/dd hh:00:00", u"2024/05/01 09:00:00"},
        {u"dd日 hh時nn分", u"01日 09時05分"},
        {u"yyyy年mm月dd日 ", u"2024年05月01日 "},
        {u"yyyy年mm月dd日 hh時nn分 です。", u"2024年05月01日 09時05分 です。"},
        {u"m-d y", u"m-d y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDate(t, QStringView(c.pattern)), QString::fromUtf16(c.text));
}

TEST(DayDate, GeneralDateText)
{
    // The general form drops the hour's leading zero and leaves out the time entirely at midnight.
    EXPECT_EQ(GeneralDateText(DateSerial(2024, 5, 1, 9, 5, 7)), QStringLiteral("2024/05/01 9:05:07"));
    EXPECT_EQ(GeneralDateText(DateSerial(2024, 5, 1, 23, 0, 0)), QStringLiteral("2024/05/01 23:00:00"));
    EXPECT_EQ(GeneralDateText(DateSerial(2024, 5, 1)), QStringLiteral("2024/05/01"));
}

TEST(DayDate, QDateTimeConversion)
{
    const QDateTime dt(QDate(2024, 5, 1), QTime(10, 20, 30));
    // At whole seconds, QDateTime and day numbers convert both ways without loss.
    EXPECT_DOUBLE_EQ(DayNumberFromDateTime(dt), DateSerial(2024, 5, 1, 10, 20, 30));
    EXPECT_EQ(DateTimeFromDayNumber(DateSerial(2024, 5, 1, 10, 20, 30)), dt);
}

TEST(NumberText, Patterns)
{
    // Rounding goes half away from zero on the value as written, so 2.675, 1.005 and -1.005 round
    // up in magnitude even though their nearest doubles lie just below the half. -0.4 gives "0"
    // with no sign. "0,000" groups thousands and pads to four digits, so 5 gives 0,005.
    struct Case {
        double value;
        const char16_t *pattern;
        const char *text;
    } cases[] = {
        {35, u"0", "35"},         {34.5, u"0", "35"},        {-34.5, u"0", "-35"},
        {0.4, u"0", "0"},         {-0.4, u"0", "0"},         {95.0000001, u"0", "95"},
        {3.04, u"0.0", "3.0"},    {3.05, u"0.0", "3.1"},     {2.675, u"0.00", "2.68"},
        {1.005, u"0.00", "1.01"}, {-1.005, u"0.00", "-1.01"}, {1.05, u"0.00", "1.05"},
        {9.995, u"0.00", "10.00"}, {60000, u"0,000", "60,000"}, {1234567, u"0,000", "1,234,567"},
        {5, u"0,000", "0,005"},   {0.1234567, u"0.000000", "0.123457"}, {0, u"0.00", "0.00"},
        {1e-12, u"0.0000000000", "0.0000000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatNumber(c.value, QStringView(c.pattern)).toStdString(), c.text)
            << c.value << " " << QString::fromUtf16(c.pattern).toStdString();
}

TEST(NumberText, GeneralForm)
{
    // The general form keeps at most 15 significant digits, so 0.1 + 0.2 reads 0.3 and the long
    // value is cut to 1.23456789012346. Below 0.0001, and from 1e15 upward, it switches to E
    // notation with a signed two-digit exponent.
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},          {25, "25"},          {25.5, "25.5"},        {-0.13, "-0.13"},
        {0.1 + 0.2, "0.3"}, {115.032, "115.032"}, {0.0001, "0.0001"},   {0.00001, "1E-05"},
        {1.5e-7, "1.5E-07"}, {123456789012345.0, "123456789012345"}, {1e15, "1E+15"}, {-2.5e20, "-2.5E+20"},
        {100000, "100000"}, {1.23456789012345678, "1.23456789012346"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GeneralNumberText(c.value).toStdString(), c.text) << c.value;
}

TEST(NumberText, LeadingNumber)
{
    // LeadingNumber skips leading blanks and reads a sign, digits, a point and an exponent for as
    // long as they form a number, then ignores the rest. So "1e" reads 1 and "100,5" stops at the
    // comma. Text with no number gives 0.
    struct Case {
        const char16_t *text;
        double value;
    } cases[] = {
        {u"12.5", 12.5}, {u"  -3.25xyz", -3.25}, {u"abc", 0}, {u"", 0}, {u"7.", 7},
        {u".5", 0.5},    {u"1e3", 1000},        {u"1e", 1},  {u"100,5", 100}, {u"+4", 4}, {u"-", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QStringView(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}
