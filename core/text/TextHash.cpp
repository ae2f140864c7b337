/*
 * Sums a text or byte block in groups of 2 or 4 bytes, optionally mixing in a key that changes
 * after each group. The public functions only choose group size, combination and upper-casing; two
 * helpers turn absent input into 0 before the shared loop runs.
 */
#include "core/text/TextHash.h"

#include "core/text/MbChar.h"

#include <string.h>

namespace
{

enum Combine
{
    PLAIN_SUM,
    KEYED32,
    KEYED16
};

DWORD Hash(const unsigned char* data, size_t length, int groupSize, Combine combine, bool upper)
{
    DWORD sum = 0;
    DWORD key = combine == KEYED16 ? 0x5678u : 0x12345678u;
    size_t i = 0;
    while (i < length)
    {
        DWORD group = 0;
        // The inner loop advances i itself, so a short last group ends it early: "abcde" in fours
        // gives 0x61626364 and then 0x65.
        for (int k = 0; k < groupSize && i < length; ++k, ++i)
        {
            unsigned char b = upper ? AsciiUpper(data[i]) : data[i];
            group = group * 256 + b;
        }
        if (combine == PLAIN_SUM)
        {
            sum += group;
        }
        else
        {
            // The key is applied to the running sum, not to the group: "ab" with KEYED16 gives
            // (0x5678 ^ 0) + 0x6162 = 0xB7DA.
            sum = (key ^ sum) + group;
            // Unsigned wrap is intended: the second 32-bit key is 0x99999999, the second 16-bit
            // one 0xDDDD.
            if (combine == KEYED32)
                key -= 0x789ABCDFu;
            else
                key += 0x8765u;
        }
    }
    return sum;
}

DWORD HashOfText(const char* text, int groupSize, Combine combine, bool upper)
{
    if (!text)
        return 0;
    return Hash((const unsigned char*)text, strlen(text), groupSize, combine, upper);
}

DWORD HashOfBytes(const void* data, int length, int groupSize, Combine combine)
{
    // A negative length must stop here, since the cast to size_t would make it huge.
    if (!data || length <= 0)
        return 0;
    return Hash((const unsigned char*)data, (size_t)length, groupSize, combine, false);
}

} // namespace

DWORD HashTextUpper(const char* text)
{
    return HashOfText(text, 4, PLAIN_SUM, true);
}
DWORD HashBytes(const void* data, int length)
{
    return HashOfBytes(data, length, 4, PLAIN_SUM);
}
DWORD HashText(const char* text)
{
    return HashOfText(text, 4, PLAIN_SUM, false);
}
DWORD HashText16(const char* text)
{
    return HashOfText(text, 2, PLAIN_SUM, false);
}

DWORD HashText32Upper(const char* text)
{
    return HashOfText(text, 4, KEYED32, true);
}
DWORD HashBytes32(const void* data, int length)
{
    return HashOfBytes(data, length, 4, KEYED32);
}
DWORD HashText32(const char* text)
{
    return HashOfText(text, 4, KEYED32, false);
}

DWORD HashText16Upper(const char* text)
{
    return HashOfText(text, 2, KEYED16, true);
}
DWORD HashBytes16(const void* data, int length)
{
    return HashOfBytes(data, length, 2, KEYED16);
}
DWORD HashText16Keyed(const char* text)
{
    return HashOfText(text, 2, KEYED16, false);
}
