// Rules engine: statistics of an arranged win, the 37 fan checks and the points.
#include "rules/PublicJudge.h"

#include <string.h>

#include "core/text/Log.h"

namespace
{
// Decides where GetWinStatistics gets its figures: for these kinds all the groups stand in the
// melds, for other kinds they do not. The checks that need whole groups ask it first.
bool IsMeldKind(int nKind)
{
    return nKind == WIN_NORMAL || nKind == 4 || nKind == 8;
}

// Ranks count from 0, so 1, 4 and 7 are the faces 2, 5 and 8. Only the three suits qualify.
bool Is258(const StoneInfo& s)
{
    return s.nKind >= 0 && s.nKind < 3 && (s.nRank == 1 || s.nRank == 4 || s.nRank == 7);
}

void AddKind(StonesRelation& r, int nKind, int nTiles)
{
    // A kind is new only while its count is still 0, so this test must come before the addition. A
    // chow and then a pair of one suit take the count from 0 to 3 to 5 but raise nKinds once.
    if (r.kindCount[nKind] == 0)
        ++r.nKinds;
    r.kindCount[nKind] += nTiles;
}

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
}

// Rebuilds both records from five meld entries. An entry whose first stone is not valid is
// skipped, and a type without a case below adds nothing, so the totals can cover fewer tiles than
// the hand holds.
void CPublicJudge::GetWinRelation(const MeldInfo* pMelds, WinStatistics* pStats,
                                  StonesRelation* pRel)
{
    memset(pStats, 0, sizeof *pStats);
    memset(pRel, 0, sizeof *pRel);
    for (int g = 0; g < 5; ++g)
    {
        const MeldInfo& m = pMelds[g];
        const StoneInfo& s0 = m.stones[0];
        if (!ValidStone(&s0))
            continue;
        int f = FaceIndex(&s0);
        switch (m.nType)
        {
        case MELD_CHOW:
            // A chow starting above rank 6 would spill into the next suit: start 7 of the first
            // suit is face 7, and f + 2 would be face 9, the first face of the second suit.
            if (s0.nKind >= 3 || s0.nRank > 6)
                break;
            ++pStats->nChows;
            ++pStats->chows[s0.nKind][s0.nRank];
            AddKind(*pRel, s0.nKind, 3);
            ++pRel->faceCount[f];
            ++pRel->faceCount[f + 1];
            ++pRel->faceCount[f + 2];
            break;
        case MELD_KNITTED:
            // The three stones lie three ranks apart, so the start may be 0 to 2. Start 2 reaches
            // 2, 5 and 8, the last rank of the suit.
            if (s0.nKind >= 3 || s0.nRank > 2)
                break;
            AddKind(*pRel, s0.nKind, 3);
            ++pRel->faceCount[f];
            ++pRel->faceCount[f + 3];
            ++pRel->faceCount[f + 6];
            break;
        case MELD_WIND_SET:
            AddKind(*pRel, s0.nKind, 3);
            // The stones are counted one by one because their faces need not be equal or
            // neighbours. The kind is taken from the first stone for all three.
            for (int k = 0; k < 3; ++k)
                if (ValidStone(&m.stones[k]))
                    ++pRel->faceCount[FaceIndex(&m.stones[k])];
            break;
        case MELD_PONG:
            ++pStats->nPongs;
            ++pStats->pongs[f];
            AddKind(*pRel, s0.nKind, 3);
            pRel->faceCount[f] += 3;
            break;
        case MELD_KONG:
        case MELD_CONCEALED_KONG:
            // A kong counts as a pong in the statistics but as four tiles in the relation, so
            // checks on pongs accept kongs while the tile totals stay true.
            ++pStats->nPongs;
            ++pStats->pongs[f];
            AddKind(*pRel, s0.nKind, 4);
            pRel->faceCount[f] += 4;
            break;
        case MELD_PAIR:
            AddKind(*pRel, s0.nKind, 2);
            pRel->faceCount[f] += 2;
            break;
        default: break;
        }
    }
    // The memset above wiped this field, which is not derived from the melds, so it is carried
    // over from the relation of the hand.
    pRel->nNoChow = m_Relation.nNoChow;
}

// Fills m_WinStats and m_WinRelation, which most of the checks read, so it must run for the same
// win before any of them. Meld kinds are counted from the melds and seven pairs from the single
// stones. For other kinds only the declared pongs and kongs are counted, and the concealed stones
// do not appear.
void CPublicJudge::GetWinStatistics(WinInfo* pWin)
{
    if (IsMeldKind(pWin->nKind))
    {
        GetWinRelation(pWin->melds, &m_WinStats, &m_WinRelation);
        return;
    }
    memset(&m_WinStats, 0, sizeof m_WinStats);
    memset(&m_WinRelation, 0, sizeof m_WinRelation);
    StonesRelation& r = m_WinRelation;
    if (pWin->nKind == WIN_SEVEN_PAIRS)
    {
        for (int i = 0; i < HAND_MAX_STONES; ++i)
        {
            const StoneInfo& s = pWin->stones[i];
            if (!ValidStone(&s) || s.nCode == 0)
                continue;
            // Counting stone by stone makes two equal pairs show up as a face count of 4, which is
            // what QuadFaces looks for.
            AddKind(r, s.nKind, 1);
            ++r.faceCount[FaceIndex(&s)];
        }
    }
    else
    {
        int m = Clamp(pWin->nDeclaredMelds, 0, HAND_MAX_MELDS);
        for (int i = 0; i < m; ++i)
        {
            const MeldInfo& meld = pWin->melds[i];
            if (!IsPongType(&meld) || !ValidStone(&meld.stones[0]))
                continue;
            int tiles = meld.nType == MELD_PONG ? 3 : 4;
            int f = FaceIndex(&meld.stones[0]);
            AddKind(r, meld.stones[0].nKind, tiles);
            r.faceCount[f] += tiles;
            ++m_WinStats.nPongs;
            ++m_WinStats.pongs[f];
        }
    }
    r.nNoChow = m_Relation.nNoChow;
}

// ---- helpers of the checks -----------------------------------------------------------------

static int QuadFaces(const StonesRelation& r)
{
    int n = 0;
    for (int f = 0; f < TILE_FACE_COUNT; ++f)
        n += r.faceCount[f] == 4;
    return n;
}

// Looks for the hand's first stone by its code, not its face, so an equal tile elsewhere does not
// match. The first match in meld order is taken. On false the two outputs are left unset, so
// callers must test the result before reading them.
bool CPublicJudge::FindWinningStone(const WinInfo* pWin, int* pMeld, int* pPlace) const
{
    if (!m_pHand || m_pHand->stones[0].nCode == 0)
        return false;
    int code = m_pHand->stones[0].nCode;
    for (int g = 0; g < 5; ++g)
        for (int k = 0; k < 4; ++k)
            if (pWin->melds[g].nType != MELD_NONE && pWin->melds[g].stones[k].nCode == code)
            {
                *pMeld = g;
                *pPlace = k;
                return true;
            }
    return false;
}

// Searches only the melds after the declared ones, leaving out the meld that holds the winning
// stone. A start outside 0 to 6 gives false, so callers may pass a computed rank without checking
// it.
bool CPublicJudge::OtherChowStarts(const WinInfo* pWin, int nSkipMeld, int nSuit, int nRank) const
{
    if (nRank < 0 || nRank > 6)
        return false;
    for (int g = Clamp(pWin->nDeclaredMelds, 0, 5); g < 5; ++g)
    {
        const MeldInfo& m = pWin->melds[g];
        if (g != nSkipMeld && m.nType == MELD_CHOW && m.stones[0].nKind == nSuit &&
            m.stones[0].nRank == nRank)
            return true;
    }
    return false;
}

// Counts plain pongs of one honour kind. The pong holding the hand's first stone is left out of
// the count and sets the mark instead: three such pongs, one of them just completed, give 2 and a
// mark of 1. The mark is never cleared here; EnumerateFans does that. Kongs are left to
// DeclaredKongs.
int CPublicJudge::CountHonourPongs(WinInfo* pWin, int nKind, int* pMark)
{
    int code = m_pHand ? m_pHand->stones[0].nCode : 0;
    int n = 0;
    for (int g = 0; g < HAND_MAX_MELDS; ++g) // only meld entries that exist
    {
        const MeldInfo& m = pWin->melds[g];
        if (m.nType != MELD_PONG || m.stones[0].nKind != nKind)
            continue;
        bool completed = code != 0 && (m.stones[0].nCode == code || m.stones[1].nCode == code ||
                                       m.stones[2].nCode == code);
        if (completed)
            *pMark = 1;
        else
            ++n;
    }
    return n;
}

// Both ends of the kind range are included: 0 to 2 takes the suits, 3 to 3 the winds, 4 to 4 the
// dragons.
static int DeclaredKongs(const WinInfo* w, int nType, int nKindLo, int nKindHi)
{
    int m = Clamp(w->nDeclaredMelds, 0, HAND_MAX_MELDS);
    int n = 0;
    for (int i = 0; i < m; ++i)
        n += w->melds[i].nType == nType && w->melds[i].stones[0].nKind >= nKindLo &&
             w->melds[i].stones[0].nKind <= nKindHi;
    return n;
}

// ---- the checks ----------------------------------------------------------------------------

int CPublicJudge::CheckFan0(WinInfo* w)
{
    return m_nMode != 5 && m_nMode != 6 && w->nKind == WIN_SEVEN_PAIRS &&
           QuadFaces(m_WinRelation) == 3;
}

int CPublicJudge::CheckFan1(WinInfo* w)
{
    return m_nMode != 5 && m_nMode != 6 && w->nKind == WIN_SEVEN_PAIRS &&
           QuadFaces(m_WinRelation) == 2;
}

// Outside mode 6 exactly one face held four times is wanted, as CheckFan0 and CheckFan1 take three
// and two. In mode 6 those return 0, so any number from one up passes here, but the winning tile
// must belong to such a face unless WINF_BANKER_FIRST is set.
int CPublicJudge::CheckFan2(WinInfo* w)
{
    if (m_nMode == 5 || w->nKind != WIN_SEVEN_PAIRS)
        return 0;
    int quads = QuadFaces(m_WinRelation);
    if (m_nMode != 6)
        return quads == 1;
    if (quads < 1)
        return 0;
    if (w->nFlags & WINF_BANKER_FIRST)
        return 1;
    int f = TileFaceIndex(w->nWinCode);
    return f >= 0 && m_WinRelation.faceCount[f] == 4;
}

int CPublicJudge::CheckFan3(WinInfo*)
{
    const StonesRelation& r = m_WinRelation;
    return r.nKinds == 1 && r.kindCount[3] == 0 && r.kindCount[4] == 0;
}

int CPublicJudge::CheckFan4(WinInfo* w)
{
    return w->nKind == WIN_SEVEN_PAIRS;
}

// Starts 0, 3 and 6 in one suit make the run 1 to 9. CoarseClass keeps just these starts apart in
// its keys, so testing another start here means changing the keys too.
int CPublicJudge::CheckFan5(WinInfo*)
{
    if (m_nMode == 4)
        return 0;
    for (int s = 0; s < 3; ++s)
        if (m_WinRelation.kindCount[s] >= 9 && m_WinStats.chows[s][0] && m_WinStats.chows[s][3] &&
            m_WinStats.chows[s][6])
            return 1;
    return 0;
}

int CPublicJudge::CheckFan6(WinInfo*)
{
    return m_pHand && (m_pHand->nFlags & WINF_KONG_REPLACEMENT);
}

int CPublicJudge::CheckFan7(WinInfo* w)
{
    return IsMeldKind(w->nKind) && m_WinStats.nPongs == 4;
}

// Takes the honour kinds out and wants one suit left: a suit with winds and dragons gives 3 - 1 -
// 1 = 1. One suit without honours also passes, which is why fan 3 excludes this fan and is tried
// before it.
int CPublicJudge::CheckFan8(WinInfo*)
{
    if (m_nMode == 6)
        return 0;
    const StonesRelation& r = m_WinRelation;
    return r.nKinds - (r.kindCount[3] > 0) - (r.kindCount[4] > 0) == 1;
}

int CPublicJudge::CheckFan9(WinInfo* w)
{
    return m_nMode != 5 && m_nMode != 6 && w->nDeclaredMelds == m_nGroupLimit - 1;
}

// One declared meld that is not a concealed kong is enough to refuse. With nothing declared the
// loop does not run and the fan holds.
int CPublicJudge::CheckFan10(WinInfo* w)
{
    if (m_nMode == 5 || m_nMode == 6)
        return 0;
    int m = Clamp(w->nDeclaredMelds, 0, HAND_MAX_MELDS);
    for (int i = 0; i < m; ++i)
        if (w->melds[i].nType != MELD_CONCEALED_KONG)
            return 0;
    return 1;
}

int CPublicJudge::CheckFan11(WinInfo*)
{
    return 0;
}

int CPublicJudge::CheckFan12(WinInfo* w)
{
    return m_nMode != 4 && m_nMode != 5 && m_nMode != 6 && (w->nFlags & WINF_SELF_DRAWN);
}

int CPublicJudge::CheckFan13(WinInfo* w)
{
    return m_nMode != 4 && m_nMode != 5 && m_nMode != 6 && w->nKind == WIN_THIRTEEN_ORPHANS;
}

int CPublicJudge::CheckFan14(WinInfo*)
{
    return 0;
}

int CPublicJudge::CheckFan15(WinInfo*)
{
    return m_nMode != 4 && m_nMode != 6 && m_pHand && (m_pHand->nFlags & WINF_ROB_KONG);
}

int CPublicJudge::CheckFan16(WinInfo* w)
{
    if (m_nMode != 4 || w->nKind == WIN_SEVEN_PAIRS || w->nKind == WIN_THIRTEEN_ORPHANS ||
        !m_pHand || (m_pHand->nFlags & WINF_BANKER_FIRST))
        return 0;
    int g, place;
    if (!FindWinningStone(w, &g, &place) || w->melds[g].nType != MELD_CHOW)
        return 0;
    int suit = w->melds[g].stones[0].nKind, first = w->melds[g].stones[0].nRank;
    // The 3 completing 1-2. If another concealed chow is 3-4-5, the stones before the win were
    // 1-2-3-4-5, which also wait for a 6, so the fan is refused. The next test mirrors it for the
    // 7 completing 8-9, with 5-6-7 as the other chow.
    if (first == 0 && place == 2)
        return !OtherChowStarts(w, g, suit, 2);
    if (first == 6 && place == 0)
        return !OtherChowStarts(w, g, suit, 4);
    return 0;
}

int CPublicJudge::CheckFan17(WinInfo* w)
{
    if (m_nMode != 4 || w->nKind == WIN_SEVEN_PAIRS || w->nKind == WIN_THIRTEEN_ORPHANS ||
        !m_pHand || (m_pHand->nFlags & WINF_BANKER_FIRST))
        return 0;
    int g, place;
    if (!FindWinningStone(w, &g, &place) || w->melds[g].nType != MELD_CHOW || place != 1)
        return 0;
    int suit = w->melds[g].stones[0].nKind, r = w->melds[g].stones[0].nRank + 1;
    // r is the rank of the winning stone; a chow ending or starting there spoils the fan. Winning
    // on the 5 of 4-5-6 beside 5-6-7 leaves 4-5-6-6-7 before the win, which also waits for an 8.
    // Starts of -1 or 7 can arise here and count as not found.
    return !OtherChowStarts(w, g, suit, r - 2) && !OtherChowStarts(w, g, suit, r);
}

int CPublicJudge::CheckFan18(WinInfo* w)
{
    return (w->nFlags & WINF_BANKER_FIRST) != 0;
}
int CPublicJudge::CheckFan19(WinInfo* w)
{
    return (w->nFlags & WINF_FIRST_SELF) != 0;
}
int CPublicJudge::CheckFan20(WinInfo* w)
{
    return m_nMode != 5 && (w->nFlags & WINF_LAST_WALL_TILE);
}

int CPublicJudge::CheckFan21(WinInfo* w)
{
    return m_nMode != 5 && m_nMode != 6 && (w->nFlags & WINF_BANKER);
}

// The plain win has no condition of its own. Whether it scores depends on m_Enable[22], which
// other fans clear, so it has to be tried last.
int CPublicJudge::CheckFan22(WinInfo*)
{
    return 1;
}

int CPublicJudge::CheckFan23(WinInfo* w)
{
    if (m_nMode == 4 || m_nMode == 6 || !(w->nFlags & WINF_RESTRICTED_SELF))
        return 0;
    if (m_nMode == 5)
    {
        w->nMode5Mark = 1; // noted, scores nothing and excludes nothing
        return 0;
    }
    return 1;
}

int CPublicJudge::CheckFan24(WinInfo* w)
{
    return m_nMode == 4 && (w->nFlags & WINF_TING);
}

int CPublicJudge::CheckFan25(WinInfo* w)
{
    if (m_nMode == 3 || m_nMode == 4)
        return 0;
    if (w->nKind == WIN_ALL_258)
        return 1;
    if (w->nKind == WIN_SEVEN_PAIRS)
    {
        for (int i = 0; i < HAND_MAX_STONES; ++i)
            if (!Is258(w->stones[i]))
                return 0;
        return 1;
    }
    if (!IsMeldKind(w->nKind))
        return 0;
    int n = 0;
    // Only pong groups of a 2, 5 or 8 are counted, and four are needed. CoarseClass marks 2, 5 and
    // 8 in its keys so that arrangements differing in this are scored separately.
    for (int g = 0; g < 5; ++g)
        n += IsPongType(&w->melds[g]) && Is258(w->melds[g].stones[0]);
    return n >= 4;
}

int CPublicJudge::CheckFan26(WinInfo* w)
{
    if (m_nMode != 6)
        return 0;
    const StonesRelation& r = m_WinRelation;
    if (r.kindCount[0] || r.kindCount[1] || r.kindCount[2])
        return 0;
    bool any = r.nKinds > 0;
    // For kinds without full melds the relation holds only declared pongs and kongs, so the stones
    // and the declared melds are walked as well. `any` keeps a hand with no tile to judge from
    // passing.
    for (int i = 0; i < HAND_MAX_STONES; ++i)
    {
        const StoneInfo& s = w->stones[i];
        if (s.nCode == 0)
            continue;
        if (s.nKind != 3 && s.nKind != 4)
            return 0;
        any = true;
    }
    int m = Clamp(w->nDeclaredMelds, 0, HAND_MAX_MELDS);
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < 3; ++k)
            if (w->melds[i].stones[k].nKind != 3 && w->melds[i].stones[k].nKind != 4)
                return 0;
    return any;
}

int CPublicJudge::CheckFan27(WinInfo* w)
{
    return m_nMode == 6 && w->nKind == WIN_UNRELATED;
}
int CPublicJudge::CheckFan28(WinInfo* w)
{
    return m_nMode == 6 && (w->nFlags & WINF_TING2);
}
// From here to CheckFan36 the results are counts, not just yes or no. EnumerateFans does not apply
// these numbers as fans; GetFlower multiplies the counts by points and GetRZGang adds up the
// kongs.
int CPublicJudge::CheckFan29(WinInfo* w)
{
    return CountHonourPongs(w, TILE_WINDS, &m_nWindPongMark);
}
int CPublicJudge::CheckFan30(WinInfo* w)
{
    return DeclaredKongs(w, MELD_KONG, 0, 2);
}
int CPublicJudge::CheckFan31(WinInfo* w)
{
    return DeclaredKongs(w, MELD_CONCEALED_KONG, 0, 2);
}
int CPublicJudge::CheckFan32(WinInfo* w)
{
    return DeclaredKongs(w, MELD_KONG, 3, 3);
}
int CPublicJudge::CheckFan33(WinInfo* w)
{
    return DeclaredKongs(w, MELD_CONCEALED_KONG, 3, 3);
}
int CPublicJudge::CheckFan34(WinInfo* w)
{
    return DeclaredKongs(w, MELD_CONCEALED_KONG, 4, 4);
}
int CPublicJudge::CheckFan35(WinInfo* w)
{
    return DeclaredKongs(w, MELD_KONG, 4, 4);
}
int CPublicJudge::CheckFan36(WinInfo* w)
{
    return CountHonourPongs(w, TILE_DRAGONS, &m_nDragonPongMark);
}

// The signature carries no fan number, so it comes from m_nRecordFan, which BuildFanList must set
// before each call. The points are the table value, not the product or sum the win reached.
int CPublicJudge::RecordFan(WinInfo*, FanItemList* pList)
{
    FanItem item;
    memset(&item, 0, sizeof item);
    item.nFan = m_nRecordFan;
    item.nPoints = m_Fans[m_nRecordFan].nPoints;
    pList->push_back(item);
    return 1;
}

// ---- enumeration ---------------------------------------------------------------------------

bool CPublicJudge::ApplyFan(WinInfo* w, int nFan, bool bMultiply)
{
    // The enable flag is tested first, so the check of an excluded fan is not run and has no side
    // effects. A check that returns a count above 1 still scores once.
    if (!m_Enable[nFan] || (this->*m_Fans[nFan].pfnCheck)(w) <= 0)
        return false;
    w->fans[nFan] = 1;
    if (bMultiply)
        w->nPoints *= m_Fans[nFan].nPoints;
    else
        w->nPoints += m_Fans[nFan].nPoints;
    // Row n lists the fans that fan n switches off, ended by -1. This stops only fans tried
    // afterwards, as points already given are not taken back, so the order in EnumerateFans
    // matters. Row 0 fills all six places; a longer row needs a wider table.
    static const signed char kExcludes[FAN_COUNT][6] = {
        {1, 2, 4, 16, 17, -1},
        {2, 4, 16, 17, -1},
        {4, 16, 17, -1},
        {8, -1},
        {16, 17, -1},
        {-1},
        {12, -1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {10, 12, 21, 22, -1},
        {10, 12, 22, -1},
        {12, 22, -1},
        {-1},
        {-1},
        {22, 24, -1},
        {-1},
        {8, -1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
        {-1},
    };
    for (int i = 0; kExcludes[nFan][i] >= 0; ++i)
        m_Enable[kExcludes[nFan][i]] = 0;
    // Fans 10, 21 and 24 can stand beside the plain win and add to it; any other fan that scores
    // replaces it.
    if (nFan != 10 && nFan != 21 && nFan != 24)
        m_Enable[22] = 0;
    return true;
}

// Returns 0 when the win is accepted and 1 when it is refused, when pWin is null or when an
// exception is caught. After a refusal the win may hold partly filled fans and points.
int CPublicJudge::EnumerateFans(WinInfo* pWin)
{
    if (!pWin)
        return 1;
    int nLine = 0;
    try
    {
        nLine = 1;
        // GetFlower runs checks that can only set these marks, so they must be cleared before it
        // or a mark from an earlier arrangement would remain.
        m_nDragonPongMark = m_nWindPongMark = 0;
        pWin->nPoints = 0;
        memset(pWin->fans, 0, sizeof pWin->fans);
        memset(m_Enable, 1, sizeof m_Enable);
        GetWinStatistics(pWin);
        const bool m6 = m_nMode == 6;
        if (m_nMode == 5)
            pWin->nFlowerPoints = GetFlower(pWin);
        // Mode 6 multiplies, so it starts from 1: fans worth 2 and 3 would give 1 * 2 * 3 = 6. The
        // other modes add up from 0.
        if (m6)
            pWin->nPoints = 1;

        // Each entry is a fan and whether it multiplies in mode 6. The CheckFan methods for the
        // numbers marked 0, here and in the next table, return 0 in that mode.
        static const signed char kFirst[][2] = {
            {18, 1}, {19, 1}, {20, 1}, {21, 0}, {10, 0}, {15, 0},
            {6, 1},  {12, 0}, {23, 0}, {24, 0}, {28, 1},
        };
        // Order carries meaning: fans 0, 1 and 2 come before 4, and 3 before 8, so that the
        // stronger one can switch off the weaker.
        static const signed char kSecond[][2] = {
            {26, 1}, {0, 0}, {1, 0}, {2, 1}, {4, 1}, {16, 0}, {17, 0},
            {3, 1},  {5, 1}, {7, 1}, {8, 0}, {9, 0}, {25, 1},
        };
        nLine = 2;
        bool done = false;
        for (const auto& f : kFirst)
            ApplyFan(pWin, f[0], m6 && f[1]);
        // Fan 13 settles the win: the second table, the plain win and the minimum of points are
        // skipped, while fans from the first table keep their score.
        if (ApplyFan(pWin, 13, false))
            done = true;
        nLine = 4;
        if (!done && ApplyFan(pWin, 27, m6))
            done = true;
        if (!done)
        {
            for (const auto& f : kSecond)
                ApplyFan(pWin, f[0], m6 && f[1]);
            done = ApplyFan(pWin, 22, m6);
        }
        // The points modes need a fan that scores. Modes 1 and 2 give every fan 0 points, so
        // a fan that excludes the plain win (a self-draw, a first-turn win) would leave a
        // winning hand at 0 and refuse it: the plain modes take every arranged hand.
        nLine = 5;
        if (!done && m_nMode >= 3 && m_nMode <= 6 && pWin->nPoints < 1)
            return 1;
        nLine = 6;
        // Added after the multiplying, so kongs are not multiplied: 4 points and two declared
        // kongs make 6.
        if (m6)
            pWin->nPoints += GetRZGang(pWin);
        return 0;
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::EnumerateFans() Line = %d", nLine);
        return 1;
    }
}

// Starts from the rule option and the win's own base, then adds count times points for fans 29 to
// 36. If a check throws, the sum reached so far is returned.
int CPublicJudge::GetFlower(WinInfo* pWin)
{
    int sum = 0;
    try
    {
        sum = m_nRuleOption + pWin->nFlowerBase;
        for (int f = 29; f <= 36; ++f)
            sum += m_Fans[f].nPoints * (this->*m_Fans[f].pfnCheck)(pWin);
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::GetFlower()");
    }
    return sum;
}

// Fans 30 to 35 cover open and concealed kongs of suits, winds and dragons, so the sum is one for
// each declared kong, whatever its points.
int CPublicJudge::GetRZGang(WinInfo* pWin)
{
    int sum = 0;
    try
    {
        for (int f = 30; f <= 35; ++f)
            sum += (this->*m_Fans[f].pfnCheck)(pWin);
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::GetRZGang()");
    }
    return sum;
}

// Lists the fans marked by an earlier EnumerateFans on this win and does not judge them again.
// Entries are appended, so the caller decides whether the list starts empty.
void CPublicJudge::BuildFanList(WinInfo* pWin, FanItemList* pList)
{
    if (!pWin || !pList)
        return;
    // Scoring another arrangement overwrites these shared members, so they are worked out again
    // for this win before the record methods run.
    GetWinStatistics(pWin);
    for (int f = 0; f < FAN_COUNT; ++f)
    {
        if (pWin->fans[f] <= 0 || !m_Fans[f].pfnRecord)
            continue;
        m_nRecordFan = f;
        (this->*m_Fans[f].pfnRecord)(pWin, pList);
    }
}
