// Hexadecimal texts of bytes.
#pragma once

#include <windows.h>

// Two upper-case digits per byte and a NUL: buffer needs 2 * n + 1 bytes.
void BytesToHex(char* buffer, const void* data, int n);
// 0-15 for 0-9, A-F and a-f; 0 for anything else.
int HexDigitValue(char c);
// Converts length digits (pairs) into length / 2 bytes; FALSE on an odd length or a
// character that is not a hexadecimal digit.
BOOL HexToBytes(void* destination, const char* text, int length);
