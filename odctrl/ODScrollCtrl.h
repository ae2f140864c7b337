// CODScrollCtrl: a plain window that scrolls a logical drawing surface as a scroll view
// would: mapping mode, total, page and line sizes, scroll position, bars shown by need, and
// painting through a back buffer with the viewport shifted by the position (OnDraw, filled by
// derived classes). The bars are the scroll container's when the parent is a
// CSBContainerWnd, otherwise the window's own standard bars.
#pragma once
#include "ODNcMgrWnd.h"

class CODScrollBarCtrl;
class CSBContainerWnd;

#ifndef WM_RECALCPARENT
#define WM_RECALCPARENT 0x0368
#endif

class CODScrollCtrl : public CODNcMgrWnd
{
    DECLARE_DYNAMIC(CODScrollCtrl)
public:
    CODScrollCtrl();
    ~CODScrollCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    virtual void SetRedraw(BOOL on) override;
    virtual CODScrollBarCtrl* GetScrollBarCtrl(int which);
    virtual void OnDraw(CDC* dc);
    virtual const char* GetWindowClassName() const { return "ODScrollCtrl"; }
    virtual void GetWheelScrollDistance(SIZE distance, BOOL horz, BOOL vert, SIZE* out);
    virtual BOOL OnScroll(UINT codes, UINT pos, BOOL doScroll);
    virtual BOOL OnScrollBy(SIZE size, BOOL doScroll);

    int GetScrollPos(int which);
    int SetScrollPos(int which, int pos, BOOL redraw = TRUE);
    void GetScrollRange(int which, int* minimum, int* maximum);
    void SetScrollRange(int which, int minimum, int maximum, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int which, SCROLLINFO* info);
    BOOL SetScrollInfo(int which, SCROLLINFO* info, BOOL redraw = TRUE);
    void ShowScrollBar(int which, BOOL show);
    BOOL EnableScrollBar(int which, UINT flags);
    int GetScrollLimit(int which);
    int GetBarThickness(int which);

    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{0, 0}, SIZE line = SIZE{0, 0});
    void SetScaleToFitSize(SIZE total);
    POINT GetScrollPosition();
    POINT GetDeviceScrollPosition();
    void ScrollToPosition(POINT pt);
    void ScrollToDevicePosition(int x, int y);
    void GetDeviceScrollSizes(int* mapMode, SIZE* total, SIZE* page, SIZE* line) const;
    SIZE GetTotalSize() const { return m_totalLog; }
    void UpdateBars();
    // The window rectangle around a client rectangle: adjustType 0 adds the window's borders
    // (without the client edge); 1 (outside) adds the client edge and, unless scaled to fit,
    // the bars that a window of that size needs for the total size.
    virtual void CalcWindowRect(RECT* clientRect, UINT adjustType = 0);
    // Fills, in client coordinates, what lies right of and below the total size.
    void FillOutsideRect(CDC* dc, CBrush* brush);
    // Resizes the top-level window around this one so that the client area, without the bars,
    // is as large as the total size (with shrinkOnly, only where it is larger).
    void ResizeParentToFit(BOOL shrinkOnly = TRUE);

    BOOL m_bPaint;
    BOOL m_bScrollWindow;

protected:
    CSBContainerWnd* GetContainer();
    void GetScrollBarSizes(SIZE* size);
    BOOL BarExists(int which);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CWnd* m_pAnchor;
    int m_nMapMode;
    SIZE m_totalLog;
    SIZE m_totalDev;
    SIZE m_pageDev;
    SIZE m_lineDev;
    BOOL m_bInsideUpdate;
};
