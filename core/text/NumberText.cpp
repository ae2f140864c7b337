/*
 * Turns text into numbers, tokens and split pieces, and adds rounding and qsort comparisons for
 * DWORD values. The list and token readers keep no state: each returns the position where it
 * stopped, and the caller passes that back in to get the next entry. The end of an entry, token or
 * piece is sought by whole characters, because the trail byte of a double-byte character can equal
 * a separator.
 */
#include "core/text/NumberText.h"

#include "core/text/MbChar.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsHexPrefix(const char* p)
{
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

int ReadHex(const char* p)
{
    // Unsigned, so more than eight digits wrap and keep the low 32 bits: "FFFFFFFF" gives -1,
    // "123456789" gives 0x23456789.
    DWORD value = 0;
    for (int d; (d = HexValue(*p)) >= 0; ++p)
        value = value * 16 + (DWORD)d;
    return (int)value;
}

int ReadDecimal(const char* p)
{
    // Wraps modulo 2^32 in the same way: "4294967295" gives -1.
    DWORD value = 0;
    for (; IsDigit(*p); ++p)
        value = value * 10 + (DWORD)(*p - '0');
    return (int)value;
}

const char* FirstDigit(const char* p)
{
    while (*p && !IsDigit(*p))
        ++p;
    return p;
}

bool IsListSeparator(char c)
{
    return c == ' ' || c == ',';
}

bool IsTokenSeparator(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would count
    // as separators.
    return (unsigned char)c <= 32 || c == ',';
}

const char* ReadListNumber(const char* text, int* value, bool skipAfter)
{
    const char* p = text;
    while (IsListSeparator(*p))
        ++p;
    if (!*p)
        return p;
    if (value)
        *value = atoi(p);
    // atoi does not tell where it stopped, so the whole entry is passed: "12ab,7" stores 12 and
    // moves on to ",7".
    while (*p && !IsListSeparator(*p))
        p = MbNext(p);
    if (skipAfter)
    {
        while (IsListSeparator(*p))
            ++p;
    }
    return p;
}

} // namespace

int ParseNumber(const char* text)
{
    if (!text)
        return 0;
    if (IsHexPrefix(text))
        return ReadHex(text + 2);
    return atoi(text);
}

int ParseIntLenient(const char* text)
{
    if (!text)
        return 0;
    // A sign before the digits is skipped with everything else: "-5" gives 5.
    const char* p = FirstDigit(text);
    if (!*p)
        return 0;
    if (IsHexPrefix(p))
        return ReadHex(p + 2);
    return ReadDecimal(p);
}

int ParseIntLenientDecimal(const char* text)
{
    if (!text)
        return 0;
    const char* p = FirstDigit(text);
    if (!*p)
        return 0;
    if (IsHexPrefix(p))
        return ReadHex(p + 2);
    return atoi(p);
}

const char* ParseNextNumber(const char* text, int* value)
{
    if (!text || !*text)
        return NULL;
    return ReadListNumber(text, value, true);
}

const char* ParseNextNumberKeep(const char* text, int* value)
{
    // At the end of the list this returns the position of the NUL, not NULL, so a loop has to test
    // the character.
    if (!text)
        return NULL;
    return ReadListNumber(text, value, false);
}

const char* NextToken(const char* text, char* buffer, size_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    if (!text)
        return text;
    const char* p = text;
    while (*p && IsTokenSeparator(*p))
        ++p;
    bool room = buffer && size > 0;
    size_t copied = 0;
    while (*p && !IsTokenSeparator(*p))
    {
        int n = MbCharLength(p);
        // One byte stays reserved for the NUL. After the first character that does not fit, room
        // stays false, so a shorter one behind it cannot slip in and leave a gap.
        if (room && copied + n <= size - 1)
        {
            memcpy(buffer + copied, p, n);
            copied += n;
        }
        else
        {
            room = false; // a cut token keeps whole characters
        }
        p += n;
    }
    if (buffer && size > 0)
        buffer[copied] = '\0';
    while (*p && IsTokenSeparator(*p))
        ++p;
    return p;
}

int SplitText(char separator, const char* text, int count, size_t pieceSize, ...)
{
    if (!text || count <= 0)
        return 0;
    if (strlen(text) > 4094)
        return 0;
    va_list args;
    va_start(args, pieceSize);
    int pieces = 0;
    const char* start = text;
    for (;;)
    {
        const char* end = start;
        while (*end && *end != separator)
            end = MbNext(end);
        // Pieces past count are still counted but take no argument: "a,b,c" with count 2 fills two
        // buffers and returns 3. Buffers beyond the last piece stay untouched.
        if (pieces < count)
        {
            // Taken even when it is NULL, so that a NULL skips just its own piece.
            char* out = va_arg(args, char*);
            if (out && pieceSize > 0)
            {
                size_t n = end - start;
                if (n > pieceSize - 1)
                {
                    n = pieceSize - 1;
                    // never end a cut piece with half of a double-byte character
                    const char* q = start;
                    while (q < start + n && MbNext(q) <= start + n)
                        q = MbNext(q);
                    n = q - start;
                }
                memcpy(out, start, n);
                out[n] = '\0';
            }
        }
        ++pieces;
        // Tested after counting, so an empty text is one piece and "a," gives two, the second
        // empty.
        if (!*end)
            break;
        start = end + 1;
    }
    va_end(args);
    return pieces;
}

DWORD RoundToU32(const double& value)
{
    // Negated so that NaN, which fails every comparison, also gives 0 instead of reaching the
    // cast.
    if (!(value >= 0.5))
        return 0;
    if (value >= 4294967294.5)
        return 0xFFFFFFFFu;
    return (DWORD)(value + 0.5);
}

int CompareU32Ascending(const void* a, const void* b)
{
    DWORD x = *(const DWORD*)a, y = *(const DWORD*)b;
    // Compared rather than subtracted: a difference of two DWORDs can wrap and give the wrong
    // sign.
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareU32Descending(const void* a, const void* b)
{
    return CompareU32Ascending(b, a);
}

DWORD IdentityU32(DWORD value)
{
    return value;
}

DWORD GetUtilLibVersion()
{
    return 0x04000001u;
}
