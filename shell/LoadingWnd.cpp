/*
 * Animates a small layered window from a worker thread. The constructor loads the background and
 * looks up UpdateLayeredWindow; Create builds the window and starts the thread last. Each pass of
 * ThreadProc advances the step and has DrawStep compose both pictures in a memory bitmap that
 * becomes the window's content. OnDestroy raises the done flag and joins the thread, so pictures
 * and lock may be released only after that.
 */
#include "shell/LoadingWnd.h"

#include <objidl.h>
#include <gdiplus.h>

#include "core/text/Log.h"
#include "shell/ShellCallbacks.h"

BEGIN_MESSAGE_MAP(CLoadingWnd, CWnd)
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

CLoadingWnd::CLoadingWnd(int kind)
    : m_nStep(0), m_pBackground(NULL), m_pMarker(NULL), m_bDone(FALSE), m_hThread(NULL),
      m_hDrawDC(NULL), m_hUser32(NULL), m_pfnUpdateLayeredWindow(NULL), m_nStepsDrawn(0)
{
    InitializeCriticalSection(&m_lock);
    m_blend.BlendOp = AC_SRC_OVER;
    m_blend.BlendFlags = 0;
    m_blend.SourceConstantAlpha = 255;
    m_blend.AlphaFormat = AC_SRC_ALPHA;
    LoadPngResource(BackgroundResource(kind), "PNG", &m_pBackground);
    // The system's own user32, by its full path in the system folder.
    char path[MAX_PATH] = "";
    const UINT n = ::GetSystemDirectoryA(path, MAX_PATH);
    // The appended name takes 11 characters plus the terminator, so the folder may be at most 247
    // characters long.
    if (n > 0 && n < MAX_PATH - 12)
    {
        lstrcatA(path, "\\User32.DLL");
        m_hUser32 = ::LoadLibraryA(path);
    }
    FARPROC proc = m_hUser32 ? ::GetProcAddress(m_hUser32, "UpdateLayeredWindow") : NULL;
    if (proc)
        m_pfnUpdateLayeredWindow =
            reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void (*)()>(proc));
    // DrawStep calls the pointer without testing it, so the process ends here rather than go on
    // without it.
    if (!m_hUser32 || !m_pfnUpdateLayeredWindow)
    {
        AfxMessageBox("Load user32.dll error!");
        ::ExitProcess(0);
    }
}

CLoadingWnd::~CLoadingWnd()
{
    // Destroying the window runs OnDestroy, which joins the redraw thread; the pictures and the
    // lock must outlive that thread.
    if (m_hWnd)
        DestroyWindow();
    delete m_pBackground;
    delete m_pMarker;
    if (m_hUser32)
        ::FreeLibrary(m_hUser32);
    DeleteCriticalSection(&m_lock);
}

SIZE CLoadingWnd::GetBackgroundSize() const
{
    SIZE size = {0, 0};
    if (m_pBackground)
    {
        size.cx = (LONG)m_pBackground->GetWidth();
        size.cy = (LONG)m_pBackground->GetHeight();
    }
    return size;
}

BOOL CLoadingWnd::Create()
{
    // Cleared without the lock because no redraw thread runs yet; a flag left set by an earlier
    // window would end the new thread at once.
    m_bDone = FALSE;
    if (!m_pMarker)
        LoadPngResource(145, "PNG", &m_pMarker);
    WNDCLASSA wc;
    memset(&wc, 0, sizeof(wc));
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    wc.lpszClassName = "LOADING_WND";
    WNDCLASSA existing;
    if (!GetClassInfoA(wc.hInstance, wc.lpszClassName, &existing))
        AfxRegisterClass(&wc);
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "LOADING_WND", "", WS_POPUP,
                  CRect(0, 0, 250, 90), NULL, 0))
        return TRUE; // start-up goes on without it
    CenterWindow(CWnd::GetDesktopWindow());
    // UpdateLayeredWindow fails on a window without WS_EX_LAYERED, so the style is set before the
    // thread starts.
    const LONG exStyle = ::GetWindowLongA(m_hWnd, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED))
        ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    ShowWindow(SW_SHOW);
    m_hThread = ::CreateThread(NULL, 0, ThreadProc, this, 0, NULL);
    return TRUE;
}

DWORD WINAPI CLoadingWnd::ThreadProc(void* param)
{
    CLoadingWnd* self = static_cast<CLoadingWnd*>(param);
    for (;;)
    {
        EnterCriticalSection(&self->m_lock);
        const BOOL done = self->m_bDone;
        LeaveCriticalSection(&self->m_lock);
        if (done)
            break;
        self->m_nStep = NextStep(self->m_nStep);
        self->DrawStep(self->m_nStep);
        Sleep(20);
    }
    return 0;
}

void CLoadingWnd::DrawStep(int step)
{
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return;
    const SIZE background = GetBackgroundSize();
    const int w = background.cx, h = background.cy;
    HDC screen = ::GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    // A 32-bit picture whatever the screen's depth: the window's alpha is in it.
    BITMAPINFO bi;
    memset(&bi, 0, sizeof(bi));
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (mem && bitmap)
    {
        HGDIOBJ old = SelectObject(mem, bitmap);
        m_hDrawDC = mem;
        {
            // The inner block destroys the Graphics object, finishing its drawing, before the
            // bitmap is handed to the window.
            Gdiplus::Graphics g(mem);
            if (m_pBackground)
                g.DrawImage(m_pBackground, 0, 0, w, h);
            // Steps 0, 50 and 100 put the 4 x 5 marker at x = 10, 124 and 238.
            if (m_pMarker)
                g.DrawImage(m_pMarker, Gdiplus::Rect(MarkerX(step), 76, 4, 5), 0, 0, 4, 5,
                            Gdiplus::UnitPixel);
        }
        // The call below also moves and sizes the window: passing its current corner keeps it in
        // place, while its size becomes the background's instead of the 250 x 90 from Create.
        RECT r;
        ::GetWindowRect(hwnd, &r);
        POINT dst = {r.left, r.top}, src = {0, 0};
        SIZE size = {w, h};
        m_pfnUpdateLayeredWindow(hwnd, screen, &dst, &size, mem, &src, 0, &m_blend, ULW_ALPHA);
        m_hDrawDC = NULL;
        // A bitmap still selected into a DC cannot be deleted.
        SelectObject(mem, old);
        InterlockedIncrement(&m_nStepsDrawn);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (mem)
        DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
}

void CLoadingWnd::OnDestroy()
{
    EnterCriticalSection(&m_lock);
    m_bDone = TRUE;
    LeaveCriticalSection(&m_lock);
    if (m_hThread)
    {
        // Without a time-out; a message the drawing sends this thread meanwhile is taken, so
        // the wait never holds up the step it waits for.
        while (::MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_SENDMESSAGE) ==
               WAIT_OBJECT_0 + 1)
        {
            // Peeking delivers the pending sent messages; posted ones stay in the queue.
            MSG msg;
            ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(m_hThread);
        m_hThread = NULL;
    }
    CWnd::OnDestroy();
}

void CLoadingWnd::OnPaint()
{
    // The content comes from UpdateLayeredWindow, so only the update region is cleared; otherwise
    // WM_PAINT would keep coming.
    ValidateRect(NULL);
}
