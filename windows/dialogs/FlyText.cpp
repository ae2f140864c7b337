/*
 * Runs rising, fading text boxes over the parent window of a static control. Texts enter a ring of
 * ten strings; the pump hands the oldest one to the next slot in a ring of ten items once the item
 * started last has risen far enough. A 100 ms window timer drives both rings: a tick pumps the
 * queue, steps the running items and invalidates their places in the host, and the timer stops
 * when nothing runs or waits. The host then repaints and calls Draw, which blends the running
 * boxes over the pixels already there.
 */
#include "windows/dialogs/FlyText.h"

#include <string.h>

#include "net/HMSocket.h"

namespace
{
// A COLORREF holds blue, green and red from the high byte down, so 0x00FFFF is yellow.
const COLORREF kDefaultText = 0x00FFFF;
const COLORREF kDefaultBox = 0;
} // namespace

CFlyTextItem::CFlyTextItem()
    : m_bIdle(TRUE), m_hHost(NULL), m_hFont(NULL), m_hPen(NULL), m_hBrush(NULL), m_crText(0),
      m_crBox(0), m_hMemDC(NULL), m_hBitmap(NULL), m_hOldBitmap(NULL), m_nSteps(0), m_nCounter(0),
      m_dRise(0), m_dFade(0)
{
    m_szText[0] = 0;
    SetRectEmpty(&m_rcStart);
    m_rcCurrent = m_rcPrevious = m_rcRepaint = m_rcStart;
}

CFlyTextItem::~CFlyTextItem()
{
    Release();
}

void CFlyTextItem::Release()
{
    if (m_hMemDC)
    {
        // A bitmap cannot be deleted while it is selected into a context, so the original one goes
        // back first.
        if (m_hOldBitmap)
            SelectObject(m_hMemDC, m_hOldBitmap);
        DeleteDC(m_hMemDC);
    }
    for (HGDIOBJ o : {(HGDIOBJ)m_hBitmap, (HGDIOBJ)m_hPen, (HGDIOBJ)m_hBrush, (HGDIOBJ)m_hFont})
        if (o)
            DeleteObject(o);
    m_hMemDC = NULL;
    m_hBitmap = NULL;
    m_hOldBitmap = NULL;
    m_hPen = NULL;
    m_hBrush = NULL;
    m_hFont = NULL;
}

BOOL CFlyTextItem::Start(LPCSTR text, HWND host, int endPercent, int startPercent, int centreX,
                         int durationMs, HFONT font, COLORREF textColour, COLORREF boxColour)
{
    if (!text || !text[0] || !host || !::IsWindow(host))
        return FALSE;
    Release();
    lstrcpynA(m_szText, text, sizeof(m_szText));
    m_hHost = host;
    RECT client;
    ::GetClientRect(host, &client);
    int end = endPercent ? endPercent : 20;
    int start = startPercent ? startPercent : 70;
    int centre = centreX ? centreX : client.right / 2;
    int duration = durationMs ? durationMs : 3000;
    m_crText = textColour;
    m_crBox = boxColour;

    LOGFONTA lf;
    if (!font || !GetObjectA(font, sizeof(lf), &lf))
        return FALSE;
    // The item makes its own copy of the font, so the caller may delete or replace the one passed
    // in while the text is still flying.
    m_hFont = CreateFontIndirectA(&lf);
    m_hPen = CreatePen(PS_SOLID, 1, boxColour);
    m_hBrush = CreateSolidBrush(boxColour);
    HDC hostDC = ::GetDC(host);
    m_hMemDC = CreateCompatibleDC(hostDC);
    // The text box: the outline's bounding box, widened by 6 to the right and downwards.
    HGDIOBJ oldFont = SelectObject(m_hMemDC, m_hFont);
    // With a transparent background the path records only the letter outlines; an opaque one would
    // add the character cells. A text or font that yields no outline leaves the box empty, and the
    // start fails.
    SetBkMode(m_hMemDC, TRANSPARENT);
    RECT box = {0, 0, 0, 0};
    BOOL traced = BeginPath(m_hMemDC) && TextOutA(m_hMemDC, 0, 0, m_szText, lstrlenA(m_szText)) &&
                  EndPath(m_hMemDC);
    HRGN region = traced ? PathToRegion(m_hMemDC) : NULL;
    if (region)
    {
        GetRgnBox(region, &box);
        DeleteObject(region);
    }
    SelectObject(m_hMemDC, oldFont);
    if (IsRectEmpty(&box))
    {
        ::ReleaseDC(host, hostDC);
        Release();
        return FALSE;
    }
    box.right += 6;
    box.bottom += 6;
    int w = box.right - box.left, h = box.bottom - box.top;
    // The bitmap is made from the host's context because a new memory context holds a monochrome
    // one, and a bitmap compatible with that would lose the colours.
    m_hBitmap = CreateCompatibleBitmap(hostDC, w, h);
    ::ReleaseDC(host, hostDC);
    if (!m_hBitmap)
    {
        Release();
        return FALSE;
    }
    m_hOldBitmap = SelectObject(m_hMemDC, m_hBitmap);
    int top = client.bottom * start / 100;
    // Adding w after subtracting w / 2 keeps the exact width when w is odd: centre 400 and width
    // 101 give 350 to 451.
    SetRect(&m_rcStart, centre - w / 2, top, centre - w / 2 + w, top + h);
    m_rcCurrent = m_rcPrevious = m_rcRepaint = m_rcStart;
    // Steps are 100 ms each, plus one: 7000 ms gives 71. In a host 600 pixels high, going from 70
    // to 20 percent is a rise of 300 pixels, about 4.2 a step.
    m_nSteps = (duration + 100) / 100;
    m_dRise = client.bottom * (start - end) * 0.01 / m_nSteps;
    m_dFade = 128.0 / m_nSteps;
    m_nCounter = 0;
    // Cleared last, so an idle item whose start fails on the way stays idle.
    m_bIdle = FALSE;
    ::InvalidateRect(host, &m_rcStart, TRUE);
    return TRUE;
}

BOOL CFlyTextItem::Step(RECT* repaint)
{
    if (m_bIdle)
        return FALSE;
    ++m_nCounter;
    if (m_nCounter <= m_nSteps)
    {
        m_rcCurrent = m_rcStart;
        // The offset is taken from the start place and not from the last one, so rounding to whole
        // pixels does not add up over the steps.
        OffsetRect(&m_rcCurrent, 0, -(int)(m_nCounter * m_dRise));
        // The old place is included so that the host also wipes what was drawn there.
        UnionRect(&m_rcRepaint, &m_rcCurrent, &m_rcPrevious);
        if (::IsWindow(m_hHost))
            ::InvalidateRect(m_hHost, &m_rcRepaint, TRUE);
        m_rcPrevious = m_rcCurrent;
    }
    else
        m_bIdle = TRUE;
    // The step that turns the item idle still returns TRUE with the last rectangle, which gives
    // the host one more repaint without the box.
    if (repaint)
        *repaint = m_rcRepaint;
    return TRUE;
}

BOOL CFlyTextItem::IsClear() const
{
    if (m_bIdle)
        return TRUE;
    int height = m_rcStart.bottom - m_rcStart.top;
    // A box 30 pixels high counts as clear once it has risen by more than 30 + 35 / 5 = 37 pixels.
    return m_rcStart.top - m_rcCurrent.top > height + (height + 5) / 5;
}

BYTE CFlyTextItem::GetAlpha() const
{
    // Falls evenly from 128 to 0: with 71 steps, step 35 gives 128 - 63.1, cut to 64. The counter
    // ends one past the last step, where the value is negative and would wrap to 255 as a BYTE
    // without the clamp.
    double a = 128 - m_nCounter * m_dFade;
    return (BYTE)(a < 0 ? 0 : (int)a);
}

void CFlyTextItem::Draw(HDC dc)
{
    if (m_bIdle || !m_hMemDC)
        return;
    int w = m_rcCurrent.right - m_rcCurrent.left, h = m_rcCurrent.bottom - m_rcCurrent.top;
    // The host's own pixels are fetched first, so the corners outside the rounded box blend back
    // onto themselves and stay invisible. This needs dc to hold the finished host content already.
    BitBlt(m_hMemDC, 0, 0, w, h, dc, m_rcCurrent.left, m_rcCurrent.top, SRCCOPY);
    HGDIOBJ oldPen = SelectObject(m_hMemDC, m_hPen);
    HGDIOBJ oldBrush = SelectObject(m_hMemDC, m_hBrush);
    RoundRect(m_hMemDC, 0, 0, w, h, 14, 14);
    HGDIOBJ oldFont = SelectObject(m_hMemDC, m_hFont);
    SetTextColor(m_hMemDC, m_crText);
    SetBkColor(m_hMemDC, m_crBox);
    SetBkMode(m_hMemDC, OPAQUE);
    TextOutA(m_hMemDC, 3, 3, m_szText, lstrlenA(m_szText));
    // Font, brush and pen are taken out again so that Release can delete them.
    SelectObject(m_hMemDC, oldFont);
    SelectObject(m_hMemDC, oldBrush);
    SelectObject(m_hMemDC, oldPen);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, GetAlpha(), 0};
    AlphaBlend(dc, m_rcCurrent.left, m_rcCurrent.top, w, h, m_hMemDC, 0, 0, w, h, blend);
}

// The colours use -1 for "not set", since 0 is a real colour (black); for the numbers 0 means the
// default.
CFlyTextStatic::CFlyTextStatic()
    : m_nNext(0), m_nLast(-1), m_nWrite(0), m_nRead(0), m_nStart(0), m_nEnd(0), m_nCentre(0),
      m_nDuration(0), m_crText((COLORREF)-1), m_crBox((COLORREF)-1), m_hFont(NULL)
{
    memset(m_queue, 0, sizeof(m_queue));
}

CFlyTextStatic::~CFlyTextStatic()
{
    if (m_hFont)
        DeleteObject(m_hFont);
}

BOOL CFlyTextStatic::AddText(LPCSTR text)
{
    if (!text || !text[0])
        return FALSE;
    // An empty first byte marks a free slot, so text in the write slot means that all ten are
    // waiting and the new text is refused.
    if (m_queue[m_nWrite][0])
        return FALSE;
    lstrcpynA(m_queue[m_nWrite], text, sizeof(m_queue[0]));
    m_nWrite = (m_nWrite + 1) % 10;
    Pump();
    if (m_hWnd)
        SetTimer(FLYTEXT_TIMER, 100, NULL);
    return TRUE;
}

BOOL CFlyTextStatic::AddTextId(UINT stringId)
{
    CString text;
    if (!text.LoadString(stringId) || text.IsEmpty())
        return FALSE;
    return AddText(text);
}

void CFlyTextStatic::SetPlacement(int startPercent, int endPercent, int centreX)
{
    m_nStart = startPercent;
    m_nEnd = endPercent;
    m_nCentre = centreX;
}

// Copies the font and keeps the previous one if the new one is unusable. Running items have copies
// of their own and do not change.
void CFlyTextStatic::SetTextFont(CFont* font)
{
    LOGFONTA lf;
    if (!font || !font->GetSafeHandle() || !GetObjectA(font->GetSafeHandle(), sizeof(lf), &lf))
        return;
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = CreateFontIndirectA(&lf);
}

void CFlyTextStatic::SetBoxColor(COLORREF colour)
{
    m_crBox = colour;
}

void CFlyTextStatic::SetDuration(int ms)
{
    m_nDuration = ms;
}

BOOL CFlyTextStatic::IsBusy() const
{
    for (const CFlyTextItem& item : m_items)
        if (!item.IsIdle())
            return TRUE;
    return FALSE;
}

void CFlyTextStatic::Draw(CDC* dc)
{
    if (dc)
        DrawTo(dc->GetSafeHdc());
}

void CFlyTextStatic::DrawTo(HDC dc)
{
    // Starts at the slot to be reused next, which holds the oldest item, so newer boxes are drawn
    // over older ones.
    for (int i = 0; i < 10; ++i)
        m_items[(m_nNext + i) % 10].Draw(dc);
}

void CFlyTextStatic::Pump()
{
    if (!m_queue[m_nRead][0])
        return;
    if (m_nLast >= 0 && !m_items[m_nLast].IsClear())
        return;
    StartNext(m_queue[m_nRead]);
    m_queue[m_nRead][0] = 0;
    m_nRead = (m_nRead + 1) % 10;
}

BOOL CFlyTextStatic::StartNext(LPCSTR text)
{
    if (!m_hWnd)
        return FALSE;
    HWND host = ::GetParent(m_hWnd);
    if (!m_hFont)
    {
        HFONT hostFont = host ? (HFONT)::SendMessageA(host, WM_GETFONT, 0, 0) : NULL;
        LOGFONTA lf;
        if (!hostFont || !GetObjectA(hostFont, sizeof(lf), &lf))
            return FALSE;
        // A negative height asks for the height of the characters and not of the whole cell.
        lf.lfHeight = -20;
        lf.lfWeight = 1000;
        lstrcpynA(lf.lfFaceName, "楷体_GB2312", LF_FACESIZE);
        m_hFont = CreateFontIndirectA(&lf);
    }
    if (m_crText == (COLORREF)-1)
        m_crText = kDefaultText;
    if (m_crBox == (COLORREF)-1)
        m_crBox = kDefaultBox;
    if (!m_nDuration)
        m_nDuration = 7000;
    if (!m_items[m_nNext].IsIdle())
        return FALSE;
    if (!m_items[m_nNext].Start(text, host, m_nEnd, m_nStart, m_nCentre, m_nDuration, m_hFont,
                                m_crText, m_crBox))
        return FALSE;
    SetTimer(FLYTEXT_TIMER, 100, NULL);
    m_nLast = m_nNext;
    m_nNext = (m_nNext + 1) % 10;
    return TRUE;
}

void CFlyTextStatic::OnTick()
{
    // Pumping comes before stepping, so an item started here makes its first step in the same
    // tick.
    Pump();
    BOOL any = FALSE;
    RECT all = {0, 0, 0, 0};
    for (CFlyTextItem& item : m_items)
    {
        RECT r;
        if (item.Step(&r))
        {
            any = TRUE;
            UnionRect(&all, &all, &r);
        }
    }
    BOOL waiting = m_queue[m_nRead][0] != 0;
    if (!any && !waiting)
        KillTimer(FLYTEXT_TIMER);
    else if (any)
        if (HWND host = ::GetParent(m_hWnd))
            ::InvalidateRect(host, &all, TRUE);
}

LRESULT CFlyTextStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == FLYTEXT_TIMER)
    {
        OnTick();
        return 0;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

void InstallFlyTextHook()
{
    SetFlyTextHook(
        [](CFlyTextStatic* overlay, LPCSTR text)
        {
            if (overlay)
                overlay->AddText(text);
        });
}
