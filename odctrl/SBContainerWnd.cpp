/*
 * Frames one child window with two scroll bar controls and keeps all three fitted to the client
 * area. Create makes the window and then the bars; a window that comes to life another way gets
 * its bars in PreSubclassWindow. Scroll and wheel messages go down to the child, commands and the
 * child's notifications go up to the container's parent. Bar index 0 is the horizontal bar, 1 the
 * vertical one, and 3 means both in the methods that test for it. The theme values are static and
 * so shared by the containers, each of which copies them into its bars through ApplyTheme.
 */
#include "SBContainerWnd.h"

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "core/text/Log.h"
#include "parts/ODDrawBuffer.h"

namespace
{
const char kSBContainerWndClassName[] = "MFCSBContainerWnd";

} // namespace

IMPLEMENT_DYNCREATE(CSBContainerWnd, CODNcMgrWnd)

BEGIN_MESSAGE_MAP(CSBContainerWnd, CODNcMgrWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_PAINT()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

int CSBContainerWnd::ScrollSize = 13;
int CSBContainerWnd::ScrollImageID = 0;
int CSBContainerWnd::MinSliderSize = 8;

// The last size of -1 tells OnSize that no size has arrived yet. The window class is registered
// here because it must exist before Create can use its name.
CSBContainerWnd::CSBContainerWnd()
    : m_pChild(NULL), m_nVertWidth(13), m_nHorzHeight(13), m_nHorzArrow(13), m_nVertArrow(13),
      m_nLastCx(-1), m_nLastCy(-1), m_bCreatedByCreate(FALSE)
{
    ODRegisterWindowClass(kSBContainerWndClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                          "CSBContainerWnd::CSBContainerWnd");
}

CSBContainerWnd::~CSBContainerWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// Changes only the shared static values; a container that already exists shows them after its own
// ApplyTheme.
void CSBContainerWnd::LoadTheme()
{
    ScrollSize = ODGetInt("SBContainer", "ScrollSize", ScrollSize);
    ScrollImageID = ODGetInt("SBContainer", "ScrollImageID", ScrollImageID);
    MinSliderSize = ODGetInt("SBContainer", "MinSliderSize", MinSliderSize);
}

void CSBContainerWnd::ApplyTheme()
{
    SetMinThumbLengths(MinSliderSize, MinSliderSize);
    SetArrowSizes(ScrollSize, ScrollSize);
    // When the thickness differs from the current one, this also lays the bars and the child out
    // again.
    SetBarSizes(ScrollSize, ScrollSize);
    SetSkinMetrics(3, ScrollSize, ScrollSize, ScrollSize, ScrollSize);
    SetSkinImage(3, ODGetImage(ScrollImageID, "HMImage"), TRUE);
}

// The flag is set before CWnd::Create because MFC calls PreSubclassWindow while the window is
// being created, and that method would otherwise make the bars as well. This path reports a
// failure through the return value, the other one by an exception.
BOOL CSBContainerWnd::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    m_bCreatedByCreate = TRUE;
    if (!CWnd::Create(kSBContainerWndClassName, NULL, style, rect, parent, id))
        return FALSE;
    return CreateScrollBars();
}

void CSBContainerWnd::PreSubclassWindow()
{
    CODNcMgrWnd::PreSubclassWindow();
    if (!m_bCreatedByCreate && !CreateScrollBars())
    {
        g_Log.Log("【CSBContainerWnd::PreSubclassWindow】滚动条创建失败");
        AfxThrowMemoryException(); // to whoever subclasses (or creates) the container
    }
}

// The bars start with an empty rectangle and get their place later from ShowScrollBar or
// LayoutBars. WS_CLIPCHILDREN keeps the container's own painting off the bars and the child.
// ApplyTheme comes last because it sets up both bars and hands the vertical one a copy of the
// horizontal one's skin.
BOOL CSBContainerWnd::CreateScrollBars()
{
    ModifyStyle(0, WS_CLIPCHILDREN);
    RECT empty = {0, 0, 0, 0};
    if (!m_horz.Create(WS_CHILD | WS_VISIBLE, empty, this, IdHorzBar))
        return FALSE;
    m_horz.SetThumbColor(0xFFD7C6);
    m_horz.SetHotColors(0xFFB694, 0, TRUE);
    m_horz.SetTrackColor(0xBBAAAA);
    if (!m_vert.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, empty, this, IdVertBar))
        return FALSE;
    m_vert.SetThumbColor(0xFFD7C6);
    m_vert.SetHotColors(0xFFB694, 0, TRUE);
    m_vert.SetTrackColor(0xBBAAAA);
    ApplyTheme();
    return TRUE;
}

int CSBContainerWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CODNcMgrWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    ODMarkWindow(m_hWnd, "SBContainer", OD_MARK_SBCONTAINER);
    return 0;
}

// Messages that no handler takes, or whose handler calls Default, end up here. The theme message
// reloads the shared values before this container applies them, and is still passed on to the base
// class.
LRESULT CSBContainerWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyTheme();
        Invalidate(TRUE);
    }
    return CODNcMgrWnd::DefWindowProc(message, wParam, lParam);
}

// Index 3 gives NULL here, so the getters and setters that go through this method take one bar at
// a time: with another index they return 0 or FALSE, or do nothing. An override changes which bar
// they reach, but not the layout, which uses m_horz and m_vert directly.
CODScrollBarCtrl* CSBContainerWnd::GetScrollBar(int which)
{
    if (which == 0)
        return &m_horz;
    if (which == 1)
        return &m_vert;
    return NULL;
}

int CSBContainerWnd::GetScrollPos(int which)
{
    CODScrollBarCtrl* bar = GetScrollBar(which);
    return bar ? bar->GetPos() : 0;
}

int CSBContainerWnd::SetScrollPos(int which, int pos, BOOL redraw)
{
    CODScrollBarCtrl* bar = GetScrollBar(which);
    return bar ? bar->SetPos(pos, redraw) : 0;
}

// With an index other than 0 or 1 the two outputs are not written, so the caller should set them
// beforehand.
void CSBContainerWnd::GetScrollRange(int which, int* minimum, int* maximum)
{
    CODScrollBarCtrl* bar = GetScrollBar(which);
    if (bar)
        bar->GetRange(minimum, maximum);
}

void CSBContainerWnd::SetScrollRange(int which, int minimum, int maximum, BOOL redraw)
{
    CODScrollBarCtrl* bar = GetScrollBar(which);
    if (bar)
        bar->SetRange(minimum, maximum, redraw);
}

BOOL CSBContainerWnd::SetScrollInfo(int which, const SCROLLINFO* info, BOOL redraw)
{
    CODScrollBarCtrl* bar = GetScrollBar(which);
    return bar ? bar->SetScrollInfo(info, redraw) : FALSE;
}

BOOL CSBContainerWnd::GetScrollInfo(int which, SCROLLINFO* info, UINT mask)
{
    CODScrollBarCtrl* bar = GetScrollBar(which);
    return bar ? bar->GetScrollInfo(info, mask) : FALSE;
}

int CSBContainerWnd::GetScrollLimit(int which)
{
    CODScrollBarCtrl* bar = GetScrollBar(which);
    return bar ? bar->GetLimit() : 0;
}

// Changes visibility first, since the layout gives up room only for bars that IsShown reports.
// Without a child nothing is moved. With a 200x100 client area, both bars 13 thick and the
// vertical one on the right, the child gets 187x87, the horizontal bar starts at (0, 87) and the
// vertical one at (187, 0).
void CSBContainerWnd::ShowScrollBar(int which, BOOL show)
{
    int cmd = show ? SW_SHOW : SW_HIDE;
    if (which == 0 || which == 3)
        m_horz.ShowWindow(cmd);
    if (which == 1 || which == 3)
        m_vert.ShowWindow(cmd);
    if (m_pChild == NULL || m_hWnd == NULL)
        return;
    RECT c;
    GetClientRect(&c);
    BOOL right = IsRightScrollBar();
    if (m_vert.IsShown())
    {
        if (right)
            c.right -= m_nVertWidth;
        else
            c.left += m_nVertWidth;
    }
    if (m_horz.IsShown())
        c.bottom -= m_nHorzHeight;
    // A hidden bar is moved too, and lands just outside the client area: at y = 100 in a client
    // area 100 high.
    if (m_horz.GetSafeHwnd())
        m_horz.MoveWindow(c.left, c.bottom, c.right - c.left, m_nHorzHeight, TRUE);
    if (m_vert.GetSafeHwnd())
        m_vert.MoveWindow(right ? c.right : c.left - m_nVertWidth, c.top, m_nVertWidth,
                          c.bottom - c.top, TRUE);
    if (m_pChild->GetSafeHwnd())
        m_pChild->MoveWindow(&c, TRUE);
}

void CSBContainerWnd::SetBarsRedraw(BOOL redraw)
{
    m_horz.SetRedraw(redraw);
    m_vert.SetRedraw(redraw);
}

void CSBContainerWnd::SetArrowSizes(int horz, int vert)
{
    m_nHorzArrow = horz;
    m_nVertArrow = vert;
    m_horz.SetArrowSize(horz);
    m_vert.SetArrowSize(vert);
}

void CSBContainerWnd::SetMinThumbLengths(int horz, int vert)
{
    m_horz.SetMinThumbLength(horz);
    m_vert.SetMinThumbLength(vert);
}

void CSBContainerWnd::SetBarSizes(int vertWidth, int horzHeight)
{
    if (vertWidth == m_nVertWidth && horzHeight == m_nHorzHeight)
        return;
    m_nVertWidth = vertWidth;
    m_nHorzHeight = horzHeight;
    if (m_hWnd)
    {
        // Passing each bar's present state changes no visibility; the calls are made for the
        // layout that ShowScrollBar does with the new sizes.
        ShowScrollBar(0, m_horz.IsShown());
        ShowScrollBar(1, m_vert.IsShown());
    }
}

// With index 3 the horizontal bar takes the bitmap on the caller's terms, and the vertical bar
// gets a copy that it owns. Each bar thus has its own handle, and neither can delete the one the
// other draws with.
void CSBContainerWnd::SetSkinImage(int which, HBITMAP bitmap, BOOL owns)
{
    if (which == 3)
    {
        m_horz.SetSkinImage(owns, bitmap);
        m_vert.SetSkinImage(TRUE, m_horz.CopySkinBitmap());
        return;
    }
    CODScrollBarCtrl* bar = GetScrollBar(which);
    if (bar)
        bar->SetSkinImage(owns, bitmap);
    else if (owns && bitmap)
        DeleteObject(bitmap);
}

// The loaded bitmap is handed over with ownership, so SetSkinImage disposes of it even when the
// index names no bar.
void CSBContainerWnd::SetSkinImageFromBitmapId(int which, UINT id)
{
    SetSkinImage(which,
                 static_cast<HBITMAP>(::LoadImageA(ODGetResourceHandle(), MAKEINTRESOURCEA(id),
                                                   IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)),
                 TRUE);
}

void CSBContainerWnd::SetSkinImageFromResource(int which, UINT id, const char* typeName, int kind,
                                               WORD language)
{
    if (which == 3)
    {
        // The horizontal bar loads the image and the vertical one copies the result, so the
        // resource is read once.
        m_horz.SetSkinImageFromResource(id, typeName, kind, language);
        m_vert.SetSkinImage(TRUE, m_horz.CopySkinBitmap());
        return;
    }
    CODScrollBarCtrl* bar = GetScrollBar(which);
    if (bar)
        bar->SetSkinImageFromResource(id, typeName, kind, language);
}

void CSBContainerWnd::SetSkinImageFromFile(int which, const char* path)
{
    if (which == 3)
    {
        m_horz.SetSkinImageFromFile(path);
        m_vert.SetSkinImage(TRUE, m_horz.CopySkinBitmap());
        return;
    }
    CODScrollBarCtrl* bar = GetScrollBar(which);
    if (bar)
        bar->SetSkinImageFromFile(path);
}

void CSBContainerWnd::SetSkinMetrics(int which, int a, int b, int c, int d)
{
    if (which == 0 || which == 3)
        m_horz.SetSkinMetrics(a, b, c, d);
    if (which == 1 || which == 3)
        m_vert.SetSkinMetrics(a, b, c, d);
}

// Reads the style on each call, so a changed WS_EX_LEFTSCROLLBAR takes effect at the next layout
// or paint.
BOOL CSBContainerWnd::IsRightScrollBar() const
{
    return (GetExStyle() & WS_EX_LEFTSCROLLBAR) == 0;
}

void CSBContainerWnd::OnSize(UINT nType, int cx, int cy)
{
    Default();
    (void)nType;
    if (m_nLastCx < 0)
    {
        // The first size (the one the window was made with) is only the base of the changes
        // that follow: the owner lays the bars and the child out (ShowScrollBar) once the child
        // is in.
        m_nLastCx = cx;
        m_nLastCy = cy;
        return;
    }
    // A child without a live window ends the handling before the stored size changes, so the next
    // size is compared with the older one.
    if (m_pChild && !::IsWindow(m_pChild->GetSafeHwnd()))
        return;
    if (m_pChild && m_horz.GetSafeHwnd() && m_vert.GetSafeHwnd())
    {
        // Resizing the child can make it set the bars again, so their redrawing is held off until
        // it has its new size. The child grows by the same amount as the client area: from 200x100
        // to 240x120 its right edge goes from 187 to 227 and its bottom from 87 to 107.
        SetBarsRedraw(FALSE);
        RECT r;
        m_pChild->GetWindowRect(&r);
        ScreenToClient(&r);
        r.right += cx - m_nLastCx;
        r.bottom += cy - m_nLastCy;
        m_pChild->MoveWindow(&r, TRUE);
        SetBarsRedraw(TRUE);
    }
    m_nLastCx = cx;
    m_nLastCy = cy;
    LayoutBars();
}

// Places the visible bars and gives the child what is left; unlike ShowScrollBar it does not move
// hidden bars. In a 200x100 client area with 13-pixel bars and the vertical one on the left, the
// vertical bar covers x 0 to 13, the horizontal one starts at x = 13 with width 187, and the child
// spans 13 to 200 by 0 to 87.
void CSBContainerWnd::LayoutBars()
{
    RECT c;
    GetClientRect(&c);
    RECT r = c;
    BOOL right = IsRightScrollBar();
    if (m_horz.GetSafeHwnd() && m_vert.GetSafeHwnd())
    {
        if (m_horz.IsShown())
        {
            int x = c.left, w = c.right - c.left;
            if (m_vert.IsShown())
            {
                w -= m_nVertWidth;
                if (!right)
                    x += m_nVertWidth;
            }
            m_horz.MoveWindow(x, c.bottom - m_nHorzHeight, w, m_nHorzHeight, TRUE);
            r.bottom = c.bottom - m_nHorzHeight;
        }
        if (m_vert.IsShown())
        {
            int h = c.bottom - c.top - (m_horz.IsShown() ? m_nHorzHeight : 0);
            int x = right ? c.right - m_nVertWidth : c.left;
            m_vert.MoveWindow(x, c.top, m_nVertWidth, h, TRUE);
            if (right)
                r.right = x;
            else
                r.left = x + m_nVertWidth;
        }
    }
    // When the bars use up the whole client area, the child is not moved, as its width or height
    // would be zero or negative.
    if (m_pChild && m_pChild->GetSafeHwnd() && !IsRectEmpty(&r))
        m_pChild->MoveWindow(&r, TRUE);
}

// With a child in place, it and the bars cover the client area and OnPaint draws the corner, so
// erasing first would only cause flicker.
BOOL CSBContainerWnd::OnEraseBkgnd(CDC* pDC)
{
    if (m_pChild)
        return TRUE;
    (void)pDC;
    return static_cast<BOOL>(Default());
}

// Rebuilds the message for the child with the position in the high word and the code in the low
// word: code 5 at position 300 becomes 0x012C0005. The zero lParam makes it look like a message
// from the child's own standard bar. Only 16 bits of position fit, so a child with a larger range
// has to read it through GetScrollInfo.
void CSBContainerWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    if (m_pChild && m_pChild->GetSafeHwnd())
        m_pChild->SendMessage(WM_HSCROLL,
                              (static_cast<WPARAM>(nPos & 0xFFFF) << 16) | (nSBCode & 0xFFFF), 0);
    Default();
}

void CSBContainerWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    if (m_pChild && m_pChild->GetSafeHwnd())
        m_pChild->SendMessage(WM_VSCROLL,
                              (static_cast<WPARAM>(nPos & 0xFFFF) << 16) | (nSBCode & 0xFFFF), 0);
    Default();
}

BOOL CSBContainerWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_pChild && m_pChild->GetSafeHwnd() && (nFlags & (MK_SHIFT | MK_CONTROL)) == 0)
    {
        // The point stays in screen coordinates, which is what WM_MOUSEWHEEL carries. A wheel turn
        // with Shift or Ctrl held does not come this way.
        m_pChild->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, zDelta), MAKELPARAM(pt.x, pt.y));
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

// With a child set, every command goes to the container's parent, whoever sent it, as if the child
// sat directly in that parent. The parent's answer is not used.
BOOL CSBContainerWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_pChild)
    {
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
            ::SendMessage(parent, WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return CODNcMgrWnd::OnCommand(wParam, lParam);
}

BOOL CSBContainerWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (m_pChild && nm && nm->hwndFrom == m_pChild->GetSafeHwnd())
    {
        // The parent's result is handed back, because some notifications, custom draw for one,
        // depend on the answer. Those from other senders, such as the bars, go to the base class.
        LRESULT r = ::SendMessage(::GetParent(m_hWnd), WM_NOTIFY, wParam, lParam);
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    return CODNcMgrWnd::OnNotify(wParam, lParam, pResult);
}

// BeginPaint and EndPaint run even when nothing is drawn, since otherwise the area would stay
// invalid and WM_PAINT would keep coming. The corner exists only while both bars show: with bars
// at (0, 87)-(187, 100) and (187, 0)-(200, 87) it is (187, 87)-(200, 100).
void CSBContainerWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (IsWindowVisible() && m_horz.IsShown() && m_vert.IsShown() && m_horz.GetSafeHwnd() &&
        m_vert.GetSafeHwnd())
    {
        RECT h, v;
        m_horz.GetWindowRect(&h);
        m_vert.GetWindowRect(&v);
        ScreenToClient(&h);
        ScreenToClient(&v);
        RECT box;
        if (IsRightScrollBar())
            SetRect(&box, h.right, h.top, v.right, h.bottom);
        else
            SetRect(&box, v.left, h.top, v.right, h.bottom);
        DrawSizeBox(CDC::FromHandle(hdc), &box);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CSBContainerWnd::DrawSizeBox(CDC* dc, const RECT* rect)
{
    if (dc == NULL || rect == NULL)
        return;
    if (m_vert.GetSafeHwnd() == NULL)
    {
        dc->FillSolidRect(rect, RGB(128, 128, 128));
        return;
    }
    // Part 6 is the corner at the lower right and 7 the one at the lower left; the skin and the
    // system drawing below both follow this choice.
    int part = IsRightScrollBar() ? 6 : 7;
    if (m_vert.HasSkin())
    {
        ODScrollBarPart p = {dc, *rect, part, 0};
        m_vert.DrawPart(&p);
        return;
    }
    RECT r = *rect;
    dc->DrawFrameControl(&r, DFC_SCROLL,
                         part == 6 ? DFCS_SCROLLSIZEGRIP : DFCS_SCROLLSIZEGRIPRIGHT);
}
