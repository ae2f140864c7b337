/*
 * Creates the system combo box, copies item text into a CString and hands reflected owner-draw
 * messages to virtual hooks.
 */
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::~CComboBox()
{
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", NULL, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    // Emptied first, so a bad index leaves an empty string and not the old text.
    rString.Empty();
    int n = static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, nIndex, 0));
    if (n < 0)
        return; // no such item
    // The length excludes the terminator that CB_GETLBTEXT also writes: 5 characters need 6.
    LPTSTR p = rString.GetBuffer(n + 1);
    int got =
        static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(p)));
    // CB_ERR is negative and must not be used as a length.
    rString.ReleaseBuffer(got < 0 ? 0 : got);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT)
{
}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT)
{
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CWnd::OnChildNotify(message, wParam, lParam, pResult))
        return TRUE;
    // Stays TRUE except for WM_COMPAREITEM, whose answer is the sort order.
    LRESULT lResult = TRUE;
    switch (message)
    {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    case WM_COMPAREITEM:
        lResult = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); break;
    // Other messages leave *pResult alone.
    default: return FALSE;
    }
    if (pResult != nullptr)
        *pResult = lResult;
    return TRUE;
}
