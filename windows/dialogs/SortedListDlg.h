// CDlgSortedList (template 117): a developer's tool that sets tiles for the next hand. Three
// modes (items 1009-1011): the twenty tiles of a hand (message 0xB088), one tile at a place of
// the wall counted from its head or its tail (0xB089), or up to twenty marked wall tiles
// (0xB087). A click on a tile slot of the current mode opens the tile picker there; the picked
// face (copy 1) or "none" (255) comes back through the action object's result. Sort (item
// 1001) orders the current list. OK sends the mode's message to the server and closes. GUI
// thread; no window of the table client opens it.
#pragma once

#include <memory>

#include "afxwin.h"
#include "table/ActionObject.h"

class CMahjongClientTile;
class CTilePickerDlg;

const DWORD MSG_SET_MARKED_WALL = 0xB087;
const DWORD MSG_SET_HAND = 0xB088;
const DWORD MSG_SET_ONE_TILE = 0xB089;
const int SORTED_LIST_TILES = 20;
const int SORTED_NO_TILE = 255;

class CDlgSortedList : public CDialog, public CActionObject
{
public:
    explicit CDlgSortedList(CWnd* parent = NULL);
    ~CDlgSortedList() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The picked code into the slot the picker was opened for: copy bits 1, or 255 for none.
    int OnResult(void* result) override;
    // Opens the picker for the slot under a client point of the current mode; FALSE when no
    // slot is there.
    BOOL PickAt(POINT point);
    // Sorts the current mode's list by tile (empty slots last) and lays it out.
    void SortCurrent();

    int GetMode() const { return m_nMode; }
    // Slot i of the current mode's list (0-19; the single tile is slot 0 of mode 1).
    int GetCode(int mode, int slot) const;
    RECT GetSlotRect(int slot) const;
    CTilePickerDlg* GetPicker() const { return m_pPicker; }
    int GetSelected() const { return m_nSelected; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // First tile index and slot count of a mode's list.
    static int First(int mode) { return mode == 0 ? 0 : mode == 2 ? SORTED_LIST_TILES : 40; }
    static int Count(int mode) { return mode == 1 ? 1 : SORTED_LIST_TILES; }
    void ReadMode();
    void Layout();
    void SetTile(int index, int code);

    static const int TILE_COUNT = 41;
    std::unique_ptr<CMahjongClientTile> m_tiles[TILE_COUNT];
    int m_codes[TILE_COUNT];
    CTilePickerDlg* m_pPicker;
    int m_nMode;
    int m_nSelected; // tile index the picker answers for, -1 none
    SIZE m_tileSize;
};
