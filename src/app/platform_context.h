#pragma once
// The platform services the core reaches outside itself, in one object: the bridge driver,
// the serial-port factory, the settings store and the millisecond clock. Each one is also
// installed on its own by its setter (SetBridgeDriver, SetClock ...); this gathers them so a
// program or a test can install a whole set at once and put the previous set back as a unit.

#include "platform/serial_port.h"

#include <functional>

class IBridgeDriver;
class IClock;
class ISettingsStore;

struct PlatformContext
{
    // Null or empty members mean the default of each: the system's bridge driver, QtSerialPort,
    // the QSettings store, the system clock. The pointed-to objects stay owned by the caller.
    // (The user interface is no platform service: each logger session is given its own.)
    IBridgeDriver *bridgeDriver = nullptr;
    SerialPortFactory serialPortFactory;
    ISettingsStore *settingsStore = nullptr;
    IClock *clock = nullptr;
};

// What is installed now.
PlatformContext CurrentPlatformContext();
// Installs all four at once.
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
