// bench_startup [runs]
//
// Starts PEXA.exe from its own folder the way the lobby does (thirteen launch arguments)
// against a scripted table server on 127.0.0.1, and measures the time from process creation
// until the program's log says the frame is shown and connected; the program is then asked to
// close. Prints each run and the median.
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/ScriptedServer.h"

namespace
{

// The path comes back without a trailing backslash, so callers add their own before a file name.
std::string Folder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (slash)
        *slash = 0;
    return path;
}

// The whole log is read afresh at each call and searched as one string, so a phrase that straddles
// two 4096-byte reads is still found. A log that cannot be opened counts as not having the phrase,
// which lets polling begin before the program has created it.
bool LogHas(const std::string& path, const char* what)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text.find(what) != std::string::npos;
}

// Returns the seconds from launch to the log phrase, or -1 when the program cannot be started or
// the phrase is not seen.
double RunOnce(int index)
{
    // The server must exist before the command line is built, because its port is one of the
    // arguments. After its single reply it keeps the connection open until the client closes it.
    ScriptedServer server(
        [](ServerConn& c)
        {
            c.Expect(0x200);
            std::string records;
            for (int i = 0; i < 4; ++i)
                records += U32(1) + Fixed("user", 20) + Fixed("User", 24);
            c.Send(0x80000200, U16(4) + U16(9) + records + U32(0) + U32(0), 1);
            c.WaitClosed();
        });
    std::string folder = Folder();
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    std::string log = std::string(temp) + "bench_startup_" + std::to_string(GetCurrentProcessId()) +
                      "_" + std::to_string(index) + ".log";
    // A leftover log that already held the phrase would end the first poll at once with a far too
    // short time.
    DeleteFileA(log.c_str());
    // The child gets these variables by inheritance, since CreateProcessA is given no environment
    // block, so they must be set before it is called.
    SetEnvironmentVariableA("PEXA_TEST_SEAMS", "1");
    SetEnvironmentVariableA("PEXA_TEST_LOG", log.c_str());
    SetEnvironmentVariableA("PEXA_TEST_BOXLOG", (log + ".boxes").c_str());
    SetEnvironmentVariableA("PEXA_TEST_ACTIONS", "close");

    // The test build: the close step is a test seam.
    std::string exe = folder + "\\PEXA_test.exe";
    std::string command = "\"" + exe + "\" 1 alice ident ticket 77 chan 127.0.0.1 " +
                          std::to_string(server.port()) + " long chat.host 5000 cid 42";
    // CreateProcessA takes a writable command line. The copied range has no terminator, so the
    // zero is added by hand.
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    LARGE_INTEGER freq, start, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(exe.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si,
                        &pi))
    {
        fprintf(stderr, "bench_startup: %s cannot be started\n", exe.c_str());
        return -1;
    }
    double seconds = -1;
    // The wait on the process doubles as the pause between polls, up to 5 ms each, so 6000 polls
    // give the program about 30 seconds. If it exits first, the loop stops early.
    for (int polls = 0; polls < 6000; ++polls)
    {
        if (LogHas(log, "frame shown and connected"))
        {
            QueryPerformanceCounter(&now);
            seconds = double(now.QuadPart - start.QuadPart) / double(freq.QuadPart);
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 5) == WAIT_OBJECT_0)
            break;
    }
    // The program gets another 30 seconds to close by itself before it is ended by force. The log
    // files are deleted only after this.
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    DeleteFileA(log.c_str());
    DeleteFileA((log + ".boxes").c_str());
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    // Text that is not a number gives 0, which is raised to 1, so the median below always has at
    // least one time to pick.
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    if (runs < 1)
        runs = 1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        double t = RunOnce(i);
        if (t < 0)
        {
            printf("run %d: the frame was not shown\n", i + 1);
            return 1;
        }
        printf("run %d: %.3f s\n", i + 1, t);
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    // With 5 runs this is the third fastest; with 4 it is the slower of the two middle ones.
    printf("start-up to frame shown and connected, median of %d: %.3f s (target 1.5 s)\n", runs,
           times[times.size() / 2]);
    return 0;
}
