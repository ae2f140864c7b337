// CHMHttpTunnel: the HTTP routes to the game server. Either a CONNECT pipe through an HTTP
// proxy, or the platform's tunnel server: a GET whose response body carries what the game
// server sends and a POST whose endless request body carries what the client sends.
// Connect runs on the connect worker with blocking sockets; Abort may be called from the
// GUI thread to end a hung attempt.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <mutex>
#include <string>

class CHMHttpTunnel
{
public:
    CHMHttpTunnel();
    virtual ~CHMHttpTunnel();
    virtual void OnClose(int error);
    virtual int Send(const void* bytes, int length, int flags);

    // Reads the proxy settings; *use = 1 only when the tunnel can be used.
    BOOL IsConfigured(BOOL* use);
    // Connects to the game server at target; the socket to read from, or INVALID_SOCKET.
    SOCKET Connect(const sockaddr_in& target);
    void Close();
    // Closes the sockets of a running Connect from another thread (the attempt then fails).
    void Abort();
    // Reads exactly n bytes from a blocking socket: the count read (fewer when the peer
    // closes), or -1 on an error.
    static int ReadExact(SOCKET s, void* buffer, int n);

    // The standard Base64 of the bytes (RFC 4648 alphabet, "=" fill).
    static std::string Base64(const std::string& bytes);

    BOOL IsPipeMode() const { return m_bPipeMode; }
    const std::string& GetAuthLine() const { return m_strAuth; }

    DWORD m_nLastError;
    // A Send that makes no progress for this long fails with WSAETIMEDOUT (the socket's own
    // send deadline, set by the socket before each write).
    DWORD m_nSendTimeout;

private:
    SOCKET OpenTo(const sockaddr_in& addr, SOCKET* slot);
    BOOL SendAllRaw(SOCKET s, const char* p, int n);
    // Reads a response head: status code, or -1 on a failure or time-out.
    int ReadHead(SOCKET s, std::string* head);
    static std::string HeaderValue(const std::string& head, const char* name);
    int GetExchange(const sockaddr_in& target); // 1 ok, 0 failed, 2 redirected
    BOOL PostOpening();
    BOOL SetupAddresses(const sockaddr_in& server, LPCSTR proxyHost, DWORD proxyPort,
                        BOOL explicitProxy);
    void SetHostText();
    void CloseSocket(SOCKET* slot);
    std::string OptionalLines() const;

    std::mutex m_lock; // guards the three socket fields against Abort
    SOCKET m_hRecv;
    SOCKET m_hSend;
    SOCKET m_hPipe;
    sockaddr_in m_ServerAddr;
    sockaddr_in m_ProxyAddr;
    BOOL m_bUseProxy;
    BOOL m_bSystemProxy;
    char m_szHost[64];
    char m_szSerial[128];
    BOOL m_bPipeMode;
    std::string m_strAuth;
    char m_szRedirect[128];
    DWORD m_nReadTimeout;
    bool m_bAborted;
};
