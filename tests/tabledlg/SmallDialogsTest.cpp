// The about box, the option pop-up and the tile-setting dialog: the about box's lines drawn
// white into its picture and its two buttons; the pop-up's hide, label, lock and the words it
// gives the ready reply; the tile-setting dialog's three messages with their exact bytes.
#include "tabledlg/DialogTestSupport.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "net/MahJongSocket.h"
#include "res/resource.h"
#include "rules/MahJongObj.h"
#include "table/ImageDraw.h"
#include "table/TableGame.h"
#include "table/TilePicker.h"
#include "support/ScreenLook.h"
#include "windows/dialogs/SmallTableDialogs.h"
#include "windows/dialogs/SortedListDlg.h"

namespace
{
class ChairGame : public ITableGame
{
public:
    CMahJongObj model;
    int chair = 2;
    int ready = 0;
    CMahJongObj* GetModel() override { return &model; }
    void PaintBackground(HDC) override {}
    void PaintMiddle(HDC) override {}
    int GetRuleWord(int) override { return 0; }
    int GetChairRuleWord(int c) override { return c == chair ? ready : 0; }
    int GetLocalChair() override { return chair; }
    BOOL IsPlayAreaShown() override { return TRUE; }
};

std::string ItemText(HWND dialog, UINT item)
{
    char text[128] = "";
    ::GetDlgItemTextA(dialog, item, text, sizeof(text));
    return text;
}

std::vector<BYTE> Words(std::initializer_list<DWORD> words)
{
    std::vector<BYTE> bytes(words.size() * 4);
    size_t i = 0;
    for (DWORD w : words)
        memcpy(&bytes[4 * i++], &w, 4);
    return bytes;
}

// A 24-bit picture file of w x h whose pixels colour(x, y) gives.
bool WriteBmp(const std::string& path, int w, int h, COLORREF (*colour)(int x, int y, int w, int h))
{
    const int row = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + row * h;
    std::vector<BYTE> bits(row * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            COLORREF c = colour(x, h - 1 - y, w, h);
            BYTE* p = &bits[y * row + x * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(&file, sizeof(file), 1, f) == 1 && fwrite(&info, sizeof(info), 1, f) == 1 &&
              fwrite(bits.data(), bits.size(), 1, f) == 1;
    fclose(f);
    return ok;
}

class MainWindow : public CWnd
{
public:
    BOOL Make()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW, 40, 30, 700, 560,
                        NULL, NULL);
    }
    ~MainWindow() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
};
} // namespace

TEST(AboutBox, VersionLineTakesEachNumberAsEightBits)
{
    struct Case
    {
        DWORD ms, ls;
        const char* line;
    } cases[] = {
        {0x00010000, 0x000300FF, "霁岭麻将 1.0 Beta:4 Build:255"},
        {0x01230456, 0x07FF0100, "霁岭麻将 35.86 Beta:256 Build:0"},
    };
    for (const Case& c : cases)
    {
        char text[64];
        FormatAboutVersion(c.ms, c.ls, text, sizeof(text));
        EXPECT_STREQ(text, c.line);
    }
}

TEST(AboutBox, LinesDrawnWhiteAndButtonsClose)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    struct Press
    {
        UINT button;
        INT_PTR result;
    } presses[] = {{ABOUT_OK, IDOK}, {ABOUT_CLOSE, IDCANCEL}};
    for (const Press& p : presses)
    {
        int whiteInLines = 0;
        std::string version;
        bool shot = false;
        auto onShown = [&](HWND dialog, UINT templateId)
        {
            EXPECT_EQ(templateId, (UINT)IDD_ABOUT);
            CDlgAbout* dlg = (CDlgAbout*)CWnd::FromHandlePermanent(dialog);
            ASSERT_TRUE(dlg && dlg->IsSkinned());
            version = (const char*)dlg->GetLine(1);
            // The four line rectangles carry white text in the memory picture.
            for (int y = 51; y < 124; ++y)
                for (int x = 106; x < 295; ++x)
                    if (GetPixel(dlg->GetImageDC(), x, y) == RGB(255, 255, 255))
                        ++whiteInLines;
            for (UINT id : {ABOUT_OK, ABOUT_CLOSE})
                EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE)
                    << id;
            if (!shot)
            {
                ::ShowWindow(dialog, SW_SHOW);
                Pump(100);
                EXPECT_TRUE(
                    NearColour(ScreenAt(dialog, 200, 100), GetPixel(dlg->GetImageDC(), 200, 100)));
                // The picture is the whole window: no frame around it, and none of its key
                // colour on the screen at the rounded corners (the shape cuts it away).
                RECT window, client;
                ::GetWindowRect(dialog, &window);
                ::GetClientRect(dialog, &client);
                EXPECT_EQ(window.right - window.left, client.right);
                EXPECT_EQ(window.bottom - window.top, client.bottom);
                const int w = window.right - window.left, h = window.bottom - window.top;
                int key = 0;
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 20; ++x)
                        for (POINT c : {POINT{x, y}, POINT{w - 1 - x, y}, POINT{x, h - 1 - y},
                                        POINT{w - 1 - x, h - 1 - y}})
                            if (NearColour(ScreenAt(dialog, c.x, c.y), RGB(255, 0, 255), 40))
                                ++key;
                EXPECT_EQ(0, key) << "key-coloured pixels at the corners";
                Shot(dialog, "about");
                shot = true;
            }
            PostClick(dialog, p.button);
        };
        INT_PTR result;
        {
            DialogObserverScope scope(onShown);
            CDlgAbout dlg;
            result = dlg.DoModal();
        }
        EXPECT_EQ(result, p.result);
        EXPECT_GT(whiteInLines, 200);
        EXPECT_EQ(version.find("霁岭麻将 "), 0u) << version;
        EXPECT_NE(version.find(" Beta:"), std::string::npos) << version;
    }
}

TEST(OptionPopup, HidesShowsLabelsAndLocksWhileReady)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    MainWindow main;
    ASSERT_TRUE(main.Make());
    ChairGame game;
    fixture.theme.frame.mainWindow = main.m_hWnd;
    fixture.theme.frame.tableGame = &game;
    CDlgOptionPopup popup(&main);
    ASSERT_TRUE(popup.Create(IDD_OPTION_POPUP, &main));
    HWND h = popup.GetSafeHwnd();
    const std::string templateLabel = ItemText(h, IDC_OPTION_READY);

    popup.Popup("ready", FALSE);
    EXPECT_TRUE(popup.IsWindowVisible());
    EXPECT_EQ(ItemText(h, IDC_OPTION_READY), templateLabel);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, IDC_OPTION_READY)));
    RECT at;
    popup.GetWindowRect(&at);
    POINT anchor = {fixture.theme.theme.m_rcMainButton[3].left - 11,
                    fixture.theme.theme.m_rcMainButton[3].top - 83};
    ::ClientToScreen(main.m_hWnd, &anchor);
    EXPECT_EQ(at.left, anchor.x);
    EXPECT_EQ(at.top, anchor.y);
    // The theme's picture gives the pop-up its size and its rounded shape.
    ASSERT_NE(nullptr, fixture.theme.theme.m_hOptionPopup);
    SIZE picture = BitmapSize(fixture.theme.theme.m_hOptionPopup);
    EXPECT_EQ(picture.cx, at.right - at.left);
    EXPECT_EQ(picture.cy, at.bottom - at.top);
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(h, shape));
    EXPECT_FALSE(::PtInRegion(shape, 0, 0)); // a rounded corner
    EXPECT_TRUE(::PtInRegion(shape, picture.cx / 2, picture.cy / 2));
    ::DeleteObject(shape);

    // The player's choices go into words 5 (item 1004) and 6 (item 1003) of the reply.
    DWORD reply[9] = {0xB018, 28, 2, 7, 0, 9, 9, 0, 0};
    ::SendMessageA(::GetDlgItem(h, IDC_OPTION_AUTO), BM_CLICK, 0, 0);
    popup.GetOptions(reply);
    EXPECT_EQ(reply[5], 0u);
    EXPECT_EQ(reply[6], 1u);
    EXPECT_EQ(reply[4], 0u);

    popup.Popup(NULL, TRUE);
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(ItemText(h, IDC_OPTION_READY), templateLabel) << "a NULL text only hides";

    // Ready: item 1004 is checked and cannot be changed; the boxes start cleared again.
    game.ready = 1;
    popup.Popup("ready", TRUE);
    EXPECT_TRUE(popup.IsWindowVisible());
    EXPECT_EQ(ItemText(h, IDC_OPTION_READY), "限定自摸");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_OPTION_READY)));
    popup.GetOptions(reply);
    EXPECT_EQ(reply[5], 1u);
    EXPECT_EQ(reply[6], 0u);
    Shot(h, "option_popup");

    game.ready = 0;
    popup.Popup("ready", TRUE);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, IDC_OPTION_READY)));
    popup.GetOptions(reply);
    EXPECT_EQ(reply[5], 0u);
    popup.DestroyWindow();
    fixture.theme.frame.tableGame = NULL;
    fixture.theme.frame.mainWindow = NULL;
}

// Each pop-up shows the picture of the felt on the table at that moment: after the player
// picks another felt the pop-up has the new felt's picture and shape, where it stood.
TEST(OptionPopup, APopUpAfterAFeltChangeShowsTheNewFeltsPicture)
{
    const std::string folder = CopyThemeToTemp("optionfelt");
    // The second felt's pop-up: larger than the first's and blue, its corners magenta.
    const int w = 240, h = 100;
    ASSERT_TRUE(WriteBmp(folder + "\\default1\\LOptionPopup.bmp", w, h,
                         [](int x, int y, int w, int h) -> COLORREF
                         {
                             bool corner = (x < 8 || x >= w - 8) && (y < 8 || y >= h - 8);
                             return corner ? RGB(255, 0, 255) : RGB(30, 60, 200);
                         }));
    CDialogFixture fixture(folder);
    ASSERT_TRUE(fixture.Ready());
    MainWindow main;
    ASSERT_TRUE(main.Make());
    main.ShowWindow(SW_SHOW);
    ChairGame game;
    fixture.theme.frame.mainWindow = main.m_hWnd;
    fixture.theme.frame.tableGame = &game;
    CDlgOptionPopup popup(&main);
    ASSERT_TRUE(popup.Create(IDD_OPTION_POPUP, &main));
    popup.Popup("ready", FALSE);
    const SIZE first = BitmapSize(fixture.theme.theme.m_hOptionPopup);
    ASSERT_NE(first.cx, w);
    RECT before;
    popup.GetWindowRect(&before);
    EXPECT_EQ(before.right - before.left, first.cx);
    popup.Popup(NULL, FALSE);

    // The player picks the second felt: the theme loads its pictures.
    fixture.theme.frame.settings.SkinBack = 1;
    ASSERT_TRUE(fixture.theme.theme.SetTheme("default1"));
    popup.Popup("ready", FALSE);
    Pump(50);
    RECT at;
    popup.GetWindowRect(&at);
    EXPECT_EQ(at.left, before.left);
    EXPECT_EQ(at.top, before.top);
    EXPECT_EQ(at.right - at.left, w);
    EXPECT_EQ(at.bottom - at.top, h);
    EXPECT_TRUE(NearColour(ScreenAt(popup.GetSafeHwnd(), w - 20, h - 12), RGB(30, 60, 200)));
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(popup.GetSafeHwnd(), shape));
    EXPECT_FALSE(::PtInRegion(shape, w - 2, h - 2)) << "the new picture's corner is cut";
    EXPECT_TRUE(::PtInRegion(shape, w - 20, h / 2));
    ::DeleteObject(shape);
    Shot(popup.GetSafeHwnd(), "option_popup_second_felt");
    popup.DestroyWindow();
    fixture.theme.frame.tableGame = NULL;
    fixture.theme.frame.mainWindow = NULL;
}

namespace
{
// Puts a picked code into slot i of the current mode, as a click and a pick do.
void PickInto(CDlgSortedList& dlg, int slot, int code)
{
    RECT r = dlg.GetSlotRect(slot);
    POINT p = {r.left + 2, r.top + 2};
    ASSERT_TRUE(dlg.PickAt(p));
    ASSERT_TRUE(dlg.GetPicker() != NULL);
    dlg.PostResult(&code);
}

void SetMode(CDlgSortedList& dlg, UINT item)
{
    ::CheckRadioButton(dlg.m_hWnd, IDC_SORTED_MODE0, IDC_SORTED_MODE2, item);
}

// A socket that keeps every whole message written to it and sends nothing.
class RecordingSocket : public CMahJongSocket
{
public:
    std::vector<std::vector<BYTE>> sent;
    RecordingSocket() { m_hSocket = (SOCKET)1; }
    ~RecordingSocket() override { m_hSocket = INVALID_SOCKET; }
    BOOL SendPacket(const MessageHeader* msg, MessageHeader**, DWORD) override
    {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(msg);
        sent.emplace_back(bytes, bytes + 8 + msg->length);
        return TRUE;
    }
};
} // namespace

TEST(SortedList, SendsTheMessageOfEachMode)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    ChairGame game;
    game.chair = 6; // the table seat: chair 6 & 3 = 2
    fixture.theme.frame.tableGame = &game;
    // The tool writes to the socket itself: the frame's send path (which drops everything but
    // a seat change while looking on) is not in the way.
    fixture.theme.frame.lookOn = TRUE;
    RecordingSocket socket;
    fixture.theme.frame.socket = &socket;

    {
        // Hand: picks get copy 1, "none" empties a slot, sort puts the tiles in order.
        CDlgSortedList dlg;
        ASSERT_TRUE(dlg.Create(IDD_SORTED_LIST, NULL));
        PickInto(dlg, 0, 0x230);
        PickInto(dlg, 1, 0x010);
        PickInto(dlg, 2, 0x400);
        PickInto(dlg, 2, 255);
        PickInto(dlg, 3, 0x100);
        EXPECT_EQ(dlg.GetCode(0, 2), SORTED_NO_TILE);
        dlg.SortCurrent();
        EXPECT_EQ(dlg.GetCode(0, 0), 0x011);
        EXPECT_EQ(dlg.GetCode(0, 1), 0x101);
        EXPECT_EQ(dlg.GetCode(0, 2), 0x231);
        EXPECT_EQ(dlg.GetCode(0, 3), SORTED_NO_TILE);
        dlg.ShowWindow(SW_SHOW);
        Pump(100);
        Shot(dlg.m_hWnd, "sorted_list");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_EQ((int)socket.sent.size(), 1);
        std::vector<DWORD> w(2 + 42, 0);
        w[0] = MSG_SET_HAND;
        w[1] = 168;
        w[2] = 2;
        w[3] = 3;
        w[4] = 0x011, w[5] = 0x101, w[6] = 0x231;
        w[24] = 1, w[25] = 9, w[26] = 21; // face numbers
        std::vector<BYTE> expected(w.size() * 4);
        memcpy(expected.data(), w.data(), expected.size());
        EXPECT_EQ(socket.sent.back(), expected);
    }
    {
        // One tile: nothing goes out while it is "none"; then the wall place from the head.
        CDlgSortedList empty;
        ASSERT_TRUE(empty.Create(IDD_SORTED_LIST, NULL));
        SetMode(empty, IDC_SORTED_MODE1);
        empty.SetDlgItemInt(IDC_SORTED_NUMBER, 37, FALSE);
        empty.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ((int)socket.sent.size(), 1);
        CDlgSortedList dlg;
        ASSERT_TRUE(dlg.Create(IDD_SORTED_LIST, NULL));
        SetMode(dlg, IDC_SORTED_MODE1);
        dlg.SetDlgItemInt(IDC_SORTED_NUMBER, 37, FALSE);
        RECT second = dlg.GetSlotRect(1);
        POINT beside = {second.left + 2, second.top + 2};
        EXPECT_FALSE(dlg.PickAt(beside)) << "mode 1 has one slot";
        PickInto(dlg, 0, 0x420);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_EQ((int)socket.sent.size(), 2);
        EXPECT_EQ(socket.sent.back(),
                  Words({MSG_SET_ONE_TILE, 20, 2, 1, 37, 0x421, 33}));
    }
    {
        // Marked wall tiles: the set ones, packed, with their count.
        CDlgSortedList dlg;
        ASSERT_TRUE(dlg.Create(IDD_SORTED_LIST, NULL));
        SetMode(dlg, IDC_SORTED_MODE2);
        PickInto(dlg, 4, 0x300);
        PickInto(dlg, 9, 0x080);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_EQ((int)socket.sent.size(), 3);
        std::vector<DWORD> w(2 + 42, 0);
        w[0] = MSG_SET_MARKED_WALL;
        w[1] = 168;
        w[2] = 2;
        w[3] = 2;
        w[4] = 0x301, w[5] = 0x081;
        w[24] = 27, w[25] = 8;
        std::vector<BYTE> expected(w.size() * 4);
        memcpy(expected.data(), w.data(), expected.size());
        EXPECT_EQ(socket.sent.back(), expected);
    }
    EXPECT_EQ(fixture.theme.frame.Count("SendToServer"), 0);
    fixture.theme.frame.tableGame = NULL;
    fixture.theme.frame.socket = NULL;
    fixture.theme.frame.lookOn = FALSE;
}

TEST(SortedList, ANumberOutsideTheWallStaysOpenAndSendsNothing)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    static int boxes;
    boxes = 0;
    AFX_MSGBOX_HOOK previous = AfxSetMessageBoxHook(
        [](HWND, LPCTSTR, LPCTSTR, UINT)
        {
            ++boxes;
            return IDOK;
        });
    CDlgSortedList dlg;
    ASSERT_TRUE(dlg.Create(IDD_SORTED_LIST, NULL));
    SetMode(dlg, IDC_SORTED_MODE1);
    PickInto(dlg, 0, 0x420);
    dlg.SetDlgItemInt(IDC_SORTED_NUMBER, 145, FALSE);
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(dlg.GetSafeHwnd() != NULL && ::IsWindow(dlg.GetSafeHwnd()));
    EXPECT_EQ(fixture.theme.frame.Count("SendToServer"), 0);
    AfxSetMessageBoxHook(previous);
}

// The ready option's label as the eye sees it: drawn once, clean, however often the check
// box paints again (a pointer passing over it, the pop-up shown again). Over a hollow
// background each paint drew the text on the last one and its smoothed edges went blotchy.
TEST(OptionPopup, TheReadyLabelStaysCleanWhenPaintedAgain)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    MainWindow main;
    ASSERT_TRUE(main.Make());
    main.ShowWindow(SW_SHOW);
    ChairGame game;
    fixture.theme.frame.mainWindow = main.m_hWnd;
    fixture.theme.frame.tableGame = &game;
    CDlgOptionPopup popup(&main);
    ASSERT_TRUE(popup.Create(IDD_OPTION_POPUP, &main));
    popup.Popup("ready", FALSE);
    ASSERT_TRUE(popup.IsWindowVisible());
    HWND label = ::GetDlgItem(popup.GetSafeHwnd(), IDC_OPTION_READY);
    ASSERT_NE(nullptr, label);
    screenlook::Shot first = screenlook::TakeShot(label);
    ASSERT_FALSE(first.Empty());
    screenlook::Shot later;
    for (int i = 0; i < 12; ++i)
        later = screenlook::TakeShot(label);
    ASSERT_EQ(first.pixels.size(), later.pixels.size());
    int changed = 0;
    for (size_t i = 0; i < first.pixels.size(); ++i)
        changed += first.pixels[i] != later.pixels[i];
    EXPECT_EQ(0, changed) << "pixels of the label changed by painting it again";
    // And it is drawn: text in the scheme's colour stands out from the picture behind it.
    RECT all = {0, 0, later.width, later.height};
    EXPECT_GT(screenlook::TextContrast(later, all), 2.0);
    Shot(popup.GetSafeHwnd(), "option_popup_label");

    // Ready: the locked box's label can still be read.
    game.ready = 1;
    popup.Popup("ready", TRUE);
    ASSERT_FALSE(::IsWindowEnabled(label));
    screenlook::Shot locked = screenlook::TakeShot(label);
    ASSERT_FALSE(locked.Empty());
    RECT text = {17, 0, locked.width, locked.height};
    EXPECT_GT(screenlook::TextContrast(locked, text), 2.0);
    Shot(popup.GetSafeHwnd(), "option_popup_locked");
    popup.DestroyWindow();
    fixture.theme.frame.tableGame = NULL;
    fixture.theme.frame.mainWindow = NULL;
}
