// Connecting through SOCKS4/4a/5, HTTP CONNECT and the HTTP tunnel, the connect errors and
// the port-mapping header, against fake proxies that log the exact bytes.
#include <winsock2.h>

#include "FakeProxies.h"
#include "NetTestSupport.h"
#include "net/HMHttpTunnel.h"
#include "net/RegRead.h"

#include <string.h>

#include <thread>
#include <vector>

namespace
{

std::string LocalUser()
{
    char user[256] = "";
    DWORD n = sizeof(user);
    GetUserNameA(user, &n);
    return user;
}

std::string PortBytes(USHORT p)
{
    return std::string(1, (char)(p >> 8)) + std::string(1, (char)(p & 0xFF));
}

// The platform's settings of an HTTP CONNECT proxy on 127.0.0.1.
void UseHttpConnectProxy(RegistryScope& reg, USHORT port)
{
    reg.Dword(kRegProxyKey, "ProxyEnable", 1);
    reg.Dword(kRegProxyKey, "SocksVersion", 1);
    reg.Dword(kRegProxyKey, "HttpProxyType", 2);
    reg.String(kRegProxyKey, "TransServer", "127.0.0.1");
    reg.Dword(kRegProxyKey, "TransServerPort", 9);
    reg.String(kRegProxyKey, "HttpProxyServer", "127.0.0.1");
    reg.Dword(kRegProxyKey, "HttpProxyPort", port);
}

// The scripted game server for a route test: the client's first message must be 0x201.
ScriptedServer* KeepAliveServer(std::vector<DWORD>* firstIds = nullptr)
{
    return new ScriptedServer(
        [firstIds](ServerConn& c)
        {
            c.Send(0xB001, "via");
            WireMsg m;
            while (c.ReadMessage(&m))
            {
                if (firstIds)
                    firstIds->push_back(m.id);
                if (m.id == 0x201)
                    break;
            }
            c.WaitSignal(1);
        });
}

class ProxyTest : public NetTest
{
protected:
    // Connects, checks the route carries messages both ways.
    void ExpectWorkingRoute(ScriptedServer& server, const char* host, UINT port)
    {
        ASSERT_TRUE(sock.Connect(host, port, TRUE))
            << (BoxRecorder::boxes.empty() ? 0 : BoxRecorder::boxes[0].id);
        ASSERT_TRUE(PumpUntil([&] { return !frame.messages.empty(); }));
        EXPECT_EQ(frame.messages[0].body, "via");
        EXPECT_TRUE(sock.SendKeepAlive());
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                std::vector<WireMsg> t = server.transcript();
                return !t.empty() && t.back().id == 0x201;
            }));
        server.Signal(1);
    }
    RegistryScope reg;
};

} // namespace

TEST_F(ProxyTest, Socks4And4aRequestsAreExact)
{
    struct Case
    {
        const char* host;
        bool name;
    } cases[] = {{"127.0.0.1", false}, {"game.test", true}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.host);
        frame.messages.clear();
        std::unique_ptr<ScriptedServer> server(KeepAliveServer());
        FakeProxy proxy(FakeProxy::Socks4, server->port());
        proxy.grant = 0x5A;
        reg.Dword(kRegProxyKey, "ProxyEnable", 1);
        reg.String(kRegProxyKey, "SocksServer", "127.0.0.1");
        reg.Dword(kRegProxyKey, "SocksPort", proxy.port());
        reg.Dword(kRegProxyKey, "SocksVersion", 4);
        sock.Init();
        ExpectWorkingRoute(*server, k.host, server->port());
        std::string want =
            std::string("\x04\x01", 2) + PortBytes(server->port()) +
            (k.name ? std::string("\0\0\0\x01", 4) : std::string("\x7F\0\0\x01", 4)) + LocalUser() +
            std::string(1, '\0') + (k.name ? std::string("game.test") + '\0' : "");
        ASSERT_EQ(proxy.exchanges().size(), 1u);
        EXPECT_EQ(proxy.exchanges()[0], want);
        sock.Close();
    }
}

TEST_F(ProxyTest, Socks5ExchangesWithAndWithoutPasswordAndAnyReplyAddress)
{
    struct Case
    {
        BYTE method;
        BYTE replyType;
        std::string auth;
    } cases[] = {
        {0, 4, ""}, // method 0 skips the password; an IPv6 reply address
        {2, 3, std::string("\x01\x04user\x06secret", 13)}, // user and password; a name reply
        {2, 1, std::string("\x01\x04user\x06secret", 13)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE((int)k.replyType);
        frame.messages.clear();
        std::unique_ptr<ScriptedServer> server(KeepAliveServer());
        FakeProxy proxy(FakeProxy::Socks5, server->port());
        proxy.method = k.method;
        proxy.replyType = k.replyType;
        reg.Dword(kRegProxyKey, "ProxyEnable", 1);
        reg.String(kRegProxyKey, "SocksServer", "127.0.0.1");
        reg.Dword(kRegProxyKey, "SocksPort", proxy.port());
        reg.Dword(kRegProxyKey, "SocksVersion", 5);
        reg.String(kRegProxyKey, "UserName", "user");
        reg.String(kRegProxyKey, "Password", "secret");
        sock.Init();
        ExpectWorkingRoute(*server, "127.0.0.1", server->port());
        std::string want = std::string("\x05\x02\x00\x02", 4) + k.auth +
                           std::string("\x05\x01\x00\x01\x7F\0\0\x01", 8) +
                           PortBytes(server->port());
        ASSERT_EQ(proxy.exchanges().size(), 1u);
        EXPECT_EQ(proxy.exchanges()[0], want);
        sock.Close();
    }
}

TEST_F(ProxyTest, HttpConnectWithBasicAuthorization)
{
    std::unique_ptr<ScriptedServer> server(KeepAliveServer());
    FakeProxy proxy(FakeProxy::HttpConnect, server->port());
    UseHttpConnectProxy(reg, proxy.port());
    reg.String(kRegProxyKey, "HttpProxyUser", "Aladdin");
    reg.String(kRegProxyKey, "HttpProxyPass", "open sesame");
    sock.Init();
    ExpectWorkingRoute(*server, "127.0.0.1", server->port());
    char want[300];
    snprintf(want, sizeof(want),
             "CONNECT 127.0.0.1:%u HTTP/1.1\r\nContent-Type: text/html\r\nProxy-Connection: "
             "Keep-Alive\r\n"
             "Content-length: 0\r\nProxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n",
             server->port());
    ASSERT_EQ(proxy.exchanges().size(), 1u);
    EXPECT_EQ(proxy.exchanges()[0], want);
}

TEST(HttpTunnel, Base64PaddingAndCredentialRules)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {{"a:b", "YTpi"}, {"ab:c1", "YWI6YzE="}, {"user:pw", "dXNlcjpwdw=="}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CHMHttpTunnel::Base64(c.in), c.out);

    RegistryScope reg;
    reg.Dword(kRegProxyKey, "ProxyEnable", 1);
    reg.Dword(kRegProxyKey, "SocksVersion", 1);
    reg.Dword(kRegProxyKey, "HttpProxyType", 0);
    reg.String(kRegProxyKey, "TransServer", "127.0.0.1");
    reg.Dword(kRegProxyKey, "TransServerPort", 80);
    reg.String(kRegProxyKey, "HttpProxyUser", "user");
    reg.String(kRegProxyKey, "HttpProxyPass", "");
    CHMHttpTunnel t;
    BOOL use = FALSE;
    EXPECT_TRUE(t.IsConfigured(&use));
    EXPECT_TRUE(use);
    EXPECT_TRUE(t.GetAuthLine().empty()); // a user name without a password gives no line
}

// A CONNECT proxy that grants the pipe and then never reads: the writer must give up at the
// send deadline instead of looping for ever on the caller's thread.
TEST(HttpTunnel, PipeSendToAPeerThatStopsReadingFailsAtTheDeadline)
{
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, (sockaddr*)&addr, sizeof(addr)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    int len = sizeof(addr);
    getsockname(listener, (sockaddr*)&addr, &len);
    HANDLE release = CreateEventA(NULL, TRUE, FALSE, NULL);
    std::thread proxy(
        [&]
        {
            SOCKET c = accept(listener, NULL, NULL);
            std::string head;
            char ch;
            while (head.find("\r\n\r\n") == std::string::npos && recv(c, &ch, 1, 0) == 1)
                head += ch;
            const char reply[] = "HTTP/1.1 200 Connection established\r\n\r\n";
            send(c, reply, (int)sizeof(reply) - 1, 0);
            WaitForSingleObject(release, 60000);
            closesocket(c);
        });

    RegistryScope reg;
    UseHttpConnectProxy(reg, ntohs(addr.sin_port));
    CHMHttpTunnel tunnel;
    BOOL use = FALSE;
    ASSERT_TRUE(tunnel.IsConfigured(&use));
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(9);
    SOCKET pipe = tunnel.Connect(target);
    ASSERT_NE(pipe, INVALID_SOCKET);
    ASSERT_TRUE(tunnel.IsPipeMode());

    tunnel.m_nSendTimeout = 300;
    std::vector<char> chunk(1 << 20, 'x');
    int result = 0, chunks = 0;
    HANDLE finished = CreateEventA(NULL, TRUE, FALSE, NULL);
    std::thread writer(
        [&]
        {
            // Far more than the socket buffers hold, so the writer must meet the stall.
            while (chunks < 512 &&
                   (result = tunnel.Send(chunk.data(), (int)chunk.size(), 0)) != SOCKET_ERROR)
                ++chunks;
            SetEvent(finished);
        });
    DWORD waited = WaitForSingleObject(finished, 20000);
    SetEvent(release); // closing the proxy's end also frees a writer that never gave up
    writer.join();
    proxy.join();
    closesocket(listener);
    CloseHandle(finished);
    CloseHandle(release);
    EXPECT_EQ(waited, (DWORD)WAIT_OBJECT_0) << "the send did not end within 20 s";
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(tunnel.m_nLastError, (DWORD)WSAETIMEDOUT);
    EXPECT_LT(chunks, 512);
    tunnel.Close();
}

TEST_F(ProxyTest, TunnelGetAndPostCarryTheServerNumbersAndFollowThreeRedirects)
{
    std::unique_ptr<ScriptedServer> server(KeepAliveServer());
    FakeProxy tunnel(FakeProxy::Tunnel, server->port());
    tunnel.redirects = 3;
    reg.Dword(kRegProxyKey, "ProxyEnable", 1);
    reg.Dword(kRegProxyKey, "SocksVersion", 1);
    reg.Dword(kRegProxyKey, "HttpProxyType", 0);
    reg.String(kRegProxyKey, "TransServer", "127.0.0.1");
    reg.Dword(kRegProxyKey, "TransServerPort", tunnel.port());
    sock.Init();
    ExpectWorkingRoute(*server, "1.2.3.4", 4000);

    std::vector<std::string> ex = tunnel.exchanges();
    ASSERT_EQ(ex.size(), 5u); // four GETs (three redirected), one POST
    char host[32];
    snprintf(host, sizeof(host), "127.0.0.1:%u", tunnel.port());
    std::string get =
        std::string(
            "GET /default.asp?SERIALNO=&METHOD=CONNECT&USERID=&SERVERIP=67305985&SERVERPORT=40975 "
            "HTTP/1.0\r\n"
            "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: gzip, deflate\r\n"
            "USERAGENT: HMHTTPCLIENT\r\nCache-Control: no-cache, max-age=0\r\nHost: ") +
        host + "\r\nConnection: keep-alive\r\n";
    EXPECT_EQ(ex[0], get + "\r\n");
    EXPECT_EQ(ex[1], get + "Redirect-Route: r1\r\n\r\n");
    EXPECT_EQ(ex[3], get + "Redirect-Route: r3\r\n\r\n");
    EXPECT_EQ(
        ex[4],
        std::string("POST /default.asp HTTP/1.0\r\nUSERAGENT: HMHTTPCLIENT\r\nMETHOD: "
                    "SEND\r\nSERIALNO: 4242\r\nHost: ") +
            host +
            "\r\nContent-Length: 1073741824\r\nProxy-Connection: Keep-Alive\r\n"
            "Cache-Control: no-cache, max-age=0\r\nContent-Type: application/octet-stream\r\n\r\n");
}

TEST_F(ProxyTest, AFourthRedirectFailsTheConnect)
{
    ScriptedServer server([](ServerConn&) {});
    FakeProxy tunnel(FakeProxy::Tunnel, server.port());
    tunnel.redirects = 4;
    reg.Dword(kRegProxyKey, "ProxyEnable", 1);
    reg.Dword(kRegProxyKey, "SocksVersion", 1);
    reg.Dword(kRegProxyKey, "HttpProxyType", 0);
    reg.String(kRegProxyKey, "TransServer", "127.0.0.1");
    reg.Dword(kRegProxyKey, "TransServerPort", tunnel.port());
    sock.Init();
    EXPECT_FALSE(sock.Connect("1.2.3.4", 4000, TRUE));
    EXPECT_EQ(tunnel.exchanges().size(), 4u);
    EXPECT_FALSE(sock.IsOpen());
}

TEST_F(ProxyTest, ConnectErrorsShowTheirStrings)
{
    USHORT closedPort;
    SOCKET l = ListenLocal(&closedPort);
    closesocket(l); // nothing listens there now

    struct Case
    {
        const char* name;
        int socks;
        BYTE grant;
        bool closeEarly;
        const char* host;
        UINT box;
    } cases[] = {
        {"refused", 0, 0, false, "127.0.0.1", 29901},
        {"proxy unreachable", 5, 0, false, "127.0.0.1", 29904},
        {"proxy refuses", 4, 0x5B, false, "127.0.0.1", 29905},
        {"proxy closes", 5, 0, true, "127.0.0.1", 29905},
        {"host not found", 0, 0, false, "no-such-host.invalid", 29909},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        BoxRecorder::Reset();
        FakeProxy proxy(k.socks == 4 ? FakeProxy::Socks4 : FakeProxy::Socks5, closedPort);
        proxy.grant = k.grant;
        proxy.closeAfterGreeting = k.closeEarly;
        RegistryScope r;
        if (k.socks)
        {
            r.Dword(kRegProxyKey, "ProxyEnable", 1);
            r.String(kRegProxyKey, "SocksServer", "127.0.0.1");
            r.Dword(kRegProxyKey, "SocksPort", k.box == 29904 ? closedPort : proxy.port());
            r.Dword(kRegProxyKey, "SocksVersion", k.socks);
        }
        sock.Init();
        EXPECT_FALSE(sock.Connect(k.host, closedPort, TRUE));
        ASSERT_EQ(BoxRecorder::boxes.size(), 1u); // no waiting question first
        EXPECT_EQ(BoxRecorder::boxes[0].id, k.box);
        EXPECT_EQ(BoxRecorder::boxes[0].type, (UINT)MB_ICONEXCLAMATION);
    }
}

TEST_F(ProxyTest, PortMappingSendsItsHeaderFirst)
{
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    std::string share = std::string(tmp) + "pexa-net-share";
    CreateDirectoryA(share.c_str(), NULL);
    std::string lang = share + "\\LangRsc.ini";
    std::vector<DWORD> ids;
    std::unique_ptr<ScriptedServer> server(KeepAliveServer(&ids));
    char mapped[16];
    snprintf(mapped, sizeof(mapped), "%u", server->port());
    WritePrivateProfileStringA("P80Port", "4000", mapped, lang.c_str());
    reg.String(kRegShareKey, "Path", share.c_str());
    sock.Init();
    sock.SetP80Header(0, 0x77);
    ExpectWorkingRoute(*server, "127.0.0.1", 4000);
    std::vector<WireMsg> t = server->transcript();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0].raw, Frame(0x663, U32(4000) + U32(0x77)));
    EXPECT_EQ(t[1].id, 0x201u);
    DeleteFileA(lang.c_str());
    RemoveDirectoryA(share.c_str());
}

namespace
{
// reg.exe's exit status for a query of one HKEY_CURRENT_USER value from another process: 0
// when that process finds the value, 1 when not; -1 when it did not run.
int QueryInAnotherProcess(const char* key, const char* value)
{
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof(system));
    std::string exe = std::string(system) + "\\reg.exe";
    std::string line = "reg query \"HKCU\\" + std::string(key) + "\" /v " + value;
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(exe.c_str(), text.data(), NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL,
                        &si, &pi))
        return -1;
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (int)code;
}
} // namespace

// The proxy settings a test writes stay in its own process: the connect code here reads them,
// another program reading the prefix's registry at the same time finds none of them (so the
// suite's other programs, which connect too, run beside this one), and none is left after.
TEST(ProxySettings, WhatATestWritesStaysInItsOwnProcess)
{
    // Another process does see what is written to the prefix's own registry.
    const std::string probe = "Software\\PexaTests\\probe-" + std::to_string(GetCurrentProcessId());
    HKEY h;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, probe.c_str(), 0, NULL, 0,
                                             KEY_ALL_ACCESS, NULL, &h, NULL));
    DWORD one = 1;
    RegSetValueExA(h, "Seen", 0, REG_DWORD, (const BYTE*)&one, sizeof(one));
    RegCloseKey(h);
    EXPECT_EQ(0, QueryInAnotherProcess(probe.c_str(), "Seen"));
    RegDeleteKeyA(HKEY_CURRENT_USER, probe.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PexaTests");

    char server[64] = "";
    {
        RegistryScope reg;
        reg.String(kRegProxyKey, "SocksServer", "127.0.0.1");
        ASSERT_TRUE(RegGetString(kRegProxyKey, "SocksServer", server, sizeof(server)));
        EXPECT_STREQ("127.0.0.1", server);
        EXPECT_EQ(1, QueryInAnotherProcess(kRegProxyKey, "SocksServer"));
    }
    EXPECT_FALSE(RegGetString(kRegProxyKey, "SocksServer", server, sizeof(server)));
    EXPECT_EQ(1, QueryInAnotherProcess(kRegProxyKey, "SocksServer"));
}
