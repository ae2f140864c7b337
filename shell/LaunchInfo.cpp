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

void CopyText(char* dst, int width, const char* src)
{
    lstrcpynA(dst, src, width);
}

} // namespace

BOOL ParseLaunchArgsFrom(int argc, char** argv, LaunchInfo* out)
{
    if (argc == 14 || argc == 15)
    {
        LaunchInfo r;
        memset(&r, 0, sizeof(r));
        r.seat = (DWORD)(atol(argv[1]) - 1);
        CopyText(r.userName, sizeof(r.userName), argv[2]);
        CopyText(r.text3, sizeof(r.text3), argv[3]);
        CopyText(r.loginText, sizeof(r.loginText), argv[4]);
        r.loginNumber = (WORD)atol(argv[5]);
        CopyText(r.chatChannel, sizeof(r.chatChannel), argv[6]);
        CopyText(r.serverHost, sizeof(r.serverHost), argv[7]);
        r.serverPort = (WORD)atol(argv[8]);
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
        // The block's texts come from another process: keep every one terminated.
        out->userName[sizeof(out->userName) - 1] = 0;
        out->text3[sizeof(out->text3) - 1] = 0;
        out->loginText[sizeof(out->loginText) - 1] = 0;
        out->chatChannel[sizeof(out->chatChannel) - 1] = 0;
        out->serverHost[sizeof(out->serverHost) - 1] = 0;
        out->longText[sizeof(out->longText) - 1] = 0;
        out->chatHost[sizeof(out->chatHost) - 1] = 0;
        out->chatIdText[sizeof(out->chatIdText) - 1] = 0;
        return TRUE;
    }
    return FALSE;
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
