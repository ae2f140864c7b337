// CHelpWnd: the table's rules help: a skinned popup holding the system's web browser control
// with the local help pages beside the program (one page per game kind, an anchor per scoring
// item), a close button and a link to the platform's pages.
//
// Every navigation goes through a seam (tests record it); pages that lead to outside addresses
// are not followed in the window but opened through OpenUrl. GUI thread only.
#pragma once

#include "afxwin.h"
#include "windows/skin/HyperLinkStatic.h"
#include "windows/skin/SkinButton.h"

class CGameTheme;

const UINT ID_HELP_CLOSE = 137;

// Receives every help-page address before the browser; TRUE: handled (the browser is not
// asked). NULL: the browser only.
typedef BOOL (*HelpNavigateHook)(const char* address);
HelpNavigateHook SetHelpNavigateHook(HelpNavigateHook hook);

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
    CWnd& BrowserWindow() { return m_browser; }

    void OnControlEvent(CWnd* pControl, UINT nID, DISPID dispid, DISPPARAMS* pParams) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The theme's link point: the footer's label is drawn there, and the link stands after it.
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
    CHyperLinkStatic m_link;
    RECT m_rcLink;
    CString m_linkOverride;
    int m_nPage;
};
