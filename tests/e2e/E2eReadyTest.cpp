// The ready option as a player uses it at the local table: the real program, no automatic play,
// a hand that can be declared ready on the first turn. The player clicks 听 where the table shows
// it; the option pop-up opens beside it, in front of the table, with "听牌后自动打出摸到的牌"
// ticked (a seated player's table keeps it on) and its label clean on the screen; the player
// clicks the option, then the tile that leaves the hand ready. From then on every tile the
// player draws goes out without a click.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include "../shell/ShellTestSupport.h"
#include "E2eSupport.h"
#include "res/resource.h"
#include "rules/JudgeFixture.h"
#include "support/ScreenLook.h"
#include "support/TestFiles.h"
#include "tools/tableserver/TableServer.h"

using namespace e2e;

namespace
{

// The frame's ready button (skin button 3).
const int kReadyButton = 169 + 3;

bool Shown(HWND w)
{
    return w && IsWindowVisible(w);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD ms, const std::atomic<bool>& ended)
{
    const DWORD start = GetTickCount();
    while (!condition())
    {
        if (ended || GetTickCount() - start >= ms)
            return condition();
        Sleep(100);
    }
    return true;
}

// A click as a person makes it, posted at a point of the window's client area: the pointer
// moves there, the button goes down and up.
void ClickAt(HWND w, int x, int y)
{
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageA(w, WM_MOUSEMOVE, 0, at);
    PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(w, WM_LBUTTONUP, 0, at);
}

void ClickCentre(HWND w)
{
    RECT r;
    GetClientRect(w, &r);
    ClickAt(w, r.right / 2, r.bottom / 2);
}

// The option pop-up: the program's shown window that holds the ready option's check box.
struct PopupSearch
{
    DWORD pid;
    HWND box;
};
BOOL CALLBACK FindOptionBox(HWND w, LPARAM p)
{
    PopupSearch* s = reinterpret_cast<PopupSearch*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HWND box = pid == s->pid && IsWindowVisible(w) ? GetDlgItem(w, IDC_OPTION_READY) : NULL;
    if (Shown(box))
    {
        s->box = box;
        return FALSE;
    }
    return TRUE;
}

// The program's top-level windows, for a failure message.
BOOL CALLBACK ListWindow(HWND w, LPARAM p)
{
    std::pair<DWORD, std::string>* s = reinterpret_cast<std::pair<DWORD, std::string>*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != s->first)
        return TRUE;
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof(cls));
    RECT r;
    GetWindowRect(w, &r);
    s->second += std::string(cls) + (IsWindowVisible(w) ? " shown" : " hidden") + " at " +
                 std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                 std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "\n";
    return TRUE;
}
std::string WindowsOf(DWORD pid)
{
    std::pair<DWORD, std::string> s(pid, "");
    EnumWindows(ListWindow, reinterpret_cast<LPARAM>(&s));
    return s.second;
}

// The frame's client area as the screen shows it: a shot of the window and where its client
// area starts in it.
struct ClientShot
{
    screenlook::Shot shot;
    POINT origin = {0, 0};
    COLORREF At(int x, int y) const { return shot.At(x + origin.x, y + origin.y); }
};
ClientShot ReadClient(HWND frame)
{
    ClientShot c;
    c.shot = screenlook::ReadShot(frame);
    RECT w;
    GetWindowRect(frame, &w);
    POINT o = {0, 0};
    ClientToScreen(frame, &o);
    c.origin = {o.x - w.left, o.y - w.top};
    return c;
}

// The table once it stands still (two reads of the screen alike), or as it is after a minute.
ClientShot StillTable(HWND frame, const std::atomic<bool>& ended)
{
    ClientShot last;
    WaitUntil(
        [&]
        {
            ClientShot now = ReadClient(frame);
            bool same = now.shot.pixels == last.shot.pixels;
            last = now;
            return same && !last.shot.Empty();
        },
        60000, ended);
    return last;
}

bool Felt(COLORREF c)
{
    return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 20;
}

// The face of a tile that may be played: cream, where the rest of the hand is greyed (and the
// chat pane below is pure white).
bool TileFace(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return r > 220 && g > 210 && b > 185 && b < 240 && r - b > 8;
}

int Difference(COLORREF a, COLORREF b)
{
    return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) +
           abs(GetBValue(a) - GetBValue(b));
}

// Where the eye finds a tile that leaves the hand ready once 听 is clicked: in the band of the
// hand's row (below the ready button, above the chat pane) every other tile of the hand is
// greyed, and the last tile whose face still shows is taken. False when none shows.
bool ReadyTilePlace(const ClientShot& shot, int width, int top, int bottom, POINT* at)
{
    for (int x = width - 1; x >= 0; --x)
    {
        int n = 0, sumY = 0;
        for (int y = top; y < bottom; ++y)
            if (TileFace(shot.At(x, y)))
                ++n, sumY += y;
        if (n >= 12)
        {
            *at = {x - 15, sumY / n};
            return true;
        }
    }
    return false;
}

} // namespace

TEST(EndToEnd, TheReadyOptionTickedByThePlayerDiscardsEveryLaterDrawWithoutAClick)
{
    // A whole hand played out with the program's own pace: minutes under the 64-bit Wine, many
    // times that under the emulated 32-bit one, where it is left to the 64-bit suite.
    char root[8];
    if (GetEnvironmentVariableA("PEXA_I386_ROOT", root, sizeof(root)) > 0)
        GTEST_SKIP() << "the ready option is played in the 64-bit suite; too slow under emulation";
    // The player (chair 0, the banker) is dealt a hand that is ready once a wind goes: 123m 456m
    // 789m 123p and a south and a west wind, each the other's wait. The other copies of both
    // winds are held as triplets, so the hand goes on for many draws after the declaration.
    const std::vector<int> wall = judgetest::ParseTiles("123m 456m 789m 123p S W "
                                                        "SSS 1s1s 2p2p 3s4s G NN 5s "
                                                        "WWW 4p4p 6p6p RR BB 7m 1m "
                                                        "1m1m 2m2m2m 3m3m 9p9p 4s 6s 8s N",
                                                        0);
    const std::vector<int> readyDiscards = {wall[12], wall[13]};
    TableServerOptions opt;
    opt.seed = 11;
    opt.hands = 1;
    opt.autoReady = true;
    // No turn clock: nothing answers the first turn but the player's clicks.
    opt.turnSeconds = 0;
    opt.stackedWall = wall;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    opt.transcriptPath = std::string(temp) + "e2e_ready_tableserver.txt";
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    std::thread serving([&] { server.Run(); });
    RegisterStandInControls();
    ChildOptions o;
    o.args = LaunchArgs(server.port(), "1", "1");
    o.guardMs = 900000;
    std::atomic<bool> done{false};
    ChildRun child;
    // The pauses between the server's messages at a quarter (the animations keep their speed):
    // the hand's many draws after the declaration go by sooner.
    SetEnvironmentVariableA("PEXA_TEST_PACE", "25");
    std::thread running(
        [&]
        {
            child = RunProgram(o);
            done = true;
        });
    auto stop = [&]
    {
        server.EndAfterHands(1);
        running.join();
        serving.join();
        SetEnvironmentVariableA("PEXA_TEST_PACE", NULL);
    };
    // A step that did not come: the program is ended (without a turn clock the table would
    // wait for it for ever) and what it showed is told.
    auto abandon = [&](HWND frame) -> std::string
    {
        DWORD pid = 0;
        if (frame)
            GetWindowThreadProcessId(frame, &pid);
        std::string shown = pid ? WindowsOf(pid) : "no table";
        if (HANDLE h = pid ? OpenProcess(PROCESS_TERMINATE, FALSE, pid) : NULL)
        {
            TerminateProcess(h, 3);
            CloseHandle(h);
        }
        stop();
        return shown + child.log.substr(child.log.size() > 4000 ? child.log.size() - 4000 : 0);
    };

    // The table, and its 听 once the first turn offers the ready declaration.
    HWND frame = NULL, ready = NULL;
    WaitUntil(
        [&]
        {
            frame = FindWindowA(NULL, "霁岭麻将");
            ready = frame ? GetDlgItem(frame, kReadyButton) : NULL;
            return Shown(ready) && IsWindowEnabled(ready);
        },
        300000, done);
    if (!Shown(ready))
        FAIL() << "the table never offered 听\n" << abandon(frame);
    // The table stands still before the click (the deal's tiles have landed).
    RECT client;
    GetClientRect(frame, &client);
    StillTable(frame, done);
    ClickCentre(ready);

    // The option pop-up opens beside 听.
    PopupSearch search = {0, NULL};
    GetWindowThreadProcessId(frame, &search.pid);
    WaitUntil(
        [&]
        {
            search.box = NULL;
            EnumWindows(FindOptionBox, reinterpret_cast<LPARAM>(&search));
            return search.box != NULL;
        },
        60000, done);
    if (!search.box)
        FAIL() << "no option pop-up after the click on 听\n" << abandon(frame);
    const HWND box = search.box;
    // The pop-up is in front of the table, where the player sees it: its picture, not the felt.
    const HWND popup = GetParent(box);
    screenlook::Shot panel;
    WaitUntil(
        [&]
        {
            panel = screenlook::ReadShot(popup);
            int felt = 0;
            for (COLORREF c : panel.pixels)
                felt += Felt(c);
            return !panel.Empty() && felt * 4 < (int)panel.pixels.size();
        },
        30000, done);
    int felt = 0;
    for (COLORREF c : panel.pixels)
        felt += Felt(c);
    EXPECT_LT(felt * 4, (int)panel.pixels.size())
        << felt << " of " << panel.pixels.size() << " pixels of the option pop-up show the felt";
    // A seated player's table keeps the option on: it comes ticked, and greyed so that no click
    // takes it off.
    EXPECT_EQ(BST_CHECKED, SendMessageA(box, BM_GETCHECK, 0, 0));
    EXPECT_FALSE(IsWindowEnabled(box));

    // The label as the eye reads it: the same however often it is looked at (a label drawn
    // over itself goes blotchy), its text standing out, no key colour showing.
    screenlook::Shot label, again;
    WaitUntil(
        [&]
        {
            again = screenlook::ReadShot(box);
            bool same = !again.Empty() && again.pixels == label.pixels;
            label = again;
            return same;
        },
        30000, done);
    const std::string screens = BinFolder() + "\\screens";
    CreateDirectoryA(screens.c_str(), NULL);
    screenlook::SaveShot(label, screens + "\\e2e-ready-option.bmp");
    // The check box repaints as a pointer passes over it: the label stays as it was.
    RECT boxRect;
    GetClientRect(box, &boxRect);
    for (int x = 0; x < boxRect.right; x += 8)
        PostMessageA(box, WM_MOUSEMOVE, 0, MAKELPARAM(x, boxRect.bottom / 2));
    InvalidateRect(box, NULL, TRUE);
    Sleep(300);
    again = screenlook::ReadShot(box);
    EXPECT_FALSE(label.Empty());
    RECT whole = {0, 0, label.width, label.height};
    EXPECT_GT(screenlook::TextContrast(label, whole), 3.0) << "the label cannot be read";
    EXPECT_EQ(0, screenlook::CountColour(label, RGB(255, 0, 255))) << "the key colour shows";
    int changed = 0;
    for (size_t i = 0; i < label.pixels.size() && i < again.pixels.size(); ++i)
        changed += Difference(label.pixels[i], again.pixels[i]) > 30;
    EXPECT_EQ(0, changed) << "the label changed as it was painted again";

    // The ready tile: one the greyed hand leaves bright, clicked as the player clicks it.
    const ClientShot marked = StillTable(frame, done);
    RECT button;
    GetWindowRect(ready, &button);
    MapWindowPoints(NULL, frame, reinterpret_cast<POINT*>(&button), 2);
    POINT at;
    if (!ReadyTilePlace(marked, client.right, button.bottom, client.bottom * 86 / 100, &at))
    {
        screenlook::SaveShot(marked.shot, screens + "\\e2e-ready-marked.bmp");
        FAIL() << "no tile of the hand stays bright after the click on 听\n" << abandon(frame);
    }
    ClickAt(frame, at.x, at.y);
    auto declared = [&]
    {
        for (const Logged& m : TranscriptMessages(ReadFileText(opt.transcriptPath)))
            if (m.dir == '<' && m.id == TS_READY_HAND)
                return true;
        return false;
    };
    if (!WaitUntil(declared, 60000, done))
    {
        screenlook::SaveShot(marked.shot, screens + "\\e2e-ready-marked.bmp");
        FAIL() << "no ready declaration after the click at (" << at.x << ", " << at.y << ")\n"
               << abandon(frame);
    }

    // The declaration goes out with the option; every tile drawn after it goes out by itself.
    // The hand is then played to its end with no further input.
    const DWORD start = GetTickCount();
    int afterReady = 0;
    std::vector<Logged> sent;
    while (!done && GetTickCount() - start < 300000)
    {
        sent = TranscriptMessages(ReadFileText(opt.transcriptPath));
        int draws = 0;
        bool declared = false;
        for (const Logged& m : sent)
        {
            if (m.dir == '<' && m.id == TS_READY_HAND)
                declared = true;
            if (declared && m.dir == '>' && m.id == TS_DRAW && !m.words.empty() && m.words[0] == 0)
                ++draws;
        }
        afterReady = draws;
        if (afterReady >= 3 || server.handsPlayed() >= 1)
            break;
        Sleep(200);
    }
    stop();
    ASSERT_TRUE(child.exited) << child.log.substr(child.log.size() > 6000 ? child.log.size() - 6000
                                                                          : 0);
    sent = TranscriptMessages(ReadFileText(opt.transcriptPath));
    // The declaration: the ready tile, and word 3 the option.
    auto declaration = std::find_if(sent.begin(), sent.end(), [](const Logged& m)
                                    { return m.dir == '<' && m.id == TS_READY_HAND; });
    ASSERT_NE(sent.end(), declaration) << "no ready declaration; see " << opt.transcriptPath;
    ASSERT_GE(declaration->words.size(), 4u);
    EXPECT_NE(readyDiscards.end(), std::find(readyDiscards.begin(), readyDiscards.end(),
                                             declaration->words[2]))
        << "declared with 0x" << std::hex << declaration->words[2];
    EXPECT_EQ(1, declaration->words[3]) << "the ticked option";
    // Each later draw of the player's, answered by the player's discard of that very tile (a
    // draw that wins is claimed) with no click of the test.
    int drawn = 0, discarded = 0;
    for (auto it = declaration; it != sent.end(); ++it)
    {
        if (it->dir != '>' || it->id != TS_DRAW || it->words.size() < 5 || it->words[0] != 0)
            continue;
        ++drawn;
        const int code = it->words[4];
        for (auto next = it + 1; next != sent.end(); ++next)
            if (next->dir == '<' && next->id != TS_KEEPALIVE)
            {
                if ((next->id == TS_DISCARD && next->words.size() >= 4 &&
                     next->words[3] == code) ||
                    next->id == TS_WIN)
                    ++discarded;
                else
                    ADD_FAILURE() << "draw 0x" << std::hex << code << " answered by 0x"
                                  << next->id;
                break;
            }
    }
    // A declared hand is offered no pong or chow (it would break the hand's wait): only a win
    // or a kong may be offered on another player's discard.
    for (auto it = declaration; it != sent.end(); ++it)
        if (it->dir == '>' && it->id == TS_REQUEST && it->words.size() >= 3 && it->words[0] == 0 &&
            !(it->words[2] & REQ_TURN))
            EXPECT_NE(0, it->words[2] & (REQ_WIN | REQ_KONG))
                << "an offer of 0x" << std::hex << it->words[2] << " after the declaration";
    EXPECT_GE(drawn, 2) << "the hand ended before the player drew twice after ready; see "
                        << opt.transcriptPath;
    EXPECT_EQ(drawn, discarded) << "see " << opt.transcriptPath;
    EXPECT_EQ(0, server.refusals()) << "see " << opt.transcriptPath;
    EXPECT_EQ(NoErrorLines(child.log), "");
}
