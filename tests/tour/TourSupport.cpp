/*
 * Runs the game program as a separate process against a table server on a thread of this one, and
 * judges it by its windows, its log and the pixels on the screen. Program::Start passes the test
 * settings through the environment and opens a work folder for the log. Frame then finds and keeps
 * the main window, which Answers depends on. Clicks and keys go out as posted messages or through
 * xdotool without waiting for an effect, so callers poll with WaitFor or sleep. The log and box
 * files live in the work folder and go with it when the Program is destroyed, so they must be read
 * before that.
 */
#include "TourSupport.h"

#include <stdio.h>
#include <stdlib.h>

#include <sstream>
#include <vector>

#include "../anim/FixtureTheme.h"
#include "../shell/ShellTestSupport.h"
#include "windows/SkinStyle.h"
#include "support/TestFiles.h"

namespace tour
{

LocalTable::LocalTable(const TableServerOptions& options) : m_server(options)
{
}

// The thread uses m_server and must have ended before the members are destroyed; a std::thread
// destroyed while still joinable would also end the whole test program. The join lasts until Run
// returns.
LocalTable::~LocalTable()
{
    Join();
}

// Listen is called on the caller's thread, so its failure comes back as false and no thread is
// left to join. Run starts once listening has succeeded.
bool LocalTable::Start()
{
    StartWinsock();
    if (!m_server.Listen())
        return false;
    m_thread = std::thread([this] { m_server.Run(); });
    return true;
}

void LocalTable::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

namespace
{

// Adds the outer quotes and escapes nothing, so a string holding a quote of its own would break
// the command line built from it.
std::string TourQuote(const std::string& s)
{
    return "\"" + s + "\"";
}

// The platform's stand-in controls (chat, avatar), registered once for this user.
void RegisterTourControls()
{
    static bool done = false;
    if (done)
        return;
    // Set before the launch, so a start that fails is not tried again by later programs of this
    // process.
    done = true;
    std::string exe = BinFolder() + "\\RegisterControls.exe";
    std::string line = TourQuote(exe);
    // CreateProcessA takes its command line as a writable buffer, hence the copy with its own
    // closing zero in place of c_str().
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(exe.c_str(), text.data(), NULL, NULL, FALSE, 0, NULL, BinFolder().c_str(),
                        &si, &pi))
        return;
    // Registration has to be over before the game program looks for the controls; after a minute
    // the tour goes on regardless.
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// What FindTopLevel looks for and what it found. A null title or class matches any window of the
// process, and found stays NULL when nothing fits.
struct FindData
{
    DWORD pid;
    const char* title;
    const char* cls;
    HWND found;
};

// Returning FALSE ends EnumWindows, so the first visible match in its order wins. The process id
// is compared first, which keeps the windows of tours running side by side out of the result.
BOOL CALLBACK FindTopLevel(HWND w, LPARAM p)
{
    FindData* d = reinterpret_cast<FindData*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != d->pid || !IsWindowVisible(w))
        return TRUE;
    char text[256] = "", cls[256] = "";
    GetWindowTextA(w, text, sizeof(text));
    GetClassNameA(w, cls, sizeof(cls));
    if ((!d->title || strcmp(text, d->title) == 0) && (!d->cls || strcmp(cls, d->cls) == 0))
    {
        d->found = w;
        return FALSE;
    }
    return TRUE;
}

// Starts a program of the X display (a Unix program: Wine starts those too, without a process
// handle to wait on: the callers wait for what the program does).
bool StartUnix(const char* path, const std::string& args)
{
    std::string line = std::string(path) + " " + args;
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    std::string exe = std::string("Z:") + path;
    for (char& c : exe)
        if (c == '/')
            c = '\\';
    if (!CreateProcessA(exe.c_str(), text.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
    {
        fprintf(stderr, "%s did not start (error %lu)\n", path, (unsigned long)GetLastError());
        return false;
    }
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    return true;
}

// Expects an absolute Unix path. It asks for the attributes alone, so a folder counts as there
// too.
bool FileThere(const char* unixPath)
{
    std::string p = std::string("Z:") + unixPath;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The settings' name of this test program's tours.
std::string TourProfile()
{
    return "PEXAtour" + std::to_string(GetCurrentProcessId());
}

} // namespace

// The process is ended and waited for before its work folder is removed, because a running program
// may still hold its log open there. Exit code 99 marks a program that was stopped here and did
// not leave by itself.
Program::~Program()
{
    if (m_pi.hProcess)
    {
        if (Running())
        {
            TerminateProcess(m_pi.hProcess, 99);
            WaitForSingleObject(m_pi.hProcess, 5000);
        }
        CloseHandle(m_pi.hThread);
        CloseHandle(m_pi.hProcess);
    }
    if (!m_work.empty())
        RemoveFolder(m_work);
    RemoveTestProfile(TourProfile());
}

// Short form for tours that choose just the folder and the answer to dialogs; the other options
// keep their defaults.
bool Program::Start(USHORT port, const std::string& folder, int answer)
{
    ProgramOptions o;
    o.folder = folder;
    o.answer = answer;
    return Start(port, o);
}

// The child gets its settings by inheriting this process's environment, so they are set just
// before CreateProcessA and removed right after it. Use one Program per run: a second Start would
// overwrite the process handles and the work folder that the destructor has to release.
bool Program::Start(USHORT port, const ProgramOptions& o)
{
    RegisterTourControls();
    // Every tour starts on the first felt, whatever an earlier program saved. The tours run
    // side by side in one Wine prefix, and each picks felts: the program keeps its settings
    // under a name of this test program's own (the test seams' profile), not the player's.
    const std::string profile = TourProfile();
    SeedTestProfile(profile);
    m_folder = o.folder.empty() ? BinFolder() : o.folder;
    m_work = MakeTempFolder("tour");
    // Has to list every variable set below, since the loop after the launch clears exactly these.
    // One left out would reach the next program: a tour without autoPlay would inherit
    // PEXA_AUTOPLAY from the tour before it.
    const char* names[] = {"PEXA_TEST_SEAMS",     "PEXA_TEST_LOG",       "PEXA_TEST_BOXLOG",
                           "PEXA_TEST_BOXANSWER", "PEXA_AUTOPLAY",       "PEXA_AUTOPLAY_SHOTS",
                           "PEXA_TEST_PACE",      "PEXA_TEST_PROFILE"};
    SetEnvironmentVariableA("PEXA_TEST_SEAMS", "1");
    SetEnvironmentVariableA("PEXA_TEST_PROFILE", profile.c_str());
    SetEnvironmentVariableA("PEXA_TEST_LOG", (m_work + "\\pexa.log").c_str());
    if (o.dialogSeam)
    {
        SetEnvironmentVariableA("PEXA_TEST_BOXLOG", (m_work + "\\boxes.txt").c_str());
        SetEnvironmentVariableA("PEXA_TEST_BOXANSWER", std::to_string(o.answer).c_str());
    }
    if (o.autoPlay)
    {
        SetEnvironmentVariableA("PEXA_AUTOPLAY", "0");
        SetEnvironmentVariableA("PEXA_AUTOPLAY_SHOTS", m_work.c_str());
    }
    SetEnvironmentVariableA("PEXA_TEST_PACE", std::to_string(o.pace).c_str());
    std::string exe = m_folder + "\\" + kTestProgram;
    std::string command = TourQuote(exe);
    std::vector<std::string> args = LaunchArgs(port, o.seat, o.quiet ? "1" : NULL);
    // Overwrites two arguments by position, so LaunchArgs must return at least eleven entries and
    // keep the chat address and port at places 9 and 10.
    if (o.chatPort)
    {
        args[9] = "127.0.0.1";
        args[10] = std::to_string(o.chatPort);
    }
    for (const std::string& a : args)
        command += " " + TourQuote(a);
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    BOOL ok = CreateProcessA(exe.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, m_folder.c_str(),
                             &si, &m_pi);
    for (const char* name : names)
        SetEnvironmentVariableA(name, NULL);
    return ok != FALSE;
}

// A wait of zero milliseconds just asks: a timeout means the process has not ended. The handle
// stays open after the exit, so this and WaitExit still work then.
bool Program::Running() const
{
    return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

HWND Program::Frame(DWORD waitMs)
{
    // The handle is kept while its window exists; once that window is gone, the search starts
    // again. The wait also stops when the program ends, so an early exit returns NULL without
    // using up waitMs.
    if (m_frame && IsWindow(m_frame))
        return m_frame;
    // The frame's title is string 100 of the resource DLL.
    WaitFor([&] { return (m_frame = FindWindowOf("霁岭麻将")) != NULL || !Running(); }, waitMs);
    return m_frame;
}

// Needs an earlier successful call of Frame; without a known window it returns false at once.
bool Program::Answers()
{
    // A program busy laying the table out again (a change of size class loads the theme's
    // pictures anew: many seconds under the emulated 32-bit Wine) answers late, not never: it
    // is waited for while it runs, up to a minute.
    const DWORD start = GetTickCount();
    while (Running() && m_frame && IsWindow(m_frame))
    {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutA(m_frame, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0)
            return true;
        // Checked between attempts of up to 5 seconds each, so the answer false can come as late
        // as 65 seconds after the start. The unsigned difference stays right when the tick count
        // wraps around.
        if (GetTickCount() - start >= 60000)
            return false;
    }
    return false;
}

// False means still running after ms, or not started at all, and leaves code untouched. The
// handles stay open for the destructor.
bool Program::WaitExit(DWORD ms, DWORD* code)
{
    if (!m_pi.hProcess || WaitForSingleObject(m_pi.hProcess, ms) != WAIT_OBJECT_0)
        return false;
    if (code)
        GetExitCodeProcess(m_pi.hProcess, code);
    return true;
}

HWND Program::FindWindowOf(const char* title, const char* cls) const
{
    FindData d = {m_pi.dwProcessId, title, cls, NULL};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&d));
    return d.found;
}

namespace
{
// The search of WindowsOf: unlike FindData it gathers all matches and needs a class name.
struct AllOfClass
{
    DWORD pid;
    const char* cls;
    std::vector<HWND> found;
};

// Returns TRUE even after a match so that EnumWindows goes through to the end.
BOOL CALLBACK CollectOfClass(HWND w, LPARAM p)
{
    AllOfClass* a = reinterpret_cast<AllOfClass*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char name[64] = "";
    GetClassNameA(w, name, sizeof(name));
    if (pid == a->pid && IsWindowVisible(w) && strcmp(name, a->cls) == 0)
        a->found.push_back(w);
    return TRUE;
}
} // namespace

std::vector<HWND> Program::WindowsOf(const char* cls) const
{
    AllOfClass all = {m_pi.dwProcessId, cls, {}};
    EnumWindows(CollectOfClass, reinterpret_cast<LPARAM>(&all));
    return all.found;
}

std::string Program::Log() const
{
    return ReadFileText(m_work + "\\pexa.log");
}

// The program is told of this file only when it was started with dialogSeam.
std::string Program::Boxes() const
{
    return ReadFileText(m_work + "\\boxes.txt");
}

// The search minds upper and lower case: a line with "failed" or "Error" is taken, one with just
// "Failed" or "error" is not.
std::string Program::FailureLines() const
{
    std::istringstream in(Log());
    std::string line, out;
    for (;;)
    {
        if (!std::getline(in, line))
            break;
        if (line.find("failed") != std::string::npos || line.find("Error") != std::string::npos ||
            line.find("refused") != std::string::npos)
            out += line + "\n";
    }
    return out;
}

// The condition is tested before the first sleep and once more when the time is up, so ms = 0
// still tests it and a state reached during the last sleep counts. It may run many times, so one
// with side effects, such as a click, has to return true as soon as it has acted.
bool WaitFor(const std::function<bool()>& condition, DWORD ms)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        if (condition())
            return true;
        if (GetTickCount() - start >= ms)
            return condition();
        MSG msg;
        // Messages of this thread are handled while waiting; otherwise a window owned by the test
        // would stand still and could hold up a program that sends it a message.
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(100);
    }
}

// Posts to the middle of the client area, (50, 20) for one of 100 x 40. Posting returns at once,
// so a click that opens a modal dialog does not block the test; the real pointer stays where it
// is.
void Click(HWND window)
{
    RECT r;
    GetClientRect(window, &r);
    LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    PostMessageA(window, WM_MOUSEMOVE, 0, at);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(window, WM_LBUTTONUP, 0, at);
}

// A posted click would reach a disabled or hidden button as well, so both are refused here, as a
// player could not press them. True means the click was posted, not that it took effect.
bool ClickChild(HWND parent, int id)
{
    HWND child = GetDlgItem(parent, id);
    if (!child || !IsWindowVisible(child) || !IsWindowEnabled(child))
        return false;
    Click(child);
    return true;
}

// Chooses style k, counted from 0, with at most the given number of clicks. True after a click
// does not prove that the style was taken: callers check the result themselves.
bool PickStyleInChooser(Program& p, HWND chooser, int k, int clicks)
{
    const int tab = SKINSTYLE_TAB_BACK, style = SKINSTYLE_BACK_FIRST + k;
    ClickChild(chooser, tab); // disabled when its tab is open already
    bool clicked = false;
    for (int attempt = 0; attempt < clicks; ++attempt)
    {
        HWND button = NULL;
        // Waits until the button can be clicked, then clicks it once. If a minute passes without
        // that, an earlier click or a greyed button counts as the style being chosen.
        if (!WaitFor([&] { return ClickChild(chooser, style); }, 60000))
        {
            button = GetDlgItem(chooser, style);
            // Already current: marked by being greyed.
            return clicked || (button && IsWindowVisible(button) && !IsWindowEnabled(button));
        }
        clicked = true;
        button = GetDlgItem(chooser, style);
        // An effect is the button turning grey or the loading window showing. The last permitted
        // click is not waited on, so with clicks = 1 the function returns right after it.
        if (attempt + 1 == clicks ||
            WaitFor([&] { return !IsWindowEnabled(button) || p.FindWindowOf(NULL, "LOADING_WND"); },
                    20000))
            return true;
        printf("[ tour     ] style %d: the click took no effect; again\n", k);
    }
    return clicked;
}

// CreateDirectoryA makes one level at a time, so the parent comes first; its failure on a folder
// that exists already does no harm. The picture covers the whole primary screen, with whatever
// lies over the table.
void Shot(const std::string& name)
{
    std::string folder = BinFolder() + "\\screens";
    CreateDirectoryA(folder.c_str(), NULL);
    folder += "\\tour";
    CreateDirectoryA(folder.c_str(), NULL);
    HDC screen = GetDC(NULL);
    fixture::SavePng(screen, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                     (folder + "\\" + name + ".png").c_str());
    ReleaseDC(NULL, screen);
}

// Takes client coordinates and averages a square of 2 * half + 1 pixels a side, 49 pixels for half
// = 3, so that a fine pattern counts as its mean colour. Pixels that cannot be read are left out;
// with none left the result is CLR_INVALID.
COLORREF AverageColour(HWND frame, int x, int y, int half)
{
    POINT p = {x, y};
    ClientToScreen(frame, &p);
    HDC screen = GetDC(NULL);
    long r = 0, g = 0, b = 0, n = 0;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx)
        {
            COLORREF c = GetPixel(screen, p.x + dx, p.y + dy);
            if (c == CLR_INVALID)
                continue;
            r += GetRValue(c);
            g += GetGValue(c);
            b += GetBValue(c);
            ++n;
        }
    ReleaseDC(NULL, screen);
    return n ? RGB(r / n, g / n, b / n) : CLR_INVALID;
}

// Sum of the three channel differences, from 0 to 765: RGB(36, 110, 64) and RGB(34, 84, 128) are 2
// + 26 + 64 = 92 apart. CLR_INVALID has all its colour bits set and so compares like white, far
// from black.
int ColourDistance(COLORREF a, COLORREF b)
{
    return abs((int)GetRValue(a) - (int)GetRValue(b)) + abs((int)GetGValue(a) - (int)GetGValue(b)) +
           abs((int)GetBValue(a) - (int)GetBValue(b));
}

// The index here is the number FeltOnScreen returns. The closest pairs, 0 with 3 and 1 with 3, are
// just 50 apart, so any change to a colour has to be weighed against the limit used there.
const COLORREF kFelts[4] = {RGB(36, 110, 64), RGB(34, 84, 128), RGB(120, 36, 44),
                            RGB(40, 104, 104)};

int FeltOnScreen(HWND frame)
{
    RECT r;
    GetClientRect(frame, &r);
    int votes[4] = {0, 0, 0, 0};
    for (int x : {20, 35, 50, 65, 80})
        for (int y : {25, 40, 55, 70})
        {
            // Each point votes for the felt nearest to its colour, when one is near.
            COLORREF c = AverageColour(frame, r.right * x / 100, r.bottom * y / 100, 3);
            // Starts as the limit and shrinks with each nearer felt: a point 60 or more from all
            // four has no vote. Since two felts may both lie within 60 of a point, the nearest has
            // to be sought, not the first that fits.
            int nearest = -1, distance = 60;
            for (int k = 0; k < 4; ++k)
                if (ColourDistance(c, kFelts[k]) < distance)
                {
                    nearest = k;
                    distance = ColourDistance(c, kFelts[k]);
                }
            if (nearest >= 0)
                ++votes[nearest];
        }
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (votes[k] > votes[best])
            best = k;
    // The winner needs more than twice the votes of any other felt: 11 against 5 passes, 10
    // against 5 gives -1. With no votes at all 0 >= 0 holds, which gives -1 too. At least 4 of the
    // 20 points must have voted for it.
    for (int k = 0; k < 4; ++k)
        if (k != best && votes[k] * 2 >= votes[best])
            return -1;
    return votes[best] >= 4 ? best : -1;
}

bool NotBlack(HWND window)
{
    RECT r;
    GetClientRect(window, &r);
    HWND root = GetAncestor(window, GA_ROOT);
    POINT p = {r.right / 2, r.bottom / 2};
    // AverageColour expects client coordinates of the window it is given, so the middle is first
    // carried over from the child to its top-level window.
    MapWindowPoints(window, root, &p, 1);
    return ColourDistance(AverageColour(root, p.x, p.y, 2), RGB(0, 0, 0)) > 40;
}

// Percentage of black among 15 x 15 = 225 points inside the client area, so 45 black points give
// 20. A missing or empty window counts as wholly black.
int BlackShare(HWND window)
{
    RECT r;
    if (!window || !GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0)
        return 100;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(NULL);
    int black = 0, all = 0;
    for (int j = 1; j < 16; ++j)
        for (int i = 1; i < 16; ++i, ++all)
        {
            const COLORREF c =
                GetPixel(screen, origin.x + r.right * i / 16, origin.y + r.bottom * j / 16);
            black += ColourDistance(c, RGB(0, 0, 0)) < 24 ? 1 : 0;
        }
    ReleaseDC(NULL, screen);
    return black * 100 / all;
}

// Returns "" when the window passes every check, otherwise the reason of the first that fails. The
// later checks build on the earlier ones: the grids need a real size, and the pixels say something
// about this window only when nothing lies over it.
std::string WindowLooksWhole(HWND window)
{
    if (!window || !IsWindow(window) || !IsWindowVisible(window))
        return "not shown";
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    char text[160];
    if (w < 40 || h < 40)
    {
        snprintf(text, sizeof(text), "only %d x %d", w, h);
        return text;
    }
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Right and bottom are exclusive, so a window flush with the edge passes: with a work area
    // 1024 wide, a right side of 1024 is inside and 1025 is not.
    if (r.left < work.left || r.top < work.top || r.right > work.right || r.bottom > work.bottom)
    {
        snprintf(text, sizeof(text),
                 "(%ld,%ld)-(%ld,%ld) is not inside the work area (%ld,%ld)-(%ld,%ld)",
                 (long)r.left, (long)r.top, (long)r.right, (long)r.bottom, (long)work.left,
                 (long)work.top, (long)work.right, (long)work.bottom);
        return text;
    }
    // Its shape lets it show: of a grid of points over it, most lie in its window region
    // (a region cut from a picture's key colour leaves only the corners out).
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    // ERROR means that the window has no region and shows its full rectangle. A region is measured
    // from the window's own corner, so the points carry no screen offset. Of 49 points at least 25
    // must lie inside.
    if (GetWindowRgn(window, shape) != ERROR)
    {
        int inside = 0, all = 0;
        for (int x = 1; x < 8; ++x)
            for (int y = 1; y < 8; ++y, ++all)
                inside += PtInRegion(shape, w * x / 8, h * y / 8) ? 1 : 0;
        if (inside * 2 < all)
        {
            DeleteObject(shape);
            snprintf(text, sizeof(text), "its window region shows only %d of %d points", inside,
                     all);
            return text;
        }
    }
    DeleteObject(shape);
    // In front: no window above it covers its middle (its own pop-ups aside, and its owner:
    // an owned window shows above its owner, whatever order the window list keeps; whether it
    // shows at all the caller sees on the screen, ScreenChanged).
    POINT middle = {r.left + w / 2, r.top + h / 2};
    // GW_HWNDPREV walks towards the front, so the loop sees just the windows above this one.
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    {
        if (!IsWindowVisible(above))
            continue;
        // Climbs the owners of the window above; ending at our window makes it one of its pop-ups,
        // at any depth. The loop after it climbs from our window to find whether the one above is
        // among its owners.
        HWND owner = above;
        while (owner && owner != window)
            owner = GetWindow(owner, GW_OWNER);
        bool ownsIt = false;
        for (HWND o = GetWindow(window, GW_OWNER); o && !ownsIt; o = GetWindow(o, GW_OWNER))
            ownsIt = o == above;
        RECT ar;
        if (owner == window || ownsIt || !GetWindowRect(above, &ar) || !PtInRect(&ar, middle))
            continue;
        HRGN cut = CreateRectRgn(0, 0, 0, 0);
        // A shaped window covers the middle only where its region reaches; one without a region
        // covers its whole rectangle.
        const bool outside = GetWindowRgn(above, cut) != ERROR &&
                             !PtInRegion(cut, middle.x - ar.left, middle.y - ar.top);
        DeleteObject(cut);
        if (outside)
            continue;
        char title[64] = "", cls[64] = "";
        GetWindowTextA(above, title, sizeof(title));
        GetClassNameA(above, cls, sizeof(cls));
        char line[512];
        snprintf(
            line, sizeof(line),
            "covered at its middle (%ld,%ld) by the window %p \"%s\" (%s) (%ld,%ld)-(%ld,%ld); "
            "it is %p, owned by %p",
            (long)middle.x, (long)middle.y, (void*)above, title, cls, (long)ar.left, (long)ar.top,
            (long)ar.right, (long)ar.bottom, (void*)window, (void*)GetWindow(window, GW_OWNER));
        return line;
    }
    // Drawn: of a grid of points over it, most are not black.
    HDC screen = GetDC(NULL);
    int black = 0, points = 0;
    for (int x = 1; x < 8; ++x)
        for (int y = 1; y < 8; ++y)
        {
            COLORREF c = GetPixel(screen, r.left + w * x / 8, r.top + h * y / 8);
            ++points;
            if (c != CLR_INVALID && ColourDistance(c, RGB(0, 0, 0)) < 24)
                ++black;
        }
    ReleaseDC(NULL, screen);
    // 25 black points of 49 are reported, 24 are not. Unreadable points stay in the total but do
    // not count as black.
    if (black * 2 > points)
    {
        snprintf(text, sizeof(text), "%d of %d points black", black, points);
        return text;
    }
    return "";
}

// Row by row, one pixel in every 16 each way: 64 x 48 = 3072 colours on a screen of 1024 x 768.
// ScreenChanged works out each place from the index, so step and order must stay the same in both.
std::vector<COLORREF> ScreenGrid()
{
    std::vector<COLORREF> grid;
    HDC screen = GetDC(NULL);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    for (int y = 0; y < cy; y += 16)
        for (int x = 0; x < cx; x += 16)
            grid.push_back(GetPixel(screen, x, y));
    ReleaseDC(NULL, screen);
    return grid;
}

// A 7 x 7 grid over the window, read from the screen and so including anything that lies over it.
// Without a window it is empty, which SameColours rates as 0.
std::vector<COLORREF> WindowOnScreen(HWND window)
{
    std::vector<COLORREF> grid;
    RECT r;
    if (!window || !GetWindowRect(window, &r))
        return grid;
    HDC screen = GetDC(NULL);
    const int w = r.right - r.left, h = r.bottom - r.top;
    for (int j = 1; j < 8; ++j)
        for (int i = 1; i < 8; ++i)
            grid.push_back(GetPixel(screen, r.left + w * i / 8, r.top + h * j / 8));
    ReleaseDC(NULL, screen);
    return grid;
}

// Percentage of matching points, rounded down: 48 of 49 give 97. Grids of different sizes, or
// empty ones, give 0 and not an error.
int SameColours(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i)
        same += ColourDistance(a[i], b[i]) < 24 ? 1 : 0;
    return (int)(same * 100 / a.size());
}

// Percentage of the grid points within the window's rectangle that differ from a ScreenGrid taken
// earlier at the same screen size; 0 when no point falls inside.
int ScreenChanged(const std::vector<COLORREF>& before, HWND window)
{
    RECT r;
    if (!GetWindowRect(window, &r))
        return 0;
    const std::vector<COLORREF> now = ScreenGrid();
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    // Rounded up, as ScreenGrid also takes a last partial step: a width of 1366 gives 86 columns.
    // Index 90 is then column 4 of row 1, the pixel (64, 16).
    const int columns = (cx + 15) / 16;
    int inside = 0, changed = 0;
    for (size_t i = 0; i < now.size() && i < before.size(); ++i)
    {
        const int x = (int)(i % columns) * 16, y = (int)(i / columns) * 16;
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            continue;
        ++inside;
        if (ColourDistance(now[i], before[i]) > 30)
            ++changed;
    }
    return inside ? changed * 100 / inside : 0;
}

std::string StepShot(const std::string& name)
{
    Shot(name);
    const std::string path = BinFolder() + "\\screens\\tour\\" + name + ".png";
    printf("[ tour     ] screenshot %s\n", path.c_str());
    // Flushed so that the path is in the output even if the test program ends abruptly afterwards.
    fflush(stdout);
    return path;
}

std::string ScreenSize()
{
    return std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
           std::to_string(GetSystemMetrics(SM_CYSCREEN));
}

std::string OwnScreen()
{
    const char* own = getenv("PEXA_OWN_SCREEN");
    return own ? own : "";
}

// Both measures must be reached: a client area 1366 wide but less than 971 high is still the small
// class.
bool LargeClass(HWND frame)
{
    RECT r;
    GetClientRect(frame, &r);
    return r.right >= 1240 && r.bottom >= 971;
}

namespace
{
// The width of a PNG file (its header's), 0 when it is not one.
int PngWidth(const std::string& path)
{
    const std::string bytes = ReadFileText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return 0;
    // The PNG signature takes 8 bytes and the header chunk's length and type 8 more, so the width
    // starts at byte 16, high byte first: 00 00 01 2C is 300.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data()) + 16;
    return (int)((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
}
} // namespace

// The width is read from the size class's own picture, so the distance expected by a test follows
// the theme without a constant to keep in step.
int ControlBackWidth(bool large)
{
    return PngWidth(BinFolder() + "\\default0\\" + (large ? "C" : "L") + "CtrlButBack.png");
}

// The left edges must lie exactly width apart, so a gap or an overlap of one pixel fails: for 60,
// "400 460 520" passes. lefts must not be null; it is filled in either case for the caller's
// message.
bool ControlButtonsApart(HWND frame, int width, std::string* lefts)
{
    const int kPass = 170; // the control buttons 1-3: pass, win, ready declaration
    RECT b[3] = {};
    lefts->clear();
    for (int i = 0; i < 3; ++i)
    {
        GetWindowRect(GetDlgItem(frame, kPass + i), &b[i]);
        POINT p = {b[i].left, b[i].top};
        ScreenToClient(frame, &p);
        *lefts += (i ? " " : "") + std::to_string(p.x);
    }
    return b[1].left - b[0].left == width && b[2].left - b[1].left == width;
}

bool HaveXTools()
{
    return FileThere("/usr/bin/xdotool") && FileThere("/usr/bin/openbox");
}

// True means that xdotool was started, not that it is done; callers sleep before they look at the
// result or send more.
bool Xdo(const std::string& args)
{
    return StartUnix("/usr/bin/xdotool", args);
}

// Runs a shell command and returns its output, errors included, or "" when the shell does not
// start. The command sits inside double quotes and must hold none itself. Process id and serial
// number give each call its own file.
std::string XOutput(const std::string& command, DWORD ms)
{
    static int serial = 0;
    const std::string file = "/tmp/pexa-tour-x-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++serial);
    std::string windowsPath = "Z:" + file;
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    // Written under another name and renamed once whole.
    if (!StartUnix("/bin/sh", "-c \"" + command + " >" + file + ".part 2>&1; mv " + file +
                                  ".part " + file + "\""))
        return std::string();
    std::string out;
    // The final name appears through mv after the command has ended, so a file that exists is
    // complete and no half-written output is read.
    WaitFor([&] { return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES; }, ms);
    out = ReadFileText(windowsPath);
    DeleteFileA(windowsPath.c_str());
    return out;
}

// A window manager following the EWMH standard keeps this list on the root window; without the
// property xprop prints no "window id".
bool Managed()
{
    return XOutput("xprop -root _NET_CLIENT_LIST").find("window id") != std::string::npos;
}

// The setting belongs to the user's whole Wine prefix and not to one program, so it is written
// only when the tour has a screen of its own.
bool ManageProgramWindows()
{
    if (OwnScreen().empty())
        return false;
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, NULL, 0, KEY_SET_VALUE,
                        NULL, &key, NULL) != ERROR_SUCCESS)
        return false;
    // The size of 2 counts the closing zero, as a REG_SZ value requires.
    const bool set =
        RegSetValueExA(key, "Managed", 0, REG_SZ, (const BYTE*)"Y", 2) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// Each pair names one key twice, as a virtual key code for the posted message and as xdotool's
// name, and both must mean the same key. xdotool types into the window that has the focus, which
// need not be frame.
void PressKeys(HWND frame, const std::vector<std::pair<WPARAM, const char*>>& keys)
{
    for (const auto& k : keys)
    {
        if (HaveXTools())
            Xdo(std::string("key ") + k.second);
        else
        {
            PostMessageA(frame, WM_KEYDOWN, k.first, 0);
            PostMessageA(frame, WM_KEYUP, k.first, 0);
        }
        // Neither way waits for the key to be handled; the pause keeps the keys in order.
        Sleep(400);
    }
}

// The icon is hit 8 pixels in from the window's corner. Non-client mouse messages carry screen
// coordinates, unlike the client ones in Click.
void ClickCaptionIcon(HWND frame)
{
    RECT fr;
    GetWindowRect(frame, &fr);
    const int x = fr.left + 8, y = fr.top + 8;
    if (HaveXTools())
    {
        char args[96];
        snprintf(args, sizeof(args), "mousemove %d %d sleep 0.3 click 1", x, y);
        Xdo(args);
    }
    else
    {
        PostMessageA(frame, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(x, y));
        PostMessageA(frame, WM_NCLBUTTONUP, HTSYSMENU, MAKELPARAM(x, y));
    }
}

// Needs xdotool, as there is no fallback to posted messages. Returns "" when no click moved the
// table, otherwise one phrase for each click that did.
std::string QuickCaptionClicks(HWND frame, const std::string& tag)
{
    std::string moved;
    // Milliseconds the button is held; 0 uses xdotool's plain click. 50 is printed with three
    // digits as "sleep 0.050", so values must stay below 1000.
    for (int held : {0, 0, 0, 50, 100, 150})
    {
        RECT before;
        GetWindowRect(frame, &before);
        const int x = before.left + 300, y = before.top + 8;
        char args[160];
        if (held == 0)
            snprintf(args, sizeof(args), "mousemove %d %d sleep 0.3 click 1", x, y);
        else
            snprintf(args, sizeof(args),
                     "mousemove %d %d sleep 0.3 mousedown 1 sleep 0.%03d mouseup 1", x, y, held);
        Xdo(args);
        // Xdo returns while xdotool is still in its own 0.3 second pause, so the wait has to cover
        // the click as well as the program's reaction.
        Sleep(1500);
        // The pointer goes on, as a person's hand does after a click.
        snprintf(args, sizeof(args), "mousemove %d %d sleep 0.3 mousemove %d %d", x + 150, y + 120,
                 x + 300, y + 240);
        Xdo(args);
        Sleep(1500);
        RECT after;
        GetWindowRect(frame, &after);
        if (after.left == before.left && after.top == before.top)
            continue;
        char what[160];
        snprintf(what, sizeof(what),
                 "a click held %d ms moved the table from (%ld, %ld) to (%ld, %ld); ", held,
                 before.left, before.top, after.left, after.top);
        moved += what;
        Shot(tag + "-caption-click-moved-the-table");
        // A move the window manager started ends at the next click; the table goes back for
        // the steps after this one.
        Xdo("click 1");
        Sleep(1000);
        SetWindowPos(frame, NULL, before.left, before.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Sleep(1000);
    }
    Shot(tag + "-caption-clicked");
    return moved;
}

// --replace takes over from a window manager that is already running. True means just that openbox
// was started; Managed tells when it has taken charge.
bool StartWindowManager()
{
    return StartUnix("/usr/bin/openbox", "--replace");
}

// --exit asks the running openbox to leave, and the pause gives it time to do so before the caller
// goes on.
void StopWindowManager()
{
    StartUnix("/usr/bin/openbox", "--exit");
    Sleep(1000);
}

} // namespace tour
