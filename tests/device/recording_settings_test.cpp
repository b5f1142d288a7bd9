// The recording set-up's rules as tables: names, interval lists and fallbacks, the
// reservable window and the picker's steps, the end date and the alarm steps.

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "device/recording_settings.h"

#include <gtest/gtest.h>

using namespace RecordingSettings;

namespace {

// Builds a day number from calendar fields through DateSerial, so each table row reads as a date;
// seconds default to zero, which puts a row on a whole minute.
double At(int y, int mo, int d, int h, int mi, int s = 0)
{
    return DateSerial(y, mo, d, h, mi, s);
}

// Formats a day number to the second, so a failed comparison prints two readable dates instead of
// two doubles that differ only in far decimal places.
std::string Text(double dayNumber)
{
    return FormatDate(dayNumber, u"yyyy/mm/dd hh:nn:ss").toStdString();
}

} // namespace

TEST(RecordingName, ForbiddenFullWidthLongAndUncarriableNamesAreRefused)
{
    struct Case {
        const char *name;
        bool valid;
    };
    // The valid rows show the rules: empty is allowed, and up to four half-width characters pass,
    // including half-width katakana and symbols outside the forbidden set. Five characters, any of
    // the nine forbidden symbols, full-width forms, kanji, accented letters, tab and emoji are
    // refused.
    const Case cases[] = {
        {"", true},        {"ROOM", true},     {"a b", true},       {"ﾃｽﾄ1", true},   {"~!@#", true},
        {"ROOMS", false},  {"a\\b", false},    {"a/b", false},      {"a:b", false},   {"a*", false},
        {"?", false},      {"\"", false},      {"<", false},        {">", false},     {"|", false},
        {"＼", false},     {"？", false},      {"｜", false},       {"￥", false},    {"ＡＢ", false},
        {"漢", false},     {"é", false},       {"\t", false},       {"😀", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecognitionNameValid(QString::fromUtf8(c.name)), c.valid) << c.name;
    // Called with no name, the message lists the forbidden symbols; the overload taking a name,
    // used further down, reports the length instead.
    EXPECT_EQ(RecognitionNameMessage(),
              QString::fromUtf8("認識名称には次の文字は使えません\r\r\\ / : * ? \" < > |"));
}

TEST(RecordingName, FullWidthBecomesHalfWidthBeforeTheCheck)
{
    struct Case {
        const char *typed;
        const char *half;
        bool valid;
    };
    // Full-width letters, digits, signs, space and katakana map to their half-width forms. A
    // voiced or semi-voiced kana splits into a base character and a separate mark, so "ガス" becomes
    // three characters and "ガガガ" becomes six, past the four-character limit. Characters with no
    // half-width form, such as kanji, pass through unchanged and are then refused.
    const Case cases[] = {
        {"テスト", "ﾃｽﾄ", true},       {"ＲＯＯＭ", "ROOM", true},    {"ａ１－＃", "a1-#", true},
        {"ガス", "ｶﾞｽ", true},         {"パン", "ﾊﾟﾝ", true},         {"ヴィ", "ｳﾞｨ", true},
        {"ー・「」", "ｰ･｢｣", true},    {"Ａ　Ｂ", "A B", true},       {"ROOM", "ROOM", true},
        {"ﾃｽﾄ", "ﾃｽﾄ", true},          {"＼", "\\", false},          {"？", "?", false},
        {"漢字", "漢字", false},        {"ガガガ", "ｶﾞｶﾞｶﾞ", false},    {"ROOMS", "ROOMS", false},
    };
    for (const Case &c : cases) {
        const QString half = HalfWidthName(QString::fromUtf8(c.typed));
        EXPECT_EQ(half, QString::fromUtf8(c.half)) << c.typed;
        EXPECT_EQ(RecognitionNameValid(half), c.valid) << c.typed;
    }
    // Too long says how many characters a name may have, not that a character is forbidden.
    EXPECT_EQ(RecognitionNameMessage(QStringLiteral("ROOMS")), QStringLiteral("認識名称は半角4文字までです（5文字あります）"));
    // The count in the message is taken after conversion, so three typed characters are reported
    // as six.
    EXPECT_EQ(RecognitionNameMessage(HalfWidthName(QStringLiteral("ガガガ"))),
              QStringLiteral("認識名称は半角4文字までです（6文字あります）"));
}

TEST(RecordingInterval, ListsAndFallbacks)
{
    Class_HardModel th;
    th.Model(0);
    ASSERT_TRUE(th.IntervalSecEnabled());
    // Model 0 must allow seconds, or the seconds list would not be checked at all; its seconds run
    // from 2 to 59 and its minutes from 1 to 240, one entry for each value.
    const QStringList seconds = IntervalEntries(th, StatusCode::SECOND);
    EXPECT_EQ(seconds.first(), QStringLiteral("2秒"));
    EXPECT_EQ(seconds.last(), QStringLiteral("59秒"));
    const QStringList minutes = IntervalEntries(th, StatusCode::MINUTE);
    EXPECT_EQ(minutes.size(), 240);
    EXPECT_EQ(minutes.last(), QStringLiteral("240分"));

    struct Case {
        bool secondsAllowed;
        int value, unit;
        int wantValue, wantUnit;
    };
    // Each row sets a value and unit, fits them to model 0's lists and checks the result. A value
    // inside the unit's range stays, and a value outside it falls back to 10 in the same unit: 120
    // seconds and 1 second become 10 seconds, and 300 minutes becomes 10 minutes.
    const Case cases[] = {
        {true, 30, StatusCode::MINUTE, 30, StatusCode::MINUTE},
        {true, 30, StatusCode::SECOND, 30, StatusCode::SECOND},   // 30 minutes switched to seconds
        {true, 120, StatusCode::SECOND, 10, StatusCode::SECOND},  // 120 minutes switched to seconds
        {true, 1, StatusCode::SECOND, 10, StatusCode::SECOND},
        {true, 300, StatusCode::MINUTE, 10, StatusCode::MINUTE},
    };
    for (const Case &c : cases) {
        Class_HardStatus s;
        s.HARDSTAT_MODEL.Model(0);
        s.HARDSTAT_REC_INTERVAL_VAL = c.value;
        s.HARDSTAT_REC_INTERVAL_UNIT = c.unit;
        FitRecordingInterval(s);
        EXPECT_EQ(s.HARDSTAT_REC_INTERVAL_VAL, c.wantValue) << c.value;
        EXPECT_EQ(s.HARDSTAT_REC_INTERVAL_UNIT, c.wantUnit) << c.value;
    }

    int value = 0, unit = -1;
    // Parsing accepts only an entry from the model's own lists. 1 and 60 seconds fall outside the
    // seconds range, 0 and 241 minutes fall outside the minutes range, and a missing unit, empty
    // text or a full-width digit is refused. Null output pointers are accepted when only the
    // verdict is needed.
    EXPECT_TRUE(ParseInterval(th, QStringLiteral("2秒"), &value, &unit));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(unit, StatusCode::SECOND);
    EXPECT_TRUE(ParseInterval(th, QStringLiteral("240分"), &value, &unit));
    EXPECT_EQ(unit, StatusCode::MINUTE);
    for (const char *bad : {"1秒", "60秒", "0分", "241分", "10", "", "２秒"})
        EXPECT_FALSE(ParseInterval(th, QString::fromUtf8(bad), nullptr, nullptr)) << bad;

    // A model without second intervals: minutes only, and seconds fall back to 10 minutes.
    Class_HardStatus noSeconds;
    // Searches model codes 0 to 2 for one without second intervals. If every code allows seconds,
    // the loop ends on code 2 and the block below is skipped, as it also is in an inspection
    // build.
    for (int code = 0; code <= 2; ++code) {
        noSeconds.HARDSTAT_MODEL.Model(code);
        if (!noSeconds.HARDSTAT_MODEL.IntervalSecEnabled())
            break;
    }
    if (!InspectionBuild && !noSeconds.HARDSTAT_MODEL.IntervalSecEnabled()) {
        noSeconds.HARDSTAT_REC_INTERVAL_VAL = 30;
        noSeconds.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
        // On such a model a seconds unit is switched to minutes with the value kept, and a seconds
        // entry no longer parses.
        FitRecordingInterval(noSeconds);
        EXPECT_EQ(noSeconds.HARDSTAT_REC_INTERVAL_UNIT, StatusCode::MINUTE);
        EXPECT_EQ(noSeconds.HARDSTAT_REC_INTERVAL_VAL, 30);
        EXPECT_FALSE(ParseInterval(noSeconds.HARDSTAT_MODEL, QStringLiteral("30秒"), nullptr, nullptr));
    }
}

TEST(Reservation, EarliestDefaultAndLatestDates)
{
    struct Case {
        double now;
        double earliest, byDefault, latest;
    };
    // The earliest time is the next whole minute strictly after now: 10:34:00 gives 10:35, and
    // 23:59:59 on 31 December gives the next year. The default is the next ten-minute mark after
    // the earliest, so 10:35 gives 10:40 and 10:40 gives 10:50. The latest is one calendar month
    // after the earliest, less two minutes. When that month lacks the day, as from 31 January or
    // 31 March, it is 23:59 on the month's last day.
    const Case cases[] = {
        {At(2026, 5, 1, 10, 39, 30), At(2026, 5, 1, 10, 40), At(2026, 5, 1, 10, 50), At(2026, 6, 1, 10, 38)},
        {At(2026, 5, 1, 10, 34, 0), At(2026, 5, 1, 10, 35), At(2026, 5, 1, 10, 40), At(2026, 6, 1, 10, 33)},
        {At(2026, 5, 1, 23, 54, 10), At(2026, 5, 1, 23, 55), At(2026, 5, 2, 0, 0), At(2026, 6, 1, 23, 53)},
        {At(2026, 1, 31, 10, 0, 0), At(2026, 1, 31, 10, 1), At(2026, 1, 31, 10, 10), At(2026, 2, 28, 23, 59)},
        {At(2028, 1, 31, 10, 0, 0), At(2028, 1, 31, 10, 1), At(2028, 1, 31, 10, 10), At(2028, 2, 29, 23, 59)},
        {At(2026, 12, 15, 8, 0, 0), At(2026, 12, 15, 8, 1), At(2026, 12, 15, 8, 10), At(2027, 1, 15, 7, 59)},
        {At(2026, 12, 31, 23, 59, 59), At(2027, 1, 1, 0, 0), At(2027, 1, 1, 0, 10), At(2027, 1, 31, 23, 58)},
        {At(2026, 3, 31, 12, 0, 0), At(2026, 3, 31, 12, 1), At(2026, 3, 31, 12, 10), At(2026, 4, 30, 23, 59)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Text(c.now));
        EXPECT_EQ(Text(EarliestReserveDate(c.now)), Text(c.earliest));
        EXPECT_EQ(Text(DefaultReserveDate(c.now)), Text(c.byDefault));
        EXPECT_EQ(Text(LatestReserveDate(c.now)), Text(c.latest));
        // Both ends of the window are inclusive, and one minute beyond either end is refused.
        EXPECT_TRUE(ReserveDateValid(c.earliest, c.now));
        EXPECT_TRUE(ReserveDateValid(c.latest, c.now));
        EXPECT_FALSE(ReserveDateValid(c.earliest - kMinuteDays, c.now));
        EXPECT_FALSE(ReserveDateValid(c.latest + kMinuteDays, c.now));
    }
    // The clock passing a chosen minute makes it too early.
    const double chosen = At(2026, 5, 1, 10, 40);
    // Validity is judged against the given clock, so a time equal to the earliest passes only
    // until the clock reaches it.
    EXPECT_TRUE(ReserveDateValid(chosen, At(2026, 5, 1, 10, 39, 59)));
    EXPECT_FALSE(ReserveDateValid(chosen, At(2026, 5, 1, 10, 40, 0)));
    // The failure message quotes the window's earliest and latest minute for that clock.
    EXPECT_EQ(ReserveFailureMessage(At(2026, 5, 1, 10, 39, 30)),
              QString::fromUtf8("予約登録可能な日時は\r2026年05月01日 10時40分 から\r2026年06月01日 10時38分 です。"));
}

TEST(Reservation, SpinStepsWrapAndClamp)
{
    const double earliest = At(2026, 5, 1, 10, 40);
    const double latest = At(2026, 6, 1, 10, 38);
    struct Case {
        double from;
        int part, value;
        double want;
        int wantPart;
    };
    // Hour and minute steps wrap inside their own field without carrying: hour 23 plus one gives 0
    // on the same day, and minute 59 plus one gives 0 in the same hour. With no part selected, a
    // step moves the minute and selects it. A day step that would leave the window is not taken,
    // so 1 May back one day and 1 June forward one day both stay put.
    const Case cases[] = {
        {At(2026, 5, 3, 23, 15), PartHour, +1, At(2026, 5, 3, 0, 15), PartHour},
        {At(2026, 5, 3, 0, 15), PartHour, -1, At(2026, 5, 3, 23, 15), PartHour},
        {At(2026, 5, 3, 9, 59), PartMinute, +1, At(2026, 5, 3, 9, 0), PartMinute},
        {At(2026, 5, 3, 9, 0), PartMinute, -1, At(2026, 5, 3, 9, 59), PartMinute},
        {At(2026, 5, 3, 9, 0), PartNone, +1, At(2026, 5, 3, 9, 1), PartMinute},
        {At(2026, 5, 3, 9, 0), PartDay, +1, At(2026, 5, 4, 9, 0), PartDay},
        {At(2026, 5, 1, 10, 50), PartDay, -1, At(2026, 5, 1, 10, 50), PartDay},
        {At(2026, 6, 1, 8, 0), PartDay, +1, At(2026, 6, 1, 8, 0), PartDay},
        // The latest day at a later hour: the spin lets it pass, the confirm refuses it.
        {At(2026, 5, 31, 23, 0), PartDay, +1, At(2026, 6, 1, 23, 0), PartDay},
    };
    for (const Case &c : cases) {
        int part = c.part;
        // The part is passed by pointer because a step may change which part is selected.
        const double got = ReserveSpinStep(c.from, &part, c.value, earliest, latest);
        EXPECT_EQ(Text(got), Text(c.want)) << Text(c.from) << " part " << c.part;
        EXPECT_EQ(part, c.wantPart);
    }
    EXPECT_FALSE(ReserveDateValid(At(2026, 6, 1, 23, 0), At(2026, 5, 1, 10, 39, 30)));
}

TEST(RecordingEndDate, FromNowOrFromTheReservation)
{
    Class_HardStatus s;
    s.HARDSTAT_REC_INTERVAL_VAL = 10;
    s.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    const double now = At(2026, 5, 1, 10, 0);
    // Not reserved, the end is counted from the now argument over 60000 intervals: 60000 × 10 s =
    // 600000 s. Reserved, it is counted from the reservation date over 59999 intervals, giving
    // 599990 s, or 59999 × 10 minutes in the minute unit.
    EXPECT_NEAR(RecEndDate(s, false, 0, now), now + 600000 * kSecondDays, 1e-9);
    EXPECT_NEAR(RecEndDate(s, true, now, 0), now + 599990 * kSecondDays, 1e-9);
    s.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::MINUTE;
    EXPECT_NEAR(RecEndDate(s, true, now, 0), now + 59999 * 10 * kMinuteDays, 1e-9);
}

TEST(AlarmBounds, SpinStepsKeepTheRangeAndTheGap)
{
    struct Case {
        bool upperSpin;
        double upper, lower;
        int value;
        double wantUpper, wantLower;
    };
    // The upper limit is 70 and the lower limit −20, and with AlarmMinGap(0) the rows keep the
    // bounds at least one apart. A spin that reaches a limit, or would push the other bound past
    // its limit, leaves both unchanged, as upper −19 over lower −20 stepping down shows. A zero
    // step also changes nothing.
    const Case cases[] = {
        {true, 70, 10, +1, 70, 10},   // at the upper limit it does not move
        {true, 30, 29, -1, 29, 28},   // the upper pushes the lower down
        {true, -19, -20, -1, -19, -20},
        {false, 30, 29, +1, 31, 30},  // the lower pushes the upper up
        {false, 30, -20, -1, 30, -20},
        {false, 70, 69, +1, 70, 69},
        {true, 30, 20, 0, 30, 20},
    };
    for (const Case &c : cases) {
        double u = c.upper, l = c.lower;
        if (c.upperSpin)
            AlarmUpperStep(&u, &l, c.value, 70, -20, AlarmMinGap(0));
        else
            AlarmLowerStep(&u, &l, c.value, 70, -20, AlarmMinGap(0));
        EXPECT_DOUBLE_EQ(u, c.wantUpper);
        EXPECT_DOUBLE_EQ(l, c.wantLower);
    }
    // Argument 1 widens the minimum gap to 2.
    EXPECT_EQ(AlarmMinGap(1), 2.0);
}
