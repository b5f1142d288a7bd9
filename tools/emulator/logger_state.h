#pragma once
// The logger as seen from the wire: its settings, clock, recording and ring
// memory, and the answer it gives to each command line. No I/O here; the
// emulator feeds lines in and writes the answers out.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A recorded run to preload, ending at the logger's present clock.
struct RunProfile
{
    bool loop = false;           // loop (ring) mode, else one-time
    int intervalUnit = 0;        // 0 seconds, 1 minutes
    int intervalValue = 10;      // 1..255
    std::int64_t points = 1000;  // points in total since the start (laps x 60000 + pointer in loop mode)
    bool stillRecording = true;  // else the run was stopped at its last point
};

class LoggerState
{
public:
    static constexpr int MemoryPoints = 60000;
    // "44" carries the lap count in one byte; some firmware stops counting at 4.
    static constexpr int MaxReportedLoops = 255;
    static constexpr int SaturatedLoops = 4;

    struct Point {
        std::uint16_t temperature = 0;
        std::uint16_t humidity = 0;
        std::uint16_t current = 0;
    };

    enum class Operation { Stopped = 0, Recording = 1, Paused = 2 };

    LoggerState();

    // The logger clock in seconds since 2000-01-01 00:00:00 (a plain calendar, no zone).
    std::int64_t Clock() const { return clock_; }
    // Sets the clock; a running recording keeps its rhythm.
    void SetClock(std::int64_t seconds);
    // Lets `seconds` pass: recording takes its points, a reservation fires.
    void Advance(std::int64_t seconds);

    // The answer to one command line (without its carriage return), with the
    // carriage return; "ERR" for anything the logger does not accept.
    QByteArray Handle(const QByteArray &line);

    // A low battery as the controller sees it: the low bit of "42" and battery readings below
    // the limits of every model; false restores the normal readings.
    void SetBatteryLow(bool low);

    // Fills the memory as if `run` had been recorded up to now.
    void Preload(const RunProfile &run);

    static std::int64_t SecondsFromDate(int year, int month, int day, int hour, int minute, int second);
    static std::int64_t SecondsFromLocalNow();

    // ---- State, public so tests and the program can look and set up ----
    QByteArray modelName = "VN480-aTH";
    QByteArray version = "15";            // major and minor digit
    int intervalUnit = 0;                 // "11"/"1C"/"12"
    int intervalValue = 10;
    Operation operation = Operation::Stopped;
    std::int64_t runStart = 0;            // "13": time of point 1 of the first lap
    int runIntervalUnit = 0;              // "1D": interval of the recorded data
    int runIntervalValue = 10;
    bool reservationPending = false;
    int reserveDay = 1, reserveHour = 0, reserveMinute = 0;
    int reserveUnit = 0, reserveValue = 10;
    bool loopNext = false;                // "43"/"50"
    bool loopRecorded = false;            // "44"
    std::int64_t laps = 0;                // completed laps of the ring; reported up to 255
    bool saturateLoops = false;           // report at most 4 laps
    int pointer = 0;                      // last written point of the current lap
    QByteArray name = "    ";             // 4 bytes
    bool downloaded = false;
    static constexpr std::uint16_t NormalBatteryWord = 0x0310;         // "4A": about 3.0 V
    static constexpr std::uint16_t NormalExternalBatteryWord = 0xCF00; // "45": about 7.1 V
    // Below the controller's limits: 2.5 V for the only battery, 5.5 V for the external one.
    static constexpr std::uint16_t LowBatteryWord = 0x0258;         // "4A": about 2.3 V
    static constexpr std::uint16_t LowExternalBatteryWord = 0x8EBA; // "45": about 5.0 V
    std::uint16_t batteryWord = NormalBatteryWord;
    std::uint16_t externalBatteryWord = NormalExternalBatteryWord;
    bool batteryLow = false;              // the low bit of "42"
    bool endedByBattery = false;
    std::uint16_t batteryCount = 0;       // "51"/"52"
    int measureRange = 0;                 // "7E"/"7F"
    std::array<QByteArray, 7> corrections; // 8 hex digits each, for "70".."7C" / "71".."7D"
    std::vector<Point> memory;            // MemoryPoints, index 0 = point 1

    // Counters the tests and the program report.
    int downloadedMarks = 0;

private:
    std::int64_t IntervalSeconds(int unit, int value) const { return unit == 1 ? value * 60LL : value; }
    void StartRun(std::int64_t at, int unit, int value);
    void TakeSamplesUntil(std::int64_t until);
    void WritePoint(std::int64_t when);
    std::optional<std::int64_t> NextReservationTime() const;
    void ResetSettings();

    QByteArray Query(const QByteArray &code) const;
    bool Write(const QByteArray &code, const QByteArray &arg);
    QByteArray Records(const QByteArray &code, const QByteArray &arg) const;

    std::int64_t clock_ = 0;
    std::int64_t samplesTaken_ = 0;
    std::optional<std::int64_t> reserveAt_;

public:
    // Block answers end with a comma after the last record (real loggers differ).
    bool trailingComma = true;
};
