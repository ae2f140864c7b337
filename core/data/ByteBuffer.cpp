/*
 * Keeps unread bytes at the front of one malloc block: Append writes at m_nSize, while Read and
 * Consume remove from offset 0. m_nSize never exceeds m_nCapacity, and emptying the buffer
 * normally leaves the block for reuse. Growth goes through Reserve, so a pointer from GetData may
 * go stale after an append.
 */
#include "core/data/ByteBuffer.h"

#include <stdlib.h>
#include <string.h>

CByteBuffer::CByteBuffer()
    : m_pData(NULL), m_nSize(0), m_nCapacity(0), m_nGrowStep(256), m_nKeepLimit(0)
{
}

CByteBuffer::~CByteBuffer()
{
    free(m_pData);
}

BOOL CByteBuffer::SetGrowth(UINT32 growStep, UINT32 keepLimit)
{
    m_nGrowStep = growStep;
    m_nKeepLimit = keepLimit;
    return TRUE;
}

BOOL CByteBuffer::Reserve(UINT32 n)
{
    if ((unsigned long long)m_nSize + n <= m_nCapacity)
        return TRUE;
    // Adds the grow step to the exact need: 100 bytes held, 50 more and a step of 256 ask for 406.
    unsigned long long want = (unsigned long long)m_nSize + m_nGrowStep + n;
    if (want > 0xFFFFFFFFull || (size_t)want != want) // the capacity is a 32-bit count
        return FALSE;
    BYTE* p = (BYTE*)realloc(m_pData, (size_t)want);
    if (!p)
        return FALSE;
    m_pData = p;
    m_nCapacity = (UINT32)want;
    return TRUE;
}

BOOL CByteBuffer::Append(const void* data, UINT32 n)
{
    if (n == 0)
        return TRUE;
    if (!data || !Reserve(n))
        return FALSE;
    memcpy(m_pData + m_nSize, data, n);
    m_nSize += n;
    return TRUE;
}

BOOL CByteBuffer::AppendText(const char* text, UINT32 n)
{
    if (!text)
    {
        static const char nul = 0;
        return Append(&nul, 1);
    }
    return Append(text, n);
}

BOOL CByteBuffer::Read(void* dst, UINT32 n)
{
    if (n > m_nSize)
        return FALSE;
    if (n && dst)
        memcpy(dst, m_pData, n);
    Consume(n);
    return TRUE;
}

void CByteBuffer::Consume(UINT32 n)
{
    if (n >= m_nSize)
    {
        Clear(FALSE);
        return;
    }
    // Source and destination can overlap, so memcpy would not do.
    memmove(m_pData, m_pData + n, m_nSize - n);
    m_nSize -= n;
}

void CByteBuffer::Clear(BOOL force)
{
    m_nSize = 0;
    // A keep limit of 0 means no limit, so the block stays unless force is set.
    if (force || (m_nKeepLimit != 0 && m_nCapacity >= m_nKeepLimit))
    {
        free(m_pData);
        m_pData = NULL;
        m_nCapacity = 0;
    }
}

BYTE* CByteBuffer::Detach()
{
    BYTE* p = m_pData;
    m_pData = NULL;
    m_nSize = 0;
    m_nCapacity = 0;
    return p;
}
