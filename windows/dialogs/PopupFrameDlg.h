// CPopupFrameDlg: a dialog whose non-client frame is drawn from ten pictures (four corners,
// four edges, the client background and a close button strip of four frames): the corners
// with magenta transparent, the edges tiled, the window text (when shown) centred in the top
// edge, and the close button at the top right, which highlights under the pointer and closes
// the dialog (OnCancel) when released over it. The caption strip drags the dialog. The
// pictures come from ten consecutive resources of a module (LoadFrameBitmaps); the window may
// be given rounded corners (SetRoundCorners). GUI thread.
#pragma once

#include "afxwin.h"

class CDataExchange;

const int POPUP_FRAME_BITMAPS = 10;

class CPopupFrameDlg : public CDialog
{
public:
    // The pictures in the order of their resource ids.
    enum Piece
    {
        TOPLEFT,
        TOP,
        TOPRIGHT,
        LEFT,
        RIGHT,
        BOTTOMLEFT,
        BOTTOM,
        BOTTOMRIGHT,
        CLIENT,
        CLOSE
    };

    explicit CPopupFrameDlg(UINT templateId, CWnd* parent = NULL);
    ~CPopupFrameDlg() override;

    // Loads the ten pictures from ids firstId .. firstId + 9 of module (NULL: the resource
    // module): bitmap resources for RT_BITMAP, picture files (BMP, GIF, PNG, JPEG) for any other
    // type. FALSE, with nothing kept, when one is missing or does not decode.
    BOOL LoadFrameBitmaps(HINSTANCE module, UINT firstId, LPCSTR type = RT_BITMAP);
    void FreeFrameBitmaps();
    HBITMAP GetFrameBitmap(int i) const
    {
        return i >= 0 && i < POPUP_FRAME_BITMAPS ? m_hFrame[i] : NULL;
    }
    // A rounded-rectangle window region with corner ellipses cx by cy, kept through resizing;
    // either below 1 removes the region.
    void SetRoundCorners(int cx, int cy);
    void ShowWindowText(BOOL show) { m_bShowWindowText = show; }
    // The caption's font (not owned; NULL: a 9-point "宋体") and colour.
    void SetCaptionFont(CFont* font) { m_pCaptionFont = font; }
    void SetCaptionColour(COLORREF colour) { m_crCaption = colour; }

    // Draws the frame into a window device context (window coordinates).
    virtual void DrawFrame(HDC dc);
    // Dialog data exchange: the frame has no controls of its own.
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL OnInitDialog() override;

protected:
    // The close button in window coordinates.
    RECT CloseRect() const;
    // The client background tiled over the client area.
    void EraseClient(HDC dc);
    void RepaintFrame();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HBITMAP m_hFrame[POPUP_FRAME_BITMAPS];
    SIZE m_size[POPUP_FRAME_BITMAPS];
    BOOL m_bHover;
    BOOL m_bPressed;
    BOOL m_bShowWindowText;
    CFont* m_pCaptionFont;
    COLORREF m_crCaption;
    BOOL m_bRoundCorners;
    int m_nCornerCx;
    int m_nCornerCy;

private:
    void ApplyRoundCorners();
};
