// Settings of the network layer. Defaults are the built-in values; the program's ini file
// may change them (section [Network]); tests change the fields directly.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

// The ranges a value of the file must lie in; outside them the default is used.
const DWORD kNetLobbyTimeoutMin = 100, kNetLobbyTimeoutMax = 60000;
// The largest message the setting may allow (64 MiB): sizes derived from it never wrap.
const DWORD kNetMaxReceivedCeiling = 64u * 1024 * 1024;
// The longest TransformSHA256 list taken (characters).
const DWORD kNetTransformListMax = 16384;

struct NetSettings
{
    // SHA-256 (64 hex digits) of the code pairs that message 0x160 may install: the send
    // block followed by the receive block. Empty: no server code is ever run.
    std::vector<std::string> allowedTransforms;
    // The one-byte value that scrambles section and key names of the relay's data file.
    BYTE relayNameMask = 0x5A;
    // The largest message accepted from the server, header included (bytes). Messages we
    // send stay within MSG_MAX_SIZE; what the server sends may be larger (fan tables, code
    // blocks), so this is only a guard against exhausting memory. Never below MSG_MAX_SIZE nor
    // above kNetMaxReceivedCeiling.
    DWORD maxReceivedMessage = 8u * 1024 * 1024;
    // How long a message to the lobby's window may take before it is given up (milliseconds);
    // a hung lobby is given up at once.
    DWORD lobbyTimeoutMs = 5000;
};

NetSettings& GetNetSettings();
// Reads [Network] "TransformSHA256" (a list separated by ",", ";" or blanks),
// "RelayNameMask", "MaxReceivedMessage" and
// "LobbyTimeoutMs" from the ini file. A key that is absent takes its default; a value out of
// its range (above), negative, not a decimal number or too long is logged and takes its
// default too.
void LoadNetSettings(LPCSTR iniPath);

// The program's start-up calls this once, after InitGamePaths: it loads the settings from the
// program's own ini file (GetGamePaths().iniPath). FALSE, with the defaults kept, when the
// paths are not set yet; later calls do nothing and return TRUE.
BOOL LoadProgramNetSettings();
