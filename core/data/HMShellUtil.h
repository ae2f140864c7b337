// Shell, display and system services of the file utilities.
#pragma once

#include <windows.h>
#include <commctrl.h>

// Starts the default mail client with the verb "open".
BOOL LaunchMailClient();
// A message box with an optional icon resource of instance (NULL: the program's). While a
// message-box hook is installed (AfxSetMessageBoxHook), the hook answers it.
int ShowMessageBoxIndirect(HWND owner, const char* text, const char* caption, UINT style,
                           UINT iconId, HINSTANCE instance);
// The shell's system image list of small or large icons.
HIMAGELIST GetSystemImageList(BOOL small);
// A checked ".bmp" file in memory as a DIB section for the screen; NULL when it does not pass.
HBITMAP BmpToDIBSection(const void* data, UINT32 size);
// The ".bmp" from a resource of module (type, name, language), or the whole file at
// nameOrPath when module is NULL.
HBITMAP LoadBmpAsDIBSection(HMODULE module, const char* nameOrPath, const char* type,
                            WORD language);
// isString: the string nameOrId into a new 1,024-byte buffer; else a copy of the dialog
// template nameOrId. *out (free with free()) receives the buffer; returns its length, 0 when
// missing.
UINT32 LoadResourceData(void** out, HMODULE module, const char* nameOrId, BOOL isString,
                        WORD language);
BOOL SetDisplayMode(int width, int height, int bitsPerPixel);
void GetScreenSize(int* width, int* height);
// "CMD" on NT-family systems, else "C:\COMMAND.COM".
const char* GetCommandInterpreter();
BOOL WriteRegDword(HKEY root, const char* subKey, const char* valueName, DWORD value);
