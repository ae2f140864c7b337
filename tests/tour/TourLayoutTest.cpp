// The table's layout through the real PEXA.exe's own caption button: the phrase chooser left
// open while the table is maximised and restored again and again stays at one place from its
// button for each size, inside the table, and the three control buttons above the hand stand
// side by side on the back picture of the table's size class. Run on the usual 1280 x 1024
// screen and on a 1600 x 1200 one of the tour's own; maximising changes the size class on both.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../anim/FixtureTheme.h"
#include "../shell/ShellTestSupport.h"
#include "TourSupport.h"
#include "support/TestFiles.h"
#include "table/GameTheme.h"

using namespace tour;

namespace
{

enum : int
{
    kReady = 169,
    kMaximize = 179,
    kSoundChooser = 182,
    kPageFirst = 140, // the chooser's pages: groups 1-5, all (145), history (146)
    kPageAll = 145,
    kPageHistory = 146,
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

// The screen's pixels of a rectangle (screen coordinates), row by row.
std::vector<COLORREF> Grab(const RECT& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<COLORREF> out;
    if (w <= 0 || h <= 0)
        return out;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD* px = static_cast<const DWORD*>(bits);
    for (int i = 0; i < w * h; ++i)
        out.push_back(RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return out;
}

// Of two grabs of one rectangle, the percentage of pixels that differ.
int Differs(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    if (a.empty() || a.size() != b.size())
        return 100;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (ColourDistance(a[i], b[i]) > 40)
            ++n;
    return (int)(n * 100 / a.size());
}

std::string Text(const RECT& r)
{
    std::ostringstream o;
    o << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
    return o.str();
}

RECT ToScreen(HWND frame, RECT r)
{
    POINT a = {r.left, r.top}, b = {r.right, r.bottom};
    ClientToScreen(frame, &a);
    ClientToScreen(frame, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

// The program's theme (its folder's first felt) laid out for the frame's client size, as the
// program lays it out.
bool LayOut(HWND frame, CGameTheme* theme)
{
    RECT c;
    GetClientRect(frame, &c);
    fixture::StartGdiplusOnce();
    char old[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof(old), old);
    SetCurrentDirectoryA(BinFolder().c_str());
    const BOOL ok = theme->LoadTheme(NULL, c.right, c.bottom);
    SetCurrentDirectoryA(old);
    return ok != FALSE;
}

// The player's hand row and melds, with the rise of a tile under the pointer, on the screen.
RECT HandOnScreen(HWND frame, const CGameTheme& t)
{
    const TileSize& s = t.m_sTileSize[3];
    const POINT h = t.m_ptHand[3], m = t.m_ptMeld[3];
    RECT hand = {std::min(h.x, m.x), h.y - 12, h.x + 13 * (s.cx - 1) + 5 + s.cx, h.y + s.cy};
    return ToScreen(frame, hand);
}

// What the seat effect of a phrase must show at a point of the screen: the caption picture
// (its key colour letting the table through) over what the table shows there now, and the
// phrase's text wrapped and centred in it, in the first felt's text colour.
std::vector<COLORREF> ExpectedEffect(const CGameTheme& t, const RECT& at, const char* text)
{
    std::vector<COLORREF> table = Grab(at);
    const int w = at.right - at.left, h = at.bottom - at.top;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixel(mem, x, y, table[(size_t)y * w + x]);
    const_cast<CGameTheme&>(t).TransparentBltBitmap(mem, 0, 0, w, h, t.m_hThemeSoundTip[0], 0, 0,
                                                    RGB(255, 0, 255));
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, 0xD1A0BE);
    HGDIOBJ oldFont = SelectObject(mem, t.m_hFont);
    RECT box = {8, 3, w - 8, h - 3}, need = box;
    DrawTextA(mem, text, -1, &need, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER | DT_CALCRECT);
    const int spare = (box.bottom - box.top) - (need.bottom - need.top);
    if (spare > 0)
        box.top += spare / 2;
    DrawTextA(mem, text, -1, &box, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
    SelectObject(mem, oldFont);
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return out;
}

// The server's messages to the client, from its transcript: the own turns asked for (0xB014
// with the turn flag) and the phrases sent to the table (0xB020).
int CountSent(const std::string& transcript, const char* id, unsigned flagWord2 = 0)
{
    int n = 0;
    std::istringstream in(ReadFileText(transcript));
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, 2, "> ") != 0 || line.find(id) != 2)
            continue;
        if (flagWord2)
        {
            const size_t colon = line.find(':');
            std::istringstream bytes(colon == std::string::npos ? "" : line.substr(colon + 1));
            unsigned b[12] = {};
            int got = 0;
            while (got < 12 && (bytes >> std::hex >> b[got]))
                ++got;
            if (got < 12 || !((b[8] | b[9] << 8) & flagWord2))
                continue;
        }
        ++n;
    }
    return n;
}

BOOL CALLBACK FindListView(HWND w, LPARAM param)
{
    char name[32] = "";
    GetClassNameA(w, name, sizeof(name));
    if (lstrcmpiA(name, "SysListView32") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = w;
    return FALSE;
}

// The chat pane's user list (the chat control's list view, the frame's child 29741 holds it).
HWND UserList(HWND frame)
{
    HWND found = NULL;
    EnumChildWindows(GetDlgItem(frame, 29741), FindListView, reinterpret_cast<LPARAM>(&found));
    return found;
}

// What the screen shows of the user list under its heading 编号 (the last one): "" when each
// of `rows` lines of text below the header shows text there, as under the heading, else what
// is wrong. Read from the pixels, as a person reads it: the texts are dark on the light list.
std::string NumbersShown(HWND list, int rows)
{
    HWND header = FindWindowExA(list, NULL, "SysHeader32", NULL);
    RECT client = {}, head = {};
    if (!header || !GetClientRect(list, &client) || !GetWindowRect(header, &head))
        return "no user list with a header";
    POINT origin = {0, 0};
    ClientToScreen(list, &origin);
    const RECT all = {origin.x, head.top, origin.x + client.right, origin.y + client.bottom};
    const int w = all.right - all.left, h = all.bottom - all.top, headH = head.bottom - head.top;
    const std::vector<COLORREF> px = Grab(all);
    if (w <= 0 || headH <= 0 || h <= headH || px.size() != (size_t)w * h)
        return "the user list is not on the screen";
    auto dark = [&](int x, int y)
    {
        const COLORREF c = px[(size_t)y * w + x];
        return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c) < 900; // below 90 of 255
    };
    // The header's headings: runs of columns holding text, apart by more than a gap.
    std::vector<std::pair<int, int>> headings;
    for (int x = 0; x < w; ++x)
    {
        bool any = false;
        for (int y = 2; y < headH - 2 && !any; ++y)
            any = dark(x, y);
        if (!any)
            continue;
        if (!headings.empty() && x - headings.back().second <= 8)
            headings.back().second = x;
        else
            headings.push_back({x, x});
    }
    if (headings.size() < 2)
        return "the header shows " + std::to_string(headings.size()) + " headings";
    const int from = headings.back().first - 6, to = std::min(w, headings.back().first + 40);
    // The rows: lines of text below the header.
    int lines = 0;
    std::string wrong;
    for (int y = headH; y < h;)
    {
        auto lineAt = [&](int yy)
        {
            for (int x = 0; x < w; ++x)
                if (dark(x, yy))
                    return true;
            return false;
        };
        if (!lineAt(y))
        {
            ++y;
            continue;
        }
        const int top = y;
        while (y < h && lineAt(y))
            ++y;
        ++lines;
        bool number = false;
        for (int yy = top; yy < y && !number; ++yy)
            for (int x = std::max(0, from); x < to && !number; ++x)
                number = dark(x, yy);
        if (!number)
            wrong += " row " + std::to_string(lines) + " shows nothing under the last heading;";
    }
    if (lines != rows)
        wrong += " " + std::to_string(lines) + " rows of text, not " + std::to_string(rows) + ";";
    return wrong;
}

} // namespace

// The phrase chooser as a player uses it in the own turn, at the table's usual size and
// maximised: opened by 音乐, it covers no tile of the hand (the hand's pixels stay as they
// were); its page buttons each turn to their page and leave it open; a phrase picked on a page
// closes it, goes to the table, and shows as the seat's effect: the phrase's own text in the
// caption picture at the player's effect point, clear of the hand.
TEST(TourLayout, ThePhraseChooserInTheOwnTurnCoversNoTileAndAPickedPhraseShowsItsText)
{
    TableServerOptions opt;
    opt.seed = 31;
    opt.turnSeconds = 600;       // the own turn waits while the player looks
    opt.claimTimeoutMs = 1000;   // offers to the player are withdrawn quickly
    opt.clientTimeoutMs = 600000;
    const std::string transcript = MakeTempFolder("phrase") + "\\transcript.txt";
    opt.transcriptPath = transcript;
    LocalTable table(opt);
    ASSERT_TRUE(table.Start());
    ProgramOptions o;
    o.autoPlay = false;
    o.answer = -1;
    o.quiet = false;
    Program p;
    ASSERT_TRUE(p.Start(table.port(), o));
    HWND frame = p.Frame();
    ASSERT_TRUE(frame) << p.Log();
    const std::string screen = ScreenSize();
    SCOPED_TRACE("screen " + screen);
    ASSERT_TRUE(WaitFor([&] { return ClickChild(frame, kReady); }, 90000)) << p.Log();
    ASSERT_TRUE(WaitFor([&] { return CountSent(transcript, "0x0000B014", 0x20) > 0; }, 180000))
        << "no own turn came";
    // The drawn tile has landed, or the hand is laid out again after a maximise, once the hand
    // stands still.
    auto handStandsStill = [&](const RECT& hand, int pause)
    {
        std::vector<COLORREF> last;
        WaitFor(
            [&]
            {
                std::vector<COLORREF> now = Grab(hand);
                const bool still = Differs(now, last) == 0;
                last = now;
                Sleep(pause);
                return still;
            },
            30000);
    };
    {
        CGameTheme t;
        ASSERT_TRUE(LayOut(frame, &t));
        handStandsStill(HandOnScreen(frame, t), 400);
    }

    struct Pick
    {
        bool maximised;
        int page;
        const char* text; // the first phrase of that page
    } picks[] = {{false, kPageAll, "大家好，很高兴见到各位！"},
                 {true, kPageFirst + 2, "好牌！漂亮！"}};
    int phrases = 0;
    for (const Pick& pick : picks)
    {
        const std::string size = pick.maximised ? "maximised" : "restored";
        SCOPED_TRACE(size);
        if (pick.maximised)
        {
            ASSERT_TRUE(ClickChild(frame, kMaximize));
            // The window is marked maximised before it has its new size; the layout read
            // below must be the one of the maximised table.
            ASSERT_TRUE(WaitFor([&] { return IsZoomed(frame) != 0 && LargeClass(frame); }, 60000));
            // A slow machine shows black where the table grew until it is drawn at its size.
            ASSERT_TRUE(WaitFor([&] { return BlackShare(frame) < 2; }, 120000))
                << "the maximised table is not drawn: " << BlackShare(frame) << "% black";
        }
        CGameTheme t;
        ASSERT_TRUE(LayOut(frame, &t));
        const RECT hand = HandOnScreen(frame, t);
        if (pick.maximised)
            handStandsStill(hand, 1500); // laid out again, the hand back in its row
        const std::vector<COLORREF> handBefore = Grab(hand);
        const POINT tip = t.m_sThemeSound.m_ptTip[3];
        BITMAP tb = {};
        ASSERT_TRUE(GetObject(t.m_hThemeSoundTip[0], sizeof(tb), &tb));
        const RECT effect =
            ToScreen(frame, RECT{tip.x, tip.y, tip.x + tb.bmWidth, tip.y + tb.bmHeight});
        // The table at the effect point, and what the effect must show there.
        const std::vector<COLORREF> table = Grab(effect);
        const std::vector<COLORREF> expected = ExpectedEffect(t, effect, pick.text);
        const std::vector<COLORREF> fallback = ExpectedEffect(t, effect, "音效主题 1");

        ASSERT_TRUE(ClickChild(frame, kSoundChooser));
        HWND chooser = NULL;
        ASSERT_TRUE(
            WaitFor([&] { return Shown(chooser = p.FindWindowOf("ThemeSoundWnd")); }, 60000))
            << "the phrase chooser did not open";
        Sleep(500);
        StepShot("phrase-" + screen + "-" + size + "-chooser-own-turn");
        RECT c = {}, overlap = {};
        GetWindowRect(chooser, &c);
        EXPECT_FALSE(IntersectRect(&overlap, &c, &hand))
            << "the chooser " << Text(c) << " stands over the hand " << Text(hand);
        EXPECT_LE(Differs(handBefore, Grab(hand)), 1) << "the hand's pixels changed";

        // Every page button turns to its page; the chooser stays open.
        for (int page = kPageFirst; page <= kPageHistory; ++page)
        {
            ASSERT_TRUE(ClickChild(chooser, page)) << "page button " << page;
            Sleep(300);
            EXPECT_TRUE(Shown(chooser)) << "page button " << page << " closed the chooser";
        }
        StepShot("phrase-" + screen + "-" + size + "-history-page");
        ASSERT_TRUE(ClickChild(chooser, pick.page));
        Sleep(300);
        StepShot("phrase-" + screen + "-" + size + "-page-" + std::to_string(pick.page));

        // The first phrase of the page, picked by a click on its line.
        const RECT& inner = t.m_sThemeSound.m_rcInnerWnd;
        const LPARAM at = MAKELPARAM(inner.left + 60, inner.top + 8);
        PostMessageA(chooser, WM_MOUSEMOVE, 0, at);
        PostMessageA(chooser, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(chooser, WM_LBUTTONUP, 0, at);
        ASSERT_TRUE(WaitFor([&] { return CountSent(transcript, "0x0000B020") > phrases; }, 20000))
            << "the phrase did not reach the table";
        ++phrases;
        EXPECT_TRUE(WaitFor([&] { return !Shown(chooser); }, 5000)) << "the pick left it open";
        // For its three seconds, which on a slow machine start a while after the pick: the
        // phrase's text at the effect point (read before the screenshot, whose picture takes a
        // while to write).
        int off = 100;
        std::vector<COLORREF> shown;
        WaitFor(
            [&]
            {
                shown = Grab(effect);
                off = Differs(shown, expected);
                return off <= 2;
            },
            8000);
        const std::vector<COLORREF> handAfter = Grab(hand);
        StepShot("phrase-" + screen + "-" + size + "-picked");
        EXPECT_LE(off, 2) << "the effect at " << Text(effect) << " is not \"" << pick.text
                          << "\" in the caption (" << off << "% of its pixels differ)";
        EXPECT_GT(Differs(shown, table), 20) << "no effect shows at " << Text(effect);
        EXPECT_GT(Differs(shown, fallback), 2) << "the effect reads the sound theme's name";
        EXPECT_LE(Differs(handBefore, handAfter), 1) << "the effect covers the hand";
        EXPECT_FALSE(IntersectRect(&overlap, &effect, &hand))
            << "the effect " << Text(effect) << " lies over the hand " << Text(hand);
        Sleep(3500); // the effect ends
    }

    // A phrase picked, and the table restored or maximised while its effect shows: the chat
    // pane's user list, moved and drawn again meanwhile, still shows each player's number
    // under 编号 beside the name. (The table draws its animations from a thread of its own;
    // a list drawn for that thread showed the names alone.) Several times: where the list is
    // drawn from depends on the moment.
    HWND list = UserList(frame);
    ASSERT_TRUE(list);
    const int players = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    ASSERT_EQ(4, players);
    EXPECT_EQ("", NumbersShown(list, players)) << "after the maximise above";
    for (int round = 0; round < 4; ++round)
    {
        const bool large = round % 2 != 0;
        const std::string step = std::string(large ? "maximised" : "restored") + "-at-once-" +
                                 std::to_string(round);
        SCOPED_TRACE(step);
        ASSERT_TRUE(ClickChild(frame, kSoundChooser));
        HWND chooser = NULL;
        ASSERT_TRUE(
            WaitFor([&] { return Shown(chooser = p.FindWindowOf("ThemeSoundWnd")); }, 60000));
        CGameTheme t;
        ASSERT_TRUE(LayOut(frame, &t));
        const RECT& inner = t.m_sThemeSound.m_rcInnerWnd;
        const LPARAM at = MAKELPARAM(inner.left + 60, inner.top + 8);
        PostMessageA(chooser, WM_MOUSEMOVE, 0, at);
        PostMessageA(chooser, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(chooser, WM_LBUTTONUP, 0, at);
        ASSERT_TRUE(WaitFor([&] { return CountSent(transcript, "0x0000B020") > phrases; }, 20000))
            << "the phrase did not reach the table";
        ++phrases;
        ASSERT_TRUE(ClickChild(frame, kMaximize));
        ASSERT_TRUE(WaitFor(
            [&] { return (IsZoomed(frame) != 0) == large && LargeClass(frame) == large; },
            60000));
        std::string wrong;
        WaitFor([&] { return (wrong = NumbersShown(list, players)).empty(); }, 15000);
        EXPECT_EQ("", wrong) << "the user list after the table was " << step << ": "
                             << StepShot("phrase-" + screen + "-" + step);
    }
    ASSERT_TRUE(p.Answers()) << p.Log();
}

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
