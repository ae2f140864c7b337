// CHMAnimImage: a set of animated GIF images played on one RGB565 canvas.
#pragma once

#include <windows.h>

#include <vector>

#include "core/image/HMGifHandle.h"
#include "core/image/HMMemBitmap.h"

// Declares the records and the interface for layering several animated GIFs on one canvas of
// 16-bit pixels. Each item carries its own position, palette, frame pointers, current frame index
// and last tick, so items can advance independently. The container keeps pointers to the items in
// a vector beside the canvas size, and its compose methods work on buffers of WORD pixels.
struct AnimImageItem
{
    int width;
    int height;
    int x;
    int y;
    WORD companion;
    WORD key;
    int colorCount;
    WORD* globalPalette; // 256 entries, RGB565
    int frameCount;
    int currentFrame;
    std::vector<GifFrameRecord*> frames;
    DWORD lastTick;
    CHMMemBitmap* canvas;

    AnimImageItem();
    ~AnimImageItem();

private:
    // Private, so outside code cannot copy an item: a member-wise copy would leave two items
    // holding the same palette, frame and canvas pointers.
    AnimImageItem(const AnimImageItem&);
    AnimImageItem& operator=(const AnimImageItem&);
};

class CHMAnimImage
{
public:
    CHMAnimImage();
    virtual ~CHMAnimImage();

    BOOL SetSize(int width, int height);
    void Reset();
    BOOL RemoveAll();
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    BOOL LoadFile(LPCSTR path, int flag);
    BOOL LoadFromMemory(const void* data, UINT size, int flag);
    BOOL InsertFile(int index, LPCSTR path, int x, int y, int flag);
    BOOL InsertFromMemory(int index, const void* data, UINT size, int x, int y, int flag);
    BOOL AddFile(LPCSTR path, int x, int y, int flag);
    BOOL AddFromMemory(const void* data, UINT size, int x, int y, int flag);
    BOOL AddItem(int index, CHMGifHandle* gif, int x, int y);
    BOOL RemoveItem(int index);

    // The vector's unsigned size is narrowed to int to match the int indexes used by the item
    // methods.
    int GetCount() const { return (int)m_items.size(); }
    AnimImageItem* GetItem(int index) const;
    int GetFrameCount(int index) const;
    int NextFrame(AnimImageItem* item);

    WORD* Compose(WORD* buffer, int which);
    HBITMAP GetSharedBitmap();
    HBITMAP CreateBitmap();
    HBITMAP RenderFrame(int index, int frame);
    BOOL DrawTo(HDC hdc, int x, int y);
    BOOL DrawItem(int index, HDC hdc, int x, int y, BOOL transparent);
    BOOL DrawItemFrame(int frame, int index, HDC hdc, int x, int y, BOOL transparent);

private:
    CHMAnimImage(const CHMAnimImage&);
    CHMAnimImage& operator=(const CHMAnimImage&);

    void ComposeInto(WORD* buffer, UINT stride, int bufW, int bufH, int which, int offX, int offY);
    void ComposeItem(AnimImageItem* item, bool first, WORD* buffer, UINT stride, int bufW, int bufH,
                     int offX, int offY);

    int m_nWidth;
    int m_nHeight;
    int m_nStride;
    std::vector<AnimImageItem*> m_items;

    // Static members: one bitmap handle and one bits pointer serve every instance, so a change
    // made through one container is seen by the others.
    static int s_nInstances;
    static HBITMAP s_hShared;
    static WORD* s_pSharedBits;
};
