// CODDialogFrame: the caption painter of the skinned dialog: title background (three images or
// a gradient), system-menu icon, close, maximise, minimise and restore buttons placed from
// skin positions, the title text, button hit tests and the caption's shape. Keys of the
// dialog's section "ODDialog".
#pragma once
#include "afxwin.h"

#include "ODTxtMov.h"
#include "parts/ODGradient.h"
#include "parts/ODImage.h"

class CODDialogFrame
{
public:
    enum
    {
        PosSysMenu,
        PosMinBtn,
        PosMaxBtn,
        PosExitBtn,
        PosText,
        PosCount
    };
    enum
    {
        ImgTitleStart,
        ImgTitleCenter,
        ImgTitleEnd,
        ImgSysMenu,
        ImgMinBtn,
        ImgMaxBtn,
        ImgExitBtn,
        ImgZoomBtn,
        ImgCount
    };
    enum
    {
        HitSysMenu = 0,
        HitClose = 1,
        HitMaximize = 2,
        HitMinimize = 3
    };

    CODDialogFrame();
    virtual ~CODDialogFrame();

    static void LoadSettings(const char* section);
    static POINT s_pos[PosCount];
    static COLORREF s_crText, s_crTitleStart, s_crTitleEnd;
    static int s_nTitleBkMode, s_nTitleAlign;
    static char s_szTitleMove[128];
    static char s_szImages[ImgCount][128];

    virtual void ApplyTheme(const char* section);
    void SetTitleColors(COLORREF start, COLORREF end = static_cast<COLORREF>(-1));
    void GetTitleColors(COLORREF* start, COLORREF* end) const;
    int SetTitleBkMode(int mode);
    int GetTitleBkMode() const { return m_nTitleBkMode; }
    int SetButtonState(int index, int state);
    int GetButtonState(int index) const;
    DWORD SetStyle(DWORD style);
    DWORD GetCaptionStyle() const { return m_dwStyle; }
    void SetMaximized(BOOL on) { m_bMaximized = on; }
    BOOL IsMaximized() const { return m_bMaximized; }
    void SetMinimized(BOOL on) { m_bMinimized = on; }
    BOOL IsMinimized() const { return m_bMinimized; }
    void SetInactive(BOOL on) { m_bInactive = on; }
    BOOL GetInactive() const { return m_bInactive; }
    // The title is plain text in the caption's text part (which can scroll it).
    void SetTitleText(const char* text);
    CString GetTitleText() const;
    void SetTitleFont(HFONT font);
    CODTxtMov& GetTitlePart() { return m_titleText; }
    // Gives the title's text part its window (repainted through the non-client area) and timer.
    void AttachTitle(CWnd* owner, UINT timerId);

    void DrawCaption(CDC* dc, const RECT* caption);
    int HitTestButtons(const RECT* caption, POINT point);
    int GetMinCaptionWidth(CDC* dc);
    HRGN GetShapeRegion(const RECT* caption);
    HRGN GetTransparentRegion(const RECT* caption);
    CODImage& CaptionImage(int index) { return m_images[index]; }

protected:
    // Places the icon and the buttons; returns the left edge of the last button placed.
    int PlaceParts(const RECT* caption, BOOL forHitTest, RECT boxes[4], CODImage* shown[4]);
    int PlaceY(const RECT* caption, int y, int h) const;
    // Alignment and movement of the title's row, from the theme.
    void ApplyTitleRow();

    POINT m_pos[PosCount];
    BOOL m_bOwnPos[PosCount];
    COLORREF m_crText, m_crTitleStart, m_crTitleEnd;
    BOOL m_bOwnText, m_bOwnStart, m_bOwnEnd;
    int m_nTitleBkMode;
    BOOL m_bOwnBkMode;
    int m_nTitleAlign;
    BOOL m_bOwnAlign;
    char m_szTitleMove[128];
    BOOL m_bOwnMove;
    char m_szImages[ImgCount][128];
    BOOL m_bOwnImage[ImgCount];
    DWORD m_dwStyle;
    int m_nStates[3];
    BOOL m_bInactive;
    BOOL m_bMaximized;
    BOOL m_bMinimized;
    CODGradient m_gradient;
    CODImage m_images[ImgCount];
    CODTxtMov m_titleText;
    BOOL m_bTitleLive;
};
