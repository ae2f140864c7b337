#include "tabledlg/DialogTestSupport.h"

#include <stdlib.h>

#include "sound/SoundTestSupport.h"

namespace
{
std::function<void(HWND, UINT)> g_onShown;
void Observe(HWND dialog, UINT templateId)
{
    if (g_onShown)
        g_onShown(dialog, templateId);
}
} // namespace

DialogObserverScope::DialogObserverScope(std::function<void(HWND, UINT)> f)
{
    g_onShown = f;
    m_previous = SetTableDialogObserver(Observe);
}

DialogObserverScope::~DialogObserverScope()
{
    SetTableDialogObserver(m_previous);
    g_onShown = nullptr;
}

CDialogFixture::CDialogFixture() : m_res(NULL), m_previous(AfxGetResourceHandle())
{
    m_res = LoadLibraryExA((ProgramFolderForTest() + "\\PEXA_Res.dll").c_str(), NULL,
                           LOAD_LIBRARY_AS_DATAFILE);
    if (m_res)
        AfxSetResourceHandle(m_res);
}

CDialogFixture::~CDialogFixture()
{
    AfxSetResourceHandle(m_previous);
    if (m_res)
        FreeLibrary(m_res);
}

void PostClick(HWND dialog, UINT item)
{
    HWND button = ::GetDlgItem(dialog, item);
    ASSERT_TRUE(button != NULL) << "item " << item;
    RECT r;
    ::GetClientRect(button, &r);
    LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    ::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(button, WM_LBUTTONUP, 0, at);
}

void Pump(DWORD ms)
{
    PumpMessages(ms);
}

COLORREF ScreenAt(HWND window, int x, int y)
{
    POINT p = {x, y};
    RECT r;
    ::GetWindowRect(window, &r);
    return ScreenPixel(r.left + p.x, r.top + p.y);
}

void Shot(HWND window, const char* name)
{
    RECT r;
    ::GetWindowRect(window, &r);
    SaveScreenPng(r, name);
}

bool NearColour(COLORREF a, COLORREF b, int tolerance)
{
    return abs((int)GetRValue(a) - (int)GetRValue(b)) <= tolerance &&
           abs((int)GetGValue(a) - (int)GetGValue(b)) <= tolerance &&
           abs((int)GetBValue(a) - (int)GetBValue(b)) <= tolerance;
}
