#include "shell/CrashDump.h"

#include <dbghelp.h>
#include <stdio.h>
#include <string.h>

#include "afxwin.h"
#include "core/data/HMFileUtil.h"
#include "core/image/DibHelpers.h"
#include "core/image/ImageDecode.h"
#include "core/text/Log.h"
#include "table/GameTheme.h"

namespace
{

LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = NULL;
volatile LONG g_inFilter = 0;

typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                          PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION,
                                          PMINIDUMP_CALLBACK_INFORMATION);

// The program's installation folder, where crash dumps go; and the data folder, taken when
// that one takes no file (a normal user may not write it, or the program lives elsewhere):
// the data folder always takes the log. Read when the filter is installed, so that a crash
// asks the shell nothing.
const char kInstallFolder[] = "C:\\Program Files\\Hollowmere\\Game\\PEXA";
char g_dataFolder[MAX_PATH] = "";

// "explorer.exe" of the Windows folder by its full path, the dump selected; the path is our
// own (a fixed folder or the data folder, and a name made of digits), quoted as one argument.
void ShowDumpInExplorer(const CString& path)
{
    char windows[MAX_PATH] = "";
    UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return;
    CString command;
    command.Format("\"%s\\explorer.exe\" /select,\"%s\"", windows, (LPCSTR)path);
    STARTUPINFOA si;
    memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION pi;
    CString app;
    app.Format("%s\\explorer.exe", windows);
    if (CreateProcessA(app, command.GetBuffer(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
    {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    command.ReleaseBuffer();
}

// The dump is written by a thread made when the filter is installed, with the dump writer
// loaded then: a crash then neither loads a library nor starts a thread, and the crashing
// thread waits for the dump a bounded time. (A dump writer that stops for good, say on a lock
// that a thread it suspended holds, would otherwise keep a crashed program alive for ever.)
const DWORD kDumpWaitMs = 30000;

struct DumpJob
{
    HANDLE request = NULL, done = NULL;
    MiniDumpWriteDumpFn write = NULL;
    HANDLE file = INVALID_HANDLE_VALUE;
    EXCEPTION_POINTERS* pointers = NULL;
    DWORD threadId = 0;
    BOOL written = FALSE;
    DWORD error = 0;
    HANDLE thread = NULL;
    volatile LONG quit = 0;
};
DumpJob g_dump;

// Writes the one dump a process makes (the filter runs once), or ends when told to quit.
DWORD WINAPI DumpThread(LPVOID)
{
    if (WaitForSingleObject(g_dump.request, INFINITE) != WAIT_OBJECT_0 || g_dump.quit)
        return 0;
    MINIDUMP_EXCEPTION_INFORMATION info;
    info.ThreadId = g_dump.threadId;
    info.ExceptionPointers = g_dump.pointers;
    info.ClientPointers = FALSE;
    g_dump.written = g_dump.write(GetCurrentProcess(), GetCurrentProcessId(), g_dump.file,
                                  MiniDumpNormal, g_dump.pointers ? &info : NULL, NULL, NULL);
    g_dump.error = g_dump.written ? 0 : GetLastError();
    SetEvent(g_dump.done);
    return 0;
}

// The system folder's dump writer and the thread that runs it; false when either is missing.
bool PrepareDumpThread()
{
    char system[MAX_PATH] = "";
    UINT n = GetSystemDirectoryA(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH - 16)
        return false;
    strcat(system, "\\dbghelp.dll");
    HMODULE dbghelp = LoadLibraryA(system);
    FARPROC proc = dbghelp ? GetProcAddress(dbghelp, "MiniDumpWriteDump") : NULL;
    if (!proc)
        return false;
    g_dump.write = reinterpret_cast<MiniDumpWriteDumpFn>(reinterpret_cast<void (*)()>(proc));
    // The symbol handler set up now, loading no module's symbols: a dump needs none of them,
    // and a writer that finds the process not set up reads every module's symbols first
    // (seconds under Wine, with the program's own debug lines).
    typedef DWORD(WINAPI * SymSetOptionsFn)(DWORD);
    typedef BOOL(WINAPI * SymInitializeFn)(HANDLE, PCSTR, BOOL);
    FARPROC setOptions = GetProcAddress(dbghelp, "SymSetOptions");
    FARPROC initialize = GetProcAddress(dbghelp, "SymInitialize");
    if (setOptions && initialize)
    {
        reinterpret_cast<SymSetOptionsFn>(reinterpret_cast<void (*)()>(setOptions))(
            SYMOPT_DEFERRED_LOADS | SYMOPT_UNDNAME);
        reinterpret_cast<SymInitializeFn>(reinterpret_cast<void (*)()>(initialize))(
            GetCurrentProcess(), NULL, FALSE);
    }
    g_dump.request = CreateEventA(NULL, FALSE, FALSE, NULL);
    g_dump.done = CreateEventA(NULL, FALSE, FALSE, NULL);
    HANDLE thread = g_dump.request && g_dump.done
                        ? CreateThread(NULL, 64 * 1024, DumpThread, NULL, 0, NULL)
                        : NULL;
    if (!thread)
    {
        g_dump.write = NULL;
        return false;
    }
    g_dump.thread = thread;
    return true;
}

} // namespace

CString CrashDumpPath(const char* folder, const SYSTEMTIME& t)
{
    CString path(folder);
    if (!path.IsEmpty() && path.Right(1) != "\\")
        path += "\\";
    return path + CrashDumpFileName(t);
}

CString CrashDumpFileName(const SYSTEMTIME& t)
{
    CString name;
    name.Format("ZEVO_Crash_%d%02d%02d%02d%02d%02d.dmp", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
    return name;
}

void StopCrashDumpThread()
{
    if (!g_dump.thread)
        return;
    // A crash after this is reported without a dump.
    g_dump.write = NULL;
    InterlockedExchange(&g_dump.quit, 1);
    SetEvent(g_dump.request);
    WaitForSingleObject(g_dump.thread, 5000);
    CloseHandle(g_dump.thread);
    g_dump.thread = NULL;
}

void InstallCrashFilter()
{
    CString data = GetDataDir();
    if (data.GetLength() < MAX_PATH - 40)
        lstrcpynA(g_dataFolder, data, MAX_PATH);
    if (!g_dump.write && !PrepareDumpThread())
        g_Log.Log("【CrashFilter】no dump writer: crashes are reported without a dump");
    g_previousFilter = SetUnhandledExceptionFilter(CrashFilter);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers)
{
    // A fault inside the filter itself ends here.
    if (InterlockedExchange(&g_inFilter, 1) != 0)
        return EXCEPTION_EXECUTE_HANDLER;

    LONG result = EXCEPTION_CONTINUE_SEARCH;
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString path = CrashDumpPath(kInstallFolder, now);
    g_Log.Log("【CrashFilter】%s", (LPCSTR)path);

    bool created = false, written = false, late = false;
    DWORD error = 0;
    if (g_dump.write)
    {
        HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE && g_dataFolder[0])
        {
            error = GetLastError();
            path = CrashDumpPath(g_dataFolder, now);
            g_Log.Log("【CrashFilter】the installation folder takes no file (error %lu): %s",
                      (unsigned long)error, (LPCSTR)path);
            file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        }
        if (file != INVALID_HANDLE_VALUE)
        {
            created = true;
            g_dump.file = file;
            g_dump.pointers = pointers;
            g_dump.threadId = GetCurrentThreadId();
            SetEvent(g_dump.request);
            if (WaitForSingleObject(g_dump.done, kDumpWaitMs) == WAIT_OBJECT_0)
            {
                written = g_dump.written != FALSE;
                error = g_dump.error;
                CloseHandle(file);
            }
            else
                late = true;
        }
        else
            error = GetLastError();
    }
    if (late)
    {
        // The writer never came back: the program ends here, the half-written file left.
        g_Log.Log("【CrashFilter】the dump did not finish in %lu ms; the program ends",
                  (unsigned long)kDumpWaitMs);
        TerminateProcess(GetCurrentProcess(),
                         pointers && pointers->ExceptionRecord
                             ? pointers->ExceptionRecord->ExceptionCode
                             : 1);
    }
    if (!written)
        g_Log.Log("【CrashFilter】no dump written (%s, error %lu)",
                  !g_dump.write ? "no dump writer" : "writing failed",
                  (unsigned long)error);
    else
    {
        g_Log.Log("【CrashFilter】dump written");
        result = EXCEPTION_EXECUTE_HANDLER;
    }
    if (created)
    {
        CString text = "程序遇到故障，请将以下文件提交给开发者以解决这个问题：\r\n\r\n" + path +
                       "\r\n\r\n单击确定定位文件，单击取消退出。";
        const int answer = AfxMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION);
        g_Log.Log("【CrashFilter】the player answered %d", answer);
        if (answer == IDOK)
            ShowDumpInExplorer(path);
    }
    // A crash reported (its dump written, the player told) ends here. The filter found before
    // ours is the C runtime's own, which answers "search on" for an access violation: followed
    // after the report it handed the crash to the system's debugger, which kept the program
    // alive for minutes printing a backtrace after the player had chosen to exit.
    if (written)
        return result;
    if (g_previousFilter)
        return g_previousFilter(pointers);
    return result;
}

CString ScreenshotFileName(const char* folder, const SYSTEMTIME& t)
{
    CString name;
    name.Format("%s\\%04d年%02d月%02d日%02d时%02d分%02d秒%03d.jpg", folder, t.wYear, t.wMonth,
                t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return name;
}

// The main window, caption and border included, onto the clipboard and as a packed DIB
// (NULL when there is no main window or the picture cannot be made).
static HGLOBAL CaptureMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->m_hWnd))
        return NULL;
    HWND hwnd = main->m_hWnd;
    RECT r;
    GetWindowRect(hwnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC windowDc = GetWindowDC(hwnd);
    if (!windowDc)
        return NULL;
    HDC memDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, w, h);
    if (!memDc || !bitmap)
    {
        if (memDc)
            DeleteDC(memDc);
        if (bitmap)
            DeleteObject(bitmap);
        ReleaseDC(hwnd, windowDc);
        return NULL;
    }
    HGDIOBJ old = SelectObject(memDc, bitmap);
    BitBlt(memDc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
    SelectObject(memDc, old);
    DeleteDC(memDc);
    ReleaseDC(hwnd, windowDc);

    HGLOBAL dib = BitmapToPackedDib(bitmap, BI_RGB, NULL);
    // The clipboard owns the bitmap once it took it.
    if (!SetClipboardBitmap(bitmap))
        DeleteObject(bitmap);
    return dib;
}

// Writes the DIB as a JPEG named for the local time into the folder and frees it.
static BOOL WriteShot(HGLOBAL dib, const char* folder, int quality, CString* pathOut)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString path = ScreenshotFileName(folder, now);
    int ok = WriteDibToJpeg(dib, path, quality);
    GlobalFree(dib);
    if (pathOut)
        *pathOut = path;
    if (!ok)
    {
        g_Log.Log("【ShowScreenshotSaved】JPEG not written");
        return FALSE;
    }
    return TRUE;
}

BOOL ShowScreenshotSaved(const char* folder, CString* pathOut)
{
    if (!folder || !folder[0])
        return FALSE;
    HGLOBAL dib = CaptureMainWindow();
    if (!dib)
        return FALSE;
    CreateDirectoryA(folder, NULL);
    return WriteShot(dib, folder, 100, pathOut);
}

BOOL SaveScreenshotInto(const char* folder, int quality, CString* pathOut)
{
    if (!folder || !folder[0])
        return FALSE;
    HGLOBAL dib = CaptureMainWindow();
    if (!dib)
        return FALSE;
    if (!DirectoryExists(folder) && !MakeDirPath(folder))
    {
        g_Log.Log("【SaveSnapshot】folder %s not made", folder);
        GlobalFree(dib);
        return FALSE;
    }
    return WriteShot(dib, folder, quality, pathOut);
}
