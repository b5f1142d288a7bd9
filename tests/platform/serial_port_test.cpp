// The serial port over real pseudo-terminals: the test holds the master side.

#include "platform/serial_port.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

class Pty
{
public:
    Pty()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        char name[128] = {};
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 && ::ptsname_r(master_, name, sizeof name) == 0)
            path_ = QString::fromLocal8Bit(name);
    }
    ~Pty() { CloseMaster(); }
    QString Path() const { return path_; }
    void Send(const QByteArray &bytes) { ASSERT_EQ(::write(master_, bytes.constData(), bytes.size()), bytes.size()); }
    QByteArray Receive(qsizetype expected)
    {
        QByteArray got;
        QDeadlineTimer deadline(5000);
        while (got.size() < expected && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            else
                QThread::msleep(1);
        }
        return got;
    }
    void CloseMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    QString path_;
};

// Polls as the engine does until `count` bytes have been read or 5 s passed.
QByteArray ReadPolled(ISerialPort &port, qsizetype count)
{
    QByteArray got;
    QDeadlineTimer deadline(5000);
    while (got.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (port.BytesWaiting() > 0)
            got += port.ReadAll();
        if (port.Error() != SerialPortError::None)
            break;
        QThread::msleep(1);
    }
    return got;
}

TEST(SerialPort, WritesReadsAndDiscardsOverAPty)
{
    Pty pty;
    ASSERT_FALSE(pty.Path().isEmpty());
    auto port = CreateSerialPort();
    ASSERT_TRUE(port->Open(pty.Path())) << port->ErrorText().toStdString();
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(port->Error(), SerialPortError::None);

    // One byte per write, as the engine sends; CR must pass untranslated.
    for (char c : QByteArray("42 \r"))
        ASSERT_TRUE(port->Write(QByteArray(1, c)));
    EXPECT_EQ(pty.Receive(4), QByteArray("42 \r"));

    pty.Send("42 0");
    pty.Send("1\r");
    EXPECT_EQ(ReadPolled(*port, 6), QByteArray("42 01\r"));
    EXPECT_EQ(port->BytesWaiting(), 0);
    EXPECT_TRUE(port->ReadAll().isEmpty());

    // Input that arrived before a command goes out is dropped.
    pty.Send("stale\r");
    QThread::msleep(20);
    ASSERT_TRUE(port->DiscardInput());
    EXPECT_EQ(port->BytesWaiting(), 0);
    pty.Send("00 X\r");
    EXPECT_EQ(ReadPolled(*port, 5), QByteArray("00 X\r"));

    port->Close();
    EXPECT_FALSE(port->IsOpen());
}

TEST(SerialPort, OpenDiscardsWhatWasWaiting)
{
    Pty pty;
    auto port = CreateSerialPort();
    ASSERT_TRUE(port->Open(pty.Path()));
    port->Close();
    pty.Send("noise before open");
    ASSERT_TRUE(port->Open(pty.Path()));
    EXPECT_EQ(port->BytesWaiting(), 0);
}

TEST(SerialPort, FailedOpenIsAnErrorNotACrash)
{
    auto port = CreateSerialPort();
    for (const QString &path : {QStringLiteral("/dev/does-not-exist-vn480"), QString()}) {
        EXPECT_FALSE(port->Open(path));
        EXPECT_EQ(port->Error(), SerialPortError::OpenFailed);
        EXPECT_FALSE(port->IsOpen());
        EXPECT_FALSE(port->ErrorText().isEmpty());
        port->ClearError();
        EXPECT_EQ(port->Error(), SerialPortError::None);
    }
    // Every operation on the closed port reports an error, none blocks.
    EXPECT_EQ(port->BytesWaiting(), 0);
    EXPECT_EQ(port->Error(), SerialPortError::NotOpen);
    port->ClearError();
    EXPECT_FALSE(port->Write("42 \r"));
    EXPECT_EQ(port->Error(), SerialPortError::NotOpen);
    port->ClearError();
    EXPECT_FALSE(port->DiscardInput());
    EXPECT_NE(port->Error(), SerialPortError::None);
}

// The device going away while the port is open: the next operation reports it
// and the port closes itself (no error storm, no hang).
TEST(SerialPort, VanishedPtyIsAPortError)
{
    struct Case {
        const char *what;
        bool runEventsFirst; // let the port's own notifier see the hang-up first
        int operation;       // 0 bytes waiting, 1 read, 2 write, 3 discard
    };
    const Case cases[] = {
        {"bytes waiting", false, 0}, {"read", false, 1}, {"write", false, 2}, {"discard", false, 3},
        {"bytes waiting after events", true, 0}, {"write after events", true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto pty = std::make_unique<Pty>();
        auto port = CreateSerialPort();
        ASSERT_TRUE(port->Open(pty->Path()));
        pty->Send("partial");
        pty->CloseMaster();
        if (c.runEventsFirst) {
            for (int i = 0; i < 20; ++i) {
                QCoreApplication::processEvents();
                QThread::msleep(1);
            }
        }
        bool ok = true;
        // Reading may still return what was buffered before the hang-up; the
        // error shows by the second look at the latest.
        for (int attempt = 0; attempt < 3 && port->Error() == SerialPortError::None; ++attempt) {
            switch (c.operation) {
            case 0: port->BytesWaiting(); (void)port->ReadAll(); break;
            case 1: (void)port->ReadAll(); break;
            case 2: ok = port->Write("4") && port->Write(QByteArray(64, 'x')); break;
            case 3: ok = port->DiscardInput(); break;
            }
        }
        EXPECT_NE(port->Error(), SerialPortError::None);
        EXPECT_FALSE(port->IsOpen());
        (void)ok;
        // The error stays until cleared; nothing more happens afterwards.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        port->ClearError();
        EXPECT_EQ(port->BytesWaiting(), 0);
        EXPECT_EQ(port->Error(), SerialPortError::NotOpen);
    }
}

// A tty whose serial flags live in memory: what the port reads and writes through them.
struct FakeTtyFlags
{
    int flags = 0;
    std::vector<int> writes;
    TtyLowLatencyAccess Access()
    {
        TtyLowLatencyAccess a;
        a.Applies = [](const QString &) { return true; };
        a.ReadFlags = [this](int fd) -> std::optional<int> {
            EXPECT_GE(fd, 0);
            return flags;
        };
        a.WriteFlags = [this](int, int f) {
            writes.push_back(f);
            flags = f;
            return true;
        };
        return a;
    }
};

TEST(SerialPort, LowLatencyWhileOpenThenThePreviousFlagsAgain)
{
    constexpr int Other = 0x40; // some other flag of the tty, kept throughout
    const struct {
        const char *what;
        std::function<void(std::unique_ptr<QtSerialPort> &, Pty &)> close;
    } closings[] = {
        {"Close", [](std::unique_ptr<QtSerialPort> &port, Pty &) { port->Close(); }},
        {"destroyed while open", [](std::unique_ptr<QtSerialPort> &port, Pty &) { port.reset(); }},
        {"opened again", [](std::unique_ptr<QtSerialPort> &port, Pty &pty) {
             ASSERT_TRUE(port->Open(pty.Path()));
             port->Close();
         }},
        {"device lost", [](std::unique_ptr<QtSerialPort> &port, Pty &pty) {
             pty.CloseMaster();
             for (int i = 0; i < 3 && port->IsOpen(); ++i)
                 (void)port->Write(QByteArray(64, 'x'));
             EXPECT_FALSE(port->IsOpen());
         }},
    };
    for (const auto &c : closings) {
        SCOPED_TRACE(c.what);
        Pty pty;
        FakeTtyFlags tty;
        tty.flags = Other;
        auto port = std::make_unique<QtSerialPort>(tty.Access());
        ASSERT_TRUE(port->Open(pty.Path()));
        EXPECT_EQ(tty.flags, Other | TtyLowLatencyFlag);
        c.close(port, pty);
        EXPECT_EQ(tty.flags, Other) << "the tty keeps low latency after we let it go";
        EXPECT_EQ(tty.writes.back(), Other);
    }

    // A tty that already had low latency is left exactly as it was.
    Pty pty;
    FakeTtyFlags tty;
    tty.flags = Other | TtyLowLatencyFlag;
    QtSerialPort port(tty.Access());
    ASSERT_TRUE(port.Open(pty.Path()));
    port.Close();
    EXPECT_TRUE(tty.writes.empty());
    EXPECT_EQ(tty.flags, Other | TtyLowLatencyFlag);
}

TEST(SerialPort, FactoryCanBeReplacedAndRestored)
{
    int made = 0;
    SetSerialPortFactory([&made]() -> std::unique_ptr<ISerialPort> {
        ++made;
        return std::make_unique<QtSerialPort>();
    });
    auto a = CreateSerialPort();
    EXPECT_EQ(made, 1);
    SetSerialPortFactory({});
    auto b = CreateSerialPort();
    EXPECT_EQ(made, 1);
    EXPECT_NE(dynamic_cast<QtSerialPort *>(b.get()), nullptr);
}

} // namespace
