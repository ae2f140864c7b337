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

} // namespace

TEST(AsyncSocket, LoopbackPairNotifiesOnTheOwningThread)
{
    ASSERT_TRUE(AfxSocketInit());
    Events server, client;
    ASSERT_TRUE(server.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
    ASSERT_TRUE(server.Listen());
    sockaddr_in sa;
    int n = sizeof(sa);
    ASSERT_TRUE(server.GetSockName((SOCKADDR*)&sa, &n));
    ASSERT_TRUE(client.Create());
    if (!client.Connect("127.0.0.1", ntohs(sa.sin_port)))
        ASSERT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return server.accepted && !client.seen.empty(); }));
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
