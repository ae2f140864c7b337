/*
 * Decides from elapsed time how many ticks an armed timer has earned, and compares that with the
 * ticks already taken. Armed starts an entry, TakeTick and CountTime use up its periods, and
 * Killed or ForgetWindow removes it. Behind, AnyLate and LateTimers only measure the difference.
 * Nothing is scheduled here; callers ask and act on the answer.
 */
#include "table/TimerRecord.h"

#include <algorithm>

#include "core/text/Tick.h"

namespace
{
// How early on the tick count a real tick may show: half a period, at most half a second.
// Beyond that a tick is refused as early, and the pulse runs the timer once it is late.
DWORD Tolerance(DWORD period)
{
    return std::min<DWORD>(period / 2, 500);
}
} // namespace

CTimerRecord& CTimerRecord::Get()
{
    static CTimerRecord record;
    return record;
}

CTimerRecord::CTimerRecord() {}

CTimerRecord::~CTimerRecord() {}

void CTimerRecord::Armed(HWND wnd, UINT_PTR id, UINT elapse)
{
    Timer timer;
    // Clamped to the range SetTimer itself applies. The period is thus never zero, which the
    // divisions by it below depend on.
    timer.period = std::max<DWORD>(std::min<DWORD>(elapse, USER_TIMER_MAXIMUM),
                                   USER_TIMER_MINIMUM);
    timer.armedAt = HMGetTickCount();
    timer.ticksTaken = 0;
    CSingleLock hold(&m_lock, TRUE);
    // Arming a timer again replaces its entry, so its count restarts from zero.
    m_timers[Key(wnd, id)] = timer;
}

void CTimerRecord::Killed(HWND wnd, UINT_PTR id)
{
    CSingleLock hold(&m_lock, TRUE);
    m_timers.erase(Key(wnd, id));
}

void CTimerRecord::ForgetWindow(HWND wnd)
{
    CSingleLock hold(&m_lock, TRUE);
    for (auto it = m_timers.begin(); it != m_timers.end();)
        it = it->first.first == wnd ? m_timers.erase(it) : std::next(it);
}

BOOL CTimerRecord::IsArmed(HWND wnd, UINT_PTR id)
{
    CSingleLock hold(&m_lock, TRUE);
    return m_timers.count(Key(wnd, id)) != 0;
}

BOOL CTimerRecord::TakeTick(HWND wnd, UINT_PTR id)
{
    const DWORD now = HMGetTickCount();
    CSingleLock hold(&m_lock, TRUE);
    auto it = m_timers.find(Key(wnd, id));
    if (it == m_timers.end())
        return FALSE;
    Timer& timer = it->second;
    // The 32-bit subtraction stays right when the tick count wraps; widening the result keeps the
    // tolerance from overflowing it.
    const unsigned long long elapsed = (DWORD)(now - timer.armedAt);
    // With a period of 1000 and 2600 ms elapsed, (2600 + 500) / 1000 = 3 ticks are due: a third is
    // granted, a fourth refused.
    const unsigned long long due = (elapsed + Tolerance(timer.period)) / timer.period;
    if (due <= timer.ticksTaken)
        return FALSE;
    ++timer.ticksTaken;
    return TRUE;
}

long long CTimerRecord::Behind(HWND wnd, UINT_PTR id)
{
    const DWORD now = HMGetTickCount();
    CSingleLock hold(&m_lock, TRUE);
    auto it = m_timers.find(Key(wnd, id));
    if (it == m_timers.end())
        return 0;
    const Timer& timer = it->second;
    // In that example, with three ticks taken, the result is 2600 - 3000 = -400.
    return (long long)(DWORD)(now - timer.armedAt) - (long long)timer.ticksTaken * timer.period;
}

void CTimerRecord::CountTime(HWND wnd, UINT_PTR id, DWORD ms)
{
    CSingleLock hold(&m_lock, TRUE);
    auto it = m_timers.find(Key(wnd, id));
    // The remainder is dropped: 2500 ms at a period of 1000 counts as two ticks.
    if (it != m_timers.end())
        it->second.ticksTaken += ms / it->second.period;
}

long long CTimerRecord::Overdue(const Timer& timer, DWORD now)
{
    const long long elapsed = (DWORD)(now - timer.armedAt);
    // The next tick falls due at (ticksTaken + 1) periods. With one taken, a period of 1000 and
    // 2600 ms elapsed, it is 600 ms overdue.
    return elapsed - ((long long)timer.ticksTaken + 1) * timer.period;
}

BOOL CTimerRecord::AnyLate(DWORD now, DWORD lateMs)
{
    CSingleLock hold(&m_lock, TRUE);
    for (const auto& entry : m_timers)
        if (Overdue(entry.second, now) >= (long long)lateMs)
            return TRUE;
    return FALSE;
}

std::vector<std::pair<HWND, UINT_PTR>> CTimerRecord::LateTimers(DWORD now, DWORD lateMs)
{
    std::vector<std::pair<long long, Key>> late;
    {
        CSingleLock hold(&m_lock, TRUE);
        for (const auto& entry : m_timers)
        {
            const long long overdue = Overdue(entry.second, now);
            if (overdue >= (long long)lateMs)
                late.emplace_back(overdue, entry.first);
        }
    }
    // Sorted after the lock is released, so the list is a snapshot: a timer in it may be killed
    // before the caller gets to it.
    std::stable_sort(late.begin(), late.end(),
                     [](const std::pair<long long, Key>& a, const std::pair<long long, Key>& b)
                     { return a.first > b.first; });
    std::vector<std::pair<HWND, UINT_PTR>> keys;
    for (const auto& entry : late)
        keys.push_back(entry.second);
    return keys;
}
