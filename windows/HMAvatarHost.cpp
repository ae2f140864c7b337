/*
 * Keeps one avatar control inside a frame window inside a host window, and has it paint portraits
 * into device contexts of the caller. Create builds the three windows from the outside in and then
 * sends the control its user information and game id. From then on a resize of the host flows
 * through OnSize to the frame and the control, while DrawAvatar works out which part of the
 * portrait to show and leaves the painting to the control. The border width is shared by all
 * hosts, so layout and painting in each of them follow the last value set.
 */
#include "windows/HMAvatarHost.h"

#include <cstdlib>
#include <cstring>

#include "core/text/Log.h"

int CHMAvatarHost::s_nBorder = 2;

namespace
{
const size_t kInfoSize = 116;
const int kControlW = 150;
const int kControlH = 190;
} // namespace

BEGIN_MESSAGE_MAP(CHMAvatarHost, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CHMAvatarHost::CHMAvatarHost() : m_nSizeIndex(0), m_bOnce(FALSE), m_border(0xFFFFFF), m_status(0)
{
    m_size.cx = 150;
    m_size.cy = 150;
    m_offset.x = m_offset.y = 0;
    m_picture.cx = m_picture.cy = 0;
}

CHMAvatarHost::~CHMAvatarHost()
{
    // The windows go while the frame and avatar members still exist; destroying the host takes its
    // child windows with it.
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CHMAvatarHost::Create(const char* info, long gameId, CWnd* parent, int chair, int border)
{
    if (parent == NULL || parent->GetSafeHwnd() == NULL)
        return FALSE;
    // With index 0, OnSize would overwrite m_size. Index 3 keeps it at 60 x 84 plus the border, 64
    // x 88 for a border of 2, although the window itself starts at 150 x 150.
    m_nSizeIndex = 3;
    s_nBorder = border;
    m_size.cx = 60 + 2 * border;
    m_size.cy = 84 + 2 * border;

    LPCTSTR cls = AfxRegisterWndClass(0);
    // Window ids are the chair plus 27000, 27010 and 27020, so the three ranges stay apart for
    // chairs 0 to 9.
    if (!CreateEx(0, cls, NULL, WS_CHILD, CRect(0, 0, 150, 150), parent, chair + 27000))
    {
        g_Log.Log("【CHMAvatarHost::Create】host window for chair %d failed", chair);
        return FALSE;
    }
    if (!m_frame.CreateEx(0, cls, NULL, WS_CHILD, CRect(border, border, 150 - border, 150 - border),
                          this, chair + 27010))
    {
        g_Log.Log("【CHMAvatarHost::Create】frame window for chair %d failed", chair);
        DestroyWindow();
        return FALSE;
    }
    // Same as the frame's inner side: a border of 2 gives (75 - 2) * 2 = 146, and the frame runs
    // from 2 to 148.
    int side = (75 - border) * 2;
    if (!m_avatar.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, side, side), &m_frame,
                         chair + 27020))
    {
        g_Log.Log("【CHMAvatarHost::Create】avatar control for chair %d failed", chair);
        DestroyWindow();
        return FALSE;
    }

    SetUpControl(info, gameId);

    ShowWindow(SW_SHOW);
    m_frame.ShowWindow(SW_SHOW);
    m_avatar.ShowWindow(SW_SHOW);
    return TRUE;
}

void CHMAvatarHost::SetUpControl(const char* info, long gameId)
{
    // Only the text up to its first zero reaches the control; the rest of the block is zero.
    long block[kInfoSize / sizeof(long)];
    // Holds because long is 4 bytes on Windows, which makes 29 elements.
    static_assert(sizeof(block) == kInfoSize, "the information block is 116 bytes");
    memset(block, 0, sizeof(block));
    if (info != NULL)
    {
        size_t n = 0;
        // The length is tested before the byte is read, so a text without a zero stops at 116
        // bytes; such a full block has no closing zero. A NULL info sends a block of zeros.
        while (n < kInfoSize && info[n] != 0)
            ++n;
        memcpy(block, info, n);
    }
    m_avatar.Method8(block, static_cast<long>(kInfoSize));
    m_avatar.Method20(1);
    m_avatar.Method12(1);
    m_avatar.Method1(NULL);
    m_avatar.Method14(gameId);
}

BOOL CHMAvatarHost::Create(const char* info, long gameId, CWnd* parent, int chair, int border,
                           COLORREF borderColour)
{
    // Stored before the windows are made, so the first paint already uses it.
    m_border = borderColour;
    return Create(info, gameId, parent, chair, border);
}

void CHMAvatarHost::ReInit(const char* info, long gameId)
{
    SetUpControl(info, gameId);
}

void CHMAvatarHost::SetPosSize(int x, int y, int sizeIndex, int width, int height)
{
    // Sizes 3-12, before the border.
    static const SIZE kFixed[10] = {{60, 84},   {70, 98},   {80, 112},  {90, 126},  {100, 140},
                                    {110, 154}, {120, 168}, {130, 182}, {140, 190}, {150, 190}};
    if (sizeIndex == 0)
    {
        m_size.cx = width;
        m_size.cy = height;
    }
    else if (sizeIndex == 1)
    {
        m_size.cx = 54;
        m_size.cy = 72;
    }
    else if (sizeIndex == 2)
    {
        m_size.cx = 71;
        m_size.cy = 96;
    }
    else if (sizeIndex >= 3 && sizeIndex <= 12)
    {
        // The border is added on both sides: index 5 with a border of 2 gives 84 x 116.
        m_size.cx = kFixed[sizeIndex - 3].cx + 2 * s_nBorder;
        m_size.cy = kFixed[sizeIndex - 3].cy + 2 * s_nBorder;
    }
    // -1 keeps the stored size; an index past the table has no size of its own either.
    if (sizeIndex >= 0 && sizeIndex <= 12)
        m_nSizeIndex = sizeIndex;
    // The move leads to OnSize, which reads the size index, so the index is stored first. Without
    // a window only the fields change.
    if (m_hWnd != NULL)
        MoveWindow(x, y, m_size.cx, m_size.cy);
}

long CHMAvatarHost::Method18(long value)
{
    // Methods 18 and 19 share this flag, so whichever comes first uses up the single call for
    // both. A call made before the control exists does not use it up.
    if (m_bOnce || m_avatar.GetSafeHwnd() == NULL)
        return 0;
    m_bOnce = TRUE;
    return m_avatar.Method18(value);
}

long CHMAvatarHost::Method19(long value)
{
    if (m_bOnce || m_avatar.GetSafeHwnd() == NULL)
        return 0;
    m_bOnce = TRUE;
    return m_avatar.Method19(value);
}

long CHMAvatarHost::Method38(long value)
{
    // Unlike 18 and 19, this call and the next two may be repeated; without a control they answer
    // 0.
    return m_avatar.GetSafeHwnd() != NULL ? m_avatar.Method38(value) : 0;
}

long CHMAvatarHost::Method39(long value)
{
    return m_avatar.GetSafeHwnd() != NULL ? m_avatar.Method39(value) : 0;
}

long CHMAvatarHost::Method40(long value)
{
    return m_avatar.GetSafeHwnd() != NULL ? m_avatar.Method40(value) : 0;
}

namespace
{
// The picture's place for a picture of w x h; the two users differ in the lift of the middle
// band (27 or 11), the lift above 144 (22 or 8) and where the last band starts (191 or 190).
POINT PlaceFor(int w, int h, int middleLift, int tallLift, int lastBand)
{
    // Negative values mean that the 150 x 190 control sticks out past the picture's left or top
    // edge. Integer division drops the fraction: for 71 x 96 with a middle lift of 27, x is -79 /
    // 2 = -39 and y is -(27 + -90 / 61) = -26.
    POINT p;
    p.x = (w - kControlW) / 2;
    if (h <= 54)
        p.y = h / 2 - 54;
    else if (h <= 78)
        p.y = -27;
    else if (h <= 144)
        p.y = -(middleLift + (78 - h) * 5 / 61);
    else if (h < lastBand)
        p.y = (h - 144) / 2 - tallLift;
    else
        p.y = (h - 190) / 2;
    return p;
}
} // namespace

POINT CHMAvatarHost::PictureOffset(int w, int h)
{
    return PlaceFor(w, h, 27, 22, 191);
}

POINT CHMAvatarHost::ControlPosition(int w, int h)
{
    return PlaceFor(w, h, 11, 8, 190);
}

int CHMAvatarHost::DrawAvatar(CDC* dc, int x, int y, int width, int height)
{
    m_picture.cx = width != 0 ? width : 71;
    m_picture.cy = height != 0 ? height : 96;
    // Size and offset are stored even when nothing can be painted.
    m_offset = PictureOffset(m_picture.cx, m_picture.cy);
    if (dc != NULL && m_avatar.GetSafeHwnd() != NULL)
    {
        // A device context handle is 32 bits wide in both builds (GDI handles are).
        long hdc = static_cast<long>(reinterpret_cast<LONG_PTR>(dc->GetSafeHdc()));
        // The control takes the offsets as positive distances, so the default 71 x 96 picture is
        // sent 39 and 26.
        m_avatar.Method23(hdc, x, y, labs(m_offset.x), labs(m_offset.y), m_picture.cx, m_picture.cy,
                          0, 0);
    }
    return 1;
}

int CHMAvatarHost::DrawAvatar(HDC dc, int x, int y, int width, int height)
{
    m_picture.cx = width != 0 ? width : 71;
    m_picture.cy = height != 0 ? height : 96;
    m_offset = PictureOffset(m_picture.cx, m_picture.cy);
    if (m_avatar.GetSafeHwnd() != NULL)
        m_avatar.Method24(static_cast<long>(reinterpret_cast<LONG_PTR>(dc)), x, y, labs(m_offset.x),
                          labs(m_offset.y), m_picture.cx, m_picture.cy, 0, 0);
    return 1;
}

void CHMAvatarHost::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    int w = cx, h = cy;
    if (m_frame.GetSafeHwnd() != NULL)
    {
        // Only a free size follows the window; the other indexes keep the size they were given.
        if (m_nSizeIndex == 0)
        {
            m_size.cx = cx;
            m_size.cy = cy;
        }
        w = cx - 2 * s_nBorder;
        h = cy - 2 * s_nBorder;
        m_frame.MoveWindow(s_nBorder, s_nBorder, w, h);
        m_picture.cx = w;
        m_picture.cy = h;
    }
    if (m_avatar.GetSafeHwnd() != NULL)
    {
        // For a host of 64 x 88 with a border of 2 the inner size is 60 x 84, which puts the
        // control at (-45, -11); the frame clips what lies outside it.
        POINT p = ControlPosition(w, h);
        m_avatar.MoveWindow(p.x, p.y, kControlW, kControlH);
        m_avatar.Method10(0, 0, 14, 14, NULL); // clears the control's status mark
    }
}

void CHMAvatarHost::OnPaint()
{
    // Has to be made even when nothing is drawn: it validates the window, and without that the
    // paint message would keep coming.
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (!dc.RectVisible(&rc))
        return;
    // Without a border the rectangle is pushed 3 pixels outwards, so the two-pixel edge falls
    // outside the client area and is clipped.
    if (s_nBorder < 1)
        rc.InflateRect(3, 3);
    // White stands for no border colour and selects the edge below.
    if (m_border != 0xFFFFFF)
    {
        // A two-line frame of the border colour in place of the edge.
        CBrush brush(m_border);
        dc.FrameRect(&rc, &brush);
        rc.DeflateRect(1, 1);
        dc.FrameRect(&rc, &brush);
        return;
    }
    dc.DrawEdge(&rc, BDR_RAISEDOUTER | BDR_SUNKENINNER, BF_RECT);
}
