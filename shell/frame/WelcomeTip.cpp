#include "shell/frame/WelcomeTip.h"

#include "table/FrameServices.h"

BEGIN_MESSAGE_MAP(CPPToolTip, CODTooltip)
ON_BN_CLICKED(WELCOME_TIP_CHECKBOX_ID, OnTipCheckBox)
ON_WM_TIMER()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
END_MESSAGE_MAP()

CPPToolTip::CPPToolTip() : m_bCheckBox(FALSE)
{
}

CPPToolTip::~CPPToolTip()
{
}

BOOL CPPToolTip::AddTipCheckBox(CBitmap* unchecked, CBitmap* checked, BOOL isChecked)
{
    if (!m_hWnd || m_bCheckBox)
        return FALSE;
    if (!m_checkBox.Create("", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(13, 108, 26, 121), this,
                           WELCOME_TIP_CHECKBOX_ID))
        return FALSE;
    m_checkBox.SetBitmaps(unchecked, checked);
    m_checkBox.SetCheck(isChecked);
    m_bCheckBox = TRUE;
    return TRUE;
}

BOOL CPPToolTip::IsTipCheckBoxChecked() const
{
    return m_bCheckBox && m_checkBox.GetCheck();
}

void CPPToolTip::SetMargins(int cx, int cy)
{
    SetSize(2, cx);
    SetSize(3, cy);
}

void CPPToolTip::ShowText(POINT clientPoint, const char* markup)
{
    // The tip stays until its owner hides it (or the box hides it).
    SetBehaviour(ODTT_BEHAVIOUR_NO_AUTOPOP);
    ShowHelpTooltip(clientPoint, markup ? markup : "");
}

void CPPToolTip::OnTipCheckBox()
{
    SetTimer(WELCOME_TIP_TIMER_HIDE, 1000, NULL);
    if (IFrameServices* frame = GetFrameServices())
        if (AppSettings* settings = frame->GetSettings())
            settings->ShowHelpTip = 0;
}

void CPPToolTip::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == WELCOME_TIP_TIMER_HIDE)
    {
        KillTimer(WELCOME_TIP_TIMER_HIDE);
        Pop();
        return;
    }
    CODTooltip::OnTimer(nIDEvent);
}

LRESULT CPPToolTip::OnPrintClient(WPARAM wParam, LPARAM)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (dc == NULL || !IsWindowVisible())
        return 0;
    // As the paint handler draws it.
    RECT r;
    GetClientRect(&r);
    --r.right;
    --r.bottom;
    DrawTip(CDC::FromHandle(dc), r);
    return 0;
}

CString BuildWelcomeTipMarkup(const char* title, const char* gameName, const char* address,
                              const char* linkText)
{
    CString markup;
    markup.Format("<center><h2>%s</h2><br><hr color=blue></center><br=2>", title ? title : "");
    CString welcome;
    welcome.Format("  欢迎您进入“%s”游戏，了解游戏规则请点击：", gameName ? gameName : "");
    markup += welcome;
    markup += "<br=2><span class=cpp-comment>  <a href=\"";
    markup += address ? address : "";
    markup += "\">";
    markup += linkText ? linkText : "";
    markup += "</a><br=2>\t下次不再显示此提示</span>";
    return markup;
}
