/*
 * Shows a small skinned window with three buttons that act on one seat. OnCreate shapes the
 * window, makes the image buffer and builds the buttons from the theme's bitmaps. ShowFor then
 * records the chair, draws the background into the buffer and shows the window, and OnCommand
 * hands a click with that chair to the frame services. A right click hides the window without
 * destroying it.
 */
#include "windows/AvatarWnd.h"

#include "core/text/Log.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableView.h"
#include "table/WidgetSupport.h"
#include "windows/ToolTipObj.h"
#include "windows/skin/SkinButton.h"

namespace
{
// The index is shared by the tips, the positions, the theme's button strips and the command ids
// counted from AVATAR_KICK, so a change of order must be made in all of them.
const char* const kTips[3] = {"踢人", "坐下", "旁观"};
const POINT kPos[3] = {{1, 1}, {27, 1}, {53, 1}};
} // namespace

BEGIN_MESSAGE_MAP(CAvatarWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CAvatarWnd::CAvatarWnd(CMainFrame* owner) : m_pOwner(owner), m_nChair(-1)
{
    for (CSkinButton*& b : m_buttons)
        b = NULL;
}

CAvatarWnd::~CAvatarWnd()
{
    // The window must go while this is still a CAvatarWnd, so that OnDestroy runs and frees the
    // image. The button objects are deleted only after their windows have gone with the parent.
    if (m_hWnd)
        DestroyWindow();
    for (CSkinButton*& b : m_buttons)
    {
        delete b;
        b = NULL;
    }
}

int CAvatarWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
    {
        g_Log.Log("CAvatarWnd::OnCreate】call CWnd::OnCreate() failed");
        return -1;
    }
    CGameTheme* theme = FrameTheme();
    if (!theme)
        return -1;
    {
        // The block ends the lock as soon as the region is set, before the buttons are made.
        CAnimTableLock hold(FrameAnimTable());
        if (theme->m_sAvatarBmpInfo.hbmpWnd)
            theme->SetWindowRgnFromBitmap(m_hWnd, theme->m_sAvatarBmpInfo.hbmpWnd, 20,
                                          RGB(255, 0, 255));
    }
    const RECT& rc = theme->m_sAvatarPosInfo.rcWnd;
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // An empty rectangle in the theme falls back to the size of the background bitmap.
    if (w <= 0 || h <= 0)
    {
        SIZE s = BitmapSize(theme->m_sAvatarBmpInfo.hbmpWnd);
        w = s.cx;
        h = s.cy;
    }
    // The window keeps the size it was made with (the frame makes it visible and empty) until
    // it is shown over a seat.
    if (!m_image.Make(w, h))
        return -1;
    CToolTipObj* tips = GetFrameServices() ? GetFrameServices()->GetToolTip() : NULL;
    for (int i = 0; i < 3; ++i)
    {
        HBITMAP strip = theme->m_sAvatarBmpInfo.hbmpBtn[i];
        SIZE s = BitmapSize(strip);
        m_buttons[i] = new CSkinButton();
        // A strip holds four pictures side by side: one of 96x22 gives a 24x22 button. A missing
        // strip still gives a 1x1 button.
        CRect r(kPos[i].x, kPos[i].y, kPos[i].x + (s.cx >= 4 ? s.cx / 4 : 1),
                kPos[i].y + (s.cy > 0 ? s.cy : 1));
        // A button whose window fails keeps its object, which is why SetSkin and OnPaint test the
        // handle as well as the pointer.
        if (!m_buttons[i]->Create("", 0x1000000B, r, this, AVATAR_KICK + i))
            continue;
        m_buttons[i]->SetBitmap(strip, 4, 0, 250, NULL, NULL, 0);
        if (tips)
            tips->AddTool(m_buttons[i], kTips[i]);
        m_buttons[i]->ShowWindow(SW_SHOW);
    }
    return 0;
}

void CAvatarWnd::OnDestroy()
{
    m_image.Free();
    CWnd::OnDestroy();
}

void CAvatarWnd::RefreshBackground()
{
    CGameTheme* theme = FrameTheme();
    if (!theme || !m_image.dc || !theme->m_sAvatarBmpInfo.hbmpWnd)
        return;
    SIZE s = BitmapSize(theme->m_sAvatarBmpInfo.hbmpWnd);
    CAnimTableLock hold(FrameAnimTable());
    theme->BltBitmap(m_image.dc, 0, 0, s.cx, s.cy, theme->m_sAvatarBmpInfo.hbmpWnd, 0, 0, SRCCOPY);
}

// Sets the size but not the position, which stays as the window has it. The chair is stored even
// when there is no window yet.
void CAvatarWnd::ShowFor(int chair)
{
    m_nChair = chair;
    if (!m_hWnd)
        return;
    SetWindowPos(NULL, 0, 0, m_image.size.cx, m_image.size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOW);
    RefreshBackground();
    Invalidate(TRUE);
}

// Replaces only the button strips; the background is taken from the theme again at the next
// ShowFor.
void CAvatarWnd::SetSkin()
{
    CGameTheme* theme = FrameTheme();
    if (!theme)
        return;
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i] && m_buttons[i]->GetSafeHwnd())
            m_buttons[i]->SetBitmap(theme->m_sAvatarBmpInfo.hbmpBtn[i], 4, 0, 250, NULL, NULL, 0);
}

void CAvatarWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    for (CSkinButton* b : m_buttons)
        if (b && b->GetSafeHwnd() && b->IsWindowVisible())
        {
            // The visible buttons are cut out of the clip region so that the background does not
            // paint over them. Their rectangles come in screen coordinates and must be converted
            // first.
            CRect r;
            b->GetWindowRect(&r);
            ScreenToClient(&r);
            ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
    if (m_image.dc)
        BitBlt(dc, 0, 0, m_image.size.cx, m_image.size.cy, m_image.dc, 0, 0, SRCCOPY);
    ::EndPaint(m_hWnd, &ps);
}

void CAvatarWnd::OnRButtonDown(UINT, CPoint)
{
    ShowWindow(SW_HIDE);
}

// The chair is the one last given to ShowFor, or -1 before that. The three commands count as
// handled even when there are no frame services.
BOOL CAvatarWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    IFrameServices* frame = GetFrameServices();
    switch (LOWORD(wParam))
    {
    case AVATAR_KICK:
        if (frame)
            frame->OnKickPlayer(m_nChair);
        return TRUE;
    case AVATAR_SIT:
        if (frame)
            frame->OnSitDown(m_nChair);
        return TRUE;
    case AVATAR_WATCH:
        if (frame)
            frame->OnWatchPlayer(m_nChair);
        return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
    }
}
