// CLoadingWnd: the small animated window shown while the GUI thread is busy (start-up, skin
// change): a topmost per-pixel-alpha popup drawn from two PNG pictures of the resource
// module, redrawn by a thread of its own every 20 ms until the window is destroyed.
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

protected:
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    void DrawStep(int step);
    static DWORD WINAPI ThreadProc(void* param);

    int m_nStep;
    Gdiplus::Bitmap* m_pBackground;
    Gdiplus::Bitmap* m_pMarker;
    CRITICAL_SECTION m_lock;
    BOOL m_bDone;
    HANDLE m_hThread;

    DECLARE_MESSAGE_MAP()
};
