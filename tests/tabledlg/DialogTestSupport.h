// Shared pieces of the table-dialog tests: the theme and resource module for a test's scope,
// a click posted to a dialog item, and the colour the screen shows at a point of a window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "afxwin.h"
#include "sound/TableThemeFixture.h"
#include "windows/dialogs/PictureDialog.h"

class CDialogFixture
{
public:
    // folder: where the theme is loaded from ("" the program's folder).
    explicit CDialogFixture(const std::string& folder = "");
    ~CDialogFixture();
    CThemeFixture theme;
    bool Ready() const { return theme.Loaded() && m_res != NULL; }

private:
    HMODULE m_res;
    HINSTANCE m_previous;
};

// Posts a left-button press and release at the centre of a dialog item.
void PostClick(HWND dialog, UINT item);
// The same for a cool button of a skinned dialog, which reads the pointer itself: the skinned
// controls' pointer is put over the item (until the scope below ends) before the press.
void PostCoolClick(HWND dialog, UINT item);
// Gives the skinned controls a pointer of their own for a test's scope (away from everything
// until PostCoolClick moves it).
class SkinPointerScope
{
public:
    SkinPointerScope();
    ~SkinPointerScope();
};
// Dispatches queued messages for that long (no real waiting beyond the queue).
void Pump(DWORD ms = 50);
// The colour of the screen at (x, y) of the window and of the memory picture it copies.
COLORREF ScreenAt(HWND window, int x, int y);
// Screenshot of a window into the program's "shots" folder.
void Shot(HWND window, const char* name);
// Colours compare within a small tolerance per channel (the display may round).
bool NearColour(COLORREF a, COLORREF b, int tolerance = 8);

// Runs f with each table dialog once it is initialised (modal dialogs are driven from it).
class DialogObserverScope
{
public:
    explicit DialogObserverScope(std::function<void(HWND, UINT)> f);
    ~DialogObserverScope();

private:
    TableDialogObserver m_previous;
};
