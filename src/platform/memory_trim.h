#pragma once
// Hands freed heap memory back to the system. A set that grows for days reallocates its
// columns many times; the blocks it left behind stay counted against the process until the
// allocator is asked to return them.

// Returns free heap pages to the system where the platform's allocator can (glibc); does
// nothing elsewhere.
void ReleaseFreeHeapMemory();
