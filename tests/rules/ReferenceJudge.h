// The win and ready judgement as it stood before the fast ready check: a frozen copy that the
// equality test compares the engine with. Only the search and its drivers are copied; the fan
// checks, sorting and statistics are the engine's own, which the fast path does not change.
#pragma once

#include "rules/PublicJudge.h"

class CReferenceJudge : public CPublicJudge
{
public:
    // The search exactly as written: every face for a wild pair, every chow and pong for a wild
    // triple, no early stop once a plain mode has a win, every discard judged (the benchmark's
    // figure of the unshortened ready check).
    bool m_bWhole = false;
    bool Short() const { return !m_bWhole && PlainMode(); }

    int CheckWin(HandInfo* pHand, WinInfo* pWin) override;
    int CheckTing(HandInfo* pHand, TingInfoList* pList) override;

    int EnumerateHunFans(int nMelds, WinInfo* pWin);
    int CheckNormal(StoneInfo* pStones, int n, int h, int nMelds, WinInfo* pWin);
    int EnumerateJong(const StoneInfo* pStones, int n, int h, int (*pPairs)[2]);
    int CheckSevenPairs(const StoneInfo* pStones, int n, int h, WinInfo* pWin);
    int CheckThirteenOrphans(const StoneInfo* pStones, int n, int h, WinInfo* pWin);
    int CheckUnrelated(const StoneInfo* pStones, int n, int h, WinInfo* pWin);
    int CheckAllHonours(const StoneInfo* pStones, int n, int h, WinInfo* pWin);
    int CheckAll258(const StoneInfo* pStones, int n, int h, WinInfo* pWin);

private:
    bool Better(const WinInfo* pCand, int nCandResult, const WinInfo* pBest, int nBestResult) const;
    int ScoreSevenPairs(StoneInfo* pStones, WinInfo* pWork, WinInfo* pWin, int nBest);
    bool Hand258(const StoneInfo* pStones, int n) const;
};
