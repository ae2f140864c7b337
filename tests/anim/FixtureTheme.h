// A theme built in memory for the table tests: every image the table, the seats and the tiles
// draw, made with GDI and GDI+ at the tile sizes of one size class, then laid out by the
// theme's own layout calculation for the frame size. Each picture part has its own plain
// colour, so pixel probes can tell what was drawn where:
//   felt kFelt, table edges kWood, tile faces kIvory, tile backs kBack, disabled tiles kGrey,
//   wall tops kWall, the inactive overlay kOverlay.
#pragma once

#include <windows.h>

#include "table/GameTheme.h"

namespace fixture
{

const COLORREF kFelt = RGB(20, 110, 60);
const COLORREF kWood = RGB(110, 70, 30);
const COLORREF kIvory = RGB(250, 244, 226);
const COLORREF kBack = RGB(30, 140, 200);
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kWall = RGB(40, 160, 110);
const COLORREF kOverlay = RGB(255, 220, 0);

// Starts GDI+ once for the test program.
void StartGdiplusOnce();

// Fills theme for a frame of width x height (the size class follows the theme's rules).
void BuildTheme(CGameTheme* theme, int width, int height);

// Saves the bitmap of a DC area as a PNG (for people to look at).
bool SavePng(HDC hdc, int x, int y, int w, int h, const char* path);

} // namespace fixture
