#include "windows/VODuvaRa.h"

#include "core/text/Log.h"
#include "windows/PlatformShare.h"

// {4DCD7169-457A-44B4-9C50-695901EC2D12}
const CLSID CLSID_ChatControl = {
    0x4dcd7169, 0x457a, 0x44b4, {0x9c, 0x50, 0x69, 0x59, 0x01, 0xec, 0x2d, 0x12}};

IMPLEMENT_DYNCREATE(CVODuvaRa, CWnd)

namespace
{
const char kGate87[] = "2.7.0.13";
}

CVODuvaRa::CVODuvaRa()
{
    m_version.LoadShared("VODuvaRa.dll", GetPlatformKey());
}

BOOL CVODuvaRa::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    if (CreateControl(CLSID_ChatControl, lpszWindowName, dwStyle, rect, pParentWnd, nID))
        return TRUE;
    g_Log.Log("【CVODuvaRa::Create】CreateControl failed: no chat");
    return FALSE;
}

void CVODuvaRa::SetProperty18(LPCSTR host)
{
    if (HasControl())
        SetProperty(18, VT_BSTR, host);
}

void CVODuvaRa::SetProperty19(short port)
{
    if (HasControl())
        SetProperty(19, VT_I2, static_cast<int>(port));
}

BOOL CVODuvaRa::Method35()
{
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(35, DISPATCH_METHOD, VT_BOOL, &result, NULL);
    return result;
}

void CVODuvaRa::Method41()
{
    if (HasControl())
        InvokeHelper(41, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
}

long CVODuvaRa::GetListWnd()
{
    long result = 0;
    if (HasControl())
        InvokeHelper(44, DISPATCH_METHOD, VT_I4, &result, NULL);
    return result;
}

BOOL CVODuvaRa::Method47(long a, long b, LPCSTR c, LPCSTR d, LPCSTR e, long f, long g)
{
    static const BYTE params[] = VTS_I4 VTS_I4 VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4;
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(47, DISPATCH_METHOD, VT_BOOL, &result, params, a, b, c, d, e, f, g);
    return result;
}

BOOL CVODuvaRa::Method49(long a, long b)
{
    static const BYTE params[] = VTS_I4 VTS_I4;
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(49, DISPATCH_METHOD, VT_BOOL, &result, params, a, b);
    return result;
}

BOOL CVODuvaRa::Method50(short value)
{
    static const BYTE params[] = VTS_I2;
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(50, DISPATCH_METHOD, VT_BOOL, &result, params, static_cast<int>(value));
    return result;
}

void CVODuvaRa::AddText(long kind, LPCSTR text)
{
    static const BYTE params[] = VTS_I4 VTS_BSTR;
    if (HasControl())
        InvokeHelper(52, DISPATCH_METHOD, VT_EMPTY, NULL, params, kind, text);
}

void CVODuvaRa::Method54()
{
    if (HasControl())
        InvokeHelper(54, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
}

BOOL CVODuvaRa::Method56()
{
    BOOL result = FALSE;
    if (HasControl())
        InvokeHelper(56, DISPATCH_METHOD, VT_BOOL, &result, NULL);
    return result;
}

void CVODuvaRa::Method57(BOOL value)
{
    static const BYTE params[] = VTS_BOOL;
    if (HasControl())
        InvokeHelper(57, DISPATCH_METHOD, VT_EMPTY, NULL, params, value);
}

long CVODuvaRa::Method64(LPCSTR name, long number)
{
    static const BYTE params[] = VTS_BSTR VTS_I4;
    long result = 0;
    if (HasControl())
        InvokeHelper(64, DISPATCH_METHOD, VT_I4, &result, params, name, number);
    return result;
}

long CVODuvaRa::Method66(LPCSTR name, long number)
{
    static const BYTE params[] = VTS_BSTR VTS_I4;
    long result = 0;
    if (HasControl())
        InvokeHelper(66, DISPATCH_METHOD, VT_I4, &result, params, name, number);
    return result;
}

void CVODuvaRa::Method70(BOOL value)
{
    static const BYTE params[] = VTS_BOOL;
    if (HasControl())
        InvokeHelper(70, DISPATCH_METHOD, VT_EMPTY, NULL, params, value);
}

void CVODuvaRa::Method75(LPCSTR text)
{
    static const BYTE params[] = VTS_BSTR;
    if (HasControl())
        InvokeHelper(75, DISPATCH_METHOD, VT_EMPTY, NULL, params, text);
}

void CVODuvaRa::SetNotifyWindow(long window, long sentMessage, long receivedMessage)
{
    static const BYTE params[] = VTS_I4 VTS_I4 VTS_I4;
    if (HasControl())
        InvokeHelper(76, DISPATCH_METHOD, VT_EMPTY, NULL, params, window, sentMessage,
                     receivedMessage);
}

void CVODuvaRa::Method77(long* text)
{
    static const BYTE params[] = VTS_PI4;
    if (HasControl())
        InvokeHelper(77, DISPATCH_METHOD, VT_EMPTY, NULL, params, text);
}

void CVODuvaRa::Method87(BOOL value)
{
    static const BYTE params[] = VTS_BOOL;
    if (HasControl() && m_version.IsAtLeast(kGate87))
        InvokeHelper(87, DISPATCH_METHOD, VT_EMPTY, NULL, params, value);
}
