#include "core/text/OpenUrl.h"

#include "core/text/Log.h"

#include <shellapi.h>
#include <string.h>

namespace
{

volatile UrlOpener s_opener = NULL;

BOOL ShellOpen(HWND owner, const char* url)
{
    HINSTANCE result = ShellExecuteA(owner, "open", url, NULL, NULL, SW_SHOWNORMAL);
    return (INT_PTR)result > 32;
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

BOOL OpenUrl(const char* url, HWND owner)
{
    char checked[URL_MAX_LENGTH + 16];
    if (!NormalizeUrl(url, checked, sizeof(checked)))
    {
        LogRefused(url, "not an http or https address of RFC 3986 characters");
        return FALSE;
    }
    UrlOpener opener = s_opener;
    BOOL opened = opener ? opener(owner, checked) : ShellOpen(owner, checked);
    if (!opened)
        g_Log.Log("【OpenUrl】opening failed: %s", checked);
    return opened;
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener previous = s_opener;
    s_opener = opener;
    return previous;
}
