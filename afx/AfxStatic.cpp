/*
 * Creates the system STATIC control through CWnd and leaves its owner drawing to derived classes,
 * since DrawItem here is empty. Notifications go to CWnd first, then to AfxReflectDrawItem only if
 * CWnd returns FALSE.
 */
#include "afxwin.h"

#include "AfxDrawItemReflect.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

CStatic::~CStatic()
{
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return CWnd::OnChildNotify(message, wParam, lParam, pResult) ||
           AfxReflectDrawItem(this, message, lParam, pResult);
}
