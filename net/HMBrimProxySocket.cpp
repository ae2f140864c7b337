/*
 * Chooses the route for each connection from the registry and two files in the shared folder, and
 * notes the branch taken in m_nConnectCase, which the speed comparison reads later. Connect makes
 * the decision, DirectConnect and RelayConnect carry it out, and RelayConnect falls back to
 * DirectConnect when the relay or its SOCKS5 exchange fails without a cancel. Init must come
 * first, since it sets the folder, the modes and the relay login; the constructor calls it. Close
 * and OnClose stop the speed thread and drop its samples before the base class closes.
 */
#include "net/HMBrimProxySocket.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "net/FrameworkHelpers.h"
#include "net/NetSettings.h"
#include "net/RegRead.h"

CHMBrimProxySocket::CHMBrimProxySocket()
    : m_bPort80Mode(FALSE), m_bOtherProxy(FALSE), m_nGamePort(0), m_nRelayPort(80),
      m_bRelayInUse(FALSE), m_pLog(NULL), m_bScrambled(TRUE), m_nConnectCase(0),
      m_bLastCancelled(FALSE), m_hSpeedStop(NULL), m_nRouteChoice(0), m_nRoomCounter(0),
      m_hSpeedWnd(NULL), m_nLastStatTime(0), m_bCompareAllowed(TRUE), m_nLastSample(0)
{
    // -1 marks the parameters as not set yet; OnRoomSpeed ignores reports while the threshold is
    // negative.
    for (int& v : m_Speed)
        v = -1;
    m_szGameHost[0] = m_szRelayAddr[0] = m_szRelayUser[0] = m_szRelayPassword[0] = 0;
    Init();
}

CHMBrimProxySocket::~CHMBrimProxySocket()
{
    // The thread posts to the speed window, so it ends before the window is destroyed. A
    // std::thread that is still joinable would also terminate the program when its member is
    // destroyed.
    StopSpeedThread();
    if (m_hSpeedWnd)
        DestroyWindow(m_hSpeedWnd);
    CHMSocket::Close();
    if (m_pLog)
        fclose(m_pLog);
    // Unlike a plain memset, this clearing is not optimised away just before the object's memory
    // is released.
    SecureZeroMemory(m_szRelayUser, sizeof(m_szRelayUser));
    SecureZeroMemory(m_szRelayPassword, sizeof(m_szRelayPassword));
}

std::string CHMBrimProxySocket::LangRscPath() const
{
    return m_strShare + "langrsc.ini";
}

std::string CHMBrimProxySocket::DataPath() const
{
    return m_strShare + "BrimProxy.dat";
}

void CHMBrimProxySocket::Init()
{
    // The folder is kept with a trailing backslash because LangRscPath and DataPath append bare
    // file names. An empty string means there is no platform folder, and several methods test for
    // that.
    char share[MAX_PATH] = "";
    RegGetString(kRegShareKey, "Path", share, sizeof(share));
    m_strShare = share;
    if (!m_strShare.empty() && m_strShare.back() != '\\')
        m_strShare += '\\';
    std::string lang = LangRscPath();
    m_nRelayPort = GetPrivateProfileIntA("BrimProxy", "Port", 80, lang.c_str());
    GetPrivateProfileStringA("BrimProxy", "BrimUser", "", m_szRelayUser, sizeof(m_szRelayUser),
                             lang.c_str());
    GetPrivateProfileStringA("BrimProxy", "BrimPwd", "", m_szRelayPassword,
                             sizeof(m_szRelayPassword), lang.c_str());
    DWORD v = 0;
    m_bPort80Mode = RegGetDword(kRegShareKey, "Use80PortSvr", &v) && v;
    v = 0;
    m_bOtherProxy = RegGetDword(kRegProxyKey, "ProxyEnable", &v) && v;
    std::string data = DataPath();
    // Init may run again on the same object, so an open log is closed before another is opened.
    if (m_pLog)
    {
        fclose(m_pLog);
        m_pLog = NULL;
    }
    if (!m_strShare.empty() && (int)GetPrivateProfileIntA("Debug", "log", 0, data.c_str()) > 0)
    {
        m_pLog = fopen((m_strShare + "BrimProxy.log").c_str(), "a");
        if (m_pLog)
        {
            fprintf(m_pLog, "%s\n", std::string(85, '-').c_str());
            fflush(m_pLog);
        }
    }
    m_bScrambled = GetPrivateProfileIntA("Debug", "Encrypt", 1, data.c_str()) != 0;
    SetTunnelAllowed(TRUE);
}

void CHMBrimProxySocket::RelayLog(const char* format, ...)
{
    if (m_pLog == NULL)
        return;
    char text[1024];
    // Text beyond 1023 bytes is cut. The process id goes into each line because the log is opened
    // for appending and several running clients may share it.
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
    time_t now = time(NULL);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%y/%m/%d %H:%M:%S", localtime(&now));
    fprintf(m_pLog, "%s %5d %s\n", stamp, (int)GetCurrentProcessId(), text);
    fflush(m_pLog);
}

// With scrambling on, each byte is XORed with the mask and written as two hex digits; were the
// mask 0x20, "A" (0x41) would become "61". Hex digits also keep characters such as "]" and "=" out
// of section and key names. Reading and writing must both go through here, or the entries are not
// found.
std::string CHMBrimProxySocket::DataName(LPCSTR plain) const
{
    if (!m_bScrambled)
        return plain;
    static const char hex[] = "0123456789ABCDEF";
    BYTE mask = GetNetSettings().relayNameMask;
    std::string out;
    for (const BYTE* p = (const BYTE*)plain; *p; ++p)
    {
        BYTE b = *p ^ mask;
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

BOOL CHMBrimProxySocket::GetUseBrimNet()
{
    if (m_strShare.empty())
        return TRUE; // no platform folder: nothing to read or create
    std::string data = DataPath();
    std::string sec = DataName("Setting"), key = DataName("UseBrimNet");
    char val[16];
    // The default "\x01" tells a missing key from an empty one. A missing key is written back as
    // "1"; after that only "0" switches the relay off, and an empty value counts as on.
    GetPrivateProfileStringA(sec.c_str(), key.c_str(), "\x01", val, sizeof(val), data.c_str());
    if (strcmp(val, "\x01") == 0)
    {
        WritePrivateProfileStringA(sec.c_str(), key.c_str(), "1", data.c_str());
        return TRUE;
    }
    return strcmp(val, "0") != 0;
}

BOOL CHMBrimProxySocket::SetUseBrimNet(BOOL on)
{
    return WritePrivateProfileStringA(DataName("Setting").c_str(), DataName("UseBrimNet").c_str(),
                                      on ? "1" : "0", DataPath().c_str());
}

BOOL CHMBrimProxySocket::IsServerListed(LPCSTR host, UINT port)
{
    if (m_strShare.empty())
        return FALSE;
    char sec[16], val[64];
    // The port names the section and the host names the key. The host is cut to 39 characters here
    // and in SetServerListed alike, so both reach the same entry.
    snprintf(sec, sizeof(sec), "%lu", (unsigned long)port);
    char h[40];
    lstrcpynA(h, host, sizeof(h));
    GetPrivateProfileStringA(DataName(sec).c_str(), DataName(h).c_str(), "", val, sizeof(val),
                             DataPath().c_str());
    return val[0] != 0;
}

BOOL CHMBrimProxySocket::SetServerListed(LPCSTR host, UINT port, BOOL listed)
{
    char sec[16];
    snprintf(sec, sizeof(sec), "%lu", (unsigned long)port);
    char h[40];
    lstrcpynA(h, host, sizeof(h));
    // A NULL value deletes the key, so an unlisted server leaves no entry behind and
    // IsServerListed reads an empty value.
    return WritePrivateProfileStringA(DataName(sec).c_str(), DataName(h).c_str(),
                                      listed ? "1" : NULL, DataPath().c_str());
}

BOOL CHMBrimProxySocket::FindRelay(UINT port)
{
    // Cleared first so that a failed search does not leave the relay of an earlier connection in
    // place.
    m_szRelayAddr[0] = 0;
    if (m_strShare.empty())
        return FALSE;
    std::string lang = LangRscPath();
    // In this mode one address serves all ports, and the numbered lines are not read.
    if (m_bPort80Mode)
    {
        GetPrivateProfileStringA("BrimProxy", "80PortIP", "", m_szRelayAddr, sizeof(m_szRelayAddr),
                                 lang.c_str());
        return m_szRelayAddr[0] != 0;
    }
    // Each numbered line holds a relay followed by the ports it serves: "relay;8000;8001" matches
    // 8000 and 8001. The first missing number ends the search, so the numbering must have no gaps.
    for (int i = 1; i <= 499; ++i)
    {
        char key[8], line[1025];
        snprintf(key, sizeof(key), "%d", i);
        GetPrivateProfileStringA("BrimProxy", key, "\x01", line, sizeof(line), lang.c_str());
        if (strcmp(line, "\x01") == 0)
            break;
        char* save = NULL;
        // strtok_r skips leading separators, so without this test a line beginning with ";" would
        // have its first port taken for the address.
        char* first = line[0] == ';' ? NULL : strtok_r(line, ";", &save);
        if (first == NULL || *first == 0)
            continue; // no relay address on this line
        for (char* item = strtok_r(NULL, ";", &save); item; item = strtok_r(NULL, ";", &save))
        {
            if ((UINT)atoi(item) == port)
            {
                lstrcpynA(m_szRelayAddr, first, sizeof(m_szRelayAddr));
                return TRUE;
            }
        }
    }
    return FALSE;
}

// The order of the tests sets their priority: another proxy, port-80 mode, the manual switch, a
// relay for the port, then the server's own entry. Cases 1 to 9 are set here before the attempt;
// RelayConnect replaces them with 10 or 11 when it falls back.
BOOL CHMBrimProxySocket::Connect(LPCSTR host, UINT port, BOOL showErrors)
{
    RelayLog("[连接]客户端创建连接，%s:%d", host, port);
    if (m_bOtherProxy)
    {
        RelayLog("[连接]当前使用了其它代理服务器，互联代理不启用。");
        m_nConnectCase = 1;
        return DirectConnect(host, port, showErrors);
    }
    RelayLog("[连接]当前没有使用其它代理服务器");
    if (m_bPort80Mode)
    {
        RelayLog("[连接]当前使用了突破防火墙功能，Port=%d", port);
        if (!FindRelay(port))
        {
            RelayLog("[连接]当前使用了破突防火墙功能，但配置中没有找到对应的互联代理IP地址");
            m_nConnectCase = 2;
            return DirectConnect(host, port, showErrors);
        }
        RelayLog("[连接]找到互联代理的IP地址：%s", m_szRelayAddr);
        if (port == 80)
        {
            RelayLog("[连接]当前使用了破突防火墙功能，但GameList中配置还是使用了80端口");
            m_nConnectCase = 3;
            return RelayConnect(host, port, showErrors, FALSE);
        }
        RelayLog("[连接]当前使用了破突防火墙功能，GameList已配置成使用P80服务, Port:%d", port);
        m_nConnectCase = 4;
        return RelayConnect(host, port, showErrors, TRUE);
    }
    RelayLog("[连接]当前没有使用突破防火墙功能");
    if (!GetUseBrimNet())
    {
        RelayLog("[连接]当前手动禁用了互联代理功能");
        m_nConnectCase = 5;
        return DirectConnect(host, port, showErrors);
    }
    RelayLog("[连接]当前没有手动禁用互联代理功能");
    if (!FindRelay(port))
    {
        RelayLog("[连接]当前游戏没有配置支持互联代理，%s:%d", host, port);
        m_nConnectCase = 6;
        return DirectConnect(host, port, showErrors);
    }
    RelayLog("[连接]当前游戏配置了支持互联代理");
    if (!IsServerListed(host, port))
    {
        RelayLog("[连接]游戏配置了支持互联代理，但此台游戏服务器不支持，%s:%d", host, port);
        m_nConnectCase = 7;
        // Errors stay hidden on this try because the relay attempt below may still succeed.
        if (DirectConnect(host, port, FALSE))
            return TRUE;
        // Close copies the cancel state into m_bLastCancelled. A cancelled attempt must end here,
        // while a plain failure goes on to the relay.
        if (m_bLastCancelled)
        {
            RelayLog("[连接]手动取消了与游戏服务器直连操作，%s:%d", host, port);
            return FALSE;
        }
        RelayLog("[连接]直连游戏服务器失败，使用互联代理再次尝试连接，%s:%d", host, port);
        // The cancel flag is reset so that the second attempt starts uncancelled.
        if (m_pCancelFlag)
            *m_pCancelFlag = 0;
        m_nConnectCase = 8;
        return RelayConnect(host, port, showErrors, TRUE);
    }
    RelayLog("[连接]此游戏服务器连接使用互联代理方式");
    m_nConnectCase = 9;
    return RelayConnect(host, port, showErrors, TRUE);
}

BOOL CHMBrimProxySocket::DirectConnect(LPCSTR host, UINT port, BOOL showErrors)
{
    // Host and port are remembered for the speed comparison, which measures and lists this same
    // server.
    lstrcpynA(m_szGameHost, host, sizeof(m_szGameHost));
    m_nGamePort = port;
    m_bRelayInUse = FALSE;
    RelayLog("[连接]当前使用直连方式连接 GSIP:%s:%d", host, port);
    // The qualified call reaches the base class; an unqualified one would come back to this
    // class's Connect and recurse.
    BOOL ok = CHMSocket::Connect(host, port, showErrors);
    RelayLog(ok ? "[连接]直连方式连接成功 GSIP:%s:%d" : "[连接]直连方式连接失败 GSIP:%s:%d", host,
             port);
    return ok;
}

BOOL CHMBrimProxySocket::RelayConnect(LPCSTR host, UINT port, BOOL showErrors, BOOL sendP80Header)
{
    lstrcpynA(m_szGameHost, host, sizeof(m_szGameHost));
    m_nGamePort = port;
    RelayLog("[连接]准备与互联代理进行连接 %s:%d", m_szRelayAddr, m_nRelayPort);
    SetP80Header(-1, 0);
    BOOL oldShow = m_bShowErrors;
    const DWORD oldTimeout = m_nTimeoutMs;
    SetTimeoutMillis(10000);
    // Undoes the temporary relay settings before going direct, so the caller's timeout and error
    // display apply to that attempt.
    auto fallBack = [&]()
    {
        if (m_pCancelFlag)
            *m_pCancelFlag = 0;
        SetP80Header(0, 0);
        SetTimeoutMillis(oldTimeout);
        m_bShowErrors = oldShow;
        return DirectConnect(host, port, showErrors);
    };
    if (!CHMSocket::Connect(m_szRelayAddr, m_nRelayPort, FALSE))
    {
        // After a cancel there is no fallback, since the direct route would connect against the
        // user's wish.
        if (m_bLastCancelled)
        {
            RelayLog("[连接]手动取消了与互联代理服务器连接操作，%s:%d", m_szRelayAddr,
                     m_nRelayPort);
            SetTimeoutMillis(oldTimeout);
            return FALSE;
        }
        m_nConnectCase = 10;
        RelayLog("[连接]连接互联代理服务器失败切回直连方式 %s:%d", m_szRelayAddr, m_nRelayPort);
        return fallBack();
    }
    RelayLog("[连接]互联代理服务器连接成功 %s:%d", m_szRelayAddr, m_nRelayPort);
    // Errors are hidden during the exchange because a failure here still leads to the direct
    // route.
    m_bShowErrors = FALSE;
    int mapped = GetP80Port(port);
    // A mapped port above 0 is requested from the relay in place of the game port; without a
    // mapping the game port itself is used.
    UINT target = mapped > 0 ? (UINT)mapped : port;
    BOOL exchanged = Socks5Exchange(host, target, m_szRelayUser, m_szRelayPassword);
    if (!exchanged)
    {
        // Read before closing, so that Close cannot change the answer.
        BOOL cancelled = m_bCancelled;
        CHMSocket::Close();
        if (cancelled)
        {
            RelayLog("[连接]手动取消了向互联代理服务发送Socket5消息操作，%s:%d", m_szRelayAddr,
                     m_nRelayPort);
            SetTimeoutMillis(oldTimeout);
            m_bShowErrors = oldShow;
            return FALSE;
        }
        m_nConnectCase = 11;
        RelayLog("[连接]Socket5代理协议发送失败切回直连方式 %s:%d", m_szRelayAddr, m_nRelayPort);
        return fallBack();
    }
    RelayLog("[连接]Socket5代理协议发送成功 %s:%d", m_szRelayAddr, m_nRelayPort);
    m_bShowErrors = oldShow;
    SetTimeoutMillis(oldTimeout);
    if (sendP80Header && mapped > 0)
    {
        // The relay was given the mapped port, so this message carries the real game port to the
        // far end. It is sent only when a mapping exists and the caller asked for it.
        DWORD body[2] = {port, 0};
        MessageHeader* m = AllocMessage(0x663, body, sizeof(body));
        if (m)
        {
            SendPacket(m, NULL, 0);
            FreeMessage(m);
        }
        RelayLog("[连接]发送了P80服务使用的消息头%d", port);
    }
    m_bRelayInUse = TRUE;
    RelayLog("[连接]当前使用互联代理连接 GSIP:%s:%d WPIP:%s:%d", m_szGameHost, m_nGamePort,
             m_szRelayAddr, m_nRelayPort);
    return TRUE;
}

void CHMBrimProxySocket::Close()
{
    StopSpeedThread();
    m_RoomSamples.clear();
    m_RouteSamples.clear();
    // Saved before the base class closes, as Connect and RelayConnect look at it after the attempt
    // has ended.
    m_bLastCancelled = m_bCancelled;
    CHMSocket::Close();
}

void CHMBrimProxySocket::OnClose(int nErrorCode)
{
    // A deferred close leaves the thread and the samples alone for now.
    if (DefersClose(nErrorCode))
        return;
    StopSpeedThread();
    m_RoomSamples.clear();
    m_RouteSamples.clear();
    CHMSocket::OnClose(nErrorCode);
    RelayLog("[连接]收到OnClose消息网络断开");
}
