// The emulated logger's protocol, without a line: each command family's
// answers, refusals, recording with time, ring memory and the sensor words.

#include "logger_state.h"
#include "sensor_words.h"

#include "conversion/sensirion.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pairs a command given to Handle with the exact bytes it must answer, closing carriage return
// included.
struct Exchange {
    const char *command;
    const char *answer;
};

// Runs the script in order against one state, so earlier writes shape later answers. A mismatch is
// reported with its command, and the rest of the script still runs.
void Converse(LoggerState &s, std::initializer_list<Exchange> script)
{
    for (const Exchange &e : script)
        EXPECT_EQ(s.Handle(e.command), QByteArray(e.answer)) << "command " << e.command;
}

// Pins the clock so that time answers repeat; each clock field comes back as one hex byte, for
// example hour 14 as 0E in "02 1803050E0709".
LoggerState AtFixedClock()
{
    LoggerState s;
    s.SetClock(LoggerState::SecondsFromDate(2024, 3, 5, 14, 7, 9));
    return s;
}

TEST(EmulatorProtocol, QueriesOfAFreshLogger)
{
    LoggerState s = AtFixedClock();
    Converse(s, {
        {"00 ", "00 VN480-aTH15\r"},
        {"02 ", "02 1803050E0709\r"},
        {"02", "02 1803050E0709\r"}, // a missing space is tolerated
        {"12 ", "12 000A\r"},
        {"42 ", "42 00\r"},
        {"44 ", "44 0000\r"},
        {"47 ", "47 20202020\r"},
        {"49 ", "49 00\r"},
        {"4A ", "4A 0310\r"},
        {"50 ", "50 00\r"},
        {"7F ", "7F 00\r"},
        {"71 ", "71 03E80000\r"},
        {"7D ", "7D 03E80000\r"},
    });
}

TEST(EmulatorProtocol, WritesAreStoredAndReadBack)
{
    LoggerState s = AtFixedClock();
    // A write answers with its bare code and a carriage return; the matching read echoes the
    // payload in upper case, so "70 03e80001" reads back as 03E80001. The four reads after INITALL
    // show the name, the "7D" pair and the mode back at their fresh values.
    Converse(s, {
        {"46 41422020", "46\r"},     {"47 ", "47 41422020\r"},
        {"43 01", "43\r"},           {"50 ", "50 01\r"},
        {"1C 0105", "1C\r"},         {"12 ", "12 0105\r"},
        {"01 630C1F173B3B", "01\r"}, {"02 ", "02 630C1F173B3B\r"},
        {"7C 03E8FFCE", "7C\r"},     {"7D ", "7D 03E8FFCE\r"},
        {"70 03e80001", "70\r"},     {"71 ", "71 03E80001\r"},
        {"51 0BB8", "51\r"},         {"52 ", "52 0BB8\r"},
        {"7E 02", "7E\r"},           {"7F ", "7F 02\r"},
        {"48 01", "48\r"},           {"49 ", "49 01\r"},
        {"INITALL ", "INITALL\r"},   {"47 ", "47 20202020\r"}, {"7D ", "7D 03E80000\r"}, {"50 ", "50 00\r"},
    });
    EXPECT_EQ(s.downloadedMarks, 1);
}

TEST(EmulatorProtocol, MalformedCommandsAreRefused)
{
    LoggerState s = AtFixedClock();
    // The refusals cover an empty line, an unknown code, fields out of range, payloads of the
    // wrong length, non-hex digits, and memory reads that start at point 0, run backwards, or end
    // past point 60000 (EA61).
    for (const char *bad : {"", "99 ", "01 1813050E0709", "01 18023E0E0709", "01 18020E0E07", "01 1802300E0709",
                            "11 0200", "11 0000", "14 200000", "14 051800", "43 02", "46 4142", "46 4142434G",
                            "7E 03", "7C 03E8", "48 02", "24 00000001", "24 00050004", "24 0001EA61", "24 0001",
                            "21 zz", "51 12345"}) {
        EXPECT_EQ(s.Handle(bad), QByteArray("ERR\r")) << bad;
    }
    // Nothing of the refused writes stuck.
    Converse(s, {{"02 ", "02 1803050E0709\r"}, {"12 ", "12 000A\r"}, {"50 ", "50 00\r"}});
}

TEST(EmulatorRecording, OneTimeRunAdvancesAndStopsWhenFull)
{
    LoggerState s = AtFixedClock();
    // "43 00" picks the one-time mode and "11 000A" starts at once; the first point is taken at
    // the start, so the count reads 0001.
    Converse(s, {{"43 00", "43\r"}, {"11 000A", "11\r"}, {"42 ", "42 01\r"}, {"13 ", "13 1803050E0709\r"},
            {"23 ", "23 0001\r"}, {"1D ", "1D 000A\r"}});
    // 95 s at a 10 s interval gives points at 0 through 90 s, which makes ten (000A).
    s.Advance(95); // points at 0, 10, ..., 90 s
    Converse(s, {{"23 ", "23 000A\r"}, {"42 ", "42 01\r"}, {"49 ", "49 00\r"}});
    // 700000 s would give 70000 points, but the count stops at EA60 (60000) and status drops to 00
    // because a one-time run ends when memory is full.
    s.Advance(10LL * 70000);
    Converse(s, {{"23 ", "23 EA60\r"}, {"42 ", "42 00\r"}, {"44 ", "44 0000\r"}});
    // Stopping keeps the data; a new start begins a new run.
    Converse(s, {{"17 ", "17\r"}, {"23 ", "23 EA60\r"}, {"48 01", "48\r"}, {"11 0101", "11\r"},
            {"23 ", "23 0001\r"}, {"49 ", "49 00\r"}});
}

TEST(EmulatorRecording, LoopRunWrapsTheRing)
{
    LoggerState s = AtFixedClock();
    const std::int64_t start = s.Clock();
    // At a 1 s interval, 60099 s after the start gives 60100 points in a 60000-point ring.
    Converse(s, {{"43 01", "43\r"}, {"11 0001", "11\r"}});
    s.Advance(60000 + 99); // 60100 points
    // "44" gives the loop mode byte 01 and one lap; "23" gives 0064, the 100 points written since
    // the wrap (60100 − 60000).
    Converse(s, {{"44 ", "44 0101\r"}, {"23 ", "23 0064\r"}, {"42 ", "42 01\r"}});
    // Point 1 was overwritten by the 60001st sample; point 101 still holds the 101st.
    auto temperatureAt = [](std::int64_t t) { return TemperatureWord(ProfileAt(static_cast<double>(t)).temperature); };
    // memory is indexed from 0, so memory[0] is point 1.
    EXPECT_EQ(s.memory[0].temperature, temperatureAt(start + 60000));
    EXPECT_EQ(s.memory[100].temperature, temperatureAt(start + 100));
    // The true lap count is reported up to 255, or at most 4 when told to saturate; the
    // pointer keeps its place.
    s.Advance(60000LL * 10);
    // 600000 more points are exactly ten more laps, making 11 (0B), with the pointer still at 100.
    Converse(s, {{"44 ", "44 010B\r"}, {"23 ", "23 0064\r"}});
    s.saturateLoops = true;
    Converse(s, {{"44 ", "44 0104\r"}});
    s.saturateLoops = false;
    // 300 more laps make 311, which is reported as FF, the cap of 255.
    s.Advance(60000LL * 300);
    Converse(s, {{"44 ", "44 01FF\r"}, {"23 ", "23 0064\r"}});
}

TEST(EmulatorRecording, ReservationStartsOnItsMinuteAndCanBeCancelled)
{
    LoggerState s = AtFixedClock(); // 2024-03-05 14:07:09
    // "14 050F00" reserves a start, and status 04 shows the run waiting for it.
    Converse(s, {{"16 0102", "16\r"}, {"14 050F00", "14\r"}, {"42 ", "42 04\r"}, {"15 ", "15 050F000102\r"}});
    s.Advance(3000); // 14:57:09
    Converse(s, {{"42 ", "42 04\r"}});
    // The run's start time reads 0F0000, the reserved minute itself and not the moment Advance
    // passed it, so 29 s in there is only the first point.
    s.Advance(200); // 15:00:29: started at 15:00:00
    // Every answer reports the run's own interval, the current setting ("12") included.
    Converse(s, {{"42 ", "42 01\r"}, {"13 ", "13 1803050F0000\r"}, {"23 ", "23 0001\r"}, {"1D ", "1D 0102\r"},
                 {"12 ", "12 0102\r"}});

    LoggerState c = AtFixedClock();
    // A stop while waiting cancels the reservation: status stays 00 even an hour later, past the
    // reserved minute.
    Converse(c, {{"14 050F00", "14\r"}, {"17 ", "17\r"}, {"42 ", "42 00\r"}});
    c.Advance(3600);
    Converse(c, {{"42 ", "42 00\r"}});
}

TEST(EmulatorBattery, ALowBatteryReadsBelowTheLimitsAndSetsTheLowBit)
{
    LoggerState s = AtFixedClock();
    // A low battery sets the 08 bit in status and lowers the "4A" and "45" words; clearing it
    // restores the fresh answers.
    s.SetBatteryLow(true);
    Converse(s, {{"42 ", "42 08\r"}, {"4A ", "4A 0258\r"}, {"45 ", "45 8EBA\r"}});
    s.SetBatteryLow(false);
    Converse(s, {{"42 ", "42 00\r"}, {"4A ", "4A 0310\r"}, {"45 ", "45 CF00\r"}});
}

TEST(EmulatorMemory, BlocksFollowTheRecordFormat)
{
    LoggerState s = AtFixedClock();
    s.Preload(RunProfile{false, 0, 10, 2500, false});
    Converse(s, {{"23 ", "23 09C4\r"}, {"42 ", "42 00\r"}});

    // 3 bytes of "24 ", then 1000 records of 8 hex digits and a comma (9 bytes each), then the
    // carriage return: 9004 bytes.
    const QByteArray block = s.Handle("24 000103E8");
    EXPECT_EQ(block.size(), 3 + 1000 * 9 + 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^24 ([0-9A-F]{8},){1000}\r$")).match(QString::fromLatin1(block)).hasMatch());
    // Without the trailing comma, the last two points (09C3 to 09C4) answer as two records with
    // one comma between them.
    s.trailingComma = false;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^24 [0-9A-F]{8},[0-9A-F]{8}\r$"))
                    .match(QString::fromLatin1(s.Handle("24 09C309C4"))).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^21 [0-9A-F]{4},[0-9A-F]{4},[0-9A-F]{4}\r$"))
                    .match(QString::fromLatin1(s.Handle("21 00010003"))).hasMatch());

    // The words read back as the profile's climate at the time of the point.
    const ProfileSample first = ProfileAt(static_cast<double>(s.runStart));
    // The first record's first four hex digits are the temperature word and the next four are the
    // humidity word; both go back through the Sensirion formulas.
    const unsigned t = block.mid(3, 4).toUInt(nullptr, 16);
    const unsigned h = block.mid(7, 4).toUInt(nullptr, 16);
    const SensirionReading r = SensirionHumidity(t, h);
    EXPECT_NEAR(r.Temperature, first.temperature, 0.01);
    EXPECT_NEAR(r.Humidity, first.humidity, 0.05);
}

TEST(EmulatorSensorWords, InvertTheSensorFormulas)
{
    for (double t : {-20.0, 0.0, 22.5, 40.0, 60.0}) {
        const std::uint16_t wt = TemperatureWord(t);
        EXPECT_NEAR(SensirionTemperature(wt), t, 0.006) << t;
        for (double rh : {5.0, 30.0, 55.0, 90.0}) {
            // The humidity word is built from the temperature word as well, and it must fit in 12
            // bits.
            const std::uint16_t wh = HumidityWord(rh, wt);
            EXPECT_LE(wh, 4095);
            EXPECT_NEAR(SensirionHumidity(wt, wh).Humidity, rh, 0.04) << t << " " << rh;
        }
    }
    // Current: the most sensitive range that holds the value; back through the formula.
    struct Case { double ua; int mode; int range; };
    for (const Case &c : {Case{0.05, 0, 3}, Case{0.5, 0, 2}, Case{5.0, 0, 1}, Case{50.0, 0, 0},
                          Case{5.0, 1, 1}, Case{5.0, 2, 0}}) {
        const std::uint16_t w = CurrentWord(c.ua, c.mode);
        // The low two bits hold the range; smaller currents pick more sensitive ranges (0.05 µA
        // gives 3, 50 µA gives 0), and the mode can shift the choice for the same 5 µA.
        const int range = w & 3;
        EXPECT_EQ(range, c.range) << c.ua;
        static constexpr int gains[4] = {1, 8, 64, 1024};
        // Clears the range bits, centres the word on 32768, divides out that range's gain and
        // 10170, and scales to microamps; the tolerance is 0.2% of the value, or 0.0005 µA,
        // whichever is larger.
        const double back = 1.17 * ((w & ~3) - 32768) / 32768.0 / gains[range] / 10170.0 * 1e6;
        EXPECT_NEAR(back, c.ua, std::max(0.002 * c.ua, 0.0005)) << c.ua;
    }
}

} // namespace
