#include "windows/HelpWnd.h"

#include <algorithm>

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <exdisp.h>
#include <shellapi.h>

#include "core/data/HMFileUtil.h"
#include "core/text/Log.h"
#include "core/text/OpenUrl.h"
#include "net/FrameworkHelpers.h"
#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/WidgetSupport.h"
#include "windows/WindowDrawing.h"

namespace
{

HelpNavigateHook g_navigate = nullptr;
HelpPageOpener g_opener = nullptr;
const CLSID* g_browserClass = nullptr;

// {8856F961-340A-11D0-A96B-00C04FD705A2}: the system's web browser control.
const CLSID kWebBrowser = {
    0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};
const DISPID kNavigate = 104;
const DISPID kRefresh = -550;
const DISPID kBeforeNavigate2 = 250;
const DISPID kDocumentComplete = 259;
const UINT kNoticeId = 3;

// The notice stands on a page of its own colour, where the help page would be.
const COLORREF kPaper = RGB(250, 246, 236);
const COLORREF kNoticeText = RGB(70, 50, 30);
const COLORREF kLinkText = RGB(20, 70, 180);
const char kNoEngine[] = "帮助页面无法显示：本机没有可用的浏览器组件。";
const char kNotLoaded[] = "帮助页面没有在这里载入：本机的浏览器组件无法显示它。";
const char kOpenElsewhere[] = "在浏览器中打开帮助页面";
const char kPageNotOpened[] =
    "帮助页面没有在浏览器中打开：本机没有可以打开它的浏览器。\n请在别处的浏览器中打开这个文件：\n%s";

std::string WideToAnsi(const wchar_t* w)
{
    if (w == NULL)
        return std::string();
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
            c = (char)strtol(s.substr(i + 1, 2).c_str(), NULL, 16);
            i += 2;
        }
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
    std::string folder = AddressPath(std::string("file://") + dir);
    if (path.empty() || folder.empty())
        return FALSE;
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
    HelpNavigateHook previous = g_navigate;
    g_navigate = hook;
    return previous;
}

HelpPageOpener SetHelpPageOpener(HelpPageOpener opener)
{
    HelpPageOpener previous = g_opener;
    g_opener = opener;
    return previous;
}

void CHelpWnd::SetBrowserClass(const CLSID* clsid)
{
    g_browserClass = clsid;
}

BEGIN_MESSAGE_MAP(CHelpWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_NCHITTEST()
ON_COMMAND(ID_HELP_CLOSE, OnClose)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_SETCURSOR()
ON_STN_CLICKED(ID_HELP_OPEN_ELSEWHERE, OnOpenElsewhere)
ON_REGISTERED_MESSAGE(UrlOpenFailedMessage(), OnUrlOpenFailed)
END_MESSAGE_MAP()

CHelpWnd::CHelpWnd(CWnd* owner, int gameKind) : m_pOwner(owner), m_hOldBmp(NULL), m_bLoading(FALSE)
{
    SetRectEmpty(&m_rcLink);
    SetRectEmpty(&m_rcBrowser);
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
    return CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "HelpWnd", WS_POPUP, 0, 0, 0, 0,
                    m_pOwner ? m_pOwner->GetSafeHwnd() : NULL, NULL);
}

HBITMAP CHelpWnd::Background() const
{
    CGameTheme* theme = FrameTheme();
    return theme ? theme->m_hHelpWnd[m_nPage & 3] : NULL;
}

SIZE CHelpWnd::WindowSize() const
{
    CGameTheme* theme = FrameTheme();
    if (theme && theme->m_nHelpWndWidth > 0 && theme->m_nHelpWndHeight > 0)
        return SIZE{theme->m_nHelpWndWidth, theme->m_nHelpWndHeight};
    return SIZE{560, 420};
}

CString CHelpWnd::PageAddress(int gameKind, int fanIndex)
{
    char dir[MAX_PATH];
    GetModuleDir(dir);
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
    HBITMAP bg = Background();
    if (bg)
        SetWindowRgn(CornerRegionFromBitmap(bg, 63, 0xFF00FF), FALSE);
    SIZE size = WindowSize();
    CClientDC screen(NULL);
    if (!m_memDC.CreateCompatibleDC(&screen) ||
        !m_bmp.CreateCompatibleBitmap(&screen, size.cx, size.cy))
        return -1;
    m_hOldBmp = m_memDC.SelectObject(static_cast<HGDIOBJ>(m_bmp.GetSafeHandle()));
    m_memDC.SetBkMode(TRANSPARENT);
    m_memDC.SetTextColor(RGB(255, 255, 255));

    m_btnClose.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, ID_HELP_CLOSE);
    POINT close = theme ? theme->m_sHelp.m_ptBtnClose : POINT{size.cx - 40, 20};
    m_btnClose.SetWindowPos(NULL, close.x, close.y - 9, 24, 24, SWP_NOZORDER | SWP_NOACTIVATE);
    if (theme && theme->m_hHelpWndBtnClose)
        m_btnClose.SetBitmap(theme->m_hHelpWndBtnClose, 4, -1, 0, NULL, NULL, 0);

    RECT browser = {20, 60, size.cx - 20, size.cy - 50};
    if (theme && theme->m_sHelp.m_rcHelp.right > theme->m_sHelp.m_rcHelp.left)
        browser = theme->m_sHelp.m_rcHelp;
    m_rcBrowser = browser;
    const CLSID& clsid = g_browserClass ? *g_browserClass : kWebBrowser;
    const BOOL haveBrowser =
        m_browser.CreateControl(clsid, NULL, WS_CHILD | WS_VISIBLE, browser, this, 1);
    CreateNotice(browser);
    if (!haveBrowser)
    {
        // No browser engine on this machine: the window still opens and says so.
        g_Log.Log("【CHelpWnd::OnCreate】the web browser control cannot be created: help pages "
                  "are not shown");
        ShowNotice(kNoEngine);
    }

    POINT link = LabelPoint();
    // The label is drawn at the link's point; the link follows it on the same line, so that
    // neither covers the other.
    int labelWidth = 0;
    {
        CString label;
        label.LoadString(IDS_HELP_LABEL);
        CClientDC measure(this);
        HGDIOBJ old = theme && theme->m_hFont ? ::SelectObject(measure.GetSafeHdc(), theme->m_hFont)
                                              : NULL;
        SIZE extent = {0, 0};
        if (::GetTextExtentPoint32A(measure.GetSafeHdc(), label, label.GetLength(), &extent))
            labelWidth = static_cast<int>(extent.cx) + 6;
        if (old)
            ::SelectObject(measure.GetSafeHdc(), old);
    }
    SetRect(&m_rcLink, link.x + labelWidth, link.y, link.x + labelWidth + 110, link.y + 30);
    m_link.Create("", WS_CHILD | WS_VISIBLE, m_rcLink, this, 0xFFFF);
    CString address = GetLangRscUrl("MahJong");
    if (address.IsEmpty())
        address.LoadString(IDS_MEMBER_URL);
    CString fmt;
    fmt.LoadString(IDS_HELP_LINK);
    char text[512];
    snprintf(text, sizeof(text), fmt.IsEmpty() ? "%s" : static_cast<const char*>(fmt),
             static_cast<const char*>(address));
    m_link.SetWindowText(m_linkOverride.IsEmpty() ? text
                                                  : static_cast<const char*>(m_linkOverride));
    m_link.m_crLink = 0xD1A0BE;
    Render();
    return 0;
}

void CHelpWnd::CreateNotice(const RECT& b)
{
    CGameTheme* theme = FrameTheme();
    HFONT font = theme && theme->m_hFont ? theme->m_hFont
                                         : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONT lf;
    if (::GetObject(font, sizeof(lf), &lf))
    {
        lf.lfUnderline = TRUE;
        m_linkFont.CreateFontIndirect(&lf);
    }
    m_paper.CreateSolidBrush(kPaper);
    const int mid = (b.top + b.bottom) / 2;
    m_noBrowser.Create(kNoEngine, WS_CHILD | SS_CENTER,
                       CRect(b.left + 12, mid - 44, b.right - 12, mid - 8), this, kNoticeId);
    m_noBrowser.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The link is as wide as its words, so that only they answer a click.
    SIZE extent = {160, 16};
    {
        CClientDC measure(this);
        HGDIOBJ old = ::SelectObject(measure.GetSafeHdc(), m_linkFont.GetSafeHandle()
                                                               ? m_linkFont.GetSafeHandle()
                                                               : static_cast<HGDIOBJ>(font));
        ::GetTextExtentPoint32A(measure.GetSafeHdc(), kOpenElsewhere, lstrlenA(kOpenElsewhere),
                                &extent);
        ::SelectObject(measure.GetSafeHdc(), old);
    }
    const int w = static_cast<int>(extent.cx) + 8, h = static_cast<int>(extent.cy) + 6;
    const int x = (b.left + b.right - w) / 2;
    m_openElsewhere.Create(kOpenElsewhere, WS_CHILD | SS_CENTER | SS_NOTIFY,
                           CRect(x, mid + 4, x + w, mid + 4 + h), this, ID_HELP_OPEN_ELSEWHERE);
    m_openElsewhere.SendMessage(WM_SETFONT,
                                reinterpret_cast<WPARAM>(m_linkFont.GetSafeHandle()
                                                             ? m_linkFont.GetSafeHandle()
                                                             : static_cast<HGDIOBJ>(font)),
                                FALSE);
}

BOOL CHelpWnd::IsNoticeShown() const
{
    return m_noBrowser.GetSafeHwnd() && (m_noBrowser.GetStyle() & WS_VISIBLE);
}

void CHelpWnd::ShowNotice(const char* text, BOOL withLink)
{
    if (m_noBrowser.GetSafeHwnd() == NULL)
        return;
    m_noBrowser.SetWindowText(text);
    // As tall as its lines (an address is one long word), ending above the link's place.
    RECT r;
    m_noBrowser.GetWindowRect(&r);
    ScreenToClient(&r);
    RECT need = {0, 0, r.right - r.left, 0};
    {
        CClientDC measure(this);
        HGDIOBJ old = ::SelectObject(measure.GetSafeHdc(),
                                     reinterpret_cast<HGDIOBJ>(m_noBrowser.SendMessage(WM_GETFONT)));
        ::DrawTextA(measure.GetSafeHdc(), text, -1, &need,
                    DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL);
        if (old)
            ::SelectObject(measure.GetSafeHdc(), old);
    }
    const int bottom = (m_rcBrowser.top + m_rcBrowser.bottom) / 2 - 8;
    const int height = std::max<int>(36, need.bottom - need.top + 4);
    const int top = std::max<int>(m_rcBrowser.top + 4, bottom - height);
    m_noBrowser.SetWindowPos(NULL, r.left, top, r.right - r.left, bottom - top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_browser.GetSafeHwnd())
        m_browser.ShowWindow(SW_HIDE);
    m_noBrowser.ShowWindow(SW_SHOW);
    if (m_openElsewhere.GetSafeHwnd())
        m_openElsewhere.ShowWindow(withLink ? SW_SHOW : SW_HIDE);
    Render();
    Invalidate(FALSE);
}

void CHelpWnd::HideNotice()
{
    if (!IsNoticeShown() || m_browser.GetSafeHwnd() == NULL)
        return;
    m_noBrowser.ShowWindow(SW_HIDE);
    m_openElsewhere.ShowWindow(SW_HIDE);
    m_browser.ShowWindow(SW_SHOW);
    Render();
    Invalidate(FALSE);
}

void CHelpWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != HELP_TIMER_LOAD)
    {
        Default();
        return;
    }
    KillTimer(HELP_TIMER_LOAD);
    if (!m_bLoading)
        return;
    g_Log.Log("【CHelpWnd::OnTimer】the help page did not finish loading in %u ms: the notice "
              "shows in its place",
              HELP_LOAD_WAIT_MS);
    ShowNotice(kNotLoaded);
}

HBRUSH CHelpWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    const HWND w = pWnd ? pWnd->GetSafeHwnd() : NULL;
    if (w != NULL && (w == m_noBrowser.GetSafeHwnd() || w == m_openElsewhere.GetSafeHwnd()))
    {
        pDC->SetTextColor(w == m_openElsewhere.GetSafeHwnd() ? kLinkText : kNoticeText);
        pDC->SetBkColor(kPaper);
        return static_cast<HBRUSH>(m_paper.GetSafeHandle());
    }
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CHelpWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (pWnd && pWnd->GetSafeHwnd() && pWnd->GetSafeHwnd() == m_openElsewhere.GetSafeHwnd())
    {
        ::SetCursor(::LoadCursor(NULL, IDC_HAND));
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CHelpWnd::OnOpenElsewhere()
{
    // The page this window was asked for, as a file of the help folder: nothing else is opened.
    IFrameServices* fs = GetFrameServices();
    const CString address =
        m_address.IsEmpty() ? PageAddress(fs ? fs->GetGameKind() : 0, -1) : m_address;
    const std::string path = AddressPath(static_cast<const char*>(address));
    if (path.empty() || !IsOwnHelpPage(path.c_str()))
    {
        g_Log.Log("【CHelpWnd::OnOpenElsewhere】not a page of the help folder: not opened");
        return;
    }
    // This window owns the open: a browser that cannot be found is answered here.
    if (!(g_opener ? g_opener(m_hWnd, path.c_str()) : ShellOpenWatched(m_hWnd, path.c_str())))
    {
        g_Log.Log("【CHelpWnd::OnOpenElsewhere】the help page could not be opened in a browser");
        if (g_opener)
            OnUrlOpenFailed(0, reinterpret_cast<LPARAM>(path.c_str()));
    }
}

LRESULT CHelpWnd::OnUrlOpenFailed(WPARAM, LPARAM lParam)
{
    const char* address = reinterpret_cast<const char*>(lParam);
    if (address == NULL || m_noBrowser.GetSafeHwnd() == NULL)
        return 0;
    char text[URL_MAX_LENGTH + 256];
    if (IsOwnHelpPage(address))
        snprintf(text, sizeof(text), kPageNotOpened, address);
    else
        FormatUrlFailure(address, text, sizeof(text));
    g_Log.Log("【CHelpWnd::OnUrlOpenFailed】no browser opened %s: the notice says so", address);
    // No browser opens anything here: the notice's own link would fail the same way.
    ShowNotice(text, FALSE);
    return 1;
}

void CHelpWnd::OnDestroy()
{
    KillTimer(HELP_TIMER_LOAD);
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
    if (m_hWnd == NULL || (m_browser.GetSafeHwnd() == NULL && m_noBrowser.GetSafeHwnd() == NULL))
        return;
    IFrameServices* fs = GetFrameServices();
    CString address = PageAddress(fs ? fs->GetGameKind() : 0, fanIndex);
    m_address = address;
    if (!(g_navigate && g_navigate(address)) && HasBrowser())
    {
        // The page has a few seconds to finish before the notice takes its place.
        m_bLoading = TRUE;
        SetTimer(HELP_TIMER_LOAD, HELP_LOAD_WAIT_MS, NULL);
        static const BYTE params[] = VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT;
        VARIANT none;
        ::VariantInit(&none);
        m_browser.InvokeHelper(kNavigate, DISPATCH_METHOD, VT_EMPTY, NULL, params,
                               static_cast<const char*>(address), &none, &none, &none, &none);
    }
    CGameTheme* theme = FrameTheme();
    SIZE size = WindowSize();
    POINT at = theme ? theme->m_sHelp.m_ptWnd : POINT{0, 0};
    SetWindowPos(NULL, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_SHOWWINDOW);
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        CenterWindow(m_pOwner);
}

void CHelpWnd::ApplyTheme(CGameTheme* theme)
{
    if (theme && theme->m_hHelpWndBtnClose && m_btnClose.GetSafeHwnd())
        m_btnClose.SetBitmap(theme->m_hHelpWndBtnClose, 4, 0, 250, NULL, NULL, 0);
    if (m_hWnd && IsWindowVisible() && HasBrowser())
        m_browser.InvokeHelper(kRefresh, DISPATCH_METHOD, VT_EMPTY, NULL, NULL);
    Render();
    if (m_hWnd)
        Invalidate(FALSE);
}

POINT CHelpWnd::LabelPoint() const
{
    CGameTheme* theme = FrameTheme();
    SIZE size = WindowSize();
    return theme ? theme->m_sHelp.m_ptBtnView : POINT{20, size.cy - 40};
}

void CHelpWnd::Render()
{
    if (m_memDC.GetSafeHdc() == NULL)
        return;
    SIZE size = WindowSize();
    HDC dc = m_memDC.GetSafeHdc();
    if (!DrawThemeBitmap(FrameTheme(), dc, Background(), 0, 0, size.cx, size.cy))
        FillSolid(dc, 0, 0, size.cx, size.cy, RGB(40, 50, 80));
    CGameTheme* theme = FrameTheme();
    HGDIOBJ old = theme && theme->m_hFont ? ::SelectObject(dc, theme->m_hFont) : NULL;
    CString label;
    label.LoadString(IDS_HELP_LABEL);
    // At the link's point, two pixels lower (the link itself stands after it).
    SIZE extent = {0, 0};
    ::GetTextExtentPoint32A(dc, label, label.GetLength(), &extent);
    POINT at = LabelPoint();
    DrawCell(dc, label, at.x, at.y + 2, std::max(150, (int)extent.cx + 4), 20,
             RGB(255, 255, 255), DT_LEFT);
    if (old)
        ::SelectObject(dc, old);
    // The notice's page, where the browser would show the help page.
    if (IsNoticeShown())
        FillSolid(dc, m_rcBrowser.left, m_rcBrowser.top, m_rcBrowser.right - m_rcBrowser.left,
                  m_rcBrowser.bottom - m_rcBrowser.top, kPaper);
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
    ScreenToClient(&p);
    if (::PtInRect(&m_rcLink, p))
        return Default();
    return HTCAPTION;
}

void CHelpWnd::OnClose()
{
    ShowWindow(SW_HIDE);
}

void CHelpWnd::OnControlEvent(CWnd*, UINT, DISPID dispid, DISPPARAMS* params)
{
    // The browser shows the help folder's own pages (it names them as paths or as file
    // addresses); a page that leads anywhere else is opened through the link gate, not here.
    if (dispid == kDocumentComplete)
    {
        // The page is there: it takes the notice's place if the notice came first.
        m_bLoading = FALSE;
        KillTimer(HELP_TIMER_LOAD);
        HideNotice();
        return;
    }
    if (dispid != kBeforeNavigate2 || params == NULL || params->cArgs < 7)
        return;
    VARIANTARG& url = params->rgvarg[5];
    VARIANTARG& cancel = params->rgvarg[0];
    std::string address;
    if (url.vt == (VT_BYREF | VT_VARIANT) && url.pvarVal && url.pvarVal->vt == VT_BSTR)
        address = WideToAnsi(url.pvarVal->bstrVal);
    else if (url.vt == VT_BSTR)
        address = WideToAnsi(url.bstrVal);
    if (IsOwnHelpPage(address.c_str()) || address.compare(0, 6, "about:") == 0)
        return;
    if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal)
        *cancel.pboolVal = VARIANT_TRUE;
    g_Log.Log("【CHelpWnd::OnControlEvent】an address outside the help folder goes to the link "
              "gate");
    OpenUrl(address.c_str(), GetFrameServices() ? GetFrameServices()->GetMainWindow() : NULL);
}
