/*
 * Moves and draws a thrown die as the callback of one animation entry. Launch sets position,
 * velocity and face, then adds and starts the entry; on a frame event OnAnimEvent runs Step and
 * copies the position into the entry, from which OnAnimDraw paints. The entry's extra field
 * carries the change from rolling to settled: Step writes the face there and DrawnCell compares
 * it.
 */
#include "table/FlyingSprite.h"

#include "core/text/HMRandom.h"
#include "table/FrameServices.h"
#include "table/GameTheme.h"
#include "table/TableView.h"

CFlyingSprite::CFlyingSprite() : m_nAnimId(0), m_x(0), m_y(0), m_vx(0), m_vy(0), m_nFace(-1)
{
}

CFlyingSprite::~CFlyingSprite()
{
}

int CFlyingSprite::Launch(int x, int y, int vx, int vy, int face, int longFlight)
{
    IFrameServices* frame = GetFrameServices();
    CTableView* view = frame ? frame->GetTableView() : NULL;
    // An earlier flight is removed first; two live entries would both step the one position and
    // velocity.
    if (m_nAnimId)
    {
        if (view)
            view->Remove(m_nAnimId);
        m_nAnimId = 0;
    }
    m_x = x;
    m_y = y;
    m_vx = vx;
    m_vy = vy;
    m_nFace = face;
    if (!frame)
        return 0;
    frame->PlaySound(5, 1, -1, 0, 0);
    CGameTheme* theme = frame->GetTheme();
    CartoonTiming dice = theme ? theme->GetCartoonTiming(CARTOON_DICE) : CartoonTiming{0, 0};
    AnimEntry request = {};
    request.x = x;
    request.y = y;
    request.z = SPRITE_Z;
    // Clamped before the cast, as a negative interval would turn into a huge unsigned one.
    request.interval = (uint32_t)(dice.nInterval > 0 ? dice.nInterval : 0);
    request.frameCount = (uint32_t)(dice.nLoop > 0 ? dice.nLoop : 0) + (longFlight ? 60 : 0);
    request.endMode = ANIM_END_REMOVE;
    request.kind = ANIM_KIND_SPRITE;
    request.extra = 0;
    request.eventMask = ANIM_EVENT_FRAME;
    request.callback = this;
    m_nAnimId = frame->AddAnim(&request);
    if (m_nAnimId)
        frame->StartAnim(m_nAnimId);
    return dice.nInterval * dice.nLoop;
}

void CFlyingSprite::Step(AnimEntry* entry, const RECT& area)
{
    int f = (int)entry->frame, n = (int)entry->frameCount;
    if (f > 40)
    {
        entry->extra = m_nFace;
        return;
    }
    // With 50 frames the factor is 0.8 from frame 11, 0.6 from 21 and 0.5 from 31. It scales the
    // movement alone, while the 0.975 drag stays in the velocity itself.
    double factor = 1.0;
    if (f > n / 5)
        factor = 0.8;
    if (f > 2 * n / 5)
        factor = 0.6;
    if (f > 3 * n / 5)
        factor = 0.5;
    m_vx *= 0.975;
    m_vy *= 0.975;
    m_x += (int)(m_vx * factor);
    m_y += (int)(m_vy * factor);
    // The die is put back on the edge and its velocity turned, keeping two thirds: 9 down becomes
    // 6 up. The 39 leaves 6 pixels beyond the 33-pixel cell.
    if (m_y > area.bottom - 39)
    {
        m_y = area.bottom - 39;
        m_vy = -2.0 / 3.0 * m_vy;
    }
    if (m_y < area.top)
    {
        m_y = area.top;
        m_vy = -2.0 / 3.0 * m_vy;
    }
    if (m_x < area.left)
    {
        m_x = area.left;
        m_vx = -2.0 / 3.0 * m_vx;
    }
    if (m_x > area.right - 39)
    {
        m_x = area.right - 39;
        m_vx = -2.0 / 3.0 * m_vx;
    }
}

void CFlyingSprite::OnAnimEvent(int code, AnimEntry* entry)
{
    if (code != ANIM_EVENT_FRAME || !entry)
        return;
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = frame ? frame->GetTheme() : NULL;
    RECT area = theme ? theme->m_rcTableCentre : RECT{0, 0, 0, 0};
    Step(entry, area);
    entry->x = m_x;
    entry->y = m_y;
}

int CFlyingSprite::DrawnCell(const AnimEntry* entry)
{
    CHMRandom random;
    int cell = random.Rand() % 21;
    if (entry->extra == m_nFace)
        cell = m_nFace - 1;
    return cell;
}

void CFlyingSprite::OnAnimDraw(HDC hdc, AnimEntry* entry)
{
    IFrameServices* frame = GetFrameServices();
    CGameTheme* theme = frame ? frame->GetTheme() : NULL;
    if (!theme || !theme->m_hDice || !entry)
        return;
    int cell = DrawnCell(entry);
    // Faces outside the strip are clamped to it.
    SIZE strip = {};
    BITMAP bm;
    if (GetObjectA(theme->m_hDice, sizeof(bm), &bm))
        strip = {bm.bmWidth, bm.bmHeight};
    // A failed GetObjectA leaves a width of 0 and so no cells. A strip 198 wide has 6, and random
    // cells 6-20 then all show the last one.
    int cells = strip.cx / DICE_CELL;
    if (cells <= 0)
        return;
    if (cell < 0)
        cell = 0;
    if (cell >= cells)
        cell = cells - 1;
    theme->TransparentBltBitmap(hdc, entry->x, entry->y, DICE_CELL, DICE_CELL, theme->m_hDice,
                                cell * DICE_CELL, 0, RGB(255, 0, 255));
}
