// The frame's remaining call-ins on a real frame: the seat-window interface (balloon texts and
// messages sent in the table's name), the list of wins let pass as discards and the win
// command read and empty it, the chat list's refresh command and the result window's relay
// of a result action to the socket.
#include <gtest/gtest.h>

#include <string.h>

#include <thread>

#include "DispatchFixture.h"
#include "core/data/HMFileUtil.h"
#include "shell/MahJongApp.h"
#include "support/LogCapture.h"
#include "table/BalloonWnd.h"
#include "table/MahjongClient.h"
#include "table/MahjongClientPlayer.h"
#include "table/MahjongClientTile.h"
#include "table/PendingClaims.h"
#include "windows/ResultWnd.h"

using namespace dispatchtest;

namespace
{

SeatWndItem Item(uint32_t flags, int chair, const char* text)
{
    SeatWndItem item;
    memset(&item, 0, sizeof item);
    item.flags = flags;
    item.chair = chair;
    strncpy(item.text, text, sizeof item.text);
    return item;
}

int32_t SeatWord(const std::string& body, size_t k)
{
    int32_t w = 0;
    if (body.size() >= 4 * (k + 1))
        memcpy(&w, body.data() + 4 * k, 4);
    return w;
}

CMahjongClientTile* HandTile(CMahJongClient* game, int code)
{
    CMahjongClientPlayer* p = game->LocalPlayer();
    for (int i = 0; p && i < p->m_nHandCount; ++i)
        if (p->m_pHand[i] && p->m_pHand[i]->GetCode() == code)
            return ClientTile(p->m_pHand[i]);
    return NULL;
}

// 123 characters, 234 bamboo, 5 dots pair, 78 dots, three easts and a red dragon: ready on
// 6 or 9 dots once the red dragon goes.
const std::vector<int32_t> kReadyDeal = {0x001, 0x011, 0x021, 0x111, 0x121, 0x131, 0x241,
                                         0x242, 0x261, 0x271, 0x301, 0x302, 0x303, 0x401};

} // namespace

// ---- the list of wins let pass, by itself ---------------------------------------------------

TEST(PendingClaimList, ADiscardMarksTheLastEntryDoneOrEmptiesTheList)
{
    struct Case
    {
        std::vector<PassedWin> before;
        std::vector<int32_t> doneAfter; // done words after the discard; empty: list emptied
    } cases[] = {
        {{}, {}},
        {{{0x251, 8, 1, 0}}, {1}},
        {{{0x251, 8, 0, 1}}, {}},
        {{{0x251, 8, 0, 1}, {0x281, 4, 1, 0}}, {1, 1}},
        {{{0x251, 8, 1, 0}, {0x281, 4, 0, 1}}, {}},
    };
    for (const Case& c : cases)
    {
        CPendingClaimList list;
        for (const PassedWin& w : c.before)
            list.push_back(w);
        list.OnDiscard();
        ASSERT_EQ(c.doneAfter.size(), list.size()) << "entries before: " << c.before.size();
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_EQ(c.before[i].nCode, list[i].nCode);
            EXPECT_EQ(c.doneAfter[i], list[i].nFromOther);
        }
    }
}

TEST(PendingClaimList, HoldsAFaceWhateverTheCopy)
{
    CPendingClaimList list;
    EXPECT_FALSE(list.HoldsFace(0x251));
    list.push_back({0x251, 8, 0, 1});
    EXPECT_TRUE(list.HoldsFace(0x253));
    EXPECT_FALSE(list.HoldsFace(0x261));
    list.clear();
    EXPECT_FALSE(list.HoldsFace(0x251));
}

// ---- on the frame ---------------------------------------------------------------------------

TEST_F(DispatchFrameTest, SeatWindowEventsShowBalloonTextsAndSendMessages)
{
    SetUpTable();
    TakeSent();
    ISeatWndEvents* seat = frame;

    // A text for chair 2's balloon.
    SeatWndItem hello = Item(SEAT_ITEM_SHOW_TEXT, 2, "你好");
    EXPECT_EQ(1, seat->OnSeatWndEvent(SEAT_EVENT_BALLOON, 0, &hello));
    ASSERT_NE(nullptr, frame->m_pBalloon[2]);
    EXPECT_STREQ("你好", (const char*)frame->m_pBalloon[2]->GetText());
    EXPECT_TRUE(frame->m_pBalloon[2]->IsWindowVisible());
    SaveScreen("seat_event_balloon.png");

    // Without the show bit, for no chair or a chair beyond the table: nothing shown.
    LogCapture log;
    SeatWndItem quiet = Item(0, 1, "quiet");
    SeatWndItem nobody = Item(SEAT_ITEM_SHOW_TEXT, -1, "x");
    SeatWndItem beyond = Item(SEAT_ITEM_SHOW_TEXT, 4, "x");
    EXPECT_EQ(0, seat->OnSeatWndEvent(SEAT_EVENT_BALLOON, 0, &quiet));
    EXPECT_EQ(0, seat->OnSeatWndEvent(SEAT_EVENT_BALLOON, 0, &nobody));
    EXPECT_EQ(0, seat->OnSeatWndEvent(SEAT_EVENT_BALLOON, 0, &beyond));
    EXPECT_EQ(0, seat->OnSeatWndEvent(SEAT_EVENT_BALLOON, 0, NULL));
    EXPECT_TRUE(frame->m_pBalloon[1]->GetText().IsEmpty());
    EXPECT_TRUE(log.Contains("balloon for chair 4 refused"));

    // A text that fills its buffer ends inside it, on a whole character: 254 letters and
    // the lead byte of a double-byte character lose that byte.
    SeatWndItem full;
    memset(&full, 'a', sizeof full);
    full.flags = SEAT_ITEM_SHOW_TEXT;
    full.chair = 3;
    full.text[254] = (char)0xC4;
    full.text[255] = (char)0xE3;
    EXPECT_EQ(1, seat->OnSeatWndEvent(SEAT_EVENT_BALLOON, 0, &full));
    EXPECT_EQ(std::string(254, 'a'), (const char*)frame->m_pBalloon[3]->GetText());

    // A message goes out through the send path as it is.
    int32_t resync[5] = {0xB090, 12, 0, 0, 0};
    EXPECT_EQ(1, seat->OnSeatWndEvent(SEAT_EVENT_SEND, 0, resync));
    // One whose length lies goes nowhere.
    int32_t lying[5] = {0xB090, (int32_t)0xFFFFFFF0, 0, 0, 0};
    EXPECT_EQ(0, seat->OnSeatWndEvent(SEAT_EVENT_SEND, 0, lying));
    // Other codes only come back.
    for (int code : {0, 3, -1, 99})
        EXPECT_EQ(code, seat->OnSeatWndEvent(code, 0, resync));
    std::vector<WireMsg> sent = TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0xB090u, sent[0].id);
    EXPECT_EQ(std::string(12, '\0'), sent[0].body);

    // An onlooker's table lets only the seat request through.
    GetMahJongApp()->m_bLookOn = TRUE;
    int32_t seatRequest[5] = {0x1AB, 12, 0, 1, 1};
    EXPECT_EQ(0, seat->OnSeatWndEvent(SEAT_EVENT_SEND, 0, resync));
    EXPECT_EQ(1, seat->OnSeatWndEvent(SEAT_EVENT_SEND, 0, seatRequest));
    std::vector<DWORD> ids = TakeSentIds();
    EXPECT_EQ(std::vector<DWORD>({0x1ABu}), ids);
}

TEST_F(DispatchFrameTest, WinsLetPassBarTheirFaceUntilTheNextDiscardAndTheWinCommandClaims)
{
    SetUpTable();
    StartHand(kReadyDeal);
    CMahJongClient* game = frame->GetMahJongObj();
    ASSERT_NE(nullptr, game);
    TakeSent();

    // My turn, with a self-drawn win on 6 dots let pass: discarding marks it done.
    game->m_PassedWins.push_back({0x251, 8, 1, 0});
    Dispatch(Msg(0xB014, {0, 3, 0x20}));
    frame->DiscardTile(HandTile(game, 0x401));
    ASSERT_EQ(1u, game->m_PassedWins.size());
    EXPECT_EQ(1, game->m_PassedWins[0].nFromOther);
    std::vector<WireMsg> sent = TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0xB016u, sent[0].id);
    EXPECT_EQ(0x401, SeatWord(sent[0].body, 3));
    Dispatch(Msg(0xB016, {0, 3, 0, 0x401}));
    RunAnimations();

    // Chair 1 discards another 6 dots: that face is barred, so the request is passed.
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    Dispatch(Msg(0xB016, {1, 4, 0, 0x252}));
    Dispatch(Msg(0xB014, {0, 4, 0x11})); // may win on the discard
    RunAnimations();
    sent = TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x8000B014u, sent[0].id);
    EXPECT_FALSE(frame->m_buttons[2].IsWindowVisible()) << "no win offered";

    // My next discard empties the list (its last entry was done).
    Dispatch(Msg(0xB017, {0, 0, 1, 0, 0x311}));
    Dispatch(Msg(0xB014, {0, 5, 0x20}));
    frame->DiscardTile(HandTile(game, 0x311));
    EXPECT_TRUE(game->m_PassedWins.empty());
    Dispatch(Msg(0xB016, {0, 5, 0, 0x311}));
    RunAnimations();
    TakeSent();

    // Now 6 dots from chair 1 is offered, and the win command claims it.
    Dispatch(Msg(0xB017, {1, 0, 1, 0, 0}));
    Dispatch(Msg(0xB016, {1, 6, 0, 0x253}));
    Dispatch(Msg(0xB014, {0, 6, 0x11}));
    RunAnimations();
    EXPECT_TRUE(frame->m_buttons[2].IsWindowVisible()) << "the win offered";
    EXPECT_EQ(1u, game->m_PassedWins.size()) << "the offered win is kept";
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(FRAME_BUTTON_FIRST_ID + 2, BN_CLICKED), 0);
    sent = TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0xB01Cu, sent[0].id);
    EXPECT_EQ(0, SeatWord(sent[0].body, 0));
    EXPECT_EQ(6, SeatWord(sent[0].body, 1));
    EXPECT_EQ(1, SeatWord(sent[0].body, 2)) << "the tile came from chair 1";
    EXPECT_EQ(0x253, SeatWord(sent[0].body, 3));
    EXPECT_NE(-1, SeatWord(sent[0].body, 4)) << "the hand wins";
}

TEST_F(DispatchFrameTest, CommandMinus100RefreshesTheChatListAndIsNoOtherCommand)
{
    // The chat control's stand-in, registered from beside the test program; its calls are
    // read from its own log.
    char dir[MAX_PATH];
    GetModuleDir(dir);
    HMODULE chat = LoadLibraryA((std::string(dir) + "\\VODuvaRa.dll").c_str());
    ASSERT_NE((HMODULE)NULL, chat);
    typedef HRESULT(STDAPICALLTYPE * RegisterFn)();
    typedef int (*LogFn)(char*, int);
    typedef void (*ClearFn)();
    RegisterFn reg = reinterpret_cast<RegisterFn>(GetProcAddress(chat, "DllRegisterServer"));
    LogFn calls = reinterpret_cast<LogFn>(GetProcAddress(chat, "StandInCallLog"));
    ClearFn clear = reinterpret_cast<ClearFn>(GetProcAddress(chat, "StandInClearLog"));
    ASSERT_TRUE(reg && calls && clear && SUCCEEDED(reg()));
    SetUpTable();
    TakeSent();
    if (!::IsWindow(frame->m_chat.m_hWnd))
    {
        ASSERT_TRUE(frame->m_chat.Create(NULL, "chat", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200),
                                         frame, FRAME_CHAT_ID));
    }
    // The chat calls of the list's refresh, each as far as its first argument.
    auto refreshes = [&]
    {
        const int n = calls(NULL, 0);
        std::string all(static_cast<size_t>(n) + 1, '\0');
        calls(&all[0], n + 1);
        all.resize(static_cast<size_t>(n));
        std::vector<std::string> out;
        for (size_t start = 0; start < all.size();)
        {
            size_t end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            const std::string line = all.substr(start, end - start);
            if (line.rfind("call 64(", 0) == 0 || line.rfind("call 66(", 0) == 0)
                out.push_back(line.substr(0, line.find(',')));
            start = end + 1;
        }
        return out;
    };

    // The whole word -100: the scores, then the names, of the four players.
    clear();
    EXPECT_TRUE(frame->OnCommand((WPARAM)(INT_PTR)-100, 0));
    const std::vector<std::string> expected = {
        "call 66(\"east\"", "call 66(\"south\"", "call 66(\"west\"", "call 66(\"north\"",
        "call 64(\"east\"", "call 64(\"south\"", "call 64(\"west\"", "call 64(\"north\""};
    EXPECT_EQ(expected, refreshes());

    // A balance change (0x23E: the name, the new balance at body dword 5) shows in the list.
    clear();
    std::string body(24, '\0');
    body.replace(0, 4, "west");
    const int32_t balance = 4321;
    body.replace(20, 4, reinterpret_cast<const char*>(&balance), 4);
    Dispatch(MsgBytes(0x23E, body));
    {
        const int n = calls(NULL, 0);
        std::string all(static_cast<size_t>(n) + 1, '\0');
        calls(&all[0], n + 1);
        EXPECT_NE(std::string::npos, all.find("call 66(\"west\", 4321)")) << all;
    }

    // An id of 0xFF9C with a notification code is another command: no refresh.
    clear();
    frame->OnCommand(MAKEWPARAM(0xFF9C, 1), 0);
    EXPECT_TRUE(refreshes().empty());
    EXPECT_TRUE(TakeSentIds().empty());
}

namespace
{
// The chat control's stand-in, registered from beside the test program, with its call log.
struct ChatStandIn
{
    typedef int (*LogFn)(char*, int);
    typedef void (*ClearFn)();
    LogFn calls = nullptr;
    ClearFn clear = nullptr;
    bool Load()
    {
        char dir[MAX_PATH];
        GetModuleDir(dir);
        HMODULE chat = LoadLibraryA((std::string(dir) + "\\VODuvaRa.dll").c_str());
        if (!chat)
            return false;
        typedef HRESULT(STDAPICALLTYPE * RegisterFn)();
        RegisterFn reg = reinterpret_cast<RegisterFn>(GetProcAddress(chat, "DllRegisterServer"));
        calls = reinterpret_cast<LogFn>(GetProcAddress(chat, "StandInCallLog"));
        clear = reinterpret_cast<ClearFn>(GetProcAddress(chat, "StandInClearLog"));
        return reg && calls && clear && SUCCEEDED(reg());
    }
    std::string Log() const
    {
        const int n = calls(NULL, 0);
        std::string all(static_cast<size_t>(n) + 1, '\0');
        calls(&all[0], n + 1);
        all.resize(static_cast<size_t>(n));
        return all;
    }
};

BOOL CALLBACK FindChatInput(HWND child, LPARAM found)
{
    char cls[16] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0)
    {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}
} // namespace

// The table set-up runs again (0xB021 sub-code 16 a second time): the chat control is made
// anew and must still hand the lines a player types to the table.
TEST_F(DispatchFrameTest, ChatStillWorksAfterASecondTableSetUp)
{
    ChatStandIn chat;
    ASSERT_TRUE(chat.Load());
    SetUpTable();
    Dispatch(Msg(0xB021, {16}));
    ASSERT_TRUE(::IsWindow(frame->m_chat.m_hWnd));
    HWND input = NULL;
    EnumChildWindows(frame->m_chat.m_hWnd, FindChatInput, reinterpret_cast<LPARAM>(&input));
    ASSERT_NE((HWND)NULL, input);
    chat.clear();
    // The player types a line and presses Enter.
    SetWindowTextA(input, "hello table");
    PostMessageA(input, WM_CHAR, VK_RETURN, 1);
    EXPECT_TRUE(PumpUntil([&] { return chat.Log().find("sent(") != std::string::npos; }));
    EXPECT_TRUE(PumpUntil([&] { return chat.Log().find("call 77(\"hello table\")") !=
                                       std::string::npos; }))
        << chat.Log();
}

// A hand's result refreshes the numbers in the chat control's player list.
TEST_F(DispatchFrameTest, HandResultRefreshesTheChatList)
{
    ChatStandIn chat;
    ASSERT_TRUE(chat.Load());
    SetUpTable();
    ASSERT_TRUE(::IsWindow(frame->m_chat.m_hWnd));
    chat.clear();
    const std::string drawn = std::string("\x01\0\0\0", 4) + std::string(20, '\0');
    Dispatch(MsgBytes(0xB008, drawn));
    const std::string log = chat.Log();
    for (const char* name : {"east", "south", "west", "north"})
        EXPECT_NE(std::string::npos, log.find(std::string("call 66(\"") + name + "\"")) << log;
}

// The seat painter runs on the animation thread while it holds the table lock; the avatar
// control belongs to the GUI thread. The painter copies the portrait the GUI thread made and
// never calls the control: the control's calls all come from the GUI thread.
TEST_F(DispatchFrameTest, SeatPortraitsComeFromTheGuiThreadsPicture)
{
    SetUpTable();
    HMODULE avatar = GetModuleHandleA("HMAvatar.ocx");
    ASSERT_NE((HMODULE)NULL, avatar);
    ChatStandIn control; // the same two log entry points
    control.calls = reinterpret_cast<ChatStandIn::LogFn>(GetProcAddress(avatar, "StandInCallLog"));
    control.clear = reinterpret_cast<ChatStandIn::ClearFn>(GetProcAddress(avatar, "StandInClearLog"));
    ASSERT_TRUE(control.calls && control.clear);
    const int w = 71, h = 96;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    ASSERT_TRUE(dib && bits);
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, dib);
    // The seat painter's call, on a thread of its own under the table lock.
    auto paint = [&]
    {
        memset(bits, 0, (size_t)w * h * 4);
        BOOL drawn = FALSE;
        std::thread painter(
            [&]
            {
                CAnimTableLock hold(&frame->m_tableView);
                drawn = frame->DrawSeatAvatar(1, dc, 0, 0, w, h);
            });
        painter.join();
        return drawn;
    };
    control.clear();
    paint();
    EXPECT_EQ(std::string::npos, control.Log().find("call 23(")) << control.Log();
    // The GUI thread makes the picture when its messages run.
    EXPECT_TRUE(PumpUntil([&] { return control.Log().find("call 23(") != std::string::npos; }));
    control.clear();
    EXPECT_TRUE(paint());
    EXPECT_EQ(std::string::npos, control.Log().find("call 23(")) << control.Log();
    // The portrait is there: the stand-in's figure fills the seat's picture.
    const uint32_t centre = static_cast<const uint32_t*>(bits)[(h / 2) * w + w / 2] & 0xFFFFFF;
    EXPECT_NE(0u, centre);
    EXPECT_NE(0xFF00FFu, centre);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(DispatchFrameTest, ResultWindowRelaysAResultActionToTheSocket)
{
    SetUpTable();
    TakeSent();
    ASSERT_NE(nullptr, frame->m_pResultWnd);
    CResultWnd* result = frame->m_pResultWnd;
    EXPECT_EQ(1, result->SendMessage(WM_RESULT_SOCKET_RELAY, 2, 77));
    EXPECT_EQ(1, result->SendMessage(WM_RESULT_SOCKET_RELAY, 4, 0xFFFFFFFFu));
    // A kind outside 1-4 goes as it stands: no action flag set.
    EXPECT_EQ(1, result->SendMessage(WM_RESULT_SOCKET_RELAY, 5, 1));
    std::vector<WireMsg> sent = TakeSent();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(0x174u, sent[0].id);
    const int32_t kind2[7] = {77, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::string((const char*)kind2, 28), sent[0].body);
    const int32_t kind4[7] = {-1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::string((const char*)kind4, 28), sent[1].body);
    const int32_t kind5[7] = {1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::string((const char*)kind5, 28), sent[2].body);

    // A closed socket sends nothing.
    GetMahJongApp()->m_socket.Close();
    EXPECT_EQ(0, result->SendMessage(WM_RESULT_SOCKET_RELAY, 1, 5));
}
