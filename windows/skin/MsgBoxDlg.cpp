/*
 * Builds, lays out and ends the message boxes. The helpers in the unnamed namespace work for the
 * plain and the skinned dialog alike, on the MsgBoxState each dialog holds. A constructor fills
 * that state through InitState; OnInitDialog then runs SetupButtons, Layout, StartCountdown and
 * FinishInit in that order, because Layout needs the button count and centring needs the final
 * size. A box ends in PressButton or CountdownTick, which store the answer in the state before
 * calling EndDialog.
 */
#include "windows/skin/MsgBoxDlg.h"

#include <stdio.h>
#include <string.h>

#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"
#include "table/FrameServices.h"
#include "windows/skin/DlgSkin.h"

namespace
{

MsgBoxDriver g_driver = NULL;

const char* const kSection = "HMDLG_MsgBox";

struct ButtonSet
{
    int count;
    int results[3];
    UINT captions[3];
    const char* keys[3];
};

// The row number is the low four bits of the style, in the order of the system's types MB_OK (0)
// to MB_RETRYCANCEL (5). Type 4, MB_YESNO, picks the row with IDYES and IDNO. InitState keeps the
// index within the table.
const ButtonSet kButtonSets[6] = {
    {1, {IDOK}, {29700}, {"IDOK"}},
    {2, {IDOK, IDCANCEL}, {29700, 29706}, {"IDOK", "IDCANCEL"}},
    {3, {IDABORT, IDRETRY, IDIGNORE}, {29701, 29702, 29703}, {"IDABORT", "IDRETRY", "IDIGNORE"}},
    {3, {IDYES, IDNO, IDCANCEL}, {29704, 29705, 29706}, {"IDYES", "IDNO", "IDCANCEL"}},
    {2, {IDYES, IDNO}, {29704, 29705}, {"IDYES", "IDNO"}},
    {2, {IDRETRY, IDCANCEL}, {29702, 29706}, {"IDRETRY", "IDCANCEL"}},
};

const UINT kButtonIds[3] = {IDC_MSGBOX_BUTTON1, IDC_MSGBOX_BUTTON2, IDC_MSGBOX_BUTTON3};

void InitState(MsgBoxState& s, LPCSTR text, UINT style, UINT seconds, BOOL wantText)
{
    s.text = text ? text : "";
    // The top bit is no box style: RunBox in SkinBoxes.cpp reads it from the caller's type as the
    // single-field flag.
    s.style = style & 0x7FFFFFFF;
    if ((s.style & 0x0F) > 5)
    {
        // Server texts may carry any type: show what we can, an OK box.
        g_Log.Log("【CMsgBoxDlg】message-box type %u is not supported, OK shown",
                  (unsigned)(s.style & 0x0F));
        // Clears the type bits alone, so the icon and default-button bits survive: 0x36 becomes
        // 0x30, an OK box with the exclamation icon.
        s.style &= ~0x0Fu;
    }
    // A count above INT_MAX turns negative in the cast and so means no countdown, the same as 0.
    s.seconds = (int)seconds > 0 ? (int)seconds : 0;
    s.wantText = wantText;
}

const ButtonSet& ButtonsOf(const MsgBoxState& s)
{
    return kButtonSets[s.style & 0x0F];
}

// Captions, results and visibility of the buttons, then the default button.
void SetupButtons(CDialog* dlg, MsgBoxState& s)
{
    const ButtonSet& set = ButtonsOf(s);
    s.buttonCount = set.count;
    for (int i = 0; i < set.count; ++i)
    {
        s.results[i] = set.results[i];
        std::string caption = HMLoadString(set.captions[i]);
        ::SetDlgItemTextA(dlg->m_hWnd, kButtonIds[i], caption.c_str());
        ::ShowWindow(::GetDlgItem(dlg->m_hWnd, kButtonIds[i]), SW_SHOW);
    }
    // def is the index of the default button, -1 for default bits not handled here, or -2 when the
    // style asks for a button the box does not have. For -1 the first button gets the focus; for
    // -2 focus and default id stay as they are. In both cases the first result remains the
    // default.
    int def = -1;
    switch (s.style & 0xF00)
    {
    case 0: def = 0; break;
    case 0x100: def = s.buttonCount >= 2 ? 1 : -2; break;
    case 0x200: def = s.buttonCount == 3 ? 2 : -2; break;
    default: def = -1; break;
    }
    // MB_YESNO with 0x100 gives def 1, so the countdown ends with IDNO; MB_OK with 0x100 gives -2
    // and keeps IDOK.
    s.defaultResult = s.results[0];
    if (def >= 0)
    {
        dlg->SetDefID(kButtonIds[def]);
        ::SetFocus(::GetDlgItem(dlg->m_hWnd, kButtonIds[def]));
        s.defaultResult = s.results[def];
    }
    else if (def == -1)
    {
        ::SetFocus(::GetDlgItem(dlg->m_hWnd, kButtonIds[0]));
    }
}

HICON SystemIcon(UINT style)
{
    switch (style & 0xF0)
    {
    case MB_ICONHAND: return ::LoadIconA(NULL, IDI_HAND);
    case MB_ICONQUESTION: return ::LoadIconA(NULL, IDI_QUESTION);
    case MB_ICONASTERISK: return ::LoadIconA(NULL, IDI_ASTERISK);
    default: return ::LoadIconA(NULL, IDI_EXCLAMATION);
    }
}

// Names the skin entry for the icon. A style without a known icon has a key of its own,
// IDI_EXCLAMATION, distinct from the ICONEXCLAMATION of an explicit request.
const char* IconKey(UINT style)
{
    switch (style & 0xF0)
    {
    case MB_ICONHAND: return "ICONHAND";
    case MB_ICONQUESTION: return "ICONQUESTION";
    case MB_ICONEXCLAMATION: return "ICONEXCLAMATION";
    case MB_ICONASTERISK: return "ICONASTERISK";
    default: return "IDI_EXCLAMATION";
    }
}

RECT ItemRect(HWND dlg, UINT id)
{
    RECT r = {0, 0, 0, 0};
    HWND item = ::GetDlgItem(dlg, id);
    if (item)
    {
        ::GetWindowRect(item, &r);
        ::MapWindowPoints(NULL, dlg, (POINT*)&r, 2);
    }
    return r;
}

void MoveItem(HWND dlg, UINT id, int x, int y, int w, int h)
{
    HWND item = ::GetDlgItem(dlg, id);
    if (item)
        ::MoveWindow(item, x, y, w, h, TRUE);
}

HWND MainWindow();

// Lays the box out in its content rectangle C.
void Layout(CDialog* dlg, MsgBoxState& s, const RECT& C, bool skinned, bool hasIcon)
{
    HWND h = dlg->m_hWnd;
    HDC dc = ::GetDC(h);
    HFONT font = s.font ? s.font : (HFONT)::SendMessageA(h, WM_GETFONT, 0, 0);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : NULL;
    int S = 0, M = 0;
    MeasureMsgBoxText(dc, s.text, &S, &M);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(h, dc);

    RECT ir = ItemRect(h, IDC_MSGBOX_ICON);
    int iw = hasIcon ? ir.right - ir.left : 0, ih = hasIcon ? ir.bottom - ir.top : 0;
    if (skinned)
    {
        iw = iw > 32 ? 32 : iw;
        ih = ih > 32 ? 32 : ih;
    }
    RECT br = ItemRect(h, IDC_MSGBOX_BUTTON1);
    int bw = br.right - br.left, bh = br.bottom - br.top;
    int n = s.buttonCount;

    RECT wr, cr;
    ::GetWindowRect(h, &wr);
    ::GetClientRect(h, &cr);
    int winW = wr.right - wr.left, winH = wr.bottom - wr.top;
    // Client and window coincide for a skinned box; the plain box adds its frame.
    int frameX = winW - cr.right, frameY = winH - cr.bottom;
    // What lies between the content rectangle and the window's outer edge is added back to the
    // size. When the content fills a client area 300 wide in a window of 306, the right margin is
    // 6.
    int rightMargin = (cr.right - C.right) + frameX;
    int bottomMargin = (cr.bottom - C.bottom) + frameY;
    // Least width for the button row. Two buttons 60 wide need (60 + 10) * 2 + 54 = 194; since no
    // gap follows the last button, the 54 leaves 32 free on either side of the row.
    int R = (bw + 10) * n + 54;
    int inputRow = s.wantText ? bh + 8 : 0;

    // The box with a text area of textW x textH: every place and the box's size.
    int iconX, iconY, textX, textY, textH, textBottom, B, W, newW, newH;
    // Works out places and sizes without moving a window, so it can run again with a smaller text.
    // The results go into the outer variables, captured by reference.
    auto place = [&](int textW, int tH)
    {
        iconX = C.left + 8;
        iconY = C.top + 8;
        textX = hasIcon ? iconX + iw + 8 : C.left + 8;
        textY = C.top + 8;
        textH = tH;
        // The shorter of icon and text is centred on the taller: beside a 32-pixel icon a text 16
        // high moves down 8, beside a text 48 high the icon moves down 8.
        if (hasIcon && ih > textH)
            textY += (ih - textH) / 2;
        else if (hasIcon)
            iconY += (textH - ih) / 2;
        textBottom = textY + textH;
        // The height above the input and button rows. A text 48 high next to a 32-pixel icon gives
        // 64 in the skinned box and 72 in the plain one, which also counts the 8 above the text.
        if (skinned)
            B = (hasIcon && ih > textH ? ih : textH) + 16;
        else
            B = hasIcon && ih > textH ? ih + 16 : textBottom - C.top + 16;
        W = textX + textW + 8;
        if (W < R)
            W = R;
        newW = W + C.left + rightMargin;
        newH = C.top + B + inputRow + bh + 8 + bottomMargin;
    };
    place(M, S + 2);
    // A text larger than the screen's work area (a server's can be megabytes) is cut to it,
    // so that the box and its buttons stay on the screen.
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    HMONITOR monitor = ::MonitorFromWindow(MainWindow() ? MainWindow() : h,
                                           MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi = {sizeof(mi)};
    if (monitor && ::GetMonitorInfoA(monitor, &mi))
        work = mi.rcWork;
    const int maxW = work.right - work.left, maxH = work.bottom - work.top;
    if (newW > maxW || newH > maxH)
    {
        int textW = M, tH = S + 2;
        // The excess comes off the text alone and stops at 0: a box 2000 wide on a work area of
        // 1920 loses 80 from the text width.
        if (newW > maxW)
            textW = textW - (newW - maxW) > 0 ? textW - (newW - maxW) : 0;
        if (newH > maxH)
            tH = tH - (newH - maxH) > 0 ? tH - (newH - maxH) : 0;
        // The text control and the input field take their width from M further down, so it has to
        // follow the cut.
        M = textW;
        place(M, tH);
    }
    if (s.wantText)
    {
        UINT inUse = IDC_MSGBOX_EDIT1;
        // The single-field style hides the first field and shows the second, so the answer arrives
        // in input2.
        if (s.singleField)
        {
            ::ShowWindow(::GetDlgItem(h, IDC_MSGBOX_EDIT1), SW_HIDE);
            inUse = IDC_MSGBOX_EDIT2;
        }
        ::ShowWindow(::GetDlgItem(h, inUse), SW_SHOW);
        MoveItem(h, inUse, textX, textBottom + 4, M, bh);
    }
    else
    {
        ::ShowWindow(::GetDlgItem(h, IDC_MSGBOX_EDIT1), SW_HIDE);
        ::ShowWindow(::GetDlgItem(h, IDC_MSGBOX_EDIT2), SW_HIDE);
    }
    ::SetWindowPos(h, NULL, 0, 0, newW, newH, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);

    MoveItem(h, IDC_MSGBOX_ICON, iconX, iconY, hasIcon ? iw : ir.right - ir.left,
             hasIcon ? ih : ir.bottom - ir.top);
    MoveItem(h, IDC_MSGBOX_TEXT, textX, textY, M, textH);
    int rowTop = C.top + B + inputRow;
    // Centres the row in W. With W and R both 194 and buttons 60 wide, they stand at 32 to 92 and
    // 102 to 162.
    int x = (W - R) / 2 + 32;
    int lastRight = x;
    for (int i = 0; i < 3; ++i)
    {
        if (i < n)
        {
            MoveItem(h, kButtonIds[i], x, rowTop, bw, bh);
            lastRight = x + bw;
            x += bw + 10;
        }
    }
    RECT lr = ItemRect(h, IDC_MSGBOX_COUNTDOWN);
    int lw = lr.right - lr.left, lh = lr.bottom - lr.top;
    // The countdown is centred in the space right of the last button: between 162 and 194 a label
    // 20 wide starts at 168.
    MoveItem(h, IDC_MSGBOX_COUNTDOWN, lastRight + (W - lastRight - lw) / 2,
             rowTop + (bh - lh) / 2, lw, lh);
}

void StartCountdown(CDialog* dlg, MsgBoxState& s, bool hideWithout)
{
    if (s.seconds > 0)
    {
        ::SetTimer(dlg->m_hWnd, MSGBOX_TIMER, 1000, NULL);
        char buf[16];
        snprintf(buf, sizeof(buf), "%d", s.seconds);
        ::SetDlgItemTextA(dlg->m_hWnd, IDC_MSGBOX_COUNTDOWN, buf);
    }
    else if (hideWithout)
    {
        ::ShowWindow(::GetDlgItem(dlg->m_hWnd, IDC_MSGBOX_COUNTDOWN), SW_HIDE);
    }
}

// One second of the countdown; TRUE when it ended the box.
BOOL CountdownTick(CDialog* dlg, MsgBoxState& s)
{
    if (s.seconds <= 0)
        return FALSE;
    // From 3 the ticks show 2, 1 and 0, and the one that reaches 0 ends the box.
    --s.seconds;
    char buf[16];
    snprintf(buf, sizeof(buf), "%d", s.seconds);
    ::SetDlgItemTextA(dlg->m_hWnd, IDC_MSGBOX_COUNTDOWN, buf);
    if (s.seconds > 0)
        return FALSE;
    ::KillTimer(dlg->m_hWnd, MSGBOX_TIMER);
    // The text control holds the mouse capture while the pointer is over a link, and the countdown
    // can end the box at just that moment.
    if (::GetCapture() && (::GetCapture() == dlg->m_hWnd || ::IsChild(dlg->m_hWnd, ::GetCapture())))
        ::ReleaseCapture();
    s.result = s.defaultResult;
    dlg->EndDialog(s.defaultResult);
    return TRUE;
}

void PressButton(CDialog* dlg, MsgBoxState& s, int index)
{
    if (index < 0 || index >= s.buttonCount)
        return;
    ::KillTimer(dlg->m_hWnd, MSGBOX_TIMER);
    // Stored first because with input fields EndDialog receives IDOK whichever button was pressed;
    // RunBox takes the real answer from here.
    s.result = s.results[index];
    if (s.wantText)
    {
        char buf[1024];
        ::GetDlgItemTextA(dlg->m_hWnd, IDC_MSGBOX_EDIT1, buf, sizeof(buf));
        s.input1 = buf;
        ::GetDlgItemTextA(dlg->m_hWnd, IDC_MSGBOX_EDIT2, buf, sizeof(buf));
        s.input2 = buf;
        // The default OK path: the fields are read, the dialog ends with IDOK.
        dlg->EndDialog(IDOK);
        return;
    }
    dlg->EndDialog(s.result);
}

HWND MainWindow()
{
    if (IFrameServices* frame = GetFrameServices())
        if (HWND h = frame->GetMainWindow())
            return h;
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : NULL;
}

void FinishInit(CDialog* dlg, HWND centreOn)
{
    dlg->CenterWindow(centreOn ? CWnd::FromHandle(centreOn) : NULL);
    // Posted, not sent: the message waits until OnInitDialog has returned and the modal loop runs.
    if (g_driver)
        ::PostMessageA(dlg->m_hWnd, MSGBOX_DRIVE, 0, 0); // the driver's turn, once shown
}

} // namespace

MsgBoxDriver SetMsgBoxDriver(MsgBoxDriver driver)
{
    MsgBoxDriver previous = g_driver;
    g_driver = driver;
    return previous;
}

MsgBoxDriver GetMsgBoxDriver()
{
    return g_driver;
}

void MeasureMsgBoxText(HDC dc, const char* text, int* S, int* M)
{
    *S = 0;
    *M = 0;
    if (!text)
        text = "";
    // Adds one line to the totals. An empty line is measured as a blank because a string of no
    // characters has no height.
    auto measure = [&](const char* p, int n)
    {
        SIZE size = {0, 0};
        if (n == 0)
            ::GetTextExtentPoint32A(dc, " ", 1, &size);
        else
            ::GetTextExtentPoint32A(dc, p, n, &size);
        *S += size.cy + 2;
        if (size.cx > *M)
            *M = size.cx;
    };
    const char* start = text;
    const char* p = text;
    while (*p)
    {
        if (*p == '\r' || *p == '\n')
        {
            measure(start, (int)(p - start));
            // Two break characters in a row end one line, "\n\n" as well as "\r\n".
            if (p[1] == '\r' || p[1] == '\n')
                ++p;
            start = ++p;
        }
        else if (*p == '\\' && p[1] == 'n')
        {
            measure(start, (int)(p - start));
            p += 2;
            start = p;
        }
        else if (IsDBCSLeadByte((BYTE)*p) && p[1])
        {
            // The second byte of a double-byte character can have the value of a backslash, as in
            // GBK; stepping over it keeps it from being taken for the start of a "\n" mark. The
            // test of p[1] keeps a lone lead byte at the end from skipping the terminator.
            p += 2;
        }
        else
        {
            ++p;
        }
    }
    // The rest after the last break counts too, even if empty: "ab\r\n" is two lines, and at a
    // line height of 13 S becomes 30.
    measure(start, (int)(p - start));
}

// ---------------------------------------------------------------------------------------
// The plain box

IMPLEMENT_DYNAMIC(CMsgBoxDlg, CDialog)

BEGIN_MESSAGE_MAP(CMsgBoxDlg, CDialog)
ON_COMMAND(IDC_MSGBOX_BUTTON1, OnButton1)
ON_COMMAND(IDC_MSGBOX_BUTTON2, OnButton2)
ON_COMMAND(IDC_MSGBOX_BUTTON3, OnButton3)
ON_WM_TIMER()
END_MESSAGE_MAP()

CMsgBoxDlg::CMsgBoxDlg(LPCSTR text, UINT style, UINT seconds) : CDialog(IDD_MSGBOX, NULL)
{
    InitState(m_box, text, style, seconds, FALSE);
}

CMsgBoxDlg::CMsgBoxDlg(UINT stringId, UINT style, UINT seconds) : CDialog(IDD_MSGBOX, NULL)
{
    InitState(m_box, HMLoadString(stringId).c_str(), style, seconds, FALSE);
}

CMsgBoxDlg::CMsgBoxDlg(BOOL wantText, LPCSTR text, UINT style, UINT seconds)
    : CDialog(IDD_MSGBOX, NULL)
{
    InitState(m_box, text, style, seconds, wantText);
}

BOOL CMsgBoxDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_icon.SubclassDlgItem(IDC_MSGBOX_ICON, this);
    m_countdown.SubclassDlgItem(IDC_MSGBOX_COUNTDOWN, this);
    m_textCtrl.SubclassDlgItem(IDC_MSGBOX_TEXT, this);
    m_textCtrl.SetWindowText(m_box.text);
    SetDlgItemText(IDC_MSGBOX_EDIT1, m_box.input1);
    SetDlgItemText(IDC_MSGBOX_EDIT2, m_box.input2);
    // Set before Layout, which reads the control's size, because a static control can resize
    // itself to its icon.
    m_icon.SetIcon(SystemIcon(m_box.style));
    SetupButtons(this, m_box);
    RECT client;
    GetClientRect(&client);
    Layout(this, m_box, client, false, true);
    StartCountdown(this, m_box, false);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    FinishInit(this, owner);
    // FALSE tells the dialog manager to leave the focus where SetupButtons put it.
    return FALSE;
}

LRESULT CMsgBoxDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSGBOX_DRIVE)
    {
        if (g_driver)
            g_driver(m_hWnd);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// The dialog manager sets the font before OnInitDialog runs, so Layout finds it in the state.
void CMsgBoxDlg::OnSetFont(CFont* pFont)
{
    m_box.font = pFont ? static_cast<HFONT>(pFont->GetSafeHandle()) : NULL;
    CDialog::OnSetFont(pFont);
}

// The base version would end the dialog with IDCANCEL, an answer that no button or countdown gave.
void CMsgBoxDlg::OnCancel()
{
}

void CMsgBoxDlg::Press(int index)
{
    PressButton(this, m_box, index);
}

void CMsgBoxDlg::OnButton1()
{
    Press(0);
}
void CMsgBoxDlg::OnButton2()
{
    Press(1);
}
void CMsgBoxDlg::OnButton3()
{
    Press(2);
}

void CMsgBoxDlg::OnTimer(UINT_PTR nIDEvent)
{
    CDialog::OnTimer(nIDEvent);
    if (nIDEvent == MSGBOX_TIMER)
        CountdownTick(this, m_box);
}

// ---------------------------------------------------------------------------------------
// The skinned box

IMPLEMENT_DYNAMIC(CSkinMsgBoxDlg, CSkinDialog)

BEGIN_MESSAGE_MAP(CSkinMsgBoxDlg, CSkinDialog)
ON_COMMAND(IDC_MSGBOX_BUTTON1, OnButton1)
ON_COMMAND(IDC_MSGBOX_BUTTON2, OnButton2)
ON_COMMAND(IDC_MSGBOX_BUTTON3, OnButton3)
ON_WM_TIMER()
END_MESSAGE_MAP()

CSkinMsgBoxDlg::CSkinMsgBoxDlg(LPCSTR text, UINT style, UINT seconds)
    : CSkinDialog(IDD_SKIN_MSGBOX, NULL), m_hThemeIcon(NULL)
{
    InitState(m_box, text, style, seconds, FALSE);
    SetSkinName("MsgBox");
}

CSkinMsgBoxDlg::CSkinMsgBoxDlg(UINT stringId, UINT style, UINT seconds)
    : CSkinDialog(IDD_SKIN_MSGBOX, NULL), m_hThemeIcon(NULL)
{
    InitState(m_box, HMLoadString(stringId).c_str(), style, seconds, FALSE);
    SetSkinName("MsgBox");
}

CSkinMsgBoxDlg::CSkinMsgBoxDlg(BOOL wantText, LPCSTR text, UINT style, UINT seconds)
    : CSkinDialog(IDD_SKIN_MSGBOX, NULL), m_hThemeIcon(NULL)
{
    InitState(m_box, text, style, seconds, wantText);
    SetSkinName("MsgBox");
}

CSkinMsgBoxDlg::~CSkinMsgBoxDlg()
{
    // The box owns the icon from DlgSkinIcon; the shared icons from SystemIcon are not destroyed
    // here.
    if (m_hThemeIcon)
        ::DestroyIcon(m_hThemeIcon);
}

BOOL CSkinMsgBoxDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    if (!m_hWnd)
        return FALSE; // the skin could not be read: no dialog
    m_icon.SubclassDlgItem(IDC_MSGBOX_ICON, this);
    m_countdown.SubclassDlgItem(IDC_MSGBOX_COUNTDOWN, this);
    m_textCtrl.SubclassDlgItem(IDC_MSGBOX_TEXT, this);
    m_textCtrl.m_crText = GetCtrlTextColor();
    m_textCtrl.SetWindowText(m_box.text);
    SetDlgItemText(IDC_MSGBOX_EDIT1, m_box.input1);
    SetDlgItemText(IDC_MSGBOX_EDIT2, m_box.input2);

    CString iconFile = DlgSkinOwnString(kSection, IconKey(m_box.style));
    if (!iconFile.IsEmpty())
        m_hThemeIcon = DlgSkinIcon(iconFile, "CSkinMsgBoxDlg::OnInitDialog");
    else
    {
        m_icon.SetIcon(SystemIcon(m_box.style));
    }
    SetupButtons(this, m_box);
    const ButtonSet& set = ButtonsOf(m_box);
    // Buttons, ids and skin keys share one index, so the second button of MB_YESNO is drawn from
    // the IDNO key.
    for (int i = 0; i < set.count; ++i)
        m_buttons[i].SetSkin(this, kButtonIds[i], kSection, set.keys[i], 0, 0, TRUE);

    // False in one case: the skin names an icon file that could not be loaded. The text then
    // starts at the left edge, where the icon would be.
    bool hasIcon = m_hThemeIcon != NULL || iconFile.IsEmpty();
    if (m_hThemeIcon)
    {
        // A theme icon is painted 32 x 32 at the icon control's place; an icon control left
        // without an image may have shrunk to nothing.
        ::SetWindowPos(m_icon.m_hWnd, NULL, 0, 0, 32, 32,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT inner;
    GetInnerRect(&inner);
    Layout(this, m_box, inner, true, hasIcon);
    // A theme icon is painted by OnDrawForeground, so its control is hidden and just marks the
    // place; the system icon's control stays visible.
    if (!hasIcon || m_hThemeIcon)
        m_icon.ShowWindow(SW_HIDE);
    m_bar.SetVisible(SW_HIDE, m_bUseMax ? 1 : 0); // the close button: a maximise button comes first
    StartCountdown(this, m_box, true);
    FinishInit(this, MainWindow());
    return FALSE;
}

LRESULT CSkinMsgBoxDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSGBOX_DRIVE)
    {
        if (g_driver)
            g_driver(m_hWnd);
        return 0;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CSkinMsgBoxDlg::OnSetFont(CFont* pFont)
{
    m_box.font = pFont ? static_cast<HFONT>(pFont->GetSafeHandle()) : NULL;
    CSkinDialog::OnSetFont(pFont);
}

void CSkinMsgBoxDlg::OnCancel()
{
}

// Paints the theme icon if one was loaded, else the icon the control holds. A hidden window still
// has its rectangle, so the place Layout gave the control is valid here.
void CSkinMsgBoxDlg::OnDrawForeground(CDC* dc)
{
    HICON icon = m_hThemeIcon ? m_hThemeIcon : m_icon.GetSafeHwnd() ? m_icon.GetIcon() : NULL;
    if (!icon || !m_icon.GetSafeHwnd())
        return;
    RECT r;
    ::GetWindowRect(m_icon.m_hWnd, &r);
    ::MapWindowPoints(NULL, m_hWnd, (POINT*)&r, 2);
    ::DrawIconEx(dc->GetSafeHdc(), r.left, r.top, icon, 32, 32, 0, NULL, DI_NORMAL);
}

void CSkinMsgBoxDlg::Press(int index)
{
    PressButton(this, m_box, index);
}

void CSkinMsgBoxDlg::OnButton1()
{
    Press(0);
}
void CSkinMsgBoxDlg::OnButton2()
{
    Press(1);
}
void CSkinMsgBoxDlg::OnButton3()
{
    Press(2);
}

void CSkinMsgBoxDlg::OnTimer(UINT_PTR nIDEvent)
{
    CSkinDialog::OnTimer(nIDEvent);
    if (nIDEvent == MSGBOX_TIMER)
        CountdownTick(this, m_box);
}
