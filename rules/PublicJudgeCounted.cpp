// Rules engine: the ordinary decomposition of the ready check in modes 3, 5 and 6, where only
// the result and the points of a face are asked for and no fan looks at the winning tile.
//
// The search makes the same arrangements as CHandSplitter, in the same way (the lowest stone
// left first, as a chow at each of its three places or as a pong, wild stones filling what is
// missing, wild triples last), but on face counts, and it keys an arrangement by what the fans
// see of it: a chow by its suit and whether it starts at rank 1, 4 or 7, a pong by its kind and
// whether it is a 2, 5 or 8, a pair by the same and whether it is two wild stones, still to be
// chosen or chosen. Two ways into the same stones left with the same melds taken lead to the
// same arrangements: the second is not searched again. An arrangement is scored only when its
// key is new to the ready check.
#include <string.h>

#include "rules/HandSplitter.h"
#include "rules/PublicJudge.h"

namespace
{
enum
{
    CLASS_CHOW = 1,          // + suit * 4 + (start 1, 4, 7 or another)
    CLASS_PONG = 13,         // + kind * 2 + (2, 5 or 8)
    CLASS_WILD_TRIPLE = 23,  // the triple still to be chosen
    CLASS_OTHER_TRIPLE = 24, // a wild triple beside it, which no choice reaches
    CLASS_CHOSEN_PAIR = 25,  // + kind * 2 + (2, 5 or 8): two wild stones standing for a face
    CLASS_WILD_PAIR = 35,    // two wild stones whose face is still to be chosen
    CLASS_PAIR = 36,         // + kind * 2 + (2, 5 or 8)
    CLASS_ANY = 46,          // + type: any other meld
    KEY_TAG = ~0 // the last key word: these keys never meet the ones of CHandSplitter's search
};

// Inserts byte v into the n (at most seven) sorted bytes of a key word.
inline uint64_t InsertSorted(uint64_t word, int n, int v)
{
    int i = n;
    while (i > 0 && (int)(word >> (8 * (i - 1)) & 0xFF) > v)
        --i;
    const uint64_t low = i == 0 ? 0 : word & ((1ull << (8 * i)) - 1);
    return low | (uint64_t)v << (8 * i) | (word >> (8 * i)) << (8 * (i + 1));
}

}

int CPublicJudge::CoarseClass(const MeldInfo& m, bool bChosen, bool bFirst) const
{
    const StoneInfo& s0 = m.stones[0];
    const int kind = s0.nKind & 7;
    const int is258 = s0.nKind >= 0 && s0.nKind < 3 && s0.nRank % 3 == 1;
    switch (m.nType)
    {
    case MELD_CHOW:
    {
        const int start = s0.nRank == 0 ? 0 : (s0.nRank == 3 ? 1 : (s0.nRank == 6 ? 2 : 3));
        return CLASS_CHOW + (kind % 3) * 4 + start;
    }
    case MELD_PONG: return CLASS_PONG + (kind % 5) * 2 + is258;
    case MELD_WILD_TRIPLE: return bFirst ? CLASS_WILD_TRIPLE : CLASS_OTHER_TRIPLE;
    case MELD_PAIR:
        if (IsHun(&m.stones[0]) && IsHun(&m.stones[1]))
            return bChosen ? CLASS_CHOSEN_PAIR + (kind % 5) * 2 + is258 : CLASS_WILD_PAIR;
        return CLASS_PAIR + (kind % 5) * 2 + is258;
    default: return CLASS_ANY + (m.nType & 15);
    }
}

void CPublicJudge::CoarseKey(const MeldInfo* const* pMelds, int nGroups, bool bChosen,
                             uint64_t* pKey) const
{
    uint64_t word = 0;
    for (int g = 0; g < nGroups && g < 7; ++g)
        word = InsertSorted(word, g, CoarseClass(*pMelds[g], bChosen, g == 0));
    pKey[0] = word;
    pKey[1] = pKey[2] = pKey[3] = 0;
    pKey[4] = (uint64_t)KEY_TAG;
}

struct CPublicJudge::CountedSearch
{
    CPublicJudge& judge;
    const StoneInfo* stones; // ordinary stones sorted by face, then the wild ones
    int nOrdinary;
    int nMelds;     // declared melds
    WinInfo* pBase; // the record the arrangements are written into a copy of
    WinInfo work;
    int firstOf[TILE_FACE_COUNT]; // index of the first stone of each face
    int held[TILE_FACE_COUNT];    // stones of each face in the hand
    int left[TILE_FACE_COUNT];    // stones of each face not taken yet
    uint64_t code[4];             // left per face, four bits each: three suits, then honours
    MeldInfo path[8];             // the pair, then the melds taken
    int result = 2, best = 2;
    int32_t bestPoints = 0;

    CountedSearch(CPublicJudge& j, const StoneInfo* s, int n, int nDeclared, WinInfo* pWin)
        : judge(j), stones(s), nOrdinary(n), nMelds(nDeclared), pBase(pWin)
    {
        for (int f = 0; f < TILE_FACE_COUNT; ++f)
            firstOf[f] = -1, held[f] = 0;
        for (int i = 0; i < n; ++i)
        {
            const int f = FaceIndex(&s[i]);
            if (firstOf[f] < 0)
                firstOf[f] = i;
            ++held[f];
        }
    }

    static int Slot(int f, int* pShift)
    {
        if (f < 27)
        {
            *pShift = 4 * (f % 9);
            return f / 9;
        }
        *pShift = 4 * (f - 27);
        return 3;
    }

    // The next stone of face f (stones of one face are taken in their order).
    const StoneInfo& Take(int f)
    {
        const StoneInfo& st = stones[firstOf[f] + held[f] - left[f]];
        --left[f];
        int shift;
        code[Slot(f, &shift)] -= 1ull << shift;
        return st;
    }
    void Give(int f)
    {
        ++left[f];
        int shift;
        code[Slot(f, &shift)] += 1ull << shift;
    }

    void Pair(const MeldInfo& root, const int* pLeft, int h)
    {
        memcpy(left, pLeft, sizeof left);
        code[0] = code[1] = code[2] = code[3] = 0;
        int n = 0;
        for (int f = 0; f < TILE_FACE_COUNT; ++f)
        {
            int shift;
            code[Slot(f, &shift)] |= (uint64_t)(left[f] & 15) << shift;
            n += left[f];
        }
        path[0] = root;
        const uint64_t prefix = InsertSorted(0, 0, judge.CoarseClass(root, false, false));
        if (n + h == 0)
        {
            Leaf(1, prefix);
            return;
        }
        if (n > 0)
            Grow(0, 1, prefix, n, h);
        else
            WildTriples(1, 1, prefix, 0, h);
    }

    // Node nNode holds the last meld taken (depth melds and the pair so far).
    void Continue(int nNode, int depth, uint64_t prefix, int n, int h)
    {
        if (n + h < 3)
        {
            Leaf(depth, prefix);
            return;
        }
        if (n > 0)
            Grow(nNode, depth, prefix, n, h);
        else
            WildTriples(4 * nNode + 1, depth, prefix, 0, h);
    }

    void Grow(int nNode, int depth, uint64_t prefix, int n, int h)
    {
        // The same stones left with the same melds taken give the same arrangements.
        const uint64_t state[CArrangementKeys::WORDS] = {code[0] | (uint64_t)h << 40, code[1],
                                                         code[2], code[3], prefix};
        if (!judge.m_SearchStates.Insert(state))
            return;
        int f = 0;
        while (left[f] == 0)
            ++f;
        for (int s = 0; s < 3; ++s)
            Chow(nNode, depth, prefix, f, s, n, h);
        Pong(nNode, depth, prefix, f, n, h);
    }

    void Chow(int nParent, int depth, uint64_t prefix, int f, int s, int n, int h)
    {
        const int c = 4 * nParent + s + 1;
        if (c >= CHandSplitter::NODES || f >= 27 || s > h)
            return;
        const int r = f % 9, start = r - s;
        if (start < 0 || start + 2 > 8)
            return;
        int missing = 0;
        for (int p = 0; p < 3; ++p)
            missing += p != s && (p < s || left[f - s + p] == 0);
        if (missing > h)
            return;
        MeldInfo& m = path[depth];
        m.nType = MELD_CHOW;
        memset(&m.stones[3], 0, sizeof m.stones[3]);
        int hLeft = h, taken = 0;
        bool took[3] = {false, false, false};
        for (int p = 0; p < 3; ++p)
        {
            const int fp = f - s + p;
            if (p == s || (p > s && left[fp] > 0))
            {
                m.stones[p] = Take(fp);
                took[p] = true;
                ++taken;
            }
            else
            {
                StoneInfo w = stones[nOrdinary + --hLeft];
                w.nKind = f / 9;
                w.nRank = start + p;
                m.stones[p] = w;
            }
        }
        const int cls = judge.CoarseClass(m, false, false);
        Continue(c, depth + 1, InsertSorted(prefix, depth, cls), n - taken, hLeft);
        for (int p = 0; p < 3; ++p)
            if (took[p])
                Give(f - s + p);
    }

    void Pong(int nParent, int depth, uint64_t prefix, int f, int n, int h)
    {
        const int c = 4 * nParent + 4;
        if (c >= CHandSplitter::NODES)
            return;
        const int taken = left[f] < 3 ? left[f] : 3;
        const int need = 3 - taken;
        if (need > h)
            return;
        MeldInfo& m = path[depth];
        m.nType = MELD_PONG;
        memset(&m.stones[3], 0, sizeof m.stones[3]);
        for (int k = 0; k < taken; ++k)
            m.stones[k] = Take(f);
        for (int k = 0; k < need; ++k)
        {
            StoneInfo w = stones[nOrdinary + h - 1 - k];
            w.nKind = m.stones[0].nKind;
            w.nRank = m.stones[0].nRank;
            m.stones[taken + k] = w;
        }
        const int cls = judge.CoarseClass(m, false, false);
        Continue(c, depth + 1, InsertSorted(prefix, depth, cls), n - taken, h - need);
        for (int k = 0; k < taken; ++k)
            Give(f);
    }

    // Only wild stones are left: the first three make a triple, chosen when it is scored.
    void WildTriples(int t, int depth, uint64_t prefix, int nFrom, int h)
    {
        if (t >= CHandSplitter::NODES || h < 3 || depth >= 8)
            return;
        MeldInfo& m = path[depth];
        m.nType = MELD_WILD_TRIPLE;
        for (int k = 0; k < 3; ++k)
            m.stones[k] = stones[nOrdinary + nFrom + k];
        memset(&m.stones[3], 0, sizeof m.stones[3]);
        if (h - 3 >= 3)
        {
            WildTriples(4 * t + 1, depth + 1, InsertSorted(prefix, depth, CLASS_OTHER_TRIPLE),
                        nFrom + 3, h - 3);
            return;
        }
        Leaf(depth + 1, InsertSorted(prefix, depth, CLASS_WILD_TRIPLE));
    }

    // An arrangement of `groups` groups: path[0] is the pair, path[groups - 1] the last meld.
    void Leaf(int groups, uint64_t prefix)
    {
        if (nMelds + groups > HAND_MAX_MELDS)
            return;
        const uint64_t key[CArrangementKeys::WORDS] = {prefix, 0, 0, 0, (uint64_t)KEY_TAG};
        int r;
        int32_t points;
        if (!judge.KnownScore(key, &r, &points))
        {
            memcpy(&work, pBase, sizeof work);
            for (int g = 0; g < groups; ++g)
                work.melds[nMelds + g] = path[groups - 1 - g]; // the last meld first, the pair last
            memset(&judge.m_WinRelation, 0, sizeof judge.m_WinRelation);
            r = judge.ScoreArrangement(nMelds, &work, groups);
            if (r == 3)
                return;
            points = work.nPoints;
            judge.KeepScore(key, r, points);
        }
        if (r == 0 ? (best != 0 || points > bestPoints) : (best == 2 && r == 1))
        {
            bestPoints = points;
            best = r < best ? r : best;
        }
        result = r < result ? r : result;
    }
};

int CPublicJudge::CheckNormalCounted(const StoneInfo* pStones, int n, int h, int nMelds,
                                     WinInfo* pWin, const int (*pPairs)[2], int nPairs)
{
    struct Coarse
    {
        bool& flag;
        explicit Coarse(bool& f) : flag(f) { flag = true; }
        ~Coarse() { flag = false; }
    } coarse(m_bCoarseKeys);
    CountedSearch search(*this, pStones, n, nMelds, pWin);
    m_SearchStates.Begin();
    for (int c = 0; c < nPairs; ++c)
    {
        const int i = pPairs[c][0], j = pPairs[c][1];
        MeldInfo root;
        memset(&root, 0, sizeof root);
        root.nType = MELD_PAIR;
        root.stones[0] = pStones[i];
        root.stones[1] = pStones[j];
        int left[TILE_FACE_COUNT];
        memcpy(left, search.held, sizeof left);
        int hRest = h;
        if (j < n)
        {
            --left[FaceIndex(&pStones[i])];
            --left[FaceIndex(&pStones[j])];
        }
        else if (i < n)
        {
            root.stones[1].nKind = pStones[i].nKind;
            root.stones[1].nRank = pStones[i].nRank;
            --left[FaceIndex(&pStones[i])];
            hRest = h - 1;
        }
        else
            hRest = h - 2;
        search.Pair(root, left, hRest);
    }
    if (search.best != 2)
        pWin->nPoints = search.bestPoints;
    pWin->nGroupCount = m_nGroupLimit;
    return search.result;
}
