/*
 * Wraps Windows shell, registry, resource and display calls in free functions that keep no state
 * of their own between calls. LaunchMailClient follows two registry values, read through
 * ReadDefaultValue, to a command line and splits that into program and parameters. Bitmaps from a
 * file or a resource both end in BmpToDIBSection, so they pass through the same conversion. Most
 * failures come back as FALSE, NULL or 0, without a message to the user.
 */
#include "core/data/HMShellUtil.h"
#include "AfxMsgBox.h"
#include "core/image/DibHelpers.h"
#include "core/data/HMFileUtil.h"

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{

// Passing NULL as the value name reads the key's unnamed default value. An empty string counts as
// a failure, so callers get text they can use.
BOOL ReadDefaultValue(HKEY root, const char* subKey, char* out, DWORD size)
{
    HKEY h;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return FALSE;
    // The byte held back leaves room for a terminator, as registry strings may be stored without
    // one.
    DWORD type = 0, got = size - 1;
    LONG r = RegQueryValueExA(h, NULL, NULL, &type, (BYTE*)out, &got);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return FALSE;
    out[got < size ? got : size - 1] = 0;
    return out[0] != 0;
}

} // namespace

BOOL LaunchMailClient()
{
    char client[MAX_PATH];
    if (!ReadDefaultValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail", client, sizeof(client)))
        return FALSE;
    // The first value names the default client; its open command is stored under the subkey of
    // that name.
    char key[2 * MAX_PATH];
    _snprintf(key, sizeof(key), "SOFTWARE\\Clients\\Mail\\%s\\shell\\open\\command", client);
    key[sizeof(key) - 1] = 0;
    char command[1024], expanded[1024];
    if (!ReadDefaultValue(HKEY_LOCAL_MACHINE, key, command, sizeof(command)))
        return FALSE;
    DWORD n = ExpandEnvironmentStringsA(command, expanded, sizeof(expanded));
    // The count includes the terminator; one larger than the buffer means the text did not fit.
    if (n == 0 || n > sizeof(expanded))
        return FALSE;

    // Split at double quotes into up to three pieces.
    char pieces[3][1024] = {"", "", ""};
    int count = 0;
    const char* p = expanded;
    // With "C:\m.exe" /x, where the program is quoted, the pieces are C:\m.exe and /x. A command
    // without quotes stays whole as the first piece.
    while (*p && count < 3)
    {
        while (*p == '"' || *p == ' ')
            ++p;
        if (!*p)
            break;
        const char* end = strchr(p, '"');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        if (len >= sizeof(pieces[0]))
            len = sizeof(pieces[0]) - 1;
        memcpy(pieces[count], p, len);
        pieces[count][len] = 0;
        ++count;
        p += len;
    }
    if (count == 0)
        return FALSE;
    char parameters[2100] = "";
    // The middle piece lost its quotes in the split and gets them back here.
    if (count == 3)
        _snprintf(parameters, sizeof(parameters), "\"%s\"%s", pieces[1], pieces[2]);
    else if (count == 2)
        lstrcpynA(parameters, pieces[1], sizeof(parameters));
    parameters[sizeof(parameters) - 1] = 0;
    HINSTANCE r = ShellExecuteA(NULL, "open", pieces[0], parameters[0] ? parameters : NULL, NULL,
                                SW_SHOWNORMAL);
    // ShellExecute returns a number above 32 on success and an error code otherwise; the handle
    // type is only historical.
    return (INT_PTR)r > 32;
}

int ShowMessageBoxIndirect(HWND owner, const char* text, const char* caption, UINT style,
                           UINT iconId, HINSTANCE instance)
{
    // A test's message-box hook answers this box too (without the icon, which it cannot show).
    AFX_MSGBOX_HOOK hook = AfxSetMessageBoxHook(AFX_MSGBOX_HOOK());
    // The current hook is learned by swapping in an empty one, so it must be put back at once,
    // before the box is shown.
    AfxSetMessageBoxHook(hook);
    if (hook)
        return AfxShowMessageBox(owner, text, caption, style);

    MSGBOXPARAMSA params;
    memset(&params, 0, sizeof(params));
    params.cbSize = sizeof(params);
    params.hwndOwner = owner;
    params.hInstance = instance ? instance : GetModuleHandleA(NULL);
    params.lpszText = text;
    params.lpszCaption = caption;
    params.dwStyle = style;
    if (iconId)
    {
        // Without this flag the icon resource in lpszIcon would be ignored.
        params.dwStyle |= MB_USERICON;
        params.lpszIcon = MAKEINTRESOURCEA(iconId);
    }
    return MessageBoxIndirectA(&params);
}

HIMAGELIST GetSystemImageList(BOOL small)
{
    SHFILEINFOA info;
    memset(&info, 0, sizeof(info));
    UINT flags = SHGFI_SYSICONINDEX | (small ? SHGFI_SMALLICON : SHGFI_LARGEICON);
    // With SHGFI_SYSICONINDEX the return value is the image list itself. It belongs to the shell,
    // so callers must not destroy it.
    return (HIMAGELIST)SHGetFileInfoA("C:\\", 0, &info, sizeof(info), flags);
}

HBITMAP BmpToDIBSection(const void* data, UINT32 size)
{
    return BmpFileToDibSection(data, size);
}

HBITMAP LoadBmpAsDIBSection(HMODULE module, const char* nameOrPath, const char* type, WORD language)
{
    if (!nameOrPath)
        return NULL;
    if (!module)
    {
        UINT32 size = 0;
        BYTE* data = ReadFileAlloc(nameOrPath, &size, 0, 1, 0, 0);
        if (!data)
            return NULL;
        HBITMAP bitmap = BmpToDIBSection(data, size);
        // The file buffer is released whether or not the conversion worked; the caller owns the
        // returned bitmap.
        free(data);
        return bitmap;
    }
    HRSRC res = FindResourceExA(module, type, nameOrPath, language);
    if (!res)
        return NULL;
    DWORD size = SizeofResource(module, res);
    HGLOBAL g = LoadResource(module, res);
    // Resource memory belongs to the module, so unlike the file buffer it is not freed.
    const void* data = g ? LockResource(g) : NULL;
    if (!data || !size)
        return NULL;
    return BmpToDIBSection(data, size);
}

UINT32 LoadResourceData(void** out, HMODULE module, const char* nameOrId, BOOL isString,
                        WORD language)
{
    return LoadStringOrDialog(out, module, nameOrId, isString, language);
}

BOOL SetDisplayMode(int width, int height, int bitsPerPixel)
{
    DEVMODEA mode;
    memset(&mode, 0, sizeof(mode));
    mode.dmSize = sizeof(mode);
    // Starting from the current mode fills the structure; dmFields then limits the change to size
    // and colour depth.
    if (!EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode))
        return FALSE;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bitsPerPixel;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    // The test asks whether the mode would work without switching to it, so a refused mode leaves
    // the screen and the registry unchanged.
    if (ChangeDisplaySettingsA(&mode, CDS_TEST) != DISP_CHANGE_SUCCESSFUL)
        return FALSE;
    return ChangeDisplaySettingsA(&mode, CDS_UPDATEREGISTRY) == DISP_CHANGE_SUCCESSFUL;
}

void GetScreenSize(int* width, int* height)
{
    if (width)
        *width = GetSystemMetrics(SM_CXSCREEN);
    if (height)
        *height = GetSystemMetrics(SM_CYSCREEN);
}

const char* GetCommandInterpreter()
{
    // GetVersion has its high bit clear on NT-family systems.
    return (GetVersion() & 0x80000000) ? "C:\\COMMAND.COM" : "CMD";
}

BOOL WriteRegDword(HKEY root, const char* subKey, const char* valueName, DWORD value)
{
    HKEY h;
    // Opens the key or creates it, along with missing parent keys.
    if (RegCreateKeyExA(root, subKey, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL) != ERROR_SUCCESS)
        return FALSE;
    LONG r = RegSetValueExA(h, valueName, 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
    RegCloseKey(h);
    return r == ERROR_SUCCESS;
}
