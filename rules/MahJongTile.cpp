/*
 * Keeps one tile's code together with the kind, rank and two display names that belong to it.
 * SetCode has TileParseCode check and split a code, while SetStone copies a record's fields as
 * they come; both then build the names through MakeName. IsHun compares the code with the tile's
 * own wild face or, when that is 0, with the one the owner reports.
 */
#include "rules/MahJongTile.h"

#include "rules/MahJongObj.h"

#include <stdio.h>

CMahJongTile::CMahJongTile(CMahJongObj* pOwner)
    : m_pOwner(pOwner), m_nCode(0), m_nKind(0), m_nRank(0), m_nOwnHun(0), m_nMarked(0)
{
    m_szShortName[0] = 0;
    m_szLongName[0] = 0;
}

// Kind 0 with rank 0 is also a real face, so an empty tile is told by m_nCode == 0. The mark and
// the tile's own wild face are kept.
void CMahJongTile::Clear()
{
    m_nCode = 0;
    m_nKind = 0;
    m_nRank = 0;
    m_szShortName[0] = 0;
    m_szLongName[0] = 0;
}

void CMahJongTile::Reset()
{
    Clear();
    m_nMarked = 0;
}

BOOL CMahJongTile::ParseCode(int nCode, unsigned* pKind, unsigned* pRank)
{
    return TileParseCode(nCode, pKind, pRank) ? TRUE : FALSE;
}

BOOL CMahJongTile::SetCode(int nCode)
{
    // Code 0 asks for an empty tile and succeeds; a code that does not parse empties the tile too,
    // but returns FALSE.
    if (nCode == 0)
    {
        Clear();
        return TRUE;
    }
    unsigned kind, rank;
    if (!TileParseCode(nCode, &kind, &rank))
    {
        Clear();
        return FALSE;
    }
    m_nCode = nCode;
    m_nKind = kind;
    m_nRank = rank;
    MakeName();
    return TRUE;
}

BOOL CMahJongTile::SetStone(const StoneInfo* pStone, int nWildCode)
{
    if (!pStone || pStone->nCode == 0)
    {
        Clear();
        return FALSE;
    }
    m_nCode = pStone->nCode;
    m_nKind = (unsigned)pStone->nKind;
    m_nRank = (unsigned)pStone->nRank;
    MakeName();
    // A wild code of 0 keeps the m_nOwnHun set earlier.
    if (nWildCode)
        m_nOwnHun = nWildCode;
    return TRUE;
}

void CMahJongTile::GetStoneOf(const CMahJongTile* pTile, StoneInfo* pStone)
{
    if (pTile)
        pTile->GetStone(pStone);
}

void CMahJongTile::GetStone(StoneInfo* pStone) const
{
    if (!pStone)
        return;
    pStone->nCode = m_nCode;
    pStone->nKind = (int)m_nKind;
    pStone->nRank = (int)m_nRank;
}

BOOL CMahJongTile::IsHun() const
{
    if (m_nOwnHun)
        return TileSameFace(m_nCode, m_nOwnHun);
    int game = m_pOwner ? m_pOwner->GetHunCode() : 0;
    // Both zero tests are needed: an empty tile, or a game without a wild face, has nothing to
    // compare.
    return m_nCode != 0 && game != 0 && TileSameFace(m_nCode, game);
}

void CMahJongTile::MakeName()
{
    // The names come from the parsed kind and rank, the long one with the full code. A record's
    // kind and rank may come unchecked (SetStone): a face outside the tables gets no name
    // rather than a table look-up out of range.
    m_szShortName[0] = 0;
    m_szLongName[0] = 0;
    const char* face = TileFaceName(m_nKind, m_nRank);
    if (!face)
        return;
    int shortLen, longLen;
    if (m_nKind < 3)
    {
        // Ranks count from 0, so rank 4 is shown as 5.
        shortLen = snprintf(m_szShortName, sizeof m_szShortName, "%d%s", (int)m_nRank + 1, face);
        longLen = snprintf(m_szLongName, sizeof m_szLongName, "%d%s(0x%03X)", (int)m_nRank + 1,
                           face, (unsigned)m_nCode);
    }
    else
    {
        shortLen = snprintf(m_szShortName, sizeof m_szShortName, "%s", face);
        longLen = snprintf(m_szLongName, sizeof m_szLongName, "%s(0x%03X)", face, (unsigned)m_nCode);
    }
    // snprintf returns the length it wanted to write, so a result as large as the buffer means a
    // cut name. Both names are then dropped together.
    if (shortLen < 0 || shortLen >= (int)sizeof m_szShortName || longLen < 0 ||
        longLen >= (int)sizeof m_szLongName)
    {
        m_szShortName[0] = 0;
        m_szLongName[0] = 0;
    }
}
