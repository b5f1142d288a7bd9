/*
 * Models the logger as a state machine driven by text command lines; no I/O happens here. Handle
 * splits a line into code and argument and tries, in order, the initialisation command, the two
 * block reads, the queries and then the writes, answering "ERR" when none accepts it. The clock
 * counts plain seconds from a fixed epoch. Recording is derived from it: a run is fixed by
 * runStart and its interval, and TakeSamplesUntil writes each point due up to a given time, so
 * samples fall on runStart plus whole steps. A pending reservation keeps its firing time in
 * reserveAt_, which is recomputed whenever the clock or the reservation changes.
 */
#include "logger_state.h"

#include "sensor_words.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cctype>

namespace {

// Second 0 of the logger clock; every conversion between seconds and calendar fields counts from
// this day, and the year field carries only the year modulo 100.
const QDate Epoch(2000, 1, 1);
// Refusals echo no code, unlike every accepted answer.
const QByteArray Refusal = "ERR\r";

// Formats in upper case and pads on the left without truncating, e.g. Hex(0x1A, 4) gives "001A"; a
// value wider than `digits` comes out longer.
QByteArray Hex(unsigned value, int digits)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// Fixed-width upper- or lower-case hex fields; false on any other character or length.
bool HexFields(const QByteArray &arg, std::initializer_list<int> widths, std::vector<unsigned> &out)
{
    // The argument must be exactly the sum of the widths, e.g. {2, 2} takes "010A" and yields 1
    // and 10; any other length fails before parsing.
    int total = 0;
    for (int w : widths)
        total += w;
    if (arg.size() != total)
        return false;
    out.clear();
    int pos = 0;
    for (int w : widths) {
        bool ok = false;
        const unsigned v = arg.mid(pos, w).toUInt(&ok, 16);
        if (!ok)
            return false;
        // toUInt alone might still accept a sign, prefix or space, so each character is checked to
        // be a hex digit.
        for (char c : arg.mid(pos, w))
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
        out.push_back(v);
        pos += w;
    }
    return true;
}

// Each of year, month, day, hour, minute and second is written as the two-digit hex of its value,
// not as decimal digits: minute 45 becomes "2D". For 90061 seconds, one day and 3661 seconds, the
// day field is one past the epoch's and hour, minute and second each come out as "01".
QByteArray DateTimeField(std::int64_t seconds)
{
    const QDate d = Epoch.addDays(seconds / 86400);
    const int s = static_cast<int>(seconds % 86400);
    return Hex(static_cast<unsigned>(d.year() % 100), 2) + Hex(static_cast<unsigned>(d.month()), 2) +
           Hex(static_cast<unsigned>(d.day()), 2) + Hex(static_cast<unsigned>(s / 3600), 2) +
           Hex(static_cast<unsigned>(s / 60 % 60), 2) + Hex(static_cast<unsigned>(s % 60), 2);
}

// Write codes (even) and read codes (odd) share a slot index, so "74" and "75" both map to slot 2;
// -1 for any other code.
int CorrectionSlot(const QByteArray &code)
{
    static const char *const writes[7] = {"70", "72", "74", "76", "78", "7A", "7C"};
    static const char *const reads[7] = {"71", "73", "75", "77", "79", "7B", "7D"};
    for (int i = 0; i < 7; ++i)
        if (code == writes[i] || code == reads[i])
            return i;
    return -1;
}

} // namespace

// The memory starts with MemoryPoints zeroed points, so block reads of never-written points answer
// zero words; runStart starts at the clock so "13" reports the present until a run begins.
LoggerState::LoggerState()
    : memory(MemoryPoints)
{
    ResetSettings();
    clock_ = SecondsFromLocalNow();
    runStart = clock_;
}

// Leaves operation, memory, clock and reservation state alone; INITALL clears those separately.
void LoggerState::ResetSettings()
{
    intervalUnit = 0;
    intervalValue = 10;
    reserveDay = 1;
    reserveHour = 0;
    reserveMinute = 0;
    reserveUnit = 0;
    reserveValue = 10;
    loopNext = false;
    name = "    ";
    measureRange = 0;
    corrections.fill("03E80000"); // slope 1.000, intercept 0
}

// Calendar arithmetic with no time zone; the date is not validated here, so callers check it
// first.
std::int64_t LoggerState::SecondsFromDate(int year, int month, int day, int hour, int minute, int second)
{
    return Epoch.daysTo(QDate(year, month, day)) * 86400 + hour * 3600 + minute * 60 + second;
}

// Uses local wall time, so a fresh logger's clock shows local time.
std::int64_t LoggerState::SecondsFromLocalNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return Epoch.daysTo(now.date()) * 86400 + t.hour() * 3600 + t.minute() * 60 + t.second();
}

// Moving runStart by the same shift keeps clock minus runStart, and with it the count of points
// due, unchanged: clock 1000, runStart 400, set to 5000 gives runStart 4400 and no extra points.
void LoggerState::SetClock(std::int64_t seconds)
{
    const std::int64_t shift = seconds - clock_;
    clock_ = seconds;
    if (operation == Operation::Recording)
        runStart += shift;
    if (reservationPending)
        reserveAt_ = NextReservationTime();
}

void LoggerState::Advance(std::int64_t seconds)
{
    // Zero or negative spans change nothing; the clock never moves backwards here.
    if (seconds <= 0)
        return;
    const std::int64_t until = clock_ + seconds;
    // A reservation firing inside the span first finishes the old run up to the second before,
    // then starts the new run exactly at the reserved time; only one reservation is handled per
    // call.
    if (reservationPending && reserveAt_ && *reserveAt_ <= until) {
        const std::int64_t at = *reserveAt_;
        TakeSamplesUntil(at - 1);
        clock_ = at;
        StartRun(at, reserveUnit, reserveValue);
    }
    TakeSamplesUntil(until);
    clock_ = until;
}

void LoggerState::SetBatteryLow(bool low)
{
    batteryLow = low;
    batteryWord = low ? LowBatteryWord : NormalBatteryWord;
    externalBatteryWord = low ? LowExternalBatteryWord : NormalExternalBatteryWord;
}

// Clears both the reservation flag and its time so a later Advance cannot start the run again.
void LoggerState::StartRun(std::int64_t at, int unit, int value)
{
    reservationPending = false;
    reserveAt_.reset();
    operation = Operation::Recording;
    runStart = at;
    // A reserved start records at the reserved interval, and every answer says so ("12" too).
    intervalUnit = unit;
    intervalValue = value;
    runIntervalUnit = unit;
    runIntervalValue = value;
    // The ring mode of the run is frozen from loopNext at its start; later "43" writes only affect
    // the next run.
    loopRecorded = loopNext;
    laps = 0;
    pointer = 0;
    samplesTaken_ = 0;
    downloaded = false;
    endedByBattery = false;
    TakeSamplesUntil(at); // the first point is taken at the start
}

// Nothing is written before runStart or outside a recording.
void LoggerState::TakeSamplesUntil(std::int64_t until)
{
    if (operation != Operation::Recording || until < runStart)
        return;
    // Write accepts only values 1..255, so the step is never zero on the paths through Write.
    const std::int64_t step = IntervalSeconds(runIntervalUnit, runIntervalValue);
    // Points are due at runStart, runStart + step, ... up to `until`: runStart 0, step 10, until
    // 25 gives 3 (at 0, 10, 20).
    const std::int64_t due = (until - runStart) / step + 1;
    if (loopRecorded && due - samplesTaken_ > MemoryPoints) {
        // Only the last lap's worth of points stays in the ring; skip the rest,
        // keeping pointer and lap count as if each had been written.
        const std::int64_t skipTo = due - MemoryPoints;
        // Example: 150000 due from none taken gives skipTo 90000, pointer 30000 and laps 1; the
        // loop below then writes the last 60000 points, ending at pointer 30000 with laps 2, which
        // matches 150000 written one by one.
        pointer = static_cast<int>((skipTo - 1) % MemoryPoints) + 1;
        laps = (skipTo - 1) / MemoryPoints;
        samplesTaken_ = skipTo;
    }
    // The operation check stops the loop once WritePoint ends a full one-time run.
    while (samplesTaken_ < due && operation == Operation::Recording) {
        WritePoint(runStart + samplesTaken_ * step);
        ++samplesTaken_;
    }
}

void LoggerState::WritePoint(std::int64_t when)
{
    // pointer counts the points written in the current lap, so it equals MemoryPoints exactly when
    // the ring is full.
    if (pointer >= MemoryPoints) {
        if (!loopRecorded) {
            // One-time memory full: the run ends normally.
            operation = Operation::Stopped;
            return;
        }
        pointer = 0;
        ++laps;
    }
    // Humidity is derived from the temperature word just written, so temperature must be set
    // first.
    const ProfileSample s = ProfileAt(static_cast<double>(when));
    Point &p = memory[static_cast<size_t>(pointer)];
    p.temperature = TemperatureWord(s.temperature);
    p.humidity = HumidityWord(s.humidity, p.temperature);
    p.current = CurrentWord(s.current, measureRange);
    ++pointer;
    // Stopping right after the last slot is written makes a full one-time run report Stopped
    // without needing another due point.
    if (!loopRecorded && pointer >= MemoryPoints)
        operation = Operation::Stopped;
}

std::optional<std::int64_t> LoggerState::NextReservationTime() const
{
    // The next moment, from now on, whose day of month, hour and minute match.
    const QDate today = Epoch.addDays(clock_ / 86400);
    // Scans 124 days from the clock's day: a day of month such as 31 is skipped in months that
    // lack it, and no match gives nullopt.
    for (int d = 0; d < 62 * 2; ++d) {
        const QDate date = today.addDays(d);
        if (date.day() != reserveDay)
            continue;
        const std::int64_t at = Epoch.daysTo(date) * 86400 + reserveHour * 3600 + reserveMinute * 60;
        // A matching day whose time has already passed is skipped, so a reservation for earlier
        // today fires next month.
        if (at >= clock_)
            return at;
    }
    return std::nullopt;
}

// Only units 0 and 1 and values 1..255 are used; a one-time run is capped at MemoryPoints, a loop
// run is not.
void LoggerState::Preload(const RunProfile &run)
{
    const int unit = run.intervalUnit == 1 ? 1 : 0;
    const int value = std::clamp(run.intervalValue, 1, 255);
    const std::int64_t step = IntervalSeconds(unit, value);
    const std::int64_t points = run.loop ? std::max<std::int64_t>(run.points, 1)
                                         : std::clamp<std::int64_t>(run.points, 1, MemoryPoints);
    const std::int64_t end = clock_;
    // StartRun copies loopNext into loopRecorded, so the run's mode is passed through loopNext and
    // the previous setting is restored afterwards.
    const bool savedLoop = loopNext;
    loopNext = run.loop;
    // The start is placed so the last point lands on the present: 1000 points at 10 s start 9990 s
    // before the clock, giving due = 999 + 1 = 1000.
    StartRun(end - (points - 1) * step, unit, value);
    loopNext = savedLoop;
    TakeSamplesUntil(end);
    if (!run.stillRecording)
        operation = Operation::Stopped;
}

QByteArray LoggerState::Handle(const QByteArray &rawLine)
{
    QByteArray line = rawLine;
    // Any trailing CR and LF are stripped, so lines with either ending are handled alike.
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    // The code runs up to the first space; the rest, trimmed, is the argument, empty when there is
    // no space.
    const qsizetype space = line.indexOf(' ');
    const QByteArray code = space < 0 ? line : line.left(space);
    const QByteArray arg = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
    if (code.isEmpty())
        return Refusal;

    if (code == "INITALL") {
        ResetSettings();
        operation = Operation::Stopped;
        reservationPending = false;
        reserveAt_.reset();
        return code + '\r';
    }
    // Block reads answer with their own record format, not the "code space value" form of queries.
    if (code == "21" || code == "24")
        return Records(code, arg);

    // Queries are tried before writes and ignore any argument, so a read code with an argument is
    // still answered as a read; a null result means the code is not a query.
    const QByteArray answer = Query(code);
    if (!answer.isNull())
        return code + ' ' + answer + '\r';
    if (Write(code, arg))
        return code + '\r';
    return Refusal;
}

QByteArray LoggerState::Query(const QByteArray &code) const
{
    if (code == "00")
        return modelName + version;
    if (code == "02")
        return DateTimeField(clock_);
    if (code == "12")
        return Hex(static_cast<unsigned>(intervalUnit), 2) + Hex(static_cast<unsigned>(intervalValue), 2);
    if (code == "13")
        return DateTimeField(runStart);
    if (code == "15")
        return Hex(static_cast<unsigned>(reserveDay), 2) + Hex(static_cast<unsigned>(reserveHour), 2) +
               Hex(static_cast<unsigned>(reserveMinute), 2) + Hex(static_cast<unsigned>(reserveUnit), 2) +
               Hex(static_cast<unsigned>(reserveValue), 2);
    if (code == "1D")
        return Hex(static_cast<unsigned>(runIntervalUnit), 2) + Hex(static_cast<unsigned>(runIntervalValue), 2);
    if (code == "23")
        return Hex(static_cast<unsigned>(pointer), 4);
    if (code == "31" || code == "32" || code == "33") {
        const ProfileSample s = ProfileAt(static_cast<double>(clock_));
        const std::uint16_t t = TemperatureWord(s.temperature);
        if (code == "31")
            return Hex(t, 4);
        if (code == "32")
            return Hex(HumidityWord(s.humidity, t), 4);
        return Hex(CurrentWord(s.current, measureRange), 4);
    }
    // Bits: the operation value, 4 for a pending reservation, 8 for low battery, 16 for a run
    // ended by the battery; recording with low battery gives 1 | 8 = 9, "09".
    if (code == "42") {
        unsigned b = static_cast<unsigned>(operation);
        if (reservationPending)
            b |= 4;
        if (batteryLow)
            b |= 8;
        if (endedByBattery)
            b |= 16;
        return Hex(b, 2);
    }
    // Loop flag, then the lap count capped at 255 or, with saturateLoops, at 4: 7 laps saturated
    // answer "0104"; a one-time run always reports 0 laps.
    if (code == "44")
        return QByteArray(loopRecorded ? "01" : "00") +
               Hex(static_cast<unsigned>(
                       loopRecorded ? std::min<std::int64_t>(laps, saturateLoops ? SaturatedLoops : MaxReportedLoops) : 0),
                   2);
    if (code == "45")
        return Hex(externalBatteryWord, 4);
    if (code == "47")
        return name.toHex().toUpper();
    if (code == "49")
        return downloaded ? "01" : "00";
    if (code == "4A")
        return Hex(batteryWord, 4);
    if (code == "50")
        return loopNext ? "01" : "00";
    if (code == "52")
        return Hex(batteryCount, 4);
    if (code == "7F")
        return Hex(static_cast<unsigned>(measureRange), 2);
    // Only the odd codes of the correction pairs are reads; the even ones fall through to Write.
    const int slot = CorrectionSlot(code);
    if (slot >= 0 && (code.back() == '1' || code.back() == '3' || code.back() == '5' || code.back() == '7' ||
                      code.back() == '9' || code.back() == 'B' || code.back() == 'D'))
        return corrections[static_cast<size_t>(slot)];
    return QByteArray(); // null: not a query
}

bool LoggerState::Write(const QByteArray &code, const QByteArray &arg)
{
    std::vector<unsigned> f;
    if (code == "01") {
        if (!HexFields(arg, {2, 2, 2, 2, 2, 2}, f))
            return false;
        // Fields are hex, so December is "0C"; QDate rejects impossible days such as the 31st of a
        // 30-day month.
        const QDate d(2000 + static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2]));
        if (f[0] > 99 || !d.isValid() || f[3] > 23 || f[4] > 59 || f[5] > 59)
            return false;
        SetClock(SecondsFromDate(d.year(), d.month(), d.day(), static_cast<int>(f[3]), static_cast<int>(f[4]),
                                 static_cast<int>(f[5])));
        return true;
    }
    if (code == "11" || code == "16" || code == "1C") {
        // Value 0 is refused because the interval becomes the sampling step of a run.
        if (!HexFields(arg, {2, 2}, f) || f[0] > 1 || f[1] < 1 || f[1] > 255)
            return false;
        const int unit = static_cast<int>(f[0]);
        const int value = static_cast<int>(f[1]);
        if (code == "16") {
            reserveUnit = unit;
            reserveValue = value;
        } else {
            intervalUnit = unit;
            intervalValue = value;
            // "11" starts recording now at that interval; "1C" only stores it, and "16" stores the
            // reserved run's interval.
            if (code == "11")
                StartRun(clock_, unit, value);
        }
        return true;
    }
    // Setting a reservation ends any running recording and arms the reservation at its next
    // matching time.
    if (code == "14") {
        if (!HexFields(arg, {2, 2, 2}, f) || f[0] < 1 || f[0] > 31 || f[1] > 23 || f[2] > 59)
            return false;
        reserveDay = static_cast<int>(f[0]);
        reserveHour = static_cast<int>(f[1]);
        reserveMinute = static_cast<int>(f[2]);
        if (operation == Operation::Recording)
            operation = Operation::Stopped;
        reservationPending = true;
        reserveAt_ = NextReservationTime();
        return true;
    }
    // Stops recording and cancels any pending reservation; it is always accepted and takes no
    // argument.
    if (code == "17") {
        if (operation != Operation::Stopped)
            operation = Operation::Stopped;
        reservationPending = false;
        reserveAt_.reset();
        return true;
    }
    if (code == "43") {
        if (!HexFields(arg, {2}, f) || f[0] > 1)
            return false;
        loopNext = f[0] == 1;
        return true;
    }
    // Eight hex digits become the four raw name bytes.
    if (code == "46") {
        if (!HexFields(arg, {8}, f))
            return false;
        name = QByteArray::fromHex(arg);
        return true;
    }
    // downloadedMarks counts each "48 01", even when memory was already marked.
    if (code == "48") {
        if (!HexFields(arg, {2}, f) || f[0] > 1)
            return false;
        downloaded = f[0] == 1;
        if (downloaded)
            ++downloadedMarks;
        return true;
    }
    if (code == "51") {
        if (!HexFields(arg, {4}, f))
            return false;
        batteryCount = static_cast<std::uint16_t>(f[0]);
        return true;
    }
    if (code == "7E") {
        if (!HexFields(arg, {2}, f) || f[0] > 2)
            return false;
        measureRange = static_cast<int>(f[0]);
        return true;
    }
    // Only write codes reach here with a slot, since read codes were answered by Query; the value
    // is stored upper-cased so reads echo it uniformly.
    const int slot = CorrectionSlot(code);
    if (slot >= 0) {
        if (!HexFields(arg, {8}, f))
            return false;
        corrections[static_cast<size_t>(slot)] = arg.toUpper();
        return true;
    }
    return false;
}

QByteArray LoggerState::Records(const QByteArray &code, const QByteArray &arg) const
{
    std::vector<unsigned> f;
    // Takes two four-digit hex point numbers, first and last, both inclusive and 1-based, with 1
    // <= first <= last <= MemoryPoints.
    if (!HexFields(arg, {4, 4}, f) || f[0] < 1 || f[0] > f[1] || f[1] > MemoryPoints)
        return Refusal;
    const bool current = code == "21";
    QByteArray out;
    // Nine bytes a record covers "24"'s eight digits plus a comma; "21" needs less.
    out.reserve(3 + static_cast<qsizetype>(f[1] - f[0] + 1) * 9 + 1);
    out += code;
    out += ' ';
    static const char digits[] = "0123456789ABCDEF";
    auto put = [&out](std::uint16_t w) {
        out += digits[(w >> 12) & 15];
        out += digits[(w >> 8) & 15];
        out += digits[(w >> 4) & 15];
        out += digits[w & 15];
    };
    // Point n is memory[n - 1]; the answer does not consult pointer, so unwritten points read as
    // zero.
    for (unsigned i = f[0]; i <= f[1]; ++i) {
        const Point &p = memory[i - 1];
        if (current) {
            put(p.current);
        } else {
            put(p.temperature);
            put(p.humidity);
        }
        // "24 00010002" gives "24 TTTTHHHH,TTTTHHHH,\r" with trailingComma, or without the last
        // comma when it is off.
        if (i < f[1] || trailingComma)
            out += ',';
    }
    out += '\r';
    return out;
}
