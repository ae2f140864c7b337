// Character stepping for ANSI (double-byte code page) path texts: a lead byte and its trail
// byte are one character, so a trail byte of 0x5C is never taken for a "\".
#pragma once

#include <windows.h>

#include "core/text/MbChar.h"

// The position of the next character (stops at the terminating NUL).
inline const char* HMNextChar(const char* p)
{
    return *p ? MbNext(p) : p;
}

// The last character of text that is one of the single-byte characters in set; NULL if none.
inline const char* HMFindLastOf(const char* text, const char* set)
{
    const char* found = NULL;
    for (const char* p = text; *p; p = HMNextChar(p))
    {
        if (MbCharLength(p) == 2)
            continue;
        for (const char* s = set; *s; ++s)
            if (*p == *s)
            {
                found = p;
                break;
            }
    }
    return found;
}

inline char* HMFindLastOf(char* text, const char* set)
{
    return const_cast<char*>(HMFindLastOf(static_cast<const char*>(text), set));
}

// The first character of text that is one of the single-byte characters in set; NULL if none.
inline const char* HMFindFirstOf(const char* text, const char* set)
{
    for (const char* p = text; *p; p = HMNextChar(p))
    {
        if (MbCharLength(p) == 2)
            continue;
        for (const char* s = set; *s; ++s)
            if (*p == *s)
                return p;
    }
    return NULL;
}

// The text ends with a "\" character (not the trail byte of a double-byte character).
inline BOOL HMEndsWithBackslash(const char* text)
{
    const char* last = NULL;
    for (const char* p = text; *p; p = HMNextChar(p))
        last = p;
    return last && *last == '\\' && MbCharLength(last) == 1;
}
