// The real program (its test build) minimised and restored as the system does it (the task
// bar's and the window menu's commands), while the server changes what the table shows: a
// restored table shows again only the pop-ups still meant to be on the screen.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "ShellTestSupport.h"

namespace popuprestore
{

std::string Words(const std::vector<int32_t>& words)
{
    std::string s;
    for (int32_t w : words)
        s += U32((DWORD)w);
    return s;
}

// Reads what the client sends while waiting (up to ms) for done().
bool ReadUntilDone(ServerConn& c, DWORD ms, const std::function<bool()>& done)
{
    const DWORD start = GetTickCount();
    while (!done())
    {
        if (GetTickCount() - start >= ms)
            return false;
        if (c.ReadFor(100) == ServerConn::Read::Closed)
            return false;
    }
    return true;
}

// The table's result window: the pop-up "ResultWnd" its frame owns.
HWND ResultWindow(HWND frame)
{
    HWND w = NULL;
    while ((w = FindWindowExA(NULL, w, NULL, "ResultWnd")) != NULL)
        if (GetWindow(w, GW_OWNER) == frame)
            return w;
    return NULL;
}

// Visible and not wholly off the screen.
bool OnTheScreen(HWND w)
{
    RECT r, both;
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return w && IsWindowVisible(w) && GetWindowRect(w, &r) && IntersectRect(&both, &r, &screen);
}

// A hand's result: a draw, every chair's score change 0.
void SendResult(ServerConn& c)
{
    c.Send(0xB008, std::string(3636, '\0'));
}

// The server answers the settings query at once: true when it came (the table has handled
// everything sent before it).
bool Answered(ServerConn& c)
{
    c.Send(0x23A, std::string());
    return c.ReadUntil(60000, 0x8000023A);
}

} // namespace popuprestore

using namespace popuprestore;

// The hand's result over the table; the table minimised as the task bar asks; the server
// grants a seat change meanwhile, which hides the result (the new seat has no result to
// read). Restored as the task bar asks, the table comes back without the result window, whose
// countdown had stopped. A result that is still meant to show comes back with the table.
TEST(PopupRestore, ARestoredTableShowsAgainOnlyThePopUpsStillMeantToShow)
{
    ScriptedServer server(
        [](ServerConn& c)
        {
            c.Expect(0x200);
            c.Send(0x80000200, LoginReply(4), 1);
            c.Expect(0x208);
            c.Send(0xB001, Words({3, 0, 4, 0x7F, 0, 2, 3, 0}));
            c.Send(0xB021, Words({16}));
            c.Send(0xB002, std::string(184, '\0'));
            c.Send(0xB021, Words({0}));
            c.Send(0xB005, Words({0, 1, 2, 3, 0, 0x0F0F0F00 | 1 << 3}));
            c.Send(0xB006, Words({0}));
            if (!Answered(c))
                return c.Error("the table did not answer after its set-up");
            HWND frame = FindTableFrame(30000);
            if (!frame)
                return c.Error("no table frame");
            auto minimise = [&]
            {
                PostMessageA(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                return ReadUntilDone(c, 30000, [&] { return IsIconic(frame) != 0; });
            };
            auto restore = [&]
            {
                PostMessageA(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
                if (!ReadUntilDone(c, 30000, [&] { return !IsIconic(frame); }))
                    return false;
                c.ReadFor(1000); // the restore's own messages
                return Answered(c);
            };

            SendResult(c);
            HWND result = NULL;
            if (!ReadUntilDone(c, 30000, [&] { return OnTheScreen(result = ResultWindow(frame)); }))
                return c.Error("the result window did not show");
            if (!minimise())
                return c.Error("the table was not minimised");
            // My seat change granted: chair 0, playing, the chat channel's name.
            c.Send(0x800001AB, Words(std::vector<int32_t>(2 + 16, 0)), 1);
            if (!Answered(c))
                return c.Error("the table did not answer after the seat change");
            if (!IsIconic(frame))
                c.Error("the seat change restored the table");
            if (!restore())
                return c.Error("the table was not restored");
            if (IsWindowVisible(result))
                c.Error("the result window the seat change hid came back with the table");

            // The next result shows; minimised and restored, it comes back with the table.
            SendResult(c);
            if (!ReadUntilDone(c, 30000, [&] { return OnTheScreen(result); }))
                return c.Error("the next result did not show");
            if (!minimise())
                return c.Error("the table was not minimised a second time");
            if (!restore())
                return c.Error("the table was not restored a second time");
            if (!ReadUntilDone(c, 10000, [&] { return OnTheScreen(result); }))
                c.Error("the result window still meant to show did not come back");

            PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
            if (!c.ReadUntil(90000, 0x202))
                return c.Error("no leave after the close button");
            c.ReadUntil(10000, 0);
        });
    ChildOptions o;
    o.args = LaunchArgs(server.port(), "1", "1");
    ChildRun run = RunProgram(o);
    ASSERT_TRUE(run.exited);
    std::string errors;
    for (const std::string& e : server.errors())
        errors += e + "\n";
    EXPECT_TRUE(errors.empty()) << errors << "--- log ---\n"
                                << (run.log.size() > 6000 ? run.log.substr(run.log.size() - 6000)
                                                          : run.log);
}
