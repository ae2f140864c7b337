// Framework helpers that tie the table client to the platform: game paths, registry and
// language-file reads, the program's message-box entry points, the code-page converter,
// skin ini values and small GDI helpers.
#pragma once

#include <windows.h>
#include <string>

#include "afx.h"

// ---- program-wide values ----
struct GamePaths
{
    char programFolder[MAX_PATH];
    char iniPath[MAX_PATH];
    char product[64];
    char themeFolder[MAX_PATH];
    char themeFile[MAX_PATH];
    BOOL skinnedBoxes;
};
GamePaths& GetGamePaths();

// The part of the lobby's room record InitGamePaths reads (its room folder).
struct HM_ROOM_REC;

BOOL InitGamePaths(LPCSTR product, BOOL sharedTheme, const HM_ROOM_REC* roomRecord);

// GetProgramFolder and LoadProgramDll: the program's folder and the DLLs beside it.
#include "core/text/ProgramDll.h"

// The executable's path without its file name (StripFileName): the folder the game's paths and
// the port-mapping look-up start from; "" when the path cannot be read whole.
std::string GetExecutableFolder();

CString RegReadString(LPCSTR key, LPCSTR value, LPCSTR def = NULL);
CString GetLangRscUrl(LPCSTR key);
CString GetLangRscString(int id);
// The shared folder of the platform (registry "Software\Hollowmere\Game\Share", "Path").
std::string GetSharedFolder();

// A string of the current resource module (the resource DLL once start-up loaded it).
std::string HMLoadString(UINT id);

// ---- message boxes: every box goes through the program's message-box seam ----
int HMMessageBox(LPCSTR text, UINT type, UINT countdown);
int HMMessageBoxId(UINT id, UINT type, UINT countdown);
int HMMessageBoxEx(LPCSTR text, UINT type, UINT countdown, char** entered);
int HMMessageBoxTop(LPCSTR text, UINT type, UINT countdown);
int HMMessageBoxIdTop(UINT id, UINT type, UINT countdown);
void CancelChildModes();

// The window layer plugs its message-box dialogs in here: (text, type, countdown, input
// wanted, out field 1, out field 2) -> pressed button. With none installed the boxes go
// straight to the afx message-box seam (no input fields).
typedef int (*HMBoxDialogFn)(LPCSTR text, UINT type, UINT countdown, BOOL input, CString* field1,
                             CString* field2);
void SetMessageBoxDialog(HMBoxDialogFn fn);

BOOL IsMainWindowVisible();
HWND GetMainWindowHandle();


// ---- code pages ----
typedef int(__cdecl* TranStrCodePageFn)(LPCSTR src, LPSTR dst, int fromCp, int toCp,
                                        int replacement);
struct CodePageState
{
    int platformCodePage; // 936 unless string 29936 names another
    HMODULE module;
    FARPROC tranCodePage;
    FARPROC tranDatCodePage;
    TranStrCodePageFn tranStrCodePage;
};
CodePageState& GetCodePageState();
BOOL LoadCodePageDll();
// Converts into out (capacity outSize bytes, always terminated, cut on a character
// boundary). TRUE when the converter ran; otherwise the text is copied.
BOOL ConvertCodePage(LPSTR out, int outSize, LPCSTR in, int toCodePage, int fromCodePage,
                     int replacement);

int GetIdleSeconds();
COLORREF GetProfileColor(LPCSTR section, LPCSTR key, COLORREF def, LPCSTR file);
void GetProfilePoint(LPCSTR section, LPCSTR key, int out[2], LPCSTR file);
HBITMAP CreateDib32(HDC dc, int width, int height, BITMAPINFO* info, void** bits);
int GetScreenWidth();
int GetScreenHeight();
BOOL LoadThemeResDll(LPCSTR product);
void FreeThemeResDll();
HMODULE GetThemeResModule();
