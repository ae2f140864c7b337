// CODComboList: the library's combo box whose drop-down (CODComboLC) holds a one-column
// owner-draw list control in a scroll container instead of a list box. Face, field, button,
// styles and notifications are those of CODComboBox; the items are the list's rows (column 0
// is the item text), and the combo follows the list's notifications: a click, a double click
// or Enter picks the focus row and closes the drop-down, moving the selection shows the row in
// the field. Theme section "ODComboBox" (values of its own).
#pragma once
#include "ODComboBox.h"

class CODListCtrl;
class CODComboList;

class CODComboLC : public CODComboLB
{
    DECLARE_DYNCREATE(CODComboLC)
public:
    CODComboLC();
    ~CODComboLC() override;
    CODListCtrl* GetListCtrl() const { return m_pListCtrl; }
    // Whether hWnd is one of the container's scroll bars.
    BOOL IsScrollBar(HWND hWnd) const;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL CreateChild(const RECT& inner) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

    CODListCtrl* m_pListCtrl;
};

class CODComboList : public CODComboBox
{
    DECLARE_DYNAMIC(CODComboList)
public:
    CODComboList();
    ~CODComboList() override;

    static void LoadTheme();
    static COLORREF ColorBk;
    static int ImageDropBtnIn, ImageDropBtnOut;
    void ApplyTheme();

    BOOL CreateFromDlgItem(UINT id, CWnd* parent) override;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    void DrawItem(CDC* dc, const RECT* rect) override;
    CODComboLC* GetDropList() { return &m_dropList; }
    CODListCtrl* GetListCtrl() const { return m_dropList.GetListCtrl(); }
    const CString& GetColumnCaption() const { return m_strColumn; }

    // Items are rows of the list; -1 on failure.
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    // Answers the number of rows left.
    int DeleteString(int index);
    // Changes nothing: 0, or -1 without a list.
    int ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int SelectString(int start, const char* text);
    int FindStringExact(int start, const char* text) const;
    int GetLBText(int index, CString& out) const;
    int GetLBText(int index, char* buffer) const;
    UINT32 GetItemData(int index) const;
    int SetItemData(int index, UINT32 data);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, int height);
    int GetTopIndex();
    int SetTopIndex(int index);

    CWnd* GetPopupWnd() override { return &m_dropList; }
    // Opens without moving the list; the list takes the focus.
    void ShowDropDown() override;
    // The focus row's text goes to the field (a drop-list face repaints).
    void TakeSelectionText();

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL CreateDropDown() override;
    void Activate();
    int FocusRow() const;

    afx_msg LRESULT OnCbGetCurSel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCbSetCurSel(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CODComboLC m_dropList;
    CString m_strColumn;
    HFONT m_hListFont; // the default font made for the rows, when the parent has none
};
