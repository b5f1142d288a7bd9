/*
 * Under glibc, trims the heap with zero padding kept; other builds compile an empty body.
 */
#include "platform/memory_trim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReleaseFreeHeapMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
