// CODListTipCtrl: a borderless top-most tip that shows the whole text of a truncated cell over
// the cell and fades in (layered windows looked up at run time). Clicks and keys on it go on
// to the window below. CODListView: a view that fills its client area with a scroll container
// holding a list control.
#pragma once
#include "afxwin.h"

#include "AfxView.h"
#include "odctrl/SBContainerWnd.h"
#include "odctrl/list/ODListCtrl.h"

class CODListTipCtrl : public CWnd
{
public:
    CODListTipCtrl();
    ~CODListTipCtrl() override;

    BOOL Create(CWnd* owner);
    // rect in the owner's client coordinates; TRUE when the tip shows.
    BOOL Show(const RECT& rect, const char* text, CFont* font);
    void Hide();
    BOOL IsFading() const { return m_bFading; }
    int GetAlpha() const { return m_nAlpha; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void Forward(UINT message, POINT screen, WPARAM keys);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

    CWnd* m_pOwner;
    BOOL m_bFading;
    int m_nAlpha;
    RECT m_rcText;
    RECT m_rcLast;
    DWORD m_dwLastClick;
    BOOL m_bClicked;
    UINT m_nDblClickTime;
};

class CODListView : public CView
{
    DECLARE_DYNCREATE(CODListView)
public:
    CODListView();
    ~CODListView() override;
    virtual CODListCtrl* GetListCtrl() { return &m_list; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    CSBContainerWnd m_container;
    CODListCtrl m_list;
    BOOL m_bInitialised;
    DWORD m_dwListStyle;
};
