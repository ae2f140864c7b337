// CBalloonWnd: a speech-balloon pop-up owned by the table frame. A rounded box with a
// triangular tail pointing at a spot of the owner, a flat fill, a thin frame and an optional
// drop shadow, showing a text on one line or wrapped (double-byte characters are never split).
// It is a layered (semi-transparent) window shaped by a region, hides after its delay (timer 1)
// and, with hide-on-click, when clicked. A ShowText before the window has a device context
// retries 50 ms later (timer 2). GUI thread only.
//
// The text layout and the tail's placement are plain functions below, so that they can be
// checked without a window.
#pragma once

#include "afxwin.h"

#include <stdint.h>

#include <string>
#include <vector>

struct BalloonStyle
{
    int32_t hideDelay;   // ms until the balloon hides; <= 0 never
    int32_t frameWidth;  // border thickness
    int32_t frameColour; // COLORREF
    int32_t textColour;  // COLORREF
    int32_t fillColour;  // COLORREF
    int32_t maxWidth;    // box width limit
    int32_t maxHeight;   // box height limit, -1 none
    int32_t minWidth;
    int32_t minHeight;
    int32_t tailWidth;  // width of the tail where it leaves the box
    int32_t tailOffset; // distance from the box's corner (also added to a centred tail)
    int32_t marginX;
    int32_t marginY;
    int32_t cornerWidth;
    int32_t cornerHeight;
    int32_t shadowDy;
    int32_t shadowDx;
    int32_t shadowPercent; // grey 255 * (100 - percent) / 100
    int32_t lineSpacing;   // extra pixels between wrapped lines
};
static_assert(sizeof(BalloonStyle) == 19 * 4, "nineteen 32-bit words");

// The constructor's style.
BalloonStyle DefaultBalloonStyle();

// Bytes of the next wrapped line of text (len bytes) for lines of n bytes: n, or n - 1 when
// the n-th byte is the first half of a double-byte character; never less than one whole
// character while text remains, never more than len.
int BalloonLineBytes(const char* text, int len, int n);
// The longest prefix of text (len bytes) of at most limit bytes that ends on a character
// boundary (0 when limit <= 0).
int BalloonCharBoundary(const char* text, int len, int limit);

// Where the tail leaves the box (cases 0-11) for the tail point (px, py) and the box.
int BalloonTailCase(int px, int py, int bx, int by, int width, int height);
// The tail's base segment in box coordinates (0, 0 the box's top-left): two points on the
// chosen edge.
void BalloonTailBase(int tailCase, int width, int height, int tailWidth, int tailOffset,
                     POINT* start, POINT* end);

// Text measurement result.
struct BalloonMeasure
{
    BOOL measured; // FALSE when "a" has no width: the box is left as it was
    BOOL singleLine;
    int lines;
    int longest; // bytes of the longest cut line
    int width;
    int height;
    RECT textRect;
};
// Measures with the font selected into dc.
BalloonMeasure MeasureBalloonText(HDC dc, const char* text, const BalloonStyle& style);
// The lines DrawWrappedText draws, each with its rectangle.
struct BalloonLine
{
    std::string text;
    RECT rect;
};
std::vector<BalloonLine> WrapBalloonLines(HDC dc, const char* text, int left, int top, int right,
                                          int bottom, int lineSpacing);
// Draws a wrapped text into the rectangle; the last line that fits ends with " ..." when text
// remains below it.
void DrawWrappedText(HDC dc, const char* text, int left, int top, int right, int bottom,
                     int lineSpacing);

class CBalloonWnd : public CWnd
{
public:
    CBalloonWnd();
    ~CBalloonWnd() override;

    BOOL Create(CWnd* owner);
    void ShowText(const char* text, int a, int b, int px, int py, int mode);
    void MoveTo(int a, int b, int px, int py, int mode);
    void Hide();
    void SetHideDelay(int ms) { m_style.hideDelay = ms; }
    void SetHideOnClick(BOOL on) { m_bHideOnClick = on; }
    void SetTransparency(int percent)
    {
        if (percent <= 100)
            m_nOpacity = percent;
    }
    void SelectFont(int which);
    void SetFont(CFont* font);
    void SetFrame(COLORREF colour, int width)
    {
        m_style.frameColour = (int32_t)colour;
        m_style.frameWidth = width;
    }
    void SetTextColour(COLORREF colour) { m_style.textColour = (int32_t)colour; }
    void SetTailSize(int width, int offset);
    void SetMinSize(int w, int h);
    BOOL SetMaxSize(int w, int h);
    void SetMargins(int x, int y);
    void SetCornerSize(int w, int h);
    void SetShadow(int dx, int dy, int percent);
    void SetStyle(const BalloonStyle* style);
    void SetUserData(LONG_PTR data) { m_userData = data; }
    LONG_PTR GetUserData() const { return m_userData; }

    // What a test or the frame may read.
    const BalloonStyle& GetStyle() const { return m_style; }
    BOOL IsShown() const { return m_bShown; }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    int GetTailCase() const { return m_nTailCase; }
    CSize GetBoxSize() const { return CSize(m_nBoxW, m_nBoxH); }
    CPoint GetBoxOrigin() const { return m_ptBox; } // in owner client coordinates
    CPoint GetWindowOrigin() const { return m_ptWndOwner; }
    CPoint GetTailTip() const { return m_ptTip; } // in window coordinates
    CRect GetTextRect() const { return m_rcText; }
    const CString& GetText() const { return m_strText; }
    int GetOpacity() const { return m_nOpacity; }
    // Paints the balloon (shape, frame, shadow, text) into dc in window coordinates.
    void Paint(HDC dc);

protected:
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void BuildShape(HDC dc);
    void ApplyOpacity();
    void Click(UINT message, UINT flags, CPoint point);

    BOOL m_bHideOnClick;
    BOOL m_bShown;
    int m_nOpacity;
    HFONT m_hFont; // current (owned copy)
    HFONT m_hNormalFont;
    HFONT m_hLargeFont;
    int m_nMode;
    HRGN m_hShape;
    HRGN m_hShadow;
    HWND m_hOwner;
    BOOL m_bSingleLine;
    CString m_strText;
    BalloonStyle m_style;
    CPoint m_ptBox;
    int m_a, m_b, m_px, m_py;
    CPoint m_ptWndScreen;
    CPoint m_ptWndOwner;
    int m_nBoxW, m_nBoxH;
    CRect m_rcText;
    LONG_PTR m_userData;
    int m_nTailCase;
    CPoint m_ptTip;
};
