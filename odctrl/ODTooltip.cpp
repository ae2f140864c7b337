/*
 * Shows a popup tip for registered tools, each a window or a rectangle within one, or a one-off
 * help tip at a given point. Relayed mouse messages pass through RelayEvent and FindTool to
 * StartTool, which copies the tool into m_tip and runs ShowStep at once or after a delay.
 * DisplayTip then fills in defaults, lets the parent alter the tip, measures it and places a
 * window shaped by a region, which OnPaint draws. m_nPending and m_nShown carry the state between
 * these steps: a tool index, -1 for none, or -2 for the help tip. Create must succeed before a tip
 * can appear, and the tooltip owns the icons and bitmaps of its tools.
 */
#include "ODTooltip.h"

#include <string.h>

#include <windowsx.h>
// Only its coordinate macros are used: its SubclassWindow macro would hide CWnd's method from
// the sources compiled after this one in a batch.
#undef SubclassWindow

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "core/text/Log.h"
#include "parts/ODDrawBuffer.h"

namespace
{
const char kTooltipSection[] = "ODToolTip";
const char kTooltipClassName[] = "CODTooltip";
// Same order as s_colors[0..8], which each tooltip holds as m_colors[16..24]. Index 3, ColorBkEnd,
// is thus m_colors[19].
const char* const kTooltipColorKeys[9] = {"ColorFg",    "ColorBkBegin", "ColorBkMid",
                                          "ColorBkEnd", "ColorLink",    "ColorVisited",
                                          "ColorHover", "ColorShadow",  "ColorBorder"};
// Fills m_colors[0..15]; these entries don't come from the skin.
const COLORREF kStandard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                0x008080, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF,
                                0xFF00FF, 0x00FFFF, 0xC0C0C0, 0xFFFFFF};
// By index: 0 and 1 the corner ellipse, 2 and 3 the horizontal and vertical margins, 4 and 5 the
// shadow's offset, 6 the width of the anchor's base, 7 its height, 8 its distance from the side, 9
// and 10 the frame's thickness.
const int kBalloonSizes[ODTT_SIZES] = {16, 16, 12, 12, 4, 4, 12, 16, 16, 1, 1};
const int kPlainSizes[ODTT_SIZES] = {0, 0, 3, 1, 0, 0, 0, 0, 0, 1, 1};

// Fills the class colours at program start, because system colours have to be asked for at run
// time. They serve as defaults until LoadTheme reads a skin.
struct TooltipColorInit
{
    TooltipColorInit()
    {
        COLORREF* c = CODTooltip::s_colors;
        c[0] = ::GetSysColor(COLOR_INFOTEXT);
        c[1] = c[2] = c[3] = ::GetSysColor(COLOR_INFOBK);
        c[4] = 0xEE0000;
        c[5] = 0x8B1A55;
        c[6] = 0x0000FF;
        c[7] = ::GetSysColor(COLOR_BTNSHADOW);
        c[8] = ::GetSysColor(COLOR_INFOTEXT);
    }
};
} // namespace

COLORREF CODTooltip::s_colors[9];
static TooltipColorInit s_tooltipColorInit;

BEGIN_MESSAGE_MAP(CODTooltip, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_KILLFOCUS()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CODTooltip::CODTooltip()
    : m_hNotify(NULL), m_pParent(NULL), m_nDirection(3), m_nPending(-1), m_nShown(-1),
      m_nDefStyles(39), m_nDefDirection(3), m_nDefEffect(0), m_nDefGranularity(2),
      m_nDefBehaviour(0), m_nAutoPop(5000), m_nInitial(500), m_ptLast{-1, -1}, m_hBody(NULL),
      m_hShadow(NULL), m_szIcon{0, 0}, m_szText{0, 0}, m_szImage{0, 0},
      m_bActive(TRUE), m_ptHelp{0, 0}
{
    // The window class is registered here so that Create can use it. Colours are set as not the
    // tooltip's own, so they follow later skin changes.
    ODRegisterWindowClass(kTooltipClassName, CS_SAVEBITS, "CODTooltip::CODTooltip", 0);
    memset(&m_lf, 0, sizeof(m_lf));
    SetDefaultColors(FALSE);
    SetDefaultSizes(TRUE);
    memset(&m_tip.rect, 0, sizeof(m_tip.rect));
    m_tip.hWnd = NULL;
    m_tip.icon = NULL;
    m_tip.bitmap = NULL;
    m_tip.mask = 0;
}

CODTooltip::~CODTooltip()
{
    // The pictures of all tools are freed here, so callers must not use handles they gave to
    // AddTool after this point.
    RemoveAllTools();
    RemoveAllNamedImages();
    if (m_hBody)
        ::DeleteObject(m_hBody);
    if (m_hShadow)
        ::DeleteObject(m_hShadow);
    // Done in this destructor so that OnDestroy of this class still runs, with m_tip intact.
    if (m_hWnd)
        DestroyWindow();
}

void CODTooltip::LoadTheme()
{
    // The current value is passed as the default, so a key the skin leaves out keeps the colour
    // already in force.
    for (int i = 0; i < 9; ++i)
        s_colors[i] = ODGetColor(kTooltipSection, kTooltipColorKeys[i], s_colors[i]);
}

BOOL CODTooltip::Create(CWnd* parent, BOOL balloon)
{
    // The parent is used later for coordinate conversion, notification and child lookup. Its
    // window also becomes the popup's owner, so Windows destroys the tip along with it.
    m_pParent = parent;
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTooltipClassName, NULL, WS_POPUP, 0, 0, 0, 0,
                  parent ? parent->GetSafeHwnd() : NULL, NULL))
        return 0;
    // From here on the window exists, hidden and of zero size; PlaceWindow gives it its size and
    // shows it.
    m_nDefBehaviour = 1;
    SetDefaultFont();
    SetDefaultSizes(balloon);
    ::SetPropA(m_hWnd, OD_PROP_CTRL, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(OD_CTRL_MARK)));
    ::SetPropA(m_hWnd, "ODToolTip",
               reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(OD_MARK_TOOLTIP)));
    return 1;
}

BOOL CODTooltip::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip also relays its own messages, so a click or a key press that reaches the tip
    // itself closes it.
    RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

LRESULT CODTooltip::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Copies the class colours without reading the skin, so LoadTheme must have run before this
    // message arrives. Colours set through SetColor are marked as own and stay.
    if (ODIsThemeMsg(message, lParam))
    {
        for (int i = 16; i < ODTT_COLORS; ++i)
            if (!m_bOwnColor[i])
                m_colors[i] = s_colors[i - 16];
        Invalidate(TRUE);
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Tools

void CODTooltip::DeleteToolPictures(ODTooltipInfo& info)
{
    if (info.icon)
        ::DestroyIcon(info.icon);
    if (info.bitmap)
        ::DeleteObject(info.bitmap);
    // Cleared so that a second call on the same record frees nothing twice.
    info.icon = NULL;
    info.bitmap = NULL;
}

BOOL CODTooltip::AddTool(CWnd* wnd, const char* text, HICON icon, const RECT* rect, UINT id,
                         HBITMAP bitmap)
{
    // A window has one tool through this method: adding it again replaces the earlier record, even
    // if the rectangle or id differs. The icon and bitmap pass into the tooltip's ownership.
    if (wnd == NULL)
        return FALSE;
    ODTooltipInfo info = {};
    info.hWnd = wnd->GetSafeHwnd();
    info.id = id;
    if (rect)
        info.rect = *rect;
    info.icon = icon;
    info.bitmap = bitmap;
    info.text = text ? text : "";
    info.mask = 0;
    int index = FindToolByWnd(info.hWnd);
    if (index >= 0)
        ReplaceTool(index, info);
    else
        m_tools.push_back(info);
    return TRUE;
}

// The tooltip owns its tools' pictures: a replaced record's icon and bitmap are freed, each only
// when the new record does not carry the same handle, and a tip on screen for that tool keeps
// pictures that still exist.
void CODTooltip::ReplaceTool(int index, const ODTooltipInfo& info)
{
    ODTooltipInfo& old = m_tools[index];
    // m_tip is a copy that shares the tool's handles, so a visible tip must be switched to the new
    // pictures when the old ones are freed.
    BOOL shown = m_nShown == index;
    if (old.icon && old.icon != info.icon)
    {
        ::DestroyIcon(old.icon);
        if (shown && m_tip.icon == old.icon)
            m_tip.icon = info.icon;
    }
    if (old.bitmap && old.bitmap != info.bitmap)
    {
        ::DeleteObject(old.bitmap);
        if (shown && m_tip.bitmap == old.bitmap)
            m_tip.bitmap = info.bitmap;
    }
    // The record is overwritten last, since the old handles are needed above for the comparison
    // and for freeing.
    old = info;
    if (shown && m_hWnd)
        Invalidate(TRUE);
}

BOOL CODTooltip::AddTool(CWnd* wnd, UINT textId, UINT iconId, int cx, int cy, const RECT* rect,
                         UINT id, UINT bitmapId)
{
    // Text from the string table is cut at 1023 characters. An id of 0 for text, icon or bitmap
    // means that the tool has none.
    char text[1024] = "";
    HINSTANCE mod = ODGetResourceHandle();
    if (textId)
        ::LoadStringA(mod, textId, text, sizeof(text));
    HICON icon =
        iconId
            ? static_cast<HICON>(::LoadImageA(mod, MAKEINTRESOURCEA(iconId), IMAGE_ICON, cx, cy, 0))
            : NULL;
    HBITMAP bmp = bitmapId ? static_cast<HBITMAP>(::LoadImageA(mod, MAKEINTRESOURCEA(bitmapId),
                                                               IMAGE_BITMAP, 0, 0, 0))
                           : NULL;
    return AddTool(wnd, text, icon, rect, id, bmp);
}

void CODTooltip::UpdateTipText(const char* text, CWnd*, UINT id)
{
    // The tool is found by id alone and the window argument plays no part; with duplicate ids the
    // first one is changed. A tip already on screen keeps its text, because m_tip was copied when
    // the tool was started.
    int index = FindToolById(id);
    if (index >= 0)
        m_tools[index].text = text ? text : "";
}

void CODTooltip::UpdateTipText(UINT textId, CWnd* wnd, UINT id)
{
    char text[1024] = "";
    ::LoadStringA(ODGetResourceHandle(), textId, text, sizeof(text));
    UpdateTipText(text, wnd, id);
}

BOOL CODTooltip::GetTool(int index, ODTooltipInfo* out) const
{
    // The copy shares the icon and bitmap handles, which still belong to the tooltip; the caller
    // must not free them.
    if (!IsValidTool(index) || out == NULL)
        return FALSE;
    *out = m_tools[index];
    return TRUE;
}

void CODTooltip::SetTool(int index, const ODTooltipInfo& info)
{
    // An index outside the list, such as -1, appends a new tool. Unlike AddTool, this path doesn't
    // look for an existing tool of the same window.
    if (IsValidTool(index))
        ReplaceTool(index, info);
    else
        m_tools.push_back(info);
}

void CODTooltip::RemoveTool(int index)
{
    if (!IsValidTool(index))
        return;
    // The pictures go first, while the record still exists. Erasing moves each later tool down by
    // one index.
    DeleteToolPictures(m_tools[index]);
    m_tools.erase(m_tools.begin() + index);
}

void CODTooltip::RemoveAllTools()
{
    for (ODTooltipInfo& t : m_tools)
        DeleteToolPictures(t);
    m_tools.clear();
}

int CODTooltip::FindToolByWnd(HWND hWnd) const
{
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i].hWnd == hWnd)
            return static_cast<int>(i);
    return -1;
}

int CODTooltip::FindToolById(UINT id) const
{
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

HWND CODTooltip::FindChildAt(POINT screenPt)
{
    // WindowFromPoint passes over disabled windows and reports the parent instead. In that case
    // the parent's children are searched again, including disabled ones if the style asks for it.
    HWND under = ::WindowFromPoint(screenPt);
    HWND parent = m_pParent ? m_pParent->GetSafeHwnd() : NULL;
    if (under && under == parent)
    {
        POINT c = screenPt;
        ::ScreenToClient(parent, &c);
        UINT flags =
            CWP_SKIPINVISIBLE | ((m_nDefStyles & ODTT_STYLE_DISABLED) ? 0 : CWP_SKIPDISABLED);
        // Gives the parent itself when the point lies on none of its children, so a tool on the
        // parent's own area is still found.
        HWND child = ::ChildWindowFromPointEx(parent, c, flags);
        if (child)
            under = child;
    }
    return under;
}

int CODTooltip::FindTool(POINT pt)
{
    HWND parent = m_pParent ? m_pParent->GetSafeHwnd() : NULL;
    // The point arrives in the parent's client coordinates, while a tool's rectangle is in those
    // of its own window; the screen position links the two.
    POINT screen = pt;
    if (parent)
        ::ClientToScreen(parent, &screen);
    HWND wnd = FindChildAt(screen);
    for (size_t i = 0; wnd && i < m_tools.size(); ++i)
    {
        if (m_tools[i].hWnd != wnd)
            continue;
        const RECT& r = m_tools[i].rect;
        // An empty rectangle means the whole window. Tools are tried in list order, so such an
        // entry hides later ones for the same window.
        if (::IsRectEmpty(&r))
            return static_cast<int>(i);
        POINT c = screen;
        ::ScreenToClient(wnd, &c);
        if (::PtInRect(&r, c))
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Settings

void CODTooltip::SetStyles(UINT32 add, UINT32 remove, int index)
{
    // As in the other setters with an index, an invalid one such as -1 changes the defaults that
    // tools without their own setting use.
    if (!IsValidTool(index))
    {
        m_nDefStyles = (m_nDefStyles & ~remove) | add;
        return;
    }
    ODTooltipInfo& t = m_tools[index];
    // The first own setting starts from the current defaults; later changes to the defaults no
    // longer reach this tool.
    if (!(t.mask & ODTT_MASK_STYLES))
        t.styles = m_nDefStyles;
    // Removal comes before addition, so a bit in both ends up set. From 39, removing 7 and adding
    // 8 gives 32, then 40.
    t.styles = (t.styles & ~remove) | add;
    t.mask |= ODTT_MASK_STYLES;
}

UINT32 CODTooltip::GetStyles(int index) const
{
    if (IsValidTool(index) && (m_tools[index].mask & ODTT_MASK_STYLES))
        return m_tools[index].styles;
    return m_nDefStyles;
}

void CODTooltip::SetDirection(UINT32 direction, int index)
{
    // Bit 0 chooses the horizontal side and bit 1 the vertical one: 0 and 2 extend left of the
    // point, 1 and 3 right; 0 and 1 lie above it, 2 and 3 below.
    if (direction > 3)
        return;
    if (!IsValidTool(index))
        m_nDefDirection = direction;
    else
    {
        m_tools[index].direction = direction;
        m_tools[index].mask |= ODTT_MASK_DIRECTION;
    }
}

UINT32 CODTooltip::GetDirection(int index) const
{
    if (IsValidTool(index) && (m_tools[index].mask & ODTT_MASK_DIRECTION))
        return m_tools[index].direction;
    return m_nDefDirection;
}

void CODTooltip::SetEffectBk(UINT32 effect, UINT32 granularity, int index)
{
    if (!IsValidTool(index))
    {
        m_nDefEffect = effect;
        m_nDefGranularity = granularity;
    }
    else
    {
        // Effect and granularity share one mask bit, so a tool overrides both or neither.
        m_tools[index].effect = effect;
        m_tools[index].granularity = granularity;
        m_tools[index].mask |= ODTT_MASK_EFFECT;
    }
}

UINT32 CODTooltip::GetEffectBk(int index) const
{
    if (IsValidTool(index) && (m_tools[index].mask & ODTT_MASK_EFFECT))
        return m_tools[index].effect;
    return m_nDefEffect;
}

UINT32 CODTooltip::GetGranularity(int index) const
{
    if (IsValidTool(index) && (m_tools[index].mask & ODTT_MASK_EFFECT))
        return m_tools[index].granularity;
    return m_nDefGranularity;
}

void CODTooltip::SetBehaviour(UINT32 flags, int index)
{
    if (!IsValidTool(index))
        m_nDefBehaviour = flags;
    else
    {
        m_tools[index].behaviour = flags;
        m_tools[index].mask |= ODTT_MASK_BEHAVIOUR;
    }
}

UINT32 CODTooltip::GetBehaviour(int index) const
{
    if (IsValidTool(index) && (m_tools[index].mask & ODTT_MASK_BEHAVIOUR))
        return m_tools[index].behaviour;
    return m_nDefBehaviour;
}

void CODTooltip::SetColorBk(COLORREF begin, COLORREF middle, COLORREF end, int index)
{
    if (!IsValidTool(index))
    {
        // Going through SetColor marks the three default colours as own, so a skin change no
        // longer replaces them.
        SetColor(17, begin);
        SetColor(18, middle);
        SetColor(19, end);
        return;
    }
    ODTooltipInfo& t = m_tools[index];
    t.begin = begin;
    t.middle = middle;
    t.end = end;
    t.mask |= ODTT_MASK_COLORS;
}

void CODTooltip::GetColorBk(COLORREF* begin, COLORREF* middle, COLORREF* end, int index) const
{
    // The three colours are overridden together. Each output pointer may be NULL if that colour
    // isn't wanted.
    BOOL own = IsValidTool(index) && (m_tools[index].mask & ODTT_MASK_COLORS);
    if (begin)
        *begin = own ? m_tools[index].begin : m_colors[17];
    if (middle)
        *middle = own ? m_tools[index].middle : m_colors[18];
    if (end)
        *end = own ? m_tools[index].end : m_colors[19];
}

void CODTooltip::SetMaskTool(int index, UINT32 add, UINT32 remove)
{
    // Clearing a bit sends the tool back to the default for that setting, though its own value
    // stays stored. Setting the bit again brings that value back.
    if (IsValidTool(index))
        m_tools[index].mask = (m_tools[index].mask & ~remove) | add;
}

UINT32 CODTooltip::GetMaskTool(int index) const
{
    return IsValidTool(index) ? m_tools[index].mask : 0;
}

void CODTooltip::SetColor(int index, COLORREF color)
{
    if (index < 0 || index >= ODTT_COLORS)
        return;
    // From now on the colour belongs to this tooltip, and theme messages leave it alone.
    m_colors[index] = color;
    m_bOwnColor[index] = TRUE;
}

COLORREF CODTooltip::GetColor(int index) const
{
    // An index out of range gives the text colour, entry 16, instead of failing.
    if (index < 0 || index >= ODTT_COLORS)
        index = 16;
    return m_colors[index];
}

void CODTooltip::SetDefaultColors(BOOL flag)
{
    for (int i = 0; i < 16; ++i)
    {
        m_colors[i] = kStandard[i];
        m_bOwnColor[i] = FALSE;
    }
    for (int i = 16; i < ODTT_COLORS; ++i)
    {
        m_colors[i] = s_colors[i - 16];
        // The flag decides what a theme message does later: FALSE lets the skin colours follow the
        // skin, TRUE freezes the present ones.
        m_bOwnColor[i] = flag;
    }
}

void CODTooltip::SetDelayTime(DWORD which, UINT ms)
{
    // Other delay kinds are ignored here and read back as 0. An autopop time of 0 makes ShowStep
    // start no hide timer, so the tip doesn't time out.
    if (which == TTDT_AUTOPOP)
        m_nAutoPop = ms;
    else if (which == TTDT_INITIAL)
        m_nInitial = ms;
}

UINT CODTooltip::GetDelayTime(DWORD which) const
{
    return which == TTDT_AUTOPOP ? m_nAutoPop : which == TTDT_INITIAL ? m_nInitial : 0;
}

void CODTooltip::SetSize(int index, int value)
{
    if (index >= 0 && index < ODTT_SIZES)
        m_sizes[index] = value;
}

int CODTooltip::GetSize(int index) const
{
    return index >= 0 && index < ODTT_SIZES ? m_sizes[index] : 0;
}

void CODTooltip::SetDefaultSizes(BOOL balloon)
{
    // Replaces the whole table, including values set through SetSize. Create calls this too, so
    // sizes of one's own have to be set after it.
    memcpy(m_sizes, balloon ? kBalloonSizes : kPlainSizes, sizeof(m_sizes));
}

void CODTooltip::SetNotify(BOOL notify)
{
    // The parent is known only from Create onwards; asking for notifications earlier stores NULL
    // and none are sent.
    m_hNotify = notify && m_pParent ? m_pParent->GetSafeHwnd() : NULL;
}

void CODTooltip::SetFont(CFont* font)
{
    LOGFONT lf;
    // The font changes only if the object could be read, so a NULL or detached CFont keeps the
    // current one.
    if (font && font->GetSafeHandle() && ::GetObjectA(font->GetSafeHandle(), sizeof(lf), &lf))
        m_lf = lf;
}

void CODTooltip::SetFont(const LOGFONT* lf)
{
    if (lf)
        m_lf = *lf;
}

void CODTooltip::SetFont(const char* face, int points, BOOL underline, BOOL bold, BOOL strike,
                         BOOL italic)
{
    LOGFONT lf = {};
    HDC dc = ::GetDC(m_hWnd);
    // Converts points to pixels; the minus sign asks for character height rather than cell height.
    // At 96 dpi, 9 points give 9 * 96 / 72 = 12, stored as -12.
    lf.lfHeight = -::MulDiv(points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    ::ReleaseDC(m_hWnd, dc);
    lf.lfWeight = bold ? 700 : 400;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strike ? 1 : 0;
    lf.lfItalic = italic ? 1 : 0;
    lstrcpynA(lf.lfFaceName, face ? face : "", LF_FACESIZE);
    m_lf = lf;
}

void CODTooltip::SetDefaultFont()
{
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof(ncm);
    // If the query fails, the current font stays as it is.
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
        m_lf = ncm.lfStatusFont;
}

BOOL CODTooltip::SetImageList(HBITMAP bitmap, int cx, int cy, int count, COLORREF mask)
{
    // The old list goes first and its size is zeroed, so after a failure there is an empty list
    // with size 0 by 0.
    m_imageList.DeleteImageList();
    m_szImage = SIZE{0, 0};
    if (bitmap == NULL || !m_imageList.Create(cx, cy, ILC_COLOR32 | ILC_MASK, count, 1))
        return FALSE;
    m_szImage = SIZE{cx, cy};
    // The image list copies the pixels, so the bitmap stays the caller's. The overload with a
    // resource id relies on this when it deletes its bitmap.
    ImageList_AddMasked(m_imageList.GetSafeHandle(), bitmap, mask);
    return TRUE;
}

BOOL CODTooltip::SetImageList(UINT bitmapId, int cx, int cy, int count, COLORREF mask)
{
    HBITMAP bmp = static_cast<HBITMAP>(
        ::LoadImageA(ODGetResourceHandle(), MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, 0));
    BOOL ok = SetImageList(bmp, cx, cy, count, mask);
    if (bmp)
        ::DeleteObject(bmp);
    return ok;
}

CImageList* CODTooltip::GetImageList(SIZE* size)
{
    if (size)
        *size = m_szImage;
    return &m_imageList;
}

// ---------------------------------------------------------------------------------------------
// Showing and hiding

void CODTooltip::ShowHelpTooltip(POINT pt, const char* text, HICON icon)
{
    ODTooltipInfo info = {};
    info.hWnd = m_pParent ? m_pParent->GetSafeHwnd() : NULL;
    info.text = text ? text : "";
    info.icon = icon;
    // A help tip belongs to no entry in m_tools: -2 makes ShowStep skip the cursor checks and
    // RelayEvent ignore mouse moves.
    m_nShown = -1;
    m_nPending = -2;
    m_tip = info;
    POINT screen = pt;
    if (info.hWnd)
        ::ClientToScreen(info.hWnd, &screen);
    m_ptLast = screen;
    m_ptHelp = screen;
    // Shown at once, without the initial delay that a tool under the mouse gets.
    ShowStep();
}

void CODTooltip::ShowHelpTooltip(POINT pt, UINT textId, UINT iconId)
{
    char text[1024] = "";
    ::LoadStringA(ODGetResourceHandle(), textId, text, sizeof(text));
    HICON icon = iconId ? static_cast<HICON>(::LoadImageA(
                              ODGetResourceHandle(), MAKEINTRESOURCEA(iconId), IMAGE_ICON, 0, 0, 0))
                        : NULL;
    ShowHelpTooltip(pt, text, icon);
}

BOOL CODTooltip::IsMouseOverTip() const
{
    if (m_hWnd == NULL || !::IsWindowVisible(m_hWnd))
        return FALSE;
    POINT pt;
    ::GetCursorPos(&pt);
    // The window has a region, so a point in the corners it cuts away or beside the anchor doesn't
    // count as being on the tip.
    return ::WindowFromPoint(pt) == m_hWnd;
}

BOOL CODTooltip::SetWindowTip(CWnd* wnd, const char* text)
{
    // The first call creates the plain, non-balloon tooltip and its one tool; later calls find the
    // window in place and change just the text.
    if (m_hWnd)
    {
        UpdateTipText(text, wnd, 0);
        return TRUE;
    }
    if (wnd == NULL || wnd->GetSafeHwnd() == NULL || !Create(wnd, FALSE))
        return FALSE;
    AddTool(wnd, text);
    Activate(TRUE);
    return TRUE;
}

void CODTooltip::RelayWindowTip(CWnd* wnd, const char* text, MSG* msg)
{
    if (m_hWnd == NULL)
        return;
    // The text must be current before the message is relayed, because the relay may start the tool
    // and copy its text into m_tip.
    UpdateTipText(text, wnd, 0);
    RelayEvent(msg);
}

void CODTooltip::RelayEvent(MSG* msg)
{
    if (msg == NULL || m_hWnd == NULL)
        return;
    switch (msg->message)
    {
    case WM_MOUSEMOVE:
    {
        POINT pt;
        ::GetCursorPos(&pt);
        // The position in the message is preferred to the cursor's, which may have moved on since;
        // the cursor serves for a message without a window.
        if (msg->hwnd)
        {
            pt = POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
            ::ClientToScreen(msg->hwnd, &pt);
        }
        // Windows also sends mouse moves when the cursor stands still, for instance after a window
        // appears beneath it. Without this test the tip's own appearance could close it.
        if ((pt.x == m_ptLast.x && pt.y == m_ptLast.y) || m_nShown == -2 || m_nPending == -2)
            return;
        // Unless the style permits it, no tip starts while this thread has no active window.
        if (!(m_nDefStyles & ODTT_STYLE_NOACTIVE) && ::GetActiveWindow() == NULL)
            return;
        m_ptLast = pt;
        POINT c = pt;
        if (m_pParent)
            ::ScreenToClient(m_pParent->GetSafeHwnd(), &c);
        int tool = FindTool(c);
        BOOL visible = ::IsWindowVisible(m_hWnd);
        // Off any tool, the behaviour of the one shown last applies. If that is -1 too,
        // GetBehaviour falls back to the default.
        UINT32 behaviour = GetBehaviour(tool >= 0 ? tool : m_nShown);
        if (tool < 0)
        {
            // With this behaviour the mouse may move onto the tip without closing it.
            if (visible && IsMouseOverTip() && (behaviour & ODTT_BEHAVIOUR_TRACK_TIP))
                return;
            Pop();
            m_nShown = m_nPending = -1;
        }
        else if (tool != m_nShown)
            StartTool(tool, !visible);
        else
        {
            if (visible && (behaviour & ODTT_BEHAVIOUR_TRACK_TIP))
                return;
            // Moving within the tool closes its tip. With multiple show the delay starts afresh;
            // otherwise m_nShown keeps the index, so the tip doesn't return until the mouse has
            // left this tool.
            if (behaviour & ODTT_BEHAVIOUR_MULTIPLE_SHOW)
                StartTool(tool, TRUE);
            else
                Pop();
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_KEYDOWN:
    // A click or key also cancels a tip still waiting for its delay, because Pop stops both
    // timers.
    case WM_SYSKEYDOWN: Pop(); break;
    default: break;
    }
}

void CODTooltip::StartTool(int index, BOOL delayed)
{
    m_nShown = -1;
    Pop();
    if (!IsValidTool(index))
        return;
    // Works on a copy, so defaults filled in and changes made by the parent don't reach the stored
    // tool.
    m_tip = m_tools[index];
    m_nPending = index;
    if (delayed)
        SetTimer(ODTT_TIMER_SHOW, m_nInitial, NULL);
    else
        ShowStep();
}

void CODTooltip::Pop()
{
    // Ends the help tip, so that RelayEvent takes mouse moves again. A tool's index is kept on
    // purpose: RelayEvent needs it to know which tool has already had its tip.
    if (m_nShown == -2)
        m_nShown = -1;
    if (m_hWnd)
    {
        KillTimer(ODTT_TIMER_SHOW);
        KillTimer(ODTT_TIMER_HIDE);
        ShowWindow(SW_HIDE);
    }
}

void CODTooltip::ShowStep()
{
    // Also stops the show timer, which would otherwise keep firing, as Windows timers repeat.
    Pop();
    POINT pt = m_ptLast;
    BOOL show;
    if (m_nPending == -2)
    {
        pt = m_ptHelp;
        show = TRUE;
    }
    else
    {
        POINT cur;
        ::GetCursorPos(&cur);
        POINT c = cur;
        if (m_pParent)
            ::ScreenToClient(m_pParent->GetSafeHwnd(), &c);
        // The tip appears only if the same tool is still under the cursor and the cursor hasn't
        // moved since the last relayed move.
        show = IsValidTool(m_nPending) && FindTool(c) == m_nPending && cur.x == m_ptLast.x &&
               cur.y == m_ptLast.y;
    }
    if (!show)
        return;
    UINT32 dir = (m_tip.mask & ODTT_MASK_DIRECTION) ? m_tip.direction : m_nDefDirection;
    // Directions 2 and 3 open below the point, so the tip is lowered by 20 pixels to keep clear of
    // the mouse pointer.
    if (dir >= 2)
        pt.y += 20;
    DisplayTip(pt);
    UINT32 behaviour = (m_tip.mask & ODTT_MASK_BEHAVIOUR) ? m_tip.behaviour : m_nDefBehaviour;
    if (m_nAutoPop != 0 && !(behaviour & ODTT_BEHAVIOUR_NO_AUTOPOP) && m_hWnd)
        SetTimer(ODTT_TIMER_HIDE, m_nAutoPop, NULL);
}

void CODTooltip::ResolveDefaults()
{
    // The mask is left as it is and only m_tip is filled, so the next showing picks up defaults
    // changed in the meantime.
    if (!(m_tip.mask & ODTT_MASK_STYLES))
        m_tip.styles = m_nDefStyles;
    if (!(m_tip.mask & ODTT_MASK_EFFECT))
    {
        m_tip.effect = m_nDefEffect;
        m_tip.granularity = m_nDefGranularity;
    }
    if (!(m_tip.mask & ODTT_MASK_COLORS))
    {
        m_tip.begin = m_colors[17];
        m_tip.middle = m_colors[18];
        m_tip.end = m_colors[19];
    }
    if (!(m_tip.mask & ODTT_MASK_DIRECTION))
        m_tip.direction = m_nDefDirection;
    if (!(m_tip.mask & ODTT_MASK_BEHAVIOUR))
        m_tip.behaviour = m_nDefBehaviour;
}

void CODTooltip::DisplayTip(POINT pt)
{
    if (!m_bActive || m_hWnd == NULL)
        return;
    ResolveDefaults();
    if (m_hNotify)
    {
        // The parent gets a copy with the rectangle in its own client coordinates, and may change
        // the tip and, through the pointer, its position. Afterwards the edited copy is taken
        // over, but with the original rectangle, which is relative to the tool's window.
        ODTooltipInfo copy = m_tip;
        if (copy.hWnd && m_pParent)
            ::MapWindowPoints(copy.hWnd, m_pParent->GetSafeHwnd(),
                              reinterpret_cast<POINT*>(&copy.rect), 2);
        ODTooltipDisplayInfo di = {};
        di.hdr.hwndFrom = m_hWnd;
        di.hdr.idFrom = GetDlgCtrlID();
        di.hdr.code = ODTTN_DISPLAY;
        di.point = &pt;
        di.info = &copy;
        ::SendMessage(m_hNotify, WM_NOTIFY, di.hdr.idFrom, reinterpret_cast<LPARAM>(&di));
        RECT keep = m_tip.rect;
        m_tip = copy;
        m_tip.rect = keep;
    }
    // Tested after the notification, so the parent can suppress a tip by clearing its text and
    // icon.
    if (m_tip.icon == NULL && m_tip.text.IsEmpty())
        return;
    m_nDirection = m_tip.direction;
    // Measure the text.
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    ::ReleaseDC(NULL, screen);
    RECT bounds;
    ::GetClientRect(m_hWnd, &bounds);
    // The last argument makes this a measuring run: the size goes into m_szText and the tip is
    // drawn later by DrawTip.
    DrawMarkup(&m_szText, CDC::FromHandle(mem), bounds.left, bounds.top, bounds.right,
               bounds.bottom, m_tip.text, TRUE);
    ::DeleteDC(mem);
    m_szIcon = SIZE{0, 0};
    if (m_tip.icon)
    {
        ICONINFO ii;
        if (::GetIconInfo(m_tip.icon, &ii))
        {
            // An icon's hotspot is its centre, so twice the hotspot is its size: 16 gives 32.
            // GetIconInfo makes new bitmaps for mask and colour, which have to be deleted here.
            m_szIcon = SIZE{static_cast<LONG>(ii.xHotspot) * 2, static_cast<LONG>(ii.yHotspot) * 2};
            if (ii.hbmMask)
                ::DeleteObject(ii.hbmMask);
            if (ii.hbmColor)
                ::DeleteObject(ii.hbmColor);
        }
    }
    // Text and icon stand side by side, so widths add up and the greater height counts. With the
    // plain sizes, text of 100 by 13 and an icon of 32 by 32 give 100 + 32 + 3 + 6 = 141 wide and
    // 32 + 2 + 0 = 34 high.
    int w = m_szText.cx, h = m_szText.cy > m_szIcon.cy ? m_szText.cy : m_szIcon.cy;
    if (m_tip.icon && m_szText.cx != 0)
        w += m_szIcon.cx + m_sizes[2];
    else if (m_tip.icon)
        w += m_szIcon.cx;
    w += 2 * m_sizes[2];
    h += 2 * m_sizes[3] + m_sizes[7];
    if (m_tip.styles & ODTT_STYLE_SHADOW)
    {
        w += m_sizes[4];
        h += m_sizes[5];
    }
    // These effects need an image of the tip's full size, so it is built once the size is known
    // and before the window is shown.
    if (m_tip.effect >= 7 && m_tip.effect <= 15)
        BuildEffectImage(RECT{0, 0, w, h}, m_tip.effect, static_cast<BYTE>(m_nDefGranularity), 5,
                         m_tip.begin);
    RECT r = {0, 0, w, h};
    PlaceWindow(pt, r);
}

void CODTooltip::CalcWindowRect(POINT pt, RECT* rect)
{
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    HDC screen = ::GetDC(NULL);
    int sw = ::GetDeviceCaps(screen, HORZRES), sh = ::GetDeviceCaps(screen, VERTRES);
    ::ReleaseDC(NULL, screen);
    // Both lambdas read this variable by reference, so changing one bit and calling them again
    // places the tip on the other side.
    UINT32 dir = m_nDirection;
    auto horizontal = [&]()
    {
        if (dir == 0 || dir == 2)
        {
            rect->right = pt.x + m_sizes[8];
            if (rect->right > sw)
                rect->right = sw;
            rect->left = rect->right - w;
        }
        else
        {
            rect->left = pt.x < m_sizes[8] ? 0 : pt.x - m_sizes[8];
            rect->right = rect->left + w;
        }
    };
    auto vertical = [&]()
    {
        if (dir == 0 || dir == 1)
        {
            rect->bottom = pt.y > sh ? sh : pt.y;
            rect->top = rect->bottom - h;
        }
        else
        {
            rect->top = pt.y < 0 ? 0 : pt.y;
            rect->bottom = rect->top + h;
        }
    };
    horizontal();
    // Balloon sizes, direction 3, x = 1000, width 200, screen width 1024: left is 984 and right
    // 1184, which is too far. Direction 2 then gives right 1016 and left 816.
    if (rect->left < 0 || rect->right > sw)
    {
        dir ^= 1;
        horizontal();
    }
    vertical();
    if (rect->top < 0 || rect->bottom > sh)
    {
        dir ^= 2;
        vertical();
    }
    // The side finally used is kept, because BuildRegion and DrawTip must put the anchor's strip
    // on that side.
    m_nDirection = dir;
    // The width includes the shadow, so the body would end short of its place; the shift brings
    // its right edge back to pt.x + m_sizes[8], unless the screen edge limited it.
    if ((m_tip.styles & ODTT_STYLE_SHADOW) && (dir == 0 || dir == 2))
        ::OffsetRect(rect, m_sizes[4], m_sizes[5]);
}

void CODTooltip::PlaceWindow(POINT pt, RECT rect)
{
    CalcWindowRect(pt, &rect);
    // The window is made two pixels larger because the region reaches one pixel past the body's
    // right and bottom edges. It is shown without activation, so the focus stays where it is.
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    ::SetWindowPos(m_hWnd, NULL, rect.left, rect.top, w + 2, h + 2,
                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    if (m_tip.styles & ODTT_STYLE_SHADOW)
    {
        // From here width and height mean the body alone, which BuildRegion expects.
        w -= m_sizes[4];
        h -= m_sizes[5];
    }
    // The target point in window coordinates becomes the tip of the anchor.
    POINT local = pt;
    local.x -= rect.left;
    local.y -= rect.top;
    BuildRegion(w, h, local);
    // SetWindowRgn takes over the region it is given, so it gets a separate one; m_hBody and
    // m_hShadow remain for painting.
    HRGN window = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(window, m_hBody, NULL, RGN_COPY);
    if (m_tip.styles & ODTT_STYLE_SHADOW)
        ::CombineRgn(window, window, m_hShadow, RGN_OR);
    ::SetWindowRgn(m_hWnd, window, FALSE);
}

void CODTooltip::BuildRegion(int width, int height, POINT pt)
{
    // The regions of the previous tip are freed first, as both handles are replaced below.
    if (m_hBody)
        ::DeleteObject(m_hBody);
    if (m_hShadow)
        ::DeleteObject(m_hShadow);
    RECT body = {0, 0, width, height};
    // Sets aside a strip of the anchor's height, at the bottom when the tip lies above the point
    // and at the top otherwise.
    if (m_nDirection <= 1)
        body.bottom -= m_sizes[7];
    else
        body.top += m_sizes[7];
    // Regions leave out their right and bottom edges, hence the added pixel.
    if (m_tip.styles & ODTT_STYLE_ROUNDED)
        m_hBody = ::CreateRoundRectRgn(body.left, body.top, body.right + 1, body.bottom + 1,
                                       m_sizes[0], m_sizes[1]);
    else
        m_hBody = ::CreateRectRgn(body.left, body.top, body.right + 1, body.bottom + 1);
    if (m_tip.styles & ODTT_STYLE_ANCHOR)
    {
        POINT tri[3];
        // A triangle runs from the target point to a base on the body's near edge. With balloon
        // sizes and direction 3, away from the screen edges, the corners are (16, 0), (16, 16) and
        // (28, 16).
        int edge = m_nDirection <= 1 ? body.bottom : body.top;
        tri[0] = pt;
        if (m_nDirection == 0 || m_nDirection == 2)
        {
            tri[1] = POINT{body.right - m_sizes[8], edge};
            tri[2] = POINT{body.right - m_sizes[8] - m_sizes[6], edge};
        }
        else
        {
            tri[1] = POINT{body.left + m_sizes[8], edge};
            tri[2] = POINT{body.left + m_sizes[8] + m_sizes[6], edge};
        }
        HRGN anchor = ::CreatePolygonRgn(tri, 3, ALTERNATE);
        if (anchor)
        {
            ::CombineRgn(m_hBody, m_hBody, anchor, RGN_OR);
            ::DeleteObject(anchor);
        }
    }
    // The shadow is the finished body, anchor included, moved by the shadow offset.
    m_hShadow = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(m_hShadow, m_hBody, NULL, RGN_COPY);
    ::OffsetRgn(m_hShadow, m_sizes[4], m_sizes[5]);
}

void CODTooltip::OnPaint()
{
    CPaintDC dc(this);
    // A tip counts as shown once it is painted; RelayEvent then compares the tool under the mouse
    // with this index.
    if (IsValidTool(m_nPending) || m_nPending == -2)
    {
        m_nShown = m_nPending;
        m_nPending = -1;
    }
    if (!IsWindowVisible())
        return;
    RECT r;
    GetClientRect(&r);
    // Takes back one of the two extra pixels added in PlaceWindow, so that the drawing matches the
    // region.
    --r.right;
    --r.bottom;
    CODDrawBuffer buffer(&dc, &r, TRUE);
    DrawTip(&buffer, r);
}

void CODTooltip::DrawTip(CDC* dc, RECT rect)
{
    dc->SetBkMode(TRANSPARENT);
    if (m_tip.styles & ODTT_STYLE_SHADOW)
    {
        HBRUSH b = ::CreateSolidBrush(m_colors[23]);
        // This mode combines the brush with the pixels already there by AND, so the shadow darkens
        // them instead of covering them.
        int old = ::SetROP2(dc->GetSafeHdc(), R2_MASKPEN);
        ::FillRgn(dc->GetSafeHdc(), m_hShadow, b);
        ::SetROP2(dc->GetSafeHdc(), old);
        ::DeleteObject(b);
        // The rest is laid out in the body's rectangle, without the shadow.
        rect.right -= m_sizes[4];
        rect.bottom -= m_sizes[5];
    }
    ::SelectClipRgn(dc->GetSafeHdc(), m_hBody);
    // Painted with the body region as clip, so the background can be filled as a plain rectangle
    // and still takes on the rounded corners and the anchor.
    FillBackground(dc, &rect);
    HBRUSH border = ::CreateSolidBrush(m_colors[24]);
    ::FrameRgn(dc->GetSafeHdc(), m_hBody, border, m_sizes[9], m_sizes[10]);
    ::DeleteObject(border);
    ::InflateRect(&rect, -m_sizes[2], -m_sizes[3]);
    // Leaves out the anchor's strip, on the same side as in BuildRegion, so that icon and text
    // stay within the body.
    if (m_nDirection <= 1)
        rect.bottom -= m_sizes[7];
    else
        rect.top += m_sizes[7];
    if (m_tip.icon)
    {
        int y = rect.top;
        // If both icon styles are set, centring wins; for the text below, the bottom style wins.
        if (m_tip.styles & ODTT_STYLE_ICON_VCENTER)
            y = rect.top + (rect.bottom - rect.top - m_szIcon.cy) / 2;
        else if (m_tip.styles & ODTT_STYLE_ICON_BOTTOM)
            y = rect.bottom - m_szIcon.cy;
        ::DrawIconEx(dc->GetSafeHdc(), rect.left, y, m_tip.icon, m_szIcon.cx, m_szIcon.cy, 0, NULL,
                     DI_NORMAL);
        rect.left += m_szIcon.cx + m_sizes[2];
    }
    // The text's position uses the height measured in DisplayTip, so m_tip.text must not change
    // between measuring and painting.
    int top = rect.top;
    if (m_tip.styles & ODTT_STYLE_BOTTOM)
        top = rect.bottom - m_szText.cy;
    else if (m_tip.styles & ODTT_STYLE_VCENTER)
        top = rect.top + (rect.bottom - rect.top - m_szText.cy) / 2;
    SIZE sz;
    DrawMarkup(&sz, dc, rect.left, top, rect.right, rect.bottom, m_tip.text, FALSE);
    ::SelectClipRgn(dc->GetSafeHdc(), NULL);
}

void CODTooltip::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == ODTT_TIMER_SHOW)
        ShowStep();
    else if (nIDEvent == ODTT_TIMER_HIDE)
    {
        UINT32 behaviour = m_tip.behaviour;
        // If the mouse rests on the tip and the behaviour allows it, the timer simply goes on
        // running and the test is made again after another autopop interval.
        if (!(IsMouseOverTip() && (behaviour & ODTT_BEHAVIOUR_KEEP_ON_TIP)))
            Pop();
    }
    Default();
}

void CODTooltip::OnDestroy()
{
    KillTimer(ODTT_TIMER_SHOW);
    KillTimer(ODTT_TIMER_HIDE);
    // Pictures of a help tip are in no tool's record, so they are freed here. Those of a tool are
    // shared with m_tools and must be left for RemoveAllTools.
    if (m_nShown == -2 || m_nPending == -2)
    {
        if (m_tip.icon)
            ::DestroyIcon(m_tip.icon);
        if (m_tip.bitmap)
            ::DeleteObject(m_tip.bitmap);
        m_tip.icon = NULL;
        m_tip.bitmap = NULL;
    }
    CWnd::OnDestroy();
}

void CODTooltip::OnKillFocus(CWnd*)
{
    Default();
    Pop();
}

BOOL CODTooltip::OnEraseBkgnd(CDC*)
{
    // Nothing is erased, which avoids flicker; OnPaint draws the tip through a buffer.
    return FALSE;
}
