#pragma once
// Waiting on the single user-interface thread.

// Lets pending events run until the millisecond clock has advanced by at least ms.
// Timers (the device watch, the command engine) keep firing during the wait.
void WaitMs(int ms);
