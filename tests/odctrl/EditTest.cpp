// The owner-draw edit: typing and deleting GBK text, the length limit, selection with the
// keyboard, the clipboard, undo, password safety, window-text messages, the caret and the
// context menu.
#include <gtest/gtest.h>

#include <string.h>

#include "OdTestSupport.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODEdit.h"
#include "AfxDataExchange.h"
#include "odctrl/ODWndHelpers.h"

using namespace odtest;

namespace
{
// Presses or releases a key on the keyboard (the system's key state follows).
void KeyboardKey(WORD vk, bool down)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &in, sizeof(in));
}

struct Fixture
{
    CHostWnd host;
    CODEdit edit;
    void Create(DWORD style = 0)
    {
        ASSERT_TRUE(host.CreateHost(400, 120));
        RECT r = {10, 10, 310, 36};
        ASSERT_TRUE(edit.Create(style, r, &host, 9));
        edit.SetFocus();
        Pump();
    }
    void Type(const char* bytes)
    {
        for (const char* p = bytes; *p; ++p)
            edit.SendMessage(WM_CHAR, static_cast<BYTE>(*p), 1);
    }
    // The key arrives while Shift and Ctrl are held down on the keyboard as asked.
    void Key(UINT vk, bool shift = false, bool ctrl = false)
    {
        if (shift)
            KeyboardKey(VK_SHIFT, true);
        if (ctrl)
            KeyboardKey(VK_CONTROL, true);
        edit.SendMessage(WM_KEYDOWN, vk, 1);
        if (ctrl)
            KeyboardKey(VK_CONTROL, false);
        if (shift)
            KeyboardKey(VK_SHIFT, false);
        Pump();
    }
    std::string Text() { return std::string(edit.GetText()); }
};

const char kZhong[] = "\xD6\xD0"; // 中
const char kWen[] = "\xCE\xC4";   // 文
} // namespace

TEST(ODEditTest, DoubleByteCharactersAreTypedMovedAndDeletedWhole)
{
    InitSkin(0);
    Fixture f;
    f.Create();
    f.Type("a");
    f.Type(kZhong);
    f.Type("b");
    EXPECT_EQ(f.Text(), std::string("a") + kZhong + "b");
    f.Key(VK_LEFT);
    f.Key(VK_LEFT);
    EXPECT_EQ(f.edit.GetCaret(), 1); // over the pair in one step
    f.Key(VK_RIGHT);
    EXPECT_EQ(f.edit.GetCaret(), 3);
    f.Key(VK_BACK);
    EXPECT_EQ(f.Text(), "ab");
    EXPECT_EQ(f.edit.GetCaret(), 1);
    f.Key(VK_END);
    f.Type(kWen);
    f.Key(VK_HOME);
    f.Key(VK_DELETE);
    f.Key(VK_DELETE);
    EXPECT_EQ(f.Text(), kWen);
    f.Key(VK_DELETE);
    EXPECT_EQ(f.Text(), "");
}

TEST(ODEditTest, LengthLimitRefusesHalfCharacters)
{
    InitSkin(0);
    Fixture f;
    f.Create();
    f.edit.SetLimitText(5);
    f.Type("abcd");
    f.Type(kZhong);
    EXPECT_EQ(f.Text(), "abcd");
    f.Type("e");
    EXPECT_EQ(f.Text(), "abcde");

    // Pasting three double-byte characters into 5 bytes takes two of them.
    f.edit.SetText("");
    f.edit.SetLimitText(5);
    ASSERT_TRUE(ODSetClipboardText(CString(kZhong) + kWen + kZhong));
    f.edit.Paste();
    EXPECT_EQ(f.Text(), std::string(kZhong) + kWen);
}

TEST(ODEditTest, ShiftSelectionTracksItsAnchor)
{
    InitSkin(0);
    Fixture f;
    f.Create();
    f.edit.SetText("hello");
    f.Key(VK_LEFT);
    f.Key(VK_LEFT); // caret 3
    f.Key(VK_HOME, true);
    EXPECT_EQ(f.edit.GetSelStart(), 0);
    EXPECT_EQ(f.edit.GetSelLength(), -3);
    f.Key(VK_RIGHT, true);
    EXPECT_EQ(f.edit.GetSelLength(), -2);
    EXPECT_EQ(f.edit.GetSelStart(), 1);
    CString sel;
    EXPECT_EQ(f.edit.GetSelText(sel), 2);
    EXPECT_STREQ(sel, "el");
    f.Type("X");
    EXPECT_EQ(f.Text(), "hXlo");
}

TEST(ODEditTest, ClipboardKeysAndReadOnly)
{
    InitSkin(0);
    Fixture f;
    f.Create();
    f.edit.SetText("copy me");
    f.edit.SetSel(0, 3);
    f.Key('C', false, true);
    CString copied;
    ODGetClipboardText(copied);
    EXPECT_STREQ(copied, "copy");
    f.Key(VK_END);
    f.Key('V', false, true);
    EXPECT_EQ(f.Text(), "copy mecopy");
    // The edit keeps no earlier text: Ctrl+Z and the undo messages change nothing.
    f.Key('Z', false, true);
    f.edit.SendMessage(EM_UNDO);
    f.edit.SendMessage(WM_UNDO);
    EXPECT_EQ(f.Text(), "copy mecopy");
    EXPECT_EQ(f.edit.SendMessage(EM_CANUNDO), 0);

    // Read-only: Ctrl+C copies, Ctrl+Insert does not, Ctrl+X and typing change nothing.
    ODSetClipboardText("before");
    f.edit.SetText("locked");
    f.edit.SetReadOnly(TRUE);
    f.edit.SelectAll();
    f.Key(VK_INSERT, false, true);
    CString clip;
    ODGetClipboardText(clip);
    EXPECT_STREQ(clip, "before");
    f.Key('C', false, true);
    ODGetClipboardText(clip);
    EXPECT_STREQ(clip, "locked");
    f.Key('X', false, true);
    f.Type("q");
    EXPECT_EQ(f.Text(), "locked");
}

TEST(ODEditTest, PasswordEditNeverHandsOutItsText)
{
    InitSkin(0);
    Fixture f;
    f.Create(ES_PASSWORD);
    f.Type("pw12");
    char buffer[16];
    memset(buffer, 'Q', sizeof(buffer));
    EXPECT_EQ(f.edit.SendMessage(WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(buffer[0], 'Q');
    EXPECT_EQ(f.edit.SendMessage(WM_GETTEXTLENGTH), 0);
    EXPECT_EQ(f.edit.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
    ODSetClipboardText("outside");
    f.edit.SelectAll();
    f.Key('C', false, true);
    f.Key('X', false, true);
    CString clip;
    ODGetClipboardText(clip);
    EXPECT_STREQ(clip, "outside");
    EXPECT_EQ(f.Text(), "pw12");
}

TEST(ODEditTest, PasswordWithoutACharacterShowsStars)
{
    std::string folder = TempSkinFolder();
    WriteFile(folder + "p.ini", "[ODEdit]\r\nPwdChar=\r\nTextColor=#0#0#0\r\n"
                                "BkgndColor=#255#255#255\r\n");
    ODCtrlUninit();
    ASSERT_TRUE(ODCtrlInit((folder + "p.ini").c_str(), 1));
    Fixture f;
    f.Create(ES_PASSWORD);
    f.Type("ab");
    f.Type(kZhong); // one star per byte
    ::SetFocus(f.host.GetSafeHwnd());
    PumpFor(100);
    f.edit.UpdateWindow();
    // Four stars: the dark glyph pixels reach as far as four stars do.
    HDC dc = ::GetDC(f.edit.GetSafeHwnd());
    LOGFONT lf;
    ODDefaultLogFont(&lf);
    HFONT font = ::CreateFontIndirectA(&lf);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE three = {0, 0};
    ::GetTextExtentPoint32A(dc, "***", 3, &three);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(f.edit.GetSafeHwnd(), dc);
    int rightmost = 0;
    for (int x = 3; x < 80; ++x)
        for (int y = 4; y < 22; ++y)
        {
            COLORREF c = ScreenPixel(&f.edit, x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 384)
                rightmost = x;
        }
    EXPECT_GT(rightmost, 3 + three.cx);
    ODCtrlUninit();
}

TEST(ODEditTest, WindowTextIntoSmallBuffersAndNumberEdits)
{
    InitSkin(0);
    Fixture f;
    f.Create(ES_NUMBER);
    f.Type("1a-2.3");
    EXPECT_EQ(f.Text(), "1-23");
    char buffer[8];
    memset(buffer, 'Q', sizeof(buffer));
    EXPECT_EQ(f.edit.SendMessage(WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_STREQ(buffer, "1-");
    EXPECT_EQ(buffer[3], 'Q');
    EXPECT_EQ(f.edit.SendMessage(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(f.edit.SendMessage(WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(f.edit.SendMessage(WM_GETTEXTLENGTH), 4);
    EXPECT_TRUE(f.edit.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("a\r\nb")));
    EXPECT_EQ(f.Text(), "ab");
    f.edit.SetSel(7, 2); // outside the text: refused
    EXPECT_EQ(f.edit.GetSelStart(), -1);
}

TEST(ODEditTest, CaretAndSelectionShowOnTheScreen)
{
    InitSkin(0);
    Fixture f;
    f.Create();
    f.edit.SetText("MMMM");
    f.edit.SetFocus();
    Pump();
    f.edit.SetSel(0, 1);
    PumpFor(100);
    f.edit.UpdateWindow();
    COLORREF sel = ODGetColor("ODEdit", "SelBkgndColor", 0);
    // The first selected cell, between glyph strokes: the selection colour somewhere in it.
    bool found = false;
    for (int x = 4; x < 14 && !found; ++x)
        for (int y = 6; y < 20 && !found; ++y)
            found = Near(ScreenPixel(&f.edit, x, y), sel, 20);
    EXPECT_TRUE(found) << std::hex << ScreenPixel(&f.edit, 6, 12) << " "
                       << ScreenPixel(&f.edit, 40, 12);

    f.edit.SetSel(-1, 0);
    f.Key(VK_END);
    // The caret blinks by its timer (End leaves its phase as it is): it goes and comes back;
    // the screen is read while it shows.
    EXPECT_TRUE(PumpUntil([&] { return !f.edit.IsCaretVisible(); }, 60000));
    EXPECT_TRUE(PumpUntil([&] { return f.edit.IsCaretVisible() != FALSE; }, 60000));
    f.edit.UpdateWindow();
    // The caret inverts the white background into a dark line after the text.
    int dark = 0;
    for (int x = 20; x < 80; ++x)
        if (ScreenPixel(&f.edit, x, 13) == RGB(0, 0, 0))
            ++dark;
    EXPECT_GE(dark, 1);
    ::SetFocus(f.host.GetSafeHwnd());
    Pump();
    EXPECT_FALSE(f.edit.IsCaretVisible());
}

namespace
{
// Clicks item index of the open menu window as a person does: onto it, then the button.
void ClickMenuItem(CODMenuWnd& menu, int index)
{
    RECT item;
    ASSERT_TRUE(menu.GetItemRect(index, 0, &item));
    int x = (item.left + item.right) / 2, y = (item.top + item.bottom) / 2;
    PostMouse(&menu, WM_MOUSEMOVE, x, y);
    PumpFor(30);
    PostMouse(&menu, WM_LBUTTONUP, x, y);
    PumpFor(30);
}

// A right click on the edit: the system turns its release into the context-menu request.
void RightClick(CODEdit& edit)
{
    PostMouse(&edit, WM_RBUTTONDOWN, 40, 10, MK_RBUTTON);
    PostMouse(&edit, WM_RBUTTONUP, 40, 10);
    PumpFor(30);
}
} // namespace

// The menu holds the skin's five commands and a separator, every one of them offered: in a
// read-only edit cut and delete are offered too and change nothing when chosen.
TEST(ODEditTest, ContextMenuOffersTheSkinTextsAndRespectsReadOnly)
{
    InitSkin(0);
    Fixture f;
    f.Create(ES_READONLY);
    f.edit.SetText("keep");
    f.edit.SelectAll();
    RightClick(f.edit);
    CODMenuWnd& menu = f.edit.GetMenuWnd();
    ASSERT_TRUE(menu.GetSafeHwnd() && menu.IsWindowVisible());
    ASSERT_EQ(menu.GetItemCount(), 6);
    const char* const texts[6] = {"剪切(&T)", "复制(&C)", "粘贴(&P)", "删除(&D)", nullptr,
                                  "全选(&A)"};
    for (int i = 0; i < 6; ++i)
    {
        if (texts[i] == nullptr)
        {
            EXPECT_EQ(menu.GetItem(i), nullptr) << "separator";
            continue;
        }
        ASSERT_NE(menu.GetItem(i), nullptr) << i;
        EXPECT_STREQ(menu.GetItem(i)->GetText(), texts[i]);
        EXPECT_TRUE(menu.GetItem(i)->IsEnabled()) << texts[i];
    }
    const int readOnlyChoices[2] = {0, 3}; // cut, delete
    for (int choice : readOnlyChoices)
    {
        if (!menu.GetSafeHwnd())
            RightClick(f.edit);
        ClickMenuItem(menu, choice);
        EXPECT_EQ(menu.GetSafeHwnd(), nullptr) << "the choice closes the menu";
        EXPECT_EQ(f.Text(), "keep") << texts[choice];
    }
    f.edit.SetReadOnly(FALSE);
    f.edit.SelectAll();
    f.edit.SendMessage(WM_COMMAND, CODEdit::CmdClear, 0);
    EXPECT_EQ(f.Text(), "");
}

TEST(ODEditTest, DataExchangePutsTheEditInPlaceOfADialogEdit)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    CEdit plain;
    RECT r = {20, 30, 220, 54};
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, r, &host, 77));
    HWND old = plain.GetSafeHwnd();
    CODEdit edit;
    CDataExchange dx(&host, FALSE);
    DDX_ODControl(&dx, 77, &edit);
    ASSERT_NE(edit.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(::IsWindow(old));
    EXPECT_EQ(::GetDlgItem(host.GetSafeHwnd(), 77), edit.GetSafeHwnd());
    EXPECT_NE(edit.GetEditStyle() & ES_PASSWORD, 0u);
    RECT er;
    edit.GetWindowRect(&er);
    host.ScreenToClient(&er);
    EXPECT_EQ(er.left, 20);
    EXPECT_EQ(er.top, 30);
    HWND now = edit.GetSafeHwnd();
    DDX_ODControl(&dx, 77, &edit); // already a window: nothing happens
    EXPECT_EQ(edit.GetSafeHwnd(), now);
    plain.Detach();
}

TEST(ODEditTest, TooltipIsTheLibraryTipShownOnHover)
{
    InitSkin(0);
    Fixture f;
    f.Create();
    CODEdit& edit = f.edit;
    edit.SetTipText("请输入昵称");
    CODTooltip& tip = edit.GetTooltip();
    ASSERT_NE(tip.GetSafeHwnd(), nullptr);
    EXPECT_EQ(::GetPropA(tip.GetSafeHwnd(), "ODToolTip"), reinterpret_cast<HANDLE>(0x1008));
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.SetDelayTime(TTDT_INITIAL, 10);
    PostMouse(&edit, WM_MOUSEMOVE, 40, 12);
    // The tip shows when its delay timer fires.
    ASSERT_TRUE(PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }, 60000));
    EXPECT_STREQ(tip.GetCurrentTip().text, "请输入昵称");
    // A new text reaches the one tool.
    edit.SetTipText("second");
    EXPECT_EQ(tip.GetToolCount(), 1);
    ODTooltipInfo info;
    ASSERT_TRUE(tip.GetTool(0, &info));
    EXPECT_STREQ(info.text, "second");
    edit.DestroyWindow();
}

// The edit's tip shows its whole text when the mouse rests on the edit: the maximum width the
// edit sends its tip breaks no line, so a long text shows on one line.
TEST(ODEditTest, LongTipShowsOnOneLine)
{
    InitSkin(0);
    Fixture f;
    f.Create();
    f.edit.SetTipText("请输入您在游戏中使用的昵称，昵称最长十六个字符，可以使用汉字、字母和数字，"
                      "但不能包含空格或者标点符号。");
    CODTooltip& tip = f.edit.GetTooltip();
    ASSERT_NE(tip.GetSafeHwnd(), nullptr);
    tip.SetDelayTime(TTDT_INITIAL, 10);
    PostMouse(&f.edit, WM_MOUSEMOVE, 40, 12);
    ASSERT_TRUE(PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }, 60000));
    RECT wr;
    tip.GetWindowRect(&wr);
    EXPECT_GT(wr.right - wr.left, 300);
    const CUIntArray& heights = tip.GetLineHeights();
    ASSERT_EQ(heights.GetSize(), 1);
    EXPECT_LT(wr.bottom - wr.top, 2 * static_cast<int>(heights[0]) + 2 * tip.GetSize(3) +
                                      tip.GetSize(7) + tip.GetSize(5) + 2);
    f.edit.DestroyWindow();
}

TEST(ODEditTest, ContextMenuIsTheSkinnedMenuAndItsCommandReachesTheEdit)
{
    InitSkin(0);
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost(400, 200));
    CODEdit edit;
    RECT r = {10, 10, 310, 36};
    ASSERT_TRUE(edit.Create(0, r, &host, 9));
    edit.SetText("abc");
    edit.SelectAll();
    POINT at = {40, 40};
    ::ClientToScreen(host.GetSafeHwnd(), &at);
    edit.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit.GetSafeHwnd()),
                     MAKELPARAM(at.x, at.y));
    PumpFor(30);
    CODMenuWnd& menu = edit.GetMenuWnd();
    ASSERT_TRUE(menu.GetSafeHwnd() && menu.IsWindowVisible());
    ASSERT_EQ(menu.GetItemCount(), 6);
    RECT wr;
    menu.GetWindowRect(&wr);
    EXPECT_EQ(wr.left, at.x);
    EXPECT_EQ(wr.top, at.y);
    // A click on "delete" clears the selection and closes the menu.
    ClickMenuItem(menu, 3);
    EXPECT_EQ(menu.GetSafeHwnd(), nullptr);
    char text[16] = "?";
    edit.GetWindowText(text, sizeof(text));
    EXPECT_STREQ(text, "");

    edit.DestroyWindow();
}

// A skin's border width changes the painted border and leaves the text margins; only
// SetBorder moves them, by half the old and half the new width.
TEST(ODEditTest, ThemeBorderWidthLeavesTheTextMargins)
{
    InitSkin(0); // border width 1
    Fixture f;
    f.Create();
    const int left = f.edit.GetLeftMargin();
    InitSkin(1); // border width 2
    f.edit.SendMessage(::RegisterWindowMessageA("ChangeThemeMsg"), 0, 0);
    EXPECT_EQ(left, f.edit.GetLeftMargin());
    f.edit.SetBorder(4, static_cast<COLORREF>(-1));
    EXPECT_EQ(left - 1 + 2, f.edit.GetLeftMargin());
    InitSkin(0);
}
