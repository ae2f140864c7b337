// Window classes whose procedure is AfxWndProc.
#include "afxwin.h"
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace
{
// Held across lookup, registration and insertion, so two threads cannot both register one name.
std::mutex g_classLock;
std::set<std::string>& ClassNames()
{
    static std::set<std::string> names; // node-based: the returned c_str() stays valid
    return names;
}
} // namespace

// A class already registered under this name counts as success and keeps its own attributes; the
// other fields passed are then ignored.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass)
{
    WNDCLASS wc;
    if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &wc))
        return TRUE;
    return ::RegisterClass(lpWndClass) != 0;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    // With 16-digit pointers the longest name is 4 + 64 + 8 + 4 = 80 characters plus the
    // terminator.
    char name[96];
    std::snprintf(name, sizeof(name), "Afx:%p:%x:%p:%p:%p", static_cast<void*>(hInst), nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
                  static_cast<void*>(hIcon));
    std::lock_guard<std::mutex> lock(g_classLock);
    auto it = ClassNames().find(name);
    if (it != ClassNames().end())
        return it->c_str();
    WNDCLASS wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = hInst;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name;
    if (!AfxRegisterClass(&wc))
        return NULL;
    // Hands out the set's copy, since the local buffer ends with this call.
    return ClassNames().insert(name).first->c_str();
}

LPCTSTR AfxGetDefaultWndClass()
{
    // No brush is given, so default erasing paints no background.
    return AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(NULL, IDC_ARROW));
}

LPCTSTR AfxGetDefaultFrameClass()
{
    // A system colour passed as a brush needs its index plus one, which keeps index 0 distinct
    // from a null brush.
    return AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(NULL, IDC_ARROW),
                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                               ::LoadIcon(NULL, IDI_APPLICATION));
}
