/*
 * Runs pop-up menus as windows of their own, with items in columns, side bands, skinned edges and
 * nested sub-menus. Create makes the hidden window and the columns, AddItem or BuildFromMenu fills
 * them, and ShowAt measures, sizes, places and shows the result. Mouse, key and timer handlers
 * move one highlight and open or hide sub-menus; Choose posts WM_COMMAND to the owner and destroys
 * the top menu. Destruction travels down the tree: OnDestroy frees the items and releases the
 * sub-menus, so a menu has to be filled again after each Create.
 */
#include "ODMenuWnd.h"

#include <shellapi.h>
#include <string.h>

#include "ODCtrl.h"
#include "ODWndHelpers.h"
#include "core/image/HMMemImageList.h"
#include "parts/ODDrawBuffer.h"

namespace
{
const char kMenuWndSection[] = "ODMenu";
const char kMenuWndClassName[] = "ODMenuWnd";
// The order matters: entries 0 to 3 are the left, right, top and bottom sides and 4 to 7 the
// corners. LoadEdgeImages gives the first four another draw mode, and ShowAt pairs the same four
// with the border widths. Bands are numbered differently: top, bottom, left, right.
const char* const kEdgeKeys[8] = {"EdgeLeftImg",       "EdgeRightImg",      "EdgeTopImg",
                                  "EdgeBottomImg",     "EdgeLeftTopImg",    "EdgeRightTopImg",
                                  "EdgeLeftBottomImg", "EdgeRightBottomImg"};
// Class values: ColumnColor, TextBkColor, ImageBkColor, SepHiLightColor, SepShadowColor,
// ItemBkNormalColor, ItemBkMoveColor, ItemEdgeMoveColor, ItemTextNormalColor,
// ItemTextDisableColor.
const char* const kMenuWndColorKeys[10] = {
    "ColumnColor",         "TextBkColor",         "ImageBkColor",    "SepHiLightColor",
    "SepShadowColor",      "ItemBkNormalColor",   "ItemBkMoveColor", "ItemEdgeMoveColor",
    "ItemTextNormalColor", "ItemTextDisableColor"};
// Defaults, index for index with the key table above, because LoadTheme walks both with one
// counter. ApplyTheme copies entries 0 to 4 to the menu's own colours and 5 to 9 into the item
// colour table. A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is red.
COLORREF s_menuColors[10] = {0x0000FF, 0xAFD0E1, 0xAFD0E1, 0xECFFFF, 0x3B5279,
                             0xAFD0E1, 0x5D7D9C, 0x5D7D9C, 0xFFFFFF, 0};
// Shared by all menus and empty until LoadTheme runs; ApplyTheme copies each entry into the menus
// that have not set that edge themselves.
char s_edges[8][128];

// Fills in the fallback font, which stays in use when TakeParentFont finds no font to copy. The
// negative height asks for a character height of 12 pixels, not a cell height.
void MenuFont(LOGFONT* lf)
{
    memset(lf, 0, sizeof(*lf));
    lf->lfHeight = -12;
    lf->lfWeight = FW_NORMAL;
    lf->lfCharSet = GB2312_CHARSET;
    lf->lfOutPrecision = 3;
    lf->lfClipPrecision = 2;
    lf->lfQuality = 1;
    lf->lfPitchAndFamily = 2;
    lstrcpyA(lf->lfFaceName, "宋体");
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Items

CODMenuItem::CODMenuItem()
    : m_nState(0), m_nId(0), m_pImageList(NULL), m_bChecked(FALSE), m_bEnabled(TRUE),
      m_bPopupCommand(FALSE)
{
    // NULL and -1 mean that a slot has no picture. Slot 0 is the picture left of the text, slot 1
    // the background and slot 2 the picture at the right end, as Paint draws them.
    for (int i = 0; i < 3; ++i)
    {
        m_images[i] = NULL;
        m_indexes[i] = -1;
    }
    // 0xFFFFFFFF stands for "not set", and Paint skips the fill, outline or text colour concerned.
    // It cannot clash with an RGB colour, whose top byte is zero.
    for (auto& k : m_colors)
        for (COLORREF& c : k)
            c = 0xFFFFFFFF;
    memset(&m_lf, 0, sizeof(m_lf));
    m_lf.lfHeight = 12;
    lstrcpyA(m_lf.lfFaceName, "宋体");
}

// Stores the pointer and hands back the former one without deleting it. For pictures that come
// through CODMenuWnd::SetItemImage, the window's m_added list keeps the ownership.
CODImage* CODMenuItem::SetImage(CODImage* image, int slot)
{
    if (slot < 0 || slot > 2)
        return NULL;
    CODImage* old = m_images[slot];
    m_images[slot] = image;
    return old;
}

short CODMenuItem::SetImageIndex(short index, int slot)
{
    if (slot < 0 || slot > 2)
        return -1;
    short old = m_indexes[slot];
    m_indexes[slot] = index;
    return old;
}

BOOL CODMenuItem::SetChecked(BOOL checked)
{
    BOOL old = m_bChecked;
    m_bChecked = checked;
    UpdateState();
    return old;
}

BOOL CODMenuItem::SetEnabled(BOOL enabled)
{
    BOOL old = m_bEnabled;
    m_bEnabled = enabled;
    UpdateState();
    return old;
}

int CODMenuItem::SetState(int state)
{
    // The state is used as a column of m_colors, which has five, so this check keeps the lookups
    // in Paint within the table. In this code 0 is normal, 1 checked and 2 highlighted; text
    // column 3 is for disabled items.
    if (state < 0 || state > 4)
        return -1;
    int old = m_nState;
    m_nState = state;
    return old;
}

UINT CODMenuItem::SetCommandId(UINT id)
{
    UINT old = m_nId;
    m_nId = id;
    return old;
}

BOOL CODMenuItem::SetPopupCommand(BOOL popup)
{
    BOOL old = m_bPopupCommand;
    m_bPopupCommand = popup;
    return old;
}

CString CODMenuItem::SetText(const char* text)
{
    CString old = m_strText;
    // NULL is stored as an empty text. The former text goes back as a copy, so it stays valid
    // after the change.
    m_strText = text ? text : "";
    return old;
}

CString CODMenuItem::SetTip(const char* tip)
{
    CString old = m_strTip;
    m_strTip = tip ? tip : "";
    return old;
}

COLORREF CODMenuItem::SetColor(COLORREF color, int kind, int state)
{
    // The kinds, as Paint uses them, are 0 background, 1 outline, 2 text and 3 the outline of the
    // left picture. The value returned for a bad index is the same as the one for a colour that is
    // not set, so callers cannot tell the two apart.
    if (kind < 0 || kind > 3 || state < 0 || state > 4)
        return 0xFFFFFFFF;
    COLORREF old = m_colors[kind][state];
    m_colors[kind][state] = color;
    return old;
}

COLORREF CODMenuItem::GetColor(int kind, int state) const
{
    if (kind < 0 || kind > 3 || state < 0 || state > 4)
        return 0xFFFFFFFF;
    return m_colors[kind][state];
}

void CODMenuItem::Paint(CDC* dc, const RECT& R, int W, int G, int V)
{
    // Draws from back to front: fill, background picture, outline, left picture, text, right
    // picture. W is the width of the strip for the left picture, G the gap before the text and V
    // the width of the strip at the right end; OnPaint passes the values that Measure settled, so
    // texts line up down a column.
    int S = m_nState;
    int h = R.bottom - R.top;
    if (m_colors[0][S] != 0xFFFFFFFF)
        dc->FillSolidRect(&R, m_colors[0][S]);
    // A picture of the item's own wins over the image list; the same choice is made for slots 0
    // and 2 below, and Measure follows it too.
    if (m_images[1])
        m_images[1]->Draw(dc, &R, S);
    else if (m_pImageList && m_indexes[1] >= 0)
        m_pImageList->DrawImage(dc, m_indexes[1], R.left, R.top, 1);
    if (m_colors[1][S] != 0xFFFFFFFF)
    {
        CPen pen(PS_SOLID, 1, m_colors[1][S]);
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(R.left, R.top);
        // LineTo leaves out its end point, and the next line starts on exactly that pixel, so the
        // four lines close the outline without a gap. The "- 1" keeps the right and bottom lines
        // inside the item.
        dc->LineTo(R.right - 1, R.top);
        dc->LineTo(R.right - 1, R.bottom - 1);
        dc->LineTo(R.left, R.bottom - 1);
        dc->LineTo(R.left, R.top);
        dc->SelectObject(old);
    }
    if (m_images[0])
    {
        SIZE s = m_images[0]->GetFrameSize();
        // Centres the picture in the strip and shifts it by one pixel. With a 20-pixel item and a
        // 16-pixel picture the top is (20 - 16) / 2 + 1 = 3 pixels down. Measure reserves one
        // pixel more than the picture's width for this shift.
        RECT ir = {R.left + (W - s.cx) / 2 + 1, R.top + (h - s.cy) / 2 + 1, 0, 0};
        ir.right = ir.left + s.cx;
        ir.bottom = ir.top + s.cy;
        m_images[0]->Draw(dc, &ir, S);
        if (m_colors[3][S] != 0xFFFFFFFF)
        {
            // A one-pixel outline: the hollow brush keeps the picture inside it.
            CPen pen(PS_SOLID, 1, m_colors[3][S]);
            CPen* oldPen = dc->SelectObject(&pen);
            HGDIOBJ oldBrush = ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
            dc->Rectangle(&ir);
            ::SelectObject(dc->GetSafeHdc(), oldBrush);
            dc->SelectObject(oldPen);
        }
    }
    else if (m_pImageList && m_indexes[0] >= 0)
        m_pImageList->DrawImage(dc, m_indexes[0],
                                R.left + (W - m_pImageList->GetImageWidth()) / 2 + 1,
                                R.top + (h - m_pImageList->GetImageHeight()) / 2 + 1, 1);
    if (!m_strText.IsEmpty())
    {
        RECT tr = {R.left + W + G, R.top + 1, R.right - V, R.bottom - 1};
        CFont font;
        font.CreateFontIndirect(&m_lf);
        CFont* old = dc->SelectObject(&font);
        // A disabled item takes its text colour from column 3 whatever its state is; the fill and
        // the outlines still follow the state.
        COLORREF c = m_colors[2][m_bEnabled ? S : 3];
        COLORREF oldColor = dc->GetTextColor();
        if (c != 0xFFFFFFFF)
            dc->SetTextColor(c);
        dc->SetBkMode(TRANSPARENT);
        dc->DrawText(m_strText, -1, &tr, DT_SINGLELINE | DT_VCENTER);
        // The items of a menu are painted one after another into the same DC, so the text colour
        // and font are put back. The font must also be out of the DC before the local CFont is
        // destroyed.
        dc->SetTextColor(oldColor);
        dc->SelectObject(old);
    }
    if (m_images[2])
    {
        SIZE s = m_images[2]->GetFrameSize();
        // Works back from the right edge. With V = 17 and a 16-pixel picture the margin (17 - 16)
        // / 2 is 0, so the picture starts at R.right - 17 and ends one pixel before the edge.
        RECT ir = {R.right - (V - s.cx) / 2 - 1 - s.cx, R.top + (h - s.cy) / 2 + 1, 0, 0};
        ir.right = ir.left + s.cx;
        ir.bottom = ir.top + s.cy;
        m_images[2]->Draw(dc, &ir, S);
    }
    else if (m_pImageList && m_indexes[2] >= 0)
    {
        int lw = m_pImageList->GetImageWidth(), lh = m_pImageList->GetImageHeight();
        m_pImageList->DrawImage(dc, m_indexes[2], R.right - (V - lw) / 2 - 1 - lw,
                                R.top + (h - lh) / 2 + 1, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Bands

CODStatePart::CODStatePart() : m_crFrom(0xFF0000), m_crTo(0xFF0000), m_nSize(20)
{
    // Both ends start with the same colour, so a new band is filled evenly until other colours are
    // set.
    m_gradient.SetColors(m_crFrom, m_crTo);
}

CODStatePart::~CODStatePart()
{
    // A band owns both the placed pictures and their rectangles, so each entry must hold objects
    // made with new.
    for (Placed& p : m_placed)
    {
        delete p.image;
        delete p.rect;
    }
}

int CODStatePart::SetSize(int size)
{
    // The size is a height for the top and bottom bands and a width for the left and right ones.
    // ShowAt replaces it with the picture's size when the band is shown and has a picture.
    int old = m_nSize;
    m_nSize = size;
    return old;
}

void CODStatePart::Paint(CDC* dc, const RECT& r)
{
    // Later layers cover earlier ones: gradient, band picture, placed pictures, then text.
    m_gradient.Draw(dc, r, 0, -1, 0);
    if (!m_image.IsEmpty())
        m_image.Draw(dc, &r, 0);
    for (Placed& p : m_placed)
        if (p.image && !p.image->IsEmpty())
        {
            // Placed rectangles are relative to the band's corner. A copy is shifted, because
            // shifting the stored one would move the picture further with each repaint.
            RECT pr = *p.rect;
            ::OffsetRect(&pr, r.left, r.top);
            p.image->Draw(dc, &pr, 0);
        }
    m_text.Draw(dc, &r);
}

// ---------------------------------------------------------------------------------------------
// The menu window

BEGIN_MESSAGE_MAP(CODMenuWnd, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CODMenuWnd::CODMenuWnd(BOOL ownsImages)
    : m_pImageList(NULL), m_pParentMenu(NULL), m_hOwner(NULL), m_bOwnsImages(ownsImages),
      m_bTopLevel(TRUE), m_bDestroying(FALSE), m_bWindowLive(FALSE), m_bDeleteWhenGone(FALSE),
      m_userData(0)
{
    memset(m_bOwn, 0, sizeof(m_bOwn));
    // The edge picture names and their own-setting flags are cleared here and not in
    // ResetDefaults. Names given to SetEdgeImage therefore outlive the window and are loaded again
    // by the next Create.
    memset(m_edges, 0, sizeof(m_edges));
    memset(m_bOwnEdge, 0, sizeof(m_bOwnEdge));
    ResetDefaults();
    SetColor(::GetSysColor(COLOR_BTNSHADOW), 0);
}

CODMenuWnd::~CODMenuWnd()
{
    // Destroying the window runs OnDestroy, which frees the items, releases the sub-menus and
    // empties m_added, so the loop below does not delete a picture a second time.
    if (m_hWnd)
        DestroyWindow();
    for (CODImage* i : m_added)
        delete i;
}

void CODMenuWnd::ResetDefaults()
{
    // Runs in the constructor and again at the end of OnDestroy. Measure lets the item height and
    // column sizes only grow, so this reset is what lets a menu that is created again start small.
    // Margins, gaps and item colours should therefore be set after Create, which may destroy an
    // old window first.
    m_nTextGap = 8;
    m_nLeftMargin = m_nRightMargin = m_nSpacing = m_nInset = 2;
    m_nSepHeight = 5;
    m_nColumnGap = 1;
    m_nImageWidth = 16;
    m_nTextWidth = 0;
    m_nRightWidth = 16;
    m_nItemHeight = 20;
    m_nColumnHeight = m_nColumnWidth = 0;
    MenuFont(&m_lf);
    for (BOOL& b : m_bBands)
        b = FALSE;
    for (auto& k : m_itemColors)
        for (COLORREF& c : k)
            c = 0xFFFFFFFF;
    m_itemColors[2][2] = 0xFFFFFF;
    m_itemColors[2][3] = ::GetSysColor(COLOR_GRAYTEXT);
    m_crColumn = 0x0000FF;
    m_crSepHi = 0xECFFFF;
    m_crSepShadow = 0x3B5279;
    m_crTextBk = m_crImageBk = 0xAFD0E1;
    m_nDelay = 500;
    m_nSepIndent = 1;
    // -1 means no item. GetItem and GetSubmenu return NULL for it, so the handlers can pass these
    // fields on unchecked.
    m_nCurrent = m_nCurColumn = -1;
    m_nCloseIndex = m_nCloseColumn = -1;
    m_ptLast = POINT{-1, -1};
    m_ptOpen = POINT{0, 0};
}

void CODMenuWnd::LoadTheme()
{
    for (int i = 0; i < 8; ++i)
    {
        char buf[128];
        // The present value serves as the default, so a missing key leaves it alone. Reading goes
        // through buf so that the default and the result do not share one buffer.
        ODGetString(kMenuWndSection, kEdgeKeys[i], s_edges[i], buf, sizeof(buf));
        lstrcpynA(s_edges[i], buf, sizeof(s_edges[i]));
    }
    for (int i = 0; i < 10; ++i)
        s_menuColors[i] = static_cast<COLORREF>(
            ODGetInt(kMenuWndSection, kMenuWndColorKeys[i], static_cast<int>(s_menuColors[i])));
}

void CODMenuWnd::ApplyTheme()
{
    // The order is that of the first five theme colours and also of the index that SetOwnColor
    // takes. A value the program has set itself is marked in m_bOwn and skipped here, so a change
    // of theme does not overwrite it.
    COLORREF* mine[5] = {&m_crColumn, &m_crTextBk, &m_crImageBk, &m_crSepHi, &m_crSepShadow};
    for (int i = 0; i < 5; ++i)
        if (!m_bOwn[i])
            *mine[i] = s_menuColors[i];
    if (!m_bOwn[5])
        m_itemColors[0][0] = s_menuColors[5];
    if (!m_bOwn[6])
        m_itemColors[1][2] = s_menuColors[6];
    if (!m_bOwn[7])
        m_itemColors[0][2] = s_menuColors[7];
    if (!m_bOwn[8])
        m_itemColors[2][2] = s_menuColors[8];
    if (!m_bOwn[9])
        m_itemColors[2][3] = s_menuColors[9];
    for (int i = 0; i < 8; ++i)
        if (!m_bOwnEdge[i])
            lstrcpynA(m_edges[i], s_edges[i], sizeof(m_edges[i]));
    LoadEdgeImages();
}

void CODMenuWnd::LoadEdgeImages()
{
    for (int i = 0; i < 8; ++i)
    {
        if (m_edges[i][0])
            ODLoadImage(m_edges[i], &Part(i));
        else
            Part(i).Clear();
        Part(i).SetDrawMode(i < 4 ? 1 : 0);
    }
}

BOOL CODMenuWnd::SetEdgeImage(int edge, const char* spec)
{
    if (edge < 0 || edge > 7)
        return FALSE;
    lstrcpynA(m_edges[edge], spec ? spec : "", sizeof(m_edges[edge]));
    // Set for an empty or NULL name too, which is how a program keeps the theme from supplying
    // this edge. Without a window only the name is stored, and Create loads the picture through
    // ApplyTheme.
    m_bOwnEdge[edge] = TRUE;
    if (m_hWnd)
    {
        if (m_edges[edge][0])
            ODLoadImage(m_edges[edge], &Part(edge));
        else
            Part(edge).Clear();
        Part(edge).SetDrawMode(edge < 4 ? 1 : 0);
    }
    return TRUE;
}

const char* CODMenuWnd::GetEdgeImage(int edge) const
{
    return edge >= 0 && edge < 8 ? m_edges[edge] : "";
}

COLORREF CODMenuWnd::SetOwnColor(int which, COLORREF color)
{
    COLORREF* mine[5] = {&m_crColumn, &m_crTextBk, &m_crImageBk, &m_crSepHi, &m_crSepShadow};
    // The index is used directly, so it must be 0 to 4, in the order of the table above.
    COLORREF old = *mine[which];
    *mine[which] = color;
    m_bOwn[which] = TRUE;
    if (m_hWnd && IsWindowVisible())
        Invalidate();
    return old;
}

CHMMemImageList* CODMenuWnd::SetImageList(CHMMemImageList* list)
{
    CHMMemImageList* old = m_pImageList;
    m_pImageList = list;
    // Items keep their own pointer to the list, so those already added are updated here; NULL
    // entries are separators. Item sizes follow at the next ShowAt, when Measure runs.
    for (auto& col : m_columns)
        for (CODMenuItem* item : col)
            if (item)
                item->SetImageList(list);
    return old;
}

void CODMenuWnd::TakeParentFont()
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : NULL;
    HWND source = parent ? parent : m_hWnd;
    if (source == NULL)
        return;
    // A window that uses the system font answers NULL, and then the font from MenuFont stays.
    // AddItem copies m_lf into each item, so this has to run before items are added.
    HFONT f = reinterpret_cast<HFONT>(::SendMessage(source, WM_GETFONT, 0, 0));
    LOGFONT lf;
    if (f && ::GetObjectA(f, sizeof(lf), &lf))
        m_lf = lf;
}

LRESULT CODMenuWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP && !wParam && m_hWnd)
    {
        // When another program becomes active the whole chain closes from the top. The handler
        // returns at once and touches no member afterwards, since destroying the top menu also
        // releases this one if it is a sub-menu.
        CODMenuWnd* top = GetTopMenu();
        if (top && top->GetSafeHwnd() && !top->m_bDestroying)
            top->DestroyWindow();
        return 0;
    }
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyTheme();
        Invalidate();
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CODMenuWnd::PreTranslateMessage(MSG* pMsg)
{
    if (m_tooltip.GetSafeHwnd())
    {
        // The whole window is a single tool, so its text is renewed before each message is
        // relayed; otherwise the tip of the item visited before would show.
        m_tooltip.UpdateTipText(m_strTip, this, 0);
        m_tooltip.RelayEvent(pMsg);
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CODMenuWnd::Create(CWnd* parent, int columns, BOOL topmost)
{
    if (columns < 0)
        return FALSE;
    // Creating again first destroys the old window, and with it the items, the sub-menus and the
    // columns. The column loop below can then append to empty vectors.
    if (m_hWnd)
        DestroyWindow();
    ODRegisterWindowClass(kMenuWndClassName, 0, "CODMenuWnd::Create", 0);
    m_bWindowLive = TRUE; // a failed creation runs PostNcDestroy too
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuWndClassName, "ODMenu", 0xC0000000, 0, 0,
                  10, 10, parent ? parent->GetSafeHwnd() : NULL, NULL))
        return FALSE;
    if (!topmost)
        ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_strTip = m_strDefaultTip;
    if (m_tooltip.GetSafeHwnd() == NULL)
    {
        m_tooltip.Create(this, FALSE);
        m_tooltip.AddTool(this, m_strTip);
        m_tooltip.Activate(TRUE);
        m_tooltip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 300);
    }
    else
        m_tooltip.UpdateTipText(m_strTip, this, 0);
    // Starts with a one-pixel frame. ShowAt widens the sides to their pictures, and does so only
    // if at least one width is not zero.
    RECT w = {1, 1, 1, 1};
    SetBorderWidths(NULL, &w);
    for (int i = 0; i < columns; ++i)
    {
        // m_columns and m_subs run in parallel: every item, separators included, has an entry at
        // the same place in m_subs. Code that indexes one with the other's position relies on
        // this.
        m_columns.push_back(std::vector<CODMenuItem*>());
        m_subs.push_back(std::vector<CODMenuWnd*>());
    }
    m_overlay.SetOwner(this, 60001, TRUE);
    for (int i = 0; i < 4; ++i)
    {
        m_bands[i].Image().SetOwner(this, 60010 + i, TRUE);
        m_bands[i].Text().SetOwner(this, 60020 + i, 1);
    }
    for (int i = 0; i < 8; ++i)
        Part(i).SetOwner(this, 60011 + i, TRUE);
    ApplyTheme();
    TakeParentFont();
    // OnDestroy leaves the flag set, so it is cleared only once the new window is ready.
    m_bDestroying = FALSE;
    return TRUE;
}

int CODMenuWnd::AddItem(const char* text, UINT id, const char* tip, BOOL popupCommand, int column)
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    CODMenuItem* item = NULL;
    // Without a text no item is made, and the NULL pushed below stands for a separator.
    if (text && text[0])
    {
        item = new CODMenuItem();
        item->SetText(text);
        item->SetCommandId(id);
        item->SetTip(tip);
        // Colours and font are copied now. Later calls of SetItemColor change the defaults for
        // items added afterwards and not the ones already there.
        for (int k = 0; k < 4; ++k)
            for (int s = 0; s < 5; ++s)
                item->SetColor(m_itemColors[k][s], k, s);
        item->SetFont(m_lf);
        item->SetImageList(m_pImageList);
        item->SetPopupCommand(popupCommand);
    }
    m_columns[column].push_back(item);
    m_subs[column].push_back(NULL);
    return static_cast<int>(m_columns[column].size()) - 1;
}

void CODMenuWnd::MeasureSystemItem(const char* text, BOOL separator, UINT* width,
                                   UINT* height) const
{
    if (separator)
    {
        *width = 0;
        *height = static_cast<UINT>(m_nSepHeight);
        return;
    }
    SIZE sz = {0, 0};
    if (text && text[0])
    {
        HDC screen = ::GetDC(NULL);
        HFONT f = ::CreateFontIndirectA(&m_lf);
        HGDIOBJ old = ::SelectObject(screen, f);
        ::GetTextExtentPoint32A(screen, text, lstrlenA(text), &sz);
        ::SelectObject(screen, old);
        ::DeleteObject(f);
        ::ReleaseDC(NULL, screen);
    }
    // With the default sizes a text 12 pixels high needs 12 + 2 + 2 = 16, so the minimum of 20
    // applies. A text 60 pixels wide gives 2 + 16 + 8 + 60 + 16 + 2 = 104.
    int h = sz.cy + m_nInset + 2;
    *height = static_cast<UINT>(h > m_nItemHeight ? h : m_nItemHeight);
    *width = static_cast<UINT>(m_nLeftMargin + m_nImageWidth + m_nTextGap + sz.cx + m_nRightWidth +
                               m_nRightMargin);
}

void CODMenuWnd::BuildFromMenu(HMENU menu, int column)
{
    if (menu == NULL || column < 0 || column >= GetColumnCount())
        return;
    int count = ::GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos)
    {
        UINT id = ::GetMenuItemID(menu, pos);
        // GetMenuItemID gives 0 for a separator and -1 for an entry that opens a sub-menu, which
        // is tested further down.
        if (id == 0)
        {
            AddItem("", 0, "", FALSE, column);
            continue;
        }
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        ::GetMenuItemInfoA(menu, pos, TRUE, &mii);
        int len = ::GetMenuStringA(menu, pos, NULL, 0, MF_BYPOSITION);
        // The first call only asks for the length. The buffer gets twice that plus two, to leave
        // room for double-byte characters; c_str() then stops at the first zero, so the spare
        // bytes do not reach the item.
        std::string text(len > 0 ? static_cast<size_t>(len) * 2 + 2 : 1, '\0');
        if (len > 0)
            ::GetMenuStringA(menu, pos, &text[0], static_cast<int>(text.size()), MF_BYPOSITION);
        int index = AddItem(text.c_str(), mii.wID, "", FALSE, column);
        SetItemChecked(index, (mii.fState & MFS_CHECKED) != 0, column);
        if (id == static_cast<UINT>(-1) && mii.hSubMenu)
        {
            // The child is created with this menu as its parent, so this menu must already have a
            // window. It starts from the theme and the defaults, not from this menu's settings,
            // and the call below repeats the process for deeper levels.
            CODMenuWnd* sub = new CODMenuWnd(TRUE);
            if (sub->Create(this, 1, FALSE))
            {
                sub->BuildFromMenu(mii.hSubMenu, 0);
                SetSubmenu(index, sub, column);
            }
            else
                delete sub;
        }
    }
}

BOOL CODMenuWnd::SetSubmenu(int index, CODMenuWnd* child, int column)
{
    if (column < 0 || column >= GetColumnCount() || index < 0 ||
        index >= static_cast<int>(m_subs[column].size()) || child == NULL)
        return FALSE;
    // From here on this menu owns the child: OnDestroy passes it to ReleaseSubmenu, which ends in
    // a delete, so it must have been made with new. Clearing m_bTopLevel switches ShowAt to the
    // placing rules for sub-menus.
    child->m_pParentMenu = this;
    child->m_bTopLevel = FALSE;
    m_subs[column][index] = child;
    return TRUE;
}

CODMenuItem* CODMenuWnd::GetItem(int index, int column) const
{
    if (column < 0 || column >= GetColumnCount() || index < 0 ||
        index >= static_cast<int>(m_columns[column].size()))
        return NULL;
    return m_columns[column][index];
}

CODMenuWnd* CODMenuWnd::GetSubmenu(int index, int column) const
{
    if (column < 0 || column >= GetColumnCount() || index < 0 ||
        index >= static_cast<int>(m_subs[column].size()))
        return NULL;
    return m_subs[column][index];
}

int CODMenuWnd::GetItemCount(int column) const
{
    return column >= 0 && column < GetColumnCount() ? static_cast<int>(m_columns[column].size())
                                                    : 0;
}

BOOL CODMenuWnd::SetItemEnabled(int index, BOOL enabled, int column)
{
    CODMenuItem* item = GetItem(index, column);
    if (item == NULL)
        return FALSE;
    if (item->IsEnabled() != enabled)
    {
        item->SetEnabled(enabled);
        RECT r;
        if (m_hWnd && IsWindowVisible() && HitRect(index, column, &r))
            InvalidateRect(&r);
    }
    return TRUE;
}

BOOL CODMenuWnd::SetItemChecked(int index, BOOL checked, int column)
{
    CODMenuItem* item = GetItem(index, column);
    if (item == NULL)
        return FALSE;
    if (item->IsChecked() != checked)
    {
        item->SetChecked(checked);
        RECT r;
        if (m_hWnd && IsWindowVisible() && HitRect(index, column, &r))
            InvalidateRect(&r);
    }
    return TRUE;
}

BOOL CODMenuWnd::SetItemImageIndex(int index, int slot, short image, int column)
{
    CODMenuItem* item = GetItem(index, column);
    if (item == NULL || slot < 0 || slot > 2)
        return FALSE;
    item->SetImageIndex(image, slot);
    return TRUE;
}

BOOL CODMenuWnd::SetItemImage(int index, int slot, const char* spec, int column)
{
    CODMenuItem* item = GetItem(index, column);
    if (item == NULL || slot < 0 || slot > 2 || spec == NULL)
        return FALSE;
    CODImage* image = new CODImage();
    ODLoadImage(spec, image);
    if (image->IsEmpty())
    {
        delete image;
        return FALSE;
    }
    // The picture's place in m_added is also its timer id, and OnTimer uses the id as an index.
    // The list must therefore keep its order and may not lose single entries. A picture that is
    // replaced on an item stays here until the menu is destroyed.
    image->SetOwner(this, static_cast<UINT>(m_added.size()), TRUE);
    m_added.push_back(image);
    item->SetImage(image, slot);
    RECT r;
    if (m_hWnd && IsWindowVisible() && HitRect(index, column, &r))
        InvalidateRect(&r);
    return TRUE;
}

COLORREF CODMenuWnd::SetItemColor(COLORREF color, int kind, int state)
{
    if (kind < 0 || kind > 3 || state < 0 || state > 4)
        return 0xFFFFFFFF;
    COLORREF old = m_itemColors[kind][state];
    m_itemColors[kind][state] = color;
    // These five pairs are the ones ApplyTheme fills, with the same m_bOwn numbers. Marking them
    // keeps the caller's colour when the theme is applied again; the other pairs are not touched
    // by the theme.
    if (kind == 0 && state == 0)
        m_bOwn[5] = TRUE;
    if (kind == 1 && state == 2)
        m_bOwn[6] = TRUE;
    if (kind == 0 && state == 2)
        m_bOwn[7] = TRUE;
    if (kind == 2 && state == 2)
        m_bOwn[8] = TRUE;
    if (kind == 2 && state == 3)
        m_bOwn[9] = TRUE;
    return old;
}

COLORREF CODMenuWnd::GetItemColor(int kind, int state) const
{
    if (kind < 0 || kind > 3 || state < 0 || state > 4)
        return 0xFFFFFFFF;
    return m_itemColors[kind][state];
}

int CODMenuWnd::SetBand(int shown, int band)
{
    if (band < 0 || band > 3)
        return 0;
    // Bands are 0 top, 1 bottom, 2 left and 3 right. A visible menu keeps its window size until
    // the next ShowAt, so bands should be chosen before that.
    int old = m_bBands[band];
    m_bBands[band] = shown;
    return old;
}

int CODMenuWnd::SetSeparatorIndent(int indent)
{
    int old = m_nSepIndent;
    m_nSepIndent = indent;
    return old;
}

LONG_PTR CODMenuWnd::SetUserData(LONG_PTR data)
{
    LONG_PTR old = m_userData;
    m_userData = data;
    return old;
}

// ---------------------------------------------------------------------------------------------
// Geometry

void CODMenuWnd::Measure()
{
    // Set back once and not per column, because all columns share one width and one height, those
    // of the largest.
    m_nTextWidth = 0;
    HDC screen = ::GetDC(NULL);
    for (const auto& col : m_columns)
    {
        BOOL anyLeft = FALSE;
        int items = 0, seps = 0;
        for (CODMenuItem* item : col)
        {
            if (item == NULL)
            {
                ++seps;
                continue;
            }
            ++items;
            SIZE left = {0, 0};
            if (item->GetImage(0))
                left = item->GetImage(0)->GetFrameSize();
            else if (m_pImageList)
                left = SIZE{m_pImageList->GetImageWidth(), m_pImageList->GetImageHeight()};
            if (left.cx > 0)
            {
                anyLeft = TRUE;
                // One pixel more than the picture, for the shift that Paint adds when it centres.
                if (left.cx + 1 > m_nImageWidth)
                    m_nImageWidth = left.cx + 1;
                if (left.cy + m_nInset + 2 > m_nItemHeight)
                    m_nItemHeight = left.cy + m_nInset + 2;
            }
            SIZE right = {0, 0};
            if (item->GetImage(2))
                right = item->GetImage(2)->GetFrameSize();
            else if (m_pImageList)
                right = SIZE{m_pImageList->GetImageWidth(), m_pImageList->GetImageHeight()};
            if (right.cx + 1 > m_nRightWidth)
                m_nRightWidth = right.cx + 1;
            if (right.cy > 0 && right.cy + m_nInset + 2 > m_nItemHeight)
                m_nItemHeight = right.cy + m_nInset + 2;
            if (!item->GetText().IsEmpty())
            {
                HFONT f = ::CreateFontIndirectA(&item->Font());
                HGDIOBJ old = ::SelectObject(screen, f);
                SIZE sz = {0, 0};
                ::GetTextExtentPoint32A(screen, item->GetText(), item->GetText().GetLength(), &sz);
                ::SelectObject(screen, old);
                ::DeleteObject(f);
                if (sz.cx > m_nTextWidth)
                    m_nTextWidth = sz.cx;
                if (sz.cy + m_nInset + 2 > m_nItemHeight)
                    m_nItemHeight = sz.cy + m_nInset + 2;
            }
        }
        // With no left picture in the column, the strip before the text shrinks to 8 pixels. With
        // the other defaults, 16 + 8 + 2 + 2 + 8 = 36 pixels are then needed besides the text.
        if (!anyLeft)
            m_nImageWidth = 8;
        int w = m_nRightWidth + m_nImageWidth + m_nRightMargin + m_nLeftMargin + m_nTextGap +
                m_nTextWidth;
        // The spacing stands above each entry and once more below the last. Three items and one
        // separator with default sizes give (20 + 2) * 3 + (5 + 2) * 1 + 2 = 75. GetItemRect must
        // step in the same way, or the last entries would leave the window.
        int h =
            (m_nItemHeight + m_nSpacing) * items + (m_nSepHeight + m_nSpacing) * seps + m_nSpacing;
        if (w > m_nColumnWidth)
            m_nColumnWidth = w;
        if (h > m_nColumnHeight)
            m_nColumnHeight = h;
    }
    ::ReleaseDC(NULL, screen);
}

void CODMenuWnd::ItemArea(RECT* out) const
{
    ::GetClientRect(m_hWnd, out);
    // Takes off the frame first and then the bands that are shown. Painting, hit testing and
    // placing of sub-menus all start from this rectangle, which keeps them in agreement.
    out->left += m_nLeft;
    out->top += m_nTop;
    out->right -= m_nRight;
    out->bottom -= m_nBottom;
    if (m_bBands[0])
        out->top += m_bands[0].GetSize();
    if (m_bBands[1])
        out->bottom -= m_bands[1].GetSize();
    if (m_bBands[2])
        out->left += m_bands[2].GetSize();
    if (m_bBands[3])
        out->right -= m_bands[3].GetSize();
}

BOOL CODMenuWnd::GetItemRect(int index, int column, RECT* out) const
{
    if (column < 0 || column >= GetColumnCount() || index < 0 ||
        index >= static_cast<int>(m_columns[column].size()) || m_hWnd == NULL)
        return FALSE;
    RECT a;
    ItemArea(&a);
    int x = a.left + column * m_nColumnWidth;
    int y = a.top + m_nSpacing;
    // Adds up the heights of the entries before this one. For item, separator, item the third
    // starts at 2 + 22 + 7 = 31 pixels below the area's top and ends at 51.
    for (int i = 0; i < index; ++i)
        y += (m_columns[column][i] ? m_nItemHeight : m_nSepHeight) + m_nSpacing;
    int h = m_columns[column][index] ? m_nItemHeight : m_nSepHeight;
    *out = RECT{x + m_nLeftMargin, y, x + m_nColumnWidth - m_nRightMargin, y + h};
    return TRUE;
}

BOOL CODMenuWnd::HitRect(int index, int column, RECT* out) const
{
    if (!GetItemRect(index, column, out))
        return FALSE;
    RECT a, c;
    ItemArea(&a);
    ::GetClientRect(m_hWnd, &c);
    // The mouse area is wider than the painted item: it covers the margins, and in the outer
    // columns it reaches over the bands and frame to the window's edge. The height stays the same,
    // so the spacing between two entries belongs to neither.
    out->left = a.left + column * m_nColumnWidth;
    out->right = out->left + m_nColumnWidth;
    if (column == 0)
        out->left = c.left;
    if (column == GetColumnCount() - 1)
        out->right = c.right;
    return TRUE;
}

void CODMenuWnd::GetWorkArea(RECT* out)
{
    *out = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    APPBARDATA abd = {};
    abd.cbSize = sizeof(abd);
    if (!::SHAppBarMessage(ABM_GETTASKBARPOS, &abd))
        return;
    RECT t = abd.rc;
    // The edge the taskbar stands on moves in by the taskbar's thickness.
    switch (abd.uEdge)
    {
    // Each case moves an edge only inwards. On a 1920 x 1080 screen with a taskbar along the
    // bottom from 1040, the area becomes 1920 x 1040.
    case ABE_LEFT: out->left = t.right > out->left ? t.right : out->left; break;
    case ABE_TOP: out->top = t.bottom > out->top ? t.bottom : out->top; break;
    case ABE_RIGHT: out->right = t.left < out->right ? t.left : out->right; break;
    case ABE_BOTTOM: out->bottom = t.top < out->bottom ? t.top : out->bottom; break;
    default: break;
    }
    // If the taskbar's rectangle leaves nothing over, the whole screen is used, since ShowAt needs
    // an area with a positive size.
    if (out->right <= out->left || out->bottom <= out->top)
        *out = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

void CODMenuWnd::ShowAt(UINT flags, int x, int y, CWnd* owner)
{
    if (m_hWnd == NULL)
        return;
    // Remembered for Choose, which posts the command there; a menu shown without an owner posts
    // nothing. The steps that follow depend on each other: the border and band sizes and the
    // result of Measure all go into the window size.
    m_hOwner = owner ? owner->GetSafeHwnd() : NULL;
    // The edge pictures set the frame's widths (and are tiled along the edges); a band with a
    // picture is as high (top, bottom) or wide (left, right) as its picture.
    RECT border;
    GetBorderWidths(&border);
    if (border.left || border.top || border.right || border.bottom)
    {
        LONG* side[4] = {&border.left, &border.right, &border.top, &border.bottom};
        for (int i = 0; i < 4; ++i)
        {
            CODImage& edge = Part(i);
            if (edge.IsEmpty())
                continue;
            if (edge.GetDrawMode() == 0)
                edge.SetDrawMode(1);
            SIZE sz = edge.GetFrameSize();
            *side[i] = i < 2 ? sz.cx : sz.cy;
        }
        SetBorderWidths(NULL, &border);
    }
    for (int b = 0; b < 4; ++b)
        if (m_bBands[b] && !m_bands[b].Image().IsEmpty())
        {
            SIZE sz = m_bands[b].Image().GetFrameSize();
            m_bands[b].SetSize(b < 2 ? sz.cy : sz.cx);
        }
    Measure();
    int cols = GetColumnCount() > 0 ? GetColumnCount() : 1;
    // One column 104 wide with one-pixel borders gives 106; a column 75 high gives 77. Top and
    // bottom bands then add to H, left and right ones to W.
    int W = cols * m_nColumnWidth + (cols - 1) * m_nColumnGap + m_nLeft + m_nRight;
    int H = m_nColumnHeight + m_nTop + m_nBottom;
    for (int b = 0; b < 4; ++b)
        if (m_bBands[b])
            (b < 2 ? H : W) += m_bands[b].GetSize();
    // The menu may have been hidden with an item still highlighted. Without this it would open
    // with that item lit although m_nCurrent says there is none.
    for (auto& col : m_columns)
        for (CODMenuItem* item : col)
            if (item && item->GetState() == 2)
                item->SetState(item->IsChecked() ? 1 : 0);
    m_nCurrent = m_nCurColumn = -1;
    if (m_overlay.GetDrawMode() == 0)
        m_overlay.SetDrawMode(1);
    for (int b = 0; b < 4; ++b)
        if (m_bBands[b] && m_bands[b].Image().GetDrawMode() == 0)
            m_bands[b].Image().SetDrawMode(1);
    RECT area;
    GetWorkArea(&area);
    int left = x, top = y;
    BOOL fit = (flags & (ODMENU_FIT | ODMENU_FIT2)) != 0;
    if (m_bTopLevel)
    {
        if (flags & ODMENU_CENTERX)
            left = x - W / 2;
        else if (flags & ODMENU_RIGHT)
            left = x - W;
        if (flags & ODMENU_CENTERY)
            top = y - H / 2;
        else if (flags & ODMENU_BOTTOM)
            top = y - H;
        if (left < area.left)
            left = fit ? area.left : x;
        if (left + W > area.right)
        {
            // Without a fit flag the menu turns over to the other side of the point, with one it
            // is only pushed back. With the area ending at 1920, x = 1900 and W = 150, that is
            // 1750 against 1770.
            left = fit ? area.right - W : x - W;
            if (left < area.left)
                left = area.left;
        }
        if (top < area.top)
            top = fit ? area.top : y;
        if (top + H > area.bottom)
        {
            top = fit ? area.bottom - H : y - H;
            if (top < area.top)
                top = area.top;
        }
    }
    else
    {
        if (left + W > area.right && m_pParentMenu && m_pParentMenu->GetSafeHwnd())
        {
            RECT pr;
            m_pParentMenu->GetWindowRect(&pr);
            // No room on the right, so the sub-menu opens to the left of its parent and overlaps
            // it by the width of the parent's right frame.
            left = pr.left + m_pParentMenu->m_nRight - W;
        }
        if (top + H > area.bottom)
            top = area.bottom - H;
        // Whatever the parent's place, the sub-menu stays on the screen.
        if (left < area.left)
            left = area.left;
        if (top < area.top)
            top = area.top;
    }
    // Whatever the point (off the screen, under the taskbar), the menu stays in the work area.
    if (left + W > area.right)
        left = area.right - W;
    if (top + H > area.bottom)
        top = area.bottom - H;
    // Left and top are corrected last. A menu larger than the work area then shows its upper left
    // corner and runs over at the right and bottom.
    if (left < area.left)
        left = area.left;
    if (top < area.top)
        top = area.top;
    ::SetActiveWindow(m_hWnd);
    ::SetWindowPos(m_hWnd, NULL, left, top, W, H, SWP_SHOWWINDOW | SWP_NOZORDER);
    // Goes up the chain and puts each parent directly behind its child, so a sub-menu is not
    // covered by the menu that opened it.
    for (CODMenuWnd* child = this; child->m_pParentMenu; child = child->m_pParentMenu)
        if (child->m_pParentMenu->GetSafeHwnd())
            ::SetWindowPos(child->m_pParentMenu->GetSafeHwnd(), child->GetSafeHwnd(), 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The focus brings the keys here, and losing it is what closes the chain in OnKillFocus. For a
    // sub-menu, the parent loses the focus to a window inside the tree and stays open.
    SetFocus();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Painting

void CODMenuWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT c;
    GetClientRect(&c);
    CODDrawBuffer buffer(&dc, &c);
    CODSkinFrame::Draw(&buffer, &c, 0);
    RECT in = {c.left + m_nLeft, c.top + m_nTop, c.right - m_nRight, c.bottom - m_nBottom};
    int t = m_bBands[0] ? m_bands[0].GetSize() : 0, b = m_bBands[1] ? m_bands[1].GetSize() : 0;
    if (m_bBands[0])
        m_bands[0].Paint(&buffer, RECT{in.left, in.top, in.right, in.top + t});
    if (m_bBands[1])
        m_bands[1].Paint(&buffer, RECT{in.left, in.bottom - b, in.right, in.bottom});
    // The side bands reach one pixel into the top and bottom bands and are painted after them,
    // which leaves no seam at the joints.
    if (m_bBands[2])
        m_bands[2].Paint(&buffer, RECT{in.left, in.top + t - 1, in.left + m_bands[2].GetSize(),
                                       in.bottom - b + 1});
    if (m_bBands[3])
        m_bands[3].Paint(&buffer, RECT{in.right - m_bands[3].GetSize(), in.top + t - 1, in.right,
                                       in.bottom - b + 1});
    RECT a;
    ItemArea(&a);
    for (int col = 0; col < GetColumnCount(); ++col)
    {
        int x = a.left + col * m_nColumnWidth;
        int imgRight = x + m_nLeftMargin + m_nImageWidth;
        // Each column gets two backgrounds, one behind the left pictures and one behind the text.
        // They have to come before the overlay picture, which in turn lies under the items.
        buffer.FillSolidRect(x, a.top, imgRight - x, a.bottom - a.top, m_crImageBk);
        buffer.FillSolidRect(imgRight, a.top, x + m_nColumnWidth - imgRight, a.bottom - a.top,
                             m_crTextBk);
        if (col > 0)
            buffer.FillSolidRect(x - m_nColumnGap, a.top, m_nColumnGap, a.bottom - a.top,
                                 m_crColumn);
    }
    if (!m_overlay.IsEmpty())
        m_overlay.Draw(&buffer, &a, 0);
    for (int col = 0; col < GetColumnCount(); ++col)
        for (int i = 0; i < GetItemCount(col); ++i)
        {
            RECT r;
            GetItemRect(i, col, &r);
            CODMenuItem* item = m_columns[col][i];
            if (item)
            {
                item->Paint(&buffer, r, m_nImageWidth, m_nTextGap, m_nRightWidth);
                continue;
            }
            // For the default height of 5 the dark line is 2 pixels down and the light one 3,
            // which gives an engraved look. With the indent on, the lines start where the text
            // does, 16 + 8 = 24 pixels in.
            int y = r.top + m_nSepHeight / 2;
            int from = m_nSepIndent ? r.left + m_nImageWidth + m_nTextGap : r.left;
            buffer.FillSolidRect(from, y, r.right - from, 1, m_crSepShadow);
            buffer.FillSolidRect(from, y + 1, r.right - from, 1, m_crSepHi);
        }
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void CODMenuWnd::OnMouseMove(UINT, CPoint point)
{
    // Windows also sends this message when a window appears or moves under a mouse at rest.
    // Ignoring an unchanged point keeps such messages from taking the highlight away from an item
    // picked with the keys.
    if (point.x == m_ptLast.x && point.y == m_ptLast.y)
        return;
    m_ptLast = point;
    int oldCur = m_nCurrent, oldCol = m_nCurColumn;
    m_nCurrent = m_nCurColumn = -1;
    // The loop does not stop at the item that was hit, because the same pass also has to put out
    // the one highlighted before, which may come later.
    for (int col = 0; col < GetColumnCount(); ++col)
        for (int i = 0; i < GetItemCount(col); ++i)
        {
            CODMenuItem* item = m_columns[col][i];
            if (item == NULL || !item->IsEnabled())
                continue;
            RECT r;
            HitRect(i, col, &r);
            if (::PtInRect(&r, point))
            {
                m_nCurrent = i;
                m_nCurColumn = col;
                m_strTip = item->GetTip();
                if (item->GetState() != 2)
                {
                    item->SetState(2);
                    RECT inv = r;
                    ::InflateRect(&inv, 1, 1);
                    InvalidateRect(&inv);
                    if (item->GetImage(0))
                        item->GetImage(0)->Start();
                    if (m_subs[col][i])
                    {
                        // The mouse came back to the item whose sub-menu was about to close, so
                        // the pending close is cancelled.
                        if (m_nCloseIndex == i && m_nCloseColumn == col)
                        {
                            KillTimer(ODMENU_TIMER_CLOSE);
                            m_nCloseIndex = m_nCloseColumn = -1;
                        }
                        RECT w;
                        GetWindowRect(&w);
                        // Kept in screen coordinates for OnTimer. Setting a timer that is already
                        // running starts it afresh, so sweeping over several items opens no
                        // sub-menu until the mouse rests on one for m_nDelay milliseconds.
                        m_ptOpen = POINT{w.left + r.left + m_nColumnWidth, w.top + r.top};
                        SetTimer(ODMENU_TIMER_OPEN, m_nDelay, NULL);
                    }
                }
            }
            else if (item->GetState() == 2)
            {
                item->SetState(item->IsChecked() ? 1 : 0);
                RECT inv = r;
                ::InflateRect(&inv, 1, 1);
                InvalidateRect(&inv);
                if (item->GetImage(0))
                    item->GetImage(0)->Stop(TRUE);
                CODMenuWnd* sub = m_subs[col][i];
                if (sub && sub->GetSafeHwnd() && sub->IsWindowVisible())
                {
                    // Remembered separately, since m_nCurrent will name another item by the time
                    // the timer fires.
                    m_nCloseIndex = i;
                    m_nCloseColumn = col;
                    SetTimer(ODMENU_TIMER_CLOSE, m_nDelay, NULL);
                }
            }
        }
    (void)oldCur;
    (void)oldCol;
    if (m_strTip.IsEmpty())
        m_strTip = m_strDefaultTip;
    // Outside the items a sub-menu that is still waiting must not open.
    if (m_nCurrent < 0)
        KillTimer(ODMENU_TIMER_OPEN);
}

void CODMenuWnd::OnMouseLeave()
{
    for (auto& col : m_columns)
        for (CODMenuItem* item : col)
            if (item)
            {
                item->SetState(item->IsChecked() ? 1 : 0);
                if (item->GetImage(0))
                    item->GetImage(0)->Stop(TRUE);
            }
    m_nCurrent = m_nCurColumn = -1;
}

void CODMenuWnd::HideSubmenus()
{
    for (auto& col : m_subs)
        for (CODMenuWnd* sub : col)
            if (sub && sub->GetSafeHwnd() && sub->IsWindowVisible())
            {
                // Goes to the deepest level first. The windows are only hidden, not destroyed, and
                // can be shown again by the next ShowAt.
                sub->HideSubmenus();
                sub->ShowWindow(SW_HIDE);
            }
}

void CODMenuWnd::OnTimer(UINT_PTR nIDEvent)
{
    // Ids below the number of added pictures are indexes into m_added. This test comes first, so
    // the number of pictures has to stay below the fixed ids used further down.
    if (nIDEvent < m_added.size())
        m_added[nIDEvent]->OnTick();
    else if (nIDEvent >= 60010 && nIDEvent <= 60013)
    {
        int b = static_cast<int>(nIDEvent - 60010);
        if (m_bBands[b] && !m_bands[b].Image().IsEmpty())
            m_bands[b].Image().OnTick();
    }
    else if (nIDEvent >= 60020 && nIDEvent <= 60023)
    {
        int b = static_cast<int>(nIDEvent - 60020);
        if (m_bBands[b] && !m_bands[b].Image().IsEmpty())
            m_bands[b].Text().Tick();
    }
    else if (nIDEvent == ODMENU_TIMER_OPEN)
    {
        KillTimer(ODMENU_TIMER_OPEN);
        HideSubmenus();
        // If the highlight is gone by now, the indexes are -1, GetSubmenu gives NULL and nothing
        // opens. The owner is passed down so that a choice in the sub-menu reaches the same
        // window.
        CODMenuWnd* sub = GetSubmenu(m_nCurrent, m_nCurColumn);
        if (sub && IsWindowVisible())
            sub->ShowAt(0, m_ptOpen.x, m_ptOpen.y, CWnd::FromHandle(m_hOwner));
    }
    else if (nIDEvent == ODMENU_TIMER_CLOSE)
    {
        KillTimer(ODMENU_TIMER_CLOSE);
        CODMenuWnd* sub = GetSubmenu(m_nCloseIndex, m_nCloseColumn);
        if (sub && sub->GetSafeHwnd())
        {
            sub->HideSubmenus();
            sub->ShowWindow(SW_HIDE);
        }
        m_nCloseIndex = m_nCloseColumn = -1;
        SetFocus();
    }
}

CODMenuWnd* CODMenuWnd::GetTopMenu()
{
    CODMenuWnd* m = this;
    while (m->m_pParentMenu)
        m = m->m_pParentMenu;
    return m;
}

BOOL CODMenuWnd::IsInTree(HWND hWnd)
{
    if (hWnd == NULL)
        return FALSE;
    // The tooltip counts as part of the menu, and each sub-menu is asked in turn. OnKillFocus
    // starts from the top menu, so moving the focus between levels does not close the chain.
    if (hWnd == m_hWnd || hWnd == m_tooltip.GetSafeHwnd())
        return TRUE;
    for (auto& col : m_subs)
        for (CODMenuWnd* sub : col)
            if (sub && sub->IsInTree(hWnd))
                return TRUE;
    return FALSE;
}

void CODMenuWnd::Choose(int index, int column)
{
    CODMenuItem* item = GetItem(index, column);
    if (item == NULL || !item->IsEnabled())
        return;
    // Id and owner are read before the window goes, since OnDestroy deletes the items. The command
    // is posted and not sent, so the owner handles it after the menu has been taken down.
    // MAKEWPARAM keeps the low 16 bits of the id.
    UINT id = item->GetCommandId();
    HWND owner = m_hOwner;
    CODMenuWnd* top = GetTopMenu();
    if (owner && ::IsWindow(owner))
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    if (top->GetSafeHwnd())
        top->DestroyWindow();
}

void CODMenuWnd::ChooseAt(POINT pt)
{
    for (int col = 0; col < GetColumnCount(); ++col)
        for (int i = 0; i < GetItemCount(col); ++i)
        {
            CODMenuItem* item = m_columns[col][i];
            RECT r;
            // An entry with a sub-menu can be chosen by a click only if it is marked as a popup
            // command. The return after Choose is needed, because the columns being walked are
            // gone by then.
            if (item && item->IsEnabled() && HitRect(i, col, &r) && ::PtInRect(&r, pt) &&
                (item->IsPopupCommand() || m_subs[col][i] == NULL))
            {
                Choose(i, col);
                return;
            }
        }
}

void CODMenuWnd::OnLButtonUp(UINT, CPoint point)
{
    ChooseAt(point);
}

int CODMenuWnd::SkipSeparators(int column, int index, int step) const
{
    int n = GetItemCount(column);
    // Walks in one direction and gives -1 when it runs off the column. For item, separator, item,
    // starting at 1 with step -1 gives 0, and with step 1 gives 2.
    for (int k = 0; k < n && index >= 0 && index < n; ++k)
    {
        if (m_columns[column][index])
            return index;
        index += step;
    }
    return -1;
}

void CODMenuWnd::OpenSubmenu(int index, int column)
{
    CODMenuItem* item = GetItem(index, column);
    CODMenuWnd* sub = GetSubmenu(index, column);
    if (item == NULL || !item->IsEnabled() || sub == NULL || sub->GetSafeHwnd() == NULL)
        return;
    RECT a, r, w;
    ItemArea(&a);
    GetItemRect(index, column, &r);
    GetWindowRect(&w);
    int x = w.left + a.left + m_nColumnWidth * (column + 1) - (column == 0 ? m_nLeft : 0);
    int y = w.top + r.top - m_nSpacing;
    sub->ShowAt(0, x, y, CWnd::FromHandle(m_hOwner));
    if (sub->GetItemCount(0) > 0)
    {
        // ShowAt has just set the selection to -1, so the first entry is marked afterwards. If it
        // is a separator nothing lights up, but Down still moves on from there.
        sub->m_nCurrent = 0;
        sub->m_nCurColumn = 0;
        if (sub->m_columns[0][0])
            sub->m_columns[0][0]->SetState(2);
        sub->Invalidate();
    }
}

void CODMenuWnd::CloseSubmenu()
{
    if (m_bTopLevel || m_pParentMenu == NULL)
        return;
    // The focus moves while this window is still visible, so it goes to the parent for certain.
    // The parent belongs to the tree, and OnKillFocus therefore leaves the menus open.
    m_pParentMenu->SetFocus();
    ShowWindow(SW_HIDE);
}

void CODMenuWnd::SetCurrent(int index, int column, int oldIndex, int oldColumn)
{
    CODMenuItem* old = GetItem(oldIndex, oldColumn);
    // The old item is put out before the new one is lit, so choosing the same item again leaves it
    // highlighted. A disabled item can become current without lighting up, which lets the keys
    // walk across it.
    if (old)
    {
        old->SetState(old->IsChecked() ? 1 : 0);
        if (old->GetImage(0))
            old->GetImage(0)->Stop(TRUE);
    }
    m_nCurrent = index;
    m_nCurColumn = column;
    CODMenuItem* item = GetItem(index, column);
    if (item && item->IsEnabled())
    {
        item->SetState(2);
        if (item->GetImage(0))
            item->GetImage(0)->Start();
        m_strTip = item->GetTip();
    }
    Invalidate();
}

void CODMenuWnd::OnKeyDown(UINT nChar, UINT, UINT)
{
    Default();
    int col = m_nCurColumn >= 0 ? m_nCurColumn : 0;
    int cur = m_nCurrent;
    int cols = GetColumnCount();
    if (cols == 0)
        return;
    int oldIndex = m_nCurrent, oldColumn = m_nCurColumn;
    int idx = cur, c = col;
    switch (nChar)
    {
    case VK_UP:
    case VK_BACK:
        idx = cur - 1;
        if (idx < 0)
        {
            // Adding cols keeps the remainder from going negative: from column 0 of 2, (0 - 1 + 2)
            // % 2 = 1. With one column this wraps from the first entry to the last.
            c = (col - 1 + cols) % cols;
            idx = GetItemCount(c) - 1;
        }
        idx = SkipSeparators(c, idx, -1);
        // Reached when there are only separators between this place and the top; the search then
        // starts again from the bottom of the same column. A column of separators alone gives -1,
        // and the key has no effect.
        if (idx < 0)
            idx = SkipSeparators(c, GetItemCount(c) - 1, -1);
        break;
    case VK_DOWN:
    case VK_TAB:
        idx = cur + 1;
        if (idx >= GetItemCount(c))
        {
            c = (col + 1) % cols;
            idx = 0;
        }
        idx = SkipSeparators(c, idx, 1);
        if (idx < 0)
            idx = SkipSeparators(c, 0, 1);
        break;
    case VK_HOME:
        c = 0;
        idx = SkipSeparators(0, 0, 1);
        break;
    case VK_END:
        c = cols - 1;
        idx = SkipSeparators(c, GetItemCount(c) - 1, -1);
        break;
    case VK_RETURN:
    {
        CODMenuItem* item = GetItem(cur, col);
        if (item && item->IsEnabled() && GetSubmenu(cur, col) == NULL)
        {
            Choose(cur, col);
            // Choose has destroyed the menu, so the handler must leave without reaching
            // SetCurrent.
            return;
        }
        OpenSubmenu(cur, col);
        return;
    }
    case VK_ESCAPE:
    {
        CODMenuWnd* top = GetTopMenu();
        if (top->GetSafeHwnd())
            top->DestroyWindow();
        return;
    }
    case VK_LEFT: CloseSubmenu(); return;
    case VK_RIGHT: OpenSubmenu(cur, col); return;
    default:
        if ((nChar >= '0' && nChar <= '9'))
        {
            int n = nChar == '0' ? 10 : static_cast<int>(nChar - '0');
            int seen = 0, found = -1;
            // Counts the entries that are not separators. In item, separator, item, the key 2
            // finds index 2; the key 0 stands for the tenth entry.
            for (int i = 0; i < GetItemCount(col) && found < 0; ++i)
                if (m_columns[col][i] && ++seen == n)
                    found = i;
            if (found < 0)
                return;
            c = col;
            idx = found;
            // With Ctrl down a popup command without a sub-menu is carried out at once. Otherwise
            // the digit only moves the highlight and opens the sub-menu, if there is one.
            if (::GetKeyState(VK_CONTROL) < 0)
            {
                CODMenuItem* item = GetItem(idx, c);
                if (item && item->IsEnabled() && item->IsPopupCommand() &&
                    GetSubmenu(idx, c) == NULL)
                {
                    Choose(idx, c);
                    return;
                }
            }
            SetCurrent(idx, c, oldIndex, oldColumn);
            OpenSubmenu(idx, c);
            return;
        }
        return;
    }
    if (idx < 0)
        return;
    SetCurrent(idx, c, oldIndex, oldColumn);
}

void CODMenuWnd::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    if (!IsWindowVisible())
        return;
    CODMenuWnd* top = GetTopMenu();
    HWND gets = pNewWnd ? pNewWnd->GetSafeHwnd() : NULL;
    // The flag matters because OnDestroy itself moves the focus away; without it that would lead
    // back here and destroy the top menu a second time.
    if (!top->IsInTree(gets) && !top->m_bDestroying && top->GetSafeHwnd())
        top->DestroyWindow();
}

void CODMenuWnd::ReleaseSubmenu(CODMenuWnd* sub)
{
    // The sub-menu may outlive this menu while its handler finishes, so it must no longer point
    // here.
    sub->m_pParentMenu = NULL;
    if (sub->m_hWnd)
    {
        sub->m_bDeleteWhenGone = TRUE;
        sub->DestroyWindow(); // deleted by its PostNcDestroy, now or after its handler
    }
    else if (sub->m_bWindowLive)
        sub->m_bDeleteWhenGone = TRUE; // its window went first; its handler still runs
    else
        delete sub;
}

void CODMenuWnd::PostNcDestroy()
{
    m_bWindowLive = FALSE;
    // Nothing may touch the object after this. It applies to sub-menus given up by ReleaseSubmenu;
    // a top menu is left to whoever made it.
    if (m_bDeleteWhenGone)
        delete this;
}

void CODMenuWnd::OnDestroy()
{
    if (m_bDestroying)
        return;
    // Set before the focus moves below, since that runs OnKillFocus, which checks the flag.
    m_bDestroying = TRUE;
    KillTimer(ODMENU_TIMER_OPEN);
    KillTimer(ODMENU_TIMER_CLOSE);
    m_overlay.Stop(FALSE);
    HWND parent = ::GetWindow(m_hWnd, GW_OWNER);
    if (parent)
        ::SetFocus(parent);
    for (int b = 0; b < 4; ++b)
    {
        m_bands[b].Image().Stop(FALSE);
        m_bands[b].Text().SetRunning(FALSE);
    }
    for (auto& col : m_columns)
        for (CODMenuItem* item : col)
            delete item;
    m_columns.clear();
    // The key, click or focus change that closes the chain may come from inside a sub-menu:
    // that sub-menu is still in its handler here and goes only when the handler returns.
    std::vector<std::vector<CODMenuWnd*>> subs;
    // The list is emptied before the sub-menus go. Their destruction can bring focus messages back
    // here, and IsInTree would otherwise walk pointers to deleted menus.
    subs.swap(m_subs);
    for (auto& col : subs)
        for (CODMenuWnd* sub : col)
            if (sub)
                ReleaseSubmenu(sub);
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.DestroyWindow();
    m_tooltip.RemoveAllTools();
    CWnd::OnDestroy();
    if (m_bOwnsImages)
        for (CODImage* i : m_added)
            delete i;
    m_added.clear();
    ResetDefaults();
    // ShowAt needs a window and OnDestroy ignores a repeated call, so the object rests in this
    // state between two windows.
    m_bDestroying = TRUE; // cleared again by Create
}
