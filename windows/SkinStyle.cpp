/*
 * Builds a popup panel of ten owner-drawn buttons and turns a click on one of the eight picture
 * buttons into a theme switch. OnCreate sizes the window to the theme's background picture and
 * makes the memory image and the buttons. OnCommand routes a click to SelectTab, PickBackground or
 * PickTile; both picks end in SwitchTheme, which writes the settings and then loads the theme.
 * Show draws the background into the memory image, and OnPaint just copies that image, so the
 * drawing has to come first.
 */
#include "windows/SkinStyle.h"

#include <stdio.h>

#include "core/text/Log.h"
#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableView.h"
#include "table/WidgetSupport.h"
#include "windows/skin/SkinButton.h"

namespace
{
// Top left corners in client pixels, indexed by style number: the backgrounds form a grid of two
// by two, the tile styles a single column.
const POINT kBackPos[4] = {{12, 40}, {64, 40}, {12, 83}, {64, 83}};
const POINT kTilePos[4] = {{12, 40}, {12, 62}, {12, 84}, {12, 106}};
} // namespace

BEGIN_MESSAGE_MAP(CSkinStyle, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CSkinStyle::CSkinStyle() : CSkinStyle(NULL)
{
}

CSkinStyle::CSkinStyle(CMainFrame* owner) : m_pOwner(owner), m_bLoading(FALSE)
{
    // OnCreate can fail before any button exists, and the destructor, SelectTab and EnableFor all
    // look at these pointers, so they must start as NULL.
    for (CSkinButton*& b : m_buttons)
        b = NULL;
}

CSkinStyle::~CSkinStyle()
{
    // The window goes first, while this object is still whole: OnDestroy then frees the image and
    // destroys the button windows before their objects are deleted below.
    if (m_hWnd)
        DestroyWindow();
    for (CSkinButton*& b : m_buttons)
    {
        delete b;
        b = NULL;
    }
}

CSkinButton* CSkinStyle::GetButton(UINT id)
{
    // The ids are consecutive, so the distance from the first tab is the array index: 606 gives
    // m_buttons[6], the first tile style. Other ids give NULL.
    return (id >= SKINSTYLE_TAB_BACK && id <= SKINSTYLE_TILE_FIRST + 3)
               ? m_buttons[id - SKINSTYLE_TAB_BACK]
               : NULL;
}

int CSkinStyle::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CGameTheme* theme = FrameTheme();
    if (!theme || !theme->m_hSkinStyleBack)
        return -1;
    SIZE size = BitmapSize(theme->m_hSkinStyleBack);
    {
        // The braces limit the lock to the region call, so it is released before the window is
        // moved and the buttons are made.
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, theme->m_hSkinStyleBack, 20, RGB(255, 0, 255));
    }
    // The button's corner is in the owner's client coordinates, but a popup is placed in screen
    // coordinates, hence the conversion when there is an owner.
    POINT at = {theme->m_rcMainButton[4].left, theme->m_rcMainButton[4].bottom};
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner)
        ::ClientToScreen(owner, &at);
    SetWindowPos(NULL, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);

    if (!m_image.Make(size.cx, size.cy))
    {
        g_Log.Log("CSkinStyle::OnCreate】CreateCompatibleBitmap(%d,%d) Error!", (int)size.cx,
                  (int)size.cy);
        return -1;
    }

    SIZE tab = BitmapSize(theme->m_hSkinCtrl);
    // The tabs' picture holds four frames side by side. With a width of 240 a quarter is 60, so
    // the first tab spans x 1 to 60 and the second 61 to 121.
    int quarter = tab.cx / 4;
    for (int i = 0; i < 10; ++i)
    {
        CRect r;
        if (i < 2)
            r = CRect(i == 0 ? 1 : quarter + 1, 0, i == 0 ? quarter : 2 * quarter + 1, tab.cy);
        else
        {
            HBITMAP strip = i < 6 ? theme->m_hStyleBack[i - 2] : theme->m_hStyleTile[i - 6];
            SIZE s = BitmapSize(strip);
            POINT p = i < 6 ? kBackPos[i - 2] : kTilePos[i - 6];
            r = CRect(p.x, p.y, p.x + s.cx / 4, p.y + s.cy);
        }
        // A strip narrower than four pixels gives a frame width of 0; the button then gets one
        // pixel by one instead of an empty rectangle.
        if (r.Width() <= 0 || r.Height() <= 0)
            r = CRect(r.left, r.top, r.left + 1, r.top + 1);
        m_buttons[i] = new CSkinButton();
        m_buttons[i]->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this,
                             SKINSTYLE_TAB_BACK + i);
    }
    ApplyBitmaps();
    for (UINT id = SKINSTYLE_BACK_FIRST; id <= SKINSTYLE_TILE_FIRST + 3; ++id)
        m_buttons[id - SKINSTYLE_TAB_BACK]->ShowWindow(SW_HIDE);
    SelectTab(SKINSTYLE_TAB_BACK);
    AppSettings* settings = FrameSettings();
    if (settings)
        EnableFor((int)settings->SkinBack, (int)settings->SkinTile);
    return 0;
}

void CSkinStyle::ApplyBitmaps()
{
    CGameTheme* theme = FrameTheme();
    if (!theme)
        return;
    for (int i = 0; i < 10; ++i)
    {
        // SetSkin can arrive while the panel has no buttons or their windows are gone; those
        // entries are skipped.
        if (!m_buttons[i] || !m_buttons[i]->GetSafeHwnd())
            continue;
        if (i < 2)
            m_buttons[i]->SetBitmap(theme->m_hSkinCtrl, 4, 0, 250, i == 0 ? "背景" : "麻将",
                                    theme->m_hFont, 0);
        else
            m_buttons[i]->SetBitmap(i < 6 ? theme->m_hStyleBack[i - 2] : theme->m_hStyleTile[i - 6],
                                    4, 0, 250, NULL, NULL, 0);
    }
}

void CSkinStyle::SetSkin()
{
    ApplyBitmaps();
}

void CSkinStyle::OnDestroy()
{
    m_image.Free();
    // Only the button windows go here; the objects stay until the destructor deletes them.
    for (CSkinButton* b : m_buttons)
        if (b && b->GetSafeHwnd())
            b->DestroyWindow();
    CWnd::OnDestroy();
}

void CSkinStyle::DrawBackground(HDC hdc)
{
    CGameTheme* theme = FrameTheme();
    if (!theme || !theme->m_hSkinStyleBack || !hdc)
        return;
    SIZE size = BitmapSize(theme->m_hSkinStyleBack);
    CAnimTableLock hold(FrameAnimTable());
    theme->BltBitmap(hdc, 0, 0, size.cx, size.cy, theme->m_hSkinStyleBack, 0, 0, SRCCOPY);
}

void CSkinStyle::Show()
{
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = FrameTheme();
    HWND owner = frame ? frame->GetMainWindow() : NULL;
    if (!m_hWnd || !owner || !::IsWindowVisible(owner) || IsWindowVisible() || !theme ||
        !theme->m_hSkinStyleBack)
        return;
    // Place, draw, then show: the first paint copies the memory image, so it must already hold the
    // current theme's background.
    PlaceUnder(owner, theme);
    DrawBackground(m_image.dc);
    ShowWindow(SW_SHOW);
}

void CSkinStyle::Place()
{
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = FrameTheme();
    HWND owner = frame ? frame->GetMainWindow() : NULL;
    // A hidden panel is left alone, because Show works out the position again anyway.
    if (m_hWnd && owner && IsWindowVisible() && theme && theme->m_hSkinStyleBack)
        PlaceUnder(owner, theme);
}

void CSkinStyle::PlaceUnder(HWND owner, CGameTheme* theme)
{
    SIZE size = BitmapSize(theme->m_hSkinStyleBack);
    POINT at = {theme->m_rcMainButton[4].left, theme->m_rcMainButton[4].bottom};
    ::ClientToScreen(owner, &at);
    // The size is set along with the place, so the window follows the current background picture.
    // The flags keep the stacking order and the active window as they are.
    SetWindowPos(NULL, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSkinStyle::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    CGameTheme* theme = FrameTheme();
    if (m_image.dc && theme && theme->m_hSkinStyleBack)
    {
        SIZE size = BitmapSize(theme->m_hSkinStyleBack);
        BitBlt(dc, 0, 0, size.cx, size.cy, m_image.dc, 0, 0, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CSkinStyle::OnNcHitTest(CPoint)
{
    // The panel's own surface reports no hit, so pressing it neither drags the window nor gives a
    // client click. The buttons are child windows with hit tests of their own.
    return HTNOWHERE;
}

void CSkinStyle::OnRButtonDown(UINT, CPoint)
{
}

void CSkinStyle::SelectTab(UINT tab)
{
    bool back = tab == SKINSTYLE_TAB_BACK;
    if (m_buttons[0])
        m_buttons[0]->EnableWindow(!back);
    if (m_buttons[1])
        m_buttons[1]->EnableWindow(back);
    // A button shows when its group matches the tab: on the tile tab, i = 3 compares true with
    // false and hides, while i = 7 compares false with false and shows.
    for (int i = 2; i < 10; ++i)
        if (m_buttons[i])
            m_buttons[i]->ShowWindow((i < 6) == back ? SW_SHOW : SW_HIDE);
}

void CSkinStyle::EnableFor(int skinBack, int skinTile)
{
    // A style number outside 0 to 3 matches no button and leaves all four of its group enabled.
    for (int k = 0; k < 4; ++k)
    {
        if (m_buttons[2 + k])
            m_buttons[2 + k]->EnableWindow(k != skinBack);
        if (m_buttons[6 + k])
            m_buttons[6 + k]->EnableWindow(k != skinTile);
    }
}

BOOL CSkinStyle::SwitchTheme(int skinBack, int skinTile, BOOL applyFrameSkin)
{
    IFrameServices* frame = GetFrameServices();
    AppSettings* settings = FrameSettings();
    CGameTheme* theme = FrameTheme();
    CAnimTable* table = FrameAnimTable();
    // Both callers have checked the frame, settings and theme, which are used here without a test;
    // only the animation table may be absent.
    if (table)
        table->Lock();
    frame->LoadButtonSkins();
    const DWORD oldBack = settings->SkinBack, oldTile = settings->SkinTile;
    char previous[sizeof(theme->m_szThemeName)];
    // Copied to the stack so the old name is still at hand for the rollback after SetTheme has
    // been asked for the new one.
    lstrcpynA(previous, theme->m_szThemeName, sizeof(previous));
    // Written before SetTheme, whose only argument is a name built from the background number:
    // style 2 gives "default2", and the tile number is not in it.
    settings->SkinBack = (DWORD)skinBack;
    settings->SkinTile = (DWORD)skinTile;
    char name[32];
    _snprintf(name, sizeof(name), "%s%d", "default", skinBack);
    // _snprintf writes no terminator when the text fills the buffer.
    name[sizeof(name) - 1] = 0;
    // On failure the theme goes back to the previous folder, images and settings.
    BOOL switched = theme->SetTheme(name);
    // The controls' skin of the style: when it does not load, the frame keeps the one it had,
    // and the table goes back to its own style with it (never half of each).
    if (applyFrameSkin && !frame->ApplySkin(0) && switched)
    {
        g_Log.Log("【CSkinStyle::SwitchTheme】the controls' skin of style %d did not load; back to "
                  "\"%s\"",
                  skinBack, previous);
        // Reached only if SetTheme had succeeded. The settings go back first, in the same order as
        // for the switch itself.
        settings->SkinBack = oldBack;
        settings->SkinTile = oldTile;
        theme->SetTheme(previous);
        switched = FALSE;
    }
    // Runs after a failure too, and still under the lock, so the windows match whichever theme is
    // now loaded.
    frame->ReskinAll(theme);
    if (table)
        table->Unlock();
    // Reads the settings again instead of the arguments, since a rollback may have put the old
    // numbers back.
    EnableFor((int)settings->SkinBack, (int)settings->SkinTile);
    frame->Invalidate(0x80000000);
    return switched;
}

void CSkinStyle::PickBackground(int k)
{
    IFrameServices* frame = GetFrameServices();
    if (!frame || !FrameSettings() || !FrameTheme())
        return;
    frame->SetSkinSwitch(200);
    m_bLoading = frame->ShowLoadingWindow(3);
    // A missing loading window is only logged; the switch goes ahead, and m_bLoading keeps the
    // close call below from running without a window.
    if (!m_bLoading)
        g_Log.Log("NULL == m_pLoading");
    // A background choice also picks the tiles of its number.
    SwitchTheme(k, k, TRUE);
    if (m_bLoading)
        frame->CloseLoadingWindow();
    m_bLoading = FALSE;
}

void CSkinStyle::PickTile(int t)
{
    AppSettings* settings = FrameSettings();
    if (!GetFrameServices() || !settings || !FrameTheme())
        return;
    // The background number stays as it is, and FALSE leaves the controls' skin untouched.
    SwitchTheme((int)settings->SkinBack, t, FALSE);
}

BOOL CSkinStyle::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the control id: 604 picks background 2 and 607 picks tile style 1. Pick
    // relies on this by passing a bare id.
    UINT id = LOWORD(wParam);
    if (id == SKINSTYLE_TAB_BACK || id == SKINSTYLE_TAB_TILE)
        SelectTab(id);
    else if (id >= SKINSTYLE_BACK_FIRST && id < SKINSTYLE_BACK_FIRST + 4)
        PickBackground((int)(id - SKINSTYLE_BACK_FIRST));
    else if (id >= SKINSTYLE_TILE_FIRST && id < SKINSTYLE_TILE_FIRST + 4)
        PickTile((int)(id - SKINSTYLE_TILE_FIRST));
    else
        return CWnd::OnCommand(wParam, lParam);
    return TRUE;
}
