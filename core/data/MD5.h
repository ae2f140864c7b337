// MD5 message digests (RFC 1321): a C-style function set, a text/file digest class and
// a one-call buffer digest.
#pragma once

#include <windows.h>

struct MD5_CTX
{
    UINT32 state[4];
    UINT32 count[2]; // bit count, low word first
    BYTE buffer[64];
};

void MD5Init(MD5_CTX* ctx);
void MD5Update(MD5_CTX* ctx, const void* data, UINT length);
// Pads, writes the 16 digest bytes and wipes the context.
void MD5Final(BYTE digest[16], MD5_CTX* ctx);

class CMD5
{
public:
    CMD5();
    explicit CMD5(const char* text);
    virtual ~CMD5();

    BOOL SetText(const char* text);
    // 32 lower-case hex digits, or NULL when nothing was digested.
    const char* GetHex() const;

private:
    BYTE m_bValid;
    BYTE m_digest[16];
    char m_szHex[33];
    const char* m_pText;
};

// 0 done, -1 the file cannot be opened, -2 a read error.
int MD5File(const char* path, BYTE digest[16]);
// Same, writing 32 upper-case hex digits; hex33 is empty on failure.
int MD5FileHex(const char* path, char hex33[33]);
