/*
 * Stores animation entries by value in a depth-sorted array and turns elapsed milliseconds into
 * frame steps and events. An entry is added idle, begins to count when Start sets it running, and
 * is moved on by Tick until its end mode loops, holds or removes it. Callbacks run in the middle
 * of these operations with the recursive lock held and may change the array, so the loops check
 * the count again and look entries up by id instead of trusting an index or pointer.
 */
#include "table/AnimTable.h"

#include <string.h>

void AdjustAnimRequest(AnimEntry* request, BOOL animate)
{
    if (!request)
        return;
    // Both distances must be short. Adding 1 before the division rounds up, so 15 frames become 8
    // and a single frame stays 1.
    if ((request->kind == ANIM_KIND_FLY_DISCARD || request->kind == ANIM_KIND_FLY_DRAW) &&
        request->x > -150 && request->x < 150 && request->y > -150 && request->y < 150)
        request->frameCount = (request->frameCount + 1) / 2;
    if (!animate)
        request->frameCount = 1;
}

CAnimTable::CAnimTable() : m_count(0), m_lastId(1), m_firstId(ANIM_FIRST_ID)
{
    memset(m_entries, 0, sizeof(m_entries));
}

CAnimTable::~CAnimTable()
{
}

void CAnimTable::NotifyAnimEntry(int code, AnimEntry* entry)
{
    // Recorded even when the callback is absent or its mask leaves the event out.
    entry->lastEvent = code;
    if (entry->callback && (entry->eventMask & (uint32_t)code) != 0)
        entry->callback->OnAnimEvent(code, entry);
}

int CAnimTable::IndexOf(DWORD id) const
{
    for (int i = 0; i < m_count; ++i)
    {
        if (m_entries[i].id == id)
            return i;
    }
    return -1;
}

// Closes the gap with a block move, which keeps the depth order. The index must be valid, and the
// copy is taken first because the move overwrites the slot: with 5 entries and index 1, the last 3
// move down by one.
void CAnimTable::TakeOut(int index, AnimEntry* copy)
{
    *copy = m_entries[index];
    memmove(&m_entries[index], &m_entries[index + 1],
            sizeof(AnimEntry) * (size_t)(m_count - index - 1));
    --m_count;
}

DWORD CAnimTable::Add(const AnimEntry* request)
{
    if (!request)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_count >= ANIM_TABLE_SIZE)
        return 0;
    // Ids count upwards and skip the values with a meaning of their own: 0 reports a failed Add
    // and 0xFFFFFFFF is ANIM_ALL. After 0xFFFFFFFE the next id is therefore m_firstId again.
    DWORD id = m_lastId + 1;
    if (id == 0xFFFFFFFFu || id < m_firstId)
        id = m_firstId;
    m_lastId = id;

    AnimEntry entry;
    // Zeroing also sets the table's own fields: frame 0, no elapsed time and state ANIM_IDLE, so
    // Tick passes the entry over until it is started.
    memset(&entry, 0, sizeof(entry));
    entry.x = request->x;
    entry.y = request->y;
    entry.z = request->z;
    entry.interval = request->interval;
    entry.frameCount = request->frameCount;
    entry.endMode = request->endMode;
    entry.kind = request->kind;
    entry.extra = request->extra;
    entry.eventMask = request->eventMask;
    entry.callback = request->callback;
    entry.id = id;

    // The table is always sorted by descending z: insert after the last entry that is not
    // shallower, which is the sort's result with one block move.
    int at = m_count;
    // Equal depths keep their order of arrival. Adding z 5 to 9, 5, 5, 1 stops at index 3, behind
    // both fives.
    while (at > 0 && m_entries[at - 1].z < entry.z)
        --at;
    memmove(&m_entries[at + 1], &m_entries[at], sizeof(AnimEntry) * (size_t)(m_count - at));
    m_entries[at] = entry;
    ++m_count;
    return id;
}

int CAnimTable::Start(DWORD id)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (id == ANIM_ALL)
    {
        int n = m_count;
        // Both bounds are needed: n leaves out entries that callbacks append during the loop, and
        // m_count stops it early when they remove some. The return value is the count from before
        // the loop.
        for (int i = 0; i < n && i < m_count; ++i)
        {
            AnimEntry* e = &m_entries[i];
            e->frame = 0;
            e->elapsed = 0;
            e->state = ANIM_RUNNING;
            NotifyAnimEntry(ANIM_EVENT_START, e);
        }
        return n;
    }
    // Ids below the first one are not handed out, so the 0 of a failed Add ends here without a
    // search.
    if (id < m_firstId)
        return 0;
    int i = IndexOf(id);
    if (i < 0)
        return 0;
    AnimEntry* e = &m_entries[i];
    e->frame = 0;
    e->elapsed = 0;
    e->state = ANIM_RUNNING;
    NotifyAnimEntry(ANIM_EVENT_START, e);
    return 1;
}

// Leaves frame and elapsed alone, so setting a paused entry to running resumes it where it stood,
// whereas Start goes back to frame 0.
int CAnimTable::SetState(DWORD id, int state)
{
    int code;
    switch (state)
    {
    case ANIM_RUNNING: code = ANIM_EVENT_FRAME; break;
    case ANIM_PAUSED: code = ANIM_EVENT_PAUSE; break;
    case ANIM_STOPPED: code = ANIM_EVENT_STOP; break;
    default: return 0;
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (id == ANIM_ALL)
    {
        int n = m_count;
        for (int i = 0; i < n && i < m_count; ++i)
        {
            m_entries[i].state = state;
            NotifyAnimEntry(code, &m_entries[i]);
        }
        return n;
    }
    int i = IndexOf(id);
    if (i < 0)
        return 0;
    m_entries[i].state = state;
    NotifyAnimEntry(code, &m_entries[i]);
    return 1;
}

void CAnimTable::Remove(DWORD id)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (id == ANIM_ALL)
    {
        // Each entry hears of its removal while it is still in place; then the table empties.
        int n = m_count;
        for (int i = 0; i < n && i < m_count; ++i)
            NotifyAnimEntry(ANIM_EVENT_REMOVE, &m_entries[i]);
        m_count = 0;
        return;
    }
    int i = IndexOf(id);
    if (i < 0)
        return;
    AnimEntry copy;
    // The entry leaves the table before its owner hears of it, so the callback can add or remove
    // entries without disturbing the copy it was given.
    TakeOut(i, &copy);
    NotifyAnimEntry(ANIM_EVENT_REMOVE, &copy);
}

void CAnimTable::RemoveAllExcept(const int* kinds, int n)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Going backwards, taking out an entry shifts only those already checked. With kinds NULL or n
    // 0 nothing is kept.
    for (int i = m_count - 1; i >= 0; --i)
    {
        if (i >= m_count)
            continue; // a callback removed entries behind us
        bool keep = false;
        for (int k = 0; kinds && k < n; ++k)
        {
            if (m_entries[i].kind == kinds[k])
            {
                keep = true;
                break;
            }
        }
        if (keep)
            continue;
        AnimEntry copy;
        TakeOut(i, &copy);
        NotifyAnimEntry(ANIM_EVENT_REMOVE, &copy);
    }
}

// The entries stay in the table and keep their timing; they merely stop reporting, so an owner can
// go away without its REMOVE events being raised.
void CAnimTable::DetachCallback(CAnimCallback* callback)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (int i = 0; i < m_count; ++i)
    {
        if (m_entries[i].callback == callback)
            m_entries[i].callback = nullptr;
    }
}

AnimEntry* CAnimTable::Find(DWORD id)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    int i = IndexOf(id);
    return i < 0 ? nullptr : &m_entries[i];
}

AnimEntry* CAnimTable::GetAt(int index)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return (index >= 0 && index < m_count) ? &m_entries[index] : nullptr;
}

int CAnimTable::GetCount()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_count;
}

// Gives each running entry the elapsed time and handles the end of its run. The index moves on
// only when the entry stays in the table, since a removal brings the next entry into the same
// slot.
int CAnimTable::Tick(DWORD ms)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    int advanced = 0;
    int i = 0;
    while (i < m_count)
    {
        AnimEntry* e = &m_entries[i];
        if (e->state != ANIM_RUNNING)
        {
            ++i;
            continue;
        }
        // The sum is formed in 64 bits, so a large remainder plus a long tick cannot wrap.
        uint64_t elapsed = (uint64_t)e->elapsed + ms;
        // An interval of 0 counts as 1 ms, so a tick always ends.
        uint64_t interval = e->interval ? e->interval : 1;
        if (elapsed < interval)
        {
            e->elapsed = (uint32_t)elapsed;
            ++i;
            continue;
        }
        ++advanced;
        // A late tick can cover several frames but raises one FRAME event. With interval 40, 30 ms
        // saved and a tick of 100, the 130 ms give 3 frames and leave 10 ms for the next tick.
        uint64_t frame = (uint64_t)e->frame + elapsed / interval;
        e->elapsed = (uint32_t)(elapsed % interval);
        // Clamping makes the end test below an exact comparison; whole frames beyond the end are
        // dropped.
        e->frame = frame > e->frameCount ? e->frameCount : (uint32_t)frame;

        // Callbacks may add or remove entries: find this one again after each of them.
        DWORD id = e->id;
        NotifyAnimEntry(ANIM_EVENT_FRAME, e);
        // The old slot is tried first, and the search runs only when the callback has moved
        // things.
        int at = (i < m_count && m_entries[i].id == id) ? i : IndexOf(id);
        if (at < 0)
            continue; // removed by its callback: index i now holds the next entry
        i = at;
        e = &m_entries[i];
        if (e->frame != e->frameCount)
        {
            ++i;
            continue;
        }
        if (e->endMode == ANIM_END_LOOP)
        {
            // The owner has already seen frame == frameCount in the FRAME event; the LOOP event
            // comes with the counter back at 0.
            e->frame = 0;
            NotifyAnimEntry(ANIM_EVENT_LOOP, e);
            ++i;
        }
        else if (e->endMode == ANIM_END_HOLD)
        {
            // Set before the event, so a callback that starts the entry again from its STOP event
            // leaves it running.
            e->state = ANIM_STOPPED;
            NotifyAnimEntry(ANIM_EVENT_STOP, e);
            ++i;
        }
        else
        {
            AnimEntry copy;
            TakeOut(i, &copy);
            NotifyAnimEntry(ANIM_EVENT_REMOVE, &copy);
            // index i now holds the following entry (unless the callback moved things)
        }
    }
    return advanced;
}
