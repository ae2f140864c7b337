// Rules engine: the ready check. Which faces can complete a hand is first decided on face
// counts (CSuitCosts and the special hands' counting rules); only those faces are judged in
// full, so the answers are the ones a full judgement of every face gives.
#include <string.h>

#include "core/text/Log.h"
#include "rules/PublicJudge.h"

namespace
{
const int kOrphanCap[TILE_FACE_COUNT] = {2, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0,
                                         2, 2, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2};

// Face masks: suit faces that have a face d ranks below (From) or above (To) in their suit.
uint64_t SuitMask(int lo, int hi)
{
    uint64_t m = 0;
    for (int f = 0; f < 27; ++f)
        if (f % 9 >= lo && f % 9 <= hi)
            m |= 1ull << f;
    return m;
}
const uint64_t kSuitsFrom[3] = {0, SuitMask(1, 8), SuitMask(2, 8)};
const uint64_t kSuitsTo[3] = {0, SuitMask(0, 7), SuitMask(0, 6)};
const uint64_t kOrphanMask =
    1ull << 0 | 1ull << 8 | 1ull << 9 | 1ull << 17 | 1ull << 18 | 1ull << 26 | 0x7Full << 27;
const uint64_t k258Mask = SuitMask(1, 1) | SuitMask(4, 4) | SuitMask(7, 7);
const uint64_t kHonourMask = 0x7Full << 27;

inline int PairsOf(int c)
{
    return c == 4 ? 2 : (c >= 2 ? 1 : 0); // as the seven-pairs check counts them
}

inline bool Is258Face(int f)
{
    return f < 27 && f % 9 % 3 == 1;
}

inline int Group(int f)
{
    return f < 27 ? f / 9 : f - 24; // suits 0-2, honour faces 3-9
}

int CombineReady(int a, int b)
{
    return a < b ? a : b;
}

// Marks the judgements of the ready check, which read only the result and the points.
struct PointsOnly
{
    bool& flag;
    explicit PointsOnly(bool& f) : flag(f) { flag = true; }
    ~PointsOnly() { flag = false; }
};
}

// Counts of the 13 stones a ready check adds one face to, and what they already need.
struct CPublicJudge::ReadyBase
{
    bool valid;   // every stone a wild stone or a face (else no face can complete the hand)
    bool counted; // every face within what the counts follow (else every face is judged)
    int total;    // stones once a face is added
    int h;        // wild stones
    bool pair258; // a real pair must be a 2, 5 or 8 (modes 5 and 6)
    bool fits;    // the declared melds leave room for the melds and the pair of the stones
    int counts[TILE_FACE_COUNT];
    uint32_t suitCode[3];
    int melds[10], delta[10]; // per group: wild stones for melds, extra for melds and the pair
    int meldSum;
    int best1, best1Group, best2;            // smallest and second smallest delta
    int pairs, odd;                          // seven pairs
    int orphanBad, orphanMissing;            // thirteen orphans
    int multi, suitTiles[3], suitClasses[3]; // fourteen unrelated tiles
    int honourTiles;                         // all honours (mode 6)
    bool all258;                             // all 2-5-8 (modes 5 and 6)
    bool has258;                             // a 2, 5 or 8 for rule flag 0x200
    uint64_t candidates;                     // faces that can complete the hand at all
};

void CPublicJudge::PrepareReady(const HandInfo* pHand, ReadyBase* b)
{
    const int total = pHand->nStoneCount;
    const int hun = m_nHunCode;
    static const int kMaxRank[5] = {8, 8, 8, 3, 2};
    b->valid = true;
    b->counted = true;
    b->total = total;
    b->h = 0;
    b->pair258 = m_nMode == 5 || m_nMode == 6;
    b->fits = pHand->nMeldCount + (total - 2) / 3 + 1 <= HAND_MAX_MELDS;
    memset(b->counts, 0, sizeof b->counts);
    b->all258 = true;
    b->has258 = false;
    b->honourTiles = 0;
    for (int i = 1; i < total; ++i)
    {
        const StoneInfo& s = pHand->stones[i];
        const bool is258 =
            s.nKind >= 0 && s.nKind < 3 && (s.nRank == 1 || s.nRank == 4 || s.nRank == 7);
        b->all258 = b->all258 && is258;
        if (hun != 0 && s.nCode != 0 && ((hun ^ s.nCode) & 0xFF0) == 0) // IsHun
        {
            ++b->h;
            continue;
        }
        b->has258 = b->has258 || is258;
        if (s.nKind < 0 || s.nKind > 4 || s.nRank < 0 || s.nRank > kMaxRank[s.nKind]) // ValidStone
        {
            b->valid = false;
            return;
        }
        int f = s.nKind == 4 ? 31 + s.nRank : s.nKind * 9 + s.nRank;
        if (++b->counts[f] >= CSuitCosts::MAX_PER_FACE)
            b->counted = false;
        b->honourTiles += f >= 27;
    }
    const int m = pHand->nMeldCount;
    for (int i = 0; i < m; ++i)
    {
        const MeldInfo& meld = pHand->melds[i];
        for (int k = 0; k < 3; ++k)
        {
            const StoneInfo& s = meld.stones[k];
            b->all258 = b->all258 && s.nKind >= 0 && s.nKind < 3 &&
                        (s.nRank == 1 || s.nRank == 4 || s.nRank == 7);
        }
        if (total < HAND_MAX_STONES && ValidStone(&meld.stones[0]) && meld.stones[0].nKind >= 3)
            b->honourTiles += 3;
        if (total < HAND_MAX_STONES)
        {
            int stones =
                meld.nType == MELD_PAIR
                    ? 2
                    : (meld.nType == MELD_KONG || meld.nType == MELD_CONCEALED_KONG ? 4 : 3);
            for (int k = 0; k < stones; ++k)
            {
                const StoneInfo& s = meld.stones[k];
                b->has258 = b->has258 || (s.nKind >= 0 && s.nKind < 3 &&
                                          (s.nRank == 1 || s.nRank == 4 || s.nRank == 7));
            }
        }
    }

    // the ordinary decomposition
    b->meldSum = 0;
    for (int g = 0; g < 10; ++g)
    {
        CSuitCosts::Costs k;
        if (g < 3)
        {
            uint32_t code = 0;
            for (int r = 0; r < 9; ++r)
            {
                int c = b->counts[g * 9 + r];
                code |= (uint32_t)(c > CSuitCosts::MAX_PER_FACE ? CSuitCosts::MAX_PER_FACE : c)
                        << (CSuitCosts::RANK_BITS * r);
            }
            b->suitCode[g] = code;
            k = m_SuitCosts.Get(code);
        }
        else
            k = CSuitCosts::Honour(b->counts[g + 24]);
        b->melds[g] = k.melds;
        b->delta[g] = (b->pair258 ? k.pair258 : k.pair) - k.melds;
        b->meldSum += k.melds;
    }
    b->best1 = b->best2 = 1000;
    b->best1Group = -1;
    for (int g = 0; g < 10; ++g)
    {
        if (b->delta[g] < b->best1)
        {
            b->best2 = b->best1;
            b->best1 = b->delta[g];
            b->best1Group = g;
        }
        else if (b->delta[g] < b->best2)
            b->best2 = b->delta[g];
    }

    // the special hands, counted
    b->pairs = b->odd = b->orphanBad = b->orphanMissing = b->multi = 0;
    uint64_t held = 0;
    memset(b->suitTiles, 0, sizeof b->suitTiles);
    memset(b->suitClasses, 0, sizeof b->suitClasses);
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
    {
        int c = b->counts[f];
        b->pairs += PairsOf(c);
        b->odd += c & 1;
        b->orphanBad += c > kOrphanCap[f];
        b->orphanMissing += kOrphanCap[f] && !c;
        b->multi += c > 1;
        if (c)
            held |= 1ull << f;
        if (c && f < 27)
        {
            b->suitTiles[f / 9] += c;
            b->suitClasses[f / 9] |= 1 << (f % 9 % 3);
        }
    }

    // Without wild stones a face completes only what it touches: a tile held of its face or,
    // in a suit, within two ranks; the special hands add the faces they can take.
    const uint64_t all = (1ull << TILE_FACE_COUNT) - 1;
    if (b->h > 0)
        b->candidates = all;
    else
    {
        uint64_t touched = held;
        for (int d = 1; d <= 2; ++d)
            touched |= (held & kSuitsFrom[d]) >> d | (held & kSuitsTo[d]) << d;
        b->candidates = touched;
        if (total == HAND_MAX_STONES)
            b->candidates |= kOrphanMask | (b->multi == 0 ? all & ~held : 0);
        if (m_nMode == 5 || m_nMode == 6)
            b->candidates |= b->all258 ? k258Mask : 0;
        if (m_nMode == 6)
            b->candidates |= kHonourMask;
    }
}

int CPublicJudge::NormalNeed(const ReadyBase& b, int f)
{
    const int g = Group(f);
    CSuitCosts::Costs k =
        g < 3 ? m_SuitCosts.Get(b.suitCode[g] + (1u << (CSuitCosts::RANK_BITS * (f % 9))))
              : CSuitCosts::Honour(b.counts[f] + 1);
    const int other = b.best1Group == g ? b.best2 : b.best1;
    const int delta = (b.pair258 ? k.pair258 : k.pair) - k.melds;
    return b.meldSum - b.melds[g] + k.melds + (delta < other ? delta : other);
}

// The judgement of the modes without points, where every arrangement found is accepted with
// none, in the order the full judgement takes them.
int CPublicJudge::PlainReady(const ReadyBase& b, int f)
{
    const int c = b.counts[f];
    if (b.total == HAND_MAX_STONES)
    {
        // thirteen orphans win at once, before any other rule
        int bad = b.orphanBad - (c > kOrphanCap[f]) + (c + 1 > kOrphanCap[f]);
        int missing = b.orphanMissing - (kOrphanCap[f] && !c);
        if (bad == 0 && missing <= b.h)
            return 0;
    }
    if (b.fits && NormalNeed(b, f) <= b.h)
        return (m_nRuleFlags & JUDGE_FLAG_NEED_258) && !b.has258 && !Is258Face(f) ? 2 : 0;
    if (b.total == HAND_MAX_STONES)
    {
        int pairs = b.pairs - PairsOf(c) + PairsOf(c + 1);
        int odd = b.odd + ((c & 1) ? -1 : 1);
        if (pairs + b.h >= 7 && odd <= b.h)
            return 0;
    }
    return 2;
}

bool CPublicJudge::MayComplete(const ReadyBase& b, int f)
{
    if (!b.counted)
        return true; // more of a face than the counts follow: judge it in full
    if (NormalNeed(b, f) <= b.h)
        return true;
    const int c = b.counts[f]; // before the face is added
    if (b.total == HAND_MAX_STONES)
    {
        // seven pairs
        int pairs = b.pairs - PairsOf(c) + PairsOf(c + 1);
        int odd = b.odd + ((c & 1) ? -1 : 1);
        if (pairs + b.h >= 7 && odd <= b.h)
            return true;
        // thirteen orphans
        int bad = b.orphanBad - (c > kOrphanCap[f]) + (c + 1 > kOrphanCap[f]);
        int missing = b.orphanMissing - (kOrphanCap[f] && !c);
        if (bad == 0 && missing <= b.h)
            return true;
        // fourteen unrelated tiles
        if (b.multi == 0 && c == 0)
        {
            bool ok = true;
            int classes[3] = {b.suitClasses[0], b.suitClasses[1], b.suitClasses[2]};
            if (f < 27)
            {
                classes[f / 9] |= 1 << (f % 9 % 3);
                ok = b.suitTiles[f / 9] + 1 <= 3;
            }
            for (int s = 0; s < 3 && ok; ++s)
                ok = (classes[s] & (classes[s] - 1)) == 0;
            ok = ok && (classes[0] & classes[1]) == 0 && (classes[0] & classes[2]) == 0 &&
                 (classes[1] & classes[2]) == 0;
            if (ok)
                return true;
        }
    }
    if (m_nMode == 6 && b.honourTiles + (f >= 27) >= 14)
        return true; // all honours
    if ((m_nMode == 5 || m_nMode == 6) && b.all258 && Is258Face(f))
        return true; // all 2-5-8
    return false;
}

// Faces that no fan of mode 3 can tell apart in this hand, numbered by class (-1: a face of its
// own). With no special hand possible, at most four wild stones and no 2-5-8 rule, a face of
// a suit of which the hand holds nothing (concealed or declared) can only go into a pair, a
// pong or a chow with wild stones, and such melds of any rank of that suit score alike (the
// chows 1-2-3, 4-5-6 and 7-8-9 of one suit need nine tiles of it); honours the hand does not
// hold of a kind it does not meld are alike in the same way.
void CPublicJudge::FaceClasses(const ReadyBase& b, const HandInfo* pHand, int* pClasses)
{
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
        pClasses[f] = -1;
    if (m_nMode != 3 || (m_nRuleFlags & JUDGE_FLAG_NEED_258) || !b.counted || b.h > 4 ||
        (b.total == HAND_MAX_STONES && (b.orphanBad == 0 || b.multi == 0)))
        return;
    bool melded[5] = {false, false, false, false, false};
    for (int i = 0; i < pHand->nMeldCount; ++i)
    {
        int k = pHand->melds[i].stones[0].nKind;
        if (k >= 0 && k < 5)
            melded[k] = true;
    }
    for (int s = 0; s < 3; ++s)
        if (b.suitTiles[s] == 0 && !melded[s])
            for (int r = 0; r < 9; ++r)
                pClasses[s * 9 + r] = s;
    for (int f = 27; f < TILE_FACE_COUNT; ++f)
    {
        int kind = f < 31 ? 3 : 4;
        if (b.counts[f] == 0 && !melded[kind])
            pClasses[f] = kind;
    }
}

int CPublicJudge::CheckTing(HandInfo* pHand, TingInfoList* pList)
{
    int nLine = 0;
    // The combined result of the discards judged so far: what a caught exception returns.
    int result = 2;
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
        m_ReadyScores.Begin();
        BeginCounted();
        WinInfo win;
        TingInfo ting;
        ReadyBase base;

        // Stones 1.. of the hand are the ones kept; each face that can complete them goes
        // into slot 0 and is judged in full.
        auto tryFaces = [&](int discardCode)
        {
            memset(&ting, 0, sizeof ting);
            ting.nDiscard = discardCode;
            PrepareReady(&hand, &base);
            if (!base.valid)
                return;
            // Without points every arrangement is accepted with none: the counts are the answer.
            const bool plain = PlainMode() && base.counted;
            int classes[TILE_FACE_COUNT];
            int classResult[5] = {-1, -1, -1, -1, -1}, classPoints[5] = {0, 0, 0, 0, 0};
            FaceClasses(base, pHand, classes);
            for (int f = 0; f < TILE_FACE_COUNT; ++f)
            {
                if (!(base.candidates >> f & 1) || IsHunCode(m_FaceStones[f].nCode))
                    continue;
                if (plain)
                {
                    if (PlainReady(base, f) == 0)
                    {
                        ting.faces[ting.nCount][0] = m_FaceStones[f].nCode;
                        ting.faces[ting.nCount][1] = 0;
                        ++ting.nCount;
                        result = 0;
                    }
                    continue;
                }
                if (!MayComplete(base, f))
                    continue;
                // Faces of one class score alike: the first of them is judged for all.
                const int cls = classes[f];
                int r, points;
                if (cls >= 0 && classResult[cls] >= 0)
                {
                    r = classResult[cls];
                    points = classPoints[cls];
                }
                else
                {
                    hand.stones[0] = m_FaceStones[f];
                    PointsOnly scope(m_bPointsOnly);
                    r = CheckWin(&hand, &win);
                    points = win.nPoints;
                    if (cls >= 0)
                    {
                        classResult[cls] = r;
                        classPoints[cls] = points;
                    }
                }
                if (r == 0)
                {
                    ting.faces[ting.nCount][0] = m_FaceStones[f].nCode;
                    ting.faces[ting.nCount][1] = points;
                    ++ting.nCount;
                    result = 0;
                }
                else if (r == 1)
                    result = CombineReady(result, 1);
            }
        };

        nLine = 1;
        if (count % 3 == 1)
        {
            if (count + 1 > HAND_MAX_STONES)
                return 2;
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
            if (IsHun(&stone) || !ValidStone(&stone))
                continue;
            int face = FaceIndex(&stone);
            if (!done[face])
            {
                hand = sorted;
                hand.stones[d] = sorted.stones[0];
                hand.stones[0] = stone;
                tryFaces(stone.nCode);
                byFace[face] = ting;
                done[face] = true;
            }
            if (byFace[face].nCount > 0)
            {
                TingInfo t = byFace[face];
                t.nDiscard = stone.nCode;
                pList->push_back(t);
            }
        }
        return result;
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::CheckTing() Line = %d", nLine);
        return result;
    }
}
