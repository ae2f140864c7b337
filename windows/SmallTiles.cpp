/*
 * Lays out a winning hand as a list of placed cells and draws such cells one at a time.
 * LayOutWinningHand only computes positions and needs no device context; its entries are what
 * DrawSmallTile takes. DrawSmallTile goes through one shared function pointer, set by
 * SetSmallTileDrawer, and uses the plain drawer while that pointer is null. The themed drawer also
 * falls back to the plain one when its pictures are too small to cut tiles from.
 */
#include "windows/SmallTiles.h"

#include <algorithm>

#include <objidl.h>
#include <gdiplus.h>

#include "rules/TileCode.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/MahjongClientTile.h"

namespace
{

void PlainTile(HDC dc, const TilePlace& t)
{
    // One pixel narrower than the cell, so tiles laid a full step apart do not touch.
    RECT rc = {t.x, t.y, t.x + t.width - 1, t.y + t.height};
    HBRUSH face = CreateSolidBrush(
        t.view == 9 ? RGB(40, 110, 60) : (t.wild ? RGB(255, 236, 150) : RGB(250, 248, 235)));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(90, 80, 60));
    HGDIOBJ oldBrush = SelectObject(dc, face);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, 4, 4);
    // The old pen and brush go back in first, because GDI objects must not be deleted while
    // selected into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(face);
    char name[TILE_SHORT_NAME_SIZE] = "";
    // A tile back, or a code without a short name, stays a bare face.
    if (t.view != 9 && TileShortName(t.code, name, sizeof(name)))
    {
        int mode = SetBkMode(dc, TRANSPARENT);
        COLORREF colour = SetTextColor(dc, RGB(150, 20, 20));
        DrawTextA(dc, name, -1, &rc, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX);
        SetTextColor(dc, colour);
        SetBkMode(dc, mode);
    }
}

void WildFrame(HDC dc, int x, int y, int w, int h)
{
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 200, 40));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush leaves the inside unpainted, so the tile under the frame stays visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, x + 1, y + 1, x + w - 1, y + h - 1, 4, 4);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

SmallTileDrawer g_drawer = nullptr;

bool HasCode(const StoneInfo& s)
{
    // An empty place in a record is marked by either of two values, 0 or STONE_NONE.
    return s.nCode != 0 && s.nCode != STONE_NONE;
}

} // namespace

SmallTileDrawer SetSmallTileDrawer(SmallTileDrawer drawer)
{
    SmallTileDrawer previous = g_drawer;
    g_drawer = drawer;
    return previous;
}

void DrawSmallTile(HDC dc, const TilePlace& tile)
{
    (g_drawer ? g_drawer : PlainTile)(dc, tile);
}

void DrawThemeSmallTile(HDC dc, const TilePlace& t)
{
    IFrameServices* fs = GetFrameServices();
    CGameTheme* theme = fs ? fs->GetTheme() : NULL;
    HBITMAP body = theme ? theme->m_hResultTileBody : NULL;
    Gdiplus::Bitmap* faces = theme ? theme->m_pResultTileFace : NULL;
    SIZE size = BitmapSize(body);
    // The faces form a grid of 9 by 5 cells with one pixel between them, so 8 and 4 pixels are
    // gaps. A picture 188 wide gives cells of 20, and column 3 starts at 3 * 21 = 63.
    const int faceW = (ImageWidth(faces) - 8) / 9, faceH = (ImageHeight(faces) - 4) / 5;
    if (!dc || size.cx < 2 || size.cy < 1 || faceW <= 0 || faceH <= 0)
    {
        PlainTile(dc, t);
        return;
    }
    // The body: its picture through the mask in the bitmap's right half.
    const int half = size.cx / 2;
    // The AND clears the tile's shape where the mask is black and keeps the background where it is
    // white; the OR then fills the cleared shape. Swapping the two would spoil the picture.
    theme->BltBitmap(dc, t.x, t.y, half, size.cy, body, half, 0, SRCAND);
    theme->BltBitmap(dc, t.x, t.y, half, size.cy, body, 0, 0, SRCPAINT);
    int column = 8, row = 4; // the back
    if (t.view != 9)
    {
        unsigned kind = 0, rank = 0;
        if (!TileParseCode(t.code, &kind, &rank) ||
            !CMahjongClientTile::GetFaceCell(kind, rank, &column, &row))
            return; // an empty tile
    }
    Gdiplus::Graphics g(dc);
    DrawImagePart(&g, faces, t.x + 2, t.y + 2, column * (faceW + 1), row * (faceH + 1), faceW,
                  faceH);
    if (t.wild)
        WildFrame(dc, t.x, t.y, half, size.cy);
}

std::vector<TilePlace> LayOutWinningHand(const WinInfo& win, int windowWidth, int y, int step,
                                         int height, int lift, int wildCode)
{
    std::vector<TilePlace> out;
    int groups = std::min(std::max(win.nGroupCount, 0), 6);
    int exposed = std::min(std::max(win.nDeclaredMelds, 0), groups);
    // Does not test for an empty stone: putGroups checks HasCode first, while the rows of singles
    // give an empty stone a cell too. Tiles beyond the limit are dropped.
    auto put = [&](const StoneInfo& s, int view, int x, int yy)
    {
        if (out.size() >= static_cast<size_t>(SMALL_TILE_MAX))
            return;
        TilePlace t = {
            s.nCode, view, x, yy, step, height, wildCode != 0 && TileSameFace(s.nCode, wildCode)};
        out.push_back(t);
    };
    // Places the groups from x on and returns the x after the last group and its gap of 4, where
    // single tiles can follow.
    auto putGroups = [&](int x)
    {
        // The concealed groups but the last (the pair), in face order.
        MeldInfo melds[HAND_MAX_MELDS];
        std::copy(win.melds, win.melds + HAND_MAX_MELDS, melds);
        // With 5 groups of which 2 are exposed, this sorts melds 2 and 3 and leaves meld 4 in last
        // place. The sort works on a copy, as the record is const.
        if (groups - 1 > exposed)
            std::sort(melds + exposed, melds + groups - 1,
                      [](const MeldInfo& a, const MeldInfo& b)
                      {
                          if (a.stones[0].nKind != b.stones[0].nKind)
                              return a.stones[0].nKind < b.stones[0].nKind;
                          return a.stones[0].nRank < b.stones[0].nRank;
                      });
        for (int g = 0; g < groups; ++g)
        {
            const MeldInfo& m = melds[g];
            int view = m.nType == MELD_CONCEALED_KONG ? 9 : 19;
            for (int k = 0; k < 3; ++k)
                if (HasCode(m.stones[k]))
                {
                    put(m.stones[k], view, x, y);
                    x += step;
                }
            // x is already three steps on, so two steps back is the middle tile: a group starting
            // at 100 with step 20 has x = 160 and its fourth stone at 120. It is face up even on a
            // concealed kong.
            if (HasCode(m.stones[3]))
                put(m.stones[3], 19, x - 2 * step, y - lift);
            x += 4;
        }
        return x;
    };
    int kind = win.nKind;
    if (kind == 0 || kind == 8 || ((kind == 9 || kind == 10) && groups == 5))
    {
        // The last group counts as a pair without a gap, so one step and 4 pixels come off the
        // width. Step 20 and 5 groups take 296 pixels, which start at 102 in a window 500 wide.
        putGroups((windowWidth - (3 * step + 4) * groups + step + 4) / 2);
    }
    else if ((kind == 9 || kind == 10) && groups != 0)
    {
        int x = putGroups((windowWidth - 14 * step - 12) / 2);
        // Three groups leave 14 - 9 = 5 singles; six groups would give -4, which becomes 0.
        int singles = std::max(0, 14 - 3 * groups);
        for (int j = 0; j < singles; ++j, x += step)
            put(win.stones[j], 19, x, y);
    }
    else
    {
        int x = (windowWidth - 14 * step) / 2;
        for (int j = 0; j < HAND_MAX_STONES; ++j, x += step)
            put(win.stones[j], 19, x, y);
    }
    return out;
}
