// Rules engine: claim options and the checks of an arrangement received from elsewhere.
#include "rules/PublicJudge.h"

#include <string.h>

#include "core/text/Log.h"

namespace
{
// Lists the melds a hand can claim or declare, and checks an arrangement of a won hand against the
// stones that hand holds. GetMeldOptions runs the finders the flags ask for into one buffer; the
// chow and pong finders build around stone 0 of the hand. CheckWinInfo has ValidWinInfo test the
// shape first and enumerates fans only when it holds. Grouped and fourteen-stone arrangements book
// their stones through UseStone, so one stone code cannot serve twice. Ranks count from zero;
// kinds 0 to 2 are suits, 3 and 4 honours.
void MakeMeld(MeldInfo* pOut, int nType, const StoneInfo* a, const StoneInfo* b, const StoneInfo* c,
              const StoneInfo* d)
{
    // Leaves code 0 in the fourth slot of a three-stone meld, which is where GetMeldCodes stops
    // counting.
    memset(pOut, 0, sizeof *pOut);
    pOut->stones[0] = *a;
    pOut->stones[1] = *b;
    pOut->stones[2] = *c;
    if (d)
        pOut->stones[3] = *d;
    pOut->nType = nType;
}

bool SameFace(const StoneInfo& a, const StoneInfo& b)
{
    return a.nKind == b.nKind && a.nRank == b.nRank;
}

// Clamps the recorded count so that loops over the stones stay inside the array: -1 is read as 0,
// and anything above HAND_MAX_STONES as that limit.
int StoneCount(const HandInfo* pHand)
{
    int n = pHand->nStoneCount;
    return n < 0 ? 0 : (n > HAND_MAX_STONES ? HAND_MAX_STONES : n);
}

int MeldCount(const HandInfo* pHand)
{
    int n = pHand->nMeldCount;
    return n < 0 ? 0 : (n > HAND_MAX_MELDS ? HAND_MAX_MELDS : n);
}
}

// Returns the number of options written to pOut, in the order chow, pong, kong, wind set. Null
// pointers or no capacity give 0.
int CPublicJudge::GetMeldOptions(HandInfo* pHand, int nFlags, MeldInfo* pOut, int nCapacity)
{
    if (!pHand || !pOut || nCapacity <= 0)
        return 0;
    // The finders take no capacity, so this buffer must hold their largest joint result: three
    // chows, one pong, one kong per stone and five wind sets.
    MeldInfo all[32];
    int n = 0;
    if (nFlags & MELDOPT_CHOW)
        n += GetChiOptions(pHand, all + n);
    if (nFlags & MELDOPT_PONG)
        n += GetPengOptions(pHand, all + n);
    if (nFlags & MELDOPT_KONG)
        n += GetGangOptions(pHand, all + n);
    if (nFlags & MELDOPT_WIND_SET)
        n += GetFangfengOptions(pHand, all + n);
    // When room is short the options appended last are dropped, so wind sets go before kongs and
    // chows are kept longest.
    if (n > nCapacity)
    {
        g_Log.Log("【CPublicJudge::GetMeldOptions】%d options, room for %d", n, nCapacity);
        n = nCapacity;
    }
    memcpy(pOut, all, n * sizeof(MeldInfo));
    return n;
}

int CPublicJudge::GetChiOptions(HandInfo* pHand, MeldInfo* pOut)
{
    int count = StoneCount(pHand);
    if (count < 1)
        return 0;
    const StoneInfo& t = pHand->stones[0];
    if (IsHun(&t) || !ValidStone(&t) || t.nKind >= 3)
        return 0;
    // Slot 2 is stone 0 itself and belongs to each window of three tested below, so every chow
    // found contains it. With rank 4 in slot 2 and ranks 3, 5 and 6 held, slots 1, 3 and 4 fill:
    // window 0 fails, window 1 gives 3-4-5 and window 2 gives 4-5-6.
    const StoneInfo* at[5] = {NULL, NULL, &t, NULL, NULL}; // ranks t - 2 .. t + 2
    for (int i = 1; i < count; ++i)
    {
        const StoneInfo& s = pHand->stones[i];
        // Wild stones do not fill a gap in a claimed chow.
        if (s.nKind != t.nKind || IsHun(&s))
            continue;
        int d = s.nRank - t.nRank;
        // Keeps the first stone of each rank, so duplicates add no second option for the same
        // chow.
        if (d >= -2 && d <= 2 && d != 0 && !at[d + 2])
            at[d + 2] = &s;
    }
    int n = 0;
    for (int lo = 0; lo < 3; ++lo)
        if (at[lo] && at[lo + 1] && at[lo + 2])
            MakeMeld(&pOut[n++], MELD_CHOW, at[lo], at[lo + 1], at[lo + 2], NULL);
    return n;
}

// Pairs stone 0 with the first two stones of its face. Further copies give no extra option, so the
// result is 0 or 1, and a wild stone 0 cannot be claimed.
int CPublicJudge::GetPengOptions(HandInfo* pHand, MeldInfo* pOut)
{
    int count = StoneCount(pHand);
    if (count < 2)
        return 0;
    const StoneInfo& t = pHand->stones[0];
    if (IsHun(&t) || !ValidStone(&t))
        return 0;
    const StoneInfo* same[2];
    int found = 0;
    for (int i = 1; i < count && found < 2; ++i)
        if (SameFace(pHand->stones[i], t))
            same[found++] = &pHand->stones[i];
    if (found < 2)
        return 0;
    MakeMeld(pOut, MELD_PONG, &t, same[0], same[1], NULL);
    return 1;
}

int CPublicJudge::GetGangOptions(HandInfo* pHand, MeldInfo* pOut)
{
    int count = StoneCount(pHand);
    if (count < 1)
        return 0;
    // Decides the whole search. When true, every stone is a candidate for a concealed kong or for
    // extending a declared pong; when false, only stone 0 is, and the hand must hold three more of
    // its face.
    bool self = (pHand->nFlags & (WINF_SELF_DRAWN | WINF_RESTRICTED_SELF)) != 0 ||
                (m_nMode == 6 && m_nClaimMark);
    // A wild stone 0 rules out a claim only. In the other case wild stones are still compared by
    // their own face.
    if (IsHun(&pHand->stones[0]) && !self)
        return 0;
    int melds = MeldCount(pHand);
    int n = 0;
    int candidates = self ? count : 1;
    for (int i = 0; i < candidates; ++i)
    {
        const StoneInfo& c = pHand->stones[i];
        if (!ValidStone(&c))
            continue;
        const StoneInfo* more[3];
        int found = 0;
        // Looking only behind stone i finds four of a face once, from the first of them: with
        // copies at 2, 5, 7 and 9, i = 2 finds three more and i = 5 only two.
        for (int j = (self ? i + 1 : 1); j < count && found < 3; ++j)
            if (SameFace(pHand->stones[j], c))
                more[found++] = &pHand->stones[j];
        if (found == 3)
        {
            MakeMeld(&pOut[n++], self ? MELD_CONCEALED_KONG : MELD_KONG, &c, more[0], more[1],
                     more[2]);
            continue;
        }
        if (!self)
            continue;
        // A single stone can still turn a declared pong of its face into a kong; it goes into slot
        // 0, ahead of the pong's three stones.
        for (int m = 0; m < melds; ++m)
        {
            const MeldInfo& meld = pHand->melds[m];
            if (meld.nType == MELD_PONG && SameFace(meld.stones[0], c))
            {
                MakeMeld(&pOut[n++], MELD_KONG, &c, &meld.stones[0], &meld.stones[1],
                         &meld.stones[2]);
                break;
            }
        }
    }
    return n;
}

int CPublicJudge::GetFangfengOptions(HandInfo* pHand, MeldInfo* pOut)
{
    int count = StoneCount(pHand);
    // Position in the hand of the last stone seen of each honour face, -1 if none: kind 3 ranks
    // use slots 0 to 3 and kind 4 ranks slots 4 to 6. Keeping one position per face stops
    // duplicates from multiplying the options.
    int last[7];
    for (int k = 0; k < 7; ++k)
        last[k] = -1;
    for (int i = 0; i < count; ++i)
    {
        const StoneInfo& s = pHand->stones[i];
        if (!ValidStone(&s) || s.nKind < 3)
            continue;
        last[s.nKind == 3 ? s.nRank : 4 + s.nRank] = i;
    }
    int n = 0;
    if (last[4] >= 0 && last[5] >= 0 && last[6] >= 0)
        MakeMeld(&pOut[n++], MELD_WIND_SET, &pHand->stones[last[4]], &pHand->stones[last[5]],
                 &pHand->stones[last[6]], NULL);
    // w is the rank left out. All four ranks of kind 3 give four sets; exactly three give one set,
    // found when w is the absent rank.
    for (int w = 0; w < 4; ++w)
    {
        const StoneInfo* three[3];
        int k = 0;
        for (int o = 0; o < 4; ++o)
            if (o != w && last[o] >= 0)
                three[k++] = &pHand->stones[last[o]];
        if (k == 3)
            MakeMeld(&pOut[n++], MELD_WIND_SET, three[0], three[1], three[2], NULL);
    }
    return n;
}

// ---- checks of a received arrangement ------------------------------------------------------

BOOL CPublicJudge::IsChow(const MeldInfo* m) const
{
    const StoneInfo* s = m->stones;
    // The stones must already be in rising order: ranks 2-3-4 pass, 3-2-4 do not.
    return ValidStone(&s[0]) && s[0].nKind < 3 && s[1].nKind == s[0].nKind &&
           s[2].nKind == s[0].nKind && s[1].nRank == s[0].nRank + 1 && s[2].nRank == s[0].nRank + 2;
}

BOOL CPublicJudge::IsPong(const MeldInfo* m) const
{
    const StoneInfo* s = m->stones;
    return ValidStone(&s[0]) && SameFace(s[0], s[1]) && SameFace(s[0], s[2]);
}

BOOL CPublicJudge::IsKong(const MeldInfo* m) const
{
    return IsPong(m) && SameFace(m->stones[0], m->stones[3]);
}

BOOL CPublicJudge::IsPair(const MeldInfo* m) const
{
    return ValidStone(&m->stones[0]) && SameFace(m->stones[0], m->stones[1]);
}

BOOL CPublicJudge::IsKnitted(const MeldInfo* m) const
{
    const StoneInfo* s = m->stones;
    // One suit in steps of three, in rising order, such as ranks 0-3-6 or 1-4-7.
    return ValidStone(&s[0]) && s[0].nKind < 3 && s[1].nKind == s[0].nKind &&
           s[2].nKind == s[0].nKind && s[1].nRank == s[0].nRank + 3 && s[2].nRank == s[0].nRank + 6;
}

BOOL CPublicJudge::IsWindSet(const MeldInfo* m) const
{
    const StoneInfo* s = m->stones;
    // Any order will do, but kinds 3 and 4 cannot be mixed in one set.
    for (int i = 0; i < 3; ++i)
        if (!ValidStone(&s[i]) || s[i].nKind < 3 || s[i].nKind != s[0].nKind)
            return FALSE;
    return s[0].nRank != s[1].nRank && s[0].nRank != s[2].nRank && s[1].nRank != s[2].nRank;
}

BOOL CPublicJudge::IsPongType(const MeldInfo* m)
{
    return m->nType == MELD_PONG || m->nType == MELD_KONG || m->nType == MELD_CONCEALED_KONG;
}

BOOL CPublicJudge::IsTerminalPong(const MeldInfo* m)
{
    if (!IsPongType(m))
        return FALSE;
    const StoneInfo& s = m->stones[0];
    // Every rank of kind 3 counts, kind 4 does not; in the suits ranks 0 and 8 are the one and the
    // nine.
    return s.nKind == 3 || (s.nKind < 3 && (s.nRank == 0 || s.nRank == 8));
}

// Counts the stones up to the first code 0, at most four. pCodes may be null when only the count
// is wanted; otherwise it needs room for four.
int CPublicJudge::GetMeldCodes(const MeldInfo* m, int* pCodes)
{
    int n = 0;
    while (n < 4 && m->stones[n].nCode != 0)
    {
        if (pCodes)
            pCodes[n] = m->stones[n].nCode;
        ++n;
    }
    return n;
}

// Books one stone of an arrangement. It must be in the hand or its melds and not booked before;
// pUsed and pUsedCount change only on success.
BOOL CPublicJudge::UseStone(const StoneInfo* p, const HandInfo* pHand, int* pUsed,
                            int* pUsedCount) const
{
    if (!p || p->nCode == 0 || !pHand || !pUsed || !pUsedCount)
        return FALSE;
    // The kind and rank must agree with the code, where code 0x230 means kind 2, rank 3. A wild
    // stone is exempt, because it carries the face it stands for in the arrangement.
    if (!IsHun(p) && ((p->nCode >> 8 & 0xF) != p->nKind || (p->nCode >> 4 & 0xF) != p->nRank))
        return FALSE;
    for (int i = 0; i < *pUsedCount; ++i)
        if (pUsed[i] == p->nCode)
            return FALSE;
    bool inHand = false;
    for (int i = 0; i < StoneCount(pHand) && !inHand; ++i)
        inHand = pHand->stones[i].nCode == p->nCode;
    for (int m = 0; m < MeldCount(pHand) && !inHand; ++m)
        for (int k = 0; k < 4 && !inHand; ++k)
            inHand = pHand->melds[m].stones[k].nCode == p->nCode;
    // The limit equals the size of the array ValidWinInfo passes in, so the write below stays
    // inside it.
    if (!inHand || *pUsedCount >= HAND_MAX_STONES + 4 * HAND_MAX_MELDS)
        return FALSE;
    pUsed[(*pUsedCount)++] = p->nCode;
    return TRUE;
}

BOOL CPublicJudge::ValidWinInfo(HandInfo* pHand, WinInfo* pWin)
{
    if (!pHand || !pWin)
        return FALSE;
    // Tells the log which branch an exception came from: 1 for groups, 2 for fourteen single
    // stones, 0 otherwise. An exception counts as an invalid arrangement.
    int nLine = 0;
    try
    {
        int used[HAND_MAX_STONES + 4 * HAND_MAX_MELDS];
        int nUsed = 0;
        switch (pWin->nKind)
        {
        case WIN_NORMAL:
        case 4:
        case 8:
        {
            nLine = 1;
            if (pWin->nGroupCount != 5)
                return FALSE;
            bool knitSuit[3] = {false, false, false}, knitClass[3] = {false, false, false};
            for (int g = 0; g < 5; ++g)
            {
                const MeldInfo& m = pWin->melds[g];
                int stones = 3;
                bool ok;
                switch (m.nType)
                {
                case MELD_CHOW: ok = IsChow(&m); break;
                case MELD_PONG: ok = IsPong(&m); break;
                case MELD_PAIR:
                    ok = IsPair(&m);
                    stones = 2;
                    break;
                case MELD_KONG:
                case MELD_CONCEALED_KONG:
                    ok = IsKong(&m);
                    stones = 4;
                    break;
                case MELD_KNITTED:
                    // Each knitted group needs its own suit and its own rank class: after 0-3-6 in
                    // one suit, another suit may bring 1-4-7 or 2-5-8. IsKnitted must come first,
                    // since it keeps the kind within the three-element arrays.
                    ok = IsKnitted(&m) && !knitSuit[m.stones[0].nKind] &&
                         !knitClass[m.stones[0].nRank % 3];
                    if (ok)
                        knitSuit[m.stones[0].nKind] = knitClass[m.stones[0].nRank % 3] = true;
                    break;
                case MELD_WIND_SET: ok = IsWindSet(&m); break;
                default: ok = false;
                }
                if (!ok)
                    return FALSE;
                for (int k = 0; k < stones; ++k)
                    if (!UseStone(&m.stones[k], pHand, used, &nUsed))
                        return FALSE;
            }
            return TRUE;
        }
        case WIN_SEVEN_PAIRS:
        case WIN_THIRTEEN_ORPHANS:
        case WIN_UNRELATED:
        {
            nLine = 2;
            if (pWin->nGroupCount != 14)
                return FALSE;
            StoneInfo s[HAND_MAX_STONES];
            for (int i = 0; i < 14; ++i)
            {
                // The face must be valid before FaceIndex is used to index count below.
                if (!ValidStone(&pWin->stones[i]) ||
                    !UseStone(&pWin->stones[i], pHand, used, &nUsed))
                    return FALSE;
                s[i] = pWin->stones[i];
            }
            // Sorting puts equal faces side by side, which the seven-pairs test relies on; four of
            // one face pass there as two pairs.
            for (int i = 1; i < 14; ++i) // by face index
                for (int j = i; j > 0 && FaceIndex(&s[j - 1]) > FaceIndex(&s[j]); --j)
                {
                    StoneInfo t = s[j];
                    s[j] = s[j - 1];
                    s[j - 1] = t;
                }
            int count[TILE_FACE_COUNT] = {0};
            for (int i = 0; i < 14; ++i)
                ++count[FaceIndex(&s[i])];
            if (pWin->nKind == WIN_SEVEN_PAIRS)
            {
                for (int k = 0; k < 7; ++k)
                    if (!SameFace(s[2 * k], s[2 * k + 1]))
                        return FALSE;
                return TRUE;
            }
            if (pWin->nKind == WIN_THIRTEEN_ORPHANS)
            {
                static const int kOrphans[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
                int pairs = 0;
                for (int i = 0; i < 13; ++i)
                {
                    if (count[kOrphans[i]] == 0 || count[kOrphans[i]] > 2)
                        return FALSE;
                    pairs += count[kOrphans[i]] == 2;
                }
                // Thirteen faces present once or twice with exactly one double make fourteen
                // stones, so no other face can be among them.
                return pairs == 1;
            }
            // Rank class (rank modulo 3) seen in each suit, -1 while the suit is empty. Face 13 is
            // suit 1, rank 4, class 1. A suit must keep to one class, and no two suits may share
            // one.
            int suitClass[3] = {-1, -1, -1};
            for (int f = 0; f < TILE_FACE_COUNT; ++f)
            {
                if (count[f] > 1)
                    return FALSE;
                if (count[f] && f < 27)
                {
                    int suit = f / 9, cls = f % 9 % 3;
                    if (suitClass[suit] >= 0 && suitClass[suit] != cls)
                        return FALSE;
                    suitClass[suit] = cls;
                }
            }
            for (int a = 0; a < 3; ++a)
                for (int b = a + 1; b < 3; ++b)
                    if (suitClass[a] >= 0 && suitClass[a] == suitClass[b])
                        return FALSE;
            return TRUE;
        }
        case WIN_ALL_HONOURS:
        case WIN_ALL_258:
        {
            // These two kinds are judged on the hand and its melds; the groups and stones in pWin
            // are not read.
            int n = StoneCount(pHand);
            for (int i = 0; i < n; ++i)
            {
                const StoneInfo& s = pHand->stones[i];
                // Rank modulo 3 equal to 1 picks ranks 1, 4 and 7, the tiles 2, 5 and 8.
                bool ok = pWin->nKind == WIN_ALL_HONOURS ? (s.nKind == 3 || s.nKind == 4)
                                                         : (s.nKind < 3 && s.nRank % 3 == 1);
                if (!ok)
                    return FALSE;
            }
            for (int m = 0; m < MeldCount(pHand); ++m)
                for (int k = 0; k < 3; ++k)
                {
                    const StoneInfo& s = pHand->melds[m].stones[k];
                    bool ok = pWin->nKind == WIN_ALL_HONOURS ? (s.nKind == 3 || s.nKind == 4)
                                                             : (s.nKind < 3 && s.nRank % 3 == 1);
                    if (!ok)
                        return FALSE;
                }
            return TRUE;
        }
        default: return FALSE;
        }
    }
    catch (...)
    {
        g_Log.Log("[exception] CPublicJudge::ValidWinInfo() Line = %d", nLine);
        return FALSE;
    }
}

int CPublicJudge::CheckWinInfo(HandInfo* pHand, WinInfo* pWin)
{
    if (!pHand || !pWin)
        return 2;
    HandInfo* saved = m_pHand;
    // The member points at the received hand while it is judged and gets its former value back at
    // the end.
    m_pHand = pHand;
    memset(&m_Relation, 0, sizeof m_Relation);
    GetStonesRelation(pHand->stones, StoneCount(pHand), &m_Relation);
    // 2 is the refusal, also given for null arguments; a valid shape returns whatever
    // EnumerateFans decides.
    int r = ValidWinInfo(pHand, pWin) ? EnumerateFans(pWin) : 2;
    m_pHand = saved;
    return r;
}

void CPublicJudge::ClassifyWin(WinInfo* pWin, int* pA, int* pB)
{
    if (!pWin)
        return;
    // Has to come before the reads of m_WinStats and m_WinRelation below.
    GetWinStatistics(pWin);
    // Kinds from 5 up are reported as their own number, lower ones as their count of pongs.
    int a = pWin->nKind >= 5 ? pWin->nKind : m_WinStats.nPongs;
    int b;
    const StonesRelation& r = m_WinRelation;
    int suits = (r.kindCount[0] > 0) + (r.kindCount[1] > 0) + (r.kindCount[2] > 0);
    bool winds = r.kindCount[3] > 0, dragons = r.kindCount[4] > 0;
    // Number of the five kinds present. Two suits with winds make 3 and give b = 3; three suits
    // alone also make 3 but give 4, so the suit count decides between them. One suit with any
    // honours gives 2, and all five kinds give 5.
    int kinds = suits + winds + dragons;
    if (pWin->nKind == WIN_THIRTEEN_ORPHANS)
        b = 5;
    else if (kinds <= 1)
        b = winds ? 1 : 0;
    else if (kinds == 2)
        b = suits == 0 ? 1 : (suits == 1 ? 2 : 4);
    else if (kinds == 3)
        b = suits == 1 ? 2 : (suits == 2 ? 3 : 4);
    else if (kinds == 4)
        b = 3;
    else
        b = 5;
    if (pA)
        *pA = a;
    if (pB)
        *pB = b;
}
