// The frame's own timers: the record of what the frame armed, which every timer message is
// checked against (the message number is any process's to post), and the pulse that keeps
// the keep-alive, the idle check and the release of held server messages on time while the
// thread's posted queue is flooded.
//
// Threads: the record is written on the GUI thread and read by the pulse thread under
// m_timerLock. The pulse thread only reads the record and raises the pulse (an atomic flag);
// the pulse runs on the GUI thread, between two messages its message loop takes, as a timer
// message would. It is not a message of its own: a message sent from another thread is taken
// wherever the GUI thread looks at its queue, inside the handling of a server message too, and
// everything run from it runs as for another thread (InSendMessage). Read from there, the
// server's next message was handled inside the one in hand, and the user list 0x80000233 was
// handled as another thread's: the chat control refused the rows (its list takes its own
// messages only from its own thread), and the chat pane's player list stayed empty.
#include "shell/frame/MainFrame.h"

#include <algorithm>

#include "core/text/Log.h"
#include "core/text/Tick.h"
#include "net/MahJongSocket.h"

namespace
{

// A tick may show a little before its time on the tick count (the timer and the count step
// at their own pace): so much early still counts. A real tick refused all the same is had at
// the timer's next period; a one-shot timer stays set until its tick is taken.
DWORD Tolerance(DWORD period)
{
    return std::min<DWORD>(period / 4, 16);
}

// The timers that keep the table connected: the release of held messages, the idle check
// (with its keep-alive and the socket's re-arming) and the keep-alive.
const UINT_PTR kDrivenTimers[] = {FRAME_TIMER_RELEASE, FRAME_TIMER_IDLE, FRAME_TIMER_KEEPALIVE};
// How late one of them may be before the pulse runs it, and how often the pulse thread looks.
const DWORD kPulseLateMs = 250;
const DWORD kPulseLookMs = 100;
// How often a refused timer message is logged at most.
const DWORD kRefusedLogMs = 5000;

} // namespace

UINT_PTR CMainFrame::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (!m_hWnd)
        return 0;
    const UINT_PTR set = ::SetTimer(m_hWnd, id, elapse, proc);
    if (set)
    {
        EnterCriticalSection(&m_timerLock);
        ArmedTimer& timer = m_armedTimers[id];
        timer.period = std::max<DWORD>(std::min<DWORD>(elapse, USER_TIMER_MAXIMUM),
                                       USER_TIMER_MINIMUM);
        timer.armedAt = HMGetTickCount();
        timer.ticksTaken = 0;
        LeaveCriticalSection(&m_timerLock);
    }
    return set;
}

BOOL CMainFrame::KillTimer(UINT_PTR id)
{
    EnterCriticalSection(&m_timerLock);
    m_armedTimers.erase(id);
    LeaveCriticalSection(&m_timerLock);
    return m_hWnd ? ::KillTimer(m_hWnd, id) : FALSE;
}

BOOL CMainFrame::IsTimerArmed(UINT_PTR id)
{
    EnterCriticalSection(&m_timerLock);
    const BOOL armed = m_armedTimers.count(id) != 0;
    LeaveCriticalSection(&m_timerLock);
    return armed;
}

BOOL CMainFrame::TakeTimerTick(UINT_PTR id)
{
    const DWORD now = HMGetTickCount();
    BOOL due = FALSE;
    EnterCriticalSection(&m_timerLock);
    auto it = m_armedTimers.find(id);
    if (it != m_armedTimers.end())
    {
        ArmedTimer& timer = it->second;
        const unsigned long long elapsed = (DWORD)(now - timer.armedAt);
        const unsigned long long period = timer.period;
        const unsigned long long tick = (elapsed + Tolerance(timer.period)) / period;
        if (tick > timer.ticksTaken)
        {
            timer.ticksTaken = (DWORD)std::min<unsigned long long>(tick, 0xFFFFFFFFull);
            due = TRUE;
        }
    }
    LeaveCriticalSection(&m_timerLock);
    if (!due)
    {
        ++m_nRefusedTicks;
        if (m_dwRefusedLogged == 0 || now - m_dwRefusedLogged >= kRefusedLogMs)
        {
            m_dwRefusedLogged = now | 1;
            g_Log.Log("【CMainFrame::OnTimer】timer %u is not set or not due: nothing done (%d so "
                      "far)",
                      (unsigned)id, m_nRefusedTicks);
        }
    }
    return due;
}

UINT_PTR CMainFrame::LateTimer(DWORD now, DWORD lateMs)
{
    UINT_PTR late = 0;
    unsigned long long latest = 0;
    EnterCriticalSection(&m_timerLock);
    for (UINT_PTR id : kDrivenTimers)
    {
        auto it = m_armedTimers.find(id);
        if (it == m_armedTimers.end())
            continue;
        const ArmedTimer& timer = it->second;
        const unsigned long long elapsed = (DWORD)(now - timer.armedAt);
        const unsigned long long due = ((unsigned long long)timer.ticksTaken + 1) * timer.period;
        if (elapsed >= due + lateMs && elapsed - due >= latest)
        {
            latest = elapsed - due;
            late = id;
        }
    }
    LeaveCriticalSection(&m_timerLock);
    return late;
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
    }
}

void CMainFrame::StopPulse()
{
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
        if (!frame->m_nPulsePending.load() && frame->LateTimer(HMGetTickCount(), kPulseLateMs))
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
    const DWORD now = HMGetTickCount();
    for (size_t i = 0; i < sizeof(kDrivenTimers) / sizeof(kDrivenTimers[0]); ++i)
    {
        const UINT_PTR id = LateTimer(now, kPulseLateMs);
        if (!id || !TakeTimerTick(id))
            break;
        ++m_nPulsedTicks;
        RunTimer(id);
    }
    // The socket's notices and its pause between batches of messages wait in the queue too.
    if (CMahJongSocket* socket = GetSocket())
        socket->ReadWhileStarved();
}
