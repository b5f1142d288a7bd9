#pragma once
// The argument fields of the logger's commands: fixed-width upper-case hexadecimal.

#include <QString>

namespace WireFormat {

// The value of one hexadecimal digit (upper- or lower-case), -1 for any other character.
constexpr int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Command terminator and the answer to a refused command.
inline constexpr char16_t CommandTerminator = u'\r';

// 2 hex digits (0..255; other values are cut to their low byte).
QString ByteField(int value);
// 4 hex digits (0..65535; other values are cut to their low 16 bits).
QString WordField(int value);
// "01" for minutes (status code 1), "00" for seconds.
QString UnitField(int statusCode);
QString FlagField(bool on);
// The name padded with spaces to 4 characters and cut to 4, each character as the low byte of
// its code-page value. `padded` receives the 4-character name.
QString NameField(const QString &name, QString *padded = nullptr);
// A signed decimal with `decimals` places as a 16-bit two's complement word, clamped to the
// field's range (-32768 .. 32767 steps of 10^-decimals). Empty for a value that is not finite.
QString FixedField(double value, int decimals);
// Year modulo 100, month, day, hour, minute, second of a day number.
QString DateTimeField(double dayNumber);
// Day of month, hour, minute of a day number.
QString DayTimeField(double dayNumber);

// The full text of a command: code, a space, the argument, the terminator.
QString CommandText(const QString &code, const QString &argument);

} // namespace WireFormat
