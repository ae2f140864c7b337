// CODButton painting: face, border, icon or image, caption and focus rectangle through one
// back buffer; derived darker and grey pictures; transparent buttons; sizing to the picture.
#include "ODButton.h"

#include "parts/ODMemDC.h"

// Later steps use rectangles that earlier ones change: PaintBackground may shrink the face for
// PaintBorder, PlaceImage trims the caption area, and PaintCaption reduces it to the measured
// text, which is what the focus rectangle is drawn around.
void CODButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* target = CDC::FromHandle(lpDIS->hDC);
    RECT item = lpDIS->rcItem;
    CODMemDC buffer(target);
    CDC* dc = &buffer;
    // GetWindowRgn copies into an existing region, so an empty one is made first. It stays ours
    // until it is deleted at the end, since SelectClipRgn works on a copy.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    BOOL hasRegion = ::GetWindowRgn(m_hWnd, region) != ERROR;
    if (hasRegion)
        ::SelectClipRgn(dc->GetSafeHdc(), region);
    UINT state = lpDIS->itemState;
    // m_bPressed also stands for a checked state: a check box or radio button looks pressed while
    // m_nCheck is nonzero, a push button while it is selected or its menu is being tracked. This
    // and the two flags below must be set before the painting methods run.
    if (m_bCheckBox)
        m_bPressed = (state & ODS_SELECTED) || m_nCheck;
    else if (m_bRadio)
        m_bPressed = (state & ODS_CHECKED) || m_nCheck;
    else
        m_bPressed = (state & ODS_SELECTED) || (m_hMenu && m_bMenuTracking);
    m_bFocus = (state & ODS_FOCUS) != 0;
    m_bDisabled = (state & ODS_DISABLED) != 0;
    RECT caption = item;
    dc->SetBkMode(TRANSPARENT);
    RECT face = item;
    if (m_bTransparent)
        PaintParentBackground(dc);
    else
        PaintBackground(dc, &face);
    PaintBorder(dc, &face);
    // A longer caption is cut to 511 characters plus the terminator. If the call fails the buffer
    // is still empty, which counts as no caption, and PlaceImage then reserves no room for text.
    char text[512] = "";
    ::GetWindowTextA(m_hWnd, text, sizeof(text));
    BOOL hasCaption = text[0] != 0;
    if (m_icons[0].icon)
        PaintIcon(dc, hasCaption, &item, &caption, m_bPressed, m_bDisabled);
    if (m_images[0].cx > 0)
    {
        dc->SetBkColor(0xFFFFFF);
        PaintImage(dc, hasCaption, &item, &caption, m_bPressed, m_bDisabled);
    }
    if (hasCaption)
    {
        CFont font;
        font.CreateFontIndirect(&m_lf);
        CFont* old = dc->SelectObject(&font);
        PaintCaption(dc, text, &item, &caption, m_bPressed, m_bDisabled);
        dc->SelectObject(old);
    }
    if (m_bFocus && (!m_bFlat || m_bFlatFocus))
    {
        RECT f = caption;
        ::InflateRect(&f, 1, 1);
        dc->DrawFocusRect(&f);
    }
    ::DeleteObject(region);
}

// May change rect as well as fill it: a focused or default button that is not flat gets a black
// frame, and rect moves in by one pixel so that PaintBorder draws inside it. A face of 0, 0, 80,
// 24 becomes 1, 1, 79, 23.
void CODButton::PaintBackground(CDC* dc, RECT* rect)
{
    if (!m_bFlat && (m_bFocus || m_bDefault))
    {
        dc->FrameRect(rect, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
        ::InflateRect(rect, -1, -1);
    }
    // Hover and pressed win over focus. The value 0xFFFFFFFF means no fill, so what the buffer
    // already holds stays.
    COLORREF c = (m_bHover || m_bPressed) ? m_colors[BkIn]
                 : m_bFocus               ? m_colors[BkFocus]
                                          : m_colors[BkOut];
    if (c == 0xFFFFFFFF)
        return;
    // A shaped window is filled through its whole region, whatever rect says; rect counts only
    // when there is no region.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetWindowRgn(m_hWnd, region) != ERROR)
    {
        HBRUSH b = ::CreateSolidBrush(c);
        ::FillRgn(dc->GetSafeHdc(), region, b);
        ::DeleteObject(b);
    }
    else
        dc->FillSolidRect(rect, c);
    ::DeleteObject(region);
}

// Draws two joined lines in a system colour. LineTo leaves out its end point, so callers pass a
// last coordinate one pixel beyond the last one to be painted.
static void SysLine(CDC* dc, int color, int x0, int y0, int x1, int y1, int x2, int y2)
{
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(color));
    HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), pen);
    ::MoveToEx(dc->GetSafeHdc(), x0, y0, NULL);
    ::LineTo(dc->GetSafeHdc(), x1, y1);
    ::LineTo(dc->GetSafeHdc(), x2, y2);
    ::SelectObject(dc->GetSafeHdc(), old);
    ::DeleteObject(pen);
}

// Draws at most one kind of border, tried in this order: the solid one of WS_BORDER, the pressed
// one, the raised edge of a button that is not flat, the hover edge of a flat one. With WS_BORDER
// set, a SolidBorder colour of 0xFFFFFFFF means no border at all, the 3D edges included.
void CODButton::PaintBorder(CDC* dc, RECT* r)
{
    if (GetStyle() & WS_BORDER)
    {
        COLORREF c = m_colors[SolidBorder];
        if (c == 0xFFFFFFFF)
            return;
        HBRUSH b = ::CreateSolidBrush(c);
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        if (::GetWindowRgn(m_hWnd, region) != ERROR)
            ::FrameRgn(dc->GetSafeHdc(), region, b, 1, 1);
        else
            ::FrameRect(dc->GetSafeHdc(), r, b);
        ::DeleteObject(region);
        ::DeleteObject(b);
        return;
    }
    if (m_bPressed)
    {
        if (m_bFlat)
        {
            if (m_bDrawBorder)
                dc->Draw3dRect(r, m_colors[BottomRight3D], m_colors[TopLeft3D]);
        }
        else
        {
            HBRUSH b = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
            ::FrameRect(dc->GetSafeHdc(), r, b);
            ::DeleteObject(b);
        }
        return;
    }
    if (!m_bFlat)
    {
        // The light strokes come first so that the dark ones win the corner pixels they share. For
        // 0, 0, 80, 24 the dark shadow runs along row 23 to column 79 and then up to row 0, its
        // end point at row -1 being left out.
        SysLine(dc, COLOR_BTNHIGHLIGHT, r->left, r->bottom - 1, r->left, r->top, r->right, r->top);
        SysLine(dc, COLOR_3DLIGHT, r->left + 1, r->bottom - 1, r->left + 1, r->top + 1, r->right,
                r->top + 1);
        SysLine(dc, COLOR_3DDKSHADOW, r->left, r->bottom - 1, r->right - 1, r->bottom - 1,
                r->right - 1, r->top - 1);
        SysLine(dc, COLOR_BTNSHADOW, r->left + 1, r->bottom - 2, r->right - 2, r->bottom - 2,
                r->right - 2, r->top);
        return;
    }
    if (m_bHover && m_bDrawBorder)
        dc->Draw3dRect(r, m_colors[TopLeft3D], m_colors[BottomRight3D]);
}

void CODButton::PlaceImage(BOOL hasCaption, const RECT* I, RECT* C, BOOL pressed, int w, int h,
                           RECT* R) const
{
    *R = *I;
    int iw = I->right - I->left, ih = I->bottom - I->top;
    switch (m_nAlign)
    {
    case 0:
        // With an item of 0, 0, 100, 30, a 16 by 16 picture and m_nMarginX 4, top is (30 - 16) / 2
        // = 7, left is 4 and the text starts at 20. Without a caption left is (100 - 16) / 2 = 42.
        R->top = I->top + (ih - h) / 2;
        if (hasCaption)
        {
            R->left = I->left + m_nMarginX;
            C->left += m_nMarginX + w;
        }
        else
            R->left = I->left + (iw - w) / 2;
        break;
    case 1:
        R->left = I->left + (iw - w) / 2;
        if (hasCaption)
        {
            R->top = m_nMarginY;
            C->top += h;
        }
        else
            R->top = I->top + (ih - h) / 2;
        break;
    case 2:
        if (hasCaption)
        {
            // The right edge is reduced before left is overwritten, because the sum needs the old
            // left. A caption from 0 to 100 with margin 4 and width 16 shrinks to 4 to 80; in a
            // client area 100 wide the picture takes 80 to 96.
            C->right -= C->left + m_nMarginX + w;
            C->left = m_nMarginX;
            RECT client = {0, 0, 0, 0};
            if (m_hWnd)
                ::GetClientRect(m_hWnd, &client);
            R->left = client.right - m_nMarginX - w;
            R->top = I->top + (ih - h) / 2;
        }
        else
            R->left = I->left + (iw - w) / 2;
        break;
    default: break;
    }
    R->right = R->left + w;
    R->bottom = R->top + h;
    // Only push buttons shift. For check boxes and radio buttons pressed also means checked, so
    // their picture would stay displaced for as long as they are checked.
    if (pressed && !m_bCheckBox && !m_bRadio)
        ::OffsetRect(R, m_nPressedX, m_nPressedY);
}

void CODButton::PaintIcon(CDC* dc, BOOL hasCaption, const RECT* item, RECT* caption, BOOL pressed,
                          BOOL disabled)
{
    // Slot 0 serves the pressed and hover states, slot 1 the normal one, with slot 0 standing in
    // when slot 1 is empty. Check boxes and radio buttons ignore the hover, so their icon follows
    // the pressed state alone.
    BOOL useIn = pressed || (m_bHover && !m_bCheckBox && !m_bRadio);
    int slot = (useIn || m_icons[1].icon == NULL) ? 0 : 1;
    const IconSlot& s = m_icons[slot];
    RECT r;
    PlaceImage(hasCaption, item, caption, pressed, s.cx, s.cy, &r);
    ::DrawStateA(dc->GetSafeHdc(), NULL, NULL, reinterpret_cast<LPARAM>(s.icon), 0, r.left, r.top,
                 r.right - r.left, r.bottom - r.top, DST_ICON | (disabled ? DSS_DISABLED : 0));
}

void CODButton::PaintImage(CDC* dc, BOOL hasCaption, const RECT* item, RECT* caption, BOOL pressed,
                           BOOL)
{
    BOOL useIn = pressed || (m_bHover && !m_bCheckBox && !m_bRadio);
    int slot = (useIn || m_images[1].cx == 0) ? 0 : 1;
    ImageSlot& s = m_images[slot];
    RECT r;
    PlaceImage(hasCaption, item, caption, pressed, s.cx, s.cy, &r);
    RECT src = {0, 0, s.cx, s.cy};
    if (s.trans != 0xFFFFFFFF)
    {
        s.bitmap->SetTransparentColor(m_images[0].trans);
        s.bitmap->DrawTransparent(dc->GetSafeHdc(), &src, 0, 0);
    }
    else
        s.bitmap->Draw(dc->GetSafeHdc(), &src, 0, 0);
}

// Measures the wrapped text, moves the measured box into place and draws into it. The box goes
// back through caption, from which DrawItem takes the focus rectangle.
void CODButton::PaintCaption(CDC* dc, const char* text, const RECT*, RECT* caption, BOOL pressed,
                             BOOL disabled)
{
    if (pressed && !m_bCheckBox && !m_bRadio)
        ::OffsetRect(caption, m_nPressedX, m_nPressedY);
    RECT box = *caption;
    dc->DrawText(text, -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    int oldW = caption->right - caption->left, oldH = caption->bottom - caption->top;
    int bw = box.right - box.left, bh = box.bottom - box.top;
    // A 50 by 16 box in an 80 by 30 caption moves by (80 - 50) / 2 = 15 and (30 - 16) / 2 = 7,
    // plus the caption offsets. Without m_bCenterCaption only the vertical centring remains.
    int dx = m_bCenterCaption ? (oldW - bw) / 2 + m_nCaptionX : m_nCaptionX;
    ::OffsetRect(&box, dx, (oldH - bh) / 2 + m_nCaptionY);
    *caption = box;
    if (disabled)
        dc->SetTextColor(0x808080);
    else if (m_bHover)
    {
        dc->SetTextColor(m_colors[FgIn]);
        dc->SetBkColor(m_colors[BkIn]);
    }
    else if (m_bFocus)
    {
        dc->SetTextColor(m_colors[FgFocus]);
        dc->SetBkColor(m_colors[BkFocus]);
    }
    else
    {
        dc->SetTextColor(m_colors[FgOut]);
        dc->SetBkColor(m_colors[BkOut]);
    }
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, -1, caption, DT_WORDBREAK | DT_CENTER);
}

// ---------------------------------------------------------------------------------------------
// Transparency

DWORD CODButton::SetTransparent(BOOL repaint)
{
    m_bTransparent = TRUE;
    // With the cached copy gone, PaintParentBackground takes a new one at the next paint.
    delete m_pParentBk;
    m_pParentBk = NULL;
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

// Copies the part of source under the window into *cache. The origin of source must be that of the
// parent's client area, because the window's position is converted to those coordinates: a button
// at 40, 20 in its parent is read from 40, 20 on.
static BOOL CopyParentPixels(HWND hWnd, HDC source, CHMMemBitmap** cache)
{
    HWND parent = ::GetParent(hWnd);
    if (parent == NULL || source == NULL)
        return FALSE;
    RECT c, w;
    ::GetClientRect(hWnd, &c);
    ::GetWindowRect(hWnd, &w);
    ::MapWindowPoints(NULL, parent, reinterpret_cast<POINT*>(&w), 2);
    HDC mem = ::CreateCompatibleDC(source);
    HBITMAP bmp = ::CreateCompatibleBitmap(source, c.right, c.bottom);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, c.right, c.bottom, source, w.left, w.top, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    if (*cache == NULL)
        *cache = new CHMMemBitmap();
    BOOL ok = (*cache)->CreateFromBitmap(bmp);
    ::DeleteObject(bmp);
    return ok;
}

void CODButton::PaintParentBackground(CDC* dc)
{
    // The copy is taken at the first paint and then reused, so later changes of the parent do not
    // show until SetTransparent drops it or CaptureBackground replaces it.
    if (m_pParentBk == NULL)
    {
        HWND parent = ::GetParent(m_hWnd);
        HDC pdc = parent ? ::GetDC(parent) : NULL;
        if (pdc)
        {
            CopyParentPixels(m_hWnd, pdc, &m_pParentBk);
            ::ReleaseDC(parent, pdc);
        }
    }
    // CopyParentPixels creates the object before filling it, so a non-null pointer alone does not
    // prove that there are pixels to draw.
    if (m_pParentBk && m_pParentBk->GetWidth() > 0)
    {
        RECT src = {0, 0, m_pParentBk->GetWidth(), m_pParentBk->GetHeight()};
        m_pParentBk->Draw(dc->GetSafeHdc(), &src, 0, 0);
    }
}

DWORD CODButton::CaptureBackground(CDC* dc)
{
    if (!m_bTransparent || dc == NULL || m_hWnd == NULL)
        return ODBTN_BADPARAM;
    CopyParentPixels(m_hWnd, dc->GetSafeHdc(), &m_pParentBk);
    return ODBTN_OK;
}

// ---------------------------------------------------------------------------------------------
// Derived pictures and sizing

COLORREF CODButton::DarkenColor(COLORREF color, double factor)
{
    // The negated test refuses NaN as well as factors outside the range, and the colour comes back
    // unchanged. A factor of 0.25 takes a channel of 200 to 150; 1.0 gives black.
    if (!(factor > 0.0 && factor <= 1.0))
        return color;
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    r = static_cast<int>(r - r * factor);
    g = static_cast<int>(g - g * factor);
    b = static_cast<int>(b - b * factor);
    return RGB(r, g, b);
}

static COLORREF GrayOf(COLORREF c)
{
    // The fraction is cut off: pure red gives 0.299 * 255 = 76.245, so 76 in all three channels.
    int g = static_cast<int>(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
    return RGB(g, g, g);
}

// Reads bitmap pixel by pixel into a new bitmap of cx x cy: screen-compatible, or with the
// planes and bits per pixel of like when it is given.
static HBITMAP DeriveImage(HBITMAP bitmap, int cx, int cy, COLORREF trans, BOOL gray,
                           const BITMAP* like = NULL)
{
    // The screen DC is needed for the new bitmap: a fresh memory DC holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    HDC screen = ::GetDC(NULL);
    HDC src = ::CreateCompatibleDC(screen);
    HDC dst = ::CreateCompatibleDC(screen);
    HBITMAP out = like ? ::CreateBitmap(cx, cy, like->bmPlanes, like->bmBitsPixel, NULL)
                       : ::CreateCompatibleBitmap(screen, cx, cy);
    ::ReleaseDC(NULL, screen);
    HBITMAP result = NULL;
    if (src && dst && out)
    {
        HGDIOBJ os = ::SelectObject(src, bitmap);
        HGDIOBJ od = ::SelectObject(dst, out);
        // SelectObject fails for a bitmap that another DC holds. The result then stays NULL and
        // the new bitmap is deleted below; otherwise the caller owns it.
        if (os && od)
        {
            for (int y = 0; y < cy; ++y)
                for (int x = 0; x < cx; ++x)
                {
                    COLORREF p = ::GetPixel(src, x, y);
                    // Pixels of the transparent colour are copied unchanged, so the same colour
                    // key still fits the derived picture.
                    if (p != trans)
                        p = gray ? GrayOf(p) : CODButton::DarkenColor(p, 0.25);
                    ::SetPixel(dst, x, y, p);
                }
            result = out;
        }
        if (os)
            ::SelectObject(src, os);
        if (od)
            ::SelectObject(dst, od);
    }
    if (result == NULL && out)
        ::DeleteObject(out);
    if (src)
        ::DeleteDC(src);
    if (dst)
        ::DeleteDC(dst);
    return result;
}

HBITMAP CODButton::CreateDarkerImage(HBITMAP bitmap, int cx, int cy, COLORREF trans)
{
    return DeriveImage(bitmap, cx, cy, trans, FALSE);
}

HBITMAP CODButton::CreateGrayImage(HBITMAP bitmap, int cx, int cy, COLORREF trans)
{
    return DeriveImage(bitmap, cx, cy, trans, TRUE);
}

// Returns a monochrome mask that the caller must delete, and also alters bitmap itself: its pixels
// of the colour trans end up black.
HBITMAP CODButton::CreateImageMask(HBITMAP bitmap, int cx, int cy, COLORREF trans)
{
    if (bitmap == NULL || cx <= 0 || cy <= 0)
        return NULL;
    HDC screen = ::GetDC(NULL);
    HDC src = ::CreateCompatibleDC(screen);
    HDC dst = ::CreateCompatibleDC(screen);
    ::ReleaseDC(NULL, screen);
    HBITMAP mask = src && dst ? ::CreateBitmap(cx, cy, 1, 1, NULL) : NULL;
    if (mask)
    {
        HGDIOBJ oldSrc = ::SelectObject(src, bitmap);
        HGDIOBJ oldDst = ::SelectObject(dst, mask);
        // Colour to monochrome: pixels of the background colour turn white, the rest black.
        COLORREF oldBk = ::SetBkColor(src, trans);
        ::BitBlt(dst, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
        // Monochrome to colour takes the target's background colour for white and its text
        // colour for black: ANDed in, the transparent pixels turn black, the others stay.
        ::SetBkColor(src, RGB(0, 0, 0));
        COLORREF oldText = ::SetTextColor(src, RGB(255, 255, 255));
        ::BitBlt(src, 0, 0, cx, cy, dst, 0, 0, SRCAND);
        ::SetTextColor(src, oldText);
        ::SetBkColor(src, oldBk);
        ::SelectObject(dst, oldDst);
        ::SelectObject(src, oldSrc);
    }
    if (src)
        ::DeleteDC(src);
    if (dst)
        ::DeleteDC(dst);
    return mask;
}

static HICON DeriveIcon(HICON icon, BOOL gray)
{
    ICONINFO ii;
    if (icon == NULL || !::GetIconInfo(icon, &ii))
        return NULL;
    // The hotspot of an icon is its centre, so 16, 16 means a size of 32 by 32.
    int cx = static_cast<int>(ii.xHotspot) * 2, cy = static_cast<int>(ii.yHotspot) * 2;
    HICON result = NULL;
    BITMAP bm;
    if (ii.hbmColor && ::GetObjectA(ii.hbmColor, sizeof(bm), &bm))
    {
        HBITMAP colour = DeriveImage(ii.hbmColor, cx, cy, 0, gray, &bm);
        if (colour)
        {
            ICONINFO ni = ii;
            ni.hbmColor = colour;
            // CreateIconIndirect copies the bitmaps, so colour can be deleted at once. The two
            // bitmaps that GetIconInfo created are ours as well and are freed below whether or not
            // an icon was made.
            result = ::CreateIconIndirect(&ni);
            ::DeleteObject(colour);
        }
    }
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        ::DeleteObject(ii.hbmMask);
    return result;
}

HICON CODButton::CreateDarkerIcon(HICON icon)
{
    return DeriveIcon(icon, FALSE);
}

HICON CODButton::CreateGrayIcon(HICON icon)
{
    return DeriveIcon(icon, TRUE);
}

// An icon takes precedence over an image. The margins become 0 so that the picture fills the
// resized window.
DWORD CODButton::SizeToContent(BOOL makeIrregular)
{
    if (m_hWnd == NULL)
        return ODBTN_OK;
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
    if (m_icons[0].icon)
    {
        m_nMarginX = m_nMarginY = 0;
        ::SetWindowPos(m_hWnd, NULL, 0, 0, m_icons[0].cx, m_icons[0].cy, flags);
    }
    else if (m_images[0].cx > 0)
    {
        ::SetWindowRgn(m_hWnd, NULL, FALSE);
        m_nMarginX = m_nMarginY = 0;
        ::SetWindowPos(m_hWnd, NULL, 0, 0, m_images[0].cx, m_images[0].cy, flags);
        if (makeIrregular)
        {
            HBITMAP bmp = m_images[0].bitmap->CreateHBitmap();
            if (bmp)
            {
                HRGN rgn = CreateRgnFromBitmapAt(bmp, 0, 0);
                ::DeleteObject(bmp);
                // Once SetWindowRgn succeeds the system owns rgn, so it is not deleted here.
                if (rgn)
                    ::SetWindowRgn(m_hWnd, rgn, TRUE);
            }
        }
    }
    return ODBTN_OK;
}
