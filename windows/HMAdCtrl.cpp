/*
 * Turns advertising records into calls on a hosted ActiveX control. BuildAdRequest decodes a
 * record into an AdRequest, resolving page names to local files or default pages, and ShowRequest
 * chooses the control's method by slot and show mode, then frees the request. Method9 may be
 * called from other threads: such a call waits in m_queue, guarded by m_lock, until a posted
 * message makes the window's own thread run it. The other control calls are made directly, without
 * that queue.
 */
#include "windows/HMAdCtrl.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/data/HMFileUtil.h"
#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "windows/PlatformShare.h"

// {B0C48A6C-D6F0-41D4-B7E2-FB150F372900}
const CLSID CLSID_AdControl = {
    0xb0c48a6c, 0xd6f0, 0x41d4, {0xb7, 0xe2, 0xfb, 0x15, 0x0f, 0x37, 0x29, 0x00}};

IMPLEMENT_DYNCREATE(CHMAdCtrl, CWnd)

namespace
{

const size_t kField = 256;
const size_t kHeader = 8;
// Six 32-bit fields and four one-byte text lengths, 6 * 4 + 4 = 28; the texts follow them.
const size_t kFixedBody = 28;
// Posted to the control window when calls wait in the queue (no pointer travels).
const UINT WM_AD_QUEUED = WM_USER + 0x2A0;

// Puts the number together from single bytes, lowest first, so the record needs no alignment: 01
// 02 00 00 gives 0x201, or 513.
uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void SetField(char* field, const std::string& text)
{
    // Cuts at 255 characters so that the closing zero still fits in the field.
    size_t n = text.size() < kField - 1 ? text.size() : kField - 1;
    memcpy(field, text.data(), n);
    field[n] = 0;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Expects text that is already in lower case. One shorter than a prefix simply does not match.
bool IsAddress(const std::string& lower)
{
    return lower.compare(0, 7, "http://") == 0 || lower.compare(0, 8, "https://") == 0 ||
           lower.compare(0, 7, "file://") == 0;
}

// Percent-encodes everything but letters, digits and "-._~" (keep: extra characters left as
// they are, for the query part of an address).
std::string UrlEncode(const std::string& s, const char* keep = "")
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s)
    {
        // The range test has to come before strchr, which would also "find" a zero byte, namely
        // the end of keep.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' ||
                     (c > 0x20 && c < 0x7F && strchr(keep, c) != NULL);
        if (plain)
            out += static_cast<char>(c);
        else
        {
            out += '%';
            // The high half of the byte comes first: a space, 0x20, becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// One file name, no folder: no separators, no drive colon, no "..", no wildcard or control
// characters.
bool IsSingleFileName(const std::string& name)
{
    // The name is later appended to the advertisement's folder, and a separator or ".." could lead
    // out of that folder.
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    return true;
}

// Replaces every "%1" and "%2" in one pass, so that a name never has its own text replaced.
std::string ReplaceNames(const std::string& text, const std::string& one, const std::string& two)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // With one = "%2x" and two = "Bo", "%1 and %2" becomes "%2x and Bo". A "%" at the very end
        // has no digit after it and is copied.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2'))
        {
            out += text[i + 1] == '1' ? one : two;
            ++i;
        }
        else
            out += text[i];
    }
    return out;
}

} // namespace

void GetDefaultAdPage(uint32_t slot, char* out, const char* folder)
{
    const char* page = "gg.htm";
    switch (slot)
    {
    case 1003:
    case 1009: page = "default_pzk.htm"; break;
    case 1004: page = "warning60.htm"; break;
    case 1006: page = "exitad.htm"; break;
    case 1007: page = "exdlgad.htm"; break;
    }
    SetField(out, std::string("file://") + (folder ? folder : "") + "\\" + page);
}

// Returns a new request that the caller must delete, or NULL if the record is missing or too short
// or memory runs out. A non-NULL replacement takes the place of the default page wherever one
// would be used.
AdRequest* BuildAdRequest(const void* record, size_t size, const char* name, const char* secondName,
                          const char* replacement)
{
    if (record == NULL)
        return NULL;
    const unsigned char* msg = static_cast<const unsigned char*>(record);
    if (size > AD_RECORD_MAX)
        size = AD_RECORD_MAX;
    // Fewer than 8 + 28 = 36 bytes cannot hold the fixed fields. The test also keeps size -
    // kHeader below from wrapping round, as size_t has no sign.
    if (size < kHeader + kFixedBody)
    {
        g_Log.Log("【BuildAdRequest】advertising record of %u bytes is too short",
                  static_cast<unsigned>(size));
        return NULL;
    }
    size_t bodyLen = ReadU32(msg + 4);
    // The stated length counts only as far as bytes are present: 500 stated in a record of 100
    // bytes becomes 92.
    if (bodyLen > size - kHeader)
        bodyLen = size - kHeader;
    // The stated length may also be smaller than the bytes present, so the fixed fields need this
    // second test.
    if (bodyLen < kFixedBody)
    {
        g_Log.Log("【BuildAdRequest】advertising body of %u bytes is too short",
                  static_cast<unsigned>(bodyLen));
        return NULL;
    }
    const unsigned char* body = msg + kHeader;

    char folder[MAX_PATH] = "";
    if (!GetSharedFolder(GetPlatformKey(), folder))
        folder[0] = 0;

    AdRequest* req = new (std::nothrow) AdRequest;
    if (req == NULL)
        return NULL;
    memset(req, 0, sizeof(*req));
    req->slot = ReadU32(body);
    req->id = ReadU32(body + 4);
    // Each of these numbers packs two 16-bit values, high half first: v12 = 0x0003000A means
    // showMode 3 and 10 seconds.
    uint32_t v8 = ReadU32(body + 8), v12 = ReadU32(body + 12), v20 = ReadU32(body + 20);
    req->value8Hi = static_cast<uint16_t>(v8 >> 16);
    req->value8Lo = static_cast<uint16_t>(v8 & 0xFFFF);
    req->showMode = static_cast<uint16_t>(v12 >> 16);
    req->seconds = static_cast<uint16_t>(v12 & 0xFFFF);
    req->width = static_cast<uint16_t>(v20 >> 16);
    req->height = static_cast<uint16_t>(v20 & 0xFFFF);

    // Texts 1-4 back to back after the fixed fields, each of its length byte.
    std::string texts[4];
    size_t at = kFixedBody;
    for (int i = 0; i < 4; ++i)
    {
        size_t len = body[24 + i];
        // A cut text takes what is left, which puts at on bodyLen, so the texts after it come out
        // empty. With a body of 40 bytes and two lengths of 10, the first text fills 28 to 37 and
        // the second keeps 2 bytes.
        if (at + len > bodyLen)
        {
            g_Log.Log("【BuildAdRequest】text %d runs past the body; cut", i + 1);
            len = at < bodyLen ? bodyLen - at : 0;
        }
        texts[i].assign(reinterpret_cast<const char*>(body + at), len);
        texts[i].resize(strlen(texts[i].c_str())); // up to an embedded zero
        at += len;
    }

    char fallback[kField];
    auto missing = [&](int) -> std::string
    {
        if (replacement != NULL)
            return replacement;
        GetDefaultAdPage(req->slot, fallback, folder);
        return fallback;
    };
    // Only the first three texts are treated as pages; the fourth stays plain text.
    for (int i = 0; i < 3; ++i)
    {
        std::string& t = texts[i];
        if (t.empty())
        {
            // An empty text is filled in only when it is the first one and the slot is 0 to 2;
            // otherwise it stays empty.
            if (i == 0 && req->slot <= 2)
                t = missing(i);
            continue;
        }
        std::string lower = Lower(t);
        // Such a text is kept as it came, including its letter case.
        if (lower.find("http://") != std::string::npos)
            continue;
        // A page of the advertisement's local folder, looked up and addressed in lower case.
        size_t q = lower.find('?');
        // "Show.htm?Id=5" splits into page "show.htm" and query "?id=5". A question mark in first
        // place is not split off, and the name is then refused.
        std::string page = (q != std::string::npos && q > 0) ? lower.substr(0, q) : lower;
        std::string query = (q != std::string::npos && q > 0) ? lower.substr(q) : std::string();
        // Spaces before the question mark would otherwise become part of the file name looked up.
        while (!page.empty() && page.back() == ' ')
            page.pop_back();
        if (!IsSingleFileName(page))
        {
            g_Log.Log("【BuildAdRequest】page name refused: not one file name");
            t = missing(i);
            continue;
        }
        char file[MAX_PATH * 2];
        snprintf(file, sizeof(file), "%s\\Advert\\%u\\%s", folder, req->id, page.c_str());
        // A folder of that name is no page, so it counts as missing too.
        if (!PathExists(file) || DirectoryExists(file))
        {
            t = missing(i);
            continue;
        }
        char address[MAX_PATH * 3];
        // The page name is encoded in full, while the query keeps its separators. "%" is kept as
        // well, so "%1" and "%2" in the query are still there for the replacement below.
        snprintf(address, sizeof(address), "file://%s\\Advert\\%u\\%s%s", folder, req->id,
                 UrlEncode(page).c_str(), UrlEncode(query, "?=&;,+%/:@!$'()*").c_str());
        t = address;
    }

    // Both names are needed; if either is NULL, the markers stay in the texts.
    if (name != NULL && secondName != NULL)
    {
        for (std::string& t : texts)
        {
            // Inside an address the names go in encoded, so that a space or "&" in a name does not
            // alter the address; in plain text they go in as they are.
            bool address = IsAddress(Lower(t));
            t = ReplaceNames(t, address ? UrlEncode(name) : std::string(name),
                             address ? UrlEncode(secondName) : std::string(secondName));
        }
    }
    for (int i = 0; i < 4; ++i)
        SetField(req->text[i], texts[i]);
    return req;
}

// ---- the host ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHMAdCtrl, CWnd)
ON_MESSAGE(WM_AD_QUEUED, OnQueuedCall)
END_MESSAGE_MAP()

CHMAdCtrl::CHMAdCtrl() : m_bUsable(0), m_nRequested(0)
{
    // The result decides which way Navigate goes: a direct call to the control, or a local page
    // through Method9.
    CHMModuleVersion version;
    if (version.LoadShared("RIDaRido.rar", GetPlatformKey()) && version.IsAtLeast("2.2.0.0"))
        m_bUsable = 1;
}

CHMAdCtrl::~CHMAdCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

// The class name and the create context are ignored, because the control is chosen by its class
// id.
BOOL CHMAdCtrl::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    if (CreateControl(CLSID_AdControl, lpszWindowName, dwStyle, rect, pParentWnd, nID))
        return TRUE;
    g_Log.Log("【CHMAdCtrl::Create】CreateControl failed");
    return FALSE;
}

void CHMAdCtrl::Invoke9(const Call& c)
{
    // InvokeHelper reads its arguments as a variable list by these types, so number, order and
    // types must match the call exactly.
    static const BYTE params[] = VTS_I4 VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4 VTS_I4;
    if (GetControlSite() != NULL)
        InvokeHelper(9, DISPATCH_METHOD, VT_EMPTY, NULL, params, c.id, c.text1.c_str(),
                     c.text2.c_str(), c.text3.c_str(), c.a, c.b);
}

void CHMAdCtrl::Method9(long id, LPCSTR text1, LPCSTR text2, LPCSTR text3, long a, long b)
{
    // The handle is read once, so that the thread test and the post below use the same window.
    HWND hWnd = m_hWnd;
    if (hWnd == NULL)
        return; // no control window: the call reaches nothing
    // The call holds its own copies of the texts, so the caller may free its buffers on return
    // even if the call is queued. NULL becomes an empty text.
    Call c = {id, text1 ? text1 : "", text2 ? text2 : "", text3 ? text3 : "", a, b};
    if (GetWindowThreadProcessId(hWnd, NULL) == GetCurrentThreadId())
    {
        // On the window's own thread the call runs at once, ahead of calls still waiting in the
        // queue.
        Invoke9(c);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_queue.push_back(c);
    }
    ::PostMessage(hWnd, WM_AD_QUEUED, 0, 0);
}

LRESULT CHMAdCtrl::OnQueuedCall(WPARAM, LPARAM)
{
    std::deque<Call> calls;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The swap keeps the lock short, and the calls run after it is released, so a slow control
        // does not hold up threads in Method9. One message may serve several calls; the messages
        // after it then find the queue empty.
        calls.swap(m_queue);
    }
    for (const Call& c : calls)
        Invoke9(c);
    return 0;
}

// ---- the routines nothing in the table reaches ------------------------------------------------

namespace
{
// The exchange's code of the day, and how the control's answer combines with it.
long DayCode()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    // The local date is packed as decimal digits, year first, so month 3 and day 5 end in 0305.
    // The code therefore changes at local midnight.
    return static_cast<long>(((t.wYear * 100 + t.wMonth) * 100 + t.wDay) ^ 0x5EC2E7);
}
long Combine(long ticks, long code)
{
    return ticks ^ code;
}
} // namespace

BOOL CHMAdCtrl::HasControl() const
{
    return m_hWnd != NULL && const_cast<CHMAdCtrl*>(this)->GetControlSite() != NULL;
}

// Returns 1 whenever the control version is usable, even if no control exists at that moment. An
// empty address and the local page way both return 0.
int CHMAdCtrl::Navigate(const char* address, BOOL show)
{
    if (!address || !*address)
        return 0;
    m_nRequested = 1;
    if (m_bUsable)
    {
        // The address goes as its storage location, a 32-bit number.
        static const BYTE p13[] = VTS_I4 VTS_I4 VTS_I4;
        if (HasControl())
            InvokeHelper(13, DISPATCH_METHOD, VT_EMPTY, NULL, p13, 1L, 0L,
                         (long)(DWORD)(ULONG_PTR)address);
        if (show)
            Method9(0, NULL, NULL, NULL, 0, 0);
        return 1;
    }
    if (show)
    {
        std::string page(address);
        // The ending after the last dot is replaced: "page.swf" becomes "page.htm", and a text
        // without a dot just gains ".htm".
        size_t dot = page.rfind('.');
        if (dot != std::string::npos)
            page.resize(dot);
        if (page.size() > 259)
            page.resize(259);
        page += ".htm";
        if (FileExists(page.c_str()))
            Method9(0, page.c_str(), NULL, NULL, 0, 0);
    }
    return 0;
}

void CHMAdCtrl::ShowRequest(const void* record, size_t size, const char* name,
                            const char* secondName, CHMAdCtrl* host)
{
    if (!host || !host->MayShow())
        return;
    AdRequest* req = BuildAdRequest(record, size, name, secondName, host->IsReady() ? "" : NULL);
    if (!req)
        return;
    // Lower slots pass their texts to method 9. Higher ones show the third text as a page, and do
    // nothing if it is empty.
    if (req->slot < 0x100000)
    {
        char fourth[kField];
        lstrcpynA(fourth, req->text[3], sizeof(fourth));
        CodePageState& cp = GetCodePageState();
        // With platform code page 950, Traditional Chinese, the fourth text is converted between
        // 950 and 936, Simplified Chinese. The result goes into the local copy and the request
        // keeps its text.
        if (cp.platformCodePage == 950 && cp.tranStrCodePage)
            ConvertCodePage(fourth, sizeof(fourth), req->text[3], 950, 936, 0x5F5F);
        auto orNone = [](const char* t) -> const char* { return t && *t ? t : NULL; };
        host->Method9(static_cast<long>(req->id), orNone(req->text[0]), orNone(req->text[1]),
                      orNone(fourth), req->value8Lo, req->value8Hi);
    }
    else if (req->text[2][0])
    {
        const long id = static_cast<long>(req->id);
        // The seconds have 16 bits, so the largest product, 65,535,000, fits in a long.
        const long ms = static_cast<long>(req->seconds) * 1000;
        const bool sized = req->width != 0 || req->height != 0;
        const char* page = req->text[2];
        const bool control = host->HasControl() != FALSE;
        // Modes 1 and 2 use method 11. Modes 3 and 4 use method 10 without a size and method 12
        // with one; either width or height is enough to count as a size. Other modes show nothing.
        if (control && (req->showMode == 1 || req->showMode == 2))
        {
            static const BYTE p11[] =
                VTS_I4 VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4;
            const long window = sized ? HandleToLong(GetMainWindowHandle()) : 0;
            host->InvokeHelper(11, DISPATCH_METHOD, VT_EMPTY, NULL, p11, id, page, 4L, window,
                               sized ? (long)req->width : 0L, sized ? (long)req->height : 0L,
                               ms, 2L);
        }
        else if (control && (req->showMode == 3 || req->showMode == 4) && !sized)
        {
            static const BYTE p10[] = VTS_I4 VTS_BSTR VTS_I4 VTS_I4 VTS_I4;
            host->InvokeHelper(10, DISPATCH_METHOD, VT_EMPTY, NULL, p10, id, page, 0L, 20L, ms);
        }
        else if (control && (req->showMode == 3 || req->showMode == 4))
        {
            static const BYTE p12[] = VTS_I4 VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4;
            host->InvokeHelper(12, DISPATCH_METHOD, VT_EMPTY, NULL, p12, id, page,
                               (long)req->width, (long)req->height, 20L, ms, 4L);
        }
    }
    delete req;
}

void CHMAdCtrl::ShowRequestOnList(CHMAdCtrl* const* hosts, int count, const void* record,
                                  size_t size, const char* name, const char* secondName)
{
    // The slot is the first body field, so at least 8 + 4 = 12 bytes are needed to read it.
    if (!hosts || !record || size < kHeader + 4)
        return;
    const uint32_t slot = ReadU32(static_cast<const unsigned char*>(record) + kHeader);
    for (int i = 0; i < count; ++i)
    {
        long hostSlot = 0;
        if (hosts[i] && hosts[i]->HasControl())
            hosts[i]->InvokeHelper(2, DISPATCH_METHOD, VT_I4, &hostSlot, NULL);
        // HasControl is tested here too, because a host without a control still has hostSlot 0 and
        // would match a record for slot 0.
        if (hosts[i] && hosts[i]->HasControl() && static_cast<uint32_t>(hostSlot) == slot)
            ShowRequest(record, size, name, secondName, hosts[i]);
    }
}

// The last two calls are made only after the control has answered correctly: it gets the day code,
// then a tick count, and must return the two combined by XOR. With code 3 and ticks 5 the expected
// answer is 6. Returns 0 if there is no control or the answer differs.
int CHMAdCtrl::Exchange(const void* record, size_t size, long number)
{
    if (!HasControl())
        return 0;
    static const BYTE oneNumber[] = VTS_I4;
    const long code = DayCode();
    InvokeHelper(7, DISPATCH_METHOD, VT_EMPTY, NULL, oneNumber, code);
    // Clearing the top bit keeps the number from being negative as a long.
    const long ticks = static_cast<long>(GetTickCount() & 0x7FFFFFFF);
    long answer = 0;
    InvokeHelper(8, DISPATCH_METHOD, VT_I4, &answer, oneNumber, ticks);
    if (answer != Combine(ticks, code))
        return 0;
    long ninth = 0;
    // Bytes 32 to 35 must all be present, hence 36; a shorter or missing record sends 0.
    if (record && size >= 36)
        ninth = static_cast<long>(ReadU32(static_cast<const unsigned char*>(record) + 32));
    InvokeHelper(5, DISPATCH_METHOD, VT_EMPTY, NULL, oneNumber, ninth);
    InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, NULL, oneNumber, number);
    return 1;
}
