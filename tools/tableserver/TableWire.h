// Blocking framed-message I/O over one TCP connection, for the local table server and for the
// protocol-level test client. Messages use the game stream's framing (net/MessageHeader.h).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <stdint.h>
#include <string>
#include <vector>

#include "net/MessageHeader.h"

struct TableMsg
{
    DWORD id = 0;
    DWORD status = 0;
    std::vector<BYTE> body;

    size_t words() const { return body.size() / 4; }
    // Body dword k, 0 when the body is too short.
    int32_t Word(size_t k) const;
};

// Body builder: little-endian words and fixed text fields.
class TableBody
{
public:
    TableBody& U32(uint32_t v);
    TableBody& U16(uint16_t v);
    TableBody& U8(uint8_t v);
    TableBody& Text(const char* text, size_t width);
    TableBody& Bytes(const void* p, size_t n);
    TableBody& Zeros(size_t n);
    const std::vector<BYTE>& bytes() const { return m_b; }
    std::vector<BYTE>& bytes() { return m_b; }

private:
    std::vector<BYTE> m_b;
};

// Header and body as they travel.
std::vector<BYTE> FrameMessage(DWORD id, const std::vector<BYTE>& body, DWORD status = 0);

class TableLink
{
public:
    explicit TableLink(SOCKET s = INVALID_SOCKET) : m_s(s) {}
    SOCKET socket() const { return m_s; }
    // Takes the connection over; its sends give up after the send time-out.
    void Attach(SOCKET s);
    // How long one message may wait for a peer that does not read (default 30 s).
    void SetSendTimeout(DWORD ms) { m_sendTimeoutMs = ms; }
    // False when the connection failed or the peer has not taken the message in time.
    bool Send(DWORD id, const std::vector<BYTE>& body, DWORD status = 0);
    // Waits up to timeoutMs for one whole message. 1: a message; 0: time-out; -1: the peer
    // closed or sent a frame that cannot be read (a body above the size limit).
    int Receive(TableMsg* out, DWORD timeoutMs);
    void Close();

private:
    bool ReadExact(void* p, size_t n, DWORD timeoutMs);
    SOCKET m_s;
    DWORD m_sendTimeoutMs = 30000;
};

// A listening socket on 127.0.0.1 (port 0: any free port); INVALID_SOCKET on failure.
SOCKET ListenLoopback(USHORT port, USHORT* actualPort);
SOCKET ConnectLoopback(USHORT port);
bool StartWinsock();
