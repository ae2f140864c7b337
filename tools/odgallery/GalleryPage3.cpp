/*
 * Builds a page of skinned controls and draws the parts that the controls leave to their user: the
 * colour list's rows and the tab control's tabs and borders. CreatePage leads to OnCreate, which
 * makes the controls in an order that their links require, and the page then lives on messages.
 * OnCommand notes each command and opens the popup menu for the menu button, while
 * PreTranslateMessage feeds the page's tooltip. The page's erase handler and CaptureBackgrounds
 * use one background colour, so the transparent buttons blend in. The font and the tip pictures
 * belong to the page and go in its destructor.
 */
#include "GalleryPage3.h"

#include "core/image/HMMemBitmap.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/ODResMgr.h"

namespace
{
const char* const kColorNames[] = {"朱红", "橙黄",   "翠绿", "天蓝",
                                   "靛青", "紫罗兰", "银灰", "墨黑"};
// Runs parallel to kColorNames: an item's index picks both its name and its colour. kSwatches is
// the length of both tables and has to change with them.
const COLORREF kColors[] = {RGB(220, 40, 30),   RGB(240, 170, 30), RGB(40, 170, 70),
                            RGB(60, 150, 230),  RGB(40, 60, 160),  RGB(150, 70, 200),
                            RGB(180, 180, 190), RGB(30, 30, 30)};
const int kSwatches = 8;
} // namespace

// An index past the end wraps round, so item 9 would get the colour of item 1.
COLORREF CSwatchList::SwatchColor(int index)
{
    return kColors[index % kSwatches];
}

void CSwatchList::DrawItem(DRAWITEMSTRUCT* dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    // This action only clears the rectangle, without looking at itemID; the swatch and the name
    // are drawn for the other actions.
    if (dis->itemAction == ODA_DRAWENTIRE)
    {
        dc->FillSolidRect(&dis->rcItem, RGB(250, 250, 250));
        return;
    }
    RECT r = dis->rcItem;
    BOOL hot = (dis->itemState & 0x40) != 0;
    dc->FillSolidRect(&r, hot ? RGB(255, 236, 180) : RGB(250, 250, 250));
    // The swatch is 24 pixels wide with a margin of 3, and 14 high in a row of 20. The text starts
    // at 34, which leaves 7 pixels after the swatch.
    RECT sw = {r.left + 3, r.top + 3, r.left + 27, r.bottom - 3};
    dc->FillSolidRect(&sw, SwatchColor(static_cast<int>(dis->itemID)));
    CString text;
    GetText(static_cast<int>(dis->itemID), text);
    RECT tr = {r.left + 34, r.top, r.right, r.bottom};
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(30, 30, 30));
    dc->DrawText(text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The frame around the pages is filled with the selected tab's colour, the same one DrawItem uses,
// so the selected tab and the pane look like one surface.
void CGalleryTab::DrawMainBorder(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    RECT r = dis->rcItem;
    dc->FillSolidRect(&r, GetSelTabColor());
    CBrush b(GetBorderColor());
    dc->FrameRect(&r, &b);
}

void CGalleryTab::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    // Any state bit counts as selected here, not just ODS_SELECTED.
    BOOL sel = dis->itemState != 0;
    RECT r = dis->rcItem;
    // The selected tab is filled two pixels further down than the others, so its colour runs on
    // into the pane below.
    if (sel)
        r.bottom += 2;
    dc->FillSolidRect(&r, sel ? GetSelTabColor() : GetBackTabColor());
    // The caption is fetched from the control by message. It is cut to what fits in 64 bytes with
    // the terminator, and the empty start value means that nothing is drawn if no text comes back.
    char text[64] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessage(TCM_GETITEMA, dis->itemID, reinterpret_cast<LPARAM>(&item));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(sel ? GetTabTextColorValue() : GetBackTabTextColorValue());
    dc->DrawText(text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

// Draws up the left side, along the top and down the right side. The bottom stays open so that no
// line separates a tab from the pane. The right edge is drawn at right - 1 because a rectangle's
// right side lies outside it.
void CGalleryTab::DrawItemBorder(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    RECT r = dis->rcItem;
    CPen pen(PS_SOLID, 1, GetBorderColor());
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    dc->LineTo(r.right - 1, r.top);
    dc->LineTo(r.right - 1, r.bottom);
    // The old pen must be back in the device context before the local pen is destroyed at the end
    // of the method, as GDI does not delete a selected pen.
    dc->SelectObject(old);
}

BEGIN_MESSAGE_MAP(CGalleryPage3, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGalleryPage3::CGalleryPage3() : m_hFont(NULL)
{
    // OnCreate can return early, before the tip pictures are made; the destructor tells from NULL
    // that there is nothing to delete.
    m_tipBitmap[0] = m_tipBitmap[1] = NULL;
}

CGalleryPage3::~CGalleryPage3()
{
    // The window and its child controls go first, so the font and the bitmaps are no longer in use
    // when they are deleted.
    if (m_hWnd)
        DestroyWindow();
    if (m_hFont)
        ::DeleteObject(m_hFont);
    for (HBITMAP b : m_tipBitmap)
        if (b)
            ::DeleteObject(b);
}

// OnCreate runs inside CreateEx, so on TRUE the controls already exist, and a -1 from OnCreate
// comes back as FALSE. WS_CLIPCHILDREN keeps the page's erasing and labels from painting over the
// controls.
BOOL CGalleryPage3::CreatePage(CWnd* parent, int x, int y)
{
    RECT r = {x, y, x + kWidth, y + kHeight};
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW)), "",
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top, kWidth, kHeight,
                    parent->GetSafeHwnd(), NULL);
}

// The order follows what each step needs: the font before the controls that are sent it, a
// container before the list inside it, the number field before the spin button is tied to it, and
// the tooltip before its tools. A control that cannot be created ends the whole page.
int CGalleryPage3::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The structure is used again after the font is made: the flat button and the tab control take
    // the LOGFONT itself and not m_hFont.
    LOGFONT lf = {};
    lf.lfHeight = -12;
    lf.lfCharSet = GB2312_CHARSET;
    lstrcpyA(lf.lfFaceName, "宋体");
    m_hFont = ::CreateFontIndirectA(&lf);
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), 0);

    // Buttons: a skinned push button, a colour-only one, a disabled one.
    const char* captions[3] = {"确定", "平面按钮", "禁用"};
    for (int i = 0; i < 3; ++i)
    {
        // Buttons of 90 pixels at a step of 100: 60..150, 160..250 and 260..350.
        RECT br = {60 + i * 100, 10, 150 + i * 100, 36};
        if (!m_push[i].Create(captions[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, br, this,
                              IdPush + i))
            return -1;
    }
    // The flat colour-only button drops its skin pictures.
    m_push[1].SetImages(TRUE, NULL, 0, NULL, 0);
    // The same place and size that the loop gave this button (60 + 100 = 160, 250 - 160 = 90, 36 -
    // 10 = 26), so it keeps its place in the row after the change of pictures.
    m_push[1].MoveWindow(160, 10, 90, 26);
    m_push[1].SetCaptionFont(&lf);
    m_push[2].EnableWindow(FALSE);
    m_push[0].SetTooltipText("<b>确定</b>：保存设置<br><ct=255>红色</ct> 与 <i>斜体</i>");
    const char* checks[2] = {"自动准备", "显示提示"};
    for (int i = 0; i < 2; ++i)
    {
        RECT cr = {370 + i * 90, 14, 455 + i * 90, 32};
        if (!m_check[i].Create(checks[i], WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, cr, this,
                               IdCheck + i))
            return -1;
    }
    m_check[1].SetCheck(1);
    const char* radios[3] = {"东", "南", "西"};
    for (int i = 0; i < 3; ++i)
    {
        RECT rr = {570 + i * 60, 14, 625 + i * 60, 32};
        // WS_GROUP on the first button alone makes the three one group, in which checking one
        // clears the other two. On each of them it would split the group.
        if (!m_radio[i].Create(radios[i],
                               WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                               rr, this, IdRadio + i))
            return -1;
    }
    m_radio[0].SetCheck(1);
    CaptureBackgrounds();

    // List boxes: one painted by the list itself, one owner-drawn, each in a skinned container.
    RECT lr = {60, 60, 220, 200};
    if (!m_listBox[0].Create(lr, this, IdListBox1, WS_CHILD | WS_VISIBLE | WS_BORDER))
        return -1;
    RECT c;
    // The client area leaves out the container's border and starts at 0, 0, so it serves directly
    // as the inner list's rectangle.
    m_listBox[0].GetClientRect(&c);
    if (!m_list.Create(WS_CHILD | WS_VISIBLE, c, &m_listBox[0], IdList))
        return -1;
    m_listBox[0].SetChild(&m_list);
    const char* names[] = {"一万", "二条", "三筒", "东风", "南风", "西风", "北风",
                           "红中", "发财", "白板", "九万", "九条", "九筒"};
    for (const char* n : names)
        m_list.AddString(n);
    m_list.SetItemHeight(0, 16);
    m_list.SetCurSel(3);

    lr = RECT{240, 60, 400, 200};
    if (!m_listBox[1].Create(lr, this, IdListBox2, WS_CHILD | WS_VISIBLE | WS_BORDER))
        return -1;
    m_listBox[1].GetClientRect(&c);
    if (!m_swatch.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, c, &m_listBox[1], IdSwatch))
        return -1;
    m_listBox[1].SetChild(&m_swatch);
    // The names must go in by table order, since DrawItem uses the item's index to find the
    // colour. A sorting style on this list would pair names with wrong colours.
    for (int i = 0; i < kSwatches; ++i)
        m_swatch.AddString(kColorNames[i]);

    // Combo boxes: an editable drop-down and a drop-list.
    for (int i = 0; i < 2; ++i)
    {
        // The second box stands 40 pixels lower, at 100..122.
        RECT cr = {430, 60 + i * 40, 600, 82 + i * 40};
        if (!m_combo[i].Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP |
                                   (i == 0 ? CBS_DROPDOWN : CBS_DROPDOWNLIST),
                               cr, this, IdCombo + i))
            return -1;
        m_combo[i].SetDroppedHeight(120);
        for (const char* n : names)
            m_combo[i].AddString(n);
        m_combo[i].SetCurSel(i == 0 ? 0 : 7);
    }
    // Statics: links in a text with automatic links, a moving text, an image background.
    const char* texts[3] = {"友情链接：www.example.com, 或 http://example.org/help",
                            "欢迎来到麻将桌 —— 文字会慢慢移动", "图片背景的静态文本"};
    for (int i = 0; i < 3; ++i)
    {
        // Rows 24 pixels high at a step of 30, with tops at 150, 180 and 210. The left edge is 430
        // for each, as its step is multiplied by 0.
        RECT sr = {430 + 0 * i, 150 + i * 30, 820, 174 + i * 30};
        if (!m_static[i].Create("", WS_CHILD | WS_VISIBLE, sr, this, IdStatic + i))
            return -1;
    }
    m_static[0].GetTxtMov().SetMarkup(texts[0]);
    m_static[0].GetTxtMov().SetVAlign(1);
    m_static[1].SetText(texts[1]);
    m_static[1].GetTxtMov().SetVAlign(1);
    ODTxtMovRow row;
    // The row's attributes are read first and written back whole, so that only movingPos changes.
    // The text has to be set before this, as row 0 belongs to it.
    m_static[1].GetTxtMov().GetRowAttributes(0, &row);
    row.movingPos = -1.5f;
    m_static[1].GetTxtMov().SetRowAttributes(0, row);
    m_static[1].SetTxtMovStopOnFocus(0);
    m_static[1].GetTxtMov().SetRunning(TRUE);
    m_static[2].SetText(texts[2]);
    m_static[2].GetTxtMov().SetVAlign(1);
    m_static[2].SetBkMode(1);

    // A tab control too narrow for its tabs: the skinned spin button covers its arrows.
    RECT tr = {60, 212, 400, 292};
    if (!m_tab.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, tr, this, IdTab))
        return -1;
    const char* tabs[] = {"常规", "声音", "外观", "网络", "好友", "牌局", "记录", "帮助"};
    for (int i = 0; i < 8; ++i)
        m_tab.InsertItem(i, tabs[i]);
    LOGFONT tf = lf;
    m_tab.SetFont(&tf);

    // A spin button with its buddy number field.
    RECT er = {430, 256, 490, 278};
    // A plain edit control that accepts typed digits only. Its right edge, 490, is the spin
    // button's left edge, so the two stand together as one field.
    if (!m_buddy.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "5", WS_CHILD | WS_VISIBLE | ES_NUMBER, er.left,
                          er.top, er.right - er.left, er.bottom - er.top, m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IdBuddy))))
        return -1;
    m_buddy.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), 0);
    RECT spr = {490, 256, 508, 278};
    if (!m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS, spr, this, IdSpin))
        return -1;
    // The buddy is tied on before the range and position are set: with UDS_SETBUDDYINT the control
    // writes its position into the buddy's text. The field's first text, "5", agrees with the
    // position set below.
    m_spin.SetBuddy(&m_buddy);
    m_spin.SetRange32(0, 10);
    m_spin.SetPos(5);
    for (int i = 0; i < 2; ++i)
    {
        // Each button takes two neighbouring entries of s_nFlip: 4 and 5 for button 0, 6 and 7 for
        // button 1.
        int k = 4 + i * 2; // up and down pictures
        m_spin.GetButton(i)->SetImages(
            TRUE, ODGetImage(CODTabCtrl::s_nFlip[k], "HMImage"), 0xFFFFFFFF,
            ODGetImage(CODTabCtrl::s_nFlip[k + 1], "HMImage"), 0xFFFFFFFF);
        m_spin.GetButton(i)->SetWindowText("");
    }
    m_spin.SendMessage(WM_MOVE);

    RECT mr = {620, 256, 700, 278};
    if (!m_menuButton.Create("菜单", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, mr, this, IdMenuButton))
        return -1;

    // A button with a drop-down menu of its own.
    RECT dr = {720, 256, 820, 278};
    if (!m_dropButton.Create("牌桌", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, dr, this, IdDropButton))
        return -1;
    // Once appended with MF_POPUP, the drop menu belongs to the bar and is destroyed with it. The
    // button keeps the bar's handle, so it must not be destroyed here. The ids 720 to 722 lie
    // above those of the popup menu, which keeps the two menus' commands apart.
    HMENU bar = ::CreateMenu();
    HMENU drop = ::CreatePopupMenu();
    ::AppendMenuA(drop, MF_STRING, IdMenuFirst + 20, "换桌");
    ::AppendMenuA(drop, MF_STRING, IdMenuFirst + 21, "旁观");
    ::AppendMenuA(drop, MF_STRING | MF_GRAYED, IdMenuFirst + 22, "托管");
    ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(drop), "牌桌");
    m_dropButton.FillMenu(bar, m_hWnd);

    m_tip.Create(this, TRUE);
    // Two tools whose tips stand on a picture: copied as it is, and repeated as a pattern.
    const char* tipTexts[2] = {"位图", "图案"};
    for (int i = 0; i < 2; ++i)
    {
        RECT tr2 = {520 + i * 50, 256, 566 + i * 50, 278};
        if (!m_tipTarget[i].Create(tipTexts[i], WS_CHILD | WS_VISIBLE, tr2, this, IdTipBitmap + i))
            return -1;
        m_tipTarget[i].GetTxtMov().SetVAlign(1);
        // The page keeps the handle as well as giving it to the tooltip, and deletes it in the
        // destructor; the bitmap therefore has to stay valid while the tool is registered.
        m_tipBitmap[i] = MakeTipPicture(i);
        m_tip.AddTool(&m_tipTarget[i],
                      i == 0 ? "<b>位图背景</b><br>按原样复制的图片"
                             : "<b>图案背景</b><br>重复铺满的小图案",
                      NULL, NULL, 0, m_tipBitmap[i]);
        m_tip.SetEffectBk(i == 0 ? 16 : 18, 2, i);
    }
    m_tip.SetDelayTime(TTDT_INITIAL, 200);
    // Controls can already send commands while they are being set up, for instance the number
    // field when its text changes. Clearing the notes lets them start with what happens after
    // creation.
    m_notes.clear();
    return 0;
}

// Returns a new bitmap that the caller must delete.
HBITMAP CGalleryPage3::MakeTipPicture(int kind)
{
    // Kind 0: a 240 x 80 picture of diagonal colour bands; kind 1: an 8 x 8 checker pattern.
    int w = kind == 0 ? 240 : 8, h = kind == 0 ? 80 : 8;
    CClientDC screen(this);
    HDC mem = ::CreateCompatibleDC(screen.GetSafeHdc());
    // The bitmap is made to match the screen and not the memory context, which starts with a
    // monochrome bitmap and would give a picture without colours.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen.GetSafeHdc(), w, h);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Worked through for kind 0: at x + y = 0..19 the band number is 0 and the pixel blue,
            // at 20..39 it is 1 and the pixel yellow. For kind 1, pixel (4, 0) gives 1 and is
            // green, while (4, 4) gives 2 and is white, so the squares are 4 x 4 and the pattern
            // repeats without a seam.
            COLORREF c;
            if (kind == 0)
                c = ((x + y) / 20) % 2 ? RGB(255, 230, 160) : RGB(190, 225, 255);
            else
                c = ((x / 4) + (y / 4)) % 2 ? RGB(210, 245, 210) : RGB(255, 255, 255);
            ::SetPixel(mem, x, y, c);
        }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return bmp;
}

BOOL CGalleryPage3::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip has to see mouse messages that go to the child controls, and here they pass
    // before being dispatched. The check covers messages that arrive while the tooltip has no
    // window.
    if (m_tip.GetSafeHwnd())
        m_tip.RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

// The buttons must already exist, so OnCreate calls this right after making them. The picture
// lives only until the end of the method; each button has to take what it needs during its call.
void CGalleryPage3::CaptureBackgrounds()
{
    // The transparent check boxes and radio buttons take the page's background from a copy
    // drawn off screen, as a skinned dialog hands them its own.
    CClientDC screen(this);
    RECT c;
    GetClientRect(&c);
    HDC mem = ::CreateCompatibleDC(screen.GetSafeHdc());
    HBITMAP bmp = ::CreateCompatibleBitmap(screen.GetSafeHdc(), c.right, c.bottom);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    CDC* dc = CDC::FromHandle(mem);
    // The same colour as in OnEraseBkgnd; if the two differed, the buttons would show as patches
    // on the page.
    dc->FillSolidRect(&c, kBackground);
    for (CODButton* b : {&m_check[0], &m_check[1], &m_radio[0], &m_radio[1], &m_radio[2]})
        b->CaptureBackground(dc);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

// Four 16 x 16 pictures side by side: a red disc, a green square, a blue diamond and a gold
// ring, on magenta (the transparent colour).
HBITMAP GalleryMakePictures()
{
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    // Made from the screen's context for its colour format, after which that context is no longer
    // needed and is released.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 64, 16);
    ::ReleaseDC(NULL, screen);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    RECT all = {0, 0, 64, 16};
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(mem, &all, magenta);
    ::DeleteObject(magenta);
    const COLORREF colours[4] = {RGB(210, 40, 40), RGB(40, 160, 70), RGB(40, 90, 210),
                                 RGB(230, 170, 20)};
    for (int i = 0; i < 4; ++i)
    {
        HBRUSH brush = ::CreateSolidBrush(colours[i]);
        HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(40, 40, 40));
        HGDIOBJ ob = ::SelectObject(mem, brush);
        HGDIOBJ op = ::SelectObject(mem, pen);
        // Each picture has its own cell of 16 pixels; the diamond, number 2, starts at x = 32. The
        // shapes stay inside their cells so that cutting the strip does not mix neighbours.
        int x = i * 16;
        if (i == 0)
            ::Ellipse(mem, x + 2, 2, x + 14, 14);
        else if (i == 1)
            ::Rectangle(mem, x + 3, 3, x + 13, 13);
        else if (i == 2)
        {
            POINT d[4] = {{x + 8, 1}, {x + 15, 8}, {x + 8, 15}, {x + 1, 8}};
            ::Polygon(mem, d, 4);
        }
        else
        {
            ::Ellipse(mem, x + 1, 1, x + 15, 15);
            // The ring is a disc of 14 pixels with a smaller one of 6 painted over it in the
            // transparent colour, so the middle shows what lies behind. The first brush is
            // selected again before the hole's brush is deleted, because a selected brush cannot
            // be.
            HBRUSH hole = ::CreateSolidBrush(RGB(255, 0, 255));
            ::SelectObject(mem, hole);
            ::Ellipse(mem, x + 5, 5, x + 11, 11);
            ::SelectObject(mem, brush);
            ::DeleteObject(hole);
        }
        ::SelectObject(mem, ob);
        ::SelectObject(mem, op);
        ::DeleteObject(brush);
        ::DeleteObject(pen);
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return bmp;
}

// The menu window is built anew at each opening, while its picture list is kept in the page.
void CGalleryPage3::OpenMenu()
{
    // A list that is still empty, on the first opening or after a failed attempt, is filled now.
    // The cell width of 16 cuts the strip of 64 into four pictures, and the transparent colour is
    // set only once that has worked.
    if (m_menuImages.GetImageCount() == 0)
    {
        HBITMAP bitmap = GalleryMakePictures();
        CHMMemBitmap strip;
        if (strip.CreateFromBitmap(bitmap) && m_menuImages.CreateFromStrip(16, &strip))
            m_menuImages.SetTransparentColor(RGB(255, 0, 255));
        ::DeleteObject(bitmap);
    }
    // These handles are only a model for the menu window and are destroyed at the end; the
    // sub-menu goes with its parent. The calls below address items by position, with the separator
    // counted: 0 start, 1 arrange, 2 separator, 3 sub-menu, 4 exit. Moving an item means changing
    // those numbers too.
    HMENU menu = ::CreatePopupMenu();
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuA(sub, MF_STRING, IdMenuFirst + 10, "二人麻将");
    ::AppendMenuA(sub, MF_STRING, IdMenuFirst + 11, "四人麻将");
    ::AppendMenuA(sub, MF_STRING, IdMenuFirst + 12, "血战到底");
    ::AppendMenuA(menu, MF_STRING, IdMenuFirst + 0, "开始游戏");
    ::AppendMenuA(menu, MF_STRING | MF_CHECKED, IdMenuFirst + 1, "自动整理");
    ::AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
    ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "游戏模式");
    ::AppendMenuA(menu, MF_STRING, IdMenuFirst + 2, "退出");
    // The window of the previous opening has to go before Create makes another one in the same
    // object.
    if (m_menu.GetSafeHwnd())
        m_menu.DestroyWindow();
    if (m_menu.Create(this, 1, FALSE))
    {
        m_menu.BuildFromMenu(menu, 0);
        // Pictures from the skin: beside two items, and the arrow of the sub-menu item.
        char spec[32];
        // wsprintfA does not check the size of the buffer. The longest number has 11 characters,
        // which makes 17 with the rest and the terminator, so 32 are enough.
        wsprintfA(spec, "0,%d,-1", CODButton::s_nImageRadioed);
        m_menu.SetItemImage(0, 0, spec);
        wsprintfA(spec, "0,%d,-1", CODButton::s_nImageChecked);
        m_menu.SetItemImage(1, 0, spec);
        wsprintfA(spec, "0,%d,-1", CODTabCtrl::s_nFlip[2]);
        m_menu.SetItemImage(3, 2, spec);
        // Pictures by index from the menu's image list: beside "退出" and the sub-menu's items.
        m_menu.SetImageList(&m_menuImages);
        m_menu.SetItemImageIndex(4, 0, 0);
        // Inside this block the name means the built sub-menu window and hides the menu handle
        // above. Its three items take pictures 1 to 3, as picture 0 stands beside the exit item.
        if (CODMenuWnd* sub = m_menu.GetSubmenu(3))
        {
            sub->SetImageList(&m_menuImages);
            for (int i = 0; i < 3; ++i)
                sub->SetItemImageIndex(i, 0, static_cast<short>(i + 1));
        }
        // A title band on top and a coloured band down the left side.
        CODStatePart* top = m_menu.GetBandPart(0);
        top->Gradient().SetColors(RGB(40, 90, 190), RGB(120, 170, 240));
        top->Text().SetText("PEXA 麻将");
        top->Text().SetColor(RGB(255, 255, 255), 0);
        top->Text().SetVAlign(1);
        top->Text().SetAlign(1);
        // The skins number their pictures from a base (the radio picture is base + 64); the
        // title band's picture, base + 88, sets the band's height when the menu opens.
        wsprintfA(spec, "0,%d,-1", CODButton::s_nImageRadioed - 64 + 88);
        // The number in spec is the radio picture's less 64 plus 88, so 24 above it. With a base
        // of 100, the radio picture would be 164 and this one 188.
        ODLoadImage(spec, &top->Image());
        m_menu.SetBand(1, 0);
        CODStatePart* left = m_menu.GetBandPart(2);
        left->SetSize(8);
        left->Gradient().SetColors(RGB(240, 170, 30), RGB(220, 40, 30));
        left->Gradient().SetDirection(2);
        m_menu.SetBand(1, 2);
        RECT r;
        // The window rectangle is in screen coordinates; its left and bottom put the menu directly
        // under the button.
        m_menuButton.GetWindowRect(&r);
        m_menu.ShowAt(0, r.left, r.bottom, this);
    }
    ::DestroyMenu(menu);
}

BOOL CGalleryPage3::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Noted before anything is handled, so the click that opens the menu is recorded too. Menu
    // commands and button clicks both have code 0 and differ only by their id.
    m_notes.push_back(Note{LOWORD(wParam), HIWORD(wParam)});
    if (LOWORD(wParam) == IdMenuButton && HIWORD(wParam) == BN_CLICKED)
    {
        OpenMenu();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CGalleryPage3::OnEraseBkgnd(CDC* pDC)
{
    RECT c;
    GetClientRect(&c);
    pDC->FillSolidRect(&c, kBackground);
    return TRUE;
}

// The labels' positions are fixed numbers that match the rectangles in OnCreate: the one at y =
// 239, for example, stands just above the controls that start at 256. Moving a control means
// moving its label here.
void CGalleryPage3::OnPaint()
{
    CPaintDC dc(this);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), m_hFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(40, 40, 60));
    dc.TextOut(10, 16, "按钮");
    dc.TextOut(10, 62, "列表框");
    dc.TextOut(430, 42, "组合框");
    dc.TextOut(430, 132, "静态文本");
    dc.TextOut(10, 214, "选项卡");
    dc.TextOut(430, 239, "微调按钮");
    dc.TextOut(520, 239, "提示背景");
    ::SelectObject(dc.GetSafeHdc(), old);
}
