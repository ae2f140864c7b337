/*
 * Implements a scrolling list box that paints its own rows and keeps them as an array of pointers
 * to heap-allocated items. Changes to rows or heights adjust the total height, which UpdateSizes
 * hands to the scrolling base class; hit testing and visibility checks then convert between
 * content and client positions with the current scroll offset. Selection lives in the state bits
 * of the items, while m_nHot names the single row that the default painting highlights.
 * OnMouseMove, OnKeyDown and SetCurSel set the two together. Notify reports to the parent and
 * returns after the parent has handled the message.
 */
#include "ODListBox.h"

#include <stdlib.h>
#include <string.h>

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "SBContainerWnd.h"
#include "core/image/HMMemImageList.h"

namespace
{
const char kListBoxSection[] = "ODListBox";
const int kGrowBy = 10;

// NULL comes back both for NULL input and for a failed allocation, so a caller must look at its
// own input to tell them apart. The copy is released with free, as FreeItem does.
char* CopyText(const char* text)
{
    if (text == NULL)
        return NULL;
    size_t n = strlen(text) + 1;
    char* p = static_cast<char*>(malloc(n));
    if (p)
        memcpy(p, text, n);
    return p;
}

void FreeItem(ODListBoxItem* item)
{
    if (item)
    {
        free(item->text);
        free(item);
    }
}

// qsort passes pointers to array elements, and the elements are themselves pointers, hence the
// double indirection. A row without text sorts as an empty string. lstrcmpA orders by the user's
// locale, not by byte value.
int __cdecl CompareByText(const void* a, const void* b)
{
    const ODListBoxItem* x = *static_cast<ODListBoxItem* const*>(a);
    const ODListBoxItem* y = *static_cast<ODListBoxItem* const*>(b);
    return lstrcmpA(x->text ? x->text : "", y->text ? y->text : "");
}
} // namespace

// Class-wide defaults. Each list works with its own copies, taken by ApplyColors, so changing
// these has no effect on a list until that runs.
COLORREF CODListBox::ColorNormalBk = ::GetSysColor(COLOR_WINDOW);
COLORREF CODListBox::ColorSelBk = ::GetSysColor(COLOR_HIGHLIGHT);
COLORREF CODListBox::ColorNormalText = ::GetSysColor(COLOR_WINDOWTEXT);
COLORREF CODListBox::ColorSelText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
COLORREF CODListBox::ColorHotText = 0xFF0000;

IMPLEMENT_DYNCREATE(CODListBox, CODScrollCtrl)

BEGIN_MESSAGE_MAP(CODListBox, CODScrollCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SETFOCUS()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CODListBox::CODListBox()
    : m_bNotify(TRUE), m_pItems(NULL), m_nCount(0), m_nCapacity(0), m_nFixedHeight(12),
      m_nTotalHeight(0), m_nExtent(0), m_nHot(-1),
      m_nAnchor(-1), m_szPage{14, 14}, m_szLine{14, 14}, m_nLastWidth(0), m_nTopCache(-1),
      m_pImages(NULL), m_nIndent(0)
{
    ODRegisterWindowClass("ODListBox", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                          "CODListBox::CODListBox");
    ApplyColors();
    memset(&m_lf, 0, sizeof(m_lf));
}

// The window goes first, so that ResetContent finds no window and merely frees the items.
// OnDestroy has by then deleted the images and set the pointer to NULL, which makes the last
// delete harmless; that delete is needed when no window was ever created.
CODListBox::~CODListBox()
{
    if (m_hWnd)
        DestroyWindow();
    ResetContent();
    free(m_pItems);
    delete m_pImages;
}

void CODListBox::LoadTheme()
{
    ColorNormalBk = ODGetColor(kListBoxSection, "ColorNormalBk", ColorNormalBk);
    ColorSelBk = ODGetColor(kListBoxSection, "ColorSelBk", ColorSelBk);
    ColorNormalText = ODGetColor(kListBoxSection, "ColorNormalText", ColorNormalText);
    ColorSelText = ODGetColor(kListBoxSection, "ColorSelText", ColorSelText);
    ColorHotText = ODGetColor(kListBoxSection, "ColorHotText", ColorHotText);
}

// Overwrites the colours of this list, including those given through the setters. It runs at
// construction, in OnCreate and at a theme message, so individual colours have to be set again
// after these.
void CODListBox::ApplyColors()
{
    m_crBk = ColorNormalBk;
    m_crSelBk = ColorSelBk;
    m_crText = ColorNormalText;
    m_crSelText = ColorSelText;
    m_crHotText = ColorHotText;
}

LRESULT CODListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyColors();
        Invalidate(TRUE);
    }
    return CODScrollCtrl::DefWindowProc(message, wParam, lParam);
}

// Hook for owner-drawn lists. The empty body leaves itemHeight as the caller filled it in, which
// is m_nFixedHeight.
void CODListBox::MeasureItem(MEASUREITEMSTRUCT*)
{
}

// Hook that OnDraw calls for the background and then for each visible row when an owner-draw style
// is set.
void CODListBox::DrawItem(DRAWITEMSTRUCT*)
{
}

// ---------------------------------------------------------------------------------------------
// Items

void CODListBox::Notify(int code)
{
    if (!m_bNotify || m_hWnd == NULL)
        return;
    HWND parent = ::GetParent(m_hWnd);
    // A list inside a scroll bar container has that container as its parent. The message must go
    // one level higher to reach the window that deals with the list.
    if (CWnd* p = CWnd::FromHandlePermanent(parent))
        if (CODNcMgrWnd::IsSBContainer(p))
            parent = ::GetParent(parent);
    if (parent)
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID() & 0xFFFF, code),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

// Must follow any change to the row count, the heights or the extent, or the scroll range no
// longer fits the content. An empty list reports width 0; otherwise the width is the extent if one
// is set, else the client width.
void CODListBox::UpdateSizes()
{
    if (m_hWnd == NULL)
        return;
    RECT c;
    GetClientRect(&c);
    int width = m_nExtent > 0 ? m_nExtent : c.right - c.left;
    SIZE total = {m_nCount ? width : 0, m_nTotalHeight};
    SIZE page = {c.right - c.left, c.bottom - c.top};
    m_nTopCache = -1;
    SetScrollSizes(MM_TEXT, total, page, m_szLine);
}

// Reads the item without checking index, so the row must already be in the array. The fixed height
// goes in as the starting value.
int CODListBox::MeasureOne(int index)
{
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = m_hWnd ? GetDlgCtrlID() : 0;
    mis.itemID = index;
    mis.itemHeight = m_nFixedHeight;
    mis.itemData = m_pItems[index]->data;
    MeasureItem(&mis);
    return static_cast<int>(mis.itemHeight);
}

// Stores a private copy of the item and returns its final index, or -1 on NULL or failed
// allocation. All allocations come before the rows are touched, so a failure leaves the list's
// content as it was. The caller keeps its own item and text.
int CODListBox::InsertItem(int index, const ODListBoxItem* item)
{
    if (item == NULL)
        return -1;
    if (m_nCount == m_nCapacity)
    {
        // The result goes into a separate variable because a failed realloc leaves the old array
        // valid; assigning NULL to m_pItems would lose it.
        void* grown = realloc(m_pItems, sizeof(ODListBoxItem*) * (m_nCapacity + kGrowBy));
        if (grown == NULL)
            return -1;
        m_pItems = static_cast<ODListBoxItem**>(grown);
        m_nCapacity += kGrowBy;
    }
    ODListBoxItem* copy = static_cast<ODListBoxItem*>(malloc(sizeof(ODListBoxItem)));
    if (copy == NULL)
        return -1;
    *copy = *item;
    // A new row starts unselected, whatever the caller's state field says. The text pointer is
    // cleared so that the copy does not share the caller's buffer.
    copy->state = 0;
    copy->text = NULL;
    if ((item->flags & ODLB_FLAG_TEXT) && item->text)
    {
        copy->text = CopyText(item->text);
        if (copy->text == NULL)
        {
            free(copy);
            return -1;
        }
    }
    if (index <= 0)
        index = 0;
    if (index >= m_nCount)
        index = m_nCount;
    // Opens a gap of one slot: with 4 rows and index 1, three pointers move up. The growth above
    // has made sure of the extra slot.
    memmove(m_pItems + index + 1, m_pItems + index, sizeof(ODListBoxItem*) * (m_nCount - index));
    m_pItems[index] = copy;
    ++m_nCount;
    // The pointer has to be in the array by now, because MeasureOne reads m_pItems[index].
    if (m_hWnd && (GetStyle() & LBS_OWNERDRAWVARIABLE))
        copy->height = MeasureOne(index);
    else
        copy->height = m_nFixedHeight;
    m_nTotalHeight += copy->height;
    UpdateSizes();
    if (m_hWnd)
        Invalidate(FALSE);
    return index;
}

int CODListBox::AddString(const char* text, UINT32 data)
{
    // The const_cast is acceptable because InsertItem copies the text and does not write through
    // the pointer.
    ODListBoxItem item = {0, const_cast<char*>(text), data, 0, ODLB_FLAG_TEXT, -1, 0};
    return InsertItem(m_nCount, &item);
}

int CODListBox::InsertString(int index, const char* text)
{
    ODListBoxItem item = {0, const_cast<char*>(text), 0, 0, ODLB_FLAG_TEXT, -1, 0};
    return InsertItem(index, &item); // 0 or less: at the front (AddString appends)
}

// Returns the number of rows left, or -1 for a bad index.
int CODListBox::DeleteString(int index)
{
    if (!Valid(index))
        return -1;
    // Must come before the item is freed, since with variable heights the value is read from the
    // item itself.
    m_nTotalHeight -= GetItemHeight(index);
    FreeItem(m_pItems[index]);
    if (m_nAnchor == index)
        m_nAnchor = -1;
    memmove(m_pItems + index, m_pItems + index + 1,
            sizeof(ODListBoxItem*) * (m_nCount - index - 1));
    --m_nCount;
    UpdateSizes();
    if (m_hWnd)
        Invalidate(FALSE);
    return m_nCount;
}

// Frees the items but keeps the pointer array and its capacity for reuse; the destructor frees the
// array.
void CODListBox::ResetContent()
{
    for (int i = 0; i < m_nCount; ++i)
        FreeItem(m_pItems[i]);
    m_nCount = 0;
    m_nTotalHeight = 0;
    m_nHot = m_nAnchor = -1;
    if (m_hWnd)
    {
        SetScrollSizes(MM_TEXT, SIZE{0, 0}, SIZE{0, 0}, SIZE{0, 0});
        Invalidate(FALSE);
    }
}

// Returns the length, so 0 means a row without text and -1 a bad index; out is empty in both
// cases.
int CODListBox::GetText(int index, CString& out) const
{
    out.Empty();
    if (!Valid(index))
        return -1;
    if (m_pItems[index]->text)
        out = m_pItems[index]->text;
    return out.GetLength();
}

BOOL CODListBox::SetItemText(int index, const char* text)
{
    if (!Valid(index))
        return FALSE;
    // Copied before the old text is freed, so that a failed allocation changes nothing and text
    // may even point into the row's present text. NULL removes the text and its flag.
    char* copy = CopyText(text);
    if (text && copy == NULL)
        return FALSE;
    free(m_pItems[index]->text);
    m_pItems[index]->text = copy;
    if (copy)
        m_pItems[index]->flags |= ODLB_FLAG_TEXT;
    else
        m_pItems[index]->flags &= ~ODLB_FLAG_TEXT;
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

// A shallow copy: out->text points at the list's own buffer. The caller must not free it, and it
// stops being valid once the row's text is replaced or the row is deleted.
BOOL CODListBox::GetItem(int index, ODListBoxItem* out) const
{
    if (!Valid(index) || out == NULL)
        return FALSE;
    *out = *m_pItems[index];
    return TRUE;
}

UINT32 CODListBox::GetItemData(int index) const
{
    return Valid(index) ? m_pItems[index]->data : 0;
}

int CODListBox::SetItemData(int index, UINT32 data)
{
    if (!Valid(index))
        return -1;
    m_pItems[index]->data = data;
    return 0;
}

// With a fixed height the index is not checked, and even a bad one gives m_nFixedHeight. With
// variable heights a bad index gives 0.
int CODListBox::GetItemHeight(int index) const
{
    if (m_hWnd && (GetStyle() & LBS_OWNERDRAWVARIABLE))
        return Valid(index) ? m_pItems[index]->height : 0;
    return m_nFixedHeight;
}

// With LBS_OWNERDRAWVARIABLE this changes one row. Otherwise index is ignored and all rows take
// the height, which is why SetFont can pass 0 even for an empty list.
int CODListBox::SetItemHeight(int index, int height)
{
    if (m_hWnd && (GetStyle() & LBS_OWNERDRAWVARIABLE))
    {
        if (!Valid(index))
            return -1;
        m_pItems[index]->height = height;
    }
    else
    {
        m_nFixedHeight = height;
        // Keeps the scroll step at 1 or more, even for a height of 0.
        m_szLine.cy = height > 0 ? height : 1;
        for (int i = 0; i < m_nCount; ++i)
            m_pItems[i]->height = height;
    }
    m_nTotalHeight = 0;
    for (int i = 0; i < m_nCount; ++i)
        m_nTotalHeight += GetItemHeight(i);
    UpdateSizes();
    if (m_hWnd)
        Invalidate(FALSE);
    return 0;
}

// Gives the top in content coordinates, before scrolling. With variable heights it adds up all
// rows above, so the cost grows with index; with a fixed height of 20, row 3 starts at 60.
int CODListBox::ItemTop(int index) const
{
    if (m_hWnd && (GetStyle() & LBS_OWNERDRAWVARIABLE))
    {
        int y = 0;
        for (int i = 0; i < index && i < m_nCount; ++i)
            y += m_pItems[i]->height;
        return y;
    }
    return index * m_nFixedHeight;
}

// The rectangle is in content coordinates, which OnDraw uses directly. IsItemVisible subtracts the
// scroll position to get client coordinates.
BOOL CODListBox::GetItemRect(int index, RECT* out) const
{
    if (!Valid(index) || out == NULL)
        return FALSE;
    RECT c = {0, 0, 0, 0};
    if (m_hWnd)
        GetClientRect(&c);
    out->left = c.left;
    out->top = c.top + ItemTop(index);
    out->bottom = out->top + GetItemHeight(index);
    out->right = m_nExtent > 0 ? out->left + m_nExtent : c.right;
    return TRUE;
}

// With partial set, any overlap with the client area is enough; otherwise the full height must
// fit, while the width is not tested. For a valid index, out receives the client rectangle even
// when the result is FALSE.
BOOL CODListBox::IsItemVisible(int index, RECT* out, BOOL partial)
{
    RECT r;
    if (!GetItemRect(index, &r))
        return FALSE;
    POINT pos = GetDeviceScrollPosition();
    ::OffsetRect(&r, -pos.x, -pos.y);
    if (out)
        *out = r;
    RECT c, i;
    GetClientRect(&c);
    if (!::IntersectRect(&i, &r, &c))
        return FALSE;
    if (partial)
        return TRUE;
    return r.top >= c.top && r.bottom <= c.bottom;
}

int CODListBox::GetTopIndex()
{
    if (m_nCount == 0)
        return -1;
    if (m_nCount < 3)
    {
        for (int i = 0; i < m_nCount; ++i)
            if (IsItemVisible(i, NULL, TRUE))
                return i;
        return -1;
    }
    // The first item whose bottom lies below the scroll position.
    int y = GetDeviceScrollPosition().y;
    // Binary search that remembers the best row so far and goes on looking above it. With rows 20
    // high and scroll position 50, the bottoms are 20, 40 and 60, so row 2 is found.
    int lo = 0, hi = m_nCount - 1, found = -1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        RECT r;
        GetItemRect(mid, &r);
        if (r.bottom > y)
        {
            found = mid;
            hi = mid - 1;
        }
        else
            lo = mid + 1;
    }
    if (found >= 0 && !IsItemVisible(found, NULL, TRUE))
        return -1;
    return found;
}

int CODListBox::SetTopIndex(int index)
{
    if (!Valid(index))
        return -1;
    int y = ItemTop(index);
    CODScrollBarCtrl* bar = GetScrollBarCtrl(SB_VERT);
    // While the vertical bar is hidden the list is put at its top, whatever index was asked for.
    if (bar && !(bar->GetStyle() & WS_VISIBLE))
        y = 0;
    ScrollToPosition(POINT{GetScrollPosition().x, y});
    m_nTopCache = -1;
    return 0;
}

// Takes client coordinates and returns -1 where there is no row. With rows 20 high, scroll
// position 50 and y = 10, the content position is 60 and the result is row 3, because a row's
// bottom edge belongs to the next one.
int CODListBox::ItemFromPoint(int x, int y)
{
    POINT pos = GetDeviceScrollPosition();
    x += pos.x;
    y += pos.y;
    if (m_nCount == 0 || y < 0)
        return -1;
    if (m_nExtent > 0 && (x < 0 || x >= m_nExtent))
        return -1;
    if (m_nCount <= 2)
    {
        for (int i = 0; i < m_nCount; ++i)
        {
            int top = ItemTop(i);
            if (y >= top && y < top + GetItemHeight(i))
                return i;
        }
        return -1;
    }
    int lo = 0, hi = m_nCount - 1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        int top = ItemTop(mid);
        if (y < top)
            hi = mid - 1;
        else if (y >= top + GetItemHeight(mid))
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Selection

int CODListBox::GetCurSel() const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_pItems[i]->state & ODLB_STATE_SELECTED)
            return i;
    return -1;
}

// For single selection; the two multiple-selection styles get -1. It sends LBN_SELCHANGE even if
// the row was already selected, so a parent that calls this from its LBN_SELCHANGE handler must
// guard against endless recursion.
int CODListBox::SetCurSel(int index)
{
    if (m_hWnd && (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
        return -1;
    if (!Valid(index))
        return -1;
    ClearAllSel();
    m_pItems[index]->state |= ODLB_STATE_SELECTED;
    // Only the hot item is drawn highlighted: a selection made by the program must show.
    m_nHot = index;
    Notify(LBN_SELCHANGE);
    if (m_hWnd)
        Invalidate(FALSE);
    return index;
}

// Changes the state of one row and nothing else: other rows stay selected, m_nHot does not move
// and no notification is sent.
int CODListBox::SetSel(int index, BOOL select)
{
    if (!Valid(index))
        return -1;
    if (select)
        m_pItems[index]->state |= ODLB_STATE_SELECTED;
    else
        m_pItems[index]->state &= ~ODLB_STATE_SELECTED;
    if (m_hWnd)
        Invalidate(FALSE);
    return 0;
}

void CODListBox::ClearAllSel()
{
    for (int i = 0; i < m_nCount; ++i)
        m_pItems[i]->state &= ~ODLB_STATE_SELECTED;
}

int CODListBox::GetSelCount() const
{
    int n = 0;
    for (int i = 0; i < m_nCount; ++i)
        if (m_pItems[i]->state & ODLB_STATE_SELECTED)
            ++n;
    return n;
}

// Fills in at most max indexes in ascending order and returns how many were written; a NULL out
// gives 0.
int CODListBox::GetSelItems(int max, int* out) const
{
    int n = 0;
    for (int i = 0; i < m_nCount && n < max && out; ++i)
        if (m_pItems[i]->state & ODLB_STATE_SELECTED)
            out[n++] = i;
    return n;
}

int CODListBox::FindStringExact(int start, const char* text) const
{
    if (text == NULL)
        return -1;
    // The search begins after start and does not wrap round: -1 begins at row 0, and 2 begins at
    // row 3. Passing the last hit therefore finds the next one. The comparison is case-sensitive.
    for (int i = start < 0 ? 0 : start + 1; i < m_nCount; ++i)
        if (m_pItems[i]->text && strcmp(m_pItems[i]->text, text) == 0)
            return i;
    return -1;
}

// Adds the row found to the selection without clearing other rows and without notifying the
// parent.
int CODListBox::SelectString(int start, const char* text)
{
    int i = FindStringExact(start, text);
    if (i < 0)
        return -1;
    m_pItems[i]->state |= ODLB_STATE_SELECTED;
    if (m_hWnd)
        Invalidate(FALSE);
    return i;
}

// A custom compare function receives pointers to ODListBoxItem pointers, as CompareByText does.
// The selection moves with the rows, because it is stored in the items.
void CODListBox::Sort(int(__cdecl* compare)(const void*, const void*))
{
    if (m_nCount > 1)
        qsort(m_pItems, m_nCount, sizeof(ODListBoxItem*), compare ? compare : CompareByText);
    if (m_hWnd && IsWindowVisible())
        Invalidate(FALSE);
}

void CODListBox::SetHorizontalExtent(int width)
{
    m_nExtent = width;
    UpdateSizes();
}

int CODListBox::SetTextIndent(int x)
{
    int old = m_nIndent;
    m_nIndent = x;
    return old;
}

// Keeps the LOGFONT rather than the font object, so the caller may delete its font afterwards.
// With redraw FALSE the description is stored but the row heights stay as they are.
void CODListBox::SetFont(CFont* font, BOOL redraw)
{
    if (font == NULL || font->GetSafeHandle() == NULL)
        return;
    LOGFONT lf;
    if (::GetObjectA(font->GetSafeHandle(), sizeof(lf), &lf) == 0)
        return;
    m_lf = lf;
    if (!redraw)
        return;
    // lfHeight is negative when it gives the character height, so -12 becomes a row height of 12.
    int height = abs(lf.lfHeight);
    if (m_hWnd && (GetStyle() & LBS_OWNERDRAWVARIABLE))
    {
        // The rows keep the heights they were measured at; only the fixed height follows.
        m_nFixedHeight = height;
        m_szLine.cy = height > 0 ? height : 1;
        UpdateSizes();
        Invalidate(FALSE);
    }
    else
        SetItemHeight(0, height);
}

void CODListBox::SetImageList(CImageList* list)
{
    if (list == NULL || list->GetSafeHandle() == NULL)
        return;
    // Created on first use. OnDestroy deletes it, so the images must be set again if the window is
    // created anew.
    if (m_pImages == NULL)
        m_pImages = new CHMMemImageList();
    m_pImages->LoadFromImageList(list->GetSafeHandle());
    if (m_hWnd)
        Invalidate(FALSE);
}

// Each setter returns the former colour, so that a caller can restore it. Pass redraw as FALSE
// when changing several colours, to avoid a repaint request for each.
#define OD_LB_SETTER(name, member)                                                                 \
    COLORREF CODListBox::name(COLORREF c, BOOL redraw)                                             \
    {                                                                                              \
        COLORREF old = member;                                                                     \
        member = c;                                                                                \
        if (redraw && m_hWnd)                                                                      \
            Invalidate(FALSE);                                                                     \
        return old;                                                                                \
    }
OD_LB_SETTER(SetNormalBkColor, m_crBk)
OD_LB_SETTER(SetSelBkColor, m_crSelBk)
OD_LB_SETTER(SetSelTextColor, m_crSelText)
OD_LB_SETTER(SetHotTextColor, m_crHotText)
#undef OD_LB_SETTER

// ---------------------------------------------------------------------------------------------
// Messages

int CODListBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CODScrollCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    ApplyColors();
    RECT c;
    GetClientRect(&c);
    m_szPage = SIZE{c.right - c.left, c.bottom - c.top};
    m_szLine = SIZE{14, 14};
    // Font, fixed height and line step are set here whatever was chosen earlier, so SetFont and
    // SetItemHeight take lasting effect only once the window exists.
    ODDefaultLogFont(&m_lf); // -12, normal weight, GB2312, "宋体"
    m_nFixedHeight = 12;
    // In this style one measurement serves all rows, so MeasureItem is called once here and no
    // item data is passed.
    if (GetStyle() & LBS_OWNERDRAWFIXED)
    {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = GetDlgCtrlID();
        mis.itemHeight = m_nFixedHeight;
        MeasureItem(&mis);
        m_nFixedHeight = static_cast<int>(mis.itemHeight);
    }
    m_nLastWidth = c.right - c.left;
    // Items added before the window existed get their heights now.
    BOOL variable = (GetStyle() & LBS_OWNERDRAWVARIABLE) != 0;
    m_nTotalHeight = 0;
    for (int i = 0; i < m_nCount; ++i)
    {
        m_pItems[i]->height = variable ? MeasureOne(i) : m_nFixedHeight;
        m_nTotalHeight += m_pItems[i]->height;
    }
    UpdateSizes();
    ODMarkWindow(m_hWnd, "ODListBox", OD_MARK_LISTBOX);
    return 0;
}

void CODListBox::OnDestroy()
{
    CODScrollCtrl::OnDestroy();
    delete m_pImages;
    // The object can outlive its window; without the NULL its destructor would delete the images a
    // second time.
    m_pImages = NULL;
}

void CODListBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    Default();
    SetFocus();
    int index = ItemFromPoint(point.x, point.y);
    // A click below the last row keeps the selection and sends no notification.
    if (index < 0)
    {
        Invalidate(FALSE);
        return;
    }
    DWORD style = GetStyle();
    if (style & LBS_MULTIPLESEL)
        m_pItems[index]->state ^= ODLB_STATE_SELECTED;
    else if (style & LBS_EXTENDEDSEL)
    {
        if (nFlags & MK_CONTROL)
        {
            m_pItems[index]->state ^= ODLB_STATE_SELECTED;
            m_nAnchor = index;
        }
        else
        {
            ClearAllSel();
            if (!(nFlags & MK_SHIFT))
            {
                m_pItems[index]->state |= ODLB_STATE_SELECTED;
                m_nAnchor = index;
            }
            else
            {
                // Shift selects from the anchor to the clicked row, or from row 0 without a valid
                // anchor. The anchor stays put: with anchor 2, a click on 5 selects 2 to 5, and a
                // following one on 1 selects 1 to 2.
                int a = Valid(m_nAnchor) ? m_nAnchor : 0;
                int lo = a < index ? a : index, hi = a < index ? index : a;
                for (int i = lo; i <= hi; ++i)
                    m_pItems[i]->state |= ODLB_STATE_SELECTED;
            }
        }
    }
    else
    {
        ClearAllSel();
        m_pItems[index]->state |= ODLB_STATE_SELECTED;
    }
    // Both messages go out after the state has changed, so the parent can read the new selection
    // from its handler. They are sent even if the clicked row was already selected.
    Notify(ODLBN_CLICK);
    Notify(LBN_SELCHANGE);
    Invalidate(FALSE);
}

void CODListBox::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CODListBox::OnLButtonDblClk(UINT, CPoint)
{
    Notify(LBN_DBLCLK);
    Default();
}

void CODListBox::OnMouseMove(UINT, CPoint point)
{
    Default();
    int index = ItemFromPoint(point.x, point.y);
    // Acts only when the pointer reaches another row. That row becomes the selection without a
    // notification; the parent hears of it at the click. Leaving the rows clears the highlight but
    // keeps the selection.
    if (index != m_nHot)
    {
        m_nHot = index;
        if (Valid(index))
        {
            ClearAllSel();
            m_pItems[index]->state |= ODLB_STATE_SELECTED;
        }
        Invalidate(FALSE);
    }
}

BOOL CODListBox::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    return CODScrollCtrl::OnSetCursor(pWnd, nHitTest, message);
}

void CODListBox::OnSize(UINT nType, int cx, int cy)
{
    CODScrollCtrl::OnSize(nType, cx, cy);
    // Row heights may depend on the width, for instance with wrapped text, so a new width means
    // measuring again. A change of height alone does not.
    if ((GetStyle() & LBS_OWNERDRAWVARIABLE) && cx != m_nLastWidth)
    {
        m_nTotalHeight = 0;
        for (int i = 0; i < m_nCount; ++i)
        {
            m_pItems[i]->height = MeasureOne(i);
            m_nTotalHeight += m_pItems[i]->height;
        }
    }
    m_nLastWidth = cx;
    UpdateSizes();
}

BOOL CODListBox::OnEraseBkgnd(CDC*)
{
    // Claims the background as erased to avoid flicker; OnDraw paints it.
    return TRUE;
}

void CODListBox::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (nSBCode == SB_THUMBTRACK)
    {
        // The position in a scroll message has 16 bits, so 70000 would arrive as 4464. The full
        // value is fetched from the scroll bar while the thumb is dragged.
        SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
        if (GetScrollInfo(SB_HORZ, &si))
            nPos = static_cast<UINT>(si.nTrackPos);
    }
    CODScrollCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CODListBox::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (nSBCode == SB_THUMBTRACK)
    {
        SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
        if (GetScrollInfo(SB_VERT, &si))
            nPos = static_cast<UINT>(si.nTrackPos);
    }
    CODScrollCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CODListBox::OnSetFocus(CWnd*)
{
    Default();
    Invalidate(FALSE);
}

void CODListBox::OnKeyDown(UINT nChar, UINT, UINT)
{
    Default();
    if (m_nCount == 0)
        return;
    int cur = GetCurSel();
    int old = cur;
    ClearAllSel();
    if (nChar == VK_UP)
        --cur;
    else if (nChar == VK_DOWN)
        ++cur;
    // Up from the first row wraps to the last, and Down from the last wraps to the first. With
    // nothing selected, cur starts at -1, so Down gives row 0 and Up gives the last row.
    if (cur < 0)
        cur = m_nCount - 1;
    if (cur >= m_nCount)
        cur = 0;
    m_nHot = cur;
    m_pItems[cur]->state |= ODLB_STATE_SELECTED;
    // Scrolls only if the row is not fully in view: to the very top for the first row, otherwise
    // two row heights in the direction of travel, except at the last row.
    if (!IsItemVisible(cur, NULL, FALSE))
    {
        POINT pos = GetScrollPosition();
        int h = GetItemHeight(cur);
        if (cur == 0)
            pos.y = 0;
        else if (cur == m_nCount - 1)
            pos.y = h * cur;
        else if (nChar == VK_UP)
            pos.y -= 2 * h;
        else
            pos.y += 2 * h;
        ScrollToPosition(pos);
    }
    Invalidate(FALSE);
    if (cur != old)
        Notify(LBN_SELCHANGE);
}

UINT CODListBox::OnGetDlgCode()
{
    // Without DLGC_WANTARROWS a dialog would use the arrow keys to move the focus and OnKeyDown
    // would not see them.
    return static_cast<UINT>(Default()) | DLGC_WANTARROWS;
}

// ---------------------------------------------------------------------------------------------
// Painting

void CODListBox::OnDraw(CDC* dc)
{
    if (!m_bRedraw)
        return;
    RECT c;
    GetClientRect(&c);
    // Shifts the client rectangle by the scroll position, so that it covers the visible part of
    // the content in the same coordinates as GetItemRect.
    POINT pos = GetDeviceScrollPosition();
    ::OffsetRect(&c, pos.x, pos.y);
    int top = GetTopIndex();
    DWORD style = GetStyle();
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
    {
        COLORREF oldText = dc->GetTextColor();
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = GetDlgCtrlID();
        // Item -1 with ODA_DRAWENTIRE asks DrawItem for the background of the whole visible area,
        // before any row. The rows follow with ODA_SELECT, and bit 0x40 in itemState marks the hot
        // one.
        dis.itemID = static_cast<UINT>(-1);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = m_hWnd;
        dis.hDC = dc->GetSafeHdc();
        dis.rcItem = c;
        DrawItem(&dis);
        // A top of -1 ends the loop at once. Rows lie one below the other, so the first one out of
        // view ends the painting.
        for (int i = top; i >= 0 && i < m_nCount && IsItemVisible(i, NULL, TRUE); ++i)
        {
            dis.itemID = i;
            dis.itemAction = ODA_SELECT;
            dis.itemData = m_pItems[i]->data;
            dis.itemState = ((m_pItems[i]->state & ODLB_STATE_SELECTED) ? ODS_SELECTED : 0) |
                            (i == m_nHot ? 0x40 : 0);
            GetItemRect(i, &dis.rcItem);
            DrawItem(&dis);
        }
        dc->SetTextColor(oldText);
        return;
    }
    if (HasBkImage())
        DrawBkImage(dc, &c);
    else if (m_crBk != CLR_NONE)
        dc->FillSolidRect(&c, m_crBk);
    CFont font;
    font.CreateFontIndirect(&m_lf);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    for (int i = top; i >= 0 && i < m_nCount && IsItemVisible(i, NULL, TRUE); ++i)
    {
        const ODListBoxItem* item = m_pItems[i];
        RECT r;
        GetItemRect(i, &r);
        r.left += m_nIndent;
        RECT textRect = r, bk = r;
        if ((item->flags & ODLB_FLAG_IMAGE) && m_pImages && item->image >= 0 &&
            item->image < m_pImages->GetImageCount())
        {
            BOOL sel = (item->state & ODLB_STATE_SELECTED) != 0;
            m_pImages->DrawImage(dc, item->image, r.left, r.top, sel ? 4 : 0);
            int w = m_pImages->GetImageWidth();
            // The text moves past the image only for position 0, but the row background starts
            // behind the image in either case, so the fill does not cover it. With indent 5 and
            // image width 16, the text starts at 23 and the fill at 21.
            if (item->imagePos == 0)
                textRect.left += w + 2;
            bk.left += w;
        }
        if ((item->flags & ODLB_FLAG_TEXT) && item->text)
        {
            BOOL hot = i == m_nHot;
            // The highlight follows m_nHot, not the selected state. CLR_NONE skips the fill, which
            // a background image needs in order to show behind the text rows.
            COLORREF bkc = hot ? m_crSelBk : m_crBk;
            if (bkc != CLR_NONE)
                dc->FillSolidRect(&bk, bkc);
            dc->SetTextColor(hot ? m_crSelText : m_crText);
            dc->DrawText(item->text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    // The temporary font must be out of the DC before its destructor deletes it at the end of the
    // function.
    dc->SelectObject(oldFont);
}
