// The fast ready check against the frozen copy of the old judgement (ReferenceJudge): results,
// win records and ready lists must agree byte for byte in every rule mode, with and without
// wild stones, on ready, nearly ready and unready hands, and on every face count of one suit.
// PEXA_JUDGE_EQUALITY=full runs the long sweep (over a million hands and every one-suit count);
// the default run is a sample of it sized for CI.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>

#include "JudgeFixture.h"
#include "ReferenceJudge.h"
#include "support/Sweep.h"

using namespace judgetest;

namespace
{
bool FullRun()
{
    const char* v = getenv("PEXA_JUDGE_EQUALITY");
    return v && strcmp(v, "full") == 0;
}

int KindOf(int f)
{
    return f < 27 ? f / 9 : (f < 31 ? 3 : 4);
}
int RankOf(int f)
{
    return f < 27 ? f % 9 : (f < 31 ? f - 27 : f - 31);
}
int FaceCode(int f, int copy)
{
    return KindOf(f) << 8 | RankOf(f) << 4 | copy;
}

// The same rules in both engines.
struct Engines
{
    CPublicJudge fast;
    CReferenceJudge ref;
    int mode = 0, hun = -1, flags = -1, option = -1;

    Engines()
    {
        fast.Init();
        ref.Init();
    }
    void Set(int nMode, int nHun, int nFlags, int nOption)
    {
        if (nMode == mode && nHun == hun && nFlags == flags && nOption == option)
            return;
        for (CPublicJudge* j : {(CPublicJudge*)&fast, (CPublicJudge*)&ref})
        {
            j->SetRuleFlags(nFlags);
            j->SetJudgeMode(nMode, 0);
            j->SetHun(nHun);
            j->SetRuleOption(nOption);
        }
        mode = nMode, hun = nHun, flags = nFlags, option = nOption;
    }
};

std::string Describe(const HandInfo& h, const Engines& e)
{
    std::string s = "mode " + std::to_string(e.mode) + " hun " + std::to_string(e.hun) + " flags " +
                    std::to_string(e.flags) + " stones";
    char buf[16];
    for (int i = 0; i < h.nStoneCount && i < HAND_MAX_STONES; ++i)
    {
        snprintf(buf, sizeof buf, " %03x", h.stones[i].nCode);
        s += buf;
    }
    s += " melds " + std::to_string(h.nMeldCount) + " hand flags " + std::to_string(h.nFlags);
    return s;
}

struct Tally
{
    long hands = 0, ready = 0, failures = 0;
};

// One hand through CheckTing, and (when it has 14 stones) CheckWin, in both engines.
void Compare(Engines& e, const HandInfo& hand, Tally* t)
{
    ++t->hands;
    HandInfo a = hand, b = hand;
    TingInfoList la, lb;
    int ra = e.fast.CheckTing(&a, &la);
    int rb = e.ref.CheckTing(&b, &lb);
    bool same = ra == rb && la.size() == lb.size() && memcmp(&a, &b, sizeof a) == 0;
    for (size_t i = 0; same && i < la.size(); ++i)
        same = memcmp(&la[i], &lb[i], sizeof(TingInfo)) == 0;
    if (!la.empty())
        ++t->ready;
    if (!same && ++t->failures <= 10)
    {
        std::string diff;
        for (size_t i = 0; i < la.size() && i < lb.size(); ++i)
            if (memcmp(&la[i], &lb[i], sizeof(TingInfo)) != 0)
            {
                diff = " first differing entry " + std::to_string(i) + ":";
                for (const TingInfo* ti : {&la[i], &lb[i]})
                {
                    diff += " [" + std::to_string(ti->nDiscard) + ":";
                    for (int k = 0; k < ti->nCount && k < TILE_FACE_COUNT; ++k)
                        diff += " " + std::to_string(ti->faces[k][0]) + "=" +
                                std::to_string(ti->faces[k][1]);
                    diff += "]";
                }
                break;
            }
        ADD_FAILURE() << "CheckTing " << Describe(hand, e) << ": result " << ra << " / " << rb
                      << ", entries " << la.size() << " / " << lb.size() << diff;
    }
    if (hand.nStoneCount % 3 == 2)
    {
        WinInfo wa, wb;
        memset(&wa, 0x5A, sizeof wa);
        memset(&wb, 0x5A, sizeof wb);
        a = hand, b = hand;
        ra = e.fast.CheckWin(&a, &wa);
        rb = e.ref.CheckWin(&b, &wb);
        if ((ra != rb || memcmp(&wa, &wb, sizeof wa) != 0) && ++t->failures <= 10)
            ADD_FAILURE() << "CheckWin " << Describe(hand, e) << ": result " << ra << " / " << rb;
    }
}

// Random hands built around a winning shape: declared melds, a share of wild stones, then
// one tile taken (13 stones, usually ready), one tile swapped (14 stones, usually one discard
// from ready) or several swapped (rarely ready).
struct HandMaker
{
    std::mt19937 rng;
    explicit HandMaker(unsigned seed) : rng(seed) {}
    int Next(int n) { return (int)(rng() % (unsigned)n); }

    bool Make(int hunFace, HandInfo* h)
    {
        int counts[TILE_FACE_COUNT] = {0};
        auto room = [&](int f, int k) { return counts[f] + k <= 4; };
        std::vector<int> tiles;
        memset(h, 0, sizeof *h);
        int shape = Next(20);
        int declared = Next(4) == 0 ? 1 + Next(3) : 0;
        if (shape == 0) // seven pairs
        {
            for (int p = 0; p < 7; ++p)
            {
                int f = Next(TILE_FACE_COUNT);
                if (!room(f, 2))
                    return false;
                counts[f] += 2;
                tiles.push_back(f), tiles.push_back(f);
            }
            declared = 0;
        }
        else if (shape == 1) // thirteen orphans
        {
            static const int kOrphans[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
            for (int f : kOrphans)
                tiles.push_back(f);
            tiles.push_back(kOrphans[Next(13)]);
            declared = 0;
        }
        else if (shape == 2) // fourteen unrelated tiles
        {
            int cls[3] = {0, 1, 2};
            std::shuffle(cls, cls + 3, rng);
            for (int s = 0; s < 3; ++s)
                for (int r = cls[s]; r < 9; r += 3)
                    tiles.push_back(s * 9 + r);
            for (int f = 27; f < 34 && tiles.size() < 14; ++f)
                tiles.push_back(f);
            std::shuffle(tiles.begin(), tiles.end(), rng);
            tiles.resize(14);
            declared = 0;
        }
        else
        {
            // melds and a pair; some shapes keep to one suit, to 2-5-8 or to honours
            int only = shape == 3 ? 1 : (shape == 4 ? 2 : (shape == 5 ? 3 : 0));
            auto pick = [&]()
            {
                for (;;)
                {
                    int f = Next(TILE_FACE_COUNT);
                    if (only == 1 && f >= 9)
                        continue;
                    if (only == 2 && !(f < 27 && f % 9 % 3 == 1))
                        continue;
                    if (only == 3 && f < 27)
                        continue;
                    return f;
                }
            };
            for (int m = 0; m < 4; ++m)
            {
                int f = pick();
                bool chow = only != 2 && only != 3 && f < 27 && f % 9 <= 6 && Next(2);
                int type = chow ? MELD_CHOW : (Next(6) == 0 ? MELD_KONG : MELD_PONG);
                if (chow ? !(room(f, 1) && room(f + 1, 1) && room(f + 2, 1))
                         : !room(f, type == MELD_PONG ? 3 : 4))
                    return false;
                if (m < declared)
                {
                    if (type == MELD_KONG && Next(2))
                        type = MELD_CONCEALED_KONG;
                    MeldInfo& meld = h->melds[h->nMeldCount++];
                    int size = type == MELD_PONG || type == MELD_CHOW ? 3 : 4;
                    for (int k = 0; k < size; ++k)
                    {
                        int face = chow ? f + k : f;
                        ++counts[face];
                        meld.stones[k] = Stone(FaceCode(face, counts[face]));
                    }
                    meld.nType = type;
                    if (type == MELD_KONG)
                        ++h->nExposedKongs;
                    if (type == MELD_CONCEALED_KONG)
                        ++h->nConcealedKongs;
                    continue;
                }
                for (int k = 0; k < 3; ++k)
                {
                    int face = chow ? f + k : f;
                    ++counts[face];
                    tiles.push_back(face);
                }
            }
            int f = pick();
            if (!room(f, 2))
                return false;
            counts[f] += 2;
            tiles.push_back(f), tiles.push_back(f);
        }
        // wild stones: a share of the hands takes one to four of them in place of tiles
        int wild = hunFace >= 0 && Next(2) ? 1 + Next(4) : 0;
        int copies[TILE_FACE_COUNT] = {0};
        std::shuffle(tiles.begin(), tiles.end(), rng);
        int n = 0;
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            int f = i < (size_t)wild ? hunFace : tiles[i];
            h->stones[n++] = Stone(FaceCode(f, ++copies[f] > 15 ? 15 : copies[f]));
        }
        // spoil it: take one tile, swap one, or swap several
        int how = Next(10);
        auto randomTile = [&]()
        {
            int f = Next(TILE_FACE_COUNT);
            return Stone(FaceCode(f, ++copies[f] > 15 ? 15 : copies[f]));
        };
        if (how < 5)
        {
            --n; // the last stone moves into a random place below it
            h->stones[Next(n)] = h->stones[n];
        }
        else if (how < 8)
            h->stones[Next(n)] = randomTile();
        else if (how < 9)
            for (int k = 0; k < 3; ++k)
                h->stones[Next(n)] = randomTile();
        std::shuffle(h->stones, h->stones + n, rng);
        h->nStoneCount = n;
        if (n % 3 == 1) // nothing to discard: slot 0 is the placeholder the caller leaves
        {
            for (int i = n; i > 0; --i)
                h->stones[i] = h->stones[i - 1];
            h->stones[0] = Stone(Next(2) ? 0 : STONE_NONE);
        }
        static const int kFlags[] = {0x1,  0x2,   0x8,   0x10,   0x20,
                                     0x40, 0x100, 0x400, 0x8000, 0x10000};
        if (Next(4) == 0)
            h->nFlags = kFlags[Next(10)] | (Next(3) == 0 ? kFlags[Next(10)] : 0);
        return true;
    }
};

void RandomHands(long count, unsigned seed)
{
    Engines e;
    HandMaker maker(seed);
    Tally t;
    static const int kRuleFlags[] = {0, 0, 0x200, 0x400};
    for (long i = 0; i < count;)
    {
        int mode = 1 + (int)(i % 6);
        int hunFace = maker.Next(3) == 0 ? -1 : maker.Next(TILE_FACE_COUNT);
        HandInfo h;
        if (!maker.Make(hunFace, &h))
            continue;
        e.Set(mode, hunFace < 0 ? (maker.Next(2) ? 0 : JUDGE_NO_HUN) : FaceCode(hunFace, 1),
              kRuleFlags[maker.Next(4)], maker.Next(3));
        Compare(e, h, &t);
        ++i;
    }
    EXPECT_EQ(0, t.failures);
    EXPECT_GT(t.ready, count / 4); // the corpus really is mostly ready hands
    printf("%ld hands, %ld ready\n", t.hands, t.ready);
}
}

// Hands heavy with wild stones, whose wild pairs and triples stand for many faces: the worst
// ready checks, with the wild face first of its kind (where a wild pair's own face is one the
// scoring tries) and elsewhere.
TEST(JudgeEquality, WildHeavyHands)
{
    Engines e;
    Tally t;
    std::mt19937 rng(77);
    for (int hunFace : {31, 0, 27, 22, 33})
        for (int mode = 1; mode <= 6; ++mode)
            for (int k = 0; k < (FullRun() ? 60 : 8); ++k)
            {
                HandInfo h;
                memset(&h, 0, sizeof h);
                int counts[TILE_FACE_COUNT] = {0};
                int wild = 2 + (int)(rng() % 3), n = 0;
                if (k == 0) // 4m x4, 5m x3, 6m x3 and four wild stones
                {
                    for (int f : {3, 3, 3, 3, 4, 4, 4, 5, 5, 5})
                        h.stones[n++] = Stone(FaceCode(f, ++counts[f]));
                    wild = 4;
                }
                else
                {
                    // a few faces close together, as wild-heavy hands are
                    int base = (int)(rng() % TILE_FACE_COUNT);
                    while (n < 14 - wild)
                    {
                        int f = (base + (int)(rng() % 4)) % TILE_FACE_COUNT;
                        if (f == hunFace || counts[f] >= 4)
                            continue;
                        h.stones[n++] = Stone(FaceCode(f, ++counts[f]));
                    }
                }
                for (int w = 0; w < wild; ++w)
                    h.stones[n++] = Stone(FaceCode(hunFace, w + 1));
                std::shuffle(h.stones, h.stones + n, rng);
                h.nStoneCount = n;
                e.Set(mode, FaceCode(hunFace, 1), 0, 0);
                Compare(e, h, &t);
            }
    EXPECT_EQ(0, t.failures);
    EXPECT_GT(t.ready, t.hands / 2);
}

// More wild stones than a face has tiles (a record the model never builds): two wild triples
// beside each other, or a wild pair and a wild triple, on hands of 13 and 14.
TEST(JudgeEquality, ManyWildStones)
{
    Engines e;
    Tally t;
    std::mt19937 rng(5);
    for (int mode = 1; mode <= 6; ++mode)
        for (int wild = 5; wild <= 6; ++wild)
            for (int k = 0; k < 4; ++k)
            {
                HandInfo h;
                memset(&h, 0, sizeof h);
                int counts[TILE_FACE_COUNT] = {0};
                const int total = 13 + k % 2;
                int n = total == 13 ? 1 : 0; // a hand of 13 leaves slot 0 to the check
                const int base = (int)(rng() % 27);
                while (n < total + (total == 13) - wild)
                {
                    int f = (base + (int)(rng() % 3)) % 27;
                    if (counts[f] >= 4)
                        continue;
                    h.stones[n++] = Stone(FaceCode(f, ++counts[f]));
                }
                for (int w = 0; w < wild; ++w)
                    h.stones[n++] = Stone(FaceCode(31, w + 1));
                h.nStoneCount = total;
                e.Set(mode, FaceCode(31, 1), 0, 0);
                Compare(e, h, &t);
            }
    EXPECT_EQ(0, t.failures);
    EXPECT_GT(t.ready, t.hands / 2);
}

// Records the model never builds but the engine must answer alike: more stones than the
// declared melds leave room for, five of a face, a stone without a code, a stone that names no
// face.
TEST(JudgeEquality, OddRecords)
{
    Engines e;
    Tally t;
    std::vector<HandInfo> hands;
    MeldInfo pong = Meld(MELD_PONG, "EEE"), chow = Meld(MELD_CHOW, "789s");
    hands.push_back(Hand("123m 456m 789m 23p 55p", 0, {pong, chow}));
    hands.push_back(Hand("123m 456m 789m 2p 55p", 0, {pong, chow}));
    hands.push_back(Hand("11111m 234m 567p 99s", 0));
    hands.push_back(Hand("1111m 234m 567p 99s", 0));
    hands.push_back(Hand("123m 456m 789m 11p 2p", 0x401, {}));
    HandInfo h = Hand("123m 456m 789m 11p 23p");
    h.stones[4].nCode = 0; // a stone without a code
    hands.push_back(h);
    h = Hand("123m 456m 789m 11p 23p");
    h.stones[6].nRank = 12; // names no face
    hands.push_back(h);
    for (int hun : {0, (int)JUDGE_NO_HUN, 0x401, 0x011})
        for (int mode = 1; mode <= 6; ++mode)
            for (int flags : {0, 0x200})
                for (const HandInfo& hand : hands)
                {
                    e.Set(mode, hun, flags, 0);
                    Compare(e, hand, &t);
                }
    EXPECT_EQ(0, t.failures);
}

TEST(JudgeEquality, RandomHandsInEveryMode)
{
    RandomHands(FullRun() ? 1200000 : 18000 / SweepStride(), 20261214);
}

// Every way to hold 13 - w characters (at most four of a face) beside w wild stones, the rule
// mode turning from hand to hand; the wild face is 5 of dots (outside the suit) or 5 of
// characters (inside it, where the 5s held are wild stones too). The default run takes every
// 131st way (a fourth of those under emulation).
TEST(JudgeEquality, EveryOneSuitCount)
{
    Engines e;
    Tally t;
    const long stride = FullRun() ? 1 : SweepStride(131);
    long seen = 0;
    for (int hunFace : {22, 4})
        for (int w = 0; w <= 4; ++w)
        {
            ForEachSuitCount(13 - w,
                             [&](const int* c)
                             {
                                 if (seen++ % stride)
                                     return;
                                 HandInfo h;
                                 memset(&h, 0, sizeof h);
                                 int n = 1;
                                 for (int f = 0; f < 9; ++f)
                                     for (int k = 0; k < c[f]; ++k)
                                         h.stones[n++] = Stone(FaceCode(f, k + 1));
                                 for (int k = 0; k < w; ++k)
                                     h.stones[n++] = Stone(FaceCode(hunFace, 5 + k));
                                 h.nStoneCount = 13;
                                 int mode = 1 + (int)(seen / stride % 6);
                                 e.Set(mode, w ? FaceCode(hunFace, 1) : 0, 0, 0);
                                 Compare(e, h, &t);
                             });
        }
    EXPECT_EQ(0, t.failures);
    EXPECT_GT(t.ready, t.hands / 4);
    printf("%ld one-suit hands, %ld ready\n", t.hands, t.ready);
}
