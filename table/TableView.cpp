/*
 * Fills the back buffer's layers for the table. The background starts with the skinned panes and
 * pictures, over which come the game's static parts, the rule pane and the title line; the middle
 * layer is the game's tiles with the claim choices and the hint on top; animation entries draw
 * themselves through their callbacks. The theme and the game are fetched from the frame services
 * on each use rather than kept, so a missing one only leaves out what depends on it. Positions
 * come from CGameTheme::CalcLayout, which must have run for the current frame size before anything
 * is painted.
 */
#include "table/TableView.h"

#include <objidl.h>
#include <gdiplus.h>

#include "afx.h"
#include "core/text/Log.h"
#include "rules/MahJongObj.h"
#include "table/FrameServices.h"
#include "net/LaunchInfo.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableGame.h"

namespace
{

CGameTheme* Theme()
{
    IFrameServices* frame = GetFrameServices();
    return frame ? frame->GetTheme() : nullptr;
}

ITableGame* Game()
{
    IFrameServices* frame = GetFrameServices();
    return frame ? frame->GetTableGame() : nullptr;
}

// Gives 0 when there is no game or no model; callers let 0 fall into their default title and logo.
int RuleKind(ITableGame* game)
{
    CMahJongObj* model = game ? game->GetModel() : nullptr;
    return model ? model->m_Param.nGameKind : 0;
}

// Tiles the bitmap over the rectangle. The pattern starts at the DC's brush origin, not at (l, t),
// so neighbouring fills stay in step with each other. An empty or inverted rectangle paints
// nothing, and deleting the brush leaves the theme's bitmap intact.
void FillPattern(HDC hdc, HBITMAP bitmap, int l, int t, int r, int b)
{
    if (!bitmap || r <= l || b <= t)
        return;
    HBRUSH brush = CreatePatternBrush(bitmap);
    if (!brush)
        return;
    RECT rc = {l, t, r, b};
    FillRect(hdc, &rc, brush);
    DeleteObject(brush);
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CTableView::CTableView() : m_nOverlayOff(1), m_pOwner(nullptr)
{
}

CTableView::~CTableView()
{
    // The thread ticks the table part, which is destroyed before the buffer part.
    StopAnimThread();
}

bool CTableView::Init(const AnimEngineParams* params)
{
    if (!CBackBuffer::Init(params))
        return false;
    // Set before the thread starts, so that the thread never runs with the owner still null.
    m_pOwner = params->owner;
    if (!StartAnimThread(static_cast<CAnimTable*>(this), 0))
    {
        g_Log.Log("【CTableView::Init】the animation thread did not start");
        return false;
    }
    return true;
}

void CTableView::GetRect(RECT* rect)
{
    if (rect)
        SetRect(rect, 0, 0, GetViewWidth(true), GetViewHeight(true));
}

void CTableView::Flip()
{
    CGameTheme* theme = Theme();
    // The overlay goes into the back buffer before the base class flips it, which puts it above
    // everything already drawn for this frame. Magenta pixels of the bitmap are left transparent.
    if (m_nOverlayOff == 0 && theme && theme->m_hNotActivateTitle)
    {
        SIZE size = BitmapSize(theme->m_hNotActivateTitle);
        TransparentBltBitmap(GetBackDC(), 0, 0, size.cx, size.cy, theme->m_hNotActivateTitle, 0, 0,
                             RGB(255, 0, 255));
    }
    CBackBuffer::Flip();
    if (IFrameServices* frame = GetFrameServices())
        frame->StartSeatRefresh();
}

void CTableView::DrawBackground(HDC hdc, const RECT* view, const RECT* clip)
{
    PaintTable(hdc, view);
    ITableGame* game = Game();
    CGameTheme* theme = Theme();
    if (!game)
        return;
    game->PaintBackground(hdc);
    if (!theme)
        return;
    // PaintTitle selects a second font and leaves it selected. The restore below covers both,
    // because oldFont was taken before either selection.
    HGDIOBJ oldFont = SelectObject(hdc, theme->m_hFontBold);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    PaintRulePane(hdc, theme, game);
    PaintTitle(hdc, theme, game);
    SetBkMode(hdc, oldMode);
    if (oldFont)
        SelectObject(hdc, oldFont);
}

void CTableView::PaintRulePane(HDC hdc, CGameTheme* theme, ITableGame* game)
{
    IFrameServices* frame = GetFrameServices();
    // The pane is shown only until the local chair's rule word becomes non-zero, and not at all
    // while looking on.
    if (game->GetChairRuleWord(game->GetLocalChair()) != 0 || (frame && frame->IsLookOn()))
        return;
    Gdiplus::Graphics g(hdc);
    DrawImageAt(&g, theme->m_pMiniHelp, theme->m_rcMiniHelp.left, theme->m_rcMiniHelp.top);
    int flags = game->GetRuleWord(34);
    CString lines[4];
    lines[0].Format(LoadText(13140), game->GetRuleWord(36), game->GetRuleWord(37));
    // The two flags work in opposite directions: text 13143 stands for bit 8 clear but for bit 4
    // set. Flags 0 give 13143 and 13142; flags 12 give 13141 and 13143.
    lines[1] = LoadText((flags & 8) ? 13141 : 13143);
    lines[2].Format(LoadText(13103), game->GetRuleWord(39));
    lines[3] = LoadText((flags & 4) ? 13143 : 13142);
    SetTextColor(hdc, RGB(0, 0, 0));
    const RECT& pane = theme->m_rcPaneText; // {x, y, width, line height}
    // With the line height of 22 from CalcLayout, the lines start 12, 34, 56 and 78 pixels below
    // pane.top. An empty line keeps its slot, so the others do not move up.
    for (int k = 1; k <= 4; ++k)
    {
        const CString& line = lines[k - 1];
        if (!line.IsEmpty())
            TextOutA(hdc, pane.left, pane.top + k * pane.bottom - 10, line, line.GetLength());
    }
}

void CTableView::PaintTitle(HDC hdc, CGameTheme* theme, ITableGame* game)
{
    IFrameServices* frame = GetFrameServices();
    if (!frame)
        return;
    SelectObject(hdc, theme->m_hFont);
    BOOL lookOn = frame->IsLookOn();
    UINT id;
    switch (RuleKind(game))
    {
    case 3: id = lookOn ? 13292 : 13291; break;
    case 4: id = lookOn ? 13294 : 13293; break;
    case 5: id = lookOn ? 13118 : 13117; break;
    default: id = lookOn ? 13312 : 13311; break;
    }
    CString format = LoadText(id);
    if (format.IsEmpty())
        return;
    const LaunchInfo* launch = frame->GetLaunchInfo();
    char third[21] = "", user[21] = "";
    if (launch)
    {
        // Copies at most 20 characters and always terminates; without launch data both strings
        // stay empty.
        lstrcpynA(third, launch->text3, sizeof(third));
        lstrcpynA(user, launch->userName, sizeof(user));
    }
    CString title;
    // The format is itself a string resource, so each title text must take exactly these three
    // strings in this order.
    title.Format(format, (const char*)frame->GetVersionText(), third, user);
    COLORREF colour;
    // Missing settings count as skin 0.
    switch (frame->GetSettings() ? frame->GetSettings()->SkinBack : 0)
    {
    case 0: colour = RGB(205, 154, 203); break;
    case 1: colour = RGB(119, 184, 239); break;
    case 2: colour = RGB(167, 194, 117); break;
    default: colour = RGB(233, 221, 188); break;
    }
    SetTextColor(hdc, colour);
    RECT rc = {113, 0, 496, 24};
    DrawTextA(hdc, title, title.GetLength(), &rc, DT_SINGLELINE | DT_VCENTER);
}

void CTableView::PaintTable(HDC hdc, const RECT* view)
{
    CGameTheme* theme = Theme();
    if (!theme || !view)
        return;
    const int W = theme->m_nWindowWidth, H = theme->m_nWindowHeight;
    SIZE s[9];
    for (int k = 0; k < 9; ++k)
        s[k] = BitmapSize(theme->m_hGamePane[k]);

    // Corners.
    struct Corner
    {
        int pane, x, y;
    };
    // Panes 0 to 3 run anticlockwise from the top left, which is why 3 is the top right corner and
    // 2 the bottom right.
    const Corner corners[] = {
        {0, 0, 0},
        {1, 0, H - s[1].cy},
        {3, W - s[3].cx, 0},
        {2, view->right - s[2].cx, H - s[2].cy},
    };
    for (const Corner& c : corners)
    {
        HBITMAP b = theme->m_hGamePane[c.pane];
        if (b)
            theme->BltBitmap(hdc, c.x, c.y, s[c.pane].cx, s[c.pane].cy, b, 0, 0, SRCCOPY);
    }
    // Edges and the felt.
    FillPattern(hdc, theme->m_hGamePane[4], view->left, s[0].cy, s[4].cx, H - s[1].cy);
    FillPattern(hdc, theme->m_hGamePane[5], s[0].cx, view->top, W - s[3].cx, view->top + s[5].cy);
    FillPattern(hdc, theme->m_hGamePane[6], view->left + s[1].cx, H - s[6].cy, W - s[2].cx, H);
    FillPattern(hdc, theme->m_hGamePane[7], W - s[7].cx, view->top + s[5].cy, W, H - s[2].cy);
    // The felt is what remains inside the four edge panes; its width also sets the length of the
    // divider strip below.
    RECT felt = {view->left + s[4].cx, view->top + s[5].cy, W - s[7].cx, H - s[6].cy};
    FillPattern(hdc, theme->m_hGamePane[8], felt.left, felt.top, felt.right, felt.bottom);
    const int fw = felt.right - felt.left, fh = felt.bottom - felt.top;

    Gdiplus::Graphics g(hdc);
    DrawImageStretched(&g, theme->m_pSecond, felt.left, felt.top, fw, fh);
    DrawImageAt(&g, theme->m_pMeiHua, fw - ImageWidth(theme->m_pMeiHua),
                fh - ImageHeight(theme->m_pMeiHua));
    ITableGame* game = Game();
    const int kind = RuleKind(game);
    if (game && kind == 6)
        DrawImageAt(&g, theme->m_pTailEnd, theme->m_rcRoundWind.left + 12,
                    theme->m_rcRoundWind.bottom - 26);
    DrawImageAt(&g, theme->m_pLeaf, 0, H - ImageHeight(theme->m_pLeaf) - 103);
    DrawImageAt(&g, theme->m_pSquare, W - ImageWidth(theme->m_pSquare) - 2,
                H - ImageHeight(theme->m_pSquare) - 2);
    DrawImageAt(&g, theme->m_pMeiHuaUp, W - ImageWidth(theme->m_pMeiHuaUp), 26);
    if (game)
    {
        // Kinds 3, 4 and 5 take logos 0, 1 and 2, kind 6 takes logo 3, and any other kind falls
        // back to logo 0.
        int logo = (kind >= 3 && kind <= 5) ? kind - 3 : (kind == 6 ? 3 : 0);
        DrawImageAt(&g, theme->m_pMajongLogo[logo], 0, 26);
    }
    if (Gdiplus::Bitmap* divide = theme->m_pBackDivide)
    {
        Gdiplus::TextureBrush brush(divide);
        int top = H - s[6].cy - 100;
        // A texture brush tiles from the coordinate origin, so it is shifted to the strip's corner
        // to begin with a whole image. The strip is one image high and repeats only sideways. Its
        // top is the play area's inner bottom in CalcLayout, and the bottom bar begins right
        // beneath it.
        brush.TranslateTransform((Gdiplus::REAL)s[4].cx, (Gdiplus::REAL)top);
        g.FillRectangle(&brush, s[4].cx, top, fw, ImageHeight(divide));
    }
    if (game && game->IsPlayAreaShown())
    {
        for (int k = 0; k < 3; ++k)
        {
            // Control button k uses main button slot k + 1, since slot 0 belongs to the rule pane.
            // The backing is drawn first, 10 pixels up and left, so that the button lies on it.
            const RECT& b = theme->m_rcMainButton[k + 1];
            DrawImageAt(&g, theme->m_pCtrlButBack, b.left - 10, b.top - 10);
            DrawImageAt(&g, theme->m_pCtrlButton[k], b.left, b.top);
        }
    }
}

void CTableView::DrawMiddle(HDC hdc, const RECT* view, const RECT* clip)
{
    ITableGame* game = Game();
    IFrameServices* frame = GetFrameServices();
    if (!game || !frame)
        return;
    game->PaintMiddle(hdc);
    CDC* dc = CDC::FromHandle(hdc);
    // Drawn after the tiles so that they cover them, with the hint on top of the choices.
    frame->DrawClaimChoices(dc);
    frame->DrawTileHint(dc);
}

void CTableView::DrawAnimItem(HDC hdc, const RECT* view, AnimEntry* entry)
{
    // An entry without a callback draws nothing. The entry is passed along so that one owner can
    // tell several entries apart.
    if (entry && entry->callback)
        entry->callback->OnAnimDraw(hdc, entry);
}
