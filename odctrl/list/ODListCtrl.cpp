// The list control's creation, options, row store, items, display order, virtual rows,
// notifications and find.
#include "odctrl/list/ODListCtrl.h"

#include "odctrl/list/ODFieldChooser.h"

#include <string.h>

#include <algorithm>

#include "odctrl/ODCtrl.h"
#include "odctrl/ODWndHelpers.h"
#include "core/image/HMMemImageList.h"
#include "core/text/Log.h"
#include "core/text/MbChar.h"

IMPLEMENT_DYNCREATE(CODListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CODListHeaderCtrl, CODHeaderCtrl)

BEGIN_MESSAGE_MAP(CODListHeaderCtrl, CODHeaderCtrl)
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CODListCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_GETDLGCODE()
ON_WM_SETCURSOR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SETTINGCHANGE()
END_MESSAGE_MAP()

namespace
{
// Serves both as the window class and as the section name for the theme values.
const char kListCtrlClassName[] = "ODListCtrl";
const int kListCtrlDefaultWidth = 200;
// Virtual rows kept, one slot per row index modulo the size.
const size_t kCacheSize = 128;
} // namespace

// ---------------------------------------------------------------------------------------------
// The list header

BOOL CODListHeaderCtrl::SetItemMinMax(int item, int minimum, int maximum)
{
    // The whole extended record is read, changed and written back, so the flags, the tooltip and
    // the link to the column survive.
    ODHeaderItemEx ex;
    if (!GetItemEx(item, &ex))
        return FALSE;
    ex.minWidth = minimum;
    ex.maxWidth = maximum;
    return StoreItemEx(item, &ex);
}

void CODListHeaderCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    CWnd* parent = GetParent();
    CODListCtrl* list = parent ? dynamic_cast<CODListCtrl*>(parent) : NULL;
    if (list)
    {
        POINT pt = {point.x, point.y};
        int item = HitTest(pt, NULL);
        ODLVNOTIFY nm = {};
        nm.hdr.code = static_cast<UINT>(ODLVN_HEADERRCLICK);
        // Row -2 stands for no row, since -1 is the top row.
        nm.row = -2;
        ODHeaderItemEx ex;
        // Reports the column, not the header item, and -1 for a click beside the items.
        nm.column = item >= 0 && GetItemEx(item, &ex) ? static_cast<int>(ex.extra2) : -1;
        nm.x = point.x;
        nm.y = point.y;
        // A nonzero answer from the parent keeps the header's default handling from running.
        if (list->SendNotify(&nm.hdr))
            return;
    }
    (void)nFlags;
    Default();
}

// ---------------------------------------------------------------------------------------------
// Theme

COLORREF CODListCtrl::s_colours[CODListCtrl::ColCount] = {0,
                                                          ::GetSysColor(COLOR_WINDOW),
                                                          ::GetSysColor(COLOR_HIGHLIGHT),
                                                          ::GetSysColor(COLOR_BTNFACE),
                                                          ::GetSysColor(COLOR_WINDOWTEXT),
                                                          ::GetSysColor(COLOR_HIGHLIGHTTEXT),
                                                          ::GetSysColor(COLOR_WINDOWTEXT),
                                                          ::GetSysColor(COLOR_BTNFACE),
                                                          0,
                                                          ::GetSysColor(COLOR_BTNFACE),
                                                          ::GetSysColor(COLOR_3DLIGHT),
                                                          ::GetSysColor(COLOR_BTNSHADOW),
                                                          ::GetSysColor(COLOR_BTNHIGHLIGHT),
                                                          ::GetSysColor(COLOR_3DDKSHADOW)};
int CODListCtrl::s_nBkImageID = 0;
// The indent text and the separator are shared by all lists, so SetOption 15 or 8 on one list
// changes them for the others too.
CString CODListCtrl::s_strIndent("  ");
char CODListCtrl::s_chSeparator = '|';
int CODListCtrl::s_nTopLeftImageID = 0;
int CODListCtrl::s_nTopImageID = 0;
int CODListCtrl::s_nLeftImageID = 0;

// Loads the theme into class-wide values. A list sees the new colours when its ResetColours copies
// them, so LoadTheme has to run before ReloadTheme.
void CODListCtrl::LoadTheme()
{
    static const struct
    {
        const char* key;
        int index;
    } kKeys[] = {{"ColorBackground", ColBackground},
                 {"ColorBkSelected", ColBkSelected},
                 {"ColorBkSelectedNoFocus", ColBkSelectedNoFocus},
                 {"ColorText", ColText},
                 {"ColorTextSelected", ColTextSelected},
                 {"ColorTextSelectedNoFocus", ColTextSelectedNoFocus},
                 {"ColorGrid", ColGrid},
                 {"Color3DFace", Col3DFace},
                 {"Color3DLight", Col3DLight},
                 {"Color3DShadow", Col3DShadow},
                 {"Color3DHilight", Col3DHilight},
                 {"Color3DDarkShadow", Col3DDarkShadow}};
    for (const auto& k : kKeys)
        s_colours[k.index] = ODGetColor(kListCtrlClassName, k.key, s_colours[k.index]);
    s_nBkImageID = ODGetInt(kListCtrlClassName, "BkImageID", s_nBkImageID);
    s_nTopLeftImageID = ODGetInt(kListCtrlClassName, "TopLeftImageID", s_nTopLeftImageID);
    s_nTopImageID = ODGetInt(kListCtrlClassName, "TopImageID", s_nTopImageID);
    s_nLeftImageID = ODGetInt(kListCtrlClassName, "LeftImageID", s_nLeftImageID);
}

void CODListCtrl::ResetColours()
{
    // Starts at 1, so entry 0 of the list's own colours is left alone. Colours set on a single
    // list are overwritten.
    for (int i = 1; i < ColCount; ++i)
        m_colours[i] = s_colours[i];
}

void CODListCtrl::ReloadTheme()
{
    ResetColours();
    // An ID of 0 means no picture. When there is none, or it cannot be had, the previous
    // background is deleted and the handle cleared so that it is not used or freed again.
    HBITMAP bk = s_nBkImageID ? ODGetImage(s_nBkImageID, "HMImage") : NULL;
    if (bk)
        SetBkImage(bk);
    else if (m_hBkImage)
    {
        ::DeleteObject(m_hBkImage);
        m_hBkImage = NULL;
    }
    SetEdgeImages(TRUE, s_nTopLeftImageID ? ODGetImage(s_nTopLeftImageID, "HMImage") : NULL,
                  s_nLeftImageID ? ODGetImage(s_nLeftImageID, "HMImage") : NULL,
                  s_nTopImageID ? ODGetImage(s_nTopImageID, "HMImage") : NULL);
}

LRESULT CODListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message still goes on to the base class after the list has taken the new theme.
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ReloadTheme();
        Invalidate(TRUE);
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Construction and creation

CODListCtrl::CODListCtrl()
    : m_dwStyle(0), m_bOrderChanged(TRUE), m_bHeaderOrderChanged(FALSE), m_nVirtualCount(0),
      m_nRowHeight(10), m_nTotalWidth(0), m_nTopIndex(0), m_nHPos(0), m_nMargin(6), m_nCheckW(8),
      m_nCheckH(8), m_nImageW(0), m_nImageH(0), m_bInLayout(FALSE), m_bRedraw(TRUE),
      m_bCreatedHere(FALSE), m_bDoubleBuffer(TRUE), m_nFocus(-2), m_nFocusColumn(-1), m_nAnchor(-2),
      m_bHasFocus(FALSE), m_bTypeToEdit(FALSE), m_nNotifyMask(0xFFFFFFFFu), m_nGridStyle(2),
      m_strSortHint("Sort by: %s"), m_bUseCache(TRUE), m_bVarHeights(TRUE), m_bHScroll(TRUE),
      m_nCheckStyle(0), m_nImageHighlight(0), m_crOption13(0xFFFFFF), m_strCopySep("\t"),
      m_pCompare(NULL), m_lCompareUser(0), m_nFirstExtra(0), m_bExtraApplied(FALSE),
      m_nExtraItem(-1), m_crFocusPen(0), m_nFocusPenStyle(PS_DOT), m_hFont(NULL), m_hBold(NULL),
      m_pImages(NULL), m_pChecks(NULL), m_hBkImage(NULL), m_hCorner(NULL), m_hLeftEdge(NULL),
      m_hTopEdge(NULL), m_hEditor(NULL), m_nEditRow(-2), m_nEditColumn(-1), m_bTreeLines(TRUE),
      m_pChooser(NULL)
{
    // The window class must be registered before Create or a dialog template can ask for it by
    // name.
    ODRegisterWindowClass(kListCtrlClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                          "CODListCtrl::CODListCtrl", 5);
    ::SetRectEmpty(&m_rcHeader);
    ::SetRectEmpty(&m_rcTopRow);
    ::SetRectEmpty(&m_rcRows);
    memset(&m_root, 0, sizeof(m_root));
    // The root is the anchor of the tree and stands for no record, hence row -1.
    m_root.row = -1;
    m_root.nodeColumn = -1;
    m_root.expanded = 1;
    m_order.reserve(128);
    ResetColours();
    // Gives m_lfNormal valid contents until the first WM_SETFONT. A stock font is not owned and is
    // not deleted.
    HFONT stock = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ::GetObjectA(stock, sizeof(m_lfNormal), &m_lfNormal);
}

CODListCtrl::~CODListCtrl()
{
    // The chooser keeps a pointer to this list, so it is told before the list goes away.
    if (m_pChooser)
        m_pChooser->ForgetListCtrl(this);
    m_pChooser = NULL;
    // The window is destroyed here, while the members still exist, because OnDestroy clears the
    // rows and notifies the parent about them. In the base destructor this class's part would
    // already be gone.
    if (m_hWnd)
        DestroyWindow();
    // OnDestroy has normally emptied the store; this frees the nodes of rows still held, for
    // instance when the list had no window.
    for (ODLVROW& r : m_rows)
        delete r.node;
    m_rows.clear();
    // The control owns these handles: both fonts are copies it made in WM_SETFONT.
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(m_hFont), static_cast<HGDIOBJ>(m_hBold),
                      static_cast<HGDIOBJ>(m_hBkImage), static_cast<HGDIOBJ>(m_hCorner),
                      static_cast<HGDIOBJ>(m_hLeftEdge), static_cast<HGDIOBJ>(m_hTopEdge)})
        if (h)
            ::DeleteObject(h);
    delete m_pImages;
    delete m_pChecks;
}

BOOL CODListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Set before the window is made, because MFC calls PreSubclassWindow during creation. Init
    // would otherwise run there, ahead of the call below.
    m_bCreatedHere = TRUE;
    if (!CWnd::Create(kListCtrlClassName, "", style, rect, parent, id))
        return FALSE;
    return Init();
}

void CODListCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // This is the path for a list from a dialog template or one that is subclassed, where Create
    // does not run. The method returns nothing, so a failure can be told only by throwing.
    if (!m_bCreatedHere && !Init())
        AfxThrowMemoryException();
}

BOOL CODListCtrl::Init()
{
    // An existing header shows that the list is already set up, so a second call changes nothing.
    if (m_header.m_hWnd)
        return TRUE;
    ODMarkWindow(m_hWnd, "ODListCtrl", OD_MARK_LISTCTRL);
    RECT empty = {0, 0, 0, 0};
    // The header starts with an empty rectangle; Layout gives it its place at the end of Init.
    if (!m_header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG |
                             CCS_TOP,
                         empty, this, 0))
    {
        g_Log.Log("【CODListCtrl::Init】标题栏创建失败");
        return FALSE;
    }
    // The low 16 bits of the window style are the control's own. They must be known before the
    // font is set, since WM_SETFONT reads ODLVS_HGRID for the row height.
    m_dwStyle = GetStyle() & 0xFFFF;
    if (m_dwStyle & ODLVS_NOSORTHEADER)
        m_header.EnableSortArrow(FALSE, FALSE);
    HFONT font = NULL;
    // The list takes its parent's font, and the stock GUI font if the parent has none.
    if (GetParent())
        font = reinterpret_cast<HFONT>(GetParent()->SendMessage(WM_GETFONT));
    if (!font)
        font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    // FALSE skips the layout in the WM_SETFONT handler; one Layout call below covers the font and
    // the theme together.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    m_header.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ReloadTheme();
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
    return TRUE;
}

void CODListCtrl::OnDestroy()
{
    // The editor goes first, as it belongs to a cell of a row that is about to be deleted.
    if (m_hEditor && ::IsWindow(m_hEditor))
        ::DestroyWindow(m_hEditor);
    m_hEditor = NULL;
    // Done while the window handle is still valid: SendNotify stays silent without one, and the
    // parent would miss the ODLVN_DELETEITEM reports it may need to free its data.
    DeleteAllItems();
    Default();
}

// Messages without a message-map entry of their own: the font, style changes and the three
// list-view messages kept for code written for the system list.
LRESULT CODListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NCCALCSIZE:
    {
        // WS_BORDER: a sunken edge instead of the plain line.
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (GetStyle() & WS_BORDER)
        {
            // With wParam nonzero lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
            // new client area; otherwise it is a plain RECT.
            RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                  : reinterpret_cast<RECT*>(lParam);
            // The base class has already left room for the plain border, so only the difference is
            // taken. An edge of 2 and a border of 1 shrink the client area by one more pixel per
            // side.
            int dx = ::GetSystemMetrics(SM_CXEDGE) - ::GetSystemMetrics(SM_CXBORDER);
            int dy = ::GetSystemMetrics(SM_CYEDGE) - ::GetSystemMetrics(SM_CYBORDER);
            ::InflateRect(client, -dx, -dy);
        }
        return r;
    }
    case WM_NCPAINT:
    {
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (GetStyle() & WS_BORDER)
        {
            // A window DC has its origin at the window's corner, so the screen rectangle is moved
            // to 0,0 before the edge is drawn over the plain border.
            HDC dc = ::GetWindowDC(m_hWnd);
            RECT w;
            ::GetWindowRect(m_hWnd, &w);
            ::OffsetRect(&w, -w.left, -w.top);
            ::DrawEdge(dc, &w, EDGE_SUNKEN, BF_RECT);
            ::ReleaseDC(m_hWnd, dc);
        }
        return r;
    }
    case WM_QUERYNEWPALETTE: Invalidate(FALSE); return CWnd::WindowProc(message, wParam, lParam);
    case WM_PALETTECHANGED:
    {
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        // A palette change made by this window itself is ignored, or its repaint could set off
        // another change.
        if (reinterpret_cast<HWND>(wParam) != m_hWnd)
            Invalidate(FALSE);
        return r;
    }
    case WM_SETFONT:
    {
        CWnd::WindowProc(message, wParam, lParam);
        HFONT font = reinterpret_cast<HFONT>(wParam);
        if (!font)
            font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        ::GetObjectA(font, sizeof(m_lfNormal), &m_lfNormal);
        // The fonts are the control's own copies, made from the caller's LOGFONT, so the old ones
        // may be deleted here and the caller keeps its font. WM_GETFONT answers the copy, not the
        // handle that was passed in.
        if (m_hFont)
            ::DeleteObject(m_hFont);
        if (m_hBold)
            ::DeleteObject(m_hBold);
        m_hFont = ::CreateFontIndirectA(&m_lfNormal);
        LOGFONT bold = m_lfNormal;
        bold.lfWeight = FW_BOLD;
        m_hBold = ::CreateFontIndirectA(&bold);
        HDC dc = ::GetDC(m_hWnd);
        // The font has to be selected for its metrics to be measured, and the old one is put back
        // before the DC is released.
        HGDIOBJ old = ::SelectObject(dc, m_hFont);
        TEXTMETRICA tm = {};
        ::GetTextMetricsA(dc, &tm);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        // Text height plus leading, 2 pixels of space and 1 for a grid line: 13 + 0 + 2 + 1 = 16.
        m_nRowHeight = tm.tmHeight + tm.tmExternalLeading + 2 + ((m_dwStyle & ODLVS_HGRID) ? 1 : 0);
        // Rows are kept at least one pixel taller than the images.
        if (m_pImages && m_nRowHeight < m_nImageH + 1)
            m_nRowHeight = m_nImageH + 1;
        // Check boxes are square and follow the row height, which replaces a size set through
        // option 2.
        m_nCheckW = m_nCheckH = m_nRowHeight - 2;
        // lParam is the redraw flag of WM_SETFONT. Without it the caller has to see to the layout.
        if (lParam)
        {
            RECT client;
            GetClientRect(&client);
            Layout(client.right, client.bottom);
        }
        return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_hFont);
    case WM_WINDOWPOSCHANGING:
        // The system can bring the bar back when the window changes size, so it is hidden again on
        // each position change.
        if (!m_bHScroll)
            ::ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
        break;
    case LVM_FINDITEMA:
    {
        const LVFINDINFOA* lv = reinterpret_cast<const LVFINDINFOA*>(lParam);
        if (!lv)
            return -1;
        // Translates the system list's search flags into the control's own. A partial search
        // implies a text search, as it does in the system list.
        ODLVFINDINFO info = {};
        if (lv->flags & LVFI_PARAM)
            info.flags |= 0x010;
        if (lv->flags & (LVFI_STRING | LVFI_PARTIAL))
            info.flags |= 0x001;
        if (lv->flags & LVFI_PARTIAL)
            info.flags |= 0x002;
        if (lv->flags & LVFI_WRAP)
            info.flags |= 0x100;
        info.text = lv->psz;
        info.data = static_cast<UINT_PTR>(lv->lParam);
        // wParam is the row before the first one tested, the same convention FindItem has, so -1
        // begins at row 0.
        int r = FindItem(&info, 0, static_cast<int>(wParam));
        // System list callers expect -1 for nothing found, where FindItem answers -2.
        return r < 0 ? -1 : r;
    }
    case LVM_GETITEMTEXTA:
    {
        LVITEMA* lv = reinterpret_cast<LVITEMA*>(lParam);
        if (!lv || !lv->pszText || static_cast<int>(wParam) < 0 || lv->iSubItem < 0)
            return 0;
        // The copy is cut to cchTextMax including the closing zero, while the answer is the length
        // of the whole text.
        CString text = GetItemText(static_cast<int>(wParam), lv->iSubItem);
        ::lstrcpynA(lv->pszText, text, lv->cchTextMax);
        return text.GetLength();
    }
    case LVM_SETITEMTEXTA:
    {
        LVITEMA* lv = reinterpret_cast<LVITEMA*>(lParam);
        if (!lv || !lv->pszText || static_cast<int>(wParam) < 0 || lv->iSubItem < 0)
            return FALSE;
        return SetItemText(static_cast<int>(wParam), lv->iSubItem, lv->pszText);
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CODListCtrl::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    BOOL changed = FALSE;
    if (m_hWnd)
    {
        // A changed border alters the non-client area. SWP_FRAMECHANGED makes the system send
        // WM_NCCALCSIZE again; the other two flags keep activation and z-order as they are.
        if ((remove | add) & WS_BORDER)
            flags |= SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER;
        changed = CWnd::ModifyStyle(remove, add, flags);
    }
    // The low 16 bits also go to the control's own copy of the style, even when there is no window
    // yet.
    ModifyListStyle(remove & 0xFFFF, add & 0xFFFF);
    return changed;
}

void CODListCtrl::ModifyListStyle(DWORD remove, DWORD add)
{
    // An open editor is ended first, because the new layout may move its cell.
    EndEdit(TRUE, NULL);
    // A bit named in both masks ends up set.
    DWORD style = (m_dwStyle & ~remove) | add;
    // The grid line takes one pixel of the row height. The test against the old style keeps a
    // repeated add from making the rows taller again.
    if ((add & ODLVS_HGRID) && !(m_dwStyle & ODLVS_HGRID))
        ++m_nRowHeight;
    if ((remove & ODLVS_HGRID) && (m_dwStyle & ODLVS_HGRID))
        --m_nRowHeight;
    // Without cell focus there is no focused column, just a focused row.
    if ((remove & ODLVS_CELLFOCUS) && !(add & ODLVS_CELLFOCUS))
        m_nFocusColumn = -1;
    m_dwStyle = style;
    if (m_header.m_hWnd)
    {
        m_header.EnableSortArrow(!(style & ODLVS_NOSORTHEADER), TRUE);
        m_header.ShowWindow((style & ODLVS_NOHEADER) ? SW_HIDE : SW_SHOW);
    }
    if (m_hWnd)
    {
        RECT client;
        GetClientRect(&client);
        Layout(client.right, client.bottom);
        Invalidate(FALSE);
    }
}

// Changes one option by number. String options take a pointer cast to UINT_PTR, with 0 for an
// empty text. An accepted value leads to a new layout and repaint; an unknown option or a value
// out of range answers FALSE and changes nothing.
BOOL CODListCtrl::SetOption(int option, UINT_PTR value)
{
    switch (option)
    {
    case 1:
        m_nMargin = static_cast<int>(value);
        break;
    case 2:
        // Width in the low word and height in the high word, the way GetOption packs them again.
        m_nCheckW = LOWORD(value);
        m_nCheckH = HIWORD(value);
        break;
    case 3: m_strEmpty = value ? reinterpret_cast<const char*>(value) : ""; break;
    case 4:
        if (value > 2)
            return FALSE;
        m_nGridStyle = static_cast<int>(value);
        break;
    case 5: m_strSortHint = value ? reinterpret_cast<const char*>(value) : ""; break;
    case 6: m_nNotifyMask = static_cast<UINT>(value); break;
    case 7:
        m_bUseCache = value != 0;
        // Switching the cache either way empties it, so rows cached earlier are not shown as
        // current later.
        InvalidateCachedRow(-2);
        break;
    case 8:
        // The separator is the class's: set on one list, every list answers it. Cells keep
        // their texts with their own lengths, so a new separator never splits a stored text.
        if (value == 0 || value > 0xFF)
            return FALSE;
        s_chSeparator = static_cast<char>(value);
        break;
    case 9: m_bVarHeights = value != 0; break;
    case 10: m_bHScroll = value != 0; break;
    case 11:
        if (value > 2)
            return FALSE;
        m_nCheckStyle = static_cast<int>(value);
        break;
    case 12:
        if (value > 3)
            return FALSE;
        m_nImageHighlight = static_cast<int>(value);
        break;
    case 13: m_crOption13 = static_cast<COLORREF>(value); break;
    case 14: m_strCopySep = value ? reinterpret_cast<const char*>(value) : ""; break;
    case 15: s_strIndent = value ? reinterpret_cast<const char*>(value) : ""; break;
    default: return FALSE;
    }
    if (m_hWnd)
    {
        RECT client;
        GetClientRect(&client);
        Layout(client.right, client.bottom);
        Invalidate(FALSE);
    }
    return TRUE;
}

UINT_PTR CODListCtrl::GetOption(int option) const
{
    switch (option)
    {
    case 1: return m_nMargin;
    case 2: return MAKELONG(m_nCheckW, m_nCheckH);
    case 4: return m_nGridStyle;
    case 6: return m_nNotifyMask;
    // The cast stops a separator above 0x7F from being sign-extended: 0xA6 comes back as 166.
    case 8: return static_cast<unsigned char>(s_chSeparator);
    case 9: return m_bVarHeights;
    case 12: return m_nImageHighlight;
    // Options without a case above answer 0, including several that SetOption accepts, so a 0 does
    // not prove that the option is off.
    default: return 0;
    }
}

void CODListCtrl::SetRedraw(BOOL redraw)
{
    SendMessage(WM_SETREDRAW, redraw, 0);
    // The insert and change methods look at this flag and skip scrolling and redrawing while it is
    // off. That makes filling a long list cheap, but the scroll bars must be brought up to date
    // when it is turned on again.
    m_bRedraw = redraw;
    if (redraw)
    {
        ApplyScroll(SB_HORZ);
        ApplyScroll(SB_VERT);
        UpdateWindow();
    }
}

// ---------------------------------------------------------------------------------------------
// Notifications

LRESULT CODListCtrl::SendNotify(NMHDR* hdr)
{
    int code = static_cast<int>(hdr->code);
    // Chooses the mask bit from the code counted down from -2048: -2048 is bit 0, -2049 is bit 1,
    // and -2080 is bit 0 again. Adding 32 keeps the result from being negative for codes above
    // -2048: -2047 gives bit 31.
    int bit = ((-2048 - code) % 32 + 32) % 32;
    // A masked notification answers 0, just as if the parent had not handled it, so the caller
    // goes on with its default action.
    if (!(m_nNotifyMask & (1u << bit)))
        return 0;
    CWnd* parent = GetParent();
    if (!parent || !m_hWnd)
        return 0;
    // The sender is filled in here, so callers set just the code and their own fields.
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = GetDlgCtrlID();
    return parent->SendMessage(WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

LRESULT CODListCtrl::NotifyRow(int code, int row, UINT_PTR value1, UINT_PTR value2, int column)
{
    ODLVNOTIFY nm = {};
    nm.hdr.code = static_cast<UINT>(code);
    nm.row = row;
    nm.column = column;
    // The top row, row -2 and any row outside the store have no node and report NULL.
    nm.node = row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].node : NULL;
    nm.value1 = value1;
    nm.value2 = value2;
    return SendNotify(&nm.hdr);
}

LRESULT CODListCtrl::NotifyColumn(int code, int column)
{
    ODLVNOTIFY nm = {};
    nm.hdr.code = static_cast<UINT>(code);
    nm.key = static_cast<UINT>(column);
    // No row is involved, which is written as -2 because -1 would mean the top row.
    nm.row = -2;
    nm.column = column;
    return SendNotify(&nm.hdr);
}

// ---------------------------------------------------------------------------------------------
// Row store

ODLVCELL* CODListCtrl::CellOf(ODLVROW* row, int column)
{
    if (!row || column < 0)
        return NULL;
    // Records are widened the first time a cell is asked for after columns were added. The resize
    // may move the cells, so a cell pointer taken earlier from the same row must not be used
    // afterwards.
    if (static_cast<int>(row->cells.size()) < static_cast<int>(m_columns.size()))
        row->cells.resize(m_columns.size());
    return column < static_cast<int>(row->cells.size()) ? &row->cells[column] : NULL;
}

// Answers the record of a row: -1 is the top row, a stored row comes from m_rows, and a virtual
// row is fetched from the parent. The pointer is short-lived. An insert or delete invalidates one
// into m_rows, a row with the same slot overwrites a cached one, and the next uncached fetch
// refills the scratch record.
ODLVROW* CODListCtrl::GetRow(int row, int column, UINT mask)
{
    if (row == -1)
        return &m_topRow;
    if (IsVirtual())
    {
        if (row < 0 || row >= m_nVirtualCount)
            return NULL;
        if (m_bUseCache)
        {
            ODLVROW* cached = GetCachedRow(row);
            if (cached)
            {
                const ODLVCELL* cell =
                    column >= 0 && column < static_cast<int>(cached->cells.size())
                        ? &cached->cells[column]
                        : NULL;
                // A cell whose fields are all unset has not been asked for.
                if (column < 0 ||
                    (cell && (cell->hasText || cell->image >= 0 || cell->overlay >= 0 ||
                              cell->check >= 0 || cell->colour >= 0)))
                    return cached;
                // The row is cached but this cell is not yet filled, so the parent is asked for
                // this one column and the other cells stay.
                FetchRow(cached, row, column, mask);
                return cached;
            }
            ODLVROW* fresh = AllocCachedRow(row);
            if (fresh)
            {
                FetchRow(fresh, row, column, mask);
                return fresh;
            }
        }
        // The cache is switched off. The one scratch record is cleared first, so no cell of the
        // previous row shows through.
        m_scratch = ODLVROW();
        m_scratch.cells.resize(m_columns.size());
        FetchRow(&m_scratch, row, column, mask);
        return &m_scratch;
    }
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return NULL;
    return &m_rows[row];
}

BOOL CODListCtrl::SetRow(int row, const ODLVROW& record)
{
    // Tested first, so a virtual list refuses its top row here as well.
    if (IsVirtual())
        return FALSE;
    if (row == -1)
    {
        m_topRow = record;
        return TRUE;
    }
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return FALSE;
    // Replaces the whole record, including its node pointer and data. Callers should start from a
    // copy of the current record, as SetItem does.
    m_rows[row] = record;
    return TRUE;
}

// Asks the parent for one cell with ODLVN_GETDISPINFO and puts the answer into the record. The
// item's mask carries the request on the way out and on return says which fields count; fields
// without their bit are stored as unset.
BOOL CODListCtrl::FetchRow(ODLVROW* record, int row, int column, UINT mask)
{
    if (!GetParent() || !record)
        return FALSE;
    // One byte longer than the size the parent is told, so the zero written after the reply closes
    // the text even if all 256 bytes were filled.
    char buffer[257] = {};
    ODLVDISPINFO di = {};
    di.hdr.code = static_cast<UINT>(ODLVN_GETDISPINFO);
    di.item.mask = mask;
    if (column >= 0)
    {
        // Text is always asked for along with a cell. As long as the parent leaves the pointer in
        // place, the cell then has its text flag set and GetRow can tell that it was fetched.
        di.item.mask |= ODLVIF_TEXT;
        di.item.text = buffer;
        di.item.textSize = 256;
    }
    di.item.row = row;
    di.item.column = column;
    // -1 means unset, so a parent that sets a mask bit but leaves the field alone still gives an
    // unset value.
    di.item.colour = di.item.image = di.item.check = di.item.overlay = -1;
    di.item.rowColour = -1;
    di.item.indent = -1;
    SendNotify(&di.hdr);
    if (column >= 0)
    {
        ODLVCELL* cell = CellOf(record, column);
        if (cell)
        {
            cell->image = (di.item.mask & ODLVIF_IMAGE) ? di.item.image : -1;
            cell->overlay = (di.item.mask & ODLVIF_OVERLAY) ? di.item.overlay : -1;
            cell->check = (di.item.mask & ODLVIF_CHECK) ? di.item.check : -1;
            cell->colour = (di.item.mask & ODLVIF_COLOUR) ? di.item.colour : -1;
            // The parent may set the pointer to NULL to say the cell has no text; a buffer left
            // untouched gives an empty text instead.
            cell->hasText = di.item.text != NULL;
            buffer[256] = 0;
            cell->text = di.item.text ? (di.item.text == buffer ? buffer : "") : "";
            // The parent may also point to a string of its own. It is copied at once, at most 256
            // bytes, so it need not outlive the notification.
            if (di.item.text && di.item.text != buffer)
                cell->text.assign(di.item.text, strnlen(di.item.text, 256));
        }
    }
    record->colour = (di.item.mask & ODLVIF_ROWCOLOUR) ? di.item.rowColour : -1;
    record->extraHeight = (di.item.mask & ODLVIF_EXTRAHEIGHT) ? di.item.extraHeight : 0;
    record->state = (di.item.mask & ODLVIF_STATE) ? di.item.state : 0;
    record->indent = (di.item.mask & ODLVIF_INDENT) ? di.item.indent : -1;
    // The parent does not know the selection and the focus: the control keeps them.
    if (IsVirtual())
    {
        // m_sel holds row indices, and in a virtual list display positions and rows are the same,
        // so m_nFocus can be compared with the row directly.
        if (std::find(m_sel.begin(), m_sel.end(), row) != m_sel.end())
            record->state |= ODLVIS_SELECTED;
        if (m_nFocus == row)
            record->state |= ODLVIS_FOCUS;
    }
    return TRUE;
}

// Slot k of the cache holds a row whose index is k modulo the cache size (-2: empty).
ODLVROW* CODListCtrl::GetCachedRow(int row)
{
    if (row < 0 || m_cache.size() != kCacheSize)
        return NULL;
    // Rows 5 and 133 share slot 5, so the stored index must match before the slot counts as a hit.
    std::pair<int, ODLVROW>& slot = m_cache[static_cast<size_t>(row) % kCacheSize];
    return slot.first == row ? &slot.second : NULL;
}

ODLVROW* CODListCtrl::AllocCachedRow(int row)
{
    if (row < 0)
        return NULL;
    // The slots are made at the first use, so lists that are not virtual do not pay for them.
    if (m_cache.size() != kCacheSize)
        m_cache.assign(kCacheSize, std::make_pair(-2, ODLVROW()));
    std::pair<int, ODLVROW>& slot = m_cache[static_cast<size_t>(row) % kCacheSize];
    slot.first = row;
    // The old row is wiped completely; a cell left over would look as if it had been fetched for
    // the new row.
    slot.second = ODLVROW();
    slot.second.cells.resize(m_columns.size());
    return &slot.second;
}

void CODListCtrl::InvalidateCachedRow(int row)
{
    // -2 empties the whole cache, another value just that row. The record stays in its slot and
    // only loses its index.
    for (auto& slot : m_cache)
        if (row == -2 || slot.first == row)
            slot.first = -2;
}

// Copies as many whole characters as fit with the closing zero and answers the bytes copied. With
// size 4 and two double-byte characters the first gives n = 2; the second would need 4 bytes where
// 3 are free, so it is left out rather than split.
int ODCopyMbText(char* out, int size, const char* text)
{
    if (!out || size <= 0)
        return 0;
    int n = 0;
    const char* p = text ? text : "";
    while (*p)
    {
        int len = MbCharLength(p);
        if (n + len > size - 1)
            break;
        memcpy(out + n, p, len);
        n += len;
        p += len;
    }
    out[n] = 0;
    return n;
}

int CODListCtrl::GetItemCount() const
{
    return IsVirtual() ? m_nVirtualCount : static_cast<int>(m_rows.size());
}

// ---------------------------------------------------------------------------------------------
// Items

BOOL CODListCtrl::GetItem(ODLVITEM* item)
{
    // Row -1 is allowed and reads the top row. A negative column is allowed too and gives the
    // row's fields with the first cell's.
    if (!item || item->row < -1 || item->row >= GetItemCount() ||
        item->column >= static_cast<int>(m_columns.size()))
        return FALSE;
    // The request is saved, because item->mask is overwritten with the fields that really have a
    // value. Callers such as AppendTopRow pass that mask straight on to SetItem.
    UINT asked = item->mask;
    ODLVROW* row = GetRow(item->row, item->column, asked);
    if (!row)
        return FALSE;
    UINT mask = 0;
    if (row->colour >= 0)
        mask |= ODLVIF_ROWCOLOUR;
    if (row->extraHeight)
        mask |= ODLVIF_EXTRAHEIGHT;
    if (row->indent >= 0)
        mask |= ODLVIF_INDENT;
    item->rowColour = row->colour;
    item->extraHeight = row->extraHeight;
    item->indent = row->indent;
    const ODLVCELL* cell = CellOf(row, item->column < 0 ? 0 : item->column);
    // Stands in when the list has no columns, so the cell fields below have something to be read
    // from.
    ODLVCELL blank;
    if (!cell)
        cell = &blank;
    // When text was not asked for, the pointer is cleared so that nobody reads an unfilled buffer.
    // When the cell has no text, the buffer is left as it was and just the mask bit is missing.
    if (!(asked & ODLVIF_TEXT))
        item->text = NULL;
    else if (cell->hasText)
    {
        if (item->text && item->textSize > 0)
            ODCopyMbText(item->text, item->textSize, cell->text.c_str());
        mask |= ODLVIF_TEXT;
    }
    item->image = cell->image;
    item->overlay = cell->overlay;
    item->check = cell->check;
    item->colour = cell->colour;
    if (cell->image >= 0)
        mask |= ODLVIF_IMAGE;
    if (cell->overlay >= 0)
        mask |= ODLVIF_OVERLAY;
    if (cell->check >= 0)
        mask |= ODLVIF_CHECK;
    if (cell->colour >= 0)
        mask |= ODLVIF_COLOUR;
    // State and data have no unset value, so their bits are set in every answer.
    mask |= ODLVIF_STATE | ODLVIF_DATA;
    item->state = row->state;
    item->data = row->data;
    item->mask = mask;
    return TRUE;
}

BOOL CODListCtrl::SetItem(const ODLVITEM* item, BOOL redraw)
{
    if (!item || IsVirtual())
        return FALSE;
    ODLVROW* current = GetRow(item->row, item->column, 0);
    if (!current || item->column >= static_cast<int>(m_columns.size()))
        return FALSE;
    // The changes are made on a copy and stored together at the end, so running out of memory
    // while the text is copied leaves the row as it was.
    ODLVROW record = *current;
    ODLVROW* row = &record;
    ODLVCELL* cell = CellOf(row, item->column < 0 ? 0 : item->column);
    if (cell)
    {
        if (item->mask & ODLVIF_TEXT)
        {
            // A NULL text with the text bit set removes the text, while "" stores an empty one. At
            // most 255 bytes are kept.
            cell->hasText = item->text != NULL;
            cell->text = item->text ? std::string(item->text, strnlen(item->text, 255))
                                    : std::string();
        }
        if (item->mask & ODLVIF_COLOUR)
            cell->colour = item->colour;
        if (item->mask & ODLVIF_IMAGE)
            cell->image = item->image;
        if (item->mask & ODLVIF_OVERLAY)
            cell->overlay = item->overlay;
        if (item->mask & ODLVIF_CHECK)
            cell->check = item->check;
    }
    if (item->mask & ODLVIF_ROWCOLOUR)
        row->colour = item->rowColour;
    if (item->mask & ODLVIF_EXTRAHEIGHT)
        row->extraHeight = item->extraHeight;
    if (item->mask & ODLVIF_INDENT)
        row->indent = item->indent;
    if (item->mask & ODLVIF_STATE)
    {
        // Focus, selection and the expand state are managed by the control. A caller's value for
        // these bits is ignored here; SetItemState is the way to select a row.
        const UINT kept = ODLVIS_FOCUS | ODLVIS_SELECTED | ODLVIS_COLLAPSED | ODLVIS_EXPANDED;
        row->state = (row->state & kept) | (item->state & ~kept);
    }
    if (item->mask & ODLVIF_DATA)
        row->data = item->data;
    SetRow(item->row, record);
    if (m_bRedraw && m_hWnd)
    {
        // The row's extra height may have changed, and with it the scroll range.
        if (redraw)
            ApplyScroll(SB_VERT);
        RedrawItems(item->row, item->row);
    }
    return TRUE;
}

int CODListCtrl::GetItemText(int row, int column, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Set first, so the buffer holds an empty string whenever the method fails.
    buffer[0] = 0;
    ODLVITEM it = {};
    it.mask = ODLVIF_TEXT;
    it.row = row;
    it.column = column;
    it.text = buffer;
    it.textSize = size;
    // A negative column is refused here, since GetItem would answer with the first cell.
    if (column < 0 || !GetItem(&it))
        return 0;
    return lstrlenA(buffer);
}

CString CODListCtrl::GetItemText(int row, int column)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()) || row < -1 ||
        row >= GetItemCount())
        return CString();
    // Reads the cell directly, so the text is not cut to a caller's buffer.
    ODLVROW* r = GetRow(row, column, ODLVIF_TEXT);
    ODLVCELL* cell = CellOf(r, column);
    return cell && cell->hasText ? CString(cell->text.c_str()) : CString();
}

BOOL CODListCtrl::SetItemText(int row, int column, const char* text)
{
    ODLVITEM it = {};
    it.mask = ODLVIF_TEXT;
    it.row = row;
    it.column = column;
    it.text = const_cast<char*>(text);
    // SetItem would write a negative column into the first cell, so it is refused here.
    if (column < 0)
        return FALSE;
    BOOL redraw = m_bRedraw;
    BOOL ok = SetItem(&it, FALSE);
    (void)redraw;
    return ok;
}

int CODListCtrl::GetItemImage(int row, int column)
{
    ODLVITEM it = {};
    // No mask is set: GetItem fills in the image whatever was asked for, and gives -1 for a cell
    // without one.
    it.row = row;
    it.column = column;
    return GetItem(&it) ? it.image : -1;
}

BOOL CODListCtrl::SetItemImage(int row, int column, int image)
{
    ODLVITEM it = {};
    it.mask = ODLVIF_IMAGE;
    it.row = row;
    it.column = column;
    it.image = image;
    return SetItem(&it, FALSE);
}

int CODListCtrl::GetItemCheck(int row, int column)
{
    ODLVITEM it = {};
    it.row = row;
    it.column = column;
    return GetItem(&it) ? it.check : -1;
}

BOOL CODListCtrl::SetItemCheck(int row, int column, int check)
{
    ODLVITEM it = {};
    it.mask = ODLVIF_CHECK;
    it.row = row;
    it.column = column;
    it.check = check;
    return SetItem(&it, TRUE);
}

UINT_PTR CODListCtrl::GetItemData(int row)
{
    ODLVROW* r = row >= -1 && row < GetItemCount() ? GetRow(row, -1, ODLVIF_DATA) : NULL;
    return r ? r->data : 0;
}

BOOL CODListCtrl::SetItemData(int row, UINT_PTR data)
{
    ODLVITEM it = {};
    it.mask = ODLVIF_DATA;
    it.row = row;
    // Data belongs to the row, so no column is named.
    it.column = -1;
    it.data = data;
    return SetItem(&it, FALSE);
}

UINT CODListCtrl::GetItemState(int row)
{
    ODLVROW* r = row >= -1 && row < GetItemCount() ? GetRow(row, -1, ODLVIF_STATE) : NULL;
    return r ? r->state : 0;
}

// Changes the state bits named in mask and keeps the selection list m_sel in step with
// ODLVIS_SELECTED. With mask = ODLVIS_SELECTED and value 0 the row is deselected and its other
// bits stay.
BOOL CODListCtrl::SetItemState(int row, UINT value, UINT mask)
{
    ODLVROW* r = row >= -1 && row < GetItemCount() ? GetRow(row, -1, ODLVIF_STATE) : NULL;
    if (!r)
        return FALSE;
    auto it = std::find(m_sel.begin(), m_sel.end(), row);
    if (value & mask & ODLVIS_SELECTED)
    {
        // The search prevents duplicates, which a later erase of one entry would leave behind. The
        // top row can carry the state bit but does not enter the list.
        if (it == m_sel.end() && row >= 0)
            m_sel.push_back(row);
    }
    else if ((mask & ODLVIS_SELECTED) && it != m_sel.end())
        m_sel.erase(it);
    r->state = (r->state & ~mask) | (value & mask);
    // A cached virtual row would go on showing the old state. After the drop it is fetched again
    // and FetchRow adds the selection from m_sel; other bits come from the parent once more.
    if (IsVirtual() && m_bUseCache)
        InvalidateCachedRow(row);
    return TRUE;
}

int CODListCtrl::InsertItem(ODLVITEM* item)
{
    if (!item)
        return -1;
    // Tree items are not inserted through this method, so a list with ODLVS_TREEITEMS gets the
    // failure answer -2.
    if (IsVirtual() || (m_dwStyle & ODLVS_TREEITEMS))
        return -2;
    int count = static_cast<int>(m_rows.size());
    // A negative row or one past the end appends, which is why callers may pass 0x7FFFFFFF.
    int row = item->row < 0 || item->row > count ? count : item->row;
    try
    {
        ODLVROW fresh;
        fresh.cells.resize(m_columns.size());
        m_rows.insert(m_rows.begin() + row, std::move(fresh));
    }
    catch (...)
    {
        return -2;
    }
    // The caller's item stays unchanged, and the copy carries the row that was finally chosen.
    ODLVITEM copy = *item;
    copy.row = row;
    SetItem(&copy, TRUE);
    int display = row;
    if (!IsTree())
    {
        // The order stores row indices, so those at or after the new row move up first. Inserting
        // row 1 into {2, 0, 1} gives {3, 0, 2}, and then 1 goes to position 1: {3, 1, 0, 2}.
        for (int& e : m_order)
            if (e >= row)
                ++e;
        if (display > static_cast<int>(m_order.size()))
            display = static_cast<int>(m_order.size());
        m_order.insert(m_order.begin() + display, row);
    }
    else
    {
        // In a tree the nodes hold the row indices, so they are renumbered instead; the new row
        // itself is skipped.
        for (ODLVROW& r : m_rows)
            if (r.node && r.node->row >= row && &r != &m_rows[row])
                ++r.node->row;
    }
    m_bOrderChanged = TRUE;
    // The selection holds row indices and moves with them, while focus and anchor are display
    // positions and are compared with display.
    for (int& s : m_sel)
        if (s >= row)
            ++s;
    // No focus is -2, which is below any display position and so stays untouched.
    if (!IsTree() && m_nFocus >= display)
        ++m_nFocus;
    if (!IsTree() && m_nAnchor >= display)
        ++m_nAnchor;
    if (m_bRedraw && m_hWnd)
    {
        UpdateScrollBars();
        // Everything from the new row down has shifted, so the repaint reaches to the last row.
        RedrawDisplayItems(display, GetDisplayCount() - 1, FALSE);
    }
    return row;
}

ODLVITEM ODMakeItem(const char* text, int image, int check, int colour)
{
    ODLVITEM it = {};
    // The text bit is set even for a NULL text, which then means a cell without text. The others
    // are set only for values of 0 and above.
    it.mask = ODLVIF_TEXT;
    it.column = 0;
    // The cast is harmless as long as the item goes to SetItem or InsertItem, which just read the
    // text.
    it.text = const_cast<char*>(text);
    it.image = image;
    it.check = check;
    it.colour = colour;
    if (colour >= 0)
        it.mask |= ODLVIF_COLOUR;
    if (image >= 0)
        it.mask |= ODLVIF_IMAGE;
    if (check >= 0)
        it.mask |= ODLVIF_CHECK;
    return it;
}

int CODListCtrl::InsertItem(int row, const char* text, int image, int check, int colour)
{
    ODLVITEM it = ODMakeItem(text, image, check, colour);
    it.row = row;
    return InsertItem(&it);
}

int CODListCtrl::AppendTopRow(ODLVITEM* item)
{
    // With an item this is a plain insert. With NULL the contents of the top row are copied into a
    // new row at the end.
    if (item)
        return InsertItem(item);
    int columns = static_cast<int>(m_columns.size());
    ODLVITEM it = {};
    char text[256];
    it.mask = ODLVIF_TEXT;
    it.row = -1;
    it.column = 0;
    it.text = text;
    it.textSize = sizeof(text);
    text[0] = 0;
    if (columns == 0 || !GetItem(&it))
        return -2;
    // Beyond any row count, so InsertItem appends.
    it.row = 0x7FFFFFFF;
    // GetItem drops the text bit for a cell without text. It is put back with a NULL pointer, so
    // SetItem stores no text and does not read the buffer.
    if (!(it.mask & ODLVIF_TEXT))
        it.text = NULL, it.mask |= ODLVIF_TEXT;
    int row = InsertItem(&it);
    if (row < 0)
        return -2;
    for (int c = 1; c < columns; ++c)
    {
        ODLVITEM cell = {};
        char buf[256] = "";
        cell.mask = ODLVIF_TEXT;
        cell.row = -1;
        cell.column = c;
        cell.text = buf;
        cell.textSize = sizeof(buf);
        if (!GetItem(&cell))
            continue;
        if (!(cell.mask & ODLVIF_TEXT))
            cell.text = NULL, cell.mask |= ODLVIF_TEXT;
        // State and data belong to the row and went over with the first cell, so the other cells
        // leave them out.
        cell.mask &= ~(ODLVIF_STATE | ODLVIF_DATA);
        cell.row = row;
        SetItem(&cell, TRUE);
    }
    return row;
}

void CODListCtrl::DeleteRowInternal(int row)
{
    // The parent is told while the row still exists, so it can read the row or free what its data
    // refers to.
    NotifyRow(ODLVN_DELETEITEM, row, 0, m_rows[row].data, 0);
    if (IsTree())
    {
        // Nodes of later rows move down by one before the record is erased.
        for (ODLVROW& r : m_rows)
            if (r.node && r.node->row > row)
                --r.node->row;
    }
    m_rows.erase(m_rows.begin() + row);
    if (!IsTree())
    {
        auto it = std::find(m_order.begin(), m_order.end(), row);
        if (it != m_order.end())
            m_order.erase(it);
        // The rows behind the erased one have moved down. Deleting row 0 from order {2, 0, 1}
        // leaves {2, 1}, which becomes {1, 0}.
        for (int& e : m_order)
            if (e > row)
                --e;
    }
    auto s = std::find(m_sel.begin(), m_sel.end(), row);
    if (s != m_sel.end())
        m_sel.erase(s);
    // The selection is renumbered in the same way, or it would point to the neighbours of the
    // selected rows.
    for (int& e : m_sel)
        if (e > row)
            --e;
    m_bOrderChanged = TRUE;
}

int CODListCtrl::DeleteItem(int row)
{
    if (IsVirtual() || (m_dwStyle & ODLVS_TREEITEMS))
        return -2;
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return 0;
    // Looked up before the delete, because the row's place cannot be found afterwards.
    int display = RowToDisplay(row);
    DeleteRowInternal(row);
    int count = GetDisplayCount();
    // Focus behind the deleted place moves up with its row: a delete at 2 turns focus 5 into 4.
    // Focus on the deleted row goes to the row before it, and at 0 it stays.
    if (display >= 0 && m_nFocus >= display && m_nFocus > 0)
        --m_nFocus;
    if (m_nFocus >= count)
        m_nFocus = count - 1;
    // For an empty list the clamp above gives -1, which would be the top row, so no focus is
    // written instead.
    if (count == 0)
        m_nFocus = -2;
    if (m_hWnd)
    {
        ApplyScroll(SB_VERT);
        Invalidate(FALSE);
    }
    return TRUE;
}

BOOL CODListCtrl::DeleteAllItems()
{
    if (IsVirtual())
        return FALSE;
    if (m_dwStyle & ODLVS_TREEITEMS)
    {
        // DeleteNode removes the first child from the root, so the loop takes the new first child
        // until none is left.
        while (m_root.firstChild)
            DeleteNode(m_root.firstChild);
    }
    else
    {
        // All rows are reported before any is removed, so the indices stay valid while the parent
        // handles the notifications.
        for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
            NotifyRow(ODLVN_DELETEITEM, r, 0, m_rows[r].data, 0);
        for (ODLVROW& r : m_rows)
            delete r.node;
    }
    m_rows.clear();
    m_order.clear();
    m_sel.clear();
    // The lookup table behind RowToDisplay describes rows that are gone, so it is marked for a
    // rebuild.
    m_bOrderChanged = TRUE;
    m_nFocus = -2;
    m_nAnchor = -2;
    m_nTopIndex = 0;
    if (m_hWnd)
    {
        UpdateScrollBars();
        Invalidate(FALSE);
    }
    return TRUE;
}

void CODListCtrl::SetItemCount(int count)
{
    if (count < 0)
        count = 0;
    // The count is stored for any list but takes part in GetItemCount only when the list is
    // virtual.
    m_nVirtualCount = count;
    if (IsVirtual())
    {
        // A virtual list is displayed in row order, so position and row are equal.
        m_order.resize(count);
        for (int i = 0; i < count; ++i)
            m_order[i] = i;
        m_bOrderChanged = TRUE;
    }
    if (m_nFocus >= count)
        m_nFocus = count - 1;
    // Selected rows past the new end are dropped, or they would come back selected when the count
    // grows again.
    m_sel.erase(std::remove_if(m_sel.begin(), m_sel.end(), [count](int r) { return r >= count; }),
                m_sel.end());
    // Cached rows below the new count stay valid. If their contents have changed as well,
    // InvalidateCachedRow must be called.
    for (auto& slot : m_cache)
        if (slot.first >= count)
            slot.first = -2;
    if (m_hWnd)
    {
        Invalidate(FALSE);
        ApplyScroll(SB_VERT);
    }
}

void CODListCtrl::SetRowHeight(int height)
{
    // Holds until the next WM_SETFONT, which works the height out from the font again.
    m_nRowHeight = height;
    if (m_hWnd)
    {
        RECT client;
        GetClientRect(&client);
        Layout(client.right, client.bottom);
        Invalidate(FALSE);
    }
}

void CODListCtrl::SetCompareFunc(ODLVCompareFunc func, LPARAM user)
{
    // Takes effect at the next sort; the present order stays. NULL goes back to the built-in
    // comparison.
    m_pCompare = func;
    m_lCompareUser = user;
}

// ---------------------------------------------------------------------------------------------
// Display order

int CODListCtrl::RowToDisplay(int row)
{
    if (row == -1 || IsVirtual())
        return row;
    if (m_order.empty() || row < 0)
        return -2;
    // The reverse table is rebuilt only when needed, so any code that changes m_order or the rows
    // must set m_bOrderChanged. Order {2, 0, 1} gives the table {1, 2, 0}: row 0 is at position 1.
    if (m_bOrderChanged)
    {
        m_rowToDisplay.assign(m_rows.size(), -2);
        for (size_t i = 0; i < m_order.size(); ++i)
            if (m_order[i] >= 0 && m_order[i] < static_cast<int>(m_rowToDisplay.size()))
                m_rowToDisplay[m_order[i]] = static_cast<int>(i);
        m_bOrderChanged = FALSE;
    }
    return row < static_cast<int>(m_rowToDisplay.size()) ? m_rowToDisplay[row] : -2;
}

int CODListCtrl::DisplayToRow(int display) const
{
    // The top row and no row have the same number in both countings and pass through.
    if (display == -1 || display == -2 || IsVirtual())
        return display;
    if (display < 0 || display >= static_cast<int>(m_order.size()))
        return -2;
    return m_order[display];
}

BOOL CODListCtrl::SetDisplayOrder(const std::vector<int>& order)
{
    // Only the length is checked; the caller must pass every displayed row exactly once.
    if (IsVirtual() || order.size() != m_order.size())
        return FALSE;
    int focusRow = DisplayToRow(m_nFocus);
    m_order = order;
    m_bOrderChanged = TRUE;
    // The focus stays on its row and not on its old position. The lookup uses the new order
    // because the flag was set first.
    if (focusRow >= 0)
        m_nFocus = RowToDisplay(focusRow);
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

BOOL CODListCtrl::MoveRowUp(int display)
{
    if (IsVirtual() || display <= 0 || display >= GetDisplayCount())
        return FALSE;
    std::swap(m_order[display], m_order[display - 1]);
    // The focus goes with its row, whichever of the two rows has it. The selection needs no
    // change, as it holds row indices.
    if (m_nFocus == display)
        m_nFocus = display - 1;
    else if (m_nFocus == display - 1)
        m_nFocus = display;
    m_bOrderChanged = TRUE;
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

BOOL CODListCtrl::MoveRowDown(int display)
{
    if (IsVirtual() || display < 0 || display + 1 >= GetDisplayCount())
        return FALSE;
    // Moving a row down is the same exchange as moving the next one up.
    return MoveRowUp(display + 1);
}

// Searches by row index, not display order, beginning with the row after start, or before it with
// flag 0x200. Flag 0x100 lets the search wrap round. It answers the row or -2; a virtual list
// holds no rows to search and answers 0.
int CODListCtrl::FindItem(const ODLVFINDINFO* info, int column, int start)
{
    if (!info)
        return -1;
    if (IsVirtual())
        return 0;
    int count = GetItemCount();
    int step = (info->flags & 0x200) ? -1 : 1;
    int i = start + step;
    if (i == start)
        return -2;
    // The count ends searches that miss the test for start below. With start -1 and wrapping, i
    // changes from count to -1 at the head of the loop, after that test, and would go round again.
    for (int guard = 0; guard <= count + 2; ++guard)
    {
        if (i >= count)
        {
            if (!(info->flags & 0x100))
                return -2;
            // Wrapping forward passes through -1, so the top row is tested as well: with 5 rows
            // and start 3 the order is 4, -1, 0, 1, 2.
            i = -1;
        }
        if (i < -1)
        {
            if (!(info->flags & 0x100))
                return -2;
            i = count - 1;
        }
        ODLVROW* row = GetRow(i, column, ODLVIF_TEXT);
        ODLVCELL* cell = CellOf(row, column < 0 ? 0 : column);
        BOOL match = row != NULL && cell != NULL;
        // The conditions chosen by the flags must all hold. With none chosen, the first row tested
        // that has a cell matches.
        if (match && (info->flags & 0x001))
        {
            if (!cell->hasText || !info->text)
                match = FALSE;
            else if (info->flags & 0x002)
                match = strncmp(cell->text.c_str(), info->text, strlen(info->text)) == 0;
            else
                match = ODCompareMbText(cell->text.c_str(), info->text) == 0;
        }
        if (match && (info->flags & 0x004) && cell->image != info->image)
            match = FALSE;
        if (match && (info->flags & 0x008) && cell->check != info->check)
            match = FALSE;
        if (match && (info->flags & 0x010) && row->data != info->data)
            match = FALSE;
        if (match)
            return i;
        i += step;
        if (i == start)
            return -2;
    }
    return -2;
}
