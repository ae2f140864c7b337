// CDlgMessage: the table's skinned message dialog (template 110): a background picture, an
// optional icon, the message text drawn by the dialog itself and one or two skinned buttons.
// The four numbers given with the text choose the look, the buttons and what OK does:
// a = 1 asks a question (OK and cancel); (b, c, d) = (64, 0, 1) is a server text about trustee
// play whose OK toggles trustee play (request 0x21B); (100, 100, 100) is the failed bean
// payment, after which OK leaves the table. Texts are shown as they stand (never used as a
// format); the shop address opens only through OpenUrl. GUI thread only.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "afxwin.h"
#include "windows/skin/SkinButton.h"

#pragma pack(push, 1)
struct TrusteeRequest
{
    DWORD id;     // 0x21B
    DWORD length; // 24
    uint32_t on;  // 1: ask for trustee play, 0: end it
    char name[20];
};
#pragma pack(pop)
static_assert(sizeof(TrusteeRequest) == 32, "request 0x21B is 8 + 24 bytes");

const UINT ID_MESSAGE_OK = 201;
const UINT ID_MESSAGE_CANCEL = 202;

// The platform's web addresses the dialog names (settings, with these defaults).
const char kDefaultWealthShopAddress[] = "http://pay.pexa.example/help.htm";
const char kDefaultMembershipAddress[] = "http://member.pexa.example/buy.htm";
void SetMessageAddresses(const char* wealthShopHelp, const char* membershipPurchase);
const char* GetWealthShopAddress();
const char* GetMembershipAddress();

class CDlgMessage : public CDialog
{
public:
    explicit CDlgMessage(CWnd* parent);
    ~CDlgMessage() override;

    void SetMessage(const char* text, int a, int b, int c, int d);

    // ---- read by tests ----
    const std::string& Text() const { return m_text; }
    BOOL IsLink() const { return m_bLink; }
    BOOL IsLong() const { return m_bLong; }
    BOOL IsMultiLine() const { return m_bMultiLine; }
    const RECT& LinkRect() const { return m_rcLink; }
    int TextLeft() const; // the x offset of the text area as the look gives it
    const RECT& TextArea() const { return m_rcArea; } // where the text is drawn, inside the panel
    // The lines the wrapped drawing drew last, the cut one ending in " ...".
    const std::vector<std::string>& DrawnLines() const { return m_drawn; }
    CSkinButton& OkButton() { return m_btnOk; }
    CSkinButton& CancelButton() { return m_btnCancel; }

    // Text rules of the dialog, public for the tests.
    static std::string PrepareText(const std::string& text, BOOL* link, BOOL* isLong);
    static int CountLines(HDC dc, const std::string& text, int width);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnOkCommand();
    afx_msg void OnCancelCommand();
    DECLARE_MESSAGE_MAP()

private:
    void Render();
    void DrawWrapped(HDC dc, const std::string& text, RECT area, int spacing);
    HBITMAP Background() const;
    void PlaceText();

    CDC m_memDC;
    CBitmap m_bmp;
    HGDIOBJ m_hOldBmp; // the memory DC's first bitmap (a handle: SelectObject's wrapper is a temporary)
    CSkinButton m_btnOk;
    CSkinButton m_btnCancel;
    CFont m_font12;
    CFont m_font14;
    CFont m_textFont;
    RECT m_rcText;
    RECT m_rcArea; // the text's area in the panel (client coordinates)
    std::vector<std::string> m_drawn;
    RECT m_rcLink;
    std::string m_text;
    int m_a, m_b, m_c, m_d;
    BOOL m_bMultiLine;
    int m_nSpacing;
    BOOL m_bLink;
    BOOL m_bLong;
};
