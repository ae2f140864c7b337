// CODProgressCtrl: the library's progress bar. Keeps its own range, position and step and
// paints a background (colour, tiled image or the parent's pixels), a bar in one of four
// modes (gradient, indicator image, blocks, grow image), a text with the position or
// percentage (rotatable, another colour over the bar) and a skin border. Snake mode runs a
// segment along the track and turns at the end. Theme section "ODProgress".
#pragma once
#include "afxwin.h"

#include "AfxProgressCtrl.h"
#include "ODTooltip.h"
#include "parts/ODDrawBuffer.h"
#include "parts/ODGradient.h"
#include "parts/ODImage.h"
#include "parts/ODProgressSkin.h"
#include "parts/ODSkinFrame.h"

enum
{
    ODPB_VERTICAL = 0x0004,
    ODPB_TEXTLEFT = 0x0010,
    ODPB_TEXTRIGHT = 0x0020,
    ODPB_TEXTTOP = 0x0040,
    ODPB_TEXTBOTTOM = 0x0080,
    ODPB_PERCENT = 0x0100,
    ODPB_POSITION = 0x0200,
    ODPB_TEXTONBAR = 0x1000,
    ODPB_GRADIENTFILL = 0x2000,
    ODPB_REVERSE = 0x4000,
    ODPB_SNAKE = 0x8000
};

class CODProgressCtrl : public CProgressCtrl,
                        public CODGradient,
                        public CODProgressSkin,
                        public CODSkinFrame
{
    DECLARE_DYNAMIC(CODProgressCtrl)
public:
    enum
    {
        ColorBk,
        ColorText,
        ColorTextOnBar,
        ColorBarStart,
        ColorBarEnd
    };
    enum
    {
        ImgBk,
        ImgVertBk,
        ImgBar,
        ImgVertBar,
        ImgGrow,
        ImgVertGrow,
        ImgBlock,
        ImgCount
    };

    CODProgressCtrl();
    ~CODProgressCtrl() override;

    static void LoadTheme();
    static COLORREF s_colors[5];
    static int s_nBkMode, s_nPrgMode, s_nBorderWidth;
    static COLORREF s_crBorder;
    static char s_szImages[6][128];

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int* lower, int* upper) const;
    int GetPos() const { return m_nPos; }
    int SetPos(int pos);
    int OffsetPos(int delta);
    int SetStep(int step);
    int GetStep() const { return m_nStep; }
    int StepIt();
    int GetSnakeStart() const { return m_nSnakeStart; }

    COLORREF SetColor(COLORREF color, int index);
    COLORREF GetColor(int index) const;
    int SetBkMode(int mode);
    int GetBkMode() const { return m_nBkMode; }
    int SetPrgMode(int mode);
    int GetPrgMode() const { return m_nPrgMode; }
    void ModifyBarStyle(DWORD remove, DWORD add);
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetText(const CString& text);
    CString GetText() const { return m_strText; }
    void SetTipText(const CString& text);
    void SetTipText(const CString& text, DWORD mode);
    CString GetTipText() const { return m_strTip; }
    DWORD SetTipMode(DWORD mode);
    DWORD GetTipMode() const { return m_dwTipMode; }
    int SetTextAngle(int degrees);
    int GetTextAngle() const { return m_nTextAngle; }
    void SetLogFont(const LOGFONT* font);
    void GetLogFont(LOGFONT* font) const;
    void SetClipRgn(HRGN rgn);
    void InvalidatePosRange(int from, int to);
    SIZE SizeToContent();
    void EnableTip();
    CODTooltip& GetTooltip() { return m_tooltip; }
    // The text shown for the current value ("text : number", either part may be missing).
    CString BuildText(DWORD mode) const;
    // Filled fraction and, in snake mode, where the snake starts (0..1; 0 for an empty range).
    double GetFraction() const;
    double GetStartFraction() const;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    virtual void ApplyTheme();
    virtual void OnPosChanged(int pos);
    virtual BOOL CanChangePos(int oldPos, int newPos);
    virtual void DrawBar(CDC* dc, const RECT* rect);
    virtual void DrawBorder(CDC* dc, const RECT* rect);
    virtual void DrawBackground(CDC* dc, const RECT* rect);

protected:
    void Setup();
    void InitFont();
    void SetPosInternal(int pos);
    void MoveSnake(int pos, BOOL relative);
    void LoadModeImages();
    void GetInnerRect(RECT* out);
    void GetBarRect(const RECT* inner, int a, int b, RECT* out) const;
    void DrawGradientBar(CDC* dc, const RECT* rect);
    void DrawIndicatorBar(CDC* dc, const RECT* rect);
    void DrawGrowBar(CDC* dc, const RECT* rect);
    void DrawText(CDC* dc, const RECT* rect);
    BOOL IsVertical() const { return (m_dwBarStyle & ODPB_VERTICAL) != 0; }
    BOOL IsReverse() const { return (m_dwBarStyle & ODPB_REVERSE) != 0; }

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

    CODBkSnapshot m_snapshot;
    COLORREF m_colors[5];
    BOOL m_bOwnColor[5];
    int m_nBkMode;
    BOOL m_bOwnBkMode;
    int m_nPrgMode;
    BOOL m_bOwnPrgMode;
    COLORREF m_crBorder;
    BOOL m_bOwnBorder;
    int m_nBorderWidth;
    BOOL m_bOwnBorderWidth;
    char m_szImages[ImgCount][128];
    BOOL m_bOwnImage[ImgCount];
    LOGFONT m_logFont;
    DWORD m_dwBarStyle;
    DWORD m_dwTipMode;
    int m_nTextAngle;
    CRgn m_clipRgn;
    CString m_strTip;
    CString m_strText;
    int m_nPos;
    int m_nLower;
    int m_nUpper;
    int m_nStep;
    int m_nSnakeStart;
    int m_nSnakeLength;
    CODImage m_bkImage;
    CODImage m_barImage;
    CODImage m_growImage;
    CODTooltip m_tooltip;
    BOOL m_bHover;
};

// Enumeration call-backs (an ODBroadcastInfo* as the parameter) that deliver the record to every
// window of this process marked "ODProgressCtrl": top-level windows and their children, or one child.
BOOL CALLBACK ODProgressBroadcastProc(HWND hWnd, LPARAM info);
BOOL CALLBACK ODProgressBroadcastChildProc(HWND hWnd, LPARAM info);
