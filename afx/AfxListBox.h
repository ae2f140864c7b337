// CListBox: the system list box; owner-drawn boxes draw, measure and compare in the virtual
// members, which the parent's messages reach by reflection.
#pragma once
#include <windows.h>

// Adds no data of its own; text, selection and item data live in the control, so m_hWnd must be a
// live window. Most results are the raw answers of the control, where LB_ERR (-1) signals failure,
// so test for a negative value and not for zero.
class CListBox : public CWnd
{
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() {}
    ~CListBox() override;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0)); }
    // Meant for single-selection boxes, where -1 means that nothing is selected.
    int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0)); }
    // Passing -1 clears the selection and also returns LB_ERR, so in that case the result does not
    // mean failure. The parent gets no LBN_SELCHANGE for it.
    int SetCurSel(int nSelect)
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETCURSEL, nSelect, 0));
    }
    int GetSel(int nIndex) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETSEL, nIndex, 0));
    }
    // For multiple-selection boxes. The message takes the state first and the index second, the
    // reverse of the parameters here; index -1 applies the state to all items.
    int SetSel(int nIndex, BOOL bSelect = TRUE)
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETSEL, bSelect, nIndex));
    }
    // A single-selection box answers LB_ERR, not 0 or 1.
    int GetSelCount() const
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELCOUNT, 0, 0));
    }
    int GetTopIndex() const
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETTOPINDEX, 0, 0));
    }
    int SetTopIndex(int nIndex)
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETTOPINDEX, nIndex, 0));
    }
    int GetCaretIndex() const
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETCARETINDEX, 0, 0));
    }
    // With bScroll TRUE it is enough that the item becomes partly visible; with FALSE the box
    // scrolls until it is fully visible.
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE)
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETCARETINDEX, nIndex, bScroll));
    }
    // A stored value of -1 cannot be told from LB_ERR.
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, LB_GETITEMDATA, nIndex, 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETITEMDATA, nIndex, dwItemData));
    }
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData)
    {
        return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
    }
    int GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    int GetItemHeight(int nIndex) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMHEIGHT, nIndex, 0));
    }
    // The height travels in the low word, so only its low 16 bits count. nIndex matters only for
    // boxes with items of variable height.
    int SetItemHeight(int nIndex, UINT cyItemHeight)
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0)));
    }
    // The control does not know the size of the buffer. It must hold GetTextLen plus one
    // character: "Open" has length 4 and needs 5.
    int GetText(int nIndex, LPTSTR lpszBuffer) const
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_GETTEXT, nIndex, reinterpret_cast<LPARAM>(lpszBuffer)));
    }
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, nIndex, 0));
    }
    // Returns the index where the string landed, which in a sorted box need not be the end; use
    // that index for SetItemData.
    int AddString(LPCTSTR lpszItem)
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Ignores the sort order of the box; index -1 appends.
    int InsertString(int nIndex, LPCTSTR lpszItem)
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Returns the number of strings left. Later items move down by one, so a loop that deletes
    // several should run from the last to the first.
    int DeleteString(UINT nIndex)
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_DELETESTRING, nIndex, 0));
    }
    void ResetContent() { ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0); }
    // Matches the start of an item without regard to case and wraps round at the end; nStartAfter
    // -1 searches from the top.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszItem)));
    }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, nIndexStart,
                                              reinterpret_cast<LPARAM>(lpszFind)));
    }
    int SelectString(int nStartAfter, LPCTSTR lpszItem)
    {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SELECTSTRING, nStartAfter,
                                              reinterpret_cast<LPARAM>(lpszItem)));
    }
    // One DWORD carries both answers. For 0x00010003 the high word 1 sets bOutside and the low
    // word gives item 3, the one nearest to the point.
    UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const
    {
        DWORD r =
            static_cast<DWORD>(::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
        bOutside = static_cast<BOOL>(HIWORD(r));
        return LOWORD(r);
    }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // For sorted owner-drawn boxes without stored strings: a negative, zero or positive result
    // places the first item before, level with or after the second.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
