/*
 * Shows the local help pages in a browser control inside a skinned popup, and keeps that browser
 * within the program's help folder. OnCreate builds the window region, the memory bitmap, the
 * close button, the browser and the link; ShowPage then picks an address, navigates and makes the
 * window visible. Before each navigation the browser raises an event, and OnControlEvent lets help
 * pages and "about:" addresses through, while the rest are cancelled and passed to OpenUrl.
 * Background and label are drawn once into the memory bitmap by Render, and OnPaint only copies
 * them. The theme supplies sizes, positions and pictures, and most methods cope with its absence.
 */
#include "windows/HelpWnd.h"

#include <algorithm>

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <exdisp.h>

#include "core/data/HMFileUtil.h"
#include "core/text/Log.h"
#include "core/text/OpenUrl.h"
#include "net/FrameworkHelpers.h"
#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/AnimTable.h"
#include "table/GameTheme.h"
#include "table/WidgetSupport.h"
#include "windows/WindowDrawing.h"

namespace
{

HelpNavigateHook g_navigate = nullptr;
const CLSID* g_browserClass = nullptr;

// {8856F961-340A-11D0-A96B-00C04FD705A2}: the system's web browser control.
const CLSID kWebBrowser = {
    0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};
const DISPID kNavigate = 104;
const DISPID kRefresh = -550;
const DISPID kBeforeNavigate2 = 250;
std::string WideToAnsi(const wchar_t* w)
{
    if (w == NULL)
        return std::string();
    // The count includes the closing zero, which the resize below cuts off again. A failed
    // conversion gives 0 and ends as an empty string.
    int n = ::WideCharToMultiByte(CP_ACP, 0, w, -1, NULL, 0, NULL, NULL);
    std::string s(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, w, -1, &s[0], n, NULL, NULL);
    s.resize(strlen(s.c_str()));
    return s;
}

// An address as a path of this machine: a file URL loses its scheme and leading slashes,
// escapes are decoded and every slash becomes a backslash; the part from "#" or "?" on is
// dropped. Other addresses come back empty.
std::string AddressPath(const std::string& address)
{
    // The cut comes before decoding, so an escaped "%23" stays part of the file name instead of
    // starting an anchor.
    std::string s = address.substr(0, address.find_first_of("#?"));
    if (s.size() >= 5 && _strnicmp(s.c_str(), "file:", 5) == 0)
    {
        const size_t from = s.find_first_not_of('/', 5);
        s = from == std::string::npos ? std::string() : s.substr(from);
    }
    // A drive, then the path from its root.
    if (s.size() < 3 || !isalpha((unsigned char)s[0]) || s[1] != ':' ||
        (s[2] != '\\' && s[2] != '/'))
        return std::string();
    std::string path;
    for (size_t i = 0; i < s.size(); ++i)
    {
        char c = s[i];
        if (c == '%' && i + 2 < s.size() && isxdigit((unsigned char)s[i + 1]) &&
            isxdigit((unsigned char)s[i + 2]))
        {
            // Decoded once only: "%2541" becomes "%41" and stays so. An escaped slash is decoded
            // before the replacement below and becomes a backslash too, so the caller's checks see
            // the path as it will be used.
            c = (char)strtol(s.substr(i + 1, 2).c_str(), NULL, 16);
            i += 2;
        }
        // Tested after decoding, so "%00" is caught as well; the cast keeps characters above 127
        // from counting as negative.
        if ((unsigned char)c < 0x20)
            return std::string(); // no control character in a page's name
        path += c == '/' ? '\\' : c;
    }
    return path;
}

} // namespace

BOOL CHelpWnd::IsOwnHelpPage(const char* address)
{
    if (address == NULL)
        return FALSE;
    const std::string path = AddressPath(address);
    char dir[MAX_PATH];
    GetModuleDir(dir);
    // The program's folder goes through the same conversion as the address, so both sides have the
    // same slashes and can be compared as text.
    std::string folder = AddressPath(std::string("file://") + dir);
    if (path.empty() || folder.empty())
        return FALSE;
    // The closing backslash after "help" matters: without it a folder such as "help2" would match
    // the prefix too.
    if (folder.back() != '\\')
        folder += '\\';
    folder += "help\\";
    // Inside the help folder, with no way back out of it.
    return path.size() > folder.size() &&
           _strnicmp(path.c_str(), folder.c_str(), folder.size()) == 0 &&
           path.find("..") == std::string::npos && path.find(':', 2) == std::string::npos;
}

HelpNavigateHook SetHelpNavigateHook(HelpNavigateHook hook)
{
    // The old hook is returned so that the caller can put it back.
    HelpNavigateHook previous = g_navigate;
    g_navigate = hook;
    return previous;
}

void CHelpWnd::SetBrowserClass(const CLSID* clsid)
{
    // Only the pointer is kept, so the class id must outlive its use; OnCreate reads it, so it has
    // to be set before CreateWnd.
    g_browserClass = clsid;
}

BEGIN_MESSAGE_MAP(CHelpWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_NCHITTEST()
ON_COMMAND(ID_HELP_CLOSE, OnClose)
END_MESSAGE_MAP()

CHelpWnd::CHelpWnd(CWnd* owner, int gameKind) : m_pOwner(owner), m_hOldBmp(NULL)
{
    // Until OnCreate fills the rectangle, no point counts as being on the link.
    SetRectEmpty(&m_rcLink);
    // This index only selects the background picture and stays fixed; the page address follows the
    // game kind that ShowPage reads at the time.
    switch (gameKind)
    {
    case 3: m_nPage = 0; break;
    case 4: m_nPage = 1; break;
    case 5: m_nPage = 2; break;
    case 6: m_nPage = 3; break;
    default: m_nPage = 0; break;
    }
}

CHelpWnd::~CHelpWnd()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CHelpWnd::CreateWnd()
{
    // Created hidden with no size; ShowPage gives it its size and place. When OnCreate answers -1
    // the creation fails.
    return CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "HelpWnd", WS_POPUP, 0, 0, 0, 0,
                    m_pOwner ? m_pOwner->GetSafeHwnd() : NULL, NULL);
}

HBITMAP CHelpWnd::Background() const
{
    // The mask keeps the index within 0 to 3.
    CGameTheme* theme = FrameTheme();
    return theme ? theme->m_hHelpWnd[m_nPage & 3] : NULL;
}

SIZE CHelpWnd::WindowSize() const
{
    CGameTheme* theme = FrameTheme();
    return theme ? SIZE{theme->m_nHelpWndWidth, theme->m_nHelpWndHeight} : SIZE{0, 0};
}

CString CHelpWnd::PageAddress(int gameKind, int fanIndex)
{
    char dir[MAX_PATH];
    GetModuleDir(dir);
    // Used for kind 6 and for every kind not named below, including the 0 that ShowPage passes
    // without frame services.
    const char* page = "/help/index3.html";
    if (gameKind == 3)
        page = "/help/index.html";
    else if (gameKind == 4)
        page = "/help/index1.html";
    else if (gameKind == 5)
        page = "/help/index2.html";
    char address[MAX_PATH + 64];
    snprintf(address, sizeof(address), "file://%s%s", dir, page);
    if (fanIndex != -1)
    {
        char anchor[24];
        snprintf(anchor, sizeof(anchor), "#fan_%03d", fanIndex);
        // The limit is the room left less one byte for the closing zero.
        strncat(address, anchor, sizeof(address) - strlen(address) - 1);
    }
    return CString(address);
}

int CHelpWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
    {
        g_Log.Log("【CHelpWnd::OnCreate】call CWnd::OnCreate() failed");
        return -1;
    }
    CGameTheme* theme = FrameTheme();
    if (theme)
    {
        // Held while the theme's bitmap is read, as in Render, and released at the end of this
        // block.
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, Background(), 63, RGB(255, 0, 255));
    }
    SIZE size = WindowSize();
    CClientDC screen(NULL);
    if (!m_memDC.CreateCompatibleDC(&screen) ||
        !m_bmp.CreateCompatibleBitmap(&screen, size.cx, size.cy))
        return -1;
    // A bitmap cannot be deleted while it is selected, so OnDestroy needs the first one to put
    // back.
    m_hOldBmp = m_memDC.SelectObject(static_cast<HGDIOBJ>(m_bmp.GetSafeHandle()));
    m_memDC.SetBkMode(TRANSPARENT);
    m_memDC.SetTextColor(RGB(255, 255, 255));

    m_btnClose.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, ID_HELP_CLOSE);
    if (theme)
    {
        POINT close = theme->m_sHelp.m_ptBtnClose;
        m_btnClose.SetWindowPos(NULL, close.x, close.y - 9, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_btnClose.SetBitmap(theme->m_hHelpWndBtnClose, 4, -1, 0, NULL, NULL, 0);
    }

    RECT browser = theme ? theme->m_sHelp.m_rcHelp : RECT{0, 0, 0, 0};
    const CLSID& clsid = g_browserClass ? *g_browserClass : kWebBrowser;
    // Without the browser control the whole window fails to be created.
    if (!m_browser.CreateControl(clsid, NULL, WS_CHILD | WS_VISIBLE, browser, this, 1))
        return -1;

    POINT link = LabelPoint();
    // The label is drawn at the link's point; the link stands after it on the same line:
    // at the point itself the link's words would be drawn over the label's, and neither
    // could be read.
    int labelWidth = 0;
    {
        CString label;
        label.LoadString(IDS_HELP_LABEL);
        CClientDC measure(this);
        // Measured in the font that Render draws with; another font would give a wrong start for
        // the link.
        HGDIOBJ old = theme && theme->m_hFont ? ::SelectObject(measure.GetSafeHdc(), theme->m_hFont)
                                              : NULL;
        SIZE extent = {0, 0};
        // Six pixels of space follow the label: one 40 wide at x = 20 puts the link from 66 to
        // 176. A failed measurement leaves the width at 0.
        if (::GetTextExtentPoint32A(measure.GetSafeHdc(), label, label.GetLength(), &extent))
            labelWidth = static_cast<int>(extent.cx) + 6;
        if (old)
            ::SelectObject(measure.GetSafeHdc(), old);
    }
    SetRect(&m_rcLink, link.x + labelWidth, link.y, link.x + labelWidth + 110, link.y + 30);
    m_link.Create("", WS_CHILD | WS_VISIBLE, m_rcLink, this, 0xFFFF);
    // The address from the resources is the fallback when the lookup gives none.
    CString address = GetLangRscUrl("MahJong");
    if (address.IsEmpty())
        address.LoadString(IDS_MEMBER_URL);
    CString fmt;
    fmt.LoadString(IDS_HELP_LINK);
    char text[512];
    // The resource string is itself the format, so it may hold only one conversion, for a string.
    // Longer results are cut to 511 characters.
    snprintf(text, sizeof(text), static_cast<const char*>(fmt), static_cast<const char*>(address));
    // The override is read only here, so SetLinkText has to be called before CreateWnd.
    m_link.SetWindowText(m_linkOverride.IsEmpty() ? text
                                                  : static_cast<const char*>(m_linkOverride));
    m_link.m_crLink = 0xD1A0BE;
    Render();
    return 0;
}

void CHelpWnd::OnDestroy()
{
    // The order matters: the first bitmap goes back in, then the window's own bitmap is deleted,
    // then the memory DC.
    if (m_hOldBmp)
    {
        m_memDC.SelectObject(m_hOldBmp);
        m_hOldBmp = NULL;
    }
    m_bmp.DeleteObject();
    m_memDC.DeleteDC();
    CWnd::OnDestroy();
}

void CHelpWnd::ShowPage(int fanIndex)
{
    if (m_hWnd == NULL || m_browser.GetSafeHwnd() == NULL)
        return;
    IFrameServices* fs = GetFrameServices();
    CString address = PageAddress(fs ? fs->GetGameKind() : 0, fanIndex);
    // The hook is asked first, and TRUE from it skips the browser; the window is shown below
    // either way.
    if (!(g_navigate && g_navigate(address)) && HasBrowser())
    {
        static const BYTE params[] = VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT;
        VARIANT none;
        ::VariantInit(&none);
        // The cast is needed because a CString object cannot go through a variable argument list;
        // the four empty variants fill the optional arguments.
        m_browser.InvokeHelper(kNavigate, DISPATCH_METHOD, VT_EMPTY, NULL, params,
                               static_cast<const char*>(address), &none, &none, &none, &none);
    }
    CGameTheme* theme = FrameTheme();
    SIZE size = WindowSize();
    POINT at = theme ? theme->m_sHelp.m_ptWnd : POINT{0, 0};
    SetWindowPos(NULL, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Centring replaces the theme's position whenever the owner has a window.
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        CenterWindow(m_pOwner);
}

void CHelpWnd::ApplyTheme(CGameTheme* theme)
{
    if (theme && theme->m_hHelpWndBtnClose && m_btnClose.GetSafeHwnd())
        m_btnClose.SetBitmap(theme->m_hHelpWndBtnClose, 4, 0, 250, NULL, NULL, 0);
    // A hidden window is not refreshed.
    if (m_hWnd && IsWindowVisible() && HasBrowser())
        m_browser.InvokeHelper(kRefresh, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
    // The bitmap is redrawn before the window is invalidated, so the next paint copies the new
    // picture.
    Render();
    if (m_hWnd)
        Invalidate(FALSE);
}

POINT CHelpWnd::LabelPoint() const
{
    CGameTheme* theme = FrameTheme();
    return theme ? theme->m_sHelp.m_ptBtnView : POINT{0, 0};
}

void CHelpWnd::Render()
{
    CGameTheme* theme = FrameTheme();
    // Covers calls before OnCreate and after OnDestroy, such as ApplyTheme without a window.
    if (m_memDC.GetSafeHdc() == NULL || theme == NULL)
        return;
    SIZE size = WindowSize();
    HDC dc = m_memDC.GetSafeHdc();
    {
        CAnimTableLock hold(FrameAnimTable());
        theme->BltBitmap(dc, 0, 0, size.cx, size.cy, Background(), 0, 0, SRCCOPY);
    }
    HGDIOBJ old = theme->m_hFont ? ::SelectObject(dc, theme->m_hFont) : NULL;
    CString label;
    label.LoadString(IDS_HELP_LABEL);
    POINT at = LabelPoint();
    ::TextOutA(dc, at.x, at.y + 2, label, label.GetLength());
    // The theme's font is taken out again so that the long-lived memory DC does not hold on to it.
    if (old)
        ::SelectObject(dc, old);
}

void CHelpWnd::OnPaint()
{
    CPaintDC dc(this);
    SIZE size = WindowSize();
    if (m_memDC.GetSafeHdc())
        dc.BitBlt(0, 0, size.cx, size.cy, &m_memDC, 0, 0, SRCCOPY);
}

LRESULT CHelpWnd::OnNcHitTest(CPoint point)
{
    CPoint p = point;
    // The message carries screen coordinates, while the link's rectangle is in client coordinates.
    ScreenToClient(&p);
    if (::PtInRect(&m_rcLink, p))
        return Default();
    // Answering as a title bar lets the user drag the window by its background; the button and the
    // browser are windows of their own and get their own hit tests.
    return HTCAPTION;
}

void CHelpWnd::OnClose()
{
    // Only hidden, so the browser and the memory bitmap are ready for the next ShowPage.
    ShowWindow(SW_HIDE);
}

void CHelpWnd::OnControlEvent(CWnd*, UINT, DISPID dispid, DISPPARAMS* params)
{
    // The browser shows the help folder's own pages (it names them as paths or as file
    // addresses); a page that leads anywhere else is opened through the link gate, not here.
    if (dispid != kBeforeNavigate2 || params == NULL || params->cArgs < 7)
        return;
    // Event arguments arrive in reverse order: of the seven, the last, the cancel flag, is at 0
    // and the second, the address, at 5.
    VARIANTARG& url = params->rgvarg[5];
    VARIANTARG& cancel = params->rgvarg[0];
    std::string address;
    // The address may come as a reference to a variant or as a plain string. Any other form leaves
    // it empty, which counts as outside the help folder.
    if (url.vt == (VT_BYREF | VT_VARIANT) && url.pvarVal && url.pvarVal->vt == VT_BSTR)
        address = WideToAnsi(url.pvarVal->bstrVal);
    else if (url.vt == VT_BSTR)
        address = WideToAnsi(url.bstrVal);
    if (IsOwnHelpPage(address.c_str()) || address.compare(0, 6, "about:") == 0)
        return;
    // The type is checked before writing through the pointer; setting the flag stops the browser
    // from following the address itself.
    if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal)
        *cancel.pboolVal = VARIANT_TRUE;
    g_Log.Log("【CHelpWnd::OnControlEvent】an address outside the help folder goes to the link "
              "gate");
    OpenUrl(address.c_str(), GetFrameServices() ? GetFrameServices()->GetMainWindow() : NULL);
}
