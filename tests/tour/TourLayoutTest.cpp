// The table's layout through the real PEXA.exe's own caption button: the phrase chooser left
// open while the table is maximised and restored again and again stays at one place from its
// button for each size, inside the table, and the three control buttons above the hand stand
// side by side on the back picture of the table's size class. Run on the usual 1280 x 1024
// screen and on a 1600 x 1200 one of the tour's own; maximising changes the size class on both.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "../shell/ShellTestSupport.h"
#include "TourSupport.h"
#include "support/TestFiles.h"

using namespace tour;

namespace
{

enum : int
{
    kReady = 169,
    kMaximize = 179,
    kSoundChooser = 182,
};

bool Shown(HWND w)
{
    return w && IsWindow(w) && IsWindowVisible(w);
}

// Where a window stands from the frame's button.
POINT FromButton(HWND frame, int id, HWND window)
{
    RECT button = {}, r = {};
    GetWindowRect(GetDlgItem(frame, id), &button);
    GetWindowRect(window, &r);
    return POINT{r.left - button.left, r.top - button.top};
}

std::string Text(POINT p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

} // namespace

TEST(TourLayout, ThePhraseChooserAndTheControlButtonsKeepTheirPlacesThroughMaximiseAndRestore)
{
    TableServerOptions opt;
    opt.seed = 31;
    opt.turnSeconds = 600; // nothing is played while the table is looked at
    opt.clientTimeoutMs = 600000;
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    ProgramOptions o;
    o.autoPlay = false;
    o.answer = -1;
    o.quiet = false; // the ready button comes once the table is set up
    Program p;
    ASSERT_TRUE(p.Start(table.port(), o));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    const std::string screen = ScreenSize();
    SCOPED_TRACE("screen " + screen);
    if (!OwnScreen().empty())
        ASSERT_EQ(OwnScreen(), screen) << "the tour's own screen";
    // The table is set up (it lays itself out at each size from here on).
    ASSERT_TRUE(WaitFor([&] { return Shown(GetDlgItem(frame, kReady)); }, 90000)) << p.Log();

    ASSERT_TRUE(ClickChild(frame, kSoundChooser));
    HWND chooser = NULL;
    ASSERT_TRUE(WaitFor([&] { return Shown(chooser = p.FindWindowOf("ThemeSoundWnd")); }, 60000))
        << "the phrase chooser did not open";
    StepShot("layout-" + screen + "-chooser-open");

    // The back picture of each class, as the felt's folder has it: the control buttons stand
    // that far apart.
    const int back[2] = {ControlBackWidth(false), ControlBackWidth(true)};
    ASSERT_GT(back[0], 0);
    ASSERT_GT(back[1], back[0]);

    // Where it stands at each size the first time the table has it (maximised, restored).
    POINT first[2] = {{0, 0}, {0, 0}};
    for (int round = 1; round <= 2; ++round)
    {
        for (const bool large : {true, false})
        {
            const std::string step =
                std::string(large ? "maximised" : "restored") + " " + std::to_string(round);
            SCOPED_TRACE(step);
            ASSERT_TRUE(ClickChild(frame, kMaximize));
            ASSERT_TRUE(WaitFor(
                [&]
                {
                    return (IsZoomed(frame) != 0) == large && LargeClass(frame) == large;
                },
                60000));
            // Laid out for the new size: the control buttons stand apart by the back of its
            // class (the table lays out after the size has come).
            const int cw = back[large ? 1 : 0];
            std::string lefts;
            const bool apart =
                WaitFor([&] { return ControlButtonsApart(frame, cw, &lefts); }, 30000);
            EXPECT_TRUE(apart) << "the control buttons stand at x " << lefts
                               << ", not side by side on the " << cw << "-pixel back";
            // The chooser: where it stood the first time the table had this size (once it
            // stands still there), inside the table. (Opened, it stands 130 pixels left of
            // where a small table lays it out: its opening place is not the layout's.)
            POINT at = FromButton(frame, kSoundChooser, chooser);
            if (round == 1)
            {
                WaitFor(
                    [&]
                    {
                        const POINT before = at;
                        Sleep(200);
                        at = FromButton(frame, kSoundChooser, chooser);
                        return at.x == before.x && at.y == before.y;
                    },
                    20000);
                first[large ? 0 : 1] = at;
            }
            const POINT expected = first[large ? 0 : 1];
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    at = FromButton(frame, kSoundChooser, chooser);
                    return at.x == expected.x && at.y == expected.y;
                },
                20000))
                << "the phrase chooser stands at " << Text(at) << " from its button, "
                << Text(expected) << " the first time the table had this size";
            RECT f = {}, c = {};
            GetWindowRect(frame, &f);
            GetWindowRect(chooser, &c);
            EXPECT_TRUE(Shown(chooser));
            EXPECT_TRUE(c.left >= f.left && c.right <= f.right && c.top >= f.top &&
                        c.bottom <= f.bottom)
                << "the phrase chooser {" << c.left << ", " << c.top << ", " << c.right << ", "
                << c.bottom << "} is not inside the table {" << f.left << ", " << f.top << ", "
                << f.right << ", " << f.bottom << "}";
            StepShot("layout-" + screen + "-" + (large ? "maximised-" : "restored-") +
                     std::to_string(round));
        }
    }
    ASSERT_TRUE(p.Answers()) << p.Log();
}
