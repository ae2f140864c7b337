// Paint buffers and bitmap helpers of the owner-draw controls.
//
// CODDrawBuffer: a back buffer for one paint call, in the target's coordinates, copied to the
// target when it goes out of scope (a printing target is drawn on directly).
// CODOffscreenDC: an off-screen area begun and ended explicitly, in its own coordinates.
#pragma once
#include "afxwin.h"

#include "core/image/HMMemBitmap.h"

class CODDrawBuffer : public CDC
{
public:
    CODDrawBuffer(CDC* target, const RECT* rect = NULL, BOOL copyBackground = FALSE);
    ~CODDrawBuffer() override;

private:
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap;
    CDC* m_pTarget;
    RECT m_rect;
    BOOL m_bBuffered;
};

class CODOffscreenDC : public CDC
{
public:
    CODOffscreenDC();
    ~CODOffscreenDC() override;

    void Begin(CDC* target, RECT rect);
    void End(BOOL copyBack);
    void CopyFromTarget();
    void ToLocal(RECT* out, RECT rect) const;
    void ToLocal(POINT* out, int x, int y) const;
    void SetRect(int left, int top, int right, int bottom);
    BOOL IsActive() const { return m_bActive; }

private:
    BOOL m_bActive;
    RECT m_rect;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap;
    CDC* m_pTarget;
};

// CODBkSnapshot: a one-time copy of the pixels under a control (taken at the first Paint or by
// Capture), painted back under a control whose background is transparent.
class CODBkSnapshot : public CHMMemBitmap
{
public:
    CODBkSnapshot() : m_bCaptured(FALSE) {}
    BOOL Paint(CDC* target, CDC* source, const RECT* rect, const POINT* sourcePos);
    BOOL Capture(CDC* source, const RECT* rect, const POINT* sourcePos);
    void Reset();
    BOOL IsCaptured() const { return m_bCaptured; }

private:
    BOOL m_bCaptured;
};

// Draws a bitmap into a rectangle: mode 1 once at the top-left, 3 tiled, other stretched.
void ODDrawBitmap(CDC* dc, const RECT* rect, HBITMAP bitmap, int mode);
HINSTANCE ODGetResourceHandle();
HINSTANCE ODSetResourceHandle(HINSTANCE hInstance);
const char* ODGetResTypeName(int index);
int ODHexToInt(char* text);
