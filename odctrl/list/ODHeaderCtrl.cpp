/*
 * Draws a header control in skin colours and images and takes over its mouse work: divider
 * tracking, column drag and drop, and tooltips. The system header underneath still owns the
 * columns, their order and their widths. A parallel vector, m_ex, adds width limits, flags and
 * tooltip text per column, and WindowProc keeps it in step with inserts and deletes. Skin values
 * travel in two steps: LoadTheme fills statics shared by all headers, then ApplyTheme copies them
 * into one header. A button press sets either m_nTracking or m_nPressed, and the move, release and
 * capture handlers go by which of them is not -1.
 */
#include "ODHeaderCtrl.h"

#include "odctrl/ODCtrl.h"
#include "odctrl/ODResMgr.h"
#include "odctrl/list/ODHeaderDragWnd.h"
#include "odctrl/parts/ODDrawBuffer.h"
#include "odctrl/parts/ODMemDC.h"
#include "core/image/ImageDecode.h"
#include "core/text/Log.h"

IMPLEMENT_DYNCREATE(CODHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CODHeaderCtrl, CHeaderCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace
{
const char kHeaderCtrlSection[] = "ODHeaderCtrl";
// Stands in for the upper limit of a column whose record has no maxWidth, so FitColumns and the
// divider drag can work with a plain number in every case.
const int kMaxWidth = 16384;
} // namespace

namespace
{
// The statics' initial colours, which are also the default of every key a skin leaves out.
const COLORREF kHeaderTextInit = 0xAFC8D4, kDividerLightInit = 0x598096, kDividerDarkInit = 0x00020A;
} // namespace

// Shared by all headers. A change here shows in an existing header only after ApplyTheme has
// copied it into the members.
COLORREF CODHeaderCtrl::s_crText = kHeaderTextInit;
COLORREF CODHeaderCtrl::s_crDividerLight = kDividerLightInit;
COLORREF CODHeaderCtrl::s_crDividerDark = kDividerDarkInit;
// An image ID of 0 means the skin has none: ApplyTheme then leaves the handle NULL.
int CODHeaderCtrl::s_nHeaderImageID = 0;
int CODHeaderCtrl::s_nLeftShadowImageID = 0;

// Column and order fields start at -1, because 0 is a valid column. Colours come from the statics,
// so a header made after LoadTheme has the skin's colours at once; its images are loaded later, by
// ApplyTheme.
CODHeaderCtrl::CODHeaderCtrl()
    : m_nSpacing(6), m_nArrowW(8), m_nArrowH(8), m_bStaticBorder(FALSE), m_bAutoFit(FALSE),
      m_bFitting(FALSE), m_bSortArrow(TRUE), m_nSortColumn(-1), m_bAscending(TRUE),
      m_crArrowLight(0x598096), m_crArrowShadow(0x00020A), m_crBk(::GetSysColor(COLOR_BTNFACE)),
      m_crText(s_crText), m_crLight(s_crDividerLight), m_crDark(s_crDividerDark),
      m_crDropMarker(0x0000FF), m_nFixedHeight(-1), m_hBkImage(NULL), m_nBkDrawMode(3),
      m_hLeftShadow(NULL), m_hTip(NULL), m_nTipItem(-1), m_hDropTarget(NULL), m_nNoDropCursor(0),
      m_nPressed(-1), m_nTracking(-1), m_nTrackStart(0), m_bDragging(FALSE), m_bDragNoWindow(FALSE),
      m_nDropOrder(-1), m_nDropResult(-1), m_nHotDivider(-1), m_pDropWnd(NULL), m_pDragWnd(NULL),
      m_nTrackMin(0), m_nTrackMax(kMaxWidth), m_bCursorClipped(FALSE), m_bDoubleBuffer(TRUE),
      m_bCreating(FALSE), m_hFont(NULL)
{
    // Needs m_hFont to be NULL already, since CopyFont deletes the font it replaces. It leaves the
    // default GUI font in place, so painting and measuring have a font even if no WM_SETFONT
    // arrives.
    CopyFont(NULL);
    m_ptDown.x = m_ptDown.y = 0;
    ::SetRectEmpty(&m_rcDropTarget);
    // A zero image width stands for "no image list", and DrawItem tests it before it draws an
    // image.
    m_szImage.cx = m_szImage.cy = 0;
}

CODHeaderCtrl::~CODHeaderCtrl()
{
    if (m_hBkImage)
        ::DeleteObject(m_hBkImage);
    if (m_hLeftShadow)
        ::DeleteObject(m_hLeftShadow);
    // IsWindow guards against a tooltip window that has already gone. The handle is not cleared
    // here, so the WM_DESTROY case run by DestroyWindow below makes the same test again.
    if (m_hTip && ::IsWindow(m_hTip))
        ::DestroyWindow(m_hTip);
    DestroyDropMarker();
    DestroyDragWnd();
    if (m_hWnd)
        DestroyWindow();
    // Deleted after the window, because WM_SETFONT hands this same font to the system header,
    // which goes on using it while the window lives.
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

// Makes the header's own font from a description of the given one. A null handle, or one that does
// not yield a full LOGFONT, is replaced by the default GUI font. The caller keeps its font.
void CODHeaderCtrl::CopyFont(HFONT font)
{
    if (!font || ::GetObjectA(font, sizeof(m_lf), &m_lf) != static_cast<int>(sizeof(m_lf)))
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_lf), &m_lf);
    // The new font is made before the old one is deleted, so a failure here leaves m_hFont usable.
    HFONT made = ::CreateFontIndirectA(&m_lf);
    if (!made)
        return; // keep the font we had
    if (m_hFont)
        ::DeleteObject(m_hFont);
    m_hFont = made;
}

// Changes the shared statics and nothing else. Each header must run ApplyTheme afterwards to take
// the values over.
void CODHeaderCtrl::LoadTheme()
{
    // A key the skin leaves out takes the initial value again, not the previous skin's.
    s_crText = ODGetColor(kHeaderCtrlSection, "ColorText", kHeaderTextInit);
    s_crDividerLight = ODGetColor(kHeaderCtrlSection, "ColorDividerLight", kDividerLightInit);
    s_crDividerDark = ODGetColor(kHeaderCtrlSection, "ColorDividerDark", kDividerDarkInit);
    s_nHeaderImageID = ODGetInt(kHeaderCtrlSection, "HeaderImageID", 0);
    s_nLeftShadowImageID = ODGetInt(kHeaderCtrlSection, "LeftShadowImageID", 0);
}

BOOL CODHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // MFC calls PreSubclassWindow while the window is being created, before WM_CREATE. The flag
    // tells it to leave the set-up to the WM_CREATE case, so the images are not loaded twice.
    m_bCreating = TRUE;
    BOOL made = CHeaderCtrl::Create(style | WS_CHILD, rect, parent, id);
    m_bCreating = FALSE;
    if (!made)
    {
        g_Log.Log("【CODHeaderCtrl::Create】标题栏窗口创建失败");
        return FALSE;
    }
    // The property named here is the mark InitWindow puts on the window, so its absence is taken
    // to mean that the set-up has not run yet.
    if (!::GetPropA(m_hWnd, "ODHeaderCtrl"))
        InitWindow(); // the window was attached after its WM_CREATE
    return TRUE;
}

// Reached by three routes: from WM_CREATE, from Create when the mark is absent, and from
// PreSubclassWindow for a header that existed before it was attached.
void CODHeaderCtrl::InitWindow()
{
    ApplyTheme(3);
    ODMarkWindow(m_hWnd, "ODHeaderCtrl", OD_MARK_HEADERCTRL);
}

void CODHeaderCtrl::PreSubclassWindow()
{
    CHeaderCtrl::PreSubclassWindow();
    // A header that exists already had its WM_CREATE without us, and its font from its owner
    // (asked of the system header: our procedure is not in front yet).
    if (!m_bCreating)
    {
        // A header that was given no font answers null, and CopyFont then falls back to the
        // default GUI font.
        CopyFont(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
        InitWindow();
    }
}

// Overwrites whatever SetTextColor, SetDividerColors, SetBkImage and SetLeftShadowImage have set,
// so a caller's own choices must be made again after a skin change. The background colour and the
// arrow colours are left alone.
void CODHeaderCtrl::ApplyTheme(int drawMode)
{
    m_crText = s_crText;
    m_crLight = s_crDividerLight;
    m_crDark = s_crDividerDark;
    if (m_hBkImage)
        ::DeleteObject(m_hBkImage);
    // The header deletes this bitmap itself, here on the next call or in the destructor. Without
    // an image PaintBackground fills with m_crBk.
    m_hBkImage = s_nHeaderImageID ? ODGetImage(s_nHeaderImageID, "HMImage") : NULL;
    m_nBkDrawMode = drawMode;
    if (m_hLeftShadow)
        ::DeleteObject(m_hLeftShadow);
    m_hLeftShadow = s_nLeftShadowImageID ? ODGetImage(s_nLeftShadowImageID, "HMImage") : NULL;
}

LRESULT CODHeaderCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        // Each header that gets the message reloads the statics before it copies them, so the
        // result does not depend on which header hears of the new skin first.
        LoadTheme();
        ApplyTheme(2);
        Invalidate(TRUE);
    }
    return CHeaderCtrl::DefWindowProc(message, wParam, lParam);
}

// Takes client coordinates. It returns -1 when no column is there, and the flags then still tell
// where the point lies in relation to the header. Passing NULL for the flags is allowed.
int CODHeaderCtrl::HitTest(POINT pt, UINT* flags) const
{
    HDHITTESTINFO hi = {};
    hi.pt = pt;
    int item = const_cast<CODHeaderCtrl*>(this)->CHeaderCtrl::HitTest(&hi);
    if (flags)
        *flags = hi.flags;
    return item;
}

namespace
{
// What the system header answers to a request it cannot carry out.
LRESULT RefusalOf(UINT message)
{
    // Requests that answer with a column index need -1 as their refusal, because 0 would read as
    // the first column. The others answer a success flag.
    switch (message)
    {
    case HDM_INSERTITEMA:
    case HDM_INSERTITEMW:
    case HDM_HITTEST: return -1;
    default: return FALSE;
    }
}
} // namespace

// WindowProc refuses the messages listed here when their lParam is null, unless it exempts them by
// name. A message added to the list comes under that check too.
BOOL CODHeaderCtrl::CarriesPointer(UINT message) const
{
    switch (message)
    {
    case HDM_GETITEMA:
    case HDM_GETITEMW:
    case HDM_SETITEMA:
    case HDM_SETITEMW:
    case HDM_INSERTITEMA:
    case HDM_INSERTITEMW:
    case HDM_LAYOUT:
    case HDM_HITTEST:
    case HDM_GETITEMRECT:
    case HDM_GETORDERARRAY:
    case HDM_SETORDERARRAY:
    case HDM_FIRST + 25: // HDM_GETITEMDROPDOWNRECT (newer systems)
    case HDM_FIRST + 26: // HDM_GETOVERFLOWRECT
    case HDM_SETIMAGELIST: // an image list handle is the list's address
        return TRUE;
    default: return CHeaderCtrl::CarriesPointer(message);
    }
}

// The system header keeps the items; the extension records follow its inserts and deletes.
LRESULT CODHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Done before the message is handled, because the mouse handlers below often return without
    // calling the system header, and the tooltip must see the movement and the clicks all the
    // same.
    if (m_hTip && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        TrackToolTip(message, wParam, lParam);
    // Only a call of this thread gets here with a pointer (CarriesPointer): the system header
    // writes through it unchecked, so a null one (all but the image list's) is refused, and the
    // layout record must hold both of its own.
    if (CarriesPointer(message) && message != WM_NOTIFY && message != HDM_SETIMAGELIST &&
        (lParam == 0 ||
         (message == HDM_LAYOUT && (reinterpret_cast<HDLAYOUT*>(lParam)->prc == NULL ||
                                    reinterpret_cast<HDLAYOUT*>(lParam)->pwpos == NULL))))
    {
        g_Log.Log("【CODHeaderCtrl::WindowProc】message 0x%04X without its record refused", message);
        return RefusalOf(message);
    }
    switch (message)
    {
    case WM_CREATE:
    {
        LRESULT r = CHeaderCtrl::WindowProc(message, wParam, lParam);
        // An answer of -1 means the window is refused and about to be destroyed, so it gets no
        // images and no mark.
        if (r != -1)
            InitWindow();
        return r;
    }
    case WM_DESTROY:
        DestroyDropMarker();
        DestroyDragWnd();
        if (m_hTip && ::IsWindow(m_hTip))
            ::DestroyWindow(m_hTip);
        // Clearing the handle stops the relaying of mouse messages to a dead window and lets
        // EnableToolTips create a new one if this object gets another window.
        m_hTip = NULL;
        m_nTipItem = -1;
        break;
    case HDM_INSERTITEMA:
    case HDM_INSERTITEMW:
    {
        LRESULT r = CHeaderCtrl::WindowProc(message, wParam, lParam);
        // The answer, not the requested index, is where the column went. With 3 columns, an insert
        // at 99 answers 3, and 3 <= 3 appends the record at the end. A failed insert answers -1
        // and adds no record.
        if (r >= 0 && static_cast<size_t>(r) <= m_ex.size())
            m_ex.insert(m_ex.begin() + r, ODHeaderItemEx());
        return r;
    }
    case HDM_DELETEITEM:
    {
        int index = static_cast<int>(wParam);
        // Out-of-range indexes leave the records alone and are still passed on, so the system
        // header gives the answer. A wParam of 0xFFFFFFFF becomes -1 here and is caught by the
        // first test.
        if (index >= 0 && index < static_cast<int>(m_ex.size()))
            m_ex.erase(m_ex.begin() + index);
        return CHeaderCtrl::WindowProc(message, wParam, lParam);
    }
    case HDM_SETIMAGELIST:
    {
        LRESULT r = CHeaderCtrl::WindowProc(message, wParam, lParam);
        int cx = 0, cy = 0;
        HIMAGELIST list = reinterpret_cast<HIMAGELIST>(lParam);
        IMAGEINFO info = {};
        // The size is taken from the first image's rectangle. A list that is still empty has no
        // image to measure, so its nominal icon size is used, and a null list gives 0 by 0.
        if (list && ImageList_GetImageCount(list) > 0 && ImageList_GetImageInfo(list, 0, &info))
        {
            cx = info.rcImage.right - info.rcImage.left;
            cy = info.rcImage.bottom - info.rcImage.top;
        }
        else if (list)
            ImageList_GetIconSize(list, &cx, &cy);
        m_szImage.cx = cx;
        m_szImage.cy = cy;
        if (m_hWnd)
            Invalidate(FALSE);
        return r;
    }
    case WM_SETFONT:
        // The caller may delete its font as soon as this returns: the header (and the system
        // header's own layout) uses a copy.
        CopyFont(reinterpret_cast<HFONT>(wParam));
        // The system header receives the copy's handle, so a later WM_GETFONT answers with our
        // font and not with the caller's, which may be gone by then.
        return CHeaderCtrl::WindowProc(message, reinterpret_cast<WPARAM>(m_hFont), lParam);
    case WM_CANCELMODE:
    {
        LRESULT r = CHeaderCtrl::WindowProc(message, wParam, lParam);
        // If the base call has released the capture, OnCaptureChanged has already reset the drag
        // and this returns at once.
        CancelDrag();
        return r;
    }
    case WM_SYSCOLORCHANGE:
        // The text and divider colours stay as they are, since they come from the skin or the
        // owner and not from the system colours.
        RestoreDefaultColors();
        Invalidate(TRUE);
        break;
    case HDM_LAYOUT:
    {
        HDLAYOUT* layout = reinterpret_cast<HDLAYOUT*>(lParam); // both pointers checked above
        // Widened before the system header computes the layout, so the header comes out two border
        // widths wider than the space offered: with a border of 1, a right edge of 300 becomes
        // 302.
        if (m_bStaticBorder)
            layout->prc->right += 2 * ::GetSystemMetrics(SM_CXBORDER);
        LRESULT r = CHeaderCtrl::WindowProc(message, wParam, lParam);
        if (r && m_nFixedHeight >= 0)
        {
            // The system header has already moved the top of the remaining area down by its own
            // height. With a system height of 20 and a fixed height of 26, a top of 20 becomes 20
            // + 26 - 20 = 26, and the header gets 26 as well.
            layout->prc->top += m_nFixedHeight - layout->pwpos->cy;
            layout->pwpos->cy = m_nFixedHeight;
        }
        // Skipped while a divider is being dragged, because refitting all columns would fight the
        // width the user is setting. OnLButtonUp refits once the drag is over.
        if (r && m_bAutoFit && m_nTracking < 0)
            FitColumns(-1);
        return r;
    }
    case HDM_SETHOTDIVIDER:
        // With a non-zero wParam, lParam packs a point. The casts to short keep negative
        // coordinates: a packed 0xFFFB is -5, where an unsigned reading would give 65531.
        if (wParam)
        {
            POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            return SetHotDividerByPoint(pt);
        }
        // Otherwise lParam is the order position itself, and -1 hides the marker. Neither form is
        // passed on, so our marker window takes the place of the system header's own highlight.
        return SetHotDivider(static_cast<int>(lParam));
    default: break;
    }
    return CHeaderCtrl::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Extension records and settings

BOOL CODHeaderCtrl::SetProperty(int property, INT_PTR value)
{
    switch (property)
    {
    case 1: m_nSpacing = static_cast<int>(value); break;
    case 2:
        // Width in the low word and height in the high word: 0x000A0008 gives an arrow 8 wide and
        // 10 high.
        m_nArrowW = LOWORD(value);
        m_nArrowH = HIWORD(value);
        break;
    case 3: m_bStaticBorder = value != 0; break;
    case 4: m_nNoDropCursor = static_cast<UINT>(value); break;
    // The window is not owned here. It may be destroyed at any time, which is why the start of a
    // drag tests it with IsWindow before using it.
    case 5: m_hDropTarget = reinterpret_cast<HWND>(value); break;
    case 6: EnableToolTips(value != 0); break;
    case 7:
        m_bAutoFit = value != 0;
        // Any non-zero value turns fitting on, but only 1 fits the columns at once. With another
        // value they keep their widths until the next layout or the end of a divider drag.
        if (value == 1)
            FitColumns(-1);
        break;
    default: return FALSE;
    }
    if (m_hWnd)
        Invalidate(TRUE);
    return TRUE;
}

BOOL CODHeaderCtrl::GetItemEx(int index, ODHeaderItemEx* ex) const
{
    if (!ex || index < 0 || index >= static_cast<int>(m_ex.size()))
        return FALSE;
    *ex = m_ex[index];
    return TRUE;
}

// Replaces the record and leaves the column's width alone. SetItemEx builds on it and applies the
// new limits too.
BOOL CODHeaderCtrl::StoreItemEx(int index, const ODHeaderItemEx* ex)
{
    if (!ex || index < 0 || index >= static_cast<int>(m_ex.size()))
        return FALSE;
    m_ex[index] = *ex;
    return TRUE;
}

// The index must be valid, as it is not checked here. A fixed column 120 wide gets 120 for both
// limits, so code that moves widths between the limits cannot change it. A maxWidth of 0 gives
// kMaxWidth as the upper limit.
void CODHeaderCtrl::GetWidthLimits(int index, int width, int* lo, int* hi) const
{
    const ODHeaderItemEx& ex = m_ex[index];
    if (ex.flags & ODHIX_FIXED)
    {
        *lo = *hi = width;
        return;
    }
    *lo = ex.minWidth;
    *hi = ex.maxWidth > 0 ? ex.maxWidth : kMaxWidth;
}

// Leaves a fixed column's width untouched and sets no upper bound when maxWidth is 0. With limits
// 50 and 200, a width of 30 becomes 50 and 250 becomes 200. The maximum is applied last, so it
// wins if the two limits contradict each other.
void CODHeaderCtrl::ClampWidth(int index, int* width) const
{
    const ODHeaderItemEx& ex = m_ex[index];
    if (ex.flags & ODHIX_FIXED)
        return;
    if (*width < ex.minWidth)
        *width = ex.minWidth;
    if (ex.maxWidth > 0 && *width > ex.maxWidth)
        *width = ex.maxWidth;
}

BOOL CODHeaderCtrl::SetItemEx(int index, const ODHeaderItemEx* ex)
{
    // Must come first: GetAutoWidth and ClampWidth below read the record back from m_ex and have
    // to see the new flags and limits.
    if (!StoreItemEx(index, ex))
        return FALSE;
    HDITEMA item = {};
    item.mask = HDI_WIDTH;
    // The record is stored by now, so the call counts as done even when the width cannot be read.
    if (!GetItem(index, &item))
        return TRUE;
    int width = item.cxy;
    // The width is measured once, at this call. A later change of the column's text does not
    // measure it again.
    if (ex->flags & ODHIX_AUTOWIDTH)
        width = GetAutoWidth(index);
    ClampWidth(index, &width);
    // Setting an unchanged width would send the parent needless item-change notifications.
    if (width != item.cxy)
    {
        item.cxy = width;
        SetItem(index, &item);
    }
    return TRUE;
}

UINT32 CODHeaderCtrl::GetItemExFlags(int index) const
{
    return index >= 0 && index < static_cast<int>(m_ex.size()) ? m_ex[index].flags : 0;
}

// Changes the flags alone. Unlike SetItemEx it does not measure or clamp the width, so an
// auto-width flag set here has no effect on the current width.
BOOL CODHeaderCtrl::SetItemExFlags(int index, UINT32 flags)
{
    if (index < 0 || index >= static_cast<int>(m_ex.size()))
        return FALSE;
    m_ex[index].flags = flags;
    return TRUE;
}

UINT32 CODHeaderCtrl::GetItemExData(int index) const
{
    return index >= 0 && index < static_cast<int>(m_ex.size()) ? m_ex[index].extra1 : 0;
}

// The column is an item index, not an order position, so the arrow stays with its column when the
// user rearranges the header. An index of -1 shows no arrow.
void CODHeaderCtrl::SetSortColumn(int column, BOOL ascending)
{
    m_nSortColumn = column;
    m_bAscending = ascending;
    if (m_hWnd)
        Invalidate(TRUE);
}

int CODHeaderCtrl::GetSortColumn(BOOL* ascending) const
{
    if (ascending)
        *ascending = m_bAscending;
    return m_nSortColumn;
}

void CODHeaderCtrl::EnableSortArrow(BOOL enable, BOOL redraw)
{
    m_bSortArrow = enable;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

// Without a window the answer is the fixed height, or -1 if none is set.
int CODHeaderCtrl::GetHeight() const
{
    if (m_nFixedHeight >= 0 || !m_hWnd)
        return m_nFixedHeight;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    return r.bottom - r.top;
}

COLORREF CODHeaderCtrl::SetTextColor(COLORREF color, BOOL redraw)
{
    COLORREF old = m_crText;
    m_crText = color;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
    return old;
}

// A dark colour of CLR_NONE switches off both lines of the divider, since Paint tests only that
// one before drawing the pair.
void CODHeaderCtrl::SetDividerColors(COLORREF dark, COLORREF light, BOOL redraw)
{
    m_crDark = dark;
    m_crLight = light;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

// The header keeps a copy in every case. With owns set the caller hands its bitmap over and it is
// deleted once copied; otherwise the caller must still delete it. A NULL bitmap removes the image.
void CODHeaderCtrl::SetBkImage(BOOL owns, HBITMAP bitmap, int drawMode, BOOL redraw)
{
    if (m_hBkImage)
        ::DeleteObject(m_hBkImage);
    m_hBkImage = bitmap ? static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0)) : NULL;
    if (owns && bitmap)
        ::DeleteObject(bitmap);
    m_nBkDrawMode = drawMode;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

BOOL CODHeaderCtrl::SetBkImageFromBitmapId(UINT id, int drawMode, BOOL redraw)
{
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(ODGetResourceHandle(), MAKEINTRESOURCEA(id),
                                                       IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
    {
        g_Log.Log("【CODHeaderCtrl::SetBkImage】位图%u载入失败", id);
        return FALSE;
    }
    // TRUE hands over the bitmap just loaded, so it is not leaked. On the failure path above, the
    // current background stays as it was.
    SetBkImage(TRUE, bitmap, drawMode, redraw);
    return TRUE;
}

BOOL CODHeaderCtrl::SetBkImageFromResource(UINT id, const char* typeName, int kind, WORD language,
                                           int drawMode, BOOL redraw)
{
    // A null type name means that kind selects the resource type. If that gives no name either,
    // the load counts as failed.
    if (!typeName)
        typeName = ODGetResTypeName(kind);
    HBITMAP bitmap =
        typeName ? LoadImageBitmap(ODGetResourceHandle(), MAKEINTRESOURCEA(id), typeName, language)
                 : NULL;
    if (!bitmap)
    {
        g_Log.Log("【CODHeaderCtrl::SetBkImage】图片资源%u载入失败", id);
        return FALSE;
    }
    SetBkImage(TRUE, bitmap, drawMode, redraw);
    return TRUE;
}

BOOL CODHeaderCtrl::SetBkImageFromFile(const char* path, int drawMode, BOOL redraw)
{
    HBITMAP bitmap = path && *path ? LoadImageBitmap(NULL, path, NULL, 0) : NULL;
    if (!bitmap)
    {
        g_Log.Log("【CODHeaderCtrl::SetBkImage】图片文件\"%.200s\"载入失败", path ? path : "");
        return FALSE;
    }
    SetBkImage(TRUE, bitmap, drawMode, redraw);
    return TRUE;
}

// Ownership follows the same rule as in SetBkImage: the header keeps a copy, and owns decides
// whether the source is deleted.
void CODHeaderCtrl::SetLeftShadowImage(BOOL owns, HBITMAP bitmap, BOOL redraw)
{
    if (m_hLeftShadow)
        ::DeleteObject(m_hLeftShadow);
    m_hLeftShadow =
        bitmap ? static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0)) : NULL;
    if (owns && bitmap)
        ::DeleteObject(bitmap);
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

// Adds up the parts, each followed by the spacing, after one leading spacing. With spacing 6, a
// 16-pixel image, an 8-pixel arrow and text 40 wide this gives 6 + 22 + 14 + 46 = 88. Limits are
// not applied here; SetItemEx clamps the result.
int CODHeaderCtrl::GetAutoWidth(int index)
{
    // Text beyond 79 characters is cut off by this buffer and does not count towards the width.
    char text[80] = "";
    HDITEMA item = {};
    item.mask = HDI_FORMAT | HDI_TEXT | HDI_BITMAP;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    if (index < 0 || index >= static_cast<int>(m_ex.size()) || !GetItem(index, &item))
        return 0;
    int w = m_nSpacing;
    if (item.fmt & HDF_IMAGE)
        w += m_szImage.cx + m_nSpacing;
    BITMAP bm = {};
    if ((item.fmt & HDF_BITMAP) && item.hbm && ::GetObject(item.hbm, sizeof(bm), &bm))
        w += bm.bmWidth + m_nSpacing;
    // Room is reserved by the flag, whether or not the column is sorted at the moment, so the text
    // keeps its place when the sort moves here.
    if (m_ex[index].flags & ODHIX_AUTOARROW)
        w += m_nArrowW + m_nSpacing;
    if ((item.fmt & HDF_STRING) && text[0])
    {
        HDC dc = ::GetDC(m_hWnd);
        // A fresh window DC holds the system font, so without this the text would be measured in a
        // different font from the one Paint uses.
        HGDIOBJ old = ::SelectObject(dc, m_hFont);
        SIZE sz = {};
        ::GetTextExtentPoint32A(dc, text, lstrlenA(text), &sz);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        w += sz.cx + m_nSpacing;
    }
    return w;
}

// Shares the parent's client width among the columns in proportion to their present widths, within
// their limits. The parameter is an item index: that column and those to its left keep their
// widths. With -1 all columns take part.
void CODHeaderCtrl::FitColumns(int fixed)
{
    int count = GetItemCount();
    if (count <= 0 || !GetParent())
        return;
    std::vector<int> order(count);
    GetOrderArray(order.data(), count);
    int fixedOrder = -1;
    for (int i = 0; i < count; ++i)
        if (order[i] == fixed)
            fixedOrder = i;
    // Nothing lies right of the last column to take up the difference, so in that case every
    // column is refitted, including the one just dragged.
    if (fixedOrder == count - 1)
        fixedOrder = -1;
    std::vector<int> idx, w, mn, mx;
    long sumW = 0, sumMin = 0;
    for (int i = fixedOrder + 1; i < count; ++i)
    {
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        GetItem(order[i], &item);
        int lo = 0, hi = 0;
        // A fixed column returns its own width as both limits, so it takes part in the sums but
        // comes out unchanged.
        GetWidthLimits(order[i], item.cxy, &lo, &hi);
        idx.push_back(order[i]);
        w.push_back(item.cxy);
        mn.push_back(lo);
        mx.push_back(hi);
        sumW += item.cxy;
        sumMin += lo;
    }
    RECT client;
    ::GetClientRect(::GetParent(m_hWnd), &client);
    if (client.right <= 0)
        return;
    // The columns cannot shrink below their minimums, so a narrow parent gives a header wider than
    // itself: with a client width of 200 and minimums adding up to 260, the target is 260.
    long target = client.right > sumMin ? client.right : sumMin;
    if (fixedOrder >= 0)
    {
        RECT r;
        GetItemRect(order[fixedOrder], &r);
        // What the untouched columns occupy is taken off: with a client width of 600 and a right
        // edge at 200, the others share 400.
        target -= r.right;
    }
    // Keeps the division below valid when all the columns have zero width.
    if (sumW < 1)
        sumW = 1;
    long sum = 0;
    for (size_t i = 0; i < idx.size(); ++i)
    {
        // Multiplied before dividing, to lose less in rounding. Widths 100, 200 and 100 with a
        // target of 800 become 200, 400 and 200; each is then held within its limits, so the sum
        // may miss the target.
        long v = static_cast<long>(w[i]) * target / sumW;
        v = v < mn[i] ? mn[i] : (v > mx[i] ? mx[i] : v);
        w[i] = static_cast<int>(v);
        sum += v;
    }
    // Spreads the remainder one pixel at a time from the left. Three columns of 100 with a target
    // of 400 come out at 133 each, sum 399, and the first gets the missing pixel. A round that
    // changes nothing means every column is at its limit, and the loop ends short of the target.
    BOOL changed = TRUE;
    while (sum != target && changed)
    {
        changed = FALSE;
        for (size_t i = 0; i < idx.size() && sum != target; ++i)
        {
            if (sum < target && w[i] < mx[i])
            {
                ++w[i];
                ++sum;
                changed = TRUE;
            }
            else if (sum > target && w[i] > mn[i])
            {
                --w[i];
                --sum;
                changed = TRUE;
            }
        }
    }
    m_bFitting = TRUE;
    for (size_t i = 0; i < idx.size(); ++i)
    {
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        item.cxy = w[i];
        SetItem(idx[i], &item);
    }
    m_bFitting = FALSE;
}

// ---------------------------------------------------------------------------------------------
// Painting

void CODHeaderCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT client, clip;
    ::GetClientRect(m_hWnd, &client);
    // An empty clip box means there is nothing to draw, but EndPaint still runs: without it the
    // window would stay invalid and be asked to paint again and again.
    if (::GetClipBox(hdc, &clip) != ERROR && !::IsRectEmpty(&clip))
    {
        if (m_bDoubleBuffer)
        {
            CODMemDC mem(CDC::FromHandle(hdc));
            if (mem.GetSafeHdc())
                Paint(mem.GetSafeHdc(), client);
        }
        else
            Paint(hdc, client);
    }
    ::EndPaint(m_hWnd, &ps);
}

// Claims the erasing as done. Paint covers the whole client area itself, and a separate erase
// before it would flicker.
BOOL CODHeaderCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// An opaque ExtTextOut without text fills the rectangle with the current background colour, which
// saves making a brush.
void CODHeaderCtrl::PaintBackground(HDC hdc, const RECT& rect)
{
    if (m_hBkImage)
        ODDrawBitmap(CDC::FromHandle(hdc), &rect, m_hBkImage, m_nBkDrawMode);
    else
    {
        ::SetBkColor(hdc, m_crBk);
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rect, NULL, 0, NULL);
    }
    if (m_hLeftShadow)
    {
        BITMAP bm = {};
        ::GetObject(m_hLeftShadow, sizeof(bm), &bm);
        // The shadow is placed at the top left in its own size, over the background and under the
        // column contents that Paint draws next.
        RECT r = {rect.left, rect.top, rect.left + bm.bmWidth, rect.top + bm.bmHeight};
        ODDrawBitmap(CDC::FromHandle(hdc), &r, m_hLeftShadow, 1);
    }
}

void CODHeaderCtrl::Paint(HDC hdc, const RECT& client)
{
    PaintBackground(hdc, client);
    HGDIOBJ oldFont = ::SelectObject(hdc, m_hFont);
    ::SetBkColor(hdc, m_crBk);
    ::SetTextColor(hdc, m_crText);
    int count = GetItemCount();
    // At least one element, so the vector's data pointer is valid even for a header without
    // columns.
    std::vector<int> order(count > 0 ? count : 1);
    if (count > 0)
        GetOrderArray(order.data(), count);
    CDC* dc = CDC::FromHandle(hdc);
    for (int i = 0; i < count; ++i)
    {
        int index = order[i];
        RECT r;
        if (!GetItemRect(index, &r))
            continue;
        char text[260] = "";
        HDITEMA item = {};
        item.mask = HDI_FORMAT | HDI_TEXT | HDI_WIDTH | HDI_IMAGE | HDI_BITMAP | HDI_LPARAM;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        GetItem(index, &item);
        if (item.fmt & HDF_OWNERDRAW)
        {
            DRAWITEMSTRUCT dis = {};
            dis.CtlType = ODT_HEADER;
            dis.CtlID = ::GetDlgCtrlID(m_hWnd);
            dis.itemID = index;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.hwndItem = m_hWnd;
            dis.hDC = hdc;
            dis.rcItem = r;
            dis.itemData = item.lParam;
            // Owner-drawn columns go to this object's own virtual method; the parent gets no
            // WM_DRAWITEM from here.
            DrawItem(&dis);
        }
        else
        {
            RECT inner = r;
            inner.left += m_nSpacing;
            inner.right -= m_nSpacing;
            DrawItem(dc, inner, &item, index == m_nSortColumn, m_bAscending);
        }
        if (m_crDark != CLR_NONE)
        {
            // With a right edge of 100 the dark line is drawn at x 99 and the light one at x 100,
            // already inside the next column. It survives because columns are drawn without
            // filling their background again.
            RECT d = {r.right - 1, r.top + 2, r.right, r.bottom - 2};
            ::SetBkColor(hdc, m_crDark);
            ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &d, NULL, 0, NULL);
            ::OffsetRect(&d, 1, 0);
            ::SetBkColor(hdc, m_crLight);
            ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &d, NULL, 0, NULL);
        }
    }
    ::SelectObject(hdc, oldFont);
}

void CODHeaderCtrl::DrawArrow(HDC hdc, int x, int top, int bottom, BOOL ascending)
{
    // Centres the arrow vertically: between 0 and 20 with a height of 8, y is 0 + (20 - 8 - 0 - 1)
    // / 2 = 5.
    int y = top + (bottom - m_nArrowH - top - 1) / 2;
    HPEN light = ::CreatePen(PS_SOLID, 1, m_crArrowLight);
    HPEN shadow = ::CreatePen(PS_SOLID, 1, m_crArrowShadow);
    // The previous pen is kept so that it can be selected again before the two pens are deleted,
    // as GDI objects must not be deleted while selected.
    HGDIOBJ old = ::SelectObject(hdc, light);
    int w = m_nArrowW, h = m_nArrowH;
    if (ascending)
    {
        ::MoveToEx(hdc, x + w / 2, y, NULL);
        ::LineTo(hdc, x + w, y + h);
        ::LineTo(hdc, x, y + h);
        ::SelectObject(hdc, shadow);
        ::MoveToEx(hdc, x, y + h, NULL);
        ::LineTo(hdc, x + w / 2, y);
    }
    else
    {
        ::MoveToEx(hdc, x + w / 2, y + h, NULL);
        ::LineTo(hdc, x + w, y);
        ::SelectObject(hdc, shadow);
        ::LineTo(hdc, x, y);
        ::LineTo(hdc, x + w / 2, y + h);
    }
    ::SelectObject(hdc, old);
    ::DeleteObject(light);
    ::DeleteObject(shadow);
}

// Empty on purpose of use: an owner-drawn column shows just the background and its divider unless
// a derived class overrides this.
void CODHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT)
{
}

// The list is asked for at each drawing, because the header stores just the image size. An image
// taller than the space gets a negative offset and sticks out evenly at top and bottom.
void CODHeaderCtrl::DrawImage(HDC hdc, int image, const RECT& space)
{
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(::SendMessageA(m_hWnd, HDM_GETIMAGELIST, 0, 0));
    int w = space.right - space.left;
    if (!list || w < 1)
        return;
    int cx = m_szImage.cx < w ? m_szImage.cx : w; // clipped to the space
    int y = space.top + (space.bottom - space.top - m_szImage.cy) / 2;
    ImageList_DrawEx(list, image, hdc, space.left, y, cx, m_szImage.cy, CLR_NONE, CLR_DEFAULT,
                     ILD_TRANSPARENT);
}

void CODHeaderCtrl::DrawBitmapAt(HDC hdc, HBITMAP bitmap, SIZE size, int x, const RECT& space)
{
    int y = space.top + (space.bottom - space.top - size.cy) / 2;
    RECT r = {x, y, x + size.cx, y + size.cy};
    ODDrawBitmap(CDC::FromHandle(hdc), &r, bitmap, 1);
}

// Elements are separated by the spacing and centred vertically; what has no room is left out
// (the image is clipped instead).
void CODHeaderCtrl::DrawItem(CDC* dc, RECT rect, HDITEMA* item, BOOL sort, BOOL ascending)
{
    HDC hdc = dc->GetSafeHdc();
    ::SetBkMode(hdc, TRANSPARENT);
    const int sp = m_nSpacing;
    int align = item->fmt & HDF_JUSTIFYMASK;
    BOOL wantImage = (item->fmt & HDF_IMAGE) != 0;
    // Kept apart from wantImage: a column may ask for an image that cannot be shown, and
    // left-aligned columns treat that case differently from one that asks for none.
    BOOL hasImage = wantImage && (item->mask & HDI_IMAGE) && item->iImage >= 0 &&
                    m_szImage.cx > 0 && ::SendMessageA(m_hWnd, HDM_GETIMAGELIST, 0, 0);
    HBITMAP bmp = (item->fmt & HDF_BITMAP) && (item->mask & HDI_BITMAP) ? item->hbm : NULL;
    SIZE bmSize = {0, 0};
    BITMAP bm = {};
    if (bmp && ::GetObject(bmp, sizeof(bm), &bm))
    {
        bmSize.cx = bm.bmWidth;
        bmSize.cy = bm.bmHeight;
    }
    else
        bmp = NULL;
    BOOL arrow = sort && m_bSortArrow;
    // LPSTR_TEXTCALLBACK is a marker value and not an address, so it must be ruled out before the
    // first character is read.
    const char* text = (item->fmt & HDF_STRING) && item->pszText &&
                               item->pszText != LPSTR_TEXTCALLBACKA && item->pszText[0]
                           ? item->pszText
                           : NULL;
    // The room still free. Each element takes its part from one end, so what is placed first has
    // priority when the column is narrow.
    RECT space = rect;
    auto width = [&space]() { return space.right - space.left; };
    // Takes the image's place at the left of the space; FALSE when it could not be drawn.
    auto placeImage = [&]() -> BOOL
    {
        if (!wantImage)
            return TRUE;
        if (!hasImage || width() < 1)
            return FALSE;
        DrawImage(hdc, item->iImage, space);
        // Moves on by the full image width even if the image was clipped. In a space from 0 to 10,
        // a 16-pixel image with spacing 6 leaves a left edge of 22, so the width is negative and
        // whatever follows is left out.
        space.left += m_szImage.cx + sp;
        return TRUE;
    };
    auto placeBitmapRight = [&]()
    {
        if (bmp && width() >= bmSize.cx)
        {
            DrawBitmapAt(hdc, bmp, bmSize, space.right - bmSize.cx, space);
            space.right -= bmSize.cx + sp;
        }
    };
    auto textWidth = [&](const RECT& r)
    {
        if (!text || r.right <= r.left)
            return 0;
        RECT m = r;
        ::DrawTextA(hdc, text, -1, &m, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        int tw = m.right - m.left;
        return tw < r.right - r.left ? tw : static_cast<int>(r.right - r.left);
    };
    auto drawText = [&](RECT r, UINT how)
    {
        if (text && r.right > r.left)
            ::DrawTextA(hdc, text, -1, &r,
                        DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | how);
    };
    if (align == HDF_RIGHT)
    {
        // In a right-aligned column the bitmap stands at the far left, before the image, unless
        // HDF_BITMAP_ON_RIGHT moves it to the right edge. The arrow comes next from the right, and
        // the text ends just before it.
        if (bmp && !(item->fmt & HDF_BITMAP_ON_RIGHT) && width() >= bmSize.cx)
        {
            DrawBitmapAt(hdc, bmp, bmSize, space.left, space);
            space.left += bmSize.cx + sp;
        }
        placeImage();
        if (item->fmt & HDF_BITMAP_ON_RIGHT)
            placeBitmapRight();
        if (arrow && width() >= m_nArrowW)
        {
            DrawArrow(hdc, space.right - m_nArrowW, space.top, space.bottom, ascending);
            space.right -= m_nArrowW + sp;
        }
        drawText(space, DT_RIGHT);
    }
    else if (align == HDF_CENTER)
    {
        // The result is ignored here and in the right-aligned case: the text is shown even if the
        // image cannot be.
        placeImage();
        placeBitmapRight();
        if (arrow && width() >= m_nArrowW)
        {
            DrawArrow(hdc, space.right - m_nArrowW, space.top, space.bottom, ascending);
            space.right -= m_nArrowW + sp;
        }
        drawText(space, DT_CENTER);
    }
    else
    {
        if (!placeImage())
            return; // a column that should show an image it cannot show shows nothing
        RECT textSpace = space;
        // The arrow's room is held back before the text is laid out, so long text ends in an
        // ellipsis and does not push the arrow out. In a space of 100 with an 8-pixel arrow and
        // spacing 6, the text gets 86; text 40 wide puts the arrow at 46.
        if (arrow)
            textSpace.right -= m_nArrowW + sp;
        int tw = textWidth(textSpace);
        drawText(textSpace, DT_LEFT);
        space.left += tw > 0 ? tw + sp : 0;
        if (arrow && width() >= m_nArrowW)
        {
            DrawArrow(hdc, space.left, space.top, space.bottom, ascending);
            space.left += m_nArrowW + sp;
        }
        placeBitmapRight();
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse: divider tracking inside the column's limits and our own column drag and drop

LRESULT CODHeaderCtrl::SendHeaderNotify(UINT code, int item, int button, int width)
{
    // Builds the notification a parent expects from a system header and returns its answer.
    // Without a parent the answer is 0, which the callers read as consent.
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return 0;
    char text[80] = "";
    HDITEMA hdi = {};
    hdi.mask = HDI_WIDTH | HDI_FORMAT | HDI_TEXT | HDI_ORDER | HDI_LPARAM;
    hdi.pszText = text;
    hdi.cchTextMax = sizeof(text);
    GetItem(item, &hdi);
    // During a divider drag the parent is told the width the column is about to get, while GetItem
    // still gives the old one. A negative width means "report the current one".
    if (width >= 0)
        hdi.cxy = width;
    NMHEADERA nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = ::GetDlgCtrlID(m_hWnd);
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iButton = button;
    // Points at locals of this call, so the parent must copy what it wants to keep before it
    // returns.
    nm.pitem = &hdi;
    return ::SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// A press on a column is not passed to the system header, which would otherwise start tracking of
// its own beside ours. A press elsewhere goes to it unchanged.
void CODHeaderCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    UINT flags = 0;
    POINT pt = {point.x, point.y};
    int item = HitTest(pt, &flags);
    m_ptDown = pt;
    if (item < 0 || item >= static_cast<int>(m_ex.size()))
    {
        Default();
        return;
    }
    if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))
    {
        if (m_ex[item].flags & ODHIX_FIXED)
            return; // a fixed column's divider does not move
        RECT r;
        GetItemRect(item, &r);
        int lo = 0, hi = 0;
        GetWidthLimits(item, r.right - r.left, &lo, &hi);
        if (m_bAutoFit)
        {
            // The columns right of this one must still fit the client width between their
            // own minimums and maximums.
            int count = GetItemCount();
            std::vector<int> order(count);
            GetOrderArray(order.data(), count);
            HDITEMA o = {};
            o.mask = HDI_ORDER;
            GetItem(item, &o);
            long sumMin = 0, sumMax = 0;
            BOOL any = FALSE;
            // Starts at the next order position, since columns to the left are not affected by
            // this divider.
            for (int i = o.iOrder + 1; i < count; ++i)
            {
                HDITEMA w = {};
                w.mask = HDI_WIDTH;
                GetItem(order[i], &w);
                int rlo = 0, rhi = 0;
                GetWidthLimits(order[i], w.cxy, &rlo, &rhi);
                sumMin += rlo;
                sumMax += rhi;
                any = TRUE;
            }
            if (any)
            {
                RECT client;
                ::GetClientRect(::GetParent(m_hWnd) ? ::GetParent(m_hWnd) : m_hWnd, &client);
                // The extremes that still let the right-hand columns fill the client width. With a
                // width of 600, this column starting at 200, and minimums of 100 and maximums of
                // 300 to its right, it may be at most 301 and at least 101 wide.
                long maxW = client.right - sumMin + 1 - r.left;
                long minW = client.right - sumMax + 1 - r.left;
                if (hi > maxW)
                    hi = static_cast<int>(maxW);
                if (lo < minW)
                    lo = static_cast<int>(minW);
                // When the limits contradict each other the lower one wins, and the divider cannot
                // move at all.
                if (hi < lo)
                    hi = lo;
            }
        }
        // The parent hears of the drag as from the system header, and may refuse it.
        if (SendHeaderNotify(HDN_BEGINTRACKA, item, 0))
            return;
        // Set after the parent has agreed, so a refusal leaves no tracking state behind.
        m_nTrackMin = lo;
        m_nTrackMax = hi;
        m_nTracking = item;
        m_nTrackStart = r.left;
        RECT clip;
        ::GetWindowRect(::GetDesktopWindow(), &clip);
        // The cursor is confined to the horizontal range in which the width stays within its
        // limits, while vertically it may go anywhere on the desktop. The right edge gets one more
        // pixel because a clip rectangle excludes it.
        POINT left = {r.left + lo, 0}, right = {r.left + hi, 0};
        ClientToScreen(&left);
        ClientToScreen(&right);
        clip.left = left.x;
        clip.right = right.x + 1;
        // Remembered so that a clip is lifted later only if it was set here.
        m_bCursorClipped = ::ClipCursor(&clip);
        SetCapture();
        return;
    }
    // Whether this becomes a click or a drag is still open: OnMouseMove decides it by distance,
    // and EndDrag treats a press that never became a drag as a click.
    m_nPressed = item;
    SetCapture();
    RECT r;
    GetItemRect(item, &r);
    InvalidateRect(&r, FALSE);
    (void)nFlags;
}

void CODHeaderCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    POINT pt = {point.x, point.y};
    if (m_nTracking >= 0)
    {
        // Measured from the column's left edge and not from where the button went down, so the
        // divider jumps to the pointer on the first move.
        int width = pt.x - m_nTrackStart;
        // Clamped even though the cursor is confined, since ClipCursor may have failed. The test
        // for zero below catches limits that auto-fit has pushed below it.
        if (width < m_nTrackMin)
            width = m_nTrackMin;
        if (width > m_nTrackMax)
            width = m_nTrackMax;
        if (width < 0)
            width = 0;
        SendHeaderNotify(HDN_TRACKA, m_nTracking, 0, width);
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        GetItem(m_nTracking, &item);
        if (item.cxy != width)
        {
            item.cxy = width;
            SetItem(m_nTracking, &item);
            // The columns to the right shift along with this divider, so the whole header is
            // redrawn.
            Invalidate(FALSE);
        }
        return;
    }
    if (m_nPressed < 0 || !(nFlags & MK_LBUTTON))
    {
        Default();
        return;
    }
    if (!m_bDragging)
    {
        // Small movements still count as a click: with a system drag distance of 4, a move of 4
        // pixels starts nothing and 5 starts the drag. Without HDS_DRAGDROP no drag begins at all.
        if (!(GetStyle() & HDS_DRAGDROP) ||
            (abs(pt.x - m_ptDown.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
             abs(pt.y - m_ptDown.y) <= ::GetSystemMetrics(SM_CYDRAG)))
            return;
        // A non-zero answer from the parent: drag without the floating copy.
        m_bDragNoWindow = SendHeaderNotify(HDN_BEGINDRAG, m_nPressed, 1) != 0;
        if (!m_bDragNoWindow)
        {
            RECT r;
            GetItemRect(m_nPressed, &r);
            ClientToScreen(&r);
            char text[80] = "";
            HDITEMA hdi = {};
            hdi.mask = HDI_FORMAT | HDI_TEXT | HDI_IMAGE | HDI_BITMAP | HDI_LPARAM | HDI_WIDTH;
            hdi.pszText = text;
            hdi.cchTextMax = sizeof(text);
            GetItem(m_nPressed, &hdi);
            // Removes a window left from an earlier drag before the pointer is replaced.
            DestroyDragWnd();
            m_pDragWnd = new CODHeaderDragWnd();
            // A failed creation has deleted the window object (it deletes itself).
            if (!m_pDragWnd->Create(r.left, r.top, r.right, r.bottom, this, m_nPressed, &hdi))
                m_pDragWnd = NULL;
        }
        ::SetRectEmpty(&m_rcDropTarget);
        // The target's rectangle is taken once, in screen coordinates, at the start of the drag.
        // If there is no visible target it stays empty, and an empty rectangle contains no point.
        if (m_hDropTarget && ::IsWindow(m_hDropTarget) &&
            (::IsWindowVisible(m_hDropTarget) ||
             (::GetParent(m_hDropTarget) && ::IsWindowVisible(::GetParent(m_hDropTarget)))))
            ::GetWindowRect(m_hDropTarget, &m_rcDropTarget);
        if (::GetCapture() != m_hWnd)
            SetCapture();
        m_bDragging = TRUE;
        m_nDropOrder = -1;
    }
    if (m_pDragWnd && m_pDragWnd->GetSafeHwnd())
    {
        RECT wr;
        ::GetWindowRect(m_pDragWnd->GetSafeHwnd(), &wr);
        POINT screen = pt;
        ClientToScreen(&screen);
        // The floating copy is kept centred on the cursor.
        int w = wr.right - wr.left, h = wr.bottom - wr.top;
        ::SetWindowPos(m_pDragWnd->GetSafeHwnd(), HWND_TOPMOST, screen.x - w / 2, screen.y - h / 2,
                       0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    HDITEMA hdi = {};
    hdi.mask = HDI_ORDER;
    GetItem(m_nPressed, &hdi);
    int pressedOrder = hdi.iOrder;
    UINT flags = 0;
    int over = HitTest(pt, &flags);
    RECT client;
    GetClientRect(&client);
    int drop = -1;
    if (over >= 0 && ::PtInRect(&client, pt))
    {
        RECT r;
        GetItemRect(over, &r);
        HDITEMA o = {};
        o.mask = HDI_ORDER;
        GetItem(over, &o);
        // The gap nearest the pointer, as an order position. Over the column at position 2 that
        // spans 100 to 200, x 130 gives 2, before it, and x 170 gives 3, after it.
        drop = o.iOrder + (pt.x > (r.left + r.right) / 2 ? 1 : 0);
        m_nDropResult = 0;
        ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    }
    else
    {
        POINT screen = pt;
        ClientToScreen(&screen);
        // Outside the header the result is 2 for a column that must not be removed, 1 over the
        // drop target and -1 elsewhere; over a column it is 0. The flag is tested first, so such a
        // column is refused even over the target.
        if (m_ex[m_nPressed].flags & ODHIX_NOREMOVE)
        {
            m_nDropResult = 2;
            ::SetCursor(::LoadCursor(NULL, IDC_NO));
        }
        else if (::PtInRect(&m_rcDropTarget, screen))
        {
            m_nDropResult = 1;
            ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
        }
        else
        {
            m_nDropResult = -1;
            ::SetCursor(NoDropCursor());
        }
    }
    // Both gaps beside the dragged column would leave it where it is: for position 2 these are 2
    // and 3. They count as no drop, and no marker is shown.
    if (drop == pressedOrder || drop == pressedOrder + 1)
        drop = -1;
    // The marker is moved when the gap changes and not on every mouse message.
    if (drop != m_nDropOrder)
    {
        m_nDropOrder = drop;
        SetHotDivider(drop);
    }
}

void CODHeaderCtrl::EndDrag(BOOL drop, POINT pt)
{
    int pressed = m_nPressed;
    // Cleared before the parent is notified, so that a capture change caused by its handler finds
    // no press left to reset.
    m_nPressed = -1;
    if (m_bDragging)
    {
        m_bDragging = FALSE;
        // The parent is told even if there is no valid gap, since it may act on a column dropped
        // outside. A non-zero answer keeps the present order.
        if (drop && SendHeaderNotify(HDN_ENDDRAG, pressed, 0) == 0 && m_nDropOrder >= 0)
        {
            int count = GetItemCount();
            std::vector<int> order(count);
            GetOrderArray(order.data(), count);
            HDITEMA hdi = {};
            hdi.mask = HDI_ORDER;
            GetItem(pressed, &hdi);
            int from = hdi.iOrder;
            // Removing the column first shifts later gaps down by one. Dragging A from position 0
            // to gap 3 in A B C D gives 2: without A the order is B C D, and inserting at 2 gives
            // B C A D.
            int to = m_nDropOrder > from ? m_nDropOrder - 1 : m_nDropOrder;
            if (from >= 0 && from < count && to >= 0 && to < count)
            {
                int v = order[from];
                order.erase(order.begin() + from);
                order.insert(order.begin() + to, v);
                SetOrderArray(count, order.data());
            }
        }
        m_nDropOrder = -1;
        SetHotDivider(-1);
        DestroyDragWnd();
    }
    else if (drop && pressed >= 0)
    {
        // A click on the body: the system header reports it as HDN_ITEMCLICK, but only when
        // the button comes up over the column it went down on (with drag and drop, a release
        // that did not start a drag counts wherever it is).
        BOOL counts = (GetStyle() & HDS_DRAGDROP) != 0;
        if (!counts)
        {
            RECT client;
            GetClientRect(&client);
            UINT flags = 0;
            counts = ::PtInRect(&client, pt) && HitTest(pt, &flags) == pressed;
        }
        if (counts)
            SendHeaderNotify(HDN_ITEMCLICKA, pressed, 0);
    }
    Invalidate(FALSE);
}

void CODHeaderCtrl::OnLButtonUp(UINT, CPoint point)
{
    int tracked = m_nTracking;
    // Cleared before the capture is released, or OnCaptureChanged would report the end of the same
    // divider drag a second time.
    m_nTracking = -1;
    if (m_bCursorClipped)
    {
        ::ClipCursor(NULL);
        m_bCursorClipped = FALSE;
    }
    if (tracked >= 0)
        SendHeaderNotify(HDN_ENDTRACKA, tracked, 0);
    POINT pt = {point.x, point.y};
    // Must precede ReleaseCapture, because the capture change would find the drag still active and
    // discard the drop.
    if (m_nPressed >= 0)
        EndDrag(TRUE, pt);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // The dragged column keeps its new width and the columns to its right take up the difference.
    // It runs last, when the tracking state has been cleared.
    if (tracked >= 0 && m_bAutoFit)
        FitColumns(tracked);
}

// Gives a drag up without reordering and without telling the parent. The capture is left to the
// callers, one of which runs because it is already lost.
void CODHeaderCtrl::ResetDrag()
{
    m_bDragging = FALSE;
    m_nPressed = -1;
    m_nDropOrder = -1;
    DestroyDragWnd();
    SetHotDivider(-1);
    Invalidate(FALSE);
}

void CODHeaderCtrl::CancelDrag()
{
    if (!m_bDragging)
        return;
    // The state is cleared first, so the capture change that follows finds nothing to end.
    ResetDrag();
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

// Losing the capture in any other way (another window takes it) ends a drag or a divider drag
// too: no button-up would reach us to end it. A divider drag the parent was told of is ended
// for it as well, as a button-up would have.
void CODHeaderCtrl::OnCaptureChanged(CWnd* pWnd)
{
    // Taking the capture again while already holding it names this window as the new owner, which
    // is not a loss.
    if (pWnd != this && (m_bDragging || m_nPressed >= 0))
        ResetDrag();
    if (m_bCursorClipped)
    {
        ::ClipCursor(NULL);
        m_bCursorClipped = FALSE;
    }
    const int tracked = m_nTracking;
    // Cleared before the notification, so the parent's handler cannot find a divider drag still
    // running.
    m_nTracking = -1;
    if (tracked >= 0 && pWnd != this)
        SendHeaderNotify(HDN_ENDTRACKA, tracked, 0);
}

void CODHeaderCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    UINT flags = 0;
    POINT pt = {point.x, point.y};
    int item = HitTest(pt, &flags);
    if (item >= 0 && (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)))
    {
        if (item < static_cast<int>(m_ex.size()) && (m_ex[item].flags & ODHIX_FIXED))
            return;
        SendHeaderNotify(HDN_DIVIDERDBLCLICKA, item, 0);
        return;
    }
    // The second press of a quick pair arrives as a double click instead of a button-down, so it
    // is treated as one: fast clicking on a column reports each click.
    OnLButtonDown(MK_LBUTTON, point);
}

BOOL CODHeaderCtrl::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    POINT pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    UINT flags = 0;
    int item = HitTest(pt, &flags);
    // A fixed column's divider does not move: the arrow. Everywhere else the system header
    // shows its own cursors (the divider's, or the arrow).
    if (nHitTest == HTCLIENT && item >= 0 && item < static_cast<int>(m_ex.size()) &&
        (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) && (m_ex[item].flags & ODHIX_FIXED))
    {
        ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

void CODHeaderCtrl::DestroyDropMarker()
{
    CODHeaderDropWnd* marker = m_pDropWnd;
    // The member is cleared before the window goes, so code that runs during its destruction sees
    // no marker. A marker without a window cannot delete itself and is deleted directly.
    m_pDropWnd = NULL;
    if (!marker)
        return;
    if (marker->GetSafeHwnd())
        marker->DestroyWindow(); // deletes itself
    else
        delete marker;
}

void CODHeaderCtrl::DestroyDragWnd()
{
    CODHeaderDragWnd* drag = m_pDragWnd;
    // Same order and same two ways of deletion as for the drop marker.
    m_pDragWnd = NULL;
    if (!drag)
        return;
    if (drag->GetSafeHwnd())
        drag->DestroyWindow(); // deletes itself
    else
        delete drag;
}

HWND CODHeaderCtrl::GetDragWnd() const
{
    return m_pDragWnd ? m_pDragWnd->GetSafeHwnd() : NULL;
}

// The cursor shown where a dragged column cannot be dropped: the one set by property 4 (a
// cursor of the library's resource module), else the system's.
HCURSOR CODHeaderCtrl::NoDropCursor() const
{
    HCURSOR cursor = NULL;
    if (m_nNoDropCursor)
        cursor = ::LoadCursorA(ODGetResourceHandle(), MAKEINTRESOURCEA(m_nNoDropCursor));
    return cursor ? cursor : ::LoadCursor(NULL, IDC_NO);
}

void CODHeaderCtrl::RestoreDefaultColors()
{
    m_crArrowLight = 0x598096;
    m_crArrowShadow = 0x00020A;
    m_crBk = ::GetSysColor(COLOR_BTNFACE);
}

// Kept for the next marker as well, since the marker window exists only while a gap is shown.
void CODHeaderCtrl::SetDropMarkerColor(COLORREF color)
{
    m_crDropMarker = color;
    if (m_pDropWnd)
        m_pDropWnd->SetColor(color);
}

// Answers -1 while no marker is shown, even if a colour has been set.
COLORREF CODHeaderCtrl::GetDropMarkerColor() const
{
    return m_pDropWnd ? m_pDropWnd->GetColor() : static_cast<COLORREF>(-1);
}

HWND CODHeaderCtrl::GetDropMarkerWnd() const
{
    return m_pDropWnd ? m_pDropWnd->GetSafeHwnd() : NULL;
}

// The divider is an order position (0..count, count after the last column): the arrows of the
// marker window point at it from above and below the header.
int CODHeaderCtrl::SetHotDivider(int divider)
{
    int count = GetItemCount();
    // A position out of range hides the marker, just as -1 does.
    if (divider < 0 || divider > count || !m_hWnd)
        divider = -1;
    if (divider != m_nHotDivider)
    {
        m_nHotDivider = divider;
        if (m_hWnd)
            Invalidate(FALSE);
    }
    if (divider < 0)
    {
        DestroyDropMarker();
        return divider;
    }
    std::vector<int> order(count > 0 ? count : 1);
    if (count > 0)
        GetOrderArray(order.data(), count);
    RECT r = {0, 0, 0, 0};
    int x = 0;
    // Before a column that starts at 100, x is 99, the pixel of its neighbour's dark divider line.
    // After the last column its right edge is used.
    if (count > 0 && divider < count && GetItemRect(order[divider], &r))
        x = r.left - 1;
    else if (count > 0 && GetItemRect(order[count - 1], &r))
        x = r.right;
    RECT client;
    GetClientRect(&client);
    POINT at = {x, (client.top + client.bottom) / 2};
    ClientToScreen(&at);
    if (!m_pDropWnd)
    {
        m_pDropWnd = new CODHeaderDropWnd();
        if (!m_pDropWnd->Create(client.bottom - client.top, m_crDropMarker))
        {
            m_pDropWnd = NULL; // deleted by the failed creation
            // The position still counts as set even though no marker window could be made.
            return divider;
        }
    }
    m_pDropWnd->Move(at.x, at.y);
    return divider;
}

// Applies the same half-column rule as a drag does. A point outside the columns hides the marker.
int CODHeaderCtrl::SetHotDividerByPoint(POINT pt)
{
    UINT flags = 0;
    int item = HitTest(pt, &flags);
    if (item < 0)
        return SetHotDivider(-1);
    RECT r;
    GetItemRect(item, &r);
    HDITEMA o = {};
    o.mask = HDI_ORDER;
    GetItem(item, &o);
    return SetHotDivider(o.iOrder + (pt.x > (r.left + r.right) / 2 ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------
// Our own tooltips: one rectangle tool that follows the column under the mouse; its text is
// the column's extension-record tooltip, asked for by call-back.

void CODHeaderCtrl::EnableToolTips(BOOL enable)
{
    if (!enable)
    {
        if (m_hTip && ::IsWindow(m_hTip))
            ::DestroyWindow(m_hTip);
        m_hTip = NULL;
        m_nTipItem = -1;
        return;
    }
    // Does nothing if the tooltip exists already or the header has no window yet, so tooltips must
    // be enabled after creation.
    if (m_hTip || !m_hWnd)
        return;
    m_hTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, NULL,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, NULL,
                               ::GetModuleHandleA(NULL), NULL);
    if (!m_hTip)
        g_Log.Log("【CODHeaderCtrl::SetProperty】提示窗口创建失败");
    m_nTipItem = -1;
}

int CODHeaderCtrl::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    if (!m_hWnd)
        return -1;
    POINT pt = {point.x, point.y};
    // As any window does: a child window under the point is the tool.
    HWND child = ::ChildWindowFromPointEx(m_hWnd, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (child && child != m_hWnd)
    {
        // The caller may pass NULL to learn just the identifier.
        if (info)
        {
            info->hwnd = m_hWnd;
            info->uId = reinterpret_cast<UINT_PTR>(child);
            info->uFlags |= TTF_IDISHWND;
            info->lpszText = LPSTR_TEXTCALLBACKA;
        }
        return ::GetDlgCtrlID(child);
    }
    UINT flags = 0;
    int item = HitTest(pt, &flags);
    // Points above, below or beside the columns are not a tool, even if a column index came back.
    if (item < 0 || !(flags & (HHT_ONHEADER | HHT_ONDIVIDER | HHT_ONDIVOPEN)))
        return -1;
    if (info)
    {
        GetItemRect(item, &info->rect);
        info->hwnd = m_hWnd;
        info->uFlags = ToolFlag;
        info->uId = ToolId;
        info->lpszText = LPSTR_TEXTCALLBACKA;
    }
    return item;
}

void CODHeaderCtrl::TrackToolTip(UINT message, WPARAM wParam, LPARAM lParam)
{
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    TOOLINFOA ti = {};
    // The shorter structure size is accepted by older and newer versions of the common controls
    // alike.
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    int item = OnToolHitTest(CPoint(pt.x, pt.y), &ti);
    if (ti.uId != ToolId) // no column there (a child window's own tool is not ours)
        item = -1;
    // A column without tooltip text counts as no column, so no empty tip appears.
    if (item >= 0 && (item >= static_cast<int>(m_ex.size()) || m_ex[item].tooltip.IsEmpty()))
        item = -1;
    ti.uFlags &= ~static_cast<UINT>(ToolFlag); // our own mark, not the tooltip control's
    // The control knows one tool. When the mouse enters another column, that tool is removed and
    // added again with the new rectangle, which also ends the tip shown for the previous column.
    if (item != m_nTipItem)
    {
        TOOLINFOA old = {};
        old.cbSize = TTTOOLINFOA_V1_SIZE;
        old.hwnd = m_hWnd;
        old.uId = ToolId;
        ::SendMessageA(m_hTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&old));
        m_nTipItem = item;
        if (item >= 0)
            ::SendMessageA(m_hTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
    // The control does not watch the header by itself, so it is handed each mouse message in the
    // form of a queue message, with the point in screen coordinates.
    MSG msg = {};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = ::GetMessageTime();
    msg.pt = pt;
    ::ClientToScreen(m_hWnd, &msg.pt);
    ::SendMessageA(m_hTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

BOOL CODHeaderCtrl::AnswerToolTipText(NMHDR* hdr)
{
    // The tool is the column the mouse was last seen over; without one, the cursor's column.
    int item = m_nTipItem;
    if (item < 0)
    {
        POINT pt;
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        item = OnToolHitTest(CPoint(pt.x, pt.y), &ti);
        if (ti.uId != ToolId)
            item = -1;
    }
    if (item < 0 || item >= static_cast<int>(m_ex.size()) || m_ex[item].tooltip.IsEmpty())
        return FALSE;
    // The notification's own buffer holds 80 characters, so longer text is cut at 79 and a
    // terminator.
    char text[80];
    lstrcpynA(text, m_ex[item].tooltip, sizeof(text));
    // The request may come in either character set. The text is stored as ANSI and is converted
    // for the wide form.
    if (hdr->code == TTN_NEEDTEXTA)
    {
        NMTTDISPINFOA* di = reinterpret_cast<NMTTDISPINFOA*>(hdr);
        lstrcpynA(di->szText, text, sizeof(di->szText));
        di->lpszText = di->szText;
    }
    else
    {
        NMTTDISPINFOW* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
        int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, di->szText,
                                      sizeof(di->szText) / sizeof(di->szText[0]));
        // A failed conversion shows an empty text instead of whatever the buffer held.
        if (n <= 0)
            di->szText[0] = 0;
        di->lpszText = di->szText;
    }
    return TRUE;
}

BOOL CODHeaderCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Matching the identifier leaves requests for a child window's tool to the base class. If a
    // column has no text, FALSE tells the caller that the request was not handled.
    if ((hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW) && hdr->idFrom == ToolId)
    {
        *pResult = 0;
        return AnswerToolTipText(hdr);
    }
    return CHeaderCtrl::OnNotify(wParam, lParam, pResult);
}
