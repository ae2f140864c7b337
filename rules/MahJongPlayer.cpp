/*
 * Keeps one seat's tiles and tallies as fixed arrays of tile pointers with counts, and turns them
 * into the record that the rules engine judges. A tile enters through DrawTile, sits in the hand,
 * and leaves for the discards, flowers or wind set; claims go through AddMeld, which records the
 * meld but leaves the hand alone, so melded tiles must be taken out with RemoveHandTile.
 * m_pDrawnTile links the parts: adding, removing, melding and sorting maintain it, and
 * GetAutoPlayTile and FillCheckParam read it. Tiles are only pointed to here and are not freed,
 * not even by the destructor.
 */
#include "rules/MahJongPlayer.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "core/text/Log.h"
#include "rules/MahJongTile.h"

namespace
{
// The mutex is recursive, so a thread that already holds Lock() across several edits can call
// methods that lock it again without blocking itself.
typedef std::lock_guard<std::recursive_mutex> Guard;

// Copies 19 bytes whatever they hold, so src must have that many readable even for a short name.
// The last byte of dst is then forced to zero, which ends a name that fills the whole field.
void CopyName(char* dst, const unsigned char* src)
{
    memcpy(dst, src, PLAYER_NAME_SIZE - 1);
    dst[PLAYER_NAME_SIZE - 1] = 0;
}

// Reads the i-th 4-byte word of a raw record, so word 10 is bytes 40 to 43. memcpy is used because
// the record pointer need not be aligned for an int.
int Word(const unsigned char* rec, int i)
{
    int v;
    memcpy(&v, rec + 4 * i, 4);
    return v;
}

// A missing tile matches nothing, not even another missing tile, so callers can pass empty meld
// slots.
bool SameFace(const CMahJongTile* a, const CMahJongTile* b)
{
    return a && b && a->m_nKind == b->m_nKind && a->m_nRank == b->m_nRank;
}
}

CMahJongPlayer::CMahJongPlayer(int nChair, int nCount)
{
    // ResetAll does not touch these six members, so they get their first values here.
    memset(m_pWindSet, 0, sizeof m_pWindSet);
    m_nWindSetCount = 0;
    m_nDiscardsMade = 0;
    memset(&m_WinInfo, 0, sizeof m_WinInfo);
    m_szSecondNameCopy[0] = 0;
    m_nMultiplier = -1;
    ResetAll();
    m_nChair = nChair;
    // Seats count down as chairs count up: with nCount 4, chair 0 gets seat 3 and chair 3 gets
    // seat 0.
    m_nSeat = nCount - 1 - nChair;
    // While this is 0 the hand's codes count as unknown: FindHandTile picks by position and
    // SortHandTile keeps the order.
    m_nHandKnown = 0;
}

CMahJongPlayer::~CMahJongPlayer()
{
}

// Clears names, scores and claims as well as tiles, but leaves m_nChair, m_nSeat and m_nHandKnown
// alone.
void CMahJongPlayer::ResetAll()
{
    m_szName[0] = m_szSecondName[0] = m_szNameCopy[0] = 0;
    m_nUserWordA = m_nUserWordD = 0;
    m_nSeatTaken = 0;
    memset(m_pHand, 0, sizeof m_pHand);
    m_nHandCount = 0;
    m_pDrawnTile = NULL;
    memset(m_pMelds, 0, sizeof m_pMelds);
    memset(m_nMeldTypes, 0, sizeof m_nMeldTypes);
    m_nMeldCount = 0;
    memset(m_pDiscards, 0, sizeof m_pDiscards);
    m_nDiscardCount = 0;
    memset(m_pFlowers, 0, sizeof m_pFlowers);
    m_nFlowerCount = 0;
    m_nWallStacks = 0;
    m_nAllowance = 0;
    m_nTrustee = 0;
    m_nStatus = m_nStatusWord1 = m_nStatusWord2 = 0;
    m_nTingState = m_nTingWinRestriction = m_nKongPermission = 0;
    m_nScore = m_nSecondScore = m_nUserWordC = 0;
    m_nWins = m_nLosses = m_nDraws = 0;
    m_nChowStreak = m_nPongStreak = m_nKongStreak = 0;
    m_nClaimMask = 0;
    m_nSeatWind = -1;
}

// Both arguments are ignored, so the chair and seat stay as they were.
void CMahJongPlayer::Reset(int, int)
{
    ResetAll();
}

// Clears what belongs to a single game. Names, scores, win counts, status bits, claim mask and
// seat wind survive, unlike in ResetAll.
void CMahJongPlayer::ResetGameData()
{
    memset(m_pHand, 0, sizeof m_pHand);
    m_nHandCount = 0;
    m_pDrawnTile = NULL;
    memset(m_pWindSet, 0, sizeof m_pWindSet);
    m_nWindSetCount = 0;
    memset(m_pMelds, 0, sizeof m_pMelds);
    memset(m_nMeldTypes, 0, sizeof m_nMeldTypes);
    m_nMeldCount = 0;
    memset(m_pDiscards, 0, sizeof m_pDiscards);
    m_nDiscardCount = 0;
    memset(m_pFlowers, 0, sizeof m_pFlowers);
    m_nFlowerCount = 0;
    memset(&m_WinInfo, 0, sizeof m_WinInfo);
    m_nAllowance = 0;
    m_nTingState = m_nTingWinRestriction = m_nKongPermission = 0;
    m_nChowStreak = m_nPongStreak = m_nKongStreak = 0;
    m_nDiscardsMade = 0;
    m_nMultiplier = -1;
}

// Seats a user from a 64-byte record: two names at bytes 0 and 20, then words 10 to 15 at bytes 40
// to 63. A null record changes nothing. m_nScore and the win counts are not loaded from it.
void CMahJongPlayer::Init(const void* pUserRecord)
{
    try
    {
        if (!pUserRecord)
            return;
        const unsigned char* rec = (const unsigned char*)pUserRecord;
        // This call is virtual, so a derived seat's override runs here, before the new names and
        // chair are in place.
        ResetGameData();
        CopyName(m_szName, rec);
        CopyName(m_szSecondName, rec + 20);
        // strcpy stays within bounds because CopyName has just terminated both sources and the
        // copies have the same size.
        strcpy(m_szNameCopy, m_szName);
        strcpy(m_szSecondNameCopy, m_szSecondName);
        m_nUserWordA = Word(rec, 10);
        m_nSecondScore = Word(rec, 11);
        m_nUserWordC = Word(rec, 12);
        m_nUserWordD = Word(rec, 13);
        m_nStatus = Word(rec, 14);
        int chair = Word(rec, 15);
        // Only chairs 0 to 3 are accepted, because AddScore and AddScoreEx use the chair as an
        // index into groups of four words. Otherwise the previous chair remains and the rest of
        // the record still applies.
        if (chair >= 0 && chair < 4)
            m_nChair = chair;
        else
            g_Log.Log("【CMahJongPlayer::Init】chair %d refused, keeping %d", chair, m_nChair);
        m_nSeatTaken = 1;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::Init()");
    }
}

// Blanks the names and tallies but keeps m_szNameCopy and m_szSecondNameCopy, so the last user's
// names can still be read there.
int CMahJongPlayer::ClearNames()
{
    m_szName[0] = m_szSecondName[0] = 0;
    m_nUserWordA = m_nUserWordD = 0;
    m_nScore = m_nSecondScore = m_nUserWordC = 0;
    m_nWins = m_nLosses = m_nDraws = 0;
    return 0;
}

// Applies one result: words 4 to 7 hold the change for each chair and words 8 to 11 the new second
// score. Returns the change, or word 2 for a draw; 0 also means that the result was refused.
int CMahJongPlayer::AddScore(const int* pResult, int nWords)
{
    // The length test covers the highest index read. Chair 2 reads words 6 and 10, so it needs at
    // least 11 words.
    if (!pResult || m_nChair < 0 || m_nChair > 3 || nWords <= 8 + m_nChair)
        return 0;
    int delta = pResult[4 + m_nChair];
    // m_nScore accumulates the change, while m_nSecondScore is replaced by the total in the
    // result.
    m_nScore += delta;
    m_nSecondScore = pResult[8 + m_nChair];
    if (delta > 0)
        ++m_nWins;
    else if (delta < 0)
        ++m_nLosses;
    else if (pResult[2])
    {
        ++m_nDraws;
        return pResult[2];
    }
    return delta;
}

// Works as AddScore does on a longer layout, with changes in words 15 to 18 and second scores in
// words 19 to 22. Chair 3 therefore needs at least 23 words.
void CMahJongPlayer::AddScoreEx(const int* pResult, int nWords)
{
    if (!pResult || m_nChair < 0 || m_nChair > 3 || nWords <= 19 + m_nChair)
        return;
    int delta = pResult[15 + m_nChair];
    m_nScore += delta;
    m_nSecondScore = pResult[19 + m_nChair];
    if (delta > 0)
        ++m_nWins;
    else if (delta < 0)
        ++m_nLosses;
    else if (pResult[2])
        ++m_nDraws;
}

void CMahJongPlayer::ClearStatus(int nBits)
{
    m_nStatus &= ~nBits;
    // This compares the whole mask, not one bit: m_nTrustee is reset only when 32 is passed alone.
    if (nBits == 32)
        m_nTrustee = 0;
}

void CMahJongPlayer::SetTingState(int nState, int nWinRestriction, int nKongPermission)
{
    m_nTingState = nState;
    m_nTingWinRestriction = nWinRestriction;
    m_nKongPermission = nKongPermission;
}

BOOL CMahJongPlayer::IsAutoPlay()
{
    return FALSE;
}

// Tests one chair's bit in the claim mask. Each action owns a byte, so a pong by chair 2 is bit 8
// + 2 = 10. An action outside the four claims, including a combination such as 3, tests bit nChair
// of the whole mask instead, which is why chairs up to 31 pass the first check.
BOOL CMahJongPlayer::CanClaim(int nAction, int nChair) const
{
    if (nChair < 0 || nChair > 31)
        return FALSE;
    int shift;
    switch (nAction)
    {
    case CLAIM_CHOW: shift = 0; break;
    case CLAIM_PONG: shift = 8; break;
    case CLAIM_KONG: shift = 16; break;
    case CLAIM_WIN: shift = 24; break;
    default: return (m_nClaimMask >> nChair & 1) != 0;
    }
    // The limit of 8 keeps a chair from running into the next action's byte, and is tested first
    // so that the shift never reaches 32.
    return nChair < 8 && (m_nClaimMask >> (shift + nChair) & 1) != 0;
}

// Answers from the values stored by SetTingState, without looking at m_nTingState. Kong follows
// the permission, and a win with the restriction set is allowed only when nChair is the player's
// own chair. Chow and pong are refused.
BOOL CMahJongPlayer::CheckTingClaim(int nAction, int nChair) const
{
    if (nAction == CLAIM_KONG)
        return m_nKongPermission;
    if (nAction == CLAIM_WIN)
        return !m_nTingWinRestriction || nChair == m_nChair;
    return FALSE;
}

// ---- searches ------------------------------------------------------------------------------

CMahJongTile* CMahJongPlayer::FindHandTile(int nCode, BOOL bFromEnd)
{
    try
    {
        if (m_nHandCount <= 0)
            return NULL;
        if (!m_nHandKnown)
            return bFromEnd ? m_pHand[m_nHandCount - 1] : m_pHand[0];
        for (int i = 0; i < m_nHandCount; ++i)
            if (m_pHand[i] && m_pHand[i]->IsSameTile(nCode))
                return m_pHand[i];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::FindHandTile()");
        return NULL;
    }
}

CMahJongTile* CMahJongPlayer::FindDiscardTile(int nCode)
{
    try
    {
        for (int i = 0; i < m_nDiscardCount; ++i)
            if (m_pDiscards[i] && m_pDiscards[i]->IsSameTile(nCode))
                return m_pDiscards[i];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::FindDiscardTile()");
        return NULL;
    }
}

// Looks at all four slots of each meld; the null test skips the empty fourth slot of a three-tile
// meld.
CMahJongTile* CMahJongPlayer::FindShowTile(int nCode)
{
    try
    {
        for (int m = 0; m < m_nMeldCount; ++m)
            for (int k = 0; k < 4; ++k)
                if (m_pMelds[m][k] && m_pMelds[m][k]->IsSameTile(nCode))
                    return m_pMelds[m][k];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::FindShowTile()");
        return NULL;
    }
}

// Unlike FindHandTile, this compares codes even when the hand is unknown and never substitutes an
// end tile.
CMahJongTile* CMahJongPlayer::HasTile(int nCode)
{
    try
    {
        for (int i = 0; i < m_nHandCount; ++i)
            if (m_pHand[i] && m_pHand[i]->IsSameTile(nCode))
                return m_pHand[i];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::HasTile()");
        return NULL;
    }
}

// All three tiles are compared, because the ranks in a chow differ. HasPeng and HasGang need only
// the first tile, since theirs share one face.
CMahJongTile* CMahJongPlayer::HasChi(unsigned nKind, unsigned nRank)
{
    try
    {
        for (int m = 0; m < m_nMeldCount; ++m)
            if (m_nMeldTypes[m] == MELD_CHOW)
                for (int k = 0; k < 3; ++k)
                    if (m_pMelds[m][k] && m_pMelds[m][k]->IsFace(nKind, nRank))
                        return m_pMelds[m][k];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::HasChi()");
        return NULL;
    }
}

CMahJongTile* CMahJongPlayer::HasPeng(unsigned nKind, unsigned nRank)
{
    try
    {
        for (int m = 0; m < m_nMeldCount; ++m)
            if (m_nMeldTypes[m] == MELD_PONG && m_pMelds[m][0] &&
                m_pMelds[m][0]->IsFace(nKind, nRank))
                return m_pMelds[m][0];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::HasPeng()");
        return NULL;
    }
}

CMahJongTile* CMahJongPlayer::HasGang(unsigned nKind, unsigned nRank)
{
    try
    {
        for (int m = 0; m < m_nMeldCount; ++m)
            if ((m_nMeldTypes[m] == MELD_KONG || m_nMeldTypes[m] == MELD_CONCEALED_KONG) &&
                m_pMelds[m][0] && m_pMelds[m][0]->IsFace(nKind, nRank))
                return m_pMelds[m][0];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::HasGang()");
        return NULL;
    }
}

CMahJongTile* CMahJongPlayer::FindSameFangFeng(unsigned nKind, unsigned nRank)
{
    try
    {
        for (int m = 0; m < m_nMeldCount; ++m)
            if (m_nMeldTypes[m] == MELD_WIND_SET)
                for (int k = 0; k < 4; ++k)
                    if (m_pMelds[m][k] && m_pMelds[m][k]->IsFace(nKind, nRank))
                        return m_pMelds[m][k];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::FindSameFangFeng()");
        return NULL;
    }
}

CMahJongTile* CMahJongPlayer::GetOneFlowerTile()
{
    try
    {
        for (int i = 0; i < m_nHandCount; ++i)
            if (m_pHand[i] && m_pHand[i]->IsFlower())
                return m_pHand[i];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::GetOneFlowerTile()");
        return NULL;
    }
}

CMahJongTile* CMahJongPlayer::GetOneHonorTile()
{
    for (int i = 0; i < m_nHandCount; ++i)
        if (m_pHand[i] &&
            (m_pHand[i]->m_nKind == TILE_WINDS || m_pHand[i]->m_nKind == TILE_DRAGONS))
            return m_pHand[i];
    return NULL;
}

// Finds a hand tile with the same face as a tile in a wind-set meld. Three slots are enough
// because Fangfeng stores three tiles. Earlier melds win over earlier hand positions.
CMahJongTile* CMahJongPlayer::GetOneFeng()
{
    try
    {
        for (int m = 0; m < m_nMeldCount; ++m)
            if (m_nMeldTypes[m] == MELD_WIND_SET)
                for (int k = 0; k < 3; ++k)
                    for (int i = 0; i < m_nHandCount; ++i)
                        if (SameFace(m_pHand[i], m_pMelds[m][k]))
                            return m_pHand[i];
        return NULL;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::GetOneFeng()");
        return NULL;
    }
}

// Looks only at the fourth tile of an exposed kong, the slot AddMeld fills when it turns a pong
// into a kong. Concealed kongs are passed over.
CMahJongTile* CMahJongPlayer::FindGangTile(int nCode)
{
    Guard lock(m_Lock);
    for (int m = 0; m < m_nMeldCount; ++m)
        if (m_nMeldTypes[m] == MELD_KONG && m_pMelds[m][3] && m_pMelds[m][3]->IsSameTile(nCode))
            return m_pMelds[m][3];
    return NULL;
}

// Pass null to get just the count. Otherwise pCodes needs room for the whole hand, up to
// PLAYER_MAX_HAND entries; an empty slot gives 0.
int CMahJongPlayer::GetHandCodes(int* pCodes)
{
    if (pCodes)
        for (int i = 0; i < m_nHandCount; ++i)
            pCodes[i] = m_pHand[i] ? m_pHand[i]->m_nCode : 0;
    return m_nHandCount;
}

// ---- list edits ----------------------------------------------------------------------------

BOOL CMahJongPlayer::AddHandTile(CMahJongTile* pTile)
{
    if (!pTile)
        return FALSE;
    Guard lock(m_Lock);
    if (m_nHandCount >= PLAYER_MAX_HAND)
    {
        g_Log.Log("【CMahJongPlayer::AddHandTile】chair %d: hand full, tile refused", m_nChair);
        return FALSE;
    }
    m_pHand[m_nHandCount++] = pTile;
    // A hand waiting to discard holds 2 mod 3 tiles, since each meld takes three: 14, 11, 8, 5 or
    // 2. Going from 13 to 14 marks the new tile as drawn. While a hand is dealt the mark is set at
    // 2, 5, 8 and 11, and the next tile clears it.
    m_pDrawnTile = m_nHandCount % 3 == 2 ? pTile : NULL;
    return TRUE;
}

// Matches the pointer, not the face, so a twin of the tile stays in the hand. The drawn mark is
// dropped only if this very tile carried it.
BOOL CMahJongPlayer::RemoveHandTile(CMahJongTile* pTile)
{
    Guard lock(m_Lock);
    for (int i = 0; i < m_nHandCount; ++i)
        if (m_pHand[i] == pTile)
        {
            // Closes the gap and keeps the order. Removing index 4 of 14 moves 9 pointers, and
            // removing the last moves none.
            memmove(&m_pHand[i], &m_pHand[i + 1], (m_nHandCount - i - 1) * sizeof(CMahJongTile*));
            m_pHand[--m_nHandCount] = NULL;
            if (m_pDrawnTile == pTile)
                m_pDrawnTile = NULL;
            return TRUE;
        }
    return FALSE;
}

CMahJongTile* CMahJongPlayer::PopLastDiscard()
{
    Guard lock(m_Lock);
    if (m_nDiscardCount <= 0)
        return NULL;
    CMahJongTile* t = m_pDiscards[--m_nDiscardCount];
    m_pDiscards[m_nDiscardCount] = NULL;
    return t;
}

// Returns the index of the meld stored or extended, or -1 when the list is full. When nothing is
// stored because there are no tiles or no matching pong, it returns the index of the latest meld,
// which is -1 if there is none.
int CMahJongPlayer::AddMeld(int nType, CMahJongTile** ppTiles, int n)
{
    // A chow, pong or exposed kong ends the drawn mark, even when no tiles are passed. A concealed
    // kong or wind set leaves it standing.
    if (nType != MELD_CONCEALED_KONG && nType != MELD_WIND_SET)
        m_pDrawnTile = NULL;
    if (!ppTiles || n <= 0)
        return m_nMeldCount - 1;
    Guard lock(m_Lock);
    // A single tile for an exposed kong joins the pong of the same face. That meld keeps its index
    // and the count does not grow, so this is done before the capacity test and works with four
    // melds down.
    if (nType == MELD_KONG && n == 1)
    {
        for (int m = 0; m < m_nMeldCount; ++m)
            if (m_nMeldTypes[m] == MELD_PONG && SameFace(m_pMelds[m][0], ppTiles[0]))
            {
                m_nMeldTypes[m] = MELD_KONG;
                m_pMelds[m][3] = ppTiles[0];
                return m;
            }
        return m_nMeldCount - 1;
    }
    if (m_nMeldCount >= PLAYER_MAX_MELDS)
    {
        g_Log.Log("【CMahJongPlayer::AddMeld】chair %d: melds full, meld refused", m_nChair);
        return -1;
    }
    int m = m_nMeldCount++;
    m_nMeldTypes[m] = nType;
    // Unused slots are set to null because the searches skip them and FillCheckParam stops at the
    // first one.
    for (int k = 0; k < 4; ++k)
        m_pMelds[m][k] = k < n ? ppTiles[k] : NULL;
    return m;
}

BOOL CMahJongPlayer::AddDiscardTile(CMahJongTile* pTile)
{
    if (!pTile)
        return FALSE;
    Guard lock(m_Lock);
    if (m_nDiscardCount >= PLAYER_MAX_DISCARDS)
    {
        g_Log.Log("【CMahJongPlayer::AddDiscardTile】chair %d: river full, tile refused", m_nChair);
        return FALSE;
    }
    m_pDiscards[m_nDiscardCount++] = pTile;
    return TRUE;
}

BOOL CMahJongPlayer::AddFlowerTile(CMahJongTile* pTile)
{
    if (!pTile)
        return FALSE;
    Guard lock(m_Lock);
    if (m_nFlowerCount >= PLAYER_MAX_FLOWERS)
    {
        g_Log.Log("【CMahJongPlayer::AddFlowerTile】chair %d: flowers full, tile refused",
                  m_nChair);
        return FALSE;
    }
    m_pFlowers[m_nFlowerCount++] = pTile;
    return TRUE;
}

// ---- moves ---------------------------------------------------------------------------------

void CMahJongPlayer::ChangeFlower(CMahJongTile* pTile)
{
    try
    {
        RemoveHandTile(pTile);
        AddFlowerTile(pTile);
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::ChangeFlower()");
    }
}

// Moves a hand tile to m_pWindSet, a list separate from the MELD_WIND_SET entries that Fangfeng
// puts in m_pMelds. The null test is needed because the tile is appended here directly, not
// through a method that refuses null.
void CMahJongPlayer::BuFeng(CMahJongTile* pTile)
{
    try
    {
        if (!pTile)
            return;
        if (m_nWindSetCount < PLAYER_MAX_WINDSET)
            m_pWindSet[m_nWindSetCount++] = pTile;
        RemoveHandTile(pTile);
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::BuFeng()");
    }
}

int CMahJongPlayer::DrawTile(CMahJongTile* pTile, int nDrawKind)
{
    AddHandTile(pTile);
    m_nChowStreak = m_nPongStreak = 0;
    // Draw kind 4 keeps the kong streak, so a kong, such a draw and another kong count 2. Any
    // other kind starts it again from 0.
    if (nDrawKind != 4)
        m_nKongStreak = 0;
    return 0;
}

void CMahJongPlayer::DiscardTile(CMahJongTile* pTile, int)
{
    try
    {
        RemoveHandTile(pTile);
        AddDiscardTile(pTile);
        // PopLastDiscard does not lower this counter, so it can exceed m_nDiscardCount once a
        // discard has been taken back.
        ++m_nDiscardsMade;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::DiscardTile()");
    }
}

// Each claim raises its own streak and clears the other two, and DrawTile clears chow and pong, so
// a streak counts claims of one sort in a row. ppTiles must hold three pointers.
int CMahJongPlayer::ChiTile(CMahJongTile*, CMahJongTile** ppTiles, int)
{
    ++m_nChowStreak;
    m_nPongStreak = m_nKongStreak = 0;
    return AddMeld(MELD_CHOW, ppTiles, 3);
}

int CMahJongPlayer::PengTile(CMahJongTile*, CMahJongTile** ppTiles, int)
{
    ++m_nPongStreak;
    m_nChowStreak = m_nKongStreak = 0;
    return AddMeld(MELD_PONG, ppTiles, 3);
}

int CMahJongPlayer::GangTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int n, int)
{
    try
    {
        ++m_nKongStreak;
        m_nChowStreak = m_nPongStreak = 0;
        // A null pClaimed makes the kong concealed. To extend a pong, pass a non-null pClaimed and
        // n = 1, the case AddMeld handles separately.
        return AddMeld(pClaimed ? MELD_KONG : MELD_CONCEALED_KONG, ppTiles, n);
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::GangTile()");
        return 0;
    }
}

// Leaves the streaks as they are, unlike the other melds.
int CMahJongPlayer::Fangfeng(CMahJongTile** ppTiles)
{
    return AddMeld(MELD_WIND_SET, ppTiles, 3);
}

// Each pair rewrites the first tile that has the old code, then stops. With two tiles of code 5,
// old codes 5, 5 and new codes 7, 9 change one tile each. The result is always 0.
int CMahJongPlayer::ChangeHandTile(const int* pOldCodes, const int* pNewCodes, int n)
{
    try
    {
        if (!pOldCodes || !pNewCodes)
            return 0;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < m_nHandCount; ++k)
                if (m_pHand[k] && m_pHand[k]->m_nCode == pOldCodes[i])
                {
                    m_pHand[k]->SetCode(pNewCodes[i]);
                    break;
                }
        return 0;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::ChangeHandTile()");
        return 0;
    }
}

// ---- hand codes and order ------------------------------------------------------------------

void CMahJongPlayer::ResetHandTileID(const int* pCodes, int n, int nDrawnCode)
{
    try
    {
        // Null codes blank every tile to code 0; the hand's size and the drawn mark stay.
        if (!pCodes)
        {
            for (int i = 0; i < m_nHandCount; ++i)
                if (m_pHand[i])
                    m_pHand[i]->SetCode(0);
            return;
        }
        int k = std::min(n, m_nHandCount);
        for (int i = 0; i < k; ++i)
            if (m_pHand[i])
                m_pHand[i]->SetCode(pCodes[i]);
        // The test uses the incoming n, not the hand count: 14 codes look up the drawn tile, 13
        // leave the mark alone. The lookup must follow the loop above because it matches the new
        // codes; for an unknown hand it yields the last tile.
        if (n % 3 == 2)
            m_pDrawnTile = FindHandTile(nDrawnCode, TRUE);
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::ResetHandTileID()");
    }
}

// Orders tiles for which IsHun is true before the rest, whatever their codes, and by ascending
// code within each group. Neither pointer may be null.
int CMahJongPlayer::CompareTile(const CMahJongTile* a, const CMahJongTile* b)
{
    bool wa = a->IsHun() != 0, wb = b->IsHun() != 0;
    if (wa && !wb)
        return -1;
    if (wb && !wa)
        return 1;
    return a->m_nCode - b->m_nCode;
}

CMahJongTile* CMahJongPlayer::SortHandTile()
{
    // The comparison must be strict, as std::sort requires, so equal tiles give false and may
    // change places.
    if (m_nHandKnown)
        std::sort(m_pHand, m_pHand + m_nHandCount,
                  [](const CMahJongTile* a, const CMahJongTile* b)
                  { return CompareTile(a, b) < 0; });
    // After sorting, the mark goes to the last tile in order, which need not be the one just
    // drawn. An empty hand gives 0 mod 3, so index -1 is never read.
    if (m_nHandCount % 3 == 2)
        return m_pDrawnTile = m_pHand[m_nHandCount - 1];
    m_pDrawnTile = NULL;
    return NULL;
}

// Smaller means closer: the same face gives 1, ranks 3 and 5 of one suit give 20, and different
// kinds give 500. Unlike winds or dragons also give 500, because their ranks form no sequence; the
// equal-rank test comes first so that a matching pair still gives 1.
int CMahJongPlayer::GetTileDistance(const CMahJongTile* a, const CMahJongTile* b)
{
    if (a->m_nKind != b->m_nKind)
        return 500;
    if (a->m_nRank == b->m_nRank)
        return 1;
    if (a->m_nKind == TILE_WINDS || a->m_nKind == TILE_DRAGONS)
        return 500;
    return 10 * abs((int)a->m_nRank - (int)b->m_nRank);
}

// Prefers the drawn tile, or the last one if none is marked. In ting state 1 or 2 that choice is
// final; otherwise an IsHun tile is passed over for the first ordinary one, and only a hand made
// up entirely of IsHun tiles gives one up.
CMahJongTile* CMahJongPlayer::GetAutoPlayTile()
{
    if (m_nHandCount <= 0)
        return NULL;
    CMahJongTile* c = NULL;
    try
    {
        c = m_pDrawnTile ? m_pDrawnTile : m_pHand[m_nHandCount - 1];
        if (m_nTingState == 1 || m_nTingState == 2 || !c->IsHun())
            return c;
        for (int i = 0; i < m_nHandCount; ++i)
        {
            c = m_pHand[i];
            if (!c->IsHun())
                return c;
        }
        return m_pHand[m_nHandCount - 1];
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::GetAutoPlayTile()");
        return c;
    }
}

// ---- rules engine input --------------------------------------------------------------------

void CMahJongPlayer::FillCheckParam(HandInfo* pHand)
{
    try
    {
        if (!pHand)
            return;
        int count = std::min(m_nHandCount, (int)HAND_MAX_STONES);
        pHand->nStoneCount = count;
        // The tile that makes the count 2 mod 3 goes first: the drawn tile, or after a claim the
        // last hand tile, so every real tile is judged and nothing is written past stone 13.
        CMahJongTile* first = NULL;
        if (count % 3 == 2)
        {
            first = m_pDrawnTile ? m_pDrawnTile : m_pHand[count - 1];
            if (m_pDrawnTile)
                pHand->nFlags |= WINF_SELF_DRAWN;
            CMahJongTile::GetStoneOf(first, &pHand->stones[0]);
        }
        // Slot 0 is kept for the completing tile even when there is none: 13 tiles fill slots 1 to
        // 13 and leave slot 0 as the caller set it.
        int slot = 1;
        for (int i = 0; i < count && slot < HAND_MAX_STONES; ++i)
            if (m_pHand[i] != first)
                CMahJongTile::GetStoneOf(m_pHand[i], &pHand->stones[slot++]);

        pHand->nMeldCount = m_nMeldCount;
        pHand->nExposedKongs = pHand->nConcealedKongs = 0;
        for (int m = 0; m < m_nMeldCount; ++m)
        {
            pHand->nExposedKongs += m_nMeldTypes[m] == MELD_KONG;
            pHand->nConcealedKongs += m_nMeldTypes[m] == MELD_CONCEALED_KONG;
            for (int k = 0; k < 4 && m_pMelds[m][k]; ++k)
                m_pMelds[m][k]->GetStone(&pHand->melds[m].stones[k]);
            pHand->melds[m].nType = m_nMeldTypes[m];
        }
        pHand->nFlowerCount = m_nFlowerCount;
        for (int i = 0; i < m_nFlowerCount; ++i)
            CMahJongTile::GetStoneOf(m_pFlowers[i], &pHand->flowers[i]);
        // Winds 0 to 3 become 0x300, 0x310, 0x320 and 0x330. A wind not yet dealt, -1, gives
        // 0x2F0, which is none of these.
        pHand->nSeatWind = (m_nSeatWind + 0x30) << 4;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongPlayer::FillCheckParam()");
    }
}
