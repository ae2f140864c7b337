// The frame services that the table's windows and the table code reach through the frame but
// that belong to the application: the tooltip object, the launch record's sound flag, the
// message function's error-box flag, leaving the table, the version text and the loading
// window of a skin change; and the two services the seat painter calls on the animation
// thread (the portrait through the avatar host, the empty-seat widgets by a posted message).
#include "shell/frame/MainFrame.h"

#include "core/text/Log.h"
#include "net/MahJongSocket.h"
#include "shell/LoadingWnd.h"
#include "shell/MahJongApp.h"
#include "shell/ResDll.h"
#include "shell/ShellCallbacks.h"
#include "table/AvartNull.h"
#include "windows/HMAvatarHost.h"

CToolTipObj* CMainFrame::GetToolTip()
{
    CMahJongApp* app = GetMahJongApp();
    return app ? &app->m_toolTip : NULL;
}

BOOL CMainFrame::IsNoStartSound()
{
    CMahJongApp* app = GetMahJongApp();
    return app ? app->m_bNoStartSound : FALSE;
}

void CMainFrame::SetErrorBoxFlag(int value)
{
    SetErrorBoxes(value != 0);
}

int CMainFrame::ShowMessage(const char* text, int a, int b, int c, int d)
{
    return ::ShowMessage(text, a, b, c, d);
}

void CMainFrame::LeaveTable()
{
    if (CMahJongSocket* socket = GetSocket())
        socket->Leave();
    PostCloseRequest();
}

CString CMainFrame::GetVersionText()
{
    return CString(g_VersionRecord.programText);
}

BOOL CMainFrame::ShowLoadingWindow(int kind)
{
    CloseLoadingWindow();
    m_pSkinLoading = new CLoadingWnd(kind);
    if (!m_pSkinLoading->Create())
    {
        g_Log.Log("【CMainFrame::ShowLoadingWindow】loading window %d not created", kind);
        delete m_pSkinLoading;
        m_pSkinLoading = NULL;
        return FALSE;
    }
    return TRUE;
}

void CMainFrame::CloseLoadingWindow()
{
    if (!m_pSkinLoading)
        return;
    if (m_pSkinLoading->m_hWnd)
        m_pSkinLoading->DestroyWindow();
    delete m_pSkinLoading;
    m_pSkinLoading = NULL;
}

void CMainFrame::PostPlaySound(int kind, int index)
{
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_FRAME_PLAY_SOUND, (WPARAM)kind, (LPARAM)index);
}

BOOL CMainFrame::DrawSeatAvatar(int chair, HDC hdc, int x, int y, int w, int h)
{
    // The seat painter holds the animation table's lock, which the GUI thread also takes
    // before it destroys a host (DestroyAvatarHost), so the host stays alive while it draws.
    if (chair < 0 || chair > 3 || !hdc)
        return FALSE;
    CHMAvatarHost* host = m_pAvatarHost[chair];
    if (!host || !host->m_hWnd)
        return FALSE;
    CDC dc;
    dc.Attach(hdc);
    host->DrawAvatar(&dc, x, y, w, h);
    dc.Detach();
    return TRUE;
}

void CMainFrame::PostSeatWidget(int view, BOOL show)
{
    if (view < 0 || view > 3 || !m_hWnd)
        return;
    ::PostMessage(m_hWnd, WM_FRAME_SEAT_WIDGET, (WPARAM)view, (LPARAM)(show ? 1 : 0));
}

LRESULT CMainFrame::OnSeatWidget(WPARAM wParam, LPARAM lParam)
{
    const int view = (int)wParam;
    if (view < 0 || view > 3)
        return 0;
    CAvartNull* seat = m_pAvartNull[view];
    if (!seat || !seat->m_hWnd)
        return 0;
    const BOOL visible = seat->IsWindowVisible();
    if (lParam && !visible)
        seat->ShowForView(view);
    else if (!lParam && visible)
        seat->Hide();
    return 0;
}
