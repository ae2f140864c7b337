// The program's own message boxes: a modal dialog with an icon, a message text that may
// carry links (CHyperLinkStatic), one to three buttons chosen like the system's message-box
// types, an optional countdown that closes the box with the default button's result, and
// optional input fields. Two twins with the same behaviour: CMsgBoxDlg on a plain template
// (29810) and CSkinMsgBoxDlg on the skinned dialog base (template 29733, section
// "HMDLG_MsgBox"), whose icon and buttons come from the dialog skin. Esc and WM_CLOSE leave
// a box open: only a button or the countdown closes it. A type above 5 is shown as MB_OK.
//
// A test installs a box driver (SetMsgBoxDriver): it is called with the box's window once
// the box is laid out, and presses buttons or sends the countdown's timer ticks, so no test
// waits on a modal loop.
#pragma once

#include "afxwin.h"
#include "windows/skin/CoolButton.h"
#include "windows/skin/HyperLinkStatic.h"
#include "windows/skin/SkinDialog.h"

// Template and item ids (IDD_MSGBOX, IDD_SKIN_MSGBOX, IDC_MSGBOX_*).
#include "res/resource.h"
// The countdown's timer.
#define MSGBOX_TIMER 1
// Posted to a box once it is laid out when a driver is installed.
#define MSGBOX_DRIVE (WM_APP + 0x2B1)

// The state both twins share: what the caller asked for and what the box answers.
struct MsgBoxState
{
    CString text;
    CString input1;
    CString input2;
    UINT style = 0;
    int seconds = 0;
    int buttonCount = 0;
    int results[3] = {0, 0, 0};
    int defaultResult = IDOK;
    BOOL singleField = FALSE;
    BOOL wantText = FALSE;
    int result = 0;
    HFONT font = NULL; // the box's font, remembered when the dialog manager sets it
};

typedef void (*MsgBoxDriver)(HWND box);
// Installs the driver (NULL removes it); returns the previous one.
MsgBoxDriver SetMsgBoxDriver(MsgBoxDriver driver);
MsgBoxDriver GetMsgBoxDriver();

// Cuts a message into lines at CR/LF (a pair counts once) and at the two characters "\n";
// measures each line with the font (an empty line as one blank). S is the sum of the line
// heights + 2 each, M the widest line.
void MeasureMsgBoxText(HDC dc, const char* text, int* S, int* M);

class CMsgBoxDlg : public CDialog
{
    DECLARE_DYNAMIC(CMsgBoxDlg)
public:
    CMsgBoxDlg(LPCSTR text, UINT style, UINT seconds);
    CMsgBoxDlg(UINT stringId, UINT style, UINT seconds);
    CMsgBoxDlg(BOOL wantText, LPCSTR text, UINT style, UINT seconds);

    MsgBoxState m_box;
    CStatic m_icon;
    CStatic m_countdown;
    CHyperLinkStatic m_textCtrl;
    CButton m_buttons[3];

    BOOL OnInitDialog() override;
    void OnSetFont(CFont* pFont) override;
    void OnCancel() override;
    virtual void OnButton2();

protected:
    afx_msg void OnButton1();
    afx_msg void OnButton3();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    void Press(int index);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()
};

class CSkinMsgBoxDlg : public CSkinDialog
{
    DECLARE_DYNAMIC(CSkinMsgBoxDlg)
public:
    CSkinMsgBoxDlg(LPCSTR text, UINT style, UINT seconds);
    CSkinMsgBoxDlg(UINT stringId, UINT style, UINT seconds);
    CSkinMsgBoxDlg(BOOL wantText, LPCSTR text, UINT style, UINT seconds);
    ~CSkinMsgBoxDlg() override;

    MsgBoxState m_box;
    CStatic m_icon;
    CStatic m_countdown;
    CHyperLinkStatic m_textCtrl;
    CCoolButton m_buttons[3];
    HICON m_hThemeIcon;

    BOOL OnInitDialog() override;
    void OnSetFont(CFont* pFont) override;
    void OnCancel() override;
    void OnDrawForeground(CDC* dc) override;
    virtual void OnButton2();

protected:
    afx_msg void OnButton1();
    afx_msg void OnButton3();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    void Press(int index);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()
};
