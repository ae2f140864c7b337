// The windows a window owns (the dialogs and pop-ups over the table) stay where the program put
// them.
//
// Under a window manager the window system's record of where such a window stands can go wrong
// by itself: a window being shown is taken into the manager's frame before the notice of its
// last move has been read, and the notice is then read as a move to wherever the manager's
// frame stood at that moment (the screen's corner), while the window stays where it was put.
// Nothing corrects the record afterwards, and every click on the window is then taken to fall
// where the record says it is not (on the table behind a modal dialog: its buttons ignore every
// click). So a move that reaches the window from the window system while a loop of ours waits
// for messages, not during a move of the user's and without a change of size, puts the window
// back where the program had it; the manager then confirms that place and the record holds
// again.
#include "afxwin.h"

namespace
{

// A move the user ends may still be reported a moment after its loop has returned.
const DWORD kAfterUserMoveMs = 1000;

bool KeptKind(HWND hWnd)
{
    const LONG style = ::GetWindowLongA(hWnd, GWL_STYLE);
    return (style & WS_CHILD) == 0 && ::GetWindow(hWnd, GW_OWNER) != NULL;
}

} // namespace

void AfxKeepPlace(HWND hWnd, UINT message, bool fromSystem)
{
    if (message != WM_WINDOWPOSCHANGED && message != WM_ENTERSIZEMOVE &&
        message != WM_EXITSIZEMOVE && message != WM_NCDESTROY)
        return;
    AFX_THREAD_STATE* st = AfxGetThreadState();
    if (message == WM_NCDESTROY || !::IsWindow(hWnd))
    {
        st->m_keptPlaces.erase(hWnd);
        return;
    }
    if (!KeptKind(hWnd))
        return;
    AFX_THREAD_STATE::KeptPlace& kept = st->m_keptPlaces[hWnd];
    if (message == WM_ENTERSIZEMOVE)
    {
        kept.moving = true;
        return;
    }
    if (message == WM_EXITSIZEMOVE)
    {
        kept.moving = false;
        kept.movedAt = ::GetTickCount() | 1;
        return;
    }
    RECT r;
    if (!::GetWindowRect(hWnd, &r))
        return;
    const bool afterUserMove = kept.movedAt && ::GetTickCount() - kept.movedAt < kAfterUserMoveMs;
    const bool sameSize = kept.known && r.right - r.left == kept.rect.right - kept.rect.left &&
                          r.bottom - r.top == kept.rect.bottom - kept.rect.top;
    if (!fromSystem || kept.moving || afterUserMove || !sameSize || ::IsIconic(hWnd) ||
        ::IsZoomed(hWnd))
    {
        kept.rect = r;
        kept.known = true;
        return;
    }
    if (r.left == kept.rect.left && r.top == kept.rect.top)
        return;
    AfxWinTrace("afx: window %p reported at (%ld, %ld), put back at (%ld, %ld)\n", hWnd, r.left,
                r.top, kept.rect.left, kept.rect.top);
    const POINT at = {kept.rect.left, kept.rect.top};
    ::SetWindowPos(hWnd, NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
