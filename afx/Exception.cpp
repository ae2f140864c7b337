// The exception classes (thrown as pointers, released with Delete()).
#include "afx.h"

#include <stdio.h>

// Failures travel as heap-allocated exception objects, which the AfxThrow functions create and
// throw by pointer. A handler asks the object for its text through GetErrorMessage and then
// releases it. The classes with a text of their own share CopyMessage for buffer handling, while
// the base version reports that there is none. File errors take one more step: ThrowOsError maps a
// Win32 code to a cause, and the exception keeps both together with the file name.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace
{

// Clears the help context even when there is no buffer to fill, so the caller never reads a stale
// value. A text that is too long is cut and still counts as success: with nMaxError 5, "Out of
// memory." arrives as "Out " plus the terminator.
BOOL CopyMessage(LPCSTR lpszText, LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (lpszError == NULL || nMaxError == 0)
        return FALSE;
    lstrcpynA(lpszError, lpszText, static_cast<int>(nMaxError));
    return TRUE;
}

} // namespace

CException::CException() : m_bAutoDelete(TRUE)
{
}
// FALSE is for objects that were not created with new, since Delete then leaves them alone.
CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete)
{
}
CException::~CException()
{
}

// The object may be gone when this returns, so the caller must not touch the pointer again.
void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

// Having no message is reported as FALSE, but the buffer is still emptied, so a caller that
// ignores the result shows an empty string and not garbage.
BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (lpszError != NULL && nMaxError > 0)
        *lpszError = 0;
    return FALSE;
}

CMemoryException::CMemoryException()
{
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    return CopyMessage("Out of memory.", lpszError, nMaxError, pnHelpContext);
}

CResourceException::CResourceException()
{
}

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    return CopyMessage("A required resource was unavailable.", lpszError, nMaxError, pnHelpContext);
}

CNotSupportedException::CNotSupportedException()
{
}

CInvalidArgException::CInvalidArgException()
{
}

BOOL CInvalidArgException::GetErrorMessage(LPSTR lpszError, UINT nMaxError,
                                           PUINT pnHelpContext) const
{
    return CopyMessage("Invalid argument.", lpszError, nMaxError, pnHelpContext);
}

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    // Indexed by m_cause, so the order must follow the cause values and the last entry must belong
    // to endOfFile, the upper bound of the check below. A new cause needs its text at the matching
    // place.
    static const char* const kCauses[] = {"no error",
                                          "an unspecified error",
                                          "the file was not found",
                                          "the path is invalid",
                                          "too many open files",
                                          "access was denied",
                                          "the file handle is invalid",
                                          "the current directory cannot be removed",
                                          "the directory is full",
                                          "the seek failed",
                                          "a hardware I/O error",
                                          "a sharing violation",
                                          "a locking violation",
                                          "the disk is full",
                                          "the end of the file was reached"};
    // The constructor accepts any int as cause; one outside the table gets the unspecified text
    // instead of reading past the array.
    const char* pszCause =
        (m_cause >= 0 && m_cause <= endOfFile) ? kCauses[m_cause] : kCauses[genericException];
    char sz[MAX_PATH + 128];
    _snprintf(sz, sizeof(sz) - 1, "%s: %s.",
              m_strFileName.IsEmpty() ? "file" : m_strFileName.GetString(), pszCause);
    // _snprintf writes no terminator when the text fills the space it was given, so the last byte
    // is set by hand.
    sz[sizeof(sz) - 1] = 0;
    return CopyMessage(sz, lpszError, nMaxError, pnHelpContext);
}

// Several system codes fold into one cause, for example ERROR_DISK_FULL and ERROR_HANDLE_DISK_FULL
// both into diskFull. Callers that need the exact reason read m_lOsError, which keeps the original
// code.
int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError)
    {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

// A code of 0 throws nothing and control returns to the caller, so the statements after such a
// call must be fit to run.
void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName)
{
    if (lOsError != 0)
        AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void AFXAPI AfxThrowMemoryException()
{
    throw new CMemoryException;
}

void AFXAPI AfxThrowResourceException()
{
    throw new CResourceException;
}

void AFXAPI AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}

void AFXAPI AfxThrowInvalidArgException()
{
    throw new CInvalidArgException;
}

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
