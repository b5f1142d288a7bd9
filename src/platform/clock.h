#pragma once
// The millisecond clock: a free-running 32-bit counter that wraps, like the
// platform's multimedia timer. Differences must be taken as signed 32-bit values.

#include <cstdint>

class IClock
{
public:
    virtual ~IClock() = default;
    virtual std::uint32_t NowMs() = 0;
};

// Milliseconds of the monotonic clock, truncated to 32 bits.
class SystemClock : public IClock
{
public:
    std::uint32_t NowMs() override;
};

// The clock the program uses; the system clock unless one was installed.
IClock &Clock();
// Installs another clock (nullptr restores the system clock). The caller keeps ownership.
void SetClock(IClock *clock);
// The installed clock, nullptr when the system clock is in use.
IClock *InstalledClock();

// Milliseconds from `from` to `to` as a signed 32-bit difference, so a wrap of the counter is harmless.
inline std::int32_t ElapsedMs(std::uint32_t from, std::uint32_t to)
{
    return static_cast<std::int32_t>(to - from);
}
