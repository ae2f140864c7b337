/*
 * Gives a dialog the shape and look of a bitmap. MakePicture copies the bitmap into a memory
 * image, sizes the window to it and cuts the window region; painting, erasing and the background
 * of static controls then work from that copy. Derived dialogs are expected to call MakePicture
 * and AddButton while initialising, and to end with NotifyObserver or, on failure, FailCreation.
 * The observer is one pointer shared by the whole process.
 */
#include "windows/dialogs/PictureDialog.h"

#include "core/text/Log.h"
#include "table/AnimTable.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "windows/skin/SkinButton.h"

namespace
{
TableDialogObserver g_observer = NULL;
const COLORREF kPictureMagenta = RGB(255, 0, 255);
const int kBorder = 20;

// The whole picture less the magenta pixels that lie within kBorder of two edges.
HRGN CornerScanRegion(HDC image, int width, int height)
{
    HRGN region = CreateRectRgn(0, 0, width, height);
    for (int x = 0; x < width; ++x)
    {
        // For a picture 200 wide this keeps columns 0 to 20 and 180 to 199; rows are limited the
        // same way below. Magenta elsewhere stays part of the window, and GetPixel runs only on
        // the corner blocks.
        BOOL nearSide = x <= kBorder || x >= width - kBorder;
        if (!nearSide)
            continue;
        for (int y = 0; y < height; ++y)
        {
            if (y > kBorder && y < height - kBorder)
                continue;
            if (GetPixel(image, x, y) != kPictureMagenta)
                continue;
            HRGN dot = CreateRectRgn(x, y, x + 1, y + 1);
            CombineRgn(region, region, dot, RGN_DIFF);
            DeleteObject(dot);
        }
    }
    // The caller owns the region until it passes it to SetWindowRgn.
    return region;
}
} // namespace

// Returns the observer that was set before, so a caller can put it back; NULL turns reporting off.
TableDialogObserver SetTableDialogObserver(TableDialogObserver observer)
{
    TableDialogObserver previous = g_observer;
    g_observer = observer;
    return previous;
}

BEGIN_MESSAGE_MAP(CPictureDialog, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPictureDialog::CPictureDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_bSchemeText(TRUE), m_bExcludeButtons(FALSE),
      m_nTemplate(templateId), m_bSkinned(FALSE), m_nButtons(0), m_hBackBrush(NULL)
{
    // The destructor deletes all four slots whatever the button count, so unused ones must be
    // NULL.
    for (CSkinButton*& b : m_pButtons)
        b = NULL;
}

CPictureDialog::~CPictureDialog()
{
    // The window goes first, while the button objects attached to its child windows still exist.
    if (m_hWnd)
        DestroyWindow();
    for (CSkinButton*& b : m_pButtons)
        delete b;
    if (m_hBackBrush)
        DeleteObject(m_hBackBrush);
}

int CPictureDialog::MakePicture(HBITMAP picture, int corner, BOOL borderScan, BOOL keepPlace)
{
    CGameTheme* theme = FrameTheme();
    SIZE size = picture ? BitmapSize(picture) : SIZE{0, 0};
    if (!theme || size.cx <= 0 || size.cy <= 0)
    {
        g_Log.Log("【CPictureDialog::MakePicture】no picture for dialog %u", m_nTemplate);
        return 0;
    }
    if (m_hBackBrush)
    {
        DeleteObject(m_hBackBrush); // made again from the new picture
        m_hBackBrush = NULL;
    }
    if (!m_image.Make(size.cx, size.cy))
    {
        g_Log.Log("【CPictureDialog::MakePicture】no memory image of %d x %d for dialog %u",
                  (int)size.cx, (int)size.cy, m_nTemplate);
        // Without an image the dialog must stop counting as skinned, or OnCtlColor would go on
        // colouring texts for a picture that is gone.
        m_bSkinned = FALSE;
        return -1;
    }
    // The picture is the whole window: no frame of the template's (a modal frame's edge would
    // push the picture in by its width, out from under the window's shape).
    ModifyStyle(WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME, 0);
    ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0);
    // SWP_FRAMECHANGED makes Windows apply the styles removed above; without it the old frame
    // would still be counted in the client area.
    SetWindowPos(NULL, 0, 0, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | (keepPlace ? SWP_NOMOVE : 0));
    {
        CAnimTableLock hold(FrameAnimTable());
        theme->BltBitmap(m_image.dc, 0, 0, size.cx, size.cy, picture, 0, 0, SRCCOPY);
        if (!borderScan)
            theme->SetWindowRgnFromBitmap(m_hWnd, picture, corner, kPictureMagenta);
    }
    // Must follow the copy above, because the scan reads its pixels from the memory image. The
    // window owns the region after a successful call.
    if (borderScan)
        ::SetWindowRgn(m_hWnd, CornerScanRegion(m_image.dc, size.cx, size.cy), TRUE);
    m_bSkinned = TRUE;
    return 1;
}

BOOL CPictureDialog::FailCreation()
{
    g_Log.Log("【CPictureDialog::OnInitDialog】dialog %u not created: no picture to show",
              m_nTemplate);
    // A modal dialog has to leave its message loop through EndDialog, which also carries the
    // result; a modeless one is simply destroyed.
    if (m_bModal)
        EndDialog(-1);
    else
        DestroyWindow();
    return FALSE;
}

CSkinButton* CPictureDialog::AddButton(UINT id, HBITMAP strip, int x, int y)
{
    if (m_nButtons >= (int)(sizeof(m_pButtons) / sizeof(m_pButtons[0])))
        return NULL;
    SIZE s = BitmapSize(strip);
    CSkinButton* button = new CSkinButton();
    // Stored before the window is created, so the destructor frees the button even when Create
    // fails.
    m_pButtons[m_nButtons++] = button;
    // The strip holds four frames side by side: 200 x 24 makes a button of 50 x 24. An unusable
    // size falls back to one pixel, so the control still exists.
    CRect r(x, y, x + (s.cx >= 4 ? s.cx / 4 : 1), y + (s.cy > 0 ? s.cy : 1));
    if (button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this, id) && strip)
        button->SetBitmap(strip, 4, 0, 250, NULL, NULL, 0);
    return button;
}

void NotifyTableDialogObserver(HWND dialog, UINT templateId)
{
    if (g_observer)
        g_observer(dialog, templateId);
}

void CPictureDialog::NotifyObserver()
{
    NotifyTableDialogObserver(m_hWnd, m_nTemplate);
}

void CPictureDialog::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    if (m_bExcludeButtons)
    {
        // The buttons keep their own drawing: the picture goes round them.
        CDC* wrap = CDC::FromHandle(dc);
        for (int i = 0; i < m_nButtons; ++i)
            if (m_pButtons[i] && m_pButtons[i]->GetSafeHwnd())
                m_pButtons[i]->ExcludeFromClip(wrap);
    }
    if (m_image.dc)
        BitBlt(dc, 0, 0, r.right, r.bottom, m_image.dc, 0, 0, SRCCOPY);
    else
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    ::EndPaint(m_hWnd, &ps);
}

BOOL CPictureDialog::OnEraseBkgnd(CDC*)
{
    // TRUE tells Windows that the background is done, so nothing flashes up before OnPaint covers
    // the whole client area with the picture.
    return m_image.dc != NULL;
}

void CPictureDialog::OnLButtonDown(UINT, CPoint point)
{
    // Passing the press off as one on a caption starts the system's own window dragging, although
    // the window has no caption.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

HBRUSH CPictureDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    if (!m_bSkinned || kind != CTLCOLOR_STATIC)
        return (HBRUSH)Default();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_bSchemeText ? SkinSchemeTextColour(FrameSkinBack()) : RGB(255, 255, 255));
    // A control erases to the picture behind it: over a hollow brush each repaint drew its
    // text again on the last one, and the smoothed edges of the letters went blotchy.
    if (!m_hBackBrush && m_image.bitmap)
        m_hBackBrush = CreatePatternBrush(m_image.bitmap);
    if (!m_hBackBrush || !wnd || !wnd->m_hWnd)
        return (HBRUSH)GetStockObject(HOLLOW_BRUSH);
    // A pattern brush is laid from the origin of the control's context, so the origin is moved
    // back by the control's place in the dialog. For a control at (30, 50) it becomes (-30, -50),
    // and the control's first pixel shows picture pixel (30, 50). The brush stays owned by the
    // dialog.
    RECT at;
    ::GetWindowRect(wnd->m_hWnd, &at);
    ::MapWindowPoints(NULL, m_hWnd, (POINT*)&at, 2);
    ::SetBrushOrgEx(dc->GetSafeHdc(), -at.left, -at.top, NULL);
    return m_hBackBrush;
}

void CPictureDialog::OnDestroy()
{
    // Stopped while the window still exists; the call merely fails if no timer 1 is running.
    KillTimer(1);
    CDialog::OnDestroy();
}
