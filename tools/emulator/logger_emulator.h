#pragma once
// The emulated logger on a pseudo-terminal. The controller opens the pty's
// device (announced as a virtual bridge) exactly as it opens a real bridge's
// tty; the emulator reads commands on the master side and answers them from
// its LoggerState, at the pace of the real line and with the faults asked for.
//
// Runs on the event loop of the thread that owns it (a QSocketNotifier on the
// master), so tests can run it in-process beside the controller.

#include "logger_state.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

class QSocketNotifier;

struct EmulatorFaults
{
    int latencyMs = 0;          // before each answer
    int pieces = 1;             // each answer in this many pieces...
    int pieceGapMs = 5;         // ...this far apart
    int refuseNext = 0;         // refuse ("ERR") the next N commands
    QSet<QByteArray> refuseCodes; // always refuse these codes
    int dropNext = 0;           // give no answer to the next N commands
    QSet<QByteArray> dropCodes;
    int garbleNext = 0;         // echo a garbled code in the next N answers
    QSet<QByteArray> garbleCodes;
    int foreignNext = 0;        // answer the next N commands with another command's answer
    int shortBlockNext = 0;     // the next N block answers lack their last record
    qint64 unplugAfterBytes = -1; // pull the plug once this many answer bytes went out
};

struct EmulatorOptions
{
    bool throttle = true;       // answers leave at the line's pace
    int baud = 115200;          // 10 bits a byte on the wire
    bool registerBridge = true; // announce the pty as a virtual bridge
    QString serial = QStringLiteral("ZEB0E001");
    QString description = QStringLiteral("VN480-TH emulator");
    int number = 0;             // declared port number, 0 to let the driver choose
    bool followClock = true;    // the logger's clock runs with real time
};

class LoggerEmulator : public QObject
{
    Q_OBJECT
public:
    explicit LoggerEmulator(EmulatorOptions options = {}, QObject *parent = nullptr);
    ~LoggerEmulator() override;

    // Opens the pty and registers the bridge. False with a message on failure.
    bool Start(QString *error = nullptr);
    // Pulls the plug: removes the bridge file and closes the pty.
    void Stop();
    bool IsRunning() const { return master_ >= 0; }

    QString PortPath() const { return slavePath_; }
    QString BridgeFile() const { return bridgeFile_; }
    LoggerState &State() { return state_; }
    EmulatorFaults &Faults() { return faults_; }
    const EmulatorOptions &Options() const { return options_; }

    qint64 BytesSent() const { return bytesSent_; }
    qint64 BytesReceived() const { return bytesReceived_; }
    int CommandsReceived() const { return commands_; }
    // True while answers are still queued for the line.
    bool Busy() const { return !queue_.empty(); }

signals:
    // One command line received (without its carriage return) and what was queued for it (empty: none).
    void CommandHandled(const QByteArray &line, const QByteArray &answer);
    void Unplugged();

private:
    struct Segment {
        QByteArray bytes;
        qint64 notBeforeNs = 0;
    };

    void OnReadable();
    void HandleLine(const QByteArray &line);
    QByteArray ApplyFaults(const QByteArray &code, QByteArray answer);
    void Queue(const QByteArray &answer);
    void Pump();
    bool RegisterBridge(QString *error);
    void SyncClock();

    EmulatorOptions options_;
    EmulatorFaults faults_;
    LoggerState state_;

    int master_ = -1;
    int holdSlave_ = -1; // keeps the pty from hanging up while no controller has it open
    QString slavePath_;
    QString bridgeFile_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray input_;

    QTimer pumpTimer_;
    QElapsedTimer elapsed_;
    std::deque<Segment> queue_;
    qint64 lineFreeNs_ = 0;
    qint64 syncedMs_ = 0;

    qint64 bytesSent_ = 0;
    qint64 bytesReceived_ = 0;
    int commands_ = 0;
};
