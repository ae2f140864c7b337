// The socket core against the scripted server: framing, limits, compression, delivery
// switches, reply waits, the time-out question and the stream transforms.
#include <zlib.h>

#include "NetTestSupport.h"
#include "core/text/Tick.h"
#include "net/NetSettings.h"
#include "net/Sha256.h"

namespace
{

std::string Compressed(DWORD id, const std::string& payload)
{
    uLongf n = compressBound(payload.size());
    std::string z(n, '\0');
    compress2((Bytef*)&z[0], &n, (const Bytef*)payload.data(), payload.size(), 6);
    z.resize(n);
    return Frame(id | 0x40000000u, U32((DWORD)payload.size()) + z);
}

MessageHeader* NewMsg(DWORD id, const std::string& body)
{
    return AllocMessage(id, body.data(), (DWORD)body.size());
}

} // namespace

TEST_F(NetTest, CutsTheStreamBackIntoMessagesHoweverItArrives)
{
    std::string big(65536 - 8, 'x');
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.SendRaw(Frame(0x8000B003, "hello", 7), 1);          // a reply, one byte at a time
            c.SendRaw(Frame(0xB001, ""));                         // empty body
            c.SendRaw(Frame(0xB002, "ab") + Frame(0xB005, "cd")); // two in one write
            c.SendRaw(Compressed(0xB006, std::string(300, 'z') + "end")); // compressed body
            // A compressed body announcing more than it holds: as long as its expansion.
            std::string shorter = Compressed(0xB008, "abcdef");
            shorter.replace(8, 4, U32(7));
            c.SendRaw(shorter);
            c.SendRaw(Frame(0xB007, big)); // the largest whole message
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 7; }));
    server.Signal(1);

    struct Want
    {
        DWORD id;
        DWORD status;
        std::string body;
    } want[] = {{0x8000B003, 7, "hello"},
                {0xB001, 0, ""},
                {0xB002, 0, "ab"},
                {0xB005, 0, "cd"},
                {0xB006, 0, std::string(300, 'z') + "end"},
                {0xB008, 0, "abcdef"},
                {0xB007, 0, big}};
    for (size_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.messages[i].id, want[i].id);
        EXPECT_EQ(frame.messages[i].status, want[i].status);
        EXPECT_EQ(frame.messages[i].body, want[i].body);
    }
    EXPECT_TRUE(frame.closes.empty());
}

// Received messages may pass the 65,536 bytes that sends keep to, up to the setting.
TEST_F(NetTest, ReceivedMessagesLargerThanSendsArriveWhole)
{
    const std::string justOver(65537 - 8, 'f'), large(1024 * 1024, 'g');
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.SendRaw(Frame(0xB011, justOver));
            c.SendRaw(Frame(0xB012, large));
            c.SendRaw(Compressed(0xB013, large));
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 3; }));
    server.Signal(1);
    EXPECT_EQ(frame.messages[0].body, justOver);
    EXPECT_EQ(frame.messages[1].body, large);
    EXPECT_EQ(frame.messages[2].body, large);
    EXPECT_TRUE(frame.closes.empty());
    EXPECT_TRUE(sock.IsOpen());
}

namespace
{

// A server sends the bytes; the socket delivers nothing and closes the connection.
void ExpectRefusedAndClosed(CMahJongSocket& sock, FrameRecorder& frame, const std::string& bytes)
{
    frame.messages.clear();
    frame.closes.clear();
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.SendRaw(bytes);
            c.WaitClosed();
        });
    ASSERT_TRUE(sock.Connect("127.0.0.1", server.port(), TRUE));
    ASSERT_TRUE(PumpUntil([&] { return !frame.closes.empty(); }));
    EXPECT_TRUE(frame.messages.empty());
    EXPECT_FALSE(sock.IsOpen());
    PumpUntil([&] { return server.done(); });
}

} // namespace

TEST_F(NetTest, BadLengthsAndBadCompressedBodiesCloseTheConnection)
{
    const DWORD limit = 200000;
    LoadNetIni({{"MaxReceivedMessage", std::to_string(limit)}});
    ASSERT_EQ(limit, GetNetSettings().maxReceivedMessage);
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"length past the limit", U32(0xB001) + U32(limit - 7)},
        {"wrapping length", U32(0x8000B001) + U32(0xFFFFFFF8u) + U32(0)},
        {"compressed body shorter than 4", Frame(0x4000B001, "ab")},
        {"expansion past the limit", Frame(0x4000B001, U32(limit - 7) + std::string(20, 'q'))},
        {"not a compressed stream", Frame(0x4000B001, U32(10) + "garbage")},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ExpectRefusedAndClosed(sock, frame, k.bytes);
    }
}

// A compressed message announcing 0xFFFFFFF7 bytes: header + announced + 1 wraps to 0 in 32
// bits. Whatever bound the settings give, it is refused and the connection closed.
TEST_F(NetTest, CompressedMessageAnnouncingNearly4GiBIsRefusedAtEveryBound)
{
    struct Case
    {
        const char* name;
        const char* setting; // NULL: the field set directly
        DWORD field;
    } cases[] = {
        {"the largest bound the settings allow", "67108864", 0},
        {"-1 in the file", "-1", 0},
        {"0xFFFFFFFF in the field", NULL, 0xFFFFFFFFu},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        if (k.setting)
            LoadNetIni({{"MaxReceivedMessage", k.setting}});
        else
            GetNetSettings().maxReceivedMessage = k.field;
        ExpectRefusedAndClosed(sock, frame,
                               Frame(0x4000B001, U32(0xFFFFFFF7u) + std::string(64, 'q')));
    }
}

// A wait runs 30 s before the user is asked, or the time-out set on the socket.
TEST_F(NetTest, AWaitAsksAfterItsTimeOut)
{
    for (DWORD ms : {30000u, 3000u})
    {
        SCOPED_TRACE(ms);
        BoxRecorder::Reset();
        if (ms != 30000u)
            EXPECT_EQ(30u, sock.SetConnectTimeout(ms / 1000));
        ScriptedServer server(
            [&](ServerConn& c)
            {
                c.Expect(0x302);
                c.WaitClosed(); // never answers
            });
        ASSERT_TRUE(ConnectTo(sock, server));
        FakeTicks ticks(100);
        const DWORD start = FakeTicks::now;
        BoxRecorder::answers = {IDNO};
        MessageHeader* req = NewMsg(0x302, "");
        MessageHeader* reply = NULL;
        EXPECT_FALSE(sock.SendPacket(req, &reply, 0));
        FreeMessage(req);
        ASSERT_FALSE(BoxRecorder::boxes.empty());
        EXPECT_EQ(BoxRecorder::boxes[0].id, 29910u);
        const DWORD waited = BoxRecorder::boxes[0].tick - start;
        EXPECT_GE(waited, ms);
        EXPECT_LE(waited, ms + 1000);
        sock.Close();
        PumpUntil([&] { return server.done(); });
    }
}

TEST_F(NetTest, RefusalIdIsNeverExpanded)
{
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.SendRaw(Frame(0xFFFFFFFF, "plain", 3));
            c.WaitClosed();
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return !frame.messages.empty(); }));
    EXPECT_EQ(frame.messages[0].body, "plain");
}

TEST_F(NetTest, SendLimitIs65536BytesWithHeader)
{
    ScriptedServer server(
        [&](ServerConn& c)
        {
            WireMsg m = c.Expect(0x1001);
            if (m.raw.size() != 65536)
                c.Error("largest message cut");
            c.Expect(0x201); // the oversize one never came
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    MessageHeader* ok = NewMsg(0x1001, std::string(65528, 'a'));
    MessageHeader* tooBig = NewMsg(0x1002, std::string(65529, 'b'));
    EXPECT_TRUE(sock.SendPacket(ok, NULL, 0));
    EXPECT_FALSE(sock.SendPacket(tooBig, NULL, 0));
    EXPECT_TRUE(sock.SendKeepAlive());
    FreeMessage(ok);
    FreeMessage(tooBig);
    ASSERT_EQ(BoxRecorder::boxes.size(), 1u);
    EXPECT_EQ(BoxRecorder::boxes[0].id, 29674u);
    EXPECT_EQ(BoxRecorder::boxes[0].type, (UINT)MB_ICONINFORMATION);
    ASSERT_TRUE(PumpUntil([&] { return server.done(); }));
    EXPECT_TRUE(server.errors().empty()) << server.errors()[0];
}

TEST_F(NetTest, DeliveryOffKeepsMessagesInTheSocketUntilSwitchedOn)
{
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0xB010, "one");
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    sock.DisableReceive();
    ASSERT_TRUE(PumpUntil([&] { return sock.GetReadableCount() >= 11; }));
    for (int i = 0; i < 50; ++i)
        PumpUntil([] { return true; });
    EXPECT_TRUE(frame.messages.empty());
    EXPECT_FALSE(sock.IsReceiveEnabled());
    sock.EnableReceive();
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 1; }));
    EXPECT_EQ(frame.messages[0].body, "one");
    server.Signal(1);
}

// What has come of a message so far, and the size it will have, while the rest is on its way.
TEST_F(NetTest, TheMessageBeingAssembledTellsItsFillAndItsSize)
{
    const std::string whole = Frame(0x8000B012, "0123456789", 3);
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.SendRaw(whole.substr(0, 5));
            c.WaitSignal(1);
            c.SendRaw(whole.substr(5, 10));
            c.WaitSignal(2);
            c.SendRaw(whole.substr(15));
            c.WaitSignal(3);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    DWORD size = 99;
    ASSERT_TRUE(PumpUntil([&] { return sock.GetReceiveFill(&size) == 5; }));
    EXPECT_EQ(size, 0u); // the header's first 8 bytes are not all here
    server.Signal(1);
    ASSERT_TRUE(PumpUntil([&] { return sock.GetReceiveFill(&size) == 15; }));
    EXPECT_EQ(size, (DWORD)whole.size()); // 12-byte reply header and 10 body bytes
    EXPECT_TRUE(frame.messages.empty());
    server.Signal(2);
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 1; }));
    EXPECT_EQ(sock.GetReceiveFill(&size), 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(frame.messages[0].body, "0123456789");
    server.Signal(3);
}

// A reader that holds messages back after each one, as the table does during its
// animations: delivery goes off in the handler and comes on again later (here: from the
// message loop, between two messages of the queue).
struct PacedReader
{
    CMahJongSocket* socket = NULL;
    std::vector<std::string> bodies;
    std::vector<size_t> closedAfter; // messages handled when each close came
    void OnMessage(MessageHeader* msg)
    {
        bodies.emplace_back((const char*)MsgBody(msg), msg->length);
        socket->DisableReceive();
    }
    void OnClosed(DWORD) { closedAfter.push_back(bodies.size()); }
};

// The server sends its last messages and closes while the reader holds them back: every
// message is still read, in order, and the close is reported once, after the last of them.
TEST_F(NetTest, ACloseWhileMessagesAreHeldBackComesAfterThem)
{
    const char* kBodies[] = {"one", "two", "three", "four", "five"};
    ScriptedServer server(
        [&](ServerConn& c)
        {
            for (int i = 0; i < 5; ++i)
                c.Send(0xB010 + i, kBodies[i]);
        });
    PacedReader reader;
    reader.socket = &sock;
    sock.SetOwner(&reader);
    sock.SetHandler(HMSH_CLOSE, HMCodeThunk<PacedReader, &PacedReader::OnClosed>);
    sock.SetDefaultHandler(HMMessageThunk<PacedReader, &PacedReader::OnMessage>);
    ASSERT_TRUE(ConnectTo(sock, server));
    // Held back until the server has closed.
    auto release = [&]
    {
        if (server.done() && !sock.IsReceiveEnabled())
            sock.EnableReceive();
    };
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            release();
            return !reader.closedAfter.empty();
        },
        10000))
        << reader.bodies.size() << " messages read";
    for (int i = 0; i < 50; ++i)
        PumpUntil(
            [&]
            {
                release();
                return true;
            });
    ASSERT_EQ(reader.bodies.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reader.bodies[i], kBodies[i]);
    EXPECT_EQ(reader.closedAfter, std::vector<size_t>{5});
    EXPECT_FALSE(sock.IsOpen());
    ASSERT_FALSE(BoxRecorder::boxes.empty());
    EXPECT_EQ(BoxRecorder::boxes.back().id, 29900u); // the connection was closed
}

// Anyone can post a close notice to the socket's window. While bytes of the server wait in
// front of whatever follows them, with reading on, the notice's word (a graceful close or a
// reset) closes nothing: what waits is read, and the connection stays until the server ends it.
TEST_F(NetTest, APostedCloseWhileBytesWaitClosesNothing)
{
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0xB010, "one");
            c.WaitSignal(1);
            c.Send(0xB011, "two");
            c.WaitSignal(2);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(sock.IsReceiveEnabled());
    HWND sink = FindWindowExA(HWND_MESSAGE, NULL, "PexaSocketSink", NULL);
    ASSERT_TRUE(sink != NULL);
    // The socket's own notices for the bytes are kept back, so the forged ones come first.
    std::vector<MSG> held;
    const DWORD start = GetTickCount();
    while (sock.GetReadableCount() < 11 && GetTickCount() - start < 10000)
        Sleep(1);
    ASSERT_GE(sock.GetReadableCount(), 11u);
    UINT number = 0;
    MSG m;
    while (PeekMessageA(&m, sink, 0, 0, PM_REMOVE))
    {
        if ((SOCKET)m.wParam == sock.m_hSocket)
            number = m.message;
        held.push_back(m);
    }
    ASSERT_NE(number, 0u) << "no read notice for the bytes";
    for (int code : {0, (int)WSAECONNRESET})
    {
        PostMessageA(sink, number, (WPARAM)sock.m_hSocket, WSAMAKESELECTREPLY(FD_CLOSE, code));
        ASSERT_TRUE(PeekMessageA(&m, sink, 0, 0, PM_REMOVE));
        DispatchMessageA(&m);
        EXPECT_TRUE(sock.IsOpen()) << "closed by a posted close, code " << code;
        while (PeekMessageA(&m, sink, 0, 0, PM_REMOVE)) // what the socket asked for since
            held.push_back(m);
    }
    for (const MSG& h : held)
        PostMessageA(h.hwnd, h.message, h.wParam, h.lParam);
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 1; }));
    EXPECT_EQ(frame.messages[0].body, "one");
    server.Signal(1);
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 2; }));
    EXPECT_EQ(frame.messages[1].body, "two");
    EXPECT_TRUE(sock.IsOpen());
    EXPECT_TRUE(BoxRecorder::boxes.empty());
    server.Signal(2);
}

// A reader whose every message costs a little work, as the table's handlers do.
struct BusyReader
{
    std::vector<DWORD> ids;
    std::vector<size_t> closedAfter;
    void OnMessage(MessageHeader* msg)
    {
        ids.push_back(msg->id);
        ::Sleep(1);
    }
    void OnClosed(DWORD) { closedAfter.push_back(ids.size()); }
};

BusyReader* g_busy;
std::vector<size_t> g_ticksAt; // messages read at each tick of the thread's timer
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    g_ticksAt.push_back(g_busy->ids.size());
}

// A flood of tiny messages that came in one write, then the server's close: the thread's
// timers (the frame's keep-alive among them) keep running while the flood is read, every
// message is still read in order, and the close comes once, after the last of them.
TEST_F(NetTest, AFloodIsReadInBatchesThatLetTheTimersRun)
{
    const int kFlood = 2000;
    ScriptedServer server(
        [&](ServerConn& c)
        {
            std::string all;
            for (int i = 0; i < kFlood; ++i)
                all += Frame(0xB100 + (i % 7), "");
            c.SendRaw(all);
        });
    BusyReader reader;
    g_busy = &reader;
    g_ticksAt.clear();
    sock.SetOwner(&reader);
    sock.SetHandler(HMSH_CLOSE, HMCodeThunk<BusyReader, &BusyReader::OnClosed>);
    sock.SetDefaultHandler(HMMessageThunk<BusyReader, &BusyReader::OnMessage>);
    UINT_PTR timer = ::SetTimer(NULL, 0, 50, CountTick);
    ASSERT_NE(timer, 0u);
    ASSERT_TRUE(ConnectTo(sock, server));
    bool done = PumpUntil([&] { return !reader.closedAfter.empty(); }, 60000);
    ::KillTimer(NULL, timer);
    ASSERT_TRUE(done) << reader.ids.size() << " messages read";
    ASSERT_EQ(reader.ids.size(), (size_t)kFlood);
    for (int i = 0; i < kFlood; ++i)
        ASSERT_EQ(reader.ids[i], 0xB100u + (i % 7)) << i;
    EXPECT_EQ(reader.closedAfter, std::vector<size_t>{(size_t)kFlood});
    // Ticks came while the flood was being read, not only after it.
    size_t during = 0;
    for (size_t at : g_ticksAt)
        during += at > 0 && at < (size_t)kFlood;
    EXPECT_GE(during, 3u) << g_ticksAt.size() << " ticks in all";
}

TEST_F(NetTest, ReplyWaitsTakeTheirReplyOrOnlyNoteIt)
{
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Expect(0x300);
            c.Send(0x80000300, "taken", 1);
            c.Expect(0x301);
            c.Send(0x80000301, "seen", 1);
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    MessageHeader* req = NewMsg(0x300, "q");
    MessageHeader* reply = NULL;
    ASSERT_TRUE(sock.SendPacket(req, &reply, 0));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->status, 1u);
    EXPECT_EQ(std::string((const char*)MsgBody(reply), reply->length), "taken");
    EXPECT_TRUE(frame.messages.empty()); // the wanted reply is not dispatched

    req->id = 0x301;
    EXPECT_TRUE(sock.SendPacket(req, HMS_WAIT_ONLY, 0));
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 1; }));
    EXPECT_EQ(frame.messages[0].id, 0x80000301u); // a wait-only reply still goes on
    FreeMessage(req);
    server.Signal(1);
}

TEST_F(NetTest, TimeOutQuestionYesWaitsAgainNoCloses)
{
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Expect(0x302);
            c.WaitClosed(); // never answers
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    sock.SetTimeoutMillis(3000);
    FakeTicks ticks(500);
    BoxRecorder::answers = {IDYES, IDNO};
    MessageHeader* req = NewMsg(0x302, "");
    MessageHeader* reply = NULL;
    EXPECT_FALSE(sock.SendPacket(req, &reply, 0));
    FreeMessage(req);
    ASSERT_EQ(BoxRecorder::boxes.size(), 3u); // asked twice, then told it timed out
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(BoxRecorder::boxes[i].id, 29910u);
        EXPECT_EQ(BoxRecorder::boxes[i].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
    }
    EXPECT_EQ(BoxRecorder::boxes[2].id, 29907u);
    EXPECT_EQ(sock.GetLastErrorCode(), (DWORD)HMS_ERR_NO_REPLY);
    EXPECT_FALSE(sock.IsOpen());
    EXPECT_EQ(frame.closes.size(), 1u);
}

// A quit posted while a request waits (the window closed from the task bar) ends the wait
// and stays in the queue for the application's loop: dispatched by the wait it would be
// lost, and the program would never end.
TEST_F(NetTest, AQuitDuringAWaitEndsItAndIsKeptForTheApplication)
{
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Expect(0x302);
            c.WaitClosed(); // never answers
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    PostQuitMessage(7);
    MessageHeader* req = NewMsg(0x302, "");
    MessageHeader* reply = NULL;
    EXPECT_FALSE(sock.SendPacket(req, &reply, 0));
    FreeMessage(req);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7, (int)msg.wParam);
    sock.Close();
}

TEST_F(NetTest, AllowListedStreamTransformsRunBothWays)
{
    // xor each byte of (buffer, count) with the low byte of *state.
#ifdef _WIN64
    // rcx buffer, edx count, r8 state
    const std::string code("\x41\x8A\x00\x85\xD2\x7E\x09\x30\x01\x48\xFF\xC1\xFF\xCA\x75\xF7\xC3",
                           17);
#else
    const std::string code(
        "\x8B\x4C\x24\x08\x8B\x54\x24\x04\x8B\x44\x24\x0C\x8A\x00\x85\xC9\x7E\x06"
        "\x30\x02\x42\x49\x75\xFA\xC3",
        25);
#endif
    CSha256 sha;
    sha.Update(code.data(), code.size());
    sha.Update(code.data(), code.size());
    LoadNetIni({{"TransformSHA256", "0123456789, " + sha.HexFinal()}}); // as the file gives it
    ASSERT_EQ(1u, GetNetSettings().allowedTransforms.size());

    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0x160, U32(0x5A) + U32(0x5A) + U32((DWORD)code.size()) +
                              U32((DWORD)code.size()) + code + code);
            c.xorSend = c.xorRecv = 0x5A;
            c.Send(0xB030, "secret");
            c.Expect(0x201);
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 1; }));
    EXPECT_EQ(frame.messages[0].id, 0xB030u);
    EXPECT_EQ(frame.messages[0].body, "secret");
    EXPECT_TRUE(sock.SendKeepAlive());
    ASSERT_TRUE(PumpUntil([&] { return !server.transcript().empty(); }));
    EXPECT_EQ(server.transcript()[0].id, 0x201u);
    EXPECT_TRUE(server.errors().empty());
    EXPECT_TRUE(frame.closes.empty());
    server.Signal(1);
}

TEST_F(NetTest, UnknownStreamTransformsCloseWithoutRunning)
{
    const std::string trap("\x0F\x0B\xC3", 3); // ud2: executing it would end the test program
    struct Case
    {
        const char* name;
        std::string body;
    } cases[] = {
        {"not allow-listed", U32(1) + U32(1) + U32(3) + U32(3) + trap + trap},
        {"lengths past the body", U32(1) + U32(1) + U32(3) + U32(300) + trap + trap},
        {"wrapping lengths", U32(1) + U32(1) + U32(0xFFFFFFFF) + U32(4) + trap + trap},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        frame.closes.clear();
        BoxRecorder::Reset();
        ScriptedServer server(
            [&](ServerConn& c)
            {
                c.Send(0x160, k.body);
                c.Send(0xB031, "after");
                c.WaitClosed();
            });
        ASSERT_TRUE(ConnectTo(sock, server));
        ASSERT_TRUE(PumpUntil([&] { return !frame.closes.empty(); }));
        EXPECT_FALSE(sock.IsOpen());
        // The path of a failed allocation: closed, no box.
        EXPECT_TRUE(BoxRecorder::boxes.empty());
        EXPECT_EQ(1u, frame.closes.size());
        PumpUntil([&] { return server.done(); });
    }
    for (const WireMsg& m : frame.messages)
        EXPECT_NE(m.id, 0xB031u);
}

TEST_F(NetTest, HandlersSeeNothingBeforeRegistrationAndCloseReasonsAfter)
{
    CMahJongSocket bare; // no frame registered yet
    bare.SetCallbacks(&BoxRecorder::Text, &BoxRecorder::Id);
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0xB001, "early");
            c.Send(0x22D, U32(0)); // consumed by the socket itself: marks "early" as handled
            c.WaitSignal(1);
            c.Send(0xB002, "late");
            c.Send(0x80000202, "bye", 1);
            c.WaitClosed();
        });
    ASSERT_TRUE(bare.Connect("127.0.0.1", server.port(), TRUE));
    ASSERT_TRUE(PumpUntil([&] { return !bare.m_bMayClose; }));
    frame.Register(bare);
    server.Signal(1);
    ASSERT_TRUE(PumpUntil([&] { return !frame.closes.empty(); }));
    ASSERT_GE(frame.messages.size(), 2u);
    EXPECT_EQ(frame.messages[0].body, "late"); // "early" was dropped
    EXPECT_EQ(frame.messages[1].id, 0x80000202u);
    EXPECT_EQ(frame.closes[0], (DWORD)HMS_CLOSE_LEAVE);
    ASSERT_FALSE(BoxRecorder::boxes.empty());
    EXPECT_EQ(BoxRecorder::boxes.back().text, FormatRes(29919, "bye"));
}

// The test's server waits for its client however late it comes: a program that starts slowly
// (the emulated Wine on a loaded machine takes longer than twenty seconds to reach its login)
// still finds the server listening and answering, never a backlog nobody reads.
TEST(ScriptedServerTest, AClientThatConnectsLateIsStillServed)
{
    WSADATA wsa;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &wsa));
    ScriptedServer server(
        [](ServerConn& c)
        {
            c.Expect(0x200);
            c.Send(0x80000200, "ok", 1);
        });
    Sleep(21000); // longer than the fixed wait the server once had
    SOCKET s = ConnectLocal(server.port());
    ASSERT_NE(s, INVALID_SOCKET);
    const std::string login = Frame(0x200, "alice");
    ASSERT_EQ((int)login.size(), send(s, login.data(), (int)login.size(), 0));
    DWORD reply[3] = {0, 0, 0};
    DWORD timeout = 10000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof timeout);
    int got = 0;
    while (got < (int)sizeof reply)
    {
        const int r = recv(s, (char*)reply + got, (int)sizeof reply - got, 0);
        if (r <= 0)
            break;
        got += r;
    }
    EXPECT_EQ((int)sizeof reply, got);
    EXPECT_EQ(0x80000200u, reply[0]);
    closesocket(s);
    EXPECT_EQ(1u, server.transcript().size());
    EXPECT_TRUE(server.errors().empty());
    WSACleanup();
}
