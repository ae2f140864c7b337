/*
 * Paints a progress bar as a row of blocks, either filled rectangles with a frame or images.
 * LoadSettings fills static defaults shared by all instances; the constructor and ApplyTheme copy
 * them into an instance, and ApplyTheme passes over values that a setter has marked as the
 * instance's own. Draw picks the painter, and both painters take block positions from
 * GetBlockRect, so direction and reversal are handled in one place. New settings reach an existing
 * skin through LoadSettings followed by ApplyTheme.
 */
#include "ODProgressSkin.h"

#include <string.h>

#include "odctrl/ODResMgr.h"

// Edge and face of an unlit block, then edge and face of a lit one. A COLORREF is 0x00BBGGRR, so
// 0x875A32 is red 0x32, green 0x5A and blue 0x87.
COLORREF CODProgressSkin::s_colors[4] = {0x875A32, 0xDCBEA0, 0x875A32, 0xFFDCBE};
int CODProgressSkin::s_nBlockFill = 0;
int CODProgressSkin::s_nBlockCount = 20;
int CODProgressSkin::s_nBlockSmooth = 5;
int CODProgressSkin::s_nBlockSpace = 1;
int CODProgressSkin::s_nBlockMode = 0;
char CODProgressSkin::s_szBlockImg[128];
char CODProgressSkin::s_szVertBlockImg[128];

CODProgressSkin::CODProgressSkin()
    : m_nBlockFill(s_nBlockFill), m_nBlockCount(s_nBlockCount), m_nBlockSmooth(s_nBlockSmooth),
      m_nBlockSpace(s_nBlockSpace), m_nBlockMode(s_nBlockMode), m_bOwnFill(FALSE),
      m_bOwnCount(FALSE), m_bOwnSmooth(FALSE), m_bOwnSpace(FALSE), m_bOwnMode(FALSE),
      m_bOwnBlockImg(FALSE), m_bOwnVertBlockImg(FALSE), m_bVertical(FALSE), m_bReverse(FALSE)
{
    for (int i = 0; i < 4; ++i)
    {
        m_colors[i] = s_colors[i];
        m_bOwnColor[i] = FALSE;
    }
    lstrcpynA(m_szBlockImg, s_szBlockImg, sizeof(m_szBlockImg));
    lstrcpynA(m_szVertBlockImg, s_szVertBlockImg, sizeof(m_szVertBlockImg));
}

CODProgressSkin::~CODProgressSkin()
{
}

void CODProgressSkin::LoadSettings(const char* section)
{
    static const char* const keys[4] = {"BlockEdgeColor", "BlockFaceColor", "BlockEdgeHIColor",
                                        "BlockFaceHIColor"};
    for (int i = 0; i < 4; ++i)
        s_colors[i] = ODGetColor(section, keys[i], s_colors[i]);
    s_nBlockFill = ODGetInt(section, "BlockFill", s_nBlockFill);
    s_nBlockCount = ODGetInt(section, "BlockCount", s_nBlockCount);
    s_nBlockSmooth = ODGetInt(section, "BlockSmooth", s_nBlockSmooth);
    s_nBlockSpace = ODGetInt(section, "BlockSpace", s_nBlockSpace);
    s_nBlockMode = ODGetInt(section, "BlockMode", s_nBlockMode);
    char buf[128];
    // The static array is itself an argument here, so the result goes to a separate buffer first
    // and is then copied back.
    ODGetString(section, "BlockImg", s_szBlockImg, buf, sizeof(buf));
    lstrcpynA(s_szBlockImg, buf, sizeof(s_szBlockImg));
    ODGetString(section, "VertBlockImg", s_szVertBlockImg, buf, sizeof(buf));
    lstrcpynA(s_szVertBlockImg, buf, sizeof(s_szVertBlockImg));
}

// Reloads the image for the current mode, orientation and file names, so those must be set before
// the call. Outside mode 1 the image is emptied, as only that mode draws from it.
void CODProgressSkin::LoadBlockImage()
{
    if (m_nBlockMode == 1)
    {
        if (!m_bOwnBlockImg && !m_bOwnVertBlockImg)
        {
            m_image.Clear();
            // Horizontal bars take the vertical strip, vertical bars the horizontal one.
            ODLoadImage(m_bVertical ? m_szBlockImg : m_szVertBlockImg, &m_image);
        }
    }
    else
    {
        m_image.Clear();
    }
}

// The section is not read: the values come from the statics that LoadSettings last filled.
void CODProgressSkin::ApplyTheme(const char* section, BOOL vertical)
{
    (void)section;
    m_bVertical = vertical;
    for (int i = 0; i < 4; ++i)
        if (!m_bOwnColor[i])
            m_colors[i] = s_colors[i];
    if (!m_bOwnFill)
        m_nBlockFill = s_nBlockFill;
    if (!m_bOwnCount)
        m_nBlockCount = s_nBlockCount;
    if (!m_bOwnSmooth)
        m_nBlockSmooth = s_nBlockSmooth;
    if (!m_bOwnSpace)
        m_nBlockSpace = s_nBlockSpace;
    if (!m_bOwnMode)
        m_nBlockMode = s_nBlockMode;
    if (!m_bOwnBlockImg)
        lstrcpynA(m_szBlockImg, s_szBlockImg, sizeof(m_szBlockImg));
    if (!m_bOwnVertBlockImg)
        lstrcpynA(m_szVertBlockImg, s_szVertBlockImg, sizeof(m_szVertBlockImg));
    // Comes last because it reads the mode, orientation and names settled above.
    LoadBlockImage();
}

int CODProgressSkin::SetBlockMode(int mode)
{
    int old = m_nBlockMode;
    m_nBlockMode = mode;
    m_bOwnMode = TRUE;
    LoadBlockImage();
    return old;
}

// An index outside 0 to 3 changes nothing and gives 0xFFFFFFFF, which no plain RGB value equals
// because its top byte is zero.
COLORREF CODProgressSkin::SetColor(COLORREF color, int index)
{
    if (index < 0 || index > 3)
        return static_cast<COLORREF>(-1);
    COLORREF old = m_colors[index];
    m_colors[index] = color;
    m_bOwnColor[index] = TRUE;
    return old;
}

COLORREF CODProgressSkin::GetColor(int index) const
{
    return (index < 0 || index > 3) ? static_cast<COLORREF>(-1) : m_colors[index];
}

int CODProgressSkin::SetBlockFill(int v)
{
    int old = m_nBlockFill;
    m_nBlockFill = v;
    m_bOwnFill = TRUE;
    return old;
}

int CODProgressSkin::SetBlockCount(int v)
{
    int old = m_nBlockCount;
    m_nBlockCount = v;
    m_bOwnCount = TRUE;
    return old;
}

int CODProgressSkin::SetBlockSmooth(int v)
{
    int old = m_nBlockSmooth;
    m_nBlockSmooth = v;
    m_bOwnSmooth = TRUE;
    return old;
}

int CODProgressSkin::SetBlockSpace(int v)
{
    int old = m_nBlockSpace;
    m_nBlockSpace = v;
    m_bOwnSpace = TRUE;
    return old;
}

BOOL CODProgressSkin::SetVertical(BOOL v)
{
    BOOL old = m_bVertical;
    m_bVertical = v;
    return old;
}

BOOL CODProgressSkin::SetReverse(BOOL v)
{
    BOOL old = m_bReverse;
    m_bReverse = v;
    return old;
}

void CODProgressSkin::Draw(CDC* dc, const RECT* rect, float fraction)
{
    if (dc == NULL || rect == NULL)
        return;
    if (m_nBlockMode == 1 && !m_image.IsEmpty())
        DrawImageBlocks(dc, rect, fraction);
    else
        DrawBlocks(dc, rect, fraction);
}

// A slot is one block plus one gap. With length 9, space 1 and count 20, block 2 starts 20 pixels
// in; reversed, it takes slot 17 and starts at 170. Vertical bars measure this from the bottom
// upwards.
void CODProgressSkin::GetBlockRect(const RECT* rect, int index, int length, int count,
                                   RECT* out) const
{
    int slot = m_bReverse ? count - 1 - index : index;
    int start = slot * (length + m_nBlockSpace);
    if (m_bVertical)
        SetRect(out, rect->left, rect->bottom - start - length, rect->right, rect->bottom - start);
    else
        SetRect(out, rect->left + start, rect->top, rect->left + start + length, rect->bottom);
}

void CODProgressSkin::DrawBlocks(CDC* dc, const RECT* rect, float fraction)
{
    int count = m_nBlockCount;
    if (count < 1)
        return; // no blocks to divide the bar into
    int len = m_bVertical ? rect->bottom - rect->top : rect->right - rect->left;
    // Only count - 1 gaps lie between the blocks: 200 pixels, 20 blocks and space 1 give (200 -
    // 19) / 20 = 9, and the leftover pixel stays unpainted at the end.
    int b = (len - m_nBlockSpace * (count - 1)) / count;
    if (b <= 0)
        return;
    // The whole part k is the number of full blocks, and the remainder scaled to the block length
    // is r. With 20 blocks of 9 pixels and fraction 0.525, n is 10.5, k is 10 and r is 4.
    float n = count * fraction;
    int k = static_cast<int>(n);
    int r = static_cast<int>((n - k) * b);
    for (int i = 0; i < count; ++i)
    {
        // Fill 0 lights just the last full block, as a moving marker; other values light every
        // full block. With k = 10 that is block 9 alone, or blocks 0 to 9.
        BOOL lit = m_nBlockFill == 0 ? (i == k - 1) : (i < k);
        RECT br;
        GetBlockRect(rect, i, b, count, &br);
        COLORREF edge = lit ? m_colors[2] : m_colors[0];
        COLORREF face = lit ? m_colors[3] : m_colors[1];
        dc->FillSolidRect(&br, face);
        CBrush brush(edge);
        dc->FrameRect(&br, &brush);
        // The block being entered is painted unlit, then gets a lit strip r pixels long inside its
        // one-pixel frame. The strip is clamped because r is measured on the whole block: a
        // 9-pixel block can give r = 8 but has only 7 pixels inside.
        if (m_nBlockFill != 0 && i == k && r > 0)
        {
            RECT in = br;
            InflateRect(&in, -1, -1);
            RECT part = in;
            if (m_bVertical)
            {
                if (m_bReverse)
                    part.bottom = in.top + r < in.bottom ? in.top + r : in.bottom;
                else
                    part.top = in.bottom - r > in.top ? in.bottom - r : in.top;
            }
            else
            {
                if (m_bReverse)
                    part.left = in.right - r > in.left ? in.right - r : in.left;
                else
                    part.right = in.left + r < in.right ? in.left + r : in.right;
            }
            // Blocks of one or two pixels have no inside left to fill.
            if (!IsRectEmpty(&part))
                dc->FillSolidRect(&part, m_colors[3]);
        }
    }
}

void CODProgressSkin::DrawImageBlocks(CDC* dc, const RECT* rect, float fraction)
{
    SIZE fs = m_image.GetFrameSize();
    int s = m_bVertical ? fs.cy : fs.cx;
    int len = m_bVertical ? rect->bottom - rect->top : rect->right - rect->left;
    // Keeps a zero or negative pitch, which a negative space can give, out of the division below.
    if (s + m_nBlockSpace <= 0)
        return;
    // Adding one space makes up for the last block having no gap after it: 200 pixels, a 10-pixel
    // image and space 1 give 201 / 11 = 18 blocks.
    int count = (len + m_nBlockSpace) / (s + m_nBlockSpace);
    // A single block shows the lit state: block 8 for 18 blocks at fraction 0.5. Below one whole
    // block this is -1 and none is lit.
    int lit = static_cast<int>(count * fraction) - 1;
    for (int i = 0; i < count; ++i)
    {
        RECT br;
        GetBlockRect(rect, i, s, count, &br);
        // Centred across the bar.
        if (m_bVertical)
        {
            br.left = rect->left + (rect->right - rect->left - fs.cx) / 2;
            br.right = br.left + fs.cx;
        }
        else
        {
            br.top = rect->top + (rect->bottom - rect->top - fs.cy) / 2;
            br.bottom = br.top + fs.cy;
        }
        m_image.Draw(dc, &br, i == lit ? 1 : 0);
    }
}

// Fits the length along the bar to what the blocks cover, using the painters' own divisions, so
// these must change together. With space 1, 200 pixels become 199 for 20 drawn blocks or 197 for
// 10-pixel images.
void CODProgressSkin::GetIdealSize(SIZE* out, const RECT* rect)
{
    if (out == NULL || rect == NULL)
        return;
    out->cx = rect->right - rect->left;
    out->cy = rect->bottom - rect->top;
    int len = m_bVertical ? out->cy : out->cx;
    int ideal = len;
    if (m_nBlockMode == 1 && !m_image.IsEmpty())
    {
        SIZE fs = m_image.GetFrameSize();
        int s = m_bVertical ? fs.cy : fs.cx;
        if (s + m_nBlockSpace > 0)
            ideal =
                (s + m_nBlockSpace) * ((len + m_nBlockSpace) / (s + m_nBlockSpace)) - m_nBlockSpace;
    }
    else if (m_nBlockCount >= 1)
    {
        int b = (len - m_nBlockSpace * (m_nBlockCount - 1)) / m_nBlockCount;
        ideal = (b + m_nBlockSpace) * m_nBlockCount - m_nBlockSpace;
    }
    if (m_bVertical)
        out->cy = ideal;
    else
        out->cx = ideal;
}
