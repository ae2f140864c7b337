// Helpers of the end-to-end tests: message bodies, the scripted server's side of the login,
// the client started with automatic play, and the checks of its transcript and log.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../net/ScriptedServer.h"
#include "../shell/ShellTestSupport.h"

namespace e2e
{

std::string Words(std::initializer_list<int32_t> words);
std::string Words(const std::vector<int32_t>& words);

// Reads the next message from the client, keep-alives skipped (id 0: the client closed).
WireMsg NextFromClient(ServerConn& c);
// The login 0x200, answered with four players, and the client's 0x208; false on a fault
// (recorded as a script error).
bool ExpectLogin(ServerConn& c);
// The table set-up, as a server sends it after the client's 0x208: four players, the client
// (alice) at chair 0; readyAtOnce: the rule asks the client to declare itself ready at once.
void SendSetUp(ServerConn& c, bool readyAtOnce);
// The seats in chair order, chair 0 the banker, and the prevailing wind.
void SendSeats(ServerConn& c);
// A hand begins (the start, the seats, the new hand) and the client at chair 0, the banker, is
// dealt that hand.
void SendNewHand(ServerConn& c, const std::vector<int>& hand);
// Reads (and keeps in the transcript) whatever the client sends for that long.
void WaitIdle(ServerConn& c, DWORD ms);

// The state message 0xB01D of a running hand for a client at chair 0 (the banker) holding
// hand; every other chair holds 13 tiles; chair 3 has the given discards.
std::string StateBody(const std::vector<int>& hand, int phase, const std::vector<int>& discards3);

struct E2eRun
{
    ChildRun child;
    std::string shots; // the screenshot folder
};
// PEXA.exe for a server on 127.0.0.1:port at a 1-based seat (5-8 watch), in automatic play
// for that many hands (0: until the server closes), without the opening sound. Message boxes
// are answered with boxAnswer.
E2eRun RunClient(unsigned short port, const char* seat, int hands, DWORD guardMs = 240000,
                 int boxAnswer = IDOK);

// The end of the client's log, for a failure message.
std::string LogTail(const E2eRun& run);
// What the client sent, keep-alives left out.
std::vector<WireMsg> ClientMessages(ScriptedServer& server);

struct Expected
{
    DWORD id;
    std::string body; // compared byte for byte when exact
    bool exact = false;
};
// The client's messages against the oracle, in order: the ids, and the bodies of the exact
// entries.
void ExpectTranscript(const std::vector<Expected>& oracle, const std::vector<WireMsg>& sent);

// A message of the table server's transcript: direction ('>' to the client, '<' from it), id,
// and the body's words as far as the transcript line shows them.
struct Logged
{
    char dir;
    unsigned long id;
    std::vector<int> words;
};
std::vector<Logged> TranscriptMessages(const std::string& text);

// The log lines that report a failure or a refused message ("" when none).
std::string NoErrorLines(const std::string& log);
std::string Joined(const std::vector<std::string>& lines);

} // namespace e2e
