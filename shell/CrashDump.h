// The crash filter (a minidump into the crash-dump folder, then one box) and the screenshot
// routine (the main window as a JPEG into the screenshot folder).
#pragma once

#include <windows.h>

#include "afx.h"

// A crash dump's path in a folder for a local time. Dumps go to the installation folder
// "C:\Program Files\Hollowmere\Game\PEXA", or to the data folder when that takes no file.
CString CrashDumpPath(const char* folder, const SYSTEMTIME& t);
// The dump's file name for a local time: "ZEVO_Crash_YYYYMMDDhhmmss.dmp".
CString CrashDumpFileName(const SYSTEMTIME& t);

// Installs CrashFilter as the unhandled-exception filter, keeping the previous one.
void InstallCrashFilter();
// Ends the thread that writes crash dumps (at exit: the program's threads are all gone then).
void StopCrashDumpThread();
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);

// The screenshot's file name for a folder and a local time.
CString ScreenshotFileName(const char* folder, const SYSTEMTIME& t);
// Copies the main window to the clipboard and writes it as a JPEG into the folder; the path
// written goes to pathOut. FALSE without a main window or when the picture cannot be made.
BOOL ShowScreenshotSaved(const char* folder, CString* pathOut = NULL);
// The same picture with the given JPEG quality, the folder made along its whole path first;
// nothing goes to the chat.
BOOL SaveScreenshotInto(const char* folder, int quality, CString* pathOut);
