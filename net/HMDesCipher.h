// CHMDesCipher: the cipher of enciphered discards. A table of numbers from the server gives
// a short decimal key; DES (triple when the key is longer than 8 digits) then runs over the
// whole 8-byte blocks. Bits are numbered least significant first within each byte, so the
// results differ from standard DES test vectors.
#pragma once

#include <windows.h>

class CLcgRandom
{
public:
    CLcgRandom();
    virtual ~CLcgRandom() {}
    void SetSeed(DWORD value) { m_state = value; }
    int Next(); // 0-32767
    int NextBelow(int n) { return n > 0 ? Next() % n : 0; }

private:
    DWORD m_state;
};

class CHMDesCipher
{
public:
    CHMDesCipher();
    ~CHMDesCipher();

    // count must be 27-100; otherwise false and nothing changes.
    bool SetKeyTable(const int* numbers, int count);
    bool Crypt(BYTE* out, const BYTE* in, int length, bool decrypt, bool lock);
    bool GetKeyTable(int* numbers, int* count) const;

    bool GenerateKeyTable(int* numbers, int count, int digits);
    // A new message (malloc; the caller frees it): the message, then the table and its count.
    BYTE* AppendKeyTable(const BYTE* message);
    bool ReadKeyTable(const BYTE* message);

    const char* GetKeyText() const { return m_szKey; }
    bool IsTriple() const { return m_bTriple; }

    // The mixing operation of the key derivation (exposed for tests).
    static int Mix(int a, int d);

private:
    bool DeriveKey();
    void MakeSchedule(const BYTE key[8], BYTE schedule[16][48]);
    void Block(BYTE* data, const BYTE schedule[16][48], bool decrypt);

    int m_Table[100];
    int m_nCount;
    BYTE m_Sched1[16][48];
    BYTE m_Sched2[16][48];
    bool m_bTriple;
    CRITICAL_SECTION m_cs;
    BYTE m_Work[256];
    char m_szKey[17];
    bool m_bHasKey;
};
