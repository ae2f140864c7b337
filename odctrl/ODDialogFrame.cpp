/*
 * Paints the caption of a skinned dialog, finds which of its buttons a point hits and builds the
 * regions that shape it. Settings travel one way: they are read into static defaults, and
 * ApplyTheme copies those into an object except where an m_bOwn flag marks the value as the
 * object's own. LoadSettings therefore has to run before ApplyTheme for new settings to show.
 * Painting and hit testing take their rectangles from the same placement routine, which depends on
 * the style bits, the loaded pictures and the maximised and minimised flags.
 */
#include "ODDialogFrame.h"

#include <stdlib.h>

#include "ODResMgr.h"
#include "ODWndHelpers.h"
#include "parts/ODDrawBuffer.h"

namespace
{
const char* const kPosKeys[CODDialogFrame::PosCount] = {
    "TitleSyeMenuPos", "TitleMinBtnPos", "TitleMaxBtnPos", "TitleExitBtnPos", "TitleTextPos"};
// Indexed by the Img values, so the order has to match that enum. The loops below also rely on it:
// the three title pictures come first and everything from ImgSysMenu on is an icon or button.
const char* const kDialogFrameImageKeys[CODDialogFrame::ImgCount] = {
    "TitleStartImg",  "TitleCenterImg", "TitleEndImg",     "TitleSyeMenuImg",
    "TitleMinBtnImg", "TitleMaxBtnImg", "TitleExitBtnImg", "TitleZoomBtnImg"};
} // namespace

// x is a gap: from the caption's left for the icon, from the neighbour on the right for a button,
// from the icon for the text. A y of 65535 asks PlaceY to centre the part vertically.
POINT CODDialogFrame::s_pos[PosCount] = {
    {14, 65535}, {2, 65535}, {2, 65535}, {4, 65535}, {6, 65535}};
COLORREF CODDialogFrame::s_crText = 0xFFFFFF;
COLORREF CODDialogFrame::s_crTitleStart = 0xFF0000;
COLORREF CODDialogFrame::s_crTitleEnd = 0xFF0000;
int CODDialogFrame::s_nTitleBkMode = 0;
int CODDialogFrame::s_nTitleAlign = 0;
char CODDialogFrame::s_szTitleMove[128] = "0.0";
char CODDialogFrame::s_szImages[ImgCount][128];

// Copies the defaults as they are now, but loads no pictures. Until ApplyTheme runs, the picture
// slots stay unfilled and the caption falls back to the gradient without buttons.
CODDialogFrame::CODDialogFrame()
    : m_crText(s_crText), m_crTitleStart(s_crTitleStart), m_crTitleEnd(s_crTitleEnd),
      m_bOwnText(FALSE), m_bOwnStart(FALSE), m_bOwnEnd(FALSE), m_nTitleBkMode(s_nTitleBkMode),
      m_bOwnBkMode(FALSE), m_nTitleAlign(s_nTitleAlign), m_bOwnAlign(FALSE), m_bOwnMove(FALSE),
      m_dwStyle(0), m_bInactive(FALSE), m_bMaximized(FALSE), m_bMinimized(FALSE),
      m_bTitleLive(FALSE)
{
    for (int i = 0; i < PosCount; ++i)
    {
        m_pos[i] = s_pos[i];
        m_bOwnPos[i] = FALSE;
    }
    for (int i = 0; i < ImgCount; ++i)
    {
        lstrcpynA(m_szImages[i], s_szImages[i], sizeof(m_szImages[i]));
        m_bOwnImage[i] = FALSE;
    }
    lstrcpynA(m_szTitleMove, s_szTitleMove, sizeof(m_szTitleMove));
    m_nStates[0] = m_nStates[1] = m_nStates[2] = 0;
    m_gradient.SetColors(m_crTitleStart, m_crTitleEnd);
    LOGFONT lf;
    ODDefaultLogFont(&lf);
    m_titleText.SetFont(&lf);
    m_titleText.SetVAlign(1);
}

// A NULL owner detaches the title: m_bTitleLive turns false and ApplyTitleRow then stops the
// movement, which needs the owner's timer.
void CODDialogFrame::AttachTitle(CWnd* owner, UINT timerId)
{
    m_titleText.SetOwner(owner, timerId, 0);
    m_bTitleLive = owner != NULL;
    ApplyTitleRow();
}

CODDialogFrame::~CODDialogFrame()
{
}

// Each read passes the present value as its default. Existing objects don't change until their
// ApplyTheme is called.
void CODDialogFrame::LoadSettings(const char* section)
{
    CODTxtMov::LoadDefaults();
    s_crText = ODGetColor(section, "TxtMovNormalColor", s_crText);
    s_crTitleStart = ODGetColor(section, "TitleStartColor", s_crTitleStart);
    s_crTitleEnd = ODGetColor(section, "TitleEndColor", s_crTitleEnd);
    s_nTitleBkMode = ODGetInt(section, "TitleBkMode", s_nTitleBkMode);
    s_nTitleAlign = ODGetInt(section, "TitleAlign", s_nTitleAlign);
    char buf[128];
    // Read through buf, so that the default string and the output are never the same memory.
    ODGetString(section, "TitleMove", s_szTitleMove, buf, sizeof(buf));
    lstrcpynA(s_szTitleMove, buf, sizeof(s_szTitleMove));
    for (int i = 0; i < ImgCount; ++i)
    {
        ODGetString(section, kDialogFrameImageKeys[i], s_szImages[i], buf, sizeof(buf));
        lstrcpynA(s_szImages[i], buf, sizeof(s_szImages[i]));
    }
    for (int i = 0; i < PosCount; ++i)
        ODGetPoint(section, kPosKeys[i], &s_pos[i]);
}

// The order matters: the background mode must be settled before the title pictures are loaded, the
// colours before the gradient gets them, and alignment and movement before ApplyTitleRow uses
// them.
void CODDialogFrame::ApplyTheme(const char*)
{
    m_titleText.ApplyTheme();
    for (int i = 0; i < PosCount; ++i)
        if (!m_bOwnPos[i])
            m_pos[i] = s_pos[i];
    if (!m_bOwnText)
        m_crText = s_crText;
    if (!m_bOwnStart)
        m_crTitleStart = s_crTitleStart;
    if (!m_bOwnEnd)
        m_crTitleEnd = s_crTitleEnd;
    if (!m_bOwnBkMode)
        m_nTitleBkMode = s_nTitleBkMode;
    if (!m_bOwnAlign)
        m_nTitleAlign = s_nTitleAlign;
    if (!m_bOwnMove)
        lstrcpynA(m_szTitleMove, s_szTitleMove, sizeof(m_szTitleMove));
    for (int i = 0; i < ImgCount; ++i)
        if (!m_bOwnImage[i])
            lstrcpynA(m_szImages[i], s_szImages[i], sizeof(m_szImages[i]));
    // Title pictures are loaded in mode 1 alone. In other modes they are cleared, so an empty
    // centre picture sends DrawCaption to the gradient; an object's own pictures are left as they
    // are.
    for (int i = ImgTitleStart; i <= ImgTitleEnd; ++i)
    {
        if (m_bOwnImage[i])
            continue;
        m_images[i].Clear();
        if (m_nTitleBkMode == 1)
            ODLoadImage(m_szImages[i], &m_images[i]);
    }
    // Icon and button pictures don't depend on the background mode, since the buttons are drawn
    // over the gradient too.
    for (int i = ImgSysMenu; i < ImgCount; ++i)
    {
        if (m_bOwnImage[i])
            continue;
        m_images[i].Clear();
        ODLoadImage(m_szImages[i], &m_images[i]);
    }
    m_gradient.SetColors(m_crTitleStart, m_crTitleEnd);
    m_titleText.SetColor(m_crText, 0);
    ApplyTitleRow();
}

void CODDialogFrame::ApplyTitleRow()
{
    float moving = static_cast<float>(atof(m_szTitleMove));
    if (moving == 0.0f)
        moving = static_cast<float>(atoi(m_szTitleMove));
    m_titleText.SetAlign(m_nTitleAlign);
    ODTxtMovRow row;
    // Only row 0 receives the alignment and speed. If it can't be read, no row is written.
    if (m_titleText.GetRowAttributes(0, &row))
    {
        row.align = m_nTitleAlign;
        row.movingPos = moving;
        m_titleText.SetRowAttributes(0, row);
    }
    // The text moves on its owner's timer, so only once the caption has a window.
    if (moving == 0.0f || !m_bTitleLive)
    {
        m_titleText.SetRunning(FALSE);
        m_titleText.ResetOffsets();
    }
    else
        m_titleText.SetRunning(TRUE);
}

void CODDialogFrame::SetTitleText(const char* text)
{
    m_titleText.SetText(text ? text : "");
    ApplyTitleRow();
}

CString CODDialogFrame::GetTitleText() const
{
    CString out;
    m_titleText.GetText(out);
    return out;
}

// Only the LOGFONT is passed on, so the caller keeps ownership of the handle. A NULL or invalid
// font leaves the current one in place.
void CODDialogFrame::SetTitleFont(HFONT font)
{
    LOGFONT lf;
    if (font && ::GetObject(font, sizeof(lf), &lf))
        m_titleText.SetFont(&lf);
}

void CODDialogFrame::SetTitleColors(COLORREF start, COLORREF end)
{
    if (start != static_cast<COLORREF>(-1))
    {
        m_crTitleStart = start;
        m_bOwnStart = TRUE;
    }
    // Without an end colour the start colour serves for both: SetTitleColors(0xFF0000) gives
    // 0xFF0000 at either end. The own flags then keep ApplyTheme from replacing the colours.
    m_crTitleEnd = end == static_cast<COLORREF>(-1) ? start : end;
    m_bOwnEnd = TRUE;
    m_gradient.SetColors(m_crTitleStart, m_crTitleEnd);
}

void CODDialogFrame::GetTitleColors(COLORREF* start, COLORREF* end) const
{
    if (start)
        *start = m_crTitleStart;
    if (end)
        *end = m_crTitleEnd;
}

// Loads or clears the title pictures at once, so the new mode works without another ApplyTheme,
// and returns the former mode. Repainting is left to the caller.
int CODDialogFrame::SetTitleBkMode(int mode)
{
    int old = m_nTitleBkMode;
    m_nTitleBkMode = mode;
    m_bOwnBkMode = TRUE;
    for (int i = ImgTitleStart; i <= ImgTitleEnd; ++i)
    {
        if (m_bOwnImage[i])
            continue;
        m_images[i].Clear();
        if (mode == 1)
            ODLoadImage(m_szImages[i], &m_images[i]);
    }
    return old;
}

// Index 0 is close, 1 maximise and 2 minimise, as mapped by stateIndex in DrawCaption. The state
// is used directly as the picture's frame number; a bad index changes nothing and returns 0.
int CODDialogFrame::SetButtonState(int index, int state)
{
    if (index < 0 || index > 2)
        return 0;
    int old = m_nStates[index];
    m_nStates[index] = state;
    return old;
}

int CODDialogFrame::GetButtonState(int index) const
{
    return (index < 0 || index > 2) ? 0 : m_nStates[index];
}

DWORD CODDialogFrame::SetStyle(DWORD style)
{
    DWORD old = m_dwStyle;
    m_dwStyle = style;
    return old;
}

// Returns the top of a part of height h. In a caption from 0 to 30 with h = 10, y = 65535 gives
// 10, y = 4 gives 4 and y = -12 gives 18: negative values count up from the bottom to the part's
// top edge. The 65535 test has to come first, as it is also positive.
int CODDialogFrame::PlaceY(const RECT* caption, int y, int h) const
{
    if (y == 65535)
        return caption->top + (caption->bottom - caption->top - h) / 2;
    if (y >= 0)
        return caption->top + y;
    return caption->bottom + y;
}

// Buttons are chained from right to left, each measured from the edge left by the one before. With
// the caption's right at 300, a close button 20 wide and a gap of 4 takes 276 to 296; a maximise
// button 18 wide with a gap of 2 then takes 256 to 274. A part without its style bit or picture
// keeps a NULL in shown and uses no room.
int CODDialogFrame::PlaceParts(const RECT* caption, BOOL forHitTest, RECT boxes[4],
                               CODImage* shown[4])
{
    for (int i = 0; i < 4; ++i)
    {
        SetRectEmpty(&boxes[i]);
        shown[i] = NULL;
    }
    int edge = caption->right;
    if ((m_dwStyle & WS_SYSMENU) && !m_images[ImgSysMenu].IsEmpty())
    {
        SIZE s = m_images[ImgSysMenu].GetFrameSize();
        int x = caption->left + m_pos[PosSysMenu].x, y = PlaceY(caption, m_pos[PosSysMenu].y, s.cy);
        SetRect(&boxes[HitSysMenu], x, y, x + s.cx, y + s.cy);
        shown[HitSysMenu] = &m_images[ImgSysMenu];
    }
    if ((m_dwStyle & WS_SYSMENU) && !m_images[ImgExitBtn].IsEmpty())
    {
        SIZE s = m_images[ImgExitBtn].GetFrameSize();
        int r = caption->right - m_pos[PosExitBtn].x,
            y = PlaceY(caption, m_pos[PosExitBtn].y, s.cy);
        SetRect(&boxes[HitClose], r - s.cx, y, r, y + s.cy);
        shown[HitClose] = &m_images[ImgExitBtn];
        edge = r - s.cx;
    }
    if ((m_dwStyle & WS_MAXIMIZEBOX) && !m_images[ImgMaxBtn].IsEmpty())
    {
        // The restore picture replaces the maximise picture for painting only. Hit testing keeps
        // measuring the maximise picture, so both need the same frame size for the boxes to agree.
        // Without a maximise picture there is no button, even if a restore picture is loaded.
        CODImage* img = (!forHitTest && m_bMaximized && m_images[ImgZoomBtn].GetFrameCount() > 0)
                            ? &m_images[ImgZoomBtn]
                            : &m_images[ImgMaxBtn];
        SIZE s = img->GetFrameSize();
        int r = edge - m_pos[PosMaxBtn].x, y = PlaceY(caption, m_pos[PosMaxBtn].y, s.cy);
        SetRect(&boxes[HitMaximize], r - s.cx, y, r, y + s.cy);
        shown[HitMaximize] = img;
        edge = r - s.cx;
    }
    if ((m_dwStyle & WS_MINIMIZEBOX) && !m_images[ImgMinBtn].IsEmpty())
    {
        CODImage* img = (!forHitTest && m_bMinimized && m_images[ImgZoomBtn].GetFrameCount() > 0)
                            ? &m_images[ImgZoomBtn]
                            : &m_images[ImgMinBtn];
        SIZE s = img->GetFrameSize();
        int r = edge - m_pos[PosMinBtn].x, y = PlaceY(caption, m_pos[PosMinBtn].y, s.cy);
        SetRect(&boxes[HitMinimize], r - s.cx, y, r, y + s.cy);
        shown[HitMinimize] = img;
        edge = r - s.cx;
    }
    return edge;
}

// Later parts cover earlier ones, so the background goes first and the text last.
void CODDialogFrame::DrawCaption(CDC* dc, const RECT* caption)
{
    if (dc == NULL || caption == NULL || IsRectEmpty(caption))
        return;
    int s = m_bInactive ? 1 : 0;
    if (m_nTitleBkMode != 0 && !m_images[ImgTitleCenter].IsEmpty())
    {
        SIZE a = m_images[ImgTitleStart].GetFrameSize(),
             c = m_images[ImgTitleCenter].GetFrameSize(), e = m_images[ImgTitleEnd].GetFrameSize();
        // The pictures keep their own height from the caption's top; the centre one spans the
        // width left between the two ends.
        RECT r = {caption->left, caption->top, caption->left + a.cx, caption->top + a.cy};
        m_images[ImgTitleStart].Draw(dc, &r, s);
        m_images[ImgTitleCenter].SetDrawMode(1);
        r = {caption->left + a.cx, caption->top, caption->right - e.cx, caption->top + c.cy};
        m_images[ImgTitleCenter].Draw(dc, &r, s);
        r = {caption->right - e.cx, caption->top, caption->right, caption->top + e.cy};
        m_images[ImgTitleEnd].Draw(dc, &r, s);
    }
    else
    {
        m_gradient.SetDirection(0);
        m_gradient.Draw(dc, *caption, 0, -1, 0);
    }
    RECT boxes[4];
    CODImage* shown[4];
    int edge = PlaceParts(caption, FALSE, boxes, shown);
    if (shown[HitSysMenu])
        shown[HitSysMenu]->Draw(dc, &boxes[HitSysMenu], s);
    // Turns a Hit value into an index of m_nStates. The icon's -1 is never used, because the loop
    // starts at HitClose.
    static const int stateIndex[4] = {-1, 0, 1, 2};
    for (int i = HitClose; i <= HitMinimize; ++i)
    {
        if (!shown[i])
            continue;
        int st = m_nStates[stateIndex[i]];
        // On an inactive caption a button at rest shows frame 3, while one with a non-zero state
        // keeps that state's frame.
        if (st == 0 && m_bInactive)
            st = 3;
        shown[i]->Draw(dc, &boxes[i], st);
    }
    // The title gets what lies between the icon and the leftmost button. An icon ending at 30 with
    // a text gap of 6 starts it at 36; if nothing is left, no text is drawn.
    RECT text = {shown[HitSysMenu] ? boxes[HitSysMenu].right : caption->left, caption->top, edge,
                 caption->bottom};
    text.left += m_pos[PosText].x;
    if (text.right > text.left)
    {
        // The text part draws over a copy of the caption painted so far.
        CODDrawBuffer buffer(dc, &text, TRUE);
        m_titleText.Draw(&buffer, &text);
    }
}

// The point must be in the same coordinates as the caption. Returns a Hit value, or -1 for none;
// where boxes overlap, the lower value wins.
int CODDialogFrame::HitTestButtons(const RECT* caption, POINT point)
{
    if (caption == NULL)
        return -1;
    RECT boxes[4];
    CODImage* shown[4];
    PlaceParts(caption, TRUE, boxes, shown);
    for (int i = 0; i < 4; ++i)
        if (shown[i] && PtInRect(&boxes[i], point))
            return i;
    return -1;
}

// Adds the widths and gaps that PlaceParts would use, so a change of layout there has to be
// repeated here. Without a dc the title's width is left out, though its gap still counts.
int CODDialogFrame::GetMinCaptionWidth(CDC* dc)
{
    int w = 0;
    if (m_dwStyle & WS_SYSMENU)
        w += m_images[ImgSysMenu].GetFrameSize().cx + m_pos[PosSysMenu].x +
             m_images[ImgExitBtn].GetFrameSize().cx + m_pos[PosExitBtn].x;
    // The buttons count with the pictures the caption shows for them now.
    BOOL zoom = m_images[ImgZoomBtn].GetFrameCount() > 0;
    if (m_dwStyle & WS_MAXIMIZEBOX)
        w += m_images[m_bMaximized && zoom ? ImgZoomBtn : ImgMaxBtn].GetFrameSize().cx +
             m_pos[PosMaxBtn].x;
    if (m_dwStyle & WS_MINIMIZEBOX)
        w += m_images[m_bMinimized && zoom ? ImgZoomBtn : ImgMinBtn].GetFrameSize().cx +
             m_pos[PosMinBtn].x;
    w += m_pos[PosText].x;
    if (dc)
    {
        SIZE s = {0, 0};
        m_titleText.GetExtent(&s, dc);
        w += s.cx;
    }
    return w;
}

// The caller owns the returned region. A NULL caption gives an empty region and the gradient gives
// the full rectangle, so the result isn't NULL in those cases.
HRGN CODDialogFrame::GetShapeRegion(const RECT* caption)
{
    if (caption == NULL)
        return CreateRectRgn(0, 0, 0, 0);
    RECT local = {0, 0, caption->right - caption->left, caption->bottom - caption->top};
    if (m_nTitleBkMode == 0 || m_images[ImgTitleCenter].IsEmpty())
        return CreateRectRgnIndirect(caption);
    SIZE a = m_images[ImgTitleStart].GetFrameSize(), c = m_images[ImgTitleCenter].GetFrameSize(),
         e = m_images[ImgTitleEnd].GetFrameSize();
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    RECT parts[3] = {{0, 0, a.cx, a.cy},
                     {a.cx, 0, local.right - e.cx, c.cy},
                     {local.right - e.cx, 0, local.right, e.cy}};
    for (int i = 0; i < 3; ++i)
    {
        int h = parts[i].bottom - parts[i].top;
        OffsetRect(&parts[i], 0, (local.bottom - h) / 2);
        if (i == 1)
            m_images[ImgTitleCenter].SetDrawMode(1);
        // Frame 0 decides the shape, so the window's outline doesn't change with activation.
        HRGN r = m_images[ImgTitleStart + i].GetShapeRegion(&parts[i], 0);
        CombineRgn(all, all, r, RGN_OR);
        // CombineRgn copies the piece into the total, so the piece must be deleted here.
        DeleteObject(r);
    }
    OffsetRgn(all, caption->left, caption->top);
    return all;
}

// Here NULL means that nothing is transparent, so callers must check for it before use. Any region
// returned belongs to the caller.
HRGN CODDialogFrame::GetTransparentRegion(const RECT* caption)
{
    if (caption == NULL || m_nTitleBkMode == 0 || m_images[ImgTitleCenter].IsEmpty())
        return NULL;
    RECT local = {0, 0, caption->right - caption->left, caption->bottom - caption->top};
    SIZE a = m_images[ImgTitleStart].GetFrameSize(), c = m_images[ImgTitleCenter].GetFrameSize(),
         e = m_images[ImgTitleEnd].GetFrameSize();
    RECT parts[3] = {{0, 0, a.cx, a.cy},
                     {a.cx, 0, local.right - e.cx, c.cy},
                     {local.right - e.cx, 0, local.right, e.cy}};
    HRGN all = NULL;
    for (int i = 0; i < 3; ++i)
    {
        if (i == 1)
            m_images[ImgTitleCenter].SetDrawMode(1);
        HRGN r = m_images[ImgTitleStart + i].GetTransparentRegion(&parts[i], 0);
        if (r == NULL)
            continue;
        // The first piece becomes the total itself and must not be deleted; later ones are merged
        // into it and then released.
        if (all == NULL)
            all = r;
        else
        {
            CombineRgn(all, all, r, RGN_OR);
            DeleteObject(r);
        }
    }
    if (all)
        OffsetRgn(all, caption->left, caption->top);
    return all;
}
