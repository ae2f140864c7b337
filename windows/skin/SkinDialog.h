// CSkinDialog: the base of the skinned dialogs. It turns a dialog template into a borderless
// window that draws its own frame and caption from a nine-slice background sheet of the
// dialog skin file (DlgSkin.h), is shaped by the sheet's transparent corners, has its own
// caption buttons (CCaptionButtonBar), optional sizing borders, a coloured title and
// coloured control backgrounds. A dialog whose skin name was never set is a plain dialog:
// every handler then defers to the default processing.
//
// Life: construct, SetSkinName, then DoModal or Create. WM_CREATE reads the skin (a missing
// background or close picture fails the creation); WM_SIZE applies the frame region; the
// frame regions built from a sheet are cached for the whole program (FrameRgnCache), one per
// sheet name, and never deleted while it runs. GUI thread only.
#pragma once

#include "afxwin.h"
#include "core/image/HMBitmap.h"
#include "windows/skin/CaptionButtonBar.h"

// Caption-button commands.
#define IDC_SKIN_CLOSE 29735
#define IDC_SKIN_MAXIMIZE 29754
// The marker in the high 24 bits of a hide/show request's dwData.
#define SKIN_COPYDATA_MARK 0xEBEBEB00u

class CSkinDialog : public CDialog
{
    DECLARE_DYNAMIC(CSkinDialog)
public:
    CSkinDialog(UINT nIDTemplate, CWnd* pParent);
    ~CSkinDialog() override;

    // The skin section becomes "HMDLG_" + name; call before the window is created.
    void SetSkinName(LPCSTR name);
    INT_PTR DoModal() override;
    // The client rectangle less the frame border and the caption (or border) at the top.
    void GetInnerRect(RECT* rect);
    void SetTitleVisible(BOOL visible) { m_bTitleVisible = visible; }
    void DrawGroupFrame(CDC* dc, int itemId, COLORREF textColour, COLORREF penColour1,
                        COLORREF penColour2);

    BOOL OnInitDialog() override;

    virtual HRGN CreateFrameRgn();
    virtual void OnDrawBackground(CDC* dc);
    virtual void OnDrawForeground(CDC* dc);

    // A skin name is set and the skin was read.
    BOOL IsSkinned() const { return m_szSkin[0] != 0 && m_bSkinLoaded; }
    BOOL HasSkinName() const { return m_szSkin[0] != 0; }
    LPCSTR GetSkinSection() const { return m_szSkin; }
    COLORREF GetCtrlTextColor() const { return m_crCtrlText; }
    COLORREF GetTitleColor() const { return m_crTitle; }
    int GetBorderWidth() const { return m_nBorder; }
    int GetCaptionHeight() const { return m_nCaption; }
    BOOL IsModalRun() const { return m_bModalRun; }
    CCaptionButtonBar& GetCaptionBar() { return m_bar; }
    HRGN GetCachedFrameRgn() const { return m_hFrameRgn; }

    // The number of sheet regions cached so far (each built once per sheet name).
    static int GetFrameRgnCacheCount();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDestroy();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    afx_msg void OnSkinClose();
    afx_msg void OnSkinMaximize();

    void MaximizeOrRestore();
    void PlaceCaptionBar(int width);
    // Reads the skin; FALSE when the background or the close picture cannot be loaded.
    BOOL LoadSkin(int width);
    void ComputeHitRects();
    void ApplyFrame(int width);

    enum
    {
        HIT_TL_V,
        HIT_TL_H,
        HIT_BL_V,
        HIT_BL_H,
        HIT_TR_V,
        HIT_TR_H,
        HIT_BR_V,
        HIT_BR_H,
        HIT_LEFT,
        HIT_RIGHT,
        HIT_TOP,
        HIT_BOTTOM,
        HIT_CAPTION,
        HIT_ICON,
        HIT_COUNT
    };
    RECT m_rcHit[HIT_COUNT];
    BOOL m_bWasVisible;
    CHMBitmap m_bmActive;
    CHMBitmap m_bmInactive;
    int m_nCornerW;
    int m_nCornerH;
    HBRUSH m_hCtrlBrush;
    BOOL m_bTitleVisible;
    CFont m_titleFont;
    COLORREF m_crTitle;
    BOOL m_bAnomaly;
    BOOL m_bResize;
    COLORREF m_crCtrlText;
    char m_szSkin[256];
    CCaptionButtonBar m_bar;
    int m_nBorder;
    int m_nCaption;
    BOOL m_bModalRun;
    int m_nMaxButton;
    BOOL m_bUseMax;
    HRGN m_hFrameRgn;
    BOOL m_bSkinLoaded;

    DECLARE_MESSAGE_MAP()
};
