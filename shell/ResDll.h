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

// CheckResDll that takes a resource DLL of at least the version "a, b, c, d" (blanks or
// commas between the numbers) instead of exactly the program's; without a text CheckResDll.
BOOL CheckResDllNotOlder(const char* name, const char* minimumText);
// The version text "a, b, c, d" as one 64-bit version (a in the highest word); FALSE for
// an absent or empty text.
BOOL ParseMinimumVersion(const char* text, ULONGLONG* version);
// A lighter check: the DLL's string stringId must be the program's own.
BOOL CheckResDllString(const char* name, UINT stringId);
// The file version of "<Path>\<name>.exe", else of "<Path>\<name>_Res.dll", the folder being
// the profile value "Path": the two words and "%d.%02d.%d.%d". FALSE when neither has one.
BOOL GetInstalledVersion(const char* name, DWORD* ms, DWORD* ls, CString* text);
// Unloads the code-page converter and forgets its functions.
void FreeCodePageDll();
// The main frame's status text, when there is a main frame.
void SetStatusText(LPCSTR text);
void SetStatusText(UINT stringId);

// The checks of CheckResDll on two version blocks (program, DLL); 0 when they match, else
// the format of the refusal ("%s" takes the name). Filled into rec when it matches. With a
// minimum the DLL's file version must not be below it and the program's is not compared.
const char* CompareResDllVersions(const void* programBlock, const void* dllBlock,
                                  ProgramVersionRecord* rec, const ULONGLONG* minimum = NULL);

// "%d.%02d%s" with " Beta<build>" unless the build number (low half of ls) is 255.
void FormatDisplayVersion(DWORD ms, DWORD ls, char* out, size_t size);

int MessageBoxText(const char* text, UINT type);
int MessageBoxStringId(UINT id, UINT type);
// TRUE when the desktop has at most 8 bits per pixel, or there is no desktop window.
BOOL IsLowColourScreen();
