// theme_preview OUT.bmp [WIDTH HEIGHT]
//
// Loads the theme from the working folder (the program's folder holds the generated one) and
// draws the table as the table view lays it out: background panes and felt, walls, the four
// hands with the local one face up, discards, melds, the round-wind panel, the clock and the
// buttons. The tile drawing follows the client tile's rules: the body blended through its
// mask, the face cell of the view's face sheet at (x + 2, y + 2 + face offset).
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <stdio.h>
#include <stdlib.h>

#include "core/image/DibHelpers.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"

using namespace Gdiplus;

namespace
{
CGameTheme g_theme;

struct Face
{
    int kind; // 0 characters, 1 bamboo, 2 dots, 3 winds, 4 dragons, 5 flowers, 6 seasons; -1 back
    int rank;
};

void FaceCell(const Face& f, int* col, int* row)
{
    if (f.kind < 0)
        *col = 8, *row = 4;
    else if (f.kind <= 3)
        *col = f.rank, *row = f.kind;
    else if (f.kind == 4)
        *col = f.rank + 4, *row = 3;
    else if (f.kind == 5)
        *col = f.rank, *row = 4;
    else
        *col = f.rank + 4, *row = 4;
}

void DrawTile(HDC hdc, Graphics& g, int view, int x, int y, const Face* face)
{
    CGameTheme& t = g_theme;
    HBITMAP body = t.m_hTileBody[view];
    int cx = t.m_sTileSize[view].cx, cy = t.m_sTileSize[view].cy;
    if (body)
        BlendBitmap(hdc, x, y, cx, cy, body, 0, 0, body, cx, 0);
    Bitmap* sheet = t.m_pTileFace[view];
    if (!face || !sheet)
        return;
    int cw = t.m_sFaceCell[view].cx, ch = t.m_sFaceCell[view].cy, col, row;
    FaceCell(*face, &col, &row);
    int dy = (view == 16 || view == 18) ? 1 : 2;
    int yo = view == 3 ? t.m_nFaceOffsetY : 0;
    g.DrawImage(sheet, Rect(x + 2, y + dy + yo, cw, ch), col * (cw + 1), row * (ch + 1), cw, ch,
                UnitPixel);
}

void DrawImage(Graphics& g, Bitmap* image, int x, int y)
{
    if (image && image->GetWidth())
        g.DrawImage(image, x, y, image->GetWidth(), image->GetHeight());
}

void DrawFrame0(Graphics& g, Bitmap* strip, int frames, int x, int y)
{
    if (!strip || !strip->GetWidth())
        return;
    int w = strip->GetWidth() / frames, h = strip->GetHeight();
    g.DrawImage(strip, Rect(x, y, w, h), 0, 0, w, h, UnitPixel);
}

void PaintBackground(HDC hdc, Graphics& g, int W, int H)
{
    CGameTheme& t = g_theme;
    BITMAP bm[9];
    for (int i = 0; i < 9; ++i)
        GetObject(t.m_hGamePane[i], sizeof(bm[i]), &bm[i]);
    auto w = [&](int i) { return (int)bm[i].bmWidth; };
    auto h = [&](int i) { return (int)bm[i].bmHeight; };
    t.BltBitmap(hdc, 0, 0, w(0), h(0), t.m_hGamePane[0], 0, 0, SRCCOPY);
    t.BltBitmap(hdc, 0, H - h(1), w(1), h(1), t.m_hGamePane[1], 0, 0, SRCCOPY);
    t.BltBitmap(hdc, W - w(3), 0, w(3), h(3), t.m_hGamePane[3], 0, 0, SRCCOPY);
    t.BltBitmap(hdc, W - w(2), H - h(2), w(2), h(2), t.m_hGamePane[2], 0, 0, SRCCOPY);
    RECT fills[5] = {{0, h(0), w(4), H - h(1)},
                     {w(0), 0, W - w(3), h(5)},
                     {w(1), H - h(6), W - w(2), H},
                     {W - w(7), h(5), W, H - h(2)},
                     {w(4), h(5), W - w(7), H - h(6)}};
    int panes[5] = {4, 5, 6, 7, 8};
    for (int k = 0; k < 5; ++k)
    {
        HBRUSH brush = CreatePatternBrush(t.m_hGamePane[panes[k]]);
        SetBrushOrgEx(hdc, fills[k].left, fills[k].top, NULL);
        FillRect(hdc, &fills[k], brush);
        DeleteObject(brush);
    }
    RECT felt = fills[4];
    int fw = felt.right - felt.left, fh = felt.bottom - felt.top;
    if (t.m_pSecond)
        g.DrawImage(t.m_pSecond, Rect(felt.left, felt.top, fw, fh));
    if (t.m_pMeiHua)
        DrawImage(g, t.m_pMeiHua, fw - t.m_pMeiHua->GetWidth(), fh - t.m_pMeiHua->GetHeight());
    if (t.m_pLeaf)
        DrawImage(g, t.m_pLeaf, 0, H - t.m_pLeaf->GetHeight() - 103);
    if (t.m_pSquare)
        DrawImage(g, t.m_pSquare, W - t.m_pSquare->GetWidth() - 2,
                  H - t.m_pSquare->GetHeight() - 2);
    if (t.m_pMeiHuaUp)
        DrawImage(g, t.m_pMeiHuaUp, W - t.m_pMeiHuaUp->GetWidth(), 26);
    DrawImage(g, t.m_pMajongLogo[0], 0, 26);
    if (t.m_pBackDivide)
    {
        TextureBrush brush(t.m_pBackDivide);
        brush.TranslateTransform((REAL)w(4), (REAL)(H - h(6) - 100));
        g.FillRectangle(&brush, w(4), H - h(6) - 100, fw, (int)t.m_pBackDivide->GetHeight());
    }
    for (int k = 0; k < 3; ++k)
    {
        const RECT& r = t.m_rcMainButton[k + 1];
        DrawImage(g, t.m_pCtrlButBack, r.left - 10, r.top - 10);
        DrawFrame0(g, t.m_pMainButton[k], k == 2 ? 10 : 5, r.left, r.top);
    }
    // Title line.
    SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(hdc, t.m_hFont);
    SetTextColor(hdc, RGB(205, 154, 203));
    RECT title = {113, 0, 496, 24};
    DrawTextA(hdc, "PEXA 麻将  第 1 桌  玩家：东家", -1, &title, DT_SINGLELINE | DT_VCENTER);
    SelectObject(hdc, oldFont);
}

// A dealt table: each seat's wall, hand, discards and melds.
void PaintTiles(HDC hdc, Graphics& g)
{
    CGameTheme& t = g_theme;
    // Walls: 18 stacks of two, some taken from the bottom and left walls.
    for (int v = 0; v < 4; ++v)
    {
        int view = 12 + v;
        const RECT& wall = t.m_rcWall[v];
        const TileSize& s = t.m_sTileSize[view];
        int taken = v == 3 ? 7 : (v == 0 ? 3 : 0);
        for (int k = 0; k < 18; ++k)
        {
            int i = (v == 1 || v == 2) ? k : 17 - k;
            if ((v == 3 || v == 0) && k < taken)
                continue;
            for (int upper = 0; upper < 2; ++upper)
            {
                int x = wall.left, y = wall.top;
                if (v == 0 || v == 2)
                    y += i * (t.m_sTileSize[12].cy - t.m_sTileSize[12].edge);
                else
                    x += i * t.m_sTileSize[15].cx;
                if (upper)
                    y -= (v == 0 || v == 2) ? t.m_sTileSize[12].edge : t.m_sTileSize[15].edge;
                (void)s;
                DrawTile(hdc, g, view, x, y, NULL);
            }
        }
    }
    const int N = 14;
    // The opponents' hands: 13 standing backs; the right player has just drawn.
    for (int v = 0; v < 3; ++v)
    {
        const TileSize& s = t.m_sTileSize[v];
        POINT h = t.m_ptHand[v];
        // The top player has claimed a chow and the right player a pong: three tiles fewer.
        int count = v == 0 ? 13 : (v == 1 ? 10 : 11);
        for (int n = 0; n < count; ++n)
        {
            int slot = count % 3 == 2 ? n : n + 1; // slot 0: the drawn tile
            int k = N - slot - 1;
            int x = h.x, y = h.y;
            if (v == 0)
                y = h.y + k * s.edge + 10 + (slot == 0 ? 5 : 0);
            else if (v == 1)
                x = h.x - k * (s.cx - 1) - (slot == 0 ? 5 : 0);
            else
                y = h.y - k * s.edge - 10 - (slot == 0 ? 5 : 0);
            DrawTile(hdc, g, v, x, y, NULL);
        }
    }
    // The local hand: sorted, with the drawn tile set apart.
    Face hand[14] = {{0, 0}, {0, 1}, {0, 2}, {1, 4}, {1, 5}, {1, 6}, {2, 0},
                     {2, 8}, {2, 8}, {3, 0}, {3, 2}, {4, 0}, {4, 1}, {4, 2}};
    {
        const TileSize& s = t.m_sTileSize[3];
        POINT h = t.m_ptHand[3];
        for (int n = 0; n < 14; ++n)
        {
            int slot = n == 13 ? 0 : 13 - n;
            int k = N - slot - 1;
            int x = h.x + k * (s.cx - 1) + (slot == 0 ? 5 : 0);
            int y = h.y - (n == 4 ? 16 : 0); // one tile raised under the mouse
            DrawTile(hdc, g, 3, x, y, &hand[n]);
        }
    }
    // Discards: (kind, rank) of each seat's river.
    Face rivers[4][9] = {{{3, 3}, {0, 8}, {2, 1}, {1, 0}, {4, 2}, {0, 4}, {2, 6}, {1, 8}, {3, 1}},
                         {{3, 1}, {1, 1}, {2, 4}, {0, 6}, {4, 1}, {2, 2}, {1, 3}, {0, 0}, {3, 2}},
                         {{2, 0}, {0, 3}, {1, 7}, {3, 0}, {2, 5}, {0, 7}, {1, 2}, {4, 0}, {2, 3}},
                         {{0, 5}, {3, 3}, {1, 8}, {2, 7}, {0, 1}, {1, 0}, {2, 4}, {3, 0}, {0, 8}}};
    for (int v = 0; v < 4; ++v)
    {
        int view = 16 + v;
        const TileSize& s = t.m_sTileSize[view];
        const RECT& r = t.m_rcDiscard[v];
        int C = (v == 1 || v == 3) ? 11 : 7;
        int count = v == 3 ? 9 : 8;
        // Drawing order as the seat painter's: rows last to first for views 0 and 3, columns
        // last to first for view 2.
        for (int pass = 0; pass < count; ++pass)
        {
            int n = pass;
            int c = n % C, row = n / C;
            int x = 0, y = 0;
            if (v == 0)
                x = r.left + s.cx * row, y = r.top + (s.cy - s.edge) * c;
            else if (v == 1)
                x = r.right - (c + 1) * s.cx, y = r.top + (s.cy - s.edge) * row;
            else if (v == 2)
                x = r.right - (row + 1) * s.cx, y = r.bottom - (s.cy - s.edge) * (c + 1);
            else
                x = r.left + s.cx * c, y = r.bottom - (s.cy - s.edge) * (row + 1);
            DrawTile(hdc, g, view, x, y, &rivers[v][n]);
        }
    }
    // Melds: a pong of the right player, a chow of the top player.
    {
        const TileSize& s = t.m_sTileSize[6];
        POINT m = t.m_ptMeld[2];
        Face pong = {3, 1};
        for (int pos = 2; pos >= 0; --pos)
            DrawTile(hdc, g, 6, m.x, m.y + (s.cy - s.edge) * (2 - pos), &pong);
        const TileSize& s5 = t.m_sTileSize[5];
        POINT m1 = t.m_ptMeld[1];
        Face chow[3] = {{2, 2}, {2, 3}, {2, 4}};
        for (int pos = 2; pos >= 0; --pos)
            DrawTile(hdc, g, 5, m1.x + (2 - pos) * s5.cx, m1.y, &chow[pos]);
    }
    // The local player's flowers, lying face up left of the melds' place.
    {
        Face flowers[2] = {{5, 0}, {6, 2}};
        const TileSize& s = t.m_sTileSize[7];
        for (int k = 0; k < 2; ++k)
            DrawTile(hdc, g, 7, t.m_rcFlowerArea[3].left + k * s.cx,
                     t.m_rcFlowerArea[3].bottom - s.cy - 8, &flowers[k]);
    }
}

void PaintCentre(HDC hdc, Graphics& g)
{
    CGameTheme& t = g_theme;
    // Round wind panel: the back's picture half, then four marks through their masks.
    BITMAP bm;
    GetObject(t.m_hRoundWindBack, sizeof(bm), &bm);
    BlendBitmap(hdc, t.m_rcRoundWind.left, t.m_rcRoundWind.top, bm.bmWidth / 2, bm.bmHeight,
                t.m_hRoundWindBack, 0, 0, t.m_hRoundWindBack, bm.bmWidth / 2, 0);
    GetObject(t.m_hRoundWind, sizeof(bm), &bm);
    int cell = bm.bmWidth / 2 / 12;
    int cells[4] = {0, 4, 1, 5};
    for (int k = 0; k < 4; ++k)
    {
        const RECT& r = t.m_rcRoundWindMark[k];
        BlendBitmap(hdc, r.left, r.top, cell, bm.bmHeight, t.m_hRoundWind, cells[k] * cell, 0,
                    t.m_hRoundWind, bm.bmWidth / 2 + cells[k] * cell, 0);
    }
    // The clock of the local player's turn, 15 seconds left.
    if (t.m_pTimerBack && t.m_pTimerNumber)
    {
        int cw = t.m_pTimerBack->GetWidth() / 5, ch = t.m_pTimerBack->GetHeight();
        int x0 = t.m_rcTimerBack.left, y0 = t.m_rcTimerBack.top;
        g.DrawImage(t.m_pTimerBack, Rect(x0, y0, cw, ch), 3 * cw, 0, cw, ch, UnitPixel);
        int dw = t.m_pTimerNumber->GetWidth() / 10, dh = t.m_pTimerNumber->GetHeight();
        int dx = (cw - 2 * dw) / 2, dy = (ch - dh) / 2;
        g.DrawImage(t.m_pTimerNumber, Rect(x0 + dx + 3, y0 + dy, dw, dh), 1 * dw, 0, dw, dh,
                    UnitPixel);
        g.DrawImage(t.m_pTimerNumber, Rect(x0 + dx + dw - 3, y0 + dy, dw, dh), 5 * dw, 0, dw, dh,
                    UnitPixel);
    }
    // Seat panels where the side players' portraits stand.
    for (int v = 0; v < 3; v += 2)
    {
        const RECT& a = t.m_rcAvatar[v];
        if (t.m_pAvatarBack)
            g.DrawImage(t.m_pAvatarBack, Rect(a.left, a.top, a.right - a.left, a.bottom - a.top));
    }
    // Caption and bottom buttons, first frame.
    for (int n = 4; n <= 15; ++n)
    {
        const RECT& r = t.m_rcMainButton[n];
        if (t.m_hMainButton[n])
            t.TransparentBltBitmap(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   t.m_hMainButton[n], 0, 0, RGB(255, 0, 255));
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "theme_preview OUT.bmp [WIDTH HEIGHT]\n");
        return 2;
    }
    int W = argc >= 4 ? atoi(argv[2]) : 1024, H = argc >= 4 ? atoi(argv[3]) : 743;
    if (!g_theme.LoadTheme(NULL, W, H))
    {
        fprintf(stderr, "the theme did not load (see the log)\n");
        return 1;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP surface = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HDC hdc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(hdc, surface);
    {
        Graphics g(hdc);
        PaintBackground(hdc, g, W, H);
        PaintCentre(hdc, g);
        PaintTiles(hdc, g);
    }
    SelectObject(hdc, old);
    DeleteDC(hdc);
    HGLOBAL dib = BitmapToPackedDib(surface, BI_RGB, NULL);
    BOOL ok = dib && SaveDibFile(argv[1], dib);
    FreeGlobal(dib);
    DeleteObject(surface);
    printf("%s %dx%d: %s\n", argv[1], W, H, ok ? "written" : "failed");
    return ok ? 0 : 1;
}
