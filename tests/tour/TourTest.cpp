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
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../shell/ShellTestSupport.h"
#include "TourSupport.h"
#include "windows/ScoreWnd.h"
#include "windows/dialogs/SmallTableDialogs.h"

using namespace tour;

namespace
{

// Frame buttons (command ids).
const int kReady = 169, kSkinButton = 173, kMinimize = 178, kMaximize = 179, kClose = 180,
          kScore = 184;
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
    // The move ended with the release: the pointer goes on, the table stays.
    snprintf(args, sizeof(args), "mousemove %d %d sleep 0.3 mousemove %d %d", px + 90, py + 70,
             px + 180, py + 140);
    Xdo(args);
    Sleep(1500);
    RECT later;
    GetWindowRect(frame, &later);
    EXPECT_TRUE(later.left == after.left && later.top == after.top)
        << "the table followed the pointer after the release: from (" << after.left << ", "
        << after.top << ") to (" << later.left << ", " << later.top << ")";
    return there;
}

// The pixels of the screen over a part of the frame's client area, every other pixel.
std::vector<COLORREF> ScreenPixels(HWND frame, const RECT& area)
{
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(NULL);
    for (int y = area.top; y < area.bottom; y += 2)
        for (int x = area.left; x < area.right; x += 2)
        {
            POINT p = {x, y};
            ClientToScreen(frame, &p);
            pixels.push_back(GetPixel(screen, p.x, p.y));
        }
    ReleaseDC(NULL, screen);
    return pixels;
}

// The caption's title line as the eye reads it: not one flat colour (some pixels stand apart
// from the commonest one) and with light text on it. "" when so, else what is wrong.
std::string TitleLineLooksDrawn(HWND frame)
{
    const RECT title = {113, 3, 400, 21};
    const std::vector<COLORREF> px = ScreenPixels(frame, title);
    std::map<COLORREF, int> counts;
    for (COLORREF c : px)
        ++counts[c];
    COLORREF common = 0;
    int most = 0;
    for (const auto& c : counts)
        if (c.second > most)
            most = c.second, common = c.first;
    int apart = 0, light = 0;
    for (COLORREF c : px)
    {
        apart += ColourDistance(c, common) > 60 ? 1 : 0;
        light += GetRValue(c) + GetGValue(c) + GetBValue(c) > 360 ? 1 : 0;
    }
    char why[160] = "";
    if (apart * 100 < (int)px.size() * 3 || light == 0)
        snprintf(why, sizeof why,
                 "the title line is a flat bar: %d of %d pixels apart from %06lX, %d light", apart,
                 (int)px.size(), (unsigned long)common, light);
    return why;
}

// The system menu open on the screen (a visible menu window of the program), NULL when none.
HWND SystemMenuShown(Program& p)
{
    return p.FindWindowOf(NULL, "#32768");
}

// The caption as a person meets it: quick clicks on the caption strip (at once, and held 50,
// 100 and 150 ms) leave the table where it is; a click on the icon opens the system menu under
// it, Escape closes it, and a click on a button of the table then works; the menu's last item
// is the About box. `tag` names the screenshots.
void CaptionAndSystemMenu(Program& p, const std::string& tag)
{
    HWND frame = p.Frame();
    ASSERT_TRUE(frame);
    if (HaveXTools())
        EXPECT_EQ("", QuickCaptionClicks(frame, tag));

    RECT fr;
    GetWindowRect(frame, &fr);
    ClickCaptionIcon(frame);
    HWND menu = NULL;
    ASSERT_TRUE(WaitFor([&] { return (menu = SystemMenuShown(p)) != NULL; }, 30000))
        << tag << ": a click on the icon opened no system menu";
    Sleep(500);
    Shot(tag + "-system-menu");
    RECT m;
    GetWindowRect(menu, &m);
    // Under the icon: at the caption's left, below the caption strip.
    EXPECT_LE(abs(m.left - fr.left), 30) << tag << ": the menu at " << m.left << ", " << m.top;
    EXPECT_TRUE(m.top >= fr.top + 10 && m.top <= fr.top + 60)
        << tag << ": the menu at " << m.left << ", " << m.top;
    EXPECT_EQ("", WindowLooksWhole(menu)) << tag;
    PressKeys(frame, {{VK_ESCAPE, "Escape"}});
    EXPECT_TRUE(WaitFor([&] { return SystemMenuShown(p) == NULL; }, 30000))
        << tag << ": Escape left the menu open";

    // The table takes a click again: the score button opens its window.
    if (HaveXTools())
    {
        RECT b;
        GetWindowRect(GetDlgItem(frame, kScore), &b);
        char args[96];
        snprintf(args, sizeof(args), "mousemove %d %d sleep 0.3 click 1", (b.left + b.right) / 2,
                 (b.top + b.bottom) / 2);
        Xdo(args);
        HWND score = NULL;
        EXPECT_TRUE(WaitFor([&] { return (score = p.FindWindowOf("ScoreWnd")) != NULL; }, 30000))
            << tag << ": after the system menu a click on the score button opened nothing";
        if (score)
        {
            Shot(tag + "-score-after-menu");
            ClickChild(score, ID_SCORE_OK);
            EXPECT_TRUE(WaitFor([&] { return p.FindWindowOf("ScoreWnd") == NULL; }, 30000));
        }
    }

    // The menu's last item, the About box, chosen from the keyboard; closed by its button.
    std::vector<HWND> before = p.WindowsOf("#32770");
    ClickCaptionIcon(frame);
    ASSERT_TRUE(WaitFor([&] { return SystemMenuShown(p) != NULL; }, 30000))
        << tag << ": the icon opened no menu the second time";
    Sleep(500);
    PressKeys(frame, {{VK_UP, "Up"}, {VK_RETURN, "Return"}});
    HWND about = NULL;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            for (HWND w : p.WindowsOf("#32770"))
                if (std::find(before.begin(), before.end(), w) == before.end())
                    about = w;
            return about != NULL;
        },
        30000))
        << tag << ": no About box from the system menu";
    if (about)
    {
        Sleep(500);
        Shot(tag + "-about");
        EXPECT_EQ("", WindowLooksWhole(about)) << tag;
        ClickChild(about, ABOUT_OK);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(about) || !IsWindowVisible(about); }, 30000));
    }
    EXPECT_FALSE(SystemMenuShown(p)) << tag;
    EXPECT_FALSE(IsZoomed(frame)) << tag;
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
            {"maximised by a double-click on its bar",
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
             // The caption's double-click is the maximise button's command.
             [&] { return !IsIconic(frame) && IsWindowVisible(frame) && IsZoomed(frame); }});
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
    // Players have a window manager, which manages the table as one of the desktop's windows:
    // the frame's maximise, restore and minimise then go through it, and a restore from
    // minimised is its activation (as a task bar asks for).
    TOUR_UNDER_A_WINDOW_MANAGER(manager);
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
    ASSERT_TRUE(Managed()) << "the window manager does not manage the table";
    WindowOperations(p, "wm", false);
    const int last = table.handsPlayed() + 1;
    table.EndAfterHands(last);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitExit(600000, &code)) << p.Log();
    EXPECT_EQ(0u, code);
    EXPECT_EQ(last, table.handsPlayed());
}

// The caption and its icon under the window manager, on a table waiting for the player's ready
// (nothing else clicks it meanwhile): a click on the caption, however quick, does nothing; a
// drag moves the table and ends with the release; the icon opens the system menu under it,
// Escape closes it, its last item is the About box; while another window is active the caption
// stays drawn; and the table then takes a click on its ready button and deals.
TEST(Tour, TheCaptionAndItsIconUnderAWindowManager)
{
    TOUR_UNDER_A_WINDOW_MANAGER(manager);
    TableServerOptions opt;
    opt.seed = 7;
    opt.hands = 0;
    opt.turnSeconds = 1; // once dealt, the turn clock plays the hand
    opt.clientTimeoutMs = 600000;
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    ProgramOptions o;
    o.autoPlay = false; // every click is the test's
    o.answer = IDOK;    // the close question at the end
    o.pace = 100;
    o.quiet = false; // the ready button is offered
    Program p;
    ASSERT_TRUE(p.Start(table.port(), o));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    HWND ready = GetDlgItem(frame, kReady);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(ready) || !p.Running(); }, 120000))
        << "no ready button\n"
        << p.Log();
    Sleep(1000);
    ASSERT_TRUE(Managed()) << "the window manager does not manage the table";
    Shot("wmcaption-0-start");
    CaptionAndSystemMenu(p, "wmcaption");

    // Another window active (a click on the desktop): the caption stays drawn, its title
    // readable; a click on the caption makes the table active again and leaves it in place.
    RECT fr;
    GetWindowRect(frame, &fr);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    char args[96];
    snprintf(args, sizeof(args), "mousemove %d %d sleep 0.3 click 1",
             fr.left > sw - fr.right ? 5 : sw - 5, fr.top > sh - fr.bottom ? 5 : sh - 5);
    Xdo(args);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() != frame; }, 30000))
        << "a click on the desktop left the table active";
    Sleep(1500);
    Shot("wmcaption-inactive");
    EXPECT_EQ("", TitleLineLooksDrawn(frame)) << "inactive";
    snprintf(args, sizeof(args), "mousemove %ld %ld sleep 0.3 click 1", fr.left + 300, fr.top + 8);
    Xdo(args);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }, 30000))
        << "a click on the caption did not make the table active";
    Sleep(1500);
    Shot("wmcaption-active-again");
    EXPECT_EQ("", TitleLineLooksDrawn(frame)) << "active";
    RECT now;
    GetWindowRect(frame, &now);
    EXPECT_TRUE(now.left == fr.left && now.top == fr.top) << "the click moved the table";

    // A drag moves the table and ends with the release, there and back.
    EXPECT_TRUE(DragCaption(frame, -80, 50));
    Shot("wmcaption-dragged");
    EXPECT_TRUE(DragCaption(frame, 80, -50));

    // The table takes a person's click: ready, and a hand is dealt.
    RECT b;
    GetWindowRect(ready, &b);
    snprintf(args, sizeof(args), "mousemove %ld %ld sleep 0.3 click 1", (b.left + b.right) / 2,
             (b.top + b.bottom) / 2);
    Xdo(args);
    HWND clock = FindWindowExA(frame, NULL, NULL, "CtrlTimer");
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(clock) != FALSE; }, 120000))
        << "the ready button's click dealt no hand";
    Shot("wmcaption-dealt");
    ASSERT_TRUE(p.Answers()) << p.Log();
    ASSERT_TRUE(ClickChild(frame, kClose));
    DWORD code = 1;
    EXPECT_TRUE(p.WaitExit(120000, &code)) << p.Boxes();
    EXPECT_EQ(0u, code);
}
