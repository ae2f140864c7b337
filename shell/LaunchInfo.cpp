#include "net/LaunchInfo.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

LaunchInfo g_LaunchInfo;

namespace
{

// The command line split as the C runtime would, in the ANSI code page.
std::vector<std::string> CommandLineArgs()
{
    std::vector<std::string> args;
    int n = 0;
    LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
    if (w == NULL)
        return args;
    for (int i = 0; i < n; ++i)
    {
        int len = WideCharToMultiByte(CP_ACP, 0, w[i], -1, NULL, 0, NULL, NULL);
        std::string s(len > 0 ? len - 1 : 0, '\0');
        if (len > 1)
            WideCharToMultiByte(CP_ACP, 0, w[i], -1, &s[0], len, NULL, NULL);
        args.push_back(s);
    }
    LocalFree(w);
    return args;
}

// Ends a text at its last whole character within width bytes: a double-byte character whose
// second byte does not fit is dropped whole, never kept as half a character.
void EndOnCharacter(char* text, size_t width)
{
    size_t i = 0;
    while (i < width && text[i])
    {
        size_t step = IsDBCSLeadByte((BYTE)text[i]) ? 2 : 1;
        if (i + step > width - 1 || (step == 2 && !text[i + 1]))
            break;
        i += step;
    }
    text[i] = 0;
}

void CopyText(char* dst, int width, const char* src)
{
    lstrcpynA(dst, src, width);
    EndOnCharacter(dst, (size_t)width);
}

// A decimal number of the lobby's, all digits and at most most; false otherwise.
bool ParseNumber(const char* text, unsigned long most, unsigned long* out)
{
    if (!text || !*text || strlen(text) > 10)
        return false;
    unsigned long long v = 0;
    for (const char* p = text; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (unsigned)(*p - '0');
    }
    if (v > most)
        return false;
    *out = (unsigned long)v;
    return true;
}

// No control characters: the texts go into the login and the connect as they stand.
bool PlainText(const char* text, size_t width)
{
    for (size_t i = 0; i < width && text[i]; ++i)
        if ((BYTE)text[i] < 0x20 || text[i] == 0x7F)
            return false;
    return memchr(text, 0, width) != NULL;
}

} // namespace

BOOL ParseLaunchArgsFrom(int argc, char** argv, LaunchInfo* out)
{
    if (argc == 14 || argc == 15)
    {
        LaunchInfo r;
        memset(&r, 0, sizeof(r));
        // The numbers the login and the connect use must be numbers that fit: "70000" is no
        // port and "2x" no seat.
        unsigned long seat = 0, loginNumber = 0, port = 0;
        if (!ParseNumber(argv[1], 0xFFFF, &seat) || !ParseNumber(argv[5], 0xFFFF, &loginNumber) ||
            !ParseNumber(argv[8], 0xFFFF, &port))
            return FALSE;
        r.seat = (DWORD)seat - 1;
        CopyText(r.userName, sizeof(r.userName), argv[2]);
        CopyText(r.text3, sizeof(r.text3), argv[3]);
        CopyText(r.loginText, sizeof(r.loginText), argv[4]);
        r.loginNumber = (WORD)loginNumber;
        CopyText(r.chatChannel, sizeof(r.chatChannel), argv[6]);
        CopyText(r.serverHost, sizeof(r.serverHost), argv[7]);
        r.serverPort = (WORD)port;
        CopyText(r.longText, sizeof(r.longText), argv[9]);
        CopyText(r.chatHost, sizeof(r.chatHost), argv[10]);
        r.chatPort = (WORD)atol(argv[11]);
        CopyText(r.chatIdText, sizeof(r.chatIdText), argv[12]);
        r.chatIdNumber = (DWORD)atol(argv[13]);
        r.noStartSound = argc == 15 ? (DWORD)atol(argv[14]) : 0;
        *out = r;
        return TRUE;
    }
    if (argc == 2)
    {
        HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, argv[1]);
        if (h == NULL)
            return FALSE;
        void* view = MapViewOfFile(h, FILE_MAP_READ, 0, 0, sizeof(LaunchInfo));
        if (view == NULL)
        {
            CloseHandle(h);
            return FALSE;
        }
        memcpy(out, view, sizeof(LaunchInfo));
        UnmapViewOfFile(view);
        CloseHandle(h);
        out->seat -= 1;
        // The block's texts come from another process: keep every one terminated, on a
        // character boundary.
        EndOnCharacter(out->userName, sizeof(out->userName));
        EndOnCharacter(out->text3, sizeof(out->text3));
        EndOnCharacter(out->loginText, sizeof(out->loginText));
        EndOnCharacter(out->chatChannel, sizeof(out->chatChannel));
        EndOnCharacter(out->serverHost, sizeof(out->serverHost));
        EndOnCharacter(out->longText, sizeof(out->longText));
        EndOnCharacter(out->chatHost, sizeof(out->chatHost));
        EndOnCharacter(out->chatIdText, sizeof(out->chatIdText));
        return TRUE;
    }
    return FALSE;
}

const char* LaunchInfoProblem(const LaunchInfo& info)
{
    if (info.seat > 7)
        return "seat out of range";
    if (!PlainText(info.userName, sizeof info.userName) || !info.userName[0])
        return "user name empty or not plain text";
    if (!PlainText(info.text3, sizeof info.text3))
        return "second identity text not plain text";
    if (!PlainText(info.loginText, sizeof info.loginText))
        return "login text not plain text";
    if (!PlainText(info.chatChannel, sizeof info.chatChannel))
        return "chat channel not plain text";
    if (!PlainText(info.serverHost, sizeof info.serverHost) || !info.serverHost[0] ||
        strchr(info.serverHost, ' '))
        return "server host empty or not a host name";
    if (info.serverPort == 0)
        return "server port 0";
    return NULL;
}

BOOL ParseLaunchArgs()
{
    std::vector<std::string> args = CommandLineArgs();
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(NULL);
    return ParseLaunchArgsFrom((int)args.size(), argv.data(), &g_LaunchInfo);
}

BOOL ParseLaunchArgsOneBased()
{
    if (!ParseLaunchArgs())
        return FALSE;
    g_LaunchInfo.seat += 1;
    return TRUE;
}

int GetLaunchArgCount()
{
    return (int)CommandLineArgs().size();
}
