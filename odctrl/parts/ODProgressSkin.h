// CODProgressSkin: the progress bar's block painter: a row of separate blocks, drawn (outline
// and face, unlit or lit) or taken from a two-state block image. Keys of the "ODProgress"
// section; each instance value has an own-value flag that keeps it across theme changes.
#pragma once
#include "afxwin.h"

#include "ODImage.h"

class CODProgressSkin
{
public:
    CODProgressSkin();
    virtual ~CODProgressSkin();

    static void LoadSettings(const char* section);
    static COLORREF s_colors[4];
    static int s_nBlockFill, s_nBlockCount, s_nBlockSmooth, s_nBlockSpace, s_nBlockMode;
    static char s_szBlockImg[128], s_szVertBlockImg[128];

    void ApplyTheme(const char* section, BOOL vertical);
    int SetBlockMode(int mode);
    int GetBlockMode() const { return m_nBlockMode; }
    COLORREF SetColor(COLORREF color, int index);
    COLORREF GetColor(int index) const;
    int SetBlockFill(int v);
    int GetBlockFill() const { return m_nBlockFill; }
    int SetBlockCount(int v);
    int GetBlockCount() const { return m_nBlockCount; }
    int SetBlockSmooth(int v);
    int GetBlockSmooth() const { return m_nBlockSmooth; }
    int SetBlockSpace(int v);
    int GetBlockSpace() const { return m_nBlockSpace; }
    BOOL SetVertical(BOOL v);
    BOOL GetVertical() const { return m_bVertical; }
    BOOL SetReverse(BOOL v);
    BOOL GetReverse() const { return m_bReverse; }

    void Draw(CDC* dc, const RECT* rect, float fraction);
    void GetIdealSize(SIZE* out, const RECT* rect);
    CODImage& BlockImage() { return m_image; }

    // The rectangle of block i (0 at the anchoring edge, or at the far end when reversed).
    void GetBlockRect(const RECT* rect, int index, int length, int count, RECT* out) const;

protected:
    void LoadBlockImage();
    void DrawBlocks(CDC* dc, const RECT* rect, float fraction);
    void DrawImageBlocks(CDC* dc, const RECT* rect, float fraction);

    COLORREF m_colors[4];
    BOOL m_bOwnColor[4];
    int m_nBlockFill, m_nBlockCount, m_nBlockSmooth, m_nBlockSpace, m_nBlockMode;
    BOOL m_bOwnFill, m_bOwnCount, m_bOwnSmooth, m_bOwnSpace, m_bOwnMode;
    char m_szBlockImg[128];
    BOOL m_bOwnBlockImg;
    char m_szVertBlockImg[128];
    BOOL m_bOwnVertBlockImg;
    BOOL m_bVertical;
    BOOL m_bReverse;
    CODImage m_image;
};
