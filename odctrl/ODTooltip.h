// CODTooltip: the library's own tooltip window. It keeps a list of tools (a window, an
// optional rectangle in it and the tip shown for it), watches the mouse through RelayEvent,
// shows a rich-text tip (ODTooltipMarkup.cpp) with an optional icon on a painted background
// (ODDib.cpp: solid, gradients, textured effects or a bitmap), shaped as a rectangle, a
// rounded rectangle or a balloon with an anchor, with an optional drop shadow.
// Theme section "ODToolTip".
#pragma once
#include "afxwin.h"

#include <vector>

#include "ODDib.h"


struct ODTooltipInfo
{
    HWND hWnd;
    UINT id;
    RECT rect;
    HICON icon;
    HBITMAP bitmap;
    CString text;
    UINT32 mask;
    UINT32 styles;
    UINT32 direction;
    UINT32 effect;
    UINT32 behaviour;
    UINT32 granularity;
    COLORREF begin, middle, end;
};

struct ODTooltipImage
{
    CString name;
    UINT id;
    BYTE kind; // 0 icon, 1 bitmap, 2 bitmap through a mask colour
    COLORREF mask;
};

struct ODTooltipDisplayInfo
{
    NMHDR hdr;
    POINT* point;
    ODTooltipInfo* info;
};

// One piece of laid-out mark-up, as the last drawing pass placed it (in the drawing context's
// coordinates).
struct ODMarkupRun
{
    enum Kind
    {
        Text,
        Rule,
        Image
    };
    int kind;
    CString text;
    RECT rect;
    int line;
    int weight;
    BOOL italic, underline, strike;
    COLORREF color;   // CLR_INVALID: the device context's own colour
    COLORREF bkColor; // CLR_INVALID: transparent
};

enum
{
    ODTT_STYLE_ANCHOR = 1,
    ODTT_STYLE_SHADOW = 2,
    ODTT_STYLE_ROUNDED = 4,
    ODTT_STYLE_VCENTER = 8,
    ODTT_STYLE_BOTTOM = 16,
    ODTT_STYLE_ICON_VCENTER = 32,
    ODTT_STYLE_ICON_BOTTOM = 64,
    ODTT_STYLE_NOACTIVE = 0x100,
    ODTT_STYLE_DISABLED = 0x200,

    ODTT_MASK_STYLES = 1,
    ODTT_MASK_EFFECT = 2,
    ODTT_MASK_COLORS = 4,
    ODTT_MASK_DIRECTION = 8,
    ODTT_MASK_BEHAVIOUR = 16,

    ODTT_BEHAVIOUR_MULTIPLE_SHOW = 1,
    ODTT_BEHAVIOUR_TRACK_TIP = 4,
    ODTT_BEHAVIOUR_KEEP_ON_TIP = 8,
    ODTT_BEHAVIOUR_NO_AUTOPOP = 16,

    ODTTN_DISPLAY = WM_USER + 100,

    ODTT_COLORS = 25,
    ODTT_SIZES = 11,
    ODTT_TIMER_SHOW = 256,
    ODTT_TIMER_HIDE = 257
};

// The largest picture size ("cx", "cy") a mark-up tag may ask for; larger ones are capped.
enum
{
    ODMARKUP_MAX_PIXELS = 4096
};

class CODTooltip : public CWnd
{
public:
    CODTooltip();
    ~CODTooltip() override;

    static void LoadTheme();
    static COLORREF s_colors[9]; // entries 16-24 of the colour table

    virtual BOOL Create(CWnd* parent, BOOL balloon = TRUE);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Tools
    BOOL AddTool(CWnd* wnd, const char* text, HICON icon = NULL, const RECT* rect = NULL,
                 UINT id = 0, HBITMAP bitmap = NULL);
    BOOL AddTool(CWnd* wnd, UINT textId, UINT iconId = 0, int cx = 0, int cy = 0,
                 const RECT* rect = NULL, UINT id = 0, UINT bitmapId = 0);
    void UpdateTipText(const char* text, CWnd* wnd, UINT id = 0);
    void UpdateTipText(UINT textId, CWnd* wnd, UINT id = 0);
    BOOL GetTool(int index, ODTooltipInfo* out) const;
    void SetTool(int index, const ODTooltipInfo& info);
    void RemoveTool(int index);
    void RemoveAllTools();
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    int FindToolByWnd(HWND hWnd) const;
    int FindToolById(UINT id) const;
    BOOL IsValidTool(int index) const { return index >= 0 && index < GetToolCount(); }
    int FindTool(POINT pt);

    // Per tool (index -1 or invalid: the defaults)
    void SetStyles(UINT32 add, UINT32 remove, int index = -1);
    UINT32 GetStyles(int index = -1) const;
    void SetDirection(UINT32 direction, int index = -1);
    UINT32 GetDirection(int index = -1) const;
    void SetEffectBk(UINT32 effect, UINT32 granularity = 2, int index = -1);
    UINT32 GetEffectBk(int index = -1) const;
    UINT32 GetGranularity(int index = -1) const;
    void SetBehaviour(UINT32 flags, int index = -1);
    UINT32 GetBehaviour(int index = -1) const;
    void SetColorBk(COLORREF begin, COLORREF middle, COLORREF end, int index = -1);
    void GetColorBk(COLORREF* begin, COLORREF* middle, COLORREF* end, int index = -1) const;
    void SetMaskTool(int index, UINT32 add, UINT32 remove);
    UINT32 GetMaskTool(int index) const;

    void SetColor(int index, COLORREF color);
    COLORREF GetColor(int index) const;
    void SetDefaultColors(BOOL flag);
    void SetDelayTime(DWORD which, UINT ms);
    UINT GetDelayTime(DWORD which) const;
    void SetSize(int index, int value);
    int GetSize(int index) const;
    void SetDefaultSizes(BOOL balloon);
    void SetNotify(BOOL notify);
    void SetNotify(HWND hWnd) { m_hNotify = hWnd; }
    BOOL IsNotify() const { return m_hNotify != NULL; }
    void SetFont(CFont* font);
    void SetFont(const LOGFONT* lf);
    void SetFont(const char* face, int points, BOOL underline, BOOL bold, BOOL strike, BOOL italic);
    void SetDefaultFont();
    void GetFont(LOGFONT* out) const { *out = m_lf; }
    // Makes font (which must not hold a font yet) from the tips' base font.
    BOOL GetFont(CFont* font) const { return font && font->CreateFontIndirect(&m_lf); }
    BOOL SetImageList(HBITMAP bitmap, int cx, int cy, int count, COLORREF mask);
    BOOL SetImageList(UINT bitmapId, int cx, int cy, int count, COLORREF mask);
    CImageList* GetImageList(SIZE* size);
    void ShowHelpTooltip(POINT pt, const char* text, HICON icon = NULL);
    void ShowHelpTooltip(POINT pt, UINT textId, UINT iconId = 0);
    void Activate(BOOL active)
    {
        m_bActive = active;
        if (!active)
            Pop();
    }
    BOOL IsActive() const { return m_bActive; }
    void RelayEvent(MSG* msg);
    void Pop();
    // The tip of one window (the edit, the progress bar, the dialog): made the first time,
    // active, with the window as its one tool; later calls only change the tool's text.
    BOOL SetWindowTip(CWnd* wnd, const char* text);
    // Gives the window's one tool the text, then relays the message (when the tip exists).
    void RelayWindowTip(CWnd* wnd, const char* text, MSG* msg);

    // Mark-up (ODTooltipMarkup.cpp)
    void DrawMarkup(SIZE* out, CDC* dc, int left, int top, int right, int bottom,
                    const CString& text, BOOL measure);
    void AddNamedImage(const char* name, UINT id, BYTE kind, COLORREF mask = 0xFF00FF);
    int FindNamedImage(const char* name) const;
    int FindNamedImage(UINT id) const;
    void RemoveNamedImage(int index);
    void RemoveAllNamedImages();
    // The runs of the last drawing pass.
    const std::vector<ODMarkupRun>& GetRuns() const { return m_runs; }
    const CUIntArray& GetLineWidths() const { return m_lineWidths; }
    const CUIntArray& GetLineHeights() const { return m_lineHeights; }
    // Lays the text out in a memory context of the screen at the given bounds, both passes,
    // and returns the measured size; the runs are then in GetRuns.
    SIZE LayoutMarkup(const CString& text, const RECT& bounds);

    // Background (ODDib.cpp)
    void FillBackground(CDC* dc, const RECT* rect);
    static void FillGradient(CDC* dc, int left, int top, int right, int bottom, COLORREF from,
                             COLORREF to, BOOL horizontal);
    void BuildEffectImage(RECT rect, UINT32 effect, BYTE granularity, int percent, COLORREF tint);
    CODDib& GetEffectImage() { return m_dib; }
    // The tip being shown (defaults resolved), its indexes and window rectangle.
    const ODTooltipInfo& GetCurrentTip() const { return m_tip; }
    int GetShownTool() const { return m_nShown; }
    int GetPendingTool() const { return m_nPending; }
    void CalcWindowRect(POINT pt, RECT* rect);
    void DisplayTip(POINT pt);

protected:
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    void StartTool(int index, BOOL delayed);
    void ShowStep();
    HWND FindChildAt(POINT screenPt);
    void ResolveDefaults();
    void PlaceWindow(POINT pt, RECT rect);
    void BuildRegion(int width, int height, POINT pt);
    void DrawTip(CDC* dc, RECT rect);
    BOOL IsMouseOverTip() const;
    void DeleteToolPictures(ODTooltipInfo& info);
    void ReplaceTool(int index, const ODTooltipInfo& info);

    std::vector<ODTooltipInfo> m_tools;
    std::vector<ODTooltipImage> m_images;
    HWND m_hNotify;
    CWnd* m_pParent;
    UINT32 m_nDirection;
    CUIntArray m_lineWidths;
    CUIntArray m_lineHeights;
    int m_nPending;
    int m_nShown;
    LOGFONT m_lf;
    COLORREF m_colors[ODTT_COLORS];
    BOOL m_bOwnColor[ODTT_COLORS];
    int m_sizes[ODTT_SIZES];
    UINT32 m_nDefStyles, m_nDefDirection, m_nDefEffect, m_nDefGranularity, m_nDefBehaviour;
    UINT m_nAutoPop, m_nInitial;
    POINT m_ptLast;
    HRGN m_hBody;
    HRGN m_hShadow;
    SIZE m_szIcon;
    SIZE m_szText;
    CImageList m_imageList;
    SIZE m_szImage;
    ODTooltipInfo m_tip;
    BOOL m_bActive;
    CODDib m_dib;
    std::vector<ODMarkupRun> m_runs;
    POINT m_ptHelp;
};
