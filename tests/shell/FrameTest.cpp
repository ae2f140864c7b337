// The table frame in this process: its send path, the pacing of server messages, its skin
// buttons and painting in both size classes.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>
#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "ShellTestSupport.h"
#include "core/image/DibHelpers.h"
#include "core/text/OpenUrl.h"
#include "core/text/Tick.h"
#include "net/FrameworkHelpers.h"
#include "net/MessageHeader.h"
#include "net/LaunchInfo.h"
#include "shell/LoadingWnd.h"
#include "shell/MahJongApp.h"
#include "shell/ResDll.h"
#include "shell/TestSeams.h"
#include "afxwin.h"
#include "shell/frame/MainFrame.h"
#include "support/ScreenLook.h"
#include "table/AvartNull.h"
#include "table/BalloonWnd.h"
#include "table/CtrlTimer.h"
#include "table/GameSound.h"
#include "table/GameTheme.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "rules/MahJongPlayer.h"
#include "windows/AvatarWnd.h"
#include "windows/DlgMessage.h"
#include "windows/DlgMultipleScore.h"
#include "windows/DlgWinFail.h"
#include "windows/ScoreWnd.h"
#include "windows/SkinStyle.h"
#include "windows/ThemeSoundWnd.h"
#include "windows/ToolTipObj.h"

static CMahJongApp theTestApp;

namespace
{
// No test waits on a box: each one is printed and answered.
struct BoxesAnswered
{
    BoxesAnswered()
    {
        AfxSetMessageBoxHook(
            [](HWND, LPCTSTR text, LPCTSTR, UINT) -> int
            {
                fprintf(stderr, "box: %s\n", text ? text : "");
                return IDOK;
            });
        SetGameDialogAnswer(IDOK, [](const char* line) { fprintf(stderr, "%s\n", line); });
    }
} g_boxesAnswered;
} // namespace

namespace
{

// A socket whose sends are scripted: each send takes the next result (TRUE when none left).
class ScriptedSendSocket : public CMahJongSocket
{
public:
    std::deque<BOOL> results;
    std::vector<DWORD> sent;
    bool open = true;
    ScriptedSendSocket() { m_hSocket = open ? (SOCKET)1 : INVALID_SOCKET; }
    ~ScriptedSendSocket() override { m_hSocket = INVALID_SOCKET; }
    void SetOpen(bool on)
    {
        open = on;
        m_hSocket = on ? (SOCKET)1 : INVALID_SOCKET;
    }
    size_t closeAfter = 0; // the connection drops after this many sends (0: never)
    BOOL SendPacket(const MessageHeader* msg, MessageHeader**, DWORD) override
    {
        sent.push_back(msg->id);
        if (sent.size() == closeAfter)
            SetOpen(false);
        if (results.empty())
            return TRUE;
        BOOL r = results.front();
        results.pop_front();
        return r;
    }
};

MessageHeader Msg(DWORD id)
{
    MessageHeader m = {id, 0, 0};
    return m;
}

// The frame's timers act only once their time has come: the tests let it run out on this
// clock, the system's moved on by what a test adds.
DWORD g_tickOffset = 0;
DWORD OffsetTicks()
{
    return ::GetTickCount() + g_tickOffset;
}
void LetTimePass(DWORD ms)
{
    g_tickOffset += ms;
}

} // namespace

// The look-on rule, and a failed send that is lost at once: the GUI thread never pauses to
// send again (a server that stopped reading made it sleep 5.5 s for each message).
std::vector<DWORD> g_sendPauses;
void RecordSendPause(DWORD ms)
{
    g_sendPauses.push_back(ms);
}

TEST(SendPath, LookOnRuleAndRetriesOfAFailedSend)
{
    const std::vector<DWORD> allTen = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
    struct Case
    {
        const char* name;
        BOOL lookOn;
        bool open;
        size_t closeAfter;
        DWORD id;
        std::vector<BOOL> results;
        BOOL expected;
        size_t sends;
        std::vector<DWORD> pauses;
    } cases[] = {
        {"look-on drops a discard", TRUE, true, 0, 0xB016, {}, FALSE, 0, {}},
        {"look-on sends the seat change", TRUE, true, 0, 0x1AB, {TRUE}, TRUE, 1, {}},
        {"look-on does not retry", TRUE, true, 0, 0x1AB, {FALSE}, FALSE, 1, {}},
        {"first send succeeds", FALSE, true, 0, 0xB016, {TRUE}, TRUE, 1, {}},
        {"the third try gets through", FALSE, true, 0, 0xB016, {FALSE, FALSE, TRUE}, TRUE, 3,
         {100, 200}},
        {"ten retries, then lost", FALSE, true, 0, 0xB016, std::vector<BOOL>(11, FALSE), FALSE,
         11, allTen},
        {"closed socket: no retry, no pause", FALSE, false, 0, 0xB016, {FALSE}, FALSE, 1, {}},
        {"the connection drops while retrying", FALSE, true, 2, 0xB016,
         std::vector<BOOL>(11, FALSE), FALSE, 2, {100}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ScriptedSendSocket socket;
        socket.SetOpen(k.open);
        socket.closeAfter = k.closeAfter;
        socket.results.assign(k.results.begin(), k.results.end());
        g_sendPauses.clear();
        MessageHeader m = Msg(k.id);
        EXPECT_EQ(SendFromFrame(&socket, &m, k.lookOn, RecordSendPause), k.expected);
        EXPECT_EQ(socket.sent.size(), k.sends);
        EXPECT_EQ(g_sendPauses, k.pauses);
    }
}

TEST(FrameSize, AScreenOfAtMost996x740GivesItsOwnSizeAnyOtherTheDefault)
{
    struct Case
    {
        int sw, sh, w, h;
    } cases[] = {{1920, 1080, 1024, 743},
                 {997, 740, 1024, 743},
                 {996, 741, 1024, 743},
                 {996, 740, 996, 740},
                 {800, 600, 800, 600},
                 {1280, 720, 1024, 743}};
    for (const Case& k : cases)
    {
        int w = 0, h = 0;
        CMahJongApp::FrameSizeForScreen(k.sw, k.sh, &w, &h);
        EXPECT_EQ(w, k.w) << k.sw << "x" << k.sh;
        EXPECT_EQ(h, k.h) << k.sw << "x" << k.sh;
    }
}

// Declared after a scripted server: closes the client first, so that a failed assertion never
// leaves the server's script waiting for a client that stays.
struct ClientGoesFirst
{
    ~ClientGoesFirst() { theTestApp.m_socket.Close(); }
};

class FrameWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The theme and the resource DLL are in the program's folder.
        SetCurrentDirectoryA(BinFolder().c_str());
        InitGamePaths("PEXA", 0, NULL);
        CHMSocket::SocketInit();
        // The test program has no version of its own to check: the DLL is only loaded.
        HMODULE res = LoadResDll("PEXA", NULL);
        ASSERT_NE(res, (HMODULE)NULL);
        AfxSetResourceHandle(res);
    }
    void Open(int width, int height)
    {
        SetTickSource(OffsetTicks);
        ASSERT_TRUE(theTestApp.m_theme.LoadTheme(NULL, width, height));
        frame = new CMainFrame;
        theTestApp.m_pMainWnd = frame;
        ASSERT_TRUE(frame->Create(
            NULL, "PEXA", WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
            CRect(0, 0, width, height), NULL, NULL, 0, NULL));
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
    }
    // The game object as message 0xB001 makes it: kind 3, four players, every tile.
    BOOL CreateGame()
    {
        MahJongInitParam p;
        memset(&p, 0, sizeof p);
        p.nGameKind = 3;
        p.nPlayers = 4;
        p.nTileSet = 0x7F;
        return frame->CreateGameObject(&p);
    }
    // A server script that reads every message until the client goes.
    static void ReadEverything(ServerConn& c)
    {
        WireMsg m;
        while (c.ReadMessage(&m))
        {
        }
    }
    void TearDown() override
    {
        // Not the main window any more, so that its end posts no quit message.
        theTestApp.m_pMainWnd = NULL;
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow(); // the frame deletes itself
        SetTickSource(NULL); // the frame's pulse thread has ended with it
        theTestApp.m_socket.Close();
        theTestApp.m_theme.FreeAll();
    }
    CMainFrame* frame = nullptr;
};

// The loading window of each kind: its background picture from the resource DLL, shown and
// redrawn step after step by its own thread; destroyed, it returns only once that thread
// has ended.
TEST_F(FrameWindowTest, LoadingWindowAnimatesUntilItIsDestroyed)
{
    EXPECT_EQ(124, CLoadingWnd::MarkerX(50));
    EXPECT_EQ(238, CLoadingWnd::MarkerX(100));
    EXPECT_EQ(0, CLoadingWnd::NextStep(100));
    EXPECT_EQ(144u, CLoadingWnd::BackgroundResource(5));
    EXPECT_EQ(148u, CLoadingWnd::BackgroundResource(3));
    EXPECT_EQ(147u, CLoadingWnd::BackgroundResource(4));
    for (int kind : {5, 3, 4})
    {
        SCOPED_TRACE(kind);
        CLoadingWnd loading(kind);
        EXPECT_GT(loading.GetBackgroundSize().cx, 0);
        ASSERT_TRUE(loading.Create());
        ASSERT_TRUE(::IsWindow(loading.m_hWnd));
        EXPECT_TRUE(loading.IsWindowVisible());
        EXPECT_TRUE(::GetWindowLongA(loading.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
        EXPECT_TRUE(loading.IsThreadRunning());
        const LONG first = loading.GetStepsDrawn();
        EXPECT_TRUE(PumpUntil([&] { return loading.GetStepsDrawn() >= first + 5; }, 5000));
        loading.DestroyWindow();
        EXPECT_FALSE(loading.IsThreadRunning());
        const LONG last = loading.GetStepsDrawn();
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(last, loading.GetStepsDrawn()); // nothing drawn after the end
    }
}

TEST_F(FrameWindowTest, HeldMessageWaitsForTheReleaseTimer)
{
    ScriptedServer server(
        [](ServerConn& c)
        {
            c.WaitSignal(1);
            c.Send(0xB021, U32(1));
            c.WaitClosed();
        });
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CMahJongSocket& socket = theTestApp.m_socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), FALSE));
    socket.EnableReceive();

    frame->DelayMessages(60000);
    EXPECT_FALSE(socket.IsReceiveEnabled());
    server.Signal(1);
    // Held: the message arrives but is not handed over (a bounded pump, nothing timed).
    EXPECT_FALSE(PumpUntil([&] { return frame->m_nDispatched > 0; }, 1500));
    // The release timer's tick before its time does nothing; once the time has come, what
    // waited is delivered.
    frame->SendMessage(WM_TIMER, FRAME_TIMER_RELEASE, 0);
    EXPECT_FALSE(socket.IsReceiveEnabled());
    LetTimePass(60000);
    frame->SendMessage(WM_TIMER, FRAME_TIMER_RELEASE, 0);
    EXPECT_TRUE(socket.IsReceiveEnabled());
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nDispatched == 1; }));

    // Zero or a negative time changes nothing.
    frame->DelayMessages(0);
    frame->DelayMessages(-5);
    EXPECT_TRUE(socket.IsReceiveEnabled());
    socket.Close(); // the server sees the client go
}

// While the keep-alive is late (a flood of posted messages holds its timer back), the frame's
// pulse runs what the timers and the socket's notices would have run, but only between two
// messages of a message loop: inside the handling of a message, where the GUI thread takes
// only sent messages (a window or a control being made), the server's next message is not
// read, so it is never handled before the one in hand is done.
TEST_F(FrameWindowTest, LateTimersNeverReadTheNextServerMessageInsideAHandler)
{
    ScriptedServer server(
        [](ServerConn& c)
        {
            c.WaitSignal(1);
            c.Send(0xB021, U32(1));
            c.WaitClosed();
        });
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CMahJongSocket& socket = theTestApp.m_socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), FALSE));
    socket.EnableReceive();
    frame->StartPulse();
    LetTimePass(5000); // the keep-alive is seconds late
    server.Signal(1);
    // As inside a handler: sent messages are taken, nothing posted, for a second.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 1000)
    {
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_SENDMESSAGE);
        MSG msg;
        ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    EXPECT_EQ(0, frame->m_nDispatched);
    EXPECT_EQ(0, frame->m_nPulsedTicks);
    // The program's own loop, a message at a time: the pulse runs before the next message
    // it takes, and the server's message is read.
    for (int i = 0; i < 200 && frame->m_nDispatched == 0; ++i)
    {
        frame->PostMessage(WM_NULL, 0, 0);
        theTestApp.PumpMessage();
    }
    EXPECT_GT(frame->m_nPulsedTicks, 0);
    EXPECT_EQ(1, frame->m_nDispatched);
    socket.Close(); // the server sees the client go
}

// Every timer of the table is had at its time: a real tick that the tick count shows early
// (here the welcome tip's ten seconds, 300 ms early) counts, one at a time; a tick held back
// (a flood of posted messages, or a tick refused as more than half a second early) is run by
// the frame's pulse between two messages of the program's loop, the turn clock's too.
TEST_F(FrameWindowTest, EveryTableTimerIsHadAtItsTimeEarlyOrHeldBack)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CPPToolTip& tip = frame->m_welcomeTip;
    auto showTip = [&]
    {
        frame->ShowWelcomeTip("t", "g", "http://game.pexa.example/", "l");
        frame->SetTimer(FRAME_TIMER_TIP, 10000, NULL);
        ASSERT_TRUE(tip.IsTipShown());
    };
    ASSERT_NO_FATAL_FAILURE(showTip());
    LetTimePass(9700);
    frame->SendMessage(WM_TIMER, FRAME_TIMER_TIP, 0);
    EXPECT_FALSE(tip.IsTipShown()) << "a tick 300 ms early on the tick count";
    frame->SendMessage(WM_TIMER, FRAME_TIMER_TIP, 0);
    EXPECT_FALSE(frame->IsTimerArmed(FRAME_TIMER_TIP));

    // Refused as too early, then held back: the pulse has it soon after its time.
    ASSERT_NO_FATAL_FAILURE(showTip());
    LetTimePass(9000);
    frame->SendMessage(WM_TIMER, FRAME_TIMER_TIP, 0);
    EXPECT_TRUE(tip.IsTipShown()) << "a tick a second early";
    CCtrlTimer* clock = frame->m_pClock;
    ASSERT_TRUE(clock && clock->m_hWnd);
    clock->Start(1, 30);
    frame->StartPulse();
    LetTimePass(1400);
    // The program's own loop, a message at a time (the pulse thread looks every 100 ms).
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000 && (tip.IsTipShown() || clock->GetCounter() == 30))
    {
        frame->PostMessage(WM_NULL, 0, 0);
        theTestApp.PumpMessage();
        Sleep(5);
    }
    EXPECT_FALSE(tip.IsTipShown());
    EXPECT_EQ(29, clock->GetCounter());
    EXPECT_GE(frame->m_nPulsedTicks, 2);
    clock->Stop();
}

// The chat control may hold the table's close back (a line still on its way): the table
// stays open for as long as it does, well past five seconds, and closes as soon as the
// control lets it go.
TEST_F(FrameWindowTest, AChatControlThatHoldsTheCloseBackKeepsTheTableOpen)
{
    RegisterStandInControls();
    AfxOleInitThread();
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    ASSERT_TRUE(frame->m_chat.Create(NULL, "chat", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150),
                                     frame, FRAME_CHAT_ID));
    typedef void (*SetResultFn)(long, long);
    HMODULE standIn = GetModuleHandleA("VODuvaRa.dll");
    SetResultFn setResult =
        standIn ? reinterpret_cast<SetResultFn>(GetProcAddress(standIn, "StandInSetResult")) : NULL;
    ASSERT_TRUE(setResult != NULL);
    setResult(56, 0); // the control holds the close back
    const HWND window = frame->m_hWnd;
    theTestApp.m_pMainWnd = NULL;
    frame->PostCloseRequest();
    PumpUntil([&] { return !::IsWindow(window); }, 7000);
    EXPECT_TRUE(::IsWindow(window)) << "closed while the chat control held it back";
    setResult(56, 1);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }, 5000));
    if (!::IsWindow(window))
        frame = nullptr; // the frame deleted itself
}

namespace
{

void SavePicture(HWND hwnd, const std::string& name)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    // What the window and its children show, read through the window's own context.
    HDC screen = GetWindowDC(hwnd);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    CreateDirectoryA((BinFolder() + "\\screens").c_str(), NULL);
    HGLOBAL dib = BitmapToPackedDib(bitmap, BI_RGB, NULL);
    if (dib)
    {
        BYTE* p = (BYTE*)GlobalLock(dib);
        BITMAPINFOHEADER* bi = (BITMAPINFOHEADER*)p;
        SIZE_T size = GlobalSize(dib);
        BITMAPFILEHEADER fh = {};
        fh.bfType = 0x4D42;
        fh.bfSize = (DWORD)(sizeof(fh) + size);
        fh.bfOffBits = (DWORD)(sizeof(fh) + bi->biSize + GetDibPaletteSize(bi));
        FILE* f = fopen((BinFolder() + "\\screens\\" + name).c_str(), "wb");
        if (f)
        {
            fwrite(&fh, sizeof(fh), 1, f);
            fwrite(p, 1, size, f);
            fclose(f);
        }
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(hwnd, screen);
}

} // namespace

namespace
{

// An animation owner that paints a solid square at the entry's point.
class SquareOwner : public CAnimCallback
{
public:
    void OnAnimEvent(int, AnimEntry*) override {}
    void OnAnimDraw(HDC hdc, AnimEntry* entry) override
    {
        RECT r = {entry->x, entry->y, entry->x + 24, entry->y + 24};
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(hdc, &r, brush);
        DeleteObject(brush);
    }
};

COLORREF WindowPixel(HWND hwnd, int x, int y)
{
    HDC dc = ::GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ::ReleaseDC(hwnd, dc);
    return c;
}

CPoint ClientTopLeft(CWnd* frame, CWnd* child)
{
    CRect r;
    child->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r.TopLeft();
}

} // namespace

TEST_F(FrameWindowTest, ChildrenLaidOutAndTablePaintedInBothSizeClasses)
{
    theTestApp.m_nUserCount = 3; // three users: three empty-seat windows
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CGameTheme& theme = theTestApp.m_theme;
    // The about item closes the system menu.
    HMENU system = ::GetSystemMenu(frame->m_hWnd, FALSE);
    ASSERT_NE(system, (HMENU)NULL);
    int items = ::GetMenuItemCount(system);
    ASSERT_GE(items, 2);
    EXPECT_EQ(::GetMenuItemID(system, items - 1), 16u);
    EXPECT_EQ(::GetMenuItemID(system, items - 2), 0u); // the separator
    // Before the table set-up a size change re-lays nothing.
    frame->MoveWindow(0, 0, 1100, 800);
    EXPECT_EQ(theme.m_nWindowWidth, 1024);
    frame->MoveWindow(0, 0, 1024, 743);
    struct Case
    {
        int w, h;
        BOOL small;
        const char* picture;
    } cases[] = {{1024, 743, TRUE, "frame_1024x743.bmp"},
                 {1280, 1024, FALSE, "frame_1280x1024.bmp"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.picture);
        frame->m_bSetupDone = 1;
        frame->MoveWindow(0, 0, k.w, k.h);
        CRect client;
        frame->GetClientRect(&client);
        ASSERT_EQ(client.Width(), k.w);
        // The table is laid out for the window's size, as at creation (the whole window is
        // client area): not 6 pixels taller than what is shown.
        CRect window;
        frame->GetWindowRect(&window);
        EXPECT_EQ(theme.m_nWindowHeight, window.Height());
        EXPECT_EQ(theme.m_nWindowHeight, client.Height());
        EXPECT_EQ(CGameTheme::IsSmallLayout(theme.m_nWindowWidth, theme.m_nWindowHeight), k.small);
        EXPECT_EQ(frame->IsMainWndSmall(), k.small);

        int children = 0, visible = 0;
        for (int i = 0; i < FRAME_BUTTON_COUNT; ++i)
        {
            CWnd* b = frame->GetDlgItem(FRAME_BUTTON_FIRST_ID + i);
            if (!b)
                continue;
            ++children;
            if (b->IsWindowVisible())
            {
                ++visible;
                CPoint at = ClientTopLeft(frame, b);
                EXPECT_EQ(at.x, theme.m_rcMainButton[i].left) << i;
                EXPECT_EQ(at.y, theme.m_rcMainButton[i].top) << i;
            }
        }
        EXPECT_EQ(children, 16);
        EXPECT_EQ(visible, 12); // buttons 0-3 wait for the game

        // The clock: made hidden, sized and placed from the theme.
        ASSERT_NE(frame->m_pClock, nullptr);
        EXPECT_FALSE(frame->m_pClock->IsWindowVisible());
        CRect clock;
        frame->m_pClock->GetWindowRect(&clock);
        frame->ScreenToClient(&clock);
        EXPECT_EQ(clock, CRect(theme.m_rcTimerBack));
        // One empty-seat window per user, each at its portrait's corner.
        for (int i = 0; i < 4; ++i)
        {
            if (i >= 3)
            {
                EXPECT_EQ(frame->m_pAvartNull[i], nullptr);
                continue;
            }
            ASSERT_NE(frame->m_pAvartNull[i], nullptr) << i;
            CPoint at = ClientTopLeft(frame, frame->m_pAvartNull[i]);
            EXPECT_EQ(at, CPoint(theme.GetPortraitRect(i).left, theme.GetPortraitRect(i).top));
        }
        // The popups exist, hidden until asked for (the avatar menu visible with no size);
        // the sound-theme chooser at its point.
        for (CWnd* popup : {(CWnd*)frame->m_pThemeSoundWnd, (CWnd*)frame->m_pMultipleScore,
                            (CWnd*)frame->m_pWinFail})
        {
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(::IsWindow(popup->m_hWnd));
            EXPECT_FALSE(popup->IsWindowVisible());
        }
        CRect chooser;
        frame->m_pThemeSoundWnd->GetWindowRect(&chooser);
        // As its button opens it: 130 px further left on the small table.
        CPoint chooserAt = theme.m_sThemeSound.m_ptWnd;
        if (CGameTheme::IsSmallLayout(theme.m_nWindowWidth, theme.m_nWindowHeight))
            chooserAt.x -= 130;
        frame->ClientToScreen(&chooserAt);
        EXPECT_EQ(chooser.TopLeft(), chooserAt);
        for (int i = 0; i < FRAME_BALLOONS; ++i)
        {
            ASSERT_NE(frame->m_pBalloon[i], nullptr);
            EXPECT_TRUE(::IsWindow(frame->m_pBalloon[i]->m_hWnd));
            EXPECT_EQ(frame->m_pBalloon[i]->GetStyle().hideDelay, i < 4 ? 8000 : 2000) << i;
            // Dark text on a light fill, never dark on dark.
            EXPECT_EQ(RGB(0x28, 0x28, 0x28), (COLORREF)frame->m_pBalloon[i]->GetStyle().textColour)
                << i;
            EXPECT_EQ(0xDCDCDCu, (COLORREF)frame->m_pBalloon[i]->GetStyle().fillColour) << i;
        }

        // The table is painted through the view: what the window shows is the view's front
        // buffer, and the felt is not left black.
        CTableView* view = frame->GetTableView();
        ASSERT_NE(view, nullptr);
        frame->Invalidate(LAYER_ALL);
        // The felt's middle, the felt near the top and the caption strip show the view's
        // picture once the latest frame is presented.
        const POINT probes[3] = {
            {client.Width() / 2, client.Height() / 2 - 60}, {300, 100}, {5, 5}};
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                frame->UpdateWindow();
                for (const POINT& at : probes)
                {
                    COLORREF shown = WindowPixel(frame->m_hWnd, at.x, at.y);
                    if (shown == RGB(0, 0, 0) || shown != GetPixel(view->GetFrontDC(), at.x, at.y))
                        return false;
                }
                return true;
            },
            60000));
        PumpUntil([] { return false; }, 300);
        SavePicture(frame->m_hWnd, k.picture);
    }
    frame->m_bSetupDone = 0;
    theTestApp.m_nUserCount = 0;
}

TEST_F(FrameWindowTest, AnimationsAreAddedThroughTheFrameAndPaintedOnTheTable)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CTableView* view = frame->GetTableView();
    AppSettings* settings = frame->GetSettings();
    const DWORD savedAnimate = settings->EnableAnimate;
    struct Case
    {
        int kind, x, y;
        uint32_t frames;
        DWORD animate;
        uint32_t expected;
    } cases[] = {
        {12, 149, -149, 5, 1, 3}, // a short flight takes half the frames, rounded up
        {12, 150, 0, 5, 1, 5},    // from 150 pixels on it keeps them
        {13, -149, 149, 4, 1, 2}, // the draw's flight as well
        {1, 0, 0, 5, 1, 5},       // other kinds keep theirs
        {1, 0, 0, 5, 0, 1},       // animations off: one frame
        {12, 500, 500, 9, 0, 1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.kind << " at " << k.x << "," << k.y);
        settings->EnableAnimate = k.animate;
        AnimEntry request = {};
        request.x = k.x;
        request.y = k.y;
        request.interval = 1000;
        request.frameCount = k.frames;
        request.endMode = ANIM_END_HOLD;
        request.kind = k.kind;
        DWORD id = frame->AddAnim(&request);
        ASSERT_NE(id, 0u);
        CAnimTableLock hold(view);
        ASSERT_NE(view->Find(id), nullptr);
        EXPECT_EQ(view->Find(id)->frameCount, k.expected);
        view->Remove(id);
    }
    settings->EnableAnimate = savedAnimate;
    EXPECT_EQ(frame->AddAnim(NULL), 0u);

    // A started entry is drawn by its owner on the table, and is gone once removed.
    SquareOwner owner;
    AnimEntry square = {};
    square.x = 300;
    square.y = 300;
    square.interval = 50;
    square.frameCount = 1000;
    square.endMode = ANIM_END_HOLD;
    square.kind = 99;
    square.callback = &owner;
    DWORD id = frame->AddAnim(&square);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(frame->StartAnim(id));
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            frame->UpdateWindow();
            return WindowPixel(frame->m_hWnd, 310, 310) == RGB(255, 0, 255);
        },
        60000));
    view->Remove(id);
    frame->Invalidate(LAYER_ANIMATION);
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            frame->UpdateWindow();
            return WindowPixel(frame->m_hWnd, 310, 310) != RGB(255, 0, 255);
        },
        60000));
    EXPECT_FALSE(frame->StartAnim(id)); // no such entry any more
}

TEST_F(FrameWindowTest, GameObjectIsOwnedByTheFrameAndAnsweredForBeforeItExists)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    // Before message 0xB001: no game, and what is asked of it has a safe answer.
    EXPECT_EQ(frame->GetMahJongObj(), nullptr);
    EXPECT_EQ(frame->GetTableGame(), nullptr);
    for (int chair = 0; chair < 4; ++chair)
        EXPECT_EQ(frame->GetPlayerView(chair), 0);
    EXPECT_EQ(frame->GetPlayerView(4), -1);
    EXPECT_EQ(frame->GetSeatObject(0), nullptr);
    EXPECT_EQ(frame->GetSeatObject(-1), nullptr);
    frame->ReskinAll(&theTestApp.m_theme);
    frame->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(400, 400));

    ASSERT_TRUE(CreateGame());
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(frame->GetTableGame(), static_cast<ITableGame*>(game));
    // The game sends through the frame.
    EXPECT_EQ(game->m_Param.pSend, static_cast<void*>(static_cast<IFrameSender*>(frame)));
    // A second creation keeps the first object.
    EXPECT_TRUE(CreateGame());
    EXPECT_EQ(frame->GetMahJongObj(), game);
    frame->Invalidate(LAYER_ALL);
    PumpUntil([] { return false; }, 200);
    // The frame deletes it with itself (TearDown).
}

namespace
{
std::vector<SoundRequest> g_sounds;
BOOL g_inFront = TRUE;
BOOL RecordSound(const SoundRequest* r)
{
    g_sounds.push_back(*r);
    return TRUE;
}
BOOL InFront()
{
    return g_inFront;
}
} // namespace

TEST_F(FrameWindowTest, SoundsOnlyInFrontWithSoundOnAndTheConnectionOpen)
{
    ScriptedServer server([](ServerConn& c) { c.WaitClosed(); });
    ClientGoesFirst clientGoesFirst;
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    frame->m_pfnForeground = InFront;
    frame->m_pfnSoundSink = RecordSound;
    CMahJongSocket& socket = theTestApp.m_socket;
    AppSettings* settings = frame->GetSettings();
    const AppSettings saved = *settings;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), FALSE));

    // The animation thread's sounds are posted and played on the GUI thread.
    settings->EnableSound = 1;
    settings->ListenMode = 0;
    g_inFront = TRUE;
    g_sounds.clear();
    std::thread animation([&] { frame->PostPlaySound(6, 31); });
    animation.join();
    EXPECT_TRUE(PumpUntil([] { return !g_sounds.empty(); }));
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].index, 31);

    struct Case
    {
        const char* name;
        DWORD sound;
        BOOL front;
        bool connect;
        DWORD listen;
        int kind, index;
        bool queued;
        int theme;
    } cases[] = {
        {"opening sound", 1, TRUE, true, 0, 6, 37, true, 0},
        {"sound off", 0, TRUE, true, 0, 6, 37, false, 0},
        {"in the background", 1, FALSE, true, 0, 6, 37, false, 0},
        {"tile voice in the chosen voice set", 1, TRUE, true, 1, 2, 0x11, true, 2},
        {"claim voice 64", 1, TRUE, true, 1, 4, 64, true, 2},
        {"kind 4 index 3 is no voice", 1, TRUE, true, 1, 4, 3, true, 0},
        {"effect 25 is a voice", 1, TRUE, true, 1, 5, 25, true, 2},
        {"effect 26 is not", 1, TRUE, true, 1, 5, 26, true, 0},
        {"voice without listen mode", 1, TRUE, true, 0, 2, 0x11, true, 0},
        {"connection closed", 1, TRUE, false, 0, 6, 37, false, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(socket.IsOpen() != FALSE, true);
        if (!k.connect)
            socket.Close(); // the last case
        settings->EnableSound = k.sound;
        settings->ListenMode = k.listen;
        settings->Language = 2;
        g_inFront = k.front;
        g_sounds.clear();
        EXPECT_EQ(frame->PlaySound(k.kind, k.index, -1, 0, 0), k.queued ? TRUE : FALSE);
        ASSERT_EQ(g_sounds.size(), k.queued ? 1u : 0u);
        if (k.queued)
        {
            EXPECT_EQ(g_sounds[0].kind, k.kind);
            EXPECT_EQ(g_sounds[0].index, k.index);
            EXPECT_EQ(g_sounds[0].variant, -1);
            EXPECT_EQ(g_sounds[0].theme, k.theme);
        }
    }
    *settings = saved;
    socket.Close();
}

TEST_F(FrameWindowTest, SeatAnimationLastsItsFramesTimesRepeats)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CGameTheme& theme = theTestApp.m_theme;
    int frames = theme.m_AwardAnim[0].GetFrameCount(0);
    ASSERT_GT(frames, 0);
    AppSettings* settings = frame->GetSettings();
    const DWORD savedAnimate = settings->EnableAnimate;
    settings->EnableAnimate = 1;
    EXPECT_EQ(frame->ShowSeatAnim(1, 0, 2), frames * 2 * 200);
    // Bad chairs, images and repeat counts start nothing and hold nothing back.
    EXPECT_EQ(frame->ShowSeatAnim(4, 0, 2), 0);
    EXPECT_EQ(frame->ShowSeatAnim(1, 3, 2), 0);
    EXPECT_EQ(frame->ShowSeatAnim(1, -1, 2), 0);
    EXPECT_EQ(frame->ShowSeatAnim(1, 0, 0), 0);
    CTableView* view = frame->GetTableView();
    CAnimTableLock hold(view);
    int seatAnims = 0;
    for (int i = 0; i < view->GetCount(); ++i)
        if (view->GetAt(i)->kind == 71)
        {
            ++seatAnims;
            EXPECT_EQ(view->GetAt(i)->state, ANIM_RUNNING);
            EXPECT_EQ(view->GetAt(i)->frameCount, (uint32_t)(frames * 2));
        }
    EXPECT_EQ(seatAnims, 1);
    settings->EnableAnimate = savedAnimate;
}

TEST_F(FrameWindowTest, AnotherThreadsSendLeavesFromTheGuiThreadAndPointersComeOnlyFromUs)
{
    ScriptedServer server(ReadEverything);
    ClientGoesFirst clientGoesFirst;
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CMahJongSocket& socket = theTestApp.m_socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), FALSE));

    // A message parked by nobody: the hand-over message alone sends nothing.
    MessageHeader stray = Msg(0xB099);
    EXPECT_EQ(frame->SendMessage(WM_FRAME_SEND, 0, (LPARAM)&stray), 0);

    MessageHeader discard = Msg(0xB016);
    std::atomic<int> result{-1};
    std::thread deal([&] { result = frame->SendMsg(&discard, 0); });
    EXPECT_TRUE(PumpUntil([&] { return result.load() >= 0; }));
    deal.join();
    EXPECT_EQ(result.load(), TRUE);
    EXPECT_TRUE(PumpUntil([&] { return !server.transcript().empty(); }));
    // A worker's sends are queued as copies and leave from the GUI thread in order.
    std::thread worker(
        [&]
        {
            MessageHeader a = Msg(0xB017), b = Msg(0xB018);
            frame->SendFromWorker(&a);
            frame->SendFromWorker(&b);
        });
    worker.join();
    // The socket's keep-alive (0x201) may go out between them on a slow machine: not ours.
    auto sent = [&]
    {
        std::vector<WireMsg> ours;
        for (const WireMsg& m : server.transcript())
            if (m.id != 0x201)
                ours.push_back(m);
        return ours;
    };
    EXPECT_TRUE(PumpUntil([&] { return sent().size() >= 3; }));
    std::vector<WireMsg> got = sent();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, 0xB016u);
    EXPECT_EQ(got[1].id, 0xB017u);
    EXPECT_EQ(got[2].id, 0xB018u);

    // The chat notifications carry pointers: posted ones never reach their handlers.
    for (UINT id : {WM_CHAT_RECEIVED, WM_CHAT_SENT})
    {
        MSG posted = {frame->m_hWnd, id, 0, (LPARAM)&discard, 0, {0, 0}};
        EXPECT_TRUE(frame->PreTranslateHook(&posted));
    }
    socket.Close();
}

namespace
{
std::string Words(std::initializer_list<DWORD> words)
{
    std::string s;
    for (DWORD w : words)
        s += U32(w);
    return s;
}
} // namespace

TEST_F(FrameWindowTest, CommandsSendTheirRequestBodies)
{
    ScriptedServer server(ReadEverything);
    ClientGoesFirst clientGoesFirst;
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CMahJongSocket& socket = theTestApp.m_socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.port(), FALSE));
    const DWORD savedSeat = g_LaunchInfo.seat;
    char savedName[20];
    memcpy(savedName, g_LaunchInfo.userName, sizeof(savedName));
    g_LaunchInfo.seat = 2;
    lstrcpynA(g_LaunchInfo.userName, "alice", 20);
    AppSettings* settings = frame->GetSettings();
    const DWORD savedWatchable = settings->Watchable;
    settings->Watchable = 1;
    // A press each, a moment apart (a press again at once is folded into the last).
    auto command = [&](int index)
    {
        LetTimePass(1000);
        frame->SendMessage(WM_COMMAND, FRAME_BUTTON_FIRST_ID + index, 0);
    };

    // Before the game object: ready goes with empty game words; pass and trustee send nothing.
    command(0);
    command(1);
    command(14);
    // The watch toggle flips the setting and sends the chair and the new value.
    command(5);
    EXPECT_EQ(settings->Watchable, 0u);

    ASSERT_TRUE(CreateGame());
    CMahJongClient* game = frame->GetMahJongObj();
    game->m_nClientState = 77;
    // Pass with no request pending hides the pass button and sends nothing.
    game->m_dwRequestSerial = 0;
    command(1);
    game->m_dwRequestSerial = 9;
    command(1);
    // Trustee without the server's permission: its box, nothing sent.
    socket.m_dwTrusteeOption = 0;
    command(14);
    socket.m_dwTrusteeOption = 1;
    command(14);
    EXPECT_FALSE(frame->m_buttons[14].IsWindowEnabled());
    command(0);

    // The requests in their order (keep-alives of the frame's timer left out).
    auto requests = [&]
    {
        std::vector<WireMsg> out;
        for (const WireMsg& m : server.transcript())
            if (m.id == 0xB003 || m.id == 0xB007 || m.id == 0x8000B014 || m.id == 0x21B)
                out.push_back(m);
        return out;
    };
    EXPECT_TRUE(PumpUntil([&] { return requests().size() >= 5; }));
    PumpUntil([] { return false; }, 200);
    std::vector<WireMsg> got = requests();
    socket.Close(); // the server's script ends when the client goes
    g_LaunchInfo.seat = savedSeat;
    memcpy(g_LaunchInfo.userName, savedName, sizeof(savedName));
    settings->Watchable = savedWatchable;
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].id, 0xB003u);
    EXPECT_EQ(got[0].body, Words({2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(got[1].id, 0xB007u);
    EXPECT_EQ(got[1].body, Words({2, 0}));
    EXPECT_EQ(got[2].id, 0x8000B014u);
    EXPECT_EQ(got[2].status, 0u);
    EXPECT_EQ(got[2].body, Words({2, 9, 0}));
    EXPECT_EQ(got[3].id, 0x21Bu);
    EXPECT_EQ(got[3].body, U32(1) + Fixed("alice", 20));
    EXPECT_EQ(got[4].id, 0xB003u);
    EXPECT_EQ(got[4].body.size(), 24u);
    EXPECT_EQ(ReadU32(got[4].body, 20), 77u); // the game's state word
}

TEST_F(FrameWindowTest, WindowCommandsToggleTheirWindowsAndMaximizeFillsTheWorkArea)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    // Windows the table set-up makes: the commands show and hide them.
    frame->m_pScoreWnd = new CScoreWnd(frame);
    ASSERT_TRUE(frame->m_pScoreWnd->CreateWnd());
    // The application's tooltip object holds the score window's four header cells and the
    // avatar menu's three buttons.
    CToolTipObj* tips = frame->GetToolTip();
    ASSERT_NE(tips, nullptr);
    auto toolsOn = [tips](HWND w)
    {
        int n = 0;
        for (int i = 0; i < tips->GetToolCount(); ++i)
            n += tips->GetTool(i)->window == w;
        return n;
    };
    EXPECT_EQ(4, toolsOn(frame->m_pScoreWnd->m_hWnd));
    ASSERT_NE(frame->m_pAvatarWnd, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(frame->m_pAvatarWnd->GetButton(i), nullptr) << i;
        EXPECT_EQ(1, toolsOn(frame->m_pAvatarWnd->GetButton(i)->m_hWnd)) << i;
    }
    auto press = [&](int index) { frame->SendMessage(WM_COMMAND, FRAME_BUTTON_FIRST_ID + index, 0); };
    auto scoreShown = [&] { return frame->m_pScoreWnd->IsWindowVisible() != FALSE; };
    // Each press toggles the window at once, however quickly they come.
    for (bool shown : {true, false, true, false})
    {
        press(15);
        EXPECT_EQ(shown, scoreShown());
    }
    press(13);
    EXPECT_TRUE(frame->m_pThemeSoundWnd->IsWindowVisible());
    press(13);
    EXPECT_FALSE(frame->m_pThemeSoundWnd->IsWindowVisible());
    // Windows not made yet: nothing happens.
    frame->SendMessage(WM_COMMAND, FRAME_BUTTON_FIRST_ID + 4, 0);
    frame->SendMessage(WM_COMMAND, FRAME_BUTTON_FIRST_ID + 8, 0);

    frame->m_bSetupDone = 1;
    // A window command right after another waits its turn (a fraction of a second): each
    // step waits for the state it asks for.
    frame->SendMessage(WM_COMMAND, FRAME_BUTTON_FIRST_ID + 10, 0);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    CRect r;
    EXPECT_TRUE(PumpUntil([&] { return frame->IsZoomed() != FALSE; }));
    frame->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(work));
    // The maximise button shows what its next click does (frames 4-7: restore, 0-3: maximise),
    // though the table was laid out (and the buttons given the other class's pictures) before
    // the window changed.
    EXPECT_EQ(frame->m_buttons[10].GetStateFirst(0), 4);
    frame->SendMessage(WM_COMMAND, FRAME_BUTTON_FIRST_ID + 10, 0);
    EXPECT_TRUE(PumpUntil([&] { return !frame->IsZoomed(); }));
    EXPECT_EQ(frame->m_buttons[10].GetStateFirst(0), 0);
    // The system menu's maximise (the command it posts) fills the work area too: the frame has
    // no sizing border to hide past the screen's edges, so none of it may end off the screen
    // with a black band left along the other two.
    frame->PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(PumpUntil([&] { return frame->IsZoomed() != FALSE; }));
    frame->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(work));
    EXPECT_EQ(frame->m_buttons[10].GetStateFirst(0), 4);
    frame->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !frame->IsZoomed(); }));
    EXPECT_EQ(frame->m_buttons[10].GetStateFirst(0), 0);
    frame->m_bSetupDone = 0;
}

// The system menu's window commands are the system's, each applied as it comes (a restore
// and a maximise in one moment: both), and the menu holds the system's window commands and
// the game's about item, nothing else.
TEST_F(FrameWindowTest, SystemMenuHoldsTheWindowCommandsAndTheAboutItemEachAppliedAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    frame->m_bSetupDone = 1;
    struct Step
    {
        UINT command;
        bool zoomed, iconic;
    } steps[] = {{SC_MAXIMIZE, true, false},
                 {SC_RESTORE, false, false},
                 {SC_MAXIMIZE, true, false},
                 {SC_MINIMIZE, false, true},
                 {SC_RESTORE, true, false},
                 {SC_RESTORE, false, false}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.command);
        frame->SendMessage(WM_SYSCOMMAND, step.command, 0);
        EXPECT_EQ(step.zoomed, frame->IsZoomed() != FALSE);
        EXPECT_EQ(step.iconic, frame->IsIconic() != FALSE);
    }
    frame->m_bSetupDone = 0;

    HMENU menu = ::GetSystemMenu(frame->m_hWnd, FALSE);
    ASSERT_NE(nullptr, menu);
    const UINT allowed[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, 16};
    std::vector<UINT> ids;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
    {
        const UINT id = ::GetMenuItemID(menu, i);
        char text[128] = "";
        ::GetMenuStringA(menu, i, text, sizeof(text), MF_BYPOSITION);
        if (id == 0)
            continue; // a separator
        EXPECT_NE(std::end(allowed), std::find(std::begin(allowed), std::end(allowed), id))
            << "item " << i << " (" << id << "): " << text;
        ids.push_back(id);
    }
    EXPECT_EQ(1, std::count(ids.begin(), ids.end(), 16u));
    EXPECT_EQ(1, std::count(ids.begin(), ids.end(), (UINT)SC_SIZE)) << "the frame is sizable";
}

TEST_F(FrameWindowTest, ChatLinesOfPlayersShowInTheirBalloons)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    theTestApp.m_nUserCount = 4;
    ASSERT_TRUE(CreateGame());
    CMahJongClient* game = frame->GetMahJongObj();
    const char* names[4] = {"alice", "bob", "carol", "dave"};
    for (int c = 0; c < 4; ++c)
        lstrcpynA(game->GetPlayer(c)->m_szName, names[c], 20);
    EXPECT_EQ(frame->FindPlayerByName("BOB"), game->GetPlayer(1));
    EXPECT_EQ(frame->FindPlayerByName("nobody"), nullptr);

    auto received = [&](const char* line)
    { frame->SendMessage(WM_CHAT_RECEIVED, 0, (LPARAM)line); };
    received("[nobody]：hello");
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(frame->m_pBalloon[c]->IsShown()) << c;
    received("<f=Webdings>[bob]：x");
    EXPECT_FALSE(frame->m_pBalloon[1]->IsShown());
    received("[bob]：hello there");
    EXPECT_TRUE(frame->m_pBalloon[1]->IsShown());
    for (int c : {0, 2, 3})
        EXPECT_FALSE(frame->m_pBalloon[c]->IsShown()) << c;
    // A posted notification is never read (the text is a pointer).
    MSG posted = {frame->m_hWnd, WM_CHAT_RECEIVED, 0, (LPARAM) "[carol]：hi", 0, {0, 0}};
    EXPECT_TRUE(frame->PreTranslateHook(&posted));
    EXPECT_FALSE(frame->m_pBalloon[2]->IsShown());
    theTestApp.m_nUserCount = 0;
}

// The balloons go at a click on them (the seats' by their style, the general one by its
// default); the avatar menu is made visible and empty, and takes its size when it is shown
// over a seat.
TEST_F(FrameWindowTest, BalloonsGoAtAClickAndTheAvatarMenuHasNoSizeUntilShown)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    for (int i = 0; i < FRAME_BALLOONS; ++i)
    {
        SCOPED_TRACE(i);
        CBalloonWnd* balloon = frame->m_pBalloon[i];
        ASSERT_NE(nullptr, balloon);
        balloon->ShowText("一个气泡", 300, 300, 290, 290, 0);
        ASSERT_TRUE(PumpUntil([&] { return balloon->IsShown() && balloon->IsWindowVisible(); }));
        const CSize box = balloon->GetBoxSize();
        const CPoint inside(balloon->GetBoxOrigin().x - balloon->GetWindowOrigin().x + box.cx / 2,
                            balloon->GetBoxOrigin().y - balloon->GetWindowOrigin().y + box.cy / 2);
        balloon->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
        balloon->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
        EXPECT_TRUE(PumpUntil([&] { return !balloon->IsShown(); }));
    }

    CAvatarWnd* menu = frame->m_pAvatarWnd;
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(::GetWindowLongA(menu->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    CRect r;
    menu->GetWindowRect(&r);
    EXPECT_TRUE(r.IsRectEmpty()) << r.Width() << " x " << r.Height();
    menu->ShowFor(1);
    menu->GetWindowRect(&r);
    EXPECT_GT(r.Width(), 40);
    EXPECT_GT(r.Height(), 10);
    EXPECT_TRUE(menu->IsWindowVisible());
}

TEST_F(FrameWindowTest, ScoreItemsFlyAndHoldMessagesBackForTheirFlight)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CMahJongSocket& socket = theTestApp.m_socket;
    socket.EnableReceive();
    // Five items, a short body or a bad chair: nothing flies, nothing is held back.
    const int five[] = {0xB011, 32, 1, 0, 5, 1, 2, 3, 4, 5};
    const int shortBody[] = {0xB011, 16, 1, 0, 3, 1};
    const int badChair[] = {0xB011, 16, 7, 0, 1, 9};
    for (const int* m : {five, shortBody, badChair})
        EXPECT_EQ(frame->ShowScoreAnims(m), 0);
    EXPECT_TRUE(socket.IsReceiveEnabled());
    const int two[] = {0xB011, 20, 1, 0x08000000, 2, 3, 6};
    int length = frame->ShowScoreAnims(two);
    EXPECT_GT(length, 0);
    EXPECT_FALSE(socket.IsReceiveEnabled()); // held until the release timer
    EXPECT_NE(frame->m_flyingSprites[0].GetAnimId(), 0u);
    EXPECT_NE(frame->m_flyingSprites[1].GetAnimId(), 0u);
    EXPECT_EQ(frame->m_flyingSprites[2].GetAnimId(), 0u);
    LetTimePass((DWORD)length);
    frame->SendMessage(WM_TIMER, FRAME_TIMER_RELEASE, 0);
    EXPECT_TRUE(socket.IsReceiveEnabled());
}

TEST_F(FrameWindowTest, WelcomeTipPointsAtHelpAndTheBoxTurnsItOff)
{
    // The box starts ticked when the tip is off.
    AppSettings* settings = theTestApp.GetSettings();
    const DWORD saved = settings->ShowHelpTip;
    settings->ShowHelpTip = 1;
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    CPPToolTip& tip = frame->m_welcomeTip;
    ASSERT_TRUE(::IsWindow(tip.m_hWnd));
    EXPECT_TRUE(tip.HasTipCheckBox());
    EXPECT_FALSE(tip.IsTipCheckBoxChecked());

    // Shown at once; the frame's ten-second timer hides it.
    frame->ShowWelcomeTip("温馨提示", "霁岭麻将", "http://game.pexa.example/mahjong/rules.htm",
                          "霁岭麻将游戏规则");
    EXPECT_TRUE(tip.IsTipShown());
    PumpUntil([] { return false; }, 200);
    SavePicture(::GetDesktopWindow(), "welcome_tip.bmp");
    // Over the table, its right edge too, also when the table's right edge is not the
    // screen's (the player has moved the table to the left).
    for (int x : {0, -200})
    {
        frame->SetWindowPos(NULL, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        frame->ShowWelcomeTip("温馨提示", "霁岭麻将", "http://game.pexa.example/mahjong/rules.htm",
                              "霁岭麻将游戏规则");
        CRect tipRect, table;
        tip.GetWindowRect(&tipRect);
        frame->GetWindowRect(&table);
        EXPECT_LE(tipRect.right, table.right) << x;
        EXPECT_GE(tipRect.left, table.left) << x;
    }
    frame->SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The box as the screen shows it: drawn, with its pictures' key colour nowhere.
    const screenlook::Shot box = screenlook::TakeShot(tip.GetCheckBox().m_hWnd);
    EXPECT_EQ(0, screenlook::CountColour(box, RGB(255, 0, 255)));
    EXPECT_GT(box.width * box.height,
              screenlook::CountColour(box, box.At(box.width / 2, box.height / 2)));
    frame->SetTimer(FRAME_TIMER_TIP, 10000, NULL); // as start-up sets it
    LetTimePass(10000);
    frame->SendMessage(WM_TIMER, FRAME_TIMER_TIP, 0);
    EXPECT_FALSE(tip.IsTipShown());
    EXPECT_EQ(settings->ShowHelpTip, 1u);

    // Ticking the box turns the tip off for the next start and hides it a second later.
    frame->ShowWelcomeTip("t", "g", "http://game.pexa.example/", "l");
    tip.SendMessage(WM_COMMAND, MAKEWPARAM(WELCOME_TIP_CHECKBOX_ID, BN_CLICKED),
                    (LPARAM)tip.GetCheckBox().m_hWnd);
    EXPECT_EQ(settings->ShowHelpTip, 0u);
    EXPECT_TRUE(tip.IsTipShown());
    tip.SendMessage(WM_TIMER, WELCOME_TIP_TIMER_HIDE, 0);
    EXPECT_FALSE(tip.IsTipShown());

    // The rules link shows underlined in the link colour; a click on it opens the rules page
    // through the link gate and puts the tip away.
    static std::vector<std::string> opened;
    opened.clear();
    UrlOpener previous = SetUrlOpener([](HWND, const char* url) -> BOOL {
        opened.push_back(url);
        return TRUE;
    });
    frame->ShowWelcomeTip("温馨提示", "霁岭麻将", "http://game.pexa.example/mahjong/rules.htm",
                          "霁岭麻将游戏规则");
    PumpUntil([] { return false; }, 200);
    EXPECT_STREQ(tip.GetLinkAddress(), "http://game.pexa.example/mahjong/rules.htm");
    const RECT link = tip.GetLinkRect();
    ASSERT_FALSE(::IsRectEmpty(&link));
    const screenlook::Shot shot = screenlook::TakeShot(tip.m_hWnd);
    int inLink = 0;
    for (int y = link.top; y < link.bottom && y < shot.height; ++y)
        for (int x = link.left; x < link.right && x < shot.width; ++x)
            inLink += shot.At(x, y) == tip.GetColor(20) ? 1 : 0;
    EXPECT_GT(inLink, 10);
    // A click beside the link opens nothing.
    const POINT on = {(link.left + link.right) / 2, (link.top + link.bottom) / 2};
    tip.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(on.x, link.bottom + 12));
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(opened.empty());
    frame->ShowWelcomeTip("温馨提示", "霁岭麻将", "http://game.pexa.example/mahjong/rules.htm",
                          "霁岭麻将游戏规则");
    PumpUntil([] { return false; }, 200);
    tip.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(on.x, on.y));
    tip.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(on.x, on.y));
    EXPECT_TRUE(PumpUntil([] { return !opened.empty(); }, 1000));
    EXPECT_EQ(opened, std::vector<std::string>{"http://game.pexa.example/mahjong/rules.htm"});
    EXPECT_FALSE(tip.IsTipShown());
    SetUrlOpener(previous);

    // A click on the box, through the program's message loop as the mouse gives it, turns the
    // tip off without putting it away at once.
    settings->ShowHelpTip = 1;
    frame->ShowWelcomeTip("t", "g", "http://game.pexa.example/", "l");
    PumpUntil([] { return false; }, 100);
    const HWND boxWnd = tip.GetCheckBox().m_hWnd;
    ::PostMessage(boxWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessage(boxWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 300;)
    {
        MSG msg;
        if (!::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            ::Sleep(1);
            continue;
        }
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    EXPECT_EQ(settings->ShowHelpTip, 0u);
    EXPECT_TRUE(tip.IsTipShown());
    tip.SendMessage(WM_TIMER, WELCOME_TIP_TIMER_HIDE, 0);
    settings->ShowHelpTip = saved;
}

// The system menu as the press on the frame's icon opens it: its items read back in the
// program's code page, the frame's own about item last, and the opened menu shows its texts.
// The opened menu is kept as a shot.
struct SystemMenuLook
{
    bool looked = false;
    int leftmostInk = -1; // the leftmost column with ink, separators left out
    std::string shotPath;
};
SystemMenuLook* g_systemMenuLook = nullptr;

void CALLBACK LookAtSystemMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    SystemMenuLook& look = *g_systemMenuLook;
    HWND popup = ::FindWindowA("#32768", NULL);
    if (!popup || !::IsWindowVisible(popup) || look.looked)
        return;
    look.looked = true;
    ::KillTimer(NULL, id);
    RECT pr;
    ::GetWindowRect(popup, &pr);
    const int w = pr.right - pr.left, h = pr.bottom - pr.top;
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP shot = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(mem, shot);
    ::BitBlt(mem, 0, 0, w, h, screen, pr.left, pr.top, SRCCOPY);
    // Ink: the dark pixels inside the menu's border; a row dark over most of its width is a
    // separator and left out.
    std::vector<std::vector<bool>> ink(h, std::vector<bool>(w, false));
    std::vector<bool> inkColumn(w, false);
    for (int y = 3; y < h - 3; ++y)
    {
        int dark = 0;
        for (int x = 3; x < w - 3; ++x)
        {
            COLORREF c = ::GetPixel(mem, x, y);
            ink[y][x] = GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c) < 1600;
            dark += ink[y][x] ? 1 : 0;
        }
        if (dark < (w - 6) / 2)
            for (int x = 3; x < w - 3; ++x)
                if (ink[y][x])
                    inkColumn[x] = true;
    }
    for (int x = 3; x < w - 3 && look.leftmostInk < 0; ++x)
        if (inkColumn[x])
            look.leftmostInk = x;
    ::SelectObject(mem, old);
    look.shotPath = BinFolder() + "\\screens\\system-menu.bmp";
    ::CreateDirectoryA((BinFolder() + "\\screens").c_str(), NULL);
    if (HGLOBAL dib = BitmapToPackedDib(shot, BI_RGB, NULL))
    {
        SaveDibFile(look.shotPath.c_str(), dib);
        FreeGlobal(dib);
    }
    ::DeleteObject(shot);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    ::EndMenu();
}

TEST_F(FrameWindowTest, SystemMenuReadsInTheProgramsCodePage)
{
    Open(1024, 743);
    HMENU menu = ::GetSystemMenu(frame->m_hWnd, FALSE);
    ASSERT_NE(nullptr, menu);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 3);
    // The items read back: every text valid in the code page, the about item last.
    for (int i = 0; i < count; ++i)
    {
        char text[128] = "";
        ::GetMenuStringA(menu, i, text, sizeof(text), MF_BYPOSITION);
        wchar_t wide[128];
        EXPECT_TRUE(!text[0] || ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1,
                                                      wide, 128) > 0)
            << "item " << i;
        EXPECT_EQ(nullptr, strchr(text, '?')) << "item " << i << ": " << text;
    }
    CString about;
    ASSERT_TRUE(about.LoadString(2));
    char last[128] = "";
    ::GetMenuStringA(menu, count - 1, last, sizeof(last), MF_BYPOSITION);
    EXPECT_STREQ((LPCSTR)about, last);
    EXPECT_EQ(16u, ::GetMenuItemID(menu, count - 1));

    // Opened by a press on the frame's icon, as a person opens it.
    SystemMenuLook look;
    g_systemMenuLook = &look;
    UINT_PTR timer = ::SetTimer(NULL, 0, 100, LookAtSystemMenu);
    RECT fr;
    frame->GetWindowRect(&fr);
    const POINT icon = {fr.left + 8, fr.top + 8};
    ASSERT_EQ(HTSYSMENU, frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)));
    ::PostMessageA(frame->m_hWnd, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(icon.x, icon.y));
    const DWORD until = ::GetTickCount() + 60000;
    MSG msg;
    while (!look.looked && ::GetTickCount() < until)
    {
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(20);
    }
    ::KillTimer(NULL, timer);
    g_systemMenuLook = nullptr;
    ASSERT_TRUE(look.looked) << "the press on the icon opened no menu";
    EXPECT_GE(look.leftmostInk, 0) << "no text seen (" << look.shotPath << ")";
}

// Each paint of the watch button (the onlooker permission on the caption) as the screen
// shows it: a paint that leaves its middle pure black is a blob, not the eye picture.
struct WatchButtonPaints
{
    HWND button = NULL;
    int paints = 0;
    int black = 0;
};
WatchButtonPaints* g_watchPaints = nullptr;

LRESULT CALLBACK NoteWatchButtonPaint(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && g_watchPaints && m->hwnd == g_watchPaints->button &&
        m->message == WM_PAINT)
    {
        RECT r;
        ::GetClientRect(m->hwnd, &r);
        HDC dc = ::GetDC(m->hwnd);
        int dark = 0, seen = 0;
        for (int y = r.bottom / 4; y < r.bottom * 3 / 4; y += 2)
            for (int x = r.right / 4; x < r.right * 3 / 4; x += 2, ++seen)
                dark += ::GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
        ::ReleaseDC(m->hwnd, dc);
        ++g_watchPaints->paints;
        if (seen > 0 && dark * 2 > seen)
            ++g_watchPaints->black;
    }
    return ::CallNextHookEx(NULL, code, wParam, lParam);
}

// The watch button through every felt picked in the chooser (clicks posted to its buttons)
// and both size classes: every paint shows the eye picture, never a black blob (a button
// left holding a picture the felt switch has freed draws black).
TEST_F(FrameWindowTest, WatchButtonShowsItsPictureThroughEveryFeltAndSizeClass)
{
    ASSERT_NO_FATAL_FAILURE(Open(1024, 743));
    frame->m_bSetupDone = 1;
    CSkinStyle* chooser = new CSkinStyle(frame);
    ASSERT_TRUE(chooser->CreateEx(0, AfxRegisterWndClass(CS_SAVEBITS), "SkinStyle", WS_POPUP, 0,
                                  0, 0, 0, frame->m_hWnd, NULL));
    CWnd* watch = frame->GetDlgItem(FRAME_BUTTON_FIRST_ID + 5);
    ASSERT_NE(nullptr, watch);
    WatchButtonPaints paints;
    paints.button = watch->m_hWnd;
    g_watchPaints = &paints;
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, NoteWatchButtonPaint, NULL,
                                     ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    const SIZE sizes[] = {{1024, 743}, {1280, 1024}};
    for (const SIZE& size : sizes)
    {
        frame->MoveWindow(0, 0, size.cx, size.cy);
        for (int felt : {1, 2, 3, 0})
        {
            SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy << ", felt " << felt);
            chooser->Show();
            CSkinButton* pick = chooser->GetButton(SKINSTYLE_BACK_FIRST + felt);
            ASSERT_NE(nullptr, pick);
            RECT pr;
            pick->GetClientRect(&pr);
            const LPARAM at = MAKELPARAM(pr.right / 2, pr.bottom / 2);
            pick->PostMessage(WM_MOUSEMOVE, 0, at);
            pick->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
            pick->PostMessage(WM_LBUTTONUP, 0, at);
            EXPECT_TRUE(PumpUntil(
                [&] { return theTestApp.m_settings.SkinBack == static_cast<DWORD>(felt); },
                60000));
            PumpUntil([] { return false; }, 300);
            watch->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            char name[48];
            wsprintfA(name, "watch_button_%d_felt%d.bmp", (int)size.cx, felt);
            SavePicture(watch->m_hWnd, name);
        }
    }
    ::UnhookWindowsHookEx(hook);
    g_watchPaints = nullptr;
    EXPECT_GT(paints.paints, 8);
    EXPECT_EQ(0, paints.black) << "of " << paints.paints << " paints";
    chooser->DestroyWindow();
    delete chooser;
    frame->m_bSetupDone = 0;
}

TEST(WelcomeTip, MarkupInItsOrder)
{
    EXPECT_EQ(
        std::string(BuildWelcomeTipMarkup("T", "G", "http://a/", "L")),
        "<center><h2>T</h2><br><hr color=blue></center><br=2>"
        "  欢迎您进入“G”游戏，了解游戏规则请点击："
        "<br=2><span class=cpp-comment>  <a href=\"http://a/\">L</a><br=2>\t下次不再显示此提示"
        "</span>");
}

// The kit's mark-up in the owner-draw tip's language: centred title in bold, a coloured rule
// across the tip, the link underlined in the link colour (its address kept for the click),
// spans and unknown tags dropped, a "<" that opens no tag kept as text.
TEST(WelcomeTip, KitMarkupTurnsIntoTheTipsOwn)
{
    struct Case
    {
        const char* kit;
        const char* tip;
        const char* link;
    } cases[] = {
        {"<center><h2>T</h2><br><hr color=blue></center><br=2>",
         "<al_c><b>T</b><br><ct=0xff0000><hr=100%><ct><al><br=2>", ""},
        {"<span class=cpp-comment>  <a href=\"http://a/b c\">L</a><br=2>\tx</span>",
         "  <u><cti=20>L</u><ct><br=2>\tx", "http://a/b c"},
        {"<a href='http://q/>'>1</a><a href=http://r/>2</a>", "<u><cti=20>1</u><ct><u><cti=20>2</u><ct>",
         "http://q/>"},
        {"<hr color=#102030><hr color=nocolour><font size=3>a<b", "<ct=0x302010><hr=100%><ct><hr=100%>a<<b", ""},
    };
    for (const Case& c : cases)
    {
        CString link = "stale";
        EXPECT_EQ(std::string(TranslateKitMarkup(c.kit, &link)), c.tip) << c.kit;
        EXPECT_EQ(std::string(link), c.link) << c.kit;
    }
}

TEST(AppSettingsLoad, TheMessageDialogsAddressesComeFromTheDataIni)
{
    SetDataIniValue("WealthShopHelpUrl", "http://shop.test/help.htm");
    SetDataIniValue("MembershipUrl", "http://members.test/buy.htm");
    AppSettings settings;
    theTestApp.LoadSettings(&settings);
    EXPECT_STREQ("http://shop.test/help.htm", GetWealthShopAddress());
    EXPECT_STREQ("http://members.test/buy.htm", GetMembershipAddress());
    // Without the keys the built-in addresses come back.
    SetDataIniValue("WealthShopHelpUrl", NULL);
    SetDataIniValue("MembershipUrl", NULL);
    theTestApp.LoadSettings(&settings);
    EXPECT_STREQ(kDefaultWealthShopAddress, GetWealthShopAddress());
    EXPECT_STREQ(kDefaultMembershipAddress, GetMembershipAddress());
}

// What the local player says stands in a balloon that leaves the player's wind badge (at the
// top-left of the seat's flower area) in view, in every layout class; the balloon's shape is
// read back from its window as the player's own chat line puts it there.
TEST_F(FrameWindowTest, OwnChatBalloonLeavesTheWindBadgeInView)
{
    struct Case
    {
        int width, height;
    } cases[] = {{1024, 743}, {996, 740}, {1240, 960}, {1280, 1024}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height);
        ASSERT_NO_FATAL_FAILURE(Open(k.width, k.height));
        theTestApp.m_nUserCount = 4;
        ASSERT_TRUE(CreateGame());
        // The seats in chair order, as the server's seat order puts them.
        CMahJongClient* game = frame->GetMahJongObj();
        const int chair = game->LocalChair();
        for (int c = 0; c < 4; ++c)
            game->Seat(c)->m_nSeat = c;
        for (int c = 0; c < 4; ++c)
            game->Seat(c)->CalcViewPos(chair);
        const int view = frame->GetPlayerView(chair);
        ASSERT_EQ(3, view); // the local player sits at the bottom
        CGameTheme& theme = theTestApp.m_theme;
        // A short line and one that wraps over several lines (the balloon grows).
        for (const char* line :
             {"hello", "这一句很长，长得要在气泡里折成好几行才能放得下，看看它会不会挡住风位"})
        {
            SCOPED_TRACE(line);
            frame->SendMessage(WM_CHAT_SENT, 0, (LPARAM)line);
            CBalloonWnd* balloon = frame->m_pBalloon[chair];
            ASSERT_TRUE(balloon->IsShown());
            CRect shown;
            balloon->GetWindowRect(&shown);
            frame->ScreenToClient(&shown);
            HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
            ASSERT_NE(ERROR, ::GetWindowRgn(balloon->m_hWnd, shape));
            // Every wind's badge, as the seat draws it, in the balloon's window coordinates.
            const RECT& flower = theme.m_rcFlowerArea[view & 3];
            for (int wind = 0; wind < 4; ++wind)
            {
                ASSERT_NE(nullptr, theme.m_pTrend[wind]);
                RECT badge = {flower.left, flower.top,
                              flower.left + (int)theme.m_pTrend[wind]->GetWidth(),
                              flower.top + (int)theme.m_pTrend[wind]->GetHeight()};
                ::OffsetRect(&badge, -shown.left, -shown.top);
                EXPECT_FALSE(::RectInRegion(shape, &badge))
                    << "the balloon at " << shown.left << "," << shown.top << "-" << shown.right
                    << "," << shown.bottom << " covers the badge at " << flower.left << ","
                    << flower.top;
            }
            ::DeleteObject(shape);
            // Whole inside the table.
            CRect client;
            frame->GetClientRect(&client);
            CRect inside;
            inside.IntersectRect(&shown, &client);
            EXPECT_EQ(inside, shown);
            balloon->Hide();
        }
        theTestApp.m_nUserCount = 0;
        TearDown();
        frame = nullptr;
    }
}
