/*
 * Maps a view rectangle onto a larger buffer and keeps it painted from one worker thread. Each
 * pass of that thread advances the animation table, merges the pass's own dirty flag with the
 * requests other threads left in m_lPending, and renders the result before the window is asked to
 * paint. The geometry setters call their hook first and store the new values afterwards, so an
 * override can still compare old with new. A thread start takes the table, the period and the stop
 * event as its state, and stopping joins the thread before those are changed.
 */
#include "table/AnimEngine.h"

#include "core/text/Log.h"
#include "core/text/Tick.h"
#include "table/AnimTable.h"

CAnimEngine::ThreadStarter CAnimEngine::s_pfnCreateThread = CreateThread;

DWORD MergeDirtyFlags(DWORD a, DWORD b)
{
    // LAYER_ALL has to be tested apart because 0x80000000 is the smallest signed value: merged
    // with 1, the comparison below would return 1 and lose the full redraw.
    if (a == LAYER_ALL || b == LAYER_ALL)
        return LAYER_ALL;
    return (LONG)a > (LONG)b ? a : b;
}

CAnimEngine::CAnimEngine()
    : m_hWnd(NULL), m_dwStyle(0), m_nBufferWidth(0), m_nBufferHeight(0), m_nViewWidth(0),
      m_nViewHeight(0), m_nOriginX(0), m_nOriginY(0), m_pTable(nullptr), m_nPeriod(0),
      m_hThread(NULL), m_dwThreadId(0), m_hStopEvent(NULL), m_dwFrameFlags(0), m_lPending(0),
      m_dwLastTick(0)
{
}

CAnimEngine::~CAnimEngine()
{
    // A derived class's Release has already run in Destroy; a thread still running here
    // would call into a half-destroyed object.
    StopAnimThread();
}

bool CAnimEngine::Init(const AnimEngineParams* params)
{
    if (!params)
        return false;
    m_hWnd = params->hWnd;
    // The mask drops the lower 28 bits, so 0x50000003 is stored as 0x50000000.
    m_dwStyle = params->style & 0xF0000000u;
    return true;
}

bool CAnimEngine::Release()
{
    // The thread must be gone before the fields are cleared, since a running pass reads both the
    // table pointer and the window handle. With no thread running this returns at once, so a
    // second Release does no harm.
    StopAnimThread();
    m_pTable = nullptr;
    m_nPeriod = 0;
    m_dwStyle = 0;
    m_hWnd = NULL;
    return true;
}

void CAnimEngine::GetRect(RECT* rect)
{
    if (rect)
        SetRect(rect, 0, 0, m_nViewWidth, m_nViewHeight);
}

bool CAnimEngine::Create(const AnimEngineParams* params)
{
    if (!Init(params))
        return false;
    SetGeometry(params);
    return true;
}

void CAnimEngine::Destroy()
{
    Release();
}

void CAnimEngine::SetGeometry(const AnimEngineParams* params)
{
    if (!params)
        return;
    // The buffer comes first because SetViewSize refuses a view larger than the buffer. On a new
    // engine the buffer is 0 x 0, and an 800 x 600 view set before it would be ignored.
    SetBufferSize(params->bufferWidth, params->bufferHeight);
    SetOrigin(params->originX, params->originY);
    SetViewSize(params->viewWidth, params->viewHeight);
}

void CAnimEngine::SetBufferSize(int w, int h)
{
    if (w <= 0 || h <= 0 || (w == m_nBufferWidth && h == m_nBufferHeight))
        return;
    // Keeps a repaint from running while the hook and the two fields disagree about the size.
    // Before a table is attached the guard holds nothing.
    CAnimTableLock hold(m_pTable);
    OnBufferSize(w, h);
    m_nBufferWidth = w;
    m_nBufferHeight = h;
}

void CAnimEngine::SetOrigin(int x, int y)
{
    if (x == m_nOriginX && y == m_nOriginY)
        return;
    OnOrigin(x, y);
    m_nOriginX = x;
    m_nOriginY = y;
}

void CAnimEngine::SetViewSize(int w, int h)
{
    // A view that does not fit is refused as a whole, not clamped, and the caller is not told.
    if (w <= 0 || h <= 0 || w > m_nBufferWidth || h > m_nBufferHeight)
        return;
    if (w == m_nViewWidth && h == m_nViewHeight)
        return;
    CAnimTableLock hold(m_pTable);
    Resize(w, h); // still sees the old view size
    m_nViewWidth = w;
    m_nViewHeight = h;
}

int CAnimEngine::GetViewWidth(bool whole) const
{
    if (whole)
        return m_nViewWidth;
    // Only the part of the view still inside the buffer counts: buffer 1000, origin 300 and view
    // 800 give 700, while whole = true gives 800.
    int rest = m_nBufferWidth - m_nOriginX;
    return rest < m_nViewWidth ? rest : m_nViewWidth;
}

int CAnimEngine::GetViewHeight(bool whole) const
{
    if (whole)
        return m_nViewHeight;
    int rest = m_nBufferHeight - m_nOriginY;
    return rest < m_nViewHeight ? rest : m_nViewHeight;
}

POINT CAnimEngine::BufferToView(POINT p) const
{
    POINT r = {p.x - m_nOriginX, p.y - m_nOriginY};
    return r;
}

POINT CAnimEngine::ViewToBuffer(POINT p) const
{
    POINT r = {p.x + m_nOriginX, p.y + m_nOriginY};
    return r;
}

bool CAnimEngine::StartAnimThread(CAnimTable* table, int period)
{
    if (!table)
        return false;
    if (table == m_pTable && period == m_nPeriod && m_hThread)
        return true;
    // The old thread is joined before the fields change, because its loop copied the period at its
    // start and would not notice a new one.
    if (m_pTable)
        StopAnimThread();
    m_pTable = table;
    m_nPeriod = period < 1 ? (int)ANIM_DEFAULT_PERIOD : period;
    return CreateAnimThread();
}

bool CAnimEngine::CreateAnimThread()
{
    if (m_hThread || m_hStopEvent)
        return false;
    // Manual reset: once signalled, the event stays signalled, so a stop request made during a
    // pass is still seen at the next wait.
    m_hStopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (!m_hStopEvent)
        return false;
    // Set before the thread exists, so the first pass measures time from the start of the thread
    // and not from a stale tick.
    m_dwLastTick = HMGetTickCount();
    m_hThread = s_pfnCreateThread(NULL, 0, ThreadProc, this, 0, &m_dwThreadId);
    if (!m_hThread)
    {
        g_Log.Log("【CAnimEngine::CreateAnimThread】CreateThread failed: %lu",
                  (unsigned long)GetLastError());
        // Both handles must end up NULL here, or the check at the top would refuse every later
        // attempt.
        CloseHandle(m_hStopEvent);
        m_hStopEvent = NULL;
        m_dwThreadId = 0;
        return false;
    }
    return true;
}

bool CAnimEngine::StopAnimThread()
{
    if (!m_hThread)
    {
        if (m_hStopEvent)
        {
            CloseHandle(m_hStopEvent);
            m_hStopEvent = NULL;
        }
        return true;
    }
    SetEvent(m_hStopEvent);
    // A callback inside a pass may call this on the animation thread itself. Waiting there for its
    // own end would never return, so the join is skipped.
    if (GetCurrentThreadId() != m_dwThreadId)
    {
        // Join, handling messages sent to this thread meanwhile, so that a thread that waits
        // for one of our windows can still finish its pass.
        for (;;)
        {
            // WAIT_OBJECT_0 + 1 means that a sent message is waiting; any other result, the
            // thread's end included, leaves the loop.
            DWORD r = MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_SENDMESSAGE);
            if (r != WAIT_OBJECT_0 + 1)
                break;
            MSG msg;
            // The peek itself dispatches the sent messages. Posted ones are left in the queue for
            // the normal message loop.
            PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    CloseHandle(m_hThread);
    CloseHandle(m_hStopEvent);
    m_hThread = NULL;
    m_hStopEvent = NULL;
    m_dwThreadId = 0;
    return true;
}

void CAnimEngine::Invalidate(DWORD flag)
{
    LONG seen = m_lPending;
    for (;;)
    {
        LONG merged = (LONG)MergeDirtyFlags((DWORD)seen, flag);
        // The merged value is stored only if no other thread changed m_lPending since it was read.
        // Otherwise the value found there becomes the new base and the merge is repeated, so
        // neither request is lost.
        LONG before = InterlockedCompareExchange(&m_lPending, merged, seen);
        if (before == seen)
            return;
        seen = before;
    }
}

void CAnimEngine::RenderLayers(DWORD flags, const RECT* clip)
{
    RECT view = {m_nOriginX, m_nOriginY, m_nOriginX + m_nViewWidth, m_nOriginY + m_nViewHeight};
    RECT rect = view;
    // Both rectangles are in buffer coordinates. A clip wholly outside the view ends the call
    // before the lock is taken and without a flip.
    if (clip && !IntersectRect(&rect, &view, clip))
        return;
    CAnimTableLock hold(m_pTable);
    try
    {
        Render(flags, &rect);
        Flip();
    }
    catch (...)
    {
        g_Log.Log("【CAnimEngine::RenderLayers】exception");
    }
}

bool CAnimEngine::RunPass()
{
    CAnimTable* table = m_pTable;
    if (!table)
        return false;
    try
    {
        // Reset before the tick, because callbacks made by Tick and OnTick raise this flag through
        // SetDirty.
        m_dwFrameFlags = LAYER_ANIMATION;
        DWORD now = HMGetTickCount();
        // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 it gives
        // 32.
        DWORD elapsed = now - m_dwLastTick;
        m_dwLastTick = now;
        bool changed = elapsed > 0 && table->Tick(elapsed) > 0;
        if (!changed && m_lPending == 0)
            return false;
        {
            CAnimTableLock hold(table);
            OnTick();
        }
        // Reads and clears the requests in one step, after OnTick, so a request made there joins
        // this frame and one that arrives later stays for the next pass.
        DWORD flags = MergeDirtyFlags(m_dwFrameFlags, (DWORD)InterlockedExchange(&m_lPending, 0));
        RenderLayers(flags, NULL);
        RECT rect;
        GetRect(&rect);
        if (m_hWnd)
        {
            // The window paints the new front buffer now, not once its queue runs dry: a
            // stream of posted messages (a burst from the server) would hold the paint back.
            // No lock is held here, and every wait of the GUI thread for this thread handles
            // sent messages.
            InvalidateRect(m_hWnd, &rect, FALSE);
            UpdateWindow(m_hWnd);
        }
        return true;
    }
    catch (...)
    {
        g_Log.Log("【CAnimEngine::RunPass】exception");
        return false;
    }
}

DWORD WINAPI CAnimEngine::ThreadProc(LPVOID param)
{
    ((CAnimEngine*)param)->ThreadLoop();
    return 0;
}

void CAnimEngine::ThreadLoop()
{
    DWORD period = (DWORD)m_nPeriod;
    HANDLE stop = m_hStopEvent;
    for (;;)
    {
        if (!stop || !m_pTable)
            return;
        // The wait is also the frame clock: a timeout runs a pass, while a signalled event or a
        // failed wait ends the thread.
        if (WaitForSingleObject(stop, period) != WAIT_TIMEOUT)
            return;
        if (!m_pTable)
            return;
        RunPass();
    }
}
