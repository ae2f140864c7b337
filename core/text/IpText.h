// IPv4 address texts and host:port entries.
#pragma once

#include <windows.h>

// Buffers that receive an address text need room for "255.255.255.255".
const int IP_TEXT_SIZE = 16;

// A "host:port" (or "host port") entry.
struct HostPortEntry
{
    char szHost[40]; // the host text, at most 39 characters
    DWORD dwAddress; // inet_addr of the host text (INADDR_NONE for a name)
    int nPort;
};

// "%d.%d.%d.%d" of an address in network byte order (lowest byte first).
void IpToText(DWORD address, char* buffer);
// inet_addr of the text, also stored in *address.
DWORD TextToIp(DWORD* address, const char* text);
// "%d.%d.%d.%d" of a host-order value (highest byte first); returns buffer.
char* IpHostToText(DWORD value, char* buffer);
// Skips to the first digit (or ','), reads up to four decimal numbers separated by '.',
// each kept in 8 bits, and returns them as a host-order value, the first number highest.
DWORD ParseDottedQuad(const char* text);
// Leading blanks skipped; the host runs to the first blank or ':'; the port is the first
// number after it. FALSE (entry untouched) without a separator or a digit after it.
BOOL ParseHostPort(const char* text, HostPortEntry* entry);
// A reversible scramble of a 32-bit value.
DWORD ScrambleU32(DWORD value);
