/*
 * Holds a still or animated picture, either a bitmap strip cut into cells or a decoded GIF, and
 * draws its current frame once, tiled or stretched. A load fills the frame size and counts; Draw
 * then picks the source by m_nKind and the layout by m_nDrawMode, and records the rectangle it
 * used. Start runs the animation on the owner window's timer or, without one, on a worker thread,
 * and both routes end in NextFrame, which marks that recorded rectangle for repaint and moves
 * m_nCurFrame on. Clear stops the animation before it frees the images.
 */
#include "ODImage.h"

#include <string.h>

#include "core/image/DibHelpers.h"
#include "core/image/HMGifHandle.h"
#include "core/image/HMMemBitmap.h"

// m_nKind is 0 for nothing to draw, 1 for a strip and 2 for a GIF. m_nDrawMode is 1 for tiled, 2
// for stretched and otherwise a single copy. A frame index of -1 means nothing is loaded.
CODImage::CODImage()
    : m_nPeriod(300), m_nDrawMode(0), m_nTimerId(0), m_pOwner(NULL), m_bOwnerTimer(TRUE),
      m_bInvalidate(TRUE), m_nFrameCount(0), m_nStateCount(0), m_pStrip(NULL), m_hThread(NULL),
      m_hStop(NULL), m_nCurFrame(-1), m_bRunning(FALSE), m_cxFrame(0), m_cyFrame(0), m_pGif(NULL),
      m_crGifBk(0), m_nKind(0), m_bEmpty(TRUE), m_bKeyed(FALSE), m_bGrid(FALSE)
{
    SetRectEmpty(&m_rcLast);
}

CODImage::CODImage(CWnd* owner, UINT timerId, BOOL invalidate) : CODImage()
{
    SetOwner(owner, timerId, invalidate);
}

CODImage::~CODImage()
{
    Clear();
}

void CODImage::SetOwner(CWnd* owner, UINT timerId, BOOL invalidate)
{
    // The window is not owned and must outlive its use here. Stop the animation before changing
    // the owner or the timer id, because StopTimer kills the timer by the values stored at that
    // moment.
    m_pOwner = owner;
    m_nTimerId = timerId;
    m_bInvalidate = invalidate;
}

SIZE* CODImage::GetFrameSize(SIZE* out) const
{
    if (out)
    {
        out->cx = m_cxFrame;
        out->cy = m_cyFrame;
    }
    return out;
}

BOOL CODImage::SetUseOwnerTimer(BOOL use)
{
    BOOL old = m_bOwnerTimer;
    // Together with OwnerHasWindow this picks the owner's timer or the worker thread. Set it
    // before Start, since StopTimer and OnTick test it again.
    m_bOwnerTimer = use;
    return old;
}

int CODImage::SetDrawMode(int mode)
{
    int old = m_nDrawMode;
    m_nDrawMode = mode;
    return old;
}

int CODImage::SetPeriod(int period)
{
    int old = m_nPeriod;
    // A strip running on the owner's timer keeps its old interval until it is restarted; the
    // worker thread picks up the new value at its next step.
    m_nPeriod = period;
    return old;
}

BOOL CODImage::OwnerHasWindow() const
{
    return m_pOwner != NULL && ::IsWindow(m_pOwner->GetSafeHwnd());
}

int CODImage::LoadFromBitmap(CBitmap* bitmap, int keyMode, int cells, int states,
                             int framesPerState, int period, BOOL grid)
{
    // A running animation is refused here and must be stopped first, whereas LoadGif stops it
    // through Clear.
    if (bitmap == NULL || bitmap->GetSafeHandle() == NULL || states < 1 || framesPerState < 1 ||
        period < 0 || m_bRunning)
        return 0;
    if (!grid && cells < 1)
        return 0;
    Clear();
    HBITMAP hbm = static_cast<HBITMAP>(bitmap->GetSafeHandle());
    int width = 0, height = 0;
    if (!GetBitmapSize(hbm, &width, &height) || width <= 0 || height <= 0)
        return 0;
    m_pStrip = new CHMMemBitmap;
    if (!m_pStrip->CreateFromBitmap(hbm))
    {
        // Must be freed here, because Clear returns at once while m_bEmpty is TRUE.
        delete m_pStrip;
        m_pStrip = NULL;
        return 0;
    }
    m_bGrid = grid;
    m_bKeyed = keyMode != -1;
    // A grid has one row per state and one column per frame: 320 x 64 with 8 frames and 2 states
    // gives cells of 40 x 32. A strip is a single row of cells, and its full height is used.
    if (grid)
    {
        m_cxFrame = width / framesPerState;
        m_cyFrame = height / states;
    }
    else
    {
        m_cxFrame = width / cells;
        m_cyFrame = height;
    }
    if (m_bKeyed)
    {
        HRGN rgn = NULL;
        // Values 0 to 3 name the corner whose pixel gives the key colour: top-left, bottom-left,
        // top-right, bottom-right. Any other value except -1 is the colour itself, so keyMode 0
        // means the top-left pixel and not black.
        if (keyMode >= 0 && keyMode <= 3)
        {
            int x = (keyMode == 2 || keyMode == 3) ? width - 1 : 0;
            int y = (keyMode == 1 || keyMode == 3) ? height - 1 : 0;
            m_pStrip->SetTransparentColorAt(x, y);
            rgn = CreateRgnFromBitmapAt(hbm, x, y);
        }
        else
        {
            m_pStrip->SetTransparentColor(static_cast<COLORREF>(keyMode));
            rgn = CreateRgnFromBitmap(hbm, static_cast<COLORREF>(keyMode));
        }
        if (rgn)
        {
            // The first call asks only for the size. The region is kept as bytes so that
            // BuildTiledShape can make a fresh handle for each request.
            DWORD n = GetRegionData(rgn, 0, NULL);
            if (n)
            {
                m_shape.resize(n);
                if (GetRegionData(rgn, n, reinterpret_cast<RGNDATA*>(m_shape.data())) == 0)
                    m_shape.clear();
            }
            DeleteObject(rgn);
        }
    }
    m_nStateCount = states;
    m_nFrameCount = framesPerState;
    // Counts within one state; FrameNumber and GetFrameRect add the state's offset.
    m_nCurFrame = 0;
    m_nPeriod = period;
    m_nKind = 1;
    m_bEmpty = FALSE;
    return 1;
}

int CODImage::LoadGif(const char* path)
{
    Clear();
    if (path == NULL)
        return 0;
    CString trimmed(path);
    trimmed.Trim();
    m_pGif = new CHMGifHandle;
    if (m_pGif->LoadFile(trimmed) != 0)
    {
        delete m_pGif;
        m_pGif = NULL;
        return 0;
    }
    int w = 0, h = 0;
    COLORREF bk = 0;
    m_pGif->GetImageSize(&w, &h, &bk);
    m_cxFrame = w;
    m_cyFrame = h;
    m_crGifBk = bk;
    for (;;)
    {
        GifFrame f = {NULL, NULL, 0, 0, 0, 0, 0, -1, 0, 0};
        HPALETTE second = NULL;
        COLORREF a = static_cast<COLORREF>(-1);
        if (m_pGif->GetNextImage(&f.x, &f.y, &f.cx, &f.cy, &f.bitmap, &f.transparent, &a, &second,
                                 &f.decoderB, &f.delay) != 1)
        {
            // The failing call may have filled in some handles already, and they are in no list
            // yet, so they are freed here.
            if (f.bitmap)
                DeleteObject(f.bitmap);
            if (second)
                DeleteObject(second);
            break;
        }
        f.decoderA = static_cast<int>(a);
        f.second = reinterpret_cast<HBITMAP>(second);
        m_frames.push_back(f);
        ++m_nFrameCount;
        m_nCurFrame = 0;
        // Set only once a frame has arrived, so a GIF that yields none keeps kind 0 and Draw skips
        // it.
        m_nKind = 2;
    }
    m_nStateCount = 1;
    m_bEmpty = FALSE;
    return 1;
}

void CODImage::Clear()
{
    if (m_bEmpty)
        return;
    // Has to come first: the worker thread reads m_frames and the frame counts while it runs.
    Stop(FALSE);
    if (m_pStrip)
    {
        m_pStrip->Destroy();
        delete m_pStrip;
        m_pStrip = NULL;
    }
    delete m_pGif;
    m_pGif = NULL;
    for (GifFrame& f : m_frames)
    {
        if (f.bitmap)
            DeleteObject(f.bitmap);
        if (f.second)
            DeleteObject(f.second);
    }
    m_frames.clear();
    for (TileEntry& t : m_tiles)
    {
        t.bitmap->Destroy();
        delete t.bitmap;
    }
    m_tiles.clear();
    m_shape.clear();
    m_nCurFrame = -1;
    m_bRunning = FALSE;
    m_cxFrame = m_cyFrame = 0;
    m_nFrameCount = 0;
    m_nStateCount = 0;
    m_nKind = 0;
    m_bEmpty = TRUE;
}

int CODImage::FrameNumber(int state) const
{
    // A state out of range falls back to state 0. With 4 frames per state, state 2 and frame 1
    // give number 9, which is also the key of the tile cache.
    if (state < 0 || state >= m_nStateCount)
        state = 0;
    return state * m_nFrameCount + m_nCurFrame;
}

void CODImage::GetFrameRect(int state, RECT* out) const
{
    if (out == NULL)
        return;
    if (state < 0 || state >= m_nStateCount)
        state = 0;
    int cur = m_nCurFrame < 0 ? 0 : m_nCurFrame;
    if (m_bGrid)
    {
        out->left = m_cxFrame * cur;
        out->top = m_cyFrame * state;
    }
    else
    {
        // States follow one another in the single row: with 4 frames per state and cells 16 wide,
        // state 1 and frame 2 give cell 6, from 96 to 112.
        out->left = m_cxFrame * (state * m_nFrameCount + cur);
        out->top = 0;
    }
    out->right = out->left + m_cxFrame;
    out->bottom = out->top + m_cyFrame;
}

void CODImage::DrawGifFrame(CDC* dc, int x, int y)
{
    if (m_nCurFrame < 0 || m_nCurFrame >= static_cast<int>(m_frames.size()))
        return;
    const GifFrame& f = m_frames[m_nCurFrame];
    // Background: the logical screen's box less the frame's own rectangle.
    HRGN box = CreateRectRgn(x, y, x + m_cxFrame, y + m_cyFrame);
    HRGN own = CreateRectRgn(x + f.x, y + f.y, x + f.x + f.cx, y + f.y + f.cy);
    // Filling only the area around the frame wipes what an earlier, larger frame left there,
    // without painting under the new one first. For a 100 x 80 screen and a 20 x 20 frame at (10,
    // 10), everything but that square is filled.
    CombineRgn(box, box, own, RGN_DIFF);
    HBRUSH brush = CreateSolidBrush(m_crGifBk);
    FillRgn(dc->GetSafeHdc(), box, brush);
    // FillRgn does not take over the brush or the region, so all three objects are deleted here.
    DeleteObject(brush);
    DeleteObject(own);
    DeleteObject(box);
    if (f.bitmap == NULL)
        return;
    if (f.transparent)
        DrawBitmapTransparent(f.bitmap, m_crGifBk, 1, dc->GetSafeHdc(), x + f.x, y + f.y, f.cx,
                              f.cy, FALSE);
    else
        DrawBitmap(dc->GetSafeHdc(), f.bitmap, x + f.x, y + f.y);
}

void CODImage::Draw(CDC* dc, const RECT* rect, int state)
{
    if (dc == NULL || rect == NULL || m_nKind == 0 || IsRectEmpty(rect) || m_nCurFrame < 0 ||
        m_nCurFrame >= m_nFrameCount)
        return;
    // NextFrame repaints this rectangle, so an animation refreshes the place where the image was
    // last drawn. Calls rejected above leave it unchanged.
    m_rcLast = *rect;
    HDC hdc = dc->GetSafeHdc();
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (m_nDrawMode == 1)
    {
        if (m_nKind == 1)
        {
            // The bitmap still belongs to the tile cache and must not be deleted here.
            CHMMemBitmap* tile = GetTiledBitmap(state, w, h);
            if (tile == NULL)
                return;
            RECT src = {0, 0, w, h};
            if (m_bKeyed)
                tile->DrawTransparent(hdc, &src, rect->left, rect->top);
            else
                tile->Draw(hdc, &src, rect->left, rect->top);
        }
        else if (m_cxFrame > 0 && m_cyFrame > 0)
        {
            // The size test above is needed because a zero step would never end these loops.
            for (int y = rect->top; y < rect->bottom; y += m_cyFrame)
                for (int x = rect->left; x < rect->right; x += m_cxFrame)
                    DrawGifFrame(dc, x, y);
        }
        return;
    }
    if (m_nDrawMode == 2)
    {
        // The work bitmap and the stretched result are at least one frame in size: a 32 x 32 frame
        // in a 100 x 20 rectangle is drawn 100 x 32.
        int bw = w > m_cxFrame ? w : m_cxFrame;
        int bh = h > m_cyFrame ? h : m_cyFrame;
        CDC mem;
        if (!mem.CreateCompatibleDC(dc))
            return;
        CBitmap bmp;
        if (!bmp.CreateCompatibleBitmap(dc, bw, bh))
            return;
        CBitmap* old = mem.SelectObject(&bmp);
        // Puts the target's pixels underneath, so that keyed areas of the frame do not show an
        // uninitialised bitmap.
        mem.BitBlt(0, 0, bw, bh, dc, rect->left, rect->top, SRCCOPY);
        if (m_nKind == 1)
        {
            RECT src;
            GetFrameRect(state, &src);
            if (m_bKeyed)
                m_pStrip->DrawTransparent(mem.GetSafeHdc(), &src, 0, 0);
            else
                m_pStrip->Draw(mem.GetSafeHdc(), &src, 0, 0);
        }
        else
        {
            DrawGifFrame(&mem, 0, 0);
        }
        dc->StretchBlt(rect->left, rect->top, bw, bh, &mem, 0, 0, m_cxFrame, m_cyFrame, SRCCOPY);
        // bmp is destroyed before mem, so it has to be selected out by then.
        mem.SelectObject(old);
        return;
    }
    if (m_nKind == 1)
    {
        RECT src;
        GetFrameRect(state, &src);
        if (m_bKeyed)
            m_pStrip->DrawTransparent(hdc, &src, rect->left, rect->top);
        else
            m_pStrip->Draw(hdc, &src, rect->left, rect->top);
    }
    else
    {
        DrawGifFrame(dc, rect->left, rect->top);
    }
}

CHMMemBitmap* CODImage::GetTiledBitmap(int state, int width, int height)
{
    if (m_pStrip == NULL || width <= 0 || height <= 0 || m_cxFrame <= 0 || m_cyFrame <= 0)
        return NULL;
    int key = FrameNumber(state);
    TileEntry* entry = NULL;
    for (TileEntry& t : m_tiles)
    {
        if (t.key == key)
        {
            // A cached bitmap at least as large in both directions is reused, and the caller draws
            // only the part it needs. With 100 x 20 cached, a request for 50 x 40 rebuilds the
            // entry at 50 x 40.
            if (t.bitmap->GetWidth() >= width && t.bitmap->GetHeight() >= height)
                return t.bitmap;
            entry = &t;
            break;
        }
    }
    if (entry == NULL)
    {
        // The entry is added before Create is tried, so that Clear frees the object even if Create
        // fails.
        m_tiles.push_back(TileEntry{new CHMMemBitmap, key});
        entry = &m_tiles.back();
    }
    CHMMemBitmap* bmp = entry->bitmap;
    bmp->Destroy();
    if (!bmp->Create(width, height))
        return NULL;
    COLORREF keyColor;
    // Starts the tile filled with the strip's key colour, so that places the keyed copies leave
    // out stay transparent when the tile is drawn.
    if (m_pStrip->GetTransparentColor(&keyColor))
    {
        WORD k565 = 0;
        m_pStrip->GetKey565(&k565);
        bmp->SetTransparentColor565(k565);
        bmp->FillRect(0, 0, width, height, k565);
    }
    RECT src;
    GetFrameRect(state, &src);
    for (int y = 0; y < height; y += m_cyFrame)
        for (int x = 0; x < width; x += m_cxFrame)
        {
            if (m_bKeyed)
                bmp->CopyTransparentFrom(m_pStrip, &src, x, y);
            else
                bmp->CopyFrom(m_pStrip, &src, x, y);
        }
    return bmp;
}

HRGN CODImage::BuildTiledShape(const RECT* rect)
{
    // The returned region starts at 0,0 and belongs to the caller; both callers move it to the
    // rectangle's position.
    HRGN shape = ExtCreateRegion(NULL, static_cast<DWORD>(m_shape.size()),
                                 reinterpret_cast<const RGNDATA*>(m_shape.data()));
    if (shape == NULL)
        return NULL;
    if (m_nDrawMode != 1)
        return shape;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < h && m_cyFrame > 0; y += m_cyFrame)
        for (int x = 0; x < w && m_cxFrame > 0; x += m_cxFrame)
        {
            // Each tile needs its own copy, because OffsetRgn moves the region it is given and
            // shape must stay at the origin for the next one.
            HRGN copy = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(copy, shape, NULL, RGN_COPY);
            OffsetRgn(copy, x, y);
            CombineRgn(all, all, copy, RGN_OR);
            DeleteObject(copy);
        }
    DeleteObject(shape);
    return all;
}

HRGN CODImage::GetShapeRegion(const RECT* rect, int state)
{
    (void)state;
    if (rect == NULL)
        return CreateRectRgn(0, 0, 0, 0);
    // Without a stored shape, without a key colour or in stretched mode, the whole rectangle
    // counts as the shape. The caller must delete the region in either case.
    if (!m_shape.empty() && !m_bEmpty && m_nDrawMode != 2 && m_bKeyed)
    {
        HRGN r = BuildTiledShape(rect);
        if (r)
        {
            OffsetRgn(r, rect->left, rect->top);
            return r;
        }
    }
    return CreateRectRgnIndirect(rect);
}

HRGN CODImage::GetTransparentRegion(const RECT* rect, int state)
{
    (void)state;
    // NULL means that no transparent area is known, so callers must test for it before using the
    // region.
    if (rect == NULL || m_shape.empty() || m_bEmpty || m_nDrawMode == 2 || !m_bKeyed ||
        IsRectEmpty(rect))
        return NULL;
    HRGN shape = BuildTiledShape(rect);
    if (shape == NULL)
        return NULL;
    OffsetRgn(shape, rect->left, rect->top);
    // The counterpart of GetShapeRegion: the area covered, less the shape. That area is the whole
    // rectangle when tiled and otherwise a single frame.
    HRGN box = m_nDrawMode == 1 ? CreateRectRgnIndirect(rect)
                                : CreateRectRgn(rect->left, rect->top, rect->left + m_cxFrame,
                                                rect->top + m_cyFrame);
    CombineRgn(box, box, shape, RGN_DIFF);
    DeleteObject(shape);
    return box;
}

BOOL CODImage::Start()
{
    // One frame has nothing to animate. Calling Start again while running sets up no second timer
    // and returns TRUE.
    if (m_nFrameCount < 2)
        return FALSE;
    if (!m_bRunning)
        m_bRunning = StartTimer();
    return m_bRunning;
}

BOOL CODImage::Stop(BOOL resetFrame)
{
    if (m_nFrameCount == 0)
        return FALSE;
    if (m_bRunning && StopTimer() > 0)
        m_bRunning = FALSE;
    // The frame is reset only once the animation has stopped, so NextFrame on the worker cannot
    // overwrite the reset.
    if (!m_bRunning && resetFrame)
        m_nCurFrame = 0;
    return !m_bRunning;
}

BOOL CODImage::StartTimer()
{
    if (m_bOwnerTimer && OwnerHasWindow())
    {
        // This route only sets the timer; the owner has to call OnTick each time it fires.
        m_pOwner->SetTimer(m_nTimerId, static_cast<UINT>(m_nPeriod));
        return TRUE;
    }
    if (m_hThread)
        return TRUE;
    // A manual-reset event stays signalled, so the worker sees the stop request even if it is busy
    // in NextFrame when the request is made.
    m_hStop = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (m_hStop == NULL)
        return FALSE;
    // The thread works on this object directly, so the object must not go away before StopTimer
    // has waited for it.
    m_hThread = CreateThread(NULL, 0, ThreadProc, this, 0, NULL);
    if (m_hThread == NULL)
    {
        CloseHandle(m_hStop);
        m_hStop = NULL;
        return FALSE;
    }
    return TRUE;
}

BOOL CODImage::StopTimer()
{
    // A running thread is ended first, even if the owner has gained a window since Start.
    if (m_hThread)
    {
        SetEvent(m_hStop);
        // The handles may be closed only after the worker has left its loop, which waits on
        // m_hStop. Calling this from the worker itself would wait forever.
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        CloseHandle(m_hStop);
        m_hThread = NULL;
        m_hStop = NULL;
        return TRUE;
    }
    if (m_bOwnerTimer && OwnerHasWindow())
    {
        m_pOwner->KillTimer(m_nTimerId);
        return TRUE;
    }
    return FALSE;
}

DWORD WINAPI CODImage::ThreadProc(LPVOID param)
{
    return static_cast<DWORD>(static_cast<CODImage*>(param)->OnTick());
}

int CODImage::OnTick()
{
    // The same test as in StartTimer tells the two callers apart: the worker stays in the loop
    // until stopped, while a timer call does one step and returns.
    if (!(m_bOwnerTimer && OwnerHasWindow()))
    {
        // The worker's body: step, then sleep for the frame's delay until told to stop.
        if (m_hStop == NULL)
            return 0;
        for (;;)
        {
            int next = NextFrame();
            // The wait serves as both the frame delay and the stop check, so a stop request cuts a
            // long delay short. The minimum of 1 ms keeps a zero period from spinning.
            if (WaitForSingleObject(m_hStop, static_cast<DWORD>(next > 0 ? next : 1)) !=
                WAIT_TIMEOUT)
                break;
        }
        return 0;
    }
    if (m_nKind == 2)
    {
        // GIF frames can each have their own delay, so the timer is set again at every step; a
        // strip keeps the fixed interval from StartTimer.
        m_pOwner->KillTimer(m_nTimerId);
        int delay = NextFrame();
        m_pOwner->SetTimer(m_nTimerId, static_cast<UINT>(delay));
        return 0;
    }
    NextFrame();
    return 0;
}

int CODImage::NextFrame()
{
    RECT r = m_rcLast;
    // A single copy covers at most one frame, so only that part is repainted: a 32 x 32 frame in a
    // 200 x 100 rectangle marks 32 x 32.
    if (m_nDrawMode == 0)
    {
        if (r.right > r.left + m_cxFrame)
            r.right = r.left + m_cxFrame;
        if (r.bottom > r.top + m_cyFrame)
            r.bottom = r.top + m_cyFrame;
    }
    Invalidate(&r);
    int count = m_nFrameCount;
    if (count <= 0)
        return m_nPeriod;
    LONG cur = m_nCurFrame;
    int delay = m_nPeriod;
    // A GIF frame without a positive delay uses the common period.
    if (m_nKind == 2 && cur >= 0 && cur < static_cast<LONG>(m_frames.size()) &&
        m_frames[cur].delay > 0)
        delay = m_frames[cur].delay;
    LONG next = cur + 1;
    // Wraps within the state: with 4 frames, 3 is followed by 0.
    if (next >= count)
        next = 0;
    // The worker may write this while another thread draws, so the new index is stored in one step
    // and is already wrapped into range.
    InterlockedExchange(&m_nCurFrame, next);
    return delay;
}

void CODImage::Invalidate(const RECT* rect)
{
    // Without the owner's timer and window nothing is repainted from here; only the frame index
    // moves on.
    if (!(m_bOwnerTimer && OwnerHasWindow()))
        return;
    HWND hWnd = m_pOwner->GetSafeHwnd();
    // The other choice sends WM_NCPAINT, which ignores the rectangle and returns only after the
    // window has handled it.
    if (m_bInvalidate)
    {
        // Marks the area only; the owner's thread paints it.
        ::InvalidateRect(hWnd, rect, TRUE);
    }
    else
    {
        ::SendMessage(hWnd, WM_NCPAINT, 0, 0);
    }
}
