// CMahJongSocket: the game socket of the table client. It routes what the socket does not
// consume, the close of the connection and the player notices to handlers that the table
// frame registers at run time.
#pragma once

#include "net/HMBrimProxySocket.h"

#include <vector>

// A registered handler: called as fn(owner + adjust, argument); the argument is the message
// for message handlers and the close reason for the close handler.
typedef void (*HMSocketHandlerFn)(void* object, DWORD_PTR argument);

struct SocketHandlerEntry
{
    HMSocketHandlerFn fn;
    LONG_PTR adjust;
    DWORD reserved; // 0
    DWORD unused;   // -1
};

// Thunks that turn member functions into handler entries.
template <class T, void (T::*M)(MessageHeader*)>
void HMMessageThunk(void* object, DWORD_PTR argument)
{
    (static_cast<T*>(object)->*M)(reinterpret_cast<MessageHeader*>(argument));
}
template <class T, void (T::*M)(DWORD)> void HMCodeThunk(void* object, DWORD_PTR argument)
{
    (static_cast<T*>(object)->*M)((DWORD)argument);
}

enum
{
    HMSH_CLOSE = 100,
    HMSH_URL_CLOSE = 101,
    HMSH_PLAYER_OFFLINE = 102,
    HMSH_PLAYER_BACK = 103,
    HMSH_TRUSTEE_STATE = 104,
    HMSH_TRUSTEE_QUIT = 105,
    HMSH_COUNT = 106,
};

class CMahJongSocket : public CHMBrimProxySocket
{
public:
    CMahJongSocket();
    ~CMahJongSocket() override;

    void OnClose(int nErrorCode) override;
    BOOL OnPacket(MessageHeader* msg) override;
    void OnUrlClose(int code) override;
    void OnPlayerOffline(MessageHeader* msg) override;
    void OnPlayerBack(MessageHeader* msg) override;
    void OnTrusteeState(MessageHeader* msg) override;
    void OnTrusteeQuit(MessageHeader* msg) override;
    virtual BOOL RoutePacket(MessageHeader* msg) { return OnPacket(msg); }

    // Registration (the frame fills these when its window is created).
    void SetOwner(void* owner) { m_pOwner = owner; }
    void SetHandler(int index, HMSocketHandlerFn fn, LONG_PTR adjust = 0);
    void SetDefaultHandler(HMSocketHandlerFn fn, LONG_PTR adjust = 0);
    // A watched id with its own handler; FALSE when the 100 places are taken.
    BOOL AddWatchedId(DWORD id, HMSocketHandlerFn fn, LONG_PTR adjust = 0);
    void SetAlsoBase(BOOL offline, BOOL back)
    {
        m_bAlsoBaseOffline = offline;
        m_bAlsoBaseBack = back;
    }
    void ClearHandlers();

private:
    bool Call(const SocketHandlerEntry& e, DWORD_PTR argument);

    void* m_pOwner;
    int m_nWatched;
    DWORD m_WatchedIds[100];
    SocketHandlerEntry m_Handlers[HMSH_COUNT];
    BOOL m_bAlsoBaseOffline;
    BOOL m_bAlsoBaseBack;
    SocketHandlerEntry m_Default;
    CRITICAL_SECTION m_QueueLock;
    std::vector<MessageHeader*> m_Queue;
};
