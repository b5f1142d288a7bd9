#pragma once
// The real FTDI bridges of this machine, kept apart from the rest of the
// bridge driver: enumeration through the kernel's device database and the
// CBUS write. Nothing here sends a byte to the logger or touches its tty.

#include <QString>

#include <vector>

struct UsbBridge
{
    QString serial;
    QString description;
    QString syspath;    // the USB device in sysfs
    int busnum = 0;
    int devnum = 0;
    int productId = 0;
    int number = -1;    // ttyUSB<n> gives n + 1; -1 without a tty
    QString gpiochip;   // /dev/gpiochipN of the ftdi-cbus chip, empty without one
};

// USB devices of vendor 0403, ordered by their sysfs path.
std::vector<UsbBridge> EnumerateUsbBridges();
// Drives the CBUS pins (upper nibble: outputs, lower: levels); false on failure.
bool WriteUsbCbus(const UsbBridge &bridge, unsigned char mask);
