#pragma once
// Everything the core reaches outside itself, in one object: the user interface, the bridge
// driver, the serial-port factory, the settings store and the millisecond clock. Each one is
// also installed on its own by its setter (SetUserInterface, SetBridgeDriver ...); this
// gathers them so a program or a test can install a whole set at once and put the previous
// set back as a unit.

#include "platform/serial_port.h"

#include <functional>

class IBridgeDriver;
class IClock;
class ISettingsStore;
class IUserInterface;

struct PlatformContext
{
    // Null or empty members mean the default of each: the silent user interface, the system's
    // bridge driver, QtSerialPort, the QSettings store, the system clock.
    // The pointed-to objects stay owned by the caller.
    IUserInterface *userInterface = nullptr;
    IBridgeDriver *bridgeDriver = nullptr;
    SerialPortFactory serialPortFactory;
    ISettingsStore *settingsStore = nullptr;
    IClock *clock = nullptr;
};

// What is installed now.
PlatformContext CurrentPlatformContext();
// Installs all five at once.
void InstallPlatformContext(const PlatformContext &context);

// Installs a context for its lifetime and then puts back the one that was installed before.
class ScopedPlatformContext
{
public:
    explicit ScopedPlatformContext(const PlatformContext &context);
    ~ScopedPlatformContext();
    ScopedPlatformContext(const ScopedPlatformContext &) = delete;
    ScopedPlatformContext &operator=(const ScopedPlatformContext &) = delete;

private:
    PlatformContext previous_;
};
