// CODImage: a skin image, either a bitmap strip of states x frames or the frames of a GIF
// file, drawn normally, tiled or stretched, optionally colour-keyed with a matching shape
// region. Animation runs on the owner's window timer (the owner calls OnTick from WM_TIMER)
// or, when the owner has no window, on a worker thread that only advances the frame index and
// asks the GUI thread to repaint without blocking; the thread is stopped with an event and
// joined.
#pragma once
#include "afxwin.h"

#include <vector>

class CHMMemBitmap;
class CHMGifHandle;

class CODImage
{
public:
    CODImage();
    CODImage(CWnd* owner, UINT timerId, BOOL invalidate);
    virtual ~CODImage();

    void SetOwner(CWnd* owner, UINT timerId, BOOL invalidate);

    int GetKind() const { return m_nKind; }
    BOOL IsEmpty() const { return m_bEmpty; }
    int GetFrameCount() const { return m_nFrameCount; }
    int GetStateCount() const { return m_nStateCount; }
    BOOL IsRunning() const { return m_bRunning; }
    SIZE* GetFrameSize(SIZE* out) const;
    SIZE GetFrameSize() const
    {
        SIZE s = {m_cxFrame, m_cyFrame};
        return s;
    }
    int GetCurrentFrame() const { return m_nCurFrame; }

    BOOL SetUseOwnerTimer(BOOL use);
    BOOL GetUseOwnerTimer() const { return m_bOwnerTimer; }
    int SetDrawMode(int mode);
    int GetDrawMode() const { return m_nDrawMode; }
    int SetPeriod(int period);
    int GetPeriod() const { return m_nPeriod; }

    int LoadFromBitmap(CBitmap* bitmap, int keyMode, int cells, int states, int framesPerState,
                       int period, BOOL grid);
    int LoadGif(const char* path);
    void Clear();

    virtual void Draw(CDC* dc, const RECT* rect, int state);
    BOOL Start();
    BOOL Stop(BOOL resetFrame);

    void GetFrameRect(int state, RECT* out) const;
    CHMMemBitmap* GetTiledBitmap(int state, int width, int height);
    HRGN GetShapeRegion(const RECT* rect, int state);
    HRGN GetTransparentRegion(const RECT* rect, int state);

    virtual int OnTick();

protected:
    virtual BOOL StartTimer();
    virtual BOOL StopTimer();
    virtual void Invalidate(const RECT* rect);
    int NextFrame();

private:
    struct GifFrame
    {
        HBITMAP bitmap;
        HBITMAP second;
        int x, y, cx, cy;
        int transparent;
        int decoderA;
        int delay;
        int decoderB;
    };
    struct TileEntry
    {
        CHMMemBitmap* bitmap;
        int key;
    };

    CODImage(const CODImage&) = delete;
    CODImage& operator=(const CODImage&) = delete;

    BOOL OwnerHasWindow() const;
    int FrameNumber(int state) const;
    void DrawGifFrame(CDC* dc, int x, int y);
    HRGN BuildTiledShape(const RECT* rect);
    static DWORD WINAPI ThreadProc(LPVOID param);

    int m_nPeriod;
    int m_nDrawMode;
    UINT m_nTimerId;
    CWnd* m_pOwner;
    BOOL m_bOwnerTimer;
    BOOL m_bInvalidate;
    int m_nFrameCount;
    int m_nStateCount;
    CHMMemBitmap* m_pStrip;
    HANDLE m_hThread;
    HANDLE m_hStop;
    volatile LONG m_nCurFrame;
    BOOL m_bRunning;
    int m_cxFrame;
    int m_cyFrame;
    RECT m_rcLast;
    CHMGifHandle* m_pGif;
    std::vector<GifFrame> m_frames;
    COLORREF m_crGifBk;
    int m_nKind;
    BOOL m_bEmpty;
    BOOL m_bKeyed;
    BOOL m_bGrid;
    std::vector<TileEntry> m_tiles;
    std::vector<BYTE> m_shape;
};
