// CScoreWnd: the popup table of the scores of the hands played at this table: one row per
// hand, a totals row at the bottom, the players' names above, a skinned scroll bar when there
// are more rows than fit, and the winning hand of the selected row in small tiles.
//
// Rows come from the frame's handlers (server data): labels are cut to 15 bytes, scores are
// taken for the chairs below the user count only, records are laid out with clamped counts.
// Show lists every hand when they fit, else the last two rows with the scroll bar to the
// earlier ones; the tiles shown are those of the selected row. GUI thread only.
#pragma once

#include <stdint.h>

#include <vector>

#include "afxwin.h"
#include "rules/JudgeRecords.h"
#include "windows/SmallTiles.h"
#include "windows/WindowDrawing.h"
#include "windows/skin/SkinButton.h"
#include "windows/skin/SkinScrollBar.h"

class CGameTheme;

#pragma pack(push, 4)
struct ScoreRow
{
    char label[16];
    int32_t scores[4];
    WinInfo win; // all zero without a record
    uint32_t wild;
};
#pragma pack(pop)
static_assert(sizeof(ScoreRow) == 812, "ScoreRow is 812 bytes");

const UINT ID_SCORE_OK = 137;
const UINT WM_SCORE_HEADER_TIP = WM_USER + 34; // the tooltip's text request

class CScoreWnd : public CWnd
{
public:
    explicit CScoreWnd(CWnd* owner);
    ~CScoreWnd() override;

    BOOL CreateWnd(); // hidden popup "ScoreWnd"

    void AddRound(int round, const int scores[4], const WinInfo* win);
    void AddScores(int round, const int scores[4], BOOL nextRound);
    void Clear();
    void Show();
    void ApplyTheme(CGameTheme* theme);
    // The text of header cell k's tip: the player's full name and total.
    CString HeaderTip(int k) const;

    // ---- read by tests ----
    const std::vector<ScoreRow>& Rows() const { return m_rows; }
    int GetFirstVisible() const { return m_nFirst; }
    int GetSelected() const { return m_nSelected; }
    int MaxVisible() const;
    CSkinScrollBar& ScrollBar() { return m_scroll; }
    const std::vector<TilePlace>& GetTiles() const { return m_tiles; }
    // The table's place (left, top) and its row height.
    POINT TableOrigin() const;
    int RowHeight() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHeaderTip(WPARAM wParam, LPARAM lParam);
    afx_msg void OnOk();
    DECLARE_MESSAGE_MAP()

private:
    void AddRow(const char* label, const int scores[4], const WinInfo* win);
    void UpdateScroll();
    void Render();
    int UserCount() const;

    CWnd* m_pOwner;
    CSkinButton m_btnOk;
    CWindowShape m_shape; // set from the background picture once per picture and size
    CSkinScrollBar m_scroll;
    CDC m_memDC;
    CBitmap m_bmp;
    HGDIOBJ
        m_hOldBmp; // the memory DC's first bitmap (a handle: SelectObject's wrapper is a temporary)
    std::vector<ScoreRow> m_rows;
    int m_nFirst;
    int m_nSelected;
    std::vector<TilePlace> m_tiles;
};
