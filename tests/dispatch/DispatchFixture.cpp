/*
 * Runs a real main frame in the test process, with its socket connected to a scripted server.
 * Messages built by Msg and MsgBytes reach the frame directly through Dispatch or over the
 * connection through SendFromServer, and TakeSent reads the frame's own messages back from the
 * server's transcript. SetUpTable and then StartHand bring the table to a dealt hand. The app
 * object, the boxes and the sounds are shared by the tests of the process, so SetUp clears or
 * resets what they depend on. The animation thread is stopped, so table animations move on when
 * RunAnimations ticks them.
 */
#include "DispatchFixture.h"

#include <mutex>

#include <string.h>

#include "afxwin.h"
#include "core/image/ImageDecode.h"
#include "core/data/HMFileUtil.h"
#include "net/FrameworkHelpers.h"
#include "net/LaunchInfo.h"
#include "shell/MahJongApp.h"
#include "shell/ResDll.h"
#include "shell/TestSeams.h"
#include "table/MahjongClient.h"
#include "table/TimerRecord.h"
#include "windows/ResultWnd.h"

static CMahJongApp theTestApp;

namespace dispatchtest
{

// Static because the hooks that fill these lists are lambdas without captures, which cannot reach
// a fixture object.
std::vector<std::string> DispatchFrameTest::boxes;
std::vector<SoundRequest> DispatchFrameTest::sounds;

namespace
{
// Must differ from every id the frame sends, or TakeSent would stop too early.
const DWORD kMarker = 0x7E7E;

std::string BinDir()
{
    char dir[MAX_PATH];
    GetModuleDir(dir);
    return dir;
}
} // namespace

Wire Msg(DWORD id, const std::vector<int32_t>& body, DWORD status)
{
    std::string bytes(body.size() * 4, '\0');
    if (!body.empty())
        memcpy(&bytes[0], body.data(), bytes.size());
    return MsgBytes(id, bytes, status);
}

// Lays out the id, the body length, the status for a reply only, then the body. A reply with 5
// body bytes takes 3 + 2 = 5 words, and its length word says 5, counting neither the status nor
// the padding.
Wire MsgBytes(DWORD id, const std::string& body, DWORD status)
{
    const bool reply = (id & MSG_REPLY_BIT) != 0;
    Wire w;
    w.words.push_back((int32_t)id);
    w.words.push_back((int32_t)body.size());
    if (reply)
        w.words.push_back((int32_t)status);
    const size_t at = w.words.size();
    // Rounds up to whole words: (5 + 3) / 4 = 2. The new words start as zeros, which makes the
    // padding.
    w.words.resize(at + (body.size() + 3) / 4, 0);
    if (!body.empty())
        memcpy(&w.words[at], body.data(), body.size());
    return w;
}

std::string UserRecord(const char* name, int chair, int status)
{
    std::string r(64, '\0');
    memcpy(&r[0], name, strlen(name));
    memcpy(&r[20], name, strlen(name));
    // The six words fill bytes 40 to 63, the end of the record. The name stands at 0 and again at
    // 20, so keep it under 20 characters for both copies to end in a null.
    int32_t words[6] = {chair, 0, 1000, 0, status, chair};
    memcpy(&r[40], words, sizeof words);
    return r;
}

std::vector<int32_t> RuleBody(int flags32, int cipher)
{
    std::vector<int32_t> b(46, 0);
    b[32] = flags32;
    b[37] = 1;
    b[45] = cipher;
    return b;
}

std::vector<int32_t> KeyTable()
{
    std::vector<int32_t> k(27);
    for (int i = 0; i < 27; ++i)
        k[i] = 12345678 + 7919 * i;
    // Replaces the formula's 12353597; the other entries keep the even step of 7919.
    k[1] = 8;
    return k;
}

void DispatchFrameTest::SetUpTestSuite()
{
    SetCurrentDirectoryA(BinDir().c_str());
    InitGamePaths("PEXA", 0, NULL);
    CHMSocket::SocketInit();
    HMODULE res = LoadResDll("PEXA", NULL);
    ASSERT_NE(res, (HMODULE)NULL);
    // Resource lookups go to this DLL from here on, so it must be set before a frame is created.
    AfxSetResourceHandle(res);
    // The avatar hosts need the avatar control: the stand-in registers itself.
    HMODULE avatar = LoadLibraryA((BinDir() + "\\HMAvatar.ocx").c_str());
    typedef HRESULT(STDAPICALLTYPE * RegisterFn)();
    RegisterFn reg =
        avatar ? reinterpret_cast<RegisterFn>(GetProcAddress(avatar, "DllRegisterServer")) : NULL;
    ASSERT_TRUE(reg != NULL && SUCCEEDED(reg()));
    // Every box is recorded and refused: nothing waits for a click.
    AfxSetMessageBoxHook(
        [](HWND, LPCTSTR text, LPCTSTR, UINT) -> int
        {
            // A std::string cannot be built from a null pointer, so a box without text is recorded
            // as empty.
            boxes.push_back(text ? text : "");
            return IDCANCEL;
        });
    // The game's own dialogs too: each shows, is recorded and is cancelled.
    SetGameDialogAnswer(IDCANCEL, [](const char* line) { boxes.push_back(line); });
    CMahJongClient::s_nDealStepMs = 0;
}

void DispatchFrameTest::SetUp()
{
    boxes.clear();
    memset(&g_LaunchInfo, 0, sizeof g_LaunchInfo);
    g_LaunchInfo.seat = 0;
    g_LaunchInfo.noStartSound = 1;
    theTestApp.m_bLookOn = FALSE;
    theTestApp.m_nUserCount = 4;
    theTestApp.m_settings.EnableAnimate = 0;
    theTestApp.m_settings.EnableSound = 1;
    {
        std::lock_guard<std::mutex> lock(outgoingLock);
        outgoing.clear();
    }
    // The callback uses this fixture's lock and queue, so the server must not outlive them.
    server.reset(new ScriptedServer(
        [this](ServerConn& c)
        {
            // Reads what the frame sends; what the test queues goes out between the reads.
            while (c.ReadFor(20) != ServerConn::Read::Closed)
            {
                std::string bytes;
                {
                    std::lock_guard<std::mutex> lock(outgoingLock);
                    // The swap empties the queue under the lock, and the send runs after the lock
                    // is released, so SendFromServer never waits for a socket write.
                    bytes.swap(outgoing);
                }
                if (!bytes.empty())
                    c.SendRaw(bytes);
            }
        }));
    ASSERT_TRUE(theTestApp.m_theme.LoadTheme(NULL, 1024, 743));
    frame = new CMainFrame;
    theTestApp.m_pMainWnd = frame;
    ASSERT_TRUE(frame->Create(
        NULL, "PEXA", WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
        CRect(0, 0, 1024, 743), NULL, NULL, 0, NULL));
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    frame->m_tableView.StopAnimThread();
    // Pauses (the ready declaration's, the send retries') take no time here.
    frame->m_pfnSleep = [](DWORD) {};
    // Sounds are recorded, never played: no sound player starts under the tests.
    sounds.clear();
    frame->m_pfnForeground = [] { return TRUE; };
    // Copies the request, so the list does not depend on the caller's object.
    frame->m_pfnSoundSink = [](const SoundRequest* r)
    {
        sounds.push_back(*r);
        return TRUE;
    };
    // Connects last, when the server exists and the frame has its hooks.
    ASSERT_TRUE(theTestApp.m_socket.Connect("127.0.0.1", server->port(), FALSE));
    // A new server starts a new transcript, so reading begins at its first entry.
    taken = 0;
}

void DispatchFrameTest::SendFromServer(const std::vector<Wire>& messages)
{
    std::string bytes;
    for (const Wire& m : messages)
        bytes.append(reinterpret_cast<const char*>(m.words.data()), m.words.size() * 4);
    // The whole batch is appended under one lock, so the server's swap takes all of it or none.
    std::lock_guard<std::mutex> lock(outgoingLock);
    outgoing += bytes;
}

void DispatchFrameTest::TearDown()
{
    // Cleared first, so the app holds no pointer to a frame that is being destroyed.
    theTestApp.m_pMainWnd = NULL;
    if (frame && ::IsWindow(frame->m_hWnd))
        frame->DestroyWindow(); // the frame deletes itself
    frame = nullptr;
    theTestApp.m_socket.Close();
    // Must happen here: the server is declared before the queue and its lock, so left to member
    // destruction it would go after them while its callback still refers to both.
    server.reset();
    theTestApp.m_theme.FreeAll();
    theTestApp.m_bLookOn = FALSE;
    // A PostQuitMessage of a failed step would end the next test's pumping.
    MSG msg;
    while (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE))
    {
    }
}

// Sends a marker and pumps messages until the server has recorded it; what lies between the old
// position and the marker is the result. With taken at 3 and the marker at entry 5, entries 3 and
// 4 are looked at and taken becomes 6. Anything the frame sends during the wait comes after the
// marker and belongs to the next call.
std::vector<WireMsg> DispatchFrameTest::TakeSent()
{
    // The marker goes after everything the frame sent on the same connection.
    MessageHeader marker = {kMarker, 0, 0};
    EXPECT_TRUE(theTestApp.m_socket.SendPacket(&marker, NULL, 0));
    std::vector<WireMsg> all;
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            all = server->transcript();
            for (size_t i = taken; i < all.size(); ++i)
                if (all[i].id == kMarker)
                    return true;
            return false;
        }));
    std::vector<WireMsg> out;
    size_t i = taken;
    // Drops the keep-alives, id 0x201, whose number depends on timing.
    for (; i < all.size() && all[i].id != kMarker; ++i)
        if (all[i].id != 0x201)
            out.push_back(all[i]);
    taken = i + 1;
    return out;
}

std::vector<DWORD> DispatchFrameTest::TakeSentIds()
{
    std::vector<DWORD> ids;
    for (const WireMsg& m : TakeSent())
        ids.push_back(m.id);
    return ids;
}

void DispatchFrameTest::TickFrameTimer(UINT_PTR id)
{
    // Windows raises a period of 1 to USER_TIMER_MINIMUM, the same amount the loop below waits
    // for.
    ASSERT_TRUE(frame->SetTimer(id, 1, NULL));
    // One whole period behind: due whatever the record's tolerance for early ticks.
    const DWORD start = ::GetTickCount();
    while (CTimerRecord::Get().Behind(frame->m_hWnd, id) < USER_TIMER_MINIMUM)
    {
        // The unsigned difference stays right when the tick count wraps. A failure leaves only
        // this function; the calling test goes on.
        ASSERT_LT(::GetTickCount() - start, 10000u) << "timer " << id << " never came due";
        ::Sleep(2);
    }
    // SendMessage returns after the handler has run, so its effects can be checked at once. The
    // timer stays armed.
    frame->SendMessage(WM_TIMER, id, 0);
}

void DispatchFrameTest::SetUpTable(int cipher, int ruleFlags)
{
    Dispatch(Msg(0xB001, {1, 0, 4, 0x7F, 0, 2, 3, 1}));
    // Four leading bytes, the first holding the player count, then four records of 64 bytes: 260
    // bytes in all.
    std::string users(4, '\0');
    users[0] = 4;
    const char* names[4] = {"east", "south", "west", "north"};
    for (int c = 0; c < 4; ++c)
        users += UserRecord(names[c], c);
    Dispatch(MsgBytes(0xB066, users));
    Dispatch(Msg(0xB021, {16}));
    Dispatch(Msg(0xB002, RuleBody(ruleFlags, cipher)));
    Dispatch(Msg(0xB021, {0}));
}

void DispatchFrameTest::StartHand(const std::vector<int32_t>& myTiles)
{
    for (int c = 0; c < 4; ++c)
        Dispatch(Msg(0x8000B003, {c, c, 1, 0, 0, 0, 0, 0, 0, 0}, 1)); // voice word c
    Dispatch(Msg(0xB021, {2}));
    Dispatch(Msg(0xB005, {0, 1, 2, 3, 0, 0x0F0F0E08}));
    Dispatch(Msg(0xB006, {0}));
    // Seven leading words and the 27 keys make 34. The keys are added on every call, whatever
    // cipher the table was set up with.
    std::vector<int32_t> hand = {7, 0, 18, 18, 18, 18, 0};
    for (int32_t k : KeyTable())
        hand.push_back(k);
    Dispatch(Msg(0xB010, hand));
    // Plays out the new hand's animations before the deal arrives.
    RunAnimations();
    // The third word is the tile count and must match what follows: 14 tiles give 17 words.
    std::vector<int32_t> deal = {0, 7, (int32_t)myTiles.size()};
    deal.insert(deal.end(), myTiles.begin(), myTiles.end());
    Dispatch(Msg(0xB012, deal));
    if (CMahJongClient* game = frame->GetMahJongObj())
        game->WaitDeal();
    RunAnimations(); // the deal thread's answer is sent from the GUI thread
    Dispatch(Msg(0xB021, {3}));
    RunAnimations();
}

// Both loops are bounded, so an animation that never ends or a handler that keeps posting cannot
// hang a test. Reaching a bound is not reported, and entries or messages may then remain.
void DispatchFrameTest::RunAnimations()
{
    for (int ticks = 0; frame->m_tableView.GetCount() > 0 && ticks < 3000; ++ticks)
        frame->m_tableView.Tick(31);
    // Posted sounds, repaints and sends run.
    MSG msg;
    for (int i = 0; i < 200 && PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace dispatchtest

namespace dispatchtest
{

void DispatchFrameTest::SaveScreen(const char* name)
{
    // What the screen shows over the frame, as a PNG file in the test's folder. The table
    // is rendered here: its animation thread is stopped.
    frame->m_tableView.RenderLayers(LAYER_ALL, NULL);
    frame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (frame->m_pResultWnd && frame->m_pResultWnd->IsWindowVisible())
        frame->m_pResultWnd->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    MSG msg;
    // Lets pending paints run before the screen is copied.
    for (int i = 0; i < 500 && PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    RECT r;
    frame->GetWindowRect(&r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // Copies from the screen itself, so windows lying over the frame are in the picture too.
    // GetWindowRect gives screen coordinates, which fit this source directly.
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // The bitmap must leave the DC before it is written out and deleted; GDI does not delete a
    // bitmap that is still selected.
    SelectObject(mem, old);
    EXPECT_NE(0, WriteBmpToPNGFile(bitmap, (BinDir() + "\\" + name).c_str())) << name;
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
}

} // namespace dispatchtest
