// CHyperLinkStatic: a static text control that paints its own window text with simple
// mark-up: line breaks (CR, LF, or the two characters "\n"), wrapped lines, and web links,
// either marked up (<A href="http://...">visible text</a>) or bare (www.... or http://...),
// shown underlined in the link colour. Over a link the pointer becomes a hand and the
// control captures the mouse; a click opens the link through OpenUrl (core/text/OpenUrl.h),
// which checks it first. The first paint after a text is set collects the link list; a new
// text drops it. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "afxwin.h"

// One piece of the text as the painter walks it.
struct HyperLinkPiece
{
    enum Kind
    {
        TEXT,
        NEWLINE,
        LINK
    };
    Kind kind;
    int start;           // first byte of the piece (visible text for a link)
    int length;          // bytes of the piece
    std::string address; // a link's address (at most 255 bytes)
};

// Cuts text[0..length) into pieces; never reads past the end.
std::vector<HyperLinkPiece> ScanHyperLinkText(const char* text, int length);

class CHyperLinkStatic : public CStatic
{
    DECLARE_DYNAMIC(CHyperLinkStatic)
public:
    struct LinkRecord
    {
        RECT rect;
        char address[256];
    };

    CHyperLinkStatic();
    ~CHyperLinkStatic() override;

    COLORREF m_crText;
    COLORREF m_crLink;

    int GetLinkCount() const { return (int)m_links.size(); }
    const LinkRecord* GetLink(int i) const
    {
        return i >= 0 && i < (int)m_links.size() ? &m_links[i] : NULL;
    }
    BOOL IsOverLink() const { return m_bOverLink; }
    HCURSOR GetHandCursor() const { return m_hHand; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);

    void LoadHandCursor();
    void DropLinks();

    BOOL m_bCollect;
    std::vector<LinkRecord> m_links;
    HCURSOR m_hHand;
    HCURSOR m_hPrevCursor;
    BOOL m_bOverLink;
    int m_nCurrent;

    DECLARE_MESSAGE_MAP()
};
