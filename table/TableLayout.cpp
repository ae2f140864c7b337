// CGameTheme::CalcLayout: every table position the layout file does not give, derived from the
// frame size, the background panes, the tile sizes and the sizes of the loaded images.
//
// The play area is the frame less the borders of the background (left and right edge panes,
// top and bottom edge panes); its inner bottom leaves a 100-pixel band for the bottom bar.
// Seats are indexed by screen position: 0 left, 1 top, 2 right, 3 bottom (the local player).
#include "table/GameTheme.h"

#include <objidl.h>
#include <gdiplus.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "table/ImageDraw.h"

namespace
{
struct Size
{
    int w;
    int h;
};

Size Of(HBITMAP h)
{
    const SIZE s = BitmapSize(h);
    return Size{s.cx, s.cy};
}

Size Of(Gdiplus::Bitmap* image)
{
    if (!image)
        return Size{0, 0};
    return Size{(int)image->GetWidth(), (int)image->GetHeight()};
}

RECT Rect(int left, int top, int right, int bottom)
{
    RECT rc = {left, top, right, bottom};
    return rc;
}

RECT RectWH(int left, int top, int w, int h)
{
    return Rect(left, top, left + w, top + h);
}

// Frame counts of the cartoon strips 0-9.
const int kCartoonFrames[10] = {22, 28, 28, 22, 28, 20, 20, 20, 36, 36};
// The cartoon whose frame places anchor k (1-10).
const int kAnchorCartoon[11] = {0, 2, 8, 3, 0, 1, 9, 5, 6, 7, 4};
// Room between a portrait and the hand row beside it.
const int kPortraitGap = 8;

} // namespace

int CartoonFrameCount(int n)
{
    return n >= 0 && n < 10 ? kCartoonFrames[n] : 0;
}

void CGameTheme::CalcLayout(int width, int height)
{
    const int W = width, H = height;
    const BOOL S = IsSmallLayoutCalc(W, H);
    const int K = S ? 14 : 17;
    const int M = S ? 128 : 214;
    const int HX = S ? 50 : 138;
    const TileSize* t = m_sTileSize;

    // 1. Play area.
    const int L = Of(m_hGamePane[4]).w;
    const int T = Of(m_hGamePane[5]).h;
    const int R = W - Of(m_hGamePane[7]).w;
    const int B = H - Of(m_hGamePane[6]).h;
    const int Bi = B - 100;

    // 2. Bottom bar.
    m_rcBottomBar = Rect(L, B + Of(m_pBackDivide).h - 100, R - 200, B);

    // 3. Rule pane.
    Size mh = Of(m_pMiniHelp);
    int px = (R - L - mh.w) / 2, py = (Bi - T - mh.h) / 2;
    m_rcMiniHelp = RectWH(px, py, mh.w, mh.h);
    m_rcPaneText = Rect(px + (S ? 161 : 192), py + (S ? 78 : 104), 52, 22);

    // 4. Main button 0, on the rule pane.
    Size b0 = Of(m_pMainButton0);
    m_rcMainButton[0] = RectWH(px + (S ? 126 : 144), py + (S ? 246 : 285), b0.w / 5, b0.h);

    // 5. Main buttons 12-15 right of the bottom bar.
    Size b12 = Of(m_hMainButton[12]);
    int q = b12.w / 4, r = m_rcBottomBar.right, u = m_rcBottomBar.top;
    m_rcMainButton[12] = RectWH(r + 107, u + 54, q, b12.h);
    m_rcMainButton[13] = RectWH(r + 12, u + 10, q, b12.h);
    m_rcMainButton[14] = RectWH(r + 107, u + 10, q, b12.h);
    m_rcMainButton[15] = RectWH(r + 12, u + 54, q, b12.h);

    // 6. The three control buttons above the local hand.
    Size b1 = Of(m_pMainButton[0]);
    int cw = Of(m_pCtrlButBack).w;
    int base = R - M - t[14].cx - t[2].cx + 10;
    int buttonTop = Bi - K - b1.h - t[3].cy - 11;
    for (int k = 0; k < 3; ++k)
        m_rcMainButton[k + 1] = RectWH(base - (3 - k) * cw, buttonTop, b1.w / 5, b1.h);

    // 7. Caption buttons along the top edge.
    Size b9 = Of(m_hMainButton[9]), b10 = Of(m_hMainButton[10]), b11 = Of(m_hMainButton[11]);
    m_rcMainButton[9] = RectWH(W - 78, 0, b9.w / 4, b9.h);
    m_rcMainButton[10] = RectWH(W - 54, 0, b10.w / 8, b10.h);
    m_rcMainButton[11] = RectWH(W - 34, 0, b11.w / 4, b11.h);
    Size b4 = Of(m_hMainButton[4]);
    int q4 = b4.w / 4, right = W - 101;
    for (int n = 8; n >= 4; --n)
    {
        m_rcMainButton[n] = Rect(right - q4, 0, right, b4.h);
        right -= q4;
    }

    // 8. Seats.
    Size sh = Of(m_pDiscardShadow);
    Size ps = Of(m_hPlayerState[0]);
    Size ps3 = Of(m_hPlayerState[3]);
    Size cartoon[10];
    int fw[10], X[10], Y[10];
    for (int n = 0; n < 10; ++n)
    {
        cartoon[n] = Of(m_pCartoon[n]);
        fw[n] = cartoon[n].w / kCartoonFrames[n];
        X[n] = (R - fw[n] - L) / 2 + L;
        Y[n] = (Bi - T - cartoon[n].h) / 2 + T;
    }
    auto hc = [&](int n) { return cartoon[n].h; };

    POINT bottomMove = {0, 0};
    for (int s = 0; s < 4; ++s)
    {
        RECT& portrait = m_rcAvatar[s];
        const int aw = portrait.right - portrait.left, ah = portrait.bottom - portrait.top;
        int left, top;
        switch (s)
        {
        case 0:
            left = L;
            top = T + (Bi - T - ah) / 2;
            break;
        case 1:
            left = L + (R - L - aw) / 2;
            top = T + 14;
            break;
        case 2:
            left = R - aw;
            top = T + (Bi - T - ah) / 2;
            break;
        default:
            left = L + (R - L - aw) / 2;
            top = Bi - K - ah;
            break;
        }
        int dx = left - portrait.left;
        const int dy = top - portrait.top;
        if (s == 3)
        {
            // The claim choices and the sound window keep their places above the local hand:
            // they follow the centred place from where they were last put, whether or not the
            // file was read again (the portrait itself stands beside the row below, so its
            // move is not theirs).
            bottomMove.x = left - m_ptShowGroupAnchor.x;
            bottomMove.y = top - m_ptShowGroupAnchor.y;
            m_ptShowGroupAnchor.x = left;
            m_ptShowGroupAnchor.y = top;
        }
        // Centred at their rows' own edge, the top and the local portraits would lie under
        // their hand rows, which paint over them (the local one wholly, whatever its picture):
        // they stand beside the row's left end instead (the top one left of its drawn-tile
        // slot, the local one left of its first meld). The seat's other records keep the
        // centred place (A below is that place; m_rcAvatar takes the portrait's own).
        const RECT A = RectWH(left, top, aw, ah);
        if (s == 1)
        {
            int rowLeft = (R - L + 14 * t[1].cx) / 2 - 13 * (t[1].cx - 1) - 5;
            left = std::max(L, rowLeft - kPortraitGap - aw);
        }
        else if (s == 3)
        {
            int meldLeft = (R - L - 14 * t[3].cx - 5) / 2 - 30;
            left = std::max(L, meldLeft - kPortraitGap - aw);
        }
        dx = left - portrait.left;
        portrait = RectWH(left, top, aw, ah);
        OffsetSeat(s, dx, dy);

        Size tr = Of(m_pTrend[s]);
        RECT& wall = m_rcWall[s];
        POINT& hand = m_ptHand[s];
        RECT& flower = m_rcFlowerArea[s];
        RECT& shadow = m_rcDiscardTileShadow[s];
        RECT& state = m_rcState[s];
        const int avatarMidY = A.top + ah / 2, avatarMidX = A.left + aw / 2;
        switch (s)
        {
        case 0:
        {
            m_rcSeatStrip[0] = Rect(A.right - 102, A.bottom, A.right, A.bottom + 32);
            hand.x = L + HX;
            hand.y = (Bi - T - 14 * t[0].edge) / 2 + 20;
            int wt = (Bi - T - (18 * t[12].cy - 16 * t[12].edge)) / 2 + (S ? 10 : 0);
            wall = RectWH(L + t[0].cx + M, wt, t[12].cx, 18 * (t[12].cy - t[12].edge));
            int fr = wall.left - (wall.left - tr.w - hand.x - t[0].cx) / 2;
            flower = Rect(fr - tr.w, hand.y, fr, hand.y + tr.h);
            m_ptMeld[0].x = flower.left - t[4].cx;
            m_ptMeld[0].y = hand.y - 45;
            m_rcDiscard[0] =
                Rect(wall.right + 1, wall.top - 4, wall.right + 1 + 3 * t[16].cx, wall.bottom - 4);
            shadow = RectWH(flower.left, avatarMidY - sh.h / 2, sh.w, sh.h);
            state = RectWH(flower.left - ps.w / 2 - 2, avatarMidY - ps.h / 2, ps.w / 2, ps.h);
            m_rcPlayerState[0] = RectWH(A.left, A.bottom - ps3.h, ps3.w / 2, ps3.h);
            break;
        }
        case 1:
        {
            m_rcSeatStrip[1] = Rect(portrait.left, A.top - 26, portrait.left + 120, A.top);
            hand.x = (R - L + 14 * t[1].cx) / 2;
            hand.y = T + K;
            wall = RectWH((R - L - 18 * t[13].cx) / 2, hand.y + t[1].cy + tr.h + t[13].edge - 4,
                          18 * t[13].cx, t[13].cy);
            flower = RectWH(wall.right, hand.y + t[1].cy, tr.w, tr.h);
            m_ptMeld[1] = hand;
            m_rcDiscard[1] =
                Rect(wall.left, wall.bottom + 1, wall.right, wall.bottom + 3 * t[17].cy);
            shadow = RectWH(avatarMidX - sh.w / 2, flower.top, sh.w, sh.h);
            state = Rect(shadow.left - ps.w / 2 - 15, wall.top - t[13].edge - ps.h,
                         shadow.left - 15, wall.top - t[13].edge);
            break;
        }
        case 2:
        {
            m_rcSeatStrip[2] = Rect(A.left, A.bottom, A.left + 102, A.bottom + 32);
            hand.x = R - HX - t[2].edge;
            hand.y = (Bi - T + 14 * t[2].edge) / 2;
            int wt = (Bi - T - (18 * t[14].cy - 16 * t[14].edge)) / 2 + (S ? 10 : 0);
            int wr = R - t[2].cx - M;
            wall = Rect(wr - t[14].cx, wt, wr, wt + 18 * (t[14].cy - t[14].edge));
            int trw0 = Of(m_pTrend[0]).w;
            int fl = wall.right + (hand.x - trw0 - wall.right) / 2;
            flower = RectWH(fl, wall.bottom - 31, trw0, tr.h);
            m_ptMeld[2] = hand;
            m_rcDiscard[2] =
                Rect(wall.right - 3 * t[18].cx, wall.top + 6, wall.left - 1, wall.bottom + 6);
            shadow = RectWH(flower.right - sh.w, avatarMidY - sh.h / 2, sh.w, sh.h);
            state = RectWH(shadow.right + 2, avatarMidY - ps.h / 2, ps.w / 2, ps.h);
            m_rcPlayerState[2] = RectWH(A.right - ps3.w / 2, A.bottom - ps3.h, ps3.w / 2, ps3.h);
            break;
        }
        default:
        {
            m_rcSeatStrip[3] = Rect(portrait.left, A.bottom, portrait.left, A.bottom);
            hand.x = (R - L - 14 * t[3].cx - 5) / 2;
            hand.y = Bi - K - t[3].cy;
            int wb = m_rcMainButton[1].top - 7;
            wall = Rect((R - L - 18 * t[15].cx) / 2, wb - t[15].cy,
                        (R - L - 18 * t[15].cx) / 2 + 18 * t[15].cx, wb);
            flower = Rect(hand.x, hand.y - tr.h, hand.x + tr.w, hand.y);
            m_ptMeld[3].x = hand.x - 30;
            m_ptMeld[3].y = hand.y;
            m_rcDiscard[3] = Rect(wall.left, wall.bottom - 3 * (t[19].cy + 2), wall.right,
                                  wall.top - t[15].edge - 6);
            shadow = RectWH(avatarMidX - sh.w / 2, m_rcMainButton[1].bottom - sh.h, sh.w, sh.h);
            state = RectWH(shadow.left - ps.w / 2 - 15, wall.bottom, ps.w / 2, ps.h);
            break;
        }
        }
        if (s == 1 || s == 3)
        {
            int mid = state.top + (state.bottom - state.top) / 2;
            m_rcPlayerState[s] = RectWH(state.left - ps3.w / 2, mid - ps3.h / 2, ps3.w / 2, ps3.h);
        }

        // Cartoon anchors of this seat.
        POINT* c = m_ptCartoon[s];
        c[0].x = c[0].y = 0;
        for (int k = 1; k <= 10; ++k)
        {
            int n = kAnchorCartoon[k];
            int x = 0, y = 0;
            switch (k)
            {
            case 1:
                if (s == 0)
                    x = A.right - 102, y = A.bottom - hc(2) - 29;
                else if (s == 1)
                    x = X[2], y = T - 195;
                else if (s == 2)
                    x = A.right - fw[2] + 16, y = A.bottom - hc(2) + 29;
                else
                    x = X[2], y = A.bottom - hc(2);
                break;
            case 2:
                if (s == 0)
                    x = 0, y = Y[8] + 10;
                else if (s == 1)
                    x = X[8], y = T - 20;
                else if (s == 2)
                    x = A.right - fw[8], y = Y[8] + 10;
                else
                    x = X[8], y = A.bottom - hc(8) - 50;
                break;
            case 3: x = X[3], y = Y[3]; break;
            case 4:
                if (s == 0)
                    x = A.right - 71, y = Y[0];
                else if (s == 1)
                    x = A.left - 118, y = -19;
                else if (s == 2)
                    x = A.right - fw[0] + 112, y = Y[0];
                else
                    x = A.left - 118, y = A.bottom - hc(0) + 8;
                break;
            case 5:
                if (s == 0)
                    x = 0, y = Y[1];
                else if (s == 1)
                    x = X[1], y = -26;
                else if (s == 2)
                    x = A.right - fw[1], y = Y[1];
                else
                    x = X[1], y = A.bottom - hc(1);
                break;
            case 6:
                if (s == 0)
                    x = 10, y = Y[9];
                else if (s == 1)
                    x = X[9], y = T;
                else if (s == 2)
                    x = A.right - fw[9] - 10, y = A.bottom - hc(9);
                else
                    x = X[9], y = Bi - hc(9) - 60;
                break;
            case 10:
                if (s == 0)
                    x = A.right - 30, y = Y[4];
                else if (s == 1)
                    x = X[4], y = A.bottom - 84;
                else if (s == 2)
                    x = A.right - fw[4] - 122, y = Y[4];
                else
                    x = X[4], y = A.top - hc(4) + 51;
                break;
            default: // 7, 8, 9: cartoons 5, 6, 7
                if (s == 0)
                    x = A.right - 30, y = Y[n];
                else if (s == 1)
                    x = X[n], y = A.bottom - 80;
                else if (s == 2)
                    x = A.left - fw[n] + 40, y = Y[n];
                else
                    x = X[n], y = A.top - hc(n) + 30;
                break;
            }
            c[k].x = x;
            c[k].y = y;
        }
    }

    for (int i = 0; i < THEME_SHOWGROUP_POINTS; ++i)
        OffsetPoint(&m_ptShowGroup[i], bottomMove.x, bottomMove.y);
    OffsetPoint(&m_sThemeSound.m_ptWnd, bottomMove.x, bottomMove.y);

    // 9. The side discard areas stay between the top and bottom walls. The left area's top
    // follows the top wall, which is placed after the left seat.
    const RECT& wl = m_rcWall[0];
    const RECT& wt = m_rcWall[1];
    const RECT& wr = m_rcWall[2];
    const RECT& wb = m_rcWall[3];
    m_rcDiscard[0].top = wt.bottom + t[16].edge;
    if (wl.top < wt.bottom)
        m_rcDiscard[0].top = wt.bottom;
    if (wl.bottom > wb.top)
        m_rcDiscard[0].bottom = wb.top - t[15].edge;
    if (wr.top < wt.bottom)
        m_rcDiscard[2].top = wt.bottom;
    m_rcDiscard[2].bottom = wb.top - 2 * t[15].edge;
    if (m_rcFlowerArea[3].left < wl.right)
    {
        int fwid = m_rcFlowerArea[3].right - m_rcFlowerArea[3].left;
        m_rcFlowerArea[3].left = wl.right + 8;
        m_rcFlowerArea[3].right = wl.right + 8 + fwid;
    }

    // 10. Multiple-score window above the local hand.
    Size ms = Of(m_hMultipleScore);
    Size mb = Of(m_hMultiple[0]);
    int Yh = m_ptHand[3].y;
    int mx = (R - L - ms.w) / 2;
    m_sMultipleScore.m_rcWnd = Rect(mx, Yh - ms.h, mx + ms.w, Yh);
    int b4w = mb.w / 4;
    int bx = (ms.w - 5 * b4w) / 2;
    for (int i = 0; i < 5; ++i)
        m_sMultipleScore.m_rcBtn[i] = RectWH(bx + i * b4w, 44, b4w, mb.h);
    m_sMultipleScore.m_rcCountdown = Rect(32, 126, 45, 149);
    m_sMultipleScore.m_ptText.x = 158;
    m_sMultipleScore.m_ptText.y = 114;
    m_sMultipleScore.m_rcMarkOffset = Rect((b4w - 25) / 2, 30, (b4w - 25) / 2 + 25, 51);

    // 11. Table centre and the countdown.
    m_rcTableCentre = Rect(wl.right, wt.bottom, wr.left, wb.top - t[15].edge);
    Size tb = Of(m_pTimerBack);
    int tw = tb.w / 5;
    int cx = m_rcTableCentre.left + (m_rcTableCentre.right - m_rcTableCentre.left - tw) / 2;
    int cy = m_rcTableCentre.top + (m_rcTableCentre.bottom - m_rcTableCentre.top - tb.h) / 2;
    m_rcTimerBack = RectWH(cx, cy, tw, tb.h);
    m_rcTimerDigits = Rect(cx + 55, cy + 55, cx + 80, cy + 83);

    // 12. Round-wind panel.
    Size rw = Of(m_hRoundWindBack);
    m_rcRoundWind = RectWH(W - 199, 46, rw.w, rw.h);
    for (int k = 1; k <= 4; ++k)
        m_rcRoundWindMark[k - 1] =
            Rect(m_rcRoundWind.left + 35 * k, 55, m_rcRoundWind.left + 35 * k + 30, 84);

    // 13. Result window anchors.
    Size res = Of(m_hResultWnd);
    m_nResultBmpWidth = res.w;
    m_nResultBmpHeight = res.h;
    static const int kResultSmall[5] = {116, 102, 115, 120, 19};
    static const int kResultLarge[5] = {136, 116, 117, 123, 21};
    memcpy(m_nResultOffset, S ? kResultSmall : kResultLarge, sizeof(m_nResultOffset));

    // 14.
    m_nWindowWidth = W;
    m_nWindowHeight = H;
}
