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
// Every dispatch call is logged as "<kind> <id>(<args>)", kind call, get or put; texts are
// quoted. Methods that return BOOL answer TRUE unless a test scripted another value.
#include "platform/AxStandIn/StandInControl.h"

#include <commctrl.h>
#include <string.h>

#include <algorithm>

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

class CChatControl : public CStandInControl
{
public:
    CChatControl() : CStandInControl(CLSID_ChatControl, DIID_ChatEvents, "PexaStandInChat") {}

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
                m_port = ArgLong(p, 0);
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
    }

    LRESULT OnWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg)
        {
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
            return;
        }
        int usersH = cy / 3;
        MoveWindow(m_users, 0, 0, cx, usersH, TRUE);
        MoveWindow(m_lines, 0, usersH, cx, cy - usersH - inputH, TRUE);
        MoveWindow(m_input, 0, cy - inputH, cx, inputH, TRUE);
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
        // The counts carry no pointer: another program may read them (a test does).
        const bool count = msg == LVM_GETITEMCOUNT || msg == LVM_GETSELECTEDCOUNT ||
                           msg == LVM_GETTOPINDEX || msg == LVM_GETCOUNTPERPAGE ||
                           msg == HDM_GETITEMCOUNT;
        const bool controlMessage = (msg >= 0x1000 && msg < 0x1400) || msg == WM_NOTIFY;
        if (controlMessage && !count && InSendMessageEx(NULL) != ISMEX_NOSEND)
        {
            LogCall("refused a control message sent by another thread");
            return 0;
        }
        if (msg == WM_NCDESTROY)
        {
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
            RemovePropA(h, kGuardProp);
        }
        return prev ? CallWindowProcA(prev, h, msg, wParam, lParam)
                    : DefWindowProcA(h, msg, wParam, lParam);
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
};

CStandInControl* CreateChat()
{
    return new (std::nothrow) CChatControl();
}

} // namespace

STANDIN_CONTROL_EXPORTS(CLSID_ChatControl, CreateChat, "Chat control")
