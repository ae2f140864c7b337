/*
 * Builds the message bodies a scripted table server sends, plays its half of the login and the
 * deal, runs the client against it and checks what came back. A script calls ExpectLogin,
 * SendSetUp and SendNewHand in that order, since each leaves the connection where the next one
 * starts. RunClient blocks that test's thread in RunProgram while the script answers on the
 * server's side. Afterwards the client's messages go through ClientMessages to ExpectTranscript,
 * and a table server's text log through TranscriptMessages.
 */
#include "E2eSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>

namespace e2e
{

std::string Words(std::initializer_list<int32_t> words)
{
    return Words(std::vector<int32_t>(words));
}

std::string Words(const std::vector<int32_t>& words)
{
    std::string s;
    // The cast keeps the bit pattern of a negative word: -8 goes out as 0xFFFFFFF8.
    for (int32_t w : words)
        s += U32((DWORD)w);
    return s;
}

WireMsg NextFromClient(ServerConn& c)
{
    WireMsg m;
    for (;;)
    {
        // A failed read gives a default message, so a caller that compares ids sees a closed
        // connection as a wrong id and needs no separate test.
        if (!c.ReadMessage(&m))
            return WireMsg();
        if (m.id != 0x201)
            return m;
    }
}

bool ExpectLogin(ServerConn& c)
{
    WireMsg m = NextFromClient(c);
    if (m.id != 0x200)
    {
        c.Error("no login");
        return false;
    }
    c.Send(0x80000200, LoginReply(4), 1);
    if (NextFromClient(c).id != 0x208)
    {
        c.Error("no 0x208 after the login");
        return false;
    }
    return true;
}

void SendSetUp(ServerConn& c, bool readyAtOnce)
{
    c.Send(0xB001, Words({3, 0, 4, 0x7F, 0, 2, 3, 0}));
    std::string users = U32(4);
    for (int chair = 0; chair < 4; ++chair)
    {
        std::string name = chair == 0 ? "alice" : "bot" + std::to_string(chair);
        users += Fixed(name, 20) + Fixed(name, 20) + Words({chair, 0, 1000, 0, 0, chair});
    }
    c.Send(0xB066, users);
    c.Send(0xB021, Words({16}));
    std::string rule(184, '\0');
    int32_t flags = readyAtOnce ? 0x40 : 0;
    // The rule body is 46 words, all zero but word 32 (byte 128), whose bit 0x40 asks the client
    // to declare itself ready.
    memcpy(&rule[32 * 4], &flags, 4);
    c.Send(0xB002, rule);
    c.Send(0xB021, Words({0}));
}

void SendSeats(ServerConn& c)
{
    // The shift binds before the or, so the last word is 0x0F0F0F08.
    c.Send(0xB005, Words({0, 1, 2, 3, 0, 0x0F0F0F00 | 1 << 3}));
    c.Send(0xB006, Words({0}));
}

void SendNewHand(ServerConn& c, const std::vector<int>& hand)
{
    c.Send(0xB021, Words({2}));
    SendSeats(c);
    std::vector<int32_t> newHand = {7, 0, 18, 18, 18, 18, 0};
    // Pads the seven leading words with 27 zero words, 34 in all.
    newHand.resize(7 + 27, 0);
    c.Send(0xB010, Words(newHand));
    std::vector<int32_t> deal = {0, 7, (int32_t)hand.size()};
    deal.insert(deal.end(), hand.begin(), hand.end());
    c.Send(0xB012, Words(deal));
}

void WaitIdle(ServerConn& c, DWORD ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms)
    {
        // select overwrites the set, so it is rebuilt on every pass; the 100 ms timeout lets the
        // loop look at the clock again while the client is silent.
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(c.socket(), &rd);
        timeval tv = {0, 100000};
        if (select(0, &rd, NULL, NULL, &tv) == 1)
        {
            WireMsg m;
            if (!c.ReadMessage(&m))
                return;
        }
    }
}

std::string StateBody(const std::vector<int>& hand, int phase, const std::vector<int>& discards3)
{
    // Offsets count from the message's start, its 8-byte header included.
    std::string b(2260 + 27 * 4, '\0');
    // Takes offsets with the header counted and subtracts its 8 bytes: put(8, phase) writes at
    // byte 0 of the body. Nothing checks the range, so an offset must stay within the 2368 bytes
    // allocated above.
    auto put = [&b](int offset, int32_t v) { memcpy(&b[(size_t)offset - 8], &v, 4); };
    put(8, phase);
    put(12, 1); // one hand played before
    put(28, 144);
    put(44, -1);
    put(60, 0);
    put(64, 7);
    put(148, 1);
    for (int c = 0; c < 4; ++c)
    {
        put(68 + 4 * c, 18);
        put(168 + 4 * c, c == 0 ? (int)hand.size() : 13);
    }
    // Tiles past the twentieth are not written, though the count at 168 still gives the hand's
    // full size.
    for (size_t i = 0; i < hand.size() && i < 20; ++i)
        put(184 + 4 * (int)i, hand[i]);
    // Counts lie 4 bytes apart and discard rows 192 bytes apart, by chair: chair 3 has its count
    // at 1124 and its row from 1704. A row holds 48 tiles; a longer list would run on past it.
    put(1112 + 12, (int)discards3.size());
    for (size_t i = 0; i < discards3.size(); ++i)
        put(1128 + 192 * 3 + 4 * (int)i, discards3[i]);
    int32_t scores[4] = {8, -8, 0, 0};
    for (int c = 0; c < 4; ++c)
        put(2040 + 4 * c, scores[c]);
    return b;
}

E2eRun RunClient(unsigned short port, const char* seat, int hands, DWORD guardMs, int boxAnswer)
{
    RegisterStandInControls();
    E2eRun run;
    run.shots = MakeTempFolder("shots");
    // The variables belong to the whole test process, so they are set before the program starts
    // and removed once it has ended; otherwise a later run would begin with them too.
    SetEnvironmentVariableA("PEXA_AUTOPLAY", std::to_string(hands).c_str());
    SetEnvironmentVariableA("PEXA_AUTOPLAY_SHOTS", run.shots.c_str());
    ChildOptions o;
    o.args = LaunchArgs(port, seat, "1");
    o.guardMs = guardMs;
    o.boxAnswer = boxAnswer;
    run.child = RunProgram(o);
    SetEnvironmentVariableA("PEXA_AUTOPLAY", NULL);
    SetEnvironmentVariableA("PEXA_AUTOPLAY_SHOTS", NULL);
    return run;
}

std::string LogTail(const E2eRun& run)
{
    const std::string& log = run.child.log;
    return log.size() > 6000 ? log.substr(log.size() - 6000) : log;
}

std::vector<WireMsg> ClientMessages(ScriptedServer& server)
{
    std::vector<WireMsg> out;
    for (const WireMsg& m : server.transcript())
        if (m.id != 0x201)
            out.push_back(m);
    return out;
}

namespace
{
std::string Hex(const std::string& bytes)
{
    std::ostringstream s;
    const char* digits = "0123456789ABCDEF";
    for (unsigned char c : bytes)
        s << digits[c >> 4] << digits[c & 15] << ' ';
    return s.str();
}
} // namespace

// A wrong id or body is reported and the comparison goes on, but a missing message ends it, as all
// later ones would be missing too. Surplus messages show up only in the size check at the end.
void ExpectTranscript(const std::vector<Expected>& oracle, const std::vector<WireMsg>& sent)
{
    std::ostringstream all;
    for (const WireMsg& m : sent)
        all << std::hex << "0x" << m.id << " ";
    for (size_t i = 0; i < oracle.size(); ++i)
    {
        if (i >= sent.size())
        {
            ADD_FAILURE() << "message " << i << " (0x" << std::hex << oracle[i].id
                          << ") was not sent; the client sent " << all.str();
            return;
        }
        EXPECT_EQ(oracle[i].id, sent[i].id) << "message " << i << "; the client sent " << all.str();
        if (oracle[i].exact)
        {
            EXPECT_EQ(Hex(oracle[i].body), Hex(sent[i].body))
                << "body of message " << i << " (0x" << std::hex << oracle[i].id << ")";
        }
    }
    EXPECT_EQ(oracle.size(), sent.size()) << "the client sent " << all.str();
}

std::vector<Logged> TranscriptMessages(const std::string& text)
{
    std::vector<Logged> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        Logged m;
        unsigned len = 0;
        // Lines of another shape are skipped. The length must be there for the line to count, but
        // its value is not used.
        if (line.size() < 2 || (line[0] != '<' && line[0] != '>') ||
            sscanf(line.c_str() + 1, " 0x%lX len %u", &m.id, &len) != 2)
            continue;
        m.dir = line[0];
        size_t colon = line.find(':');
        std::vector<unsigned> bytes;
        if (colon != std::string::npos)
        {
            std::istringstream hex(line.substr(colon + 1));
            std::string b;
            while (hex >> b && b != "...")
                bytes.push_back((unsigned)strtoul(b.c_str(), nullptr, 16));
        }
        // Four bytes make one little-endian word: "01 02 00 00" gives 0x201. One to three bytes
        // left over, as before a "..." cut, are dropped, so callers check words.size() before
        // indexing.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            m.words.push_back(
                (int)(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24));
        out.push_back(m);
    }
    return out;
}

std::string NoErrorLines(const std::string& log)
{
    std::istringstream in(log);
    std::string line, out;
    // The match is case-sensitive, and the Chinese word is sought as raw bytes in both encodings,
    // so the log needs no conversion. A line with several matches is listed once.
    while (std::getline(in, line))
        if (line.find("failed") != std::string::npos || line.find("refused") != std::string::npos ||
            line.find("[exception]") != std::string::npos ||
            line.find("\xE5\xA4\xB1\xE8\xB4\xA5") != std::string::npos || // UTF-8 "failed"
            line.find("\xCA\xA7\xB0\xDC") != std::string::npos)           // GBK "failed"
            out += line + "\n";
    return out;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

} // namespace e2e
