/*
 * Shows one balloon window for many registered tools. The Add methods fill m_tools; RelayEvent
 * looks up the tool under each mouse move with HitTest, remembers the point in m_last and restarts
 * the show timer. When the timer fires in OnMessage and the cursor still rests at that point, Show
 * copies the tool to m_current, sizes it with ContentSize, shapes the window and starts the hide
 * timer, and Paint draws from that copy. Create has to succeed first, because the timers belong to
 * the tip window and RelayEvent ignores everything without it.
 */
#include "windows/ToolTipObj.h"

#include "core/text/Log.h"
#include "windows/skin/SkinInput.h"

namespace
{
const char kClass[] = "ToolTipObjWnd";

RECT EmptyRect()
{
    RECT r = {0, 0, 0, 0};
    return r;
}
} // namespace

CToolTipObj::CToolTipObj()
    : m_nInitialDelay(1000), m_nShowTime(6000), m_crText(0), m_hOwner(NULL), m_hFont(NULL),
      m_hDesktop(::GetDesktopWindow()), m_hTip(NULL), m_current(), m_last{-1, -1}, m_bLeft(FALSE),
      m_bBottom(FALSE), m_hFrame(::CreateSolidBrush(0xD0C0C0)),
      m_hBack(::CreateSolidBrush(0xE8E8E8)), m_bRegistered(FALSE)
{
    m_current.window = NULL;
    m_current.bitmap = NULL;
}

// The window goes before its class, since Windows refuses to unregister a class that still has
// windows. The IsWindow test covers a tip already destroyed together with its owner, which leaves
// m_hTip set. Tool bitmaps are not deleted here: they stay the property of whoever registered
// them.
CToolTipObj::~CToolTipObj()
{
    ::DeleteObject(m_hFrame);
    ::DeleteObject(m_hBack);
    if (m_hTip && ::IsWindow(m_hTip))
        ::DestroyWindow(m_hTip);
    m_hTip = NULL;
    if (m_bRegistered)
        ::UnregisterClassA(kClass, AfxGetInstanceHandle());
}

BOOL CToolTipObj::Create(CWnd* owner, HFONT font)
{
    m_hOwner = owner ? owner->GetSafeHwnd() : NULL;
    m_hFont = font;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TipProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = kClass;
    // Registration fails when the class name is already taken in this module, for instance by a
    // second object. The window can still be created from the existing class, and m_bRegistered
    // stays FALSE so that this object does not unregister it.
    if (::RegisterClassA(&wc))
        m_bRegistered = TRUE;
    // Passes this as the creation parameter, which TipProc picks up in WM_NCCREATE. The size stays
    // zero until Show knows the content.
    m_hTip = ::CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 0, 0, m_hOwner, NULL,
                               AfxGetInstanceHandle(), this);
    if (!m_hTip)
        g_Log.Log("【CToolTipObj::Create】the tip window cannot be created");
    return m_hTip != NULL;
}

LRESULT CALLBACK CToolTipObj::TipProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Ties the window to its object. Messages before this one, and those after WM_NCDESTROY has
    // cleared the pointer, find no object and take the default handling.
    if (message == WM_NCCREATE)
    {
        CREATESTRUCTA* cs = (CREATESTRUCTA*)lParam;
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, (LONG_PTR)cs->lpCreateParams);
    }
    CToolTipObj* self = (CToolTipObj*)::GetWindowLongPtrA(hWnd, GWLP_USERDATA);
    if (!self)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    if (!self->m_hTip)
        self->m_hTip = hWnd; // messages of the creation come before CreateWindowEx returns
    return self->OnMessage(message, wParam, lParam);
}

LRESULT CToolTipObj::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        // Windows timers repeat until killed, so both are killed on their first tick to act once.
        if (wParam == TTO_TIMER_SHOW)
        {
            ::KillTimer(m_hTip, TTO_TIMER_SHOW);
            POINT p;
            // Moves outside the program's own windows never reach RelayEvent, so the cursor is
            // read afresh: if it has left m_last, no tip appears.
            if (SkinGetCursorPos(&p) && p.x == m_last.x && p.y == m_last.y)
                Show(p);
        }
        else if (wParam == TTO_TIMER_HIDE)
        {
            ::KillTimer(m_hTip, TTO_TIMER_HIDE);
            Hide();
        }
        return 0;
    case WM_PAINT: Paint(); return 0;
    // Reports the background as erased, because Paint fills the whole client area itself; erasing
    // as well would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY:
        ::KillTimer(m_hTip, TTO_TIMER_SHOW);
        ::KillTimer(m_hTip, TTO_TIMER_HIDE);
        break;
    case WM_NCDESTROY: ::SetWindowLongPtrA(m_hTip, GWLP_USERDATA, 0); break;
    default: break;
    }
    return ::DefWindowProcA(m_hTip, message, wParam, lParam);
}

// Registers a tool or replaces the one with the same window and id. Whole-window tools all carry
// id -1, so a window holds at most one of them and a second call overwrites the first. The bitmap
// handle is stored as it is and must stay valid as long as the tool is used.
void CToolTipObj::Add(HWND window, int id, int rectKind, const RECT* rect, LPCSTR text,
                      HBITMAP bitmap, int imagePos, HWND notify)
{
    if (!window)
        return;
    ToolTipItem item;
    item.window = window;
    item.notify = notify;
    item.id = id;
    item.rectKind = rectKind;
    item.rect = rect ? *rect : EmptyRect();
    item.imagePos = imagePos;
    // NULL means the tool has no text at all, while an empty string with a notify window means the
    // text is asked for later. That is why the text-carrying callers turn NULL into "" before they
    // get here.
    item.textKind = text ? (notify ? 2 : 1) : 0;
    item.text = text ? text : "";
    item.imageKind = bitmap ? (notify ? 2 : 1) : 0;
    item.bitmap = bitmap;
    for (ToolTipItem& t : m_tools)
        if (t.window == window && t.id == id)
        {
            t = item;
            return;
        }
    m_tools.push_back(item);
}

void CToolTipObj::AddTool(CWnd* window, LPCSTR text, CWnd* notify)
{
    Add(window->GetSafeHwnd(), -1, 0, NULL, text ? text : "", NULL, 0, notify->GetSafeHwnd());
}

void CToolTipObj::AddToolImage(CWnd* window, HBITMAP bitmap, CWnd* notify)
{
    Add(window->GetSafeHwnd(), -1, 0, NULL, NULL, bitmap, 0, notify->GetSafeHwnd());
}

void CToolTipObj::AddToolTextImage(CWnd* window, LPCSTR text, HBITMAP bitmap, int imagePos,
                                   CWnd* notify)
{
    Add(window->GetSafeHwnd(), -1, 0, NULL, text ? text : "", bitmap, imagePos,
        notify->GetSafeHwnd());
}

void CToolTipObj::AddRectTool(CWnd* window, int id, const RECT& rect, LPCSTR text, CWnd* notify)
{
    // Negative ids are refused because -1 marks a whole-window tool in HitTest and in the
    // duplicate search of Add.
    if (id < 0 || id > 65535)
        return;
    HWND n = notify->GetSafeHwnd();
    // With a notify window the given rectangle is only a starting value: kind 2 makes HitTest ask
    // for a new one on each lookup.
    Add(window->GetSafeHwnd(), id, n ? 2 : 1, &rect, text ? text : "", NULL, 0, n);
}

void CToolTipObj::AddRectToolImage(CWnd* window, int id, const RECT& rect, HBITMAP bitmap,
                                   CWnd* notify)
{
    if (id < 0 || id > 65535)
        return;
    HWND n = notify->GetSafeHwnd();
    Add(window->GetSafeHwnd(), id, n ? 2 : 1, &rect, NULL, bitmap, 0, n);
}

void CToolTipObj::AddRectToolTextImage(CWnd* window, int id, const RECT& rect, LPCSTR text,
                                       HBITMAP bitmap, int imagePos, CWnd* notify)
{
    if (id < 0 || id > 65535)
        return;
    HWND n = notify->GetSafeHwnd();
    Add(window->GetSafeHwnd(), id, n ? 2 : 1, &rect, text ? text : "", bitmap, imagePos, n);
}

// Finds the innermost window at the point, then its tool. The result points into m_tools, so a
// later Add that grows the vector invalidates it.
const ToolTipItem* CToolTipObj::HitTest(POINT screen)
{
    HWND w = ::WindowFromPoint(screen);
    while (w)
    {
        POINT c = screen;
        ::ScreenToClient(w, &c);
        // WindowFromPoint passes over disabled windows and yields their parent. Descending with
        // only invisible children skipped reaches disabled controls too, so they can show tips.
        // The call returns the window itself when no child lies there, which ends the loop.
        HWND child = ::ChildWindowFromPointEx(w, c, CWP_SKIPINVISIBLE);
        if (!child || child == w)
            break;
        w = child;
    }
    if (!w)
        return NULL;
    POINT c = screen;
    ::ScreenToClient(w, &c);
    const ToolTipItem* whole = NULL;
    for (ToolTipItem& t : m_tools)
    {
        if (t.window != w)
            continue;
        if (t.id == -1 || t.rectKind == 0)
        {
            // A whole-window tool is only remembered, so that a matching rectangle wins even if it
            // was registered later.
            if (!whole)
                whole = &t;
            continue;
        }
        // The notify window writes into the registered item itself, so the rectangle must be asked
        // for before the test below.
        if (t.rectKind == 2 && t.notify && ::IsWindow(t.notify))
            Ask(&t, TTO_GETRECT);
        // PtInRect leaves out the right and bottom edges: a rectangle from 0 to 10 contains 9 but
        // not 10. Where rectangles overlap, the one registered first wins.
        if (::PtInRect(&t.rect, c))
            return &t;
    }
    return whole;
}

namespace
{
// The request under way: its item and the thread that sends it.
ToolTipItem* g_askedItem = NULL;
DWORD g_askingThread = 0;
} // namespace

void CToolTipObj::Ask(ToolTipItem* item, UINT message)
{
    // The outer request is saved and put back, so a notify window that causes another request
    // while answering still has its own item recognised afterwards. SendMessage returns only after
    // the answer, so the item outlives the request.
    ToolTipItem* const outerItem = g_askedItem;
    const DWORD outerThread = g_askingThread;
    g_askedItem = item;
    g_askingThread = ::GetCurrentThreadId();
    ::SendMessageA(item->notify, message, 0, (LPARAM)item);
    g_askedItem = outerItem;
    g_askingThread = outerThread;
}

ToolTipItem* CToolTipObj::AskedItem(LPARAM lParam)
{
    // lParam is only compared, never followed; the pointer handed out is the one Ask stored.
    // During a nested request only the inner item matches.
    if (lParam == 0 || g_askedItem == NULL || g_askingThread != ::GetCurrentThreadId() ||
        (LPARAM)g_askedItem != lParam)
        return NULL;
    return g_askedItem;
}

void CToolTipObj::Hide()
{
    if (m_hTip && ::IsWindowVisible(m_hTip))
        ::ShowWindow(m_hTip, SW_HIDE);
}

void CToolTipObj::RelayEvent(const MSG* message)
{
    if (!message || message->message < WM_MOUSEMOVE || message->message > WM_MBUTTONDOWN || !m_hTip)
        return;
    switch (message->message)
    {
    case WM_MOUSEMOVE:
    {
        POINT p = message->pt;
        // Windows also sends WM_MOUSEMOVE without real movement, for example when a window appears
        // under the cursor. Without this test the tip could hide itself on being shown.
        if (p.x == m_last.x && p.y == m_last.y)
            return;
        if (!HitTest(p))
        {
            // A pending show timer may keep running; its tick shows nothing unless the cursor is
            // back at m_last.
            Hide();
            return;
        }
        // Each real move over a tool starts the delay again, so the tip waits for the mouse to
        // rest.
        m_last = p;
        Hide();
        ::KillTimer(m_hTip, TTO_TIMER_SHOW);
        ::KillTimer(m_hTip, TTO_TIMER_HIDE);
        ::SetTimer(m_hTip, TTO_TIMER_SHOW, m_nInitialDelay, NULL);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: Hide(); break;
    default: break;
    }
}

// Measures text and bitmap and combines them by imagePos; a missing part counts as 0 by 0. Text of
// 60x14 with a 32x32 bitmap gives 92x32 side by side (1, 3) and 60x46 stacked (2, 4).
SIZE CToolTipObj::ContentSize(SIZE* textSize, SIZE* imageSize)
{
    *textSize = SIZE{0, 0};
    *imageSize = SIZE{0, 0};
    bool hasText = m_current.textKind != 0 && !m_current.text.empty();
    bool hasImage = m_current.imageKind != 0 && m_current.bitmap != NULL;
    if (hasText)
    {
        HDC dc = ::GetDC(m_hTip);
        HGDIOBJ old = m_hFont ? ::SelectObject(dc, m_hFont) : NULL;
        RECT r = {0, 0, 0, 0};
        ::DrawTextA(dc, m_current.text.c_str(), -1, &r, DT_CALCRECT);
        if (old)
            ::SelectObject(dc, old);
        ::ReleaseDC(m_hTip, dc);
        *textSize = SIZE{r.right - r.left, r.bottom - r.top};
    }
    if (hasImage)
    {
        BITMAP bm;
        if (::GetObjectA(m_current.bitmap, sizeof(bm), &bm))
            *imageSize = SIZE{bm.bmWidth, bm.bmHeight};
    }
    SIZE s = {0, 0};
    switch (m_current.imagePos)
    {
    case 1:
    case 3:
        s.cx = textSize->cx + imageSize->cx;
        s.cy = textSize->cy > imageSize->cy ? textSize->cy : imageSize->cy;
        break;
    case 2:
    case 4:
        s.cx = textSize->cx > imageSize->cx ? textSize->cx : imageSize->cx;
        s.cy = textSize->cy + imageSize->cy;
        break;
    default: s = hasImage ? *imageSize : *textSize; break;
    }
    return s;
}

void CToolTipObj::Show(POINT p)
{
    const ToolTipItem* tool = HitTest(p);
    if (!tool)
        return;
    // Works on a copy, so an asked text or bitmap does not alter the registered tool, and Paint
    // has stable data while the tip is up.
    m_current = *tool;
    if ((m_current.textKind == 2 || m_current.imageKind == 2) && m_current.notify &&
        ::IsWindow(m_current.notify))
        Ask(&m_current, TTO_GETTEXT);
    SIZE ts, is;
    SIZE content = ContentSize(&ts, &is);
    // The 24 and 20 are margins of 12 at each side and 10 above and below, which Paint takes off
    // again.
    int w = content.cx + 24, h = content.cy + 20;
    // Content of 76x20 gives w 100 and h 40. A cursor at (300, 30) has room on the left but not
    // above, so the window goes to (200, 30), sized 100x50, with its pointer at the top right
    // corner.
    m_bLeft = p.x >= w;  // the tip extends to the left of the cursor
    m_bBottom = p.y < h; // the tip hangs below the cursor
    HRGN body = ::CreateRoundRectRgn(0, 0, w, h, 12, 10);
    if (m_bBottom)
        ::OffsetRgn(body, 0, 10);
    // The pointer triangle from the cursor to the body's edge, next to the body's end on the
    // cursor's side.
    POINT cursor = {m_bLeft ? w : 0, m_bBottom ? 0 : h + 10};
    // The base lies one pixel inside the body, so the two regions join without a gap.
    int baseY = m_bBottom ? 11 : h - 1;
    int b1 = m_bLeft ? w - 24 : 12, b2 = m_bLeft ? w - 12 : 24;
    POINT tri[3] = {cursor, {b1, baseY}, {b2, baseY}};
    HRGN triangle = ::CreatePolygonRgn(tri, 3, WINDING);
    ::CombineRgn(body, body, triangle, RGN_OR);
    ::DeleteObject(triangle);
    ::SetWindowRgn(m_hTip, body, FALSE);
    // The window is 10 taller than the body to hold the pointer, whose tip lands on the cursor.
    // The body region now belongs to the system after SetWindowRgn and must not be deleted here.
    int x = m_bLeft ? p.x - w : p.x;
    int y = m_bBottom ? p.y : p.y - (h + 10);
    ::SetWindowPos(m_hTip, NULL, x, y, w, h + 10, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(m_hTip, NULL, TRUE);
    ::UpdateWindow(m_hTip);
    // With a show time of 0 or less the tip stays until a mouse move or click hides it.
    if (m_nShowTime > 0)
        ::SetTimer(m_hTip, TTO_TIMER_HIDE, m_nShowTime, NULL);
}

void CToolTipObj::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hTip, &ps);
    RECT c;
    ::GetClientRect(m_hTip, &c);
    ::FillRect(dc, &c, m_hBack);
    // GetWindowRgn copies into an existing region, so an empty one is made first and deleted after
    // framing.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetWindowRgn(m_hTip, rgn) != ERROR)
        ::FrameRgn(dc, rgn, m_hFrame, 2, 2);
    ::DeleteObject(rgn);
    RECT content = c;
    content.left += 12;
    content.right -= 12;
    // The side with the pointer needs 10 more: for h 40 below the cursor the content runs from 20
    // to 40, just the 20 that was measured.
    content.top += m_bBottom ? 20 : 10;
    content.bottom -= m_bBottom ? 10 : 20;
    SIZE ts, is;
    ContentSize(&ts, &is);
    bool hasImage = m_current.imageKind != 0 && m_current.bitmap;
    if (hasImage)
    {
        // Positions 3 and 4 keep the bitmap at the top left and shift the text instead; 1 and 2
        // push the bitmap to the far edge.
        int ix = content.left, iy = content.top;
        if (m_current.imagePos == 1)
            ix = content.right - is.cx;
        else if (m_current.imagePos == 2)
            iy = content.bottom - is.cy;
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, m_current.bitmap);
        ::BitBlt(dc, ix, iy, is.cx, is.cy, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
    if (m_current.textKind != 0 && !m_current.text.empty())
    {
        RECT tr = content;
        if (hasImage && m_current.imagePos == 3)
            tr.left += is.cx;
        else if (hasImage && m_current.imagePos == 4)
            tr.top += is.cy;
        HGDIOBJ old = m_hFont ? ::SelectObject(dc, m_hFont) : NULL;
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, m_crText);
        ::DrawTextA(dc, m_current.text.c_str(), -1, &tr, DT_NOPREFIX);
        if (old)
            ::SelectObject(dc, old);
    }
    ::EndPaint(m_hTip, &ps);
}
