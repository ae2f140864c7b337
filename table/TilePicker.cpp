/*
 * Turns a click on a picture of tile faces into a tile code and hands it to the owner. Show
 * derives the cell grid from the theme image and sizes the window by it; painting and hit testing
 * then use that same grid, so Show has to run before either. A pick, a cancel or a right click
 * posts one result and hides the window rather than destroying it.
 */
#include "table/TilePicker.h"

#include <objidl.h>
#include <gdiplus.h>

#include <string.h>

#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"

TilePickerGrid TilePickerGrid::For(int w, int h)
{
    TilePickerGrid g;
    memset(&g, 0, sizeof g);
    // Nine columns have eight one-pixel gaps between them, five rows have four: a 368 x 254 image
    // gives cells of 40 x 50.
    g.cw = (w - 8) / 9;
    g.ch = (h - 4) / 5;
    g.suits = {0, 0, w, 3 * g.ch + 2};
    g.honours = {0, 3 * g.ch + 2, 7 * g.cw + 6, 4 * g.ch + 2};
    return g;
}

int TilePickerGrid::CodeAt(int x, int y) const
{
    if (cw <= 0 || ch <= 0)
        return 255;
    if (x >= suits.left && x < suits.right && y >= suits.top && y < suits.bottom)
    {
        const int kind = y / (ch + 1), rank = x / (cw + 1);
        if (kind > 2 || rank > 8)
            return 255;
        // The low four bits of a code are zero, so 255 can never be a real one. With 40 x 50
        // cells, (85, 60) is kind 1, rank 2: (16 + 2) * 16 = 288.
        return (kind * 16 + rank) * 16;
    }
    if (x >= honours.left && x < honours.right && y >= honours.top && y < honours.bottom)
    {
        const int c = x / (cw + 1);
        if (c > 6)
            return 255;
        return c < 4 ? (3 * 16 + c) * 16 : (4 * 16 + c - 4) * 16;
    }
    return 255;
}

BEGIN_MESSAGE_MAP(CTilePickerDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CTilePickerDlg::CTilePickerDlg(CActionObject* owner, CWnd* parent)
    : CDialog(IDD_TILE_PICKER, parent), m_pOwner(owner), m_nResult(255)
{
    memset(&m_grid, 0, sizeof m_grid);
}

void CTilePickerDlg::Show(int showCommand, int x, int y)
{
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = frame ? frame->GetTheme() : NULL;
    Gdiplus::Bitmap* image = theme ? theme->m_pSelectMutil : NULL;
    const int w = ImageWidth(image), h = ImageHeight(image);
    m_grid = TilePickerGrid::For(w, h);
    if (m_hWnd)
    {
        ::SetWindowPos(m_hWnd, NULL, x - w / 2, y, w, h - m_grid.ch - 1,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(m_hWnd, showCommand);
    }
}

void CTilePickerDlg::Finish(int code)
{
    m_nResult = code;
    if (m_pOwner)
        m_pOwner->PostResult(&m_nResult);
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

void CTilePickerDlg::OnCancel()
{
    Finish(255);
}

void CTilePickerDlg::OnPaint()
{
    // Constructed before the early return because it validates the window; otherwise WM_PAINT
    // would keep coming while there is no picture.
    CPaintDC dc(this);
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = frame ? frame->GetTheme() : NULL;
    if (!theme || !theme->m_pSelectMutil)
        return;
    Gdiplus::Graphics g(dc.m_hDC);
    DrawImagePart(&g, theme->m_pSelectMutil, 0, 0, 0, 0, 9 * m_grid.cw + 8, 4 * m_grid.ch + 3);
}

void CTilePickerDlg::OnLButtonDown(UINT flags, CPoint point)
{
    m_nResult = m_grid.CodeAt(point.x, point.y);
    if (m_pOwner)
        m_pOwner->PostResult(&m_nResult);
    CDialog::OnLButtonDown(flags, point);
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

void CTilePickerDlg::OnRButtonDown(UINT, CPoint)
{
    Finish(255);
}
