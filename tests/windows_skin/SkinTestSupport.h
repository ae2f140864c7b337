// Shared pieces of the skinned-kit tests: message pumping, pixel probes and screenshots of a
// window, a fake pointer for the skinned controls, and temporary dialog skins.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afxwin.h"

namespace skintest
{

// Dispatches queued messages until the queue stays empty (a few rounds).
void Pump();
// The centre of a window on the screen.
POINT CentreOf(HWND window);
// The colour at (x, y) of the window (window coordinates).
COLORREF Probe(HWND window, int x, int y);
// Writes the window as bin\screens\<name>.bmp for people to look at.
void Screenshot(HWND window, const char* name);
// The colour of a pixel of a picture file of the generated skin (Theme folder).
COLORREF SkinPixel(const char* file, int x, int y);

// A screen-compatible bitmap of w x h filled with one colour, and rectangles filled into one.
HBITMAP SolidBitmap(int w, int h, COLORREF colour);
void FillIn(HBITMAP bitmap, const RECT& rect, COLORREF colour);

// A fake pointer for the skinned controls: position (screen) and left button.
struct FakePointer
{
    FakePointer();
    ~FakePointer();
    static POINT pos;
    static BOOL down;
};

// A dialog skin of the test's own in a temporary folder: skin file and pictures, the game
// paths pointed at it for the scope, the real ones restored at the end.
class TempSkin
{
public:
    TempSkin();
    ~TempSkin();
    // Adds "key=value" lines to a section of the skin file.
    void Set(const char* section, const char* key, const char* value);
    // Copies a picture of the generated skin into the temporary Theme folder.
    void CopyPicture(const char* file, const char* as = NULL);
    // Writes a picture file with the given bytes.
    void WritePicture(const char* file, const std::string& bytes);
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    char m_savedFile[MAX_PATH];
    char m_savedFolder[MAX_PATH];
};

// Colours compare within a small tolerance per channel (the display may round).
::testing::AssertionResult Near(COLORREF expected, COLORREF actual, int tolerance = 8);

// A plain top-level host window of our own, topmost, at a place of its own on the screen.
class CHostWnd : public CWnd
{
public:
    BOOL CreateHost(int x, int y, int cx, int cy);
};

} // namespace skintest
