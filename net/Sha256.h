// SHA-256 (FIPS 180-4), for checking server-supplied code against the allow list.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

class CSha256
{
public:
    CSha256();
    void Update(const void* data, size_t length);
    void Final(uint8_t digest[32]);
    // Lower-case hex of the digest of everything updated so far (ends the hash).
    std::string HexFinal();

private:
    void Block(const uint8_t* p);
    uint32_t m_h[8];
    uint8_t m_buf[64];
    size_t m_fill;
    uint64_t m_bits;
};
