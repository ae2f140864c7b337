// The table frame in this process: its send path, the pacing of server messages, its skin
// buttons and painting in both size classes.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "ShellTestSupport.h"
#include "core/image/DibHelpers.h"
#include "net/FrameworkHelpers.h"
#include "net/MessageHeader.h"
#include "shell/MahJongApp.h"
#include "shell/ResDll.h"
#include "afxwin.h"
#include "shell/frame/MainFrame.h"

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
    BOOL SendPacket(const MessageHeader* msg, MessageHeader**, DWORD) override
    {
        sent.push_back(msg->id);
        if (results.empty())
            return TRUE;
        BOOL r = results.front();
        results.pop_front();
        return r;
    }
};

std::vector<DWORD> g_sleeps;
void RecordSleep(DWORD ms)
{
    g_sleeps.push_back(ms);
}

MessageHeader Msg(DWORD id)
{
    MessageHeader m = {id, 0, 0};
    return m;
}

} // namespace

TEST(SendPath, LookOnRuleAndRetries)
{
    struct Case
    {
        const char* name;
        BOOL lookOn;
        bool open;
        DWORD id;
        std::vector<BOOL> results;
        BOOL expected;
        size_t sends;
        std::vector<DWORD> sleeps;
    } cases[] = {
        {"look-on drops a discard", TRUE, true, 0xB016, {}, FALSE, 0, {}},
        {"look-on sends the seat change", TRUE, true, 0x1AB, {TRUE}, TRUE, 1, {}},
        {"look-on does not retry", TRUE, true, 0x1AB, {FALSE}, FALSE, 1, {}},
        {"first send succeeds", FALSE, true, 0xB016, {TRUE}, TRUE, 1, {}},
        {"third try succeeds", FALSE, true, 0xB016, {FALSE, FALSE, TRUE}, TRUE, 3, {100, 200}},
        {"ten retries, then lost",
         FALSE,
         true,
         0xB016,
         std::vector<BOOL>(11, FALSE),
         FALSE,
         11,
         {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
        {"closed socket: no retry", FALSE, false, 0xB016, {FALSE}, FALSE, 1, {}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ScriptedSendSocket socket;
        socket.SetOpen(k.open);
        socket.results.assign(k.results.begin(), k.results.end());
        g_sleeps.clear();
        MessageHeader m = Msg(k.id);
        EXPECT_EQ(SendWithRetry(&socket, &m, k.lookOn, RecordSleep), k.expected);
        EXPECT_EQ(socket.sent.size(), k.sends);
        EXPECT_EQ(g_sleeps, k.sleeps);
    }
}

TEST(FrameSize, NeverLargerThanTheScreen)
{
    struct Case
    {
        int sw, sh, w, h;
    } cases[] = {{1920, 1080, 1024, 743},
                 {997, 740, 997, 740},
                 {996, 740, 996, 740},
                 {800, 600, 800, 600},
                 {1280, 720, 1024, 720}};
    for (const Case& k : cases)
    {
        int w = 0, h = 0;
        CMahJongApp::FrameSizeForScreen(k.sw, k.sh, &w, &h);
        EXPECT_EQ(w, k.w) << k.sw << "x" << k.sh;
        EXPECT_EQ(h, k.h) << k.sw << "x" << k.sh;
    }
}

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
        ASSERT_TRUE(theTestApp.m_theme.LoadTheme(NULL, width, height));
        frame = new CMainFrame;
        theTestApp.m_pMainWnd = frame;
        ASSERT_TRUE(frame->Create(
            NULL, "PEXA", WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
            CRect(0, 0, width, height), NULL, NULL, 0, NULL));
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
    }
    void TearDown() override
    {
        // Not the main window any more, so that its end posts no quit message.
        theTestApp.m_pMainWnd = NULL;
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow(); // the frame deletes itself
        theTestApp.m_socket.Close();
        theTestApp.m_theme.FreeAll();
    }
    CMainFrame* frame = nullptr;
};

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
    // The release timer fires: what waited is delivered.
    frame->SendMessage(WM_TIMER, FRAME_TIMER_RELEASE, 0);
    EXPECT_TRUE(socket.IsReceiveEnabled());
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nDispatched == 1; }));

    // Zero or a negative time changes nothing.
    frame->DelayMessages(0);
    frame->DelayMessages(-5);
    EXPECT_TRUE(socket.IsReceiveEnabled());
    socket.Close(); // the server sees the client go
}

namespace
{

void SavePicture(HWND hwnd, const std::string& name)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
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
    ReleaseDC(NULL, screen);
}

} // namespace

TEST_F(FrameWindowTest, SkinButtonsAndTablePaintInBothSizeClasses)
{
    struct Case
    {
        int w, h;
        const char* picture;
    } cases[] = {{1024, 743, "frame_1024x743.bmp"}, {1280, 1024, "frame_1280x1024.bmp"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.picture);
        ASSERT_NO_FATAL_FAILURE(Open(k.w, k.h));
        CRect client;
        frame->GetClientRect(&client);
        EXPECT_EQ(client.Width(), std::min(k.w, GetSystemMetrics(SM_CXSCREEN)));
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
                // Each visible button sits where the theme puts it.
                CRect r;
                b->GetWindowRect(&r);
                frame->ScreenToClient(&r);
                EXPECT_EQ(r.left, theTestApp.m_theme.m_rcMainButton[i].left) << i;
                EXPECT_EQ(r.top, theTestApp.m_theme.m_rcMainButton[i].top) << i;
            }
        }
        EXPECT_EQ(children, 16);
        EXPECT_EQ(visible, 12); // buttons 0-3 wait for the game
        PumpUntil([] { return false; }, 300);
        SavePicture(frame->m_hWnd, k.picture);


        // The table is painted: the middle of the felt is not the plain fill colour, and the
        // window is not one colour.
        HDC dc = ::GetDC(frame->m_hWnd);
        COLORREF middle = GetPixel(dc, client.Width() / 2, client.Height() / 2);
        COLORREF corner = GetPixel(dc, 2, 2);
        ::ReleaseDC(frame->m_hWnd, dc);
        EXPECT_NE(middle, RGB(24, 80, 48));
        EXPECT_NE(middle, corner);
        theTestApp.m_pMainWnd = NULL;
        frame->DestroyWindow();
        frame = nullptr;
        theTestApp.m_theme.FreeAll();
    }
}

TEST_F(FrameWindowTest, AnotherThreadsSendLeavesFromTheGuiThreadAndPointersComeOnlyFromUs)
{
    ScriptedServer server(
        [](ServerConn& c)
        {
            WireMsg m;
            while (c.ReadMessage(&m))
            {
            }
        });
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
    EXPECT_TRUE(PumpUntil([&] { return server.transcript().size() >= 3; }));
    std::vector<WireMsg> got = server.transcript();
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
