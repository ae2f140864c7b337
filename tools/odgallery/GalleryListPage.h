// The gallery's list page (right of the other controls): the two list-control combo boxes,
// a list whose hidden columns wait in a field chooser beside it, and a column edited with a
// combo box in place.
#pragma once
#include "afxwin.h"

#include "odctrl/ODComboList.h"
#include "odctrl/list/ODFieldChooser.h"
#include "odctrl/list/ODListCtrl.h"

class CGalleryListPage : public CWnd
{
public:
    enum
    {
        IdComboList = 900, // 900 drop-down, 901 drop-list
        IdList = 910,
        IdChooser = 911,
    };
    enum
    {
        kWidth = 380,
        kHeight = 470,
        kRoomColumn = 2
    };
    CGalleryListPage();
    ~CGalleryListPage() override;
    BOOL CreatePage(CWnd* parent, int x, int y);

    CODComboList m_combos[2];
    CODListCtrl m_list;
    CODFieldChooserList m_chooser;
    // Combo notification codes, for the tests.
    std::vector<int> m_codes;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    HFONT m_hFont;
};
