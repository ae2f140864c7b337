// Stepping through texts of the system's ANSI code page (GBK under code page 936).
//
// A double-byte character is a lead byte (0x81-0xFE) followed by a trail byte; trail bytes
// include ASCII values such as '\\' (0x5C), '|' and letters, so every scan for a single-byte
// character steps over double-byte characters whole and matches only at character starts.
#pragma once

#include <windows.h>

inline bool MbIsLeadByte(unsigned char c)
{
    return c >= 0x81 && IsDBCSLeadByte(c);
}

// Bytes of the character at p: 2 for a lead byte with its trail byte, else 1 (a lead byte
// directly before the end counts as one byte). p must not point at the terminating NUL.
inline int MbCharLength(const char* p)
{
    return (MbIsLeadByte((unsigned char)p[0]) && p[1] != '\0') ? 2 : 1;
}

inline const char* MbNext(const char* p)
{
    return p + MbCharLength(p);
}

inline char* MbNext(char* p)
{
    return p + MbCharLength(p);
}

// ASCII letters fold; every other byte (and every double-byte character) stays as it is.
inline unsigned char AsciiUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 'a' + 'A') : c;
}
