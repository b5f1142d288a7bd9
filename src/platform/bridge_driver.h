#pragma once
// The USB bridge driver: the FTDI devices attached to the machine, their serial
// numbers and descriptions, the serial port number of each, their CBUS pins,
// and the port table that turns a port number into a device path.
//
// Indices are 0-based places in the driver's list, valid until a device is
// plugged in or out. Real bridges (USB vendor 0403) come first, in a stable
// order, then the virtual bridges of the user's bridge folder.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Where the bridge with a given serial number is at one moment.
struct BridgeLocation
{
    int index = -1;
    int number = 0;   // port number, as BridgeComPortNumber
    QString path;     // the port's device, empty without a port number
    QString description;
};

class IBridgeDriver
{
public:
    virtual ~IBridgeDriver() = default;

    // Number of bridges (0 when none).
    virtual int BridgeCount() = 0;
    // Serial number / description of the bridge at `index`, NUL characters removed;
    // empty for an index out of range.
    virtual QString BridgeSerialNumber(int index) = 0;
    virtual QString BridgeDescription(int index) = 0;
    // Port number of the bridge at `index`: -1 when it has no serial port,
    // 0 when it cannot be read (also for an index out of range).
    virtual int BridgeComPortNumber(int index) = 0;
    // Drives the four CBUS pins: mask 0xF0 + cbus0 + 2*cbus1 + 4*cbus2 + 8*cbus3,
    // each level counting only by its lowest bit. Failures are silent.
    virtual void SetBridgeCbus(int index, int cbus0, int cbus1, int cbus2, int cbus3) = 0;

    // The serial numbers of every bridge, in index order, read at one moment.
    virtual QStringList BridgeSerialNumbers()
    {
        QStringList serials;
        const int count = BridgeCount();
        for (int i = 0; i < count; ++i)
            serials << BridgeSerialNumber(i);
        return serials;
    }

    // The bridge with serial number `serial` as the driver sees it now, read at one moment;
    // nothing when it is not attached. A logger is known by its serial number: indices and
    // port numbers change when other bridges come and go, so they are looked up at each use.
    virtual std::optional<BridgeLocation> LocateBridge(const QString &serial)
    {
        if (serial.isEmpty())
            return std::nullopt;
        const QStringList serials = BridgeSerialNumbers();
        const qsizetype i = serials.indexOf(serial);
        if (i < 0)
            return std::nullopt;
        BridgeLocation where;
        where.index = static_cast<int>(i);
        where.number = BridgeComPortNumber(where.index);
        where.path = where.number > 0 ? PortPath(where.number) : QString();
        where.description = BridgeDescription(where.index);
        return where;
    }
    // Drives the CBUS pins of the bridge with that serial number; nothing when it is gone.
    virtual void SetBridgeCbusOf(const QString &serial, int cbus0, int cbus1, int cbus2, int cbus3)
    {
        if (const auto where = LocateBridge(serial))
            SetBridgeCbus(where->index, cbus0, cbus1, cbus2, cbus3);
    }

    // The port table: the device path of port number `number` (a virtual
    // bridge's own device for its number, else /dev/ttyUSB<number-1>).
    // Empty for numbers below 1.
    virtual QString PortPath(int number) = 0;
};

// The installed driver; the real one (USB bridges plus virtual bridges) unless
// another was installed.
IBridgeDriver &BridgeDriver();
// Installs another driver (nullptr restores the real one). The caller keeps ownership.
void SetBridgeDriver(IBridgeDriver *driver);
// The installed driver, nullptr when the real one is in use.
IBridgeDriver *InstalledBridgeDriver();

// The CBUS byte of SetBridgeCbus.
inline unsigned char CbusMask(int cbus0, int cbus1, int cbus2, int cbus3)
{
    return static_cast<unsigned char>(0xF0 | (cbus0 & 1) | ((cbus1 & 1) << 1) | ((cbus2 & 1) << 2) | ((cbus3 & 1) << 3));
}

// ---- Virtual bridges ------------------------------------------------------
// A virtual bridge is a file "<name>.bridge" in the user's bridge folder, one
// key=value per line: serial (required), description, port (required: device
// path), number (optional port number). Creating the file plugs the bridge in,
// removing it pulls it out. A CBUS write appends the mask as two upper-case hex
// digits and a line end to "<name>.cbus" beside it.

struct VirtualBridge
{
    QString file;        // full path of the .bridge file
    QString serial;
    QString description;
    QString port;        // device path
    int number = 0;      // declared number, 0 when absent
};

// $XDG_RUNTIME_DIR/vn480-th/bridges, or /tmp/vn480-th-<uid>/bridges without it.
QString VirtualBridgeFolder();
// Every program's first step, before its application object: when XDG_RUNTIME_DIR is unset
// or not a folder of this user (root, cron, some SSH sessions), points it at a private folder
// instead, <temp>/vn480-th-<uid>/runtime (mode 0700), so nothing falls back with a warning.
// Every program of the package makes the same choice, so they still see each other's bridges.
void UsePrivateRuntimeFolderWhenUnset();
// Creates the folder (mode 0700) when missing. False when it cannot be made or
// exists but would be ignored (wrong owner or group/other-writable).
bool EnsureVirtualBridgeFolder(QString *error = nullptr);
// The virtual bridges the driver accepts, sorted by file name: the folder must
// be owned by the user and not writable by group or others; files not owned
// by the user or without serial or port are skipped.
std::vector<VirtualBridge> ScanVirtualBridges();
// Parses the text of a .bridge file; false when serial or port is missing.
bool ParseVirtualBridge(const QByteArray &text, VirtualBridge &bridge);
// Appends the CBUS line for a virtual bridge; failures are silent.
void AppendVirtualCbus(const VirtualBridge &bridge, unsigned char mask);

// Numbers for bridges without a declared number: each takes the lowest number
// from 1 up not in `taken` and not given to an earlier bridge.
void AssignVirtualNumbers(std::vector<VirtualBridge> &bridges, std::vector<int> taken);
