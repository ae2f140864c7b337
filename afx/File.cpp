// CFile: unbuffered file access through the Win32 file calls.
#include "afx.h"

// Wraps one Win32 file handle together with its full path and a flag that says whether the
// destructor closes it. Open sets all three on success, and Close and Abort reset them. Open
// reports failure through its result and an optional CFileException, while the constructor that
// takes a name and the transfer, positioning and locking methods throw. Those methods read
// GetLastError directly after the failed call and hand it to ThrowOsError with the stored path.
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE)
{
}

// Borrows the handle: the destructor leaves it open, though Close, Abort or another Open does
// close it. No path is stored, so error texts say "file" in place of a name.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags)
    : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE)
{
    // This local object only collects the details. What is thrown must live on the heap, because
    // the handler releases it through a pointer, so a new exception is built from its members.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    // Abort and not Close, because Close can throw and a destructor must not.
    if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A handle still held is closed before the arguments are checked, so a failed Open leaves the
    // object closed and not on its previous file.
    if (m_hFile != INVALID_HANDLE_VALUE)
        Abort();
    if (pError != NULL)
    {
        pError->m_cause = CFileException::none;
        pError->m_lOsError = 0;
        pError->m_strFileName = lpszFileName;
    }
    if (lpszFileName == NULL || *lpszFileName == 0)
    {
        if (pError != NULL)
        {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_INVALID_NAME;
        }
        return FALSE;
    }

    DWORD dwAccess;
    // The low two bits select the access; a value matching none of the three modes is refused
    // before the disk is touched.
    switch (nOpenFlags & 3)
    {
    case modeRead: dwAccess = GENERIC_READ; break;
    case modeWrite: dwAccess = GENERIC_WRITE; break;
    case modeReadWrite: dwAccess = GENERIC_READ | GENERIC_WRITE; break;
    default:
        if (pError != NULL)
        {
            pError->m_cause = CFileException::genericException;
            pError->m_lOsError = ERROR_INVALID_PARAMETER;
        }
        return FALSE;
    }

    DWORD dwShareMode;
    // The flags name what others are denied, while Win32 wants what they are allowed, hence the
    // reversal: denying write leaves FILE_SHARE_READ.
    switch (nOpenFlags & 0x70)
    {
    case shareDenyWrite: dwShareMode = FILE_SHARE_READ; break;
    case shareDenyRead: dwShareMode = FILE_SHARE_WRITE; break;
    case shareDenyNone: dwShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: dwShareMode = 0; break; // compatibility mode is exclusive
    }

    SECURITY_ATTRIBUTES sa;
    sa.nLength = sizeof(sa);
    sa.lpSecurityDescriptor = NULL;
    // Child processes can inherit the handle unless modeNoInherit is given; CreateFileA takes this
    // setting only through the structure.
    sa.bInheritHandle = (nOpenFlags & modeNoInherit) == 0;

    DWORD dwCreate;
    // modeCreate alone empties an existing file; with modeNoTruncate the contents stay and only a
    // missing file is created. Without modeCreate the file must exist, and modeNoTruncate changes
    // nothing.
    if (nOpenFlags & modeCreate)
        dwCreate = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    else
        dwCreate = OPEN_EXISTING;

    DWORD dwFlags = FILE_ATTRIBUTE_NORMAL;
    // Without system buffering Win32 expects sector-aligned offsets, sizes and buffer addresses.
    // Read and Write pass theirs on unchanged, so the caller has to keep to that.
    if (nOpenFlags & osNoBuffer)
        dwFlags |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & osWriteThrough)
        dwFlags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess)
        dwFlags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan)
        dwFlags |= FILE_FLAG_SEQUENTIAL_SCAN;

    HANDLE hFile = ::CreateFileA(lpszFileName, dwAccess, dwShareMode, &sa, dwCreate, dwFlags, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        if (pError != NULL)
        {
            pError->m_lOsError = static_cast<LONG>(::GetLastError());
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
        }
        return FALSE;
    }
    m_hFile = hFile;
    m_bCloseOnDelete = TRUE;
    SetFilePath(lpszFileName);
    return TRUE;
}

void CFile::Close()
{
    BOOL bError = FALSE;
    if (m_hFile != INVALID_HANDLE_VALUE)
        bError = !::CloseHandle(m_hFile);
    // Taken before the string work below, which could overwrite the thread's last error.
    DWORD dwError = ::GetLastError();
    // The members are reset before anything is thrown, so the object is closed even after a
    // failure and the destructor will not close the handle a second time. The name is saved first
    // because the exception needs it.
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    CString strName = m_strFileName;
    m_strFileName.Empty();
    if (bError)
        CFileException::ThrowOsError(static_cast<LONG>(dwError), strName);
}

// Same reset as Close, but a failing CloseHandle is ignored, which makes it fit for the destructor
// and for reopening.
void CFile::Abort()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

// Near the end of the file the result can be smaller than nCount, and at the end it is 0; neither
// throws. A zero count returns before the buffer check, so NULL is accepted there.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    DWORD dwRead = 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &dwRead, NULL))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    DWORD dwWritten = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &dwWritten, NULL))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    // WriteFile can succeed with fewer bytes than asked. If 1000 of 4096 were written, this throws
    // diskFull, and the 1000 bytes stay in the file.
    if (dwWritten != nCount)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Any nFrom other than begin or current counts from the end: in a file of 100 bytes, an offset
    // of -10 from there returns 90.
    DWORD dwMethod = nFrom == begin ? FILE_BEGIN : nFrom == current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER liOff, liNew;
    liOff.QuadPart = lOff;
    if (!::SetFilePointerEx(m_hFile, liOff, &liNew, dwMethod))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(liNew.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    // Moving by 0 from the current place changes nothing but returns the position.
    LARGE_INTEGER liOff, liNew;
    liOff.QuadPart = 0;
    if (!::SetFilePointerEx(m_hFile, liOff, &liNew, FILE_CURRENT))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(liNew.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER liSize;
    if (!::GetFileSizeEx(m_hFile, &liSize))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(liSize.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to move first. It stays
    // there: after SetLength(40) the next Read or Write starts at 40.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!::SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
}

void CFile::Flush()
{
    // A closed file is quietly accepted here. An open one needs write access, which
    // FlushFileBuffers requires.
    if (m_hFile == INVALID_HANDLE_VALUE)
        return;
    if (!::FlushFileBuffers(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    // Win32 takes each 64-bit value in two halves: position 0x100000010 becomes low 0x10 and high
    // 1. LockFile does not wait, so a range locked by someone else throws at once. UnlockRange
    // must be given the same range again.
    if (!::LockFile(m_hFile, static_cast<DWORD>(dwPos), static_cast<DWORD>(dwPos >> 32),
                    static_cast<DWORD>(dwCount), static_cast<DWORD>(dwCount >> 32)))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!::UnlockFile(m_hFile, static_cast<DWORD>(dwPos), static_cast<DWORD>(dwPos >> 32),
                      static_cast<DWORD>(dwCount), static_cast<DWORD>(dwCount >> 32)))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

CString CFile::GetFileName() const
{
    // The part after the last separator; a trail byte 0x5C is not a separator.
    LPCSTR psz = m_strFileName;
    // Without a separator the whole path is the name; a path that ends in one gives an empty name.
    LPCSTR pszName = psz;
    for (LPCSTR p = psz; *p; p = AfxCharNext(p))
        if (*p == '\\' || *p == '/' || *p == ':')
            pszName = p + 1;
    return CString(pszName);
}

CString CFile::GetFileTitle() const
{
    CString strName = GetFileName();
    int nDot = strName.ReverseFind('.');
    // Only the last extension goes: "a.tar.gz" becomes "a.tar", and ".profile" becomes empty
    // because its dot is at 0.
    return nDot >= 0 ? strName.Left(nDot) : strName;
}

void CFile::SetFilePath(LPCSTR lpszNewName)
{
    char szFull[MAX_PATH * 2];
    LPSTR pszFilePart = NULL;
    DWORD n = ::GetFullPathNameA(lpszNewName, sizeof(szFull), szFull, &pszFilePart);
    // GetFullPathNameA returns 0 on failure and the required size when the buffer is too small, so
    // only a value in between means szFull is filled. Otherwise the name is kept as given.
    if (n > 0 && n < sizeof(szFull))
        m_strFileName = szFull;
    else
        m_strFileName = lpszNewName;
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName)
{
    // MoveFileA does not replace an existing target; that code has no cause of its own and ends as
    // genericException.
    if (!::MoveFileA(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), lpszOldName);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName)
{
    if (!::DeleteFileA(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), lpszFileName);
}
