/*
 * Shows how a hand ended and counts down to the ready command. ShowResult is the way in: it copies
 * the message into m_info, picks the winner, collects the scoring items, places the tiles and
 * works out the total, then starts the timer and has Render draw the stored values. A new theme
 * passes through BuildSurface, LayOut and Render in that order, so that surface and tile places
 * are ready before drawing. Advertising runs beside this: SetAdInfo stores a record, and ShowAd
 * joins it with the winner of the latest result and hands the page to a separate thread.
 */
#include "windows/ResultWnd.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/text/Log.h"
#include "net/MahJongSocket.h"
#include "res/resource.h"
#include "rules/MahJongPlayer.h"
#include "table/MahjongClient.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "windows/WindowDrawing.h"

namespace
{

// Dword positions of the result record.

const COLORREF kGold = 0x00D8FF;
// A COLORREF holds red in its lowest byte: 0x00BFFF is red 255, green 191, blue 0.
const COLORREF kOrange = 0x00BFFF;

// text colours the names and outcomes that are not highlighted in gold; fan colours the names of
// the scoring items.
struct SkinColours
{
    COLORREF text;
    COLORREF fan;
};

SkinColours ColoursFor(DWORD skin)
{
    switch (skin)
    {
    case 0: return {0xFBC2F6, 0xCB6CAC};
    case 1: return {0xE1CB84, 0xD4A845};
    case 2: return {0xABE6C0, 0x5FAC78};
    // Skin 3 ends here, and so does a number outside the known range.
    default: return {0x96F0FF, 0x53B4E4};
    }
}

DWORD CALLBACK AdThread(LPVOID param);
// Atomic because it is set on one thread and read on the advertising thread.
std::atomic<ResultAdHook> g_adHook{nullptr};

// What one advertising thread needs. The page is copied in because ShowAd deletes its request
// without waiting for the thread. The host belongs to the window and is not freed with the job.
struct AdJob
{
    CHMAdCtrl* host;
    char page[256];
};

DWORD CALLBACK AdThread(LPVOID param)
{
    AdJob* job = static_cast<AdJob*>(param);
    try
    {
        // Loaded once into a local, so that a hook removed at this moment cannot turn NULL between
        // the test and the call.
        if (ResultAdHook hook = g_adHook.load())
            hook(job->page);
        job->host->Method9(0, job->page, "", "", 0, 0);
    }
    catch (...)
    {
        // Whatever the control throws ends here: the table goes on without the advert.
    }
    // The thread owns the job once it runs, and both the normal path and the caught exception come
    // through here.
    delete job;
    return 1;
}

} // namespace

ResultAdHook SetResultAdHook(ResultAdHook hook)
{
    // The swap is one atomic step, and the returned hook lets the caller put the earlier one back.
    return g_adHook.exchange(hook);
}

BEGIN_MESSAGE_MAP(CResultWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_NCHITTEST()
ON_COMMAND(ID_RESULT_START, OnStartButton)
ON_MESSAGE(WM_RESULT_SOCKET_RELAY, OnSocketRelay)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CResultWnd::CResultWnd(CWnd* owner)
    : m_pOwner(owner), m_hOldBmp(NULL), m_nCountdown(0), m_bTimer(FALSE), m_nAdSize(0),
      m_bFirstAdShown(FALSE), m_nWinner(-1), m_nTotal(0), m_bMeantShown(FALSE),
      m_bFollowingOwner(FALSE)
{
    // These plain structs get no values from the initialiser list. Zeroed, m_info reads as an
    // empty record until the first result arrives.
    m_surface.cx = m_surface.cy = 0;
    memset(&m_info, 0, sizeof(m_info));
    memset(m_ad, 0, sizeof(m_ad));
    memset(&m_winTile, 0, sizeof(m_winTile));
    m_fans.reserve(10);
}

CResultWnd::~CResultWnd()
{
    // Destroyed here, while this is still a CResultWnd: in the base destructor OnDestroy would no
    // longer be reached and the members would already be gone.
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CResultWnd::CreateWnd()
{
    // The 10 by 10 size is provisional, as ShowResult sets the real one. The owner's handle makes
    // this an owned popup, which the system hides when the owner is minimised.
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "ResultWnd", WS_POPUP, 0, 0, 10, 10,
                    m_pOwner ? m_pOwner->GetSafeHwnd() : NULL, NULL);
}

int32_t CResultWnd::InfoDword(int i) const
{
    // Counts in dwords, not bytes, from the start of the record; an index outside it reads as 0.
    return i >= 0 && i < RESULT_INFO_DWORDS ? reinterpret_cast<const int32_t*>(&m_info)[i] : 0;
}

int CResultWnd::UserCount() const
{
    IFrameServices* fs = GetFrameServices();
    int n = fs ? fs->GetUserCount() : 4;
    // The result bounds loops over the per-chair arrays, so it must stay within 0 to 4: a count of
    // 6 becomes 4, and -1 becomes 0. Without frame services four chairs are taken.
    return std::min(std::max(n, 0), 4);
}

BOOL CResultWnd::IsSmall() const
{
    IFrameServices* fs = GetFrameServices();
    return fs ? fs->IsMainWndSmall() : FALSE;
}

SIZE CResultWnd::BackgroundSize() const
{
    // Stands in for the picture's size while there is no theme or no background picture.
    SIZE s = {500, 500};
    CGameTheme* theme = GetFrameServices() ? GetFrameServices()->GetTheme() : NULL;
    if (theme && theme->m_hResultWnd)
        s = BitmapSize(theme->m_hResultWnd);
    return s;
}

const WinInfo* CResultWnd::WinnerInfo() const
{
    if (m_nWinner < 0 || m_nWinner > 3)
        return NULL;
    // Points into m_info, so the next ShowResult changes what an older pointer sees.
    return &m_info.win[m_nWinner];
}

int CResultWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
    {
        g_Log.Log("【CResultWnd::OnCreate】call CWnd::OnCreate() failed");
        return -1;
    }
    // Must exist before BuildSurface, which places it; the empty rectangle is provisional.
    if (!m_btnStart.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, ID_RESULT_START))
        return -1;
    CGameTheme* theme = GetFrameServices() ? GetFrameServices()->GetTheme() : NULL;
    if (theme && theme->m_hResultBtnStart)
        m_btnStart.SetBitmap(theme->m_hResultBtnStart, 4, 0, 250, NULL, NULL, 0);
    if (!BuildSurface())
        return -1;
    return 0;
}

BOOL CResultWnd::BuildSurface()
{
    SIZE bg = BackgroundSize();
    CGameTheme* theme = GetFrameServices() ? GetFrameServices()->GetTheme() : NULL;
    int w = theme && theme->m_nResultWndWidth > 0 ? theme->m_nResultWndWidth : bg.cx;
    int h = theme && theme->m_nResultWndHeight > 0 ? theme->m_nResultWndHeight : bg.cy;
    // The surface may be larger than the picture but not smaller: a theme width of 480 with a
    // picture 500 wide gives 500.
    w = std::max(w, static_cast<int>(bg.cx));
    h = std::max(h, static_cast<int>(bg.cy));
    // The memory bitmap follows the background picture: a change of layout class brings a
    // picture of another size, and the old bitmap would leave its new edges unpainted.
    if (m_bmp.GetSafeHandle() == NULL || w != m_surface.cx || h != m_surface.cy)
    {
        CClientDC screen(NULL);
        if (m_memDC.GetSafeHdc() == NULL && !m_memDC.CreateCompatibleDC(&screen))
            return FALSE;
        // The new bitmap is made before the old one is touched, so a failure leaves the old
        // surface usable.
        CBitmap fresh;
        // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible
        // with it would have no colours.
        if (!fresh.CreateCompatibleBitmap(&screen, w, h))
        {
            g_Log.Log("【CResultWnd::OnCreate】CreateCompatibleBitmap(%d,%d) Error!", w, h);
            return FALSE;
        }
        // GDI does not delete a bitmap that is still selected into a DC, so the DC's first bitmap
        // goes back in before m_bmp is deleted.
        if (m_hOldBmp != NULL)
            m_memDC.SelectObject(m_hOldBmp);
        m_bmp.DeleteObject();
        m_bmp.Attach(fresh.Detach());
        // As the first bitmap was put back above, the handle returned here is again that one,
        // ready for the next change and for OnDestroy.
        m_hOldBmp = m_memDC.SelectObject(static_cast<HGDIOBJ>(m_bmp.GetSafeHandle()));
        m_surface.cx = w;
        m_surface.cy = h;
    }
    // The start button: centred, a few pixels above the background's bottom edge.
    if (m_btnStart.m_hWnd)
    {
        if (theme && theme->m_hResultBtnStart)
        {
            SIZE b = BitmapSize(theme->m_hResultBtnStart);
            // The picture holds four button states side by side, so one state is a quarter of its
            // width. With a background of 500 by 500 and a picture of 400 by 30, the button lands
            // at x (500 - 100) / 2 = 200 and, in the large layout, y 500 - 30 - 8 = 462.
            m_btnStart.SetWindowPos(NULL, (bg.cx - b.cx / 4) / 2,
                                    bg.cy - b.cy - (IsSmall() ? 3 : 8), 0, 0,
                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        else
        {
            m_btnStart.MoveWindow((bg.cx - 80) / 2, bg.cy - 40, 80, 30);
        }
    }
    return TRUE;
}

void CResultWnd::ApplyTheme(CGameTheme* theme)
{
    if (!m_hWnd)
        return;
    // Forgets the shape taken from the old picture, so that Render applies the new one.
    m_shape.Reset();
    if (m_btnStart.m_hWnd && theme)
        m_btnStart.SetBitmap(theme->m_hResultBtnStart, 4, 0, 250, NULL, NULL, 0);
    if (!BuildSurface())
        g_Log.Log("【CResultWnd::ApplyTheme】the window keeps its old surface");
    // Tile sizes and places come from the theme, so they are worked out again before drawing. The
    // items and the total do not depend on it and stay.
    LayOut();
    Render();
    Invalidate(FALSE);
}

void CResultWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
    // Its owner is restored, but it was hidden meanwhile: it stays hidden.
    if (nStatus == SW_PARENTOPENING && bShow && !m_bMeantShown)
        return;
    // A show or hide of its own (or the frame's); not the one the system makes while it
    // takes the window away with its owner or brings it back.
    if (nStatus == 0 && !m_bFollowingOwner)
        m_bMeantShown = bShow;
    // Default() can lead to a nested WM_SHOWWINDOW with status 0, which the flag keeps from
    // counting as a wish of the program. The earlier value is put back afterwards, not FALSE, so a
    // nested call does not clear the flag of the call around it.
    const BOOL following = m_bFollowingOwner;
    if (nStatus == SW_PARENTCLOSING || nStatus == SW_PARENTOPENING)
        m_bFollowingOwner = TRUE;
    // The default handling does the hiding or showing with the owner, which is why returning
    // before this line keeps the window hidden.
    Default();
    m_bFollowingOwner = following;
}

void CResultWnd::OnDestroy()
{
    KillTimer(1);
    m_bTimer = FALSE;
    if (m_hOldBmp != NULL)
    {
        // First bitmap back, then the DC, then m_bmp: the bitmap can be deleted only when no DC
        // holds it.
        m_memDC.SelectObject(m_hOldBmp);
        m_hOldBmp = NULL;
    }
    m_memDC.DeleteDC();
    m_bmp.DeleteObject();
    m_surface.cx = m_surface.cy = 0;
    CWnd::OnDestroy();
}

int CResultWnd::ShowResult(const void* message, size_t length)
{
    if (m_hWnd == NULL)
        return 0;
    if (message == NULL)
    {
        // Hidden with its minimised owner already, it stays hidden when the owner comes back.
        m_bMeantShown = FALSE;
        ShowWindow(SW_HIDE);
        return 0;
    }
    IFrameServices* fs = GetFrameServices();
    // A minimised owner keeps its popups off the screen, so it is restored first, without taking
    // the activation from another window.
    if (m_pOwner && m_pOwner->GetSafeHwnd() && m_pOwner->IsIconic())
        m_pOwner->ShowWindow(SW_SHOWNOACTIVATE);
    m_btnStart.EnableWindow(!(fs && fs->IsLookOn()));

    // A short message is still shown, from the part that did arrive.
    if (!ResultInfoFrom(message, length, &m_info))
        g_Log.Log("【CResultWnd::ShowResult】short result of %u bytes, the rest taken as zero",
                  static_cast<unsigned>(length));
    m_nCountdown = 30;

    // Drops the last hand before the new one is read. A draw fills none of these again, so old
    // tiles or items would otherwise be drawn.
    m_fans.clear();
    m_tiles.clear();
    memset(&m_winTile, 0, sizeof(m_winTile));
    m_nWinner = -1;
    if (m_info.noWinner == 0)
    {
        // m_info.noWinner only says that somebody won; the chair is found here, among the chairs
        // in use. A negative answer makes WinnerInfo return NULL, and the rest follows the path of
        // a draw.
        m_nWinner = ResultInfoWinner(m_info, UserCount());
        if (m_nWinner < 0)
            g_Log.Log("【CResultWnd::ShowResult】no chair holds points: shown as a draw");
    }
    const WinInfo* win = WinnerInfo();
    if (win != NULL)
    {
        if (fs)
            fs->GetFanList(win, &m_fans);
        LayOut();
    }
    // The total of the scoring items, kept within +-10^9 whatever the points say.
    const long long kLimit = 1000000000LL;
    // Limits both factors before each multiplication: 10^9 times 10^9 is 10^18, which still fits a
    // long long, and the product is then cut back to 10^9.
    auto bound = [kLimit](long long v) { return std::min(std::max(v, -kLimit), kLimit); };
    int kind = fs ? fs->GetGameKind() : 0;
    // Kind 6 multiplies its items and so needs a start of 1; without a winner it starts at 0 and
    // stays there.
    long long total = kind == 6 ? (win ? 1 : 0) : 0;
    for (const FanItem& f : m_fans)
    {
        // Items of 3 and 5 points give 3 * 5 = 15 in kind 6, 2 + 4 = 6 in kind 4, where each item
        // counts one less, and 3 + 5 = 8 in the others.
        if (kind == 6)
            total = bound(total * bound(f.nPoints));
        else if (kind == 4)
            total = bound(total + f.nPoints - 1LL);
        else
            total = bound(total + f.nPoints);
    }
    if (kind == 5)
    {
        // Kind 5 goes on from the sum: 8 points with the mark set and 3 flower points give 8 * 2 *
        // 3 = 48. Flower points of 0, or a draw, make the total 0.
        if (win && win->nMode5Mark)
            total = bound(total * 2);
        total = bound(total * (win ? bound(win->nFlowerPoints) : 0));
    }
    m_nTotal = total;

    // Setting timer 1 again replaces the running one, so a second result during the countdown
    // starts over at 30 and does not tick twice as fast.
    SetTimer(1, 1000);
    m_bTimer = TRUE;

    int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
    CGameTheme* theme = fs ? fs->GetTheme() : NULL;
    SIZE bg = BackgroundSize();
    // The branch settles only the size; CenterWindow below replaces both positions.
    if (screenW <= 1024 && screenH <= 768 && theme && theme->m_nResultWndWidth > 0)
        MoveWindow(248, 90, theme->m_nResultWndWidth, theme->m_nResultWndHeight, FALSE);
    else
        MoveWindow(0, 0, bg.cx, bg.cy, FALSE);
    // Drawn before the window is shown, so the first paint already copies the new result.
    Render();
    CenterWindow(m_pOwner);
    ShowWindow(SW_SHOW);
    Invalidate(FALSE);
    return 0;
}

void CResultWnd::LayOut()
{
    // With no winner or no theme the tiles are left as they are; ShowResult has already emptied
    // them for a draw.
    const WinInfo* win = WinnerInfo();
    if (win == NULL)
        return;
    CGameTheme* theme = GetFrameServices() ? GetFrameServices()->GetTheme() : NULL;
    if (theme == NULL)
        return;
    SIZE bg = BackgroundSize();
    const SIZE body = BitmapSize(theme->m_hResultTileBody);
    // Half the width of the body picture is taken as the width of one tile: a picture 48 wide
    // gives 24.
    const int step = body.cx / 2, height = body.cy;
    // A kong's fourth stone is lifted as the table lifts it: by the edge of a view-19 tile.
    const int lift = theme->m_sTileSize[19].edge;
    m_tiles = LayOutWinningHand(*win, bg.cx, theme->m_ptHandTile.y - 6, step, height, lift, 0);
    // The winning tile stands 5 pixels to the right of the win type picture: a left edge of 100
    // and a picture 60 wide put it at 165.
    const int winX = theme->m_rcWinMode.left + WinTypeImageWidth(theme, win->nFlags) + 5;
    const int winY = theme->m_ptWinTile.y;
    m_winTile = {win->nWinCode, 19, winX, winY, step, height, FALSE};
}

CString CResultWnd::FanName(int id) const
{
    CString name;
    IFrameServices* fs = GetFrameServices();
    if (id == 12 && fs && fs->GetGameKind() == 3 && (fs->GetRuleFlags() & 0x400))
        return CString("暗楼");
    // Names follow one another from IDS_FAN_FIRST, apart from items 25 to 28, which have resource
    // numbers of their own. An item without a string gives an empty name.
    UINT sid = IDS_FAN_FIRST + id;
    if (id == 25)
        sid = IDS_FAN_25;
    else if (id == 26)
        sid = IDS_FAN_26;
    else if (id == 27)
        sid = IDS_FAN_27;
    else if (id == 28)
        sid = IDS_FAN_28;
    name.LoadString(sid);
    return name;
}

void CResultWnd::Render()
{
    if (m_memDC.GetSafeHdc() == NULL)
        return;
    IFrameServices* fs = GetFrameServices();
    CGameTheme* theme = fs ? fs->GetTheme() : NULL;
    BOOL small = IsSmall();
    SIZE bg = BackgroundSize();
    HDC dc = m_memDC.GetSafeHdc();
    SkinColours colours = ColoursFor(fs && fs->GetSettings() ? fs->GetSettings()->SkinBack : 0);
    int kind = fs ? fs->GetGameKind() : 0;

    HGDIOBJ oldFont = NULL;
    // Selected for this drawing only and taken out at the end, because the theme could not delete
    // a font that a DC still holds.
    if (theme && theme->m_hFont)
        oldFont = ::SelectObject(dc, theme->m_hFont);
    ::SetBkMode(dc, TRANSPARENT);
    // Background and shape.
    DrawThemeBitmap(theme, dc, theme ? theme->m_hResultWnd : NULL, 0, 0);
    if (theme && theme->m_hResultWnd && m_hWnd)
        m_shape.Apply(m_hWnd, theme->m_hResultWnd, 20, 0xFF00FF);
    // The banner under the title.
    if (theme && theme->m_hResultDefault)
        DrawThemeBitmapKeyed(dc, theme->m_hResultDefault, small ? 17 : 36, small ? 36 : 38, 466,
                             59);

    // 1. The winner's hand, or the draw picture.
    const WinInfo* win = WinnerInfo();
    if (win != NULL)
    {
        if (theme)
            DrawWinTypeImage(theme, dc, win->nFlags, theme->m_rcWinMode.left,
                             theme->m_rcWinMode.top);
        // Code 0 means that no winning tile has been laid out.
        if (m_winTile.code != 0)
            DrawSmallTile(dc, m_winTile);
        for (const TilePlace& t : m_tiles)
            DrawSmallTile(dc, t);
    }
    else
    {
        DrawDrawImage(theme, dc, bg.cx, theme ? theme->m_rcWinMode.top : 0);
    }

    // 2. The players.
    int rowH = small ? 18 : 19;
    int nameW = small ? 116 : 136, outW = small ? 102 : 116, numW = 116, scoreW = small ? 118 : 122;
    char text[64];
    for (int i = 0; i < UserCount(); ++i)
    {
        // In the large layout the rows start at 230, 254, 278 and 302, and the last ends at 321,
        // just above the scoring items at 332.
        int y = 230 + i * (rowH + 5);
        int x = 20;
        int change = m_info.scoreChange[i];
        CString name = fs ? fs->GetPlayerName(i, FALSE) : CString();
        DrawCell(dc, name, x, y, nameW, rowH, change > 0 ? kGold : colours.text, DT_CENTER);
        x += nameW;
        int outcome = m_info.outcome[i];
        const char* word = "平";
        COLORREF colour = colours.text;
        if (outcome > 0)
        {
            word = "胜";
            colour = kGold;
        }
        else if (outcome < 0)
        {
            word = "负";
            if (kind == 5)
                for (int j = 0; j < 4; ++j)
                {
                    // The longer word marks a loser to whom some chair j with points has a
                    // liability of 3 or more. If chair 2 lost, liability[0][2] is 3 and chair 0
                    // has points, row 2 gets it.
                    if (m_info.liability[j][i] >= 3 && m_info.win[j].nPoints > 0)
                        word = "负(包)";
                }
        }
        DrawCell(dc, word, x, y, outW, rowH, colour, DT_CENTER);
        x += outW;
        snprintf(text, sizeof(text), "%d", m_info.numbers[i]);
        DrawCell(dc, text, x, y, numW, rowH, RGB(255, 255, 255), DT_CENTER);
        x += numW;
        snprintf(text, sizeof(text), "%d", change);
        DrawCell(dc, text, x, y, scoreW, rowH, RGB(255, 255, 255), DT_CENTER);
    }

    // 3. The scoring items in two columns.
    int margin = small ? 28 : 20;
    int top = small ? 327 : 332;
    int lineH = small ? 25 : 30;
    // A printf format that must take exactly one int; the items and the total both use it.
    CString pointsFmt;
    pointsFmt.LoadString(IDS_FMT_POINTS);
    if (pointsFmt.IsEmpty())
        pointsFmt = "%d";
    for (size_t k = 0; k < m_fans.size(); ++k)
    {
        int column = static_cast<int>(k % 2);
        // Items fill the columns left, right, left, right. In the large layout with a background
        // 500 wide, item 3 goes to x 20 + (250 - 20) = 250 and y 332 + 30 = 362.
        int x = margin + column * (bg.cx / 2 - margin);
        int y = top + static_cast<int>(k / 2) * lineH;
        DrawCell(dc, FanName(m_fans[k].nFan), x, y, 120, lineH, colours.fan, DT_RIGHT);
        // Kind 4 shows one point less, so that the items add up to the total from ShowResult.
        int points = m_fans[k].nPoints - (kind == 4 ? 1 : 0);
        snprintf(text, sizeof(text), pointsFmt, points);
        DrawCell(dc, text, x + 126, y, 80, lineH, kOrange, DT_LEFT);
    }

    // 4. The total.
    int bottom = bg.cy - (small ? 70 : 80);
    if (kind == 5)
    {
        if (win && win->nMode5Mark)
            DrawCell(dc, "明楼 X 2", bg.cx - 330, bottom, 100, lineH, kOrange, DT_RIGHT);
        snprintf(text, sizeof(text), "%d花", win ? win->nFlowerPoints : 0);
        DrawCell(dc, text, bg.cx - 220, bottom, 60, lineH, kOrange, DT_RIGHT);
    }
    // The cast loses nothing, because ShowResult keeps the total within 10^9 either way and an int
    // reaches past 2 * 10^9.
    snprintf(text, sizeof(text), pointsFmt, static_cast<int>(m_nTotal));
    DrawCell(dc, text, bg.cx - 160, bottom, 140, lineH, kOrange, DT_RIGHT);

    // The countdown.
    if (m_nCountdown > 0)
    {
        int y = small ? 428 : 459;
        int x = small ? 27 : 21;
        // Two digits, with a leading zero: 30 is drawn as 3 and 0, 7 as 0 and 7.
        DrawDigit(theme, dc, (m_nCountdown / 10) % 10, x, y, 13, 23);
        DrawDigit(theme, dc, m_nCountdown % 10, x + 13, y, 13, 23);
    }
    if (oldFont)
        ::SelectObject(dc, oldFont);
}

void CResultWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Only copies, so whoever changes a shown value must call Render before Invalidate, or the old
    // picture comes back.
    if (m_memDC.GetSafeHdc())
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), &m_memDC, 0, 0, SRCCOPY);
}

void CResultWnd::OnTimer(UINT_PTR nIDEvent)
{
    // KillTimer does not remove a WM_TIMER that is already queued; the flag stops such a late tick
    // from posting the ready command again.
    if (nIDEvent != 1 || !m_bTimer)
        return;
    if (m_nCountdown > 0)
        --m_nCountdown;
    if (m_nCountdown <= 0)
    {
        // Reached on the 30th tick, when the count falls from 1 to 0; no further picture is drawn.
        OnStartButton();
        return;
    }
    Render();
    Invalidate(FALSE);
}

void CResultWnd::OnStartButton()
{
    // Posted rather than sent, so the owner acts on it after this method has stopped the timer.
    // The window stays on the screen until it is hidden by another call.
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(WM_COMMAND, ID_FRAME_READY, 0);
    KillTimer(1);
    m_bTimer = FALSE;
}

LRESULT CResultWnd::OnNcHitTest(CPoint)
{
    // Makes the system drag the window as if by its title bar. The start button is a child with
    // its own hit test and still takes clicks.
    return HTCAPTION;
}

LRESULT CResultWnd::OnSocketRelay(WPARAM wParam, LPARAM lParam)
{
    // Nothing in this program sends it: the platform socket writes 0x174 with the action
    // (wParam) and its value (lParam).
    IFrameServices* fs = GetFrameServices();
    CMahJongSocket* socket = fs ? fs->GetSocket() : NULL;
    if (!socket)
        return 0;
    return socket->SendResultAction((int)wParam, (DWORD)lParam) > 0 ? 1 : 0;
}

void CResultWnd::SetAdInfo(const void* message, size_t length)
{
    if (message == NULL)
        return;
    // m_ad has a fixed size, so the length is cut before the copy.
    if (length > AD_RECORD_MAX)
    {
        g_Log.Log("【CResultWnd::SetAdInfo】advertising record of %u bytes cut",
                  static_cast<unsigned>(length));
        length = AD_RECORD_MAX;
    }
    // Cleared first, so that no end of a longer earlier record remains behind a shorter one.
    memset(m_ad, 0, sizeof(m_ad));
    memcpy(m_ad, message, length);
    m_nAdSize = length;
    IFrameServices* fs = GetFrameServices();
    BOOL first = FALSE;
    // The flag is used up only when the other conditions hold, so a record that arrives while
    // looking on does not count as the first.
    if (fs && !fs->IsLookOn() && !fs->IsNoStartSound() && !m_bFirstAdShown)
    {
        m_bFirstAdShown = TRUE;
        first = TRUE;
    }
    if (first || (m_hWnd && IsWindowVisible()))
        ShowAd();
}

void CResultWnd::ShowAd()
{
    if (m_nAdSize == 0)
        return;
    IFrameServices* fs = GetFrameServices();
    CString name, second;
    // A declared draw goes on with both names empty; only a win needs the winner's names.
    if (m_info.noWinner == 0)
    {
        if (m_nWinner < 0)
            return; // no chair holds points
        if (fs)
        {
            name = fs->GetPlayerName(m_nWinner, FALSE);
            // The player's own second name field, not the display name built from both.
            CMahJongClient* game = fs->GetMahJongObj();
            CMahJongPlayer* player = game ? game->GetPlayer(m_nWinner) : NULL;
            if (player)
            {
                // One byte longer than the field and zero-filled, so a name that fills the whole
                // field still ends in a zero.
                char field[PLAYER_NAME_SIZE + 1] = {0};
                memcpy(field, player->m_szSecondName, PLAYER_NAME_SIZE);
                second = field;
            }
        }
    }
    AdRequest* req = BuildAdRequest(m_ad, m_nAdSize, name, second, NULL);
    if (req == NULL)
        return;
    AdJob* job = new AdJob;
    job->host = &m_adCtrl;
    // Cuts the page to 255 bytes and ends it with a zero.
    lstrcpynA(job->page, req->text[2], sizeof(job->page));
    delete req;
    HANDLE thread = ::CreateThread(NULL, 0, AdThread, job, 0, NULL);
    // Closing the handle does not stop the thread. If none was started, nobody else will free the
    // job, so it is deleted here.
    if (thread != NULL)
        ::CloseHandle(thread);
    else
        delete job;
}
