#pragma once
// Day-number dates and the program's number and date texts.
//
// A date-time is a day number: days since 30 December 1899 as a double, one second
// being 1/86400. Every date and number text of the program is made here.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

constexpr double kSecondDays = 1.0 / 86400.0;
constexpr double kMinuteDays = 1.0 / 1440.0;
// The steps of the logger's record dates: one second and one minute rounded to 15 significant
// digits. Every record date is counted in these, so a set's dates come out the same wherever
// they are computed.
constexpr double kRecordSecondDays = 1.15740740740741E-05;
constexpr double kRecordMinuteDays = 6.94444444444446E-04;
// 1 January 2100: the upper bound of the time axis.
constexpr double kMaxDayNumber = 73051.0;

struct DateFields {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const DateFields &) const = default;
};

// The day number of the calendar fields. Fields out of their range carry over as a
// calendar does: second 60 is the next minute, hour 24 the next day, month 13 January of
// the next year, day 31 of a 30-day month the 1st of the next month, month 0 December
// of the year before.
double DateSerial(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
double DateSerial(const DateFields &f);
// The calendar fields of a day number, rounded to the nearest second.
DateFields DateParts(double dayNumber);

// Day numbers and QDateTime (local time, no time zone conversion).
double DayNumberFromDateTime(const QDateTime &dt);
QDateTime DateTimeFromDayNumber(double dayNumber);
// The present local date-time as a day number.
double NowDayNumber();

// A date in a pattern: yyyy four-digit year, yy two-digit year, mm month, dd day,
// hh hour (0-23), nn minute, ss second, each two digits; every other character is copied.
QString FormatDate(double dayNumber, QStringView pattern);
// The general date text: "yyyy/mm/dd H:mm:ss" with an unpadded hour, the date alone at midnight.
QString GeneralDateText(double dayNumber);
// The same text as ASCII into `out` (room for kGeneralTextChars); returns its length.
// For writers of many values, without a QString per value.
constexpr int kGeneralTextChars = 40;
int GeneralDateChars(double dayNumber, char *out);

// A number in a pattern of 0 placeholders: "0", "0.0", "0.00", "0,000", "0.000000" ...
// Digits before the point give the least number of integer digits, a "," groups them by
// thousands, zeros after the point give the decimals. Halves round away from zero on the
// number's shortest decimal form, so 2.675 in "0.00" is 2.68.
QString FormatNumber(double value, QStringView pattern);
// The general number text: at most 15 significant digits, no trailing zeros, E notation
// below 1E-04 and from 1E+15 ("1E-05", "1.5E+20").
QString GeneralNumberText(double value);
// The same text as ASCII into `out` (room for kGeneralTextChars); returns its length.
int GeneralNumberChars(double value, char *out);

// The longest leading part of a text that is a decimal number with "." (blanks before it
// skipped); 0 when the text does not begin with a number.
double LeadingNumber(QStringView text);
// LeadingNumber of ASCII bytes (other bytes end the number). `decimals`, when given,
// receives the decimal places the number is written with: the digits after the point,
// shifted by a negative exponent ("2.25" 2, "1.5E-05" 6, "7" 0, not a number 0).
// `found`, when given, is false when the text does not begin with a number that a double
// can hold (the 0 returned then stands for nothing).
double LeadingNumber(QByteArrayView text, int *decimals = nullptr, bool *found = nullptr);
