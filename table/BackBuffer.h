// CBackBuffer: the GDI surface of the animation engine.
//
// Two frame buffers flipped by an index (the back buffer is buffer[index], the front buffer
// buffer[1 - index]), cached copies of the background and middle layers so that an
// animation-only pass copies one bitmap and draws the moving entries, a small blit toolbox,
// and Present, which copies the front buffer to a window's device context.
//
// Locks: Render runs under the animation table lock (RenderLayers); the buffer lock guards
// the back index between Flip (animation thread) and Present (GUI thread). Order: the table
// lock before the buffer lock; Present takes only the buffer lock, and holds it for its copy
// so the buffer it reads cannot become the back buffer meanwhile.
// Bitmaps only grow: a smaller view keeps the larger bitmaps.
#pragma once

#include <mutex>

#include "table/AnimEngine.h"

struct AnimEntry;

class CBackBuffer : public CAnimEngine
{
public:
    CBackBuffer();
    ~CBackBuffer() override;

    bool Init(const AnimEngineParams* params) override;
    bool Release() override;
    void Resize(int w, int h) override;
    void Flip() override;
    void Render(DWORD flags, const RECT* clip) override;

    // What each layer shows; supplied by the table view.
    virtual void DrawBackground(HDC hdc, const RECT* view, const RECT* clip) {}
    virtual void DrawMiddle(HDC hdc, const RECT* view, const RECT* clip) {}
    virtual void DrawAnimItem(HDC hdc, const RECT* view, AnimEntry* entry) {}

    // Copies the front buffer to hdc at (x, y); w or h 0 stands for the view size, another
    // size stretches.
    void Present(HDC hdc, int x, int y, int w, int h);

    // Blit helpers through the work context.
    void TransparentBltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy,
                              COLORREF key);
    void BltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, DWORD rop);
    void MaskBltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, int mx,
                       int my);
    void AlphaBltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, int sw,
                        int sh, BYTE alpha);
    // The transparent copy made with monochrome masks, for systems without TransparentBlt.
    static void MaskedTransparentBlt(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx,
                                     int sy, COLORREF key);

    // The back buffer's context (for tests and the benchmark).
    HDC GetBackDC();
    HDC GetFrontDC();
    int GetBackIndex();

protected:
    void DrawLayer(DWORD layer, HDC hdc, const RECT* view, const RECT* clip);

    HDC m_hBufferDC[2];
    HDC m_hBackgroundDC;
    HDC m_hMiddleDC;
    HDC m_hWorkDC;
    HBITMAP m_hBufferBmp[2];
    HBITMAP m_hBackgroundBmp;
    HBITMAP m_hMiddleBmp;
    HGDIOBJ m_hOldBufferBmp[2];
    HGDIOBJ m_hOldBackgroundBmp;
    HGDIOBJ m_hOldMiddleBmp;
    BOOL m_bWin9x;
    int m_nBackIndex;
    std::mutex m_bufferLock;
    int m_nBitmapWidth;
    int m_nBitmapHeight;

private:
    void FreeBitmaps();
};
