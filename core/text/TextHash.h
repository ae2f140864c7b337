// Simple running-sum hashes over big-endian groups of 4 or 2 bytes. A group is built byte by
// byte as group * 256 + byte; a final incomplete group is added as it is. All sums wrap.
// The "Upper" forms upper-case ASCII letters first. The keyed forms combine each group as
// sum = (key ^ sum) + group, the key starting at 0x12345678 and lowered by 0x789ABCDF after
// each 4-byte group, or starting at 0x5678 and raised by 0x8765 after each 2-byte group.
#pragma once

#include <windows.h>

DWORD HashTextUpper(const char* text);
DWORD HashBytes(const void* data, int length);
DWORD HashText(const char* text);
DWORD HashText16(const char* text);

DWORD HashText32Upper(const char* text);
DWORD HashBytes32(const void* data, int length);
DWORD HashText32(const char* text);

DWORD HashText16Upper(const char* text);
DWORD HashBytes16(const void* data, int length);
DWORD HashText16Keyed(const char* text);
