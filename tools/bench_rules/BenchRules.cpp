// Prints the median time of the rules engine's judgements over fixed corpora:
//   CheckWin on winning hands without wild stones and with 1-4 wild stones,
//   CheckTing on ready hands of 13, the every-discard pass on hands of 14, and the worst ready
//   check found (also as the first check of a new engine); each ready figure beside that of the
//   judgement as it was before (the frozen copy the equality test keeps).
// Run it on an idle machine; it takes a few seconds.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "rules/PublicJudge.h"
#include "rules/ReferenceJudge.h"

namespace
{
typedef std::chrono::steady_clock Clock;

StoneInfo Stone(int face, int copy)
{
    StoneInfo s;
    s.nKind = face < 27 ? face / 9 : (face < 31 ? 3 : 4);
    s.nRank = face < 27 ? face % 9 : (face < 31 ? face - 27 : face - 31);
    s.nCode = s.nKind << 8 | s.nRank << 4 | copy;
    return s;
}

// A random winning hand: four melds and a pair, then `wild` of its tiles replaced by wild stones.
bool MakeWinningHand(std::mt19937& rng, int wildFace, int wild, HandInfo* h)
{
    int counts[TILE_FACE_COUNT] = {0};
    std::vector<int> faces;
    auto room = [&](int f, int n) { return f != wildFace && counts[f] + n <= 4; };
    for (int m = 0; m < 4; ++m)
    {
        for (int tries = 0;; ++tries)
        {
            if (tries > 100)
                return false;
            int f = rng() % TILE_FACE_COUNT;
            if (rng() % 3 && f < 27 && f % 9 <= 6)
            {
                if (room(f, 1) && room(f + 1, 1) && room(f + 2, 1))
                {
                    for (int k = 0; k < 3; ++k)
                        faces.push_back(f + k), ++counts[f + k];
                    break;
                }
            }
            else if (room(f, 3))
            {
                for (int k = 0; k < 3; ++k)
                    faces.push_back(f), ++counts[f];
                break;
            }
        }
    }
    for (int tries = 0;; ++tries)
    {
        if (tries > 100)
            return false;
        int f = rng() % TILE_FACE_COUNT;
        if (room(f, 2))
        {
            faces.push_back(f), faces.push_back(f), counts[f] += 2;
            break;
        }
    }
    std::shuffle(faces.begin(), faces.end(), rng);
    memset(h, 0, sizeof *h);
    int copies[TILE_FACE_COUNT] = {0};
    for (int i = 0; i < 14; ++i)
    {
        if (i < wild)
            h->stones[i] = Stone(wildFace, i + 1);
        else
            h->stones[i] = Stone(faces[i], ++copies[faces[i]]);
    }
    std::shuffle(h->stones, h->stones + 14, rng);
    h->nStoneCount = 14;
    return true;
}

int FaceOf(const StoneInfo& s)
{
    return s.nKind < 3 ? s.nKind * 9 + s.nRank : (s.nKind == 3 ? 27 + s.nRank : 31 + s.nRank);
}

double MedianNs(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Median over the corpus of the per-hand time, each hand timed over `reps` calls; the corpus
// is timed three times and each hand keeps its fastest time, so that a busy machine's
// interruptions do not count.
template <class F> double Measure(int hands, int reps, F&& call)
{
    std::vector<double> t(hands, 1e300);
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < hands; ++i)
        {
            auto a = Clock::now();
            for (int r = 0; r < reps; ++r)
                call(i);
            auto b = Clock::now();
            double ns = std::chrono::duration<double, std::nano>(b - a).count() / reps;
            t[i] = std::min(t[i], ns);
        }
    return MedianNs(t);
}
}

int main()
{
    const int kWildFace = 31; // red dragon
    const int kWildCode = 0x401;
    for (int mode : {2, 3})
    {
        CPublicJudge judge;
        judge.Init(); // no fans.dat needed for the judgements
        judge.SetJudgeMode(mode, 0);
        judge.SetHun(kWildCode);
        // the judgement as it was before the fast ready check, for the figures beside
        CReferenceJudge reference;
        reference.Init();
        reference.SetJudgeMode(mode, 0);
        reference.SetHun(kWildCode);
        // the ready check exactly as written, without any shortening
        CReferenceJudge whole;
        whole.m_bWhole = true;
        whole.Init();
        whole.SetJudgeMode(mode, 0);
        whole.SetHun(kWildCode);
        printf("mode %d\n", mode);
        std::mt19937 rng(7);
        for (int wild = 0; wild <= 4; ++wild)
        {
            std::vector<HandInfo> corpus;
            while (corpus.size() < 2000)
            {
                HandInfo h;
                if (MakeWinningHand(rng, kWildFace, wild, &h))
                    corpus.push_back(h);
            }
            WinInfo w;
            int wins = 0;
            for (auto& h : corpus)
                wins += judge.CheckWin(&h, &w) == 0;
            const int reps = wild == 0 ? 100 : 5;
            double ns =
                Measure((int)corpus.size(), reps, [&](int i) { judge.CheckWin(&corpus[i], &w); });
            double old = Measure((int)corpus.size(), reps,
                                 [&](int i) { reference.CheckWin(&corpus[i], &w); });
            printf("  CheckWin, %d wild stones:                median %9.2f us  (before: %9.2f "
                   "us; %d/%zu hands win)\n",
                   wild, ns / 1000, old / 1000, wins, corpus.size());
        }
        // Ready hands of 13: a winning hand less one of its tiles, slot 0 left for the face
        // the check adds; every third hand holds a wild stone.
        {
            std::vector<HandInfo> corpus;
            std::mt19937 r2(11);
            while (corpus.size() < 2000)
            {
                HandInfo h;
                if (!MakeWinningHand(r2, kWildFace, corpus.size() % 3 == 0 ? 1 : 0, &h))
                    continue;
                // stone 0 is the tile taken away: it becomes the placeholder slot
                h.stones[0].nCode = STONE_NONE;
                h.nStoneCount = 13;
                for (int i = 0; i < 13; ++i)
                    h.stones[i] = h.stones[i + 1];
                for (int i = 13; i > 0; --i)
                    h.stones[i] = h.stones[i - 1];
                memset(&h.stones[0], 0, sizeof h.stones[0]);
                corpus.push_back(h);
            }
            TingInfoList list;
            int ready = 0;
            for (auto& h : corpus)
            {
                judge.CheckTing(&h, &list);
                ready += !list.empty();
            }
            double ns =
                Measure((int)corpus.size(), 5, [&](int i) { judge.CheckTing(&corpus[i], &list); });
            double old = Measure((int)corpus.size(), 1,
                                 [&](int i) { reference.CheckTing(&corpus[i], &list); });
            printf("  CheckTing, ready hands of 13:            median %9.2f us  (before: %9.2f "
                   "us; %d/%zu ready)\n",
                   ns / 1000, old / 1000, ready, corpus.size());
        }
        // Every discard of a hand of 14: a winning hand whose completing tile is replaced by
        // another tile (not the wild face, at most four of a face), so some discard leaves it
        // ready.
        {
            std::vector<HandInfo> corpus;
            std::mt19937 r2(13);
            while (corpus.size() < 500)
            {
                HandInfo h;
                if (!MakeWinningHand(r2, kWildFace, corpus.size() % 3 == 0 ? 1 : 0, &h))
                    continue;
                int held[TILE_FACE_COUNT] = {0};
                for (int i = 1; i < 14; ++i)
                    if (FaceOf(h.stones[i]) >= 0)
                        ++held[FaceOf(h.stones[i])];
                int f;
                do
                    f = r2() % TILE_FACE_COUNT;
                while (f == kWildFace || f == FaceOf(h.stones[0]) || held[f] >= 4);
                h.stones[0] = Stone(f, held[f] + 1);
                corpus.push_back(h);
            }
            TingInfoList list;
            size_t entries = 0;
            for (auto& h : corpus)
            {
                judge.CheckTing(&h, &list);
                entries += list.size();
            }
            double ns =
                Measure((int)corpus.size(), 2, [&](int i) { judge.CheckTing(&corpus[i], &list); });
            double old = Measure((int)corpus.size(), 1,
                                 [&](int i) { reference.CheckTing(&corpus[i], &list); });
            printf("  CheckTing, every discard of 14:          median %9.2f us  (before: %9.2f "
                   "us; %.1f ready discards a hand)\n",
                   ns / 1000, old / 1000, (double)entries / corpus.size());
            // the search as written, on the first 60 hands (one pass each is long)
            std::vector<double> t;
            double most = 0;
            for (int i = 0; i < 60; ++i)
            {
                auto a = Clock::now();
                whole.CheckTing(&corpus[i], &list);
                auto b = Clock::now();
                t.push_back(std::chrono::duration<double, std::nano>(b - a).count());
                most = std::max(most, t.back());
            }
            printf("  CheckTing, every discard of 14, as written (60 hands): median %9.2f ms, "
                   "longest %9.2f ms\n",
                   MedianNs(t) / 1e6, most / 1e6);
        }
        {
            // the worst hand found: 4m x4, 5m x3, 6m x3 and four wild stones
            HandInfo h;
            memset(&h, 0, sizeof h);
            int n = 0;
            for (int k = 0; k < 4; ++k)
                h.stones[n++] = Stone(3, k + 1);
            for (int k = 0; k < 3; ++k)
                h.stones[n++] = Stone(4, k + 1);
            for (int k = 0; k < 3; ++k)
                h.stones[n++] = Stone(5, k + 1);
            for (int k = 0; k < 4; ++k)
                h.stones[n++] = Stone(kWildFace, k + 1);
            h.nStoneCount = n;
            TingInfoList list;
            double ns = Measure(5, 1, [&](int) { judge.CheckTing(&h, &list); });
            double old = Measure(3, 1, [&](int) { reference.CheckTing(&h, &list); });
            printf("  CheckTing, worst hand (4m x4 5m x3 6m x3 + 4 wild): median %7.3f ms  "
                   "(before: %7.3f ms; %zu discards ready)\n",
                   ns / 1e6, old / 1e6, list.size());
            const auto wa = Clock::now();
            whole.CheckTing(&h, &list);
            const auto wb = Clock::now();
            printf("  CheckTing, worst hand, as written (one check):       %9.3f ms  (%zu "
                   "discards ready)\n",
                   std::chrono::duration<double, std::milli>(wb - wa).count(), list.size());
            // The same on an engine that has judged nothing yet: no state of the search is
            // known and its tables are still to be made.
            std::vector<double> cold;
            for (int k = 0; k < 5; ++k)
            {
                CPublicJudge fresh;
                fresh.Init();
                fresh.SetJudgeMode(mode, 0);
                fresh.SetHun(kWildCode);
                auto a = Clock::now();
                fresh.CheckTing(&h, &list);
                auto b = Clock::now();
                cold.push_back(std::chrono::duration<double, std::nano>(b - a).count());
            }
            printf("  CheckTing, worst hand, first check of an engine:      median %7.3f ms\n",
                   MedianNs(cold) / 1e6);
        }
    }
    return 0;
}
