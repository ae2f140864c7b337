#include "core/text/OpenUrl.h"

#include "afx/AfxMsgBox.h"
#include "core/text/Log.h"

#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace
{

volatile UrlOpener s_opener = NULL;

// An open still watched: the launcher the shell started (NULL: the open already failed and
// waits for its answer), the owner and the address to show.
struct Watched
{
    HANDLE process;
    DWORD started;
    HWND owner;
    std::string address;
};

std::vector<Watched> s_watched;
UINT_PTR s_timer = 0;
bool s_answering = false;
const UINT kPollMs = 100;

void CALLBACK PollLaunchers(HWND, UINT, UINT_PTR, DWORD);

void StartPolling()
{
    if (s_timer == 0)
        s_timer = ::SetTimer(NULL, 0, kPollMs, PollLaunchers);
}

// The owner as a window of this thread, or NULL (gone, or another thread's).
HWND LiveOwner(HWND owner)
{
    if (owner == NULL || !::IsWindow(owner) ||
        ::GetWindowThreadProcessId(owner, NULL) != ::GetCurrentThreadId())
        return NULL;
    return owner;
}

void AnswerFailure(HWND owner, const std::string& address)
{
    g_Log.Log("【OpenUrl】no browser opened: %s", address.c_str());
    owner = LiveOwner(owner);
    const UINT message = UrlOpenFailedMessage();
    // The owner, then its parents and owners, up to the top.
    HWND w = owner;
    for (int depth = 0; w != NULL && depth < 32; ++depth)
    {
        if (::SendMessageA(w, message, 0, reinterpret_cast<LPARAM>(address.c_str())) != 0)
            return;
        w = LiveOwner(::GetParent(w));
    }
    char text[URL_MAX_LENGTH + 256];
    FormatUrlFailure(address.c_str(), text, sizeof(text));
    HWND top = owner ? ::GetAncestor(owner, GA_ROOT) : NULL;
    AfxShowMessageBox(top, text, NULL, MB_OK | MB_ICONINFORMATION);
}

void CALLBACK PollLaunchers(HWND, UINT, UINT_PTR, DWORD)
{
    // An answer's message box runs a message loop of its own, which calls this again.
    if (s_answering)
        return;
    s_answering = true;
    for (size_t i = 0; i < s_watched.size();)
    {
        Watched& w = s_watched[i];
        bool failed = w.process == NULL;
        bool done = failed;
        if (!done)
        {
            DWORD code = 0;
            if (::WaitForSingleObject(w.process, 0) == WAIT_OBJECT_0)
            {
                done = true;
                failed = ::GetExitCodeProcess(w.process, &code) && code != 0;
                g_Log.Log("【OpenUrl】the launcher ended with %lu", (unsigned long)code);
            }
            else if (::GetTickCount() - w.started >= URL_LAUNCH_WAIT_MS)
            {
                done = true; // still running: a browser
            }
        }
        if (!done)
        {
            ++i;
            continue;
        }
        if (w.process)
            ::CloseHandle(w.process);
        const HWND owner = w.owner;
        const std::string address = w.address;
        s_watched.erase(s_watched.begin() + i);
        if (failed)
            AnswerFailure(owner, address);
        i = 0; // the answer may have started or answered other opens
    }
    if (s_watched.empty() && s_timer != 0)
    {
        ::KillTimer(NULL, s_timer);
        s_timer = 0;
    }
    s_answering = false;
}

// An open that failed at once is answered from the timer too, never inside the caller's click.
void QueueFailure(HWND owner, const char* address)
{
    s_watched.push_back(Watched{NULL, ::GetTickCount(), owner, address ? address : ""});
    StartPolling();
}


// What RFC 3986 lets an address hold: unreserved characters, the general and the sub-
// delimiters, and "%" of an escape. Blanks, quotes, "<", ">", "\", "^", "`", "{", "|", "}",
// control characters and bytes above 0x7E never belong to an address.
bool IsUriCharacter(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && strchr("-._~:/?#[]@!$&'()*+,;=%", c) != NULL;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    size_t n = strlen(prefix);
    return _strnicmp(text, prefix, n) == 0;
}

// A short, printable copy of a refused link for the log.
void LogRefused(const char* url, const char* reason)
{
    char shown[128];
    size_t n = 0;
    if (url)
    {
        for (; url[n] && n < sizeof(shown) - 1; ++n)
        {
            unsigned char c = (unsigned char)url[n];
            shown[n] = (c < 0x20 || c == 0x7F) ? '?' : (char)c;
        }
    }
    shown[n] = '\0';
    g_Log.Log("【OpenUrl】refused link (%s): %s%s", reason, shown, (url && url[n]) ? "..." : "");
}

} // namespace

BOOL NormalizeUrl(const char* url, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return FALSE;
    buffer[0] = '\0';
    if (!url)
        return FALSE;

    size_t length = strnlen(url, URL_MAX_LENGTH + 1);
    if (length == 0 || length > URL_MAX_LENGTH)
        return FALSE;
    for (size_t i = 0; i < length; ++i)
    {
        if (!IsUriCharacter((unsigned char)url[i]))
            return FALSE;
        // A percent sign only ever starts an escape of two hexadecimal digits.
        if (url[i] == '%' && !(IsHexDigit(url[i + 1]) && IsHexDigit(url[i + 2])))
            return FALSE;
    }

    const char* scheme = "";
    const char* rest = NULL;
    if (StartsWithNoCase(url, "http://"))
        rest = url + 7;
    else if (StartsWithNoCase(url, "https://"))
        rest = url + 8;
    else if (StartsWithNoCase(url, "www."))
    {
        scheme = "http://";
        rest = url;
    }
    else
    {
        return FALSE;
    }

    // A host must follow the scheme: at least one character before any path, query or
    // fragment, and no user-info trick with an empty host.
    size_t host = strcspn(rest, "/?#\\");
    if (host == 0 || rest[0] == '@' || rest[0] == ':' || rest[0] == '.')
        return FALSE;

    size_t schemeLength = strlen(scheme);
    if (schemeLength + length + 1 > size)
        return FALSE;
    memcpy(buffer, scheme, schemeLength);
    memcpy(buffer + schemeLength, url, length + 1);
    return TRUE;
}

BOOL OpenUrl(const char* url, HWND owner, int show)
{
    char checked[URL_MAX_LENGTH + 16];
    if (!NormalizeUrl(url, checked, sizeof(checked)))
    {
        LogRefused(url, "not an http or https address of RFC 3986 characters");
        return FALSE;
    }
    UrlOpener opener = s_opener;
    BOOL opened = opener ? opener(owner, checked) : ShellOpenWatched(owner, checked, show);
    if (!opened)
    {
        g_Log.Log("【OpenUrl】opening failed: %s", checked);
        // The shell's own failure was queued by the watched open.
        if (opener)
            QueueFailure(owner, checked);
    }
    return opened;
}

BOOL ShellOpenWatched(HWND owner, const char* target, int show)
{
    if (target == NULL || target[0] == '\0')
        return FALSE;
    SHELLEXECUTEINFOA info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    // A failure is told to the player by the window that asked (its notice or our box): the
    // shell puts up no box of its own first.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = LiveOwner(owner);
    info.lpVerb = "open";
    info.lpFile = target;
    info.nShow = show;
    if (!::ShellExecuteExA(&info) || reinterpret_cast<INT_PTR>(info.hInstApp) <= 32)
    {
        g_Log.Log("【OpenUrl】the shell could not open it (%ld, error %lu)",
                  static_cast<long>(reinterpret_cast<INT_PTR>(info.hInstApp)),
                  (unsigned long)::GetLastError());
        if (info.hProcess)
            ::CloseHandle(info.hProcess);
        QueueFailure(owner, target);
        return FALSE;
    }
    // No launcher to watch (the shell handed the address to a running program): opened.
    if (info.hProcess == NULL)
        return TRUE;
    s_watched.push_back(Watched{info.hProcess, ::GetTickCount(), owner, target});
    StartPolling();
    return TRUE;
}

UINT UrlOpenFailedMessage()
{
    static const UINT message = ::RegisterWindowMessageA("PEXA.UrlOpenFailed");
    return message;
}

void FormatUrlFailure(const char* address, char* buffer, size_t size)
{
    if (buffer == NULL || size == 0)
        return;
    snprintf(buffer, size, "网页没有打开：本机没有可以打开它的浏览器。\n请在别处的浏览器中输入这个地址：\n%s",
             address ? address : "");
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener previous = s_opener;
    s_opener = opener;
    return previous;
}
