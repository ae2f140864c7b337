/*
 * Shows a one-line tip over a list cell whose text is wider than the cell, and hosts a list
 * control inside a scrolling view. Showing measures the text, places the popup and draws straight
 * into its window; hiding and one timer share an opacity counter that decides whether the next tip
 * fades in or appears at once. Clicks and keys on the tip hide it and are posted on. The view
 * builds its container and list on the first initial update, and its size and focus handling waits
 * for that.
 */
#include "odctrl/list/ODListTip.h"

#include "odctrl/ODWndHelpers.h"

namespace
{
const char kTipClass[] = "MFCODListTipCtrl";
typedef BOOL(WINAPI* SetLayeredAttrFn)(HWND, COLORREF, BYTE, DWORD);
typedef BOOL(WINAPI* UpdateLayeredFn)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                      BLENDFUNCTION*, DWORD);
SetLayeredAttrFn g_setLayered = NULL;
UpdateLayeredFn g_updateLayered = NULL;
bool g_lookedUp = false;

// Both functions are fetched once per process. The flag is set before the lookup, so a failed one
// is not repeated and the pointers stay NULL.
void LookUpLayered()
{
    if (g_lookedUp)
        return;
    g_lookedUp = true;
    HMODULE user = ::GetModuleHandleA("USER32.DLL");
    if (!user)
        return;
    g_updateLayered =
        reinterpret_cast<UpdateLayeredFn>(::GetProcAddress(user, "UpdateLayeredWindow"));
    g_setLayered =
        reinterpret_cast<SetLayeredAttrFn>(::GetProcAddress(user, "SetLayeredWindowAttributes"));
}
} // namespace

BEGIN_MESSAGE_MAP(CODListTipCtrl, CWnd)
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CODListTipCtrl::CODListTipCtrl()
    : m_pOwner(NULL), m_bFading(FALSE), m_nAlpha(0), m_dwLastClick(0), m_bClicked(FALSE),
      m_nDblClickTime(::GetDoubleClickTime())
{
    ::SetRectEmpty(&m_rcText);
    ::SetRectEmpty(&m_rcLast);
    ODRegisterWindowClass(kTipClass, CS_SAVEBITS, "CODListTipCtrl::CODListTipCtrl",
                          COLOR_INFOBK + 1);
    LookUpLayered();
    // Fading needs both entry points; without them Hide starts no timer and Show leaves the
    // opacity alone.
    m_bFading = g_updateLayered != NULL && g_setLayered != NULL;
}

CODListTipCtrl::~CODListTipCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CODListTipCtrl::Create(CWnd* owner)
{
    m_pOwner = owner;
    RECT empty = {0, 0, 0, 0};
    return CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTipClass, "",
                    WS_POPUP | WS_BORDER, empty.left, empty.top, 0, 0, owner ? owner->m_hWnd : NULL,
                    NULL);
}

BOOL CODListTipCtrl::Show(const RECT& rect, const char* text, CFont* font)
{
    if (!m_hWnd || !m_pOwner || ::IsRectEmpty(&rect) || !::GetFocus() || !text)
    {
        Hide();
        return FALSE;
    }
    // The remembered rectangle is kept in screen coordinates; the new one is compared in the
    // same coordinates, so showing the same cell again leaves the tip as it is.
    RECT screen = rect;
    ::MapWindowPoints(m_pOwner->m_hWnd, NULL, reinterpret_cast<POINT*>(&screen), 2);
    // m_rcLast outlives Hide, so visibility is tested too; otherwise a hidden tip would not come
    // back over the same cell.
    if (::EqualRect(&screen, &m_rcLast) && IsWindowVisible())
        return TRUE;
    Invalidate();
    UpdateWindow();
    CODListCtrl* list = dynamic_cast<CODListCtrl*>(m_pOwner);
    // m_rcText is the cell in the tip's client coordinates, widened by the margin: a 100 by 16
    // cell with margin 6 gives (-7, -1, 107, 17). OnMouseMove ignores moves inside it.
    int margin = list ? static_cast<int>(list->GetOption(1)) : 6;
    ::SetRect(&m_rcText, -1 - margin, -1, rect.right - rect.left + 1 + margin,
              rect.bottom - rect.top + 1);
    HFONT hFont = font ? static_cast<HFONT>(font->GetSafeHandle())
                       : reinterpret_cast<HFONT>(m_pOwner->SendMessage(WM_GETFONT));
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, hFont);
    int len = lstrlenA(text);
    SIZE sz = {};
    ::GetTextExtentPoint32A(dc, text, len, &sz);
    // Text that just fits needs no tip: in a cell from 100 to 180, a width of 80 hides the tip and
    // 81 shows it.
    if (screen.left + sz.cx <= screen.right)
    {
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        Hide();
        return FALSE;
    }
    // The window starts one margin left of the cell. Its one-pixel border plus the text offset of
    // margin - 1 bring the first letter back to screen.left.
    SetWindowPos(&CWnd::wndTop, screen.left - margin, screen.top, sz.cx + 2 * margin,
                 screen.bottom - screen.top, SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    ::SetBkMode(dc, TRANSPARENT);
    ::TextOutA(dc, margin - 1, 1, text, len);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    if (m_bFading)
    {
        UpdateWindow();
        if (m_nAlpha < 255)
            SetTimer(1, 20, NULL);
        g_setLayered(m_hWnd, 0xFF00FF, static_cast<BYTE>(m_nAlpha), LWA_ALPHA);
    }
    m_rcLast = screen;
    return TRUE;
}

void CODListTipCtrl::Hide()
{
    if (!m_hWnd)
        return;
    if (m_bFading)
    {
        // The counter stays at 255 for 100 ms, and a Show within that time skips the fade. After
        // that OnTimer finds 255 and sets it back to 0. Reusing timer 1 also ends a running fade.
        m_nAlpha = 255;
        SetTimer(1, 100, NULL);
    }
    if (IsWindowVisible())
        ShowWindow(SW_HIDE);
}

void CODListTipCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != 1)
        return;
    if (m_nAlpha >= 255)
    {
        m_nAlpha = 0;
        KillTimer(1);
        return;
    }
    // From 0 the steps are 10, 20 and so on to 250, then 255: 26 ticks of 20 ms, about half a
    // second.
    m_nAlpha = m_nAlpha + 10 > 255 ? 255 : m_nAlpha + 10;
    if (m_nAlpha >= 255)
        KillTimer(1);
    if (g_setLayered)
        g_setLayered(m_hWnd, 0xFF00FF, static_cast<BYTE>(m_nAlpha), LWA_ALPHA);
}

// Passes a mouse message to the window under the screen point (the owner when that is the
// tip), as a client message when it answers HTCLIENT, else as the non-client one.
void CODListTipCtrl::Forward(UINT message, POINT screen, WPARAM keys)
{
    HWND target = ::WindowFromPoint(screen);
    if (!target || target == m_hWnd)
        target = m_pOwner ? m_pOwner->m_hWnd : NULL;
    if (!target)
        return;
    LRESULT hit = ::SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    Hide();
    if (hit == HTCLIENT)
    {
        POINT client = screen;
        ::ScreenToClient(target, &client);
        ::PostMessageA(target, message, keys, MAKELPARAM(client.x, client.y));
        return;
    }
    UINT nc = message == WM_MOUSEMOVE       ? WM_NCMOUSEMOVE
              : message == WM_RBUTTONDOWN   ? WM_NCRBUTTONDOWN
              : message == WM_MBUTTONDOWN   ? WM_NCMBUTTONDOWN
                                            : WM_NCLBUTTONDOWN;
    ::PostMessageA(target, nc, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
}

void CODListTipCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    POINT p = {point.x, point.y};
    if (::PtInRect(&m_rcText, p))
        return;
    ClientToScreen(&p);
    Forward(WM_MOUSEMOVE, p, nFlags);
}

BOOL CODListTipCtrl::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        if (m_pOwner)
            m_pOwner->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    {
        POINT p = {static_cast<short>(LOWORD(pMsg->lParam)),
                   static_cast<short>(HIWORD(pMsg->lParam))};
        ::ClientToScreen(pMsg->hwnd, &p);
        UINT message = pMsg->message;
        if (message == WM_LBUTTONDOWN)
        {
            DWORD now = ::GetTickCount();
            // Windows sends double clicks only to classes with CS_DBLCLKS, so they are recognised
            // here. With a limit of 500 ms, presses at 1000, 1300 and 1500 give single, double,
            // single, because a pair clears m_bClicked. The unsigned difference stays right when
            // the tick count wraps.
            if (m_bClicked && now - m_dwLastClick <= m_nDblClickTime)
            {
                message = WM_LBUTTONDBLCLK;
                m_bClicked = FALSE;
            }
            else
            {
                m_bClicked = TRUE;
                m_dwLastClick = now;
            }
        }
        Forward(message, p, pMsg->wParam);
        return TRUE;
    }
    default:
        // With no focus window in this thread, as after a switch to another application, the tip
        // goes away.
        if (!::GetFocus())
        {
            Hide();
            return TRUE;
        }
        return CWnd::PreTranslateMessage(pMsg);
    }
}

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CODListView, CView)

BEGIN_MESSAGE_MAP(CODListView, CView)
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CODListView::CODListView() : m_bInitialised(FALSE), m_dwListStyle(0)
{
}

CODListView::~CODListView()
{
}

BOOL CODListView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CView::PreCreateWindow(cs))
        return FALSE;
    // The low word holds the control-specific style bits, kept here for the list that is created
    // later.
    m_dwListStyle = cs.style & 0xFFFF;
    return TRUE;
}

void CODListView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (m_bInitialised)
        return;
    CODListCtrl* list = GetListCtrl();
    // If an override of GetListCtrl returns another list, no container is made and m_bInitialised
    // stays FALSE, so OnSize and OnSetFocus leave the windows alone.
    if (list != &m_list)
        return;
    RECT r;
    GetClientRect(&r);
    // The container must exist before the list, which is its child and takes its client size;
    // SetChild follows once both windows exist.
    if (!m_container.Create(r, this, 0, WS_CHILD | WS_VISIBLE))
        AfxThrowMemoryException();
    RECT c;
    m_container.GetClientRect(&c);
    if (!m_list.Create(m_dwListStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, c, &m_container, 0))
        AfxThrowMemoryException();
    m_container.SetChild(&m_list);
    m_bInitialised = TRUE;
}

void CODListView::OnSize(UINT, int cx, int cy)
{
    Default();
    if (m_bInitialised && m_container.m_hWnd)
    {
        m_container.MoveWindow(0, 0, cx, cy, TRUE);
        m_container.Invalidate(TRUE);
    }
}

void CODListView::OnSetFocus(CWnd*)
{
    if (m_bInitialised && m_list.m_hWnd)
        m_list.SetFocus();
}

BOOL CODListView::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
