// CAlphaImageButton over the GDI+ flat interface.
#include "core/image/AlphaImageButton.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

BOOL AnsiToWide(const char* source, wchar_t* target, int targetSize)
{
    if (!source || !target || targetSize <= 0)
        return FALSE;
    // The length -1 makes the count include the terminator, so a target that is exactly as long as
    // the text without it is refused rather than cut.
    int need = MultiByteToWideChar(CP_ACP, 0, source, -1, NULL, 0);
    if (need <= 0 || targetSize < need)
        return FALSE;
    return MultiByteToWideChar(CP_ACP, 0, source, -1, target, targetSize) > 0;
}

CAlphaImageButton::CAlphaImageButton()
    : m_token(0), m_bRelinking(0), m_hParent(NULL), m_hNotify(NULL), m_nId(0), m_nLayout(0),
      m_nResourceId(0), m_pImage(NULL), m_hImageData(NULL), m_nImageWidth(0), m_nImageHeight(0),
      m_nCells(0), m_nState(0), m_bCheck(FALSE), m_bVisible(TRUE), m_bEnabled(TRUE)
{
    SetRectEmpty(&m_rcButton);
    SetRectEmpty(&m_rcSource);
    SetRectEmpty(&m_rcDest);
    m_szPath[0] = 0;
    GdiplusStartupInput in;
    in.GdiplusVersion = 1;
    in.DebugEventCallback = NULL;
    in.SuppressBackgroundThread = FALSE;
    in.SuppressExternalCodecs = FALSE;
    if (GdiplusStartup(&m_token, &in, NULL) != Ok)
        m_token = 0;
}

CAlphaImageButton::~CAlphaImageButton()
{
    // The peers must drop their pointers to this button before it goes, and the image must be
    // disposed of while GDI+ is still running, so the shutdown comes last.
    UnlinkAll();
    FreeImage();
    if (m_token)
        GdiplusShutdown(m_token);
}

void CAlphaImageButton::FreeImage()
{
    // The image goes before its block, because GDI+ may still read the encoded bytes while the
    // bitmap lives.
    if (m_pImage)
        GdipDisposeImage((GpImage*)m_pImage);
    m_pImage = NULL;
    if (m_hImageData)
        GlobalFree(m_hImageData);
    m_hImageData = NULL;
}

// Only stores the settings; Load does the work. With resourceId 0 the text is a file path,
// otherwise it is the resource type. cellCount must not be zero, as Load and Draw divide the image
// width by it.
void CAlphaImageButton::SetImage(LPCSTR pathOrType, int cellCount, int resourceId)
{
    lstrcpynA(m_szPath, pathOrType ? pathOrType : "", sizeof m_szPath);
    m_nCells = cellCount;
    m_nResourceId = resourceId;
}

void CAlphaImageButton::SetRect(const RECT* rect, HWND parent, UINT id, int layout, HWND notify)
{
    if (rect)
        m_rcButton = *rect;
    m_hParent = parent;
    m_nId = id;
    m_nLayout = layout;
    // Without a separate receiver the parent gets the WM_COMMAND messages.
    m_hNotify = notify ? notify : parent;
}

int CAlphaImageButton::Load()
{
    // The former image is dropped first, so a failed load (-1) leaves the button without one and
    // Draw then paints nothing.
    FreeImage();
    void* image = NULL;
    if (m_nResourceId == 0)
    {
        if (!PathFileExistsA(m_szPath))
            return -1;
        wchar_t wide[260];
        if (!AnsiToWide(m_szPath, wide, 260))
            return -1;
        GpBitmap* bmp = NULL;
        if (GdipCreateBitmapFromFile(wide, &bmp) == Ok)
            image = bmp;
    }
    else
    {
        // The button's own image: its block goes with the image in FreeImage.
        MakeFromResource(m_nResourceId, m_szPath, &image, &m_hImageData);
    }
    if (!image)
        return -1;
    m_pImage = image;
    UINT w = 0, h = 0;
    GdipGetImageWidth((GpImage*)image, &w);
    GdipGetImageHeight((GpImage*)image, &h);
    m_nImageWidth = (int)w;
    m_nImageHeight = (int)h;
    // The size comes from the image and replaces the right and bottom given to SetRect: a strip
    // 400 wide with 4 cells at left 10 ends at 110. Call SetRect before Load for this to hold.
    m_rcButton.right = m_rcButton.left + m_nImageWidth / m_nCells;
    m_rcButton.bottom = m_rcButton.top + m_nImageHeight;
    return 0;
}

BOOL CAlphaImageButton::LoadFromResource(int id, LPCSTR type, void** image)
{
    // The image goes to the caller, who may keep it past the button: its block stays allocated.
    HGLOBAL block = NULL;
    return MakeFromResource(id, type, image, &block);
}

BOOL CAlphaImageButton::MakeFromResource(int id, LPCSTR type, void** image, HGLOBAL* block)
{
    if (!image)
        return FALSE;
    *image = NULL;
    HMODULE mod = AfxGetResourceHandle();
    HRSRC res = FindResourceA(mod, MAKEINTRESOURCEA(id), type);
    if (!res)
        return FALSE;
    DWORD size = SizeofResource(mod, res);
    HGLOBAL g = LoadResource(mod, res);
    const void* p = g ? LockResource(g) : NULL;
    if (!p || !size)
        return FALSE;
    HGLOBAL bytes = GlobalAlloc(GMEM_FIXED, size);
    if (!bytes)
        return FALSE;
    memcpy((void*)bytes, p, size);
    IStream* stream = NULL;
    // FALSE keeps the stream from freeing the block on its last release; the block is freed here
    // on failure, or by FreeImage for the button's own image.
    if (FAILED(CreateStreamOnHGlobal(bytes, FALSE, &stream)))
    {
        GlobalFree(bytes);
        return FALSE;
    }
    GpBitmap* bmp = NULL;
    if (GdipCreateBitmapFromStream(stream, &bmp) != Ok)
        bmp = NULL;
    // The bitmap holds its own reference to the stream, so this gives up only the local one.
    stream->Release();
    if (!bmp)
    {
        GlobalFree(bytes);
        return FALSE;
    }
    // The block stays allocated for the life of the image.
    *block = bytes;
    *image = bmp;
    return TRUE;
}

void CAlphaImageButton::Draw(void* graphics)
{
    if (!m_bVisible || !m_pImage || !graphics)
        return;
    int state = m_bEnabled ? m_nState : 4;
    int n = m_nCells;
    int w = m_nImageWidth / n, h = m_nImageHeight;
    int base = 0, cells = n;
    // Check and radio buttons keep their checked cells in the first half of the strip and the
    // unchecked ones in the second. With 8 cells an unchecked, pressed button starts at cell 4 and
    // draws cell 6.
    if ((m_nLayout == 1 || m_nLayout == 2) && n >= 2)
    {
        int half = n / 2;
        cells = half;
        base = m_bCheck ? 0 : half * w;
    }
    int x;
    switch (state)
    {
    // A strip with too few cells falls back to the last cell of its half for states 1 and 3, and
    // to the first cell for state 4, the disabled look.
    case 1: x = cells > 1 ? base + w : base + (cells - 1) * w; break;
    case 3: x = cells > 2 ? base + 2 * w : base + (cells - 1) * w; break;
    case 4: x = cells > 3 ? base + 3 * w : base; break;
    default: x = base; break;
    }
    ::SetRect(&m_rcSource, x, 0, x + w, h);
    ::SetRect(&m_rcDest, m_rcButton.left, m_rcButton.top, m_rcButton.left + w, m_rcButton.top + h);
    GdipDrawImageRectRect((GpGraphics*)graphics, (GpImage*)m_pImage, (REAL)m_rcDest.left,
                          (REAL)m_rcDest.top, (REAL)w, (REAL)h, (REAL)x, 0, (REAL)w, (REAL)h,
                          UnitPixel, NULL, NULL, NULL);
}

BOOL CAlphaImageButton::IsTransparentAt(int x, int y)
{
    if (!m_pImage)
        return FALSE;
    ARGB c = 0;
    // Maps the point through the rectangles stored by the last Draw, so the cell then shown is the
    // one tested: source left 200, target left 10 and x 15 give column 205.
    int ix = x + m_rcSource.left - m_rcDest.left, iy = y + m_rcSource.top - m_rcDest.top;
    if (GdipBitmapGetPixel((GpBitmap*)m_pImage, ix, iy, &c) != Ok)
        return FALSE;
    // Only alpha 0 counts as transparent; a faint pixel still takes the mouse. A missing image or
    // a failed pixel read counts as opaque.
    return (c >> 24) == 0;
}

bool CAlphaImageButton::Inside(int x, int y)
{
    POINT pt = {x, y};
    return PtInRect(&m_rcButton, pt) && !IsTransparentAt(x, y);
}

BOOL CAlphaImageButton::HitTest(const POINT* pt)
{
    return pt && Inside(pt->x, pt->y);
}

void CAlphaImageButton::Notify()
{
    // An id of 0 silences the button. SendMessageA returns only after the handler has run, and
    // OnLButtonUp writes m_nState afterwards, so the handler must not destroy the button.
    if (m_nId && m_hNotify)
        SendMessageA(m_hNotify, WM_COMMAND, m_nId & 0xFFFF, (LPARAM)m_hParent);
}

BOOL CAlphaImageButton::OnMouse(UINT flags, int x, int y)
{
    int before = m_nState;
    if (!Inside(x, y))
        m_nState = 0;
    else
        m_nState = flags == MK_LBUTTON ? 3 : 1;
    // The state is tracked even while the button is hidden or disabled, but TRUE, meaning that its
    // look changed, is returned only when it is active.
    return (m_bVisible && m_bEnabled) ? m_nState != before : FALSE;
}

BOOL CAlphaImageButton::OnLButtonDown(UINT, int x, int y)
{
    int before = m_nState;
    m_nState = Inside(x, y) ? 3 : 0;
    return (m_bVisible && m_bEnabled) ? m_nState != before : FALSE;
}

BOOL CAlphaImageButton::OnLButtonUp(UINT, int x, int y)
{
    int before = m_nState;
    bool active = m_bVisible && m_bEnabled;
    if (!Inside(x, y))
    {
        m_nState = 0;
        return active ? before != 0 : FALSE;
    }
    if (m_nState == 1)
        return FALSE;
    // A click counts only if the state was still pressed at release. Layout 0 just notifies, 1
    // toggles the check, and 2 can only switch it on, so clicking a checked radio button sends
    // nothing.
    if (m_nState == 3 && active)
    {
        if (m_nLayout == 0)
        {
            Notify();
        }
        else if (m_nLayout == 1)
        {
            m_bCheck = !m_bCheck;
            Notify();
        }
        else if (m_nLayout == 2 && !m_bCheck)
        {
            SetCheck(TRUE);
            Notify();
        }
    }
    m_nState = 1;
    return active ? TRUE : FALSE;
}

void CAlphaImageButton::SetCheck(BOOL check)
{
    m_bCheck = check;
    // Clearing stops here, which ends the recursion: checking one button clears its peers, and
    // they do not pass it on.
    if (!check)
        return;
    for (INT_PTR i = 0; i < m_peers.GetSize(); ++i)
    {
        CAlphaImageButton* p = (CAlphaImageButton*)m_peers[i];
        if (p && p != this)
            p->SetCheck(FALSE);
    }
}

void CAlphaImageButton::AddPeer(CAlphaImageButton* peer)
{
    if (!peer)
        return;
    m_peers.Add(peer);
    // Set while another button rebuilds this one's list; without it the nested AddPeer calls would
    // start rebuilding lists in turn.
    if (m_bRelinking)
        return;
    for (INT_PTR i = 0; i < m_peers.GetSize(); ++i)
    {
        CAlphaImageButton* m = (CAlphaImageButton*)m_peers[i];
        if (!m || m == this)
            continue;
        // Each peer's list is rebuilt as this button plus the other peers. If A holds B and adds
        // C, B ends with A and C, and C with A and B.
        m->m_peers.RemoveAll();
        m->m_bRelinking = 1;
        m->AddPeer(this);
        for (INT_PTR j = 0; j < m_peers.GetSize(); ++j)
        {
            CAlphaImageButton* o = (CAlphaImageButton*)m_peers[j];
            if (o != m)
                m->AddPeer(o);
        }
        m->m_bRelinking = 0;
    }
}

void CAlphaImageButton::RemovePeer(CAlphaImageButton* peer)
{
    // Runs backwards so that a removal does not shift entries still to be looked at; a peer added
    // twice is removed twice. Only this button's list changes.
    for (INT_PTR i = m_peers.GetSize() - 1; i >= 0; --i)
        if (m_peers[i] == peer)
            m_peers.RemoveAt(i);
}

void CAlphaImageButton::UnlinkAll()
{
    for (INT_PTR i = 0; i < m_peers.GetSize(); ++i)
    {
        CAlphaImageButton* p = (CAlphaImageButton*)m_peers[i];
        if (p && p != this)
            p->RemovePeer(this);
    }
    m_peers.RemoveAll();
}
