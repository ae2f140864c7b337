/*
 * Keeps the score table of a game and draws it with the winning hand of the selected row. AddRound
 * and AddScores make a label and pass the row to AddRow, which adds it to the running total, the
 * last entry of m_rows. That place is relied on by the header tips and by each insertion, and
 * Clear sets it up again. m_nFirst and m_nSelected are indexes into the same vector; scrolling,
 * clicking and adding rows change them and then have Render redraw the memory bitmap that OnPaint
 * copies.
 */
#include "windows/ScoreWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/text/Log.h"
#include "core/text/MbChar.h"
#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/WidgetSupport.h"
#include "windows/ToolTipObj.h"
#include "windows/WindowDrawing.h"

namespace
{

// The label and the four header cells take 115 + 4 * 91 = 479 pixels, inside the 490 of the
// selection bar.
const int kLabelW = 115;
const int kHeaderCellW = 91;
const int kBarW = 490;

// text is for the rows of the table, header for the line of names above them.
struct ScoreColours
{
    COLORREF text;
    COLORREF header;
};

ScoreColours ScoreColoursFor(DWORD skin)
{
    switch (skin)
    {
    case 0: return {0xFBC2F6, 0xFBC2F6};
    case 1: return {0xFEE4AB, 0xFEE4AB};
    case 2: return {0xABE6C0, 0xABE6C0};
    case 3: return {0x9AF0FF, 0x9AF0FF};
    default: return {0xFEE4AB, 0x9AF0FF};
    }
}

// "%d"-style resource format with one number, cut to the label's 15 bytes.
void FormatLabel(char* out, UINT id, int value)
{
    CString fmt;
    fmt.LoadString(id);
    if (fmt.IsEmpty())
        fmt = "%d";
    // Formatted with room to spare and then cut. The caller's buffer must hold 16 bytes, the last
    // one for the closing zero.
    char text[64];
    snprintf(text, sizeof(text), fmt, value);
    lstrcpynA(out, text, 16);
}

// A short name: 13 bytes or more become their first 9 bytes and "...".
CString ShortName(const CString& name)
{
    if (name.GetLength() < 13)
        return name;
    // A shortened name is 9 + 3 = 12 bytes, no longer than the longest name that is left alone.
    return CString(static_cast<const char*>(name), 9) + "...";
}

} // namespace

BEGIN_MESSAGE_MAP(CScoreWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_NCHITTEST()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_SKINSCROLL, OnScrollPos)
ON_MESSAGE(WM_SCORE_HEADER_TIP, OnHeaderTip)
ON_COMMAND(ID_SCORE_OK, OnOk)
END_MESSAGE_MAP()

CScoreWnd::CScoreWnd(CWnd* owner)
    : m_pOwner(owner), m_scroll(TRUE), m_hOldBmp(NULL), m_nFirst(0), m_nSelected(-1)
{
}

CScoreWnd::~CScoreWnd()
{
    // Done here so that OnDestroy of this class still runs; in the base destructor it would be too
    // late.
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CScoreWnd::CreateWnd()
{
    // Hidden and only provisionally 10 by 10: OnCreate gives it the size of the background
    // picture.
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "ScoreWnd", WS_POPUP, 0, 0, 10, 10,
                    m_pOwner ? m_pOwner->GetSafeHwnd() : NULL, NULL);
}

POINT CScoreWnd::TableOrigin() const
{
    CGameTheme* theme = FrameTheme();
    POINT p = {0, 0};
    if (theme)
        p = theme->m_sScore.m_ptList;
    return p;
}

int CScoreWnd::RowHeight() const
{
    CGameTheme* theme = FrameTheme();
    return theme ? theme->m_sScore.m_nRowHeigt : 0;
}

int CScoreWnd::MaxVisible() const
{
    CGameTheme* theme = FrameTheme();
    return theme ? theme->m_sScore.m_cnMaxRow : 0;
}

int CScoreWnd::UserCount() const
{
    IFrameServices* fs = GetFrameServices();
    // Kept within 0 to 4, because AddRow uses it to index the four scores of a row.
    return std::min(std::max(fs ? fs->GetUserCount() : 4, 0), 4);
}

int CScoreWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
    {
        g_Log.Log("【CScoreWnd::OnCreate】call CWnd::OnCreate() failed");
        return -1;
    }
    CGameTheme* theme = FrameTheme();
    SIZE bg = BitmapSize(theme ? theme->m_hScoreWnd : NULL);
    // Sized before it is centred, since centring depends on the size.
    MoveWindow(0, 0, bg.cx, bg.cy, FALSE);
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        CenterWindow(m_pOwner);
    CClientDC screen(NULL);
    if (!m_memDC.CreateCompatibleDC(&screen) ||
        !m_bmp.CreateCompatibleBitmap(&screen, bg.cx, bg.cy))
    {
        g_Log.Log("【CScoreWnd::OnCreate】CreateCompatibleBitmap(%d,%d) Error!", (int)bg.cx,
                  (int)bg.cy);
        return -1;
    }
    m_hOldBmp = m_memDC.SelectObject(static_cast<HGDIOBJ>(m_bmp.GetSafeHandle()));
    m_rows.reserve(9);
    // Puts the total row in place, so the table is not empty before the first hand.
    Clear();
    POINT o = TableOrigin();
    CRect bar(o.x + 475, o.y, o.x + 492, o.y + 113);
    if (!m_scroll.Create(this, bar, 1))
        return -1;
    // Stays hidden until UpdateScroll finds more rows than fit.
    m_scroll.ShowWindow(SW_HIDE);
    if (!m_btnOk.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, ID_SCORE_OK))
        return -1;
    // Each score column's header cell asks this window for its tip text.
    CToolTipObj* tip = GetFrameServices() ? GetFrameServices()->GetToolTip() : NULL;
    if (tip)
        for (int k = 0; k < 4; ++k)
        {
            CRect cell(o.x + kLabelW + kHeaderCellW * k, o.y - 16,
                       o.x + kLabelW + kHeaderCellW * (k + 1), o.y);
            // The tool's number k comes back as item->id in OnHeaderTip. The text is left empty
            // because it changes with the scores and is fetched on request. Cell 1 reaches from
            // o.x + 206 to o.x + 297.
            tip->AddRectTool(this, k, cell, "", this);
        }
    if (theme && theme->m_hOKBtn)
    {
        m_btnOk.SetBitmap(theme->m_hOKBtn, 4, 0, 250, NULL, NULL, 0);
        SIZE b = BitmapSize(theme->m_hOKBtn);
        // One of four states side by side gives the button's width; it is centred 2 pixels above
        // the bottom edge.
        m_btnOk.SetWindowPos(NULL, (bg.cx - b.cx / 4) / 2, bg.cy - b.cy - 2, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

void CScoreWnd::OnDestroy()
{
    if (m_hOldBmp != NULL)
    {
        // The bitmap must leave the DC before it can be deleted, so the DC's first one goes back
        // in.
        m_memDC.SelectObject(m_hOldBmp);
        m_hOldBmp = NULL;
    }
    m_memDC.DeleteDC();
    m_bmp.DeleteObject();
    CWnd::OnDestroy();
}

void CScoreWnd::Clear()
{
    m_nFirst = 0;
    // The rows a selection pointed at are gone.
    m_nSelected = -1;
    m_rows.clear();
    ScoreRow total;
    // The zeroed win record has no points, so selecting the total row draws no hand.
    memset(&total, 0, sizeof(total));
    FormatLabel(total.label, IDS_SCORE_TOTAL, 0);
    m_rows.push_back(total);
}

void CScoreWnd::AddRow(const char* label, const int scores[4], const WinInfo* win)
{
    // Makes sure that there is a total row, without which back() below would be undefined.
    if (m_rows.empty())
        Clear();
    ScoreRow row;
    memset(&row, 0, sizeof(row));
    lstrcpynA(row.label, label, sizeof(row.label));
    IFrameServices* fs = GetFrameServices();
    if (win != NULL)
    {
        row.win = *win;
        // The wild tile is stored with the row, so the hand can be drawn later whatever the wild
        // tile is by then.
        row.wild = fs ? static_cast<uint32_t>(fs->GetWildTile()) : 0;
    }
    // This reference is good only until the insert below, which may move the vector's storage, so
    // the total must be finished first.
    ScoreRow& total = m_rows.back();
    for (int i = 0; i < UserCount(); ++i)
    {
        // Missing scores count as 0, and chairs beyond the user count keep the 0 from memset. A
        // total of 5, -5, 0, 0 and a row of 3, 1, -4, 0 give 8, -4, -4, 0.
        row.scores[i] = scores ? scores[i] : 0;
        total.scores[i] += row.scores[i];
    }
    // Inserted before the last entry, so the total stays at the end.
    m_rows.insert(m_rows.end() - 1, row);
    UpdateScroll();
    // A hidden window is not redrawn here, because Show renders it before it appears.
    if (m_hWnd && IsWindowVisible())
    {
        Render();
        Invalidate(FALSE);
    }
}

void CScoreWnd::AddRound(int round, const int scores[4], const WinInfo* win)
{
    char label[16];
    // With a winning hand round 3 is labelled with the number 4. Without one the number stays 3,
    // and the second format is used for every number but 1.
    if (win != NULL)
        FormatLabel(label, IDS_SCORE_ROUND, round + 1);
    else
        FormatLabel(label, round == 1 ? IDS_SCORE_ROUND : IDS_SCORE_ROUNDS, round);
    AddRow(label, scores, win);
}

void CScoreWnd::AddScores(int round, const int scores[4], BOOL nextRound)
{
    char label[16];
    // The same numbering as in AddRound, but the caller's flag decides instead of a winning hand,
    // and the row keeps no hand.
    if (nextRound)
        FormatLabel(label, IDS_SCORE_ROUND, round + 1);
    else
        FormatLabel(label, round == 1 ? IDS_SCORE_ROUND : IDS_SCORE_ROUNDS, round);
    AddRow(label, scores, NULL);
}

void CScoreWnd::UpdateScroll()
{
    // With 10 rows, room for 6 and the view at row 0, 10 - 0 is more than 6, so the view moves to
    // row 4 and ends with the total. The total counts as a row.
    const int n = static_cast<int>(m_rows.size());
    const int m = MaxVisible();
    // The last rows stay in view.
    if (n - m_nFirst > m)
        m_nFirst = n - m;
    if (m_scroll.GetSafeHwnd() == NULL)
        return;
    if (n > m)
    {
        m_scroll.SetScrollSize(m, n);
        m_scroll.SetPos(m_nFirst, m_scroll.IsWindowVisible());
        m_scroll.ShowWindow(SW_SHOW);
    }
    else
        m_scroll.ShowWindow(SW_HIDE);
}

void CScoreWnd::Show()
{
    // Does nothing if the table is already open, so a repeated call does not move the window or
    // the view.
    if (m_hWnd == NULL || m_pOwner == NULL || !m_pOwner->IsWindowVisible() || IsWindowVisible())
        return;
    m_tiles.clear();
    // Opened again, the table shows its last two rows; when every row fits, it shows them all
    // (the bar is hidden then, and rows above the last two would be out of reach).
    const int n = static_cast<int>(m_rows.size());
    // The last two rows are the newest hand and the total: with 10 rows and room for 6 the view
    // starts at row 8.
    if (n > 0)
        m_nFirst = n > MaxVisible() ? n - 2 : 0;
    Render();
    CenterWindow(m_pOwner);
    if (m_scroll.GetSafeHwnd())
        m_scroll.Redraw();
    ShowWindow(SW_SHOW);
}

void CScoreWnd::ApplyTheme(CGameTheme* theme)
{
    // Lets Render take the window's shape from the new picture.
    m_shape.Reset();
    if (theme && theme->m_hOKBtn && m_btnOk.GetSafeHwnd())
        m_btnOk.SetBitmap(theme->m_hOKBtn, 4, 0, 250, NULL, NULL, 0);
    // The bar draws from the new skin's picture.
    if (theme && m_scroll.GetSafeHwnd())
        m_scroll.Redraw();
    if (m_hWnd)
    {
        Render();
        Invalidate(FALSE);
    }
}

CString CScoreWnd::HeaderTip(int k) const
{
    if (k < 0 || k > 3 || m_rows.empty())
        return CString();
    IFrameServices* fs = GetFrameServices();
    CString name = fs ? fs->GetPlayerName(k, TRUE) : CString();
    CString fmt;
    // The format must take a string and then an int, in the order of the arguments below.
    fmt.LoadString(IDS_SCORE_HEADER_TIP);
    if (fmt.IsEmpty())
        fmt = "%s: %d";
    char text[128];
    // The cast is needed because a CString object must not be passed through variable arguments.
    // The score comes from the last row, the total.
    snprintf(text, sizeof(text), fmt, static_cast<const char*>(name), m_rows.back().scores[k]);
    return CString(text);
}

LRESULT CScoreWnd::OnHeaderTip(WPARAM, LPARAM lParam)
{
    // lParam names the tooltip's copy of the tool only while our own tooltip asks for it;
    // the same number posted by another process is no pointer of ours and is dropped.
    ToolTipItem* item = CToolTipObj::AskedItem(lParam);
    if (!item)
    {
        g_Log.Log("【CScoreWnd::OnHeaderTip】a text request that no tooltip of ours sent: dropped");
        return 0;
    }
    // item->id is the column number that OnCreate gave the tool.
    item->text = static_cast<const char*>(HeaderTip(item->id));
    return 1;
}

void CScoreWnd::Render()
{
    if (m_memDC.GetSafeHdc() == NULL)
        return;
    CGameTheme* theme = FrameTheme();
    HDC dc = m_memDC.GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    DrawThemeBitmap(theme, dc, theme ? theme->m_hScoreWnd : NULL, 0, 0);
    if (theme && theme->m_hScoreWnd)
        m_shape.Apply(m_hWnd, theme->m_hScoreWnd, 20, 0xFF00FF);
    HGDIOBJ oldFont = theme && theme->m_hFont ? ::SelectObject(dc, theme->m_hFont) : NULL;
    ::SetBkMode(dc, TRANSPARENT);

    ScoreColours colours = ScoreColoursFor(FrameSkinBack());
    POINT o = TableOrigin();
    int rowH = RowHeight();
    int colW = theme ? theme->m_sScore.m_nColWidth : 0;
    int n = static_cast<int>(m_rows.size());
    int m = MaxVisible();
    // Brings the first row into the table even if m_nFirst lies outside it, so the indexes below
    // stay valid.
    int first = std::min(std::max(m_nFirst, 0), std::max(n - 1, 0));
    // Near the end fewer rows remain than fit: 10 rows from row 8 on give 2, even with room for 6.
    int visible = std::min(n - first, m);
    char text[32];
    for (int r = 0; r < visible; ++r)
    {
        int index = first + r;
        const ScoreRow& row = m_rows[index];
        int y = o.y + r * rowH;
        // Filled before the text is drawn, because the text is transparent and would be covered.
        if (index == m_nSelected)
            FillSolid(dc, o.x, y, kBarW, rowH,
                      SkinSchemeSelectionColour(static_cast<int>(FrameSkinBack())));
        COLORREF colour = colours.text;
        // Highlights the lowest row in view, which is the total whenever the view reaches the end
        // of the table.
        if (r == visible - 1)
            colour = FrameSkinBack() == 3 ? 0x2880E5 : 0x00D8FF;
        DrawCell(dc, row.label, o.x, y, kLabelW, rowH, colour, DT_CENTER);
        for (int i = 0; i < 4; ++i)
        {
            snprintf(text, sizeof(text), "%d", row.scores[i]);
            DrawCell(dc, text, o.x + kLabelW + i * colW, y, colW, rowH, colour, DT_CENTER);
        }
    }
    // The header line.
    IFrameServices* fs = GetFrameServices();
    // The header stands one row and 5 pixels above the list: with rows of 18 pixels it starts 23
    // above.
    int hy = o.y - rowH - 5;
    DrawCell(dc, "盘数", o.x, hy, kLabelW, rowH, colours.header, DT_CENTER);
    for (int k = 0; k < UserCount(); ++k)
    {
        CString name = fs ? ShortName(fs->GetPlayerName(k, FALSE)) : CString();
        DrawCell(dc, name, o.x + kLabelW + kHeaderCellW * k, hy, kHeaderCellW, rowH, colours.header,
                 DT_CENTER);
    }
    // The selected row's winning hand (whether or not its row is scrolled into view), or the
    // placeholder without a selection.
    m_tiles.clear();
    // Three cases follow: a row with a hand draws its tiles, a row without points leaves the place
    // empty, and no selection shows the placeholder.
    const bool selected = m_nSelected >= 0 && m_nSelected < static_cast<int>(m_rows.size());
    if (selected && theme && m_rows[m_nSelected].win.nPoints != 0)
    {
        // A copy, because its kind may be changed for the layout while the stored row must keep
        // its own.
        WinInfo win = m_rows[m_nSelected].win;
        if (win.nKind != 0 && win.nKind != 8)
            win.nKind = WIN_SEVEN_PAIRS; // every other kind: the 14 single stones
        const SIZE body = BitmapSize(theme->m_hResultTileBody);
        m_tiles = LayOutWinningHand(win, client.Width(), theme->m_sScore.m_ptTile.y, body.cx / 2,
                                    body.cy, theme->m_sTileSize[19].edge,
                                    static_cast<int>(m_rows[m_nSelected].wild));
        for (const TilePlace& t : m_tiles)
            DrawSmallTile(dc, t);
    }
    else if (!selected && theme && theme->m_hScoreDefault)
    {
        DrawThemeBitmapKeyed(dc, theme->m_hScoreDefault, theme->m_sScore.m_ptDefault.x,
                             theme->m_sScore.m_ptDefault.y);
    }
    if (oldFont)
        ::SelectObject(dc, oldFont);
}

void CScoreWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (m_scroll.GetSafeHwnd() && m_scroll.IsWindowVisible())
    {
        // The window is created without WS_CLIPCHILDREN, so the copy below would paint over the
        // scroll bar. Its rectangle comes in screen coordinates and is converted before it is cut
        // out. A hidden bar is not cut out, as its place would stay unpainted.
        CRect c;
        m_scroll.GetWindowRect(&c);
        ScreenToClient(&c);
        dc.ExcludeClipRect(&c);
    }
    // The button by its shape: its cut corners show this window's panel.
    if (m_btnOk.GetSafeHwnd())
        m_btnOk.ExcludeFromClip(&dc);
    if (m_memDC.GetSafeHdc())
        dc.BitBlt(0, 0, rc.Width(), rc.Height(), &m_memDC, 0, 0, SRCCOPY);
}

LRESULT CScoreWnd::OnNcHitTest(CPoint point)
{
    // The point arrives in screen coordinates, while the table's place is measured from the client
    // area.
    CPoint p = point;
    ScreenToClient(&p);
    POINT o = TableOrigin();
    // The list and one row's height above it count as client area, so clicks there reach
    // OnLButtonDown; the rest of the window is for dragging.
    if (p.x >= o.x && p.x < o.x + kBarW && p.y >= o.y - RowHeight() && p.y < o.y + 106)
        return HTCLIENT;
    return HTCAPTION;
}

void CScoreWnd::OnLButtonDown(UINT, CPoint point)
{
    POINT o = TableOrigin();
    int barLeft = o.x + 475;
    // Points above the list must be dropped before the division, which rounds towards zero: -5 /
    // 18 is 0 and would select the first row. The scroll bar's strip is left out too.
    if (point.x < o.x || point.x >= barLeft || point.y < o.y)
        return;
    // With rows of 18 pixels a click 40 below the top gives 40 / 18 = 2; with the view at row 3
    // that selects row 5.
    int r = (point.y - o.y) / RowHeight();
    if (r >= MaxVisible())
        return;
    int index = r + m_nFirst;
    // Empty space below the last row changes nothing, and a second click on the selected row does
    // not deselect it.
    if (index >= static_cast<int>(m_rows.size()) || index == m_nSelected)
        return;
    m_nSelected = index;
    Render();
    Invalidate(FALSE);
}

LRESULT CScoreWnd::OnScrollPos(WPARAM wParam, LPARAM)
{
    // The scroll bar sends the new first row, which Render limits to the table before using it.
    m_nFirst = static_cast<int>(wParam);
    Render();
    Invalidate(FALSE);
    return 0;
}

void CScoreWnd::OnOk()
{
    // Only hides the window: the rows and the selection are kept for the next Show.
    ShowWindow(SW_HIDE);
}
