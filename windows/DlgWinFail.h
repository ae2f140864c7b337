// CDlgWinFail: a skinned popup of the table frame with the theme's win/fail background and
// three link commands that go to the frame. The table client creates it hidden and re-skins
// it; its buttons are never created. GUI thread only.
#pragma once

#include "afxwin.h"
#include "windows/skin/SkinButton.h"

class CGameTheme;

class CDlgWinFail : public CWnd
{
public:
    explicit CDlgWinFail(CWnd* owner);
    ~CDlgWinFail() override;

    BOOL CreateWnd(); // hidden popup "ExchangeWnd"
    void ApplyTheme(CGameTheme* theme);
    void ShowWnd(); // render, then show (nothing in the table client calls it)

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLinkA();
    afx_msg void OnServerLink();
    afx_msg void OnLinkB();
    DECLARE_MESSAGE_MAP()

private:
    void Render();

    CWnd* m_pOwner;
    CSkinButton m_btn[3];
    CDC m_memDC;
    CBitmap m_bmp;
    HGDIOBJ m_hOldBmp; // the memory DC's first bitmap (a handle: SelectObject's wrapper is a temporary)
    SIZE m_size;
};
