#include "platform/serial_port.h"

#include <QFileInfo>
#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif
#include <QFile>
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {

SerialPortFactory &InstalledFactory()
{
    static SerialPortFactory factory;
    return factory;
}

#ifdef Q_OS_LINUX
// A tty served by the kernel's FTDI driver (ftdi_sio), looked up through sysfs.
bool IsFtdiTty(const QString &path)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString name = QFileInfo(device).fileName();
    const QString driver = QFileInfo(QStringLiteral("/sys/class/tty/%1/device/driver").arg(name)).canonicalFilePath();
    return QFileInfo(driver).fileName() == QLatin1String("ftdi_sio");
}

static_assert(TtyLowLatencyFlag == ASYNC_LOW_LATENCY);
#endif

} // namespace

TtyLowLatencyAccess TtyLowLatencyAccess::System()
{
    TtyLowLatencyAccess access;
#ifdef Q_OS_LINUX
    access.Applies = IsFtdiTty;
    access.ReadFlags = [](int fd) -> std::optional<int> {
        serial_struct info{};
        if (::ioctl(fd, TIOCGSERIAL, &info) != 0)
            return std::nullopt;
        return info.flags;
    };
    access.WriteFlags = [](int fd, int flags) {
        serial_struct info{};
        if (::ioctl(fd, TIOCGSERIAL, &info) != 0)
            return false;
        info.flags = flags;
        return ::ioctl(fd, TIOCSSERIAL, &info) == 0;
    };
#endif
    return access;
}

std::unique_ptr<ISerialPort> CreateSerialPort()
{
    if (InstalledFactory())
        return InstalledFactory()();
    return std::make_unique<QtSerialPort>();
}

void SetSerialPortFactory(SerialPortFactory factory)
{
    InstalledFactory() = std::move(factory);
}

SerialPortFactory InstalledSerialPortFactory()
{
    return InstalledFactory();
}

QtSerialPort::QtSerialPort(TtyLowLatencyAccess lowLatency)
    : port_(std::make_unique<QSerialPort>()), lowLatency_(std::move(lowLatency))
{
    Configure();
    // A hang-up can be noticed by the port's own notifiers while events run
    // (inside a wait). Close at once: QSerialPort keeps raising the error for
    // as long as the dead descriptor stays open.
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(), [this](QSerialPort::SerialPortError e) {
        switch (e) {
        case QSerialPort::ResourceError:
            Fail(SerialPortError::DeviceLost, port_->errorString());
            break;
        case QSerialPort::ReadError:
            Fail(SerialPortError::ReadFailed, port_->errorString());
            break;
        case QSerialPort::WriteError:
            Fail(SerialPortError::WriteFailed, port_->errorString());
            break;
        default:
            break;
        }
    }, Qt::QueuedConnection);
}

QtSerialPort::~QtSerialPort()
{
    ClosePort();
}

void QtSerialPort::Configure()
{
    port_->setBaudRate(115200);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (port_->isOpen()) {
        // A pseudo-terminal has no modem lines: switching RTS off fails there
        // ("inappropriate ioctl"), and that is no reason to fail the port.
        port_->setRequestToSend(false);
        port_->clearError();
    }
}

void QtSerialPort::Fail(SerialPortError error, const QString &text)
{
    // The first error of an operation is the one reported.
    if (error_ == SerialPortError::None) {
        error_ = error;
        errorText_ = text;
    }
    ClosePort();
    port_->clearError();
}

bool QtSerialPort::Open(const QString &path)
{
    ClosePort();
    port_->clearError();
    error_ = SerialPortError::None;
    errorText_.clear();

    if (path.isEmpty()) {
        Fail(SerialPortError::OpenFailed, QStringLiteral("no device for this port"));
        return false;
    }
#ifdef Q_OS_UNIX
    // Two programs must never talk to one logger at once. The lock is taken on a descriptor of
    // our own before QSerialPort touches the device (its open sets the line up, which would
    // disturb a transfer under way), and it holds also against a program running as root,
    // which TIOCEXCL and lock files do not.
    lockFd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(lockFd_);
        lockFd_ = -1;
        if (held) {
            Fail(SerialPortError::InUse, QStringLiteral("another program is using this port"));
            return false;
        }
    }
#endif
    port_->setPortName(path);
    if (!port_->open(QIODevice::ReadWrite)) {
        // QSerialPort locks the device and sets it exclusive: a port another program holds
        // fails with a permission error about the lock or a busy device.
        const QString text = port_->errorString();
        const bool held = port_->error() == QSerialPort::PermissionError
            && (text.contains(QLatin1String("lock"), Qt::CaseInsensitive)
                || text.contains(QLatin1String("busy"), Qt::CaseInsensitive));
        Fail(held ? SerialPortError::InUse : SerialPortError::OpenFailed, text);
        return false;
    }
    Configure();
    RequestLowLatency(path);
    // Whatever the device sent before we listened belongs to no command.
    if (!port_->clear(QSerialPort::Input)) {
        Fail(SerialPortError::DiscardFailed, port_->errorString());
        return false;
    }
    return true;
}

// Best effort: a tty that refuses keeps its normal latency.
void QtSerialPort::RequestLowLatency(const QString &path)
{
    if (!lowLatency_.Applies || !lowLatency_.ReadFlags || !lowLatency_.WriteFlags || !lowLatency_.Applies(path))
        return;
    const int fd = port_->handle();
    const std::optional<int> flags = lowLatency_.ReadFlags(fd);
    if (!flags || (*flags & TtyLowLatencyFlag))
        return;
    if (lowLatency_.WriteFlags(fd, *flags | TtyLowLatencyFlag))
        savedTtyFlags_ = *flags;
}

// Every close goes through here: the tty gets back the flags it had before we changed them.
void QtSerialPort::ClosePort()
{
#ifdef Q_OS_UNIX
    // The lock goes with the port (also after a failed open).
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
#endif
    if (!port_->isOpen())
        return;
    if (savedTtyFlags_ && lowLatency_.WriteFlags)
        (void)lowLatency_.WriteFlags(port_->handle(), *savedTtyFlags_);
    savedTtyFlags_.reset();
    port_->close();
}

void QtSerialPort::Close()
{
    ClosePort();
    port_->clearError();
}

bool QtSerialPort::IsOpen() const
{
    return port_->isOpen();
}

void QtSerialPort::ClearError()
{
    error_ = SerialPortError::None;
    errorText_.clear();
    port_->clearError();
}

// True when the port reported a failure during the last call; the port is closed then.
bool QtSerialPort::CheckPortError(SerialPortError kind)
{
    const QSerialPort::SerialPortError e = port_->error();
    switch (e) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError: // a zero-time wait that found nothing
    case QSerialPort::UnsupportedOperationError:
        port_->clearError();
        return false;
    case QSerialPort::ResourceError:
        Fail(SerialPortError::DeviceLost, port_->errorString());
        return true;
    default:
        Fail(kind, port_->errorString());
        return true;
    }
}

// Moves what the device has received into the port's buffer, without blocking.
void QtSerialPort::PullFromDevice()
{
    if (port_->bytesAvailable() > 0)
        return;
#ifdef Q_OS_UNIX
    // Ask the descriptor first: a zero-time wait that finds nothing counts as
    // an error in QSerialPort, and the engine looks every millisecond.
    pollfd pfd{};
    pfd.fd = port_->handle();
    pfd.events = POLLIN;
    if (pfd.fd < 0 || ::poll(&pfd, 1, 0) <= 0)
        return;
#endif
    port_->waitForReadyRead(0);
    CheckPortError(SerialPortError::ReadFailed);
}

qint64 QtSerialPort::BytesWaiting()
{
    if (error_ != SerialPortError::None)
        return 0;
    if (!port_->isOpen()) {
        Fail(SerialPortError::NotOpen, QStringLiteral("port not open"));
        return 0;
    }
    PullFromDevice();
    return port_->isOpen() ? port_->bytesAvailable() : 0;
}

QByteArray QtSerialPort::ReadAll()
{
    if (error_ != SerialPortError::None)
        return {};
    if (!port_->isOpen()) {
        Fail(SerialPortError::NotOpen, QStringLiteral("port not open"));
        return {};
    }
    PullFromDevice();
    if (!port_->isOpen())
        return {};
    QByteArray bytes = port_->readAll();
    if (CheckPortError(SerialPortError::ReadFailed))
        return {};
    return bytes;
}

bool QtSerialPort::DiscardInput()
{
    if (error_ != SerialPortError::None)
        return false;
    if (!port_->isOpen()) {
        Fail(SerialPortError::NotOpen, QStringLiteral("port not open"));
        return false;
    }
    // A hang-up shows itself as readable end-of-line; look once so it is not
    // discarded unnoticed.
    PullFromDevice();
    if (!port_->isOpen())
        return false;
    if (!port_->clear(QSerialPort::Input)) {
        Fail(SerialPortError::DiscardFailed, port_->errorString());
        return false;
    }
    return true;
}

bool QtSerialPort::Write(const QByteArray &bytes)
{
    if (error_ != SerialPortError::None)
        return false;
    if (!port_->isOpen()) {
        Fail(SerialPortError::NotOpen, QStringLiteral("port not open"));
        return false;
    }
    if (port_->write(bytes) != bytes.size()) {
        Fail(SerialPortError::WriteFailed, port_->errorString());
        return false;
    }
    // Hand the bytes to the device now, not at the next turn of the event loop;
    // what the device cannot take yet stays queued for the write notifier.
    port_->flush();
    return !CheckPortError(SerialPortError::WriteFailed);
}
