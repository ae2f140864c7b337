// The picture and message parts of the library's ready-made dialogs (wait dialog, message
// box): a static that shows a skin image (animated by its own timer) and a static that draws
// its text transparently over the dialog's background. Both take the place of a dialog
// template's STATIC control.
#pragma once
#include "afxwin.h"

#include "parts/ODImage.h"

class CODDlgPicture : public CWnd
{
public:
    CODDlgPicture();
    BOOL Attach(CWnd* dialog, int id);
    CODImage& Image() { return m_image; }
    // Resizes to the image's frame size (0 x 0 without an image); returns it.
    SIZE SizeToContent();

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()
    CODImage m_image;
};

class CODDlgText : public CWnd
{
public:
    CODDlgText();
    BOOL Attach(CWnd* dialog, int id);
    void SetText(const char* text);
    const CString& GetText() const { return m_strText; }
    void SetColor(COLORREF color) { m_crText = color; }
    // Resizes to fit the text (lines broken at "\n", at most maxWidth wide); returns the size.
    SIZE SizeToContent(int maxWidth = 360);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
    CString m_strText;
    COLORREF m_crText;
};
