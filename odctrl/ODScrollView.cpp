/*
 * Hosts a scrolling control inside a container window that fills the view. The first
 * OnInitialUpdate builds the container, then the control inside it, and ties the two together;
 * from then on OnSize keeps the container as large as the view, and focus is passed to the
 * control. The scrolling methods forward to whatever GetScrollCtrl() returns and keep no copy of
 * the scroll state here.
 */
#include "ODScrollView.h"

#include "core/text/Log.h"

IMPLEMENT_DYNCREATE(CODScrollView, CView)

BEGIN_MESSAGE_MAP(CODScrollView, CView)
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CODScrollView::CODScrollView() : m_bInitialised(FALSE), m_dwStyle(0)
{
}

CODScrollView::~CODScrollView()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CODScrollView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CView::PreCreateWindow(cs))
        return FALSE;
    // Read after the base call, which may change cs. The low word holds the class-specific style
    // bits, so 0x50010003 is kept as 0x0003; OnInitialUpdate adds the WS_ bits that the control
    // needs.
    m_dwStyle = static_cast<DWORD>(cs.style) & 0xFFFF;
    return TRUE;
}

void CODScrollView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (m_bInitialised)
        return;
    // A derived class may return its own control here. With NULL the view stays uninitialised and
    // nothing is thrown.
    CODScrollCtrl* ctrl = GetScrollCtrl();
    if (ctrl == NULL)
        return;
    DWORD style = m_dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    RECT c;
    GetClientRect(&c);
    if (!m_container.Create(c, this, 0, WS_CHILD | WS_VISIBLE))
    {
        g_Log.Log("【CODScrollView::OnInitialUpdate】滚动容器创建失败");
        AfxThrowMemoryException();
    }
    RECT inner;
    m_container.GetClientRect(&inner);
    if (!ctrl->Create(style, inner, &m_container, 0))
    {
        g_Log.Log("【CODScrollView::OnInitialUpdate】滚动控件创建失败");
        AfxThrowMemoryException();
    }
    // SetChild needs both windows. The flag is set last, so a throw above leaves OnSize ignoring
    // the container.
    m_container.SetChild(ctrl);
    m_bInitialised = TRUE;
}

void CODScrollView::OnDraw(CDC*)
{
}

void CODScrollView::OnSize(UINT, int, int)
{
    Default();
    CODScrollCtrl* ctrl = GetScrollCtrl();
    // WM_SIZE already arrives while the view itself is being created, before the container exists.
    if (m_bInitialised && ctrl && ctrl->GetSafeHwnd())
    {
        RECT c;
        GetClientRect(&c);
        m_container.MoveWindow(&c, TRUE);
    }
}

void CODScrollView::OnSetFocus(CWnd*)
{
    CODScrollCtrl* ctrl = GetScrollCtrl();
    if (ctrl && ctrl->GetSafeHwnd())
        ctrl->SetFocus();
}

// Claims the erase as done, since the container covers the client area and erasing beneath it
// would only flicker.
BOOL CODScrollView::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CODScrollView::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line)
{
    GetScrollCtrl()->SetScrollSizes(mapMode, total, page, line);
}

POINT CODScrollView::GetScrollPosition()
{
    return GetScrollCtrl()->GetScrollPosition();
}

SIZE CODScrollView::GetTotalSize()
{
    return GetScrollCtrl()->GetTotalSize();
}

POINT CODScrollView::GetDeviceScrollPosition()
{
    return GetScrollCtrl()->GetDeviceScrollPosition();
}

void CODScrollView::GetDeviceScrollSizes(int* mapMode, SIZE* total, SIZE* page, SIZE* line)
{
    GetScrollCtrl()->GetDeviceScrollSizes(mapMode, total, page, line);
}

void CODScrollView::ScrollToPosition(POINT pt)
{
    GetScrollCtrl()->ScrollToPosition(pt);
}

BOOL CODScrollView::EnableScrollBar(int which, UINT flags)
{
    return GetScrollCtrl()->EnableScrollBar(which, flags);
}

BOOL CODScrollView::GetScrollInfo(int which, SCROLLINFO* info)
{
    return GetScrollCtrl()->GetScrollInfo(which, info);
}

BOOL CODScrollView::GetScrollInfo(int which, SCROLLINFO* info, UINT mask)
{
    if (info == NULL)
        return FALSE;
    // Overwrites the caller's fMask only; the other fields go on as they were passed in.
    info->fMask = mask;
    return GetScrollCtrl()->GetScrollInfo(which, info);
}

BOOL CODScrollView::SetScrollInfo(int which, SCROLLINFO* info, BOOL redraw)
{
    return GetScrollCtrl()->SetScrollInfo(which, info, redraw);
}

int CODScrollView::GetScrollPos(int which)
{
    return GetScrollCtrl()->GetScrollPos(which);
}

int CODScrollView::SetScrollPos(int which, int pos, BOOL redraw)
{
    return GetScrollCtrl()->SetScrollPos(which, pos, redraw);
}

void CODScrollView::GetScrollRange(int which, int* minimum, int* maximum)
{
    GetScrollCtrl()->GetScrollRange(which, minimum, maximum);
}

void CODScrollView::SetScrollRange(int which, int minimum, int maximum, BOOL redraw)
{
    GetScrollCtrl()->SetScrollRange(which, minimum, maximum, redraw);
}

void CODScrollView::ShowScrollBar(int which, BOOL show)
{
    GetScrollCtrl()->ShowScrollBar(which, show);
}

int CODScrollView::GetScrollLimit(int which)
{
    return GetScrollCtrl()->GetScrollLimit(which);
}
