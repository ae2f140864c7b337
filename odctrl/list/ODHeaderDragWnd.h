// CODHeaderDragWnd: a floating copy of one header item, a disabled top-most tool pop-up
// painted like the header (its background colour and picture, its font and colours, the item
// drawn by the header's own DrawItem). It follows the mouse while a column is dragged and
// deletes itself when its window is gone.
#pragma once
#include "afxwin.h"

#include <commctrl.h>

class CODHeaderCtrl;

class CODHeaderDragWnd : public CWnd
{
public:
    CODHeaderDragWnd();
    ~CODHeaderDragWnd() override;

    // item is copied (with its text); the header paints it and must outlive the window.
    virtual BOOL Create(int left, int top, int right, int bottom, CODHeaderCtrl* header, int column,
                        const HDITEMA* item);
    virtual void Draw(CDC* dc);
    int GetColumn() const { return m_nColumn; }

    void PostNcDestroy() override;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    CODHeaderCtrl* m_pHeader;
    int m_nColumn;
    HDITEMA m_item;
    char m_text[80];
};

// CODHeaderDropWnd: the drop marker, two arrows in the marker colour (one pointing down onto
// the header's top edge, one pointing up onto its bottom edge) in a top-most window shaped to
// them, placed over the divider where a dragged column would land. Deletes itself when its
// window is gone.
class CODHeaderDropWnd : public CWnd
{
public:
    CODHeaderDropWnd();
    ~CODHeaderDropWnd() override;

    // A window 12 pixels wide and the header's height + 20 high, hidden.
    virtual BOOL Create(int headerHeight, COLORREF colour);
    // Centres the arrows on x (screen) and the window on y (screen); shows it on top.
    void Move(int x, int y);
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_crColour; }

    void PostNcDestroy() override;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    COLORREF m_crColour;
    HBRUSH m_hBrush;
    int m_nHeight; // window height
};
