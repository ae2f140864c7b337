// The windows as a player reads them, on every felt: each window opened as the program opens
// it, its pixels read back from the screen, and the checks an eye makes: the texts stand out
// from the panel behind them, the frame is whole and on the screen, no key colour (magenta)
// shows, the column heads sit over their numbers. Screenshots go to bin\screens.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "StandIns.h"
#include "WindowFixture.h"
#include "res/resource.h"
#include "support/ScreenLook.h"
#include "table/GameTheme.h"
#include "windows/DlgMessage.h"
#include "windows/DlgSoundTheme.h"
#include "windows/ScoreWnd.h"
#include "windows/WindowDrawing.h"

using namespace tablewin;

namespace
{

const COLORREF kMagenta = RGB(255, 0, 255);
// Text a player reads easily stands out at least this much (the usual rule for body text).
const double kReadable = 4.5;

std::string ShotPath(const char* name, int skin)
{
    char file[64];
    wsprintfA(file, "\\screens\\%s-skin%d.bmp", name, skin);
    return BinDir() + file;
}

// A client rectangle of `window` in window coordinates (those of a shot).
RECT InShot(HWND window, RECT client)
{
    RECT w;
    ::GetWindowRect(window, &w);
    POINT o = {0, 0};
    ::ClientToScreen(window, &o);
    ::OffsetRect(&client, o.x - w.left, o.y - w.top);
    return client;
}

// A click as a person gives it: the pointer's press and release at the window's centre.
void PostClick(HWND button)
{
    RECT rc;
    ::GetClientRect(button, &rc);
    LPARAM at = MAKELPARAM(rc.right / 2, rc.bottom / 2);
    ::PostMessageA(button, WM_MOUSEMOVE, 0, at);
    ::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(button, WM_LBUTTONUP, 0, at);
}

// A modal dialog of the owner: once it shows, `look` runs on it and then it is closed with a
// click on its button `closeId`. A dialog that the click does not close is ended with -7.
struct ModalLook
{
    CDialog* dialog = nullptr;
    HWND owner = NULL;
    UINT closeId = 0;
    std::function<void(HWND)> look;
    bool looked = false;
    int ticks = 0;
};
ModalLook* g_modal = nullptr;

void CALLBACK ModalTick(HWND, UINT, UINT_PTR id, DWORD)
{
    ModalLook& m = *g_modal;
    HWND dlg = m.dialog->GetSafeHwnd();
    ++m.ticks;
    if (dlg == NULL || !::IsWindowVisible(dlg))
    {
        if (dlg != NULL && m.ticks > 100)
        {
            ::KillTimer(NULL, id);
            ::EndDialog(dlg, -8); // never shown
        }
        return;
    }
    if (!m.looked)
    {
        m.looked = true;
        m.look(dlg);
        PostClick(::GetDlgItem(dlg, m.closeId));
        m.ticks = 0;
        return;
    }
    if (m.ticks > 20)
    {
        ::KillTimer(NULL, id);
        ::EndDialog(dlg, -7);
    }
}

INT_PTR RunModal(CDialog& dlg, HWND owner, UINT closeId, std::function<void(HWND)> look)
{
    ModalLook m;
    m.dialog = &dlg;
    m.owner = owner;
    m.closeId = closeId;
    m.look = look;
    g_modal = &m;
    UINT_PTR timer = ::SetTimer(NULL, 0, 100, ModalTick);
    INT_PTR result = dlg.DoModal();
    ::KillTimer(NULL, timer);
    g_modal = nullptr;
    EXPECT_TRUE(m.looked) << "the dialog never showed";
    return result;
}

class Readability : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, TestTheme());
        skin = GetParam();
        ASSERT_TRUE(UseTestThemeFolder(skin));
        wf.frame.settings.SkinBack = static_cast<DWORD>(skin);
        ASSERT_TRUE(owner.CreateOwner());
        owner.MoveWindow(180, 100, 900, 700); // the table under the windows
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        UseTestThemeFolder(0);
    }
    int skin = 0;
    WindowFrame wf;
    COwnerWnd owner;
};

// The program's notices ("本桌不允许托管。") in the message dialog, shown as the message box
// function shows them: modal over the table, closed by its OK button.
TEST_P(Readability, MessageBoxTextStandsOutFromItsPanel)
{
    CDlgMessage dlg(&owner);
    dlg.SetMessage("本桌不允许托管。", 0, 0, 0, 0);
    INT_PTR result = RunModal(dlg, owner.m_hWnd, ID_MESSAGE_OK,
                              [&](HWND w)
                              {
                                  screenlook::Shot shot = screenlook::TakeShot(w);
                                  screenlook::SaveShot(shot, ShotPath("message", skin));
                                  RECT client;
                                  ::GetClientRect(w, &client);
                                  RECT text = {dlg.TextLeft(), 44, client.right - 12, 44 + 40};
                                  EXPECT_GE(screenlook::TextContrast(shot, InShot(w, text)),
                                            kReadable);
                                  EXPECT_EQ(0, screenlook::CountColour(shot, kMagenta));
                                  EXPECT_TRUE(screenlook::InsideWorkArea(w));
                              });
    EXPECT_NE(-7, result) << "the OK button did not close the box";
}

// Pixels of the text's ink: the text colour, or within 60 of it in each channel (the glyphs'
// smoothed edges blend it with the dark panel; a pixel that close is mostly ink). Neither the
// panels, their frames, the buttons nor the icons come that close to a felt's text colour.
bool IsInk(COLORREF p, COLORREF ink)
{
    return abs(GetRValue(p) - GetRValue(ink)) <= 60 && abs(GetGValue(p) - GetGValue(ink)) <= 60 &&
           abs(GetBValue(p) - GetBValue(ink)) <= 60;
}

int InkPixels(const screenlook::Shot& shot, COLORREF ink, RECT area)
{
    int n = 0;
    for (int y = std::max(0L, area.top); y < std::min<long>(shot.height, area.bottom); ++y)
        for (int x = std::max(0L, area.left); x < std::min<long>(shot.width, area.right); ++x)
            n += IsInk(shot.At(x, y), ink) ? 1 : 0;
    return n;
}

// The same measure of the text drawn unclipped on one line with the dialog's font, over the
// panel's colour: the ink a player sees when every glyph shows.
int GlyphPixels(const std::string& text, COLORREF ink, COLORREF panel)
{
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    HFONT font = ::CreateFontA(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, GB2312_CHARSET,
                               OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY,
                               VARIABLE_PITCH, "宋体");
    HGDIOBJ oldFont = ::SelectObject(mem, font);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(mem, text.data(), (int)text.size(), &size);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, size.cx + 8, size.cy + 8);
    HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
    RECT all = {0, 0, size.cx + 8, size.cy + 8};
    HBRUSH brush = ::CreateSolidBrush(panel);
    ::FillRect(mem, &all, brush);
    ::DeleteObject(brush);
    ::SetBkMode(mem, TRANSPARENT);
    ::SetTextColor(mem, ink);
    ::TextOutA(mem, 4, 4, text.data(), (int)text.size());
    int n = 0;
    for (int y = 0; y < all.bottom; ++y)
        for (int x = 0; x < all.right; ++x)
            n += IsInk(::GetPixel(mem, x, y), ink) ? 1 : 0;
    ::SelectObject(mem, oldBmp);
    ::SelectObject(mem, oldFont);
    ::DeleteObject(bmp);
    ::DeleteObject(font);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    return n;
}

// The question the close button asks in a hand, as the program asks it (a question: OK and
// cancel, its icon at the left), and a longer server notice. The panel keeps its picture's
// size; the question shows whole, the notice its first three lines, the third ending in
// " ...". Every glyph drawn shows inside the panel's frame, clear of its buttons, and the box
// is whole on the screen. Closed by cancel / OK.
TEST_P(Readability, MessageDialogShowsItsTextInsideItsFrame)
{
    struct Case
    {
        const char* text;
        int a;
        UINT closeId;
        bool cut;
    };
    const Case cases[] = {
        {"游戏正在进行中，如果您现在退出，其他游戏者将无法继续进行游戏。您一定要退出本游戏吗？", 1,
         ID_MESSAGE_CANCEL, false},
        {"由于您长时间没有操作，系统已经为您自动托管。托管期间系统会替您出牌，您可以随时点击确定"
         "按钮取消托管，继续亲自进行游戏。如果连续多局托管，您将被请离本桌，所得积分也会相应减少。",
         0, ID_MESSAGE_OK, true},
    };
    CGameTheme* theme = TestTheme();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CDlgMessage dlg(&owner);
        dlg.SetMessage(c.text, c.a, 0, 0, 0);
        const COLORREF ink = SkinSchemeTextColour(skin);
        const SIZE panel = BitmapSize(theme->m_sMessageDlgBmpInfo.hbmpWnd[c.a == 1 ? 1 : 0]);
        INT_PTR result = RunModal(
            dlg, owner.m_hWnd, c.closeId,
            [&](HWND w)
            {
                screenlook::Shot shot = screenlook::TakeShot(w);
                screenlook::SaveShot(shot, ShotPath(c.a == 1 ? "close-question" : "message-long",
                                                    skin));
                EXPECT_TRUE(screenlook::InsideWorkArea(w));
                EXPECT_EQ(0, screenlook::CountColour(shot, kMagenta));
                EXPECT_EQ(panel.cx, shot.width);
                EXPECT_EQ(panel.cy, shot.height) << "the panel is its picture's size";
                // What was drawn: the whole text, or three lines cut with " ...".
                std::string all = dlg.Text(), drawn;
                all.erase(std::remove_if(all.begin(), all.end(),
                                         [](char ch) { return ch == '\r' || ch == '\n'; }),
                          all.end());
                const std::vector<std::string>& lines = dlg.DrawnLines();
                for (const std::string& line : lines)
                    drawn += line;
                if (c.cut)
                {
                    ASSERT_EQ(3u, lines.size());
                    EXPECT_EQ(" ...", lines.back().substr(lines.back().size() - 4));
                    EXPECT_EQ(0u, all.find(drawn.substr(0, drawn.size() - 4)));
                }
                else
                    EXPECT_EQ(all, drawn);
                // The text's place: under the title (y 40), above the buttons.
                RECT wr;
                ::GetWindowRect(w, &wr);
                int buttonsTop = shot.height;
                for (UINT id : {ID_MESSAGE_OK, ID_MESSAGE_CANCEL})
                    if (HWND b = ::GetDlgItem(w, id))
                    {
                        RECT r;
                        ::GetWindowRect(b, &r);
                        buttonsTop = std::min<int>(buttonsTop, r.top - wr.top);
                    }
                // Every glyph drawn shows there, inside the frame (12 pixels in from each
                // side): nothing is cut by the window's edge, lies on the frame or under a
                // button.
                const RECT place = {c.a == 1 ? 64 : 12, 40, shot.width - 12, buttonsTop};
                std::vector<COLORREF> behind;
                for (int y = place.top; y < place.bottom; ++y)
                    for (int x = place.left; x < place.right; ++x)
                        behind.push_back(shot.At(x, y));
                auto luma = [](COLORREF p)
                { return GetRValue(p) * 3 + GetGValue(p) * 6 + GetBValue(p); };
                std::nth_element(behind.begin(), behind.begin() + behind.size() / 2, behind.end(),
                                 [&](COLORREF l, COLORREF r) { return luma(l) < luma(r); });
                const int expected = GlyphPixels(drawn, ink, behind[behind.size() / 2]);
                const int seen = InkPixels(shot, ink, place);
                EXPECT_NEAR(expected, seen, expected / 12) << "text cut or missing";
                const RECT bands[] = {{0, 40, 12, buttonsTop},
                                      {shot.width - 12, 40, shot.width, buttonsTop}};
                for (const RECT& band : bands)
                    EXPECT_EQ(0, InkPixels(shot, ink, band)) << "text on the frame";
            });
        EXPECT_EQ(c.closeId == ID_MESSAGE_OK ? IDOK : IDCANCEL, result);
    }
}

// The score table: labels, scores and the players' names over their columns.
TEST_P(Readability, ScoreTableReadsWithItsHeadsOverTheirColumns)
{
    CScoreWnd score(&owner);
    ASSERT_TRUE(score.CreateWnd());
    const int a[4] = {8, -8, 0, 0}, b[4] = {-12, 4, 4, 4};
    score.AddScores(1, a, FALSE);
    score.AddScores(2, b, FALSE);
    score.Show();
    ASSERT_TRUE(score.IsWindowVisible());
    screenlook::Shot shot = screenlook::TakeShot(score.m_hWnd);
    screenlook::SaveShot(shot, ShotPath("score", skin));
    EXPECT_TRUE(screenlook::InsideWorkArea(score.m_hWnd));
    EXPECT_EQ(0, screenlook::CountColour(shot, kMagenta));

    const POINT o = score.TableOrigin();
    const int rowH = score.RowHeight();
    const int headY = o.y - rowH - 5;
    RECT rows = {o.x, o.y, o.x + 115, o.y + rowH};
    RECT head = {o.x, headY, o.x + 115, headY + rowH};
    EXPECT_GE(screenlook::TextContrast(shot, InShot(score.m_hWnd, rows)), kReadable);
    EXPECT_GE(screenlook::TextContrast(shot, InShot(score.m_hWnd, head)), kReadable);

    // Each player's head: inside the window and over the middle of that player's numbers.
    CRect client;
    score.GetClientRect(&client);
    auto inkCentre = [&](int left, int right, int top, int bottom, COLORREF* seen) -> double
    {
        RECT area = InShot(score.m_hWnd, RECT{left, top, right, bottom});
        // The usual colour of the band is the panel; ink is what stands out from it.
        long sum = 0, n = 0;
        for (int y = std::max(0L, area.top); y < std::min<long>(shot.height, area.bottom); ++y)
        {
            COLORREF panel = shot.At(std::max(0L, area.left), y);
            for (int x = std::max(0L, area.left); x < std::min<long>(shot.width, area.right); ++x)
                if (screenlook::ContrastRatio(shot.At(x, y), panel) > 3.0)
                {
                    sum += x;
                    ++n;
                    *seen = shot.At(x, y);
                }
        }
        return n ? static_cast<double>(sum) / n : -1000.0;
    };
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const int cellL = o.x + 115 + 91 * k, cellR = cellL + 91;
        EXPECT_LE(cellR, client.right) << "the head's cell leaves the window";
        COLORREF ink = 0;
        const double middle = (cellL + cellR) / 2.0 + InShot(score.m_hWnd, RECT{}).left;
        EXPECT_NEAR(middle, inkCentre(cellL, cellR, headY, headY + rowH, &ink), 8.0) << "head";
        EXPECT_NEAR(middle, inkCentre(cellL, cellR, o.y, o.y + rowH, &ink), 8.0) << "number";
    }
    // The OK button: its rounded corners show the panel, not black.
    CWnd* ok = score.GetDlgItem(ID_SCORE_OK);
    ASSERT_NE(nullptr, ok);
    CRect button;
    ok->GetWindowRect(&button);
    score.ScreenToClient(&button);
    RECT corner =
        InShot(score.m_hWnd, RECT{button.left, button.top, button.left + 2, button.top + 2});
    EXPECT_EQ(0, screenlook::CountColour(shot, RGB(0, 0, 0), &corner));
}

// The sound settings dialog, as its menu command opens it: modal over the table, centred on
// it, its own skinned frame only, its close button whole, the voice in use shown in the combo
// box, the labels readable. Closed by its own close button. The settings are a new player's
// (the voice set the program starts with), as the menu command copies them.
TEST_P(Readability, SoundSettingsDialogOpensWholeOverTheTable)
{
    AppSettings settings = wf.frame.settings;
    CDlgSoundTheme dlg(&settings, &owner);
    INT_PTR result = RunModal(
        dlg, owner.m_hWnd, SOUNDDLG_CANCEL,
        [&](HWND w)
        {
            screenlook::Shot shot = screenlook::TakeShot(w);
            screenlook::SaveShot(shot, ShotPath("sound-settings", skin));
            EXPECT_TRUE(dlg.IsSkinned());
            // No native title bar or border above the skinned frame.
            EXPECT_EQ(0, ::GetWindowLongA(w, GWL_STYLE) & WS_CAPTION);
            RECT wr;
            ::GetWindowRect(w, &wr);
            POINT o = {0, 0};
            ::ClientToScreen(w, &o);
            EXPECT_EQ(wr.left, o.x);
            EXPECT_EQ(wr.top, o.y);
            // Over the middle of the table, not in a corner of the screen.
            RECT t;
            ::GetWindowRect(owner.m_hWnd, &t);
            EXPECT_NEAR((wr.left + wr.right) / 2, (t.left + t.right) / 2, 2);
            EXPECT_NEAR((wr.top + wr.bottom) / 2, (t.top + t.bottom) / 2, 2);
            EXPECT_TRUE(screenlook::InsideWorkArea(w));
            EXPECT_EQ(0, screenlook::CountColour(shot, kMagenta));
            // The close button lies whole inside the window's shape.
            HWND close = ::GetDlgItem(w, SOUNDDLG_CANCEL);
            ASSERT_NE(nullptr, close);
            RECT c;
            ::GetWindowRect(close, &c);
            HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
            bool shaped = ::GetWindowRgn(w, rgn) != ERROR;
            for (POINT p : {POINT{c.left, c.top}, POINT{c.right - 1, c.top},
                            POINT{c.left, c.bottom - 1}, POINT{c.right - 1, c.bottom - 1}})
            {
                EXPECT_TRUE(p.x >= wr.left && p.x < wr.right && p.y >= wr.top && p.y < wr.bottom);
                if (shaped)
                    EXPECT_TRUE(::PtInRegion(rgn, p.x - wr.left, p.y - wr.top));
            }
            ::DeleteObject(rgn);
            // The voice in use is shown, in readable text.
            HWND combo = ::GetDlgItem(w, IDC_SOUND_THEME_COMBO);
            ASSERT_NE(nullptr, combo);
            EXPECT_GT(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
            const LRESULT sel = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
            ASSERT_NE(CB_ERR, sel) << "no voice shown for voice set " << settings.Language;
            EXPECT_EQ((LRESULT)settings.Language, ::SendMessageA(combo, CB_GETITEMDATA, sel, 0));
            char shown[64] = "";
            ::GetWindowTextA(combo, shown, sizeof(shown));
            EXPECT_NE('\0', shown[0]) << "the combo box shows no name";
            RECT cb;
            ::GetWindowRect(combo, &cb);
            ::OffsetRect(&cb, -wr.left, -wr.top);
            cb.right -= 22; // without its arrow button
            EXPECT_GE(screenlook::TextContrast(shot, cb), kReadable);
            // The voices' drop-down, opened by a click: every voice, the one in use too, in
            // gold on magenta.
            PostClick(combo);
            COMBOBOXINFO info = {};
            info.cbSize = sizeof(info);
            const DWORD start = ::GetTickCount();
            while (::GetTickCount() - start < 20000 &&
                   !(::GetComboBoxInfo(combo, &info) && info.hwndList &&
                     ::IsWindowVisible(info.hwndList)))
            {
                MSG msg;
                while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
                {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageA(&msg);
                }
                ::MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
            }
            ASSERT_TRUE(info.hwndList && ::IsWindowVisible(info.hwndList))
                << "the click did not open the voices' list";
            screenlook::Shot list = screenlook::TakeShot(info.hwndList);
            screenlook::SaveShot(list, ShotPath("sound-voices", skin));
            const int listPixels = (int)(list.width * list.height);
            EXPECT_GT(screenlook::CountColour(list, kMagenta), listPixels / 2);
            EXPECT_GT(screenlook::CountColour(list, RGB(255, 216, 0)), 20);
            ::SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
            // Every label of the dialog stands out from the panel.
            for (HWND child = ::GetWindow(w, GW_CHILD); child;
                 child = ::GetWindow(child, GW_HWNDNEXT))
            {
                char cls[16] = "", text[64] = "";
                ::GetClassNameA(child, cls, sizeof(cls));
                ::GetWindowTextA(child, text, sizeof(text));
                LONG style = ::GetWindowLongA(child, GWL_STYLE);
                if (lstrcmpiA(cls, "Static") != 0 || !text[0] || !(style & WS_VISIBLE))
                    continue;
                RECT r;
                ::GetWindowRect(child, &r);
                ::OffsetRect(&r, -wr.left, -wr.top);
                EXPECT_GE(screenlook::TextContrast(shot, r), kReadable) << text;
            }
        });
    EXPECT_EQ(IDCANCEL, result) << "the close button did not close the dialog";
}

INSTANTIATE_TEST_SUITE_P(EveryFelt, Readability, ::testing::Values(0, 1, 2, 3));

} // namespace
