// CMahJongClient: the game model as the table client runs it.
//
// Makes client tiles and seats through the model's factories, keeps what the client needs
// beyond the model (the rule block, the display words, the last-discard indicator, the claim
// state of the pending request), plays the server's game messages onto the model and the
// table, runs the new-hand wall cartoon, the deal and the win display, judges the local
// player's claims with the rules engine and paints the wall, the indicator and the centre box.
//
// Messages: every handler takes the whole received message as 32-bit words, header included
// (word 0 the id, word 1 the body length in bytes, word 2 a reply's status). The socket layer
// guarantees that word 1 does not exceed what was received; every handler checks the body
// length against the highest word it reads, chairs and counts against their ranges, and logs
// and ignores what does not fit.
//
// Threads: the handlers, the request checks and the restore run on the GUI thread; the
// painters and the animation callbacks on the animation thread under the animation table's
// lock; the deal runs on its own thread, each step under the animation table's lock, while
// the frame holds received server messages back. The deal thread is joined when the object
// goes away.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "rules/MahJongObj.h"
#include "rules/PublicJudge.h"
#include "table/AnimTable.h"
#include "table/PendingClaims.h"
#include "table/TableGame.h"

class CMahjongClientPlayer;
class CMahjongClientTile;
struct MessageHeader;

enum
{
    CLIENT_RULE_WORDS = 48,
    CLIENT_DEAL_CODES = 20,
    CLIENT_MELD_OPTIONS = 5,
    CLIENT_STATE_CREATED = 1001,
    INDICATOR_HIDDEN = 255,
    WIN_CLAIM_WORDS = 127, // body of 0xB01C: 508 bytes
};

// Request flags of message 0xB014.
enum
{
    REQ_CHOW = 0x1,
    REQ_PONG = 0x2,
    REQ_KONG = 0x4,
    REQ_READY = 0x8,
    REQ_WIN = 0x10,
    REQ_OWN_TURN = 0x20,
    REQ_FLOWER = 0x40,
    REQ_WIND_SET = 0x80,
    REQ_WIND_TILE = 0x100,
};

// Judge results (win and ready): 0 yes, 1 a pattern without fan, 2 none.
enum
{
    JUDGE_YES = 0,
    JUDGE_NO_FAN = 1,
    JUDGE_NONE = 2,
};

// The win claim 0xB01C as sent: header (id, body length) and 127 body words.
struct WinClaimMessage
{
    DWORD id;
    DWORD length;
    int32_t body[WIN_CLAIM_WORDS];
};
static_assert(sizeof(WinClaimMessage) == 8 + 508, "the win claim is 508 bytes after its header");

class CMahJongClient : public CMahJongObj, public CAnimCallback, public ITableGame
{
public:
    CMahJongClient();
    ~CMahJongClient() override;

    // ---- model overrides ----
    void ResetGameData() override;
    BOOL OnInitInstance(const MahJongInitParam* pParam) override;
    BOOL OnExitInstance() override;
    CMahJongTile* CreateTile(int nIndex) override;
    CMahJongPlayer* CreatePlayer(int nChair, int nCount) override;

    // ---- animation callbacks ----
    void OnAnimEvent(int code, AnimEntry* entry) override;
    void OnAnimDraw(HDC hdc, AnimEntry* entry) override;

    // ---- ITableGame ----
    CMahJongObj* GetModel() override { return this; }
    void PaintBackground(HDC hdc) override;
    void PaintMiddle(HDC hdc) override;
    int GetRuleWord(int index) override;
    int GetChairRuleWord(int chair) override;
    int GetLocalChair() override;
    BOOL IsPlayAreaShown() override { return m_bPlayAreaShown; }

    // ---- game messages (whole message words) ----
    void OnGameRule(const int* b);   // 0xB002
    void OnReadyReply(const int* b); // 0x8000B003
    void OnSeatOrder(const int* b);  // 0xB005
    void OnSetWind(const int* b);    // 0xB006
    void OnHandTiles(const int* b);  // 0x8000B007
    void OnHandResult(const int* b); // 0xB008
    void OnNewHand(const int* b);    // 0xB010
    void OnDeal(const int* b);       // 0xB012
    int OnRequest(const int* b);     // 0xB014: 1 when not the local player's
    void OnWinReply(const int* b);   // 0x8000B01C
    // 0xB01D: the whole message, its length in word 1. FALSE (nothing changed) when the
    // message does not fit the table (CheckGameState); the frame then asks for it again.
    BOOL OnGameState(const int* b);
    // Whether a state message fits the table: counts, meld types, chairs (logged when not).
    bool CheckGameState(const int* b);
    void OnHandUpdate(const int* b); // 0xB0A0
    void OnHunTile(const int* b);    // 0x8000B091
    void OnHunTiles(const int* b);   // 0x8000B092
    void GiveWinningTile(const int* b);
    // Takes the winning tile from the giver: its last discard when that is the winning tile,
    // or the fourth tile of its last kong when the kong was robbed. NULL when there is none,
    // and for a second winner on the same discard (the tile has gone to the first).
    CMahJongTile* TakeWinningTile(int giver, int code);
    void OnHandsShown(const int* b);
    // Three handlers of one word (the message) that do nothing with it: offered for messages
    // the table takes and does not play.
    void IgnoreMessage(const int*) {}
    void IgnoreMessage2(const int*) {}
    void IgnoreMessage3(const int*) {}
    // Moves every wall by the offsets and lays out every seat again.
    void MoveWallsBy(double dx, double dy);
    // Game kind 6: the marked wall tiles shown face up where they lie in the wall.
    void RevealMarkedWallTiles();

    // ---- table ----
    CMahjongClientPlayer* Seat(int chair) const;
    CMahjongClientPlayer* GetPlayerByView(int view) const;
    CMahjongClientPlayer* LocalPlayer() const { return Seat(LocalChair()); }
    int LocalChair() const { return LaunchSeat() & 3; }
    void SetLastTile(int chair, int code, int faceDown);
    CMahjongClientTile* GetIndicatorTile() const { return m_pIndicator; }
    int GetIndicatorView() const { return m_nIndicatorView; }
    void HideIndicator() { m_nIndicatorView = INDICATOR_HIDDEN; }
    void CountSeenTile(CMahJongTile* tile);
    void CountHandFaces();
    int GetUnseenCount(int code) const;
    void ClearPlayerTiles(int chair);
    void LayoutTiles();
    void OnSeatChanged();
    void ResetTable();
    void FillReadyRequest(int* b);
    void GetFanList(WinInfo* win, FanItemList* list);
    BOOL SendMsg(const MessageHeader* message);

    // ---- requests and claims ----
    void ResetClaimState();
    BOOL CanClaim(int action, int fromChair) const;
    // FALSE when the tile the request is about is missing (the claim is then judged "none").
    BOOL FillWinCheckParam(HandInfo* hand);
    int CalcWin(HandInfo* hand, WinClaimMessage* out);
    int CheckSelfReady();
    int GetTingOptions(const TingInfoList** list) const;
    // The claim options of the local hand, as the frame's ready mode reads them: the kongs it
    // could declare on its own turn (a count), whether it wins as it stands on its own tile
    // (a win result; no claim is written) and the ready options (the ting list of the last
    // ready judgement, with its result).
    int GetGangOptions();
    int CheckSelfWin();
    int GetChiOptions(const TingInfoList** list) const;
    int GetWinResult(const WinInfo** record) const;
    BOOL AllHun(const StoneInfo* stones, int n) const;

    // ---- the deal ----
    // Waits for a running deal thread to finish (tests; the destructor stops it first).
    void WaitDeal();
    BOOL IsDealing() const { return m_bDealing; }
    // Deal step pause (ms); tests set 0.
    static int s_nDealStepMs;

    // ---- fields ----
    int m_nRuleBlock[CLIENT_RULE_WORDS];
    int m_nClientState;
    int m_nDisplay[4];
    DWORD m_dwRequestSerial;
    DWORD m_dwRequestFlags;
    int m_nDealCodes[CLIENT_DEAL_CODES];
    int m_nDealCount;
    CMahjongClientTile* m_pIndicator;
    int m_nIndicatorView;
    // The discard a win took: its giver and the giver's discard count after it (-1: none).
    int m_nWinTileGiver = -1;
    int m_nWinTileDiscards = -1;
    int m_nWinResult;
    WinInfo m_WinInfo;
    int m_nReadyResult;
    TingInfoList m_TingList;
    int m_nMeldOptionCount;
    MeldInfo m_MeldOptions[CLIENT_MELD_OPTIONS];
    int m_nHandFaces[TILE_FACE_COUNT];
    BOOL m_bPlayAreaShown;
    int m_nChairRule[4];
    int m_nLastRuleWord;
    CPendingClaimList m_PassedWins; // the pending-claim list: wins let pass this hand
    // The frame's game-end reason (read by the seat-change layout).
    int m_nGameEndReason;

    // Whether this client watches the table (the launch seat is an onlooker's place).
    bool IsLookOn() const;

private:
    int LaunchSeat() const;
    bool BodyHas(const int* b, int highestWord, const char* what) const;
    // The deal thread: deals the hands from the wall step by step and answers the deal.
    void DealAnimation();
    void DealStep(int chair, int count, int tailFrom);
    void StopDeal();
    void PaintWall(HDC hdc, CMahjongClientPlayer* p);
    // Every seat's stacks placed from the tile array into the wall (once the wall is built,
    // only the tiles still in it are placed again).
    void PlaceAllWalls();
    // The new hand's wall as the cartoon leaves it, at once: called before the first tile
    // leaves the wall, so that a cartoon still running never puts a taken tile back.
    void BuildWallNow();
    // The wall source of the cartoon steps: the tile array until the wall is built, then the
    // wall itself (tiles that left it stay gone).
    CMahJongTile** WallSource(int offset);
    void LayoutWall(CMahjongClientPlayer* p);
    BOOL SendToServer(const MessageHeader* message);

    std::thread m_DealThread;
    std::atomic<bool> m_bStopDeal;
    std::atomic<bool> m_bDealing;
    std::atomic<bool> m_bWallBuilt; // this hand's wall holds its tiles: the cartoon only moves them

    CMahJongClient(const CMahJongClient&) = delete;
    CMahJongClient& operator=(const CMahJongClient&) = delete;
};
