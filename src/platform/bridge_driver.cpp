/*
 * Implements the bridge driver that the rest of the program reaches through BridgeDriver(), unless
 * another driver has been installed in the process-wide slot. SystemBridgeDriver keeps no lasting
 * state: each public call re-enumerates the USB bridges and rescans the virtual bridge folder. Its
 * indices run over the USB bridges first and then the virtual ones. Virtual bridges are read from
 * .bridge files, but only in a folder that passes the ownership and permission checks. Those
 * without a declared port number get the lowest numbers not used by a USB bridge or another
 * virtual one.
 */
#include "platform/bridge_driver.h"

#include "platform/usb_bridges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A .bridge file is a handful of short lines; anything larger is not one.
constexpr qint64 MaxBridgeFileSize = 64 * 1024;

// Compares with the real user id of this process; both folders and bridge files must pass.
bool OwnedByUser(const struct stat &st)
{
    return st.st_uid == ::getuid();
}

// The folder counts only when it is ours and nobody else can plant files in it.
bool FolderIsTrusted(const QString &folder, QString *why)
{
    // stat follows symbolic links, so a link is judged by the folder it points to.
    struct stat st{};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        if (why)
            *why = QStringLiteral("%1 does not exist").arg(folder);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (why)
            *why = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    if (!OwnedByUser(st)) {
        if (why)
            *why = QStringLiteral("%1 belongs to another user").arg(folder);
        return false;
    }
    // Ownership alone is not enough: a group- or other-writable folder is rejected even when it is
    // ours.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        if (why)
            *why = QStringLiteral("%1 is writable by group or others").arg(folder);
        return false;
    }
    return true;
}

bool MakeFolder(const QString &path, QString *error)
{
    // An existing path counts as success whatever it is or whoever owns it, which is why callers
    // check FolderIsTrusted afterwards.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (error)
        *error = QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

class SystemBridgeDriver : public IBridgeDriver
{
public:
    int BridgeCount() override
    {
        Refresh();
        // Indices 0 to usb_.size()-1 are USB bridges and the rest are virtual; the count can
        // differ between two calls.
        return static_cast<int>(usb_.size() + virtual_.size());
    }

    QString BridgeSerialNumber(int index) override
    {
        Refresh();
        // Usb gives null past the USB list, so any higher index falls through to Virtual.
        if (const UsbBridge *b = Usb(index))
            return b->serial;
        if (const VirtualBridge *v = Virtual(index))
            return v->serial;
        return {};
    }

    QString BridgeDescription(int index) override
    {
        Refresh();
        if (const UsbBridge *b = Usb(index))
            return b->description;
        if (const VirtualBridge *v = Virtual(index))
            return v->description;
        return {};
    }

    QStringList BridgeSerialNumbers() override
    {
        Refresh();
        QStringList serials;
        for (const UsbBridge &b : usb_)
            serials << b.serial;
        for (const VirtualBridge &v : virtual_)
            serials << v.serial;
        return serials;
    }

    int BridgeComPortNumber(int index) override
    {
        Refresh();
        if (const UsbBridge *b = Usb(index))
            return b->number;
        if (const VirtualBridge *v = Virtual(index))
            return v->number;
        return 0;
    }

    void SetBridgeCbus(int index, int cbus0, int cbus1, int cbus2, int cbus3) override
    {
        Refresh();
        // For example, levels 1,0,1,0 give 0xF0|1|4 = 0xF5.
        const unsigned char mask = CbusMask(cbus0, cbus1, cbus2, cbus3);
        // The write result is discarded, so a failing pin write is silent.
        if (const UsbBridge *b = Usb(index))
            (void)WriteUsbCbus(*b, mask);
        else if (const VirtualBridge *v = Virtual(index))
            AppendVirtualCbus(*v, mask);
    }

    QString PortPath(int number) override
    {
        // Numbers below 1 are answered without enumerating anything.
        if (number < 1)
            return {};
        Refresh();
        return PathOf(number);
    }

    // One enumeration for the whole answer, so nothing can be renumbered in between.
    std::optional<BridgeLocation> LocateBridge(const QString &serial) override
    {
        if (serial.isEmpty())
            return std::nullopt;
        Refresh();
        BridgeLocation where;
        // USB bridges are searched first, so a virtual bridge reusing a USB serial is never found.
        for (size_t i = 0; i < usb_.size(); ++i) {
            if (usb_[i].serial == serial) {
                where.index = static_cast<int>(i);
                where.number = usb_[i].number;
                where.description = usb_[i].description;
                break;
            }
        }
        // The loop condition ends the virtual search at the first match, just as the break does
        // above.
        for (size_t i = 0; where.index < 0 && i < virtual_.size(); ++i) {
            if (virtual_[i].serial == serial) {
                where.index = static_cast<int>(usb_.size() + i);
                where.number = virtual_[i].number;
                where.description = virtual_[i].description;
            }
        }
        if (where.index < 0)
            return std::nullopt;
        where.path = where.number > 0 ? PathOf(where.number) : QString();
        return where;
    }

    void SetBridgeCbusOf(const QString &serial, int cbus0, int cbus1, int cbus2, int cbus3) override
    {
        // LocateBridge has just refreshed the lists, and Usb/Virtual read those same lists without
        // refreshing again, so the index still refers to the bridge that was found.
        const auto where = LocateBridge(serial);
        if (!where)
            return;
        const unsigned char mask = CbusMask(cbus0, cbus1, cbus2, cbus3);
        if (const UsbBridge *b = Usb(where->index))
            (void)WriteUsbCbus(*b, mask);
        else if (const VirtualBridge *v = Virtual(where->index))
            AppendVirtualCbus(*v, mask);
    }

private:
    // Every call looks afresh, as plugging in and out may happen between any two.
    void Refresh()
    {
        usb_ = EnumerateUsbBridges();
        virtual_ = ScanVirtualBridges();
        // Collects the positive numbers of the USB bridges so that undeclared virtual numbers
        // avoid them. With USB numbers 1 and 3 and one virtual bridge declaring 2, an undeclared
        // one gets 4.
        std::vector<int> taken;
        for (const UsbBridge &b : usb_)
            if (b.number > 0)
                taken.push_back(b.number);
        AssignVirtualNumbers(virtual_, taken);
    }

    QString PathOf(int number) const
    {
        // A virtual bridge holding the number wins, the first in file-name order when several
        // declare it; otherwise number 3 maps to /dev/ttyUSB2.
        for (const VirtualBridge &v : virtual_)
            if (v.number == number)
                return v.port;
        return QStringLiteral("/dev/ttyUSB%1").arg(number - 1);
    }

    const UsbBridge *Usb(int index) const
    {
        if (index < 0 || index >= static_cast<int>(usb_.size()))
            return nullptr;
        return &usb_[static_cast<size_t>(index)];
    }

    const VirtualBridge *Virtual(int index) const
    {
        // Negative for any USB index, so those never reach the virtual list.
        const int i = index - static_cast<int>(usb_.size());
        if (index < 0 || i < 0 || i >= static_cast<int>(virtual_.size()))
            return nullptr;
        return &virtual_[static_cast<size_t>(i)];
    }

    std::vector<UsbBridge> usb_;
    std::vector<VirtualBridge> virtual_;
};

IBridgeDriver *&InstalledDriver()
{
    // Null means that no driver is installed and the system driver is used.
    static IBridgeDriver *driver = nullptr;
    return driver;
}

} // namespace

IBridgeDriver &BridgeDriver()
{
    if (InstalledDriver())
        return *InstalledDriver();
    // Built on first use with no installed driver; it is not owned by the slot.
    static SystemBridgeDriver system;
    return system;
}

void SetBridgeDriver(IBridgeDriver *driver)
{
    InstalledDriver() = driver;
}

IBridgeDriver *InstalledBridgeDriver()
{
    return InstalledDriver();
}

QString VirtualBridgeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QFile::decodeName(runtime) + QStringLiteral("/vn480-th/bridges");
    // Without XDG_RUNTIME_DIR, the uid in the name keeps each user's folder apart under /tmp.
    return QStringLiteral("/tmp/vn480-th-%1/bridges").arg(::getuid());
}

void UsePrivateRuntimeFolderWhenUnset()
{
    const QString current = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The current value is kept only when it names a writable folder that is ours and not group-
    // or other-writable.
    if (!current.isEmpty() && QFileInfo(current).isDir() && QFileInfo(current).isWritable() && FolderIsTrusted(current, nullptr))
        return;
    const QString parent = QDir::tempPath() + QStringLiteral("/vn480-th-%1").arg(::getuid());
    const QString folder = parent + QStringLiteral("/runtime");
    // Under the shared temporary folder the parent could have been made by someone else.
    if (!MakeFolder(parent, nullptr) || !FolderIsTrusted(parent, nullptr) || !MakeFolder(folder, nullptr)
        || !FolderIsTrusted(folder, nullptr))
        return;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

bool EnsureVirtualBridgeFolder(QString *error)
{
    const QString folder = VirtualBridgeFolder();
    const QString parent = QFileInfo(folder).path();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // When the runtime folder is set, it is created too, since MakeFolder makes only one level.
    if (!runtime.isEmpty() && !MakeFolder(QFile::decodeName(runtime), error))
        return false;
    if (!MakeFolder(parent, error) || !MakeFolder(folder, error))
        return false;
    // Under /tmp the parent could have been made by someone else beforehand.
    if (!FolderIsTrusted(parent, error))
        return false;
    return FolderIsTrusted(folder, error);
}

bool ParseVirtualBridge(const QByteArray &text, VirtualBridge &bridge)
{
    bridge.serial.clear();
    bridge.description.clear();
    bridge.port.clear();
    bridge.number = 0;
    bool haveSerial = false;
    bool havePort = false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &raw : lines) {
        // NUL characters are dropped before the key and value are split.
        const QString line = QString::fromUtf8(raw).remove(QChar(0));
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' and lines whose '=' comes first (an empty key).
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("serial")) {
            bridge.serial = value;
            // A later line with the same key overrides an earlier one; an empty value clears the
            // requirement again.
            haveSerial = !value.isEmpty();
        } else if (key == QLatin1String("description")) {
            bridge.description = value;
        } else if (key == QLatin1String("port")) {
            bridge.port = value;
            havePort = !value.isEmpty();
        } else if (key == QLatin1String("number")) {
            bool ok = false;
            const int n = value.toInt(&ok);
            // A non-numeric or non-positive value leaves 0, which means undeclared.
            bridge.number = ok && n > 0 ? n : 0;
        }
    }
    return haveSerial && havePort;
}

std::vector<VirtualBridge> ScanVirtualBridges()
{
    std::vector<VirtualBridge> bridges;
    const QString folder = VirtualBridgeFolder();
    // An untrusted folder yields no bridges at all rather than a filtered list.
    if (!FolderIsTrusted(folder, nullptr))
        return bridges;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.bridge")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st{};
        // Symbolic links are judged by their targets; non-regular files and files owned by others
        // are skipped.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || !OwnedByUser(st))
            continue;
        // Oversized files are skipped before reading, and the read is capped again in case the
        // file grew.
        if (st.st_size > MaxBridgeFileSize)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue; // removed meanwhile: unplugged
        VirtualBridge bridge;
        if (!ParseVirtualBridge(file.read(MaxBridgeFileSize), bridge))
            continue;
        bridge.file = path;
        bridges.push_back(std::move(bridge));
    }
    return bridges;
}

void AssignVirtualNumbers(std::vector<VirtualBridge> &bridges, std::vector<int> taken)
{
    // Declared numbers are reserved before any assignment, so a later declared bridge can't
    // collide with an earlier undeclared one.
    std::set<int> used(taken.begin(), taken.end());
    for (const VirtualBridge &b : bridges)
        if (b.number > 0)
            used.insert(b.number);
    for (VirtualBridge &b : bridges) {
        if (b.number > 0)
            continue;
        // Takes the lowest free number from 1: with {1,2,4} used, this gives 3, then 5.
        int n = 1;
        while (used.count(n))
            ++n;
        b.number = n;
        used.insert(n);
    }
}

void AppendVirtualCbus(const VirtualBridge &bridge, unsigned char mask)
{
    QString path = bridge.file;
    if (path.endsWith(QLatin1String(".bridge")))
        path.chop(7);
    QFile file(path + QStringLiteral(".cbus"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Two upper-case hex digits, zero-padded: mask 0xF5 appends "F5" and a line end.
    file.write(QStringLiteral("%1\n").arg(mask, 2, 16, QLatin1Char('0')).toUpper().toLatin1());
}
