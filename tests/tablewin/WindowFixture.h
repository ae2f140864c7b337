// What the table-window tests share: the generated theme loaded from a private copy, the
// recording frame with that theme, a recording owner window, result-message fixtures and
// screenshots of windows into the build folder.
#pragma once

#include "afxwin.h"

#include <string>
#include <vector>

#include "rules/JudgeRecords.h"
#include "support/RecordingFrame.h"
#include "table/GameTheme.h"

namespace tablewin
{

// The generated default theme, loaded once for the test program (1280 x 960 layout).
CGameTheme* TestTheme();
// Lays the test theme out for another window size, as the frame does when it is resized: a
// change of size class loads that class's pictures. Tests that change it put it back.
bool RelayoutTestTheme(int width, int height);
// Switches the test theme to the pictures of felt `skin` (0-3), as the skin chooser does.
bool UseTestThemeFolder(int skin);

// An owner window (the table frame's place) that records the commands it gets; a visible one
// lies in the lower right of the screen, a hidden one at the top left.
class COwnerWnd : public CWnd
{
public:
    BOOL CreateOwner(BOOL visible = TRUE);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    std::vector<UINT> commands;
};

// The recording frame with the test theme and four players, installed for the scope.
struct WindowFrame
{
    WindowFrame();
    CRecordingFrame frame;
    FrameServicesScope scope;
};

// The result message 0xB008: chair `winner` wins a pure hand of five groups (one exposed
// chow, a concealed kong among them) by self-draw; the others lose.
std::vector<BYTE> ResultFixture(int winner);
// The win record inside a result message.
WinInfo* WinOf(std::vector<BYTE>& message, int chair);

// Saves what the window shows on the screen as bin\screens\<name>.bmp.
bool SaveWindowShot(CWnd* window, const char* name);
// The colour of a pixel of the window as shown on the screen.
COLORREF ScreenPixel(CWnd* window, int x, int y);

} // namespace tablewin
