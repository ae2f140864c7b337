/*
 * Turns bytes into hexadecimal digit pairs, high half first, and back; both digit readers share
 * DigitOrMinus, whose -1 marks a bad character.
 */
#include "core/text/HexText.h"

void BytesToHex(char* buffer, const void* data, int n)
{
    if (!buffer)
        return;
    static const char digits[] = "0123456789ABCDEF";
    const unsigned char* bytes = (const unsigned char*)data;
    int i = 0;
    // NULL data or n of 0 or less skips the loop and leaves an empty text.
    for (; bytes && i < n; ++i)
    {
        buffer[2 * i] = digits[bytes[i] >> 4];
        buffer[2 * i + 1] = digits[bytes[i] & 15];
    }
    buffer[2 * i] = '\0';
}

static int DigitOrMinus(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int HexDigitValue(char c)
{
    int d = DigitOrMinus(c);
    return d < 0 ? 0 : d;
}

// Bytes before a bad digit are already stored when FALSE is returned: "3AG0" writes 0x3A first.
// Length 0 succeeds and writes nothing.
BOOL HexToBytes(void* destination, const char* text, int length)
{
    if (!destination || !text || length < 0 || length % 2 != 0)
        return FALSE;
    unsigned char* out = (unsigned char*)destination;
    for (int i = 0; i < length; i += 2)
    {
        int hi = DigitOrMinus(text[i]);
        int lo = hi < 0 ? -1 : DigitOrMinus(text[i + 1]);
        if (hi < 0 || lo < 0)
            return FALSE;
        out[i / 2] = (unsigned char)(hi * 16 + lo);
    }
    return TRUE;
}
