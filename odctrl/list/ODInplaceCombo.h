// CODInplaceCombo: a cell editor built on the system combo box. The list never creates one
// itself: a parent answering ODLVN_BEGINEDIT places one (created as a child of the list over
// the cell) in the record's editor field. Tab, Enter and Escape end it (Escape without
// storing), as does the focus leaving the combo; it reports its end to the list as
// ODLVN_ENDEDIT and deletes itself when its window is gone.
#pragma once
#include "afxwin.h"

#include "AfxComboBox.h"

class CODInplaceCombo : public CComboBox
{
public:
    CODInplaceCombo(int row, int column);
    ~CODInplaceCombo() override;

    // With an editable combo (CBS_DROPDOWN) a typed character goes on to the field; 1 and
    // Enter only open the editor.
    void SetInitialChar(UINT ch);
    void EndEdit();
    // The list closed the editor itself: no end report follows.
    UINT GetEndKey() const { return m_nEndKey; }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;

protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKillFocusReflect();
    DECLARE_MESSAGE_MAP()

    BOOL m_bEnded;
    int m_nRow;
    int m_nColumn;
    UINT m_nEndKey;
};
