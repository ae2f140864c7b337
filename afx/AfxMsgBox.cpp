/*
 * Shows message boxes, or passes them to an installed hook that answers in their place.
 * AfxMessageBox loads the text if it was given an id, then leaves the box to the application
 * object; without one it calls AfxShowMessageBox for the active window.
 */
#include "afxwin.h"
#include <mutex>

namespace
{
std::mutex g_hookLock;
AFX_MSGBOX_HOOK& Hook()
{
    // Built on first use, so a hook can be set even while other static objects are being
    // constructed.
    static AFX_MSGBOX_HOOK hook;
    return hook;
}
} // namespace

AFX_MSGBOX_HOOK AfxSetMessageBoxHook(AFX_MSGBOX_HOOK hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    AFX_MSGBOX_HOOK previous = Hook();
    Hook() = std::move(hook);
    return previous;
}

int AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    AFX_MSGBOX_HOOK hook;
    {
        // Only the copy is made under the lock. The hook runs after its release, so it may itself
        // show a box or replace the hook without a deadlock.
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = Hook();
    }
    if (lpszText == NULL)
        lpszText = "";
    if (lpszCaption == NULL)
        lpszCaption = AfxGetAppName();
    if (hook)
        return hook(hWndOwner, lpszText, lpszCaption, nType);
    return ::MessageBox(hWndOwner, lpszText, lpszCaption, nType);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr)
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    HWND hWndOwner = ::GetActiveWindow();
    return AfxShowMessageBox(hWndOwner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    char text[1024] = "";
    HINSTANCE hRes = AfxGetResourceHandle();
    if (hRes == NULL || ::LoadString(hRes, nIDPrompt, text, sizeof(text)) <= 0)
        ::LoadString(::GetModuleHandle(NULL), nIDPrompt, text, sizeof(text));
    // -1 stands for "no help id given"; the prompt id then serves as the help id.
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(text, nType, nIDHelp);
}
