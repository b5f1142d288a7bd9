// Cells of the data file: the date parser, numbers read from bytes, texts written for them.

#include "app/daydate.h"
#include "files/csv_date.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The general number text the plain way: 15 significant digits, zeros trimmed.
std::string ReferenceGeneral(double value)
{
    // This returns early for 0 and -0.0 alike, so both give "0" with no exponent handling.
    if (value == 0)
        return "0";
    char buf[64];
    // Scientific form with 14 digits after the point gives 15 significant digits, already rounded.
    // For example, 23.5 becomes "2.35000000000000e+01". The sign is added separately, so only the
    // magnitude is formatted.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const auto e = s.find('e');
    // The exponent is read from after the 'e'. For 23.5, exp10 is 1.
    const int exp10 = std::stoi(s.substr(e + 1));
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    // Trailing zeros are trimmed, but at least one digit is kept: "235000000000000" becomes "235".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    // Exponent form is used below 1e-4 or from 1e15 up. The point goes after the first digit, and
    // the exponent is signed with at least two digits, so 1.5e-7 gives "1.5E-07".
    if (exp10 < -4 || exp10 >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        return out + eb;
    }
    // Small values get leading zeros after the point: 0.00125 has exp10 -3 and digits "125",
    // giving "0.00125".
    if (exp10 < 0)
        return out + "0." + std::string(-exp10 - 1, '0') + digits;
    // Whole values are padded with zeros: 100000 has digits "1" and exp10 5, giving "1" followed
    // by five zeros.
    if (static_cast<int>(digits.size()) <= exp10 + 1)
        return out + digits + std::string(exp10 + 1 - digits.size(), '0');
    // Otherwise the point goes after exp10 + 1 digits: 23.5 gives "23" + "." + "5".
    return out + digits.substr(0, exp10 + 1) + "." + digits.substr(exp10 + 1);
}

} // namespace

// Accepted forms include slash or dash separators, unpadded month, day and hour, spaces around the
// text, a missing seconds field or time, and a leap day. Each must match its serial within 1e-9
// day.
TEST(DataFileDate, AcceptsTheWritersFormsAndSpreadsheetReSaves)
{
    struct Case {
        const char *text;
        double expected;
    };
    const Case cases[] = {
        {"2024/05/01 9:05:00", DateSerial(2024, 5, 1, 9, 5, 0)},
        {"2024/05/01 09:05:00", DateSerial(2024, 5, 1, 9, 5, 0)},
        {"2024/05/01 23:59:59", DateSerial(2024, 5, 1, 23, 59, 59)},
        {"2024/05/01", DateSerial(2024, 5, 1)},
        {"  2024/05/01 10:00:00 ", DateSerial(2024, 5, 1, 10, 0, 0)},
        {"2024/5/1 9:05", DateSerial(2024, 5, 1, 9, 5, 0)},
        {"2024-05-01 10:00:20", DateSerial(2024, 5, 1, 10, 0, 20)},
        {"2024/02/29 0:00:01", DateSerial(2024, 2, 29, 0, 0, 1)},
    };
    for (const Case &c : cases) {
        const auto v = ParseDataFileDate(QByteArrayView(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_NEAR(*v, c.expected, 1e-9) << c.text;
    }
    // Every second of a day the writer produces reads back to the same second.
    for (int s = 0; s < 86400; s += 7) {
        const double t = DateSerial(2031, 12, 31) + s * kSecondDays;
        const QByteArray text = GeneralDateText(t).toLatin1();
        const auto v = ParseDataFileDate(text);
        ASSERT_TRUE(v.has_value()) << text.constData();
        EXPECT_EQ(GeneralDateText(*v), GeneralDateText(t));
    }
}

// Rejected forms include a two-digit year, an out-of-range month, day or time field, Feb 29 of a
// non-leap year, partial times, a 'T' separator, mixed separators, trailing text, fractional
// seconds, a leading sign, a three-digit month and non-ASCII bytes.
TEST(DataFileDate, RejectsEverythingElse)
{
    const char *bad[] = {
        "", " ", "2024", "2024/05", "24/05/01", "2024/13/01", "2024/00/10", "2024/04/31", "2023/02/29",
        "2024/05/01 24:00:00", "2024/05/01 10:60:00", "2024/05/01 10:00:60", "2024/05/01 10", "2024/05/01 10:",
        "2024/05/01 10:00:", "2024/05/01 100:00:00", "2024/05/01T10:00:00", "2024/05-01", "2024/05/01 10:00:00 x",
        "2024/05/01x", "abc", "2024/05/01 10:00:00.5", "+2024/05/01", "2024/005/01",
        "\x93\xfa\x8e\x9e", // 日時 in code page 932
    };
    for (const char *text : bad)
        EXPECT_FALSE(ParseDataFileDate(QByteArrayView(text)).has_value()) << text;
}

// The byte reader and the text reader must give equal values. Decimals are the digits after the
// point plus a negative exponent, and never below 0: "1.5E-05" gives 1 + 5 = 6, "1.5E+20" and
// "2.5e3" give 0. A malformed exponent such as "1e" or "1e+" gives 0.
TEST(DataFileNumbers, BytesReadAsTheTextVersionWithTheirDecimals)
{
    struct Case {
        const char *text;
        int decimals;
    };
    const Case cases[] = {
        {"23.46", 2}, {"5", 0},         {"-0.125", 3},  {" 1.5", 1},    {"+2.25", 2},   {"1E-05", 5},
        {"1.5E-05", 6}, {"1.5E+20", 0}, {"2.5e3", 0},   {"12abc", 0},   {"abc", 0},     {"", 0},
        {".5", 1},      {"5.", 0},      {"1e", 0},      {"1e+", 0},     {"-", 0},       {"1e400", 0},
        {"1.25\x81\x40", 2}, {"0.001", 3}, {"3,4", 0}, {"\t7.0", 1}, {"1e-400", 0}, {"00012.50", 2},
    };
    for (const Case &c : cases) {
        int decimals = -1;
        const double fromBytes = LeadingNumber(QByteArrayView(c.text), &decimals);
        const double fromText = LeadingNumber(QStringView(QString::fromLatin1(c.text)));
        // This is exact equality, not a tolerance, so both readers must round the same way.
        EXPECT_EQ(fromBytes, fromText) << c.text;
        EXPECT_EQ(decimals, c.decimals) << c.text;
    }
}

TEST(DataFileNumbers, WrittenTextsReadBackExactly)
{
    const double values[] = {0, 5, 23.5, -0.13, 1e-5, 1.5e-7, 123456789012345, 1e15, -2.5e20, 0.1 + 0.2, 100000,
                             -459.67, 3000.0001};
    for (double v : values) {
        char buf[kGeneralTextChars];
        // The fixed-buffer writer must give the same text as the string writer. That text must
        // read back within a relative 1e-14, and since the tolerance for 0 is zero, 0 must come
        // back exactly.
        const int n = GeneralNumberChars(v, buf);
        EXPECT_EQ(QByteArray(buf, n), GeneralNumberText(v).toLatin1());
        const double back = LeadingNumber(QByteArrayView(buf, n));
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << buf;
    }
    char buf[kGeneralTextChars];
    // The general form drops trailing zeros and a whole value's point. A date with a zero time is
    // written without its time part.
    EXPECT_EQ(QByteArray(buf, GeneralNumberChars(23.50, buf)), "23.5");
    EXPECT_EQ(QByteArray(buf, GeneralNumberChars(-5.0, buf)), "-5");
    EXPECT_EQ(QByteArray(buf, GeneralDateChars(DateSerial(2024, 5, 1, 9, 5, 0), buf)), "2024/05/01 9:05:00");
    EXPECT_EQ(QByteArray(buf, GeneralDateChars(DateSerial(2024, 5, 1), buf)), "2024/05/01");
}

TEST(DataFileNumbers, TwoDigitYearPattern)
{
    // "yy" keeps the leading zero of the two-digit year: 2009 gives "09".
    EXPECT_EQ(FormatDate(DateSerial(2024, 5, 1, 10, 0, 0), u"yymmdd_hhnnss"), QStringLiteral("240501_100000"));
    EXPECT_EQ(FormatDate(DateSerial(2009, 12, 31, 23, 59, 58), u"yymmdd_hhnnss"), QStringLiteral("091231_235958"));
    EXPECT_EQ(FormatDate(DateSerial(2024, 5, 1), u"yyyy/mm/dd"), QStringLiteral("2024/05/01"));
}

TEST(DataFileNumbers, QuickTextsMatchThePlainWayOnManyValues)
{
    // A xorshift generator from a fixed seed makes every run check the same sequence.
    std::uint64_t x = 88172645463325252ull;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    char buf[kGeneralTextChars];
    for (int i = 0; i < 60000; ++i) {
        double v;
        const std::uint64_t bits = next();
        if (i % 2) {
            // Odd steps reinterpret the raw bits as a double to reach every exponent. Infinities
            // and NaN are skipped because the reference cannot format them.
            std::memcpy(&v, &bits, sizeof v); // any double, all exponents
            if (!std::isfinite(v))
                continue;
        } else {
            // Two-decimal readings and their float noise, as series hold them.
            v = static_cast<double>(static_cast<std::int64_t>(bits % 2000001) - 1000000) / 100.0 * (i % 3 ? 1 : 1.0000001);
        }
        // ASSERT stops at the first mismatch, so a failure prints one value and not thousands.
        ASSERT_EQ(std::string(buf, GeneralNumberChars(v, buf)), ReferenceGeneral(v)) << v;
    }
    for (int i = 0; i < 10000; ++i) {
        // Random whole-second times are built as seconds divided by 86400, in the same day units
        // DateSerial uses.
        const double t = static_cast<double>(next() % (73051ull * 86400)) / 86400.0;
        const DateFields f = DateParts(t);
        QString expected = FormatDate(t, u"yyyy/mm/dd");
        // The expected text is the padded date, plus an unpadded hour and padded minutes and
        // seconds only when any of them is nonzero. Midnight gives the date alone.
        if (f.hour || f.minute || f.second)
            expected += QStringLiteral(" %1").arg(f.hour) + FormatDate(t, u":nn:ss");
        ASSERT_EQ(QString::fromLatin1(buf, GeneralDateChars(t, buf)), expected) << t;
    }
}
