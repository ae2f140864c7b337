// CODNcMgrWnd: base window of the scrollable and combo controls. Paints a flat one-pixel
// border in a skinnable colour over the standard border (WS_BORDER windows without a window
// region), keeps an optional background picture that derived classes draw, and switches
// redrawing for itself and for the bars of a scroll container that holds it. Theme section
// "ODNcMgrWnd".
#pragma once
#include "afxwin.h"

class CHMMemBitmap;

class CODNcMgrWnd : public CWnd
{
    DECLARE_DYNAMIC(CODNcMgrWnd)
public:
    CODNcMgrWnd();
    ~CODNcMgrWnd() override;

    static void LoadTheme();
    static COLORREF ColorBorder;

    void ApplyTheme();
    COLORREF SetBorderColor(COLORREF color, BOOL redraw);
    COLORREF GetBorderColor() const { return m_crBorder; }
    virtual void SetRedraw(BOOL on);
    BOOL GetRedraw() const { return m_bRedraw; }

    BOOL SetBkImage(BOOL owns, HBITMAP bitmap, int drawMode, BOOL redraw);
    BOOL SetBkImageFromBitmapId(UINT id, int drawMode, BOOL redraw);
    BOOL SetBkImageFromResource(UINT id, int drawMode, const char* typeName, int kind,
                                WORD language, BOOL redraw);
    BOOL SetBkImageFromFile(const char* path, int drawMode, BOOL redraw);
    void DrawBkImage(CDC* dc, const RECT* rect);
    BOOL HasBkImage() const;

    static BOOL IsSBContainer(CWnd* wnd);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnNcPaint();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

    COLORREF m_crBorder;
    BOOL m_bOwnColor;
    BOOL m_bRedraw;
    CHMMemBitmap* m_pBkImage;
    int m_nBkDrawMode;
};
