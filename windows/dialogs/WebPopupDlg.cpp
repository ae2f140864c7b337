/*
 * Runs a dialog window that frames a web page in corner and edge pictures and trims its outline to
 * the corner shapes. Open rebuilds everything in a fixed order: old browser and window away, new
 * window, frame pictures, browser, then size and region, because the size limits and the region
 * are worked out from the pictures. Navigate shows the window only after the address has passed
 * NormalizeUrl and a browser exists. OnCancel blanks the page and hides the window if it still
 * exists. The dialog owns the browser host and frees it before its window.
 */
#include "windows/dialogs/WebPopupDlg.h"

#include <string.h>

#include <algorithm>

#include "core/image/HMMemBitmap.h"
#include "core/text/Log.h"
#include "core/text/OpenUrl.h"
#include "res/resource.h"
#include "windows/dialogs/WebBrowserHost.h"

namespace
{
// Read at each Open, so a changed factory takes effect with the next Open and leaves an existing
// browser alone.
WebBrowserFactory g_browserFactory = MakeWebBrowserHost;
const char kTitle[] = "温馨提示";
// The bitmap is selected out again before the DC goes, since a bitmap can be in only one DC at a
// time and later drawing needs it.
COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

} // namespace

// Hands back the factory it replaces, so that a caller can put it back afterwards.
WebBrowserFactory SetWebBrowserFactory(WebBrowserFactory factory)
{
    WebBrowserFactory previous = g_browserFactory;
    g_browserFactory = factory;
    return previous;
}

// The base class gets no parent; the given window is kept in m_pOwner, which only SetSize uses, to
// centre the pop-up. It is not owned here.
CWebPopupDlg::CWebPopupDlg(CWnd* parent)
    : CPopupFrameDlg(IDD_WEB_POPUP, NULL), m_pBrowser(NULL), m_pOwner(parent), m_nWidth(0),
      m_nHeight(0)
{
    m_title = kTitle;
    m_hTitleFont = CreateFontA(-12, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    // The pop-up writes its own title over the frame.
    ShowWindowText(FALSE);
}

CWebPopupDlg::~CWebPopupDlg()
{
    // The browser goes first because its control is a child of the window destroyed next.
    DestroyBrowser();
    if (m_hWnd)
        DestroyWindow();
    if (m_hTitleFont)
        DeleteObject(m_hTitleFont);
}

// Clearing the pointer makes a second call harmless and lets HasBrowser and Navigate see that
// there is no browser.
void CWebPopupDlg::DestroyBrowser()
{
    if (m_pBrowser)
    {
        m_pBrowser->Destroy();
        delete m_pBrowser;
        m_pBrowser = NULL;
    }
}

BOOL CWebPopupDlg::OnInitDialog()
{
    return CPopupFrameDlg::OnInitDialog();
}

void CWebPopupDlg::DoDataExchange(CDataExchange* pDX)
{
    CPopupFrameDlg::DoDataExchange(pDX);
}

BOOL CWebPopupDlg::DestroyWindow()
{
    return CPopupFrameDlg::DestroyWindow();
}

// FALSE means no window or no frame pictures. A missing browser is only logged: Open still returns
// TRUE, and Navigate then answers FALSE.
BOOL CWebPopupDlg::Open(int width, int height)
{
    DestroyBrowser();
    if (m_hWnd)
        DestroyWindow();
    if (!Create(IDD_WEB_POPUP, NULL))
        return FALSE;
    if (!LoadFrameBitmaps(AfxGetResourceHandle(), IDB_POPUP_TOPLEFT, RT_BITMAP))
        return FALSE;
    // A placeholder of one pixel; SetSize below gives the browser its real rectangle.
    RECT client = {0, 0, 1, 1};
    m_pBrowser = g_browserFactory ? g_browserFactory() : NULL;
    if (m_pBrowser && !m_pBrowser->Create(m_hWnd, client, WEBPOPUP_BROWSER_ID))
    {
        delete m_pBrowser;
        m_pBrowser = NULL;
    }
    if (!m_pBrowser)
        g_Log.Log("【CWebPopupDlg::Open】the web browser control cannot be created");
    SetSize(width, height);
    // WM_SIZE also sets the region, but it comes only when the size really changes, so a window
    // already of the right size needs this call.
    UpdateRegion();
    return TRUE;
}

void CWebPopupDlg::SetSize(int width, int height)
{
    if (!m_hWnd)
        return;
    // Never larger than the screen, never smaller than the frame's corners.
    int minW = m_size[TOPLEFT].cx + m_size[TOPRIGHT].cx + 1;
    int minH = m_size[TOPLEFT].cy + m_size[BOTTOMLEFT].cy + 1;
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // The minimum is applied last and wins over the screen size. With corners 40 and 50 wide minW
    // is 91, so a width of 0 becomes 91, while 5000 on a 1920 screen becomes 1920.
    width = std::max(minW, std::min(width, screenW));
    height = std::max(minH, std::min(height, screenH));
    m_nWidth = width;
    m_nHeight = height;
    SetWindowPos(NULL, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        CenterWindow(m_pOwner);
    else
        CenterWindow();
    // Client coordinates, hence the origin at 0,0; the size is the window's less the edge
    // pictures. A 400 wide window with edges of 10 leaves 380.
    RECT r = {0, 0, width - m_size[LEFT].cx - m_size[RIGHT].cx,
              height - m_size[TOP].cy - m_size[BOTTOM].cy};
    if (m_pBrowser)
        m_pBrowser->Move(r);
}

// An empty or null title keeps the present one. Otherwise the new text replaces any earlier
// addition, since it is built from kTitle each time.
void CWebPopupDlg::SetTitle(LPCSTR title)
{
    if (!title || !title[0])
        return;
    m_title = std::string(kTitle) + " - " + title;
    // Nothing moves or resizes; SWP_FRAMECHANGED is there to have the frame, which carries the
    // title, refreshed.
    if (m_hWnd)
        SetWindowPos(NULL, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// TRUE means that the address was handed to the browser, not that the page loaded. m_url keeps the
// normalized form, not the caller's text.
BOOL CWebPopupDlg::Navigate(LPCSTR address)
{
    char checked[URL_MAX_LENGTH + 16];
    if (!address || !NormalizeUrl(address, checked, sizeof(checked)))
    {
        g_Log.Log("【CWebPopupDlg::Navigate】address refused");
        return FALSE;
    }
    if (!m_hWnd || !m_pBrowser)
        return FALSE;
    m_pBrowser->Navigate(checked);
    m_url = checked;
    ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

void CWebPopupDlg::OnCancel()
{
    // Replaces the page so that it does not go on running behind a hidden window. This fixed
    // address goes straight to the host, without NormalizeUrl.
    if (m_pBrowser)
        m_pBrowser->Navigate("about:blank");
    m_url = "about:blank";
    CPopupFrameDlg::OnCancel();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

// The caller owns the returned region.
HRGN CWebPopupDlg::MakeRegion(int width, int height) const
{
    if (!m_hFrame[TOPLEFT] || !m_hFrame[TOPRIGHT] || !m_hFrame[BOTTOMLEFT] ||
        !m_hFrame[BOTTOMRIGHT] || width <= 0 || height <= 0)
        return NULL;
    HRGN region = CreateRectRgn(0, 0, width, height);
    // Each corner: its picture's rectangle is cut away and its shape (every pixel that differs
    // from the picture's outermost pixel) put back, its bounding box on the window's corner.
    struct Corner
    {
        int index;
        bool right, bottom;
    } corners[4] = {{TOPLEFT, false, false},
                    {TOPRIGHT, true, false},
                    {BOTTOMLEFT, false, true},
                    {BOTTOMRIGHT, true, true}};
    for (const Corner& c : corners)
    {
        const SIZE s = m_size[c.index];
        // For a 20x30 bottom-right picture in a 400x300 window this gives 380,270.
        const int x = c.right ? width - s.cx : 0, y = c.bottom ? height - s.cy : 0;
        HRGN cut = CreateRectRgn(x, y, x + s.cx, y + s.cy);
        CombineRgn(region, region, cut, RGN_DIFF);
        DeleteObject(cut);
        COLORREF key = PixelOf(m_hFrame[c.index], c.right ? s.cx - 1 : 0, c.bottom ? s.cy - 1 : 0);
        HRGN shape = CreateRgnFromBitmap(m_hFrame[c.index], key);
        RECT box;
        if (shape && GetRgnBox(shape, &box) != NULLREGION)
        {
            // Aligns the shape itself, not its picture, with the window's edge. If the shape of a
            // 20 wide right-hand picture ends at 18, it moves by 382 and ends at 400. A picture of
            // a single colour has no shape, and its corner stays cut away.
            OffsetRgn(shape, c.right ? width - box.right : -box.left,
                      c.bottom ? height - box.bottom : -box.top);
            CombineRgn(region, region, shape, RGN_OR);
        }
        if (shape)
            DeleteObject(shape);
    }
    return region;
}

void CWebPopupDlg::UpdateRegion()
{
    if (!m_hWnd)
        return;
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    HRGN region = MakeRegion(w.right - w.left, w.bottom - w.top);
    // Once set, the region belongs to the system and must not be deleted here. When MakeRegion
    // gives NULL the window keeps the region it has.
    if (region)
        ::SetWindowRgn(m_hWnd, region, TRUE);
}

void CWebPopupDlg::DrawFrame(HDC dc)
{
    if (!m_hFrame[TOPLEFT])
        return;
    CPopupFrameDlg::DrawFrame(dc);
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    HGDIOBJ oldFont = SelectObject(dc, m_hTitleFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // Spans the whole window width, starting 8 pixels down, so the DC's origin must be the
    // window's top-left corner, not the client area's.
    RECT title = {0, 8, w.right - w.left, w.bottom - w.top};
    DrawTextA(dc, m_title.c_str(), -1, &title, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // The DC is the caller's, and m_hTitleFont could not be deleted while still selected in it.
    SelectObject(dc, oldFont);
}

LRESULT CWebPopupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
    {
        EraseClient((HDC)wParam);
        return TRUE;
    }
    case WM_SIZE:
    {
        // The base class handles the new size first; the region is then cut from the window's
        // current rectangle.
        LRESULT r = CPopupFrameDlg::WindowProc(message, wParam, lParam);
        UpdateRegion();
        return r;
    }
    }
    return CPopupFrameDlg::WindowProc(message, wParam, lParam);
}

void InstallWebNoticeFactory()
{
    // Makes only the object; its window does not exist until Open is called.
    SetWebNoticeFactory([](HWND parent) -> IWebNotice*
                        { return new CWebPopupDlg(parent ? CWnd::FromHandle(parent) : NULL); });
}
