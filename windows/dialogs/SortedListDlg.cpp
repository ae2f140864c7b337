/*
 * Lets the user fill slots with tile codes and sends the chosen list or single tile to the server
 * as one message. All modes share one array of 41 codes with a tile object for each, divided by
 * First and Count: 0-19 for mode 0, 20-39 for mode 2, and 40 for mode 1. A click runs through
 * PickAt to the picker, whose answer returns through OnResult to SetTile. PickAt, SortCurrent and
 * OnOK call ReadMode first, so that m_nMode matches the radio buttons before a range is chosen.
 */
#include "windows/dialogs/SortedListDlg.h"

#include <algorithm>

#include "core/text/Log.h"
#include "net/MahJongSocket.h"
#include "net/MessageHeader.h"
#include "res/resource.h"
#include "rules/TileCode.h"
#include "table/FrameServices.h"
#include "table/AnimTable.h"
#include "table/MahjongClientTile.h"
#include "table/TableGame.h"
#include "table/TilePicker.h"
#include "table/WidgetSupport.h"

namespace
{
const int kLeft = 10;
const int kTop = 20;
// The local player's tile view, face up.
const int kView = TILE_VIEW_FACEUP + 3;

// Empty slots and codes without a face give 0. The result is sent as a DWORD, where -1 would turn
// into 0xFFFFFFFF.
int TileValue(int code)
{
    int face = code == SORTED_NO_TILE ? -1 : TileFaceIndex(code);
    return face < 0 ? 0 : face;
}
} // namespace

BEGIN_MESSAGE_MAP(CDlgSortedList, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgSortedList::CDlgSortedList(CWnd* parent)
    : CDialog(IDD_SORTED_LIST, parent), CActionObject(this), m_pPicker(NULL), m_nMode(0),
      m_nSelected(-1)
{
    IFrameServices* services = GetFrameServices();
    ITableGame* game = services ? services->GetTableGame() : NULL;
    CMahJongObj* model = game ? game->GetModel() : NULL;
    for (int i = 0; i < TILE_COUNT; ++i)
    {
        m_tiles[i].reset(new CMahjongClientTile(model));
        m_tiles[i]->SetView(kView);
        m_codes[i] = SORTED_NO_TILE;
    }
    // The first tile sets the slot size for the whole list. The fallback of 36 x 52 keeps the
    // slots clickable when the tile has no size.
    m_tileSize.cx = m_tiles[0]->m_nWidth > 0 ? m_tiles[0]->m_nWidth : 36;
    m_tileSize.cy = m_tiles[0]->m_nHeight > 0 ? m_tiles[0]->m_nHeight : 52;
}

CDlgSortedList::~CDlgSortedList()
{
    // Destroying the window runs OnDestroy, which still uses the picker, so the picker is deleted
    // afterwards.
    if (m_hWnd)
        DestroyWindow();
    delete m_pPicker;
}

BOOL CDlgSortedList::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::CheckRadioButton(m_hWnd, IDC_SORTED_MODE0, IDC_SORTED_MODE2, IDC_SORTED_MODE0);
    ::CheckRadioButton(m_hWnd, IDC_SORTED_RADIO, IDC_SORTED_RADIO_OFF, IDC_SORTED_RADIO);
    // The edit field takes up to three digits, so 145 to 999 can still be typed; OnOK checks the
    // range.
    SetDlgItemInt(IDC_SORTED_NUMBER, 0, FALSE);
    ::SendDlgItemMessageA(m_hWnd, IDC_SORTED_NUMBER, EM_LIMITTEXT, 3, 0);
    m_pPicker = new CTilePickerDlg(this, this);
    // A failure is only logged: the dialog still opens, and PickAt tests for the picker's window
    // before showing it.
    if (!m_pPicker->Create(IDD_TILE_PICKER, this))
        g_Log.Log("【CDlgSortedList::OnInitDialog】the tile picker cannot be created");
    Layout();
    return TRUE;
}

void CDlgSortedList::OnDestroy()
{
    if (m_pPicker && m_pPicker->GetSafeHwnd())
        m_pPicker->DestroyWindow();
    CDialog::OnDestroy();
}

int CDlgSortedList::GetCode(int mode, int slot) const
{
    // The limits depend on the mode: mode 1 has only slot 0. Slot 3 of mode 2 is index 20 + 3 =
    // 23.
    if (mode < 0 || mode > 2 || slot < 0 || slot >= Count(mode))
        return SORTED_NO_TILE;
    return m_codes[First(mode) + slot];
}

RECT CDlgSortedList::GetSlotRect(int slot) const
{
    // At a width of 36, slot 2 runs from 82 to 118. Neighbours share an edge, but PtInRect leaves
    // out the right and bottom edges, so a point never falls into two slots.
    RECT r = {kLeft + slot * m_tileSize.cx, kTop, kLeft + (slot + 1) * m_tileSize.cx,
              kTop + m_tileSize.cy};
    return r;
}

void CDlgSortedList::ReadMode()
{
    // Without a window or a checked button, the mode is 0.
    int mode = 0;
    for (int i = 0; i < 3; ++i)
        if (m_hWnd && IsDlgButtonChecked(IDC_SORTED_MODE0 + i) == BST_CHECKED)
            mode = i;
    if (mode != m_nMode)
    {
        m_nMode = mode;
        // Drops the pending slot, so a late answer from the picker cannot change a list that is no
        // longer shown.
        m_nSelected = -1;
        Layout();
    }
}

void CDlgSortedList::Layout()
{
    const int first = First(m_nMode);
    for (int i = 0; i < Count(m_nMode); ++i)
    {
        RECT r = GetSlotRect(i);
        m_tiles[first + i]->SetPos(r.left, r.top);
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CDlgSortedList::SetTile(int index, int code)
{
    if (index < 0 || index >= TILE_COUNT)
        return;
    m_codes[index] = code;
    // An emptied slot's tile keeps its old code. This does not show, because OnPaint goes by
    // m_codes and draws only a frame there.
    if (code != SORTED_NO_TILE)
        m_tiles[index]->SetCode(code);
    if (m_hWnd)
        Invalidate(TRUE);
}

BOOL CDlgSortedList::PickAt(POINT point)
{
    ReadMode();
    for (int i = 0; i < Count(m_nMode); ++i)
    {
        RECT r = GetSlotRect(i);
        if (!PtInRect(&r, point))
            continue;
        // This is an index into the whole array, not a slot number, so OnResult needs no mode.
        m_nSelected = First(m_nMode) + i;
        if (m_pPicker && m_pPicker->GetSafeHwnd())
        {
            POINT at = point;
            ClientToScreen(&at);
            m_pPicker->Show(SW_SHOW, at.x, at.y);
        }
        return TRUE;
    }
    return FALSE;
}

int CDlgSortedList::OnResult(void* result)
{
    if (!result || m_nSelected < 0)
        return 0;
    const int picked = *static_cast<const int*>(result);
    // The low four bits are replaced by 1: a valid pick of 0x23 is stored as 0x21. 255 and codes
    // that TileIsValid refuses empty the slot.
    SetTile(m_nSelected, TileIsValid(picked | 1) && picked != SORTED_NO_TILE ? (picked & ~0xF) | 1
                                                                             : SORTED_NO_TILE);
    // One click allows one answer; further results are ignored until a slot is clicked again.
    m_nSelected = -1;
    return 0;
}

void CDlgSortedList::SortCurrent()
{
    ReadMode();
    // The codes are sorted in place, which leaves the tile objects behind; the loop after the sort
    // brings them back in line through SetTile.
    int* codes = m_codes + First(m_nMode);
    const int n = Count(m_nMode);
    // Empty slots (255) sort after every tile code.
    std::stable_sort(codes, codes + n,
                     [](int a, int b)
                     {
                         // The list 255, 0x21, 0x11 becomes 0x11, 0x21, 255. Two empty slots
                         // compare as equal, as the sort requires of its ordering.
                         if ((a == SORTED_NO_TILE) != (b == SORTED_NO_TILE))
                             return b == SORTED_NO_TILE;
                         return a < b;
                     });
    for (int i = 0; i < n; ++i)
        SetTile(First(m_nMode) + i, codes[i]);
    Layout();
}

void CDlgSortedList::OnLButtonDown(UINT, CPoint point)
{
    PickAt(point);
}

void CDlgSortedList::OnPaint()
{
    CPaintDC dc(this);
    const int first = First(m_nMode);
    // With no fill brush, Rectangle draws just the outline of an empty slot.
    HGDIOBJ oldBrush = SelectObject(dc.m_hDC, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < Count(m_nMode); ++i)
    {
        RECT r = GetSlotRect(i);
        if (m_codes[first + i] == SORTED_NO_TILE)
        {
            Rectangle(dc.m_hDC, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
            continue;
        }
        // The lock is taken for each tile and released at the end of each pass.
        CAnimTableLock hold(FrameAnimTable());
        m_tiles[first + i]->Draw(dc.m_hDC);
    }
    SelectObject(dc.m_hDC, oldBrush);
}

BOOL CDlgSortedList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDC_SORT)
    {
        SortCurrent();
        return TRUE;
    }
    // The click is also passed on to the base class below.
    if (id >= IDC_SORTED_MODE0 && id <= IDC_SORTED_MODE2 && HIWORD(wParam) == BN_CLICKED)
        ReadMode();
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgSortedList::OnOK()
{
    ReadMode();
    BOOL ok = FALSE;
    const UINT number = GetDlgItemInt(IDC_SORTED_NUMBER, &ok, FALSE);
    // A bad number keeps the dialog open in each mode, though only mode 1 sends it.
    if (!ok || number > 144)
    {
        AfxMessageBox("请输入 0 到 144 之间的数字。", MB_OK | MB_ICONWARNING);
        return;
    }
    IFrameServices* services = GetFrameServices();
    ITableGame* game = services ? services->GetTableGame() : NULL;
    const DWORD chair = game ? (DWORD)(game->GetLocalChair() & 3) : 0;
    // Header, then at most 42 words of body.
    DWORD message[2 + 2 + 2 * SORTED_LIST_TILES] = {};
    // Two header words come first: the message number and the body size in bytes. The array starts
    // zeroed, and a message number still 0 at the end means that nothing is sent.
    DWORD* body = message + 2;
    body[0] = chair;
    if (m_nMode == 1)
    {
        // An empty slot leaves the message number at 0, so OK then just closes the dialog.
        const int code = m_codes[First(1)];
        if (code != SORTED_NO_TILE)
        {
            message[0] = MSG_SET_ONE_TILE;
            message[1] = 5 * sizeof(DWORD);
            body[1] = IsDlgButtonChecked(IDC_SORTED_RADIO) == BST_CHECKED ? 1 : 0;
            body[2] = number;
            body[3] = (DWORD)code;
            body[4] = (DWORD)TileValue(code);
        }
    }
    else
    {
        // The set tiles of the list, in order; the rest of the twenty places stay 0.
        message[0] = m_nMode == 0 ? MSG_SET_HAND : MSG_SET_MARKED_WALL;
        message[1] = (2 + 2 * SORTED_LIST_TILES) * sizeof(DWORD);
        DWORD count = 0;
        for (int i = 0; i < SORTED_LIST_TILES; ++i)
        {
            const int code = m_codes[First(m_nMode) + i];
            if (code == SORTED_NO_TILE)
                continue;
            // Counting only set tiles closes the gaps: with slots 0 and 5 set, the codes go to
            // body[2] and body[3], their values to body[22] and body[23].
            body[2 + count] = (DWORD)code;
            body[2 + SORTED_LIST_TILES + count] = (DWORD)TileValue(code);
            ++count;
        }
        body[1] = count;
    }
    if (message[0] && services && services->GetSocket())
        services->GetSocket()->SendPacket(reinterpret_cast<const MessageHeader*>(message), NULL, 0);
    CDialog::OnOK();
}
