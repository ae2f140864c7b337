/*
 * Keeps the skin's tab colours and image ids in class statics and copies them into each control
 * when it is constructed and again on a theme message. Painting is done entirely in OnPaint, which
 * fills the client area and then calls the drawing hooks tab by tab. The common control makes its
 * scroll arrows as a child window when it needs them, so several message handlers look for that
 * child until m_spin has subclassed it. Setters work before the window exists; the draw mode is
 * then turned into a window style in PreSubclassWindow.
 */
#include "ODTabCtrl.h"

#include <string.h>

#include "ODCtrl.h"

namespace
{
const char kTabCtrlSection[] = "ODTabCtrl";
// The order must match s_nFlip: an out/in pair per direction, left and right first, then top and
// bottom. ApplyTheme computes its index from this layout.
const char* const kFlipKeys[8] = {"FlipLeftOutImage",   "FlipLeftInImage",  "FlipRightOutImage",
                                  "FlipRightInImage",   "FlipTopOutImage",  "FlipTopInImage",
                                  "FlipBottomOutImage", "FlipBottomInImage"};
} // namespace

namespace
{
// The statics' initial values, which are also the default of every key a skin leaves out.
const COLORREF kTabBorderInit = 0x143057, kSelTabInit = 0xDCF3FF, kBackTabInit = 0xB5D1E2, kTabTextInit = 0,
               kBackTabTextInit = 0;
} // namespace

COLORREF CODTabCtrl::s_crBorder = kTabBorderInit, CODTabCtrl::s_crSelTab = kSelTabInit,
         CODTabCtrl::s_crBackTab = kBackTabInit, CODTabCtrl::s_crTabText = kTabTextInit,
         CODTabCtrl::s_crBackTabText = kBackTabTextInit;
int CODTabCtrl::s_nBkImage = 0;
int CODTabCtrl::s_nFlip[8] = {0, 0, 0, 0, 0, 0, 0, 0};

IMPLEMENT_DYNAMIC(CODTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CODTabCtrl, CTabCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_MESSAGE(TCM_INSERTITEMA, OnInsertItem)
ON_MESSAGE(TCM_INSERTITEMW, OnInsertItem)
END_MESSAGE_MAP()

CODTabCtrl::CODTabCtrl(int drawMode)
    : m_nHot(-1), m_nDrawMode(drawMode), m_crBorder(s_crBorder), m_crSelTab(s_crSelTab),
      m_crBackTab(s_crBackTab), m_crTabText(s_crTabText), m_crBackTabText(s_crBackTabText),
      m_nBkImage(s_nBkImage), m_bUpDown(FALSE)
{
    if (m_nBkImage)
        SetBkImageId(m_nBkImage);
    // A zeroed LOGFONT is the fallback when the stock font can't be read, so OnPaint has a defined
    // structure to build its font from.
    HGDIOBJ f = ::GetStockObject(DEFAULT_GUI_FONT);
    if (!f || !::GetObjectA(f, sizeof(m_lf), &m_lf))
        memset(&m_lf, 0, sizeof(m_lf));
}

CODTabCtrl::~CODTabCtrl()
{
    // Destroying the window here, rather than leaving it to the base destructor, lets its last
    // messages reach this class while m_spin and the other members still exist.
    if (m_hWnd)
        DestroyWindow();
}

void CODTabCtrl::LoadTheme()
{
    // A key the skin leaves out takes the initial value again, not the previous skin's.
    s_crBorder = ODGetColor(kTabCtrlSection, "ColorBorder", kTabBorderInit);
    s_crSelTab = ODGetColor(kTabCtrlSection, "ColorSelTab", kSelTabInit);
    s_crBackTab = ODGetColor(kTabCtrlSection, "ColorBackTab", kBackTabInit);
    s_crTabText = ODGetColor(kTabCtrlSection, "ColorTabText", kTabTextInit);
    s_crBackTabText = ODGetColor(kTabCtrlSection, "ColorBackTabText", kBackTabTextInit);
    s_nBkImage = ODGetInt(kTabCtrlSection, "DefBkImage", 0);
    for (int i = 0; i < 8; ++i)
        s_nFlip[i] = ODGetInt(kTabCtrlSection, kFlipKeys[i], 0);
}

void CODTabCtrl::ApplyTheme()
{
    // Overwrites colours given through the setters. SubclassUpDown also calls this method, so the
    // same happens when the scroll arrows are first found.
    m_crBorder = s_crBorder;
    m_crSelTab = s_crSelTab;
    m_crBackTab = s_crBackTab;
    m_crTabText = s_crTabText;
    m_crBackTabText = s_crBackTabText;
    m_nBkImage = s_nBkImage;
    if (m_nBkImage)
        SetBkImageId(m_nBkImage);
    BOOL vertical = m_hWnd && (GetStyle() & TCS_VERTICAL);
    for (int b = 0; b < 2; ++b)
    {
        CODButton* button = m_spin.GetButton(b);
        if (button == NULL || button->GetSafeHwnd() == NULL)
            continue;
        // Button b takes the pair at k. In a vertical control button 1 gives 4 + 2 = 6, so it
        // shows s_nFlip[6] (bottom out) and s_nFlip[7] (bottom in).
        int k = (vertical ? 4 : 0) + b * 2;
        button->SetImages(TRUE, ODGetImage(s_nFlip[k], "HMIMAGE"), 0xFFFFFFFF,
                          ODGetImage(s_nFlip[k + 1], "HMIMAGE"), 0xFFFFFFFF);
        button->SetWindowText("");
    }
}

LRESULT CODTabCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control reloads its section itself before copying it, so it doesn't depend on the class
    // loaders having run. The message still goes on to the base class.
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyTheme();
        Invalidate();
    }
    return CTabCtrl::DefWindowProc(message, wParam, lParam);
}

void CODTabCtrl::DrawMainBorder(LPDRAWITEMSTRUCT)
{
}

void CODTabCtrl::DrawItemBorder(LPDRAWITEMSTRUCT)
{
}

BOOL CODTabCtrl::SetDrawMode(int mode)
{
    // Modes 0 to 2 are accepted; anything else leaves the control unchanged. A non-zero mode sets
    // the owner-draw style, and without a window the mode is just stored for PreSubclassWindow.
    if (mode < 0 || mode > 2)
        return FALSE;
    m_nDrawMode = mode;
    if (m_hWnd)
    {
        if (mode)
            ModifyStyle(0, TCS_OWNERDRAWFIXED);
        else
            ModifyStyle(TCS_OWNERDRAWFIXED, 0);
        Invalidate();
    }
    return TRUE;
}

// Generates one colour setter per member: it returns the previous colour and repaints only when
// there is a window, so it can be used before creation.
#define OD_TAB_SETTER(name, member)                                                                \
    COLORREF CODTabCtrl::name(COLORREF c)                                                          \
    {                                                                                              \
        COLORREF old = member;                                                                     \
        member = c;                                                                                \
        if (m_hWnd)                                                                                \
            Invalidate();                                                                          \
        return old;                                                                                \
    }
OD_TAB_SETTER(SetBorderColor, m_crBorder)
OD_TAB_SETTER(SetSelTabColor, m_crSelTab)
OD_TAB_SETTER(SetBackTabColor, m_crBackTab)
OD_TAB_SETTER(SetTabTextColor, m_crTabText)
OD_TAB_SETTER(SetBackTabTextColor, m_crBackTabText)
#undef OD_TAB_SETTER

void CODTabCtrl::SetHotIndex(int index)
{
    m_nHot = index;
    if (m_hWnd)
        Invalidate();
}

void CODTabCtrl::SetFont(const LOGFONT* lf, BOOL redraw)
{
    // A NULL font keeps the current one, but the repaint still follows if asked for.
    if (lf)
        m_lf = *lf;
    if (redraw && m_hWnd)
        Invalidate();
}

void CODTabCtrl::SetBkImage(HBITMAP bitmap)
{
    if (bitmap == NULL)
        return;
    // SetBkImageId deletes the bitmap as soon as this returns, so m_bkImage must not depend on the
    // handle afterwards.
    CBitmap* b = CBitmap::FromHandle(bitmap);
    m_bkImage.LoadFromBitmap(b, 0, 1, 1, 1, 0, FALSE);
}

void CODTabCtrl::SetBkImageId(int id)
{
    HBITMAP bmp = ODGetImage(id, "HMImage");
    if (bmp)
    {
        SetBkImage(bmp);
        ::DeleteObject(bmp);
    }
}

void CODTabCtrl::SubclassUpDown()
{
    // The m_bUpDown guard makes repeated calls cheap and keeps the child from being subclassed
    // twice.
    if (m_bUpDown || m_hWnd == NULL)
        return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        // The class name sought has 15 characters. The buffer holds 16 plus the terminator, so a
        // longer name that is cut off still can't compare equal.
        char cls[17] = "";
        ::GetClassNameA(child, cls, sizeof(cls));
        if (lstrcmpiA(cls, "msctls_updown32") == 0)
        {
            // The buttons can take their images only once the spin is attached, hence the theme is
            // applied again here.
            m_bUpDown = m_spin.SubclassWindow(child);
            if (m_bUpDown)
                ApplyTheme();
            break;
        }
    }
}

void CODTabCtrl::PreSubclassWindow()
{
    CTabCtrl::PreSubclassWindow();
    // Applies a mode chosen in the constructor or through SetDrawMode before there was a window.
    if (m_nDrawMode)
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
    SubclassUpDown();
    ODMarkWindow(m_hWnd, "ODTabCtrl", OD_MARK_TABCTRL);
}

BOOL CODTabCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased; OnPaint fills the whole client area, and erasing first
    // would flicker.
    return TRUE;
}

void CODTabCtrl::OnSize(UINT nType, int cx, int cy)
{
    CTabCtrl::OnSize(nType, cx, cy);
    SubclassUpDown();
}

LRESULT CODTabCtrl::OnInsertItem(WPARAM, LPARAM)
{
    // The control must insert the item first, since that may be what makes the arrows appear. Its
    // result, the new item's index, is passed back unchanged.
    LRESULT r = Default();
    SubclassUpDown();
    return r;
}

void CODTabCtrl::OnPaint()
{
    CPaintDC dc(this);
    RECT c;
    GetClientRect(&c);
    dc.FillSolidRect(&c, m_crBackTab);
    LOGFONT lf = m_lf;
    BOOL vertical = (GetStyle() & TCS_VERTICAL) != 0;
    // Escapement is in tenths of a degree: 900 turns the text by 90 degrees for vertical tabs.
    if (vertical)
        lf.lfEscapement = 900;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    UINT oldAlign = vertical ? dc.SetTextAlign(TA_RIGHT) : 0;
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_TAB;
    dis.CtlID = GetDlgCtrlID();
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = m_hWnd;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = c;
    // Turns the client rectangle into the display area below or beside the tabs; the next line
    // extends it two pixels upwards.
    AdjustRect(FALSE, &dis.rcItem);
    dis.rcItem.top -= 2;
    DrawMainBorder(&dis);
    int sel = GetCurSel();
    // Runs from the last tab to the first and leaves out the selected one, which is drawn
    // afterwards so that it lies over its neighbours.
    for (int i = GetItemCount() - 1; i >= 0; --i)
    {
        if (i == sel)
            continue;
        dis.itemID = i;
        dis.itemState = 0;
        GetItemRect(i, &dis.rcItem);
        DrawItem(&dis);
        DrawItemBorder(&dis);
    }
    // GetCurSel gives -1 when no tab is selected, and this last pass is then left out.
    if (sel >= 0)
    {
        dis.itemID = sel;
        // The value 1 is ODS_SELECTED, by which a derived DrawItem can tell this tab from the
        // others.
        dis.itemState = 1;
        GetItemRect(sel, &dis.rcItem);
        DrawItem(&dis);
        DrawItemBorder(&dis);
    }
    if (vertical)
        dc.SetTextAlign(oldAlign);
    // The font must leave the device context before the local CFont is destroyed at the end of the
    // method.
    dc.SelectObject(oldFont);
}
