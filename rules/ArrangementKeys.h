// Keys of arrangements (five 64-bit words each), with one value word each: an open-addressed
// table that forgets everything at Begin without clearing memory. When it is half full it
// takes nothing more: Insert then says "new" and Find finds nothing, so the caller simply
// scores the arrangement again.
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
        STRIDE = WORDS + 2 // generation, key, value
    };

    explicit CArrangementKeys(int nSlots) : m_nSlots(nSlots) {}

    void Begin()
    {
        if (m_Slots.empty())
            m_Slots.assign((size_t)m_nSlots * STRIDE, 0);
        ++m_nGeneration;
        m_nUsed = 0;
    }

    // True when the key was not there before (it is now, with value 0).
    bool Insert(const uint64_t* pKey) { return Put(pKey, 0); }

    // Stores the key's value unless the key is there already; true when it was not.
    bool Put(const uint64_t* pKey, uint64_t nValue)
    {
        uint64_t* e = Slot(pKey);
        if (!e)
            return true;
        if (e[0] == m_nGeneration)
            return false;
        e[0] = m_nGeneration;
        memcpy(e + 1, pKey, WORDS * sizeof(uint64_t));
        e[1 + WORDS] = nValue;
        ++m_nUsed;
        return true;
    }

    // The value stored with the key, or NULL.
    const uint64_t* Find(const uint64_t* pKey)
    {
        uint64_t* e = Slot(pKey);
        return e && e[0] == m_nGeneration ? e + 1 + WORDS : NULL;
    }

private:
    // The key's slot, or the free slot where it would go; NULL when the table takes no more.
    uint64_t* Slot(const uint64_t* pKey)
    {
        if (m_Slots.empty() || m_nUsed >= m_nSlots / 2)
            return NULL;
        uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < WORDS; ++i)
            h = (h ^ pKey[i]) * 1099511628211ull;
        for (uint32_t slot = (uint32_t)(h >> 40) % (uint32_t)m_nSlots;;
             slot = (slot + 1) % (uint32_t)m_nSlots)
        {
            uint64_t* e = &m_Slots[(size_t)slot * STRIDE];
            if (e[0] != m_nGeneration || memcmp(e + 1, pKey, WORDS * sizeof(uint64_t)) == 0)
                return e;
        }
    }

    std::vector<uint64_t> m_Slots;
    int m_nSlots;
    uint64_t m_nGeneration = 0;
    int m_nUsed = 0;
};
