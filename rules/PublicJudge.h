// The rules and scoring engine: says whether a hand wins and with which fans and points, which
// discards leave a ready hand, which claims a tile allows and how the tiles of a win are
// arranged. Display-free; everything arrives in the plain records of JudgeRecords.h.
#pragma once

#include <string>
#include <vector>

#include "rules/JudgeRecords.h"
#include "rules/RulesTypes.h"
#include "rules/ArrangementKeys.h"
#include "rules/SuitCosts.h"

class CPublicJudge;

typedef std::vector<FanItem> FanItemList;
typedef std::vector<TingInfo> TingInfoList;

struct FanEntry
{
    int nPoints;
    int nReserved;
    int (CPublicJudge::*pfnCheck)(WinInfo* pWin);
    int (CPublicJudge::*pfnRecord)(WinInfo* pWin, FanItemList* pList);
};

// Meld statistics of an arranged win.
struct WinStatistics
{
    int nChows;
    int nPongs;                 // pongs and kongs
    int chows[3][7];            // per suit and first rank
    int pongs[TILE_FACE_COUNT]; // pongs and kongs per face
};

enum
{
    JUDGE_FLAG_NEED_258 = 0x200, // a four-melds-and-a-pair win needs a 2, 5 or 8 of a suit
    JUDGE_FLAG_SELF_DRAW_ONE =
        0x400, // mode 3: fan 12 scores 1 (and ready players may be restricted)
    JUDGE_NO_HUN = 65535,
    JUDGE_FAN_LISTS = 54, // 9 modes x 6 colours
};

// Meld option flags of GetMeldOptions.
enum
{
    MELDOPT_CHOW = 0x1,
    MELDOPT_PONG = 0x2,
    MELDOPT_KONG = 0x4,
    MELDOPT_WIND_SET = 0x80,
    MELDOPT_MAX = 16, // more than any hand can offer at once
};

class CPublicJudge
{
public:
    explicit CPublicJudge(int nRule = 1);
    virtual ~CPublicJudge();

    virtual BOOL Init();
    // 0 the hand wins, 1 a pattern was found but no fan accepted it, 2 no pattern.
    virtual int CheckWin(HandInfo* pHand, WinInfo* pWin);
    virtual int CheckTing(HandInfo* pHand, TingInfoList* pList);
    virtual void SetHun(int nCode);
    virtual BOOL GetFanName(int nIndex, char* pszName, char* pszPoints);
    virtual int EnumerateFans(WinInfo* pWin);
    virtual int GetChiOptions(HandInfo* pHand, MeldInfo* pOut);
    virtual int GetPengOptions(HandInfo* pHand, MeldInfo* pOut);
    virtual int GetGangOptions(HandInfo* pHand, MeldInfo* pOut);
    virtual int GetFangfengOptions(HandInfo* pHand, MeldInfo* pOut);
    virtual void SortStones(StoneInfo* pStones, int n);
    virtual void GetStonesRelation(const StoneInfo* pStones, int n, StonesRelation* pRel);
    virtual void GetWinRelation(const MeldInfo* pMelds, WinStatistics* pStats,
                                StonesRelation* pRel);

    // Rule words and modes.
    // Appends the lists of the fan table file; nonzero when any list key had text.
    BOOL LoadFans(const char* pszPath);
    // Reads the file's lists into pLists (JUDGE_FAN_LISTS lists, appended to) without touching
    // an engine: how a new table is tried before it replaces the one in use.
    static BOOL ReadFanLists(const char* pszPath, std::vector<int>* pLists);
    // The same from the file's bytes in memory.
    static BOOL ParseFanLists(const void* pBytes, size_t nLength, std::vector<int>* pLists);
    // Takes the given lists as the engine's (the old ones are left in pLists).
    void ReplaceFanLists(std::vector<int>* pLists);
    // The fan table file: the working folder's ".\fans.dat" unless a path is set (tests move
    // it; NULL or "" goes back to ".\fans.dat").
    static void SetFanFilePath(const char* pszPath);
    static const char* GetFanFilePath();
    void SetJudgeRule(int nRule, int nOption);
    void SetJudgeMode(int nMode, int nOption);
    void SetRuleOption(int nValue) { m_nRuleOption = nValue; }
    void SetRuleFlags(int nFlags) { m_nRuleFlags = nFlags; }
    int GetRuleFlags() const { return m_nRuleFlags; }
    int GetMode() const { return m_nMode; }
    int GetRule() const { return m_nRule; }
    int GetOption() const { return m_nOption; }
    int GetHun() const { return m_nHunCode; }
    int GetFanPoints(int nFan) const
    {
        return nFan >= 0 && nFan < FAN_COUNT ? m_Fans[nFan].nPoints : 0;
    }
    const std::vector<int>& GetFanList(int nMode, int nColour) const;
    void SetClaimMark(int nMark) { m_nClaimMark = nMark; }

    BOOL IsHun(const StoneInfo* pStone) const { return pStone && IsHunCode(pStone->nCode); }
    BOOL IsHunFace(int nKind, int nRank) const;
    BOOL IsHunCode(int nCode) const
    {
        return m_nHunCode != 0 && nCode != 0 && TileSameFace(m_nHunCode, nCode);
    }

    // Claim options: stone 0 of the hand is the tile on offer. nCapacity is the size of pOut.
    int GetMeldOptions(HandInfo* pHand, int nFlags, MeldInfo* pOut, int nCapacity);

    // Scoring pieces.
    int EnumerateHunFans(int nMelds, WinInfo* pWin);
    int CheckNormal(StoneInfo* pStones, int n, int h, int nMelds, WinInfo* pWin);
    int EnumerateJong(const StoneInfo* pStones, int n, int h, int (*pPairs)[2]);
    int GetFlower(WinInfo* pWin);
    int GetRZGang(WinInfo* pWin);
    void BuildFanList(WinInfo* pWin, FanItemList* pList);

    // Special kinds: (stones, ordinary count, wild count, out record) -> 0 / 1 / 2.
    int CheckSevenPairs(const StoneInfo* pStones, int n, int h, WinInfo* pWin);
    int CheckThirteenOrphans(const StoneInfo* pStones, int n, int h, WinInfo* pWin);
    int CheckUnrelated(const StoneInfo* pStones, int n, int h, WinInfo* pWin);
    int CheckAllHonours(const StoneInfo* pStones, int n, int h, WinInfo* pWin);
    int CheckAll258(const StoneInfo* pStones, int n, int h, WinInfo* pWin);

    // Helpers for an arrangement received from elsewhere.
    BOOL IsChow(const MeldInfo* pMeld) const;
    BOOL IsPong(const MeldInfo* pMeld) const;
    BOOL IsKong(const MeldInfo* pMeld) const;
    BOOL IsPair(const MeldInfo* pMeld) const;
    BOOL IsKnitted(const MeldInfo* pMeld) const;
    BOOL IsWindSet(const MeldInfo* pMeld) const;
    static BOOL IsPongType(const MeldInfo* pMeld);
    static BOOL IsTerminalPong(const MeldInfo* pMeld);
    static int GetMeldCodes(const MeldInfo* pMeld, int* pCodes);
    BOOL UseStone(const StoneInfo* pStone, const HandInfo* pHand, int* pUsed,
                  int* pUsedCount) const;
    BOOL ValidWinInfo(HandInfo* pHand, WinInfo* pWin);
    // Checks a received arrangement and scores it: 0 / 1 as EnumerateFans, 2 when it is not valid.
    int CheckWinInfo(HandInfo* pHand, WinInfo* pWin);
    void ClassifyWin(WinInfo* pWin, int* pA, int* pB);

    // Small operations.
    static int FaceIndex(int nKind, int nRank);
    static int FaceIndex(const StoneInfo* pStone);
    void TakeFace(StoneInfo* pStone, int nFace, BOOL bCount);
    static void SetStoneFace(StoneInfo* pStone, int nKind, int nRank);
    const StoneInfo& FaceStone(int nFace) const { return m_FaceStones[nFace]; }

    int m_nAllHonoursMark;
    int m_nDragonPongMark;
    int m_nWindPongMark;

protected:
    // Fan checks (count, 0 = not shown) and the one record operation of fans 0-28.
    int CheckFan0(WinInfo* w);
    int CheckFan1(WinInfo* w);
    int CheckFan2(WinInfo* w);
    int CheckFan3(WinInfo* w);
    int CheckFan4(WinInfo* w);
    int CheckFan5(WinInfo* w);
    int CheckFan6(WinInfo* w);
    int CheckFan7(WinInfo* w);
    int CheckFan8(WinInfo* w);
    int CheckFan9(WinInfo* w);
    int CheckFan10(WinInfo* w);
    int CheckFan11(WinInfo* w);
    int CheckFan12(WinInfo* w);
    int CheckFan13(WinInfo* w);
    int CheckFan14(WinInfo* w);
    int CheckFan15(WinInfo* w);
    int CheckFan16(WinInfo* w);
    int CheckFan17(WinInfo* w);
    int CheckFan18(WinInfo* w);
    int CheckFan19(WinInfo* w);
    int CheckFan20(WinInfo* w);
    int CheckFan21(WinInfo* w);
    int CheckFan22(WinInfo* w);
    int CheckFan23(WinInfo* w);
    int CheckFan24(WinInfo* w);
    int CheckFan25(WinInfo* w);
    int CheckFan26(WinInfo* w);
    int CheckFan27(WinInfo* w);
    int CheckFan28(WinInfo* w);
    int CheckFan29(WinInfo* w);
    int CheckFan30(WinInfo* w);
    int CheckFan31(WinInfo* w);
    int CheckFan32(WinInfo* w);
    int CheckFan33(WinInfo* w);
    int CheckFan34(WinInfo* w);
    int CheckFan35(WinInfo* w);
    int CheckFan36(WinInfo* w);
    int RecordFan(WinInfo* w, FanItemList* pList);

    void GetWinStatistics(WinInfo* pWin);
    bool FindWinningStone(const WinInfo* pWin, int* pMeld, int* pPlace) const;
    bool OtherChowStarts(const WinInfo* pWin, int nSkipMeld, int nSuit, int nRank) const;
    int CountHonourPongs(WinInfo* pWin, int nKind, int* pMark);
    bool ApplyFan(WinInfo* pWin, int nFan, bool bMultiply);
    void Exclude(int nFan) { m_Enable[nFan] = 0; }
    bool Better(const WinInfo* pCand, int nCandResult, const WinInfo* pBest, int nBestResult) const;
    bool PlainMode() const { return m_nMode < 3 || m_nMode > 6; }
    int ScoreSevenPairs(StoneInfo* pStones, WinInfo* pWork, WinInfo* pWin, int nBest, bool bKeyed);
    void SevenPairsClasses(const StoneInfo* pStones, int w, int nTotal, int nSlots, int* pFirst,
                           int* pNext) const;
    bool ValidStone(const StoneInfo* p) const
    {
        // kinds 0-2 are suits of nine ranks, 3 the four winds, 4 the three dragons
        return p->nKind >= 0 && p->nKind <= 4 && p->nRank >= 0 &&
               p->nRank <= (p->nKind < 3 ? 8 : (p->nKind == 3 ? 3 : 2));
    }
    bool Hand258(const StoneInfo* pStones, int n) const;

    // The ready check's count-based test of which faces can complete a hand.
    struct ReadyBase;
    void PrepareReady(const HandInfo* pHand, ReadyBase* pBase);
    bool MayComplete(const ReadyBase& base, int nFace);
    int NormalNeed(const ReadyBase& base, int nFace);
    int ScoreArrangement(int nMelds, WinInfo* pWin, int nGroups);
    // The ordinary decomposition of the ready check in the modes whose points never look at
    // the winning tile: the search runs on face counts and keys arrangements by what the fans
    // see of them.
    struct CountedSearch;
    // One way to arrange the stones left in some state of the counted search: the sorted
    // classes of its melds, its first meld (the move) and the rest (an element of the state
    // the move leads to, -1 when none).
    struct SuffixElem
    {
        uint64_t classes;
        uint8_t nClasses;
        uint8_t move; // SUFFIX_CHOW, _PONG, _TRIPLE
        uint8_t face; // the lowest face of the meld
        uint8_t arg;  // chow: place of that face + wild places << 2; pong: real stones
        int32_t next;
    };
    void BeginCounted();
    bool CountedModes() const
    {
        return m_bPointsOnly && (m_nMode == 3 || m_nMode == 5 || m_nMode == 6);
    }
    int CoarseClass(const MeldInfo& meld, bool bChosen, bool bFirst) const;
    void CoarseKey(const MeldInfo* const* pMelds, int nGroups, bool bChosen, uint64_t* pKey) const;
    int CheckNormalCounted(const StoneInfo* pStones, int n, int h, int nMelds, WinInfo* pWin,
                           const int (*pPairs)[2], int nPairs);
    static bool SevenPairsPossible(const StonesRelation& rel, int n, int h);
    bool KnownScore(const uint64_t* pKey, int* pResult, int32_t* pPoints);
    void KeepScore(const uint64_t* pKey, int nResult, int32_t nPoints);
    int PlainReady(const ReadyBase& base, int nFace);
    void FaceClasses(const ReadyBase& base, const HandInfo* pHand, int* pClasses);

    int m_nRuleFlags;
    int m_nRule;
    int m_nMode;
    int m_nOption;
    int m_nHunCode;
    StonesRelation m_Relation;
    int m_nFanCount;
    int m_nStoneLimit;
    int m_nGroupLimit;
    std::vector<int> m_FanLists[JUDGE_FAN_LISTS];
    FanEntry m_Fans[FAN_COUNT];
    HandInfo* m_pHand;
    StonesRelation m_WinRelation;
    WinStatistics m_WinStats;
    unsigned char m_Enable[FAN_COUNT];
    StoneInfo m_FaceStones[TILE_FACE_COUNT];
    int m_nRuleOption;
    int m_nClaimMark;
    int m_nRecordFan; // fan whose line RecordFan appends
    CSuitCosts m_SuitCosts;
    CArrangementKeys m_LeafKeys;    // arrangements scored by one ordinary decomposition
    CArrangementKeys m_PairKeys;    // placements scored by one seven-pairs check
    CArrangementKeys m_ReadyScores; // results and points of arrangements, for one ready check
    bool m_bPointsOnly;             // CheckWin called by the ready check: the points suffice
    bool m_bCoarseKeys = false;     // arrangements keyed by what the fans see of them
    CArrangementKeys m_SearchStates{4096}; // stones left -> their arrangements
    std::vector<SuffixElem> m_Suffixes;    // the arrangements of every state met
    std::vector<int32_t> m_SuffixSets;     // per state: first element, count
};
