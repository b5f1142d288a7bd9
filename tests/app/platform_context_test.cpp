// The four process-wide platform hooks installed and put back as one unit.

#include "app/platform_context.h"

#include "platform/bridge_driver.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

namespace {

// Each fake answers with something the real hooks would not give, such as three bridges, a fixed
// store reply or a frozen clock, so ExpectAllReach can tell which set is installed.
struct FakeDriver : IBridgeDriver
{
    int BridgeCount() override { return 3; }
    QString BridgeSerialNumber(int) override { return QStringLiteral("ZEB"); }
    QString BridgeDescription(int) override { return {}; }
    int BridgeComPortNumber(int) override { return 0; }
    void SetBridgeCbus(int, int, int, int, int) override {}
    QString PortPath(int) override { return {}; }
};

struct FakeStore : ISettingsStore
{
    QString ReadSetting(const QString &, const QString &, const QString &, const QString &) override
    {
        return QStringLiteral("from the fake");
    }
    void WriteSetting(const QString &, const QString &, const QString &, const QString &) override {}
};

struct FixedClock : IClock
{
    explicit FixedClock(std::uint32_t now) : now_(now) {}
    std::uint32_t NowMs() override { return now_; }
    std::uint32_t now_;
};

// Bundles one set of fakes. The serial port factory is checked through portsMade, the count of its
// calls.
struct Fakes
{
    explicit Fakes(std::uint32_t now) : clock(now) {}
    FakeDriver driver;
    FakeStore store;
    FixedClock clock;
    int portsMade = 0;
    PlatformContext Context()
    {
        PlatformContext c;
        c.bridgeDriver = &driver;
        // The lambda captures this, so a Fakes object must outlive any context built from it. Both
        // sets live for the whole test.
        c.serialPortFactory = [this] {
            ++portsMade;
            return std::make_unique<QtSerialPort>();
        };
        c.settingsStore = &store;
        c.clock = &clock;
        return c;
    }
};

// Whether every hook reaches `f` now.
void ExpectAllReach(Fakes &f)
{
    EXPECT_EQ(&BridgeDriver(), &f.driver);
    // The created port is dropped at once; only the count rising by one shows that this set's
    // factory ran.
    const int made = f.portsMade;
    (void)CreateSerialPort();
    EXPECT_EQ(f.portsMade, made + 1);
    EXPECT_EQ(ReadSetting("a", "b", "c", "d"), "from the fake");
    EXPECT_EQ(Clock().NowMs(), f.clock.now_);
}

} // namespace

TEST(PlatformContext, InstalledAndPutBackAsAUnit)
{
    const PlatformContext before = CurrentPlatformContext();
    Fakes outer(111);
    Fakes inner(222);
    {
        // Scopes nest: each ScopedPlatformContext installs its set when constructed and puts back
        // the set that was current before it when destroyed.
        ScopedPlatformContext a(outer.Context());
        ExpectAllReach(outer);
        {
            ScopedPlatformContext b(inner.Context());
            ExpectAllReach(inner);
        }
        // The inner scope puts back exactly the outer set, not the defaults.
        ExpectAllReach(outer);
    }
    const PlatformContext after = CurrentPlatformContext();
    EXPECT_EQ(after.bridgeDriver, before.bridgeDriver);
    // Factories are std::function objects, which cannot be compared for equality, so only whether
    // one is set is checked.
    EXPECT_EQ(static_cast<bool>(after.serialPortFactory), static_cast<bool>(before.serialPortFactory));
    EXPECT_EQ(after.settingsStore, before.settingsStore);
    EXPECT_EQ(after.clock, before.clock);
    EXPECT_NE(&BridgeDriver(), &outer.driver);
    EXPECT_NE(Clock().NowMs(), 111u); // the system clock again (111 ms after boot is long past)
}
