// CAnimEngine: the surface's geometry, the animation thread and the dirty-layer requests.
//
// Life: built empty; Create (from the frame's create handler) calls Init and sets the sizes;
// the table view then starts the thread. Destroy (from the frame's destroy handler) calls
// Release, which stops the thread.
//
// Threads: the GUI thread creates, resizes, invalidates and destroys. The animation thread
// (one per engine, period 31 ms) ticks the animation table, gathers what must be redrawn,
// renders under the table lock, then invalidates the window and has it paint at once
// (UpdateWindow: the one message it sends, with no lock held). It never shows a window, sets a
// timer or plays a sound: otherwise it only invalidates and posts.
// StopAnimThread signals the stop event and joins the thread while the calling thread keeps
// handling sent messages (the paint the thread may be waiting for); the thread is never
// terminated. Never call it while holding the table lock on another thread than the
// animation thread (it would wait for a pass that waits for the lock).
//
// Layers: a dirty flag names the lowest layer to redraw (LAYER_ALL, LAYER_MIDDLE,
// LAYER_ANIMATION; everything above is redrawn too). Invalidate merges requests from any
// thread into the pending flags with one atomic exchange; SetDirty merges the frame flags of
// the current pass and is used only by callbacks running inside the tick.
#pragma once

#include <windows.h>

#include "table/FrameServices.h" // LAYER_*

class CAnimTable;

const DWORD ANIM_DEFAULT_PERIOD = 31;

// 0x80000000 when either is; else the larger as signed integers.
DWORD MergeDirtyFlags(DWORD a, DWORD b);

struct AnimEngineParams
{
    HWND hWnd;
    DWORD style; // the top four bits: which layers the surface has
    int bufferWidth;
    int bufferHeight;
    int originX;
    int originY;
    int viewWidth;
    int viewHeight;
    void* owner; // read by the table view
};

class CAnimEngine
{
public:
    CAnimEngine();
    virtual ~CAnimEngine();

    virtual bool Init(const AnimEngineParams* params);
    virtual bool Release();
    virtual void OnBufferSize(int w, int h) {}
    virtual void OnOrigin(int x, int y) {}
    virtual void Resize(int w, int h) {}
    virtual void GetRect(RECT* rect);
    // Called under the table lock before each repaint.
    virtual void OnTick() {}
    virtual void Flip() {}
    virtual void Render(DWORD flags, const RECT* clip) = 0;

    bool Create(const AnimEngineParams* params);
    void Destroy();
    void SetGeometry(const AnimEngineParams* params);
    void SetBufferSize(int w, int h);
    void SetOrigin(int x, int y);
    void MoveOrigin(int dx, int dy) { SetOrigin(m_nOriginX + dx, m_nOriginY + dy); }
    void SetViewSize(int w, int h);
    int GetViewWidth(bool whole) const;
    int GetViewHeight(bool whole) const;
    POINT BufferToView(POINT p) const;
    POINT ViewToBuffer(POINT p) const;

    // Attaches the table and starts the thread; a period below 1 means 31 ms. Returns false
    // for a NULL table or when the thread cannot be started.
    bool StartAnimThread(CAnimTable* table, int period);
    bool CreateAnimThread();
    bool StopAnimThread();

    // Any thread: marks layers dirty for the next pass.
    void Invalidate(DWORD flag);
    // Animation thread only (callbacks inside the tick).
    void SetDirty(DWORD flag) { m_dwFrameFlags = MergeDirtyFlags(m_dwFrameFlags, flag); }
    // Renders under the table lock and flips.
    void RenderLayers(DWORD flags, const RECT* clip);
    // One pass of the animation thread after its wait: tick, render what changed, invalidate
    // the window. Returns true when a frame was rendered.
    bool RunPass();

    // Seam: how the thread is started (tests make it fail).
    typedef HANDLE(WINAPI* ThreadStarter)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE,
                                          LPVOID, DWORD, LPDWORD);
    static ThreadStarter s_pfnCreateThread;

    HWND GetWindow() const { return m_hWnd; }
    DWORD GetStyle() const { return m_dwStyle; }
    CAnimTable* GetAnimTable() const { return m_pTable; }
    int GetPeriod() const { return m_nPeriod; }
    HANDLE GetThreadHandle() const { return m_hThread; }
    DWORD GetPendingFlags() const { return (DWORD)m_lPending; }

protected:
    HWND m_hWnd;
    DWORD m_dwStyle;
    int m_nBufferWidth;
    int m_nBufferHeight;
    int m_nViewWidth;
    int m_nViewHeight;
    int m_nOriginX;
    int m_nOriginY;
    CAnimTable* volatile m_pTable;
    int m_nPeriod;
    HANDLE m_hThread;
    DWORD m_dwThreadId;
    HANDLE m_hStopEvent;
    DWORD m_dwFrameFlags;
    volatile LONG m_lPending;
    DWORD m_dwLastTick;

private:
    static DWORD WINAPI ThreadProc(LPVOID param);
    void ThreadLoop();

    CAnimEngine(const CAnimEngine&) = delete;
    CAnimEngine& operator=(const CAnimEngine&) = delete;
};
