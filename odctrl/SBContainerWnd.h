// CSBContainerWnd: wraps one scrollable child of the library with two owner-draw scroll bars
// (horizontal along the bottom, vertical on the right or, with WS_EX_LEFTSCROLLBAR, on the
// left) and a size box where they meet. The child has no bars of its own: it asks the
// container (its parent) to show and set them; the container forwards the bars' scroll
// messages, the wheel, and the child's commands and notifications. Theme section
// "SBContainer".
#pragma once
#include "ODNcMgrWnd.h"
#include "ODScrollBarCtrl.h"

class CSBContainerWnd : public CODNcMgrWnd
{
    DECLARE_DYNCREATE(CSBContainerWnd)
public:
    enum
    {
        IdHorzBar = 0xEA00,
        IdVertBar = 0xEA01
    };

    CSBContainerWnd();
    ~CSBContainerWnd() override;

    static void LoadTheme();
    static int ScrollSize;
    static int ScrollImageID;
    static int MinSliderSize;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    BOOL CreateScrollBars();
    void ApplyTheme();

    void SetChild(CWnd* child) { m_pChild = child; }
    CWnd* GetChild() const { return m_pChild; }

    virtual CODScrollBarCtrl* GetScrollBar(int which);
    int GetScrollPos(int which);
    int SetScrollPos(int which, int pos, BOOL redraw);
    void GetScrollRange(int which, int* minimum, int* maximum);
    void SetScrollRange(int which, int minimum, int maximum, BOOL redraw);
    BOOL SetScrollInfo(int which, const SCROLLINFO* info, BOOL redraw);
    BOOL GetScrollInfo(int which, SCROLLINFO* info, UINT mask);
    int GetScrollLimit(int which);
    void ShowScrollBar(int which, BOOL show);
    void SetBarsRedraw(BOOL redraw);

    void SetArrowSizes(int horz, int vert);
    void SetMinThumbLengths(int horz, int vert);
    void SetBarSizes(int vertWidth, int horzHeight);
    int GetVertBarWidth() const { return m_nVertWidth; }
    int GetHorzBarHeight() const { return m_nHorzHeight; }
    void SetSkinImage(int which, HBITMAP bitmap, BOOL owns);
    void SetSkinImageFromBitmapId(int which, UINT id);
    void SetSkinImageFromResource(int which, UINT id, const char* typeName, int kind,
                                  WORD language);
    void SetSkinImageFromFile(int which, const char* path);
    void SetSkinMetrics(int which, int a, int b, int c, int d);
    BOOL IsRightScrollBar() const;
    virtual void DrawSizeBox(CDC* dc, const RECT* rect);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void LayoutBars();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnPaint();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    DECLARE_MESSAGE_MAP()

    CWnd* m_pChild;
    CODScrollBarCtrl m_horz;
    CODScrollBarCtrl m_vert;
    int m_nVertWidth;
    int m_nHorzHeight;
    int m_nHorzArrow;
    int m_nVertArrow;
    int m_nLastCx;
    int m_nLastCy;
    BOOL m_bCreatedByCreate;
};
