// An independent RC6 encipherer for test fixtures, written from the published description
// (bytes to key words as in the reference: L[i/4] = (L[i/4] << 8) + K[i], from the last byte
// down), used to make enciphered ini files the way another program would.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace ref_rc6
{

const uint8_t kTailMask = 0xA7; // the file format's tail mask byte
const uint32_t kMagic[4] = {0x01, 0xBE, 0x02, 0xED};

struct Key
{
    uint32_t S[44];
};

inline uint32_t rol(uint32_t x, uint32_t s)
{
    s %= 32;
    return s == 0 ? x : (x << s) | (x >> (32 - s));
}

// Whole 32-bit words only: trailing bytes beyond the last word are not part of the key.
inline Key Schedule(const std::string& k)
{
    size_t c = k.size() / 4;
    std::vector<uint32_t> L(c, 0);
    for (int i = (int)(c * 4) - 1; i >= 0; --i)
        L[i / 4] = (L[i / 4] << 8) + (uint8_t)k[i];
    Key key;
    key.S[0] = 0xB7E15163;
    for (int i = 1; i < 44; ++i)
        key.S[i] = key.S[i - 1] + 0x9E3779B9;
    uint32_t A = 0, B = 0;
    size_t i = 0, j = 0;
    size_t v = 3 * (c > 44 ? c : 44);
    while (v--)
    {
        A = key.S[i] = rol(key.S[i] + A + B, 3);
        B = L[j] = rol(L[j] + A + B, A + B);
        i = (i + 1) % 44;
        j = (j + 1) % c;
    }
    return key;
}

inline void Block(const Key& key, uint8_t* b)
{
    uint32_t r[4];
    for (int w = 0; w < 4; ++w)
        r[w] =
            b[4 * w] | (b[4 * w + 1] << 8) | (b[4 * w + 2] << 16) | ((uint32_t)b[4 * w + 3] << 24);
    r[1] += key.S[0];
    r[3] += key.S[1];
    for (int i = 1; i <= 20; ++i)
    {
        uint32_t t = rol(r[1] * (2 * r[1] + 1), 5);
        uint32_t u = rol(r[3] * (2 * r[3] + 1), 5);
        r[0] = rol(r[0] ^ t, u) + key.S[2 * i];
        r[2] = rol(r[2] ^ u, t) + key.S[2 * i + 1];
        uint32_t a = r[0];
        r[0] = r[1];
        r[1] = r[2];
        r[2] = r[3];
        r[3] = a;
    }
    r[0] += key.S[42];
    r[2] += key.S[43];
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 4; ++k)
            b[4 * w + k] = (uint8_t)(r[w] >> (8 * k));
}

// The enciphered file for a text: magic, whole blocks, masked tail.
inline std::string EncipherFile(const std::string& text, const std::string& passPhrase)
{
    Key key = Schedule(passPhrase);
    std::string out;
    for (uint32_t m : kMagic)
        out += (char)m;
    std::string body = text;
    size_t whole = body.size() / 16 * 16;
    for (size_t at = 0; at < whole; at += 16)
        Block(key, (uint8_t*)&body[at]);
    for (size_t at = whole; at < body.size(); ++at)
        body[at] = (char)(body[at] ^ kTailMask);
    return out + body;
}

} // namespace ref_rc6
