// CSpinButtonCtrl and CTabCtrl: the common-control up-down and tab controls.
#pragma once
#include "afxwin.h"

#include <commctrl.h>

class CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() {}
    ~CSpinButtonCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Returns the previous buddy. The CWnd from FromHandle may be a temporary object that
    // AfxDeleteTempMaps frees, so use it at once and do not store it.
    CWnd* SetBuddy(CWnd* pWndBuddy)
    {
        return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(
            m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy->GetSafeHwnd()), 0)));
    }
    CWnd* GetBuddy() const
    {
        return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, UDM_GETBUDDY, 0, 0)));
    }
    // Takes full 32-bit limits. An nUpper below nLower is allowed and reverses the direction of
    // the arrows.
    void SetRange32(int nLower, int nUpper)
    {
        ::SendMessage(m_hWnd, UDM_SETRANGE32, nLower, nUpper);
    }
    void GetRange32(int& nLower, int& nUpper) const
    {
        ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLower),
                      reinterpret_cast<LPARAM>(&nUpper));
    }
    // MAKELPARAM keeps only the low word, so nPos must fit in 16 bits even if SetRange32 set a
    // wider range. Returns the previous position.
    int SetPos(int nPos)
    {
        return static_cast<int>(::SendMessage(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(nPos, 0)));
    }
    int GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, UDM_GETPOS, 0, 0)); }
};

class CTabCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl() {}
    ~CTabCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    // Only the text is set, as the mask says; the tab gets no image or item data. The control
    // copies the string and does not write to it, which is why the const_cast is acceptable.
    // Returns the new tab's index, or -1 on failure.
    LONG InsertItem(int nItem, LPCTSTR lpszItem)
    {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(lpszItem);
        return static_cast<LONG>(
            ::SendMessage(m_hWnd, TCM_INSERTITEMA, nItem, reinterpret_cast<LPARAM>(&item)));
    }
    int GetItemCount() const
    {
        return static_cast<int>(::SendMessage(m_hWnd, TCM_GETITEMCOUNT, 0, 0));
    }
    // Returns -1 when no tab is selected.
    int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, TCM_GETCURSEL, 0, 0)); }
    // The control sends no TCN_SELCHANGE for this message, so the caller must switch the page
    // itself. Returns the previous index, or -1.
    int SetCurSel(int nItem)
    {
        return static_cast<int>(::SendMessage(m_hWnd, TCM_SETCURSEL, nItem, 0));
    }
    BOOL GetItemRect(int nItem, LPRECT lpRect) const
    {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, TCM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(lpRect)));
    }
    // Converts in place: TRUE turns a display area into the window rectangle needed around it,
    // FALSE turns a window rectangle into its display area.
    void AdjustRect(BOOL bLarger, LPRECT lpRect)
    {
        ::SendMessage(m_hWnd, TCM_ADJUSTRECT, bLarger, reinterpret_cast<LPARAM>(lpRect));
    }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
