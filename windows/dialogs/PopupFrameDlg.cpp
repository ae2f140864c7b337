/*
 * Replaces the system's window frame with one drawn from bitmaps. The picture sizes set the
 * margins: WM_NCCALCSIZE takes them off the client area, and hit testing and drawing use the same
 * numbers, so the three must stay in step. Hit testing also tracks the hover and pressed state of
 * the close button and redraws the frame when the hover changes. The pictures are loaded as a
 * complete set or not at all, which is why testing the top left one is enough to know that a frame
 * exists.
 */
#include "windows/dialogs/PopupFrameDlg.h"

#include <string.h>

#include "afx/AfxDataExchange.h"
#include "core/image/DibHelpers.h"
#include "core/image/GifDecoder.h"
#include "core/text/Log.h"
#include "windows/skin/DrawButton.h"

namespace
{
const COLORREF kPopupMagenta = RGB(255, 0, 255);

// A frame picture: a bitmap resource, or a GIF or BMP picture held as a resource of another type.
HBITMAP LoadPiece(HINSTANCE module, UINT id, LPCSTR type)
{
    // RT_BITMAP is a small number cast to a pointer, so comparing pointers is right here; no
    // string is read.
    if (type == RT_BITMAP)
        return (HBITMAP)LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                   LR_CREATEDIBSECTION);
    return LoadGifResOrFile(module, MAKEINTRESOURCEA(id), type, 0);
}
} // namespace

CPopupFrameDlg::CPopupFrameDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_bHover(FALSE), m_bPressed(FALSE), m_bShowWindowText(TRUE),
      m_pCaptionFont(NULL), m_crCaption(RGB(0, 0, 0)), m_bRoundCorners(FALSE), m_nCornerCx(0),
      m_nCornerCy(0)
{
    for (int i = 0; i < POPUP_FRAME_BITMAPS; ++i)
    {
        m_hFrame[i] = NULL;
        m_size[i].cx = m_size[i].cy = 0;
    }
}

CPopupFrameDlg::~CPopupFrameDlg()
{
    FreeFrameBitmaps();
}

BOOL CPopupFrameDlg::LoadFrameBitmaps(HINSTANCE module, UINT firstId, LPCSTR type)
{
    // The old set is dropped before loading, so after a failure the dialog has no pictures, not
    // the previous ones. New sizes reach the client area only with the next WM_NCCALCSIZE.
    FreeFrameBitmaps();
    if (!module)
        module = AfxGetResourceHandle();
    for (int i = 0; i < POPUP_FRAME_BITMAPS; ++i)
    {
        m_hFrame[i] = LoadPiece(module, firstId + i, type);
        BITMAP bm;
        if (!m_hFrame[i] || !GetObject(m_hFrame[i], sizeof(bm), &bm) || bm.bmWidth <= 0 ||
            bm.bmHeight <= 0)
        {
            g_Log.Log("【CPopupFrameDlg::LoadFrameBitmaps】frame picture %u missing", firstId + i);
            FreeFrameBitmaps();
            return FALSE;
        }
        m_size[i].cx = bm.bmWidth;
        m_size[i].cy = bm.bmHeight;
    }
    return TRUE;
}

void CPopupFrameDlg::FreeFrameBitmaps()
{
    for (int i = 0; i < POPUP_FRAME_BITMAPS; ++i)
    {
        if (m_hFrame[i])
            DeleteObject(m_hFrame[i]);
        // Clearing the handle and size makes a second call harmless; WM_DESTROY and the destructor
        // both come here.
        m_hFrame[i] = NULL;
        m_size[i].cx = m_size[i].cy = 0;
    }
}

void CPopupFrameDlg::SetRoundCorners(int cx, int cy)
{
    // Both values must be at least 1: (12, 0) turns rounding off and takes the region away from an
    // existing window. Before the window exists the values are only stored, and a later WM_SIZE
    // applies them.
    m_bRoundCorners = cx >= 1 && cy >= 1;
    m_nCornerCx = cx;
    m_nCornerCy = cy;
    if (m_hWnd && !m_bRoundCorners)
        ::SetWindowRgn(m_hWnd, NULL, TRUE);
    ApplyRoundCorners();
}

void CPopupFrameDlg::ApplyRoundCorners()
{
    if (!m_hWnd || !m_bRoundCorners)
        return;
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    // The region leaves out its right and bottom edges, hence the extra 1: a window of 200 x 100
    // needs 201 x 101.
    HRGN region =
        ::CreateRoundRectRgn(0, 0, w.right - w.left + 1, w.bottom - w.top + 1, m_nCornerCx,
                             m_nCornerCy);
    // After a successful call the system owns the region, so it is deleted here only on failure.
    if (region && !::SetWindowRgn(m_hWnd, region, TRUE))
        ::DeleteObject(region);
}

void CPopupFrameDlg::DoDataExchange(CDataExchange*)
{
}

BOOL CPopupFrameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // FALSE is the direction from members to controls, so a derived class that overrides
    // DoDataExchange gets its controls filled here.
    CDataExchange dx(this, FALSE);
    DoDataExchange(&dx);
    // Without these styles the system has no caption or border of its own to draw over the
    // pictures.
    ModifyStyle(WS_SYSMENU | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME, 0);
    return TRUE;
}

RECT CPopupFrameDlg::CloseRect() const
{
    RECT w = {0, 0, 0, 0};
    if (m_hWnd)
        ::GetWindowRect(m_hWnd, &w);
    const int width = w.right - w.left;
    // The strip holds four frames side by side. With a 64 x 14 strip, a right edge 6 wide, a top
    // left corner 24 high and a window 300 wide, the button is 16 wide and lies at x = 300 - 6 - 4
    // - 16 = 274, y = (24 - 14) / 2 = 5.
    const int bw = m_size[CLOSE].cx / 4, bh = m_size[CLOSE].cy;
    // One width for drawing and hit testing: the right edge's.
    const int x = width - m_size[RIGHT].cx - 4 - bw;
    const int y = (m_size[TOPLEFT].cy - bh) / 2;
    RECT r = {x, y, x + bw, y + bh};
    return r;
}

void CPopupFrameDlg::DrawFrame(HDC dc)
{
    if (!m_hFrame[TOPLEFT] || !dc)
        return;
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    const int W = w.right - w.left, H = w.bottom - w.top;
    const SIZE* s = m_size;
    DrawBitmapTransparent(m_hFrame[TOPLEFT], kPopupMagenta, 1, dc, 0, 0, 0, 0, FALSE);
    DrawBitmapTransparent(m_hFrame[TOPRIGHT], kPopupMagenta, 1, dc, W - s[TOPRIGHT].cx, 0, 0, 0,
                          FALSE);
    DrawBitmapTransparent(m_hFrame[BOTTOMLEFT], kPopupMagenta, 1, dc, 0, H - s[BOTTOMLEFT].cy, 0, 0,
                          FALSE);
    DrawBitmapTransparent(m_hFrame[BOTTOMRIGHT], kPopupMagenta, 1, dc, W - s[BOTTOMRIGHT].cx,
                          H - s[BOTTOMRIGHT].cy, 0, 0, FALSE);
    CDC* cdc = CDC::FromHandle(dc);
    // The edges fill only the gaps between the corners: corners 24 wide in a window 300 wide leave
    // the top edge 24 to 276.
    const RECT top = {s[TOPLEFT].cx, 0, W - s[TOPRIGHT].cx, s[TOP].cy};
    const RECT bottom = {s[BOTTOMLEFT].cx, H - s[BOTTOM].cy, W - s[BOTTOMRIGHT].cx, H};
    const RECT left = {0, s[TOPLEFT].cy, s[LEFT].cx, H - s[BOTTOMLEFT].cy};
    const RECT right = {W - s[RIGHT].cx, s[TOPRIGHT].cy, W, H - s[BOTTOMRIGHT].cy};
    DrawBitmapToRect(cdc, &top, m_hFrame[TOP], 3, NULL, 0);
    DrawBitmapToRect(cdc, &bottom, m_hFrame[BOTTOM], 3, NULL, 0);
    DrawBitmapToRect(cdc, &left, m_hFrame[LEFT], 3, NULL, 0);
    DrawBitmapToRect(cdc, &right, m_hFrame[RIGHT], 3, NULL, 0);
    if (m_bShowWindowText)
    {
        char text[256] = "";
        ::GetWindowTextA(m_hWnd, text, sizeof(text));
        HFONT own = NULL;
        HFONT font = m_pCaptionFont ? (HFONT)m_pCaptionFont->GetSafeHandle() : NULL;
        // Nine points at 96 dpi come to 12 pixels. Only a font made here is remembered in own and
        // deleted; the caption font belongs to the caller.
        if (!font)
            font = own = CreateFontA(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, 400,
                                     0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, m_crCaption);
        RECT strip = top;
        DrawTextA(dc, text, -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        if (own)
            DeleteObject(own);
    }
    const RECT close = CloseRect();
    // Frame 0 is normal, 1 is under the pointer, 2 is pressed. A pressed button shows frame 0
    // while the pointer is off it. In a 64-wide strip frame 2 starts at x = 32.
    const int frame = m_bHover ? (m_bPressed ? 2 : 1) : 0;
    BlitBitmap(cdc, m_hFrame[CLOSE], close.left, close.top, frame * (s[CLOSE].cx / 4), 0,
               close.right - close.left, close.bottom - close.top);
}

void CPopupFrameDlg::EraseClient(HDC dc)
{
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    DrawBitmapToRect(CDC::FromHandle(dc), &r, m_hFrame[CLIENT], 3, NULL, 0);
}

void CPopupFrameDlg::RepaintFrame()
{
    // A window context has its origin at the window's corner and covers the frame, which a client
    // context cannot reach.
    HDC dc = ::GetWindowDC(m_hWnd);
    DrawFrame(dc);
    ::ReleaseDC(m_hWnd, dc);
}

LRESULT CPopupFrameDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NCCALCSIZE:
        if (wParam && m_hFrame[TOPLEFT])
        {
            // The first rectangle comes in as the whole window and goes out as the client area:
            // 300 x 200 with sides of 6, a top of 24 and a bottom of 6 leaves 288 x 170.
            NCCALCSIZE_PARAMS* p = (NCCALCSIZE_PARAMS*)lParam;
            p->rgrc[0].left += m_size[LEFT].cx;
            p->rgrc[0].right -= m_size[RIGHT].cx;
            p->rgrc[0].top += m_size[TOP].cy;
            p->rgrc[0].bottom -= m_size[BOTTOM].cy;
            return 0;
        }
        break;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_NCRBUTTONUP:
        RepaintFrame();
        // These messages stop here, so the system never draws its own frame over the pictures.
        // WM_NCACTIVATE must return TRUE, because FALSE would refuse the change to inactive.
        return message == WM_NCACTIVATE ? TRUE : 0;
    case WM_ERASEBKGND:
        EraseClient((HDC)wParam);
        return TRUE;
    case WM_NCHITTEST:
    {
        // The mouse is not captured, so a release outside the window brings no button-up message;
        // the key state is checked here to drop a stale press.
        if (m_bPressed && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
            m_bPressed = FALSE;
        RECT w;
        ::GetWindowRect(m_hWnd, &w);
        // The casts to short keep negative screen coordinates, found on a monitor left of or above
        // the main one.
        POINT p = {(short)LOWORD(lParam) - w.left, (short)HIWORD(lParam) - w.top};
        RECT client = {m_size[LEFT].cx, m_size[TOP].cy, w.right - w.left - m_size[RIGHT].cx,
                       w.bottom - w.top - m_size[BOTTOM].cy};
        const RECT close = CloseRect();
        const BOOL hover = PtInRect(&close, p) && !PtInRect(&client, p);
        // Redrawing only on a change matters, since this message arrives with every mouse move.
        if (hover != m_bHover)
        {
            m_bHover = hover;
            RepaintFrame();
        }
        if (PtInRect(&client, p))
            return HTCLIENT;
        // HTSYSMENU serves as the code of the close button; the two button messages below
        // recognise it by that.
        if (hover)
            return HTSYSMENU;
        // The client area was tested first, so with a top edge of 24 only rows 4 to 23 drag the
        // window. The remaining frame answers HTNOWHERE and cannot be used for resizing.
        RECT caption = {m_size[LEFT].cx, 4, w.right - w.left - m_size[RIGHT].cx,
                        4 + m_size[TOP].cy};
        return PtInRect(&caption, p) ? HTCAPTION : HTNOWHERE;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTSYSMENU)
        {
            m_bPressed = TRUE;
            RepaintFrame();
        }
        break;
    case WM_NCLBUTTONUP:
        if (m_bPressed || wParam == HTSYSMENU)
        {
            // The state is reset and drawn before OnCancel, which may end the dialog; nothing
            // touches the members after it.
            m_bPressed = FALSE;
            RepaintFrame();
            if (wParam == HTSYSMENU)
                OnCancel();
            return 0;
        }
        break;
    case WM_SIZE:
    {
        LRESULT r = CDialog::WindowProc(message, wParam, lParam);
        // A region has a fixed size, so it is cut again for the new one before the frame is
        // redrawn.
        ApplyRoundCorners();
        RepaintFrame();
        return r;
    }
    case WM_DESTROY: FreeFrameBitmaps(); break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
