/*
 * Implements two disabled top-most pop-ups used while a header column is dragged: a picture of the
 * column and a pair of arrows marking a drop position. The first keeps its own copy of the item
 * but borrows background, font, colours and item drawing from the header at paint time. The second
 * paints by filling its client area with a brush while a window region cuts out the arrows. Both
 * must be allocated with new, because PostNcDestroy deletes the object.
 */
#include "odctrl/list/ODHeaderDragWnd.h"

#include <string.h>

#include "odctrl/ODWndHelpers.h"
#include "odctrl/list/ODHeaderCtrl.h"
#include "odctrl/parts/ODMemDC.h"

namespace
{
const char kHeaderDragWndClassName[] = "MFCODFHDragWnd";
} // namespace

BEGIN_MESSAGE_MAP(CODHeaderDragWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CODHeaderDragWnd::CODHeaderDragWnd() : m_pHeader(NULL), m_nColumn(-1), m_item()
{
    m_text[0] = 0;
    ODRegisterWindowClass(kHeaderDragWndClassName, CS_SAVEBITS,
                          "CODHeaderDragWnd::CODHeaderDragWnd");
}

CODHeaderDragWnd::~CODHeaderDragWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CODHeaderDragWnd::Create(int left, int top, int right, int bottom, CODHeaderCtrl* header,
                              int column, const HDITEMA* item)
{
    m_pHeader = header;
    m_nColumn = column;
    if (item)
    {
        m_item = *item;
        m_text[0] = 0;
        // LPSTR_TEXTCALLBACKA is a marker value, not a readable pointer, so such an item keeps an
        // empty text. The copy cuts longer text to 79 characters plus the terminator.
        if ((item->mask & HDI_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACKA)
            lstrcpynA(m_text, item->pszText, sizeof(m_text));
        m_item.pszText = m_text;
        m_item.cchTextMax = sizeof(m_text);
    }
    // Without WS_VISIBLE the window starts hidden, so the caller has to show it.
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kHeaderDragWndClassName, "",
                    WS_POPUP | WS_DISABLED, left, top, right - left, bottom - top, NULL, NULL);
}

void CODHeaderDragWnd::PostNcDestroy()
{
    delete this;
}

BOOL CODHeaderDragWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CODHeaderDragWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (m_pHeader && m_pHeader->IsDoubleBuffered())
    {
        // The memory DC's scope ends before EndPaint releases the DC it was built on.
        CODMemDC mem(CDC::FromHandle(hdc));
        if (mem.GetSafeHdc())
            Draw(&mem);
    }
    else
        Draw(CDC::FromHandle(hdc));
    ::EndPaint(m_hWnd, &ps);
}

void CODHeaderDragWnd::Draw(CDC* dc)
{
    HDC hdc = dc->GetSafeHdc();
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    if (m_pHeader == NULL || m_pHeader->GetSafeHwnd() == NULL)
    {
        ::FillRect(hdc, &c, ::GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    m_pHeader->PaintBackground(hdc, c);
    HGDIOBJ oldFont =
        ::SelectObject(hdc, m_pHeader->GetHeaderFont());
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, m_pHeader->GetTextColor());
    RECT inner = c;
    inner.left += m_pHeader->GetSpacing();
    inner.right -= m_pHeader->GetSpacing();
    // DrawItem takes a non-const item, so it gets a copy and later paints start from the stored
    // one.
    HDITEMA item = m_item;
    m_pHeader->DrawItem(dc, inner, &item, FALSE, TRUE);
    ::SelectObject(hdc, oldFont);
    ::FrameRect(hdc, &c, ::GetSysColorBrush(COLOR_BTNSHADOW));
}

// ---------------------------------------------------------------------------------------------
// The drop marker

namespace
{
const char kDropClassName[] = "MFCODFHDropWnd";
} // namespace

BEGIN_MESSAGE_MAP(CODHeaderDropWnd, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CODHeaderDropWnd::CODHeaderDropWnd() : m_crColour(0x0000FF), m_hBrush(NULL), m_nHeight(0)
{
    ODRegisterWindowClass(kDropClassName, CS_SAVEBITS, "CODHeaderDropWnd::CODHeaderDropWnd");
}

CODHeaderDropWnd::~CODHeaderDropWnd()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
}

BOOL CODHeaderDropWnd::Create(int headerHeight, COLORREF colour)
{
    m_crColour = colour;
    m_hBrush = ::CreateSolidBrush(colour);
    m_nHeight = headerHeight + 20;
    // MFC also calls PostNcDestroy when creation fails, so on FALSE the object may already be
    // deleted: no member may be touched here, nor the pointer by the caller.
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kDropClassName, "", WS_POPUP | WS_DISABLED, 0,
                  0, 12, m_nHeight, NULL, NULL))
        return FALSE;
    // For a header 24 high, e is 44: the upper tip lies at y 9 and the lower at 34, framing the
    // header when Move gets its vertical centre.
    const int e = m_nHeight;
    POINT points[14] = {{8, 0},      {8, 4},      {11, 4},    {6, 9},     {1, 4},
                        {4, 4},      {4, 0},      {4, e},     {4, e - 4}, {0, e - 4},
                        {6, e - 10}, {12, e - 4}, {8, e - 4}, {8, e}};
    INT counts[2] = {7, 7};
    HRGN region = ::CreatePolyPolygonRgn(points, counts, 2, WINDING);
    // After success the system owns the region; only a refused one is deleted here.
    if (region && !::SetWindowRgn(m_hWnd, region, FALSE))
        ::DeleteObject(region);
    return TRUE;
}

void CODHeaderDropWnd::Move(int x, int y)
{
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x - 6, y - m_nHeight / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CODHeaderDropWnd::SetColor(COLORREF colour)
{
    m_crColour = colour;
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
    m_hBrush = ::CreateSolidBrush(colour);
    // The erase flag must be TRUE, since the colour is painted only in OnEraseBkgnd.
    if (m_hWnd)
        Invalidate(TRUE);
}

BOOL CODHeaderDropWnd::OnEraseBkgnd(CDC* pDC)
{
    RECT r = {0, 0, 12, m_nHeight};
    ::FillRect(pDC->GetSafeHdc(), &r, m_hBrush);
    return TRUE;
}

void CODHeaderDropWnd::PostNcDestroy()
{
    delete this;
}
