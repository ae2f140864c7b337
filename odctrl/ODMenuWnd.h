// CODMenuWnd: the library's skinned popup menu, a borderless top-level window with one or more
// columns of items (CODMenuItem), separators, sub-menus in windows of their own and four
// optional bands (CODStatePart), driven by mouse and keyboard; the chosen command is posted to
// the owner as WM_COMMAND. It stays inside the work area (the screen less the taskbar).
// Theme section "ODMenu".
#pragma once
#include "afxwin.h"

#include <vector>

#include "ODTooltip.h"
#include "ODTxtMov.h"
#include "parts/ODGradient.h"
#include "parts/ODImage.h"
#include "parts/ODSkinFrame.h"

class CHMMemImageList;

class CODMenuItem
{
public:
    CODMenuItem();
    virtual ~CODMenuItem() {}
    CODImage* SetImage(CODImage* image, int slot);
    CODImage* GetImage(int slot) const { return slot >= 0 && slot < 3 ? m_images[slot] : NULL; }
    short SetImageIndex(short index, int slot);
    short GetImageIndex(int slot) const { return slot >= 0 && slot < 3 ? m_indexes[slot] : -1; }
    BOOL SetChecked(BOOL checked);
    BOOL IsChecked() const { return m_bChecked; }
    BOOL SetEnabled(BOOL enabled);
    BOOL IsEnabled() const { return m_bEnabled; }
    int SetState(int state);
    int GetState() const { return m_nState; }
    UINT SetCommandId(UINT id);
    UINT GetCommandId() const { return m_nId; }
    BOOL SetPopupCommand(BOOL popup);
    BOOL IsPopupCommand() const { return m_bPopupCommand; }
    CString SetText(const char* text);
    const CString& GetText() const { return m_strText; }
    CString SetTip(const char* tip);
    const CString& GetTip() const { return m_strTip; }
    void SetFont(const LOGFONT& lf) { m_lf = lf; }
    void GetFont(LOGFONT* out) const { *out = m_lf; }
    const LOGFONT& Font() const { return m_lf; }
    COLORREF SetColor(COLORREF color, int kind, int state);
    COLORREF GetColor(int kind, int state) const;
    void SetImageList(CHMMemImageList* list) { m_pImageList = list; }
    CHMMemImageList* GetImageList() const { return m_pImageList; }
    void Paint(CDC* dc, const RECT& r, int imageWidth, int textGap, int rightWidth);

private:
    void UpdateState() { m_nState = !m_bEnabled ? 3 : m_bChecked ? 1 : 0; }
    CODImage* m_images[3];
    COLORREF m_colors[4][5];
    CString m_strTip, m_strText;
    LOGFONT m_lf;
    int m_nState;
    UINT m_nId;
    short m_indexes[3];
    CHMMemImageList* m_pImageList;
    BOOL m_bChecked, m_bEnabled, m_bPopupCommand;
};

class CODStatePart
{
public:
    CODStatePart();
    virtual ~CODStatePart();
    int SetSize(int size);
    int GetSize() const { return m_nSize; }
    void Paint(CDC* dc, const RECT& r);
    CODImage& Image() { return m_image; }
    CODTxtMov& Text() { return m_text; }
    CODGradient& Gradient() { return m_gradient; }

private:
    struct Placed
    {
        CODImage* image;
        RECT* rect;
    };
    std::vector<Placed> m_placed;
    COLORREF m_crFrom, m_crTo;
    int m_nSize;
    CODImage m_image;
    CODGradient m_gradient;
    CODTxtMov m_text;
};

enum
{
    ODMENU_CENTERX = 4,
    ODMENU_RIGHT = 8,
    ODMENU_CENTERY = 16,
    ODMENU_BOTTOM = 32,
    ODMENU_FIT = 0x4000,
    ODMENU_FIT2 = 0x8000,
    ODMENU_TIMER_OPEN = 60099,
    ODMENU_TIMER_CLOSE = 60999
};

class CODMenuWnd : public CWnd, public CODSkinFrame
{
public:
    explicit CODMenuWnd(BOOL ownsImages = TRUE);
    ~CODMenuWnd() override;

    static void LoadTheme();
    void ApplyTheme();
    virtual void Measure();

    BOOL Create(CWnd* parent, int columns, BOOL topmost);
    int AddItem(const char* text, UINT id, const char* tip = "", BOOL popupCommand = FALSE,
                int column = 0);
    void BuildFromMenu(HMENU menu, int column = 0);
    BOOL SetSubmenu(int index, CODMenuWnd* child, int column = 0);
    BOOL SetItemEnabled(int index, BOOL enabled, int column = 0);
    BOOL SetItemChecked(int index, BOOL checked, int column = 0);
    BOOL SetItemImageIndex(int index, int slot, short image, int column = 0);
    // Loads an image (the library's image text) into an item's slot (0 left, 1 background,
    // 2 right); the menu keeps it and steps its animation. FALSE when nothing loads.
    BOOL SetItemImage(int index, int slot, const char* spec, int column = 0);
    void ShowAt(UINT flags, int x, int y, CWnd* owner);
    COLORREF SetItemColor(COLORREF color, int kind, int state);
    COLORREF GetItemColor(int kind, int state) const;
    int SetBand(int shown, int band);
    int GetBand(int band) const { return band >= 0 && band < 4 ? m_bBands[band] : 0; }
    // The band's parts (0 top, 1 bottom, 2 left, 3 right): gradient, image and text.
    CODStatePart* GetBandPart(int band) { return band >= 0 && band < 4 ? &m_bands[band] : NULL; }
    int SetSeparatorIndent(int indent);
    int GetSeparatorIndent() const { return m_nSepIndent; }
    LONG_PTR SetUserData(LONG_PTR data);
    LONG_PTR GetUserData() const { return m_userData; }
    // The font of the items added from now on.
    void SetFont(const LOGFONT& lf) { m_lf = lf; }
    void GetFont(LOGFONT* out) const { *out = m_lf; }
    // The font that the parent window (the menu itself without one) answers for WM_GETFONT
    // becomes the menu's font; nothing changes when it answers none.
    void TakeParentFont();
    // The size of an owner-drawn item of a system menu drawn in this menu's look: a separator
    // (separator height, no width) or an item with the given text in the menu's font.
    void MeasureSystemItem(const char* text, BOOL separator, UINT* width, UINT* height) const;
    // The images that items show by index (SetItemImageIndex); the caller keeps the list,
    // which must outlive the menu's use of it. Returns the previous list.
    CHMMemImageList* SetImageList(CHMMemImageList* list);
    CHMMemImageList* GetImageList() const { return m_pImageList; }
    // The menu's own colours: each setter returns the previous colour and keeps the colour
    // over later theme changes.
    COLORREF SetTextBkColor(COLORREF color) { return SetOwnColor(1, color); }
    COLORREF GetTextBkColor() const { return m_crTextBk; }
    COLORREF SetImageBkColor(COLORREF color) { return SetOwnColor(2, color); }
    COLORREF GetImageBkColor() const { return m_crImageBk; }
    COLORREF SetSepHiLightColor(COLORREF color) { return SetOwnColor(3, color); }
    COLORREF GetSepHiLightColor() const { return m_crSepHi; }
    COLORREF SetSepShadowColor(COLORREF color) { return SetOwnColor(4, color); }
    COLORREF GetSepShadowColor() const { return m_crSepShadow; }
    COLORREF SetColumnColor(COLORREF color) { return SetOwnColor(0, color); }
    COLORREF GetColumnColor() const { return m_crColumn; }
    // This menu's edge picture (0 left, 1 right, 2 top, 3 bottom, 4 left-top, 5 right-top,
    // 6 left-bottom, 7 right-bottom) as the library's image text, kept over later theme
    // changes; loaded at once when the window exists. FALSE for a bad edge.
    BOOL SetEdgeImage(int edge, const char* spec);
    const char* GetEdgeImage(int edge) const;

    // For owners and tests.
    CODMenuItem* GetItem(int index, int column = 0) const;
    CODMenuWnd* GetSubmenu(int index, int column = 0) const;
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int GetItemCount(int column = 0) const;
    int GetCurrentIndex() const { return m_nCurrent; }
    int GetCurrentColumn() const { return m_nCurColumn; }
    // The item's rectangle in client coordinates (its painted rectangle).
    BOOL GetItemRect(int index, int column, RECT* out) const;
    CODMenuWnd* GetTopMenu();
    BOOL IsInTree(HWND hWnd);
    // The screen less the taskbar.
    static void GetWorkArea(RECT* out);
    void OpenSubmenu(int index, int column);
    void CloseSubmenu();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // A sub-menu let go by its parent menu deletes itself here, once the last message of its
    // window has returned.
    void PostNcDestroy() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

    void ItemArea(RECT* out) const;
    BOOL HitRect(int index, int column, RECT* out) const;
    void Choose(int index, int column);
    void ChooseAt(POINT pt);
    void SetCurrent(int index, int column, int oldIndex, int oldColumn);
    int SkipSeparators(int column, int index, int step) const;
    void HideSubmenus();
    void ResetDefaults();
    // Lets go of a sub-menu: its window is destroyed and the object deleted, but never while
    // one of its own handlers (the key or click that closed the chain) is still running.
    static void ReleaseSubmenu(CODMenuWnd* sub);
    COLORREF SetOwnColor(int which, COLORREF color);
    void LoadEdgeImages();

    int m_nTextGap, m_nLeftMargin, m_nRightMargin, m_nSpacing, m_nInset, m_nSepHeight, m_nColumnGap;
    CString m_strDefaultTip, m_strTip;
    CODImage m_overlay;
    CODStatePart m_bands[4];
    CODTooltip m_tooltip;
    std::vector<std::vector<CODMenuItem*>> m_columns;
    std::vector<std::vector<CODMenuWnd*>> m_subs;
    std::vector<CODImage*> m_added;
    CHMMemImageList* m_pImageList;
    int m_nImageWidth, m_nTextWidth, m_nRightWidth, m_nItemHeight, m_nColumnHeight, m_nColumnWidth;
    LOGFONT m_lf;
    CODMenuWnd* m_pParentMenu;
    HWND m_hOwner;
    BOOL m_bBands[4];
    COLORREF m_itemColors[4][5];
    UINT m_nDelay;
    int m_nSepIndent;
    COLORREF m_crTextBk, m_crImageBk, m_crSepHi, m_crSepShadow, m_crColumn;
    BOOL m_bOwn[10];
    char m_edges[8][128];
    BOOL m_bOwnEdge[8];
    BOOL m_bOwnsImages;
    int m_nCurrent, m_nCurColumn;
    BOOL m_bTopLevel, m_bDestroying;
    BOOL m_bWindowLive;     // a window was made and its PostNcDestroy has not run yet
    BOOL m_bDeleteWhenGone; // released by the parent menu: PostNcDestroy deletes the object
    LONG_PTR m_userData;
    POINT m_ptOpen, m_ptLast;
    int m_nCloseIndex, m_nCloseColumn;
};
