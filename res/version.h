// The program's version. PEXA.exe and PEXA_Res.dll carry the same file version: start-up
// refuses a resource DLL whose file version differs from the program's, or whose internal name
// is not the program's internal name followed by a text ending in "Resource".
#pragma once

#define PEXA_VER_MAJOR 1
#define PEXA_VER_MINOR 0
#define PEXA_VER_BUILD 3
#define PEXA_VER_REVISION 255

#define PEXA_FILEVERSION PEXA_VER_MAJOR, PEXA_VER_MINOR, PEXA_VER_BUILD, PEXA_VER_REVISION
// The same four numbers as one text (kept in step with the numbers above; a test compares them).
#define PEXA_FILEVERSION_TEXT "1.0.3.255"

#define PEXA_INTERNAL_NAME "PEXA"
#define PEXA_RES_INTERNAL_NAME "PEXA Resource"

// Version texts are Simplified Chinese in code page 936.
#define PEXA_VER_LANGUAGE 0x0804
#define PEXA_VER_CODEPAGE 936
#define PEXA_VER_BLOCK "080403a8"
