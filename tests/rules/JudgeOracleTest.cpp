// CheckWin against an independent count-based search: 34 face counts and a budget of wild
// stones, tried as pairs, pongs and chows with the wild stones filling any place, plus the
// special hands as each rule mode accepts them.
#include <gtest/gtest.h>

#include <random>

#include "JudgeFixture.h"
#include "support/Sweep.h"
#include "rules/PublicJudge.h"

using namespace judgetest;

namespace
{
// Faces run 0 to 26 for the suits, nine each, then 27 to 33 for the honours, which never pass.
// Face 22 gives 22 % 9 = 4 and 4 % 3 = 1, so it is a 5 and passes.
bool Is258Face(int f)
{
    return f < 27 && f % 9 % 3 == 1;
}

// Can the counts and w wild stones be split into chows and pongs (wild triples included)?
bool Melds(int* c, int w)
{
    // The lowest face still held must go into some set, so trying only the sets that contain it
    // loses no split.
    int f = 0;
    while (f < TILE_FACE_COUNT && c[f] == 0)
        ++f;
    // With no ordinary tiles left, the remaining wild stones can only form whole triples among
    // themselves.
    if (f == TILE_FACE_COUNT)
        return w % 3 == 0;
    // A pong from k tiles of f and 3 - k wild stones. As k is at least 1, each recursion has fewer
    // tiles and the search ends.
    for (int k = c[f] < 3 ? c[f] : 3; k >= 1; --k)
    {
        int need = 3 - k;
        if (need > w)
            continue;
        c[f] -= k;
        bool ok = Melds(c, w - need);
        c[f] += k;
        if (ok)
            return true;
    }
    if (f >= 27)
        return false;
    int r = f % 9;
    // s is the place f takes in the chow. Faces below f are already empty, so the s places under
    // it must be wild; with r = 7, s = 0 would run past rank 9 and is skipped, while s = 1 makes
    // 7-8-9 with a wild 7.
    for (int s = 0; s < 3; ++s)
    {
        int lo = r - s;
        if (lo < 0 || lo + 2 > 8 || s > w)
            continue;
        // places above f: natural (if there is one) or wild, every combination
        int above = 2 - s;
        // Bit a of mask set means the place at f + a + 1 takes a real tile, clear means a wild
        // stone. Both are tried even when the real tile is there, since it may be needed in
        // another set.
        for (int mask = 0; mask < (1 << above); ++mask)
        {
            int wild = s, took[2] = {-1, -1};
            bool possible = true;
            for (int a = 0; a < above; ++a)
            {
                int face = f + a + 1;
                if (mask >> a & 1)
                {
                    if (c[face] == 0)
                        possible = false;
                    else
                        took[a] = face;
                }
                else
                    ++wild;
            }
            if (!possible || wild > w)
                continue;
            --c[f];
            for (int t : took)
                if (t >= 0)
                    --c[t];
            // The counts are shared by the whole recursion, so whatever was taken is put back
            // before the result is looked at.
            bool ok = Melds(c, w - wild);
            ++c[f];
            for (int t : took)
                if (t >= 0)
                    ++c[t];
            if (ok)
                return true;
        }
    }
    return false;
}

// Tries each possible pair and asks Melds to split the rest. With pair258 set, only a pair of two
// ordinary tiles must be a 2, 5 or 8; a pair holding a wild stone passes on any face.
bool NormalShape(int* c, int w, bool pair258)
{
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
    {
        if (c[f] >= 2 && (!pair258 || Is258Face(f)))
        {
            c[f] -= 2;
            bool ok = Melds(c, w);
            c[f] += 2;
            if (ok)
                return true;
        }
        if (c[f] >= 1 && w >= 1)
        {
            c[f] -= 1;
            bool ok = Melds(c, w - 1);
            c[f] += 1;
            if (ok)
                return true;
        }
    }
    return w >= 2 && Melds(c, w - 2);
}

// Win or not, for 14 concealed stones (counts of the ordinary ones, w wild stones of wildFace).
bool OracleWins(const int* counts, int w, int wildFace, int mode)
{
    // The search takes tiles out of the counts while it runs, so it works on a copy.
    int c[TILE_FACE_COUNT];
    memcpy(c, counts, sizeof c);
    int n = 0, distinct = 0, pairs = 0, kinds = 0, honours = 0;
    bool kindSeen[5] = {false};
    // Wild stones count here by their own face: one that is not a 2, 5 or 8 rules out the all
    // 2-5-8 hand, and any wild stone rules out all honours.
    bool all258 = w == 0 || Is258Face(wildFace);
    bool allHonours = w == 0, jong = w > 0;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
    {
        if (!c[f])
            continue;
        n += c[f];
        ++distinct;
        // Four of a face count as two pairs, three as one pair and a loose tile.
        pairs += c[f] == 4 ? 2 : (c[f] >= 2 ? 1 : 0);
        int kind = f < 27 ? f / 9 : (f < 31 ? 3 : 4);
        if (!kindSeen[kind])
            ++kinds;
        kindSeen[kind] = true;
        all258 = all258 && Is258Face(f);
        allHonours = allHonours && f >= 27;
        honours += f >= 27;
        jong = jong || (c[f] >= 2 && Is258Face(f));
    }
    const bool pairRule = mode == 5 || mode == 6;
    if (mode == 6 && allHonours)
        return true;
    if (pairRule && all258)
        return true;
    // At least 13 different faces, counting wild stones as new ones, leaves room for one repeated
    // tile at most.
    if (n + w == 14 && kinds + w >= 5 && distinct + w >= 13)
    {
        static const int kOrphans[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
        int held = 0;
        for (int f : kOrphans)
            held += c[f];
        if (held == n)
            return true; // only orphan faces, at most one twice
        // Fourteen unrelated tiles: no face repeats, and each suit held has at most three tiles of
        // one rank class (1-4-7, 2-5-8 or 3-6-9), with a different class for each suit. 1m4m7m
        // 2s5s8s 3p6p9p gives classes 0, 1 and 2.
        if (mode == 6 && distinct + w == 14)
        {
            int cls[3] = {-1, -1, -1}, tiles[3] = {0, 0, 0};
            bool ok = true;
            for (int f = 0; f < 27; ++f)
                if (c[f])
                {
                    int s = f / 9;
                    ok = ok && ++tiles[s] <= 3 && (cls[s] < 0 || cls[s] == f % 9 % 3);
                    cls[s] = f % 9 % 3;
                }
            ok = ok && (cls[0] < 0 || (cls[0] != cls[1] && cls[0] != cls[2])) &&
                 (cls[1] < 0 || cls[1] != cls[2]);
            if (ok)
                return true;
        }
    }
    // Of 14 - w ordinary tiles, 14 - w - 2 * pairs are loose and each needs a wild partner, which
    // comes down to pairs + w >= 7. Six pairs, a loose tile and one wild stone just reach it.
    if (n + w == 14 && pairs + w >= 7 && (!pairRule || jong))
        return true;
    return NormalShape(c, w, pairRule);
}

struct Judge
{
    CPublicJudge judge;
    explicit Judge(int wildCode)
    {
        judge.Init();
        judge.SetHun(wildCode);
    }
};

// Judges a fully concealed hand with no melds or flags, the first code being the completing tile.
// Returns CheckWin's result, where 0 is a win.
int Judge1(CPublicJudge& j, int mode, const std::vector<int>& codes)
{
    j.SetJudgeMode(mode, 0);
    HandInfo h;
    memset(&h, 0, sizeof h);
    for (size_t i = 0; i < codes.size(); ++i)
        h.stones[i] = Stone(codes[i]);
    h.nStoneCount = (int)codes.size();
    WinInfo w;
    return j.CheckWin(&h, &w);
}

// Codes for counts per face plus w wild stones of wildFace, copies numbered.
std::vector<int> Codes(const int* counts, int w, int wildFace)
{
    std::vector<int> codes;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
        for (int k = 0; k < counts[f]; ++k)
            codes.push_back(CPublicJudge::FaceIndex(0, 0) * 0 +
                            ((f < 27 ? f / 9 : (f < 31 ? 3 : 4)) << 8) +
                            ((f < 27 ? f % 9 : (f < 31 ? f - 27 : f - 31)) << 4) + k + 1);
    // The wild stones come last, so stone 0 is an ordinary tile whenever the hand has one. Face 22
    // becomes kind 2, rank 4, and its first copy is 0x241.
    int wk = wildFace < 27 ? wildFace / 9 : (wildFace < 31 ? 3 : 4);
    int wr = wildFace < 27 ? wildFace % 9 : (wildFace < 31 ? wildFace - 27 : wildFace - 31);
    for (int k = 0; k < w; ++k)
        codes.push_back(wk << 8 | wr << 4 | (k + 1));
    return codes;
}

// Compares both verdicts in modes 3 to 6. Every disagreement is counted, but only the first 20 are
// printed.
void CheckOne(CPublicJudge& j, const int* counts, int w, int wildFace, int* failures)
{
    std::vector<int> codes = Codes(counts, w, wildFace);
    for (int mode = 3; mode <= 6; ++mode)
    {
        bool expect = OracleWins(counts, w, wildFace, mode);
        int got = Judge1(j, mode, codes);
        if ((got == 0) != expect && ++*failures <= 20)
        {
            std::string s;
            for (int f = 0; f < TILE_FACE_COUNT; ++f)
                for (int k = 0; k < counts[f]; ++k)
                    s += std::to_string(f) + " ";
            ADD_FAILURE() << "mode " << mode << " faces " << s << "wild " << w << " x face "
                          << wildFace << ": oracle " << expect << ", CheckWin " << got;
        }
    }
}
}

TEST(JudgeOracle, EveryOneSuitHandWithUpToFourWildStones)
{
    const int wildFace = 22; // 5 of dots: outside the suit, a 2-5-8 face
    Judge j(0x240 | 1);
    const long stride = SweepStride();
    int failures = 0, hands = 0, wins3 = 0;
    int counts[TILE_FACE_COUNT] = {0};
    for (int w = 0; w <= 4; ++w)
    {
        // every way to put 14 - w tiles on the nine faces of characters, at most four each
        ForEachSuitCount(14 - w,
                         [&](const int* c)
                         {
                             // Skipped hands are counted too, so the check on the number of hands
                             // below holds whatever the stride.
                             if (hands++ % stride)
                                 return;
                             // Only the nine character faces are overwritten; the other counts
                             // stay zero throughout.
                             memcpy(counts, c, 9 * sizeof(int));
                             wins3 += OracleWins(counts, w, wildFace, 3);
                             CheckOne(j.judge, counts, w, wildFace, &failures);
                         });
    }
    EXPECT_EQ(0, failures);
    EXPECT_GT(hands, 350000);
    EXPECT_GT(wins3, 1000 / stride); // the sweep really meets winning hands
}

TEST(JudgeOracle, AMillionRandomMixedHands)
{
    // The fixed seed and plain remainders give the same hands on every run, so a failure can be
    // repeated.
    std::mt19937 rng(20261214);
    int failures = 0, wins = 0;
    const int kHands = 1000000 / (int)SweepStride();
    for (int i = 0; i < kHands; ++i)
    {
        int wildFace = rng() % 4 == 0 ? -1 : (int)(rng() % TILE_FACE_COUNT);
        int counts[TILE_FACE_COUNT] = {0};
        int w = 0, total = 0;
        // Adds a tile unless the hand is full or four of the face are held, otherwise does
        // nothing. Tiles of the wild face go to w, so counts[wildFace] stays 0 and no stone is
        // counted twice.
        auto add = [&](int f)
        {
            if (total >= 14)
                return;
            int have = counts[f] + (f == wildFace ? w : 0);
            if (have >= 4)
                return;
            if (f == wildFace)
                ++w;
            else
                ++counts[f];
            ++total;
        };
        if (i % 2 == 0)
        {
            // built near a winning shape: melds and a pair, then perhaps one tile changed
            int guard = 0;
            // A refused tile can leave a set incomplete, and the guard bounds the attempts.
            while (total < 12 && ++guard < 50)
            {
                int f = rng() % TILE_FACE_COUNT;
                if (rng() % 2 && f < 27 && f % 9 <= 6)
                {
                    add(f);
                    add(f + 1);
                    add(f + 2);
                }
                else
                {
                    add(f);
                    add(f);
                    add(f);
                }
            }
            int p = rng() % TILE_FACE_COUNT;
            add(p);
            add(p);
            if (rng() % 3 == 0 && total == 14)
            {
                // The scan ends because 14 tiles include at most four wild stones, so some
                // ordinary face is held. The loop below refills the gap at random.
                for (int f = rng() % TILE_FACE_COUNT;; f = (f + 1) % TILE_FACE_COUNT)
                    if (counts[f])
                    {
                        --counts[f];
                        --total;
                        break;
                    }
            }
        }
        while (total < 14)
            add(rng() % TILE_FACE_COUNT);
        CPublicJudge* j = nullptr;
        static Judge noWild(0);
        // Judges are made on first use and kept for later hands with the same wild face; CheckOne
        // sets the mode anew each time.
        static Judge* byFace[TILE_FACE_COUNT] = {nullptr};
        if (wildFace < 0)
            j = &noWild.judge;
        else
        {
            if (!byFace[wildFace])
            {
                int k = wildFace < 27 ? wildFace / 9 : (wildFace < 31 ? 3 : 4);
                int r =
                    wildFace < 27 ? wildFace % 9 : (wildFace < 31 ? wildFace - 27 : wildFace - 31);
                byFace[wildFace] = new Judge(k << 8 | r << 4 | 1);
            }
            j = &byFace[wildFace]->judge;
        }
        // Without a wild face w is 0, so the 0 passed in its place is never used as a face.
        wins += OracleWins(counts, w, wildFace < 0 ? 0 : wildFace, 3);
        CheckOne(*j, counts, w, wildFace < 0 ? 0 : wildFace, &failures);
    }
    EXPECT_EQ(0, failures);
    // Guards against a generator that hardly ever builds a winning hand, which would leave the
    // comparison one-sided.
    EXPECT_GT(wins, kHands / 10);
}
