// Runs one program on a Wine desktop of its own, so that window tests running side by side
// (each on its own X display) never share a foreground window, a keyboard focus or a mouse
// position: Wine keeps those per desktop.
//   winedesk NAME COMMAND-LINE...   creates the desktop NAME, starts COMMAND-LINE on it (the
//                                   rest of our command line as it stands), waits for it and
//                                   exits with its exit code. NAME "-" starts it on the
//                                   session's own desktop.
// The program's own child processes start on the same desktop. The desktop ends when its
// last process does.
// With PEXA_EXIT_FILE set (a Windows path), "-" is written there as soon as this starter runs,
// and the program's exit code, in decimal, before this process ends: Wine's server ends a
// process whose Unix side has not gone within about a second of its last thread (on a loaded
// machine, or under emulation, the exit can take longer) with SIGKILL, and the status its
// parent then sees says nothing of the code.
#include <windows.h>
#include <stdio.h>
#include <string.h>

// The command line past its first token (Windows' rule for the program name: quoted up to the
// next quote, else up to the next blank).
static const char* SkipToken(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '"')
    {
        p = strchr(p + 1, '"');
        return p ? p + 1 : "";
    }
    while (*p && *p != ' ' && *p != '\t')
        ++p;
    return p;
}

int main(int argc, char** argv)
{
    if (argc < 3 || strpbrk(argv[1], "\\\" \t"))
    {
        fprintf(stderr, "usage: winedesk NAME COMMAND-LINE...\n");
        return 125;
    }
    const char* rest = SkipToken(SkipToken(GetCommandLineA()));
    while (*rest == ' ' || *rest == '\t')
        ++rest;

    // The exit file is this process's own: the program and its children never see its name.
    char exitFile[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA("PEXA_EXIT_FILE", exitFile, sizeof exitFile);
    if (n >= sizeof exitFile)
        exitFile[0] = '\0';
    SetEnvironmentVariableA("PEXA_EXIT_FILE", NULL);
    // A mark that this starter ran: the file stays empty only when Wine never got this far (the
    // program then never ran, and the caller may start it again).
    if (exitFile[0])
    {
        if (FILE* f = fopen(exitFile, "w"))
        {
            fputs("-\n", f);
            fclose(f);
        }
    }

    const bool own = strcmp(argv[1], "-") != 0;
    HDESK desk = NULL;
    char deskName[MAX_PATH];
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (own)
    {
        desk = CreateDesktopA(argv[1], NULL, NULL, 0, GENERIC_ALL, NULL);
        if (!desk)
        {
            fprintf(stderr, "winedesk: cannot create the desktop %s (error %lu)\n", argv[1], GetLastError());
            return 125;
        }
        // The desktop's window (Wine starts a desktop process for it) is made here, before the
        // program starts: under emulation on a busy machine that start can outlast the wait of
        // the program's first window, so it is waited for, up to a minute.
        if (SetThreadDesktop(desk))
        {
            for (int i = 0; i < 60 && !GetDesktopWindow(); ++i)
                Sleep(1000);
        }
        snprintf(deskName, sizeof deskName, "WinSta0\\%s", argv[1]);
        si.lpDesktop = deskName;
    }
    PROCESS_INFORMATION pi = {};
    static char cmd[32768];
    snprintf(cmd, sizeof cmd, "%s", rest);
    fflush(stdout);
    // A start that Wine itself fails (error 1359 when a whole suite's programs start at once on
    // a new prefix) never ran the program: it is tried again, twice, after a pause. A program
    // that started is never started again.
    BOOL started = FALSE;
    for (int attempt = 1; attempt <= 3 && !started; ++attempt)
    {
        if (attempt > 1)
        {
            snprintf(cmd, sizeof cmd, "%s", rest); // CreateProcess may write into it
            Sleep(2000);
        }
        started = CreateProcessA(NULL, cmd, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
        if (!started)
            fprintf(stderr, "winedesk: cannot start %s (error %lu, attempt %d of 3)\n", cmd,
                    GetLastError(), attempt);
    }
    if (!started)
    {
        if (desk)
            CloseDesktop(desk);
        return 126;
    }
    CloseHandle(pi.hThread);
    DWORD code = 1;
    if (WaitForSingleObject(pi.hProcess, INFINITE) != WAIT_OBJECT_0)
        fprintf(stderr, "winedesk: the wait for %s failed (error %lu)\n", cmd, GetLastError());
    else if (!GetExitCodeProcess(pi.hProcess, &code))
        fprintf(stderr, "winedesk: no exit code for %s (error %lu)\n", cmd, GetLastError());
    else if (code > 255)
        // A code the Unix status cannot carry (an exception's, a status of the loader's): the
        // status is its low byte, so the whole code is said here.
        fprintf(stderr, "winedesk: %s ended with code 0x%08lx\n", cmd, (unsigned long)code);
    CloseHandle(pi.hProcess);
    if (desk)
        CloseDesktop(desk);
    if (exitFile[0])
    {
        if (FILE* f = fopen(exitFile, "w"))
        {
            fprintf(f, "%lu\n", (unsigned long)code);
            fclose(f);
        }
    }
    return (int)code;
}
