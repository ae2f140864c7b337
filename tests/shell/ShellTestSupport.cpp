/*
 * Starts the program under test as a child process and gathers what it leaves behind. RunProgram
 * passes its options through this process's own environment, which the child inherits, pumps
 * messages until the child ends, then reads the log and box files from a temporary work folder it
 * removes afterwards. The folder helpers build separate program copies that a test may damage, and
 * the profile helpers keep registry settings under a key named after the process id. The rest
 * prepares what a run meets: registered controls, launch arguments, a login reply, a patched
 * version or an ini value.
 */
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <stdio.h>
#include <string.h>

#include "../net/ScriptedServer.h"
#include "support/TestFiles.h"
#include "table/GameTheme.h"

namespace
{
// The scripted server listens from the first test on.
struct WinsockUp
{
    // Runs as a global's constructor, so Winsock is up before the first test body opens a socket.
    WinsockUp()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
} g_winsockUp;

// Ends in a backslash because callers append the profile name directly. It is defined before
// g_childProfile, so it still exists when that object's destructor builds its path from it.
const std::string kGameKey = "Software\\Hollowmere\\Game\\";

std::string ChildProfile()
{
    // The process id keeps test programs that run at the same time out of each other's settings.
    return "PEXAshell" + std::to_string(GetCurrentProcessId());
}

// Made on first use, removed at the test program's end.
struct ChildProfileKey
{
    // Empty until ChildSettingsKey seeds the profile, so it also tells the destructor whether
    // there is anything to remove.
    std::string settings;
    ~ChildProfileKey()
    {
        if (!settings.empty())
            RemoveTestProfile(ChildProfile());
    }
} g_childProfile;
} // namespace

std::string SeedTestProfile(const std::string& profile)
{
    const std::string settings = kGameKey + profile + "\\Settings";
    HKEY key;
    // Opens the key if it already exists, so only the two skin values are reset and others under
    // it stay. The path is returned even when the key could not be made.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, settings.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &key,
                        NULL) == ERROR_SUCCESS)
    {
        const DWORD zero = 0;
        RegSetValueExA(key, "SkinBack", 0, REG_DWORD, (const BYTE*)&zero, sizeof(zero));
        RegSetValueExA(key, "SkinTile", 0, REG_DWORD, (const BYTE*)&zero, sizeof(zero));
        RegCloseKey(key);
    }
    return settings;
}

void RemoveTestProfile(const std::string& profile)
{
    // Deletes the profile's key itself, one level above Settings, with everything below it.
    SHDeleteKeyA(HKEY_CURRENT_USER, (kGameKey + profile).c_str());
}

std::string ChildSettingsKey()
{
    if (g_childProfile.settings.empty())
        g_childProfile.settings = SeedTestProfile(ChildProfile());
    return g_childProfile.settings;
}

const char kTestProgram[] = "PEXA_test.exe";

std::string BinFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    // Cuts at the last backslash, so the result has no trailing one and callers add their own.
    if (slash)
        *slash = 0;
    return path;
}

std::string MakeTempFolder(const char* tag)
{
    char base[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, base);
    char folder[MAX_PATH];
    // GetTempPathA's result already ends in a backslash, hence none before the name. Tick counts
    // are coarse, so the tag is what separates folders made within the same tick.
    snprintf(folder, sizeof(folder), "%sshelltest_%s_%lu_%lu", base, tag,
             (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount());
    CreateDirectoryA(folder, NULL);
    return folder;
}

void RemoveFolder(const std::string& folder)
{
    // SHFileOperationA reads a list of names ended by two zero bytes; c_str() supplies one and
    // this adds the other.
    std::string from = folder + std::string(1, '\0');
    SHFILEOPSTRUCTA op;
    memset(&op, 0, sizeof(op));
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

namespace
{

// CreateDirectoryA makes one level only, so the parent of the target must exist. A missing source
// still leaves an empty target folder.
void CopyTree(const std::string& from, const std::string& to)
{
    CreateDirectoryA(to.c_str(), NULL);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((from + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do
    {
        std::string name = fd.cFileName;
        // Following these two entries would recurse without end.
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + "\\" + name, to + "\\" + name);
        else
            CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

bool EndsWith(const std::string& s, const char* tail)
{
    size_t n = strlen(tail);
    // The length test comes first, since otherwise the pointer would start before the text. Case
    // is ignored, so "X.DLL" ends with ".dll".
    return s.size() >= n && _stricmp(s.c_str() + s.size() - n, tail) == 0;
}

} // namespace

void CopyFolderTree(const std::string& from, const std::string& to)
{
    CopyTree(from, to);
}

std::string CopyProgramFolder(const char* tag, const std::vector<std::string>& folders)
{
    std::string bin = BinFolder();
    std::string to = MakeTempFolder(tag);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((bin + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::string name = fd.cFileName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            if (name == "PEXA.exe" || name == kTestProgram || EndsWith(name, ".dll") || EndsWith(name, ".ini") ||
                EndsWith(name, ".thm") || EndsWith(name, ".dat"))
                CopyFileA((bin + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    for (const std::string& f : folders)
        CopyTree(bin + "\\" + f, to + "\\" + f);
    return to;
}

namespace
{

std::string Quote(const std::string& s)
{
    // The quotes also keep an empty argument in its place, as in the case that launches with no
    // user name.
    return "\"" + s + "\"";
}

} // namespace

// When the child could not be started, exited stays false and exitCode 0; after the guard struck,
// exited is false as well but exitCode is normally 99.
ChildRun RunProgram(const ChildOptions& o)
{
    ChildRun run;
    std::string folder = o.folder.empty() ? BinFolder() : o.folder;
    std::string work = MakeTempFolder("run");
    std::string logPath = work + "\\pexa.log", boxPath = work + "\\boxes.txt";
    SetEnvironmentVariableA("PEXA_TEST_SEAMS", "1");
    SetEnvironmentVariableA("PEXA_TEST_LOG", logPath.c_str());
    SetEnvironmentVariableA("PEXA_TEST_BOXLOG", boxPath.c_str());
    SetEnvironmentVariableA("PEXA_TEST_BOXANSWER", std::to_string(o.boxAnswer).c_str());
    SetEnvironmentVariableA("PEXA_TEST_ACTIONS", o.actions.c_str());
    // Called for its side effect: the default profile must be seeded before the child reads it.
    ChildSettingsKey();
    SetEnvironmentVariableA("PEXA_TEST_PROFILE",
                            (o.profile.empty() ? ChildProfile() : o.profile).c_str());

    std::string exe = folder + "\\" + (o.program.empty() ? kTestProgram : o.program);
    std::string command = Quote(exe);
    for (const std::string& a : o.args)
        command += " " + Quote(a);
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    // CreateProcessA takes a non-const command line, so it gets a writable, zero-terminated copy.
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    if (CreateProcessA(exe.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si,
                       &pi))
    {
        // The test thread pumps its own messages while it waits (a scripted server may
        // run on this process's threads; the guard only ends a hung child).
        DWORD start = GetTickCount();
        for (;;)
        {
            // Returns on the child's end, on a new message, or after 200 ms, so the guard below is
            // checked even when nothing happens.
            DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 200, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0)
            {
                run.exited = true;
                break;
            }
            MSG msg;
            // Empties the whole queue, because messages already seen but left there would not wake
            // the next wait.
            while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x100 gives 512 ms.
            if (GetTickCount() - start > o.guardMs)
            {
                TerminateProcess(pi.hProcess, 99);
                // TerminateProcess returns before the process is gone, and its files are read and
                // deleted next.
                WaitForSingleObject(pi.hProcess, 5000);
                break;
            }
        }
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    run.log = ReadFileText(logPath);
    if (getenv("SHELLTEST_DEBUG"))
        fprintf(stderr, "child %s exit %lu log %s (%u bytes)\n", command.c_str(),
                (unsigned long)run.exitCode, logPath.c_str(), (unsigned)run.log.size());
    run.boxes = ReadFileText(boxPath);
    SetEnvironmentVariableA("PEXA_TEST_SEAMS", NULL);
    SetEnvironmentVariableA("PEXA_TEST_PROFILE", NULL);
    RemoveFolder(work);
    return run;
}

// Once per test program.
void RegisterStandInControls()
{
    static bool done = false;
    if (done)
        return;
    // Set before the start is tried, so a failure is reported once and not retried.
    done = true;
    std::string exe = BinFolder() + "\\RegisterControls.exe";
    std::string line = "\"" + exe + "\"";
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(exe.c_str(), text.data(), NULL, NULL, FALSE, 0, NULL, BinFolder().c_str(),
                        &si, &pi))
    {
        ADD_FAILURE() << "RegisterControls.exe did not start";
        return;
    }
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

HWND FindTableFrame(DWORD ms)
{
    static const char kFrameTitle[] = "霁岭麻将";
    const DWORD start = GetTickCount();
    for (;;)
    {
        HWND found = NULL;
        // Passing the last hit back continues the search behind it, so a hidden window or one of
        // this process with the same title does not hide the right one.
        while ((found = FindWindowExA(NULL, found, NULL, kFrameTitle)) != NULL)
        {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid != GetCurrentProcessId() && IsWindowVisible(found))
                return found;
        }
        // Tested after a search, so even ms = 0 looks once.
        if (GetTickCount() - start >= ms)
            return NULL;
        Sleep(100);
    }
}

std::vector<std::string> LaunchArgs(unsigned short port, const char* seat, const char* noStartSound)
{
    // Tests replace entries by index, so the order matters: 0 is the seat, 1 the user name, 3 the
    // login text, 6 the host and 7 the port.
    std::vector<std::string> a = {
        seat,   "alice",     "ident", "ticket", "77", "chan", "127.0.0.1", std::to_string(port),
        "long", "chat.host", "5000",  "cid",    "42"};
    if (noStartSound)
        a.push_back(noStartSound);
    return a;
}

std::string LoginReply(int users)
{
    std::string records;
    for (int i = 0; i < users; ++i)
        records += U32(1) + Fixed(std::string("user") + char('0' + i), 20) + Fixed("User", 24);
    return U16((WORD)users) + U16(9) + records + U32(0) + U32(0);
}

bool PatchFileVersion(const std::string& path, DWORD leastSignificant)
{
    std::string bytes = ReadFileText(path);
    // The signature 0xFEEF04BD as it lies in the file, lowest byte first. The first match is
    // taken.
    const unsigned char signature[4] = {0xBD, 0x04, 0xEF, 0xFE};
    size_t at = bytes.find(std::string((const char*)signature, 4));
    // The patched word occupies bytes 12 to 15 after the signature, so 16 bytes must be there.
    if (at == std::string::npos || at + 16 > bytes.size())
        return false;
    // VS_FIXEDFILEINFO: signature, struct version, file version MS, file version LS.
    memcpy(&bytes[at + 12], &leastSignificant, 4);
    // Rewrites the file at its old length, so nothing else in the module moves.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return true;
}

void SetDataIniValue(const char* key, const char* value)
{
    CString ini = GetDataDir() + "\\PEXA.ini";
    // A NULL value makes this call delete the key. The file outlasts the test, so a test that sets
    // a value has to remove it again.
    WritePrivateProfileStringA("Setting", key, value, ini);
}
