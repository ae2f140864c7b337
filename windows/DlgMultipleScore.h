// CDlgMultipleScore: the small popup in which the player picks a score multiplier between
// hands: up to five choice buttons, a countdown, a marker on the default choice and a link to
// the platform's member pages. A pick (or the countdown's end) answers the server's offer
// with request 0xB00A {my chair, index, 0}, once per offer.
//
// The offer is untrusted: the highest choice is clamped to 0-4 (five buttons) and the seconds
// to 1-99. The member page opens only through OpenUrl. GUI thread only.
#pragma once

#include <stdint.h>

#include "afxwin.h"
#include "net/MessageHeader.h"
#include "windows/skin/HyperLinkStatic.h"
#include "windows/skin/SkinButton.h"

class CGameTheme;

#pragma pack(push, 1)
struct MultiplierRequest
{
    DWORD id;     // 0xB00A
    DWORD length; // 12
    uint32_t chair;
    uint32_t index;
    uint32_t zero;
};
#pragma pack(pop)
static_assert(sizeof(MultiplierRequest) == 20, "request 0xB00A is 20 bytes");

const UINT ID_MULTIPLE_FIRST = 140; // 140-144

class CDlgMultipleScore : public CWnd
{
public:
    explicit CDlgMultipleScore(CWnd* owner);
    ~CDlgMultipleScore() override;

    BOOL CreateWnd(); // hidden popup "MultipleScore"

    void ShowChoice(int highest, int seconds);
    void OnChoice(int index);
    void SendChoice();
    void ApplyTheme(CGameTheme* theme);

    BOOL m_bAnswerPending; // set by the frame when it shows the window for an offer

    // ---- read by tests ----
    int GetDefaultChoice() const { return m_nDefault; }
    int GetSeconds() const { return m_nSeconds; }
    CSkinButton& Button(int i) { return m_btn[i < 0 ? 0 : (i > 4 ? 4 : i)]; }
    static const RECT& LinkHotRect();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnChoice0() { OnChoice(0); }
    afx_msg void OnChoice1() { OnChoice(1); }
    afx_msg void OnChoice2() { OnChoice(2); }
    afx_msg void OnChoice3() { OnChoice(3); }
    afx_msg void OnChoice4() { OnChoice(4); }
    DECLARE_MESSAGE_MAP()

private:
    void Send(int index);
    void Render();
    RECT WindowRect() const;
    CString MemberAddress() const;

    CWnd* m_pOwner;
    CSkinButton m_btn[5];
    CHyperLinkStatic m_link;
    CString m_text;
    CDC m_memDC;
    CBitmap m_bmp;
    HGDIOBJ m_hOldBmp; // the memory DC's first bitmap (a handle: SelectObject's wrapper is a temporary)
    int m_nSeconds;
    int m_nDefault;
    POINT m_ptText;
    COLORREF m_crLink;
};
