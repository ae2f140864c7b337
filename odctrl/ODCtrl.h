// The owner-draw control library's entry points and the conventions every control shares.
//
// ODCtrlInit reads a skin (ini document plus image store, see ODResMgr.h) and runs the static
// LoadTheme of every control class (ODThemeLoaders.cpp lists them); ODCtrlUninit releases it.
// Each control copies its class statics in an ApplyTheme step at creation and when
// ChangeThemeMsg reaches its DefWindowProc (whatever its wParam and lParam: the message brings
// no data, the skin is read again from its own file); the broadcast procedures deliver only to
// windows of this process.
#pragma once
#include <windows.h>

#include "ODResMgr.h"

class CDataExchange;
class CWnd;

extern const UINT ChangeThemeMsg;

// Window properties that mark the library's windows.
#define OD_PROP_CTRL "ODCtrl"
enum
{
    OD_CTRL_MARK = 0x1000,
    OD_MARK_THEMEWND = 0x1000,
    OD_MARK_EDIT = 0x1001,
    OD_MARK_PROGRESS = 0x1002,
    OD_MARK_STATIC = 0x1003,
    OD_MARK_DIALOG = 0x1004,
    OD_MARK_BUTTON = 0x1005,
    OD_MARK_LISTBOX = 0x1006,
    OD_MARK_NCMGRWND = 0x1007,
    OD_MARK_TOOLTIP = 0x1008,
    OD_MARK_LISTCTRL = 0x1009,
    OD_MARK_COMBOBOX = 0x100a,
    OD_MARK_TABCTRL = 0x100b,
    OD_MARK_HEADERCTRL = 0x100c,
    OD_MARK_SBCONTAINER = 0x100d,
    OD_MARK_SCROLLBAR = 0x100e
};

// Sets "ODCtrl" = 0x1000 and the class's own property.
void ODMarkWindow(HWND hWnd, const char* classProp, UINT_PTR value);

struct ODBroadcastInfo
{
    UINT32 message;
    UINT32 wParam;
    INT32 lParam;
    BOOL send;
};

BOOL ODCtrlInit(const char* path, int mode);
BOOL ODCtrlUninit();
BOOL ODLoadAllThemes();
BOOL ODIsInitialised();
const char* ODGetConfigPath();

// TRUE for ChangeThemeMsg.
BOOL ODIsThemeMsg(UINT message, LPARAM lParam);
// Sends ChangeThemeMsg to one window.
LRESULT ODSendThemeMsg(HWND hWnd);

// Splits text at sep into up to count buffers (each must hold the whole text); returns the
// number of fields (separators + 1), 0 when count is 0.
int ODSplitString(char sep, const char* text, int count, ...);

BOOL CALLBACK ODBroadcastProc(HWND hWnd, LPARAM info);
BOOL CALLBACK ODBroadcastChildProc(HWND hWnd, LPARAM info);
BOOL CALLBACK ODThemeWndBroadcastProc(HWND hWnd, LPARAM info);
BOOL CALLBACK ODThemeWndBroadcastChildProc(HWND hWnd, LPARAM info);
// Delivers a record to every window of this process that carries prop = value, top-level
// windows first, then their children (the shared body of the broadcast procedures).
BOOL ODBroadcastByProp(HWND hWnd, const ODBroadcastInfo* info, const char* prop, UINT_PTR value,
                       BOOL children);

void DDX_ODControl(CDataExchange* pDX, int nIDC, CWnd* pControl);
