// The message-box seam: every message box of the program goes through AfxShowMessageBox
// (AfxMessageBox, CWnd::MessageBox and CWinApp::DoMessageBox call it). A test installs a hook
// that records the box and answers it, so no test ever waits on a modal box.
#pragma once
#include <windows.h>
#include <functional>

typedef std::function<int(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)>
    AFX_MSGBOX_HOOK;

// Installs a hook (an empty one restores the real box); returns the previous hook.
AFX_MSGBOX_HOOK AfxSetMessageBoxHook(AFX_MSGBOX_HOOK hook);
int AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);

int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is the string nIDPrompt of the current resource module (then the program).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
