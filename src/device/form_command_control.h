#pragma once
// The serial command engine: runs one job at a time over the bridge's serial port, one
// command after another, polling for each answer from timers so the user interface never
// blocks. When the job is over it calls the job-end handler, which reads the answers.

#include "device/command_parameter.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class ISerialPort;

// The engine's timing and retry limits, in one place.
namespace EngineLimits {
inline constexpr int PollIntervalMs = 1;       // InputTimer period while a command is in flight
inline constexpr int ComEndDelayMs = 1;        // deferral of the job end to a fresh timer event
inline constexpr int BusyCursorDelayMs = 1000; // busy pointer only for jobs longer than this
inline constexpr int IdleTickLimit = 50;       // silent polls before a time-out
inline constexpr int TimeoutLimit = 5;         // time-outs that give a command up
inline constexpr int ErrorLimit = 20;          // refusals in a job after which one is kept
inline constexpr int PreSendWaitMs = 50;       // settle time before each send
inline constexpr int InterByteWaitMs = 1;      // pause after each byte written
inline constexpr int ReceiveBufferSize = 32766;
// The longest answer taken: a 1000-record block is about 9 KB. A device that streams more
// without a carriage return gives a garbled answer instead of holding the job forever.
inline constexpr int MaxAnswerBytes = 64 * 1024;
inline constexpr int SendBufferSize = 1024;
inline constexpr int HighestPortNumber = 16;   // port numbers 1..16 (connect, CheckComPort)
} // namespace EngineLimits

class Form_CommandControl : public QObject
{
    Q_OBJECT
public:
    explicit Form_CommandControl(QObject *parent = nullptr);
    ~Form_CommandControl() override;

    // Called when a job has ended (the command set's JobEnd).
    void SetJobEndHandler(std::function<void()> handler) { jobEnd_ = std::move(handler); }
    // Shows (true) or clears the busy mouse pointer; unset, the pointer is left alone.
    void SetBusyCursorHandler(std::function<void(bool)> handler) { busyCursor_ = std::move(handler); }

    // Closes the port and configures it for `port_number` (0 becomes 1, also in the caller's variable).
    void Port_Setting(int &port_number);
    // Configures the port for the device at `path` (the bridge's port looked up by its serial
    // number at this moment); `number` is only remembered.
    void Port_SettingPath(const QString &path, int number);
    void Port_Open();
    // True when the last open failed because another program holds the port.
    bool PortInUse() const { return portInUse_; }
    void Port_Close();
    bool PortIsOpen() const;

    void ComStart(std::shared_ptr<Class_CommandParameter> job);
    void ComEntryReset();
    int NumberOfRemainder() const;
    double Input_ProgressRatio() const;
    static QString COMMAND_MESSAGE_TIMEOUT() { return QStringLiteral("TimeOut"); }
    static QString COMMAND_MESSAGE_COMPORT_ERROR() { return QStringLiteral("ComPortError"); }
    int GetInputBufferSize() const { return EngineLimits::ReceiveBufferSize; }
    // The port numbers 1..16 that can be opened.
    std::vector<int> CheckComPort();

    std::shared_ptr<Class_CommandParameter> CurrentJob() const { return currentJob_; }
    // True from ComStart until the job-end handler is called.
    bool Running() const { return running_; }
    // Bytes written and received since the counters were reset (for the wire-time figures).
    qint64 BytesWritten() const { return bytesWritten_; }
    qint64 BytesReceived() const { return bytesReceived_; }
    void ResetByteCounters() { bytesWritten_ = bytesReceived_ = 0; }

    QTimer &InputTimer() { return inputTimer_; }
    QTimer &ComEndTimer() { return comEndTimer_; }
    QTimer &MousePointerTimer() { return mousePointerTimer_; }
    // Paces a command onto the wire: the settle time before it, then one byte per step.
    QTimer &SendTimer() { return sendTimer_; }
    // Stops every timer of the engine: nothing of the job runs any more.
    void StopTimers();

private:
    static void SetTimer(QTimer &timer, int interval);
    void SendCurrentCommand();
    void SendTimerTick();
    void InputTimerTick();
    void ComEndTimerTick();
    void MousePointerTimerTick();
    bool NextCommand();
    // True (and the job failed with "ComPortError") when the port reports an error.
    bool PortFailed();
    void FailPort();
    void EndJob();

    std::unique_ptr<ISerialPort> port_;
    QString portPath_;
    int portNumber_ = 1;
    bool portInUse_ = false;

    QTimer inputTimer_;
    QTimer comEndTimer_;
    QTimer mousePointerTimer_;
    QTimer sendTimer_;
    std::function<void()> jobEnd_;
    std::function<void(bool)> busyCursor_;

    int idleTicks_ = 0;
    int timeoutCount_ = 0;
    int errorCount_ = 0;
    QByteArray inputBuffer_;
    std::shared_ptr<Class_CommandParameter> currentJob_;
    int commandIndex_ = -1;
    std::shared_ptr<Class_CommOneParameter> currentCommand_;

    bool running_ = false;
    bool ending_ = false;   // the job end is armed; no more polling
    bool sending_ = false;  // from the settle time until the last byte's pause has passed
    bool settled_ = false;  // the settle time of the command going out has passed
    QByteArray outBytes_;   // the command going out
    qsizetype outPos_ = 0;  // its next byte
    qint64 bytesWritten_ = 0;
    qint64 bytesReceived_ = 0;
};
