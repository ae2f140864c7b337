/*
 * Paints a complete table theme in memory with GDI and GDI+, so a CGameTheme can be filled without
 * image files, and saves a region of a device context as a PNG. BuildTheme assigns the bitmaps,
 * images and fonts straight to the theme's members, then lets the theme compute its sizes and
 * layout. Plain bitmaps come from Paint, images with alpha from Image, which converts the result
 * of Paint, and face sheets from FaceSheet, which copies pixels out of a DIB section. All of them
 * build on one shared screen DC. GDI+ has to be running before any Gdiplus::Bitmap is made, so
 * both public entry points start it first.
 */
#include "FixtureTheme.h"

#include <objidl.h>
#include <gdiplus.h>

#include <string.h>

#include <vector>

namespace fixture
{

namespace
{

// One tile cell in pixels. The body bitmap made from it is 2 * cx wide, because the mask lies
// beside the picture.
struct Size2
{
    int cx, cy;
};

// Cell sizes (half the body width, body height) per view, small and large class; the views
// that share a body in the theme (6-4, 10-8, 14-12, 15-13, 18-16, 19-17) repeat their size.
const Size2 kSmall[22] = {{20, 44}, {28, 40}, {20, 44}, {42, 62}, {36, 30}, {26, 36},
                          {36, 30}, {34, 46}, {36, 30}, {26, 36}, {36, 30}, {34, 46},
                          {28, 24}, {22, 30}, {28, 24}, {22, 30}, {34, 28}, {26, 36},
                          {34, 28}, {26, 36}, {28, 24}, {22, 30}};
// Indexed by view in the same order as kSmall; a view that borrows a body has to keep its
// partner's size here too, since the bitmap it gets was made to that size.
const Size2 kLarge[22] = {{24, 52}, {34, 48}, {24, 52}, {52, 76}, {44, 36}, {32, 44},
                          {44, 36}, {40, 56}, {44, 36}, {32, 44}, {44, 36}, {40, 56},
                          {34, 30}, {28, 38}, {34, 30}, {28, 38}, {40, 34}, {32, 44},
                          {40, 34}, {32, 44}, {34, 30}, {28, 38}};
// Pairs of {borrowing view, view whose bitmap it uses}. No lender is itself a borrower, so the
// pairs can be resolved in any order.
const int kSharedBody[][2] = {{6, 4}, {10, 8}, {14, 12}, {15, 13}, {18, 16}, {19, 17}};

HDC Screen()
{
    // Fetched on the first call and kept for the life of the process, so callers must not release
    // it.
    static HDC screen = GetDC(NULL);
    return screen;
}

HBITMAP MakeBitmap(int w, int h)
{
    // Made compatible with the screen and not with a fresh memory DC, which holds a 1 x 1
    // monochrome bitmap and would give a black-and-white result.
    return CreateCompatibleBitmap(Screen(), w, h);
}

// The right and bottom edges are exclusive, as in FillRect: (0, 0, w, h) covers exactly w x h
// pixels, and neighbouring fills can share a coordinate without overlapping.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c)
{
    RECT rc = {l, t, r, b};
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// The one-pixel border lies inside the rectangle, so framing (0, 0, w, h) does not spill into a
// mask that starts at x = w.
void Frame(HDC dc, int l, int t, int r, int b, COLORREF c)
{
    RECT rc = {l, t, r, b};
    HBRUSH brush = CreateSolidBrush(c);
    FrameRect(dc, &rc, brush);
    DeleteObject(brush);
}

// Draws into a new bitmap of w x h through a callback.
template <typename F> HBITMAP Paint(int w, int h, F draw)
{
    // The caller owns the returned bitmap.
    HBITMAP b = MakeBitmap(w, h);
    HDC dc = CreateCompatibleDC(Screen());
    HGDIOBJ old = SelectObject(dc, b);
    draw(dc);
    // The bitmap has to leave this DC before it is handed out, since a bitmap can be selected into
    // only one DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

// A tile body: the picture in the left half, its mask in the right half (black shows the
// picture, white keeps the table).
HBITMAP TileBody(int view, int w, int h, int edge)
{
    // Small view 3, 42 x 62, gives a bitmap of 84 x 62: the picture in columns 0 to 41 and the
    // mask in 42 to 83.
    return Paint(2 * w, h,
                 [&](HDC dc)
                 {
                     const bool standingBack = view <= 2;
                     const bool faceDown = view >= 8 && view <= 11;
                     const bool wall = view >= 12;
                     COLORREF top = standingBack || faceDown ? kBack : (wall ? kWall : kIvory);
                     if (view >= 16 && view <= 19)
                         top = kIvory;
                     // Base coat, partly painted over by the edge branches. Views 16 to 19 were
                     // switched to ivory above, which leaves the wall colour to 12 to 15, 20 and
                     // 21. With an edge of 10, the views that reach the last branch get a band of
                     // 10 / 2 = 5 rows at the bottom.
                     Fill(dc, 0, 0, w, h, top);
                     // The visible edge (thickness) of the tile.
                     if (view == 3)
                     {
                         Fill(dc, 0, 0, w, 14, kBack);
                         Fill(dc, 0, 14, w, h, kIvory);
                     }
                     else if (view == 0 || view == 2)
                         Fill(dc, view == 0 ? w - 5 : 0, 0, view == 0 ? w : 5, h, kIvory);
                     else if (edge > 0 && edge < h && view != 1)
                         Fill(dc, 0, h - edge / 2, w, h, RGB(205, 195, 170));
                     // Drawn after the edge, which would otherwise cover part of the outline.
                     Frame(dc, 0, 0, w, h, RGB(60, 60, 60));
                     // Mask: rounded corners stay table.
                     Fill(dc, w, 0, 2 * w, h, RGB(255, 255, 255));
                     // Brush and pen are both black so that the outline of the rounded shape
                     // belongs to the mask as well as its inside. They are stock objects and need
                     // no deletion.
                     HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
                     HGDIOBJ oldBrush = SelectObject(dc, black);
                     HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
                     RoundRect(dc, w, 0, 2 * w, h, 6, 6);
                     SelectObject(dc, oldPen);
                     SelectObject(dc, oldBrush);
                 });
}

// ---- faces ------------------------------------------------------------------------------

const char* const kNumerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char* const kWinds[4] = {"东", "南", "西", "北"};
const char* const kDragons[3] = {"中", "发", "白"};
const char* const kFlowers[4] = {"梅", "兰", "竹", "菊"};
const char* const kSeasons[4] = {"春", "夏", "秋", "冬"};

// DrawTextA decodes the bytes by the charset of the selected font, so the literals passed in must
// be compiled to the Chinese code page that GB2312_CHARSET implies.
void Text(HDC dc, const char* text, int l, int t, int r, int b, COLORREF colour, int height)
{
    // A negative height asks for the character height itself; a positive one would include the
    // internal leading and give smaller glyphs.
    HFONT font =
        CreateFontA(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "SimSun");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT rc = {l, t, r, b};
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOCLIP lets a glyph larger than its
    // rectangle spill over instead of being cut.
    DrawTextA(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    // The font must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
}

// One face, upright, into (0, 0, a, b) of dc (column and row of the 9 x 5 grid).
void DrawFace(HDC dc, int column, int row, int a, int b)
{
    // FaceSheet reuses one cell for all 45 faces, so this fill also wipes the previous face. Row
    // 3, columns 7 and 8, match no branch below and stay blank ivory.
    Fill(dc, 0, 0, a, b, kIvory);
    int size = (a < b ? a : b);
    if (row == 4 && column == 8)
    {
        Fill(dc, 0, 0, a, b, kBack); // the back of a tile
        return;
    }
    if (row == 0) // characters
    {
        Text(dc, kNumerals[column], 0, 0, a, b / 2, RGB(20, 20, 20), size / 2);
        Text(dc, "萬", 0, b / 2, a, b, RGB(200, 20, 20), size / 2);
    }
    else if (row == 1) // bamboo: green sticks
    {
        // Up to three sticks stand in one row, more are set in threes, and the gap between columns
        // equals a stick's width. For column 6 in a 38 x 40 cell, n = 7 gives 3 columns and 3
        // rows, sw = 38 / 7 = 5 and sh = 40 / 7 * 2 - 1 = 9; the last stick has cx = 0, cy = 2 and
        // covers x 5 to 10, y 24 to 33.
        int n = column + 1;
        HBRUSH green = CreateSolidBrush(RGB(20, 140, 40));
        for (int i = 0; i < n; ++i)
        {
            int cols = n <= 3 ? n : 3;
            int cx = i % cols, cy = i / cols;
            int rows = (n + cols - 1) / cols;
            int sw = a / (cols * 2 + 1), sh = b / (rows * 2 + 1) * 2 - 1;
            RECT rc = {sw + cx * 2 * sw, 2 + cy * (sh + 2), 2 * sw + cx * 2 * sw,
                       2 + cy * (sh + 2) + sh};
            FillRect(dc, &rc, green);
        }
        DeleteObject(green);
    }
    else if (row == 2) // dots: blue rings
    {
        // The ring size follows the tighter direction, less two pixels. Five rings in a 38 x 40
        // cell use 3 columns and 2 rows, so d = min(12, 20) - 2 = 10, and the fifth ring starts at
        // (13, 21).
        int n = column + 1;
        int cols = n <= 3 ? n : 3, rows = (n + cols - 1) / cols;
        int d = (a / cols < b / rows ? a / cols : b / rows) - 2;
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(20, 60, 200));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // The null brush leaves the ivory visible inside each ring.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        for (int i = 0; i < n; ++i)
        {
            int x = (i % cols) * (a / cols) + 1, y = (i / cols) * (b / rows) + 1;
            Ellipse(dc, x, y, x + d, y + d);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    else if (row == 3 && column < 4)
        Text(dc, kWinds[column], 0, 0, a, b, RGB(20, 20, 20), size * 3 / 4);
    else if (row == 3 && column < 7)
    {
        if (column == 6)
            Frame(dc, 3, 3, a - 3, b - 3, RGB(20, 60, 200));
        else
            Text(dc, kDragons[column - 4], 0, 0, a, b,
                 column == 4 ? RGB(200, 20, 20) : RGB(20, 140, 40), size * 3 / 4);
    }
    else if (row == 4 && column < 4)
        Text(dc, kFlowers[column], 0, 0, a, b, RGB(160, 30, 90), size * 3 / 4);
    else if (row == 4 && column < 8)
        Text(dc, kSeasons[column - 4], 0, 0, a, b, RGB(30, 90, 160), size * 3 / 4);
}

// A face sheet: 9 x 5 cells of cw x ch with one-pixel gaps; rotate 1 turns the faces a quarter
// clockwise, -1 anticlockwise.
Gdiplus::Bitmap* FaceSheet(int cw, int ch, int rotate)
{
    // Nine cells with eight gaps across, five with four down. Cell (column, row) starts at (column
    // * (cw + 1), row * (ch + 1)): with 38 x 40 cells the sheet is 350 x 204, and column 2, row 1
    // starts at (78, 41).
    const int W = 9 * cw + 8, H = 5 * ch + 4;
    auto* sheet = new Gdiplus::Bitmap(W, H, PixelFormat32bppARGB);
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, W, H);
    sheet->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
    // A write lock does not deliver the existing pixels, and the copy loop never touches the gaps,
    // so they are cleared to transparent here. Rows are addressed through the stride, which need
    // not equal 4 * W.
    for (int y = 0; y < H; ++y)
        memset((BYTE*)data.Scan0 + y * data.Stride, 0, 4 * W);
    // Upright cell size.
    const int a = rotate ? ch : cw, b = rotate ? cw : ch;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = a;
    // The negative height makes the DIB top-down, so row 0 of bits is the top row. At 32 bits a
    // row is exactly a DWORDs with no padding, which the index sy * a + sx relies on.
    bi.bmiHeader.biHeight = -b;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP cell = CreateDIBSection(Screen(), &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HDC dc = CreateCompatibleDC(Screen());
    HGDIOBJ old = SelectObject(dc, cell);
    for (int row = 0; row < 5; ++row)
    {
        for (int column = 0; column < 9; ++column)
        {
            DrawFace(dc, column, row, a, b);
            // GDI may batch drawing calls. Without the flush the loop could read the cell before
            // the new face has reached its memory.
            GdiFlush();
            const DWORD* src = (const DWORD*)bits;
            for (int y = 0; y < ch; ++y)
            {
                DWORD* dst = (DWORD*)((BYTE*)data.Scan0 + (row * (ch + 1) + y) * data.Stride) +
                             column * (cw + 1);
                for (int x = 0; x < cw; ++x)
                {
                    int sx = x, sy = y;
                    if (rotate == 1)
                    {
                        // The upright cell has its sides swapped, a = ch and b = cw, so both
                        // source indices stay in range. For a 32 x 17 target the face is painted
                        // at 17 x 32, and target (0, 0) reads source (0, 31), the bottom left
                        // corner, which is a clockwise turn.
                        sx = y;
                        sy = b - 1 - x;
                    }
                    else if (rotate == -1)
                    {
                        // The opposite turn: in the same example target (0, 0) reads source (16,
                        // 0), the top right corner.
                        sx = a - 1 - y;
                        sy = x;
                    }
                    // GDI does not maintain the alpha byte, so it is forced to opaque. The colour
                    // bytes of a 32-bit DIB already have the ARGB order and need no swap.
                    dst[x] = 0xFF000000u | (src[sy * a + sx] & 0xFFFFFF);
                }
            }
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(cell);
    sheet->UnlockBits(&data);
    return sheet;
}

// A GDI+ image painted with GDI through an ARGB copy (opaque where painted, transparent where
// the key colour magenta stays).
template <typename F> Gdiplus::Bitmap* Image(int w, int h, F draw)
{
    HBITMAP b = Paint(w, h,
                      [&](HDC dc)
                      {
                          Fill(dc, 0, 0, w, h, RGB(255, 0, 255));
                          draw(dc);
                      });
    auto* image = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
    HDC dc = CreateCompatibleDC(Screen());
    // GetPixel reads through a DC, so the finished bitmap is selected again; this works because
    // Paint has released it from its own.
    HGDIOBJ old = SelectObject(dc, b);
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, w, h);
    image->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
    for (int y = 0; y < h; ++y)
    {
        DWORD* row = (DWORD*)((BYTE*)data.Scan0 + y * data.Stride);
        for (int x = 0; x < w; ++x)
        {
            // Only exact magenta becomes transparent; a pixel merely blended with it stays opaque.
            // COLORREF keeps red in the low byte and ARGB keeps blue there, so the channels are
            // reordered: RGB(230, 40, 40) becomes 0xFFE62828.
            COLORREF c = GetPixel(dc, x, y);
            row[x] = c == RGB(255, 0, 255)
                         ? 0
                         : 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    }
    image->UnlockBits(&data);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The image holds its own copy of the pixels, so the GDI bitmap can go.
    DeleteObject(b);
    return image;
}

} // namespace

void StartGdiplusOnce()
{
    // Nonzero once GDI+ has started, which turns later calls into no-ops. GDI+ is left running,
    // because the images stored in a theme outlive the function that made them.
    static ULONG_PTR token = 0;
    if (token)
        return;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, NULL);
}

// Handles and pointers are assigned without freeing what the members held before, so call this
// once on a fresh theme. The order matters: face cells depend on the size class and the face
// offset, and borrowed slots can be filled only after their lenders.
void BuildTheme(CGameTheme* t, int width, int height)
{
    StartGdiplusOnce();
    t->m_nWindowWidth = width;
    t->m_nWindowHeight = height;
    t->m_bFullEffect = TRUE;
    strcpy(t->m_szThemeName, "no-such-theme-folder");
    t->LoadCartoonConfig(); // no file: the defaults
    t->m_hMemDC = CreateCompatibleDC(Screen());
    t->m_hBufDC = CreateCompatibleDC(Screen());
    t->m_hBufBitmap = MakeBitmap(800, 201);
    // The DC's original bitmap is kept so that it can be selected back before the buffer bitmap
    // and the DC are deleted.
    t->m_hBufOldBitmap = (HBITMAP)SelectObject(t->m_hBufDC, t->m_hBufBitmap);
    t->m_hFont =
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "SimSun");
    t->m_hFontBold = CreateFontA(-14, 0, 0, 0, 1000, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "SimSun");

    // Chooses the size table, the face offset and the face margins together; mixing the classes
    // would make faces that do not match their bodies.
    const bool small = CGameTheme::IsSmallLayout(width, height) != 0;
    const Size2* sizes = small ? kSmall : kLarge;
    // Tile bodies, with the theme's shared slots.
    for (int v = 0; v < 22; ++v)
    {
        // Borrowing views are skipped, because a bitmap made for them would be overwritten by the
        // sharing loop and leak.
        bool shared = false;
        for (auto& s : kSharedBody)
            shared = shared || s[0] == v;
        if (!shared)
            t->m_hTileBody[v] = TileBody(v, sizes[v].cx, sizes[v].cy, 10);
    }
    // Copies the handle, not the bitmap: views 4 and 6 then hold the same one. Cleanup must delete
    // it once, not once per slot.
    for (auto& s : kSharedBody)
        t->m_hTileBody[s[0]] = t->m_hTileBody[s[1]];
    t->m_nFaceOffsetY = small ? 16 : 22;
    // Face sheets for views 3-7 and 19; 16-18 share 4-6.
    auto cell = [&](int v, int dw, int dh) { return Size2{sizes[v].cx - dw, sizes[v].cy - dh}; };
    // Body size less the margins around the face. In the small layout view 3 gives 42 - 4 = 38 by
    // 62 - (16 + 6) = 40; in the large one 52 - 4 = 48 by 76 - (22 + 6) = 48.
    const Size2 c3 = cell(3, 4, t->m_nFaceOffsetY + 6);
    const Size2 c4 = cell(4, 4, small ? 13 : 13);
    const Size2 c5 = cell(5, 4, small ? 13 : 15);
    const Size2 c7 = cell(7, 4, small ? 24 : 29);
    t->m_pTileFace[3] = FaceSheet(c3.cx, c3.cy, 0);
    t->m_pTileFace[4] = FaceSheet(c4.cx, c4.cy, 1);
    t->m_pTileFace[5] = FaceSheet(c5.cx, c5.cy, 0);
    // View 6 has the same body size as view 4, so its sheet reuses that cell and differs only in
    // the direction of the turn.
    t->m_pTileFace[6] = FaceSheet(c4.cx, c4.cy, -1);
    t->m_pTileFace[7] = FaceSheet(c7.cx, c7.cy, 0);
    t->m_pTileFace[19] = FaceSheet(c5.cx, c5.cy, 0);
    // These slots alias the sheets of views 4 to 6 and do not own them, whereas view 19 has a
    // sheet of its own.
    t->m_pTileFace[16] = t->m_pTileFace[4];
    t->m_pTileFace[17] = t->m_pTileFace[5];
    t->m_pTileFace[18] = t->m_pTileFace[6];
    t->RecalcTileSizes();

    t->m_pTileDisAble = Image(8, 8, [](HDC dc) { Fill(dc, 0, 0, 8, 8, kGrey); });
    auto marks = [](int cw, int ch)
    {
        // Four cells side by side, each with a two-pixel margin that stays magenta and so turns
        // transparent. With cw = 10 the second mark fills x 12 to 18.
        return Image(4 * cw, ch,
                     [=](HDC dc)
                     {
                         const COLORREF colours[4] = {RGB(230, 40, 40), RGB(40, 40, 230),
                                                      RGB(40, 180, 40), RGB(230, 140, 20)};
                         for (int i = 0; i < 4; ++i)
                             Fill(dc, i * cw + 2, 2, (i + 1) * cw - 2, ch - 2, colours[i]);
                     });
    };
    t->m_pGDIGainFlag = marks(10, 10);
    t->m_pGDIGainFlagSmall = marks(12, 12);

    // Table panes: corners and edges of wood, felt in the middle.
    const int edgeW = 12, topH = 26, bottomH = 12;
    // The corners are 24 x 26, as high as the top edge in slot 5. Slots 4 and 7 are the
    // 12-pixel-wide edges, and slot 6 is the 12-pixel-high one.
    for (int k = 0; k < 4; ++k)
        t->m_hGamePane[k] = Paint(24, 26, [](HDC dc) { Fill(dc, 0, 0, 24, 26, kWood); });
    t->m_hGamePane[4] = Paint(edgeW, 16, [&](HDC dc) { Fill(dc, 0, 0, edgeW, 16, kWood); });
    t->m_hGamePane[5] = Paint(16, topH,
                              [&](HDC dc)
                              {
                                  Fill(dc, 0, 0, 16, topH, RGB(60, 35, 20));
                                  Fill(dc, 0, topH - 3, 16, topH, kWood);
                              });
    t->m_hGamePane[6] = Paint(16, bottomH, [&](HDC dc) { Fill(dc, 0, 0, 16, bottomH, kWood); });
    t->m_hGamePane[7] = Paint(edgeW, 16, [&](HDC dc) { Fill(dc, 0, 0, edgeW, 16, kWood); });
    t->m_hGamePane[8] = Paint(8, 8, [](HDC dc) { Fill(dc, 0, 0, 8, 8, kFelt); });

    t->m_hNotActivateTitle =
        Paint(360, 40,
              [](HDC dc)
              {
                  // This slot is a plain bitmap made by Paint, not by Image, so the magenta border
                  // remains a real colour and disappears only in a blit that leaves that key
                  // colour out.
                  Fill(dc, 0, 0, 360, 40, RGB(255, 0, 255));
                  Fill(dc, 20, 4, 340, 36, kOverlay);
                  Text(dc, "窗口未激活: 点击回到牌桌", 20, 4, 340, 36, RGB(80, 40, 0), 16);
              });
    t->m_pBackDivide = Image(16, 4, [](HDC dc) { Fill(dc, 0, 0, 16, 4, RGB(90, 60, 30)); });
    // The button strips hold five cells of 60, four of 22 and five of 64 pixels. The literals 300,
    // 88 and 320 in the callbacks are those products and have to change with them.
    t->m_pMainButton0 = Image(5 * 60, 24, [](HDC dc) { Fill(dc, 0, 0, 300, 24, kWood); });
    for (int k : {4, 9, 10, 11, 12})
        t->m_hMainButton[k] = Paint(4 * 22, 20, [](HDC dc) { Fill(dc, 0, 0, 88, 20, kWood); });
    t->m_pMainButton[0] = Image(5 * 64, 26, [](HDC dc) { Fill(dc, 0, 0, 320, 26, kWood); });
    t->m_pCtrlButBack = Image(84, 46, [](HDC dc) { Fill(dc, 0, 0, 84, 46, RGB(80, 50, 25)); });
    for (int k = 0; k < 3; ++k)
        t->m_pCtrlButton[k] = Image(64, 26,
                                    [k](HDC dc)
                                    {
                                        Fill(dc, 0, 0, 64, 26, RGB(200, 150, 60));
                                        Text(dc, k == 0 ? "过" : (k == 1 ? "胡" : "听"), 0, 0, 64,
                                             26, RGB(60, 20, 0), 16);
                                    });
    for (int w = 0; w < 4; ++w)
        t->m_pTrend[w] = Image(34, 34,
                               [w](HDC dc)
                               {
                                   HBRUSH b = CreateSolidBrush(RGB(150, 30, 30));
                                   HGDIOBJ old = SelectObject(dc, b);
                                   // Covers only the disc; the corners keep the magenta from Image
                                   // and come out transparent.
                                   Ellipse(dc, 0, 0, 34, 34);
                                   SelectObject(dc, old);
                                   DeleteObject(b);
                                   Text(dc, kWinds[w], 0, 0, 34, 34, RGB(255, 230, 150), 20);
                               });
    t->m_pDiscardShadow = Image(60, 40, [](HDC dc) { Fill(dc, 0, 0, 60, 40, RGB(10, 80, 40)); });
    for (int k = 0; k < 4; ++k)
        t->m_hPlayerState[k] = Paint(48, 24,
                                     [k](HDC dc)
                                     {
                                         const COLORREF c[4] = {RGB(200, 200, 0), RGB(200, 0, 0),
                                                                RGB(0, 0, 200), RGB(0, 200, 200)};
                                         Fill(dc, 0, 0, 24, 24, c[k]);
                                         Fill(dc, 24, 0, 48, 24, RGB(255, 255, 255));
                                     });
    t->m_hRoundWindBack = Paint(170, 60, [](HDC dc) { Fill(dc, 0, 0, 170, 60, kWood); });
    t->m_hFlower = Paint(32, 16,
                         [](HDC dc)
                         {
                             Fill(dc, 0, 0, 16, 16, RGB(240, 80, 160));
                             Fill(dc, 16, 0, 32, 16, RGB(0, 0, 0));
                         });
    t->m_pPlayerAnalysis = Image(48, 16,
                                 [](HDC dc)
                                 {
                                     Fill(dc, 0, 0, 16, 16, RGB(220, 60, 60));
                                     Fill(dc, 16, 0, 32, 16, RGB(60, 60, 220));
                                     Fill(dc, 32, 0, 48, 16, RGB(220, 180, 40));
                                 });
    t->m_pNumberAnalysis =
        Image(100, 16,
              [](HDC dc)
              {
                  for (int d = 0; d < 10; ++d)
                  {
                      // Digit d takes ten columns from d * 10, so 7 lies in 70 to 79. The second
                      // byte is the terminator that Text needs, since it passes no length.
                      char s[2] = {(char)('0' + d), 0};
                      Text(dc, s, d * 10, 0, d * 10 + 10, 16, RGB(255, 255, 255), 14);
                  }
              });
    // Avatar sizes as the layout file gives them; the calculation places them.
    for (int s = 0; s < 4; ++s)
        SetRect(&t->m_rcAvatar[s], 0, 0, 96, 96);
    t->CalcLayout(width, height);
}

// Returns false when no PNG encoder is found or the save fails. The path is read in the system's
// ANSI code page.
bool SavePng(HDC hdc, int x, int y, int w, int h, const char* path)
{
    StartGdiplusOnce();
    HBITMAP copy = MakeBitmap(w, h);
    HDC dc = CreateCompatibleDC(Screen());
    HGDIOBJ old = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, w, h, hdc, x, y, SRCCOPY);
    // GDI+ must not be given a bitmap that is still selected into a DC, so the copy is released
    // before it is wrapped.
    SelectObject(dc, old);
    DeleteDC(dc);
    bool ok = false;
    {
        // The inner block ends the image's life before the copy is deleted, as GDI+ requires the
        // bitmap to outlast the object built on it.
        Gdiplus::Bitmap image(copy, NULL);
        UINT n = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&n, &size);
        // Sized in bytes, not as n entries: the strings the codec records point to, MimeType among
        // them, are stored behind the records in the same buffer.
        std::vector<BYTE> buffer(size);
        auto* codecs = (Gdiplus::ImageCodecInfo*)buffer.data();
        Gdiplus::GetImageEncoders(n, size, codecs);
        for (UINT i = 0; i < n; ++i)
        {
            if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
            {
                wchar_t wide[MAX_PATH];
                MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
                ok = image.Save(wide, &codecs[i].Clsid, NULL) == Gdiplus::Ok;
                break;
            }
        }
    }
    DeleteObject(copy);
    return ok;
}

} // namespace fixture
