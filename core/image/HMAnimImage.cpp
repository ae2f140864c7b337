// CHMAnimImage: items built from the GIF codec's raw frames, frame timing and composition.
#include "core/image/HMAnimImage.h"
#include "core/image/DibHelpers.h"
#include "core/image/GifDecoder.h"
#include "core/image/ImageDecode.h"
#include "core/text/Tick.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// The part of the record that the codec DLL fills (56 bytes in the 32-bit program).
const size_t kDllRecordBytes = offsetof(GifFrameRecord, localCount);

DWORD Now()
{
    return HMGetTickCount();
}

// Keeps the upper 5, 6 and 5 bits: (255, 128, 0) gives 31 << 11 | 32 << 5 | 0 = 0xFC00.
inline WORD To565(BYTE r, BYTE g, BYTE b)
{
    return (WORD)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Each part goes back the way it was allocated: the converted palette with delete[], the decoder's
// pixels with free, the palette as a GDI object.
void FreeFrame(GifFrameRecord* f)
{
    if (!f)
        return;
    delete[] f->localPalette;
    free(f->pixels);
    if (f->palette)
        DeleteObject(f->palette);
    delete f;
}

// Left and top are inside the box, right and bottom just outside. A box with r <= l or b <= t is
// empty and draws nothing.
struct ClipBox
{
    int l, t, r, b;
};

// Draws a frame's indices at (x, y) of a 16-bit target, inside the box only.
void DrawFrame(const GifFrameRecord* f, const WORD* globalPal, WORD* target, UINT stride, int x,
               int y, const ClipBox& box)
{
    // The index data are height rows of stride bytes: a frame without them, or with rows
    // narrower than the frame, would be read past its data and is not drawn.
    if (!f->pixels || f->stride < f->width)
        return;
    const WORD* P = f->localPalette ? f->localPalette : globalPal;
    // The drawn area is the overlap of box and frame. The right and bottom sums are made in 64
    // bits, so a large position plus a large size cannot overflow.
    int l = std::max(box.l, x), t = std::max(box.t, y);
    int r = std::min<long long>(box.r, (long long)x + f->width),
        b = std::min<long long>(box.b, (long long)y + f->height);
    for (int row = t; row < b; ++row)
    {
        // Skips what is clipped off at the left: with x = -3 and box.l = 0 each row starts at its
        // index 3.
        const BYTE* src = f->pixels + (size_t)(row - y) * f->stride + (l - x);
        WORD* dst = (WORD*)((BYTE*)target + (size_t)row * stride) + l;
        for (int c = l; c < r; ++c, ++src, ++dst)
        {
            BYTE idx = *src;
            // No range test is needed on idx, because the palettes are allocated with 256 entries
            // and a byte cannot exceed 255.
            if (!f->hasTransparent || idx != f->transIndex)
                *dst = P[idx];
        }
    }
}

} // namespace

// Counts the live objects; the last one to go deletes the bitmap that all of them share.
int CHMAnimImage::s_nInstances = 0;
HBITMAP CHMAnimImage::s_hShared = NULL;
WORD* CHMAnimImage::s_pSharedBits = NULL;

AnimImageItem::AnimImageItem()
    : width(0), height(0), x(0), y(0), companion(0), key(0), colorCount(0), globalPalette(NULL),
      frameCount(0), currentFrame(0), lastTick(0), canvas(NULL)
{
}

AnimImageItem::~AnimImageItem()
{
    delete[] globalPalette;
    for (size_t i = 0; i < frames.size(); ++i)
        FreeFrame(frames[i]);
    if (canvas)
    {
        canvas->Destroy();
        delete canvas;
    }
}

CHMAnimImage::CHMAnimImage() : m_nWidth(0), m_nHeight(0), m_nStride(0)
{
    ++s_nInstances;
}

CHMAnimImage::~CHMAnimImage()
{
    RemoveAll();
    if (--s_nInstances == 0 && s_hShared)
    {
        DeleteObject(s_hShared);
        s_hShared = NULL;
        s_pSharedBits = NULL;
    }
}

// Drops all items before taking the new size. Negative sizes become 0.
BOOL CHMAnimImage::SetSize(int width, int height)
{
    RemoveAll();
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    // 16-bit rows padded to 4 bytes: width 5 gives (10 + 3) & ~3 = 12.
    m_nStride = (m_nWidth * 2 + 3) & ~3;
    return TRUE;
}

void CHMAnimImage::Reset()
{
    RemoveAll();
    m_nWidth = m_nHeight = m_nStride = 0;
}

BOOL CHMAnimImage::RemoveAll()
{
    for (size_t i = 0; i < m_items.size(); ++i)
        delete m_items[i];
    m_items.clear();
    return TRUE;
}

BOOL CHMAnimImage::LoadFile(LPCSTR path, int flag)
{
    BYTE* data;
    UINT size;
    if (!ReadWholeFile(path, &data, &size))
        return FALSE;
    // AddItem reads all frames before it returns, so the file data can be released straight
    // afterwards.
    BOOL ok = LoadFromMemory(data, size, flag);
    delete[] data;
    return ok;
}

BOOL CHMAnimImage::LoadFromMemory(const void* data, UINT size, int flag)
{
    CHMGifHandle gif;
    if (gif.LoadFromMem(data, size, flag) != 0)
        return FALSE;
    int w = 0, h = 0;
    COLORREF key = 0;
    if (!gif.GetImageSize(&w, &h, &key))
        return FALSE;
    // Reached after the data have been accepted, so data that do not parse leave the present items
    // and size alone. From here on the old items are gone, even if AddItem fails.
    SetSize(w, h);
    BOOL ok = AddItem(0, &gif, 0, 0);
    gif.Close();
    return ok;
}

BOOL CHMAnimImage::InsertFile(int index, LPCSTR path, int x, int y, int flag)
{
    BYTE* data;
    UINT size;
    if (!ReadWholeFile(path, &data, &size))
        return FALSE;
    BOOL ok = InsertFromMemory(index, data, size, x, y, flag);
    delete[] data;
    return ok;
}

// Leaves the size of the whole picture as it is; whatever part of the new item lies outside is
// clipped when composing.
BOOL CHMAnimImage::InsertFromMemory(int index, const void* data, UINT size, int x, int y, int flag)
{
    CHMGifHandle gif;
    if (gif.LoadFromMem(data, size, flag) != 0)
        return FALSE;
    return AddItem(index, &gif, x, y);
}

BOOL CHMAnimImage::AddFile(LPCSTR path, int x, int y, int flag)
{
    return InsertFile(-1, path, x, y, flag);
}

BOOL CHMAnimImage::AddFromMemory(const void* data, UINT size, int x, int y, int flag)
{
    return InsertFromMemory(-1, data, size, x, y, flag);
}

// Builds one item from an open GIF: its colours as 565 tables, an empty canvas and all frames in
// advance, so the GIF is not needed for playback. An index outside the list, such as -1, appends.
// Failures before the frame loop delete the partly built item, while a failure inside it keeps the
// frames read so far.
BOOL CHMAnimImage::AddItem(int index, CHMGifHandle* gif, int x, int y)
{
    if (!gif || !gif->IsOpen())
        return FALSE;
    AnimImageItem* item = new (std::nothrow) AnimImageItem;
    if (!item)
        return FALSE;
    COLORREF key = 0;
    if (!gif->GetImageSize(&item->width, &item->height, &key))
    {
        delete item;
        return FALSE;
    }
    item->x = x;
    item->y = y;
    // The mask removes the high byte, where the decoder puts a palette flag.
    item->key = ColorRefTo565(key & 0xFFFFFF);
    // Palettes always have 256 entries so that any index has a colour.
    item->globalPalette = new (std::nothrow) WORD[256];
    if (!item->globalPalette)
    {
        delete item;
        return FALSE;
    }
    memset(item->globalPalette, 0, 256 * sizeof(WORD));
    int n = gif->GetGlobalColorIndexTotal(&item->companion);
    if (n > 0)
    {
        n = std::min(n, 256);
        BYTE rgb[256 * 3];
        if (!gif->GetGlobalColorIndexData(rgb, 3 * n))
            n = 0;
        for (int i = 0; i < n; ++i)
            item->globalPalette[i] = To565(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        item->colorCount = n;
    }
    else
    {
        PALETTEENTRY pe[256];
        HDC screen = GetDC(NULL);
        UINT got = screen ? GetSystemPaletteEntries(screen, 0, 256, pe) : 0;
        if (screen)
            ReleaseDC(NULL, screen);
        got = std::min(got, 256u);
        for (UINT i = 0; i < got; ++i)
            item->globalPalette[i] = To565(pe[i].peRed, pe[i].peGreen, pe[i].peBlue);
        item->colorCount = (int)got;
    }
    item->canvas = new (std::nothrow) CHMMemBitmap;
    if (!item->canvas || !item->canvas->Create(item->width, item->height))
    {
        delete item;
        return FALSE;
    }
    memset(item->canvas->GetBits(), 0, (size_t)item->canvas->GetStride() * item->height);
    for (;;)
    {
        GifFrameRecord* rec = gif->GetNextRawFrameData();
        // NULL means the end or a damaged frame. An item may thus end up with fewer frames or
        // none; composing skips an item without frames.
        if (!rec)
            break;
        GifFrameRecord* copy = new (std::nothrow) GifFrameRecord;
        if (!copy)
        {
            free(rec->pixels);
            if (rec->palette)
                DeleteObject(rec->palette);
            delete reinterpret_cast<GifRawFrame*>(rec);
            break;
        }
        // Copies the part common to both record types, which moves pixels and palette into the
        // copy. The emptied record is then deleted through its GifRawFrame type, without freeing
        // those two.
        memcpy(copy, rec, kDllRecordBytes);
        copy->localCount = 0;
        copy->localPalette = NULL;
        delete reinterpret_cast<GifRawFrame*>(rec);
        if (copy->palette && copy->colorCount)
        {
            PALETTEENTRY pe[256];
            UINT want = std::min<DWORD>(copy->colorCount, 256);
            if (GetPaletteEntries(copy->palette, 0, want, pe) == want)
            {
                // If this allocation fails, localPalette stays NULL and DrawFrame uses the global
                // colours.
                copy->localPalette = new (std::nothrow) WORD[256];
                if (copy->localPalette)
                {
                    // Colours beyond the frame's own count become black instead of undefined.
                    memset(copy->localPalette, 0, 256 * sizeof(WORD));
                    for (UINT i = 0; i < want; ++i)
                        copy->localPalette[i] = To565(pe[i].peRed, pe[i].peGreen, pe[i].peBlue);
                    copy->localCount = (int)want;
                }
            }
        }
        // The 565 table replaces the GDI palette, so no palette handle is kept per frame.
        if (copy->palette)
        {
            DeleteObject(copy->palette);
            copy->palette = NULL;
        }
        try
        {
            item->frames.push_back(copy);
        }
        catch (...)
        {
            FreeFrame(copy);
            break;
        }
    }
    item->frameCount = (int)item->frames.size();
    item->currentFrame = 0;
    item->lastTick = Now();
    try
    {
        // The list stores bare pointers and may throw while growing. Until the insertion succeeds
        // the item belongs to this method, hence the delete in the handler.
        if (index < 0 || index >= (int)m_items.size())
            m_items.push_back(item);
        else
            m_items.insert(m_items.begin() + index, item);
    }
    catch (...)
    {
        delete item;
        return FALSE;
    }
    return TRUE;
}

BOOL CHMAnimImage::RemoveItem(int index)
{
    if (index < 0 || index >= (int)m_items.size())
        return FALSE;
    delete m_items[index];
    m_items.erase(m_items.begin() + index);
    return TRUE;
}

AnimImageItem* CHMAnimImage::GetItem(int index) const
{
    if (index < 0 || index >= (int)m_items.size())
        return NULL;
    return m_items[index];
}

int CHMAnimImage::GetFrameCount(int index) const
{
    AnimImageItem* item = GetItem(index);
    return item ? item->frameCount : 0;
}

// Moves on by at most one frame per call, however late the call is, because later frames build on
// what earlier ones left on the canvas. It is called from ComposeItem, so composing is what drives
// playback.
int CHMAnimImage::NextFrame(AnimImageItem* item)
{
    if (!item || item->frameCount <= 0)
        return 0;
    // RenderFrame and DrawItemFrame set currentFrame to frameCount on purpose; this brings it back
    // to the last frame, from which the next step wraps to 0.
    if (item->currentFrame >= item->frameCount)
        item->currentFrame = item->frameCount - 1;
    if (item->currentFrame < 0)
        item->currentFrame = 0;
    DWORD now = Now();
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x00000030 it
    // gives 64. The test is strict, so a delay of 50 needs 51 ms.
    if (now - item->lastTick > item->frames[item->currentFrame]->delay)
    {
        if (++item->currentFrame >= item->frameCount)
            item->currentFrame = 0;
        item->lastTick = Now();
    }
    return item->currentFrame;
}

// Advances the item if its time has come, draws the frame onto the item's canvas and copies the
// canvas to the buffer. The canvas carries the picture from call to call, so frames must pass
// through in order. The offsets shift the item within the buffer.
void CHMAnimImage::ComposeItem(AnimImageItem* item, bool first, WORD* buffer, UINT stride, int bufW,
                               int bufH, int offX, int offY)
{
    // An item without frames (or without canvas) is skipped.
    if (!item || item->frameCount <= 0 || !item->canvas || !item->canvas->GetBits())
        return;
    // K is the item's background colour. C is the colour that putCanvas leaves out, taken from the
    // transparent index of frame 0.
    WORD K = item->key, C = K;
    bool transparent = false;
    const GifFrameRecord* f0 = item->frames[0];
    if (f0->hasTransparent)
    {
        transparent = true;
        const WORD* P = f0->localPalette ? f0->localPalette : item->globalPalette;
        C = P[f0->transIndex & 0xFF];
        // The bottom item has nothing beneath it; when its transparent colour equals the
        // background, it is copied whole.
        if (first && C == K)
            transparent = false;
    }
    int n = NextFrame(item);
    CHMMemBitmap* canvas = item->canvas;
    // Playback starts over at frame 0, so the canvas is wiped with C, and parts that no frame
    // covers stay see-through.
    if (n == 0)
        canvas->FillRect(-canvas->GetOrigin().x, -canvas->GetOrigin().y, item->width, item->height,
                         C);
    const GifFrameRecord* F = item->frames[n];
    WORD* cbits = canvas->GetBits();
    UINT cstride = canvas->GetStride();
    ClipBox canvasBox = {0, 0, item->width, item->height};
    int ix = item->x + offX, iy = item->y + offY;

    auto putCanvas = [&]()
    {
        // Clips the item to the buffer. With ix = -4 the copy starts at the fifth canvas pixel of
        // each row.
        int l = std::max(0, ix), t = std::max(0, iy);
        int r = std::min<long long>(bufW, (long long)ix + item->width);
        int b = std::min<long long>(bufH, (long long)iy + item->height);
        for (int row = t; row < b; ++row)
        {
            const WORD* s =
                (const WORD*)((const BYTE*)cbits + (size_t)(row - iy) * cstride) + (l - ix);
            WORD* d = (WORD*)((BYTE*)buffer + (size_t)row * stride) + l;
            if (!transparent)
            {
                // The test is needed because an item wholly outside gives r < l, and the negative
                // count would turn into a huge size.
                if (r > l)
                    memcpy(d, s, 2 * (size_t)(r - l));
            }
            else
            {
                for (int c = l; c < r; ++c, ++s, ++d)
                    if (*s != C)
                        *d = *s;
            }
        }
    };

    // Disposal 3 restores what was there before the frame. The canvas goes out first and the frame
    // is drawn on top of it in the buffer, so the canvas never receives the frame and nothing has
    // to be undone.
    if (F->disposal == 3)
    {
        putCanvas();
        // Straight into the buffer, inside the item and the buffer.
        ClipBox box = {std::max(0, ix), std::max(0, iy), std::min(bufW, ix + item->width),
                       std::min(bufH, iy + item->height)};
        DrawFrame(F, item->globalPalette, buffer, stride, ix + (int)F->x, iy + (int)F->y, box);
    }
    else if (F->disposal == 2)
    {
        DrawFrame(F, item->globalPalette, cbits, cstride, (int)F->x, (int)F->y, canvasBox);
        putCanvas();
        // The frame's area is cleared after the copy: it shows in this pass and is gone from the
        // canvas for the next one.
        POINT o = canvas->GetOrigin();
        canvas->FillRect((int)F->x - o.x, (int)F->y - o.y, (int)F->width, (int)F->height, K);
    }
    else
    {
        DrawFrame(F, item->globalPalette, cbits, cstride, (int)F->x, (int)F->y, canvasBox);
        putCanvas();
    }
}

void CHMAnimImage::ComposeInto(WORD* buffer, UINT stride, int bufW, int bufH, int which, int offX,
                               int offY)
{
    // A negative value composes all items in list order, later ones over earlier ones. A value
    // from 0 up is used as an index unchecked, so the caller must have tested it, as Compose does.
    if (which >= 0)
    {
        ComposeItem(m_items[which], which == 0, buffer, stride, bufW, bufH, offX, offY);
        return;
    }
    for (size_t i = 0; i < m_items.size(); ++i)
        ComposeItem(m_items[i], i == 0, buffer, stride, bufW, bufH, offX, offY);
}

// The buffer must hold m_nStride * m_nHeight bytes. It is not cleared here, so transparent parts
// show what it held before.
WORD* CHMAnimImage::Compose(WORD* buffer, int which)
{
    if (which >= (int)m_items.size())
        return NULL;
    if (!buffer)
        return NULL;
    ComposeInto(buffer, (UINT)m_nStride, m_nWidth, m_nHeight, which, 0, 0);
    return buffer;
}

// There is one such bitmap for all objects of the class. Each call deletes the previous one, so a
// handle is good until the next call on any object or the end of the last object. The caller must
// not delete it.
HBITMAP CHMAnimImage::GetSharedBitmap()
{
    if (s_hShared)
    {
        DeleteObject(s_hShared);
        s_hShared = NULL;
        s_pSharedBits = NULL;
    }
    void* bits = NULL;
    HBITMAP h = CreateDibSection(m_nWidth, m_nHeight, 16, &bits);
    if (!h || !bits)
    {
        if (h)
            DeleteObject(h);
        return NULL;
    }
    memset(bits, 0, (size_t)m_nStride * m_nHeight);
    s_hShared = h;
    s_pSharedBits = (WORD*)bits;
    Compose(s_pSharedBits, -1);
    GdiFlush();
    return h;
}

// Unlike GetSharedBitmap, it gives the caller a bitmap of its own to delete.
HBITMAP CHMAnimImage::CreateBitmap()
{
    void* bits = NULL;
    HBITMAP h = CreateDibSection(m_nWidth, m_nHeight, 16, &bits);
    if (!h || !bits)
    {
        if (h)
            DeleteObject(h);
        return NULL;
    }
    memset(bits, 0, (size_t)m_nStride * m_nHeight);
    Compose((WORD*)bits, -1);
    GdiFlush();
    return h;
}

// Replays the item from frame 0 up to the requested one into a new bitmap that the caller owns. It
// uses the same canvas and frame counter as playback, which then continues from there. A number
// past the end wraps: frame 5 of 3 ends on frame 2.
HBITMAP CHMAnimImage::RenderFrame(int index, int frame)
{
    AnimImageItem* item = GetItem(index);
    if (frame < 0 || !item)
        return NULL;
    // One past the end, so that the first pass of the loop wraps to frame 0, where ComposeItem
    // wipes the canvas.
    item->currentFrame = item->frameCount;
    void* bits = NULL;
    HBITMAP h = CreateDibSection(item->width, item->height, 16, &bits);
    if (!h || !bits)
    {
        if (h)
            DeleteObject(h);
        return NULL;
    }
    // The item's own surface: its own size, its own row stride, the item at (0, 0).
    UINT stride = ((UINT)item->width * 2 + 3) & ~3u;
    memset(bits, 0, (size_t)stride * item->height);
    // Frames are composed one after another, so disposal acts as in playback.
    for (int i = 0; i <= frame; ++i)
    {
        item->lastTick = 0; // the time test passes
        ComposeItem(item, index == 0, (WORD*)bits, stride, item->width, item->height, -item->x,
                    -item->y);
    }
    GdiFlush();
    return h;
}

// Composes on a zeroed surface of its own and draws that to hdc, so hdc gets the finished picture
// in one step. Like any composing, it may advance the items.
BOOL CHMAnimImage::DrawTo(HDC hdc, int x, int y)
{
    CHMMemBitmap surface;
    if (!surface.Create(m_nWidth, m_nHeight))
        return FALSE;
    memset(surface.GetBits(), 0, (size_t)surface.GetStride() * m_nHeight);
    ComposeInto(surface.GetBits(), surface.GetStride(), m_nWidth, m_nHeight, -1, 0, 0);
    return surface.Draw(hdc, NULL, x, y);
}

BOOL CHMAnimImage::DrawItem(int index, HDC hdc, int x, int y, BOOL transparent)
{
    AnimImageItem* item = GetItem(index);
    if (!item)
        return FALSE;
    CHMMemBitmap surface;
    if (!surface.Create(item->width, item->height))
        return FALSE;
    memset(surface.GetBits(), 0, (size_t)surface.GetStride() * item->height);
    // Passes -1, so all items are composed, shifted until this item's corner lies at (0, 0).
    // Another item that overlaps it is seen too: with this one at x = 30, an item at x = 40
    // appears at 10.
    ComposeInto(surface.GetBits(), surface.GetStride(), item->width, item->height, -1, -item->x,
                -item->y);
    if (!transparent)
        return surface.Draw(hdc, NULL, x, y);
    if (item->frameCount > 0 && item->frames[0]->hasTransparent)
    {
        // Uses the same colour as ComposeItem: the transparent index of frame 0, looked up in its
        // own table or else in the global one.
        const GifFrameRecord* f0 = item->frames[0];
        const WORD* P = f0->localPalette ? f0->localPalette : item->globalPalette;
        surface.SetTransparentColor565(P[f0->transIndex & 0xFF]);
    }
    return surface.DrawTransparent(hdc, NULL, x, y);
}

// Replays up to the frame as RenderFrame does, but composes this item alone, whereas DrawItem
// includes its neighbours. The playback position of the item changes here as well.
BOOL CHMAnimImage::DrawItemFrame(int frame, int index, HDC hdc, int x, int y, BOOL transparent)
{
    AnimImageItem* item = GetItem(index);
    if (frame < 0 || !item)
        return FALSE;
    CHMMemBitmap surface;
    if (!surface.Create(item->width, item->height))
        return FALSE;
    memset(surface.GetBits(), 0, (size_t)surface.GetStride() * item->height);
    item->currentFrame = item->frameCount;
    for (int i = 0; i <= frame; ++i)
    {
        item->lastTick = 0; // the time test passes
        ComposeItem(item, index == 0, surface.GetBits(), surface.GetStride(), item->width,
                    item->height, -item->x, -item->y);
    }
    if (transparent)
        surface.SetTransparentTopLeft();
    return transparent ? surface.DrawTransparent(hdc, NULL, x, y) : surface.Draw(hdc, NULL, x, y);
}
