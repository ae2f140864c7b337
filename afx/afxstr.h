// CString: the program's narrow (GBK) string.
//
// Layout: one pointer to the characters, preceded in memory by a small header with the length
// and the capacity. Every CString owns its buffer (copies are deep), so strings may be handed
// between threads freely.
//
// Double-byte awareness follows the multibyte build of the classic class: searches (Find,
// ReverseFind, FindOneOf, Replace, Remove, Trim*, Span*, Tokenize) step over a lead byte and its
// trail byte as one character, so a trail byte such as 0x5C ('\\') never matches on its own;
// MakeUpper/MakeLower/CompareNoCase fold only single-byte ASCII letters and leave every
// double-byte character as it is. Mid, Left, Right, GetAt and the lengths count bytes.
//
// A CString cannot be passed through "..." (Format, printf, TRACE): pass (LPCTSTR)s or
// s.GetString(). The compiler refuses the mistake below, since the object would arrive as a
// pointer to a temporary rather than as its characters.
#ifndef PEXA_AFX_AFXSTR_H
#define PEXA_AFX_AFXSTR_H

#include <windows.h>
#include <wtypes.h>
#include <stdarg.h>
#include <string.h>

#pragma GCC diagnostic error "-Wconditionally-supported"

class CString
{
public:
    CString();
    CString(const CString& src);
    CString(CString&& src) noexcept;
    // A pointer made by MAKEINTRESOURCE loads that string id from the resource module.
    CString(LPCSTR psz);
    CString(LPCSTR pch, int nLength);
    CString(const unsigned char* psz);
    CString(char ch, int nRepeat = 1);
    // Wide text is converted through the ANSI code page.
    CString(LPCWSTR psz);
    CString(LPCWSTR pch, int nLength);
    ~CString();

    CString& operator=(const CString& src);
    CString& operator=(CString&& src) noexcept;
    CString& operator=(LPCSTR psz);
    CString& operator=(LPCWSTR psz);
    CString& operator=(const unsigned char* psz);
    CString& operator=(char ch);

    CString& operator+=(const CString& src);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);
    CString& operator+=(LPCWSTR psz);

    // Length and access (in bytes).
    int GetLength() const { return Header()->nDataLength; }
    int GetAllocLength() const { return Header()->nAllocLength; }
    bool IsEmpty() const { return GetLength() == 0; }
    void Empty();
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    char operator[](int nIndex) const { return GetAt(nIndex); }
    operator LPCSTR() const { return m_pszData; }
    LPCSTR GetString() const { return m_pszData; }
    void SetString(LPCSTR psz);
    void SetString(LPCSTR pch, int nLength);
    void Append(LPCSTR psz);
    void Append(LPCSTR pch, int nLength);
    void Append(const CString& src);
    void AppendChar(char ch);
    void Truncate(int nNewLength);
    void Preallocate(int nLength);
    void FreeExtra();

    // Comparison.
    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;
    int Collate(LPCSTR psz) const;
    int CollateNoCase(LPCSTR psz) const;

    // Extraction (byte positions; out-of-range counts are clamped).
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;
    CString Tokenize(LPCSTR pszTokens, int& iStart) const;

    // Changes in place.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char chRemove);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);

    // Searching: byte index of the match, or -1.
    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(LPCSTR pszSub) const { return Find(pszSub, 0); }
    int Find(LPCSTR pszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    // Formatting (printf rules of the C runtime, %I64d included).
    void Format(LPCSTR pszFormat, ...);
    void Format(UINT nFormatID, ...);
    void FormatV(LPCSTR pszFormat, va_list args);
    void AppendFormat(LPCSTR pszFormat, ...);
    void AppendFormat(UINT nFormatID, ...);
    void AppendFormatV(LPCSTR pszFormat, va_list args);
    // %1, %2!d! ... inserts, as ::FormatMessage does.
    void FormatMessage(LPCSTR pszFormat, ...);
    void FormatMessage(UINT nFormatID, ...);
    void FormatMessageV(LPCSTR pszFormat, va_list* pArgs);

    // Loads a string from the current resource module (AfxGetResourceHandle()).
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // Raw buffer access. GetBuffer(n) returns at least n+1 writable bytes holding the current
    // text; ReleaseBuffer(-1) takes the length up to the first NUL (bounded by the buffer).
    LPSTR GetBuffer();
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength);
    LPSTR LockBuffer() { return GetBuffer(); }
    void UnlockBuffer() {}

    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* pbstr) const;

private:
    struct Data
    {
        int nDataLength;
        int nAllocLength;
        char* Chars() { return reinterpret_cast<char*>(this + 1); }
    };
    Data* Header() const { return reinterpret_cast<Data*>(m_pszData) - 1; }
    // Makes room for nLength bytes plus the NUL, keeping the current text.
    void Reserve(int nLength);
    void SetLengthInternal(int nLength);
    void AssignCopy(LPCSTR pch, int nLength);
    void FreeData();
    BOOL LoadFrom(HINSTANCE hInstance, UINT nID);

    char* m_pszData;
};

typedef CString CStringA;

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b)
{
    return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
}
inline bool operator==(const CString& a, LPCSTR b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(LPCSTR a, const CString& b)
{
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}
inline bool operator!=(const CString& a, LPCSTR b)
{
    return !(a == b);
}
inline bool operator!=(LPCSTR a, const CString& b)
{
    return !(a == b);
}
inline bool operator<(const CString& a, const CString& b)
{
    return a.Compare(b) < 0;
}
inline bool operator<(const CString& a, LPCSTR b)
{
    return a.Compare(b) < 0;
}
inline bool operator<(LPCSTR a, const CString& b)
{
    return b.Compare(a) > 0;
}
inline bool operator>(const CString& a, const CString& b)
{
    return a.Compare(b) > 0;
}
inline bool operator>(const CString& a, LPCSTR b)
{
    return a.Compare(b) > 0;
}
inline bool operator>(LPCSTR a, const CString& b)
{
    return b.Compare(a) < 0;
}
inline bool operator<=(const CString& a, const CString& b)
{
    return a.Compare(b) <= 0;
}
inline bool operator<=(const CString& a, LPCSTR b)
{
    return a.Compare(b) <= 0;
}
inline bool operator<=(LPCSTR a, const CString& b)
{
    return b.Compare(a) >= 0;
}
inline bool operator>=(const CString& a, const CString& b)
{
    return a.Compare(b) >= 0;
}
inline bool operator>=(const CString& a, LPCSTR b)
{
    return a.Compare(b) >= 0;
}
inline bool operator>=(LPCSTR a, const CString& b)
{
    return b.Compare(a) <= 0;
}

// Double-byte helpers shared by the afx layer (ANSI code page of the system).
bool AfxIsLeadByte(unsigned char ch);
// Next character of a NUL-terminated text: steps over a lead byte and its trail byte together
// (never past the terminator).
LPCSTR AfxCharNext(LPCSTR p);

#endif
