// CODInplaceEdit: the list control's built-in cell editor, a borderless edit placed over
// a cell's label, with an optional "..." button. Tab, Enter and Escape end it (Escape without
// storing); it reports its end to the list as ODLVN_ENDEDIT and deletes itself when its window
// is gone.
#pragma once
#include "AfxButton.h"
#include "AfxEdit.h"

// An editor's end report: ODLVN_ENDEDIT (id 0) from editor to its owner, else its parent, with
// the row, column, button flag, end key and the editor's current text.
void ODReportEndEdit(HWND editor, int row, int column, BOOL button, UINT endKey);
// An editor's keys: Tab, Enter or Escape becomes the end key and gives the focus to the list
// (whose taking it ends the edit); those keys and WM_SYSCHAR are consumed (TRUE).
BOOL ODEditorEndKey(HWND editor, const MSG* msg, UINT* endKey);

class CODInplaceEdit : public CEdit
{
public:
    CODInplaceEdit(int row, int column, BOOL button);
    ~CODInplaceEdit() override;

    void SetInitialChar(UINT ch);
    void EndEdit();
    UINT GetEndKey() const { return m_nEndKey; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

    BOOL m_bEnded;
    int m_nRow;
    int m_nColumn;
    BOOL m_bButton;
    CButton m_button;
    UINT m_nEndKey;
};
