// The table frame's player input on a real frame under the X display: posted mouse events
// turned into the requests the scripted server receives (its transcript holds the exact
// bytes), the claim choices, the ready declaration, the avatar menu's seat requests, the
// look-on rule and the frame's chrome.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "../shell/ShellTestSupport.h"
#include "FixtureTheme.h"
#include "afxwin.h"
#include "core/text/Tick.h"
#include "net/FrameworkHelpers.h"
#include "net/MahJongSocket.h"
#include "net/MessageHeader.h"
#include "net/LaunchInfo.h"
#include "shell/MahJongApp.h"
#include "shell/ResDll.h"
#include "shell/TestSeams.h"
#include "shell/frame/MainFrame.h"
#include "table/CtrlTimer.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/MeldChoice.h"
#include "table/TableView.h"
#include "table/TimerRecord.h"
#include "windows/AvatarWnd.h"
#include "windows/dialogs/SmallTableDialogs.h"
#include "windows/skin/SkinButton.h"
#include "res/resource.h"

static CMahJongApp theTestApp;

namespace
{

std::vector<std::string> g_boxes;
struct BoxesAnswered
{
    BoxesAnswered()
    {
        AfxSetMessageBoxHook(
            [](HWND, LPCTSTR text, LPCTSTR, UINT) -> int
            {
                g_boxes.push_back(text ? text : "");
                return IDOK;
            });
        SetGameDialogAnswer(IDOK, [](const char* line) { g_boxes.push_back(line); });
    }
} g_boxesAnswered;

DWORD g_ticks = 100000;
DWORD TestTicks()
{
    return g_ticks;
}

// The frame's timers act only once their time has come: on this clock, the system's moved on
// by what a test adds.
DWORD g_timerOffset = 0;
DWORD TimerTicks()
{
    return ::GetTickCount() + g_timerOffset;
}

// The frame with the game object the tests hand it.
class InputFrame : public CMainFrame
{
public:
    void SetGame(CMahJongClient* game) { m_pGame = game; }
};

// 123 characters, 234 bamboo, 5 dots pair, 678 dots, three easts: a complete hand.
const std::vector<int> kWinning = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                   0x242, 0x251, 0x261, 0x271, 0x301, 0x302, 0x303};
// Ready once the red dragon goes: waits on 6 or 9 dots.
const std::vector<int> kReady = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                 0x242, 0x261, 0x271, 0x301, 0x302, 0x303, 0x401};

// A server message as the game object reads it: id, body length, body, room after it.
std::vector<int> Msg(int id, std::vector<int> body)
{
    std::vector<int> m = {id, (int)body.size() * 4};
    m.insert(m.end(), body.begin(), body.end());
    m.resize(m.size() + 8, 0);
    return m;
}

std::vector<int> Words(const std::string& body)
{
    std::vector<int> w(body.size() / 4);
    memcpy(w.data(), body.data(), w.size() * 4);
    return w;
}

MeldInfo Meld(int type, std::vector<int> codes)
{
    MeldInfo m;
    memset(&m, 0, sizeof m);
    m.nType = type;
    for (size_t i = 0; i < codes.size() && i < 4; ++i)
        m.stones[i].nCode = codes[i];
    return m;
}

class FrameInputTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SetCurrentDirectoryA(BinFolder().c_str());
        InitGamePaths("PEXA", 0, NULL);
        CHMSocket::SocketInit();
        HMODULE res = LoadResDll("PEXA", NULL);
        ASSERT_NE(res, (HMODULE)NULL);
        AfxSetResourceHandle(res);
    }

    void SetUp() override
    {
        g_boxes.clear();
        memset(&g_LaunchInfo, 0, sizeof g_LaunchInfo);
        theTestApp.m_bLookOn = FALSE;
        theTestApp.m_nUserCount = 4;
        CMahJongClient::s_nDealStepMs = 0;
        server.reset(new ScriptedServer(
            [](ServerConn& c)
            {
                WireMsg m;
                while (c.ReadMessage(&m))
                {
                }
            }));
        ASSERT_TRUE(theTestApp.m_theme.LoadTheme(NULL, 1024, 743));
        SetTickSource(TimerTicks);
        frame = new InputFrame;
        theTestApp.m_pMainWnd = frame;
        ASSERT_TRUE(frame->Create(
            NULL, "PEXA", WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
            CRect(0, 0, 1024, 743), NULL, NULL, 0, NULL));
        // The pointer rests outside the frame: only the test's own mouse messages reach it.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        frame->SetForegroundWindow();
        PumpUntil([&] { return frame->IsForegroundProcess() != FALSE; }, 3000);
        frame->m_pfnTickCount = TestTicks;
        frame->m_nTableMode = 0;
        ASSERT_TRUE(theTestApp.m_socket.Connect("127.0.0.1", server->port(), FALSE));
    }

    void TearDown() override
    {
        theTestApp.m_pMainWnd = NULL;
        // The frame owns the game from OpenGame on and ends it with itself.
        if (ownAvatar)
        {
            frame->m_pAvatarWnd = NULL;
            ownAvatar->DestroyWindow();
            delete ownAvatar;
        }
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        SetTickSource(NULL); // the frame's pulse thread has ended with it
        game = NULL;
        theTestApp.m_socket.Close();
        server.reset();
        theTestApp.m_theme.FreeAll();
        theTestApp.m_bLookOn = FALSE;
    }

    // A game of four, the local player in chair 0 (the banker) holding hand.
    void OpenGame(const std::vector<int>& hand)
    {
        game = new CMahJongClient();
        MahJongInitParam p;
        memset(&p, 0, sizeof p);
        p.nGameKind = 3;
        p.nPlayers = 4;
        p.nTileSet = 0x7F;
        p.words4to7[1] = 2;
        p.words4to7[2] = 3;
        p.words4to7[3] = 1;
        ASSERT_TRUE(game->InitInstance(&p));
        game->ResetGameData();
        frame->SetGame(game);
        game->OnSeatOrder(Msg(0xB005, {0, 1, 2, 3, 0, 0x0F0F0E08}).data());
        game->OnSetWind(Msg(0xB006, {0}).data());
        // The local hand, laid into its slots as the deal leaves it.
        CMahjongClientPlayer* local = game->LocalPlayer();
        ASSERT_TRUE(local);
        for (size_t i = 0; i < hand.size(); ++i)
        {
            CMahJongTile* t = game->m_pTiles[i];
            ASSERT_TRUE(t);
            t->SetCode(hand[i]);
            local->AddDealtTiles(&t, 1);
        }
        ASSERT_EQ(local->m_nHandCount, (int)hand.size());
        for (int c = 0; c < 4; ++c)
        {
            CMahjongClientPlayer* s = game->Seat(c);
            snprintf(s->m_szName, sizeof s->m_szName, "player%d", c);
            s->m_nSeatTaken = 1;
        }
        skipped = server->transcript().size();
    }

    void SettleAnimations()
    {
        CTableView* view = frame->GetTableView();
        PumpUntil([&] { return !view || view->GetCount() == 0; }, 10000);
        PumpUntil([] { return false; }, 50);
    }

    // The bodies of the messages with that id the server received since the game opened.
    std::vector<std::vector<int>> Sent(DWORD id)
    {
        std::vector<std::vector<int>> out;
        std::vector<WireMsg> all = server->transcript();
        for (size_t i = skipped; i < all.size(); ++i)
            if (all[i].id == id)
                out.push_back(Words(all[i].body));
        return out;
    }
    std::vector<DWORD> SentIds()
    {
        std::vector<DWORD> ids;
        std::vector<WireMsg> all = server->transcript();
        for (size_t i = skipped; i < all.size(); ++i)
            if (all[i].id != kMarker && all[i].id != kKeepAlive)
                ids.push_back(all[i].id);
        return ids;
    }
    // Waits until n messages arrived after the game opened (or a guard passes).
    void WaitSent(size_t n)
    {
        PumpUntil([&] { return SentIds().size() >= n; }, 5000);
    }
    // The last message other than the markers.
    WireMsg Last()
    {
        std::vector<WireMsg> all = server->transcript();
        for (size_t i = all.size(); i > skipped; --i)
            if (all[i - 1].id != kMarker && all[i - 1].id != kKeepAlive)
                return all[i - 1];
        return WireMsg();
    }
    // A tile outside every hand.
    CMahjongClientTile* WallTile() { return ClientTile(game->m_pTiles[GAME_TILES - 1]); }
    // Handles every message waiting in the queue.
    void Settle()
    {
        PumpUntil(
            []
            {
                MSG m;
                return !PeekMessageA(&m, NULL, 0, 0, PM_NOREMOVE);
            },
            3000);
    }
    // Everything the client sent so far has reached the server: a marker sent behind it
    // arrived.
    void Barrier()
    {
        Settle();
        MessageHeader marker = {kMarker, 0, 0};
        ASSERT_TRUE(theTestApp.m_socket.SendPacket(&marker, NULL, 0));
        const size_t want = ++markers;
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                size_t n = 0;
                for (const WireMsg& m : server->transcript())
                    n += m.id == kMarker;
                return n >= want;
            },
            5000));
    }

    void Request(int flags, int serial = 7)
    {
        game->OnRequest(Msg(0xB014, {0, serial, flags}).data());
    }

    POINT TileCentre(CMahjongClientTile* t)
    {
        int w = 0, h = 0;
        GetTileSize(3, &w, &h, NULL);
        POINT p = {t->m_nX + w / 2, t->m_nY + h / 2};
        return p;
    }
    void Post(UINT message, POINT p, WPARAM flags = 0)
    {
        frame->PostMessage(message, flags, MAKELPARAM(p.x, p.y));
        Settle();
    }
    CMahjongClientTile* HandTile(int code)
    {
        CMahjongClientPlayer* p = game->LocalPlayer();
        for (int i = 0; i < p->m_nHandCount; ++i)
            if (p->m_pHand[i] && p->m_pHand[i]->GetCode() == code)
                return ClientTile(p->m_pHand[i]);
        return NULL;
    }

    void MakeAvatarMenu()
    {
        if (frame->m_pAvatarWnd)
            return;
        ownAvatar = new CAvatarWnd(frame);
        ASSERT_TRUE(ownAvatar->CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "AvatarWnd",
                                        WS_POPUP | WS_CHILD, 0, 0, 0, 0, frame->m_hWnd, NULL));
        frame->m_pAvatarWnd = ownAvatar;
    }

    // The table's back buffer with the middle layer's offer drawn over it, as a picture.
    void SaveOffer(const char* name)
    {
        CRect client;
        frame->GetClientRect(&client);
        HDC screen = ::GetDC(NULL);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.Width(), client.Height());
        HGDIOBJ old = SelectObject(mem, bitmap);
        frame->RedrawWindow();
        frame->CopyTableBackground(mem, client);
        game->PaintMiddle(mem);
        frame->DrawClaimChoices(CDC::FromHandle(mem));
        frame->DrawTileHint(CDC::FromHandle(mem));
        std::string path = BinFolder() + "\\screens\\" + name;
        CreateDirectoryA((BinFolder() + "\\screens").c_str(), NULL);
        EXPECT_TRUE(fixture::SavePng(mem, 0, 0, client.Width(), client.Height(), path.c_str()));
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
        ::ReleaseDC(NULL, screen);
    }

    // The frame's window as the screen shows it, pop-ups over it included.
    void SaveScreen(const char* name)
    {
        Settle();
        CRect r;
        frame->GetWindowRect(&r);
        HDC screen = ::GetDC(NULL);
        std::string path = BinFolder() + "\\screens\\" + name;
        CreateDirectoryA((BinFolder() + "\\screens").c_str(), NULL);
        EXPECT_TRUE(fixture::SavePng(screen, r.left, r.top, r.Width(), r.Height(), path.c_str()));
        ::ReleaseDC(NULL, screen);
    }

    std::unique_ptr<ScriptedServer> server;
    InputFrame* frame = nullptr;
    CMahJongClient* game = nullptr;
    CAvatarWnd* ownAvatar = nullptr;
    size_t skipped = 0;
    size_t markers = 0;
    static const DWORD kMarker = 0x7E57;
    // The frame's own keep-alive, sent on its timer whatever the test does.
    static const DWORD kKeepAlive = 0x201;
};

} // namespace

TEST_F(FrameInputTest, ClickingAHandTileDiscardsItOnlyOnTheOwnTurn)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kWinning));
    ASSERT_TRUE(frame->IsForegroundProcess());
    CMahjongClientTile* east = HandTile(0x302);
    ASSERT_TRUE(east);
    const POINT at = TileCentre(east);

    // Not the player's turn to discard: the click sends nothing.
    game->m_dwRequestSerial = 7;
    game->m_dwRequestFlags = REQ_CHOW;
    Post(WM_LBUTTONDOWN, at);
    // An empty spot of the table sends nothing on the own turn either.
    Request(REQ_OWN_TURN);
    Post(WM_LBUTTONDOWN, {5, 400});
    Barrier();
    EXPECT_TRUE(SentIds().empty());

    Post(WM_LBUTTONDOWN, at);
    WaitSent(1);
    EXPECT_EQ(Sent(0xB016), (std::vector<std::vector<int>>{{0, 7, 0, 0x302}}));
    // The request is answered: a second click sends nothing more.
    Post(WM_LBUTTONDOWN, at);
    Barrier();
    EXPECT_EQ(SentIds(), std::vector<DWORD>{0xB016});
    EXPECT_EQ(game->m_dwRequestSerial, 0u);
}

// After a claim the table lays the hand out again (the tiles slide into their new slots). A
// tile on its way takes no click; once it stands in its slot a click there discards it.
TEST_F(FrameInputTest, ATileTakesTheClickOnceTheHandIsLaidOutAgain)
{
    // The hand as it stands before the re-layout: out of order, so that it moves.
    std::vector<int> unsorted(kWinning.rbegin(), kWinning.rend());
    ASSERT_NO_FATAL_FAILURE(OpenGame(unsorted));
    Request(REQ_OWN_TURN);
    CMahjongClientPlayer* me = game->LocalPlayer();
    CTableView* view = frame->GetTableView();
    CMahjongClientTile* clicked = nullptr;
    {
        // The engine's thread waits on the table while the test holds it: the slide cannot end
        // before the click however slow the machine is, and the table stands still while the
        // click is handled (where the tile is drawn now is where the player sees it).
        CAnimTableLock hold(view);
        const int moving = me->ArrangeHand(1, 1); // as when a claim's meld has been shown
        ASSERT_GT(moving, 0);
        auto sliding = [&]() -> CMahjongClientTile*
        {
            // A tile on its way to another slot.
            for (int i = 0; i < me->m_nHandCount; ++i)
            {
                CMahjongClientTile* t = ClientTile(me->m_pHand[i]);
                if (t && t->m_dwAnimId && t->m_nAnimKind == ANIM_KIND_SLIDE && t->m_nX != t->m_nToX)
                    return t;
            }
            return nullptr;
        };
        clicked = sliding();
        ASSERT_TRUE(clicked);
        const POINT at = {clicked->m_nX + clicked->m_nWidth / 2,
                          clicked->m_nY + clicked->m_nHeight / 2};
        frame->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        frame->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        frame->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        MSG m;
        while (PeekMessageA(&m, frame->m_hWnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            DispatchMessageA(&m);
        EXPECT_NE(clicked->m_dwAnimId, 0u) << "the tile still slides";
    }
    Barrier();
    EXPECT_TRUE(Sent(0xB016).empty()) << "a sliding tile is not discarded";
    SettleAnimations();
    ASSERT_EQ(clicked->m_dwAnimId, 0u);
    const POINT at = {clicked->m_nX + clicked->m_nWidth / 2,
                      clicked->m_nY + clicked->m_nHeight / 2};
    frame->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    frame->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    frame->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    WaitSent(1);
    EXPECT_EQ(Sent(0xB016), (std::vector<std::vector<int>>{{0, 7, 0, clicked->GetCode()}}));
}

TEST_F(FrameInputTest, HoverRaisesTheTileAndQuickMovesWaitForTheTimer)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kWinning));
    Request(REQ_OWN_TURN);
    CMahjongClientTile* a = HandTile(0x001);
    CMahjongClientTile* b = HandTile(0x011);
    ASSERT_TRUE(a && b);
    g_ticks += 1000;
    Post(WM_MOUSEMOVE, TileCentre(a));
    EXPECT_EQ(frame->m_pHighlightTile, a);
    // 20 ms later: only scheduled.
    g_ticks += 20;
    frame->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(TileCentre(b).x, TileCentre(b).y));
    EXPECT_EQ(frame->m_pHighlightTile, a);
    EXPECT_EQ(frame->m_pHoverTile, b);
    g_timerOffset += 10; // the hover timer's time runs out
    frame->SendMessage(WM_TIMER, 5005, 0);
    EXPECT_EQ(frame->m_pHighlightTile, b);
    g_ticks += 100;
}

TEST_F(FrameInputTest, ClaimChoicesOfferedAndChosenByClick)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(std::vector<int>(kWinning.begin(), kWinning.end() - 1)));
    // The left player's discard of 4 characters is on offer.
    CMahjongClientTile* discard = WallTile();
    ASSERT_TRUE(discard);
    discard->SetCode(0x031);
    game->m_pCurDiscardTile = discard;
    game->m_dwRequestSerial = 9;
    game->m_dwRequestFlags = REQ_CHOW | REQ_PONG;
    const MeldInfo choices[2] = {Meld(MELD_CHOW, {0x011, 0x021, 0x031}),
                                 Meld(MELD_CHOW, {0x021, 0x031, 0x041})};
    frame->ShowClaimChoices(choices, 2);
    EXPECT_EQ(frame->m_nMeldChoiceCount, 2);
    EXPECT_TRUE(frame->m_buttons[1].IsWindowVisible()); // pass, not the own turn
    SaveOffer("frameinput_claim_choices.png");

    CMeldChoice* second = frame->m_pMeldChoice[1];
    ASSERT_TRUE(second && second->m_bVisible);
    const POINT over = {second->m_nX + second->m_nWidth / 2, second->m_nY + second->m_nHeight / 2};
    Post(WM_MOUSEMOVE, over);
    EXPECT_EQ(frame->m_nHoverClaim, 1);
    EXPECT_TRUE(second->m_bHover);
    Post(WM_LBUTTONDOWN, over);
    WaitSent(1);
    EXPECT_EQ(Sent(0xB019), (std::vector<std::vector<int>>{{0, 9, 0x031, 0x021, 0x031, 0x041}}));
    // The offer is gone with the request.
    EXPECT_EQ(frame->m_nMeldChoiceCount, 0);
    EXPECT_FALSE(second->m_bVisible);
    EXPECT_FALSE(frame->m_buttons[1].IsWindowVisible());
}

// A right click passes wherever on the table a player makes it, the turn clock in the middle
// included: the click goes to the window the system finds under the pointer, as a person's does.
// The clock stands on the table as a window of its own: a right click on it is the clock's
// (which takes none); the right click that passes is one on the table itself.
TEST_F(FrameInputTest, RightClickOnTheTableBesideTheClockPasses)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(std::vector<int>(kWinning.begin(), kWinning.end() - 1)));
    CMahjongClientTile* discard = WallTile();
    ASSERT_TRUE(discard);
    discard->SetCode(0x031);
    game->m_pCurDiscardTile = discard;
    game->m_dwRequestSerial = 12;
    game->m_dwRequestFlags = REQ_CHOW;
    const MeldInfo chow = Meld(MELD_CHOW, {0x011, 0x021, 0x031});
    frame->ShowClaimChoices(&chow, 1);
    ASSERT_TRUE(frame->m_buttons[1].IsWindowVisible());
    CCtrlTimer* clock = frame->m_pClock;
    ASSERT_TRUE(clock && clock->m_hWnd);
    clock->Start(1, 30);
    ASSERT_TRUE(clock->IsWindowVisible());
    CRect r;
    clock->GetWindowRect(&r);
    auto rightClick = [](POINT at)
    {
        HWND under = ::WindowFromPoint(at);
        POINT p = at;
        ::ScreenToClient(under, &p);
        ::PostMessageA(under, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        ::PostMessageA(under, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        ::PostMessageA(under, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        return under;
    };
    EXPECT_EQ(clock->m_hWnd, rightClick(r.CenterPoint()));
    Barrier();
    EXPECT_TRUE(SentIds().empty());
    EXPECT_EQ(frame->m_nMeldChoiceCount, 1);
    // Just left of the clock: the table.
    EXPECT_EQ(frame->m_hWnd, rightClick(POINT{r.left - 4, r.top + r.Height() / 2}));
    WaitSent(1);
    EXPECT_EQ(Sent(0x8000B014), (std::vector<std::vector<int>>{{0, 12, 0}}));
    EXPECT_EQ(frame->m_nMeldChoiceCount, 0);
    clock->Stop();
}

// The server's answer to an offer (0x8000B014) names the options it settles; when they cover
// every option the table shows (the win button, chows, pongs and open kongs), the table passes
// at once. An answer for another request changes nothing.
TEST_F(FrameInputTest, AnOfferSettledByTheServerPassesWhenItCoversEveryShownOption)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(std::vector<int>(kWinning.begin(), kWinning.end() - 1)));
    struct Case
    {
        const char* name;
        std::vector<int> kinds; // the claim choices shown
        bool win;               // the win button enabled
        DWORD serial, mask;
        bool passes;
    } cases[] = {
        {"nothing offered, mask 0", {}, false, 12, 0, true},
        {"win offered, mask 0", {}, true, 12, 0, false},
        {"win offered and settled", {}, true, 12, 16, true},
        {"pong settled", {MELD_PONG}, false, 12, 2, true},
        {"pong not settled by a chow's bit", {MELD_PONG}, false, 12, 1, false},
        {"chow and open kong settled", {MELD_CHOW, MELD_KONG}, false, 12, 5, true},
        {"open kong not settled", {MELD_KONG}, false, 12, 2, false},
        {"a concealed kong is no offer of the server's", {MELD_CONCEALED_KONG}, false, 12, 0,
         true},
        {"another request's answer", {}, false, 11, 0, false},
    };
    CMahjongClientTile* discard = WallTile();
    ASSERT_TRUE(discard);
    discard->SetCode(0x031);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        skipped = server->transcript().size();
        game->m_pCurDiscardTile = discard;
        game->m_dwRequestSerial = 12;
        game->m_dwRequestFlags = REQ_CHOW;
        std::vector<MeldInfo> shown;
        for (int kind : k.kinds)
            shown.push_back(Meld(kind, {0x011, 0x021, 0x031, 0x031}));
        if (!shown.empty())
            frame->ShowClaimChoices(shown.data(), (int)shown.size());
        frame->ShowButton(2, k.win);
        std::vector<int> reply = {(int)0x8000B014, 12, 0, 0, (int)k.serial, (int)k.mask};
        reply.resize(reply.size() + 8, 0);
        frame->DispatchMsg((MessageHeader*)reply.data());
        Barrier();
        EXPECT_EQ(Sent(0x8000B014).size(), k.passes ? 1u : 0u);
        // The next case starts from a table with nothing offered.
        frame->ResetRequestState();
        frame->ShowButton(2, FALSE);
    }
}

// The own turn's countdown runs out and asks the server to play (0x21B); a state message of
// the whole table coming while it runs ends it: the turn it counted is not the restored
// table's, and the server is asked nothing, however long the clock's timer is left to run.
// At the end of a hand the clock stops and hides, and no timer of it runs between hands.
TEST_F(FrameInputTest, AStateMessageOrTheHandsEndStopsTheCountdown)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kWinning));
    // The state message asks whether to hand the table to the trustee: the player says no.
    SetGameDialogAnswer(IDCANCEL, [](const char* line) { g_boxes.push_back(line); });
    struct Restore
    {
        ~Restore() { SetGameDialogAnswer(IDOK, [](const char* line) { g_boxes.push_back(line); }); }
    } restore;
    auto dispatch = [&](std::vector<int> m) { frame->DispatchMsg((MessageHeader*)m.data()); };
    CCtrlTimer* clock = frame->m_pClock;
    ASSERT_TRUE(clock && clock->m_hWnd);
    auto clockRuns = [&]
    {
        return CTimerRecord::Get().IsArmed(clock->m_hWnd, CLOCK_TIMER_COUNTDOWN) ||
               CTimerRecord::Get().IsArmed(clock->m_hWnd, CLOCK_TIMER_SANDGLASS);
    };
    // My turn of one second: two ticks of the clock's own timer and the server is asked.
    dispatch(Msg(0xB014, {0, 7, 0x20, 1}));
    ASSERT_EQ(3, clock->GetMode());
    WaitSent(1);
    EXPECT_EQ(Sent(0x21B).size(), 1u);
    skipped = server->transcript().size();

    dispatch(Msg(0xB014, {0, 8, 0x20, 1}));
    ASSERT_EQ(3, clock->GetMode());
    std::vector<int> state = {0xB01D, 2368};
    state.resize(2 + 2368 / 4 + 2, 0);
    dispatch(state);
    EXPECT_FALSE(clockRuns());
    g_timerOffset += 5000; // the turn's time long past
    PumpUntil([] { return false; }, 2500);
    Barrier();
    EXPECT_TRUE(Sent(0x21B).empty());
    EXPECT_EQ(3, clock->GetMode()) << "the stopped clock keeps its picture";

    // The hand's end: stopped and hidden, no sandglass turning behind.
    dispatch(Msg(0xB014, {0, 9, 0x20, 30}));
    ASSERT_TRUE(clockRuns());
    std::vector<int> result = {0xB008, 1160};
    result.resize(2 + 1160 / 4 + 2, 0);
    dispatch(result);
    EXPECT_FALSE(clockRuns());
    EXPECT_FALSE(clock->IsWindowVisible());
}

// Claim choices stand side by side above the hand, in both size classes: each choice's tiles
// lie inside its own panel, no panel covers another or reaches into the hand row, and a click
// in the middle of a panel chooses that choice.
TEST_F(FrameInputTest, ClaimChoicesHoldTheirTilesAboveTheHand)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(std::vector<int>(kWinning.begin(), kWinning.end() - 1)));
    CMahjongClientTile* discard = WallTile();
    ASSERT_TRUE(discard);
    discard->SetCode(0x031);
    game->m_pCurDiscardTile = discard;
    const MeldInfo choices[5] = {
        Meld(MELD_CHOW, {0x011, 0x021, 0x031}), Meld(MELD_CHOW, {0x021, 0x031, 0x041}),
        Meld(MELD_CHOW, {0x031, 0x041, 0x051}), Meld(MELD_PONG, {0x031, 0x032, 0x033}),
        Meld(MELD_KONG, {0x031, 0x032, 0x033, 0x034})};
    const POINT sizes[] = {{1024, 743}, {1280, 1000}};
    CGameTheme& theme = theTestApp.m_theme;
    int serial = 40;
    for (const POINT& size : sizes)
    {
        SCOPED_TRACE(size.x);
        if (size.x != 1024)
        {
            // The table as it is once set up: a new size lays it out again.
            frame->m_bSetupDone = TRUE;
            frame->MoveWindow(0, 0, size.x, size.y);
            Settle();
            ASSERT_FALSE(frame->IsMainWndSmall());
        }
        const int pw = ImageWidth(theme.m_pShowGroup), ph = ImageHeight(theme.m_pShowGroup);
        ASSERT_GT(pw, 0);
        int tw = 0, th = 0, te = 0;
        GetTileSize(19, &tw, &th, &te);
        for (int count : {2, 3, 5})
        {
            SCOPED_TRACE(count);
            game->m_dwRequestSerial = ++serial;
            game->m_dwRequestFlags = REQ_CHOW | REQ_PONG | REQ_KONG;
            frame->ShowClaimChoices(choices, count);
            ASSERT_EQ(frame->m_nMeldChoiceCount, count);
            std::vector<CRect> panels;
            for (int i = 0; i < count; ++i)
            {
                CMeldChoice* c = frame->m_pMeldChoice[i];
                const CRect panel(c->m_nX, c->m_nY, c->m_nX + pw, c->m_nY + ph);
                EXPECT_LE(panel.bottom, theme.m_ptHand[3].y) << "choice " << i;
                EXPECT_GE(panel.left, 0) << "choice " << i;
                for (const CRect& other : panels)
                {
                    CRect both;
                    EXPECT_FALSE(both.IntersectRect(&panel, &other)) << "choice " << i;
                }
                panels.push_back(panel);
                for (int k = 0; k < (i == 4 ? 4 : 3); ++k)
                {
                    const CMahjongClientTile* t = c->GetTile(k);
                    const CRect tile(t->m_nX, t->m_nY, t->m_nX + tw, t->m_nY + th);
                    CRect inside;
                    inside.IntersectRect(&tile, &panel);
                    EXPECT_EQ(inside, tile) << "choice " << i << " tile " << k;
                }
            }
            if (count == 2)
                SaveOffer(size.x == 1024 ? "frameinput_two_chows.png"
                                         : "frameinput_two_chows_large.png");
            // A click in the middle of the first panel chooses the first choice.
            const POINT mid = panels[0].CenterPoint();
            Post(WM_MOUSEMOVE, mid);
            EXPECT_EQ(frame->m_nHoverClaim, 0);
            Post(WM_LBUTTONDOWN, mid);
            Barrier();
            ASSERT_FALSE(Sent(0xB019).empty());
            EXPECT_EQ(Sent(0xB019).back(),
                      (std::vector<int>{0, serial, 0x031, 0x011, 0x021, 0x031}));
        }
    }
}

TEST_F(FrameInputTest, EachClaimKindSendsItsRequest)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kWinning));
    CMahjongClientTile* discard = WallTile();
    ASSERT_TRUE(discard);
    discard->SetCode(0x241);
    game->m_pCurDiscardTile = discard;
    struct Case
    {
        const char* name;
        MeldInfo meld;
        DWORD flags;
        DWORD id;
        std::vector<int> body;
    } cases[] = {
        {"pong",
         Meld(MELD_PONG, {0x241, 0x242, 0x243}),
         REQ_PONG,
         0xB01A,
         {0, 5, 0x241, 0x241, 0x242, 0x243}},
        {"wind set",
         Meld(MELD_WIND_SET, {0x301, 0x311, 0x321}),
         REQ_OWN_TURN | REQ_WIND_SET,
         0xB0A1,
         {0, 5, 0x301, 0x311, 0x321}},
        {"kong of a discard",
         Meld(MELD_KONG, {0x241, 0x242, 0x243, 0x244}),
         REQ_KONG,
         0xB01B,
         {0, 5, 0x241, 0, 0x241, 0x242, 0x243, 0x244}},
        {"kong from the own hand",
         Meld(MELD_KONG, {0x301, 0x302, 0x303, 0x304}),
         REQ_OWN_TURN | REQ_KONG,
         0xB01B,
         {0, 5, 0x301, 2, 0x301, 0x302, 0x303, 0x304}},
        {"concealed kong: flag 1 whatever the turn",
         Meld(MELD_CONCEALED_KONG, {1, 2, 3, 4}),
         REQ_KONG,
         0xB01B,
         {0, 5, 1, 1, 1, 2, 3, 4}},
    };
    size_t count = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        game->m_dwRequestSerial = 5;
        game->m_dwRequestFlags = k.flags;
        frame->ShowClaimChoices(&k.meld, 1);
        // An index outside the offer is refused.
        frame->OnClaimChoice(1);
        frame->OnClaimChoice(-1);
        frame->OnClaimChoice(0);
        WaitSent(++count);
        Barrier();
        ASSERT_EQ(SentIds().size(), count);
        EXPECT_EQ(Last().id, k.id);
        EXPECT_EQ(Words(Last().body), k.body);
    }
}

TEST_F(FrameInputTest, ReadyDeclarationPicksADiscardWithItsHints)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kReady));
    game->m_nRuleBlock[34] = 0x02; // ready hints on
    Request(REQ_OWN_TURN | REQ_READY, 11);
    ASSERT_EQ(game->m_nReadyResult, JUDGE_YES);
    EXPECT_TRUE(frame->m_buttons[3].IsWindowVisible());

    // Command 172 enters ready mode: the red dragon is the one ready discard.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(FRAME_BUTTON_FIRST_ID + 3, BN_CLICKED),
                       (LPARAM)frame->m_buttons[3].m_hWnd);
    ASSERT_TRUE(frame->m_bReadyMode);
    const TingInfo* dragonRecord = NULL;
    for (const TingInfo& r : frame->m_readyOptions)
        if (TileSameFace(r.nDiscard, 0x401))
            dragonRecord = &r;
    ASSERT_TRUE(dragonRecord);
    EXPECT_EQ(dragonRecord->nCount, 2);
    EXPECT_FALSE(frame->m_buttons[1].IsWindowVisible());
    EXPECT_FALSE(frame->m_buttons[2].IsWindowVisible());

    // A tile that is not a ready discard raises nothing.
    ASSERT_TRUE(HandTile(0x001));
    Post(WM_MOUSEMOVE, TileCentre(HandTile(0x001)));
    EXPECT_EQ(frame->m_pHighlightTile, (CMahjongClientTile*)NULL);
    Post(WM_LBUTTONDOWN, TileCentre(HandTile(0x001)));
    Barrier();
    EXPECT_TRUE(SentIds().empty());

    CMahjongClientTile* dragon = HandTile(0x401);
    ASSERT_TRUE(dragon);
    Post(WM_MOUSEMOVE, TileCentre(dragon));
    EXPECT_EQ(frame->m_pHighlightTile, dragon);
    SettleAnimations();
    SaveOffer("frameinput_ready_hint.png");

    // A right click leaves ready mode and sends nothing: the pass button, not offered on the
    // own turn, does not come back to take the click. The option command enters it again.
    Post(WM_RBUTTONDOWN, TileCentre(dragon));
    EXPECT_FALSE(frame->m_bReadyMode);
    Barrier();
    EXPECT_TRUE(SentIds().empty());
    EXPECT_FALSE(frame->m_buttons[1].IsWindowVisible());
    frame->OnOptionCommand();
    ASSERT_TRUE(frame->m_bReadyMode);
    Post(WM_MOUSEMOVE, TileCentre(dragon));
    Post(WM_LBUTTONDOWN, TileCentre(dragon));
    WaitSent(1);
    EXPECT_EQ(Sent(0xB018), (std::vector<std::vector<int>>{{0, 11, 0x401, 0, 0, 0, 0}}));
    EXPECT_FALSE(frame->m_bReadyMode);
    EXPECT_FALSE(frame->m_buttons[3].IsWindowVisible());
}

// A window operation changes no tile and no place of the hand: the tile just drawn (2
// characters, which a sort would take into the row) stays apart at slot 0 through a maximise
// into the large size class and back; the ready hint shows its tiles at the size of the
// layout the table has now.
TEST_F(FrameInputTest, AWindowOperationKeepsTheDrawnTileApartAndSizesTheReadyHint)
{
    const std::vector<int> drawnLast = {0x001, 0x021, 0x111, 0x121, 0x131, 0x241, 0x242,
                                        0x261, 0x271, 0x301, 0x302, 0x303, 0x401, 0x011};
    ASSERT_NO_FATAL_FAILURE(OpenGame(drawnLast));
    game->m_nRuleBlock[34] = 0x02; // ready hints on
    CMahjongClientPlayer* me = game->LocalPlayer();
    CMahjongClientTile* drawn = HandTile(0x011);
    ASSERT_TRUE(drawn);
    auto order = [&]
    {
        std::vector<int> codes;
        for (int i = 0; i < me->m_nHandCount; ++i)
            codes.push_back(me->m_pHand[i]->GetCode());
        return codes;
    };
    const std::vector<int> before = order();
    Request(REQ_OWN_TURN | REQ_READY, 11);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(FRAME_BUTTON_FIRST_ID + 3, BN_CLICKED),
                       (LPARAM)frame->m_buttons[3].m_hWnd);
    ASSERT_TRUE(frame->m_bReadyMode);
    ASSERT_TRUE(frame->m_pHintTile[0] && frame->m_pHintTile[1]);
    CGameTheme& theme = theTestApp.m_theme;
    frame->m_bSetupDone = TRUE;
    const POINT sizes[] = {{1280, 1000}, {1024, 743}};
    for (const POINT& size : sizes)
    {
        SCOPED_TRACE(size.x);
        frame->MoveWindow(0, 0, size.x, size.y);
        Settle();
        SettleAnimations();
        ASSERT_EQ(frame->IsMainWndSmall() != FALSE, size.x == 1024);
        EXPECT_EQ(order(), before);
        int x = 0, y = 0;
        ASSERT_TRUE(me->GetHandSlotPos(0, &x, &y, me->GetView()));
        EXPECT_EQ(drawn->m_nX, x);
        EXPECT_EQ(drawn->m_nY, y);
        for (auto& sprite : frame->m_pHintTile)
        {
            EXPECT_EQ(sprite->m_nWidth, theme.m_sTileSize[19].cx);
            EXPECT_EQ(sprite->m_nHeight, theme.m_sTileSize[19].cy);
        }
    }
    frame->m_bSetupDone = FALSE;
}

// The ready declaration by mouse under each rule word a server sends: a click on the ready
// button, the pointer over the tile whose discard leaves the hand ready (it rises; a tile that
// is no ready discard does not), a click on it. The waits' hint panel shows only with the hint bit.
TEST_F(FrameInputTest, ReadyIsDeclaredByMouseUnderEveryRuleWord)
{
    struct Case
    {
        int ruleWord;
        bool hints;
    } cases[] = {{0, false},     {0x02, true},         {0x40, false}, {0x42, true},
                 {0x400, false}, {0x402, true},        {0x08, false}, {0x80 | 0x40, false},
                 {0x7FF, true},  {(int)0xFFFFFFFD, false}};
    ASSERT_NO_FATAL_FAILURE(OpenGame(kReady));
    int serial = 20;
    size_t sent = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.ruleWord);
        game->m_nRuleBlock[34] = k.ruleWord;
        Request(REQ_OWN_TURN | REQ_READY, ++serial);
        CSkinButton& ready = frame->m_buttons[3];
        ASSERT_TRUE(ready.IsWindowVisible());
        CRect r;
        ready.GetClientRect(&r);
        const LPARAM mid = MAKELPARAM(r.Width() / 2, r.Height() / 2);
        ready.PostMessage(WM_MOUSEMOVE, 0, mid);
        ready.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, mid);
        ready.PostMessage(WM_LBUTTONUP, 0, mid);
        Settle();
        ASSERT_TRUE(frame->m_bReadyMode);

        CMahjongClientTile* dragon = HandTile(0x401);
        CMahjongClientTile* other = HandTile(0x001);
        ASSERT_TRUE(dragon && other);
        g_ticks += 1000;
        Post(WM_MOUSEMOVE, TileCentre(other));
        EXPECT_EQ(frame->m_pHighlightTile, nullptr) << "a tile that is no ready discard";
        g_ticks += 1000;
        Post(WM_MOUSEMOVE, TileCentre(dragon));
        ASSERT_EQ(frame->m_pHighlightTile, dragon);
        SettleAnimations();
        EXPECT_EQ(dragon->m_nY, theTestApp.m_theme.m_ptHand[3].y - 12) << "the tile rises";

        // The waits' panel over the raised tile: drawn with the hint bit only.
        CRect client;
        frame->GetClientRect(&client);
        HDC screen = ::GetDC(NULL);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.Width(), client.Height());
        ::ReleaseDC(NULL, screen);
        HGDIOBJ old = SelectObject(mem, bitmap);
        PatBlt(mem, 0, 0, client.Width(), client.Height(), BLACKNESS);
        frame->DrawTileHint(CDC::FromHandle(mem));
        int painted = 0;
        for (int y = 0; y < dragon->m_nY; y += 2)
            for (int x = 0; x < client.Width(); x += 2)
                painted += GetPixel(mem, x, y) != RGB(0, 0, 0);
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
        EXPECT_EQ(painted > 0, k.hints);

        Post(WM_LBUTTONDOWN, TileCentre(dragon));
        WaitSent(++sent);
        ASSERT_EQ(Sent(0xB018).size(), sent);
        EXPECT_EQ(Sent(0xB018).back(), (std::vector<int>{0, serial, 0x401, 0, 0, 0, 0}));
        EXPECT_FALSE(frame->m_bReadyMode);
    }
}

TEST_F(FrameInputTest, ReadyHintsKeepTheTwoLikeliestWaits)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kReady));
    game->m_nRuleBlock[34] = 0x02;
    game->m_dwRequestSerial = 3;
    game->m_dwRequestFlags = REQ_OWN_TURN | REQ_READY;
    TingInfo record;
    memset(&record, 0, sizeof record);
    record.nDiscard = 0x401;
    record.nCount = 5;
    const int waits[5][2] = {{0x011, 1}, {0x021, 8}, {0x031, 3}, {0x041, 9}, {0x051, 2}};
    memcpy(record.faces, waits, sizeof waits);
    game->m_TingList.assign(1, record);
    game->m_nReadyResult = JUDGE_YES;
    frame->OnOptionCommand();
    ASSERT_EQ(frame->m_readyOptions.size(), 1u);
    const TingInfo& kept = frame->m_readyOptions[0];
    EXPECT_EQ(kept.nCount, 2);
    EXPECT_EQ(kept.faces[0][0], 0x041);
    EXPECT_EQ(kept.faces[1][0], 0x021);
}

TEST_F(FrameInputTest, OptionsReplyOutsideTheOwnTurn)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(std::vector<int>(kReady.begin(), kReady.end() - 1)));
    game->m_dwRequestSerial = 4;
    game->m_dwRequestFlags = REQ_READY;
    frame->OnOptionCommand();
    WaitSent(1);
    EXPECT_EQ(Sent(0xB018), (std::vector<std::vector<int>>{{0, 4, 0, 0, 0, 0, 0}}));
    // Without a pending request the button only goes away.
    frame->ShowButton(3, TRUE);
    frame->OnOptionCommand();
    EXPECT_FALSE(frame->m_buttons[3].IsWindowVisible());
    Barrier();
    EXPECT_EQ(SentIds().size(), 1u);
}

// The option pop-up beside the ready button: offered with a ready hand, its two boxes travel
// in words 5 and 6 of the reply (item 1004, then item 1003), and any request hides it.
TEST_F(FrameInputTest, OptionPopupBoxesTravelInTheReadyReply)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(std::vector<int>(kReady.begin(), kReady.end() - 1)));
    CDlgOptionPopup* popup = frame->m_pOptionPopup;
    ASSERT_TRUE(popup && ::IsWindow(popup->m_hWnd));
    EXPECT_FALSE(popup->IsWindowVisible());
    game->m_nRuleBlock[34] = 0x02 | 0x400; // ready hints, and the pop-up's own label
    Request(REQ_READY, 4);
    ASSERT_EQ(game->m_nReadyResult, JUDGE_YES);
    ASSERT_TRUE(popup->IsWindowVisible());
    CString label, shown;
    ASSERT_TRUE(label.LoadString(13289)); // the label of item 1004 in ready mode
    popup->GetDlgItemText(IDC_OPTION_READY, shown);
    EXPECT_EQ(std::string(label), std::string(shown));
    popup->CheckDlgButton(IDC_OPTION_AUTO, BST_CHECKED);
    frame->OnOptionCommand();
    WaitSent(1);
    EXPECT_EQ(Sent(0xB018), (std::vector<std::vector<int>>{{0, 4, 0, 0, 1, 0, 0}}));
    EXPECT_FALSE(popup->IsWindowVisible());

    // On the own turn ready mode shows it; the declaration carries item 1004.
    game->LocalPlayer()->AddDealtTiles(&game->m_pTiles[13], 1);
    game->m_pTiles[13]->SetCode(0x401);
    Request(REQ_OWN_TURN | REQ_READY, 11);
    frame->OnOptionCommand();
    ASSERT_TRUE(frame->m_bReadyMode);
    ASSERT_TRUE(popup->IsWindowVisible());
    EXPECT_EQ(popup->IsDlgButtonChecked(IDC_OPTION_AUTO), (UINT)BST_UNCHECKED);
    popup->CheckDlgButton(IDC_OPTION_READY, BST_CHECKED);
    SaveScreen("frameinput_option_popup.png");
    CMahjongClientTile* dragon = HandTile(0x401);
    ASSERT_TRUE(dragon);
    Post(WM_MOUSEMOVE, TileCentre(dragon));
    Post(WM_LBUTTONDOWN, TileCentre(dragon));
    WaitSent(2);
    EXPECT_EQ(Sent(0xB018),
              (std::vector<std::vector<int>>{{0, 4, 0, 0, 1, 0, 0}, {0, 11, 0x401, 1, 0, 0, 0}}));
    EXPECT_FALSE(popup->IsWindowVisible());
}

TEST_F(FrameInputTest, AvatarMenuOverASeatAndItsSeatRequests)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kWinning));
    ASSERT_NO_FATAL_FAILURE(MakeAvatarMenu());
    CAvatarWnd* menu = frame->m_pAvatarWnd;
    const RECT& right = theTestApp.m_theme.GetAvatarMenuRect(2);
    const POINT overRight = {(right.left + right.right) / 2, (right.top + right.bottom) / 2};
    const int rightChair = game->GetPlayerByView(2)->GetChair();

    // A taken seat offers kick and watch.
    Post(WM_MOUSEMOVE, overRight);
    ASSERT_TRUE(menu->IsWindowVisible());
    EXPECT_EQ(menu->GetChair(), rightChair);
    EXPECT_TRUE(menu->GetButton(0)->IsWindowEnabled());
    EXPECT_FALSE(menu->GetButton(1)->IsWindowEnabled());
    EXPECT_TRUE(menu->GetButton(2)->IsWindowEnabled());
    Post(WM_MOUSEMOVE, {500, 400});
    EXPECT_FALSE(menu->IsWindowVisible());

    // The menu's kick button sends the player's name.
    Post(WM_MOUSEMOVE, overRight);
    menu->SendMessage(WM_COMMAND, MAKEWPARAM(AVATAR_KICK, BN_CLICKED),
                      (LPARAM)menu->GetButton(0)->m_hWnd);
    WaitSent(1);
    EXPECT_EQ(Last().id, 0x111u);
    std::string name = "player" + std::to_string(rightChair);
    EXPECT_EQ(Last().body, Fixed(name, 20) + U32(8));
    EXPECT_FALSE(menu->IsWindowVisible());
    // The chat control's kick event: a name longer than the field is cut to 19 characters.
    frame->OnChatKickEvent(NULL);
    frame->OnChatKickEvent("a-name-longer-than-nineteen");
    WaitSent(2);
    EXPECT_EQ(Last().id, 0x111u);
    EXPECT_EQ(Last().body, Fixed("a-name-longer-than-", 20) + U32(8));

    struct Case
    {
        const char* name;
        int tableMode;
        int chair;
        bool freeSeat;
        int command;
        std::vector<int> sent; // 0x1AB body, empty: nothing
    } cases[] = {
        {"sit on a free seat", 0, 2, true, AVATAR_SIT, {0, 2, 0}},
        {"sit on a taken seat", 0, 2, false, AVATAR_SIT, {}},
        {"sit on the own seat", 0, 0, false, AVATAR_SIT, {}},
        {"sit while playing", 1, 2, true, AVATAR_SIT, {}},
        {"watch a player", 0, 1, false, AVATAR_WATCH, {0, 1, 1}},
        {"watch an empty seat", 0, 1, true, AVATAR_WATCH, {}},
        {"watch oneself", 0, 0, false, AVATAR_WATCH, {}},
        {"watch after sub-code 2", 2, 1, false, AVATAR_WATCH, {}},
        {"kick oneself", 0, 0, false, AVATAR_KICK, {}},
        {"kick while playing", 1, 3, false, AVATAR_KICK, {}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const size_t before = SentIds().size();
        frame->m_nTableMode = k.tableMode;
        CMahjongClientPlayer* p = game->Seat(k.chair);
        const std::string keep = p->m_szName;
        if (k.freeSeat)
            p->m_szName[0] = 0;
        menu->ShowFor(k.chair);
        frame->SendMessage(WM_COMMAND, 0, 0); // nothing
        menu->SendMessage(WM_COMMAND, MAKEWPARAM(k.command, BN_CLICKED),
                          (LPARAM)menu->GetButton(k.command - AVATAR_KICK)->m_hWnd);
        Barrier();
        if (k.sent.empty())
            EXPECT_EQ(SentIds().size(), before);
        else
        {
            ASSERT_EQ(SentIds().size(), before + 1);
            EXPECT_EQ(Last().id, 0x1ABu);
            EXPECT_EQ(Words(Last().body), k.sent);
        }
        EXPECT_FALSE(menu->IsWindowVisible());
        strcpy(p->m_szName, keep.c_str());
    }

    // A kick names whom the seat shows, an empty name too (only no name at all sends
    // nothing), from the menu and from the chat control's event.
    frame->m_nTableMode = 0;
    CMahjongClientPlayer* nameless = game->Seat(rightChair);
    const std::string keep = nameless->m_szName;
    nameless->m_szName[0] = 0;
    const size_t before = SentIds().size();
    menu->ShowFor(rightChair);
    menu->SendMessage(WM_COMMAND, MAKEWPARAM(AVATAR_KICK, BN_CLICKED),
                      (LPARAM)menu->GetButton(0)->m_hWnd);
    frame->OnChatKickEvent("");
    WaitSent(before + 2);
    EXPECT_EQ(SentIds().size(), before + 2);
    EXPECT_EQ(Last().id, 0x111u);
    EXPECT_EQ(Last().body, std::string(20, '\0') + U32(8));
    strcpy(nameless->m_szName, keep.c_str());
}

TEST_F(FrameInputTest, SeatClicksAreThrottled)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kWinning));
    const RECT& left = theTestApp.m_theme.GetAvatarMenuRect(0);
    const POINT seat = {(left.left + left.right) / 2, (left.top + left.bottom) / 2};
    struct Case
    {
        DWORD after;
        bool refused;
    } cases[] = {{0, false}, {2999, true}, {3000, false}, {10, true}};
    for (const Case& k : cases)
    {
        g_ticks += k.after;
        g_boxes.clear();
        frame->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(seat.x, seat.y));
        SCOPED_TRACE(k.after);
        EXPECT_EQ(g_boxes.size(), k.refused ? 1u : 0u);
    }
    // Once the game runs the seats are not throttled.
    frame->m_nTableMode = 1;
    g_boxes.clear();
    frame->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(seat.x, seat.y));
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(FrameInputTest, InLookOnModeOnlyTheSeatRequestLeaves)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kWinning));
    ASSERT_NO_FATAL_FAILURE(MakeAvatarMenu());
    theTestApp.m_bLookOn = TRUE;
    game->m_dwRequestSerial = 7;
    game->m_dwRequestFlags = REQ_OWN_TURN | REQ_KONG;
    CMahjongClientTile* east = HandTile(0x301);
    ASSERT_TRUE(east);
    Post(WM_LBUTTONDOWN, TileCentre(east));
    frame->DiscardTile(east);
    game->m_dwRequestSerial = 7;
    game->m_dwRequestFlags = REQ_OWN_TURN | REQ_KONG;
    const MeldInfo kong = Meld(MELD_CONCEALED_KONG, {0x301, 0x302, 0x303, 0x304});
    frame->ShowClaimChoices(&kong, 1);
    frame->OnClaimChoice(0);
    game->m_dwRequestSerial = 7;
    game->m_dwRequestFlags = REQ_READY;
    frame->OnOptionCommand();
    frame->OnKickPlayer(2);
    frame->OnChatKickEvent("player2");
    // A free seat taken and a player watched: both leave.
    game->Seat(1)->m_szName[0] = 0;
    frame->OnSitDown(1);
    frame->OnWatchPlayer(2);
    WaitSent(2);
    Barrier();
    EXPECT_EQ(SentIds(), (std::vector<DWORD>{0x1AB, 0x1AB}));
    EXPECT_EQ(Sent(0x1AB), (std::vector<std::vector<int>>{{0, 1, 0}, {0, 2, 1}}));
}

TEST_F(FrameInputTest, FrameChrome)
{
    // Border colour per table skin.
    struct Colour
    {
        DWORD skin;
        COLORREF colour;
    } colours[] = {{0, RGB(43, 6, 58)},
                   {1, RGB(5, 24, 41)},
                   {2, RGB(67, 118, 59)},
                   {3, RGB(68, 50, 0)},
                   {9, RGB(68, 50, 0)}};
    for (const Colour& k : colours)
        EXPECT_EQ(CMainFrame::BorderColour(k.skin), k.colour) << k.skin;
    const DWORD keep = frame->GetSettings()->SkinBack;
    frame->GetSettings()->SkinBack = 2;
    frame->SendMessage(WM_NCPAINT, 1, 0);
    HDC dc = ::GetWindowDC(frame->m_hWnd);
    CRect r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(GetPixel(dc, 1, r.Height() / 2), RGB(67, 118, 59));
    EXPECT_EQ(GetPixel(dc, r.Width() - 2, 1), RGB(67, 118, 59));
    ::ReleaseDC(frame->m_hWnd, dc);
    frame->GetSettings()->SkinBack = keep;

    MINMAXINFO info;
    memset(&info, 0, sizeof info);
    frame->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&info);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(info.ptMinTrackSize.x, 640);
    EXPECT_EQ(info.ptMinTrackSize.y, 480);
    EXPECT_EQ(info.ptMaxSize.x, work.right);
    EXPECT_EQ(info.ptMaxSize.y, work.bottom);

    // A double click on the border does nothing; on the caption it maximises and restores
    // (a window command right after another waits its turn: each step waits for its state).
    frame->SendMessage(WM_NCLBUTTONDBLCLK, HTBORDER, 0);
    EXPECT_FALSE(frame->IsZoomed());
    frame->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_TRUE(PumpUntil([&] { return frame->IsZoomed() != FALSE; }, 10000));
    frame->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_TRUE(PumpUntil([&] { return !frame->IsZoomed(); }, 10000));
}

TEST_F(FrameInputTest, CtrlRightDoubleClickAsksForTheTableAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(kWinning));
    // Without Ctrl: nothing.
    Post(WM_RBUTTONDBLCLK, {500, 300});
    Barrier();
    EXPECT_TRUE(SentIds().empty());
    // With Ctrl, also for an onlooker: the request goes straight to the socket.
    theTestApp.m_bLookOn = TRUE;
    Post(WM_RBUTTONDBLCLK, {500, 300}, MK_CONTROL);
    WaitSent(1);
    EXPECT_EQ(Sent(0xB090), (std::vector<std::vector<int>>{{0, 0, 0}}));
}
