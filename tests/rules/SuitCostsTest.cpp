// The fewest wild stones one suit needs for melds, or melds and a pair: the count-based test
// the ready check starts from.
#include <gtest/gtest.h>

#include "rules/SuitCosts.h"

namespace
{
// "1112345678999" -> three bits per rank
uint32_t Code(const char* ranks)
{
    uint32_t code = 0;
    for (const char* p = ranks; *p; ++p)
        code += 1u << (CSuitCosts::RANK_BITS * (*p - '1'));
    return code;
}
}

TEST(SuitCosts, FewestWildStonesPerSuit)
{
    struct Case
    {
        const char* ranks;
        int melds, pair, pair258;
    };
    const Case cases[] = {
        {"", 0, 2, 2},               // nothing: a pair is two wild stones
        {"1", 2, 1, 1},              // a pong or chow takes two; a pair takes one
        {"11", 1, 0, 3},             // a pair of 1s only where any pair will do
        {"22", 1, 0, 0},             // 2 is a 2-5-8
        {"123", 0, 2, 2},            // a chow; the pair then takes two
        {"13", 1, 3, 3},             // the closed wait 1-2-3
        {"89", 1, 3, 3},             // only 7-8-9 is left for 8 and 9
        {"1112345678999", 2, 1, 1},  // nine gates: 1 more for a pair with the 9s
        {"11123456789999", 1, 0, 3}, // 11 123 456 789 999; no real pair of 2, 5 or 8
        {"147", 6, 5, 5},            // three lone tiles
        {"2222", 2, 1, 1},           // pong and a lone 2, or two pairs
    };
    CSuitCosts costs;
    for (const Case& c : cases)
    {
        CSuitCosts::Costs k = costs.Get(Code(c.ranks));
        EXPECT_EQ(c.melds, k.melds) << c.ranks;
        EXPECT_EQ(c.pair, k.pair) << c.ranks;
        EXPECT_EQ(c.pair258, k.pair258) << c.ranks;
        // the cache answers the same the second time
        CSuitCosts::Costs again = costs.Get(Code(c.ranks));
        EXPECT_EQ(k.melds, again.melds) << c.ranks;
        EXPECT_EQ(k.pair, again.pair) << c.ranks;
    }
}

TEST(SuitCosts, HonoursMakePongsAndPairsOnly)
{
    const int melds[] = {0, 2, 1, 0, 2};
    const int pair[] = {2, 1, 0, 2, 1};
    const int pair258[] = {2, 1, 3, 2, 1}; // an honour pair is never a 2-5-8
    for (int c = 0; c <= 4; ++c)
    {
        CSuitCosts::Costs k = CSuitCosts::Honour(c);
        EXPECT_EQ(melds[c], k.melds) << c;
        EXPECT_EQ(pair[c], k.pair) << c;
        EXPECT_EQ(pair258[c], k.pair258) << c;
    }
}
