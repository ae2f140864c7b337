#include "core/text/TextReplace.h"

#include "core/text/MbChar.h"

#include <string.h>

#include <string>

namespace
{

// Length of word when it matches at t, else 0.
size_t MatchAt(const char* t, const char* w, bool noCase)
{
    const char* start = t;
    while (*w)
    {
        if (!*t)
            return 0;
        int wl = MbCharLength(w);
        int tl = MbCharLength(t);
        if (wl != tl)
            return 0;
        if (wl == 1)
        {
            unsigned char a = (unsigned char)*t, b = (unsigned char)*w;
            if (noCase)
            {
                a = AsciiUpper(a);
                b = AsciiUpper(b);
            }
            if (a != b)
                return 0;
        }
        else if (t[0] != w[0] || t[1] != w[1])
        {
            return 0;
        }
        t += wl;
        w += wl;
    }
    return (size_t)(t - start);
}

char* Find(const char* text, const char* word, bool noCase)
{
    if (!text || !word)
        return NULL;
    if (!*word)
        return const_cast<char*>(text);
    for (const char* p = text; *p; p = MbNext(p))
    {
        if (MatchAt(p, word, noCase))
            return const_cast<char*>(p);
    }
    return NULL;
}

BOOL Replace(char* buffer, size_t size, const char* word, const char* replacement, bool noCase,
             bool all)
{
    if (!buffer || size == 0 || !word || !*word || !replacement)
        return FALSE;
    size_t length = strnlen(buffer, size);
    if (length == size)
        return FALSE; // not a text of this buffer

    std::string result;
    result.reserve(length + 16);
    int replaced = 0;
    const char* p = buffer;
    while (*p)
    {
        size_t matched = (all || replaced == 0) ? MatchAt(p, word, noCase) : 0;
        if (matched)
        {
            result += replacement;
            p += matched;
            ++replaced;
        }
        else
        {
            const char* next = MbNext(p);
            result.append(p, next - p);
            p = next;
        }
    }
    if (replaced == 0)
        return FALSE;
    if (result.size() + 1 > size)
        return FALSE;
    memcpy(buffer, result.c_str(), result.size() + 1);
    return TRUE;
}

} // namespace

char* StrStrNoCase(const char* text, const char* word)
{
    // Both are looked at up to their first 1,023 characters: a word, or the part of the text
    // where it would lie, beyond them is not found.
    if (!text || !word)
        return NULL;
    const std::string t(text, strnlen(text, 1023)), w(word, strnlen(word, 1023));
    const char* found = Find(t.c_str(), w.c_str(), true);
    return found ? const_cast<char*>(text) + (found - t.c_str()) : NULL;
}

char* FindNoCase(const char* text, const char* word)
{
    return Find(text, word, true);
}

BOOL StrReplaceNoCase(char* buffer, size_t size, const char* word, const char* replacement)
{
    return Replace(buffer, size, word, replacement, true, true);
}

BOOL ReplaceAllNoCase(char* buffer, size_t size, const char* word, const char* replacement)
{
    if (!StrReplaceNoCase(buffer, size, word, replacement))
        return FALSE;
    // A replacement that holds the word would leave it behind after every pass, so the repeat
    // could never end: its one pass is the whole answer.
    if (Find(replacement, word, true))
        return TRUE;
    // Otherwise the repeat stops when nothing is left, or when a pass's result would not fit.
    while (StrReplaceNoCase(buffer, size, word, replacement))
    {
    }
    return TRUE;
}

BOOL ReplaceFirst(char* buffer, size_t size, const char* word, const char* replacement)
{
    return Replace(buffer, size, word, replacement, false, false);
}

BOOL ReplaceAll(char* buffer, size_t size, const char* word, const char* replacement)
{
    return Replace(buffer, size, word, replacement, false, true);
}

BOOL ReplaceFirstNoCase(char* buffer, size_t size, const char* word, const char* replacement)
{
    return Replace(buffer, size, word, replacement, true, false);
}

BOOL ReplaceAllNoCaseUpper(char* buffer, size_t size, const char* word, const char* replacement)
{
    return Replace(buffer, size, word, replacement, true, true);
}

BOOL InsertText(char* text, size_t size, int position, const char* insert)
{
    if (!text || size == 0 || position < 0)
        return FALSE;
    size_t length = strnlen(text, size);
    if (length == size || (size_t)position > length)
        return FALSE;
    if (!insert || !*insert)
        return TRUE;
    size_t n = strlen(insert);
    if (length + n + 1 > size)
        return FALSE;
    memmove(text + position + n, text + position, length - position + 1);
    memcpy(text + position, insert, n);
    return TRUE;
}
