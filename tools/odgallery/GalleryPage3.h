// The gallery's second page: buttons, list boxes, combo boxes, tooltips, tabs, spin buttons,
// popup menus, statics and moving text, each under the current skin.
#pragma once
#include "afxwin.h"

#include "odctrl/ODButton.h"
#include "odctrl/ODComboBox.h"
#include "odctrl/ODListBox.h"
#include "odctrl/ODMenuWnd.h"
#include "odctrl/ODSpinButton.h"
#include "odctrl/ODStatic.h"
#include "odctrl/ODTabCtrl.h"
#include "odctrl/ODTooltip.h"
#include "odctrl/SBContainerWnd.h"
#include "core/image/HMMemImageList.h"

// An owner-drawn list: a colour swatch and the colour's name per item.
class CSwatchList : public CODListBox
{
public:
    void MeasureItem(MEASUREITEMSTRUCT* mis) override { mis->itemHeight = 20; }
    void DrawItem(DRAWITEMSTRUCT* dis) override;
    static COLORREF SwatchColor(int index);
};

// A tab control that draws its tabs with the skin's five tab colours.
class CGalleryTab : public CODTabCtrl
{
public:
    CGalleryTab() : CODTabCtrl(1) {}
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void DrawItemBorder(LPDRAWITEMSTRUCT dis) override;
    void DrawMainBorder(LPDRAWITEMSTRUCT dis) override;
};

class CGalleryPage3 : public CWnd
{
public:
    enum
    {
        IdPush = 600,  // 600 skinned, 601 flat colour, 602 disabled
        IdCheck = 610, // two check boxes
        IdRadio = 620, // three radio buttons
        IdList = 630,
        IdSwatch = 631,
        IdCombo = 640, // 640 drop-down, 641 drop-list
        IdListBox1 = 650,
        IdListBox2 = 651,
        IdStatic = 660, // 660 links, 661 moving text, 662 image background
        IdTab = 670,
        IdSpin = 680,
        IdBuddy = 681,
        IdMenuButton = 690,
        IdDropButton = 691, // a button with its own drop-down menu
        IdTipBitmap = 692,  // 692 a tip on a picture copied as it is, 693 on a picture pattern
        IdMenuFirst = 700,  // commands of the popup menu: 700-709 top level, 710-719 sub-menu
    };
    enum
    {
        kWidth = 840,
        kHeight = 300
    };
    CGalleryPage3();
    ~CGalleryPage3() override;
    BOOL CreatePage(CWnd* parent, int x, int y);
    // Hands the transparent buttons the page's background (also after a skin switch).
    void CaptureBackgrounds();
    static const COLORREF kBackground = RGB(244, 242, 236);

    CODButton m_push[3];
    CODButton m_check[2];
    CODButton m_radio[3];
    CSBContainerWnd m_listBox[2];
    CODListBox m_list;
    CSwatchList m_swatch;
    CODComboBox m_combo[2];
    CODStatic m_static[3];
    CGalleryTab m_tab;
    CODSpinButton m_spin;
    CWnd m_buddy;
    CODButton m_menuButton;
    CODMenuWnd m_menu;
    // Pictures that menu items show by index (made on first use).
    CHMMemImageList m_menuImages;
    // Builds the popup menu (with a sub-menu) and shows it under the menu button.
    void OpenMenu();
    // A button with a drop-down menu of its own: the library leaves filling a button's menu to
    // an extension such as this.
    class CDropButton : public CODButton
    {
    public:
        void FillMenu(HMENU bar, HWND commandWnd)
        {
            m_hMenu = bar;
            m_hMenuTarget = commandWnd;
        }
    };
    CDropButton m_dropButton;
    // A tooltip of the page's own, for showing tips with every background effect; its two
    // tools show tips on a picture (copied as it is, and as a pattern).
    CODTooltip m_tip;
    CODStatic m_tipTarget[2];
    HBITMAP m_tipBitmap[2];
    // Commands and combo notifications received (id, code), for the tests.
    struct Note
    {
        int id;
        int code;
    };
    std::vector<Note> m_notes;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    DECLARE_MESSAGE_MAP()
    HBITMAP MakeTipPicture(int kind);
    HFONT m_hFont;
};

// Four 16 x 16 pictures side by side (disc, square, diamond, ring) on magenta, for the image
// lists of the gallery's menu and list header; the caller deletes the bitmap.
HBITMAP GalleryMakePictures();
