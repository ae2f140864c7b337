// CODScrollBarCtrl: a scroll bar drawn by the library (arrows, track and thumb; classic look
// in system colours, or pieces of a skin bitmap in three states: normal, hot, pressed). It
// keeps its own range, page, position and track position and tells its parent with
// WM_HSCROLL / WM_VSCROLL as a standard bar would; line, page and thumb actions only notify,
// the parent sets the position. Theme section "ScrollBarEx".
#pragma once
#include "afxwin.h"

// A forward declaration is enough because the header holds just a pointer to the bitmap class;
// code that uses its members needs the full definition.
class CHMMemBitmap;

// Argument of the drawing methods, one piece at a time. Its part numbers are a different set from
// the Hit codes below: the thumb is part 5 here but HitThumb is 10, so a hit result must be
// translated before it is used as a part.
struct ODScrollBarPart
{
    CDC* dc;
    RECT rect;
    int part;  // 0/1 arrows, 2/3 track before/after the thumb, 5 thumb, 6/7 size box, 8 all
    // The values are separate bits, so each can be tested with a mask.
    int state; // 1 pressed, 2 hot, 4 disabled
};

class CODScrollBarCtrl : public CWnd
{
public:
    // Vertical codes are the horizontal ones plus 30, for example HitPageLeft 2 and HitPageUp 32,
    // while the thumb has the single code 10 for both directions. Zero is a real hit (HitLeft), so
    // compare a result with HitNone instead of testing it for zero.
    enum
    {
        HitNone = -1,
        HitLeft = 0,
        HitRight = 1,
        HitPageLeft = 2,
        HitPageRight = 3,
        HitThumb = 10,
        HitUp = 30,
        HitDown = 31,
        HitPageUp = 32,
        HitPageDown = 33
    };

    CODScrollBarCtrl();
    ~CODScrollBarCtrl() override;

    static void LoadTheme();
    // One value for the whole class, unlike m_nFixedSlider, which each bar holds for itself.
    static int FixedSliderSize;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // ShowWindow, EnableWindow and SetRedraw hide the CWnd functions of the same names, which are
    // not virtual. A call through a CWnd pointer reaches the base version and bypasses these.
    BOOL ShowWindow(int command);
    // Reports the stored flag without asking the window, so it is not the same as IsWindowVisible.
    // CODScrollCtrl::BarExists relies on it to decide whether an axis can scroll.
    BOOL IsShown() const { return m_bVisible; }
    void EnableWindow(BOOL enable);
    void ApplyTheme();

    void SetThumbSizeMode(int mode, int value);
    // This setter and the other inline ones below just store their value; they neither repaint nor
    // recalculate anything themselves.
    void SetGripStyle(int style) { m_nGripStyle = style; }
    void SetMinThumbLength(int len) { m_nMinThumb = len; }
    void SetArrowSize(int size) { m_nArrowSize = size; }
    int GetArrowSize() const { return m_nArrowSize; }
    void SetFixedSliderSize(int size) { m_nFixedSlider = size; }
    // Changes the flag alone; no WM_SETREDRAW is sent, as CWnd::SetRedraw would do.
    void SetRedraw(BOOL redraw) { m_bRedraw = redraw; }
    void SetTrackColor(COLORREF color);
    void SetThumbColor(COLORREF color);
    void SetHotColors(COLORREF hot, COLORREF second, BOOL hotTracking);
    BOOL EnableArrows(UINT flags);

    void SetSkinImage(BOOL owns, HBITMAP bitmap);
    void SetSkinImageFromBitmapId(UINT id);
    void SetSkinImageFromResource(UINT id, const char* typeName, int kind, WORD language);
    void SetSkinImageFromFile(const char* path);
    void SetSkinMetrics(int a, int b, int c, int d);
    BOOL HasSkin() const;
    HBITMAP CopySkinBitmap() const;

    void SetRange(int minimum, int maximum, BOOL redraw);
    void SetPage(int page, BOOL redraw);
    int SetPos(int pos, BOOL redraw);
    int SetTrackPos(int pos, BOOL redraw);
    // Applies the lower bound on reading: with a minimum of 10 and a stored position of 4 it
    // returns 10. The upper end is not checked here.
    int GetPos() const { return m_nPos > m_nMin ? m_nPos : m_nMin; }
    int GetTrackPos() const { return m_nTrackPos; }
    void GetRange(int* minimum, int* maximum) const;
    int GetLimit() const;
    int GetPage() const { return m_nPage; }
    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask);

    int HitTest(int x, int y);
    void GetThumbRect(RECT* out, BOOL useTrack);
    void GetTrackRect(int which, RECT* out);
    int GetThumbLength();
    void Paint(BOOL useTrack);

    // The one virtual drawing step, so a derived bar can replace how a piece looks; DrawSkinPart
    // and DrawClassicPart cannot be overridden.
    virtual void DrawPart(ODScrollBarPart* part);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;

protected:
    void Notify(int code);
    void Step();
    void DragTo(int x, int y);
    void TrackHover(BOOL entering, int x, int y);
    void RecalcThumbSize();
    void GetArrowRect(int which, RECT* out);
    void DrawSkinPart(ODScrollBarPart* part);
    void DrawClassicPart(ODScrollBarPart* part);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

    BOOL m_bVisible;
    int m_nThumbMode;
    int m_nMinThumb;
    short m_nThumbValue;
    COLORREF m_crTrack;
    COLORREF m_crThumb;
    COLORREF m_crThumbHot;
    BOOL m_bHotTracking;
    BOOL m_bPagePressed;
    BOOL m_bHorz;
    int m_nMin;
    int m_nMaxPos;
    int m_nPage;
    int m_nPos;
    int m_nTrackPos;
    BOOL m_bFirstEnabled;
    BOOL m_bSecondEnabled;
    BOOL m_bFirstPressed;
    BOOL m_bSecondPressed;
    BOOL m_bDragging;
    BOOL m_bCaptured;
    BOOL m_bHoverTracking;
    int m_nCapturedPart;
    int m_nDragOffset;
    BOOL m_bFastRepeat;
    int m_nGripStyle;
    int m_nFixedSlider;
    int m_nArrowSize;
    int m_nHotPart;
    BOOL m_bRedraw;
    BOOL m_bBlink;
    BOOL m_bLastInside;
    CHMMemBitmap* m_pSkin;
    int m_a, m_b, m_c, m_d;
};
