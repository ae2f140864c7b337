/*
 * Paints the closed control in OnPaint and the list items in DrawItem, each from its own colours:
 * the face text is drawn in the fixed gold, while the colour setters reach the items alone.
 * OnLButtonDown leaves a flag that the next OnPaint uses up to choose the arrow picture.
 * MeasureItem derives the row height from the control's font and once passes it on to the closed
 * part. The list window's handle becomes known when the list first asks for its colours.
 */
#include "windows/skin/SkinComboBox.h"

#include <string>

#include "windows/skin/ThemePictures.h"

namespace
{
const COLORREF kComboGold = 0x00D8FF;
}

IMPLEMENT_DYNAMIC(CSkinComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CSkinComboBox, CComboBox)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_CTLCOLOR()
ON_CONTROL_REFLECT(CBN_SETFOCUS, OnFocusChange)
ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnFocusChange)
END_MESSAGE_MAP()

CSkinComboBox::CSkinComboBox()
    : m_hList(NULL), m_bHeightSet(FALSE), m_pArrow(NULL), m_nPressedOffset(0), m_nArrowWidth(0),
      m_nArrowHeight(0), m_nPressedBase(0), m_bPressed(FALSE), m_crSelBack(kComboGold),
      m_crSelText(kComboGold), m_crBack(kComboGold), m_crText(kComboGold)
{
}

CSkinComboBox::~CSkinComboBox()
{
}

BOOL CSkinComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The caller's drop type does not matter: CBS_SIMPLE (1) and CBS_DROPDOWN (2) both become 3,
    // the drop-down list. CBS_HASSTRINGS must stay in, as DrawItem fetches the text with
    // CB_GETLBTEXT.
    dwStyle = (dwStyle & ~0x0Cu) | 0x213u; // drop-down list, owner-drawn fixed, with strings
    return CComboBox::Create(dwStyle, rect, pParentWnd, nID);
}

void CSkinComboBox::SetSkinBitmap(CBitmap* picture, int pressedBase, int pressedOffset,
                                  int arrowWidth)
{
    // Only the pointer is kept, so the picture must outlive its use here. Without a readable
    // bitmap the height stays 0 and OnPaint copies no arrow.
    m_pArrow = picture;
    m_nPressedBase = pressedBase;
    m_nPressedOffset = pressedOffset;
    m_nArrowWidth = arrowWidth;
    m_nArrowHeight = 0;
    BITMAP bm;
    if (picture && picture->GetSafeHandle() &&
        ::GetObjectA(picture->GetSafeHandle(), sizeof(bm), &bm))
        m_nArrowHeight = bm.bmHeight;
}

void CSkinComboBox::SetSelColors(COLORREF back, COLORREF text)
{
    m_crSelBack = back;
    m_crSelText = text;
}

void CSkinComboBox::SetNormalColors(COLORREF back, COLORREF text)
{
    m_crBack = back;
    m_crText = text;
}

void CSkinComboBox::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    HBITMAP pane = GetThemeGamePane(5);
    if (pane)
    {
        HBRUSH brush = ::CreatePatternBrush(pane);
        ::FillRect(dc, &c, brush);
        ::DeleteObject(brush);
    }
    if (m_pArrow && m_pArrow->GetSafeHandle() && m_nArrowWidth > 0)
    {
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, m_pArrow->GetSafeHandle());
        // The normal arrow starts at x = 0 and the pressed one at base plus offset: with 20 and 2,
        // the copy starts at x = 22.
        int sx = m_bPressed ? m_nPressedBase + m_nPressedOffset : 0;
        ::BitBlt(dc, c.right - m_nArrowWidth, c.top, m_nArrowWidth, m_nArrowHeight, mem, sx, 0,
                 SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
    // The pressed look lasts for one paint; the next one shows the normal arrow unless the button
    // went down again.
    m_bPressed = FALSE;
    char text[256];
    int n = ::GetWindowTextA(m_hWnd, text, sizeof(text));
    HFONT font = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : NULL;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kComboGold);
    RECT tr = c;
    tr.left = 10;
    ::DrawTextA(dc, text, n, &tr, DT_SINGLELINE | DT_VCENTER);
    if (oldFont)
        ::SelectObject(dc, oldFont);
    ::EndPaint(m_hWnd, &ps);
}

void CSkinComboBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Set before the base handler runs, since a paint caused by it, for instance through the focus
    // notification, must already find the flag.
    m_bPressed = TRUE;
    CComboBox::OnLButtonDown(nFlags, point);
}

HBRUSH CSkinComboBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The list part is a window of its own and asks its combo box for colours; its first request
    // gives the handle away. Until then GetListHandle returns NULL.
    if (nCtlColor == CTLCOLOR_LISTBOX && m_hList == NULL && pWnd && pWnd->GetSafeHwnd() &&
        pWnd->GetSafeHwnd() != m_hWnd)
        m_hList = pWnd->GetSafeHwnd();
    return CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CSkinComboBox::OnFocusChange()
{
    ::InvalidateRect(m_hWnd, NULL, TRUE);
}

void CSkinComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // An empty combo box asks for item -1, which has no text to fetch.
    if ((int)dis->itemID < 0)
        return;
    // The item's text with one blank in front, however long (it ends in an ellipsis).
    int len = (int)::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, dis->itemID, 0);
    std::string text(" ");
    if (len > 0)
    {
        // Room for the blank, the text and its terminating zero. For "Ace", len is 3 and the
        // buffer 5; after the copy it is cut to 4, which leaves " Ace". A failed fetch leaves the
        // blank alone.
        text.resize(len + 2);
        int got = (int)::SendMessageA(m_hWnd, CB_GETLBTEXT, dis->itemID, (LPARAM)&text[1]);
        text.resize(got > 0 && got <= len ? got + 1 : 1);
    }
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    COLORREF back = selected ? m_crSelBack : m_crBack;
    COLORREF fore = selected ? m_crSelText : m_crText;
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dis->hDC, &dis->rcItem, brush);
    ::DeleteObject(brush);
    int mode = ::SetBkMode(dis->hDC, TRANSPARENT);
    COLORREF old = ::SetTextColor(dis->hDC, fore);
    RECT r = dis->rcItem;
    ::DrawTextA(dis->hDC, text.c_str(), (int)text.size(), &r,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SetTextColor(dis->hDC, old);
    ::SetBkMode(dis->hDC, mode);
    if (selected && (dis->itemState & ODS_FOCUS))
        ::DrawFocusRect(dis->hDC, &dis->rcItem);
}

void CSkinComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : NULL;
    TEXTMETRICA tm;
    ::GetTextMetricsA(dc, &tm);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    mis->itemHeight = tm.tmHeight + tm.tmExternalLeading + 2;
    if (!m_bHeightSet && m_hWnd)
    {
        // Set before the message goes out, so that a measure request arriving meanwhile does not
        // send it again. Index -1 means the closed part, which thus gets the height of a list row.
        m_bHeightSet = TRUE;
        ::SendMessageA(m_hWnd, CB_SETITEMHEIGHT, (WPARAM)-1, mis->itemHeight);
    }
}
