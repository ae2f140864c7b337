// The phrase chooser, the sound settings dialog and the skin style chooser over a loaded theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <windows.h>
#include <gdiplus.h>

#include "core/image/ImageDecode.h"
#include "net/MessageHeader.h"
#include "res/resource.h"
#include "net/LaunchInfo.h"
#include "sound/SoundTestSupport.h"
#include "sound/TableThemeFixture.h"
#include "support/ScreenLook.h"
#include "table/GameSound.h"
#include "table/ImageDraw.h"
#include "table/TableGame.h"
#include "windows/AvatarWnd.h"
#include "windows/DlgSoundTheme.h"
#include "windows/SkinStyle.h"
#include "windows/ThemeSoundWnd.h"
#include "windows/skin/SkinButton.h"

namespace
{

class FakeGame : public ITableGame
{
public:
    CMahJongObj* GetModel() override { return NULL; }
    void PaintBackground(HDC) override {}
    void PaintMiddle(HDC) override {}
    int GetRuleWord(int) override { return 0; }
    int GetChairRuleWord(int) override { return 0; }
    int GetLocalChair() override { return 1; }
    BOOL IsPlayAreaShown() override { return TRUE; }
};

class PhraseWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.Loaded());
        host = MakeHostWindow(0, 0, 1024, 743, RGB(20, 90, 40));
        fixture.frame.mainWindow = host;
        lstrcpyA(g_LaunchInfo.userName, "tester");
    }
    void TearDown() override { DestroyWindow(host); }
    void Create(CThemeSoundWnd& wnd)
    {
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "ThemeSoundWnd", WS_POPUP, 0,
                                 0, 0, 0, host, NULL));
    }
    // A client point on shown line i.
    CPoint LinePoint(CThemeSoundWnd& wnd, int line)
    {
        const RECT& inner = fixture.theme.m_sThemeSound.m_rcInnerWnd;
        int lh = wnd.GetLineHeight();
        return CPoint(inner.left + 30, inner.top + (line - wnd.GetScrollPos()) * lh + lh / 2);
    }
    CThemeFixture fixture;
    HWND host = NULL;
    FakeGame game;
};

TEST_F(PhraseWindowTest, PagesPhraseMessageAndHistoryAcrossARestart)
{
    fixture.frame.WriteProfileString("", "History", "10005,10002,");
    CPhraseBook book;
    book.Load(SoundThemeFile(0));
    {
        CThemeSoundWnd wnd;
        Create(wnd);
        EXPECT_EQ(wnd.GetBook().GetHistory(), (std::vector<int>{10005, 10002}));
        wnd.ShowBelowButton();
        EXPECT_TRUE(wnd.IsWindowVisible());
        // Every button lies whole inside the window's picture, apart from the others (a strip
        // read with the wrong number of frames made each button twice its width: the buttons
        // overlapped, showed half of the next look, and the last ones were cut at the edge).
        {
            CRect client;
            wnd.GetClientRect(&client);
            const CRect list(fixture.theme.m_sThemeSound.m_rcInnerWnd);
            const CRect bar(fixture.theme.m_sThemeSound.m_rcScrollBar);
            std::vector<CRect> placed;
            for (UINT id : {140u, 141u, 142u, 143u, 144u, 145u, 146u, (UINT)PHRASE_SWITCH_ID})
            {
                HWND b = ::GetDlgItem(wnd.m_hWnd, id);
                ASSERT_TRUE(b != NULL) << id;
                CRect r;
                ::GetWindowRect(b, &r);
                wnd.ScreenToClient(&r);
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                            r.bottom <= client.bottom)
                    << id << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
                for (const CRect& o : placed)
                {
                    CRect both;
                    EXPECT_FALSE(both.IntersectRect(&r, &o)) << id;
                }
                // Nor over the list's lines or its scroll bar (the bottom buttons covered the
                // last phrase and the bar's lower arrow).
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&r, &list)) << id << " covers the list";
                EXPECT_FALSE(both.IntersectRect(&r, &bar)) << id << " covers the scroll bar";
                placed.push_back(r);
            }
            EXPECT_LE(list.right, bar.left) << "the lines run under the scroll bar";
        }
        EXPECT_EQ(wnd.GetPage(), PHRASE_PAGE_ALL);
        EXPECT_EQ(wnd.GetShown(), book.PageIds(PHRASE_PAGE_ALL));
        for (UINT page = 140; page <= 146; ++page)
        {
            wnd.SendMessage(WM_COMMAND, page, 0);
            EXPECT_EQ(wnd.GetShown(), page == 146 ? wnd.GetBook().GetHistory() : book.PageIds(page))
                << page;
        }
        wnd.SendMessage(WM_COMMAND, PHRASE_PAGE_ALL, 0);
        wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(LinePoint(wnd, 1).x, LinePoint(wnd, 1).y));
        EXPECT_EQ(wnd.GetHover(), 1);
        PumpMessages(100);
        CRect r;
        wnd.GetWindowRect(&r);
        SaveScreenPng(r, "phrase_chooser");

        // The wheel moves three lines per notch on the "all" page, never above the top.
        int count = (int)wnd.GetShown().size();
        int pageLines = wnd.GetPageLines();
        wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
        EXPECT_EQ(wnd.GetScrollPos(), std::min(3, std::max(0, count - pageLines)));
        wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)(2 * WHEEL_DELTA)), 0);
        EXPECT_EQ(wnd.GetScrollPos(), 0);

        // Without a client game a click sends nothing and only hides the window: the history
        // stays as it was.
        const std::vector<int> history = wnd.GetBook().GetHistory();
        wnd.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(LinePoint(wnd, 0).x, LinePoint(wnd, 0).y));
        EXPECT_EQ(fixture.frame.Count("SendToServer"), 0);
        EXPECT_FALSE(wnd.IsWindowVisible());
        EXPECT_EQ(history, wnd.GetBook().GetHistory());

        // With one, the phrase goes out as 0xB020 and into the history.
        fixture.frame.tableGame = &game;
        wnd.ShowBelowButton();
        int id = wnd.GetShown()[2];
        wnd.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(LinePoint(wnd, 2).x, LinePoint(wnd, 2).y));
        ASSERT_EQ(fixture.frame.Count("SendToServer"), 1);
        CRecordingFrame::Call sent = fixture.frame.Last("SendToServer");
        EXPECT_EQ(CRecordingFrame::MessageId(sent), MSG_SEAT_EFFECT);
        SeatEffectMessage expected = BuildSeatEffectMessage(1, "tester", 0, id);
        const BYTE* e = (const BYTE*)&expected;
        EXPECT_EQ(sent.message, std::vector<BYTE>(e, e + sizeof(expected)));
        EXPECT_EQ(wnd.GetBook().GetHistory().back(), id);
        EXPECT_FALSE(wnd.IsWindowVisible());

        // With the switch on, a choice or a right click leaves the window open.
        wnd.ShowBelowButton();
        wnd.SendMessage(WM_COMMAND, PHRASE_SWITCH_ID, 0);
        EXPECT_TRUE(wnd.IsSwitchOn());
        wnd.SendMessage(WM_RBUTTONDOWN, 0, 0);
        wnd.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(LinePoint(wnd, 0).x, LinePoint(wnd, 0).y));
        EXPECT_TRUE(wnd.IsWindowVisible());
        wnd.DestroyWindow();
        fixture.frame.tableGame = NULL;
    }
    // A new chooser (the next session) finds the same history.
    CThemeSoundWnd again;
    Create(again);
    EXPECT_EQ(again.GetBook().GetHistory().size(), 4u);
    EXPECT_EQ(again.GetBook().GetHistory()[0], 10005);
    again.DestroyWindow();
}

namespace
{
bool NearColour(COLORREF a, COLORREF b)
{
    return abs(GetRValue(a) - GetRValue(b)) <= 8 && abs(GetGValue(a) - GetGValue(b)) <= 8 &&
           abs(GetBValue(a) - GetBValue(b)) <= 8;
}

HBITMAP SolidBitmap(int w, int h, COLORREF colour)
{
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(dc, b);
    RECT r = {0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
    return b;
}

// A copy of a bitmap with a small square of one colour painted at (x, y).
HBITMAP MarkedCopy(HBITMAP from, int x, int y, COLORREF colour)
{
    SIZE size = BitmapSize(from);
    HDC screen = GetDC(NULL);
    HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
    HBITMAP b = CreateCompatibleBitmap(screen, size.cx, size.cy);
    HGDIOBJ o1 = SelectObject(src, from), o2 = SelectObject(dst, b);
    BitBlt(dst, 0, 0, size.cx, size.cy, src, 0, 0, SRCCOPY);
    RECT r = {x, y, x + 4, y + 4};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dst, &r, brush);
    DeleteObject(brush);
    SelectObject(src, o1);
    SelectObject(dst, o2);
    DeleteDC(src);
    DeleteDC(dst);
    ReleaseDC(NULL, screen);
    return b;
}
} // namespace

// The list as the layout draws it: a row as high as the line picture, the picture under the
// pointer at the layout's selection rectangle within its row, and the window picture laid
// over everything last (its magenta list area lets the lines show; what it paints inside the
// list area stays on top).
TEST_F(PhraseWindowTest, ListRowsSelectionAndWindowPictureFollowTheLayout)
{
    CGameTheme& t = fixture.theme;
    const RECT inner = t.m_sThemeSound.m_rcInnerWnd;
    const RECT select = t.m_sThemeSound.m_rcSelect;
    {
        // A line picture lower than the text still makes the rows.
        HBITMAP saved[2] = {t.m_hThemeSoundLine[0], t.m_hThemeSoundLine[1]};
        HBITMAP low[2] = {SolidBitmap(200, 10, RGB(40, 40, 40)), SolidBitmap(200, 10, RGB(60, 60, 60))};
        t.m_hThemeSoundLine[0] = low[0];
        t.m_hThemeSoundLine[1] = low[1];
        CThemeSoundWnd wnd;
        Create(wnd);
        EXPECT_EQ(10, wnd.GetLineHeight());
        EXPECT_EQ((inner.bottom - inner.top) / 10, wnd.GetPageLines());
        wnd.DestroyWindow();
        t.m_hThemeSoundLine[0] = saved[0];
        t.m_hThemeSoundLine[1] = saved[1];
        DeleteObject(low[0]);
        DeleteObject(low[1]);
    }
    const int lh = BitmapSize(t.m_hThemeSoundLine[0]).cy;
    HBITMAP savedWnd = t.m_hThemeSoundWnd;
    HBITMAP marked = MarkedCopy(savedWnd, inner.left + 100, inner.top + 2, RGB(0, 0, 255));
    t.m_hThemeSoundWnd = marked;
    {
        CThemeSoundWnd wnd;
        Create(wnd);
        ASSERT_EQ(lh, wnd.GetLineHeight());
        wnd.ShowBelowButton();
        wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(LinePoint(wnd, 1).x, LinePoint(wnd, 1).y));
        ASSERT_EQ(1, wnd.GetHover());
        screenlook::Shot shot = screenlook::TakeShot(wnd.m_hWnd);
        ASSERT_FALSE(shot.Empty());
        // The mark of the window picture inside the list area, over the first line.
        EXPECT_EQ(RGB(0, 0, 255), shot.At(inner.left + 101, inner.top + 3));
        // The selection picture (a red square with a gold arrow) at the selection rectangle
        // of the second row; the first row has none.
        const int sx = inner.left + select.left, sy = inner.top + lh + select.top;
        EXPECT_TRUE(NearColour(shot.At(sx + 2, sy + 2), RGB(120, 40, 28)));
        EXPECT_TRUE(NearColour(shot.At(sx + 9, sy + 10), RGB(255, 216, 120)));
        EXPECT_FALSE(NearColour(shot.At(sx + 2, sy + 2 - lh), RGB(120, 40, 28)));
        wnd.DestroyWindow();
    }
    t.m_hThemeSoundWnd = savedWnd;
    DeleteObject(marked);
}

TEST(SoundSettingsDialog, ControlsShowAndStoreTheSettings)
{
    CThemeFixture fixture;
    ASSERT_TRUE(fixture.Loaded());
    HMODULE res = LoadLibraryExA((ProgramFolderForTest() + "\\PEXA_Res.dll").c_str(), NULL,
                                 LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(res);
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(res);
    HWND host = MakeHostWindow(0, 0, 600, 400, RGB(20, 90, 40));
    CWnd hostWnd;
    hostWnd.Attach(host);

    int themes[32];
    char names[32][32];
    int count = 0;
    CDlgSoundTheme::ListSoundThemes(themes, names, &count);
    ASSERT_EQ(count, 5); // sound00 to sound04; themes without a name are not listed
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(themes[i], i);

    AppSettings settings = fixture.frame.settings;
    settings.Language = 1;
    settings.ListenMode = 1;
    settings.EnableSound = 1;
    settings.EnableAnimate = 0;
    CDlgSoundTheme dlg(&settings, &hostWnd);
    ASSERT_TRUE(dlg.Create(IDD_SOUND_THEME, &hostWnd));
    dlg.ShowWindow(SW_SHOW);
    HWND combo = ::GetDlgItem(dlg.GetSafeHwnd(), IDC_SOUND_THEME_COMBO);
    int sel = (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0);
    EXPECT_EQ(::SendMessageA(combo, CB_GETITEMDATA, sel, 0), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_LISTEN_ON), (UINT)BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SOUND_OFF), (UINT)BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ANIMATION_OFF), (UINT)BST_CHECKED);
    PumpMessages(100);
    CRect r;
    dlg.GetWindowRect(&r);
    SaveScreenPng(r, "sound_settings");

    // Cancel (197) leaves the block alone; OK (195) takes the controls.
    ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
    dlg.CheckDlgButton(IDC_SOUND_OFF, BST_CHECKED);
    dlg.CheckDlgButton(IDC_ANIMATION_OFF, BST_UNCHECKED);
    ::CheckRadioButton(dlg.GetSafeHwnd(), IDC_LISTEN_OFF, IDC_LISTEN_ON, IDC_LISTEN_OFF);
    AppSettings before = settings;
    dlg.SendMessage(WM_COMMAND, SOUNDDLG_CANCEL, 0);
    EXPECT_EQ(memcmp(&before, &settings, sizeof(settings)), 0);

    CDlgSoundTheme dlg2(&settings, &hostWnd);
    ASSERT_TRUE(dlg2.Create(IDD_SOUND_THEME, &hostWnd));
    ::SendMessageA(::GetDlgItem(dlg2.GetSafeHwnd(), IDC_SOUND_THEME_COMBO), CB_SETCURSEL, 0, 0);
    dlg2.CheckDlgButton(IDC_SOUND_OFF, BST_CHECKED);
    dlg2.CheckDlgButton(IDC_ANIMATION_OFF, BST_UNCHECKED);
    ::CheckRadioButton(dlg2.GetSafeHwnd(), IDC_LISTEN_OFF, IDC_LISTEN_ON, IDC_LISTEN_OFF);
    dlg2.SendMessage(WM_COMMAND, SOUNDDLG_OK, 0);
    EXPECT_EQ(settings.Language, 0u);
    EXPECT_EQ(settings.ListenMode, 0u);
    EXPECT_EQ(settings.EnableSound, 0u);
    EXPECT_EQ(settings.EnableAnimate, 1u);

    hostWnd.Detach();
    DestroyWindow(host);
    AfxSetResourceHandle(previous);
    FreeLibrary(res);
}

// The table as the view paints it for the current theme: drawn into a memory bitmap (read
// there, so that no other window on the display can cover it) and shown in the host window
// for the screenshots. The colour at a point of the felt.
COLORREF PaintTable(CThemeFixture& fixture, HWND host)
{
    RECT view = {0, 0, 1024, 743};
    HDC screen = GetDC(host);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1024, 743);
    HGDIOBJ old = SelectObject(dc, bitmap);
    fixture.view.PaintTable(dc, &view);
    COLORREF felt = GetPixel(dc, 512, 300);
    BitBlt(screen, 0, 0, 1024, 743, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(host, screen);
    return felt;
}

// The table painted at its size into a memory bitmap: its pixels, top-down, as 0xRRGGBB.
std::vector<DWORD> PaintedPixels(CThemeFixture& fixture, int width, int height)
{
    RECT view = {0, 0, width, height};
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    std::vector<DWORD> pixels;
    if (dib && bits)
    {
        HGDIOBJ old = SelectObject(dc, dib);
        fixture.view.PaintTable(dc, &view);
        GdiFlush();
        const DWORD* p = static_cast<const DWORD*>(bits);
        pixels.assign(p, p + static_cast<size_t>(width) * height);
        for (DWORD& px : pixels)
            px &= 0xFFFFFF;
        SelectObject(dc, old);
    }
    if (dib)
        DeleteObject(dib);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
    return pixels;
}

// A difference the eye sees between two painted pixels (a twig's faint edge blends a level or
// two of rounding into the felt around it; that is not the garland).
bool Differs(DWORD a, DWORD b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
            return true;
    return false;
}

// The garland in the table's bottom-left corner (the leaf picture), as the table draws it on
// each felt at both size classes (the window's size and maximised): whole, its twigs and
// blossoms rounded off inside the picture, never cut flat by the picture's top or right edge.
// The picture's place is where an opaque block of its size paints; the garland is what
// paints differently from the table without it. The corner of each table is kept as a shot.
TEST(TableGarland, TheBottomLeftGarlandIsWholeAtEverySizeClassOnEveryFelt)
{
    const SIZE sizes[] = {{1024, 743}, {1280, 1024}};
    for (const SIZE& size : sizes)
    {
        CThemeFixture fixture("", size.cx, size.cy);
        ASSERT_TRUE(fixture.Loaded());
        for (int felt = 0; felt < 4; ++felt)
        {
            SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy << ", felt " << felt);
            fixture.frame.settings.SkinBack = static_cast<DWORD>(felt);
            char name[16];
            wsprintfA(name, "default%d", felt);
            ASSERT_TRUE(fixture.theme.SetTheme(name));
            Gdiplus::Bitmap* leaf = fixture.theme.m_pLeaf;
            ASSERT_NE(nullptr, leaf);
            const int lw = ImageWidth(leaf), lh = ImageHeight(leaf);
            Gdiplus::Bitmap block(lw, lh, PixelFormat32bppARGB);
            {
                Gdiplus::Graphics g(&block);
                g.Clear(Gdiplus::Color(255, 1, 2, 3));
            }
            const std::vector<DWORD> with = PaintedPixels(fixture, size.cx, size.cy);
            fixture.theme.m_pLeaf = &block;
            const std::vector<DWORD> boxed = PaintedPixels(fixture, size.cx, size.cy);
            fixture.theme.m_pLeaf = NULL;
            const std::vector<DWORD> without = PaintedPixels(fixture, size.cx, size.cy);
            fixture.theme.m_pLeaf = leaf;
            ASSERT_FALSE(with.empty());

            RECT box = {size.cx, size.cy, 0, 0};
            int garland = 0;
            for (int y = 0; y < size.cy; ++y)
                for (int x = 0; x < size.cx; ++x)
                {
                    const size_t i = static_cast<size_t>(y) * size.cx + x;
                    if (boxed[i] != without[i])
                    {
                        box.left = std::min<LONG>(box.left, x);
                        box.top = std::min<LONG>(box.top, y);
                        box.right = std::max<LONG>(box.right, x + 1);
                        box.bottom = std::max<LONG>(box.bottom, y + 1);
                    }
                    garland += Differs(with[i], without[i]) ? 1 : 0;
                }
            ASSERT_LT(box.left, box.right) << "the picture's place is not on the table";
            EXPECT_GT(garland, lw * lh / 20) << "the garland hardly shows";
            // The garland reaches neither the picture's top row nor its right column.
            int cut = 0;
            for (int x = box.left; x < box.right; ++x)
            {
                const size_t i = static_cast<size_t>(box.top) * size.cx + x;
                cut += Differs(with[i], without[i]) ? 1 : 0;
            }
            for (int y = box.top; y < box.bottom; ++y)
            {
                const size_t i = static_cast<size_t>(y) * size.cx + box.right - 1;
                cut += Differs(with[i], without[i]) ? 1 : 0;
            }
            EXPECT_EQ(0, cut) << "the garland is cut flat by its picture's edge";

            // The corner as the table shows it, for the eye.
            RECT area = {box.left, std::max<LONG>(0, box.top - 40),
                         std::min<LONG>(size.cx, box.right + 40),
                         std::min<LONG>(size.cy, box.bottom + 40)};
            const int cw = area.right - area.left, ch = area.bottom - area.top;
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = cw;
            bi.bmiHeader.biHeight = -ch;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            void* bits = NULL;
            HBITMAP corner = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
            ASSERT_NE(nullptr, corner);
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    static_cast<DWORD*>(bits)[y * cw + x] =
                        with[static_cast<size_t>(area.top + y) * size.cx + area.left + x];
            char shot[64];
            wsprintfA(shot, "\\shots\\garland_%d_felt%d.png", (int)size.cx, felt);
            EXPECT_TRUE(WriteBmpToPNGFile(corner, (GetProgramFolder() + shot).c_str()));
            DeleteObject(corner);
        }
    }
}

TEST(SkinStyleChooser, PickSwitchesTheSkinAndABrokenOneKeepsTheOld)
{
    std::string copy = CopyThemeToTemp("skins");
    {
        CThemeFixture fixture(copy);
        ASSERT_TRUE(fixture.Loaded());
        HWND host = MakeHostWindow(0, 0, 1024, 743, RGB(0, 0, 0));
        fixture.frame.mainWindow = host;
        CSkinStyle panel;
        ASSERT_TRUE(panel.CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "SkinStyle", WS_POPUP, 0, 0,
                                   0, 0, host, NULL));
        // The current styles' buttons are disabled; the background tab is open.
        EXPECT_FALSE(panel.GetButton(602)->IsWindowEnabled());
        EXPECT_TRUE(panel.GetButton(603)->IsWindowEnabled());
        EXPECT_FALSE(panel.GetButton(606)->IsWindowEnabled());
        EXPECT_TRUE(panel.GetButton(602)->IsWindowVisible() || !panel.IsWindowVisible());
        panel.Show();
        EXPECT_TRUE(panel.IsWindowVisible());
        COLORREF felt0 = PaintTable(fixture, host);
        PumpMessages(100);
        RECT all = {0, 0, 1024, 743};
        SaveScreenPng(all, "skin_default0");

        // Tile style 1 first, then background 2: both become 2.
        panel.Pick(SKINSTYLE_TAB_TILE);
        EXPECT_TRUE(panel.GetButton(607)->IsWindowVisible());
        panel.Pick(607);
        EXPECT_EQ(fixture.frame.settings.SkinTile, 1u);
        EXPECT_EQ(fixture.frame.settings.SkinBack, 0u);
        fixture.frame.Clear();
        panel.Pick(604);
        EXPECT_EQ(fixture.frame.settings.SkinBack, 2u);
        EXPECT_EQ(fixture.frame.settings.SkinTile, 2u);
        EXPECT_STREQ(fixture.theme.m_szThemeName, "default2");
        EXPECT_FALSE(panel.GetButton(604)->IsWindowEnabled());
        EXPECT_FALSE(panel.GetButton(608)->IsWindowEnabled());
        EXPECT_TRUE(panel.GetButton(607)->IsWindowEnabled());
        EXPECT_EQ(
            fixture.frame.Texts(),
            (std::vector<std::string>{"SetSkinSwitch(200)", "ShowLoadingWindow(3)",
                                      "LoadButtonSkins()", "ApplySkin(0)", fixture.frame.Texts()[4],
                                      "Invalidate(0x80000000)", "CloseLoadingWindow()"}));
        COLORREF felt2 = PaintTable(fixture, host);
        PumpMessages(100);
        SaveScreenPng(all, "skin_default2");
        EXPECT_NE(felt0, felt2);

        // Back to 1, then a broken default2: the pick fails and skin 1 stays, settings too.
        panel.Pick(603);
        ASSERT_EQ(fixture.frame.settings.SkinBack, 1u);
        COLORREF felt1 = PaintTable(fixture, host);
        std::string folder = copy + "\\default2";
        RemoveTree(folder);
        CreateDirectoryA(folder.c_str(), NULL);
        panel.Pick(604);
        EXPECT_EQ(fixture.frame.settings.SkinBack, 1u);
        EXPECT_EQ(fixture.frame.settings.SkinTile, 1u);
        EXPECT_STREQ(fixture.theme.m_szThemeName, "default1");
        EXPECT_FALSE(panel.GetButton(603)->IsWindowEnabled());
        EXPECT_TRUE(panel.GetButton(604)->IsWindowEnabled());
        EXPECT_EQ(PaintTable(fixture, host), felt1);
        PumpMessages(100);
        SaveScreenPng(all, "skin_broken_default2");
        panel.DestroyWindow();
        DestroyWindow(host);
    }
    RemoveTree(copy);
}

// The chooser as a player meets it: the tile tab opened with a click shows its four styles
// apart from each other and inside the panel, each wide enough to see, and the open tab is
// marked as the open one (a gold underline), the other not.
TEST(SkinStyleChooser, EachTabShowsItsFourStylesApartInsideThePanel)
{
    CThemeFixture fixture;
    ASSERT_TRUE(fixture.Loaded());
    HWND host = MakeHostWindow(0, 0, 1024, 743, RGB(0, 0, 0));
    fixture.frame.mainWindow = host;
    CSkinStyle panel;
    ASSERT_TRUE(panel.CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "SkinStyle", WS_POPUP, 0, 0, 0,
                               0, host, NULL));
    panel.Show();
    ASSERT_TRUE(panel.IsWindowVisible());
    RECT whole;
    panel.GetWindowRect(&whole);
    const COLORREF kOpenMark = RGB(255, 206, 60);
    struct Tab
    {
        UINT tab, other, first;
    } tabs[] = {{SKINSTYLE_TAB_TILE, SKINSTYLE_TAB_BACK, SKINSTYLE_TILE_FIRST},
                {SKINSTYLE_TAB_BACK, SKINSTYLE_TAB_TILE, SKINSTYLE_BACK_FIRST}};
    for (const Tab& t : tabs)
    {
        SCOPED_TRACE(t.tab);
        // A click on the tab, as the mouse gives it.
        HWND tab = panel.GetButton(t.tab)->GetSafeHwnd();
        RECT tr;
        ::GetClientRect(tab, &tr);
        LPARAM at = MAKELPARAM(tr.right / 2, tr.bottom / 2);
        ::PostMessageA(tab, WM_MOUSEMOVE, 0, at);
        ::PostMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageA(tab, WM_LBUTTONUP, 0, at);
        PumpMessages(300);
        ASSERT_FALSE(panel.GetButton(t.tab)->IsWindowEnabled()) << "the click did not open the tab";
        std::vector<RECT> places;
        for (UINT id = t.first; id < t.first + 4; ++id)
        {
            CSkinButton* b = panel.GetButton(id);
            ASSERT_TRUE(b->IsWindowVisible());
            RECT r;
            b->GetWindowRect(&r);
            EXPECT_GE(r.right - r.left, 30) << id;
            EXPECT_TRUE(r.left >= whole.left && r.top >= whole.top && r.right <= whole.right &&
                        r.bottom <= whole.bottom)
                << id << " leaves the panel";
            for (const RECT& seen : places)
            {
                RECT both;
                EXPECT_FALSE(::IntersectRect(&both, &seen, &r)) << id << " overlaps another";
            }
            places.push_back(r);
        }
        screenlook::Shot shot = screenlook::TakeShot(panel.m_hWnd);
        SaveScreenPng(whole, t.tab == SKINSTYLE_TAB_TILE ? "skin_chooser_tiles" : "skin_chooser_felts");
        auto area = [&](UINT id)
        {
            RECT r;
            panel.GetButton(id)->GetWindowRect(&r);
            ::OffsetRect(&r, -whole.left, -whole.top);
            return r;
        };
        RECT open = area(t.tab), closed = area(t.other);
        EXPECT_GT(screenlook::CountColour(shot, kOpenMark, &open), 0) << "the open tab is unmarked";
        EXPECT_EQ(0, screenlook::CountColour(shot, kOpenMark, &closed));
        EXPECT_EQ(0, screenlook::CountColour(shot, RGB(255, 0, 255)));
    }
    panel.DestroyWindow();
    DestroyWindow(host);
}

TEST(AvatarMenu, ButtonsHandTheChairToTheFrameAndARightClickHides)
{
    CThemeFixture fixture;
    ASSERT_TRUE(fixture.Loaded());
    HWND host = MakeHostWindow(0, 0, 400, 300, RGB(20, 90, 40));
    CAvatarWnd menu;
    ASSERT_TRUE(menu.CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "AvatarWnd", WS_POPUP | WS_CHILD,
                              100, 100, 0, 0, host, NULL));
    EXPECT_EQ(menu.GetChair(), -1);
    menu.ShowFor(2);
    EXPECT_TRUE(menu.IsWindowVisible());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(menu.GetButton(i) && menu.GetButton(i)->GetSafeHwnd());
    PumpMessages(80);
    CRect r;
    menu.GetWindowRect(&r);
    SaveScreenPng(r, "avatar_menu");
    for (UINT id : {AVATAR_KICK, AVATAR_SIT, AVATAR_WATCH})
        menu.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         (LPARAM)menu.GetButton(id - AVATAR_KICK)->GetSafeHwnd());
    EXPECT_EQ(fixture.frame.Texts(),
              (std::vector<std::string>{"OnKickPlayer(2)", "OnSitDown(2)", "OnWatchPlayer(2)"}));
    fixture.frame.Clear();
    menu.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_TRUE(fixture.frame.Texts().empty());
    menu.DestroyWindow();
    DestroyWindow(host);
}

} // namespace
