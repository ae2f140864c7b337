// What a player sees of a window: its pixels as the screen shows them, read back from the
// screen after the window has painted, and the checks an eye makes of them: can the text be
// read against what is behind it, is the frame whole and on the screen, does the key colour
// of a picture show through.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace screenlook
{

// The window's rectangle as the screen shows it (window coordinates: 0, 0 is the window's
// top-left corner, caption and border included).
struct Shot
{
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
};

// Paints the window (and its children) now, then reads its rectangle from the screen.
Shot TakeShot(HWND window);
// Reads the window's rectangle from the screen as it is, asking nothing of the window: for a
// window of another program that draws by itself (and may be too busy to repaint on demand).
Shot ReadShot(HWND window);
// Saves a shot as a 24-bit BMP file; false when the file cannot be written.
bool SaveShot(const Shot& shot, const std::string& path);

// The contrast ratio of two colours, 1 (the same) to 21 (black on white), from their relative
// luminance as the usual readability rules define it.
double ContrastRatio(COLORREF a, COLORREF b);

// How well text in `area` (window coordinates) stands out: the contrast between the area's
// usual colour (the pixel of median luminance, which is the background where text covers less
// than half of it) and the pixel that stands out most from it. 1 when nothing is drawn there.
double TextContrast(const Shot& shot, RECT area);

// The pixels of exactly `colour` in `area` (the whole shot when area is NULL).
int CountColour(const Shot& shot, COLORREF colour, const RECT* area = NULL);

// The window's rectangle lies inside the screen's work area.
bool InsideWorkArea(HWND window);

} // namespace screenlook
