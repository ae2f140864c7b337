// The floating text: the path and fade of an item as a frame table, the queue of ten, the
// start of the next text once the one before has risen clear, long texts cut, and the box
// blended over the host's pixels.
#include "tabledlg/DialogTestSupport.h"

#include <string>
#include <vector>

#include "sound/SoundTestSupport.h"
#include "windows/dialogs/FlyText.h"

namespace
{
struct Overlay
{
    Overlay()
    {
        host = MakeHostWindow(0, 0, 400, 300, RGB(0, 192, 0));
        font.CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        RECT r = {0, 0, 0, 0};
        EXPECT_TRUE(fly.Create("", WS_CHILD, r, CWnd::FromHandle(host), 1));
        fly.SetTextFont(&font);
    }
    ~Overlay()
    {
        fly.DestroyWindow();
        DestroyWindow(host);
    }
    void Tick() { fly.SendMessage(WM_TIMER, FLYTEXT_TIMER, 0); }
    HWND host;
    CFont font;
    CFlyTextStatic fly;
};
} // namespace

TEST(FlyText, PathAndFadeFrameTable)
{
    Overlay o;
    o.fly.SetDuration(700); // 8 steps
    ASSERT_TRUE(o.fly.AddText("Hello"));
    o.fly.KillTimer(FLYTEXT_TIMER);
    const CFlyTextItem& item = o.fly.GetItem(0);
    ASSERT_FALSE(item.IsIdle());
    EXPECT_EQ(item.GetSteps(), 8);
    EXPECT_EQ(item.GetRect().top, 210); // 70 % of 300
    int centre = (item.GetRect().left + item.GetRect().right) / 2;
    EXPECT_LE(abs(centre - 200), 1);
    // Rise per step 300 x 50 % / 8 = 18.75 pixels, alpha 128 less 16 per step.
    std::vector<int> tops, alphas;
    for (int i = 0; i < 8; ++i)
    {
        o.Tick();
        tops.push_back(item.GetRect().top);
        alphas.push_back(item.GetAlpha());
    }
    EXPECT_EQ(tops, (std::vector<int>{192, 173, 154, 135, 117, 98, 79, 60}));
    EXPECT_EQ(alphas, (std::vector<int>{112, 96, 80, 64, 48, 32, 16, 0}));
    EXPECT_TRUE(o.fly.IsBusy());
    o.Tick();
    EXPECT_TRUE(item.IsIdle());
    EXPECT_FALSE(o.fly.IsBusy());
}

TEST(FlyText, DefaultDurationTakes71Steps)
{
    Overlay o;
    ASSERT_TRUE(o.fly.AddText("x"));
    EXPECT_EQ(o.fly.GetItem(0).GetSteps(), 71);
    EXPECT_EQ(o.fly.GetItem(0).GetAlpha(), 128);
}

TEST(FlyText, QueueOfTenAndTheNextStartsWhenClear)
{
    Overlay o;
    EXPECT_FALSE(o.fly.AddText(""));
    EXPECT_FALSE(o.fly.AddText(NULL));
    ASSERT_TRUE(o.fly.AddText("first")); // starts at once
    o.fly.KillTimer(FLYTEXT_TIMER);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(o.fly.AddText(("wait " + std::to_string(i)).c_str())) << i;
    EXPECT_FALSE(o.fly.AddText("refused")); // ten wait
    const CFlyTextItem& first = o.fly.GetItem(0);
    const CFlyTextItem& second = o.fly.GetItem(1);
    int height = first.GetRect().bottom - first.GetRect().top;
    int start = first.GetRect().top;
    int ticks = 0;
    while (second.IsIdle() && ticks < 100)
    {
        int risenBefore = start - first.GetRect().top;
        o.Tick();
        ++ticks;
        if (second.IsIdle())
            continue;
        // It started on the tick after the first had risen clear, never before.
        EXPECT_GT(risenBefore, height + (height + 5) / 5);
    }
    ASSERT_FALSE(second.IsIdle());
    EXPECT_GT(ticks, 1);
    // Started at the same place and stepped once on the tick that started it.
    EXPECT_EQ(second.GetRect().top, start - 2);
    EXPECT_LT(first.GetRect().bottom, second.GetRect().top);
    EXPECT_TRUE(o.fly.AddText("now fits"));
}

TEST(FlyText, LongTextIsCutAndTheBoxIsBlended)
{
    Overlay o;
    std::string longText(400, 'W');
    o.fly.SetDuration(100);
    ASSERT_TRUE(o.fly.AddText(longText.c_str()));
    o.fly.KillTimer(FLYTEXT_TIMER);
    // The box of 255 characters is far wider than the host but no wider than 255 of them.
    RECT r = o.fly.GetItem(0).GetRect();
    SIZE size;
    HDC dc = GetDC(o.host);
    HGDIOBJ old = SelectObject(dc, o.font.GetSafeHandle());
    GetTextExtentPoint32A(dc, longText.c_str(), 255, &size);
    SelectObject(dc, old);
    ReleaseDC(o.host, dc);
    EXPECT_LE(r.right - r.left, size.cx + 8);
    EXPECT_GE(r.right - r.left, size.cx * 9 / 10);

    Overlay short_;
    short_.fly.SetDuration(700);
    ASSERT_TRUE(short_.fly.AddText("Hi"));
    short_.fly.KillTimer(FLYTEXT_TIMER);
    RECT box = short_.fly.GetItem(0).GetRect();
    HDC screen = GetDC(short_.host);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    RECT all = {0, 0, 400, 300};
    HBRUSH green = CreateSolidBrush(RGB(0, 192, 0));
    FillRect(mem, &all, green);
    short_.fly.DrawTo(mem);
    // Black box at alpha 128 over green: about half the green; outside it the green stays.
    COLORREF inBox = GetPixel(mem, (box.left + box.right) / 2, box.top + 1);
    COLORREF outside = GetPixel(mem, box.left - 5, box.top);
    EXPECT_TRUE(NearColour(inBox, RGB(0, 96, 0), 6)) << std::hex << inBox;
    EXPECT_EQ(outside, RGB(0, 192, 0));
    BitBlt(screen, 0, 0, 400, 300, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(green);
    DeleteDC(mem);
    ReleaseDC(short_.host, screen);
    Shot(short_.host, "fly_text");
}
