// CLoadingWnd: the small animated window shown while the GUI thread is busy (start-up, skin
// change): a topmost per-pixel-alpha popup drawn from two PNG pictures of the resource
// module, redrawn by a thread of its own every 20 ms until the window is destroyed.
//
// Threads: the GUI thread creates and destroys the window; the redraw thread reads the done
// flag under the window's lock, lets go of it, and draws. Destruction sets the flag under the
// lock and waits for the thread to end before the window goes, so the thread never draws into
// a destroyed window, and never holds the lock while it draws.
#pragma once

#include <windows.h>

#include "afxwin.h"

namespace Gdiplus
{
class Bitmap;
}

class CLoadingWnd : public CWnd
{
public:
    explicit CLoadingWnd(int kind);
    ~CLoadingWnd() override;

    BOOL Create();
    // The marker's left edge for a step (0-100).
    static int MarkerX(int step) { return 10 + 228 * step / 100; }
    static int NextStep(int step) { return step >= 100 ? 0 : step + 1; }
    static UINT BackgroundResource(int kind) { return kind == 3 ? 148 : kind == 4 ? 147 : 144; }
    BOOL IsThreadRunning() const { return m_hThread != NULL; }
    // The background picture's size (0, 0 without one) and the steps drawn so far.
    SIZE GetBackgroundSize() const;
    LONG GetStepsDrawn() const { return m_nStepsDrawn; }

protected:
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    void DrawStep(int step);
    static DWORD WINAPI ThreadProc(void* param);

    typedef BOOL(WINAPI* UpdateLayeredWindowFn)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                                BLENDFUNCTION*, DWORD);

    int m_nStep;
    Gdiplus::Bitmap* m_pBackground;
    Gdiplus::Bitmap* m_pMarker;
    CRITICAL_SECTION m_lock; // the done flag
    BOOL m_bDone;
    HANDLE m_hThread;
    BLENDFUNCTION m_blend;
    HDC m_hDrawDC; // the drawing DC while a step is drawn
    HMODULE m_hUser32;
    UpdateLayeredWindowFn m_pfnUpdateLayeredWindow;
    volatile LONG m_nStepsDrawn;

    DECLARE_MESSAGE_MAP()
};
