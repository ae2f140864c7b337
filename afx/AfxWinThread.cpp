// CWinThread: the message loop with idle handling and PreTranslateMessage; worker threads.
#include "afxwin.h"
#include <process.h>

// Runs a thread's message loop with idle work in the gaps, and starts and ends worker threads. Run
// does idle passes while the queue is empty, then lets PumpMessage fetch one message into
// m_msgCur, offer it to PreTranslateMessage and dispatch it if nobody took it. m_msgCur is shared:
// Run peeks into it, IsIdleMessage judges it after dispatch, and ExitInstance reads the exit code
// from it. A worker goes from AfxBeginThread through WorkerEntry to AfxRunWorker, which calls its
// procedure and may delete the object.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(TRUE), m_hThread(NULL),
      m_nThreadID(0), m_msgCur{}, m_pfnThreadProc(nullptr),
      m_pThreadParams(nullptr), m_ptCursorLast{-1, -1}, m_nMsgLast(0)
{
}

CWinThread::~CWinThread()
{
    // The handle is closed only for a worker, which has a thread procedure. When thread creation
    // failed, m_hThread is still NULL and nothing is closed.
    if (m_hThread != NULL && m_pfnThreadProc != nullptr)
        ::CloseHandle(m_hThread);
    AFX_THREAD_STATE* st = AfxGetThreadState();
    // The destructor may run on another thread than the worker's own, so the current thread's
    // pointer is cleared only if it names this object.
    if (st->m_pThread == this)
        st->m_pThread = nullptr;
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd != nullptr)
        return m_pActiveWnd;
    return m_pMainWnd;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    // The loop ends on WM_QUIT, whose wParam is the code given to PostQuitMessage.
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // Repeated mouse moves at the same place, paints and the caret's timer do not start idle work.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE)
    {
        if (m_nMsgLast == pMsg->message && m_ptCursorLast.x == pMsg->pt.x &&
            m_ptCursorLast.y == pMsg->pt.y)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER */;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // Run counts from 0, so pass 0 asks for more, and pass 1 frees the temporary objects and ends
    // the idle work.
    if (lCount <= 0)
        return TRUE; // one more pass: then the temporary objects go
    AfxDeleteTempMaps();
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd == NULL)
        return FALSE; // thread messages
    CWnd* pMainWnd = AfxGetMainWnd();
    HWND hWndMain = pMainWnd->GetSafeHwnd();
    if (CWnd::WalkPreTranslateTree(hWndMain, pMsg))
        return TRUE;
    // A message of another top-level window (a modeless window) still meets the main frame's
    // accelerators.
    if (hWndMain != NULL)
    {
        HWND hTop = pMsg->hwnd;
        while ((::GetWindowLong(hTop, GWL_STYLE) & WS_CHILD) != 0 && ::GetParent(hTop) != NULL)
            hTop = ::GetParent(hTop);
        // When hTop is the main window, the walk above has already reached it; asking again would
        // offer it the message twice.
        if (hTop != hWndMain && pMainWnd->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    CWinThread* pThread = AfxGetThread();
    if (pThread != nullptr)
        return pThread->PreTranslateMessage(pMsg);
    if (pMsg->hwnd == NULL)
        return FALSE;
    return CWnd::WalkPreTranslateTree(NULL, pMsg);
}

BOOL AfxWaitPeek(MSG* msg)
{
    AfxMessageWait wait;
    return ::PeekMessage(msg, NULL, 0, 0, PM_NOREMOVE);
}

BOOL AfxWaitGet(MSG* msg)
{
    AfxMessageWait wait;
    return ::GetMessage(msg, NULL, 0, 0);
}

BOOL CWinThread::PumpMessage()
{
    if (!AfxWaitGet(&m_msgCur))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    bool bIdle = true;
    LONG lIdleCount = 0;
    for (;;)
    {
        // Once bIdle is false the peek is skipped, and PumpMessage blocks until a message comes.
        while (bIdle && !AfxWaitPeek(&m_msgCur))
        {
            if (!OnIdle(lIdleCount++))
                bIdle = false;
        }
        do
        {
            if (!PumpMessage())
            {
                AfxGetThreadState()->m_nQuitCode = 0; // taken
                return ExitInstance();
            }
            if (IsIdleMessage(&m_msgCur))
            {
                bIdle = true;
                lIdleCount = 0;
            }
        } while (AfxWaitPeek(&m_msgCur));
    }
}

// Worker threads.

UINT AfxRunWorker(CWinThread* pThread)
{
    AfxGetThreadState()->m_pThread = pThread;
    UINT nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    // The handle maps belong to the thread, so its temporary objects must be freed here, before it
    // ends.
    AfxDeleteTempMaps();
    AfxGetThreadState()->m_pThread = nullptr;
    // The result was saved above because pThread may be gone after this.
    if (pThread->m_bAutoDelete)
        delete pThread;
    return nResult;
}

namespace
{
unsigned __stdcall WorkerEntry(void* p)
{
    return AfxRunWorker(static_cast<CWinThread*>(p));
}
} // namespace

// Returns nullptr if there is no procedure or no thread. With m_bAutoDelete set, a running worker
// may have deleted the object before the caller sees the pointer. A caller that needs it passes
// CREATE_SUSPENDED, clears m_bAutoDelete and then resumes the thread.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority,
                           UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (pfnThreadProc == nullptr)
        return nullptr;
    CWinThread* pThread = new CWinThread;
    pThread->m_pfnThreadProc = pfnThreadProc;
    pThread->m_pThreadParams = pParam;
    unsigned id = 0;
    // Start suspended so the object is complete before the thread can end and delete it.
    uintptr_t h =
        _beginthreadex(lpSecurityAttrs, nStackSize, WorkerEntry, pThread, CREATE_SUSPENDED, &id);
    if (h == 0)
    {
        delete pThread;
        return nullptr;
    }
    pThread->m_hThread = reinterpret_cast<HANDLE>(h);
    pThread->m_nThreadID = id;
    ::SetThreadPriority(pThread->m_hThread, nPriority);
    if ((dwCreateFlags & CREATE_SUSPENDED) == 0)
        ::ResumeThread(pThread->m_hThread);
    return pThread;
}
