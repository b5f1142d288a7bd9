/*
 * Converts between calendar dates and fractional day numbers, where day 0 is 1899-12-30 and the
 * fraction is the time of day. It also formats dates and numbers as text and reads numbers from
 * the front of a text. DateSerial and DateParts do the calendar work through the day-count helpers
 * shifted by kEpochDays, and the Qt conversions and date formatting go through them. FormatNumber
 * works on decimal digit strings from RoundedDigits and ShortestDigits. The two Chars functions
 * write into a caller's buffer and return the count written, and the Text wrappers give them a
 * stack buffer of kGeneralTextChars.
 */
#include "app/daydate.h"

#include <QDate>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end of the year.
    y -= m <= 2;
    // An era is a 400-year cycle of 146097 days; the index is floored for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: z days from 1970-01-01 become year, month and day, using the same
// March-based year.
void CivilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 belong to the next civil year.
    year = static_cast<int>(y + (month <= 2));
}

// Day 0 of every day number in this file, expressed on the 1970-based count the helpers use.
const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// Division rounding toward negative infinity: FloorDiv(-1, 12) is -1 where -1 / 12 is 0, so
// negative months and seconds borrow from the year or the day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Shortest decimal digits of |value| and the decimal exponent of the first digit:
// value = 0.d1d2d3... x 10^(exp+1), i.e. d1 is worth 10^exp.
void ShortestDigits(double value, std::string &digits, int &exp10)
{
    char buf[64];
    // With no precision, to_chars scientific gives the shortest text that reads back as the same
    // double. For example, 1.25 gives "1.25e+00", which becomes digits "125" and exp10 0.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    const std::string mant = s.substr(0, e);
    exp10 = std::stoi(s.substr(e + 1));
    digits.clear();
    for (char c : mant)
        if (c != '.')
            digits.push_back(c);
}

// Digits of |value| rounded half away from zero to `decimals` places, as an integer
// digit string (no point); empty means zero.
std::string RoundedDigits(double value, int decimals)
{
    std::string digits;
    int exp10 = 0;
    if (value == 0 || !std::isfinite(value))
        return {};
    ShortestDigits(value, digits, exp10);
    // Position (count of digits kept) so that the last kept digit is worth 10^-decimals.
    const int keep = exp10 + decimals + 1;
    // The first digit is worth less than a tenth of the last place, so the value rounds to zero:
    // 0.0004 at 2 decimals gives keep -1.
    if (keep < 0)
        return {};
    std::string kept;
    bool roundUp = false;
    // More places are wanted than there are known digits, so zeros pad them and no rounding is
    // needed.
    if (keep >= static_cast<int>(digits.size())) {
        kept = digits + std::string(keep - digits.size(), '0');
    } else {
        kept = digits.substr(0, keep);
        roundUp = digits[keep] >= '5';
    }
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        // The carry turns trailing 9s into 0: 9.96 at 1 decimal keeps "99", which becomes "100",
        // meaning 10.0.
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        // When keep is 0, kept is empty and i starts at -1, so 0.005 at 2 decimals becomes "1",
        // meaning 0.01.
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i];
    }
    // Leading zeros are stripped; if all digits are zero, the result is zero and empty is
    // returned.
    const auto nz = kept.find_first_not_of('0');
    if (nz == std::string::npos)
        return {};
    return kept.substr(nz);
}

QString TwoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

double DateSerial(int year, int month, int day, int hour, int minute, int second)
{
    // Months outside 1 to 12 roll into the neighbouring years: month 13 of 2024 is January 2025,
    // and month 0 is December of the year before. Days outside their month carry through the day
    // count in the same way.
    const std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
    const std::int64_t y = year + FloorDiv(m0, 12);
    const unsigned m = static_cast<unsigned>(m0 - FloorDiv(m0, 12) * 12 + 1);
    const std::int64_t days = DaysFromCivil(y, m, 1) + (day - 1) - kEpochDays;
    const std::int64_t secs = static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 + second;
    // Times past or before the day carry into whole days, and rest stays within 0 to 86399. Hour
    // 25 adds a day and 1:00, and -6 hours gives day -1 plus 0.75.
    const std::int64_t extraDays = FloorDiv(secs, 86400);
    const std::int64_t rest = secs - extraDays * 86400;
    // Example: 1900-01-01 12:00:00 gives days 2 and rest 43200, so the result is 2.5.
    return static_cast<double>(days + extraDays) + static_cast<double>(rest) / 86400.0;
}

double DateSerial(const DateFields &f)
{
    return DateSerial(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

DateFields DateParts(double dayNumber)
{
    DateFields f;
    // Non-finite numbers return the fields as default-constructed.
    if (!std::isfinite(dayNumber))
        return f;
    // Rounds to the nearest whole second, so milliseconds are dropped or carried. FloorDiv keeps
    // the time of day non-negative for negative day numbers: -0.25 is 1899-12-29 18:00:00.
    const auto total = static_cast<std::int64_t>(std::llround(dayNumber * 86400.0));
    const std::int64_t days = FloorDiv(total, 86400);
    const std::int64_t secs = total - days * 86400;
    CivilFromDays(days + kEpochDays, f.year, f.month, f.day);
    f.hour = static_cast<int>(secs / 3600);
    f.minute = static_cast<int>(secs / 60 % 60);
    f.second = static_cast<int>(secs % 60);
    return f;
}

double DayNumberFromDateTime(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Milliseconds are added as a fraction of a day; DateParts rounds them away on the way back.
    return DateSerial(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()) +
           t.msec() / 86400000.0;
}

QDateTime DateTimeFromDayNumber(double dayNumber)
{
    const DateFields f = DateParts(dayNumber);
    // A QDateTime built from a date and time alone is in local time, matching the local current
    // time that NowDayNumber reads.
    return QDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second));
}

double NowDayNumber()
{
    return DayNumberFromDateTime(QDateTime::currentDateTime());
}

QString FormatDate(double dayNumber, QStringView pattern)
{
    const DateFields f = DateParts(dayNumber);
    QString out;
    out.reserve(pattern.size() + 4);
    // The tokens are yyyy, yy and the doubled letters mm (month), dd, hh, nn (minute) and ss, each
    // written as two digits. Anything else, a single letter included, is copied as is. The longest
    // match is tried first, so "yyy" reads as yy followed by a literal y.
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = pattern.mid(i);
        if (rest.startsWith(u"yyyy")) {
            out += QStringLiteral("%1").arg(f.year, 4, 10, QLatin1Char('0'));
            i += 4;
            continue;
        }
        if (rest.startsWith(u"yy")) {
            // Keeps the result within 0 to 99 for negative years too.
            out += TwoDigits(((f.year % 100) + 100) % 100);
            i += 2;
            continue;
        }
        // A doubled character that is no token, such as "--", falls through and copies one
        // character; the next pass then sees the second.
        if (rest.size() >= 2 && rest[0] == rest[1]) {
            const QChar c = rest[0];
            int v = -1;
            if (c == u'm')
                v = f.month;
            else if (c == u'd')
                v = f.day;
            else if (c == u'h')
                v = f.hour;
            else if (c == u'n')
                v = f.minute;
            else if (c == u's')
                v = f.second;
            if (v >= 0) {
                out += TwoDigits(v);
                i += 2;
                continue;
            }
        }
        out += pattern[i];
        ++i;
    }
    return out;
}

QString GeneralDateText(double dayNumber)
{
    char buf[kGeneralTextChars];
    return QString::fromLatin1(buf, GeneralDateChars(dayNumber, buf));
}

int GeneralDateChars(double dayNumber, char *out)
{
    const DateFields f = DateParts(dayNumber);
    // Years outside four digits take the snprintf path, which gives the same layout.
    if (f.year < 0 || f.year > 9999) {
        // Outside the four-digit years only; the common case below needs no printf.
        if (f.hour == 0 && f.minute == 0 && f.second == 0)
            return std::snprintf(out, kGeneralTextChars, "%04d/%02d/%02d", f.year, f.month, f.day);
        return std::snprintf(out, kGeneralTextChars, "%04d/%02d/%02d %d:%02d:%02d", f.year, f.month, f.day,
                             f.hour, f.minute, f.second);
    }
    char *o = out;
    auto two = [&o](int v) {
        *o++ = static_cast<char>('0' + v / 10);
        *o++ = static_cast<char>('0' + v % 10);
    };
    two(f.year / 100);
    two(f.year % 100);
    *o++ = '/';
    two(f.month);
    *o++ = '/';
    two(f.day);
    // Midnight leaves the time out, and the hour is unpadded: 2.0 gives "1900/01/01" and 2.25
    // gives "1900/01/01 6:00:00".
    if (f.hour != 0 || f.minute != 0 || f.second != 0) {
        *o++ = ' ';
        if (f.hour >= 10)
            *o++ = static_cast<char>('0' + f.hour / 10);
        *o++ = static_cast<char>('0' + f.hour % 10);
        *o++ = ':';
        two(f.minute);
        *o++ = ':';
        two(f.second);
    }
    // The count of characters written; this path writes no terminating null.
    return static_cast<int>(o - out);
}

QString FormatNumber(double value, QStringView pattern)
{
    // The count of '0' before the point sets the minimum number of integer digits, and a ',' there
    // turns on thousands groups. The count of '0' after the point sets the fixed number of
    // decimals. Other characters, '#' included, only mark places.
    const qsizetype point = pattern.indexOf(u'.');
    const QStringView intPart = point < 0 ? pattern : pattern.left(point);
    const QStringView fracPart = point < 0 ? QStringView() : pattern.mid(point + 1);
    const int minInt = static_cast<int>(intPart.count(u'0'));
    const bool group = intPart.contains(u',');
    const int decimals = static_cast<int>(fracPart.count(u'0'));

    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN") : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));

    std::string digits = RoundedDigits(value, decimals);
    // The sign shows only for a value that does not round to zero, so -0.001 with "0.00" gives
    // "0.00".
    const bool negative = value < 0 && !digits.empty();
    // Padding gives the integer part at least one digit: "5" at 2 decimals becomes "005", split
    // into ip "0" and fp "05".
    if (static_cast<int>(digits.size()) < decimals + 1)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string ip = digits.substr(0, digits.size() - decimals);
    const std::string fp = digits.substr(digits.size() - decimals);
    // Leading zeros beyond the placeholders go; at least minInt digits stay.
    while (ip.size() > 1 && ip[0] == '0' && static_cast<int>(ip.size()) > minInt)
        ip.erase(0, 1);
    if (static_cast<int>(ip.size()) < minInt)
        ip.insert(0, minInt - ip.size(), '0');
    // With no '0' before the point, a zero integer part is dropped: 0.5 with "#.00" gives ".50".
    if (minInt == 0 && ip == "0")
        ip.clear();
    if (group && ip.size() > 3) {
        std::string g;
        const int n = static_cast<int>(ip.size());
        for (int i = 0; i < n; ++i) {
            // A comma goes before each digit that starts a group of three counted from the right:
            // "1234567" becomes "1,234,567".
            if (i > 0 && (n - i) % 3 == 0)
                g.push_back(',');
            g.push_back(ip[i]);
        }
        ip = g;
    }
    std::string s = negative ? "-" : "";
    s += ip;
    if (decimals > 0)
        s += "." + fp;
    // Example: 1234.5 with "#,##0.00" gives digits "123450", ip "1234" and fp "50", so the result
    // is "1,234.50".
    return QString::fromLatin1(s.c_str());
}

QString GeneralNumberText(double value)
{
    char buf[kGeneralTextChars];
    return QString::fromLatin1(buf, GeneralNumberChars(value, buf));
}

int GeneralNumberChars(double value, char *out)
{
    // Copies the text without a terminating null and returns its length.
    auto put = [out](const char *text) {
        const int n = static_cast<int>(std::strlen(text));
        std::memcpy(out, text, n);
        return n;
    };
    if (!std::isfinite(value))
        return put(std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"));
    if (value == 0)
        return put("0");
    // Round to 15 significant digits first: d.dddddddddddddde[+-]xx. When the shortest
    // exact form has at most 15 digits it already is that rounding (a double is closer to
    // it than half a unit of the 15th digit; not so for the subnormal ones), and it is
    // much quicker to find.
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const char *e = std::find(buf, res.ptr, 'e');
    if (e - buf > 16 || !std::isnormal(value)) { // "d." and more than 14 further digits
        res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
        e = std::find(buf, res.ptr, 'e');
    }
    int exp10 = 0;
    // from_chars takes no "+", so it is skipped; exp10 is the exponent of the first digit.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, res.ptr, exp10);
    char digits[20];
    int nd = 0;
    for (const char *p = buf; p < e; ++p)
        if (*p != '.')
            digits[nd++] = *p;
    // The rounding's trailing zeros are dropped. 0.1 + 0.2 re-rounds to "3.00000000000000e-01" and
    // keeps only "3", which prints as "0.3".
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    char *o = out;
    if (value < 0)
        *o++ = '-';
    // The exponent form is used below 1E-4 and from 1E+15 up, with at least two exponent digits:
    // 1e15 gives "1E+15" and 1.5e-5 gives "1.5E-05".
    if (exp10 < -4 || exp10 >= 15) {
        *o++ = digits[0];
        if (nd > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, nd - 1);
            o += nd - 1;
        }
        o += std::snprintf(o, 8, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    } else if (exp10 < 0) {
        *o++ = '0';
        *o++ = '.';
        // Zeros fill the gap between the point and the first digit: 0.00012 (exp10 -4) gives
        // "0.00012".
        for (int k = 0; k < -exp10 - 1; ++k)
            *o++ = '0';
        std::memcpy(o, digits, nd);
        o += nd;
    } else if (nd <= exp10 + 1) {
        // A whole number: the digits, then zeros up to the units place, so 1.2e3 gives "1200".
        std::memcpy(o, digits, nd);
        o += nd;
        for (int k = nd; k < exp10 + 1; ++k)
            *o++ = '0';
    } else {
        // The digits are split at the point: 123.45 gives "123", then "45".
        std::memcpy(o, digits, exp10 + 1);
        o += exp10 + 1;
        *o++ = '.';
        std::memcpy(o, digits + exp10 + 1, nd - exp10 - 1);
        o += nd - exp10 - 1;
    }
    return static_cast<int>(o - out);
}

double LeadingNumber(QStringView text)
{
    // A number is ASCII: the text up to its first other character reads like the bytes.
    QVarLengthArray<char, 64> ascii;
    // The copy stops at the first non-ASCII character, which would end any number anyway.
    for (QChar c : text) {
        if (c.unicode() >= 128)
            break;
        ascii.append(static_cast<char>(c.unicode()));
    }
    return LeadingNumber(QByteArrayView(ascii.constData(), ascii.size()));
}

double LeadingNumber(QByteArrayView text, int *decimals, bool *found)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    if (decimals)
        *decimals = 0;
    if (found)
        *found = false;
    // Only spaces and tabs may come first, and a sign must sit right before the digits: "+-5" and
    // "- 5" read as 0.
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    const char *const start = p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    int fraction = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        ++p;
        ++digits;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9') {
            ++p;
            ++fraction;
        }
    }
    // Text with no digit at all, such as "", "-" or ".", gives 0 and leaves found false.
    if (digits + fraction == 0)
        return 0;
    const char *numberEnd = p;
    long long exponent = 0;
    // An exponent counts only when digits follow it.
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-'))
            negative = *q++ == '-';
        const char *const expStart = q;
        while (q < end && *q >= '0' && *q <= '9') {
            // The exponent stops growing once it reaches 100000, so it cannot overflow; its
            // remaining digits are still consumed.
            if (exponent < 100000)
                exponent = exponent * 10 + (*q - '0');
            ++q;
        }
        // Without digits after it, as in "2e" or "2e+", the e is not part of the number, so "2e"
        // reads as 2.
        if (q > expStart) {
            numberEnd = q;
            if (negative)
                exponent = -exponent;
        }
    }
    // from_chars takes no leading "+".
    const char *from = *start == '+' ? start + 1 : start;
    double value = 0;
    // Parsing stops at numberEnd, so any text after the number, such as a unit, is ignored: "
    // -3.5kg" gives -3.5 with 1 decimal.
    const auto res = std::from_chars(from, numberEnd, value);
    // Out of the double range reads as 0.
    if (res.ec != std::errc())
        return 0;
    if (found)
        *found = true;
    if (decimals)
        *decimals = static_cast<int>(std::clamp<long long>(fraction - exponent, 0, 100000));
    return value;
}
