/*
 * Passes packets, closes and player notices of the connection to functions registered at run time,
 * called with the owner pointer plus an offset. The table m_Handlers is shared: slots 0 to 99
 * belong to watched message ids, and the HMSH_ constants name the slots from 100 on. An owner must
 * be set before events arrive, because without one no handler runs and the base class handling, or
 * nothing, takes its place.
 */
#include "net/MahJongSocket.h"

#include <string.h>

namespace
{

void ClearEntry(SocketHandlerEntry& e)
{
    e.fn = NULL;
    e.adjust = 0;
    e.reserved = 0;
    e.unused = (DWORD)-1;
}

} // namespace

CMahJongSocket::CMahJongSocket()
    : m_pOwner(NULL), m_nWatched(0), m_bAlsoBaseOffline(FALSE), m_bAlsoBaseBack(FALSE)
{
    memset(m_WatchedIds, 0, sizeof(m_WatchedIds));
    ClearHandlers();
    InitializeCriticalSection(&m_QueueLock);
    m_Queue.reserve(10);
}

CMahJongSocket::~CMahJongSocket()
{
    for (MessageHeader* m : m_Queue)
        FreeMessage(m);
    m_Queue.clear();
    DeleteCriticalSection(&m_QueueLock);
}

void CMahJongSocket::ClearHandlers()
{
    for (SocketHandlerEntry& e : m_Handlers)
        ClearEntry(e);
    ClearEntry(m_Default);
    // The old ids stay in m_WatchedIds but lie beyond the count, so OnPacket no longer looks at
    // them.
    m_nWatched = 0;
}

void CMahJongSocket::SetHandler(int index, HMSocketHandlerFn fn, LONG_PTR adjust)
{
    if (index < 0 || index >= HMSH_COUNT)
        return;
    m_Handlers[index].fn = fn;
    m_Handlers[index].adjust = adjust;
}

void CMahJongSocket::SetDefaultHandler(HMSocketHandlerFn fn, LONG_PTR adjust)
{
    m_Default.fn = fn;
    m_Default.adjust = adjust;
}

BOOL CMahJongSocket::AddWatchedId(DWORD id, HMSocketHandlerFn fn, LONG_PTR adjust)
{
    if (m_nWatched >= 100)
        return FALSE;
    // The id and its handler share one index: the fifth id goes to m_WatchedIds[4] and
    // m_Handlers[4].
    m_WatchedIds[m_nWatched] = id;
    SetHandler(m_nWatched, fn, adjust);
    ++m_nWatched;
    return TRUE;
}

bool CMahJongSocket::Call(const SocketHandlerEntry& e, DWORD_PTR argument)
{
    if (e.fn == NULL || m_pOwner == NULL)
        return false;
    e.fn((BYTE*)m_pOwner + e.adjust, argument);
    return true;
}

BOOL CMahJongSocket::OnPacket(MessageHeader* msg)
{
    if (CHMSocket::OnPacket(msg))
        return TRUE;
    for (int k = 0; k < m_nWatched; ++k)
    {
        if (m_WatchedIds[k] == msg->id && m_Handlers[k].fn)
        {
            // DisableReceive and EnableReceive bracket a watched handler; the default handler
            // below runs without them.
            DisableReceive();
            Call(m_Handlers[k], (DWORD_PTR)msg);
            EnableReceive();
            return TRUE;
        }
    }
    return Call(m_Default, (DWORD_PTR)msg) ? TRUE : FALSE;
}

void CMahJongSocket::OnClose(int nErrorCode)
{
    if (DefersClose(nErrorCode))
        return;
    // The reason is copied and cleared before the base class and the handler run, so the handler
    // gets the reason of this close while the member is already 0.
    DWORD reason = m_nCloseReason;
    m_nCloseReason = 0;
    CHMBrimProxySocket::OnClose(nErrorCode);
    Call(m_Handlers[HMSH_CLOSE], reason);
}

void CMahJongSocket::OnUrlClose(int code)
{
    if (!Call(m_Handlers[HMSH_URL_CLOSE], (DWORD_PTR)code))
        CHMBrimProxySocket::OnUrlClose(code);
}

void CMahJongSocket::OnPlayerOffline(MessageHeader* msg)
{
    // Without a usable handler the base class reacts; with one, the base runs first, and just when
    // m_bAlsoBaseOffline is set.
    if (m_Handlers[HMSH_PLAYER_OFFLINE].fn == NULL || m_pOwner == NULL)
    {
        CHMBrimProxySocket::OnPlayerOffline(msg);
        return;
    }
    if (m_bAlsoBaseOffline)
        CHMBrimProxySocket::OnPlayerOffline(msg);
    Call(m_Handlers[HMSH_PLAYER_OFFLINE], (DWORD_PTR)msg);
}

void CMahJongSocket::OnPlayerBack(MessageHeader* msg)
{
    if (m_Handlers[HMSH_PLAYER_BACK].fn == NULL || m_pOwner == NULL)
    {
        CHMBrimProxySocket::OnPlayerBack(msg);
        return;
    }
    if (m_bAlsoBaseBack)
        CHMBrimProxySocket::OnPlayerBack(msg);
    Call(m_Handlers[HMSH_PLAYER_BACK], (DWORD_PTR)msg);
}

void CMahJongSocket::OnTrusteeState(MessageHeader* msg)
{
    Call(m_Handlers[HMSH_TRUSTEE_STATE], (DWORD_PTR)msg);
}

void CMahJongSocket::OnTrusteeQuit(MessageHeader* msg)
{
    Call(m_Handlers[HMSH_TRUSTEE_QUIT], (DWORD_PTR)msg);
}
