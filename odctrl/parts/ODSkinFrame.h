// CODSkinFrame: the border painter of the bordered controls: four solid bands in colour 0,
// then four tiled edge images and four corner images, and the window-shape regions that
// their key colours give. Regions are built for a rectangle at (0, 0) and offset by its
// top-left.
#pragma once
#include "afxwin.h"

#include "ODImage.h"

class CODSkinFrame
{
public:
    enum
    {
        EdgeLeft,
        EdgeRight,
        EdgeTop,
        EdgeBottom,
        CornerTopLeft,
        CornerTopRight,
        CornerBottomLeft,
        CornerBottomRight,
        PartCount
    };

    CODSkinFrame();
    virtual ~CODSkinFrame();

    void SetBorderWidths(RECT* oldOut, const RECT* widths);
    void GetBorderWidths(RECT* out) const;
    COLORREF SetColor(COLORREF color, int index);
    COLORREF GetColor(int index) const;
    int SetFlag(int flag);
    int GetFlag() const { return m_nFlag; }

    virtual void Draw(CDC* dc, const RECT* rect, int state);
    HRGN GetShapeRegion(const RECT* rect);
    HRGN GetTransparentRegion(const RECT* rect);

    CODImage& Part(int index) { return m_parts[index]; }

protected:
    void PartBox(int index, const RECT* rect, RECT* out);

    COLORREF m_colors[4];
    int m_nFlag;
    int m_nLeft, m_nTop, m_nRight, m_nBottom;
    CODImage m_parts[PartCount];
};
