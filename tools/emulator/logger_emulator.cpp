/*
 * Emulates a logger at the far end of a pseudo-terminal. OnReadable collects bytes from the master
 * side and cuts them into lines at carriage returns; HandleLine has the state object answer each
 * line unless a configured fault drops, refuses, replaces or alters the answer. Queue splits each
 * answer into timed segments and Pump writes them out, at the baud rate's pace when throttled,
 * resuming itself through a single-shot timer. Start opens the terminal and may publish it through
 * a bridge file; Stop removes that file first, closes everything and emits Unplugged when the
 * emulator was running.
 */
#include "logger_emulator.h"

#include "platform/bridge_driver.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Block answers carry more than this many bytes; used to spot them for faults.
bool IsBlockCode(const QByteArray &code)
{
    return code == "21" || code == "24";
}

QString SystemError()
{
    // Reads errno, so it must be called right after the failing call, before anything else can
    // change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

LoggerEmulator::LoggerEmulator(EmulatorOptions options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
{
    pumpTimer_.setTimerType(Qt::PreciseTimer);
    // Pump arms the timer only for the one wait it needs next.
    pumpTimer_.setSingleShot(true);
    connect(&pumpTimer_, &QTimer::timeout, this, &LoggerEmulator::Pump);
}

LoggerEmulator::~LoggerEmulator()
{
    Stop();
}

bool LoggerEmulator::Start(QString *error)
{
    // A second Start while running changes nothing and reports success.
    if (IsRunning())
        return true;
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        if (error)
            *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(SystemError());
        return false;
    }
    char name[128] = {};
    // grantpt and unlockpt make the slave side openable and ptsname_r gives its path; on failure
    // Stop closes the master again.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        if (error)
            *error = QStringLiteral("cannot set up the pseudo-terminal: %1").arg(SystemError());
        Stop();
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    // The emulator holds the slave side itself, so a client closing its end leaves no hang-up on
    // the master; a failed open is tolerated.
    holdSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (holdSlave_ >= 0) {
        // Raw from the start: no echo of our answers, no CR to LF translation.
        termios tio{};
        if (::tcgetattr(holdSlave_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::cfsetspeed(&tio, B115200);
            ::tcsetattr(holdSlave_, TCSANOW, &tio);
        }
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    // A notifier from an earlier run is dropped before a new one watches the new master.
    notifier_.reset();
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &LoggerEmulator::OnReadable);
    // The clock and the line pacing start again from zero with each start.
    elapsed_.start();
    syncedMs_ = 0;
    lineFreeNs_ = 0;

    if (options_.registerBridge && !RegisterBridge(error)) {
        Stop();
        return false;
    }
    return true;
}

void LoggerEmulator::Stop()
{
    // Taken first, so Unplugged follows only a stop of a running emulator.
    const bool wasRunning = IsRunning();
    // The bridge file goes first: removing it is pulling the plug.
    if (!bridgeFile_.isEmpty()) {
        QFile::remove(bridgeFile_);
        bridgeFile_.clear();
    }
    // Only disabled: Stop() may run inside the notifier's own signal.
    if (notifier_)
        notifier_->setEnabled(false);
    pumpTimer_.stop();
    // Unsent answers and partial input are discarded, so a later start begins empty.
    queue_.clear();
    if (master_ >= 0)
        ::close(master_);
    if (holdSlave_ >= 0)
        ::close(holdSlave_);
    // Marked closed, so a repeated Stop closes no descriptor twice.
    master_ = -1;
    holdSlave_ = -1;
    input_.clear();
    if (wasRunning)
        emit Unplugged();
}

bool LoggerEmulator::RegisterBridge(QString *error)
{
    QString why;
    if (!EnsureVirtualBridgeFolder(&why)) {
        if (error)
            *error = QStringLiteral("no usable bridge folder: %1").arg(why);
        return false;
    }
    // The process id and a process-wide counter give each bridge file its own name, within one
    // process and across processes sharing the folder.
    static std::atomic<int> counter{0};
    const QString base = QStringLiteral("%1/vn480-emulator-%2-%3")
                             .arg(VirtualBridgeFolder())
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter);
    QByteArray text;
    text += "serial=" + options_.serial.toUtf8() + '\n';
    text += "description=" + options_.description.toUtf8() + '\n';
    text += "port=" + slavePath_.toUtf8() + '\n';
    if (options_.number > 0)
        text += "number=" + QByteArray::number(options_.number) + '\n';
    // Written aside and renamed, so the driver never sees half a file.
    const QString temp = base + QStringLiteral(".tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(temp, file.errorString());
        file.close();
        QFile::remove(temp);
        return false;
    }
    file.close();
    const QString target = base + QStringLiteral(".bridge");
    // On failure the temporary file is removed, so no stray .tmp stays behind.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot create %1: %2").arg(target, SystemError());
        QFile::remove(temp);
        return false;
    }
    bridgeFile_ = target;
    return true;
}

void LoggerEmulator::SyncClock()
{
    if (!options_.followClock)
        return;
    const qint64 now = elapsed_.elapsed();
    // Only whole seconds move the state: at 3500 ms with 1000 synced, whole is 2, synced becomes
    // 3000, and the leftover 500 ms carries into the next sync.
    const qint64 whole = (now - syncedMs_) / 1000;
    if (whole > 0) {
        state_.Advance(whole);
        syncedMs_ += whole * 1000;
    }
}

void LoggerEmulator::OnReadable()
{
    char buf[4096];
    // The master is non-blocking, so this drains everything available and stops when a read would
    // block.
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            bytesReceived_ += n;
            input_.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN, or a hang-up we hold off with our own slave descriptor
    }
    qsizetype cr;
    // IsRunning is checked per line because a handled line can reach Pump's unplug fault, which
    // stops the emulator and clears the input.
    while (IsRunning() && (cr = input_.indexOf('\r')) >= 0) {
        const QByteArray line = input_.left(cr);
        // A line without its carriage return stays in input_ until the rest arrives.
        input_.remove(0, cr + 1);
        HandleLine(line);
    }
    // A line without an end that grows without limit is noise.
    if (input_.size() > 65536)
        input_.clear();
}

void LoggerEmulator::HandleLine(const QByteArray &line)
{
    // Every line counts as a command, dropped or refused ones too, and the state's clock catches
    // up before answering.
    ++commands_;
    SyncClock();
    const qsizetype space = line.indexOf(' ');
    // The code is the text before the first space, trimmed: a line "21 0005" has code "21".
    const QByteArray code = (space < 0 ? line : line.left(space)).trimmed();
    QByteArray answer;
    // Checked in fixed order: drop, refuse, foreign answer, then the normal answer with block and
    // garble faults. A count is used up by one line, while a code list applies to every line with
    // that code; a dropped line gets no answer.
    if (faults_.dropNext > 0 || faults_.dropCodes.contains(code)) {
        if (faults_.dropNext > 0)
            --faults_.dropNext;
    } else if (faults_.refuseNext > 0 || faults_.refuseCodes.contains(code)) {
        if (faults_.refuseNext > 0)
            --faults_.refuseNext;
        answer = "ERR\r";
    } else if (faults_.foreignNext > 0) {
        --faults_.foreignNext;
        // A well-formed answer, but to a command that was not sent.
        answer = state_.Handle(code == "49" ? "50 " : "49 ");
    } else {
        answer = ApplyFaults(code, state_.Handle(line));
    }
    // CommandHandled is emitted for every line, with an empty answer when dropped.
    if (!answer.isEmpty())
        Queue(answer);
    emit CommandHandled(line, answer);
}

QByteArray LoggerEmulator::ApplyFaults(const QByteArray &code, QByteArray answer)
{
    // Only an answer starting with its own code and a space is shortened; anything else passes
    // through.
    if (IsBlockCode(code) && faults_.shortBlockNext > 0 && answer.startsWith(code + ' ')) {
        --faults_.shortBlockNext;
        // Drop the last record, keeping the block's own ending style.
        QByteArray body = answer.mid(code.size() + 1);
        body.chop(1); // carriage return
        const bool trailing = body.endsWith(',');
        if (trailing)
            body.chop(1);
        const qsizetype comma = body.lastIndexOf(',');
        body = comma < 0 ? QByteArray() : body.left(comma);
        if (trailing && !body.isEmpty())
            body += ',';
        answer = code + ' ' + body + '\r';
    }
    if ((faults_.garbleNext > 0 || faults_.garbleCodes.contains(code)) && answer.startsWith(code)) {
        if (faults_.garbleNext > 0)
            --faults_.garbleNext;
        // With the first character replaced by '?', the answer no longer starts with its code.
        answer[0] = '?';
    }
    return answer;
}

void LoggerEmulator::Queue(const QByteArray &answer)
{
    qint64 at = elapsed_.nsecsElapsed() + qint64(faults_.latencyMs) * 1000000;
    // At least one piece, at most one per byte, so no piece is empty: 10 bytes in 3 pieces go as
    // 3, 3 and 4 bytes, each pieceGapMs after the one before.
    const int pieces = std::max(1, std::min<int>(faults_.pieces, static_cast<int>(answer.size())));
    const qsizetype size = answer.size() / pieces;
    for (int i = 0; i < pieces; ++i) {
        const qsizetype from = i * size;
        const qsizetype len = i + 1 == pieces ? answer.size() - from : size;
        queue_.push_back(Segment{answer.mid(from, len), at});
        at += qint64(faults_.pieceGapMs) * 1000000;
    }
    // Pumped at once, so an answer already due goes out without waiting for the timer.
    Pump();
}

void LoggerEmulator::Pump()
{
    if (!IsRunning())
        return;
    // Ten bit times per byte: at 115200 baud, 10 * 1000000000 / 115200 gives 86805 ns per byte.
    const qint64 byteNs = options_.baud > 0 ? 10LL * 1000000000LL / options_.baud : 0;
    while (!queue_.empty()) {
        const qint64 now = elapsed_.nsecsElapsed();
        Segment &seg = queue_.front();
        if (now < seg.notBeforeNs) {
            // Waits at least 1 ms, rounding the remaining time down; the loop checks again on
            // waking.
            pumpTimer_.start(static_cast<int>(std::max<qint64>(1, (seg.notBeforeNs - now) / 1000000)));
            return;
        }
        qsizetype allowed = seg.bytes.size();
        if (options_.throttle && byteNs > 0) {
            // A line that was idle (or waiting for this piece) banks no credit;
            // a busy one sends what its time allows.
            if (lineFreeNs_ < seg.notBeforeNs)
                lineFreeNs_ = seg.notBeforeNs;
            // Bytes are allowed for the time the line has been free: 1 ms at 86805 ns per byte
            // allows 11 bytes.
            allowed = std::min<qsizetype>(allowed, static_cast<qsizetype>((now - lineFreeNs_) / byteNs));
            if (allowed == 0) {
                pumpTimer_.start(1);
                return;
            }
        }
        // Never writes past the unplug point, so the cut falls exactly at that byte count.
        if (faults_.unplugAfterBytes >= 0)
            allowed = std::min<qsizetype>(allowed, static_cast<qsizetype>(faults_.unplugAfterBytes - bytesSent_));
        if (allowed <= 0) {
            Stop();
            return;
        }
        const ssize_t n = ::write(master_, seg.bytes.constData(), static_cast<size_t>(allowed));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The pty is full (nobody reads it yet): try again shortly.
            pumpTimer_.start(2);
            return;
        }
        bytesSent_ += n;
        if (options_.throttle && byteNs > 0)
            lineFreeNs_ += n * byteNs;
        // After a partial write the rest of the segment stays in front for the next round.
        seg.bytes.remove(0, n);
        if (seg.bytes.isEmpty())
            queue_.pop_front();
        // Reaching the unplug point stops the emulator, which looks to the client like a pulled
        // cable.
        if (faults_.unplugAfterBytes >= 0 && bytesSent_ >= faults_.unplugAfterBytes) {
            Stop();
            return;
        }
    }
}
