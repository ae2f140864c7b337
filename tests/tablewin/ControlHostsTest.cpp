// The hosts of the platform's chat, avatar and advertising controls, against the stand-ins:
// the calls each operation makes, the version gates read from the shared folder, the
// avatar's painting into a given DC, and every host's creation failure.
#include <winsock2.h>

#include "afxwin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "StandIns.h"
#include "support/ListLook.h"
#include "support/LogCapture.h"
#include "support/ScreenLook.h"
#include "windows/HMAdCtrl.h"
#include "windows/HMAvatarHost.h"
#include "windows/VODuvaRa.h"

using namespace tablewin;

namespace
{

class CParentWnd : public CWnd
{
public:
    BOOL CreateParent()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 400, 300, NULL, NULL);
    }
};

typedef std::vector<std::string> Lines;

// ---- chat ---------------------------------------------------------------------------------

// The frame's use of the chat control, in its order: after creation, the launch record's
// set-up, then the notify window.
void DriveChatLikeTheFrame(CVODuvaRa& chat, HWND frame)
{
    chat.Method54();
    chat.Method50(300);
    chat.Method70(FALSE);
    chat.Method41();
    chat.Method87(TRUE);
    chat.Method57(TRUE);
    chat.SetProperty18("chat.example.test");
    chat.SetProperty19(6112);
    chat.Method35();
    chat.Method49(29925, 29926);
    chat.Method47(1, 2, "east", "nick", "room", 3, 4);
    chat.SetNotifyWindow(static_cast<long>(reinterpret_cast<LONG_PTR>(frame)), 0x4BD, 0x4BC);
}

const Lines kChatOrderNew = {"call 54", "call 50", "call 70", "call 41", "call 87", "call 57",
                             "put 18",  "put 19",  "call 35", "call 49", "call 47", "call 76"};

class ChatHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Chat().Registered());
        Chat().Clear();
        ASSERT_TRUE(parent.CreateParent());
    }
    void TearDown() override { parent.DestroyWindow(); }
    CParentWnd parent;
};

TEST_F(ChatHost, DrivesTheControlInTheFramesOrderWithTheGateOpenForANewControl)
{
    SharedFolder shared;
    ASSERT_TRUE(shared.Put("VODuvaRa.dll", "VODuvaRa.dll"));
    CVODuvaRa chat;
    EXPECT_STREQ("2.8.4.1", chat.GetControlVersion().GetVersionText());
    ASSERT_TRUE(
        chat.Create(NULL, "chat", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &parent, 29741));
    EXPECT_EQ(29741, chat.GetDlgCtrlID());
    DriveChatLikeTheFrame(chat, parent.m_hWnd);
    EXPECT_EQ(kChatOrderNew, Chat().Ids());
    Lines lines = Chat().Lines();
    EXPECT_EQ("call 50(300)", lines[1]);
    EXPECT_EQ("call 87(1)", lines[4]);
    EXPECT_EQ("put 18(\"chat.example.test\")", lines[6]);
    EXPECT_EQ("call 47(1, 2, \"east\", \"nick\", \"room\", 3, 4)", lines[10]);
    EXPECT_EQ("call 76(window, 0x4BD, 0x4BC)", lines[11]);
}

TEST_F(ChatHost, AnOldOrMissingControlFileClosesTheVersionGate)
{
    Lines withoutGate = kChatOrderNew;
    withoutGate.erase(withoutGate.begin() + 4);
    struct Case
    {
        const char* source; // NULL: no control file in the shared folder
        const char* version;
    } cases[] = {{"platform_old\\VODuvaRa.dll", "2.5.1.30"}, {NULL, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source ? c.source : "missing");
        Chat().Clear();
        SharedFolder shared;
        if (c.source)
            ASSERT_TRUE(shared.Put(c.source, "VODuvaRa.dll"));
        CVODuvaRa chat;
        EXPECT_STREQ(c.version, chat.GetControlVersion().GetVersionText());
        ASSERT_TRUE(chat.Create(NULL, "chat", WS_CHILD, CRect(0, 0, 200, 150), &parent, 29741));
        DriveChatLikeTheFrame(chat, parent.m_hWnd);
        EXPECT_EQ(withoutGate, Chat().Ids());
        chat.DestroyWindow();
    }
}

TEST_F(ChatHost, ResultsComeFromTheControl)
{
    CVODuvaRa chat;
    ASSERT_TRUE(chat.Create(NULL, "chat", WS_CHILD, CRect(0, 0, 200, 150), &parent, 29741));
    EXPECT_TRUE(chat.Method35());
    Chat().SetResult(56, 0);
    EXPECT_FALSE(chat.Method56());
    Chat().SetResult(56, 1);
    EXPECT_TRUE(chat.Method56());
    EXPECT_EQ(0, chat.Method64("east", 5));
    EXPECT_EQ(1, chat.Method64("west", 6));
    EXPECT_EQ(1, chat.Method66("west", 9));
    EXPECT_EQ(-1, chat.Method66("nobody", 9));
    HWND list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(chat.GetListWnd()));
    char number[16] = "";
    LVITEMA item = {};
    item.iSubItem = 3;
    item.pszText = number;
    item.cchTextMax = sizeof(number);
    ::SendMessage(list, LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ("9", number);
    const char* line = "[east]: hello";
    chat.Method77(reinterpret_cast<long*>(const_cast<char*>(line)));
    chat.AddText(4, "my line");
    chat.Method75("system line");
    Lines lines = Chat().Lines();
    EXPECT_EQ("call 77(\"[east]: hello\")", lines[lines.size() - 3]);
    EXPECT_EQ("call 52(4, \"my line\")", lines[lines.size() - 2]);
    EXPECT_EQ("call 75(\"system line\")", lines.back());
}

// The table makes its chat control again when its skin changes: Create calls nothing on the new
// control, so the frame's Method54 is its first call; once the frame has set it up, the user
// list gets every row back, each column's text included, and the control knows each user again
// (its name entry).
TEST_F(ChatHost, TheUserListKeepsEveryRowWhenTheControlIsMadeAgain)
{
    CVODuvaRa chat;
    ASSERT_TRUE(chat.Create(NULL, "chat", WS_CHILD, CRect(0, 0, 200, 150), &parent, 29741));
    const char* names[4] = {"player", "bot1", "bot2", "bot3"};
    for (int i = 0; i < 4; ++i)
        chat.Method64(names[i], 100 + i);
    HWND list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(chat.GetListWnd()));
    auto cell = [](HWND l, int row, int column)
    {
        char text[64] = "";
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        ::SendMessageA(l, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        return std::string(text);
    };
    // What the platform's server says of a user: nick and state.
    LVITEMA nick = {};
    nick.iSubItem = 1;
    nick.pszText = const_cast<char*>("东风");
    ::SendMessageA(list, LVM_SETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&nick));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(chat.DestroyWindow());
        Chat().Clear();
        ASSERT_TRUE(
            chat.Create(NULL, "chat", WS_CHILD, CRect(0, 0, 200, 150), &parent, 29741));
        EXPECT_TRUE(Chat().Ids().empty());
        chat.Method54();
        EXPECT_EQ(Lines{"call 54"}, Chat().Ids());
        chat.RestoreUserRows();
        list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(chat.GetListWnd()));
        ASSERT_EQ(4, (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(names[i], cell(list, i, 0));
            EXPECT_EQ(std::to_string(100 + i), cell(list, i, 3));
        }
        EXPECT_EQ("东风", cell(list, 2, 1));
        const Lines ids = Chat().Ids();
        EXPECT_EQ(4, std::count(ids.begin(), ids.end(), std::string("call 64")));
    }
    chat.DestroyWindow();
}

// ---- the chat service ---------------------------------------------------------------------

// A chat service on 127.0.0.1: the first connection gets the script's bytes, then stays open
// until the service goes, or until Reset() ends it with a reset: the next connection then gets
// the second script's bytes and stays open.
class FakeChatService
{
public:
    explicit FakeChatService(const std::string& script, const std::string& again = "")
        : m_script(script), m_again(again)
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof(a);
        if (bind(m_listen, (sockaddr*)&a, sizeof(a)) != 0 || listen(m_listen, 4) != 0 ||
            getsockname(m_listen, (sockaddr*)&a, &size) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread(
            [this]
            {
                SOCKET s = accept(m_listen, NULL, NULL);
                if (s == INVALID_SOCKET)
                    return;
                m_connected = true;
                send(s, m_script.data(), (int)m_script.size(), 0);
                while (!m_stop && !m_reset)
                    Sleep(20);
                if (m_reset)
                {
                    linger hard = {1, 0};
                    setsockopt(s, SOL_SOCKET, SO_LINGER, (const char*)&hard, sizeof(hard));
                    closesocket(s);
                    s = accept(m_listen, NULL, NULL);
                    if (s == INVALID_SOCKET)
                        return;
                    send(s, m_again.data(), (int)m_again.size(), 0);
                    while (!m_stop)
                        Sleep(20);
                }
                closesocket(s);
            });
    }
    void Reset() { m_reset = true; }
    ~FakeChatService()
    {
        m_stop = true;
        closesocket(m_listen); // ends an accept still waiting
        if (m_thread.joinable())
            m_thread.join();
        WSACleanup();
    }
    unsigned short Port() const { return m_port; }
    bool Connected() const { return m_connected; }

private:
    std::string m_script, m_again;
    SOCKET m_listen = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_connected{false}, m_reset{false};
};

// A port on 127.0.0.1 where nothing listens.
unsigned short ClosedPort()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(a);
    bind(s, (sockaddr*)&a, sizeof(a));
    getsockname(s, (sockaddr*)&a, &size);
    closesocket(s);
    WSACleanup();
    return ntohs(a.sin_port);
}

// Runs the thread's messages until the condition holds or the time is up.
template <class F> bool PumpUntil(F done, DWORD ms = 20000)
{
    const DWORD start = ::GetTickCount();
    while (!done())
    {
        if (::GetTickCount() - start > ms)
            return false;
        Pump();
        ::Sleep(10);
    }
    return true;
}

std::string Cell(HWND list, int row, int column)
{
    char text[128] = "";
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    ::SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// Every row of the user list, its columns joined by '|'.
std::vector<std::string> Rows(HWND list)
{
    std::vector<std::string> out;
    const int n = (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (int row = 0; row < n; ++row)
        out.push_back(Cell(list, row, 0) + "|" + Cell(list, row, 1) + "|" + Cell(list, row, 2) +
                      "|" + Cell(list, row, 3));
    return out;
}

class ChatService : public ChatHost
{
protected:
    // The control with the table's four players listed, connected to the chat service at port.
    void Connect(unsigned short port)
    {
        ASSERT_TRUE(
            chat.Create(NULL, "chat", WS_CHILD, CRect(0, 0, 400, 150), &parent, 29741));
        const char* names[4] = {"player", "bot1", "bot2", "bot3"};
        for (int i = 0; i < 4; ++i)
            chat.Method64(names[i], 1000 + i);
        chat.SetProperty18("127.0.0.1");
        chat.SetProperty19((short)port);
        EXPECT_TRUE(chat.Method35());
        list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(chat.GetListWnd()));
        ASSERT_TRUE(::IsWindow(list));
    }
    void TearDown() override
    {
        if (chat.m_hWnd)
            chat.DestroyWindow();
        ChatHost::TearDown();
    }
    CVODuvaRa chat;
    HWND list = NULL;
};

// What the chat service says of each user fills the 昵称 and 状态 columns of the user's row: at
// once for a listed user (the name matched without regard to case), when the row is made for a
// user not listed yet; a later word of the service takes the place of the earlier. The columns
// stay through the control's making again (the table's re-skin).
TEST_F(ChatService, FillsTheNicknameAndStateOfEachUsersRow)
{
    FakeChatService service("USER\tplayer\tplayer\t游戏中\n"
                            "USER\tBOT1\t清风\t游戏中\r\n"
                            "USER\tlate\t迟到\t旁观\n"
                            "USER\tbot3\t竹影\t游戏中\n"
                            "USER\tbot3\t竹影\t离开\n");
    ASSERT_NE(0, service.Port());
    Connect(service.Port());
    const std::vector<std::string> filled = {"player|player|游戏中|1000", "bot1|清风|游戏中|1001",
                                             "bot2|||1002", "bot3|竹影|离开|1003"};
    EXPECT_TRUE(PumpUntil([&] { return Rows(list) == filled; })) << ::testing::PrintToString(Rows(list));
    EXPECT_EQ(4, chat.Method64("late", 7));
    EXPECT_EQ("late|迟到|旁观|7", Rows(list).back());
    chat.Method66("bot1", 2001);
    EXPECT_EQ("bot1|清风|游戏中|2001", Rows(list)[1]);

    ASSERT_TRUE(chat.DestroyWindow());
    ASSERT_TRUE(chat.Create(NULL, "chat", WS_CHILD, CRect(0, 0, 400, 150), &parent, 29741));
    chat.RestoreUserRows();
    list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(chat.GetListWnd()));
    const std::vector<std::string> kept = {"player|player|游戏中|1000", "bot1|清风|游戏中|2001",
                                           "bot2|||1002", "bot3|竹影|离开|1003",
                                           "late|迟到|旁观|7"};
    EXPECT_EQ(kept, Rows(list));
    for (const std::string& note : Chat().Notes())
        EXPECT_EQ(std::string::npos, note.find(":" + std::to_string(service.Port()))) << note;
}

// Whatever else the service sends changes nothing: lines too long (a whole one, and one of
// kilobytes), too few or too many fields, another kind of line, fields beyond their bounds or
// not GBK, an empty name, and hundreds of users nobody lists. Only the newest entries of
// unlisted users wait for their rows. The last line, a whole entry, still counts.
TEST_F(ChatService, WhatDoesNotFitChangesNothing)
{
    std::string script;
    script += "USER\tbot1\t" + std::string(200, 'A') + "\t游戏中\n";
    script += std::string(5000, 'X') + "USER\tbot1\tlong\tline\n";
    script += "USER\tbot1\t清风\n";
    script += "USER\tbot1\ta\tb\tc\n";
    script += "NICK\tbot1\ta\tb\n";
    script += "USER\t" + std::string(20, 'n') + "\ta\tb\n";
    script += "USER\tbot1\ta\t" + std::string(16, 's') + "\n";
    script += "USER\tbot1\t\xC7\tb\n";           // a lead byte without its trail
    script += "USER\tbot1\ta\x01" "b\tc\n";      // a control character
    script += "USER\t\tnobody\t游戏中\n";          // no name
    script += std::string("USER\tbot1\ta\0b\tc\n", 16); // a zero byte
    for (int i = 0; i < 300; ++i)
        script += "USER\tghost" + std::to_string(i) + "\tg\t离开\n";
    script += "USER\tbot2\t明月\t游戏中"; // no end: the connection ends it
    script += "\n";
    FakeChatService service(script);
    Connect(service.Port());
    EXPECT_TRUE(PumpUntil([&] { return Cell(list, 2, 1) == "明月"; }))
        << ::testing::PrintToString(Rows(list));
    const std::vector<std::string> rows = {"player|||1000", "bot1|||1001", "bot2|明月|游戏中|1002",
                                           "bot3|||1003"};
    EXPECT_EQ(rows, Rows(list));
    // Of the unlisted users, the newest wait for their rows; the oldest were let go.
    chat.Method64("ghost0", 1);
    chat.Method64("ghost299", 2);
    EXPECT_EQ("ghost0|||1", Rows(list)[4]);
    EXPECT_EQ("ghost299|g|离开|2", Rows(list)[5]);
}

// A service that cannot be reached leaves the list as it is, with one note in the call log;
// Method35 answers at once either way.
TEST_F(ChatService, AServiceThatCannotBeReachedLeavesTheListAsItIs)
{
    const unsigned short port = ClosedPort();
    Connect(port);
    const std::string note =
        "note chat service: no connection to 127.0.0.1:" + std::to_string(port);
    auto notes = [&]
    {
        const std::vector<std::string> all = Chat().Notes();
        return (int)std::count(all.begin(), all.end(), note);
    };
    EXPECT_TRUE(PumpUntil([&] { return notes() > 0; })) << ::testing::PrintToString(Chat().Notes());
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(1, notes());
    const std::vector<std::string> rows = {"player|||1000", "bot1|||1001", "bot2|||1002",
                                           "bot3|||1003"};
    EXPECT_EQ(rows, Rows(list));
}

// A service that ends the connection with a reset is connected to again: what it tells then
// takes the place of what it told before.
TEST_F(ChatService, AConnectionTheServiceResetsIsMadeAgain)
{
    FakeChatService service("USER\tbot1\t清风\t游戏中\n", "USER\tbot1\t清风\t离开\n");
    Connect(service.Port());
    ASSERT_TRUE(PumpUntil([&] { return Cell(list, 1, 2) == "游戏中"; }))
        << ::testing::PrintToString(Rows(list));
    service.Reset();
    EXPECT_TRUE(PumpUntil([&] { return Cell(list, 1, 2) == "离开"; }))
        << ::testing::PrintToString(Rows(list));
}

// The table's animation thread has the table's window paint each frame at once
// (UpdateWindow): a list waiting for its paint (just moved, or resized with the table) then
// paints for that thread. On the screen it shows every column of every row as it does when it
// paints for its own thread.
TEST_F(ChatService, AListPaintedForAnotherThreadShowsEveryColumn)
{
    FakeChatService service("USER\tplayer\tplayer\t游戏中\n"
                            "USER\tbot1\t清风\t游戏中\n"
                            "USER\tbot2\t明月\t离开\n"
                            "USER\tbot3\t竹影\t游戏中\n");
    Connect(service.Port());
    // The table's pane: wide and low, the user list at its right.
    parent.SetWindowPos(&CWnd::wndTopMost, 60, 60, 800, 100, SWP_SHOWWINDOW);
    chat.SetWindowPos(NULL, 0, 0, 800, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_TRUE(PumpUntil([&] { return Cell(list, 3, 2) == "游戏中"; }))
        << ::testing::PrintToString(Rows(list));
    const std::vector<std::vector<std::string>> rows = {{"player", "player", "游戏中", "1000"},
                                                        {"bot1", "清风", "游戏中", "1001"},
                                                        {"bot2", "明月", "离开", "1002"},
                                                        {"bot3", "竹影", "游戏中", "1003"}};
    for (bool ownThread : {true, false})
    {
        SCOPED_TRACE(ownThread ? "painted for its own thread" : "painted for another thread");
        ::InvalidateRect(list, NULL, TRUE);
        std::atomic<bool> painted{false};
        std::thread painter;
        if (ownThread)
        {
            parent.UpdateWindow();
            painted = true;
        }
        else
        {
            painter = std::thread(
                [&]
                {
                    ::UpdateWindow(parent.m_hWnd);
                    painted = true;
                });
            // This thread busy, as the table's is with a message of its own: it takes only
            // the messages another thread sends.
            const DWORD start = ::GetTickCount();
            while (!painted && ::GetTickCount() - start < 20000)
            {
                MSG msg;
                ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
                ::Sleep(1);
            }
            painter.join();
        }
        EXPECT_TRUE(painted.load());
        PumpUntil([] { return false; }, 300); // the window's picture reaches the screen
        RECT waiting;
        EXPECT_FALSE(::GetUpdateRect(list, &waiting, FALSE)) << "the list painted again";
        EXPECT_EQ("", screenlook::ListReadsRows(list, rows));
    }
}

// The frame's side of a line the player sends: the chat control's "sent" notification goes
// to the server (kind 4) and then into the list like every chat line.
class CChatFrameWnd : public CWnd
{
public:
    CVODuvaRa* chat = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 0x4BD && chat && lParam)
        {
            const char* text = reinterpret_cast<const char*>(lParam);
            chat->AddText(4, text);
            chat->Method77(reinterpret_cast<long*>(const_cast<char*>(text)));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

std::vector<std::string> ListLines(HWND list)
{
    std::vector<std::string> out;
    int n = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
    {
        char text[512] = "";
        ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

TEST_F(ChatHost, TheListShowsEachLineOnceInItsColourWithoutItsMarkup)
{
    CChatFrameWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 700, 120,
                               300, 260, NULL, NULL));
    CVODuvaRa chat;
    frame.chat = &chat;
    ASSERT_TRUE(
        chat.Create(NULL, "chat", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 260), &frame, 29741));
    DriveChatLikeTheFrame(chat, frame.m_hWnd);
    // The user's identity record as the frame makes it: size, two fields of 20 bytes, the
    // user name and the second identity text.
    BYTE record[56] = {0};
    const DWORD words[4] = {56, 2, 20, 20};
    memcpy(record, words, sizeof words);
    memcpy(record + 16, "player", 6);
    memcpy(record + 36, "nick", 4);
    chat.Method47(static_cast<long>(reinterpret_cast<LONG_PTR>(record)), 56, "room", NULL, NULL,
                  0, 0);
    HWND list = ::FindWindowExA(chat.m_hWnd, NULL, "LISTBOX", NULL);
    HWND input = ::FindWindowExA(chat.m_hWnd, NULL, "EDIT", NULL);
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, input);

    // The screenshot's line as the frame formats a system line: size, colour (blue), bold.
    chat.Method75("\r\n<s=8,c=#00#00#FF,b>截图已存储到C:\\users\\me\\shot.bmp");
    // The player types a line and presses Enter.
    for (const char* c = "hello"; *c; ++c)
        ::SendMessageA(input, WM_CHAR, static_cast<WPARAM>(*c), 0);
    ::SendMessageA(input, WM_CHAR, VK_RETURN, 0);
    // Another player's line.
    const char* received = "[east]：hi";
    chat.Method77(reinterpret_cast<long*>(const_cast<char*>(received)));

    // The player's own line under the player's name, as another player's line comes.
    EXPECT_EQ((std::vector<std::string>{"截图已存储到C:\\users\\me\\shot.bmp",
                                        "[player]：hello", "[east]：hi"}),
              ListLines(list));
    for (const std::string& line : ListLines(list))
        EXPECT_EQ(std::string::npos, line.find_first_of("<>\r\n")) << line;

    // On the screen the system line is drawn in its own colour.
    screenlook::Shot shot = screenlook::TakeShot(list);
    ASSERT_FALSE(shot.Empty());
    EXPECT_GT(screenlook::CountColour(shot, RGB(0, 0, 255)), 10);
    screenlook::SaveShot(shot, BinDir() + "\\screens\\chat-lines.bmp");
    frame.DestroyWindow();
}

TEST_F(ChatHost, CreationFailureLeavesAHostThatCallsNothing)
{
    LogCapture log;
    CWnd noWindow;
    CVODuvaRa chat;
    EXPECT_FALSE(chat.Create(NULL, "chat", WS_CHILD, CRect(0, 0, 10, 10), &noWindow, 29741));
    EXPECT_TRUE(log.Contains("【CVODuvaRa::Create】"));
    DriveChatLikeTheFrame(chat, parent.m_hWnd);
    EXPECT_FALSE(chat.Method35());
    EXPECT_EQ(0, chat.GetListWnd());
    EXPECT_TRUE(Chat().Lines().empty());
}

// ---- avatar -------------------------------------------------------------------------------

class AvatarHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Avatar().Registered());
        Avatar().Clear();
        ASSERT_TRUE(parent.CreateParent());
    }
    void TearDown() override { parent.DestroyWindow(); }
    CParentWnd parent;
};

// A 64-byte user record: name, second name, then words that must not reach the control.
std::string UserRecord(const char* name)
{
    std::string record(64, '\0');
    memcpy(&record[0], name, strlen(name));
    memcpy(&record[20], "second", 6);
    record[40] = 7;
    return record;
}

TEST_F(AvatarHost, CreationPassesOnlyTheUserNameThenTheSettingsInOrder)
{
    CHMAvatarHost host;
    std::string record = UserRecord("player1");
    ASSERT_TRUE(host.Create(record.data(), 22032, &parent, 2, 0));
    EXPECT_EQ(0, CHMAvatarHost::s_nBorder);
    EXPECT_EQ(27002, host.GetDlgCtrlID());
    EXPECT_EQ(27022, host.GetControl().GetDlgCtrlID());
    EXPECT_EQ((Lines{"call 8(\"player1\", 116)", "call 20(1)", "call 12(1)", "call 1(null)",
                     "call 14(22032)"}),
              Avatar().Lines());

    // A resize places the control and clears its status mark.
    Avatar().Clear();
    host.MoveWindow(0, 0, 71, 96);
    EXPECT_EQ((Lines{"call 10(0, 0, 14, 14, null)"}), Avatar().Lines());
    CRect rc;
    host.GetControl().GetWindowRect(&rc);
    EXPECT_EQ(CSize(150, 190), rc.Size());
}

TEST_F(AvatarHost, PictureOffsetsFollowThePictureSize)
{
    CHMAvatarHost host;
    ASSERT_TRUE(host.Create("p", 20031, &parent, 0, 0));
    struct Case
    {
        int w, h;
        const char* call;
    } cases[] = {
        {0, 0, "call 23(dc, 5, 6, 39, 26, 71, 96, 0, 0)"},
        {150, 190, "call 23(dc, 5, 6, 0, 1, 150, 190, 0, 0)"},
        {150, 191, "call 23(dc, 5, 6, 0, 0, 150, 191, 0, 0)"},
        {150, 200, "call 23(dc, 5, 6, 0, 5, 150, 200, 0, 0)"},
        {150, 40, "call 23(dc, 5, 6, 0, 34, 150, 40, 0, 0)"},
        {150, 60, "call 23(dc, 5, 6, 0, 27, 150, 60, 0, 0)"},
        {150, 150, "call 23(dc, 5, 6, 0, 19, 150, 150, 0, 0)"},
    };
    CClientDC dc(&parent);
    for (const Case& c : cases)
    {
        Avatar().Clear();
        EXPECT_EQ(1, host.DrawAvatar(&dc, 5, 6, c.w, c.h));
        EXPECT_EQ(Lines{c.call}, Avatar().Lines()) << c.w << " x " << c.h;
    }
    // The control's place inside the frame window uses its own constants.
    struct Place
    {
        int w, h, x, y;
    } places[] = {{71, 96, -39, -10}, {150, 150, 0, -5}, {150, 190, 0, 0}, {150, 40, 0, -34}};
    for (const Place& p : places)
    {
        POINT at = CHMAvatarHost::ControlPosition(p.w, p.h);
        EXPECT_EQ(p.x, at.x) << p.w << " x " << p.h;
        EXPECT_EQ(p.y, at.y) << p.w << " x " << p.h;
    }
}

// The host's own sizes: each size index moves the host to its size (the fixed sizes plus twice
// the border, the first two and a custom size as given; -1 keeps the stored one); a new user's
// set-up repeats the creation's calls in their order.
TEST_F(AvatarHost, SizeIndexesAndASecondSetUp)
{
    CHMAvatarHost host;
    ASSERT_TRUE(host.Create("p", 20031, &parent, 0, 2));
    EXPECT_EQ(CSize(64, 88), CSize(host.GetSize()));
    struct Case
    {
        int index, w, h;
        CSize size;
    } cases[] = {{0, 33, 44, CSize(33, 44)},   {-1, 1, 1, CSize(33, 44)},
                 {1, 0, 0, CSize(54, 72)},     {2, 0, 0, CSize(71, 96)},
                 {3, 0, 0, CSize(64, 88)},     {7, 0, 0, CSize(104, 144)},
                 {11, 0, 0, CSize(144, 194)},  {12, 0, 0, CSize(154, 194)}};
    for (const Case& c : cases)
    {
        host.SetPosSize(5, 7, c.index, c.w, c.h);
        EXPECT_EQ(c.size, CSize(host.GetSize())) << c.index;
        CRect rc;
        host.GetWindowRect(&rc);
        parent.ScreenToClient(&rc);
        EXPECT_EQ(CRect(CPoint(5, 7), c.size), rc) << c.index;
    }
    Avatar().Clear();
    host.ReInit(UserRecord("next").data(), 22032);
    EXPECT_EQ((Lines{"call 8(\"next\", 116)", "call 20(1)", "call 12(1)", "call 1(null)",
                     "call 14(22032)"}),
              Avatar().Lines());
}

TEST_F(AvatarHost, PaintsTheFigureAtTheGivenPlaceOnly)
{
    CHMAvatarHost host;
    ASSERT_TRUE(host.Create(UserRecord("painter").data(), 22032, &parent, 1, 0));
    CClientDC screen(&parent);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 200, 200));
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 200, 200, RGB(255, 255, 255));
    host.DrawAvatar(&mem, 20, 30, 0, 0); // 71 x 96 from picture offset (39, 26)
    // The head's centre (75, 60) of the picture lands at (20 + 36, 30 + 34).
    EXPECT_EQ(RGB(250, 214, 170), mem.GetPixel(56, 64));
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(19, 64));  // left of the place
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(91, 64));  // right of its 71 pixels
    EXPECT_EQ(RGB(255, 255, 255), mem.GetPixel(56, 126)); // below its 96 pixels
    EXPECT_NE(RGB(255, 255, 255), mem.GetPixel(21, 31));  // the figure's background
    mem.SelectObject(old);
}

TEST_F(AvatarHost, CreationFailsWithoutAParentWindowOrWithoutTheControl)
{
    LogCapture log;
    CWnd noWindow;
    CHMAvatarHost orphan;
    EXPECT_FALSE(orphan.Create("p", 22032, &noWindow, 0, 0));
    EXPECT_EQ(nullptr, orphan.GetSafeHwnd());

    typedef HRESULT(STDAPICALLTYPE * RegFn)();
    RegFn unreg = reinterpret_cast<RegFn>(GetProcAddress(Avatar().Module(), "DllUnregisterServer"));
    RegFn reg = reinterpret_cast<RegFn>(GetProcAddress(Avatar().Module(), "DllRegisterServer"));
    ASSERT_TRUE(unreg && reg);
    unreg();
    CHMAvatarHost host;
    BOOL created = host.Create("p", 22032, &parent, 3, 0);
    reg();
    EXPECT_FALSE(created);
    EXPECT_EQ(nullptr, host.GetSafeHwnd()); // nothing left behind
    EXPECT_EQ(nullptr, ::GetWindow(parent.m_hWnd, GW_CHILD));
    EXPECT_TRUE(log.Contains("【CHMAvatarHost::Create】avatar control for chair 3 failed"));
    // Drawing with no control draws nothing and still answers 1.
    CClientDC dc(&parent);
    EXPECT_EQ(1, host.DrawAvatar(&dc, 0, 0, 10, 10));
    EXPECT_TRUE(Avatar().Lines().empty());
}

// ---- advertising ----------------------------------------------------------------------------

// An advertising record: header, the fixed fields, then the four texts.
std::string AdRecord(uint32_t slot, uint32_t id, const std::string (&texts)[4])
{
    std::string body(28, '\0');
    auto put = [&](size_t at, uint32_t v) { memcpy(&body[at], &v, 4); };
    put(0, slot);
    put(4, id);
    put(8, 0x00050006);
    put(12, 0x00020010);
    put(20, 0x01000080);
    for (int i = 0; i < 4; ++i)
    {
        body[24 + i] = static_cast<char>(texts[i].size());
        body += texts[i];
    }
    std::string msg(8, '\0');
    uint32_t id205 = 0x205, len = static_cast<uint32_t>(body.size());
    memcpy(&msg[0], &id205, 4);
    memcpy(&msg[4], &len, 4);
    return msg + body;
}

struct AdCase
{
    const char* what;
    uint32_t slot;
    std::string texts[4];
    const char* name;
    const char* second;
    std::string want[4]; // "$" stands for the shared folder
};

std::string Expand(const std::string& s, const std::string& folder)
{
    std::string out = s;
    size_t at = out.find('$');
    if (at != std::string::npos)
        out.replace(at, 1, folder);
    return out;
}

TEST(AdRequestTest, ResolvesPagesDefaultsAndNames)
{
    SharedFolder shared;
    ASSERT_TRUE(shared.Write("Advert\\7\\page.htm", "<html></html>"));
    const AdCase cases[] = {
        {"missing page with a query: the slot's default",
         1004,
         {"Missing.htm?a=1", "", "", ""},
         NULL,
         NULL,
         {"file://$\\warning60.htm", "", "", ""}},
        {"existing page: its address, query kept, looked up in lower case",
         1004,
         {"PAGE.htm?a=1&b=2", "", "Page.htm", ""},
         NULL,
         NULL,
         {"file://$\\Advert\\7\\page.htm?a=1&b=2", "", "file://$\\Advert\\7\\page.htm", ""}},
        {"web addresses stay as they are",
         5,
         {"", "HTTP://Example.test/X", "http://a.test/%1", "%2 text"},
         "win ner",
         "two",
         {"", "HTTP://Example.test/X", "http://a.test/win%20ner", "two text"}},
        {"one name only: nothing replaced",
         5,
         {"", "", "http://a.test/%1", "%2"},
         "n",
         NULL,
         {"", "", "http://a.test/%1", "%2"}},
        {"empty text 1 of slot 2: the default page",
         2,
         {"", "", "", ""},
         NULL,
         NULL,
         {"file://$\\gg.htm", "", "", ""}},
        {"names with folders or .. are refused",
         1006,
         {"..\\..\\evil.htm", "sub/page.htm", "c:page.htm", ""},
         NULL,
         NULL,
         {"file://$\\exitad.htm", "file://$\\exitad.htm", "file://$\\exitad.htm", ""}},
    };
    for (const AdCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string rec = AdRecord(c.slot, 7, c.texts);
        LogCapture log;
        AdRequest* req = BuildAdRequest(rec.data(), rec.size(), c.name, c.second, NULL);
        ASSERT_NE(nullptr, req);
        EXPECT_EQ(c.slot, req->slot);
        EXPECT_EQ(7u, req->id);
        EXPECT_EQ(5, req->value8Hi);
        EXPECT_EQ(6, req->value8Lo);
        EXPECT_EQ(2, req->showMode);
        EXPECT_EQ(16, req->seconds);
        EXPECT_EQ(256, req->width);
        EXPECT_EQ(128, req->height);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Expand(c.want[i], shared.Path()), req->text[i]) << "text " << i + 1;
        if (c.slot == 1006)
            EXPECT_TRUE(log.Contains("【BuildAdRequest】page name refused"));
        delete req;
    }
}

TEST(AdRequestTest, ShortOrLyingRecordsAreRefusedOrCut)
{
    SharedFolder shared;
    std::string texts[4] = {"", "", "http://x.test/", ""};
    std::string rec = AdRecord(5, 1, texts);
    EXPECT_EQ(nullptr, BuildAdRequest(NULL, 0, NULL, NULL, NULL));
    EXPECT_EQ(nullptr, BuildAdRequest(rec.data(), 30, NULL, NULL, NULL));
    // A text longer than the body is cut at the body's end; long texts stop at 255.
    std::string lying = rec;
    lying[8 + 26] = static_cast<char>(200);
    AdRequest* req = BuildAdRequest(lying.data(), lying.size(), NULL, NULL, NULL);
    ASSERT_NE(nullptr, req);
    EXPECT_STREQ("http://x.test/", req->text[2]);
    delete req;
    std::string many(300, 'a');
    std::string texts2[4] = {"", "", "http://" + many.substr(0, 240), ""};
    std::string rec2 = AdRecord(5, 1, texts2);
    req = BuildAdRequest(rec2.data(), rec2.size(), "%1%1%1", "x", NULL);
    ASSERT_NE(nullptr, req);
    EXPECT_EQ(247u, strlen(req->text[2]));
    delete req;
    // A replacement text stands in for a missing page.
    std::string texts3[4] = {"gone.htm", "", "", ""};
    std::string rec3 = AdRecord(1004, 1, texts3);
    req = BuildAdRequest(rec3.data(), rec3.size(), NULL, NULL, "");
    ASSERT_NE(nullptr, req);
    EXPECT_STREQ("", req->text[0]);
    delete req;
}

TEST(AdHostTest, UsableFromVersionTwoPointTwoAndShowsThePageFromAWorkerThread)
{
    ASSERT_TRUE(Advert().Registered());
    Advert().Clear();
    {
        SharedFolder none;
        CHMAdCtrl old;
        EXPECT_FALSE(old.IsUsable());
        EXPECT_TRUE(old.MayShow());
    }
    SharedFolder shared;
    ASSERT_TRUE(shared.Put("RIDaRido.rar", "RIDaRido.rar"));
    CHMAdCtrl ad;
    EXPECT_TRUE(ad.IsUsable());
    EXPECT_FALSE(ad.IsReady());

    // Without a control window the call reaches nothing.
    ad.Method9(0, "page.htm", "", "", 0, 0);
    EXPECT_TRUE(Advert().Lines().empty());

    CParentWnd parent;
    ASSERT_TRUE(parent.CreateParent());
    ASSERT_TRUE(ad.Create(NULL, "ad", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 60), &parent, 5));
    std::thread worker([&] { ad.Method9(0, "file://x\\Advert\\7\\page.htm", "", "", 0, 0); });
    worker.join();
    EXPECT_TRUE(Advert().Lines().empty()); // queued for the control's thread
    Pump();
    EXPECT_EQ((Lines{"call 9(0, \"file://x\\Advert\\7\\page.htm\", \"\", \"\", 0, 0)"}),
              Advert().Lines());
    parent.DestroyWindow();

    LogCapture log;
    CWnd noWindow;
    CHMAdCtrl failed;
    EXPECT_FALSE(failed.Create(NULL, "ad", WS_CHILD, CRect(0, 0, 10, 10), &noWindow, 5));
    EXPECT_TRUE(log.Contains("【CHMAdCtrl::Create】"));
}

// The host's routines that the table itself does not reach: navigation, a record shown on a
// host (or on the hosts of its slot) by its slot and show mode, and the exchange.
TEST(AdHostTest, NavigationRecordsOnHostsAndTheExchange)
{
    ASSERT_TRUE(Advert().Registered());
    SharedFolder shared;
    ASSERT_TRUE(shared.Put("RIDaRido.rar", "RIDaRido.rar"));
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateParent());
    CHMAdCtrl windowless;
    EXPECT_EQ(0, windowless.Exchange(NULL, 0, 1));
    CHMAdCtrl ad;
    ASSERT_TRUE(ad.IsUsable());
    ASSERT_TRUE(ad.Create(NULL, "ad", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 60), &parent, 5));
    Advert().Clear();

    EXPECT_EQ(0, ad.Navigate("", TRUE));
    EXPECT_TRUE(Advert().Lines().empty());
    const char* address = "http://ad.pexa.example/a.asp";
    EXPECT_EQ(1, ad.Navigate(address, TRUE));
    EXPECT_TRUE(ad.IsReady());
    // The address goes as its storage location.
    EXPECT_EQ((Lines{"call 13(1, 0, " + std::to_string((long)(DWORD)(ULONG_PTR)address) + ")",
                     "call 9(0, \"\", \"\", \"\", 0, 0)"}),
              Advert().Lines());

    // A small slot: its page, texts 1, 2 and 4 and the two halves of body word 2.
    Advert().Clear();
    std::string page[4] = {"http://ad.pexa.example/p.htm", "", "", ""};
    std::string small = AdRecord(1004, 7, page);
    CHMAdCtrl::ShowRequest(small.data(), small.size(), "east", "E", &ad);
    EXPECT_EQ((Lines{"call 9(7, \"http://ad.pexa.example/p.htm\", \"\", \"\", 6, 5)"}),
              Advert().Lines());
    // A large slot in show mode 2 with a size: the pop-up, its size and time.
    Advert().Clear();
    std::string popup[4] = {"", "", "http://ad.pexa.example/pop.htm", ""};
    std::string large = AdRecord(0x100001, 8, popup);
    CHMAdCtrl::ShowRequest(large.data(), large.size(), NULL, NULL, &ad);
    Lines lines = Advert().Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("call 11(8, \"http://ad.pexa.example/pop.htm\", 4, "));
    EXPECT_NE(std::string::npos, lines[0].find(", 256, 128, 16000, 2)"));
    CHMAdCtrl::ShowRequest(large.data(), large.size(), NULL, NULL, NULL); // no host: nothing
    EXPECT_EQ(1u, Advert().Lines().size());

    // The list: only hosts whose slot is the record's.
    CHMAdCtrl* hosts[] = {&ad};
    Advert().Clear();
    Advert().SetResult(2, 1003);
    CHMAdCtrl::ShowRequestOnList(hosts, 1, small.data(), small.size(), "east", "E");
    EXPECT_EQ((Lines{"call 2()"}), Advert().Lines());
    Advert().Clear();
    Advert().SetResult(2, 1004);
    CHMAdCtrl::ShowRequestOnList(hosts, 1, small.data(), small.size(), "east", "E");
    EXPECT_EQ(2u, Advert().Lines().size());
    Advert().SetResult(2, 0);

    // The exchange: the control's answer checks out, so the record's ninth word (the text
    // lengths: 28, 0, 0, 0) and the number follow.
    Advert().Clear();
    EXPECT_EQ(1, ad.Exchange(small.data(), small.size(), 42));
    lines = Advert().Lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(0u, lines[0].find("call 7("));
    EXPECT_EQ(0u, lines[1].find("call 8("));
    EXPECT_EQ("call 5(28)", lines[2]);
    EXPECT_EQ("call 3(42)", lines[3]);
    parent.DestroyWindow();
}

} // namespace
