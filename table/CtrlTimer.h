// CCtrlTimer: the turn clock over the table. Counts down the seconds of the player whose turn
// it is (modes 0-3: that player's view; timer 100, one tick a second), warns the local player
// in the last seconds, asks the server to play for the local player when his time runs out,
// and otherwise shows a turning sandglass (mode 4, timer 110, 13 frames of 250 ms).
// The clock reads time only through its WM_TIMER messages, and acts only on a tick of a timer
// it set itself whose time has come: the message is any process's to post. GUI thread only.
#pragma once

#include "table/WidgetSupport.h"

const UINT_PTR CLOCK_TIMER_COUNTDOWN = 100;
const UINT_PTR CLOCK_TIMER_SANDGLASS = 110;
const int CLOCK_MODE_SANDGLASS = 4;

class CMainFrame;

class CCtrlTimer : public CMemImageWnd
{
public:
    explicit CCtrlTimer(CMainFrame* owner = NULL);
    ~CCtrlTimer() override;

    void Start(int mode, int seconds);
    void Stop();
    void ExcludeFromClip(CDC* dc) {}
    void SetSkin(CGameTheme* theme);
    void Draw(HDC hdc);

    int GetMode() const { return m_nMode; }
    int GetCounter() const { return m_nCounter; }
    // The two digits drawn (-1, -1 when none are drawn).
    void GetShownDigits(int* tens, int* units) const;

    // The lost seconds of a tick: below 20 unchanged, 20-99 become 20, 100 stays, above 0.
    static int ClampLostSeconds(int seconds);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // The clock's two timers are set and killed only through these (they hide CWnd's), which
    // keep the table's record of armed timers (table/TimerRecord.h) that every timer message
    // is checked against, and that the frame's pulse runs them from while a flood of posted
    // messages holds timer messages back.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    BOOL KillTimer(UINT_PTR id);

private:
    void Redraw();
    // TRUE, and the tick counted, when the clock set the timer and it has had fewer ticks than
    // its time allows; anything else is refused (and logged now and then).
    BOOL TakeTimerTick(UINT_PTR id);

    int m_nRefusedTicks = 0;
    DWORD m_dwRefusedLogged = 0; // when a refused tick was last logged

    int m_nMode;
    int m_nCounter;
    CMainFrame* m_pOwner;
};
