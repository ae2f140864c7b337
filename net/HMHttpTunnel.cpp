// The HTTP CONNECT pipe and the GET/POST tunnel to the game server.
#include "net/HMHttpTunnel.h"

#include "afxsock.h"

#include <ws2tcpip.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/text/Log.h"
#include "net/RegRead.h"

namespace
{

// Windows keeps its system proxy settings under this key. SetupAddresses reads them when the
// system proxy is chosen.
const char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Tries the text as a numeric address first and asks the resolver only if that fails, which can
// block. The address is written in network byte order, and only on success.
bool ResolveIPv4(LPCSTR host, DWORD* addr)
{
    if (host == NULL || *host == 0)
        return false;
    unsigned long a = inet_addr(host);
    if (a != INADDR_NONE)
    {
        *addr = a;
        return true;
    }
    hostent* he = gethostbyname(host);
    if (he == NULL || he->h_addrtype != AF_INET || he->h_addr_list[0] == NULL)
        return false;
    memcpy(addr, he->h_addr_list[0], 4);
    return true;
}

// "a.b.c.d:port" with a dotted address only.
bool ParseDottedPort(const std::string& text, sockaddr_in* out)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    int dots = 0;
    for (char c : host)
    {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    unsigned long a = inet_addr(host.c_str());
    // inet_addr also accepts shorter forms with fewer parts, so the dots are counted to insist on
    // four.
    if (dots != 3 || a == INADDR_NONE)
        return false;
    const char* p = text.c_str() + colon + 1;
    char* end = NULL;
    long port = strtol(p, &end, 10);
    if (end == p || port <= 0 || port > 65535)
        return false;
    memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    out->sin_addr.s_addr = a;
    out->sin_port = htons((u_short)port);
    return true;
}

} // namespace

// All three sockets start as INVALID_SOCKET, the mark for "not open" that CloseSocket, Abort and
// Send test for. m_nReadTimeout is in seconds; ReadHead turns it into milliseconds.
CHMHttpTunnel::CHMHttpTunnel()
    : m_nLastError(0), m_nSendTimeout(30000), m_hRecv(INVALID_SOCKET), m_hSend(INVALID_SOCKET),
      m_hPipe(INVALID_SOCKET), m_bUseProxy(FALSE), m_bSystemProxy(FALSE), m_bPipeMode(FALSE),
      m_nReadTimeout(60), m_bAborted(false)
{
    memset(&m_ServerAddr, 0, sizeof(m_ServerAddr));
    memset(&m_ProxyAddr, 0, sizeof(m_ProxyAddr));
    m_szHost[0] = m_szSerial[0] = m_szRedirect[0] = 0;
}

CHMHttpTunnel::~CHMHttpTunnel()
{
    Close();
}

void CHMHttpTunnel::OnClose(int)
{
    Close();
}

// The slot is closed and reset under the lock, so this and Abort cannot both close the same
// handle.
void CHMHttpTunnel::CloseSocket(SOCKET* slot)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (*slot != INVALID_SOCKET)
    {
        closesocket(*slot);
        *slot = INVALID_SOCKET;
    }
}

// Forgets the configuration as well as the sockets: addresses, proxy choice and credentials are
// cleared, so IsConfigured has to run again before the next Connect.
void CHMHttpTunnel::Close()
{
    CloseSocket(&m_hRecv);
    CloseSocket(&m_hSend);
    CloseSocket(&m_hPipe);
    memset(&m_ServerAddr, 0, sizeof(m_ServerAddr));
    memset(&m_ProxyAddr, 0, sizeof(m_ProxyAddr));
    m_bUseProxy = m_bSystemProxy = FALSE;
    m_szHost[0] = m_szSerial[0] = m_szRedirect[0] = 0;
    m_nLastError = 0;
    m_bPipeMode = FALSE;
    if (!m_strAuth.empty())
    {
        // Overwrites the credentials before the string lets go of them. The empty case is skipped
        // because there is nothing to wipe.
        SecureZeroMemory(&m_strAuth[0], m_strAuth.size());
        m_strAuth.clear();
    }
    // Abort's flag holds until this point; before it is cleared, OpenTo refuses to open anything.
    m_bAborted = false;
}

// Meant to be called from another thread: closing the handles makes a blocked connect or recv
// there fail. It closes them directly, because CloseSocket takes the same non-recursive mutex and
// would deadlock.
void CHMHttpTunnel::Abort()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bAborted = true;
    for (SOCKET* s : {&m_hRecv, &m_hSend, &m_hPipe})
    {
        if (*s != INVALID_SOCKET)
        {
            closesocket(*s);
            *s = INVALID_SOCKET;
        }
    }
}

int CHMHttpTunnel::Send(const void* bytes, int length, int flags)
{
    // Never blocks for longer than the send deadline: a peer that stops reading must not hold
    // the caller (the GUI thread). The sockets were opened blocking for the connect.
    SOCKET s = m_bPipeMode ? m_hPipe : m_hSend;
    u_long nonBlocking = 1;
    // The mode stays with the socket. In pipe mode this is also the socket that Connect returned
    // for receiving, so reads on it become non-blocking too.
    if (s != INVALID_SOCKET)
        ioctlsocket(s, FIONBIO, &nonBlocking);
    int r = AfxSendWithDeadline(s, bytes, length, flags, m_nSendTimeout);
    if (r == SOCKET_ERROR)
        m_nLastError = WSAGetLastError();
    return r;
}

std::string CHMHttpTunnel::Base64(const std::string& in)
{
    static const char tbl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3)
    {
        // The BYTE casts stop characters above 127 from being sign-extended into the neighbouring
        // bits.
        unsigned v = ((BYTE)in[i] << 16) | ((BYTE)in[i + 1] << 8) | (BYTE)in[i + 2];
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += tbl[v & 63];
    }
    // One or two bytes left over are filled up with zero bits and padded to four characters: "a"
    // gives "YQ==" and "ab" gives "YWI=".
    if (i + 1 == in.size())
    {
        unsigned v = (BYTE)in[i] << 16;
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += "==";
    }
    else if (i + 2 == in.size())
    {
        unsigned v = ((BYTE)in[i] << 16) | ((BYTE)in[i + 1] << 8);
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

void CHMHttpTunnel::SetHostText()
{
    // The address is stored in network order, so a[0] is the first number of the dotted form
    // whatever the byte order of the machine.
    const BYTE* a = (const BYTE*)&m_ServerAddr.sin_addr.s_addr;
    int port = ntohs(m_ServerAddr.sin_port);
    if (port == 80)
        snprintf(m_szHost, sizeof(m_szHost), "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    else
        snprintf(m_szHost, sizeof(m_szHost), "%u.%u.%u.%u:%d", a[0], a[1], a[2], a[3], port);
}

// Stores the server and picks the proxy: the given one, the system one if m_bSystemProxy is set,
// or none. IsConfigured must set that flag before calling.
BOOL CHMHttpTunnel::SetupAddresses(const sockaddr_in& server, LPCSTR proxyHost, DWORD proxyPort,
                                   BOOL explicitProxy)
{
    m_ServerAddr = server;
    SetHostText();
    m_bUseProxy = FALSE;
    memset(&m_ProxyAddr, 0, sizeof(m_ProxyAddr));
    if (explicitProxy)
    {
        DWORD a;
        if (!ResolveIPv4(proxyHost, &a))
            return FALSE;
        m_ProxyAddr.sin_family = AF_INET;
        m_ProxyAddr.sin_addr.s_addr = a;
        m_ProxyAddr.sin_port = htons((u_short)(proxyPort ? proxyPort : 80));
        m_bUseProxy = TRUE;
        return TRUE;
    }
    DWORD sysEnable = 0;
    char sysProxy[64];
    if (m_bSystemProxy && RegGetDword(kInternetSettings, "ProxyEnable", &sysEnable) && sysEnable &&
        RegGetString(kInternetSettings, "ProxyServer", sysProxy, sizeof(sysProxy)))
    {
        // The system setting has to be a plain dotted address with a port. Any other form fails
        // the setup instead of falling back to a direct connection.
        if (!ParseDottedPort(sysProxy, &m_ProxyAddr))
            return FALSE;
        m_bUseProxy = TRUE;
    }
    return TRUE;
}

// Loads the settings from the registry and prepares the addresses. HttpProxyType 0 connects
// directly, 1 uses the system proxy and 2 the proxy named in the settings. On success both *use
// and the result are TRUE.
BOOL CHMHttpTunnel::IsConfigured(BOOL* use)
{
    *use = FALSE;
    DWORD enable = 0, version = 0, type = 0;
    if (!RegGetDword(kRegProxyKey, "ProxyEnable", &enable) || enable != 1 ||
        !RegGetDword(kRegProxyKey, "SocksVersion", &version) || version != 1)
        return FALSE;
    if (!RegGetDword(kRegProxyKey, "HttpProxyType", &type))
        return FALSE;
    BOOL ok = type <= 2;
    char server[100] = "", proxy[100] = "";
    DWORD serverPort = 0, proxyPort = 0;
    sockaddr_in sa = {};
    if (ok)
    {
        ok = RegGetString(kRegProxyKey, "TransServer", server, sizeof(server)) && server[0] &&
             RegGetDword(kRegProxyKey, "TransServerPort", &serverPort) && serverPort;
        DWORD a = 0;
        if (ok && !ResolveIPv4(server, &a))
            ok = FALSE;
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = a;
        sa.sin_port = htons((u_short)serverPort);
    }
    if (ok && type == 2)
        ok = RegGetString(kRegProxyKey, "HttpProxyServer", proxy, sizeof(proxy)) &&
             RegGetDword(kRegProxyKey, "HttpProxyPort", &proxyPort);
    if (ok)
    {
        m_bSystemProxy = (type == 1);
        ok = SetupAddresses(sa, proxy, proxyPort, type == 2);
    }
    char user[64] = "", pass[64] = "";
    {
        // Credentials are used only if both user and password are present and not empty. Otherwise
        // any line left from before is dropped.
        if (RegGetString(kRegProxyKey, "HttpProxyUser", user, sizeof(user)) && user[0] &&
            RegGetString(kRegProxyKey, "HttpProxyPass", pass, sizeof(pass)) && pass[0])
        {
            std::string plain = std::string(user) + ":" + pass;
            m_strAuth = "Proxy-Authorization: Basic " + Base64(plain);
            SecureZeroMemory(&plain[0], plain.size());
        }
        else
        {
            m_strAuth.clear();
        }
    }
    // The plain copies are wiped on success and failure alike; SecureZeroMemory is not optimised
    // away as a last memset could be.
    SecureZeroMemory(user, sizeof(user));
    SecureZeroMemory(pass, sizeof(pass));
    if (ok)
        *use = TRUE;
    return ok;
}

// Opens a blocking TCP connection and records it in the slot, closing whatever the slot held. The
// object keeps ownership of the returned handle.
SOCKET CHMHttpTunnel::OpenTo(const sockaddr_in& addr, SOCKET* slot)
{
    CloseSocket(slot);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return INVALID_SOCKET;
    {
        // The socket is published before connect so that Abort can interrupt it. With test and
        // store under one lock, an Abort either finds the socket in its slot or has already set
        // the flag seen here.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bAborted)
        {
            closesocket(s);
            return INVALID_SOCKET;
        }
        *slot = s;
    }
    if (connect(s, (const sockaddr*)&addr, sizeof(addr)) == SOCKET_ERROR)
    {
        // The error code is saved first, because closing the socket may replace it.
        m_nLastError = WSAGetLastError();
        CloseSocket(slot);
        return INVALID_SOCKET;
    }
    return s;
}

BOOL CHMHttpTunnel::SendAllRaw(SOCKET s, const char* p, int n)
{
    while (n > 0)
    {
        // send may take only part of the data, so the loop goes on from where it stopped.
        int r = send(s, p, n, 0);
        if (r == SOCKET_ERROR || r == 0)
        {
            m_nLastError = WSAGetLastError();
            return FALSE;
        }
        p += r;
        n -= r;
    }
    return TRUE;
}

// Returns n, or fewer if the peer closed the connection first, or -1 on an error even when some
// bytes had already arrived.
int CHMHttpTunnel::ReadExact(SOCKET s, void* buffer, int n)
{
    int got = 0;
    while (got < n)
    {
        int r = recv(s, (char*)buffer + got, n - got, 0);
        if (r == SOCKET_ERROR)
            return -1;
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// Reads one response head and returns its status code, 0 if the first line has no space, or -1 on
// timeout, error or an oversized head. The time limit covers the whole head, not each read.
int CHMHttpTunnel::ReadHead(SOCKET s, std::string* head)
{
    head->clear();
    DWORD timeoutMs = m_nReadTimeout * 1000;
    DWORD start = GetTickCount();
    auto waitReadable = [&]() -> bool
    {
        // Unsigned subtraction stays right when the tick counter wraps around.
        DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs)
            return false;
        DWORD left = timeoutMs - spent;
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(s, &rd);
        timeval tv = {(long)(left / 1000), (long)(left % 1000) * 1000};
        return select(0, &rd, NULL, NULL, &tv) == 1;
    };
    // The first four bytes in one read.
    char c4[4];
    if (!waitReadable() || recv(s, c4, 4, 0) != 4)
        return -1;
    head->assign(c4, 4);
    for (;;)
    {
        size_t n = head->size();
        // The end is tested before the size limit, so a head of exactly 1024 bytes still passes if
        // it is complete.
        if ((n >= 4 && head->compare(n - 4, 4, "\r\n\r\n") == 0) ||
            (n >= 2 && head->compare(n - 2, 2, "\n\n") == 0))
            break;
        if (n >= 1024)
            return -1;
        if (!waitReadable())
            return -1;
        char c;
        // Reading one byte at a time stops right after the blank line, so the data that follows
        // stays in the socket for the tunnel's reader.
        if (recv(s, &c, 1, 0) != 1)
            return -1;
        *head += c;
    }
    size_t eol = head->find_first_of("\r\n");
    std::string first = head->substr(0, eol);
    size_t p = first.find(' ');
    if (p == std::string::npos)
        return 0;
    while (p < first.size() && first[p] == ' ')
        ++p;
    return atoi(first.c_str() + p);
}

std::string CHMHttpTunnel::HeaderValue(const std::string& head, const char* name)
{
    std::string key = std::string(name) + ":";
    size_t pos = 0;
    while ((pos = head.find(key, pos)) != std::string::npos)
    {
        // Only a match at the start of a line counts, so "X-Location:" is not taken for
        // "Location:". Case must match too.
        if (pos == 0 || head[pos - 1] == '\n')
        {
            size_t v = pos + key.size();
            if (v < head.size() && head[v] == ' ')
                ++v;
            size_t end = head.find_first_of("\r\n", v);
            std::string val =
                head.substr(v, end == std::string::npos ? std::string::npos : end - v);
            if (val.size() > 127)
                val.resize(127);
            return val;
        }
        pos += key.size();
    }
    return std::string();
}

// Each line carries its own line end, so callers add one more "\r\n" to finish the head.
std::string CHMHttpTunnel::OptionalLines() const
{
    std::string s;
    if (m_szRedirect[0])
    {
        s += m_szRedirect;
        s += "\r\n";
    }
    if (!m_strAuth.empty())
    {
        s += m_strAuth;
        s += "\r\n";
    }
    return s;
}

// Asks the tunnel server to reach the target. Returns 1 with m_hRecv open and the serial number
// stored, 2 after a redirect that the caller should follow by calling again, or 0 on failure.
// Except for result 1, m_hRecv is closed.
int CHMHttpTunnel::GetExchange(const sockaddr_in& target)
{
    const sockaddr_in& to = m_bUseProxy ? m_ProxyAddr : m_ServerAddr;
    SOCKET s = OpenTo(to, &m_hRecv);
    if (s == INVALID_SOCKET)
        return 0;
    DWORD ip;
    memcpy(&ip, &target.sin_addr.s_addr, 4); // network-order bytes read as a little-endian number
    unsigned port = target.sin_port;         // likewise for the two port bytes
    char req[1024];
    snprintf(
        req, sizeof(req),
        "GET /default.asp?SERIALNO=%s&METHOD=%s&USERID=%s&SERVERIP=%u&SERVERPORT=%d HTTP/1.0\r\n"
        "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: gzip, deflate\r\n"
        "USERAGENT: HMHTTPCLIENT\r\nCache-Control: no-cache, max-age=0\r\nHost: %s\r\n"
        "Connection: keep-alive\r\n",
        "", "CONNECT", "", (unsigned)ip, (int)port, m_szHost);
    std::string all = std::string(req) + OptionalLines() + "\r\n";
    BOOL sent = SendAllRaw(s, all.data(), (int)all.size());
    // The request may contain the proxy credentials, so it is wiped whether or not the send
    // worked.
    SecureZeroMemory(&all[0], all.size());
    if (!sent)
    {
        CloseSocket(&m_hRecv);
        return 0;
    }
    std::string head;
    int status = ReadHead(s, &head);
    // A 100 response is only interim, and the final one follows on the same socket. Each head gets
    // its own time limit.
    while (status == 100)
        status = ReadHead(s, &head);
    if (status == 302)
    {
        std::string loc = HeaderValue(head, "Location");
        std::string route = HeaderValue(head, "Redirect-Route");
        CloseSocket(&m_hRecv);
        sockaddr_in next;
        if (loc.empty() || !ParseDottedPort(loc, &next))
        {
            g_Log.Log("【CHMHttpTunnel::Connect】redirect without a usable address");
            return 0;
        }
        // OptionalLines sends this line back with the next request, so the new server receives the
        // route.
        snprintf(m_szRedirect, sizeof(m_szRedirect), "%s: %s", "Redirect-Route", route.c_str());
        // Replaces the configured server until Close or the next setup. With a proxy in use the
        // connection still goes to the proxy, and only the Host text changes.
        m_ServerAddr = next;
        SetHostText();
        return 2;
    }
    if (status == 200)
    {
        std::string serial = HeaderValue(head, "SERIALNO");
        if (!serial.empty())
        {
            lstrcpynA(m_szSerial, serial.c_str(), sizeof(m_szSerial));
            return 1;
        }
    }
    CloseSocket(&m_hRecv);
    return 0;
}

// Opens the upload half by sending only the head of a POST. The serial number links it to the GET,
// so GetExchange must have succeeded first. No response is read.
BOOL CHMHttpTunnel::PostOpening()
{
    const sockaddr_in& to = m_bUseProxy ? m_ProxyAddr : m_ServerAddr;
    SOCKET s = OpenTo(to, &m_hSend);
    if (s == INVALID_SOCKET)
        return FALSE;
    char req[1024];
    snprintf(
        req, sizeof(req),
        "POST /default.asp HTTP/1.0\r\nUSERAGENT: HMHTTPCLIENT\r\nMETHOD: SEND\r\nSERIALNO: %s\r\n"
        "Host: %s\r\nContent-Length: %u\r\nProxy-Connection: Keep-Alive\r\n"
        "Cache-Control: no-cache, max-age=0\r\nContent-Type: application/octet-stream\r\n",
        m_szSerial, m_szHost, 1073741824u);
    // The very large Content-Length above lets everything that Send writes later count as the body
    // of this one request.
    std::string all = std::string(req) + (m_strAuth.empty() ? "" : m_strAuth + "\r\n") + "\r\n";
    BOOL sent = SendAllRaw(s, all.data(), (int)all.size());
    SecureZeroMemory(&all[0], all.size());
    if (!sent)
    {
        CloseSocket(&m_hSend);
        return FALSE;
    }
    return TRUE;
}

// Through a proxy, first tries CONNECT, which gives one socket for both directions. If that fails,
// or without a proxy, it uses a GET for receiving and a POST for sending. The returned socket
// still belongs to this object, so the caller must not close it.
SOCKET CHMHttpTunnel::Connect(const sockaddr_in& target)
{
    if (m_bUseProxy)
    {
        SOCKET s = OpenTo(m_ProxyAddr, &m_hPipe);
        if (s != INVALID_SOCKET)
        {
            const BYTE* a = (const BYTE*)&target.sin_addr.s_addr;
            char req[512];
            snprintf(req, sizeof(req),
                     "CONNECT %u.%u.%u.%u:%d HTTP/1.1\r\nContent-Type: text/html\r\n"
                     "Proxy-Connection: Keep-Alive\r\nContent-length: 0\r\n",
                     a[0], a[1], a[2], a[3], ntohs(target.sin_port));
            std::string all = std::string(req) + OptionalLines() + "\r\n";
            BOOL sent = SendAllRaw(s, all.data(), (int)all.size());
            SecureZeroMemory(&all[0], all.size());
            std::string head;
            if (sent && ReadHead(s, &head) == 200)
            {
                // Makes Send write to m_hPipe instead of m_hSend.
                m_bPipeMode = TRUE;
                return s;
            }
            CloseSocket(&m_hPipe);
        }
    }
    int r = GetExchange(target);
    // Follows at most three redirects. A fourth leaves r at 2, which counts as failure below.
    for (int redirects = 0; r == 2 && redirects < 3; ++redirects)
        r = GetExchange(target);
    if (r != 1)
        return INVALID_SOCKET;
    if (!PostOpening())
    {
        // A receiving half without its sending half is of no use, so both are given up together.
        CloseSocket(&m_hRecv);
        return INVALID_SOCKET;
    }
    return m_hRecv;
}
