// The animation engine and the back buffer: which layers each dirty flag redraws, the layer
// caches, the passes of the animation thread, the thread's start and stop, sizes and Present.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/Tick.h"
#include "table/AnimTable.h"
#include "table/BackBuffer.h"

namespace
{

const COLORREF kBack = RGB(200, 0, 0);
const COLORREF kMiddle = RGB(0, 200, 0);
const COLORREF kAnim = RGB(0, 0, 200);

DWORD g_now = 1000;
DWORD FakeTick()
{
    return g_now;
}

void Fill(HDC hdc, int l, int t, int r, int b, COLORREF c)
{
    RECT rc = {l, t, r, b};
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(hdc, &rc, brush);
    DeleteObject(brush);
}

// Records which layers were drawn; each layer paints its own patch so that the caches can be
// checked by pixel: the background fills everything, the middle layer a square at (10, 10),
// each entry a square at its (x, y).
struct RecordingSurface : CBackBuffer
{
    std::string drawn;
    int resizes = 0;
    void DrawBackground(HDC hdc, const RECT* view, const RECT*) override
    {
        drawn += "B";
        Fill(hdc, view->left, view->top, view->right, view->bottom, kBack);
    }
    void DrawMiddle(HDC hdc, const RECT*, const RECT*) override
    {
        drawn += "M";
        Fill(hdc, 10, 10, 20, 20, kMiddle);
    }
    void DrawAnimItem(HDC hdc, const RECT*, AnimEntry* e) override
    {
        drawn += "A" + std::to_string(e->id);
        Fill(hdc, e->x, e->y, e->x + 5, e->y + 5, kAnim);
    }
    void Resize(int w, int h) override
    {
        ++resizes;
        CBackBuffer::Resize(w, h);
    }
    std::string Take()
    {
        std::string d = drawn;
        drawn.clear();
        return d;
    }
    COLORREF Front(int x, int y) { return GetPixel(GetFrontDC(), x, y); }
};

struct Surface : ::testing::Test
{
    RecordingSurface surface;
    CAnimTable table;
    HDC probe = NULL;
    HBITMAP probeBitmap = NULL;
    HGDIOBJ probeOld = NULL;
    HDC screen = NULL;
    HMONITOR dummy = NULL;

    void SetUp() override
    {
        g_now = 1000;
        SetTickSource(FakeTick);
    }
    void TearDown() override
    {
        surface.Destroy();
        SetTickSource(NULL);
    }
    // A surface without the thread, so each pass is driven by the test.
    void Make(DWORD style, int w = 64, int h = 48)
    {
        AnimEngineParams p = {NULL, style, w, h, 0, 0, w, h, nullptr};
        ASSERT_TRUE(surface.Create(&p));
        // Attach the table as the thread would see it, then stop the thread again: every pass
        // below is run by the test itself.
        ASSERT_TRUE(surface.StartAnimThread(&table, 0));
        surface.StopAnimThread();
        surface.Take();
    }
    DWORD AddEntry(int x, int y, int state = ANIM_RUNNING, unsigned frames = 10)
    {
        AnimEntry e = {};
        e.x = x;
        e.y = y;
        e.interval = 10;
        e.frameCount = frames;
        e.endMode = ANIM_END_HOLD;
        DWORD id = table.Add(&e);
        if (state != ANIM_IDLE)
            table.Start(id);
        if (state != ANIM_IDLE && state != ANIM_RUNNING)
            table.SetState(id, state);
        return id;
    }
};

TEST(DirtyFlags, MergeKeepsTheLowestLayer)
{
    struct Row
    {
        DWORD a, b, merged;
    };
    const Row rows[] = {
        {0x20000000, 0x40000000, 0x40000000}, {0x40000000, 0x80000000, 0x80000000},
        {0, 0x20000000, 0x20000000},          {0x80000000, 0, 0x80000000},
        {0x40000000, 0x20000000, 0x40000000}, {0, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.merged, MergeDirtyFlags(r.a, r.b)) << std::hex << r.a << " " << r.b;
}

TEST_F(Surface, EachDirtyFlagRedrawsItsLayerAndTheOnesAbove)
{
    struct Row
    {
        DWORD style, flag;
        const char* drawn;
    };
    const Row rows[] = {
        {0xE0000000, LAYER_ALL, "BMA2"},
        {0xE0000000, LAYER_MIDDLE, "MA2"},
        {0xE0000000, LAYER_ANIMATION, "A2"},
        {0xA0000000, LAYER_ALL, "BA2"}, // no middle layer in the style: not drawn with the rest
        {0xA0000000, LAYER_MIDDLE, "MA2"},
        {0xC0000000, LAYER_ALL, "BM"}, // no animation layer in the style
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.style >> 28) + " " + std::to_string(r.flag >> 28));
        surface.Destroy();
        CAnimTable fresh;
        AnimEngineParams p = {NULL, r.style, 64, 48, 0, 0, 64, 48, nullptr};
        ASSERT_TRUE(surface.Create(&p));
        ASSERT_TRUE(surface.StartAnimThread(&fresh, 0));
        surface.StopAnimThread();
        AnimEntry e = {};
        e.interval = 10;
        e.frameCount = 5;
        fresh.Start(fresh.Add(&e));
        surface.Take();
        surface.RenderLayers(r.flag, NULL);
        EXPECT_EQ(r.drawn, surface.Take());
    }
}

TEST_F(Surface, CachedLayersAreCopiedInsteadOfRedrawn)
{
    Make(0xE0000000);
    AddEntry(40, 30);
    surface.RenderLayers(LAYER_ALL, NULL);
    EXPECT_EQ("BMA2", surface.Take());
    // An animation-only pass: background and middle come from the middle cache.
    table.Find(2)->x = 50;
    surface.RenderLayers(LAYER_ANIMATION, NULL);
    EXPECT_EQ("A2", surface.Take());
    EXPECT_EQ(kMiddle, surface.Front(15, 15));
    EXPECT_EQ(kBack, surface.Front(41, 31)); // the entry's old place is clean
    EXPECT_EQ(kAnim, surface.Front(51, 31));
    // A middle pass: the background comes from its cache.
    surface.RenderLayers(LAYER_MIDDLE, NULL);
    EXPECT_EQ("MA2", surface.Take());
    EXPECT_EQ(kBack, surface.Front(2, 2));
}

TEST_F(Surface, WithoutMiddleStyleTheMiddleLayerIsNotCached)
{
    Make(0xA0000000);
    surface.RenderLayers(LAYER_ALL, NULL);
    surface.RenderLayers(LAYER_MIDDLE, NULL);
    EXPECT_EQ(kMiddle, surface.Front(15, 15));
    surface.Take();
    surface.RenderLayers(LAYER_ANIMATION, NULL); // restores the background cache only
    EXPECT_EQ(kBack, surface.Front(15, 15));
}

TEST_F(Surface, IdleEntriesAreNotDrawnPausedAndStoppedAre)
{
    Make(0xE0000000);
    AddEntry(0, 0, ANIM_IDLE);
    AddEntry(0, 0, ANIM_RUNNING);
    AddEntry(0, 0, ANIM_PAUSED);
    AddEntry(0, 0, ANIM_STOPPED);
    surface.RenderLayers(LAYER_ANIMATION, NULL);
    EXPECT_EQ("A3A4A5", surface.Take());
}

TEST_F(Surface, PassesDrawOnlyWhatChanged)
{
    Make(0xE0000000);
    // Nothing advanced and nothing pending: no drawing, no flip.
    int back = surface.GetBackIndex();
    g_now += 31;
    EXPECT_FALSE(surface.RunPass());
    EXPECT_EQ("", surface.Take());
    EXPECT_EQ(back, surface.GetBackIndex());
    // A request from another thread.
    surface.Invalidate(LAYER_MIDDLE);
    surface.Invalidate(LAYER_ANIMATION);
    g_now += 31;
    EXPECT_TRUE(surface.RunPass());
    EXPECT_EQ("M", surface.Take()); // no entries yet
    EXPECT_EQ(0u, surface.GetPendingFlags());
    EXPECT_NE(back, surface.GetBackIndex());
    // An advancing entry redraws the animation layer only.
    AddEntry(5, 5);
    g_now += 31;
    EXPECT_TRUE(surface.RunPass());
    EXPECT_EQ("A2", surface.Take());
    // No time passed: nothing advanced.
    EXPECT_FALSE(surface.RunPass());
}

TEST_F(Surface, CallbacksInsideTheTickRaiseTheFrameFlags)
{
    struct Dirtier : CAnimCallback
    {
        CAnimEngine* engine;
        void OnAnimEvent(int, AnimEntry*) override { engine->SetDirty(LAYER_MIDDLE); }
        void OnAnimDraw(HDC, AnimEntry*) override {}
    } dirtier;
    dirtier.engine = &surface;
    Make(0xE0000000);
    AnimEntry e = {};
    e.interval = 10;
    e.frameCount = 5;
    e.eventMask = ANIM_EVENT_FRAME;
    e.callback = &dirtier;
    table.Start(table.Add(&e));
    g_now += 31;
    EXPECT_TRUE(surface.RunPass());
    EXPECT_EQ("MA2", surface.Take());
}

TEST_F(Surface, ThreadRestartsOnlyWhenTableOrPeriodChanges)
{
    AnimEngineParams p = {NULL, 0xE0000000, 64, 48, 0, 0, 64, 48, nullptr};
    ASSERT_TRUE(surface.Create(&p));
    ASSERT_TRUE(surface.StartAnimThread(&table, 0));
    EXPECT_EQ(31, surface.GetPeriod());
    HANDLE first = surface.GetThreadHandle();
    ASSERT_NE((HANDLE)NULL, first);
    EXPECT_TRUE(surface.StartAnimThread(&table, 31));
    EXPECT_EQ(first, surface.GetThreadHandle()); // same table, same period: kept
    DWORD firstId = GetThreadId(first);
    EXPECT_TRUE(surface.StartAnimThread(&table, 0));
    ASSERT_NE((HANDLE)NULL, surface.GetThreadHandle());
    EXPECT_NE(firstId, GetThreadId(surface.GetThreadHandle())); // 0 never matches: restarted
    EXPECT_FALSE(surface.StartAnimThread(nullptr, 31));
    // Stopping joins the thread: its handle is gone and no pass runs afterwards.
    EXPECT_TRUE(surface.StopAnimThread());
    EXPECT_EQ((HANDLE)NULL, surface.GetThreadHandle());
}

TEST_F(Surface, ViewSizeIsBoundedByTheBufferAndBitmapsOnlyGrow)
{
    AnimEngineParams p = {NULL, 0xE0000000, 100, 80, 0, 0, 60, 40, nullptr};
    ASSERT_TRUE(surface.Create(&p));
    EXPECT_EQ(1, surface.resizes);
    surface.SetViewSize(60, 40);  // the same size: no resize
    surface.SetViewSize(101, 40); // wider than the buffer: ignored
    surface.SetViewSize(0, 40);
    EXPECT_EQ(1, surface.resizes);
    EXPECT_EQ(60, surface.GetViewWidth(true));
    surface.SetViewSize(30, 20);
    EXPECT_EQ(2, surface.resizes);
    EXPECT_EQ(30, surface.GetViewWidth(true));
    surface.SetOrigin(90, 0);
    EXPECT_EQ(10, surface.GetViewWidth(false)); // what is left of the buffer right of the origin
    EXPECT_EQ(20, surface.GetViewHeight(false));
}

TEST_F(Surface, PresentCopiesOneToOneOrStretches)
{
    Make(0xE0000000, 40, 20);
    surface.RenderLayers(LAYER_ALL, NULL); // background red, middle square green at (10..20)
    HDC screen = GetDC(NULL);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(target, bitmap);
    Fill(target, 0, 0, 100, 100, RGB(255, 255, 255));

    surface.Present(target, 5, 5, 0, 0);
    EXPECT_EQ(kBack, GetPixel(target, 5, 5));
    EXPECT_EQ(kMiddle, GetPixel(target, 20, 20));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(target, 45, 5)); // 1:1, nothing beyond 40 wide

    Fill(target, 0, 0, 100, 100, RGB(255, 255, 255));
    surface.Present(target, 0, 0, 80, 40); // twice the size
    EXPECT_EQ(kMiddle, GetPixel(target, 30, 30));
    EXPECT_EQ(kBack, GetPixel(target, 78, 38));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(target, 82, 10));

    surface.Present(target, 0, 0, -1, 10); // negative sizes do nothing
    surface.Present(NULL, 0, 0, 0, 0);

    SelectObject(target, old);
    DeleteObject(bitmap);
    DeleteDC(target);
}

TEST_F(Surface, TransparentBlitsLeaveTheKeyColourOut)
{
    Make(0xE0000000, 8, 8);
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
    HBITMAP source = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(NULL, screen);
    HGDIOBJ old = SelectObject(dc, source);
    Fill(dc, 0, 0, 8, 8, RGB(255, 0, 255));
    Fill(dc, 0, 0, 4, 8, RGB(10, 200, 30));
    SelectObject(dc, target);
    for (int masked = 0; masked < 2; ++masked)
    {
        Fill(dc, 0, 0, 8, 8, RGB(0, 0, 0));
        if (masked)
            CBackBuffer::MaskedTransparentBlt(dc, 0, 0, 8, 8, source, 0, 0, RGB(255, 0, 255));
        else
            surface.TransparentBltBitmap(dc, 0, 0, 8, 8, source, 0, 0, RGB(255, 0, 255));
        EXPECT_EQ(RGB(10, 200, 30), GetPixel(dc, 1, 1)) << masked;
        EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 6, 6)) << masked;
    }
    SelectObject(dc, old);
    DeleteObject(source);
    DeleteObject(target);
    DeleteDC(dc);
}

} // namespace
