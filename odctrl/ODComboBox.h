// CODComboBox: the library's combo box, a window of its own class holding a selection field
// (an owner-draw edit), a drop button (an owner-draw button) and a pop-up drop-down
// (CODComboLB: an owner-drawn list box in a scroll container). It follows the styles,
// messages and notification codes of the system combo box (CBS_DROPDOWN with an editable
// field, CBS_DROPDOWNLIST with a face that paints the selected item). Theme section
// "ODComboBox".
#pragma once
#include <string>
#include <vector>

#include "ODButton.h"
#include "ODEdit.h"
#include "ODListBox.h"
#include "ODNcMgrWnd.h"

class CSBContainerWnd;
class CODComboBox;

class CODComboLB : public CODNcMgrWnd
{
    DECLARE_DYNCREATE(CODComboLB)
public:
    CODComboLB();
    ~CODComboLB() override;
    void SetOwnerCombo(CODComboBox* owner) { m_pOwnerCombo = owner; }
    CODListBox* GetListBox() const { return m_pList; }
    CSBContainerWnd* GetContainer() const { return m_pContainer; }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Hides the pop-up and tells the combo it closed.
    void Close(BOOL cancelled);

protected:
    // Creates the scrolled child inside the container (the list box here) over inner.
    virtual BOOL CreateChild(const RECT& inner);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    DECLARE_MESSAGE_MAP()

    CSBContainerWnd* m_pContainer;
    CODListBox* m_pList;
    CODComboBox* m_pOwnerCombo;
};

class CODComboBox : public CODNcMgrWnd
{
    DECLARE_DYNAMIC(CODComboBox)
public:
    enum
    {
        IdButton = 4317,
        IdEdit = 4318
    };
    CODComboBox();
    ~CODComboBox() override;

    static void LoadTheme();
    static COLORREF ColorBk;
    static int ImageDropBtnIn, ImageDropBtnOut;
    void ApplyTheme();

    virtual BOOL ReplaceWindow(HWND hWnd);
    virtual BOOL CreateFromDlgItem(UINT id, CWnd* parent);
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual CODComboLB* GetDropDown() { return &m_dropDown; }
    virtual CODEdit* GetEdit() { return &m_edit; }
    virtual CODButton* GetButton() { return &m_button; }
    virtual void DrawItem(CDC* dc, const RECT* rect);

    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(int index);
    void ResetContent();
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
    void SetImageList(CImageList* list);
    int InsertItem(int index, const ODListBoxItem* item);
    BOOL GetItem(int index, ODListBoxItem* out) const;
    void GetWindowText(CString& out) const;
    void SetDroppedWidth(int w);
    void SetDroppedHeight(int h);
    int GetDroppedWidth() const { return m_nDropWidth; }
    int GetDroppedHeight() const { return m_nDropHeight; }
    BOOL GetDroppedState() const { return m_bDropped; }
    void GetDroppedControlRect(RECT* out);
    COLORREF SetBkColor(COLORREF color, BOOL redraw);
    void SetButtonWidth(int w);
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);

    // The pop-up window (a derived combo may have a drop-down of its own) and how it opens.
    virtual CWnd* GetPopupWnd() { return &m_dropDown; }
    virtual void ShowDropDown();
    void SetDropped(BOOL state, BOOL cancelled);
    void ToggleDropDown(BOOL cancelled);
    void Notify(int code);
    // The selected item's text goes to the field (a drop-list face repaints).
    void TakeSelectionText();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL CreateChildren();
    virtual BOOL CreateDropDown();
    // The face colour and the drop button's pictures.
    void ApplyThemeValues(COLORREF bk, int imageIn, int imageOut);
    BOOL CreateButton();
    BOOL CreateEdit();
    void RecalcLayout();
    void SetFieldText(const char* text);
    CODListBox* List() const { return m_dropDown.GetListBox(); }
    // The item texts of a system combo box that a skinned one replaces.
    static std::vector<std::string> ReadComboItems(HWND combo);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg LRESULT OnCbGetCurSel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCbSetCurSel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CODComboLB m_dropDown;
    CODEdit m_edit;
    CODButton m_button;
    int m_nDropWidth;
    int m_nDropHeight;
    BOOL m_bDropped;
    int m_nButtonWidth;
    int m_nFieldHeight;
    COLORREF m_crBk;
};
