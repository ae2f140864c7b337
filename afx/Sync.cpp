// Synchronization objects and lock helpers.
#include "afxmt.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)

CSyncObject::CSyncObject(LPCSTR /*pstrName*/) : m_hObject(NULL)
{
}

// The object owns its handle, so any copy of it, such as those in the lock helpers, is invalid
// from here on.
CSyncObject::~CSyncObject()
{
    if (m_hObject != NULL)
    {
        ::CloseHandle(m_hObject);
        m_hObject = NULL;
    }
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
    if (m_hObject == NULL)
        return FALSE;
    DWORD dwRet = ::WaitForSingleObject(m_hObject, dwTimeout);
    // An abandoned mutex counts as acquired: the wait did give this thread ownership, and it must
    // still be released. A timeout or a failed wait returns FALSE.
    return dwRet == WAIT_OBJECT_0 || dwRet == WAIT_ABANDONED;
}

BOOL CSyncObject::Unlock(LONG /*lCount*/, LPLONG /*lpPrevCount*/)
{
    return TRUE;
}

// ---------------------------------------------------------------------------------------------

CCriticalSection::CCriticalSection() : CSyncObject(NULL)
{
    ::InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
    ::DeleteCriticalSection(&m_sect);
}

// The owning thread may enter again without blocking, but each successful Lock needs its own
// Unlock.
BOOL CCriticalSection::Lock()
{
    ::EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Lock(DWORD dwTimeout)
{
    if (dwTimeout == INFINITE)
        return Lock();
    if (::TryEnterCriticalSection(&m_sect))
        return TRUE;
    // Critical sections have no timed wait, so this polls about once per millisecond. Unsigned
    // subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32. A timeout of
    // 0 makes just the one attempt above.
    DWORD dwStart = ::GetTickCount();
    while (::GetTickCount() - dwStart < dwTimeout)
    {
        ::Sleep(1);
        if (::TryEnterCriticalSection(&m_sect))
            return TRUE;
    }
    return FALSE;
}

BOOL CCriticalSection::Unlock()
{
    ::LeaveCriticalSection(&m_sect);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName,
               LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName)
{
    // The API takes the manual-reset flag before the initial state, the reverse of this
    // constructor. For an event, bInitiallyOwn means initially signalled.
    m_hObject = ::CreateEventA(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
    if (m_hObject == NULL)
        AfxThrowMemoryException();
}

BOOL CEvent::SetEvent()
{
    return ::SetEvent(m_hObject);
}
BOOL CEvent::PulseEvent()
{
    return ::PulseEvent(m_hObject);
}
BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}
// A wait on an event confers no ownership, so there is nothing to give back; success lets a lock
// helper clear its flag.
BOOL CEvent::Unlock()
{
    return TRUE;
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName)
{
    m_hObject = ::CreateMutexA(lpsaAttribute, bInitiallyOwn, lpszName);
    if (m_hObject == NULL)
        AfxThrowMemoryException();
}

BOOL CMutex::Unlock()
{
    // Succeeds only on the thread that owns the mutex, once for each successful wait.
    return ::ReleaseMutex(m_hObject);
}

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCSTR pstrName,
                       LPSECURITY_ATTRIBUTES lpsaAttributes)
    : CSyncObject(pstrName)
{
    m_hObject = ::CreateSemaphoreA(lpsaAttributes, lInitialCount, lMaxCount, pstrName);
    if (m_hObject == NULL)
        AfxThrowMemoryException();
}

BOOL CSemaphore::Unlock()
{
    return Unlock(1, NULL);
}

BOOL CSemaphore::Unlock(LONG lCount, LPLONG lprevCount)
{
    // Fails without changing the count if the release would exceed the maximum given at creation.
    return ::ReleaseSemaphore(m_hObject, lCount, lprevCount);
}

// ---------------------------------------------------------------------------------------------

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject != NULL ? pObject->m_hObject : NULL), m_bAcquired(FALSE)
{
    // The synchronization object isn't owned and must outlive this lock, because the destructor
    // calls Unlock on it.
    ASSERT(pObject != NULL);
    if (bInitialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut)
{
    if (m_pObject == NULL)
        return FALSE;
    // A repeated Lock returns TRUE without waiting again, so a single Unlock always balances it.
    if (!m_bAcquired)
        m_bAcquired = m_pObject->Lock(dwTimeOut);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // The flag stays set when the release fails, so a later call tries again. An unheld lock
    // reports success.
    if (m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lPrevCount)
{
    if (m_bAcquired)
        m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
    return !m_bAcquired;
}

// ---------------------------------------------------------------------------------------------

CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock) : m_dwCount(0)
{
    ASSERT(ppObjects != NULL && dwCount > 0 && dwCount <= kMaxObjects);
    if (ppObjects == NULL)
        dwCount = 0;
    if (dwCount > kMaxObjects)
        dwCount = kMaxObjects;
    for (DWORD i = 0; i < dwCount; ++i)
    {
        ASSERT(ppObjects[i] != NULL && ppObjects[i]->m_hObject != NULL);
        if (ppObjects[i] == NULL || ppObjects[i]->m_hObject == NULL)
            continue; // nothing to wait on (e.g. a critical section)
        // Accepted objects are packed together, and wait results and IsLocked use these packed
        // positions. If the second of three entries is skipped, the third becomes index 1.
        m_ppObjectArray[m_dwCount] = ppObjects[i];
        m_pHandleArray[m_dwCount] = ppObjects[i]->m_hObject;
        m_bLockedArray[m_dwCount] = FALSE;
        ++m_dwCount;
    }
    if (bInitialLock)
        Lock();
}

CMultiLock::~CMultiLock()
{
    Unlock();
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD dwWakeMask)
{
    if (m_dwCount == 0)
        return WAIT_FAILED;
    DWORD dwResult =
        dwWakeMask != 0
            ? ::MsgWaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut,
                                          dwWakeMask)
            : ::WaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut);
    // The count serves as "nothing acquired". It remains for timeouts, failures and the
    // message-arrived result, WAIT_OBJECT_0 plus the count. With three objects, WAIT_ABANDONED_0 +
    // 2 gives index 2.
    DWORD dwIndex = m_dwCount;
    if (dwResult >= WAIT_OBJECT_0 && dwResult < WAIT_OBJECT_0 + m_dwCount)
        dwIndex = dwResult - WAIT_OBJECT_0;
    else if (dwResult >= WAIT_ABANDONED_0 && dwResult < WAIT_ABANDONED_0 + m_dwCount)
        dwIndex = dwResult - WAIT_ABANDONED_0;
    if (dwIndex < m_dwCount)
    {
        // A wait for all acquires every object together; otherwise only the reported one was
        // acquired, and only that one may be released later.
        if (bWaitForAll)
            for (DWORD i = 0; i < m_dwCount; ++i)
                m_bLockedArray[i] = TRUE;
        else
            m_bLockedArray[dwIndex] = TRUE;
    }
    return dwResult;
}

BOOL CMultiLock::Unlock()
{
    BOOL bAll = TRUE;
    for (DWORD i = 0; i < m_dwCount; ++i)
    {
        // Releases just the entries marked as held. One failure doesn't stop the others; it stays
        // marked and makes the result FALSE.
        if (m_bLockedArray[i])
            m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
        if (m_bLockedArray[i])
            bAll = FALSE;
    }
    return bAll;
}

BOOL CMultiLock::Unlock(LONG lCount, LPLONG lPrevCount)
{
    BOOL bAll = TRUE;
    for (DWORD i = 0; i < m_dwCount; ++i)
    {
        // Passes the same count to each held object, which matters for semaphores.
        if (m_bLockedArray[i])
            m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock(lCount, lPrevCount);
        if (m_bLockedArray[i])
            bAll = FALSE;
    }
    return bAll;
}

BOOL CMultiLock::IsLocked(DWORD dwItem)
{
    // The range test comes first, so an index past the stored objects returns FALSE without
    // reading the array.
    return dwItem < m_dwCount && m_bLockedArray[dwItem];
}
