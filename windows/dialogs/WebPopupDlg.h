// CWebPopupDlg (template 29663): the pop-up that shows the page of a server notice over the
// table, in a picture frame of ten bitmaps of the resource module (corners, edges, client
// background and a close button) with its title. The page is shown by the system's web
// browser control through a small host seam (IWebBrowserHost); when the control cannot be
// created the failure is logged and no page is shown. Every address passes OpenUrl's check
// (http and https only); a refused one is logged and not shown. GUI thread.
#pragma once

#include <string>

#include "afxwin.h"
#include "net/HMSocket.h"
#include "windows/dialogs/PopupFrameDlg.h"

// The browser inside the pop-up.
class IWebBrowserHost
{
public:
    virtual ~IWebBrowserHost() {}
    // Creates the control as a visible child of parent with that id; FALSE when it cannot be.
    virtual BOOL Create(HWND parent, const RECT& rect, UINT id) = 0;
    virtual void Move(const RECT& rect) = 0;
    virtual BOOL Navigate(const char* address) = 0;
    virtual void Destroy() = 0;
};
// Makes the browser host of a new pop-up window (NULL: no browser on this system). The
// default makes the system's web browser control (WebBrowserHost.h).
typedef IWebBrowserHost* (*WebBrowserFactory)();
WebBrowserFactory SetWebBrowserFactory(WebBrowserFactory factory);

const int WEBPOPUP_FRAME_BITMAPS = POPUP_FRAME_BITMAPS;
const UINT WEBPOPUP_BROWSER_ID = 101;

class CWebPopupDlg : public CPopupFrameDlg, public IWebNotice
{
public:
    explicit CWebPopupDlg(CWnd* parent = NULL);
    ~CWebPopupDlg() override;

    // IWebNotice: a new window of width x height (kept within the screen), its title and page.
    BOOL Open(int width, int height) override;
    void SetTitle(LPCSTR title) override;
    BOOL Navigate(LPCSTR address) override;

    void SetSize(int width, int height);
    const char* GetURL() const { return m_url.c_str(); }
    const char* GetTitle() const { return m_title.c_str(); }
    BOOL HasBrowser() const { return m_pBrowser != NULL; }
    // The frame, then the title in its bold font.
    void DrawFrame(HDC dc) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL DestroyWindow() override;
    // The window region of a window of that size: the rectangle with each corner cut to its
    // picture's shape; NULL without the corner pictures.
    HRGN MakeRegion(int width, int height) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DestroyBrowser();
    void UpdateRegion();

    std::string m_url;
    std::string m_title;
    IWebBrowserHost* m_pBrowser;
    HFONT m_hTitleFont;
    CWnd* m_pOwner;
    int m_nWidth, m_nHeight;
};

// Installs the pop-up as what the network layer's notices with a web address open.
void InstallWebNoticeFactory();
