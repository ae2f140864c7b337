// CHMSocket: connecting directly, through SOCKS4/4a/5 or the HTTP tunnel, the blocking
// exchange reads, the orderly shutdown and the connect error boxes.
#include "net/HMSocket.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/data/HMFileUtil.h"
#include "core/text/Log.h"
#include "core/text/Tick.h"
#include "net/FrameworkHelpers.h"
#include "net/RegRead.h"

namespace
{

// Opens the game connection and speaks the proxy dialogues that precede the game's own messages.
// Connect chooses the route on the GUI thread and hands a ConnectJob to a worker thread, then runs
// WaitStep in a loop until the job's state leaves 1. The finished socket is attached to the
// CHMSocket, after which a SOCKS handshake, where one is needed, runs on it through SendAll and
// ReceiveExact. Giving up goes through StopConnectWorker, which ends the worker and joins it.
// ShutdownSocket relies on the linger time that Connect sets.
WSADATA g_wsaData;

bool IsDotted(LPCSTR host)
{
    return host && *host && inet_addr(host) != INADDR_NONE;
}

} // namespace

// Shared by the GUI thread and one connect worker. The worker owns `sock` until it sets
// state 2; the GUI thread may close it earlier to abandon a hung attempt.
struct ConnectJob
{
    // Guards sock and abandoned on the non-tunnel route, where both threads may close the socket.
    std::mutex lock;
    SOCKET sock = INVALID_SOCKET;
    bool abandoned = false;
    // Written after sock or error, so a reader that sees 2 or 0 finds the matching field already
    // filled.
    std::atomic<int> state{1}; // 0 failed, 1 running, 2 connected
    std::atomic<int> error{0};
    std::string host;
    UINT port = 0;
    // Changes only the error reported when connect fails; host and port already name the SOCKS
    // server.
    bool proxy = false;
    bool tunnel = false;
    sockaddr_in target = {};
    // Borrowed: it points at the socket's own m_Tunnel, so the worker has to be joined before that
    // CHMSocket goes away.
    CHMHttpTunnel* tunnelObj = nullptr;
    // Must be joined before the job is destroyed, since destroying a joinable std::thread
    // terminates the program.
    std::thread worker;
};

const WSADATA& GetSocketLayerData()
{
    return g_wsaData;
}

BOOL CHMSocket::SocketInit()
{
    return AfxSocketInit(&g_wsaData);
}

DWORD ResolveHostAddress(LPCSTR host)
{
    if (host == NULL || *host == 0)
        return INADDR_NONE;
    unsigned long a = inet_addr(host);
    if (a != INADDR_NONE)
        return a;
    hostent* he = gethostbyname(host);
    if (he == NULL || he->h_addrtype != AF_INET || he->h_addr_list[0] == NULL)
        return INADDR_NONE;
    // Copied at once because the hostent belongs to WinSock and a later lookup on this thread may
    // overwrite it.
    memcpy(&a, he->h_addr_list[0], 4);
    return a;
}

// The connect worker's body.
void ConnectThreadProc(std::shared_ptr<ConnectJob> job)
{
    // A tunnel attempt has no raw socket to close from outside; StopConnectWorker ends it with
    // Abort instead.
    if (job->tunnel)
    {
        SOCKET s = job->tunnelObj->Connect(job->target);
        if (s != INVALID_SOCKET)
        {
            job->sock = s;
            job->state = 2;
        }
        else
        {
            // The fallback keeps a failed job from reporting error 0.
            job->error =
                job->tunnelObj->m_nLastError ? (int)job->tunnelObj->m_nLastError : WSAECONNREFUSED;
            job->state = 0;
        }
        return;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
    {
        job->error = WSAGetLastError();
        job->state = 0;
        return;
    }
    {
        std::lock_guard<std::mutex> g(job->lock);
        // The GUI thread gave up before sock was published, so it had nothing to close and the new
        // socket is closed here.
        if (job->abandoned)
        {
            closesocket(s);
            job->state = 0;
            return;
        }
        job->sock = s;
    }
    auto fail = [&](int e)
    {
        job->error = e;
        std::lock_guard<std::mutex> g(job->lock);
        // StopConnectWorker may have closed the socket already. Closing the same handle value
        // twice could hit an unrelated socket that has since been given that number.
        if (job->sock != INVALID_SOCKET)
        {
            closesocket(job->sock);
            job->sock = INVALID_SOCKET;
        }
        job->state = 0;
    };
    // Port 0 on any local address lets the system pick both.
    sockaddr_in any = {};
    any.sin_family = AF_INET;
    if (bind(s, (sockaddr*)&any, sizeof(any)) == SOCKET_ERROR)
    {
        fail(WSAGetLastError());
        return;
    }
    // The name is looked up on the worker, so the GUI thread keeps running during a slow lookup.
    DWORD a = inet_addr(job->host.c_str());
    if (a == INADDR_NONE)
    {
        hostent* he = gethostbyname(job->host.c_str());
        if (he == NULL || he->h_addrtype != AF_INET || he->h_addr_list[0] == NULL)
        {
            int e = WSAGetLastError();
            // A lookup that succeeds without an IPv4 address may leave no WinSock error behind.
            fail(e ? e : WSAHOST_NOT_FOUND);
            return;
        }
        memcpy(&a, he->h_addr_list[0], 4);
    }
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = a;
    to.sin_port = htons((u_short)job->port);
    // Blocks until the connection stands or fails, or until StopConnectWorker closes the socket.
    if (connect(s, (sockaddr*)&to, sizeof(to)) == SOCKET_ERROR)
    {
        int e = WSAGetLastError();
        fail(job->proxy ? HMS_ERR_SOCKS_UNREACHABLE : e);
        return;
    }
    job->state = 2;
}

// Abandons the running attempt and returns only once its worker has ended. The order matters: mark
// the job, break the blocking call, join, and only then look at what the worker left behind.
void CHMSocket::StopConnectWorker()
{
    std::shared_ptr<ConnectJob> job = m_pJob;
    if (!job)
        return;
    // Taken off the member first; the local shared_ptr keeps the job alive until the join is done.
    m_pJob.reset();
    {
        std::lock_guard<std::mutex> g(job->lock);
        job->abandoned = true;
        if (!job->tunnel && job->state == 1 && job->sock != INVALID_SOCKET)
        {
            closesocket(job->sock); // ends a blocking connect at once
            job->sock = INVALID_SOCKET;
        }
    }
    // Outside the lock, as the tunnel route does not use it.
    if (job->tunnel && job->state == 1)
        job->tunnelObj->Abort();
    // A name lookup is not ended by closing the socket, so the join can last as long as the lookup
    // does.
    if (job->worker.joinable())
        job->worker.join();
    // The worker may have connected just before it was abandoned. Nobody has attached that socket
    // yet, so it is closed here.
    if (job->state == 2 && job->sock != INVALID_SOCKET && !job->tunnel && job->sock != m_hSocket)
        closesocket(job->sock);
}

// Returns 1 when no attempt was running and 0 when one was stopped.
BOOL CHMSocket::CancelConnect()
{
    if (!m_pJob)
        return 1;
    StopConnectWorker();
    return 0;
}

void CHMSocket::LoadProxySettings()
{
    // Stays off unless the whole set of values below proves usable.
    m_bProxyEnabled = FALSE;
    HKEY h;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegProxyKey, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return;
    RegCloseKey(h);
    DWORD enable = 0, port = 0, version = 0;
    char server[40] = "";
    bool ok = RegGetDword(kRegProxyKey, "ProxyEnable", &enable) &&
              RegGetString(kRegProxyKey, "SocksServer", server, sizeof(server)) &&
              RegGetDword(kRegProxyKey, "SocksPort", &port) &&
              RegGetDword(kRegProxyKey, "SocksVersion", &version);
    // Version 1 passes this test, yet Connect treats it as no proxy and goes direct.
    if (!ok || enable == 0 || server[0] == 0 || port == 0 ||
        (version != 4 && version != 5 && version != 1))
    {
        m_szSocksServer[0] = 0;
        m_nSocksPort = m_nSocksVersion = 0;
        return;
    }
    lstrcpynA(m_szSocksServer, server, sizeof(m_szSocksServer));
    m_nSocksPort = port;
    m_nSocksVersion = version;
    // Optional: the results are not checked, and the proxy is enabled either way.
    RegGetString(kRegProxyKey, "UserName", m_szProxyUser, sizeof(m_szProxyUser));
    RegGetString(kRegProxyKey, "Password", m_szProxyPassword, sizeof(m_szProxyPassword));
    m_bProxyEnabled = TRUE;
}

BOOL CHMSocket::Connect(LPCSTR host, UINT port, BOOL showErrors)
{
    // The wait loop below can dispatch window messages, and one of them may call Connect again.
    if (m_bConnecting)
        return FALSE;
    Close();
    m_bConnecting = TRUE;
    m_nCloseReason = 0;
    LoadProxySettings();
    // Looked up only while still 0, so a port given through SetP80Header wins.
    if (m_nP80Port == 0)
        m_nP80Port = GetP80Port(port);

    BOOL tunnelUse = FALSE;
    // A configured tunnel that is not allowed also switches SOCKS off, which leaves the direct
    // route.
    if (m_Tunnel.IsConfigured(&tunnelUse) && tunnelUse)
    {
        if (m_bTunnelAllowed)
            m_bTunnelling = TRUE;
        else
            m_bProxyEnabled = FALSE;
    }
    // With game port 5000 mapped to 80, the connection goes to port 80 and message 0x663 below
    // carries 5000.
    UINT servicePort = m_nP80Port > 0 ? (UINT)m_nP80Port : port;

    auto job = std::make_shared<ConnectJob>();
    if (m_bTunnelling)
    {
        DWORD a = ResolveHostAddress(host);
        if (a == INADDR_NONE)
        {
            // This return comes before m_bShowErrors is changed, so it does not need finish, and
            // OnClose is not called.
            m_bTunnelling = FALSE;
            m_Tunnel.Close();
            m_bConnecting = FALSE;
            return FALSE;
        }
        job->tunnel = true;
        job->tunnelObj = &m_Tunnel;
        job->target.sin_family = AF_INET;
        job->target.sin_addr.s_addr = a;
        job->target.sin_port = htons((u_short)servicePort);
    }
    else if (m_bProxyEnabled && m_nSocksVersion != 1)
    {
        job->host = m_szSocksServer;
        job->port = m_nSocksPort;
        job->proxy = true;
    }
    else
    {
        job->host = host ? host : "";
        job->port = servicePort;
    }

    BOOL oldShow = m_bShowErrors;
    m_bShowErrors = showErrors;
    // The returns below go through here; otherwise the caller's error setting would stay replaced
    // and m_bConnecting would block later connects.
    auto finish = [&](BOOL result)
    {
        m_bShowErrors = oldShow;
        m_bConnecting = FALSE;
        return result;
    };

    m_pJob = job;
    // std::thread throws when the system cannot start a thread; that becomes an ordinary failed
    // connect.
    try
    {
        job->worker = std::thread(ConnectThreadProc, job);
    }
    catch (...)
    {
        m_pJob.reset();
        OnClose(m_nLastError);
        return finish(FALSE);
    }

    DWORD start = HMGetTickCount();
    while (job->state == 1)
    {
        if (!WaitStep(start, m_bPumpDuringWaits))
        {
            StopConnectWorker();
            OnClose(m_nLastError);
            return finish(FALSE);
        }
    }
    if (job->worker.joinable())
        job->worker.join();
    m_pJob.reset();
    if (job->state != 2)
    {
        m_nLastError = job->error;
        OnClose(m_nLastError);
        return finish(FALSE);
    }
    SOCKET s = job->sock;
    if (LOBYTE(GetSocketLayerData().wHighVersion) >= 2)
    {
        // Linger on, 5 seconds: the blocking close in ShutdownSocket then waits that long at most
        // for unsent data.
        linger lg = {1, 5};
        setsockopt(s, SOL_SOCKET, SO_LINGER, (const char*)&lg, sizeof(lg));
    }
    if (!Attach(s, FD_ALL_EVENTS_AFX))
    {
        // Read before closesocket, which may change the last error.
        int e = WSAGetLastError();
        if (!m_bTunnelling)
            closesocket(s);
        OnClose(e);
        return finish(FALSE);
    }
    if (!m_bTunnelling && m_bProxyEnabled && m_nSocksVersion != 1)
    {
        // The connection so far reaches only the proxy, so the real host and port are passed on
        // here.
        BOOL ok = m_nSocksVersion == 4 ? Socks4Handshake(host, port) : Socks5Handshake(host, port);
        if (!ok)
        {
            // A cancelled handshake keeps the error already recorded.
            if (!m_bCancelled)
                m_nLastError = HMS_ERR_PROXY_FAILED;
            OnClose(m_nLastError);
            return finish(FALSE);
        }
    }
    // Goes out before Connect returns, ahead of the caller's messages, because it names the game
    // port behind the mapped one.
    if (m_nP80Port > 0)
    {
        DWORD body[2] = {port, m_dwP80Value};
        MessageHeader* m = AllocMessage(0x663, body, sizeof(body));
        if (m)
        {
            SendPacket(m, NULL, 0);
            FreeMessage(m);
        }
    }
    return finish(TRUE);
}

// Reads exactly length bytes of a proxy reply, or returns FALSE. Reading by the message reader is
// switched off meanwhile, as it would take the proxy's bytes for game messages.
BOOL CHMSocket::ReceiveExact(void* buffer, int length, int flags)
{
    if (m_hSocket == INVALID_SOCKET)
        return FALSE;
    BOOL wasEnabled = m_bReceiveEnabled;
    BOOL wasPending = m_bDataPending;
    DisableReceive();
    // Paired with the decrement after the loop; leave the loop with break, not return, or the
    // count stays raised.
    ++m_nWaitsInProgress;
    DWORD start = HMGetTickCount();
    int got = 0;
    BOOL ok = TRUE;
    while (got < length)
    {
        // The wait pumps messages, and a handler run by them may have closed the socket.
        if (!WaitStep(start, TRUE) || m_hSocket == INVALID_SOCKET)
        {
            ok = FALSE;
            break;
        }
        int r = Receive((char*)buffer + got, length - got, flags);
        if (r == SOCKET_ERROR)
        {
            int e = WSAGetLastError();
            if (e == WSAEWOULDBLOCK || e == WSAEINPROGRESS)
                continue;
            m_nLastError = e;
            ok = FALSE;
            break;
        }
        if (r == 0)
        {
            // The proxy closed the connection: nothing more will come.
            m_nLastError = HMS_ERR_PROXY_FAILED;
            ok = FALSE;
            break;
        }
        got += r;
    }
    --m_nWaitsInProgress;
    // Back as it was. A read notification that came during the exchange was about the
    // exchange's own bytes: it must not make the message reader run now. Selecting the
    // events again raises a fresh notification when game data is waiting.
    m_bDataPending = wasPending;
    m_bReceiveEnabled = wasEnabled;
    if (wasEnabled && m_nPauseCount == 0 && m_hSocket != INVALID_SOCKET)
        AsyncSelect(FD_ALL_EVENTS_AFX);
    return ok;
}

BOOL CHMSocket::Socks4Handshake(LPCSTR host, UINT port)
{
    UINT p = m_nP80Port > 0 ? (UINT)m_nP80Port : port;
    std::string req;
    req += (char)4;
    req += (char)1;
    // High byte first: port 5000 is 0x1388 and goes out as 13 88.
    req += (char)((p >> 8) & 0xFF);
    req += (char)(p & 0xFF);
    bool dotted = IsDotted(host);
    DWORD a = dotted ? inet_addr(host) : htonl(1);
    req.append((const char*)&a, 4);
    char user[256] = "";
    DWORD n = sizeof(user);
    if (!GetUserNameA(user, &n))
        user[0] = 0;
    req += user;
    req += (char)0;
    if (!dotted)
    {
        req += host ? host : "";
        req += (char)0;
    }
    if (!SendAll(req.data(), (int)req.size()))
        return FALSE;
    BYTE reply[8];
    if (!ReceiveExact(reply, 8, 0))
        return FALSE;
    // 0x5A means the request was granted.
    return reply[1] == 0x5A;
}

BOOL CHMSocket::Socks5Handshake(LPCSTR host, UINT port)
{
    UINT p = m_nP80Port > 0 ? (UINT)m_nP80Port : port;
    return Socks5Exchange(host, p, m_szProxyUser, m_szProxyPassword);
}

BOOL CHMSocket::Socks5Exchange(LPCSTR host, UINT port, LPCSTR user, LPCSTR password)
{
    // Offers two methods: 0, no login, and 2, user name and password.
    static const BYTE greet[4] = {5, 2, 0, 2};
    if (!SendAll(greet, 4))
        return FALSE;
    BYTE r2[2];
    if (!ReceiveExact(r2, 2, 0))
        return FALSE;
    if (r2[1] == 2)
    {
        // The lengths travel in one byte each, hence the limit of 255.
        size_t ul = strlen(user), pl = strlen(password);
        if (ul > 255 || pl > 255)
            return FALSE;
        std::string auth;
        auth += (char)1;
        auth += (char)ul;
        auth += user;
        auth += (char)pl;
        auth += password;
        BOOL sent = SendAll(auth.data(), (int)auth.size());
        // Wiped before the result is tested, so the password is cleared after a failed send too.
        SecureZeroMemory(&auth[0], auth.size());
        if (!sent || !ReceiveExact(r2, 2, 0) || r2[1] != 0)
            return FALSE;
    }
    else if (r2[1] != 0)
    {
        return FALSE;
    }
    // The explicit length keeps the zero byte, at which a plain C string would end.
    std::string req("\x05\x01\x00", 3);
    if (IsDotted(host))
    {
        req += (char)1;
        DWORD a = inet_addr(host);
        req.append((const char*)&a, 4);
    }
    else
    {
        size_t hl = host ? strlen(host) : 0;
        if (hl > 255)
            return FALSE;
        req += (char)3;
        req += (char)hl;
        req.append(host ? host : "", hl);
    }
    req += (char)((port >> 8) & 0xFF);
    req += (char)(port & 0xFF);
    if (!SendAll(req.data(), (int)req.size()))
        return FALSE;
    // The reply: version, status, reserved, address type, then the address by its type.
    BYTE head[4];
    if (!ReceiveExact(head, 4, 0))
        return FALSE;
    int addrLen;
    if (head[3] == 1)
    {
        addrLen = 4;
    }
    else if (head[3] == 4)
    {
        addrLen = 16;
    }
    else if (head[3] == 3)
    {
        BYTE l;
        if (!ReceiveExact(&l, 1, 0))
            return FALSE;
        addrLen = l;
    }
    else
    {
        return FALSE;
    }
    // Room for the longest case, a 255-byte name and the 2-byte port, 257 in all.
    BYTE rest[258];
    if (!ReceiveExact(rest, addrLen + 2, 0))
        return FALSE;
    // Judged only after the whole reply is read, since bytes left over would be taken for the
    // start of the game stream.
    return head[1] == 0;
}

// Gives data already sent time to leave before the connection ends. Callers still run Close
// afterwards for the remaining state.
void CHMSocket::ShutdownSocket()
{
    if (LOBYTE(GetSocketLayerData().wHighVersion) < 2)
    {
        Sleep(2000);
        return;
    }
    if (m_bTunnelling || m_hSocket == INVALID_SOCKET)
        return;
    SOCKET s = Detach();
    u_long blocking = 0;
    // Only a blocking socket makes closesocket wait out the linger time.
    ioctlsocket(s, FIONBIO, &blocking);
    closesocket(s);
}

int GetP80Port(UINT port)
{
    std::string folder = GetExecutableFolder();
    std::string lower = folder;
    for (char& c : lower)
        c = (char)tolower((BYTE)c);
    std::string file;
    // From C:\Games\Share\Bin or C:\Games\Table alike, the result is C:\Games\Share\LangRsc.ini.
    // The lower-case copy serves the search only; its positions fit the original text.
    size_t share = lower.rfind("\\share");
    if (share != std::string::npos)
    {
        file = folder.substr(0, share) + "\\Share\\LangRsc.ini";
    }
    else
    {
        size_t slash = folder.rfind('\\');
        file = (slash == std::string::npos ? folder : folder.substr(0, slash)) +
               "\\Share\\LangRsc.ini";
    }
    if (folder.empty() || !PathExists(file.c_str()))
    {
        std::string shared = GetSharedFolder();
        if (shared.empty())
            return 0;
        file = shared + "\\LangRsc.ini";
        if (!PathExists(file.c_str()))
            return 0;
    }
    char key[16], val[65];
    snprintf(key, sizeof(key), "%u", port);
    // A missing key gives an empty value and so 0, as does text that does not start with a number.
    GetPrivateProfileStringA("P80Port", key, "", val, sizeof(val), file.c_str());
    return val[0] ? atoi(val) : 0;
}
