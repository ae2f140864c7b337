// The link to the lobby process (its shared-memory room record and its windows) and further
// framework services the platform offers to games.
#pragma once

#include <windows.h>
#include <string>

#include "afx.h"

// The lobby's shared-memory block "HM_ROOM_REC".
struct HM_ROOM_REC
{
    BYTE data[42536];
};
const size_t kRoomRecPathOffset = 1364;
const size_t kRoomRecLobbyWndOffset = 13036;

// The room folder held by a room record (bounded by the record).
std::string GetRoomPath(const HM_ROOM_REC* rec);

BOOL OpenRoomRec();
void CloseRoomRec();
HM_ROOM_REC* GetRoomRec();
void PostLobbyNotify();
BOOL SendLobbyCopyData(LPCSTR name, DWORD value, WPARAM wParam);

// The lobby's "switch window", only when its process runs from the platform's folder.
HWND FindLobbySwitchWindow();
// TRUE when the window belongs to a process whose image lies inside the platform's folder
// (the parent of its shared folder).
BOOL IsPlatformWindow(HWND hWnd);

BOOL RegisterFileType(LPCSTR suffix, LPCSTR game, LPCSTR description, LPCSTR extension,
                      int iconIndex, BOOL withPrint, BOOL withPrintTo);
BOOL ExpandPathMacros(char* text, int size);
BOOL DrawPortraitIcon(HDC dc, int x, int y, int index);
HICON GetPortraitIcon(int index);
CString GetAdvertText(const BYTE* message, DWORD* value);
BOOL DrawTransparent(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy,
                     COLORREF key);
BOOL BlendDC(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int percent);
HFONT CreateTextFont();
class CFont;
void AttachTextFont(CFont* font);
CString FitTextEllipsis(HDC dc, LPCSTR text, int width, int extra);
BOOL GetGameFilePath(LPCSTR game, LPCSTR file, char* out, int size);
BOOL RegReadGameValue(LPCSTR game, LPCSTR value, void* buffer, DWORD size, DWORD* type);
BOOL RegWriteGameString(LPCSTR game, LPCSTR value, LPCSTR text);
// Entry points of the framework that do nothing in this program.
int FrameworkReserved1();
int FrameworkReserved2();
int FrameworkReserved3();
