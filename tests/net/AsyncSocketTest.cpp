// The afx socket layer: a loopback pair notifies on the thread that owns the objects, a
// closed object hears nothing more, and CSocket::Send writes every byte.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "afxsock.h"
#include "ScriptedServer.h"

namespace
{

struct Events : CAsyncSocket
{
    std::vector<std::string> seen;
    DWORD thread = 0;
    CAsyncSocket* accepted = nullptr;
    void Note(const char* what)
    {
        seen.push_back(what);
        thread = GetCurrentThreadId();
    }
    void OnAccept(int e) override
    {
        Note("accept");
        Events* s = new Events;
        if (e == 0 && Accept(*s))
            accepted = s;
        else
            delete s;
    }
    void OnConnect(int e) override { Note(e == 0 ? "connect" : "connect-failed"); }
    void OnReceive(int) override
    {
        char buf[64];
        int n = Receive(buf, sizeof(buf));
        if (n > 0)
            seen.push_back("data:" + std::string(buf, n));
    }
    void OnClose(int) override { Note("close"); }
};

// A listener on 127.0.0.1 and a client connected to it, both notified on this thread.
void ConnectPair(Events& server, Events& client)
{
    ASSERT_TRUE(AfxSocketInit());
    ASSERT_TRUE(server.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
    ASSERT_TRUE(server.Listen());
    sockaddr_in sa;
    int n = sizeof(sa);
    ASSERT_TRUE(server.GetSockName((SOCKADDR*)&sa, &n));
    ASSERT_TRUE(client.Create());
    if (!client.Connect("127.0.0.1", ntohs(sa.sin_port)))
        ASSERT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return server.accepted && !client.seen.empty(); }));
}

} // namespace

TEST(AsyncSocket, LoopbackPairNotifiesOnTheOwningThread)
{
    Events server, client;
    ConnectPair(server, client);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(client.seen[0], "connect");
    EXPECT_EQ(client.thread, GetCurrentThreadId());
    EXPECT_EQ(CAsyncSocket::FromHandle(client.m_hSocket), &client);

    Events* peer = static_cast<Events*>(server.accepted);
    ASSERT_EQ(peer->Send("hello", 5), 5);
    ASSERT_TRUE(PumpUntil([&] { return client.seen.size() >= 2; }));
    EXPECT_EQ(client.seen[1], "data:hello");

    // The peer's last bytes are read before its close is reported.
    peer->Send("bye", 3);
    peer->Close();
    ASSERT_TRUE(PumpUntil([&] { return client.seen.back() == "close"; }));
    EXPECT_EQ(client.seen[client.seen.size() - 2], "data:bye");
    delete peer;

    // A closed object is out of the map: late notifications find nobody.
    SOCKET h = client.m_hSocket;
    client.Close();
    EXPECT_EQ(CAsyncSocket::FromHandle(h), nullptr);
}

// Anyone can post to the notification window. Notices that the socket does not bear out (a
// close or a reset of a connection that is open, a read with an error the socket does not
// have, a failed connect of a connected socket), posted for every notification number the
// window takes, do nothing: the connection still reads, and the peer's real close is heard.
TEST(AsyncSocket, PostedNoticesTheSocketDoesNotBearOutDoNothing)
{
    Events server, client;
    ConnectPair(server, client);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(client.seen[0], "connect");
    Events* peer = static_cast<Events*>(server.accepted);

    HWND sink = FindWindowExA(HWND_MESSAGE, NULL, "PexaSocketSink", NULL);
    ASSERT_TRUE(sink != NULL);
    const LPARAM forged[] = {
        WSAMAKESELECTREPLY(FD_CLOSE, WSAECONNRESET),
        WSAMAKESELECTREPLY(FD_CLOSE, 0),
        WSAMAKESELECTREPLY(FD_READ, WSAECONNRESET),
        WSAMAKESELECTREPLY(FD_CONNECT, WSAECONNREFUSED),
    };
    auto runQueue = []
    {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
    };
    const UINT kFirst = WM_USER + 0x1000, kCount = 0x4000;
    for (LPARAM notice : forged)
    {
        for (UINT m = kFirst; m < kFirst + kCount; ++m)
        {
            PostMessageA(sink, m, (WPARAM)client.m_hSocket, notice);
            if ((m & 0x3FF) == 0x3FF) // run them as they come, as a queue that is read would
                runQueue();
        }
    }
    runQueue();
    EXPECT_EQ(client.seen, std::vector<std::string>{"connect"});

    ASSERT_EQ(peer->Send("after", 5), 5);
    ASSERT_TRUE(PumpUntil([&] { return client.seen.size() >= 2; }));
    EXPECT_EQ(client.seen[1], "data:after");
    peer->Close();
    delete peer;
    ASSERT_TRUE(PumpUntil([&] { return client.seen.back() == "close"; }));
    EXPECT_EQ(3u, client.seen.size());
    client.Close();
}

TEST(AsyncSocket, SocketSendWritesEveryByte)
{
    ASSERT_TRUE(AfxSocketInit());
    std::string big(4 << 20, 'x');
    for (size_t i = 0; i < big.size(); i += 4096)
        big[i] = (char)(i / 4096);
    std::string got;
    ScriptedServer server(
        [&](ServerConn& c)
        {
            std::string b(big.size(), '\0');
            if (c.ReadExact(&b[0], (int)b.size()))
                got = b;
        });
    CSocket s;
    ASSERT_TRUE(s.Create());
    if (!s.Connect("127.0.0.1", server.port()))
        ASSERT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    fd_set wr;
    FD_ZERO(&wr);
    FD_SET(s.m_hSocket, &wr);
    timeval tv = {10, 0};
    ASSERT_EQ(select(0, NULL, &wr, NULL, &tv), 1);
    EXPECT_EQ(s.Send(big.data(), (int)big.size()), (int)big.size());
    char b;
    EXPECT_EQ(s.Receive(&b, 1), SOCKET_ERROR); // nothing to read: returns at once
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return server.done(); }));
    EXPECT_TRUE(got == big);
}

namespace
{

// A listener on 127.0.0.1 that hands out connected pairs of plain handles.
struct Loopback
{
    USHORT port = 0;
    SOCKET listener;
    Loopback() { listener = ListenLocal(&port); }
    ~Loopback() { closesocket(listener); }
    // The client end and the accepted one.
    bool Pair(SOCKET* client, SOCKET* accepted)
    {
        *client = ConnectLocal(port);
        *accepted = *client == INVALID_SOCKET ? INVALID_SOCKET : accept(listener, NULL, NULL);
        return *accepted != INVALID_SOCKET;
    }
};

// Removes the thread's socket notices for `s` from the queue and keeps them until one reports
// `event` (false when none came within the guard).
bool HoldNotices(SOCKET s, long event, std::vector<MSG>* held)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 10000)
    {
        MSG m;
        if (!PeekMessageA(&m, NULL, WM_USER, 0x7FFF, PM_REMOVE))
        {
            Sleep(1);
            continue;
        }
        if ((SOCKET)m.wParam != s)
        {
            DispatchMessageA(&m);
            continue;
        }
        held->push_back(m);
        if (WSAGETSELECTEVENT(m.lParam) == event)
            return true;
    }
    return false;
}

} // namespace

// Notices still queued for a closed socket must not reach the next socket that is given the
// same handle value: the peer's close of the old connection would close the new one.
TEST(AsyncSocket, LateNoticesOfAClosedSocketMissTheNextOneWithItsHandle)
{
    ASSERT_TRUE(AfxSocketInit());
    Loopback net;
    SOCKET c1, p1;
    ASSERT_TRUE(net.Pair(&c1, &p1));
    Events first;
    ASSERT_TRUE(first.Attach(c1));
    closesocket(p1);
    std::vector<MSG> held; // what the queue still holds when the old socket is closed
    ASSERT_TRUE(HoldNotices(c1, FD_CLOSE, &held));
    first.Close();

    // The next handle takes the freed value.
    SOCKET c2 = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(c2, c1) << "handle values are expected to be reused at once";
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = inet_addr("127.0.0.1");
    sa.sin_port = htons(net.port);
    ASSERT_EQ(connect(c2, (sockaddr*)&sa, sizeof(sa)), 0);
    SOCKET p2 = accept(net.listener, NULL, NULL);
    Events second;
    ASSERT_TRUE(second.Attach(c2));
    for (const MSG& m : held)
        PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);

    send(p2, "hi", 2, 0);
    ASSERT_TRUE(PumpUntil([&] { return !second.seen.empty(); }));
    EXPECT_EQ(second.seen, std::vector<std::string>{"data:hi"});
    EXPECT_EQ(CAsyncSocket::FromHandle(c2), &second);
    second.Close();
    closesocket(p2);
}

// Bytes that arrived before the handle was attached are announced all the same.
TEST(AsyncSocket, DataThatCameBeforeTheAttachIsAnnounced)
{
    ASSERT_TRUE(AfxSocketInit());
    Loopback net;
    SOCKET c, p;
    ASSERT_TRUE(net.Pair(&c, &p));
    send(p, "early", 5, 0);
    fd_set rd;
    FD_ZERO(&rd);
    FD_SET(c, &rd);
    timeval tv = {10, 0};
    ASSERT_EQ(select(0, &rd, NULL, NULL, &tv), 1);
    Events late;
    ASSERT_TRUE(late.Attach(c));
    ASSERT_TRUE(PumpUntil([&] { return !late.seen.empty(); }));
    EXPECT_EQ(late.seen[0], "data:early");
    late.Close();
    closesocket(p);
}
