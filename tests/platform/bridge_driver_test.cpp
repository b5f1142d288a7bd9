// The bridge driver's virtual bridges and port table, on a real folder.
// Real USB bridges, if this machine has any, come first in the list; the tests
// look past them.

#include "platform/bridge_driver.h"
#include "platform/usb_bridges.h"
#include "support/temp_runtime_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private runtime folder for the bridge folder, restored afterwards.
class BridgeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        QString error;
        ASSERT_TRUE(EnsureVirtualBridgeFolder(&error)) << error.toStdString();
        folder_ = VirtualBridgeFolder();
        realCount_ = static_cast<int>(EnumerateUsbBridges().size());
    }
    QString Write(const QString &name, const QByteArray &text)
    {
        const QString path = folder_ + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
    QByteArray Read(const QString &name)
    {
        QFile f(folder_ + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempRuntimeDir runtime_;
    QString folder_;
    int realCount_ = 0;
};

TEST(VirtualBridgeFolderPath, FollowsTheRuntimeFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(VirtualBridgeFolder(), QStringLiteral("/run/user/4242/vn480-th/bridges"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(VirtualBridgeFolder(), QStringLiteral("/tmp/vn480-th-%1/bridges").arg(::getuid()));
    if (had)
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(VirtualBridgeFile, Parsing)
{
    struct Case {
        const char *text;
        bool accepted;
        const char *serial;
        const char *port;
        int number;
    };
    const Case cases[] = {
        {"serial=ZEB1\nport=/dev/pts/3\n", true, "ZEB1", "/dev/pts/3", 0},
        {"serial = ZEB1 \r\nport=/dev/pts/3\r\nnumber=7\r\n", true, "ZEB1", "/dev/pts/3", 7},
        {"colour=blue\nserial=ZEB2\nport=/dev/ttyS0\nnumber=x\n", true, "ZEB2", "/dev/ttyS0", 0},
        {"serial=ZEB1\nnumber=0\nport=/dev/pts/1", true, "ZEB1", "/dev/pts/1", 0},
        {"port=/dev/pts/3\n", false, "", "", 0},
        {"serial=ZEB1\n", false, "", "", 0},
        {"serial=\nport=/dev/pts/3\n", false, "", "", 0},
        {"", false, "", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray text(c.text);
        VirtualBridge b;
        EXPECT_EQ(ParseVirtualBridge(text, b), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(b.serial, QString::fromLatin1(c.serial));
            EXPECT_EQ(b.port, QString::fromLatin1(c.port));
            EXPECT_EQ(b.number, c.number);
        }
    }
    // A NUL inside the serial number is removed, the rest kept in order.
    VirtualBridge b;
    static const char raw[] = "serial=Z\0EB\0""9\nport=/dev/pts/2\n";
    const QByteArray withNul(raw, sizeof raw - 1);
    ASSERT_TRUE(ParseVirtualBridge(withNul, b));
    EXPECT_EQ(b.serial, QStringLiteral("ZEB9"));
}

TEST(VirtualBridgeNumbers, LowestFreeNumberForEachUndeclaredBridge)
{
    std::vector<VirtualBridge> bridges(4);
    bridges[0].number = 0;
    bridges[1].number = 3; // declared numbers are held before any assignment
    bridges[2].number = 0;
    bridges[3].number = 0;
    AssignVirtualNumbers(bridges, {1, 5});
    EXPECT_EQ(bridges[0].number, 2);
    EXPECT_EQ(bridges[1].number, 3);
    EXPECT_EQ(bridges[2].number, 4);
    EXPECT_EQ(bridges[3].number, 6);
}

TEST_F(BridgeFolder, DriverListsVirtualBridgesWithPortTableAndCbusLog)
{
    Write(QStringLiteral("a.bridge"), "serial=ZEB0A\ndescription=first\nport=/dev/pts/41\n");
    Write(QStringLiteral("b.bridge"), "serial=ZEB0B\nport=/dev/pts/42\nnumber=9\n");
    Write(QStringLiteral("c.bridge"), "serial=NOPORT\n");
    Write(QStringLiteral("d.txt"), "serial=ZEB0D\nport=/dev/pts/44\n");

    IBridgeDriver &driver = BridgeDriver();
    ASSERT_EQ(driver.BridgeCount(), realCount_ + 2);
    const int a = realCount_;
    const int b = realCount_ + 1;
    EXPECT_EQ(driver.BridgeSerialNumber(a), QStringLiteral("ZEB0A"));
    EXPECT_EQ(driver.BridgeDescription(a), QStringLiteral("first"));
    EXPECT_EQ(driver.BridgeSerialNumber(b), QStringLiteral("ZEB0B"));
    EXPECT_EQ(driver.BridgeComPortNumber(b), 9);
    const int numberA = driver.BridgeComPortNumber(a);
    EXPECT_GE(numberA, 1);
    EXPECT_EQ(driver.PortPath(numberA), QStringLiteral("/dev/pts/41"));
    EXPECT_EQ(driver.PortPath(9), QStringLiteral("/dev/pts/42"));
    // Numbers no virtual bridge holds are the kernel's FTDI ttys.
    EXPECT_EQ(driver.PortPath(12), QStringLiteral("/dev/ttyUSB11"));
    EXPECT_TRUE(driver.PortPath(0).isEmpty());

    // Out of range: empty texts, port 0, no effect.
    EXPECT_TRUE(driver.BridgeSerialNumber(b + 1).isEmpty());
    EXPECT_TRUE(driver.BridgeSerialNumber(-1).isEmpty());
    EXPECT_EQ(driver.BridgeComPortNumber(b + 1), 0);
    driver.SetBridgeCbus(b + 1, 1, 1, 1, 1);

    // The pulse: all high, all low; levels count by their lowest bit only.
    driver.SetBridgeCbus(a, 1, 1, 1, 1);
    driver.SetBridgeCbus(a, 0, 0, 0, 0);
    driver.SetBridgeCbus(a, 3, 2, 5, 0);
    EXPECT_EQ(Read(QStringLiteral("a.cbus")), QByteArray("FF\nF0\nF5\n"));
    EXPECT_FALSE(QFile::exists(folder_ + QStringLiteral("/b.cbus")));

    // Unplugging is removing the file.
    QFile::remove(folder_ + QStringLiteral("/a.bridge"));
    EXPECT_EQ(driver.BridgeCount(), realCount_ + 1);
    EXPECT_EQ(driver.BridgeSerialNumber(a), QStringLiteral("ZEB0B"));
}

TEST_F(BridgeFolder, FolderOthersCanWriteIsIgnored)
{
    Write(QStringLiteral("a.bridge"), "serial=ZEB0A\nport=/dev/pts/41\n");
    ASSERT_EQ(ScanVirtualBridges().size(), 1u);
    for (mode_t mode : {mode_t(0770), mode_t(0702), mode_t(0777)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), mode), 0);
        EXPECT_TRUE(ScanVirtualBridges().empty()) << std::oct << mode;
        QString why;
        EXPECT_FALSE(EnsureVirtualBridgeFolder(&why));
        EXPECT_FALSE(why.isEmpty());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), 0755), 0); // readable by others is fine
    EXPECT_EQ(ScanVirtualBridges().size(), 1u);
}

TEST_F(BridgeFolder, FilesAndFoldersOfOtherUsersAreIgnored)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const QString mine = Write(QStringLiteral("mine.bridge"), "serial=ZEB0M\nport=/dev/pts/41\n");
    const QString theirs = Write(QStringLiteral("theirs.bridge"), "serial=ZEB0T\nport=/dev/pts/42\n");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 4242, 4242), 0);
    std::vector<VirtualBridge> found = ScanVirtualBridges();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].serial, QStringLiteral("ZEB0M"));

    ASSERT_EQ(::chown(QFile::encodeName(folder_).constData(), 4242, 4242), 0);
    EXPECT_TRUE(ScanVirtualBridges().empty());
    EXPECT_FALSE(EnsureVirtualBridgeFolder());
    (void)mine;
}

TEST(BridgeDriverInstall, ReplacedAndRestored)
{
    struct Fake : IBridgeDriver {
        int BridgeCount() override { return 7; }
        QString BridgeSerialNumber(int) override { return {}; }
        QString BridgeDescription(int) override { return {}; }
        int BridgeComPortNumber(int) override { return 0; }
        void SetBridgeCbus(int, int, int, int, int) override {}
        QString PortPath(int) override { return {}; }
    } fake;
    SetBridgeDriver(&fake);
    EXPECT_EQ(&BridgeDriver(), &fake);
    SetBridgeDriver(nullptr);
    EXPECT_NE(&BridgeDriver(), &fake);
}

} // namespace
