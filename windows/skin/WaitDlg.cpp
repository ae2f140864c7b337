/*
 * Sizes a small window around a measured text and paints it before returning to a caller that may
 * not pump messages. The first Show creates the window, which runs OnInitDialog to attach the
 * controls, and later calls reuse it. Each Show then hides the window, sets and measures the text,
 * moves the controls, and ends in ShowAndPaint, which both dialog classes share along with one
 * observer. SetTextId loads a string and goes through Show too, while SetTopMost sets a flag that
 * changes the layout from the next Show on.
 */
#include "windows/skin/WaitDlg.h"

#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "windows/skin/DlgSkin.h"

namespace
{

// One observer serves both dialog classes; NULL means nobody is told.
WaitDlgObserver g_waitObserver = NULL;

SIZE MeasureWith(HWND dlg, const char* text)
{
    SIZE size = {0, 0};
    HDC dc = ::GetDC(dlg);
    // A fresh DC holds the system font, so the dialog's own font is selected first; otherwise the
    // measured width would not match what the text control draws.
    HFONT font = (HFONT)::SendMessageA(dlg, WM_GETFONT, 0, 0);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : NULL;
    ::GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(dlg, dc);
    return size;
}

RECT ChildRect(HWND dlg, HWND child)
{
    // A missing child gives an empty rectangle at 0,0. Otherwise both corners are converted from
    // screen to dialog client coordinates, which SetWindowPos expects for child windows.
    RECT r = {0, 0, 0, 0};
    if (child)
    {
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(NULL, dlg, (POINT*)&r, 2);
    }
    return r;
}

void ShowAndPaint(CDialog* dlg, CWnd* centreOn, const CString& text)
{
    // Centring uses the current window size, so callers resize first. SW_SHOWNA leaves the
    // activation where it was, and RDW_UPDATENOW paints before the call returns instead of waiting
    // for the message loop.
    dlg->CenterWindow(centreOn);
    ::ShowWindow(dlg->m_hWnd, SW_SHOWNA);
    ::RedrawWindow(dlg->m_hWnd, NULL, NULL,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (g_waitObserver)
        g_waitObserver(dlg->m_hWnd, text);
}

} // namespace

WaitDlgObserver SetWaitDlgObserver(WaitDlgObserver observer)
{
    // Handing back the previous observer lets a caller put it back afterwards.
    WaitDlgObserver previous = g_waitObserver;
    g_waitObserver = observer;
    return previous;
}

// ---------------------------------------------------------------------------------------
// The plain wait dialog

IMPLEMENT_DYNAMIC(CWaitDlg, CDialog)

BEGIN_MESSAGE_MAP(CWaitDlg, CDialog)
ON_COMMAND(IDC_WAIT_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CWaitDlg::CWaitDlg(LPCSTR text, BOOL withButton, CWnd* centreOn)
    : CDialog(IDD_WAIT, NULL), m_bWithButton(withButton), m_dwCancelled(0), m_bCreated(FALSE),
      m_pCentreOn(centreOn), m_nFullHeight(0), m_nWindowToButton(0), m_nClientToButton(0),
      m_bTopMost(FALSE)
{
    if (text && *text)
        Show(text, FALSE);
}

CWaitDlg::CWaitDlg(UINT stringId, BOOL withButton, CWnd* centreOn)
    : CDialog(IDD_WAIT, NULL), m_bWithButton(withButton), m_dwCancelled(0), m_bCreated(FALSE),
      m_pCentreOn(centreOn), m_nFullHeight(0), m_nWindowToButton(0), m_nClientToButton(0),
      m_bTopMost(FALSE)
{
    if (stringId)
        SetTextId(stringId, FALSE);
}

CWaitDlg::~CWaitDlg()
{
    // The window goes while the control members still exist, since they are subclassed onto its
    // children and are destroyed after this body.
    if (m_bCreated && m_hWnd)
        DestroyWindow();
}

BOOL CWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_cancel.SubclassDlgItem(IDC_WAIT_CANCEL, this);
    m_icon.SubclassDlgItem(IDC_WAIT_ICON, this);
    m_textCtrl.SubclassDlgItem(IDC_WAIT_TEXT, this);
    RECT wr, cr, br;
    ::GetWindowRect(m_hWnd, &wr);
    ::GetClientRect(m_hWnd, &cr);
    ::GetWindowRect(m_cancel.m_hWnd, &br);
    POINT clientTop = {0, 0};
    ::ClientToScreen(m_hWnd, &clientTop);
    // These heights come from the untouched template, before Show resizes anything. With the
    // window top at 100, client top at 122, and a button from 180 to 220 that ends at the window's
    // bottom edge, they become 125, 80 and 63. The last two cut the window off at the button, with
    // and without a caption.
    m_nFullHeight = wr.bottom - wr.top + 5;
    m_nWindowToButton = br.top - wr.top;
    m_nClientToButton = br.top - clientTop.y + 5;
    return TRUE;
}

// Left empty so that Enter does not reach CDialog::OnOK, which would end the dialog.
void CWaitDlg::OnOK()
{
}

void CWaitDlg::OnCancelButton()
{
    m_dwCancelled = 1;
}

void CWaitDlg::Show(LPCSTR text, BOOL withButton)
{
    // A failed creation leaves m_bCreated FALSE, so the next Show tries again.
    if (!m_bCreated)
    {
        if (!Create(IDD_WAIT, NULL) || !m_hWnd)
        {
            g_Log.Log("【CWaitDlg::Show】the wait dialog cannot be created");
            return;
        }
        m_bCreated = TRUE;
    }
    m_bWithButton = withButton;
    m_dwCancelled = 0;
    ::ShowWindow(m_hWnd, SW_HIDE);
    m_text = text ? text : "";
    m_textCtrl.SetWindowText(m_text);

    SIZE ts = MeasureWith(m_hWnd, m_text);
    RECT tr = ChildRect(m_hWnd, m_textCtrl.m_hWnd);
    ::SetWindowPos(m_textCtrl.m_hWnd, NULL, tr.left, tr.top, ts.cx, ts.cy + 2,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // The text keeps its left edge and gets 32 pixels for the right margin and frame: left 50 and
    // text width 120 give 202.
    int width = tr.left + ts.cx + 32;
    // The caption goes only when there is neither a button nor the topmost flag. The height chosen
    // below follows the same cases, so the two must change together.
    if (!m_bWithButton && !m_bTopMost)
        ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    else
        ModifyStyle(0, WS_CAPTION, SWP_FRAMECHANGED);
    int height;
    RECT br = ChildRect(m_hWnd, m_cancel.m_hWnd);
    if (m_bWithButton)
    {
        height = m_nFullHeight;
        // Only x changes: a width of 202 and a button of 80 put it at 61.
        int bw = br.right - br.left;
        ::SetWindowPos(m_cancel.m_hWnd, NULL, (width - bw) / 2, br.top, 0, 0,
                       SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
        m_cancel.ShowWindow(SW_SHOW);
    }
    else
    {
        height = m_bTopMost ? m_nWindowToButton : m_nClientToButton;
        m_cancel.ShowWindow(SW_HIDE);
    }
    ::SetWindowPos(m_hWnd, NULL, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ShowAndPaint(this, m_pCentreOn, m_text);
}

void CWaitDlg::SetTextId(UINT stringId, BOOL withButton)
{
    // Show copies the text into m_text, so the loaded string need only last for this call.
    Show(HMLoadString(stringId).c_str(), withButton);
}

void CWaitDlg::SetTopMost()
{
    m_bTopMost = TRUE;
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------------------
// The skinned wait dialog

IMPLEMENT_DYNAMIC(CSkinWaitDlg, CSkinDialog)

BEGIN_MESSAGE_MAP(CSkinWaitDlg, CSkinDialog)
ON_COMMAND(IDC_WAIT_CANCEL, OnCancelButton)
ON_COMMAND(IDC_SKIN_CLOSE, OnCancelButton)
END_MESSAGE_MAP()

CSkinWaitDlg::CSkinWaitDlg(LPCSTR text, BOOL withButton, CWnd* parent, LPCSTR skinName)
    : CSkinDialog(IDD_SKIN_WAIT, parent), m_bWithButton(withButton), m_dwCancelled(0),
      m_bCreated(FALSE), m_hThemeIcon(NULL), m_pCentreOn(parent), m_bTopMost(FALSE)
{
    // A NULL or empty name falls back to the default. The name must be set before Show, which
    // creates the window and so makes OnInitDialog read the skin section.
    SetSkinName(skinName && *skinName ? skinName : "Wait");
    if (text && *text)
        Show(text, FALSE, FALSE);
}

CSkinWaitDlg::CSkinWaitDlg(UINT stringId, BOOL withButton, CWnd* parent, LPCSTR skinName)
    : CSkinDialog(IDD_SKIN_WAIT, parent), m_bWithButton(withButton), m_dwCancelled(0),
      m_bCreated(FALSE), m_hThemeIcon(NULL), m_pCentreOn(parent), m_bTopMost(FALSE)
{
    SetSkinName(skinName && *skinName ? skinName : "Wait");
    if (stringId)
        SetTextId(stringId, FALSE, FALSE);
}

CSkinWaitDlg::~CSkinWaitDlg()
{
    if (m_bCreated && m_hWnd)
        DestroyWindow();
    // The dialog owns this icon. It is freed after the window, whose painting uses it.
    if (m_hThemeIcon)
        ::DestroyIcon(m_hThemeIcon);
}

BOOL CSkinWaitDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    if (!m_hWnd)
        return FALSE; // the skin could not be read: no dialog
    m_icon.SubclassDlgItem(IDC_WAIT_ICON, this);
    m_textCtrl.SubclassDlgItem(IDC_WAIT_TEXT, this);
    m_textCtrl.m_crText = GetCtrlTextColor();
    m_cancel.SetSkin(this, IDC_WAIT_CANCEL, GetSkinSection(), "IDCANCEL", 0, 0, TRUE);
    // The icon is optional: without an entry the handle stays NULL and Show leaves the icon
    // control visible.
    CString icon = DlgSkinOwnString(GetSkinSection(), "Icon");
    if (!icon.IsEmpty())
        m_hThemeIcon = DlgSkinIcon(icon, "CSkinWaitDlg::OnInitDialog");
    return TRUE;
}

void CSkinWaitDlg::OnOK()
{
}

void CSkinWaitDlg::OnCancelButton()
{
    m_dwCancelled = 1;
}

void CSkinWaitDlg::Show(LPCSTR text, BOOL withButton, BOOL showTitle)
{
    // A button, the topmost flag or showTitle is each enough to turn the title on.
    SetTitleVisible(m_bTopMost || withButton || showTitle);
    if (!m_bCreated)
    {
        // The handle is tested as well because OnInitDialog can end without a window when the skin
        // cannot be read.
        if (!Create(IDD_SKIN_WAIT, NULL) || !m_hWnd)
        {
            g_Log.Log("【CSkinWaitDlg::Show】the wait dialog cannot be created");
            return;
        }
        m_bCreated = TRUE;
    }
    m_bWithButton = withButton;
    m_dwCancelled = 0;
    ::ShowWindow(m_hWnd, SW_HIDE);
    m_text = text ? text : "";
    m_textCtrl.SetWindowText(m_text);

    RECT I;
    GetInnerRect(&I);
    RECT wr;
    ::GetWindowRect(m_hWnd, &wr);
    int winW = wr.right - wr.left, winH = wr.bottom - wr.top;
    // mx is the average side border, and my the height left for the title once a border of mx is
    // taken off at top and bottom. A 200 by 100 window with inner rectangle 4,24 to 196,96 gives
    // mx 4 and my 20. Negative results are raised to 0.
    int mx = ((winW - I.right) + I.left) / 2;
    int my = I.top + (winH - I.bottom) - 2 * mx;
    if (mx < 0)
        mx = 0;
    if (my < 0)
        my = 0;
    SIZE ts = MeasureWith(m_hWnd, m_text);
    RECT br = ChildRect(m_hWnd, m_cancel.m_hWnd);
    int bw = br.right - br.left, bh = br.bottom - br.top;
    // The text starts 48 pixels in, past the icon, and has 8 to its right. Short texts still get
    // an inner width of 200.
    int cw = ts.cx + 56;
    if (cw < 200)
        cw = 200;
    // 48 is the 32-pixel icon with 8 above and below; a button adds its height and 8 more. With bh
    // 24 and my 20 the three cases give 100, 68 and 48.
    int ch = m_bWithButton ? bh + my + 56 : (m_bTopMost ? my + 48 : 48);
    m_bar.SetVisible(SW_HIDE, m_bUseMax ? 1 : 0); // the close button: a maximise button comes first
    ::SetWindowPos(m_hWnd, NULL, 0, 0, cw + 2 * mx, ch + 2 * mx,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    // The resize has moved the inner edges, so they are read again before the controls are placed.
    // The text is centred on the icon's 32 pixels: a text 16 high starts 16 below the inner top.
    GetInnerRect(&I);
    RECT ir = ChildRect(m_hWnd, m_icon.m_hWnd);
    ::SetWindowPos(m_icon.m_hWnd, NULL, I.left + 8, I.top + 8, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    // With a theme icon the control is hidden and only marks the place where OnDrawForeground
    // paints.
    m_icon.ShowWindow(m_hThemeIcon ? SW_HIDE : SW_SHOW);
    // As high as the icon control, and never lower than the text: the template's icon control
    // holds no image, has no height of its own, and a text control of its height would show
    // nothing.
    int textH = ir.bottom - ir.top > ts.cy + 2 ? ir.bottom - ir.top : ts.cy + 2;
    ::SetWindowPos(m_textCtrl.m_hWnd, NULL, I.left + 48, I.top + 8 + (32 - ts.cy) / 2, ts.cx, textH,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_bWithButton)
    {
        ::SetWindowPos(m_cancel.m_hWnd, NULL, (I.right - I.left - bw) / 2, I.top + 48, 0, 0,
                       SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
        m_cancel.ShowWindow(SW_SHOW);
    }
    else
    {
        m_cancel.ShowWindow(SW_HIDE);
    }
    ShowAndPaint(this, m_pCentreOn, m_text);
}

void CSkinWaitDlg::SetTextId(UINT stringId, BOOL withButton, BOOL showTitle)
{
    Show(HMLoadString(stringId).c_str(), withButton, showTitle);
}

void CSkinWaitDlg::SetTopMost()
{
    m_bTopMost = TRUE;
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CSkinWaitDlg::OnDrawForeground(CDC* dc)
{
    if (!m_hThemeIcon || !m_icon.GetSafeHwnd())
        return;
    // A hidden control keeps its position, so its corner still serves here. The icon is scaled to
    // 32 by 32, the size Show's layout allows for.
    RECT r = ChildRect(m_hWnd, m_icon.m_hWnd);
    ::DrawIconEx(dc->GetSafeHdc(), r.left, r.top, m_hThemeIcon, 32, 32, 0, NULL, DI_NORMAL);
}
