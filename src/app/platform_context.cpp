/*
 * Reads and installs the four platform services together, through each service's own getter and
 * setter. ScopedPlatformContext uses both functions to swap a set in for its lifetime.
 */
#include "app/platform_context.h"

#include "platform/bridge_driver.h"
#include "platform/clock.h"
#include "platform/settings_store.h"

PlatformContext CurrentPlatformContext()
{
    PlatformContext c;
    c.bridgeDriver = InstalledBridgeDriver();
    c.serialPortFactory = InstalledSerialPortFactory();
    c.settingsStore = InstalledSettingsStore();
    c.clock = InstalledClock();
    return c;
}

void InstallPlatformContext(const PlatformContext &context)
{
    SetBridgeDriver(context.bridgeDriver);
    SetSerialPortFactory(context.serialPortFactory);
    SetSettingsStore(context.settingsStore);
    SetClock(context.clock);
}

// previous_ is captured in the initializer, before the new set is installed. Scopes nested inside
// one another must end in reverse order for each to put back the right set.
ScopedPlatformContext::ScopedPlatformContext(const PlatformContext &context)
    : previous_(CurrentPlatformContext())
{
    InstallPlatformContext(context);
}

ScopedPlatformContext::~ScopedPlatformContext()
{
    InstallPlatformContext(previous_);
}
