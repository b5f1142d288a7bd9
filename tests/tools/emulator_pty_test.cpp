// The emulator in-process on the test's event loop, reached through the
// platform serial port over its pseudo-terminal, as the controller reaches it.

#include "logger_emulator.h"

#include "platform/bridge_driver.h"
#include "platform/serial_port.h"
#include "support/temp_runtime_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class EmulatorOverPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
    }
    void TearDown() override
    {
        port_.reset();
        emulator_.reset();
    }

    void StartEmulator(bool throttle = false)
    {
        EmulatorOptions options;
        options.throttle = throttle;
        options.followClock = false;
        emulator_ = std::make_unique<LoggerEmulator>(options);
        QString error;
        ASSERT_TRUE(emulator_->Start(&error)) << error.toStdString();
        port_ = CreateSerialPort();
        ASSERT_TRUE(port_->Open(emulator_->PortPath())) << port_->ErrorText().toStdString();
    }

    // Sends a command byte by byte and polls until the carriage return or the
    // deadline; returns the pieces as they were read.
    QList<QByteArray> Ask(const QByteArray &command, int deadlineMs = 5000)
    {
        for (char c : command)
            EXPECT_TRUE(port_->Write(QByteArray(1, c)));
        return Collect(deadlineMs);
    }

    QList<QByteArray> Collect(int deadlineMs)
    {
        QList<QByteArray> pieces;
        QByteArray all;
        QDeadlineTimer deadline(deadlineMs);
        while (!all.contains('\r') && !deadline.hasExpired() && port_->Error() == SerialPortError::None) {
            QCoreApplication::processEvents();
            if (port_->BytesWaiting() > 0) {
                const QByteArray got = port_->ReadAll();
                pieces << got;
                all += got;
            } else {
                QThread::msleep(1);
            }
        }
        return pieces;
    }

    static QByteArray Joined(const QList<QByteArray> &pieces) { return pieces.join(); }

    TempRuntimeDir runtime_;
    std::unique_ptr<LoggerEmulator> emulator_;
    std::unique_ptr<ISerialPort> port_;
};

TEST_F(EmulatorOverPty, RegistersABridgeAndAnswersEachFamily)
{
    StartEmulator();
    // The bridge is visible to the driver, with its pty in the port table.
    const std::vector<VirtualBridge> bridges = ScanVirtualBridges();
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_TRUE(bridges[0].serial.contains(QLatin1String("ZEB")));
    EXPECT_EQ(bridges[0].port, emulator_->PortPath());
    EXPECT_EQ(bridges[0].file, emulator_->BridgeFile());

    EXPECT_EQ(Joined(Ask("00 \r")), QByteArray("00 VN480-aTH15\r"));
    EXPECT_EQ(Joined(Ask("46 41422020\r")), QByteArray("46\r"));
    EXPECT_EQ(Joined(Ask("47 \r")), QByteArray("47 41422020\r"));
    emulator_->State().Preload(RunProfile{false, 0, 10, 1500, false});
    const QByteArray block = Joined(Ask("24 000103E8\r"));
    EXPECT_EQ(block.size(), 3 + 1000 * 9 + 1);
    EXPECT_TRUE(block.startsWith("24 "));
    EXPECT_EQ(Joined(Ask("99 \r")), QByteArray("ERR\r"));

    const QString file = emulator_->BridgeFile();
    emulator_->Stop();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(ScanVirtualBridges().empty());
}

TEST_F(EmulatorOverPty, Faults)
{
    StartEmulator();
    EmulatorFaults &f = emulator_->Faults();

    f.pieces = 3;
    f.pieceGapMs = 20;
    const QList<QByteArray> pieces = Ask("00 \r");
    EXPECT_EQ(Joined(pieces), QByteArray("00 VN480-aTH15\r"));
    EXPECT_GE(pieces.size(), 2);
    f.pieces = 1;

    f.refuseNext = 1;
    EXPECT_EQ(Joined(Ask("42 \r")), QByteArray("ERR\r"));
    EXPECT_EQ(Joined(Ask("42 \r")), QByteArray("42 00\r"));
    f.refuseCodes = {"47"};
    EXPECT_EQ(Joined(Ask("47 \r")), QByteArray("ERR\r"));
    EXPECT_EQ(Joined(Ask("47 \r")), QByteArray("ERR\r"));
    f.refuseCodes.clear();

    f.dropNext = 1;
    EXPECT_TRUE(Ask("42 \r", 150).isEmpty());
    EXPECT_EQ(Joined(Ask("42 \r")), QByteArray("42 00\r"));

    f.garbleNext = 1;
    const QByteArray garbled = Joined(Ask("42 \r"));
    EXPECT_TRUE(garbled.endsWith(" 00\r"));
    EXPECT_FALSE(garbled.contains("42 "));

    f.foreignNext = 1;
    EXPECT_EQ(Joined(Ask("42 \r")), QByteArray("49 00\r"));

    emulator_->State().Preload(RunProfile{false, 0, 10, 10, false});
    f.shortBlockNext = 1;
    EXPECT_EQ(Joined(Ask("24 0001000A\r")).count(','), 9);
    EXPECT_EQ(Joined(Ask("24 0001000A\r")).count(','), 10);

    f.latencyMs = 120;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Joined(Ask("42 \r")), QByteArray("42 00\r"));
    EXPECT_GE(clock.elapsed(), 120);
}

TEST_F(EmulatorOverPty, UnplugAfterBytesRemovesTheBridgeAndFailsThePort)
{
    StartEmulator();
    QSignalSpy unplugged(emulator_.get(), &LoggerEmulator::Unplugged);
    emulator_->Faults().unplugAfterBytes = 5;
    const QString file = emulator_->BridgeFile();
    const QList<QByteArray> got = Ask("00 \r", 2000);
    EXPECT_LE(Joined(got).size(), 5);
    EXPECT_FALSE(emulator_->IsRunning());
    EXPECT_EQ(unplugged.count(), 1);
    EXPECT_FALSE(QFile::exists(file));
    // The controller's side sees a port error at its next look, and no hang.
    for (int i = 0; i < 3 && port_->Error() == SerialPortError::None; ++i) {
        port_->BytesWaiting();
        port_->ReadAll();
    }
    EXPECT_NE(port_->Error(), SerialPortError::None);
    EXPECT_FALSE(port_->IsOpen());
}

// The throttle keeps answers to the line's pace: a 1000-record block never
// arrives faster than its bytes take at 115200 baud (10 bits a byte).
TEST_F(EmulatorOverPty, ThrottleKeepsToTheLinePace)
{
    StartEmulator(true);
    emulator_->State().Preload(RunProfile{false, 0, 10, 1000, false});
    QElapsedTimer clock;
    clock.start();
    // A generous deadline: only the lower bound on the time is the point here.
    const QByteArray block = Joined(Ask("24 000103E8\r", 60000));
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(block.size(), 9004);
    EXPECT_GE(elapsed, 9004LL * 10 * 1000 / 115200 - 5);
    EXPECT_EQ(emulator_->BytesSent(), 9004);
}

} // namespace
