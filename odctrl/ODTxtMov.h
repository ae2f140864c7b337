// CODTxtMov: the library's text part. A block of rows made of cells (plain text or links with
// tips and colours), aligned in a rectangle; rows can scroll sideways and the block up or down,
// wrapping seamlessly. The owner window gives it a rectangle, forwards its timer ticks and asks
// which cell is under the mouse. Without an owner timer a worker thread posts the ticks to the
// owner's GUI thread; it is stopped with an event and joined. Theme section "ODTxtMov".
#pragma once
#include "afxwin.h"

#include <vector>

struct ODTxtMovCell
{
    CString text, href, tip;
    COLORREF color, hotColor, visitedColor; // -1: the part's colours
    const LOGFONT* font;                    // null: the part's font
    int pos;
    UINT32 state; // 1 plain, 2 link, 0x10 under the mouse, 0x20 visited
};

struct ODTxtMovRow
{
    int pos;
    float movingPos;
    int maxOffset;
    int align;
};

class CODTxtMov
{
public:
    CODTxtMov();
    CODTxtMov(CWnd* owner, UINT timerId, int invalidateMode);
    virtual ~CODTxtMov();

    static void LoadDefaults();
    static COLORREF s_colors[5];

    virtual void ApplyTheme();
    virtual void Tick();
    virtual BOOL StartTimer(BOOL start);
    virtual void Draw(CDC* dc, const RECT* rect);
    virtual void Invalidate(const RECT* rect, BOOL erase);
    virtual void Update();

    void SetOwner(CWnd* owner, UINT timerId, int invalidateMode);
    void SetText(const char* text);
    void AddText(const char* text);
    void SetMarkup(const char* text);
    void GetText(CString& out) const;
    void GetMarkup(CString& out) const;
    int AddRow(int pos, int align, float movingPos, int maxOffset);
    void AddCell(int row, const char* text, const char* href, const char* tip, int pos,
                 COLORREF color, COLORREF hotColor, COLORREF visitedColor, const LOGFONT* font);
    BOOL SetCell(int row, int cell, const ODTxtMovCell& data);
    BOOL GetCell(int row, int cell, ODTxtMovCell* out) const;
    BOOL SetRowAttributes(int row, const ODTxtMovRow& attr);
    BOOL GetRowAttributes(int row, ODTxtMovRow* out) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetCellCount(int row) const;
    COLORREF SetColor(COLORREF color, int index);
    COLORREF GetColor(int index) const;
    void SetFont(const LOGFONT* lf)
    {
        if (lf)
            m_lf = *lf;
    }
    void GetFont(LOGFONT* out) const { *out = m_lf; }
    void SetAlign(int align);
    int SetVAlign(int v);
    int SetVGap(int v);
    float SetVSpeed(float v);
    int SetRowSpacing(int v);
    BOOL SetUseOwnerTimer(BOOL v);
    int GetVAlign() const { return m_nVAlign; }
    int GetVGap() const { return m_nVGap; }
    float GetVSpeed() const { return m_fVSpeed; }
    int GetRowSpacing() const { return m_nRowSpacing; }
    BOOL GetUseOwnerTimer() const { return m_bOwnerTimer; }
    int SetInterval(int ms);
    int GetInterval() const { return m_nInterval; }
    BOOL SetRunning(BOOL run);
    BOOL IsRunning() const { return m_bRunning; }
    void ResetOffsets();
    void HitTest(BOOL track, POINT pt);
    BOOL GetHotString(CString& out, int kind) const;
    void MarkVisited();
    void GetExtent(SIZE* out, CDC* dc);
    float GetRowOffset(int row) const;
    float GetVOffset() const { return m_fVOffset; }
    POINT GetHotCell() const { return m_ptHot; }
    // One movement step (the owner's timer tick).
    void Step();

protected:
    struct Row
    {
        ODTxtMovRow attr;
        std::vector<ODTxtMovCell> cells;
    };
    void Init();
    void ParseMarkup(const char* text);
    void AddPlainLines(const char* text, BOOL links);
    void Layout(CDC* dc);
    void DrawBlock(CDC* dc, const RECT& r, int x, int y);
    void DrawRow(CDC* dc, const RECT& r, int index, int x, int y);
    void DrawRowCopy(CDC* dc, const RECT& r, int index, int x, int y);
    COLORREF CellColor(const ODTxtMovCell& c) const;
    static DWORD WINAPI WorkerProc(LPVOID param);

    COLORREF m_colors[5];
    BOOL m_bOwnColor[5];
    LOGFONT m_lf;
    int m_nRowSpacing, m_nAlign, m_nVAlign, m_nVGap;
    float m_fVSpeed;
    int m_nInterval;
    CWnd* m_pOwner;
    BOOL m_bOwnerTimer;
    int m_nInvalidate;
    UINT m_nTimerId;
    POINT m_ptHot;
    BOOL m_bTrack;
    POINT m_ptMouse;
    BOOL m_bRunning;
    RECT m_rcLast;
    std::vector<int> m_rowWidth, m_rowHeight;
    std::vector<float> m_rowOffset;
    int m_nTotalHeight;
    float m_fVOffset;
    std::vector<Row> m_rows;
    HANDLE m_hThread;
    HANDLE m_hStop;
};
