// The table-information box: its lines from a fixture body, the acknowledgement 578 sent when
// its button is pressed, and short bodies refused without showing or sending anything.
#include "tabledlg/DialogTestSupport.h"

#include <string.h>

#include <functional>
#include <vector>

#include "res/resource.h"
#include "support/LogCapture.h"
#include "windows/dialogs/SmallTableDialogs.h"

namespace
{
// A body of 24 bytes: u32 at 8 and 12, u16 at 16, 18, 20 and 22.
std::vector<BYTE> Body(DWORD at8, DWORD at12, WORD at16, WORD at18, WORD at20, WORD at22)
{
    // Bytes 0 to 7 and any field passed as 0 stay zero. The fields are copied in the machine's own
    // byte order, so 500 at offset 8 is stored as F4 01 00 00.
    std::vector<BYTE> b(24, 0);
    memcpy(&b[8], &at8, 4);
    memcpy(&b[12], &at12, 4);
    memcpy(&b[16], &at16, 2);
    memcpy(&b[18], &at18, 2);
    memcpy(&b[20], &at20, 2);
    memcpy(&b[22], &at22, 2);
    return b;
}

std::string DialogItemText(HWND dialog, UINT item)
{
    // Starts empty, so an item that does not exist reads as "" and the caller's comparison fails
    // on it. Text beyond 255 bytes is cut.
    char text[256] = "";
    ::GetDlgItemTextA(dialog, item, text, sizeof(text));
    return text;
}

} // namespace

TEST(TableInfo, ValuesFollowTheSwitchAt22)
{
    TableInfoValues v;
    // With 1 at offset 22 the seats come from offset 16 (8 - 3 = 5) and the carry from offset 8
    // (500). With 0 they come from offsets 18 and 12, giving 4 - 3 = 1 and 300.
    std::vector<BYTE> on = Body(500, 300, 8, 4, 3, 1);
    ASSERT_TRUE(ReadTableInfo(on.data(), (DWORD)on.size(), &v));
    EXPECT_EQ(v.seatsLeft, 8 - 3);
    EXPECT_EQ(v.minimumCarry, 500u);
    EXPECT_EQ(v.limitFans, 8);
    EXPECT_EQ(v.limitScore, 500u);
    std::vector<BYTE> off = Body(500, 300, 8, 4, 3, 0);
    ASSERT_TRUE(ReadTableInfo(off.data(), (DWORD)off.size(), &v));
    EXPECT_EQ(v.seatsLeft, 4 - 3);
    EXPECT_EQ(v.minimumCarry, 300u);
}

TEST(TableInfo, ShownFromAMessageAndAcknowledgedWith578)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    // The carry and the score are unsigned: 2^31 and more are shown as they are.
    struct Case
    {
        DWORD at8, at12;
        const char *carry, *limits;
    } cases[] = {
        {2000, 300, "最低携带：300", "每局上限：16 番，2000 分"},
        {0xFFFFFFFFu, 0x80000000u, "最低携带：2147483648", "每局上限：16 番，4294967295 分"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.carry);
        std::vector<BYTE> body = Body(k.at8, k.at12, 16, 4, 1, 0);
        // Filled while the dialog is open, because its controls are gone once ShowModal returns
        // and the checks run.
        std::string seats, carry, limits, link;
        auto onShown = [&](HWND dialog, UINT templateId)
        {
            EXPECT_EQ(templateId, (UINT)IDD_TABLE_INFO);
            seats = DialogItemText(dialog, IDC_LABEL_1016);
            carry = DialogItemText(dialog, IDC_LABEL_1017);
            limits = DialogItemText(dialog, IDC_LABEL_1019);
            link = DialogItemText(dialog, IDC_LINK_1020);
            ::KillTimer(dialog, 1);
            PostClick(dialog, TABLEINFO_OK);
        };
        INT_PTR result;
        {
            // Must be in place before ShowModal, which does not return until the button press made
            // in onShown ends the dialog.
            DialogObserverScope scope(onShown);
            CDlgTableInfo dlg;
            result = dlg.ShowModal(body.data(), (DWORD)body.size());
        }
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(seats, "剩余座位：3");
        EXPECT_EQ(carry, k.carry);
        // The switch is 0 here, yet the limits still come from offsets 16 and 8; only seats and
        // carry follow it.
        EXPECT_EQ(limits, k.limits);
        EXPECT_NE(link.find("http://"), std::string::npos);
        CRecordingFrame::Call sent = fixture.theme.frame.Last("SendToServer");
        // 0x0242 is 578, low byte first; the last four bytes are a body length of zero.
        EXPECT_EQ(sent.message, (std::vector<BYTE>{0x42, 0x02, 0, 0, 0, 0, 0, 0}));
    }
    // One for each case. Last alone could match the first case's message again if the second sent
    // none.
    EXPECT_EQ(fixture.theme.frame.Count("SendToServer"), 2);
}

TEST(TableInfo, PictureAndButtonDrawn)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    CDlgTableInfo dlg;
    ASSERT_TRUE(dlg.Create(IDD_TABLE_INFO, NULL));
    ASSERT_TRUE(dlg.IsSkinned());
    dlg.ShowWindow(SW_SHOW);
    Pump(150);
    HWND h = dlg.GetSafeHwnd();
    HBITMAP back = fixture.theme.theme.m_sMessageDlgBmpInfo.hbmpWnd[0];
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, back);
    COLORREF expected = GetPixel(dc, 150, 8);
    // The bitmap belongs to the theme, so it is taken out of the DC and not deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(NearColour(ScreenAt(h, 150, 8), expected));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, TABLEINFO_OK)));
    Shot(h, "table_info");
    dlg.DestroyWindow();
}

TEST(TableInfo, ShortBodiesAreRefusedWithoutShowingOrSending)
{
    CDialogFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    std::vector<BYTE> body = Body(1, 2, 3, 4, 5, 6);
    bool shown = false;
    auto onShown = [&](HWND, UINT) { shown = true; };
    {
        DialogObserverScope scope(onShown);
        // The buffer really holds 24 bytes, so only the stated length can cause the refusal; 23 is
        // one byte short of the last field's end.
        for (DWORD length : {0u, 8u, 22u, 23u})
        {
            // A new capture for each length, so an earlier refusal's log line cannot satisfy this
            // check.
            LogCapture log;
            CDlgTableInfo dlg;
            EXPECT_EQ(dlg.ShowModal(body.data(), length), -1) << length;
            EXPECT_TRUE(log.Contains("table information of")) << length;
        }
        CDlgTableInfo dlg;
        // The length would be enough, so here the null pointer alone must cause the refusal.
        EXPECT_EQ(dlg.ShowModal(NULL, 100), -1);
    }
    EXPECT_FALSE(shown);
    EXPECT_EQ(fixture.theme.frame.Count("SendToServer"), 0);
}
