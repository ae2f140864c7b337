// The launch record the lobby hands the table client: 13 or 14 positional arguments, or
// one argument naming a shared-memory block with the same 496 bytes.
#pragma once

#include <windows.h>

#pragma pack(push, 1)
struct LaunchInfo
{
    DWORD seat; // stored 0-based: 0-3 a player's chair, 4-7 an onlooker behind chair seat & 3
    char userName[20];    // argument 2
    char text3[20];       // argument 3: second identity text
    char loginText[40];   // argument 4
    WORD loginNumber;     // argument 5
    char chatChannel[40]; // argument 6
    char serverHost[40];  // argument 7
    WORD serverPort;      // argument 8
    char longText[256];   // argument 9
    char chatHost[40];    // argument 10
    WORD chatPort;        // argument 11
    char chatIdText[16];  // argument 12
    BYTE pad[2];
    DWORD chatIdNumber; // argument 13
    DWORD noStartSound; // argument 14 (0 when only thirteen are given)
    BYTE reserved[4];
};
#pragma pack(pop)

static_assert(sizeof(LaunchInfo) == 496, "the lobby's launch record is 496 bytes");

extern LaunchInfo g_LaunchInfo;

// Fills g_LaunchInfo from the process's command line.
BOOL ParseLaunchArgs();
// The same from an explicit argument list (argv[0] is the program); the record is only
// written on success.
BOOL ParseLaunchArgsFrom(int argc, char** argv, LaunchInfo* out);
// Why the record cannot be used to log in (a static text, nothing of the record in it), or
// NULL when it can: the seat 0-7, a user name, plain texts and a server host and port. Checked
// before any connection is made.
const char* LaunchInfoProblem(const LaunchInfo& info);
// ParseLaunchArgs, then the seat 1-based again.
BOOL ParseLaunchArgsOneBased();
// The number of arguments of the process's command line, program name included.
int GetLaunchArgCount();
