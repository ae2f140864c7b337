// The display-free model of one table's game: the players, the 144 tiles, the wall, seats,
// banker and winds, the wild face, the last discard and the last kong, the faces already seen
// and the rules engine. The client game object derives from it and feeds it the server's game
// messages, each the whole message in 32-bit words: word 0 the id, word 1 the body length in
// bytes, the body from word 2. The socket layer guarantees that word 1 does not exceed what
// was received; every handler here checks the body length, chairs, indexes and tile codes it
// reads and logs and ignores what does not fit.
#pragma once

#include <vector>

#include "rules/JudgeRecords.h"
#include "rules/RulesTypes.h"

class CMahJongTile;
class CMahJongPlayer;
class CPublicJudge;

enum
{
    GAME_MAX_PLAYERS = 4,
    GAME_TILES = 144,
    GAME_KIND_ENTRIES = 42,
    GAME_RULE_WORDS = 7,
};

// Set-up record: the eight body words of the game-opening message, then three of the frame's.
struct MahJongInitParam
{
    int32_t nGameKind; // 1-6: wall geometry and rule mode
    int32_t nWord1;
    int32_t nPlayers; // 4
    int32_t nTileSet; // 0x01 characters .. 0x40 seasons
    int32_t words4to7[4];
    int32_t nJudgeOption; // given to CPublicJudge::SetJudgeMode
    void* pSend;          // the table frame's send interface, kept for the client
    int32_t nReserved;
};

struct TileKindInfo
{
    int nKind;
    int nRank;
    int nShown;
    int nCopies;
};

class CMahJongObj
{
public:
    CMahJongObj();
    virtual ~CMahJongObj();

    // Virtual operations in the order the client overrides them.
    virtual void ResetGameData();
    virtual BOOL OnInitInstance(const MahJongInitParam* pParam);
    virtual BOOL OnExitInstance();
    virtual CMahJongTile* CreateTile(int nIndex);
    virtual CMahJongPlayer* CreatePlayer(int nChair, int nCount);

    BOOL InitInstance(const MahJongInitParam* pParam);
    BOOL ExitInstance();

    // Rules, seats, banker and winds.
    void SetGameRule(const int* pRule);
    int SetGameSeatAndBanker(const int* pChairsBySeat, int nBanker, BOOL bChow, BOOL bPong);
    BOOL SetWind(int nWind);
    // The wild face for this hand (0 = none): the model's tiles and the rules engine use it.
    BOOL SetHunCode(int nCode);
    int GetHunCode() const { return m_nHunCode; }

    // Players.
    CMahJongPlayer* GetPlayer(int nChair) const;
    CMahJongPlayer* GetPlayerBySeat(int nSeat) const;
    CMahJongPlayer* GetPlayerByWind(int nWind) const;
    CMahJongPlayer* GetPlayerByName(const char* pszName) const;
    int GetNextChair(int nChair) const;
    int GetPrevChair(int nChair) const;
    int CountReadyPlayers() const;
    int GetPlayerCount() const { return m_Param.nPlayers; }
    BOOL IsValidChair(int nChair) const { return nChair >= 0 && nChair < m_Param.nPlayers; }

    // Tile kinds and seen counts.
    static int GetKindIndex(int nCode);
    TileKindInfo* GetTileKindInfo(int nKind, int nRank);
    BOOL AddShowTileCount(int nCode, int n);
    BOOL IsShowTileFull(int nCode, BOOL bSelfDrawn) const;

    // Wall.
    int SetWallStart(int nChair, int nDice);
    CMahJongTile* TakeWallTile(BOOL bFromHead, int n);
    CMahJongTile* GetWallTile(BOOL bFromHead, int n) const;
    int GetWallIndex(BOOL bFromHead, int n) const;
    // First wall slot of the player's stacks (-1 when the stack counts do not fit the wall).
    int GetWallOffset(const CMahJongPlayer* pPlayer) const;
    // Slots of the player's stacks that lie inside the wall from its offset on (0 when none).
    int GetWallSlotCount(const CMahJongPlayer* pPlayer) const;
    // Most stacks one player's wall can hold.
    int GetMaxWallStacks() const;
    int CountWallTiles() const;
    void CountGang(int nFlags);

    // Actions fed by game messages.
    CMahJongTile* PlayerChangeFlower(const int* pMsg);
    CMahJongTile* PlayerBuFeng(const int* pMsg);
    CMahJongTile* PlayerDrawTile(const int* pMsg);
    CMahJongTile* PlayerDiscardTile(const int* pMsg);
    int PlayerFangfeng(const int* pMsg, CMahJongTile** ppTiles);
    CMahJongTile* PlayerChiTile(const int* pMsg, CMahJongTile** ppTiles);
    CMahJongTile* PlayerPengTile(const int* pMsg, CMahJongTile** ppTiles);
    CMahJongTile* PlayerGangTile(const int* pMsg, CMahJongTile** ppTiles, int* pUnused);
    BOOL SetFanTree(int nVersion, int nSum, const void* pBytes, int nLength);
    void SetCurDiscardChair(int nChair);
    BOOL IsDiscardTile(int nCode) const;
    BOOL IsGangTile(int nCode) const;
    void ClearGangState();
    CMahJongTile* FindDiscardTile(int nCode) const;
    CMahJongTile* FindShowTile(int nCode) const;
    int WinMode(int nWinner, int nFrom, int nCode) const;
    BOOL IsSelfDrawOnly(int nChair) const;
    int GetFirstDiscardCount() const { return m_nFirstDiscardCount; }
    int GetGangCount() const { return m_nKongsThisHand; }


    MahJongInitParam m_Param;
    int m_nRule[GAME_RULE_WORDS];
    CMahJongPlayer* m_pPlayers[GAME_MAX_PLAYERS];
    CPublicJudge* m_pJudge;
    int m_nFanVersion;
    int m_nFanSum;
    CMahJongTile* m_pTiles[GAME_TILES];
    int m_nWallSize;
    TileKindInfo m_KindTable[GAME_KIND_ENTRIES];
    int m_nSeen[TILE_FACE_COUNT];
    CMahJongTile* m_pWall[GAME_TILES];
    int m_nWallHead;
    int m_nWallTail;
    int m_nLastTileMark;
    int m_nWallStartChair;
    int m_nDice;
    int m_nHunCode;
    CMahJongTile* m_pHunTiles[2];
    int m_nHunIndicator;
    int m_nDiscardChair;
    CMahJongTile* m_pCurDiscardTile;
    int m_nLastDrawKind;
    int m_nLastKongChair;
    CMahJongTile* m_pLastKongTile;
    int m_nBanker;
    int m_nPrevailingWind;
    int m_nExposedKongs;
    int m_nConcealedKongs;
    int m_nWallExhausted;
    int m_nFirstTurn[GAME_MAX_PLAYERS];
    int m_nOwnTurn[GAME_MAX_PLAYERS];
    int m_nKongsThisHand;
    int m_nFirstDiscardTracking;
    int m_nFirstDiscardCount;
    int m_nKind6End;
    std::vector<CMahJongTile*> m_FirstDiscards;

protected:
    CMahJongPlayer* MessagePlayer(const int* pMsg, int nMinBody, const char* pszWhat) const;
    CMahJongTile* TakeHandTile(CMahJongPlayer* pPlayer, int nCode, BOOL bFromEnd);
    bool HandHolds(CMahJongPlayer* pPlayer, const int* pCodes, int n) const;
    bool TakeClaimTiles(CMahJongPlayer* pPlayer, const int* pMsg, CMahJongTile** ppTiles,
                        const char* pszMethod, const char* pszWhat);
    bool ClaimReady(const char* pszWhat) const;
    void ReadFanFileInfo();
    int StepTail(int nPos) const;

private:
    CMahJongObj(const CMahJongObj&) = delete;
    CMahJongObj& operator=(const CMahJongObj&) = delete;
};
