/*
 * Stateless helpers for the recording settings. They check recognition names and convert them to
 * half-width forms, and list and parse interval texts for a hardware model. They also bound a
 * reserved start between the next whole minute and about a month ahead, step or type the day, hour
 * and minute of that date, estimate when memory fills, and keep alarm limits apart. Dates are day
 * numbers built with DateSerial and split with DateParts, where a minute is kMinuteDays.
 */
#include "device/recording_settings.h"

#include "app/ansi_text.h"
#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"

#include <algorithm>
#include <cmath>

namespace RecordingSettings {

namespace {

// The nine forbidden characters and their full-width forms.
constexpr char16_t kForbidden[] = u"\\/:*?\"<>|";
// Same order as kForbidden, plus the full-width yen sign, which has no half-width entry there.
constexpr char16_t kForbiddenWide[] = u"＼／：＊？＂＜＞｜￥";

// Drops the seconds by rebuilding from the parts: 12:34:56 becomes 12:34:00.
double WholeMinute(double dayNumber)
{
    const DateFields f = DateParts(dayNumber);
    return DateSerial(f.year, f.month, f.day, f.hour, f.minute, 0);
}

// Midnight of the same day; used to clamp whole days in the spin and typed steps.
double DateOnly(double dayNumber)
{
    const DateFields f = DateParts(dayNumber);
    return DateSerial(f.year, f.month, f.day);
}

} // namespace

// Lists only the half-width forms, separated by spaces, for the message shown to the user.
QString ForbiddenNameCharacters()
{
    QString list;
    for (char16_t c : std::u16string_view(kForbidden)) {
        if (!list.isEmpty())
            list += u' ';
        list += QChar(c);
    }
    return list;
}

bool RecognitionNameValid(const QString &name)
{
    // Length counts UTF-16 units against kNameMaxChars; an empty name passes.
    if (name.size() > kNameMaxChars)
        return false;
    for (QChar c : name) {
        if (QStringView(kForbidden).contains(c) || QStringView(kForbiddenWide).contains(c))
            return false;
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        // One byte of code page 932 that reads back as the same character.
        const QByteArray bytes = TextToAnsi(QString(c));
        // Rejects anything that is not one byte of code page 932, such as full-width letters,
        // which take two bytes there, and characters it cannot represent.
        if (bytes.size() != 1 || AnsiToText(bytes) != QString(c))
            return false;
    }
    return true;
}

QString HalfWidthName(const QString &name)
{
    // Full-width katakana from ァ (U+30A1) to ヶ (U+30F6), each as its half-width form.
    static const char16_t *const kKana[] = {
        u"ｧ", u"ｱ", u"ｨ", u"ｲ", u"ｩ", u"ｳ", u"ｪ", u"ｴ", u"ｫ", u"ｵ", u"ｶ", u"ｶﾞ", u"ｷ", u"ｷﾞ", u"ｸ", u"ｸﾞ",
        u"ｹ", u"ｹﾞ", u"ｺ", u"ｺﾞ", u"ｻ", u"ｻﾞ", u"ｼ", u"ｼﾞ", u"ｽ", u"ｽﾞ", u"ｾ", u"ｾﾞ", u"ｿ", u"ｿﾞ", u"ﾀ", u"ﾀﾞ",
        u"ﾁ", u"ﾁﾞ", u"ｯ", u"ﾂ", u"ﾂﾞ", u"ﾃ", u"ﾃﾞ", u"ﾄ", u"ﾄﾞ", u"ﾅ", u"ﾆ", u"ﾇ", u"ﾈ", u"ﾉ", u"ﾊ", u"ﾊﾞ",
        u"ﾊﾟ", u"ﾋ", u"ﾋﾞ", u"ﾋﾟ", u"ﾌ", u"ﾌﾞ", u"ﾌﾟ", u"ﾍ", u"ﾍﾞ", u"ﾍﾟ", u"ﾎ", u"ﾎﾞ", u"ﾎﾟ", u"ﾏ", u"ﾐ", u"ﾑ",
        u"ﾒ", u"ﾓ", u"ｬ", u"ﾔ", u"ｭ", u"ﾕ", u"ｮ", u"ﾖ", u"ﾗ", u"ﾘ", u"ﾙ", u"ﾚ", u"ﾛ", u"ﾜ", u"ﾜ", u"ｲ",
        u"ｴ", u"ｦ", u"ﾝ", u"ｳﾞ", u"ｶ", u"ｹ"};
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Full-width ASCII moves down by 0xFF01 − 0x21: Ａ (U+FF21) becomes A (0x41). Voiced
        // katakana become two characters: ガ (U+30AC, entry 11) becomes ｶﾞ. The result can
        // therefore be longer. Other characters pass through unchanged, so the result may still
        // fail RecognitionNameValid.
        if (u >= 0xFF01 && u <= 0xFF5E)
            out += QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            out += u' ';
        else if (u >= 0x30A1 && u <= 0x30F6)
            out += QString::fromUtf16(kKana[u - 0x30A1]);
        else if (u == 0x30FC)
            out += u'ｰ';
        else if (u == 0x30FB)
            out += u'･';
        else if (u == 0x309B)
            out += u'ﾞ';
        else if (u == 0x309C)
            out += u'ﾟ';
        else if (u == 0x3002)
            out += u'｡';
        else if (u == 0x3001)
            out += u'､';
        else if (u == 0x300C)
            out += u'｢';
        else if (u == 0x300D)
            out += u'｣';
        else
            out += c;
    }
    return out;
}

QString RecognitionNameMessage(const QString &name)
{
    // The length message comes first, with the limit and the actual count.
    if (name.size() > kNameMaxChars)
        return QStringLiteral("認識名称は半角%1文字までです（%2文字あります）").arg(kNameMaxChars).arg(name.size());
    for (QChar c : name) {
        // A forbidden character ends the scan and leads to the general message with the forbidden
        // list. A character that fails alone before it is named instead: "aあ/" names あ. A name
        // that passes character by character also gets the general message.
        if (QStringView(kForbidden).contains(c) || QStringView(kForbiddenWide).contains(c))
            break;
        if (!RecognitionNameValid(QString(c)))
            return QStringLiteral("認識名称に使えるのは半角の英字・数字・記号・ｶﾀｶﾅだけです") + QStringLiteral("\r\r") +
                   QStringLiteral("使えない文字: ") + c;
    }
    return Lang().LANG_0110() + QStringLiteral("\r\r") + ForbiddenNameCharacters();
}

QStringList IntervalEntries(const Class_HardModel &model, int unit)
{
    QStringList list;
    if (unit == StatusCode::SECOND) {
        // Seconds run from the model's minimum to 59 and minutes from 1 to 240, each as
        // IntervalText writes it, so parsing accepts only these exact texts.
        for (int s = model.HARDSTAT_INTERVAL_MINIMAM_SEC(); s <= 59; ++s)
            list << IntervalText(s, StatusCode::SECOND);
    } else {
        for (int m = 1; m <= 240; ++m)
            list << IntervalText(m, StatusCode::MINUTE);
    }
    return list;
}

QString IntervalText(int value, int unit)
{
    // Any unit other than MINUTE is written as seconds.
    return QString::number(value) + StatusText(unit == StatusCode::MINUTE ? StatusCode::MINUTE : StatusCode::SECOND);
}

bool ParseInterval(const Class_HardModel &model, const QString &text, int *value, int *unit)
{
    const QString t = text.trimmed();
    // After trimming, only an exact list entry matches, seconds tried first and skipped when the
    // model has them off. The value is the text without its last character, the unit: "5分" gives 5
    // minutes.
    for (int u : {int(StatusCode::SECOND), int(StatusCode::MINUTE)}) {
        if (u == StatusCode::SECOND && !model.IntervalSecEnabled())
            continue;
        if (IntervalEntries(model, u).contains(t)) {
            if (value)
                *value = t.chopped(1).toInt();
            if (unit)
                *unit = u;
            return true;
        }
    }
    return false;
}

bool ParseIntervalText(const QString &text, int *value, int *unit)
{
    QString t = text.trimmed();
    int u = -1;
    // Free text: the unit is the status text or s/m in either case, and one character is chopped.
    if (t.endsWith(StatusText(StatusCode::SECOND)) || t.endsWith(u's', Qt::CaseInsensitive))
        u = StatusCode::SECOND;
    else if (t.endsWith(StatusText(StatusCode::MINUTE)) || t.endsWith(u'm', Qt::CaseInsensitive))
        u = StatusCode::MINUTE;
    if (u >= 0)
        t.chop(1);
    // Digits only: no sign, blank or decimal point between the number and its unit.
    if (t.isEmpty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    int v = t.toInt();
    if (v < 1)
        return false;
    if (u < 0) {
        // With no unit, whole multiples of 60 become minutes: 120 gives 2 minutes, 60 gives 1
        // minute, 90 stays 90 seconds. Zero is rejected above.
        u = v >= 60 && v % 60 == 0 ? int(StatusCode::MINUTE) : int(StatusCode::SECOND);
        if (u == StatusCode::MINUTE)
            v /= 60;
    }
    if (value)
        *value = v;
    if (unit)
        *unit = u;
    return true;
}

void FitRecordingInterval(Class_HardStatus &status)
{
    const Class_HardModel &model = status.HARDSTAT_MODEL;
    // An unset or unknown unit means seconds. A model without second intervals forces minutes with
    // the value kept when listed. Example: 30 seconds becomes 30 minutes, since 1..240 holds 30,
    // but 300 minutes falls back to 10.
    int unit = status.HARDSTAT_REC_INTERVAL_UNIT.value_or(StatusCode::SECOND);
    if (unit != StatusCode::MINUTE)
        unit = StatusCode::SECOND;
    if (!model.IntervalSecEnabled())
        unit = StatusCode::MINUTE;
    status.HARDSTAT_REC_INTERVAL_UNIT = unit;
    const QStringList list = IntervalEntries(model, unit);
    if (!status.HARDSTAT_REC_INTERVAL_VAL || !list.contains(IntervalText(*status.HARDSTAT_REC_INTERVAL_VAL, unit)))
        status.HARDSTAT_REC_INTERVAL_VAL = 10;
}

double EarliestReserveDate(double now)
{
    const DateFields f = DateParts(now);
    // The next whole minute, even when now is already on one: 12:34:00 and 12:34:56 both give
    // 12:35:00.
    return DateSerial(f.year, f.month, f.day, f.hour, f.minute + 1, 0);
}

double DefaultReserveDate(double now)
{
    const DateFields e = DateParts(EarliestReserveDate(now));
    // The next ten-minute mark strictly after the earliest: earliest 12:35 gives 12:40, and
    // earliest 12:40 gives 12:50.
    return DateSerial(e.year, e.month, e.day, e.hour, (e.minute / 10) * 10 + 10, 0);
}

double LatestReserveDate(double now)
{
    const double t = WholeMinute(now);
    const DateFields tf = DateParts(t);
    double p = t;
    // Walks minute by minute 26 to 31 days ahead for the same day, hour and minute. When the day
    // does not exist, reaching the month after next stops at its first midnight. Example: Jan 15
    // 10:20:30 gives Feb 15 10:19; Jan 31 10:20 gives Mar 1 00:00, then Feb 28 23:59 in a non-leap
    // year.
    for (int i = 26 * 24 * 60; i <= 31 * 24 * 60; ++i) {
        p = t + i * kMinuteDays;
        const DateFields pf = DateParts(p);
        if (pf.month - tf.month > 1) {
            p = DateSerial(pf.year, pf.month, pf.day);
            break;
        }
        if (pf.day == tf.day && pf.hour == tf.hour && pf.minute == tf.minute)
            break;
    }
    return WholeMinute(p - kMinuteDays);
}

bool ReserveDateValid(double date, double now)
{
    // Half a second of slack: the dates are whole minutes held as fractions of a day.
    constexpr double slack = 0.5 * kSecondDays;
    // Both ends are inclusive.
    return EarliestReserveDate(now) - slack <= date && date <= LatestReserveDate(now) + slack;
}

QString ReserveFailureMessage(double now)
{
    const auto &lang = Lang();
    // The failure text, then the earliest and the latest date in their own formats, one per line.
    return lang.LANG_0119() + u'\r' + FormatDate(EarliestReserveDate(now), lang.LANG_0029()) + u'\r'
        + FormatDate(LatestReserveDate(now), lang.LANG_0030());
}

double ReserveSpinStep(double date, int *part, int value, double earliest, double latest)
{
    const DateFields f = DateParts(date);
    double day = DateSerial(f.year, f.month, f.day);
    int hour = f.hour;
    int minute = f.minute;
    // A null or unknown part means the minute, and the chosen part is written back. Days stay
    // within earliest..latest. Hour and minute wrap without carrying: 23 +1 gives 0 on the same
    // day, and 59 +1 gives 0 in the same hour. Hour and minute are not checked against earliest
    // and latest here.
    int selected = part ? *part : PartNone;
    if (selected == PartDay) {
        day = std::clamp(day + value, DateOnly(earliest), std::max(DateOnly(earliest), DateOnly(latest)));
    } else if (selected == PartHour) {
        hour = ((hour + value) % 24 + 24) % 24;
    } else {
        selected = PartMinute;
        minute = ((minute + value) % 60 + 60) % 60;
    }
    if (part)
        *part = selected;
    const DateFields d = DateParts(day);
    return DateSerial(d.year, d.month, d.day, hour, minute, 0);
}

double ReserveTypedPart(double date, int part, int value, double earliest, double latest)
{
    const DateFields f = DateParts(date);
    int day = f.day;
    int hour = f.hour;
    int minute = f.minute;
    if (part == PartDay) {
        // The month's length comes from the day before the next month's first: typing 31 in April
        // gives 30. Only a typed day is then clamped to earliest..latest.
        const int daysInMonth = DateParts(DateSerial(f.year, f.month + 1, 1) - 1).day;
        day = std::clamp(value, 1, daysInMonth);
        const double chosen = std::clamp(DateSerial(f.year, f.month, day), DateOnly(earliest),
                                         std::max(DateOnly(earliest), DateOnly(latest)));
        const DateFields d = DateParts(chosen);
        return DateSerial(d.year, d.month, d.day, hour, minute, 0);
    }
    if (part == PartHour)
        hour = std::clamp(value, 0, 23);
    else if (part == PartMinute)
        minute = std::clamp(value, 0, 59);
    // Hour is held to 0–23 and minute to 0–59; any other part only drops the seconds.
    return DateSerial(f.year, f.month, day, hour, minute, 0);
}

bool UndownloadedDataAtStart(const Class_HardStatus &status)
{
    // Data is undownloaded only when it holds records and the flag says UNDOWNLOAD; an empty
    // memory never asks.
    return status.HARDSTAT_REC_POINT() > 0 && status.HARDSTAT_DOWNLOAD_FLAG == StatusCode::UNDOWNLOAD;
}

QString UndownloadedDataQuestion()
{
    const auto &lang = Lang();
    return lang.LANG_0069() + QStringLiteral("\r\n") + lang.LANG_0079() + QStringLiteral("\r\n") + lang.LANG_0043();
}

QString UndownloadedOverwriteQuestion(const Class_HardStatus &status)
{
    return Lang().LANG_UndownloadedOverwriteConfirm().arg(status.HARDSTAT_REC_POINT());
}

bool BatteryBlocksRecordingStart(const Class_HardStatus &status)
{
    // The inspection build is never held back by the external battery.
    return !InspectionBuild && !status.PassVoltageOfExternalBattery();
}

bool BatteryBlocksRealTimeStart(const Class_HardStatus &status)
{
    // Real time is held back only on models that can measure current.
    return !InspectionBuild && !status.PassVoltageOfExternalBattery() && status.HARDSTAT_MODEL.CanMeasureCurrent();
}

void ApplyReservation(Class_HardStatus &settings, double reserveDate)
{
    // Copies the interval now in the settings, so set the interval before calling this.
    settings.HARDSTAT_RESERVE_REC_START_DATE = WholeMinute(reserveDate);
    settings.HARDSTAT_RESERVE_REC_INTERVAL_VAL = settings.HARDSTAT_REC_INTERVAL_VAL;
    settings.HARDSTAT_RESERVE_REC_INTERVAL_UNIT = settings.HARDSTAT_REC_INTERVAL_UNIT;
}

double RecEndDate(const Class_HardStatus &status, bool reserved, double reserveDate, double now)
{
    // An unset unit means seconds, and an unset value makes the step 0 and the end date the start.
    const double unitDays = status.HARDSTAT_REC_INTERVAL_UNIT.value_or(StatusCode::SECOND) == StatusCode::MINUTE
        ? kMinuteDays : kSecondDays;
    const double step = unitDays * status.HARDSTAT_REC_INTERVAL_VAL.value_or(0);
    const int points = status.HARDSTAT_MODEL.REC_MAX_POINT();
    // A reserved run records its first point at reserveDate, so memory fills points − 1 steps
    // later. Otherwise the count starts from now with points steps.
    return reserved ? reserveDate + (points - 1) * step : now + points * step;
}

double AlarmMinGap(int tempMode)
{
    return tempMode == 1 ? 2.0 : 1.0;
}

// The upper limit moves by value, within upperLimit and at least lowerLimit + gap, and pushes the
// lower one down to keep the gap. Example: upper 30, lower 29.5, gap 1, value −1 gives upper 29,
// lower 28.
void AlarmUpperStep(double *upper, double *lower, int value, double upperLimit, double lowerLimit, double gap)
{
    if (value == 0)
        return;
    *upper = std::min(*upper + value, upperLimit);
    *upper = std::max(*upper, lowerLimit + gap);
    *lower = std::min(*lower, *upper - gap);
}

void AlarmLowerStep(double *upper, double *lower, int value, double upperLimit, double lowerLimit, double gap)
{
    // The mirror image: lower 20, upper 20.5, gap 1, value +1 gives lower 21, upper 22. A value of
    // 0 leaves both untouched.
    if (value == 0)
        return;
    *lower = std::max(*lower + value, lowerLimit);
    *lower = std::min(*lower, upperLimit - gap);
    *upper = std::max(*upper, *lower + gap);
}

} // namespace RecordingSettings
