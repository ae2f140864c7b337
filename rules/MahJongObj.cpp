// Game model: set-up and tear-down, rule words, seats, banker, winds, the tile-kind table,
// the seen counts and the wall.
#include "rules/MahJongObj.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "core/text/Log.h"
#include "rules/MahJongPlayer.h"
#include "rules/MahJongTile.h"
#include "rules/PublicJudge.h"

namespace
{
const int kKindBase[7] = {0, 9, 18, 27, 31, 34, 38};
const int kKindFaces[7] = {9, 9, 9, 4, 3, 4, 4};

int Mod(int v, int m)
{
    return m > 0 ? ((v % m) + m) % m : 0;
}

// Names compared without case; the trail byte of a double-byte character is compared as is.
bool SameNameNoCase(const char* a, const char* b)
{
    while (*a && *b)
    {
        unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 0x81 && ca <= 0xFE && a[1])
        {
            if (ca != cb || a[1] != b[1])
                return false;
            a += 2;
            b += 2;
            continue;
        }
        if (ca >= 'A' && ca <= 'Z')
            ca += 32;
        if (cb >= 'A' && cb <= 'Z')
            cb += 32;
        if (ca != cb)
            return false;
        ++a;
        ++b;
    }
    return *a == *b;
}
}

CMahJongObj::CMahJongObj()
{
    memset(&m_Param, 0, sizeof m_Param);
    m_Param.nPlayers = 4;
    memset(m_nRule, 0, sizeof m_nRule);
    memset(m_pPlayers, 0, sizeof m_pPlayers);
    m_pJudge = NULL;
    m_nFanVersion = m_nFanSum = 0;
    memset(m_pTiles, 0, sizeof m_pTiles);
    m_nWallSize = 0;
    memset(m_KindTable, 0, sizeof m_KindTable);
    memset(m_nSeen, 0, sizeof m_nSeen);
    memset(m_pWall, 0, sizeof m_pWall);
    m_nWallHead = m_nWallTail = m_nLastTileMark = 0;
    m_nWallStartChair = m_nDice = 0;
    m_nHunCode = 0;
    m_pHunTiles[0] = m_pHunTiles[1] = NULL;
    m_nHunIndicator = 0;
    m_nDiscardChair = 0;
    m_pCurDiscardTile = NULL;
    m_nLastDrawKind = 0;
    m_nLastKongChair = -1;
    m_pLastKongTile = NULL;
    m_nBanker = 0;
    m_nPrevailingWind = 0;
    m_nExposedKongs = m_nConcealedKongs = 0;
    m_nWallExhausted = 0;
    for (int i = 0; i < GAME_MAX_PLAYERS; ++i)
        m_nFirstTurn[i] = m_nOwnTurn[i] = 1;
    m_nKongsThisHand = 0;
    m_nFirstDiscardTracking = m_nFirstDiscardCount = 0;
    m_nKind6End = 0;
}

CMahJongObj::~CMahJongObj()
{
    delete m_pJudge;
    for (int i = 0; i < GAME_TILES; ++i)
        delete m_pTiles[i];
    for (int i = 0; i < GAME_MAX_PLAYERS; ++i)
        delete m_pPlayers[i];
}

CMahJongTile* CMahJongObj::CreateTile(int)
{
    try
    {
        CMahJongTile* p = new (std::nothrow) CMahJongTile(this);
        if (!p)
            g_Log.Log("【CMahJongObj::CreateTile】malloc failed!");
        return p;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::CreateTile()");
        return NULL;
    }
}

CMahJongPlayer* CMahJongObj::CreatePlayer(int nChair, int nCount)
{
    try
    {
        CMahJongPlayer* p = new (std::nothrow) CMahJongPlayer(nChair, nCount);
        if (!p)
            g_Log.Log("【CMahJongObj::CreatePlayer】malloc failed!");
        return p;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::CreatePlayer()");
        return NULL;
    }
}

BOOL CMahJongObj::InitInstance(const MahJongInitParam* pParam)
{
    int nLine = 0;
    try
    {
        if (!pParam)
        {
            g_Log.Log("【CMahJongObj::OnInitInstance】NULL == pMahJongInitParam");
            return FALSE;
        }
        int count = pParam->nPlayers;
        if (count < 1 || count > GAME_MAX_PLAYERS)
        {
            g_Log.Log("【CMahJongObj::InitInstance】player count %d refused", count);
            return FALSE;
        }
        m_Param.nPlayers = count;
        nLine = 1;
        for (int chair = 0; chair < GAME_MAX_PLAYERS; ++chair)
        {
            delete m_pPlayers[chair];
            m_pPlayers[chair] = NULL;
            if (chair >= count)
                continue;
            m_pPlayers[chair] = CreatePlayer(chair, count);
            if (!m_pPlayers[chair])
            {
                g_Log.Log("【CMahJongObj::InitInstance】create %d player failed!", chair);
                return FALSE;
            }
        }
        nLine = 2;
        for (int i = 0; i < GAME_TILES; ++i)
        {
            delete m_pTiles[i];
            m_pTiles[i] = CreateTile(i);
            if (!m_pTiles[i])
            {
                g_Log.Log("【CMahJongObj::InitInstance】create %d tile failed!", i);
                return FALSE;
            }
        }
        nLine = 3;
        if (!OnInitInstance(pParam))
        {
            g_Log.Log("【CMahJongObj::InitInstance】call OnInitInstance() failed!");
            return FALSE;
        }
        return TRUE;
    }
    catch (...)
    {
        // An internal failure is a failure: the frame takes its quit path.
        g_Log.Log("[exception] CMahJongObj::InitInstance() Line  = %d", nLine);
        return FALSE;
    }
}

BOOL CMahJongObj::OnInitInstance(const MahJongInitParam* pParam)
{
    if (!pParam)
    {
        g_Log.Log("【CMahJongObj::OnInitInstance】NULL == pMahJongInitParam");
        return FALSE;
    }
    m_Param = *pParam;
    if (m_Param.nPlayers < 1 || m_Param.nPlayers > GAME_MAX_PLAYERS)
    {
        g_Log.Log("【CMahJongObj::OnInitInstance】player count %d refused", m_Param.nPlayers);
        return FALSE;
    }
    delete m_pJudge;
    m_pJudge = new (std::nothrow) CPublicJudge(1);
    if (!m_pJudge || !m_pJudge->Init())
    {
        g_Log.Log("【CMahJongObj::OnInitInstance】m_pJudge=0x%08X", (unsigned)(uintptr_t)m_pJudge);
        return FALSE;
    }
    if (m_Param.nGameKind >= 2 && m_Param.nGameKind <= 6)
        m_pJudge->SetJudgeMode(m_Param.nGameKind, m_Param.nJudgeOption);
    ReadFanFileInfo();
    m_nBanker = -1;
    m_nPrevailingWind = 0;
    m_nWallSize = 0;
    for (int kind = 0; kind < 7; ++kind)
    {
        if (!(m_Param.nTileSet & (1 << kind)))
            continue;
        for (int r = 0; r < kKindFaces[kind]; ++r)
        {
            TileKindInfo& e = m_KindTable[kKindBase[kind] + r];
            e.nKind = kind;
            e.nRank = r;
            e.nShown = 0;
            e.nCopies = kind >= 5 ? 1 : 4;
        }
    }
    for (int i = 0; i < GAME_KIND_ENTRIES; ++i)
        m_nWallSize += m_KindTable[i].nCopies;
    return TRUE;
}

BOOL CMahJongObj::OnExitInstance()
{
    return TRUE;
}

BOOL CMahJongObj::ExitInstance()
{
    return OnExitInstance();
}

void CMahJongObj::ReadFanFileInfo()
{
    const char* path = CPublicJudge::GetFanFilePath();
    m_nFanVersion = 1000;
    m_nFanSum = 0;
    FILE* f = fopen(path, "rb");
    if (!f)
        return;
    signed char buf[1024];
    size_t got;
    std::vector<char> text;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
    {
        for (size_t i = 0; i < got; ++i)
            m_nFanSum += buf[i];
        text.insert(text.end(), (char*)buf, (char*)buf + got);
    }
    fclose(f);
    // [Info] Version
    text.push_back(0);
    bool inInfo = false;
    for (char* line = &text[0]; line && *line;)
    {
        char* next = strchr(line, '\n');
        if (next)
            *next++ = 0;
        while (*line == ' ' || *line == '\t')
            ++line;
        if (*line == '[')
            inInfo = strncasecmp(line, "[Info]", 6) == 0;
        else if (inInfo && strncasecmp(line, "Version", 7) == 0)
        {
            char* eq = strchr(line, '=');
            if (eq)
                m_nFanVersion = atoi(eq + 1);
        }
        line = next;
    }
}

void CMahJongObj::ResetGameData()
{
    int nLine = 0;
    try
    {
        for (int chair = 0; chair < m_Param.nPlayers; ++chair)
            if (m_pPlayers[chair])
            {
                m_pPlayers[chair]->ResetGameData();
                m_pPlayers[chair]->AddAllowance(m_nRule[4]);
            }
        nLine = 1;
        for (int i = 0; i < GAME_TILES; ++i)
            if (m_pTiles[i])
                m_pTiles[i]->Reset();
        m_nWallStartChair = m_nDice = -1;
        memset(m_pWall, 0, sizeof m_pWall);
        m_nWallHead = m_nWallTail = m_nLastTileMark = -1;
        m_nKind6End = 0;
        for (int kind = 0; kind < 7; ++kind)
            for (int r = 0; r < kKindFaces[kind]; ++r)
            {
                TileKindInfo& e = m_KindTable[kKindBase[kind] + r];
                e.nShown = 0;
                if (!(m_Param.nTileSet & (1 << kind)))
                    e.nCopies = 0;
            }
        memset(m_nSeen, 0, sizeof m_nSeen);
        SetHunCode(0);
        m_pHunTiles[0] = m_pHunTiles[1] = NULL;
        m_nDiscardChair = -1;
        m_pCurDiscardTile = NULL;
        m_nLastKongChair = -1;
        m_pLastKongTile = NULL;
        m_nWallExhausted = 0;
        m_nKongsThisHand = 0;
        m_nExposedKongs = m_nConcealedKongs = 0;
        m_nFirstDiscardTracking = m_nFirstDiscardCount = 0;
        m_FirstDiscards.clear();
        for (int i = 0; i < GAME_MAX_PLAYERS; ++i)
            m_nFirstTurn[i] = m_nOwnTurn[i] = 1;
        // A kong replacement drawn late in the last hand must not mark a win on this
        // hand's first discard, which the banker makes without a draw.
        m_nLastDrawKind = 0;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::ResetGameData()");
        (void)nLine;
    }
}

void CMahJongObj::SetGameRule(const int* pRule)
{
    if (!pRule)
        return;
    try
    {
        memcpy(m_nRule, pRule, sizeof m_nRule);
        if (m_pJudge)
        {
            m_pJudge->SetRuleFlags(m_nRule[6]);
            m_pJudge->SetRuleOption(m_nRule[5]);
        }
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::SetGameRule()");
    }
}

int CMahJongObj::SetGameSeatAndBanker(const int* pChairsBySeat, int nBanker, BOOL bChow, BOOL bPong)
{
    const int count = m_Param.nPlayers;
    if (!pChairsBySeat)
        return m_nBanker;
    int nLine = 0;
    try
    {
        bool seen[GAME_MAX_PLAYERS] = {false};
        for (int seat = 0; seat < count; ++seat)
        {
            int ch = pChairsBySeat[seat];
            if (!IsValidChair(ch) || seen[ch] || !m_pPlayers[ch])
            {
                g_Log.Log("【CMahJongObj::SetGameSeatAndBanker】seat %d: chair %d refused", seat,
                          ch);
                return m_nBanker;
            }
            seen[ch] = true;
        }
        if (nBanker != -1 && !IsValidChair(nBanker))
        {
            g_Log.Log("【CMahJongObj::SetGameSeatAndBanker】banker %d refused", nBanker);
            return m_nBanker;
        }
        nLine = 1;
        for (int seat = 0; seat < count; ++seat)
        {
            CMahJongPlayer* p = m_pPlayers[pChairsBySeat[seat]];
            p->m_nSeat = seat;
            p->m_nClaimMask = 0;
        }
        nLine = 2;
        for (int seat = 0; seat < count; ++seat)
        {
            CMahJongPlayer* p = m_pPlayers[pChairsBySeat[seat]];
            int ch = p->m_nChair;
            unsigned chow = bChow ? (1u << GetPrevChair(ch)) & 0xFF : 0;
            unsigned pong = bPong ? (0x0Fu & ~(1u << ch)) : 0;
            unsigned kong = 0x0F;
            unsigned win = m_nRule[2] ? (1u << ch) : 0x0F;
            p->m_nClaimMask = chow | pong << 8 | kong << 16 | win << 24;
        }
        nLine = 3;
        m_nBanker = nBanker;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::SetGameSeatAndBanker() Line = %d", nLine);
    }
    return m_nBanker;
}

BOOL CMahJongObj::SetWind(int nWind)
{
    m_nPrevailingWind = nWind;
    if (m_nBanker == -1 || !m_pPlayers[m_nBanker])
    {
        g_Log.Log("【CMahJongObj::SetWind(%d)】,banker=-1", nWind);
        return FALSE;
    }
    const int count = m_Param.nPlayers;
    int bankerSeat = m_pPlayers[m_nBanker]->m_nSeat;
    for (int chair = 0; chair < count; ++chair)
        if (m_pPlayers[chair])
            m_pPlayers[chair]->m_nSeatWind = Mod(m_pPlayers[chair]->m_nSeat - bankerSeat, count);
    return TRUE;
}

BOOL CMahJongObj::SetHunCode(int nCode)
{
    unsigned kind, rank;
    if (nCode != 0 && (!TileParseCode(nCode, &kind, &rank) || kind > TILE_DRAGONS))
    {
        g_Log.Log("【CMahJongObj::SetHunCode】tile(0x%03X) refused", (unsigned)nCode);
        return FALSE;
    }
    m_nHunCode = nCode;
    if (m_pJudge)
        m_pJudge->SetHun(nCode);
    return TRUE;
}

// ---- players -------------------------------------------------------------------------------

CMahJongPlayer* CMahJongObj::GetPlayer(int nChair) const
{
    if (nChair < 0)
        return NULL;
    return m_pPlayers[nChair % m_Param.nPlayers];
}

CMahJongPlayer* CMahJongObj::GetPlayerBySeat(int nSeat) const
{
    int seat = Mod(nSeat, m_Param.nPlayers);
    for (int i = 0; i < m_Param.nPlayers; ++i)
        if (m_pPlayers[i] && m_pPlayers[i]->m_nSeat == seat)
            return m_pPlayers[i];
    return NULL;
}

CMahJongPlayer* CMahJongObj::GetPlayerByWind(int nWind) const
{
    int wind = Mod(nWind, 4);
    for (int i = 0; i < m_Param.nPlayers; ++i)
        if (m_pPlayers[i] && m_pPlayers[i]->m_nSeatWind == wind)
            return m_pPlayers[i];
    return NULL;
}

CMahJongPlayer* CMahJongObj::GetPlayerByName(const char* pszName) const
{
    if (!pszName)
        return NULL;
    for (int i = 0; i < m_Param.nPlayers; ++i)
        if (m_pPlayers[i] && SameNameNoCase(m_pPlayers[i]->m_szName, pszName))
            return m_pPlayers[i];
    return NULL;
}

int CMahJongObj::GetNextChair(int nChair) const
{
    CMahJongPlayer* p = GetPlayer(nChair);
    CMahJongPlayer* n = p ? GetPlayerBySeat(p->m_nSeat + 1) : NULL;
    return n ? n->m_nChair : -1;
}

int CMahJongObj::GetPrevChair(int nChair) const
{
    CMahJongPlayer* p = GetPlayer(nChair);
    CMahJongPlayer* n = p ? GetPlayerBySeat(p->m_nSeat - 1) : NULL;
    return n ? n->m_nChair : -1;
}

int CMahJongObj::CountReadyPlayers() const
{
    int n = 0;
    for (int i = 0; i < m_Param.nPlayers; ++i)
        n += m_pPlayers[i] && m_pPlayers[i]->m_nSeatTaken;
    return n;
}

// ---- tile kinds and seen counts ------------------------------------------------------------

int CMahJongObj::GetKindIndex(int nCode)
{
    // Read from the bits as they stand: the tables take only indexes below 34, and the
    // counting operations ignore the rest.
    const int kind = nCode >> 8 & 0xF;
    const int rank = nCode >> 4 & 0xF;
    return kind <= 3 ? kind * 9 + rank : 31 + rank;
}

TileKindInfo* CMahJongObj::GetTileKindInfo(int nKind, int nRank)
{
    // A kind outside 1-6 reads from the start of the table, as kind 0 does. A rank past its
    // kind's faces would read another kind's entry, or past the table for the last kinds.
    const int kind = nKind >= 1 && nKind <= 6 ? nKind : 0;
    if (nRank < 0 || nRank >= kKindFaces[kind])
        return NULL;
    return &m_KindTable[kKindBase[kind] + nRank];
}

BOOL CMahJongObj::AddShowTileCount(int nCode, int n)
{
    try
    {
        int f = GetKindIndex(nCode);
        if (nCode == 0 || f >= TILE_FACE_COUNT)
            return FALSE;
        m_nSeen[f] += n;
        return TRUE;
    }
    catch (...)
    {
        g_Log.Log("[exception] CMahJongObj::AddShowTileCount()");
        return TRUE;
    }
}

BOOL CMahJongObj::IsShowTileFull(int nCode, BOOL bSelfDrawn) const
{
    int f = GetKindIndex(nCode);
    if (nCode == 0 || f >= TILE_FACE_COUNT)
        return FALSE;
    return bSelfDrawn ? m_nSeen[f] >= 3 : m_nSeen[f] > 3;
}

// ---- wall ----------------------------------------------------------------------------------

int CMahJongObj::GetWallOffset(const CMahJongPlayer* pPlayer) const
{
    if (!pPlayer || pPlayer->m_nSeat <= 0)
        return 0;
    const int count = m_Param.nPlayers;
    // Summed wide: stack counts that do not fit the wall give no offset (-1), never one that
    // wrapped round into the wall or below it.
    long long stacks = 0;
    for (int seat = pPlayer->m_nSeat + 1; seat <= count; ++seat)
    {
        CMahJongPlayer* p = GetPlayerBySeat(seat == count ? 0 : seat);
        if (!p)
            continue;
        if (p->m_nWallStacks < 0)
            return -1;
        stacks += p->m_nWallStacks;
    }
    return 2 * stacks > GAME_TILES ? -1 : (int)(2 * stacks);
}

int CMahJongObj::GetWallSlotCount(const CMahJongPlayer* pPlayer) const
{
    const int offset = GetWallOffset(pPlayer);
    if (!pPlayer || offset < 0 || pPlayer->m_nWallStacks <= 0)
        return 0;
    const long long slots = 2 * (long long)pPlayer->m_nWallStacks;
    return slots > GAME_TILES - offset ? GAME_TILES - offset : (int)slots;
}

int CMahJongObj::GetMaxWallStacks() const
{
    const int players = m_Param.nPlayers > 0 ? m_Param.nPlayers : GAME_MAX_PLAYERS;
    return (GAME_TILES / players + 8) / 2;
}

int CMahJongObj::SetWallStart(int nChair, int nDice)
{
    if (nChair == -1)
        return -1;
    if (!IsValidChair(nChair) || m_nWallSize <= 0)
    {
        g_Log.Log("【CMahJongObj::SetWallStart】chair %d refused", nChair);
        return -1;
    }
    m_nWallStartChair = nChair;
    m_nDice = nDice;
    const int offset = GetWallOffset(m_pPlayers[nChair]);
    long long head = offset + 2LL * nDice; // the dice are the server's word: no overflow
    if (offset < 0 || head >= m_nWallSize || head < 0)
        head = 0;
    m_nWallHead = (int)head;
    m_nWallTail = head - 2 < 0 ? m_nWallSize - 2 : head - 2;
    int mark = m_nWallTail;
    switch (m_Param.nGameKind)
    {
    case 1: mark = m_nWallTail - 19; break;
    case 3:
    case 4: mark = m_nWallTail - 25; break;
    case 5:
    case 6: mark = m_nWallTail - 11; break;
    default: break;
    }
    m_nLastTileMark = Mod(mark, m_nWallSize);
    if (m_Param.nGameKind == 6)
        for (int k = 0; k < 4; ++k)
        {
            CMahJongTile* t = m_pWall[Mod(m_nLastTileMark - k, m_nWallSize)];
            if (t)
                t->m_nMarked = 1;
        }
    return m_nWallHead;
}

int CMahJongObj::StepTail(int nPos) const
{
    if (nPos % 2 == 0)
        return nPos + 1 < m_nWallSize ? nPos + 1 : 0;
    return Mod(nPos - 3, m_nWallSize); // position 1 wraps to the size - 2
}

int CMahJongObj::CountWallTiles() const
{
    int n = 0;
    for (int i = 0; i < m_nWallSize; ++i)
        n += m_pWall[i] != NULL;
    return n;
}

int CMahJongObj::GetWallIndex(BOOL bFromHead, int n) const
{
    const int size = m_nWallSize;
    if (size <= 0 || n < 0 || n >= CountWallTiles())
        return -1;
    int pos = bFromHead ? m_nWallHead : m_nWallTail;
    if (pos < 0 || pos >= size)
        return -1;
    // n counts present tiles, and the result is the n-th of them: passing n tiles and
    // stopping where that leaves would stop on a gap behind a tile taken from the middle and
    // draw nothing. n is below the number present, so the walk ends within a turn.
    for (int steps = 0; steps <= 2 * size; ++steps)
    {
        if (m_pWall[pos])
        {
            if (n == 0)
                return pos;
            --n;
        }
        pos = bFromHead ? (pos + 1) % size : StepTail(pos);
    }
    return -1;
}

CMahJongTile* CMahJongObj::GetWallTile(BOOL bFromHead, int n) const
{
    int p = GetWallIndex(bFromHead, n);
    return p < 0 ? NULL : m_pWall[p];
}

CMahJongTile* CMahJongObj::TakeWallTile(BOOL bFromHead, int n)
{
    int p = GetWallIndex(bFromHead, n);
    if (p < 0)
    {
        g_Log.Log("【CMahJongObj::TakeWallTile】no wall tile %d from the %s", n,
                  bFromHead ? "head" : "tail");
        return NULL;
    }
    const int size = m_nWallSize;
    CMahJongTile* tile = m_pWall[p];
    m_pWall[p] = NULL;
    if (p == m_nWallHead)
    {
        if (p == m_nLastTileMark)
            m_nWallExhausted = 1;
        if (m_Param.nGameKind == 6 && p == Mod(m_nLastTileMark - 3, size))
            m_nKind6End = 1;
        int pos = p;
        for (int i = 0; i < size; ++i)
        {
            pos = (pos + 1) % size;
            if (m_pWall[pos])
                break;
        }
        m_nWallHead = pos;
    }
    if (p == m_nWallTail)
    {
        int pos = p;
        for (int i = 0; i < size; ++i)
        {
            pos = StepTail(pos);
            if (m_pWall[pos])
                break;
        }
        m_nWallTail = pos;
        const bool even = m_nWallTail % 2 == 0;
        switch (m_Param.nGameKind)
        {
        case 3:
        case 4:
            m_nLastTileMark = Mod(
                m_nWallTail - (even ? 25 : 26) - 2 * m_nExposedKongs - 4 * m_nConcealedKongs, size);
            break;
        case 5: m_nLastTileMark = Mod(m_nWallTail - (even ? 11 : 12), size); break;
        default: break;
        }
        if (!m_pWall[m_nLastTileMark])
            m_nWallExhausted = 1;
    }
    return tile;
}

void CMahJongObj::CountGang(int nFlags)
{
    if (nFlags & 1)
        ++m_nConcealedKongs;
    else
        ++m_nExposedKongs;
}
