/*
 * Converts IPv4 addresses and host:port entries between text and numbers. Two byte orders are in
 * use: IpToText and TextToIp work on network order, IpHostToText and ParseDottedQuad on host
 * order, so a value must stay within its own pair.
 */
#include <winsock2.h> // before windows.h

#include "core/text/IpText.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void IpToText(DWORD address, char* buffer)
{
    if (!buffer)
        return;
    snprintf(buffer, IP_TEXT_SIZE, "%d.%d.%d.%d", (int)(address & 0xFF),
             (int)((address >> 8) & 0xFF), (int)((address >> 16) & 0xFF), (int)(address >> 24));
}

DWORD TextToIp(DWORD* address, const char* text)
{
    DWORD value = text ? (DWORD)inet_addr(text) : (DWORD)INADDR_NONE;
    if (address)
        *address = value;
    return value;
}

char* IpHostToText(DWORD value, char* buffer)
{
    if (!buffer)
        return buffer;
    snprintf(buffer, IP_TEXT_SIZE, "%d.%d.%d.%d", (int)(value >> 24), (int)((value >> 16) & 0xFF),
             (int)((value >> 8) & 0xFF), (int)(value & 0xFF));
    return buffer;
}

static bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

DWORD ParseDottedQuad(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p && !IsDigit(*p) && *p != ',')
        ++p;
    DWORD result = 0;
    for (int i = 0; i < 4; ++i)
    {
        DWORD number = 0;
        while (IsDigit(*p))
            number = number * 10 + (DWORD)(*p++ - '0');
        result |= (number & 0xFF) << (8 * (3 - i));
        if (*p != '.')
            break;
        ++p;
    }
    return result;
}

BOOL ParseHostPort(const char* text, HostPortEntry* entry)
{
    if (!text || !entry)
        return FALSE;
    const char* host = text;
    while (*host == ' ')
        ++host;
    const char* sep = host;
    while (*sep && *sep != ' ' && *sep != ':')
        ++sep;
    if (!*sep)
        return FALSE;
    const char* port = sep;
    while (*port && !IsDigit(*port))
        ++port;
    if (!*port)
        return FALSE;

    // Both checks have passed, so entry is written from here on; a longer host is cut to 39
    // characters.
    size_t n = sep - host;
    if (n > sizeof(entry->szHost) - 1)
        n = sizeof(entry->szHost) - 1;
    memcpy(entry->szHost, host, n);
    entry->szHost[n] = '\0';
    entry->dwAddress = (DWORD)inet_addr(entry->szHost);
    entry->nPort = atoi(port);
    return TRUE;
}

static DWORD SwapLowHalfBytes(DWORD v)
{
    return (v & 0xFFFF0000u) | ((v & 0xFF) << 8) | ((v >> 8) & 0xFF);
}

// The two swaps around the rotation reverse the four bytes: 0x11223344 becomes 0x44332211. To undo
// it, XOR with mask, reverse the bytes and subtract addend.
DWORD ScrambleU32(DWORD value)
{
    const DWORD addend = 0x3C6EF372u;
    const DWORD mask = 0xA5C3E10Fu;
    DWORD v = value + addend;
    v = SwapLowHalfBytes(v);
    v = (v << 16) | (v >> 16);
    v = SwapLowHalfBytes(v);
    return v ^ mask;
}
