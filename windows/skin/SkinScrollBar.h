// CSkinScrollBar: a scroll bar written as a plain child window. It draws arrows, track and
// thumb from the theme's scroll-bar picture (8 x 3 square cells whose side is the bar's
// thickness: rows normal, under the mouse, pressed; columns 0-3 the vertical bar's arrows,
// thumb and track, 4-7 the horizontal bar's), tells its parent every scroll by posting
// WM_USER+102 (position in wParam), and repeats while an arrow is held. It does not capture
// the mouse: pressing, dragging and repeating end when the mouse leaves it. The picture
// belongs to the theme. GUI thread only.
#pragma once

#include "afxwin.h"

#define WM_SKINSCROLL (WM_USER + 102)

class CSkinScrollBar : public CWnd
{
    DECLARE_DYNAMIC(CSkinScrollBar)
public:
    explicit CSkinScrollBar(BOOL vertical = TRUE);
    ~CSkinScrollBar() override;

    int Create(CWnd* parent, const RECT& rect, UINT id);
    void SetScrollSize(int page, int total);
    void SetPos(int pos, BOOL redraw);
    void ScrollBy(int delta, BOOL redraw, int min, int max);
    int GetPos() const { return m_nPos; }
    void Redraw();
    // The picture the bar draws from now.
    HBITMAP GetPicture() const { return Picture(); }

    int GetThumbLength() const { return m_bVertical ? m_thumb.cy : m_thumb.cx; }
    int GetThumbOffset() const { return m_nThumbOffset; }
    int GetPressedPart() const { return m_nPressed; }
    BOOL IsRepeating() const { return m_bRepeat; }
    // The rectangle of part 1-5 (arrow, track before, thumb, track after, arrow).
    RECT GetPartRect(int part) const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    void Geometry();
    void UpdateThumbOffset();
    int Thickness() const;
    int FreeTrack() const;
    int PartAt(POINT p, bool arrowsAndThumbOnly) const;
    void Press(POINT p);
    void Repaint();
    void StopRepeat();
    HBITMAP Picture() const;

    CWnd* m_pParent;
    BOOL m_bVertical;
    int m_nPage;
    int m_nTotal;
    int m_nPressed;
    RECT m_rcArrow1;
    RECT m_rcArrow2;
    SIZE m_thumb;
    int m_nThumbOffset;
    int m_nPos;
    int m_nDragOffset;
    BOOL m_bTracking;
    BOOL m_bRepeat;
    int m_nHover;
    HDC m_hSkinDC;
    HDC m_hBackDC;
    HBITMAP m_hBack;
    HGDIOBJ m_hOldBack;

    DECLARE_MESSAGE_MAP()
};
