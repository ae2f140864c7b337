// The player's tour on the real PEXA.exe against the local table server with a real table's
// defaults (a turn clock, the chairs' ready flags): the window maximised, restored, dragged by
// its caption, minimised and restored through its own buttons and caption, without a window
// manager and under one; every felt picked in the chooser with a hand played on it; the close
// question in a hand. A screenshot after each step
// (bin\screens\tour), and the program still answering at the end.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../shell/ShellTestSupport.h"
#include "TourSupport.h"

using namespace tour;

namespace
{

// Frame buttons (command ids).
const int kSkinButton = 173, kMinimize = 178, kMaximize = 179, kClose = 180;
const char kAskInHand[] = "dialog: message: 游戏正在进行中";

int CountOf(const std::string& text, const char* what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The program is in a hand: it has discarded since the count given.
bool WaitForDiscard(Program& p, int after, DWORD ms = 120000)
{
    return WaitFor([&] { return CountOf(p.Log(), "autoplay: discard") > after || !p.Running(); },
                   ms) &&
           p.Running();
}

// A caption drag as a person makes it: pressed on the caption strip and moved, the button held
// and the pointer moved on until the window stands where it was meant to go (a busy program or
// window manager may begin the move late, the window then lagging the pointer), then released.
// True when the window got there. The pointer rests a moment before the press, and no move
// waits for xdotool's "--sync": with it the drag back from where the last one ended never
// started.
bool DragCaption(HWND frame, int dx, int dy)
{
    RECT r;
    GetWindowRect(frame, &r);
    const int x = r.left + 300, y = r.top + 8;
    char args[256];
    snprintf(args, sizeof(args),
             "mousemove %d %d sleep 0.2 mousedown 1 sleep 0.2 mousemove %d %d sleep 0.2 "
             "mousemove %d %d",
             x, y, x + dx / 2, y + dy / 2, x + dx, y + dy);
    Xdo(args);
    int px = x + dx, py = y + dy;
    const bool there = WaitFor(
        [&]
        {
            Sleep(500);
            RECT now;
            GetWindowRect(frame, &now);
            const int restX = r.left + dx - now.left, restY = r.top + dy - now.top;
            if (abs(restX) <= 2 && abs(restY) <= 2)
                return true;
            // Further by what is missing (a pixel on when nothing is, so that the pointer moves).
            px += restX ? restX : 1;
            py += restY;
            snprintf(args, sizeof(args), "mousemove %d %d", px, py);
            Xdo(args);
            return false;
        },
        60000);
    Xdo("mouseup 1");
    Sleep(1500); // the release reaches the program and the window manager
    RECT after;
    GetWindowRect(frame, &after);
    printf("[ tour     ] dragged by (%d, %d) from (%ld, %ld): at (%ld, %ld)%s\n", dx, dy, r.left,
           r.top, after.left, after.top, there ? "" : ", not where it was taken");
    fflush(stdout);
    return there;
}

struct Step
{
    const char* name;
    std::function<void()> act;
    std::function<bool()> done; // what the step must lead to
};

// Runs the window operations of a player on the frame; a screenshot after each. Every step
// must leave the program running and answering.
// Without a window manager a minimised table shows as a bar of its own (`minimisedBar`): a
// player double-clicks it to have the table back.
void WindowOperations(Program& p, const char* tag, bool minimisedBar)
{
    HWND frame = p.Frame();
    ASSERT_TRUE(frame);
    RECT before;
    GetWindowRect(frame, &before);
    std::vector<Step> steps = {
        {"maximised", [&] { ClickChild(frame, kMaximize); }, [&] { return IsZoomed(frame) != 0; }},
        {"restored", [&] { ClickChild(frame, kMaximize); }, [&] { return !IsZoomed(frame); }},
        {"maximised again", [&] { ClickChild(frame, kMaximize); },
         [&] { return IsZoomed(frame) != 0; }},
        {"restored again", [&] { ClickChild(frame, kMaximize); }, [&] { return !IsZoomed(frame); }},
        {"dragged by the caption",
         [&]
         {
             GetWindowRect(frame, &before);
             EXPECT_TRUE(DragCaption(frame, -60, 40)) << tag << ": the window did not get there";
         },
         [&]
         {
             RECT now;
             GetWindowRect(frame, &now);
             return now.left != before.left || now.top != before.top;
         }},
        {"dragged back",
         [&] { EXPECT_TRUE(DragCaption(frame, 60, -40)) << tag << ": the window did not get there"; },
         [&] { return true; }},
        {"minimised", [&] { ClickChild(frame, kMinimize); }, [&] { return IsIconic(frame) != 0; }},
        {"restored from minimised",
         // What a click on the minimised window's bar (or a task bar's entry) sends.
         [&] { PostMessageA(frame, WM_SYSCOMMAND, SC_RESTORE, 0); },
         [&] { return !IsIconic(frame) && IsWindowVisible(frame); }},
    };
    if (minimisedBar)
    {
        steps.push_back(
            {"minimised again", [&] { ClickChild(frame, kMinimize); },
             [&] { return IsIconic(frame) != 0; }});
        steps.push_back(
            {"restored by a double-click on its bar",
             [&]
             {
                 RECT bar;
                 GetWindowRect(frame, &bar);
                 const int x = (bar.left + bar.right) / 2, y = (bar.top + bar.bottom) / 2;
                 if (HaveXTools())
                 {
                     char args[96];
                     snprintf(args, sizeof(args), "mousemove %d %d sleep 0.3 click --repeat 2 1",
                              x, y);
                     Xdo(args);
                 }
                 else
                     PostMessageA(frame, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(x, y));
             },
             // Back as it was before: not maximised.
             [&] { return !IsIconic(frame) && IsWindowVisible(frame) && !IsZoomed(frame); }});
    }
    int n = 0;
    for (const Step& s : steps)
    {
        ++n;
        if (strstr(s.name, "dragged") && !HaveXTools())
            continue; // no pointer of the display to drag with
        s.act();
        EXPECT_TRUE(WaitFor(s.done, 60000)) << tag << ": " << s.name;
        Sleep(1500);
        Shot(std::string(tag) + "-" + std::to_string(n) + "-" + s.name);
        ASSERT_TRUE(p.Answers()) << tag << ": the program ended after \"" << s.name << "\"\n"
                                 << p.Log().substr(p.Log().size() > 4000 ? p.Log().size() - 4000
                                                                         : 0);
    }
}

} // namespace

TEST(Tour, TheTableSurvivesWindowOperationsWithoutAWindowManager)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.hands = 0; // the game lasts as long as the operations take, then one hand more
    opt.autoReady = true;
    opt.clientTimeoutMs = 600000; // a bound for a hung client: a loaded emulated one is slow
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    Program p;
    ASSERT_TRUE(p.Start(table.port()));
    ASSERT_TRUE(p.Frame()) << p.Log();
    ASSERT_TRUE(WaitForDiscard(p, 0)) << p.Log();
    WindowOperations(p, "nowm", true);

    // The close button in a hand asks, as at a real table; the player stays. (A hand is under
    // way: the program has just discarded.)
    HWND frame = p.Frame();
    ASSERT_TRUE(WaitForDiscard(p, CountOf(p.Log(), "autoplay: discard"))) << p.Log();
    ASSERT_TRUE(ClickChild(frame, kClose));
    EXPECT_TRUE(WaitFor([&] { return CountOf(p.Boxes(), kAskInHand) == 1; }, 60000)) << p.Boxes();
    Shot("nowm-11-close-asked");
    ASSERT_TRUE(p.Answers()) << "the close button ended the hand without asking";
    // The system menu's About box, closed with its own button; the close button after it.
    std::vector<HWND> before = p.WindowsOf("#32770"); // the option pop-up, when it shows
    PostMessageA(frame, WM_SYSCOMMAND, 16, 0);
    HWND about = NULL;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            for (HWND w : p.WindowsOf("#32770"))
                if (std::find(before.begin(), before.end(), w) == before.end())
                    about = w;
            return about != NULL;
        },
        10000));
    Shot("nowm-12-about");
    if (about)
    {
        // Closed as a player closes it from the keyboard.
        PostMessageA(about, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(about, WM_KEYUP, VK_ESCAPE, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(about) || !IsWindowVisible(about); }, 60000));
    }
    ASSERT_TRUE(WaitForDiscard(p, CountOf(p.Log(), "autoplay: discard"))) << p.Log();
    ASSERT_TRUE(ClickChild(frame, kClose));
    EXPECT_TRUE(WaitFor([&] { return CountOf(p.Boxes(), kAskInHand) == 2; }, 60000)) << p.Boxes();
    Shot("nowm-13-close-after-about");
    ASSERT_TRUE(p.Answers()) << p.Log();
    // The hand goes on: the game ends with the server's hands, the program with it.
    const int last = table.handsPlayed() + 1;
    table.EndAfterHands(last);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitExit(600000, &code)) << p.Log();
    EXPECT_EQ(0u, code);
    EXPECT_EQ(last, table.handsPlayed());
}

namespace
{

// The colour at a point of the table where the felt shows in every layout: left of the centre,
// between the river and the left player's hand.
COLORREF Felt(HWND frame)
{
    RECT r;
    GetClientRect(frame, &r);
    return AverageColour(frame, r.right * 27 / 100, r.bottom * 22 / 100, 8);
}

std::string Hex(COLORREF c)
{
    char text[16];
    snprintf(text, sizeof(text), "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}


// Opens the chooser with the frame's skin button, picks a background style k in it and closes
// it again; the chooser window (NULL when it did not open).
HWND PickFelt(Program& p, HWND frame, int k, const std::string& shot)
{
    if (!ClickChild(frame, kSkinButton))
        return NULL;
    HWND chooser = NULL;
    if (!WaitFor([&] { return (chooser = p.FindWindowOf("SkinStyle")) != NULL; }, 60000))
        return NULL;
    Sleep(500);
    Shot(shot + "-chooser");
    EXPECT_TRUE(PickStyleInChooser(p, chooser, k)) << "style " << k << " cannot be picked";
    // The loading window shows while the table changes its style.
    WaitFor([&] { return p.FindWindowOf(NULL, "LOADING_WND") == NULL; }, 120000);
    Sleep(1000);
    return chooser;
}

void CloseChooser(Program& p, HWND frame)
{
    if (p.FindWindowOf("SkinStyle"))
        ClickChild(frame, kSkinButton);
    EXPECT_TRUE(WaitFor([&] { return p.FindWindowOf("SkinStyle") == NULL; }, 60000));
}

} // namespace

// Each felt picked in the chooser between hands, then a whole hand played on it; the felts in
// three programs side by side (the last one back to the first felt).
class FeltTour : public ::testing::TestWithParam<std::vector<int>>
{
};

TEST_P(FeltTour, EachFeltPickedInTheChooserPlaysAHandOnIt)
{
    const std::vector<int> felts = GetParam();
    TableServerOptions opt;
    opt.seed = 9 + felts.front();
    opt.hands = (int)felts.size() + 1; // a hand before the first pick, then one on each felt
    opt.autoReady = true;
    opt.clientTimeoutMs = 600000; // a bound for a hung client: a loaded emulated one is slow
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    Program p;
    ASSERT_TRUE(p.Start(table.port()));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    ASSERT_TRUE(WaitForDiscard(p, 0)) << p.Log();
    Shot("felt-start-" + std::to_string(felts.front()));
    EXPECT_EQ(0, FeltOnScreen(frame)) << Hex(Felt(frame));
    // Each style picked between hands, then a whole hand played on it.
    int hand = 1;
    for (int k : felts)
    {
        ASSERT_TRUE(WaitFor([&] { return table.handsPlayed() >= hand || !p.Running(); }, 300000));
        ASSERT_TRUE(p.Running()) << p.Log();
        const std::string name = "felt-" + std::to_string(k);
        HWND chooser = PickFelt(p, frame, k, name);
        ASSERT_TRUE(chooser) << "the chooser did not open";
        EXPECT_TRUE(WaitFor([&] { return FeltOnScreen(frame) == k; }, 60000))
            << "style " << k << ": the felt shows " << Hex(Felt(frame));
        // Its own button is the one marked current; its pictures are drawn.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(chooser, 602 + k)));
        for (int b = 602; b < 606; ++b)
            EXPECT_TRUE(NotBlack(GetDlgItem(chooser, b))) << "style " << k << ", button " << b;
        Shot(name + "-picked");
        CloseChooser(p, frame);
        // The table's own buttons and the chat pane are whole after the change.
        for (int id : {173, 176, 177, 178, 179, 180})
            EXPECT_TRUE(NotBlack(GetDlgItem(frame, id))) << "style " << k << ", button " << id;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(frame, 29741))) << "style " << k << ": no chat";
        ++hand;
        ASSERT_TRUE(WaitFor([&] { return table.handsPlayed() >= hand || !p.Running(); }, 300000))
            << "style " << k << ": no hand played on it";
        Shot(name + "-hand-played");
        // After the game's last hand the program leaves by itself (its exit is checked below).
        if (k != felts.back())
            ASSERT_TRUE(p.Answers()) << p.Log();
    }
    DWORD code = 1;
    EXPECT_TRUE(p.WaitExit(300000, &code)) << p.Log();
    EXPECT_EQ(0u, code);
    EXPECT_EQ(opt.hands, table.handsPlayed());
    EXPECT_EQ("", p.FailureLines());
    EXPECT_EQ(0, table.refusals());
}

INSTANTIATE_TEST_SUITE_P(Tour, FeltTour,
                         ::testing::Values(std::vector<int>{1}, std::vector<int>{2},
                                           std::vector<int>{3, 0}));

TEST(Tour, TheTableSurvivesWindowOperationsUnderAWindowManager)
{
    // Players have a window manager: the frame's maximise, restore and minimise then go
    // through it, the caption drag is its move, and a restore from minimised is its
    // activation (as a task bar asks for).
    if (!HaveXTools())
        GTEST_SKIP() << "no window manager and X input tool here (the emulated 32-bit root has "
                        "none): the 64-bit suite plays this";
    WindowManagerScope manager;
    ASSERT_TRUE(manager.started) << "openbox did not start: error " << GetLastError();
    Sleep(2000);
    TableServerOptions opt;
    opt.seed = 6;
    opt.hands = 0; // as above
    opt.autoReady = true;
    opt.clientTimeoutMs = 600000; // a bound for a hung client: a loaded emulated one is slow
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    Program p;
    ASSERT_TRUE(p.Start(table.port()));
    ASSERT_TRUE(p.Frame()) << p.Log();
    ASSERT_TRUE(WaitForDiscard(p, 0)) << p.Log();
    Shot("wm-0-start");
    WindowOperations(p, "wm", false);
    const int last = table.handsPlayed() + 1;
    table.EndAfterHands(last);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitExit(600000, &code)) << p.Log();
    EXPECT_EQ(0u, code);
    EXPECT_EQ(last, table.handsPlayed());
}
