/*
 * Draws a button from a strip of equal frames side by side, either a bitmap with magenta as its
 * see-through colour or a GDI+ image with alpha. SetBitmap or SetImage needs an existing window;
 * it cuts the strip, shapes and sizes the window and starts the animation timer, after which
 * SetStateFrames can give each state its own run of frames. The timer advances m_nCounter, and
 * DrawItem turns state and counter into a frame. The mouse handlers keep m_bHover and the mouse
 * capture in step. Strip, image and font are not freed here and must outlive their use.
 */
#include "windows/skin/SkinButton.h"

#include <objidl.h>
#include <gdiplus.h>

#include <string.h>

#include "core/image/HMMemBitmap.h"
#include "core/text/Log.h"
#include "table/FrameServices.h"
#include "table/ImageDraw.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace
{
const COLORREF kKey = RGB(255, 0, 255);
const UINT_PTR kAnimTimer = 1;
SkinButtonVersionSource g_versionSource = NULL;
int g_win9x = -1; // -1 until the version is read

BOOL SystemVersion(OSVERSIONINFOA* version)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return ::GetVersionExA(version);
#pragma GCC diagnostic pop
}
} // namespace

void SetSkinButtonVersionSource(SkinButtonVersionSource source)
{
    g_versionSource = source;
    g_win9x = -1;
}

BOOL SkinButtonsDrawLikeWin9x()
{
    if (g_win9x < 0)
    {
        OSVERSIONINFOA version;
        memset(&version, 0, sizeof(version));
        version.dwOSVersionInfoSize = sizeof(version);
        BOOL read = g_versionSource ? g_versionSource(&version) : SystemVersion(&version);
        // Version 4.0 is Windows 95 and 4.10 is Windows 98; 4.90 is not counted, and a version
        // that cannot be read gives 0 as well.
        g_win9x = read && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
                          version.dwMajorVersion == 4 &&
                          (version.dwMinorVersion == 0 || version.dwMinorVersion == 10)
                      ? 1
                      : 0;
    }
    return g_win9x == 1;
}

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
END_MESSAGE_MAP()

CSkinButton::CSkinButton()
    : m_nTimerPeriod(0), m_nCounter(0), m_hStrip(NULL), m_nFrames(0), m_nFrameW(0), m_nFrameH(0),
      m_hCursor(NULL), m_hRegion(NULL), m_bHover(FALSE), m_hFont(NULL), m_crText(0), m_pImage(NULL),
      m_hMemDC(NULL), m_pMemStrip(NULL)
{
    memset(m_first, 0, sizeof(m_first));
    memset(m_count, 0, sizeof(m_count));
    m_szText[0] = 0;
    // GetWindowRgn fills an existing region, so ExcludeFromClip needs one to hand.
    m_clipRgn.CreateRectRgn(0, 0, 0, 0);
}

CSkinButton::~CSkinButton()
{
    if (m_hMemDC)
        ::DeleteDC(m_hMemDC);
    DropMemStrip();
}

// The copy belongs to the current strip; kept over a change, it would go on showing the old
// picture.
void CSkinButton::DropMemStrip()
{
    delete m_pMemStrip;
    m_pMemStrip = NULL;
}

int CSkinButton::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CButton::OnCreate(lpCreateStruct) == -1)
        return -1;
    // PreSubclassWindow may have made the DC already; the test keeps it to one. Without a DC the
    // window's creation fails.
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

// Shapes the window and sets its size to one frame. A regionFrame within the strip asks for the
// bitmap's outline, an image gets rounded corners, and otherwise the region is removed. m_nFrameW,
// m_nFrameH and m_nFrames must be set before.
void CSkinButton::Resize(int regionFrame)
{
    if (m_hStrip && regionFrame >= 0 && regionFrame < m_nFrames)
    {
        // The first frame's pixels that are not magenta.
        HRGN all = CreateRgnFromBitmap(m_hStrip, kKey);
        // The region of the whole strip is cut down to the first frame's rectangle; if none could
        // be made, the plain rectangle stays.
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

// Returns 1 when the strip is in use, else 0. A NULL or unusable strip leaves the button without a
// picture, and DrawItem then draws nothing.
int CSkinButton::SetBitmap(HBITMAP strip, int frames, int regionFrame, int periodMs, LPCSTR text,
                           HFONT font, COLORREF textColour)
{
    if (!m_hWnd)
        return 0;
    m_pImage = NULL;
    DropMemStrip();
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
    // frames is tested before the division. A strip 240 wide with 4 frames gives 60 each; one 10
    // wide with 12 frames gives 0 and is refused.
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
        // Four frames map one to one to the states normal, hover, pressed and disabled. With
        // another number each state gets first 0 and count 0, which makes DrawItem hold frame 0
        // until SetStateFrames or SetStateFrame assigns runs.
        m_first[i] = frames == 4 ? i : 0;
        m_count[i] = frames == 4 ? 1 : 0;
    }
    Resize(regionFrame);
    RestartTimer(periodMs);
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
    int set = SetImageOfSize(image, w, h, frames, periodMs);
    (void)textPos;
    (void)a;
    (void)b;
    (void)c;
    return set;
}

// Cuts the strip as SetBitmap does, but with the size handed in. Image and strip exclude each
// other: setting one clears the other.
int CSkinButton::SetImageOfSize(Gdiplus::Image* image, UINT w, UINT h, int frames, int periodMs)
{
    m_hStrip = NULL;
    DropMemStrip();
    m_pImage = image;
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
    RestartTimer(periodMs);
    RepaintNow();
    return 1;
}

// Does not repaint; the new text appears with the next draw.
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
    // The four runs are checked before one is stored, so a bad run changes nothing. With 8 frames,
    // first 6 and count 3 would reach 9 and is refused.
    for (int i = 0; i < 4; ++i)
        if (first[i] < 0 || count[i] < 1 || first[i] + count[i] > m_nFrames)
            return;
    for (int i = 0; i < 4; ++i)
    {
        m_first[i] = first[i];
        m_count[i] = count[i];
    }
}

void CSkinButton::SetStateFrame(int state, int first, int count)
{
    if (!m_hStrip && !m_pImage)
        return;
    if (state < 0 || state > 3 || first < 0 || count < 1 || first + count > m_nFrames)
        return;
    m_first[state] = first;
    m_count[state] = count;
}

// Takes the button's shape out of the parent's clip region, so the parent's painting leaves the
// button alone. dc has to use the parent's client coordinates.
void CSkinButton::ExcludeFromClip(CDC* dc)
{
    if (!dc || !m_hWnd || !::IsWindowVisible(m_hWnd))
        return;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::MapWindowPoints(NULL, parent, (POINT*)&r, 2);
    // The region comes back relative to the window's own corner, hence the shift to its place in
    // the parent below.
    if (::GetWindowRgn(m_hWnd, (HRGN)m_clipRgn.GetSafeHandle()) == ERROR)
        return; // no window region: nothing to take out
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
    // OnTimer lets the counter run on; it is wrapped here. A state with first 4 and count 3 shows
    // frames 4, 5, 6 and then 4 again.
    if (m_nCounter >= m_count[state])
        m_nCounter = 0;
    int frame = m_first[state] + m_nCounter;
    HDC dc = dis->hDC;
    int x = dis->rcItem.left, y = dis->rcItem.top;
    if (m_hStrip)
    {
        DrawStripFrame(dc, frame, x, y);
    }
    else
    {
        // The table under the button first, then the picture over it with its alpha.
        RECT r;
        ::GetWindowRect(m_hWnd, &r);
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
            ::MapWindowPoints(NULL, parent, (POINT*)&r, 2);
        IFrameServices* services = GetFrameServices();
        // The background is copied just for a direct child of the main window, in whose client
        // coordinates r now is.
        if (services && parent && parent == services->GetMainWindow())
            services->CopyTableBackground(dc, r);
        Graphics graphics(dc);
        graphics.SetPageUnit(UnitPixel);
        // A picture made as a bitmap (the theme's are) gives its frame from a copy of that
        // frame, as the theme's strips do (GDI+ would prepare the whole strip at every tick).
        if (m_pImage->GetType() == ImageTypeBitmap)
            DrawImagePart(&graphics, static_cast<Gdiplus::Bitmap*>(m_pImage), x, y,
                          frame * m_nFrameW, 0, m_nFrameW, m_nFrameH);
        else
            graphics.DrawImage(m_pImage, Rect(x, y, m_nFrameW, m_nFrameH), frame * m_nFrameW, 0,
                               m_nFrameW, m_nFrameH, UnitPixel);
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

void CSkinButton::DrawStripFrame(HDC dc, int frame, int x, int y)
{
    if (SkinButtonsDrawLikeWin9x())
    {
        // The system's transparent blit is not there to be trusted: the strip goes through a
        // memory bitmap that leaves its magenta pixels out itself.
        if (!m_pMemStrip)
        {
            m_pMemStrip = new CHMMemBitmap();
            if (!m_pMemStrip->CreateFromBitmap(m_hStrip))
            {
                g_Log.Log("【CSkinButton::DrawItem】the strip cannot be copied: not drawn");
                // Dropped so that the next draw tries the copy again instead of using an empty
                // one.
                DropMemStrip();
                return;
            }
            m_pMemStrip->SetTransparentColor(kKey);
        }
        RECT source = {frame * m_nFrameW, 0, (frame + 1) * m_nFrameW, m_nFrameH};
        m_pMemStrip->DrawTransparent(dc, &source, x, y);
        return;
    }
    // The strip is taken out of the DC again after the blit, because a bitmap can be selected into
    // one DC at a time.
    HDC mem = m_hMemDC ? m_hMemDC : ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, m_hStrip);
    ::TransparentBlt(dc, x, y, m_nFrameW, m_nFrameH, mem, frame * m_nFrameW, 0, m_nFrameW,
                     m_nFrameH, kKey);
    ::SelectObject(mem, old);
    if (mem != m_hMemDC)
        ::DeleteDC(mem);
}

// Reports the background as done, so a redraw does not flash the erase colour before the picture.
BOOL CSkinButton::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CSkinButton::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kAnimTimer)
    {
        // Every tick moves the state's frames on and draws the button again (a state of one
        // frame is drawn again as it stands).
        ++m_nCounter;
        RepaintNow();
    }
    CButton::OnTimer(nIDEvent);
}

// m_nTimerPeriod is non-zero just while a timer runs, which OnDestroy relies on. A period of 0 or
// less stops the animation.
void CSkinButton::RestartTimer(int periodMs)
{
    if (m_nTimerPeriod)
    {
        ::KillTimer(m_hWnd, kAnimTimer);
        m_nTimerPeriod = 0;
    }
    if (periodMs > 0 && ::SetTimer(m_hWnd, kAnimTimer, (UINT)periodMs, NULL))
        m_nTimerPeriod = (UINT)periodMs;
}

// Tracking ends once it has reported the leave, so OnMouseMove asks for it again with each move.
void CSkinButton::TrackLeave()
{
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE | TME_HOVER, m_hWnd, 1};
    ::TrackMouseEvent(&tme);
}

// The capture brings moves outside the button to OnMouseMove, which can then end the hover state.
void CSkinButton::StartHover()
{
    m_bHover = TRUE;
    ::SetCapture(m_hWnd);
    if (m_hCursor)
        ::SetCursor(m_hCursor);
    RepaintNow();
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
        // A pointer dragged in with the left button down starts no hover.
        if (::GetCapture() != m_hWnd && !(nFlags & MK_LBUTTON))
            StartHover();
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
    // A press can come without a move before it, for example when the button appears under the
    // pointer.
    if (!m_bHover)
        StartHover();
    CButton::OnLButtonDown(nFlags, point);
}

void CSkinButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The base goes first: giving up the capture earlier would cancel the press before the click
    // is reported.
    CButton::OnLButtonUp(nFlags, point);
    EndHover();
}

void CSkinButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    EndHover();
}
