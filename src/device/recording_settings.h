#pragma once
// The rules of the recording set-up, shared by the recording dialog and by vn480ctl start/set:
// the recognition-name check, the interval lists and their fallbacks, the reservable window,
// the reservation picker's steps, the end-date estimate and the alarm-bound steps. No widgets;
// every rule that depends on the clock takes "now" as a day number so that it can be tested.

#include "device/hard_status.h"

#include <QString>
#include <QStringList>

namespace RecordingSettings {

// --- Recognition name ------------------------------------------------------------

// The most characters a recognition name has.
inline constexpr int kNameMaxChars = 4;
// The nine forbidden characters as the message lists them, separated by single blanks.
QString ForbiddenNameCharacters();
// Whether the name may be sent: at most four characters, none of the nine forbidden ones
// (their full-width forms count as the same characters), and each character one byte of
// code page 932 (the logger stores one byte a character: printable ASCII or half-width
// katakana), so that nothing is ever sent garbled.
bool RecognitionNameValid(const QString &name);
// The name as the logger can store it: full-width letters, digits, signs and the ideographic
// space in their ASCII forms, full-width katakana (and their marks) in half-width katakana,
// a voiced one as its base and ﾞ or ﾟ (テスト → ﾃｽﾄ, ＲＯＯＭ → ROOM, ガ → ｶﾞ). Everything else
// is left for RecognitionNameValid to judge.
QString HalfWidthName(const QString &name);
// The refusal of `name`: for a forbidden character (or no name given) LANG_0110, two
// carriage returns and the forbidden-character list; for a character the logger cannot
// store (not one byte of code page 932, such as kanji or full-width letters) a message of
// its own that says which characters can be used and names the first one refused.
QString RecognitionNameMessage(const QString &name = QString());

// --- Recording interval --------------------------------------------------------------

// The list entries of a unit (0 seconds: the model's minimum to 59; 1 minutes: 1 to 240).
QStringList IntervalEntries(const Class_HardModel &model, int unit);
// "10秒", "5分": the entry text of an interval.
QString IntervalText(int value, int unit);
// Parses an entry text ("2秒", "240分"); false when the text is no entry of the model's lists.
bool ParseInterval(const Class_HardModel &model, const QString &text, int *value, int *unit);
// An interval as it is typed on a command line: "10秒", "5分", "10s", "5m" or a bare number of
// seconds (a whole number of minutes from 60 on, so "300" is 5分). False when the text is
// none of these or the number is below 1; whether a logger offers the interval is the
// caller's check.
bool ParseIntervalText(const QString &text, int *value, int *unit);
// The dialog's fallbacks on a status copy: minutes when the model has no second intervals,
// and 10 in the unit when the list of the unit lacks the value.
void FitRecordingInterval(Class_HardStatus &status);

// --- Reservation ---------------------------------------------------------------------

// The start of the next whole minute after `now`.
double EarliestReserveDate(double now);
// The next ten-minute mark after the earliest date (10:35 -> 10:40, 10:40 -> 10:50).
double DefaultReserveDate(double now);
// One minute before the same day and time next month, or the last minute of next month when
// it has no such day.
double LatestReserveDate(double now);
// Earliest <= date <= latest, both taken at `now`.
bool ReserveDateValid(double date, double now);
// The refusal's three lines (LANG_0119, the earliest and the latest date), CR-separated.
QString ReserveFailureMessage(double now);

// Selectable parts of the shown date.
enum ReservePart : int { PartNone = 0, PartMinute = 1, PartHour = 2, PartDay = 3 };
// One step of the reservation spin (+1 or -1) on the selected part; the day is clamped to the
// days of `earliest` and `latest`, hours and minutes wrap without carrying. Nothing selected
// selects the minute. Returns the new date (seconds zero); `part` receives the part now selected.
double ReserveSpinStep(double date, int *part, int value, double earliest, double latest);
// The date with one part typed in: the day of the month (kept within the month and between
// the days of earliest and latest), the hour (0-23) or the minute (0-59).
double ReserveTypedPart(double date, int part, int value, double earliest, double latest);

// --- Before a start -------------------------------------------------------------------

// Recorded data that was never downloaded: the question comes before a recording start.
bool UndownloadedDataAtStart(const Class_HardStatus &status);
// "一度もダウンロードしていないデータがあります", "記録を開始すると以前のデータは失われます",
// "ダウンロードしますか？" on three lines (CR LF).
QString UndownloadedDataQuestion();
// The second question before a new run overwrites such data, with the number of points lost.
QString UndownloadedOverwriteQuestion(const Class_HardStatus &status);
// A low battery blocks a recording start on every model (never in the inspection build).
bool BatteryBlocksRecordingStart(const Class_HardStatus &status);
// ... and a real-time start only on current-measuring models.
bool BatteryBlocksRealTimeStart(const Class_HardStatus &status);
// The settings record of a start: the status copy with the chosen values; for a reservation
// also the reserved date and the reservation's interval.
void ApplyReservation(Class_HardStatus &settings, double reserveDate);

// --- End date, alarm ------------------------------------------------------------------

// The date the memory is full: now + points x step, or reservation + (points - 1) x step.
double RecEndDate(const Class_HardStatus &status, bool reserved, double reserveDate, double now);

// The least distance of the two alarm bounds in the temperature unit (0 Celsius, 1 Fahrenheit).
double AlarmMinGap(int tempMode);
// One spin step of a bound in the shown unit; `upper`, `lower` are both bounds, moved so that
// both stay in the model's range and at least the gap apart.
void AlarmUpperStep(double *upper, double *lower, int value, double upperLimit, double lowerLimit, double gap);
void AlarmLowerStep(double *upper, double *lower, int value, double upperLimit, double lowerLimit, double gap);

} // namespace RecordingSettings
