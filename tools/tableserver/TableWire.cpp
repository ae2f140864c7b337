/*
 * Carries framed messages over a loopback TCP connection. TableBody appends fields to a byte
 * vector, FrameMessage puts the header before it, and TableLink sends the result and reads frames
 * back into a TableMsg. A link needs a connected socket from Attach or its constructor, and
 * Winsock must be started before a socket is made. After Close the link holds INVALID_SOCKET, so
 * Send fails and Receive returns -1.
 */
#include "tools/tableserver/TableWire.h"

#include <string.h>

// Every message goes out at once: the exchanges are small requests and their answers.
static void NoDelay(SOCKET s)
{
    BOOL on = TRUE;
    if (s != INVALID_SOCKET)
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof(on));
}

// With a 10-byte body, Word(1) reads bytes 4 to 7, while Word(2) would need 12 bytes and gives 0.
int32_t TableMsg::Word(size_t k) const
{
    int32_t v = 0;
    if (k * 4 + 4 <= body.size())
        memcpy(&v, &body[k * 4], 4);
    return v;
}

TableBody& TableBody::U32(uint32_t v)
{
    return Bytes(&v, 4);
}
TableBody& TableBody::U16(uint16_t v)
{
    return Bytes(&v, 2);
}
TableBody& TableBody::U8(uint8_t v)
{
    return Bytes(&v, 1);
}
// Appends exactly width bytes, cutting the text so that a zero ends it: at width 8, "abc" becomes
// 3 bytes and 5 zeros, and a longer text keeps 7 bytes. Null text gives all zeros.
TableBody& TableBody::Text(const char* text, size_t width)
{
    size_t n = text ? strnlen(text, width ? width - 1 : 0) : 0;
    Bytes(text, n);
    return Zeros(width - n);
}
TableBody& TableBody::Bytes(const void* p, size_t n)
{
    const BYTE* b = (const BYTE*)p;
    m_b.insert(m_b.end(), b, b + n);
    return *this;
}
TableBody& TableBody::Zeros(size_t n)
{
    m_b.insert(m_b.end(), n, 0);
    return *this;
}

std::vector<BYTE> FrameMessage(DWORD id, const std::vector<BYTE>& body, DWORD status)
{
    MessageHeader h = {id, (DWORD)body.size(), status};
    // Only the first MsgHeaderSize(id) bytes of the struct go out, so the id decides whether the
    // status travels.
    std::vector<BYTE> out((const BYTE*)&h, (const BYTE*)&h + MsgHeaderSize(id));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void TableLink::Attach(SOCKET s)
{
    m_s = s;
    NoDelay(s);
    // Non-blocking: a peer that stops reading cannot hold a send for longer than its time-out
    // (reads wait in select first, so they are unchanged).
    u_long on = 1;
    if (s != INVALID_SOCKET)
        ioctlsocket(s, FIONBIO, &on);
}

bool TableLink::Send(DWORD id, const std::vector<BYTE>& body, DWORD status)
{
    if (m_s == INVALID_SOCKET)
        return false;
    std::vector<BYTE> raw = FrameMessage(id, body, status);
    // The time-out covers the whole message, however many partial sends it takes. The unsigned
    // difference from start stays right when the tick count wraps.
    const DWORD start = GetTickCount();
    size_t at = 0;
    while (at < raw.size())
    {
        int n = send(m_s, (const char*)&raw[at], (int)(raw.size() - at), 0);
        if (n > 0)
        {
            at += (size_t)n;
            continue;
        }
        if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
            return false;
        DWORD spent = GetTickCount() - start;
        if (spent >= m_sendTimeoutMs)
            return false;
        DWORD left = m_sendTimeoutMs - spent;
        fd_set wr;
        FD_ZERO(&wr);
        FD_SET(m_s, &wr);
        // 1500 ms left becomes 1 s and 500000 us. When select times out, the loop tries one more
        // send before the spent check gives up.
        timeval tv = {(long)(left / 1000), (long)(left % 1000) * 1000};
        if (select(0, NULL, &wr, NULL, &tv) < 0)
            return false;
    }
    return true;
}

// The time-out applies to each wait for more bytes and starts afresh after every partial read.
bool TableLink::ReadExact(void* p, size_t n, DWORD timeoutMs)
{
    size_t got = 0;
    while (got < n)
    {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(m_s, &rd);
        timeval tv = {(long)(timeoutMs / 1000), (long)(timeoutMs % 1000) * 1000};
        if (select(0, &rd, NULL, NULL, &tv) != 1)
            return false;
        int r = recv(m_s, (char*)p + got, (int)(n - got), 0);
        if (r < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (r <= 0)
            return false;
        got += (size_t)r;
    }
    return true;
}

int TableLink::Receive(TableMsg* out, DWORD timeoutMs)
{
    if (m_s == INVALID_SOCKET)
        return -1;
    fd_set rd;
    FD_ZERO(&rd);
    FD_SET(m_s, &rd);
    timeval tv = {(long)(timeoutMs / 1000), (long)(timeoutMs % 1000) * 1000};
    // A closed connection also counts as readable, so it passes this wait and is reported as -1 by
    // the read below.
    if (select(0, &rd, NULL, NULL, &tv) != 1)
        return 0;
    DWORD h[2];
    if (!ReadExact(h, 8, 10000))
        return -1;
    out->id = h[0];
    out->status = 0;
    // The status is on the wire only when the id has the reply bit, so it must be read before the
    // body.
    if ((h[0] & MSG_REPLY_BIT) && !ReadExact(&out->status, 4, 10000))
        return -1;
    // The sum is taken in 64 bits so that a huge length cannot wrap under the limit, and it is
    // checked before the body is allocated.
    if ((unsigned long long)MsgHeaderSize(h[0]) + h[1] > MSG_MAX_SIZE)
        return -1;
    out->body.assign(h[1], 0);
    if (h[1] && !ReadExact(&out->body[0], h[1], 10000))
        return -1;
    return 1;
}

void TableLink::Close()
{
    if (m_s != INVALID_SOCKET)
    {
        shutdown(m_s, SD_BOTH);
        closesocket(m_s);
        m_s = INVALID_SOCKET;
    }
}

bool StartWinsock()
{
    WSADATA wsa;
    return WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
}

SOCKET ListenLoopback(USHORT port, USHORT* actualPort)
{
    SOCKET l = socket(AF_INET, SOCK_STREAM, 0);
    if (l == INVALID_SOCKET)
        return l;
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    if (bind(l, (sockaddr*)&sa, sizeof(sa)) != 0 || listen(l, 4) != 0)
    {
        closesocket(l);
        return INVALID_SOCKET;
    }
    int n = sizeof(sa);
    // With port 0 the system picks the port at bind, so the real number has to be asked for
    // afterwards.
    getsockname(l, (sockaddr*)&sa, &n);
    if (actualPort)
        *actualPort = ntohs(sa.sin_port);
    return l;
}

SOCKET ConnectLoopback(USHORT port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    if (connect(s, (sockaddr*)&sa, sizeof(sa)) != 0)
    {
        closesocket(s);
        return INVALID_SOCKET;
    }
    NoDelay(s);
    return s;
}
