/*
 * Creates the control from the system's EDIT window class.
 */
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

CEdit::~CEdit()
{
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", NULL, dwStyle, rect, pParentWnd, nID);
}
