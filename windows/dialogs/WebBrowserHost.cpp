#include "windows/dialogs/WebBrowserHost.h"

#include <string.h>

#include "core/text/Log.h"

namespace
{
const CLSID* g_hostBrowserClass = NULL;

// {8856F961-340A-11D0-A96B-00C04FD705A2}: the system's web browser control.
const CLSID kHostWebBrowser = {
    0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};

// Sets a by-reference Cancel argument (argument index counted from the first, as declared).
void CancelArg(DISPPARAMS* params, UINT index)
{
    if (!params || index >= params->cArgs)
        return;
    VARIANTARG& cancel = params->rgvarg[params->cArgs - 1 - index];
    if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal)
        *cancel.pboolVal = VARIANT_TRUE;
}
} // namespace

void CWebBrowserHost::SetBrowserClass(const CLSID* clsid)
{
    g_hostBrowserClass = clsid;
}

IWebBrowserHost* MakeWebBrowserHost()
{
    return new CWebBrowserHost();
}

CWebBrowserHost::CWebBrowserHost() : m_hParent(NULL)
{
}

CWebBrowserHost::~CWebBrowserHost()
{
    Destroy();
}

BOOL CWebBrowserHost::Create(HWND parent, const RECT& rect, UINT id)
{
    // The pop-up hears of the page's request to close even if the control goes later.
    m_hParent = parent;
    CWnd* owner = parent ? CWnd::FromHandle(parent) : NULL;
    if (!owner || !AfxOleInitThread())
        return FALSE;
    const CLSID& clsid = g_hostBrowserClass ? *g_hostBrowserClass : kHostWebBrowser;
    if (!m_browser.CreateControl(clsid, NULL, WS_CHILD | WS_VISIBLE, rect, owner, id))
        return FALSE;
    if (COleControlSite* site = m_browser.GetControlSite())
        site->SetEventTarget(this);
    return TRUE;
}

void CWebBrowserHost::Move(const RECT& rect)
{
    if (m_browser.GetSafeHwnd())
        m_browser.MoveWindow(&rect);
}

BOOL CWebBrowserHost::Navigate(const char* address)
{
    if (!m_browser.GetControlSite() || !address)
        return FALSE;
    static const BYTE params[] = VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT;
    VARIANT none;
    ::VariantInit(&none);
    return SUCCEEDED(m_browser.InvokeHelper(WEBDISP_NAVIGATE, DISPATCH_METHOD, VT_EMPTY, NULL,
                                            params, address, &none, &none, &none, &none));
}

void CWebBrowserHost::Destroy()
{
    if (m_browser.GetSafeHwnd() || m_browser.GetControlSite())
        m_browser.DestroyWindow();
    m_hParent = NULL;
}

void CWebBrowserHost::OnControlEvent(CWnd*, UINT, DISPID dispid, DISPPARAMS* params)
{
    if (!params)
        return;
    switch (dispid)
    {
    case WEBEVENT_WINDOW_CLOSING: // (is child window, cancel)
        // The control's window stays; the pop-up closes as by its own close button.
        CancelArg(params, 1);
        if (m_hParent && ::IsWindow(m_hParent))
            ::PostMessage(m_hParent, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
}
