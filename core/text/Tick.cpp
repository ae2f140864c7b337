/*
 * Reads ticks through a replaceable function pointer.
 */
#include "core/text/Tick.h"

static volatile HMTickSource s_tickSource = NULL;

DWORD HMGetTickCount()
{
    // Read once, so the pointer tested is the pointer called.
    HMTickSource source = s_tickSource;
    return source ? source() : ::GetTickCount();
}

HMTickSource SetTickSource(HMTickSource source)
{
    HMTickSource previous = s_tickSource;
    s_tickSource = source;
    return previous;
}
