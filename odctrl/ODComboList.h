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

class CODComboLC : public CODNcMgrWnd
{
    DECLARE_DYNCREATE(CODComboLC)
public:
    CODComboLC();
    ~CODComboLC() override;
    void SetOwnerCombo(CODComboList* owner) { m_pOwnerCombo = owner; }
    CODListCtrl* GetListCtrl() const { return m_pList; }
    CSBContainerWnd* GetContainer() const { return m_pContainer; }
    // Whether hWnd is one of the container's scroll bars.
    BOOL IsScrollBar(HWND hWnd) const;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Hides the pop-up and tells the combo it closed.
    void Close(BOOL cancelled);

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    DECLARE_MESSAGE_MAP()

    CSBContainerWnd* m_pContainer;
    CODListCtrl* m_pList;
    CODComboList* m_pOwnerCombo;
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
    // Empties the list and the field; -1 without a list.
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
    int m_nShownRow;   // the row whose text the field shows, -1 none
    HFONT m_hListFont; // the default font made for the rows, when the parent has none
};
