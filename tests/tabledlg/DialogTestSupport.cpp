/*
 * Drives table dialogs from tests: a scope object hands each initialised dialog to the test's
 * callback, which posts clicks that the dialog's own message loop then handles. The callback and
 * the simulated pointer are file-wide variables, so only one scope of each kind should be alive at
 * a time. Screen helpers turn window positions into screen positions before reading pixels.
 */
#include "tabledlg/DialogTestSupport.h"

#include <stdlib.h>

#include "sound/SoundTestSupport.h"
#include "windows/skin/SkinInput.h"

namespace
{
// Kept here because Observe is a plain function and cannot carry a callback of its own.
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

CDialogFixture::CDialogFixture(const std::string& folder)
    : theme(folder), m_res(NULL), m_previous(AfxGetResourceHandle())
{
    // Loaded as data only: its resources can be read, but none of its code runs.
    m_res = LoadLibraryExA((ProgramFolderForTest() + "\\PEXA_Res.dll").c_str(), NULL,
                           LOAD_LIBRARY_AS_DATAFILE);
    if (m_res)
        AfxSetResourceHandle(m_res);
}

CDialogFixture::~CDialogFixture()
{
    // The old handle goes back before the module is freed, so resource lookups never point at an
    // unloaded module.
    AfxSetResourceHandle(m_previous);
    if (m_res)
        FreeLibrary(m_res);
}

// Returns before the click is handled. If the item is missing, the assertion leaves this function
// and nothing is posted.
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

namespace
{
POINT g_pointer = {-1000, -1000};
BOOL PointerPos(POINT* p)
{
    *p = g_pointer;
    return TRUE;
}
BOOL PointerDown()
{
    return FALSE;
}
const SkinInputSource g_pointerSource = {PointerPos, PointerDown};
} // namespace

SkinPointerScope::SkinPointerScope()
{
    g_pointer = POINT{-1000, -1000};
    SetSkinInputSource(&g_pointerSource);
}

SkinPointerScope::~SkinPointerScope()
{
    SetSkinInputSource(NULL);
}

void PostCoolClick(HWND dialog, UINT item)
{
    HWND button = ::GetDlgItem(dialog, item);
    ASSERT_TRUE(button != NULL) << "item " << item;
    RECT r;
    ::GetWindowRect(button, &r);
    // The pointer is set in screen coordinates, while the posted click carries client coordinates.
    // It stays there after the click.
    g_pointer = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    PostClick(dialog, item);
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
    // Measured from the window's outer corner, so any border or caption counts in x and y.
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
