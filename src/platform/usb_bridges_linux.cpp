/*
 * Lists the USB devices of one vendor through libudev, filling each UsbBridge with its sysfs
 * attributes, the number of its first ttyUSB child and the device node of its first gpio child.
 * The list is sorted by sysfs path. WriteUsbCbus drives the four CBUS pins through that GPIO chip
 * with libgpiod when there is one. Otherwise it uses libftdi1, which detaches the kernel serial
 * driver for the write and reattaches it on close.
 */
#include "platform/usb_bridges.h"

#include <QString>

#include <algorithm>
#include <cstring>

#include <ftdi.h>
#include <gpiod.h>
#include <libudev.h>

namespace {

QString Attr(udev_device *dev, const char *name)
{
    const char *value = udev_device_get_sysattr_value(dev, name);
    QString text = value ? QString::fromLocal8Bit(value) : QString();
    // Drops any NUL characters and the surrounding whitespace; a missing attribute yields an empty
    // text, which toInt later reads as 0.
    text.remove(QChar(0));
    return text.trimmed();
}

// The first device of `subsystem` below `parent`, by sysname; empty when none.
QString ChildName(udev *ctx, udev_device *parent, const char *subsystem, QString *devnode = nullptr)
{
    QString found;
    udev_enumerate *en = udev_enumerate_new(ctx);
    if (!en)
        return found;
    udev_enumerate_add_match_subsystem(en, subsystem);
    udev_enumerate_add_match_parent(en, parent);
    udev_enumerate_scan_devices(en);
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en)) {
        udev_device *dev = udev_device_new_from_syspath(ctx, udev_list_entry_get_name(entry));
        if (!dev)
            continue;
        const char *sysname = udev_device_get_sysname(dev);
        const char *node = udev_device_get_devnode(dev);
        const QString name = sysname ? QString::fromLocal8Bit(sysname) : QString();
        // Keeps the smallest sysname by string order, so ttyUSB1 wins over ttyUSB2 but ttyUSB10
        // also wins over ttyUSB2; the devnode is taken from the same device as the name.
        if (found.isEmpty() || name < found) {
            found = name;
            if (devnode)
                *devnode = node ? QString::fromLocal8Bit(node) : QString();
        }
        udev_device_unref(dev);
    }
    udev_enumerate_unref(en);
    return found;
}

bool WriteGpioCbus(const QString &chipPath, unsigned char mask)
{
    gpiod_chip *chip = gpiod_chip_open(chipPath.toLocal8Bit().constData());
    if (!chip)
        return false;
    bool ok = false;
    const char *label = gpiod_chip_label(chip);
    // Only a chip with the expected label and at least four lines is driven; anything else returns
    // false, and the caller then falls back to libftdi.
    if (label && std::strcmp(label, "ftdi-cbus") == 0 && gpiod_chip_num_lines(chip) >= 4) {
        // All four lines in one request, all levels in one call; released
        // lines keep their level and the tty stays bound throughout.
        unsigned int offsets[4] = {0, 1, 2, 3};
        gpiod_line_bulk bulk;
        gpiod_line_bulk_init(&bulk);
        if (gpiod_chip_get_lines(chip, offsets, 4, &bulk) == 0) {
            if ((mask & 0xF0) == 0xF0) {
                const int levels[4] = {mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1};
                ok = gpiod_line_request_bulk_output(&bulk, "vn480-th", levels) == 0;
                if (ok)
                    gpiod_line_release_bulk(&bulk);
            } else {
                ok = true;
                for (unsigned int i = 0; i < 4; ++i) {
                    gpiod_line *line = gpiod_line_bulk_get_line(&bulk, i);
                    const bool output = (mask >> (4 + i)) & 1;
                    const int rc = output ? gpiod_line_request_output(line, "vn480-th", (mask >> i) & 1)
                                          : gpiod_line_request_input(line, "vn480-th");
                    ok = ok && rc == 0;
                    if (rc == 0)
                        gpiod_line_release(line);
                }
            }
        }
    }
    gpiod_chip_close(chip);
    return ok;
}

// Without the kernel's GPIO chip: libftdi1 takes the device over and gives it
// back to the kernel's serial driver on close (the tty may come back under
// another name, so callers look the port up again).
bool WriteFtdiCbus(const UsbBridge &bridge, unsigned char mask)
{
    ftdi_context *ctx = ftdi_new();
    if (!ctx)
        return false;
    // Has libftdi detach the kernel's serial driver before claiming the device and reattach it
    // when the device is closed.
    ctx->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    bool ok = false;
    if (ftdi_usb_open_bus_addr(ctx, static_cast<uint8_t>(bridge.busnum), static_cast<uint8_t>(bridge.devnum)) == 0) {
        // BITMODE_CBUS takes the same mask layout: the upper nibble sets directions and the lower
        // nibble sets levels.
        ok = ftdi_set_bitmode(ctx, mask, BITMODE_CBUS) == 0;
        ftdi_usb_close(ctx);
    }
    ftdi_free(ctx);
    return ok;
}

} // namespace

std::vector<UsbBridge> EnumerateUsbBridges()
{
    std::vector<UsbBridge> bridges;
    udev *ctx = udev_new();
    if (!ctx)
        return bridges;
    udev_enumerate *en = udev_enumerate_new(ctx);
    if (en) {
        udev_enumerate_add_match_subsystem(en, "usb");
        udev_enumerate_add_match_property(en, "DEVTYPE", "usb_device");
        udev_enumerate_add_match_sysattr(en, "idVendor", "0403");
        udev_enumerate_scan_devices(en);
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en)) {
            udev_device *dev = udev_device_new_from_syspath(ctx, udev_list_entry_get_name(entry));
            if (!dev)
                continue;
            UsbBridge b;
            b.syspath = QString::fromLocal8Bit(udev_device_get_syspath(dev));
            b.serial = Attr(dev, "serial");
            b.description = Attr(dev, "product");
            b.busnum = Attr(dev, "busnum").toInt();
            b.devnum = Attr(dev, "devnum").toInt();
            b.productId = Attr(dev, "idProduct").toInt(nullptr, 16);
            const QString tty = ChildName(ctx, dev, "tty");
            if (tty.startsWith(QLatin1String("ttyUSB"))) {
                bool ok = false;
                // The text after the six letters of ttyUSB is the kernel number, so ttyUSB0 gives
                // 1; a suffix that is not a number leaves -1.
                const int n = tty.mid(6).toInt(&ok);
                b.number = ok ? n + 1 : -1;
            }
            // The returned name is not needed: gpiochip is filled through the out-parameter and
            // stays empty when there is no gpio child.
            ChildName(ctx, dev, "gpio", &b.gpiochip);
            bridges.push_back(std::move(b));
            udev_device_unref(dev);
        }
        udev_enumerate_unref(en);
    }
    udev_unref(ctx);
    // Sorting by syspath gives the same order on every call, whatever order udev enumerates in.
    std::sort(bridges.begin(), bridges.end(), [](const UsbBridge &a, const UsbBridge &b) { return a.syspath < b.syspath; });
    return bridges;
}

bool WriteUsbCbus(const UsbBridge &bridge, unsigned char mask)
{
    // A failed GPIO write falls through to libftdi, just as a bridge without a chip does.
    if (!bridge.gpiochip.isEmpty() && WriteGpioCbus(bridge.gpiochip, mask))
        return true;
    return WriteFtdiCbus(bridge, mask);
}
