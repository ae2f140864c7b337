// CHeaderCtrl: the common-control column header.
#pragma once
#include "afxwin.h"

#include <commctrl.h>

// Keeps no column data of its own: the calls are messages to the control, so m_hWnd must be a live
// window. Items go through the ANSI message forms, matching HDITEMA.
class CHeaderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl() {}
    ~CHeaderCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Columns with HDF_OWNERDRAW: the parent's WM_DRAWITEM comes back here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    int GetItemCount() const
    {
        return static_cast<int>(::SendMessage(m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    }
    // The caller sets mask in the item first to say which fields it wants; text also needs a
    // buffer and its size.
    BOOL GetItem(int nPos, HDITEMA* pHeaderItem) const
    {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, HDM_GETITEMA, nPos, reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    BOOL SetItem(int nPos, HDITEMA* pHeaderItem)
    {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, HDM_SETITEMA, nPos, reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    // Without a window it returns -1, the same value the control gives on failure. A position past
    // the last column appends.
    int InsertItem(int nPos, HDITEMA* phdi)
    {
        if (m_hWnd == NULL)
            return -1;
        return static_cast<int>(
            ::SendMessage(m_hWnd, HDM_INSERTITEMA, nPos, reinterpret_cast<LPARAM>(phdi)));
    }
    BOOL DeleteItem(int nPos)
    {
        return static_cast<BOOL>(::SendMessage(m_hWnd, HDM_DELETEITEM, nPos, 0));
    }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, HDM_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    // Entry k receives the index of the column shown at place k. With columns 0, 1, 2 and the last
    // dragged to the front, the array is 2, 0, 1 and OrderToIndex(0) gives 2.
    BOOL GetOrderArray(LPINT piArray, int iCount) const
    {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, HDM_GETORDERARRAY, iCount, reinterpret_cast<LPARAM>(piArray)));
    }
    // Takes the count first, the reverse of GetOrderArray.
    BOOL SetOrderArray(int iCount, const int* piArray)
    {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, HDM_SETORDERARRAY, iCount, reinterpret_cast<LPARAM>(piArray)));
    }
    int OrderToIndex(int nOrder) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, HDM_ORDERTOINDEX, nOrder, 0));
    }
    // The caller fills in the point in client coordinates; the control writes the flags and the
    // item, and the result is -1 when no column is hit.
    int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo)
    {
        return static_cast<int>(
            ::SendMessage(m_hWnd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(pHeaderHitTestInfo)));
    }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
