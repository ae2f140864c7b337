// CODListCtrl: the library's owner-drawn list control (window class "ODListCtrl"). It keeps
// its rows itself, each row's cells as separate records (image, overlay, check, colour and a
// text with its own length, so no character is reserved inside a cell), a display order apart
// from the row store (sorting never moves stored rows), a selection list, and tree nodes for
// the tree styles. It paints every pixel under its header (CODListHeaderCtrl), scrolls by rows
// vertically and by pixels horizontally (through a CSBContainerWnd parent's skinned bars when
// it has one), edits cells in place and reports every user action to its parent as WM_NOTIFY
// with the ODLVN_ codes below. Theme section "ODListCtrl".
#pragma once
#include "afxwin.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "odctrl/list/ODHeaderCtrl.h"

class CHMMemImageList;
class CODEdit;
class CODListTipCtrl;
class CODFieldChooserList;

enum
{
    ODLVS_SINGLESEL = 0x0001,
    ODLVS_SHOWSELALWAYS = 0x0002,
    ODLVS_KEEPCELLCOLOURS = 0x0004,
    ODLVS_ALTROWS = 0x0008,
    ODLVS_HGRID = 0x0010,
    ODLVS_VGRID = 0x0020,
    ODLVS_NOHEADER = 0x0040,
    ODLVS_NOSORTHEADER = 0x0080,
    ODLVS_DRAGOUTHIDES = 0x0100,
    ODLVS_TOPROW = 0x0200,
    ODLVS_OWNERDRAW = 0x0400,
    ODLVS_VIRTUAL = 0x0800,
    ODLVS_CELLFOCUS = 0x1000,
    ODLVS_CELLTIPS = 0x2000,
    ODLVS_TREE = 0x4000,
    ODLVS_TREEITEMS = 0x8000
};

// Notification codes.
enum
{
    ODLVN_DRAWEXTRA = -2048,
    ODLVN_CLICK = -2049,
    ODLVN_DBLCLK = -2050,
    ODLVN_ITEMCHANGING = -2051,
    ODLVN_ITEMCHANGED = -2052,
    ODLVN_COLUMNCLICK = -2053,
    ODLVN_COLUMNCHANGED = -2054,
    ODLVN_DELETEITEM = -2055,
    ODLVN_GETDISPINFO = -2056,
    ODLVN_BEGINEDIT = -2057,
    ODLVN_ENDEDIT = -2058,
    ODLVN_KEYDOWN = -2059,
    ODLVN_DIVIDERDBLCLK = -2060,
    ODLVN_RCLICK = -2061,
    ODLVN_EDITBUTTON = -2062,
    ODLVN_DRAWCELL = -2063,
    ODLVN_EXPANDING = -2064,
    ODLVN_EXPANDED = -2065,
    ODLVN_HEADERRCLICK = -2066,
    ODLVN_KILLFOCUS = -2067
};

// Item record masks.
enum
{
    ODLVIF_TEXT = 0x001,
    ODLVIF_COLOUR = 0x002,
    ODLVIF_IMAGE = 0x004,
    ODLVIF_CHECK = 0x008,
    ODLVIF_ROWCOLOUR = 0x010,
    ODLVIF_EXTRAHEIGHT = 0x020,
    ODLVIF_STATE = 0x040,
    ODLVIF_DATA = 0x080,
    ODLVIF_INDENT = 0x100,
    ODLVIF_OVERLAY = 0x200
};

// Row state bits.
enum
{
    ODLVIS_FOCUS = 0x01,
    ODLVIS_SELECTED = 0x02,
    ODLVIS_BOLD = 0x04,
    ODLVIS_READONLY = 0x08,
    ODLVIS_OWNERDRAW = 0x10,
    ODLVIS_COLLAPSED = 0x20,
    ODLVIS_EXPANDED = 0x40,
    ODLVIS_HILITE1 = 0x80,
    ODLVIS_HILITE2 = 0x100
};

// Hit flags.
enum
{
    ODLVHT_NOWHERE = 0x001,
    ODLVHT_ONIMAGE = 0x002,
    ODLVHT_ONCHECK = 0x004,
    ODLVHT_ONLABEL = 0x008,
    ODLVHT_ONEXTRA = 0x010,
    ODLVHT_ONBUTTON = 0x020,
    ODLVHT_TOPROW = 0x040,
    ODLVHT_ABOVE = 0x100,
    ODLVHT_BELOW = 0x200,
    ODLVHT_TORIGHT = 0x400,
    ODLVHT_TOLEFT = 0x800
};

// Column flags beyond the header format (bits 0-15) and the extension flags (bits 16-23).
enum
{
    ODLVCF_SORTHINT = 0x00080000,
    ODLVCF_FIXEDWIDTH = 0x00040000,
    ODLVCF_RESERVEIMAGE = 0x01000000,
    ODLVCF_RESERVECHECK = 0x02000000,
    ODLVCF_NOFOCUS = 0x04000000
};

// Tree insert positions and the root's name in calls.
#define ODLV_ROOT (reinterpret_cast<ODLVTREENODE*>(static_cast<UINT_PTR>(0xFFFF0000u)))
#define ODLV_FIRST (reinterpret_cast<ODLVTREENODE*>(static_cast<UINT_PTR>(0xFFFF0001u)))
#define ODLV_LAST (reinterpret_cast<ODLVTREENODE*>(static_cast<UINT_PTR>(0xFFFF0002u)))
#define ODLV_SORT (reinterpret_cast<ODLVTREENODE*>(static_cast<UINT_PTR>(0xFFFF0003u)))

struct ODLVTREENODE
{
    ODLVTREENODE* parent;
    ODLVTREENODE* firstChild;
    ODLVTREENODE* nextSibling;
    int row;
    int nodeColumn;
    int expanded;
    int level;
};

struct ODLVCOLUMN
{
    UINT32 flags;
    int width;
    int minWidth;
    int maxWidth;
    int image;
    const char* text;
};

struct ODLVITEM
{
    UINT mask;
    int row;
    int column;
    char* text;
    int textSize;
    int colour;
    int image;
    int check;
    int rowColour;
    int extraHeight;
    int indent;
    UINT state;
    UINT_PTR data;
    int overlay;
};

struct ODLVFINDINFO
{
    UINT flags; // 0x001 text, 0x002 prefix, 0x004 image, 0x008 check, 0x010 data, 0x100 wrap,
                // 0x200 backwards
    const char* text;
    int image;
    int check;
    UINT_PTR data;
};

struct ODLVNOTIFY
{
    NMHDR hdr;
    UINT key; // key or keyboard flags
    int x;
    int y;
    UINT flags; // hit flags or another value
    ODLVTREENODE* node;
    int row;
    int column;
    UINT_PTR value1;
    UINT_PTR value2;
};

struct ODLVDISPINFO
{
    NMHDR hdr;
    ODLVITEM item;
};

// ODLVN_DRAWCELL: the cell the parent draws.
struct ODLVDRAWNOTIFY
{
    NMHDR hdr;
    ODLVITEM* item;
    HDC hdc;
    RECT rect;
};

// ODLVN_DRAWEXTRA: the band below a row's first row height.
struct ODLVDRAWEXTRA
{
    NMHDR hdr;
    UINT reserved; // not set
    int row;
    UINT state;
    HDC hdc;
    RECT rect;
    UINT_PTR data;
};

struct ODLVEDITNOTIFY
{
    NMHDR hdr;
    int unused;
    int row;
    int column;
    BOOL button;
    HWND editor;
    RECT rect;
    UINT ch; // first character on begin, end key on end
    char* text;
    UINT_PTR data;
};

struct ODLVHITTEST
{
    int x;
    int y;
    UINT flags;
    ODLVTREENODE* node;
    int row;
    int column;
    int display;
    int visible;
    RECT rect;
};

typedef int(CALLBACK* ODLVCompareFunc)(int row1, int column1, int row2, int column2, LPARAM user);

// '?' any one character, '*' any run; compared in lower case.
BOOL ODWildcardMatch(const char* text, const char* pattern);
// The order of two GBK texts: character codes compared, a double-byte character after every
// single-byte one (the system's multibyte compare under code page 936).
int ODCompareMbText(const char* a, const char* b);

// Copies text into out (size bytes with the terminator) without splitting a double-byte
// character; answers the bytes copied.
int ODCopyMbText(char* out, int size, const char* text);

// An item record of column 0 with a text and the image, check and colour given (each only
// when it is 0 or more).
ODLVITEM ODMakeItem(const char* text, int image, int check, int colour);

// A cell of a row: the text keeps its own length, so any character may stand in it.
struct ODLVCELL
{
    int image;
    int overlay;
    int check;
    int colour;
    bool hasText;
    std::string text;
    ODLVCELL() : image(-1), overlay(-1), check(-1), colour(-1), hasText(false) {}
};

struct ODLVROW
{
    std::vector<ODLVCELL> cells;
    int colour;
    int extraHeight;
    int indent;
    UINT state;
    UINT_PTR data;
    ODLVTREENODE* node;
    ODLVROW() : colour(-1), extraHeight(0), indent(-1), state(0), data(0), node(NULL) {}
};

class CODListHeaderCtrl : public CODHeaderCtrl
{
    DECLARE_DYNAMIC(CODListHeaderCtrl)
public:
    BOOL SetItemMinMax(int item, int minimum, int maximum);

protected:
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CODListCtrl : public CWnd
{
    DECLARE_DYNCREATE(CODListCtrl)
public:
    enum
    {
        ColBackground = 1,
        ColBkSelected,
        ColBkSelectedNoFocus,
        ColText,
        ColTextSelected,
        ColTextSelectedNoFocus,
        ColGrid,
        ColTreeLine,
        Col3DFace,
        Col3DLight,
        Col3DShadow,
        Col3DHilight,
        Col3DDarkShadow,
        ColCount = 14
    };

    CODListCtrl();
    ~CODListCtrl() override;

    static void LoadTheme();
    static COLORREF s_colours[ColCount];
    static int s_nBkImageID, s_nTopLeftImageID, s_nTopImageID, s_nLeftImageID;

    // Creation.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL Init();
    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ReloadTheme();

    DWORD GetListStyle() const { return m_dwStyle; }
    void ModifyListStyle(DWORD remove, DWORD add);
    // Changes the window's style and, with its low word, the list's own (ModifyListStyle);
    // flags as CWnd::ModifyStyle (the frame is recomputed when WS_BORDER changes).
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL SetOption(int option, UINT_PTR value);
    UINT_PTR GetOption(int option) const;
    void SetRedraw(BOOL redraw);
    CODListHeaderCtrl* GetHeaderCtrl() { return m_header.m_hWnd ? &m_header : NULL; }

    // Items.
    BOOL GetItem(ODLVITEM* item);
    BOOL SetItem(const ODLVITEM* item, BOOL redraw = TRUE);
    int GetItemText(int row, int column, char* buffer, int size);
    CString GetItemText(int row, int column);
    BOOL SetItemText(int row, int column, const char* text);
    // Image and check: -1 for a cell without one, -2 for a bad row or column.
    int GetItemImage(int row, int column);
    BOOL SetItemImage(int row, int column, int image);
    int GetItemCheck(int row, int column);
    BOOL SetItemCheck(int row, int column, int check);
    UINT_PTR GetItemData(int row);
    BOOL SetItemData(int row, UINT_PTR data);
    UINT GetItemState(int row);
    BOOL SetItemState(int row, UINT value, UINT mask);
    int InsertItem(ODLVITEM* item);
    int InsertItem(int row, const char* text, int image = -1, int check = -1, int colour = -1);
    int InsertItem(const char* text) { return InsertItem(0x7FFFFFFF, text); }
    int AppendTopRow(ODLVITEM* item);
    int DeleteItem(int row);
    BOOL DeleteAllItems();
    void SetItemCount(int count);
    int GetItemCount() const;
    int GetDisplayCount() const { return static_cast<int>(m_order.size()); }
    void SetRowHeight(int height);
    int GetRowHeight() const { return m_nRowHeight; }
    void SetCompareFunc(ODLVCompareFunc func, LPARAM user);
    int RowToDisplay(int row);
    int DisplayToRow(int display) const;
    BOOL SetDisplayOrder(const std::vector<int>& order);
    const std::vector<int>& GetDisplayOrder() const { return m_order; }
    BOOL MoveRowUp(int display);
    BOOL MoveRowDown(int display);
    int FindItem(const ODLVFINDINFO* info, int column, int start);
    void SetNotifyMask(UINT mask) { m_nNotifyMask = mask; }

    // Virtual slots for derived classes.
    virtual CString GetRowText(int row, const char* separator);
    virtual void DrawCell(CDC* dc, RECT rect, ODLVITEM* item, int display);
    virtual int DrawCellImage(CDC* dc, RECT rect, ODLVITEM* item);
    virtual int DrawCellCheck(CDC* dc, RECT rect, ODLVITEM* item);
    virtual int DrawCellText(CDC* dc, RECT rect, ODLVITEM* item);
    virtual void FillBackground(CDC* dc, const RECT& rect, COLORREF colour);
    virtual int CompareCells(int row1, int column1, int row2, int column2);
    virtual int CompareItems(const ODLVITEM* item1, const ODLVITEM* item2);
    virtual BOOL EditCell(int display, int visible, UINT ch);
    virtual void EndEdit(BOOL commit, const ODLVEDITNOTIFY* record);
    virtual LRESULT SendNotify(NMHDR* hdr);
    virtual void ResetColours();
    virtual int GetWheelScrollLines();
    virtual ODLVROW* GetRow(int row, int column, UINT mask);
    virtual BOOL SetRow(int row, const ODLVROW& record);
    virtual BOOL FetchRow(ODLVROW* record, int row, int column, UINT mask);
    // The cached record of a virtual row, NULL when it is not cached; AllocCachedRow takes the
    // row's slot (dropping what it held) and answers a blank record for the current columns.
    virtual ODLVROW* GetCachedRow(int row);
    virtual ODLVROW* AllocCachedRow(int row);
    virtual void InvalidateCachedRow(int row);
    virtual void OnCellTip(ODLVITEM* item, const RECT& label);
    virtual void SelectRange(int first, int last, BOOL select, BOOL add, BOOL toggle, BOOL notify);
    virtual void DrawList(CDC* dc);
    virtual void DrawRow(CDC* dc, RECT rect, const RECT& clip, int display, BOOL odd);
    // The expand button of a tree row in the square of side bottom - top at left; answers
    // the square's right edge.
    virtual int DrawTreeButton(CDC* dc, int left, int top, int right, int bottom, BOOL expanded);
    virtual void SortRange(int column, int low, int high, BOOL ascending);
    virtual void SortChildren(int column, ODLVTREENODE* node, BOOL ascending, BOOL recursive);
    // Whether Shift or Ctrl is down while a key is handled (the thread's key state).
    virtual BOOL IsKeyDown(int vk) const;

    // Colours, fonts and images.
    COLORREF SetColour(int index, COLORREF colour, BOOL redraw);
    COLORREF GetColour(int index) const;
    void SetFocusRectStyle(COLORREF colour, int penStyle);
    int InsertColour(int index, COLORREF colour);
    BOOL RemoveColour(int index);
    void RemoveAllColours();
    COLORREF GetColourAt(int index) const;
    BOOL SetColourAt(int index, COLORREF colour);
    // Copies each list given into the list's own memory image list; the header shows the
    // normal list itself, which the caller keeps alive.
    BOOL SetImageLists(CImageList* normal, CImageList* check);
    // The copy of the normal images (NULL until images are set).
    CHMMemImageList* GetImageList() const { return m_pImages; }
    BOOL SetBkImage(HBITMAP bitmap);
    // A bitmap resource of the library's resource module; FALSE when it cannot be loaded.
    BOOL SetBkImage(const char* resourceName);
    // The colour that the copy of the normal images blends highlighted images towards.
    COLORREF SetImageTint(COLORREF colour);
    // The control's palette: the colour table's colours, then the background image's DIB
    // colours (a halftone palette beyond 256); NULL without entries.
    HPALETTE GetPalette() const { return static_cast<HPALETTE>(m_palette.GetSafeHandle()); }
    // Height DrawText gives the text with word breaks in rect, or without one in a rectangle
    // as wide as the shown columns; -1 without a device context.
    int GetTextHeight(CFont* font, const char* text, const RECT* rect);
    void SetEdgeImages(BOOL owns, HBITMAP corner, HBITMAP left, HBITMAP top);
    int GetLinesHeight(CFont* font, int lines);

protected:
    BOOL RebuildPalette();

public:
    // Columns.
    int InsertColumn(int index, const ODLVCOLUMN* column, BOOL refresh = TRUE);
    BOOL SetColumn(int index, const ODLVCOLUMN* column, BOOL refresh = TRUE);
    BOOL DeleteColumn(int index);
    void DeleteAllColumns();
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int ShowColumn(int column, int position);
    BOOL HideColumn(int column);
    BOOL HideAllColumns();
    BOOL IsColumnVisible(int column) { return ColumnToVisible(column) >= 0; }
    int GetVisibleColumnCount() const { return static_cast<int>(m_visible.size()); }
    int VisibleToColumn(int visible);
    int ColumnToVisible(int column);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    void SetFirstColumnExtra(int width);
    void AutoSizeColumn(int headerItem);
    void EnableHeaderDragDrop(BOOL enable);
    void SetFieldChooser(CODFieldChooserList* chooser);
    CODFieldChooserList* GetFieldChooser() const { return m_pChooser; }
    BOOL SortColumn(int column, BOOL ascending);
    BOOL ReSort();
    BOOL GetSortColumn(int* column, BOOL* ascending);
    CString BuildColumnLayout();
    BOOL ApplyColumnLayout(const char* layout);
    BOOL SaveColumnLayout(const char* section, const char* entry);
    BOOL LoadColumnLayout(const char* section, const char* entry);
    void SyncVisibleColumns();
    int GetTotalWidth() const { return m_nTotalWidth; }

    // Geometry, scrolling, hit tests.
    int CountFit(BOOL stopPartial, int* first, int* last, BOOL backwards);
    BOOL GetCellRect(int display, int visible, RECT* rect, int part);
    BOOL GetSubItemRect(int row, int column, RECT* rect, int part);
    BOOL MeasureCell(int row, int column, SIZE* size, BOOL withoutImages);
    int GetTopIndex() const { return m_nTopIndex; }
    int GetCountPerPage(BOOL stopPartial);
    BOOL IsItemVisible(int row, BOOL partial);
    BOOL EnsureVisible(int row, BOOL partial);
    BOOL EnsureDisplayVisible(int display, BOOL partial);
    void EnsureColumnVisible(int visible);
    void PageUp() { OnVScroll(SB_PAGEUP, 0, NULL); }
    void PageDown() { OnVScroll(SB_PAGEDOWN, 0, NULL); }
    int GetHScrollPos() const { return m_nHPos; }
    void ScrollTo(int bar, int position);
    // The bar's position (tracking: the thumb's while it is dragged), limited to the row count
    // (SB_VERT) or the total width (SB_HORZ); the setter writes the bar only.
    int GetScrollPos(int bar, BOOL tracking);
    void SetScrollPos(int bar, int position, BOOL redraw);
    int HitTest(ODLVHITTEST* hit);
    void RedrawItems(int first, int last);
    void RedrawDisplayItems(int first, int last, BOOL updateNow);
    const RECT& GetRowsRect() const { return m_rcRows; }

    // Selection and focus.
    void DeselectAll();
    void SelectAll();
    void InvertSelection();
    BOOL SelectItem(int row, BOOL add);
    BOOL SelectItems(const int* rows, int count, BOOL add);
    // Tree forms: the nodes' rows are selected (FALSE for a node without a row).
    BOOL SelectItem(ODLVTREENODE* node, BOOL add);
    BOOL SelectItems(ODLVTREENODE* const* nodes, int count, BOOL add);
    int GetFirstSelected();
    int GetNextSelected(int row);
    int GetSelectedRows(int* rows, int size);
    std::vector<int> GetSelectedDisplayIndexes();
    BOOL SetFocusCell(int display, int visible);
    int GetFocusCell(int* visible) const;
    int GetAnchor() const { return m_nAnchor; }
    void SelectMatching(int column, const char* pattern, BOOL add);
    void SelectByData(int column, UINT_PTR limit, BOOL add);
    // Copies the selected rows as text; FALSE when the clipboard could not be opened or
    // filled, and when memory ran out before every row was copied (what was gathered is kept).
    BOOL CopySelectionToClipboard();
    HWND GetEditor() const { return m_hEditor; }

    // Tree rows.
    ODLVTREENODE* InsertTreeItem(const char* text, int image, int check, int colour,
                                 ODLVTREENODE* parent, ODLVTREENODE* after, int nodeColumn);
    ODLVTREENODE* InsertTreeItem(ODLVITEM* item, ODLVTREENODE* parent, ODLVTREENODE* after,
                                 int nodeColumn);
    BOOL DeleteTreeItem(ODLVTREENODE* node);
    ODLVTREENODE* GetNextNode(ODLVTREENODE* node, int code);
    ODLVTREENODE* GetRowNode(int row);
    int GetNodeRow(ODLVTREENODE* node) const { return node ? node->row : -1; }
    void SetNodeColumn(ODLVTREENODE* node, int column);
    // The node's column when it still names one of the list's columns, else -1.
    int NodeColumnOf(const ODLVTREENODE* node) const;
    BOOL NodeHasChildren(ODLVTREENODE* node) const;
    BOOL IsParentOf(ODLVTREENODE* parent, ODLVTREENODE* node) const;
    BOOL IsAncestorOf(ODLVTREENODE* ancestor, ODLVTREENODE* node) const;
    int CountChildren(ODLVTREENODE* node, BOOL recursive) const;
    BOOL Expand(ODLVTREENODE* node, int code);
    BOOL ExpandBranch(ODLVTREENODE* node, int code, int depth);
    BOOL EnsureNodeVisible(ODLVTREENODE* node, BOOL partial);
    void SetTreeLines(BOOL on);

protected:
    struct ColumnDef
    {
        UINT32 flags;
        int width;
        int minWidth;
        int maxWidth;
        int image;
        CString text;
    };

    BOOL IsTree() const { return (m_dwStyle & (ODLVS_TREE | ODLVS_TREEITEMS)) != 0; }
    BOOL IsVirtual() const { return (m_dwStyle & ODLVS_VIRTUAL) != 0; }
    void Layout(int cx, int cy);
    void ApplyScroll(int bar);
    void UpdateScrollBars();
    BOOL ScrollInfo(int bar, SCROLLINFO* info, BOOL set);
    CWnd* ScrollContainer();
    void SetFocusInternal(int display);
    void FocusFromRow(int row);
    ODLVCELL* CellOf(ODLVROW* row, int column);
    void InsertBlankCell(int column);
    void DeleteRowInternal(int row);
    void RemoveExtra();
    void ApplyExtra();
    void FillHeaderEx(int headerItem, int column);
    int ColumnOfHeaderItem(int item);
    int RowHeightOf(int display);
    void SelectState(int display, BOOL select, BOOL toggle, BOOL notify, BOOL* vetoed);
    // column: -1 for the selection notifications, 0 for a deleted row.
    LRESULT NotifyRow(int code, int row, UINT_PTR value1, UINT_PTR value2, int column = -1);
    LRESULT NotifyColumn(int code, int column);
    LRESULT NotifyMouse(int code, UINT keys, CPoint point, const ODLVHITTEST& hit);
    void HeaderNotify(NMHEADERA* nm, LRESULT* result);
    // Tree helpers.
    void RebuildOrder();
    void AppendBranch(ODLVTREENODE* node);
    void LinkNode(ODLVTREENODE* node, ODLVTREENODE* parent, ODLVTREENODE* after, int defaultColumn,
                  BOOL ascending);
    void DeleteNode(ODLVTREENODE* node);
    ODLVTREENODE* SaveFocusNode();
    void RestoreFocusNode(ODLVTREENODE* node);
    ODLVTREENODE* RootOf(ODLVTREENODE* node) { return node == ODLV_ROOT ? &m_root : node; }
    void DrawTreeLines(HDC hdc);
    void DrawFocusFrame(HDC hdc, RECT r, BOOL row);
    void KeyMove(int target, BOOL shift, BOOL ctrl);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    DECLARE_MESSAGE_MAP()

    friend class CODInplaceEdit;
    friend class CODFieldChooserList;

    CODListHeaderCtrl m_header;
    DWORD m_dwStyle;
    std::vector<ColumnDef> m_columns;
    std::vector<ODLVROW> m_rows;
    ODLVROW m_topRow;
    std::vector<int> m_order;
    std::vector<int> m_rowToDisplay;
    BOOL m_bOrderChanged;
    std::vector<int> m_sel;
    std::vector<int> m_visible;
    BOOL m_bHeaderOrderChanged;
    // Virtual mode.
    int m_nVirtualCount;
    std::vector<std::pair<int, ODLVROW>> m_cache;
    ODLVROW m_scratch;
    // Geometry.
    RECT m_rcHeader, m_rcTopRow, m_rcRows;
    int m_nRowHeight;
    int m_nTotalWidth;
    int m_nTopIndex;
    int m_nHPos;
    int m_nMargin;
    int m_nCheckW, m_nCheckH;
    int m_nImageW, m_nImageH;
    BOOL m_bInLayout;
    BOOL m_bRedraw;
    BOOL m_bCreatedHere; // made by Create, not subclassed from a dialog
    BOOL m_bDoubleBuffer;
    // Focus and selection.
    int m_nFocus;
    int m_nFocusColumn;
    int m_nAnchor;
    BOOL m_bHasFocus;
    BOOL m_bTypeToEdit;
    UINT m_nNotifyMask;
    // Options.
    CString m_strEmpty;
    int m_nGridStyle;
    CString m_strSortHint;
    BOOL m_bUseCache;
    BOOL m_bVarHeights;
    BOOL m_bHScroll;
    int m_nCheckStyle;
    int m_nImageHighlight;
    COLORREF m_crOption13;
    CString m_strCopySep;
    // The indent string of every list's row text (option 15) and the cell separator
    // (option 8): one of each for the class.
    static CString s_strIndent;
    static char s_chSeparator;
    // Sorting.
    ODLVCompareFunc m_pCompare;
    LPARAM m_lCompareUser;
    int m_nFirstExtra;
    BOOL m_bExtraApplied;
    int m_nExtraItem; // the header item that carries the extra width
    // Painting.
    COLORREF m_colours[ColCount];
    std::vector<COLORREF> m_colourTable;
    COLORREF m_crFocusPen;
    int m_nFocusPenStyle;
    LOGFONT m_lfNormal;
    HFONT m_hFont, m_hBold;
    CHMMemImageList* m_pImages;
    CHMMemImageList* m_pChecks;
    HBITMAP m_hBkImage, m_hCorner, m_hLeftEdge, m_hTopEdge;
    CPalette m_palette;
    // Editing.
    HWND m_hEditor;
    int m_nEditRow, m_nEditColumn;
    // Tree.
    ODLVTREENODE m_root;
    BOOL m_bTreeLines;
    CODFieldChooserList* m_pChooser;
};
