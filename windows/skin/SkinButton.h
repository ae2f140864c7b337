// CSkinButton: the picture button of the table and its windows. Its look is a horizontal
// strip of frames (one per state, or several per state for an animation) cut out by the
// magenta colour key, so that buttons of any shape sit on the table picture. The owner
// creates it as an owner-drawn push button with an id and gives it its strip (not owned);
// the button takes the frame size, optionally shapes its window to a frame, draws itself again
// on every tick of its clock (stepping a state of several frames), tracks hover itself
// (capturing the mouse while it is over the button) and reports clicks as an ordinary button
// does. A GDI+ picture (not owned) may stand in for the strip; it is then drawn over the table
// view's back buffer (through the frame services). On Windows 95 and 98 a strip is drawn
// through a 16-bit memory bitmap keyed on magenta, elsewhere with the system's transparent
// blit.
// GUI thread only.
#pragma once

#include "afxwin.h"

namespace Gdiplus
{
class Image;
}

class CHMMemBitmap;

// The system's version as the buttons read it, once, to choose how a strip is drawn. A test
// may answer in the system's place (NULL: the system answers); setting it forgets the answer
// kept so far.
typedef BOOL (*SkinButtonVersionSource)(OSVERSIONINFOA* version);
void SetSkinButtonVersionSource(SkinButtonVersionSource source);
// Whether strips are drawn the Windows 95/98 way (the answer kept).
BOOL SkinButtonsDrawLikeWin9x();

class CSkinButton : public CButton
{
    DECLARE_DYNAMIC(CSkinButton)
public:
    CSkinButton();
    ~CSkinButton() override;

    int SetBitmap(HBITMAP strip, int frames, int regionFrame, int periodMs, LPCSTR text, HFONT font,
                  COLORREF textColour);
    // A GDI+ picture (the theme's pictures) in place of the strip.
    int SetImage(Gdiplus::Image* image, int frames, POINT* textPos, int a, int b, int c,
                 int periodMs);
    void SetText(LPCSTR text, HFONT font, COLORREF colour);
    void SetStateFrames(const int first[4], const int count[4]);
    void SetStateFrame(int state, int first, int count);
    void ExcludeFromClip(CDC* dc);
    void SetHoverCursor(HCURSOR cursor) { m_hCursor = cursor; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    BOOL IsHover() const { return m_bHover; }
    int GetFrameWidth() const { return m_nFrameW; }
    int GetFrameHeight() const { return m_nFrameH; }
    int GetStateFirst(int state) const { return m_first[state & 3]; }
    int GetStateCount(int state) const { return m_count[state & 3]; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    void PreSubclassWindow() override;

    void StartHover();
    void EndHover();
    void Resize(int regionFrame);
    void TrackLeave();
    void RepaintNow();
    // Kills the running clock and starts one with that period (none for 0 or less).
    void RestartTimer(int periodMs);
    // Frame `frame` of the strip at (x, y), magenta left out.
    void DrawStripFrame(HDC dc, int frame, int x, int y);
    void DropMemStrip();
    int SetImageOfSize(Gdiplus::Image* image, UINT w, UINT h, int frames, int periodMs);

    UINT m_nTimerPeriod; // of the running clock; 0 when none runs
    int m_nCounter;
    HBITMAP m_hStrip;
    int m_nFrames;
    int m_first[4];
    int m_count[4];
    int m_nFrameW;
    int m_nFrameH;
    HCURSOR m_hCursor;
    HRGN m_hRegion;
    CRgn m_clipRgn;
    BOOL m_bHover;
    char m_szText[32];
    HFONT m_hFont;
    COLORREF m_crText;
    Gdiplus::Image* m_pImage;
    HDC m_hMemDC;
    // The strip as a 16-bit memory bitmap with magenta as its key (Windows 95/98 drawing),
    // made at the first drawing after the strip was given.
    CHMMemBitmap* m_pMemStrip;

    DECLARE_MESSAGE_MAP()
};
