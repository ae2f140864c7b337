// The player's tour of the table's buttons, menus and choosers on the real PEXA.exe against the
// local table server: ready by a click, every window of the table opened by its button and
// closed again (by its own button where it has one), on each felt and in each size class; the
// screenshot, the watch permission, a chat line sent, the system menu and its About box, the
// close question answered "stay"; a felt whose files are broken refused with the notice. The
// hands are played by the turn clock (the server plays each turn the player lets run out), so
// every click is the test's own. A screenshot after each step (bin\screens\tour, named in the
// output), and at the end the program still answers and still plays a hand.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../shell/ShellTestSupport.h"
#include "TourSupport.h"
#include "res/resource.h"
#include "rules/JudgeFixture.h"

#include <commctrl.h>
#include "support/ListLook.h"
#include "support/TestFiles.h"
#include "windows/DlgMessage.h"
#include "windows/DlgSoundTheme.h"
#include "windows/HelpWnd.h"
#include "windows/ResultWnd.h"
#include "windows/ScoreWnd.h"
#include "windows/SkinStyle.h"
#include "windows/dialogs/SmallTableDialogs.h"

using namespace tour;

namespace
{

// The frame's skin buttons (command ids).
enum : int
{
    kReady = 169,
    kSkinButton = 173,
    kWatch = 174,
    kSoundSettings = 175,
    kScreenshot = 176,
    kHelp = 177,
    kMinimize = 178,
    kMaximize = 179,
    kClose = 180,
    kSoundChooser = 182,
    kScore = 184,
    kChat = 29741,
};

const char kAskInHand[] = "游戏正在进行中";

// A table whose hands the turn clock plays: each request the player lets run out is passed or
// played by the server, so that the test's clicks are the only input the program gets.
TableServerOptions ClockTable(unsigned seed)
{
    TableServerOptions opt;
    opt.seed = seed;
    opt.hands = 0; // until the player leaves
    opt.turnSeconds = 1;
    opt.clientTimeoutMs = 600000; // the player readies when the tour lets it
    return opt;
}

ProgramOptions PlayerAtTheTable(const std::string& folder = "")
{
    ProgramOptions o;
    o.folder = folder;
    o.autoPlay = false;
    o.dialogSeam = true;
    o.answer = -1; // every dialog is logged when it shows and stays for the test to answer
    o.pace = 100;
    o.quiet = false; // a new player at the table: the ready button is offered
    return o;
}

bool Shown(HWND w)
{
    return w && IsWindow(w) && IsWindowVisible(w);
}

HWND Button(HWND frame, int id)
{
    return GetDlgItem(frame, id);
}

// The visible dialogs of the program (class #32770) that are not in `before`.
HWND NewDialog(Program& p, const std::vector<HWND>& before)
{
    for (HWND w : p.WindowsOf("#32770"))
        if (std::find(before.begin(), before.end(), w) == before.end())
            return w;
    return NULL;
}

struct ChildSearch
{
    const char* cls;
    HWND found;
};

BOOL CALLBACK FindChildOfClass(HWND w, LPARAM param)
{
    ChildSearch* s = reinterpret_cast<ChildSearch*>(param);
    char name[64] = "";
    GetClassNameA(w, name, sizeof(name));
    if (_stricmp(name, s->cls) == 0)
    {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

HWND Descendant(HWND parent, const char* cls)
{
    ChildSearch s = {cls, NULL};
    EnumChildWindows(parent, FindChildOfClass, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The lines the chat pane lists.
std::vector<std::string> ChatLines(HWND frame)
{
    std::vector<std::string> lines;
    HWND list = Descendant(GetDlgItem(frame, kChat), "ListBox");
    if (!list)
        return lines;
    const int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
    {
        // Read as wide text (the list keeps it so) and given back in the program's code page.
        const int len = (int)SendMessageW(list, LB_GETTEXTLEN, i, 0);
        if (len < 0 || len > 2048)
            continue;
        std::vector<wchar_t> wide((size_t)len + 16, 0);
        SendMessageW(list, LB_GETTEXT, i, (LPARAM)wide.data());
        wide.back() = 0;
        char text[8192] = "";
        WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, text, sizeof(text) - 1, NULL, NULL);
        lines.push_back(text);
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all = std::to_string(lines.size()) + " lines:";
    for (const std::string& l : lines)
        all += "\n  " + l;
    return all;
}

bool ChatShows(HWND frame, const char* what)
{
    for (const std::string& line : ChatLines(frame))
        if (line.find(what) != std::string::npos)
            return true;
    return false;
}

// The player on the table: the ready button clicked whenever the table offers it (a new player
// readies for each hand, as at a real table).
class Player
{
public:
    Player(Program& p, LocalTable& table) : m_p(p), m_table(table) {}

    HWND frame() { return m_p.Frame(); }

    // Clicks ready when it is offered: the result window's start button after a hand (the
    // window then closes), else the frame's ready button; true when it did. Clicked once, and
    // the player waits until the table takes it (the button goes), as a person does: a slow
    // table would otherwise get one ready for each look.
    bool ReadyWhenOffered()
    {
        HWND result = m_p.FindWindowOf("ResultWnd");
        HWND start = result ? GetDlgItem(result, ID_RESULT_START) : NULL;
        HWND ready = Button(frame(), kReady);
        if (Shown(result) && Shown(start) && IsWindowEnabled(start))
            ready = start;
        else if (!Shown(ready) || !IsWindowEnabled(ready))
            return false;
        Click(ready);
        ++m_readies;
        WaitFor([&] { return !Shown(ready) || !IsWindowEnabled(ready) || !m_p.Running(); },
                30000);
        return true;
    }

    int readies() const { return m_readies; }

    // Waits while readying when offered; the result of the condition.
    bool WaitPlaying(const std::function<bool()>& condition, DWORD ms)
    {
        return WaitFor(
                   [&]
                   {
                       ReadyWhenOffered();
                       return condition() || !m_p.Running();
                   },
                   ms) &&
               m_p.Running();
    }

private:
    Program& m_p;
    LocalTable& m_table;
    int m_readies = 0;
};

// Shown, and its picture drawn: a picture that is not there draws black.
bool Drawn(HWND window)
{
    return Shown(window) && NotBlack(window);
}

// The felt is k: the table drawn with it after a change or a window over it closed.
bool TableDrawnWith(HWND frame, int k)
{
    return FeltOnScreen(frame) == k;
}

// A window of the table and how a player opens and closes it.
struct Opens
{
    const char* step;  // what opens
    int button;        // the frame's button that opens it
    const char* title; // the window's title
    const char* cls;   // its class (NULL: any)
    UINT closeId;      // its own button that closes it (0: the frame's button again)
};

const Opens kWindows[] = {
    {"skin chooser", kSkinButton, "SkinStyle", NULL, 0},
    {"sound-theme chooser", kSoundChooser, "ThemeSoundWnd", NULL, 0},
    {"help", kHelp, "HelpWnd", NULL, ID_HELP_CLOSE},
    {"score window", kScore, "ScoreWnd", NULL, ID_SCORE_OK},
    {"sound settings", kSoundSettings, "声音设置", "#32770", SOUNDDLG_CLOSE},
};

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string Slug(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += (c == ' ' || c == '/') ? '-' : c;
    return out;
}

// Opens each window of the table with its button and closes it again; the table drawn with
// felt k afterwards. A hand that ends while a window is open puts its result window over it;
// the player readies there (a chooser then closes, as it does when the table is clicked) and
// opens the window again, as a person does.
void EveryWindowOpensAndCloses(Program& p, Player& player, int felt, const std::string& tag)
{
    HWND frame = p.Frame();
    for (const Opens& o : kWindows)
    {
        SCOPED_TRACE(tag + ": " + o.step);
        HWND w = NULL;
        for (int attempt = 1;; ++attempt)
        {
            player.ReadyWhenOffered();
            const std::vector<COLORREF> before = ScreenGrid();
            // A button greyed for a moment (while a hand is dealt, or the table is laid out
            // again after a change of felt on a slow machine) is clicked once it is offered.
            ASSERT_TRUE(WaitFor([&] { return ClickChild(frame, o.button); }, 60000))
                << "its button " << o.button << " is not offered";
            ASSERT_TRUE(
                WaitFor([&] { return (w = p.FindWindowOf(o.title, o.cls)) != NULL; }, 60000))
                << "nothing opened";
            // Drawn once its picture is on the screen, over the table that was there.
            const bool whole = WaitFor(
                [&] { return WindowLooksWhole(w).empty() && ScreenChanged(before, w) >= 60; },
                60000);
            // The table hides its sound chooser when a hand is dealt (and greys its button
            // then): opened a moment before, it goes again, and a person clicks once more.
            if (!whole && attempt < 3 && !Shown(w) && !Shown(p.FindWindowOf("ResultWnd")))
            {
                printf("[ tour     ] %s: the table hid it again; again\n", o.step);
                continue;
            }
            if (!whole && attempt < 3 && Shown(p.FindWindowOf("ResultWnd")))
            {
                printf("[ tour     ] %s: a hand ended over it (%s); again\n", o.step,
                       WindowLooksWhole(w).c_str());
                player.WaitPlaying([&] { return !Shown(p.FindWindowOf("ResultWnd")); }, 60000);
                if (Shown(w))
                    o.closeId ? ClickChild(w, o.closeId) : ClickChild(frame, o.button);
                WaitFor([&] { return !Shown(w); }, 60000);
                continue;
            }
            EXPECT_TRUE(whole) << WindowLooksWhole(w) << "; the screen changed at "
                               << ScreenChanged(before, w) << "% of it";
            break;
        }
        StepShot(tag + "-" + Slug(o.step) + "-open");
        if (o.closeId)
            EXPECT_TRUE(ClickChild(w, o.closeId)) << "its close button " << o.closeId;
        else
            EXPECT_TRUE(WaitFor([&] { return ClickChild(frame, o.button); }, 60000));
        EXPECT_TRUE(WaitFor([&] { return !Shown(w); }, 60000)) << "it did not close";
        EXPECT_TRUE(player.WaitPlaying([&] { return TableDrawnWith(frame, felt); }, 60000))
            << "the table is not drawn with felt " << felt
            << " after it closed: " << FeltOnScreen(frame);
        StepShot(tag + "-" + Slug(o.step) + "-closed");
        ASSERT_TRUE(p.Answers()) << p.Log();
    }
}

// Opens the chooser with the frame's skin button and clicks background style k in it (once
// only for a style the table is to refuse); the chooser, still open (NULL when it did not
// open).
HWND PickFelt(Program& p, HWND frame, int k, bool refused = false)
{
    if (!ClickChild(frame, kSkinButton))
        return NULL;
    HWND chooser = NULL;
    if (!WaitFor([&] { return (chooser = p.FindWindowOf("SkinStyle")) != NULL; }, 60000))
        return NULL;
    EXPECT_TRUE(PickStyleInChooser(p, chooser, k, refused ? 1 : 3))
        << "style " << k << " cannot be picked";
    return chooser;
}

void CloseChooser(Program& p, HWND frame)
{
    if (p.FindWindowOf("SkinStyle"))
        ClickChild(frame, kSkinButton);
    EXPECT_TRUE(WaitFor([&] { return p.FindWindowOf("SkinStyle") == NULL; }, 60000));
}

// Where the open felt chooser stands from the frame's skin button (it opens under it).
POINT ChooserFromButton(HWND frame, HWND chooser)
{
    RECT button, panel;
    GetWindowRect(Button(frame, kSkinButton), &button);
    GetWindowRect(chooser, &panel);
    return POINT{panel.left - button.left, panel.top - button.top};
}

// Closes the program as a player does: the close button, and OK to the question when one is
// asked (in a hand). The exit code, or -1 when it did not end.
int CloseAndLeave(Program& p)
{
    HWND frame = p.Frame();
    std::vector<HWND> before = p.WindowsOf("#32770");
    // While a hand is dealt the close button waits for the hand to land.
    HWND close = GetDlgItem(frame, kClose);
    WaitFor([&] { return Shown(close) && IsWindowEnabled(close); }, 60000);
    if (!ClickChild(frame, kClose))
    {
        ADD_FAILURE() << "no close button to click: frame " << frame << " window "
                      << IsWindow(frame) << " visible " << IsWindowVisible(frame) << "; button "
                      << close << " visible " << IsWindowVisible(close) << " enabled "
                      << IsWindowEnabled(close);
        StepShot("leave-no-button");
        return -1;
    }
    HWND question = NULL;
    WaitFor([&] { return !p.Running() || (question = NewDialog(p, before)) != NULL; }, 60000);
    if (question)
    {
        StepShot("leave-asked");
        EXPECT_TRUE(ClickChild(question, ID_MESSAGE_OK)) << "no OK on the question";
    }
    DWORD code = 1;
    if (p.WaitExit(120000, &code))
        return (int)code;
    ADD_FAILURE() << (question ? "asked, answered OK" : "not asked") << ", and still running; "
                  << (IsWindow(frame) ? "the table is there" : "the table is gone") << "\n"
                  << p.Boxes();
    StepShot("leave-failed");
    return -1;
}

} // namespace

TEST(TourButtons, EveryButtonMenuAndChooserOfTheTableOnEachFeltAndSize)
{
    LocalTable table(ClockTable(11));
    ASSERT_TRUE(table.Start());
    Program p;
    ASSERT_TRUE(p.Start(table.port(), PlayerAtTheTable()));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    Player player(p, table);
    {
        // What the frame shows before anything is clicked.
        std::string shown;
        for (int id = 169; id <= 184; ++id)
            if (Shown(Button(frame, id)))
                shown +=
                    " " + std::to_string(id) + (IsWindowEnabled(Button(frame, id)) ? "" : "(off)");
        printf("[ tour     ] buttons shown:%s\n", shown.c_str());
    }

    // Ready, by a click on the ready button: the hand is dealt and the turn clock runs.
    ASSERT_TRUE(WaitFor([&] { return Shown(Button(frame, kReady)) || !p.Running(); }, 60000))
        << "no ready button\n"
        << p.Log();
    StepShot("buttons-0-ready-offered");
    ASSERT_TRUE(player.ReadyWhenOffered());
    EXPECT_TRUE(WaitFor([&] { return !Shown(Button(frame, kReady)); }, 60000))
        << "the ready button stayed";
    HWND clock = FindWindowExA(frame, NULL, NULL, "CtrlTimer");
    EXPECT_TRUE(WaitFor([&] { return Shown(clock); }, 120000)) << "no turn clock: no hand dealt";
    StepShot("buttons-0-ready-clicked");
    EXPECT_EQ(0, FeltOnScreen(frame));

    // The screenshot button: the chat pane says where it went.
    ASSERT_TRUE(ClickChild(frame, kScreenshot));
    EXPECT_TRUE(WaitFor([&] { return ChatShows(frame, "截图已存储到"); }, 60000))
        << "no line about the screenshot; " << Joined(ChatLines(frame));
    StepShot("buttons-1-screenshot");

    // The watch permission: its picture changes with each click and comes back.
    {
        HWND watch = Button(frame, kWatch);
        ASSERT_TRUE(Shown(watch) && IsWindowEnabled(watch)) << "no watch button";
        RECT r;
        GetClientRect(watch, &r);
        auto look = [&]
        {
            POINT c = {r.right / 2, r.bottom / 2};
            MapWindowPoints(watch, frame, &c, 1);
            return AverageColour(frame, c.x, c.y,
                                 std::max<int>(2, std::min(r.right, r.bottom) / 3));
        };
        const COLORREF before = look();
        Click(watch);
        EXPECT_TRUE(WaitFor([&] { return ColourDistance(look(), before) > 30; }, 30000))
            << "the watch button looks the same after a click";
        StepShot("buttons-2-watch-off");
        Click(watch);
        EXPECT_TRUE(WaitFor([&] { return ColourDistance(look(), before) <= 12; }, 30000))
            << "the watch button did not come back";
        StepShot("buttons-2-watch-on");
    }

    // A chat line typed and sent with Enter: the pane lists it.
    {
        HWND input = Descendant(GetDlgItem(frame, kChat), "Edit");
        ASSERT_TRUE(input) << "no chat input";
        Click(input);
        for (const char* c = "hello table"; *c; ++c)
            PostMessageA(input, WM_CHAR, (WPARAM)(unsigned char)*c, 1);
        PostMessageA(input, WM_CHAR, VK_RETURN, 1);
        // Under the player's name, as every chat line: "[name]：words".
        EXPECT_TRUE(WaitFor([&] { return ChatShows(frame, "]：hello table"); }, 60000))
            << "the sent line is not listed under its sender's name; "
            << Joined(ChatLines(frame));
        StepShot("buttons-3-chat-sent");
    }

    // Quick clicks on the caption leave the table where it is. The system menu, opened by a
    // click on the caption's icon and left with Escape, then by Alt+Space and left with Escape;
    // then opened from the icon again and its last item, the About box, chosen from the
    // keyboard; the About box closed by its own button.
    {
        if (HaveXTools())
            EXPECT_EQ("", QuickCaptionClicks(frame, "buttons-4"));
        for (int round = 0; round < 3; ++round)
        {
            std::vector<HWND> before = p.WindowsOf("#32770");
            if (round == 1)
            {
                if (HaveXTools())
                    Xdo("key alt+space");
                else
                    PostMessageA(frame, WM_SYSCHAR, ' ', 1 << 29);
            }
            else
                ClickCaptionIcon(frame);
            HWND menu = NULL;
            ASSERT_TRUE(
                WaitFor([&] { return (menu = p.FindWindowOf(NULL, "#32768")) != NULL; }, 60000))
                << "no system menu " << (round == 1 ? "from Alt+Space" : "from the icon");
            Sleep(300);
            StepShot("buttons-4-system-menu-" + std::to_string(round));
            EXPECT_EQ("", WindowLooksWhole(menu));
            if (round < 2)
            {
                PressKeys(frame, {{VK_ESCAPE, "Escape"}});
                EXPECT_TRUE(WaitFor([&] { return !Shown(menu); }, 60000)) << "the menu stayed";
                continue;
            }
            PressKeys(frame, {{VK_UP, "Up"}, {VK_RETURN, "Return"}});
            HWND about = NULL;
            ASSERT_TRUE(WaitFor([&] { return (about = NewDialog(p, before)) != NULL; }, 60000))
                << "no About box from the system menu";
            EXPECT_TRUE(
                player.WaitPlaying([&] { return WindowLooksWhole(about).empty(); }, 60000))
                << WindowLooksWhole(about);
            StepShot("buttons-5-about");
            EXPECT_TRUE(ClickChild(about, ABOUT_OK));
            EXPECT_TRUE(WaitFor([&] { return !Shown(about); }, 60000)) << "the About box stayed";
        }
        EXPECT_TRUE(player.WaitPlaying([&] { return TableDrawnWith(frame, 0); }, 60000));
        StepShot("buttons-5-about-closed");
        ASSERT_TRUE(p.Answers()) << p.Log();
    }

    // The close button in a hand asks; the player stays.
    {
        ASSERT_TRUE(player.WaitPlaying([&] { return Shown(clock); }, 120000));
        std::vector<HWND> before = p.WindowsOf("#32770");
        HWND close = GetDlgItem(frame, kClose);
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(close) != 0; }, 60000));
        ASSERT_TRUE(ClickChild(frame, kClose));
        HWND question = NULL;
        ASSERT_TRUE(WaitFor([&] { return (question = NewDialog(p, before)) != NULL; }, 60000))
            << "the close button in a hand did not ask";
        EXPECT_TRUE(
            player.WaitPlaying([&] { return WindowLooksWhole(question).empty(); }, 60000))
            << WindowLooksWhole(question);
        StepShot("buttons-6-close-asked");
        EXPECT_TRUE(WaitFor(
            [&] {
                return p.Boxes().find(std::string("dialog: message: ") + kAskInHand) !=
                       std::string::npos;
            },
            60000))
            << p.Boxes();
        EXPECT_TRUE(ClickChild(question, ID_MESSAGE_CANCEL));
        EXPECT_TRUE(WaitFor([&] { return !Shown(question); }, 60000));
        StepShot("buttons-6-close-stayed");
        ASSERT_TRUE(p.Answers()) << "the program ended after \"stay\"";
    }

    // Every window of the table on each felt, in the first size class with the first two felts
    // and in the large one (maximised) with the other two.
    const struct
    {
        bool large;
        int felt;
    } rounds[] = {{false, 0}, {false, 1}, {true, 2}, {true, 3}};
    for (const auto& round : rounds)
    {
        const std::string tag = std::string("buttons-") + (round.large ? "large" : "small") +
                                "-felt" + std::to_string(round.felt);
        SCOPED_TRACE(tag);
        if (round.large != LargeClass(frame))
        {
            ASSERT_TRUE(ClickChild(frame, kMaximize));
            EXPECT_TRUE(WaitFor([&] { return LargeClass(frame) == round.large; }, 60000));
            ASSERT_TRUE(p.Answers()) << p.Log();
            StepShot(tag + "-size");
        }
        if (FeltOnScreen(frame) != round.felt)
        {
            HWND chooser = PickFelt(p, frame, round.felt);
            ASSERT_TRUE(chooser) << "the chooser did not open";
            EXPECT_TRUE(player.WaitPlaying([&] { return TableDrawnWith(frame, round.felt); }, 60000))
                << "the felt shows " << FeltOnScreen(frame);
            StepShot(tag + "-picked");
            CloseChooser(p, frame);
        }
        EveryWindowOpensAndCloses(p, player, round.felt, tag);
    }
    // Back to the first felt and size: the felt picked on the maximised table, the chooser
    // left open while the table is restored: it goes along, under its button.
    HWND chooser = PickFelt(p, frame, 0);
    ASSERT_TRUE(chooser) << "the chooser did not open";
    EXPECT_TRUE(player.WaitPlaying([&] { return TableDrawnWith(frame, 0); }, 60000));
    const POINT opened = ChooserFromButton(frame, chooser);
    ASSERT_TRUE(ClickChild(frame, kMaximize));
    EXPECT_TRUE(WaitFor([&] { return !LargeClass(frame); }, 60000));
    {
        RECT r;
        GetWindowRect(frame, &r);
        EXPECT_EQ(1024, r.right - r.left);
        EXPECT_EQ(743, r.bottom - r.top);
    }
    EXPECT_TRUE(player.WaitPlaying([&] { return TableDrawnWith(frame, 0); }, 60000));
    // Another process sees the window's size before the table has finished its layout: the
    // chooser is judged once it has (a check at the first look failed on a fast machine while
    // the restore was still loading the small table's pictures).
    ASSERT_TRUE(Shown(chooser)) << "the restore closed the chooser";
    POINT now = {0, 0};
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ChooserFromButton(frame, chooser);
            return now.x == opened.x && now.y == opened.y;
        },
        20000))
        << "the chooser stayed where the maximised table had it: (" << now.x << ", " << now.y
        << ") from its button, opened at (" << opened.x << ", " << opened.y << ")";
    StepShot("buttons-restored-chooser-open");
    CloseChooser(p, frame);
    StepShot("buttons-end");

    // Still answering, and still playing: a hand is finished after the tour.
    ASSERT_TRUE(p.Answers()) << p.Log();
    const int hands = table.handsPlayed();
    EXPECT_TRUE(player.WaitPlaying([&] { return table.handsPlayed() > hands; }, 600000))
        << "no hand finished after the tour\n"
        << p.Log();
    StepShot("buttons-hand-played");
    ASSERT_TRUE(p.Answers()) << p.Log();
    EXPECT_EQ(0, CloseAndLeave(p)) << p.Log();
    if (!p.Running())
    {
        table.Join();
        EXPECT_EQ(0, table.refusals());
    }
    EXPECT_GE(player.readies(), 1);
}

namespace
{

// Writes bytes that no picture decoder takes over every picture of a folder.
int SpoilPictures(const std::string& folder)
{
    int spoiled = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do
    {
        const std::string name = fd.cFileName;
        const size_t dot = name.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
        if (_stricmp(ext.c_str(), ".png") && _stricmp(ext.c_str(), ".bmp"))
            continue;
        FILE* f = fopen((folder + "\\" + name).c_str(), "wb");
        if (!f)
            continue;
        fputs("not a picture", f);
        fclose(f);
        ++spoiled;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return spoiled;
}

} // namespace

// Of a grid of points over the window (every 16 pixels, those inside `outside` left out), the
// percentage where the screen shows the first felt: a window drawn in front shows none of it,
// one lying behind the table shows the table's felt through most of its place.
int FeltShownThrough(HWND window, const RECT& outside)
{
    RECT r;
    if (!GetWindowRect(window, &r))
        return 100;
    HDC screen = GetDC(NULL);
    int points = 0, felt = 0;
    for (int y = r.top + 8; y < r.bottom - 8; y += 16)
        for (int x = r.left + 8; x < r.right - 8; x += 16)
        {
            const POINT p = {x, y};
            if (PtInRect(&outside, p))
                continue;
            ++points;
            const COLORREF c = GetPixel(screen, x, y);
            if (c != CLR_INVALID && ColourDistance(c, kFelts[0]) < 60)
                ++felt;
        }
    ReleaseDC(NULL, screen);
    return points ? felt * 100 / points : 100;
}

// The close button while a hand's result shows: the question comes at once, in front of the
// result window, while its countdown runs; the player stays, readies from the result window, and
// the next hand is dealt.
TEST(TourButtons, TheCloseButtonOverAHandsResultAsksAtOnce)
{
    LocalTable table(ClockTable(17));
    ASSERT_TRUE(table.Start());
    Program p;
    ASSERT_TRUE(p.Start(table.port(), PlayerAtTheTable()));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    Player player(p, table);
    HWND clock = FindWindowExA(frame, NULL, NULL, "CtrlTimer");
    ASSERT_TRUE(player.WaitPlaying([&] { return Shown(clock); }, 120000)) << "no hand dealt\n"
                                                                          << p.Log();
    // The hand runs to its end by the turn clock; the player does not ready from the result.
    HWND result = NULL;
    ASSERT_TRUE(WaitFor([&] { return Shown(result = p.FindWindowOf("ResultWnd")) || !p.Running(); },
                        900000))
        << "no result window\n"
        << p.Log();
    ASSERT_TRUE(Shown(result)) << p.Log();
    // Pressed at once: the result's countdown (30 s) must not end before the question comes,
    // however slow the machine.
    StepShot("result-close-0-result");
    std::vector<HWND> before = p.WindowsOf("#32770");
    HWND close = GetDlgItem(frame, kClose);
    ASSERT_TRUE(Shown(close) && IsWindowEnabled(close));
    ASSERT_TRUE(ClickChild(frame, kClose));
    HWND question = NULL;
    ASSERT_TRUE(WaitFor([&] { return (question = NewDialog(p, before)) != NULL || !Shown(result); },
                        60000));
    EXPECT_TRUE(question) << "no question while the result showed\n" << p.Boxes();
    EXPECT_TRUE(Shown(result)) << "the result window went before the question came";
    ASSERT_TRUE(question) << p.Log();
    EXPECT_TRUE(WaitFor([&] { return WindowLooksWhole(question).empty(); }, 20000))
        << WindowLooksWhole(question);
    StepShot("result-close-1-asked");
    // The result stays in sight around the question, its countdown running.
    RECT asked;
    GetWindowRect(question, &asked);
    EXPECT_TRUE(WaitFor([&] { return FeltShownThrough(result, asked) < 15; }, 20000))
        << "the result window went behind the table: " << FeltShownThrough(result, asked)
        << "% of it shows the felt";
    // The program logs a box once it shows, from its own timer: on a slow machine the line may
    // come a moment after the box is seen.
    EXPECT_TRUE(WaitFor(
        [&] {
            return p.Boxes().find(std::string("dialog: message: ") + kAskInHand) !=
                   std::string::npos;
        },
        20000))
        << p.Boxes();
    EXPECT_TRUE(ClickChild(question, ID_MESSAGE_CANCEL));
    EXPECT_TRUE(WaitFor([&] { return !Shown(question); }, 60000));
    EXPECT_EQ(1, CountOf(p.Boxes(), std::string("dialog: message: ") + kAskInHand)) << p.Boxes();
    // Staying: the next hand comes.
    EXPECT_TRUE(player.WaitPlaying([&] { return Shown(clock) && !Shown(result); }, 120000))
        << p.Log();
    StepShot("result-close-2-stayed");
    EXPECT_EQ(1, CountOf(p.Boxes(), std::string("dialog: message: ") + kAskInHand)) << p.Boxes();
    EXPECT_EQ(0, CloseAndLeave(p)) << p.Log();
    if (!p.Running())
        table.Join();
}

namespace
{

// A table that waits on the player: the turn clock runs for ten minutes, so no hand ends (and
// no window of a hand's end comes) while the pop-ups are looked at.
TableServerOptions WaitingTable(unsigned seed)
{
    TableServerOptions opt = ClockTable(seed);
    opt.turnSeconds = 600;
    return opt;
}

// What a pop-up keeps its place from: the table's middle (a window the player may drag), or
// the frame's button of that id.
const int kTableMiddle = 0;

// A pop-up of the table, the button that opens it, and what it keeps its place from.
struct Popup
{
    const char* name;
    int button;
    const char* title;
    int anchor;
    // The same place from its anchor at both sizes, the one it opened at (else each size class
    // has its own, a point of that class's layout, taken the first time the table has that
    // size).
    bool oneplace;
};

// The pop-ups a button of the table opens over it and leaves open while the table goes on, in
// the order they are opened: the order in which the table keeps them in front of it.
const Popup kPopups[] = {
    {"score window", kScore, "ScoreWnd", kTableMiddle, true},
    {"phrase chooser", kSoundChooser, "ThemeSoundWnd", kSoundChooser, false},
    {"felt chooser", kSkinButton, "SkinStyle", kSkinButton, true},
};

// Of the window's grid points (WindowOnScreen's), those that none of the windows `above`
// covers: what the screen shows of it in front of the table.
std::vector<bool> Uncovered(HWND window, const std::vector<HWND>& above)
{
    std::vector<bool> free;
    RECT r;
    if (!GetWindowRect(window, &r))
        return free;
    const int w = r.right - r.left, h = r.bottom - r.top;
    for (int j = 1; j < 8; ++j)
        for (int i = 1; i < 8; ++i)
        {
            const POINT at = {r.left + w * i / 8, r.top + h * j / 8};
            bool covered = false;
            for (HWND o : above)
            {
                RECT other;
                covered = covered || (Shown(o) && GetWindowRect(o, &other) && PtInRect(&other, at));
            }
            free.push_back(!covered);
        }
    return free;
}

// Of the points free in both, the percentage of (nearly) the same colour; 100 when fewer than
// a fifth of the points are free in both.
int SameWhereFree(const std::vector<COLORREF>& a, const std::vector<bool>& freeA,
                  const std::vector<COLORREF>& b, const std::vector<bool>& freeB)
{
    if (a.size() != b.size() || a.size() != freeA.size() || a.size() != freeB.size())
        return 0;
    size_t looked = 0, same = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (freeA[i] && freeB[i])
        {
            ++looked;
            same += ColourDistance(a[i], b[i]) < 24 ? 1 : 0;
        }
    return looked * 5 < a.size() ? 100 : (int)(same * 100 / looked);
}

// Where the pop-up stands from its anchor.
POINT FromAnchor(HWND frame, const Popup& popup, HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    if (popup.anchor == kTableMiddle)
    {
        // The middle of the table to the middle of the window.
        RECT f;
        GetWindowRect(frame, &f);
        return POINT{(r.left + r.right) / 2 - (f.left + f.right) / 2,
                     (r.top + r.bottom) / 2 - (f.top + f.bottom) / 2};
    }
    RECT anchor;
    GetWindowRect(Button(frame, popup.anchor), &anchor);
    return POINT{r.left - anchor.left, r.top - anchor.top};
}

} // namespace

// The pop-ups a player opens over the table (the score window, the phrase and felt choosers)
// left open while the table is maximised, restored and minimised through its own buttons and
// restored as a task bar asks: after each operation each stays in front of the table as it
// looked when it opened (in the same order among them), at its place from its anchor (the
// choosers' buttons, the table's middle for the score window), the same place each time the
// table has that size, and never past the table's edge; minimised and brought back, the table
// finds them where they stood. Maximised, the table fills the screen in the large size class.
// At the end each closes with its button's next click. Also on a 1600 x 1200 screen.
TEST(TourButtons, ThePopUpsOverTheTableKeepTheirPlacesThroughEveryWindowOperation)
{
    LocalTable table(WaitingTable(23));
    ASSERT_TRUE(table.Start());
    Program p;
    ASSERT_TRUE(p.Start(table.port(), PlayerAtTheTable()));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    Player player(p, table);
    HWND clock = FindWindowExA(frame, NULL, NULL, "CtrlTimer");
    ASSERT_TRUE(player.WaitPlaying([&] { return Shown(clock); }, 120000)) << "no hand dealt\n"
                                                                          << p.Log();
    const std::string screen = ScreenSize();
    printf("[ tour     ] screen %s\n", screen.c_str());
    if (!OwnScreen().empty())
        ASSERT_EQ(OwnScreen(), screen) << "the tour's own screen";
    const int back[2] = {ControlBackWidth(false), ControlBackWidth(true)};
    ASSERT_GT(back[1], back[0]);
    const int n = (int)(sizeof(kPopups) / sizeof(kPopups[0]));
    HWND window[n] = {};
    for (int i = 0; i < n; ++i)
    {
        const Popup& o = kPopups[i];
        ASSERT_TRUE(WaitFor([&] { return ClickChild(frame, o.button); }, 60000)) << o.name;
        ASSERT_TRUE(WaitFor([&] { return (window[i] = p.FindWindowOf(o.title)) != NULL; }, 60000))
            << o.name << " did not open";
    }
    // How the screen shows each once all are open, and where each stands from its anchor at
    // each size of the table.
    std::vector<std::vector<COLORREF>> look(n);
    EXPECT_TRUE(WaitFor(
        [&]
        {
            const std::vector<COLORREF> before = ScreenGrid();
            Sleep(300);
            return ScreenChanged(before, frame) < 2;
        },
        20000));
    // Each as it shows where the ones above it (in the window list, as they stand once open)
    // leave it free: they keep that order through every operation.
    std::vector<std::vector<bool>> freeAtOpen(n);
    std::vector<HWND> topDown;
    for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT))
        if (std::find(window, window + n, w) != window + n)
            topDown.push_back(w);
    auto ListOrder = [&]
    {
        std::string order;
        for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT))
            for (int i = 0; i < n; ++i)
                if (w == window[i])
                    order += std::string(" ") + kPopups[i].name;
        return order;
    };
    auto above = [&](int i)
    {
        return std::vector<HWND>(topDown.begin(),
                                 std::find(topDown.begin(), topDown.end(), window[i]));
    };
    for (int i = 0; i < n; ++i)
    {
        look[i] = WindowOnScreen(window[i]);
        freeAtOpen[i] = Uncovered(window[i], above(i));
    }
    StepShot("popups-" + screen + "-0-open");
    auto placesOf = [&]
    {
        std::vector<POINT> at;
        for (int i = 0; i < n; ++i)
            at.push_back(FromAnchor(frame, kPopups[i], window[i]));
        return at;
    };
    // Where each is to stand from its anchor with the table restored [0] and maximised [1], once
    // known: from the start for those of one place, else the first time the table has that size.
    const std::vector<POINT> opened = placesOf();
    std::vector<POINT> places[2] = {opened, opened};
    std::vector<bool> known[2] = {std::vector<bool>(n), std::vector<bool>(n)};
    for (int i = 0; i < n; ++i)
        known[0][i] = known[1][i] = kPopups[i].oneplace;

    struct Operation
    {
        const char* step;
        int button; // 0: restored as a task bar asks
        bool minimised;
        bool maximised;
    };
    const Operation operations[] = {
        {"maximised", kMaximize, false, true},
        {"restored", kMaximize, false, false},
        {"maximised-again", kMaximize, false, true},
        {"minimised", kMinimize, true, true},
        {"back-maximised", 0, false, true},
        {"restored-again", kMaximize, false, false},
        {"minimised-again", kMinimize, true, false},
        {"back", 0, false, false},
    };
    int step = 0;
    for (const Operation& op : operations)
    {
        SCOPED_TRACE(std::string(op.step) + " on " + screen);
        if (op.button)
            ASSERT_TRUE(ClickChild(frame, op.button));
        else
            PostMessageA(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
        if (op.minimised)
        {
            EXPECT_TRUE(WaitFor([&] { return IsIconic(frame) != 0; }, 60000)) << "not minimised";
            StepShot("popups-" + screen + "-" + std::to_string(++step) + "-" + op.step);
            continue;
        }
        EXPECT_TRUE(WaitFor(
            [&]
            {
                return !IsIconic(frame) && (IsZoomed(frame) != 0) == op.maximised &&
                       TableDrawnWith(frame, 0) && BlackShare(frame) < 2;
            },
            60000))
            << "the table is not drawn whole: the felt shows " << FeltOnScreen(frame) << ", "
            << BlackShare(frame) << "% of it is black";
        // Maximised, the table fills the screen's work area and is of the large class: its
        // control buttons stand apart on that class's back picture; restored, on the small's.
        RECT work = {}, whole = {};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        GetWindowRect(frame, &whole);
        if (op.maximised)
            EXPECT_TRUE(LargeClass(frame) && whole.left <= work.left && whole.top <= work.top &&
                        whole.right >= work.right && whole.bottom >= work.bottom)
                << "the maximised table (" << whole.left << "," << whole.top << ")-("
                << whole.right << "," << whole.bottom << ") does not fill the work area ("
                << work.left << "," << work.top << ")-(" << work.right << "," << work.bottom
                << ")";
        else
            EXPECT_FALSE(LargeClass(frame));
        std::string lefts;
        EXPECT_TRUE(WaitFor(
            [&] { return ControlButtonsApart(frame, back[op.maximised ? 1 : 0], &lefts); },
            30000))
            << "the control buttons stand at x " << lefts << ", not side by side on the "
            << back[op.maximised ? 1 : 0] << "-pixel back";
        const int size = op.maximised ? 1 : 0;
        const std::vector<POINT>& expected = places[size];
        std::string wrong;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                wrong.clear();
                RECT table;
                GetWindowRect(frame, &table);
                for (int i = 0; i < n; ++i)
                {
                    const Popup& o = kPopups[i];
                    const POINT at = FromAnchor(frame, o, window[i]);
                    const int same = SameWhereFree(look[i], freeAtOpen[i], WindowOnScreen(window[i]),
                                                   Uncovered(window[i], above(i)));
                    RECT r, inside;
                    GetWindowRect(window[i], &r);
                    // The first time at a size a pop-up at a point of the layout takes that
                    // size's place: it is only to be whole on the table.
                    const bool placed = !known[size][i] ||
                                        (at.x == expected[i].x && at.y == expected[i].y);
                    char text[256];
                    if (!Shown(window[i]))
                        snprintf(text, sizeof(text), " %s closed;", o.name);
                    else if (!placed)
                        snprintf(text, sizeof(text),
                                 " %s at (%ld, %ld) from its %s, (%ld, %ld) before;", o.name,
                                 at.x, at.y,
                                 o.anchor == kTableMiddle ? "table's middle" : "button",
                                 expected[i].x, expected[i].y);
                    else if (!IntersectRect(&inside, &r, &table) || !EqualRect(&inside, &r))
                        snprintf(text, sizeof(text), " %s (%ld,%ld)-(%ld,%ld) past the table's edge;",
                                 o.name, r.left, r.top, r.right, r.bottom);
                    else if (same < 80)
                        snprintf(text, sizeof(text),
                                 " %s: the screen shows %d%% of it as it opened;", o.name, same);
                    else
                        continue;
                    wrong += text;
                }
                return wrong.empty();
            },
            20000))
            << wrong << " (the window list from the top:" << ListOrder() << ")";
        StepShot("popups-" + screen + "-" + std::to_string(++step) + "-" + op.step);
        if (std::find(known[size].begin(), known[size].end(), false) != known[size].end())
        {
            // Where they stand still at this size.
            std::vector<POINT> at = placesOf();
            WaitFor(
                [&]
                {
                    const std::vector<POINT> before = at;
                    Sleep(200);
                    at = placesOf();
                    for (int i = 0; i < n; ++i)
                        if (at[i].x != before[i].x || at[i].y != before[i].y)
                            return false;
                    return true;
                },
                20000);
            for (int i = 0; i < n; ++i)
                if (!known[size][i])
                {
                    places[size][i] = at[i];
                    known[size][i] = true;
                }
        }
        ASSERT_TRUE(p.Answers()) << p.Log();
    }
    // The next click of each button closes its pop-up.
    for (int i = n - 1; i >= 0; --i)
    {
        EXPECT_TRUE(ClickChild(frame, kPopups[i].button)) << kPopups[i].name;
        EXPECT_TRUE(WaitFor([&] { return !Shown(window[i]); }, 60000))
            << kPopups[i].name << " stayed open after its button's click";
    }
    StepShot("popups-" + screen + "-end");
    EXPECT_EQ(0, CloseAndLeave(p)) << p.Log();
    if (!p.Running())
        table.Join();
}

namespace
{

// The frame's client area as the screen shows it.
struct Picture
{
    int w = 0, h = 0;
    std::vector<COLORREF> px;
    COLORREF at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < w && y < h ? px[(size_t)y * w + x] : RGB(0, 0, 0);
    }
};

Picture Capture(HWND frame)
{
    Picture pic;
    RECT r;
    if (!GetClientRect(frame, &r) || r.right <= 0 || r.bottom <= 0)
        return pic;
    POINT origin = {0, 0};
    ClientToScreen(frame, &origin);
    pic.w = r.right;
    pic.h = r.bottom;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = pic.w;
    bi.bmiHeader.biHeight = -pic.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, pic.w, pic.h, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    pic.px.resize((size_t)pic.w * pic.h);
    const DWORD* p = static_cast<const DWORD*>(bits);
    for (size_t i = 0; p && i < pic.px.size(); ++i)
        pic.px[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return pic;
}

// A tile's face: light ivory (the tile's front, as the generated tile bodies draw it), not the
// peach of a portrait or the pink of the felt's blossoms.
bool Light(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return r > 200 && g > 195 && b > 165 && r - g < 20 && g - b < 40;
}

// The local hand as the screen shows it, in the row above the chat pane: each tile's
// rectangle from left to right, and whether the last one stands apart from the row by a gap
// of felt (the tile just drawn). Each tile's look: its colours at a grid of points over its
// face, at the same places of the face whatever the tiles' size.
struct HandRow
{
    std::vector<RECT> tiles;
    std::vector<std::vector<COLORREF>> looks;
    bool drawnApart = false;
};

HandRow ReadHand(HWND frame, const Picture& pic)
{
    HandRow hand;
    RECT chat;
    HWND pane = GetDlgItem(frame, kChat);
    if (!pane || !GetWindowRect(pane, &chat))
        return hand;
    MapWindowPoints(NULL, frame, reinterpret_cast<POINT*>(&chat), 2);
    // The row of the most light pixels in the band above the chat pane lies across the hand's
    // faces; the face band is the rows around it that are about as light.
    auto lightIn = [&](int y)
    {
        int n = 0;
        for (int x = 0; x < pic.w; ++x)
            n += Light(pic.at(x, y)) ? 1 : 0;
        return n;
    };
    int best = -1, most = 0;
    for (int y = chat.top - 4; y > chat.top - 220 && y > 0; --y)
        if (lightIn(y) > most)
            most = lightIn(y), best = y;
    if (best < 0 || most < 100)
        return hand;
    int top = best, bottom = best;
    while (top > 0 && lightIn(top - 1) * 10 >= most * 6)
        --top;
    while (bottom + 1 < chat.top && lightIn(bottom + 1) * 10 >= most * 6)
        ++bottom;
    // Across the face band's middle: runs of tile (anything light or dark that is not the
    // felt between tiles). A tile's side edges are darker than its face but lighter than the
    // felt's gap: the gap is a run of several pixels where no row of the band is light.
    const int mid = (top + bottom) / 2;
    std::vector<bool> column(pic.w, false);
    for (int x = 0; x < pic.w; ++x)
        for (int y = top; y <= bottom && !column[x]; ++y)
            column[x] = Light(pic.at(x, y));
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < pic.w;)
    {
        if (!column[x])
        {
            ++x;
            continue;
        }
        int end = x;
        while (end + 1 < pic.w && (column[end + 1] || (end + 2 < pic.w && column[end + 2])))
            ++end;
        if (end - x >= 12)
            runs.push_back({x, end});
        x = end + 1;
    }
    (void)mid;
    if (runs.empty())
        return hand;
    // The last run is one tile when the drawn tile stands apart: its width is the tile's.
    const int w = runs.back().second - runs.back().first + 1;
    for (const auto& run : runs)
    {
        const int len = run.second - run.first + 1;
        const int n = std::max(1, (len + w / 2) / w);
        for (int k = 0; k < n; ++k)
        {
            RECT t = {run.first + k * len / n, top, run.first + (k + 1) * len / n, bottom + 1};
            hand.tiles.push_back(t);
        }
    }
    hand.drawnApart = runs.size() >= 2 && (runs.back().first - runs[runs.size() - 2].second) >= 4 &&
                      (runs.back().first - runs[runs.size() - 2].second) <= 12;
    // Each tile's look: the average colour of each block of a 5 x 8 grid over its face, so
    // that a tile drawn at another size looks as it did.
    for (const RECT& t : hand.tiles)
    {
        std::vector<COLORREF> look;
        const int tw = t.right - t.left, th = t.bottom - t.top;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 5; ++i)
            {
                long r = 0, g = 0, b = 0, n = 0;
                for (int y = t.top + th * j / 8; y < t.top + th * (j + 1) / 8; ++y)
                    for (int x = t.left + 2 + (tw - 4) * i / 5; x < t.left + 2 + (tw - 4) * (i + 1) / 5;
                         ++x, ++n)
                    {
                        const COLORREF c = pic.at(x, y);
                        r += GetRValue(c), g += GetGValue(c), b += GetBValue(c);
                    }
                look.push_back(n ? RGB(r / n, g / n, b / n) : RGB(0, 0, 0));
            }
        hand.looks.push_back(look);
    }
    return hand;
}

int LookDistance(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    if (a.size() != b.size())
        return INT_MAX;
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d += ColourDistance(a[i], b[i]);
    return d;
}

// Of the tiles of `before`, the one `look` is most like.
int MostLike(const HandRow& before, const std::vector<COLORREF>& look)
{
    int best = -1, distance = INT_MAX;
    for (size_t i = 0; i < before.looks.size(); ++i)
        if (LookDistance(before.looks[i], look) < distance)
            distance = LookDistance(before.looks[i], look), best = (int)i;
    return best;
}

// What is wrong with the hand the screen shows now against the one it showed before: the
// drawn tile not apart, another tile in its place, the row in another order ("" when none).
// The same size class compares tile by tile; across classes each tile is to look most like
// the one it was.
std::string HandChanged(const HandRow& before, const HandRow& now)
{
    if (!now.drawnApart)
        return "no tile stands apart at the right of the hand";
    if (now.tiles.size() != before.tiles.size())
        return "the hand shows " + std::to_string(now.tiles.size()) + " tiles, not " +
               std::to_string(before.tiles.size());
    // A tile is where it was when it looks like the tile that stood there before, at least
    // nearly as much as like any other (two tiles of one face look alike).
    std::string wrong;
    for (size_t i = 0; i < now.looks.size(); ++i)
    {
        const int like = MostLike(before, now.looks[i]);
        const int best = like < 0 ? INT_MAX : LookDistance(before.looks[like], now.looks[i]);
        if (like < 0 || LookDistance(before.looks[i], now.looks[i]) > best + best / 10 + 40)
            wrong += " tile " + std::to_string(i) + " looks like tile " + std::to_string(like) +
                     " did;";
    }
    if (!wrong.empty() && wrong.find(" tile " + std::to_string(now.looks.size() - 1) + " ") !=
                              std::string::npos)
        wrong = " the tile set apart is not the one drawn;" + wrong;
    return wrong;
}

// The user list of the chat pane: its rows (the stand-in's list answers its count to another
// program).
int PlayersListed(HWND frame)
{
    HWND list = Descendant(GetDlgItem(frame, kChat), "SysListView32");
    return list ? (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) : -1;
}

// What the user list reads on the screen ("" when it reads each player's name, nickname and
// state as the table's chat service tells them).
std::string PlayersRead(HWND frame)
{
    static const std::vector<std::vector<std::string>> players = {
        {"alice", "alice", "游戏中"},
        {"bot0", "清风", "游戏中"},
        {"bot2", "松涛", "游戏中"},
        {"bot3", "竹影", "游戏中"}};
    HWND list = Descendant(GetDlgItem(frame, kChat), "SysListView32");
    return list ? screenlook::ListReadsRows(list, players) : "no player list";
}

// A click at a point of the frame, as a person makes it.
void ClickAt(HWND frame, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageA(frame, WM_MOUSEMOVE, 0, at);
    PostMessageA(frame, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(frame, WM_LBUTTONUP, 0, at);
}

const int kPass = 170;

} // namespace

// What a player meets after a felt change, a tile-set change and a window operation in a hand:
// the chat pane lists every player still, and the tile just drawn stays apart at the right of
// the hand with every tile where it was (the felt changed through the chooser by clicks, the
// table maximised into the large size class and restored). In the first hand and in a later
// one. The player discards each drawn tile by a click and passes each offer.
TEST(TourButtons, AFeltChangeAndAMaximiseKeepThePlayersListAndTheDrawnTileApart)
{
    TableServerOptions opt = WaitingTable(31);
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    Program p;
    ProgramOptions o = PlayerAtTheTable();
    o.chatPort = table.chatPort(); // the table's chat service, as a lobby names its chat server
    ASSERT_TRUE(p.Start(table.port(), o));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    Player player(p, table);
    HWND clock = FindWindowExA(frame, NULL, NULL, "CtrlTimer");
    const std::string screen = ScreenSize();
    std::string read;
    auto ReadsPlayers = [&] { return WaitFor([&] { return (read = PlayersRead(frame)).empty(); }, 30000); };
    printf("[ tour     ] screen %s\n", screen.c_str());
    int felt = 0;
    for (int hand = 1; hand <= 2; ++hand)
    {
        SCOPED_TRACE("hand " + std::to_string(hand));
        ASSERT_TRUE(player.WaitPlaying([&] { return Shown(clock); }, 180000))
            << "no hand dealt\n" << p.Log();
        // The player's turn with the tile just drawn apart, the hand standing still; offers
        // passed meanwhile.
        HandRow before;
        ASSERT_TRUE(player.WaitPlaying(
            [&]
            {
                if (ClickChild(frame, kPass))
                    return false;
                const HandRow first = ReadHand(frame, Capture(frame));
                Sleep(500);
                before = ReadHand(frame, Capture(frame));
                return before.drawnApart && !Shown(Button(frame, kPass)) &&
                       before.tiles.size() == first.tiles.size() &&
                       HandChanged(first, before).empty();
            },
            300000))
            << "the player's turn did not come\n" << p.Log();
        StepShot("reskin-hand" + std::to_string(hand) + "-turn");
        EXPECT_TRUE(WaitFor([&] { return PlayersListed(frame) == 4; }, 30000))
            << "the chat pane lists " << PlayersListed(frame) << " players";
        const int listed = PlayersListed(frame);
        EXPECT_TRUE(ReadsPlayers()) << "the player list:" << read;

        std::string wrong;
        // The hand the screen shows is the one it showed before, tile by tile (the table at
        // the same size).
        auto SameHand = [&](const HandRow& reference)
        {
            return WaitFor(
                [&]
                {
                    return (wrong = HandChanged(reference, ReadHand(frame, Capture(frame))))
                        .empty();
                },
                20000);
        };
        // Another felt (and its tiles) through the chooser, then the tiles alone.
        auto ChangeFelt = [&]
        {
            felt = (felt + 1) % 4;
            ASSERT_TRUE(WaitFor([&] { return ClickChild(frame, kSkinButton); }, 60000));
            HWND chooser = NULL;
            ASSERT_TRUE(
                WaitFor([&] { return (chooser = p.FindWindowOf("SkinStyle")) != NULL; }, 60000));
            ASSERT_TRUE(PickStyleInChooser(p, chooser, felt));
            EXPECT_TRUE(WaitFor([&] { return TableDrawnWith(frame, felt); }, 60000))
                << "felt " << felt << " not drawn";
            EXPECT_TRUE(SameHand(before)) << "after the felt change:" << wrong;
            EXPECT_EQ(listed, PlayersListed(frame)) << "after the felt change";
            EXPECT_TRUE(ReadsPlayers()) << "after the felt change:" << read;
            StepShot("reskin-hand" + std::to_string(hand) + "-felt" + std::to_string(felt));
            ClickChild(chooser, SKINSTYLE_TAB_TILE);
            const int tiles = (felt + 2) % 4;
            ASSERT_TRUE(
                WaitFor([&] { return ClickChild(chooser, SKINSTYLE_TILE_FIRST + tiles); }, 60000));
            EXPECT_TRUE(WaitFor(
                [&] { return !IsWindowEnabled(GetDlgItem(chooser, SKINSTYLE_TILE_FIRST + tiles)); },
                60000));
            EXPECT_TRUE(SameHand(before)) << "after the tile-set change:" << wrong;
            EXPECT_EQ(listed, PlayersListed(frame)) << "after the tile-set change";
            EXPECT_TRUE(ReadsPlayers()) << "after the tile-set change:" << read;
            StepShot("reskin-hand" + std::to_string(hand) + "-tiles" + std::to_string(tiles));
            ASSERT_TRUE(ClickChild(frame, kSkinButton)); // closes the chooser
            EXPECT_TRUE(WaitFor([&] { return !Shown(chooser); }, 30000));
            before = ReadHand(frame, Capture(frame)); // on the new tiles
        };
        // Maximised (the large size class on a screen large enough): the drawn tile still
        // apart; restored: every tile where it was.
        auto MaximiseAndRestore = [&]
        {
            for (bool maximised : {true, false})
            {
                SCOPED_TRACE(maximised ? "maximised" : "restored");
                ASSERT_TRUE(ClickChild(frame, kMaximize));
                EXPECT_TRUE(WaitFor(
                    [&]
                    {
                        if ((IsZoomed(frame) != 0) != maximised || !TableDrawnWith(frame, felt) ||
                            BlackShare(frame) >= 2)
                            return false;
                        const HandRow now = ReadHand(frame, Capture(frame));
                        return now.drawnApart && now.tiles.size() == before.tiles.size();
                    },
                    60000))
                    << "the tile just drawn does not stand apart";
                if (!maximised)
                    EXPECT_TRUE(SameHand(before)) << "after a maximise and a restore:" << wrong;
                EXPECT_EQ(listed, PlayersListed(frame));
                EXPECT_TRUE(ReadsPlayers()) << read;
                StepShot("reskin-hand" + std::to_string(hand) + "-" +
                         (maximised ? "maximised" : "restored"));
            }
        };
        // The first hand changes the felt first, a later one maximises first: a window
        // operation alone then shows what it does to the hand.
        if (hand == 1)
        {
            ChangeFelt();
            MaximiseAndRestore();
        }
        else
        {
            MaximiseAndRestore();
            ChangeFelt();
        }
        // The drawn tile discarded by a click; the hand then plays on to its end, each offer
        // passed and each drawn tile discarded.
        const HandRow now = ReadHand(frame, Capture(frame));
        ASSERT_FALSE(now.tiles.empty());
        const RECT& drawn = now.tiles.back();
        ClickAt(frame, (drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2);
        const int hands = table.handsPlayed();
        ASSERT_TRUE(WaitFor(
            [&]
            {
                if (!p.Running() || table.handsPlayed() > hands)
                    return true;
                if (ClickChild(frame, kPass))
                    return false;
                const HandRow row = ReadHand(frame, Capture(frame));
                if (row.drawnApart && !row.tiles.empty())
                {
                    Sleep(300);
                    const HandRow still = ReadHand(frame, Capture(frame));
                    if (still.drawnApart && HandChanged(row, still).empty())
                    {
                        const RECT& t = still.tiles.back();
                        ClickAt(frame, (t.left + t.right) / 2, (t.top + t.bottom) / 2);
                        Sleep(1000);
                    }
                }
                return false;
            },
            600000))
            << "the hand did not end\n" << p.Log();
        ASSERT_TRUE(p.Running()) << p.Log();
    }
    EXPECT_EQ(0, CloseAndLeave(p)) << p.Log();
    if (!p.Running())
        table.Join();
}

namespace
{

// The platform's shared folder (where the control skins are) named for one case and given back
// afterwards. The case runs in a Wine session of its own (tests/tour/CMakeLists.txt): the
// programs of the run beside it keep the run's platform folder.
class PlatformFolderScope
{
public:
    explicit PlatformFolderScope(const std::string& folder)
    {
        m_had = Read(&m_old);
        Write(folder.c_str());
    }
    ~PlatformFolderScope() { Write(m_had ? m_old.c_str() : NULL); }

private:
    static bool Read(std::string* value)
    {
        char buffer[MAX_PATH] = "";
        DWORD size = sizeof(buffer) - 1;
        HKEY key;
        bool found = false;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kShare, 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            found = RegQueryValueExA(key, "Path", NULL, NULL, (BYTE*)buffer, &size) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
        *value = buffer;
        return found;
    }
    static void Write(const char* value)
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kShare, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                            NULL) != ERROR_SUCCESS)
            return;
        if (value)
            RegSetValueExA(key, "Path", 0, REG_SZ, (const BYTE*)value, lstrlenA(value) + 1);
        else
            RegDeleteValueA(key, "Path");
        RegCloseKey(key);
    }
    static constexpr const char* kShare = "Software\\Hollowmere\\Game\\Share";
    bool m_had = false;
    std::string m_old;
};

} // namespace

// A felt that does not load is refused: the table stays on its own felt, whole, with the notice
// for the player, and plays on. The program's own copy of its folder, which is also the
// platform's folder for the case, has three broken felts: the second's control skin is missing,
// the third's pictures do not decode, the fourth's folder is missing. Each is picked in the
// chooser by a click; the test waits on the notice window and on the table, never on time.
TEST(TourButtons, ABrokenFeltLeavesTheTableOnItsOwnFeltWithANotice)
{
    const std::string folder = CopyProgramFolder(
        "brokenfelt", {"odctrls", "Theme", "ACartoon", "Share", "default0", "default1", "default2",
                       "tile0", "tile1", "tile2", "tile3", "sound", "help"});
    ASSERT_TRUE(DeleteFileA((folder + "\\odctrls\\pexa_skn1.ini").c_str()));
    PlatformFolderScope platform(folder);
    ASSERT_GT(SpoilPictures(folder + "\\default2"), 10);
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\default3").c_str()));

    LocalTable table(ClockTable(13));
    ASSERT_TRUE(table.Start());
    Program p;
    ASSERT_TRUE(p.Start(table.port(), PlayerAtTheTable(folder)));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    Player player(p, table);
    HWND clock = FindWindowExA(frame, NULL, NULL, "CtrlTimer");
    ASSERT_TRUE(player.WaitPlaying([&] { return Shown(clock); }, 120000)) << "no hand dealt\n"
                                                                          << p.Log();
    ASSERT_TRUE(player.WaitPlaying([&] { return TableDrawnWith(frame, 0); }, 60000));
    StepShot("brokenfelt-0-start");

    const struct
    {
        int felt;
        const char* what;
    } broken[] = {
        {1, "its control skin missing"},
        {2, "its pictures do not decode"},
        {3, "its folder missing"},
    };
    for (const auto& b : broken)
    {
        SCOPED_TRACE(std::string("felt ") + std::to_string(b.felt) + ": " + b.what);
        const std::string tag = "brokenfelt-" + std::to_string(b.felt);
        std::vector<HWND> before = p.WindowsOf("#32770");
        HWND chooser = PickFelt(p, frame, b.felt);
        ASSERT_TRUE(chooser) << "the chooser did not open";
        // No notice: the table goes on, on its own felt, once the loading window is gone.
        EXPECT_TRUE(WaitFor([&] { return p.FindWindowOf(NULL, "LOADING_WND") == NULL; }, 120000))
            << "the loading window stayed";
        EXPECT_EQ(NULL, NewDialog(p, before)) << "a dialog opened";
        // The table whole on its own felt: the felt, the frame's buttons, the chat pane; the
        // chooser still marks the first felt as the current one and offers the broken one.
        EXPECT_TRUE(player.WaitPlaying([&] { return TableDrawnWith(frame, 0); }, 60000))
            << "the felt shows " << FeltOnScreen(frame);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(chooser, SKINSTYLE_BACK_FIRST)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(chooser, SKINSTYLE_BACK_FIRST + b.felt)));
        StepShot(tag + "-refused");
        CloseChooser(p, frame);
        for (int id :
             {(int)kSkinButton, (int)kScreenshot, (int)kHelp, 178, (int)kMaximize, (int)kClose})
            EXPECT_TRUE(Drawn(GetDlgItem(frame, id))) << "button " << id;
        EXPECT_TRUE(Shown(GetDlgItem(frame, kChat))) << "no chat pane";
        EXPECT_TRUE(p.FindWindowOf(NULL, "LOADING_WND") == NULL) << "the loading window stayed";
        ASSERT_TRUE(p.Answers()) << p.Log();
    }
    // The table plays on.
    const int hands = table.handsPlayed();
    EXPECT_TRUE(player.WaitPlaying([&] { return table.handsPlayed() > hands; }, 600000))
        << "no hand finished after the broken felts\n"
        << p.Log();
    EXPECT_TRUE(player.WaitPlaying([&] { return TableDrawnWith(frame, 0); }, 60000));
    StepShot("brokenfelt-hand-played");
    EXPECT_EQ(0, CloseAndLeave(p)) << p.Log();
    if (!p.Running())
    {
        table.Join();
        EXPECT_EQ(0, table.refusals());
        RemoveFolder(folder);
    }
}

namespace
{

// Where the screen shows a window of the program: the X server's own place of its X window
// (whose id Wine keeps in a property of the window), which a person's click aims at whatever
// the window's record says. False when it cannot be read.
bool OnScreenAt(HWND window, POINT* at)
{
    const ULONG_PTR id = (ULONG_PTR)GetPropA(window, "__wine_x11_whole_window");
    if (!id)
        return false;
    const std::string out = XOutput("xwininfo -id " + std::to_string((unsigned long long)id));
    const char* x = strstr(out.c_str(), "Absolute upper-left X:");
    const char* y = strstr(out.c_str(), "Absolute upper-left Y:");
    if (!x || !y)
        return false;
    at->x = atol(x + strlen("Absolute upper-left X:"));
    at->y = atol(y + strlen("Absolute upper-left Y:"));
    return true;
}

// A person's click, real pointer input on the X display, at a point of the window's client
// area (as the screen shows the window): quick, or held 300 ms. Done when it returns.
bool XClickIn(HWND window, POINT client, bool slow)
{
    RECT w;
    POINT at, origin = {0, 0};
    if (!GetWindowRect(window, &w) || !ClientToScreen(window, &origin) || !OnScreenAt(window, &at))
        return false;
    const long x = at.x + origin.x - w.left + client.x, y = at.y + origin.y - w.top + client.y;
    char command[160];
    snprintf(command, sizeof(command),
             slow ? "xdotool mousemove %ld %ld sleep 0.2 mousedown 1 sleep 0.3 mouseup 1"
                  : "xdotool mousemove %ld %ld sleep 0.2 click 1",
             x, y);
    XOutput(command);
    return true;
}

// The same on a child control of the window, at its middle.
bool XClickChild(HWND window, int id, bool slow)
{
    HWND child = GetDlgItem(window, id);
    RECT c;
    if (!child || !GetWindowRect(child, &c))
        return false;
    POINT middle = {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    ScreenToClient(window, &middle);
    return XClickIn(window, middle, slow);
}

} // namespace

// Under a window manager, as on a person's desktop, with a person's real clicks where the
// screen shows the buttons: the sound settings and the About box, each opened twenty times,
// answer the first click on their own buttons (quick and slow clicks, each of their buttons in
// turn); after them, and after an About box left with Escape, a click on the tile just drawn
// discards it at once; Enter in the chat pane's input line sends the line, and the next line
// typed after it, and a line after each Alt+F4 left with 取消.
TEST(TourButtons, TheTablesDialogsAnswerAPersonsClicksUnderAWindowManager)
{
    TOUR_UNDER_A_WINDOW_MANAGER(manager);
    LocalTable table(WaitingTable(41));
    ASSERT_TRUE(table.Start());
    Program p;
    ProgramOptions o = PlayerAtTheTable();
    o.chatPort = table.chatPort();
    ASSERT_TRUE(p.Start(table.port(), o));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    Player player(p, table);

    // The player's turn, the tile just drawn apart and the hand standing still (offers passed).
    HandRow hand;
    auto OwnTurn = [&]
    {
        return player.WaitPlaying(
            [&]
            {
                if (ClickChild(frame, kPass))
                    return false;
                const HandRow first = ReadHand(frame, Capture(frame));
                Sleep(500);
                hand = ReadHand(frame, Capture(frame));
                return hand.drawnApart && !Shown(Button(frame, kPass)) &&
                       hand.tiles.size() == first.tiles.size() &&
                       HandChanged(first, hand).empty();
            },
            300000);
    };
    // A click on the tile just drawn: the hand gives it up at once (a table that ignores the
    // click keeps it there until the turn clock runs out, minutes later).
    auto DiscardsAtOnce = [&](const std::string& after)
    {
        SCOPED_TRACE("after " + after);
        ASSERT_FALSE(hand.tiles.empty());
        const RECT t = hand.tiles.back();
        const size_t tiles = hand.tiles.size();
        ASSERT_TRUE(XClickIn(frame, {(t.left + t.right) / 2, (t.top + t.bottom) / 2}, false));
        const DWORD clicked = GetTickCount();
        EXPECT_TRUE(WaitFor(
            [&]
            {
                const HandRow now = ReadHand(frame, Capture(frame));
                return now.tiles.size() < tiles && !now.drawnApart;
            },
            3000))
            << "the tile clicked is still in the hand " << GetTickCount() - clicked << " ms later";
        StepShot("wmdialogs-discarded-after-" + Slug(after));
    };

    // A dialog opened twenty times, closed each time by one click on one of its buttons in
    // turn, quick and slow: the openings whose click it ignored (it is then left with Escape).
    auto Openings = [&](const char* name, const std::function<void()>& open,
                        const std::vector<int>& buttons)
    {
        std::string ignored;
        for (int i = 0; i < 20; ++i)
        {
            const std::vector<HWND> before = p.WindowsOf("#32770");
            open();
            HWND dialog = NULL;
            if (!WaitFor([&] { return (dialog = NewDialog(p, before)) != NULL; }, 30000))
            {
                ADD_FAILURE() << name << " " << i << ": did not open\n" << p.Log();
                return;
            }
            Sleep(700); // a person sees it before clicking
            const int button = buttons[i % buttons.size()];
            const bool slow = i % 2 == 1;
            EXPECT_TRUE(XClickChild(dialog, button, slow)) << name << " " << i;
            if (WaitFor([&] { return !Shown(dialog); }, 5000))
                continue;
            RECT r;
            GetWindowRect(dialog, &r);
            POINT at = {0, 0};
            OnScreenAt(dialog, &at);
            ignored += std::string(" ") + name + " " + std::to_string(i) + " (button " +
                       std::to_string(button) + (slow ? ", slow" : ", quick") + "; recorded at " +
                       std::to_string(r.left) + "," + std::to_string(r.top) + ", shown at " +
                       std::to_string(at.x) + "," + std::to_string(at.y) + ")";
            if (ignored.size() < 400)
                StepShot(std::string("wmdialogs-ignored-") + name + std::to_string(i));
            XOutput("xdotool key Escape");
            EXPECT_TRUE(WaitFor([&] { return !Shown(dialog); }, 10000)) << name << " " << i;
        }
        EXPECT_EQ("", ignored) << "openings whose first click the dialog ignored";
    };

    ASSERT_TRUE(OwnTurn()) << "the player's turn did not come\n" << p.Log();
    ASSERT_TRUE(Managed()) << "the window manager does not manage the table";
    Openings(
        "sound", [&] { XClickChild(frame, kSoundSettings, false); },
        {SOUNDDLG_CLOSE, SOUNDDLG_CANCEL, SOUNDDLG_OK});
    DiscardsAtOnce("the sound settings");

    ASSERT_TRUE(OwnTurn()) << "the player's turn did not come\n" << p.Log();
    Openings(
        "about", [&] { PostMessageA(frame, WM_SYSCOMMAND, 16, 0); }, {ABOUT_OK, ABOUT_CLOSE});
    DiscardsAtOnce("the About box");

    // An About box left with Escape, no click on it.
    ASSERT_TRUE(OwnTurn()) << "the player's turn did not come\n" << p.Log();
    {
        const std::vector<HWND> before = p.WindowsOf("#32770");
        PostMessageA(frame, WM_SYSCOMMAND, 16, 0);
        HWND about = NULL;
        ASSERT_TRUE(WaitFor([&] { return (about = NewDialog(p, before)) != NULL; }, 30000));
        Sleep(700);
        XOutput("xdotool key Escape");
        ASSERT_TRUE(WaitFor([&] { return !Shown(about); }, 10000));
    }
    DiscardsAtOnce("Escape on the About box");

    // Enter in the chat pane's input line sends the line, typed as a person types it.
    {
        HWND input = Descendant(GetDlgItem(frame, kChat), "Edit");
        ASSERT_TRUE(input) << "no chat input";
        RECT r;
        GetClientRect(input, &r);
        POINT middle = {r.right / 2, r.bottom / 2};
        MapWindowPoints(input, frame, &middle, 1);
        ASSERT_TRUE(XClickIn(frame, middle, false));
        XOutput("xdotool type --delay 50 'hello under a manager'");
        XOutput("xdotool key Return");
        EXPECT_TRUE(WaitFor([&] { return ChatShows(frame, "]：hello under a manager"); }, 30000))
            << Joined(ChatLines(frame));
        EXPECT_FALSE(IsZoomed(frame)) << "Enter in the chat line maximised the table";
        // The line shows in the player's balloon; the keys stay with the line: a second line
        // typed at once, without a click, is sent too.
        XOutput("xdotool type --delay 50 'and a second one'");
        XOutput("xdotool key Return");
        EXPECT_TRUE(WaitFor([&] { return ChatShows(frame, "]：and a second one"); }, 30000))
            << "the second line went elsewhere: " << Joined(ChatLines(frame));
        StepShot("wmdialogs-chat-sent");
        // Alt+F4 is the window manager's key: the table asks whether to leave, and 取消 keeps
        // it. The manager holds the keyboard from F4 until it has acted, and the Alt key's
        // release goes to it. On a busy machine the program reads the keys late, after the
        // manager let the keyboard go: the program is held for half a second while the keys
        // go, as such a machine holds it. A line typed after 取消 and sent with Enter is sent,
        // and the table keeps its size, each time.
        const ULONG_PTR xid = (ULONG_PTR)GetPropA(frame, "__wine_x11_whole_window");
        ASSERT_TRUE(xid) << "no X window of the table";
        const std::string pidText =
            XOutput("xprop -id " + std::to_string((unsigned long long)xid) + " _NET_WM_PID");
        const char* eq = strstr(pidText.c_str(), "= ");
        const long unixPid = eq ? atol(eq + 2) : 0;
        ASSERT_GT(unixPid, 0) << "no process of the table's X window: " << pidText;
        const std::string pid = std::to_string(unixPid);
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE("after Alt+F4 and 取消, round " + std::to_string(round));
            const std::vector<HWND> before = p.WindowsOf("#32770");
            XOutput("(kill -STOP " + pid + "; xdotool key alt+F4; sleep 0.5; kill -CONT " + pid +
                    ")");
            HWND question = NULL;
            ASSERT_TRUE(WaitFor([&] { return (question = NewDialog(p, before)) != NULL; }, 30000))
                << "Alt+F4 brought no question\n" << p.Boxes();
            Sleep(700); // a person reads it before clicking
            ASSERT_TRUE(XClickChild(question, ID_MESSAGE_CANCEL, false));
            ASSERT_TRUE(WaitFor([&] { return !Shown(question); }, 10000)) << "取消 not taken";
            ASSERT_TRUE(XClickIn(frame, middle, false));
            const std::string line = "line " + std::to_string(round + 3);
            XOutput("xdotool type --delay 50 '" + line + "'");
            XOutput("xdotool key Return");
            EXPECT_TRUE(WaitFor([&] { return ChatShows(frame, ("]：" + line).c_str()); }, 30000))
                << "the line was not sent: " << Joined(ChatLines(frame));
            EXPECT_FALSE(IsZoomed(frame)) << "Enter in the chat line maximised the table";
            if (IsZoomed(frame))
            {
                StepShot("wmdialogs-chat-enter-maximised");
                ShowWindow(frame, SW_RESTORE);
                WaitFor([&] { return !IsZoomed(frame); }, 10000);
            }
        }
    }
    EXPECT_EQ(0, CloseAndLeave(p)) << p.Log();
    if (!p.Running())
        table.Join();
}

namespace
{

const int kDeclareReady = 172; // 听

// The ready option pop-up of the table (the dialog holding the option's check boxes), NULL when
// none shows.
HWND ReadyPopup(Program& p)
{
    for (HWND w : p.WindowsOf("#32770"))
        if (Shown(GetDlgItem(w, IDC_OPTION_READY)))
            return w;
    return NULL;
}

// The ready declaration's pop-up open while the table is maximised and restored by its own
// button: after each it stands where it opened from 听 (in Windows' record and on the screen),
// in front of the table, looking as it did. Then one click on its auto-win check box, and one on
// a tile the hand may give up to be ready: the box takes the click, and the tile leaves the hand
// within a second (the table takes the click at once).
void ReadyPopupThroughMaximise(bool managed)
{
    // The player (the first chair, the first hand's banker) is dealt a hand that is ready once
    // a wind goes (123m 456m 789m 123p and a south and a west wind); the other winds are held
    // by the others, so the hand goes on.
    TableServerOptions opt = WaitingTable(11);
    opt.autoReady = true;
    opt.stackedWall = judgetest::ParseTiles("123m 456m 789m 123p S W "
                                            "SSS 1s1s 2p2p 3s4s G NN 5s "
                                            "WWW 4p4p 6p6p RR BB 7m 1m "
                                            "1m1m 2m2m2m 3m3m 9p9p 4s 6s 8s N",
                                            0);
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    Program p;
    ProgramOptions o = PlayerAtTheTable();
    o.seat = "1";
    ASSERT_TRUE(p.Start(table.port(), o));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    Player player(p, table);
    const std::string tag = managed ? "wmready-" : "readypopup-";
    auto Press = [&](HWND window, int id)
    {
        if (managed)
            return XClickChild(window, id, false);
        return ClickChild(window, id);
    };

    HWND ting = Button(frame, kDeclareReady);
    ASSERT_TRUE(player.WaitPlaying([&] { return Shown(ting) && IsWindowEnabled(ting); }, 180000))
        << "the table never offered 听\n"
        << p.Log();
    if (managed)
        ASSERT_TRUE(Managed()) << "the window manager does not manage the table";
    // The deal has landed: the hand stands still, the tile drawn apart.
    HandRow hand;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const HandRow first = ReadHand(frame, Capture(frame));
            Sleep(500);
            hand = ReadHand(frame, Capture(frame));
            return hand.drawnApart && hand.tiles.size() == 14 && HandChanged(first, hand).empty();
        },
        60000))
        << hand.tiles.size() << " tiles in the hand";
    HWND popup = NULL;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            if (!popup && Press(frame, kDeclareReady))
                WaitFor([&] { return (popup = ReadyPopup(p)) != NULL; }, 3000);
            return popup != NULL;
        },
        30000))
        << "no ready option pop-up after a click on 听";
    // Where it stands from 听, and how the screen shows it, once it is drawn.
    auto FromTing = [&]
    {
        RECT r, b;
        GetWindowRect(popup, &r);
        GetWindowRect(ting, &b);
        return POINT{r.left - b.left, r.top - b.top};
    };
    const POINT opened = FromTing();
    // 听's colour as the screen shows it (pressed while the choice runs): the average of its grid.
    auto TingColour = [&]
    {
        int r = 0, g = 0, b = 0;
        const std::vector<COLORREF> grid = WindowOnScreen(ting);
        for (COLORREF c : grid)
            r += GetRValue(c), g += GetGValue(c), b += GetBValue(c);
        const int n = grid.empty() ? 1 : (int)grid.size();
        return RGB(r / n, g / n, b / n);
    };
    std::vector<COLORREF> look;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            const std::vector<COLORREF> before = WindowOnScreen(popup);
            Sleep(300);
            look = WindowOnScreen(popup);
            return SameColours(before, look) == 100;
        },
        20000));
    StepShot(tag + "open");
    const COLORREF pressed = TingColour();

    for (const bool maximised : {true, false})
    {
        const std::string step = maximised ? "maximised" : "restored";
        SCOPED_TRACE(step);
        ASSERT_TRUE(Press(frame, kMaximize));
        EXPECT_TRUE(WaitFor(
            [&]
            {
                return (IsZoomed(frame) != 0) == maximised && TableDrawnWith(frame, 0) &&
                       BlackShare(frame) < 2;
            },
            60000))
            << "the table is not drawn whole";
        // Until the screen stands still (the table laid out and drawn at its new size).
        WaitFor(
            [&]
            {
                const std::vector<COLORREF> before = ScreenGrid();
                Sleep(300);
                return ScreenChanged(before, frame) < 2;
            },
            20000);
        std::string wrong;
        const bool held = WaitFor(
            [&]
            {
                wrong.clear();
                const POINT at = FromTing();
                RECT r;
                GetWindowRect(popup, &r);
                POINT shown = {r.left, r.top};
                if (!Shown(popup))
                    wrong += " hidden";
                if (at.x != opened.x || at.y != opened.y)
                    wrong += " at " + std::to_string(at.x) + "," + std::to_string(at.y) +
                             " from the ready button, opened at " + std::to_string(opened.x) + "," +
                             std::to_string(opened.y);
                if (managed && OnScreenAt(popup, &shown) && (shown.x != r.left || shown.y != r.top))
                    wrong += " shown at " + std::to_string(shown.x) + "," +
                             std::to_string(shown.y) + ", recorded at " +
                             std::to_string(r.left) + "," + std::to_string(r.top);
                const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                const HWND there = WindowFromPoint(middle);
                if (there != popup && GetAncestor(there, GA_ROOT) != popup)
                    wrong += " behind another window";
                const int same = SameColours(look, WindowOnScreen(popup));
                if (same < 90)
                    wrong += " the screen shows " + std::to_string(same) + "% of its look";
                const COLORREF button = TingColour();
                // Pressed it is gold, unpressed red: the green part tells them apart.
                if (abs((int)GetGValue(button) - (int)GetGValue(pressed)) > 45)
                    wrong += " the ready button no longer looks pressed (colour " +
                             std::to_string(GetRValue(button)) + "," +
                             std::to_string(GetGValue(button)) + "," +
                             std::to_string(GetBValue(button)) + ", pressed " +
                             std::to_string(GetRValue(pressed)) + "," +
                             std::to_string(GetGValue(pressed)) + "," +
                             std::to_string(GetBValue(pressed)) + ")";
                return wrong.empty();
            },
            20000);
        StepShot(tag + step);
        EXPECT_TRUE(held) << "the pop-up:" << wrong;
    }

    // One click on the auto-win check box: it takes it.
    HWND autoWin = GetDlgItem(popup, IDC_OPTION_AUTO);
    ASSERT_TRUE(autoWin);
    const LRESULT was = SendMessageA(autoWin, BM_GETCHECK, 0, 0);
    ASSERT_TRUE(Press(popup, IDC_OPTION_AUTO));
    EXPECT_TRUE(WaitFor([&] { return SendMessageA(autoWin, BM_GETCHECK, 0, 0) != was; }, 3000))
        << "the check box ignored the click";
    // Then one on the tile drawn (a wind whose discard leaves the hand ready; the table is at the
    // size the hand was read at): the table takes it, however the pop-up's click left the
    // windows. A click the table ignored would leave the tile for good; how soon it leaves is
    // the machine's pace (a loaded two-core machine took 1.5 s), so the wait is generous.
    const RECT t = hand.tiles.back();
    const POINT tile = {(t.left + t.right) / 2, (t.top + t.bottom) / 2};
    const size_t tiles = hand.tiles.size();
    if (managed)
        ASSERT_TRUE(XClickIn(frame, tile, false));
    else
        ClickAt(frame, tile.x, tile.y);
    const DWORD clicked = GetTickCount();
    EXPECT_TRUE(WaitFor(
        [&]
        {
            const HandRow now = ReadHand(frame, Capture(frame));
            return now.tiles.size() < tiles && !Shown(popup);
        },
        15000))
        << "the tile clicked is still in the hand " << GetTickCount() - clicked << " ms later";
    StepShot(tag + "declared");
    EXPECT_EQ(0, CloseAndLeave(p)) << p.Log();
    if (!p.Running())
        table.Join();
}

} // namespace

// Without a window manager, as the suites run the table.
TEST(TourButtons, TheReadyOptionPopUpFollowsItsButtonThroughAMaximise)
{
    ReadyPopupThroughMaximise(false);
}

// Under a window manager that manages the table, with a person's real clicks.
TEST(TourButtons, TheReadyOptionPopUpFollowsItsButtonThroughAMaximiseUnderAWindowManager)
{
    TOUR_UNDER_A_WINDOW_MANAGER(manager);
    ReadyPopupThroughMaximise(true);
}
