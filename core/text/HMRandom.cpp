/*
 * Advances one 32-bit state per draw, so equal seeds give equal sequences.
 */
#include "core/text/HMRandom.h"

#include "core/text/Tick.h"

#include <time.h>

static volatile HMSeedSource s_seedSource = NULL;

HMSeedSource SetRandomSeedSource(HMSeedSource source)
{
    HMSeedSource previous = s_seedSource;
    s_seedSource = source;
    return previous;
}

CHMRandom::CHMRandom()
{
    // Read once, so the pointer tested is the pointer called even if another thread replaces the
    // source.
    HMSeedSource source = s_seedSource;
    if (source)
    {
        m_dwSeed = source();
    }
    else
    {
        DWORD seconds = (DWORD)time(NULL);
        DWORD ticks = HMGetTickCount();
        DWORD stamp = (DWORD)__builtin_ia32_rdtsc();
        m_dwSeed = seconds * ticks * stamp;
    }
}

CHMRandom::~CHMRandom()
{
}

int CHMRandom::Rand()
{
    m_dwSeed = m_dwSeed * 22695477u + 1u;
    return (int)((m_dwSeed >> 16) & 0x7FFF);
}

int CHMRandom::Next(int n)
{
    // Drawn before n is tested, so Next(0) still advances the sequence.
    int r = Rand();
    return n != 0 ? r % n : 0;
}

void CHMRandom::SetSeed(DWORD seed)
{
    m_dwSeed = seed;
}
