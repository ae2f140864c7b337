#include "rules/SuitCosts.h"

namespace
{
inline uint8_t Min(uint8_t a, int b)
{
    return b < a ? (uint8_t)b : a;
}
}

CSuitCosts::Costs CSuitCosts::Honour(int c)
{
    // melds: pongs, the last one or two tiles filled with wild stones
    Costs k;
    int melds = (3 - c % 3) % 3;
    k.melds = (uint8_t)melds;
    if (c == 0)
    {
        k.pair = k.pair258 = 2; // a pair of two wild stones
        return k;
    }
    // a pair of two real tiles, or one tile and a wild stone, then pongs of the rest
    int one = 1 + (3 - (c - 1) % 3) % 3;
    int two = c >= 2 ? (3 - (c - 2) % 3) % 3 : 255;
    k.pair = (uint8_t)(one < two ? one : two);
    k.pair = Min(k.pair, 2 + melds);
    k.pair258 = Min((uint8_t)one, 2 + melds);
    return k;
}

CSuitCosts::Costs CSuitCosts::Get(uint32_t code)
{
    if (code == 0)
    {
        Costs k = {0, 2, 2};
        return k;
    }
    if (m_Cache.empty())
        m_Cache.assign(1u << CACHE_BITS, Entry());
    uint32_t slot = (code * 2654435761u) >> (32 - CACHE_BITS);
    Entry& e = m_Cache[slot];
    if (e.key == code + 1)
        return e.costs;
    Costs k = Compute(code);
    Entry& f = m_Cache[slot]; // the recursion may have filled the slot meanwhile
    f.key = code + 1;
    f.costs = k;
    return k;
}

CSuitCosts::Costs CSuitCosts::Compute(uint32_t code)
{
    // The lowest rank held starts a pong, a pair or a chow (with wild stones below it when it
    // is not the chow's first place); a place above it takes a real tile when there is one.
    int r = 0;
    while (((code >> (RANK_BITS * r)) & MAX_PER_FACE) == 0)
        ++r;
    const uint32_t one = 1u << (RANK_BITS * r);
    const int held = (int)((code >> (RANK_BITS * r)) & MAX_PER_FACE);
    Costs best = {255, 255, 255};
    auto meld = [&](int wild, uint32_t rest)
    {
        Costs s = Get(rest);
        best.melds = Min(best.melds, wild + s.melds);
        best.pair = Min(best.pair, wild + s.pair);
        best.pair258 = Min(best.pair258, wild + s.pair258);
    };
    for (int k = 1; k <= 3 && k <= held; ++k)
        meld(3 - k, code - k * one);
    for (int s = 0; s < 3; ++s)
    {
        int lo = r - s;
        if (lo < 0 || lo + 2 > 8)
            continue;
        uint32_t rest = code - one;
        int wild = s;
        for (int p = s + 1; p < 3; ++p)
        {
            int q = lo + p;
            if ((rest >> (RANK_BITS * q)) & MAX_PER_FACE)
                rest -= 1u << (RANK_BITS * q);
            else
                ++wild;
        }
        meld(wild, rest);
    }
    for (int k = 1; k <= 2 && k <= held; ++k)
    {
        Costs s = Get(code - k * one);
        best.pair = Min(best.pair, 2 - k + s.melds);
        if (k == 1 || r % 3 == 1)
            best.pair258 = Min(best.pair258, 2 - k + s.melds);
    }
    best.pair = Min(best.pair, 2 + best.melds);
    best.pair258 = Min(best.pair258, 2 + best.melds);
    return best;
}
