#include "table/MeldChoice.h"

#include <objidl.h>
#include <gdiplus.h>

#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/MahjongClientTile.h"

namespace
{
const int kChoiceView = 19;
const int kWidth = 224;
const int kHeight = 94;

int SmallLayout()
{
    IFrameServices* frame = GetFrameServices();
    return frame && frame->IsMainWndSmall() ? 1 : 0;
}
} // namespace

CMeldChoice::CMeldChoice(CMahJongObj* owner)
    : m_bVisible(FALSE), m_bHover(FALSE), m_nType(-1), m_nX(0), m_nY(0), m_nWidth(kWidth),
      m_nHeight(kHeight)
{
    for (int i = 0; i < 4; ++i)
    {
        m_pTiles[i] = new CMahjongClientTile(owner);
        m_pTiles[i]->SetView(kChoiceView);
    }
}

CMeldChoice::~CMeldChoice()
{
    for (int i = 0; i < 4; ++i)
        delete m_pTiles[i];
}

void CMeldChoice::PlaceTiles(int dy)
{
    CGameTheme* theme = ClientTheme();
    const int S = SmallLayout();
    POINT first = {0, 0};
    if (theme)
        first = theme->m_ptShowGroupFirstTile[m_nType <= MELD_PONG ? 0 : 1];
    int w, h, e;
    GetTileSize(kChoiceView, &w, &h, &e);
    const int x0 = m_nX + first.x + 50 - 22 * S;
    const int y0 = m_nY + first.y + dy;
    // Each tile at its view's size in the current layout: the choice is moved, not set
    // again, when the table changes its size class.
    for (int i = 0; i < 4; ++i)
        m_pTiles[i]->SetView(kChoiceView);
    for (int i = 0; i < 3; ++i)
        m_pTiles[i]->SetPos(x0 + i * w, y0);
    if (IsKong())
        m_pTiles[3]->SetPos(x0 + w, y0 - e);
}

void CMeldChoice::Set(int x, int y, const MeldInfo* meld)
{
    if (!meld)
        return;
    m_nX = x;
    m_nY = y;
    m_bVisible = TRUE;
    m_nType = meld->nType;
    // The option answers the mouse where its panel is drawn: choices stand side by side and
    // row over row at the panel's size, and a larger area would reach into the neighbours.
    CGameTheme* theme = ClientTheme();
    const int w = theme ? ImageWidth(theme->m_pShowGroup) : 0;
    const int h = theme ? ImageHeight(theme->m_pShowGroup) : 0;
    if (w > 0 && h > 0)
    {
        m_nWidth = w;
        m_nHeight = h;
    }
    else
        InitSize();
    for (int i = 0; i < 4; ++i)
    {
        m_pTiles[i]->SetCode(i < 3 || IsKong() ? meld->stones[i].nCode : 0);
        m_pTiles[i]->SetView(kChoiceView);
    }
    PlaceTiles(5 - SmallLayout());
}

void CMeldChoice::SetAtThemePoint(const MeldInfo* meld)
{
    // The tiles go to the theme's first-tile point alone: placing them from a panel at (0, 0)
    // adds that point once.
    Set(0, 0, meld);
}

void CMeldChoice::Move(int x, int y)
{
    m_nX = x;
    m_nY = y;
    PlaceTiles(7 - 3 * SmallLayout());
}

void CMeldChoice::InitSize()
{
    m_nWidth = kWidth;
    m_nHeight = kHeight;
}

void CMeldChoice::Draw(HDC hdc)
{
    if (!hdc || !m_bVisible)
        return;
    CGameTheme* theme = ClientTheme();
    const int S = SmallLayout();
    if (theme)
    {
        Gdiplus::Graphics g(hdc);
        DrawImageAt(&g, theme->m_pShowGroup, m_nX, m_nY);
        if (theme->m_pShowGroup1)
        {
            const int cw = ImageWidth(theme->m_pShowGroup1) / 5;
            const int ch = ImageHeight(theme->m_pShowGroup1);
            int cell = 2;
            if (m_nType == MELD_CHOW)
                cell = 0;
            else if (m_nType == MELD_PONG)
                cell = 1;
            else if (m_nType == MELD_WIND_SET)
                cell = 3;
            DrawImagePart(&g, theme->m_pShowGroup1, m_nX + 5 - S, m_nY + 17 - 2 * S, cell * cw, 0,
                          cw, ch);
        }
    }
    for (int i = 0; i < 3; ++i)
        m_pTiles[i]->Draw(hdc);
    if (IsKong())
        m_pTiles[3]->Draw(hdc);
}

BOOL CMeldChoice::HitTest(POINT pt)
{
    m_bHover = m_bVisible && pt.x >= m_nX && pt.x <= m_nX + m_nWidth && pt.y >= m_nY &&
               pt.y <= m_nY + m_nHeight;
    return m_bHover;
}

int CMeldChoice::GetTiles(int* codes) const
{
    const int n = IsKong() ? 4 : 3;
    if (codes)
        for (int i = 0; i < n; ++i)
            codes[i] = m_pTiles[i]->GetCode();
    return n;
}
