/*
 * Edits four of the caller's settings in a modal dialog: OnInitDialog loads the controls from them
 * and OnOK writes them back, so leaving by cancel changes nothing. If the theme has a background
 * picture, Skin runs before the loading: it removes the frame, shapes the window, draws the
 * picture once into a memory image and puts skinned buttons and a skinned combo box in place of
 * the plain ones. Painting then only copies that image, and OnCtlColor lets it show behind the
 * remaining controls.
 */
#include "windows/DlgSoundTheme.h"

#include <stdio.h>

#include "core/text/IniProfile.h"
#include "res/resource.h"
#include "table/FrameServices.h"
#include "table/GameSound.h"
#include "table/GameTheme.h"
#include "table/ImageDraw.h"
#include "table/TableView.h"
#include "table/WidgetSupport.h"
#include "windows/skin/SkinButton.h"
#include "windows/skin/SkinComboBox.h"

namespace
{
} // namespace

BEGIN_MESSAGE_MAP(CDlgSoundTheme, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDlgSoundTheme::CDlgSoundTheme(AppSettings* settings, CWnd* parent)
    : CDialog(IDD_SOUND_THEME, parent), m_pSettings(settings), m_nRadio(0), m_bAnimationOff(FALSE),
      m_bSoundOff(FALSE), m_hHollow((HBRUSH)GetStockObject(HOLLOW_BRUSH)), m_hComboBrush(NULL),
      m_pCombo(NULL), m_pComboBitmap(NULL), m_bSkinned(FALSE)
{
    // Skin may return before it makes any button, yet the destructor deletes these pointers in
    // every case, so they must start as NULL.
    for (CSkinButton*& b : m_pButtons)
        b = NULL;
}

CDlgSoundTheme::~CDlgSoundTheme()
{
    // The window goes first, while the button and combo objects attached to its children still
    // exist.
    if (m_hWnd)
        DestroyWindow();
    for (CSkinButton*& b : m_pButtons)
        delete b;
    delete m_pCombo;
    delete m_pComboBitmap;
    if (m_hComboBrush)
        DeleteObject(m_hComboBrush);
}

// Tries the numbers 0 to 31 and packs those whose file gives a name, so a list index is not a
// theme number: with names only for 0 and 3 the result is themes = {0, 3} and count = 2. Both
// arrays need room for 32 entries.
void CDlgSoundTheme::ListSoundThemes(int themes[32], char names[32][32], int* count)
{
    *count = 0;
    for (int n = 0; n < 32; ++n)
    {
        char name[32] = "";
        GetIniString("config", "name", "", name, 31, SoundThemeFile(n).c_str());
        if (!name[0])
            continue;
        themes[*count] = n;
        lstrcpynA(names[*count], name, 32);
        ++*count;
    }
}

BOOL CDlgSoundTheme::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without a settings block the controls stay as the template made them, and OnOK stores
    // nothing either.
    if (!m_pSettings)
        return TRUE;
    Skin();
    HWND combo = ::GetDlgItem(m_hWnd, IDC_SOUND_THEME_COMBO);
    int themes[32];
    char names[32][32];
    int count = 0;
    ListSoundThemes(themes, names, &count);
    for (int i = 0; i < count; ++i)
    {
        // CB_ADDSTRING returns the position the text really got, which can differ from i in a
        // sorted list. The theme number is therefore tied to that position as item data, and OnOK
        // reads it back from there.
        int item = (int)::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)names[i]);
        ::SendMessageA(combo, CB_SETITEMDATA, item, themes[i]);
        // If the stored number is not listed, this selects nothing, and OnOK then leaves Language
        // as it was.
        if ((DWORD)themes[i] == m_pSettings->Language)
            ::SendMessageA(combo, CB_SETCURSEL, item, 0);
    }
    // Any value other than 1 shows as off, and OnOK would store it as 0.
    m_nRadio = m_pSettings->ListenMode == 1 ? 1 : 0;
    CheckRadioButton(m_hWnd, IDC_LISTEN_OFF, IDC_LISTEN_ON,
                     m_nRadio ? IDC_LISTEN_ON : IDC_LISTEN_OFF);
    // The boxes say "off" while the settings say "enabled", so the sense is turned round here and
    // again in OnOK: EnableSound 0 gives a checked box, and a checked box stores 0.
    CheckDlgButton(IDC_SOUND_OFF, m_pSettings->EnableSound ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_ANIMATION_OFF, m_pSettings->EnableAnimate ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

void CDlgSoundTheme::Skin()
{
    CGameTheme* theme = FrameTheme();
    if (!theme || !theme->m_sSetDlgBmpInfo.hbmpWnd)
        return; // the dialog stays plain
    m_bSkinned = TRUE;
    HBITMAP back = theme->m_sSetDlgBmpInfo.hbmpWnd;
    SIZE size = BitmapSize(back);
    // The picture is the whole window: the template's caption and border go, so that the
    // shape (in window coordinates) and the picture (in client coordinates) coincide.
    ModifyStyle(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME | WS_SYSMENU, 0);
    ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0);
    // SWP_FRAMECHANGED makes Windows work out the client area again after the style change;
    // without it the removed border could keep its space.
    SetWindowPos(NULL, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    {
        CAnimTableLock hold(FrameAnimTable());
        theme->SetWindowRgnFromBitmap(m_hWnd, back, 63, RGB(255, 0, 255));
    }
    // Over the middle of the table that opened it.
    CenterWindow(m_pParentWnd);
    if (m_image.Make(size.cx, size.cy))
    {
        CAnimTableLock hold(FrameAnimTable());
        theme->BltBitmap(m_image.dc, 0, 0, size.cx, size.cy, back, 0, 0, SRCCOPY);
    }
    struct Place
    {
        UINT id;
        HBITMAP strip;
        int x, y;
    } places[3] = {{SOUNDDLG_OK, theme->m_sSetDlgBmpInfo.hbmpBtn[0], 52, 172},
                   {SOUNDDLG_CLOSE, theme->m_sSetDlgBmpInfo.hbmpBtn[1], 201, 172},
                   {SOUNDDLG_CANCEL, theme->m_sExchangeBmpInfo.hbmpBtn[2], 303, 6}};
    for (int i = 0; i < 3; ++i)
    {
        SIZE s = BitmapSize(places[i].strip);
        m_pButtons[i] = new CSkinButton();
        // A strip holds four pictures side by side, so a strip of 240 by 28 gives a button of 60
        // by 28. A missing strip still gives at least 1 by 1.
        CRect r(places[i].x, places[i].y, places[i].x + (s.cx > 4 ? s.cx / 4 : 1),
                places[i].y + (s.cy > 0 ? s.cy : 1));
        if (m_pButtons[i]->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this, places[i].id))
            m_pButtons[i]->SetBitmap(places[i].strip, 4, -1, 250, NULL, NULL, 0);
    }
    // The template's own buttons give way to the skinned ones.
    for (int id : {IDOK, IDCANCEL})
        if (HWND b = ::GetDlgItem(m_hWnd, id))
            ::ShowWindow(b, SW_HIDE);
    int skin = FrameSkinBack();
    static const UINT kArrows[4] = {IDB_COMBO_BUTTON0, IDB_COMBO_BUTTON1, IDB_COMBO_BUTTON2,
                                    IDB_COMBO_BUTTON3};
    m_pComboBitmap = new CBitmap();
    m_pComboBitmap->LoadBitmap(kArrows[(skin >= 0 && skin <= 2) ? skin : 3]);
    m_pCombo = new CSkinComboBox();
    // Subclassing keeps the template's window and id, so the plain combo messages in OnInitDialog
    // and OnOK work with or without the skin.
    if (m_pCombo->SubclassDlgItem(IDC_SOUND_THEME_COMBO, this))
    {
        m_pCombo->SetSkinBitmap(m_pComboBitmap, 0, 20, 20);
        // The voices' list: gold on magenta, the picked one and the others alike.
        m_pCombo->SetSelColors(RGB(255, 0, 255), RGB(255, 216, 0));
        m_pCombo->SetNormalColors(RGB(255, 0, 255), RGB(255, 216, 0));
    }
}

void CDlgSoundTheme::OnOK()
{
    if (m_pSettings)
    {
        HWND combo = ::GetDlgItem(m_hWnd, IDC_SOUND_THEME_COMBO);
        int sel = (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (sel != CB_ERR)
            m_pSettings->Language = (DWORD)::SendMessageA(combo, CB_GETITEMDATA, sel, 0);
        m_nRadio = IsDlgButtonChecked(IDC_LISTEN_ON) == BST_CHECKED ? 1 : 0;
        m_pSettings->ListenMode = (DWORD)m_nRadio;
        m_bSoundOff = IsDlgButtonChecked(IDC_SOUND_OFF) == BST_CHECKED;
        m_bAnimationOff = IsDlgButtonChecked(IDC_ANIMATION_OFF) == BST_CHECKED;
        m_pSettings->EnableSound = m_bSoundOff ? 0 : 1;
        m_pSettings->EnableAnimate = m_bAnimationOff ? 0 : 1;
    }
    // This ends the dialog, so the controls have to be read before it.
    CDialog::OnOK();
}

BOOL CDlgSoundTheme::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case SOUNDDLG_OK: OnOK(); return TRUE;
    case SOUNDDLG_CLOSE:
    case SOUNDDLG_CANCEL: OnCancel(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CDlgSoundTheme::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_image.dc)
    {
        CRect r;
        GetClientRect(&r);
        BitBlt(dc, 0, 0, r.Width(), r.Height(), m_image.dc, 0, 0, SRCCOPY);
    }
    else
    {
        // The whole area must be filled here too, because OnEraseBkgnd leaves it untouched.
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL CDlgSoundTheme::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

HBRUSH CDlgSoundTheme::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    if (!m_bSkinned)
        return (HBRUSH)Default();
    int skin = FrameSkinBack();
    if (wnd && wnd->GetDlgCtrlID() == IDC_SOUND_THEME_COMBO)
    {
        COLORREF back = skin == 0 ? RGB(43, 11, 44) : RGB(40, 56, 81);
        // The brush must outlive this call, so it is made once, kept in the member and deleted by
        // the destructor.
        if (!m_hComboBrush)
            m_hComboBrush = CreateSolidBrush(back);
        dc->SetBkColor(back);
        dc->SetTextColor(RGB(255, 192, 0));
        return m_hComboBrush;
    }
    static const COLORREF kText[4] = {RGB(190, 160, 209), RGB(185, 221, 244), RGB(192, 230, 171),
                                      RGB(233, 221, 188)};
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kText[(skin >= 0 && skin <= 2) ? skin : 3]);
    (void)kind;
    // A stock brush, which needs no deleting. With the transparent text mode it leaves the picture
    // visible behind the labels.
    return m_hHollow;
}

void CDlgSoundTheme::OnLButtonDown(UINT, CPoint point)
{
    // The body drags the window as its caption would.
    ::ReleaseCapture();
    ::SendMessageA(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}
