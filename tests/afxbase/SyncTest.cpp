// Locks: re-entrancy of critical sections across threads, lock helpers and kernel objects.
#include "AfxTestUtil.h"
#include "afxmt.h"

#include <gtest/gtest.h>

#include <process.h>

namespace
{

// Runs a function on another thread and waits for it (no sleeping, no timing).
template <class F> void RunOnThread(F f)
{
    // _beginthreadex needs a plain __stdcall function. A static member of a local struct supplies
    // one for each F and turns the untyped argument back into the callable.
    struct Thunk
    {
        static unsigned __stdcall Run(void* p)
        {
            (*static_cast<F*>(p))();
            return 0;
        }
    };
    // Passes the address of the parameter f, which lives on this stack. That holds because the
    // function does not return before the thread has ended.
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(NULL, 0, &Thunk::Run, &f, 0, NULL));
    ASSERT_TRUE(h != NULL);
    ::WaitForSingleObject(h, INFINITE);
    ::CloseHandle(h);
}

// Tells whether another thread could take the object right now. The caller's own attempt would
// prove nothing, because an owner may enter critical sections and mutexes again. The lock taken
// for the test is released at the end of the lambda, on the thread that took it.
BOOL TryFromOtherThread(CSyncObject* pObject)
{
    // Stays FALSE if the thread could not be started.
    BOOL bLocked = FALSE;
    RunOnThread(
        [&]
        {
            CSingleLock lock(pObject);
            bLocked = lock.Lock(0);
        });
    return bLocked;
}

TEST(CCriticalSection, ReentrantForOwnerExclusiveForOthers)
{
    CCriticalSection cs;
    {
        CSingleLock outer(&cs, TRUE);
        EXPECT_TRUE(outer.IsLocked());
        {
            CSingleLock inner(&cs);
            EXPECT_TRUE(inner.Lock(0)); // the owner enters again
            // Returns TRUE but must not add a second entry. If it did, the one release by inner
            // would leave the section held, and the attempt after outer.Unlock() would fail.
            EXPECT_TRUE(inner.Lock());  // a held lock is not taken twice
            EXPECT_FALSE(TryFromOtherThread(&cs));
        }
        // The inner lock is gone, the outer one still holds.
        EXPECT_FALSE(TryFromOtherThread(&cs));
        EXPECT_TRUE(outer.Unlock());
        EXPECT_FALSE(outer.IsLocked());
        EXPECT_TRUE(TryFromOtherThread(&cs));
        // Taken again so that the end of the scope has something to release; the check after the
        // block depends on it.
        EXPECT_TRUE(outer.Lock());
    }
    EXPECT_TRUE(TryFromOtherThread(&cs));
}

TEST(CCriticalSection, TimeoutFailsWhileAnotherThreadHolds)
{
    CCriticalSection cs;
    CEvent locked, release;
    // Bundles what the second thread needs. It lives on the test's stack, so the test has to wait
    // for the thread before it returns.
    struct Holder
    {
        CCriticalSection* cs;
        CEvent* locked;
        CEvent* release;
        static unsigned __stdcall Run(void* p)
        {
            Holder* h = static_cast<Holder*>(p);
            CSingleLock lock(h->cs, TRUE);
            // Signalled after the lock is taken, so once the test wakes up the section is
            // certainly held; no sleep is needed.
            h->locked->SetEvent();
            ::WaitForSingleObject(*h->release, INFINITE);
            return 0;
        }
    } holder = {&cs, &locked, &release};
    HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(NULL, 0, &Holder::Run, &holder, 0, NULL));
    ASSERT_TRUE(h != NULL);
    ::WaitForSingleObject(locked, INFINITE);
    EXPECT_FALSE(cs.Lock(0));
    // Must come before the wait for the thread, which holds the section until this event is set.
    // The other order would wait for ever.
    release.SetEvent();
    ::WaitForSingleObject(h, INFINITE);
    ::CloseHandle(h);
    EXPECT_TRUE(cs.Lock(0));
    cs.Unlock();
}

TEST(CCriticalSection, GuardsSharedCounterAcrossThreads)
{
    struct Shared
    {
        CCriticalSection cs;
        int counter = 0;
        static unsigned __stdcall Run(void* p)
        {
            Shared* s = static_cast<Shared*>(p);
            for (int i = 0; i < 20000; ++i)
            {
                CSingleLock lock(&s->cs, TRUE);
                // A second entry by the owner, as nested calls would make it. Both are released at
                // the end of the iteration, and both must be before another thread gets in.
                CSingleLock again(&s->cs, TRUE);
                // Read and write are split to widen the gap between them. Without the lock two
                // threads could both read 5 and both write 6, and the total would fall short.
                int v = s->counter;
                s->counter = v + 1;
            }
            return 0;
        }
    } shared;
    HANDLE threads[8];
    for (HANDLE& t : threads)
        t = reinterpret_cast<HANDLE>(_beginthreadex(NULL, 0, &Shared::Run, &shared, 0, NULL));
    ::WaitForMultipleObjects(8, threads, TRUE, INFINITE);
    for (HANDLE t : threads)
        ::CloseHandle(t);
    // Every increment must survive: 8 threads with 20000 each give 160000.
    EXPECT_EQ(8 * 20000, shared.counter);
}

TEST(KernelSyncObjects, EventMutexSemaphore)
{
    CEvent autoReset;
    EXPECT_FALSE(autoReset.Lock(0));
    autoReset.SetEvent();
    // A successful wait on an auto-reset event also resets it, so the next attempt fails.
    EXPECT_TRUE(autoReset.Lock(0));
    EXPECT_FALSE(autoReset.Lock(0)); // consumed

    // Starts signalled and is manual-reset: waits leave it signalled until ResetEvent.
    CEvent manual(TRUE, TRUE);
    EXPECT_TRUE(manual.Lock(0));
    EXPECT_TRUE(manual.Lock(0));
    manual.ResetEvent();
    EXPECT_FALSE(manual.Lock(0));

    CMutex mutex;
    {
        CSingleLock lock(&mutex, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        // Asked from another thread because the owner of a mutex would succeed again.
        EXPECT_FALSE(TryFromOtherThread(&mutex));
    }
    EXPECT_TRUE(TryFromOtherThread(&mutex));

    // Two free places of at most two, so the third attempt without waiting fails.
    CSemaphore sem(2, 2);
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_FALSE(sem.Lock(0));
    LONG prev = -1;
    // Gives both places back at once. prev receives the count before the release, 0, as both were
    // taken.
    EXPECT_TRUE(sem.Unlock(2, &prev));
    EXPECT_EQ(0, prev);
    EXPECT_TRUE(sem.Lock(0));
    sem.Unlock();
}

TEST(CMultiLock, WaitsForAnyOrAll)
{
    // Both start unsignalled and are manual-reset, so the signal set on b is still there for the
    // later wait for both.
    CEvent a(FALSE, TRUE), b(FALSE, TRUE);
    CSyncObject* objects[] = {&a, &b};
    CMultiLock lock(objects, 2);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), lock.Lock(0, FALSE));
    b.SetEvent();
    // When waiting for any, the result carries the index of the object that ended the wait: b is
    // at index 1.
    EXPECT_EQ(WAIT_OBJECT_0 + 1, lock.Lock(0, FALSE));
    EXPECT_TRUE(lock.IsLocked(1));
    EXPECT_FALSE(lock.IsLocked(0));
    // b alone is not enough when waiting for all, so this times out until a is set as well.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), lock.Lock(0, TRUE));
    a.SetEvent();
    EXPECT_EQ(WAIT_OBJECT_0, lock.Lock(0, TRUE));
    EXPECT_TRUE(lock.IsLocked(0));
    // An index beyond the two objects answers FALSE.
    EXPECT_FALSE(lock.IsLocked(5));
    EXPECT_TRUE(lock.Unlock());
}

} // namespace
