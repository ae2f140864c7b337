/*
 * Runs a four-chair tile game in which a client on a socket plays one chair, unless autoClient is
 * set, and the server plays the others. Run takes the login, then repeats WaitReady and PlayHand;
 * TurnLoop plays the turns and Finish settles the hand. Messages leave through SendClient, which
 * remembers the open request, and arrive through NextClientMsgWithin, which may restore a lost
 * client in the middle of a wait. Seats, phase and pending request must therefore be current
 * before each wait. A second thread serves the chat list and shares it with the game under
 * m_chatLock.
 */
#include "tools/tableserver/TableServer.h"

#include <stdarg.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>

#include "net/HMDesCipher.h"
#include "rules/JudgeRecords.h"
#include "rules/PublicJudge.h"
#include "rules/TileCode.h"

// BuildResultBody copies a whole WinInfo into the message at fixed offsets. If the structure or an
// offset changes, these checks stop the build instead of letting fields slide to other places.
static_assert(sizeof(WinInfo) == TS_WIN_RECORD_SIZE, "a result's win record is one WinInfo");
static_assert(offsetof(WinInfo, nWinCode) == TS_WIN_CODE_AT, "the winning tile's place");
static_assert(TS_RESULT_OUTCOME_AT + TS_CHAIRS * 4 == TS_RESULT_BODY,
              "the outcomes end the result");
static_assert(TS_WIN_RECORD_AT + TS_CHAIRS * TS_WIN_RECORD_SIZE <= TS_RESULT_BODY,
              "the four win records fit the result body");

namespace
{
const int kGameKind = 3;
const DWORD kAnswerMs = 30000;
// What the transcript shows of a message body: its first bytes; of a login only the name,
// never the ticket behind it.
const size_t kLoggedBytes = 64;
const size_t kLoggedLoginBytes = 20;
// Connections waiting for their login at one time; the oldest goes when another comes.
const size_t kMaxWaitingConnections = 8;
// A login's body above this size is not a login.
const DWORD kMaxLoginBody = 4096;
// A player's balance as the table shows it: the user records' word 12 and the user list.
const int kBalance = 1000;
// The chat service: the automatic players' nicknames by chair and the states it tells.
const char* const kBotNick[TS_CHAIRS] = {"清风", "明月", "松涛", "竹影"};
const char kStatePlaying[] = "游戏中";
const char kStateAway[] = "离开";

// A client's text for a log line: printable characters only, at most its field's width.
std::string Printable(const char* text, size_t width)
{
    std::string out;
    // The cast matters for bytes of 0x80 and above, as in Chinese names: with a signed char they
    // would be negative and come out as question marks.
    for (size_t i = 0; i < width && text[i]; ++i)
        out += (unsigned char)text[i] >= 0x20 && text[i] != 0x7F ? text[i] : '?';
    return out;
}

// A tile code is kind << 8 | rank << 4 | copy, as Deal builds it. Masking off the low four bits
// drops the copy, so 0x121 and 0x123 share the face 0x120.
int Face(int code)
{
    return code & 0xFF0;
}
// Relies on the order of the kinds: flowers and seasons come last, so one comparison covers both.
bool IsFlower(int code)
{
    return TileKindOf(code) >= TILE_FLOWERS;
}
// Kinds up to TILE_DOTS are the ones whose ranks can form a run; ChowCodes turns the rest away
// with this test.
bool IsSuit(int code)
{
    return TileKindOf(code) <= TILE_DOTS;
}
int Next(int chair)
{
    return (chair + 1) % TS_CHAIRS;
}
// Builds a message body from 32-bit words. Negative values such as -1 keep their bit pattern
// through the cast.
TableBody Words(std::initializer_list<int32_t> words)
{
    TableBody b;
    for (int32_t w : words)
        b.U32((uint32_t)w);
    return b;
}
} // namespace

// The same seed gives the same walls and automatic choices as long as the random numbers are drawn
// in the same order; an extra draw from m_rng shifts everything after it.
CTableServer::CTableServer(const TableServerOptions& options)
    : m_opt(options), m_judge(new CPublicJudge), m_rng(options.seed)
{
    // The mask keeps the chair within 0 to 3, so 5 becomes 1. A later login replaces this value
    // with the seat it names.
    m_clientChair = options.clientChair & 3;
    m_hands = options.hands;
    m_judge->Init();
    m_judge->SetJudgeMode(kGameKind, 0);
    m_judge->SetHun(0);
    if (!m_opt.transcriptPath.empty())
        m_transcript = fopen(m_opt.transcriptPath.c_str(), "w");
}

// The thread is joined before m_chatListen is closed, because ServeChat waits on that socket. It
// sees the stop flag when its 100 ms wait ends at the latest. The transcript closes last.
CTableServer::~CTableServer()
{
    m_chatStop = true;
    if (m_chatThread.joinable())
        m_chatThread.join();
    if (m_chatListen != INVALID_SOCKET)
        closesocket(m_chatListen);
    m_link.Close();
    if (m_listen != INVALID_SOCKET)
        closesocket(m_listen);
    if (m_transcript)
        fclose(m_transcript);
}

// Does nothing without a transcript, which is also the case when the file could not be opened.
// Each line is flushed, so the transcript is complete up to the point where the program stops.
void CTableServer::Log(const char* fmt, ...)
{
    if (!m_transcript)
        return;
    va_list a;
    va_start(a, fmt);
    vfprintf(m_transcript, fmt, a);
    va_end(a);
    fputc('\n', m_transcript);
    fflush(m_transcript);
}

// Counts and reports a message that does not fit, cutting the text to 255 characters. It neither
// answers nor closes anything; what happens next is up to the caller.
void CTableServer::Refuse(const char* fmt, ...)
{
    ++m_refusals;
    char text[256];
    va_list a;
    va_start(a, fmt);
    vsnprintf(text, sizeof(text), fmt, a);
    va_end(a);
    Log("refused: %s", text);
    fprintf(stderr, "tableserver: refused: %s\n", text);
}

void CTableServer::LogMsg(char dir, DWORD id, const std::vector<BYTE>& body, DWORD status)
{
    if (!m_transcript)
        return;
    fprintf(m_transcript, "%c 0x%08lX len %u", dir, (unsigned long)id, (unsigned)body.size());
    // The status is printed for replies only, which the reply bit marks.
    if (id & MSG_REPLY_BIT)
        fprintf(m_transcript, " status %lu", (unsigned long)status);
    fputc(':', m_transcript);
    // A bounded line per message, whatever its size.
    size_t shown = std::min<size_t>(body.size(), id == TS_LOGIN ? kLoggedLoginBytes : kLoggedBytes);
    for (size_t i = 0; i < shown; ++i)
        fprintf(m_transcript, " %02X", body[i]);
    if (body.size() > shown)
        fputs(" ...", m_transcript);
    fputc('\n', m_transcript);
    fflush(m_transcript);
}

// Updates m_pending even when the client is gone, so that a request raised while it is away can be
// sent once it is back. While m_restoring is set, the set-up and state messages leave m_pending
// alone; otherwise the request that Reconnect wants to repeat would be lost. With autoClient
// nothing is sent and the call succeeds.
bool CTableServer::SendClient(DWORD id, const std::vector<BYTE>& body, DWORD status)
{
    if (m_opt.autoClient)
        return true;
    // A request to the client stays owed until the server sends anything else (the answer's
    // broadcast); a refused win claim, a phrase or the user list leave the request open.
    if ((id == TS_REQUEST && body.size() >= 4 && (int)body[0] == m_clientChair) ||
        id == TS_MULTIPLE)
    {
        m_pending.id = id;
        m_pending.body = body;
        m_pending.status = status;
    }
    else if (!(id == (TS_WIN | MSG_REPLY_BIT) && status == TS_WIN_REFUSED) &&
             id != TS_SEAT_EFFECT && id != TS_USER_VALUES && !m_restoring)
        m_pending.id = 0;
    // Sending to an absent client counts as success: the game plays on to its next wait, where
    // NextClientMsgWithin tries to get the client back.
    if (m_clientGone)
        return true;
    LogMsg('>', id, body, status);
    if (!m_link.Send(id, body, status))
    {
        Log("client gone (send failed or not taken in %lu ms)", (unsigned long)m_opt.sendTimeoutMs);
        m_clientGone = true;
        return false;
    }
    return true;
}

// Waits the full client timeout and returns true only with a message in m. False covers both
// silence, which marks the client as gone, and a lost client.
bool CTableServer::NextClientMsg(TableMsg* m)
{
    int r = NextClientMsgWithin(m, m_opt.clientTimeoutMs);
    if (r == 0)
    {
        Log("client silent: closing");
        m_clientGone = true;
    }
    return r == 1;
}

// Returns 1 with a message for the caller, 0 when the time is over and -1 when the client has left
// or did not come back. Keep-alives, onlooker settings, phrases, late answers and
// resynchronisation requests are dealt with here, so the callers do not have to expect them.
int CTableServer::NextClientMsgWithin(TableMsg* m, DWORD ms, bool answerWindow)
{
    // A wait for silence starts again with every message the client sends (keep-alives and
    // phrases too: the client is there). A window for an answer (a claim offer, the multiplier
    // choice) has one deadline: the messages taken here and not returned do not start it
    // again, or a client that sends its keep-alive more often than the window is long would
    // hold an offer open for ever.
    DWORD start = GetTickCount();
    for (;;)
    {
        const DWORD spent = GetTickCount() - start;
        // Of 30000 ms with 12000 spent, 18000 remain. Once the time is used up 0 is passed, since
        // the unsigned difference would otherwise wrap to a huge wait.
        int r = m_clientGone ? -1 : m_link.Receive(m, spent < ms ? ms - spent : 0);
        if (r == 0)
            return 0;
        if (r < 0)
        {
            Log("client gone");
            m_clientGone = true;
            if (Reconnect())
            {
                start = GetTickCount(); // the client back: its wait starts again
                continue;
            }
            return -1;
        }
        LogMsg('<', m->id, m->body, m->status);
        if (!answerWindow)
            start = GetTickCount();
        if (m->id == TS_KEEPALIVE)
            continue;
        if (m->id == TS_WATCH)
        {
            // Whether onlookers may watch: the player's setting, taken at any time.
            if (m->body.size() >= TS_WATCH_BODY)
                Log("chair %d lets onlookers watch: %d", m->Word(0), m->Word(1));
            continue;
        }
        if (m->id == TS_SEAT_EFFECT)
        {
            // A phrase goes to the whole table whenever it comes, in a turn or a claim offer
            // too; the chair is the sender's own, whatever the body says.
            if (m->body.size() < TS_SEAT_EFFECT_BODY)
                Refuse("phrase of %u bytes", (unsigned)m->body.size());
            else
            {
                // The relay is cut to the fixed size, so extra bytes from the client do not travel
                // on, and its first word is overwritten with the client's chair.
                std::vector<BYTE> relay(m->body.begin(), m->body.begin() + TS_SEAT_EFFECT_BODY);
                int32_t chair = m_clientChair;
                memcpy(&relay[0], &chair, 4);
                Log("chair %d says phrase %d", m_clientChair, m->Word(8));
                SendClient(TS_SEAT_EFFECT, relay);
            }
            continue;
        }
        if (m->id == (TS_REQUEST | MSG_REPLY_BIT))
        {
            // A pass may cross with the withdrawal of its offer. Its serial is then in m_withdrawn
            // and the message is dropped here; otherwise it would reach the next request's check
            // and be refused for a wrong serial.
            auto late = std::find(m_withdrawn.begin(), m_withdrawn.end(), m->Word(1));
            if (late != m_withdrawn.end() && *late != 0)
            {
                Log("pass for the withdrawn request %d", *late);
                m_withdrawn.erase(late);
                continue;
            }
        }
        if (m->id == (TS_HAND_RESULT | MSG_REPLY_BIT) && !m_awaitingAck)
        {
            // The client may answer the result after its ready for the next hand.
            Log("late acknowledgement of the last result");
            continue;
        }
        // During a restore this branch is skipped, because Reconnect sends the state itself once
        // the client is ready.
        if (m->id == TS_RESYNC && !m_restoring)
        {
            // The client lost track of the table: the whole state again, then the open request.
            Log("resynchronisation asked: the state again");
            SendStateAndRequest();
            continue;
        }
        if (m->id == TS_LEAVE)
        {
            Log("client left");
            // The goodbye goes out before m_clientGone is set, since SendClient sends nothing
            // afterwards. m_left keeps Reconnect from waiting for a client that left on purpose.
            SendClient(TS_LEAVE | MSG_REPLY_BIT, TableBody().Text("bye", 4).bytes(), 1);
            m_clientGone = true;
            m_left = true;
            return -1;
        }
        return 1;
    }
}

// Opens no socket at all with autoClient. The chat listener and its thread are created only once,
// and the list is published before the thread starts, so its first pass already finds entries.
bool CTableServer::Listen()
{
    if (m_opt.autoClient)
        return true;
    m_listen = ListenLoopback(m_opt.port, &m_port);
    if (m_listen == INVALID_SOCKET)
        return false;
    if (m_chatListen == INVALID_SOCKET)
    {
        m_chatListen = ListenLoopback(0, &m_chatPort);
        if (m_chatListen == INVALID_SOCKET)
            return false;
        PublishChatUsers();
        m_chatThread = std::thread([this] { ServeChat(); });
    }
    return true;
}

// The list is built without the lock, which is held only to compare and replace. The version rises
// only on a real change, so calling this again with nothing new makes ServeChat send nothing.
void CTableServer::PublishChatUsers()
{
    std::vector<ChatUserEntry> users;
    for (int c = 0; c < TS_CHAIRS; ++c)
    {
        ChatUserEntry e;
        e.name = SeatName(c);
        if (e.name.empty())
            continue; // the client's chair before its login
        // The client's nickname is the second name of its user record, which is its name.
        e.nick = Remote(c) ? e.name : kBotNick[c];
        e.state = Remote(c) && m_clientGone ? kStateAway : kStatePlaying;
        users.push_back(e);
    }
    std::lock_guard<std::mutex> hold(m_chatLock);
    if (users.size() == m_chatUsers.size() &&
        std::equal(users.begin(), users.end(), m_chatUsers.begin(),
                   [](const ChatUserEntry& a, const ChatUserEntry& b)
                   { return a.name == b.name && a.nick == b.nick && a.state == b.state; }))
        return;
    // List and version change under one lock, so the chat thread cannot pair a new version with
    // the old list.
    m_chatUsers = users;
    ++m_chatVersion;
}

// The chat service's thread: accepts connections, sends each the entries whenever they changed
// since it last got them, and reads (and drops) whatever a connection sends. A connection that
// does not take its lines at once is closed.
void CTableServer::ServeChat()
{
    struct Connection
    {
        SOCKET s;
        unsigned version; // of the entries it got last (0: none yet)
    };
    std::vector<Connection> open;
    auto drop = [&](size_t i)
    {
        closesocket(open[i].s);
        open.erase(open.begin() + i);
    };
    while (!m_chatStop)
    {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(m_chatListen, &rd);
        for (const Connection& c : open)
            FD_SET(c.s, &rd);
        // The 100 ms limit bounds how long a stop request or a changed list goes unnoticed, as
        // nothing else wakes the thread.
        timeval tv = {0, 100 * 1000};
        if (select(0, &rd, NULL, NULL, &tv) > 0)
        {
            if (FD_ISSET(m_chatListen, &rd))
            {
                SOCKET s = accept(m_chatListen, NULL, NULL);
                // A connection over the limit is accepted and closed at once. Left in the queue,
                // it would keep the listening socket readable and the loop spinning.
                if (s != INVALID_SOCKET && open.size() >= TS_CHAT_CONNECTIONS)
                    closesocket(s);
                else if (s != INVALID_SOCKET)
                {
                    // Non-blocking, so one connection that does not read its lines cannot hold up
                    // the others.
                    u_long on = 1;
                    ioctlsocket(s, FIONBIO, &on);
                    open.push_back({s, 0});
                }
            }
            // Runs from the end because drop erases the element, which leaves the lower indices
            // valid. A connection accepted just above is not in rd and is passed over.
            for (size_t i = open.size(); i-- > 0;)
            {
                if (!FD_ISSET(open[i].s, &rd))
                    continue;
                char buf[512];
                int n = recv(open[i].s, buf, sizeof(buf), 0);
                // Zero bytes mean the other side closed. WSAEWOULDBLOCK only means that nothing is
                // there to read, so the connection stays.
                if (n == 0 || (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK))
                    drop(i);
            }
        }
        std::string lines;
        unsigned version;
        {
            // Text and version are taken together under the lock and sent after it is released, so
            // the game thread never waits for a chat socket.
            std::lock_guard<std::mutex> hold(m_chatLock);
            version = m_chatVersion;
            for (const ChatUserEntry& e : m_chatUsers)
                lines += FormatChatUser(e);
        }
        for (size_t i = open.size(); i-- > 0;)
        {
            if (open[i].version == version)
                continue;
            int sent = send(open[i].s, lines.data(), (int)lines.size(), 0);
            // A short send drops the connection: the unsent rest is not kept anywhere, so the
            // entry could not be completed later.
            if (sent != (int)lines.size())
                drop(i);
            else
                open[i].version = version;
        }
    }
    for (size_t i = open.size(); i-- > 0;)
        drop(i);
}

// Returns the number of hands played, 0 when no client came or the set-up failed. With m_hands at
// 0 it plays until the client leaves.
int CTableServer::Run()
{
    if (!m_opt.autoClient)
    {
        // The first connection that logs in takes the chair; one that stays silent or is
        // refused does not keep the others waiting.
        const DWORD start = GetTickCount();
        for (;;)
        {
            // One limit covers all attempts: if refused logins used up 45 of 60 seconds, the next
            // AcceptLogin gets 15.
            DWORD spent = GetTickCount() - start;
            TableMsg login;
            SOCKET s = spent < m_opt.clientTimeoutMs
                           ? AcceptLogin(m_opt.clientTimeoutMs - spent, &login)
                           : INVALID_SOCKET;
            if (s == INVALID_SOCKET)
            {
                Log("no client came");
                return 0;
            }
            m_link.Attach(s);
            m_link.SetSendTimeout(m_opt.sendTimeoutMs);
            if (TakeLogin(login))
                break;
            m_link.Close();
        }
        // Without a reconnection time the listener is no longer needed. Reconnect takes the
        // invalid socket as its sign to give up at once.
        if (!m_opt.reconnectMs)
        {
            closesocket(m_listen);
            m_listen = INVALID_SOCKET;
        }
        if (!WaitClientReady() || !TableSetUp(m_opt.autoReady))
            return 0;
    }
    m_banker = 0;
    m_roundWind = 0;
    while (m_hands == 0 || m_handsPlayed < m_hands)
    {
        if (!WaitReady())
            break;
        HandEnd end = PlayHand();
        // A hand that ends because the client left is not counted.
        if (end == END_LEFT)
            break;
        ++m_handsPlayed;
    }
    Log("hands %d, totals %d %d %d %d", m_handsPlayed.load(), m_total[0], m_total[1], m_total[2],
        m_total[3]);
    m_link.Close();
    // Set before the list is published, so the chat shows the client as away.
    m_clientGone = true;
    PublishChatUsers();
    return m_handsPlayed;
}

std::string CTableServer::SeatName(int chair) const
{
    if (chair == m_clientChair && !m_opt.autoClient)
        return m_clientName;
    return "bot" + std::to_string(chair);
}

// Collects bytes from several connections at once until one has delivered a whole login message,
// then returns its socket; INVALID_SOCKET means the time ran out. Only the message's ID and length
// are checked here. Whether the login is accepted is decided by TakeLogin.
SOCKET CTableServer::AcceptLogin(DWORD ms, TableMsg* login)
{
    // The bytes received so far stay with their connection, because a login may arrive in several
    // pieces.
    struct Waiting
    {
        SOCKET s;
        DWORD since;
        std::vector<BYTE> got;
    };
    std::vector<Waiting> waiting;
    auto drop = [&](size_t i, const char* why)
    {
        Log("connection closed before its login: %s", why);
        closesocket(waiting[i].s);
        waiting.erase(waiting.begin() + i);
    };
    const DWORD start = GetTickCount();
    SOCKET found = INVALID_SOCKET;
    while (found == INVALID_SOCKET)
    {
        DWORD now = GetTickCount();
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to zero
        // between the two readings.
        if (now - start >= ms)
            break;
        for (size_t i = waiting.size(); i-- > 0;)
            if (now - waiting[i].since >= m_opt.loginTimeoutMs)
                drop(i, "no login in time");
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(m_listen, &rd);
        for (const Waiting& w : waiting)
            FD_SET(w.s, &rd);
        // Waits 200 ms at most, so a silent connection is still timed out when no other traffic
        // wakes the loop.
        DWORD wait = std::min<DWORD>(ms - (now - start), 200);
        timeval tv = {(long)(wait / 1000), (long)(wait % 1000) * 1000};
        if (select(0, &rd, NULL, NULL, &tv) <= 0)
            continue;
        if (FD_ISSET(m_listen, &rd))
        {
            SOCKET s = accept(m_listen, NULL, NULL);
            if (s != INVALID_SOCKET)
            {
                // New connections are appended, so index 0 is the oldest.
                if (waiting.size() >= kMaxWaitingConnections)
                    drop(0, "too many connections waiting");
                u_long on = 1;
                ioctlsocket(s, FIONBIO, &on);
                waiting.push_back({s, GetTickCount(), {}});
            }
        }
        for (size_t i = waiting.size(); i-- > 0;)
        {
            Waiting& w = waiting[i];
            if (!FD_ISSET(w.s, &rd))
                continue;
            BYTE buf[1024];
            int n = recv(w.s, (char*)buf, sizeof(buf), 0);
            if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
                continue;
            if (n <= 0)
            {
                // After drop the reference w no longer names this connection, hence the continue
                // straight after each drop.
                drop(i, "closed");
                continue;
            }
            w.got.insert(w.got.end(), buf, buf + n);
            // The header is two 32-bit words, ID and body length. It is checked as soon as it is
            // complete, so a length above the limit is refused before its body is collected.
            if (w.got.size() < 8)
                continue;
            DWORD id, len;
            memcpy(&id, &w.got[0], 4);
            memcpy(&len, &w.got[4], 4);
            if (id != TS_LOGIN || len > kMaxLoginBody)
            {
                Refuse("0x%08lX (%lu bytes) before the login", (unsigned long)id,
                       (unsigned long)len);
                drop(i, "not a login");
                continue;
            }
            if (w.got.size() < 8 + (size_t)len)
                continue;
            login->id = id;
            login->status = 0;
            login->body.assign(w.got.begin() + 8, w.got.begin() + 8 + len);
            found = w.s;
            // Taken out of the list so that the clean-up below, which closes what is still
            // waiting, leaves the chosen socket open.
            waiting.erase(waiting.begin() + i);
            break;
        }
    }
    for (size_t i = waiting.size(); i-- > 0;)
        drop(i, found == INVALID_SOCKET ? "no login in time" : "another client logged in");
    if (found != INVALID_SOCKET)
    {
        LogMsg('<', login->id, login->body, 0);
        // Blocking again; TableLink::Attach makes its own choice.
        u_long off = 0;
        ioctlsocket(found, FIONBIO, &off);
    }
    return found;
}

// Login 0x200 -> 0x80000200.
bool CTableServer::TakeLogin(const TableMsg& m)
{
    // Checked first because the fields below are read at fixed offsets, the last at byte 103.
    if (m.body.size() < TS_LOGIN_BODY)
    {
        Refuse("login body of %u bytes", (unsigned)m.body.size());
        SendClient(TS_LOGIN | MSG_REPLY_BIT, {}, 2);
        return false;
    }
    char name[20];
    // At most 19 bytes are taken and the last place is set to zero, so a name that fills its field
    // is still terminated.
    memcpy(name, &m.body[0], 19);
    name[19] = 0;
    // The lobby's login text (launch argument 4) is the ticket that binds the chair.
    std::string ticket((const char*)&m.body[60], strnlen((const char*)&m.body[60], 40));
    // Low byte first: bytes 2 and 0 give chair 2, bytes 0 and 1 give 256, which the next test
    // refuses.
    int seat = m.body[102] | m.body[103] << 8;
    if (seat > 3)
    {
        Refuse("seat %d is not a player's chair", seat);
        SendClient(TS_LOGIN | MSG_REPLY_BIT, {}, 2);
        return false;
    }
    // From the first accepted login on, name and ticket are fixed, so a connection with other
    // values cannot take over the chair.
    if (m_loggedIn && (strcmp(name, m_clientName) != 0 || ticket != m_clientTicket))
    {
        Refuse("login again as \"%s\" with another name or ticket than the player's",
               Printable(name, sizeof(name)).c_str());
        SendClient(TS_LOGIN | MSG_REPLY_BIT, {}, 2);
        return false;
    }
    // The hand in play belongs to the old chair, so a returning client must ask for the same one.
    if (m_restoring && seat != m_clientChair)
    {
        Refuse("login again at chair %d, the client's chair is %d", seat, m_clientChair);
        SendClient(TS_LOGIN | MSG_REPLY_BIT, {}, 2);
        return false;
    }
    // Nothing is stored before all checks have passed; a refused login leaves the player's name,
    // ticket and chair as they were.
    memcpy(m_clientName, name, sizeof(name));
    m_clientTicket = ticket;
    m_loggedIn = true;
    m_clientChair = seat;
    PublishChatUsers();
    Log("login of \"%s\" at chair %d", Printable(m_clientName, sizeof(m_clientName)).c_str(),
        m_clientChair);
    TableBody b;
    b.U16(TS_CHAIRS).U16(2);
    // Each chair's entry is its number, its name in 20 bytes and the same name again in 24.
    for (int c = 0; c < TS_CHAIRS; ++c)
        b.U32((uint32_t)c).Text(SeatName(c).c_str(), 20).Text(SeatName(c).c_str(), 24);
    b.U32(0).U32(0);
    return SendClient(TS_LOGIN | MSG_REPLY_BIT, b.bytes(), 1);
}

// Then the client's ready 0x208.
bool CTableServer::WaitClientReady()
{
    // Anything else is refused but does not end the wait; only the loss or silence of the client
    // does.
    TableMsg m;
    while (NextClientMsg(&m))
    {
        if (m.id == TS_CLIENT_READY)
            return true;
        Refuse("0x%08lX before the client's ready", (unsigned long)m.id);
    }
    return false;
}

void CTableServer::SendUserList()
{
    TableBody users;
    for (int c = 0; c < TS_CHAIRS; ++c)
        users.Text(SeatName(c).c_str(), 20).U32(kBalance).U32(0);
    // Status 0: the list only; status 1 would also show the values in a box.
    SendClient(TS_USER_VALUES, users.bytes(), 0);
}

// 0xB001, 0xB066, 0xB021/16, 0xB002, 0xB021/0.
bool CTableServer::TableSetUp(bool readyAtOnce)
{
    SendClient(TS_CREATE_GAME, Words({kGameKind, 0, TS_CHAIRS, 0x7F, 0, 2, 3, 0}).bytes());
    TableBody users;
    users.U32(TS_CHAIRS);
    for (int c = 0; c < TS_CHAIRS; ++c)
    {
        std::string name = SeatName(c);
        users.Text(name.c_str(), 20).Text(name.c_str(), 20);
        users.U32(c).U32(0).U32(kBalance).U32(0).U32(0).U32(c);
    }
    SendClient(TS_AVATARS, users.bytes());
    SendClient(TS_EVENT, Words({16}).bytes());
    // The table's set-up has made the chat pane: its player list.
    SendUserList();
    TableBody rule;
    // The body starts as zeros and only a few words are filled in: 32 holds flags, 41 to 44 the
    // ready marks by chair, and 45 the cipher switch. SendDiscard follows the same option, so
    // client and server agree on whether discards are enciphered.
    rule.Zeros(TS_RULE_BODY);
    int32_t cipher = m_opt.cipher ? 1 : 0;
    memcpy(&rule.bytes()[45 * 4], &cipher, 4);
    int32_t ruleFlags = readyAtOnce ? 0x40 : 0;
    memcpy(&rule.bytes()[32 * 4], &ruleFlags, 4);
    // Each chair's ready flag, as a table's server keeps them: the automatic players are
    // ready; the client is once its ready has been answered (a client that comes back in the
    // middle of a hand is).
    for (int c = 0; c < TS_CHAIRS; ++c)
    {
        int32_t ready = (c != m_clientChair || m_opt.autoClient || m_phase != 0) ? 1 : 0;
        memcpy(&rule.bytes()[(41 + c) * 4], &ready, 4);
    }
    SendClient(TS_GAME_RULE, rule.bytes());
    return SendClient(TS_EVENT, Words({0}).bytes());
}

// 0xB003 from the client, answered by 0x8000B003 for every chair.
bool CTableServer::WaitReady()
{
    if (!m_opt.autoClient)
    {
        TableMsg m;
        // Finish sets m_earlyReady when the ready came in place of the result's acknowledgement.
        // It is used up here, so it counts for one hand only.
        bool ready = m_earlyReady;
        m_earlyReady = false;
        // Both the ready and, when one was offered, the multiplier choice are needed, and they may
        // come in either order.
        while (!ready || m_multiplierPending)
        {
            // Once ready, the client has the offer's time (and a little more) to choose.
            int got = NextClientMsgWithin(&m, ready ? (TS_MULTIPLE_SECONDS + 5) * 1000
                                                    : m_opt.clientTimeoutMs,
                                          ready);
            if (got < 0)
                return false;
            if (got == 0)
            {
                if (!ready)
                {
                    Log("client silent: closing");
                    m_clientGone = true;
                    return false;
                }
                Log("no multiplier chosen: the lowest counts");
                // The client's exponent is still 0 from Finish, which makes its factor 1 << 0 = 1.
                m_multiplierPending = false;
                break;
            }
            if (m.id == TS_READY && m.body.size() >= TS_READY_BODY && m.Word(0) == m_clientChair)
                ready = true;
            else if (m.id == TS_MULTIPLE && m_multiplierPending &&
                     m.body.size() >= TS_MULTIPLE_BODY && m.Word(0) == m_clientChair &&
                     m.Word(1) >= 0 && m.Word(1) <= TS_MULTIPLE_HIGHEST)
            {
                m_exponent[m_clientChair] = m.Word(1);
                m_multiplierPending = false;
            }
            else if (m.id == (TS_HAND_RESULT | MSG_REPLY_BIT))
                continue; // a late acknowledgement of the last result
            else
                Refuse("0x%08lX (%u bytes) while waiting for ready", (unsigned long)m.id,
                       (unsigned)m.body.size());
        }
    }
    // Multipliers are offered after a finished hand, so the first hand has none to announce. The
    // values are powers of two: exponent 2 means a factor of 4.
    if (m_opt.multiplier && m_handsPlayed > 0)
    {
        TableBody r = Words({m_exponent[0], m_exponent[1], m_exponent[2], m_exponent[3], 1});
        SendClient(TS_MULTIPLE | MSG_REPLY_BIT, r.bytes(), 1);
        Log("multipliers %d %d %d %d", 1 << m_exponent[0], 1 << m_exponent[1], 1 << m_exponent[2],
            1 << m_exponent[3]);
    }
    for (int i = 0; i < TS_CHAIRS; ++i)
    {
        // Starts with the client's own chair and goes round from there.
        int c = (m_clientChair + i) % TS_CHAIRS;
        // Display words B and D: the centre panel's prevailing wind and the hand's wind.
        SendClient(TS_READY | MSG_REPLY_BIT,
                   Words({c, 0, 1, 0, m_banker, 0, m_roundWind, 0, m_banker, 0}).bytes(), 1);
    }
    return !m_clientGone || m_opt.autoClient;
}

// Returns 0 when the wall is empty, a value no dealt tile has because copies count from 1.
// Ordinary draws come from the head, replacements from the tail; m_tail is one past the last tile,
// and the hand is drawn when the two meet.
int CTableServer::DrawWall(bool fromHead)
{
    if (m_head >= m_tail)
        return 0;
    return fromHead ? m_wall[m_head++] : m_wall[--m_tail];
}

// Shuffles a fresh wall and deals from its head, clearing what the last hand left in the seats. A
// tile is coded as kind, rank and copy, so kind 1, rank 2, copy 3 is 0x123. Flowers and seasons
// exist once each.
void CTableServer::Deal()
{
    m_wall.clear();
    for (int kind = 0; kind < 5; ++kind)
        for (int rank = 0; rank <= TileMaxRank((unsigned)kind); ++rank)
            for (int copy = 1; copy <= 4; ++copy)
                m_wall.push_back(kind << 8 | rank << 4 | copy);
    for (int kind = TILE_FLOWERS; kind <= TILE_SEASONS; ++kind)
        for (int rank = 0; rank < 4; ++rank)
            m_wall.push_back(kind << 8 | rank << 4 | 1);
    std::shuffle(m_wall.begin(), m_wall.end(), m_rng);
    // A stacked wall applies to the first hand only. Its tiles come first in their given order and
    // are left out of the shuffled rest, so they do not appear a second time.
    if (m_handsPlayed == 0 && !m_opt.stackedWall.empty())
    {
        std::vector<int> rest;
        for (int c : m_wall)
            if (std::find(m_opt.stackedWall.begin(), m_opt.stackedWall.end(), c) ==
                m_opt.stackedWall.end())
                rest.push_back(c);
        m_wall = m_opt.stackedWall;
        m_wall.insert(m_wall.end(), rest.begin(), rest.end());
    }
    m_head = 0;
    m_tail = m_wall.size();
    for (Seat& s : m_seat)
        s = Seat();
    for (int i = 0; i < TS_CHAIRS; ++i)
    {
        int c = (m_banker + i) % TS_CHAIRS;
        // The banker gets 14 tiles and starts without drawing. Hands are dealt whole, one after
        // another: on a stacked wall the first 14 tiles are the banker's and the next 13 belong to
        // the chair after it.
        for (int k = 0; k < 13 + (c == m_banker ? 1 : 0); ++k)
            m_seat[c].hand.push_back(DrawWall(true));
    }
}

// The body size of each answer the client may send to a request.
static size_t AnswerBodySize(DWORD id)
{
    switch (id)
    {
    case TS_REQUEST | MSG_REPLY_BIT: return TS_REQUEST_BODY;
    case TS_FLOWER: return TS_FLOWER_BODY;
    case TS_DISCARD: return TS_DISCARD_BODY;
    case TS_READY_HAND: return TS_READY_HAND_BODY;
    case TS_CHOW:
    case TS_PONG: return TS_MELD_BODY;
    case TS_KONG: return TS_KONG_BODY;
    case TS_WIN: return TS_WIN_BODY;
    }
    // Zero means the message is no answer to a request, and CheckAnswer refuses it.
    return 0;
}

void CTableServer::SendStateAndRequest()
{
    // A copy is needed because the messages of SendState pass through SendClient, which clears
    // m_pending as they go out.
    TableMsg pending = m_pending;
    SendState();
    if (pending.id)
        SendClient(pending.id, pending.body, pending.status);
}

// The first wait has the full client timeout, and silence there ends the client. After a refusal
// the shorter recoverMs applies, and a return of 0 tells the caller to try RecoverClient.
int CTableServer::NextAnswer(TableMsg* m, bool afterRefusal)
{
    if (!afterRefusal)
        return NextClientMsg(m) ? 1 : -1;
    // After a refusal the client may still send the right answer; when it stays silent it is
    // waiting for a table it no longer has.
    return NextClientMsgWithin(m, m_opt.recoverMs, true);
}

// Counts the attempt in the caller's tries. False means the limit is passed and the caller has to
// make the move for the client.
bool CTableServer::RecoverClient(int* tries)
{
    if (++*tries > kMaxWrongAnswers)
        return false;
    // A client that answers what does not fit has lost track of the table: it gets the whole
    // state and the open request again, as when it asks for them itself.
    Log("the client gets the table and the open request again");
    SendStateAndRequest();
    return true;
}

void CTableServer::SendWinRefused(int chair)
{
    // The claimed hand is shown to the table for a while; the request stays open.
    const std::vector<int>& h = m_seat[chair].hand;
    TableBody wr = Words({chair, chair, 0, 0, (int)h.size(), 1000});
    for (int c : h)
        wr.U32((uint32_t)c);
    // SendClient looks for this very status to keep the turn's request pending.
    SendClient(TS_WIN | MSG_REPLY_BIT, wr.bytes(), TS_WIN_REFUSED);
}

// The fourth word is present only when a clock is to run, so the body is 12 or 16 bytes long.
std::vector<BYTE> CTableServer::RequestBody(int chair, int serial, int flags, int seconds) const
{
    if (seconds > 0)
        return Words({chair, serial, flags, seconds}).bytes();
    return Words({chair, serial, flags}).bytes();
}

// Rounds the limit up to whole seconds: a claim timeout of 2500 ms gives 3, so a turn clock of 10
// seconds is shown as 3. Zero means no clock.
int CTableServer::ClaimClockSeconds() const
{
    if (m_opt.turnSeconds <= 0)
        return 0;
    // The clock the client shows is the one the server keeps to: never longer than the limit.
    const int limit = (int)std::max<DWORD>((m_opt.claimTimeoutMs + 999) / 1000, 1);
    return std::min(m_opt.turnSeconds, limit);
}

DWORD CTableServer::ClaimLimitMs() const
{
    // Never before the client's clock, started late on a busy table, has run out.
    const int seconds = ClaimClockSeconds();
    // With a timeout of 2500 ms and a clock of 3 seconds, the offer stays open for 3000 ms plus
    // the grace time.
    return std::max<DWORD>(m_opt.claimTimeoutMs,
                           seconds > 0 ? (DWORD)seconds * 1000 + kClaimClockGraceMs : 0);
}

bool CTableServer::CheckAnswer(const TableMsg& m, bool fits, const char* when, int chair,
                               int serial)
{
    // The size is checked before the words are read. Chair and serial must both match, because an
    // answer to an earlier request carries that request's serial. A refusal is only logged and
    // counted; the request stays open.
    size_t need = AnswerBodySize(m.id);
    if (!fits || !need || m.body.size() < need)
    {
        Refuse("0x%08lX (%u bytes) %s", (unsigned long)m.id, (unsigned)m.body.size(), when);
        return false;
    }
    if (m.Word(0) != chair || m.Word(1) != serial)
    {
        Refuse("0x%08lX for chair %d serial %d, wanted chair %d serial %d", (unsigned long)m.id,
               m.Word(0), m.Word(1), chair, serial);
        return false;
    }
    return true;
}

// Puts aside one flower at a time and draws a replacement until the hand has none left. It calls
// DrawFor, which calls it again when the replacement is a flower too. False means the hand is
// over, with the reason in end.
bool CTableServer::ReplaceFlowers(int chair, HandEnd* end)
{
    Seat& s = m_seat[chair];
    for (;;)
    {
        auto it = std::find_if(s.hand.begin(), s.hand.end(), IsFlower);
        if (it == s.hand.end())
            return true;
        // The first flower is the default; a client may name another one it holds.
        int code = *it;
        int serial = NextSerial();
        if (Remote(chair))
        {
            SendClient(TS_REQUEST, Words({chair, serial, REQ_FLOWER}).bytes());
            TableMsg m;
            int tries = 0;
            bool refused = false;
            for (;;)
            {
                int got = NextAnswer(&m, refused);
                if (got < 0)
                {
                    *end = END_LEFT;
                    return false;
                }
                if (got == 0)
                {
                    if (!RecoverClient(&tries))
                    {
                        Log("chair %d answered wrongly %d times: its flower is replaced for it",
                            chair, tries);
                        break;
                    }
                    // The client has just been sent the table again, so its next wait gets the
                    // full time.
                    refused = false;
                    continue;
                }
                refused = true;
                if (CheckAnswer(m, m.id == TS_FLOWER, "for a flower request", chair, serial))
                {
                    int f = m.Word(2);
                    if (IsFlower(f) && std::find(s.hand.begin(), s.hand.end(), f) != s.hand.end())
                    {
                        code = f;
                        break;
                    }
                    Refuse("flower 0x%03X, which chair %d does not hold", (unsigned)f, chair);
                }
            }
        }
        s.hand.erase(std::find(s.hand.begin(), s.hand.end(), code));
        s.flowers.push_back(code);
        // Cleared before the draw, so a tile that replaces a flower does not count as the
        // replacement of an earlier kong.
        m_lastKongChair = -1;
        SendClient(TS_FLOWER, Words({chair, serial, code}).bytes());
        if (!DrawFor(chair, false, end))
            return false;
    }
}

// Draws one tile, from the tail when it replaces a flower or completes a kong, and replaces it at
// once if it is a flower. After true the last tile of the hand is the playable one just drawn,
// which TurnLoop relies on. False leaves the reason in end, an empty wall or a lost client.
bool CTableServer::DrawFor(int chair, bool fromHead, HandEnd* end)
{
    int code = DrawWall(fromHead);
    if (!code)
    {
        *end = END_DRAW;
        return false;
    }
    m_seat[chair].hand.push_back(code);
    // True only when this tile replaces a kong of the same chair, so callers must set
    // m_lastKongChair before they draw.
    m_lastDrawKong = !fromHead && m_lastKongChair == chair;
    // Only the client's own draws are shown to it; for the other chairs the tile is sent as 0.
    int shown = chair == m_clientChair ? code : 0;
    SendClient(TS_DRAW, Words({chair, fromHead ? 0 : 1, fromHead ? 1 : 0, 0, shown}).bytes());
    if (IsFlower(code))
        return ReplaceFlowers(chair, end);
    return true;
}

int CTableServer::CountFace(int chair, int code) const
{
    const std::vector<int>& h = m_seat[chair].hand;
    return (int)std::count_if(h.begin(), h.end(), [&](int c) { return Face(c) == Face(code); });
}

// Removes up to n tiles of a face and returns those it found, which can be fewer. The face may be
// given as any copy's code.
std::vector<int> CTableServer::TakeFace(int chair, int face, int n)
{
    std::vector<int> out;
    std::vector<int>& h = m_seat[chair].hand;
    for (auto it = h.begin(); it != h.end() && (int)out.size() < n;)
    {
        if (Face(*it) == Face(face))
        {
            out.push_back(*it);
            it = h.erase(it);
        }
        else
            ++it;
    }
    return out;
}

// Tries the claimed tile as the highest, middle and lowest of a run, in this order, and takes the
// first complete one. For a claimed rank 4 with ranks 2, 3 and 5 in hand, the run 2-3-4 wins over
// 3-4-5. Missing tiles and ranks outside 0 to 8 come back from find as 0.
bool CTableServer::ChowCodes(int chair, int code, std::vector<int>* out) const
{
    if (!IsSuit(code))
        return false;
    int rank = (int)TileRankOf(code);
    const std::vector<int>& h = m_seat[chair].hand;
    auto find = [&](int r) -> int
    {
        if (r < 0 || r > 8)
            return 0;
        for (int c : h)
            if (TileKindOf(c) == TileKindOf(code) && (int)TileRankOf(c) == r)
                return c;
        return 0;
    };
    for (int lo = rank - 2; lo <= rank; ++lo)
    {
        int a = lo == rank ? code : find(lo), b = lo + 1 == rank ? code : find(lo + 1),
            c = lo + 2 == rank ? code : find(lo + 2);
        if (lo >= 0 && lo + 2 <= 8 && a && b && c)
        {
            *out = {a, b, c};
            return true;
        }
    }
    return false;
}

// Puts one offer to the client and returns 1 with an answer that fits, 0 when the time ran out and
// -1 when the client is gone.
int CTableServer::OfferToClient(int flags, int fromChair, int code, bool kong, TableMsg* m)
{
    const int chair = m_clientChair, serial = NextSerial();
    // The phase and the offered tile are stored before the wait, because SendState describes the
    // open offer from them if the client has to be restored meanwhile.
    m_phase = 6;
    m_phaseChair = fromChair;
    m_phaseCode = code;
    m_phaseKong = kong;
    SendClient(TS_REQUEST, RequestBody(chair, serial, flags, ClaimClockSeconds()));
    const char* what = kong ? "robbing offer" : "claim offer";
    int got;
    for (;;)
    {
        got = NextClientMsgWithin(m, ClaimLimitMs(), true);
        if (got < 0)
            break;
        if (got == 0)
        {
            // No answer in time: the offer is withdrawn and counts as a pass.
            Log("%s %d to chair %d withdrawn", what, serial, chair);
            // Remembered so that a pass arriving late can be recognised; the eight newest serials
            // are enough for that and older ones go.
            m_withdrawn.push_back(serial);
            if (m_withdrawn.size() > 8)
                m_withdrawn.erase(m_withdrawn.begin());
            // This tells the client that the offer is closed. As it is not a request, SendClient
            // also forgets the pending one.
            SendClient(TS_REQUEST | MSG_REPLY_BIT, Words({chair, serial, flags}).bytes(), 0);
            break;
        }
        // A kong can only be robbed with a win, so the other claims do not fit that offer.
        bool fits = m->id == (TS_REQUEST | MSG_REPLY_BIT) || m->id == TS_WIN ||
                    (!kong && (m->id == TS_PONG || m->id == TS_CHOW || m->id == TS_KONG));
        if (CheckAnswer(*m, fits, kong ? "as an answer to the robbing offer" : "as a claim answer",
                        chair, serial))
            break;
    }
    m_phase = 2;
    return got;
}

// Returns the code of a pong whose fourth tile is in the hand, or 0.
int CTableServer::AddedKongFace(int chair) const
{
    for (const Meld& m : m_seat[chair].melds)
        if (m.type == MELD_PONG && CountFace(chair, m.codes[0]) > 0)
            return m.codes[0];
    return 0;
}

// Turns a pong into a kong, then lets the other chairs rob it before the replacement is drawn.
// True means play goes on with the same chair. False means the hand is over, by a robbery, an
// empty wall or a lost client.
bool CTableServer::AddKong(int chair, int serial, int face, HandEnd* end)
{
    Meld* pong = nullptr;
    for (Meld& m : m_seat[chair].melds)
        if (m.type == MELD_PONG && Face(m.codes[0]) == Face(face))
            pong = &m;
    std::vector<int> taken = TakeFace(chair, face, 1);
    if (!pong || taken.empty())
        return true; // checked by the callers
    int code = taken[0];
    // Set before any robber is judged: WinCircumstances reads it, and so do DrawFor and the
    // judging of the replacement tile.
    m_lastKongChair = chair;
    for (bool& f : m_firstTurn)
        f = false;
    pong->type = MELD_KONG;
    pong->codes.push_back(code);
    const std::vector<int>& c = pong->codes;
    SendClient(TS_KONG,
               Words({chair, serial, code, TS_KONG_ADDED, c[0], c[1], c[2], c[3]}).bytes());
    Log("chair %d adds 0x%03X to its pong", chair, (unsigned)code);

    // The other chairs may rob the kong with a win on the added tile, nearest first.
    int robber = -1;
    WinInfo win;
    // Stops at the first chair that robs, so win then holds that chair's judgement. If the client
    // passes, the chairs after it still get their chance.
    for (int i = 1; i < TS_CHAIRS && robber < 0; ++i)
    {
        int r = (chair + i) % TS_CHAIRS;
        if (JudgeWin(r, code, chair, &win, WINF_ROB_KONG) != 0)
            continue;
        if (!Remote(r))
        {
            robber = r;
            break;
        }
        TableMsg m;
        int got = OfferToClient(REQ_WIN, chair, code, true, &m);
        if (got < 0)
        {
            *end = END_LEFT;
            return false;
        }
        if (got > 0 && m.id == TS_WIN)
            robber = r;
    }
    if (robber >= 0)
    {
        // The added tile goes to the winner; the pong stays a pong.
        pong->codes.pop_back();
        pong->type = MELD_PONG;
        ++m_robbedKongs;
        Log("chair %d robs the kong of chair %d", robber, chair);
        // Finish sends the winner's whole hand, so the robbed tile has to be in it first.
        m_seat[robber].hand.push_back(code);
        Finish(END_WIN, robber, chair, code, false, &win);
        *end = END_WIN;
        return false;
    }
    return DrawFor(chair, false, end);
}

int CTableServer::ConcealedKongFace(int chair) const
{
    for (int c : m_seat[chair].hand)
        if (CountFace(chair, c) == 4)
            return c;
    return 0;
}

// Describes a hand to the judge with the winning tile in the first place. A self-drawn tile is
// already in the hand, so its one occurrence there is skipped: 14 held tiles stay 14. A claimed
// tile is not in the hand, and 13 held tiles become 14. Tiles and melds beyond the record's limits
// are left out.
void CTableServer::FillHand(int chair, int code, bool selfDrawn, HandInfo* h, int flags) const
{
    const Seat& s = m_seat[chair];
    memset(h, 0, sizeof(*h));
    auto stone = [](int c)
    {
        StoneInfo st = {c, (int)TileKindOf(c), (int)TileRankOf(c)};
        return st;
    };
    h->stones[h->nStoneCount++] = stone(code);
    bool skipped = !selfDrawn;
    for (int c : s.hand)
    {
        if (!skipped && c == code)
        {
            skipped = true;
            continue;
        }
        if (h->nStoneCount < HAND_MAX_STONES)
            h->stones[h->nStoneCount++] = stone(c);
    }
    for (const Meld& m : s.melds)
    {
        if (h->nMeldCount >= HAND_MAX_MELDS)
            break;
        MeldInfo& mi = h->melds[h->nMeldCount++];
        for (size_t i = 0; i < m.codes.size() && i < 4; ++i)
            mi.stones[i] = stone(m.codes[i]);
        mi.nType = m.type;
        if (m.type == MELD_KONG)
            ++h->nExposedKongs;
        if (m.type == MELD_CONCEALED_KONG)
            ++h->nConcealedKongs;
    }
    for (int f : s.flowers)
        if (h->nFlowerCount < HAND_MAX_FLOWERS)
            h->flowers[h->nFlowerCount++] = stone(f);
    h->nFlags = (selfDrawn ? WINF_SELF_DRAWN : 0) | flags;
    // Winds are written as tile faces: wind 1 becomes 0x31 << 4 = 0x310.
    h->nPrevailingWind = (m_roundWind + 0x30) << 4;
    // The seat wind counts from the banker. With banker 3, chair 1 gets (1 - 3 + 4) % 4 = 2, hence
    // 0x320.
    h->nSeatWind = ((chair - m_banker + TS_CHAIRS) % TS_CHAIRS + 0x30) << 4;
}

// Collects how the hand was won: w is the winner and f the chair that gave the tile, the same
// chair for a self-drawn win. It reads the table as it stands, so callers judge before they change
// kong marks or first-turn flags.
int CTableServer::WinCircumstances(int w, int f, int code) const
{
    int bits = 0;
    // TurnLoop clears m_lastKongChair at each discard, so a value here means the tile is the
    // chair's own replacement or another chair's kong being robbed.
    if (m_lastKongChair == w)
        bits |= WINF_KONG_REPLACEMENT;
    else if (m_lastKongChair >= 0)
        bits |= WINF_ROB_KONG;
    if (w != f && m_lastDrawKong)
        bits |= WINF_DISCARD_AFTER_KONG;
    if (w == m_banker || f == m_banker)
        bits |= WINF_BANKER;
    // The tiles of the face that every player sees: discards and melds.
    int seen = 0;
    for (const Seat& s : m_seat)
    {
        for (int d : s.discards)
            seen += Face(d) == Face(code);
        for (const Meld& m : s.melds)
            for (int c : m.codes)
                seen += Face(c) == Face(code);
    }
    // A claimed discard already lies in its pile and counts itself, so four are needed; with a
    // self-drawn tile the other three must be visible.
    if (seen > 3 || (w == f && seen >= 3))
        bits |= WINF_LAST_OF_FACE;
    if (m_head >= m_tail)
        bits |= WINF_LAST_WALL_TILE;
    if (w == f)
        bits |= WINF_SELF_DRAWN;
    // The flag drops at the chair's own first discard, and for all chairs at once when someone
    // takes a meld or declares a kong.
    if (m_firstTurn[w])
        bits |= w == m_banker ? WINF_BANKER_FIRST : w == f ? WINF_FIRST_SELF : WINF_FIRST_DISCARD;
    if (m_declared[w])
    {
        if (m_tingState[w] == 1 || m_tingState[w] == 2)
            bits |= WINF_TING;
        if (m_tingState[w] == 2)
            bits |= WINF_TING2;
    }
    return bits;
}

// Returns 0 for a win, as CheckWin does, and fills win with its record; another value means the
// hand does not win. The flags given are added to the circumstances worked out from the table.
int CTableServer::JudgeWin(int chair, int code, int giver, WinInfo* win, int flags)
{
    HandInfo h;
    FillHand(chair, code, giver == chair, &h);
    h.nFlags = WinCircumstances(chair, giver, code) | flags;
    memset(win, 0, sizeof(*win));
    int r = m_judge->CheckWin(&h, win);
    if (r != 0)
        return r;
    // The engine arranges the hand and scores the fans of the tiles; the fans of how the hand
    // was won (self-drawn, banker, first turn, kongs, the last tile) read the win record's
    // circumstances, which it does not fill: the arrangement is scored again with them.
    win->nFlags |= h.nFlags;
    // A result of 2 is only logged: the win found above still stands.
    if (m_judge->CheckWinInfo(&h, win) == 2)
        Log("chair %d: the win's arrangement is not valid for its circumstances", chair);
    return 0;
}

// Lists the discards that would leave the chair waiting for a tile. It needs the hand with its
// extra tile, the last one being treated as drawn. A chair that has already declared gets an empty
// list, so it is not offered the choice again.
std::vector<int> CTableServer::ReadyDiscards(int chair)
{
    std::vector<int> out;
    const std::vector<int>& hand = m_seat[chair].hand;
    if (m_declared[chair] || hand.empty())
        return out;
    HandInfo h;
    FillHand(chair, hand.back(), true, &h);
    TingInfoList list;
    if (m_judge->CheckTing(&h, &list) != 0)
        return out;
    for (const TingInfo& t : list)
        out.push_back(t.nDiscard);
    return out;
}

bool CTableServer::ReadyAfter(int chair, int code)
{
    const std::vector<int>& hand = m_seat[chair].hand;
    if (std::find(hand.begin(), hand.end(), code) == hand.end())
        return false;
    // Compared by exact code and also by face, so one entry for a face covers each copy the chair
    // may hold.
    for (int d : ReadyDiscards(chair))
        if (d == code || (d & 0xFF0) == Face(code))
            return true;
    return false;
}

// A ready declaration goes out with its discard (never enciphered), and with the ready
// state the player chose: 1 has every tile it draws from now on discarded at once.
void CTableServer::SendReadyDiscard(int chair, int serial, int code, bool autoDiscard)
{
    m_declared[chair] = true;
    m_tingState[chair] = autoDiscard ? 1 : 0;
    SendClient(TS_READY_HAND, Words({chair, serial, code, 0, 0, m_tingState[chair], 1}).bytes());
}

// Throws the tile with the lowest score. Each copy held counts 10, a neighbour in the suit adds 4
// and a tile two ranks away adds 2. A lone wind scores 10, a 5 beside a 6 and a 7 scores 16 and a
// plain pair 20, so the wind goes first. On a tie the earlier tile in the hand goes. The hand must
// not be empty.
int CTableServer::BotDiscard(int chair)
{
    const std::vector<int>& h = m_seat[chair].hand;
    int best = h.back(), bestScore = 1 << 30;
    for (int c : h)
    {
        int score = CountFace(chair, c) * 10;
        if (IsSuit(c))
            for (int d : h)
                if (TileKindOf(d) == TileKindOf(c) && d != c)
                {
                    int gap = abs((int)TileRankOf(d) - (int)TileRankOf(c));
                    score += gap == 1 ? 4 : gap == 2 ? 2 : 0;
                }
        if (score < bestScore)
        {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

void CTableServer::SendDiscard(int chair, int serial, int code, int readyFlag)
{
    TableBody b = Words({chair, serial, readyFlag, code});
    // The body is enciphered in place with the hand's key table, which the client received in the
    // new-hand message before the first discard.
    if (m_opt.cipher)
    {
        CHMDesCipher des;
        if (des.SetKeyTable(m_keyTable, 27))
            des.Crypt(&b.bytes()[0], &b.bytes()[0], TS_DISCARD_BODY, false, false);
    }
    SendClient(TS_DISCARD, b.bytes());
}

// Plays one hand from the deal to its result. m_phase is 1 while dealing and 2 during play, and
// Finish sets it back to 0. When the client is gone at the end, the result is END_LEFT whatever
// happened on the table.
CTableServer::HandEnd CTableServer::PlayHand()
{
    Deal();
    for (bool& d : m_declared)
        d = false;
    for (int& t : m_tingState)
        t = 0;
    for (bool& f : m_firstTurn)
        f = true;
    m_lastKongChair = -1;
    m_lastDrawKong = false;
    // Two draws make one key of up to eight decimal digits: 1234 and 56 give 12340056. The
    // largest, 99999999, fits an int.
    for (int& k : m_keyTable)
        k = (int)(m_rng() % 10000) * 10000 + (int)(m_rng() % 10000);
    m_keyTable[1] = 8;
    int dice = (int)(m_rng() % 6) + 1 + (int)(m_rng() % 6) + 1;
    m_dice = dice;
    m_phase = 1;
    SendClient(TS_EVENT, Words({2}).bytes());
    SendClient(TS_SEAT_ORDER,
               Words({0, 1, 2, 3, m_banker, 0x0F0F0F00 | 1 << ((m_clientChair + 3) % 4)}).bytes());
    SendClient(TS_SET_WIND, Words({m_roundWind}).bytes());
    TableBody nh = Words({dice, 0, 18, 18, 18, 18, 0});
    for (int k : m_keyTable)
        nh.U32((uint32_t)k);
    SendClient(TS_NEW_HAND, nh.bytes());
    // Only the client's own tiles go out; of the other hands it learns nothing here.
    TableBody deal = Words({m_clientChair, dice, (int)m_seat[m_clientChair].hand.size()});
    for (int c : m_seat[m_clientChair].hand)
        deal.U32((uint32_t)c);
    SendClient(TS_DEAL, deal.bytes());
    if (!m_opt.autoClient)
    {
        TableMsg m;
        for (;;)
        {
            if (!NextClientMsg(&m))
                return END_LEFT;
            if (m.id == (TS_DEAL | MSG_REPLY_BIT) && m.body.size() >= 4 &&
                m.Word(0) == m_clientChair)
                break;
            Refuse("0x%08lX while waiting for the deal's answer", (unsigned long)m.id);
        }
    }
    m_phase = 2;
    SendClient(TS_EVENT, Words({3}).bytes());
    m_wildCode = 0;
    if (m_opt.wild)
    {
        // Two tiles leave the tail face up; the first one's face is wild for this hand.
        int first = DrawWall(false), second = DrawWall(false);
        // A flower cannot be wild. If one turns up first, m_wildCode stays 0 and the hand has no
        // wild face, though both tiles have left the wall.
        if (!IsFlower(first))
            m_wildCode = first;
        SendClient(TS_WILD_TILES, Words({first, 0, 0, second}).bytes(), 1);
        Log("wild face 0x%03X", (unsigned)Face(m_wildCode));
    }
    // Done for each hand, also without wild tiles, so the last hand's wild face does not carry
    // over.
    m_judge->SetHun(m_wildCode);
    HandEnd end = END_NONE;
    // Before the first turn each chair replaces its dealt flowers, beginning with the banker.
    for (int i = 0; i < TS_CHAIRS && end == END_NONE; ++i)
        if (!ReplaceFlowers((m_banker + i) % TS_CHAIRS, &end) && end == END_NONE)
            end = END_LEFT;
    if (end == END_NONE)
        end = TurnLoop();
    // Wins have been settled already, in TurnLoop or AddKong, so only a drawn hand is finished
    // here.
    if (end == END_DRAW)
        Finish(END_DRAW, -1, -1, 0, false, nullptr);
    return m_clientGone && !m_opt.autoClient ? END_LEFT : end;
}

namespace
{
enum Claim
{
    CLAIM_NONE = 0,
    CLAIM_CHOW = 1,
    CLAIM_PONG = 2,
    CLAIM_KONG = 3,
    CLAIM_WIN = 4,
};
// Pong and kong share a rank, so between them the chair nearer to the discarder decides; a win
// beats both and a chow yields to both.
int Priority(int claim)
{
    return claim == CLAIM_WIN ? 3 : claim >= CLAIM_PONG ? 2 : claim;
}
} // namespace

// Each pass plays one chair's own turn and then settles the claims on its discard. needDraw is set
// only when nobody claims, since a claimer goes on with the tile it took. drawn is the tile the
// chair may win with on its own turn.
CTableServer::HandEnd CTableServer::TurnLoop()
{
    int chair = m_banker;
    bool needDraw = false;
    // The banker begins with its extra tile, so the last one in its hand stands in for a draw.
    int drawn = m_seat[chair].hand.back();
    HandEnd end = END_NONE;
    for (;;)
    {
        if (needDraw)
        {
            if (!DrawFor(chair, true, &end))
                return end;
            drawn = m_seat[chair].hand.back();
        }
        needDraw = false;
        // The player's own turn: win, concealed kong or discard.
        int serial = NextSerial();
        WinInfo win;
        // After a chow or pong drawn is 0 and the chair can only go on playing, not win on its own
        // turn.
        bool canWin = drawn && JudgeWin(chair, drawn, chair, &win) == 0;
        int kongFace = ConcealedKongFace(chair);
        int addFace = AddedKongFace(chair);
        int discard = 0, readyFlag = 0;
        bool autoDiscard = false; // the ready player's option: its draws discarded at once
        bool wins = false, kongs = false, adds = false, byServer = false;
        if (Remote(chair))
        {
            bool canReady = !ReadyDiscards(chair).empty();
            int flags = REQ_TURN | (canWin ? REQ_WIN : 0) | (kongFace || addFace ? REQ_KONG : 0) |
                        (canReady ? REQ_READY : 0);
            SendClient(TS_REQUEST, RequestBody(chair, serial, flags, m_opt.turnSeconds));
            TableMsg m;
            int tries = 0;
            bool refused = false;
            while (!discard && !wins && !kongs && !adds && !byServer)
            {
                int got = NextAnswer(&m, refused);
                if (got < 0)
                    return END_LEFT;
                if (got == 0)
                {
                    if (!RecoverClient(&tries))
                    {
                        // The client keeps answering what does not fit: its turn is played
                        // for it.
                        Log("chair %d answered wrongly %d times: its turn is played for it", chair,
                            tries);
                        discard = BotDiscard(chair);
                    }
                    refused = false;
                    continue;
                }
                bool fits = m.id == TS_DISCARD || m.id == TS_READY_HAND || m.id == TS_WIN ||
                            m.id == TS_KONG;
                bool taken = false;
                if (m.id == TS_TRUSTEE)
                {
                    // The client's clock ran out: its turn is played for it.
                    if (m.body.size() >= TS_TRUSTEE_BODY && m.Word(0) == 2)
                    {
                        Log("chair %d asks the server to play its turn %d", chair, serial);
                        ++m_trusteeTurns;
                        byServer = taken = true;
                    }
                    else
                        Refuse("trustee request of %u bytes, kind %d", (unsigned)m.body.size(),
                               m.body.size() >= 4 ? m.Word(0) : -1);
                }
                else if (!CheckAnswer(m, fits, "on the own turn", chair, serial))
                {
                }
                else if (m.id == TS_WIN)
                {
                    // The hand was judged before the request went out, and win still holds that
                    // judgement for Finish.
                    if (canWin)
                        wins = taken = true;
                    else
                    {
                        Refuse("win claim of a hand that does not win");
                        SendWinRefused(chair);
                    }
                }
                else if (m.id == TS_KONG)
                {
                    // The client names the tile, which may differ from the kong found above. Four
                    // in hand make a concealed kong; a single one needs a pong of the same face.
                    int face = m.Word(2);
                    if (TileIsValid(face) && CountFace(chair, face) == 4)
                    {
                        kongFace = face;
                        kongs = taken = true;
                    }
                    else if (TileIsValid(face) && CountFace(chair, face) == 1 &&
                             std::any_of(m_seat[chair].melds.begin(), m_seat[chair].melds.end(),
                                         [&](const Meld& p) {
                                             return p.type == MELD_PONG &&
                                                    Face(p.codes[0]) == Face(face);
                                         }))
                    {
                        addFace = face;
                        adds = taken = true;
                    }
                    else
                        Refuse("kong of 0x%03X, which chair %d cannot declare", (unsigned)face,
                               chair);
                }
                else
                {
                    // The tile is in word 3 of a discard but in word 2 of a ready declaration.
                    int code = m.id == TS_DISCARD ? m.Word(3) : m.Word(2);
                    std::vector<int>& h = m_seat[chair].hand;
                    if (!TileIsValid(code) || std::find(h.begin(), h.end(), code) == h.end())
                        Refuse("discard of 0x%03X, which chair %d does not hold", (unsigned)code,
                               chair);
                    else if (m.id == TS_READY_HAND && !ReadyAfter(chair, code))
                        Refuse("ready declaration with 0x%03X, which leaves no ready hand",
                               (unsigned)code);
                    else
                    {
                        discard = code;
                        readyFlag = m.id == TS_READY_HAND ? 1 : 0;
                        // Body word 3: the option "discard every tile drawn after ready".
                        autoDiscard = readyFlag && m.Word(3) != 0;
                        taken = true;
                    }
                }
                refused = !taken;
            }
        }
        if (!Remote(chair) || byServer)
        {
            // Covers the automatic chairs and a client that handed its turn over: a win comes
            // first, then a kong, then the discard BotDiscard picks.
            if (canWin)
                wins = true;
            else if (kongFace)
                kongs = true;
            else if (addFace)
                adds = true;
            else
            {
                discard = BotDiscard(chair);
                // The client's hand is not declared ready behind its back.
                readyFlag = !byServer && ReadyAfter(chair, discard) ? 1 : 0;
            }
        }

        if (wins)
        {
            // The winning tile is already in the hand, so nothing is added before the settlement.
            Finish(END_WIN, chair, chair, drawn, true, &win);
            return END_WIN;
        }
        if (kongs)
        {
            std::vector<int> tiles = TakeFace(chair, kongFace, 4);
            m_seat[chair].melds.push_back({MELD_CONCEALED_KONG, tiles});
            // Marks the next draw as a kong's replacement. The same chair then goes on with that
            // tile, without a normal draw.
            m_lastKongChair = chair;
            for (bool& f : m_firstTurn)
                f = false;
            SendClient(TS_KONG, Words({chair, serial, tiles[0], TS_KONG_CONCEALED, tiles[0],
                                       tiles[1], tiles[2], tiles[3]})
                                    .bytes());
            if (!DrawFor(chair, false, &end))
                return end;
            drawn = m_seat[chair].hand.back();
            continue;
        }
        if (adds)
        {
            if (!AddKong(chair, serial, addFace, &end))
                return end;
            drawn = m_seat[chair].hand.back();
            continue;
        }
        std::vector<int>& h = m_seat[chair].hand;
        h.erase(std::find(h.begin(), h.end(), discard));
        // The tile joins the pile before the claims are judged, because WinCircumstances counts
        // the visible tiles there. A claim takes it off again.
        m_seat[chair].discards.push_back(discard);
        // m_lastDrawKong is left as it is: a win on this discard still has to know whether the
        // tile was thrown after a kong's replacement.
        m_lastKongChair = -1;
        m_firstTurn[chair] = false;
        if (readyFlag)
            SendReadyDiscard(chair, serial, discard, autoDiscard);
        else
            SendDiscard(chair, serial, discard, 0);

        // Claims of the other three, best priority first, nearest to the discarder on ties.
        int bestClaim = CLAIM_NONE, claimer = -1;
        std::vector<int> meld;
        WinInfo claimWin;
        int remoteOptions = 0;
        for (int i = 1; i < TS_CHAIRS; ++i)
        {
            int c = (chair + i) % TS_CHAIRS;
            int claim = CLAIM_NONE;
            std::vector<int> codes;
            WinInfo w;
            bool win = JudgeWin(c, discard, chair, &w) == 0;
            int held = CountFace(c, discard);
            // Only the chair right after the discarder may chow.
            bool chow = c == Next(chair) && ChowCodes(c, discard, &codes);
            if (Remote(c))
            {
                // A declared hand keeps its wait: it may win or kong, not pong or chow.
                const bool open = !m_declared[c];
                remoteOptions = (win ? REQ_WIN : 0) | (held >= 3 ? REQ_KONG : 0) |
                                (open && held >= 2 ? REQ_PONG : 0) | (open && chow ? REQ_CHOW : 0);
                // The client's options are only noted here; it is asked after the automatic chairs
                // have made their choice.
                continue;
            }
            // Automatic chairs win or kong whenever they can, take about every second pong and
            // every third chow. The random number is drawn only when the option exists.
            if (win)
                claim = CLAIM_WIN;
            else if (held >= 3)
                claim = CLAIM_KONG;
            else if (held >= 2 && m_rng() % 2 == 0)
                claim = CLAIM_PONG;
            else if (chow && m_rng() % 3 == 0)
                claim = CLAIM_CHOW;
            // Strictly greater, so on a tie the chair met first, nearer to the discarder, keeps
            // the claim.
            if (Priority(claim) > Priority(bestClaim))
            {
                bestClaim = claim;
                claimer = c;
                if (claim == CLAIM_WIN)
                    claimWin = w;
                if (claim == CLAIM_CHOW)
                    meld = codes;
            }
        }
        // The client is asked when one of its options can beat the best automatic claim.
        int remote = m_clientChair;
        // The strongest option decides whether asking is worthwhile; the client may still answer
        // with a weaker one.
        int remoteBest = remoteOptions & REQ_WIN    ? CLAIM_WIN
                         : remoteOptions & REQ_KONG ? CLAIM_KONG
                         : remoteOptions & REQ_PONG ? CLAIM_PONG
                         : remoteOptions & REQ_CHOW ? CLAIM_CHOW
                                                    : CLAIM_NONE;
        // Distances are counted in playing order from the discarder. With discarder 3, client 0 is
        // 1 step away and chair 2 is 3 steps away, so the client goes first.
        bool beatsOnTie = claimer < 0 || (remote - chair + TS_CHAIRS) % TS_CHAIRS <
                                             (claimer - chair + TS_CHAIRS) % TS_CHAIRS;
        if (remoteBest != CLAIM_NONE &&
            (Priority(remoteBest) > Priority(bestClaim) ||
             (Priority(remoteBest) == Priority(bestClaim) && beatsOnTie)))
        {
            // Bit 0x1 also marks an offer about a discard (not about a kong to rob): the
            // client judges its win with the discard only then. It may chow only when the
            // chow is among its options.
            TableMsg m;
            int got = OfferToClient(remoteOptions | REQ_CHOW, chair, discard, false, &m);
            if (got < 0)
                return END_LEFT;
            if (got > 0)
            {
                // Stays CLAIM_NONE on a pass or on a claim outside remoteOptions, which still
                // holds the real options without the added bit; the best automatic claim then
                // stands.
                int mine = CLAIM_NONE;
                std::vector<int> codes;
                if (m.id == TS_WIN && (remoteOptions & REQ_WIN))
                {
                    mine = CLAIM_WIN;
                    // Judged again because the record from the loop above was local to it and
                    // claimWin may hold another chair's hand.
                    JudgeWin(remote, discard, chair, &claimWin);
                }
                else if (m.id == TS_KONG && (remoteOptions & REQ_KONG))
                    mine = CLAIM_KONG;
                else if (m.id == TS_PONG && (remoteOptions & REQ_PONG) && m.Word(2) == discard)
                    mine = CLAIM_PONG;
                else if (m.id == TS_CHOW && (remoteOptions & REQ_CHOW) && m.Word(2) == discard)
                {
                    // The chosen run: the claimed tile and two held tiles of one suit in a row.
                    std::vector<int> run = {m.Word(3), m.Word(4), m.Word(5)};
                    // Works on a copy of the hand and removes each tile it finds, so one held tile
                    // cannot serve twice in the run.
                    std::vector<int> rest = m_seat[remote].hand;
                    std::vector<int> ranks;
                    bool ok = std::count(run.begin(), run.end(), discard) == 1;
                    for (int t : run)
                    {
                        ok = ok && TileIsValid(t) && TileKindOf(t) == TileKindOf(discard);
                        ranks.push_back((int)TileRankOf(t));
                        if (t == discard)
                            continue;
                        auto it = std::find(rest.begin(), rest.end(), t);
                        ok = ok && it != rest.end();
                        if (it != rest.end())
                            rest.erase(it);
                    }
                    std::sort(ranks.begin(), ranks.end());
                    // Sorted ranks must rise by one each: 3, 4, 5 passes, while 3, 5, 6 and 3, 3,
                    // 4 do not.
                    if (ok && ranks[1] == ranks[0] + 1 && ranks[2] == ranks[1] + 1)
                    {
                        mine = CLAIM_CHOW;
                        codes = run;
                    }
                }
                else if (m.id != (TS_REQUEST | MSG_REPLY_BIT))
                    Refuse("claim 0x%08lX that was not offered or does not fit",
                           (unsigned long)m.id);
                // The answer must still beat the automatic claim: a client that could win but
                // answers with a chow loses to an automatic pong, 1 against 2.
                if (mine != CLAIM_NONE && (Priority(mine) > Priority(bestClaim) ||
                                           (Priority(mine) == Priority(bestClaim) && beatsOnTie)))
                {
                    bestClaim = mine;
                    claimer = remote;
                    meld = codes;
                }
            }
        }
        m_phase = 2;
        if (bestClaim == CLAIM_NONE)
        {
            chair = Next(chair);
            needDraw = true;
            drawn = 0;
            continue;
        }
        int ms = NextSerial();
        // The claimed tile was the last one added to the pile, so removing the back takes exactly
        // that one.
        m_seat[chair].discards.pop_back();
        if (bestClaim != CLAIM_WIN)
        {
            for (bool& f : m_firstTurn)
                f = false;
            m_lastDrawKong = false;
            // Set before the replacement is drawn further down, so that tile counts as drawn after
            // a kong.
            m_lastKongChair = bestClaim == CLAIM_KONG ? claimer : -1;
        }
        if (bestClaim == CLAIM_WIN)
        {
            m_seat[claimer].hand.push_back(discard);
            Finish(END_WIN, claimer, chair, discard, false, &claimWin);
            return END_WIN;
        }
        if (bestClaim == CLAIM_CHOW)
        {
            std::vector<int>& ch = m_seat[claimer].hand;
            for (int t : meld)
                if (t != discard)
                    ch.erase(std::find(ch.begin(), ch.end(), t));
            m_seat[claimer].melds.push_back({MELD_CHOW, meld, discard, chair});
            SendClient(TS_CHOW, Words({claimer, ms, discard, meld[0], meld[1], meld[2]}).bytes());
        }
        else if (bestClaim == CLAIM_PONG)
        {
            // Two tiles come from the hand and the claimed one is put in front, so the first code
            // of the meld is the tile that was taken.
            std::vector<int> t = TakeFace(claimer, discard, 2);
            t.insert(t.begin(), discard);
            m_seat[claimer].melds.push_back({MELD_PONG, t, discard, chair});
            SendClient(TS_PONG, Words({claimer, ms, discard, t[0], t[1], t[2]}).bytes());
        }
        else
        {
            std::vector<int> t = TakeFace(claimer, discard, 3);
            t.insert(t.begin(), discard);
            m_seat[claimer].melds.push_back({MELD_KONG, t, discard, chair});
            SendClient(
                TS_KONG,
                Words({claimer, ms, discard, TS_KONG_EXPOSED, t[0], t[1], t[2], t[3]}).bytes());
        }
        Log("chair %d claims 0x%03X from chair %d (%s)", claimer, (unsigned)discard, chair,
            bestClaim == CLAIM_CHOW   ? "chow"
            : bestClaim == CLAIM_PONG ? "pong"
                                      : "kong");
        // The claimer's own turn follows without a normal draw. Only a kong draws, from the tail,
        // and gives it a tile to win with.
        chair = claimer;
        drawn = 0;
        if (bestClaim == CLAIM_KONG)
        {
            if (!DrawFor(chair, false, &end))
                return end;
            drawn = m_seat[chair].hand.back();
        }
    }
}

// Fills the fixed result body. Word 0 is 0 for a win and 1 for a drawn hand, and the score changes
// by chair start at byte 8. A win also fills the record, the points and the outcomes: 1 for the
// winner, -1 for each payer, 0 for the others. After a drawn hand those parts stay zero.
std::vector<BYTE> BuildResultBody(const WinInfo* win, int winner, int giver, int code,
                                  bool selfDrawn, const int delta[TS_CHAIRS])
{
    std::vector<BYTE> r(TS_RESULT_BODY, 0);
    auto put = [&](size_t at, int32_t v) { memcpy(&r[at], &v, 4); };
    put(0, win ? 0 : 1);
    for (int c = 0; c < TS_CHAIRS; ++c)
        put(8 + 4 * c, delta[c]);
    if (!win || winner < 0 || winner >= TS_CHAIRS)
        return r;
    // Works on a copy, because the winning tile is written into the record and the caller's win is
    // not to change.
    WinInfo record = *win;
    record.nWinCode = code;
    memcpy(&r[TS_WIN_RECORD_AT + TS_WIN_RECORD_SIZE * winner], &record, sizeof(record));
    put(TS_RESULT_NUMBERS_AT + 4 * winner, (int32_t)win->nPoints);
    for (int c = 0; c < TS_CHAIRS; ++c)
    {
        bool pays = c != winner && (selfDrawn || c == giver);
        put(TS_RESULT_OUTCOME_AT + 4 * c, c == winner ? 1 : pays ? -1 : 0);
    }
    return r;
}

// The hand's end: win reply, cartoons, score animations, seat animation, the result and its
// acknowledgement.
void CTableServer::Finish(HandEnd end, int winner, int giver, int code, bool selfDrawn,
                          const WinInfo* w)
{
    int delta[TS_CHAIRS] = {0};
    if (end == END_WIN)
    {
        // A win is worth at least one point, so money always changes hands.
        int points = std::max(1, (int)w->nPoints);
        for (int c = 0; c < TS_CHAIRS; ++c)
        {
            if (c == winner)
                continue;
            // The multipliers chosen before the hand scale what each pair exchanges.
            int pay = selfDrawn || c == giver ? points << (m_exponent[winner] + m_exponent[c]) : 0;
            // The exponents of both chairs add up: 8 points with exponents 1 and 2 cost 8 << 3 =
            // 64. After a self-drawn win each of the other three pays, otherwise only the giver,
            // and the changes sum to zero.
            delta[c] -= pay;
            delta[winner] += pay;
        }
        const std::vector<int>& h = m_seat[winner].hand;
        TableBody wr = Words({winner, giver, code, selfDrawn ? 0x10 : 0, (int)h.size(), 1000});
        for (int c : h)
            wr.U32((uint32_t)c);
        SendClient(TS_WIN | MSG_REPLY_BIT, wr.bytes(), TS_WIN_ACCEPTED);
        SendClient(TS_EVENT, Words({17}).bytes());
        Log("chair %d wins on 0x%03X from chair %d, %d points", winner, (unsigned)code, giver,
            points);
    }
    else
    {
        ++m_drawnHands;
        for (int& d : m_draws)
            ++d;
        Log("wall exhausted: drawn hand");
    }
    if (end == END_WIN)
    {
        ++m_wins[winner];
        for (int c = 0; c < TS_CHAIRS; ++c)
            if (delta[c] < 0)
                ++m_losses[c];
    }
    // Reset before the result is sent, so a client restored during the wait below gets a table
    // between hands and may declare itself ready.
    m_phase = 0;
    for (int c = 0; c < TS_CHAIRS; ++c)
        if (delta[c])
            SendClient(TS_SCORE_ANIMS, Words({c, 0, 1, delta[c]}).bytes());
    if (end == END_WIN)
        SendClient(TS_SEAT_ANIM, Words({winner}).bytes());
    SendClient(TS_HAND_RESULT, BuildResultBody(end == END_WIN ? w : nullptr, winner, giver, code,
                                               selfDrawn, delta));
    std::vector<int> row(delta, delta + TS_CHAIRS);
    m_handScores.push_back(row);
    for (int c = 0; c < TS_CHAIRS; ++c)
        m_total[c] += delta[c];
    // The banker stays after its own win and after a drawn hand. When the turn comes back to chair
    // 0, the round wind moves on: banker 3 with wind 1 becomes banker 0 with wind 2.
    if (end == END_WIN && winner != m_banker)
    {
        m_banker = Next(m_banker);
        if (m_banker == 0)
            m_roundWind = (m_roundWind + 1) % 4;
    }
    // The exponents have been used for this hand's payments; clearing them here makes 1 the factor
    // unless OfferMultiplier leads to a new choice.
    for (int& e : m_exponent)
        e = 0;
    if (m_opt.autoClient)
        return;
    TableMsg m;
    // While this is set, NextClientMsgWithin hands the acknowledgement over instead of dropping it
    // as a late one.
    m_awaitingAck = true;
    while (NextClientMsg(&m))
    {
        if (m.id == (TS_HAND_RESULT | MSG_REPLY_BIT) && m.body.size() >= TS_RESULT_ACK_BODY &&
            m.Word(0) == m_clientChair)
            break;
        if (m.id == TS_READY && m.body.size() >= TS_READY_BODY && m.Word(0) == m_clientChair)
        {
            // A client restored between hands has no result to answer: its ready counts.
            m_earlyReady = true;
            break;
        }
        Refuse("0x%08lX (%u bytes) while waiting for the result's acknowledgement",
               (unsigned long)m.id, (unsigned)m.body.size());
    }
    m_awaitingAck = false;
    if (!m_clientGone)
        OfferMultiplier();
}

void CTableServer::OfferMultiplier()
{
    // Run raises m_handsPlayed only after PlayHand returns, hence the + 1: with three hands to
    // play and two counted, the last one has just ended and no offer follows.
    if (!m_opt.multiplier || (m_hands && m_handsPlayed + 1 >= m_hands))
        return;
    // Automatic chairs choose at random from 0 to the highest exponent, both included.
    for (int c = 0; c < TS_CHAIRS; ++c)
        if (!Remote(c))
            m_exponent[c] = (int)(m_rng() % (TS_MULTIPLE_HIGHEST + 1));
    if (m_opt.autoClient)
        return;
    // WaitReady holds the next hand until this is cleared. SendClient keeps the offer as pending,
    // so a restored client is asked again.
    m_multiplierPending = true;
    SendClient(TS_MULTIPLE,
               Words({m_clientChair, TS_MULTIPLE_HIGHEST, TS_MULTIPLE_SECONDS}).bytes());
}

// Waits for the client to log in again and gives it back the set-up, the state and the open
// request. Called from inside NextClientMsgWithin, so the interrupted wait then simply goes on.
// The m_restoring test stops a second loss during the restore from starting another restore inside
// this one.
bool CTableServer::Reconnect()
{
    if (m_opt.autoClient || m_left || m_restoring || m_listen == INVALID_SOCKET)
        return false;
    m_link.Close();
    PublishChatUsers(); // the client is away meanwhile
    Log("waiting up to %lu ms for the client to log in again", (unsigned long)m_opt.reconnectMs);
    DWORD start = GetTickCount();
    for (;;)
    {
        // The limit covers all attempts together; a refused login does not start it again.
        DWORD spent = GetTickCount() - start;
        if (spent >= m_opt.reconnectMs)
        {
            Log("the client did not come back");
            return false;
        }
        TableMsg login;
        SOCKET s = AcceptLogin(m_opt.reconnectMs - spent, &login);
        if (s == INVALID_SOCKET)
            continue;
        m_link.Attach(s);
        m_link.SetSendTimeout(m_opt.sendTimeoutMs);
        // Must be cleared before TakeLogin, whose reply SendClient would otherwise not send.
        m_clientGone = false;
        m_restoring = true;
        bool in = TakeLogin(login) && WaitClientReady();
        if (in)
        {
            // Mid-hand, the rule must not have the client declare itself ready again.
            TableSetUp(m_opt.autoReady && m_phase == 0);
            SendState();
        }
        m_restoring = false;
        if (in && !m_clientGone)
        {
            ++m_reconnects;
            Log("client restored at chair %d", m_clientChair);
            if (m_pending.id)
                SendClient(m_pending.id, m_pending.body, m_pending.status);
            return true;
        }
        // A failed attempt closes its connection and the loop waits for another until the time is
        // up, unless the client left during the attempt.
        m_link.Close();
        m_clientGone = true;
        if (m_left)
            return false;
    }
}

// The table as the client must show it: seat order, wind and the state message 0xB01D (byte
// offsets below count from the message's start, its 8-byte header included).
void CTableServer::SendState()
{
    SendClient(TS_SEAT_ORDER,
               Words({0, 1, 2, 3, m_banker, 0x0F0F0F00 | 1 << ((m_clientChair + 3) % 4)}).bytes());
    SendClient(TS_SET_WIND, Words({m_roundWind}).bytes());
    TableBody b;
    b.Zeros(TS_STATE_BODY);
    // Writes a 32-bit value at an offset counted as in the message, taking off the 8 header bytes:
    // put(24, ...) lands at byte 16 of the body.
    auto put = [&b](int offset, int value)
    {
        int32_t v = value;
        memcpy(&b.bytes()[(size_t)offset - 8], &v, 4);
    };
    bool inHand = m_phase != 0;
    put(8, m_phase);
    put(12, m_handsPlayed);
    put(16, m_roundWind);
    put(24, m_banker);
    put(28, 144);
    if (m_phase == 6)
    {
        // An open offer is told in two ways. For a discard, 36 and 40 hold its chair and tile,
        // with -1 and 0 behind them; for a kong to rob, 40 is 0 while 44 and 48 hold the chair and
        // the added tile.
        put(36, m_phaseChair);
        put(40, m_phaseKong ? 0 : m_phaseCode);
        put(44, m_phaseKong ? m_phaseChair : -1);
        put(48, m_phaseKong ? m_phaseCode : 0);
    }
    else
        put(44, -1);
    put(60, m_banker);
    put(64, m_dice);
    put(148, 1);
    put(2248, 0);
    for (int c = 0; c < TS_CHAIRS; ++c)
    {
        const Seat& s = m_seat[c];
        put(68 + 4 * c, 18);
        put(116 + 4 * c, m_declared[c] ? (Remote(c) ? m_tingState[c] : 1) : 0);
        put(2040 + 4 * c, m_total[c]);
        put(2056 + 4 * c, m_wins[c]);
        put(2072 + 4 * c, m_losses[c]);
        put(2088 + 4 * c, m_draws[c]);
        // Between hands only the totals, counts and ready marks are sent; the tiles of the last
        // hand stay out.
        if (!inHand)
            continue;
        put(168 + 4 * c, (int)s.hand.size());
        if (c == m_clientChair)
        {
            // The drawn tile first when the client holds one more than a whole hand.
            std::vector<int> h = s.hand;
            // A hand with its extra tile has 14, 11, 8, 5 or 2 tiles, each leaving 2 when divided
            // by 3; 13 leaves 1 and is sent as it is. The rotation moves the last tile to the
            // front of the copy only.
            if (h.size() % 3 == 2)
                std::rotate(h.begin(), h.end() - 1, h.end());
            for (size_t i = 0; i < h.size() && i < 20; ++i)
                put(184 + 4 * (int)i, h[i]);
        }
        put(264 + 4 * c, (int)std::min<size_t>(s.melds.size(), 4));
        for (size_t m = 0; m < s.melds.size() && m < 4; ++m)
        {
            const Meld& meld = s.melds[m];
            // Each chair has four meld places of 52 bytes, 208 in all: the third meld of chair 1
            // starts at 280 + 208 + 104 = 592.
            int at = 280 + 208 * c + 52 * (int)m;
            // Of another chair's concealed kong the client gets the type but zeros for the tiles.
            bool hidden = meld.type == MELD_CONCEALED_KONG && c != m_clientChair;
            for (size_t k = 0; k < meld.codes.size() && k < 4; ++k)
            {
                int code = hidden ? 0 : meld.codes[k];
                put(at + 12 * (int)k, code);
                put(at + 12 * (int)k + 4, code ? (int)TileKindOf(code) : 0);
                put(at + 12 * (int)k + 8, code ? (int)TileRankOf(code) : 0);
            }
            put(at + 48, meld.type);
            put(2120 + 32 * c + 8 * (int)m, meld.claimed);
            put(2124 + 32 * c + 8 * (int)m, meld.from);
        }
        // The count is capped at the number of places in the message, 48 here and 8 for the
        // flowers, so it never promises more entries than the loop writes.
        put(1112 + 4 * c, (int)std::min<size_t>(s.discards.size(), 48));
        for (size_t i = 0; i < s.discards.size() && i < 48; ++i)
            put(1128 + 192 * c + 4 * (int)i, s.discards[i]);
        put(1896 + 4 * c, (int)std::min<size_t>(s.flowers.size(), 8));
        for (size_t i = 0; i < s.flowers.size() && i < 8; ++i)
            put(1912 + 32 * c + 4 * (int)i, s.flowers[i]);
    }
    // A restored client needs this hand's key table again to read enciphered discards.
    memcpy(&b.bytes()[2260], m_keyTable, sizeof(m_keyTable));
    SendClient(TS_GAME_STATE, b.bytes());
}
