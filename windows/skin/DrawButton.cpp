/*
 * Draws two kinds of owner-drawn button and holds the bitmap copying they rest on. CDrawButton
 * paints straight into its window's DC, from DrawItem and again whenever a release flips its
 * check. CHoverButton does its drawing in OnPaint: the mouse, focus and capture handlers only
 * change flags or invalidate, and the next paint derives frame and label colour from those flags
 * and the window's state. Its strip is stretched by DrawBitmapScaled, which tiles thirds of the
 * source instead of scaling pixels.
 */
#include "windows/skin/DrawButton.h"

#include <algorithm>

#include "core/image/HMMemBitmap.h"
#include "core/text/Log.h"

// A missing dc or bitmap draws nothing and still reports TRUE, so the result does not tell whether
// anything was copied.
BOOL BlitBitmap(CDC* dc, HBITMAP bitmap, int dstX, int dstY, int srcX, int srcY, int width,
                int height)
{
    if (!dc || !bitmap)
        return TRUE;
    HDC target = dc->GetSafeHdc();
    HDC mem = ::CreateCompatibleDC(target);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    ::SetStretchBltMode(target, COLORONCOLOR);
    ::BitBlt(target, dstX, dstY, width, height, mem, srcX, srcY, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return TRUE;
}

BOOL DrawBitmapScaled(CDC* dc, HBITMAP bitmap, int dstX, int dstY, int dstW, int dstH, int srcX,
                      int srcY, int srcW, int srcH)
{
    if (dstW == 0 || dstH == 0 || srcW == 0 || srcH == 0 || !dc || !bitmap)
        return FALSE;
    HDC target = dc->GetSafeHdc();
    // A destination narrower or lower than the source (or of its size) takes a plain copy;
    // only one larger in both directions, or larger in one and equal in the other, is tiled.
    const bool copy = dstW < srcW || dstH < srcH;
    // The axes are decided separately: a 30 x 20 source for a 100 x 20 destination is tiled across
    // and copied straight down. When neither is tiled, the source is drawn at its own size.
    bool tileX = !copy && dstW > srcW, tileY = !copy && dstH > srcH;
    // A third of a source under three pixels is nothing to tile with.
    if ((tileX && srcW < 3) || (tileY && srcH < 3))
    {
        g_Log.Log("【DrawBitmapScaled】a source of %d x %d cannot be tiled to %d x %d", srcW, srcH,
                  dstW, dstH);
        return FALSE;
    }
    HDC mem = ::CreateCompatibleDC(target);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    if (!tileX && !tileY)
    {
        ::BitBlt(target, dstX, dstY, srcW, srcH, mem, srcX, srcY, SRCCOPY);
    }
    else
    {
        // One dimension of the tiling. Horizontal and vertical use the same arithmetic, so the
        // loops below combine two of these.
        struct Axis
        {
            bool tiled;
            int src, srcLen, dst, dstLen, tile, count;
            // Source and destination of tile i: the first third, the middle third for the
            // inner tiles, the last third moved to end at the destination's edge.
            void At(int i, int* s, int* d) const
            {
                // An untiled axis has a single tile that starts at the source's origin. The first
                // test also catches tile 0 of a tiled axis, so the order of the branches matters.
                if (!tiled || i == 0)
                {
                    *s = src;
                    *d = dst;
                }
                else if (i == count - 1)
                {
                    *s = src + srcLen - tile;
                    *d = dst + dstLen - tile;
                }
                else
                {
                    *s = src + tile;
                    *d = dst + i * tile;
                }
            }
        };
        auto axis = [](bool tiled, int src, int srcLen, int dst, int dstLen) -> Axis
        {
            // An untiled axis reaches this point only when both lengths are equal, so dstLen is
            // also the source length.
            int tile = tiled ? srcLen / 3 : dstLen;
            // Rounded up so the tiles reach the far edge. For srcLen 30 and dstLen 95, tile is 10
            // and count is 10: tiles 0 to 8 start at 0, 10 ... 80, and the last starts at 85,
            // covering half of the one before it.
            int count = tiled ? (dstLen + tile - 1) / tile : 1;
            return {tiled, src, srcLen, dst, dstLen, tile, count};
        };
        Axis ax = axis(tileX, srcX, srcW, dstX, dstW), ay = axis(tileY, srcY, srcH, dstY, dstH);
        // Left to right and top to bottom, so the last column and row are drawn over the inner
        // tiles they overlap and the end border stays whole.
        for (int j = 0; j < ay.count; ++j)
        {
            int sy, dy;
            ay.At(j, &sy, &dy);
            for (int i = 0; i < ax.count; ++i)
            {
                int sx, dx;
                ax.At(i, &sx, &dx);
                ::BitBlt(target, dx, dy, ax.tile, ay.tile, mem, sx, sy, SRCCOPY);
            }
        }
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return TRUE;
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDrawButton, CButton)

BEGIN_MESSAGE_MAP(CDrawButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDrawButton::CDrawButton()
    : m_pUnchecked(NULL), m_pChecked(NULL), m_nWidth(0), m_nHeight(0), m_nChecked(0)
{
}

CDrawButton::~CDrawButton()
{
}

void CDrawButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // Replaces the button type in the low style bits: an automatic check box (3) becomes 0x0B,
    // owner-drawn. Windows then no longer toggles the check itself, which is why OnLButtonUp does.
    DWORD style = (GetStyle() & 0xF4) | BS_OWNERDRAW;
    ::SendMessageA(m_hWnd, BM_SETSTYLE, style, TRUE);
}

// Only the pointers are kept, so both bitmaps must outlive their use here. The size comes from the
// unchecked picture and serves for both; without that picture it is 0 x 0 and the label starts at
// x = 5. Nothing is repainted by this call.
void CDrawButton::SetBitmaps(CBitmap* unchecked, CBitmap* checked)
{
    m_pUnchecked = unchecked;
    m_pChecked = checked;
    m_nWidth = m_nHeight = 0;
    BITMAP bm;
    if (unchecked && unchecked->GetSafeHandle() &&
        ::GetObjectA(unchecked->GetSafeHandle(), sizeof(bm), &bm))
    {
        m_nWidth = bm.bmWidth;
        m_nHeight = bm.bmHeight;
    }
}

void CDrawButton::Paint()
{
    // A window DC instead of BeginPaint, because OnLButtonUp calls this outside any WM_PAINT.
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return;
    CBitmap* picture = m_nChecked ? m_pChecked : m_pUnchecked;
    if (picture && picture->GetSafeHandle())
    {
        HDC pic = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(pic, picture->GetSafeHandle());
        ::BitBlt(dc, 0, 0, m_nWidth, m_nHeight, pic, 0, 0, SRCCOPY);
        ::SelectObject(pic, old);
        ::DeleteDC(pic);
    }
    char text[256];
    int n = ::GetWindowTextA(m_hWnd, text, sizeof(text));
    // A negative height asks for a character height of 12 pixels. The font is made for each paint
    // and must be selected out of the dc before it is deleted.
    HFONT font = ::CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, "宋体");
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::TextOutA(dc, m_nWidth + 5, 0, text, n);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::ReleaseDC(m_hWnd, dc);
}

void CDrawButton::PaintDefault(HDC dc)
{
    ::SendMessageA(m_hWnd, WM_PAINT, (WPARAM)dc, 0);
}

void CDrawButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Focus and selection changes alone draw nothing, since neither alters the picture.
    if (dis->itemAction & ODA_DRAWENTIRE)
        Paint();
}

void CDrawButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    CButton::OnLButtonDown(nFlags, point);
}

void CDrawButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Flipped before the base class handles the release: that is where the button notifies its
    // parent of the click, so a handler calling GetCheck already sees the new state. The xor
    // relies on the value being 0 or 1, as SetCheck and the constructor keep it.
    m_nChecked ^= 1;
    Paint();
    CButton::OnLButtonUp(nFlags, point);
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHoverButton, CButton)

BEGIN_MESSAGE_MAP(CHoverButton, CButton)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_CAPTURECHANGED()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CHoverButton::CHoverButton()
    : m_crNormal(0), m_crHover(0), m_crPressed(0), m_crDisabled(0), m_crFocused(0x0000FF),
      m_crBack(0xFFFFFF), m_nFormat(DT_CENTER), m_nTextShift(0), m_nIconShift(0), m_bHover(FALSE),
      m_bPressed(FALSE), m_bCaptured(FALSE), m_hStrip(NULL), m_pIcon(NULL)
{
}

CHoverButton::~CHoverButton()
{
}

void CHoverButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // Covers a button taken over from a dialog; PreCreateWindow sets the same style for one
    // created in code.
    ModifyStyle(0, BS_OWNERDRAW);
}

BOOL CHoverButton::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= BS_OWNERDRAW;
    return CButton::PreCreateWindow(cs);
}

// Empty because OnPaint does the drawing, but still needed: MFC's own CButton::DrawItem asserts
// when an owner-drawn button does not override it.
void CHoverButton::DrawItem(LPDRAWITEMSTRUCT)
{
}

// Keeps the handle without copying it and sets the window's height to the strip's; the width
// stays. The window must already exist. NULL returns FALSE but is still stored, and OnPaint then
// fills with m_crBack.
BOOL CHoverButton::SetBitmap(HBITMAP strip)
{
    m_hStrip = strip;
    BITMAP bm;
    if (!strip || !::GetObjectA(strip, sizeof(bm), &bm))
        return FALSE;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    // SetWindowPos takes a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen ones.
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::MapWindowPoints(NULL, parent, (POINT*)&r, 2);
    ::SetWindowPos(m_hWnd, NULL, r.left, r.top, r.right - r.left, bm.bmHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// Disabled wins over the flags, and hover is tested before pressed: dragging off a held button
// shows frame 0, and coming back shows frame 2 again.
int CHoverButton::CurrentFrame() const
{
    if (!::IsWindowEnabled(m_hWnd))
        return 3;
    if (!m_bHover)
        return 0;
    return m_bPressed ? 2 : 1;
}

void CHoverButton::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    // Nine points at the device's resolution: at 96 dpi this is -12.
    HFONT font =
        ::CreateFontA(-MulDiv(9, ::GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE,
                      FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    // Turned off when the strip's handle no longer describes a bitmap; icon and label are then
    // skipped too.
    bool drawn = true;
    if (!m_hStrip)
    {
        HBRUSH b = ::CreateSolidBrush(m_crBack);
        ::FillRect(dc, &c, b);
        ::DeleteObject(b);
    }
    else
    {
        BITMAP bm;
        if (!::GetObjectA(m_hStrip, sizeof(bm), &bm))
        {
            drawn = false;
        }
        else
        {
            // Four equal frames side by side: a strip 320 wide gives 80, and the pressed frame
            // starts at x = 160. A strip under four pixels wide gives 0 and is not drawn.
            int fw = bm.bmWidth / 4;
            CDC* pdc = CDC::FromHandle(dc);
            if (fw > 0)
                DrawBitmapScaled(pdc, m_hStrip, 0, 0, c.right, c.bottom, CurrentFrame() * fw, 0, fw,
                                 bm.bmHeight);
        }
    }
    if (drawn)
    {
        // Focus ranks above hover and pressed, so a focused button keeps m_crFocused while its
        // frame still follows the mouse.
        COLORREF colour = !::IsWindowEnabled(m_hWnd) ? m_crDisabled
                          : ::GetFocus() == m_hWnd   ? m_crFocused
                          : !m_bHover                ? m_crNormal
                          : !m_bPressed              ? m_crHover
                                                     : m_crPressed;
        ::SetTextColor(dc, colour);
        RECT tr = c;
        if (m_pIcon)
        {
            // The shifts add up: with an icon shift of 4 and a text shift of 20 the icon stands at
            // 4 and the label's rectangle starts at 24. Without an icon the label starts at 20.
            tr.left += m_nIconShift;
            m_pIcon->DrawTransparent(dc, NULL, tr.left, tr.top);
        }
        tr.left += m_nTextShift;
        char text[256];
        int n = ::GetWindowTextA(m_hWnd, text, sizeof(text));
        ::DrawTextA(dc, text, n, &tr, m_nFormat | DT_SINGLELINE | DT_VCENTER);
    }
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::EndPaint(m_hWnd, &ps);
}

void CHoverButton::OnSize(UINT nType, int cx, int cy)
{
    CButton::OnSize(nType, cx, cy);
}

void CHoverButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    POINT p = {point.x, point.y};
    if (::PtInRect(&c, p))
    {
        // With the capture held, moves outside the window arrive here too; that is how the else
        // branch learns that the pointer has left.
        if (!m_bCaptured)
        {
            ::SetCapture(m_hWnd);
            m_bCaptured = TRUE;
        }
        if (!m_bHover)
        {
            m_bHover = TRUE;
            ::InvalidateRect(m_hWnd, NULL, FALSE);
        }
    }
    else
    {
        // A held button keeps the capture, so the release still arrives when it happens outside.
        if (m_bCaptured && !m_bPressed)
        {
            m_bCaptured = FALSE;
            ::ReleaseCapture();
        }
        if (m_bHover)
        {
            m_bHover = FALSE;
            ::InvalidateRect(m_hWnd, NULL, FALSE);
        }
    }
}

void CHoverButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bPressed = TRUE;
    ::InvalidateRect(m_hWnd, NULL, FALSE);
    CButton::OnLButtonDown(nFlags, point);
}

void CHoverButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bPressed = FALSE;
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    POINT p = {point.x, point.y};
    // Released outside, the hover tracking has no more use for the capture. Inside, the flag is
    // left to OnCaptureChanged, and the next move over the button takes the capture again if it
    // was lost.
    if (!::PtInRect(&c, p) && m_bCaptured)
    {
        m_bCaptured = FALSE;
        ::ReleaseCapture();
    }
    ::InvalidateRect(m_hWnd, NULL, FALSE);
    CButton::OnLButtonUp(nFlags, point);
}

BOOL CHoverButton::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, so that no erase shows as flicker before OnPaint draws.
    return TRUE;
}

void CHoverButton::OnCaptureChanged(CWnd* pWnd)
{
    // A change that names this window as the new owner is no loss. Any other clears the flag, or
    // OnMouseMove would never capture again.
    if (!pWnd || pWnd->GetSafeHwnd() != m_hWnd)
        m_bCaptured = FALSE;
    CButton::OnCaptureChanged(pWnd);
}

void CHoverButton::OnSetFocus(CWnd* pOldWnd)
{
    // The label colour depends on the focus, so gaining or losing it needs a repaint.
    CButton::OnSetFocus(pOldWnd);
    ::InvalidateRect(m_hWnd, NULL, FALSE);
}

void CHoverButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    ::InvalidateRect(m_hWnd, NULL, FALSE);
}
