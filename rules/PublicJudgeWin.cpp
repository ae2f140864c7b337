// Rules engine: win and ready judgement, the special hands and the ordinary decomposition.
#include "rules/PublicJudge.h"

#include <string.h>

#include "core/text/Log.h"
#include "rules/HandSplitter.h"

namespace
{
const int kOrphanFaces[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
// The last word of a seven-pairs key (whose faces fill two words at most): no key of an
// arrangement ends in it.
const uint64_t kSevenPairsTag = ~1ull;

// Keeps the hand being judged current for the fan checks, and only while it is judged.
struct CurrentHand
{
    HandInfo*& ref;
    HandInfo* saved;
    CurrentHand(HandInfo*& r, HandInfo* h) : ref(r), saved(r) { ref = h; }
    ~CurrentHand() { ref = saved; }
};

int Combine(int a, int b)
{
    return a < b ? a : b; // 0 beats 1 beats 2
}

// What the scoring of one arrangement sees of its melds, sorted, so that arrangements that
// hold the same melds in another order have the same key. Outside mode 4 (whose fans look at
// where the winning tile sits in a chow and at the chows beside it) the fans see a chow
// through its suit and whether it starts at rank 1, 4 or 7, a pong through its kind and
// whether it is a 2, 5 or 8, a pair through its kind, and of the winning tile only which meld
// holds it; mode 4 keys every face and place. Also keyed: a pair of two wild stones, and
// whether its face is still to be chosen (bChosen false), and the wild triple whose meld is
// still to be chosen. Returns false when the arrangement cannot be keyed that way (the winning
// tile's code met twice).
uint64_t MeldKey(const CPublicJudge& judge, const MeldInfo& m, int nWinCode, bool bExact,
                 bool bChosen, bool bFirst, int* pWins)
{
    uint64_t k = (uint64_t)(m.nType & 15);
    int at = 0;
    for (int s = 0; s < 4; ++s)
        if (nWinCode != 0 && m.stones[s].nCode == nWinCode)
        {
            at = 1 + s;
            ++*pWins;
        }
    const StoneInfo& s0 = m.stones[0];
    if (bExact || m.nType == MELD_WILD_TRIPLE)
    {
        for (int s = 0; s < 4; ++s)
        {
            const StoneInfo& st = m.stones[s];
            k |= (uint64_t)(((st.nKind & 7) << 4) | (st.nRank & 15)) << (4 + 8 * s);
        }
        k |= (uint64_t)at << 36;
    }
    else
    {
        int cls = 0;
        if (m.nType == MELD_CHOW)
            cls = s0.nRank == 0 ? 1 : (s0.nRank == 3 ? 2 : (s0.nRank == 6 ? 3 : 4));
        else if (m.nType == MELD_PONG)
            cls = s0.nKind < 3 && s0.nRank % 3 == 1 ? 1 : 2;
        else
            cls = 5 + (s0.nRank & 15); // anything else: its face
        k |= (uint64_t)(s0.nKind & 7) << 4 | (uint64_t)cls << 8 | (uint64_t)(at != 0) << 36;
    }
    if (m.nType == MELD_PAIR && judge.IsHun(&m.stones[0]) && judge.IsHun(&m.stones[1]))
        k |= (uint64_t)(bChosen ? 1 : 3) << 40;
    if (m.nType == MELD_WILD_TRIPLE && bFirst)
        k |= (uint64_t)1 << 42;
    return k;
}

bool LeafKey(const CPublicJudge& judge, const MeldInfo* const* pMelds, int nGroups, int nWinCode,
             bool bExact, bool bChosen, uint64_t* pKey)
{
    int wins = 0;
    for (int g = 0; g < nGroups; ++g)
    {
        uint64_t k = MeldKey(judge, *pMelds[g], nWinCode, bExact, bChosen, g == 0, &wins);
        int i = g;
        while (i > 0 && pKey[i - 1] > k)
        {
            pKey[i] = pKey[i - 1];
            --i;
        }
        pKey[i] = k;
    }
    for (int g = nGroups; g < 5; ++g)
        pKey[g] = 0;
    return wins <= 1;
}

// The melds of the ordinary search, keyed as LeafKey keys them there (each meld once, as the
// splitter makes it, rather than once for every arrangement that holds it).
struct SearchKeys
{
    const CPublicJudge* judge;
    int winCode;
    bool exact;
};

uint64_t SearchMeldKey(const MeldInfo& m, bool bLast, const void* pContext, int* pWins)
{
    const SearchKeys& c = *(const SearchKeys*)pContext;
    return MeldKey(*c.judge, m, c.winCode, c.exact, false, bLast, pWins);
}

bool WinIs258(const StoneInfo& s)
{
    return s.nKind >= 0 && s.nKind < 3 && (s.nRank == 1 || s.nRank == 4 || s.nRank == 7);
}

// Sorts by the faces the stones show (wild stones by the face they stand for).
void SortByFace(StoneInfo* s, int n)
{
    for (int i = 1; i < n; ++i)
    {
        StoneInfo t = s[i];
        int key = t.nKind * 16 + t.nRank;
        int j = i;
        while (j > 0 && s[j - 1].nKind * 16 + s[j - 1].nRank > key)
        {
            s[j] = s[j - 1];
            --j;
        }
        s[j] = t;
    }
}

void FaceCounts(const StoneInfo* s, int n, int* counts)
{
    memset(counts, 0, TILE_FACE_COUNT * sizeof(int));
    for (int i = 0; i < n; ++i)
        ++counts[CPublicJudge::FaceIndex(&s[i])];
}
}

// The ready check asks only for the result and the points: an arrangement it met while
// judging another face or discard has them already.
bool CPublicJudge::KnownScore(const uint64_t* pKey, int* pResult, int32_t* pPoints)
{
    const uint64_t* known = m_bPointsOnly ? m_ReadyScores.Find(pKey) : NULL;
    if (!known)
        return false;
    *pResult = (int)(*known & 0xFF);
    *pPoints = (int32_t)(uint32_t)(*known >> 8);
    return true;
}

void CPublicJudge::KeepScore(const uint64_t* pKey, int nResult, int32_t nPoints)
{
    if (m_bPointsOnly)
        m_ReadyScores.Put(pKey, (uint64_t)(uint32_t)nPoints << 8 | (uint64_t)(nResult & 0xFF));
}

// The counting test that opens the seven-pairs check: false when it would find no pattern.
bool CPublicJudge::SevenPairsPossible(const StonesRelation& rel, int n, int h)
{
    if (n + h != HAND_MAX_STONES)
        return false;
    int pairs = 0, odd = 0;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
    {
        int c = rel.concealedFaceCount[f];
        pairs += c == 4 ? 2 : (c >= 2 ? 1 : 0);
        odd += c & 1;
    }
    return pairs + h >= 7 && odd <= h;
}

bool CPublicJudge::Better(const WinInfo* pCand, int nCandResult, const WinInfo* pBest,
                          int nBestResult) const
{
    if (nCandResult == 0)
        return nBestResult != 0 || pCand->nPoints > pBest->nPoints;
    return nBestResult == 2 && nCandResult == 1;
}

bool CPublicJudge::Hand258(const StoneInfo* pStones, int n) const
{
    for (int i = 0; i < n; ++i)
        if (!IsHun(&pStones[i]) && WinIs258(pStones[i]))
            return true;
    if (n >= HAND_MAX_STONES || !m_pHand)
        return false;
    int m = m_pHand->nMeldCount;
    for (int i = 0; i < m; ++i)
    {
        const MeldInfo& meld = m_pHand->melds[i];
        int stones = meld.nType == MELD_PAIR
                         ? 2
                         : (meld.nType == MELD_KONG || meld.nType == MELD_CONCEALED_KONG ? 4 : 3);
        for (int k = 0; k < stones; ++k)
            if (WinIs258(meld.stones[k]))
                return true;
    }
    return false;
}

// ---- CheckWin ------------------------------------------------------------------------------

int CPublicJudge::CheckWin(HandInfo* pHand, WinInfo* pWin)
{
    int nLine = 0;
    // The candidates' combined result so far: what a caught exception returns, with the best
    // record so far.
    int result = 2;
    try
    {
        if (!pHand || !pWin)
            return 2;
        const int count = pHand->nStoneCount;
        if (count < 2 || count > HAND_MAX_STONES || count % 3 != 2)
            return 2;
        const int m = pHand->nMeldCount;
        if (m < 0 || m > HAND_MAX_MELDS)
            return 2;
        for (int i = 0; i < count; ++i)
            if (!IsHun(&pHand->stones[i]) && !ValidStone(&pHand->stones[i]))
                return 2;
        nLine = 1;
        memset(pWin, 0, sizeof *pWin);
        memcpy(pWin->melds, pHand->melds, m * sizeof(MeldInfo));
        pWin->nDeclaredMelds = m;
        CurrentHand current(m_pHand, pHand);
        m_nAllHonoursMark = 0;

        StoneInfo st[HAND_MAX_STONES];
        memcpy(st, pHand->stones, count * sizeof(StoneInfo));
        SortStones(st, count);
        memset(&m_Relation, 0, sizeof m_Relation);
        GetStonesRelation(st, count, &m_Relation);
        const int h = m_Relation.nHun;
        const int n = count - h;
        const StonesRelation& rel = m_Relation;

        int best = 2;
        WinInfo work;
        auto fresh = [&]()
        {
            memset(&work, 0, sizeof work);
            memcpy(work.melds, pHand->melds, m * sizeof(MeldInfo));
            work.nDeclaredMelds = m;
        };
        auto offer = [&](int r)
        {
            if (Better(&work, r, pWin, best))
            {
                *pWin = work;
                best = Combine(best, r);
            }
        };

        nLine = 2;
        if (m_nMode == 6 && rel.nKinds <= 2 && rel.kindCount[3] + rel.kindCount[4] >= 14)
        {
            fresh();
            int r = CheckAllHonours(st, n, h, &work);
            result = Combine(result, r);
            offer(r);
            if (r == 0)
                m_nAllHonoursMark = 1;
        }
        nLine = 3;
        if (m_nMode == 5 || m_nMode == 6)
        {
            fresh();
            int r = CheckAll258(st, n, h, &work);
            if (r <= 1)
            {
                result = Combine(result, r);
                offer(r);
            }
        }
        nLine = 4;
        if (n + h == 14 && rel.nKinds + h >= 5 && rel.nConcealedFaces + h >= 13)
        {
            fresh();
            int r = CheckThirteenOrphans(st, n, h, &work);
            result = Combine(result, r);
            offer(r);
            if (r == 0 && m_nMode != 5)
                return 0;
            if (rel.nConcealedFaces + h == 14)
            {
                fresh();
                int r7 = CheckUnrelated(st, n, h, &work);
                if (m_nMode == 6)
                {
                    result = Combine(result, r7);
                    offer(r7);
                    if (r7 == 0)
                        return 0;
                }
                else if (r7 == 1)
                    result = Combine(result, 1);
            }
        }
        nLine = 5;
        if (SevenPairsPossible(rel, n, h))
        {
            fresh();
            int r = CheckSevenPairs(st, n, h, &work);
            result = Combine(result, r);
            offer(r);
        }
        if (best != 2 && pWin->nKind == WIN_SEVEN_PAIRS && !(m_nMode == 6 && m_nAllHonoursMark))
        {
            int pairs[HAND_MAX_STONES + 2][2];
            if (EnumerateJong(st, n, h, pairs) == 0)
                result = 2;
        }
        nLine = 6;
        fresh();
        int r0 = CheckNormal(st, n, h, m, &work);
        offer(r0);
        if (r0 == 0)
        {
            if ((m_nRuleFlags & JUDGE_FLAG_NEED_258) && !Hand258(st, count))
                return 2;
            return 0;
        }
        return Combine(result, r0);
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::CheckWin() Line = %d", nLine);
        return result;
    }
}

// ---- special kinds -------------------------------------------------------------------------

int CPublicJudge::ScoreSevenPairs(StoneInfo* s, WinInfo* pWork, WinInfo* pWin, int nBest,
                                  bool bKeyed)
{
    uint64_t key[CArrangementKeys::WORDS] = {0, 0, 0, 0, 0};
    if (bKeyed)
    {
        // The fans see seven pairs through how many faces of each kind are held how often
        // (and, in modes 5 and 6, which are 2, 5 or 8): a placement of the wild stones that
        // holds the same as one scored before scores the same and cannot beat it.
        int counts[TILE_FACE_COUNT] = {0};
        for (int i = 0; i < HAND_MAX_STONES; ++i)
            ++counts[FaceIndex(&s[i])];
        uint8_t held[HAND_MAX_STONES];
        int n = 0;
        const bool by258 = m_nMode == 5 || m_nMode == 6;
        for (int f = 0; f < TILE_FACE_COUNT; ++f)
            if (counts[f])
            {
                int kind = f < 27 ? f / 9 : (f < 31 ? 3 : 4);
                uint8_t e = (uint8_t)(kind | (counts[f] & 15) << 3 |
                                      (by258 && f < 27 && f % 9 % 3 == 1 ? 0x80 : 0));
                int i = n++;
                while (i > 0 && held[i - 1] > e)
                {
                    held[i] = held[i - 1];
                    --i;
                }
                held[i] = e;
            }
        for (int i = 0; i < n; ++i)
            key[i / 8] |= (uint64_t)held[i] << (8 * (i % 8));
        if (!m_PairKeys.Insert(key))
            return nBest;
        // The ready check keeps the points of such placements beside those of arrangements,
        // for the other faces and discards it judges.
        key[4] = kSevenPairsTag;
    }
    memcpy(pWork->stones, s, sizeof pWork->stones);
    SortByFace(pWork->stones, HAND_MAX_STONES);
    pWork->nKind = WIN_SEVEN_PAIRS;
    pWork->nGroupCount = 14;
    int r;
    if (!(bKeyed && KnownScore(key, &r, &pWork->nPoints)))
    {
        r = EnumerateFans(pWork);
        if (bKeyed)
            KeepScore(key, r, pWork->nPoints);
    }
    if (Better(pWork, r, pWin, nBest))
        memcpy(pWin, pWork, sizeof *pWin);
    return Combine(nBest, r);
}

// For each face the first face alike to it in the seven-pairs key (pFirst), and for each face
// the next face after it alike to it (pNext, -1 when none); the stones [w, w + nSlots) are the
// wild ones being placed and count for no face.
void CPublicJudge::SevenPairsClasses(const StoneInfo* s, int w, int nTotal, int nSlots, int* pFirst,
                                     int* pNext) const
{
    int counts[TILE_FACE_COUNT] = {0};
    for (int i = 0; i < nTotal; ++i)
        if (i < w || i >= w + nSlots)
            ++counts[FaceIndex(&s[i])];
    const bool by258 = m_nMode == 5 || m_nMode == 6;
    int classOf[TILE_FACE_COUNT];
    int last[5 * 2 * (HAND_MAX_STONES + 1)];
    for (int& v : last)
        v = -1;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
    {
        int kind = f < 27 ? f / 9 : (f < 31 ? 3 : 4);
        int c = counts[f] > HAND_MAX_STONES ? HAND_MAX_STONES : counts[f];
        classOf[f] = (kind * 2 + (by258 && f < 27 && f % 9 % 3 == 1)) * (HAND_MAX_STONES + 1) + c;
        pNext[f] = -1;
        const int prev = last[classOf[f]];
        pFirst[f] = prev < 0 ? f : pFirst[prev];
        if (prev >= 0)
            pNext[prev] = f;
        last[classOf[f]] = f;
    }
}

int CPublicJudge::CheckSevenPairs(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    if (n + h != HAND_MAX_STONES)
        return 2;
    int counts[TILE_FACE_COUNT];
    FaceCounts(pStones, n, counts);
    int pairs = 0;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
        pairs += counts[f] == 4 ? 2 : (counts[f] >= 2 ? 1 : 0);
    if (pairs + h < 7)
        return 2;
    StoneInfo s[HAND_MAX_STONES];
    memcpy(s, pStones, sizeof s);
    int w = n;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
        if (counts[f] & 1)
        {
            if (w >= n + h)
                return 2;
            TakeFace(&s[w++], f, FALSE);
        }
    int left = n + h - w;
    WinInfo work = *pWin;
    int best = 2;
    bool keyed = !PlainMode() && left > 0;
    for (int i = 0; i < HAND_MAX_STONES && keyed; ++i)
        keyed = s[i].nCode != 0;
    if (keyed)
        m_PairKeys.Begin();
    if (left == 0)
        best = ScoreSevenPairs(s, &work, pWin, best, false);
    else
    {
        for (int k = w + 4; k < n + h; ++k) // more wild stones than two pairs: face 0
            TakeFace(&s[k], 0, FALSE);
        int second = left >= 4 ? TILE_FACE_COUNT : 1;
        // The key sees a face through its kind, how often the rest holds it and (modes 5 and
        // 6) whether it is a 2, 5 or 8: faces alike in all three are interchangeable, so of the
        // placements that differ only by such faces the first is scored and the others, whose
        // keys it has, are passed over before their keys are worked out.
        int first[TILE_FACE_COUNT], next[TILE_FACE_COUNT];
        if (keyed)
            SevenPairsClasses(s, w, n + h, left >= 4 ? 4 : 2, first, next);
        for (int a = 0; a < TILE_FACE_COUNT; ++a)
        {
            if (keyed && first[a] != a)
                continue;
            TakeFace(&s[w], a, FALSE);
            TakeFace(&s[w + 1], a, FALSE);
            for (int b = 0; b < second; ++b)
            {
                if (keyed && left >= 4 && b != (first[b] == a ? (b == a ? a : next[a]) : first[b]))
                    continue;
                if (left >= 4)
                {
                    TakeFace(&s[w + 2], b, FALSE);
                    TakeFace(&s[w + 3], b, FALSE);
                }
                best = ScoreSevenPairs(s, &work, pWin, best, keyed);
                if (best == 0 && PlainMode())
                    break;
            }
            if (best == 0 && PlainMode())
                break;
        }
    }
    if (best == 0)
    {
        int quads = 0;
        FaceCounts(pWin->stones, HAND_MAX_STONES, counts);
        for (int f = 0; f < TILE_FACE_COUNT; ++f)
            quads += counts[f] == 4;
        if (quads == 1)
            pWin->nFlags |= WINF_ONE_QUAD;
        else if (quads == 2)
            pWin->nFlags |= WINF_TWO_QUADS;
        else if (quads >= 3)
            pWin->nFlags |= WINF_THREE_QUADS;
    }
    return best;
}

int CPublicJudge::CheckThirteenOrphans(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    if (n + h != HAND_MAX_STONES)
        return 2;
    int counts[TILE_FACE_COUNT];
    FaceCounts(pStones, n, counts);
    bool orphan[TILE_FACE_COUNT] = {false};
    for (int f : kOrphanFaces)
        orphan[f] = true;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
        if (counts[f] > (orphan[f] ? 2 : 0))
            return 2;
    StoneInfo s[HAND_MAX_STONES];
    memcpy(s, pStones, sizeof s);
    int w = n;
    for (int f : kOrphanFaces)
        if (!counts[f])
        {
            if (w >= n + h)
                return 2;
            TakeFace(&s[w++], f, FALSE);
        }
    while (w < n + h)
        TakeFace(&s[w++], 0, FALSE);
    memcpy(pWin->stones, s, sizeof s);
    SortByFace(pWin->stones, HAND_MAX_STONES);
    pWin->nKind = WIN_THIRTEEN_ORPHANS;
    pWin->nGroupCount = 14;
    return EnumerateFans(pWin);
}

int CPublicJudge::CheckUnrelated(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    if (n + h != HAND_MAX_STONES)
        return 2;
    int counts[TILE_FACE_COUNT];
    FaceCounts(pStones, n, counts);
    int suitClass[3] = {-1, -1, -1}, suitTiles[3] = {0, 0, 0}, honours = 0;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
    {
        if (!counts[f])
            continue;
        if (counts[f] > 1)
            return 2;
        if (f >= 27)
        {
            ++honours;
            continue;
        }
        int suit = f / 9, cls = f % 9 % 3;
        if (++suitTiles[suit] > 3 || (suitClass[suit] >= 0 && suitClass[suit] != cls))
            return 2;
        suitClass[suit] = cls;
    }
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (suitClass[a] >= 0 && suitClass[a] == suitClass[b])
                return 2;
    StoneInfo s[HAND_MAX_STONES];
    memcpy(s, pStones, sizeof s);
    int w = n;
    if (honours + h >= 7)
        for (int f = 27; f < TILE_FACE_COUNT && w < n + h; ++f)
            if (!counts[f])
            {
                TakeFace(&s[w++], f, FALSE);
                counts[f] = 1;
            }
    for (int suit = 0; suit < 3 && w < n + h; ++suit)
    {
        if (suitClass[suit] < 0)
        {
            for (int cls = 0; cls < 3 && suitClass[suit] < 0; ++cls)
                if (suitClass[0] != cls && suitClass[1] != cls && suitClass[2] != cls)
                    suitClass[suit] = cls;
        }
        for (int r = suitClass[suit]; r < 9 && w < n + h; r += 3)
            if (!counts[suit * 9 + r])
            {
                TakeFace(&s[w++], suit * 9 + r, FALSE);
                counts[suit * 9 + r] = 1;
            }
    }
    for (int f = 27; f < TILE_FACE_COUNT && w < n + h; ++f)
        if (!counts[f])
            TakeFace(&s[w++], f, FALSE);
    if (w < n + h)
        return 2;
    memcpy(pWin->stones, s, sizeof s);
    SortByFace(pWin->stones, HAND_MAX_STONES);
    pWin->nKind = WIN_UNRELATED;
    pWin->nGroupCount = 14;
    return EnumerateFans(pWin);
}

int CPublicJudge::CheckAllHonours(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    memcpy(pWin->stones, pStones, (n + h) * sizeof(StoneInfo));
    pWin->nKind = WIN_ALL_HONOURS;
    pWin->nGroupCount = pWin->nDeclaredMelds;
    return EnumerateFans(pWin);
}

int CPublicJudge::CheckAll258(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    for (int i = 0; i < n + h; ++i)
        if (!WinIs258(pStones[i]))
            return 2;
    int m = pWin->nDeclaredMelds;
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < 3; ++k)
            if (!WinIs258(pWin->melds[i].stones[k]))
                return 2;
    memcpy(pWin->stones, pStones, (n + h) * sizeof(StoneInfo));
    pWin->nKind = WIN_ALL_258;
    pWin->nGroupCount = m;
    return EnumerateFans(pWin);
}

// ---- ordinary decomposition ----------------------------------------------------------------

int CPublicJudge::EnumerateJong(const StoneInfo* pStones, int n, int h, int (*pPairs)[2])
{
    int c = 0;
    try
    {
        const bool only258 = m_nMode == 5 || (m_nMode == 6 && !m_nAllHonoursMark);
        int i = 0;
        while (i < n)
        {
            int j = i + 1;
            while (j < n && pStones[j].nKind == pStones[i].nKind &&
                   pStones[j].nRank == pStones[i].nRank && (!only258 || WinIs258(pStones[j])))
                ++j;
            if (j - i >= 2)
            {
                pPairs[c][0] = i;
                pPairs[c][1] = i + 1;
                ++c;
            }
            else if (h > 0)
            {
                pPairs[c][0] = i;
                pPairs[c][1] = n + h - 1;
                ++c;
            }
            i = j;
        }
        if (h >= 2)
        {
            pPairs[c][0] = n + h - 2;
            pPairs[c][1] = n + h - 1;
            ++c;
        }
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::EnumerateJong()");
    }
    return c;
}

int CPublicJudge::CheckNormal(StoneInfo* pStones, int n, int h, int nMelds, WinInfo* pWin)
{
    // The combined result of the arrangements scored so far: what a caught exception returns.
    int result = 2;
    try
    {
        int pairs[HAND_MAX_STONES + 2][2];
        int np = EnumerateJong(pStones, n, h, pairs);
        if (np == 0)
            return 2;
        if (CountedModes() && nMelds + 1 + (n + h - 2) / 3 <= 5)
        {
            // The winning tile's code held twice leaves arrangements without keys: not counted.
            const int code = m_pHand ? m_pHand->stones[0].nCode : 0;
            int times = 0;
            for (int i = 0; i < n + h && code != 0; ++i)
                times += pStones[i].nCode == code;
            if (times <= 1)
                return CheckNormalCounted(pStones, n, h, nMelds, pWin, pairs, np);
        }
        int best = 2;
        CHandSplitter splitter;
        WinInfo work;
        WinInfo bestRec;
        // Without points the first accepted arrangement ends the search: nothing to remember.
        const bool dedupe = !PlainMode();
        const int winCode = m_pHand ? m_pHand->stones[0].nCode : 0;
        const SearchKeys searchKeys = {this, winCode, m_nMode == 4};
        if (dedupe)
        {
            m_LeafKeys.Begin();
            splitter.KeyMelds(SearchMeldKey, &searchKeys);
        }
        for (int c = 0; c < np; ++c)
        {
            int i = pairs[c][0], j = pairs[c][1];
            MeldInfo root;
            memset(&root, 0, sizeof root);
            root.nType = MELD_PAIR;
            root.stones[0] = pStones[i];
            root.stones[1] = pStones[j];
            int nOrd;
            int hRest;
            if (j < n)
            {
                nOrd = n - 2;
                hRest = h;
            }
            else if (i < n)
            {
                root.stones[1].nKind = pStones[i].nKind;
                root.stones[1].nRank = pStones[i].nRank;
                nOrd = n - 1;
                hRest = h - 1;
            }
            else
            {
                nOrd = n;
                hRest = h - 2;
            }
            // The pair's wild stones are the last ones: the others stay in front.
            uint32_t used = (i < n ? 1u << i : 0) | (j < n ? 1u << j : 0);
            if (!splitter.Split(root, pStones, n, used, nOrd, hRest))
                continue;
            for (int leaf = 0; leaf < splitter.GetLeafCount(); ++leaf)
            {
                // An arrangement that holds the same melds as one scored before scores the same
                // and cannot beat it: the first of them stands.
                uint64_t key[CArrangementKeys::WORDS];
                int wins = 0;
                const MeldInfo* nodes[8];
                const int groups = dedupe ? splitter.GetPathKey(leaf, key, &wins)
                                          : splitter.GetPathNodes(leaf, nodes);
                if (nMelds + groups > HAND_MAX_MELDS)
                    continue;
                const bool keyed = dedupe && nMelds + groups <= 5;
                const bool hasKey = keyed && wins <= 1;
                if (hasKey && !m_bPointsOnly && !m_LeafKeys.Insert(key))
                    continue;
                int r;
                if (!(hasKey && KnownScore(key, &r, &work.nPoints)))
                {
                    if (dedupe)
                        splitter.GetPathNodes(leaf, nodes);
                    memcpy(&work, pWin, sizeof work);
                    for (int g = 0; g < groups; ++g)
                        work.melds[nMelds + g] = *nodes[g];
                    memset(&m_WinRelation, 0, sizeof m_WinRelation);
                    r = ScoreArrangement(nMelds, &work, keyed ? groups : 0);
                    if (r == 3)
                        continue;
                    if (hasKey)
                        KeepScore(key, r, work.nPoints);
                }
                if (Better(&work, r, &bestRec, best))
                {
                    if (m_bPointsOnly)
                        bestRec.nPoints = work.nPoints;
                    else
                        memcpy(&bestRec, &work, sizeof bestRec);
                    best = Combine(best, r);
                }
                result = Combine(result, r);
                // Without points nothing can beat the first accepted arrangement.
                if (result == 0 && PlainMode())
                    break;
            }
            if (result == 0 && PlainMode())
                break;
        }
        if (best != 2)
        {
            if (m_bPointsOnly)
                pWin->nPoints = bestRec.nPoints;
            else
                memcpy(pWin, &bestRec, sizeof *pWin);
        }
        pWin->nGroupCount = m_nGroupLimit;
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::CheckNormal()");
    }
    return result;
}

int CPublicJudge::EnumerateHunFans(int nMelds, WinInfo* pWin)
{
    return ScoreArrangement(nMelds, pWin, 0);
}

// EnumerateHunFans; with nGroups > 0 (the melds nMelds.. of the search) a choice for the wild
// stones that makes an arrangement scored before in this search is passed over (the result
// is 3 when every choice was), or, for the ready check, takes the result and points it had.
int CPublicJudge::ScoreArrangement(int nMelds, WinInfo* pWin, int nGroups)
{
    int nLine = 0;
    try
    {
        // The pair is the last group written.
        int pairAt = -1;
        for (int g = HAND_MAX_MELDS - 1; g >= nMelds; --g)
            if (pWin->melds[g].nType == MELD_PAIR)
            {
                pairAt = g;
                break;
            }
        MeldInfo* pair = pairAt >= 0 ? &pWin->melds[pairAt] : NULL;
        const bool wildPair = pair && IsHun(&pair->stones[0]) && IsHun(&pair->stones[1]);
        MeldInfo* triple = nMelds < HAND_MAX_MELDS && pWin->melds[nMelds].nType == MELD_WILD_TRIPLE
                               ? &pWin->melds[nMelds]
                               : NULL;
        if (!wildPair && !triple)
            return EnumerateFans(pWin);

        // A wild pair may stand for any of the 34 faces and a wild triple for any of the 21
        // chows and 34 pongs. The fans see a pair only through its kind, and a pong only
        // through its kind and, for suits, whether it is a 2, 5 or 8 (their face counts are
        // read for seven pairs only, never for an arranged win). So each such class is scored
        // once, by its first face in the order of the full search: the best arrangement and
        // its record are the ones the full search finds.
        static const int kPairFaces[] = {0, 9, 18, 27, 31};
        static const int kTripleChoices[] = {
            0,  1,      2,      3,      4,       5,       6,       7,       8,      9,
            10, 11,     12,     13,     14,      15,      16,      17,      18,     19,
            20, 21 + 0, 21 + 1, 21 + 9, 21 + 10, 21 + 18, 21 + 19, 21 + 27, 21 + 31};
        // Outside mode 4 a chow is seen through its suit and whether it starts at rank 1, 4
        // or 7 (the chows 1-2-3, 4-5-6 and 7-8-9 of one suit); the chows starting at the
        // other ranks of a suit score alike, first among them the one at rank 2.
        static const int kTripleChoicesNo4[] = {
            0,  1,  3,      6,      7,      8,       10,      13,      14,      15,
            17, 20, 21 + 0, 21 + 1, 21 + 9, 21 + 10, 21 + 18, 21 + 19, 21 + 27, 21 + 31};
        nLine = 1;
        const bool mode4 = m_nMode == 4;
        const int* choices = mode4 ? kTripleChoices : kTripleChoicesNo4;
        const int pairFaces = wildPair ? (int)(sizeof kPairFaces / sizeof kPairFaces[0]) : 1;
        const int tripleChoices =
            !triple ? 1
                    : (mode4 ? (int)(sizeof kTripleChoices / sizeof kTripleChoices[0])
                             : (int)(sizeof kTripleChoicesNo4 / sizeof kTripleChoicesNo4[0]));
        WinInfo best;
        int bestResult = 2, result = 1;
        for (int p = 0; p < pairFaces; ++p)
        {
            if (wildPair)
            {
                TakeFace(&pair->stones[0], kPairFaces[p], FALSE);
                TakeFace(&pair->stones[1], kPairFaces[p], FALSE);
            }
            for (int c = 0; c < tripleChoices; ++c)
            {
                const int t = choices[c];
                if (triple)
                {
                    if (t < 21)
                    {
                        triple->nType = MELD_CHOW;
                        for (int k = 0; k < 3; ++k)
                            SetStoneFace(&triple->stones[k], t / 7, t % 7 + k);
                    }
                    else
                    {
                        triple->nType = MELD_PONG;
                        for (int k = 0; k < 3; ++k)
                            TakeFace(&triple->stones[k], t - 21, FALSE);
                    }
                }
                uint64_t key[CArrangementKeys::WORDS];
                const MeldInfo* melds[HAND_MAX_MELDS];
                for (int g = 0; g < nGroups && nMelds + g < HAND_MAX_MELDS; ++g)
                    melds[g] = &pWin->melds[nMelds + g];
                bool hasKey = nGroups > 0;
                if (hasKey && m_bCoarseKeys)
                    CoarseKey(melds, nGroups, true, key);
                else if (hasKey)
                    hasKey = LeafKey(*this, melds, nGroups, m_pHand ? m_pHand->stones[0].nCode : 0,
                                     m_nMode == 4, true, key);
                if (hasKey && !m_bPointsOnly && !m_LeafKeys.Insert(key))
                    continue;
                int r;
                if (!(hasKey && KnownScore(key, &r, &pWin->nPoints)))
                {
                    r = EnumerateFans(pWin);
                    if (hasKey)
                        KeepScore(key, r, pWin->nPoints);
                }
                if (r == 0)
                    result = 0;
                if (Better(pWin, r, &best, bestResult))
                {
                    if (m_bPointsOnly)
                        best.nPoints = pWin->nPoints;
                    else
                        memcpy(&best, pWin, sizeof best);
                    bestResult = Combine(bestResult, r);
                }
                if (result == 0 && PlainMode())
                    break;
            }
            if (result == 0 && PlainMode())
                break;
        }
        if (bestResult == 2)
            return 3; // nothing new was scored
        if (m_bPointsOnly)
            pWin->nPoints = best.nPoints;
        else
            memcpy(pWin, &best, sizeof best);
        return result;
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::EnumerateHunFans() Line = %d", nLine);
        return 1;
    }
}
