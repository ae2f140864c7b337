/*
 * Ends a combo cell editor on an end key or on loss of focus, reports that end to the list, and
 * frees the object once its window is gone.
 */
#include "odctrl/list/ODInplaceCombo.h"

#include "odctrl/list/ODListCtrl.h"
#include "odctrl/list/ODListEdit.h"

BEGIN_MESSAGE_MAP(CODInplaceCombo, CComboBox)
ON_WM_GETDLGCODE()
ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnKillFocusReflect)
END_MESSAGE_MAP()

CODInplaceCombo::CODInplaceCombo(int row, int column)
    : m_bEnded(FALSE), m_nRow(row), m_nColumn(column), m_nEndKey(VK_RETURN)
{
}

CODInplaceCombo::~CODInplaceCombo()
{
}

void CODInplaceCombo::SetInitialChar(UINT ch)
{
    if (!m_hWnd || (GetStyle() & 3) != CBS_DROPDOWN || ch == 1 || ch == VK_RETURN)
        return;
    PostMessage(WM_CHAR, ch, 0);
}

void CODInplaceCombo::EndEdit()
{
    if (m_bEnded || !m_hWnd)
        return;
    // Set before the report, because handling it can take the focus away and enter EndEdit again.
    m_bEnded = TRUE;
    ODReportEndEdit(m_hWnd, m_nRow, m_nColumn, FALSE, m_nEndKey);
    // The report may already have destroyed the window, so the handle is tested a second time.
    if (m_hWnd)
        PostMessage(WM_CLOSE);
}

BOOL CODInplaceCombo::PreTranslateMessage(MSG* pMsg)
{
    return ODEditorEndKey(m_hWnd, pMsg, &m_nEndKey) || CComboBox::PreTranslateMessage(pMsg);
}

UINT CODInplaceCombo::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void CODInplaceCombo::OnKillFocusReflect()
{
    EndEdit();
}

void CODInplaceCombo::PostNcDestroy()
{
    delete this;
}
