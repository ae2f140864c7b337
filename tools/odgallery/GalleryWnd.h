// The owner-draw control gallery: one window that hosts every owner-draw control built so far
// under the generated skin, for people to look at and for the tests to probe.
#pragma once
#include "afxwin.h"

#include "odctrl/ODDialog.h"
#include "odctrl/ODEdit.h"
#include "odctrl/ODWaitDlg.h"
#include "odctrl/ODProgressCtrl.h"
#include "odctrl/ODScrollBarCtrl.h"
#include "odctrl/ODScrollCtrl.h"
#include "odctrl/SBContainerWnd.h"
#include "odctrl/list/ODListCtrl.h"
#include "GalleryListPage.h"
#include "GalleryPage3.h"

// A large numbered surface scrolled by the container's bars.
class CGalleryCanvas : public CODScrollCtrl
{
public:
    CGalleryCanvas();
    void OnDraw(CDC* dc) override;
    const char* GetWindowClassName() const override { return "ODGalleryCanvas"; }
    enum
    {
        kWidth = 1200,
        kHeight = 900,
        kCell = 50
    };
    // The colour of the cell that holds surface point (x, y).
    static COLORREF CellColor(int x, int y);
};

class CGalleryWnd : public CWnd
{
public:
    enum
    {
        IdHorzBar = 101,
        IdVertBar = 102,
        IdContainer = 103,
        IdCanvas = 104,
        IdProgress = 200, // 12 bars: mode * 3 + column
        IdEdit = 300,     // normal, password, read-only, disabled
        IdSkin0 = 400,
        IdSkin1 = 401,
        IdWait = 402,
        IdMessage = 403,
        IdDialog = 500,
        IdListBox = 600,
        IdList = 601
    };
    enum
    {
        kProgressModes = 4,
        kProgressColumns = 3
    };

    CGalleryWnd();
    ~CGalleryWnd() override;

    // Folder of the skins (ends with a backslash) and the skin to start with.
    BOOL CreateGallery(const char* skinFolder, int skin);
    // Releases and initialises the library with another skin, then re-skins the windows.
    BOOL SwitchSkin(int skin);
    int GetSkin() const { return m_nSkin; }
    CString SkinPath(int skin) const;

    CODScrollBarCtrl m_horz;
    CODScrollBarCtrl m_vert;
    CSBContainerWnd m_container;
    CGalleryCanvas m_canvas;
    CODProgressCtrl m_progress[kProgressModes * kProgressColumns];
    CODEdit m_edits[4];
    CButton m_skinButtons[2];
    CButton m_dialogButtons[2];
    // A skinned dialog with its caption buttons, inside the gallery.
    CODDialog m_dialog;
    CODWaitDlg m_wait;
    // A list of 10,000 rows in a container with the skinned bars, below the other controls.
    CSBContainerWnd m_listBox;
    CImageList m_listPictures; // shown by the list's header, so it lives as long as the list
    CODListCtrl m_list;
    // Buttons, lists, combos, tooltips, tabs, spins, menus, statics (below the first page).
    CGalleryPage3 m_page3;
    // The list-control combos, the field chooser and a combo cell editor (right column).
    CGalleryListPage m_listPage;
    int m_nLastMessageResult = 0;
    int m_nWaitCancels = 0;

    // The scroll notifications the standalone bars sent (code, position), for the tests.
    struct ScrollNote
    {
        int bar;
        int code;
        int pos;
    };
    std::vector<ScrollNote> m_notes;

protected:
    void LayoutControls();
    BOOL CreateListSection();
    void HandleScroll(CODScrollBarCtrl& bar, int which, UINT code, UINT pos);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnDestroy();
    LRESULT OnWaitButton(WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    CString m_strFolder;
    int m_nSkin;
    HFONT m_hFont;
};
