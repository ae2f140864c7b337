// Two small owner-drawn buttons and two picture-copy helpers.
//
// CDrawButton: a check box drawn as one of two pictures (unchecked, checked; not owned)
// with its label beside it; each release of the left button flips it. The pictures' key
// colour (magenta) is transparent: the parent's drawing shows through it where the parent
// answers WM_PRINTCLIENT, else the dialog face.
// CHoverButton: a push button showing one of four frames of a picture strip (normal,
// hover, pressed, disabled), stretched to its size by DrawBitmapScaled, with a label whose
// colour follows the state. It tracks hover by capturing the mouse while over it.
#pragma once

#include "afxwin.h"

class CHMMemBitmap;

// Copies width x height from (srcX, srcY) of bitmap to (dstX, dstY) of dc; always TRUE.
BOOL BlitBitmap(CDC* dc, HBITMAP bitmap, int dstX, int dstY, int srcX, int srcY, int width,
                int height);
// Copies the source part into the destination: unchanged when it is not larger, else tiled
// from the source's thirds (first, middle..., last third) along each larger dimension.
// FALSE for an empty part, or a source narrower or lower than three pixels along a
// dimension it would have to tile.
BOOL DrawBitmapScaled(CDC* dc, HBITMAP bitmap, int dstX, int dstY, int dstW, int dstH, int srcX,
                      int srcY, int srcW, int srcH);

class CDrawButton : public CButton
{
    DECLARE_DYNAMIC(CDrawButton)
public:
    CDrawButton();
    ~CDrawButton() override;

    void SetBitmaps(CBitmap* unchecked, CBitmap* checked);
    void SetCheck(BOOL check) { m_nChecked = check ? 1 : 0; }
    BOOL GetCheck() const { return m_nChecked; }
    void PaintDefault(HDC dc);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    void Paint();

    CBitmap* m_pUnchecked;
    CBitmap* m_pChecked;
    int m_nWidth;
    int m_nHeight;
    int m_nChecked;

    DECLARE_MESSAGE_MAP()
};

class CHoverButton : public CButton
{
    DECLARE_DYNAMIC(CHoverButton)
public:
    CHoverButton();
    ~CHoverButton() override;

    BOOL SetBitmap(HBITMAP strip);
    void SetIcon(CHMMemBitmap* icon) { m_pIcon = icon; }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    BOOL IsHover() const { return m_bHover; }
    // The frame the next paint draws: 3 disabled, 0 not hovered, 2 pressed, 1 hovered.
    int CurrentFrame() const;

protected:
    void PreSubclassWindow() override;
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

    COLORREF m_crNormal;
    COLORREF m_crHover;
    COLORREF m_crPressed;
    COLORREF m_crDisabled;
    COLORREF m_crFocused;
    COLORREF m_crBack;
    UINT m_nFormat;
    int m_nTextShift;
    int m_nIconShift;
    BOOL m_bHover;
    BOOL m_bPressed;
    BOOL m_bCaptured;
    HBITMAP m_hStrip;
    CHMMemBitmap* m_pIcon;

    DECLARE_MESSAGE_MAP()
};
