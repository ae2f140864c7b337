// The program's pseudo-random generator: a 32-bit linear congruential generator giving
// 15-bit values.
//
// A new generator seeds itself from the clock, the tick count and the processor's time-stamp
// counter, unless a seed source is set: tests set one so that every generator the program
// builds gives a known sequence.
#pragma once

#include <windows.h>

class CHMRandom
{
public:
    CHMRandom();
    virtual ~CHMRandom();

    // seed = seed * 22695477 + 1; returns bits 16-30 of the new seed (0-32767).
    int Rand();
    // Rand() modulo n; n must not be 0 (0 gives 0).
    int Next(int n);
    void SetSeed(DWORD seed);
    DWORD GetSeed() const { return m_dwSeed; }

private:
    DWORD m_dwSeed;
};

typedef DWORD (*HMSeedSource)();

// Replaces where new generators take their first seed; NULL restores the clock-based seed.
// Returns the previous source.
HMSeedSource SetRandomSeedSource(HMSeedSource source);
