// Icons from icon-file data and from bitmaps, grey icons, ICO files and icon groups of modules.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Names collected by EnumIconGroupNameProc: string names as they are, integer ids as "#id".
typedef std::vector<std::string> IconGroupNameList;

BOOL GetBitmapDIB(HBITMAP hBitmap, BITMAPINFO** info, void** bits);
HICON CreateIconFromIcoData(const BYTE* data, UINT size);
BOOL SaveIconToNewFile(HICON hIcon, LPCSTR path);
BOOL SaveIconToFile(HICON hIcon, LPCSTR path, BOOL append);
HICON CreateGreyIcon(HICON hIcon);
BOOL ExtractIconGroupToFile(LPCSTR modulePath, LPCSTR groupName, LPCSTR outPath);
BOOL ExtractIconGroupByIndex(LPCSTR modulePath, int index, LPCSTR outPath);
BOOL CALLBACK EnumIconGroupNameProc(HMODULE hModule, LPCSTR type, LPSTR name, LONG_PTR list);
HICON CreateIconFromBitmap16(HBITMAP hBitmap);
