/*
 * Runs two skinned dialogs, a modeless waiting window and a modal message box, whose templates,
 * control ids, pictures and texts come from the theme. LoadTheme fills static defaults and each
 * constructor copies them, so the theme must be loaded before a dialog is built; an existing wait
 * dialog takes later values through ApplyTheme. OnInitDialog puts the template's controls under
 * the library's classes, and a control the template lacks simply stays without a window. Both
 * dialogs then measure picture and message through PrepareStatics and fit the window around them.
 * The wait dialog needs Create before Show and may be hidden and shown again, while the message
 * box lives for one DoModal.
 */
#include "ODWaitDlg.h"

#include <stdlib.h>
#include <string.h>

#include "ODCtrl.h"

namespace
{
const char kWaitSection[] = "ODWaitDlg";
const char kMsgSection[] = "ODMsgDlg";
const UINT kWaitTimer = 1000;
const UINT kMsgTimer = 1001;
// Posted to itself on a skin change, so that its controls have taken the new skin first.
const char* const kMsgTextKeys[CODMsgDlg::TextCount] = {"MB_ICONWARNING",      "MB_ICONINFORMATION",
                                                        "MB_ICONQUESTION",     "MB_ICONSTOP",
                                                        "MB_ABORTRETRYIGNORE", "MB_OKCANCEL",
                                                        "MB_RETRYCANCEL",      "MB_YESNO",
                                                        "MB_YESNOCANCEL",      "MB_OK"};

// The current value is handed in as the fallback and the result goes through a separate buffer, so
// source and target never overlap. The value must have room for 128 bytes, because the copy back
// is bounded by that number and not by the caller's array.
void ReadText(const char* section, const char* key, char* value)
{
    char buf[128];
    ODGetString(section, key, value, buf, sizeof(buf));
    lstrcpynA(value, buf, 128);
}
// The picture and message statics of both dialogs: no border, the picture on its own image,
// the message as mark-up over the dialog's own background; each is sized to its content.
void PrepareStatics(CODStatic& image, CODStatic& text, const CString& message, SIZE* s1, SIZE* s2)
{
    *s1 = *s2 = SIZE{0, 0};
    // A static that was never bound keeps the zero size set above, so the callers' arithmetic
    // works without a picture or a message.
    if (image.GetSafeHwnd())
    {
        image.SetText("");
        image.SetBorderWidth(0);
        image.SetBkMode(1);
        image.SizeToContent(s1, FALSE);
    }
    if (text.GetSafeHwnd())
    {
        text.SetBorderWidth(0);
        text.SetBkMode(2);
        text.GetTxtMov().SetMarkup(message);
        text.SizeToContent(s2, TRUE);
    }
}

// Puts the skin's controls of a dialog under the library's classes.
template <class T> void Bind(T& control, CWnd* dialog, int id)
{
    // Subclasses only when the template has the id and the object holds no window yet. Otherwise
    // the object is left as it is, which is why later code tests GetSafeHwnd before using a
    // control.
    HWND item = ::GetDlgItem(dialog->GetSafeHwnd(), id);
    if (item && control.GetSafeHwnd() == NULL)
        control.SubclassWindow(item);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Wait dialog

int CODWaitDlg::s_nImageID = 0;
int CODWaitDlg::s_nTextID = 0;
int CODWaitDlg::s_nProgressID = 0;
// Zero means that the skin named no template; Create then reports an error and returns FALSE.
int CODWaitDlg::s_nDialogID = 0;
int CODWaitDlg::s_nBtnID = 2;
int CODWaitDlg::s_nMode = 0;
char CODWaitDlg::s_szImage[128];

BEGIN_MESSAGE_MAP(CODWaitDlg, CODDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CODWaitDlg::CODWaitDlg()
    : m_bCancelled(FALSE), m_nImageID(s_nImageID), m_nTextID(s_nTextID),
      m_nProgressID(s_nProgressID), m_nDialogID(s_nDialogID), m_nBtnID(s_nBtnID),
      m_bOwnImage(FALSE), m_nMode(s_nMode), m_bOwnMode(FALSE), m_bCaption(TRUE),
      m_strButton("取消"), m_nPeriod(0), m_bCentre(TRUE), m_pParentWnd(NULL), m_pNotify(NULL)
{
    lstrcpynA(m_szImage, s_szImage, sizeof(m_szImage));
}

CODWaitDlg::~CODWaitDlg()
{
    // The window has to go here, while the control members still exist: they are destructed right
    // after this body.
    if (m_hWnd)
        DestroyWindow();
}

// Changes only the static defaults. Dialogs that already exist keep their copies until ApplyTheme
// runs on them.
void CODWaitDlg::LoadTheme()
{
    s_nImageID = ODGetInt(kWaitSection, "ImageID", s_nImageID);
    s_nTextID = ODGetInt(kWaitSection, "TextID", s_nTextID);
    s_nDialogID = ODGetInt(kWaitSection, "DialogID", s_nDialogID);
    s_nBtnID = ODGetInt(kWaitSection, "BtnID", s_nBtnID);
    s_nProgressID = ODGetInt(kWaitSection, "ProgressID", s_nProgressID);
    ReadText(kWaitSection, "Image", s_szImage);
    s_nMode = ODGetInt(kWaitSection, "Mode", s_nMode);
}

BOOL CODWaitDlg::Create(CWnd* parent, BOOL caption, const char* title)
{
    if (title)
        m_strTitle = title;
    // Stored before CreateIndirect, because OnInitDialog runs inside that call and reads the
    // caption flag. The title is only kept here; Show puts it on the window.
    m_bCaption = caption;
    m_pParentWnd = parent;
    if (m_nDialogID == 0)
    {
        AfxMessageBox("对话框资源错误", MB_ICONSTOP);
        return FALSE;
    }
    void* tpl = ODGetDialogTemplate(m_nDialogID);
    if (tpl == NULL)
        return FALSE;
    BOOL ok = CreateIndirect(static_cast<LPCDLGTEMPLATE>(tpl), parent);
    // A modeless dialog is fully built when CreateIndirect returns, so the template can be freed
    // at once, whether or not creation worked. The message box has to keep its template longer.
    free(tpl);
    return ok;
}

BOOL CODWaitDlg::OnInitDialog()
{
    if (m_bCaption)
        ModifyStyle(0, WS_CAPTION);
    else
        ModifyStyle(WS_CAPTION, WS_BORDER);
    Bind(m_imageStatic, this, m_nImageID);
    Bind(m_textStatic, this, m_nTextID);
    Bind(m_progress, this, m_nProgressID);
    Bind(m_button, this, m_nBtnID);
    CODDialog::OnInitDialog();
    if (m_button.GetSafeHwnd())
        m_button.SetWindowText(m_strButton);
    if (m_imageStatic.GetSafeHwnd())
    {
        m_imageStatic.SetBkImage(m_szImage);
        m_imageStatic.SetBkMode(1);
    }
    if (m_progress.GetSafeHwnd())
    {
        m_progress.SetRange(0, 100);
        m_progress.SetPos(0);
        m_progress.SetPrgMode(1);
        m_progress.SetText("Waiting...");
        m_progress.ModifyBarStyle(0, 0x300);
        // Mode 1 runs the bar downwards and mode 0 upwards. In other modes OnTimer turns the step
        // round at either end.
        m_progress.SetStep(m_nMode == 1 ? -1 : 1);
    }
    return TRUE;
}

void CODWaitDlg::ApplyTheme()
{
    CODDialog::ApplyTheme();
    m_nImageID = s_nImageID;
    m_nTextID = s_nTextID;
    m_nProgressID = s_nProgressID;
    m_nDialogID = s_nDialogID;
    m_nBtnID = s_nBtnID;
    // A mode chosen through SetMode outlives a skin change; otherwise the skin's mode is taken
    // over.
    if (!m_bOwnMode)
        m_nMode = s_nMode;
    if (!m_bOwnImage)
    {
        lstrcpynA(m_szImage, s_szImage, sizeof(m_szImage));
        if (m_imageStatic.GetSafeHwnd())
        {
            // The running animation is stopped before its image is replaced, then started again on
            // the new one.
            m_imageStatic.GetBkImage().Stop(TRUE);
            m_imageStatic.SetBkImage(m_szImage);
            m_imageStatic.GetBkImage().SetPeriod(300);
            m_imageStatic.GetBkImage().Start();
        }
    }
}

// Sizes and places the picture, the message, the bar and the button, then the window around
// them (centred on the screen, or where it stands); TRUE when the button shows.
BOOL CODWaitDlg::Layout(BOOL centre)
{
    // Example: a 32x32 picture, a 150x16 message, an 80x24 button and no bar. W is 32 + 150 + 10 =
    // 192 and T, with both margins, 212. H is 32 + 44 + 10 = 86: the button starts at 52, ends at
    // 76 and leaves 10 below. Without the button, extra stays 10 and H is 52.
    int bw = 0, bh = 0, minWidth = 0, extra = 10;
    BOOL hasButton = !m_strButton.IsEmpty() && m_button.GetSafeHwnd();
    if (hasButton)
    {
        RECT br;
        m_button.GetWindowRect(&br);
        bw = br.right - br.left;
        bh = br.bottom - br.top;
        minWidth = bw;
        extra = bh + 20;
    }
    SIZE s1, s2;
    PrepareStatics(m_imageStatic, m_textStatic, m_strMessage, &s1, &s2);
    int H = (s1.cy > s2.cy ? s1.cy : s2.cy) + extra + 10;
    int W = s1.cx + s2.cx + 10;
    if (W < minWidth)
        W = minWidth;
    // Stays all zero when no bar is shown, so the bar adds nothing to the size. A bar 16 high adds
    // 26 to H here and the same 26 to y below; the two sums must stay in step or the button leaves
    // the client area.
    RECT pr = {0, 0, 0, 0};
    if (m_nPeriod && m_progress.GetSafeHwnd())
    {
        m_progress.GetClientRect(&pr);
        if (W < pr.right)
            W = pr.right;
        H += pr.bottom + 10;
    }
    int T = W + 20;
    CClientDC dc(this);
    // The window is never made narrower than the caption needs, even for a very short message.
    int minCaption = GetMinCaptionWidth(&dc);
    if (T < minCaption)
        T = minCaption;
    if (m_imageStatic.GetSafeHwnd())
        m_imageStatic.SetWindowPos(NULL, 10, 10, s1.cx, s1.cy, SWP_NOZORDER);
    int ty = 10;
    // A message lower than the picture is centred against it: with heights 32 and 16 it starts at
    // 10 + 8 = 18. A taller message stays at 10.
    if (m_bCentre && s1.cy > s2.cy)
        ty += (s1.cy - s2.cy) / 2;
    if (m_textStatic.GetSafeHwnd())
        m_textStatic.SetWindowPos(NULL, 20 + s1.cx, ty, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    int y = 20 + (s1.cy > s2.cy ? s1.cy : s2.cy);
    if (m_progress.GetSafeHwnd())
    {
        if (m_nPeriod)
        {
            // The bar keeps its height but is stretched to the final width less both margins, so
            // it has to be placed after T is settled.
            m_progress.SetWindowPos(NULL, 10, y, T - 20, pr.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
            y += pr.bottom + 10;
        }
        else
            m_progress.ShowWindow(SW_HIDE);
    }
    if (m_button.GetSafeHwnd())
    {
        if (hasButton)
        {
            m_button.SetWindowPos(NULL, (T - bw) / 2, y, bw, bh, SWP_NOZORDER | SWP_SHOWWINDOW);
            m_button.SetWindowText(m_strButton);
        }
        else
            m_button.ShowWindow(SW_HIDE);
    }
    RECT wr, cr;
    GetWindowRect(&wr);
    GetClientRect(&cr);
    // T and H are client sizes. The difference between window and client rectangle is the frame
    // and caption, which SetWindowPos needs included; a window 300 wide with a client width of 290
    // adds 10.
    int cx = T + (wr.right - wr.left - cr.right), cy = H + (wr.bottom - wr.top - cr.bottom);
    if (centre)
    {
        RECT desk;
        ::GetWindowRect(::GetDesktopWindow(), &desk);
        SetWindowPos(NULL, (desk.right - cx) / 2, (desk.bottom - cy) / 2, cx, cy, SWP_NOZORDER);
    }
    else
        SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return hasButton;
}

// A null message, button text or title keeps the previous one, while an empty button text hides
// the button. A period of 0 hides the bar and starts no timer. Does nothing before Create has
// succeeded.
void CODWaitDlg::Show(const char* message, const char* buttonText, UINT progressPeriod,
                      const char* title)
{
    if (m_hWnd == NULL)
        return;
    if (message)
        m_strMessage = message;
    if (buttonText)
        m_strButton = buttonText;
    if (title)
        m_strTitle = title;
    // Reset on each showing, so IsCancelled answers for the current wait only.
    m_bCancelled = FALSE;
    m_nPeriod = progressPeriod;
    // Runs before ShowWindow, so that the window first appears with its final size and place.
    BOOL hasButton = Layout(TRUE);
    SetWindowText(m_strTitle);
    m_imageStatic.GetBkImage().SetPeriod(300);
    m_imageStatic.GetBkImage().Start();
    if (m_nPeriod)
        SetTimer(kWaitTimer, m_nPeriod);
    ShowWindow(SW_SHOW);
    // Sends the pending paint now instead of waiting for the message loop, as the caller may go
    // straight into long work.
    UpdateWindow();
    if (hasButton)
        m_button.SetFocus();
}

// The window is kept, not destroyed, so Show can be called again; the cancelled flag also stays
// readable.
void CODWaitDlg::Hide()
{
    ShowWindow(SW_HIDE);
    KillTimer(kWaitTimer);
}

int CODWaitDlg::SetMode(int mode)
{
    int old = m_nMode;
    m_nMode = mode;
    // From now on ApplyTheme leaves the mode alone.
    m_bOwnMode = TRUE;
    if (m_hWnd)
        Invalidate(TRUE);
    return old;
}

void CODWaitDlg::OnTimer(UINT_PTR id)
{
    if (id == kWaitTimer && m_progress.GetSafeHwnd())
    {
        // The end of the range is tested before stepping. With range 0 to 100, mode 0 at 100 jumps
        // to 0 and then steps to 1; mode 1 at 0 jumps to 100 and then steps to 99. The other modes
        // do not jump but reverse the step and run back.
        int lo = 0, hi = 0;
        m_progress.GetRange(&lo, &hi);
        int p = m_progress.GetPos();
        if (m_nMode == 0)
        {
            if (p >= hi)
                m_progress.SetPos(lo);
        }
        else if (m_nMode == 1)
        {
            if (p <= lo)
                m_progress.SetPos(hi);
        }
        else
        {
            if (p >= hi)
                m_progress.SetStep(-1);
            else if (p <= lo)
                m_progress.SetStep(1);
        }
        m_progress.StepIt();
    }
    CODDialog::OnTimer(id);
}

BOOL CODWaitDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(LOWORD(wParam)) == m_nBtnID)
    {
        // Set before the message is posted, so the flag is already true when the receiver handles
        // it.
        m_bCancelled = TRUE;
        HWND target = NULL;
        // The window given to SetNotifyWnd comes first if it still exists, then the dialog's
        // actual parent or owner, and last the parent passed to Create. The message is posted, not
        // sent, so the receiver runs later from its message loop and cannot hold up Hide.
        if (m_pNotify && ::IsWindow(m_pNotify->GetSafeHwnd()))
            target = m_pNotify->GetSafeHwnd();
        else if (::GetParent(m_hWnd))
            target = ::GetParent(m_hWnd);
        else if (m_pParentWnd)
            target = m_pParentWnd->GetSafeHwnd();
        if (target)
            ::PostMessage(target, WM_OD_WAITDLG_BUTTON, 0, 0);
        Hide();
        // Ends the handling here. The default button id 2 equals IDCANCEL, which the base dialog
        // would otherwise treat as a cancel of its own.
        return TRUE;
    }
    return CODDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Message box

int CODMsgDlg::s_nImageID = 0;
int CODMsgDlg::s_nTextID = 0;
int CODMsgDlg::s_nDialogID = 0;
// Control ids of the four button slots, not return values. In a yes/no box slot 0 still has id 1
// by default but returns IDYES, through m_nResults.
int CODMsgDlg::s_nBtnIDs[4] = {1, 2, 6, 7};
char CODMsgDlg::s_szTexts[TextCount][128];

BEGIN_MESSAGE_MAP(CODMsgDlg, CODDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

void CODMsgDlg::LoadTheme()
{
    s_nImageID = ODGetInt(kMsgSection, "ImageID", s_nImageID);
    s_nTextID = ODGetInt(kMsgSection, "TextID", s_nTextID);
    s_nDialogID = ODGetInt(kMsgSection, "DialogID", s_nDialogID);
    static const char* const btnKeys[4] = {"Btn1ID", "Btn2ID", "Btn3ID", "Btn4ID"};
    for (int i = 0; i < 4; ++i)
        s_nBtnIDs[i] = ODGetInt(kMsgSection, btnKeys[i], s_nBtnIDs[i]);
    // Key names and s_szTexts share the order of the enum in the header; a new entry must go into
    // both at the same position.
    for (int i = 0; i < TextCount; ++i)
        ReadText(kMsgSection, kMsgTextKeys[i], s_szTexts[i]);
}

// Settles buttons, texts and results before any window exists, so that callers can still change
// texts between construction and DoModal.
CODMsgDlg::CODMsgDlg(const char* text, const char* caption, UINT type, int countdown,
                     BOOL scrollText, CWnd* parent)
    : CODDialog(), m_nImageID(s_nImageID), m_nTextID(s_nTextID), m_nDialogID(s_nDialogID),
      m_strCaption(caption ? caption : ""), m_strMessage(text ? text : ""), m_nType(type),
      m_nButtons(1), m_nCountdown(countdown), m_pTemplate(NULL), m_bCentre(TRUE),
      m_nRemaining(countdown), m_bScroll(scrollText)
{
    for (int i = 0; i < 4; ++i)
    {
        m_nBtnIDs[i] = s_nBtnIDs[i];
        // Fallback for slots beyond the standard set: a fourth button that only the skin adds
        // returns its index, 3.
        m_nResults[i] = i;
    }
    for (int i = 0; i < TextCount; ++i)
        lstrcpynA(m_szTexts[i], s_szTexts[i], sizeof(m_szTexts[i]));
    struct Kind
    {
        int count;
        const char* texts[3];
        int results[3];
        int key;
    };
    // Indexed by the low four bits of the type, so the rows must follow the numeric order of MB_OK
    // (0) to MB_RETRYCANCEL (5).
    static const Kind kinds[] = {
        {1, {"确定"}, {IDOK}, TextOk},
        {2, {"确定", "取消"}, {IDOK, IDCANCEL}, TextOkCancel},
        {3, {"放弃", "重试", "忽略"}, {IDABORT, IDRETRY, IDIGNORE}, TextAbortRetryIgnore},
        {3, {"是", "否", "取消"}, {IDYES, IDNO, IDCANCEL}, TextYesNoCancel},
        {2, {"是", "否"}, {IDYES, IDNO}, TextYesNo},
        {2, {"重试", "取消"}, {IDRETRY, IDCANCEL}, TextRetryCancel},
    };
    // MB_YESNO | MB_ICONQUESTION is 0x24: the low digit 4 picks the yes/no row, and OnInitDialog
    // later reads the icon from the 0x20. Values above 5 fall back to the single OK button.
    UINT k = type & 0xF;
    const Kind& kind = k < sizeof(kinds) / sizeof(kinds[0]) ? kinds[k] : kinds[0];
    m_nButtons = kind.count;
    for (int i = 0; i < kind.count; ++i)
    {
        m_strButtons[i] = kind.texts[i];
        m_nResults[i] = kind.results[i];
    }
    // The skin may replace the texts with a comma list, and its length then sets the number of
    // buttons. Results keep their slots: "Save,Skip" for MB_YESNO still returns IDYES and IDNO. If
    // five fields come back, the standard count stays and the first four texts are still taken.
    const char* skinText = m_szTexts[kind.key];
    if (skinText[0])
    {
        char f[5][128];
        int n = ODSplitString(',', skinText, 5, f[0], f[1], f[2], f[3], f[4]);
        if (n >= 1 && n <= 4)
            m_nButtons = n;
        for (int i = 0; i < n && i < 4; ++i)
        {
            f[i][15] = 0; // a button text is at most 15 bytes
            CString t(f[i]);
            t.Trim();
            m_strButtons[i] = t;
        }
    }
    if (m_nDialogID)
    {
        // InitModalIndirect only remembers the pointer and DoModal builds the window from it, so
        // the memory must live as long as this object. The destructor frees it.
        m_pTemplate = ODGetDialogTemplate(m_nDialogID);
        if (m_pTemplate)
            InitModalIndirect(static_cast<LPCDLGTEMPLATE>(m_pTemplate), parent);
    }
}

CODMsgDlg::~CODMsgDlg()
{
    if (m_hWnd)
        DestroyWindow();
    free(m_pTemplate);
}

// Only useful before DoModal, since OnInitDialog copies the texts into the buttons. A null text
// becomes empty, and an index outside 0 to 3 changes nothing and returns an empty string.
CString CODMsgDlg::SetButtonText(int index, const char* text)
{
    if (index < 0 || index > 3)
        return CString();
    CString old = m_strButtons[index];
    m_strButtons[index] = text ? text : "";
    return old;
}

CString CODMsgDlg::GetButtonText(int index) const
{
    return (index >= 0 && index < 4) ? m_strButtons[index] : CString();
}

INT_PTR CODMsgDlg::DoModal()
{
    // Without a template nothing was passed to InitModalIndirect, so the modal loop cannot be
    // started.
    if (m_nDialogID == 0 || m_pTemplate == NULL)
    {
        AfxMessageBox("对话框资源错误", MB_ICONSTOP);
        return -1;
    }
    return CDialog::DoModal();
}

BOOL CODMsgDlg::OnInitDialog()
{
    Bind(m_imageStatic, this, m_nImageID);
    Bind(m_textStatic, this, m_nTextID);
    for (int i = 0; i < 4; ++i)
        Bind(m_buttons[i], this, m_nBtnIDs[i]);
    CODDialog::OnInitDialog();
    int total = 0, tallest = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (m_buttons[i].GetSafeHwnd() == NULL)
            continue;
        if (i < m_nButtons)
        {
            m_buttons[i].SetWindowText(m_strButtons[i]);
            RECT r;
            m_buttons[i].GetClientRect(&r);
            // Each button counts with a gap of 10, the last one too, so total is the row's width
            // plus one gap.
            total += r.right + 10;
            if (r.bottom > tallest)
                tallest = r.bottom;
        }
        else
        {
            // Disabled as well as hidden, so that a surplus button takes no mouse or keyboard
            // input.
            m_buttons[i].ShowWindow(SW_HIDE);
            m_buttons[i].EnableWindow(FALSE);
        }
    }
    // The MB_DEFBUTTON flags are 0, 0x100, 0x200 and 0x300, which the shift turns into slots 0 to
    // 3.
    int def = (m_nType & 0x300) >> 8;
    if (m_buttons[def].GetSafeHwnd())
        m_buttons[def].SetFocus();
    // A type without an icon flag also ends up with the warning picture.
    int icon = IconWarning;
    switch (m_nType & 0xF0)
    {
    case MB_ICONINFORMATION: icon = IconInformation; break;
    case MB_ICONQUESTION: icon = IconQuestion; break;
    case MB_ICONSTOP: icon = IconStop; break;
    default: break;
    }
    if (m_imageStatic.GetSafeHwnd())
    {
        m_imageStatic.SetBkImage(m_szTexts[icon]);
        m_imageStatic.SetBkMode(1);
    }
    if (m_nType & MB_SETFOREGROUND)
        ::SetForegroundWindow(m_hWnd);
    if (m_strCaption.IsEmpty() && AfxGetApp())
        m_strCaption = AfxGetApp()->m_pszAppName;
    if (m_nCountdown >= 1)
    {
        CString t;
        // The title carries the seconds left in front of the caption, for example "10 Setup"; a
        // countdown of 0 or less starts no timer.
        t.Format("%d %s", m_nRemaining, static_cast<LPCSTR>(m_strCaption));
        SetWindowText(t);
        SetTimer(kMsgTimer, 1000);
    }
    else
        SetWindowText(m_strCaption);
    SIZE s1, s2;
    PrepareStatics(m_imageStatic, m_textStatic, m_strMessage, &s1, &s2);
    int hi = s1.cy > s2.cy ? s1.cy : s2.cy;
    // Example: two 80x24 buttons, a 32x32 picture and a 150x16 message. total is 180, height 24 +
    // 32 + 30 = 86, and width the larger of 180 and 202, plus 10, so 212.
    int height = tallest + hi + 30;
    int width = (total > s1.cx + s2.cx + 20 ? total : s1.cx + s2.cx + 20) + 10;
    CClientDC dc(this);
    int minCaption = GetMinCaptionWidth(&dc);
    if (width < minCaption)
        width = minCaption;
    if (m_imageStatic.GetSafeHwnd())
        m_imageStatic.SetWindowPos(NULL, 10, 10, s1.cx, s1.cy, SWP_NOZORDER);
    int ty = 10;
    if (m_bCentre && s1.cy > s2.cy)
        ty += (s1.cy - s2.cy) / 2;
    if (m_textStatic.GetSafeHwnd())
        m_textStatic.SetWindowPos(NULL, 20 + s1.cx, ty, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    int top = 20 + hi;
    // The row is laid out from its right edge leftwards, last button first. With total 180 and
    // width 212 the edge is 196: the second button covers 116 to 196 and the first 26 to 106.
    // Slots without a control take no room.
    int right = m_bCentre ? (total + width) / 2 : width - 10;
    for (int i = m_nButtons - 1; i >= 0; --i)
    {
        if (!m_buttons[i].GetSafeHwnd())
            continue;
        RECT r;
        m_buttons[i].GetClientRect(&r);
        m_buttons[i].SetWindowPos(NULL, right - r.right, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        right -= r.right + 10;
    }
    RECT wr, cr;
    GetWindowRect(&wr);
    GetClientRect(&cr);
    SetWindowPos(NULL, 0, 0, width + (wr.right - wr.left - cr.right),
                 height + (wr.bottom - wr.top - cr.bottom), SWP_NOMOVE | SWP_NOZORDER);
    m_imageStatic.GetBkImage().SetPeriod(300);
    m_imageStatic.GetBkImage().Start();
    if (m_bScroll)
        m_textStatic.GetTxtMov().SetRunning(TRUE);
    CWnd* main = AfxGetMainWnd();
    // Comes after the resize, because centring uses the window's current size.
    CenterWindow(main && main->GetSafeHwnd() ? main : NULL);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // first control.
    return FALSE;
}

void CODMsgDlg::OnTimer(UINT_PTR id)
{
    if (id == kMsgTimer)
    {
        --m_nRemaining;
        // EndDialog only marks the modal loop for ending, so the window is still valid for the
        // title update below. A countdown of 3 shows 3, 2 and 1 and closes on the third tick with
        // -1.
        if (m_nRemaining <= 0)
            EndDialog(-1);
        CString t;
        t.Format("%d %s", m_nRemaining, static_cast<LPCSTR>(m_strCaption));
        SetWindowText(t);
        // Has the frame and caption drawn again, so that the new number shows.
        SendMessage(WM_NCPAINT, 0, 0);
    }
    CODDialog::OnTimer(id);
}

BOOL CODMsgDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    // Only the slots in use are compared. The id merely finds the slot, and the slot's result ends
    // the dialog; other commands go on to the base class.
    for (int i = 0; i < m_nButtons; ++i)
        if (id == m_nBtnIDs[i])
        {
            EndDialog(m_nResults[i]);
            return TRUE;
        }
    return CODDialog::OnCommand(wParam, lParam);
}

// Gives IDCANCEL even when the box has no cancel button.
void CODMsgDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

int ODMessageBox(const char* text, const char* caption, UINT type, int countdownSeconds,
                 BOOL scrollText, CWnd* parent)
{
    // The dialog lives on the stack, so its window and template are released before the result
    // reaches the caller.
    CODMsgDlg dlg(text, caption, type, countdownSeconds, scrollText, parent);
    return static_cast<int>(dlg.DoModal());
}
