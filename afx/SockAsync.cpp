// CAsyncSocket and CSocket: one hidden message-only window per thread receives the
// WSAAsyncSelect notifications and dispatches them to the object mapped to the socket.
//
// Socket handle values are reused as soon as a socket is closed, and notifications already
// posted for the closed socket stay in the queue. Each registration therefore selects with a
// message number of its own, so a late notification of an earlier socket (an FD_CLOSE most
// of all) never reaches a new object that happens to get the same handle value.
//
// The sink window takes posted messages from anyone: a notice is a claim about the socket,
// and what it claims is checked against the socket itself before an object acts on it. A
// close counts only when the socket shows it (a pending error, or the end of the stream in
// front of what is left to read); with bytes still in front the object is told so
// (OnCloseBehindData) and looks for the end itself once it has read them. An error carried by
// a read notice counts only when the socket has one; a connect notice only when it agrees
// with whether the socket is connected.
#include "afxsock.h"

#include <map>
#include <mutex>

namespace
{

// The sink window's notification messages: one per registration, taken in turn.
const UINT kFirstNotify = WM_USER + 0x1000;
const UINT kNotifyCount = 0x4000;
const char kSinkClass[] = "PexaSocketSink";

struct Registration
{
    CAsyncSocket* object;
    UINT message;
};

struct SocketThreadState
{
    HWND hSink = NULL;
    std::map<SOCKET, Registration> map;
    UINT nextMessage = 0;
    ~SocketThreadState()
    {
        if (hSink && IsWindow(hSink))
            DestroyWindow(hSink);
    }
};

thread_local SocketThreadState t_state;

LRESULT CALLBACK SinkProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= kFirstNotify && msg < kFirstNotify + kNotifyCount)
    {
        CAsyncSocket::DispatchNotify(msg, (SOCKET)wParam, WSAGETSELECTEVENT(lParam),
                                     WSAGETSELECTERROR(lParam));
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

HWND SinkWindow()
{
    if (t_state.hSink && IsWindow(t_state.hSink))
        return t_state.hSink;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       WNDCLASSA wc = {};
                       wc.lpfnWndProc = SinkProc;
                       wc.hInstance = GetModuleHandleA(NULL);
                       wc.lpszClassName = kSinkClass;
                       RegisterClassA(&wc);
                   });
    t_state.hSink = CreateWindowExA(0, kSinkClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                                    GetModuleHandleA(NULL), NULL);
    return t_state.hSink;
}

enum CloseState
{
    CLOSE_NOT_SEEN, // open, nothing to read: the stream has not ended
    CLOSE_SEEN,     // ended or failed: the socket's own code is given
    CLOSE_UNKNOWN,  // bytes still wait in front of whatever follows them
};

// What the socket itself says about its end. The peek takes nothing from the stream.
CloseState SocketCloseState(SOCKET s, int* pError)
{
    *pError = 0;
    char c;
    int r = recv(s, &c, 1, MSG_PEEK);
    if (r > 0)
        return CLOSE_UNKNOWN;
    if (r == 0)
        return CLOSE_SEEN;
    int e = WSAGetLastError();
    if (e != WSAEWOULDBLOCK && e != WSAEINPROGRESS && e != WSAEINTR)
    {
        *pError = e;
        return CLOSE_SEEN;
    }
    int pending = 0, n = sizeof(pending);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, (char*)&pending, &n) == 0 && pending != 0)
    {
        *pError = pending;
        return CLOSE_SEEN;
    }
    return CLOSE_NOT_SEEN;
}

bool SocketConnected(SOCKET s)
{
    sockaddr_in peer;
    int n = sizeof(peer);
    return getpeername(s, (sockaddr*)&peer, &n) == 0;
}

bool FillAddress(LPCSTR host, UINT port, sockaddr_in* sa)
{
    memset(sa, 0, sizeof(*sa));
    sa->sin_family = AF_INET;
    sa->sin_port = htons((u_short)port);
    if (host == NULL || *host == 0)
    {
        sa->sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    unsigned long a = inet_addr(host);
    if (a == INADDR_NONE)
    {
        hostent* he = gethostbyname(host);
        if (he == NULL || he->h_addrtype != AF_INET || he->h_addr_list[0] == NULL)
        {
            WSASetLastError(WSAEINVAL);
            return false;
        }
        memcpy(&a, he->h_addr_list[0], 4);
    }
    sa->sin_addr.s_addr = a;
    return true;
}

} // namespace

BOOL AfxSocketInit(WSADATA* lpwsaData)
{
    static std::mutex m;
    static bool started = false;
    static WSADATA data;
    std::lock_guard<std::mutex> lock(m);
    if (!started)
    {
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return FALSE;
        started = true;
    }
    if (lpwsaData)
        *lpwsaData = data;
    return TRUE;
}

CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET), m_dwOwnerThread(0), m_nNotifyMsg(0)
{
}

CAsyncSocket::~CAsyncSocket()
{
    if (m_hSocket != INVALID_SOCKET)
        CAsyncSocket::Close();
}

void CAsyncSocket::Register()
{
    m_dwOwnerThread = GetCurrentThreadId();
    m_nNotifyMsg = kFirstNotify + t_state.nextMessage++ % kNotifyCount;
    t_state.map[m_hSocket] = Registration{this, m_nNotifyMsg};
}

void CAsyncSocket::Unregister()
{
    if (m_hSocket == INVALID_SOCKET)
        return;
    if (m_dwOwnerThread == GetCurrentThreadId())
    {
        auto it = t_state.map.find(m_hSocket);
        if (it != t_state.map.end() && it->second.object == this)
            t_state.map.erase(it);
    }
}

CAsyncSocket* CAsyncSocket::FromHandle(SOCKET hSocket)
{
    auto it = t_state.map.find(hSocket);
    return it == t_state.map.end() ? NULL : it->second.object;
}

void CAsyncSocket::DispatchNotify(UINT nMessage, SOCKET hSocket, long lEvent, int nError)
{
    auto it = t_state.map.find(hSocket);
    if (it == t_state.map.end() || it->second.message != nMessage)
        return; // closed or detached meanwhile, or about an earlier socket: a stale notification
    CAsyncSocket* p = it->second.object;
    switch (lEvent)
    {
    case FD_READ:
    {
        // Winsock posts FD_READ again after each recv while data remains. An error rides along
        // only when the socket has one: reading an open socket does no harm, closing it would.
        int error = 0;
        if (nError != 0 && SocketCloseState(hSocket, &error) != CLOSE_SEEN)
        {
            TRACE("socket %u: a read notice's error %d that the socket does not have\n",
                  (unsigned)hSocket, nError);
            nError = 0;
        }
        else if (nError != 0 && error != 0)
            nError = error;
        p->OnReceive(nError);
        break;
    }
    case FD_WRITE: p->OnSend(nError); break;
    case FD_OOB: p->OnOutOfBandData(nError); break;
    case FD_ACCEPT: p->OnAccept(nError); break;
    case FD_CONNECT:
        // A connect that succeeded leaves a connected socket, one that failed does not.
        if ((nError == 0) != SocketConnected(hSocket))
        {
            TRACE("socket %u: a connect notice (%d) that the socket does not agree with\n",
                  (unsigned)hSocket, nError);
            break;
        }
        p->OnConnect(nError);
        break;
    case FD_CLOSE:
    {
        // The peer may have sent its last bytes just before closing: let the object read
        // them while reading makes progress, then report the close.
        DWORD avail = 0, before = 0;
        for (int guard = 0; guard < 100000; ++guard)
        {
            if (FromHandle(hSocket) != p)
                return;
            if (ioctlsocket(hSocket, FIONREAD, (u_long*)&avail) != 0 || avail == 0)
                break;
            if (guard > 0 && avail >= before)
                break; // the object is not reading (delivery off): stop here
            before = avail;
            p->OnReceive(0);
        }
        if (FromHandle(hSocket) != p)
            return;
        int error = 0;
        switch (SocketCloseState(hSocket, &error))
        {
        case CLOSE_SEEN: p->OnClose(error); break;
        case CLOSE_UNKNOWN:
            // Bytes the object does not read now (delivery off, or more keep coming) stand in
            // front: the notice's own word and code mean nothing until they are read.
            p->OnCloseBehindData();
            break;
        case CLOSE_NOT_SEEN:
            TRACE("socket %u: a close notice (%d) for a connection that is still open\n",
                  (unsigned)hSocket, nError);
            break;
        }
        break;
    }
    default: break;
    }
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCSTR lpszSocketAddress)
{
    SOCKET s = socket(AF_INET, nSocketType, 0);
    if (s == INVALID_SOCKET)
        return FALSE;
    if (!Attach(s, lEvent))
    {
        int e = WSAGetLastError();
        closesocket(s);
        WSASetLastError(e);
        return FALSE;
    }
    if (!Bind(nSocketPort, lpszSocketAddress))
    {
        int e = WSAGetLastError();
        Close();
        WSASetLastError(e);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent)
{
    if (hSocket == INVALID_SOCKET)
        return FALSE;
    m_hSocket = hSocket;
    Register();
    if (!AsyncSelect(lEvent))
    {
        Unregister();
        m_hSocket = INVALID_SOCKET;
        return FALSE;
    }
    return TRUE;
}

SOCKET CAsyncSocket::Detach()
{
    SOCKET s = m_hSocket;
    if (s != INVALID_SOCKET)
    {
        if (SinkWindow())
            WSAAsyncSelect(s, SinkWindow(), 0, 0);
        Unregister();
    }
    m_hSocket = INVALID_SOCKET;
    return s;
}

BOOL CAsyncSocket::AsyncSelect(long lEvent)
{
    HWND h = SinkWindow();
    if (h == NULL)
    {
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    if (WSAAsyncSelect(m_hSocket, h, lEvent ? m_nNotifyMsg : 0, lEvent) == SOCKET_ERROR)
        return FALSE;
    // Bytes that came before this call (while the socket was not selected, or while another
    // thread owned it) raise no notice of their own until the next recv: post one, so that
    // waiting data is always announced. A notice too many only meets WSAEWOULDBLOCK.
    u_long waiting = 0;
    if ((lEvent & FD_READ) && ioctlsocket(m_hSocket, FIONREAD, &waiting) == 0 && waiting > 0)
        PostMessageA(h, m_nNotifyMsg, (WPARAM)m_hSocket, WSAMAKESELECTREPLY(FD_READ, 0));
    return TRUE;
}

BOOL CAsyncSocket::IOCtl(long lCommand, DWORD* lpArgument)
{
    return ioctlsocket(m_hSocket, lCommand, (u_long*)lpArgument) != SOCKET_ERROR;
}

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen,
                              int nLevel)
{
    return setsockopt(m_hSocket, nLevel, nOptionName, (const char*)lpOptionValue, nOptionLen) !=
           SOCKET_ERROR;
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel)
{
    return getsockopt(m_hSocket, nLevel, nOptionName, (char*)lpOptionValue, lpOptionLen) !=
           SOCKET_ERROR;
}

BOOL CAsyncSocket::GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
    return getsockname(m_hSocket, lpSockAddr, lpSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
    return getpeername(m_hSocket, lpSockAddr, lpSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::ShutDown(int nHow)
{
    return shutdown(m_hSocket, nHow) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCSTR lpszSocketAddress)
{
    sockaddr_in sa;
    if (!FillAddress(lpszSocketAddress, nSocketPort, &sa))
        return FALSE;
    return Bind((SOCKADDR*)&sa, sizeof(sa));
}

BOOL CAsyncSocket::Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    return bind(m_hSocket, lpSockAddr, nSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog)
{
    return listen(m_hSocket, nConnectionBacklog) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
    SOCKET s = accept(m_hSocket, lpSockAddr, lpSockAddrLen);
    if (s == INVALID_SOCKET)
        return FALSE;
    if (!rConnectedSocket.Attach(s))
    {
        closesocket(s);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::Connect(LPCSTR lpszHostAddress, UINT nHostPort)
{
    sockaddr_in sa;
    if (!FillAddress(lpszHostAddress, nHostPort, &sa))
        return FALSE;
    return Connect((SOCKADDR*)&sa, sizeof(sa));
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    return connect(m_hSocket, lpSockAddr, nSockAddrLen) != SOCKET_ERROR;
}

void CAsyncSocket::Close()
{
    if (m_hSocket == INVALID_SOCKET)
        return;
    SOCKET s = m_hSocket;
    Unregister();
    m_hSocket = INVALID_SOCKET;
    closesocket(s); // also cancels the WSAAsyncSelect registration
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    return recv(m_hSocket, (char*)lpBuf, nBufLen, nFlags);
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    return send(m_hSocket, (const char*)lpBuf, nBufLen, nFlags);
}

void CAsyncSocket::OnReceive(int)
{
}
void CAsyncSocket::OnSend(int)
{
}
void CAsyncSocket::OnOutOfBandData(int)
{
}
void CAsyncSocket::OnAccept(int)
{
}
void CAsyncSocket::OnConnect(int)
{
}
void CAsyncSocket::OnClose(int)
{
}
void CAsyncSocket::OnCloseBehindData()
{
    OnClose(0);
}

CSocket::CSocket() : m_nSendTimeout(30000)
{
}
CSocket::~CSocket()
{
}

int AfxSendWithDeadline(SOCKET s, const void* bytes, int length, int flags, DWORD timeoutMs)
{
    if (s == INVALID_SOCKET)
    {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    const char* p = (const char*)bytes;
    int left = length;
    DWORD lastProgress = GetTickCount();
    while (left > 0)
    {
        int n = send(s, p, left, flags);
        if (n > 0)
        {
            p += n;
            left -= n;
            lastProgress = GetTickCount();
            continue;
        }
        int e = WSAGetLastError();
        if (n == SOCKET_ERROR && e != WSAEWOULDBLOCK && e != WSAEINPROGRESS)
            return SOCKET_ERROR;
        if (GetTickCount() - lastProgress >= timeoutMs)
        {
            WSASetLastError(WSAETIMEDOUT);
            return SOCKET_ERROR;
        }
        // Wait for room in the send buffer without dispatching messages, so that no
        // handler runs in the middle of a write.
        fd_set wr;
        FD_ZERO(&wr);
        FD_SET(s, &wr);
        timeval tv = {0, 50000};
        select(0, NULL, &wr, NULL, &tv);
    }
    return length;
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    return AfxSendWithDeadline(m_hSocket, lpBuf, nBufLen, nFlags, m_nSendTimeout);
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    return CAsyncSocket::Receive(lpBuf, nBufLen, nFlags);
}
