// CString: storage, double-byte aware searching, formatting and resource loading.
#include "afx.h"

#include <stdio.h>
#include <stdlib.h>
#include <limits.h>

namespace
{

// The shared empty string: header {length 0, capacity 0} followed by the NUL. Never written.
struct EmptyData
{
    // The two counters must match the layout of the Data header used for heap strings, because
    // Reserve reads them through Header() even when the string is the shared empty one.
    int nDataLength;
    int nAllocLength;
    char chNul[4];
};
// Constant initialisation fills this before any constructor runs, so global CString objects in
// other files can already point at it.
EmptyData g_emptyData = {0, 0, {0, 0, 0, 0}};
char* EmptyChars()
{
    return g_emptyData.chNul;
}

struct LeadTable
{
    // Filled once from the system ANSI code page, so the scanning loops test a byte with an array
    // lookup instead of a system call.
    bool lead[256];
    LeadTable()
    {
        for (int i = 0; i < 256; ++i)
            lead[i] = ::IsDBCSLeadByte(static_cast<BYTE>(i)) != FALSE;
    }
};

const LeadTable& Leads()
{
    // Built on first use rather than at program start, so strings constructed during static
    // initialisation find the table ready.
    static const LeadTable table;
    return table;
}

inline bool IsLead(char ch)
{
    return Leads().lead[static_cast<unsigned char>(ch)];
}

// Length in bytes of the character at p (0 at the terminator, 2 for a complete pair).
inline int CharLen(const char* p)
{
    if (*p == 0)
        return 0;
    // A lead byte directly before the terminator counts as one byte. Returning 2 there would carry
    // every scanning loop past the NUL.
    if (IsLead(*p) && p[1] != 0)
        return 2;
    return 1;
}

// Whether the character [p, p+len) occurs as a whole character in the NUL-terminated set.
bool CharInSet(const char* p, int len, const char* set)
{
    if (set == NULL)
        return false;
    for (const char* q = set; *q;)
    {
        int qlen = CharLen(q);
        // Both lengths must agree before the bytes are compared. Where 0x83 is a lead byte, the
        // pair 83 5C is therefore not matched by a set holding a plain backslash (5C).
        if (qlen == len && memcmp(p, q, len) == 0)
            return true;
        q += qlen;
    }
    return false;
}

inline bool IsSpaceByte(char ch)
{
    // The range from tab to carriage return is codes 9 to 13. Testing it directly keeps trimming
    // independent of the C locale and of negative char values.
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Folds ASCII letters only; accented letters and double-byte characters come back unchanged.
inline char FoldLower(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

inline int SafeLen(LPCSTR psz)
{
    if (psz == NULL)
        return 0;
    size_t n = strlen(psz);
    // Lengths are capped at half of INT_MAX, so adding two of them still fits in an int. NULL
    // counts as an empty string.
    return n > static_cast<size_t>(INT_MAX / 2) ? INT_MAX / 2 : static_cast<int>(n);
}

} // namespace

bool AfxIsLeadByte(unsigned char ch)
{
    return Leads().lead[ch];
}

// Stays in place at the terminator, where CharLen is 0, so a loop has to test for NUL itself. The
// pointer must not be NULL.
LPCSTR AfxCharNext(LPCSTR p)
{
    return p + CharLen(p);
}

// ---------------------------------------------------------------------------------------------
// Storage

CString::CString() : m_pszData(EmptyChars())
{
}

// m_pszData is set to the empty string first because AssignCopy reads the current header and frees
// whatever is there.
CString::CString(const CString& src) : m_pszData(EmptyChars())
{
    AssignCopy(src.m_pszData, src.GetLength());
}

// Takes over the buffer without allocating, which is what allows noexcept. The source is left as a
// valid empty string.
CString::CString(CString&& src) noexcept : m_pszData(src.m_pszData)
{
    src.m_pszData = EmptyChars();
}

CString::CString(LPCSTR psz) : m_pszData(EmptyChars())
{
    // A pointer whose value fits in 16 bits is a string table identifier made by MAKEINTRESOURCE,
    // not an address. NULL passes the same test, so it is excluded first and gives an empty
    // string. A failed load also leaves the string empty.
    if (psz != NULL && IS_INTRESOURCE(psz))
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(psz)));
    else
        AssignCopy(psz, SafeLen(psz));
}

// Copies exactly nLength bytes without looking for a terminator, so the text may hold embedded
// NULs. Methods that scan, such as Find or Trim, still stop at the first one.
CString::CString(LPCSTR pch, int nLength) : m_pszData(EmptyChars())
{
    if (pch == NULL || nLength < 0)
        nLength = 0;
    AssignCopy(pch, nLength);
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz))
{
}

CString::CString(char ch, int nRepeat) : m_pszData(EmptyChars())
{
    if (nRepeat > 0)
    {
        // The buffer has to be private before memset, since the shared empty string must not be
        // written.
        Reserve(nRepeat);
        memset(m_pszData, ch, nRepeat);
        SetLengthInternal(nRepeat);
    }
}

CString::CString(LPCWSTR psz) : m_pszData(EmptyChars())
{
    *this = psz;
}

CString::CString(LPCWSTR pch, int nLength) : m_pszData(EmptyChars())
{
    if (pch == NULL || nLength <= 0)
        return;
    // The first call only measures and the second converts into the reserved buffer. With an
    // explicit source length the API adds no terminator, so SetLengthInternal writes it.
    int n = ::WideCharToMultiByte(CP_ACP, 0, pch, nLength, NULL, 0, NULL, NULL);
    if (n <= 0)
        return;
    Reserve(n);
    n = ::WideCharToMultiByte(CP_ACP, 0, pch, nLength, m_pszData, n, NULL, NULL);
    SetLengthInternal(n > 0 ? n : 0);
}

CString::~CString()
{
    FreeData();
}

// Resetting the pointer after the free lets Empty, Reserve and the destructor share this routine,
// and makes a second call harmless.
void CString::FreeData()
{
    if (m_pszData != EmptyChars())
        free(Header());
    m_pszData = EmptyChars();
}

// Makes the buffer private and able to hold nLength characters plus a NUL, keeping the text and
// its length. Any pointer into the old buffer is invalid after a reallocation.
void CString::Reserve(int nLength)
{
    Data* pOld = Header();
    // The shared string is excluded even when nLength is 0, so a caller owns writable memory after
    // this returns.
    if (nLength <= pOld->nAllocLength && m_pszData != EmptyChars())
        return;
    int nAlloc = nLength;
    if (pOld->nAllocLength > 0 && nLength > pOld->nAllocLength)
    {
        // Grow geometrically so repeated appends stay linear.
        int nGrow = pOld->nAllocLength / 2;
        // With capacity 15 and a request for 16, the growth is 7 and the new capacity becomes 22.
        // A request above that is used as it stands, and close to the size limit the extra room is
        // dropped.
        if (nAlloc < pOld->nAllocLength + nGrow && pOld->nAllocLength + nGrow < INT_MAX / 2)
            nAlloc = pOld->nAllocLength + nGrow;
    }
    if (nAlloc < 15)
        nAlloc = 15;
    // Allocation comes before the old block is released, so the string is still intact when
    // bad_alloc is thrown.
    Data* pNew = static_cast<Data*>(malloc(sizeof(Data) + nAlloc + 1));
    if (pNew == NULL)
        throw std::bad_alloc();
    pNew->nDataLength = pOld->nDataLength;
    pNew->nAllocLength = nAlloc;
    // The extra byte carries the terminator along, which also works for the shared empty string
    // with its length of 0.
    memcpy(pNew->Chars(), m_pszData, pOld->nDataLength + 1);
    FreeData();
    m_pszData = pNew->Chars();
}

// Keeps the stored length and the terminator in step. It does not check capacity, so the caller
// must have reserved at least nLength first.
void CString::SetLengthInternal(int nLength)
{
    if (m_pszData == EmptyChars())
        return; // only ever 0 here
    Header()->nDataLength = nLength;
    m_pszData[nLength] = 0;
}

void CString::AssignCopy(LPCSTR pch, int nLength)
{
    if (nLength <= 0)
    {
        // A private buffer is kept for reuse when the text becomes empty, unlike Empty, which
        // frees it.
        if (m_pszData != EmptyChars())
            SetLengthInternal(0);
        return;
    }
    // The source may live inside our own buffer.
    if (pch >= m_pszData && pch <= m_pszData + GetLength())
    {
        // A part of the string assigned to itself always fits, so no reallocation is needed. For
        // "abcdef", assigning the tail at offset 2 moves four bytes down over overlapping memory,
        // hence memmove.
        memmove(m_pszData, pch, nLength);
        SetLengthInternal(nLength);
        return;
    }
    Reserve(nLength);
    memcpy(m_pszData, pch, nLength);
    SetLengthInternal(nLength);
}

CString& CString::operator=(const CString& src)
{
    if (this != &src)
        AssignCopy(src.m_pszData, src.GetLength());
    return *this;
}

CString& CString::operator=(CString&& src) noexcept
{
    if (this != &src)
    {
        // The old buffer goes first, so the self-assignment test above is needed: without it the
        // buffer about to be taken would already be freed.
        FreeData();
        m_pszData = src.m_pszData;
        src.m_pszData = EmptyChars();
    }
    return *this;
}

CString& CString::operator=(LPCSTR psz)
{
    // Follows the same rule as the constructor: a value that fits in 16 bits is loaded as a
    // resource string.
    if (psz != NULL && IS_INTRESOURCE(psz))
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(psz)));
    else
        AssignCopy(psz, SafeLen(psz));
    return *this;
}

CString& CString::operator=(LPCWSTR psz)
{
    if (psz == NULL || *psz == 0)
    {
        Empty();
        return *this;
    }
    // Converted in a temporary whose buffer is then moved in, so this string keeps its old text if
    // the conversion runs out of memory.
    CString tmp(psz, static_cast<int>(wcslen(psz)));
    return *this = static_cast<CString&&>(tmp);
}

CString& CString::operator=(const unsigned char* psz)
{
    return *this = reinterpret_cast<LPCSTR>(psz);
}

CString& CString::operator=(char ch)
{
    AssignCopy(&ch, 1);
    return *this;
}

CString& CString::operator+=(const CString& src)
{
    Append(src);
    return *this;
}
CString& CString::operator+=(LPCSTR psz)
{
    Append(psz);
    return *this;
}
CString& CString::operator+=(char ch)
{
    AppendChar(ch);
    return *this;
}
CString& CString::operator+=(LPCWSTR psz)
{
    Append(CString(psz));
    return *this;
}

// Gives the memory back instead of only setting the length to 0, so the next write allocates
// again.
void CString::Empty()
{
    FreeData();
}

char CString::GetAt(int nIndex) const
{
    ASSERT(nIndex >= 0 && nIndex <= GetLength());
    // The index equal to the length is allowed and yields the terminator. SetAt refuses that
    // index, because overwriting the NUL would leave the text unterminated.
    if (nIndex < 0 || nIndex > GetLength())
        return 0;
    return m_pszData[nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
    ASSERT(nIndex >= 0 && nIndex < GetLength());
    if (nIndex < 0 || nIndex >= GetLength())
        return;
    m_pszData[nIndex] = ch;
}

// Unlike assignment from LPCSTR, this never treats a small pointer value as a resource identifier.
void CString::SetString(LPCSTR psz)
{
    AssignCopy(psz, SafeLen(psz));
}

void CString::SetString(LPCSTR pch, int nLength)
{
    if (pch == NULL || nLength < 0)
        nLength = 0;
    AssignCopy(pch, nLength);
}

void CString::Append(LPCSTR pch, int nLength)
{
    if (pch == NULL || nLength <= 0)
        return;
    int nOld = GetLength();
    // Written as a subtraction so the test itself cannot overflow; the combined length stays
    // within half of INT_MAX.
    if (nLength > INT_MAX / 2 - nOld)
        throw std::bad_alloc();
    // Keep a source inside our own buffer valid across the reallocation.
    bool bInside = pch >= m_pszData && pch <= m_pszData + nOld;
    // Remembers the source as an offset, because Reserve may free the buffer it points into. In s
    // += s the pointer is rebuilt from offset 0 in the new block.
    ptrdiff_t nOffset = pch - m_pszData;
    Reserve(nOld + nLength);
    if (bInside)
        pch = m_pszData + nOffset;
    memmove(m_pszData + nOld, pch, nLength);
    SetLengthInternal(nOld + nLength);
}

void CString::Append(LPCSTR psz)
{
    Append(psz, SafeLen(psz));
}
void CString::Append(const CString& src)
{
    Append(src.m_pszData, src.GetLength());
}
void CString::AppendChar(char ch)
{
    Append(&ch, 1);
}

// Can only shorten: a length beyond the current one is ignored in release builds, and a negative
// one empties the text. Capacity is unchanged.
void CString::Truncate(int nNewLength)
{
    ASSERT(nNewLength >= 0 && nNewLength <= GetLength());
    if (nNewLength < 0)
        nNewLength = 0;
    if (nNewLength < GetLength())
        SetLengthInternal(nNewLength);
}

void CString::Preallocate(int nLength)
{
    if (nLength > 0)
        Reserve(nLength);
}

void CString::FreeExtra()
{
    if (m_pszData == EmptyChars() || GetAllocLength() == GetLength())
        return;
    // The temporary has no growth reserve, so moving it in drops the spare room. Reserve's minimum
    // still applies, so a 3 character string ends with capacity 15.
    CString tmp(m_pszData, GetLength());
    *this = static_cast<CString&&>(tmp);
}

// ---------------------------------------------------------------------------------------------
// Comparison

int CString::Compare(LPCSTR psz) const
{
    if (psz == NULL)
        psz = "";
    // Compares bytes in strcmp order, ignoring locale and stopping at the first NUL. A NULL
    // argument compares like an empty string.
    return strcmp(m_pszData, psz);
}

int CString::CompareNoCase(LPCSTR psz) const
{
    if (psz == NULL)
        psz = "";
    const char* a = m_pszData;
    const char* b = psz;
    bool bTrail = false;
    for (;; ++a, ++b)
    {
        // A trail byte is compared unfolded, since its value can coincide with an ASCII letter
        // without being one.
        unsigned char ca = static_cast<unsigned char>(bTrail ? *a : FoldLower(*a));
        unsigned char cb = static_cast<unsigned char>(bTrail ? *b : FoldLower(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
        // Both sides hold equal bytes here, so tracking the lead state of one is enough. A byte
        // following a lead byte is a trail byte and can't itself start a pair.
        bTrail = !bTrail && IsLead(*a);
    }
}

int CString::Collate(LPCSTR psz) const
{
    // CompareStringA returns 1, 2 or 3 for less, equal and greater; subtracting CSTR_EQUAL (2)
    // turns that into the usual -1, 0 and 1.
    return ::CompareStringA(LOCALE_USER_DEFAULT, 0, m_pszData, -1, psz ? psz : "", -1) - CSTR_EQUAL;
}

int CString::CollateNoCase(LPCSTR psz) const
{
    return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, m_pszData, -1, psz ? psz : "",
                            -1) -
           CSTR_EQUAL;
}

CString operator+(const CString& a, const CString& b)
{
    CString s;
    // Reserving the total up front means the two appends need no further allocation.
    s.Preallocate(a.GetLength() + b.GetLength());
    s.Append(a);
    s.Append(b);
    return s;
}

CString operator+(const CString& a, LPCSTR b)
{
    CString s(a);
    s.Append(b);
    return s;
}

CString operator+(LPCSTR a, const CString& b)
{
    CString s(a);
    s.Append(b);
    return s;
}

CString operator+(const CString& a, char b)
{
    CString s(a);
    s.AppendChar(b);
    return s;
}

CString operator+(char a, const CString& b)
{
    CString s(a, 1);
    s.Append(b);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Extraction

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    int nLen = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst > nLen)
        nFirst = nLen;
    // Comparing with what is left after nFirst avoids adding nFirst and nCount, which could
    // overflow. Mid(3, 10) on "abcde" is cut to 2 characters and gives "de".
    if (nCount > nLen - nFirst)
        nCount = nLen - nFirst;
    return CString(m_pszData + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount > GetLength())
        nCount = GetLength();
    return CString(m_pszData, nCount);
}

// Counts bytes, as Left and Mid do, so a cut can fall inside a double-byte character; the caller
// chooses the boundary.
CString CString::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount > GetLength())
        nCount = GetLength();
    return CString(m_pszData + GetLength() - nCount, nCount);
}

// Stops at the first character outside the set. A NULL set matches nothing, so the result is
// empty, whereas SpanExcluding then returns the whole string.
CString CString::SpanIncluding(LPCSTR pszCharSet) const
{
    const char* p = m_pszData;
    while (*p)
    {
        int n = CharLen(p);
        if (!CharInSet(p, n, pszCharSet))
            break;
        p += n;
    }
    return Left(static_cast<int>(p - m_pszData));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const
{
    const char* p = m_pszData;
    while (*p)
    {
        int n = CharLen(p);
        if (CharInSet(p, n, pszCharSet))
            break;
        p += n;
    }
    return Left(static_cast<int>(p - m_pszData));
}

// Call repeatedly with the same iStart, beginning at 0, until it becomes -1. For "a,,b" with ","
// the calls return "a" (iStart 2), "b" (iStart 4), and then an empty string with -1. Runs of
// delimiters are skipped, so no empty tokens appear in between.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const
{
    int nLen = GetLength();
    if (iStart < 0 || iStart >= nLen)
    {
        iStart = -1;
        return CString();
    }
    // Without delimiters the rest of the text is one token. Setting iStart to the length makes the
    // next call report the end.
    if (pszTokens == NULL || *pszTokens == 0)
    {
        CString s(m_pszData + iStart, nLen - iStart);
        iStart = nLen;
        return s;
    }
    const char* p = m_pszData + iStart;
    while (*p && CharInSet(p, CharLen(p), pszTokens))
        p += CharLen(p);
    if (*p == 0)
    {
        iStart = -1;
        return CString();
    }
    const char* pStart = p;
    while (*p && !CharInSet(p, CharLen(p), pszTokens))
        p += CharLen(p);
    CString s(pStart, static_cast<int>(p - pStart));
    // Steps over the one delimiter that ended the token. At the end of the text CharLen is 0, so
    // iStart equals the length and the next call returns -1.
    iStart = static_cast<int>(p - m_pszData) + CharLen(p);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Changes in place

CString& CString::MakeUpper()
{
    for (char* p = m_pszData; *p;)
    {
        int n = CharLen(p);
        // Only single-byte ASCII letters change. Skipping complete pairs protects trail bytes that
        // have the value of a letter.
        if (n == 1 && *p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
        p += n;
    }
    return *this;
}

CString& CString::MakeLower()
{
    for (char* p = m_pszData; *p;)
    {
        int n = CharLen(p);
        if (n == 1 && *p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
        p += n;
    }
    return *this;
}

CString& CString::MakeReverse()
{
    int nLen = GetLength();
    if (nLen < 2)
        return *this;
    CString tmp(m_pszData, nLen);
    // Fills the buffer from the back while reading the copy from the front, moving each pair as a
    // unit. Reversing byte by byte would swap lead and trail bytes.
    char* out = m_pszData + nLen;
    for (const char* p = tmp.m_pszData; *p;)
    {
        int n = CharLen(p);
        out -= n;
        memcpy(out, p, n);
        p += n;
    }
    return *this;
}

int CString::Replace(char chOld, char chNew)
{
    if (chOld == chNew || chOld == 0)
        return 0;
    int nCount = 0;
    for (char* p = m_pszData; *p;)
    {
        int n = CharLen(p);
        // The length test keeps a trail byte with the same value from being replaced, which would
        // corrupt its pair.
        if (n == 1 && *p == chOld)
        {
            *p = chNew;
            ++nCount;
        }
        p += n;
    }
    // A NUL written into the text ends it, as for the C string it is.
    if (chNew == 0 && nCount > 0)
        SetLengthInternal(static_cast<int>(strlen(m_pszData)));
    return nCount;
}

// Builds the result separately and moves it in only if something matched. Replacing "X" with "--"
// in "aXbX" yields "a--b--" and returns 2. Inserted text is not searched again, so a replacement
// that contains the old text cannot loop.
int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    int nOldLen = SafeLen(pszOld);
    if (nOldLen == 0)
        return 0;
    CString strNew(pszNew); // a copy, in case it points into this string
    CString strOld(pszOld);
    CString result;
    int nCount = 0;
    const char* p = m_pszData;
    // Marks the start of source text not yet copied. Unmatched stretches are appended in one piece
    // when the next match or the end is reached.
    const char* pCopied = p;
    while (*p)
    {
        if (strncmp(p, strOld.m_pszData, nOldLen) == 0)
        {
            result.Append(pCopied, static_cast<int>(p - pCopied));
            result.Append(strNew);
            p += nOldLen;
            pCopied = p;
            ++nCount;
        }
        else
        {
            p += CharLen(p);
        }
    }
    if (nCount > 0)
    {
        result.Append(pCopied, static_cast<int>(m_pszData + GetLength() - pCopied));
        *this = static_cast<CString&&>(result);
    }
    return nCount;
}

int CString::Remove(char chRemove)
{
    if (chRemove == 0)
        return 0;
    // The write position never runs ahead of the read position, so the text is compacted in place
    // without allocating.
    char* out = m_pszData;
    int nCount = 0;
    for (const char* p = m_pszData; *p;)
    {
        int n = CharLen(p);
        if (n == 1 && *p == chRemove)
        {
            ++nCount;
        }
        else
        {
            memmove(out, p, n);
            out += n;
        }
        p += n;
    }
    if (nCount > 0)
        SetLengthInternal(static_cast<int>(out - m_pszData));
    return nCount;
}

int CString::Insert(int nIndex, char ch)
{
    return Insert(nIndex, CString(ch, 1));
}

// Clamps the index to the ends of the text and returns the resulting length, also when nothing is
// inserted.
int CString::Insert(int nIndex, LPCSTR psz)
{
    int nLen = GetLength();
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > nLen)
        nIndex = nLen;
    // Copied first because psz may point into this string, whose bytes are about to move or be
    // freed.
    CString ins(psz);
    int nInsLen = ins.GetLength();
    if (nInsLen == 0)
        return nLen;
    Reserve(nLen + nInsLen);
    // The tail moves up before the gap is filled. Inserting "XY" at 1 in "abc" shifts "bc" to
    // offset 3, then writes offsets 1 and 2 to give "aXYbc".
    memmove(m_pszData + nIndex + nInsLen, m_pszData + nIndex, nLen - nIndex);
    memcpy(m_pszData + nIndex, ins.m_pszData, nInsLen);
    SetLengthInternal(nLen + nInsLen);
    return nLen + nInsLen;
}

int CString::Delete(int nIndex, int nCount)
{
    int nLen = GetLength();
    if (nIndex < 0)
        nIndex = 0;
    // Also returns here for an empty string, so the shared empty data is never touched below.
    if (nCount <= 0 || nIndex >= nLen)
        return nLen;
    if (nCount > nLen - nIndex)
        nCount = nLen - nIndex;
    // Delete(1, 2) on "abcde" moves the two bytes "de" to offset 1, leaving "ade" and a length of
    // 3.
    memmove(m_pszData + nIndex, m_pszData + nIndex + nCount, nLen - nIndex - nCount);
    SetLengthInternal(nLen - nCount);
    return nLen - nCount;
}

namespace
{

// Where trailing characters matching the predicate begin (the text's end when none match).
template <class Pred> const char* TrailStart(const char* s, Pred match)
{
    // Scans forward because a byte can't be recognised as lead or trail when read backwards. Each
    // non-matching character resets the mark, so NULL at the end tells TrimRight to leave the
    // length alone.
    const char* pLast = NULL;
    for (const char* p = s; *p;)
    {
        int n = CharLen(p);
        if (match(p, n))
        {
            if (pLast == NULL)
                pLast = p;
        }
        else
        {
            pLast = NULL;
        }
        p += n;
    }
    return pLast;
}

template <class Pred> const char* LeadEnd(const char* s, Pred match)
{
    const char* p = s;
    while (*p && match(p, CharLen(p)))
        p += CharLen(p);
    return p;
}

} // namespace

CString& CString::TrimRight()
{
    const char* p =
        TrailStart(m_pszData, [](const char* q, int n) { return n == 1 && IsSpaceByte(*q); });
    if (p != NULL)
        SetLengthInternal(static_cast<int>(p - m_pszData));
    return *this;
}

CString& CString::TrimRight(char chTarget)
{
    const char* p = TrailStart(m_pszData, [chTarget](const char* q, int n)
                               { return n == 1 && *q == chTarget; });
    if (p != NULL)
        SetLengthInternal(static_cast<int>(p - m_pszData));
    return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets)
{
    if (pszTargets == NULL || *pszTargets == 0)
        return *this;
    const char* p = TrailStart(m_pszData, [pszTargets](const char* q, int n)
                               { return CharInSet(q, n, pszTargets); });
    if (p != NULL)
        SetLengthInternal(static_cast<int>(p - m_pszData));
    return *this;
}

CString& CString::TrimLeft()
{
    const char* p =
        LeadEnd(m_pszData, [](const char* q, int n) { return n == 1 && IsSpaceByte(*q); });
    // Delete returns a length, so the comma expression discards it and yields the string for
    // chaining. With nothing to trim the count is 0 and Delete changes nothing.
    return Delete(0, static_cast<int>(p - m_pszData)), *this;
}

CString& CString::TrimLeft(char chTarget)
{
    const char* p =
        LeadEnd(m_pszData, [chTarget](const char* q, int n) { return n == 1 && *q == chTarget; });
    return Delete(0, static_cast<int>(p - m_pszData)), *this;
}

CString& CString::TrimLeft(LPCSTR pszTargets)
{
    if (pszTargets == NULL || *pszTargets == 0)
        return *this;
    const char* p = LeadEnd(m_pszData, [pszTargets](const char* q, int n)
                            { return CharInSet(q, n, pszTargets); });
    return Delete(0, static_cast<int>(p - m_pszData)), *this;
}

CString& CString::Trim()
{
    // Trimming the right end first leaves fewer bytes for TrimLeft to move.
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}
CString& CString::Trim(LPCSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

// ---------------------------------------------------------------------------------------------
// Searching

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if (ch == 0 || nStart >= GetLength())
        return -1;
    // nStart should lie on a character boundary; starting on a trail byte would pair the following
    // bytes wrongly.
    for (const char* p = m_pszData + nStart; *p;)
    {
        int n = CharLen(p);
        if (n == 1 && *p == ch)
            return static_cast<int>(p - m_pszData);
        p += n;
    }
    return -1;
}

int CString::Find(LPCSTR pszSub, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if (nStart > GetLength())
        return -1;
    int nSubLen = SafeLen(pszSub);
    // An empty or NULL search text is found at the start position itself, including the position
    // just past the last character.
    if (nSubLen == 0)
        return nStart;
    // Advances by whole characters, so a match can't begin on the trail byte of a pair.
    for (const char* p = m_pszData + nStart; *p; p += CharLen(p))
    {
        if (strncmp(p, pszSub, nSubLen) == 0)
            return static_cast<int>(p - m_pszData);
    }
    return -1;
}

int CString::ReverseFind(char ch) const
{
    if (ch == 0)
        return -1;
    // Walks the whole text and keeps the latest hit, as pairs can only be recognised from the
    // front.
    int nFound = -1;
    for (const char* p = m_pszData; *p;)
    {
        int n = CharLen(p);
        if (n == 1 && *p == ch)
            nFound = static_cast<int>(p - m_pszData);
        p += n;
    }
    return nFound;
}

int CString::FindOneOf(LPCSTR pszCharSet) const
{
    for (const char* p = m_pszData; *p;)
    {
        int n = CharLen(p);
        if (CharInSet(p, n, pszCharSet))
            return static_cast<int>(p - m_pszData);
        p += n;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Formatting

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    Empty();
    AppendFormatV(pszFormat, args);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args)
{
    if (pszFormat == NULL)
        return;
    va_list argsCount;
    // Measuring consumes an argument list, so it works on a copy and leaves args unread for the
    // real formatting call.
    va_copy(argsCount, args);
    int n = _vscprintf(pszFormat, argsCount);
    va_end(argsCount);
    // Covers both an empty result and a formatting error; the existing text stays as it was.
    if (n <= 0)
        return;
    int nOld = GetLength();
    if (n > INT_MAX / 2 - nOld)
        throw std::bad_alloc();
    Reserve(nOld + n);
    // The size n + 1 includes the terminator, for which Reserve allocates one byte beyond the
    // capacity.
    int nWritten = _vsnprintf(m_pszData + nOld, n + 1, pszFormat, args);
    if (nWritten < 0 || nWritten > n)
        nWritten = static_cast<int>(strnlen(m_pszData + nOld, n));
    SetLengthInternal(nOld + nWritten);
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...)
{
    CString strFormat;
    strFormat.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(strFormat, args);
    va_end(args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(UINT nFormatID, ...)
{
    CString strFormat;
    strFormat.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    AppendFormatV(strFormat, args);
    va_end(args);
}

void CString::FormatMessageV(LPCSTR pszFormat, va_list* pArgs)
{
    Empty();
    if (pszFormat == NULL)
        return;
    LPSTR pBuf = NULL;
    // With ALLOCATE_BUFFER the API stores the address of its own buffer through the third-last
    // parameters' pointer, hence the cast of &pBuf. That buffer belongs to the caller and is
    // released with LocalFree after copying.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                               pszFormat, 0, 0, reinterpret_cast<LPSTR>(&pBuf), 0, pArgs);
    if (n > 0 && pBuf != NULL)
        SetString(pBuf, static_cast<int>(n));
    if (pBuf != NULL)
        ::LocalFree(pBuf);
}

void CString::FormatMessage(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatMessageV(pszFormat, &args);
    va_end(args);
}

void CString::FormatMessage(UINT nFormatID, ...)
{
    CString strFormat;
    strFormat.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatMessageV(strFormat, &args);
    va_end(args);
}

// ---------------------------------------------------------------------------------------------
// Resources

BOOL CString::LoadFrom(HINSTANCE hInstance, UINT nID)
{
    Empty();
    if (hInstance == NULL)
        return FALSE;
    // A string table entry holds at most 65535 UTF-16 units; grow until the text fits.
    for (int nSize = 256; nSize <= 4 * 65536; nSize *= 2)
    {
        // The stored length remains 0 while the loop runs, so a larger buffer is obtained without
        // copying the truncated text.
        char* p = GetBuffer(nSize);
        int n = ::LoadStringA(hInstance, nID, p, nSize + 1);
        if (n <= 0)
        {
            ReleaseBuffer(0);
            return FALSE;
        }
        // LoadStringA truncates silently, so a count that fills the buffer may mean cut text. With
        // nSize 256, a result of 255 is accepted and 256 causes another try with 512.
        if (n < nSize)
        {
            ReleaseBuffer(n);
            return TRUE;
        }
    }
    ReleaseBuffer();
    return TRUE;
}

BOOL CString::LoadString(UINT nID)
{
    return LoadFrom(AfxGetResourceHandle(), nID);
}

BOOL CString::LoadString(HINSTANCE hInstance, UINT nID)
{
    return LoadFrom(hInstance, nID);
}

// ---------------------------------------------------------------------------------------------
// Raw buffer

LPSTR CString::GetBuffer()
{
    return GetBuffer(0);
}

// The caller may write up to the requested number of characters and must then call ReleaseBuffer,
// because the stored length doesn't follow direct writes. The pointer is valid until the string is
// next changed.
LPSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength < GetLength())
        nMinBufLength = GetLength();
    Reserve(nMinBufLength); // never hands out the shared empty string
    return m_pszData;
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = 0;
    int nOld = GetLength();
    Reserve(nNewLength);
    // Clears the newly exposed part, so growing from 3 to 8 makes bytes 3 to 7 zero rather than
    // leftover memory.
    if (nNewLength > nOld)
        memset(m_pszData + nOld, 0, nNewLength - nOld);
    SetLengthInternal(nNewLength);
    return m_pszData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (m_pszData == EmptyChars())
        return;
    int nAlloc = GetAllocLength();
    // A negative length means the text is measured up to its NUL. The search is bounded by the
    // capacity in case the caller wrote no terminator.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(strnlen(m_pszData, nAlloc));
    if (nNewLength > nAlloc)
        nNewLength = nAlloc;
    SetLengthInternal(nNewLength);
}

void CString::ReleaseBufferSetLength(int nNewLength)
{
    // Negative values become 0 here, so they empty the string instead of asking ReleaseBuffer to
    // measure it.
    ReleaseBuffer(nNewLength < 0 ? 0 : nNewLength);
}

// Converts from the ANSI code page into a new BSTR, which the caller must release with
// SysFreeString. An empty string gives a zero-length BSTR.
BSTR CString::AllocSysString() const
{
    int n = ::MultiByteToWideChar(CP_ACP, 0, m_pszData, GetLength(), NULL, 0);
    BSTR bstr = ::SysAllocStringLen(NULL, n);
    if (bstr != NULL && n > 0)
        ::MultiByteToWideChar(CP_ACP, 0, m_pszData, GetLength(), bstr, n);
    return bstr;
}

// The returned value is the same BSTR that is stored in *pbstr, not a second copy, so it must be
// freed only once. *pbstr must hold NULL or a valid BSTR on entry, since it is freed.
BSTR CString::SetSysString(BSTR* pbstr) const
{
    BSTR bstr = AllocSysString();
    if (pbstr != NULL)
    {
        ::SysFreeString(*pbstr);
        *pbstr = bstr;
    }
    return bstr;
}
