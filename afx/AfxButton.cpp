/*
 * Creates the system button window and gives a reflected owner-draw message two chances to be
 * handled.
 */
#include "afxwin.h"

#include "AfxDrawItemReflect.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::~CButton()
{
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The base goes first; the draw reflection runs only when it returns FALSE.
    return CWnd::OnChildNotify(message, wParam, lParam, pResult) ||
           AfxReflectDrawItem(this, message, lParam, pResult);
}
