// Checks and clean-up of short user texts. Double-byte characters of the system code page
// count as two bytes and are never split.
#pragma once

#include <windows.h>

// Tabs become blanks; TRUE when any was found.
BOOL TabsToBlanks(char* text);
// TRUE when the text has fewer than 20 bytes, no character below 32, no "'" and no lead
// byte without its trail byte (an empty text is clean).
BOOL IsShortCleanText(const char* text);
// Characters below 32 become blanks; a "'" gives FALSE at once; the text is cut so that it
// stays below maxLength bytes (a double-byte character is removed whole; a lead byte
// without trail byte is cut off). Returns whether at least minLength bytes were kept.
BOOL CleanTextLength(char* text, int minLength, int maxLength);
// Every character from 32 to 127 except "'", and fewer than 16 characters.
BOOL IsPlainAsciiName(const char* text);
// TRUE when the first byte is 128 or above, else IsPlainAsciiName.
BOOL IsPlainAsciiOrWide(const char* text);
// Bytes, a lead byte with its trail byte counted as 2.
int DisplayWidth(const char* text);
BOOL IsHighBitSet(BYTE value);
