// The animation table: ids, capacity, depth order, ticking, end modes and removal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "table/AnimTable.h"

namespace
{

// Records every delivered event as "code:id:frame".
struct EventLog : CAnimCallback
{
    // Entries are formatted when the event arrives, so they keep the frame of that moment even if
    // the entry moves on or is removed later.
    std::vector<std::string> events;
    // Optional hook that runs after the event is logged, still inside the table's callback. Cases
    // use it to inspect or change the table in the middle of a tick or a removal.
    std::function<void(int, AnimEntry*)> also;
    void OnAnimEvent(int code, AnimEntry* e) override
    {
        events.push_back(std::to_string(code) + ":" + std::to_string(e->id) + ":" +
                         std::to_string(e->frame));
        if (also)
            also(code, e);
    }
    void OnAnimDraw(HDC, AnimEntry*) override {}
};

// Fields not set here start at zero, and the id comes from Add. The default mask 0xFF lets through
// every event code these cases expect (2, 4, 8, 16 and 32). Many cases pass the end mode as a
// plain 2, which is ANIM_END_REMOVE.
AnimEntry Request(int z, unsigned interval, unsigned frames, int endMode, CAnimCallback* cb,
                  unsigned mask = 0xFF, int kind = 0)
{
    AnimEntry e = {};
    e.z = z;
    e.interval = interval;
    e.frameCount = frames;
    e.endMode = endMode;
    e.kind = kind;
    e.eventMask = mask;
    e.callback = cb;
    return e;
}

// Lists z in index order, which is also the drawing order: the largest z comes first and is drawn
// first.
std::vector<int> Depths(CAnimTable& t)
{
    std::vector<int> z;
    for (int i = 0; i < t.GetCount(); ++i)
        z.push_back(t.GetAt(i)->z);
    return z;
}

// Each case builds a table, acts on it and checks what it promises.
struct Case
{
    const char* name;
    // Each run gets a new table and an empty log, so the first entry added has id 2. The expected
    // event strings rely on that.
    std::function<void(CAnimTable&, EventLog&)> run;
};

TEST(AnimTable, EdgeCases)
{
    const Case cases[] = {
        {"the first id is 2 and ids wrap from 0xFFFFFFFE back to 2",
         [](CAnimTable& t, EventLog& log)
         {
             AnimEntry r = Request(0, 10, 1, 2, &log);
             EXPECT_EQ(2u, t.Add(&r));
             EXPECT_EQ(3u, t.Add(&r));
             // The counter near the end of its range (no 4 billion adds in a test).
             struct Probe : CAnimTable
             {
                 using CAnimTable::SetLastId;
             } nearEnd;
             // SetLastId sets the last id handed out. After 0xFFFFFFFD comes 0xFFFFFFFE, then 2:
             // the counter skips 0xFFFFFFFF, which as -1 means all entries, as well as 0 and 1,
             // which are never ids.
             nearEnd.SetLastId(0xFFFFFFFDu);
             EXPECT_EQ(0xFFFFFFFEu, nearEnd.Add(&r));
             EXPECT_EQ(2u, nearEnd.Add(&r));
             EXPECT_EQ(3u, nearEnd.Add(&r));
         }},
        {"the 257th add returns 0 and leaves the 256 entries untouched",
         [](CAnimTable& t, EventLog& log)
         {
             for (int i = 0; i < 256; ++i)
             {
                 AnimEntry r = Request(i, 10, 1, 2, &log);
                 ASSERT_NE(0u, t.Add(&r));
             }
             // With z 1000 this entry would land at index 0 if it were inserted, so finding 255
             // there shows that the refused add shifted nothing.
             AnimEntry extra = Request(1000, 10, 1, 2, &log);
             EXPECT_EQ(0u, t.Add(&extra));
             EXPECT_EQ(256, t.GetCount());
             EXPECT_EQ(255, t.GetAt(0)->z);
             EXPECT_EQ(0, t.GetAt(255)->z);
             EXPECT_TRUE(log.events.empty());
         }},
        {"z 10, 64 and 0 give the order 64, 10, 0 (the z 0 entry is drawn last, on top)",
         [](CAnimTable& t, EventLog& log)
         {
             for (int z : {10, 64, 0})
             {
                 AnimEntry r = Request(z, 10, 1, 2, &log);
                 t.Add(&r);
             }
             EXPECT_EQ((std::vector<int>{64, 10, 0}), Depths(t));
         }},
        {"a late tick of 350 ms at 100 ms a frame advances 3 frames, keeps 50 ms, one event 32",
         [](CAnimTable& t, EventLog& log)
         {
             AnimEntry r = Request(0, 100, 5, 2, &log);
             DWORD id = t.Add(&r);
             t.Start(id);
             // Drops whatever adding and starting have logged, so that the comparison below covers
             // the tick alone.
             log.events.clear();
             // The result counts the entries that advanced, not the frames: 350 ms at 100 ms makes
             // three frames with 50 ms left over, yet Tick answers 1. The three frames share one
             // event that carries the final frame.
             EXPECT_EQ(1, t.Tick(350));
             AnimEntry* e = t.Find(id);
             EXPECT_EQ(3u, e->frame);
             EXPECT_EQ(50u, e->elapsed);
             EXPECT_EQ((std::vector<std::string>{"32:2:3"}), log.events);
             EXPECT_EQ(0, t.Tick(49)); // 99 ms: no frame yet
             EXPECT_EQ(1, t.Tick(1));
             EXPECT_EQ(4u, e->frame);
         }},
        {"end mode 1: event 32 on the last frame, then 4; stopped, still in the table",
         [](CAnimTable& t, EventLog& log)
         {
             AnimEntry r = Request(0, 10, 2, ANIM_END_HOLD, &log);
             DWORD id = t.Add(&r);
             t.Start(id);
             log.events.clear();
             // 100 ms would be enough for ten frames, but the entry stops at its frame count of 2.
             t.Tick(100);
             EXPECT_EQ((std::vector<std::string>{"32:2:2", "4:2:2"}), log.events);
             ASSERT_NE(nullptr, t.Find(id));
             EXPECT_EQ(ANIM_STOPPED, t.Find(id)->state);
             EXPECT_EQ(0, t.Tick(100)); // held: no longer ticked
         }},
        {"end mode 2: event 8 with a copy at the last frame; the next entry ticks in the same pass",
         [](CAnimTable& t, EventLog& log)
         {
             // The larger z puts this entry at index 0. When it ends and is removed, the second
             // one slides into its place, and a loop that then simply moved to the next index
             // would skip it.
             AnimEntry first = Request(5, 10, 1, ANIM_END_REMOVE, &log);
             AnimEntry second = Request(1, 10, 3, ANIM_END_REMOVE, &log);
             DWORD a = t.Add(&first), b = t.Add(&second);
             t.Start(ANIM_ALL);
             log.events.clear();
             AnimEntry copy = {};
             log.also = [&](int code, AnimEntry* e)
             {
                 if (code == ANIM_EVENT_REMOVE)
                 {
                     // By now the entry has left the table, so its data is copied here for the
                     // checks after the tick.
                     copy = *e;
                     EXPECT_EQ(nullptr, t.Find(e->id)); // already out of the table
                 }
             };
             EXPECT_EQ(2, t.Tick(10));
             EXPECT_EQ((std::vector<std::string>{"32:2:1", "8:2:1", "32:3:1"}), log.events);
             EXPECT_EQ(a, copy.id);
             EXPECT_EQ(copy.frameCount, copy.frame);
             EXPECT_EQ(1, t.GetCount());
             EXPECT_EQ(b, t.GetAt(0)->id);
         }},
        {"end mode 3 loops back to frame 0 with event 16",
         [](CAnimTable& t, EventLog& log)
         {
             AnimEntry r = Request(0, 10, 2, ANIM_END_LOOP, &log);
             DWORD id = t.Add(&r);
             t.Start(id);
             log.events.clear();
             // Two frames use 20 of the 25 ms and reach the end. Looping resets the frame but
             // keeps the remaining 5 ms, so the animation's timing does not drift.
             t.Tick(25);
             EXPECT_EQ((std::vector<std::string>{"32:2:2", "16:2:0"}), log.events);
             EXPECT_EQ(ANIM_RUNNING, t.Find(id)->state);
             EXPECT_EQ(5u, t.Find(id)->elapsed);
         }},
        {"frame count 0 ends on the first step; interval 0 does not hang the tick",
         [](CAnimTable& t, EventLog& log)
         {
             AnimEntry r = Request(0, 0, 0, ANIM_END_REMOVE, &log);
             t.Start(t.Add(&r));
             log.events.clear();
             // The largest possible time step with interval 0 is the worst case: a loop that
             // subtracts the interval until the time is used up would never finish. The frame
             // stays 0 in both events because the frame count is 0.
             EXPECT_EQ(1, t.Tick(0xFFFFFFFFu));
             EXPECT_EQ((std::vector<std::string>{"32:2:0", "8:2:0"}), log.events);
         }},
        {"Remove(-1) raises event 8 once per entry, in table order, each still in place",
         [](CAnimTable& t, EventLog& log)
         {
             for (int z : {1, 3, 2})
             {
                 AnimEntry r = Request(z, 10, 1, 2, &log);
                 t.Add(&r);
             }
             std::vector<int> order;
             log.also = [&](int, AnimEntry* e)
             {
                 order.push_back(e->z);
                 // Here the callback still finds the entry in the table, unlike the removal at the
                 // end of an animation, where Find already answers null.
                 EXPECT_EQ(e, t.Find(e->id)); // not yet removed
             };
             t.Remove(ANIM_ALL);
             EXPECT_EQ((std::vector<int>{3, 2, 1}), order);
             EXPECT_EQ(0, t.GetCount());
         }},
        {"Start of ids 1 and 0 and of an absent id returns 0; Remove of an absent id does nothing",
         [](CAnimTable& t, EventLog& log)
         {
             AnimEntry r = Request(0, 10, 1, 2, &log);
             t.Add(&r);
             // 1 and 0 are never handed out as ids, and 99 is simply not in use; the only live id
             // is 2.
             EXPECT_EQ(0, t.Start(1));
             EXPECT_EQ(0, t.Start(0));
             EXPECT_EQ(0, t.Start(99));
             EXPECT_EQ(1, t.Start(2));
             t.Remove(99);
             EXPECT_EQ(1, t.GetCount());
         }},
        {"SetState: 1 raises 32, 2 raises 2, 3 raises 4; other states change nothing",
         [](CAnimTable& t, EventLog& log)
         {
             AnimEntry r = Request(0, 10, 5, 2, &log);
             DWORD id = t.Add(&r);
             EXPECT_EQ(1, t.Pause(id));
             EXPECT_EQ(1, t.Stop(id));
             EXPECT_EQ(1, t.Run(id));
             EXPECT_EQ(0, t.SetState(id, 0));
             EXPECT_EQ(0, t.SetState(id, 4));
             EXPECT_EQ(0, t.Stop(77));
             // The event codes differ from the state numbers: pausing gives 2, stopping 4 and
             // running 32. The three refused calls leave no trace in the log.
             EXPECT_EQ((std::vector<std::string>{"2:2:0", "4:2:0", "32:2:0"}), log.events);
             EXPECT_EQ(ANIM_RUNNING, t.Find(id)->state);
         }},
        {"a code outside the mask, or no callback, is still kept as the last event",
         [](CAnimTable& t, EventLog& log)
         {
             // The mask admits only the removal code 8, so the frame event 32 is recorded in
             // lastEvent but not delivered.
             AnimEntry masked = Request(0, 10, 5, 2, &log, ANIM_EVENT_REMOVE);
             AnimEntry orphan = Request(0, 10, 5, 2, nullptr);
             DWORD a = t.Add(&masked), b = t.Add(&orphan);
             t.Start(ANIM_ALL);
             t.Tick(10);
             EXPECT_TRUE(log.events.empty());
             EXPECT_EQ(ANIM_EVENT_FRAME, t.Find(a)->lastEvent);
             EXPECT_EQ(ANIM_EVENT_FRAME, t.Find(b)->lastEvent);
         }},
        {"RemoveAllExcept keeps the listed kinds and removes the rest, last first",
         [](CAnimTable& t, EventLog& log)
         {
             // The ids are 2, 3, 4 and 5. All share z 0 and entries of equal depth keep the order
             // in which they were added, so removal from the end meets id 4 (kind 2) before id 2
             // (kind 1).
             for (int kind : {1, 61, 2, 61})
             {
                 AnimEntry r = Request(0, 10, 1, 2, &log, 0xFF, kind);
                 t.Add(&r);
             }
             const int keep[] = {61};
             t.RemoveAllExcept(keep, 1);
             EXPECT_EQ((std::vector<std::string>{"8:4:0", "8:2:0"}), log.events);
             ASSERT_EQ(2, t.GetCount());
             EXPECT_EQ(61, t.GetAt(0)->kind);
             EXPECT_EQ(61, t.GetAt(1)->kind);
         }},
        {"a callback may remove another entry and add one inside the tick",
         [](CAnimTable& t, EventLog& log)
         {
             AnimEntry first = Request(9, 10, 3, 2, &log);
             AnimEntry second = Request(5, 10, 3, 2, &log);
             DWORD a = t.Add(&first), b = t.Add(&second);
             t.Start(ANIM_ALL);
             log.also = [&](int code, AnimEntry* e)
             {
                 // The check on the frame code also keeps the hook from repeating itself:
                 // Remove(b) below raises event 8, which enters this callback again.
                 if (code == ANIM_EVENT_FRAME && e->id == a)
                 {
                     AnimEntry deeper = Request(50, 10, 3, 2, nullptr);
                     // The new entry sorts to index 0 and pushes entry a to index 1 while the tick
                     // is still at work on it. The tick must not advance a a second time, which
                     // the expected frame of 1 checks.
                     t.Add(&deeper); // moves entry a one place down
                     t.Remove(b);
                 }
             };
             log.events.clear();
             t.Tick(10);
             EXPECT_EQ(2, t.GetCount());
             EXPECT_EQ(1u, t.Find(a)->frame);
             EXPECT_EQ(nullptr, t.Find(b));
         }},
    };
    // A failed ASSERT inside a case only leaves that case's lambda, so the remaining cases still
    // run; the trace names the one that failed.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAnimTable table;
        EventLog log;
        c.run(table, log);
    }
}

TEST(AnimTable, AdjustRequestHalvesShortFlightsAndObeysTheAnimationSwitch)
{
    struct Row
    {
        int kind, x, y;
        unsigned frames;
        BOOL animate;
        unsigned expected;
    };
    // Kinds 12 and 13 are halved only when x and y both lie strictly within 150 of zero: 149 and
    // -149 turn 10 frames into 5, while 150 or -150 on one axis keeps 10. Odd counts round up, 9
    // to 5. With animation off the result is 1, whatever the kind or distance.
    const Row rows[] = {
        {12, 149, -149, 10, TRUE, 5}, {13, 0, 0, 9, TRUE, 5},  {12, 150, 0, 10, TRUE, 10},
        {13, 0, -150, 10, TRUE, 10},  {3, 0, 0, 10, TRUE, 10}, {12, 0, 0, 10, FALSE, 1},
        {1, 500, 0, 7, FALSE, 1},
    };
    for (const Row& row : rows)
    {
        AnimEntry e = {};
        e.kind = row.kind;
        e.x = row.x;
        e.y = row.y;
        e.frameCount = row.frames;
        AdjustAnimRequest(&e, row.animate);
        EXPECT_EQ(row.expected, e.frameCount) << row.kind << " " << row.x << "," << row.y;
    }
}

} // namespace
