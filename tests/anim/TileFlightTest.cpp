// Client tile flights, frame by frame, against the movement table of each kind; their end
// actions; the starters' refusals; drawing and the hit test.
#include "TableHarness.h"

using namespace tabletest;

namespace
{

// A tile's place and view after one frame. Equality takes all three values, so a right position in
// the wrong view still fails when whole paths are compared.
struct State
{
    int x, y, view;
    bool operator==(const State& o) const { return x == o.x && y == o.y && view == o.view; }
};

// It stands in the namespace of State so that gtest finds it and prints a failing path as (300,640
// v3) instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const State& s)
{
    return os << "(" << s.x << "," << s.y << " v" << s.view << ")";
}

int H(CGameTheme& t, int view)
{
    return t.m_sTileSize[view].cy;
}
int W(CGameTheme& t, int view)
{
    return t.m_sTileSize[view].cx;
}

// Integer interpolation that multiplies before it divides and drops the fraction: Lerp(300, 341,
// 1, 4) is 300 + 41 / 4 = 310. A den of 0 or less gives the end point, which covers flights with
// no frames left after their opening part.
int Lerp(int a, int b, int num, int den)
{
    return den <= 0 ? b : a + (b - a) * num / den;
}

// The movement table, written out per kind: the state after frame f (1..n) given the state
// after frame f - 1.
State Expected(CGameTheme& t, int kind, int f, int n, int extra, State from, State to, State prev)
{
    // Starting from prev means a coordinate that a case does not set stays as it was, such as x in
    // kind 1 and y in kind 3.
    State s = prev;
    // The size belongs to the view the tile had before this frame, so a case that changes the view
    // still rises by the old view's height.
    const int w = W(t, prev.view), h = H(t, prev.view);
    switch (kind)
    {
    case 1: // 4 pixels a frame towards the target
        // The clamp stops the tile on the target: a raise of 12 takes three steps of 4, and later
        // frames leave it there.
        s.y = prev.y > to.y ? std::max(prev.y - 4, to.y) : std::min(prev.y + 4, to.y);
        break;
    case 2: // rise, travel above the row, fall back
        // Each rising frame drops the fraction of h / 3, but the travel uses the exact height: for
        // h = 50 the rise gives 3 x 18 = 54 and frame 4 stands at 56. The travel needs f > 3 and f
        // + 3 <= n, so n is at least 7 and n - 6 is never 0; x reaches the target at frame n - 3,
        // before the fall begins.
        if (f <= 3)
            s = {from.x, prev.y - (2 + h / 3), prev.view};
        else if (f + 3 <= n)
            s = {from.x + (to.x - from.x) * (f - 3) / (n - 6), from.y - h - 6, prev.view};
        else
            s = {to.x, std::min(prev.y + h / 3 + 2, to.y), prev.view};
        break;
    case 3:
        // Here extra is the delay in frames. At f == extra the interpolation still gives from.x,
        // so the first movement shows one frame later and the distance is spread over n - extra
        // frames.
        if (f >= extra)
            s.x = Lerp(from.x, to.x, f - extra, n - extra);
        break;
    case 10:
    case 11:
    {
        // The caller passes a from.view that already has 4 added for the lying tile, so taking 4
        // off gives back the seat 0 to 3.
        int seat = from.view - 4;
        // The opening steps go away from the owner's side: seat 0 to the right, seat 1 down, seat
        // 2 to the left, seat 3 up.
        int dx = seat == 0 ? 1 : seat == 2 ? -1 : 0, dy = seat == 1 ? 1 : seat == 3 ? -1 : 0;
        // Three steps of a third of the tile, then a straight line that starts a full tile away
        // from the origin. The line does not continue from prev, so what the thirds lost by
        // rounding is made up at frame 4.
        if (f <= 3)
            s = {prev.x + dx * (w / 3), prev.y + dy * (h / 3), prev.view};
        else
            s = {Lerp(from.x + dx * w, to.x, f - 3, n - 3),
                 Lerp(from.y + dy * h, to.y, f - 3, n - 3), prev.view};
        break;
    }
    case 12:
        // The rise uses the old view's height, while the line from frame 4 on starts above the
        // origin by the height in the target view, which the tile takes on at that same frame.
        if (f <= 3)
            s = {from.x, prev.y - h / 3, prev.view};
        else
            s = {Lerp(from.x, to.x, f - 3, n - 3),
                 Lerp(from.y - H(t, to.view), to.y, f - 3, n - 3), to.view};
        break;
    case 13:
    case 15:
        // Three steps of 4 make the 12 pixels from which the straight line starts, so nothing
        // jumps at frame 4.
        if (f <= 3)
            s = {from.x, prev.y - 4, prev.view};
        else
        {
            // A draw with extra other than 1 flies in the view 12 above its target, 15 for a
            // target of 3, and gets the target view only when the flight ends. Kind 15, and a draw
            // with extra 1, change to the target view at frame 4.
            int view = kind == 13 && extra != 1 ? to.view + 12 : to.view;
            s = {Lerp(from.x, to.x, f - 3, n - 3), Lerp(from.y - 12, to.y, f - 3, n - 3), view};
        }
        break;
    case 14:
        // With extra 1 the tile goes straight to its target without lifting out of a row, and only
        // its view changes at frame 4.
        if (extra == 1)
            s = {Lerp(from.x, to.x, f, n), Lerp(from.y, to.y, f, n), f >= 4 ? to.view : prev.view};
        else
        {
            // The lift is the tile's height plus 6, in three steps. For Hs = 61 a step is 22,
            // which makes 66 after three frames, and frame 4 then sets the full 67.
            const int sv = from.view, Hs = H(t, sv), step = (Hs + 6) / 3;
            if (f <= 3)
            {
                // Each side lifts towards the middle of the table. View 1 moves only 6 a frame, 18
                // in all; the last branch takes view 3 and every view outside 0 to 2.
                if (sv == 0)
                    s.x = prev.x + step;
                else if (sv == 1)
                    s.y = prev.y + 6;
                else if (sv == 2)
                    s.x = prev.x - step;
                else
                    s.y = prev.y - step;
                break;
            }
            s.view = to.view;
            bool across = sv == 0 || sv == 2; // the cross coordinate is x
            // The lifted coordinate is held while the other one travels, arriving at frame n - 3.
            // As f is at least 4 here, n - 6 is at least 1.
            if (f + 3 <= n)
            {
                if (sv == 0)
                    s.x = from.x + Hs + 6;
                else if (sv == 1)
                    s.y = from.y + 18;
                else if (sv == 2)
                    s.x = from.x - Hs - 6;
                else
                    s.y = from.y - Hs - 6;
                if (across)
                    s.y = from.y + (to.y - from.y) * (f - 3) / (n - 6);
                else
                    s.x = from.x + (to.x - from.x) * (f - 3) / (n - 6);
            }
            else if (across)
            {
                s.y = to.y;
                // The last frames close in on the target from whichever side the tile is on, and
                // the clamp keeps a step from passing it.
                s.x = prev.x < to.x ? std::min(prev.x + step, to.x) : std::max(prev.x - step, to.x);
            }
            else
            {
                s.x = to.x;
                int st = sv == 1 ? 6 : step;
                s.y = prev.y < to.y ? std::min(prev.y + st, to.y) : std::max(prev.y - st, to.y);
            }
        }
        break;
    }
    return s;
}

// One row of the movement test: begin starts the flight from start and returns its length in ms,
// and target is the state the tile must have once the flight has ended.
struct Flight
{
    const char* name;
    int kind;
    State start;
    std::function<int(CMahjongClientTile&, CGameTheme&)> begin; // returns ms
    State target;
};

// Each row starts a real flight, reads frame count, interval and extra from its entry, and ticks
// one interval at a time next to Expected. The count is taken from the entry, so the test checks
// the path for that count and not the count itself.
TEST(TileFlight, EveryKindMovesFrameByFrameAsItsTableSays)
{
    Harness h;
    CGameTheme& th = h.theme;
    const int handY = th.m_ptHand[3].y;
    const RECT& box = th.m_rcRoundWind;
    std::vector<Flight> flights = {
        {"raise",
         1,
         {300, handY, 3},
         [](CMahjongClientTile& t, CGameTheme&) { return t.Hover(1); },
         {300, handY - 12, 3}},
        {"lower",
         1,
         {300, handY - 12, 3},
         [](CMahjongClientTile& t, CGameTheme&) { return t.Hover(0); },
         {300, handY, 3}},
        {"sort",
         2,
         {300, handY, 3},
         [=](CMahjongClientTile& t, CGameTheme&) { return t.SortTo(520, handY); },
         {520, handY, 3}},
        {"slide with a delay of 2",
         3,
         {300, handY, 3},
         [=](CMahjongClientTile& t, CGameTheme&) { return t.SlideTo(341, handY, 2); },
         {341, handY, 3}},
        {"flower of the bottom seat",
         11,
         {300, handY, 3},
         [](CMahjongClientTile& t, CGameTheme&) { return t.FlyFlower(600, 500, 0); },
         {600, 500, 7}},
        {"wind set of the left seat",
         10,
         {60, 200, 0},
         [](CMahjongClientTile& t, CGameTheme&) { return t.FlyExtraWind(150, 420, 0); },
         {150, 420, 4}},
        {"discard",
         12,
         {300, handY, 3},
         [](CMahjongClientTile& t, CGameTheme&) { return t.FlyDiscard(420, 420, 19, 0); },
         {420, 420, 19}},
        {"short discard (half the frames)",
         12,
         {300, 400, 3},
         [](CMahjongClientTile& t, CGameTheme&) { return t.FlyDiscard(340, 420, 19, 0); },
         {340, 420, 19}},
        {"draw turning at the end",
         13,
         {400, 300, 15},
         [=](CMahjongClientTile& t, CGameTheme&) { return t.FlyDraw(700, handY, 3, 0); },
         {700, handY, 3}},
        {"draw keeping its view",
         13,
         {400, 300, 15},
         [=](CMahjongClientTile& t, CGameTheme&) { return t.FlyDraw(700, handY, 3, 1); },
         {700, handY, 3}},
        {"show from the hand of the left seat",
         14,
         {60, 200, 0},
         [](CMahjongClientTile& t, CGameTheme&) { return t.ShowTo(90, 380, 4); },
         {90, 380, 4}},
        {"show from the hand of the top seat",
         14,
         {400, 40, 1},
         [](CMahjongClientTile& t, CGameTheme&) { return t.ShowTo(600, 40, 5); },
         {600, 40, 5}},
        {"show from the hand of the right seat",
         14,
         {900, 300, 2},
         [](CMahjongClientTile& t, CGameTheme&) { return t.ShowTo(880, 160, 6); },
         {880, 160, 6}},
        {"show from the bottom hand",
         14,
         {300, handY, 3},
         [=](CMahjongClientTile& t, CGameTheme&) { return t.ShowTo(150, handY, 7); },
         {150, handY, 7}},
        {"show of a discard",
         14,
         {500, 300, 17},
         [](CMahjongClientTile& t, CGameTheme&) { return t.ShowTo(600, 60, 5); },
         {600, 60, 5}},
        {"wild tile to its box",
         15,
         {500, 300, 12},
         [](CMahjongClientTile& t, CGameTheme&) { return t.FlyToHunBox(1); },
         {box.left + 12, box.bottom + 12, 19}},
    };
    for (const Flight& fl : flights)
    {
        SCOPED_TRACE(fl.name);
        CMahjongClientTile tile(nullptr);
        tile.SetView(fl.start.view);
        tile.SetPos(fl.start.x, fl.start.y);
        if (fl.kind == 1 && fl.start.y != handY) // a raised tile: its raise has ended
        {
            tile.Hover(1);
            h.RunAnimations();
        }
        h.frame.Clear();
        // Read from the tile and not from the row, because the raise above may have moved it.
        State from = {tile.m_nX, tile.m_nY, tile.m_nView};
        // The state was read before begin, which changes the view itself, so the change is added
        // by hand; Expected takes the 4 off again to find the seat.
        if (fl.kind == 10 || fl.kind == 11)
            from.view += 4; // the tile lies down before it flies
        int ms = fl.begin(tile, th);
        ASSERT_NE(0u, tile.m_dwAnimId);
        AnimEntry* e = h.view.Find(tile.m_dwAnimId);
        ASSERT_TRUE(e != NULL);
        // Copied before the ticks, as the entry has left the view's table once the last frame has
        // run.
        const int n = (int)e->frameCount, interval = (int)e->interval, extra = e->extra;
        EXPECT_EQ(n * interval, ms);
        EXPECT_EQ(fl.kind, e->kind);
        std::vector<State> expected, actual;
        State prev = from;
        for (int f = 1; f <= n; ++f)
        {
            // The model runs on its own previous state and never on the tile's, so a wrong frame
            // of the tile cannot pull the expected path along with it.
            prev = Expected(th, fl.kind, f, n, extra, from, fl.target, prev);
            expected.push_back(prev);
            h.view.Tick(interval);
            if (f < n)
                actual.push_back({tile.m_nX, tile.m_nY, tile.m_nView});
        }
        expected.pop_back(); // the last frame ends the entry: the tile snaps to the target
        EXPECT_EQ(expected, actual);
        EXPECT_EQ(fl.target, (State{tile.m_nX, tile.m_nY, tile.m_nView}));
        EXPECT_EQ(0u, tile.m_dwAnimId);
        EXPECT_EQ(0, h.view.GetCount());
    }
}

TEST(TileFlight, FlightEndsPlaySoundsResumeMessagesAndStartChainedEntries)
{
    Harness h;
    const int handY = h.theme.m_ptHand[3].y;
    CMahjongClientTile tile(nullptr);
    tile.SetView(3);
    tile.SetPos(300, handY);

    // A discard: its end plays the discard sound (posted) and starts the chained entry.
    AnimEntry chained = {};
    chained.interval = 31;
    chained.frameCount = 1;
    chained.endMode = ANIM_END_REMOVE;
    // Added but not started: the discard gets the id as its last argument, and its end has to
    // start the entry.
    DWORD next = h.view.Add(&chained);
    tile.FlyDiscard(420, 420, 19, next);
    h.frame.Clear();
    h.view.Tick(31);
    EXPECT_EQ(1, h.frame.Count("Invalidate")); // frame 1: the middle layer without the tile
    h.RunAnimations();
    std::vector<std::string> texts = h.frame.Texts();
    // The whole record is searched, since other calls may come after the start of the chained
    // entry.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "StartAnim(" + std::to_string(next) + ")"),
              texts.end());
    EXPECT_EQ("PostPlaySound(5, 15)", h.frame.Last("PostPlaySound").Describe());
    EXPECT_EQ(0, h.frame.Count("PlaySound")); // never played on the animation thread

    // A draw: its end plays the draw sound and resumes server messages.
    h.frame.Clear();
    tile.FlyDraw(700, handY, 3, 1);
    h.RunAnimations();
    EXPECT_EQ("PostPlaySound(5, 14)", h.frame.Last("PostPlaySound").Describe());
    EXPECT_EQ("SetSocketDispatch(1)", h.frame.Last("SetSocketDispatch").Describe());

    // The wild tile's flight redraws every layer.
    h.frame.Clear();
    tile.FlyToHunBox(0);
    h.RunAnimations();
    EXPECT_EQ("Invalidate(0x80000000)", h.frame.Last("Invalidate").Describe());
}

TEST(TileFlight, AStartedFlightStopsTheRunningOneWhereItIsAndKeepsItsEndActions)
{
    Harness h;
    const int handY = h.theme.m_ptHand[3].y;
    CMahjongClientTile tile(nullptr);
    tile.SetView(3);
    tile.SetPos(300, handY);
    tile.FlyDraw(700, handY, 3, 1);
    for (int i = 0; i < 6; ++i)
        h.view.Tick(31);
    State midway = {tile.m_nX, tile.m_nY, tile.m_nView};
    // Cleared while the draw is still running, so the SetSocketDispatch found below can only come
    // from the call to SlideTo.
    h.frame.Clear();
    int ms = tile.SlideTo(500, handY, 0);
    EXPECT_GT(ms, 0);
    // The draw's end actions ran at once; the tile did not jump to the draw's target.
    EXPECT_EQ("SetSocketDispatch(1)", h.frame.Last("SetSocketDispatch").Describe());
    EXPECT_EQ(midway.x, tile.m_nFromX);
    EXPECT_EQ(midway.y, tile.m_nFromY);
    // The draw's entry is gone and only the slide's is left, so two entries never move the same
    // tile.
    EXPECT_EQ(1, h.view.GetCount());
    h.RunAnimations();
    EXPECT_EQ(500, tile.m_nX);
}

TEST(TileFlight, StartersThatHaveNothingToDoReturnZero)
{
    Harness h;
    const int handY = h.theme.m_ptHand[3].y;
    CMahjongClientTile tile(nullptr);
    tile.SetView(3);
    tile.SetPos(300, handY);
    EXPECT_EQ(0, tile.SlideTo(300, handY, 3));
    EXPECT_EQ(0, tile.SortTo(300, handY));
    tile.SetView(1);
    EXPECT_EQ(0, tile.Hover(1)); // only the local hand rises
    tile.SetView(3);
    tile.FlyDiscard(420, 420, 19, 0);
    EXPECT_EQ(0, tile.Hover(1));     // not while another kind runs
    EXPECT_EQ(1, h.view.GetCount()); // only the discard
}

TEST(TileFlight, WithAnimationsOffEveryFlightIsOneFrameAndStillEnds)
{
    Harness h;
    h.frame.settings.EnableAnimate = 0;
    const int handY = h.theme.m_ptHand[3].y;
    CMahjongClientTile tile(nullptr);
    tile.SetView(3);
    tile.SetPos(300, handY);
    int ms = tile.FlyDraw(700, handY, 3, 1);
    // The whole flight lasts one interval of its cartoon, so the single tick below must both land
    // the tile and run the end actions.
    EXPECT_EQ((int)h.theme.GetCartoonTiming(CARTOON_DRAWTILE).nInterval, ms);
    h.view.Tick(ms);
    EXPECT_EQ(700, tile.m_nX);
    EXPECT_EQ("SetSocketDispatch(1)", h.frame.Last("SetSocketDispatch").Describe());
}

TEST(TileFlight, AFullTableLandsTheTileAndRunsItsEndActions)
{
    Harness h;
    h.frame.tableFull = TRUE;
    CMahjongClientTile tile(nullptr);
    tile.SetView(3);
    tile.SetPos(300, 600);
    // No tick follows, so the landing and the resumed messages must happen inside the call. The
    // returned 0 tells the caller there is no flight to wait for.
    EXPECT_EQ(0, tile.FlyDraw(700, 640, 3, 0));
    EXPECT_EQ(700, tile.m_nX);
    EXPECT_EQ(640, tile.m_nY);
    EXPECT_EQ(0u, tile.m_dwAnimId);
    EXPECT_EQ("SetSocketDispatch(1)", h.frame.Last("SetSocketDispatch").Describe());
}

TEST(TileHit, RaisedTilesKeepTheirColumnAndWildTilesAreNeverHit)
{
    Harness h;
    const int handY = h.theme.m_ptHand[3].y;
    const int w = W(h.theme, 3), ht = H(h.theme, 3);
    CMahjongClientTile tile(nullptr);
    tile.SetView(3);
    tile.SetPos(300, handY);
    struct Row
    {
        int x, y;
        BOOL hit;
    };
    // Both far edges belong to the tile: a point at 300 + w, handY + ht hits, and one pixel
    // further down misses.
    for (Row r : {Row{300, handY, TRUE}, Row{300 + w, handY + ht, TRUE}, Row{299, handY, FALSE},
                  Row{300, handY - 1, FALSE}, Row{300, handY + ht + 1, FALSE}})
        EXPECT_EQ(r.hit, tile.HitTest(POINT{r.x, r.y})) << r.x << "," << r.y;
    tile.Hover(1);
    EXPECT_TRUE(tile.HitTest(POINT{310, handY - 200})); // rising: hit in its column
    h.RunAnimations();
    // The raised tile's lower edge is 12 higher, so this point lies 17 pixels below it and still
    // counts.
    EXPECT_TRUE(tile.HitTest(POINT{310, handY + ht + 5})); // raised: the gap below too
    EXPECT_FALSE(tile.HitTest(POINT{300 + w + 1, handY}));
}

TEST(TileFace, CellsOfEveryKindAndTheInvalidOnes)
{
    struct Row
    {
        unsigned kind, rank;
        BOOL ok;
        int column, row;
    };
    // Kinds 0 to 2 have a row of nine each. Kinds 3 and 4 share row 3 and kinds 5 and 6 share row
    // 4, the second of each pair starting at column 4: kind 4, rank 2 is column 6. The refused
    // rows try the first rank past an end, or a kind past the last; their cell is left out and not
    // compared.
    const Row rows[] = {
        {0, 0, TRUE, 0, 0}, {1, 8, TRUE, 8, 1}, {2, 4, TRUE, 4, 2}, {3, 3, TRUE, 3, 3},
        {4, 0, TRUE, 4, 3}, {4, 2, TRUE, 6, 3}, {5, 3, TRUE, 3, 4}, {6, 0, TRUE, 4, 4},
        {7, 0, FALSE},      {0, 9, FALSE},      {3, 4, FALSE},      {4, 3, FALSE},
        {5, 4, FALSE},
    };
    for (const Row& r : rows)
    {
        // Set to -1, which is no valid cell, so an output that the call leaves unwritten shows up
        // as a mismatch.
        int c = -1, rw = -1;
        EXPECT_EQ(r.ok, CMahjongClientTile::GetFaceCell(r.kind, r.rank, &c, &rw))
            << r.kind << "/" << r.rank;
        if (r.ok)
        {
            EXPECT_EQ(r.column, c);
            EXPECT_EQ(r.row, rw);
        }
    }
}

} // namespace
