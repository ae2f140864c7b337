/*
 * Draws into memory bitmaps and copies the result to a target DC. The buffer class does its set-up
 * in the constructor and its copy in the destructor, so the target must outlive it; the off-screen
 * class does the same work between Begin and End. The snapshot class keeps captured pixels from
 * one paint to the next until Reset. The free functions draw a bitmap into a rectangle, share one
 * module-wide resource handle and parse hex text.
 */
#include "ODDrawBuffer.h"

#include <ctype.h>
#include <string.h>

namespace
{
BOOL IsPrintingDC(CDC* dc)
{
    return dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}
} // namespace

CODDrawBuffer::CODDrawBuffer(CDC* target, const RECT* rect, BOOL copyBackground)
    : m_hOldBitmap(NULL), m_pTarget(target), m_bBuffered(FALSE)
{
    ::SetRectEmpty(&m_rect);
    if (target == NULL)
        return;
    // A printing target is not buffered: this object borrows the target's two handles, so output
    // goes straight to it. m_bBuffered stays FALSE, which tells the destructor to copy nothing.
    if (IsPrintingDC(target))
    {
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    if (rect)
        m_rect = *rect;
    else
        target->GetClipBox(&m_rect);
    int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (w <= 0 || h <= 0 || !CreateCompatibleDC(target))
        return;
    if (!m_bitmap.CreateCompatibleBitmap(target, w, h))
    {
        DeleteDC();
        return;
    }
    m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.GetSafeHandle());
    // Lets callers keep the target's coordinates: with m_rect.left at 50, drawing at x = 50 lands
    // in column 0 of the bitmap.
    SetWindowOrg(m_rect.left, m_rect.top);
    if (copyBackground)
        BitBlt(m_rect.left, m_rect.top, w, h, target, m_rect.left, m_rect.top, SRCCOPY);
    m_bBuffered = TRUE;
}

CODDrawBuffer::~CODDrawBuffer()
{
    if (m_bBuffered)
    {
        m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                          m_rect.bottom - m_rect.top, this, m_rect.left, m_rect.top, SRCCOPY);
        ::SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC();
    }
    else if (m_pTarget && m_hDC == m_pTarget->m_hDC)
    {
        // Borrowed handles must be dropped here, or the CDC destructor would delete the target's
        // own DC.
        m_hDC = NULL;
        m_hAttribDC = NULL;
    }
    m_bitmap.DeleteObject();
}

CODOffscreenDC::CODOffscreenDC() : m_bActive(FALSE), m_hOldBitmap(NULL), m_pTarget(NULL)
{
    ::SetRectEmpty(&m_rect);
}

CODOffscreenDC::~CODOffscreenDC()
{
    // An area still open is copied back to the target; call End(FALSE) beforehand to discard it.
    End(TRUE);
}

void CODOffscreenDC::Begin(CDC* target, RECT rect)
{
    // A second Begin before End is ignored and the first area stays in use. On any failure
    // m_bActive stays FALSE, so callers can test IsActive.
    if (m_bActive || target == NULL)
        return;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0 || !CreateCompatibleDC(target))
        return;
    if (!m_bitmap.CreateCompatibleBitmap(target, w, h))
    {
        DeleteDC();
        return;
    }
    m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.GetSafeHandle());
    m_pTarget = target;
    m_rect = rect;
    m_bActive = TRUE;
}

void CODOffscreenDC::End(BOOL copyBack)
{
    if (!m_bActive)
        return;
    if (copyBack)
        m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                          m_rect.bottom - m_rect.top, this, 0, 0, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    // GDI cannot delete a bitmap that is selected into a DC, so the old one is put back first.
    m_bitmap.DeleteObject();
    DeleteDC();
    m_bActive = FALSE;
}

void CODOffscreenDC::CopyFromTarget()
{
    if (m_bActive)
        BitBlt(0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_pTarget, m_rect.left,
               m_rect.top, SRCCOPY);
}

void CODOffscreenDC::ToLocal(RECT* out, RECT rect) const
{
    // Subtracts the area's top-left corner: with m_rect at (50, 20), the target point (60, 25)
    // becomes (10, 5).
    if (out)
    {
        *out = rect;
        ::OffsetRect(out, -m_rect.left, -m_rect.top);
    }
}

void CODOffscreenDC::ToLocal(POINT* out, int x, int y) const
{
    if (out)
    {
        out->x = x - m_rect.left;
        out->y = y - m_rect.top;
    }
}

// Changes the offset used by ToLocal and the place and size used by the copies; the bitmap keeps
// the size it got in Begin.
void CODOffscreenDC::SetRect(int left, int top, int right, int bottom)
{
    ::SetRect(&m_rect, left, top, right, bottom);
}

BOOL CODBkSnapshot::Capture(CDC* source, const RECT* rect, const POINT* sourcePos)
{
    // FALSE is returned only for null arguments. An empty rectangle or a GDI failure still returns
    // TRUE, so IsCaptured is the test for having pixels.
    Reset();
    if (source == NULL || rect == NULL)
        return FALSE;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0)
        return TRUE;
    CDC mem;
    CBitmap bmp;
    if (!mem.CreateCompatibleDC(source) || !bmp.CreateCompatibleBitmap(source, w, h))
        return TRUE;
    CBitmap* old = mem.SelectObject(&bmp);
    POINT at = sourcePos ? *sourcePos : POINT{rect->left, rect->top};
    mem.BitBlt(0, 0, w, h, source, at.x, at.y, SRCCOPY);
    mem.SelectObject(old);
    m_bCaptured = CreateFromBitmap(static_cast<HBITMAP>(bmp.GetSafeHandle()));
    bmp.DeleteObject();
    return TRUE;
}

BOOL CODBkSnapshot::Paint(CDC* target, CDC* source, const RECT* rect, const POINT* sourcePos)
{
    if (target == NULL || source == NULL || rect == NULL)
        return FALSE;
    // Once captured, later calls ignore source and sourcePos and reuse the old pixels; call Reset
    // when the background changes. A failed capture is tried again at the next Paint.
    if (!m_bCaptured)
        Capture(source, rect, sourcePos);
    if (m_bCaptured)
        Draw(target->GetSafeHdc(), NULL, rect->left, rect->top);
    return TRUE;
}

void CODBkSnapshot::Reset()
{
    Destroy();
    m_bCaptured = FALSE;
}

void ODDrawBitmap(CDC* dc, const RECT* rect, HBITMAP bitmap, int mode)
{
    if (dc == NULL || rect == NULL || bitmap == NULL)
        return;
    BITMAP bm;
    // Positive sizes are also what makes the tiling loops below advance.
    if (!::GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(dc))
        return;
    HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), bitmap);
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (mode == 3)
    {
        for (int y = rect->top; y < rect->bottom; y += bm.bmHeight)
            for (int x = rect->left; x < rect->right; x += bm.bmWidth)
                dc->BitBlt(x, y, w, h, &mem, 0, 0, SRCCOPY);
    }
    else if (mode == 1)
    {
        dc->BitBlt(rect->left, rect->top, w, h, &mem, 0, 0, SRCCOPY);
    }
    else
    {
        dc->StretchBlt(rect->left, rect->top, w, h, &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    }
    ::SelectObject(mem.GetSafeHdc(), old);
}

namespace
{
HINSTANCE g_hODResource = NULL;
}

HINSTANCE ODGetResourceHandle()
{
    // Falls back to the application's instance on first use, and again after NULL has been set.
    if (g_hODResource == NULL)
        g_hODResource = AfxGetInstanceHandle();
    return g_hODResource;
}

HINSTANCE ODSetResourceHandle(HINSTANCE hInstance)
{
    // The old value is returned as stored, so it is NULL if no handle was set or asked for yet.
    HINSTANCE old = g_hODResource;
    g_hODResource = hInstance;
    return old;
}

const char* ODGetResTypeName(int index)
{
    static const char* const names[] = {"ODRES_BITMAP", "ODRES_GIF", "ODRES_JPEG", "ODRES_PNG"};
    return (index >= 0 && index < 4) ? names[index] : NULL;
}

int ODHexToInt(char* text)
{
    if (text == NULL)
        return 0;
    // Upper-cases the caller's text in place, so the buffer must be writable. Other characters add
    // nothing but still take up a place: "0x1F" gives 15 + 16 = 31.
    int n = static_cast<int>(strlen(text));
    for (int i = 0; i < n; ++i)
        text[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
    int value = 0, place = 1;
    for (int i = n - 1; i >= 0; --i)
    {
        char c = text[i];
        if (c >= '0' && c <= '9')
            value += (c - '0') * place;
        else if (c >= 'A' && c <= 'F')
            value += (c - 'A' + 10) * place;
        place *= 16;
    }
    return value;
}
