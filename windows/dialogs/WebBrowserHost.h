// CWebBrowserHost: the web pop-up's browser, the system's web browser control hosted through
// the control container (afx/AfxOcc.h). It navigates by the control's dispatch interface and
// watches the control's events: the page's own request to close its window closes the pop-up
// instead (posted to the parent as IDCANCEL). GUI thread.
#pragma once

#include "afxwin.h"
#include "windows/dialogs/WebPopupDlg.h"

// Dispatch ids of the browser's methods and events used here.
const DISPID WEBDISP_NAVIGATE = 104;
const DISPID WEBEVENT_WINDOW_CLOSING = 263;

class CWebBrowserHost : public IWebBrowserHost, public CControlEventTarget
{
public:
    CWebBrowserHost();
    ~CWebBrowserHost() override;

    BOOL Create(HWND parent, const RECT& rect, UINT id) override;
    void Move(const RECT& rect) override;
    BOOL Navigate(const char* address) override;
    void Destroy() override;

    // Answers the control's events (public so the answers can be checked without a page).
    void OnControlEvent(CWnd* control, UINT id, DISPID dispid, DISPPARAMS* params) override;
    // The class created (tests name one that does not exist); NULL: the system's browser.
    static void SetBrowserClass(const CLSID* clsid);

private:
    CWnd m_browser;
    HWND m_hParent;
};

// The factory that makes CWebBrowserHost; the pop-up's default.
IWebBrowserHost* MakeWebBrowserHost();
