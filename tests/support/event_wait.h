#pragma once
// Waiting on the event loop, for tests and benchmarks that drive the timer-driven device link
// from the outside. The program itself never waits this way: its waits are timer steps.

#include <functional>

// Lets pending events run until the millisecond clock has advanced by at least ms.
// Timers (the device watch, the command engine) keep firing during the wait.
void WaitMs(int ms);

// Runs the event loop until `done` holds or timeoutMs pass, checking every 2 ms; true when it
// holds. For callers that wait on the timer-driven device link (the tool, tests, benchmarks).
bool RunEventsUntil(const std::function<bool()> &done, int timeoutMs);
