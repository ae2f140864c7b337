// CView: a minimal view: a child window that paints through OnDraw and is initialised once
// by OnInitialUpdate (sent as WM_INITIALUPDATE by its owner, or called directly). No
// document: the classes that use it keep their own data.
#pragma once
#include "afxwin.h"

#ifndef WM_INITIALUPDATE
#define WM_INITIALUPDATE 0x0364
#endif

class CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    // A child view of the default view class.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void OnInitialUpdate();
    virtual void OnDraw(CDC* pDC) = 0;

protected:
    afx_msg void OnPaint();
    LRESULT OnInitialUpdateMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
