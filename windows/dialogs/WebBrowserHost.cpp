#include "windows/dialogs/WebBrowserHost.h"

#include <string.h>

#include <string>

#include "core/text/Log.h"
#include "core/text/OpenUrl.h"

namespace
{
const CLSID* g_hostBrowserClass = NULL;

// {8856F961-340A-11D0-A96B-00C04FD705A2}: the system's web browser control.
const CLSID kHostWebBrowser = {
    0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};

std::string NarrowText(const VARIANTARG& v)
{
    const VARIANT* value = &v;
    if (v.vt == (VT_BYREF | VT_VARIANT))
        value = v.pvarVal;
    BSTR text = NULL;
    if (value && value->vt == VT_BSTR)
        text = value->bstrVal;
    else if (value && value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal)
        text = *value->pbstrVal;
    if (!text)
        return std::string();
    int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, NULL, 0, NULL, NULL);
    if (n <= 0 || n > 64 * 1024)
        return std::string();
    std::string s((size_t)n, '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, &s[0], n, NULL, NULL);
    s.resize(strlen(s.c_str()));
    return s;
}

BOOL BoolValue(const VARIANTARG& v)
{
    if (v.vt == VT_BOOL)
        return v.boolVal != VARIANT_FALSE;
    if (v.vt == (VT_BYREF | VT_BOOL) && v.pboolVal)
        return *v.pboolVal != VARIANT_FALSE;
    return FALSE;
}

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
    case WEBEVENT_BEFORE_NAVIGATE2: // (disp, url, flags, frame, post data, headers, cancel)
    {
        if (params->cArgs < 7)
            return;
        std::string address = NarrowText(params->rgvarg[params->cArgs - 2]);
        char checked[URL_MAX_LENGTH + 16];
        if (address == "about:blank" || NormalizeUrl(address.c_str(), checked, sizeof(checked)))
            return;
        g_Log.Log("【CWebBrowserHost】navigation refused: %.200s", address.c_str());
        CancelArg(params, 6);
        return;
    }
    case WEBEVENT_NEW_WINDOW2: // (disp, cancel)
        g_Log.Log("【CWebBrowserHost】a page asked for a new window: refused");
        CancelArg(params, 1);
        return;
    case WEBEVENT_NEW_WINDOW3: // (disp, cancel, flags, context url, url)
        g_Log.Log("【CWebBrowserHost】a page asked for a new window: refused");
        CancelArg(params, 1);
        return;
    case WEBEVENT_FILE_DOWNLOAD: // (active document, cancel)
        // A page shown in the control itself is no download.
        if (params->cArgs >= 2 && BoolValue(params->rgvarg[params->cArgs - 1]))
            return;
        g_Log.Log("【CWebBrowserHost】a page asked for a download: refused");
        CancelArg(params, 1);
        return;
    case WEBEVENT_WINDOW_CLOSING: // (is child window, cancel)
        // The control's window stays; the pop-up closes as by its own close button.
        CancelArg(params, 1);
        if (m_hParent && ::IsWindow(m_hParent))
            ::PostMessage(m_hParent, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
}
