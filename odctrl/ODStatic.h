// CODStatic: the library's skinned static: a text or picture label on a two-colour gradient,
// a tiled skin image or the parent's own pixels, framed by the frame painter, whose text is a
// moving-text part (rows, cells, scrolling, links that open on a click through the link gate).
// Theme section "ODStatic".
#pragma once
#include "afxwin.h"

#include "ODTooltip.h"
#include "ODTxtMov.h"
#include "parts/ODDrawBuffer.h"
#include "parts/ODGradient.h"
#include "parts/ODImage.h"
#include "parts/ODSkinFrame.h"

class CODStatic : public CStatic, public CODGradient, public CODSkinFrame
{
    DECLARE_DYNAMIC(CODStatic)
public:
    CODStatic();
    ~CODStatic() override;

    static void LoadTheme();
    static COLORREF s_crBorder, s_crStart, s_crEnd;
    static int s_nBorderWidth, s_nStopOnFocus, s_nBkMode, s_nNormalCursor, s_nFocusCursor;
    static char s_szBkImg[128];

    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xffff) override;
    // The window's form (any class; NULL: "STATIC"), with the same set-up.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;
    void SetText(const char* text);
    void AppendText(const char* text);
    COLORREF SetTextColor(COLORREF color, int index);
    COLORREF GetTextColor(int index) const { return m_text.GetColor(index); }
    void SetFont(const LOGFONT* lf) { m_text.SetFont(lf); }
    void GetFont(LOGFONT* out) const { m_text.GetFont(out); }
    int SetBkMode(int mode);
    // The static's own background image (mode 1) in place of the skin's BkImg.
    void SetBkImage(const char* spec);
    CODImage& GetBkImage() { return m_image; }
    // The static's own border width (frame and inner area), in place of the skin's.
    int SetBorderWidth(int width);
    int GetBkMode() const { return m_nBkMode; }
    int SetTxtMovStopOnFocus(int stop);
    int GetTxtMovStopOnFocus() const { return m_nStopOnFocus; }
    void SetBkColors(COLORREF start, COLORREF end);
    void GetBkColors(COLORREF* start, COLORREF* end) const;
    void SetNormalCursor(HCURSOR cursor);
    void SetFocusCursor(HCURSOR cursor);
    CString SetDefaultTip(const char* text);
    const CString& GetDefaultTip() const { return m_strDefaultTip; }
    void SizeToContent(SIZE* out, BOOL byText);
    void CaptureBackground(CDC* dc);
    CODTxtMov& GetTxtMov() { return m_text; }
    CODTooltip& GetTooltip() { return m_tooltip; }
    const CString& GetCurrentTip() const { return m_strTip; }

    virtual void ApplyTheme();
    virtual void PaintText(CDC* dc, const RECT* rect);
    virtual void PaintBorder(CDC* dc, const RECT* rect);
    virtual void PaintBackground(CDC* dc, const RECT* rect);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    void Setup();
    void TakeDialogFont();
    void ParentArea(RECT* out) const;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnClicked();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CODBkSnapshot m_snapshot;
    HCURSOR m_hFocusCursor, m_hNormalCursor, m_hClassCursor;
    COLORREF m_crBorder, m_crStart, m_crEnd;
    int m_nBorderWidth, m_nBkMode, m_nStopOnFocus, m_nNormalCursorId, m_nFocusCursorId;
    BOOL m_bOwnBorder, m_bOwnColors, m_bOwnMode, m_bOwnStop, m_bOwnImg;
    char m_szBkImg[128];
    CODTooltip m_tooltip;
    CODTxtMov m_text;
    CODImage m_image;
    CString m_strDefaultTip;
    BOOL m_bMouseInside;
    BOOL m_bWasMoving;
    CString m_strTip;
};

// Enumeration call-backs (an ODBroadcastInfo* as the parameter) that deliver the record to every
// window of this process marked "ODStatic": top-level windows and their children, or one child.
BOOL CALLBACK ODStaticBroadcastProc(HWND hWnd, LPARAM info);
BOOL CALLBACK ODStaticBroadcastChildProc(HWND hWnd, LPARAM info);
