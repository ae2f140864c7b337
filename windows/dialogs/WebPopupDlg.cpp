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
WebBrowserFactory g_browserFactory = MakeWebBrowserHost;
const char kTitle[] = "温馨提示";
const char kNoBrowser[] = "无法创建网页浏览控件，无法显示此页面。";
enum
{
    TOPLEFT,
    TOP,
    TOPRIGHT,
    LEFT,
    RIGHT,
    BOTTOMLEFT,
    BOTTOM,
    BOTTOMRIGHT,
    CLIENT,
    CLOSE
};

void Blit(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, BOOL transparent)
{
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    if (transparent)
        TransparentBlt(dc, x, y, w, h, mem, sx, sy, w, h, RGB(255, 0, 255));
    else
        BitBlt(dc, x, y, w, h, mem, sx, sy, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

void Tile(HDC dc, const RECT& r, HBITMAP bitmap, SIZE size)
{
    if (size.cx <= 0 || size.cy <= 0)
        return;
    for (int y = r.top; y < r.bottom; y += size.cy)
        for (int x = r.left; x < r.right; x += size.cx)
            Blit(dc, x, y, std::min<int>(size.cx, r.right - x),
                 std::min<int>(size.cy, r.bottom - y), bitmap, 0, 0, FALSE);
}
} // namespace

WebBrowserFactory SetWebBrowserFactory(WebBrowserFactory factory)
{
    WebBrowserFactory previous = g_browserFactory;
    g_browserFactory = factory;
    return previous;
}

CWebPopupDlg::CWebPopupDlg(CWnd* parent)
    : CDialog(IDD_WEB_POPUP, NULL), m_bHover(FALSE), m_bPressed(FALSE), m_pBrowser(NULL),
      m_pOwner(parent), m_nWidth(0), m_nHeight(0)
{
    for (int i = 0; i < WEBPOPUP_FRAME_BITMAPS; ++i)
    {
        m_hFrame[i] = NULL;
        m_size[i].cx = m_size[i].cy = 0;
    }
    m_szURL[0] = 0;
    lstrcpynA(m_szTitle, kTitle, sizeof(m_szTitle));
    m_hTitleFont = CreateFontA(-12, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
}

CWebPopupDlg::~CWebPopupDlg()
{
    DestroyBrowser();
    if (m_hWnd)
        DestroyWindow();
    FreeFrame();
    if (m_hTitleFont)
        DeleteObject(m_hTitleFont);
}

void CWebPopupDlg::DestroyBrowser()
{
    if (m_pBrowser)
    {
        m_pBrowser->Destroy();
        delete m_pBrowser;
        m_pBrowser = NULL;
    }
}

BOOL CWebPopupDlg::LoadFrame()
{
    FreeFrame();
    for (int i = 0; i < WEBPOPUP_FRAME_BITMAPS; ++i)
    {
        m_hFrame[i] =
            (HBITMAP)LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_POPUP_TOPLEFT + i),
                                IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        BITMAP bm;
        if (!m_hFrame[i] || !GetObject(m_hFrame[i], sizeof(bm), &bm))
        {
            g_Log.Log("【CWebPopupDlg::Open】frame bitmap %d missing", IDB_POPUP_TOPLEFT + i);
            return FALSE;
        }
        m_size[i].cx = bm.bmWidth;
        m_size[i].cy = bm.bmHeight;
    }
    return TRUE;
}

void CWebPopupDlg::FreeFrame()
{
    for (HBITMAP& b : m_hFrame)
        if (b)
        {
            DeleteObject(b);
            b = NULL;
        }
}

void CWebPopupDlg::Open(DWORD width, DWORD height)
{
    OpenWindow((int)std::min<DWORD>(width, 0x7FFF), (int)std::min<DWORD>(height, 0x7FFF));
}

BOOL CWebPopupDlg::OpenWindow(int width, int height)
{
    DestroyBrowser();
    if (m_hWnd)
        DestroyWindow();
    if (!Create(IDD_WEB_POPUP, NULL))
        return FALSE;
    ModifyStyle(WS_SYSMENU | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME, 0);
    if (!LoadFrame())
        return FALSE;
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
    RECT r = {0, 0, width - m_size[LEFT].cx - m_size[RIGHT].cx,
              height - m_size[TOP].cy - m_size[BOTTOM].cy};
    if (m_pBrowser)
        m_pBrowser->Move(r);
}

void CWebPopupDlg::SetTitle(LPCSTR title)
{
    if (!title || !title[0])
        return;
    char text[sizeof(m_szTitle)];
    lstrcpynA(text, kTitle, sizeof(text));
    size_t used = strlen(text);
    lstrcpynA(text + used, " - ", (int)(sizeof(text) - used));
    used = strlen(text);
    lstrcpynA(text + used, title, (int)(sizeof(text) - used));
    lstrcpynA(m_szTitle, text, sizeof(m_szTitle));
    if (m_hWnd)
        SetWindowPos(NULL, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL CWebPopupDlg::Navigate(LPCSTR address)
{
    char checked[URL_MAX_LENGTH + 16];
    if (!address || strlen(address) >= sizeof(m_szURL) ||
        !NormalizeUrl(address, checked, sizeof(checked)) || strlen(checked) >= sizeof(m_szURL))
    {
        g_Log.Log("【CWebPopupDlg::Navigate】address refused");
        return FALSE;
    }
    if (!m_hWnd)
        return FALSE;
    lstrcpynA(m_szURL, checked, sizeof(m_szURL));
    if (m_pBrowser)
        m_pBrowser->Navigate(m_szURL);
    ShowWindow(SW_SHOWNOACTIVATE);
    return m_pBrowser != NULL;
}

void CWebPopupDlg::OnCancel()
{
    if (m_pBrowser)
        m_pBrowser->Navigate("about:blank");
    lstrcpynA(m_szURL, "about:blank", sizeof(m_szURL));
    CDialog::OnCancel();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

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
        const int x = c.right ? width - s.cx : 0, y = c.bottom ? height - s.cy : 0;
        HRGN cut = CreateRectRgn(x, y, x + s.cx, y + s.cy);
        CombineRgn(region, region, cut, RGN_DIFF);
        DeleteObject(cut);
        COLORREF key = PixelOf(m_hFrame[c.index], c.right ? s.cx - 1 : 0, c.bottom ? s.cy - 1 : 0);
        HRGN shape = CreateRgnFromBitmap(m_hFrame[c.index], key);
        RECT box;
        if (shape && GetRgnBox(shape, &box) != NULLREGION)
        {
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
    if (region)
        ::SetWindowRgn(m_hWnd, region, TRUE);
}

RECT CWebPopupDlg::CloseRect() const
{
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    int width = w.right - w.left;
    int bw = m_size[CLOSE].cx / 4, bh = m_size[CLOSE].cy;
    int x = width - m_size[RIGHT].cx - 4 - bw;
    int y = (m_size[TOPLEFT].cy - bh) / 2;
    RECT r = {x, y, x + bw, y + bh};
    return r;
}

void CWebPopupDlg::DrawFrame(HDC dc)
{
    if (!m_hFrame[TOPLEFT])
        return;
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    int W = w.right - w.left, H = w.bottom - w.top;
    const SIZE* s = m_size;
    Blit(dc, 0, 0, s[TOPLEFT].cx, s[TOPLEFT].cy, m_hFrame[TOPLEFT], 0, 0, TRUE);
    Blit(dc, W - s[TOPRIGHT].cx, 0, s[TOPRIGHT].cx, s[TOPRIGHT].cy, m_hFrame[TOPRIGHT], 0, 0, TRUE);
    Blit(dc, 0, H - s[BOTTOMLEFT].cy, s[BOTTOMLEFT].cx, s[BOTTOMLEFT].cy, m_hFrame[BOTTOMLEFT], 0,
         0, TRUE);
    Blit(dc, W - s[BOTTOMRIGHT].cx, H - s[BOTTOMRIGHT].cy, s[BOTTOMRIGHT].cx, s[BOTTOMRIGHT].cy,
         m_hFrame[BOTTOMRIGHT], 0, 0, TRUE);
    RECT top = {s[TOPLEFT].cx, 0, W - s[TOPRIGHT].cx, s[TOP].cy};
    RECT bottom = {s[BOTTOMLEFT].cx, H - s[BOTTOM].cy, W - s[BOTTOMRIGHT].cx, H};
    RECT left = {0, s[TOPLEFT].cy, s[LEFT].cx, H - s[BOTTOMLEFT].cy};
    RECT right = {W - s[RIGHT].cx, s[TOPRIGHT].cy, W, H - s[BOTTOMRIGHT].cy};
    Tile(dc, top, m_hFrame[TOP], s[TOP]);
    Tile(dc, bottom, m_hFrame[BOTTOM], s[BOTTOM]);
    Tile(dc, left, m_hFrame[LEFT], s[LEFT]);
    Tile(dc, right, m_hFrame[RIGHT], s[RIGHT]);
    RECT close = CloseRect();
    int frame = m_bHover ? (m_bPressed ? 2 : 1) : 0;
    Blit(dc, close.left, close.top, close.right - close.left, close.bottom - close.top,
         m_hFrame[CLOSE], frame * (s[CLOSE].cx / 4), 0, TRUE);
    HGDIOBJ oldFont = SelectObject(dc, m_hTitleFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT title = {0, 8, W, H};
    DrawTextA(dc, m_szTitle, -1, &title, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

BOOL CWebPopupDlg::OnEraseBkgnd(CDC* cdc)
{
    HDC dc = cdc->GetSafeHdc();
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    Tile(dc, r, m_hFrame[CLIENT], m_size[CLIENT]);
    if (!m_pBrowser)
    {
        // No browser on this system: the frame says so.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT text = r;
        InflateRect(&text, -8, -8);
        DrawTextA(dc, kNoBrowser, -1, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    }
    return TRUE;
}

LRESULT CWebPopupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NCCALCSIZE:
        if (wParam && m_hFrame[TOPLEFT])
        {
            NCCALCSIZE_PARAMS* p = (NCCALCSIZE_PARAMS*)lParam;
            p->rgrc[0].left += m_size[LEFT].cx;
            p->rgrc[0].right -= m_size[RIGHT].cx;
            p->rgrc[0].top += m_size[TOP].cy;
            p->rgrc[0].bottom -= m_size[BOTTOM].cy;
            return 0;
        }
        break;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    {
        HDC dc = ::GetWindowDC(m_hWnd);
        DrawFrame(dc);
        ::ReleaseDC(m_hWnd, dc);
        return message == WM_NCACTIVATE ? TRUE : 0;
    }
    case WM_ERASEBKGND:
    {
        CDC* dc = CDC::FromHandle((HDC)wParam);
        return OnEraseBkgnd(dc);
    }
    case WM_NCHITTEST:
    {
        if (m_bPressed && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
            m_bPressed = FALSE;
        RECT w;
        ::GetWindowRect(m_hWnd, &w);
        POINT p = {(short)LOWORD(lParam) - w.left, (short)HIWORD(lParam) - w.top};
        RECT client = {m_size[LEFT].cx, m_size[TOP].cy, w.right - w.left - m_size[RIGHT].cx,
                       w.bottom - w.top - m_size[BOTTOM].cy};
        RECT close = CloseRect();
        BOOL hover = PtInRect(&close, p);
        if (hover != m_bHover)
        {
            m_bHover = hover;
            SendMessage(WM_NCPAINT, 1, 0);
        }
        if (PtInRect(&client, p))
            return HTCLIENT;
        if (hover)
            return HTSYSMENU;
        RECT caption = {m_size[LEFT].cx, 4, w.right - w.left - m_size[RIGHT].cx,
                        4 + m_size[TOP].cy};
        return PtInRect(&caption, p) ? HTCAPTION : HTNOWHERE;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTSYSMENU)
        {
            m_bPressed = TRUE;
            SendMessage(WM_NCPAINT, 1, 0);
            return 0;
        }
        break;
    case WM_NCLBUTTONUP:
        if (m_bPressed || wParam == HTSYSMENU)
        {
            m_bPressed = FALSE;
            SendMessage(WM_NCPAINT, 1, 0);
            if (wParam == HTSYSMENU)
                OnCancel();
            return 0;
        }
        break;
    case WM_SIZE:
    {
        LRESULT r = CDialog::WindowProc(message, wParam, lParam);
        UpdateRegion();
        SendMessage(WM_NCPAINT, 1, 0);
        return r;
    }
    case WM_DESTROY: FreeFrame(); break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void InstallWebNoticeFactory()
{
    SetWebNoticeFactory([](HWND parent) -> IWebNotice*
                        { return new CWebPopupDlg(parent ? CWnd::FromHandle(parent) : NULL); });
}
