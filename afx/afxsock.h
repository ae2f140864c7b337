// afxsock.h - asynchronous sockets with window-message notifications.
//
// Every CAsyncSocket registers its handle with WSAAsyncSelect on one hidden message-only
// window of the thread that created (or attached) it. That window keeps a socket-to-object
// map, so the On* notifications always run on that thread (the GUI thread for the game
// socket) and never for an object that has already been closed or destroyed.
//
// CSocket adds the blocking-style Send that writes every byte. Receive never blocks: on a
// socket with nothing to read it returns SOCKET_ERROR with WSAEWOULDBLOCK.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#ifndef FD_ALL_EVENTS_AFX
#define FD_ALL_EVENTS_AFX (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)
#endif

// Starts the platform's socket layer once per process; the WSADATA of the start-up is
// copied to lpwsaData when given. Returns FALSE when the layer cannot be started.
BOOL AfxSocketInit(WSADATA* lpwsaData = NULL);

class CAsyncSocket
{
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();

    SOCKET m_hSocket;
    operator SOCKET() const { return m_hSocket; }

    // Creates a socket of the given type bound to the port (0: any) and address (NULL: any)
    // and selects the events.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM,
                long lEvent = FD_ALL_EVENTS_AFX, LPCSTR lpszSocketAddress = NULL);
    // Takes over an existing handle; the handle is switched to non-blocking notifications.
    BOOL Attach(SOCKET hSocket, long lEvent = FD_ALL_EVENTS_AFX);
    // Gives the handle back without closing it (notifications off).
    SOCKET Detach();
    static CAsyncSocket* FromHandle(SOCKET hSocket); // this thread's object, or NULL

    BOOL AsyncSelect(long lEvent = FD_ALL_EVENTS_AFX);
    BOOL IOCtl(long lCommand, DWORD* lpArgument);
    BOOL SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen,
                    int nLevel = SOL_SOCKET);
    BOOL GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen,
                    int nLevel = SOL_SOCKET);
    BOOL GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
    BOOL GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
    BOOL ShutDown(int nHow = 1 /* sends */);
    BOOL Bind(UINT nSocketPort, LPCSTR lpszSocketAddress = NULL);
    BOOL Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    BOOL Listen(int nConnectionBacklog = 5);
    virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = NULL,
                        int* lpSockAddrLen = NULL);
    // Starts a connect; FALSE with WSAEWOULDBLOCK means it is under way (OnConnect follows).
    BOOL Connect(LPCSTR lpszHostAddress, UINT nHostPort);
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);

    virtual void Close();
    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);

    static int GetLastError() { return WSAGetLastError(); }

    // Notifications, called on the thread that owns the object.
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnOutOfBandData(int nErrorCode);
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);
    // A close notice for a socket that still has bytes to read in front of whatever follows
    // them: whether the stream ended there only the socket can show once they are read. The
    // default reports the close (OnClose(0)); an object that reads on to the end of the stream
    // and looks at the socket itself there overrides it.
    virtual void OnCloseBehindData();

    // The dispatcher of the notification window (not for general use): nMessage is the
    // message the notification came with, which tells the current registration of the
    // handle from an earlier socket that had the same handle value.
    static void DispatchNotify(UINT nMessage, SOCKET hSocket, long lEvent, int nError);

private:
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;
    void Register();
    void Unregister();
    DWORD m_dwOwnerThread;
    UINT m_nNotifyMsg; // this registration's notification message
};

// Writes every byte to a socket, waiting for room in its send buffer without dispatching
// messages; returns length, or SOCKET_ERROR when the connection fails or no byte could be
// written for timeoutMs (WSAETIMEDOUT). On a blocking socket send itself may block: switch it
// to non-blocking first where the deadline must hold.
int AfxSendWithDeadline(SOCKET s, const void* bytes, int length, int flags, DWORD timeoutMs);

class CSocket : public CAsyncSocket
{
public:
    CSocket();
    ~CSocket() override;

    // Writes every byte (waiting for room in the send buffer as needed); returns nBufLen,
    // or SOCKET_ERROR when the connection fails. A time-out of m_nSendTimeout ms without
    // progress fails with WSAETIMEDOUT.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;
    // Never blocks: returns what is there, 0 when the peer closed, or SOCKET_ERROR
    // (WSAEWOULDBLOCK when nothing is there yet).
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override;

    DWORD m_nSendTimeout;
};
