#include "OdTestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include "odctrl/ODCtrl.h"

static CWinApp theTestApp("test_odctrl");

namespace odtest
{
namespace
{
struct HookInstaller
{
    HookInstaller()
    {
        AfxSetMessageBoxHook(
            [](HWND, LPCTSTR text, LPCTSTR, UINT)
            {
                Boxes().push_back(text ? text : "");
                return IDOK;
            });
    }
} installHook;

std::string ExeFolder()
{
    char path[MAX_PATH];
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}
} // namespace

std::string SkinFolder()
{
    return ExeFolder() + "odctrls\\";
}

std::string SkinPath(int skin)
{
    return SkinFolder() + "pexa_skn" + std::to_string(skin) + ".ini";
}

std::string TempSkinFolder()
{
    static int n = 0;
    char tmp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, tmp);
    std::string folder = std::string(tmp) + "odskin_" + std::to_string(::GetCurrentProcessId()) +
                         "_" + std::to_string(++n) + "\\";
    ::CreateDirectoryA(folder.c_str(), NULL);
    ::CopyFileA((SkinFolder() + "ODCtrlRes.dll").c_str(), (folder + "ODCtrlRes.dll").c_str(),
                FALSE);
    return folder;
}

void WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
            continue;
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}

void PumpFor(DWORD ms)
{
    DWORD end = ::GetTickCount() + ms;
    do
    {
        Pump();
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
    Pump();
}

bool PumpUntil(const std::function<bool()>& done, DWORD guardMs)
{
    DWORD start = ::GetTickCount();
    for (;;)
    {
        Pump();
        if (done())
            return true;
        if (::GetTickCount() - start >= guardMs)
            return false;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

void InitSkin(int skin)
{
    ODCtrlUninit();
    ASSERT_TRUE(ODCtrlInit(SkinPath(skin).c_str(), 1));
}

BOOL CHostWnd::CreateHost(int cx, int cy)
{
    if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW)), "host",
                  WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, cx, cy, NULL, NULL))
        return FALSE;
    ::SetForegroundWindow(m_hWnd);
    return TRUE;
}

COLORREF ScreenPixel(CWnd* wnd, int x, int y)
{
    POINT p = {x, y};
    ::ClientToScreen(wnd->GetSafeHwnd(), &p);
    HDC screen = ::GetDC(NULL);
    COLORREF c = ::GetPixel(screen, p.x, p.y);
    ::ReleaseDC(NULL, screen);
    return c;
}

bool Near(COLORREF a, COLORREF b, int tol)
{
    return abs(GetRValue(a) - GetRValue(b)) <= tol && abs(GetGValue(a) - GetGValue(b)) <= tol &&
           abs(GetBValue(a) - GetBValue(b)) <= tol;
}

void PostMouse(CWnd* wnd, UINT message, int x, int y, WPARAM keys)
{
    POINT p = {x, y};
    ::ClientToScreen(wnd->GetSafeHwnd(), &p);
    ::SetCursorPos(p.x, p.y);
    wnd->PostMessage(message, keys, MAKELPARAM(x, y));
}
} // namespace odtest
