/*
 * Walks NUL-terminated texts character by character to measure, clean or refuse them, changing
 * them in place where a function cleans. Lengths are counted in bytes, and NULL gives FALSE or a
 * width of 0.
 */
#include "core/text/TextCheck.h"

#include "core/text/MbChar.h"

BOOL TabsToBlanks(char* text)
{
    if (!text)
        return FALSE;
    BOOL found = FALSE;
    for (char* p = text; *p; p = MbNext(p))
    {
        if (*p == '\t')
        {
            *p = ' ';
            found = TRUE;
        }
    }
    return found;
}

BOOL IsShortCleanText(const char* text)
{
    if (!text)
        return FALSE;
    int bytes = 0;
    for (const char* p = text; *p;)
    {
        unsigned char c = (unsigned char)*p;
        if (c < 32 || c == '\'')
            return FALSE;
        // Tested before p advances by the character's length, so that a step of two cannot pass
        // the NUL.
        if (MbIsLeadByte(c) && p[1] == '\0')
            return FALSE;
        int n = MbCharLength(p);
        bytes += n;
        p += n;
    }
    return bytes < 20;
}

BOOL CleanTextLength(char* text, int minLength, int maxLength)
{
    if (!text)
        return FALSE;
    int kept = 0;
    char* p = text;
    while (*p)
    {
        unsigned char c = (unsigned char)*p;
        // Blanks already written for earlier control characters stay in the text after this
        // refusal.
        if (c == '\'')
            return FALSE;
        if (MbIsLeadByte(c) && p[1] == '\0')
        {
            *p = '\0'; // lead byte without its trail byte
            break;
        }
        int n = MbCharLength(p);
        // With maxLength 20 and 18 bytes kept, a double-byte character reaches 20 and is cut
        // whole, while a single byte still fits as the 19th.
        if (kept + n >= maxLength)
        {
            *p = '\0';
            break;
        }
        if (c < 32)
            *p = ' ';
        kept += n;
        p += n;
    }
    return kept >= minLength;
}

BOOL IsPlainAsciiName(const char* text)
{
    if (!text)
        return FALSE;
    int n = 0;
    for (const char* p = text; *p; ++p, ++n)
    {
        unsigned char c = (unsigned char)*p;
        if (c < 32 || c > 127 || c == '\'')
            return FALSE;
    }
    // The NUL is not counted, so 15 characters is the longest name accepted.
    return n < 16;
}

BOOL IsPlainAsciiOrWide(const char* text)
{
    if (!text)
        return FALSE;
    if ((unsigned char)text[0] >= 128)
        return TRUE;
    return IsPlainAsciiName(text);
}

int DisplayWidth(const char* text)
{
    if (!text)
        return 0;
    int width = 0;
    for (const char* p = text; *p;)
    {
        int n = MbCharLength(p);
        width += n;
        p += n;
    }
    return width;
}

BOOL IsHighBitSet(BYTE value)
{
    return (value & 0x80) != 0;
}
