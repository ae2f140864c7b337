// CODButton: the library's skinned button. It takes over a button control (subclassing or
// creation), makes it owner-drawn and plays one of three roles chosen from the style when it
// is taken over: a push button (hover look, skin images or icons, caption, tooltip, link,
// sounds), a check box or an automatic radio button (both drawn from skin images with the
// caption beside them). Theme section "ODButton"; painting in ODButtonPaint.cpp.
#pragma once
#include "afxwin.h"

#include "ODMenuWnd.h"
#include "core/image/HMMemBitmap.h"

class CODTooltip;

enum
{
    ODBTN_OK = 0,
    ODBTN_INVALIDRESOURCE = 1,
    ODBTN_INVALIDINDEX = 3,
    ODBTN_INVALIDALIGN = 4,
    ODBTN_BADPARAM = 5,
    ODBTN_INVALIDPRESSEDSTYLE = 6
};

// Out picture values that derive the Out look from the In picture.
#define ODBTN_AUTO_GRAY ((INT_PTR)-2)
#define ODBTN_AUTO_DARKER ((INT_PTR)-3)

class CODButton : public CButton
{
    DECLARE_DYNAMIC(CODButton)
public:
    enum
    {
        BkIn,
        FgIn,
        BkOut,
        FgOut,
        BkFocus,
        FgFocus,
        SolidBorder,
        TopLeft3D,
        BottomRight3D,
        CheckFgIn,
        CheckFgOut,
        CheckFgFocus,
        RadioFgIn,
        RadioFgOut,
        RadioFgFocus,
        ColorCount
    };

    CODButton();
    ~CODButton() override;

    static void LoadTheme();
    // The class theme (read by LoadTheme; the first values come from the system colours).
    static COLORREF s_colors[ColorCount];
    static int s_nImageChecked, s_nImageUnchecked, s_nImageRadioed, s_nImageUnradioed, s_nImageOut,
        s_nImageIn;
    static COLORREF s_crTransChecked, s_crTransUnchecked, s_crTransRadioed, s_crTransUnradioed,
        s_crTransOut, s_crTransIn;
    static int s_nSizeToContent, s_nMakeIrregular;

    void ApplyTheme();

    DWORD SetIcons(HICON in, HICON out);
    DWORD SetIcons(int inId, int outId, int cx = 0, int cy = 0);
    DWORD SetImages(BOOL ownHandles, HBITMAP in, COLORREF transIn, HBITMAP out, COLORREF transOut);
    DWORD SetImages(int inId, COLORREF transIn, int outId, COLORREF transOut);
    // The In and Out icons at sizes of their own (0: the icon's natural size).
    DWORD SetIcons(int inId, int inCx, int inCy, int outId, int outCx, int outCy);
    // Pictures of a typed resource of the library's resource module (type by name, or by kind
    // 0-3 when typeName is NULL) or of files (GIF, PNG, BMP or JPEG); outId ODBTN_AUTO_DARKER or
    // ODBTN_AUTO_GRAY, or a NULL out file, derives the Out picture as SetImages does (a NULL out
    // file with derivedOut 0: none). TRUE when the In picture loaded and was taken.
    BOOL SetImages(int inId, COLORREF transIn, int outId, COLORREF transOut, const char* typeName,
                   int kind, WORD language);
    BOOL SetImages(const char* inFile, COLORREF transIn, const char* outFile, COLORREF transOut,
                   int derivedOut = 0);
    DWORD SetColor(int index, COLORREF color, BOOL repaint = TRUE);
    DWORD GetColor(int index, COLORREF* out) const;
    DWORD OffsetColor(int index, short shade, BOOL repaint = TRUE);
    DWORD SetDefaultColors(BOOL repaint, BOOL overridden);
    DWORD SetFlat(BOOL flat, BOOL repaint = TRUE);
    DWORD SetDrawBorder(BOOL draw, BOOL repaint = TRUE);
    DWORD SetFlatFocus(BOOL draw, BOOL repaint = TRUE);
    BOOL SetCenterCaption(BOOL centre, BOOL repaint = TRUE);
    DWORD SetAlign(int align, BOOL repaint = TRUE);
    DWORD SetPressedStyle(int style, BOOL repaint = TRUE);
    DWORD SetPressedOffset(int x, int y);
    DWORD SetImageMargins(int x, int y);
    DWORD SetCaptionOffset(int x, int y);
    DWORD SetCheck(int state, BOOL repaint = TRUE);
    int GetCheck() const { return m_nCheck; }
    BOOL IsDefault() const { return m_bDefault; }
    BOOL IsCheckBox() const { return m_bCheckBox; }
    BOOL IsRadio() const { return m_bRadio; }
    BOOL IsHovered() const { return m_bHover; }
    BOOL IsThemed() const { return m_bThemed; }
    DWORD SetTrackAlways(BOOL always);
    DWORD SetCursorId(int id, BOOL repaint = TRUE);
    DWORD SetCaptionFont(const LOGFONT* lf, BOOL repaint = TRUE);
    const LOGFONT& GetCaptionFont() const { return m_lf; }
    DWORD SetURL(const char* url);
    DWORD SetSound(const char* name, HMODULE module, int slot, BOOL async);
    // The drop-down menu: the library offers no way to load it; an extension that fills
    // m_hMenu (the button owns it), m_hMenuTarget and the notification members gets a click
    // that tracks the first sub-menu under the button and posts the chosen command.
    BOOL IsMenuOpen() const { return m_bMenuTracking; }
    CODMenuWnd& GetDropMenu() { return m_dropMenu; }
    void SetTooltipText(const char* text, BOOL activate = TRUE);
    void SetTooltipText(int id, BOOL activate = TRUE);
    void ActivateTooltip(BOOL activate = TRUE);
    void EnableBalloonTooltip();
    CODTooltip* GetTooltip() const { return m_pTooltip; }
    DWORD SizeToContent(BOOL makeIrregular);
    DWORD CaptureBackground(CDC* dc);
    SIZE GetImageSize(int slot) const { return SIZE{m_images[slot].cx, m_images[slot].cy}; }
    BOOL HasImage(int slot) const { return m_images[slot].cx > 0; }

    // Painting
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    virtual DWORD SetTransparent(BOOL repaint = FALSE);
    virtual void PaintBackground(CDC* dc, RECT* rect);
    virtual void PaintBorder(CDC* dc, RECT* rect);
    virtual void PaintIcon(CDC* dc, BOOL hasCaption, const RECT* item, RECT* caption, BOOL pressed,
                           BOOL disabled);
    virtual void PaintImage(CDC* dc, BOOL hasCaption, const RECT* item, RECT* caption, BOOL pressed,
                            BOOL disabled);
    virtual void PaintCaption(CDC* dc, const char* text, const RECT* item, RECT* caption,
                              BOOL pressed, BOOL disabled);

    // Picture helpers (the caller owns what they return).
    static HBITMAP CreateDarkerImage(HBITMAP bitmap, int cx, int cy, COLORREF trans);
    static HBITMAP CreateGrayImage(HBITMAP bitmap, int cx, int cy, COLORREF trans);
    // A monochrome mask of bitmap (white where its pixels are trans, black elsewhere); the
    // transparent pixels of bitmap itself are made black, so the two draw it transparently
    // (mask with SRCAND, then bitmap with SRCPAINT). NULL when a DC or the mask cannot be made.
    static HBITMAP CreateImageMask(HBITMAP bitmap, int cx, int cy, COLORREF trans);
    static HICON CreateDarkerIcon(HICON icon);
    static HICON CreateGrayIcon(HICON icon);
    static COLORREF DarkenColor(COLORREF color, double factor);

    void PlaceImage(BOOL hasCaption, const RECT* item, RECT* caption, BOOL pressed, int w, int h,
                    RECT* image) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnClicked();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg LRESULT OnCancelModeMsg(WPARAM wParam, LPARAM lParam);
    afx_msg UINT OnGetDlgCode();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMenuCharMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMeasureItemMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // TRUE when menu is the button's own menu or one of its sub-menus.
    BOOL OwnsMenu(HMENU menu) const;
    void OpenDropMenu();

    void SetupKind();
    void LeaveHover();
    void FreeResources();
    DWORD FailedIconLoad(HICON in, HICON out);
    void InitTooltip();
    void PaintParentBackground(CDC* dc);
    void PlaySlot(int slot);

    struct IconSlot
    {
        HICON icon;
        int cx, cy;
    };
    struct ImageSlot
    {
        CHMMemBitmap* bitmap;
        int cx, cy;
        COLORREF trans;
    };
    struct SoundSlot
    {
        char name[260];
        const char* used;
        HMODULE module;
        DWORD flags;
    };

    BOOL m_bFlat, m_bHover, m_bTransparent, m_bPressed, m_bFocus, m_bDisabled, m_bDefault,
        m_bCheckBox, m_bRadio;
    int m_nAlign;
    BOOL m_bDrawBorder, m_bFlatFocus;
    COLORREF m_colors[ColorCount];
    BOOL m_bOverridden[ColorCount];
    HWND m_hMenuTarget;
    BOOL m_bMenuTracking;
    LOGFONT m_lf;
    int m_nMarginX, m_nMarginY, m_nPressedX, m_nPressedY, m_nCaptionX, m_nCaptionY;
    BOOL m_bThemed;
    HMENU m_hMenu;
    HCURSOR m_hCursor;
    CODTooltip* m_pTooltip;
    BOOL m_bCenterCaption;
    CHMMemBitmap* m_pParentBk;
    BOOL m_bTrackAlways;
    int m_nCheck;
    UINT m_nStyleType;
    BOOL m_bBalloon;
    char m_szURL[260];
    IconSlot m_icons[2];   // 0 In, 1 Out
    ImageSlot m_images[2]; // 0 In, 1 Out
    HWND m_hNotify;
    UINT m_nNotifyMsg;
    LPARAM m_lNotifyParam;
    SoundSlot m_sounds[2];
    CODMenuWnd m_dropMenu;
};
