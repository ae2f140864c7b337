// The local table server: one client and three automatic players at a four-chair table. It
// accepts the client on 127.0.0.1, answers its login, deals from a wall shuffled with the
// given seed and runs whole hands (draws, discards, claims by priority, kongs with
// replacement draws, a tile added to a pong that another player may rob, flowers, wins
// judged by the rules engine, draws by an exhausted wall), sends the result and the scores,
// optionally offers the multiplier between hands and plays the next hand. A client that loses
// its connection may log in again within a time limit: it gets the table's whole state and
// the request it owed an answer to. Every message in and out, and every refused client
// request, goes to the transcript.
//
// Beside the game, on a port of its own, it is the table's chat service: every connection gets
// a line per user at the table (name, nickname, state: platform/VODuvaRa/ChatWire.h), and all
// of them again whenever one changes. The chat control's stand-in fills its user list from it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/VODuvaRa/ChatWire.h"
#include "tools/tableserver/TableWire.h"

// The turn clock of a real table, in seconds.
constexpr int kTableTurnSeconds = 15;
// How long a claim offer stays open after its clock has run out: the client starts its clock
// when it shows the offer, which on a busy table is seconds after the server sent it, and then
// passes by itself.
constexpr DWORD kClaimClockGraceMs = 5000;
// The connections the chat service serves at one time: a newcomer beyond them is closed at
// once, so that the ones it serves (the table's own among them) stay.
constexpr size_t TS_CHAT_CONNECTIONS = 8;

struct TableServerOptions
{
    unsigned seed = 1;
    USHORT port = 0;         // 0: any free port
    int hands = 0;           // hands to play; 0: until the client leaves
    bool autoClient = false; // no client: an automatic player takes its chair too
    bool cipher = false;     // discards to the client are enciphered
    int clientChair = 0;     // the chair of the client's login seat when it gives none
    DWORD clientTimeoutMs = 60000;
    // How long the client has to answer a claim offer before it is withdrawn (0x8000B014).
    // With a clock, each claim offer carries the turn clock's seconds, but no more than this
    // time allows (rounded up to whole seconds), and stays open at least until that clock has
    // run out and kClaimClockGraceMs have passed.
    DWORD claimTimeoutMs = 20000;
    // How long the client may stay silent after a refused answer before it gets the table and
    // its request again.
    DWORD recoverMs = 2000;
    bool autoReady = false; // the rule asks the client to declare itself ready at once
    // The seconds of the client's turn clock that each own turn carries, and each claim offer
    // as far as the claim limit allows (0: no clock). When they run out the client passes the
    // offer, or asks the server to play its turn (0x21B), which the server then plays as it
    // plays its own chairs. A real table's clock by default.
    int turnSeconds = kTableTurnSeconds;
    bool wild = false; // each hand turns the first tile from the wall's tail: its face is wild
    bool multiplier = false; // each player picks a score multiplier between hands (0xB00A)
    // How long a client whose connection broke may take to log in again (0: not at all). Only
    // the first login's name and ticket may take the chair again.
    DWORD reconnectMs = 30000;
    // How long a new connection may take to send its login; a silent one is closed, and the
    // connections that came after it are served meanwhile.
    DWORD loginTimeoutMs = 10000;
    // How long one message may wait for a client that does not read before the connection is
    // taken as broken.
    DWORD sendTimeoutMs = 30000;
    std::string transcriptPath; // empty: no transcript file
    // Tiles put on top of the first hand's wall in this order (the deal takes them first);
    // the other tiles are shuffled behind them. For fixed test tables.
    std::vector<int> stackedWall;
};

// Message ids of the game stream.
enum : DWORD
{
    TS_LOGIN = 0x200,
    TS_KEEPALIVE = 0x201,
    TS_LEAVE = 0x202,
    TS_TRUSTEE = 0x21B, // the client's trustee request: body u32 kind (2: play this turn), name
    TS_CLIENT_READY = 0x208,
    TS_CREATE_GAME = 0xB001,
    TS_GAME_RULE = 0xB002,
    TS_READY = 0xB003,
    TS_WATCH = 0xB007, // the player lets onlookers watch (body u32 chair, u32 0 or 1)
    TS_SEAT_ORDER = 0xB005,
    TS_SET_WIND = 0xB006,
    TS_HAND_RESULT = 0xB008,
    TS_MULTIPLE = 0xB00A,
    TS_SEAT_ANIM = 0xB00B,
    TS_NEW_HAND = 0xB010,
    TS_SCORE_ANIMS = 0xB011,
    TS_DEAL = 0xB012,
    TS_REQUEST = 0xB014,
    TS_FLOWER = 0xB015,
    TS_DISCARD = 0xB016,
    TS_DRAW = 0xB017,
    TS_READY_HAND = 0xB018,
    TS_CHOW = 0xB019,
    TS_PONG = 0xB01A,
    TS_KONG = 0xB01B,
    TS_WIN = 0xB01C,
    TS_GAME_STATE = 0xB01D,
    TS_RESYNC = 0xB090,
    TS_EVENT = 0xB021,
    TS_AVATARS = 0xB066,
    TS_WILD_TILES = 0x8000B092,
    TS_SEAT_EFFECT = 0xB020,     // a phrase: the client's pick, relayed to the table
    TS_USER_VALUES = 0x80000233, // the room's user list: a record per user
    TS_READY_HAND_BODY_OUT = 28,
};

// Request flags of 0xB014. REQ_CHOW is set in every offer about a discard (the client tells
// them from offers to rob a kong by it); whether a chow may be made is the server's to check.
enum
{
    REQ_CHOW = 0x1,
    REQ_PONG = 0x2,
    REQ_KONG = 0x4,
    REQ_READY = 0x8,
    REQ_WIN = 0x10,
    REQ_TURN = 0x20,
    REQ_FLOWER = 0x40,
};

// Body sizes of the messages the server reads and writes.
enum : size_t
{
    TS_LOGIN_BODY = 108,
    TS_CREATE_GAME_BODY = 32,
    TS_USER_RECORD = 64,
    TS_RULE_BODY = 184,
    TS_READY_BODY = 24,
    TS_WATCH_BODY = 8,
    TS_READY_REPLY_BODY = 40,
    TS_SEAT_ORDER_BODY = 24,
    TS_NEW_HAND_BODY = 136,
    TS_REQUEST_BODY = 12,
    TS_TRUSTEE_BODY = 24,
    TS_DISCARD_BODY = 16,
    TS_DRAW_BODY = 20,
    TS_FLOWER_BODY = 12,
    TS_MELD_BODY = 24,
    TS_KONG_BODY = 32,
    TS_READY_HAND_BODY = 28,
    TS_WIN_BODY = 508,
    TS_RESULT_BODY = 3636,
    TS_RESULT_ACK_BODY = 8,
    TS_WILD_TILES_BODY = 16,
    TS_MULTIPLE_BODY = 12,         // the offer and the answer
    TS_MULTIPLE_REPLY_BODY = 20,   // four exponents and the base
    TS_STATE_BODY = 2260 + 27 * 4, // the table's state, then the discard key table
    TS_SEAT_EFFECT_BODY = 36,      // chair, name[20], voice, language, phrase id
    TS_USER_RECORD_BODY = 28,      // one user of 0x80000233: name[20], number, second value
    // The result 0xB008 is read by the client from the message's first byte, its 8-byte
    // header included; the offsets below are the body's (the client's offset less 8).
    TS_MSG_HEADER = 8,
    TS_WIN_RECORD_AT = 392 - TS_MSG_HEADER, // chair 0's win record in the result
    TS_WIN_RECORD_SIZE = 776,
    TS_WIN_CODE_AT = 162 * 4, // the winning tile's code within a win record
    // The four outcomes: 1 won, 0 even, -1 lost.
    TS_RESULT_OUTCOME_AT = 3628 - TS_MSG_HEADER,
    // The number per chair the result window shows in its first number column: its fans.
    TS_RESULT_NUMBERS_AT = 3596 - TS_MSG_HEADER,
};

const int TS_CHAIRS = 4;
// Kong flags of 0xB01B (body word 3): 0x2 adds a tile to a pong (it wins over 0x1), 0x1 a
// concealed kong, neither an exposed kong on the latest discard.
const int TS_KONG_EXPOSED = 0;
const int TS_KONG_CONCEALED = 1;
const int TS_KONG_ADDED = 2;
// The highest multiplier choice offered (index 0-2: 1, 2 or 4 times) and the time to choose.
const int TS_MULTIPLE_HIGHEST = 2;
const int TS_MULTIPLE_SECONDS = 10;
// Status words of the win reply: non-zero the accepted win (the winning tile joins the
// winner's hand, the win cartoon plays); 0 a claim that does not win: the claimed hand is
// shown for the body's time and the claimer's request stays open.
const DWORD TS_WIN_ACCEPTED = 1;
const DWORD TS_WIN_REFUSED = 0;
// Answers that do not fit one request before the server plays that turn for the client.
const int kMaxWrongAnswers = 3;

class CPublicJudge;
struct WinInfo;
struct HandInfo;

// The body of the hand's result 0xB008. A win (win != NULL) gives the winner its record, with
// the winning tile filled in, the outcome "won" and its fans as the chair's number (the result
// window's fan column); the chairs that pay it (the giver of the tile, or all three on a
// self-drawn win) lose, the others stay even. A hand that ends without a
// winner (win == NULL) sets the no-winner flag and leaves every outcome even.
std::vector<BYTE> BuildResultBody(const WinInfo* win, int winner, int giver, int code,
                                  bool selfDrawn, const int delta[TS_CHAIRS]);

class CTableServer
{
public:
    explicit CTableServer(const TableServerOptions& options);
    ~CTableServer();

    // Opens the listening socket and the chat service's (which then serves on a thread of its
    // own until the server goes); false when a port cannot be bound.
    bool Listen();
    USHORT port() const { return m_port; }
    // The chat service's port (0: none, as with an automatic client).
    USHORT chatPort() const { return m_chatPort; }
    // Accepts the client (unless automatic) and plays until the hands are played or the
    // client leaves. Returns the number of hands finished.
    int Run();

    // From another thread while the game runs: the game ends after that many hands (0: until
    // the client leaves), as if the options had said so (a test that needs the table busy for
    // as long as it takes, then a whole last hand).
    void EndAfterHands(int hands) { m_hands = hands; }

    const int* totals() const { return m_total; }
    int handsPlayed() const { return m_handsPlayed; }
    int refusals() const { return m_refusals; }
    // Own turns the client asked the server to play (0x21B).
    int trusteeTurns() const { return m_trusteeTurns; }
    // Every hand's score changes, in order.
    const std::vector<std::vector<int>>& handScores() const { return m_handScores; }
    // Hands that ended without a winner.
    int drawnHands() const { return m_drawnHands; }
    // Times the client logged in again in the middle of the game.
    int reconnects() const { return m_reconnects; }
    // Kongs robbed by a win on the added tile.
    int robbedKongs() const { return m_robbedKongs; }
    // The multiplier exponents of the hand played last (0: once).
    const int* multipliers() const { return m_exponent; }
    const TableServerOptions& options() const { return m_opt; }

private:
    struct Meld
    {
        int type; // 1 chow, 2 pong, 4 exposed kong, 5 concealed kong
        std::vector<int> codes;
        int claimed = 0; // the tile taken from another chair's discard
        int from = -1;   // that chair
    };
    struct Seat
    {
        std::vector<int> hand;
        std::vector<Meld> melds;
        std::vector<int> flowers;
        std::vector<int> discards;
    };
    enum HandEnd
    {
        END_NONE,
        END_WIN,
        END_DRAW,
        END_LEFT,
    };

    bool Remote(int chair) const { return !m_opt.autoClient && chair == m_clientChair; }
    void Log(const char* fmt, ...);
    void Refuse(const char* fmt, ...);
    void LogMsg(char dir, DWORD id, const std::vector<BYTE>& body, DWORD status);
    bool SendClient(DWORD id, const std::vector<BYTE>& body, DWORD status = 0);
    // Next client message that is not a keep-alive; false when the client is gone.
    bool NextClientMsg(TableMsg* m);
    // The same with a time limit: 1 a message, 0 none in time, -1 the client is gone.
    int NextClientMsgWithin(TableMsg* m, DWORD ms, bool answerWindow = false);

    // An answer to request serial of chair: an id that fits, its body size, chair and serial.
    // What does not fit is refused with a log line.
    bool CheckAnswer(const TableMsg& m, bool fits, const char* when, int chair, int serial);
    // The client's next answer: 1 with it in *m, -1 when the client is gone. After a refused
    // answer the wait is short: 0 when nothing came in time (see RecoverClient).
    int NextAnswer(TableMsg* m, bool afterRefusal);
    // The table's whole state, then the request the client owes an answer to.
    void SendStateAndRequest();
    // After an answer that did not fit: the state and the request again, and true; false once
    // the client has answered wrongly too often (the server then decides for it).
    bool RecoverClient(int* tries);
    // The answer to a win claim of a hand that does not win.
    void SendWinRefused(int chair);
    std::string SeatName(int chair) const;
    // Waits up to ms for a connection whose first message is a whole login, accepting every
    // connection that comes meanwhile; returns it with the login in *login (INVALID_SOCKET
    // when none came in time). A connection that stays silent past the login time-out, or
    // sends anything else first, is closed.
    SOCKET AcceptLogin(DWORD ms, TableMsg* login);
    // Answers a login: false when it is refused (its answer sent). A login again must carry
    // the first login's name, ticket and chair.
    bool TakeLogin(const TableMsg& m);
    // The client's ready 0x208 after its login.
    bool WaitClientReady();
    // The room's user list 0x80000233, as the platform's server sends it to the table.
    void SendUserList();
    // The chat service's entries as the table stands now (each user's nickname and state),
    // for every connection of the service.
    void PublishChatUsers();
    void ServeChat();
    bool TableSetUp(bool readyAtOnce);
    bool WaitReady();
    // After a broken connection: waits for the client to log in again and restores its table.
    bool Reconnect();
    void SendState();
    void OfferMultiplier();
    HandEnd PlayHand();
    void Deal();
    int DrawWall(bool fromHead);
    bool ReplaceFlowers(int chair, HandEnd* end);
    bool DrawFor(int chair, bool fromHead, HandEnd* end);
    HandEnd TurnLoop();
    // Judges a win for chair with the winning tile (already in the hand when self-drawn) from
    // giver's discard (the winner's own chair when self-drawn): the rules engine arranges the
    // hand, then scores the arrangement with the win's circumstances, as the client's model
    // works them out (first turn, banker, kongs, the last wall tile, ready states).
    int JudgeWin(int chair, int code, int giver, WinInfo* win, int flags = 0);
    // The win circumstances of a win by chair on code from giver (the model's win-mode word).
    int WinCircumstances(int chair, int giver, int code) const;
    // The rules engine's hand record: stone 0 is code (taken from the hand when selfDrawn).
    void FillHand(int chair, int code, bool selfDrawn, HandInfo* h, int flags = 0) const;
    // Offers flags to the client about code of fromChair (a discard, or a kong's tile to rob)
    // and waits for an answer that fits: 1 with it in *m, 0 when the offer was withdrawn for
    // want of an answer, -1 when the client is gone.
    int OfferToClient(int flags, int fromChair, int code, bool kong, TableMsg* m);
    // A face of chair's pongs that chair holds the fourth tile of (0: none).
    int AddedKongFace(int chair) const;
    // Adds the held tile of face to chair's pong; another chair may rob it by a win. Returns
    // true when the hand goes on (false: it ended, *end says how).
    bool AddKong(int chair, int serial, int face, HandEnd* end);
    // Whether discarding code leaves chair's hand ready (its 14 tiles are in the hand).
    bool ReadyAfter(int chair, int code);
    // The discards that leave chair's hand ready (none once it has declared).
    std::vector<int> ReadyDiscards(int chair);
    void SendReadyDiscard(int chair, int serial, int code, bool autoDiscard);
    void SendDiscard(int chair, int serial, int code, int readyFlag);
    void Finish(HandEnd end, int winner, int giver, int code, bool selfDrawn, const WinInfo* w);

    int BotDiscard(int chair);
    int CountFace(int chair, int code) const;
    std::vector<int> TakeFace(int chair, int face, int n);
    bool ChowCodes(int chair, int code, std::vector<int>* out) const;
    int ConcealedKongFace(int chair) const;
    int NextSerial() { return ++m_serial; }
    // The body of a request 0xB014 to chair: chair, serial, flags, and the clock's seconds
    // when there is one (seconds 0: none).
    std::vector<BYTE> RequestBody(int chair, int serial, int flags, int seconds) const;
    // The seconds of the clock a claim offer carries (0: none) and how long the offer waits
    // for its answer.
    int ClaimClockSeconds() const;
    DWORD ClaimLimitMs() const;

    TableServerOptions m_opt;
    SOCKET m_listen = INVALID_SOCKET;
    USHORT m_port = 0;
    TableLink m_link;
    FILE* m_transcript = nullptr;
    std::unique_ptr<CPublicJudge> m_judge;
    std::mt19937 m_rng;
    char m_clientName[20] = {0};
    // The first login's ticket (the lobby's login text): a login again must bring it.
    std::string m_clientTicket;
    bool m_loggedIn = false;
    int m_clientChair = 0;
    bool m_clientGone = false;
    bool m_clientReady = false;

    Seat m_seat[TS_CHAIRS];
    std::vector<int> m_wall;
    size_t m_head = 0, m_tail = 0; // tiles [m_head, m_tail) are still in the wall
    int m_banker = 0;
    // The prevailing wind (0 east .. 3 north): it moves on when the deal has gone round the
    // table back to chair 0, the first banker. The hand's wind is the banker's place from
    // chair 0: chair 0 deals the east hand, chair 1 the south hand, and so on.
    int m_roundWind = 0;
    int m_turn = 0;
    int m_serial = 0;
    int m_keyTable[27] = {0};
    int m_total[TS_CHAIRS] = {0};
    std::atomic<int> m_handsPlayed{0};
    std::atomic<int> m_hands{0}; // the options' hands, or what EndAfterHands set since
    int m_drawnHands = 0;
    bool m_declared[TS_CHAIRS] = {false};
    // The ready state each declaration gave its chair (0xB018 body word 5): 1 when the
    // player asked for every drawn tile to be discarded for it, else 0.
    int m_tingState[TS_CHAIRS] = {0};
    int m_wildCode = 0; // the wild face's indicator this hand, 0 without a wild face
    // What the win circumstances are made of: each chair's first turn (until its first discard
    // or any claim or kong), the chair of the latest kong (-1: none since the last discard or
    // flower), and whether the latest draw was a kong's replacement.
    bool m_firstTurn[TS_CHAIRS] = {false};
    int m_lastKongChair = -1;
    bool m_lastDrawKong = false;
    // Serials of the claim offers withdrawn from the client whose late pass has not come yet
    // (a slow client can answer after the next offer was withdrawn too); the last few.
    std::vector<int> m_withdrawn;
    int m_refusals = 0;
    int m_trusteeTurns = 0;
    std::vector<std::vector<int>> m_handScores;

    // Reconnection and the table's state.
    bool m_left = false;      // the client left with 0x202: no reconnection
    bool m_restoring = false; // a reconnection is under way
    int m_reconnects = 0;
    TableMsg m_pending;         // the request the client owes an answer to (id 0: none)
    int m_phase = 0;            // 0 between hands, 1 dealing, 2 playing, 6 a claim is offered
    int m_phaseChair = -1;      // phase 6: the discarding (or kong) chair
    int m_phaseCode = 0;        // phase 6: its tile
    bool m_phaseKong = false;   // phase 6: the tile is a kong's that may be robbed
    bool m_earlyReady = false;  // the client's ready came in place of the result's answer
    bool m_awaitingAck = false; // the result's answer is awaited
    int m_dice = 2;
    int m_wins[TS_CHAIRS] = {0}, m_losses[TS_CHAIRS] = {0}, m_draws[TS_CHAIRS] = {0};
    int m_robbedKongs = 0;
    int m_exponent[TS_CHAIRS] = {0};  // multiplier exponents of the coming hand
    bool m_multiplierPending = false; // the client's answer to the offer is still awaited

    // The chat service.
    SOCKET m_chatListen = INVALID_SOCKET;
    USHORT m_chatPort = 0;
    std::thread m_chatThread;
    std::atomic<bool> m_chatStop{false};
    std::mutex m_chatLock;                  // guards the two below
    std::vector<ChatUserEntry> m_chatUsers; // what every connection gets
    unsigned m_chatVersion = 1;             // changes with every change of the entries
};
