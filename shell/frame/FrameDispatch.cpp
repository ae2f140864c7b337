// The frame's server-message dispatcher: the id table, the checks before every handler and
// the deciphering of enciphered discards.
#include "shell/frame/FrameDispatch.h"

#include <algorithm>

#include "core/text/Log.h"
#include "net/LaunchInfo.h"
#include "shell/TestSeams.h"
#include "shell/frame/MainFrame.h"
#include "table/MahjongClient.h"

namespace
{

const DWORD kDiscard = 0xB016;
// Serves both as the route's minimum body and as the byte count handed to the cipher, so the two
// cannot drift apart.
const DWORD kDiscardBody = 16;
// Bytes of one record in the body of 0xB066: sixteen dwords, the last of which is the record's
// chair.
const int kUserRecord = 64;
// Must not exceed the 14-entry code arrays in OnTileHighlight, which copies by the count this
// limit has let through.
const int kMaxHand = 14;

#define ROUTE(id, fn, len, checks)                                                                 \
    {                                                                                              \
        id, &CMainFrame::fn, len, checks                                                           \
    }
const unsigned G = FMC_GAME, C0 = FMC_CHAIR0, C1 = FMC_CHAIR1;

// Sorted by id (bit 31 included).
const FrameRoute kRoutes[] = {
    ROUTE(0x205, OnAdInfo, 0, 0),
    ROUTE(0x229, OnPlayerOffline, 1, G),
    ROUTE(0x22A, OnPlayerBack, 1, G),
    ROUTE(0x23A, OnQuerySettings, 0, 0),
    ROUTE(0x23B, OnBeanShortage, 0, 0),
    ROUTE(0x23D, OnExchangeNotice, 0, 0),
    ROUTE(0x23E, OnPlayerNotice, 24, G),
    ROUTE(0x241, OnTableInfo, 0, 0),
    ROUTE(0x250, OnPlayerLeft, 4, G | C0),
    ROUTE(0xB001, OnCreateGame, 32, 0),
    ROUTE(0xB002, OnGameRule, 184, G),
    ROUTE(0xB004, OnFanTree, 8, G),
    ROUTE(0xB005, OnSeatOrder, 24, G),
    ROUTE(0xB006, OnSetWind, 4, G),
    ROUTE(0xB008, OnHandResult, 24, G),
    ROUTE(0xB009, OnLeaveParams, 8, 0),
    ROUTE(0xB00A, OnMultipleScore, 12, 0),
    ROUTE(0xB00B, OnSeatAnim, 4, G | C0),
    ROUTE(0xB010, OnNewHand, 24, G),
    ROUTE(0xB011, OnScoreAnims, 12, G | C0),
    ROUTE(0xB012, OnDeal, 12, G | C0),
    ROUTE(0xB014, OnReqRequest, 12, G | C0),
    ROUTE(0xB015, OnChangeFlower, 12, G | C0),
    ROUTE(0xB016, OnDiscard, kDiscardBody, G | C0),
    ROUTE(0xB017, OnDrawTile, 20, G | C0),
    ROUTE(0xB018, OnPlayerAction, 28, G | C0),
    ROUTE(0xB019, OnChi, 24, G | C0),
    ROUTE(0xB01A, OnPeng, 24, G | C0),
    ROUTE(0xB01B, OnGang, 32, G | C0),
    ROUTE(0xB01D, OnGameState, 2260, G),
    ROUTE(0xB020, OnSeatEffect, 36, G | C0),
    ROUTE(0xB021, OnGameEvent, 4, 0),
    ROUTE(0xB022, OnPlayerValue, 12, G | C0),
    ROUTE(0xB023, OnDelayMsg, 8, 0),
    ROUTE(0xB030, OnIgnoredMsg, 0, 0),
    ROUTE(0xB060, OnTileHighlight, 4, G),
    ROUTE(0xB062, OnPlayerToggle, 12, G | C0),
    ROUTE(0xB063, OnIgnoredMsg, 0, 0),
    ROUTE(0xB066, OnCreateAvatars, 4, G),
    ROUTE(0xB067, OnViewPositions, 4, G | FMC_SEAT0),
    ROUTE(0xB068, OnMyValue, 4, G),
    ROUTE(0xB069, OnLookOnMode, 8, G),
    ROUTE(0xB082, OnServerLink, 0, 0),
    ROUTE(0xB093, OnIgnoredMsg, 0, 0),
    ROUTE(0xB0A0, OnGameData, 4, G | C0),
    ROUTE(0xB0A1, OnFangfeng, 20, G | C0),
    ROUTE(0xB0A2, OnBuFeng, 12, G | C0),
    ROUTE(0x66100, OnSoundCommand, 0, 0),
    ROUTE(0x800001AB, OnChangeSeatReply, 0, G),
    ROUTE(0x8000021A, OnTrusteeQuitMsg, 1, G),
    ROUTE(0x8000021B, OnTrusteeStateMsg, 5, G),
    ROUTE(0x8000023C, OnExchangeReply, 0, 0),
    ROUTE(0x80000242, OnTableInfoReply, 0, 0),
    ROUTE(0x8000B003, OnReadyReply, 40, G | C0),
    ROUTE(0x8000B007, OnHandTiles, 12, G),
    ROUTE(0x8000B00A, OnMultipleScoreReply, 20, G),
    ROUTE(0x8000B014, OnReqReply, 12, G),
    ROUTE(0x8000B01C, OnWinReply, 16, G | C0 | C1),
    ROUTE(0x8000B01E, OnIgnoredMsg, 0, 0),
    ROUTE(0x8000B031, OnIgnoredMsg, 0, 0),
    ROUTE(0x8000B032, OnAllowance, 12, G | C0),
    ROUTE(0x8000B061, OnIgnoredMsg, 0, 0),
    ROUTE(0x8000B088, OnIgnoredMsg, 0, 0),
    ROUTE(0x8000B090, OnIgnoredMsg, 0, 0),
    ROUTE(0x8000B091, OnWildcardTile, 4, G),
    ROUTE(0x8000B092, OnWildcardTiles, 16, G),
};
#undef ROUTE

const int kRouteCount = (int)(sizeof(kRoutes) / sizeof(kRoutes[0]));

// The chair is read from the body as a signed number, so a negative one is refused as well as one
// at or past the player count.
bool ValidChair(int32_t chair, int players)
{
    return chair >= 0 && chair < players;
}

} // namespace

int FrameMyChair()
{
    // Seat 6 gives chair 2, the same as seat 2; handlers that must tell a player from an onlooker
    // ask IsLookOn as well.
    return (int)(g_LaunchInfo.seat & 3);
}

const FrameRoute* GetFrameRoutes(int* count)
{
    if (count)
        *count = kRouteCount;
    return kRoutes;
}

const FrameRoute* FindFrameRoute(DWORD id)
{
    const FrameRoute* end = kRoutes + kRouteCount;
    // The binary search finds the first id not below the wanted one, so a row added out of order
    // can make other ids unreachable. Ids compare as unsigned, which puts those with bit 31 last.
    // An id without a row, such as 0xB003, lands on the next row, 0xB004, and the comparison of
    // ids below turns that into NULL.
    const FrameRoute* r = std::lower_bound(
        kRoutes, end, id, [](const FrameRoute& route, DWORD v) { return route.id < v; });
    return r != end && r->id == id ? r : NULL;
}

// The checks run from general to specific: the game object, the body length, the chairs and seat,
// then what a single id needs. Each returned reason is a string literal, so the caller need not
// free it.
const char* CheckFrameMessage(const FrameRoute& route, const MessageHeader* m, int players,
                              BOOL haveGame)
{
    if (!m)
        return "no message";
    if ((route.checks & FMC_GAME) && !haveGame)
        return "no game yet";
    // Comes before the chair checks because BodyDword gives 0 for a dword past the body's end, and
    // a missing chair would then pass as chair 0.
    if (m->length < route.minBody)
        return "body too short";
    // A count outside 1-4 falls back to four chairs, the widest range the table has.
    if (players < 1 || players > 4)
        players = 4;
    if ((route.checks & FMC_CHAIR0) && !ValidChair(BodyDword(m, 0), players))
        return "chair out of range";
    if ((route.checks & FMC_CHAIR1) && !ValidChair(BodyDword(m, 1), players))
        return "chair out of range";
    if ((route.checks & FMC_SEAT0) && (BodyDword(m, 0) < 0 || BodyDword(m, 0) > 7))
        return "seat out of range";
    const unsigned long long length = m->length;
    switch (route.id)
    {
    case 0xB001:
        // Dword 0 is the game kind (1-6) and dword 2 the player count (1-4); the route's 32-byte
        // minimum guarantees that both are present.
        if (BodyDword(m, 0) < 1 || BodyDword(m, 0) > 6)
            return "game kind out of range";
        if (BodyDword(m, 2) < 1 || BodyDword(m, 2) > 4)
            return "player count out of range";
        break;
    case 0xB066:
    {
        const int32_t n = BodyDword(m, 0);
        if (n < 0 || n > 4)
            return "record count out of range";
        // Two records need 4 + 64 * 2 = 132 bytes. The count was limited to 0-4 just before, so
        // the product cannot go negative.
        if (length < 4ull + (unsigned long long)kUserRecord * n)
            return "body shorter than its records";
        // Dword 0 is the count, so record i starts at dword 1 + 16 * i and its chair lies 15
        // dwords further: dword 16 for the first record, dword 32 for the second.
        for (int i = 0; i < n; ++i)
            if (!ValidChair(BodyDword(m, 1 + 16 * i + 15), players))
                return "record chair out of range";
        break;
    }
    case 0xB060:
    {
        const int32_t n = BodyDword(m, 0);
        if (n < 0 || n > kMaxHand)
            return "tile count out of range";
        // The body holds two lists of n codes, the old and the new, hence 8 bytes a tile: three
        // tiles need 28 bytes.
        if (length < 4ull + 8ull * n)
            return "body shorter than its tiles";
        break;
    }
    case 0xB011:
    {
        // Only the low four bits of dword 2 are the count. Four items need 12 + 4 * 4 = 28 bytes.
        const int32_t n = BodyDword(m, 2) & 0xF;
        if (n <= 4 && length < 12ull + 4ull * n)
            return "body shorter than its items";
        break;
    }
    case 0xB021:
        // Event 13 alone has a second dword; the others pass with the route's 4 bytes.
        if (BodyDword(m, 0) == 13 && length < 8)
            return "delay missing";
        break;
    case 0x8000023C:
        // The balances come with a done exchange (1, 2) and the amount with refusal 4; the
        // other refusals are read by their status alone.
        if ((m->status == 1 || m->status == 2) && length < 28)
            return "body too short";
        if (m->status == 4 && length < 24)
            return "body too short";
        break;
    case 0x80000242:
        if (m->status == 0 && length < 44)
            return "body too short";
        break;
    case 0x800001AB:
        // The route asks for no minimum length, so the body is measured only for status 1. The
        // seat is a single unsigned byte, which needs no test for negative values.
        if (m->status == 1)
        {
            if (length < 8)
                return "body too short";
            if (MsgBody(m)[0] > 7)
                return "seat out of range";
        }
        break;
    default: break;
    }
    return NULL;
}

void CMainFrame::RefuseServerMessage(const MessageHeader* message, const char* why)
{
    ++m_nRefused;
    g_Log.Log("【CMainFrame::DispatchMsg】0x%08X (%u bytes) dropped: %s", (unsigned)message->id,
              (unsigned)message->length, why);
}

void CMainFrame::DispatchMsg(MessageHeader* message)
{
    // Any call restarts the idle count, even one without a message or with an id that has no
    // route.
    m_nIdleSeconds = 0;
    if (!message)
        return;
    ++m_nDispatched;
    const FrameRoute* route = FindFrameRoute(message->id);
    if (!route)
        return;
    // Before the game object exists the frame's own user count stands in for the number of chairs.
    const int players = m_pGame ? m_pGame->GetPlayerCount() : GetUserCount();
    if (message->id == kDiscard && m_pGame && m_pGame->m_nLastRuleWord)
    {
        // The one enciphered body: deciphered in place, under the cipher's own lock, before
        // its chair can be checked. Without a key table of this hand nothing is deciphered
        // with an old one.
        if (message->length < kDiscardBody)
        {
            // The length has to be tested here as well as in CheckFrameMessage, since the cipher
            // works on 16 bytes before that check is reached.
            RefuseServerMessage(message, "body too short");
            return;
        }
        if (!m_bDesKeyValid)
        {
            RefuseServerMessage(message, "no discard key for this hand");
            return;
        }
        BYTE* body = MsgBody(message);
        if (!m_desCipher.Crypt(body, body, (int)kDiscardBody, true, true))
        {
            RefuseServerMessage(message, "discard not deciphered");
            return;
        }
    }
    // Runs after the deciphering because the chair of a discard is part of the enciphered body.
    if (const char* why = CheckFrameMessage(*route, message, players, m_pGame != NULL))
    {
        RefuseServerMessage(message, why);
        return;
    }
    // Traced before the handler runs, because a handler may change the body: OnDiscard clears
    // dword 2 of the player's own discard. Dwords past a short body are logged as 0.
    if (TestPaceTrace())
        g_Log.Log("pace: dispatch 0x%08X %u %d %d %d", (unsigned)message->id,
                  (unsigned)message->length, BodyDword(message, 0), BodyDword(message, 1),
                  BodyDword(message, 2));
    (this->*(route->handler))(message);
}
