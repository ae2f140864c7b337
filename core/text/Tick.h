// The program's tick source. Every place that would call GetTickCount calls HMGetTickCount,
// so that a test can drive time with a fake source instead of waiting for real time.
#pragma once

#include <windows.h>

typedef DWORD (*HMTickSource)();

// Milliseconds since system start (wraps after 49.7 days), from the current source.
DWORD HMGetTickCount();

// Replaces the source; NULL restores the system's GetTickCount. Returns the previous source
// (NULL when it was the system's). Meant for start-up and tests, not for switching while
// other threads read ticks.
HMTickSource SetTickSource(HMTickSource source);
