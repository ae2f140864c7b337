// The fewest wild stones that turn the tiles of one suit into chows and pongs, or into chows,
// pongs and one pair: the count-based test behind the ready check. A suit is a code of three
// bits per rank (rank r at bits 3r, up to seven tiles of a face). Results are kept in a small
// direct-mapped cache, so a hand that changes by one tile finds most of its suits known.
#pragma once

#include <stdint.h>

#include <vector>

class CSuitCosts
{
public:
    struct Costs
    {
        uint8_t melds;   // melds only
        uint8_t pair;    // melds and a pair, the pair of any face
        uint8_t pair258; // melds and a pair, a pair of two real tiles only of rank 2, 5 or 8
    };

    enum
    {
        RANK_BITS = 3,
        MAX_PER_FACE = 7
    };

    Costs Get(uint32_t code);

    // Costs of one honour face held c times (honours make pongs and pairs only).
    static Costs Honour(int c);

private:
    struct Entry
    {
        uint32_t key; // code + 1; 0 = empty
        Costs costs;
        uint8_t pad;
    };
    enum
    {
        CACHE_BITS = 13
    };
    Costs Compute(uint32_t code);

    std::vector<Entry> m_Cache;
};
