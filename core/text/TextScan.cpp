/*
 * Finds, skips and cuts characters in NUL-terminated texts without copying them: results point
 * into the caller's text, and cuts write a NUL there. FindChar and InSet do the matching, on which
 * the skipping, trimming and bracket functions are built. The overloads for writable text call the
 * const ones and cast the result back.
 */
#include "core/text/TextScan.h"

#include "core/text/MbChar.h"

#include <string.h>

namespace
{

// The first character c at a character start, or NULL.
const char* FindChar(const char* text, char c)
{
    for (const char* p = text; *p; p = MbNext(p))
    {
        // The length test keeps a double-byte character from matching when only its lead byte
        // equals c.
        if (*p == c && MbCharLength(p) == 1)
            return p;
    }
    return NULL;
}

// Whether the character at p (1 or 2 bytes) occurs in set.
bool InSet(const char* p, const char* set)
{
    if (!set)
        return false;
    int n = MbCharLength(p);
    for (const char* s = set; *s; s = MbNext(s))
    {
        // Comparing lengths first means that s[1] and p[1] are read only when both characters have
        // two bytes.
        if (MbCharLength(s) != n)
            continue;
        if (s[0] == p[0] && (n == 1 || s[1] == p[1]))
            return true;
    }
    return false;
}

// Cuts the text after its last character that does not match.
template <typename Match> char* TrimRight(char* text, Match matches)
{
    if (!text)
        return text;
    // If every character matches, this stays at the start and the text becomes empty.
    char* keepEnd = text;
    // The scan runs forward because a trail byte cannot be told from a single-byte character when
    // read from the end. For "a b  " and blanks, keepEnd moves past a, then past b, and the cut
    // falls there.
    for (char* p = text; *p;)
    {
        char* next = MbNext(p);
        if (!matches(p))
            keepEnd = next;
        p = next;
    }
    *keepEnd = '\0';
    return text;
}

} // namespace

const char* SkipChar(const char* text, char c)
{
    if (!text)
        return text;
    // A single-byte step is enough, as the condition has just proved the length to be 1.
    while (*text && *text == c && MbCharLength(text) == 1)
        ++text;
    return text;
}

char* SkipChar(char* text, char c)
{
    return const_cast<char*>(SkipChar(const_cast<const char*>(text), c));
}

char* TrimRightChar(char* text, char c)
{
    return TrimRight(text, [c](const char* p) { return *p == c && MbCharLength(p) == 1; });
}

BOOL CharInSet(const char* set, char c)
{
    if (!set || !*set || !c)
        return FALSE;
    return FindChar(set, c) != NULL;
}

const char* SkipSet(const char* text, const char* set)
{
    if (!text)
        return text;
    while (*text && InSet(text, set))
        text = MbNext(text);
    return text;
}

char* SkipSet(char* text, const char* set)
{
    return const_cast<char*>(SkipSet(const_cast<const char*>(text), set));
}

char* TrimRightSet(char* text, const char* set)
{
    return TrimRight(text, [set](const char* p) { return InSet(p, set); });
}

// Cuts the caller's text itself: "x[ab]y" with '[' and ']' returns "ab" and leaves "x[ab" in the
// buffer.
static char* Between(char* text, char open, char close, bool closeRequired)
{
    if (!text)
        return NULL;
    char* start = text;
    if (open)
    {
        const char* at = FindChar(text, open);
        if (!at || at[1] == '\0')
            return NULL;
        start = const_cast<char*>(at) + 1;
    }
    if (close)
    {
        char* end = const_cast<char*>(FindChar(start, close));
        if (end)
            *end = '\0';
        else if (closeRequired)
            return NULL;
    }
    else if (closeRequired)
    {
        // Without a close character the required end can never be found.
        return NULL;
    }
    return start;
}

char* TextBetween(char* text, char open, char close)
{
    return Between(text, open, close, false);
}

char* TextInBrackets(char* text, char open, char close)
{
    return Between(text, open, close, true);
}

char* CutAtChar(char* text, char c)
{
    if (!text)
        return text;
    char* at = const_cast<char*>(FindChar(text, c));
    if (at)
        *at = '\0';
    return text;
}

const char* SkipPastChar(const char* text, char c)
{
    if (!text)
        return text;
    const char* at = FindChar(text, c);
    return at ? at + 1 : text + strlen(text);
}

char* SkipPastChar(char* text, char c)
{
    return const_cast<char*>(SkipPastChar(const_cast<const char*>(text), c));
}
