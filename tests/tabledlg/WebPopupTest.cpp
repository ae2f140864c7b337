// The web pop-up: navigation requests through a recording browser, refused addresses logged,
// the size kept on the screen, the title whole, the frame's ten bitmaps drawn, the window
// region cut to the corner pictures, the frame's own notice when no browser control can be
// made, and the page's own close request.
#include "tabledlg/DialogTestSupport.h"

#include <string>
#include <vector>

#include "res/resource.h"
#include "support/LogCapture.h"
#include "windows/dialogs/WebBrowserHost.h"
#include "windows/dialogs/WebPopupDlg.h"

namespace
{
std::vector<std::string> g_requests;

class RecordingBrowser : public IWebBrowserHost
{
public:
    BOOL Create(HWND, const RECT&, UINT id) override
    {
        g_requests.push_back("create " + std::to_string(id));
        return TRUE;
    }
    void Move(const RECT& r) override
    {
        g_requests.push_back("move " + std::to_string(r.right - r.left) + "x" +
                             std::to_string(r.bottom - r.top));
    }
    BOOL Navigate(const char* address) override
    {
        g_requests.push_back(std::string("navigate ") + address);
        return TRUE;
    }
    void Destroy() override {}
};

struct BrowserScope
{
    explicit BrowserScope(bool withBrowser)
    {
        g_requests.clear();
        WebBrowserFactory recording = []() -> IWebBrowserHost* { return new RecordingBrowser(); };
        previous = SetWebBrowserFactory(withBrowser ? recording : NULL);
    }
    ~BrowserScope() { SetWebBrowserFactory(previous); }
    WebBrowserFactory previous;
};

COLORREF ResourcePixel(UINT id, int x, int y)
{
    HBITMAP b = (HBITMAP)LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0,
                                    0, LR_CREATEDIBSECTION);
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, b);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    return c;
}
} // namespace

TEST(WebPopup, OpensHttpAndRefusesOtherAddresses)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    BrowserScope browser(true);
    CWebPopupDlg dlg;
    dlg.Open(400, 300);
    ASSERT_TRUE(dlg.HasBrowser());
    dlg.SetTitle("活动");
    EXPECT_STREQ(dlg.GetTitle(), "温馨提示 - 活动");
    dlg.SetTitle("");
    EXPECT_STREQ(dlg.GetTitle(), "温馨提示 - 活动");
    EXPECT_TRUE(dlg.Navigate("http://news.pexa.example/today"));
    EXPECT_STREQ(dlg.GetURL(), "http://news.pexa.example/today");
    EXPECT_TRUE(dlg.IsWindowVisible());
    for (const char* bad : {"file:///c:/windows/win.ini", "javascript:alert(1)"})
    {
        LogCapture log;
        EXPECT_FALSE(dlg.Navigate(bad)) << bad;
        EXPECT_TRUE(log.Contains("【CWebPopupDlg::Navigate】address refused")) << bad;
    }
    EXPECT_STREQ(dlg.GetURL(), "http://news.pexa.example/today");
    // A long address is shown whole.
    const std::string longAddress = "http://a.example/" + std::string(600, 'x');
    EXPECT_TRUE(dlg.Navigate(longAddress.c_str()));
    EXPECT_EQ(longAddress, dlg.GetURL());
    // The frame: 400 x 300 less the edges; one navigation only.
    std::vector<std::string> navigations;
    for (const std::string& r : g_requests)
        if (r.compare(0, 9, "navigate ") == 0)
            navigations.push_back(r);
    EXPECT_EQ(navigations, (std::vector<std::string>{"navigate http://news.pexa.example/today",
                                                      "navigate " + longAddress}));
    EXPECT_EQ(g_requests.front(), "create 101");

    // Closing blanks the page and hides the pop-up.
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_STREQ(dlg.GetURL(), "about:blank");
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(g_requests.back(), "navigate about:blank");
}

// A size from the server beyond the screen, or negative (a DWORD of 0xFFFFFFFF), keeps the
// window on the screen with its close button in reach; a long title is kept whole.
TEST(WebPopup, SizeKeptOnTheScreenAndTitleWhole)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    BrowserScope browser(true);
    CWebPopupDlg dlg;
    dlg.Open(100000, -1);
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_LE(r.Width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(r.Height(), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(r.Width(), 0);
    EXPECT_GT(r.Height(), 0);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    const std::string title(300, 'T');
    dlg.SetTitle(title.c_str());
    EXPECT_EQ(std::string("温馨提示 - ") + title, dlg.GetTitle());
}

TEST(WebPopup, WithoutABrowserNoPageIsShownAndTheFrameIsDrawn)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    BrowserScope browser(false);
    LogCapture log;
    CWebPopupDlg dlg;
    dlg.Open(420, 320);
    EXPECT_FALSE(dlg.HasBrowser());
    EXPECT_TRUE(log.Contains("the web browser control cannot be created"));
    EXPECT_FALSE(dlg.Navigate("https://news.pexa.example/"));
    EXPECT_STREQ(dlg.GetURL(), "");
    EXPECT_FALSE(dlg.IsWindowVisible());
    // The frame as drawn.
    dlg.SetWindowPos(&CWnd::wndTopMost, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    dlg.RedrawWindow(NULL, NULL, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump(150);
    HWND h = dlg.GetSafeHwnd();
    for (int i = 0; i < WEBPOPUP_FRAME_BITMAPS; ++i)
        EXPECT_TRUE(dlg.GetFrameBitmap(i) != NULL) << i;
    // Top edge, left edge and bottom edge at their places; the client background inside.
    BITMAP tl, top, left, client;
    GetObject(dlg.GetFrameBitmap(0), sizeof(tl), &tl);
    GetObject(dlg.GetFrameBitmap(1), sizeof(top), &top);
    GetObject(dlg.GetFrameBitmap(3), sizeof(left), &left);
    GetObject(dlg.GetFrameBitmap(8), sizeof(client), &client);
    EXPECT_TRUE(NearColour(ScreenAt(h, tl.bmWidth + 2, top.bmHeight - 1),
                           ResourcePixel(IDB_POPUP_TOP, 2 % top.bmWidth, top.bmHeight - 1)));
    EXPECT_TRUE(NearColour(ScreenAt(h, 0, tl.bmHeight + 3),
                           ResourcePixel(IDB_POPUP_LEFT, 0, 3 % left.bmHeight)));
    EXPECT_TRUE(NearColour(ScreenAt(h, left.bmWidth + 2, 300 - 5),
                           ResourcePixel(IDB_POPUP_CLIENT, 2 % client.bmWidth,
                                         (300 - 5 - top.bmHeight) % client.bmHeight)));
    Shot(h, "web_popup_no_browser");
}

TEST(WebPopup, RegionCutsTheCornersToTheirShapesAndFollowsTheSize)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    BrowserScope browser(true);
    CWebPopupDlg dlg;
    dlg.Open(400, 300);
    HWND h = dlg.GetSafeHwnd();
    struct Probe
    {
        int x, y; // negative: from the right or bottom edge (-1 is the last pixel)
        bool inside;
    } probes[] = {
        {0, 0, false},   {1, 1, false},  {6, 0, true},    {0, 6, true},     {10, 10, true},
        {-1, 0, false},  {-7, 0, true},  {0, -1, false},  {4, -1, true},    {-1, -1, false},
        {-1, -2, false}, {-5, -1, true}, {-20, -8, true}, {200, 150, true},
    };
    for (SIZE size : {SIZE{400, 300}, SIZE{500, 350}})
    {
        dlg.SetSize(size.cx, size.cy);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(h, region), ERROR);
        for (const Probe& p : probes)
        {
            int x = p.x < 0 ? size.cx + p.x : p.x, y = p.y < 0 ? size.cy + p.y : p.y;
            EXPECT_EQ(PtInRegion(region, x, y) != FALSE, p.inside)
                << size.cx << "x" << size.cy << " at " << x << "," << y;
        }
        DeleteObject(region);
    }
}

namespace
{
// The arguments of one browser event, last argument first as the control passes them.
struct EventArgs
{
    explicit EventArgs(size_t count) : args(count)
    {
        for (VARIANTARG& a : args)
            VariantInit(&a);
        params.rgvarg = args.data();
        params.cArgs = (UINT)count;
    }
    ~EventArgs()
    {
        if (url)
            SysFreeString(url);
    }
    // Argument i as declared (0 first).
    VARIANTARG& Arg(size_t i) { return args[args.size() - 1 - i]; }
    void CancelAt(size_t i)
    {
        Arg(i).vt = VT_BYREF | VT_BOOL;
        Arg(i).pboolVal = &cancel;
    }
    void UrlAt(size_t i, const std::string& address)
    {
        std::wstring wide(address.begin(), address.end());
        url = SysAllocString(wide.c_str());
        urlValue.vt = VT_BSTR;
        urlValue.bstrVal = url;
        Arg(i).vt = VT_BYREF | VT_VARIANT;
        Arg(i).pvarVal = &urlValue;
    }
    std::vector<VARIANTARG> args;
    DISPPARAMS params = {};
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT urlValue;
    BSTR url = NULL;
};
} // namespace

TEST(WebPopup, RealBrowserThatCannotBeMadeIsSaidAndThePagesCloseRequestClosesThePopup)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    const CLSID missing = {0x0badf00d, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    CWebBrowserHost::SetBrowserClass(&missing);
    WebBrowserFactory previous = SetWebBrowserFactory(MakeWebBrowserHost);
    {
        LogCapture log;
        CWebPopupDlg dlg;
        dlg.Open(400, 300);
        EXPECT_FALSE(dlg.HasBrowser());
        EXPECT_TRUE(log.Contains("the web browser control cannot be created"));

        // The page's own request to close its window closes the pop-up as its button does.
        EXPECT_FALSE(dlg.Navigate("http://news.pexa.example/"));
        dlg.ShowWindow(SW_SHOWNOACTIVATE);
        ASSERT_TRUE(dlg.IsWindowVisible());
        CWebBrowserHost host;
        RECT r = {0, 0, 10, 10};
        EXPECT_FALSE(host.Create(dlg.GetSafeHwnd(), r, WEBPOPUP_BROWSER_ID));
        EventArgs e(2);
        e.CancelAt(1);
        host.OnControlEvent(NULL, WEBPOPUP_BROWSER_ID, WEBEVENT_WINDOW_CLOSING, &e.params);
        EXPECT_EQ(e.cancel, VARIANT_TRUE);
        Pump(50);
        EXPECT_FALSE(dlg.IsWindowVisible());
        EXPECT_STREQ(dlg.GetURL(), "about:blank");
    }
    SetWebBrowserFactory(previous);
    CWebBrowserHost::SetBrowserClass(NULL);
}

// The frame base alone: its ten pictures from a module's consecutive ids (all or none), the
// window text in the top edge, and rounded corners that follow the size or go away.
TEST(PopupFrame, LoadsItsPicturesAndRoundsItsCorners)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    CPopupFrameDlg dlg(IDD_WEB_POPUP);
    ASSERT_TRUE(dlg.Create(IDD_WEB_POPUP, NULL));
    EXPECT_EQ(0, dlg.GetStyle() & (WS_SYSMENU | WS_THICKFRAME));
    {
        LogCapture log;
        EXPECT_FALSE(dlg.LoadFrameBitmaps(NULL, IDB_POPUP_TOPLEFT + 1)); // the tenth is missing
        EXPECT_TRUE(log.Contains("frame picture"));
        for (int i = 0; i < POPUP_FRAME_BITMAPS; ++i)
            EXPECT_EQ(nullptr, dlg.GetFrameBitmap(i)) << i;
    }
    ASSERT_TRUE(dlg.LoadFrameBitmaps(NULL, IDB_POPUP_TOPLEFT));
    dlg.SetWindowText("框");
    dlg.SetWindowPos(NULL, 30, 30, 300, 200, SWP_NOZORDER | SWP_FRAMECHANGED);

    auto inShape = [&](int x, int y)
    {
        HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
        int kind = ::GetWindowRgn(dlg.m_hWnd, rgn);
        BOOL in = kind != ERROR && ::PtInRegion(rgn, x, y);
        ::DeleteObject(rgn);
        return kind == ERROR ? -1 : (in ? 1 : 0);
    };
    EXPECT_EQ(-1, inShape(0, 0)); // no region yet
    dlg.SetRoundCorners(24, 24);
    EXPECT_EQ(0, inShape(1, 1));
    EXPECT_EQ(1, inShape(150, 100));
    EXPECT_EQ(1, inShape(12, 1)); // the top edge past the corner's curve
    // The region follows a new size.
    dlg.SetWindowPos(NULL, 0, 0, 400, 260, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(0, inShape(398, 258));
    EXPECT_EQ(1, inShape(390, 130));
    dlg.SetRoundCorners(0, 24);
    EXPECT_EQ(-1, inShape(0, 0));
    dlg.DestroyWindow();
    for (int i = 0; i < POPUP_FRAME_BITMAPS; ++i)
        EXPECT_EQ(nullptr, dlg.GetFrameBitmap(i)) << i;
}
