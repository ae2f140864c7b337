// CPPToolTip: the welcome tip's window, a balloon tip of the owner-draw kit with the tip's
// own check box ("do not show this tip again", control id 10001). Ticking the box turns the
// settings' ShowHelpTip off and hides the tip a second later. GUI thread only.
//
// The kit speaks an HTML-like mark-up: <center>, <h2>, <br> and <br=N>, <hr color=C>,
// <span class=...>, <a href="address"> and tabs. ShowText turns it into the owner-draw tip's
// own mark-up; the link is drawn underlined in the tip's link colour, shows the hand cursor
// and is opened, on a click, through the program's link gate.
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

    // Presses on the tip itself and on its check box do not put it away before they are
    // handled: the box's click hides it a second later, a click on the tip below.
    BOOL PreTranslateMessage(MSG* pMsg) override;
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
    // The address of the tip shown (empty when it has no link) and, after the tip has painted,
    // the link's rectangle in the tip's client area (empty when not drawn).
    const CString& GetLinkAddress() const { return m_link; }
    RECT GetLinkRect() const;

protected:
    afx_msg void OnTipCheckBox();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    // The focus going to the tip's own check box does not put the tip away.
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    // The tip as it shows, drawn into the DC given: what its check box stands on.
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CDrawButton m_checkBox;
    BOOL m_bCheckBox;
    CString m_link;
};

// The kit's mark-up in the owner-draw tip's language; the first link's address goes to link.
CString TranslateKitMarkup(const char* markup, CString* link);

// The welcome tip's mark-up for a title, a game name, a rules-page address and a link text.
CString BuildWelcomeTipMarkup(const char* title, const char* gameName, const char* address,
                              const char* linkText);
