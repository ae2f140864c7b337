#include "ScriptedServer.h"

#include <string.h>

std::string U32(DWORD v)
{
    return std::string((const char*)&v, 4);
}
std::string U16(WORD v)
{
    return std::string((const char*)&v, 2);
}

std::string Fixed(const std::string& text, size_t width)
{
    std::string s = text.substr(0, width);
    s.resize(width, '\0');
    return s;
}

DWORD ReadU32(const std::string& s, size_t at)
{
    DWORD v = 0;
    if (at + 4 <= s.size())
        memcpy(&v, s.data() + at, 4);
    return v;
}

std::string Frame(DWORD id, const std::string& body, DWORD status)
{
    std::string s = U32(id) + U32((DWORD)body.size());
    if (id & 0x80000000u)
        s += U32(status);
    return s + body;
}

SOCKET ListenLocal(USHORT* port)
{
    SOCKET l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = inet_addr("127.0.0.1");
    bind(l, (sockaddr*)&sa, sizeof(sa));
    listen(l, 8);
    int n = sizeof(sa);
    getsockname(l, (sockaddr*)&sa, &n);
    *port = ntohs(sa.sin_port);
    return l;
}

SOCKET ConnectLocal(USHORT port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = inet_addr("127.0.0.1");
    sa.sin_port = htons(port);
    if (connect(s, (sockaddr*)&sa, sizeof(sa)) != 0)
    {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

void Relay(SOCKET a, SOCKET b)
{
    char buf[8192];
    for (;;)
    {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(a, &rd);
        FD_SET(b, &rd);
        timeval tv = {10, 0};
        if (select(0, &rd, NULL, NULL, &tv) <= 0)
            return;
        for (SOCKET from : {a, b})
        {
            if (!FD_ISSET(from, &rd))
                continue;
            SOCKET to = from == a ? b : a;
            int n = recv(from, buf, sizeof(buf), 0);
            if (n <= 0)
                return;
            send(to, buf, n, 0);
        }
    }
}

bool PumpUntil(const std::function<bool()>& pred, DWORD guardMs)
{
    DWORD start = GetTickCount();
    while (!pred())
    {
        if (GetTickCount() - start > guardMs)
            return false;
        MSG msg;
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        else
        {
            Sleep(1);
        }
    }
    return true;
}

bool ServerConn::ReadExact(void* buffer, int n)
{
    int got = 0;
    while (got < n)
    {
        int r = recv(m_s, (char*)buffer + got, n - got, 0);
        if (r <= 0)
            return false;
        got += r;
    }
    for (int i = 0; i < n; ++i)
        ((BYTE*)buffer)[i] ^= xorRecv;
    return true;
}

bool ServerConn::ReadMessage(WireMsg* out)
{
    DWORD h[2];
    if (!ReadExact(h, 8))
        return false;
    WireMsg m;
    m.id = h[0];
    m.length = h[1];
    m.raw.assign((const char*)h, 8);
    if (m.id & 0x80000000u)
    {
        if (!ReadExact(&m.status, 4))
            return false;
        m.raw += U32(m.status);
    }
    if (m.length > 1 << 20)
        return false;
    m.body.resize(m.length);
    if (m.length && !ReadExact(&m.body[0], (int)m.length))
        return false;
    m.raw += m.body;
    m_owner->Record(m);
    *out = m;
    return true;
}

WireMsg ServerConn::Expect(DWORD id)
{
    WireMsg m;
    if (!ReadMessage(&m))
    {
        char e[64];
        snprintf(e, sizeof(e), "expected 0x%08lX, connection closed", (unsigned long)id);
        Error(e);
    }
    else if (m.id != id)
    {
        char e[64];
        snprintf(e, sizeof(e), "expected 0x%08lX, got 0x%08lX", (unsigned long)id,
                 (unsigned long)m.id);
        Error(e);
    }
    return m;
}

void ServerConn::SendRaw(const std::string& bytes, size_t chunk)
{
    std::string b = bytes;
    for (char& c : b)
        c ^= (char)xorSend;
    if (chunk == 0)
        chunk = b.size();
    for (size_t at = 0; at < b.size(); at += chunk)
    {
        size_t n = std::min(chunk, b.size() - at);
        send(m_s, b.data() + at, (int)n, 0);
        if (at + n < b.size())
            Sleep(3);
    }
}

void ServerConn::WaitSignal(int n)
{
    DWORD start = GetTickCount();
    while (m_owner->signal() < n && GetTickCount() - start < 20000)
        Sleep(1);
}

bool ServerConn::WaitClosed()
{
    DWORD start = GetTickCount();
    char buf[256];
    while (GetTickCount() - start < 120000 && !(m_owner && m_owner->ending()))
    {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(m_s, &rd);
        timeval tv = {0, 100000};
        if (select(0, &rd, NULL, NULL, &tv) == 1)
        {
            int r = recv(m_s, buf, sizeof(buf), 0);
            if (r <= 0)
                return true;
        }
    }
    return false;
}

ServerConn::Read ServerConn::ReadFor(DWORD ms, DWORD until)
{
    const DWORD end = GetTickCount() + ms;
    while ((int)(end - GetTickCount()) > 0)
    {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_s, &set);
        timeval tv = {0, 50000};
        if (select(0, &set, NULL, NULL, &tv) > 0)
        {
            WireMsg m;
            if (!ReadMessage(&m))
                return Read::Closed;
            if (until != 0 && m.id == until)
                return Read::Seen;
        }
    }
    return Read::TimeUp;
}

void ServerConn::Error(const std::string& text)
{
    m_owner->AddError(text);
}

ScriptedServer::ScriptedServer(std::function<void(ServerConn&)> script)
{
    m_listen = ListenLocal(&m_port);
    m_thread = std::thread([this, script] { Run(script); });
}

ScriptedServer::~ScriptedServer()
{
    m_ending = true;
    StopListening();
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptedServer::StopListening()
{
    m_stopped = true;
    std::lock_guard<std::mutex> g(m_lock);
    if (m_listen != INVALID_SOCKET)
    {
        closesocket(m_listen);
        m_listen = INVALID_SOCKET;
    }
}

void ScriptedServer::Run(std::function<void(ServerConn&)> script)
{
    SOCKET l;
    {
        std::lock_guard<std::mutex> g(m_lock);
        l = m_listen;
    }
    // The client is waited for as long as the test keeps the server: a program that starts
    // slowly (a loaded machine, the emulated Wine) connects when it is ready, and the test
    // guards its own end (the child's guard, then the server's destructor).
    for (;;)
    {
        if (m_stopped)
        {
            m_done = true;
            return;
        }
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(l, &rd);
        timeval tv = {0, 200000};
        const int r = select(0, &rd, NULL, NULL, &tv);
        if (r == 1)
            break;
        if (r < 0)
        {
            m_done = true;
            return;
        }
    }
    SOCKET s = accept(l, NULL, NULL);
    if (s == INVALID_SOCKET)
    {
        m_done = true;
        return;
    }
    ServerConn c(s, this);
    script(c);
    closesocket(s);
    m_done = true;
}

void ScriptedServer::Record(const WireMsg& m)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_transcript.push_back(m);
}

void ScriptedServer::AddError(const std::string& e)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_errors.push_back(e);
}

std::vector<WireMsg> ScriptedServer::transcript()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_transcript;
}

std::vector<std::string> ScriptedServer::errors()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_errors;
}
