// Stand-in for the platform's chat control (VODuvaRa.dll): a windowed control with a list of
// chat lines (received, sent and system lines), a user list (a report list view whose
// handle method 44 returns, columns name, nick, state, number) and an input field. Enter in
// the input field sends the line to the notify window (SendMessage with the "sent" message
// and the text's address in lParam); a double click on a user fires event 2 with the name.
// The line list shows what a person reads: the mark-up of a line ("<s=8,c=#RR#GG#BB,b>" and
// the like) sets the line's colour and is not shown, line breaks start new lines. A line
// sent with method 52 goes to the chat server; the host shows it with method 77 as it shows
// received lines, so it is listed once, after the sender's name ("[name]：line", the form of a
// received line): the user's own name, field 1 of the identity record of method 47.
//
// The chat server's host and port (properties 18 and 19) and method 35 connect the control
// to a chat service, on a thread of its own: what the service says of each user (nickname and
// state, platform/VODuvaRa/ChatWire.h) fills the user list's 昵称 and 状态 columns of the row of
// that name, at once or when the row is made. A service that cannot be reached leaves the list
// as it is; the call log then gets one line ("note chat service: ..."). A connection that
// cannot be made, or that the service ends, is made again after a pause that grows with each
// attempt that fails, for as long as the control keeps its link (a host name without an
// address ends the link after its note).
//
// Every dispatch call is logged as "<kind> <id>(<args>)", kind call, get or put; texts are
// quoted. Methods that return BOOL answer TRUE unless a test scripted another value.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/AxStandIn/StandInControl.h"
#include "platform/VODuvaRa/ChatWire.h"

#include <commctrl.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include <cstdio>
#include <new>

namespace
{

// {4DCD7169-457A-44B4-9C50-695901EC2D12}
const CLSID CLSID_ChatControl = {
    0x4dcd7169, 0x457a, 0x44b4, {0x9c, 0x50, 0x69, 0x59, 0x01, 0xec, 0x2d, 0x12}};
// {B63F1F08-9C93-406F-BF8B-227FE7FCF3F1}
const IID DIID_ChatEvents = {
    0xb63f1f08, 0x9c93, 0x406f, {0xbf, 0x8b, 0x22, 0x7f, 0xe7, 0xfc, 0xf3, 0xf1}};

const int kLinesId = 1;
const int kUsersId = 2;
const int kInputId = 3;
const size_t kMaxLine = 4096;

std::string Quote(const std::string& s)
{
    return "\"" + s + "\"";
}

// A text behind a pointer from the host, read at most kMaxLine bytes far.
std::string BoundedText(const void* p)
{
    if (p == NULL)
        return std::string();
    const char* c = static_cast<const char*>(p);
    size_t n = 0;
    while (n < kMaxLine && c[n] != 0)
        ++n;
    return std::string(c, n);
}

// The control's window hears of new entries through this message.
const UINT kChatNotice = WM_APP + 0x51;
// How long a connection to the chat service may take.
const DWORD kConnectMs = 10000;
// A connection that could not be made or that the service ended is made again after a pause
// that starts at the first and doubles up to the last with each attempt that fails; a
// connection that brought entries starts the pauses again from the first.
const DWORD kFirstRetryMs = 500;
const DWORD kLastRetryMs = 30000;

// Entries by user name, the newest kChatEntriesMax: a newer entry of a name takes the place of
// the older one; a new name beyond the bound pushes the oldest name out.
class CChatEntries
{
public:
    void Put(const ChatUserEntry& e)
    {
        const std::string key = ChatNameKey(e.name);
        auto it = m_entries.find(key);
        if (it != m_entries.end())
        {
            it->second = e;
            return;
        }
        if (m_order.size() >= kChatEntriesMax)
        {
            m_entries.erase(m_order.front());
            m_order.pop_front();
        }
        m_order.push_back(key);
        m_entries[key] = e;
    }
    const ChatUserEntry* Find(const std::string& name) const
    {
        auto it = m_entries.find(ChatNameKey(name));
        return it != m_entries.end() ? &it->second : NULL;
    }
    bool Empty() const { return m_order.empty(); }
    // In the order they came.
    template <class F> void Each(F f) const
    {
        for (const std::string& key : m_order)
            f(m_entries.at(key));
    }

private:
    std::map<std::string, ChatUserEntry> m_entries;
    std::deque<std::string> m_order;
};

// One connection to the chat service, shared by the control (GUI thread) and its worker
// thread. The worker gathers the entries it reads and tells the control's window once; the
// control takes them all when it hears.
struct ChatLink
{
    ChatLink() : stopped(CreateEventA(NULL, TRUE, FALSE, NULL)) {}
    ~ChatLink()
    {
        if (stopped != NULL)
            CloseHandle(stopped);
    }
    ChatLink(const ChatLink&) = delete;
    ChatLink& operator=(const ChatLink&) = delete;

    std::mutex lock;
    HWND window = NULL; // the control's window (NULL: none now)
    bool stop = false;  // the control let the connection go
    bool told = false;  // a notice is on its way to the window
    CChatEntries fresh; // entries the control has not taken yet
    std::string host;
    unsigned short port = 0;
    HANDLE stopped; // set with stop: ends the worker's pause between connections at once
};

void Publish(ChatLink& link, const ChatUserEntry& e)
{
    std::lock_guard<std::mutex> hold(link.lock);
    if (link.stop)
        return;
    link.fresh.Put(e);
    if (!link.told && link.window != NULL)
        link.told = PostMessageA(link.window, kChatNotice, 0, 0) != FALSE;
}

bool Stopped(ChatLink& link)
{
    std::lock_guard<std::mutex> hold(link.lock);
    return link.stop;
}

// Waits up to ms for the socket to become readable (read) or connected (!read), in short
// steps that look at the stop flag: 1 ready, 0 not yet, -1 failed or stopped.
int WaitSocket(ChatLink& link, SOCKET s, bool read, DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        if (Stopped(link))
            return -1;
        fd_set ready, failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        timeval step = {0, 200 * 1000};
        int n = select(0, read ? &ready : NULL, read ? NULL : &ready, &failed, &step);
        if (n < 0 || FD_ISSET(s, &failed))
            return -1;
        if (n > 0)
            return 1;
        if (GetTickCount() - start >= ms)
            return 0;
    }
}

// The service's addresses, looked up once for every connection the link makes (NULL when the
// host has none).
addrinfo* FindService(const ChatLink& link)
{
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char port[8];
    snprintf(port, sizeof(port), "%u", static_cast<unsigned>(link.port));
    addrinfo* found = NULL;
    if (getaddrinfo(link.host.c_str(), port, &hints, &found) != 0)
        return NULL;
    return found;
}

// Connects to one of the service's addresses; INVALID_SOCKET when none can be reached.
SOCKET ConnectService(ChatLink& link, const addrinfo* found)
{
    SOCKET s = INVALID_SOCKET;
    for (const addrinfo* a = found; a != NULL && s == INVALID_SOCKET && !Stopped(link);
         a = a->ai_next)
    {
        s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        u_long on = 1;
        ioctlsocket(s, FIONBIO, &on);
        bool connected = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0;
        if (!connected && WSAGetLastError() == WSAEWOULDBLOCK)
        {
            int error = 0, size = sizeof(error);
            connected = WaitSocket(link, s, false, kConnectMs) == 1 &&
                        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                                   &size) == 0 &&
                        error == 0;
        }
        if (!connected)
        {
            closesocket(s);
            s = INVALID_SOCKET;
        }
    }
    return s;
}

// Waits ms unless the control lets go first: false when it did.
bool Pause(ChatLink& link, DWORD ms)
{
    if (link.stopped == NULL)
        return false; // no way to hear of the stop: no more connections
    return WaitForSingleObject(link.stopped, ms) == WAIT_TIMEOUT && !Stopped(link);
}

// Reads the service's lines until it closes or the control lets go: true when an entry came.
// A line longer than the bound is dropped whole, up to its end; a line that is no entry is
// dropped.
bool ReadService(ChatLink& link, SOCKET s)
{
    bool entries = false;
    std::string line;
    bool skipping = false; // inside a line too long to keep
    char buf[512];
    for (;;)
    {
        if (WaitSocket(link, s, true, INFINITE) != 1)
            return entries;
        const int n = recv(s, buf, sizeof(buf), 0);
        if (n == 0 || (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK))
            return entries;
        for (int i = 0; i < n; ++i)
        {
            if (buf[i] == '\n')
            {
                ChatUserEntry e;
                if (!skipping && ParseChatUser(line, &e))
                {
                    Publish(link, e);
                    entries = true;
                }
                line.clear();
                skipping = false;
            }
            else if (skipping)
                continue;
            else if (line.size() + 1 >= kChatLineMax)
            {
                line.clear();
                skipping = true;
            }
            else
                line += buf[i];
        }
    }
}

DWORD WINAPI ChatWorker(LPVOID param)
{
    HMODULE self = NULL;
    {
        std::unique_ptr<std::shared_ptr<ChatLink>> held(
            static_cast<std::shared_ptr<ChatLink>*>(param));
        std::shared_ptr<ChatLink> link = *held;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&ChatWorker), &self);
        WSADATA wsa;
        if (WSAStartup(MAKEWORD(2, 2), &wsa) == 0)
        {
            // Until the control lets go: a service that cannot be reached, or that ends the
            // connection, is tried again after a pause. A host without an address is not.
            addrinfo* found = FindService(*link);
            DWORD retryMs = kFirstRetryMs;
            bool noted = false;
            for (;;)
            {
                SOCKET s = found != NULL ? ConnectService(*link, found) : INVALID_SOCKET;
                if (s != INVALID_SOCKET)
                {
                    if (ReadService(*link, s))
                        retryMs = kFirstRetryMs;
                    closesocket(s);
                }
                else if (!noted && !Stopped(*link))
                {
                    noted = true;
                    char line[128];
                    snprintf(line, sizeof(line), "note chat service: no connection to %.60s:%u",
                             link->host.c_str(), static_cast<unsigned>(link->port));
                    LogCall(line);
                }
                const DWORD pause = retryMs;
                retryMs = std::min(retryMs * 2, kLastRetryMs);
                if (found == NULL || !Pause(*link, pause))
                    break;
            }
            if (found != NULL)
                freeaddrinfo(found);
            WSACleanup();
        }
    }
    // The reference StartLink took for this thread.
    if (self != NULL)
        FreeLibraryAndExitThread(self, 0);
    return 0;
}

class CChatControl : public CStandInControl
{
public:
    CChatControl() : CStandInControl(CLSID_ChatControl, DIID_ChatEvents, "PexaStandInChat") {}
    ~CChatControl() override { StopLink(); }

    HRESULT OnInvoke(DISPID id, WORD flags, DISPPARAMS* p, VARIANT* r) override
    {
        char buf[512];
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        {
            switch (id)
            {
            case 18:
                m_host = ArgText(p, 0);
                LogCall("put 18(" + Quote(m_host) + ")");
                return S_OK;
            case 19:
                // A port travels as a short: ports above 32767 arrive negative.
                m_port = ArgLong(p, 0) & 0xFFFF;
                snprintf(buf, sizeof(buf), "put 19(%ld)", m_port);
                LogCall(buf);
                return S_OK;
            default:
                snprintf(buf, sizeof(buf), "put %ld(?)", static_cast<long>(id));
                LogCall(buf);
                return DISP_E_MEMBERNOTFOUND;
            }
        }
        if ((flags & DISPATCH_PROPERTYGET) && !(flags & DISPATCH_METHOD))
        {
            snprintf(buf, sizeof(buf), "get %ld()", static_cast<long>(id));
            LogCall(buf);
            if (id == 18 && r)
            {
                r->vt = VT_BSTR;
                int n = MultiByteToWideChar(CP_ACP, 0, m_host.c_str(), -1, NULL, 0);
                r->bstrVal = SysAllocStringLen(NULL, n > 0 ? n - 1 : 0);
                MultiByteToWideChar(CP_ACP, 0, m_host.c_str(), -1, r->bstrVal, n);
                return S_OK;
            }
            if (id == 19 && r)
            {
                r->vt = VT_I2;
                r->iVal = static_cast<SHORT>(m_port);
                return S_OK;
            }
            return DISP_E_MEMBERNOTFOUND;
        }
        switch (id)
        {
        case 35: // connect to the chat server
            LogCall("call 35()");
            StartLink();
            return Bool(r, id);
        case 41: LogCall("call 41()"); return S_OK;
        case 44:
            LogCall("call 44()");
            if (r)
            {
                r->vt = VT_I4;
                r->lVal = static_cast<LONG>(reinterpret_cast<LONG_PTR>(m_users));
            }
            return S_OK;
        case 47:
            snprintf(buf, sizeof(buf), "call 47(%ld, %ld, %s, %s, %s, %ld, %ld)", ArgLong(p, 0),
                     ArgLong(p, 1), Quote(ArgText(p, 2)).c_str(), Quote(ArgText(p, 3)).c_str(),
                     Quote(ArgText(p, 4)).c_str(), ArgLong(p, 5), ArgLong(p, 6));
            LogCall(buf);
            m_me = IdentityName(ArgLong(p, 0), ArgLong(p, 1));
            return Bool(r, id);
        case 49:
            snprintf(buf, sizeof(buf), "call 49(%ld, %ld)", ArgLong(p, 0), ArgLong(p, 1));
            LogCall(buf);
            return Bool(r, id);
        case 50:
            snprintf(buf, sizeof(buf), "call 50(%ld)", ArgLong(p, 0));
            LogCall(buf);
            return Bool(r, id);
        case 52: // the local user's line, on its way to the chat server
        {
            std::string text = ArgText(p, 1);
            snprintf(buf, sizeof(buf), "call 52(%ld, ", ArgLong(p, 0));
            LogCall(buf + Quote(text) + ")");
            if (ArgLong(p, 0) == 4)
                m_sent = text;
            return S_OK;
        }
        case 54: LogCall("call 54()"); return S_OK;
        case 56: // may the table close
            LogCall("call 56()");
            return Bool(r, id);
        case 57:
            snprintf(buf, sizeof(buf), "call 57(%d)", ArgLong(p, 0) != 0 ? 1 : 0);
            LogCall(buf);
            return S_OK;
        case 64:
        case 66:
        {
            std::string name = ArgText(p, 0);
            long number = ArgLong(p, 1);
            snprintf(buf, sizeof(buf), "call %ld(%s, %ld)", static_cast<long>(id),
                     Quote(name).c_str(), number);
            LogCall(buf);
            long row = SetUser(name, number, id == 64);
            if (r)
            {
                r->vt = VT_I4;
                r->lVal = ScriptedResult(id, row);
            }
            return S_OK;
        }
        case 70:
            snprintf(buf, sizeof(buf), "call 70(%d)", ArgLong(p, 0) != 0 ? 1 : 0);
            LogCall(buf);
            return S_OK;
        case 75:
        {
            std::string text = ArgText(p, 0);
            LogCall("call 75(" + Quote(text) + ")");
            AddLine(text);
            return S_OK;
        }
        case 76:
            m_notify = reinterpret_cast<HWND>(static_cast<LONG_PTR>(ArgLong(p, 0)));
            m_sentMsg = static_cast<UINT>(ArgLong(p, 1));
            m_receivedMsg = static_cast<UINT>(ArgLong(p, 2));
            snprintf(buf, sizeof(buf), "call 76(window, 0x%X, 0x%X)", m_sentMsg, m_receivedMsg);
            LogCall(buf);
            return S_OK;
        case 77:
        {
            std::string text = BoundedText(ArgRef(p, 0));
            LogCall("call 77(" + Quote(text) + ")");
            // The user's own line, back as the chat server sends it to everyone: with its
            // sender's name.
            if (!m_sent.empty() && text == m_sent && !m_me.empty())
            {
                m_sent.clear();
                text = "[" + m_me + "]：" + text;
            }
            AddLine(text);
            return S_OK;
        }
        case 87:
            snprintf(buf, sizeof(buf), "call 87(%d)", ArgLong(p, 0) != 0 ? 1 : 0);
            LogCall(buf);
            return S_OK;
        default:
            snprintf(buf, sizeof(buf), "call %ld(?)", static_cast<long>(id));
            LogCall(buf);
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    void OnWindowCreated(HWND hWnd) override
    {
        HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hWnd, GWLP_HINSTANCE));
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        m_lines =
            CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL |
                                LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                            0, 0, 10, 10, hWnd, reinterpret_cast<HMENU>(kLinesId), inst, NULL);
        m_users = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                  WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0, 10, 10,
                                  hWnd, reinterpret_cast<HMENU>(kUsersId), inst, NULL);
        m_input =
            CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0,
                            0, 10, 10, hWnd, reinterpret_cast<HMENU>(kInputId), inst, NULL);
        // The program's language: the user list's columns as the lobby names them.
        const char* heads[4] = {"用户名", "昵称", "状态", "编号"};
        for (int i = 0; i < 4; ++i)
        {
            LVCOLUMNA c;
            memset(&c, 0, sizeof(c));
            c.mask = LVCF_TEXT | LVCF_WIDTH;
            c.pszText = const_cast<char*>(heads[i]);
            c.cx = i == 0 ? 80 : 40;
            SendMessageA(m_users, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&c));
        }
        HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        for (HWND w : {m_lines, m_users, m_input})
            SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageA(m_lines, LB_SETITEMHEIGHT, 0, LineHeight(font));
        // The user list and its header are system controls: a message of theirs that another
        // program sends carries a number that is no pointer of ours, and they would write
        // through it. Only this thread may send them their own messages.
        GuardAgainstForeignSends(m_users);
        GuardAgainstForeignSends(ListView_GetHeader(m_users));
        SetWindowLongPtrA(m_input, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_inputProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(m_input, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InputProc)));
        RECT rc;
        GetClientRect(hWnd, &rc);
        Layout(rc.right, rc.bottom);
        if (m_link)
        {
            // Entries that came while the control had no window are told to this one.
            std::lock_guard<std::mutex> hold(m_link->lock);
            m_link->window = hWnd;
            if (!m_link->fresh.Empty() && !m_link->told)
                m_link->told = PostMessageA(hWnd, kChatNotice, 0, 0) != FALSE;
        }
    }

    LRESULT OnWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg)
        {
        case kChatNotice: TakeEntries(); return 0;
        case WM_SIZE: Layout(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_NOTIFY:
        {
            NMHDR* h = reinterpret_cast<NMHDR*>(lParam);
            if (h != NULL && h->hwndFrom == m_users && h->code == NM_DBLCLK)
                FireUser(
                    static_cast<int>(SendMessageA(m_users, LVM_GETNEXTITEM, -1, LVNI_SELECTED)));
            return 0;
        }
        case WM_DRAWITEM:
        {
            const DRAWITEMSTRUCT* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (d != NULL && d->hwndItem == m_lines)
            {
                DrawLine(d);
                return TRUE;
            }
            break;
        }
        case WM_ERASEBKGND:
        {
            RECT rc;
            GetClientRect(hWnd, &rc);
            HBRUSH b = CreateSolidBrush(RGB(226, 232, 240));
            FillRect(reinterpret_cast<HDC>(wParam), &rc, b);
            DeleteObject(b);
            return 1;
        }
        }
        return CStandInControl::OnWindowMessage(hWnd, msg, wParam, lParam);
    }

private:
    // Connects to the chat service at the host and port set, letting an earlier connection go.
    // Nothing without a host or a port.
    void StartLink()
    {
        StopLink();
        if (m_host.empty() || m_port <= 0)
            return;
        std::shared_ptr<ChatLink> link = std::make_shared<ChatLink>();
        link->host = m_host.substr(0, 255);
        link->port = static_cast<unsigned short>(m_port);
        link->window = Window();
        // The thread keeps this module loaded until it ends (FreeLibraryAndExitThread).
        HMODULE self = NULL;
        if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                reinterpret_cast<LPCSTR>(&ChatWorker), &self))
            return;
        std::shared_ptr<ChatLink>* param = new (std::nothrow) std::shared_ptr<ChatLink>(link);
        HANDLE thread =
            param ? CreateThread(NULL, 0, ChatWorker, param, 0, NULL) : static_cast<HANDLE>(NULL);
        if (thread == NULL)
        {
            delete param;
            FreeLibrary(self);
            return;
        }
        CloseHandle(thread);
        m_link = link;
    }

    void StopLink()
    {
        if (!m_link)
            return;
        {
            std::lock_guard<std::mutex> hold(m_link->lock);
            m_link->stop = true;
            m_link->window = NULL;
        }
        if (m_link->stopped != NULL)
            SetEvent(m_link->stopped);
        m_link.reset();
    }

    // The entries the worker gathered: each fills its row now, or waits for its row.
    void TakeEntries()
    {
        if (!m_link)
            return;
        CChatEntries taken;
        {
            std::lock_guard<std::mutex> hold(m_link->lock);
            std::swap(taken, m_link->fresh);
            m_link->told = false;
        }
        taken.Each(
            [this](const ChatUserEntry& e)
            {
                m_known.Put(e);
                long row = FindUser(e.name);
                if (row >= 0)
                    ShowEntry(row, e);
            });
    }

    // Columns 1 and 2 of a row: the user's nickname and state.
    void ShowEntry(long row, const ChatUserEntry& e)
    {
        const std::string* texts[2] = {&e.nick, &e.state};
        for (int column = 1; column <= 2; ++column)
        {
            char now[64] = "";
            LVITEMA get;
            memset(&get, 0, sizeof(get));
            get.iSubItem = column;
            get.pszText = now;
            get.cchTextMax = sizeof(now);
            SendMessageA(m_users, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&get));
            if (*texts[column - 1] == now)
                continue;
            LVITEMA set;
            memset(&set, 0, sizeof(set));
            set.iSubItem = column;
            set.pszText = const_cast<char*>(texts[column - 1]->c_str());
            SendMessageA(m_users, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&set));
        }
    }

    HRESULT Bool(VARIANT* r, DISPID id)
    {
        if (r)
        {
            r->vt = VT_BOOL;
            r->boolVal = ScriptedResult(id, 1) ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }

    void Layout(int cx, int cy)
    {
        if (m_lines == NULL)
            return;
        int inputH = 22;
        if (cx >= 3 * cy)
        {
            // A wide, low pane (the table's, under the hand): the user list beside the lines,
            // the whole height, so that the four players of a table show at once.
            int usersW = std::min(cx / 3, 320);
            MoveWindow(m_users, cx - usersW, 0, usersW, cy, TRUE);
            MoveWindow(m_lines, 0, 0, cx - usersW, cy - inputH, TRUE);
            MoveWindow(m_input, 0, cy - inputH, cx - usersW, inputH, TRUE);
            SizeColumns();
            return;
        }
        int usersH = cy / 3;
        MoveWindow(m_users, 0, 0, cx, usersH, TRUE);
        MoveWindow(m_lines, 0, usersH, cx, cy - usersH - inputH, TRUE);
        MoveWindow(m_input, 0, cy - inputH, cx, inputH, TRUE);
        SizeColumns();
    }

    // The user list's columns across its width: the state and the number as wide as their
    // texts need, the name and the nickname sharing the rest.
    void SizeColumns()
    {
        RECT rc;
        GetClientRect(m_users, &rc);
        HDC dc = GetDC(m_users);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(m_users, WM_GETFONT, 0, 0)));
        SIZE state = {0, 0}, number = {0, 0};
        GetTextExtentPoint32A(dc, "游戏中", static_cast<int>(strlen("游戏中")), &state);
        GetTextExtentPoint32A(dc, "00000", 5, &number);
        SelectObject(dc, old);
        ReleaseDC(m_users, dc);
        const int pad = 16;
        const int stateW = state.cx + pad, numberW = number.cx + pad;
        const int rest = std::max(static_cast<int>(rc.right) - stateW - numberW, 100);
        const int widths[4] = {rest * 11 / 20, rest - rest * 11 / 20, stateW, numberW};
        for (int i = 0; i < 4; ++i)
            SendMessageA(m_users, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(widths[i], 0));
    }

    static int LineHeight(HFONT font)
    {
        HDC dc = GetDC(NULL);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm;
        int h = GetTextMetricsA(dc, &tm) ? tm.tmHeight + 2 : 16;
        SelectObject(dc, old);
        ReleaseDC(NULL, dc);
        return h;
    }

    // Reads the mark-up at the start of a line: tags "<...>" whose items (separated by
    // commas) name a size "s=", a colour "c=#RR#GG#BB", a font "f=" or bold "b". The colour is
    // taken; the tags are dropped. Anything else that starts with "<" is text.
    static std::string StripMarkup(const std::string& line, COLORREF* colour)
    {
        size_t at = 0;
        while (at < line.size() && line[at] == '<')
        {
            size_t end = line.find('>', at);
            if (end == std::string::npos)
                break;
            std::string tag = line.substr(at + 1, end - at - 1);
            bool known = !tag.empty();
            size_t from = 0;
            while (known && from <= tag.size())
            {
                size_t comma = tag.find(',', from);
                std::string item =
                    tag.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                unsigned r, g, b;
                char tail;
                if (item.compare(0, 2, "c=") == 0 &&
                    sscanf(item.c_str() + 2, "#%2x#%2x#%2x%c", &r, &g, &b, &tail) == 3)
                    *colour = RGB(r, g, b);
                else if (!(item == "b" || item.compare(0, 2, "s=") == 0 ||
                           item.compare(0, 2, "f=") == 0))
                    known = false;
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
            if (!known)
                break;
            at = end + 1;
        }
        return line.substr(at);
    }

    // The user name of the identity record the host passes to method 47 by its address (a
    // 32-bit value): total size, field count, the fields' sizes, then the fields, the user name
    // first. A 64-bit host's address lost its upper half; the record lies on the calling
    // thread's stack, so that half is the one of this frame's own stack. The record is read
    // only where it is readable and only when its words agree with the size given.
    // Copies n bytes at an address of this process when every byte of them lies in committed,
    // readable memory.
    static bool ReadOwnMemory(ULONG_PTR at, BYTE* out, SIZE_T n)
    {
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                               PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        for (ULONG_PTR p = at; p < at + n;)
        {
            MEMORY_BASIC_INFORMATION mbi;
            if (at + n < at || !VirtualQuery(reinterpret_cast<LPCVOID>(p), &mbi, sizeof mbi) ||
                mbi.State != MEM_COMMIT || !(mbi.Protect & readable) ||
                (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
                return false;
            p = reinterpret_cast<ULONG_PTR>(mbi.BaseAddress) + mbi.RegionSize;
        }
        memcpy(out, reinterpret_cast<const void*>(at), n);
        return true;
    }

    static std::string IdentityName(long address, long size)
    {
        if (address == 0 || size < 16 || size > 1024)
            return std::string();
        const ULONG_PTR low = static_cast<ULONG_PTR>(static_cast<unsigned long>(address));
        int here = 0;
        const ULONG_PTR candidates[2] = {
            low, (reinterpret_cast<ULONG_PTR>(&here) & ~static_cast<ULONG_PTR>(0xFFFFFFFFu)) | low};
        for (ULONG_PTR at : candidates)
        {
            BYTE record[1024];
            if (!ReadOwnMemory(at, record, static_cast<SIZE_T>(size)))
                continue;
            DWORD total, count, first;
            memcpy(&total, record, 4);
            memcpy(&count, record + 4, 4);
            if (total != static_cast<DWORD>(size) || count < 2 || count > 5)
                continue;
            memcpy(&first, record + 8, 4);
            const DWORD start = 8 + 4 * count;
            if (first == 0 || first > 64 || start + first > total)
                continue;
            const char* name = reinterpret_cast<const char*>(record + start);
            return std::string(name, strnlen(name, first));
        }
        return std::string();
    }

    void AddLine(const std::string& text)
    {
        if (m_lines == NULL)
            return;
        // A text may hold several lines; a line's mark-up sets the colour of what follows.
        COLORREF colour = RGB(0, 0, 0);
        size_t from = 0;
        while (from <= text.size())
        {
            size_t brk = text.find_first_of("\r\n", from);
            std::string line =
                text.substr(from, brk == std::string::npos ? std::string::npos : brk - from);
            line = StripMarkup(line, &colour);
            if (!line.empty())
            {
                LRESULT i =
                    SendMessageA(m_lines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
                if (i >= 0)
                {
                    SendMessageA(m_lines, LB_SETITEMDATA, i, static_cast<LPARAM>(colour));
                    SendMessageA(m_lines, LB_SETTOPINDEX, i, 0);
                }
            }
            if (brk == std::string::npos)
                break;
            from = brk + 1;
        }
    }

    void DrawLine(const DRAWITEMSTRUCT* d)
    {
        HBRUSH back = GetSysColorBrush(COLOR_WINDOW);
        FillRect(d->hDC, &d->rcItem, back);
        if (d->itemID == static_cast<UINT>(-1))
            return;
        LRESULT n = SendMessageA(m_lines, LB_GETTEXTLEN, d->itemID, 0);
        if (n <= 0)
            return;
        std::string text(static_cast<size_t>(n) + 1, '\0');
        SendMessageA(m_lines, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(static_cast<size_t>(n));
        RECT rc = d->rcItem;
        rc.left += 2;
        int mode = SetBkMode(d->hDC, TRANSPARENT);
        COLORREF old = SetTextColor(d->hDC, static_cast<COLORREF>(d->itemData));
        DrawTextA(d->hDC, text.c_str(), static_cast<int>(text.size()), &rc,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SetTextColor(d->hDC, old);
        SetBkMode(d->hDC, mode);
    }

    long FindUser(const std::string& name)
    {
        LVFINDINFOA f;
        memset(&f, 0, sizeof(f));
        f.flags = LVFI_STRING;
        f.psz = name.c_str();
        return static_cast<long>(
            SendMessageA(m_users, LVM_FINDITEMA, -1, reinterpret_cast<LPARAM>(&f)));
    }

    long SetUser(const std::string& name, long number, bool add)
    {
        if (m_users == NULL || name.empty())
            return -1;
        long row = FindUser(name);
        if (row < 0)
        {
            if (!add)
                return -1;
            LVITEMA it;
            memset(&it, 0, sizeof(it));
            it.mask = LVIF_TEXT;
            it.iItem = static_cast<int>(SendMessageA(m_users, LVM_GETITEMCOUNT, 0, 0));
            it.pszText = const_cast<char*>(name.c_str());
            row = static_cast<long>(
                SendMessageA(m_users, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
            if (row < 0)
                return -1;
            // What the chat service said of this user before the row was made.
            if (const ChatUserEntry* known = m_known.Find(name))
                ShowEntry(row, *known);
        }
        char num[16];
        snprintf(num, sizeof(num), "%ld", number);
        LVITEMA sub;
        memset(&sub, 0, sizeof(sub));
        sub.iSubItem = 3;
        sub.pszText = num;
        SendMessageA(m_users, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
        return row;
    }

    void FireUser(int row)
    {
        if (row < 0)
            return;
        char name[64] = "";
        LVITEMA it;
        memset(&it, 0, sizeof(it));
        it.pszText = name;
        it.cchTextMax = sizeof(name);
        SendMessageA(m_users, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&it));
        int n = MultiByteToWideChar(CP_ACP, 0, name, -1, NULL, 0);
        VARIANTARG arg;
        VariantInit(&arg);
        arg.vt = VT_BSTR;
        arg.bstrVal = SysAllocStringLen(NULL, n > 0 ? n - 1 : 0);
        MultiByteToWideChar(CP_ACP, 0, name, -1, arg.bstrVal, n);
        LogCall(std::string("event 2(") + Quote(name) + ")");
        Fire(2, &arg, 1);
        VariantClear(&arg);
    }

    void SendInput()
    {
        char text[512] = "";
        GetWindowTextA(m_input, text, sizeof(text));
        if (text[0] == 0)
            return;
        SetWindowTextA(m_input, "");
        LogCall(std::string("sent(") + Quote(text) + ")");
        if (m_notify != NULL && IsWindow(m_notify) && m_sentMsg != 0)
            SendMessageA(m_notify, m_sentMsg, 0, reinterpret_cast<LPARAM>(text));
    }

    static constexpr const char* kGuardProp = "PexaGuardedProc";

    static void GuardAgainstForeignSends(HWND h)
    {
        if (h == NULL)
            return;
        LONG_PTR prev = SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GuardProc));
        SetPropA(h, kGuardProp, reinterpret_cast<HANDLE>(prev));
    }

    static LRESULT CALLBACK GuardProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        WNDPROC prev = reinterpret_cast<WNDPROC>(GetPropA(h, kGuardProp));
        // The counts and widths carry no pointer: another program may read them (a test does).
        const bool count = msg == LVM_GETITEMCOUNT || msg == LVM_GETSELECTEDCOUNT ||
                           msg == LVM_GETTOPINDEX || msg == LVM_GETCOUNTPERPAGE ||
                           msg == LVM_GETCOLUMNWIDTH || msg == HDM_GETITEMCOUNT;
        const bool controlMessage = (msg >= 0x1000 && msg < 0x1400) || msg == WM_NOTIFY;
        // While the list or its header handles a message of another thread that was let
        // through (a count, or a message of the system's such as the WM_PAINT another thread's
        // UpdateWindow sends), the messages they send each other are their own: the thread
        // still counts as handling another thread's message. A list that paints asks its
        // header for each column; refused, it drew every column's place with the names.
        static int answering = 0;
        const bool foreign = InSendMessageEx(NULL) != ISMEX_NOSEND && answering == 0;
        if (controlMessage && !count && foreign)
        {
            char line[80];
            snprintf(line, sizeof(line), "refused a control message sent by another thread: 0x%X",
                     msg);
            LogCall(line);
            return 0;
        }
        if (msg == WM_NCDESTROY)
        {
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
            RemovePropA(h, kGuardProp);
        }
        if (foreign)
            ++answering;
        const LRESULT result = prev ? CallWindowProcA(prev, h, msg, wParam, lParam)
                                    : DefWindowProcA(h, msg, wParam, lParam);
        if (foreign)
            --answering;
        return result;
    }

    static LRESULT CALLBACK InputProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        CChatControl* self = reinterpret_cast<CChatControl*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self == NULL)
            return DefWindowProcA(h, msg, wParam, lParam);
        if (msg == WM_CHAR && wParam == VK_RETURN)
        {
            self->SendInput();
            return 0;
        }
        if (msg == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS | CallWindowProcA(self->m_inputProc, h, msg, wParam, lParam);
        return CallWindowProcA(self->m_inputProc, h, msg, wParam, lParam);
    }

    HWND m_lines = NULL;
    HWND m_users = NULL;
    HWND m_input = NULL;
    WNDPROC m_inputProc = NULL;
    HWND m_notify = NULL;
    UINT m_sentMsg = 0;
    UINT m_receivedMsg = 0;
    std::string m_host;
    long m_port = 0;
    std::string m_me;   // the user's name
    std::string m_sent; // the user's last line on its way to the chat server
    std::shared_ptr<ChatLink> m_link; // the connection to the chat service (none: empty)
    CChatEntries m_known;             // what the chat service said of each user
};

CStandInControl* CreateChat()
{
    return new (std::nothrow) CChatControl();
}

} // namespace

STANDIN_CONTROL_EXPORTS(CLSID_ChatControl, CreateChat, "Chat control")
