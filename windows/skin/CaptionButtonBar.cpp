/*
 * Draws and tracks a row of picture buttons that are not windows themselves, on behalf of an owner
 * window. Buttons are added first and then placed by MoveTo; the forwarded mouse messages set each
 * button's state, and the state picks the picture frame to paint. Painting is a pair of calls
 * around the owner's own drawing: BeginPaint keeps the owner off the buttons, and Paint lifts that
 * and draws them.
 */
#include "windows/skin/CaptionButtonBar.h"

#include "core/text/Log.h"
#include "windows/skin/DlgSkin.h"

CCaptionButtonBar::CCaptionButtonBar()
    : m_nGap(1), m_pOwner(NULL), m_bPressed(FALSE), m_nCount(0), m_nSavedDC(-1)
{
}

CCaptionButtonBar::~CCaptionButtonBar()
{
}

// The owner is not owned by the bar. It receives the repaint requests and the commands; without
// one, states still change but nothing is posted.
BOOL CCaptionButtonBar::Attach(CWnd* owner)
{
    m_pOwner = owner;
    return TRUE;
}

// A button's index is its place among the successful calls. The count goes up only at the end, so
// a slot whose picture failed to load is used again by the next call.
BOOL CCaptionButtonBar::AddButton(UINT commandId, LPCSTR section, LPCSTR key, CWnd*, int, int,
                                  int hitCode)
{
    if (m_nCount >= MAX_BUTTONS)
        return FALSE;
    CString name = DlgSkinString(section, key, "");
    if (name.IsEmpty())
        return FALSE;
    CaptionButton& b = m_buttons[m_nCount];
    std::string path = DlgSkinPicture(name);
    if (!b.image.LoadFile(path.c_str(), 1, 0, 0))
    {
        g_Log.Log("【CCaptionButtonBar::AddButton】cannot load %s", path.c_str());
        return FALSE;
    }
    SIZE size = {0, 0};
    b.image.GetSize(&size);
    // One of four frames: a 120x20 strip makes a 30x20 button. It sits at 0,0 until MoveTo places
    // it.
    SetRect(&b.rect, 0, 0, size.cx / 4, size.cy);
    b.commandId = commandId;
    b.visible = 1;
    b.state = 0;
    b.useAlt = FALSE;
    b.hitCode = hitCode;
    ++m_nCount;
    return TRUE;
}

BOOL CCaptionButtonBar::SetAltImage(LPCSTR path, int index)
{
    if (index < 0 || index >= m_nCount || !path)
        return FALSE;
    return m_buttons[index].alt.LoadFile(path, 1, 0, 0);
}

// Any earlier alternate is dropped first. The caller's handle itself is attached, with no copy
// made here, and the picture is not drawn until UseAltImage turns it on.
BOOL CCaptionButtonBar::SetAltImage(HBITMAP bitmap, int index)
{
    if (index < 0 || index >= m_nCount || !bitmap)
        return FALSE;
    m_buttons[index].alt.DeleteObject();
    return m_buttons[index].alt.Attach(bitmap);
}

// Without an alternate picture even switching off returns FALSE. No repaint is requested, so the
// caller must invalidate the button.
BOOL CCaptionButtonBar::UseAltImage(BOOL use, int index)
{
    if (index < 0 || index >= m_nCount || m_buttons[index].alt.GetSafeHandle() == NULL)
        return FALSE;
    m_buttons[index].useAlt = use;
    return TRUE;
}

void CCaptionButtonBar::SetVisible(int showCommand, int index)
{
    if (m_nCount == 0 || index < 0 || index >= m_nCount)
        return;
    // Only SW_SHOW shows the button; other commands, SW_SHOWNORMAL included, hide it. The owner is
    // not repainted from here.
    m_buttons[index].visible = showCommand == SW_SHOW;
}

// Joins the first button's top-left to the last one's bottom-right, hidden buttons included, so it
// describes the row only after MoveTo.
void CCaptionButtonBar::GetRect(RECT* out) const
{
    if (!out)
        return;
    if (m_nCount == 0)
    {
        SetRectEmpty(out);
        return;
    }
    out->left = m_buttons[0].rect.left;
    out->top = m_buttons[0].rect.top;
    out->right = m_buttons[m_nCount - 1].rect.right;
    out->bottom = m_buttons[m_nCount - 1].rect.bottom;
}

BOOL CCaptionButtonBar::GetButtonRect(int index, RECT* out) const
{
    if (index < 0 || index >= m_nCount || !out)
        return FALSE;
    *out = m_buttons[index].rect;
    return TRUE;
}

// Hidden buttons keep their room. With 30 wide buttons and a gap of 1, x = 100 gives 100 to 130
// and then 131 to 161.
void CCaptionButtonBar::MoveTo(int x, int y)
{
    for (int i = 0; i < m_nCount; ++i)
    {
        RECT& r = m_buttons[i].rect;
        int w = r.right - r.left, h = r.bottom - r.top;
        SetRect(&r, x, y, x + w, y + h);
        x += w + m_nGap;
    }
}

int CCaptionButtonBar::FindAt(int x, int y) const
{
    POINT p = {x, y};
    // PtInRect leaves out the right and bottom edges, so in a row with buttons at 100 to 130 and
    // 131 to 161, x = 130 hits neither.
    for (int i = 0; i < m_nCount; ++i)
        if (m_buttons[i].visible && PtInRect(&m_buttons[i].rect, p))
            return i;
    return -1;
}

int CCaptionButtonBar::HitTest(int x, int y) const
{
    int i = FindAt(x, y);
    // Returns the code given to AddButton, not the index.
    return i < 0 ? NO_HIT : m_buttons[i].hitCode;
}

void CCaptionButtonBar::InvalidateButton(const CaptionButton& b)
{
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        ::InvalidateRect(m_pOwner->GetSafeHwnd(), &b.rect, FALSE);
}

BOOL CCaptionButtonBar::OnLButtonDown(UINT, int x, int y)
{
    if (m_nCount == 0)
        return FALSE;
    // Stays set until the button is released, so OnMouseMove meanwhile shows the pressed frame on
    // whichever button is under the pointer.
    m_bPressed = TRUE;
    int i = FindAt(x, y);
    if (i < 0)
    {
        m_bPressed = FALSE;
        return FALSE;
    }
    m_buttons[i].state = 2;
    InvalidateButton(m_buttons[i]);
    return TRUE;
}

BOOL CCaptionButtonBar::OnLButtonUp(UINT, int x, int y)
{
    m_bPressed = FALSE;
    int i = FindAt(x, y);
    if (i < 0)
        return FALSE;
    m_buttons[i].state = 0;
    InvalidateButton(m_buttons[i]);
    // Posted rather than sent, so a command that closes the dialog does not run while this method
    // is still using the bar.
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        ::PostMessageA(m_pOwner->GetSafeHwnd(), WM_COMMAND, m_buttons[i].commandId, 0);
    return TRUE;
}

// Works out every button's state afresh and repaints only those that changed. A point outside the
// row therefore clears a hover left behind.
BOOL CCaptionButtonBar::OnMouseMove(UINT, int x, int y)
{
    POINT p = {x, y};
    BOOL over = FALSE;
    for (int i = 0; i < m_nCount; ++i)
    {
        CaptionButton& b = m_buttons[i];
        int state = 0;
        if (b.visible && PtInRect(&b.rect, p))
        {
            state = m_bPressed ? 2 : 1;
            over = TRUE;
        }
        if (state != b.state)
        {
            b.state = state;
            InvalidateButton(b);
        }
    }
    return over;
}

int CCaptionButtonBar::GetState(int index) const
{
    if (index < 0 || index >= m_nCount)
        return -1;
    return m_buttons[index].state;
}

BOOL CCaptionButtonBar::SetState(int state, int index)
{
    if (index < 0 || index >= m_nCount)
        return FALSE;
    // The value is not checked: Paint shows the fourth frame for anything outside 0 to 2. The next
    // OnMouseMove replaces it.
    m_buttons[index].state = state;
    return TRUE;
}

// Cuts the visible buttons out of the clip area so that the owner's background does not paint over
// them and flicker. Paint must follow on the same DC.
void CCaptionButtonBar::BeginPaint(CDC* dc)
{
    if (m_nCount == 0 || !dc)
        return;
    m_nSavedDC = ::SaveDC(dc->GetSafeHdc());
    for (int i = 0; i < m_nCount; ++i)
        if (m_buttons[i].visible)
        {
            const RECT& r = m_buttons[i].rect;
            ::ExcludeClipRect(dc->GetSafeHdc(), r.left, r.top, r.right, r.bottom);
        }
}

void CCaptionButtonBar::Paint(CDC* dc)
{
    if (!dc)
        return;
    // Brings back the clip area from before BeginPaint; otherwise the buttons would be clipped
    // away too. The test matters because RestoreDC reads -1 as the most recently saved state,
    // which might be someone else's.
    if (m_nSavedDC != -1)
    {
        ::RestoreDC(dc->GetSafeHdc(), m_nSavedDC);
        m_nSavedDC = -1;
    }
    for (int i = 0; i < m_nCount; ++i)
    {
        CaptionButton& b = m_buttons[i];
        if (!b.visible)
            continue;
        CHMBitmap& image = (b.useAlt && b.alt.GetSafeHandle()) ? b.alt : b.image;
        // The size comes from the main picture, so an alternate needs frames of the same size.
        int w = b.rect.right - b.rect.left, h = b.rect.bottom - b.rect.top;
        int frame = (b.state >= 0 && b.state <= 2) ? b.state : 3;
        // With 30 wide frames the pressed state 2 reads from x = 60, and a state outside 0 to 2
        // from x = 90.
        POINT src = {frame * w, 0};
        SIZE size = {w, h};
        image.Draw(dc, b.rect.left, b.rect.top, w, h, 0, &src, NULL, &size);
    }
}
