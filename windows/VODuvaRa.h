// CVODuvaRa: the window that hosts the platform's chat control (VODuvaRa.dll in the
// platform's shared folder) and the typed interface through which the table drives it.
// Every operation is one dispatch call by id on the control; the newer methods are called
// only when the control file in the shared folder is new enough (the version is read when
// the object is constructed; a missing file fails every gate). Operations on a host without
// a control window call nothing and return FALSE or 0. GUI thread only.
//
// The control is made again when the table changes its skin (the frame destroys and
// creates it). Its user list lives in the control's window, so the host keeps the list's rows
// (every column's text) when the control's window is destroyed and gives them to the new
// control: the players stay listed for the rest of the game.
#pragma once

#include <string>
#include <vector>

#include "afxwin.h"
#include "core/data/HMModuleVersion.h"

// The chat control's class id.
extern const CLSID CLSID_ChatControl;

class CVODuvaRa : public CWnd
{
    DECLARE_DYNCREATE(CVODuvaRa)
public:
    CVODuvaRa();

    // Creates the control in place (the class name and context are not used). FALSE: no chat.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;

    // Keeps the user list's rows before the control goes.
    BOOL DestroyWindow() override;

    const CHMModuleVersion& GetControlVersion() const { return m_version; }

    void SetProperty18(LPCSTR host); // the chat server's host
    void SetProperty19(short port);  // the chat server's port
    BOOL Method35();                 // after the two properties
    void Method41();                 // set-up after creation
    long GetListWnd();               // the handle of the control's user list
    BOOL Method47(long a, long b, LPCSTR c, LPCSTR d, LPCSTR e, long f, long g); // identity
    BOOL Method49(long a, long b);           // the caption record
    BOOL Method50(short value);              // 300 after creation
    void AddText(long kind, LPCSTR text);    // the local user's sent lines, kind 4
    void Method54();                         // first call after creation
    BOOL Method56();                         // close check: FALSE holds the close back
    void Method57(BOOL value);               // first call of the set-up
    long Method64(LPCSTR name, long number); // a user's name entry
    long Method66(LPCSTR name, long number); // a player's number in the user list
    void Method70(BOOL value);
    void Method75(LPCSTR text); // formatted system lines
    void SetNotifyWindow(long window, long sentMessage, long receivedMessage);
    void Method77(long* text); // the address of a chat line's text
    void Method87(BOOL value); // only from version 2.7.0.13 on

    // The rows kept from the last control's user list (each the texts of its columns).
    const std::vector<std::vector<std::string>>& GetKeptRows() const { return m_keptRows; }
    // Gives a control made again, once the frame has set it up, the rows its user list had.
    void RestoreUserRows();

private:
    BOOL HasControl() const { return m_hWnd != NULL && GetControlSite() != NULL; }
    void KeepUserRows();
    CHMModuleVersion m_version;
    std::vector<std::vector<std::string>> m_keptRows;
};
