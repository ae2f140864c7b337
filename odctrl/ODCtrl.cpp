/*
 * Loads and releases the control library's skin and carries messages to its windows. ODCtrlInit
 * stores the path and mode, makes a hidden window and has ODLoadAllThemes open the skin and run
 * the listed loaders; the same function runs again when that window receives ChangeThemeMsg, so
 * the stored path and mode must outlive the first load. Windows are found by the properties
 * ODMarkWindow sets on them, which the broadcast callbacks compare before they send or post a
 * record. The initialised flag is raised only once the skin has opened and the loaders have run,
 * and ODCtrlUninit does nothing until then.
 */
#include "afxwin.h"

#include "ODCtrl.h"

#include <stdarg.h>
#include <string.h>

#include "ODThemeLoaders.h"
#include "ODThemeWnd.h"

const UINT ChangeThemeMsg = ::RegisterWindowMessageA("ChangeThemeMsg");

namespace
{
BOOL g_bInitialised = FALSE;
char g_szPath[MAX_PATH];
int g_nMode = 1;
CODThemeWnd g_ThemeWnd;

// A handle that is no longer valid leaves pid at 0, which is not this process, so the answer is
// FALSE.
BOOL IsOwnProcessWindow(HWND hWnd)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    return pid == ::GetCurrentProcessId();
}

void Deliver(HWND hWnd, const ODBroadcastInfo* info)
{
    if (info->send)
        ::SendMessage(hWnd, info->message, info->wParam, info->lParam);
    else
        ::PostMessage(hWnd, info->message, info->wParam, info->lParam);
}

struct PropBroadcast
{
    const ODBroadcastInfo* info;
    const char* prop;
    UINT_PTR value;
};

// EnumChildWindows also visits children of children, and the TRUE answer keeps it going past a
// window that does not match.
BOOL CALLBACK PropChildProc(HWND hWnd, LPARAM p)
{
    const PropBroadcast* b = reinterpret_cast<const PropBroadcast*>(p);
    if (IsOwnProcessWindow(hWnd) &&
        reinterpret_cast<UINT_PTR>(::GetPropA(hWnd, b->prop)) == b->value)
        Deliver(hWnd, b->info);
    return TRUE;
}
} // namespace

void ODMarkWindow(HWND hWnd, const char* classProp, UINT_PTR value)
{
    ::SetPropA(hWnd, OD_PROP_CTRL, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(OD_CTRL_MARK)));
    if (classProp)
        ::SetPropA(hWnd, classProp, reinterpret_cast<HANDLE>(value));
}

BOOL ODIsThemeMsg(UINT message, LPARAM lParam)
{
    (void)lParam;
    return message == ChangeThemeMsg;
}

LRESULT ODSendThemeMsg(HWND hWnd)
{
    return ::SendMessage(hWnd, ChangeThemeMsg, 0, 0);
}

BOOL ODIsInitialised()
{
    return g_bInitialised;
}

const char* ODGetConfigPath()
{
    return g_szPath;
}

BOOL ODCtrlInit(const char* path, int mode)
{
    if (g_bInitialised)
        return TRUE;
    if (path == NULL)
        return FALSE;
    // Cuts a path longer than MAX_PATH - 1 characters; a copy is kept because a later theme change
    // reads it again.
    lstrcpynA(g_szPath, path, MAX_PATH);
    g_nMode = mode;
    // A window left by a failed earlier init is reused, never doubled.
    if (g_ThemeWnd.GetSafeHwnd() == NULL)
        g_ThemeWnd.Create();
    return ODLoadAllThemes();
}

BOOL ODCtrlUninit()
{
    if (!g_bInitialised)
        return FALSE;
    g_bInitialised = FALSE;
    // The window goes before the resources, so that a late ChangeThemeMsg cannot load the skin
    // again after Free.
    if (g_ThemeWnd.GetSafeHwnd())
        g_ThemeWnd.DestroyWindow();
    g_ODResMgr.Free();
    return TRUE;
}

BOOL ODLoadAllThemes()
{
    if (!g_ODResMgr.Init(g_szPath, g_nMode))
        return FALSE;
    int count = 0;
    const ODThemeLoader* loaders = ODGetThemeLoaders(&count);
    for (int i = 0; i < count; ++i)
        loaders[i].load();
    g_bInitialised = TRUE;
    return TRUE;
}

// Copies fields while buffers last but counts to the end of the text: "a,b,c" with count 2 fills
// "a" and "b" and answers 3. NULL counts as empty text, which gives one empty field; buffers
// beyond the last field are left untouched.
int ODSplitString(char sep, const char* text, int count, ...)
{
    if (count == 0)
        return 0;
    if (text == NULL)
        text = "";
    va_list args;
    va_start(args, count);
    int fields = 1;
    const char* start = text;
    for (const char* p = text;; ++p)
    {
        if (*p == sep || *p == 0)
        {
            if (fields <= count)
            {
                char* buffer = va_arg(args, char*);
                size_t n = static_cast<size_t>(p - start);
                memcpy(buffer, start, n);
                buffer[n] = 0;
            }
            if (*p == 0)
                break;
            ++fields;
            start = p + 1;
        }
    }
    va_end(args);
    return fields;
}

// A window of another process is skipped together with its children. The answer is TRUE in each
// case because the callers are enumeration callbacks, where FALSE would end the walk.
BOOL ODBroadcastByProp(HWND hWnd, const ODBroadcastInfo* info, const char* prop, UINT_PTR value,
                       BOOL children)
{
    if (info == NULL || !IsOwnProcessWindow(hWnd))
        return TRUE;
    if (reinterpret_cast<UINT_PTR>(::GetPropA(hWnd, prop)) == value)
        Deliver(hWnd, info);
    if (children)
    {
        PropBroadcast b = {info, prop, value};
        ::EnumChildWindows(hWnd, PropChildProc, reinterpret_cast<LPARAM>(&b));
    }
    return TRUE;
}

BOOL CALLBACK ODBroadcastProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), OD_PROP_CTRL,
                             OD_CTRL_MARK, TRUE);
}

BOOL CALLBACK ODBroadcastChildProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), OD_PROP_CTRL,
                             OD_CTRL_MARK, FALSE);
}

BOOL CALLBACK ODThemeWndBroadcastProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODThemeWnd",
                             OD_MARK_THEMEWND, TRUE);
}

BOOL CALLBACK ODThemeWndBroadcastChildProc(HWND hWnd, LPARAM info)
{
    return ODBroadcastByProp(hWnd, reinterpret_cast<const ODBroadcastInfo*>(info), "ODThemeWnd",
                             OD_MARK_THEMEWND, FALSE);
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CODThemeWnd, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

CODThemeWnd::~CODThemeWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CODThemeWnd::Create()
{
    LPCTSTR cls = AfxRegisterWndClass(0);
    // No parent and no WS_VISIBLE: a top-level window that is not shown but that a broadcast to
    // top-level windows still reaches.
    return CreateEx(0, cls, NULL, 0, 0, 0, 0, 0, NULL, NULL);
}

int CODThemeWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    ODMarkWindow(m_hWnd, "ODThemeWnd", OD_MARK_THEMEWND);
    return 0;
}

LRESULT CODThemeWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        ODLoadAllThemes();
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
