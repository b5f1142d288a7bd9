/*
 * Parses a date cell of a data file and trims blanks at both ends. It expects a four-digit year,
 * then month and day joined by one separator ('/' or '-') used twice, then optionally blanks and
 * H:MM or H:MM:SS. The numbers are checked against the calendar, leap years included, before
 * DateSerial turns them into a day number. Any other text yields no value.
 */
#include "files/csv_date.h"

#include "app/daydate.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads 1..maxDigits decimal digits at p; false when there is none or more than maxDigits.
bool ReadNumber(const char *&p, const char *end, int minDigits, int maxDigits, int &value)
{
    int n = 0;
    value = 0;
    // A digit past maxDigits fails instead of stopping the number, so a five-digit year is refused
    // rather than split.
    while (p < end && *p >= '0' && *p <= '9') {
        if (++n > maxDigits)
            return false;
        value = value * 10 + (*p - '0');
        ++p;
    }
    return n >= minDigits;
}

bool IsLeapYear(int y)
{
    // Years divisible by 100 are leap years only when they are also divisible by 400.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `m` must be 1..12; the final range check tests the month before it calls this.
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

} // namespace

std::optional<double> ParseDataFileDate(QByteArrayView cell)
{
    const char *p = cell.data();
    const char *end = p + cell.size();
    while (p < end && IsBlank(*p))
        ++p;
    while (end > p && IsBlank(end[-1]))
        --end;

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(p, end, 4, 4, year) || p == end || (*p != '/' && *p != '-'))
        return std::nullopt;
    // The first separator is remembered, so mixing '/' and '-' in one date fails.
    const char separator = *p++;
    if (!ReadNumber(p, end, 1, 2, month) || p == end || *p++ != separator)
        return std::nullopt;
    if (!ReadNumber(p, end, 1, 2, day))
        return std::nullopt;
    // A time part is read only when characters remain after the day, and it must start with a
    // blank. The seconds are optional.
    if (p < end) {
        if (!IsBlank(*p))
            return std::nullopt;
        while (p < end && IsBlank(*p))
            ++p;
        if (!ReadNumber(p, end, 1, 2, hour) || p == end || *p++ != ':')
            return std::nullopt;
        if (!ReadNumber(p, end, 1, 2, minute))
            return std::nullopt;
        if (p < end && (*p++ != ':' || !ReadNumber(p, end, 1, 2, second)))
            return std::nullopt;
        if (p != end)
            return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    return DateSerial(year, month, day, hour, minute, second);
}
