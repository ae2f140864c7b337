// Icons from icon-file data and from bitmaps, grey icons, ICO files and icon groups of modules.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A name collected by EnumIconGroupNameProc: a copy of a string name, or an integer id as it is.
struct IconGroupName
{
    std::string text;
    LPCSTR id; // the integer id (MAKEINTRESOURCE form), or NULL for a string name
    LPCSTR Get() const { return id ? id : text.c_str(); }
};
typedef std::vector<IconGroupName> IconGroupNameList;

BOOL GetBitmapDIB(HBITMAP hBitmap, BITMAPINFO** info, void** bits);
HICON CreateIconFromIcoData(const BYTE* data, UINT size);
BOOL SaveIconToNewFile(HICON hIcon, LPCSTR path);
BOOL SaveIconToFile(HICON hIcon, LPCSTR path, BOOL append);
HICON CreateGreyIcon(HICON hIcon);
BOOL ExtractIconGroupToFile(LPCSTR modulePath, LPCSTR groupName, LPCSTR outPath);
BOOL ExtractIconGroupByIndex(LPCSTR modulePath, int index, LPCSTR outPath);
BOOL CALLBACK EnumIconGroupNameProc(HMODULE hModule, LPCSTR type, LPSTR name, LONG_PTR list);
HICON CreateIconFromBitmap16(HBITMAP hBitmap);
