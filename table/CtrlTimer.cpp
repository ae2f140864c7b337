/*
 * Counts a player's turn down and draws the clock into a memory image. Start arms one of two
 * timers; OnTimer passes a tick through TakeTimerTick, changes m_nCounter and calls Redraw, which
 * repaints the image and invalidates the window. m_nMode selects both the face and the meaning of
 * m_nCounter: seconds left in modes 0-3, frame number of the sandglass otherwise. A countdown that
 * runs out turns itself into the sandglass.
 */
#include "table/CtrlTimer.h"

#include <gdiplus.h>

#include <algorithm>

#include "core/text/Log.h"
#include "core/text/Tick.h"
#include "table/FrameServices.h"
#include "net/LaunchInfo.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableView.h"
#include "table/TimerRecord.h"

namespace
{
const char kTimerBitmapError[] = "【CCtrlTimer::OnCreate】CreateCompatibleBitmap(%d,%d) Error!";

// The strip holds five faces side by side, cells 0-3 for the views and cell 4 for the sandglass,
// so a strip 300 pixels wide gives cells of 60.
CSize CellSize(CGameTheme* theme)
{
    if (!theme || !theme->m_pTimerBack)
        return CSize(0, 0);
    return CSize(ImageWidth(theme->m_pTimerBack) / 5, ImageHeight(theme->m_pTimerBack));
}

int ShownValue(int counter)
{
    return counter > 99 ? 99 : counter;
}

// How often a refused timer message is logged at most.
const DWORD kRefusedLogMs = 5000;
} // namespace

BEGIN_MESSAGE_MAP(CCtrlTimer, CMemImageWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCtrlTimer::CCtrlTimer(CMainFrame* owner) : m_nMode(0), m_nCounter(99), m_pOwner(owner)
{
}

CCtrlTimer::~CCtrlTimer()
{
    // Done here rather than left to a base destructor: once this destructor ends, virtual dispatch
    // no longer reaches this class's message map and OnDestroy would not run.
    if (m_hWnd)
        DestroyWindow();
}

int CCtrlTimer::ClampLostSeconds(int seconds)
{
    // A negative count becomes 0; subtracted in OnTimer, it would lengthen the countdown.
    if (seconds < 20)
        return seconds < 0 ? 0 : seconds;
    if (seconds < 100)
        return 20;
    if (seconds == 100)
        return 100;
    return 0;
}

int CCtrlTimer::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    IFrameServices* frame = GetFrameServices();
    CSize cell = CellSize(frame ? frame->GetTheme() : NULL);
    if (!MakeImage(cell.cx, cell.cy, kTimerBitmapError))
        return -1;
    return 0;
}

void CCtrlTimer::OnDestroy()
{
    // Killed while m_hWnd is still set, since KillTimer does nothing without it and the record
    // would keep both timers.
    KillTimer(CLOCK_TIMER_COUNTDOWN);
    KillTimer(CLOCK_TIMER_SANDGLASS);
    FreeImage();
    CWnd::OnDestroy();
}

UINT_PTR CCtrlTimer::SetTimer(UINT_PTR id, UINT elapse)
{
    if (!m_hWnd || (id != CLOCK_TIMER_COUNTDOWN && id != CLOCK_TIMER_SANDGLASS))
        return 0;
    const UINT_PTR set = ::SetTimer(m_hWnd, id, elapse, NULL);
    if (set)
        CTimerRecord::Get().Armed(m_hWnd, id, elapse);
    return set;
}

BOOL CCtrlTimer::KillTimer(UINT_PTR id)
{
    if (!m_hWnd)
        return FALSE;
    CTimerRecord::Get().Killed(m_hWnd, id);
    return ::KillTimer(m_hWnd, id);
}

BOOL CCtrlTimer::TakeTimerTick(UINT_PTR id)
{
    if (m_hWnd && CTimerRecord::Get().TakeTick(m_hWnd, id))
        return TRUE;
    const DWORD now = HMGetTickCount();
    ++m_nRefusedTicks;
    if (m_dwRefusedLogged == 0 || now - m_dwRefusedLogged >= kRefusedLogMs)
    {
        m_dwRefusedLogged = now | 1;
        g_Log.Log("【CCtrlTimer::OnTimer】timer %u is not set or not due: nothing done (%d so far)",
                  (unsigned)id, m_nRefusedTicks);
    }
    return FALSE;
}

void CCtrlTimer::Start(int mode, int seconds)
{
    if (!m_hWnd)
        return;
    // Both go, whichever ran before: the two timers share m_nCounter, and a sandglass tick left
    // over in a countdown would overwrite the seconds.
    KillTimer(CLOCK_TIMER_COUNTDOWN);
    KillTimer(CLOCK_TIMER_SANDGLASS);
    m_nMode = mode;
    m_nCounter = seconds;
    // A new count owes nothing to a move or size before it.
    if (IFrameServices* frame = GetFrameServices())
        frame->TakeLostSeconds(NULL, NULL);
    ShowWindow(SW_SHOW);
    if (mode >= 0 && mode < CLOCK_MODE_SANDGLASS)
        SetTimer(CLOCK_TIMER_COUNTDOWN, 1000);
    else
    {
        m_nCounter = 0;
        SetTimer(CLOCK_TIMER_SANDGLASS, 250);
    }
    Redraw();
}

void CCtrlTimer::Stop()
{
    if (!m_hWnd)
        return;
    KillTimer(CLOCK_TIMER_COUNTDOWN);
    KillTimer(CLOCK_TIMER_SANDGLASS);
}

void CCtrlTimer::SetSkin(CGameTheme* theme)
{
    // Draw takes its theme from the frame, not from this argument, so the frame must already
    // return the new theme, or the old faces are cut with the new cell size.
    CSize cell = CellSize(theme);
    MakeImage(cell.cx, cell.cy, kTimerBitmapError);
    Redraw();
}

void CCtrlTimer::Redraw()
{
    Draw(NULL);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CCtrlTimer::GetShownDigits(int* tens, int* units) const
{
    *tens = *units = -1;
    if (m_nMode >= 0 && m_nMode < CLOCK_MODE_SANDGLASS && m_nCounter > 0)
    {
        int value = ShownValue(m_nCounter);
        *tens = value / 10;
        *units = value % 10;
    }
}

void CCtrlTimer::Draw(HDC)
{
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = frame ? frame->GetTheme() : NULL;
    CTableView* view = frame ? frame->GetTableView() : NULL;
    if (!m_image.dc || !theme)
        return;
    int cw = m_image.size.cx, ch = m_image.size.cy;
    {
        // The lock spans both fetching the layer and copying from it, and ends with this block,
        // before the face is drawn.
        CAnimTableLock hold(view);
        HDC layer = GetTableMiddleLayer(view);
        if (!layer)
            layer = GetTableBackgroundLayer(view);
        if (!CopyLayer(layer, cw, ch))
            PatBlt(m_image.dc, 0, 0, cw, ch, BLACKNESS);
    }
    Gdiplus::Graphics g(m_image.dc);
    g.SetPageUnit(Gdiplus::UnitPixel);
    int cell = (m_nMode >= 0 && m_nMode <= CLOCK_MODE_SANDGLASS) ? m_nMode : CLOCK_MODE_SANDGLASS;
    DrawImagePart(&g, theme->m_pTimerBack, 0, 0, cell * cw, 0, cw, ch);
    if (m_nMode >= 0 && m_nMode < CLOCK_MODE_SANDGLASS)
    {
        int tens, units;
        GetShownDigits(&tens, &units);
        if (tens >= 0 && theme->m_pTimerNumber)
        {
            int dw = ImageWidth(theme->m_pTimerNumber) / 10;
            int dh = ImageHeight(theme->m_pTimerNumber);
            // Both digits move 3 pixels inward: with a cell 60 wide and digits 20 wide, x0 is 10,
            // the tens start at 13 and the units at 27, overlapping by 6.
            int x0 = (cw - 2 * dw) / 2, y0 = (ch - dh) / 2;
            DrawImagePart(&g, theme->m_pTimerNumber, x0 + 3, y0, tens * dw, 0, dw, dh);
            DrawImagePart(&g, theme->m_pTimerNumber, x0 + dw - 3, y0, units * dw, 0, dw, dh);
        }
    }
    else if (theme->m_hTimer[3])
    {
        SIZE size = BitmapSize(theme->m_hTimer[3]);
        int fw = size.cx / 13, fh = size.cy;
        int frameIndex = (m_nCounter >= 0 && m_nCounter < 13) ? m_nCounter : 0;
        // Each frame of the strip carries the face behind it: copied as it is, through the
        // theme's memory DC (which the animation thread draws through too).
        CAnimTableLock hold(view);
        theme->BltBitmap(m_image.dc, (cw - fw) / 2 + 1, (ch - fh) / 2 + 1, fw, fh,
                         theme->m_hTimer[3], frameIndex * fw, 0, SRCCOPY);
    }
}

void CCtrlTimer::OnTimer(UINT_PTR id)
{
    // Only a tick of the clock's own timers, once its time has come: a timer message posted
    // by anyone else would count the player's time down (and ask the server to play for him)
    // or turn the sandglass.
    if (!TakeTimerTick(id))
        return;
    IFrameServices* frame = GetFrameServices();
    int lost = 0;
    BOOL pressed = FALSE;
    // Taking clears the frame's count, so seconds lost while the sandglass turns are dropped here
    // and not charged to a later countdown.
    if (frame)
        frame->TakeLostSeconds(&lost, &pressed);
    lost = ClampLostSeconds(lost);
    if (id == CLOCK_TIMER_COUNTDOWN)
    {
        // The frame's lost seconds are time the clock could not count: never more than the
        // whole seconds its own ticks are behind, which are then counted.
        CTimerRecord& record = CTimerRecord::Get();
        const long long late = record.Behind(m_hWnd, id); // a tick may come early
        const int behind = late > 0 ? (int)std::min<long long>(late / 1000, 100) : 0;
        // Example: 45 lost seconds clamp to 20; a clock 7300 ms behind allows 7, so 7000 ms are
        // recorded as counted and a counter of 30 becomes 23, then 22 with this tick's own second.
        lost = std::min(lost, behind);
        record.CountTime(m_hWnd, id, (DWORD)lost * 1000);
        m_nCounter -= lost;
        // Tested before this tick's own second is taken: started with 3 and nothing lost, the
        // clock goes 2, 1, 0 and expires on the fourth tick, after a second with no digits.
        if (m_nCounter <= 0)
        {
            // Time is up: the server plays for the local user when the clock was his.
            int localChair = (int)(g_LaunchInfo.seat % 4);
            // Needs m_nMode still naming the view being timed, so it must come before the switch
            // to the sandglass below.
            if (frame && frame->GetPlayerView(localChair) == m_nMode)
                frame->SendTrusteeRequest();
            KillTimer(CLOCK_TIMER_COUNTDOWN);
            m_nCounter = 0;
            m_nMode = CLOCK_MODE_SANDGLASS;
            Redraw();
            SetTimer(CLOCK_TIMER_SANDGLASS, 250);
            return;
        }
        m_nCounter -= 1;
        // Follows the decrement, so a countdown from above 5 with nothing lost sounds at 5, 4, 3,
        // 2, 1 and 0.
        if (m_nCounter <= 5 && m_nMode == 3 && frame && !frame->IsLookOn())
            frame->PlaySound(6, 31, -1, 0, 0);
        Redraw();
    }
    else if (id == CLOCK_TIMER_SANDGLASS)
    {
        m_nCounter = m_nCounter >= 12 ? 0 : m_nCounter + 1;
        Redraw();
    }
    Default();
}
