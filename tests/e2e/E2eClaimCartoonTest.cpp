// The player's own claim, as the player makes it and sees it: the real program against a
// scripted server offers a pong on another player's discard, automatic play clicks the pong's
// widget where the table shows it, and once the server has granted the pong no claim cartoon
// plays at the player's own seat (the player made the claim; the cartoons tell the others'
// claims). The table is looked at for longer than a cartoon plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "../shell/ShellTestSupport.h"
#include "E2eSupport.h"
#include "support/ScreenLook.h"

using namespace e2e;

namespace
{

// The client (chair 0, the banker) holds a pair of 1 characters and a lone east wind, which
// it discards; chair 1 then discards the third 1 character.
const std::vector<int> kPairHand = {0x001, 0x002, 0x011, 0x021, 0x031, 0x041, 0x051,
                                    0x061, 0x071, 0x081, 0x201, 0x211, 0x221, 0x301};
const int kThird = 0x003;

// The generated felt's pong cartoon is a purple disc (150, 60, 170), drawn a little see-through
// over whatever felt: purple is what no felt, tile or window of the table shows.
bool Purple(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return r >= 100 && b >= 110 && g <= 110 && r - g >= 50 && b - g >= 50;
}

struct PurpleSeen
{
    int lower = 0; // pixels below the table's middle (the player's own seat)
    int upper = 0; // and above it (the other seats)
    screenlook::Shot shot;
};

PurpleSeen LookForPurple(HWND frame)
{
    PurpleSeen seen;
    // The program's animation thread draws the cartoon by itself: the screen is read as it
    // is, without asking the busy program to paint.
    seen.shot = screenlook::ReadShot(frame);
    const screenlook::Shot& shot = seen.shot;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (Purple(shot.At(x, y)))
                ++(y >= shot.height / 2 ? seen.lower : seen.upper);
    return seen;
}

HWND TableFrame()
{
    // The frame's title is string 100 of the resource DLL.
    return FindWindowA(NULL, "霁岭麻将");
}

} // namespace

TEST(EndToEnd, TheOwnPongPlaysNoCartoonAtThePlayersOwnSeat)
{
    PurpleSeen before, most;
    ScriptedServer server(
        [&](ServerConn& c)
        {
            if (!ExpectLogin(c))
                return;
            SendSetUp(c, true);
            if (NextFromClient(c).id != 0xB003)
                return c.Error("no ready after the rule that asks for it");
            for (int chair = 0; chair < 4; ++chair)
                c.Send(0x8000B003, Words({chair, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 1);
            SendNewHand(c, kPairHand);
            if (NextFromClient(c).id != 0x8000B012)
                return c.Error("no answer to the deal");
            c.Send(0xB021, Words({3}));
            c.Send(0xB014, Words({0, 1, 0x20}));
            WireMsg d = NextFromClient(c);
            if (d.id != 0xB016)
                return c.Error("no discard on the client's turn");
            c.Send(0xB016, d.body);
            c.Send(0xB017, Words({1, 0, 1, 0, 0}));
            c.Send(0xB014, Words({1, 2, 0x20}));
            c.Send(0xB016, Words({1, 2, 0, kThird}));
            c.Send(0xB014, Words({0, 3, 0x3})); // a claim on the discard: the pong is offered
            WireMsg claim = NextFromClient(c);
            if (claim.id != 0xB01A)
                return c.Error("no pong clicked on the offered discard");
            // The widget the player clicked has gone: the table before the server's answer.
            const HWND frame = TableFrame();
            if (!frame)
                return c.Error("no table frame on the screen");
            before = LookForPurple(frame);
            c.Send(0xB01A, Words({0, 4, kThird, kThird, 0x001, 0x002}));
            // A cartoon plays for three seconds from when the client handles the pong: the
            // screen is looked at until the client has answered the next request (the pong is
            // handled by then), and for four seconds more.
            c.Send(0xB014, Words({0, 5, 0x20}));
            const DWORD start = GetTickCount();
            DWORD answered = 0;
            while (GetTickCount() - start < 60000 &&
                   (!answered || GetTickCount() - answered < 4000))
            {
                PurpleSeen now = LookForPurple(frame);
                if (now.lower > most.lower || !most.shot.width)
                    most = now;
                if (!answered && c.ReadUntil(50, 0xB016))
                    answered = GetTickCount();
                else if (answered)
                    Sleep(50);
            }
            if (!answered)
                return c.Error("no discard after the pong");
            // The table then goes away: the client closes with the connection.
        });
    E2eRun run = RunClient(server.port(), "1", 0, 240000, IDCANCEL);
    ASSERT_TRUE(run.child.exited) << LogTail(run);
    EXPECT_TRUE(server.errors().empty()) << Joined(server.errors()) << LogTail(run);
    EXPECT_LT(before.lower, 50) << "no cartoon before the server grants the pong";
    EXPECT_LT(most.lower, 50) << "no cartoon at the player's seat for the player's own pong";
    EXPECT_EQ(NoErrorLines(run.child.log), "");
    // The table as the player saw it after the own pong, for a person to look at.
    const std::string screens = BinFolder() + "\\screens";
    CreateDirectoryA(screens.c_str(), NULL);
    screenlook::SaveShot(most.shot, screens + "\\e2e-own-pong.bmp");
}
