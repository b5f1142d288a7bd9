/*
 * Builds the argument text of the logger's commands. Every numeric field goes through Hex:
 * upper-case, zero-padded and cut to its rightmost `width` digits. CommandText joins the code, a
 * space, the argument and the terminator. DateTimeField writes its six fields in the order the
 * response parser's date-time reader expects.
 */
#include "device/wire_format.h"

#include "app/daydate.h"
#include "device/command_parameter.h"

#include <algorithm>
#include <cmath>

namespace WireFormat {

namespace {
QString Hex(unsigned value, int width)
{
    // Keeping the rightmost digits truncates: Hex(0x1234, 2) is "34".
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0')).right(width);
}
} // namespace

QString ByteField(int value)
{
    return Hex(static_cast<unsigned>(value) & 0xFFu, 2);
}

QString WordField(int value)
{
    return Hex(static_cast<unsigned>(value) & 0xFFFFu, 4);
}

QString UnitField(int statusCode)
{
    // Only status code 1 gives minutes; every other code, not only 0, gives "00".
    return statusCode == 1 ? QStringLiteral("01") : QStringLiteral("00");
}

QString FlagField(bool on)
{
    return on ? QStringLiteral("01") : QStringLiteral("00");
}

QString NameField(const QString &name, QString *padded)
{
    const QString four = name.leftJustified(4, QLatin1Char(' '), true);
    if (padded)
        *padded = four;
    QString out;
    for (QChar c : four) {
        // Each character is converted on its own, and one that yields no bytes is sent as '?',
        // that is "3F".
        const QByteArray bytes = TextToAnsi(QString(c));
        // A double-byte character keeps its low (last) byte, as the logger expects one byte a character.
        const unsigned char low = bytes.isEmpty() ? '?' : static_cast<unsigned char>(bytes.back());
        out += Hex(low, 2);
    }
    return out;
}

QString FixedField(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    const double scale = std::pow(10.0, decimals);
    double n;
    // For -0.05 with 3 places, (65.536 - 0.05) x 1000 + 0.5 floors to 65486, which is "FFCE". For
    // 1.5 with 1 place the result is 15, which is "000F".
    if (value >= 0)
        n = std::floor(value * scale + 0.5);
    else
        n = std::floor((65536.0 / scale + value) * scale + 0.5);
    // Clamped to the field's range (-32768 .. 32767 in steps of 10^-decimals) rather than
    // wrapped; 0 x infinity (a place count far beyond the field) is no step at all.
    if (std::isnan(n))
        n = 0;
    else if (value >= 0)
        n = std::min(n, 32767.0);
    else
        n = std::clamp(n, 32768.0, 65536.0);
    // A negative value that rounds to 65536, such as -0.0001 with 2 places, masks to "0000".
    const auto whole = static_cast<long long>(n);
    return Hex(static_cast<unsigned>(whole & 0xFFFF), 4);
}

QString DateTimeField(double dayNumber)
{
    const DateFields f = DateParts(dayNumber);
    // The double modulo keeps the year byte in 0..99 even when the remainder is negative.
    return ByteField(((f.year % 100) + 100) % 100) + ByteField(f.month) + ByteField(f.day) + ByteField(f.hour)
        + ByteField(f.minute) + ByteField(f.second);
}

QString DayTimeField(double dayNumber)
{
    const DateFields f = DateParts(dayNumber);
    return ByteField(f.day) + ByteField(f.hour) + ByteField(f.minute);
}

QString CommandText(const QString &code, const QString &argument)
{
    return code + QLatin1Char(' ') + argument + QChar(CommandTerminator);
}

} // namespace WireFormat
