// CMahjongClientPlayer: a seat of the table as the client shows it.
//
// The display-free player plus where the seat sits on screen (its view 0-3, 3 the local
// player at the bottom), where each of its tiles goes (hand slots, melds, discards, wall),
// which hand tile lies under the mouse, how the seat is painted, and the game actions played
// onto it with their tile animations. Every action override first lets the base change the
// lists, then moves the affected tiles and tells the frame how long to hold back further
// server messages.
//
// Threads: actions, geometry, layout and the hit test run on the GUI thread (the deal thread
// lays out too); the painters and the rearrange callback run on the animation thread under the
// animation table lock. Lock order: the animation table lock before the player's hand lock;
// the GUI thread never takes the table lock while it holds the hand lock (sorting releases it
// before tiles start moving).
#pragma once

#include <string>

#include "rules/MahJongPlayer.h"
#include "table/AnimTable.h"

class CMahJongObj;
class CMahjongClientTile;
class CGameTheme;

// The hand slot count N = 2 x word 5 x word 6 of the game's set-up + 2 (14 for 13 tiles),
// program-wide, set when the game is created. Slot 0 is the drawn-tile slot at the row's far
// end.
int GetHandSlotCount();
void SetHandSlotCount(int slots);

class CMahjongClientPlayer : public CMahJongPlayer, public CAnimCallback
{
public:
    CMahjongClientPlayer(CMahJongObj* game, int nChair, int nCount);
    ~CMahjongClientPlayer() override;

    // ---- overridden game operations ----
    void Reset(int nChair, int nCount) override;
    void ResetGameData() override;
    BOOL IsAutoPlay() override;
    CMahJongTile* GetAutoPlayTile() override;
    void ChangeFlower(CMahJongTile* pTile) override;
    void BuFeng(CMahJongTile* pTile) override;
    int DrawTile(CMahJongTile* pTile, int nDrawKind) override;
    void DiscardTile(CMahJongTile* pTile, int nFaceDown) override;
    int ChiTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int nFromChair) override;
    int PengTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int nFromChair) override;
    int GangTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int n, int nFromChair) override;
    int Fangfeng(CMahJongTile** ppTiles) override;

    void OnAnimEvent(int code, AnimEntry* entry) override;
    void OnAnimDraw(HDC hdc, AnimEntry* entry) override {}

    // ---- geometry ----
    void CalcViewPos(int mySeat);
    BOOL GetHandSlotPos(int slot, int* x, int* y, int tileView);
    BOOL GetMeldTilePos(int pos, int* x, int* y, int meldIndex);
    BOOL GetDiscardPos(int index, int* x, int* y);
    POINT GetWallTilePos(int stack, BOOL upper);
    void PlaceWallTile(BOOL upper, int stack, CMahJongTile** src, CMahJongTile** dst, int dx,
                       int dy);

    // ---- layout ----
    void LayoutHand(int standing, int faceUp);
    int ArrangeHand(int animate, int sortAll);
    // Every hand tile to the slot of its place in the hand, in the order the hand has: the tile
    // set apart at slot 0 stays apart. Nothing is sorted, nothing animates.
    void PlaceHandTiles();
    int RelayoutHand();
    void PutTileLast(int code);
    void LayoutSeat();
    void LayoutDiscardsAndMelds();

    // ---- mouse ----
    CMahjongClientTile* HitTestHandTile(int x, int y);
    BOOL EnableHandTiles(const int* codes, int n);
    void SetTileHighlight(int code, int value);
    void ClearTileHighlight();
    void SetNameColour(int which, int mode);

    // ---- painting ----
    void PaintTiles(HDC hdc);
    void PaintSeat(HDC hdc);

    // ---- further operations ----
    // The hand-shown message 0xB0A0 whole, as 32-bit words; words = the words received.
    void SetHandTiles(const int* msg, int words);
    // This seat's part of the state message 0xB01D (the whole message as words, checked by
    // the game object before): status, ready state, hand, discards, melds, flowers from the
    // game's wall, the scores, and for the local chair its own faces and permissions.
    void RestoreState(const int* b, int localChair);
    // Status bit; bit 32 takes value as the trustee value; bit 2 copies words 4-6 of msg.
    void SetStatus(int bit, int value, const int* msg = nullptr, int words = 0);
    void AddDealtTiles(CMahJongTile** tiles, int n);
    // The hand-result message 0xB008 whole (header included), length in bytes.
    void ShowHandFromResult(const BYTE* result, int length);
    void CountHandFaces(int* counts);
    void ShuffleWallStep(int frame, int frames, CMahJongTile** tiles, CMahJongTile** wall);
    void PushWallStep(int frame, CMahJongTile** wall);

    // ---- offered, not called by the table ----
    // Moves every hand tile by the offsets (rounded to pixels).
    void MoveHandBy(double dx, double dy);
    // "我(name)手中的牌:" followed by the names of the hand's tiles.
    std::string HandText();
    // The hands-shown message of the other result layout, whole, as 32-bit words.
    void ShowHand(const int* msg, int words);
    // Moves the seat's wall tiles (wall: the seat's first slot) by the offsets.
    void MoveWallBy(double dx, double dy, CMahJongTile** wall);

    // Read accessors of the seat's melds: the tile at position 0-3 of meld m, and a meld's
    // type; NULL and 0 outside the melds.
    CMahJongTile* GetMeldTile(int meld, int pos) const
    {
        return meld >= 0 && meld < m_nMeldCount && pos >= 0 && pos < 4 ? m_pMelds[meld][pos]
                                                                       : NULL;
    }
    int GetMeldType(int meld) const
    {
        return meld >= 0 && meld < m_nMeldCount ? m_nMeldTypes[meld] : 0;
    }

    int GetView() const { return m_nView; }
    CMahJongObj* GetGame() const { return m_pGame; }

    int m_nView;
    BYTE m_nNameShade;
    int m_nDiscardColumns;
    int m_nDiscardRows;
    int m_nBankerStreak;
    int m_nShadeHighlighted;
    int m_nSavedShade;
    int m_nTilesHighlighted;

private:
    // The hand to its slots, sorted first (as ArrangeHand) or in its own order.
    int PlaceHand(int animate, int sortAll, BOOL sort);
    void SetDiscardGrid();
    void LayoutDiscards();
    void LayoutMelds();
    // Flower and wind-set replacement: the tile flies to the flower area.
    void FlyToFlowerArea(CMahJongTile* pTile, bool flower);
    DWORD AddRearrange(int interval, int frames, bool start);
    int ShowMeld(CMahJongTile** ppTiles);
    void PaintStatusMark(HDC hdc, CGameTheme* theme);
    int BadgeRoom(CGameTheme* theme, bool vertical);
    void PaintBadges(HDC hdc, CGameTheme* theme);
    void DrawTileIfStill(HDC hdc, CMahJongTile* tile);
    int CartoonMs(int kind);

    CMahJongObj* m_pGame;
};

// The client tile of a model tile (every tile of the client game is one).
inline CMahjongClientTile* ClientTile(CMahJongTile* tile);

#include "table/MahjongClientTile.h"

inline CMahjongClientTile* ClientTile(CMahJongTile* tile)
{
    return static_cast<CMahjongClientTile*>(tile);
}
