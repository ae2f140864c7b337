// The keys of the arrangements one search has scored (five 64-bit words each): an open-
// addressed table that forgets everything at Begin without clearing memory. When it is full,
// Insert says "new" and the caller simply scores the arrangement again.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

class CArrangementKeys
{
public:
    enum
    {
        WORDS = 5,
        SLOTS = 1024
    };

    void Begin()
    {
        if (m_Slots.empty())
            m_Slots.assign((size_t)SLOTS * (WORDS + 1), 0);
        ++m_nGeneration;
        m_nUsed = 0;
    }

    // True when the key was not there before (it is now).
    bool Insert(const uint64_t* pKey)
    {
        if (m_nUsed >= SLOTS / 2)
            return true;
        uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < WORDS; ++i)
            h = (h ^ pKey[i]) * 1099511628211ull;
        for (uint32_t slot = (uint32_t)(h >> 40) % SLOTS;; slot = (slot + 1) % SLOTS)
        {
            uint64_t* e = &m_Slots[(size_t)slot * (WORDS + 1)];
            if (e[0] != m_nGeneration)
            {
                e[0] = m_nGeneration;
                memcpy(e + 1, pKey, WORDS * sizeof(uint64_t));
                ++m_nUsed;
                return true;
            }
            if (memcmp(e + 1, pKey, WORDS * sizeof(uint64_t)) == 0)
                return false;
        }
    }

private:
    std::vector<uint64_t> m_Slots; // per slot: generation, then the key
    uint64_t m_nGeneration = 0;
    int m_nUsed = 0;
};
