// Login, leave and the platform messages the socket consumes, against the scripted server.
#include <winsock2.h>

#include "NetTestSupport.h"
#include "net/FrameworkHelpers.h"
#include "net/RegRead.h"
#include "net/LaunchInfo.h"

#include "core/text/OpenUrl.h"

#include <algorithm>

namespace
{

// Addresses that reach the opener, in order. The list outlives a test, so a test that reads it
// clears it first.
std::vector<std::string> g_openedUrls;
BOOL RecordUrl(HWND, const char* url)
{
    g_openedUrls.push_back(url);
    return TRUE;
}

// Builds the valid 14-argument launch that the login tests start from and then spoil or send. The
// seat is given one-based, so the default "1" is parsed to seat 0.
LaunchInfo LaunchFor(USHORT port, const char* seat = "1")
{
    // The port text needs a named string: argv keeps its c_str() pointer until the parse has run.
    std::string p = std::to_string(port);
    const char* argv[] = {"PEXA.exe",  seat,      "alice", "ident",     "ticket", "77",  "chan",
                          "127.0.0.1", p.c_str(), "long",  "chat.host", "5000",   "cid", "42"};
    LaunchInfo li;
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // record; a failed parse is reported here and the caller goes on.
    EXPECT_TRUE(ParseLaunchArgsFrom(14, (char**)argv, &li));
    return li;
}

// One user record as it stands in the login reply: 4 + 20 + 24 = 48 bytes. The words used in this
// file stay below 0x10000, which leaves the code page in the upper half 0, so the login does not
// convert the names.
std::string UserRecord(DWORD word, const std::string& name, const std::string& display)
{
    return U32(word) + Fixed(name, 20) + Fixed(display, 24);
}

} // namespace

TEST(LaunchRecord, ArgumentsFillTheRecordWithTheSeatZeroBased)
{
    // Element 0 is the program, 1 the seat, 2 the user name, 7 and 8 the server's host and port,
    // 13 the chat number. With 14 arguments the start-sound switch is absent and must come out as
    // 0.
    const char* argv14[] = {"PEXA.exe", "1",    "a-very-long-user-name-25ch",
                            "t3",       "t4",   "5",
                            "t6",       "host", "4000",
                            "t9",       "chat", "6000",
                            "cid",      "99"};
    LaunchInfo li;
    ASSERT_TRUE(ParseLaunchArgsFrom(14, (char**)argv14, &li));
    EXPECT_EQ(li.seat, 0u);
    EXPECT_STREQ(li.userName, "a-very-long-user-na"); // 19 characters kept
    EXPECT_EQ(li.serverPort, 4000);
    EXPECT_STREQ(li.serverHost, "host");
    EXPECT_EQ(li.chatIdNumber, 99u);
    EXPECT_EQ(li.noStartSound, 0u);

    // A fifteenth argument carries the start-sound switch. The seat "6" becomes 5.
    const char* argv15[] = {"PEXA.exe", "6",  "u",    "t3",   "t4",  "5",  "t6", "host",
                            "4000",     "t9", "chat", "6000", "cid", "99", "1"};
    ASSERT_TRUE(ParseLaunchArgsFrom(15, (char**)argv15, &li));
    EXPECT_EQ(li.seat, 5u);
    EXPECT_EQ(li.noStartSound, 1u);

    LaunchInfo untouched;
    // The pattern makes a write by a refused parse visible: the seat must still read 0xABABABAB
    // after the four refusals.
    memset(&untouched, 0xAB, sizeof(untouched));
    // The array holds 15 entries, so a count of 16 has to be refused by the count alone, before an
    // element 15 is read.
    for (int argc : {3, 12, 16})
        EXPECT_FALSE(ParseLaunchArgsFrom(argc, (char**)argv15, &untouched));
    // With two arguments the second names a shared-memory block. None of this name exists, so the
    // parse fails and leaves the record alone.
    const char* shm[] = {"PEXA.exe", "no-such-launch-block"};
    EXPECT_FALSE(ParseLaunchArgsFrom(2, (char**)shm, &untouched));
    EXPECT_EQ(untouched.seat, 0xABABABABu);
}

// A text longer than its field is cut on a character boundary: a double-byte character whose
// second byte does not fit is left out whole.
TEST(LaunchRecord, LongTextsAreCutBetweenCharacters)
{
    // "麻" is two bytes in the program's code page: ten of them are 20 bytes, one more than a
    // 20-byte field keeps; with an ASCII letter first the cut falls between characters.
    const std::string ten = "麻麻麻麻麻麻麻麻麻麻", odd = "a" + ten;
    // Guards the premise of the test: were the literal compiled in UTF-8, the ten characters would
    // take 30 bytes and the cuts below would fall elsewhere.
    ASSERT_EQ(20u, ten.size());
    const char* argv[] = {"PEXA.exe", "1",  ten.c_str(), odd.c_str(), "t4", "5", "t6", "host",
                          "4000",     "t9", "chat",      "6000",      "cid", "99"};
    LaunchInfo li;
    ASSERT_TRUE(ParseLaunchArgsFrom(14, (char**)argv, &li));
    // A 20-byte field keeps 19 bytes and the terminator. Nine characters take 18 bytes and the
    // tenth would need bytes 19 and 20, so it is dropped whole.
    EXPECT_EQ(ten.substr(0, 18), li.userName); // the 19th byte is a first half
    EXPECT_EQ(odd.substr(0, 19), li.text3);    // "a" and nine whole characters

    // The lobby's block: a field filled to its last byte ends at its last whole character.
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(LaunchInfo),
                                  "pexa-test-launch-dbcs");
    ASSERT_NE(h, (HANDLE)NULL);
    LaunchInfo* block = (LaunchInfo*)MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, sizeof(LaunchInfo));
    // Everything but the seat and two texts stays zero, the server port included. The parse still
    // accepts the block; it is the login that refuses such a record.
    memset(block, 0, sizeof(*block));
    block->seat = 1;
    // Exactly 20 bytes are copied, so the field has no terminator and the parse must make room for
    // one. In the second field "a", nine characters and one first half fill the 20 bytes, and the
    // cut leaves 19.
    memcpy(block->userName, ten.data(), 20);
    memcpy(block->text3, odd.data(), 20);
    const char* shm[] = {"PEXA.exe", "pexa-test-launch-dbcs"};
    ASSERT_TRUE(ParseLaunchArgsFrom(2, (char**)shm, &li));
    EXPECT_EQ(ten.substr(0, 18), li.userName);
    EXPECT_EQ(odd.substr(0, 19), li.text3);
    // The view and the handle are kept until here because a named mapping vanishes with its last
    // handle, and the parse opens it by name.
    UnmapViewOfFile(block);
    CloseHandle(h);
}

// The record from shared memory gets the same treatment as the one from arguments: one-based seat
// lowered by one, texts ended within their fields.
TEST(LaunchRecord, SharedMemoryBlockIsCopiedAndTheSeatMadeZeroBased)
{
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(LaunchInfo),
                                  "pexa-test-launch");
    ASSERT_NE(h, (HANDLE)NULL);
    LaunchInfo* block = (LaunchInfo*)MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, sizeof(LaunchInfo));
    memset(block, 'x', sizeof(*block)); // texts without terminators
    // The fill also covered the numbers, so the seat and port are set after it; otherwise the seat
    // would read 0x78787878.
    block->seat = 1;
    block->serverPort = 4321;
    const char* argv[] = {"PEXA.exe", "pexa-test-launch"};
    LaunchInfo li;
    ASSERT_TRUE(ParseLaunchArgsFrom(2, (char**)argv, &li));
    EXPECT_EQ(li.seat, 0u);
    EXPECT_EQ(li.serverPort, 4321);
    EXPECT_EQ(strlen(li.userName), 19u);
    UnmapViewOfFile(block);
    CloseHandle(h);
}

// Runs a whole login and a second request on the same connection, then compares the request byte
// for byte and the copied reply piece by piece.
TEST_F(NetTest, LoginSendsTheRequestBytesAndCopiesTheReply)
{
    std::string records = UserRecord(0x0001, "alice", "Alice") + UserRecord(0x0002, "bob", "Bob");
    // The reply is a 16-bit record count, a second 16-bit word, the records, and two blocks that
    // each follow their 32-bit length: 4 + 96 + 4 + 3 + 4 + 2 = 113 bytes.
    std::string reply = U16(2) + U16(9) + records + U32(3) + "abc" + U32(2) + "xy";
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Expect(0x200);
            c.Send(0x80000200, reply, 1);
            c.Expect(0x300);
            // The second reply is as long as the first and all 'z'. If the socket had kept
            // pointers into the first reply instead of copies, the records compared below could
            // show these bytes.
            c.Send(0x80000300, std::string(reply.size(), 'z'), 1);
            c.WaitSignal(1);
        });
    LaunchInfo li = LaunchFor(server.port());
    ASSERT_TRUE(sock.Login(&li, &sock.m_nUserCount, &sock.m_pUserRecords, &sock.m_nBlock1Len,
                           &sock.m_pBlock1, &sock.m_nBlock2Len, &sock.m_pBlock2));
    EXPECT_FALSE(sock.IsReceiveEnabled()); // the application switches delivery on
    sock.EnableReceive();
    // A later request waits for its reply in the same slot: the login's records must outlive
    // the login reply (the program reads them long after, MahJongApp's watched seat).
    MessageHeader* req = AllocMessage(0x300, "q", 1);
    ASSERT_NE(nullptr, req);
    MessageHeader* later = NULL;
    EXPECT_TRUE(sock.SendPacket(req, &later, 0));
    FreeMessage(req);
    server.Signal(1);

    // The login request is 20 + 40 + 40 + 2 + 2 + 4 = 108 bytes. Its texts come from the launch
    // arguments "alice", "chan" and "ticket", and 77 is the login number, sent in 16 bits.
    std::string body = Fixed("alice", 20) + Fixed("chan", 40) + Fixed("ticket", 40) + U16(77) +
                       U16(0) + std::string("\x03\0\0\0", 4);
    ASSERT_FALSE(server.transcript().empty());
    EXPECT_EQ(server.transcript()[0].raw, Frame(0x200, body));

    EXPECT_EQ(sock.m_nUserCount, 2u);
    EXPECT_EQ(std::string((const char*)sock.m_pUserRecords, 96), records);
    EXPECT_EQ(std::string((const char*)sock.m_pBlock1, sock.m_nBlock1Len), "abc");
    EXPECT_EQ(std::string((const char*)sock.m_pBlock2, sock.m_nBlock2Len), "xy");
}

// A bad number fails the whole parse and is never wrapped or cut: 70000 would become 4464 in 16
// bits, and "2x" would pass as 2 with a reader that stops at the first letter.
TEST(LaunchRecord, NumbersMustBeNumbersThatFit)
{
    for (const char* bad : {"70000", "2x", "-1", "", "99999999999"})
    {
        for (int at : {1, 5, 8}) // seat, login number, server port
        {
            const char* argv[] = {"PEXA.exe", "1",    "u",    "t3",  "t4", "5",  "t6",
                                  "host",     "4000", "t9",   "chat", "6000", "cid", "99"};
            // The argument list is built anew for each pair, so exactly one number is bad and the
            // refusal can be put down to it.
            argv[at] = bad;
            LaunchInfo li;
            EXPECT_FALSE(ParseLaunchArgsFrom(14, (char**)argv, &li)) << bad << " at " << at;
        }
    }
}

// A record that parses can still be unfit to send. Login must find this out before it opens a
// connection, show box 29912 and leave the server without a message.
TEST_F(NetTest, LoginChecksTheRecordBeforeConnecting)
{
    // Each case spoils one field of a good record. Seat 8 is one past the seats 0 to 7, and
    // 0xFFFFFFFF is what a one-based seat 0 turns into when 1 is taken off.
    struct Case
    {
        const char* name;
        void (*spoil)(LaunchInfo&);
    } cases[] = {
        {"seat 8", [](LaunchInfo& li) { li.seat = 8; }},
        {"seat -1", [](LaunchInfo& li) { li.seat = 0xFFFFFFFF; }},
        {"no user name", [](LaunchInfo& li) { li.userName[0] = 0; }},
        {"user name with a line break", [](LaunchInfo& li) { li.userName[2] = '\n'; }},
        {"chat channel unterminated", [](LaunchInfo& li) { memset(li.chatChannel, 'c', 40); }},
        {"login text with a control character", [](LaunchInfo& li) { li.loginText[1] = 1; }},
        {"no server host", [](LaunchInfo& li) { li.serverHost[0] = 0; }},
        {"server host with a blank", [](LaunchInfo& li) { li.serverHost[3] = ' '; }},
        {"port 0", [](LaunchInfo& li) { li.serverPort = 0; }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        BoxRecorder::Reset();
        ScriptedServer server([](ServerConn& c) { c.Expect(0x200); });
        LaunchInfo li = LaunchFor(server.port());
        // The record is shown to be good before it is spoilt, so the problem found afterwards
        // comes from the spoilt field.
        EXPECT_EQ(NULL, LaunchInfoProblem(li));
        k.spoil(li);
        EXPECT_NE(nullptr, LaunchInfoProblem(li));
        DWORD n = 0, l1 = 0, l2 = 0;
        BYTE *recs = NULL, *b1 = NULL, *b2 = NULL;
        EXPECT_FALSE(sock.Login(&li, &n, &recs, &l1, &b1, &l2, &b2));
        EXPECT_FALSE(sock.IsOpen()); // never connected
        ASSERT_FALSE(BoxRecorder::boxes.empty());
        EXPECT_EQ(BoxRecorder::boxes.back().id, 29912u);
        EXPECT_TRUE(server.transcript().empty());
    }
}

// Status 1 grants the login. Status 4 has a box of its own, 29915; another status, or a granted
// reply whose counts run past its body, gives 29914. In the second case three records need 144
// bytes and only 48 follow.
TEST_F(NetTest, LoginReplyShapesAndRefusals)
{
    struct Case
    {
        const char* name;
        DWORD status;
        std::string body;
        BOOL ok;
        UINT box;
        DWORD block2;
    } cases[] = {
        {"ends after block 1", 1, U16(1) + U16(0) + UserRecord(1, "a", "A") + U32(2) + "zz", TRUE,
         0, 0},
        {"records past the body", 1, U16(3) + U16(0) + UserRecord(1, "a", "A"), FALSE, 29914, 0},
        {"block 1 past the body", 1, U16(0) + U16(0) + U32(500) + "short", FALSE, 29914, 0},
        {"refused with 4", 4, "", FALSE, 29915, 0},
        {"refused otherwise", 2, "", FALSE, 29914, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        BoxRecorder::Reset();
        ScriptedServer server(
            [&](ServerConn& c)
            {
                c.Expect(0x200);
                c.Send(0x80000200, k.body, k.status);
                c.WaitSignal(1);
            });
        LaunchInfo li = LaunchFor(server.port());
        // The length of block 2 starts at 7 so that the first case proves Login writes 0 when the
        // reply ends after block 1.
        DWORD n = 0, l1 = 0, l2 = 7;
        BYTE *recs = NULL, *b1 = NULL, *b2 = NULL;
        EXPECT_EQ(sock.Login(&li, &n, &recs, &l1, &b1, &l2, &b2), k.ok);
        // The server holds the connection until Login has returned, so the open state checked
        // below is the client's own doing and not the effect of a hang-up.
        server.Signal(1);
        if (k.ok)
        {
            EXPECT_EQ(l2, k.block2);
            EXPECT_TRUE(sock.IsOpen());
        }
        else
        {
            EXPECT_FALSE(sock.IsOpen());
            ASSERT_FALSE(BoxRecorder::boxes.empty());
            EXPECT_EQ(BoxRecorder::boxes.back().id, k.box);
        }
        // The caller owns what Login hands out and releases it with free; a pointer still NULL is
        // harmless there.
        free(recs);
        free(b1);
        free(b2);
        // The same socket serves the next case, so it is closed first, and the script, which
        // refers to this round's case, is run to its end.
        sock.Close();
        PumpUntil([&] { return server.done(); });
    }
}

// Message 0xFFFFFFFF carries the refusal code in its status and a text in its body. Codes 1, 2, 4
// and 8 give the close reasons 1 to 4, an unknown code such as 99 gives 0.
TEST_F(NetTest, RefusalCodesReachTheCloseHandlerWithTheirReasonAndText)
{
    // For code 4 the text is a player's name: the user's own name gives string 29918, another one
    // is put into string 29935. Both close with reason 3.
    lstrcpynA(g_LaunchInfo.userName, "alice", 20);
    struct Case
    {
        DWORD code;
        std::string text;
        DWORD reason;
        std::string shown;
    } cases[] = {
        {1, "full", 1, FormatRes(29920, "full")},
        {2, "x", 2, ResString(29917)},
        {4, "alice", 3, ResString(29918)},
        {4, "%s%n", 3, FormatRes(29935, "%s%n")}, // server text is an argument, never a format
        {8, "kicked", 4, FormatRes(29921, "kicked")},
        {99, "?", 0, ResString(29922)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.code);
        BoxRecorder::Reset();
        // The frame is shared by the rounds; an old entry would end the wait below before this
        // round's refusal has come.
        frame.closes.clear();
        ScriptedServer server(
            [&](ServerConn& c)
            {
                c.Send(0xFFFFFFFF, k.text + std::string(1, '\0'), k.code);
                c.WaitClosed();
            });
        ASSERT_TRUE(ConnectTo(sock, server));
        ASSERT_TRUE(PumpUntil([&] { return !frame.closes.empty(); }));
        EXPECT_EQ(frame.closes[0], k.reason);
        ASSERT_EQ(BoxRecorder::boxes.size(), 1u);
        EXPECT_EQ(BoxRecorder::boxes[0].text, k.shown);
        EXPECT_EQ(BoxRecorder::boxes[0].type, (UINT)MB_ICONERROR);
        PumpUntil([&] { return server.done(); });
    }
    // The launch record is a global, so the name is taken out again for the tests that follow.
    g_LaunchInfo.userName[0] = 0;
}

namespace
{

int g_boxButton = IDOK;
// Stands in for the dialog with entry fields. It fills them only when the caller asks for input,
// and answers with whatever button the test has set.
int AnswerWithInput(LPCSTR, UINT, UINT, BOOL input, CString* f1, CString* f2)
{
    if (input)
    {
        *f1 = "ab";
        *f2 = "cd";
    }
    return g_boxButton;
}

} // namespace

TEST_F(NetTest, ServerBoxAndLocalAddressAreAnsweredByteForByte)
{
    SetMessageBoxDialog(&AnswerWithInput);
    g_boxButton = IDYES;
    ScriptedServer server(
        [&](ServerConn& c)
        {
            // Four 32-bit words, 16 bytes, stand before the text: the box's number, its type and
            // two more. A body must be longer than that to be shown.
            c.Send(0x230, U32(0xE0) + U32(MB_YESNO) + U32(0) + U32(1) + "question?" +
                              std::string(1, '\0'));
            c.Expect(0x80000230);
            // Were this one answered, its reply would arrive where 0x80000231 is expected and the
            // transcript would not match.
            c.Send(0x230, U32(0xE1) + U32(0) + U32(0) + U32(0)); // exactly 16 bytes: ignored
            c.Send(0x231, "");
            c.Expect(0x80000231);
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return server.transcript().size() == 2; }));
    SetMessageBoxDialog(NULL);
    std::vector<WireMsg> t = server.transcript();
    ASSERT_EQ(t.size(), 2u);
    // The answer repeats the box's number, then gives the button and both fields joined, with one
    // terminator: 4 + 4 + 5 bytes. The length 5 is spelled out because a string built from the
    // plain literal would stop before the zero.
    EXPECT_EQ(t[0].raw, Frame(0x80000230, U32(0xE0) + U32(IDYES) + std::string("abcd\0", 5), 0));
    sockaddr_in local;
    int n = sizeof(local);
    ASSERT_EQ(getsockname(sock.m_hSocket, (sockaddr*)&local, &n), 0);
    // Address and port go out as the socket address holds them, in network order and not swapped:
    // port 5000 is compared as 0x8813, widened to 32 bits.
    EXPECT_EQ(t[1].raw, Frame(0x80000231, U32(local.sin_addr.s_addr) + U32(local.sin_port), 0));
    // The server waits for this signal because getsockname above needs the socket still open.
    server.Signal(1);
    EXPECT_TRUE(server.errors().empty());
}

TEST_F(NetTest, WebPageRequestsGoThroughTheUrlGate)
{
    // Seven 32-bit words and then a text area whose size is the last word. With text id 0 the area
    // starts with the question, ended by a zero, and the address follows; with 0xFFFFFFFF it holds
    // the address alone.
    auto request =
        [](DWORD textId, DWORD confirm, DWORD closeFlag, DWORD allowClose, const std::string& area)
    {
        return U32(textId) + U32(MB_OKCANCEL) + U32(confirm) + U32(0) + U32(closeFlag) +
               U32(allowClose) + U32((DWORD)area.size()) + area;
    };
    g_openedUrls.clear();
    // The recorder takes the opener's place, so addresses that pass are listed and no browser
    // starts.
    UrlOpener oldOpener = SetUrlOpener(&RecordUrl);
    // The one question asked, for page b, wants OK and gets Cancel.
    BoxRecorder::answers = {IDCANCEL};
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0x225, request(0xFFFFFFFF, 0, 0, 0, std::string("http://example.test/a\0", 22)));
            c.Send(0x225, request(0xFFFFFFFF, 0, 0, 0,
                                  std::string("file:///c:/windows/system32/calc.exe\0", 38)));
            c.Send(0x225,
                   request(0, IDOK, 0, 0, std::string("read this\0http://example.test/b\0", 33)));
            // The last request allows closing, which ends the connection with HMS_CLOSE_URL; the
            // three before it must leave it open or this page would not be reached.
            c.Send(0x225,
                   request(0xFFFFFFFF, 0, 0, 1, std::string("https://example.test/c\0", 23)));
            c.WaitClosed();
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return !frame.closes.empty(); }));
    SetUrlOpener(oldOpener);
    // Two of the four addresses are missing: the file address is refused for its scheme, and page
    // b for the answer given.
    EXPECT_EQ(g_openedUrls,
              (std::vector<std::string>{"http://example.test/a", "https://example.test/c"}));
    ASSERT_EQ(BoxRecorder::boxes.size(), 1u); // the box answered Cancel kept page b shut
    EXPECT_EQ(BoxRecorder::boxes[0].text, "read this");
    EXPECT_EQ(frame.closes[0], (DWORD)HMS_CLOSE_URL);
    EXPECT_TRUE(sock.m_bServerClosing);
}

namespace
{

// Boxes that stay up as a person's do: each runs the thread's messages (the socket's notices
// among them) until nothing has come for a while, or a box opened inside it.
int g_boxDepth = 0, g_boxDeepest = 0;
// Texts in the order their boxes opened, from both kinds of box, so that one list shows the order
// across them.
std::vector<std::string> g_boxOrder;

// The loop ends in one of three ways: a deeper box has opened, 100 turns in a row found no
// message, or 20 seconds have passed. When a box at depth 2 opens inside one at depth 1,
// g_boxDeepest becomes 2, so the outer loop stops as soon as the inner returns and nesting cannot
// go on growing.
int RunBoxLoop(LPCSTR text)
{
    g_boxOrder.push_back(text ? text : "");
    const int depth = ++g_boxDepth;
    g_boxDeepest = std::max(g_boxDeepest, depth);
    const DWORD start = GetTickCount();
    int quiet = 0; // turns with no message to run
    while (g_boxDeepest == depth && quiet < 100 && GetTickCount() - start < 20000)
    {
        MSG m;
        if (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&m);
            DispatchMessageA(&m);
            quiet = 0;
            continue;
        }
        ++quiet;
        Sleep(1);
    }
    --g_boxDepth;
    return IDOK;
}
// The web-page question and the server box reach the user through callbacks of different shape;
// this one and the next lead both into the same loop, so depth and order are counted together.
int LoopBoxText(LPCSTR text, UINT, int)
{
    return RunBoxLoop(text);
}
int LoopBoxDialog(LPCSTR text, UINT, UINT, BOOL, CString*, CString*)
{
    return RunBoxLoop(text);
}

} // namespace

// Server boxes and web-page questions sent back to back open one at a time, in the order
// sent: none opens inside another's loop (a flood of them nested until the stack ran out),
// each server box is answered before the next is read, and the socket reads on afterwards.
TEST_F(NetTest, ServerBoxesSentBackToBackOpenOneAtATime)
{
    g_boxDepth = g_boxDeepest = 0;
    g_boxOrder.clear();
    sock.SetCallbacks(&LoopBoxText, &BoxRecorder::Id);
    SetMessageBoxDialog(&LoopBoxDialog);
    const int kPairs = 6;
    ScriptedServer server(
        [&](ServerConn& c)
        {
            for (int i = 0; i < kPairs; ++i)
            {
                const std::string page = "page " + std::to_string(i);
                const std::string area = page + std::string(1, '\0') + "http://example.test/";
                c.Send(0x225, U32(0) + U32(MB_OK) + U32(IDOK) + U32(0xFFFFFFFF) + U32(0) +
                                  U32(0) + U32((DWORD)area.size()) + area);
                c.Send(0x230, U32(0xB0 + i) + U32(MB_OK) + U32(0) + U32(0) + "box " +
                                  std::to_string(i) + std::string(1, '\0'));
            }
            // The server reads no answer until all 12 messages are sent, so later ones can arrive
            // while the first box is still up, which is the situation under test.
            for (int i = 0; i < kPairs; ++i)
                c.Expect(0x80000230);
            c.Send(0x231, ""); // still read and answered afterwards
            c.Expect(0x80000231);
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    // The wait also ends once a box has nested, since the remaining answers may then never come
    // and the failure is already known.
    const bool answered =
        PumpUntil([&] { return server.transcript().size() == kPairs + 1u || g_boxDeepest > 1; });
    SetMessageBoxDialog(NULL);
    if (g_boxDeepest > 1)
        sock.Close(); // the server's script then ends at once
    server.Signal(1);
    // Checked before the answers, so that nesting is reported as the cause and not just as answers
    // that failed to arrive.
    EXPECT_EQ(1, g_boxDeepest) << "a box opened inside another";
    ASSERT_TRUE(answered);
    std::vector<std::string> sent;
    for (int i = 0; i < kPairs; ++i)
    {
        sent.push_back("page " + std::to_string(i));
        sent.push_back("box " + std::to_string(i));
    }
    EXPECT_EQ(sent, g_boxOrder);
    std::vector<WireMsg> t = server.transcript();
    ASSERT_EQ(t.size(), kPairs + 1u);
    for (int i = 0; i < kPairs; ++i)
        EXPECT_EQ(t[i].raw, Frame(0x80000230, U32(0xB0 + i) + U32(IDOK), 0));
    EXPECT_EQ(t[kPairs].id, 0x80000231u);
    EXPECT_TRUE(server.errors().empty());
}

// Both ways of leaving send a message without a body and then close the socket at once; they
// differ in the message id.
TEST_F(NetTest, LeaveRequestsSendTheirEmptyMessageAndClose)
{
    struct Case
    {
        int (CHMSocket::*leave)();
        DWORD id;
    } cases[] = {{&CHMSocket::Leave, 0x202}, {&CHMSocket::LeaveAlternate, 0x203}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.id);
        ScriptedServer server(
            [&](ServerConn& c)
            {
                // These two come from SendClientReady and SendKeepAlive below, and show that the
                // leave request follows them in order on a working connection.
                c.Expect(0x208);
                c.Expect(0x201);
                WireMsg m = c.Expect(k.id);
                if (!m.body.empty())
                    c.Error("the leave request has a body");
                c.WaitClosed();
            });
        ASSERT_TRUE(ConnectTo(sock, server));
        EXPECT_TRUE(sock.SendClientReady());
        EXPECT_TRUE(sock.SendKeepAlive());
        EXPECT_TRUE((sock.*k.leave)());
        EXPECT_FALSE(sock.IsOpen());
        // On a closed socket sending and leaving report failure, so a second leave does no harm.
        EXPECT_FALSE(sock.SendKeepAlive());
        EXPECT_FALSE((sock.*k.leave)());
        ASSERT_TRUE(PumpUntil([&] { return server.done(); }));
        // The first error is read only when the check fails, because the macro evaluates its
        // message then; with an empty list the index would be invalid.
        EXPECT_TRUE(server.errors().empty()) << server.errors()[0];
    }
}

// The loopback address is handed out once per socket, and 0xFFFFFFFF after that. The second socket
// still gets its own, so the state belongs to the object and is not shared.
TEST(SocketOffered, FixedAddressOnTheFirstCallOnly)
{
    CHMSocket first, second;
    EXPECT_EQ(first.TakeFixedAddress(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(first.TakeFixedAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(first.TakeFixedAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(second.TakeFixedAddress(), htonl(INADDR_LOOPBACK));
}

TEST_F(NetTest, ShortPlatformMessagesAreDroppedAndOthersPassOn)
{
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0x244, "short");               // needs 44 bytes
            c.Send(0x249, std::string(100, 'x')); // needs 648 bytes
            c.Send(0x8000021C, "", 5);            // trustee option word
            // 20 + 24 = 44 bytes, just enough. The name matches "alice" without regard to case,
            // and the 24 bytes are six 32-bit words, of which the last is checked below.
            c.Send(0x244, Fixed("ALICE", 20) + std::string(24, '\x01'));
            c.Send(0x22D, U32(0));
            // An ordinary game message sent last: once the frame has it, the messages before it
            // have been dealt with, and being the only entry it shows that none of them was passed
            // on.
            c.Send(0xB0A0, "game");
            c.WaitSignal(1);
        });
    // The name is set before connecting because the server starts sending at once and the own
    // record is recognised by it.
    lstrcpynA(sock.m_szOwnName, "alice", 20);
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return frame.messages.size() == 1; }));
    server.Signal(1);
    EXPECT_EQ(frame.messages[0].id, 0xB0A0u);
    EXPECT_EQ(sock.m_dwTrusteeOption, 5u);
    EXPECT_EQ(sock.m_OwnRecord[5], 0x01010101u);
    EXPECT_FALSE(sock.m_bMayClose);
}

namespace
{

struct NoticeLog : IWebNotice
{
    // The calls are kept in a static list because the socket creates and deletes the pop-up, and
    // the record must outlast it.
    static std::vector<std::string> calls;
    BOOL Open(int a, int b) override
    {
        calls.push_back("open " + std::to_string(a) + "x" + std::to_string(b));
        return TRUE;
    }
    void SetTitle(LPCSTR t) override { calls.push_back(std::string("title ") + t); }
    BOOL Navigate(LPCSTR a) override
    {
        calls.push_back(std::string("go ") + a);
        return TRUE;
    }
    static IWebNotice* Make(HWND) { return new NoticeLog; }
};
std::vector<std::string> NoticeLog::calls;

// 128 + 512 + 4 + 4 = 648 bytes, the smallest body message 0x249 is accepted with.
std::string Notice(const std::string& title, const std::string& address)
{
    return Fixed(title, 128) + Fixed(address, 512) + U32(640) + U32(480);
}

} // namespace

TEST_F(NetTest, WebNoticesOpenOnlyWebAddresses)
{
    NoticeLog::calls.clear();
    SetWebNoticeFactory(&NoticeLog::Make);
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0x249, Notice("empty", ""));
            c.Send(0x249, Notice("local", "file:///c:/boot.ini"));
            c.Send(0x249, Notice("news", "http://example.test/n"));
            c.Send(0xB0A0, "after");
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return !frame.messages.empty(); }));
    server.Signal(1);
    // The refused notices leave no trace at all, not even an opened window: the address is judged
    // before the pop-up is made.
    EXPECT_EQ(NoticeLog::calls,
              (std::vector<std::string>{"open 640x480", "title news", "go http://example.test/n"}));
    sock.Close(); // deletes the pop-up
    SetWebNoticeFactory(NULL);
}

TEST_F(NetTest, TrusteeRepliesShowTheirStringsAndReachTheFrame)
{
    lstrcpynA(sock.m_szOwnName, "alice", 20);
    // The body is two 16-bit words and a name ended by a zero. For kind 0 the upper byte of the
    // second word is a number to show: 0x0300 gives the 3 in string 29942.
    auto trustee = [](WORD kind, WORD extra, const char* name)
    { return U16(kind) + U16(extra) + name + std::string(1, '\0'); };
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0x8000021B, trustee(1, 0, "alice"), 0);
            c.Send(0x8000021B, trustee(0, 0, "alice"), 0);
            c.Send(0x8000021B, trustee(0, 0x0300, "alice"), 0);
            c.Send(0x8000021B, trustee(2, 0, "bob"), 1);           // another player: the frame only
            c.Send(0x8000021A, "bob" + std::string(1, '\0'), 1);   // another player quits
            c.Send(0x8000021A, "alice" + std::string(1, '\0'), 2); // own quit refused
            c.Send(0x8000021A, "alice" + std::string(1, '\0'), 1); // own quit granted: closes
            c.WaitClosed();
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    ASSERT_TRUE(PumpUntil([&] { return !sock.IsOpen(); }));
    std::vector<BoxRecord>& b = BoxRecorder::boxes;
    // Three states of the user's own and the refused quit give a box each. The news about bob and
    // the granted quit give none.
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].id, 29940u);
    EXPECT_EQ(b[1].id, 29941u);
    EXPECT_EQ(b[2].text, FormatRes(29942, 3));
    EXPECT_EQ(b[3].id, 29944u);
    for (const BoxRecord& r : b)
        EXPECT_EQ(r.countdown, 5);
    // Four trustee states and the other player's quit reach the frame's entries 104 and 105.
    ASSERT_EQ(frame.messages.size(), 5u);
    // The last entry is bob's quit. The user's two own quit replies are not among the five; the
    // socket deals with them itself.
    EXPECT_EQ(frame.messages[4].id, 0x8000021Au);
    EXPECT_TRUE(sock.m_bLeftByTrusteeQuit);
}

// Message 0x1A1 makes the client write its process id under the name of its program file, and the
// end of the connection must take the value away again.
TEST_F(NetTest, ProcessRegistrationLastsUntilTheConnectionCloses)
{
    const char* key = "Software\\Hollowmere\\Game\\Share\\Settings\\MPID";
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string exe = strrchr(path, '\\') + 1;
    ScriptedServer server(
        [&](ServerConn& c)
        {
            c.Send(0x1A1, "");
            c.Send(0xB0A0, "mark");
            c.WaitSignal(1);
        });
    ASSERT_TRUE(ConnectTo(sock, server));
    // The marker comes after 0x1A1, so its arrival means the registration has been handled and can
    // be read.
    ASSERT_TRUE(PumpUntil([&] { return !frame.messages.empty(); }));
    DWORD pid = 0;
    ASSERT_TRUE(RegGetDword(key, exe.c_str(), &pid));
    EXPECT_EQ(pid, GetCurrentProcessId());
    server.Signal(1);
    // The close notice is awaited first, since the value is removed as the client handles the
    // hang-up and not at the moment the server is signalled.
    ASSERT_TRUE(PumpUntil([&] { return !frame.closes.empty(); })); // the server hangs up
    EXPECT_FALSE(RegGetDword(key, exe.c_str(), &pid));
}
