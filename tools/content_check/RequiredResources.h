// Every resource of PEXA_Res.dll that the program names: string ids, dialog templates with the
// controls the dialogs take over, bitmaps, PNG pictures, the accelerator table, the icon, the
// link cursor and the button sounds, and the readers that find them in the built DLL.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

enum ResKind
{
    RK_STRING,
    RK_DIALOG,
    RK_BITMAP,
    RK_PNG,
    RK_ACCEL,
    RK_ICON,
    RK_HANDCURSOR,
    RK_WAVE,
};

// An inclusive range of ids of one kind.
struct RequiredResource
{
    ResKind kind;
    unsigned first;
    unsigned last;
};

extern const RequiredResource kRequiredResources[];
extern const size_t kRequiredResourceCount;

// A dialog template and the control ids it must carry (0 ends the list).
struct RequiredDialog
{
    unsigned id;
    unsigned controls[12];
};

extern const RequiredDialog kRequiredDialogs[];
extern const size_t kRequiredDialogCount;

const char* ResKindName(ResKind kind);

// TRUE when the module (loaded as a data file) holds that resource; strings must be non-empty.
bool HasResource(HMODULE module, ResKind kind, unsigned id);

// The raw bytes of a resource of a named or ordinal type ("" when missing).
std::string ResourceBytes(HMODULE module, LPCSTR type, unsigned id);

// One control of a dialog template.
struct DialogItem
{
    unsigned id;
    DWORD style;
    unsigned classOrdinal; // 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box; 0 for a name
    std::wstring className;
};

// Reads the controls of a DIALOG or DIALOGEX template; false when the template is missing or
// malformed.
bool ReadDialogTemplate(HMODULE module, unsigned id, DWORD* style, std::vector<DialogItem>* items);
