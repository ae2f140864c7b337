/*
 * Two child windows take over STATIC items of a dialog by subclassing, one painting an image and
 * the other text. Neither erases its background, so the dialog's pixels stay visible around what
 * they draw. New text or a timer tick therefore has to repaint the parent's area beneath first, or
 * old content would remain under the new. Attach comes before text measuring, which yields 0 x 0
 * without a window.
 */
#include "ODDlgParts.h"

namespace
{
const UINT kPictureTimer = 1;

// Repaints the dialog's pixels under a child (the children draw over them).
void RefreshParentUnder(CWnd* child)
{
    HWND parent = ::GetParent(child->GetSafeHwnd());
    if (parent == NULL)
        return;
    RECT r;
    child->GetWindowRect(&r);
    ::MapWindowPoints(NULL, parent, reinterpret_cast<POINT*>(&r), 2);
    ::RedrawWindow(parent, &r, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
} // namespace

BEGIN_MESSAGE_MAP(CODDlgPicture, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
END_MESSAGE_MAP()

CODDlgPicture::CODDlgPicture() : m_image(this, kPictureTimer, TRUE)
{
}

BOOL CODDlgPicture::Attach(CWnd* dialog, int id)
{
    if (dialog == NULL || !SubclassDlgItem(static_cast<UINT>(id), dialog))
        return FALSE;
    ::SetWindowTextA(m_hWnd, "");
    return TRUE;
}

SIZE CODDlgPicture::SizeToContent()
{
    SIZE s = m_image.IsEmpty() ? SIZE{0, 0} : m_image.GetFrameSize();
    if (m_hWnd)
        SetWindowPos(NULL, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return s;
}

BOOL CODDlgPicture::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CODDlgPicture::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT c;
    GetClientRect(&c);
    m_image.Draw(CDC::FromHandle(hdc), &c, 0);
    ::EndPaint(m_hWnd, &ps);
}

void CODDlgPicture::OnTimer(UINT_PTR id)
{
    if (id == kPictureTimer)
    {
        // The tick goes to the image first, so the repaint that follows already draws its new
        // state over fresh dialog pixels.
        m_image.OnTick();
        RefreshParentUnder(this);
    }
}

BEGIN_MESSAGE_MAP(CODDlgText, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CODDlgText::CODDlgText() : m_crText(GetSysColor(COLOR_WINDOWTEXT))
{
}

BOOL CODDlgText::Attach(CWnd* dialog, int id)
{
    return dialog != NULL && SubclassDlgItem(static_cast<UINT>(id), dialog);
}

void CODDlgText::SetText(const char* text)
{
    m_strText = text ? text : "";
    if (m_hWnd)
        RefreshParentUnder(this);
}

SIZE CODDlgText::SizeToContent(int maxWidth)
{
    SIZE s = {0, 0};
    if (m_hWnd == NULL)
        return s;
    HDC dc = ::GetDC(m_hWnd);
    // The font is the dialog's own, fetched the same way in OnPaint so that measured and drawn
    // sizes agree. It is only borrowed, so it is deselected but not deleted.
    HGDIOBJ old = ::SelectObject(
        dc, reinterpret_cast<HFONT>(::SendMessage(::GetParent(m_hWnd), WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing: it grows the zero height to fit the wrapped lines and narrows the
    // width when the text needs less than maxWidth.
    RECT r = {0, 0, maxWidth, 0};
    ::DrawTextA(dc, m_strText, m_strText.GetLength(), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    s.cx = r.right;
    s.cy = r.bottom;
    SetWindowPos(NULL, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return s;
}

BOOL CODDlgText::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CODDlgText::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT c;
    GetClientRect(&c);
    HGDIOBJ old = ::SelectObject(
        hdc, reinterpret_cast<HFONT>(::SendMessage(::GetParent(m_hWnd), WM_GETFONT, 0, 0)));
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, m_crText);
    ::DrawTextA(hdc, m_strText, m_strText.GetLength(), &c, DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(hdc, old);
    ::EndPaint(m_hWnd, &ps);
}
