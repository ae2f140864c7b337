// odgallery: shows every owner-draw control under the generated skin.
//   odgallery.exe [--skin N] [--shot FILE.bmp] [--popups]
// --shot draws the window into a bitmap file once it is shown, then exits; GAL_LOG in the
// environment names a log file.
#include "afxwin.h"

#include <stdlib.h>
#include <string.h>

#include "GalleryWnd.h"
#include "core/image/DibHelpers.h"
#include "odctrl/ODCtrl.h"
#include "core/text/Log.h"

namespace
{
BOOL SaveWindowShot(HWND hWnd, const char* path)
{
    RECT r;
    ::GetWindowRect(hWnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(mem, old);
    HGLOBAL dib = BitmapToPackedDib(bmp, BI_RGB, NULL);
    BOOL ok = dib && SaveDibFile(path, dib);
    if (dib)
        FreeGlobal(dib);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    return ok;
}
// Runs the window's messages for about ms milliseconds.
void Pump(DWORD ms)
{
    MSG msg;
    DWORD until = ::GetTickCount() + ms;
    while (static_cast<LONG>(until - ::GetTickCount()) > 0)
    {
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
        {
            if (!AfxPreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        ::Sleep(20);
    }
}

// For the picture: the popup menu open on its sub-menu, and a tip on a picture.
void ShowPopups(CGalleryPage3& page)
{
    ::SetForegroundWindow(page.GetParent()->GetSafeHwnd());
    Pump(50);
    {
        page.OpenMenu();
        Pump(100);
        for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT})
        {
            page.m_menu.PostMessage(WM_KEYDOWN, key, 0);
            Pump(60);
        }
    }
    // The tip stays up for the picture.
    page.m_tip.SetDelayTime(TTDT_AUTOPOP, 0);
    page.m_tip.SetDirection(0); // above and to the left: clear of the menu
    CWnd& target = page.m_tipTarget[0];
    POINT p = {12, 10};
    ::ClientToScreen(target.GetSafeHwnd(), &p);
    ::SetCursorPos(p.x, p.y);
    target.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 10));
    Pump(500);
}

// For the picture: the list's second column dragged to the right by the mouse, its floating
// copy under the pointer and the drop marker on the divider where it would land.
void DragListColumn(CODListCtrl& list)
{
    CODHeaderCtrl* header = list.GetHeaderCtrl();
    RECT r;
    if (header == NULL || !header->GetItemRect(1, &r))
        return;
    POINT down = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    header->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    Pump(60);
    for (int dx : {10, 80, 150})
    {
        header->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(down.x + dx, down.y + 4));
        Pump(60);
    }
    Pump(200);
}
} // namespace

class CGalleryApp : public CWinApp
{
public:
    CGalleryApp() : CWinApp("odgallery") {}
    BOOL InitInstance() override
    {
        if (getenv("GAL_LOG"))
            SetDefaultLogPath(getenv("GAL_LOG"));
        int skin = 0;
        const char* shot = NULL;
        BOOL popups = FALSE;
        for (int i = 1; i < __argc; ++i)
        {
            if (strcmp(__argv[i], "--skin") == 0 && i + 1 < __argc)
                skin = atoi(__argv[++i]) ? 1 : 0;
            else if (strcmp(__argv[i], "--shot") == 0 && i + 1 < __argc)
                shot = __argv[++i];
            else if (strcmp(__argv[i], "--popups") == 0)
                popups = TRUE;
        }
        char folder[MAX_PATH];
        ::GetModuleFileNameA(NULL, folder, MAX_PATH);
        char* slash = strrchr(folder, '\\');
        if (slash)
            slash[1] = 0;
        lstrcatA(folder, "odctrls\\");
        m_gallery = new CGalleryWnd;
        if (!m_gallery->CreateGallery(folder, skin))
            return FALSE;
        m_pMainWnd = m_gallery;
        m_gallery->ShowWindow(SW_SHOW);
        m_gallery->UpdateWindow();
        if (shot || popups)
        {
            Pump(800);
            if (popups)
            {
                ShowPopups(m_gallery->m_page3);
                DragListColumn(m_gallery->m_list);
            }
        }
        if (shot)
        {
            SaveWindowShot(m_gallery->GetSafeHwnd(), shot);
            m_gallery->DestroyWindow();
            return FALSE;
        }
        return TRUE;
    }
    int ExitInstance() override
    {
        delete m_gallery;
        m_gallery = NULL;
        ODCtrlUninit();
        return CWinApp::ExitInstance();
    }

private:
    CGalleryWnd* m_gallery = NULL;
};

static CGalleryApp theApp;
IMPLEMENT_AFX_WINMAIN()
