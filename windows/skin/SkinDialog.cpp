/*
 * Gives a dialog a picture frame in place of the system's: the window becomes client area
 * throughout, and painting, hit testing, caption buttons and window shape are handled here.
 * LoadSkin reads the settings once during creation, and the message handlers fall back to the
 * plain dialog while no skin is in use. Size changes place the caption bar and shape the window
 * again, and position changes renew the screen rectangles that OnNcHitTest searches. Window
 * regions cut from background sheets are shared between dialogs through a cache that lasts as long
 * as the program.
 */
#include "windows/skin/SkinDialog.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/image/HMMemBitmap.h"
#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "windows/skin/DlgSkin.h"

namespace
{

// One region per background sheet name, built once and kept for the whole program; the
// newest entry stands first. Names compare without regard to case.
struct FrameRgnEntry
{
    std::string name;
    // Owned by the cache. Dialogs borrow it in m_hFrameRgn and must neither delete it nor hand it
    // to SetWindowRgn, which would take it over.
    HRGN region;
};

std::vector<FrameRgnEntry>& FrameRgnCache()
{
    // Built at the first call. Access is not locked, so the dialogs using it have to live on one
    // thread.
    static std::vector<FrameRgnEntry> cache;
    return cache;
}

HRGN FindCachedRgn(const char* name)
{
    // The key is the sheet's name as the skin settings give it, not the resolved path. Once a
    // region is stored, later dialogs naming the same sheet get it without looking at their
    // picture again.
    for (const FrameRgnEntry& e : FrameRgnCache())
        if (lstrcmpiA(e.name.c_str(), name) == 0 && e.region)
            return e.region;
    return NULL;
}

} // namespace

IMPLEMENT_DYNAMIC(CSkinDialog, CDialog)

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
ON_WM_WINDOWPOSCHANGED()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONUP()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_NCMOUSEMOVE()
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_WM_ACTIVATE()
ON_WM_GETMINMAXINFO()
ON_WM_COPYDATA()
ON_COMMAND(IDC_SKIN_CLOSE, OnSkinClose)
ON_COMMAND(IDC_SKIN_MAXIMIZE, OnSkinMaximize)
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_bWasVisible(1), m_nCornerW(0), m_nCornerH(0),
      m_hCtrlBrush(NULL), m_bTitleVisible(TRUE), m_crTitle(0xFFFFFF), m_bAnomaly(1), m_bResize(0),
      m_crCtrlText(0xFFFFFF), m_nBorder(4), m_nCaption(20), m_bModalRun(FALSE), m_nMaxButton(0),
      m_bUseMax(FALSE), m_hFrameRgn(NULL), m_bSkinLoaded(FALSE)
{
    memset(m_rcHit, 0, sizeof(m_rcHit));
    m_szSkin[0] = 0;
}

CSkinDialog::~CSkinDialog()
{
    if (m_hCtrlBrush)
        ::DeleteObject(m_hCtrlBrush);
}

int CSkinDialog::GetFrameRgnCacheCount()
{
    return (int)FrameRgnCache().size();
}

// Keeps the name of the settings section: "Login" becomes "HMDLG_Login", cut to the buffer if too
// long, and NULL clears it. LoadSkin reads the section while the window is being created, so the
// name has to be set before that.
void CSkinDialog::SetSkinName(LPCSTR name)
{
    if (!name)
    {
        m_szSkin[0] = 0;
        return;
    }
    snprintf(m_szSkin, sizeof(m_szSkin), "HMDLG_%s", name);
}

INT_PTR CSkinDialog::DoModal()
{
    // Remembered for the length of the modal loop: OnInitDialog needs it to end a failed run with
    // -1, and OnCopyData to show a modal dialog again whatever its earlier state.
    m_bModalRun = TRUE;
    INT_PTR result = CDialog::DoModal();
    m_bModalRun = FALSE;
    return result;
}

// The area left for content inside the painted frame. A client area of 300 x 200 with border 4 and
// caption 20 gives (4, 20) to (296, 196); with the title hidden the top is 4 as well. Without a
// skin it is the whole client area.
void CSkinDialog::GetInnerRect(RECT* rect)
{
    if (!rect)
        return;
    ::GetClientRect(m_hWnd, rect);
    if (!IsSkinned())
        return;
    rect->left += m_nBorder;
    rect->right -= m_nBorder;
    rect->bottom -= m_nBorder;
    rect->top += m_bTitleVisible ? m_nCaption : m_nBorder;
}

// A dialog created from a template is attached to its object only after WM_CREATE (at its
// first message to the dialog procedure), so the skin is read by whichever comes first:
// WM_CREATE, or the start of WM_INITDIALOG.
int CSkinDialog::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Whichever of this method and OnInitDialog comes second finds m_bSkinLoaded set and does not
    // read the skin again.
    if (!HasSkinName() || m_bSkinLoaded)
        return 0;
    return LoadSkin(lpCreateStruct->cx) ? 0 : -1;
}

BOOL CSkinDialog::OnInitDialog()
{
    if (HasSkinName() && !m_bSkinLoaded)
    {
        RECT wr;
        ::GetWindowRect(m_hWnd, &wr);
        if (!LoadSkin(wr.right - wr.left))
        {
            // As a failed WM_CREATE: the dialog is not created (a modal run returns -1).
            if (m_bModalRun)
                EndDialog(-1);
            DestroyWindow();
            return FALSE;
        }
        ApplyFrame(wr.right - wr.left);
    }
    return CDialog::OnInitDialog();
}

// Reads all settings and pictures of the section; width is the window's width, needed to place the
// caption bar. FALSE makes both callers give up the dialog, which happens when the active
// background or the close button cannot be had. Other missing items fall back to defaults or are
// left out.
BOOL CSkinDialog::LoadSkin(int width)
{
    const char* own = m_szSkin;

    // Background sheets: the own section's backgrdbmp serves both states.
    CString active = DlgSkinString(own, "backgrdbmp", "dialogBK.jpg");
    CString inactive = DlgSkinOwnString(own, "backgrdbmp");
    if (inactive.IsEmpty())
        inactive = DlgSkinOwnString(DLGSKIN_SHARED, "backgrdbmpNA", "dialogBKNA.jpg");
    std::string activePath = DlgSkinPicture(active);
    if (!m_bmActive.LoadFile(activePath.c_str(), 1, 0, 0))
    {
        g_Log.Log("【CSkinDialog::OnCreate】%s: cannot load the background %s", own,
                  activePath.c_str());
        return FALSE;
    }
    // The result is not checked because the sheet is optional: OnPaint uses the active one when
    // this has no bitmap.
    m_bmInactive.LoadFile(DlgSkinPicture(inactive).c_str(), 1, 0, 0);
    SIZE sheet = {0, 0};
    m_bmActive.GetSize(&sheet);
    // The sheet is a 3 x 3 grid whose outer cells are the corners. A sheet of 90 x 60 gives
    // corners of 30 x 20; below 3 pixels either way a corner size is 0 and no region is cut.
    m_nCornerW = sheet.cx / 3;
    m_nCornerH = sheet.cy / 3;
    if (m_nCornerW <= 0 || m_nCornerH <= 0)
        g_Log.Log("【CSkinDialog::OnCreate】%s: the background %s is smaller than 3 x 3", own,
                  activePath.c_str());

    m_bAnomaly = DlgSkinInt(own, "AnomalyFrame", 1, INT_MIN, INT_MAX) != 0;
    m_bResize = DlgSkinOwnInt(own, "Resize", 0, INT_MIN, INT_MAX) != 0;
    m_bUseMax = DlgSkinInt(own, "usetitlemax", 0, INT_MIN, INT_MAX) != 0;

    // The region is needed only for a window that follows the outline of its sheet; otherwise
    // CreateFrameRgn returns a plain rectangle.
    if (m_bAnomaly && m_nCornerW > 0 && m_nCornerH > 0)
    {
        m_hFrameRgn = FindCachedRgn(active);
        if (!m_hFrameRgn)
        {
            // Built from the unstretched sheet, hence independent of any dialog's size;
            // CreateFrameRgn fits it to the window. A failed build is not stored, so the next
            // dialog tries again.
            m_hFrameRgn = BitmapToRgn((HBITMAP)m_bmActive.GetSafeHandle(), 0, 0);
            if (m_hFrameRgn)
                FrameRgnCache().insert(FrameRgnCache().begin(),
                                       FrameRgnEntry{std::string(active), m_hFrameRgn});
        }
    }

    // Owned by this dialog and lent to its controls through OnCtlColor; OnDestroy or the
    // destructor deletes it.
    m_hCtrlBrush = ::CreateSolidBrush(DlgSkinColor(own, "ctrlcolor", RGB(128, 128, 128)));
    m_crCtrlText = DlgSkinColor(own, "ctrltextcolor", 0xFFFFFF);
    m_nBorder = DlgSkinInt(own, "BorderWidth", 4, INT_MIN, INT_MAX);
    m_nCaption = DlgSkinInt(own, "CaptionHeight", 20, INT_MIN, INT_MAX);

    // A skin without a title leaves the window text as it was.
    CString title = DlgSkinString(own, "title");
    if (!title.IsEmpty())
        SetWindowText(title);

    std::string face = HMLoadString(29931);
    CString fontName = DlgSkinString(own, "titlefont", face.c_str());
    m_titleFont.CreateFont(12, 6, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, fontName);
    m_crTitle = DlgSkinColor(own, "titlecolor", 0xFFFFFF);

    m_bar.Attach(this);
    if (m_bUseMax)
    {
        if (m_bar.AddButton(IDC_SKIN_MAXIMIZE, own, "titlemax", this, 0, 0, HTMAXBUTTON))
        {
            // The maximize button is added before the close button, and index 0 stands for it in
            // the later calls that switch its picture.
            m_nMaxButton = 0;
            CString restore =
                DlgSkinFilePart(DlgSkinOwnString(DLGSKIN_SHARED, "titlerestore"), NULL);
            if (!restore.IsEmpty())
                m_bar.SetAltImage(DlgSkinPicture(restore).c_str(), m_nMaxButton);
        }
    }
    if (!m_bar.AddButton(IDC_SKIN_CLOSE, own, "titleclose", this, 0, 0, HTCLOSE))
    {
        g_Log.Log("【CSkinDialog::OnCreate】%s: no close button picture", own);
        return FALSE;
    }
    // Placed only after the buttons are added, because the position depends on the width of the
    // bar.
    PlaceCaptionBar(width);
    ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 10011);
    // Set as the last step, so a load that gave up halfway does not count as loaded.
    m_bSkinLoaded = TRUE;
    return TRUE;
}

// What WM_SIZE and WM_WINDOWPOSCHANGED do, for a skin read after the window was sized.
void CSkinDialog::ApplyFrame(int width)
{
    PlaceCaptionBar(width);
    HRGN rgn = CreateFrameRgn();
    // SetWindowRgn takes over the region, so it is not deleted here. This is why CreateFrameRgn
    // has to return a new one at each call.
    if (rgn)
        ::SetWindowRgn(m_hWnd, rgn, TRUE);
    ComputeHitRects();
}

// Measures from the right edge: a window 300 wide, a bar 40 wide and SysBtnRight 6 put the bar at
// x = 254. It has to run again whenever the width changes.
void CSkinDialog::PlaceCaptionBar(int width)
{
    const char* own = m_szSkin;
    int right = DlgSkinInt(own, "SysBtnRight", 6, INT_MIN, INT_MAX);
    int top = DlgSkinInt(own, "SysBtnTop", 3, INT_MIN, INT_MAX);
    RECT bar;
    m_bar.GetRect(&bar);
    m_bar.MoveTo(width - (bar.right - bar.left) - right, top);
}

// Builds the window's shape at its present size from the four corners of the sheet's region plus
// two crossing bands. The caller owns the result. NULL means that no shape could be cut, and
// callers then leave the window's region alone.
HRGN CSkinDialog::CreateFrameRgn()
{
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (!m_bAnomaly)
        return ::CreateRectRgn(0, 0, w, h);
    if (!m_hFrameRgn || m_nCornerW <= 0 || m_nCornerH <= 0)
        return NULL;
    int cx = m_nCornerW, cy = m_nCornerH;
    HRGN result = ::CreateRectRgn(0, 0, 0, 0);
    // Cuts the corner cell at (x0, y0) out of the sheet's region, moves it to (dx, dy) in the
    // window and adds it to the result. The cut works on a copy, so the shared region stays
    // unchanged. With 30 x 20 corners and a window 300 wide, the top right cell moves from x = 60
    // to x = 270.
    auto corner = [&](int x0, int y0, int dx, int dy)
    {
        HRGN piece = ::CreateRectRgn(x0, y0, x0 + cx, y0 + cy);
        ::CombineRgn(piece, piece, m_hFrameRgn, RGN_AND);
        ::OffsetRgn(piece, dx - x0, dy - y0);
        ::CombineRgn(result, result, piece, RGN_OR);
        ::DeleteObject(piece);
    };
    // The right-hand corners sit where the frame paints them (x = w - cx).
    corner(0, 0, 0, 0);
    corner(2 * cx, 0, w - cx, 0);
    corner(0, 2 * cy, 0, h - cy);
    corner(2 * cx, 2 * cy, w - cx, h - cy);
    // The two bands between the corners, 8 pixels in from the left and top, 16 from the
    // right and bottom.
    HRGN band = ::CreateRectRgn(8, 0, w - 16, h);
    ::CombineRgn(result, result, band, RGN_OR);
    ::DeleteObject(band);
    // For a window of 300 x 200 the first band covers x 8 to 284 at full height and this one y 8
    // to 184 at full width. What lies outside both is left to the corner pieces, which gives the
    // window its rounded or cut corners.
    band = ::CreateRectRgn(0, 8, w, h - 16);
    ::CombineRgn(result, result, band, RGN_OR);
    ::DeleteObject(band);
    return result;
}

void CSkinDialog::OnDrawBackground(CDC*)
{
}
void CSkinDialog::OnDrawForeground(CDC*)
{
}

// Paints from back to front: the background hook, the frame sheet, the caption buttons, the title
// and the foreground hook. What OnDrawBackground draws can therefore be covered by the sheet,
// while OnDrawForeground draws over everything painted before it.
void CSkinDialog::OnPaint()
{
    if (!IsSkinned())
    {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    OnDrawBackground(&dc);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT wr;
    ::GetWindowRect(m_hWnd, &wr);
    int width = wr.right - wr.left;
    m_bar.BeginPaint(&dc);
    // The active sheet also stands in when no inactive one was loaded.
    bool inactive = ::GetActiveWindow() != m_hWnd && m_bmInactive.GetSafeHandle() != NULL;
    (inactive ? m_bmInactive : m_bmActive).DrawFrame(&dc, &client, 0, TRUE);
    m_bar.Paint(&dc);
    if (m_bTitleVisible)
    {
        char text[256];
        int n = ::GetWindowTextA(m_hWnd, text, sizeof(text));
        CFont* old = dc.SelectObject(&m_titleFont);
        int oldMode = dc.SetBkMode(TRANSPARENT);
        COLORREF oldColour = dc.SetTextColor(m_crTitle);
        CSize size = dc.GetTextExtent(text, n);
        // Centred over the whole window width, without regard to the buttons, and one pixel above
        // the middle of the caption: with caption 20 and text 12 high, y is 3.
        dc.TextOut((width - size.cx) / 2, (m_nCaption - size.cy) / 2 - 1, text, n);
        dc.SetTextColor(oldColour);
        dc.SetBkMode(oldMode);
        dc.SelectObject(old);
    }
    OnDrawForeground(&dc);
}

BOOL CSkinDialog::OnEraseBkgnd(CDC* pDC)
{
    if (!IsSkinned())
        return CDialog::OnEraseBkgnd(pDC);
    // Reports the background as erased, so that the system does not fill it before OnPaint draws
    // the sheet, which would flicker.
    return TRUE;
}

void CSkinDialog::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
{
    // Asks for the name, not for a loaded skin: this message already comes before WM_CREATE, when
    // no skin can have been read. Leaving the proposed rectangle untouched makes it the client
    // area.
    if (!HasSkinName())
        CDialog::OnNcCalcSize(bCalcValidRects, lpncsp);
    // Skinned: the whole window is client area.
}

void CSkinDialog::OnNcPaint()
{
    if (!HasSkinName())
        CDialog::OnNcPaint();
}

void CSkinDialog::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    // The base call comes first, as the default handling sends WM_SIZE and WM_MOVE from here. The
    // hit rectangles are then taken from the final position.
    CDialog::OnWindowPosChanged(lpwndpos);
    if (IsSkinned())
        ComputeHitRects();
}

// Fills m_rcHit in screen coordinates, the form in which hit-test points arrive, so a mere move
// makes them stale too. For a window at (100, 50), 300 wide, with caption 20, the caption
// rectangle runs from (100, 50) to (400, 70).
void CSkinDialog::ComputeHitRects()
{
    RECT wr;
    ::GetWindowRect(m_hWnd, &wr);
    int cx = wr.right - wr.left, cy = wr.bottom - wr.top;
    int b = m_nBorder, C = m_nCaption;
    // The entries must stand in the order of the HIT_ indices, since they are copied by position.
    // Each corner has two strips, an upright and a flat one, reaching 20 pixels along its edges,
    // so that a thin border is still easy to grab diagonally.
    const RECT rects[HIT_COUNT] = {
        {0, 0, b, 20},
        {0, 0, 20, b},
        {0, cy - 20, b, cy},
        {0, cy - b, 20, cy},
        {cx - b, 0, cx, 20},
        {cx - 20, 0, cx, b},
        {cx - b, cy - 20, cx, cy},
        {cx - 20, cy - b, cx, cy},
        {0, 0, b, cy},
        {cx - b, 0, cx, cy},
        {0, 0, cx, 4},
        {0, cy - b, cx, cy},
        {0, 0, cx, C},
        {b, b, b + 16, b + 16},
    };
    for (int i = 0; i < HIT_COUNT; ++i)
    {
        m_rcHit[i] = rects[i];
        ::OffsetRect(&m_rcHit[i], wr.left, wr.top);
    }
}

LRESULT CSkinDialog::OnNcHitTest(CPoint point)
{
    if (!IsSkinned())
        return CDialog::OnNcHitTest(point);
    POINT p = {point.x, point.y};
    // A maximized window is not sized by its edges, so its border falls through to the buttons and
    // the caption.
    if (m_bResize && !::IsZoomed(m_hWnd))
    {
        static const struct
        {
            int index;
            LRESULT code;
        } order[] = {
            {HIT_TL_V, HTTOPLEFT},     {HIT_TL_H, HTTOPLEFT},     {HIT_BL_V, HTBOTTOMLEFT},
            {HIT_BL_H, HTBOTTOMLEFT},  {HIT_TR_V, HTTOPRIGHT},    {HIT_TR_H, HTTOPRIGHT},
            {HIT_BR_V, HTBOTTOMRIGHT}, {HIT_BR_H, HTBOTTOMRIGHT}, {HIT_LEFT, HTLEFT},
            {HIT_RIGHT, HTRIGHT},      {HIT_TOP, HTTOP},          {HIT_BOTTOM, HTBOTTOM},
            {HIT_ICON, HTSYSMENU},
        };
        // The first match wins, so corners must stand before the edges they overlap: a point one
        // pixel inside the top left corner also lies in HIT_LEFT but has to give HTTOPLEFT.
        for (const auto& o : order)
            if (::PtInRect(&m_rcHit[o.index], p))
                return o.code;
    }
    POINT c = p;
    ::ScreenToClient(m_hWnd, &c);
    // Asked before the caption, whose rectangle spans the whole width and would otherwise swallow
    // the buttons.
    int hit = m_bar.HitTest(c.x, c.y);
    if (hit != CCaptionButtonBar::NO_HIT)
        return hit;
    if (::PtInRect(&m_rcHit[HIT_CAPTION], p))
        return HTCAPTION;
    return CDialog::OnNcHitTest(point);
}

void CSkinDialog::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    if (IsSkinned())
    {
        POINT c = {point.x, point.y};
        ::ScreenToClient(m_hWnd, &c);
        // Mouse messages arrive in screen coordinates and the bar works in client ones. A message
        // that the bar reports as handled does not reach the default handling.
        if (m_bar.OnMouseMove(nHitTest, c.x, c.y))
            return;
    }
    CDialog::OnNcMouseMove(nHitTest, point);
}

void CSkinDialog::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    if (IsSkinned())
    {
        POINT c = {point.x, point.y};
        ::ScreenToClient(m_hWnd, &c);
        if (m_bar.OnLButtonDown(nHitTest, c.x, c.y))
            return;
        POINT p = {point.x, point.y};
        // A press on the caption of a maximized window only activates it; passing it on would let
        // the system start dragging the window.
        if (::PtInRect(&m_rcHit[HIT_CAPTION], p) && ::IsZoomed(m_hWnd))
        {
            ::SetActiveWindow(m_hWnd);
            return;
        }
    }
    CDialog::OnNcLButtonDown(nHitTest, point);
}

void CSkinDialog::OnNcLButtonUp(UINT nHitTest, CPoint point)
{
    if (IsSkinned())
    {
        POINT c = {point.x, point.y};
        ::ScreenToClient(m_hWnd, &c);
        if (m_bar.OnLButtonUp(nHitTest, c.x, c.y))
            return;
    }
    CDialog::OnNcLButtonUp(nHitTest, point);
}

void CSkinDialog::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    if (!IsSkinned())
    {
        CDialog::OnNcLButtonDblClk(nHitTest, point);
        return;
    }
    if (nHitTest == HTCAPTION && m_bUseMax)
        MaximizeOrRestore();
    // Any other non-client double click is ignored.
}

// Toggles between maximized and restored, for the caption's double click and the maximize button
// alike. The system's window animation is switched off for the change and put back afterwards, if
// it was on.
void CSkinDialog::MaximizeOrRestore()
{
    if (!m_bUseMax)
        return;
    ANIMATIONINFO anim = {sizeof(anim), 0};
    BOOL haveAnim = ::SystemParametersInfoA(SPI_GETANIMATION, sizeof(anim), &anim, 0);
    if (haveAnim && anim.iMinAnimate)
    {
        ANIMATIONINFO off = {sizeof(off), 0};
        ::SystemParametersInfoA(SPI_SETANIMATION, sizeof(off), &off, 0);
    }
    BOOL zoomed = ::IsZoomed(m_hWnd);
    ::ShowWindow(m_hWnd, zoomed ? SW_RESTORE : SW_MAXIMIZE);
    // zoomed holds the state before the change, so its opposite is the new one: a window just
    // maximized shows the alternative picture, which is the restore button if the skin has one.
    m_bar.UseAltImage(!zoomed, m_nMaxButton);
    if (haveAnim && anim.iMinAnimate)
        ::SystemParametersInfoA(SPI_SETANIMATION, sizeof(anim), &anim, 0);
}

void CSkinDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (!IsSkinned())
        return;
    // The whole window is client area, so the client width cx serves as the window width here.
    PlaceCaptionBar(cx);
    HRGN rgn = CreateFrameRgn();
    if (rgn)
        ::SetWindowRgn(m_hWnd, rgn, TRUE);
    // Covers changes of state that did not come through MaximizeOrRestore.
    if (m_bUseMax)
        m_bar.UseAltImage(::IsZoomed(m_hWnd), m_nMaxButton);
    ::InvalidateRect(m_hWnd, NULL, TRUE);
}

HBRUSH CSkinDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (!IsSkinned())
        return brush;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(m_crCtrlText);
    // The hollow brush keeps the dialog from filling its background, so the painted sheet stays
    // visible. Other controls get the skin's brush, which remains the dialog's property.
    if (nCtlColor == CTLCOLOR_DLG)
        return (HBRUSH)::GetStockObject(HOLLOW_BRUSH);
    return m_hCtrlBrush ? m_hCtrlBrush : brush;
}

void CSkinDialog::OnDestroy()
{
    if (m_hCtrlBrush)
    {
        ::DeleteObject(m_hCtrlBrush);
        // Cleared so that the destructor does not delete the same brush again.
        m_hCtrlBrush = NULL;
    }
    m_titleFont.DeleteObject();
    CDialog::OnDestroy();
}

void CSkinDialog::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    if (IsSkinned())
    {
        // OnPaint chooses the sheet by whether this window is active, so the sides and the caption
        // must be drawn again at each change. The rectangles are copied because they are kept in
        // screen coordinates and invalidating needs client ones.
        RECT rc[3] = {m_rcHit[HIT_LEFT], m_rcHit[HIT_RIGHT], m_rcHit[HIT_CAPTION]};
        for (RECT& r : rc)
        {
            ::ScreenToClient(m_hWnd, (POINT*)&r.left);
            ::ScreenToClient(m_hWnd, (POINT*)&r.right);
            ::InvalidateRect(m_hWnd, &r, FALSE);
        }
    }
    CDialog::OnActivate(nState, pWndOther, bMinimized);
}

// Keeps a maximized dialog inside the work area, so that the taskbar stays visible, and always at
// least one pixel short of the screen's height. On a screen 1080 high a work area of 1040 is kept,
// while one of 1080 becomes 1079. The minimum of 0 lifts the system's lower limit on sizing.
void CSkinDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    RECT work;
    if (::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    {
        int screenH = ::GetSystemMetrics(SM_CYSCREEN);
        int h = work.bottom - work.top;
        if (h > screenH - 1)
            h = screenH - 1;
        lpMMI->ptMaxPosition.x = work.left;
        lpMMI->ptMaxPosition.y = work.top;
        lpMMI->ptMaxSize.x = work.right - work.left;
        lpMMI->ptMaxSize.y = h;
    }
    lpMMI->ptMinTrackSize.x = 0;
    lpMMI->ptMinTrackSize.y = 0;
}

BOOL CSkinDialog::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    // The upper 24 bits must carry the mark; the low byte holds the command. Marked messages with
    // an unknown command are still answered with TRUE.
    if (!pCopyDataStruct || (pCopyDataStruct->dwData & 0xFFFFFF00u) != SKIN_COPYDATA_MARK)
        return FALSE;
    // Other programs may ask (nothing of ours does): the request only hides or shows this
    // dialog again, which any program of the desktop can do to any window.
    (void)pWnd;
    switch (pCopyDataStruct->dwData & 0xFF)
    {
    case 0:
        m_bWasVisible = ::IsWindowVisible(m_hWnd);
        ::ShowWindow(m_hWnd, SW_HIDE);
        break;
    case 1:
        // Shows the dialog only if it was visible when it was hidden, so one that was hidden
        // anyway does not pop up; a running modal dialog is shown in either case, as its loop
        // waits for the user.
        if (m_bWasVisible || m_bModalRun)
            ::ShowWindow(m_hWnd, SW_SHOW);
        break;
    default: break;
    }
    return TRUE;
}

void CSkinDialog::OnSkinClose()
{
    ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

void CSkinDialog::OnSkinMaximize()
{
    MaximizeOrRestore();
}

// Draws an etched group box around the control's rectangle: two outlines in different colours, one
// pixel apart, broken at the top for the control's text. It works on the caller's DC and puts back
// what it selected. Nothing is drawn if the control does not exist.
void CSkinDialog::DrawGroupFrame(CDC* dc, int itemId, COLORREF textColour, COLORREF penColour1,
                                 COLORREF penColour2)
{
    HWND item = ::GetDlgItem(m_hWnd, itemId);
    if (!dc || !item)
        return;
    RECT r;
    ::GetWindowRect(item, &r);
    ::ScreenToClient(m_hWnd, (POINT*)&r.left);
    ::ScreenToClient(m_hWnd, (POINT*)&r.right);
    char text[256];
    int n = ::GetWindowTextA(item, text, sizeof(text));
    HDC h = dc->GetSafeHdc();
    HFONT font = (HFONT)::SendMessageA(item, WM_GETFONT, 0, 0);
    HGDIOBJ oldFont = font ? ::SelectObject(h, font) : NULL;
    SIZE ts = {0, 0};
    ::GetTextExtentPoint32A(h, text, n, &ts);
    int t = r.top + 5;
    HPEN pen1 = ::CreatePen(PS_SOLID, 1, penColour1);
    HPEN pen2 = ::CreatePen(PS_SOLID, 1, penColour2);
    HGDIOBJ oldPen = ::SelectObject(h, pen1);
    // Runs from the top left down, along the bottom, up the right side and back to the end of the
    // text; the short stub to left + 10 follows separately. With left at 20 and text 50 wide, the
    // gap reaches from x = 30 to 80.
    POINT outline[] = {{r.left, t},
                       {r.left, r.bottom - 1},
                       {r.right - 1, r.bottom - 1},
                       {r.right - 1, t},
                       {r.left + ts.cx + 10, t}};
    ::Polyline(h, outline, 5);
    ::MoveToEx(h, r.left, t, NULL);
    ::LineTo(h, r.left + 10, t);
    ::SelectObject(h, pen2);
    POINT inner[] = {{r.left + 1, t + 1},
                     {r.left + 1, r.bottom},
                     {r.right, r.bottom},
                     {r.right, t + 1},
                     {r.left + ts.cx + 10, t + 1}};
    ::Polyline(h, inner, 5);
    ::MoveToEx(h, r.left + 1, t + 1, NULL);
    ::LineTo(h, r.left + 10, t + 1);
    int oldMode = ::SetBkMode(h, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(h, textColour);
    // The rectangle's middle is r.top + 5, exactly the height of the upper line. It is only 30
    // wide, and DT_NOCLIP lets longer text run on into the gap.
    RECT tr = {r.left + 10, r.top - 5, r.left + 40, r.top + 15};
    ::DrawTextA(h, text, n, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    ::SetTextColor(h, oldColour);
    ::SetBkMode(h, oldMode);
    ::SelectObject(h, oldPen);
    if (oldFont)
        ::SelectObject(h, oldFont);
    ::DeleteObject(pen1);
    ::DeleteObject(pen2);
}
