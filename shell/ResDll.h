// The game's resource DLL (PEXA_Res.dll: every dialog template and user string) and the
// program's version record. Start-up refuses to run with a resource DLL whose file version
// or internal name does not belong to this program.
#pragma once

#include <windows.h>

#include "afx.h"

struct ProgramVersionRecord
{
    DWORD programMS, programLS; // the program's file version, most and least significant
    DWORD resDllMS, resDllLS;   // the resource DLL's
    char programText[32];       // "%d.%02d.%d.%d"
    char resDllText[32];
    char displayText[32];     // "%d.%02d" and " Beta%d" unless the build number is 255
    DWORD programTranslation; // language in the low word, code page in the high word
    DWORD resDllTranslation;
    char programInternalName[61];
    char resDllInternalName[61];
    char fileDescription[61];
    char productName[61];
    char companyName[61];
    char legalCopyright[61];
    char comments[61];
    char specialBuild[61];
    OSVERSIONINFOA os;
};

extern ProgramVersionRecord g_VersionRecord;

// Loads "<folder>\<name>_Res.dll" from the program's folder, else from the folder in the
// profile value "Path"; the path tried last is written to pathOut when given.
HMODULE LoadResDll(const char* name, CString* pathOut);
// Loads the resource DLL, makes it the framework's resource module and checks its version
// against the program's; every failure shows its box and returns FALSE.
BOOL CheckResDll(const char* name);

// The checks of CheckResDll on two version blocks (program, DLL); 0 when they match, else
// the format of the refusal ("%s" takes the name). Filled into rec when it matches.
const char* CompareResDllVersions(const void* programBlock, const void* dllBlock,
                                  ProgramVersionRecord* rec);

// "%d.%02d%s" with " Beta<build>" unless the build number (low half of ls) is 255.
void FormatDisplayVersion(DWORD ms, DWORD ls, char* out, size_t size);

int MessageBoxText(const char* text, UINT type);
int MessageBoxStringId(UINT id, UINT type);
// TRUE when the desktop has at most 8 bits per pixel, or there is no desktop window.
BOOL IsLowColourScreen();
