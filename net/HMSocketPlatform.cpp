// CHMSocket: login, keep-alive, leave and the platform messages the socket consumes.
#include "net/HMSocket.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "afxwin.h"
#include "core/text/Log.h"
#include "core/text/OpenUrl.h"
#include "net/FrameworkHelpers.h"
#include "net/MsgReader.h"
#include "net/NetSettings.h"
#include "net/LobbyLink.h"
#include "net/Sha256.h"
#include "net/LaunchInfo.h"

// Logs the player in, sends the small platform requests and handles the platform messages that the
// socket consumes itself. LoginFromLaunch takes the launch record through Login, which connects,
// sends 0x200 and copies the reply's blocks into memory of its own. Later messages enter through
// OnPacket, which checks the body's length where a handler reads fixed fields and then calls that
// handler. Handlers that open a box hold a CBoxPause meanwhile, and those that end the connection
// set the close reason or flags before they call OnClose or close the main window. Windows and
// chat are reached through hooks that may be unset.
WORD g_wLoginChatValue = 2;

namespace
{

HMWebNoticeFactory g_pfnWebNotice = NULL;
HMChatAliveFn g_pfnChatAlive = NULL;
HMChatUserValueFn g_pfnChatUserValue = NULL;
HMFlyTextFn g_pfnFlyText = NULL;
HMChatInitFn g_pfnChatInit = NULL;

// The text of a connection refused because the server asked to install stream transforms of
// its own that are not allowed.

std::string Format(const char* fmt, ...)
{
    // Longer results are cut to 2047 bytes. Some callers pass a string resource as fmt, so its
    // placeholders must match the arguments given in the code.
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    return buf;
}

// A name carried in a body: at most 63 characters, never past the body.
std::string BodyName(const MessageHeader* msg, size_t offset)
{
    CMsgReader r(msg);
    // A body shorter than offset yields an empty name.
    if (!r.Skip(offset))
        return std::string();
    std::string s = r.RestText();
    if (s.size() > 63)
        s.resize(63);
    return s;
}

void SendCloseToMainWindow()
{
    HWND h = GetMainWindowHandle();
    // SendMessage returns only after the window has handled WM_CLOSE, so flags its handler reads
    // must be set before this call.
    if (h && IsWindow(h))
        SendMessageA(h, WM_CLOSE, 0, 0);
}

} // namespace

void SetWebNoticeFactory(HMWebNoticeFactory factory)
{
    g_pfnWebNotice = factory;
}
void SetChatHooks(HMChatAliveFn alive, HMChatUserValueFn userValue)
{
    g_pfnChatAlive = alive;
    g_pfnChatUserValue = userValue;
}
void SetFlyTextHook(HMFlyTextFn fn)
{
    g_pfnFlyText = fn;
}

LPCSTR CHMSocket::OwnName() const
{
    // The launch record's name serves until m_szOwnName is filled.
    return m_szOwnName[0] ? m_szOwnName : g_LaunchInfo.userName;
}

void CHMSocket::ShowFlyText(LPCSTR text)
{
    // Without an overlay or an installed hook the text is dropped.
    if (m_pFlyText && g_pfnFlyText)
        g_pfnFlyText(m_pFlyText, text);
}

int CHMSocket::SetOption(int option, int value)
{
    // Option 1 switches the login's progress texts and returns the new setting. Others change
    // nothing and return option - 1, so option 3 gives 2.
    if (option == 1)
    {
        m_bProgressDialog = value != 0;
        return m_bProgressDialog;
    }
    return option - 1;
}

// ---------------------------------------------------------------------------------------
// Login

void CHMSocket::FreeLoginCopies()
{
    // The pointers and counts are cleared together, so a second call frees nothing twice.
    free(m_pUserRecords);
    free(m_pBlock1);
    free(m_pBlock2);
    m_pUserRecords = m_pBlock1 = m_pBlock2 = NULL;
    m_nUserCount = m_nBlock1Len = m_nBlock2Len = 0;
}

void SetChatInitHook(HMChatInitFn init)
{
    g_pfnChatInit = init;
}

BOOL CHMSocket::LoginAndInitChat(CVODuvaRa* chat)
{
    if (!LoginFromLaunch())
        return FALSE;
    // Stored only after a successful login; OnUserValues uses it from then on.
    m_pChat = chat;
    if (chat && g_pfnChatInit)
        g_pfnChatInit(chat);
    return TRUE;
}

BOOL CHMSocket::LoginFromLaunch()
{
    int argc = GetLaunchArgCount();
    // Only these two argument counts make the launch arguments be parsed here; with others
    // g_LaunchInfo is used as it stands.
    if (argc == 14 || argc == 15)
    {
        if (!ParseLaunchArgsOneBased())
        {
            if (m_bShowErrors)
                ReportId(29912, MB_ICONERROR);
            return FALSE;
        }
    }
    // The record comes with the lobby's 1-based seat; the login numbers it from 0.
    g_LaunchInfo.seat -= 1;
    BOOL ok = Login(&g_LaunchInfo, &m_nUserCount, &m_pUserRecords, &m_nBlock1Len, &m_pBlock1,
                    &m_nBlock2Len, &m_pBlock2);
    // Restored after failure as well, because g_LaunchInfo is global and a second login would
    // otherwise lower the seat again.
    g_LaunchInfo.seat += 1;
    return ok;
}

// Connects, sends the login and waits for the reply. The out-fields are written only on success,
// together, after all three copies have been allocated; on failure they keep their former values.
// The blocks come from malloc and are released with free.
BOOL CHMSocket::Login(LaunchInfo* launch, DWORD* outCount, BYTE** outRecords, DWORD* outLen1,
                      BYTE** outBlock1, DWORD* outLen2, BYTE** outBlock2)
{
    // Every field the login sends, and the server it goes to, is checked before connecting.
    const char* problem = launch ? LaunchInfoProblem(*launch) : "no launch record";
    if (problem)
    {
        g_Log.Log("【CHMSocket::Login】launch record refused: %s", problem);
        if (m_bShowErrors)
            ReportId(29912, MB_ICONERROR);
        return FALSE;
    }
    HCURSOR oldCursor = SetCursor(LoadCursor(NULL, IDC_WAIT));
    // The progress callback is optional. Once created, the dialog gets its close step on both the
    // failed and the successful connect.
    auto wait = [&](HMWaitStep step, UINT id)
    {
        if (m_pfnProgress)
            m_pfnProgress(step, id);
    };
    wait(HM_WAIT_CREATE, 0);
    if (m_bProgressDialog)
        wait(HM_WAIT_TEXT, 29908);
    // TRUE makes connect errors show whatever m_bShowErrors says; Connect puts the old setting
    // back.
    if (!Connect(launch->serverHost, launch->serverPort, TRUE))
    {
        SetCursor(oldCursor);
        wait(HM_WAIT_CLOSE, 0);
        return FALSE;
    }
    if (m_bProgressDialog)
        wait(HM_WAIT_TEXT, 29913);
    wait(HM_WAIT_CLOSE, 0);

    // The layout is name at 0 (20 bytes), channel at 20 (40), login text at 60 (40), number at
    // 100, seat at 102 and the byte 3 at 104. The last three bytes stay 0.
    BYTE body[108];
    memset(body, 0, sizeof(body));
    // lstrcpynA ends the text inside its field, so a 20-byte field holds at most 19 characters.
    lstrcpynA((char*)body, launch->userName, 20);
    lstrcpynA((char*)body + 20, launch->chatChannel, 40);
    lstrcpynA((char*)body + 60, launch->loginText, 40);
    memcpy(body + 100, &launch->loginNumber, 2);
    WORD seat = (WORD)launch->seat;
    memcpy(body + 102, &seat, 2);
    body[104] = 3;
    MessageHeader* req = AllocMessage(0x200, body, sizeof(body));
    // The login text is wiped from the stack here, and from the request after sending, header and
    // body alike.
    SecureZeroMemory(body, sizeof(body));
    if (req == NULL)
    {
        SetCursor(oldCursor);
        return FALSE;
    }
    MessageHeader* reply = NULL;
    BOOL sent = SendPacket(req, &reply, 0);
    SecureZeroMemory(req, MsgHeaderSize(req->id) + req->length);
    FreeMessage(req);
    if (!sent || reply == NULL)
    {
        SetCursor(oldCursor);
        return FALSE;
    }
    // Holds back the messages behind the reply. Login does not switch reading on again, so the
    // caller must do so once it is ready for them.
    DisableReceive();

    BOOL result = FALSE;
    DWORD status = reply->status;
    // Only the low byte carries the result: 1 is success, and 4 selects a message of its own
    // below.
    if ((status & 0xFF) == 1)
    {
        CMsgReader r(reply);
        WORD n = r.U16();
        WORD kept = r.U16();
        // With n = 2 the records take 96 bytes after the 4 bytes of counts, so the first block's
        // length stands at offset 100.
        size_t recBytes = (size_t)n * 48;
        const BYTE* recs = r.here();
        // Tested step by step, as the counts come from the server and the copies below rely on the
        // bytes being there.
        bool ok = r.ok() && r.Skip(recBytes);
        DWORD len1 = r.U32();
        const BYTE* b1 = r.here();
        ok = ok && r.ok() && r.Skip(len1);
        DWORD len2 = 0;
        const BYTE* b2 = NULL;
        // The second block may be absent; its length then stays 0 and an empty copy is made.
        if (ok && r.left() >= 4)
        {
            len2 = r.U32();
            b2 = r.here();
            ok = r.Skip(len2);
        }
        if (!ok)
        {
            g_Log.Log(
                "【CHMSocket::Login】login reply of %u bytes does not hold its records and blocks",
                reply->length);
            Close();
            if (m_bShowErrors)
                ReportId(29914, MB_ICONERROR);
        }
        else
        {
            // The extra byte keeps an empty block from becoming malloc(0), whose NULL would look
            // like a failed allocation.
            BYTE* recCopy = (BYTE*)malloc(recBytes + 1);
            BYTE* b1Copy = (BYTE*)malloc(len1 + 1);
            BYTE* b2Copy = (BYTE*)malloc(len2 + 1);
            if (!recCopy || !b1Copy || !b2Copy)
            {
                free(recCopy);
                free(b1Copy);
                free(b2Copy);
                Close();
            }
            else
            {
                memcpy(recCopy, recs, recBytes);
                memcpy(b1Copy, b1, len1);
                if (len2)
                    memcpy(b2Copy, b2, len2);
                const CodePageState& cp = GetCodePageState();
                for (WORD i = 0; i < n; ++i)
                {
                    BYTE* rec = recCopy + 48 * i;
                    DWORD w;
                    memcpy(&w, rec, 4);
                    // The high word of a record's first DWORD is its code page: 0x03B60001 means
                    // code page 950 and low word 1.
                    int recCp = (int)(w >> 16);
                    if (recCp != 0 && cp.tranStrCodePage && recCp != cp.platformCodePage)
                    {
                        char src[25], dst[24];
                        // The name fills bytes 24 to 47 and may lack a terminator, hence the
                        // 25-byte copy.
                        memcpy(src, rec + 24, 24);
                        src[24] = 0;
                        ConvertCodePage(dst, sizeof(dst), src, cp.platformCodePage, recCp, 0x5F5F);
                        memset(rec + 24, 0, 24);
                        memcpy(rec + 24, dst, strlen(dst));
                        // Clearing the code page marks the name as converted, so it is not
                        // converted a second time.
                        w &= 0xFFFF;
                        memcpy(rec, &w, 4);
                    }
                }
                // When the out-fields are the socket's own members, their old blocks are freed
                // through them. Otherwise the socket's former copies are dropped and the new
                // blocks go to the caller.
                if (outRecords != &m_pUserRecords)
                    FreeLoginCopies();
                else
                {
                    free(*outRecords);
                    free(*outBlock1);
                    free(*outBlock2);
                }
                *outCount = n;
                *outRecords = recCopy;
                *outLen1 = len1;
                *outBlock1 = b1Copy;
                *outLen2 = len2;
                *outBlock2 = b2Copy;
                g_wLoginChatValue = kept;
                m_dwLoginStatus = status;
                m_bLoginStatusHigh = (status & 0x80000000u) != 0;
                result = TRUE;
            }
        }
    }
    else
    {
        Close();
        if (m_bShowErrors)
            ReportId((status & 0xFF) == 4 ? 29915 : 29914, MB_ICONERROR);
    }
    SetCursor(oldCursor);
    return result;
}

// ---------------------------------------------------------------------------------------
// Small requests

static int SendEmpty(CHMSocket* s, DWORD id)
{
    if (!s->IsOpen())
        return 0;
    // A bare header with body length 0. It can live on the stack since no reply is asked for.
    MessageHeader m = {id, 0, 0};
    return s->SendPacket(&m, NULL, 0);
}

int CHMSocket::SendKeepAlive()
{
    return SendEmpty(this, 0x201);
}
int CHMSocket::SendClientReady()
{
    return SendEmpty(this, 0x208);
}

static int SendEmptyAndClose(CHMSocket* s, DWORD id)
{
    if (!s->IsOpen())
        return 0;
    int r = SendEmpty(s, id);
    // ShutdownSocket lets the request leave before the connection ends; calling Close first would
    // skip that. Close then resets what is left.
    s->ShutdownSocket();
    s->Close();
    return r;
}

int CHMSocket::Leave()
{
    return SendEmptyAndClose(this, 0x202);
}

int CHMSocket::LeaveAlternate()
{
    return SendEmptyAndClose(this, 0x203);
}

DWORD CHMSocket::TakeFixedAddress()
{
    if (m_bFixedAddressTaken)
        return 0xFFFFFFFF;
    // Set once and not cleared here, so later calls get 0xFFFFFFFF.
    m_bFixedAddressTaken = TRUE;
    return kFixedAddress;
}

int CHMSocket::SendTrusteeQuit()
{
    if (!IsOpen())
        return 0;
    char name[20];
    memset(name, 0, sizeof(name));
    lstrcpynA(name, OwnName(), sizeof(name));
    MessageHeader* req = AllocMessage(0x21A, name, sizeof(name));
    if (req == NULL)
        return 0;
    MessageHeader* reply = NULL;
    BOOL ok = SendPacket(req, &reply, 0x8000021A);
    FreeMessage(req);
    if (ok && reply)
    {
        OnTrusteeQuitMessage(reply);
    }
    else
    {
        // No reply came, so a message built here with the own name runs through the same handler
        // and the player still gets an outcome.
        MessageHeader* local = AllocMessage(0x8000021A, name, sizeof(name), 0);
        if (local)
        {
            OnTrusteeQuitMessage(local);
            FreeMessage(local);
        }
    }
    return ok;
}

int CHMSocket::SendResultAction(int kind, DWORD value)
{
    // A whole message in nine DWORDs: id, body length 28 (the seven DWORDs that follow), value,
    // then one flag chosen by kind. Kind 3 gives 0x174, 28, value, 0, 0, 0, 1, 0, 0; a kind
    // outside 1 to 4 sets no flag.
    DWORD m[9] = {0x174, 28, value, 0, kind == 1, kind == 2, kind == 3, 0, kind == 4};
    // Goes through Send, not SendPacket, so the result is Send's.
    return Send(m, sizeof(m), 0);
}

// ---------------------------------------------------------------------------------------
// Platform messages

BOOL CHMSocket::OnPacket(MessageHeader* msg)
{
    // TRUE means the message was consumed here, even when it was dropped as too short. FALSE
    // leaves it to the caller, which includes the refusal and the leave reply although their
    // handlers have run.
    DWORD len = msg->length;
    auto tooShort = [&](DWORD need)
    {
        if (len >= need)
            return false;
        g_Log.Log("【CHMSocket::OnPacket】message 0x%08X: body of %u bytes, %u needed; dropped",
                  msg->id, len, need);
        return true;
    };
    switch (msg->id)
    {
    case 0x160:
        if (!tooShort(16))
            OnInstallTransforms(msg);
        return TRUE;
    case 0x1A1: OnRegisterProcess(msg); return TRUE;
    case 0x225:
        if (!tooShort(28))
            OnOpenUrl(msg);
        return TRUE;
    case 0x229:
        // Shown here rather than in OnPlayerOffline, so a subclass that overrides the handler
        // keeps the overlay text.
        ShowFlyText(Format("[%s] 断线了...", BodyName(msg, 0).c_str()).c_str());
        OnPlayerOffline(msg);
        return TRUE;
    case 0x22A:
        ShowFlyText(Format("[%s] 断线后回来了", BodyName(msg, 0).c_str()).c_str());
        OnPlayerBack(msg);
        return TRUE;
    case 0x22D:
        if (!tooShort(4))
            m_bMayClose = *(const DWORD*)MsgBody(msg);
        return TRUE;
    case 0x230:
        // Exactly 16 bytes means the four fields without any text, and no box is opened.
        if (!tooShort(16) && len != 16)
            OnServerBox(msg);
        return TRUE;
    case 0x231: OnLocalAddress(msg); return TRUE;
    case 0x234:
        if (!tooShort(12))
            OnTextBox(msg);
        return TRUE;
    case 0x244:
        if (!tooShort(44))
            OnOwnRecord(msg);
        return TRUE;
    case 0x249:
        // 648 is a 128-byte title, a 512-byte address and two DWORDs.
        if (!tooShort(648) && m_bWebNotices)
            OnNotice(msg);
        return TRUE;
    case 0x80000219: OnServerClosing(); return TRUE;
    case 0x8000021A: OnTrusteeQuitMessage(msg); return TRUE;
    case 0x8000021B:
        if (!tooShort(4))
            OnTrusteeMessage(msg);
        return TRUE;
    case 0x8000021C: m_dwTrusteeOption = msg->status; return TRUE;
    case 0x80000233: OnUserValues(msg); return TRUE;
    case 0x80000202: OnLeaveReply(msg); return FALSE;
    case MSG_REFUSAL_ID: OnRefusal(msg); return FALSE;
    default: return FALSE;
    }
}

void CHMSocket::OnInstallTransforms(MessageHeader* msg)
{
    CMsgReader r(msg);
    DWORD sendState = r.U32(), recvState = r.U32(), l1 = r.U32(), l2 = r.U32();
    // Added in 64 bits, because 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and pass the test.
    if (l1 == 0 || l2 == 0 || (unsigned long long)l1 + l2 > r.left())
    {
        g_Log.Log("【CHMSocket::OnInstallTransforms】code blocks of %u and %u bytes in a body of "
                  "%u; closing",
                  l1, l2, msg->length);
        OnClose(-1);
        return;
    }
    const BYTE* b1 = r.here();
    const BYTE* b2 = b1 + l1;
    // One SHA-256 over both blocks, send code first; the entries in allowedTransforms must be
    // computed the same way. Letter case in the hex text does not matter.
    CSha256 sha;
    sha.Update(b1, l1);
    sha.Update(b2, l2);
    std::string digest = sha.HexFinal();
    bool allowed = false;
    for (const std::string& a : GetNetSettings().allowedTransforms)
        if (lstrcmpiA(a.c_str(), digest.c_str()) == 0)
            allowed = true;
    if (!allowed)
    {
        g_Log.Log("【CHMSocket::OnInstallTransforms】stream transforms %s are not allowed; closing",
                  digest.c_str());
        OnClose(-1);
        return;
    }
    // Copies the code into writable pages and then makes them executable and read-only, so they
    // are not both at once. The instruction cache is flushed because the processor may hold stale
    // bytes for that range.
    auto place = [](const BYTE* code, DWORD n) -> BYTE*
    {
        BYTE* p = (BYTE*)VirtualAlloc(NULL, n, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (p == NULL)
            return NULL;
        memcpy(p, code, n);
        DWORD old;
        if (!VirtualProtect(p, n, PAGE_EXECUTE_READ, &old))
        {
            VirtualFree(p, 0, MEM_RELEASE);
            return NULL;
        }
        FlushInstructionCache(GetCurrentProcess(), p, n);
        return p;
    };
    BYTE* c1 = place(b1, l1);
    BYTE* c2 = c1 ? place(b2, l2) : NULL;
    if (c1 == NULL || c2 == NULL)
    {
        if (c1)
            VirtualFree(c1, 0, MEM_RELEASE);
        OnClose(-1);
        return;
    }
    // The old transforms go only after both new blocks are in place.
    ReleaseTransforms();
    m_pSendCode = c1;
    m_pRecvCode = c2;
    m_dwSendState = sendState;
    m_dwRecvState = recvState;
    // Switched on last, when code and state of both directions are set.
    m_bSendTransform = m_bRecvTransform = TRUE;
}

int CHMSocket::RegisterProcessId(LPCSTR exeName, DWORD processId, BOOL on)
{
    HKEY h;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Hollowmere\\Game\\Share\\Settings\\MPID", 0,
                        NULL, 0, KEY_WRITE, NULL, &h, NULL) == ERROR_SUCCESS)
    {
        // The value is named after the program file, so a second process of the same program
        // replaces the first one's id.
        if (on)
            RegSetValueExA(h, exeName, 0, REG_DWORD, (const BYTE*)&processId, sizeof(processId));
        else
            RegDeleteValueA(h, exeName);
        RegCloseKey(h);
    }
    HWND sw = FindLobbySwitchWindow();
    // The lobby window is told even when the registry key could not be opened.
    if (sw)
        PostMessageA(sw, 0x1212, on, 0);
    return 1;
}

void CHMSocket::OnRegisterProcess(MessageHeader*)
{
    m_bProcessRegistered = TRUE;
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    const char* name = strrchr(path, '\\');
    RegisterProcessId(name ? name + 1 : path, GetCurrentProcessId(), TRUE);
}

void CHMSocket::OnOpenUrl(MessageHeader* msg)
{
    // Seven DWORDs come first, then the text area, then an optional code page that defaults to
    // 936.
    CMsgReader r(msg);
    DWORD textId = r.U32(), boxType = r.U32(), confirm = r.U32(), noPage = r.U32(),
          closeFlag = r.U32(), allowClose = r.U32(), areaLen = r.U32();
    if (areaLen > r.left())
    {
        g_Log.Log("【CHMSocket::OnOpenUrl】text area of %u bytes in a body of %u; dropped", areaLen,
                  msg->length);
        return;
    }
    const BYTE* area = r.here();
    r.Skip(areaLen);
    DWORD codePage = r.left() >= 4 ? r.U32() : 936;
    std::string text, address;
    if (textId == 0)
    {
        text = CMsgReader::CString0(area, areaLen);
        // An area of 7 bytes, "Hi", a zero and "page", gives text size 2, so the address starts at
        // byte 3 and has 4 bytes. Without a zero byte the text takes the whole area and the
        // address is empty.
        size_t used = text.size() < areaLen ? text.size() + 1 : areaLen;
        address = CMsgReader::CString0(area + used, areaLen - used);
    }
    else
    {
        address = CMsgReader::CString0(area, areaLen);
    }
    bool cancelled = false;
    // 0xFFFFFFFF means no box; nothing can then be cancelled and the page opens directly.
    if (textId != 0xFFFFFFFF)
    {
        // The pause ends with this block, before the page is opened and the connection closed.
        CBoxPause pause(*this);
        std::string shown;
        if (textId == 0)
        {
            const CodePageState& cp = GetCodePageState();
            if (cp.tranStrCodePage && (int)codePage != cp.platformCodePage)
            {
                std::vector<char> out(text.size() * 2 + 16);
                ConvertCodePage(out.data(), (int)out.size(), text.c_str(), cp.platformCodePage,
                                (int)codePage, 0x5F5F);
                shown = out.data();
            }
            else
            {
                shown = text;
            }
        }
        else
        {
            shown = (LPCSTR)GetLangRscString((int)textId);
        }
        int answer = MessageBoxText(shown.c_str(), boxType, 0);
        // The server names the button that counts as consent; a different answer skips the page.
        // The two close flags below act whatever the answer was.
        cancelled = (DWORD)answer != confirm;
    }
    if (!cancelled && noPage != 0xFFFFFFFF && !address.empty())
    {
        if (!OpenUrl(address.c_str()))
            g_Log.Log("【CHMSocket::OnOpenUrl】address refused");
    }
    if (closeFlag && IsOpen())
    {
        // Set before OnClose, whose handler is given the reason.
        m_nCloseReason = HMS_CLOSE_URL;
        OnClose(-1);
    }
    if (allowClose)
    {
        m_bMayClose = TRUE;
        m_bServerClosing = TRUE;
        OnUrlClose(0);
    }
}

void CHMSocket::OnUrlClose(int)
{
    m_nCloseReason = HMS_CLOSE_URL;
    // OnOpenUrl may have closed the connection just before, and then there is nothing left to
    // close.
    if (IsOpen())
        OnClose(-1);
}

void CHMSocket::OnServerBox(MessageHeader* msg)
{
    CMsgReader r(msg);
    DWORD echo = r.U32(), type = r.U32(), countdown = r.U32(), input = r.U32();
    std::string text = r.RestText();
    CBoxPause pause(*this); // until the answer has gone
    char* entered = NULL;
    // A text field is offered only when input is set. The typed text comes back in a buffer to be
    // freed here.
    int button = HMMessageBoxEx(text.c_str(), type, countdown, input ? &entered : NULL);
    std::string typed = entered ? entered : "";
    if (entered)
        free(entered);
    if (typed.size() > 4096)
        typed.resize(4096);
    // The answer is the echoed DWORD, the button and, if something was typed, the text with its
    // zero byte: "abc" makes 4 + 4 + 4 = 12 bytes.
    std::string body((const char*)&echo, 4);
    body.append((const char*)&button, 4);
    if (!typed.empty())
        body.append(typed.c_str(), typed.size() + 1);
    MessageHeader* answer = AllocMessage(0x80000230, body.data(), (DWORD)body.size(), 0);
    if (answer)
    {
        SendPacket(answer, NULL, 0);
        FreeMessage(answer);
    }
}

void CHMSocket::OnLocalAddress(MessageHeader*)
{
    sockaddr_in sa;
    int n = sizeof(sa);
    if (m_hSocket == INVALID_SOCKET || !GetSockName((SOCKADDR*)&sa, &n))
        return;
    // Both values stay in network byte order: port 4000 (0x0FA0) reads as 0xA00F on a
    // little-endian machine.
    DWORD body[2] = {sa.sin_addr.s_addr, sa.sin_port};
    MessageHeader* answer = AllocMessage(0x80000231, body, sizeof(body), 0);
    if (answer)
    {
        SendPacket(answer, NULL, 0);
        FreeMessage(answer);
    }
}

void CHMSocket::OnTextBox(MessageHeader* msg)
{
    CMsgReader r(msg);
    DWORD id = r.U32(), type = r.U32(), countdown = r.U32();
    std::string text = r.RestText();
    CBoxPause pause(*this);
    // A string id takes precedence, and the text in the body is then ignored.
    if (id)
        MessageBoxId(id, type, countdown);
    else
        MessageBoxText(text.c_str(), type, countdown);
}

void CHMSocket::OnOwnRecord(MessageHeader* msg)
{
    const BYTE* body = MsgBody(msg);
    std::string name = CMsgReader::CString0(body, 20);
    // Records of other players are ignored. The copy takes 11 DWORDs, the 44 bytes OnPacket has
    // checked.
    if (lstrcmpiA(name.c_str(), OwnName()) == 0)
        memcpy(m_OwnRecord, body, sizeof(m_OwnRecord));
}

void CHMSocket::OnNotice(MessageHeader* msg)
{
    CMsgReader r(msg);
    std::string title = r.Text(128);
    std::string address = r.Text(512);
    DWORD a = r.U32(), b = r.U32();
    if (address.empty())
        return;
    char checked[URL_MAX_LENGTH + 16];
    // What gets opened is the normalized form in checked, not the text received.
    if (!NormalizeUrl(address.c_str(), checked, sizeof(checked)))
    {
        g_Log.Log("【CHMSocket::OnNotice】address refused");
        return;
    }
    CBoxPause pause(*this);
    // Created on the first notice and then reused for later ones.
    if (m_pWebNotice == NULL && g_pfnWebNotice)
        m_pWebNotice = g_pfnWebNotice(GetMainWindowHandle());
    if (m_pWebNotice)
    {
        m_pWebNotice->Open(static_cast<int>(a), static_cast<int>(b));
        m_pWebNotice->SetTitle(title.c_str());
        m_pWebNotice->Navigate(checked);
    }
}

void CHMSocket::OnUserValues(MessageHeader* msg)
{
    CBoxPause pause(*this);
    CMsgReader r(msg);
    // An entry is a 20-byte name and two DWORDs. A body of 60 bytes gives 2 entries and its last 4
    // bytes are ignored.
    DWORD count = msg->length / 28;
    std::string lines = LoadStr(29945);
    // The alive check comes last because it needs both the control and the hook.
    bool chat = m_pChat && g_pfnChatAlive && g_pfnChatUserValue && g_pfnChatAlive(m_pChat);
    for (DWORD i = 0; i < count; ++i)
    {
        std::string name = r.Text(20);
        long a = (long)r.U32();
        long b = (long)r.U32();
        // The first value goes to the chat control even when no box is shown; the second appears
        // only in the box.
        if (chat)
            g_pfnChatUserValue(m_pChat, name.c_str(), a);
        lines += Format("[%s] : %d\n", name.c_str(), (int)b);
    }
    if (msg->status == 1 && IsMainWindowVisible())
        MessageBoxText(lines.c_str(), MB_ICONINFORMATION, 30);
}

void CHMSocket::OnServerClosing()
{
    // Both flags are set before the box and before WM_CLOSE, as the frame reads them while it
    // closes.
    m_bMayClose = TRUE;
    m_bServerClosing = TRUE;
    if (m_bShowErrors)
    {
        CBoxPause pause(*this);
        MessageBoxId(29934, MB_ICONINFORMATION, 0);
    }
    SendCloseToMainWindow();
}

void CHMSocket::OnTrusteeMessage(MessageHeader* msg)
{
    CMsgReader r(msg);
    WORD kind = r.U16(), extra = r.U16();
    std::string name = BodyName(msg, 4);
    CBoxPause pause(*this);
    // On a status other than 1 the box comes before OnTrusteeState; on success the subclass hears
    // of the change first.
    if (msg->status != 1)
    {
        if (kind == 1)
            MessageBoxId(29940, 0, 5);
        else if (extra == 0)
            MessageBoxId(29941, 0, 5);
        else
            MessageBoxText(Format(LoadStr(29942).c_str(), (int)(extra >> 8)).c_str(), 0, 5);
        OnTrusteeState(msg);
    }
    else
    {
        OnTrusteeState(msg);
        if (lstrcmpiA(name.c_str(), OwnName()) == 0)
        {
            if (IsMainWindowVisible())
            {
                // extra packs two numbers for the text: 0x0305 gives 5, then 3. Kinds 1 and 2 pass
                // countdown 0, the others 5.
                UINT id = kind == 1 ? 29943 : kind == 2 ? 29946 : 29947;
                int countdown = (kind == 1 || kind == 2) ? 0 : 5;
                MessageBoxText(
                    Format(LoadStr(id).c_str(), (int)(extra & 0xFF), (int)(extra >> 8)).c_str(),
                    MB_ICONINFORMATION, countdown);
            }
        }
        else if (kind == 0)
        {
            ShowFlyText(Format("[%s] 解除了托管状态", name.c_str()).c_str());
        }
        else if (kind == 2)
        {
            ShowFlyText(
                Format("[%s] 因为超时进入了托管状态，现在由服务器暂时代他玩...", name.c_str())
                    .c_str());
        }
        else
        {
            ShowFlyText(
                Format("[%s] 进入了托管状态，现在由服务器暂时代他玩...", name.c_str()).c_str());
        }
    }
}

void CHMSocket::OnTrusteeQuitMessage(MessageHeader* msg)
{
    std::string name = BodyName(msg, 0);
    CBoxPause pause(*this);
    // Another player's exit is only announced and passed on. The own one closes the connection if
    // the status is 1, or else reports the failure.
    if (lstrcmpiA(name.c_str(), OwnName()) != 0)
    {
        ShowFlyText(Format("[%s] 托管退出了游戏", name.c_str()).c_str());
        OnTrusteeQuit(msg);
    }
    else if (msg->status == 1)
    {
        // Set before Close and WM_CLOSE, so that code run by either can tell why the player left.
        m_bLeftByTrusteeQuit = TRUE;
        Close();
        SendCloseToMainWindow();
    }
    else
    {
        MessageBoxId(29944, 0, 5);
    }
}

// Default notice with countdown 5; a subclass may replace it. OnPacket has already shown the
// overlay text.
void CHMSocket::OnPlayerOffline(MessageHeader* msg)
{
    CBoxPause pause(*this);
    MessageBoxText(Format(LoadStr(29929).c_str(), BodyName(msg, 0).c_str()).c_str(), 0, 5);
}

void CHMSocket::OnPlayerBack(MessageHeader* msg)
{
    CBoxPause pause(*this);
    MessageBoxText(Format(LoadStr(29930).c_str(), BodyName(msg, 0).c_str()).c_str(), 0, 5);
}

// Empty by default: this and OnTrusteeQuit exist for a subclass to override.
void CHMSocket::OnTrusteeState(MessageHeader*)
{
}
void CHMSocket::OnTrusteeQuit(MessageHeader*)
{
}

void CHMSocket::CloseWithReason(UINT stringId, const std::string& arg, bool formatted, DWORD reason)
{
    m_nCloseReason = reason;
    std::string text =
        formatted ? Format(LoadStr(stringId).c_str(), arg.c_str()) : LoadStr(stringId);
    // The connection goes before the box opens, so nothing more arrives while the player reads it.
    // OnClose follows once the box is gone and tells the owner.
    Close();
    if (m_bShowErrors)
        ReportText(text.c_str(), MB_ICONERROR);
    OnClose(-1);
}

void CHMSocket::OnRefusal(MessageHeader* msg)
{
    std::string text = BodyName(msg, 0);
    switch (msg->status)
    {
    // The status values 1, 2, 4 and 8 become close reasons 1 to 4; any other status gets the plain
    // reason 0.
    case 1: CloseWithReason(29920, text, true, HMS_CLOSE_REFUSED_1); break;
    case 2: CloseWithReason(29917, text, false, HMS_CLOSE_REFUSED_2); break;
    case 4:
        // The server sends a name with this status. If it is the player's own, matched exactly, a
        // fixed text is shown; otherwise the name is put into the message.
        if (text == g_LaunchInfo.userName)
            CloseWithReason(29918, text, false, HMS_CLOSE_REFUSED_4);
        else
            CloseWithReason(29935, text, true, HMS_CLOSE_REFUSED_4);
        break;
    case 8: CloseWithReason(29921, text, true, HMS_CLOSE_REFUSED_8); break;
    default: CloseWithReason(29922, text, false, HMS_CLOSE_PLAIN); break;
    }
}

void CHMSocket::OnLeaveReply(MessageHeader* msg)
{
    // The name in the body fills the placeholder of the text.
    CloseWithReason(29919, BodyName(msg, 0), true, HMS_CLOSE_LEAVE);
}
