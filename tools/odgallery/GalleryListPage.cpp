/*
 * Fills a child window with two combo boxes, a list of forty rows and the field chooser for its
 * columns. CreatePage leads to OnCreate, which makes the font first, because the list, the chooser
 * and later the cell editor are given it. After that the page works by messages: OnCommand records
 * what the combo boxes report, and OnNotify answers the list's request for an editor in the room
 * column. The font belongs to the page and is deleted after its window.
 */
#include "GalleryListPage.h"

#include <stdio.h>

#include "odctrl/list/ODInplaceCombo.h"

namespace
{
// OnCreate writes these strings into the room column and OnNotify offers the same ones, so a
// cell's text finds its entry in the editor. The row fill cycles with i % 4, which has to follow
// the length of this table.
const char* const kRooms[] = {"新手场 一号桌", "高手场 三号桌", "比赛场 决赛桌", "休闲场 八号桌"};
} // namespace

BEGIN_MESSAGE_MAP(CGalleryListPage, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGalleryListPage::CGalleryListPage() : m_hFont(NULL)
{
}

CGalleryListPage::~CGalleryListPage()
{
    // Destroying the window here, while the control members still exist, keeps the teardown
    // messages from reaching members that are already destructed. The font goes afterwards, when
    // no control can draw with it.
    if (m_hWnd)
        DestroyWindow();
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

BOOL CGalleryListPage::CreatePage(CWnd* parent, int x, int y)
{
    // The page's own child id, 899, lies just below IdComboList, so it cannot be mistaken for one
    // of its controls.
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW)), "",
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, kWidth, kHeight,
                    parent->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(899)));
}

BOOL CGalleryListPage::OnEraseBkgnd(CDC* pDC)
{
    RECT c;
    GetClientRect(&c);
    pDC->FillSolidRect(&c, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

int CGalleryListPage::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    LOGFONT lf = {};
    // A negative height asks for characters 12 pixels high; a positive one would include the
    // internal leading.
    lf.lfHeight = -12;
    lf.lfCharSet = GB2312_CHARSET;
    lstrcpyA(lf.lfFaceName, "宋体");
    m_hFont = ::CreateFontIndirectA(&lf);
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), 0);

    // The two combo boxes with a list-control drop-down.
    static const char* const kNames[] = {"张三", "李四", "王五", "赵六", "钱七",  "孙八",
                                         "周九", "吴十", "郑一", "冯二", "apple", "Zed"};
    for (int i = 0; i < 2; ++i)
    {
        // The step of 190 puts the boxes at 10..180 and 200..370, each 170 wide with a gap of 20.
        RECT r = {10 + i * 190, 10, 180 + i * 190, 32};
        if (!m_combos[i].Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP |
                                    (i ? CBS_DROPDOWNLIST : CBS_DROPDOWN),
                                r, this, IdComboList + i))
            return -1;
        m_combos[i].SetDroppedHeight(160);
        for (const char* name : kNames)
            m_combos[i].AddString(name);
        m_combos[i].SetCurSel(i ? 5 : 2);
    }

    // A list of five columns, two of them hidden in the chooser below it; the room column is
    // edited with a combo box.
    RECT lr = {10, 50, 370, 300};
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ODLVS_HGRID | ODLVS_CELLFOCUS |
                           ODLVS_SHOWSELALWAYS | ODLVS_DRAGOUTHIDES,
                       lr, this, IdList))
        return -1;
    m_list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
    m_list.SetOption(5, reinterpret_cast<UINT_PTR>("按%s排序"));
    static const char* const kTitles[] = {"玩家", "积分", "房间", "在线", "等级"};
    static const int kWidths[] = {80, 70, 120, 60, 60};
    for (int c = 0; c < 5; ++c)
    {
        ODLVCOLUMN col = {HDF_STRING | ODLVCF_SORTHINT, kWidths[c], 40, 0, -1, kTitles[c]};
        m_list.InsertColumn(c, &col);
        // Columns 3 and 4 are inserted but not passed to ShowColumn, which leaves them for the
        // chooser.
        if (c < 3)
            m_list.ShowColumn(c, c);
    }
    for (int i = 0; i < 40; ++i)
    {
        m_list.InsertItem(kNames[i % 12]);
        char text[16];
        // The scores are deliberately out of row order: row 7 gets 2653, row 8 gets 3032 % 3000 =
        // 32. With at most four digits they fit the buffer.
        sprintf(text, "%d", (i * 379) % 3000);
        m_list.SetItemText(i, 1, text);
        m_list.SetItemText(i, kRoomColumn, kRooms[i % 4]);
        m_list.SetItemText(i, 3, i % 3 ? "是" : "否");
        sprintf(text, "%d级", i % 9 + 1);
        m_list.SetItemText(i, 4, text);
    }
    if (CODListHeaderCtrl* header = m_list.GetHeaderCtrl())
        header->SetProperty(6, 1);

    RECT cr = {10, 310, 370, 460};
    if (!m_chooser.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED |
                              LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                          cr, this, IdChooser))
        return -1;
    m_chooser.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
    m_list.SetFieldChooser(&m_chooser);
    m_chooser.Refresh();
    m_list.SelectItem(1, FALSE);
    return 0;
}

BOOL CGalleryListPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    // A nonzero lParam marks a control's notification; menu and accelerator commands carry zero.
    // Both boxes share one vector, so a code does not tell which box sent it.
    if (lParam && (id == IdComboList || id == IdComboList + 1))
        m_codes.push_back(HIWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
}

// The room column is edited with a combo box of the rooms.
BOOL CGalleryListPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    ODLVEDITNOTIFY* e = reinterpret_cast<ODLVEDITNOTIFY*>(lParam);
    // The order of the tests matters: column lies beyond the common header, so it is read only
    // once sender and code show that the structure is an edit notification.
    if (e->hdr.hwndFrom == m_list.GetSafeHwnd() &&
        static_cast<int>(e->hdr.code) == ODLVN_BEGINEDIT && e->column == kRoomColumn)
    {
        CODInplaceCombo* combo = new CODInplaceCombo(e->row, e->column);
        RECT r = e->rect;
        // For a drop-down combo box the height given at creation includes the opened list, so this
        // adds room for the list and not to the cell.
        r.bottom += 100;
        if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, r, &m_list, 0))
        {
            // The failed creation deleted the combo (it deletes itself).
            *pResult = 1; // no editor: the edit is refused
            return TRUE;
        }
        combo->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
        for (const char* room : kRooms)
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(room));
        // Searching from -1 starts at the first entry. Without a text the combo box opens with
        // nothing selected.
        if (e->text)
            combo->SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(e->text));
        // The result is 1 on failure as well; what tells the list that there is an editor is this
        // handle.
        e->editor = combo->GetSafeHwnd();
        *pResult = 1;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}
