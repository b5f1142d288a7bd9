/*
 * Serves the program's clock: the installed IClock while one is set, else a function-local
 * SystemClock.
 */
#include "platform/clock.h"

#include <chrono>

namespace {
IClock *g_clock = nullptr;
}

std::uint32_t SystemClock::NowMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeping only the low 32 bits makes the value wrap about every 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

IClock &Clock()
{
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void SetClock(IClock *clock)
{
    g_clock = clock;
}

IClock *InstalledClock()
{
    return g_clock;
}
