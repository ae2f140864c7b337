// The frame's player input: mouse events routed to the handler of the current offer (play,
// claim or ready mode), the discard, the claim choices, the ready declaration with its hint
// panel, and the request clean-up that every reply to a server request goes through.
#include "shell/frame/MainFrame.h"

#include <objidl.h>
#include <gdiplus.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "core/text/Log.h"
#include "core/text/Tick.h"
#include "net/MahJongSocket.h"
#include "net/MessageHeader.h"
#include "shell/MahJongApp.h"
#include "shell/ShellCallbacks.h"
#include "table/BalloonWnd.h"
#include "table/CtrlTimer.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/TableView.h"
#include "windows/AvatarWnd.h"
#include "windows/DlgWinFail.h"
#include "windows/SkinStyle.h"
#include "windows/dialogs/SmallTableDialogs.h"
#include "res/resource.h"

namespace
{

// Moves that come too soon after a handled one are parked in m_pHoverTile, and this timer applies
// the last of them, so a fast sweep still ends with the right tile raised.
const UINT_PTR kHoverTimer = 5005;
const DWORD kHoverDelayMs = 5;
const DWORD kMoveGapMs = 30;
const DWORD kSeatClickGapMs = 3000;
// A command id is the button's place in m_buttons added to the base, and OnSkinButton subtracts
// the base again: 1 leads to OnPassCommand.
const int kPassCommand = FRAME_BUTTON_FIRST_ID + 1;
const int kOptionCommand = FRAME_BUTTON_FIRST_ID + 3;
// The skin chooser's area below its button.
const int kChooserWidth = 112;
const int kChooserHeight = 137;
// The option word of the rule block: ready hints on, and the pop-up's label.
const int kOptionWord = 34;
const int kOptReadyHints = 0x02;
const int kOptPopupLabel = 0x400;
// Caps both m_readyOptions and the codes array in OnOptionCommand, so the two must stay in step.
const int kMaxReadyDiscards = 13;
// Ready records are cut to this many waits, and DrawReadyHint uses the same bound when it indexes
// m_pHintTile.
const int kMaxHintEntries = 2;

// A request of the local player: header and up to eight body words (the kong's 32 bytes).
#pragma pack(push, 1)
struct RequestMessage
{
    DWORD id;
    DWORD length;
    int32_t body[8];
};
#pragma pack(pop)
static_assert(sizeof(RequestMessage) == 8 + 32, "a request is its header and eight words");

// The length counts the words given, not the eight reserved: {0, 0, 0} gives 12 bytes. Words past
// the eighth are dropped, and body words not given stay zero from the memset.
RequestMessage MakeRequest(DWORD id, std::initializer_list<int32_t> words)
{
    RequestMessage m;
    memset(&m, 0, sizeof m);
    m.id = id;
    int n = 0;
    for (int32_t w : words)
        if (n < 8)
            m.body[n++] = w;
    m.length = (DWORD)n * 4;
    return m;
}

// MessageHeader is 12 bytes with its status word, while a request has 8 bytes before its body, so
// the third header word seen through this pointer is body[0]. The pointer is good only as long as
// the message it was made from.
const MessageHeader* AsHeader(const RequestMessage& m)
{
    return reinterpret_cast<const MessageHeader*>(&m);
}

// Gives the place of the lowest set bit, which is the index into m_mouseHandlers: bits 1 and 2
// together give 1. No bit within MOUSE_EVENT_COUNT gives -1, which callers must test.
int EventIndex(UINT event)
{
    for (int i = 0; i < CMainFrame::MOUSE_EVENT_COUNT; ++i)
        if (event & (1u << i))
            return i;
    return -1;
}

const int FRAME_GENERAL_BALLOON = 4;

// Compares pointers and does not read the tile itself, so a remembered pointer can be tested here
// before Hover is called through it. Two tiles of the same face stay distinct. A null player or
// tile counts as not in the hand.
bool InHand(CMahjongClientPlayer* p, CMahjongClientTile* tile)
{
    if (!p || !tile)
        return false;
    for (int i = 0; i < p->m_nHandCount && i < PLAYER_MAX_HAND; ++i)
        if (p->m_pHand[i] == tile)
            return true;
    return false;
}

// The alternate set is the normal one shifted by five: 0, 2, 3, 4 become 5, 7, 8, 9. Ready mode
// shows the alternate set; leaving the mode or ending the offer brings the normal one back.
void SetOptionButtonFrames(CSkinButton& button, bool alternate)
{
    static const int normal[4] = {0, 2, 3, 4};
    static const int other[4] = {5, 7, 8, 9};
    static const int counts[4] = {2, 1, 1, 1};
    button.SetStateFrames(alternate ? other : normal, counts);
}

} // namespace

// ---- routing ----------------------------------------------------------------------------

DWORD CMainFrame::InputTicks()
{
    // The move throttle and the seat-click pause both read this clock, so a function set in
    // m_pfnTickCount drives them together. Callers subtract unsigned values, which stays right
    // when the counter wraps.
    return m_pfnTickCount ? m_pfnTickCount() : GetTickCount();
}

// Events outside the mask keep the handler they had. Play and claim modes set only the move and
// the left press, so the right press stays with OnReadyMouse once ready mode has set it; that
// handler therefore checks m_bReadyMode itself.
void CMainFrame::SetMouseHandler(MouseHandler handler, UINT mask)
{
    for (int i = 0; i < MOUSE_EVENT_COUNT; ++i)
        if (mask & (1u << i))
            m_mouseHandlers[i] = handler;
}

BOOL CMainFrame::TakesTableClicks() const
{
    const int i = EventIndex(MOUSE_LDOWN);
    return i >= 0 && m_mouseHandlers[i] != NULL;
}

// The handler gets exactly one event bit, the lowest of those passed in, so it can compare the
// event with == instead of masking. An event with no handler is dropped.
void CMainFrame::RouteMouseEvent(UINT event, UINT flags, int x, int y)
{
    int i = EventIndex(event);
    if (i < 0 || !m_mouseHandlers[i])
        return;
    (this->*m_mouseHandlers[i])(1u << i, flags, x, y);
}

CMahjongClientPlayer* CMainFrame::InputPlayer()
{
    CMahJongClient* game = GetMahJongObj();
    return game ? game->LocalPlayer() : NULL;
}

BOOL CMainFrame::GeneralBalloonShown()
{
    CBalloonWnd* b = m_pBalloon[FRAME_GENERAL_BALLOON];
    return b && b->m_hWnd && b->IsShown();
}

void CMainFrame::InvalidateMiddle()
{
    Invalidate(LAYER_MIDDLE);
}

// The old marks go first, so a call with NULL and 0 just clears the hand. Zero codes are skipped
// because callers pass zero-filled arrays that may be only partly used.
void CMainFrame::MarkHandTiles(const int* codes, int count)
{
    CMahjongClientPlayer* p = InputPlayer();
    if (!p)
        return;
    p->ClearTileHighlight();
    for (int i = 0; codes && i < count; ++i)
        if (codes[i])
            p->SetTileHighlight(codes[i], 1);
}

// Returns the view, 0 to 3, not the chair, or -1 when no seat lies under the point or there is no
// game or theme.
int CMainFrame::SeatAreaAt(int x, int y)
{
    CMahJongClient* game = GetMahJongObj();
    CGameTheme* theme = GetTheme();
    if (!game || !theme)
        return -1;
    const POINT pt = {x, y};
    const int users = std::min(std::max(GetUserCount(), 0), 4);
    for (int chair = 0; chair < users; ++chair)
    {
        const int view = GetPlayerView(chair);
        if (view < 0 || view > 3)
            continue;
        RECT area;
        if (view == 1)
        {
            // View 1 uses a strip 20 pixels high on top of its portrait and 32 wider on each side.
            // A portrait from x 100 to 150 with its top at 60 gives x 68 to 182 and y 40 to 60.
            const RECT& portrait = theme->GetPortraitRect(1);
            area.left = portrait.left - 32;
            area.right = portrait.right + 32;
            area.top = portrait.top - 20;
            area.bottom = portrait.top;
        }
        else
            area = theme->GetAvatarMenuRect(view);
        if (PtInRect(&area, pt))
            return view;
    }
    return -1;
}

// TRUE ends the message with the value in pResult. FALSE passes over the base class's message map
// but still lets MFC run the window's default handling. Cases that break out of the switch go to
// CFrameWnd.
BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The casts to short keep the sign: with the mouse captured, a pointer left of or above the
    // client area has negative coordinates, and 0xFFFF must read as -1. For the non-client mouse
    // messages the same point is in screen coordinates.
    const CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
    const UINT flags = (UINT)wParam;
    switch (message)
    {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (m_bCaptionHeld)
        {
            // The caption is held: the pointer moves the table, and the table's own mouse
            // routing sees nothing of it.
            POINT screen = point;
            // The drag is followed in screen coordinates, because the client origin moves along
            // with the window being dragged.
            ClientToScreen(&screen);
            // A move with no button really held ends the drag where the table stands.
            if (message == WM_MOUSEMOVE && (!(flags & MK_LBUTTON) || !PrimaryButtonDown()))
                EndCaptionDrag();
            else
                FollowCaptionDrag(screen, message == WM_MOUSEMOVE);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (message == WM_MOUSEMOVE)
            OnMouseMove(flags, point);
        else
            RouteMouseEvent(MOUSE_LUP, flags, point.x, point.y);
        return FALSE;
    case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. Losing it to another window ends the drag;
        // the frame taking it itself does not.
        if ((HWND)lParam != m_hWnd)
            EndCaptionDrag();
        break;
    case WM_CANCELMODE: EndCaptionDrag(); break;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); return FALSE;
    case WM_LBUTTONDBLCLK: RouteMouseEvent(MOUSE_LDBLCLK, flags, point.x, point.y); return FALSE;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point); return FALSE;
    case WM_RBUTTONUP: OnRButtonUp(flags, point); return FALSE;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, point); return FALSE;
    case WM_TIMER:
        // Only a timer the frame armed, once its time has come: the number is any process's to
        // post (FrameTimers.cpp).
        if (!TakeTimerTick(wParam))
        {
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (wParam != kHoverTimer)
            break;
        // A window timer repeats until it is killed, and one parked move needs only one tick.
        KillTimer(kHoverTimer);
        ApplyPendingHover();
        if (pResult)
            *pResult = 0;
        return TRUE;
    case WM_SYSCOMMAND:
        if (!OnSysCommand((UINT)wParam, lParam))
            break;
        if (pResult)
            *pResult = 0;
        return TRUE;
    case WM_GETMINMAXINFO:
        if (!lParam)
            break;
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return FALSE;
    case WM_NCLBUTTONDBLCLK:
        // Answered with TRUE, so the default handling does not also maximise or restore the window
        // on the same double click.
        OnNcLButtonDblClk((UINT)wParam, point);
        if (pResult)
            *pResult = 0;
        return TRUE;
    case WM_NCPAINT:
        OnNcPaint();
        if (pResult)
            *pResult = 0;
        return TRUE;
    case WM_NCLBUTTONDOWN:
        OnNcLButtonDown((UINT)wParam, point);
        // The caption's icon opens the frame's system menu; a press on the caption starts the
        // frame's own drag (a maximised table stays where it is). A minimised table's bar
        // keeps the system's handling.
        if (wParam == HTSYSMENU || (wParam == HTCAPTION && !IsIconic()))
        {
            // The menu's loop never runs inside another thread's SendMessage (OnSysCommand).
            if (wParam == HTSYSMENU && InSendMessage())
                PostMessage(WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
            else if (wParam == HTSYSMENU)
                ShowSystemMenu();
            else if (!IsZoomed())
                BeginCaptionDrag(point);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        return FALSE;
    case WM_WINDOWPOSCHANGED:
    {
        // The default handling sends the move and the size; whatever order they came in, the
        // table ends laid out for the size the window has.
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        FitLayoutToWindow(FALSE);
        if (pResult)
            *pResult = result;
        return TRUE;
    }
    default: break;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void CMainFrame::OnMouseMove(UINT flags, CPoint point)
{
    // The seats react to the pointer only in table mode 0 or while looking on. The move is routed
    // to the current handler afterwards in either case.
    if (m_nTableMode == 0 || IsLookOn())
    {
        const int view = SeatAreaAt(point.x, point.y);
        CMahJongClient* game = GetMahJongObj();
        CMahjongClientPlayer* p = view >= 0 && game ? game->GetPlayerByView(view) : NULL;
        if (!p)
        {
            if (m_pAvatarWnd && m_pAvatarWnd->m_hWnd && m_pAvatarWnd->IsWindowVisible())
                m_pAvatarWnd->ShowWindow(SW_HIDE);
        }
        else
        {
            const BOOL empty = p->m_nSeatTaken == 0;
            // The three flags follow from the seat and the look-on state: a taken seat gives TRUE,
            // FALSE, TRUE, or FALSE, FALSE, TRUE while looking on; an empty seat gives FALSE,
            // TRUE, FALSE in both.
            ShowAvatarMenu(view, !empty && !IsLookOn(), empty, !empty);
        }
    }
    RouteMouseEvent(MOUSE_MOVE, flags, point.x, point.y);
}

// The kept area hangs from the lower left corner of main button 4, the chooser's own button.
// Without a theme the area is empty, PtInRect fails for every point, and any press hides the
// chooser.
void CMainFrame::HideSkinChooserOutside(CPoint point)
{
    if (!m_pSkinStyle || !m_pSkinStyle->m_hWnd || !m_pSkinStyle->IsWindowVisible())
        return;
    CGameTheme* theme = GetTheme();
    RECT area = {0, 0, 0, 0};
    if (theme)
    {
        area.left = theme->m_rcMainButton[4].left;
        area.top = theme->m_rcMainButton[4].bottom;
        area.right = area.left + kChooserWidth;
        area.bottom = area.top + kChooserHeight;
    }
    if (!PtInRect(&area, point))
        m_pSkinStyle->ShowWindow(SW_HIDE);
}

void CMainFrame::OnLButtonDown(UINT flags, CPoint point)
{
    HideSkinChooserOutside(point);
    if ((m_nTableMode == 0 || IsLookOn()) && SeatAreaAt(point.x, point.y) >= 0)
    {
        const DWORD now = InputTicks();
        // A refused click does not move m_dwLastSeatClick, so the pause runs from the last
        // accepted one: with clicks at 0, 1000 and 3000 ms the second is refused and the third
        // passes. m_bSeatClicked lets the very first click through whatever the clock says. A
        // refused click is not routed either.
        if (m_bSeatClicked && now - m_dwLastSeatClick < kSeatClickGapMs)
        {
            ShowMessage("对不起，您换座位太频繁！请稍后再试！", 0, 0, 0, 0);
            return;
        }
        m_dwLastSeatClick = now;
        m_bSeatClicked = TRUE;
    }
    RouteMouseEvent(MOUSE_LDOWN, flags, point.x, point.y);
}

void CMainFrame::OnRButtonDown(UINT flags, CPoint point)
{
    HideSkinChooserOutside(point);
    RouteMouseEvent(MOUSE_RDOWN, flags, point.x, point.y);
    // The button is looked at after the routing, because the routed press may change it: in ready
    // mode it ends the mode and puts the pass button back as it stood before. A hidden or disabled
    // button is not pressed.
    CSkinButton& pass = m_buttons[1];
    if (pass.m_hWnd && pass.IsWindowVisible() && pass.IsWindowEnabled())
        SendMessage(WM_COMMAND, MAKEWPARAM(kPassCommand, BN_CLICKED), (LPARAM)pass.m_hWnd);
}

void CMainFrame::OnRButtonUp(UINT flags, CPoint point)
{
    // The release that closes the win-fail window is used up by it and does not reach the table's
    // handler.
    if (m_pWinFail && m_pWinFail->m_hWnd && m_pWinFail->IsWindowVisible())
    {
        m_pWinFail->ShowWindow(SW_HIDE);
        return;
    }
    RouteMouseEvent(MOUSE_RUP, flags, point.x, point.y);
}

void CMainFrame::OnRButtonDblClk(UINT flags, CPoint point)
{
    // With Ctrl held, the double click asks the server for the table again. The message does not
    // go through SendRequest, so an open offer keeps its buttons, choices and clock. The hand is
    // not laid out anew during the own turn.
    if (flags & MK_CONTROL)
    {
        try
        {
            CMahJongClient* game = GetMahJongObj();
            CMahjongClientPlayer* p = game ? game->LocalPlayer() : NULL;
            if (p && !(game->m_dwRequestFlags & REQ_OWN_TURN))
                p->RelayoutHand();
            if (CMahJongSocket* socket = GetSocket())
            {
                // Receiving is switched off and on again only if it was on, so a socket that was
                // not receiving stays that way.
                if (socket->IsReceiveEnabled())
                {
                    socket->DisableReceive();
                    socket->EnableReceive();
                }
                // Straight to the socket: an onlooker may ask for the table again too.
                RequestMessage resync = MakeRequest(0xB090, {0, 0, 0});
                socket->SendPacket(AsHeader(resync), NULL, 0);
            }
            Invalidate(LAYER_ALL);
        }
        catch (...)
        {
            g_Log.Log("[exception]CMainFrame::OnRButtonDblClk");
        }
    }
    RouteMouseEvent(MOUSE_RDBLCLK, flags, point.x, point.y);
}

// ---- play mode --------------------------------------------------------------------------

void CMainFrame::OnPlayMouse(UINT event, UINT, int x, int y)
{
    if (!IsForegroundProcess() || IsLookOn())
        return;
    CMahjongClientPlayer* p = InputPlayer();
    if (!p)
        return;
    CMahjongClientTile* tile = p->HitTestHandTile(x, y);
    if (event == MOUSE_MOVE)
    {
        const DWORD now = InputTicks();
        // At most one move per kMoveGapMs is handled at once. After a move handled at 100 ms, one
        // at 110 is only parked for the timer, while one at 131 is applied directly and cancels
        // whatever was parked.
        if (now - m_dwLastMove < kMoveGapMs)
        {
            m_pHoverTile = tile;
            SetTimer(kHoverTimer, kHoverDelayMs, NULL);
            return;
        }
        m_dwLastMove = now;
        if (tile == m_pHighlightTile)
            return;
        KillTimer(kHoverTimer);
        m_pHoverTile = NULL;
        if (tile)
            tile->Hover(1);
        // The tile raised earlier may have left the hand since, so it is looked up before it is
        // lowered.
        if (m_pHighlightTile && InHand(p, m_pHighlightTile))
            m_pHighlightTile->Hover(0);
        m_pHighlightTile = tile;
    }
    else if (event == MOUSE_LDOWN)
        DiscardTile(tile);
}

// The hand may have changed between the parked move and the tick, so a tile no longer in it counts
// as no tile, which just lowers the raised one. In ready mode nothing is applied, because there
// OnReadyMouse decides what may be highlighted.
void CMainFrame::ApplyPendingHover()
{
    CMahjongClientPlayer* p = InputPlayer();
    CMahjongClientTile* tile = m_pHoverTile;
    m_pHoverTile = NULL;
    if (!p || m_bReadyMode || tile == m_pHighlightTile)
        return;
    if (tile && !InHand(p, tile))
        tile = NULL;
    // This counts as a handled move, so the next kMoveGapMs runs from here.
    m_dwLastMove = InputTicks();
    if (tile)
        tile->Hover(1);
    if (m_pHighlightTile && InHand(p, m_pHighlightTile))
        m_pHighlightTile->Hover(0);
    m_pHighlightTile = tile;
}

// Serves both the player's click and AutoPlayStep. A click beside the hand arrives as a null tile
// and is ignored, as is any discard while the request does not carry the own-turn bit.
void CMainFrame::DiscardTile(CMahjongClientTile* tile)
{
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = game ? game->LocalPlayer() : NULL;
    if (!tile || !p || !(game->m_dwRequestFlags & REQ_OWN_TURN))
        return;
    // A tile without a code is refused as well, since the code is what the server gets.
    if (!InHand(p, tile) || !tile->GetCode())
    {
        g_Log.Log("【CMainFrame::DiscardTile】a tile that is not in the hand is not discarded");
        return;
    }
    game->m_PassedWins.OnDiscard();
    // Serial and code are copied into the message now, because SendRequest resets the offer before
    // it sends.
    RequestMessage m = MakeRequest(
        0xB016, {game->LocalChair(), (int32_t)game->m_dwRequestSerial, 0, tile->GetCode()});
    p->ClearTileHighlight();
    if (GeneralBalloonShown())
        m_pBalloon[FRAME_GENERAL_BALLOON]->Hide();
    SendRequest(AsHeader(m));
}

// ---- claims -----------------------------------------------------------------------------

void CMainFrame::ShowClaimChoices(const MeldInfo* options, int count)
{
    CMahJongClient* game = GetMahJongObj();
    CGameTheme* theme = GetTheme();
    if (!options || count <= 0 || !game || !theme)
        return;
    // Choices past the last widget are logged and left out; the first ones keep their order and
    // index.
    if (count > CLAIM_WIDGET_COUNT)
    {
        g_Log.Log("【CMainFrame::ShowClaimChoices】%d choices, %d shown", count,
                  (int)CLAIM_WIDGET_COUNT);
        count = CLAIM_WIDGET_COUNT;
    }
    {
        // The widgets, their count and the hover index change under one table lock. OnClaimMouse
        // and ResetRequestState take the same lock, so a count is not seen there with widgets of
        // another offer.
        CAnimTableLock lock(GetTableView());
        POINT* pos = theme->GetButtonPositions(count);
        // The loop runs over all widgets, not just the offered ones: with two choices, 0 and 1 are
        // filled and the rest are hidden. Widgets are made on first need and kept for later
        // offers.
        for (int i = 0; i < CLAIM_WIDGET_COUNT; ++i)
        {
            if (i >= count)
            {
                if (m_pMeldChoice[i])
                    m_pMeldChoice[i]->m_bVisible = FALSE;
                continue;
            }
            if (!m_pMeldChoice[i])
                m_pMeldChoice[i] = new CMeldChoice(game);
            m_pMeldChoice[i]->m_bHover = FALSE;
            m_pMeldChoice[i]->Set(pos ? pos[i].x : 0, pos ? pos[i].y : 0, &options[i]);
        }
        m_nMeldChoiceCount = count;
        m_nHoverClaim = CLAIM_NONE;
    }
    SetMouseHandler(&CMainFrame::OnClaimMouse, MOUSE_MOVE | MOUSE_LDOWN);
    // On the own turn no pass button is shown here: the player declines by discarding, which
    // OnClaimMouse lets through to OnPlayMouse.
    if (!(game->m_dwRequestFlags & REQ_OWN_TURN))
        ShowButton(1, TRUE);
    InvalidateMiddle();
}

void CMainFrame::OnClaimMouse(UINT event, UINT flags, int x, int y)
{
    if (!IsForegroundProcess() || IsLookOn())
        return;
    CMahJongClient* game = GetMahJongObj();
    if (!game)
        return;
    if (game->m_dwRequestFlags & REQ_OWN_TURN)
    {
        // A sent discard ends in ResetRequestState, which sets the count to zero. A changed count
        // therefore means the offer is over and the choices must not be touched any more.
        const int before = m_nMeldChoiceCount;
        OnPlayMouse(event, flags, x, y);
        if (m_nMeldChoiceCount != before)
            return; // the hand's click answered the request
    }
    if (event == MOUSE_LDOWN)
    {
        // The click takes the choice that the last move found, not the one under its own
        // coordinates.
        if (m_nHoverClaim != CLAIM_NONE)
            OnClaimChoice(m_nHoverClaim);
        return;
    }
    if (event != MOUSE_MOVE)
        return;
    const POINT pt = {x, y};
    int hovered = CLAIM_NONE;
    {
        CAnimTableLock lock(GetTableView());
        for (int i = 0; i < m_nMeldChoiceCount; ++i)
        {
            CMeldChoice* c = m_pMeldChoice[i];
            if (!c)
                continue;
            // Each widget gets its hover flag anew on each move, which also clears the previous
            // one. Should two overlap at the point, the later index wins.
            c->m_bHover = c->HitTest(pt);
            if (c->m_bHover)
                hovered = i;
        }
    }
    if (hovered == m_nHoverClaim)
        return;
    m_nHoverClaim = hovered;
    if (hovered != CLAIM_NONE)
    {
        int codes[4] = {0, 0, 0, 0};
        const int n = m_pMeldChoice[hovered]->GetTiles(codes);
        MarkHandTiles(codes, std::min(std::max(n, 0), 4));
    }
    else
        MarkHandTiles(NULL, 0);
    InvalidateMiddle();
}

// Turns the chosen widget into the request for its meld type. Codes, chair and serial are read out
// before SendRequest, which hides the widgets and sets their count to zero. An index outside the
// current offer is logged and nothing is sent.
void CMainFrame::OnClaimChoice(int index)
{
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = game ? game->LocalPlayer() : NULL;
    if (!p || index < 0 || index >= m_nMeldChoiceCount || index >= CLAIM_WIDGET_COUNT ||
        !m_pMeldChoice[index])
    {
        g_Log.Log("【CMainFrame::OnClaimChoice】choice %d of %d refused", index,
                  m_nMeldChoiceCount);
        return;
    }
    StopClock();
    CMeldChoice* c = m_pMeldChoice[index];
    int codes[4] = {0, 0, 0, 0};
    c->GetTiles(codes);
    const int chair = game->LocalChair();
    const int32_t serial = (int32_t)game->m_dwRequestSerial;
    // Zero when no discard is current. Only the chow and pong messages carry it; the wind set and
    // the kongs send just their own tiles.
    const int claimed = game->m_pCurDiscardTile ? game->m_pCurDiscardTile->GetCode() : 0;
    RequestMessage m;
    switch (c->m_nType)
    {
    case MELD_CHOW:
        m = MakeRequest(0xB019, {chair, serial, claimed, codes[0], codes[1], codes[2]});
        break;
    case MELD_PONG:
        m = MakeRequest(0xB01A, {chair, serial, claimed, codes[0], codes[1], codes[2]});
        break;
    case MELD_WIND_SET:
        m = MakeRequest(0xB0A1, {chair, serial, codes[0], codes[1], codes[2]});
        break;
    default:
    {
        p->ClearTileHighlight();
        // The kong's flag is 1 for a concealed one; otherwise 2 on the own turn and 0 when another
        // player's tile is claimed. The message names the first tile twice, once alone and once
        // among the four, which fills all eight body words.
        const int flag = c->m_nType == MELD_CONCEALED_KONG
                             ? 1
                             : ((game->m_dwRequestFlags & REQ_OWN_TURN) ? 2 : 0);
        m = MakeRequest(0xB01B,
                        {chair, serial, codes[0], flag, codes[0], codes[1], codes[2], codes[3]});
        break;
    }
    }
    SendRequest(AsHeader(m));
    InvalidateMiddle();
}

void CMainFrame::DrawClaimChoices(CDC* dc)
{
    // Ready mode hides the choices without dropping them: the count stays, so they are drawn again
    // when the mode is left.
    if (!dc || m_bReadyMode)
        return;
    for (int i = 0; i < m_nMeldChoiceCount && i < CLAIM_WIDGET_COUNT; ++i)
        if (m_pMeldChoice[i])
            m_pMeldChoice[i]->Draw(dc->m_hDC);
}

// ---- the ready declaration ----------------------------------------------------------------

void CMainFrame::OnOptionCommand()
{
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = game ? game->LocalPlayer() : NULL;
    if (!p)
        return;
    // A zero serial means there is no request to answer, so the button is just taken away, as
    // OnPassCommand does with its own.
    if (game->m_dwRequestSerial == 0)
    {
        ShowButton(3, FALSE);
        return;
    }
    // Outside the own turn there is no discard to choose, so the declaration goes out at once with
    // 0 in the tile word. On the own turn the button switches ready mode on and off instead.
    if (!(game->m_dwRequestFlags & REQ_OWN_TURN))
    {
        RequestMessage m = MakeRequest(
            0xB018, {game->LocalChair(), (int32_t)game->m_dwRequestSerial, 0, 0, 0, 0, 0});
        // The pop-up must be read before SendRequest, whose clean-up closes it through
        // SetPopupText(NULL). It gets the whole message, with the header in words 0 and 1 and the
        // body from word 2.
        ReadPopupOptions(reinterpret_cast<DWORD*>(&m));
        SendRequest(AsHeader(m));
        return;
    }
    const int option = game->GetRuleWord(kOptionWord);
    if (m_bReadyMode)
    {
        {
            CAnimTableLock lock(GetTableView());
            m_bReadyMode = FALSE;
            m_readyOptions.clear();
            m_pHighlightTile = NULL;
        }
        SetOptionButtonFrames(m_buttons[3], false);
        m_buttons[3].Invalidate(FALSE);
        // The win and pass buttons come back as they were offered: shown on the own turn,
        // where no pass was offered, the right click that leaves ready mode would press pass.
        ShowButton(2, m_bReadyHidWin);
        ShowButton(1, m_bReadyHidPass);
        // Claim choices that were open beside the ready offer are still there, so their handler
        // comes back; without any, the hand takes plain play clicks again.
        SetMouseHandler(m_nMeldChoiceCount > 0 ? &CMainFrame::OnClaimMouse
                                               : &CMainFrame::OnPlayMouse,
                        MOUSE_MOVE | MOUSE_LDOWN);
        p->ClearTileHighlight();
        SetPopupText(NULL, FALSE);
        InvalidateMiddle();
        return;
    }
    // Both states are noted before the buttons are hidden below; afterwards they could no longer
    // be told from buttons that were not offered.
    m_bReadyHidWin = m_buttons[2].m_hWnd && m_buttons[2].IsWindowVisible();
    m_bReadyHidPass = m_buttons[1].m_hWnd && m_buttons[1].IsWindowVisible();
    SetOptionButtonFrames(m_buttons[3], true);
    if (m_buttons[3].m_hWnd)
    {
        m_buttons[3].Invalidate(FALSE);
        // Paints the new frames now instead of after the hand checks that follow.
        m_buttons[3].UpdateWindow();
    }
    ShowButton(2, FALSE);
    ShowButton(1, FALSE);
    SetMouseHandler(&CMainFrame::OnReadyMouse, MOUSE_MOVE | MOUSE_LDOWN | MOUSE_RDOWN);
    // The discards that leave the hand ready, whatever the rule word: the player picks one
    // of them. The rule's hint bit only decides whether their waits are shown.
    std::vector<TingInfo> options;
    if ((option & kOptReadyHints) && !game->GetGangOptions())
        game->CheckSelfWin();
    const TingInfoList* list = NULL;
    game->GetChiOptions(&list);
    // If the game has no list yet, CheckSelfReady is run and the list is fetched once more. It may
    // still be missing, hence the test before the loop; ready mode then opens with no tile to
    // pick.
    if (!list || list->empty())
    {
        game->CheckSelfReady();
        game->GetChiOptions(&list);
    }
    if (list)
        for (const TingInfo& record : *list)
        {
            if ((int)options.size() >= kMaxReadyDiscards)
                break;
            if (record.nDiscard == STONE_NONE)
                continue;
            // Sorting and cutting work on a copy, so the game's own record keeps all its waits in
            // their order.
            TingInfo r = record;
            const int n = std::min(std::max((int)r.nCount, 0), (int)TILE_FACE_COUNT);
            // (tile code, weight) pairs, the larger weight first.
            qsort(r.faces, n, sizeof r.faces[0],
                  [](const void* a, const void* b)
                  {
                      const int32_t x = static_cast<const int32_t*>(a)[1];
                      const int32_t y = static_cast<const int32_t*>(b)[1];
                      // Gives 1 when the first weight is smaller, which puts the larger one in
                      // front: 2 against 5 gives 1 - 0. Comparing instead of subtracting cannot
                      // overflow.
                      return (x < y) - (x > y);
                  });
            // Cut after the sort, so the heaviest waits survive: weights 1, 4, 2 leave 4 and 2.
            r.nCount = std::min(n, kMaxHintEntries);
            options.push_back(r);
        }
    // The two panel tiles are made the first time ready mode is entered and reused after that;
    // DrawReadyHint gives them a new code and place on each drawing.
    if (!m_pHintTile[0])
        for (auto& sprite : m_pHintTile)
        {
            sprite.reset(new CMahjongClientTile(game));
            sprite->SetView(19);
        }
    {
        CAnimTableLock lock(GetTableView());
        m_bReadyMode = TRUE;
        if (m_pHighlightTile && InHand(p, m_pHighlightTile))
            m_pHighlightTile->Hover(0);
        m_pHighlightTile = NULL;
        m_pHoverTile = NULL;
        // The list was built outside the lock and is only swapped in here, which keeps the locked
        // part short.
        m_readyOptions.swap(options);
        game->CountHandFaces(); // the hint's unseen counts leave out the own hand
    }
    SetPopupText("", (option & kOptPopupLabel) != 0);
    int codes[kMaxReadyDiscards];
    int n = 0;
    for (const TingInfo& r : m_readyOptions)
        if (n < kMaxReadyDiscards && r.nDiscard != STONE_NONE)
            codes[n++] = r.nDiscard;
    MarkHandTiles(codes, n);
    InvalidateMiddle();
}

// Only a tile whose face matches one of the ready discards is highlighted. In this mode
// m_pHighlightTile is therefore also the chosen discard: the left press sends it, and
// DrawReadyHint places its panel over it.
void CMainFrame::OnReadyMouse(UINT event, UINT, int x, int y)
{
    if (!IsForegroundProcess() || IsLookOn() || !m_bReadyMode)
        return;
    CMahJongClient* game = GetMahJongObj();
    CMahjongClientPlayer* p = game ? game->LocalPlayer() : NULL;
    if (!p)
        return;
    if (event == MOUSE_MOVE)
    {
        CMahjongClientTile* tile = p->HitTestHandTile(x, y);
        if (tile == m_pHighlightTile)
            return;
        bool ready = false;
        for (const TingInfo& r : m_readyOptions)
            ready = ready ||
                    (tile && r.nDiscard != STONE_NONE && TileSameFace(r.nDiscard, tile->GetCode()));
        {
            CAnimTableLock lock(GetTableView());
            if (m_pHighlightTile && InHand(p, m_pHighlightTile))
                m_pHighlightTile->Hover(0);
            m_pHighlightTile = ready ? tile : NULL;
            if (ready)
                tile->Hover(1);
        }
        InvalidateMiddle();
    }
    else if (event == MOUSE_LDOWN && m_pHighlightTile)
    {
        // The hand may have changed since the last move. The stale tile is then forgotten without
        // being read, and the player has to point again.
        if (!InHand(p, m_pHighlightTile))
        {
            m_pHighlightTile = NULL;
            return;
        }
        // The code is read here because SendRequest clears m_pHighlightTile. The four zero words
        // after it are what goes out if no pop-up window exists to fill in its options.
        RequestMessage m =
            MakeRequest(0xB018, {game->LocalChair(), (int32_t)game->m_dwRequestSerial,
                                 m_pHighlightTile->GetCode(), 0, 0, 0, 0});
        ReadPopupOptions(reinterpret_cast<DWORD*>(&m));
        SendRequest(AsHeader(m));
        p->ClearTileHighlight();
        if (GeneralBalloonShown())
            m_pBalloon[FRAME_GENERAL_BALLOON]->Hide();
        game->m_PassedWins.clear();
        InvalidateMiddle();
    }
    else if (event == MOUSE_RDOWN)
        OnOptionCommand();
}

// Draws the panel over the highlighted discard with up to two waits and the unseen count of each.
// It draws nothing unless ready mode is on, a tile is highlighted and the rule word has the hint
// bit.
void CMainFrame::DrawReadyHint(CDC* dc)
{
    CMahJongClient* game = GetMahJongObj();
    CGameTheme* theme = GetTheme();
    CMahjongClientTile* tile = m_pHighlightTile;
    if (!dc || !game || !theme || !m_bReadyMode || !tile || !m_pHintTile[0] ||
        !(game->GetRuleWord(kOptionWord) & kOptReadyHints))
        return;
    const TingInfo* record = NULL;
    for (const TingInfo& r : m_readyOptions)
        if (r.nDiscard != STONE_NONE && TileSameFace(r.nDiscard, tile->GetCode()))
            record = &r;
    if (!record || record->nCount <= 0)
        return;
    const int entries = std::min((int)record->nCount, kMaxHintEntries);
    const RECT& hint = theme->m_rcFirstTip;
    const int hintWidth = hint.right - hint.left;
    const int width = hintWidth * entries + theme->m_nFirstTipLeft + theme->m_nFirstTipRightGap;
    const int height = 2 * theme->m_nCallTipHalfHeight;
    // The panel is centred on the tile's x, then kept left of main button 3, and last of all kept
    // on the table. With width 140, a tile at 300 and a limit of 350, x starts at 230, would end
    // at 370, and so moves to 210.
    int x = tile->m_nX - width / 2;
    const int limit = theme->m_rcMainButton[3].left;
    if (limit > 0 && x + width > limit)
        x = limit - width;
    if (x < 0)
        x = 0;
    const int y = tile->m_nY - height;
    HDC hdc = dc->m_hDC;
    if (theme->m_pCallTip)
    {
        // The block ends the GDI+ object before plain GDI draws on the same device context again.
        Gdiplus::Graphics g(hdc);
        g.DrawImage(theme->m_pCallTip, Gdiplus::Rect(x, y, width, height));
    }
    RECT r = hint;
    ::OffsetRect(&r, x, y);
    CString format;
    if (!format.LoadString(13104) || format.IsEmpty())
        format = "%d";
    // The device context is the caller's, so its mode, colour and font are kept here and put back
    // at the end.
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(hdc, RGB(255, 255, 255));
    HGDIOBJ oldFont = theme->m_hFontSmall ? SelectObject(hdc, theme->m_hFontSmall) : NULL;
    for (int e = 0; e < entries; ++e)
    {
        const int code = record->faces[e][0];
        CMahjongClientTile* sprite = m_pHintTile[e].get();
        const int tx = r.left + (entries == 1 ? 39 : 3);
        if (sprite)
        {
            sprite->SetCode(code);
            sprite->SetPos(tx, r.top - 8);
            sprite->Draw(hdc);
        }
        CString text;
        text.Format(format, game->GetUnseenCount(code));
        TextOutA(hdc, tx + theme->m_ptFansInfo.x, r.top + theme->m_ptFansInfo.y, text,
                 text.GetLength());
        // The second entry starts 20 pixels before the first one's right edge: with entries 80
        // wide it moves 60 to the right.
        if (entries == 2)
            ::OffsetRect(&r, (r.right - r.left) - 20, 0);
    }
    if (oldFont)
        SelectObject(hdc, oldFont);
    SetTextColor(hdc, oldColour);
    SetBkMode(hdc, oldMode);
}

void CMainFrame::SetPopupText(const char* text, BOOL withLabel)
{
    // NULL closes the pop-up and drops the label; any other text, even an empty one, counts as
    // shown. The state is stored even while the window does not exist.
    m_bPopupShown = text != NULL;
    m_bPopupLabel = text ? withLabel : FALSE;
    m_strPopupText = text ? text : "";
    if (m_pOptionPopup && ::IsWindow(m_pOptionPopup->m_hWnd))
    {
        m_pOptionPopup->Popup(text, withLabel);
        // Shown without activation it may stay under the table on the screen (Wine's
        // stacking), where the player can neither see nor tick it: it is brought in front.
        if (text)
            BringForward(m_pOptionPopup);
    }
}

// Calling it again is harmless. After a failure the pointer is NULL again, so the methods that
// test it pass the pop-up by and a later call can try anew.
BOOL CMainFrame::CreateOptionPopup()
{
    if (m_pOptionPopup)
        return TRUE;
    m_pOptionPopup = new CDlgOptionPopup(this);
    if (!m_pOptionPopup->Create(IDD_OPTION_POPUP, this))
    {
        g_Log.Log("【CMainFrame::OnCreate】the option pop-up could not be made");
        delete m_pOptionPopup;
        m_pOptionPopup = NULL;
        return FALSE;
    }
    return TRUE;
}

void CMainFrame::DestroyOptionPopup()
{
    if (!m_pOptionPopup)
        return;
    // The window goes before the object that handles its messages. The frame owns the object, and
    // the cleared pointer makes a second call do nothing.
    if (::IsWindow(m_pOptionPopup->m_hWnd))
        m_pOptionPopup->DestroyWindow();
    delete m_pOptionPopup;
    m_pOptionPopup = NULL;
}

void CMainFrame::ReadPopupOptions(DWORD* reply)
{
    if (reply && m_pOptionPopup && ::IsWindow(m_pOptionPopup->m_hWnd))
        m_pOptionPopup->GetOptions(reply);
}

// ---- ending an offer ----------------------------------------------------------------------

void CMainFrame::ResetRequestState()
{
    {
        // Runs before each reply sent through SendRequest, whatever the offer was, so it must also
        // work with no choice, highlight or player present; InHand accepts a null player.
        CAnimTableLock lock(GetTableView());
        for (auto& choice : m_pMeldChoice)
            if (choice)
            {
                choice->m_bVisible = FALSE;
                choice->m_bHover = FALSE;
            }
        CMahjongClientPlayer* p = InputPlayer();
        if (m_pHighlightTile && InHand(p, m_pHighlightTile))
            m_pHighlightTile->Hover(0);
        m_pHighlightTile = NULL;
        m_pHoverTile = NULL;
        m_nHoverClaim = CLAIM_NONE;
        m_nMeldChoiceCount = 0;
        // Leaving ready mode this way does not restore the win and pass buttons as OnOptionCommand
        // does, since the offer is over and both are hidden below.
        m_bReadyMode = FALSE;
        m_readyOptions.clear();
    }
    SetPopupText(NULL, FALSE);
    ShowButton(2, FALSE);
    ShowButton(1, FALSE);
    SetOptionButtonFrames(m_buttons[3], false);
    ShowButton(3, FALSE);
    // Also in look-on mode, where ShowButton leaves them alone.
    for (int i = 1; i <= 3; ++i)
        if (m_buttons[i].m_hWnd)
            m_buttons[i].ShowWindow(SW_HIDE);
    if (CMahjongClientPlayer* p = InputPlayer())
        p->ClearTileHighlight();
    SetMouseHandler(&CMainFrame::OnPlayMouse, MOUSE_MOVE | MOUSE_LDOWN);
    if (CMahJongClient* game = GetMahJongObj())
        game->ResetClaimState();
}

// Stops the clock and clears the offer before sending, so the message must be complete by now and
// must not lie in anything the reset clears; callers build it in a local variable. Since the reset
// comes first, the offer is gone even if sending fails.
BOOL CMainFrame::SendRequest(const MessageHeader* message)
{
    StopClock();
    ResetRequestState();
    return SendToServer(message);
}
