// One tile of the game model: its code, parsed face and names, the wild face it shows and the
// display mark. The game model owns 144 of them; the client tile derives from it.
#pragma once

#include "rules/JudgeRecords.h"
#include "rules/RulesTypes.h"
#include "rules/TileCode.h"

class CMahJongObj;

class CMahJongTile
{
public:
    explicit CMahJongTile(CMahJongObj* pOwner);
    virtual ~CMahJongTile() {}
    virtual void Reset();

    static BOOL ParseCode(int nCode, unsigned* pKind, unsigned* pRank);

    BOOL SetCode(int nCode);
    BOOL SetStone(const StoneInfo* pStone, int nWildCode);
    void GetStone(StoneInfo* pStone) const;
    // For an empty slot (a null tile) writes nothing.
    static void GetStoneOf(const CMahJongTile* pTile, StoneInfo* pStone);
    BOOL IsHun() const;
    BOOL IsFlower() const { return m_nKind == TILE_FLOWERS || m_nKind == TILE_SEASONS; }
    BOOL IsSameTile(int nCode) const { return TileSameTile(m_nCode, nCode); }
    BOOL IsFace(unsigned nKind, unsigned nRank) const
    {
        return m_nKind == nKind && m_nRank == nRank;
    }
    void MakeName();

    int GetCode() const { return m_nCode; }
    unsigned GetKind() const { return m_nKind; }
    unsigned GetRank() const { return m_nRank; }
    const char* GetShortName() const { return m_szShortName; }
    const char* GetLongName() const { return m_szLongName; }
    CMahJongObj* GetOwner() const { return m_pOwner; }
    int GetOwnHun() const { return m_nOwnHun; }

    CMahJongObj* m_pOwner;
    int m_nCode;
    unsigned m_nKind;
    unsigned m_nRank;
    char m_szShortName[TILE_SHORT_NAME_SIZE];
    char m_szLongName[TILE_LONG_NAME_SIZE];
    int m_nOwnHun; // a wild face for this tile alone (result displays); 0 = the game's
    int m_nMarked; // display mark of a wall tile

private:
    void Clear();
};
