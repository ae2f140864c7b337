// Game model: the actions fed by the server's game messages, the fan table update and the
// win circumstances.
#include "rules/MahJongObj.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "core/text/Log.h"
#include "rules/MahJongPlayer.h"
#include "rules/MahJongTile.h"
#include "rules/PublicJudge.h"

namespace
{
// A fan table larger than this is not a fan table.
const int kMaxFanTable = 1 << 20;

bool ValidCode(int nCode)
{
    unsigned k, r;
    return TileParseCode(nCode, &k, &r);
}
} // namespace

CMahJongPlayer* CMahJongObj::MessagePlayer(const int* pMsg, int nMinBody, const char* pszWhat) const
{
    if (!pMsg)
        return NULL;
    if (pMsg[1] < nMinBody)
    {
        g_Log.Log("【CMahJongObj::%s】body of %d bytes, %d needed", pszWhat, pMsg[1], nMinBody);
        return NULL;
    }
    int chair = pMsg[2];
    if (!IsValidChair(chair) || !m_pPlayers[chair])
    {
        g_Log.Log("【CMahJongObj::%s】chair %d refused", pszWhat, chair);
        return NULL;
    }
    return m_pPlayers[chair];
}

// Finds the hand tile for a code (any tile of a hidden hand) and gives it the code.
CMahJongTile* CMahJongObj::TakeHandTile(CMahJongPlayer* pPlayer, int nCode, BOOL bFromEnd)
{
    CMahJongTile* t = pPlayer->FindHandTile(nCode, bFromEnd);
    if (t && !pPlayer->m_nHandKnown)
        t->SetCode(nCode);
    return t;
}

// Whether the hand can give up the n codes (each a different tile).
bool CMahJongObj::HandHolds(CMahJongPlayer* pPlayer, const int* pCodes, int n) const
{
    if (!pPlayer->m_nHandKnown)
        return pPlayer->m_nHandCount >= n;
    const CMahJongTile* used[4] = {NULL, NULL, NULL, NULL};
    for (int i = 0; i < n; ++i)
    {
        const CMahJongTile* found = NULL;
        for (int k = 0; k < pPlayer->m_nHandCount && !found; ++k)
        {
            const CMahJongTile* t = pPlayer->m_pHand[k];
            bool taken = false;
            for (int u = 0; u < i; ++u)
                taken = taken || used[u] == t;
            if (t && !taken && t->IsSameTile(pCodes[i]))
                found = t;
        }
        if (!found)
            return false;
        used[i] = found;
    }
    return true;
}

bool CMahJongObj::ClaimReady(const char* pszWhat) const
{
    if (!m_pCurDiscardTile || !IsValidChair(m_nDiscardChair) || !m_pPlayers[m_nDiscardChair] ||
        m_pPlayers[m_nDiscardChair]->m_nDiscardCount <= 0)
    {
        g_Log.Log("【CMahJongObj::%s】no discard to claim", pszWhat);
        return false;
    }
    return true;
}

// Each action below runs in a catch-all: an exception past its checks (a failed allocation,
// a seat's override) is logged with the action's name, and the action returns what it has, so
// that the table plays on with the next message.
CMahJongTile* CMahJongObj::PlayerChangeFlower(const int* pMsg)
{
    CMahJongTile* t = NULL;
    try
    {
        CMahJongPlayer* p = MessagePlayer(pMsg, 12, "PlayerChangeFlower");
        if (!p)
            return NULL;
        int code = pMsg[4];
        if (!ValidCode(code))
        {
            g_Log.Log("【CMahJongObj::PlayerChangeFlower】tile(0x%03X) refused", (unsigned)code);
            return NULL;
        }
        t = TakeHandTile(p, code, TRUE);
        if (!t)
        {
            g_Log.Log("【CMahJongObj::PlayerChangeFlower】tile(0x%03X) not in the hand",
                      (unsigned)code);
            return NULL;
        }
        ClearGangState();
        p->ChangeFlower(t);
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::PlayerChangeFlower()");
    }
    return t;
}

CMahJongTile* CMahJongObj::PlayerBuFeng(const int* pMsg)
{
    CMahJongTile* t = NULL;
    try
    {
        CMahJongPlayer* p = MessagePlayer(pMsg, 12, "PlayerBuFeng");
        if (!p)
            return NULL;
        int code = pMsg[4];
        if (!ValidCode(code))
        {
            g_Log.Log("【CMahJongObj::PlayerBuFeng】tile(0x%03X) refused", (unsigned)code);
            return NULL;
        }
        t = TakeHandTile(p, code, TRUE);
        if (!t)
        {
            g_Log.Log("【CMahJongObj::PlayerBuFeng】tile(0x%03X) not in the hand", (unsigned)code);
            return NULL;
        }
        ClearGangState();
        p->BuFeng(t);
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::PlayerBuFeng()");
    }
    return t;
}

CMahJongTile* CMahJongObj::PlayerDrawTile(const int* pMsg)
{
    CMahJongTile* t = NULL;
    try
    {
        CMahJongPlayer* p = MessagePlayer(pMsg, 20, "PlayerDrawTile");
        if (!p)
            return NULL;
        int kind = pMsg[3], fromHead = pMsg[4], n = pMsg[5], code = pMsg[6];
        if (code != 0 && !ValidCode(code))
        {
            g_Log.Log("【CMahJongObj::PlayerDrawTile】tile(0x%03X) refused", (unsigned)code);
            return NULL;
        }
        if (p->m_nHandCount >= PLAYER_MAX_HAND)
        {
            g_Log.Log("【CMahJongObj::PlayerDrawTile】chair %d: hand full", p->m_nChair);
            return NULL;
        }
        int present = CountWallTiles();
        if (n < 0 || n >= present)
        {
            g_Log.Log("【CMahJongObj::PlayerDrawTile】wall index %d, %d tiles present", n, present);
            return NULL;
        }
        t = TakeWallTile(fromHead, n);
        if (!t)
            return NULL;
        t->SetCode(code);
        m_nLastDrawKind = kind;
        p->DrawTile(t, kind);
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::PlayerDrawTile()");
    }
    return t;
}

CMahJongTile* CMahJongObj::PlayerDiscardTile(const int* pMsg)
{
    CMahJongTile* t = NULL;
    int nLine = 0;
    try
    {
        CMahJongPlayer* p = MessagePlayer(pMsg, 16, "PlayerDiscardTile");
        if (!p)
            return NULL;
        int chair = pMsg[2], code = pMsg[5];
        if (!ValidCode(code))
        {
            g_Log.Log("【CMahJongObj::PlayerDiscardTile】tile(0x%03X) refused", (unsigned)code);
            return NULL;
        }
        nLine = 1;
        t = TakeHandTile(p, code, TRUE);
        if (!t)
        {
            g_Log.Log("【CMahJongObj::PlayerDiscardTile】tile(0x%03X) not in the hand",
                      (unsigned)code);
            return NULL;
        }
        nLine = 2;
        m_pCurDiscardTile = t;
        m_nDiscardChair = chair;
        if (m_nBanker >= 0 && chair == m_nBanker && m_nFirstTurn[chair] &&
            m_nFirstDiscardCount == 0 && m_FirstDiscards.empty())
            m_nFirstDiscardTracking = 1;
        if (m_nFirstDiscardTracking)
        {
            nLine = 3;
            m_FirstDiscards.push_back(t);
            size_t n = m_FirstDiscards.size();
            if (n % 4 == 0)
            {
                bool same = true;
                for (size_t i = n - 3; i < n; ++i)
                    same = same && TileSameFace(m_FirstDiscards[i]->m_nCode,
                                                m_FirstDiscards[n - 4]->m_nCode);
                if (same)
                    ++m_nFirstDiscardCount;
                else
                {
                    m_nFirstDiscardTracking = 0;
                    m_nFirstDiscardCount = -1;
                }
            }
        }
        nLine = 4;
        ClearGangState();
        p->DiscardTile(t, 0);
        nLine = 5;
        AddShowTileCount(code, 1);
        m_nFirstTurn[chair] = 0;
        m_nOwnTurn[chair] = 0;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::PlayerDiscardTile() nLine = %d", nLine);
    }
    return t;
}

int CMahJongObj::PlayerFangfeng(const int* pMsg, CMahJongTile** ppTiles)
{
    int kind = 0;
    int nLine = 0;
    try
    {
        CMahJongPlayer* p = MessagePlayer(pMsg, 20, "PlayerFangfeng");
        if (!p || !ppTiles)
            return 0;
        const int* codes = &pMsg[4];
        for (int i = 0; i < 3; ++i)
            if (!ValidCode(codes[i]))
            {
                g_Log.Log("【CMahJongObj::PlayerFangfeng】tile(0x%03X) refused",
                          (unsigned)codes[i]);
                return 0;
            }
        if (!HandHolds(p, codes, 3))
        {
            g_Log.Log("【CMahJongObj::PlayerFangfeng】chair %d does not hold the set", p->m_nChair);
            return 0;
        }
        kind = codes[0] >> 8 & 0xF;
        for (int i = 0; i < 3; ++i)
        {
            nLine = 1 + i;
            CMahJongTile* t = TakeHandTile(p, codes[i], FALSE);
            p->RemoveHandTile(t);
            AddShowTileCount(codes[i], 1);
            ppTiles[i] = t;
        }
        nLine = 4;
        p->Fangfeng(ppTiles);
        m_nLastDrawKind = 0;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::PlayerFangfeng() nLine = %d", nLine);
    }
    return kind;
}

// A chow or pong message names the claimed discard once and two tiles of the claiming hand;
// anything else is refused before a tile moves. Fills ppTiles in message order (the claimed
// slot gets the current discard) and takes the hand tiles out of the hand.
bool CMahJongObj::TakeClaimTiles(CMahJongPlayer* p, const int* pMsg, CMahJongTile** ppTiles,
                                 const char* pszMethod, const char* pszWhat)
{
    int claimed = pMsg[4];
    const int* codes = &pMsg[5];
    int fromHand[3], nHand = 0, nClaimed = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (!ValidCode(codes[i]))
        {
            g_Log.Log("【CMahJongObj::%s】tile(0x%03X) refused", pszMethod, (unsigned)codes[i]);
            return false;
        }
        if (TileSameTile(codes[i], claimed))
            ++nClaimed;
        else
            fromHand[nHand++] = codes[i];
    }
    if (nClaimed != 1 || !HandHolds(p, fromHand, nHand))
    {
        g_Log.Log("【CMahJongObj::%s】%s of chair %d does not fit its hand", pszMethod, pszWhat,
                  p->m_nChair);
        return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (TileSameTile(codes[i], claimed))
        {
            ppTiles[i] = m_pCurDiscardTile;
            continue;
        }
        CMahJongTile* t = TakeHandTile(p, codes[i], FALSE);
        p->RemoveHandTile(t);
        ppTiles[i] = t;
    }
    return true;
}

CMahJongTile* CMahJongObj::PlayerChiTile(const int* pMsg, CMahJongTile** ppTiles)
{
    // The last tile handled: each of the meld's tiles as it is placed, then the claimed one.
    CMahJongTile* last = NULL;
    int nLine = 0;
    try
    {
        CMahJongPlayer* p = MessagePlayer(pMsg, 24, "PlayerChiTile");
        if (!p || !ppTiles || !ClaimReady("PlayerChiTile"))
            return NULL;
        for (int i = 0; i < 3; ++i)
            ppTiles[i] = NULL;
        nLine = 1;
        bool taken = TakeClaimTiles(p, pMsg, ppTiles, "PlayerChiTile", "chow");
        for (int i = 0; i < 3; ++i)
            if (ppTiles[i])
                last = ppTiles[i];
        if (!taken)
            return NULL;
        nLine = 2;
        for (int i = 0; i < 3; ++i)
            if (!TileSameTile(pMsg[5 + i], pMsg[4]))
                AddShowTileCount(pMsg[5 + i], 1);
        nLine = 3;
        last = m_pPlayers[m_nDiscardChair]->PopLastDiscard();
        nLine = 4;
        p->ChiTile(last, ppTiles, m_nDiscardChair);
        nLine = 5;
        for (int i = 0; i < GAME_MAX_PLAYERS; ++i)
            m_nFirstTurn[i] = 0;
        m_nOwnTurn[p->m_nChair] = 0;
        m_nLastDrawKind = 0;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::PlayerChiTile() nLine = %d", nLine);
        // What was placed before the exception, when the meld was not taken whole.
        if (!last && ppTiles)
            for (int i = 0; i < 3; ++i)
                if (ppTiles[i])
                    last = ppTiles[i];
    }
    return last;
}

CMahJongTile* CMahJongObj::PlayerPengTile(const int* pMsg, CMahJongTile** ppTiles)
{
    int nLine = 0;
    try
    {
        CMahJongPlayer* p = MessagePlayer(pMsg, 24, "PlayerPengTile");
        if (!p || !ppTiles || !ClaimReady("PlayerPengTile"))
            return NULL;
        nLine = 1;
        if (!TakeClaimTiles(p, pMsg, ppTiles, "PlayerPengTile", "pong"))
            return NULL;
        nLine = 2;
        CMahJongTile* c = m_pPlayers[m_nDiscardChair]->PopLastDiscard();
        nLine = 3;
        p->PengTile(c, ppTiles, m_nDiscardChair);
        nLine = 4;
        AddShowTileCount(pMsg[4], 2);
        for (int i = 0; i < GAME_MAX_PLAYERS; ++i)
            m_nFirstTurn[i] = 0;
        m_nOwnTurn[p->m_nChair] = 0;
        m_nLastDrawKind = 0;
        return c;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::PlayerPengTile() nLine = %d", nLine);
    }
    return NULL;
}

CMahJongTile* CMahJongObj::PlayerGangTile(const int* pMsg, CMahJongTile** ppTiles, int*)
{
    CMahJongTile* result = NULL;
    int nLine = 0;
    try
    {
        CMahJongPlayer* p = MessagePlayer(pMsg, 32, "PlayerGangTile");
        if (!p || !ppTiles)
            return NULL;
        const int chair = p->m_nChair;
        const int code = pMsg[4], flags = pMsg[5];
        const int* codes = &pMsg[6];
        if (!ValidCode(code))
        {
            g_Log.Log("【CMahJongObj::PlayerGangTile】tile(0x%03X) refused", (unsigned)code);
            return NULL;
        }
        if (flags & 2)
        {
            // adds the tile to the player's pong
            nLine = 1;
            if (!p->HasPeng(code >> 8 & 0xF, code >> 4 & 0xF) || !HandHolds(p, &code, 1))
            {
                g_Log.Log("【CMahJongObj::PlayerGangTile】chair %d has no pong for tile(0x%03X)",
                          chair, (unsigned)code);
                return NULL;
            }
            CMahJongTile* t = TakeHandTile(p, code, FALSE);
            p->RemoveHandTile(t);
            m_nLastKongChair = chair;
            ++m_nKongsThisHand;
            m_pLastKongTile = t;
            ppTiles[0] = t;
            nLine = 2;
            p->GangTile(t, ppTiles, 1, chair);
            nLine = 3;
            AddShowTileCount(code, 1);
        }
        else if (flags & 1)
        {
            nLine = 4;
            for (int i = 0; i < 4; ++i)
                if (!ValidCode(codes[i]))
                {
                    g_Log.Log("【CMahJongObj::PlayerGangTile】tile(0x%03X) refused",
                              (unsigned)codes[i]);
                    return NULL;
                }
            if (!HandHolds(p, codes, 4))
            {
                g_Log.Log("【CMahJongObj::PlayerGangTile】chair %d does not hold the kong", chair);
                return NULL;
            }
            for (int i = 0; i < 4; ++i)
            {
                CMahJongTile* t = TakeHandTile(p, codes[i], FALSE);
                p->RemoveHandTile(t);
                ppTiles[i] = t;
            }
            m_nLastKongChair = chair;
            ++m_nKongsThisHand;
            m_pLastKongTile = ppTiles[3];
            nLine = 5;
            p->GangTile(NULL, ppTiles, 4, chair);
            nLine = 6;
            AddShowTileCount(code, 4);
        }
        else
        {
            nLine = 7;
            if (!ClaimReady("PlayerGangTile"))
                return NULL;
            int fromHand[4], nHand = 0, nClaimed = 0;
            for (int i = 0; i < 4; ++i)
            {
                if (!ValidCode(codes[i]))
                {
                    g_Log.Log("【CMahJongObj::PlayerGangTile】tile(0x%03X) refused",
                              (unsigned)codes[i]);
                    return NULL;
                }
                if (TileSameTile(codes[i], code))
                    ++nClaimed;
                else
                    fromHand[nHand++] = codes[i];
            }
            if (nClaimed != 1 || !HandHolds(p, fromHand, nHand))
            {
                g_Log.Log("【CMahJongObj::PlayerGangTile】kong of chair %d does not fit its hand",
                          chair);
                return NULL;
            }
            for (int i = 0; i < 4; ++i)
            {
                if (TileSameTile(codes[i], code))
                {
                    ppTiles[i] = m_pCurDiscardTile;
                    continue;
                }
                CMahJongTile* t = TakeHandTile(p, codes[i], FALSE);
                p->RemoveHandTile(t);
                ppTiles[i] = t;
            }
            m_nLastKongChair = chair;
            ++m_nKongsThisHand;
            nLine = 8;
            result = m_pPlayers[m_nDiscardChair]->PopLastDiscard();
            m_pLastKongTile = result;
            nLine = 9;
            p->GangTile(result, ppTiles, 4, m_nDiscardChair);
            nLine = 10;
            AddShowTileCount(code, 3);
        }
        nLine = 11;
        for (int i = 0; i < GAME_MAX_PLAYERS; ++i)
            m_nFirstTurn[i] = 0;
        if ((flags & 2) || !(flags & 1)) // a concealed kong keeps the player's own turn
            m_nOwnTurn[chair] = 0;
        m_nLastDrawKind = 0;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::PlayerGangTile() Line = %d", nLine);
    }
    return result;
}

static int FanTableByteSum(const void* pBytes, int nLength)
{
    // The bytes taken as signed 8-bit values, as the model sums the file at set-up.
    int sum = 0;
    const signed char* p = (const signed char*)pBytes;
    for (int i = 0; i < nLength; ++i)
        sum += p[i];
    return sum;
}

namespace
{
// The replace of the fan table is tried this often, this far apart: a fans.dat held open for a
// moment (a virus scan, a second table program reading it) is still replaced.
const int kFanTableTries = 10;
const DWORD kFanTableRetryMs = 200;

// Deletes the file behind our own handle, wherever its name now points: never a name looked up
// again. FALSE where the system offers no delete by handle.
BOOL DeleteByHandle(HANDLE h)
{
    struct Disposition
    {
        BOOLEAN deleteFile;
    } d = {TRUE};
    typedef BOOL(WINAPI * SetInfoFn)(HANDLE, int, LPVOID, DWORD);
    static SetInfoFn setInfo = (SetInfoFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                                "SetFileInformationByHandle");
    const int kFileDispositionInfo = 4;
    return setInfo && setInfo(h, kFileDispositionInfo, &d, sizeof(d));
}

// A file of the program's own beside path, holding the bytes: a name of this process and try
// ("fans.dat.<process>.<tick>-<n>.tmp") made with CREATE_NEW, so that nothing that already
// stands at a name (a leftover, a link, a folder, another program's temporary file) is ever
// opened, written through or removed. The file stays open (others may only rename or delete
// it, as the replace does), so the handle names it to the end. INVALID_HANDLE_VALUE when no
// such file could be made and written whole.
HANDLE WriteOwnTempFile(const char* path, const void* pBytes, int nLength, char* temp, size_t cap)
{
    static LONG s_nTempFiles = 0;
    for (int name = 0; name < 8; ++name)
    {
        const long n = InterlockedIncrement(&s_nTempFiles);
        if (snprintf(temp, cap, "%s.%lu.%lu-%ld.tmp", path, (unsigned long)GetCurrentProcessId(),
                     (unsigned long)GetTickCount(), n) >= (int)cap)
            return INVALID_HANDLE_VALUE;
        HANDLE h = CreateFileA(temp, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, NULL, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
        if (h == INVALID_HANDLE_VALUE)
        {
            const DWORD e = GetLastError();
            if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS)
                continue; // someone's name: take the next one, leave that one alone
            return INVALID_HANDLE_VALUE;
        }
        BY_HANDLE_FILE_INFORMATION info;
        DWORD written = 0;
        const bool plain =
            GetFileInformationByHandle(h, &info) &&
            !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
        if (plain && WriteFile(h, pBytes, (DWORD)nLength, &written, NULL) &&
            written == (DWORD)nLength && FlushFileBuffers(h))
            return h;
        g_Log.Log("【CMahJongObj::SetFanTree】%s is no plain file of ours or cannot be written",
                  temp);
        if (plain)
            DeleteByHandle(h);
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Puts the bytes in place of the file at path: written into a file of our own, then renamed
// over path, tried kFanTableTries times kFanTableRetryMs apart. False when every try failed;
// the old file is then untouched and our own file is gone.
bool ReplaceFileWithBytes(const char* path, const void* pBytes, int nLength)
{
    char temp[MAX_PATH + 64];
    int tries = 0;
    bool replaced = false;
    HANDLE own = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    for (; tries < kFanTableTries && !replaced; ++tries)
    {
        if (tries > 0)
            Sleep(kFanTableRetryMs);
        try
        {
            if (own == INVALID_HANDLE_VALUE)
                own = WriteOwnTempFile(path, pBytes, nLength, temp, sizeof temp);
            if (own != INVALID_HANDLE_VALUE)
                replaced = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING) != 0;
            if (!replaced)
                error = GetLastError();
        }
        catch (...)
        {
            g_Log.Log("[exception]set fan tree");
        }
    }
    if (own != INVALID_HANDLE_VALUE)
    {
        if (!replaced && !DeleteByHandle(own))
        {
            CloseHandle(own);
            own = INVALID_HANDLE_VALUE;
            DeleteFileA(temp); // no delete by handle here: the name is still our own file's
        }
        if (own != INVALID_HANDLE_VALUE)
            CloseHandle(own);
    }
    if (!replaced)
        g_Log.Log("【CMahJongObj::SetFanTree】%d tries, the last failed with %lu", tries,
                  (unsigned long)error);
    return replaced;
}
} // namespace

BOOL CMahJongObj::SetFanTree(int nVersion, int nSum, const void* pBytes, int nLength)
{
    // The new table replaces the one in use only once it is known to be whole and to load: it
    // is read in memory first (a body that does not load never reaches the disk), written
    // into a file of our own beside the old one, and renamed over it, a few times over a
    // moment when the old file is held. A table that is refused keeps the old file, its lists,
    // version and sum, and the game goes on with them; one that cannot be written in those
    // tries ends the program.
    if (!pBytes || nLength <= 0 || nLength > kMaxFanTable)
    {
        g_Log.Log("【CMahJongObj::SetFanTree】fan table of %d bytes refused, the old one is kept",
                  nLength);
        return FALSE;
    }
    const int sum = FanTableByteSum(pBytes, nLength);
    if (sum != nSum)
    {
        g_Log.Log("【CMahJongObj::SetFanTree】fan table sum %d differs from the announced %d, "
                  "the old one is kept",
                  sum, nSum);
        return FALSE;
    }
    if (!m_pJudge)
        return FALSE;
    std::vector<int> lists[JUDGE_FAN_LISTS];
    if (!CPublicJudge::ParseFanLists(pBytes, (size_t)nLength, lists))
    {
        g_Log.Log("【CMahJongObj::SetFanTree】the new fan table (version %d, %d bytes) has no "
                  "lists, the old one is kept",
                  nVersion, nLength);
        return FALSE;
    }
    const char* path = CPublicJudge::GetFanFilePath();
    if (!path[0] || strlen(path) >= MAX_PATH)
    {
        g_Log.Log("【CMahJongObj::SetFanTree】no usable path for the fan table, the old one is "
                  "kept");
        return FALSE;
    }
    if (!ReplaceFileWithBytes(path, pBytes, nLength))
    {
        // The server scores with the table it sent: the program cannot play on without it.
        g_Log.Log("【CMahJongObj::SetFanTree】%s cannot be written, the program ends", path);
        ExitProcess(0);
    }
    m_pJudge->ReplaceFanLists(lists);
    m_nFanVersion = nVersion;
    m_nFanSum = nSum;
    return TRUE;
}

void CMahJongObj::SetCurDiscardChair(int nChair)
{
    m_nDiscardChair = nChair;
    m_pCurDiscardTile = NULL;
}

BOOL CMahJongObj::IsDiscardTile(int nCode) const
{
    if (!m_pCurDiscardTile)
    {
        g_Log.Log("【CMahJongObj::IsDiscardTile】tile(0x%03X)", (unsigned)nCode);
        return FALSE;
    }
    return m_pCurDiscardTile->IsSameTile(nCode);
}

BOOL CMahJongObj::IsGangTile(int nCode) const
{
    return m_pLastKongTile && m_pLastKongTile->IsSameTile(nCode);
}

void CMahJongObj::ClearGangState()
{
    m_nLastKongChair = -1;
    m_pLastKongTile = NULL;
}

CMahJongTile* CMahJongObj::FindDiscardTile(int nCode) const
{
    try
    {
        for (int i = 0; i < m_Param.nPlayers && i < GAME_MAX_PLAYERS; ++i)
            if (m_pPlayers[i])
                if (CMahJongTile* t = m_pPlayers[i]->FindDiscardTile(nCode))
                    return t;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::FindDiscardTile()");
    }
    return NULL;
}

CMahJongTile* CMahJongObj::FindShowTile(int nCode) const
{
    try
    {
        for (int i = 0; i < m_Param.nPlayers && i < GAME_MAX_PLAYERS; ++i)
            if (m_pPlayers[i])
                if (CMahJongTile* t = m_pPlayers[i]->FindShowTile(nCode))
                    return t;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::FindShowTile()");
    }
    return NULL;
}

int CMahJongObj::WinMode(int w, int f, int t) const
{
    if (!IsValidChair(w) || !IsValidChair(f) || !m_pPlayers[w])
    {
        g_Log.Log("【CMahJongObj::WinMode】chairs %d, %d refused", w, f);
        return 0;
    }
    int bits = 0;
    // The kong, banker and kong-replacement bits first: they are what a caught exception
    // leaves.
    if (m_nLastKongChair == w)
        bits |= WINF_KONG_REPLACEMENT;
    else if (m_nLastKongChair >= 0)
        bits |= WINF_ROB_KONG;
    if (w != f && m_nLastDrawKind == 4)
        bits |= WINF_DISCARD_AFTER_KONG;
    if (w == m_nBanker || f == m_nBanker)
        bits |= WINF_BANKER;
    try
    {
        if (IsShowTileFull(t, w == f))
            bits |= WINF_LAST_OF_FACE;
        if (m_nWallExhausted || (m_Param.nGameKind == 6 && m_nKind6End))
            bits |= WINF_LAST_WALL_TILE;
        const CMahJongPlayer* p = m_pPlayers[w];
        const bool restricted = m_pJudge && (m_pJudge->GetRuleFlags() & JUDGE_FLAG_SELF_DRAW_ONE) &&
                                p->m_nTingWinRestriction;
        if (w == f)
            bits |= restricted ? WINF_RESTRICTED_SELF : WINF_SELF_DRAWN;
        if (m_nFirstTurn[w])
        {
            if (w == m_nBanker)
                bits |= WINF_BANKER_FIRST;
            else
                bits |= w == f ? WINF_FIRST_SELF : WINF_FIRST_DISCARD;
        }
        if (p->m_nTingState == 2)
            bits |= WINF_TING2;
        if (p->m_nTingState == 1 || p->m_nTingState == 2)
            bits |= WINF_TING;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::WinMode()");
    }
    return bits;
}

BOOL CMahJongObj::IsSelfDrawOnly(int nChair) const
{
    if (!m_pJudge || !(m_pJudge->GetRuleFlags() & JUDGE_FLAG_SELF_DRAW_ONE) ||
        !IsValidChair(nChair) || !m_pPlayers[nChair])
        return FALSE;
    return m_pPlayers[nChair]->m_nTingWinRestriction != 0;
}
