/*
 * Covers an up-down control with two buttons and keeps its own copy of range and position. A
 * button click comes back through OnCommand and is replayed as a mouse click on the control, whose
 * UDN_DELTAPOS then reaches OnChildNotify, where the step is allowed or refused. Init refreshes
 * the copy after range and buddy changes.
 */
#include "ODSpinButton.h"

IMPLEMENT_DYNAMIC(CODSpinButton, CSpinButtonCtrl)

CODSpinButton::CODSpinButton()
    : m_hBuddy(NULL), m_bActive(TRUE), m_nPos(0), m_nLower(0), m_nUpper(0)
{
}

CODSpinButton::~CODSpinButton()
{
    if (m_hWnd)
        DestroyWindow();
}

void CODSpinButton::Init()
{
    if (m_hWnd == NULL)
        return;
    m_hBuddy = reinterpret_cast<HWND>(::SendMessage(m_hWnd, UDM_GETBUDDY, 0, 0));
    // Wrapping needs steps past the ends, which the clamping in OnChildNotify would refuse.
    // SetActive(TRUE) on a wrapping control therefore ends up inactive again.
    if (GetStyle() & UDS_WRAP)
        m_bActive = FALSE;
    if (!m_bActive)
        return;
    int lo = 0, hi = 0;
    ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo),
                  reinterpret_cast<LPARAM>(&hi));
    // An up-down control may run backwards: a range of 100 to 0 is stored as 0 to 100, so that the
    // clamping can rely on lower <= upper.
    if (lo >= hi)
    {
        int t = lo;
        lo = hi;
        hi = t;
    }
    m_nLower = lo;
    m_nUpper = hi;
    // The position is the signed low word of the answer: 0xFFFF becomes -1, not 65535.
    m_nPos = static_cast<short>(LOWORD(::SendMessage(m_hWnd, UDM_GETPOS, 0, 0)));
    if (m_nPos < lo || m_nPos > hi)
        m_nPos = lo;
    ::InvalidateRect(m_hWnd, NULL, FALSE);
}

BOOL CODSpinButton::SetActive(BOOL active)
{
    BOOL old = m_bActive;
    m_bActive = active;
    Init();
    return old;
}

CODButton* CODSpinButton::GetButton(int index)
{
    return index == 0 || index == 1 ? &m_buttons[index] : NULL;
}

// The halves share the middle edge without overlapping: a client width of 17 gives 0 to 8 and 8 to
// 17.
void CODSpinButton::Halves(RECT* first, RECT* second)
{
    RECT c;
    GetClientRect(&c);
    *first = *second = c;
    if (GetStyle() & UDS_HORZ)
    {
        first->right = second->left = (c.left + c.right) / 2;
    }
    else
        first->bottom = second->top = (c.top + c.bottom) / 2;
}

void CODSpinButton::PlaceButtons()
{
    RECT a, b;
    Halves(&a, &b);
    if (m_buttons[0].GetSafeHwnd())
        m_buttons[0].MoveWindow(&a);
    if (m_buttons[1].GetSafeHwnd())
        m_buttons[1].MoveWindow(&b);
}

void CODSpinButton::PreSubclassWindow()
{
    Init();
    CSpinButtonCtrl::PreSubclassWindow();
    RECT a, b;
    Halves(&a, &b);
    m_buttons[0].Create("<", WS_CHILD | WS_VISIBLE, a, this, IdFirst);
    m_buttons[1].Create(">", WS_CHILD | WS_VISIBLE, b, this, IdSecond);
    // The skin's push-button picture may have resized them; they cover the halves again.
    PlaceButtons();
}

BOOL CODSpinButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == UDN_DELTAPOS)
    {
        // The answer is given here: the parent (a tab control, say) never sees the request,
        // so it cannot refuse a change the range allows.
        NMUPDOWN* ud = reinterpret_cast<NMUPDOWN*>(lParam);
        if (!m_bActive)
        {
            *pResult = 0;
            return TRUE;
        }
        // With range 0 to 5 and position 5, a step of +1 gives 6, is clamped to 5 and equals
        // m_nPos, so the answer 1 refuses it. A step of -1 gives 4, which is stored, and the
        // answer 0 lets the control move.
        int pos = ud->iPos + ud->iDelta;
        if (pos < m_nLower)
            pos = m_nLower;
        if (pos > m_nUpper)
            pos = m_nUpper;
        if (pos == m_nPos)
        {
            *pResult = 1;
            return TRUE;
        }
        m_nPos = pos;
        ::InvalidateRect(m_hWnd, NULL, FALSE);
        *pResult = 0;
        return TRUE;
    }
    return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CODSpinButton::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    if (id == IdFirst || id == IdSecond)
    {
        // The cursor position tells the control which half was hit. The button-up follows at once,
        // so the control does not go on repeating the step.
        POINT pt;
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        ::SendMessage(m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(pt.x, pt.y));
        ::SendMessage(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        return TRUE;
    }
    return CSpinButtonCtrl::OnCommand(wParam, lParam);
}

LRESULT CODSpinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        // The buttons do the drawing; this empty paint only validates the window, as otherwise
        // WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return TRUE;
    case WM_LBUTTONUP:
        ::InvalidateRect(m_hWnd, NULL, TRUE);
        ::UpdateWindow(m_hWnd);
        break;
    default: break;
    }
    // The control handles the message first, so that Init below reads the new range or buddy and
    // not the old one.
    LRESULT r = CSpinButtonCtrl::WindowProc(message, wParam, lParam);
    switch (message)
    {
    case UDM_SETRANGE:
    case UDM_SETRANGE32: Init(); break;
    case UDM_SETBUDDY:
        Init();
        // Places the control directly behind its buddy in the z-order, leaving position, size and
        // activation alone.
        if (m_hBuddy && ::IsWindow(m_hBuddy))
            ::SetWindowPos(m_hWnd, m_hBuddy, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    case WM_MOVE: PlaceButtons(); break;
    default: break;
    }
    return r;
}
