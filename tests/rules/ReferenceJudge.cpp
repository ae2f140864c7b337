// Frozen copy of the win and ready judgement before the fast ready check (see ReferenceJudge.h).
#include "ReferenceJudge.h"

#include <string.h>

#include "core/text/Log.h"

// Decides whether a hand wins, and which faces would complete it, by searching the arrangements
// and keeping the best scored one. CheckWin sorts a copy of the hand, tries the special kinds and
// then CheckNormal, which takes each possible pair, lets this class split the other stones into a
// tree of melds, and has EnumerateHunFans score every path. CheckTing puts each face into the hand
// in turn and calls CheckWin. Results rank 0 (accepted) before 1 before 2 (no win). CheckWin sets
// m_pHand, m_Relation and m_nAllHonoursMark first, because later steps read them.
class CRefSplitter
{
public:
    enum
    {
        // The tree has four branches per node, with the children of p at 4p + 1 to 4p + 4. The
        // pair and four levels of melds need 1 + 4 + 16 + 64 + 256 = 341 nodes, and the last level
        // holds 256 leaves.
        NODES = 341,
        LEAVES = 256
    };

    CRefSplitter() : m_nLeafCount(0) {}
    virtual ~CRefSplitter() {}

    void Clear();
    // stones: n ordinary stones sorted by kind and rank, then h wild stones.
    BOOL Split(const MeldInfo& root, const StoneInfo* pStones, int n, int h);
    // Writes the melds from the leaf up to the root (the pair last); returns how many.
    int GetPath(int nLeaf, MeldInfo* pOut) const;
    int GetLeafCount() const { return m_nLeafCount; }

private:
    bool Grow(int nParent, const StoneInfo* pStones, int n, int h);
    bool TryChow(int nParent, int nPlace, const StoneInfo* pStones, int n, int h);
    bool TryPong(int nParent, const StoneInfo* pStones, int n, int h);
    bool Continue(int nNode, const StoneInfo* pRest, int n, int h);
    bool WildTriples(int nNode, const StoneInfo* pWild, int h);
    void AddLeaf(int nNode);

    MeldInfo m_Nodes[NODES];
    int m_Leaves[LEAVES];
    int m_nLeafCount;
};

void CRefSplitter::Clear()
{
    // Nodes are written before they are read: only the leaves need resetting.
    m_nLeafCount = 0;
}

void CRefSplitter::AddLeaf(int nNode)
{
    // Each meld uses three stones, so all leaves of one split lie at the same depth and each is a
    // different node; the table has room for the whole deepest level.
    if (m_nLeafCount < LEAVES)
        m_Leaves[m_nLeafCount++] = nNode;
}

BOOL CRefSplitter::Split(const MeldInfo& root, const StoneInfo* pStones, int n, int h)
{
    Clear();
    m_Nodes[0] = root;
    // Nothing is left beside the pair, as when all other groups are declared: the root alone is a
    // complete arrangement.
    if (n + h == 0)
    {
        AddLeaf(0);
        return TRUE;
    }
    if (n > 0)
        return Grow(0, pStones, n, h) ? TRUE : FALSE;
    return WildTriples(1, pStones, h) ? TRUE : FALSE;
}

bool CRefSplitter::Grow(int nParent, const StoneInfo* pStones, int n, int h)
{
    // All four branches are tried even after one succeeds, because a later arrangement may score
    // higher. The first stone must belong to some meld, so it is placed as the low, middle or high
    // stone of a chow, or in a pong.
    bool ok = false;
    for (int s = 0; s < 3; ++s)
        ok |= TryChow(nParent, s, pStones, n, h);
    ok |= TryPong(nParent, pStones, n, h);
    return ok;
}

bool CRefSplitter::TryChow(int nParent, int s, const StoneInfo* pStones, int n, int h)
{
    // s is the place of the first stone in the chow, 0 to 2, and also picks the child slot.
    int c = 4 * nParent + s + 1;
    if (c >= NODES)
        return false;
    const StoneInfo& f = pStones[0];
    // The first stone is the lowest ordinary one left, so the s places below it can be filled only
    // by wild stones. Honours, kind 3 and up, form no chows.
    if (f.nKind >= 3 || s > h)
        return false;
    int r = f.nRank;
    // Ranks run from 0 to 8, so the chow must start at r - s between 0 and 6. With r = 8 only s =
    // 2 remains, giving 6, 7, 8.
    if ((r == 7 && s == 0) || (r == 8 && s <= 1) || (r == 0 && s >= 1) || (r == 1 && s == 2))
        return false;

    MeldInfo& node = m_Nodes[c];
    bool filled[3] = {false, false, false};
    node.stones[s] = f;
    filled[s] = true;
    // Nodes are reused between splits without clearing, so the unused fourth stone would otherwise
    // keep old data.
    memset(&node.stones[3], 0, sizeof node.stones[3]);
    node.nType = MELD_CHOW;

    StoneInfo rest[HAND_MAX_STONES];
    int nRest = 0;
    int i = 1;
    // Picks the ordinary stones that fit the open places and passes duplicates on. With r = 3 and
    // s = 1 the chow is 2, 3, 4: a stone of rank 4 goes to place 4 - 3 + 1 = 2, while a second
    // rank 3 goes to rest. The scan can stop at the first stone beyond the chow because the input
    // is sorted.
    for (; i < n; ++i)
    {
        const StoneInfo& st = pStones[i];
        if (filled[2] || st.nKind != f.nKind || st.nRank > r + 2 - s)
            break;
        int place = st.nRank - r + s;
        if (!filled[place])
        {
            node.stones[place] = st;
            filled[place] = true;
        }
        else
            rest[nRest++] = st;
    }
    for (; i < n; ++i)
        rest[nRest++] = pStones[i];
    // Taken before the wild stones are appended, since the next level needs the ordinary count
    // separately.
    int nOrdinary = nRest;

    int hLeft = h;
    for (int place = 0; place < 3; ++place)
    {
        if (filled[place])
            continue;
        if (hLeft == 0)
            return false;
        // Wild stones are used from the end, so those left still begin at pStones[n]. Only kind
        // and rank are rewritten; nCode still tells which stone it is.
        StoneInfo w = pStones[n + hLeft - 1]; // the last remaining wild stone
        --hLeft;
        w.nKind = f.nKind;
        w.nRank = r - s + place;
        node.stones[place] = w;
    }
    for (int k = 0; k < hLeft; ++k)
        rest[nRest++] = pStones[n + k];
    return Continue(c, rest, nOrdinary, hLeft);
}

bool CRefSplitter::TryPong(int nParent, const StoneInfo* pStones, int n, int h)
{
    int c = 4 * nParent + 4;
    if (c >= NODES)
        return false;
    const StoneInfo& f = pStones[0];
    MeldInfo& node = m_Nodes[c];
    node.nType = MELD_PONG;
    memset(&node.stones[3], 0, sizeof node.stones[3]);
    node.stones[0] = f;
    int used = 1;
    // Takes at most three equal stones; a fourth stays in the rest for another meld. With two
    // equal stones need is 1, and the last wild stone fills the gap.
    while (used < 3 && used < n && pStones[used].nKind == f.nKind && pStones[used].nRank == f.nRank)
    {
        node.stones[used] = pStones[used];
        ++used;
    }
    int need = 3 - used;
    if (need > h)
        return false; // not enough wild stones: the branch fails
    for (int k = 0; k < need; ++k)
    {
        StoneInfo w = pStones[n + h - 1 - k];
        w.nKind = f.nKind;
        w.nRank = f.nRank;
        node.stones[used + k] = w;
    }
    StoneInfo rest[HAND_MAX_STONES];
    int nRest = 0;
    for (int i = used; i < n; ++i)
        rest[nRest++] = pStones[i];
    int hLeft = h - need;
    for (int k = 0; k < hLeft; ++k)
        rest[nRest++] = pStones[n + k];
    return Continue(c, rest, n - used, hLeft);
}

bool CRefSplitter::Continue(int c, const StoneInfo* pRest, int n, int h)
{
    // Fewer than three stones cannot form another meld, so the path ends here. CheckWin admits
    // only counts of 3k + 2, so after the pair and whole melds nothing is left over at this point.
    if (n + h < 3)
    {
        AddLeaf(c);
        return true;
    }
    if (n > 0)
        return Grow(c, pRest, n, h);
    return WildTriples(4 * c + 1, pRest, h);
}

bool CRefSplitter::WildTriples(int t, const StoneInfo* pWild, int h)
{
    // Wild triples go down the first child of each level: six wild stones fill t and then 4t + 1.
    // Their faces stay open here and are chosen later in EnumerateHunFans.
    if (t >= NODES || h < 3)
        return false;
    MeldInfo& node = m_Nodes[t];
    node.nType = MELD_WILD_TRIPLE;
    node.stones[0] = pWild[0];
    node.stones[1] = pWild[1];
    node.stones[2] = pWild[2];
    memset(&node.stones[3], 0, sizeof node.stones[3]);
    if (h - 3 >= 3) // more wild stones than one triple holds
        return WildTriples(4 * t + 1, pWild + 3, h - 3);
    AddLeaf(t);
    return true;
}

int CRefSplitter::GetPath(int nLeaf, MeldInfo* pOut) const
{
    if (nLeaf < 0 || nLeaf >= m_nLeafCount)
        return 0;
    // Walks to the root through (node - 1) / 4: node 22 leads to 5, then 1, then 0. The deepest
    // meld comes out first and the pair last, an order EnumerateHunFans depends on. pOut needs
    // room for five groups at full depth.
    int node = m_Leaves[nLeaf];
    int k = 0;
    while (node > 0)
    {
        pOut[k++] = m_Nodes[node];
        node = (node - 1) / 4;
    }
    pOut[k++] = m_Nodes[0];
    return k;
}

namespace
{
// The first and last rank of each suit and the seven honours. Suits take faces 0 to 26, nine each,
// and honours begin at 27.
const int kOrphanFaces[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};

// Keeps the hand being judged current for the fan checks, and only while it is judged.
struct CurrentHand
{
    HandInfo*& ref;
    HandInfo* saved;
    CurrentHand(HandInfo*& r, HandInfo* h) : ref(r), saved(r) { ref = h; }
    // Runs on early returns and on exceptions too, so the judge does not keep a pointer to the
    // caller's record after CheckWin has ended.
    ~CurrentHand() { ref = saved; }
};

int Combine(int a, int b)
{
    return a < b ? a : b; // 0 beats 1 beats 2
}

bool Is258(const StoneInfo& s)
{
    // Ranks count from 0, so 1, 4 and 7 are the tiles 2, 5 and 8.
    return s.nKind >= 0 && s.nKind < 3 && (s.nRank == 1 || s.nRank == 4 || s.nRank == 7);
}

// Sorts by the faces the stones show (wild stones by the face they stand for).
void SortByFace(StoneInfo* s, int n)
{
    // Insertion sort on kind * 16 + rank, so kind decides first: kind 1 rank 2 gives 18, after
    // every stone of kind 0. Stones with the same face keep their order.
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
    // counts must have TILE_FACE_COUNT entries. The stones need valid faces, because FaceIndex is
    // used directly as the index.
    memset(counts, 0, TILE_FACE_COUNT * sizeof(int));
    for (int i = 0; i < n; ++i)
        ++counts[CPublicJudge::FaceIndex(&s[i])];
}
}

bool CReferenceJudge::Better(const WinInfo* pCand, int nCandResult, const WinInfo* pBest,
                             int nBestResult) const
{
    // On equal points the earlier record stays. pBest is read only when its result is 0, so
    // callers may pass a record not yet filled while their best is still 2.
    if (nCandResult == 0)
        return nBestResult != 0 || pCand->nPoints > pBest->nPoints;
    return nBestResult == 2 && nCandResult == 1;
}

bool CReferenceJudge::Hand258(const StoneInfo* pStones, int n) const
{
    // A wild stone in the hand does not count here, even if its own face is a 2, 5 or 8.
    for (int i = 0; i < n; ++i)
        if (!IsHun(&pStones[i]) && Is258(pStones[i]))
            return true;
    // A full hand of 14 stones leaves no declared melds to look at.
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
            if (Is258(meld.stones[k]))
                return true;
    }
    return false;
}

// ---- CheckWin ------------------------------------------------------------------------------

int CReferenceJudge::CheckWin(HandInfo* pHand, WinInfo* pWin)
{
    // Marks the stage reached, so that the log line in the catch block can tell which check
    // failed.
    int nLine = 0;
    try
    {
        if (!pHand || !pWin)
            return 2;
        const int count = pHand->nStoneCount;
        // Allows 2, 5, 8, 11 or 14 stones: a pair and whole melds. A hand refused by these first
        // checks leaves pWin untouched.
        if (count < 2 || count > HAND_MAX_STONES || count % 3 != 2)
            return 2;
        const int m = pHand->nMeldCount;
        if (m < 0 || m > HAND_MAX_MELDS)
            return 2;
        // Must come before any face counting, which indexes tables by the face of each ordinary
        // stone.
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
        // Sorts a copy, so the caller's order stays. From here on the first n stones are the
        // ordinary ones and the last h the wild ones, a layout every check below relies on.
        memcpy(st, pHand->stones, count * sizeof(StoneInfo));
        SortStones(st, count);
        memset(&m_Relation, 0, sizeof m_Relation);
        GetStonesRelation(st, count, &m_Relation);
        const int h = m_Relation.nHun;
        const int n = count - h;
        const StonesRelation& rel = m_Relation;

        // result is what the caller gets, while best belongs to the record held in pWin. They can
        // differ, so both are carried along.
        int result = 2, best = 2;
        WinInfo work;
        // Each check starts from a record holding only the declared melds; otherwise stones or
        // flags of the previous kind would be scored again.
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
        // Has to run before the checks that follow: the mark it sets lifts the special pair
        // condition of mode 6 in EnumerateJong and the extra test on seven pairs.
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
        // Thirteen different faces are needed, with a wild stone able to stand for a missing one:
        // 12 faces and one wild stone give 12 + 1 = 13.
        if (n + h == 14 && rel.nKinds + h >= 5 && rel.nConcealedFaces + h >= 13)
        {
            fresh();
            int r = CheckThirteenOrphans(st, n, h, &work);
            result = Combine(result, r);
            offer(r);
            // In mode 5 this win does not end the judgement; the other kinds are still tried and
            // the better record is kept.
            if (r == 0 && m_nMode != 5)
                return 0;
            // An unrelated hand has no two stones alike, so all 14 must differ or be wild.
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
        {
            fresh();
            int r = CheckSevenPairs(st, n, h, &work);
            result = Combine(result, r);
            offer(r);
        }
        // When the best record is seven pairs, EnumerateJong must also find at least one pair
        // candidate, or result drops back to 2.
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
            // Only an accepted ordinary arrangement meets this condition; the special kinds that
            // returned 0 above have already left.
            if ((m_nRuleFlags & JUDGE_FLAG_NEED_258) && !Hand258(st, count))
                return 2;
            return 0;
        }
        return Combine(result, r0);
    }
    catch (...)
    {
        g_Log.Log("[exception] CReferenceJudge::CheckWin() Line = %d", nLine);
        return 2;
    }
}

// ---- special kinds -------------------------------------------------------------------------

int CReferenceJudge::ScoreSevenPairs(StoneInfo* s, WinInfo* pWork, WinInfo* pWin, int nBest)
{
    // s must hold 14 stones with every wild one already given a face. It is copied before sorting
    // because the caller goes on changing the wild places at its end.
    memcpy(pWork->stones, s, sizeof pWork->stones);
    SortByFace(pWork->stones, HAND_MAX_STONES);
    pWork->nKind = WIN_SEVEN_PAIRS;
    pWork->nGroupCount = 14;
    int r = EnumerateFans(pWork);
    if (Better(pWork, r, pWin, nBest))
        memcpy(pWin, pWork, sizeof *pWin);
    return Combine(nBest, r);
}

int CReferenceJudge::CheckSevenPairs(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    if (n + h != HAND_MAX_STONES)
        return 2;
    int counts[TILE_FACE_COUNT];
    FaceCounts(pStones, n, counts);
    int pairs = 0;
    // A face held four times makes two pairs, three times one pair and a single. The singles
    // number 14 - h - 2 * pairs and need one wild stone each, which fits exactly when pairs + h >=
    // 7: five pairs, two singles and two wild stones give 5 + 2 = 7.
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
    // Always even, since every face now has an even count, so the remaining wild stones form whole
    // pairs.
    int left = n + h - w;
    WinInfo work = *pWin;
    int best = 2;
    if (left == 0)
        best = ScoreSevenPairs(s, &work, pWin, best);
    else
    {
        for (int k = w + 4; k < n + h; ++k) // more wild stones than two pairs: face 0
            TakeFace(&s[k], 0, FALSE);
        // With two stones left only face a varies; with four or more, all 34 * 34 = 1156
        // combinations are tried unless Short() allows stopping at the first accepted one.
        int second = left >= 4 ? TILE_FACE_COUNT : 1;
        for (int a = 0; a < TILE_FACE_COUNT; ++a)
        {
            TakeFace(&s[w], a, FALSE);
            TakeFace(&s[w + 1], a, FALSE);
            for (int b = 0; b < second; ++b)
            {
                if (left >= 4)
                {
                    TakeFace(&s[w + 2], b, FALSE);
                    TakeFace(&s[w + 3], b, FALSE);
                }
                best = ScoreSevenPairs(s, &work, pWin, best);
                if (best == 0 && Short())
                    break;
            }
            if (best == 0 && Short())
                break;
        }
    }
    if (best == 0)
    {
        int quads = 0;
        // Counted on the record that was kept, since the faces given to wild stones can complete a
        // quad.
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

int CReferenceJudge::CheckThirteenOrphans(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    if (n + h != HAND_MAX_STONES)
        return 2;
    int counts[TILE_FACE_COUNT];
    FaceCounts(pStones, n, counts);
    bool orphan[TILE_FACE_COUNT] = {false};
    for (int f : kOrphanFaces)
        orphan[f] = true;
    // No other face may appear, and an orphan at most twice. Two doubled orphans would need 15
    // stones, so that case fails below when the wild stones run out.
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
    // At most one wild stone remains, and only when no orphan is doubled. Face 0 is itself an
    // orphan, so it makes the pair.
    while (w < n + h)
        TakeFace(&s[w++], 0, FALSE);
    memcpy(pWin->stones, s, sizeof s);
    SortByFace(pWin->stones, HAND_MAX_STONES);
    pWin->nKind = WIN_THIRTEEN_ORPHANS;
    pWin->nGroupCount = 14;
    return EnumerateFans(pWin);
}

int CReferenceJudge::CheckUnrelated(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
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
        // Stones of one suit must lie three ranks apart, so they share the remainder of rank by 3.
        // Face 13 is suit 1, rank 4, class 1, and goes with ranks 1 and 7.
        int suit = f / 9, cls = f % 9 % 3;
        if (++suitTiles[suit] > 3 || (suitClass[suit] >= 0 && suitClass[suit] != cls))
            return 2;
        suitClass[suit] = cls;
    }
    // Each suit needs a class of its own; two suits on the same ranks spoil the hand.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (suitClass[a] >= 0 && suitClass[a] == suitClass[b])
                return 2;
    StoneInfo s[HAND_MAX_STONES];
    memcpy(s, pStones, sizeof s);
    int w = n;
    // If the wild stones can complete all seven honours they do that first. With four honours and
    // two wild stones, 4 + 2 < 7, and the suits are filled first instead.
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
            // A suit with no stones takes a class that no other suit uses, to keep the rule
            // checked above.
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

int CReferenceJudge::CheckAllHonours(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    // Relies on the kind counts tested in CheckWin. The stones are not split into melds, so only
    // the declared melds count as groups.
    memcpy(pWin->stones, pStones, (n + h) * sizeof(StoneInfo));
    pWin->nKind = WIN_ALL_HONOURS;
    pWin->nGroupCount = pWin->nDeclaredMelds;
    return EnumerateFans(pWin);
}

int CReferenceJudge::CheckAll258(const StoneInfo* pStones, int n, int h, WinInfo* pWin)
{
    // Wild stones are judged by their own face and replaced by nothing, so a single wild stone of
    // another face rules this kind out.
    for (int i = 0; i < n + h; ++i)
        if (!Is258(pStones[i]))
            return 2;
    int m = pWin->nDeclaredMelds;
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < 3; ++k)
            if (!Is258(pWin->melds[i].stones[k]))
                return 2;
    memcpy(pWin->stones, pStones, (n + h) * sizeof(StoneInfo));
    pWin->nKind = WIN_ALL_258;
    pWin->nGroupCount = m;
    return EnumerateFans(pWin);
}

// ---- ordinary decomposition ----------------------------------------------------------------

int CReferenceJudge::EnumerateJong(const StoneInfo* pStones, int n, int h, int (*pPairs)[2])
{
    const bool only258 = m_nMode == 5 || (m_nMode == 6 && !m_nAllHonoursMark);
    int c = 0;
    int i = 0;
    while (i < n)
    {
        int j = i + 1;
        // Under only258 a run grows only over 2, 5 and 8. Without wild stones, two stones of rank
        // 0 then give j - i = 1 and no candidate.
        while (j < n && pStones[j].nKind == pStones[i].nKind &&
               pStones[j].nRank == pStones[i].nRank && (!only258 || Is258(pStones[j])))
            ++j;
        // A face with two stones supplies its own pair; only a stone standing alone is paired with
        // the last wild one. That makes at most one candidate per ordinary stone plus the wild
        // pair, which fits the table.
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
    return c;
}

int CReferenceJudge::CheckNormal(StoneInfo* pStones, int n, int h, int nMelds, WinInfo* pWin)
{
    int pairs[HAND_MAX_STONES + 2][2];
    int np = EnumerateJong(pStones, n, h, pairs);
    if (np == 0)
        return 2;
    int result = 2, best = 2;
    CRefSplitter splitter;
    WinInfo work;
    WinInfo bestRec;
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
        // An index of n or more means a wild stone, and the smaller index comes first. So j < n is
        // a natural pair, i < n one stone with a wild partner, and otherwise both are wild. The
        // counts must match what is removed, or Split would mistake wild stones for ordinary ones.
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
        StoneInfo rest[HAND_MAX_STONES];
        int k = 0;
        for (int s = 0; s < n + h; ++s)
            if (s != i && s != j)
                rest[k++] = pStones[s];
        if (!splitter.Split(root, rest, nOrd, hRest))
            continue;
        for (int leaf = 0; leaf < splitter.GetLeafCount(); ++leaf)
        {
            MeldInfo path[8];
            int groups = splitter.GetPath(leaf, path);
            // Declared melds, new melds and the pair share one list limited to HAND_MAX_MELDS.
            if (nMelds + groups > HAND_MAX_MELDS)
                continue;
            // Every path starts again from pWin, which must therefore stay unchanged until the
            // search is over.
            memcpy(&work, pWin, sizeof work);
            memcpy(&work.melds[nMelds], path, groups * sizeof(MeldInfo));
            memset(&m_WinRelation, 0, sizeof m_WinRelation);
            int r = EnumerateHunFans(nMelds, &work);
            if (Better(&work, r, &bestRec, best))
            {
                memcpy(&bestRec, &work, sizeof bestRec);
                best = Combine(best, r);
            }
            result = Combine(result, r);
            // Without points nothing can beat the first accepted arrangement.
            if (result == 0 && Short())
                break;
        }
        if (result == 0 && Short())
            break;
    }
    if (best != 2)
        memcpy(pWin, &bestRec, sizeof *pWin);
    pWin->nGroupCount = m_nGroupLimit;
    return result;
}

int CReferenceJudge::EnumerateHunFans(int nMelds, WinInfo* pWin)
{
    int nLine = 0;
    try
    {
        // The pair is the last group written.
        int pairAt = -1;
        // Searches from the end and stops at nMelds, so that the declared melds are never changed.
        for (int g = HAND_MAX_MELDS - 1; g >= nMelds; --g)
            if (pWin->melds[g].nType == MELD_PAIR)
            {
                pairAt = g;
                break;
            }
        MeldInfo* pair = pairAt >= 0 ? &pWin->melds[pairAt] : NULL;
        const bool wildPair = pair && IsHun(&pair->stones[0]) && IsHun(&pair->stones[1]);
        // Wild triples are split off last and GetPath writes the deepest meld first, so one can be
        // found right after the declared melds.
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
        // Values below 21 are chows, suit t / 7 starting at rank t % 7: 16 means suit 2, ranks 2,
        // 3, 4. From 21 on they are pongs of face t - 21.
        static const int kTripleChoices[] = {
            0,  1,      2,      3,      4,       5,       6,       7,       8,      9,
            10, 11,     12,     13,     14,      15,      16,      17,      18,     19,
            20, 21 + 0, 21 + 1, 21 + 9, 21 + 10, 21 + 18, 21 + 19, 21 + 27, 21 + 31};
        nLine = 1;
        int pairFaces = wildPair ? (int)(sizeof kPairFaces / sizeof kPairFaces[0]) : 1;
        int tripleChoices = triple ? (int)(sizeof kTripleChoices / sizeof kTripleChoices[0]) : 1;
        // The whole search tries every face, up to 34 * 55 = 1870 combinations when both the pair
        // and the triple are wild.
        if (m_bWhole)
        {
            pairFaces = wildPair ? TILE_FACE_COUNT : 1;
            tripleChoices = triple ? 21 + TILE_FACE_COUNT : 1;
        }
        WinInfo best;
        // The stones already form a complete arrangement, so the result is never worse than 1,
        // whatever the scoring says.
        int bestResult = 2, result = 1;
        for (int p = 0; p < pairFaces; ++p)
        {
            if (wildPair)
            {
                const int face = m_bWhole ? p : kPairFaces[p];
                TakeFace(&pair->stones[0], face, FALSE);
                TakeFace(&pair->stones[1], face, FALSE);
            }
            for (int c = 0; c < tripleChoices; ++c)
            {
                const int t = m_bWhole ? c : kTripleChoices[c];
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
                int r = EnumerateFans(pWin);
                if (r == 0)
                    result = 0;
                if (Better(pWin, r, &best, bestResult))
                {
                    memcpy(&best, pWin, sizeof best);
                    bestResult = Combine(bestResult, r);
                }
                if (result == 0 && Short())
                    break;
            }
            if (result == 0 && Short())
                break;
        }
        // pWin holds the last combination tried, which need not be the best one.
        memcpy(pWin, &best, sizeof best);
        return result;
    }
    catch (...)
    {
        g_Log.Log("[exception] CReferenceJudge::EnumerateHunFans() Line = %d", nLine);
        // Unlike the other handlers this returns 1, since an arrangement exists even though its
        // scoring failed.
        return 1;
    }
}

// ---- CheckTing -----------------------------------------------------------------------------

int CReferenceJudge::CheckTing(HandInfo* pHand, TingInfoList* pList)
{
    int nLine = 0;
    try
    {
        if (!pHand || !pList)
            return 2;
        pList->clear();
        int count = pHand->nStoneCount;
        if (count < 1 || count > HAND_MAX_STONES || pHand->nMeldCount < 0 ||
            pHand->nMeldCount > HAND_MAX_MELDS)
            return 2;
        HandInfo hand = *pHand; // the caller's record stays as it was
        int result = 2;
        WinInfo win;
        TingInfo ting;

        // Slot 0 is the place for the candidate: each face is written there and the hand judged
        // again. CheckWin sorts its own copy, so the other slots keep their stones between tries.
        auto tryFaces = [&](int discardCode)
        {
            memset(&ting, 0, sizeof ting);
            ting.nDiscard = discardCode;
            for (int f = 0; f < TILE_FACE_COUNT; ++f)
            {
                if (IsHunCode(m_FaceStones[f].nCode))
                    continue;
                hand.stones[0] = m_FaceStones[f];
                int r = CheckWin(&hand, &win);
                if (r == 0)
                {
                    ting.faces[ting.nCount][0] = m_FaceStones[f].nCode;
                    ting.faces[ting.nCount][1] = win.nPoints;
                    ++ting.nCount;
                    result = 0;
                }
                else if (r == 1)
                    result = Combine(result, 1);
            }
        };

        nLine = 1;
        if (count % 3 == 1)
        {
            if (count + 1 > HAND_MAX_STONES)
                return 2;
            // In a waiting hand the stones are read from index 1 to count, with slot 0 kept for
            // the candidate: 13 stones occupy 1 to 13 and make 14 with it.
            SortStones(&hand.stones[1], count);
            hand.nStoneCount = count + 1;
            tryFaces(STONE_NONE);
            if (ting.nCount > 0)
                pList->push_back(ting);
            return result;
        }
        if (count % 3 != 2)
            return 2;
        nLine = 2;
        SortStones(hand.stones, count);
        const HandInfo sorted = hand;
        // Discards of one face leave the same hand: judge each face once.
        TingInfo byFace[TILE_FACE_COUNT];
        bool done[TILE_FACE_COUNT] = {false};
        for (int d = 0; d < count; ++d)
        {
            const StoneInfo& stone = sorted.stones[d];
            // Wild stones are never proposed as discards.
            if (IsHun(&stone) || !ValidStone(&stone))
                continue;
            int face = FaceIndex(&stone);
            if (!done[face] || m_bWhole)
            {
                // Starts again from the sorted hand, then moves stone 0 into the place of the
                // discard, freeing slot 0 for the candidates while the stone count stays the same.
                hand = sorted;
                hand.stones[d] = sorted.stones[0];
                hand.stones[0] = stone;
                tryFaces(stone.nCode);
                byFace[face] = ting;
                done[face] = true;
            }
            if (byFace[face].nCount > 0)
            {
                // The list still gets one entry per stone: three equal stones are judged once but
                // give three entries, each with its own code.
                TingInfo t = byFace[face];
                t.nDiscard = stone.nCode;
                pList->push_back(t);
            }
        }
        // Can be 1 with an empty list, when some face completes the hand but none is accepted.
        return result;
    }
    catch (...)
    {
        g_Log.Log("[exception] CReferenceJudge::CheckTing() Line = %d", nLine);
        return 2;
    }
}
