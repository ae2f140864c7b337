// The frame's own timers, set and killed through the record of armed timers that every timer
// message is checked against (the message number is any process's to post), and the pulse
// that keeps the table's timers on time while the thread's posted queue is flooded, whatever
// loop takes the messages: the program's own, a dialog's, or one of the system's (the system
// menu, the keyboard move of the window).
//
// Threads: the record is written on the GUI thread and read by the pulse thread under its
// lock. The pulse thread only reads the record and raises the pulse (an atomic flag); the
// pulse runs on the GUI thread, between two messages its message loops take, as a timer
// message would. It is not a message of its own: a message sent from another thread is taken
// wherever the GUI thread looks at its queue, inside the handling of a server message too, and
// everything run from it runs as for another thread (InSendMessage). Read from there, the
// server's next message was handled inside the one in hand, and the user list 0x80000233 was
// handled as another thread's: the chat control refused the rows (its list takes its own
// messages only from its own thread), and the chat pane's player list stayed empty.
#include "shell/frame/MainFrame.h"

#include "core/text/Log.h"
#include "core/text/Tick.h"
#include "net/MahJongSocket.h"
#include "table/TimerRecord.h"

namespace
{

// How late a timer may be before the pulse runs it, and how often the pulse thread looks.
const DWORD kPulseLateMs = 250;
const DWORD kPulseLookMs = 100;
// How often a refused timer message is logged at most.
const DWORD kRefusedLogMs = 5000;

// The frame whose pulse the system's own modal loops run (through the message filter hook).
CMainFrame* g_pPulseFrame = NULL;
HHOOK g_hLoopFilter = NULL;

// Called by the modal loops of the system (menus, the window's move and size, scroll bars,
// dialog and message boxes) on the GUI thread for each message they take, before they handle
// it: the same place between two messages where the program's own loops run the pulse.
LRESULT CALLBACK LoopFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0 && g_pPulseFrame)
        g_pPulseFrame->RunPulseIfDue();
    return ::CallNextHookEx(g_hLoopFilter, code, wParam, lParam);
}

} // namespace

UINT_PTR CMainFrame::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (!m_hWnd)
        return 0;
    const UINT_PTR set = ::SetTimer(m_hWnd, id, elapse, proc);
    if (set)
        CTimerRecord::Get().Armed(m_hWnd, id, elapse);
    return set;
}

BOOL CMainFrame::KillTimer(UINT_PTR id)
{
    if (!m_hWnd)
        return FALSE;
    CTimerRecord::Get().Killed(m_hWnd, id);
    return ::KillTimer(m_hWnd, id);
}

BOOL CMainFrame::IsTimerArmed(UINT_PTR id)
{
    return m_hWnd && CTimerRecord::Get().IsArmed(m_hWnd, id);
}

BOOL CMainFrame::TakeTimerTick(UINT_PTR id)
{
    if (m_hWnd && CTimerRecord::Get().TakeTick(m_hWnd, id))
        return TRUE;
    const DWORD now = HMGetTickCount();
    ++m_nRefusedTicks;
    if (m_dwRefusedLogged == 0 || now - m_dwRefusedLogged >= kRefusedLogMs)
    {
        m_dwRefusedLogged = now | 1;
        g_Log.Log("【CMainFrame::OnTimer】timer %u is not set or not due: nothing done (%d so "
                  "far)",
                  (unsigned)id, m_nRefusedTicks);
    }
    return FALSE;
}

void CMainFrame::StartPulse()
{
    if (m_hPulseThread || !m_hWnd)
        return;
    m_hPulseStop = ::CreateEventA(NULL, TRUE, FALSE, NULL);
    if (!m_hPulseStop)
        return;
    m_hPulseThread = ::CreateThread(NULL, 0, PulseThread, this, 0, NULL);
    if (!m_hPulseThread)
    {
        g_Log.Log("【CMainFrame::StartPulse】no pulse thread: the timers wait for the queue");
        ::CloseHandle(m_hPulseStop);
        m_hPulseStop = NULL;
        return;
    }
    // The system's modal loops take the messages as the program's loops do, but call no
    // PreTranslateMessage: they run the pulse through the message filter of this thread.
    g_pPulseFrame = this;
    g_hLoopFilter = ::SetWindowsHookExA(WH_MSGFILTER, LoopFilter, NULL, ::GetCurrentThreadId());
    if (!g_hLoopFilter)
        g_Log.Log("【CMainFrame::StartPulse】no message filter (%lu): the system's loops run no "
                  "pulse",
                  ::GetLastError());
}

void CMainFrame::StopPulse()
{
    if (g_pPulseFrame == this)
    {
        if (g_hLoopFilter)
            ::UnhookWindowsHookEx(g_hLoopFilter);
        g_hLoopFilter = NULL;
        g_pPulseFrame = NULL;
    }
    if (m_hPulseThread)
    {
        ::SetEvent(m_hPulseStop);
        // The thread never waits for the GUI thread: it ends within one look.
        ::WaitForSingleObject(m_hPulseThread, INFINITE);
        ::CloseHandle(m_hPulseThread);
        m_hPulseThread = NULL;
    }
    if (m_hPulseStop)
    {
        ::CloseHandle(m_hPulseStop);
        m_hPulseStop = NULL;
    }
}

DWORD WINAPI CMainFrame::PulseThread(void* param)
{
    CMainFrame* frame = static_cast<CMainFrame*>(param);
    while (::WaitForSingleObject(frame->m_hPulseStop, kPulseLookMs) == WAIT_TIMEOUT)
    {
        // One pulse at a time: a GUI thread busy for long runs one when it comes back.
        if (!frame->m_nPulsePending.load() &&
            CTimerRecord::Get().AnyLate(HMGetTickCount(), kPulseLateMs))
            frame->m_nPulsePending = 1;
    }
    return 0;
}

void CMainFrame::RunPulseIfDue()
{
    // The message loops of the GUI thread call it before each message they take; the flag is
    // all another thread can set.
    if (!m_nPulsePending.load() || !m_hWnd || !OnGuiThread())
        return;
    m_nPulsePending = 0;
    RunPulse();
}

void CMainFrame::RunPulse()
{
    // The frame's own queues first (another thread's send, the end of the deal's hold), in
    // their order: their wake-up messages wait behind the posted ones too.
    OnSendFromThread(1, 0);
    OnFrameRequests(0, 0);
    // Then each late timer of the table's windows once, the latest first, through the
    // window's own timer message: the window takes the tick from the record as for a tick of
    // the system's, and a timer still behind is run again at the next pulse.
    for (const auto& late : CTimerRecord::Get().LateTimers(HMGetTickCount(), kPulseLateMs))
    {
        const HWND wnd = late.first;
        if (!::IsWindow(wnd) || ::GetWindowThreadProcessId(wnd, NULL) != ::GetCurrentThreadId())
        {
            CTimerRecord::Get().ForgetWindow(wnd);
            continue;
        }
        ++m_nPulsedTicks;
        ::SendMessageA(wnd, WM_TIMER, late.second, 0);
    }
    // The socket's notices and its pause between batches of messages wait in the queue too.
    if (CMahJongSocket* socket = GetSocket())
        socket->ReadWhileStarved();
}
