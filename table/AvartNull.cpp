/*
 * Draws the theme's avatar picture over a copy of the table background, with a two-frame button in
 * its lower right corner, and asks the frame to seat the player when that button is clicked.
 * m_nCartoon drives the drawing: -1 hides the button, 0 and 1 choose its frame. The mouse and
 * timer handlers change that value and call Refresh, which redraws the memory image and
 * invalidates the window. ShowForView must have set a view before a click has any effect.
 */
#include "table/AvartNull.h"

#include <gdiplus.h>

#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableView.h"
#include "table/WidgetSupport.h"

namespace
{
const char kBitmapError[] = "【CAvartNull::OnCreate】CreateCompatibleBitmap(%d,%d) Error!";

CSize PictureSize(CGameTheme* theme)
{
    if (!theme || !theme->m_pAvatarBack)
        return CSize(0, 0);
    return CSize(ImageWidth(theme->m_pAvatarBack), ImageHeight(theme->m_pAvatarBack));
}
} // namespace

BEGIN_MESSAGE_MAP(CAvartNull, CMemImageWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CAvartNull::CAvartNull(CMainFrame* owner) : m_nCartoon(-1), m_nView(-1), m_pOwner(owner)
{
}

CAvartNull::~CAvartNull()
{
    if (m_hWnd)
        DestroyWindow();
}

int CAvartNull::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CGameTheme* theme = FrameTheme();
    // Returning -1 makes the window creation fail, so no window comes up without the picture that
    // gives it its size.
    if (!theme || !theme->m_pAvatarBack)
        return -1;
    CSize size = PictureSize(theme);
    if (!MakeImage(size.cx, size.cy, kBitmapError))
        return -1;
    // The system owns the region once it is set, which is why it is not deleted here.
    SetWindowRgn(CreateRectRgn(0, 0, size.cx, size.cy), FALSE);
    return 0;
}

void CAvartNull::OnDestroy()
{
    KillTimer(AVARTNULL_TIMER);
    FreeImage();
    CWnd::OnDestroy();
}

CRect CAvartNull::GetButtonRect() const
{
    CGameTheme* theme = FrameTheme();
    if (!theme || !theme->m_pCartoonDown)
        return CRect(0, 0, 0, 0);
    CSize pic = PictureSize(theme);
    int W = ImageWidth(theme->m_pCartoonDown), H = ImageHeight(theme->m_pCartoonDown);
    // The button picture holds two frames side by side, so one is W / 2 wide. A 100 x 120 avatar
    // with a 60 x 20 button picture gives the rectangle 70, 100 to 100, 120. Without a button
    // picture the rectangle is empty and contains no point.
    return CRect(pic.cx - W / 2, pic.cy - H, pic.cx, pic.cy);
}

void CAvartNull::Refresh()
{
    Draw(NULL);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CAvartNull::MoveTo(int x, int y)
{
    if (!m_hWnd)
        return;
    SetWindowPos(NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The image includes a copied piece of the table background, so it is drawn again after the
    // move.
    Refresh();
}

void CAvartNull::ShowForView(int view)
{
    m_nView = view;
    if (m_hWnd)
        ShowWindow(SW_SHOW);
}

void CAvartNull::Hide()
{
    if (m_hWnd)
    {
        ShowWindow(SW_HIDE);
        KillTimer(AVARTNULL_TIMER);
    }
    // The next time the window is shown, it starts without the button.
    m_nCartoon = -1;
}

void CAvartNull::SetSkin()
{
    CSize size = PictureSize(FrameTheme());
    MakeImage(size.cx, size.cy, kBitmapError);
    Refresh();
}

void CAvartNull::Draw(HDC)
{
    CGameTheme* theme = FrameTheme();
    if (!m_image.dc || !theme)
        return;
    CSize size = PictureSize(theme);
    CTableView* view = GetFrameServices()->GetTableView();
    {
        // The animation thread renders under this same lock, so the background cannot change
        // during the copy. The lock ends with the block, before the slower picture drawing.
        CAnimTableLock hold(view);
        CopyLayer(GetTableBackgroundLayer(view), size.cx, size.cy);
    }
    if (!theme->m_pAvatarBack)
        return;
    Gdiplus::Graphics g(m_image.dc);
    g.SetPageUnit(Gdiplus::UnitPixel);
    DrawImageStretched(&g, theme->m_pAvatarBack, 0, 0, size.cx, size.cy);
    if ((m_nCartoon == 0 || m_nCartoon == 1) && theme->m_pCartoonDown)
    {
        int W = ImageWidth(theme->m_pCartoonDown), H = ImageHeight(theme->m_pCartoonDown);
        // The source x is 0 for frame 0 and W / 2 for frame 1.
        DrawImagePart(&g, theme->m_pCartoonDown, size.cx - W / 2, size.cy - H, m_nCartoon * (W / 2),
                      0, W / 2, H);
    }
}

void CAvartNull::OnMouseMove(UINT, CPoint point)
{
    KillTimer(AVARTNULL_TIMER);
    if (GetButtonRect().PtInRect(point))
    {
        if (m_nCartoon == -1)
        {
            m_nCartoon = 0;
            Refresh();
        }
        else if (m_nCartoon != 0)
        {
            m_nCartoon = 0; // stands still on frame 0 over the button
            Refresh();
        }
    }
    else
    {
        // Each move sets the 250 ms timer anew, so the button rests on frame 0 while the mouse
        // moves and begins to blink once it stays still outside the button.
        SetTimer(AVARTNULL_TIMER, 250, NULL);
        m_nCartoon = 0;
        Refresh();
    }
    // A tracking request is used up when its message arrives, so it is renewed with each move;
    // without it OnMouseLeave would not be called and the button would stay visible.
    TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
    _TrackMouseEvent(&track);
}

void CAvartNull::OnTimer(UINT_PTR id)
{
    if (id == AVARTNULL_TIMER)
    {
        m_nCartoon = m_nCartoon == 0 ? 1 : 0;
        Refresh();
    }
}

void CAvartNull::OnMouseLeave()
{
    KillTimer(AVARTNULL_TIMER);
    m_nCartoon = -1;
    Refresh();
}

void CAvartNull::OnLButtonDown(UINT, CPoint point)
{
    IFrameServices* frame = GetFrameServices();
    // m_nView is -1 until ShowForView has been called, and such clicks are ignored.
    if (!frame || !GetButtonRect().PtInRect(point) || m_nView < 0)
        return;
    // The window knows only its view, while the frame seats by chair, so the chair shown at this
    // view is searched for. If none matches, the click does nothing.
    for (int chair = 0; chair < 4; ++chair)
        if (frame->GetPlayerView(chair) == m_nView)
        {
            frame->OnSitDown(chair);
            return;
        }
}
