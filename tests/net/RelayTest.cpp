// The relay route decision: every numbered case with its log lines, the relay's SOCKS5
// exchange with the relay credentials, and the fall-back to the direct connection.
#include <winsock2.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "FakeProxies.h"
#include "NetTestSupport.h"
#include "net/RegRead.h"

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct RelayCase
{
    const char* name;
    bool otherProxy;
    bool port80;
    bool port80Ip;
    bool disabled;    // UseBrimNet = 0
    bool relayServes; // a relay line lists the game port
    bool listed;      // the game server is in the per-server list
    bool directFails;
    int relayState; // 0 works, 1 unreachable, 2 refuses
    bool gamePort80;
    DWORD wantCase;
    bool wantRelay;      // the connection runs through the relay
    const char* wantLog; // one of the lines the decision logs
};

} // namespace

class RelayTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        share = std::string(tmp) + "pexa-relay-share\\";
        CreateDirectoryA(share.c_str(), NULL);
    }
    void TearDown() override
    {
        DeleteFileA((share + "langrsc.ini").c_str());
        DeleteFileA((share + "BrimProxy.dat").c_str());
        DeleteFileA((share + "BrimProxy.log").c_str());
        RemoveDirectoryA(share.c_str());
        NetTest::TearDown();
    }
    std::string share;
};

TEST_F(RelayTest, EveryRouteCaseLogsItsDecisionAndConnects)
{
    const RelayCase cases[] = {
        {"other proxy", true, false, false, false, true, true, false, 0, false, 1, false,
         "[连接]当前使用了其它代理服务器，互联代理不启用。"},
        {"port 80 mode without address", false, true, false, false, true, true, false, 0, false, 2,
         false, "[连接]当前使用了破突防火墙功能，但配置中没有找到对应的互联代理IP地址"},
        {"port 80 mode, game port 80", false, true, true, false, true, true, false, 0, true, 3,
         true, "[连接]当前使用了破突防火墙功能，但GameList中配置还是使用了80端口"},
        {"port 80 mode, mapped port", false, true, true, false, true, true, false, 0, false, 4,
         true, "[连接]发送了P80服务使用的消息头"},
        {"relay disabled", false, false, false, true, true, true, false, 0, false, 5, false,
         "[连接]当前手动禁用了互联代理功能"},
        {"no relay for the port", false, false, false, false, false, true, false, 0, false, 6,
         false, "[连接]当前游戏没有配置支持互联代理"},
        {"server not listed, direct works", false, false, false, false, true, false, false, 0,
         false, 7, false, "[连接]直连方式连接成功 GSIP:127.0.0.1"},
        {"server not listed, direct fails", false, false, false, false, true, false, true, 0, false,
         8, true, "[连接]直连游戏服务器失败，使用互联代理再次尝试连接"},
        {"server listed", false, false, false, false, true, true, false, 0, false, 9, true,
         "[连接]Socket5代理协议发送成功"},
        {"relay unreachable", false, false, false, false, true, true, false, 1, false, 10, false,
         "[连接]连接互联代理服务器失败切回直连方式"},
        {"relay refuses", false, false, false, false, true, true, false, 2, false, 11, false,
         "[连接]Socket5代理协议发送失败切回直连方式"},
    };
    for (const RelayCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        BoxRecorder::Reset();
        std::unique_ptr<ScriptedServer> server(new ScriptedServer(
            [](ServerConn& c)
            {
                WireMsg m;
                while (c.ReadMessage(&m) && m.id != 0x201)
                {
                }
                c.WaitSignal(1);
            }));
        FakeProxy relay(FakeProxy::Socks5, server->port());
        relay.forwardToTarget = true;
        relay.method = 2;
        relay.grant = k.relayState == 2 ? 1 : 0;
        USHORT closedPort;
        closesocket(ListenLocal(&closedPort));
        // The game server's port as the client names it; direct connects reach the server
        // through the port mapping, or fail when the case wants that.
        UINT gamePort = k.gamePort80 ? 80 : 4000;
        std::string lang = share + "langrsc.ini", data = share + "BrimProxy.dat";
        DeleteFileA(lang.c_str());
        DeleteFileA(data.c_str());
        DeleteFileA((share + "BrimProxy.log").c_str());
        char buf[64];
        snprintf(buf, sizeof(buf), "%u", k.relayState == 1 ? closedPort : relay.port());
        WritePrivateProfileStringA("BrimProxy", "Port", buf, lang.c_str());
        snprintf(buf, sizeof(buf), "127.0.0.1;1234;%u", k.relayServes ? gamePort : 9999);
        WritePrivateProfileStringA("BrimProxy", "1", ";5000", lang.c_str()); // no address: skipped
        WritePrivateProfileStringA("BrimProxy", "2", buf, lang.c_str());
        WritePrivateProfileStringA("BrimProxy", "BrimUser", "ru", lang.c_str());
        WritePrivateProfileStringA("BrimProxy", "BrimPwd", "rp", lang.c_str());
        if (k.port80Ip)
            WritePrivateProfileStringA("BrimProxy", "80PortIP", "127.0.0.1", lang.c_str());
        snprintf(buf, sizeof(buf), "%u", k.directFails ? closedPort : server->port());
        WritePrivateProfileStringA("P80Port", k.gamePort80 ? "80" : "4000", buf, lang.c_str());
        WritePrivateProfileStringA("Debug", "log", "1", data.c_str());
        RegistryScope reg;
        reg.String(kRegShareKey, "Path", share.c_str());
        reg.Dword(kRegShareKey, "Use80PortSvr", k.port80 ? 1 : 0);
        if (k.otherProxy)
            reg.Dword(kRegProxyKey, "ProxyEnable", 1);

        CMahJongSocket s; // reads the settings as it is built
        s.SetCallbacks(&BoxRecorder::Text, &BoxRecorder::Id);
        s.SetUseBrimNet(!k.disabled);
        if (k.listed)
            s.SetServerListed("127.0.0.1", gamePort, TRUE);

        EXPECT_TRUE(s.Connect("127.0.0.1", gamePort, TRUE));
        EXPECT_EQ(s.GetConnectCase(), k.wantCase);
        EXPECT_EQ(s.IsRelayInUse() != FALSE, k.wantRelay);
        EXPECT_TRUE(s.SendKeepAlive());
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                std::vector<WireMsg> t = server->transcript();
                return !t.empty() && t.back().id == 0x201;
            }));
        std::vector<WireMsg> t = server->transcript();
        bool header = t.size() > 1 && t[0].id == 0x663;
        EXPECT_EQ(header, k.wantCase != 3); // every route with a mapped port but the port-80 relay
        if (k.wantCase == 4)
        {
            EXPECT_EQ(t[0].raw, Frame(0x663, U32(gamePort) + U32(0)));
        }
        if (k.wantRelay)
        {
            ASSERT_FALSE(relay.exchanges().empty());
            snprintf(buf, sizeof(buf), "%u", gamePort);
            std::string want =
                std::string("\x05\x02\x00\x02\x01\x02ru\x02rp\x05\x01\x00\x01\x7F\0\0\x01", 19);
            UINT target =
                (k.wantCase == 3) ? server->port() : (k.directFails ? closedPort : server->port());
            want += std::string(1, (char)(target >> 8)) + std::string(1, (char)(target & 0xFF));
            EXPECT_EQ(relay.exchanges()[0], want);
        }
        server->Signal(1);
        s.Close();
        std::string log = ReadFile(share + "BrimProxy.log");
        EXPECT_NE(log.find(k.wantLog), std::string::npos) << log;
        EXPECT_EQ(log.find("rp"), std::string::npos); // no credentials in the relay log
        EXPECT_EQ(log.compare(0, 85, std::string(85, '-')), 0);
        EXPECT_TRUE(BoxRecorder::boxes.empty());
    }
}

TEST_F(RelayTest, MissingSwitchIsCreatedAndNamesAreScrambled)
{
    RegistryScope reg;
    reg.String(kRegShareKey, "Path", share.c_str());
    CMahJongSocket s;
    EXPECT_TRUE(s.GetUseBrimNet());
    std::string data = ReadFile(share + "BrimProxy.dat");
    std::string sec = s.DataName("Setting"), key = s.DataName("UseBrimNet");
    EXPECT_NE(sec, "Setting");
    EXPECT_EQ(sec.size(), 14u);
    EXPECT_NE(data.find("[" + sec + "]"), std::string::npos);
    EXPECT_NE(data.find(key + "=1"), std::string::npos);
    EXPECT_TRUE(s.SetServerListed("10.0.0.1", 4000, TRUE));
    EXPECT_TRUE(s.IsServerListed("10.0.0.1", 4000));
    EXPECT_TRUE(s.SetServerListed("10.0.0.1", 4000, FALSE));
    EXPECT_FALSE(s.IsServerListed("10.0.0.1", 4000));

    // RelayNameMask scrambles the names: "S" ^ 0x5A is 0x09, "S" ^ 17 is 0x42
    EXPECT_EQ("09", s.DataName("S"));
    LoadNetIni({{"RelayNameMask", "17"}});
    EXPECT_EQ("42", s.DataName("S"));
    GetNetSettings() = NetSettings();
}

TEST_F(RelayTest, SpeedComparisonRecordsTheFasterRouteAndReportsIt)
{
    std::vector<WireMsg> stats;
    ScriptedServer viaRelay(
        [&](ServerConn& c)
        {
            WireMsg m;
            while (c.ReadMessage(&m))
                if (m.id == 0x1A9)
                    break;
            c.WaitSignal(1);
        });
    ScriptedServer direct(
        [&](ServerConn& c)
        {
            for (int i = 0; i < 2; ++i)
            {
                WireMsg m = c.Expect(0x110);
                c.Send(0x110, m.body); // echo: the client measures the round trip
            }
            c.WaitClosed();
        });
    FakeProxy relay(FakeProxy::Socks5, viaRelay.port());
    relay.forwardToTarget = true;
    std::string lang = share + "langrsc.ini", data = share + "BrimProxy.dat";
    char buf[64];
    snprintf(buf, sizeof(buf), "%u", relay.port());
    WritePrivateProfileStringA("BrimProxy", "Port", buf, lang.c_str());
    WritePrivateProfileStringA("BrimProxy", "1", "127.0.0.1;4000", lang.c_str());
    snprintf(buf, sizeof(buf), "%u", direct.port());
    WritePrivateProfileStringA("P80Port", "4000", buf, lang.c_str());
    WritePrivateProfileStringA("Debug", "log", "1", data.c_str());
    WritePrivateProfileStringA("Debug", "gsavg", "2", data.c_str());
    RegistryScope reg;
    reg.String(kRegShareKey, "Path", share.c_str());

    CMahJongSocket s;
    s.SetCallbacks(&BoxRecorder::Text, &BoxRecorder::Id);
    s.SetServerListed("127.0.0.1", 4000, TRUE);
    ASSERT_TRUE(s.Connect("127.0.0.1", 4000, TRUE));
    ASSERT_TRUE(s.IsRelayInUse());
    s.SetSpeedParams(TRUE, 1, 2, 0, 5, 10);
    s.OnSpeedTick(); // measures the direct route
    for (int v : {9000, 9000, 9000, 9000, 9000})
        s.OnRoomSpeed(v); // the room reports the relay as slow
    EXPECT_EQ(s.GetRouteChoice(), 2u);
    EXPECT_FALSE(s.IsServerListed("127.0.0.1", 4000));
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            std::vector<WireMsg> t = viaRelay.transcript();
            return !t.empty() && t.back().id == 0x1A9;
        }));
    WireMsg st = viaRelay.transcript().back();
    EXPECT_EQ(st.length, 8u);
    EXPECT_EQ(ReadU32(st.body, 0) & 0xFFFF, 9000u); // the relay as the room sees it
    EXPECT_EQ(ReadU32(st.body, 4), 9u);             // the connect case
    viaRelay.Signal(1);
    s.Close();
    std::string log = ReadFile(share + "BrimProxy.log");
    EXPECT_NE(
        log.find(
            "[设置]测速参数：Valve=30, RoomAvgCnt=2, GSAvgCnt=2, GSTestTick=30, nSendStat=300"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("[切换]"), std::string::npos);

    std::vector<std::pair<int, DWORD>> samples = {{10, 1}, {50, 2}, {20, 3}, {30, 4}};
    EXPECT_EQ(s.AverageOf(samples), 25); // 50 and 10 left out
    samples.resize(2);
    EXPECT_EQ(s.AverageOf(samples), 30);
}
