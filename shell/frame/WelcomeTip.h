// CPPToolTip: the welcome tip's window, a balloon tip of the owner-draw kit with the tip's
// own check box ("do not show this tip again", control id 10001). Ticking the box turns the
// settings' ShowHelpTip off and hides the tip a second later. GUI thread only.
#pragma once

#include "odctrl/ODTooltip.h"
#include "windows/skin/DrawButton.h"

const UINT WELCOME_TIP_CHECKBOX_ID = 10001;
const UINT_PTR WELCOME_TIP_TIMER_HIDE = 261;

class CPPToolTip : public CODTooltip
{
public:
    CPPToolTip();
    ~CPPToolTip() override;

    // Creates the check box on the tip window (unticked and ticked pictures, its state).
    BOOL AddTipCheckBox(CBitmap* unchecked, CBitmap* checked, BOOL isChecked);
    BOOL IsTipCheckBoxChecked() const;
    BOOL HasTipCheckBox() const { return m_bCheckBox; }
    void SetMargins(int cx, int cy);
    // Shows a mark-up text at once at a point of the parent's client area, with no tool.
    void ShowText(POINT clientPoint, const char* markup);
    void HideTip() { Pop(); }
    BOOL IsTipShown() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    CDrawButton& GetCheckBox() { return m_checkBox; }

protected:
    afx_msg void OnTipCheckBox();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    // The tip as it shows, drawn into the DC given: what its check box stands on.
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CDrawButton m_checkBox;
    BOOL m_bCheckBox;
};

// The welcome tip's mark-up for a title, a game name, a rules-page address and a link text.
CString BuildWelcomeTipMarkup(const char* title, const char* gameName, const char* address,
                              const char* linkText);
