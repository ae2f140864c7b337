// A scripted table server on 127.0.0.1 for the network tests: it accepts one connection
// (waiting for it until the server is stopped or destroyed, however slowly the client
// starts) and runs a script (expect and send steps) on its own thread, keeping a transcript
// of every framed message it received and a list of script errors.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct WireMsg
{
    DWORD id = 0;
    DWORD length = 0;
    DWORD status = 0;
    std::string body;
    std::string raw; // header and body as they came
};

// Raw bytes of a framed message.
std::string Frame(DWORD id, const std::string& body, DWORD status = 0);
std::string U32(DWORD v);
std::string U16(WORD v);
std::string Fixed(const std::string& text, size_t width); // NUL-padded field
DWORD ReadU32(const std::string& s, size_t at);

class ScriptedServer;

class ServerConn
{
public:
    ServerConn(SOCKET s, ScriptedServer* owner) : m_s(s), m_owner(owner) {}
    SOCKET socket() const { return m_s; }

    bool ReadExact(void* buffer, int n);
    // Reads one framed message (recorded in the transcript); false when the peer closed.
    bool ReadMessage(WireMsg* out);
    // Reads one message and records an error unless its id is the one expected.
    WireMsg Expect(DWORD id);
    // Sends bytes, in pieces of `chunk` bytes (0: at once) with a pause between pieces.
    void SendRaw(const std::string& bytes, size_t chunk = 0);
    void Send(DWORD id, const std::string& body, DWORD status = 0)
    {
        SendRaw(Frame(id, body, status));
    }
    // Waits until the test raises the signal to at least n.
    void WaitSignal(int n);
    // Reads until the client closes (true), or the server is destroyed or two minutes pass
    // (false): a slow client (a loaded machine, the emulated build) is not taken for one that
    // went silent.
    bool WaitClosed();
    // Reads (recording) for up to `ms`, stopping early when message `until` (non-zero) comes
    // or the client closes.
    enum class Read
    {
        TimeUp, // nothing more to tell within the time
        Seen,   // the awaited message came
        Closed, // the client closed the connection
    };
    Read ReadFor(DWORD ms, DWORD until = 0);
    // True when message `until` came within `ms`.
    bool ReadUntil(DWORD ms, DWORD until) { return ReadFor(ms, until) == Read::Seen; }
    void Error(const std::string& text);

    // A byte transform on everything sent and received (the stream-transform test).
    BYTE xorSend = 0;
    BYTE xorRecv = 0;

private:
    SOCKET m_s;
    ScriptedServer* m_owner;
};

class ScriptedServer
{
public:
    explicit ScriptedServer(std::function<void(ServerConn&)> script);
    ~ScriptedServer();

    USHORT port() const { return m_port; }
    bool done() const { return m_done; }
    bool ending() const { return m_ending; }
    void Signal(int n) { m_signal = n; }
    int signal() const { return m_signal; }
    std::vector<WireMsg> transcript();
    std::vector<std::string> errors();
    // Closes the listening socket (a later connect is refused).
    void StopListening();

    void Record(const WireMsg& m);
    void AddError(const std::string& e);

private:
    void Run(std::function<void(ServerConn&)> script);

    SOCKET m_listen;
    USHORT m_port;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stopped{false}; // no client is waited for any more
    std::atomic<bool> m_ending{false};  // the test is over: the script stops waiting
    std::atomic<int> m_signal{0};
    std::mutex m_lock;
    std::vector<WireMsg> m_transcript;
    std::vector<std::string> m_errors;
};

// Test side: pumps the thread's messages until pred() holds or a generous guard elapses
// (the guard only keeps a broken test from hanging; nothing is timed).
bool PumpUntil(const std::function<bool()>& pred, DWORD guardMs = 20000);

// A listening socket on 127.0.0.1 with a free port (helpers for the fake proxies).
SOCKET ListenLocal(USHORT* port);
// Copies bytes both ways between two sockets until either side closes.
void Relay(SOCKET a, SOCKET b);
// Connects a blocking socket to 127.0.0.1:port.
SOCKET ConnectLocal(USHORT port);
