/*
 * Offers up to five choices in a pop-up with a countdown and sends the chosen index to the server.
 * CreateWnd makes the window once, hidden; ShowChoice opens an offer and starts a one-second
 * timer, and OnChoice, which the timer calls with the default at zero, answers and hides the
 * window again. The last choice stays in m_nDefault as the default of the next offer. Drawing goes
 * through Render into a memory bitmap that OnPaint copies, so each change needs Render and then
 * Invalidate.
 */
#include "windows/DlgMultipleScore.h"

#include <algorithm>
#include <cstdio>

using std::max;
using std::min;
#include <objidl.h>
#include <gdiplus.h>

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
// Client coordinates around the words Render draws at 186, 131. Cursor and click both test it, so
// moving the words means moving this too.
const RECT kHotRect = {186, 129, 216, 152};

} // namespace

BEGIN_MESSAGE_MAP(CDlgMultipleScore, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_COMMAND(ID_MULTIPLE_FIRST + 0, OnChoice0)
ON_COMMAND(ID_MULTIPLE_FIRST + 1, OnChoice1)
ON_COMMAND(ID_MULTIPLE_FIRST + 2, OnChoice2)
ON_COMMAND(ID_MULTIPLE_FIRST + 3, OnChoice3)
ON_COMMAND(ID_MULTIPLE_FIRST + 4, OnChoice4)
END_MESSAGE_MAP()

CDlgMultipleScore::CDlgMultipleScore(CWnd* owner)
    : m_bAnswerPending(FALSE), m_pOwner(owner), m_hOldBmp(NULL), m_nSeconds(0), m_nDefault(-1),
      m_crLink(0xB863E0)
{
    m_ptText.x = m_ptText.y = 0;
}

CDlgMultipleScore::~CDlgMultipleScore()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

const RECT& CDlgMultipleScore::LinkHotRect()
{
    return kHotRect;
}

// The size is a placeholder that OnCreate replaces with the theme's. Without WS_VISIBLE the window
// stays hidden until ShowChoice.
BOOL CDlgMultipleScore::CreateWnd()
{
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "MultipleScore", WS_POPUP, 0, 0, 10, 10,
                    m_pOwner ? m_pOwner->GetSafeHwnd() : NULL, NULL);
}

// The theme gives the place in the owner's client area, but a pop-up is placed in screen
// coordinates. ShowChoice asks again each time because the owner may have moved.
RECT CDlgMultipleScore::WindowRect() const
{
    CGameTheme* theme = FrameTheme();
    RECT rc = {0, 0, 0, 0};
    if (theme)
        rc = theme->m_sMultipleScore.m_rcWnd;
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->ClientToScreen(&rc);
    return rc;
}

CString CDlgMultipleScore::MemberAddress() const
{
    CString url = GetLangRscUrl("MahJong");
    if (url.IsEmpty())
        url.LoadString(IDS_MULTIPLIER_URL);
    return url;
}

int CDlgMultipleScore::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
    {
        g_Log.Log("【CDlgMultipleScore::OnCreate】call CWnd::OnCreate() failed");
        return -1;
    }
    CGameTheme* theme = FrameTheme();
    RECT rc = WindowRect();
    MoveWindow(&rc, FALSE);
    if (theme)
    {
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, theme->m_hMultipleScore, 20, RGB(255, 0, 255));
    }
    CClientDC screen(NULL);
    // A failed DC stops the creation. A failed bitmap is only logged: m_hOldBmp then stays null,
    // and Render takes that as nothing to draw into.
    if (!m_memDC.CreateCompatibleDC(&screen))
        return -1;
    if (m_bmp.CreateCompatibleBitmap(&screen, rc.right - rc.left, rc.bottom - rc.top))
        m_hOldBmp = m_memDC.SelectObject(static_cast<HGDIOBJ>(m_bmp.GetSafeHandle()));
    else
        g_Log.Log("CreateCompatibleBitmap Error!");
    for (int i = 0; i < 5; ++i)
    {
        // Buttons start with strip 5, the picture ApplyTheme gives a disabled one, and stay
        // disabled and hidden until an offer enables them.
        RECT b = theme ? theme->m_sMultipleScore.m_rcBtn[i] : RECT{0, 0, 0, 0};
        m_btn[i].Create("", WS_VISIBLE | BS_OWNERDRAW, b, this, ID_MULTIPLE_FIRST + i);
        if (theme && theme->m_hMultiple[5])
            m_btn[i].SetBitmap(theme->m_hMultiple[5], 4, -1, 250, NULL, NULL, 0);
        m_btn[i].EnableWindow(FALSE);
        m_btn[i].ShowWindow(SW_HIDE);
    }
    m_nDefault = -1;
    CString fmt, text;
    fmt.LoadString(IDS_MULTIPLIER_LINK);
    char buf[512];
    // The resource string serves as the format, so it may hold no conversion other than one %s. A
    // longer result is cut to 511 bytes.
    snprintf(buf, sizeof(buf), fmt.IsEmpty() ? "%s" : static_cast<const char*>(fmt),
             static_cast<const char*>(MemberAddress()));
    m_link.Create(buf, WS_CHILD | WS_VISIBLE, CRect(186, 111, 196, 134), this, 0xFFFF);
    ApplyTheme(theme);
    return 0;
}

void CDlgMultipleScore::OnDestroy()
{
    KillTimer(1);
    // The first bitmap goes back before the deletions, since GDI does not delete a bitmap that is
    // selected into a DC.
    if (m_hOldBmp)
    {
        m_memDC.SelectObject(m_hOldBmp);
        m_hOldBmp = NULL;
    }
    m_memDC.DeleteDC();
    m_bmp.DeleteObject();
    CWnd::OnDestroy();
}

void CDlgMultipleScore::ApplyTheme(CGameTheme* theme)
{
    for (int i = 0; i < 5; ++i)
    {
        if (!m_btn[i].GetSafeHwnd() || !theme)
            continue;
        HBITMAP strip = m_btn[i].IsWindowEnabled() ? theme->m_hMultiple[i] : theme->m_hMultiple[5];
        if (strip)
            m_btn[i].SetBitmap(strip, 4, -1, 250, NULL, NULL, 0);
    }
    IFrameServices* fs = GetFrameServices();
    DWORD skin = fs && fs->GetSettings() ? fs->GetSettings()->SkinBack : 0;
    // Read as blue, green, red: 0x00D8FF is a yellow and 0xB863E0 a pink.
    m_crLink = skin != 0 ? 0x00D8FF : 0xB863E0;
    if (m_link.GetSafeHwnd())
    {
        m_link.m_crLink = m_crLink;
        m_link.Invalidate();
    }
    if (m_hWnd && theme)
    {
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, theme->m_hMultipleScore, 20, RGB(255, 0, 255));
    }
}

void CDlgMultipleScore::ShowChoice(int highest, int seconds)
{
    if (m_hWnd == NULL)
        return;
    int raw = highest;
    // The low byte counts, then the range 0 to 4: 258 becomes 2, 7 becomes 4 and -3 becomes 0.
    // Seconds are kept within 1 to 99 because Render draws two digits.
    highest = std::min(std::max(highest % 256, 0), 4);
    int secs = std::min(std::max(seconds, 1), 99);
    if (raw != highest || secs != seconds)
        g_Log.Log("【CDlgMultipleScore::ShowChoice】offer %d, %d s taken as %d, %d s", raw, seconds,
                  highest, secs);
    // An earlier choice stays the default while it is still offered: after 3, an offer up to 2
    // makes the default 2.
    if (m_nDefault == -1 || m_nDefault > highest)
        m_nDefault = highest;
    CGameTheme* theme = FrameTheme();
    for (int i = 0; i <= highest; ++i)
    {
        if (!m_btn[i].GetSafeHwnd())
            continue;
        if (theme && theme->m_hMultiple[i])
            m_btn[i].SetBitmap(theme->m_hMultiple[i], 4, -1, 250, NULL, NULL, 0);
        m_btn[i].EnableWindow(TRUE);
        m_btn[i].ShowWindow(SW_SHOW);
    }
    // Shows the buttons above highest as well. After OnCreate or OnChoice these are disabled, so
    // they are visible but cannot be pressed.
    for (int i = 0; i < 5; ++i)
        if (m_btn[i].GetSafeHwnd())
            m_btn[i].ShowWindow(SW_SHOW);
    m_text.Format("%d", 8);
    if (theme)
        m_ptText = theme->m_sMultipleScore.m_ptText;
    RECT rc = WindowRect();
    MoveWindow(&rc, FALSE);
    ShowWindow(SW_SHOW);
    m_nSeconds = secs;
    // Setting timer 1 again replaces a running one, so a new offer restarts the countdown.
    SetTimer(1, 1000);
    Render();
    Invalidate(FALSE);
}

void CDlgMultipleScore::Send(int index)
{
    IFrameServices* fs = GetFrameServices();
    if (fs == NULL)
        return;
    MultiplierRequest req;
    req.id = 0xB00A;
    req.length = 12;
    req.chair = static_cast<uint32_t>(fs->GetMyChair() & 3);
    req.index = static_cast<uint32_t>(index);
    req.zero = 0;
    fs->SendToServer(reinterpret_cast<const MessageHeader*>(&req));
}

void CDlgMultipleScore::OnChoice(int index)
{
    // Clearing the flag after sending limits an offer to one answer. Without the flag the window
    // still closes, but nothing is sent.
    if (m_bAnswerPending)
    {
        Send(index);
        m_bAnswerPending = FALSE;
    }
    for (int i = 0; i < 5; ++i)
        if (m_btn[i].GetSafeHwnd())
        {
            m_btn[i].ShowWindow(SW_HIDE);
            m_btn[i].EnableWindow(FALSE);
        }
    m_nDefault = index;
    IFrameServices* fs = GetFrameServices();
    HWND main = fs ? fs->GetMainWindow() : NULL;
    // Brings a minimised main window back without taking the focus from another program.
    if (main && ::IsIconic(main))
        ::ShowWindow(main, SW_SHOWNOACTIVATE);
    if (m_hWnd)
    {
        ShowWindow(SW_HIDE);
        KillTimer(1);
    }
}

// Sends the default as it stands, without testing or clearing m_bAnswerPending and without hiding
// the window. Before the first ShowChoice that default is -1.
void CDlgMultipleScore::SendChoice()
{
    Send(m_nDefault);
}

void CDlgMultipleScore::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != 1)
        return;
    // The first test keeps a finished countdown from going below zero or answering again.
    if (m_nSeconds > 0 && --m_nSeconds == 0)
    {
        KillTimer(1);
        OnChoice(m_nDefault);
    }
    Render();
    Invalidate(FALSE);
}

void CDlgMultipleScore::Render()
{
    if (m_memDC.GetSafeHdc() == NULL || m_hOldBmp == NULL)
        return;
    CGameTheme* theme = FrameTheme();
    if (theme == NULL)
        return;
    HDC dc = m_memDC.GetSafeHdc();
    // The theme's shared DC is the animation's too: held while it is used.
    CAnimTableLock hold(FrameAnimTable());
    const SIZE back = BitmapSize(theme->m_hMultipleScore);
    theme->BltBitmap(dc, 0, 0, back.cx, back.cy, theme->m_hMultipleScore, 0, 0, SRCCOPY);
    ::SetBkMode(dc, TRANSPARENT);
    // The countdown, in this window's own pixels: the tens digit at the rectangle's left
    // edge, the units digit at its right edge, each of the rectangle's size.
    const RECT digits = theme->m_sMultipleScore.m_rcCountdown;
    // 25 seconds draw a 2 at the left edge and a 5 starting at the right edge, so the pair covers
    // twice the rectangle's width.
    const int dw = digits.right - digits.left, dh = digits.bottom - digits.top;
    DrawDigit(theme, dc, m_nSeconds / 10, digits.left, digits.top, dw, dh);
    DrawDigit(theme, dc, m_nSeconds % 10, digits.right, digits.top, dw, dh);
    // The marker on the default choice.
    if (m_nDefault >= 0 && m_nDefault <= 4 && m_btn[m_nDefault].GetSafeHwnd() &&
        theme->m_pSelectMutil)
    {
        CRect b;
        m_btn[m_nDefault].GetWindowRect(&b);
        ScreenToClient(&b);
        const RECT mark = theme->m_sMultipleScore.m_rcMarkOffset;
        // The marker sits above the button with 2 pixels of overlap: a button top of 60 and a
        // height of 12 give 50.
        int x = b.left + mark.left, y = b.top - (mark.bottom - mark.top) + 2;
        // The block ends the GDI+ object, which flushes its drawing before plain GDI uses the same
        // DC again.
        Gdiplus::Graphics g(dc);
        g.DrawImage(theme->m_pSelectMutil, x, y,
                    static_cast<INT>(theme->m_pSelectMutil->GetWidth()),
                    static_cast<INT>(theme->m_pSelectMutil->GetHeight()));
    }
    HGDIOBJ old = theme->m_hFontSmall ? ::SelectObject(dc, theme->m_hFontSmall) : NULL;
    DrawCell(dc, m_text, m_ptText.x, m_ptText.y - 3, 60, 16, m_crLink, DT_LEFT);
    if (old)
        ::SelectObject(dc, old);
    old = theme->m_hFont ? ::SelectObject(dc, theme->m_hFont) : NULL;
    DrawCell(dc, "这里", 186, 131, 40, 18, m_crLink, DT_LEFT);
    if (old)
        ::SelectObject(dc, old);
}

void CDlgMultipleScore::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // The window has no WS_CLIPCHILDREN style, so visible buttons are cut out of the copy;
    // otherwise the background would paint over them.
    for (int i = 0; i < 5; ++i)
        if (m_btn[i].GetSafeHwnd() && m_btn[i].IsWindowVisible())
        {
            CRect b;
            m_btn[i].GetWindowRect(&b);
            ScreenToClient(&b);
            dc.ExcludeClipRect(&b);
        }
    if (m_memDC.GetSafeHdc())
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), &m_memDC, 0, 0, SRCCOPY);
}

BOOL CDlgMultipleScore::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    POINT p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    if (::PtInRect(&kHotRect, p))
    {
        ::SetCursor(::LoadCursor(NULL, IDC_HAND));
        // TRUE ends the handling; the default would put the class cursor back.
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CDlgMultipleScore::OnLButtonDown(UINT, CPoint point)
{
    if (::PtInRect(&kHotRect, point))
        OpenUrl(MemberAddress(), GetFrameServices() ? GetFrameServices()->GetMainWindow() : NULL,
                SW_HIDE);
}

// The close request is passed to the owner, and as the base handler is not called, this window
// itself stays.
void CDlgMultipleScore::OnClose()
{
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(WM_CLOSE);
}
