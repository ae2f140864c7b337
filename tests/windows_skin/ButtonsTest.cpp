// The cool button, the skinned bitmap button, the picture check box and hover button, and
// the picture-copy helpers.
#include "SkinTestSupport.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/image/HMMemBitmap.h"
#include "support/LogCapture.h"
#include "support/RecordingFrame.h"
#include "table/ImageDraw.h"
#include "windows/skin/CoolButton.h"
#include "windows/skin/DrawButton.h"
#include "windows/skin/SkinButton.h"

using namespace skintest;

namespace
{

const COLORREF MAGENTA = RGB(255, 0, 255);

class CCommandHost : public CHostWnd
{
public:
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return CHostWnd::OnCommand(wParam, lParam);
    }
};

// A strip of n frames of w x h, frame i filled with colours[i], magenta corners of 3 x 3.
HBITMAP MakeStrip(int n, int w, int h, const std::vector<COLORREF>& colours)
{
    HBITMAP bmp = SolidBitmap(n * w, h, 0);
    for (int i = 0; i < n; ++i)
    {
        FillIn(bmp, RECT{i * w, 0, (i + 1) * w, h}, colours[i % colours.size()]);
        FillIn(bmp, RECT{i * w, 0, i * w + 3, 3}, MAGENTA);
    }
    return bmp;
}

HFONT MakeLabelFont(int height)
{
    return ::CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, "宋体");
}

// First and last row (as first * 100 + last) holding a dark pixel among columns [x0, x1) and
// rows [0, h) of a window, -1 when none.
int LabelInkRows(HWND window, int x0, int x1, int h)
{
    ::UpdateWindow(window);
    HDC dc = ::GetWindowDC(window);
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
        for (int x = x0; x < x1; ++x)
        {
            COLORREF c = ::GetPixel(dc, x, y);
            if (c != CLR_INVALID && GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    ::ReleaseDC(window, dc);
    return first < 0 ? -1 : first * 100 + last;
}

// The same for a text drawn at (0, 0) in black on white with the given font (deleted here).
int InkRows(HFONT font, const char* text)
{
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 200, 40);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
    RECT all = {0, 0, 200, 40};
    ::FillRect(mem, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldFont = ::SelectObject(mem, font);
    ::SetBkMode(mem, TRANSPARENT);
    ::TextOutA(mem, 0, 0, text, (int)strlen(text));
    int first = -1, last = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
        {
            COLORREF c = ::GetPixel(mem, x, y);
            if (GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    ::SelectObject(mem, oldFont);
    ::SelectObject(mem, oldBmp);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::DeleteObject(font);
    return first < 0 ? -1 : first * 100 + last;
}

void Redraw(HWND h)
{
    ::RedrawWindow(h, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

} // namespace

TEST(CoolButton, ThreeStatesAndDisabledFromTheSkinStrip)
{
    CRecordingFrame frame;
    FrameServicesScope services(&frame);
    FakePointer pointer;
    CCommandHost host;
    ASSERT_TRUE(host.CreateHost(700, 400, 300, 120));
    CCoolButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 60, 40),
                              &host, 4001));
    ASSERT_TRUE(button.SetSkin(&host, 4001, "HMDLG_MsgBox", "IDOK", 701, 702, FALSE));
    RECT r;
    ::GetClientRect(button.m_hWnd, &r);
    EXPECT_EQ(r.right, 76); // one frame of the four
    EXPECT_EQ(r.bottom, 26);
    struct Look
    {
        const char* name;
        bool over, down, enabled;
        int frame;
    } looks[] = {
        {"normal", false, false, true, 0},
        {"hover", true, false, true, 1},
        {"pressed", true, true, true, 2},
        {"disabled", true, true, false, 3},
    };
    for (const Look& k : looks)
    {
        SCOPED_TRACE(k.name);
        pointer.pos = k.over ? CentreOf(button.m_hWnd) : POINT{-500, -500};
        pointer.down = k.down;
        button.EnableWindow(k.enabled);
        Redraw(button.m_hWnd);
        EXPECT_EQ(button.GetLastState(), k.frame);
        EXPECT_TRUE(
            Near(SkinPixel("btn_ok.bmp", k.frame * 76 + 10, 13), Probe(button.m_hWnd, 10, 13)));
        EXPECT_TRUE(Near(SkinPixel("btn_ok.bmp", k.frame * 76 + 8, 4), Probe(button.m_hWnd, 8, 4)));
    }
    button.EnableWindow(TRUE);
    Screenshot(host.m_hWnd, "cool_button_pressed");

    // Hover plays the hover sound once the pointer comes over it.
    pointer.pos = POINT{-500, -500};
    pointer.down = FALSE;
    Redraw(button.m_hWnd);
    frame.Clear();
    pointer.pos = CentreOf(button.m_hWnd);
    ::SendMessageA(button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(frame.Count("PlayResourceSound"), 1);
    EXPECT_EQ(frame.Last("PlayResourceSound").args[0], 701);
    EXPECT_EQ(::GetCapture(), button.m_hWnd);

    // A release over it posts the command; a release elsewhere does not.
    ::SendMessageA(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    pointer.pos = POINT{-500, -500};
    ::SendMessageA(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    Pump();
    EXPECT_EQ(host.commands, (std::vector<UINT>{4001}));
    EXPECT_NE(::GetCapture(), button.m_hWnd);
    host.DestroyWindow();
}

TEST(CoolButton, ShapedStripsPlainStripsAndTheDefaultPicture)
{
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(700, 540, 300, 80));
    struct Case
    {
        const char* section;
        const char* key;
        int width;
        bool shaped;
    } cases[] = {
        {"HMDLG_Wait", "IDCANCEL", 80, true},       // "0, btn_wait_cancel.bmp": five frames
        {"HMDLG_MsgBox", "IDNO", 76, false},        // from the shared section
        {"HMDLG_MsgBox", "NO_SUCH_KEY", 76, false}, // "dlgbutton.bmp"
    };
    UINT id = 4100;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.key);
        CCoolButton button;
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20),
                                  &host, ++id));
        EXPECT_TRUE(button.SetSkin(&host, id, k.section, k.key, 0, 0, FALSE));
        EXPECT_EQ(button.GetFrameWidth(), k.width);
        EXPECT_EQ(button.IsShaped(), k.shaped);
        HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
        bool hasRegion = ::GetWindowRgn(button.m_hWnd, rgn) != ERROR;
        EXPECT_EQ(hasRegion, k.shaped);
        if (hasRegion)
        {
            EXPECT_FALSE(::PtInRegion(rgn, 0, 0)); // the mask's rounded corner
            EXPECT_TRUE(::PtInRegion(rgn, 40, 14));
        }
        ::DeleteObject(rgn);
        button.DestroyWindow();
    }
    host.DestroyWindow();
}

// The strip from a bitmap resource of the resource module or of a given module, sized by
// SetSkin's rules; the alternate strip from a copy of a bitmap, drawn when switched on.
TEST(CoolButton, StripsFromResourcesAndTheAlternateStrip)
{
    char path[MAX_PATH];
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string folder(path);
    folder = folder.substr(0, folder.find_last_of("\\/") + 1);
    HMODULE res =
        ::LoadLibraryExA((folder + "PEXA_Res.dll").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, res);
    HBITMAP probe = (HBITMAP)::LoadImageA(res, MAKEINTRESOURCEA(29673), IMAGE_BITMAP, 0, 0, 0);
    ASSERT_NE(nullptr, probe);
    BITMAP bm;
    ::GetObject(probe, sizeof bm, &bm);
    ::DeleteObject(probe);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(700, 540, 300, 80));

    CCoolButton fromModule;
    ASSERT_TRUE(fromModule.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20),
                                  &host, 4301));
    EXPECT_TRUE(fromModule.SetSkinModule(&host, 4301, res, MAKEINTRESOURCEA(29673), 0, 0, FALSE));
    EXPECT_EQ(fromModule.GetFrameWidth(), (int)bm.bmWidth / 4);
    RECT r;
    ::GetClientRect(fromModule.m_hWnd, &r);
    EXPECT_EQ(r.bottom, bm.bmHeight);

    HINSTANCE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(res);
    CCoolButton fromResource, missing;
    ASSERT_TRUE(fromResource.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                    CRect(100, 10, 110, 20), &host, 4302));
    EXPECT_TRUE(
        fromResource.SetSkinResource(&host, 4302, MAKEINTRESOURCEA(29673), FALSE, 0, 0, FALSE));
    EXPECT_EQ(fromResource.GetFrameWidth(), (int)bm.bmWidth / 4);
    ASSERT_TRUE(missing.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(200, 10, 210, 20),
                               &host, 4303));
    {
        LogCapture log;
        EXPECT_FALSE(missing.SetSkinResource(&host, 4303, MAKEINTRESOURCEA(1), FALSE, 0, 0, FALSE));
        EXPECT_TRUE(log.Contains("does not load"));
    }
    AfxSetResourceHandle(saved);

    // The alternate strip is a copy: the caller's bitmap may go at once.
    HBITMAP strip = MakeStrip(4, 20, 20, {RGB(200, 0, 0)});
    EXPECT_TRUE(fromModule.SetAlternate(strip));
    ::DeleteObject(strip);
    EXPECT_FALSE(fromModule.SetAlternate((HBITMAP)NULL));
    fromModule.SetUseAlternate(TRUE);
    Redraw(fromModule.m_hWnd);
    EXPECT_TRUE(Near(RGB(200, 0, 0), Probe(fromModule.m_hWnd, 5, 5)));
    host.DestroyWindow();
    ::FreeLibrary(res);
}

TEST(SkinButton, StatesHoverAndFramesOfTheStrip)
{
    CCommandHost host;
    ASSERT_TRUE(host.CreateHost(700, 640, 300, 100));
    const std::vector<COLORREF> colours = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200),
                                           RGB(120, 120, 120)};
    HBITMAP strip = MakeStrip(4, 50, 30, colours);
    CSkinButton button;
    EXPECT_EQ(button.SetBitmap(strip, 4, 0, 0, NULL, NULL, 0), 0); // no window yet
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20),
                              &host, 4200));
    ASSERT_EQ(button.SetBitmap(strip, 4, 0, 250, NULL, NULL, 0), 1);
    RECT r;
    ::GetClientRect(button.m_hWnd, &r);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 30);
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(button.m_hWnd, rgn), ERROR);
    EXPECT_FALSE(::PtInRegion(rgn, 1, 1)); // magenta corner cut away
    EXPECT_TRUE(::PtInRegion(rgn, 25, 15));
    ::DeleteObject(rgn);

    Redraw(button.m_hWnd);
    EXPECT_TRUE(Near(colours[0], Probe(button.m_hWnd, 25, 15)));
    ::SendMessageA(button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(25, 15));
    EXPECT_TRUE(button.IsHover());
    EXPECT_TRUE(Near(colours[1], Probe(button.m_hWnd, 25, 15)));
    button.SetState(TRUE);
    Redraw(button.m_hWnd);
    EXPECT_TRUE(Near(colours[2], Probe(button.m_hWnd, 25, 15)));
    button.SetState(FALSE);
    ::SendMessageA(button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(200, 15));
    EXPECT_FALSE(button.IsHover());
    EXPECT_NE(::GetCapture(), button.m_hWnd);
    EXPECT_TRUE(Near(colours[0], Probe(button.m_hWnd, 25, 15)));
    // A press without a move before it starts hover too, with the hover cursor; the release
    // ends it.
    HCURSOR hand = ::LoadCursor(NULL, IDC_HAND);
    button.SetHoverCursor(hand);
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    ::SendMessageA(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 15));
    EXPECT_TRUE(button.IsHover());
    EXPECT_EQ(::GetCursor(), hand);
    ::SendMessageA(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(25, 15));
    EXPECT_FALSE(button.IsHover());
    EXPECT_NE(::GetCapture(), button.m_hWnd);
    button.SetHoverCursor(NULL);
    Pump(); // the click the release reported
    button.EnableWindow(FALSE);
    Redraw(button.m_hWnd);
    EXPECT_TRUE(Near(colours[3], Probe(button.m_hWnd, 25, 15)));
    Screenshot(host.m_hWnd, "skin_button_disabled");

    // An invalid entry changes none of the states; a valid set takes effect.
    const int badFirst[4] = {0, 1, 2, 3}, badCount[4] = {1, 1, 0, 1};
    button.SetStateFrames(badFirst, badCount);
    EXPECT_EQ(button.GetStateCount(2), 1);
    const int over[4] = {0, 1, 2, 3}, overCount[4] = {1, 1, 1, 2};
    button.SetStateFrames(over, overCount);
    EXPECT_EQ(button.GetStateCount(3), 1);
    const int first[4] = {3, 2, 1, 0}, count[4] = {1, 1, 1, 1};
    button.SetStateFrames(first, count);
    Redraw(button.m_hWnd);
    EXPECT_TRUE(Near(colours[0], Probe(button.m_hWnd, 25, 15))); // disabled shows frame 0

    // Eight frames: every state shows frame 0 until frames are assigned.
    HBITMAP eight = MakeStrip(8, 20, 20, colours);
    button.EnableWindow(TRUE);
    button.SetBitmap(eight, 8, -1, 0, NULL, NULL, 0);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(button.GetStateFirst(s), 0);
    rgn = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(button.m_hWnd, rgn), ERROR); // regionFrame -1: rectangular
    ::DeleteObject(rgn);
    button.DestroyWindow();
    ::DeleteObject(strip);
    ::DeleteObject(eight);
    host.DestroyWindow();
}

namespace
{

// Counts the drawings and remembers the colour of each one's centre.
class CCountingSkinButton : public CSkinButton
{
public:
    std::vector<COLORREF> drawn;

    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        CSkinButton::DrawItem(dis);
        drawn.push_back(::GetPixel(dis->hDC, 25, 15));
    }
};

// Runs the button's messages for about ms milliseconds, or until `enough` drawings came;
// returns how many came.
size_t DrawingsWithin(CCountingSkinButton& button, DWORD ms, size_t enough = SIZE_MAX)
{
    size_t before = button.drawn.size();
    DWORD start = ::GetTickCount();
    while (button.drawn.size() - before < enough && ::GetTickCount() - start < ms)
    {
        Pump();
        ::Sleep(10);
    }
    return button.drawn.size() - before;
}

// Waits for n more drawings, for at most a minute: the button's clock runs late on a loaded
// machine, so its drawings are waited for, never counted in a fixed time.
size_t DrawingsUntil(CCountingSkinButton& button, size_t n)
{
    return DrawingsWithin(button, 60000, n);
}

} // namespace

// The button's clock draws it again on every tick, whatever its state shows: a button of one
// frame a state, a disabled one (its fourth frame) and the normal state of two frames, which
// blinks between them. A hidden button has nothing to draw.
TEST(SkinButton, TheClockDrawsTheButtonAgainOnEveryTick)
{
    CCommandHost host;
    ASSERT_TRUE(host.CreateHost(700, 640, 300, 100));
    const std::vector<COLORREF> colours = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200),
                                           RGB(120, 120, 120)};
    HBITMAP strip = MakeStrip(4, 50, 30, colours);
    CCountingSkinButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20),
                              &host, 4201));
    ASSERT_EQ(button.SetBitmap(strip, 4, 0, 30, NULL, NULL, 0), 1);
    DrawingsWithin(button, 100);
    button.drawn.clear();
    EXPECT_GE(DrawingsUntil(button, 4), 4u) << "one frame a state: drawn again on the ticks";
    for (COLORREF c : button.drawn)
        EXPECT_TRUE(Near(colours[0], c));

    button.EnableWindow(FALSE);
    DrawingsWithin(button, 100);
    button.drawn.clear();
    EXPECT_GE(DrawingsUntil(button, 4), 4u) << "disabled";
    for (COLORREF c : button.drawn)
        EXPECT_TRUE(Near(colours[3], c));
    button.EnableWindow(TRUE);

    const int blink[4] = {0, 2, 2, 3}, counts[4] = {2, 1, 1, 1};
    button.SetStateFrames(blink, counts);
    button.drawn.clear();
    EXPECT_GE(DrawingsUntil(button, 4), 4u) << "two frames in the normal state";
    bool first = false, second = false;
    for (COLORREF c : button.drawn)
    {
        first = first || Near(colours[0], c);
        second = second || Near(colours[1], c);
    }
    EXPECT_TRUE(first && second) << "the drawings alternate between the state's two frames";

    button.ShowWindow(SW_HIDE);
    DrawingsWithin(button, 100);
    EXPECT_EQ(DrawingsWithin(button, 400), 0u) << "hidden";
    button.ShowWindow(SW_SHOW);
    EXPECT_GE(DrawingsUntil(button, 4), 4u) << "shown again";

    button.DestroyWindow();
    ::DeleteObject(strip);
    host.DestroyWindow();
}

namespace
{
struct SystemCase
{
    const char* name;
    DWORD platform, major, minor;
    bool win9x;
};
const SystemCase* g_system = NULL;
BOOL AnswerSystem(OSVERSIONINFOA* version)
{
    version->dwPlatformId = g_system->platform;
    version->dwMajorVersion = g_system->major;
    version->dwMinorVersion = g_system->minor;
    return TRUE;
}
} // namespace

// On Windows 95 and 98 a strip is drawn through a 16-bit memory bitmap keyed on magenta (its
// colours keep 5 and 6 bits), on every other system with the system's transparent blit; the
// system's answer is given through the buttons' version seam. Either way the magenta corners
// leave the window under the button showing.
TEST(SkinButton, OnWindows9xTheStripGoesThroughAMemoryBitmap)
{
    const SystemCase systems[] = {
        {"Windows 95", VER_PLATFORM_WIN32_WINDOWS, 4, 0, true},
        {"Windows 98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, true},
        {"Windows Me", VER_PLATFORM_WIN32_WINDOWS, 4, 90, false},
        {"Windows XP", VER_PLATFORM_WIN32_NT, 5, 1, false},
    };
    const COLORREF odd = RGB(201, 3, 5); // loses its low bits in 16 bits a pixel
    const COLORREF in16 = Rgb565ToColorRef(ColorRefTo565(odd));
    ASSERT_NE(odd, in16);
    HBITMAP strip = MakeStrip(4, 50, 30, {odd});
    for (const SystemCase& system : systems)
    {
        SCOPED_TRACE(system.name);
        g_system = &system;
        SetSkinButtonVersionSource(AnswerSystem);
        EXPECT_EQ(SkinButtonsDrawLikeWin9x() != FALSE, system.win9x);
        CCommandHost host;
        ASSERT_TRUE(host.CreateHost(700, 640, 300, 100));
        CSkinButton button;
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 20, 20),
                                  &host, 4202));
        ASSERT_EQ(button.SetBitmap(strip, 4, -1, 0, NULL, NULL, 0), 1); // rectangular
        Redraw(button.m_hWnd);
        EXPECT_EQ(Probe(button.m_hWnd, 25, 15), system.win9x ? in16 : odd);
        EXPECT_TRUE(Near(RGB(255, 255, 255), Probe(button.m_hWnd, 1, 1)))
            << "the magenta corner leaves the host's white";
        button.DestroyWindow();
        host.DestroyWindow();
    }
    SetSkinButtonVersionSource(NULL);
    EXPECT_FALSE(SkinButtonsDrawLikeWin9x()) << "this machine's own answer";
    ::DeleteObject(strip);
}

TEST(DrawButton, EachReleaseFlipsTheCheckAndPaintsItsPicture)
{
    CCommandHost host;
    ASSERT_TRUE(host.CreateHost(700, 760, 200, 40));
    HWND raw = ::CreateWindowA("Button", "不再显示", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 5, 5, 120,
                               16, host.m_hWnd, (HMENU)4300, NULL, NULL);
    CBitmap off, on;
    HBITMAP a = MakeStrip(1, 13, 13, {RGB(220, 30, 30)});
    HBITMAP b = MakeStrip(1, 13, 13, {RGB(30, 200, 30)});
    off.Attach(a);
    on.Attach(b);
    CDrawButton box;
    ASSERT_TRUE(box.SubclassWindow(raw));
    EXPECT_TRUE(box.GetStyle() & BS_OWNERDRAW);
    box.SetBitmaps(&off, &on);
    Redraw(box.m_hWnd);
    EXPECT_TRUE(Near(RGB(220, 30, 30), Probe(box.m_hWnd, 6, 6)));
    // The label beside the picture has a character height of 12: its ink spans the rows of
    // the same text drawn by such a font.
    EXPECT_EQ(InkRows(MakeLabelFont(-12), "不再显示"), LabelInkRows(box.m_hWnd, 18, 120, 16));
    ::SendMessageA(box.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
    ::SendMessageA(box.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    EXPECT_TRUE(box.GetCheck());
    EXPECT_TRUE(Near(RGB(30, 200, 30), Probe(box.m_hWnd, 6, 6)));
    // SetCheck alone does not repaint.
    box.SetCheck(FALSE);
    EXPECT_TRUE(Near(RGB(30, 200, 30), Probe(box.m_hWnd, 6, 6)));
    box.SetCheck(TRUE);
    // A double click is two releases: back where it was.
    for (int i = 0; i < 2; ++i)
        ::SendMessageA(box.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    EXPECT_TRUE(box.GetCheck());
    box.DestroyWindow();
    host.DestroyWindow();
}

TEST(HoverButton, FramesFollowHoverPressAndDisabled)
{
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(700, 820, 200, 60));
    const std::vector<COLORREF> colours = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200),
                                           RGB(90, 90, 90)};
    HBITMAP strip = MakeStrip(4, 30, 24, colours);
    CHoverButton button;
    ASSERT_TRUE(button.Create("按钮", WS_CHILD | WS_VISIBLE, CRect(5, 5, 95, 20), &host, 4400));
    ASSERT_TRUE(button.SetBitmap(strip));
    RECT r;
    ::GetClientRect(button.m_hWnd, &r);
    EXPECT_EQ(r.bottom, 24); // takes the strip's height
    EXPECT_EQ(r.right, 90);
    EXPECT_TRUE(Near(colours[0], Probe(button.m_hWnd, 4, 12)));
    ::SendMessageA(button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(button.CurrentFrame(), 1);
    EXPECT_TRUE(Near(colours[1], Probe(button.m_hWnd, 4, 12)));
    ::SendMessageA(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(button.CurrentFrame(), 2);
    ::SendMessageA(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    button.EnableWindow(FALSE);
    ::SendMessageA(button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(button.CurrentFrame(), 3);
    EXPECT_TRUE(Near(colours[3], Probe(button.m_hWnd, 4, 12)));
    button.DestroyWindow();
    ::DeleteObject(strip);
    host.DestroyWindow();
}

TEST(PictureCopy, DrawBitmapScaledTilesFromTheSourceThirds)
{
    // Source 30 x 30: columns by thirds red, green, blue; the bottom third's rows darker.
    HDC screen = ::GetDC(NULL);
    HDC src = ::CreateCompatibleDC(screen);
    HBITMAP srcBmp = ::CreateCompatibleBitmap(screen, 30, 30);
    HGDIOBJ oldSrc = ::SelectObject(src, srcBmp);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
        {
            int v = y >= 20 ? 100 : 250;
            COLORREF c = x < 10 ? RGB(v, 0, 0) : x < 20 ? RGB(0, v, 0) : RGB(0, 0, v);
            ::SetPixel(src, x, y, c);
        }
    ::SelectObject(src, oldSrc);
    HDC dst = ::CreateCompatibleDC(screen);
    HBITMAP dstBmp = ::CreateCompatibleBitmap(screen, 100, 40);
    HGDIOBJ oldDst = ::SelectObject(dst, dstBmp);
    CDC* dc = CDC::FromHandle(dst);

    ASSERT_TRUE(DrawBitmapScaled(dc, srcBmp, 0, 0, 100, 30, 0, 0, 30, 30));
    EXPECT_EQ(::GetPixel(dst, 5, 5), RGB(250, 0, 0));   // first column: left third
    EXPECT_EQ(::GetPixel(dst, 50, 5), RGB(0, 250, 0));  // middle columns: middle third
    EXPECT_EQ(::GetPixel(dst, 95, 5), RGB(0, 0, 250));  // last column: right third
    EXPECT_EQ(::GetPixel(dst, 50, 25), RGB(0, 100, 0)); // one row, the source's own
    ASSERT_TRUE(DrawBitmapScaled(dc, srcBmp, 0, 0, 100, 40, 0, 0, 30, 30));
    EXPECT_EQ(::GetPixel(dst, 50, 35), RGB(0, 100, 0)); // last row: bottom third
    EXPECT_EQ(::GetPixel(dst, 5, 15), RGB(250, 0, 0));  // middle rows: middle third

    // Narrower but taller: a plain copy of the source's size, nothing tiled below it.
    ::PatBlt(dst, 0, 0, 100, 40, BLACKNESS);
    ASSERT_TRUE(DrawBitmapScaled(dc, srcBmp, 0, 0, 20, 40, 0, 0, 30, 30));
    EXPECT_EQ(::GetPixel(dst, 25, 5), RGB(0, 0, 250)); // the source's width, not cut to 20
    EXPECT_EQ(::GetPixel(dst, 5, 25), RGB(100, 0, 0));
    EXPECT_EQ(::GetPixel(dst, 5, 35), RGB(0, 0, 0)); // nothing below the copy

    EXPECT_FALSE(DrawBitmapScaled(dc, srcBmp, 0, 0, 0, 30, 0, 0, 30, 30));
    LogCapture log;
    EXPECT_FALSE(DrawBitmapScaled(dc, srcBmp, 0, 0, 100, 30, 0, 0, 2, 30)); // thirds of 0
    EXPECT_TRUE(log.Contains("cannot be tiled"));
    EXPECT_TRUE(BlitBitmap(dc, srcBmp, 0, 0, 20, 0, 10, 10));
    EXPECT_EQ(::GetPixel(dst, 5, 5), RGB(0, 0, 250));

    ::SelectObject(dst, oldDst);
    ::DeleteDC(dst);
    ::DeleteDC(src);
    ::DeleteObject(dstBmp);
    ::DeleteObject(srcBmp);
    ::ReleaseDC(NULL, screen);
}

// A GDI+ picture instead of a strip: drawn with its alpha over the table under the button,
// which the frame services copy in.
TEST(SkinButton, PictureIsDrawnOverTheTableBackground)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, NULL), Gdiplus::Ok);
    CCommandHost host;
    ASSERT_TRUE(host.CreateHost(900, 640, 200, 80));
    CRecordingFrame frame;
    frame.mainWindow = host.m_hWnd;
    frame.tableBackground = RGB(0, 100, 0);
    FrameServicesScope services(&frame);
    // Four frames of 30 x 20: frame 0 opaque red on the left half, clear on the right.
    Gdiplus::Bitmap* image = new Gdiplus::Bitmap(120, 20, PixelFormat32bppARGB);
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 20; ++y)
            image->SetPixel(x, y, Gdiplus::Color((x % 30) < 15 ? 0xFFC80000 : 0x00000000));
    CSkinButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(40, 30, 50, 40),
                              &host, 4210));
    ASSERT_EQ(button.SetImage(image, 4, NULL, 0, 0, 0, 0), 1);
    Redraw(button.m_hWnd);
    EXPECT_TRUE(Near(RGB(200, 0, 0), Probe(button.m_hWnd, 5, 10)));
    EXPECT_TRUE(Near(RGB(0, 100, 0), Probe(button.m_hWnd, 25, 10)));
    ASSERT_GE(frame.Count("CopyTableBackground"), 1);
    std::vector<long long> rect = frame.Last("CopyTableBackground").args;
    EXPECT_EQ(rect, (std::vector<long long>{40, 30, 70, 50})); // the button in the frame
    button.DestroyWindow();
    ForgetImageParts(image);
    delete image;

    // Another picture: measured from the picture, and none gives no frame.
    {
        Gdiplus::Bitmap picture(120, 20, PixelFormat32bppARGB);
        for (int x = 0; x < 120; ++x)
            for (int y = 0; y < 20; ++y)
                picture.SetPixel(x, y, Gdiplus::Color((x % 30) < 15 ? 0xFF0000C8 : 0x00000000));
        CSkinButton classButton;
        ASSERT_TRUE(classButton.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                       CRect(40, 30, 50, 40), &host, 4211));
        ASSERT_EQ(classButton.SetImage(&picture, 4, NULL, 0, 0, 0, 0), 1);
        EXPECT_EQ(30, classButton.GetFrameWidth());
        EXPECT_EQ(20, classButton.GetFrameHeight());
        Redraw(classButton.m_hWnd);
        EXPECT_TRUE(Near(RGB(0, 0, 200), Probe(classButton.m_hWnd, 5, 10)));
        EXPECT_TRUE(Near(RGB(0, 100, 0), Probe(classButton.m_hWnd, 25, 10)));
        Gdiplus::Bitmap* none = NULL;
        EXPECT_EQ(0, classButton.SetImage(none, 4, NULL, 0, 0, 0, 0)) << "no picture, no frame";
        classButton.DestroyWindow();
        ForgetImageParts(&picture);
    }
    host.DestroyWindow();
    Gdiplus::GdiplusShutdown(token);
}
