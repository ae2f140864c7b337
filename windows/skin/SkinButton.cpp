#include "windows/skin/SkinButton.h"

#include <objidl.h>
#include <gdiplus.h>

#include <string.h>

#include "core/image/HMMemBitmap.h"
#include "core/text/Log.h"
#include "table/FrameServices.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace
{
const COLORREF kKey = RGB(255, 0, 255);
const UINT_PTR kAnimTimer = 1;
} // namespace

IMPLEMENT_DYNAMIC(CSkinButton, CButton)

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KILLFOCUS()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CSkinButton::CSkinButton()
    : m_nTimerPeriod(0), m_nPeriod(0), m_nCounter(0), m_hStrip(NULL), m_nFrames(0), m_nFrameW(0),
      m_nFrameH(0), m_hCursor(NULL), m_hRegion(NULL), m_bHover(FALSE), m_hFont(NULL), m_crText(0),
      m_pImage(NULL), m_bClassImage(FALSE), m_hMemDC(NULL)
{
    memset(m_first, 0, sizeof(m_first));
    memset(m_count, 0, sizeof(m_count));
    m_szText[0] = 0;
    m_clipRgn.CreateRectRgn(0, 0, 0, 0);
}

CSkinButton::~CSkinButton()
{
    if (m_hMemDC)
        ::DeleteDC(m_hMemDC);
}

int CSkinButton::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CButton::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_hMemDC)
        m_hMemDC = ::CreateCompatibleDC(NULL);
    return m_hMemDC ? 0 : -1;
}

void CSkinButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // A button taken over from a template misses its WM_CREATE.
    if (!m_hMemDC)
        m_hMemDC = ::CreateCompatibleDC(NULL);
}

void CSkinButton::OnDestroy()
{
    if (m_nTimerPeriod)
    {
        ::KillTimer(m_hWnd, kAnimTimer);
        m_nTimerPeriod = 0;
    }
    if (m_hMemDC)
    {
        ::DeleteDC(m_hMemDC);
        m_hMemDC = NULL;
    }
    // The window owns the region given to SetWindowRgn.
    m_hRegion = NULL;
    CButton::OnDestroy();
}

void CSkinButton::RepaintNow()
{
    ::RedrawWindow(m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSkinButton::Resize(int regionFrame)
{
    if (m_hStrip && regionFrame >= 0 && regionFrame < m_nFrames)
    {
        // The first frame's pixels that are not magenta.
        HRGN all = CreateRgnFromBitmap(m_hStrip, kKey);
        HRGN rgn = ::CreateRectRgn(0, 0, m_nFrameW, m_nFrameH);
        if (all)
        {
            ::CombineRgn(rgn, rgn, all, RGN_AND);
            ::DeleteObject(all);
        }
        ::SetWindowRgn(m_hWnd, rgn, TRUE);
        m_hRegion = rgn;
    }
    else if (!m_hStrip && m_pImage)
    {
        HRGN rgn = ::CreateRoundRectRgn(0, 0, m_nFrameW + 1, m_nFrameH + 1, 5, 5);
        ::SetWindowRgn(m_hWnd, rgn, TRUE);
        m_hRegion = rgn;
    }
    else
    {
        ::SetWindowRgn(m_hWnd, NULL, TRUE);
        m_hRegion = NULL;
    }
    ::SetWindowPos(m_hWnd, NULL, 0, 0, m_nFrameW, m_nFrameH,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CSkinButton::SetBitmap(HBITMAP strip, int frames, int regionFrame, int periodMs, LPCSTR text,
                           HFONT font, COLORREF textColour)
{
    if (!m_hWnd)
        return 0;
    m_pImage = NULL;
    m_hStrip = strip;
    m_nFrames = frames;
    m_nCounter = 0;
    if (!strip)
        return 0;
    if (frames < 0)
    {
        m_hStrip = NULL;
        m_nFrames = 0;
        return 0;
    }
    BITMAP bm;
    if (!::GetObjectA(strip, sizeof(bm), &bm) || frames < 1 || bm.bmWidth / frames <= 0)
    {
        g_Log.Log("【CSkinButton::SetBitmap】a strip of %d frames cannot be cut", frames);
        m_hStrip = NULL;
        m_nFrames = 0;
        return 0;
    }
    m_nFrameW = bm.bmWidth / frames;
    m_nFrameH = bm.bmHeight;
    for (int i = 0; i < 4; ++i)
    {
        m_first[i] = frames == 4 ? i : 0;
        m_count[i] = frames == 4 ? 1 : 0;
    }
    Resize(regionFrame);
    m_nPeriod = periodMs > 0 ? periodMs : 0;
    UpdateTimer();
    if (text && *text)
    {
        lstrcpynA(m_szText, text, sizeof(m_szText));
        m_hFont = font;
        m_crText = textColour;
    }
    RepaintNow();
    return 1;
}

int CSkinButton::SetImage(Gdiplus::Image* image, int frames, POINT* textPos, int a, int b, int c,
                          int periodMs)
{
    if (!m_hWnd)
        return 0;
    UINT w = image ? image->GetWidth() : 0, h = image ? image->GetHeight() : 0;
    int set = SetImageOfSize(image, TRUE, w, h, frames, periodMs);
    (void)textPos;
    (void)a;
    (void)b;
    (void)c;
    return set;
}

int CSkinButton::SetImage(void* image, int frames, POINT*, int, int, int, int periodMs)
{
    if (!m_hWnd)
        return 0;
    UINT w = 0, h = 0;
    if (image)
    {
        GdipGetImageWidth((GpImage*)image, &w);
        GdipGetImageHeight((GpImage*)image, &h);
    }
    return SetImageOfSize(image, FALSE, w, h, frames, periodMs);
}

int CSkinButton::SetImageOfSize(void* image, BOOL classImage, UINT w, UINT h, int frames,
                                int periodMs)
{
    m_hStrip = NULL;
    m_pImage = image;
    m_bClassImage = classImage;
    m_nFrames = frames;
    m_nCounter = 0;
    if (!image)
        return 0;
    if (frames < 0)
    {
        m_pImage = NULL;
        m_nFrames = 0;
        return 0;
    }
    if (frames < 1 || (int)w / frames <= 0)
    {
        m_pImage = NULL;
        m_nFrames = 0;
        return 0;
    }
    m_nFrameW = (int)w / frames;
    m_nFrameH = (int)h;
    for (int i = 0; i < 4; ++i)
    {
        m_first[i] = frames == 4 ? i : 0;
        m_count[i] = frames == 4 ? 1 : 0;
    }
    Resize(-1);
    m_nPeriod = periodMs > 0 ? periodMs : 0;
    UpdateTimer();
    RepaintNow();
    return 1;
}

void CSkinButton::SetText(LPCSTR text, HFONT font, COLORREF colour)
{
    if (!text || !*text || !font)
        return;
    lstrcpynA(m_szText, text, sizeof(m_szText));
    m_hFont = font;
    m_crText = colour;
}

void CSkinButton::SetStateFrames(const int first[4], const int count[4])
{
    if (!m_hStrip && !m_pImage)
        return;
    for (int i = 0; i < 4; ++i)
        if (first[i] < 0 || count[i] < 1 || first[i] + count[i] > m_nFrames)
            return;
    for (int i = 0; i < 4; ++i)
    {
        m_first[i] = first[i];
        m_count[i] = count[i];
    }
    UpdateTimer();
}

void CSkinButton::SetStateFrame(int state, int first, int count)
{
    if (!m_hStrip && !m_pImage)
        return;
    if (state < 0 || state > 3 || first < 0 || count < 1 || first + count > m_nFrames)
        return;
    m_first[state] = first;
    m_count[state] = count;
    UpdateTimer();
}

void CSkinButton::ExcludeFromClip(CDC* dc)
{
    if (!dc || !m_hWnd || !::IsWindowVisible(m_hWnd))
        return;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::MapWindowPoints(NULL, parent, (POINT*)&r, 2);
    if (::GetWindowRgn(m_hWnd, (HRGN)m_clipRgn.GetSafeHandle()) == ERROR)
        ::SetRectRgn((HRGN)m_clipRgn.GetSafeHandle(), 0, 0, r.right - r.left, r.bottom - r.top);
    ::OffsetRgn((HRGN)m_clipRgn.GetSafeHandle(), r.left, r.top);
    ::ExtSelectClipRgn(dc->GetSafeHdc(), (HRGN)m_clipRgn.GetSafeHandle(), RGN_DIFF);
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!m_hStrip && !m_pImage)
        return;
    int state = (dis->itemState & ODS_DISABLED)   ? 3
                : (dis->itemState & ODS_SELECTED) ? 2
                : m_bHover                        ? 1
                                                  : 0;
    if (m_nCounter >= m_count[state])
        m_nCounter = 0;
    int frame = m_first[state] + m_nCounter;
    HDC dc = dis->hDC;
    int x = dis->rcItem.left, y = dis->rcItem.top;
    if (m_hStrip)
    {
        HDC mem = m_hMemDC ? m_hMemDC : ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, m_hStrip);
        ::TransparentBlt(dc, x, y, m_nFrameW, m_nFrameH, mem, frame * m_nFrameW, 0, m_nFrameW,
                         m_nFrameH, kKey);
        ::SelectObject(mem, old);
        if (mem != m_hMemDC)
            ::DeleteDC(mem);
    }
    else
    {
        // The table under the button first, then the picture with its alpha.
        RECT r;
        ::GetWindowRect(m_hWnd, &r);
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
            ::MapWindowPoints(NULL, parent, (POINT*)&r, 2);
        IFrameServices* services = GetFrameServices();
        if (services && parent && parent == services->GetMainWindow())
            services->CopyTableBackground(dc, r);
        GpGraphics* g = NULL;
        if (m_bClassImage)
        {
            Graphics graphics(dc);
            graphics.SetPageUnit(UnitPixel);
            graphics.DrawImage(static_cast<Image*>(m_pImage), Rect(x, y, m_nFrameW, m_nFrameH),
                               frame * m_nFrameW, 0, m_nFrameW, m_nFrameH, UnitPixel);
        }
        else if (GdipCreateFromHDC(dc, &g) == Ok)
        {
            GdipSetPageUnit(g, UnitPixel);
            GdipDrawImageRectRectI(g, (GpImage*)m_pImage, x, y, m_nFrameW, m_nFrameH,
                                   frame * m_nFrameW, 0, m_nFrameW, m_nFrameH, UnitPixel, NULL,
                                   NULL, NULL);
            GdipDeleteGraphics(g);
        }
    }
    if (m_szText[0] && m_hFont)
    {
        HGDIOBJ oldFont = ::SelectObject(dc, m_hFont);
        int mode = ::SetBkMode(dc, TRANSPARENT);
        COLORREF oldColour = ::SetTextColor(dc, m_crText);
        RECT r = dis->rcItem;
        ::DrawTextA(dc, m_szText, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SetTextColor(dc, oldColour);
        ::SetBkMode(dc, mode);
        ::SelectObject(dc, oldFont);
    }
}

BOOL CSkinButton::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CSkinButton::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kAnimTimer)
    {
        // Only a state of several frames moves, and only where it can be seen: a still
        // picture is not drawn again on every tick (a table holds dozens of these buttons,
        // most of them hidden or showing one frame).
        if (m_count[CurrentState()] > 1 && ::IsWindowVisible(m_hWnd) &&
            !::IsIconic(::GetAncestor(m_hWnd, GA_ROOT)))
        {
            ++m_nCounter;
            RepaintNow();
        }
        return;
    }
    CButton::OnTimer(nIDEvent);
}

void CSkinButton::UpdateTimer()
{
    bool animates = false;
    for (int i = 0; i < 4; ++i)
        animates = animates || m_count[i] > 1;
    // The clock runs only for a button that is shown and has a state of several frames.
    UINT period = m_hWnd && m_nPeriod > 0 && animates && (GetStyle() & WS_VISIBLE) ? m_nPeriod : 0;
    if (period == m_nTimerPeriod)
        return;
    if (m_nTimerPeriod)
        ::KillTimer(m_hWnd, kAnimTimer);
    m_nTimerPeriod = period && ::SetTimer(m_hWnd, kAnimTimer, period, NULL) ? period : 0;
}

void CSkinButton::OnWindowPosChanged(WINDOWPOS* pos)
{
    CButton::OnWindowPosChanged(pos);
    if (pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
        UpdateTimer();
}

int CSkinButton::CurrentState() const
{
    if (!::IsWindowEnabled(m_hWnd))
        return 3;
    if (::SendMessage(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED)
        return 2;
    return m_bHover ? 1 : 0;
}

void CSkinButton::TrackLeave()
{
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE | TME_HOVER, m_hWnd, 1};
    ::TrackMouseEvent(&tme);
}

void CSkinButton::EndHover()
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (m_bHover)
    {
        m_bHover = FALSE;
        RepaintNow();
    }
}

void CSkinButton::OnMouseMove(UINT nFlags, CPoint point)
{
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    POINT p = {point.x, point.y};
    if (::PtInRect(&client, p))
    {
        if (::GetCapture() != m_hWnd && !(nFlags & MK_LBUTTON))
        {
            m_bHover = TRUE;
            ::SetCapture(m_hWnd);
            if (m_hCursor)
                ::SetCursor(m_hCursor);
            RepaintNow();
        }
    }
    else
    {
        EndHover();
    }
    TrackLeave();
    CButton::OnMouseMove(nFlags, point);
}

void CSkinButton::OnMouseLeave()
{
    EndHover();
    CButton::OnMouseLeave();
}

void CSkinButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bHover)
    {
        m_bHover = TRUE;
        RepaintNow();
    }
    CButton::OnLButtonDown(nFlags, point);
}

void CSkinButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    CButton::OnLButtonUp(nFlags, point);
    EndHover();
}

void CSkinButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    EndHover();
}
