#include "shell/LoadingWnd.h"

#include <objidl.h>
#include <gdiplus.h>

#include "core/text/Log.h"

namespace
{

Gdiplus::Bitmap* LoadPngResource(UINT id)
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
    if (!res)
        return NULL;
    DWORD size = SizeofResource(module, res);
    HGLOBAL data = LoadResource(module, res);
    const void* bytes = data ? LockResource(data) : NULL;
    if (!bytes || size == 0)
        return NULL;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy)
        return NULL;
    memcpy(GlobalLock(copy), bytes, size);
    GlobalUnlock(copy);
    IStream* stream = NULL;
    if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream)))
    {
        GlobalFree(copy);
        return NULL;
    }
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromStream(stream);
    stream->Release();
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok)
    {
        delete bitmap;
        bitmap = NULL;
    }
    return bitmap;
}

} // namespace

BEGIN_MESSAGE_MAP(CLoadingWnd, CWnd)
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

CLoadingWnd::CLoadingWnd(int kind)
    : m_nStep(0), m_pBackground(NULL), m_pMarker(NULL), m_bDone(FALSE), m_hThread(NULL)
{
    InitializeCriticalSection(&m_lock);
    m_pBackground = LoadPngResource(BackgroundResource(kind));
}

CLoadingWnd::~CLoadingWnd()
{
    if (m_hWnd)
        DestroyWindow();
    delete m_pBackground;
    delete m_pMarker;
    DeleteCriticalSection(&m_lock);
}

BOOL CLoadingWnd::Create()
{
    m_bDone = FALSE;
    if (!m_pMarker)
        m_pMarker = LoadPngResource(145);
    WNDCLASSA wc;
    memset(&wc, 0, sizeof(wc));
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    wc.lpszClassName = "LOADING_WND";
    WNDCLASSA existing;
    if (!GetClassInfoA(wc.hInstance, wc.lpszClassName, &existing))
        AfxRegisterClass(&wc);
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED, "LOADING_WND", "", WS_POPUP,
                  CRect(0, 0, 250, 90), NULL, 0))
        return TRUE; // start-up goes on without it
    CenterWindow(CWnd::GetDesktopWindow());
    DrawStep(0);
    ShowWindow(SW_SHOWNOACTIVATE);
    m_hThread = ::CreateThread(NULL, 0, ThreadProc, this, 0, NULL);
    return TRUE;
}

DWORD WINAPI CLoadingWnd::ThreadProc(void* param)
{
    CLoadingWnd* self = static_cast<CLoadingWnd*>(param);
    for (;;)
    {
        EnterCriticalSection(&self->m_lock);
        BOOL done = self->m_bDone;
        if (!done)
        {
            self->m_nStep = NextStep(self->m_nStep);
            self->DrawStep(self->m_nStep);
        }
        LeaveCriticalSection(&self->m_lock);
        if (done)
            break;
        Sleep(20);
    }
    return 0;
}

void CLoadingWnd::DrawStep(int step)
{
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return;
    int w = m_pBackground ? (int)m_pBackground->GetWidth() : 250;
    int h = m_pBackground ? (int)m_pBackground->GetHeight() : 90;
    HDC screen = ::GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof(bi));
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (mem && bitmap)
    {
        HGDIOBJ old = SelectObject(mem, bitmap);
        {
            Gdiplus::Graphics g(mem);
            if (m_pBackground)
                g.DrawImage(m_pBackground, 0, 0, w, h);
            if (m_pMarker)
                g.DrawImage(m_pMarker, Gdiplus::Rect(MarkerX(step), 76, 4, 5), 0, 0, 4, 5,
                            Gdiplus::UnitPixel);
        }
        RECT r;
        ::GetWindowRect(hwnd, &r);
        POINT dst = {r.left, r.top}, src = {0, 0};
        SIZE size = {w, h};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(hwnd, screen, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA);
        SelectObject(mem, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (mem)
        DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
}

void CLoadingWnd::OnDestroy()
{
    EnterCriticalSection(&m_lock);
    m_bDone = TRUE;
    LeaveCriticalSection(&m_lock);
    if (m_hThread)
    {
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = NULL;
    }
    CWnd::OnDestroy();
}

void CLoadingWnd::OnPaint()
{
    ValidateRect(NULL);
}
