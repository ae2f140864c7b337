#include "shell/AutoPlay.h"

#include <winsock2.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "afxwin.h"
#include "core/text/Log.h"
#include "net/MessageHeader.h"
#include "shell/CrashDump.h"
#include "table/FrameServices.h"
#include "shell/MahJongApp.h"
#include "shell/TestSeams.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/MeldChoice.h"
#include "table/WidgetSupport.h"
#include "shell/frame/MainFrame.h"

namespace
{

const UINT kTickMs = 250;
const UINT kFastestTickMs = 50;   // the tick's floor at a test pace
const DWORD kThinkMs = 400;       // a request is answered this long after it showed
const DWORD kRetryMs = 4000;      // an answer that did not leave is tried again after this
const DWORD kLandingWaitMs = 5000; // a dealt hand lands well within this
const DWORD kStuckMs = 10000;      // a request still unanswered after this is logged, once
const DWORD kGiveUpMs = 90000;     // ... and after this automatic play gives up and closes
const DWORD kReadyMs = 3000;      // ready is sent when still not ready after this long
const DWORD kResultShotMs = 1500; // the result window is photographed after this long

struct AutoPlayState
{
    bool on = false;
    int handsWanted = 0;
    bool idle = false; // requests are left to the turn clock
    std::string shots;
    int handsSeen = 0;
    bool closing = false;
    // The request being answered.
    DWORD serial = 0, flags = 0;
    DWORD seenAt = 0, actedAt = 0;
    bool acted = false;
    bool waitLogged = false; // the table's refusal of clicks was logged for this request
    bool stuckLogged = false; // why this request stays unanswered was logged
    // The ready button and the result window.
    DWORD readySeenAt = 0;
    int readyForHand = -1; // the hand after which ready was sent last
    bool resultShown = false, resultShot = false;
    DWORD resultAt = 0;
};
AutoPlayState g_auto;

std::string AutoEnv(const char* name)
{
    char value[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    return n == 0 || n >= sizeof(value) ? std::string() : std::string(value, n);
}

// A window of this thread with that name (the result window is "ResultWnd").
struct FindByName
{
    const char* name;
    HWND found;
};
BOOL CALLBACK FindOwnWindow(HWND hwnd, LPARAM lp)
{
    FindByName* f = reinterpret_cast<FindByName*>(lp);
    char text[64] = {0};
    GetWindowTextA(hwnd, text, sizeof(text));
    if (strcmp(text, f->name) == 0)
    {
        f->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
HWND OwnWindow(const char* name)
{
    FindByName f = {name, NULL};
    EnumThreadWindows(GetCurrentThreadId(), FindOwnWindow, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// The middle of a tile of the local hand, in the frame's client area.
POINT TileCentre(CMahjongClientTile* tile)
{
    int w = 0, h = 0;
    GetTileSize(3, &w, &h, NULL);
    POINT at = {tile->m_nX + w / 2, tile->m_nY + h / 2};
    return at;
}

// The frame as a window and its widgets; NULL when the services are not the real frame.
CMainFrame* Frame(IFrameServices* services)
{
    return dynamic_cast<CMainFrame*>(services);
}

// A mouse message at a point of the frame's client area, posted to the window a pointer at
// that point would reach: a visible child of the frame there (a button), else the frame.
// Returns that window.
HWND PostMouse(HWND frame, UINT message, WPARAM keys, POINT at)
{
    HWND target =
        ChildWindowFromPointEx(frame, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
    if (!target)
        target = frame;
    POINT p = at;
    if (target != frame)
        MapWindowPoints(frame, target, &p, 1);
    PostMessageA(target, message, keys, MAKELPARAM(p.x, p.y));
    return target;
}

// The pointer moves onto the point, then the button goes down and up there.
HWND Click(HWND frame, POINT at, bool right)
{
    // A click brings the window to the front, as a person's does.
    if (GetForegroundWindow() != frame)
        SetForegroundWindow(frame);
    PostMouse(frame, WM_MOUSEMOVE, 0, at);
    HWND target = PostMouse(frame, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN,
                            right ? MK_RBUTTON : MK_LBUTTON, at);
    PostMouse(frame, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    return target;
}

POINT ClientCentreOf(HWND frame, HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(frame, &p);
    return p;
}

bool Usable(const CWnd& button)
{
    return button.m_hWnd && ::IsWindowVisible(button.m_hWnd) && ::IsWindowEnabled(button.m_hWnd);
}

// A spot of the table that no child window covers, for the right click of the pass.
bool OpenSpot(HWND frame, POINT* at)
{
    RECT client;
    GetClientRect(frame, &client);
    for (int fy : {3, 2, 4, 1})
        for (int fx : {3, 2, 4, 1, 5})
        {
            POINT p = {client.right * fx / 6, client.bottom * fy / 6};
            if (ChildWindowFromPointEx(frame, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT) == frame)
            {
                *at = p;
                return true;
            }
        }
    return false;
}

// The bodies of the ready, pass and win commands, sent through the frame's send path: only
// when the button a person would click is not there.
void SendReady(IFrameServices* services, CMahJongClient* game)
{
    int b[8] = {0xB003, 24, game->LocalChair(), 0, 0, 0, 0, 0};
    if (AppSettings* s = services->GetSettings())
        b[3] = s->Watchable;
    game->m_PassedWins.clear(); // a new hand: no win let pass yet
    game->FillReadyRequest(b);
    services->SendToServer(reinterpret_cast<const MessageHeader*>(b));
}

void SendPass(IFrameServices* services, CMahJongClient* game)
{
    int b[6] = {(int)0x8000B014, 12, 0, game->LocalChair(), (int)game->m_dwRequestSerial, 0};
    services->SendRequest(reinterpret_cast<const MessageHeader*>(b));
}

// The first visible, enabled button of a window (the result window's start button).
BOOL CALLBACK FindButton(HWND hwnd, LPARAM lp)
{
    char cls[16] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (_stricmp(cls, "Button") == 0 && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
    {
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A click in the middle of a button window of its own (a pop-up's, outside the frame).
void ClickButton(HWND button)
{
    RECT r;
    GetClientRect(button, &r);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageA(button, WM_MOUSEMOVE, 0, at);
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(button, WM_LBUTTONUP, 0, at);
}

// Ready: a click on the ready button, or on the start button of the result window; the body
// only when neither is offered.
void Ready(IFrameServices* services, CMahJongClient* game)
{
    CMainFrame* frame = Frame(services);
    if (frame && Usable(frame->m_buttons[0]))
    {
        g_Log.Log("autoplay: ready (click)");
        Click(frame->m_hWnd, ClientCentreOf(frame->m_hWnd, frame->m_buttons[0].m_hWnd), false);
        return;
    }
    HWND result = OwnWindow("ResultWnd");
    HWND start = NULL;
    if (result && IsWindowVisible(result))
        EnumChildWindows(result, FindButton, reinterpret_cast<LPARAM>(&start));
    if (start)
    {
        g_Log.Log("autoplay: ready (the result window's start button)");
        ClickButton(start);
        return;
    }
    // A table restored to a hand in play holds the player's tiles and offers no ready: a
    // person waits for the hand's next request.
    CMahjongClientPlayer* me = game->LocalPlayer();
    if (g_auto.handsSeen == 0 && me && me->GetHandCount() > 0)
    {
        g_Log.Log("autoplay: a hand in play and no ready button: no ready");
        return;
    }
    g_Log.Log("autoplay: ready (no ready button: sent directly)");
    SendReady(services, game);
}

} // namespace

AutoPlayMove AutoPlayChoose(CMahJongClient* game, bool mayWin)
{
    AutoPlayMove move;
    const DWORD flags = game->m_dwRequestFlags;
    if (mayWin && (flags & REQ_WIN) && game->m_nWinResult == JUDGE_YES)
    {
        move.kind = AutoPlayMove::WIN;
        return move;
    }
    for (int i = 0; i < game->m_nMeldOptionCount && i < CLIENT_MELD_OPTIONS; ++i)
        if (game->m_MeldOptions[i].nType != MELD_CHOW)
        {
            move.kind = AutoPlayMove::CLAIM;
            move.claim = i;
            return move;
        }
    if (flags & REQ_OWN_TURN)
    {
        CMahjongClientPlayer* me = game->LocalPlayer();
        CMahJongTile* tile = me ? me->GetAutoPlayTile() : NULL;
        move.kind = tile ? AutoPlayMove::DISCARD : AutoPlayMove::NONE;
        move.tile = tile ? ClientTile(tile) : NULL;
        return move;
    }
    move.kind = AutoPlayMove::PASS;
    return move;
}

// Whether anything of the local player still moves or is about to: a hand or meld tile on its
// way (a raise under the pointer aside), or the hand's closing-up waiting to start after a
// claim, a kong or a flower. A person waits until the melded tiles have landed and the hand
// has closed up before picking the discard; a click while the hand moves can fall in a gap.
static bool HandMoves(CMahjongClientPlayer* me)
{
    CAnimTable* table = FrameAnimTable();
    if (!table)
        return false;
    CAnimTableLock hold(table);
    const int n = table->GetCount();
    for (int i = 0; i < n; ++i)
    {
        const AnimEntry* e = table->GetAt(i);
        if (!e || !e->callback || e->kind == ANIM_KIND_RAISE)
            continue;
        if (e->callback == static_cast<CAnimCallback*>(me))
            return true;
        for (int k = 0; k < me->m_nHandCount && k < PLAYER_MAX_HAND; ++k)
            if (me->m_pHand[k] && e->callback == static_cast<CAnimCallback*>(ClientTile(me->m_pHand[k])))
                return true;
        for (int m = 0; m < me->m_nMeldCount && m < PLAYER_MAX_MELDS; ++m)
            for (int k = 0; k < 4; ++k)
                if (me->m_pMelds[m][k] &&
                    e->callback == static_cast<CAnimCallback*>(ClientTile(me->m_pMelds[m][k])))
                    return true;
    }
    return false;
}

bool AutoPlaySettled(CMahJongClient* game, const AutoPlayMove& move)
{
    static CMahjongClientTile* lastTile = NULL;
    static POINT lastAt = {0, 0};
    if (move.kind != AutoPlayMove::DISCARD || !move.tile)
    {
        lastTile = NULL;
        return true;
    }
    CMahjongClientPlayer* me = game->LocalPlayer();
    if (!me || HandMoves(me))
    {
        lastTile = NULL;
        return false;
    }
    const POINT at = TileCentre(move.tile);
    const bool same = lastTile == move.tile && lastAt.x == at.x && lastAt.y == at.y;
    lastTile = move.tile;
    lastAt = at;
    // Where the tile stood a tick ago, and what a pointer there hits now.
    return same && me && me->HitTestHandTile(at.x, at.y) == move.tile;
}

bool AutoPlayInput(IFrameServices* services, CMahJongClient* game, const AutoPlayMove& move)
{
    CMainFrame* frame = Frame(services);
    HWND wnd = frame ? frame->m_hWnd : NULL;
    if (!wnd || !IsWindow(wnd))
        return false;
    switch (move.kind)
    {
    case AutoPlayMove::WIN:
        if (Usable(frame->m_buttons[2]))
        {
            g_Log.Log("autoplay: win (click)");
            Click(wnd, ClientCentreOf(wnd, frame->m_buttons[2].m_hWnd), false);
            return true;
        }
        // The table offers no win to click: the next best answer.
        g_Log.Log("autoplay: no win button");
        return AutoPlayInput(services, game, AutoPlayChoose(game, false));
    case AutoPlayMove::PASS:
    {
        POINT at;
        if (Usable(frame->m_buttons[1]) && OpenSpot(wnd, &at))
        {
            g_Log.Log("autoplay: pass (right click)");
            Click(wnd, at, true);
            return true;
        }
        g_Log.Log("autoplay: pass (no pass button: sent directly)");
        SendPass(services, game);
        return true;
    }
    case AutoPlayMove::CLAIM:
    {
        CMeldChoice* choice = move.claim >= 0 && move.claim < FRAME_MELD_CHOICES
                                  ? frame->m_pMeldChoice[move.claim]
                                  : NULL;
        if (!choice || !choice->m_bVisible || move.claim >= frame->m_nMeldChoiceCount)
        {
            g_Log.Log("autoplay: claim %d is not on the table", move.claim);
            return false;
        }
        POINT at = {choice->m_nX + choice->m_nWidth / 2, choice->m_nY + choice->m_nHeight / 2};
        g_Log.Log("autoplay: claim %d (meld kind %d) at (%ld, %ld)", move.claim, choice->m_nType,
                  at.x, at.y);
        HWND target = Click(wnd, at, false);
        if (target != wnd)
            g_Log.Log("autoplay: a window covers claim %d", move.claim);
        return true;
    }
    case AutoPlayMove::DISCARD:
    {
        const POINT at = TileCentre(move.tile);
        g_Log.Log("autoplay: discard 0x%03X at (%ld, %ld)", move.tile->GetCode(), at.x, at.y);
        HWND target = Click(wnd, at, false);
        if (target != wnd)
            g_Log.Log("autoplay: a window covers the tile 0x%03X", move.tile->GetCode());
        return true;
    }
    case AutoPlayMove::NONE: g_Log.Log("autoplay: no tile to discard"); return false;
    }
    return false;
}

namespace
{

void HandEnd(HWND frame, DWORD now)
{
    HWND result = OwnWindow("ResultWnd");
    bool shown = result && IsWindowVisible(result);
    if (shown && !g_auto.resultShown)
    {
        g_auto.resultShown = true;
        g_auto.resultShot = false;
        g_auto.resultAt = now;
    }
    if (!shown)
        g_auto.resultShown = false;
    if (!g_auto.resultShown || g_auto.resultShot ||
        now - g_auto.resultAt < (DWORD)TestPaced(kResultShotMs))
        return;
    g_auto.resultShot = true;
    ++g_auto.handsSeen;
    std::string folder = g_auto.shots;
    CMahJongApp* app = GetMahJongApp();
    if (folder.empty() && app)
        folder = (LPCSTR)app->m_strSnapshotPath;
    CString path;
    BOOL ok = ShowScreenshotSaved(folder.c_str(), &path);
    g_Log.Log("autoplay: hand %d over, screenshot %s %s", g_auto.handsSeen,
              ok ? "written" : "not written", (LPCSTR)path);
    // The scores as the table shows them, for whoever checks the game afterwards.
    IFrameServices* services = GetFrameServices();
    CMahJongClient* game = services ? services->GetMahJongObj() : NULL;
    if (game)
    {
        int score[4] = {0};
        for (int c = 0; c < 4; ++c)
            if (CMahjongClientPlayer* p = game->Seat(c))
                score[c] = p->m_nScore;
        g_Log.Log("autoplay: scores %d %d %d %d", score[0], score[1], score[2], score[3]);
    }
    if (g_auto.handsWanted > 0 && g_auto.handsSeen >= g_auto.handsWanted && !g_auto.closing)
    {
        g_auto.closing = true;
        g_Log.Log("autoplay: %d hands played, closing", g_auto.handsSeen);
        PostMessage(frame, WM_CLOSE, 0, 0);
    }
}

// Logs, once per request, why automatic play has not answered it for a long time; much later
// it gives up and leaves the program's loop (a close in a hand would only ask), so that whoever
// waits for the game hears of it at once.
void Stuck(DWORD now, const char* why)
{
    if (!g_auto.closing && now - g_auto.seenAt >= kGiveUpMs)
    {
        g_auto.closing = true;
        g_Log.Log("autoplay: request %lu unanswered for %lu ms: %s; giving up, leaving",
                  (unsigned long)g_auto.serial, (unsigned long)(now - g_auto.seenAt), why);
        PostQuitMessage(2);
        return;
    }
    if (g_auto.stuckLogged || now - g_auto.seenAt < kStuckMs)
        return;
    g_auto.stuckLogged = true;
    g_Log.Log("autoplay: request %lu unanswered for %lu ms: %s", (unsigned long)g_auto.serial,
              (unsigned long)(now - g_auto.seenAt), why);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    IFrameServices* services = GetFrameServices();
    HWND frame = services ? services->GetMainWindow() : NULL;
    if (!services || !frame || !IsWindow(frame) || g_auto.closing || services->IsLookOn())
        return;
    const DWORD now = GetTickCount();
    HandEnd(frame, now);
    if (g_auto.closing)
        return;
    // A person holding the mouse button (dragging the window by its caption, say) clicks
    // nothing else until they let go; a click now would end the drag.
    if (GetKeyState(VK_LBUTTON) < 0)
        return;

    // Ready: once before the first hand (after the table's set-up) and once after each
    // hand's result, when the local player is still not ready after a while (a rule that
    // asks for it at once has sent it by then).
    CMahJongClient* ready = services->GetMahJongObj();
    CMahjongClientPlayer* me = ready ? ready->LocalPlayer() : NULL;
    if (me && (me->m_nStatus & 2))
        g_auto.readyForHand = g_auto.handsSeen; // ready, whoever sent it
    bool waits = me && !(me->m_nStatus & 2) && !ready->m_dwRequestFlags &&
                 g_auto.handsSeen > g_auto.readyForHand &&
                 (g_auto.handsSeen > 0 ? g_auto.resultShown && g_auto.resultShot
                                       : services->GetTableStage() == 0);
    if (waits)
    {
        if (!g_auto.readySeenAt)
            g_auto.readySeenAt = now;
        else if (now - g_auto.readySeenAt >= (DWORD)TestPaced(kReadyMs))
        {
            g_auto.readySeenAt = 0;
            g_auto.readyForHand = g_auto.handsSeen;
            Ready(services, ready);
        }
    }
    else
        g_auto.readySeenAt = 0;

    CMahJongClient* game = services->GetMahJongObj();
    if (!game || g_auto.idle)
        return;
    const DWORD serial = game->m_dwRequestSerial, flags = game->m_dwRequestFlags;
    if (!flags)
    {
        g_auto.flags = 0;
        return;
    }
    if (serial != g_auto.serial || flags != g_auto.flags)
    {
        g_auto.serial = serial;
        g_auto.flags = flags;
        g_auto.seenAt = now;
        g_auto.acted = false;
        g_auto.waitLogged = false;
        g_auto.stuckLogged = false;
    }
    if (game->IsDealing())
    {
        Stuck(now, "the deal is still running");
        return;
    }
    if (!g_auto.acted ? now - g_auto.seenAt < (DWORD)TestPaced(kThinkMs)
                      : now - g_auto.actedAt < kRetryMs)
        return;
    // A person clicks a tile once it stands still where the table shows it.
    const AutoPlayMove move = AutoPlayChoose(game);
    if (!AutoPlaySettled(game, move))
    {
        if (move.tile && now - g_auto.seenAt >= kStuckMs)
        {
            // What stands where the tile is drawn, for whoever reads why nothing was clicked.
            const POINT at = TileCentre(move.tile);
            CMahjongClientPlayer* me = game->LocalPlayer();
            CMahjongClientTile* hit = me ? me->HitTestHandTile(at.x, at.y) : NULL;
            char why[160];
            snprintf(why, sizeof why, "tile 0x%03X at (%ld, %ld) in view %d, %s there%s",
                     move.tile->GetCode(), at.x, at.y, move.tile->m_nView,
                     hit == move.tile ? "hit" : hit ? "another tile" : "nothing",
                     me && HandMoves(me) ? ", the hand still moving" : "");
            Stuck(now, why);
        }
        return;
    }
    // A dealt hand takes no click until it has landed and been sorted (the dealer's first
    // turn can come before that): a person waits for it.
    CMainFrame* table = Frame(services);
    if (move.kind == AutoPlayMove::DISCARD && table && !table->TakesTableClicks())
    {
        if (now - g_auto.seenAt < kLandingWaitMs)
            return;
        // Longer than any landing: the table is wrong, and a person would click anyway.
        if (!g_auto.waitLogged)
            g_Log.Log("autoplay: request %lu: the table has taken no click for %lu ms",
                      (unsigned long)serial, (unsigned long)(now - g_auto.seenAt));
        g_auto.waitLogged = true;
    }
    if (g_auto.acted)
    {
        g_Log.Log("autoplay: request %lu still open, answering again", (unsigned long)serial);
        Stuck(now, "answered, and the request stays open");
        if (g_auto.closing)
            return;
    }
    g_auto.acted = true;
    g_auto.actedAt = now;
    AutoPlayInput(services, game, move);
}

} // namespace

void StartAutoPlay()
{
    if (AutoEnv("PEXA_TEST_SEAMS") != "1")
        return;
    std::string hands = AutoEnv("PEXA_AUTOPLAY");
    if (hands.empty())
        return;
    g_auto.on = true;
    g_auto.handsWanted = atoi(hands.c_str());
    g_auto.shots = AutoEnv("PEXA_AUTOPLAY_SHOTS");
    g_auto.idle = AutoEnv("PEXA_AUTOPLAY_IDLE") == "1";
    // At a test pace the polling follows too, so a request is seen as soon as the shortened
    // pauses let it come.
    const UINT tick = (UINT)TestPaced((int)kTickMs);
    SetTimer(NULL, 0, tick < kFastestTickMs ? kFastestTickMs : tick, Tick);
    g_Log.Log("autoplay: on, %d hands%s", g_auto.handsWanted,
              g_auto.idle ? ", requests left to the clock" : "");
}

bool AutoPlayOn()
{
    return g_auto.on;
}
