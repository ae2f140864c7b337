// CMeldChoice: one claim option offered on the table.
//
// Not a window: a painted panel (the option's kind icon and its three or four tiles) that the
// frame places, paints in the table's middle layer and hit-tests. The frame makes its widgets
// once and reuses them; their tiles are display tiles of their own, never part of the game's
// 144.
#pragma once

#include <windows.h>

#include "rules/JudgeRecords.h"

class CMahJongObj;
class CMahjongClientTile;

class CMeldChoice
{
public:
    explicit CMeldChoice(CMahJongObj* owner);
    virtual ~CMeldChoice();

    // Shows an option with the panel's top-left corner at (x, y).
    void Set(int x, int y, const MeldInfo* meld);
    // Shows an option at the theme's first-tile point, without a panel position.
    void SetAtThemePoint(const MeldInfo* meld);
    // Moves a shown option (after a frame resize).
    void Move(int x, int y);
    // The panel's size again (after a re-skin).
    void InitSize();
    void Draw(HDC hdc);
    BOOL HitTest(POINT point);
    // The option's codes: 3, or 4 for a kong.
    int GetTiles(int* codes) const;

    CMahjongClientTile* GetTile(int i) const { return i >= 0 && i < 4 ? m_pTiles[i] : NULL; }

    BOOL m_bVisible;
    BOOL m_bHover;
    int m_nType;
    int m_nX;
    int m_nY;
    int m_nWidth;
    int m_nHeight;

private:
    void PlaceTiles(int dy);
    bool IsKong() const { return m_nType == MELD_KONG || m_nType == MELD_CONCEALED_KONG; }

    CMahjongClientTile* m_pTiles[4];

    CMeldChoice(const CMeldChoice&) = delete;
    CMeldChoice& operator=(const CMeldChoice&) = delete;
};
