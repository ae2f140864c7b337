// CToolTipObj: the program's own tooltip. One object inside the application object shows a
// small balloon (a rounded body with a pointer triangle) with a text and an optional bitmap
// when the mouse rests on a registered window, or on a rectangle of a window, for the
// initial delay (1 s); the balloon goes after the show time (6 s) or at the next click.
// Mouse messages reach it through the application's message filter (RelayEvent). Its
// popup window has the class "ToolTipObjWnd" and its own window procedure.
//
// Tools may leave their rectangle, text or bitmap to a notify window, which is asked with
// WM_USER+33 (rectangle, lParam the item) and WM_USER+34 (text and bitmap, lParam the shown
// copy), sent on this thread. Any process can post those numbers to a window: the notify
// window takes the item only through AskedItem, which knows the one request under way.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "afxwin.h"

#define TTO_GETRECT (WM_USER + 33)
#define TTO_GETTEXT (WM_USER + 34)
#define TTO_TIMER_SHOW 1
#define TTO_TIMER_HIDE 2

struct ToolTipItem
{
    HWND window;
    HWND notify;
    int id;       // -1 for a whole-window tool
    int rectKind; // 0 whole window, 1 fixed rectangle, 2 asked from the notify window
    RECT rect;    // client coordinates of the window
    int imagePos; // 0 alone, 1 right of the text, 2 below, 3 left, 4 above
    int textKind; // 0 none, 1 own, 2 asked
    std::string text;
    int imageKind; // 0 none, 1 own, 2 asked
    HBITMAP bitmap;
};

class CToolTipObj
{
public:
    CToolTipObj();
    virtual ~CToolTipObj();

    BOOL Create(CWnd* owner, HFONT font);
    void AddTool(CWnd* window, LPCSTR text, CWnd* notify = NULL);
    void AddToolImage(CWnd* window, HBITMAP bitmap, CWnd* notify = NULL);
    void AddToolTextImage(CWnd* window, LPCSTR text, HBITMAP bitmap, int imagePos,
                          CWnd* notify = NULL);
    void AddRectTool(CWnd* window, int id, const RECT& rect, LPCSTR text, CWnd* notify = NULL);
    void AddRectToolImage(CWnd* window, int id, const RECT& rect, HBITMAP bitmap,
                          CWnd* notify = NULL);
    void AddRectToolTextImage(CWnd* window, int id, const RECT& rect, LPCSTR text, HBITMAP bitmap,
                              int imagePos, CWnd* notify = NULL);
    void RelayEvent(const MSG* message);
    // The item of the request a tooltip is sending right now on this thread, when lParam is
    // that request's; NULL for anything else (a message posted or sent by anyone else).
    static ToolTipItem* AskedItem(LPARAM lParam);

    HWND GetTipWindow() const { return m_hTip; }
    int GetToolCount() const { return (int)m_tools.size(); }
    const ToolTipItem* GetTool(int i) const
    {
        return i >= 0 && i < (int)m_tools.size() ? &m_tools[i] : NULL;
    }
    const ToolTipItem& GetCurrentTool() const { return m_current; }
    // The tool under a screen point (NULL when none).
    const ToolTipItem* HitTest(POINT screen);
    void Hide();

    int m_nInitialDelay;
    int m_nShowTime;
    COLORREF m_crText;

private:
    static LRESULT CALLBACK TipProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Add(HWND window, int id, int rectKind, const RECT* rect, LPCSTR text, HBITMAP bitmap,
             int imagePos, HWND notify);
    void Show(POINT p);
    void Paint();
    SIZE ContentSize(SIZE* text, SIZE* image);
    static void Ask(ToolTipItem* item, UINT message);

    HWND m_hOwner;
    HFONT m_hFont;
    HWND m_hDesktop;
    HWND m_hTip;
    std::vector<ToolTipItem> m_tools;
    ToolTipItem m_current;
    POINT m_last;
    BOOL m_bLeft;
    BOOL m_bBottom;
    HBRUSH m_hFrame;
    HBRUSH m_hBack;
    BOOL m_bRegistered;
};
