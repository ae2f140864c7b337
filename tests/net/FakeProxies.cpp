/*
 * Runs a proxy on the local machine for network tests and gives tests a private registry to hold
 * settings. One thread accepts connections and starts a worker for each; the worker reads the
 * client's handshake for the chosen proxy kind, records it, answers as the test has set and then
 * relays to a local server. A lock guards the recorded bytes and the lists that the threads share.
 * The registry scopes share one redirected tree for the whole process: the outermost scope sets it
 * up and takes it down.
 */
#include "FakeProxies.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <shlwapi.h>

#include <gtest/gtest.h>

#include "ScriptedServer.h"

FakeProxy::FakeProxy(Kind kind, USHORT target) : m_kind(kind), m_target(target)
{
    // The listener and its port must exist before the thread starts, as the thread selects on it
    // at once.
    m_listen = ListenLocal(&m_port);
    m_thread = std::thread([this] { Accept(); });
}

// The order matters. The accepting thread ends first, so no socket or worker can be added; closing
// the sockets then wakes workers blocked in recv; only then are they joined. The lock is released
// before the joins because a worker may need it to finish.
FakeProxy::~FakeProxy()
{
    m_stop = true;
    closesocket(m_listen);
    if (m_thread.joinable())
        m_thread.join();
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (SOCKET s : m_open)
            closesocket(s);
    }
    for (std::thread& t : m_workers)
        if (t.joinable())
            t.join();
}

std::vector<std::string> FakeProxy::exchanges()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_exchanges;
}

void FakeProxy::Record(const std::string& bytes)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_exchanges.push_back(bytes);
}

void FakeProxy::Accept()
{
    while (!m_stop)
    {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(m_listen, &rd);
        timeval tv = {0, 50000};
        // The wait ends after 50 ms so that m_stop is noticed even when nobody connects.
        if (select(0, &rd, NULL, NULL, &tv) != 1)
            continue;
        SOCKET s = accept(m_listen, NULL, NULL);
        if (s == INVALID_SOCKET)
            return;
        ++m_connections;
        // The socket is listed under the lock together with its worker. The list owns it: Serve
        // never closes it, so a worker that returns early leaves the client connected until the
        // destructor runs.
        std::lock_guard<std::mutex> g(m_lock);
        m_open.push_back(s);
        m_workers.emplace_back([this, s] { Serve(s); });
    }
}

// recv may deliver less than asked, so it loops until n bytes are there. Nothing is appended on
// failure, and n = 0 succeeds without reading.
bool FakeProxy::ReadN(SOCKET s, std::string* out, int n)
{
    std::string b(n, '\0');
    int got = 0;
    while (got < n)
    {
        int r = recv(s, &b[got], n - got, 0);
        if (r <= 0)
            return false;
        got += r;
    }
    *out += b;
    return true;
}

// Reads one byte at a time so that nothing after the blank line is taken; those bytes belong to
// the relay. A head that reaches 4096 bytes without a blank line fails.
bool FakeProxy::ReadHead(SOCKET s, std::string* out)
{
    while (out->size() < 4096)
    {
        char c;
        if (recv(s, &c, 1, 0) != 1)
            return false;
        *out += c;
        if (out->size() >= 4 && out->compare(out->size() - 4, 4, "\r\n\r\n") == 0)
            return true;
    }
    return false;
}

// The closing NUL is kept, so the recorded exchange matches the bytes sent.
static std::string NulText(SOCKET s)
{
    std::string t;
    char c;
    while (recv(s, &c, 1, 0) == 1)
    {
        t += c;
        if (c == 0)
            break;
    }
    return t;
}

void FakeProxy::Serve(SOCKET s)
{
    std::string got;
    USHORT to = m_target;
    if (m_kind == Socks4)
    {
        if (!ReadN(s, &got, 8))
            return;
        got += NulText(s);
        // An address of 0.0.0.x with x not zero is the SOCKS4a form, where a host name follows the
        // user id.
        if (got[4] == 0 && got[5] == 0 && got[6] == 0 && got[7] != 0)
            got += NulText(s);
        Record(got);
        // The explicit length is needed, as the text would otherwise end at its first NUL.
        std::string reply("\0\0\0\0\0\0\0\0", 8);
        reply[1] = (char)grant;
        send(s, reply.data(), 8, 0);
        if (grant != 0x5A)
            return;
        // The port is sent high byte first: 0x1F, 0x90 gives 8080. The casts stop bytes from 0x80
        // up from turning negative.
        to = (USHORT)(((BYTE)got[2] << 8) | (BYTE)got[3]);
    }
    else if (m_kind == Socks5)
    {
        // The second read depends on the first: got[1] is the number of method bytes that follow.
        if (!ReadN(s, &got, 2) || !ReadN(s, &got, (BYTE)got[1]))
            return;
        if (closeAfterGreeting)
        {
            Record(got);
            shutdown(s, SD_BOTH);
            return;
        }
        char m[2] = {5, (char)method};
        send(s, m, 2, 0);
        if (method == 2)
        {
            std::string a;
            // Version and name length, the name, the password length, then the password. Each
            // length is read just before the bytes it counts, and any name and password are
            // accepted.
            if (!ReadN(s, &a, 2) || !ReadN(s, &a, (BYTE)a[1]) || !ReadN(s, &a, 1) ||
                !ReadN(s, &a, (BYTE)a.back()))
                return;
            got += a;
            char ok[2] = {1, 0};
            send(s, ok, 2, 0);
        }
        std::string c;
        if (!ReadN(s, &c, 4))
            return;
        // Type 1 is a 4-byte address and type 4 a 16-byte one. Anything else is read as a host
        // name with its length in front.
        int alen = c[3] == 1 ? 4 : c[3] == 4 ? 16 : -1;
        if (alen < 0)
        {
            if (!ReadN(s, &c, 1))
                return;
            alen = (BYTE)c.back();
        }
        // The two extra bytes are the port.
        if (!ReadN(s, &c, alen + 2))
            return;
        got += c;
        Record(got);
        to = (USHORT)(((BYTE)c[c.size() - 2] << 8) | (BYTE)c.back());
        std::string reply("\x05\x00\x00", 3);
        reply[1] = (char)grant;
        reply += (char)replyType;
        // The address in the reply may have three different lengths. A client has to consume
        // exactly that many bytes, or the rest would be mixed into the relayed data.
        if (replyType == 1)
            reply += std::string("\x7F\0\0\x01", 4);
        else if (replyType == 4)
            reply += std::string(16, '\x01');
        else
            reply += std::string("\x09relay.one", 10);
        reply += std::string("\x10\x00", 2);
        send(s, reply.data(), (int)reply.size(), 0);
        if (grant != 0)
            return;
    }
    else if (m_kind == HttpConnect)
    {
        if (!ReadHead(s, &got))
            return;
        Record(got);
        std::string resp = connectStatus + "\r\n\r\n";
        send(s, resp.data(), (int)resp.size(), 0);
        // The blanks on both sides mean connectStatus needs some text after the code.
        if (connectStatus.find(" 200 ") == std::string::npos)
            return;
        size_t colon = got.find(':', 8);
        to = (USHORT)atoi(got.c_str() + colon + 1);
    }
    else
    {
        // Tunnel server: a GET (answered, redirected or accepted) or the POST that follows it.
        if (!ReadHead(s, &got))
            return;
        Record(got);
        if (got.compare(0, 4, "GET ") == 0)
        {
            int n;
            {
                std::lock_guard<std::mutex> g(m_lock);
                n = m_gets++;
            }
            // The count runs over all connections: with redirects = 2 the first two GETs are sent
            // back to this same port with routes r1 and r2, and the third is accepted.
            if (n < redirects)
            {
                char resp[200];
                snprintf(
                    resp, sizeof(resp),
                    "HTTP/1.1 302 Moved\r\nLocation: 127.0.0.1:%u\r\nRedirect-Route: r%d\r\n\r\n",
                    m_port, n + 1);
                send(s, resp, (int)strlen(resp), 0);
                return;
            }
            if (sendContinue)
                send(s, "HTTP/1.1 100 Continue\r\n\r\n", 25, 0);
            const char* ok = "HTTP/1.1 200 OK\r\nSERIALNO: 4242\r\n\r\n";
            send(s, ok, (int)strlen(ok), 0);
            std::lock_guard<std::mutex> g(m_lock);
            m_tunnelGet = s;
            return; // the POST connection relays into this one
        }
        // POST: its body goes to the game server, the game server's bytes to the GET socket.
        SOCKET get;
        {
            std::lock_guard<std::mutex> g(m_lock);
            get = m_tunnelGet;
        }
        SOCKET game = ConnectLocal(m_target);
        if (game == INVALID_SOCKET || get == INVALID_SOCKET)
            return;
        // Each direction needs its own thread because both recv calls block.
        std::thread down(
            [game, get]
            {
                char buf[4096];
                int n;
                while ((n = recv(game, buf, sizeof(buf), 0)) > 0)
                    send(get, buf, n, 0);
                shutdown(get, SD_BOTH);
            });
        char buf[4096];
        int n;
        while ((n = recv(s, buf, sizeof(buf), 0)) > 0)
            send(game, buf, n, 0);
        // Ends the other thread's recv on the game socket, so the join can return; the socket is
        // closed only after that.
        shutdown(game, SD_BOTH);
        down.join();
        closesocket(game);
        return;
    }
    // Only the port of the client's request is used; the host it named is ignored. forwardToTarget
    // overrides the port as well.
    SOCKET game = ConnectLocal(forwardToTarget ? m_target : to);
    if (game == INVALID_SOCKET)
        return;
    Relay(s, game);
    closesocket(game);
}

namespace
{
int g_scopes = 0;   // live scopes
std::string g_root; // the private tree, below the real HKEY_CURRENT_USER
HKEY g_rootKey = NULL;

// A failure is reported to the running test but does not stop it.
void SetValue(const char* key, const char* name, DWORD type, const BYTE* data, DWORD size)
{
    HKEY h;
    LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL);
    if (r == ERROR_SUCCESS)
    {
        r = RegSetValueExA(h, name, 0, type, data, size);
        RegCloseKey(h);
    }
    if (r != ERROR_SUCCESS)
        ADD_FAILURE() << "could not write " << key << "\\" << name << " (error " << r << ")";
}
} // namespace

RegistryScope::RegistryScope()
{
    // Inner scopes share the tree of the outermost one.
    if (g_scopes++)
        return;
    static int made = 0;
    // The process id keeps parallel runs apart, and the counter keeps one scope's tree apart from
    // the next.
    g_root = "Software\\PexaTests\\net-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(++made);
    LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, g_root.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                             &g_rootKey, NULL);
    if (r == ERROR_SUCCESS)
        r = RegOverridePredefKey(HKEY_CURRENT_USER, g_rootKey);
    if (r != ERROR_SUCCESS)
        ADD_FAILURE() << "no private registry for the test (error " << r << ")";
}

RegistryScope::~RegistryScope()
{
    // Done while the redirection still holds, so the deletions hit the private tree. A value that
    // an inner scope wrote over is deleted, not put back to the outer scope's value.
    for (auto& v : m_values)
    {
        HKEY h;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, v.first.c_str(), 0, KEY_WRITE, &h) == ERROR_SUCCESS)
        {
            RegDeleteValueA(h, v.second.c_str());
            RegCloseKey(h);
        }
    }
    if (--g_scopes)
        return;
    // The real key must be back first, because g_root is a path below it.
    RegOverridePredefKey(HKEY_CURRENT_USER, NULL);
    if (g_rootKey)
        RegCloseKey(g_rootKey);
    g_rootKey = NULL;
    SHDeleteKeyA(HKEY_CURRENT_USER, g_root.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PexaTests"); // only when no other run's is left
}

void RegistryScope::Dword(const char* key, const char* name, DWORD value)
{
    SetValue(key, name, REG_DWORD, (const BYTE*)&value, sizeof(value));
    m_values.push_back({key, name});
}

void RegistryScope::String(const char* key, const char* name, const char* value)
{
    // The size of a REG_SZ value includes the closing NUL.
    SetValue(key, name, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
    m_values.push_back({key, name});
}
