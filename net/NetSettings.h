// Settings of the network layer. Defaults are the built-in values; the program's ini file
// may change them (section [Network]); tests change the fields directly.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

struct NetSettings
{
    // SHA-256 (64 hex digits) of the code pairs that message 0x160 may install: the send
    // block followed by the receive block. Empty: no server code is ever run.
    std::vector<std::string> allowedTransforms;
    // How long a wait of the socket runs before the user is asked (milliseconds).
    DWORD waitTimeoutMs = 30000;
    // The one-byte value that scrambles section and key names of the relay's data file.
    BYTE relayNameMask = 0x5A;
    // Whether the discard cipher's key derivation takes the mixing accumulator (true) or 0
    // (false, what the game servers derive).
    bool desKeyUsesMix = false;
};

NetSettings& GetNetSettings();
// Reads [Network] "TransformSHA256" (a list separated by ",", ";" or blanks),
// "WaitTimeoutMs", "RelayNameMask" and "DesKeyUsesMix" from the ini file.
void LoadNetSettings(LPCSTR iniPath);
