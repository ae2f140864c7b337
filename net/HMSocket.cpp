// CHMSocket: framing, sending, assembling received messages, reply waits, delivery
// switches and closing.
#include "net/HMSocket.h"

#include <stdlib.h>
#include <string.h>

#include <map>

#include "afxwin.h"
#include "core/text/Log.h"
#include "core/text/Tick.h"
#include "net/FrameworkHelpers.h"
#include "net/NetSettings.h"

namespace
{

// On entry *dstLen holds the room at dst, on return the bytes written; the callers here take a
// result of 0 as success.
typedef int(__cdecl* ZipFn)(BYTE* dst, DWORD* dstLen, const BYTE* src, DWORD srcLen);
// Both pointers are set or both are NULL: LoadZipDll never leaves just one of them filled.
ZipFn g_pfnCompress = NULL;
ZipFn g_pfnUncompress = NULL;

const long kAllEvents = FD_ALL_EVENTS_AFX;

// The largest message taken from the server (a setting; sends keep MSG_MAX_SIZE), within the
// range the settings allow whatever the field holds.
unsigned long long MaxReceived()
{
    // A setting of 0, for example, gives MSG_MAX_SIZE, so the receive limit is never lower than
    // the send limit.
    DWORD most = GetNetSettings().maxReceivedMessage;
    return most < MSG_MAX_SIZE             ? MSG_MAX_SIZE
           : most > kNetMaxReceivedCeiling ? kNetMaxReceivedCeiling
                                           : most;
}

// The sockets paused between two batches, by their timer (a socket lives on one thread).
thread_local std::map<UINT_PTR, CHMSocket*> t_yields;

} // namespace

// Builds a message in one heap block that the caller releases with FreeMessage. A NULL body with a
// length gives a body of zeros; status is stored only when the id calls for the 12-byte header.
MessageHeader* AllocMessage(DWORD id, const void* body, DWORD bodyLength, DWORD status)
{
    DWORD hs = MsgHeaderSize(id);
    // Keeps hs + bodyLength + 1 at 0x7FFFFFF1 or less, so the 32-bit sum below cannot wrap to a
    // small allocation.
    if (bodyLength > 0x7FFFFFF0u - hs)
        return NULL;
    MessageHeader* m = (MessageHeader*)malloc(hs + bodyLength + 1);
    if (m == NULL)
        return NULL;
    m->id = id;
    m->length = bodyLength;
    // The id and length fill the first 8 bytes. With a shorter header the status field would fall
    // on the body, or past the block when the body is empty.
    if (hs == 12)
        m->status = status;
    if (bodyLength)
        memcpy((BYTE*)m + hs, body ? body : "", body ? bodyLength : 0);
    if (body == NULL && bodyLength)
        memset((BYTE*)m + hs, 0, bodyLength);
    ((BYTE*)m)[hs + bodyLength] = 0; // a terminator after the body (not counted)
    return m;
}

// Fits every message here, because AllocMessage, the receive buffer and the zip functions all use
// malloc or realloc. NULL is accepted, which the slot code relies on.
void FreeMessage(MessageHeader* msg)
{
    free(msg);
}

// Loads the zip functions on first need and keeps the DLL loaded. A failed load is not remembered,
// so the next call tries again. The lock keeps two threads from loading at once or seeing half-set
// pointers.
BOOL LoadZipDll()
{
    static CRITICAL_SECTION* cs = []
    {
        CRITICAL_SECTION* c = new CRITICAL_SECTION;
        InitializeCriticalSection(c);
        return c;
    }();
    EnterCriticalSection(cs);
    BOOL ok = g_pfnCompress && g_pfnUncompress;
    if (!ok)
    {
        HMODULE h = LoadProgramDll("ROZiz.dll");
        if (h)
        {
            g_pfnCompress = FunctionFrom<ZipFn>(GetProcAddress(h, "compress"));
            g_pfnUncompress = FunctionFrom<ZipFn>(GetProcAddress(h, "uncompress"));
            ok = g_pfnCompress && g_pfnUncompress;
            if (!ok)
            {
                // Cleared before the DLL goes, so that no pointer into unloaded code survives and
                // the next call starts afresh.
                g_pfnCompress = g_pfnUncompress = NULL;
                FreeLibrary(h);
            }
        }
    }
    LeaveCriticalSection(cs);
    return ok;
}

CHMSocket::CHMSocket()
    : m_nCloseReason(0), m_bMayClose(TRUE), m_bServerClosing(FALSE), m_dwTrusteeOption(0),
      m_bLeftByTrusteeQuit(FALSE), m_bProcessRegistered(FALSE), m_pChat(NULL), m_pFlyText(NULL),
      m_bWebNotices(TRUE), m_nUserCount(0), m_pUserRecords(NULL), m_nBlock1Len(0), m_pBlock1(NULL),
      m_nBlock2Len(0), m_pBlock2(NULL), m_dwLoginStatus(0), m_bLoginStatusHigh(FALSE),
      m_pfnTextBox(NULL), m_pfnIdBox(NULL), m_pfnProgress(NULL), m_bShowErrors(TRUE),
      m_nLastError(HMS_ERR_RESET), m_nTimeoutMs(30000), m_pCancelFlag(NULL), m_bCancelled(FALSE),
      m_bReceiveEnabled(TRUE), m_bDataPending(FALSE), m_nPauseCount(0), m_nYieldTimer(0),
      m_dwYieldStart(0), m_nBatchCount(0), m_dwBatchStart(0), m_pRecvBuf(NULL), m_nRecvFill(0),
      m_bClosing(FALSE), m_bLoginPending(FALSE), m_bSendTransform(FALSE), m_bRecvTransform(FALSE),
      m_dwSendState(0), m_dwRecvState(0), m_pSendCode(NULL), m_pRecvCode(NULL),
      m_bPumpDuringWaits(TRUE), m_bTunnelling(FALSE), m_nWaitsInProgress(0),
      m_bFixedAddressTaken(FALSE), m_bProgressDialog(TRUE), m_pWebNotice(NULL),
      m_bProxyEnabled(FALSE), m_nSocksPort(0), m_nSocksVersion(0), m_bConnecting(FALSE),
      m_nP80Port(0), m_dwP80Value(0), m_bTunnelAllowed(FALSE)
{
    memset(m_OwnRecord, 0, sizeof(m_OwnRecord));
    m_szOwnName[0] = 0;
    m_szSocksServer[0] = 0;
    m_szProxyUser[0] = 0;
    m_szProxyPassword[0] = 0;
    // Must come before ResetWaitSlots, which frees the result pointer of each slot.
    memset(m_Slots, 0, sizeof(m_Slots));
    memset(&m_TunnelTarget, 0, sizeof(m_TunnelTarget));
    ResetWaitSlots();
}

CHMSocket::~CHMSocket()
{
    // Close releases the connection, the slots, the receive buffer and the transforms; the login
    // copies and the proxy credentials outlive a Close and are dropped only here.
    CHMSocket::Close();
    FreeLoginCopies();
    // SecureZeroMemory rather than memset, since a compiler may drop a plain clear of memory that
    // is about to disappear.
    SecureZeroMemory(m_szProxyPassword, sizeof(m_szProxyPassword));
    SecureZeroMemory(m_szProxyUser, sizeof(m_szProxyUser));
}

std::string CHMSocket::LoadStr(UINT id) const
{
    return HMLoadString(id);
}

// ---------------------------------------------------------------------------------------
// Boxes

void CHMSocket::SetCallbacks(HMTextBoxFn textBox, HMIdBoxFn idBox)
{
    m_pfnTextBox = textBox;
    m_pfnIdBox = idBox;
}

int CHMSocket::MessageBoxText(LPCSTR text, UINT type, int countdown)
{
    CancelChildModes();
    if (m_pfnTextBox)
        return m_pfnTextBox(text, type, countdown);
    return HMMessageBox(text, type, countdown);
}

int CHMSocket::MessageBoxId(UINT id, UINT type, int countdown)
{
    CancelChildModes();
    if (m_pfnIdBox)
        return m_pfnIdBox(id, type, countdown);
    return HMMessageBoxId(id, type, countdown);
}

// Unlike MessageBoxText this leaves child modes alone and has no countdown; the socket's own
// notices go through it and ReportId.
int CHMSocket::ReportText(LPCSTR text, UINT type)
{
    if (m_pfnTextBox)
        return m_pfnTextBox(text, type, 0);
    return HMMessageBox(text, type, 0);
}

int CHMSocket::ReportId(UINT id, UINT type)
{
    if (m_pfnIdBox)
        return m_pfnIdBox(id, type, -1);
    return HMMessageBoxId(id, type, 0);
}

// ---------------------------------------------------------------------------------------
// Waits

DWORD CHMSocket::TimeoutMillis() const
{
    return m_nTimeoutMs;
}

// Sets the same field as SetTimeoutMillis, in seconds. The old value comes back in whole seconds:
// 1500 ms is returned as 1, so use SetTimeoutMillis to save and restore an exact value.
UINT CHMSocket::SetConnectTimeout(UINT seconds)
{
    UINT old = TimeoutMillis() / 1000;
    m_nTimeoutMs = seconds * 1000;
    return old;
}

UINT CHMSocket::SetTimeoutMillis(UINT ms)
{
    UINT old = TimeoutMillis();
    m_nTimeoutMs = ms;
    return old;
}

// The flag stays the caller's and must live as long as it is installed, because WaitStep reads and
// writes through it. Installing a flag clears it, also when an earlier one is put back.
DWORD* CHMSocket::SetCancelFlag(DWORD* flag)
{
    DWORD* old = m_pCancelFlag;
    m_pCancelFlag = flag;
    if (flag)
        *flag = 0;
    return old;
}

// Handles at most one message per call, so WaitStep can look at the deadline and the cancel flag
// between messages. Dispatching may run any handler, including one that closes this socket or
// starts another wait.
void CHMSocket::PumpWaitMessages()
{
    MSG msg;
    if (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
    {
        Sleep(1);
        return;
    }
    if (msg.message == WM_QUIT)
    {
        // Leave the quit for the application's own loop.
        PostQuitMessage((int)msg.wParam);
        // Tells WaitStep that the wait must end, since this function returns nothing.
        m_bCancelled = TRUE;
        return;
    }
    CWinThread* thread = AfxGetThread();
    if (thread && thread->PreTranslateMessage(&msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

// One turn of a wait loop: TRUE to go on, FALSE to give up with m_nLastError set. startTick is the
// caller's variable because a Yes to the time-out question restarts the period.
BOOL CHMSocket::WaitStep(DWORD& startTick, BOOL pump)
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms.
    if (HMGetTickCount() - startTick >= TimeoutMillis())
    {
        if (!m_bShowErrors)
        {
            m_nLastError = WSAETIMEDOUT;
            return FALSE;
        }
        int answer = ReportId(29910, MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES)
        {
            // Raises the caller's flag too, so other loops that watch the same flag also stop.
            if (m_pCancelFlag)
                *m_pCancelFlag = 1;
            m_bCancelled = TRUE;
            m_nLastError = WSAETIMEDOUT;
            return FALSE;
        }
        // Counted from the answer, so the time the box stood open does not use up the new period.
        startTick = HMGetTickCount();
    }
    if (m_pCancelFlag && *m_pCancelFlag)
    {
        m_bCancelled = TRUE;
        m_nLastError = HMS_ERR_CANCELLED;
        return FALSE;
    }
    if (pump)
    {
        // The flag may still be set from an earlier wait; only a change during this pump ends the
        // current one.
        BOOL before = m_bCancelled;
        PumpWaitMessages();
        if (m_bCancelled && !before)
        {
            m_nLastError = HMS_ERR_CANCELLED; // the application is quitting
            return FALSE;
        }
    }
    else
    {
        Sleep(10);
    }
    return TRUE;
}

void CHMSocket::ResetWaitSlots()
{
    // Only forgets the handle. Close must have closed or detached the socket before it gets here.
    m_hSocket = INVALID_SOCKET;
    m_nLastError = HMS_ERR_RESET;
    m_bCancelled = FALSE;
    // A SendPacket still waiting on a slot finds it not done and, with the socket gone, returns
    // FALSE. Replies handed out earlier are freed here as well.
    for (WaitSlot& s : m_Slots)
    {
        FreeMessage(s.result);
        memset(&s, 0, sizeof(s));
    }
    m_bReceiveEnabled = TRUE;
    m_bDataPending = FALSE;
    m_nPauseCount = 0;
    free(m_pRecvBuf);
    m_pRecvBuf = NULL;
    m_nRecvFill = 0;
    m_bProxyEnabled = FALSE;
    m_bLoginPending = FALSE;
    ReleaseTransforms();
}

void CHMSocket::ReleaseTransforms()
{
    // The flags go down before the code is freed, and the states return to 0 so that nothing of
    // the old byte stream carries into the next connection.
    m_bSendTransform = m_bRecvTransform = FALSE;
    if (m_pSendCode)
        VirtualFree(m_pSendCode, 0, MEM_RELEASE);
    if (m_pRecvCode)
        VirtualFree(m_pRecvCode, 0, MEM_RELEASE);
    m_pSendCode = m_pRecvCode = NULL;
    m_dwSendState = m_dwRecvState = 0;
}

// ---------------------------------------------------------------------------------------
// Sending

BOOL CHMSocket::SendPacket(const MessageHeader* msg, MessageHeader** replyOut, DWORD replyId)
{
    // While the reply to a login message is awaited every other SendPacket is refused. In tunnel
    // mode the connection counts as open whatever m_hSocket holds.
    if ((m_hSocket == INVALID_SOCKET && !m_bTunnelling) || m_bLoginPending)
        return FALSE;
    if (msg)
    {
        unsigned long long size = MsgTotalSize(msg);
        if (size > MSG_MAX_SIZE)
        {
            g_Log.Log("【CHMSocket::SendPacket】message 0x%08X of %I64u bytes is too large",
                      msg->id, size);
            ReportId(29674, MB_ICONINFORMATION);
            return FALSE;
        }
        int r = Send(msg, (int)size, 0);
        if (r == 0 || r == SOCKET_ERROR)
            return FALSE;
    }
    if (replyOut == NULL)
        return TRUE;

    // Without an explicit replyId the answer is the request's id with the reply bit: 0x100 waits
    // for 0x100 | MSG_REPLY_BIT. A NULL msg sends nothing and just waits for replyId.
    DWORD wanted = replyId ? replyId : ((msg ? msg->id : 0) | MSG_REPLY_BIT);
    int slot = -1;
    // Waits can nest, since the loop below pumps messages whose handlers may call SendPacket
    // again; each wait takes its own slot.
    for (int i = 0; i < 10; ++i)
    {
        if (!m_Slots[i].active)
        {
            slot = i;
            break;
        }
    }
    if (slot < 0)
    {
        g_Log.Log("【CHMSocket::SendPacket】all reply waits are busy");
        OnClose(m_nLastError);
        return FALSE;
    }
    WaitSlot& s = m_Slots[slot];
    // Releases the reply of the slot's previous use, which stayed with the slot after it was
    // handed out.
    FreeMessage(s.result);
    s.wantedId = wanted;
    s.result = NULL;
    s.done = 0;
    s.active = 1;
    // With HMS_WAIT_ONLY the reply merely ends the wait and still goes to OnPacket; otherwise the
    // slot keeps it and OnPacket never sees it.
    s.wantData = (replyOut != HMS_WAIT_ONLY);
    if (msg && (msg->id == 0x100 || msg->id == 0x200))
        m_bLoginPending = TRUE;

    ++m_nWaitsInProgress;
    DWORD start = HMGetTickCount();
    // OnReceive sets done from inside the messages that WaitStep pumps, so this thread must keep
    // pumping for the reply to arrive.
    while (!m_Slots[slot].done)
    {
        // A handler run by the pump may have closed the connection.
        if (m_hSocket == INVALID_SOCKET && !m_bTunnelling)
        {
            m_Slots[slot].active = 0;
            m_bLoginPending = FALSE;
            --m_nWaitsInProgress;
            return FALSE;
        }
        if (!WaitStep(start, TRUE))
        {
            // The slot is given up before OnClose, so a late reply cannot match a wait that has
            // ended.
            m_Slots[slot].active = 0;
            m_bLoginPending = FALSE;
            --m_nWaitsInProgress;
            // Giving up on a reply whose data was wanted closes the connection; a plain wait
            // leaves it open.
            if (replyOut != HMS_WAIT_ONLY)
                OnClose(m_nLastError);
            // Set after OnClose, which writes its own code to m_nLastError.
            m_nLastError = HMS_ERR_NO_REPLY;
            WSASetLastError(HMS_ERR_NO_REPLY);
            return FALSE;
        }
    }
    --m_nWaitsInProgress;
    if (m_hSocket == INVALID_SOCKET && !m_bTunnelling)
        return FALSE;
    m_Slots[slot].active = 0;
    // The slot still owns the reply. The caller may read it until the slot is used for another
    // wait or the slots are reset, and must not free it.
    if (replyOut != HMS_WAIT_ONLY)
        *replyOut = m_Slots[slot].result;
    m_bLoginPending = FALSE;
    return TRUE;
}

BOOL CHMSocket::SendAll(const void* p, int n)
{
    int r = Send(p, n, 0);
    return r != 0 && r != SOCKET_ERROR;
}

// The single way out for bytes, through the tunnel or the plain socket. The transform state runs
// on from call to call, so bytes must reach the wire in the order of the calls.
int CHMSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    const void* data = lpBuf;
    BYTE* copy = NULL;
    if (m_bSendTransform && m_pSendCode && nBufLen > 0)
    {
        // The transform works in place and the buffer is the caller's constant data, so it gets a
        // copy.
        copy = (BYTE*)malloc(nBufLen);
        if (copy == NULL)
        {
            // Code -1 closes the connection without a notice (see ShowSocketError).
            OnClose(-1);
            return 0;
        }
        memcpy(copy, lpBuf, nBufLen);
        FunctionFrom<HMTransformFn>(m_pSendCode)(copy, nBufLen, &m_dwSendState);
        data = copy;
    }
    int r;
    if (m_bTunnelling)
    {
        // Copied before each write, so a change to the socket's deadline also holds for the
        // tunnel.
        m_Tunnel.m_nSendTimeout = m_nSendTimeout;
        r = m_Tunnel.Send(data, nBufLen, nFlags);
    }
    else
        r = CSocket::Send(data, nBufLen, nFlags);
    if (copy)
    {
        SecureZeroMemory(copy, nBufLen);
        free(copy);
    }
    return r;
}

// Transforms just the r bytes that came, in place. The state carries over between calls, so a
// message read in several pieces comes out as if read at once. A peek must not go through here, as
// it would advance the state for bytes read again later.
int CHMSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    int r = CSocket::Receive(lpBuf, nBufLen, nFlags);
    if (m_bRecvTransform && m_pRecvCode && r != 0 && r != SOCKET_ERROR)
        FunctionFrom<HMTransformFn>(m_pRecvCode)((BYTE*)lpBuf, r, &m_dwRecvState);
    return r;
}

// ---------------------------------------------------------------------------------------
// Receiving

DWORD CHMSocket::GetReadableCount()
{
    // 0 stands for no data, a closed peer and a failed query alike; callers that must tell them
    // apart go on to CheckPeerClosed.
    DWORD n = 0;
    if (m_hSocket == INVALID_SOCKET || !IOCtl(FIONREAD, &n))
        return 0;
    return n;
}

// Returns the bytes gathered so far. The size stays 0 until the 8 bytes with id and length are in,
// and is capped at 0xFFFFFFFF where header plus length would exceed 32 bits.
DWORD CHMSocket::GetReceiveFill(DWORD* messageSize) const
{
    if (messageSize)
    {
        *messageSize = 0;
        if (m_pRecvBuf && m_nRecvFill >= 8)
        {
            const MessageHeader* h = (const MessageHeader*)m_pRecvBuf;
            const unsigned long long total = (unsigned long long)MsgHeaderSize(h->id) + h->length;
            *messageSize = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)total;
        }
    }
    return m_nRecvFill;
}

// Assembles one message across as many notices as it takes, then gives it to a waiting SendPacket
// or to OnPacket. ReArm and ReadWhileStarved call it directly too, so it must cope with finding no
// data. A partial message stays in m_pRecvBuf with m_nRecvFill bytes until the next call.
void CHMSocket::OnReceive(int nErrorCode)
{
    m_nLastError = nErrorCode;
    if (nErrorCode != 0)
    {
        OnClose(nErrorCode);
        return;
    }
    // Delivery is off: the notice is only remembered, and ReArm reads the data later.
    if (!m_bReceiveEnabled || m_nPauseCount > 0 || m_nYieldTimer)
    {
        m_bDataPending = TRUE;
        return;
    }
    for (;;)
    {
        if (m_hSocket == INVALID_SOCKET)
            return;
        DWORD avail = GetReadableCount();
        if (avail == 0)
        {
            if (CheckPeerClosed())
                return;
            // Switching the notices off and on makes Winsock post a new one if data has arrived
            // since the count was taken.
            AsyncSelect(0);
            AsyncSelect(kAllEvents);
            return;
        }

        // Never read past the message being assembled.
        DWORD want;
        // The target grows as more becomes known. A message with a 12-byte header and a 100-byte
        // body is read up to 8 bytes (id and length), then 12, then 112.
        if (m_nRecvFill < 8)
        {
            want = 8;
        }
        else
        {
            const MessageHeader* h = (const MessageHeader*)m_pRecvBuf;
            DWORD hs = MsgHeaderSize(h->id);
            if (m_nRecvFill < hs)
            {
                want = hs;
            }
            else
            {
                unsigned long long total = (unsigned long long)hs + h->length;
                // Tested before the buffer grows. The sum is 64-bit because 8 + 0xFFFFFFFC would
                // wrap to 4 in 32 bits.
                if (total > MaxReceived())
                {
                    g_Log.Log(
                        "【CHMSocket::OnReceive】message 0x%08X announces %u body bytes; closing",
                        h->id, h->length);
                    OnClose(WSAECONNABORTED);
                    return;
                }
                want = (DWORD)total;
            }
        }

        // One byte more than the message, for the terminator. If this fails the old block is still
        // in m_pRecvBuf, and closing frees it.
        BYTE* grown = (BYTE*)realloc(m_pRecvBuf, want + 1);
        if (grown == NULL)
        {
            OnClose(m_nLastError);
            return;
        }
        m_pRecvBuf = grown;
        int r = Receive(m_pRecvBuf + m_nRecvFill, (int)(want - m_nRecvFill), 0);
        if (r == 0)
        {
            OnClose(WSAGetLastError());
            return;
        }
        if (r == SOCKET_ERROR)
        {
            int e = WSAGetLastError();
            // Having nothing to read just now is no failure: the part already read is kept for the
            // next notice.
            if (e != WSAEWOULDBLOCK && e != WSAEINPROGRESS)
                OnClose(e);
            return;
        }
        m_nRecvFill += r;
        // The rest of a message that is already here is read at once: a notice for bytes
        // that came while delivery was off is posted only once.
        if (m_nRecvFill < 8)
        {
            if (GetReadableCount() > 0)
                continue;
            return;
        }
        MessageHeader* h = (MessageHeader*)m_pRecvBuf;
        DWORD hs = MsgHeaderSize(h->id);
        if (m_nRecvFill < hs)
        {
            if (GetReadableCount() > 0)
                continue;
            return;
        }
        unsigned long long total = (unsigned long long)hs + h->length;
        if (total > MaxReceived())
        {
            g_Log.Log("【CHMSocket::OnReceive】message 0x%08X announces %u body bytes; closing",
                      h->id, h->length);
            OnClose(WSAECONNABORTED);
            return;
        }
        if (m_nRecvFill < total)
        {
            if (GetReadableCount() > 0)
                continue;
            return;
        }
        break;
    }

    // A whole message.
    MessageHeader* h = (MessageHeader*)m_pRecvBuf;
    const unsigned long long total = (unsigned long long)MsgHeaderSize(h->id) + h->length;
    m_pRecvBuf[total] = 0;
    MessageHeader* msg = h;
    // MSG_REFUSAL_ID is exempt: it is passed on as it came, even with the compressed bit in its
    // id.
    if ((h->id & MSG_COMPRESSED_BIT) && h->id != MSG_REFUSAL_ID)
    {
        msg = DecompressPacket(h);
        if (msg == NULL)
        {
            OnClose(m_nLastError ? m_nLastError : WSAECONNABORTED);
            return;
        }
        // The expanded message is a block of its own; without compression the receive buffer
        // itself becomes the message.
        free(m_pRecvBuf);
    }
    // Let go before delivery: a handler that pumps messages can re-enter OnReceive and needs an
    // empty buffer, and a Close inside it must not free the message in use.
    m_pRecvBuf = NULL;
    m_nRecvFill = 0;

    for (WaitSlot& s : m_Slots)
    {
        // The slot stays active until its SendPacket wakes, so a second matching message can come
        // first; it then replaces the earlier result.
        if (s.active && s.wantedId == msg->id)
        {
            s.done = 1;
            if (s.wantData)
            {
                FreeMessage(s.result);
                s.result = msg;
                return;
            }
        }
    }

    if (m_nBatchCount++ == 0)
        m_dwBatchStart = GetTickCount();
    try
    {
        // The message is freed after this call, so a handler must copy what it wants to keep and
        // must not free it.
        OnPacket(msg);
    }
    catch (...)
    {
        g_Log.Log("[exception] CHMSocket::OnReceive() message 0x%08X", msg->id);
        ExitProcess(0);
    }
    FreeMessage(msg);
    // The next message may be here already: announce it now rather than wait for a notice
    // that Wine does not always post again after the read, or, after a whole batch, once the
    // thread's timers have had their turn. With nothing left, a close that came while
    // delivery was off is reported now.
    if (m_bReceiveEnabled && m_nPauseCount == 0 && m_hSocket != INVALID_SOCKET && !m_nYieldTimer)
    {
        if (GetReadableCount() == 0)
        {
            // The queue ran dry, so the next message opens a new batch with a fresh start time.
            m_nBatchCount = 0;
            CheckPeerClosed();
        }
        else if (BatchSpent())
            YieldToTimers();
        else
            AsyncSelect(kAllEvents);
    }
}

// Either limit ends a batch: the number of messages or the time since its first one.
BOOL CHMSocket::BatchSpent() const
{
    return m_nBatchCount >= kReadBatchMessages ||
           GetTickCount() - m_dwBatchStart >= kReadBatchMillis;
}

void CHMSocket::YieldToTimers()
{
    // A notice the system still posts finds the pause and leaves the data waiting. The
    // timer's message comes only when no posted message waits, after the thread's paints,
    // and after the timers that fell due before it.
    m_bDataPending = TRUE;
    // ReadWhileStarved uses this to see whether the timer is overdue.
    m_dwYieldStart = GetTickCount();
    // A timer without a window passes its callback nothing but the id, hence the map from id to
    // socket. While m_nYieldTimer is not 0, OnReceive leaves the data waiting.
    m_nYieldTimer = ::SetTimer(NULL, 0, USER_TIMER_MINIMUM, ResumeAfterYield);
    if (!m_nYieldTimer)
    {
        AsyncSelect(kAllEvents); // no timer to be had: read on
        return;
    }
    t_yields[m_nYieldTimer] = this;
}

void CHMSocket::CancelYield()
{
    if (!m_nYieldTimer)
        return;
    ::KillTimer(NULL, m_nYieldTimer);
    // KillTimer does not remove a timer message already in the queue. With the entry gone,
    // ResumeAfterYield ignores such a message and does not touch a socket that may no longer
    // exist.
    t_yields.erase(m_nYieldTimer);
    m_nYieldTimer = 0;
}

void CALLBACK CHMSocket::ResumeAfterYield(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(NULL, id);
    auto it = t_yields.find(id);
    if (it == t_yields.end())
        return;
    CHMSocket* socket = it->second;
    // The pause is fully undone before ReArm, which reads at once and may begin the next pause.
    // The socket is not used after that call, since a handler may have closed it.
    t_yields.erase(it);
    socket->m_nYieldTimer = 0;
    socket->m_nBatchCount = 0;
    socket->ReArm();
}

// Keeps reading when the thread is so busy that notices and timers come late. It first ends an
// overdue pause; without a pause it reads up to one batch directly.
void CHMSocket::ReadWhileStarved()
{
    if (m_hSocket == INVALID_SOCKET || m_bClosing)
        return;
    if (m_nYieldTimer)
    {
        // The pause's timer waits behind posted messages: the pause has had its time.
        if (GetTickCount() - m_dwYieldStart < kYieldLateMs)
            return;
        CancelYield();
        m_nBatchCount = 0;
        ReArm();
        return;
    }
    if (m_bTunnelling)
        return;
    // What the read notices would have read by now; the batch's own pause ends the loop.
    for (DWORD n = 0; n < kReadBatchMessages; ++n)
    {
        // Tested again before each read, because the handler of the last message may have closed
        // the socket or turned delivery off.
        if (m_hSocket == INVALID_SOCKET || !m_bReceiveEnabled || m_nPauseCount > 0 ||
            m_nYieldTimer || GetReadableCount() == 0)
            break;
        OnReceive(0);
    }
}

// Handles the end of the connection without losing what arrived before it: unread data is
// delivered first, and the close is found once the count is 0.
void CHMSocket::OnCloseBehindData()
{
    if (m_hSocket == INVALID_SOCKET || m_bClosing || m_bTunnelling)
        return;
    if (!m_bReceiveEnabled || m_nPauseCount > 0 || m_nYieldTimer)
    {
        // Read, and the end looked for, once delivery is on again (ReArm).
        m_bDataPending = TRUE;
        return;
    }
    if (GetReadableCount() == 0)
        CheckPeerClosed();
    else
        AsyncSelect(kAllEvents); // a read notice for what waits
}

// Returns a new block with the plain message, or NULL; the input stays the caller's. A compressed
// body is the 4-byte expanded size followed by the compressed bytes.
MessageHeader* CHMSocket::DecompressPacket(const MessageHeader* msg)
{
    DWORD hs = MsgHeaderSize(msg->id);
    if (msg->length < 4)
    {
        g_Log.Log("【CHMSocket::DecompressPacket】compressed body of %u bytes", msg->length);
        return NULL;
    }
    DWORD announced;
    memcpy(&announced, (const BYTE*)msg + hs, 4);
    // Sizes in 64 bits: header + announced + 1 must not wrap to a small buffer.
    const unsigned long long need = (unsigned long long)hs + announced + 1;
    // With a 12-byte header and 1000 bytes announced, need is 1013 and 1012 is held against the
    // limit. The second test matters where size_t has 32 bits.
    if (need - 1 > MaxReceived() || need > (unsigned long long)(size_t)-1)
    {
        g_Log.Log("【CHMSocket::DecompressPacket】message 0x%08X would expand to %u bytes", msg->id,
                  announced);
        return NULL;
    }
    if (!LoadZipDll())
    {
        g_Log.Log("【CHMSocket::DecompressPacket】ROZiz.dll not available");
        return NULL;
    }
    MessageHeader* out = (MessageHeader*)malloc((size_t)need);
    if (out == NULL)
        return NULL;
    DWORD dstLen = announced;
    // The body is as long as the expansion says (at most the announced length, the room it
    // was given).
    int r = g_pfnUncompress((BYTE*)out + hs, &dstLen, (const BYTE*)msg + hs + 4, msg->length - 4);
    if (r != 0 || dstLen > announced)
    {
        g_Log.Log(
            "【CHMSocket::DecompressPacket】message 0x%08X: expansion failed (%d, %u of %u bytes)",
            msg->id, r, dstLen, announced);
        free(out);
        return NULL;
    }
    memcpy(out, msg, hs);
    // Waiting slots and OnPacket compare plain ids, so the bit must be gone before delivery.
    out->id &= ~MSG_COMPRESSED_BIT;
    out->length = dstLen;
    ((BYTE*)out)[hs + dstLen] = 0;
    return out;
}

// Returns a new compressed message, or NULL when the body is under 100 bytes or compression fails;
// the input is left as it was.
MessageHeader* CHMSocket::CompressPacket(const MessageHeader* msg)
{
    if (msg->length < 100 || !LoadZipDll())
        return NULL;
    DWORD hs = MsgHeaderSize(msg->id);
    MessageHeader* out = (MessageHeader*)malloc(hs + msg->length + 4);
    if (out == NULL)
        return NULL;
    // The room equals the plain length, so a body that would grow fails and gives NULL. If 1000
    // bytes shrink to 400, the new length is 404.
    DWORD cap = msg->length;
    int r = g_pfnCompress((BYTE*)out + hs + 4, &cap, MsgBody(msg), msg->length);
    if (r != 0)
    {
        free(out);
        return NULL;
    }
    memcpy(out, msg, hs);
    // The plain length goes first in the body, where DecompressPacket reads it as the announced
    // size.
    memcpy((BYTE*)out + hs, &msg->length, 4);
    out->id |= MSG_COMPRESSED_BIT;
    out->length = cap + 4;
    return out;
}

// ---------------------------------------------------------------------------------------
// Delivery switches

void CHMSocket::ReArm()
{
    // Both switches must allow delivery: receiving enabled and no pause outstanding.
    if (!m_bReceiveEnabled || m_nPauseCount > 0)
        return;
    if (m_hSocket != INVALID_SOCKET)
        AsyncSelect(kAllEvents);
    if (m_bDataPending)
    {
        // Cleared before the call, because OnReceive may set it again when it starts a batch
        // pause.
        m_bDataPending = FALSE;
        OnReceive(0);
    }
    else if (m_hSocket != INVALID_SOCKET && GetReadableCount() == 0)
        CheckPeerClosed();
}

// TRUE means OnClose has already run, so the caller must stop at once. Without data, a closed
// connection and a silent one look alike to GetReadableCount; this tells them apart.
BOOL CHMSocket::CheckPeerClosed()
{
    if (m_hSocket == INVALID_SOCKET || m_bTunnelling || m_bClosing || !m_bReceiveEnabled ||
        m_nPauseCount > 0 || GetReadableCount() > 0)
        return FALSE;
    // The socket does not block: an open connection without data answers WSAEWOULDBLOCK, a
    // closed one 0 (or its error).
    char c;
    // Peeks with the raw recv, so the byte stays queued and the receive transform's state does not
    // move.
    int r = ::recv(m_hSocket, &c, 1, MSG_PEEK);
    if (r > 0)
        return FALSE;
    int e = r == 0 ? 0 : WSAGetLastError();
    if (r == SOCKET_ERROR && (e == WSAEWOULDBLOCK || e == WSAEINPROGRESS || e == WSAEINTR))
        return FALSE;
    g_Log.Log("【CHMSocket::CheckPeerClosed】the server closed the connection (%d)", e);
    OnClose(e);
    return TRUE;
}

// Postpones an orderly close (code 0) while delivery is off and data is still unread; ReArm then
// reads the data and finds the end. A close with an error code is never postponed.
BOOL CHMSocket::DefersClose(int nErrorCode)
{
    if (nErrorCode != 0 || m_bClosing || m_bTunnelling || m_hSocket == INVALID_SOCKET ||
        (m_bReceiveEnabled && m_nPauseCount == 0 && !m_nYieldTimer) || GetReadableCount() == 0)
        return FALSE;
    m_bDataPending = TRUE;
    return TRUE;
}

// A plain switch, not a count: one EnableReceive undoes several DisableReceive calls. It works
// apart from the pause count, and ReArm looks at both.
void CHMSocket::EnableReceive()
{
    if (m_bReceiveEnabled)
        return;
    m_bReceiveEnabled = TRUE;
    if (m_hSocket != INVALID_SOCKET)
        ReArm();
}

void CHMSocket::DisableReceive()
{
    m_bReceiveEnabled = FALSE;
    if (m_hSocket != INVALID_SOCKET)
        AsyncSelect(0);
}

// Pauses are counted: after two PauseReceive calls, delivery returns with the second
// ResumeReceive.
void CHMSocket::PauseReceive()
{
    ++m_nPauseCount;
    if (m_hSocket != INVALID_SOCKET)
        AsyncSelect(0);
}

void CHMSocket::ResumeReceive()
{
    if (m_nPauseCount > 0)
        --m_nPauseCount;
    ReArm();
}

void CHMSocket::ResumeAfterBox()
{
    if (m_nPauseCount > 0)
        --m_nPauseCount;
    if (!m_bReceiveEnabled || m_nPauseCount > 0 || m_hSocket == INVALID_SOCKET || m_nYieldTimer)
        return;
    // Not ReArm: that would read the next message (perhaps the next box) at once, inside the
    // handler of this one. The batch pause's timer re-arms from the message loop instead.
    YieldToTimers();
}

// ---------------------------------------------------------------------------------------
// Closing

void CHMSocket::Close()
{
    // First of all, so no timer resumes reading on a connection that is being taken down.
    CancelYield();
    m_nBatchCount = 0;
    m_bMayClose = TRUE;
    // Keeps an OnClose that arrives during the teardown from calling Close again or showing an
    // error.
    m_bClosing = TRUE;
    StopConnectWorker();
    if (m_bTunnelling)
    {
        // In tunnel mode the handle belongs to m_Tunnel, so it is detached here to keep
        // CSocket::Close from closing it a second time.
        if (m_hSocket != INVALID_SOCKET)
            Detach();
        m_Tunnel.Close();
        m_bTunnelling = FALSE;
    }
    CSocket::Close();
    // Comes after the socket is closed, as it overwrites m_hSocket. It also sets m_nLastError to
    // HMS_ERR_RESET.
    ResetWaitSlots();
    m_bClosing = FALSE;
    if (m_pWebNotice)
    {
        delete m_pWebNotice;
        m_pWebNotice = NULL;
    }
}

void CHMSocket::OnClose(int nErrorCode)
{
    if (DefersClose(nErrorCode))
        return;
    if (m_bProcessRegistered)
    {
        char path[MAX_PATH];
        GetModuleFileNameA(NULL, path, MAX_PATH);
        // The file name alone, such as b.exe from C:\a\b.exe; a path without a backslash is used
        // whole.
        const char* name = strrchr(path, '\\');
        RegisterProcessId(name ? name + 1 : path, GetCurrentProcessId(), FALSE);
        m_bProcessRegistered = FALSE;
    }
    m_Tunnel.OnClose(nErrorCode);
    m_bMayClose = TRUE;
    m_nLastError = nErrorCode;
    if (!m_bClosing)
    {
        CSocket::OnClose(nErrorCode);
        Close();
        // Close has reset the code, so the real reason is put back for callers that read it
        // afterwards.
        m_nLastError = nErrorCode;
        // Reported last: a box may run a message loop, and handlers then find the socket already
        // closed.
        ShowSocketError(nErrorCode);
    }
}

void CHMSocket::ShowSocketError(int code)
{
    if (!m_bShowErrors || m_bCancelled)
        return;
    UINT id;
    switch (code)
    {
    // An orderly close by the server gets the same text as a reset connection.
    case 0:
    case WSAECONNRESET: id = 29900; break;
    case WSAECONNREFUSED: id = 29901; break;
    case WSAENETRESET: id = 29902; break;
    case WSAECONNABORTED: id = 29903; break;
    case HMS_ERR_SOCKS_UNREACHABLE: id = 29904; break;
    case HMS_ERR_PROXY_FAILED: id = 29905; break;
    case WSAETIMEDOUT: id = 29907; break;
    case WSAHOST_NOT_FOUND: id = 29909; break;
    // A cancelled wait and the internal code -1 close without a notice.
    case HMS_ERR_CANCELLED:
    case -1: return;
    default: id = 29906; break;
    }
    ReportId(id, MB_ICONEXCLAMATION);
}
