// CMahjongClientTile: the drawable, animatable form of a tile.
//
// Every tile of the model also knows where it lies on the table, in which view (orientation
// and size), whether it is raised, greyed or face down, and which animation entry moves it.
// It draws itself from the theme's tile images into the device context the table view hands
// it, and moves by adding one entry at a time to the table view's animation table through the
// frame; the entry calls the tile back on every frame (position steps) and at its end (snap to
// the target, chained entry, sound, resumed server messages).
//
// Threads: drawing, frame steps and end actions run on the animation thread under the
// animation table lock; starters, hit tests and layout run on the GUI thread (the deal thread
// lays tiles out too). Starters and StopAnim take the table lock, so position, view and
// animation fields change under one lock. End actions that reach the GUI thread post: the
// sounds through PostPlaySound, the resumed dispatch through SetSocketDispatch.
#pragma once

#include "rules/MahJongTile.h"
#include "table/AnimTable.h"

class CGameTheme;

// Tile views: a seat position (0 left, 1 top, 2 right, 3 bottom, the local player) plus how the
// tile lies.
enum
{
    TILE_VIEW_STAND = 0,
    TILE_VIEW_FACEUP = 4,
    TILE_VIEW_FACEDOWN = 8,
    TILE_VIEW_WALL = 12,
    TILE_VIEW_DISCARD = 16,
    TILE_VIEW_MARKED_WALL = 20, // bodies only: no tile takes views 20 and 21
    TILE_VIEW_COUNT = 22,
};

class CMahjongClientTile : public CMahJongTile, public CAnimCallback
{
public:
    explicit CMahjongClientTile(CMahJongObj* pOwner);
    ~CMahjongClientTile() override;
    void Reset() override;

    void SetView(int view);
    void SetPos(int x, int y);
    void GetPos(int* x, int* y) const;
    int MoveBy(int dx, int dy);

    void Draw(HDC hdc);
    void DrawSmall(HDC hdc);
    BOOL HitTest(POINT point);

    // Animation starters: each returns the animation's length in ms (frames x interval), 0 when
    // nothing starts.
    int Hover(int raise);
    int SortTo(int x, int y);
    int SlideTo(int x, int y, int delay);
    int FlyExtraWind(int x, int y, DWORD next);
    int FlyFlower(int x, int y, DWORD next);
    int FlyDiscard(int x, int y, int view, DWORD next);
    int FlyDraw(int x, int y, int view, int keepView);
    int ShowTo(int x, int y, int view);
    int FlyToHunBox(int first);
    // Removes the running entry (its end actions run, without the snap); returns its kind.
    int StopAnim();
    // Adds and starts the entry; count in: frames, out: the frames the frame settled.
    void StartAnim(int interval, int* count, int kind, int extra, int fromX, int fromY,
                   int fromView, int toX, int toY, int toView);

    // The face cell (column, row) of a face; FALSE for an invalid face.
    static BOOL GetFaceCell(unsigned kind, unsigned rank, int* column, int* row);

    void OnAnimEvent(int code, AnimEntry* entry) override;
    void OnAnimDraw(HDC hdc, AnimEntry* entry) override;

    int m_nX;
    int m_nY;
    int m_nWidth;
    int m_nHeight;
    int m_nView;
    int m_nFromX;
    int m_nFromY;
    int m_nFromView;
    int m_nToX;
    int m_nToY;
    int m_nToView;
    DWORD m_dwAnimId; // the running entry, 0 = none
    int m_nAnimKind;  // kind of the last started animation
    int m_nEnabled;
    int m_nMarkIndex; // gain-mark cell, -1 = none
    int m_nFaceDown;
    int m_nHighlight;

private:
    // The face cell drawn: the back for a hidden or face-down tile.
    BOOL ShownCell(int* column, int* row) const;
    void Step(const AnimEntry* entry);
    void EndActions(int kind, int extra);
    void SetViewOnly(int view);
    int StartTimed(int cartoon, int extraFrames, int kind, int extra, int toX, int toY, int toView);
    void ClearFields();
};

// The theme of the running program (NULL when none is installed).
CGameTheme* ClientTheme();
// The view's entry of the theme's tile-size table (zeros for a view out of range or no theme).
void GetTileSize(int view, int* width, int* height, int* edge);
