// The player's tour: the real PEXA.exe started as the lobby starts it against the local table
// server (on a thread of the test), in automatic play, and the input a person gives it: mouse
// messages posted to its buttons and windows, and, where an X input tool is installed, real
// pointer input on the X display (caption drags, a window manager's restore).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/tableserver/TableServer.h"

namespace tour
{

// The local table server on a thread of the test.
class LocalTable
{
public:
    explicit LocalTable(const TableServerOptions& options);
    ~LocalTable();
    bool Start();
    USHORT port() const { return m_server.port(); }
    USHORT chatPort() const { return m_server.chatPort(); }
    int handsPlayed() const { return m_server.handsPlayed(); }
    void EndAfterHands(int hands) { m_server.EndAfterHands(hands); }
    int refusals() const { return m_server.refusals(); }
    void Join();

private:
    CTableServer m_server;
    std::thread m_thread;
};

// How the program is started.
struct ProgramOptions
{
    std::string folder;     // the program's folder (empty: the build's)
    bool autoPlay = true;   // automatic play until the server ends the game
    bool dialogSeam = true; // the game's dialogs logged and answered with `answer`; false: they
                            // stay open for the test to answer as a player does
    int answer = IDCANCEL;
    int pace = 25; // percent of the pauses between server messages (PEXA_TEST_PACE)
    // The launch record's no-opening-sound flag; the lobby sets it for a player who rejoins,
    // and the table then offers no ready button (automatic play readies without it).
    bool quiet = true;
    // The chat server's port of the launch record, on 127.0.0.1 (0: the record names a chat
    // server that is not there).
    USHORT chatPort = 0;
    // The launch record's seat ("1": the first chair, the first hand's banker).
    const char* seat = "2";
};

class Program
{
public:
    ~Program();
    // PEXA.exe from folder (empty: the build's) for a server on 127.0.0.1:port at chair 2, in
    // automatic play until the server ends the game, the game's dialogs answered with answer.
    bool Start(USHORT port, const std::string& folder = "", int answer = IDCANCEL);
    bool Start(USHORT port, const ProgramOptions& options);
    bool Running() const;
    // The table frame, once it is shown (NULL when it is not within the time).
    HWND Frame(DWORD waitMs = 90000);
    // Running, and the frame answers a message within five seconds.
    bool Answers();
    // Waits for the program to end; false when it still runs.
    bool WaitExit(DWORD ms, DWORD* code);
    // A visible top-level window of the program with that title or class (either NULL).
    HWND FindWindowOf(const char* title, const char* cls = NULL) const;
    // Every visible top-level window of the program of that class.
    std::vector<HWND> WindowsOf(const char* cls) const;
    std::string Log() const;
    std::string Boxes() const;
    // The log lines that report a failure ("" when none).
    std::string FailureLines() const;
    // The program's own folder of this run (its log and automatic play's screenshots).
    const std::string& WorkFolder() const { return m_work; }

private:
    PROCESS_INFORMATION m_pi = {};
    std::string m_work, m_folder;
    HWND m_frame = NULL;
};

// Waits until the condition holds, up to ms; the result of the last check.
bool WaitFor(const std::function<bool()>& condition, DWORD ms);
// A click as a person makes it, posted to the window: the pointer moved onto its centre, the
// button pressed and released.
void Click(HWND window);
// Posted click on the child control with that id.
bool ClickChild(HWND parent, int id);
// In the open skin chooser: opens its background tab and clicks style k once it shows, and
// clicks again, as a person does, while the click took no effect (the style not marked
// current and no loading window after twenty seconds), at most `clicks` times in all (one for a
// style the table is expected to refuse). False when the style could never be clicked.
bool PickStyleInChooser(Program& p, HWND chooser, int k, int clicks = 3);
// The whole screen as a PNG in the build's screens\tour folder: name.png.
void Shot(const std::string& name);
// The average colour of a square of the frame's client area around (x, y).
COLORREF AverageColour(HWND frame, int x, int y, int half = 6);
int ColourDistance(COLORREF a, COLORREF b);

// The felt colours of the four generated styles (tools/gen_theme).
extern const COLORREF kFelts[4];
// The felt the table shows at a grid of points over it: the felt most points show, where
// tiles, cartoons and windows leave the felt bare at many of them (-1: no felt is clearly seen,
// as on a black or half-drawn table).
int FeltOnScreen(HWND frame);
// A picture that is not there draws black: the window's middle, as the screen shows it, is not.
bool NotBlack(HWND window);
// Of a grid of points over the window's client area, as the screen shows it, the percentage
// that is black: a table not yet drawn at its new size shows black where it grew.
int BlackShare(HWND window);
// What a player sees of a window that opened: visible, of a sensible size, wholly inside the
// screen's work area, in front at its middle, and not black (its picture was drawn). "" when so, else what is wrong.
std::string WindowLooksWhole(HWND window);
// The screen's colours at a grid of points (every 16 pixels).
std::vector<COLORREF> ScreenGrid();
// Of the grid's points over the window, the percentage whose colour changed since `before`:
// a window that opened over the table and shows changes most of them.
int ScreenChanged(const std::vector<COLORREF>& before, HWND window);
// The screen's colours at a grid of 7 x 7 points over the window, from its top-left corner
// wherever it stands: what the screen shows of it.
std::vector<COLORREF> WindowOnScreen(HWND window);
// Of two such grids, the percentage of points of (nearly) the same colour.
int SameColours(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b);
// A screenshot named for the step (see Shot), its path printed to the test's output.
std::string StepShot(const std::string& name);

// The screen's size, "WIDTHxHEIGHT".
std::string ScreenSize();
// The tour's own screen (PEXA_OWN_SCREEN, "WIDTHxHEIGHT": scripts/wine-run gives the program an
// X server of that size and a Wine session of its own), or "" when it runs on the usual one.
std::string OwnScreen();

// The table's size classes: the small table (its "L" pictures, 1024 x 743) and the large one.
// Large: the frame's client area is of the large class.
bool LargeClass(HWND frame);
// The width of the control buttons' back picture of the felt's size class (default0's
// LCtrlButBack.png or CCtrlButBack.png in the build's folder); 0 when it cannot be read.
int ControlBackWidth(bool large);
// The control buttons 1-3 above the hand stand side by side, `width` apart (the back picture
// of the table's class); `lefts` gets their lefts in the frame.
bool ControlButtonsApart(HWND frame, int width, std::string* lefts);

// The X display's own tools (absent under the emulated 32-bit Wine, whose root has none).
bool HaveXTools();
// Starts xdotool with those arguments (the caller waits for what it does).
bool Xdo(const std::string& args);
// A window manager on the test's own X display (openbox); stopped by StopWindowManager.
bool StartWindowManager();
void StopWindowManager();
// What a shell command of the X display's own prints (xprop, xdotool), "" when it printed
// nothing within ms.
std::string XOutput(const std::string& command, DWORD ms = 20000);
// The window manager has windows among its own (the table is the one top-level window of the
// test's display a window manager would take).
bool Managed();
// The programs started from here on are managed by the display's window manager, as on a
// person's desktop (the suites keep windows unmanaged). Only for a test with a Wine session of
// its own (PEXA_OWN_SCREEN): the setting belongs to the session. False when it cannot be set.
bool ManageProgramWindows();
// Keys as a person presses them (xdotool key names, e.g. "Escape"): on the X display where its
// tool is, else posted to the frame, whose menu loop reads them too.
void PressKeys(HWND frame, const std::vector<std::pair<WPARAM, const char*>>& keys);
// A click on the caption's icon as a person makes it (posted where no X input tool is).
void ClickCaptionIcon(HWND frame);
// Quick clicks on the caption strip as a person's mouse makes them (three at once, and held 50,
// 100 and 150 ms), the pointer moving on after each: "" when the table stayed where it was
// after every one, else what moved it. A screenshot named from `tag` after them.
std::string QuickCaptionClicks(HWND frame, const std::string& tag);
// A window manager for as long as the object lives.
struct WindowManagerScope
{
    WindowManagerScope() : started(StartWindowManager()) {}
    ~WindowManagerScope() { StopWindowManager(); }
    bool started;
};

} // namespace tour

// The start of a case under a window manager that manages the program's windows as a person's
// desktop does (openbox, the case's own Wine session): skipped where the X display has no
// window manager and X input tool (the emulated 32-bit root). The manager runs while `scope`
// lives.
#define TOUR_UNDER_A_WINDOW_MANAGER(scope)                                                       \
    if (!::tour::HaveXTools())                                                                   \
        GTEST_SKIP() << "no window manager and X input tool here (the emulated 32-bit root has " \
                        "none): the 64-bit suite plays this";                                    \
    ASSERT_TRUE(::tour::ManageProgramWindows())                                                  \
        << "the window manager may manage the program only in a Wine session of the test's "     \
           "own (PEXA_OWN_SCREEN)";                                                              \
    ::tour::WindowManagerScope scope;                                                            \
    ASSERT_TRUE(scope.started) << "openbox did not start: error " << GetLastError();             \
    Sleep(2000)
