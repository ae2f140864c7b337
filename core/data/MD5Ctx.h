// A self-contained MD5 context with a one-call buffer digest.
#pragma once

#include <windows.h>

class CMD5Ctx
{
public:
    CMD5Ctx();
    virtual ~CMD5Ctx();

    void Update(const void* data, UINT length);
    // Writes the digest; the context is not wiped.
    void Final(BYTE digest[16]);

private:
    BYTE m_buffer[64];
    UINT32 m_count[2];
    UINT32 m_state[4];
};

void Md5Buffer(BYTE digest[16], const void* data, UINT length);
void Md5Digest(BYTE digest[16], const void* data, UINT length);
