// A real table frame in this process for the dispatcher's and the handlers' tests: the theme
// and resource DLL of the program's folder, the avatar stand-in control, the frame's socket
// connected to a scripted server that records every message the frame sends, boxes answered
// and recorded, animations ticked by the test (the animation thread is stopped).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "net/MessageHeader.h"
#include "shell/frame/MainFrame.h"
#include "table/GameSound.h"

namespace dispatchtest
{

// A server message as the socket hands it over: header words, then the body, nothing after.
struct Wire
{
    std::vector<int32_t> words;
    MessageHeader* header() { return reinterpret_cast<MessageHeader*>(words.data()); }
};

// Body words; a reply (bit 31 of the id) gets the status word before them.
Wire Msg(DWORD id, const std::vector<int32_t>& body, DWORD status = 0);
// Body bytes (padded to whole words with zeros; the length says the real byte count).
Wire MsgBytes(DWORD id, const std::string& body, DWORD status = 0);
// A 64-byte user record.
std::string UserRecord(const char* name, int chair, int status = 0);
// The rule message's body (46 words): word 32 the flags, word 45 the discard cipher.
std::vector<int32_t> RuleBody(int flags32, int cipher);
// The 27 numbers of a discard key table.
std::vector<int32_t> KeyTable();

class DispatchFrameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    void Dispatch(Wire m) { frame->DispatchMsg(m.header()); }
    // What the frame sent since the last call, keep-alives left out.
    std::vector<WireMsg> TakeSent();
    std::vector<DWORD> TakeSentIds();
    // 0xB001, 0xB066 (four players), 0xB021/16, 0xB002, 0xB021/0; my chair 0.
    void SetUpTable(int cipher = 0, int ruleFlags = 0);
    // Ready answers for the four chairs, seats, wind, a new hand (with the key table when
    // the discard cipher is on) and the deal of my 14 tiles; the wall cartoon played out.
    void StartHand(const std::vector<int32_t>& myTiles);
    // The server sends these messages in one piece, through the frame's socket, as a server
    // sends what it has at once: the frame reads them as they come.
    void SendFromServer(const std::vector<Wire>& messages);
    // Sets the frame's timer to its shortest time, waits until the frame's record of armed
    // timers has a tick of it due (the system's tick count may step late on a busy machine),
    // then sends the tick as the system would.
    void TickFrameTimer(UINT_PTR id);
    // Ticks the table view until no entry is left (or a bound).
    void RunAnimations();
    // A picture of the screen over the frame, a PNG file in the program's folder.
    void SaveScreen(const char* name);

    CMainFrame* frame = nullptr;
    std::unique_ptr<ScriptedServer> server;
    std::mutex outgoingLock;
    std::string outgoing; // what the server sends next
    size_t taken = 0;
    static std::vector<std::string> boxes;
    static std::vector<SoundRequest> sounds;
};

} // namespace dispatchtest
