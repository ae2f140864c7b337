// CODHeaderCtrl: the library's flat, skinned column header. It is the system's header control
// (item storage, order arrays, hit tests, layout) with every pixel painted here: background
// colour or image, text, a sort arrow and two-pixel dividers. Each column carries an extension
// record (minimum, maximum and fixed width, tooltip text, two owner words). Divider dragging is
// tracked here and kept inside the column's limits; columns are reordered by the header's own
// drag and drop, which reports HDN_BEGINDRAG / HDN_ENDDRAG to the parent and a drop result
// (0 inside the header, 1 over the drop-target window, 2 outside with a column that cannot be
// removed, -1 elsewhere). Theme section "ODHeaderCtrl".
#pragma once
#include "afxwin.h"
#include "AfxHeaderCtrl.h"

#include <commctrl.h>

#include <vector>

class CODHeaderDropWnd;
class CODHeaderDragWnd;

struct ODHeaderItemEx
{
    UINT32 flags; // 1 automatic width, 2 it includes the arrow, 4 fixed width, 16 keep on drag-out
    int minWidth;
    int maxWidth; // 0 or less: none
    CString tooltip;
    UINT32 extra1;
    UINT32 extra2;
    ODHeaderItemEx() : flags(0), minWidth(0), maxWidth(0), extra1(0), extra2(0) {}
};

enum
{
    ODHIX_AUTOWIDTH = 0x01,
    ODHIX_AUTOARROW = 0x02,
    ODHIX_FIXED = 0x04,
    ODHIX_NOREMOVE = 0x10
};

class CODHeaderCtrl : public CHeaderCtrl
{
    DECLARE_DYNCREATE(CODHeaderCtrl)
public:
    CODHeaderCtrl();
    ~CODHeaderCtrl() override;

    static void LoadTheme();
    static COLORREF s_crText, s_crDividerLight, s_crDividerDark;
    static int s_nHeaderImageID, s_nLeftShadowImageID;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    void ApplyTheme(int drawMode);

    using CHeaderCtrl::HitTest;

    BOOL SetProperty(int property, INT_PTR value);
    BOOL GetItemEx(int index, ODHeaderItemEx* ex) const;
    BOOL SetItemEx(int index, const ODHeaderItemEx* ex);
    BOOL StoreItemEx(int index, const ODHeaderItemEx* ex);
    UINT32 GetItemExFlags(int index) const;
    BOOL SetItemExFlags(int index, UINT32 flags);
    UINT32 GetItemExData(int index) const;

    void SetSortColumn(int column, BOOL ascending);
    int GetSortColumn(BOOL* ascending) const;
    void EnableSortArrow(BOOL enable, BOOL redraw);
    void SetHeight(int height) { m_nFixedHeight = height; }
    int GetHeight() const;
    COLORREF SetTextColor(COLORREF color, BOOL redraw);
    void SetDividerColors(COLORREF dark, COLORREF light, BOOL redraw);
    // The header picture (drawn in drawMode: 1 once at the top left, 3 tiled, else stretched):
    // a bitmap (deleted here when owned), a bitmap resource or a typed picture resource (by
    // type name, or by kind when the name is NULL) of the library's resource module, or a file.
    // The loaders answer FALSE when nothing could be loaded (the old picture is then kept).
    void SetBkImage(BOOL owns, HBITMAP bitmap, int drawMode, BOOL redraw);
    BOOL SetBkImageFromBitmapId(UINT id, int drawMode, BOOL redraw);
    BOOL SetBkImageFromResource(UINT id, const char* typeName, int kind, WORD language,
                                int drawMode, BOOL redraw);
    BOOL SetBkImageFromFile(const char* path, int drawMode, BOOL redraw);
    // Drawn at the left top at its own size over the background.
    void SetLeftShadowImage(BOOL owns, HBITMAP bitmap, BOOL redraw);
    BOOL HasBkImage() const { return m_hBkImage != NULL; }
    // Background colour or picture, then the left shadow, over rect of hdc.
    void PaintBackground(HDC hdc, const RECT& rect);
    COLORREF GetTextColor() const { return m_crText; }
    int GetSpacing() const { return m_nSpacing; }
    // The tool under a client point: a visible child window of the header first (as a tool
    // by its handle; answers its control id), else the column with its rectangle (flags
    // ToolFlag, text by call-back, id ToolId; answers the column); -1 for neither.
    int OnToolHitTest(CPoint point, TOOLINFOA* info) const;
    enum
    {
        ToolId = 0xFF37ED5D,
        ToolFlag = 0x40000000
    };
    BOOL IsFitting() const { return m_bFitting; }
    void FitColumns(int fixed);
    int GetAutoWidth(int index);

    int GetDropResult() const { return m_nDropResult; }
    int GetHotDivider() const { return m_nHotDivider; }
    // The marker window is recoloured when it exists; its colour, -1 without one.
    void SetDropMarkerColor(COLORREF color);
    COLORREF GetDropMarkerColor() const;
    HWND GetDropMarkerWnd() const;
    int SetHotDivider(int divider);
    int SetHotDividerByPoint(POINT pt);
    BOOL IsDragging() const { return m_bDragging; }

    // Owner-drawn columns (HDF_OWNERDRAW) are handed here; the header draws nothing for them.
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    // One column in rect (already narrowed by the spacing): its image from the header's image
    // list, its bitmap, its text and the sort arrow, placed by the column's alignment.
    virtual void DrawItem(CDC* dc, RECT rect, HDITEMA* item, BOOL sort, BOOL ascending);
    // The size of the images of the header's image list (read from its image 0).
    SIZE GetImageSize() const { return m_szImage; }
    BOOL IsDoubleBuffered() const { return m_bDoubleBuffer; }
    HWND GetDragWnd() const;
    // The header's own copy of the font it was given (WM_SETFONT), the default GUI font until
    // then: the columns are written and measured in it.
    HFONT GetHeaderFont() const { return m_hFont; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The header messages that carry a pointer (items, rectangles, order arrays, the layout
    // record, hit tests, the image list): taken only from this thread, never null.
    BOOL CarriesPointer(UINT message) const override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    HWND GetToolTipWnd() const { return m_hTip; }

protected:
    // The column under a client point (-1 none) and the hit flags.
    int HitTest(POINT pt, UINT* flags) const;
    void EnableToolTips(BOOL enable);
    void TrackToolTip(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL AnswerToolTipText(NMHDR* hdr);
    void Paint(HDC hdc, const RECT& client);
    void DrawArrow(HDC hdc, int x, int top, int bottom, BOOL ascending);
    // The column's HDITEM goes with the notification; width >= 0 replaces its width.
    LRESULT SendHeaderNotify(UINT code, int item, int button, int width = -1);
    void ClampWidth(int index, int* width) const;
    // The widths a column may take: a fixed column only its own width.
    void GetWidthLimits(int index, int width, int* lo, int* hi) const;
    // Theme, picture draw mode and the window marks: after WM_CREATE, or when an existing
    // header is taken over.
    void InitWindow();
    void PreSubclassWindow() override;
    // pt: where the button came up (client coordinates).
    void EndDrag(BOOL drop, POINT pt);
    void DestroyDropMarker();
    void DestroyDragWnd();
    void DrawImage(HDC hdc, int image, const RECT& space);
    void DrawBitmapAt(HDC hdc, HBITMAP bitmap, SIZE size, int x, const RECT& space);
    HCURSOR NoDropCursor() const;
    void RestoreDefaultColors();
    // WM_SETFONT: a copy of the font (NULL: the default GUI font) made here.
    void CopyFont(HFONT font);
    // WM_CANCELMODE in the middle of a column drag: the drag ends without a drop.
    void CancelDrag();
    void ResetDrag(); // the drag's state, window and marker gone; the capture left alone

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

    std::vector<ODHeaderItemEx> m_ex;
    int m_nSpacing;
    int m_nArrowW, m_nArrowH;
    BOOL m_bStaticBorder;
    BOOL m_bAutoFit;
    BOOL m_bFitting;
    BOOL m_bSortArrow;
    int m_nSortColumn;
    BOOL m_bAscending;
    COLORREF m_crArrowLight, m_crArrowShadow, m_crBk, m_crText, m_crLight, m_crDark;
    COLORREF m_crDropMarker;
    int m_nFixedHeight;
    HBITMAP m_hBkImage;
    int m_nBkDrawMode;
    HBITMAP m_hLeftShadow;
    HWND m_hTip;    // our own tooltip (property 6), NULL when off
    int m_nTipItem; // the item whose rectangle is the tool, -1 none
    HWND m_hDropTarget;
    UINT m_nNoDropCursor;
    // Mouse state.
    int m_nPressed;    // item pressed on its body, -1 none
    int m_nTracking;   // item whose divider is dragged, -1 none
    int m_nTrackStart; // its left edge
    POINT m_ptDown;
    BOOL m_bDragging;
    BOOL m_bDragNoWindow;
    int m_nDropOrder; // order position the dragged item would land before, -1 no move
    int m_nDropResult;
    int m_nHotDivider;
    CODHeaderDropWnd* m_pDropWnd; // the drop marker, from the first hot divider
    CODHeaderDragWnd* m_pDragWnd; // the floating copy of the dragged column, while dragging
    RECT m_rcDropTarget;          // screen rectangle of the drop target when the drag began
    int m_nTrackMin, m_nTrackMax; // allowed widths of the tracked divider's column
    BOOL m_bCursorClipped;
    SIZE m_szImage; // image size of the header's image list
    BOOL m_bDoubleBuffer;
    BOOL m_bCreating; // inside Create: WM_CREATE does the window's set-up
    LOGFONTA m_lf;
    HFONT m_hFont;
};
