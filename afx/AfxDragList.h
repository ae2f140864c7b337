// CDragListBox: a list box whose items are dragged with the left button. A press on an item
// followed by a move beyond the system's drag distance calls BeginDrag; while the button is
// held every move calls Dragging, whose answer picks the cursor (DL_STOPCURSOR, DL_COPYCURSOR,
// DL_MOVECURSOR); the release calls Dropped, Escape or a lost capture CancelDrag. All points
// are in screen coordinates. The base class moves the dragged item to where it is dropped.
#pragma once
#include "afxwin.h"

#include <commctrl.h>

class CDragListBox : public CListBox
{
    DECLARE_DYNAMIC(CDragListBox)
public:
    CDragListBox();
    ~CDragListBox() override;

    // The item under a screen point, -1 for none. With auto-scroll a point above or below
    // the box scrolls it by one item first.
    int ItemFromPt(CPoint pt, BOOL bAutoScroll = TRUE) const;

    virtual BOOL BeginDrag(CPoint pt);
    virtual void CancelDrag(CPoint pt);
    virtual UINT Dragging(CPoint pt);
    virtual void Dropped(int nSrcIndex, CPoint pt);
    // Marks the place where a dropped item would go (-1 removes the mark).
    virtual void DrawInsert(int nItem);

    BOOL IsDragging() const { return m_bDragging; }
    int GetDragSource() const { return m_nSource; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawInsertLine(int nItem);
    void EndDragging(BOOL drop, CPoint pt);

    int m_nLast;   // item marked by DrawInsert, -1 none
    int m_nSource; // item pressed or dragged, -1 none
    POINT m_ptPress;
    BOOL m_bPressed;
    BOOL m_bDragging;
};
