// CODFieldChooserList: a list box that lists a list control's hidden columns, one owner-drawn
// item per column (drawn like a header button, item data = column index). An item dragged
// onto the list's header shows its column where the header's hot divider marks; a header item
// dragged onto this box is refused by the header, which hides its column when the list hides
// dragged-out columns. The list control keeps the box filled (CODListCtrl::SetFieldChooser).
#pragma once
#include "AfxDragList.h"

#include <commctrl.h>

class CODListCtrl;
class CODHeaderDragWnd;

class CODFieldChooserList : public CDragListBox
{
    DECLARE_DYNAMIC(CODFieldChooserList)
public:
    CODFieldChooserList();
    ~CODFieldChooserList() override;

    BOOL SetListCtrl(CODListCtrl* list);
    CODListCtrl* GetListCtrl() const { return m_pList; }
    // The list is going away: the box no longer serves it.
    void ForgetListCtrl(CODListCtrl* list)
    {
        if (m_pList == list)
            m_pList = NULL;
    }
    void Refresh();

    virtual BOOL IsColumnListed(int column)
    {
        (void)column;
        return TRUE;
    }
    virtual BOOL IsColumnLocked(int column)
    {
        (void)column;
        return FALSE;
    }

    BOOL BeginDrag(CPoint pt) override;
    void CancelDrag(CPoint pt) override;
    UINT Dragging(CPoint pt) override;
    void Dropped(int nSrcIndex, CPoint pt) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    int GetDragColumn() const { return m_nDragColumn; }
    int GetInsertPos() const { return m_nInsertPos; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    void EndColumnDrag();

    CODListCtrl* m_pList;
    int m_nDragColumn;
    CODHeaderDragWnd* m_pDragWnd;
    HDITEMA m_dragItem;
    char m_dragText[80];
    RECT m_rcBox;
    RECT m_rcHeader;
    int m_nInsertPos;
};
