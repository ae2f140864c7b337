// Shared helpers for the afx tests.
#ifndef PEXA_TESTS_AFXBASE_AFXTESTUTIL_H
#define PEXA_TESTS_AFXBASE_AFXTESTUTIL_H

#include "afx.h"

#include <ostream>
#include <string>

// Shows CString values (bytes, GBK shown as hex) in failure messages.
inline void PrintTo(const CString& s, std::ostream* os)
{
    static const char kHex[] = "0123456789ABCDEF";
    *os << '"';
    for (int i = 0; i < s.GetLength(); ++i)
    {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch >= 0x20 && ch < 0x7F && ch != '\\')
            *os << static_cast<char>(ch);
        else
            *os << "\\x" << kHex[ch >> 4] << kHex[ch & 15];
    }
    *os << '"';
}

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

inline void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "(" << p.x << "," << p.y << ")";
}

inline void PrintTo(const CSize& s, std::ostream* os)
{
    *os << "[" << s.cx << "x" << s.cy << "]";
}

// The folder of the running test program, with a trailing backslash.
inline CString ProgramFolder()
{
    char sz[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(NULL, sz, MAX_PATH);
    CString path(sz, static_cast<int>(n));
    return path.Left(path.ReverseFind('\\') + 1);
}

#endif
