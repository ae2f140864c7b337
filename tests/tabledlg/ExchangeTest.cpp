// The exchange dialog: the amount's checks, the request 572 with its exact bytes, the notices
// shown through the frame's message box (never a platform box), and rates that open nothing.
#include "tabledlg/DialogTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "res/resource.h"
#include "rules/MahJongObj.h"
#include "rules/MahJongPlayer.h"
#include "table/TableGame.h"
#include "windows/dialogs/ExchangeDlg.h"
#include "windows/dialogs/SmallTableDialogs.h"
#include "sound/SoundTestSupport.h"
#include "windows/skin/DlgSkin.h"

namespace
{
// A table game with just enough behind it for the exchange dialog: a model that holds the balance
// and a fixed local chair. Tests lend it to the recording frame by plain pointer and have to take
// it back before the game goes out of scope.
class BalanceGame : public ITableGame
{
public:
    CMahJongObj model;
    CMahJongObj* GetModel() override { return &model; }
    void PaintBackground(HDC) override {}
    void PaintMiddle(HDC) override {}
    int GetRuleWord(int) override { return 0; }
    int GetChairRuleWord(int) override { return 0; }
    int GetLocalChair() override { return 1; }
    BOOL IsPlayAreaShown() override { return TRUE; }
    // A four-player game in which the local player (chair 1) holds that balance.
    bool Start(int balance)
    {
        MahJongInitParam param = {};
        param.nGameKind = 1;
        param.nPlayers = 4;
        param.nTileSet = 0x7F;
        model.InitInstance(&param);
        // The players are looked up only after InitInstance has set up the model; without a player
        // in chair 1 there is nowhere to put the balance, and the calling test stops.
        if (!model.GetPlayer(1))
            return false;
        // This field is the balance the dialog works with: after Start(100) its balance label is
        // expected to show 100.
        model.GetPlayer(1)->m_nUserWordD = balance;
        return true;
    }
};

// The exchange tests expect this to stay empty, which proves that notices went through the frame
// and not through a platform box.
std::vector<std::string> g_boxes;

// The texts the frame was asked to show in its message box.
std::vector<std::string> FrameNotices(const CRecordingFrame& frame)
{
    std::vector<std::string> texts;
    for (const CRecordingFrame::Call& call : frame.Calls("ShowMessage"))
        texts.push_back(call.text);
    return texts;
}

// Platform message boxes answer OK and are kept in g_boxes; returns the previous hook.
AFX_MSGBOX_HOOK RecordBoxes()
{
    // Emptied first, so that boxes from an earlier test are not counted. The caller has to install
    // the returned hook again when it is done.
    g_boxes.clear();
    return AfxSetMessageBoxHook(
        [](HWND, LPCTSTR text, LPCTSTR, UINT)
        {
            g_boxes.push_back(text ? text : "");
            return IDOK;
        });
}
} // namespace

TEST(Exchange, AmountChecks)
{
    struct Case
    {
        // Wider than 32 bits on purpose: 5000000000 cut to 32 bits would become 705032704, which
        // lies below the maximum of 4294967294 and would wrongly be accepted.
        long long amount;
        int minimum, unit, balance;
        ExchangeCheck::Outcome outcome;
        DWORD sent;
        // The number a notice would name: the rounded amount, the minimum or the maximum,
        // depending on the outcome. The maximum is unit times balance, so 5 * 100 gives 500, and
        // rounding goes down to a whole unit, so 23 becomes 20. A minimum of 0 counts as 1.
        long long shown;
    } cases[] = {
        {23, 5, 5, 100, ExchangeCheck::ROUNDED, 20, 20},
        {25, 5, 5, 100, ExchangeCheck::SEND, 25, 0},
        {0, 0, 5, 100, ExchangeCheck::BELOW_MINIMUM, 0, 1},
        {4, 5, 5, 100, ExchangeCheck::BELOW_MINIMUM, 0, 5},
        {505, 5, 5, 100, ExchangeCheck::ABOVE_MAXIMUM, 0, 500},
        {7, 0, 0, 100, ExchangeCheck::ABOVE_MAXIMUM, 0, 0}, // a rate under 100: maximum 0
        {5000000000LL, 1, 2, 0x7FFFFFFF, ExchangeCheck::ABOVE_MAXIMUM, 0, 4294967294LL},
        {9999999, 1, 1000, 0x7FFFFFFF, ExchangeCheck::ROUNDED, 9999000, 9999000},
    };
    // Each outcome is compared only on the fields that matter to it: the amount when something is
    // sent, the shown number when there is a notice. The other zeros in the table are fillers and
    // are not checked.
    for (const Case& c : cases)
    {
        ExchangeCheck r = CheckExchange(c.amount, c.minimum, c.unit, c.balance);
        EXPECT_EQ(r.outcome, c.outcome) << c.amount;
        if (r.outcome == ExchangeCheck::SEND || r.outcome == ExchangeCheck::ROUNDED)
            EXPECT_EQ(r.amount, c.sent) << c.amount;
        if (r.outcome != ExchangeCheck::SEND)
            EXPECT_EQ(r.shown, c.shown) << c.amount;
    }
}

// The modal call blocks, so everything is done from the observer's callback: it reads the labels,
// types the amount and posts the clicks, which the dialog handles once its loop runs. The checks
// follow after the dialog has closed.
TEST(Exchange, RecordRequestIsRoundedAndSentWithBit31)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    BalanceGame game;
    ASSERT_TRUE(game.Start(100));
    fixture.theme.frame.tableGame = &game;
    AFX_MSGBOX_HOOK previousHook = RecordBoxes();
    std::string balance, equivalent;
    auto onShown = [&](HWND dialog, UINT)
    {
        char text[128];
        ::GetDlgItemTextA(dialog, IDC_LABEL_1016, text, sizeof(text));
        balance = text;
        ::SetDlgItemTextA(dialog, IDC_EXCHANGE_AMOUNT, "23");
        ::GetDlgItemTextA(dialog, IDC_LABEL_1015, text, sizeof(text));
        // Read before OK is pressed, so it shows that the label follows the typing: 23 at a unit
        // of 5 is 4 whole coins.
        equivalent = text;
        // OK sends the request but leaves this dialog open, so the second click is needed to end
        // the modal call, and the result is IDCANCEL although an exchange was made.
        PostClick(dialog, EXCHANGE_OK);
        PostClick(dialog, EXCHANGE_CLOSE);
    };
    {
        DialogObserverScope scope(onShown);
        // The last word is the rate; divided by 100 it gives the unit, here 500 / 100 = 5.
        DWORD record[4] = {0, 0, 0, 500}; // no minimum: the unit (5)
        CDlgExchange dlg;
        EXPECT_EQ(dlg.DoModalWithRecord(record), IDCANCEL);
    }
    AfxSetMessageBoxHook(previousHook);
    // The game is destroyed before the fixture, so the frame must not keep its address.
    fixture.theme.frame.tableGame = NULL;

    EXPECT_EQ(balance, "您的余额：100");
    EXPECT_EQ(equivalent, "相当于 4 游戏币");
    EXPECT_EQ(FrameNotices(fixture.theme.frame),
              (std::vector<std::string>{"兑换数量须为整单位，已调整为 20。"}));
    EXPECT_TRUE(g_boxes.empty());
    ASSERT_EQ(fixture.theme.frame.Count("SendToServer"), 1);
    // Three little-endian words: 0x23C is 572, then 4, then 0x80000014, which is the amount 20
    // with bit 31 set. A dialog opened with a plain rate sends the same request without that bit.
    EXPECT_EQ(fixture.theme.frame.Last("SendToServer").message,
              (std::vector<BYTE>{0x3C, 0x02, 0, 0, 4, 0, 0, 0, 20, 0, 0, 0x80}));
}

// What the plain dialog does with a typed amount, as the player sees it: the notice in the
// game's message box with the whole number, and the request only for an amount the rate and
// the balance allow. A rate under 100 exchanges nothing (its unit, rate / 100, is 0).
TEST(Exchange, TypedAmountsAgainstRateAndBalance)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    // The limit in each notice is (rate / 100) * balance in whole numbers: 99 gives unit 0 and so
    // a limit of 0, while 500 with a balance of 4 gives 5 * 4 = 20, which refuses 25.
    struct Case
    {
        int rate, balance;
        const char* typed;
        const char* notice; // NULL: none
        DWORD sent;         // 0: nothing sent
    } cases[] = {
        {50, 100, "7", "兑换数量不能超过 0。", 0},
        {99, 1000, "1", "兑换数量不能超过 0。", 0},
        {100, 100, "7", NULL, 7},
        {200, 0x7FFFFFFF, "5000000000", "兑换数量不能超过 4294967294。", 0},
        {500, 4, "25", "兑换数量不能超过 20。", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        BalanceGame game;
        ASSERT_TRUE(game.Start(c.balance));
        fixture.theme.frame.tableGame = &game;
        // One fixture serves all the cases, so the calls recorded for the previous case have to go
        // before this one is counted.
        fixture.theme.frame.Clear();
        auto onShown = [&](HWND dialog, UINT)
        {
            ::SetDlgItemTextA(dialog, IDC_EXCHANGE_AMOUNT, c.typed);
            PostClick(dialog, EXCHANGE_OK);
            // Posted in every case, because neither a refused nor an accepted amount closes the
            // plain dialog.
            PostClick(dialog, EXCHANGE_CLOSE);
        };
        {
            DialogObserverScope scope(onShown);
            CDlgExchange dlg;
            EXPECT_EQ(dlg.DoModalWithRate(c.rate), IDCANCEL);
        }
        fixture.theme.frame.tableGame = NULL;
        // Stays empty when no notice is due, so an unexpected message fails the comparison too.
        std::vector<std::string> expected;
        if (c.notice)
            expected.push_back(c.notice);
        EXPECT_EQ(FrameNotices(fixture.theme.frame), expected);
        if (c.sent)
        {
            ASSERT_EQ(fixture.theme.frame.Count("SendToServer"), 1);
            // Only the low byte of the amount is filled in, so a case that sends something has to
            // use an amount below 256. The last byte is 0 because bit 31 is set only for a record.
            EXPECT_EQ(fixture.theme.frame.Last("SendToServer").message,
                      (std::vector<BYTE>{0x3C, 0x02, 0, 0, 4, 0, 0, 0, (BYTE)c.sent, 0, 0, 0}));
        }
        else
            EXPECT_EQ(fixture.theme.frame.Count("SendToServer"), 0);
    }
}

TEST(Exchange, RatesThatOpenNothing)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    bool shown = false;
    // Only notes that a dialog appeared and does not close it; a dialog that did open would keep
    // the modal call waiting.
    auto onShown = [&](HWND, UINT) { shown = true; };
    {
        DialogObserverScope scope(onShown);
        // The minimum of 10 does not help: with a rate of 0 in the last word the dialog must not
        // open.
        DWORD record[4] = {0, 0, 10, 0};
        CDlgExchange a, b, c;
        EXPECT_EQ(a.DoModalWithRecord(record), IDCANCEL);
        EXPECT_EQ(b.DoModalWithRate(0), IDCANCEL);
        EXPECT_EQ(c.DoModalWithRate(-5), IDCANCEL);
    }
    EXPECT_FALSE(shown);
    EXPECT_EQ(fixture.theme.frame.Count("SendToServer"), 0);
}

TEST(Exchange, PictureDrawn)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    CDlgExchange dlg;
    // This test creates the dialog without a modal call, so the rate that DoModalWithRate would
    // receive is given here, before creation.
    dlg.SetRate(500);
    ASSERT_TRUE(dlg.Create(IDD_EXCHANGE, NULL));
    ASSERT_TRUE(dlg.IsSkinned());
    dlg.ShowWindow(SW_SHOW);
    // Gives the dialog and its buttons time to draw before the screen is read.
    Pump(150);
    HWND h = dlg.GetSafeHwnd();
    HBITMAP back = fixture.theme.theme.m_sExchangeBmpInfo.hbmpWnd;
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, back);
    // Taken from the theme's bitmap at the same point that is read from the window below, which
    // works because the picture starts at the window's top left corner.
    COLORREF expected = GetPixel(dc, 150, 10);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(NearColour(ScreenAt(h, 150, 10), expected));
    for (UINT id : {EXCHANGE_OK, EXCHANGE_CANCEL})
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, id))) << id;
    // The dialog paints its picture round its buttons: painted again on its own, it leaves
    // each button showing its own frame (the button draws itself only at its next tick).
    struct Button
    {
        UINT id;
        HBITMAP strip;
    } buttons[] = {{EXCHANGE_OK, fixture.theme.theme.m_sExchangeBmpInfo.hbmpBtn[0]},
                   {EXCHANGE_CANCEL, fixture.theme.theme.m_sExchangeBmpInfo.hbmpBtn[1]}};
    for (const Button& b : buttons)
    {
        HWND button = ::GetDlgItem(h, b.id);
        RECT r;
        ::GetWindowRect(button, &r);
        POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The button's centre relative to its own corner, with no frame offset added, so the
        // colour comes from the first frame of the strip. A button from x 40 to 100 is sampled at
        // 30.
        POINT inStrip = {centre.x - r.left, centre.y - r.top};
        POINT inDialog = centre;
        ::ScreenToClient(h, &inDialog);
        HDC strip = CreateCompatibleDC(NULL);
        HGDIOBJ was = SelectObject(strip, b.strip);
        COLORREF face = GetPixel(strip, inStrip.x, inStrip.y);
        SelectObject(strip, was);
        DeleteDC(strip);
        // The colour that would appear at the button's centre if the dialog painted its picture
        // over it.
        COLORREF picture = GetPixel(dlg.GetImageDC(), inDialog.x, inDialog.y);
        // If both colours were alike, the check below would pass even with the button painted
        // over.
        ASSERT_FALSE(NearColour(face, picture)) << "the test needs a button unlike the picture";
        ::RedrawWindow(h, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
        // Read straight after the redraw, which left out the child windows, and without pumping
        // messages: a tick of the button would repaint it and hide the damage.
        EXPECT_TRUE(NearColour(ScreenPixel(centre.x, centre.y), face))
            << "button " << b.id << " painted over by the dialog's picture";
    }
    Shot(h, "exchange");
    dlg.DestroyWindow();
}

// A picture dialog whose picture cannot be copied is not created: the exchange dialog, the
// about box and the table-information box (whose plain template has no button 189 to
// acknowledge with) show nothing, send nothing and give -1.
TEST(PictureDialogs, APictureThatCannotBeCopiedEndsTheCreation)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    CGameTheme& theme = fixture.theme.theme;
    // A picture handle that no longer names a bitmap, as a felt whose file would not decode.
    HBITMAP gone = CreateCompatibleBitmap(GetDC(NULL), 8, 8);
    // The handle is now dead but not NULL, so a plain test for NULL does not catch it and the
    // failure has to show when the picture is copied.
    DeleteObject(gone);
    // The real handles are put back at the end, so that the theme is torn down with its own
    // bitmaps.
    HBITMAP saved[3] = {theme.m_sExchangeBmpInfo.hbmpWnd, theme.m_sAboutDlgBmpInfo.hbmpWnd,
                        theme.m_sMessageDlgBmpInfo.hbmpWnd[0]};
    theme.m_sExchangeBmpInfo.hbmpWnd = gone;
    theme.m_sAboutDlgBmpInfo.hbmpWnd = gone;
    theme.m_sMessageDlgBmpInfo.hbmpWnd[0] = gone;
    int shown = 0;
    // Not expected to run. Should a dialog open after all, it is counted and cancelled, so the
    // test fails instead of waiting in the modal loop.
    auto onShown = [&](HWND dialog, UINT)
    {
        ++shown;
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    {
        DialogObserverScope scope(onShown);
        CDlgExchange exchange;
        EXPECT_EQ(exchange.DoModalWithRate(500), -1);
        CDlgAbout about;
        EXPECT_EQ(about.DoModal(), -1);
        std::vector<BYTE> body(24, 0);
        CDlgTableInfo info;
        EXPECT_EQ(info.ShowModal(body.data(), (DWORD)body.size()), -1);
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(fixture.theme.frame.Count("SendToServer"), 0);
    theme.m_sExchangeBmpInfo.hbmpWnd = saved[0];
    theme.m_sAboutDlgBmpInfo.hbmpWnd = saved[1];
    theme.m_sMessageDlgBmpInfo.hbmpWnd[0] = saved[2];
}

TEST(SkinExchange, RoundsSendsAndClosesAndAnEmptyAmountDisablesOk)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    BalanceGame game;
    ASSERT_TRUE(game.Start(100));
    fixture.theme.frame.tableGame = &game;
    AFX_MSGBOX_HOOK previousHook = RecordBoxes();
    // Has to be alive before PostCoolClick is used: the skinned buttons look up the pointer
    // themselves and would otherwise follow the real mouse.
    SkinPointerScope pointer;
    bool emptyDisables = false, typedEnables = false, captionCloseHidden = false;
    std::string equivalent;
    COLORREF editBack = 0;
    auto onShown = [&](HWND dialog, UINT templateId)
    {
        EXPECT_EQ(templateId, (UINT)IDD_SKIN_EXCHANGE);
        // FromHandlePermanent gives the object really attached to the window, or NULL, and never a
        // temporary wrapper. The cast holds because the only dialog opened in this scope is the
        // CSkinDlgExchange below.
        CSkinDlgExchange* dlg = (CSkinDlgExchange*)CWnd::FromHandlePermanent(dialog);
        ASSERT_TRUE(dlg != NULL);
        const CCaptionButtonBar& bar = dlg->GetCaptionBar();
        // The close button is the last one in the bar; the count is tested first so that an empty
        // bar does not lead to index -1.
        captionCloseHidden = bar.GetCount() > 0 && !bar.IsVisible(bar.GetCount() - 1);
        ::SetDlgItemTextA(dialog, IDC_EXCHANGE_AMOUNT, "40");
        char text[64];
        ::GetDlgItemTextA(dialog, IDC_LABEL_1015, text, sizeof(text));
        ::SetDlgItemTextA(dialog, IDC_EXCHANGE_AMOUNT, "");
        // Checked right after the text is cleared, with no pumping, so the button has to change
        // while the edit's notification is being handled.
        emptyDisables = !::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
        ::GetDlgItemTextA(dialog, IDC_LABEL_1015, text, sizeof(text));
        equivalent = text; // the last text stays while the field is empty
        ::SetDlgItemTextA(dialog, IDC_EXCHANGE_AMOUNT, "23");
        // Typing again must bring OK back; the click at the end relies on it.
        typedEnables = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE;
        ::ShowWindow(dialog, SW_SHOW);
        Pump(100);
        // The amount's field takes the skin's control colour.
        HWND edit = ::GetDlgItem(dialog, IDC_EXCHANGE_AMOUNT);
        RECT er;
        ::GetWindowRect(edit, &er);
        editBack = ScreenPixel(er.right - 4, (er.top + er.bottom) / 2);

        Shot(dialog, "skin_exchange");
        // One click is enough here: unlike the plain dialog, this one closes itself after sending,
        // and the modal call returns IDOK.
        PostCoolClick(dialog, IDOK);
    };
    INT_PTR result;
    {
        DialogObserverScope scope(onShown);
        DWORD record[4] = {0, 0, 0, 500};
        CSkinDlgExchange dlg;
        result = dlg.DoModalWithRecord(record);
    }
    AfxSetMessageBoxHook(previousHook);
    fixture.theme.frame.tableGame = NULL;

    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(captionCloseHidden);
    // The expected colour is looked up in the skin's own settings, so the test still holds when
    // the skin is changed.
    EXPECT_TRUE(NearColour(editBack, DlgSkinColor("HMDLG_Exchange", "ctrlcolor", 0)))
        << std::hex << editBack;
    EXPECT_TRUE(emptyDisables);
    EXPECT_TRUE(typedEnables);
    // Belongs to the earlier amount of 40, since 40 / 5 = 8. It was read while the field was
    // empty, which shows that clearing the field leaves the label alone.
    EXPECT_EQ(equivalent, "相当于 8 游戏币");
    EXPECT_EQ(FrameNotices(fixture.theme.frame),
              (std::vector<std::string>{"兑换数量须为整单位，已调整为 20。"}));
    EXPECT_TRUE(g_boxes.empty());
    ASSERT_EQ(fixture.theme.frame.Count("SendToServer"), 1);
    EXPECT_EQ(fixture.theme.frame.Last("SendToServer").message,
              (std::vector<BYTE>{0x3C, 0x02, 0, 0, 4, 0, 0, 0, 20, 0, 0, 0x80}));
}

// Cancelling means different things by origin: after a table record the main window is asked to
// close, after a plain rate nothing more happens. Neither sends a request.
TEST(SkinExchange, CancelOfATableRecordLeavesTheTable)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    // A main window that counts the requests to close it.
    class CMain : public CWnd
    {
    public:
        int closes = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_CLOSE)
            {
                ++closes;
                // Answered without the base class, whose default handling would destroy the window
                // that the second case still needs.
                return 0;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } main;
    ASSERT_TRUE(
        main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    fixture.theme.frame.mainWindow = main.m_hWnd;
    SkinPointerScope pointer;
    auto onShown = [&](HWND dialog, UINT) { PostCoolClick(dialog, IDCANCEL); };
    struct Case
    {
        bool record;
        bool leaves;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases)
    {
        INT_PTR result;
        {
            DialogObserverScope scope(onShown);
            CSkinDlgExchange dlg;
            DWORD record[4] = {0, 0, 10, 200};
            result = c.record ? dlg.DoModalWithRecord(record) : dlg.DoModalWithRate(200);
        }
        EXPECT_EQ(result, IDCANCEL);
        // Lets a close request that was posted, not sent, reach the main window before it is
        // counted.
        Pump(30);
        EXPECT_EQ(main.closes, c.leaves ? 1 : 0);
        // Reset so that the second case, which expects no request, does not see the first one's.
        main.closes = 0;
    }
    EXPECT_EQ(fixture.theme.frame.Count("SendToServer"), 0);
    // Cleared before the window is destroyed, so the frame is not left with a dead handle.
    fixture.theme.frame.mainWindow = NULL;
    main.DestroyWindow();
}
