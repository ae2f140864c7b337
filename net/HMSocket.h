// CHMSocket: the client socket of the game-server connection. It frames and sends
// messages, cuts the received stream back into messages, waits for replies while the GUI
// thread keeps running, handles the platform messages itself, and connects directly,
// through SOCKS or through the HTTP tunnel. Everything but the connect worker runs on the
// GUI thread; notifications arrive through the afx socket window.
#pragma once

#include "afxsock.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "net/MessageHeader.h"
#include "net/HMHttpTunnel.h"

struct LaunchInfo;
class CVODuvaRa;
class CFlyTextStatic;

// The web pop-up of message 0x249 as the socket drives it; the window layer supplies it.
class IWebNotice
{
public:
    virtual ~IWebNotice() {}
    virtual BOOL Open(int width, int height) = 0;
    virtual void SetTitle(LPCSTR title) = 0;
    virtual BOOL Navigate(LPCSTR address) = 0;
};
typedef IWebNotice* (*HMWebNoticeFactory)(HWND parent);
void SetWebNoticeFactory(HMWebNoticeFactory factory);

// The chat control's user-value update and its window check, supplied by the window layer.
typedef BOOL (*HMChatAliveFn)(CVODuvaRa* chat);
typedef long (*HMChatUserValueFn)(CVODuvaRa* chat, LPCSTR user, long value);
void SetChatHooks(HMChatAliveFn alive, HMChatUserValueFn userValue);
// Sets a chat control up after a login (the shell's InitChatControl), supplied by the shell.
typedef BOOL (*HMChatInitFn)(CVODuvaRa* chat);
void SetChatInitHook(HMChatInitFn init);
// The floating-text overlay's AddText, supplied by the window layer.
typedef void (*HMFlyTextFn)(CFlyTextStatic* overlay, LPCSTR text);
void SetFlyTextHook(HMFlyTextFn fn);

// Socket-layer codes of our own, next to the WinSock error codes.
enum
{
    HMS_ERR_CANCELLED = 10200,
    HMS_ERR_SOCKS_UNREACHABLE = 10201,
    HMS_ERR_PROXY_FAILED = 10202,
    HMS_ERR_NO_REPLY = 10203,
    HMS_ERR_RESET = 10300,
};

// Close reasons handed to the game socket's close handler.
enum
{
    HMS_CLOSE_PLAIN = 0,
    HMS_CLOSE_REFUSED_1 = 1,
    HMS_CLOSE_REFUSED_2 = 2,
    HMS_CLOSE_REFUSED_4 = 3,
    HMS_CLOSE_REFUSED_8 = 4,
    HMS_CLOSE_LEAVE = 5,
    HMS_CLOSE_URL = 6,
};

// SendPacket's replyOut value that waits for the reply without taking it.
#define HMS_WAIT_ONLY ((MessageHeader**)1)

typedef int (*HMTextBoxFn)(LPCSTR text, UINT type, int countdown);
typedef int (*HMIdBoxFn)(UINT stringId, UINT type, int countdown);
// The login's wait dialog: HM_WAIT_CREATE builds it empty, HM_WAIT_TEXT shows or updates it
// with a string id, HM_WAIT_CLOSE destroys it.
enum HMWaitStep
{
    HM_WAIT_CREATE,
    HM_WAIT_TEXT,
    HM_WAIT_CLOSE
};
typedef void (*HMProgressFn)(HMWaitStep step, UINT stringId);
// A server-installed stream transform: transforms count bytes in place.
typedef void(__cdecl* HMTransformFn)(BYTE* buffer, int count, DWORD* state);

struct WaitSlot
{
    DWORD active;
    DWORD wantedId;
    MessageHeader* result;
    DWORD done;
    DWORD wantData;
};

// Shared state between the GUI thread and one connect worker.
struct ConnectJob;

class CHMSocket : public CSocket
{
public:
    CHMSocket();
    ~CHMSocket() override;

    // ---- framing and the socket core ----
    virtual BOOL Connect(LPCSTR host, UINT port, BOOL showErrors);
    virtual BOOL SendPacket(const MessageHeader* msg, MessageHeader** replyOut, DWORD replyId);
    virtual BOOL OnPacket(MessageHeader* msg);
    void Close() override;
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override;
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

    // Platform notices (routed by the game subclass).
    virtual void OnUrlClose(int code);
    virtual void OnPlayerOffline(MessageHeader* msg);
    virtual void OnPlayerBack(MessageHeader* msg);
    virtual void OnTrusteeState(MessageHeader* msg);
    virtual void OnTrusteeQuit(MessageHeader* msg);
    virtual void OnServerClosing();
    virtual void OnRegisterProcess(MessageHeader* msg);
    virtual void OnNotice(MessageHeader* msg);

    void EnableReceive();
    void DisableReceive();
    void PauseReceive();
    void ResumeReceive();
    BOOL IsReceiveEnabled() const { return m_bReceiveEnabled; }

    void SetCallbacks(HMTextBoxFn textBox, HMIdBoxFn idBox);
    void SetProgressCallback(HMProgressFn fn) { m_pfnProgress = fn; }
    int MessageBoxText(LPCSTR text, UINT type, int countdown);
    int MessageBoxId(UINT id, UINT type, int countdown);
    int ReportText(LPCSTR text, UINT type);
    int ReportId(UINT id, UINT type);

    UINT SetConnectTimeout(UINT seconds);
    // The same time-out in milliseconds. Both return the time-out in force before the call.
    UINT SetTimeoutMillis(UINT ms);
    // How long a wait runs before the user is asked: 30 s unless set.
    DWORD TimeoutMillis() const;
    DWORD* SetCancelFlag(DWORD* flag);
    DWORD* GetCancelFlag() const { return m_pCancelFlag; }
    BOOL IsCancelled() const { return m_bCancelled; }
    BOOL WaitStep(DWORD& startTick, BOOL pump);
    void PumpWaitMessages();
    void ResetWaitSlots();

    MessageHeader* DecompressPacket(const MessageHeader* msg);
    MessageHeader* CompressPacket(const MessageHeader* msg);

    DWORD GetReadableCount();
    static const DWORD kReadBatchMessages = 16;
    static const DWORD kReadBatchMillis = 40;
    // How long past its start a pause between batches counts as held back (ReadWhileStarved).
    static const DWORD kYieldLateMs = 100;
    BOOL IsPausedBetweenBatches() const { return m_nYieldTimer != 0; }
    // A graceful close noticed while delivery is off and messages still wait: the close is
    // kept back (TRUE) and reported once the waiting messages have been read.
    BOOL DefersClose(int nErrorCode);
    // A close notice while bytes still wait in front of whatever follows them (a notice is
    // anyone's to post): nothing is closed on its word. The bytes are read, now or once
    // delivery is on again, and the read path then asks the socket itself whether the stream
    // ended (CheckPeerClosed).
    void OnCloseBehindData() override;
    // For an owner whose thread's posted messages may be flooded, where the socket's notices
    // and the timer of its pause between batches wait behind them: ends a pause that is past
    // its time and reads what waits, a batch at most, as the notices would. GUI thread.
    void ReadWhileStarved();
    DWORD GetReceiveFill() const { return m_nRecvFill; }
    // The same, and in messageSize the whole size of the message being assembled once its
    // header's first 8 bytes are here (0 before).
    DWORD GetReceiveFill(DWORD* messageSize) const;
    void SetPumpDuringWaits(BOOL on) { m_bPumpDuringWaits = on; }
    int GetWaitsInProgress() const { return m_nWaitsInProgress; }
    BOOL WaitOnly(const MessageHeader* msg, DWORD replyId)
    {
        return !SendPacket(msg, HMS_WAIT_ONLY, replyId);
    }
    BOOL CancelConnect();

    BOOL IsOpen() const { return m_hSocket != INVALID_SOCKET || m_bTunnelling; }
    DWORD GetLastErrorCode() const { return m_nLastError; }
    void SetLastErrorCode(DWORD e) { m_nLastError = e; }
    DWORD GetCloseReason() const { return m_nCloseReason; }
    void SetShowErrors(BOOL on) { m_bShowErrors = on; }
    BOOL GetShowErrors() const { return m_bShowErrors; }

    // ---- login, keep-alive and platform messages ----
    BOOL LoginFromLaunch();
    // Logs in with the launch record, then keeps the chat control and sets it up through the
    // installed chat set-up. FALSE when the login fails (the chat control is then untouched).
    BOOL LoginAndInitChat(CVODuvaRa* chat);
    BOOL Login(LaunchInfo* launch, DWORD* outCount, BYTE** outRecords, DWORD* outLen1,
               BYTE** outBlock1, DWORD* outLen2, BYTE** outBlock2);
    int SendKeepAlive();
    int SendClientReady();
    int Leave();
    // The platform's second leave request (0x203, empty body): sent like Leave, then the
    // connection is shut down and closed. Offered to games; the table client uses Leave.
    int LeaveAlternate();
    // Offered to games, not used by the table client: kFixedAddress (127.0.0.1 in network byte
    // order) on the first call on this socket, 0xFFFFFFFF (-1) on every later one.
    DWORD TakeFixedAddress();
    static const DWORD kFixedAddress = 0x0100007F;
    int SendTrusteeQuit();
    int SendResultAction(int kind, DWORD value);
    int SetOption(int option, int value);
    static int RegisterProcessId(LPCSTR exeName, DWORD processId, BOOL on);
    void ShowFlyText(LPCSTR text);

    // ---- connecting ----
    void LoadProxySettings();
    BOOL Socks4Handshake(LPCSTR host, UINT port);
    BOOL Socks5Handshake(LPCSTR host, UINT port);
    BOOL Socks5Exchange(LPCSTR host, UINT port, LPCSTR user, LPCSTR password);
    BOOL ReceiveExact(void* buffer, int length, int flags);
    void ShowSocketError(int code);
    void ShutdownSocket();
    static BOOL SocketInit();
    void SetP80Header(int port, DWORD value)
    {
        m_nP80Port = port;
        m_dwP80Value = value;
    }
    int SetTunnelAllowed(BOOL on)
    {
        m_bTunnelAllowed = on;
        return 1;
    }

public:
    // Words the frame and the game subclass read.
    DWORD m_nCloseReason;
    BOOL m_bMayClose;
    BOOL m_bServerClosing;
    DWORD m_dwTrusteeOption;
    BOOL m_bLeftByTrusteeQuit;
    BOOL m_bProcessRegistered;
    DWORD m_OwnRecord[11];
    char m_szOwnName[20];
    CVODuvaRa* m_pChat;
    CFlyTextStatic* m_pFlyText;
    BOOL m_bWebNotices;

    // Login out-fields: copies owned by the socket, valid until the next login or reset.
    DWORD m_nUserCount;
    BYTE* m_pUserRecords;
    DWORD m_nBlock1Len;
    BYTE* m_pBlock1;
    DWORD m_nBlock2Len;
    BYTE* m_pBlock2;
    DWORD m_dwLoginStatus;
    BOOL m_bLoginStatusHigh;

protected:
    // Reading held off while a box the socket opened is up: the messages behind it wait, so no
    // second box ever opens inside the first (a flood of boxes would otherwise nest each one's
    // loop in the last until the stack runs out). At its end the waiting messages are
    // announced from the message loop, after the handler that showed the box has returned.
    class CBoxPause
    {
    public:
        explicit CBoxPause(CHMSocket& socket) : m_socket(socket) { m_socket.PauseReceive(); }
        ~CBoxPause() { m_socket.ResumeAfterBox(); }
        CBoxPause(const CBoxPause&) = delete;
        CBoxPause& operator=(const CBoxPause&) = delete;

    private:
        CHMSocket& m_socket;
    };
    void ResumeAfterBox();
    void OnTrusteeMessage(MessageHeader* msg);
    void OnTrusteeQuitMessage(MessageHeader* msg);
    void OnOpenUrl(MessageHeader* msg);
    void OnRefusal(MessageHeader* msg);
    void OnLeaveReply(MessageHeader* msg);
    void OnServerBox(MessageHeader* msg);
    void OnLocalAddress(MessageHeader* msg);
    void OnTextBox(MessageHeader* msg);
    void OnOwnRecord(MessageHeader* msg);
    void OnUserValues(MessageHeader* msg);
    void OnInstallTransforms(MessageHeader* msg);
    void CloseWithReason(UINT stringId, const std::string& formatArg, bool formatted, DWORD reason);
    void FreeLoginCopies();
    void ReArm();
    // Reading in batches: after kReadBatchMessages messages or kReadBatchMillis of handling
    // with more waiting, the socket stops reading until a timer of its own fires, so that the
    // thread's paints and timers (the keep-alive among them) run between batches of a flood.
    BOOL BatchSpent() const;
    void YieldToTimers();
    void CancelYield();
    static void CALLBACK ResumeAfterYield(HWND, UINT, UINT_PTR id, DWORD);
    // The peer has closed and nothing is left to read (delivery on): reports the close that
    // Wine does not announce again for a socket selected anew. TRUE when it closed.
    BOOL CheckPeerClosed();
    void ReleaseTransforms();
    void StopConnectWorker();
    BOOL SendAll(const void* p, int n);
    LPCSTR OwnName() const;
    std::string LoadStr(UINT id) const;

    HMTextBoxFn m_pfnTextBox;
    HMIdBoxFn m_pfnIdBox;
    HMProgressFn m_pfnProgress;
    BOOL m_bShowErrors;
    DWORD m_nLastError;
    DWORD m_nTimeoutMs;
    DWORD* m_pCancelFlag;
    BOOL m_bCancelled;
    BOOL m_bReceiveEnabled;
    BOOL m_bDataPending;
    DWORD m_nPauseCount;
    UINT_PTR m_nYieldTimer; // the batch pause's timer; 0 while reading
    DWORD m_dwYieldStart;   // when the pause began
    DWORD m_nBatchCount;    // messages handled since the last pause or empty buffer
    DWORD m_dwBatchStart;
    WaitSlot m_Slots[10];
    BYTE* m_pRecvBuf;
    DWORD m_nRecvFill;
    BOOL m_bClosing;
    BOOL m_bLoginPending;
    BOOL m_bSendTransform, m_bRecvTransform;
    DWORD m_dwSendState, m_dwRecvState;
    BYTE* m_pSendCode;
    BYTE* m_pRecvCode;
    BOOL m_bPumpDuringWaits;
    BOOL m_bTunnelling;
    CHMHttpTunnel m_Tunnel;
    int m_nWaitsInProgress;
    BOOL m_bFixedAddressTaken;
    BOOL m_bProgressDialog;
    IWebNotice* m_pWebNotice;

    // Connect fields.
    BOOL m_bProxyEnabled;
    char m_szSocksServer[40];
    DWORD m_nSocksPort, m_nSocksVersion;
    char m_szProxyUser[64], m_szProxyPassword[64];
    BOOL m_bConnecting;
    std::shared_ptr<ConnectJob> m_pJob;
    int m_nP80Port;
    DWORD m_dwP80Value;
    BOOL m_bTunnelAllowed;
    sockaddr_in m_TunnelTarget;
};

// Loads ROZiz.dll (from the program's folder) once; FALSE when it or an export is missing.
BOOL LoadZipDll();
// The port-mapping port of a game port from the platform's language file, 0 when none.
int GetP80Port(UINT port);
// A dotted address, else the first address of a name lookup, else INADDR_NONE.
DWORD ResolveHostAddress(LPCSTR host);
// The WinSock start-up data of SocketInit (zero before).
const WSADATA& GetSocketLayerData();
