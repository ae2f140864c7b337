// CHelpWnd: the table's rules help: a skinned popup holding the system's web browser control
// with the local help pages beside the program (one page per game kind, an anchor per scoring
// item), a close button and a link to the platform's pages.
//
// Where the browser control cannot be created (no browser engine), or where it has not
// finished loading the page HELP_LOAD_WAIT_MS after it was asked (a control without an engine
// behind it, as under Wine here, stays a blank white page), the window shows in the
// browser's place a notice that says so and a link that opens the page in the player's own
// browser; a page that completes later takes its place back. Every navigation goes through a
// seam (tests record it), and so does opening the page elsewhere; pages that lead to outside
// addresses are not followed in the window but opened through OpenUrl. When no browser can
// open the footer's link or the page elsewhere, the notice says so in the browser's place,
// with the address to type elsewhere. GUI thread only.
#pragma once

#include "afxwin.h"
#include "windows/skin/HyperLinkStatic.h"
#include "windows/skin/SkinButton.h"

class CGameTheme;

const UINT ID_HELP_CLOSE = 137;
const UINT ID_HELP_OPEN_ELSEWHERE = 2; // the notice's link
// How long the browser has to finish a page before the notice takes its place.
const UINT HELP_LOAD_WAIT_MS = 5000;
const UINT_PTR HELP_TIMER_LOAD = 1;

// Receives every help-page address before the browser; TRUE: handled (the browser is not
// asked). NULL: the browser only.
typedef BOOL (*HelpNavigateHook)(const char* address);
HelpNavigateHook SetHelpNavigateHook(HelpNavigateHook hook);
// Opens a help page (a file of the help folder, as a path) in the player's own browser;
// TRUE when it was opened. NULL: the shell's "open".
typedef BOOL (*HelpPageOpener)(HWND owner, const char* path);
HelpPageOpener SetHelpPageOpener(HelpPageOpener opener);

class CHelpWnd : public CWnd, public CControlEventTarget
{
public:
    CHelpWnd(CWnd* owner, int gameKind);
    ~CHelpWnd() override;

    BOOL CreateWnd(); // hidden popup "HelpWnd" (CS_SAVEBITS class)
    void ShowPage(int fanIndex);
    void ApplyTheme(CGameTheme* theme);
    void SetLinkText(const char* text) { m_linkOverride = text ? text : ""; }

    // The page address for a game kind and fan index (-1: no anchor).
    static CString PageAddress(int gameKind, int fanIndex);
    // Whether an address the browser is about to open is a page of the program's help
    // folder (a path or a file address, anchors allowed); everything else is not the window's.
    static BOOL IsOwnHelpPage(const char* address);
    // The browser's class (tests name one that cannot be created); NULL: the system's.
    static void SetBrowserClass(const CLSID* clsid);

    // ---- read by tests ----
    int GetPageIndex() const { return m_nPage; }
    BOOL HasBrowser() const { return m_browser.GetControlSite() != NULL; }
    CWnd& BrowserWindow() { return m_browser.GetSafeHwnd() ? m_browser : m_noBrowser; }
    // The notice shown in the browser's place, and its link.
    BOOL IsNoticeShown() const;
    CWnd& NoticeWindow() { return m_noBrowser; }
    CWnd& NoticeLink() { return m_openElsewhere; }

    void OnControlEvent(CWnd* pControl, UINT nID, DISPID dispid, DISPPARAMS* pParams) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnOpenElsewhere();
    // The link gate found no browser for one of this window's links.
    afx_msg LRESULT OnUrlOpenFailed(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The notice (with its text) in the browser's place, or the browser again; withLink: the
    // link that opens the page elsewhere shows under it.
    void ShowNotice(const char* text, BOOL withLink = TRUE);
    void HideNotice();
    // Makes the notice and its link (hidden) over the browser's rectangle.
    void CreateNotice(const RECT& browser);
    // Where the footer's label is drawn: the theme's link point.
    POINT LabelPoint() const;
    void Render();
    HBITMAP Background() const;
    SIZE WindowSize() const;

    CWnd* m_pOwner;
    CDC m_memDC;
    CBitmap m_bmp;
    HGDIOBJ m_hOldBmp; // the memory DC's first bitmap (a handle: SelectObject's wrapper is a temporary)
    CSkinButton m_btnClose;
    CWnd m_browser;
    CStatic m_noBrowser;     // the notice
    CStatic m_openElsewhere; // its link: the page in the player's own browser
    CFont m_linkFont;        // underlined
    CBrush m_paper;          // the notice's page
    CString m_address;       // the page last asked for
    BOOL m_bLoading;         // asked, not yet complete
    CHyperLinkStatic m_link;
    RECT m_rcLink;
    RECT m_rcBrowser; // the browser's place (client coordinates)
    CString m_linkOverride;
    int m_nPage;
};
