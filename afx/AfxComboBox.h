// CComboBox: the system combo box; owner-drawn combos use the virtual members as CListBox.
#pragma once
#include <windows.h>

// Items, selection and edit text live in the window and are reached by SendMessage. Indexes start
// at 0, and CB_ERR (-1) reports a failure.
class CComboBox : public CWnd
{
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() {}
    ~CComboBox() override;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0)); }
    // CB_ERR when nothing is selected, so test it before using it as an index.
    int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0)); }
    // Passing -1 clears the selection, and CB_ERR is then the normal result. The parent gets no
    // CBN_SELCHANGE for a change made this way.
    int SetCurSel(int nSelect)
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_SETCURSEL, nSelect, 0));
    }
    // A bad index gives CB_ERR, which cannot be told from a stored value of -1.
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, CB_GETITEMDATA, nIndex, 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_SETITEMDATA, nIndex, dwItemData));
    }
    // A failed lookup gives a pointer with all bits set, not NULL.
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData)
    {
        return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
    }
    // Index -1 asks for the height of the selection field instead of a list item.
    int GetItemHeight(int nIndex) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_GETITEMHEIGHT, nIndex, 0));
    }
    // Only the low 16 bits of the height are sent. Index -1 sets the selection field.
    int SetItemHeight(int nIndex, UINT cyItemHeight)
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0)));
    }
    // The caller's buffer must hold GetLBTextLen(nIndex) + 1 characters, as the message carries no
    // buffer size.
    int GetLBText(int nIndex, LPTSTR lpszText) const
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(lpszText)));
    }
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, nIndex, 0));
    }
    // With CBS_SORT the item lands in sorted place, so use the returned index for SetItemData.
    // CB_ERRSPACE (-2) means no memory.
    int AddString(LPCTSTR lpszString)
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
    }
    // Does not sort, even with CBS_SORT; index -1 appends.
    int InsertString(int nIndex, LPCTSTR lpszString)
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszString)));
    }
    // Returns how many items remain. Later items move down by one, so delete from the end when
    // looping.
    int DeleteString(UINT nIndex)
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_DELETESTRING, nIndex, 0));
    }
    void ResetContent() { ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0); }
    // Matches a prefix, ignoring case. The search starts after nStartAfter and wraps round; -1
    // searches from the top.
    int FindString(int nStartAfter, LPCTSTR lpszString) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRING, nStartAfter,
                                              reinterpret_cast<LPARAM>(lpszString)));
    }
    // Searches like FindString, but the whole text must match.
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, nIndexStart,
                                              reinterpret_cast<LPARAM>(lpszFind)));
    }
    // Finds by prefix and also selects the match; without a match the selection stays as it was.
    int SelectString(int nStartAfter, LPCTSTR lpszString)
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_SELECTSTRING, nStartAfter,
                                              reinterpret_cast<LPARAM>(lpszString)));
    }
    void ShowDropDown(BOOL bShowIt = TRUE) { ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, bShowIt, 0); }
    BOOL GetDroppedState() const
    {
        return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0));
    }
    void GetDroppedControlRect(LPRECT lprect) const
    {
        ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect));
    }
    // Limits what the user can type, not text set by the program.
    BOOL LimitText(int nMaxChars)
    {
        return static_cast<BOOL>(::SendMessage(m_hWnd, CB_LIMITTEXT, nMaxChars, 0));
    }
    // Start is in the low word and end in the high word; the end is the first character after the
    // selection.
    DWORD GetEditSel() const
    {
        return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0));
    }
    // Packs both ends into 16 bits each: (2, 5) becomes 0x00050002, and (0, -1) selects all the
    // text.
    BOOL SetEditSel(int nStartChar, int nEndChar)
    {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar)));
    }

    // These four hooks are called from OnChildNotify and have empty defaults. CompareItem answers
    // 0, which ranks all items equal, so a sorted owner-drawn combo without strings has to
    // override it.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
