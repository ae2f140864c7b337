// Stand-in for the platform's avatar control (HMAvatar.ocx): draws a simple figure for the
// user of its information block (method 8: the user record's first text is the user name).
//
// The figure is a 150 x 190 picture: a background in a colour derived from the name, a head,
// a body and the name at the bottom. Method 23 (DC, x, y, picture offset x, picture offset y,
// width, height, 0, 0) draws the part of the picture that starts at the offset into the DC at
// (x, y) in width x height. Every call is logged as "call <id>(<args>)".
#include "platform/AxStandIn/StandInControl.h"

#include <cstdio>
#include <new>

namespace
{

// {52488CA7-CEF1-4094-9D2F-04B49CA3C0C9}
const CLSID CLSID_AvatarControl = {
    0x52488ca7, 0xcef1, 0x4094, {0x9d, 0x2f, 0x04, 0xb4, 0x9c, 0xa3, 0xc0, 0xc9}};
// {1E69A07C-B6DC-4E81-90E0-E61AD64DCB3E}
const IID DIID_AvatarEvents = {
    0x1e69a07c, 0xb6dc, 0x4e81, {0x90, 0xe0, 0xe6, 0x1a, 0xd6, 0x4d, 0xcb, 0x3e}};

const int kPictureW = 150;
const int kPictureH = 190;
const size_t kBlockSize = 116;

class CAvatarControl : public CStandInControl
{
public:
    CAvatarControl() : CStandInControl(CLSID_AvatarControl, DIID_AvatarEvents, "PexaStandInAvatar")
    {
    }

    HRESULT OnInvoke(DISPID id, WORD, DISPPARAMS* p, VARIANT* r) override
    {
        char buf[256];
        if (r)
        {
            r->vt = VT_I4;
            r->lVal = ScriptedResult(id, 0);
        }
        switch (id)
        {
        case 1: snprintf(buf, sizeof(buf), "call 1(%s)", ArgRef(p, 0) ? "ref" : "null"); break;
        case 8:
        {
            long size = ArgLong(p, 1);
            const char* block = static_cast<const char*>(ArgRef(p, 0));
            m_name.clear();
            if (block != NULL && size > 0)
            {
                size_t n = 0, limit = size < static_cast<long>(kBlockSize) ? size : kBlockSize;
                while (n < limit && block[n] != 0)
                    ++n;
                m_name.assign(block, n);
                // What follows the name must be zero: only the name reaches the control.
                m_restZero = true;
                for (size_t k = n; k < limit; ++k)
                    if (block[k] != 0)
                        m_restZero = false;
            }
            snprintf(buf, sizeof(buf), "call 8(\"%s\", %ld%s)", m_name.c_str(), size,
                     m_restZero ? "" : ", rest not zero");
            break;
        }
        case 10:
            snprintf(buf, sizeof(buf), "call 10(%ld, %ld, %ld, %ld, %s)", ArgLong(p, 0),
                     ArgLong(p, 1), ArgLong(p, 2), ArgLong(p, 3), ArgRef(p, 4) ? "ref" : "null");
            break;
        case 12:
        case 14:
        case 20:
            snprintf(buf, sizeof(buf), "call %ld(%ld)", static_cast<long>(id), ArgLong(p, 0));
            break;
        case 23:
        {
            long a[9];
            for (UINT i = 0; i < 9; ++i)
                a[i] = ArgLong(p, i);
            snprintf(buf, sizeof(buf), "call 23(dc, %ld, %ld, %ld, %ld, %ld, %ld, %ld, %ld)", a[1],
                     a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
            LogCall(buf);
            Draw(reinterpret_cast<HDC>(static_cast<LONG_PTR>(a[0])), a[1], a[2], a[3], a[4], a[5],
                 a[6]);
            return S_OK;
        }
        default:
            snprintf(buf, sizeof(buf), "call %ld(?)", static_cast<long>(id));
            LogCall(buf);
            return DISP_E_MEMBERNOTFOUND;
        }
        LogCall(buf);
        if (Window())
            InvalidateRect(Window(), NULL, TRUE);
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
            Draw(dc, 0, 0, 0, 0, rc.right, rc.bottom);
            EndPaint(hWnd, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND)
            return 1;
        return CStandInControl::OnWindowMessage(hWnd, msg, wParam, lParam);
    }

private:
    COLORREF Colour() const
    {
        unsigned h = 2166136261u;
        for (unsigned char c : m_name)
            h = (h ^ c) * 16777619u;
        return RGB(80 + (h & 0x7F), 80 + ((h >> 8) & 0x7F), 80 + ((h >> 16) & 0x7F));
    }

    // Draws the part of the figure picture that starts at (ox, oy) into (x, y, w, h).
    void Draw(HDC dc, long x, long y, long ox, long oy, long w, long h)
    {
        if (dc == NULL || w <= 0 || h <= 0)
            return;
        int saved = SaveDC(dc);
        IntersectClipRect(dc, x, y, x + w, y + h);
        SetViewportOrgEx(dc, x - ox, y - oy, NULL);
        HBRUSH back = CreateSolidBrush(Colour());
        RECT all = {0, 0, kPictureW, kPictureH};
        FillRect(dc, &all, back);
        DeleteObject(back);
        HBRUSH skin = CreateSolidBrush(RGB(250, 214, 170));
        HBRUSH cloth = CreateSolidBrush(RGB(40, 60, 150));
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(30, 30, 30));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, cloth);
        RoundRect(dc, 35, 95, 115, 175, 30, 30); // body
        SelectObject(dc, skin);
        Ellipse(dc, 50, 30, 100, 90); // head
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        DeleteObject(cloth);
        DeleteObject(skin);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT text = {0, 170, kPictureW, kPictureH};
        DrawTextA(dc, m_name.c_str(), -1, &text, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        RestoreDC(dc, saved);
    }

    std::string m_name;
    bool m_restZero = true;
};

CStandInControl* CreateAvatar()
{
    return new (std::nothrow) CAvatarControl();
}

} // namespace

STANDIN_CONTROL_EXPORTS(CLSID_AvatarControl, CreateAvatar, "Avatar control")
