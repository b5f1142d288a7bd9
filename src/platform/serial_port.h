#pragma once
// The serial line to the logger's USB bridge, as the command engine uses it:
// a polled byte stream with an error state that is read after each operation.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What went wrong in the last operation. Every value except None means the
// port is closed (or was never opened) and the engine reports "ComPortError".
enum class SerialPortError {
    None,
    NotOpen,       // an operation on a port that is not open
    OpenFailed,    // missing device, no permission, already in use
    ReadFailed,
    WriteFailed,
    DiscardFailed,
    DeviceLost,    // hang-up: unplugged bridge, vanished pseudo-terminal
    InUse,         // another program holds the port (the open is exclusive)
};

class ISerialPort
{
public:
    virtual ~ISerialPort() = default;

    // Line settings for the next open (and the open port): 115200 baud, 8 data
    // bits, no parity, 1 stop bit, no flow control, RTS off.
    virtual void Configure() = 0;
    // Opens the device at `path` (a tty or pty path). Input waiting after the
    // open is discarded. False, with error() set, when the port cannot be opened.
    virtual bool Open(const QString &path) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Bytes waiting to be read; looks at the device without blocking.
    virtual qint64 BytesWaiting() = 0;
    // Every byte waiting now (possibly none). Never blocks.
    virtual QByteArray ReadAll() = 0;
    // Drops every byte received and not yet read.
    virtual bool DiscardInput() = 0;
    // Queues the bytes for sending; returns false on a port error.
    virtual bool Write(const QByteArray &bytes) = 0;

    // The error of the last operation; None after a successful one.
    virtual SerialPortError Error() const = 0;
    // A short English description of the last error for diagnostics (empty when none).
    virtual QString ErrorText() const = 0;
    virtual void ClearError() = 0;
};

using SerialPortFactory = std::function<std::unique_ptr<ISerialPort>()>;

// A new, closed port of the installed kind (QtSerialPort unless a factory was installed).
std::unique_ptr<ISerialPort> CreateSerialPort();
// Installs another factory; an empty one restores the default.
void SetSerialPortFactory(SerialPortFactory factory);
// The installed factory, empty when the default is in use.
SerialPortFactory InstalledSerialPortFactory();

// The low-latency flag of a tty (the kernel's FTDI driver holds short answers for up to 16 ms
// without it). The port sets it while open and puts the tty's previous flags back on close.
inline constexpr int TtyLowLatencyFlag = 0x2000;
struct TtyLowLatencyAccess
{
    // True when the tty at `path` is one whose flag is worth setting.
    std::function<bool(const QString &path)> Applies;
    // The serial flags of an open descriptor; nothing when they cannot be read.
    std::function<std::optional<int>(int fd)> ReadFlags;
    std::function<bool(int fd, int flags)> WriteFlags;
    // The kernel's FTDI ttys, through TIOCGSERIAL and TIOCSSERIAL.
    static TtyLowLatencyAccess System();
};

// The port on top of QSerialPort. Closes itself on the first read, write or
// resource error, so a hang-up never turns into a storm of errors.
class QSerialPort;
class QtSerialPort : public ISerialPort
{
public:
    explicit QtSerialPort(TtyLowLatencyAccess lowLatency = TtyLowLatencyAccess::System());
    ~QtSerialPort() override;

    void Configure() override;
    bool Open(const QString &path) override;
    void Close() override;
    bool IsOpen() const override;
    qint64 BytesWaiting() override;
    QByteArray ReadAll() override;
    bool DiscardInput() override;
    bool Write(const QByteArray &bytes) override;
    SerialPortError Error() const override { return error_; }
    QString ErrorText() const override { return errorText_; }
    void ClearError() override;

private:
    void Fail(SerialPortError error, const QString &text);
    bool CheckPortError(SerialPortError kind);
    void PullFromDevice();
    void RequestLowLatency(const QString &path);
    void ClosePort();

    std::unique_ptr<QSerialPort> port_;
    TtyLowLatencyAccess lowLatency_;
    std::optional<int> savedTtyFlags_; // the tty's flags before we set low latency
    int lockFd_ = -1;                   // holds the exclusive lock while the port is open
    SerialPortError error_ = SerialPortError::None;
    QString errorText_;
};
