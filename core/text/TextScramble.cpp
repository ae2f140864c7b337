/*
 * Scrambles texts by seeded substitution and 16-byte records by permutation and chained XOR, and
 * reverses both. Both text directions run through Substitute, which repeats the same alphabet
 * choices from the seed stored in front of the text. The alphabets and the permutation are shared
 * module state and are not recorded in the output, so the same settings must be in force when
 * unscrambling.
 */
#include "core/text/TextScramble.h"

#include <stdio.h>
#include <string.h>

#include "core/text/HMRandom.h"
#include "core/text/MbChar.h"

namespace
{

// Indexed by character minus 0x20. Each must hold every printable character once, or the reverse
// lookup would be ambiguous or find nothing.
const char* const kBuiltInAlphabets[3] = {
    "G)AVSjpu'cN2-~q4r![^\\]Z:1=s0+wTal\"EXi;#fnF5Cy|M}eg93KtWmxU/Hb<zvk,L78?@ Y{.>oBd`Q_O(%I$6PD&RJh*",
    "J\"&5ajl`Y<.c3\\uMwh XA1bK!|-eV>*8_Qy;N94~(frt={TIOv0:}[L$Upo'+2@),m?ZqDGEx]W^/FBHi6d7RsCPSgznk%#",
    "t)y6pYD&L{|#+ju>`=E14$:5;nck%,i.^(mZSTW 8wVGx*X/MQ\"hab@2lqIofdze}OB'9-v~rAPK\\]!sC_7U0JF[3R?gNH<",
};
const BYTE kBuiltInPermutation[16] = {11, 0, 10, 9, 4, 1, 3, 12, 13, 15, 6, 14, 5, 2, 8, 7};

// An empty first entry means unset, and Alphabet then uses the built-in one.
char g_alphabets[3][kScrambleAlphabetSize + 1];
BYTE g_permutation[16];

bool InDomain(unsigned char c)
{
    return c >= 0x20 && c < 0x7F;
}

bool IsPermutation(const char* alphabet)
{
    if (!alphabet || strlen(alphabet) != (size_t)kScrambleAlphabetSize)
        return false;
    bool seen[0x80] = {};
    for (const char* p = alphabet; *p; ++p)
    {
        unsigned char c = (unsigned char)*p;
        // InDomain comes first because it also keeps c inside seen. The right length without
        // repeats proves that no character is absent.
        if (!InDomain(c) || seen[c])
            return false;
        seen[c] = true;
    }
    return true;
}

const char* Alphabet(int k)
{
    return g_alphabets[k][0] ? g_alphabets[k] : kBuiltInAlphabets[k];
}

const BYTE* Permutation()
{
    // All zero is no permutation: the built-in one until one is set.
    static const BYTE unset[16] = {};
    return memcmp(g_permutation, unset, 16) ? g_permutation : kBuiltInPermutation;
}

// Runs through text (double-byte characters whole), mapping each printable character with
// map(character, alphabet choice); false when out (size bytes) has no room.
template <class Map> bool Substitute(const char* text, char* out, int size, DWORD seed, Map map)
{
    CHMRandom choices;
    choices.SetSeed(seed);
    int n = 0;
    for (const char* p = text; *p;)
    {
        const int len = MbCharLength(p);
        // Using >= keeps one byte for the NUL: with size 3, two bytes fit and a third is refused.
        if (n + len >= size)
            return false;
        // Only mapped characters draw a choice. A mapped character stays printable, so the reverse
        // run takes the same branches and its draws stay in step.
        if (len == 1 && InDomain((unsigned char)*p))
            out[n++] = map((unsigned char)*p, choices.Next(3));
        else
        {
            memcpy(out + n, p, len);
            n += len;
        }
        p += len;
    }
    out[n] = 0;
    return true;
}

} // namespace

BOOL SetScrambleAlphabets(const char* first, const char* second, const char* third)
{
    if (!first && !second && !third)
    {
        memset(g_alphabets, 0, sizeof g_alphabets);
        return TRUE;
    }
    const char* given[3] = {first, second, third};
    // All three are checked before the first copy, so a refusal leaves the current alphabets
    // whole.
    for (const char* a : given)
        if (!IsPermutation(a))
            return FALSE;
    for (int k = 0; k < 3; ++k)
        strcpy(g_alphabets[k], given[k]);
    return TRUE;
}

BOOL ScrambleText(const char* text, char* out, int size, CHMRandom& rng)
{
    if (!out || size <= 0)
        return FALSE;
    out[0] = 0;
    // Four seed digits and the NUL need 5 bytes even for an empty text.
    if (!text || size < 5)
        return FALSE;
    const DWORD seed = (DWORD)rng.Rand() & 0xFFFF;
    snprintf(out, 5, "%04lX", (unsigned long)seed);
    auto to = [](unsigned char c, int k) { return Alphabet(k)[c - 0x20]; };
    // Starts at the NUL written after the seed digits and overwrites it.
    if (!Substitute(text, out + 4, size - 4, seed, to))
    {
        out[0] = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL UnscrambleText(const char* scrambled, char* out, int size)
{
    if (!out || size <= 0)
        return FALSE;
    out[0] = 0;
    if (!scrambled)
        return FALSE;
    DWORD seed = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char c = scrambled[i];
        const int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        // A NUL fails here too, so a text shorter than four digits is not read past its end.
        // Lower-case hex digits are refused.
        if (v < 0)
            return FALSE;
        // "00A3" builds up to 0xA3, the first digit being the highest.
        seed = seed << 4 | (DWORD)v;
    }
    auto from = [](unsigned char c, int k)
    { return (char)(strchr(Alphabet(k), c) - Alphabet(k) + 0x20); };
    if (!Substitute(scrambled + 4, out, size, seed, from))
    {
        out[0] = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL SetRecordPermutation(const BYTE permutation[16])
{
    if (!permutation)
    {
        memset(g_permutation, 0, sizeof g_permutation);
        return TRUE;
    }
    bool seen[16] = {};
    for (int i = 0; i < 16; ++i)
    {
        // The range test must precede the lookup, as seen has only 16 entries.
        if (permutation[i] > 15 || seen[permutation[i]])
            return FALSE;
        seen[permutation[i]] = true;
    }
    memcpy(g_permutation, permutation, 16);
    return TRUE;
}

void ScrambleRecord16(BYTE record[17])
{
    const BYTE* perm = Permutation();
    BYTE b[16];
    for (int i = 0; i < 16; ++i)
        b[perm[i]] = record[i];
    // Runs upwards, so each byte is XORed with its already scrambled neighbour: 1, 2, 3 becomes 1,
    // 3, 0.
    for (int i = 1; i < 16; ++i)
        b[i] ^= b[i - 1];
    // The record is overwritten only now, after all 16 bytes were taken into b.
    record[0] = ' ';
    memcpy(record + 1, b, 16);
}

BOOL UnscrambleRecord16(BYTE record[17])
{
    if (record[0] != ' ')
        return FALSE;
    BYTE b[16];
    memcpy(b, record + 1, 16);
    // Runs downwards so that b[i - 1] is still scrambled when used: 1, 3, 0 gives back 3, then 2.
    for (int i = 15; i >= 1; --i)
        b[i] ^= b[i - 1];
    const BYTE* perm = Permutation();
    for (int i = 0; i < 16; ++i)
        record[i] = b[perm[i]];
    record[16] = 0;
    return TRUE;
}
