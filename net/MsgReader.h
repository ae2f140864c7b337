// Bounded reading of a received message body: every read is checked against the end of
// the body; a read past it yields zeros / empty text and marks the reader as failed.
#pragma once

#include <windows.h>
#include <string>

#include "net/MessageHeader.h"

class CMsgReader
{
public:
    CMsgReader(const void* data, size_t size)
        : m_p((const BYTE*)data), m_size(size), m_pos(0), m_ok(true)
    {
    }
    explicit CMsgReader(const MessageHeader* msg)
        : m_p(MsgBody(msg)), m_size(msg->length), m_pos(0), m_ok(true)
    {
    }

    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t left() const { return m_size - m_pos; }
    const BYTE* here() const { return m_p + m_pos; }

    bool Seek(size_t pos)
    {
        if (pos > m_size)
        {
            m_ok = false;
            return false;
        }
        m_pos = pos;
        return true;
    }
    bool Skip(size_t n) { return Seek(n > left() ? m_size + 1 : m_pos + n); }

    DWORD U32()
    {
        DWORD v = 0;
        Bytes(&v, 4);
        return v;
    }
    WORD U16()
    {
        WORD v = 0;
        Bytes(&v, 2);
        return v;
    }
    BYTE U8()
    {
        BYTE v = 0;
        Bytes(&v, 1);
        return v;
    }
    bool Bytes(void* out, size_t n)
    {
        if (n > left())
        {
            memset(out, 0, n);
            m_pos = m_size;
            m_ok = false;
            return false;
        }
        memcpy(out, m_p + m_pos, n);
        m_pos += n;
        return true;
    }
    // A text field of fixed width: the text up to its NUL, never beyond the field or the body.
    std::string Text(size_t width)
    {
        size_t n = width < left() ? width : left();
        if (n < width)
            m_ok = false;
        std::string s = CString0(m_p + m_pos, n);
        m_pos += n;
        return s;
    }
    // The rest of the body as a text (up to its first NUL).
    std::string RestText()
    {
        std::string s = CString0(m_p + m_pos, left());
        m_pos = m_size;
        return s;
    }

    static std::string CString0(const BYTE* p, size_t n)
    {
        size_t len = 0;
        while (len < n && p[len])
            ++len;
        return std::string((const char*)p, len);
    }

private:
    const BYTE* m_p;
    size_t m_size;
    size_t m_pos;
    bool m_ok;
};
