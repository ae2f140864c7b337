// CODInplaceEdit: the list control's built-in cell editor, the library's own edit placed over
// a cell's label, with an optional "..." button. Tab, Enter and Escape end it (Escape without
// storing); it reports its end to the list as ODLVN_ENDEDIT and deletes itself when its window
// is gone.
#pragma once
#include "odctrl/ODEdit.h"

#include "AfxButton.h"

// An editor's end report: ODLVN_ENDEDIT (id 0) from editor to its owner, else its parent, with
// the row, column, button flag, end key and the editor's current text.
void ODReportEndEdit(HWND editor, int row, int column, BOOL button, UINT endKey);

class CODInplaceEdit : public CODEdit
{
public:
    CODInplaceEdit(int row, int column, BOOL button);
    ~CODInplaceEdit() override;

    BOOL CreateEditor(const RECT& rect, CWnd* list);
    void SetInitialChar(UINT ch);
    void EndEdit();
    // The list closed the editor itself: no end report follows.
    UINT GetEndKey() const { return m_nEndKey; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

protected:
    BOOL m_bEnded;
    int m_nRow;
    int m_nColumn;
    BOOL m_bButton;
    CButton m_button;
    UINT m_nEndKey;
};
