// CODScrollView: a view that hosts a scroll container with a CODScrollCtrl inside it, created
// at the first OnInitialUpdate, and forwards the scrolling interface to the control.
#pragma once
#include "AfxView.h"
#include "ODScrollCtrl.h"
#include "SBContainerWnd.h"

class CODScrollView : public CView
{
    DECLARE_DYNCREATE(CODScrollView)
public:
    CODScrollView();
    ~CODScrollView() override;

    virtual CODScrollCtrl* GetScrollCtrl() { return &m_ctrl; }
    CSBContainerWnd& GetContainer() { return m_container; }
    BOOL IsInitialised() const { return m_bInitialised; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The first call makes the container and the control; when either cannot be made it
    // throws CMemoryException.
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{0, 0}, SIZE line = SIZE{0, 0});
    POINT GetScrollPosition();
    SIZE GetTotalSize();
    POINT GetDeviceScrollPosition();
    void GetDeviceScrollSizes(int* mapMode, SIZE* total, SIZE* page, SIZE* line);
    void ScrollToPosition(POINT pt);
    BOOL EnableScrollBar(int which, UINT flags);
    BOOL GetScrollInfo(int which, SCROLLINFO* info);
    BOOL GetScrollInfo(int which, SCROLLINFO* info, UINT mask);
    BOOL SetScrollInfo(int which, SCROLLINFO* info, BOOL redraw = TRUE);
    int GetScrollPos(int which);
    int SetScrollPos(int which, int pos, BOOL redraw = TRUE);
    void GetScrollRange(int which, int* minimum, int* maximum);
    void SetScrollRange(int which, int minimum, int maximum, BOOL redraw = TRUE);
    void ShowScrollBar(int which, BOOL show);
    int GetScrollLimit(int which);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    BOOL m_bInitialised;
    CSBContainerWnd m_container;
    CODScrollCtrl m_ctrl;
    DWORD m_dwStyle;
};
