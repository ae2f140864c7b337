// The frame services that the table's windows and the table code reach through the frame but
// that belong to the application: the tooltip object, the launch record's sound flag, the
// message function's error-box flag, leaving the table, the version text and the loading
// window of a skin change; and the two services the seat painter calls on the animation
// thread (the portrait from the picture the GUI thread keeps, the empty-seat widgets by a
// posted message).
#include "shell/frame/MainFrame.h"

#include "core/text/Log.h"
#include "net/MahJongSocket.h"
#include "shell/LoadingWnd.h"
#include "shell/MahJongApp.h"
#include "shell/ResDll.h"
#include "shell/ShellCallbacks.h"
#include "table/AvartNull.h"
#include "windows/HMAvatarHost.h"

namespace
{
// The portrait's background before the control paints (magenta: the skins' transparent colour).
const COLORREF kPortraitKey = RGB(255, 0, 255);
} // namespace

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
    PostFrameRequest(WM_FRAME_PLAY_SOUND, (WPARAM)kind, (LPARAM)index);
}

BOOL CMainFrame::DrawSeatAvatar(int chair, HDC hdc, int x, int y, int w, int h)
{
    // The animation thread, holding the table lock. The avatar control belongs to the GUI
    // thread and is never called from here: the portrait it painted there is copied; a seat
    // without a picture of its size asks the GUI thread for one and is drawn without it once.
    if (chair < 0 || chair > 3 || !hdc || w <= 0 || h <= 0)
        return FALSE;
    SeatPortrait& p = m_portrait[chair];
    // Painted on the GUI thread itself (a table drawn at once): the picture is made here.
    if (!(p.dc && p.width == w && p.height == h) && m_hWnd && OnGuiThread())
        MakePortrait(chair, w, h);
    if (p.dc && p.width == w && p.height == h)
        return ::TransparentBlt(hdc, x, y, w, h, p.dc, 0, 0, w, h, kPortraitKey);
    if (!p.asked && m_hWnd && m_pAvatarHost[chair])
    {
        p.asked = TRUE;
        PostFrameRequest(WM_FRAME_PORTRAIT, (WPARAM)chair, MAKELPARAM(w, h));
    }
    return FALSE;
}

void CMainFrame::FreePortrait(int chair)
{
    if (chair < 0 || chair > 3)
        return;
    SeatPortrait& p = m_portrait[chair];
    if (p.dc)
    {
        ::SelectObject(p.dc, p.old);
        ::DeleteDC(p.dc);
    }
    if (p.bitmap)
        ::DeleteObject(p.bitmap);
    memset(&p, 0, sizeof p);
}

LRESULT CMainFrame::OnPortraitRequest(WPARAM wParam, LPARAM lParam)
{
    MakePortrait((int)wParam, (int)LOWORD(lParam), (int)HIWORD(lParam));
    Invalidate(LAYER_ALL);
    return 0;
}

void CMainFrame::MakePortrait(int chair, int w, int h)
{
    if (chair < 0 || chair > 3 || w <= 0 || h <= 0 || w > 800 || h > 400)
        return;
    CHMAvatarHost* host = m_pAvatarHost[chair];
    HDC dc = NULL;
    HBITMAP bitmap = NULL;
    HGDIOBJ old = NULL;
    if (host && host->m_hWnd)
    {
        HDC screen = ::GetDC(NULL);
        dc = ::CreateCompatibleDC(screen);
        bitmap = ::CreateCompatibleBitmap(screen, w, h);
        ::ReleaseDC(NULL, screen);
        if (dc && bitmap)
        {
            old = ::SelectObject(dc, bitmap);
            // What the control leaves unpainted shows the table through the key colour.
            RECT all = {0, 0, w, h};
            HBRUSH key = ::CreateSolidBrush(kPortraitKey);
            ::FillRect(dc, &all, key);
            ::DeleteObject(key);
            CDC painter;
            painter.Attach(dc);
            host->DrawAvatar(&painter, 0, 0, w, h);
            painter.Detach();
        }
        else
        {
            g_Log.Log("【CMainFrame::OnPortraitRequest】no %d x %d picture for chair %d", w, h,
                      chair);
            if (dc)
                ::DeleteDC(dc);
            if (bitmap)
                ::DeleteObject(bitmap);
            dc = NULL;
            bitmap = NULL;
        }
    }
    {
        CAnimTableLock hold(&m_tableView);
        FreePortrait(chair);
        if (dc && m_pAvatarHost[chair] == host)
        {
            SeatPortrait& p = m_portrait[chair];
            p.dc = dc;
            p.bitmap = bitmap;
            p.old = old;
            p.width = w;
            p.height = h;
            dc = NULL;
        }
    }
    if (dc)
    {
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::DeleteObject(bitmap);
    }
}

void CMainFrame::PostSeatWidget(int view, BOOL show)
{
    if (view < 0 || view > 3 || !m_hWnd)
        return;
    PostFrameRequest(WM_FRAME_SEAT_WIDGET, (WPARAM)view, (LPARAM)(show ? 1 : 0));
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
