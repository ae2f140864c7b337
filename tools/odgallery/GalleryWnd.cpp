/*
 * Builds one window that holds the owner-draw controls side by side and re-skins them while they
 * are alive. CreateGallery loads a skin into the control library before the window exists, because
 * OnCreate fetches skin images while it builds the children. Each scroll container is created
 * before the child it is given. Messages from the two standalone bars end in HandleScroll, which
 * records them and moves the bar, and button clicks end in OnCommand. SwitchSkin reloads the
 * library and broadcasts the change. OnPaint places its labels with the constants that place the
 * controls, so the two must change together.
 */
#include "GalleryWnd.h"

#include <stdio.h>
#include <stdlib.h>

#include "odctrl/ODCtrl.h"
#include "odctrl/ODWndHelpers.h"

namespace
{
// An in-memory dialog template without controls.
std::vector<WORD> DialogTemplate(DWORD style, short cx, short cy, const wchar_t* title)
{
    // DLGTEMPLATE is 18 bytes, so the vector starts with 9 zeroed words and the variable part
    // follows from word 9 on. The item count stays 0, which is what makes the dialog empty. The
    // header is written through d before the first push_back, since growth may move the storage
    // and leave d dangling.
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / 2, 0);
    DLGTEMPLATE* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    // DS_SETFONT makes the dialog manager expect a point size and a face name after the title; the
    // words pushed from the 9 onwards are there for it.
    d->style = style | DS_SETFONT;
    d->cx = cx;
    d->cy = cy;
    // One zero word stands for an absent menu, and the next one selects the standard dialog class.
    // Both must be present, or the title would be read in their place.
    t.push_back(0); // menu
    t.push_back(0); // class
    for (const wchar_t* p = title; *p; ++p)
        t.push_back(static_cast<WORD>(*p));
    t.push_back(0);
    t.push_back(9);
    for (const wchar_t* p = L"宋体"; *p; ++p)
        t.push_back(static_cast<WORD>(*p));
    t.push_back(0);
    return t;
}

// Indexed by the value given to SetPrgMode, so a name's place here must match its mode.
const char* const kModeNames[4] = {"渐变", "指示图", "分块", "生长图"};
const int kColumnPos[3] = {0, 50, 100};
// The grid steps by 210 pixels across and 28 down: the bar of mode 2 in column 1 has its corner at
// x = 80 + 210 = 290, y = 222 + 56 = 278.
const int kProgressLeft = 80, kProgressTop = 222, kProgressW = 200, kProgressH = 20,
          kProgressGapX = 10, kProgressGapY = 8;
const int kEditTop = 370, kEditW = 200, kEditH = 24;
// The 510 is the y that OnCreate passes to m_page3.CreatePage; the list starts 10 pixels below
// that page, so the two numbers have to move together.
const int kListTop = 510 + CGalleryPage3::kHeight + 10, kListH = 150;
} // namespace

CGalleryCanvas::CGalleryCanvas()
{
    // The name must equal the one GetWindowClassName returns. Registering in the constructor has
    // the class ready before OnCreate creates the canvas.
    ODRegisterWindowClass("ODGalleryCanvas", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                          "CGalleryCanvas::CGalleryCanvas");
}

// Integer division gives every point of a cell the same colour, so a probe may hit anywhere inside
// it. Point (120, 60) lies in cell (2, 1): red 90 + 74 = 164, green 90 + 53 = 143, and blue 220
// because 2 + 1 is odd.
COLORREF CGalleryCanvas::CellColor(int x, int y)
{
    int cx = x / kCell, cy = y / kCell;
    int r = 90 + (cx * 37) % 150, g = 90 + (cy * 53) % 150, b = ((cx + cy) % 2) ? 220 : 150;
    return RGB(r, g, b);
}

// Paints all 24 by 18 cells on each call, whatever part is visible. The longest label, "23,17",
// fits the 16-byte buffer easily.
void CGalleryCanvas::OnDraw(CDC* dc)
{
    for (int y = 0; y < kHeight; y += kCell)
        for (int x = 0; x < kWidth; x += kCell)
        {
            dc->FillSolidRect(x, y, kCell, kCell, CellColor(x, y));
            char text[16];
            sprintf(text, "%d,%d", x / kCell, y / kCell);
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(RGB(255, 255, 255));
            dc->TextOut(x + 4, y + 4, text, static_cast<int>(strlen(text)));
        }
}

BEGIN_MESSAGE_MAP(CGalleryWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_DESTROY()
ON_MESSAGE(WM_OD_WAITDLG_BUTTON, OnWaitButton)
END_MESSAGE_MAP()

CGalleryWnd::CGalleryWnd() : m_nSkin(0), m_hFont(NULL)
{
}

// The window goes first because its children were handed m_hFont and go on using it until they are
// destroyed; only then may the font be deleted.
CGalleryWnd::~CGalleryWnd()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_hFont)
        DeleteObject(m_hFont);
}

CString CGalleryWnd::SkinPath(int skin) const
{
    CString path;
    path.Format("%spexa_skn%d.ini", static_cast<LPCSTR>(m_strFolder), skin);
    return path;
}

BOOL CGalleryWnd::CreateGallery(const char* skinFolder, int skin)
{
    m_strFolder = skinFolder;
    m_nSkin = skin;
    if (!ODCtrlInit(SkinPath(skin), 1))
        return FALSE;
    // The rectangle is the wanted client area: the right column starts at x = 850, and 10 pixels
    // stay free below the list. AdjustWindowRectEx gets the same style as CreateEx, or the frame
    // would eat into that area.
    RECT r = {0, 0, 850 + CGalleryListPage::kWidth, kListTop + kListH + 10};
    ::AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME, FALSE, 0);
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW)),
                    "自绘控件一览", (WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME) | WS_CLIPCHILDREN, 20,
                    20, r.right - r.left, r.bottom - r.top, NULL, NULL);
}

// Returning -1 makes the window's creation fail, so CreateGallery returns FALSE when one of the
// checked controls cannot be created.
int CGalleryWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    LOGFONT lf = {};
    lf.lfHeight = -12;
    lf.lfCharSet = GB2312_CHARSET;
    lstrcpyA(lf.lfFaceName, "宋体");
    m_hFont = ::CreateFontIndirectA(&lf);
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), 0);

    RECT r = {10, 32, 310, 49};
    if (!m_horz.Create(WS_CHILD | WS_VISIBLE, r, this, IdHorzBar))
        return -1;
    r = {320, 32, 337, 172};
    if (!m_vert.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, r, this, IdVertBar))
        return -1;
    // SwitchSkin repeats the metrics and the image for both bars but not range, page and position,
    // so a bar keeps its place when the skin changes.
    for (CODScrollBarCtrl* bar : {&m_horz, &m_vert})
    {
        bar->SetArrowSize(17);
        bar->SetSkinMetrics(CSBContainerWnd::ScrollSize, CSBContainerWnd::ScrollSize,
                            CSBContainerWnd::ScrollSize, CSBContainerWnd::ScrollSize);
        bar->SetSkinImage(TRUE, ODGetImage(CSBContainerWnd::ScrollImageID, "HMImage"));
        bar->SetHotColors(0xFFB694, 0, TRUE);
        bar->SetPage(10, FALSE);
        bar->SetRange(0, 100, TRUE);
        bar->SetPos(30, TRUE);
    }
    r = {360, 32, 640, 182};
    if (!m_container.Create(r, this, IdContainer, WS_CHILD | WS_VISIBLE | WS_BORDER))
        return -1;
    // The canvas is a child of the container, so its rectangle is taken from the container's
    // client area and not from the gallery's coordinates.
    RECT c;
    m_container.GetClientRect(&c);
    if (!m_canvas.Create(WS_CHILD | WS_VISIBLE, c, &m_container, IdCanvas))
        return -1;
    m_container.SetChild(&m_canvas);
    m_canvas.SetScrollSizes(MM_TEXT, SIZE{CGalleryCanvas::kWidth, CGalleryCanvas::kHeight});

    for (int mode = 0; mode < kProgressModes; ++mode)
        for (int col = 0; col < kProgressColumns; ++col)
        {
            // Rows are modes and columns are positions. Mode 2 in column 1 is element 2 * 3 + 1 =
            // 7, with control ID 207.
            CODProgressCtrl& p = m_progress[mode * kProgressColumns + col];
            int x = kProgressLeft + col * (kProgressW + kProgressGapX);
            int y = kProgressTop + mode * (kProgressH + kProgressGapY);
            RECT pr = {x, y, x + kProgressW, y + kProgressH};
            if (!p.Create(WS_CHILD | WS_VISIBLE, pr, this, IdProgress + mode * 3 + col))
                return -1;
            p.SetPrgMode(mode);
            if (mode == 1)
                p.SetBkMode(1);
            p.ModifyBarStyle(0x300, ODPB_PERCENT);
            p.SetRange(0, 100);
            p.SetPos(kColumnPos[col]);
        }

    const char* texts[4] = {"编辑框 Edit 中文", "secret", "只读文本 read-only", "禁用 disabled"};
    DWORD styles[4] = {0, ES_PASSWORD, ES_READONLY, 0};
    for (int i = 0; i < 4; ++i)
    {
        // The edits form a 2 by 2 grid: number 3 lands at x = 80 + 280 = 360, y = 370 + 34 = 404.
        // OnPaint writes the same 280 step as kEditW + 80.
        int x = 80 + (i % 2) * (kEditW + 20 + 60), y = kEditTop + (i / 2) * (kEditH + 10);
        RECT er = {x, y, x + kEditW, y + kEditH};
        if (!m_edits[i].Create(styles[i], er, this, IdEdit + i))
            return -1;
        m_edits[i].SetText(texts[i]);
        m_edits[i].SetSel(-1, 0);
    }
    m_edits[0].SetSel(0, 5); // shows the selection colours
    m_edits[3].EnableWindow(FALSE);

    std::vector<WORD> tpl = DialogTemplate(WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                               WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                                           100, 80, L"皮肤对话框");
    // A dialog that cannot be created does not stop the gallery, unlike the controls above;
    // OnDestroy checks its handle for that reason.
    if (m_dialog.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(tpl.data()), this))
    {
        // The template has no field for the dialog's own ID and measures in dialog units, so the
        // ID and the pixel rectangle are set after creation.
        m_dialog.SetDlgCtrlID(IdDialog);
        m_dialog.SetWindowPos(NULL, 655, 32, 175, 150, SWP_NOZORDER);
    }
    m_wait.Create(this, TRUE, "请稍候");
    for (int i = 0; i < 2; ++i)
    {
        RECT br = {420 + i * 110, 470, 520 + i * 110, 496};
        // IdWait + i relies on IdMessage being the next number (402, 403), as IdSkin0 + i below
        // relies on IdSkin1. OnCommand tells the buttons apart by these IDs.
        m_dialogButtons[i].Create(i == 0 ? "等待对话框" : "消息框",
                                  WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, br, this, IdWait + i);
        m_dialogButtons[i].SetFont(CFont::FromHandle(m_hFont));
    }
    for (int i = 0; i < 2; ++i)
    {
        RECT br = {80 + i * 110, 470, 180 + i * 110, 496};
        m_skinButtons[i].Create(i == 0 ? "皮肤 0" : "皮肤 1", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                br, this, IdSkin0 + i);
        m_skinButtons[i].SetFont(CFont::FromHandle(m_hFont));
    }
    if (!m_page3.CreatePage(this, 0, 510))
        return -1;
    if (!CreateListSection())
        return -1;
    if (!m_listPage.CreatePage(this, 850, 10))
        return -1;
    return 0;
}

// The list: five columns, 10,000 rows, alternate row colours, a grid, cell focus (click a
// focused cell to edit it) and a few selected rows.
BOOL CGalleryWnd::CreateListSection()
{
    RECT r = {20, kListTop, 820, kListTop + kListH};
    if (!m_listBox.Create(r, this, IdListBox, WS_CHILD | WS_VISIBLE | WS_BORDER))
        return FALSE;
    RECT c;
    m_listBox.GetClientRect(&c);
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | ODLVS_HGRID | ODLVS_VGRID | ODLVS_ALTROWS |
                           ODLVS_CELLFOCUS | ODLVS_SHOWSELALWAYS,
                       c, &m_listBox, IdList))
        return FALSE;
    m_listBox.SetChild(&m_list);
    m_list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
    // A cell names its colour by index: the red at index 1 is the one the negative scores ask for
    // further down.
    m_list.InsertColour(0, RGB(238, 243, 250));
    m_list.InsertColour(1, RGB(200, 40, 40));
    // The header shows pictures of the list's image list beside four titles (left, right and
    // centred titles); the list draws its cells from its own copy.
    if (!m_listPictures.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 0))
        return FALSE;
    HBITMAP strip = GalleryMakePictures();
    // The image list copies the strip, so the bitmap can be deleted at once. Pixels of the mask
    // colour RGB(255, 0, 255) become transparent.
    ImageList_AddMasked(m_listPictures.GetSafeHandle(), strip, RGB(255, 0, 255));
    ::DeleteObject(strip);
    m_list.SetImageLists(&m_listPictures, NULL);
    static const char* const kTitles[] = {"编号", "玩家", "积分", "在线", "房间"};
    static const int kWidths[] = {90, 150, 110, 80, 330};
    static const UINT32 kAlign[] = {HDF_LEFT, HDF_LEFT, HDF_RIGHT, HDF_CENTER, HDF_LEFT};
    static const int kImage[] = {-1, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i)
    {
        // HDF_IMAGE is set only for columns with a picture; the first column's -1 leaves it out.
        ODLVCOLUMN col = {HDF_STRING | kAlign[i] | (kImage[i] >= 0 ? HDF_IMAGE : 0),
                          kWidths[i],
                          40,
                          0,
                          kImage[i],
                          kTitles[i]};
        m_list.InsertColumn(i, &col);
        m_list.ShowColumn(i, i);
    }
    static const char* const kNames[] = {"张三", "李四", "王五", "赵六",  "钱七",
                                         "孙八", "周九", "吴十", "apple", "Zed"};
    static const char* const kRooms[] = {"新手场 一号桌", "高手场 三号桌", "比赛场 决赛桌"};
    // Redrawing is off while the rows go in, otherwise the list could repaint for each of the
    // 10,000 insertions.
    m_list.SetRedraw(FALSE);
    for (int i = 0; i < 10000; ++i)
    {
        char text[32];
        sprintf(text, "%05d", i + 1);
        m_list.InsertItem(text);
        // As 7 and 10 share no factor, ten rows in a row use each name once: indices 0, 7, 4, 1
        // and so on.
        m_list.SetItemText(i, 1, kNames[(i * 7) % 10]);
        // Scores run from -1000 to 3999; row 1 gets 379 - 1000 = -621. The test below compares the
        // value before the 1000 is taken off, so it marks exactly the negative scores.
        sprintf(text, "%d", (i * 379) % 5000 - 1000);
        m_list.SetItemText(i, 2, text);
        if ((i * 379) % 5000 < 1000)
        {
            ODLVITEM red = {};
            red.mask = ODLVIF_COLOUR;
            red.row = i;
            red.column = 2;
            red.colour = 1;
            m_list.SetItem(&red, FALSE);
        }
        m_list.SetItemCheck(i, 3, i % 3 == 0 ? 1 : 0);
        m_list.SetItemText(i, 4, kRooms[i % 3]);
    }
    m_list.SetRedraw(TRUE);
    m_list.SortColumn(1, TRUE);
    // The selection comes after the sort because it is chosen by place on the screen; DisplayToRow
    // turns a display position into the row's own index.
    m_list.SelectItem(m_list.DisplayToRow(2), FALSE);
    m_list.SelectItem(m_list.DisplayToRow(3), TRUE);
    m_list.SelectItem(m_list.DisplayToRow(5), TRUE);
    return TRUE;
}

// The old skin is released before the new one is loaded. m_nSkin changes only after a successful
// load, since OnEraseBkgnd and OnPaint choose the colour and the title from it.
BOOL CGalleryWnd::SwitchSkin(int skin)
{
    ODCtrlUninit();
    if (!ODCtrlInit(SkinPath(skin), 1))
        return FALSE;
    m_nSkin = skin;
    // Every top-level window of the process and its children: the gallery, and the wait
    // dialog and a message box, which are windows of their own.
    ODBroadcastInfo info = {ChangeThemeMsg, 0, 0, TRUE};
    ::EnumWindows(ODBroadcastProc, reinterpret_cast<LPARAM>(&info));
    // The standalone bars follow the container's skin settings.
    for (CODScrollBarCtrl* bar : {&m_horz, &m_vert})
    {
        bar->SetSkinMetrics(CSBContainerWnd::ScrollSize, CSBContainerWnd::ScrollSize,
                            CSBContainerWnd::ScrollSize, CSBContainerWnd::ScrollSize);
        bar->SetSkinImage(TRUE, ODGetImage(CSBContainerWnd::ScrollImageID, "HMImage"));
        bar->Paint(FALSE);
    }
    m_page3.CaptureBackgrounds();
    Invalidate(TRUE);
    return TRUE;
}

BOOL CGalleryWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IdSkin0 || LOWORD(wParam) == IdSkin1)
    {
        // The skin number is the distance between the IDs: 401 - 400 = 1.
        SwitchSkin(LOWORD(wParam) - IdSkin0);
        return TRUE;
    }
    if (LOWORD(wParam) == IdWait && HIWORD(wParam) == BN_CLICKED)
    {
        m_wait.Show("正在连接游戏服务器，请稍候……", "取消", 60, "请稍候");
        return TRUE;
    }
    if (LOWORD(wParam) == IdMessage && HIWORD(wParam) == BN_CLICKED)
    {
        m_nLastMessageResult = ODMessageBox("确定要离开牌桌吗？", "提示",
                                            MB_OKCANCEL | MB_ICONQUESTION, 0, FALSE, this);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CGalleryWnd::HandleScroll(CODScrollBarCtrl& bar, int which, UINT code, UINT pos)
{
    // Noted before the switch, so codes that move nothing, such as SB_ENDSCROLL, are recorded as
    // well.
    m_notes.push_back(ScrollNote{which, static_cast<int>(code), static_cast<int>(pos & 0xFFFF)});
    int p = bar.GetPos();
    switch (code)
    {
    // Steps start from the bar's present position: at 30 with a page of 10, a page down asks for
    // 40. Only tracking takes the position from the message.
    case SB_LINEUP: p -= 1; break;
    case SB_LINEDOWN: p += 1; break;
    case SB_PAGEUP: p -= bar.GetPage(); break;
    case SB_PAGEDOWN: p += bar.GetPage(); break;
    case SB_THUMBTRACK: p = static_cast<int>(pos & 0xFFFF); break;
    default: return;
    }
    bar.SetPos(p, TRUE);
}

void CGalleryWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    HandleScroll(m_horz, 0, nSBCode, nPos);
}

void CGalleryWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    HandleScroll(m_vert, 1, nSBCode, nPos);
}

BOOL CGalleryWnd::OnEraseBkgnd(CDC* pDC)
{
    RECT c;
    GetClientRect(&c);
    // Returning TRUE afterwards tells Windows the background is done. WS_CLIPCHILDREN keeps this
    // fill off the child windows.
    pDC->FillSolidRect(&c, m_nSkin == 0 ? RGB(236, 240, 248) : RGB(236, 244, 232));
    return TRUE;
}

void CGalleryWnd::OnPaint()
{
    CPaintDC dc(this);
    // The old font is selected back at the end, before dc is released, so m_hFont is never left
    // selected in a device context.
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), m_hFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(40, 40, 60));
    CString title;
    title.Format("滚动条、滚动容器（皮肤 %d）", m_nSkin);
    dc.TextOut(10, 10, title);
    dc.TextOut(10, 200, "进度条   0% / 50% / 100%");
    for (int mode = 0; mode < kProgressModes; ++mode)
        dc.TextOut(10, kProgressTop + mode * (kProgressH + kProgressGapY) + 3, kModeNames[mode]);
    dc.TextOut(10, kEditTop - 20, "编辑框");
    const char* labels[4] = {"普通", "密码", "只读", "禁用"};
    for (int i = 0; i < 4; ++i)
        dc.TextOut(80 + (i % 2) * (kEditW + 80) - 40, kEditTop + (i / 2) * (kEditH + 10) + 5,
                   labels[i]);
    ::SelectObject(dc.GetSafeHdc(), old);
}

LRESULT CGalleryWnd::OnWaitButton(WPARAM, LPARAM)
{
    ++m_nWaitCancels;
    return 0;
}

void CGalleryWnd::OnDestroy()
{
    // WM_DESTROY reaches the parent before its children go, so both dialogs are destroyed here
    // while the gallery window still exists.
    if (m_wait.GetSafeHwnd())
        m_wait.DestroyWindow();
    if (m_dialog.GetSafeHwnd())
        m_dialog.DestroyWindow();
    CWnd::OnDestroy();
}
