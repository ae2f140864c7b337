// How much of a long sweep of cases a test program takes.
#pragma once

#include <stdlib.h>
#include <string.h>

// The 32-bit suite runs under an emulated processor, several times slower than the 64-bit one.
// A sweep of thousands of cases runs in the 64-bit suite as its test sets it; under emulation
// it takes every kEmulatedStride-th of those cases, spread over the whole sweep, so that the
// shipped build is still held to the same answers for every kind of case.
const long kEmulatedStride = 4;

inline bool RunsEmulated()
{
    const char* v = getenv("PEXA_EMULATED");
    return v && strcmp(v, "1") == 0;
}

// The stride a sweep whose own stride is `stride` takes in this run.
inline long SweepStride(long stride = 1)
{
    return RunsEmulated() ? stride * kEmulatedStride : stride;
}
