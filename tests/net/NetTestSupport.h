// Shared pieces of the network tests: the resource strings, a recorder of boxes and of the
// handlers the frame would register, and a fake tick source.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/MahJongSocket.h"
#include "net/NetSettings.h"
#include "ScriptedServer.h"

std::string ResString(UINT id);
std::string FormatRes(UINT id, ...);

struct BoxRecord
{
    bool byId;
    UINT id;
    std::string text;
    UINT type;
    int countdown;
    DWORD tick; // the test clock when the box was shown (FakeTicks::now)
};

// Answers every box the socket shows and keeps a list of them.
struct BoxRecorder
{
    static std::vector<BoxRecord> boxes;
    static std::vector<int> answers; // consumed in order; IDOK when empty
    static void Reset();
    static int Text(LPCSTR text, UINT type, int countdown);
    static int Id(UINT id, UINT type, int countdown);
    static int Next();
};

// What the table frame would register on the game socket.
struct FrameRecorder
{
    std::vector<WireMsg> messages;
    std::vector<DWORD> closes;
    void OnMessage(MessageHeader* msg);
    void OnClosed(DWORD reason);
    void Register(CMahJongSocket& s);
};

// Fake time: every read advances by `step` milliseconds.
struct FakeTicks
{
    static DWORD now;
    static DWORD step;
    static DWORD Read();
    FakeTicks(DWORD stepMs);
    ~FakeTicks();
};

// Writes the keys into section [Network] of a fresh ini file and loads it the way the program
// does (LoadNetSettings); returns the file's path.
std::string LoadNetIni(const std::vector<std::pair<std::string, std::string>>& keys);

class NetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Connects the socket to the server (errors shown through the recorder).
    bool ConnectTo(CMahJongSocket& s, ScriptedServer& server);

    CMahJongSocket sock;
    FrameRecorder frame;
};
