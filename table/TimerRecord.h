// The record of the window timers the table armed: the frame's and the turn clock's. A timer
// message is any process's to post, so a window acts on one only when the record shows the
// timer armed by that window and a tick of it due. The same record tells the frame's pulse
// which timers a flood of posted messages holds back (timer messages come only when no posted
// message waits), and the pulse runs them between two messages of whatever loop runs.
//
// Threads: windows arm, kill and take ticks on the GUI thread; the frame's pulse thread only
// asks whether a tick is late. Every access holds the record's lock.
#pragma once

#include <windows.h>

#include "afxmt.h"

#include <map>
#include <utility>
#include <vector>

class CTimerRecord
{
public:
    // The one record of the process.
    static CTimerRecord& Get();

    // After SetTimer on the window succeeded: the timer counts its ticks from now.
    void Armed(HWND wnd, UINT_PTR id, UINT elapse);
    // After KillTimer on the window (or before: a tick still queued is refused either way).
    void Killed(HWND wnd, UINT_PTR id);
    // Every timer of a window that is going away.
    void ForgetWindow(HWND wnd);
    BOOL IsArmed(HWND wnd, UINT_PTR id);
    // TRUE, and one tick counted, when the window armed the timer and it has had fewer ticks
    // than its time allows. A tick may show early on the tick count (the timer and the count
    // step at their own pace; a loaded machine updates the count late): up to half a period,
    // and at most half a second, early still counts. One tick at a time: a tick that came late
    // or that the system merged with the next is had at the next one, so a timer never runs
    // ahead of the time, and a posted tick taken early takes the one due next.
    BOOL TakeTick(HWND wnd, UINT_PTR id);
    // How many ms the timer's taken ticks are behind now (negative: a tick was taken early; 0
    // when it is not armed), and ms of its time counted as taken ticks (whole periods): time
    // the window accounts for otherwise is not had again as ticks.
    long long Behind(HWND wnd, UINT_PTR id);
    void CountTime(HWND wnd, UINT_PTR id, DWORD ms);
    // Whether an armed timer's tick is due by more than lateMs and not taken yet, and which
    // (window, timer) pairs are, the latest first.
    BOOL AnyLate(DWORD now, DWORD lateMs);
    std::vector<std::pair<HWND, UINT_PTR>> LateTimers(DWORD now, DWORD lateMs);

private:
    CTimerRecord();
    ~CTimerRecord();
    CTimerRecord(const CTimerRecord&) = delete;
    CTimerRecord& operator=(const CTimerRecord&) = delete;

    struct Timer
    {
        DWORD period;     // ms
        DWORD armedAt;    // tick count when set
        DWORD ticksTaken; // periods already acted on
    };
    typedef std::pair<HWND, UINT_PTR> Key;
    // How long the timer's next tick is overdue at now (negative: not due yet).
    static long long Overdue(const Timer& timer, DWORD now);

    std::map<Key, Timer> m_timers;
    CCriticalSection m_lock;
};
