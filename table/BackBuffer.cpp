/*
 * Draws the engine's layers into two memory bitmaps and copies the finished one to a window. Init
 * makes the memory contexts, Resize puts bitmaps in them, Render draws one pass into the back
 * buffer, Flip swaps the two buffers and Present copies the front one out. A background or middle
 * pass leaves a copy of its result in a cache bitmap, from which a narrower pass starts. Until
 * Resize has succeeded Render draws nothing. Flip, Present and the getters share the back index
 * under one lock.
 */
#include "table/BackBuffer.h"

#include "core/text/Log.h"
#include "table/AnimTable.h"

CBackBuffer::CBackBuffer()
    : m_hBufferDC{NULL, NULL}, m_hBackgroundDC(NULL), m_hMiddleDC(NULL),
      m_hWorkDC(NULL), m_hBufferBmp{NULL, NULL}, m_hBackgroundBmp(NULL),
      m_hMiddleBmp(NULL), m_hOldBufferBmp{NULL, NULL}, m_hOldBackgroundBmp(NULL),
      m_hOldMiddleBmp(NULL), m_bWin9x(FALSE), m_nBackIndex(0), m_nBitmapWidth(0), m_nBitmapHeight(0)
{
}

// The thread is stopped before the contexts it draws into are deleted. After an earlier Release
// the handles are NULL and the second call is skipped.
CBackBuffer::~CBackBuffer()
{
    StopAnimThread();
    if (m_hWorkDC || m_hBufferDC[0])
        CBackBuffer::Release();
}

// The base class goes first, since m_hWnd and m_dwStyle are read below. Contexts that already
// exist are kept.
bool CBackBuffer::Init(const AnimEngineParams* params)
{
    if (!CAnimEngine::Init(params))
        return false;
    HDC screen = GetDC(m_hWnd);
    if (!screen)
        return false;
    bool ok = true;
    if (!m_hBufferDC[0] && !m_hBufferDC[1])
    {
        for (int i = 0; i < 2; ++i)
        {
            m_hBufferDC[i] = CreateCompatibleDC(screen);
            if (m_hBufferDC[i])
                SetBkMode(m_hBufferDC[i], TRANSPARENT);
            else
                ok = false;
        }
    }
    // The assignment stands before && ok, so the context is created even after an earlier failure,
    // and the one check below covers them all.
    if ((m_dwStyle & LAYER_ALL) && !m_hBackgroundDC)
        ok = (m_hBackgroundDC = CreateCompatibleDC(screen)) != NULL && ok;
    if ((m_dwStyle & LAYER_MIDDLE) && !m_hMiddleDC)
        ok = (m_hMiddleDC = CreateCompatibleDC(screen)) != NULL && ok;
    if (!m_hWorkDC)
        ok = (m_hWorkDC = CreateCompatibleDC(screen)) != NULL && ok;
    ReleaseDC(m_hWnd, screen);
    if (!ok)
    {
        g_Log.Log("【CBackBuffer::Init】CreateCompatibleDC failed");
        return false;
    }
    OSVERSIONINFOA version = {sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExA(&version))
#pragma GCC diagnostic pop
        m_bWin9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
                   version.dwMajorVersion == 4 && version.dwMinorVersion < 90;
    return true;
}

// Each old bitmap goes back into its context first, because a bitmap must not be deleted while it
// is selected. With the sizes back at 0, the next Resize makes new bitmaps.
void CBackBuffer::FreeBitmaps()
{
    for (int i = 0; i < 2; ++i)
    {
        if (m_hBufferDC[i] && m_hOldBufferBmp[i])
            SelectObject(m_hBufferDC[i], m_hOldBufferBmp[i]);
        m_hOldBufferBmp[i] = NULL;
    }
    if (m_hBackgroundDC && m_hOldBackgroundBmp)
        SelectObject(m_hBackgroundDC, m_hOldBackgroundBmp);
    if (m_hMiddleDC && m_hOldMiddleBmp)
        SelectObject(m_hMiddleDC, m_hOldMiddleBmp);
    m_hOldBackgroundBmp = m_hOldMiddleBmp = NULL;
    HBITMAP* all[] = {&m_hMiddleBmp, &m_hBackgroundBmp, &m_hBufferBmp[0], &m_hBufferBmp[1]};
    for (HBITMAP* b : all)
    {
        if (*b)
            DeleteObject(*b);
        *b = NULL;
    }
    m_nBitmapWidth = m_nBitmapHeight = 0;
}

bool CBackBuffer::Release()
{
    StopAnimThread();
    FreeBitmaps();
    HDC* all[] = {&m_hWorkDC, &m_hMiddleDC, &m_hBackgroundDC, &m_hBufferDC[0], &m_hBufferDC[1]};
    for (HDC* dc : all)
    {
        if (*dc)
            DeleteDC(*dc);
        *dc = NULL;
    }
    // The bitmaps are gone: a later Create must make them again.
    m_nBufferWidth = m_nBufferHeight = m_nViewWidth = m_nViewHeight = 0;
    return CAnimEngine::Release();
}

// Width and height grow separately: with 800 x 600 present, a request for 1024 x 500 makes 1024 x
// 600. The old contents are lost, so a background pass must fill the cached layers again. When the
// screen context or a frame buffer cannot be made, the recorded size stays 0 and the next call
// tries again.
void CBackBuffer::Resize(int w, int h)
{
    if (w <= m_nBitmapWidth && h <= m_nBitmapHeight)
        return; // a smaller view keeps the larger bitmaps
    int bw = w > m_nBitmapWidth ? w : m_nBitmapWidth;
    int bh = h > m_nBitmapHeight ? h : m_nBitmapHeight;
    FreeBitmaps();
    HDC screen = GetDC(m_hWnd);
    if (!screen)
        return;
    for (int i = 0; i < 2; ++i)
    {
        // Made to match the screen and not the memory context, which starts with a monochrome
        // bitmap and would yield monochrome ones.
        m_hBufferBmp[i] = CreateCompatibleBitmap(screen, bw, bh);
        if (m_hBufferBmp[i] && m_hBufferDC[i])
            m_hOldBufferBmp[i] = SelectObject(m_hBufferDC[i], m_hBufferBmp[i]);
    }
    if ((m_dwStyle & LAYER_ALL) && m_hBackgroundDC)
    {
        m_hBackgroundBmp = CreateCompatibleBitmap(screen, bw, bh);
        if (m_hBackgroundBmp)
            m_hOldBackgroundBmp = SelectObject(m_hBackgroundDC, m_hBackgroundBmp);
    }
    if ((m_dwStyle & LAYER_MIDDLE) && m_hMiddleDC)
    {
        m_hMiddleBmp = CreateCompatibleBitmap(screen, bw, bh);
        if (m_hMiddleBmp)
            m_hOldMiddleBmp = SelectObject(m_hMiddleDC, m_hMiddleBmp);
    }
    ReleaseDC(m_hWnd, screen);
    if (!m_hBufferBmp[0] || !m_hBufferBmp[1])
    {
        g_Log.Log("【CBackBuffer::Resize】CreateCompatibleBitmap %d x %d failed", bw, bh);
        return;
    }
    m_nBitmapWidth = bw;
    m_nBitmapHeight = bh;
}

void CBackBuffer::Flip()
{
    std::lock_guard<std::mutex> hold(m_bufferLock);
    m_nBackIndex = 1 - m_nBackIndex;
}

// The lock covers only the reading of the index; the handle returned is the back buffer until the
// next Flip.
HDC CBackBuffer::GetBackDC()
{
    std::lock_guard<std::mutex> hold(m_bufferLock);
    return m_hBufferDC[m_nBackIndex];
}

HDC CBackBuffer::GetFrontDC()
{
    std::lock_guard<std::mutex> hold(m_bufferLock);
    return m_hBufferDC[1 - m_nBackIndex];
}

int CBackBuffer::GetBackIndex()
{
    std::lock_guard<std::mutex> hold(m_bufferLock);
    return m_nBackIndex;
}

// An exception from a drawing override ends this layer, leaves what was drawn so far and does not
// reach Render, which goes on with its copies. LAYER_ALL means the background alone here.
void CBackBuffer::DrawLayer(DWORD layer, HDC hdc, const RECT* view, const RECT* clip)
{
    try
    {
        if (layer == LAYER_ALL)
            DrawBackground(hdc, view, clip);
        else if (layer == LAYER_MIDDLE)
            DrawMiddle(hdc, view, clip);
        else if (layer == LAYER_ANIMATION && m_pTable)
        {
            int n = m_pTable->GetCount();
            for (int i = 0; i < n; ++i)
            {
                AnimEntry* e = m_pTable->GetAt(i);
                if (e && e->state != ANIM_IDLE)
                    DrawAnimItem(hdc, view, e);
            }
        }
    }
    catch (...)
    {
        g_Log.Log("【CBackBuffer::DrawLayer】exception in layer 0x%08lX", (unsigned long)layer);
    }
}

// flags must equal one layer value; any other value draws nothing. A background pass goes on to
// the middle layer and the moving entries if m_dwStyle has them. An animation pass starts from the
// middle cache, or from the background cache when there is no middle bitmap. The copies cover the
// whole view; clip only goes to the drawing methods.
void CBackBuffer::Render(DWORD flags, const RECT* clip)
{
    HDC hdc = GetBackDC();
    if (!hdc || !m_hBufferBmp[0])
        return;
    // The rectangle carries the origin, while the blits start at 0, 0: origin (100, 50) and a size
    // of 800 x 600 give 100, 50, 900, 650.
    RECT view = {m_nOriginX, m_nOriginY, m_nOriginX + GetViewWidth(true),
                 m_nOriginY + GetViewHeight(true)};
    int w = GetViewWidth(true), h = GetViewHeight(true);

    if (flags == LAYER_ANIMATION)
    {
        if (m_hMiddleBmp)
            BitBlt(hdc, 0, 0, w, h, m_hMiddleDC, 0, 0, SRCCOPY);
        else if (m_hBackgroundBmp)
            BitBlt(hdc, 0, 0, w, h, m_hBackgroundDC, 0, 0, SRCCOPY);
    }
    else if (flags == LAYER_MIDDLE)
    {
        if (m_hBackgroundBmp)
            BitBlt(hdc, 0, 0, w, h, m_hBackgroundDC, 0, 0, SRCCOPY);
    }
    else if (flags != LAYER_ALL)
        return;

    DrawLayer(flags, hdc, &view, clip);

    // The copy is taken before the next layer is drawn, so the cache stays free of the layers
    // above it.
    if (flags == LAYER_ALL && m_hBackgroundBmp)
        BitBlt(m_hBackgroundDC, 0, 0, w, h, hdc, 0, 0, SRCCOPY);
    else if (flags == LAYER_MIDDLE && m_hMiddleBmp)
        BitBlt(m_hMiddleDC, 0, 0, w, h, hdc, 0, 0, SRCCOPY);

    if (flags == LAYER_ALL && (m_dwStyle & LAYER_MIDDLE))
    {
        DrawLayer(LAYER_MIDDLE, hdc, &view, clip);
        if (m_hMiddleBmp)
            BitBlt(m_hMiddleDC, 0, 0, w, h, hdc, 0, 0, SRCCOPY);
    }
    if ((flags == LAYER_ALL || flags == LAYER_MIDDLE) && (m_dwStyle & LAYER_ANIMATION))
        DrawLayer(LAYER_ANIMATION, hdc, &view, clip);
}

void CBackBuffer::Present(HDC hdc, int x, int y, int w, int h)
{
    int vw = GetViewWidth(true), vh = GetViewHeight(true);
    if (!hdc || w < 0 || h < 0 || vw <= 0 || vh <= 0)
        return;
    if (w == 0)
        w = vw;
    if (h == 0)
        h = vh;
    std::lock_guard<std::mutex> hold(m_bufferLock);
    // Read directly, because GetFrontDC would lock m_bufferLock a second time on this thread,
    // which std::mutex does not allow.
    HDC front = m_hBufferDC[1 - m_nBackIndex];
    if (!front)
        return;
    if (w == vw && h == vh)
        BitBlt(hdc, x, y, w, h, front, 0, 0, SRCCOPY);
    else
        StretchBlt(hdc, x, y, w, h, front, 0, 0, vw, vh, SRCCOPY);
}

// The bitmap must not be selected in another context, as GDI allows it in only one at a time. The
// helpers share m_hWorkDC without a lock, so they must not run on two threads at once.
void CBackBuffer::TransparentBltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx,
                                       int sy, COLORREF key)
{
    if (!hdc || !bitmap || !m_hWorkDC || w < 1 || h < 1)
        return;
    if (m_bWin9x)
    {
        MaskedTransparentBlt(hdc, x, y, w, h, bitmap, sx, sy, key);
        return;
    }
    HGDIOBJ old = SelectObject(m_hWorkDC, bitmap);
    TransparentBlt(hdc, x, y, w, h, m_hWorkDC, sx, sy, w, h, key);
    SelectObject(m_hWorkDC, old);
}

void CBackBuffer::BltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy,
                            DWORD rop)
{
    if (!hdc || !bitmap || !m_hWorkDC || w < 1 || h < 1)
        return;
    HGDIOBJ old = SelectObject(m_hWorkDC, bitmap);
    BitBlt(hdc, x, y, w, h, m_hWorkDC, sx, sy, rop);
    SelectObject(m_hWorkDC, old);
}

// One bitmap holds both mask and picture. SRCAND keeps the target where the mask at (mx, my) is
// white and blackens it where the mask is black; SRCPAINT then adds the picture at (sx, sy), which
// must be black where the mask is white.
void CBackBuffer::MaskBltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy,
                                int mx, int my)
{
    if (!hdc || !bitmap || !m_hWorkDC || w < 1 || h < 1)
        return;
    HGDIOBJ old = SelectObject(m_hWorkDC, bitmap);
    BitBlt(hdc, x, y, w, h, m_hWorkDC, mx, my, SRCAND);
    BitBlt(hdc, x, y, w, h, m_hWorkDC, sx, sy, SRCPAINT);
    SelectObject(m_hWorkDC, old);
}

// An alpha of 0 leaves the target unchanged and 255 copies opaquely; alpha values inside the
// bitmap are not used.
void CBackBuffer::AlphaBltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx,
                                 int sy, int sw, int sh, BYTE alpha)
{
    if (!hdc || !bitmap || !m_hWorkDC || w < 1 || h < 1 || sw < 1 || sh < 1)
        return;
    HGDIOBJ old = SelectObject(m_hWorkDC, bitmap);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
    AlphaBlend(hdc, x, y, w, h, m_hWorkDC, sx, sy, sw, sh, blend);
    SelectObject(m_hWorkDC, old);
}

// The mask is white at key-coloured pixels and black elsewhere. ANDing the target with the mask
// and the source with its inverse leaves each pixel black in one of the two, so OR joins them.
// This happens in the work bitmap, and the target changes in a single copy. The source bitmap is
// altered on the way and put back from save.
void CBackBuffer::MaskedTransparentBlt(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx,
                                       int sy, COLORREF key)
{
    if (!hdc || !bitmap || w < 1 || h < 1)
        return;
    HDC src = CreateCompatibleDC(hdc);
    HDC save = CreateCompatibleDC(hdc);
    HDC mask = CreateCompatibleDC(hdc);
    HDC inverse = CreateCompatibleDC(hdc);
    HDC work = CreateCompatibleDC(hdc);
    if (!src || !save || !mask || !inverse || !work)
    {
        HDC all[] = {src, save, mask, inverse, work};
        for (HDC dc : all)
            if (dc)
                DeleteDC(dc);
        return;
    }
    HGDIOBJ oldSrc = SelectObject(src, bitmap);
    SetMapMode(src, GetMapMode(hdc));
    POINT size = {w, h};
    DPtoLP(src, &size, 1);

    HBITMAP bmSave = CreateCompatibleBitmap(hdc, size.x, size.y);
    HBITMAP bmMask = CreateBitmap(size.x, size.y, 1, 1, NULL);
    HBITMAP bmInverse = CreateBitmap(size.x, size.y, 1, 1, NULL);
    HBITMAP bmWork = CreateCompatibleBitmap(hdc, size.x, size.y);
    HGDIOBJ oldSave = SelectObject(save, bmSave);
    HGDIOBJ oldMask = SelectObject(mask, bmMask);
    HGDIOBJ oldInverse = SelectObject(inverse, bmInverse);
    HGDIOBJ oldWork = SelectObject(work, bmWork);

    BitBlt(save, 0, 0, size.x, size.y, src, sx, sy, SRCCOPY);
    // A copy from colour to monochrome turns pixels of the source's background colour white and
    // the others black, so the key has to be the background colour here.
    COLORREF oldBk = SetBkColor(src, key);
    BitBlt(mask, 0, 0, size.x, size.y, src, sx, sy, SRCCOPY);
    SetBkColor(src, oldBk);
    BitBlt(inverse, 0, 0, size.x, size.y, mask, 0, 0, NOTSRCCOPY);
    BitBlt(work, 0, 0, size.x, size.y, hdc, x, y, SRCCOPY);
    BitBlt(work, 0, 0, size.x, size.y, mask, 0, 0, SRCAND);
    BitBlt(src, sx, sy, size.x, size.y, inverse, 0, 0, SRCAND);
    BitBlt(work, 0, 0, size.x, size.y, src, sx, sy, SRCPAINT);
    BitBlt(hdc, x, y, size.x, size.y, work, 0, 0, SRCCOPY);
    BitBlt(src, sx, sy, size.x, size.y, save, 0, 0, SRCCOPY);

    SelectObject(save, oldSave);
    SelectObject(mask, oldMask);
    SelectObject(inverse, oldInverse);
    SelectObject(work, oldWork);
    SelectObject(src, oldSrc);
    DeleteObject(bmSave);
    DeleteObject(bmMask);
    DeleteObject(bmInverse);
    DeleteObject(bmWork);
    DeleteDC(src);
    DeleteDC(save);
    DeleteDC(mask);
    DeleteDC(inverse);
    DeleteDC(work);
}
