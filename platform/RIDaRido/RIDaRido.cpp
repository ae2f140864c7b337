// Stand-in for the platform's advertising control (RIDaRido.rar): shows the last page it was
// given as text in its window. Method 9 (id, page, text, text, long, long) shows a page;
// methods 10-13 are the pop-up and navigation variants; 2 answers the slot (scripted, 0 by
// default); 7 and 8 are the exchange (7 gives the code, 8 answers its argument combined with
// it, as the host expects). Every call is logged as
// "call <id>(<args>)".
#include "platform/AxStandIn/StandInControl.h"

#include <cstdio>
#include <new>

namespace
{

// {B0C48A6C-D6F0-41D4-B7E2-FB150F372900}
const CLSID CLSID_AdControl = {
    0xb0c48a6c, 0xd6f0, 0x41d4, {0xb7, 0xe2, 0xfb, 0x15, 0x0f, 0x37, 0x29, 0x00}};
// {57AE65C9-C07E-407D-A956-34D12F69F8F9}
const IID DIID_AdEvents = {
    0x57ae65c9, 0xc07e, 0x407d, {0xa9, 0x56, 0x34, 0xd1, 0x2f, 0x69, 0xf8, 0xf9}};

class CAdControl : public CStandInControl
{
public:
    CAdControl() : CStandInControl(CLSID_AdControl, DIID_AdEvents, "PexaStandInAdvert") {}

    HRESULT OnInvoke(DISPID id, WORD, DISPPARAMS* p, VARIANT* r) override
    {
        std::string line = "call " + std::to_string(static_cast<long>(id)) + "(";
        for (UINT i = 0; i < ArgCount(p); ++i)
        {
            VARIANTARG* a = &p->rgvarg[p->cArgs - 1 - i];
            if (i > 0)
                line += ", ";
            if ((a->vt & ~VT_BYREF) == VT_BSTR && !(a->vt & VT_BYREF))
                line += "\"" + ArgText(p, i) + "\"";
            else
                line += std::to_string(ArgLong(p, i));
        }
        line += ")";
        LogCall(line);
        if (id == 7)
            m_code = ArgLong(p, 0);
        if (r)
        {
            r->vt = VT_I4;
            r->lVal = id == 8 ? (ArgLong(p, 0) ^ m_code) : ScriptedResult(id, 0);
        }
        if (id == 9 || id == 10 || id == 11 || id == 12)
        {
            m_page = ArgText(p, 1);
            if (Window())
                InvalidateRect(Window(), NULL, TRUE);
        }
        return S_OK;
    }

    LRESULT OnWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_PAINT)
        {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hWnd, &ps);
            RECT rc;
            GetClientRect(hWnd, &rc);
            HBRUSH b = CreateSolidBrush(RGB(255, 248, 220));
            FillRect(dc, &rc, b);
            DeleteObject(b);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(90, 60, 20));
            DrawTextA(dc, m_page.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
            EndPaint(hWnd, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND)
            return 1;
        return CStandInControl::OnWindowMessage(hWnd, msg, wParam, lParam);
    }

private:
    std::string m_page;
    long m_code = 0;
};

CStandInControl* CreateAd()
{
    return new (std::nothrow) CAdControl();
}

} // namespace

STANDIN_CONTROL_EXPORTS(CLSID_AdControl, CreateAd, "Advertising control")
