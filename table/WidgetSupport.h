// What the small windows over the table share: the theme, the animation table and the
// settings reached through the frame services; an off-screen image of the window's size; and,
// for the clock and the empty-seat widgets, the table view's cached layers as their
// background, so that they look transparent over the table. The layers and the theme's shared
// memory context are also used by the animation thread: every use here holds the animation
// table lock.
#pragma once

#include "afxwin.h"

class CTableView;
class CGameTheme;
class CAnimTable;
struct AppSettings;

// Through the frame services; NULL when there are none.
CGameTheme* FrameTheme();
CAnimTable* FrameAnimTable();
AppSettings* FrameSettings();
// The settings' SkinBack, 0 without settings.
int FrameSkinBack();

// A memory device context with a bitmap of its own selected into it.
class CMemImage
{
public:
    CMemImage() : dc(NULL), bitmap(NULL), old(NULL), size(0, 0) {}
    ~CMemImage() { Free(); }
    // FALSE when the context or the bitmap cannot be made (nothing is kept then).
    BOOL Make(int width, int height);
    void Free();

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    CSize size;

private:
    CMemImage(const CMemImage&) = delete;
    CMemImage& operator=(const CMemImage&) = delete;
};

// The table view's cached background and middle layers (NULL when not made yet).
HDC GetTableBackgroundLayer(CTableView* view);
HDC GetTableMiddleLayer(CTableView* view);

class CMemImageWnd : public CWnd
{
public:
    CMemImageWnd();
    ~CMemImageWnd() override;

    HDC GetMemDC() const { return m_image.dc; }
    CSize GetImageSize() const { return m_image.size; }

protected:
    // Makes the memory context and bitmap of that size; FALSE (after logging logText with the
    // size) when the bitmap cannot be made.
    BOOL MakeImage(int width, int height, const char* logText);
    void FreeImage();
    // Copies (width x height) of the layer at this window's position in its parent's client
    // area into the image; FALSE when there is no layer.
    BOOL CopyLayer(HDC layer, int width, int height);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    CMemImage m_image;
};
