#include "ODScrollBarCtrl.h"

#include <stdio.h>

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "ODNcMgrWnd.h"
#include "core/image/HMMemBitmap.h"
#include "core/image/ImageDecode.h"
#include "core/text/Log.h"
#include "parts/ODDrawBuffer.h"

namespace
{
const char kScrollBarCtrlClassName[] = "ODScrollBarCtrl";
enum
{
    kTimerDelay = 5,
    kTimerRepeat = 3,
    kTimerBlink = 6
};

} // namespace

int CODScrollBarCtrl::FixedSliderSize = -1;

BEGIN_MESSAGE_MAP(CODScrollBarCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
ON_WM_CAPTURECHANGED()
ON_WM_TIMER()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CODScrollBarCtrl::CODScrollBarCtrl()
    : m_bVisible(FALSE), m_nThumbMode(0), m_nMinThumb(8), m_nThumbValue(0),
      m_crTrack(GetSysColor(COLOR_SCROLLBAR)), m_crThumb(GetSysColor(COLOR_BTNFACE)),
      m_crThumbHot(GetSysColor(COLOR_BTNSHADOW)), m_bHotTracking(FALSE), m_bPagePressed(FALSE),
      m_bHorz(TRUE), m_nMin(0), m_nMaxPos(101), m_nPage(10), m_nPos(0), m_nTrackPos(0),
      m_bFirstEnabled(TRUE), m_bSecondEnabled(TRUE), m_bFirstPressed(FALSE),
      m_bSecondPressed(FALSE), m_bDragging(FALSE), m_bCaptured(FALSE), m_bHoverTracking(FALSE),
      m_nCapturedPart(-1), m_nDragOffset(0), m_bFastRepeat(FALSE), m_nGripStyle(1),
      m_nFixedSlider(FixedSliderSize), m_nArrowSize(18), m_nHotPart(-1), m_bRedraw(TRUE),
      m_bBlink(FALSE), m_bLastInside(TRUE), m_pSkin(new CHMMemBitmap), m_a(11), m_b(11), m_c(11),
      m_d(11)
{
    ODRegisterWindowClass(kScrollBarCtrlClassName, CS_HREDRAW | CS_VREDRAW,
                          "CODScrollBarCtrl::CODScrollBarCtrl");
}

CODScrollBarCtrl::~CODScrollBarCtrl()
{
    if (m_hWnd)
        DestroyWindow();
    m_pSkin->Destroy();
    delete m_pSkin;
}

void CODScrollBarCtrl::LoadTheme()
{
    FixedSliderSize = ODGetInt("ScrollBarEx", "FixedSliderSize", FixedSliderSize);
}

void CODScrollBarCtrl::ApplyTheme()
{
    m_nFixedSlider = FixedSliderSize;
    if (m_nFixedSlider != -1)
        SetThumbSizeMode(1, m_nFixedSlider);
}

void CODScrollBarCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    ApplyTheme();
    ODMarkWindow(m_hWnd, "ScrollBarEx", OD_MARK_SCROLLBAR);
}

LRESULT CODScrollBarCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyTheme();
        Invalidate(TRUE);
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CODScrollBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_bHorz = (style & SBS_VERT) == 0;
    return CWnd::Create(kScrollBarCtrlClassName, "", style & ~(WS_HSCROLL | WS_VSCROLL), rect,
                        parent, id);
}

BOOL CODScrollBarCtrl::ShowWindow(int command)
{
    m_bVisible = command != 0;
    return m_hWnd ? ::ShowWindow(m_hWnd, command) : FALSE;
}

void CODScrollBarCtrl::EnableWindow(BOOL enable)
{
    if (m_hWnd == NULL)
        return;
    ::EnableWindow(m_hWnd, enable);
    Paint(FALSE);
}

void CODScrollBarCtrl::SetThumbSizeMode(int mode, int value)
{
    m_nThumbMode = mode;
    m_nThumbValue = static_cast<short>(value);
}

void CODScrollBarCtrl::SetTrackColor(COLORREF color)
{
    m_crTrack = color;
    if (m_hWnd)
        Paint(FALSE);
}

void CODScrollBarCtrl::SetThumbColor(COLORREF color)
{
    m_crThumb = color;
    if (m_hWnd)
        Paint(FALSE);
}

void CODScrollBarCtrl::SetHotColors(COLORREF hot, COLORREF second, BOOL hotTracking)
{
    (void)second;
    m_crThumbHot = hot;
    m_bHotTracking = hotTracking;
}

BOOL CODScrollBarCtrl::EnableArrows(UINT flags)
{
    if (flags > 3)
        return FALSE;
    m_bFirstEnabled = (flags & 1) == 0;
    m_bSecondEnabled = (flags & 2) == 0;
    if (m_hWnd)
        Paint(FALSE);
    return TRUE;
}

void CODScrollBarCtrl::SetSkinImage(BOOL owns, HBITMAP bitmap)
{
    m_pSkin->Destroy();
    if (bitmap)
        m_pSkin->CreateFromBitmap(bitmap);
    if (owns && bitmap)
        DeleteObject(bitmap);
}

void CODScrollBarCtrl::SetSkinImageFromBitmapId(UINT id)
{
    SetSkinImage(TRUE,
                 static_cast<HBITMAP>(::LoadImageA(ODGetResourceHandle(), MAKEINTRESOURCEA(id),
                                                   IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

void CODScrollBarCtrl::SetSkinImageFromResource(UINT id, const char* typeName, int kind,
                                                WORD language)
{
    if (typeName == NULL)
        typeName = ODGetResTypeName(kind);
    if (typeName == NULL)
        return;
    SetSkinImage(TRUE,
                 LoadImageBitmap(ODGetResourceHandle(), MAKEINTRESOURCEA(id), typeName, language));
}

void CODScrollBarCtrl::SetSkinImageFromFile(const char* path)
{
    SetSkinImage(TRUE, LoadImageBitmap(NULL, path, NULL, 0));
}

void CODScrollBarCtrl::SetSkinMetrics(int a, int b, int c, int d)
{
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
}

BOOL CODScrollBarCtrl::HasSkin() const
{
    return m_pSkin->GetBits() != NULL;
}

HBITMAP CODScrollBarCtrl::CopySkinBitmap() const
{
    return HasSkin() ? m_pSkin->CreateHBitmap() : NULL;
}

// ---------------------------------------------------------------------------------------------
// Scroll state

void CODScrollBarCtrl::RecalcThumbSize()
{
    SCROLLINFO si;
    GetScrollInfo(&si, SIF_RANGE);
    int range = si.nMax - si.nMin + 1;
    if (range <= 0)
        return;
    if (m_nFixedSlider == -1)
    {
        unsigned pct = static_cast<unsigned>(m_nPage) * 100u / static_cast<unsigned>(range);
        if (pct > 100)
            pct = 100;
        SetThumbSizeMode(2, static_cast<int>(pct));
    }
    else
    {
        SetThumbSizeMode(1, m_nFixedSlider & 0xFFFF);
    }
}

void CODScrollBarCtrl::SetRange(int minimum, int maximum, BOOL redraw)
{
    m_nMin = minimum;
    m_nMaxPos = maximum - m_nPage + 1;
    if (m_nPos > m_nMaxPos)
        m_nPos = m_nMaxPos;
    if (m_nPos < m_nMin)
        m_nPos = m_nMin;
    if (maximum <= minimum)
    {
        m_nPage = 0;
        if (m_hWnd)
        {
            ShowWindow(SW_HIDE);
            ::EnableWindow(m_hWnd, FALSE);
        }
        return;
    }
    if (redraw && m_hWnd)
    {
        ShowWindow(SW_SHOW);
        ::EnableWindow(m_hWnd, TRUE);
    }
    RecalcThumbSize();
    if (redraw && m_hWnd)
        Paint(FALSE);
}

void CODScrollBarCtrl::SetPage(int page, BOOL redraw)
{
    m_nMaxPos += m_nPage - page;
    if (m_nPos > m_nMaxPos)
        m_nPos = m_nMaxPos;
    m_nPage = page;
    RecalcThumbSize();
    if (redraw && m_hWnd)
        Paint(FALSE);
}

int CODScrollBarCtrl::SetPos(int pos, BOOL redraw)
{
    int old = m_nPos;
    if (pos > m_nMaxPos)
        pos = m_nMaxPos;
    if (pos < m_nMin)
        pos = m_nMin;
    m_nPos = pos;
    if (redraw && m_hWnd)
        Paint(FALSE);
    return old;
}

int CODScrollBarCtrl::SetTrackPos(int pos, BOOL redraw)
{
    int old = m_nTrackPos;
    if (pos > m_nMaxPos)
        pos = m_nMaxPos;
    if (pos < m_nMin)
        pos = m_nMin;
    m_nTrackPos = pos;
    if (redraw && m_hWnd)
        Paint(TRUE);
    return old;
}

void CODScrollBarCtrl::GetRange(int* minimum, int* maximum) const
{
    if (minimum)
        *minimum = m_nMin;
    if (maximum)
        *maximum = m_nMaxPos - 1 + m_nPage;
}

int CODScrollBarCtrl::GetLimit() const
{
    int v = m_nMaxPos - m_nMin;
    return v > 1 ? v : 1;
}

BOOL CODScrollBarCtrl::SetScrollInfo(const SCROLLINFO* info, BOOL redraw)
{
    if (info == NULL)
        return FALSE;
    BOOL any = FALSE;
    if (info->fMask & SIF_RANGE)
    {
        SetRange(info->nMin, info->nMax, redraw);
        any = TRUE;
    }
    if (info->fMask & SIF_PAGE)
    {
        SetPage(static_cast<int>(info->nPage), redraw);
        any = TRUE;
    }
    if (info->fMask & SIF_POS)
    {
        SetPos(info->nPos, redraw);
        any = TRUE;
    }
    if (info->fMask & SIF_TRACKPOS)
    {
        SetTrackPos(info->nTrackPos, redraw);
        any = TRUE;
    }
    return any;
}

BOOL CODScrollBarCtrl::GetScrollInfo(SCROLLINFO* info, UINT mask)
{
    if (info == NULL)
        return FALSE;
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    if (mask & SIF_RANGE)
        GetRange(&info->nMin, &info->nMax);
    if (mask & SIF_PAGE)
        info->nPage = static_cast<UINT>(m_nPage);
    if (mask & SIF_POS)
        info->nPos = GetPos();
    if (mask & SIF_TRACKPOS)
        info->nTrackPos = m_nTrackPos;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Geometry

void CODScrollBarCtrl::GetArrowRect(int which, RECT* out)
{
    RECT c;
    GetClientRect(&c);
    int s = m_nArrowSize;
    if (m_bHorz)
        SetRect(out, which == 0 ? c.left : c.right - s, c.top, which == 0 ? c.left + s : c.right,
                c.bottom);
    else
        SetRect(out, c.left, which == 0 ? c.top : c.bottom - s, c.right,
                which == 0 ? c.top + s : c.bottom);
}

int CODScrollBarCtrl::GetThumbLength()
{
    RECT c;
    GetClientRect(&c);
    int len = (m_bHorz ? c.right - c.left : c.bottom - c.top) - 2 * m_nArrowSize;
    int thumb;
    if (m_nThumbMode == 1)
        thumb = m_nThumbValue;
    else if (m_nThumbMode == 2)
        thumb = static_cast<int>(len * m_nThumbValue * 0.01);
    else
        thumb = GetSystemMetrics(SM_CXHTHUMB);
    return thumb < m_nMinThumb ? m_nMinThumb : thumb;
}

void CODScrollBarCtrl::GetThumbRect(RECT* out, BOOL useTrack)
{
    RECT c;
    GetClientRect(&c);
    int s = m_nArrowSize;
    int len = (m_bHorz ? c.right - c.left : c.bottom - c.top) - 2 * s;
    int thumb = GetThumbLength();
    int value = useTrack ? m_nTrackPos : m_nPos;
    // A page as large as the range leaves nothing to move: the thumb stays at the start.
    double ratio =
        m_nMaxPos != m_nMin ? static_cast<double>(value - m_nMin) / (m_nMaxPos - m_nMin) : 0.0;
    int free = len - thumb;
    int lead = (m_bHorz ? c.left : c.top) + s + static_cast<int>(free * ratio);
    if (m_bHorz)
        SetRect(out, lead, c.top, lead + thumb, c.bottom);
    else
        SetRect(out, c.left, lead, c.right, lead + thumb);
}

void CODScrollBarCtrl::GetTrackRect(int which, RECT* out)
{
    RECT c, a0, a1, t;
    GetClientRect(&c);
    GetArrowRect(0, &a0);
    GetArrowRect(1, &a1);
    GetThumbRect(&t, m_bDragging);
    if (m_bHorz)
    {
        int l = a0.right, r = a1.left;
        if (which == 1)
            r = t.left;
        else if (which == 2)
            l = t.right;
        SetRect(out, l, c.top, r, c.bottom);
    }
    else
    {
        int tp = a0.bottom, bt = a1.top;
        if (which == 1)
            bt = t.top;
        else if (which == 2)
            tp = t.bottom;
        SetRect(out, c.left, tp, c.right, bt);
    }
    if (out->right < out->left)
        out->right = out->left;
    if (out->bottom < out->top)
        out->bottom = out->top;
}

int CODScrollBarCtrl::HitTest(int x, int y)
{
    POINT pt = {x, y};
    RECT r;
    GetArrowRect(0, &r);
    if (PtInRect(&r, pt))
        return m_bHorz ? HitLeft : HitUp;
    GetArrowRect(1, &r);
    if (PtInRect(&r, pt))
        return m_bHorz ? HitRight : HitDown;
    RECT thumb;
    GetThumbRect(&thumb, FALSE);
    if (PtInRect(&thumb, pt))
        return HitThumb;
    GetTrackRect(0, &r);
    if (PtInRect(&r, pt))
    {
        if (m_bHorz)
            return x >= thumb.left ? HitPageRight : HitPageLeft;
        return y >= thumb.top ? HitPageDown : HitPageUp;
    }
    return HitNone;
}

// ---------------------------------------------------------------------------------------------
// Painting

void CODScrollBarCtrl::Paint(BOOL useTrack)
{
    if (m_hWnd == NULL || !IsWindowVisible() || !m_bRedraw)
        return;
    RECT c;
    GetClientRect(&c);
    if (IsRectEmpty(&c))
        return;
    CDC* wdc = GetDC();
    if (wdc == NULL)
        return;
    {
        CODOffscreenDC off;
        off.Begin(wdc, c);
        if (off.IsActive())
        {
            BOOL disabled = !IsWindowEnabled();
            ODScrollBarPart p;
            p.dc = &off;
            p.rect = c;
            p.part = 8;
            p.state = disabled ? 4 : 0;
            DrawPart(&p);
            if (m_bPagePressed)
            {
                int which = (m_nCapturedPart == HitPageLeft || m_nCapturedPart == HitPageUp) ? 1
                            : (m_nCapturedPart == HitPageRight || m_nCapturedPart == HitPageDown)
                                ? 2
                                : 0;
                if (which)
                {
                    GetTrackRect(which, &p.rect);
                    if (!IsRectEmpty(&p.rect))
                    {
                        p.part = which == 1 ? 2 : 3;
                        p.state = 1 | (disabled ? 4 : 0);
                        DrawPart(&p);
                    }
                }
            }
            POINT cur;
            GetCursorPos(&cur);
            ScreenToClient(&cur);
            BOOL inside = PtInRect(&c, cur) != FALSE;
            int hit = inside ? HitTest(cur.x, cur.y) : HitNone;
            for (int which = 0; which < 2; ++which)
            {
                BOOL pressed = which == 0 ? m_bFirstPressed : m_bSecondPressed;
                BOOL enabled = which == 0 ? m_bFirstEnabled : m_bSecondEnabled;
                int hitCode =
                    which == 0 ? (m_bHorz ? HitLeft : HitUp) : (m_bHorz ? HitRight : HitDown);
                GetArrowRect(which, &p.rect);
                p.part = which;
                p.state = 0;
                if (pressed)
                    p.state = 1;
                else if (m_bHotTracking && hit == hitCode)
                    p.state = 2;
                if (disabled || !enabled)
                    p.state |= 4;
                DrawPart(&p);
            }
            GetThumbRect(&p.rect, useTrack || m_bDragging);
            p.part = 5;
            p.state = 0;
            if (m_bDragging && m_bHotTracking)
                p.state = 1;
            if (m_bHotTracking && hit == HitThumb)
                p.state |= 2;
            if (disabled || !m_bSecondEnabled)
                p.state |= 4;
            DrawPart(&p);
            off.End(TRUE);
        }
    }
    ReleaseDC(wdc);
}

void CODScrollBarCtrl::DrawPart(ODScrollBarPart* part)
{
    if (part == NULL || part->dc == NULL)
        return;
    if (HasSkin())
        DrawSkinPart(part);
    else
        DrawClassicPart(part);
}

void CODScrollBarCtrl::DrawSkinPart(ODScrollBarPart* p)
{
    HBITMAP bmp = m_pSkin->CreateHBitmap();
    if (bmp == NULL)
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(p->dc))
    {
        DeleteObject(bmp);
        return;
    }
    HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), bmp);
    CDC* dc = p->dc;
    dc->SetStretchBltMode(COLORONCOLOR);
    const RECT& r = p->rect;
    int w = r.right - r.left, h = r.bottom - r.top;
    int a = m_a, b = m_b, c = m_c, d = m_d;
    int stateRow = (p->state & 1) ? 2 : (p->state & 2) ? 1 : 0;
    int row = stateRow * (m_bHorz ? b : d);
    switch (p->part)
    {
    case 0:
    case 1:
        if (m_bHorz)
            dc->StretchBlt(r.left, r.top, w, h, &mem, 4 * c + (p->part == 1 ? a : 0), row, a, b,
                           SRCCOPY);
        else
            dc->StretchBlt(r.left, r.top, w, h, &mem, p->part == 1 ? c : 0, row, c, d, SRCCOPY);
        break;
    case 2:
    case 3:
        if (w > 0 && h > 0)
        {
            if (m_bHorz)
                dc->StretchBlt(r.left, r.top, w, h, &mem, 4 * c + 3 * a, row, 1, b, SRCCOPY);
            else
                dc->StretchBlt(r.left, r.top, w, h, &mem, 3 * c, row, c, 1, SRCCOPY);
        }
        break;
    case 5:
        if (m_bHorz)
        {
            int cap = (a + 1) / 2;
            int x0 = 4 * c + 2 * a;
            dc->StretchBlt(r.left, r.top, cap, h, &mem, x0, row, a / 2, b, SRCCOPY);
            if (w - a > 0)
                dc->StretchBlt(r.left + cap, r.top, w - a, h, &mem, x0 + a / 2, row, 1, b, SRCCOPY);
            dc->StretchBlt(r.right - cap, r.top, cap, h, &mem, x0 + a / 2, row, a / 2, b, SRCCOPY);
        }
        else
        {
            int cap = (d + 1) / 2;
            dc->StretchBlt(r.left, r.top, w, cap, &mem, 2 * c, row, c, d / 2, SRCCOPY);
            if (h - d > 0)
                dc->StretchBlt(r.left, r.top + cap, w, h - d, &mem, 2 * c, row + d / 2, c, 1,
                               SRCCOPY);
            dc->StretchBlt(r.left, r.bottom - cap, w, cap, &mem, 2 * c, row + d / 2, c, d / 2,
                           SRCCOPY);
        }
        break;
    case 6:
    case 7:
        dc->StretchBlt(r.left, r.top, w, h, &mem, 4 * (a + c), p->part == 7 ? b : 0, c, b, SRCCOPY);
        break;
    case 8:
    {
        ::SelectObject(mem.GetSafeHdc(), old);
        mem.DeleteDC();
        DeleteObject(bmp);
        ODScrollBarPart t = *p;
        GetTrackRect(1, &t.rect);
        t.part = 2;
        DrawSkinPart(&t);
        GetTrackRect(2, &t.rect);
        t.part = 3;
        DrawSkinPart(&t);
        return;
    }
    default: break;
    }
    ::SelectObject(mem.GetSafeHdc(), old);
    mem.DeleteDC();
    DeleteObject(bmp);
}

void CODScrollBarCtrl::DrawClassicPart(ODScrollBarPart* p)
{
    CDC* dc = p->dc;
    RECT r = p->rect;
    switch (p->part)
    {
    case 0:
    case 1:
    {
        UINT kind = m_bHorz ? (p->part == 0 ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT)
                            : (p->part == 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
        if (p->state & 1)
            kind |= DFCS_PUSHED;
        if (p->state & 4)
            kind |= DFCS_INACTIVE;
        dc->DrawFrameControl(&r, DFC_SCROLL, kind);
        break;
    }
    case 2:
    case 3:
        if (!IsRectEmpty(&r))
            dc->InvertRect(&r);
        break;
    case 5:
    {
        COLORREF face = (p->state & 2) ? m_crThumbHot : m_crThumb;
        dc->FillSolidRect(&r, face);
        dc->Draw3dRect(&r, face, RGB(0, 0, 0));
        RECT in = r;
        InflateRect(&in, -1, -1);
        COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW);
        dc->Draw3dRect(&in, hi, sh);
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        if (m_nGripStyle == 1)
        {
            static const int offsets[] = {-6, -3, 0, 3};
            for (int o : offsets)
            {
                if (m_bHorz)
                    dc->Draw3dRect(cx + o, r.top + 2 + 2, 2, (r.bottom - r.top) - 8, hi, sh);
                else
                    dc->Draw3dRect(r.left + 2 + 2, cy + o, (r.right - r.left) - 8, 2, hi, sh);
            }
        }
        else if (m_nGripStyle == 2)
        {
            int diam = 2 * ((GetSystemMetrics(SM_CXVSCROLL) - 10) / 2);
            if (diam > 0)
            {
                // A knob: its upper-left half lit, its lower-right half in shadow.
                int l = cx - diam / 2, t = cy - diam / 2, rr = cx + diam / 2, b = cy + diam / 2;
                CBrush brush(m_crThumb);
                CBrush* ob = dc->SelectObject(&brush);
                CPen pen(PS_SOLID, 1, hi);
                CPen* op = dc->SelectObject(&pen);
                dc->Ellipse(l, t, rr, b);
                CPen dark(PS_SOLID, 1, sh);
                dc->SelectObject(&dark);
                ::Arc(dc->GetSafeHdc(), l, t, rr, b, l, b, rr, t);
                dc->SelectObject(op);
                dc->SelectObject(ob);
            }
        }
        else if (m_nGripStyle == 3)
        {
            if (m_bHorz)
                dc->Draw3dRect(cx - 1, r.top + 1, 2, r.bottom - r.top - 2, sh, hi);
            else
                dc->Draw3dRect(r.left + 1, cy - 1, r.right - r.left - 2, 2, sh, hi);
        }
        else if (m_nGripStyle == 4)
        {
            char text[16];
            sprintf(text, "%d", GetPos());
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            dc->SetBkMode(TRANSPARENT);
            ::DrawTextA(dc->GetSafeHdc(), text, -1, &in, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        break;
    }
    case 8:
        if (p->state & 4)
        {
            dc->FillSolidRect(&r, m_crTrack);
        }
        else
        {
            WORD bits[8];
            for (int y = 0; y < 8; ++y)
                bits[y] = static_cast<WORD>((y & 1) ? 0xAA : 0x55);
            HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
            HBRUSH brush = CreatePatternBrush(pattern);
            COLORREF oldText = dc->SetTextColor(RGB(127, 127, 127));
            COLORREF oldBk = dc->SetBkColor(m_crTrack);
            ::FillRect(dc->GetSafeHdc(), &r, brush);
            dc->SetTextColor(oldText);
            dc->SetBkColor(oldBk);
            DeleteObject(brush);
            DeleteObject(pattern);
        }
        break;
    default: break;
    }
}

void CODScrollBarCtrl::OnPaint()
{
    ValidateRect(NULL);
    Paint(FALSE);
}

BOOL CODScrollBarCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Input

void CODScrollBarCtrl::Notify(int code)
{
    HWND parent = ::GetParent(m_hWnd);
    if (parent == NULL)
        return;
    int value = code == SB_THUMBTRACK ? m_nTrackPos : GetPos();
    WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(value)) << 16) | static_cast<WORD>(code);
    ::SendMessage(parent, m_bHorz ? WM_HSCROLL : WM_VSCROLL, wParam, 0);
}

void CODScrollBarCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_hWnd == NULL || !IsWindowEnabled())
        return;
    Default();
    SetFocus();
    int hit = HitTest(point.x, point.y);
    BOOL autoRepeat = FALSE;
    if ((hit == HitLeft || hit == HitUp) && m_bFirstEnabled)
    {
        m_bFirstPressed = TRUE;
        m_bCaptured = TRUE;
        autoRepeat = TRUE;
    }
    else if ((hit == HitRight || hit == HitDown) && m_bSecondEnabled)
    {
        m_bSecondPressed = TRUE;
        m_bCaptured = TRUE;
        autoRepeat = TRUE;
    }
    else if (hit == HitPageLeft || hit == HitPageRight || hit == HitPageUp || hit == HitPageDown)
    {
        m_bPagePressed = TRUE;
        m_bCaptured = TRUE;
        autoRepeat = TRUE;
    }
    else if (hit == HitThumb)
    {
        RECT t;
        GetThumbRect(&t, FALSE);
        m_bDragging = TRUE;
        m_bCaptured = TRUE;
        m_nDragOffset = static_cast<short>(m_bHorz ? point.x - t.left : point.y - t.top);
    }
    (void)nFlags;
    if (m_bCaptured)
    {
        m_nCapturedPart = hit;
        SetCapture();
        if (autoRepeat)
            SetTimer(kTimerDelay, 430);
        if (!m_bDragging)
            Step();
        Paint(FALSE);
    }
}

void CODScrollBarCtrl::Step()
{
    POINT cur;
    GetCursorPos(&cur);
    ScreenToClient(&cur);
    int hit = HitTest(cur.x, cur.y);
    switch (m_nCapturedPart)
    {
    case HitLeft:
    case HitUp:
        if (hit == m_nCapturedPart)
        {
            m_bFirstPressed = TRUE;
            Paint(FALSE);
            Notify(SB_LINEUP);
        }
        else
            m_bFirstPressed = FALSE;
        break;
    case HitRight:
    case HitDown:
        if (hit == m_nCapturedPart)
        {
            m_bSecondPressed = TRUE;
            Paint(FALSE);
            Notify(SB_LINEDOWN);
        }
        else
            m_bSecondPressed = FALSE;
        break;
    case HitPageLeft:
    case HitPageUp:
        if (hit == m_nCapturedPart)
        {
            m_bPagePressed = TRUE;
            Paint(FALSE);
            Notify(SB_PAGEUP);
        }
        else
            m_bPagePressed = FALSE;
        break;
    case HitPageRight:
    case HitPageDown:
        if (hit == m_nCapturedPart)
        {
            m_bPagePressed = TRUE;
            Paint(FALSE);
            Notify(SB_PAGEDOWN);
        }
        else
            m_bPagePressed = FALSE;
        break;
    default: break;
    }
}

void CODScrollBarCtrl::DragTo(int x, int y)
{
    RECT c;
    GetClientRect(&c);
    int len = (m_bHorz ? c.right - c.left : c.bottom - c.top) - 2 * m_nArrowSize;
    int free = len - GetThumbLength();
    int range = m_nMaxPos - m_nMin;
    int edge = (m_bHorz ? x : y) - m_nDragOffset - m_nArrowSize;
    // No room to move or nothing to scroll: the thumb stays at the minimum.
    int value = m_nMin;
    if (free > 0 && range > 0)
        value = m_nMin + static_cast<int>(static_cast<double>(edge) / free * range);
    if (value > m_nMaxPos)
        value = m_nMaxPos;
    if (value < m_nMin)
        value = m_nMin;
    SCROLLINFO si = {sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, value};
    SetScrollInfo(&si, TRUE);
    Notify(SB_THUMBTRACK);
}

void CODScrollBarCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bCaptured)
    {
        if (m_bDragging)
            DragTo(point.x, point.y);
        else if (m_bPagePressed || m_nCapturedPart == HitPageLeft ||
                 m_nCapturedPart == HitPageRight || m_nCapturedPart == HitPageUp ||
                 m_nCapturedPart == HitPageDown)
        {
            RECT c;
            GetClientRect(&c);
            BOOL inside = PtInRect(&c, point);
            if (inside != m_bLastInside)
                Paint(FALSE);
            m_bLastInside = inside;
        }
    }
    else
    {
        TrackHover(TRUE, point.x, point.y);
    }
    (void)nFlags;
    Default();
}

void CODScrollBarCtrl::TrackHover(BOOL entering, int x, int y)
{
    if (entering && !m_bHoverTracking)
    {
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_bHoverTracking = TRUE;
        Paint(FALSE);
        return;
    }
    int hit = HitTest(x, y);
    if (hit != m_nHotPart)
    {
        m_nHotPart = hit;
        Paint(FALSE);
    }
}

void CODScrollBarCtrl::OnMouseLeave()
{
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_CANCEL | TME_LEAVE, m_hWnd, 0};
    TrackMouseEvent(&tme);
    m_bHoverTracking = FALSE;
    Paint(FALSE);
}

void CODScrollBarCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    (void)nFlags;
    (void)point;
    if (m_bCaptured)
    {
        m_nCapturedPart = -1;
        m_bCaptured = FALSE;
        ReleaseCapture();
        KillTimer(kTimerDelay);
        KillTimer(kTimerRepeat);
        m_bFastRepeat = FALSE;
        m_bFirstPressed = m_bSecondPressed = m_bDragging = FALSE;
        m_bPagePressed = FALSE;
        Paint(FALSE);
    }
    Default();
}

void CODScrollBarCtrl::OnTimer(UINT_PTR id)
{
    if (id == kTimerDelay)
    {
        SetTimer(kTimerDelay, 80);
        SetTimer(kTimerRepeat, 50);
        m_bFastRepeat = TRUE;
        KillTimer(kTimerDelay);
    }
    else if (id == kTimerRepeat)
    {
        Step();
    }
    else if (id == kTimerBlink)
    {
        m_bBlink = !m_bBlink;
        Paint(FALSE);
    }
}

BOOL CODScrollBarCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    (void)nFlags;
    (void)pt;
    if (zDelta > 0)
        Notify(SB_PAGEUP);
    else if (zDelta < 0)
        Notify(SB_PAGEDOWN);
    return static_cast<BOOL>(Default());
}

BOOL CODScrollBarCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    return TRUE;
}

void CODScrollBarCtrl::OnCaptureChanged(CWnd*)
{
    Default();
    Paint(FALSE);
}

UINT CODScrollBarCtrl::OnGetDlgCode()
{
    UINT code = DLGC_WANTARROWS;
    if (GetStyle() & WS_TABSTOP)
        code |= DLGC_WANTTAB;
    return code;
}

void CODScrollBarCtrl::OnKeyDown(UINT nChar, UINT, UINT)
{
    Default();
    int old = m_nPos;
    if (nChar == VK_HOME)
        m_nPos = m_nMin;
    else if (nChar == VK_END)
        m_nPos = m_nMaxPos;
    else
        return;
    if (m_nPos != old)
    {
        Paint(FALSE);
        Notify(nChar == VK_HOME ? SB_TOP : SB_BOTTOM);
    }
}

void CODScrollBarCtrl::OnSetFocus(CWnd*)
{
}

void CODScrollBarCtrl::OnKillFocus(CWnd*)
{
    KillTimer(kTimerBlink);
    Paint(FALSE);
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessage(parent, WM_COMMAND,
                      (GetDlgCtrlID() & 0xFFFF) | (static_cast<WPARAM>(10) << 16),
                      reinterpret_cast<LPARAM>(m_hWnd));
}
