// CSkinComboBox: a drop-down list combo box that paints its own face (the theme's game-pane
// picture 5 tiled, a picture arrow button at the right, the current text in gold) and draws
// its list items in two colour pairs. The arrow picture belongs to the caller. GUI thread.
#pragma once

#include "afxwin.h"

class CSkinComboBox : public CComboBox
{
    DECLARE_DYNAMIC(CSkinComboBox)
public:
    CSkinComboBox();
    ~CSkinComboBox() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void SetSkinBitmap(CBitmap* picture, int pressedBase, int pressedOffset, int arrowWidth);
    void SetSelColors(COLORREF back, COLORREF text);
    void SetNormalColors(COLORREF back, COLORREF text);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    HWND GetListHandle() const { return m_hList; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnFocusChange();

    HWND m_hList;
    BOOL m_bHeightSet;
    CBitmap* m_pArrow;
    int m_nPressedOffset;
    int m_nArrowWidth;
    int m_nArrowHeight;
    int m_nPressedBase;
    BOOL m_bPressed;
    COLORREF m_crSelBack;
    COLORREF m_crSelText;
    COLORREF m_crBack;
    COLORREF m_crText;

    DECLARE_MESSAGE_MAP()
};
