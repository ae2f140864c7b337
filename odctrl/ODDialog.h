// CODDialog: the skinned dialog base. Draws its own non-client area (a border of solid bands
// and skin images, and the caption of CODDialogFrame with its buttons) and its client
// background (tiled image or two-colour gradient), shapes the window to the skin's opaque
// pixels and keeps the client size of its template. Theme section "ODDialog".
#pragma once
#include "afxwin.h"

#include "ODDialogFrame.h"
#include "ODTooltip.h"
#include "parts/ODGradient.h"
#include "parts/ODImage.h"
#include "parts/ODSkinFrame.h"

class CODDialog : public CDialog, public CODSkinFrame, public CODDialogFrame
{
    DECLARE_DYNAMIC(CODDialog)
public:
    enum
    {
        ImgClientBk,
        ImgEdgeFirst,                      // 8 edge specs (captioned dialogs)
        ImgBorderFirst = ImgEdgeFirst + 8, // 8 border specs (dialogs without caption)
        ImgCount = ImgBorderFirst + 8
    };

    CODDialog();
    CODDialog(UINT templateId, CWnd* parent);
    ~CODDialog() override;

    static void LoadTheme();
    static COLORREF s_crBorder, s_crClientStart, s_crClientEnd;
    static int s_nClientBkMode;
    static char s_szImages[ImgCount][128];

    virtual void ApplyTheme();
    virtual void PaintChildBackgrounds(CDC* dc);

    void SetClientColors(COLORREF start, COLORREF end = static_cast<COLORREF>(-1));
    int SetClientBkMode(int mode);
    int GetClientBkMode() const { return m_nClientBkMode; }
    CString SetTipText(const CString& text);
    CString GetTipText() const { return m_strTip; }
    // Creates the dialog's tooltip (the dialog is its tool) or updates its text.
    void EnableTip();
    // Hands a mouse message (point in lParam) to the tooltip, then repaints the frame.
    void RelayTipEvent(UINT message, WPARAM wParam, LPARAM lParam);
    CODTooltip& GetTooltip() { return m_tooltip; }
    int SetUserValue(int v);
    int GetUserValue() const { return m_nUserValue; }
    int GetCaptionHeight() const { return m_nCaptionHeight; }
    int GetWindowText(char* buffer, int maxCount) const;
    int GetWindowTextLength() const { return GetTitleText().GetLength(); }
    // The caption rectangle in window coordinates.
    void GetCaptionRect(RECT* out) const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void Init();
    void LoadClientImage();
    void SetWindowRegion();
    // Border widths (from *widths where an edge picture is missing) and the caption height
    // (captionHeight without a caption picture) from the loaded frame pictures.
    void ApplyFrameMetrics(RECT* widths, int captionHeight);

    afx_msg void OnPaint();
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    LRESULT OnNcActivateMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    int HitCaption(CPoint screenPt);

    COLORREF m_crBorder;
    BOOL m_bOwnBorder;
    COLORREF m_crClientStart;
    BOOL m_bOwnStart;
    COLORREF m_crClientEnd;
    BOOL m_bOwnEnd;
    int m_nClientBkMode;
    BOOL m_bOwnBkMode;
    char m_szImages[ImgCount][128];
    BOOL m_bOwnImage[ImgCount];
    CODImage m_clientImage;
    CODGradient m_clientGradient;
    CODTooltip m_tooltip;
    CString m_strTip;
    int m_nUserValue;
    int m_nCaptionHeight;
    int m_nDefaultCaptionHeight; // the constructor's, kept where no caption picture is loaded
    DWORD m_dwStyle;
    int m_cxStd;
    int m_cyStd;
};

// Enumeration call-backs (an ODBroadcastInfo* as the parameter) that deliver the record to every
// window of this process marked "ODDialog": top-level windows and their children, or one child.
BOOL CALLBACK ODDialogBroadcastProc(HWND hWnd, LPARAM info);
BOOL CALLBACK ODDialogBroadcastChildProc(HWND hWnd, LPARAM info);
