// CAvartNull: the empty-seat widget, one per seat. Shows the theme's empty-seat picture over
// the table; while the mouse is over it a two-frame cartoon plays in its bottom-right corner
// (timer 100, 250 ms), standing still on frame 0 while the mouse is on that corner, where a
// click asks the frame to sit the local user down in the seat. GUI thread only.
#pragma once

#include "table/WidgetSupport.h"

class CMainFrame;

const UINT_PTR AVARTNULL_TIMER = 100;

class CAvartNull : public CMemImageWnd
{
public:
    explicit CAvartNull(CMainFrame* owner = NULL);
    ~CAvartNull() override;

    void MoveTo(int x, int y);
    void ShowForView(int view);
    void Hide();
    void SetSkin();
    void Draw(HDC hdc);

    int GetCartoonFrame() const { return m_nCartoon; }
    int GetView() const { return m_nView; }
    // The corner button in client coordinates (empty without the pictures).
    CRect GetButtonRect() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();

    int m_nCartoon;
    int m_nView;
    CMainFrame* m_pOwner;
};
