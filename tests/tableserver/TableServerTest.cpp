// Whole hands against the table server over 127.0.0.1, played by a minimal client that speaks
// the protocol: it logs in, answers every request the way the protocol wants, discards by a
// simple rule and checks the size of every message body it receives.
#include "tools/tableserver/TableServer.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "net/HMDesCipher.h"
#include "rules/JudgeFixture.h"

namespace
{
struct Winsock
{
    Winsock() { StartWinsock(); }
};
Winsock g_winsock;

std::vector<BYTE> Words(std::initializer_list<int32_t> w)
{
    TableBody b;
    for (int32_t v : w)
        b.U32((uint32_t)v);
    return b.bytes();
}

// What the client saw of one finished hand.
struct HandSeen
{
    bool drawn = false;
    int scores[4] = {0};
    int outcomes[4] = {0};
    int winCodes[4] = {0};  // the winning tile in each chair's win record
    int numbers[4] = {0};   // the result window's fan column
    int winPoints[4] = {0}; // the points of each chair's win record
};

class BotClient
{
public:
    int chair = 0;
    int handsWanted = 1;
    bool claimPongs = true;
    bool ignoreClaims = false; // leave claim offers unanswered until they are withdrawn
    int ignoreClaimsUpTo = 0;  // with ignoreClaims: only the first that many (0: every one)
    bool addKongs = true;      // adds a drawn fourth tile to its pong when offered
    int multiplierChoice = 1;  // the answer to a multiplier offer
    // Drops the connection instead of answering the n-th own turn ("turn") or claim offer
    // ("claim"), then logs in again (0: never).
    int dropAt = 0;
    const char* dropOn = "turn";
    int reconnectChair = -1; // logs in again at another chair
    bool turnClock = true;   // the server's requests carry the turn clock's seconds
    DWORD quietMs = 20000;   // the server's silence after which the client gives up
    DWORD keepAliveMs = 0;   // sends a keep-alive after that much silence, as the frame does (0: never)
    std::string ticket;      // the lobby's login text its logins carry
    // Called between dropping the connection and logging in again.
    std::function<void()> beforeReconnect;
    // Called when a login is taken (its reply came), before the client's ready goes.
    std::function<void()> onLoggedIn;
    // Declares ready with this discard when the own turn offers it (0: never), asking for
    // every later draw to be discarded for it when readyAuto is 1 (body word 3).
    int readyDiscard = 0;
    int readyAuto = 0;
    // Picks a phrase (0xB020) before answering its first own turn or claim offer.
    int phraseOnTurn = 0;
    int phraseOnClaim = 0;

    int offered = 0;
    int withdrawals = 0;
    int ignored = 0;
    // Each withdrawn offer: the seconds of the clock it carried (0: none) and the time from
    // the offer to its withdrawal.
    std::vector<std::pair<int, DWORD>> withdrawnAfter;
    int offeredClock = 0;
    DWORD offeredAt = 0;
    // Called on the client's first own turn before it answers properly (bad input tests).
    std::function<void(BotClient&, int serial)> misbehave;
    bool answerAfterMisbehave = true; // false: the request is answered when it comes again
    // Called when the server asks for the same own turn again; true: it answered.
    std::function<bool(BotClient&, int serial)> onRequestAgain;
    int lastTurnSerial = 0;

    std::vector<std::string> errors;
    std::vector<HandSeen> hands;
    std::vector<DWORD> ids; // every id received, in order
    std::vector<TableMsg> received;
    std::vector<int> hand;
    std::vector<int> pongFaces;
    std::vector<int> handAtDrop;  // sorted
    std::vector<TableMsg> states; // every 0xB01D
    int reconnects = 0;
    bool cipherOn = false;
    int readyDeclarations = 0;
    int lastDiscard = 0;
    TableLink link;

    void Send(DWORD id, const std::vector<BYTE>& body, DWORD status = 0)
    {
        link.Send(id, body, status);
    }

    void Error(const char* fmt, ...)
    {
        char text[256];
        va_list a;
        va_start(a, fmt);
        vsnprintf(text, sizeof(text), fmt, a);
        va_end(a);
        errors.push_back(text);
    }

    // The body size of every message the server sends (0: depends on a count in the body).
    size_t ExpectedSize(const TableMsg& m) const
    {
        switch (m.id)
        {
        case TS_LOGIN | MSG_REPLY_BIT:
            return 4 + 48 * (m.body.size() >= 2 ? (m.body[0] | m.body[1] << 8) : 0) + 8;
        case TS_CREATE_GAME: return TS_CREATE_GAME_BODY;
        case TS_AVATARS: return 4 + TS_USER_RECORD * (size_t)m.Word(0);
        case TS_EVENT: return 4;
        case TS_GAME_RULE: return TS_RULE_BODY;
        case TS_READY | MSG_REPLY_BIT: return TS_READY_REPLY_BODY;
        case TS_SEAT_ORDER: return TS_SEAT_ORDER_BODY;
        case TS_SET_WIND:
        case TS_SEAT_ANIM: return 4;
        case TS_NEW_HAND: return TS_NEW_HAND_BODY;
        case TS_DEAL: return 12 + 4 * (size_t)m.Word(2);
        // A flower request is answered at once, without the clock.
        case TS_REQUEST: return TS_REQUEST_BODY + (turnClock && !(m.Word(2) & REQ_FLOWER) ? 4 : 0);
        case TS_FLOWER: return TS_REQUEST_BODY;
        case TS_DISCARD: return TS_DISCARD_BODY;
        case TS_WILD_TILES: return TS_WILD_TILES_BODY;
        case TS_READY_HAND: return TS_READY_HAND_BODY;
        case TS_DRAW: return TS_DRAW_BODY;
        case TS_CHOW:
        case TS_PONG: return TS_MELD_BODY;
        case TS_KONG: return TS_KONG_BODY;
        case TS_WIN | MSG_REPLY_BIT: return 24 + 4 * (size_t)m.Word(4);
        case TS_SCORE_ANIMS: return 12 + 4 * (size_t)(m.Word(2) & 15);
        case TS_HAND_RESULT: return TS_RESULT_BODY;
        case TS_LEAVE | MSG_REPLY_BIT: return m.body.size();
        case TS_REQUEST | MSG_REPLY_BIT: return TS_REQUEST_BODY;
        case TS_MULTIPLE: return TS_MULTIPLE_BODY;
        case TS_MULTIPLE | MSG_REPLY_BIT: return TS_MULTIPLE_REPLY_BODY;
        case TS_GAME_STATE: return TS_STATE_BODY;
        case TS_SEAT_EFFECT: return TS_SEAT_EFFECT_BODY;
        case TS_USER_VALUES: return 4 * TS_USER_RECORD_BODY;
        }
        return (size_t)-1;
    }

    void RemoveTile(int code)
    {
        auto it = std::find(hand.begin(), hand.end(), code);
        if (it == hand.end())
            Error("0x%03X leaves a hand that does not hold it", code);
        else
            hand.erase(it);
    }

    int PickDiscard() const
    {
        // The tile with the fewest copies of its face in the hand; the newest on ties.
        int best = hand.back(), fewest = 99;
        for (int c : hand)
        {
            int n = (int)std::count_if(hand.begin(), hand.end(),
                                       [&](int d) { return (d & 0xFF0) == (c & 0xFF0); });
            if (n <= fewest)
            {
                fewest = n;
                best = c;
            }
        }
        return best;
    }

    void Login(const char* name)
    {
        TableBody b;
        b.Text(name, 20).Text("", 40).Text(ticket.c_str(), 40).U16(0).U16((uint16_t)chair);
        b.U8(3).Zeros(3);
        Send(TS_LOGIN, b.bytes());
    }

    // A phrase as the phrase chooser sends it: chair, name, voice, 0, phrase id.
    void SayPhrase(int id)
    {
        TableBody b;
        b.U32((uint32_t)chair).Text("tester", 20).U32(7).U32(0).U32((uint32_t)id);
        Send(TS_SEAT_EFFECT, b.bytes());
    }

    // Closes the connection and logs in again, as a restarted client would.
    void Reconnect(USHORT port, const char* name)
    {
        std::vector<int> sorted = hand;
        std::sort(sorted.begin(), sorted.end());
        handAtDrop = sorted;
        link.Close();
        if (beforeReconnect)
            beforeReconnect();
        link.Attach(ConnectLoopback(port));
        if (reconnectChair >= 0)
            chair = reconnectChair;
        Login(name);
        ++reconnects;
    }

    // The server's next message; keep-alives go out while it is silent, if asked for.
    int Next(TableMsg* m)
    {
        for (DWORD quiet = 0;;)
        {
            const DWORD wait = keepAliveMs ? std::min(keepAliveMs, quietMs - quiet) : quietMs;
            const int r = link.Receive(m, wait);
            quiet += wait;
            if (r != 0 || !keepAliveMs || quiet >= quietMs)
                return r;
            Send(TS_KEEPALIVE, {});
        }
    }

    // Plays until the wanted hands are over (then leaves) or the server goes quiet.
    void Play(USHORT port, const char* name = "tester")
    {
        link.Attach(ConnectLoopback(port));
        Login(name);
        bool firstTurn = true;
        int turns = 0, claimOffers = 0;
        CHMDesCipher des;
        TableMsg m;
        while (Next(&m) == 1)
        {
            ids.push_back(m.id);
            received.push_back(m);
            size_t want = ExpectedSize(m);
            if (want == (size_t)-1)
                Error("unexpected id 0x%08lX", (unsigned long)m.id);
            else if (m.body.size() != want)
                Error("0x%08lX has %u body bytes, not %u", (unsigned long)m.id,
                      (unsigned)m.body.size(), (unsigned)want);
            switch (m.id)
            {
            case TS_LOGIN | MSG_REPLY_BIT:
                if (m.status != 1)
                    Error("login refused");
                else if (onLoggedIn)
                    onLoggedIn();
                Send(TS_CLIENT_READY, {});
                Send(TS_KEEPALIVE, {});
                break;
            case TS_GAME_RULE:
                cipherOn = m.Word(45) != 0;
                if (!reconnects)
                    Send(TS_READY, Words({chair, 1, 0, 0, 0, 0}));
                break;
            case TS_GAME_STATE:
            {
                // The hand again, from the state: its count and the local codes.
                states.push_back(m);
                int n = m.Word((168 - 8) / 4 + chair);
                hand.clear();
                for (int i = 0; i < n && i < 20; ++i)
                    hand.push_back(m.Word((184 - 8) / 4 + i));
                if (cipherOn && !des.SetKeyTable((const int*)&m.body[2260], 27))
                    Error("key table of the state refused");
                if (m.Word(0) == 0)
                    Send(TS_READY, Words({chair, 1, 0, 0, 0, 0}));
                break;
            }
            case TS_MULTIPLE:
                if (m.Word(0) != chair || m.Word(1) != TS_MULTIPLE_HIGHEST)
                    Error("multiplier offer to chair %d up to %d", m.Word(0), m.Word(1));
                Send(TS_MULTIPLE, Words({chair, multiplierChoice, 0}));
                break;
            case TS_NEW_HAND:
                if (cipherOn && !des.SetKeyTable((const int*)&m.body[28], 27))
                    Error("key table refused");
                break;
            case TS_DEAL:
                hand.clear();
                pongFaces.clear();
                for (int i = 0; i < m.Word(2); ++i)
                    hand.push_back(m.Word(3 + i));
                Send(TS_DEAL | MSG_REPLY_BIT, Words({chair}));
                break;
            case TS_DRAW:
                if (m.Word(0) == chair)
                    hand.push_back(m.Word(4));
                else if (m.Word(4) != 0)
                    Error("another chair's draw shows its tile");
                break;
            case TS_FLOWER:
                if (m.Word(0) == chair)
                    RemoveTile(m.Word(2));
                break;
            case TS_DISCARD:
                if (cipherOn)
                    des.Crypt(&m.body[0], &m.body[0], 16, true, false);
                lastDiscard = m.Word(3);
                if (!TileIsValid(lastDiscard))
                    Error("discard of an invalid code 0x%X", lastDiscard);
                if (m.Word(0) == chair)
                    RemoveTile(lastDiscard);
                break;
            case TS_READY_HAND: // a ready declaration with its discard, never enciphered
                lastDiscard = m.Word(2);
                ++readyDeclarations;
                if (!TileIsValid(lastDiscard) || m.Word(6) != 1)
                    Error("ready declaration of 0x%X, flag %d", lastDiscard, m.Word(6));
                if (m.Word(0) == chair)
                    RemoveTile(lastDiscard);
                break;
            case TS_CHOW:
            case TS_PONG:
                if (m.id == TS_PONG && m.Word(0) == chair)
                    pongFaces.push_back(m.Word(2) & 0xFF0);
                if (m.Word(0) == chair)
                    for (int i = 3; i < 6; ++i)
                        if (m.Word(i) != m.Word(2))
                            RemoveTile(m.Word(i));
                break;
            case TS_KONG:
                if (m.Word(0) != chair)
                    break;
                if (m.Word(3) == TS_KONG_ADDED)
                    RemoveTile(m.Word(2));
                else
                    for (int i = 4; i < 8; ++i)
                        if (m.Word(3) == TS_KONG_CONCEALED || m.Word(i) != m.Word(2))
                            RemoveTile(m.Word(i));
                break;
            case TS_REQUEST:
            {
                if (m.Word(0) != chair)
                    break;
                int serial = m.Word(1), flags = m.Word(2);
                bool turn = (flags & REQ_TURN) != 0;
                bool claim = !(flags & (REQ_TURN | REQ_FLOWER));
                int& phrase = turn ? phraseOnTurn : phraseOnClaim;
                if ((turn || claim) && phrase)
                {
                    SayPhrase(phrase);
                    phrase = 0;
                }
                if (dropAt && (turn || claim) && (turn ? ++turns : ++claimOffers) == dropAt &&
                    !strcmp(dropOn, turn ? "turn" : "claim"))
                {
                    dropAt = 0;
                    Reconnect(port, name);
                    break;
                }
                auto added = std::find_if(
                    hand.begin(), hand.end(),
                    [&](int c)
                    { return std::count(pongFaces.begin(), pongFaces.end(), c & 0xFF0) > 0; });
                if (flags & REQ_FLOWER)
                {
                    auto f = std::find_if(hand.begin(), hand.end(),
                                          [](int c) { return TileKindOf(c) >= TILE_FLOWERS; });
                    Send(TS_FLOWER, Words({chair, serial, f == hand.end() ? 0 : *f}));
                }
                else if (flags & REQ_WIN)
                {
                    std::vector<BYTE> claim(TS_WIN_BODY, 0);
                    memcpy(&claim[0], &chair, 4);
                    memcpy(&claim[4], &serial, 4);
                    Send(TS_WIN, claim);
                }
                else if (turn && (flags & REQ_KONG) && addKongs && added != hand.end())
                    Send(TS_KONG, Words({chair, serial, *added, TS_KONG_ADDED, 0, 0, 0, 0}));
                else if (turn && (flags & REQ_READY) && readyDiscard)
                {
                    Send(TS_READY_HAND, Words({chair, serial, readyDiscard, readyAuto, 0, 0, 0}));
                    readyDiscard = 0;
                }
                else if (flags & REQ_TURN)
                {
                    bool answer = true;
                    const bool again = serial == lastTurnSerial;
                    lastTurnSerial = serial;
                    if (again && onRequestAgain && onRequestAgain(*this, serial))
                        answer = false;
                    else if (firstTurn && misbehave)
                    {
                        misbehave(*this, serial);
                        answer = answerAfterMisbehave;
                    }
                    firstTurn = false;
                    if (answer)
                        Send(TS_DISCARD, Words({chair, serial, 0, PickDiscard()}));
                }
                else if (ignoreClaims && (!ignoreClaimsUpTo || ignored < ignoreClaimsUpTo))
                {
                    ++ignored;
                    offered = serial;
                    offeredAt = GetTickCount();
                    offeredClock = m.body.size() > TS_REQUEST_BODY ? m.Word(3) : 0;
                }
                else if ((flags & REQ_PONG) && claimPongs)
                {
                    std::vector<int> two;
                    for (int c : hand)
                        if ((c & 0xFF0) == (lastDiscard & 0xFF0) && two.size() < 2)
                            two.push_back(c);
                    if (two.size() == 2)
                        Send(TS_PONG,
                             Words({chair, serial, lastDiscard, lastDiscard, two[0], two[1]}));
                    else
                        Error("pong of 0x%03X offered to a hand without a pair of it", lastDiscard);
                }
                else
                    Send(TS_REQUEST | MSG_REPLY_BIT, Words({chair, serial, 0}), 0);
                break;
            }
            case TS_REQUEST | MSG_REPLY_BIT: // an offer withdrawn: pass it as the frame does
                if (m.Word(0) != chair || m.Word(1) != offered || m.Word(2) == 0)
                    Error("withdrawal of request %d with mask %d", m.Word(1), m.Word(2));
                ++withdrawals;
                withdrawnAfter.push_back({offeredClock, GetTickCount() - offeredAt});
                Send(TS_REQUEST | MSG_REPLY_BIT, Words({chair, offered, 0}), 0);
                offered = 0;
                break;
            case TS_HAND_RESULT:
            {
                HandSeen h;
                h.drawn = m.Word(0) != 0;
                for (int c = 0; c < 4; ++c)
                {
                    h.scores[c] = m.Word(2 + c);
                    h.outcomes[c] = m.Word(TS_RESULT_OUTCOME_AT / 4 + c);
                    h.winCodes[c] =
                        m.Word((TS_WIN_RECORD_AT + TS_WIN_RECORD_SIZE * c + TS_WIN_CODE_AT) / 4);
                    h.numbers[c] = m.Word(TS_RESULT_NUMBERS_AT / 4 + c);
                    h.winPoints[c] = m.Word((TS_WIN_RECORD_AT + TS_WIN_RECORD_SIZE * c) / 4 + 2);
                }
                hands.push_back(h);
                Send(TS_HAND_RESULT | MSG_REPLY_BIT, Words({chair, 0}), 1);
                if ((int)hands.size() >= handsWanted)
                    Send(TS_LEAVE, {});
                else
                    Send(TS_READY, Words({chair, 1, 0, 0, 0, 0}));
                break;
            }
            case TS_LEAVE | MSG_REPLY_BIT: link.Close(); return;
            }
        }
        link.Close();
    }
};

std::string TranscriptPath(const char* name)
{
    char path[MAX_PATH];
    GetTempPathA(sizeof(path), path);
    return std::string(path) + "tableserver_" + name + ".txt";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the server on its own thread against the client; returns the hands the server finished.
int PlayAgainst(CTableServer& server, BotClient& client)
{
    EXPECT_TRUE(server.Listen());
    client.turnClock = server.options().turnSeconds > 0;
    int hands = 0;
    std::thread t([&] { hands = server.Run(); });
    client.Play(server.port());
    t.join();
    return hands;
}

int Count(const std::vector<DWORD>& ids, DWORD id)
{
    return (int)std::count(ids.begin(), ids.end(), id);
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// Each result names what every chair got: the winner won, whoever paid lost, the rest are even
// (all even in a drawn hand); the winner's record carries the tile of its win reply.
void ExpectOutcomes(const BotClient& client)
{
    std::vector<int> winTiles;
    for (const TableMsg& m : client.received)
        if (m.id == (TS_WIN | MSG_REPLY_BIT) && m.status == TS_WIN_ACCEPTED)
            winTiles.push_back(m.Word(2));
    size_t wins = 0;
    for (size_t h = 0; h < client.hands.size(); ++h)
    {
        const HandSeen& seen = client.hands[h];
        int winner = -1;
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(Sign(seen.scores[c]), seen.outcomes[c]) << "hand " << h << " chair " << c;
            if (seen.outcomes[c] > 0)
                winner = c;
        }
        EXPECT_EQ(seen.drawn, winner < 0) << "hand " << h;
        for (int c = 0; c < 4; ++c)
            if (c != winner)
            {
                EXPECT_EQ(0, seen.winCodes[c]) << "hand " << h << " chair " << c;
                EXPECT_EQ(0, seen.numbers[c]) << "hand " << h << " chair " << c;
            }
        if (winner < 0)
            continue;
        // The fan column shows the winner's fans, as its win record counts them.
        EXPECT_GT(seen.numbers[winner], 0) << "hand " << h;
        EXPECT_EQ(seen.winPoints[winner], seen.numbers[winner]) << "hand " << h;
        ASSERT_LT(wins, winTiles.size()) << "a result with a winner but no accepted win";
        EXPECT_TRUE(TileIsValid(seen.winCodes[winner]));
        EXPECT_EQ(winTiles[wins++], seen.winCodes[winner]) << "hand " << h;
    }
    EXPECT_EQ(winTiles.size(), wins);
}

} // namespace

TEST(TableServer, SeveralSeededHandsWithTheRightBodiesAndZeroSumScores)
{
    int readySeen = 0;
    for (bool cipher : {false, true})
    {
        TableServerOptions opt;
        opt.seed = cipher ? 11 : 5;
        opt.cipher = cipher;
        opt.wild = cipher;
        opt.transcriptPath = TranscriptPath(cipher ? "cipher" : "plain");
        CTableServer server(opt);
        BotClient client;
        client.chair = 2;
        client.handsWanted = 3;
        EXPECT_EQ(3, PlayAgainst(server, client));
        EXPECT_TRUE(client.errors.empty()) << client.errors.front();
        EXPECT_EQ(0, server.refusals());
        ASSERT_EQ(3u, client.hands.size());
        for (size_t h = 0; h < client.hands.size(); ++h)
        {
            const int* s = client.hands[h].scores;
            EXPECT_EQ(0, s[0] + s[1] + s[2] + s[3]) << "hand " << h;
            EXPECT_EQ(std::vector<int>(s, s + 4), server.handScores()[h]);
        }
        ExpectOutcomes(client);
        // The table is set up once; every hand has its ready answers, deal and result.
        EXPECT_EQ(1, Count(client.ids, TS_CREATE_GAME));
        EXPECT_EQ(12, Count(client.ids, TS_READY | MSG_REPLY_BIT));
        EXPECT_EQ(3, Count(client.ids, TS_DEAL));
        EXPECT_EQ(cipher ? 3 : 0, Count(client.ids, TS_WILD_TILES));
        EXPECT_EQ(3, Count(client.ids, TS_HAND_RESULT));
        EXPECT_GT(Count(client.ids, TS_DISCARD), 20);
        readySeen += client.readyDeclarations;
        // As a real table: each request carries the turn clock, and the rule message each
        // chair's ready flag (the automatic players ready, the client not yet).
        for (const TableMsg& m : client.received)
        {
            if (m.id == TS_REQUEST && !(m.Word(2) & REQ_FLOWER))
                EXPECT_EQ(kTableTurnSeconds, m.Word(3));
            if (m.id == TS_GAME_RULE)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(c == client.chair ? 0 : 1, m.Word(41 + c)) << "chair " << c;
        }
        std::string transcript = ReadFile(opt.transcriptPath);
        EXPECT_NE(std::string::npos, transcript.find("< 0x0000B003 len 24"));
        EXPECT_NE(std::string::npos, transcript.find("> 0x0000B008 len 3636"));
    }
    EXPECT_GT(readySeen, 0); // automatic players declare ready hands with 0xB018
}

// The centre panel's winds come with each hand's ready answer (display words B and D): the
// hand's wind is the banker's place from chair 0, the first banker, and the prevailing wind
// moves on each time the deal has gone round; the model's wind message says the same.
TEST(TableServer, TheWindsFollowTheDealAroundTheTable)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.transcriptPath = TranscriptPath("winds");
    CTableServer server(opt);
    BotClient client;
    client.chair = 2;
    client.handsWanted = 8;
    EXPECT_EQ(8, PlayAgainst(server, client));
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    std::vector<int> prevailing, handWind, bankers, modelWind;
    for (const TableMsg& m : client.received)
    {
        if (m.id == (TS_READY | MSG_REPLY_BIT) && m.Word(0) == client.chair)
        {
            prevailing.push_back(m.Word(6));
            handWind.push_back(m.Word(8));
        }
        else if (m.id == TS_SEAT_ORDER)
            bankers.push_back(m.Word(4));
        else if (m.id == TS_SET_WIND)
            modelWind.push_back(m.Word(0));
    }
    ASSERT_EQ(8u, bankers.size());
    ASSERT_EQ(8u, handWind.size());
    ASSERT_EQ(8u, modelWind.size());
    int round = 0, moves = 0;
    for (size_t h = 0; h < bankers.size(); ++h)
    {
        SCOPED_TRACE(h);
        if (h > 0 && bankers[h] != bankers[h - 1])
        {
            ++moves;
            EXPECT_EQ((bankers[h - 1] + 1) % 4, bankers[h]) << "the deal passes to the next chair";
            if (bankers[h] == 0)
                ++round;
        }
        EXPECT_EQ(bankers[h], handWind[h]);
        EXPECT_EQ(round % 4, prevailing[h]);
        EXPECT_EQ(round % 4, modelWind[h]);
    }
    EXPECT_GT(moves, 0) << "the seed must pass the deal at least once";
}

TEST(TableServer, UnansweredClaimOffersAreWithdrawn)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.turnSeconds = 0; // no clock: the claim limit alone
    opt.claimTimeoutMs = 100;
    opt.transcriptPath = TranscriptPath("withdrawn");
    CTableServer server(opt);
    BotClient client;
    client.chair = 2;
    client.ignoreClaims = true;
    EXPECT_EQ(1, PlayAgainst(server, client));
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    EXPECT_GT(client.withdrawals, 0);
    EXPECT_EQ(0, server.refusals()); // the late pass of a withdrawn offer is no fault
}

// A claim offer carries the clock the server keeps to: the turn clock's seconds, but no more
// than the claim limit allows, and the offer is withdrawn only after that clock has run out. A
// turn clock longer than the limit must not show while the offer goes at the limit.
TEST(TableServer, AClaimOfferIsWithdrawnOnlyAfterTheClockItCarries)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.turnSeconds = 3;
    opt.claimTimeoutMs = 1000;
    CTableServer server(opt);
    BotClient client;
    client.chair = 2;
    client.ignoreClaims = true;
    client.ignoreClaimsUpTo = 1;
    EXPECT_EQ(1, PlayAgainst(server, client));
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    ASSERT_EQ(1u, client.withdrawnAfter.size());
    const int clock = client.withdrawnAfter[0].first;
    EXPECT_EQ(1, clock) << "the offer's clock is not the claim limit's";
    EXPECT_GE(client.withdrawnAfter[0].second, (DWORD)clock * 1000)
        << "withdrawn while its clock of " << clock << " s still ran";
}

// Keep-alives tell the server the client is there, and nothing more: a client that only sends
// them while it thinks is not dropped as silent, but a claim offer it leaves unanswered is
// still withdrawn when its time is up (the keep-alives do not make that wait start again).
TEST(TableServer, KeepAlivesKeepTheClientButDoNotHoldAnOfferOpen)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.turnSeconds = 0; // no clock: the claim limit alone
    opt.claimTimeoutMs = 600;
    opt.clientTimeoutMs = 1500;
    opt.transcriptPath = TranscriptPath("keepalive");
    CTableServer server(opt);
    BotClient client;
    client.chair = 2;
    client.ignoreClaims = true;
    client.keepAliveMs = 200;
    client.quietMs = 30000;
    // Thinks over its first turn for twice the server's silence limit, sending keep-alives.
    client.misbehave = [](BotClient& c, int)
    {
        for (int i = 0; i < 15; ++i)
        {
            Sleep(200);
            c.Send(TS_KEEPALIVE, {});
        }
    };
    EXPECT_EQ(1, PlayAgainst(server, client));
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    EXPECT_EQ(std::string::npos, ReadFile(opt.transcriptPath).find("client silent"))
        << "the thinking client was dropped";
    EXPECT_GT(client.withdrawals, 0);
    EXPECT_EQ(1u, client.hands.size()) << "the hand did not end";
}

TEST(TableServer, AutomaticTableEndsHandsByWinsAndByTheExhaustedWall)
{
    TableServerOptions opt;
    opt.autoClient = true;
    opt.hands = 30;
    opt.seed = 3;
    CTableServer server(opt);
    EXPECT_EQ(30, server.Run());
    int wins = 0, sum = 0;
    for (const std::vector<int>& h : server.handScores())
    {
        EXPECT_EQ(0, h[0] + h[1] + h[2] + h[3]);
        bool won = h[0] || h[1] || h[2] || h[3];
        wins += won;
    }
    for (int c = 0; c < 4; ++c)
        sum += server.totals()[c];
    EXPECT_EQ(0, sum);
    EXPECT_GT(wins, 0);
    EXPECT_GT(server.drawnHands(), 0);
    EXPECT_EQ(30 - wins, server.drawnHands());
}

// A fixed table: the client (chair 0, banker) discards 5 bamboo, which chair 1 can chow,
// chair 3 can kong and chair 2 completes its hand with. The win goes first; without the
// winning hand the kong goes before the chow.
TEST(TableServer, ClaimsFollowTheirPriorities)
{
    struct Case
    {
        const char* chair2;
        DWORD claimId; // what the client sees after its discard
        int claimer;
    } cases[] = {
        {"111m 222m 333m 99p 4s6s", TS_WIN | MSG_REPLY_BIT, 2},
        {"111m 222m 333m 99p 4s E", TS_KONG, 3},
    };
    for (const Case& c : cases)
    {
        std::string table = std::string("5s 1p1p 3p3p EE SS WW NN G ") +
                            "3s4s 2p2p 4p4p 6p6p RR BB 7m " + c.chair2 +
                            " 5s5s5s 7p7p 8p8p 4m4m 6m8m 9m9m";
        std::vector<int> wall = judgetest::ParseTiles(table.c_str(), 0);
        ASSERT_EQ(14u + 13 * 3, wall.size()) << c.chair2;
        TableServerOptions opt;
        opt.stackedWall = wall;
        opt.transcriptPath = TranscriptPath("claims");
        CTableServer server(opt);
        BotClient client;
        client.chair = 0;
        client.handsWanted = 1;
        client.misbehave = [](BotClient& b, int)
        { std::rotate(b.hand.begin(), b.hand.begin() + 1, b.hand.end()); };
        PlayAgainst(server, client);
        EXPECT_TRUE(client.errors.empty()) << client.errors.front();
        // The first discard is the client's 5 bamboo (the rule picks a single tile, newest
        // last: the rotation above puts 5 bamboo last).
        auto first = std::find(client.ids.begin(), client.ids.end(), (DWORD)TS_DISCARD);
        ASSERT_NE(client.ids.end(), first);
        size_t at = first - client.ids.begin();
        ASSERT_EQ(0x140, client.received[at].Word(3) & 0xFF0);
        ASSERT_LT(at + 1, client.ids.size());
        EXPECT_EQ(c.claimId, client.ids[at + 1]) << c.chair2;
        EXPECT_EQ(c.claimer, client.received[at + 1].Word(0)) << c.chair2;
        if (c.claimId == (TS_WIN | MSG_REPLY_BIT))
            EXPECT_EQ(TS_WIN_ACCEPTED, client.received[at + 1].status) << "a win, not a refusal";
    }
}

TEST(TableServer, BadClientInputIsRefusedWithALogLine)
{
    TableServerOptions opt;
    opt.seed = 9;
    opt.transcriptPath = TranscriptPath("bad");
    CTableServer server(opt);
    BotClient client;
    client.chair = 1;
    client.handsWanted = 1;
    client.misbehave = [](BotClient& b, int serial)
    {
        b.Send(TS_DISCARD, Words({b.chair, serial, 0}));                // short body
        b.Send(TS_DISCARD, Words({b.chair, serial + 7, 0, b.hand[0]})); // wrong serial
        b.Send(TS_DISCARD, Words({b.chair, serial, 0, 0x461})); // a tile not held (or no tile)
        b.Send(TS_WIN, std::vector<BYTE>(TS_WIN_BODY - 4, 0));  // short win claim
        std::vector<BYTE> claim(TS_WIN_BODY, 0); // a whole claim for a hand that does not win
        memcpy(&claim[0], &b.chair, 4);
        memcpy(&claim[4], &serial, 4);
        b.Send(TS_WIN, claim);
    };
    PlayAgainst(server, client);
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    EXPECT_EQ(1u, client.hands.size()); // the hand goes on after the refusals
    EXPECT_EQ(5, server.refusals());
    auto reply = std::find(client.ids.begin(), client.ids.end(), TS_WIN | MSG_REPLY_BIT);
    ASSERT_NE(client.ids.end(), reply);
    EXPECT_EQ(TS_WIN_REFUSED, client.received[reply - client.ids.begin()].status);
    std::string t = ReadFile(opt.transcriptPath);
    EXPECT_NE(std::string::npos, t.find("refused: 0x0000B016 (12 bytes)"));
    EXPECT_NE(std::string::npos, t.find("wanted chair 1 serial"));
    EXPECT_NE(std::string::npos, t.find("does not hold"));
    EXPECT_NE(std::string::npos, t.find("refused: 0x0000B01C (504 bytes)"));
    EXPECT_NE(std::string::npos, t.find("refused: win claim of a hand that does not win"));
}

TEST(TableServer, ShortLoginIsRefused)
{
    TableServerOptions opt;
    opt.transcriptPath = TranscriptPath("login");
    opt.clientTimeoutMs = 3000;
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    std::thread t([&] { server.Run(); });
    TableLink link(ConnectLoopback(server.port()));
    link.Send(TS_LOGIN, std::vector<BYTE>(40, 0));
    TableMsg m;
    ASSERT_EQ(1, link.Receive(&m, 10000));
    EXPECT_EQ(TS_LOGIN | MSG_REPLY_BIT, m.id);
    EXPECT_NE(1u, m.status & 0xFF);
    link.Send(TS_LEAVE, {});
    link.Close();
    t.join();
    EXPECT_EQ(1, server.refusals());
    EXPECT_NE(std::string::npos, ReadFile(opt.transcriptPath).find("refused: login body of 40"));
}

TEST(TableServer, MultipliersChosenBetweenHandsScaleTheScores)
{
    TableServerOptions opt;
    opt.seed = 21;
    opt.multiplier = true;
    opt.transcriptPath = TranscriptPath("multiplier");
    CTableServer server(opt);
    BotClient client;
    client.chair = 1;
    client.handsWanted = 3;
    client.multiplierChoice = 1; // twice
    EXPECT_EQ(3, PlayAgainst(server, client));
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    EXPECT_EQ(0, server.refusals());
    // Offered after every hand; the players' exponents (base 1) come before the next hand.
    EXPECT_EQ(3, Count(client.ids, TS_MULTIPLE));
    std::vector<const TableMsg*> replies;
    for (const TableMsg& m : client.received)
        if (m.id == (TS_MULTIPLE | MSG_REPLY_BIT))
            replies.push_back(&m);
    ASSERT_EQ(2u, replies.size());
    for (const TableMsg* r : replies)
    {
        EXPECT_EQ(1, r->Word(1));
        EXPECT_EQ(1, r->Word(4));
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(r->Word(c) >= 0 && r->Word(c) <= TS_MULTIPLE_HIGHEST);
    }
    ASSERT_EQ(3u, client.hands.size());
    for (size_t h = 1; h < 3; ++h)
    {
        const int* s = client.hands[h].scores;
        EXPECT_EQ(0, s[0] + s[1] + s[2] + s[3]);
        EXPECT_EQ(0, s[1] % 2) << "hand " << h << ": the client's doubled score " << s[1];
    }
}

// The client drops its connection in the middle of a hand and logs in again: it gets the
// table set up again, the state message with its own hand, and the request it owed.
TEST(TableServer, ClientThatLogsInAgainGetsTheTableAndTheOpenRequest)
{
    struct Case
    {
        const char* on;
        int at;
        int phase;
    } cases[] = {{"turn", 3, 2}, {"claim", 1, 6}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.on);
        TableServerOptions opt;
        opt.seed = 5;
        opt.cipher = true;
        opt.transcriptPath = TranscriptPath("reconnect");
        CTableServer server(opt);
        BotClient client;
        client.chair = 2;
        client.dropAt = k.at;
        client.dropOn = k.on;
        EXPECT_EQ(1, PlayAgainst(server, client));
        EXPECT_TRUE(client.errors.empty()) << client.errors.front();
        EXPECT_EQ(0, server.refusals());
        EXPECT_EQ(1, server.reconnects());
        ASSERT_EQ(1u, client.states.size());
        const TableMsg& st = client.states[0];
        EXPECT_EQ(k.phase, st.Word(0));
        std::vector<int> restored(client.handAtDrop.size());
        for (size_t i = 0; i < restored.size(); ++i)
            restored[i] = st.Word((184 - 8) / 4 + i);
        std::sort(restored.begin(), restored.end());
        EXPECT_EQ(client.handAtDrop, restored);
        EXPECT_EQ((int)client.handAtDrop.size(), st.Word((168 - 8) / 4 + 2));
        // After the state: the open request again, with the serial the client did not answer.
        auto at = std::find(client.ids.begin(), client.ids.end(), (DWORD)TS_GAME_STATE);
        auto next = std::find(at, client.ids.end(), (DWORD)TS_REQUEST);
        ASSERT_NE(client.ids.end(), next);
        EXPECT_EQ(2, client.received[next - client.ids.begin()].Word(0));
        EXPECT_EQ(2, Count(client.ids, TS_CREATE_GAME));
        ASSERT_EQ(1u, client.hands.size());
        const int* s = client.hands[0].scores;
        EXPECT_EQ(0, s[0] + s[1] + s[2] + s[3]);
    }
}

// A fixed table: the client (chair 0) pongs 5 bamboo from chair 1, later draws the fourth
// and adds it to the pong. Chair 2 waits on 5 bamboo (4-6 bamboo) and robs the kong; with 7
// bamboo instead of 6 nobody can, and the client draws the kong's replacement.
TEST(TableServer, AddedKongIsRobbedByAWinOnItsTile)
{
    struct Case
    {
        const char* robberTiles;
        bool robbed;
    } cases[] = {{"4s6s", true}, {"4s7s", false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.robberTiles);
        std::string table = std::string("5s5s 1m1m1m 7p7p7p 9p9p9p G B E ") +   // chair 0
                            "5s 2m2m2m 4m4m 6m6m6m 8m8m 3p3p " +                // chair 1
                            "1s1s1s 2s2s2s 3s3s3s " + k.robberTiles + " N W " + // chair 2
                            "7m7m 9m9m 1p1p 4p4p 6p6p 8s8s S " +                // chair 3
                            "N 7s N R 5s"; // the draws of chairs 1, 1, 2, 3 and 0
        std::vector<int> wall = judgetest::ParseTiles(table.c_str(), 0);
        ASSERT_EQ(14u + 13 * 3 + 5, wall.size());
        TableServerOptions opt;
        opt.stackedWall = wall;
        opt.transcriptPath = TranscriptPath("robbed");
        CTableServer server(opt);
        BotClient client;
        client.chair = 0;
        PlayAgainst(server, client);
        EXPECT_TRUE(client.errors.empty()) << client.errors.front();
        EXPECT_EQ(0, server.refusals());
        auto kong = std::find_if(client.received.begin(), client.received.end(),
                                 [](const TableMsg& m) { return m.id == TS_KONG; });
        ASSERT_NE(client.received.end(), kong);
        EXPECT_EQ(0, kong->Word(0));
        EXPECT_EQ(TS_KONG_ADDED, kong->Word(3));
        EXPECT_EQ(0x140, kong->Word(2) & 0xFF0);
        ASSERT_NE(client.received.end(), kong + 1);
        const TableMsg& after = *(kong + 1);
        EXPECT_EQ(k.robbed ? 1 : 0, server.robbedKongs());
        if (k.robbed)
        {
            // The win reply: chair 2 wins on the kong's tile, given by chair 0, who pays.
            EXPECT_EQ(TS_WIN | MSG_REPLY_BIT, after.id);
            EXPECT_EQ(2, after.Word(0));
            EXPECT_EQ(0, after.Word(1));
            EXPECT_EQ(kong->Word(2), after.Word(2));
            ASSERT_EQ(1u, client.hands.size());
            EXPECT_GT(client.hands[0].scores[2], 0);
            EXPECT_EQ(-client.hands[0].scores[2], client.hands[0].scores[0]);
            // The robber won, the kong's owner lost, the two others are even.
            const int* out = client.hands[0].outcomes;
            EXPECT_EQ(std::vector<int>({-1, 0, 1, 0}), std::vector<int>(out, out + 4));
            EXPECT_EQ(kong->Word(2), client.hands[0].winCodes[2]);
        }
        else
        {
            // The kong stands: its replacement comes from the wall's tail.
            EXPECT_EQ(TS_DRAW, after.id);
            EXPECT_EQ(0, after.Word(0));
            EXPECT_EQ(1, after.Word(1));
        }
    }
}

TEST(TableServer, LoginAgainAtAnotherChairIsRefused)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.reconnectMs = 1500;
    opt.transcriptPath = TranscriptPath("reconnect_chair");
    CTableServer server(opt);
    BotClient client;
    client.chair = 2;
    client.dropAt = 2;
    client.reconnectChair = 3;
    EXPECT_EQ(0, PlayAgainst(server, client));
    EXPECT_EQ(0, server.reconnects());
    EXPECT_EQ(1, server.refusals());
    // The refusal is an empty login answer with a status other than 1.
    EXPECT_NE(client.errors.end(),
              std::find(client.errors.begin(), client.errors.end(), "login refused"));
    std::string t = ReadFile(opt.transcriptPath);
    EXPECT_NE(std::string::npos,
              t.find("refused: login again at chair 3, the client's chair is 2"));
    EXPECT_NE(std::string::npos, t.find("the client did not come back"));
}

TEST(TableServer, ResynchronisationRequestGetsTheStateAndTheOpenRequestAgain)
{
    TableServerOptions opt;
    opt.seed = 7;
    opt.transcriptPath = TranscriptPath("resync");
    CTableServer server(opt);
    BotClient client;
    client.chair = 1;
    client.misbehave = [](BotClient& b, int) { b.Send(TS_RESYNC, Words({0, 0, 0})); };
    client.answerAfterMisbehave = false;
    EXPECT_EQ(1, PlayAgainst(server, client));
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    EXPECT_EQ(0, server.refusals());
    ASSERT_EQ(1u, client.states.size());
    EXPECT_EQ(2, client.states[0].Word(0)); // in play
    // The state, then the client's own turn again.
    auto at = std::find(client.ids.begin(), client.ids.end(), (DWORD)TS_GAME_STATE);
    auto next = std::find(at, client.ids.end(), (DWORD)TS_REQUEST);
    ASSERT_NE(client.ids.end(), next);
    const TableMsg& again = client.received[next - client.ids.begin()];
    EXPECT_EQ(1, again.Word(0));
    EXPECT_TRUE(again.Word(2) & REQ_TURN);
}

// A client that discards a tile it does not hold and then waits has lost track of its hand:
// after a short silence it gets the table and its turn again, and the game goes on. One that
// keeps answering wrongly has its turn played for it.
TEST(TableServer, RefusedAnswerIsFollowedByTheTableAndTheRequestAgain)
{
    for (bool stubborn : {false, true})
    {
        TableServerOptions opt;
        opt.seed = 5;
        opt.recoverMs = 200;
        opt.transcriptPath = TranscriptPath(stubborn ? "recover_stubborn" : "recover");
        CTableServer server(opt);
        BotClient client;
        client.chair = 1;
        client.handsWanted = 1;
        int wrong = 0;
        client.misbehave = [&](BotClient& b, int serial)
        {
            b.Send(TS_DISCARD, Words({b.chair, serial, 0, 0x461}));
            ++wrong;
        };
        client.answerAfterMisbehave = false;
        if (stubborn)
            client.onRequestAgain = [&](BotClient& b, int serial)
            {
                b.Send(TS_DISCARD, Words({b.chair, serial, 0, 0x461}));
                ++wrong;
                return true;
            };
        EXPECT_EQ(1, PlayAgainst(server, client)) << stubborn;
        EXPECT_EQ(stubborn ? kMaxWrongAnswers + 1 : 1, wrong);
        EXPECT_EQ(wrong, server.refusals());
        ASSERT_EQ((size_t)(stubborn ? kMaxWrongAnswers : 1), client.states.size()) << stubborn;
        EXPECT_EQ(2, client.states[0].Word(0)); // in play
        auto at = std::find(client.ids.begin(), client.ids.end(), (DWORD)TS_GAME_STATE);
        ASSERT_NE(client.ids.end(), at);
        ASSERT_NE(client.ids.end(), at + 1);
        const TableMsg& again = client.received[at + 1 - client.ids.begin()];
        EXPECT_EQ((DWORD)TS_REQUEST, again.id);
        EXPECT_EQ(1, again.Word(0));
        EXPECT_TRUE(again.Word(2) & REQ_TURN);
        std::string t = ReadFile(opt.transcriptPath);
        EXPECT_NE(std::string::npos, t.find("refused: discard of 0x461"));
        EXPECT_EQ(stubborn, t.find("its turn is played for it") != std::string::npos);
        EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    }
}

namespace
{
// A field where the client reads it: the 32-bit word at a byte offset counted from the
// message's first byte, its header included (8 bytes, 12 in a reply with its status word),
// as the client's handlers count. INT32_MIN when the body does not reach it.
int32_t FieldAt(const TableMsg& m, int offset)
{
    const int header = (m.id & MSG_REPLY_BIT) ? 12 : 8;
    if (offset == 8 && header == 12)
        return (int32_t)m.status;
    int32_t v = INT32_MIN;
    if (offset >= header && offset - header + 4 <= (int)m.body.size())
        memcpy(&v, &m.body[offset - header], 4);
    return v;
}

// What the hand a message belongs to came to, from the server's side.
struct HandFacts
{
    int clientChair = 0;
    int winner = -1;
    int delta[4] = {0};
    int winTile = 0;   // the tile of the accepted win reply
    int banker = -1;   // from the client's ready answer
    int winPoints = 0; // the points of the winner's win record
};
} // namespace

// Every field the table server writes for a played game lies where the client reads it.
// The offsets are written as the client's handlers count them, from the message's first
// byte; the values come from the server's own account of each hand.
TEST(TableServer, EveryFieldLiesWhereTheClientReadsIt)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.transcriptPath = TranscriptPath("fields");
    CTableServer server(opt);
    BotClient client;
    client.chair = 2;
    client.handsWanted = 3;
    client.phraseOnTurn = 10003;
    EXPECT_EQ(3, PlayAgainst(server, client));
    ASSERT_TRUE(client.errors.empty()) << client.errors.front();
    ASSERT_EQ(3u, server.handScores().size());

    // The facts of each hand, by the server's scores and the messages' own order.
    std::vector<HandFacts> facts(3);
    size_t h = 0;
    for (const TableMsg& m : client.received)
    {
        if (h >= facts.size())
            break;
        HandFacts& f = facts[h];
        f.clientChair = client.chair;
        if (m.id == (TS_READY | MSG_REPLY_BIT) && FieldAt(m, 12) == client.chair)
            f.banker = FieldAt(m, 28);
        if (m.id == (TS_WIN | MSG_REPLY_BIT) && m.status == TS_WIN_ACCEPTED)
            f.winTile = FieldAt(m, 20);
        if (m.id == TS_HAND_RESULT)
        {
            for (int c = 0; c < 4; ++c)
            {
                f.delta[c] = server.handScores()[h][c];
                if (f.delta[c] > 0)
                    f.winner = c;
            }
            if (f.winner >= 0)
                f.winPoints = FieldAt(m, 400 + 776 * f.winner);
            ++h;
        }
    }
    ASSERT_TRUE(
        std::any_of(facts.begin(), facts.end(), [](const HandFacts& f) { return f.winner >= 0; }))
        << "the seed must give a win";

    struct Field
    {
        DWORD id;
        int at, step, count; // the field's offsets: at + step * i, i < count
        const char* what;
        std::function<int(const HandFacts&, const TableMsg&, int i)> want;
        bool flag; // only whether the value is non-zero counts
    };
    const Field fields[] = {
        {TS_HAND_RESULT, 8, 0, 1, "no-winner flag",
         [](const HandFacts& f, const TableMsg&, int) { return f.winner < 0; }, true},
        {TS_HAND_RESULT, 16, 4, 4, "score change",
         [](const HandFacts& f, const TableMsg&, int i) { return f.delta[i]; }, false},
        {TS_HAND_RESULT, 392 + 8, 776, 4, "win record's points (only the winner's)",
         [](const HandFacts& f, const TableMsg&, int i) { return i == f.winner; }, true},
        {TS_HAND_RESULT, 392 + 162 * 4, 776, 4, "win record's winning tile",
         [](const HandFacts& f, const TableMsg&, int i) { return i == f.winner ? f.winTile : 0; },
         false},
        {TS_HAND_RESULT, 3596, 4, 4, "the result window's first number column: the fans",
         [](const HandFacts& f, const TableMsg&, int i) { return i == f.winner ? f.winPoints : 0; },
         false},
        {TS_HAND_RESULT, 3628, 4, 4, "outcome",
         [](const HandFacts& f, const TableMsg&, int i) { return Sign(f.delta[i]); }, false},
        {TS_WIN | MSG_REPLY_BIT, 12, 0, 1, "winner of the accepted win",
         [](const HandFacts& f, const TableMsg& m, int)
         { return m.status == TS_WIN_ACCEPTED ? f.winner : FieldAt(m, 12); },
         false},
        {TS_WIN | MSG_REPLY_BIT, 20, 0, 1, "winning tile",
         [](const HandFacts& f, const TableMsg& m, int)
         { return m.status == TS_WIN_ACCEPTED ? f.winTile : FieldAt(m, 20); },
         false},
        {TS_SEAT_ORDER, 24, 0, 1, "banker",
         [](const HandFacts& f, const TableMsg&, int) { return f.banker; }, false},
        {TS_DEAL, 8, 0, 1, "dealt chair",
         [](const HandFacts& f, const TableMsg&, int) { return f.clientChair; }, false},
        {TS_DEAL, 16, 0, 1, "dealt tiles",
         [](const HandFacts& f, const TableMsg&, int)
         { return f.banker == f.clientChair ? 14 : 13; },
         false},
        {TS_DRAW, 24, 0, 1, "drawn tile (shown to its drawer only)",
         [](const HandFacts& f, const TableMsg& m, int) { return FieldAt(m, 8) == f.clientChair; },
         true},
        {TS_DISCARD, 20, 0, 1, "discarded tile",
         [](const HandFacts&, const TableMsg& m, int) { return TileIsValid(FieldAt(m, 20)); },
         true},
        {TS_GAME_RULE, 136, 0, 1, "rule flags: ready at once",
         [](const HandFacts&, const TableMsg&, int) { return 0; }, false},
        {TS_GAME_RULE, 172, 4, 4, "each chair's ready flag",
         [](const HandFacts& f, const TableMsg&, int i) { return i != f.clientChair; }, false},
        {TS_GAME_RULE, 188, 0, 1, "discard cipher",
         [](const HandFacts&, const TableMsg&, int) { return 0; }, false},
        {TS_SEAT_EFFECT, 8, 0, 1, "phrase's chair",
         [](const HandFacts& f, const TableMsg&, int) { return f.clientChair; }, false},
        {TS_SEAT_EFFECT, 32, 0, 1, "phrase's voice",
         [](const HandFacts&, const TableMsg&, int) { return 7; }, false},
        {TS_SEAT_EFFECT, 40, 0, 1, "phrase's id",
         [](const HandFacts&, const TableMsg&, int) { return 10003; }, false},
        {TS_USER_VALUES, 32, 28, 4, "each user's number in the list",
         [](const HandFacts&, const TableMsg&, int) { return 1000; }, false},
    };
    std::map<DWORD, int> seen;
    for (const Field& field : fields)
    {
        h = 0;
        for (const TableMsg& m : client.received)
        {
            if (h >= facts.size())
                break;
            if (m.id == field.id)
            {
                ++seen[field.id];
                for (int i = 0; i < field.count; ++i)
                {
                    int got = FieldAt(m, field.at + field.step * i);
                    int want = field.want(facts[h], m, i);
                    if (field.flag)
                        EXPECT_EQ(want != 0, got != 0)
                            << field.what << " at " << field.at + field.step * i << ", hand " << h;
                    else
                        EXPECT_EQ(want, got)
                            << field.what << " at " << field.at + field.step * i << ", hand " << h;
                }
            }
            if (m.id == TS_HAND_RESULT)
                ++h;
        }
    }
    for (const Field& field : fields)
        EXPECT_GT(seen[field.id], 0) << "no message 0x" << std::hex << field.id;
}

// A phrase is relayed to the table whenever the player picks it: in its own turn and while
// a claim is offered too, as a real table does, with the game going on as before.
TEST(TableServer, APhraseIsRelayedInATurnAndInAClaimOffer)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.transcriptPath = TranscriptPath("phrase");
    CTableServer server(opt);
    BotClient client;
    client.chair = 2;
    client.phraseOnTurn = 10001;
    client.phraseOnClaim = 10002;
    EXPECT_EQ(1, PlayAgainst(server, client));
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    EXPECT_EQ(0, server.refusals()) << ReadFile(opt.transcriptPath);
    std::vector<int> relayed;
    for (const TableMsg& m : client.received)
        if (m.id == TS_SEAT_EFFECT)
        {
            EXPECT_EQ(client.chair, m.Word(0));
            relayed.push_back(m.Word(8));
        }
    std::sort(relayed.begin(), relayed.end());
    EXPECT_EQ(std::vector<int>({10001, 10002}), relayed);
    // The request stayed open: the client was never sent the table again.
    EXPECT_TRUE(client.states.empty());
}

// The ready option "discard every tile drawn after ready" travels in the declaration's body
// word 3; the server's declaration gives the player the ready state that has the table
// discard its draws (1), and without the option the state that leaves them to the player.
TEST(TableServer, TheReadyOptionGivesTheStateThatDiscardsEachDraw)
{
    // The client (chair 0, banker) holds a hand that is ready once it lets 9 bamboo go.
    std::vector<int> wall =
        judgetest::ParseTiles("123m 456m 789m 123p 5p 9s 1s1s EE SS WW NN G 3s4s 2p2p 4p4p "
                              "6p6p RR BB 7m 1m1m1m 2m2m2m 3m3m3m 9p9p 4s",
                              0);
    for (int option : {1, 0})
    {
        SCOPED_TRACE(option);
        TableServerOptions opt;
        opt.stackedWall = wall;
        opt.transcriptPath = TranscriptPath("ready_option");
        CTableServer server(opt);
        BotClient client;
        client.chair = 0;
        client.readyDiscard = wall[13];
        client.readyAuto = option;
        PlayAgainst(server, client);
        EXPECT_TRUE(client.errors.empty()) << client.errors.front();
        EXPECT_EQ(0, server.refusals()) << ReadFile(opt.transcriptPath);
        auto at = std::find_if(client.received.begin(), client.received.end(),
                               [&](const TableMsg& m)
                               { return m.id == TS_READY_HAND && m.Word(0) == 0; });
        ASSERT_NE(client.received.end(), at) << "the declaration was not taken";
        EXPECT_EQ(wall[13], at->Word(2));
        EXPECT_EQ(option, at->Word(5)) << "the ready state";
        EXPECT_EQ(1, at->Word(6));
        // The declared hand keeps its wait: it is offered no pong or chow on a discard, only a
        // win or a kong.
        for (auto m = at; m != client.received.end(); ++m)
            if (m->id == TS_REQUEST && m->Word(0) == 0 && !(m->Word(2) & REQ_TURN))
                EXPECT_NE(0, m->Word(2) & (REQ_WIN | REQ_KONG))
                    << "offer 0x" << std::hex << m->Word(2) << " after the declaration";
    }
}

// The room's user list follows the table's set-up, as the platform's server sends it: one
// record per player at the table, with no box for the player (status 0).
TEST(TableServer, TheRoomsUserListNamesThePlayersAtTheTable)
{
    TableServerOptions opt;
    opt.seed = 5;
    CTableServer server(opt);
    BotClient client;
    client.chair = 1;
    EXPECT_EQ(1, PlayAgainst(server, client));
    auto setUp =
        std::find_if(client.received.begin(), client.received.end(),
                     [](const TableMsg& m) { return m.id == TS_EVENT && m.Word(0) == 16; });
    auto list = std::find_if(client.received.begin(), client.received.end(),
                             [](const TableMsg& m) { return m.id == TS_USER_VALUES; });
    ASSERT_NE(client.received.end(), list);
    EXPECT_LT(setUp - client.received.begin(), list - client.received.begin());
    EXPECT_EQ(0u, list->status);
    std::vector<std::string> names;
    for (size_t r = 0; r + TS_USER_RECORD_BODY <= list->body.size(); r += TS_USER_RECORD_BODY)
        names.push_back(
            std::string((const char*)&list->body[r], strnlen((const char*)&list->body[r], 20)));
    EXPECT_EQ(std::vector<std::string>({"bot0", "tester", "bot2", "bot3"}), names);
}

namespace
{
// A connection to the table's chat service and every whole line it got, in order.
struct ChatLines
{
    SOCKET s = INVALID_SOCKET;
    std::vector<std::string> seen;
    std::string partial;
    bool closed = false; // the service closed the connection

    explicit ChatLines(USHORT port) : s(ConnectLoopback(port)) {}
    ~ChatLines() { closesocket(s); }
    // Reads until n lines have come in all, the service closes the connection or 20 s pass.
    void ReadUntil(size_t n)
    {
        const DWORD start = GetTickCount();
        while (seen.size() < n && !closed && GetTickCount() - start < 20000)
        {
            fd_set rd;
            FD_ZERO(&rd);
            FD_SET(s, &rd);
            timeval tv = {0, 50 * 1000};
            if (select(0, &rd, NULL, NULL, &tv) <= 0)
                continue;
            char buf[512];
            const int got = recv(s, buf, sizeof(buf), 0);
            if (got <= 0)
            {
                closed = true;
                break;
            }
            partial.append(buf, (size_t)got);
            for (size_t end; (end = partial.find('\n')) != std::string::npos;)
            {
                seen.push_back(partial.substr(0, end));
                partial.erase(0, end + 1);
            }
        }
    }
};

const std::vector<std::string> kChatBeforeLogin = {
    "USER\tbot1\t明月\t游戏中", "USER\tbot2\t松涛\t游戏中", "USER\tbot3\t竹影\t游戏中"};
const std::vector<std::string> kChatPlaying = {
    "USER\tbot0\t清风\t游戏中", "USER\ttester\ttester\t游戏中", "USER\tbot2\t松涛\t游戏中",
    "USER\tbot3\t竹影\t游戏中"};
} // namespace

// The table's chat service, as the chat control reads it: on its own port, a line per user at
// the table (name, nickname, state), all of them again whenever one changes: the automatic
// players with their nicknames from the start, the player once logged in (its nickname its
// user record's second name, its own name), away while its connection is broken and back
// after its login again, away once it has left. The service tells each connection the table
// as it stands when it gets to it (changes close together may come as one batch), so the
// player takes each step only once the service has told the one before.
TEST(TableServer, TheChatServiceTellsEachUsersNicknameAndState)
{
    TableServerOptions opt;
    opt.seed = 5;
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    ASSERT_NE(0, server.chatPort());
    ASSERT_NE(server.port(), server.chatPort());
    ChatLines chat(server.chatPort());
    ASSERT_NE(INVALID_SOCKET, chat.s);
    std::vector<std::string> away = kChatPlaying;
    away[1] = "USER\ttester\ttester\t离开";
    std::vector<std::string> expected;
    // The next batch the service must tell, once it has told it.
    auto told = [&](const std::vector<std::string>& batch)
    {
        expected.insert(expected.end(), batch.begin(), batch.end());
        chat.ReadUntil(expected.size());
        EXPECT_EQ(expected, chat.seen);
    };
    told(kChatBeforeLogin);

    int hands = 0;
    std::thread t([&] { hands = server.Run(); });
    BotClient client;
    client.chair = 1;
    client.dropAt = 2;
    client.dropOn = "turn";
    client.onLoggedIn = [&] { told(kChatPlaying); };
    client.beforeReconnect = [&] { told(away); };
    client.Play(server.port());
    t.join();
    EXPECT_EQ(1, hands);
    EXPECT_EQ(1, server.reconnects());
    told(away);
}

// The chat service serves a bounded number of connections at one time: a newcomer beyond them
// is closed at once, with nothing told, and the ones it serves, the table's own (the first)
// among them, still hear of every change.
TEST(TableServer, TheChatServiceClosesNewcomersBeyondItsBoundAndKeepsTheFirst)
{
    TableServerOptions opt;
    opt.seed = 5;
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    std::vector<std::unique_ptr<ChatLines>> chats;
    for (size_t i = 0; i <= TS_CHAT_CONNECTIONS; ++i)
    {
        chats.emplace_back(new ChatLines(server.chatPort()));
        ASSERT_NE(INVALID_SOCKET, chats.back()->s);
    }
    for (size_t i = 0; i < TS_CHAT_CONNECTIONS; ++i)
    {
        chats[i]->ReadUntil(kChatBeforeLogin.size());
        EXPECT_EQ(kChatBeforeLogin, chats[i]->seen) << "connection " << i;
    }
    ChatLines& newcomer = *chats.back();
    newcomer.ReadUntil(1);
    EXPECT_TRUE(newcomer.closed) << "the newcomer beyond the bound was served";
    EXPECT_TRUE(newcomer.seen.empty());

    std::thread t([&] { server.Run(); });
    BotClient client;
    client.chair = 1;
    client.onLoggedIn = [&]
    {
        ChatLines& first = *chats.front();
        first.ReadUntil(kChatBeforeLogin.size() + kChatPlaying.size());
        EXPECT_FALSE(first.closed) << "the first connection was let go";
        std::vector<std::string> expected = kChatBeforeLogin;
        expected.insert(expected.end(), kChatPlaying.begin(), kChatPlaying.end());
        EXPECT_EQ(expected, first.seen);
    };
    client.Play(server.port());
    t.join();
    EXPECT_EQ(1u, client.hands.size());
}

// A connection that never says anything does not keep the player out: the player who comes
// after it logs in at once and plays, and the silent one is closed.
TEST(TableServer, ASilentFirstConnectionDoesNotKeepThePlayerOut)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.transcriptPath = TranscriptPath("silent");
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    TableLink silent(ConnectLoopback(server.port()));
    int hands = 0;
    std::thread t([&] { hands = server.Run(); });
    BotClient client;
    client.chair = 2;
    client.turnClock = true;
    client.Play(server.port());
    t.join();
    EXPECT_EQ(1, hands);
    EXPECT_TRUE(client.errors.empty()) << client.errors.front();
    EXPECT_EQ(1u, client.hands.size());
    // The silent connection was closed by the server.
    TableMsg m;
    EXPECT_EQ(-1, silent.Receive(&m, 30000));
    silent.Close();
}

// After a broken connection only the player who logged in first may take the chair again:
// a login with another name, or with the player's name and another ticket, is refused and
// gets nothing of the table; the player then comes back and plays on.
TEST(TableServer, ALoginAgainMustBeThePlayersOwn)
{
    struct Case
    {
        const char* name;
        const char* ticket;
    } cases[] = {{"mallory", "TICKET-2"}, {"tester", "GUESSED"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        TableServerOptions opt;
        opt.seed = 5;
        opt.transcriptPath = TranscriptPath("intruder");
        CTableServer server(opt);
        BotClient client;
        client.chair = 2;
        client.ticket = "TICKET-2";
        client.dropAt = 2;
        std::vector<DWORD> intruderGot;
        client.beforeReconnect = [&]
        {
            BotClient intruder;
            intruder.chair = 2;
            intruder.ticket = k.ticket;
            intruder.link.Attach(ConnectLoopback(server.port()));
            intruder.Login(k.name);
            intruder.Send(TS_CLIENT_READY, {});
            TableMsg m;
            while (intruder.link.Receive(&m, 10000) == 1)
            {
                intruderGot.push_back(m.id);
                if (m.id == (TS_LOGIN | MSG_REPLY_BIT))
                    EXPECT_NE(1u, m.status & 0xFF) << "the intruder's login was taken";
            }
            intruder.link.Close();
        };
        EXPECT_EQ(1, PlayAgainst(server, client));
        EXPECT_EQ(std::vector<DWORD>({TS_LOGIN | MSG_REPLY_BIT}), intruderGot)
            << "the intruder got more than its refusal";
        EXPECT_EQ(1, server.reconnects());
        EXPECT_EQ(1u, client.hands.size());
        EXPECT_EQ(1u, client.states.size());
        // The transcript keeps neither the ticket nor more than a line's worth of a body.
        std::string t = ReadFile(opt.transcriptPath);
        EXPECT_EQ(std::string::npos, t.find("54 49 43 4B 45 54")) << "the ticket was logged";
        std::istringstream lines(t);
        std::string line;
        size_t longest = 0;
        while (std::getline(lines, line))
            longest = std::max(longest, line.size());
        EXPECT_LE(longest, 260u);
    }
}

// A client that stops reading while it makes the server send (here: the whole table again
// and again) holds a send no longer than the send time-out: the connection is taken as
// broken, and the player, logging in again, gets the table and plays the hand.
TEST(TableServer, AClientThatStopsReadingDoesNotHoldTheServer)
{
    TableServerOptions opt;
    opt.seed = 5;
    opt.sendTimeoutMs = 1000;
    opt.transcriptPath = TranscriptPath("not_reading");
    CTableServer server(opt);
    ASSERT_TRUE(server.Listen());
    int hands = 0;
    std::thread t([&] { hands = server.Run(); });
    BotClient stuck;
    stuck.chair = 2;
    stuck.link.Attach(ConnectLoopback(server.port()));
    stuck.link.SetSendTimeout(500);
    stuck.Login("tester");
    TableMsg m;
    ASSERT_EQ(1, stuck.link.Receive(&m, 10000));
    stuck.Send(TS_CLIENT_READY, {});
    // Asks for the whole table until its own sends no longer go: the server has stopped
    // reading, or has dropped the connection.
    for (int i = 0; i < 20000; ++i)
        if (!stuck.link.Send(TS_RESYNC, Words({0, 0, 0})))
            break;
    BotClient client;
    client.chair = 2;
    client.reconnects = 1;   // a client coming back: it answers the state with its ready
    client.quietMs = 120000; // the server may still be busy with the flood when it comes
    client.Play(server.port());
    stuck.link.Close(); // before the join: a server still held in its send is let go
    t.join();
    EXPECT_EQ(1, hands);
    EXPECT_EQ(1, server.reconnects());
    EXPECT_EQ(1u, client.hands.size());
    EXPECT_NE(std::string::npos, ReadFile(opt.transcriptPath).find("client gone (send failed"));
}

namespace
{
// A whole wall of 144 tiles: the head in the order the deal and the draws take it, the tail
// in the order the replacements take it (first listed, first drawn), and every other tile
// between them in a fixed order. Tiles as the judge's tests write them ("123m EEE RR"), and
// F for the next flower.
std::vector<int> WholeWall(const char* head, const char* tail)
{
    int copies[8][16] = {{0}};
    int flowers = 0;
    auto parse = [&](const char* text)
    {
        std::vector<int> out;
        std::string digits;
        for (const char* p = text; *p; ++p)
        {
            int face = -1;
            char c = *p;
            if (c >= '1' && c <= '9')
            {
                digits += c;
                continue;
            }
            if (c == 'm' || c == 's' || c == 'p')
            {
                int kind = c == 'm' ? 0 : c == 's' ? 1 : 2;
                for (char d : digits)
                {
                    int& n = copies[kind][d - '1'];
                    out.push_back(kind << 8 | (d - '1') << 4 | ++n);
                }
                digits.clear();
                continue;
            }
            if (strchr("ESWN", c))
                face = 3 << 8 | (int)(strchr("ESWN", c) - "ESWN") << 4;
            else if (strchr("RGB", c))
                face = 4 << 8 | (int)(strchr("RGB", c) - "RGB") << 4;
            else if (c == 'F')
            {
                out.push_back(0x501 + (flowers++ << 4));
                continue;
            }
            if (face >= 0)
                out.push_back(face | ++copies[face >> 8][face >> 4 & 15]);
        }
        return out;
    };
    std::vector<int> front = parse(head), back = parse(tail);
    std::vector<int> wall = front;
    std::vector<int> all;
    for (int kind = 0; kind < 5; ++kind)
        for (int rank = 0; rank <= (kind < 3 ? 8 : kind == 3 ? 3 : 2); ++rank)
            for (int copy = 1; copy <= 4; ++copy)
                all.push_back(kind << 8 | rank << 4 | copy);
    for (int kind = 5; kind <= 6; ++kind)
        for (int rank = 0; rank < 4; ++rank)
            all.push_back(kind << 8 | rank << 4 | 1);
    for (int c : all)
        if (std::find(front.begin(), front.end(), c) == front.end() &&
            std::find(back.begin(), back.end(), c) == back.end())
            wall.push_back(c);
    wall.insert(wall.end(), back.rbegin(), back.rend());
    return wall;
}
} // namespace

// Known winning hands played to their win against the server: the fans and the points of the
// winner's record in the result, as the rules of the table's mode (3) give them. Each case
// shows fans of the tiles (pongs, honours, one suit, seven pairs, the straight) and fans of how
// the hand was won (self-drawn, banker, first turn, a kong's replacement, a robbed kong,
// concealed), with a flower that the mode does not score. Points of mode 3: 4 seven pairs 3,
// 5 straight 2, 6 kong then win 2, 7 all pongs 2, 8 one suit with honours 2, 10 concealed 2,
// 12 self-drawn 2, 15 robbing a kong 1, 18 banker's first-turn win 6, 19 non-banker's
// self-drawn first-turn win 4, 21 banker involved 1, 22 plain win 1 (only when nothing but 10,
// 21 or 24 is found).
TEST(TableServer, WinsScoreTheirFansAndPoints)
{
    struct Case
    {
        const char* what;
        const char* head; // the deal (banker chair 0 first, 14 tiles; then chairs 1-3), then draws
        const char* tail;
        bool wholeWall;   // false: only the head is stacked (the rest shuffled)
        int clientChair;
        int winner;
        int giver; // the winner itself: self-drawn
        std::vector<int> fans;
        int points;
    } cases[] = {
        // The hand: 444m, a claimed NNN, 123s, 222m and a pair of 3m, self-drawn.
        {"pongs and a claimed wind pong, self-drawn",
         "N 1p1p 2p2p 3p3p 4p4p 5p5p 6p6p 7p "            // chair 0 discards N
         "4m4m4m 1s2s3s 2m2m2m 3m N N W "                 // the client pongs N, discards W
         "S 5s5s5s 6s6s6s 7s7s 8s8s 9s9s "                // chair 2
         "G 1m1m 5m5m 6m6m 7m7m 8m8m 9m 9p "              // chair 3
         "E B R 3m",                                      // draws of chairs 2, 3, 0, 1
         "", true, 1, 1, 1, {12}, 2},
        {"the banker's first-turn win: all pongs, one suit with honours",
         "1m1m1m 5m5m5m EEE RRR 9m9m", "", true, 0, 0, 0, {7, 8, 18}, 10},
        {"the banker's first discard: concealed, the straight, banker involved",
         "1m1m 2m2m 3m3m 5p5p 6p6p 7p7p 9p E "            // the client discards E
         "1s2s3s 4s5s6s 7s8s9s 2p3p4p E",                 // chair 1 wins on it
         "", true, 0, 1, 0, {5, 10, 21}, 5},
        {"seven pairs self-drawn on the first draw, with a flower",
         "N 1p1p 2p2p 3p3p 4p4p 5p5p 6p6p 7p "            // chair 0 discards N
         "1m1m 9m9m 5s5s 8s8s RR G F 3s "                 // the client lays the flower aside
         "W 2m3m4m 6m7m8m 2s3s4s 6s7s9s "                 // chair 2
         "1s1s 4s4s 9s 5m5m 7m 8p8p 9p9p 3p "             // chair 3
         "G",                                             // the client's first draw
         "3s", true, 1, 1, 1, {4, 19}, 7},
        {"a concealed kong's replacement wins: the straight, concealed, banker",
         "5s5s5s5s 1m2m3m 4m5m6m 7m8m9m 1p", "1p", true, 1, 0, 0, {5, 6, 10, 21}, 7},
        {"a robbed kong: one suit with honours, concealed, banker involved",
         "5s5s 1m1m1m 7p7p7p 9p9p9p G B E "               // the client adds 5s to its pong
         "5s 2m2m2m 4m4m 6m6m6m 8m8m 3p3p "
         "1s1s1s 2s2s2s 3s3s3s 4s6s N W "                 // chair 2 robs it
         "7m7m 9m9m 1p1p 4p4p 6p6p 8s8s S "
         "N 7s N R 5s",
         "", false, 0, 2, 0, {8, 10, 15, 21}, 6},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        TableServerOptions opt;
        if (k.wholeWall)
        {
            opt.stackedWall = WholeWall(k.head, k.tail);
            ASSERT_EQ(144u, opt.stackedWall.size());
            std::vector<int> sorted = opt.stackedWall;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
            for (int c : sorted)
                ASSERT_TRUE(TileIsValid(c)) << c;
        }
        else
            opt.stackedWall = judgetest::ParseTiles(k.head, 0);
        opt.transcriptPath = TranscriptPath("fans");
        CTableServer server(opt);
        BotClient client;
        client.chair = k.clientChair;
        PlayAgainst(server, client);
        EXPECT_TRUE(client.errors.empty()) << client.errors.front();
        EXPECT_EQ(0, server.refusals());
        ASSERT_EQ(1u, client.hands.size()) << ReadFile(opt.transcriptPath);
        const HandSeen& seen = client.hands[0];
        ASSERT_EQ(1, seen.outcomes[k.winner]) << ReadFile(opt.transcriptPath);
        // The winner's record in the result, as the result window reads it.
        const TableMsg* result = nullptr;
        for (const TableMsg& m : client.received)
            if (m.id == TS_HAND_RESULT)
                result = &m;
        ASSERT_TRUE(result != nullptr);
        WinInfo w;
        memcpy(&w, &result->body[TS_WIN_RECORD_AT + TS_WIN_RECORD_SIZE * k.winner], sizeof w);
        std::vector<int> fans;
        for (int f = 0; f < FAN_COUNT; ++f)
            if (w.fans[f])
                fans.push_back(f);
        EXPECT_EQ(k.fans, fans);
        EXPECT_EQ(k.points, w.nPoints);
        EXPECT_EQ(k.points, seen.numbers[k.winner]);
        // The giver pays the points, or every other chair on a self-drawn win.
        int payers = k.giver == k.winner ? 3 : 1;
        EXPECT_EQ(k.points * payers, seen.scores[k.winner]);
        if (k.giver != k.winner)
            EXPECT_EQ(-k.points, seen.scores[k.giver]);
    }
}
