// A growable heap byte buffer (malloc family).
#pragma once

#include <windows.h>

class CByteBuffer
{
public:
    CByteBuffer();
    virtual ~CByteBuffer();

    // growStep: extra bytes added on every growth; keepLimit: when nonzero, Clear frees the
    // block once the capacity has reached it.
    BOOL SetGrowth(UINT32 growStep, UINT32 keepLimit);
    // Makes room for n more bytes; 0 when memory runs out (the old block stays).
    BOOL Reserve(UINT32 n);
    BOOL Append(const void* data, UINT32 n);
    // Appends n bytes of text, or a single NUL byte when text is NULL.
    BOOL AppendText(const char* text, UINT32 n);
    // Copies out and removes the first n bytes; 0 when fewer are held.
    BOOL Read(void* dst, UINT32 n);
    // Drops the first n bytes.
    void Consume(UINT32 n);
    void Clear(BOOL force);
    // Hands the block to the caller (free it with free()) and leaves the buffer empty.
    BYTE* Detach();

    BYTE* GetData() const { return m_pData; }
    UINT32 GetSize() const { return m_nSize; }
    UINT32 GetCapacity() const { return m_nCapacity; }

private:
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    BYTE* m_pData;
    UINT32 m_nSize;
    UINT32 m_nCapacity;
    UINT32 m_nGrowStep;
    UINT32 m_nKeepLimit;
};
