#include "FreeGuard.h"

#include <stdlib.h>

#include <atomic>
#include <new>

namespace
{
// Addresses deleted while armed and not handed out since: an open-addressing set with
// tombstones, in static memory (it must not allocate itself).
const size_t kSlots = size_t(1) << 18;
void* const kTombstone = reinterpret_cast<void*>(1);
void* g_slots[kSlots];
size_t g_used = 0;
std::atomic<bool> g_armed(false);
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
int g_doubles = 0;

struct Lock
{
    Lock()
    {
        while (g_lock.test_and_set(std::memory_order_acquire))
        {
        }
    }
    ~Lock() { g_lock.clear(std::memory_order_release); }
};

size_t SlotOf(void* p)
{
    size_t h = reinterpret_cast<size_t>(p) >> 4;
    return (h * 0x9E3779B97F4A7C15ull) & (kSlots - 1);
}

// The slot holding p, or kSlots.
size_t Find(void* p)
{
    for (size_t i = SlotOf(p), n = 0; n < kSlots && g_slots[i] != nullptr; ++n, i = (i + 1) & (kSlots - 1))
        if (g_slots[i] == p)
            return i;
    return kSlots;
}

void Forget(void* p)
{
    size_t i = Find(p);
    if (i != kSlots)
        g_slots[i] = kTombstone;
}

// false when p was deleted before (and not handed out since).
bool Remember(void* p)
{
    if (Find(p) != kSlots)
        return false;
    if (g_used < kSlots / 2)
    {
        size_t i = SlotOf(p);
        while (g_slots[i] != nullptr && g_slots[i] != kTombstone)
            i = (i + 1) & (kSlots - 1);
        if (g_slots[i] == nullptr)
            ++g_used;
        g_slots[i] = p;
    }
    return true;
}

void* Allocate(size_t n)
{
    void* p = malloc(n ? n : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    if (g_armed.load(std::memory_order_relaxed))
    {
        Lock lock;
        Forget(p);
    }
    return p;
}

void Release(void* p)
{
    if (p == nullptr)
        return;
    if (g_armed.load(std::memory_order_relaxed))
    {
        Lock lock;
        if (!Remember(p))
            ++g_doubles;
        // Kept while armed (a few objects): a second delete then runs its destructor on what
        // the first one left, not on memory handed out again.
        return;
    }
    free(p);
}
} // namespace

namespace freeguard
{
void Arm()
{
    Lock lock;
    for (void*& s : g_slots)
        s = nullptr;
    g_used = 0;
    g_doubles = 0;
    g_armed = true;
}

int Disarm()
{
    Lock lock;
    g_armed = false;
    return g_doubles;
}
} // namespace freeguard

void* operator new(size_t n)
{
    return Allocate(n);
}
void* operator new[](size_t n)
{
    return Allocate(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(n);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(n);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
