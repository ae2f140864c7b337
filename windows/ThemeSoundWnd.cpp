/*
 * Shows a paged, scrolling list of phrases and sends the clicked one to the server. Page, hover,
 * scroll and skin changes all go through DrawList, which redraws the list into the memory image;
 * OnPaint copies that image around the child controls. m_shown holds the phrase ids of the current
 * page, and scroll position plus row is the index into it for both drawing and hit testing. The
 * history is read from the profile in OnCreate, grows with each phrase sent and is written back in
 * OnDestroy.
 */
#include "windows/ThemeSoundWnd.h"

#include <algorithm>

#include "core/text/Log.h"
#include "rules/MahJongObj.h"
#include "rules/MahJongPlayer.h"
#include "table/FrameServices.h"
#include "net/LaunchInfo.h"
#include "table/GameSound.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableGame.h"
#include "table/TableView.h"
#include "table/WidgetSupport.h"
#include "windows/skin/SkinButton.h"
#include "windows/skin/SkinScrollBar.h"

namespace
{
const UINT kScrollId = 147;
const COLORREF kMagenta = RGB(255, 0, 255);

} // namespace

BEGIN_MESSAGE_MAP(CThemeSoundWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_MESSAGE(WM_SKINSCROLL, OnScrollPos)
END_MESSAGE_MAP()

CThemeSoundWnd::CThemeSoundWnd(CMainFrame* owner)
    : m_pOwner(owner), m_pSwitch(NULL), m_bSwitchOn(FALSE), m_pScroll(NULL), m_nPageLines(1),
      m_hLineDC(NULL), m_hOldFont(NULL), m_nWidth(0), m_nHeight(0), m_nLineWidth(0),
      m_nLineHeight(0), m_nHover(-1), m_nPage(0)
{
    for (CSkinButton*& b : m_pPages)
        b = NULL;
}

CThemeSoundWnd::~CThemeSoundWnd()
{
    // Destroyed before the controls are deleted, so OnDestroy can still save the history and the
    // child windows are gone before their objects.
    if (m_hWnd)
        DestroyWindow();
    for (CSkinButton*& b : m_pPages)
    {
        delete b;
        b = NULL;
    }
    delete m_pSwitch;
    delete m_pScroll;
}

COLORREF CThemeSoundWnd::TextColour() const
{
    switch (FrameSkinBack())
    {
    case 0: return RGB(190, 160, 209);
    case 1: return RGB(185, 221, 244);
    case 2: return RGB(120, 172, 95);
    // Any style number outside 0 to 2 ends here.
    default: return RGB(233, 221, 188);
    }
}

int CThemeSoundWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
    {
        g_Log.Log("【CThemeSoundWnd::OnCreate】call CWnd::OnCreate() failed");
        return -1;
    }
    CGameTheme* theme = FrameTheme();
    // Returning -1 makes the window's creation fail. The sizes below are all taken from the theme,
    // so nothing can be laid out without these pictures.
    if (!theme || !theme->m_hThemeSoundWnd || !theme->m_hThemeSoundLine[0])
        return -1;
    SIZE wnd = BitmapSize(theme->m_hThemeSoundWnd);
    m_nWidth = wnd.cx;
    m_nHeight = wnd.cy;
    m_nLineHeight = BitmapSize(theme->m_hThemeSoundLine[0]).cy;
    const RECT& inner = theme->m_sThemeSound.m_rcInnerWnd;
    m_nLineWidth = inner.right - inner.left;
    // The line height is a divisor here and in HitTest and the loop step in DrawList; at zero the
    // one would divide by zero and the other would never end.
    if (m_nLineHeight <= 0 || m_nWidth <= 0 || m_nHeight <= 0)
        return -1;
    // Sets the size only; the position comes from Place when the window is shown.
    SetWindowPos(NULL, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    HDC screen = ::GetDC(NULL);
    // This second device context holds a line or selection bitmap while DrawList copies from it.
    // The screen's own is needed only as a model and is released at once.
    m_hLineDC = CreateCompatibleDC(screen);
    ::ReleaseDC(NULL, screen);
    if (!m_hLineDC || !m_image.Make(m_nWidth, m_nHeight))
        return -1;
    SetBkMode(m_image.dc, TRANSPARENT);
    SetTextColor(m_image.dc, TextColour());
    // The image's first font is kept, because OnDestroy must select it back before the image is
    // freed.
    m_hOldFont = SelectObject(m_image.dc, theme->m_hFont);

    // Loaded before the scroll bar is made, which takes its range from the phrase count.
    m_book.Load(SoundThemeFile(0));

    // Counts whole rows only: an inner height of 250 with lines of 40 gives 6, though DrawList
    // also paints the cut-off seventh.
    m_nPageLines = (inner.bottom - inner.top) / m_nLineHeight;
    m_pScroll = new CSkinScrollBar(TRUE);
    m_pScroll->Create(this, theme->m_sThemeSound.m_rcScrollBar, kScrollId);
    m_pScroll->SetScrollSize(m_nPageLines, m_book.GetCount());

    {
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, theme->m_hThemeSoundWnd, 20, kMagenta);
    }

    for (int i = 0; i < 7; ++i)
    {
        m_pPages[i] = new CSkinButton();
        POINT at = theme->m_sThemeSound.m_ptBtn[i];
        SIZE size = BitmapSize(theme->m_hThemeSoundBtn[i]);
        // The picture holds two frames side by side, so a button is half its width, and at least
        // one pixel. The 1L matches the LONG members of SIZE, as std::max needs both arguments of
        // one type.
        CRect rect(at.x, at.y, at.x + std::max(1L, size.cx / 2), at.y + std::max(1L, size.cy));
        m_pPages[i]->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this,
                            PHRASE_PAGE_FIRST + i);
    }
    m_pSwitch = new CSkinButton();
    SIZE sw = BitmapSize(theme->m_hChatSwitch);
    // One of eight frames wide and 14 pixels from the right edge: in a window 320 wide, a strip of
    // 160 gives a button of 20 at x = 286.
    POINT swAt = {m_nWidth - std::max(1L, sw.cx / 8) - 14, 8};
    m_pSwitch->Create(
        "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
        CRect(swAt.x, swAt.y, swAt.x + std::max(1L, sw.cx / 8), swAt.y + std::max(1L, sw.cy)), this,
        PHRASE_SWITCH_ID);
    ApplyButtonSkins(theme);

    IFrameServices* frame = GetFrameServices();
    if (frame)
        m_book.LoadHistory(frame->GetProfileString("", "History", ""));
    return 0;
}

void CThemeSoundWnd::ApplyButtonSkins(CGameTheme* theme)
{
    if (!theme)
        return;
    for (int i = 0; i < 7; ++i)
        if (m_pPages[i] && m_pPages[i]->GetSafeHwnd())
        {
            m_pPages[i]->SetBitmap(theme->m_hThemeSoundBtn[i], 2, -1, 0, NULL, NULL, 0);
            int frame = (m_nPage == PHRASE_PAGE_FIRST + (UINT)i) ? 1 : 0;
            // All four button states get the same frame, 1 for the selected page and 0 for the
            // rest, so the picture tells the selection and not the mouse state.
            for (int state = 0; state < 4; ++state)
                m_pPages[i]->SetStateFrame(state, frame, 1);
        }
    if (m_pSwitch && m_pSwitch->GetSafeHwnd())
    {
        m_pSwitch->SetBitmap(theme->m_hChatSwitch, 8, -1, 250, NULL, NULL, 0);
        for (int state = 0; state < 4; ++state)
            m_pSwitch->SetStateFrame(state, m_bSwitchOn ? 4 : 0, 4);
    }
    if (m_pScroll && m_pScroll->GetSafeHwnd())
        m_pScroll->Redraw();
}

void CThemeSoundWnd::OnDestroy()
{
    IFrameServices* frame = GetFrameServices();
    if (frame)
        frame->WriteProfileString("", "History", m_book.SaveHistory().c_str());
    // The theme's font is taken out before the image is freed, so it does not stay selected in a
    // device context that is going away.
    if (m_image.dc && m_hOldFont)
        SelectObject(m_image.dc, m_hOldFont);
    m_image.Free();
    if (m_hLineDC)
        DeleteDC(m_hLineDC);
    m_hLineDC = NULL;
    CWnd::OnDestroy();
}

int CThemeSoundWnd::GetScrollPos() const
{
    return m_pScroll ? m_pScroll->GetPos() : 0;
}

void CThemeSoundWnd::ShowBelowButton()
{
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = FrameTheme();
    HWND main = frame ? frame->GetMainWindow() : NULL;
    if (!m_hWnd || !theme || !main || !::IsWindowVisible(main))
        return;
    m_nHover = -1;
    // Page 0 means that no page was chosen yet, so the first opening shows the full list.
    if (m_nPage == 0)
        SelectPage(PHRASE_PAGE_ALL);
    else if (m_nPage == PHRASE_PAGE_HISTORY)
    {
        // SelectPage ignores the page already selected; clearing the number first makes it run, so
        // phrases sent since the last opening appear.
        m_nPage = 0;
        SelectPage(PHRASE_PAGE_HISTORY);
    }
    Place();
    SetWindowPos(NULL, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CThemeSoundWnd::Place()
{
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = FrameTheme();
    HWND main = frame ? frame->GetMainWindow() : NULL;
    if (!m_hWnd || !theme || !main)
        return;
    POINT at = theme->m_sThemeSound.m_ptWnd;
    ::ClientToScreen(main, &at);
    // The smaller main window needs the list 130 pixels further left.
    if (frame->IsMainWndSmall())
        at.x -= 130;
    SetWindowPos(NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CThemeSoundWnd::Hide()
{
    // While the switch is on the window stays open, whoever asks it to hide.
    if (m_hWnd && !m_bSwitchOn)
        ShowWindow(SW_HIDE);
}

void CThemeSoundWnd::SetSkin(CGameTheme* theme)
{
    ApplyButtonSkins(theme);
    // The colour is stored in the image's device context, so it must be changed before DrawList
    // writes the text again.
    if (m_image.dc)
        SetTextColor(m_image.dc, TextColour());
    DrawList();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThemeSoundWnd::SelectPage(UINT page)
{
    if (page < PHRASE_PAGE_FIRST || page > PHRASE_PAGE_HISTORY || page == m_nPage)
        return;
    UINT previous = m_nPage;
    m_nPage = page;
    // Updates the button that loses the selection and the one that gains it. On the first call
    // previous is 0, which the range test skips.
    for (UINT id : {previous, page})
        if (id >= PHRASE_PAGE_FIRST && id <= PHRASE_PAGE_HISTORY &&
            m_pPages[id - PHRASE_PAGE_FIRST])
        {
            CSkinButton* b = m_pPages[id - PHRASE_PAGE_FIRST];
            for (int state = 0; state < 4; ++state)
                b->SetStateFrame(state, id == page ? 1 : 0, 1);
            if (b->GetSafeHwnd())
                b->Invalidate(FALSE);
        }
    m_shown = m_book.PageIds(page);
    if (m_pScroll)
        m_pScroll->SetScrollSize(m_nPageLines, (int)m_shown.size());
    // The hover is an index into the old page's list and would mark an unrelated phrase in the new
    // one.
    m_nHover = -1;
    DrawList();
    if (m_hWnd)
        RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CThemeSoundWnd::DrawList()
{
    CGameTheme* theme = FrameTheme();
    if (!m_image.dc || !theme)
        return;
    const RECT& inner = theme->m_sThemeSound.m_rcInnerWnd;
    const RECT& select = theme->m_sThemeSound.m_rcSelect;
    int index = GetScrollPos();
    // Runs 20 pixels past the inner bottom so that a partly visible last row is painted; the
    // window picture drawn at the end covers what spills over.
    for (int y = inner.top; y < inner.bottom + 20; y += m_nLineHeight, ++index)
    {
        if (HBITMAP line = theme->m_hThemeSoundLine[index % 2])
        {
            HGDIOBJ old = SelectObject(m_hLineDC, line);
            BitBlt(m_image.dc, inner.left, y, m_nLineWidth, m_nLineHeight, m_hLineDC, 0, 0, SRCCOPY);
            SelectObject(m_hLineDC, old);
        }
        // Rows after the last phrase still get their stripe, which wipes what an earlier page or
        // position left there.
        if (index >= (int)m_shown.size())
            continue;
        if (index == m_nHover && theme->m_hThemeSoundSelect)
        {
            HGDIOBJ old = SelectObject(m_hLineDC, theme->m_hThemeSoundSelect);
            BitBlt(m_image.dc, inner.left + select.left, y + select.top, select.right - select.left,
                   select.bottom - select.top, m_hLineDC, 0, 0, SRCCOPY);
            SelectObject(m_hLineDC, old);
        }
        std::string text = m_book.GetText(m_shown[index]);
        RECT r = {select.right + inner.left + 10, y + 20, inner.right, y + m_nLineHeight - 20};
        DrawTextA(m_image.dc, text.c_str(), (int)text.size(), &r, DT_SINGLELINE | DT_VCENTER);
    }
    // Drawn last over the whole image, with magenta as the transparent colour, so the list shows
    // only through the picture's magenta parts.
    theme->TransparentBltBitmap(m_image.dc, 0, 0, m_nWidth, m_nHeight, theme->m_hThemeSoundWnd, 0,
                                0, kMagenta);
}

void CThemeSoundWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // The children's areas are cut out of the clip region, so copying the image does not paint
    // over them and make them flicker.
    for (CSkinButton* b : m_pPages)
        if (b && b->GetSafeHwnd())
            b->ExcludeFromClip(CDC::FromHandle(dc));
    if (m_pSwitch && m_pSwitch->GetSafeHwnd())
        m_pSwitch->ExcludeFromClip(CDC::FromHandle(dc));
    if (m_pScroll && m_pScroll->GetSafeHwnd())
    {
        CRect r;
        m_pScroll->GetWindowRect(&r);
        ScreenToClient(&r);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_image.dc)
            BitBlt(dc, 0, 0, m_nWidth, m_nHeight, m_image.dc, 0, 0, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL CThemeSoundWnd::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, since OnPaint covers the window and a separate erase would
    // flicker.
    return TRUE;
}

int CThemeSoundWnd::HitTest(CPoint point) const
{
    CGameTheme* theme = FrameTheme();
    if (!theme || m_nLineHeight <= 0)
        return -1;
    const RECT& inner = theme->m_sThemeSound.m_rcInnerWnd;
    if (!PtInRect(&inner, point))
        return -1;
    // At scroll position 4 with lines of 40, a point 90 pixels below the inner top is row 2 and so
    // index 6. An index past the list's end gives -1.
    int index = GetScrollPos() + (point.y - inner.top) / m_nLineHeight;
    return index < (int)m_shown.size() ? index : -1;
}

void CThemeSoundWnd::OnMouseMove(UINT, CPoint point)
{
    int hover = HitTest(point);
    // DrawList repaints the entire list, so it runs only when the mouse reaches another row.
    if (hover != m_nHover)
    {
        m_nHover = hover;
        DrawList();
        Invalidate(FALSE);
    }
}

BOOL CThemeSoundWnd::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_pScroll)
        return TRUE;
    int notches = delta / WHEEL_DELTA;
    int step = m_nPage == PHRASE_PAGE_ALL ? 3 : 1;
    // Turning the wheel forward gives a positive delta and moves towards the start: one notch of
    // 120 at position 10 on the full list leads to 7, on other pages to 9.
    m_pScroll->SetPos(GetScrollPos() - notches * step, TRUE); // kept within the range
    DrawList();
    Invalidate(FALSE);
    return TRUE;
}

LRESULT CThemeSoundWnd::OnScrollPos(WPARAM, LPARAM)
{
    // The message's arguments are not needed, as DrawList asks the scroll bar for its position.
    DrawList();
    Invalidate(FALSE);
    return 0;
}

BOOL CThemeSoundWnd::SendPhrase(int id)
{
    IFrameServices* frame = GetFrameServices();
    ITableGame* game = frame ? frame->GetTableGame() : NULL;
    // FALSE means there is no game to send from; TRUE only says that the message was handed to the
    // frame. Without a model or player the message carries 0 for wordA.
    if (!game)
        return FALSE;
    int chair = game->GetLocalChair();
    int wordA = 0;
    CMahJongObj* model = game->GetModel();
    CMahJongPlayer* player = model ? model->GetPlayer(chair) : NULL;
    if (player)
        wordA = player->m_nUserWordA;
    SeatEffectMessage message = BuildSeatEffectMessage(chair, g_LaunchInfo.userName, wordA, id);
    frame->SendToServer((const MessageHeader*)&message);
    return TRUE;
}

void CThemeSoundWnd::OnLButtonDown(UINT, CPoint point)
{
    int index = HitTest(point);
    if (index >= 0)
    {
        int id = m_shown[index];
        // Only a phrase that was handed over enters the history.
        if (SendPhrase(id))
            m_book.AddToHistory(id);
    }
    // A click beside the phrases closes the list as well, unless the switch holds it open.
    Hide();
}

void CThemeSoundWnd::OnRButtonDown(UINT, CPoint)
{
    Hide();
}

BOOL CThemeSoundWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    if (id >= PHRASE_PAGE_FIRST && id <= PHRASE_PAGE_HISTORY)
    {
        SelectPage(id);
        return TRUE;
    }
    if (id == PHRASE_SWITCH_ID)
    {
        // The switch does not show or hide anything itself; Hide reads the flag the next time it
        // is called.
        m_bSwitchOn = !m_bSwitchOn;
        if (m_pSwitch)
        {
            for (int state = 0; state < 4; ++state)
                m_pSwitch->SetStateFrame(state, m_bSwitchOn ? 4 : 0, 4);
            m_pSwitch->Invalidate(FALSE);
        }
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}
