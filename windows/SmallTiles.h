// The small tiles of the result and score windows: where each tile of a winning hand goes
// (laid out by the window), and how one is drawn. The drawer is a seam: the frame installs
// the table's own tile sprites once the game exists; until then (and in tests) a plain tile
// with its face's name is drawn.
#pragma once

#include <windows.h>

#include <vector>

#include "rules/JudgeRecords.h"

struct TilePlace
{
    int code; // tile code; an invalid code draws an empty tile
    int view; // 9 concealed-kong stone, 19 face up
    int x;
    int y;
    int width; // the cell: the step between neighbouring tiles
    int height;
    BOOL wild; // marked as the round's wild tile
};

typedef void (*SmallTileDrawer)(HDC dc, const TilePlace& tile);
// NULL restores the plain drawer; returns the previous one.
SmallTileDrawer SetSmallTileDrawer(SmallTileDrawer drawer);
void DrawSmallTile(HDC dc, const TilePlace& tile);
// The drawer the frame installs: the theme's small-tile body and face pictures (the running
// program's theme); the plain tile when the theme lacks them. A concealed kong's stone shows
// its back; a wild tile gets a gold frame.
void DrawThemeSmallTile(HDC dc, const TilePlace& tile);

// Most tiles a window shows of one hand.
const int SMALL_TILE_MAX = 26;

// Lays a winning record's hand out in a row (the result window's arrangements): starting
// centred in a window of the given width at row y, tiles step apart, a kong's fourth stone
// lift pixels higher. Counts from the record are clamped (groups 0-6, exposed groups at most
// the groups, singles 0-14, at most SMALL_TILE_MAX tiles). groupsOnly: only the first
// arrangement (the score window for kinds 0 and 8) or only the singles.
std::vector<TilePlace> LayOutWinningHand(const WinInfo& win, int windowWidth, int y, int step,
                                         int height, int lift, int wildCode);
