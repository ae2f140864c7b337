// The table's one animation table: a fixed array of 256 entries kept sorted by depth.
//
// Everything that moves on the table is an AnimEntry owned by an object that implements
// CAnimCallback. The table never owns or frees a callback: it keeps each entry's timing, frame
// counter and state, advances the counters by elapsed time (Tick, on the animation thread) and
// reports what happened through NotifyAnimEntry. The owner keeps the entry's id, reacts to the
// events it asked for (eventMask) and draws the entry when the table view asks (OnAnimDraw).
//
// Threads and locks: every operation takes the recursive table lock for its whole run; Tick
// holds it across every callback it makes, so callbacks run on the animation thread with the
// table locked and may call back into the table. The same lock guards every repaint of the
// table and the theme's shared memory device context. Pointers into the table are valid only
// while the lock is held and nothing is added or removed.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <mutex>

class CAnimCallback;

// Entry states.
enum
{
    ANIM_IDLE = 0,    // added, not started: not ticked, not drawn
    ANIM_RUNNING = 1, // ticked and drawn
    ANIM_PAUSED = 2,  // drawn
    ANIM_STOPPED = 3, // held, normally on its last frame: drawn
};

// Event codes, one bit each so that eventMask can select them.
enum
{
    ANIM_EVENT_START = 1,
    ANIM_EVENT_PAUSE = 2,
    ANIM_EVENT_STOP = 4,
    ANIM_EVENT_REMOVE = 8, // the callback receives a copy: the entry has left the table
    ANIM_EVENT_LOOP = 16,
    ANIM_EVENT_FRAME = 32,
};

// End modes.
enum
{
    ANIM_END_HOLD = 1,
    ANIM_END_REMOVE = 2, // any value other than 1 and 3 removes
    ANIM_END_LOOP = 3,
};

// Entry kinds whose owners this folder knows.
enum
{
    ANIM_KIND_RAISE = 1,
    ANIM_KIND_SORT = 2,
    ANIM_KIND_SLIDE = 3,
    ANIM_KIND_FLY_WINDSET = 10,
    ANIM_KIND_FLY_FLOWER = 11,
    ANIM_KIND_FLY_DISCARD = 12,
    ANIM_KIND_FLY_DRAW = 13,
    ANIM_KIND_SHOW = 14,
    ANIM_KIND_FLY_HUN = 15,
    ANIM_KIND_WALL_SHUFFLE = 21,
    ANIM_KIND_WALL_PUSH = 22,
    ANIM_KIND_SPRITE = 31,
    ANIM_KIND_REARRANGE = 41,
    ANIM_KIND_LAYOUT_AFTER_DRAW = 53,
};

const DWORD ANIM_ALL = 0xFFFFFFFFu; // every entry, for Start, SetState and Remove
const int ANIM_TABLE_SIZE = 256;
const DWORD ANIM_FIRST_ID = 2;

struct AnimEntry
{
    // Given by the caller of Add.
    int32_t x; // position, or a distance where the owner's kind says so
    int32_t y;
    int32_t z;         // depth: the table is sorted by descending z; the smallest z is drawn on top
    uint32_t interval; // milliseconds per frame
    uint32_t frameCount; // the frame counter runs from 0 to frameCount
    int32_t endMode;     // ANIM_END_*
    int32_t kind;        // chosen by the owner
    int32_t extra;       // the owner's data
    uint32_t eventMask;  // events delivered to the callback
    CAnimCallback* callback;
    // Kept by the table.
    uint32_t id;
    uint32_t frame;
    uint32_t elapsed; // milliseconds towards the next frame
    int32_t state;    // ANIM_IDLE ..
    int32_t lastEvent;
};

class CAnimCallback
{
public:
    // Called when the entry's callback is set and its mask has the code's bit.
    virtual void OnAnimEvent(int code, AnimEntry* entry) = 0;
    // Draws the entry (any state but idle), on the animation thread under the table lock.
    virtual void OnAnimDraw(HDC hdc, AnimEntry* entry) = 0;

protected:
    ~CAnimCallback() {}
};

// The frame's adjustment of a request before it is added: kinds 12 and 13 over a short
// distance (x and y both strictly between -150 and 150) take half the frames, rounded up;
// with animations switched off every kind takes one frame.
void AdjustAnimRequest(AnimEntry* request, BOOL animate);

class CAnimTable
{
public:
    CAnimTable();
    virtual ~CAnimTable();

    // Copies fields 0-9 of the request into a new idle entry and returns its id; 0 when the
    // table is full.
    DWORD Add(const AnimEntry* request);
    // (Re)starts an entry from frame 0 (event 1); ANIM_ALL starts every entry. Returns the
    // number of entries started.
    int Start(DWORD id);
    // State 1 (event 32), 2 (event 2) or 3 (event 4); anything else returns 0.
    int SetState(DWORD id, int state);
    int Stop(DWORD id) { return SetState(id, ANIM_STOPPED); }
    int Pause(DWORD id) { return SetState(id, ANIM_PAUSED); }
    int Run(DWORD id) { return SetState(id, ANIM_RUNNING); }
    // Takes the entry out and raises event 8 with a copy; ANIM_ALL empties the table.
    void Remove(DWORD id);
    // Removes every entry whose kind is not among the n kinds, last entry first.
    void RemoveAllExcept(const int* kinds, int n);
    // Clears the callback of every entry that calls back this object (an owner going away).
    void DetachCallback(CAnimCallback* callback);
    AnimEntry* Find(DWORD id);
    AnimEntry* GetAt(int index);
    int GetCount();
    // Advances the running entries by ms; returns the number whose frame advanced.
    int Tick(DWORD ms);

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }
    std::recursive_mutex& GetLock() { return m_lock; }

    static void NotifyAnimEntry(int code, AnimEntry* entry);

protected:
    // Moves the id counter (tests reach the end of the id range with it).
    void SetLastId(DWORD id) { m_lastId = id; }

private:
    int IndexOf(DWORD id) const;
    void TakeOut(int index, AnimEntry* copy);

    AnimEntry m_entries[ANIM_TABLE_SIZE];
    int m_count;
    DWORD m_lastId;
    const DWORD m_firstId;
    std::recursive_mutex m_lock;

    CAnimTable(const CAnimTable&) = delete;
    CAnimTable& operator=(const CAnimTable&) = delete;
};

// Holds a table's lock for one scope.
class CAnimTableLock
{
public:
    explicit CAnimTableLock(CAnimTable* table) : m_table(table)
    {
        if (m_table)
            m_table->Lock();
    }
    ~CAnimTableLock()
    {
        if (m_table)
            m_table->Unlock();
    }

private:
    CAnimTable* m_table;
    CAnimTableLock(const CAnimTableLock&) = delete;
    CAnimTableLock& operator=(const CAnimTableLock&) = delete;
};
