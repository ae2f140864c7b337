// The moving-text part (mark-up, plain lines with automatic links, wrapping), the static's
// link hover and click through the link gate, moving text stepped by WM_TIMER, and the
// tooltip shown with every background effect.
#include <gtest/gtest.h>

#include "Gallery3.h"
#include "AfxMsgBox.h"
#include "core/text/OpenUrl.h"

using namespace odtest;

namespace
{
std::vector<std::string>& Opened()
{
    static std::vector<std::string> opened;
    return opened;
}

BOOL RecordingOpener(HWND, const char* url)
{
    Opened().push_back(url);
    return TRUE;
}
} // namespace

TEST(ODTxtMovTest, MarkupAndPlainLines)
{
    CODTxtMov t;
    t.SetMarkup("<TR Align = CENTER><TD href=http://www.example.com ToolTip=tip>site</TD></TR>"
                "<TR MovingPos=2 ><TD TextColor=255,0,0>red</TD><TD TextColor=1,2>bad</TD></TR>");
    ASSERT_EQ(t.GetRowCount(), 2);
    ODTxtMovRow row;
    t.GetRowAttributes(0, &row);
    EXPECT_EQ(row.align, 1);
    ODTxtMovCell cell;
    ASSERT_TRUE(t.GetCell(0, 0, &cell));
    EXPECT_STREQ(cell.href, "http://www.example.com");
    EXPECT_STREQ(cell.tip, "tip");
    EXPECT_EQ(cell.state, 2u);
    // "Pos" matches inside "MovingPos" when Pos itself is absent.
    t.GetRowAttributes(1, &row);
    EXPECT_EQ(row.pos, 2);
    EXPECT_FLOAT_EQ(row.movingPos, 2.0f);
    t.GetCell(1, 0, &cell);
    EXPECT_EQ(cell.color, RGB(255, 0, 0));
    t.GetCell(1, 1, &cell);
    EXPECT_EQ(cell.color, 0xFFFFFFFFu);

    // Without rows: plain lines with automatic links.
    t.SetMarkup("word www.example.com, more\\n\r\nend");
    ASSERT_EQ(t.GetRowCount(), 3);
    ASSERT_EQ(t.GetCellCount(0), 3);
    t.GetCell(0, 0, &cell);
    EXPECT_STREQ(cell.text, "word ");
    t.GetCell(0, 1, &cell);
    EXPECT_STREQ(cell.href, "www.example.com");
    t.GetCell(0, 2, &cell);
    EXPECT_STREQ(cell.text, ", more");
    t.GetCell(1, 0, &cell);
    EXPECT_STREQ(cell.text, " "); // an empty line keeps its height
    CString text;
    t.SetText("a\n\nb");
    t.GetText(text);
    EXPECT_STREQ(text, "a\n \nb");
}

TEST(ODStaticTest, LinkHoverAndClickThroughTheGate)
{
    Gallery3 g;
    g.Create();
    UrlOpener old = SetUrlOpener(RecordingOpener);
    Opened().clear();
    CODStatic& s = g.page.m_static[0];
    CODTxtMov& t = s.GetTxtMov();
    ASSERT_EQ(t.GetCellCount(0), 4);
    // Find the first link's place from the layout: the text before it, then the link.
    CClientDC dc(&s);
    LOGFONT lf;
    t.GetFont(&lf);
    HFONT f = ::CreateFontIndirectA(&lf);
    HGDIOBJ o = dc.SelectObject(f);
    SIZE before;
    ODTxtMovCell cell;
    t.GetCell(0, 0, &cell);
    ::GetTextExtentPoint32A(dc.GetSafeHdc(), cell.text, cell.text.GetLength(), &before);
    dc.SelectObject(o);
    ::DeleteObject(f);
    RECT c;
    s.GetClientRect(&c);
    int x = 1 + before.cx + 10, y = c.bottom / 2;
    COLORREF idle = RGB(0, 0, 0);
    g.Move(s, x, y); // the first move only starts tracking
    g.Move(s, x + 1, y);
    CString hot;
    ASSERT_TRUE(t.GetHotString(hot, 1));
    EXPECT_STREQ(hot, "www.example.com");
    // Over the link the pointer stays visible (this skin names no link cursor): the hand.
    EXPECT_TRUE(::GetCursor() != NULL);
    // The hovered link is drawn in the hover colour (colour 3).
    Settle(s);
    bool hoverColour = false;
    for (int yy = 2; yy < c.bottom - 2 && !hoverColour; ++yy)
        for (int xx = x - 8; xx < x + 30 && !hoverColour; ++xx)
            hoverColour = Near(ScreenPixel(&s, xx, yy), t.GetColor(3), 30);
    EXPECT_TRUE(hoverColour);
    (void)idle;
    // A click opens it through the gate only, then it is visited.
    s.SendMessage(WM_COMMAND, MAKEWPARAM(s.GetDlgCtrlID(), STN_CLICKED),
                  reinterpret_cast<LPARAM>(s.GetSafeHwnd()));
    g.Click(s, x + 1, y);
    ASSERT_GE(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0], "http://www.example.com");
    t.GetCell(0, 1, &cell);
    EXPECT_TRUE(cell.state & 0x20);
    // Off the links nothing is hot.
    g.Move(s, c.right - 3, y);
    EXPECT_FALSE(t.GetHotString(hot, 1) && !hot.IsEmpty());
    SetUrlOpener(old);
}

// The window-class form of Create makes a "STATIC" window (or one of the given class) with the
// same set-up as the static form: the library's marks, notifications, the text as moving text,
// painted; a failed creation answers FALSE.
TEST(ODStaticTest, CreateWithAClassNameSetsTheStaticUp)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(300, 120));
    struct Case
    {
        const char* cls;
        const char* expectClass;
    } cases[] = {{NULL, "Static"}, {"STATIC", "Static"}};
    int y = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cls ? c.cls : "(null)");
        CODStatic s;
        RECT r = {10, y, 200, y + 30};
        y += 40;
        ASSERT_TRUE(s.Create(c.cls, "牌局开始", WS_CHILD | WS_VISIBLE, r, &host, 40, NULL));
        char cls[32] = "";
        ::GetClassNameA(s.GetSafeHwnd(), cls, sizeof(cls));
        EXPECT_STRCASEEQ(cls, c.expectClass);
        EXPECT_EQ(::GetPropA(s.GetSafeHwnd(), "ODCtrl"), reinterpret_cast<HANDLE>(0x1000));
        EXPECT_EQ(::GetPropA(s.GetSafeHwnd(), "ODStatic"), reinterpret_cast<HANDLE>(0x1003));
        EXPECT_NE(s.GetStyle() & SS_NOTIFY, 0u);
        CString text;
        s.GetTxtMov().GetText(text);
        EXPECT_STREQ(text, "牌局开始");
        // The text shows: pixels unlike the background at the row's right end.
        s.Invalidate();
        Settle(s);
        int ink = 0;
        for (int y = 2; y < 28; ++y)
        {
            COLORREF bk = ScreenPixel(&s, 187, y);
            for (int x = 0; x < 150; ++x)
                ink += !Near(ScreenPixel(&s, x, y), bk, 40);
        }
        EXPECT_GE(ink, 20);
        s.DestroyWindow();
    }
    CODStatic orphan;
    RECT r = {0, 0, 10, 10};
    EXPECT_FALSE(orphan.Create("NoSuchWindowClass", "x", WS_CHILD, r, &host, 41, NULL));
    EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
}

TEST(ODStaticTest, MovingTextStepsOnTheTimer)
{
    Gallery3 g;
    g.Create();
    CODStatic& s = g.page.m_static[1];
    CODTxtMov& t = s.GetTxtMov();
    ASSERT_TRUE(t.IsRunning());
    t.SetRunning(FALSE);
    t.ResetOffsets();
    s.Invalidate();
    Settle(s);
    RECT c;
    s.GetClientRect(&c);
    auto row = [&]()
    {
        std::vector<COLORREF> px;
        for (int x = 0; x < c.right; ++x)
            px.push_back(ScreenPixel(&s, x, c.bottom / 2));
        return px;
    };
    std::vector<COLORREF> before = row();
    for (int i = 0; i < 8; ++i)
        s.SendMessage(WM_TIMER, 1);
    EXPECT_FLOAT_EQ(t.GetRowOffset(0), -12.0f);
    PumpFor(30);
    std::vector<COLORREF> after = row();
    EXPECT_NE(before, after);
    // The row moved 12 pixels left: the text's dark pixels lie 12 pixels further left (the
    // gradient behind it stays).
    auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300; };
    int same = 0, total = 0;
    for (int x = 20; x + 12 < c.right - 20; ++x)
        if (dark(before[x + 12]))
        {
            ++total;
            same += dark(after[x]) ? 1 : 0;
        }
    EXPECT_GT(total, 5);
    EXPECT_GT(same, total * 8 / 10);
    // Passing the wrap distance brings the offset back to zero.
    for (int i = 0; i < 2000 && t.GetRowOffset(0) != 0.0f; ++i)
        s.SendMessage(WM_TIMER, 1);
    EXPECT_FLOAT_EQ(t.GetRowOffset(0), 0.0f);
    // Running on the owner's timer it moves by itself.
    t.SetRunning(TRUE);
    EXPECT_TRUE(PumpUntil([&] { return t.GetRowOffset(0) < 0.0f; }, 60000));
    // On its worker thread (which only posts ticks to the owner) it moves as well, and stops
    // when asked.
    t.SetRunning(FALSE);
    EXPECT_TRUE(t.SetUseOwnerTimer(FALSE));
    EXPECT_FALSE(t.GetUseOwnerTimer());
    t.ResetOffsets();
    t.SetRunning(TRUE);
    ASSERT_TRUE(t.IsRunning());
    EXPECT_TRUE(PumpUntil([&] { return t.GetRowOffset(0) < 0.0f; }, 60000));
    t.SetRunning(FALSE);
    // Ticks the worker posted before it stopped may still wait in the queue: let them land.
    PumpFor(100);
    float stopped = t.GetRowOffset(0);
    PumpFor(100);
    EXPECT_FLOAT_EQ(stopped, t.GetRowOffset(0));
    t.SetUseOwnerTimer(TRUE);
    // The other settings read back what was set.
    int gap = t.GetVGap();
    EXPECT_EQ(gap, t.SetVGap(gap + 3));
    EXPECT_EQ(gap + 3, t.GetVGap());
    float speed = t.GetVSpeed();
    EXPECT_FLOAT_EQ(speed, t.SetVSpeed(2.5f));
    EXPECT_FLOAT_EQ(2.5f, t.GetVSpeed());
    int spacing = t.GetRowSpacing();
    EXPECT_EQ(spacing, t.SetRowSpacing(spacing + 1));
    int valign = t.GetVAlign();
    EXPECT_EQ(valign, t.SetVAlign(valign ? 0 : 1));
}

TEST(ODTooltipTest, EveryBackgroundEffectPaintsTheTip)
{
    Gallery3 g;
    g.Create();
    CODTooltip& tip = g.page.m_tip;
    tip.SetColorBk(RGB(250, 40, 40), RGB(40, 250, 40), RGB(40, 40, 250));
    tip.SetStyles(0, ODTT_STYLE_SHADOW | ODTT_STYLE_ROUNDED | ODTT_STYLE_ANCHOR);
    tip.SetSize(7, 0); // no anchor height: the body fills the window
    std::vector<std::vector<COLORREF>> seen;
    for (int effect = 0; effect <= 15; ++effect)
    {
        tip.SetEffectBk(effect, 10);
        tip.ShowHelpTooltip(POINT{100, 100}, "背景效果 effect test<br>second line of the tip");
        ASSERT_TRUE(tip.IsWindowVisible()) << effect;
        Settle(tip);
        RECT r;
        tip.GetClientRect(&r);
        int w = r.right - 2, h = r.bottom - 2;
        std::vector<COLORREF> px = {ScreenPixel(&tip, 2, 2), ScreenPixel(&tip, w - 3, 2),
                                    ScreenPixel(&tip, 2, h - 3), ScreenPixel(&tip, w - 3, h - 3),
                                    ScreenPixel(&tip, w / 2, 2)};
        switch (effect)
        {
        case 0:
            for (COLORREF c : px)
                EXPECT_TRUE(Near(c, RGB(250, 40, 40), 16)) << effect;
            break;
        case 1: // left begin, right end
            EXPECT_TRUE(Near(px[0], RGB(250, 40, 40), 24));
            EXPECT_TRUE(Near(px[1], RGB(40, 40, 250), 24));
            break;
        case 2: // top begin, bottom end
            EXPECT_TRUE(Near(px[0], RGB(250, 40, 40), 24));
            EXPECT_TRUE(Near(px[2], RGB(40, 40, 250), 24));
            break;
        case 3: // begin at both sides, end in the middle
            EXPECT_TRUE(Near(px[0], RGB(250, 40, 40), 24));
            EXPECT_TRUE(Near(px[1], RGB(250, 40, 40), 24));
            EXPECT_TRUE(Near(px[4], RGB(40, 40, 250), 24));
            break;
        case 5: // begin, middle, end from left to right
            EXPECT_TRUE(Near(px[4], RGB(40, 250, 40), 24));
            EXPECT_TRUE(Near(px[1], RGB(40, 40, 250), 24));
            break;
        default: break;
        }
        if (effect >= 7)
        {
            // Textured effects paint the computed palette image, sized to the tip.
            EXPECT_EQ(tip.GetEffectImage().GetWidth(), r.right - 2) << effect;
        }
        seen.push_back(px);
        tip.Pop();
    }
    // Every effect gives its own picture.
    for (size_t a = 0; a < seen.size(); ++a)
        for (size_t b = a + 1; b < seen.size(); ++b)
            EXPECT_NE(seen[a], seen[b]) << a << " " << b;
}

// The hard bump on a tip narrower than 6 pixels has no sides to shade (m = 0), but every row
// still gets its second noise on top of the first: pixels stray up to twice the granularity
// from the noiseless bump.
TEST(ODTooltipTest, HardBumpOnANarrowTipKeepsItsSecondNoise)
{
    CODTooltip tip;
    const int w = 5, h = 20, g = 10;
    srand(7);
    tip.BuildEffectImage(RECT{0, 0, w, h}, 14, static_cast<BYTE>(g), 5, RGB(0, 0, 0));
    CODDib& dib = tip.GetEffectImage();
    ASSERT_EQ(dib.GetWidth(), w);
    int widest = 0;
    for (int i = 0; i < h; ++i) // i counts rows from the bottom, as the effect does
    {
        int t = 255 * i / h - 127;
        int bump = ((t * t * t / 128 / 128) * (64 - g) * 2) / 128 + 128;
        for (int j = 0; j < w; ++j)
        {
            int d = abs(static_cast<int>(dib.GetBits()[i * dib.GetLineWidth() + j]) - bump);
            widest = d > widest ? d : widest;
            EXPECT_LE(d, 2 * g) << "row " << i << " column " << j;
        }
    }
    EXPECT_GT(widest, g);
}

TEST(ODTooltipTest, TipsOnAPictureCopyOrRepeatIt)
{
    Gallery3 g;
    g.Create();
    CODTooltip& tip = g.page.m_tip;
    tip.SetSize(7, 0); // no anchor: the body starts at the window's top
    // A static made with a text shows that text.
    CString label;
    g.page.m_tipTarget[0].GetTxtMov().GetText(label);
    EXPECT_STREQ(label, "位图");
    struct Case
    {
        int tool;
        UINT32 effect;
        // The picture's colour at a point of the tip's window.
        COLORREF (*expected)(int x, int y);
    } cases[] = {
        {0, 16,
         [](int x, int y) { return ((x + y) / 20) % 2 ? RGB(255, 230, 160) : RGB(190, 225, 255); }},
        {1, 18,
         [](int x, int y)
         { return ((x / 4) + (y / 4)) % 2 ? RGB(210, 245, 210) : RGB(255, 255, 255); }},
    };
    for (const Case& c : cases)
    {
        CODStatic& target = g.page.m_tipTarget[c.tool];
        g.Move(g.page, 5, 5);
        tip.Pop();
        g.Move(target, 10, 10);
        g.Move(target, 12, 10);
        // The tip shows when its delay timer fires.
        ASSERT_TRUE(PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }, 60000)) << c.effect;
        EXPECT_EQ(tip.GetCurrentTip().effect, c.effect);
        EXPECT_NE(tip.GetCurrentTip().bitmap, nullptr);
        Settle(tip);
        RECT r;
        tip.GetClientRect(&r);
        int matches = 0, probes = 0;
        for (int x = 12; x < r.right - 12; x += 3)
            for (int y : {2, 3})
            {
                ++probes;
                matches += Near(ScreenPixel(&tip, x, y), c.expected(x, y), 8);
            }
        EXPECT_GE(matches * 10, probes * 8) << c.effect << ": " << matches << "/" << probes;
        tip.Pop();
    }
}

// The tooltip owns its tools' pictures: replacing a tool frees the pictures the new record does
// not carry and keeps the ones it does. Its font is handed out as a LOGFONT or a made font.
TEST(ODTooltipTest, ReplacingAToolFreesOnlyThePicturesItDrops)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(100, 60));
    CODTooltip tip;
    ASSERT_TRUE(tip.Create(&host, FALSE));
    auto bitmap = []() { return ::CreateBitmap(4, 4, 1, 32, NULL); };
    auto live = [](HGDIOBJ o) { return ::GetObjectType(o) != 0; };
    auto iconLive = [](HICON i)
    {
        ICONINFO ii;
        if (!::GetIconInfo(i, &ii))
            return false;
        ::DeleteObject(ii.hbmMask);
        if (ii.hbmColor)
            ::DeleteObject(ii.hbmColor);
        return true;
    };
    HICON icon = ::CopyIcon(::LoadIcon(NULL, IDI_INFORMATION));
    HBITMAP first = bitmap(), second = bitmap();
    ASSERT_TRUE(tip.AddTool(&host, "一", icon, NULL, 0, first));
    // Same icon, another bitmap: the icon stays, the first bitmap goes.
    ASSERT_TRUE(tip.AddTool(&host, "二", icon, NULL, 0, second));
    EXPECT_EQ(1, tip.GetToolCount());
    EXPECT_TRUE(iconLive(icon));
    EXPECT_FALSE(live(first));
    EXPECT_TRUE(live(second));
    // SetTool over it frees both pictures it drops.
    ODTooltipInfo info = {};
    ASSERT_TRUE(tip.GetTool(0, &info));
    info.icon = NULL;
    info.bitmap = NULL;
    tip.SetTool(0, info);
    EXPECT_FALSE(iconLive(icon));
    EXPECT_FALSE(live(second));
    LOGFONT lf;
    tip.GetFont(&lf);
    CFont font;
    ASSERT_TRUE(tip.GetFont(&font));
    LOGFONT made = {};
    ::GetObjectA(font.GetSafeHandle(), sizeof(made), &made);
    EXPECT_EQ(lf.lfHeight, made.lfHeight);
    EXPECT_STREQ(lf.lfFaceName, made.lfFaceName);
    tip.DestroyWindow();
    host.DestroyWindow();
}

// The background colours read back as set: a tool's own once it has them, else the defaults
// (colour entries 17-19), which a bad index changes and reads.
TEST(ODTooltipTest, BackgroundColoursReadBackPerToolOrAsTheDefaults)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(100, 60));
    CODTooltip tip;
    ASSERT_TRUE(tip.Create(&host, FALSE));
    ASSERT_TRUE(tip.AddTool(&host, "tip"));
    tip.SetColorBk(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), -1);
    struct Case
    {
        int index;
        COLORREF begin, middle, end;
    } cases[] = {{0, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)},
                 {-1, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}};
    for (const Case& c : cases)
    {
        COLORREF b = 0, m = 0, e = 0;
        tip.GetColorBk(&b, &m, &e, c.index);
        EXPECT_EQ(c.begin, b) << c.index;
        EXPECT_EQ(c.middle, m) << c.index;
        EXPECT_EQ(c.end, e) << c.index;
    }
    tip.SetColorBk(RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), 0);
    COLORREF b = 0, m = 0, e = 0;
    tip.GetColorBk(&b, &m, &e, 0);
    EXPECT_EQ(RGB(10, 20, 30), b);
    EXPECT_EQ(RGB(40, 50, 60), m);
    EXPECT_EQ(RGB(70, 80, 90), e);
    tip.GetColorBk(&b, &m, &e, 7); // no such tool: the defaults
    EXPECT_EQ(RGB(1, 2, 3), b);
    EXPECT_EQ(tip.GetColor(18), m);
    EXPECT_EQ(RGB(7, 8, 9), e);
    tip.DestroyWindow();
    host.DestroyWindow();
}

// A bitmap drawn through its mask colour (the picture's left third is magenta): stretched to
// the size asked, its key pixels show the tip's background and the others the picture.
TEST(ODTooltipTest, AMaskedBitmapShowsTheTipThroughItsKeyColour)
{
    InitSkin(0);
    HINSTANCE old = ODSetResourceHandle(::GetModuleHandleA(NULL)); // the test holds it
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(100, 60));
    CODTooltip tip;
    ASSERT_TRUE(tip.Create(&host, FALSE));
    tip.SetStyles(0, 0);
    tip.SetEffectBk(0, 0);
    tip.SetColorBk(RGB(40, 200, 40), RGB(40, 200, 40), RGB(40, 200, 40));
    struct Case
    {
        const char* markup;
        int picture; // pixels of the picture's own colour
        int key;     // magenta pixels
    };
    const Case cases[] = {
        {"<bmp=303 mask=0xff00ff cx=24 cy=16>", 16 * 16, 0}, // stretched, key third transparent
        {"<bmp=303>", 8 * 8, 4 * 8},                          // without "mask" copied whole
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.markup);
        tip.ShowHelpTooltip(POINT{10, 10}, c.markup);
        ASSERT_TRUE(tip.IsWindowVisible());
        Settle(tip);
        RECT r;
        tip.GetClientRect(&r);
        int picture = 0, key = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
            {
                COLORREF px = ScreenPixel(&tip, x, y);
                picture += Near(px, RGB(200, 100, 40), 8);
                key += Near(px, RGB(255, 0, 255), 8);
            }
        EXPECT_EQ(c.picture, picture);
        EXPECT_EQ(c.key, key);
        tip.Pop();
    }
    tip.DestroyWindow();
    host.DestroyWindow();
    ODSetResourceHandle(old);
}

// A tip with an icon and no text is as wide as its icon: counting the icon only beside a text
// would leave the window two margins wide and cut the icon away.
TEST(ODTooltipTest, AnIconWithoutTextGetsRoomForTheIcon)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(100, 60));
    CODTooltip tip;
    ASSERT_TRUE(tip.Create(&host, FALSE));
    HICON icon = ::CopyIcon(::LoadIcon(NULL, IDI_APPLICATION));
    ICONINFO ii;
    ASSERT_TRUE(::GetIconInfo(icon, &ii));
    ::DeleteObject(ii.hbmMask);
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    tip.ShowHelpTooltip(POINT{10, 10}, "", icon);
    ASSERT_TRUE(tip.IsWindowVisible());
    RECT r;
    tip.GetWindowRect(&r);
    EXPECT_GE(r.right - r.left, static_cast<LONG>(ii.xHotspot) * 2 + 2 * tip.GetSize(2));
    tip.DestroyWindow();
    host.DestroyWindow();
}

// A link in the shown text that is no web address (mark-up from the server or a skin may name
// a program) is refused by the gate and never handed to the shell; the player is told.
TEST(ODStaticTest, ALinkThatIsNoWebAddressIsRefused)
{
    Gallery3 g;
    g.Create();
    UrlOpener old = SetUrlOpener(RecordingOpener);
    Opened().clear();
    std::vector<std::string> boxes;
    AFX_MSGBOX_HOOK oldHook = AfxSetMessageBoxHook(
        [&](HWND, LPCTSTR text, LPCTSTR, UINT)
        {
            boxes.push_back(text);
            return IDOK;
        });
    CODStatic& s = g.page.m_static[0];
    s.GetTxtMov().SetMarkup("<TR><TD href=calc.exe>WWWWWWWW</TD></TR>");
    RECT c;
    s.GetClientRect(&c);
    int y = c.bottom / 2;
    g.Move(s, 12, y);
    g.Move(s, 13, y);
    CString hot;
    ASSERT_TRUE(s.GetTxtMov().GetHotString(hot, 1));
    EXPECT_STREQ(hot, "calc.exe");
    g.Click(s, 13, y);
    EXPECT_TRUE(Opened().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Unable to execute file calc.exe\n");
    ODTxtMovCell cell;
    s.GetTxtMov().GetCell(0, 0, &cell);
    EXPECT_FALSE(cell.state & 0x20); // not visited
    AfxSetMessageBoxHook(oldHook);
    SetUrlOpener(old);
}

// The broadcast call-backs reach the owner-draw statics and nothing else.
TEST(ODStaticTest, BroadcastReachesOnlyStatics)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(200, 100));
    CODStatic s;
    RECT r = {0, 0, 80, 20};
    ASSERT_TRUE(s.Create("mine", WS_CHILD | WS_VISIBLE, r, &host, 5));
    HWND mine = s.GetSafeHwnd();
    HWND plain = ::CreateWindowA("STATIC", "plain", WS_CHILD, 0, 30, 80, 20,
                                 host.GetSafeHwnd(), NULL, NULL, NULL);
    // A child closed by the default handling is destroyed: only the marked static goes.
    ODBroadcastInfo info = {WM_CLOSE, 0, 0, TRUE};
    ::EnumChildWindows(host.GetSafeHwnd(), ODStaticBroadcastChildProc,
                       reinterpret_cast<LPARAM>(&info));
    EXPECT_FALSE(::IsWindow(mine));
    EXPECT_TRUE(::IsWindow(plain));
    host.DestroyWindow();
    ODCtrlUninit();
}
