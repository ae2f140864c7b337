#include "shell/AutoPlay.h"

#include <winsock2.h>
#include <windows.h>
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

namespace
{

const UINT kTickMs = 250;
const DWORD kThinkMs = 400;       // a request is answered this long after it showed
const DWORD kRetryMs = 4000;      // an answer that did not leave is tried again after this
const DWORD kReadyMs = 3000;      // ready is sent when still not ready after this long
const DWORD kResultShotMs = 1500; // the result window is photographed after this long

struct AutoPlayState
{
    bool on = false;
    int handsWanted = 0;
    std::string shots;
    int handsSeen = 0;
    bool closing = false;
    // The request being answered.
    DWORD serial = 0, flags = 0;
    DWORD seenAt = 0, actedAt = 0;
    bool acted = false;
    // The ready button and the result window.
    DWORD readySeenAt = 0;
    int readyForHand = -1; // the hand after which ready was sent last
    bool resultShown = false, resultShot = false;
    DWORD resultAt = 0;
};
AutoPlayState g_auto;

std::string Env(const char* name)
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

// The bodies of the ready, pass and win commands, built as the frame's commands build them
// and sent through the frame's send path.
void SendReady(IFrameServices* services, CMahJongClient* game)
{
    int b[8] = {0xB003, 24, game->LocalChair(), 0, 0, 0, 0, 0};
    if (AppSettings* s = services->GetSettings())
        b[3] = s->Watchable;
    game->m_PassedWins.clear(); // a new hand: no win let pass yet
    game->FillReadyRequest(b);
    g_Log.Log("autoplay: ready");
    services->SendToServer(reinterpret_cast<const MessageHeader*>(b));
}

void SendPass(IFrameServices* services, CMahJongClient* game)
{
    int b[6] = {(int)0x8000B014, 12, 0, game->LocalChair(), (int)game->m_dwRequestSerial, 0};
    g_Log.Log("autoplay: pass");
    services->SendRequest(reinterpret_cast<const MessageHeader*>(b));
}

void SendWin(IFrameServices* services, CMahJongClient* game)
{
    HandInfo hand;
    memset(&hand, 0, sizeof hand);
    WinClaimMessage claim;
    game->m_PassedWins.clear(); // judged again for this claim
    if (!game->FillWinCheckParam(&hand) || game->CalcWin(&hand, &claim) != JUDGE_YES)
    {
        g_Log.Log("autoplay: the win does not hold any more: pass");
        SendPass(services, game);
        return;
    }
    g_Log.Log("autoplay: win");
    services->SendRequest(reinterpret_cast<const MessageHeader*>(&claim));
}

} // namespace

// One answer to the pending request, through the frame's input path.
void AutoPlayAnswer(IFrameServices* services, CMahJongClient* game)
{
    const DWORD flags = game->m_dwRequestFlags;
    if ((flags & REQ_WIN) && game->m_nWinResult == JUDGE_YES)
    {
        SendWin(services, game);
        return;
    }
    for (int i = 0; i < game->m_nMeldOptionCount && i < CLIENT_MELD_OPTIONS; ++i)
        if (game->m_MeldOptions[i].nType != MELD_CHOW)
        {
            g_Log.Log("autoplay: claim %d (meld kind %d)", i, (int)game->m_MeldOptions[i].nType);
            services->OnClaimChoice(i);
            return;
        }
    if (flags & REQ_OWN_TURN)
    {
        CMahjongClientPlayer* me = game->LocalPlayer();
        CMahJongTile* tile = me ? me->GetAutoPlayTile() : NULL;
        if (tile)
        {
            g_Log.Log("autoplay: discard 0x%03X", tile->GetCode());
            services->DiscardTile(ClientTile(tile));
        }
        else
            g_Log.Log("autoplay: no tile to discard");
        return;
    }
    SendPass(services, game);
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
            SendReady(services, ready);
        }
    }
    else
        g_auto.readySeenAt = 0;

    CMahJongClient* game = services->GetMahJongObj();
    if (!game || game->IsDealing())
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
    }
    if (!g_auto.acted ? now - g_auto.seenAt < (DWORD)TestPaced(kThinkMs)
                      : now - g_auto.actedAt < kRetryMs)
        return;
    if (g_auto.acted)
        g_Log.Log("autoplay: request %lu still open, answering again", (unsigned long)serial);
    g_auto.acted = true;
    g_auto.actedAt = now;
    AutoPlayAnswer(services, game);
}

} // namespace

void StartAutoPlay()
{
    if (Env("PEXA_TEST_SEAMS") != "1")
        return;
    std::string hands = Env("PEXA_AUTOPLAY");
    if (hands.empty())
        return;
    g_auto.on = true;
    g_auto.handsWanted = atoi(hands.c_str());
    g_auto.shots = Env("PEXA_AUTOPLAY_SHOTS");
    SetTimer(NULL, 0, kTickMs, Tick);
    g_Log.Log("autoplay: on, %d hands", g_auto.handsWanted);
}

bool AutoPlayOn()
{
    return g_auto.on;
}
