// CResultWnd: the popup that shows the end of a hand: the winner's hand in small tiles, how
// it was won, the players' outcomes and scores, the scoring items with their points and the
// total, an advertisement and a 30-second countdown with a start button. The countdown's end
// or the button posts the ready command 169 to the owner (the table frame), once.
//
// The result message (0xB008) is untrusted: a short one is kept at its real length and
// zero-filled to the full record; the winner's counts are clamped (groups 0-6, singles 0-14,
// exposed groups at most the groups, at most 26 tiles); chairs are read only below the user
// count (at most 4). "No winner" with no chair holding points shows a draw.
//
// Drawn into a memory DC that is rendered again on every change and copied on WM_PAINT;
// dragged from any point. GUI thread, apart from the advertising thread, which only calls the
// advertising host (that queues the call for the GUI thread).
#pragma once

#include <stdint.h>

#include <vector>

#include "afxwin.h"
#include "rules/JudgeRecords.h"
#include "table/ResultInfo.h"
#include "windows/HMAdCtrl.h"
#include "windows/SmallTiles.h"
#include "windows/WindowDrawing.h"
#include "windows/skin/SkinButton.h"

class CGameTheme;

// The result message as the window keeps it: 911 dwords from the message id on.
const size_t RESULT_INFO_SIZE = sizeof(ResultInfo);
const int RESULT_INFO_DWORDS = sizeof(ResultInfo) / 4;
const UINT ID_RESULT_START = 111;
const UINT ID_FRAME_READY = 169;
const UINT WM_RESULT_SOCKET_RELAY = WM_USER + 301;

// Sees, on the advertising thread and before the control is called, the page that thread
// passes to it (tests); NULL: none. Returns the previous one.
typedef void (*ResultAdHook)(const char* page);
ResultAdHook SetResultAdHook(ResultAdHook hook);

class CResultWnd : public CWnd
{
public:
    explicit CResultWnd(CWnd* owner);
    ~CResultWnd() override;

    // Creates the hidden popup ("ResultWnd").
    BOOL CreateWnd();

    // message NULL hides the window; length: the bytes received (header and body). Returns 0.
    int ShowResult(const void* message, size_t length);
    // Keeps the advertising record 0x205 (at most 4132 bytes) and requests the advertisement
    // when the window is visible (or for the first record while playing).
    void SetAdInfo(const void* message, size_t length);
    void ApplyTheme(CGameTheme* theme);
    int UpdateScores(const void*) { return 0; }

    // ---- what it shows (read by tests) ----
    int GetCountdown() const { return m_nCountdown; }
    BOOL IsCounting() const { return m_bTimer; }
    int GetWinner() const { return m_nWinner; } // -1 for a draw
    const std::vector<FanItem>& GetFans() const { return m_fans; }
    const std::vector<TilePlace>& GetTiles() const { return m_tiles; }
    const TilePlace& GetWinningTile() const { return m_winTile; }
    long long GetTotal() const { return m_nTotal; }
    int32_t InfoDword(int i) const;
    CString FanName(int id) const;

    afx_msg void OnStartButton();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg LRESULT OnSocketRelay(WPARAM wParam, LPARAM lParam);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

private:
    void Render();
    void LayOut();
    void ShowAd();
    // (Re)makes the memory bitmap in the background picture's size and places the start button.
    BOOL BuildSurface();
    SIZE BackgroundSize() const;
    BOOL IsSmall() const;
    const WinInfo* WinnerInfo() const;
    int UserCount() const;

    CWnd* m_pOwner;
    CDC m_memDC;
    CBitmap m_bmp;
    HGDIOBJ m_hOldBmp; // the memory DC's first bitmap (a handle: SelectObject's wrapper is a temporary)
    SIZE m_surface; // the memory bitmap's size
    CSkinButton m_btnStart;
    CWindowShape m_shape; // set from the background picture once per picture and size
    ResultInfo m_info;
    int m_nCountdown;
    BOOL m_bTimer;
    std::vector<FanItem> m_fans;
    BYTE m_ad[AD_RECORD_MAX];
    size_t m_nAdSize;
    BOOL m_bFirstAdShown;
    std::vector<TilePlace> m_tiles;
    TilePlace m_winTile;
    int m_nWinner;
    long long m_nTotal;
    // Whether the window is meant to be on the screen: set by every show and hide of its own
    // (the frame's too), and not by the system hiding it with its minimised owner. A restored
    // owner brings it back only while it is still meant to show: hidden meanwhile (a hide
    // finds it already off the screen and changes nothing the system sees), it stays hidden.
    BOOL m_bMeantShown;
    BOOL m_bFollowingOwner; // while the system hides or shows it with its owner
    CHMAdCtrl m_adCtrl;
};
