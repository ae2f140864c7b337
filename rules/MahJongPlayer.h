// One seat of the display-free game model: who sits there, what the player holds (hand,
// melds, discards, flowers, wind-set tiles), what the player may claim, the ready state,
// scores and the record of the player's judged win. The client seat derives from it and
// overrides the virtual operations to lay out and animate what changed.
#pragma once

#include <mutex>

#include "rules/JudgeRecords.h"
#include "rules/RulesTypes.h"

class CMahJongTile;

enum
{
    PLAYER_MAX_HAND = 14,
    PLAYER_MAX_MELDS = 4,
    PLAYER_MAX_WINDSET = 18,
    PLAYER_MAX_DISCARDS = 48,
    PLAYER_MAX_FLOWERS = 8,
    PLAYER_NAME_SIZE = 20,
    USER_RECORD_SIZE = 64,
};

// Claim actions of CanClaim / CheckTingClaim.
enum
{
    CLAIM_CHOW = 1,
    CLAIM_PONG = 2,
    CLAIM_KONG = 4,
    CLAIM_WIN = 16,
};

class CMahJongPlayer
{
public:
    CMahJongPlayer(int nChair, int nCount);
    virtual ~CMahJongPlayer();

    // Virtual operations in the order the client overrides them.
    virtual void SetTingState(int nState, int nWinRestriction, int nKongPermission);
    virtual void Reset(int nChair, int nCount);
    virtual void ResetGameData();
    virtual BOOL IsAutoPlay();
    virtual CMahJongTile* GetAutoPlayTile();
    virtual void ChangeFlower(CMahJongTile* pTile);
    virtual void BuFeng(CMahJongTile* pTile);
    virtual int DrawTile(CMahJongTile* pTile, int nDrawKind);
    virtual void DiscardTile(CMahJongTile* pTile, int nFlag);
    virtual int ChiTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int nFromChair);
    virtual int PengTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int nFromChair);
    virtual int GangTile(CMahJongTile* pClaimed, CMahJongTile** ppTiles, int n, int nFromChair);
    virtual int Fangfeng(CMahJongTile** ppTiles);
    virtual int ChangeHandTile(const int* pOldCodes, const int* pNewCodes, int n);

    // Identity and scores.
    void ResetAll();
    void Init(const void* pUserRecord);
    int ClearNames();
    int AddScore(const int* pResult, int nWords);
    void AddScoreEx(const int* pResult, int nWords);
    int AddAllowance(int nDelta) { return m_nAllowance += nDelta; }
    void ClearStatus(int nBits);
    BOOL HasActiveStatus() const { return (m_nStatus & (4 | 32 | 64)) != 0; }

    // Claims and ready state.
    BOOL CanClaim(int nAction, int nChair) const;
    BOOL CheckTingClaim(int nAction, int nChair) const;

    // Searches.
    CMahJongTile* FindHandTile(int nCode, BOOL bFromEnd);
    CMahJongTile* FindDiscardTile(int nCode);
    CMahJongTile* FindShowTile(int nCode);
    CMahJongTile* HasTile(int nCode);
    CMahJongTile* HasChi(unsigned nKind, unsigned nRank);
    CMahJongTile* HasPeng(unsigned nKind, unsigned nRank);
    CMahJongTile* HasGang(unsigned nKind, unsigned nRank);
    CMahJongTile* FindSameFangFeng(unsigned nKind, unsigned nRank);
    CMahJongTile* GetOneFlowerTile();
    CMahJongTile* GetOneHonorTile();
    CMahJongTile* GetOneFeng();
    CMahJongTile* FindGangTile(int nCode);
    int GetHandCodes(int* pCodes);

    // List edits, each under the hand lock. Appends past a list's capacity are refused.
    BOOL AddHandTile(CMahJongTile* pTile);
    BOOL RemoveHandTile(CMahJongTile* pTile);
    CMahJongTile* PopLastDiscard();
    int AddMeld(int nType, CMahJongTile** ppTiles, int n);
    BOOL AddDiscardTile(CMahJongTile* pTile);
    BOOL AddFlowerTile(CMahJongTile* pTile);
    void Lock() { m_Lock.lock(); }
    void Unlock() { m_Lock.unlock(); }

    // Hand codes and order.
    void ResetHandTileID(const int* pCodes, int n, int nDrawnCode);
    CMahJongTile* SortHandTile();
    static int CompareTile(const CMahJongTile* a, const CMahJongTile* b);
    static int GetTileDistance(const CMahJongTile* a, const CMahJongTile* b);

    // Rules engine input: the hand, melds, flowers and seat wind.
    void FillCheckParam(HandInfo* pHand);

    int GetChair() const { return m_nChair; }
    int GetSeat() const { return m_nSeat; }
    int GetHandCount() const { return m_nHandCount; }
    int GetMeldCount() const { return m_nMeldCount; }
    int GetDiscardCount() const { return m_nDiscardCount; }
    int GetFlowerCount() const { return m_nFlowerCount; }
    CMahJongTile* GetHandTile(int i) const
    {
        return i >= 0 && i < m_nHandCount ? m_pHand[i] : NULL;
    }
    CMahJongTile* GetDiscard(int i) const
    {
        return i >= 0 && i < m_nDiscardCount ? m_pDiscards[i] : NULL;
    }
    CMahJongTile* GetFlower(int i) const
    {
        return i >= 0 && i < m_nFlowerCount ? m_pFlowers[i] : NULL;
    }

    char m_szName[PLAYER_NAME_SIZE];
    char m_szSecondName[PLAYER_NAME_SIZE];
    int m_nUserWordA; // voice word
    int m_nUserWordD;
    int m_nChair;
    int m_nSeat;
    int m_nSeatWind;       // 0 east .. 3 north; -1 until winds are dealt
    unsigned m_nClaimMask; // bytes: chow, pong, kong, win; each a set of chair bits
    CMahJongTile* m_pHand[PLAYER_MAX_HAND];
    int m_nHandCount;
    CMahJongTile* m_pDrawnTile;
    CMahJongTile* m_pMelds[PLAYER_MAX_MELDS][4];
    int m_nMeldTypes[PLAYER_MAX_MELDS];
    int m_nMeldCount;
    CMahJongTile* m_pWindSet[PLAYER_MAX_WINDSET];
    int m_nWindSetCount;
    CMahJongTile* m_pDiscards[PLAYER_MAX_DISCARDS];
    int m_nDiscardCount;
    CMahJongTile* m_pFlowers[PLAYER_MAX_FLOWERS];
    int m_nFlowerCount;
    int m_nWallStacks;
    int m_nAllowance;
    int m_nTrustee;
    int m_nStatus;
    int m_nStatusWord1;
    int m_nStatusWord2;
    int m_nHandKnown;
    int m_nTingState;
    int m_nTingWinRestriction;
    int m_nKongPermission;
    int m_nMultiplier;
    int m_nScore;
    int m_nSecondScore;
    int m_nUserWordC;
    int m_nWins;
    int m_nLosses;
    int m_nDraws;
    int m_nChowStreak;
    int m_nPongStreak;
    int m_nKongStreak;
    std::recursive_mutex m_Lock;
    int m_nDiscardsMade;
    int m_nSeatTaken;
    WinInfo m_WinInfo;
    char m_szSecondNameCopy[PLAYER_NAME_SIZE];
    char m_szNameCopy[PLAYER_NAME_SIZE];

private:
    CMahJongPlayer(const CMahJongPlayer&) = delete;
    CMahJongPlayer& operator=(const CMahJongPlayer&) = delete;
};
