/*
 * Turns a system button into a picture button whose face is one frame of a horizontal strip,
 * optionally with a window region cut from a mask frame. The SetSkin variants load a strip and
 * pass it to TakeStrip, which needs the window to exist already. Mouse messages lead to
 * HandlePointer, which compares the real pointer with the state last drawn and asks for a repaint;
 * DrawItem then reads the state again, draws it and records it in m_nLastState. A release over the
 * button posts WM_COMMAND itself instead of leaving that to CButton.
 */
#include "windows/skin/CoolButton.h"

#include "core/image/HMMemBitmap.h"
#include "core/text/Log.h"
#include "table/FrameServices.h"
#include "windows/skin/DlgSkin.h"
#include "windows/skin/SkinInput.h"

namespace
{

// An id of 0 means silence, and without frame services nothing is played.
void PlayButtonSound(UINT id)
{
    if (id == 0)
        return;
    if (IFrameServices* frame = GetFrameServices())
        frame->PlayResourceSound(id);
}

} // namespace

IMPLEMENT_DYNAMIC(CCoolButton, CButton)

BEGIN_MESSAGE_MAP(CCoolButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
END_MESSAGE_MAP()

CCoolButton::CCoolButton()
    : m_nCommand(0), m_bUseAlt(FALSE), m_nLastState(-1), m_nHoverSound(0), m_nPressSound(0),
      m_bSending(FALSE), m_bColourKey(FALSE), m_crKey(0), m_bShaped(FALSE),
      m_nFlashTimer((UINT_PTR)-1), m_nFlashPhase(1)
{
}

CCoolButton::~CCoolButton()
{
}

int CCoolButton::GetFrameWidth() const
{
    SIZE size = {0, 0};
    if (!m_strip.GetSize(&size))
        return 0;
    // A shaped strip has a fifth frame, the mask: 200 pixels make frames of 40, or of 50 for a
    // plain strip.
    return size.cx / (m_bShaped ? 5 : 4);
}

BOOL CCoolButton::SetSkin(CWnd* parent, UINT id, LPCSTR section, LPCSTR key, UINT hoverSound,
                          UINT pressSound, BOOL subclass)
{
    // Subclassing comes first because TakeStrip refuses to work without m_hWnd. With subclass
    // FALSE the button must already have its window.
    if (subclass && (!parent || !SubclassDlgItem(id, parent)))
        return FALSE;
    CString value = DlgSkinString(section, key, "dlgbutton.bmp");
    BOOL comma = FALSE;
    CString file = DlgSkinFilePart(value, &comma);
    // The comma flag from the skin value decides between a shaped strip of five frames and a plain
    // one of four.
    m_bShaped = comma;
    m_bColourKey = FALSE;
    std::string path = DlgSkinPicture(file);
    BOOL loaded = m_strip.LoadFile(path.c_str(), 1, 0, 0);
    if (!loaded)
        g_Log.Log("【CCoolButton::SetSkin】%s/%s: cannot load %s", section ? section : "",
                  key ? key : "", path.c_str());
    m_nCommand = id;
    m_nHoverSound = hoverSound;
    m_nPressSound = pressSound;
    // TakeStrip stands first so that it runs even after a failed load; the result is still FALSE
    // then.
    return TakeStrip(parent, id, FALSE) && loaded;
}

// Always a plain strip of four frames. The sounds are not touched, so any set earlier stay in use.
BOOL CCoolButton::SetSkinFile(CWnd* parent, UINT id, LPCSTR path, BOOL colourKey, BOOL subclass)
{
    if (subclass && (!parent || !SubclassDlgItem(id, parent)))
        return FALSE;
    m_bShaped = FALSE;
    BOOL loaded = path && m_strip.LoadFile(path, 1, 0, 0);
    m_bColourKey = colourKey && loaded;
    if (m_bColourKey)
    {
        HDC screen = ::GetDC(NULL);
        HDC mem = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(mem, m_strip.GetSafeHandle());
        // The strip's top-left pixel gives the colour that DrawFrame leaves out.
        m_crKey = ::GetPixel(mem, 0, 0);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        ::ReleaseDC(NULL, screen);
    }
    m_nCommand = id;
    return TakeStrip(parent, id, FALSE) && loaded;
}

// Sizes the button to one frame at its place and, for a shaped strip, cuts its region from
// the mask frame.
BOOL CCoolButton::TakeStrip(CWnd* parent, UINT, BOOL)
{
    // Also the place where a missing window is noticed: the callers store their settings before
    // this, so those are kept even when it returns FALSE.
    SIZE size = {0, 0};
    if (!m_strip.GetSize(&size) || !m_hWnd)
        return FALSE;
    int frames = m_bShaped ? 5 : 4;
    int fw = size.cx / frames;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    HWND hParent = ::GetParent(m_hWnd);
    // GetWindowRect answers in screen coordinates, but a child window is positioned in its
    // parent's; without this the button would jump away from its place.
    if (hParent)
        ::MapWindowPoints(NULL, hParent, (POINT*)&r, 2);
    ::SetWindowPos(m_hWnd, NULL, r.left, r.top, fw, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The other branch takes any region off, so a button that was shaped before becomes a full
    // rectangle again with a plain strip.
    if (m_bShaped)
    {
        // The mask frame's pixels that differ from the strip's bottom-right pixel.
        HRGN all = BitmapToRgn((HBITMAP)m_strip.GetSafeHandle(), -1, -1);
        if (all)
        {
            // Keeps only the mask frame and moves it to the window's origin: with 40 wide frames,
            // 160 to 200 becomes 0 to 40. The system owns the mask once it is set, so only the
            // other region is deleted here.
            HRGN mask = ::CreateRectRgn(4 * fw, 0, 5 * fw, size.cy);
            ::CombineRgn(mask, mask, all, RGN_AND);
            ::OffsetRgn(mask, -4 * fw, 0);
            ::DeleteObject(all);
            ::SetWindowRgn(m_hWnd, mask, TRUE);
        }
    }
    else
    {
        ::SetWindowRgn(m_hWnd, NULL, TRUE);
    }
    (void)parent;
    ::InvalidateRect(m_hWnd, NULL, FALSE);
    return TRUE;
}

BOOL CCoolButton::SetSkinResource(CWnd* parent, UINT id, LPCSTR name, BOOL shaped,
                                  UINT hoverSound, UINT pressSound, BOOL subclass)
{
    if (subclass && (!parent || !SubclassDlgItem(id, parent)))
        return FALSE;
    // Here the caller says whether the strip is shaped; no skin value is read.
    BOOL loaded = name && m_strip.LoadResource(name, TRUE);
    return TakeLoadedStrip(parent, id, loaded, shaped, hoverSound, pressSound);
}

BOOL CCoolButton::SetSkinModule(CWnd* parent, UINT id, HMODULE module, LPCSTR name,
                                UINT hoverSound, UINT pressSound, BOOL subclass)
{
    if (subclass && (!parent || !SubclassDlgItem(id, parent)))
        return FALSE;
    BOOL loaded = module && name && m_strip.LoadFromModule(module, name, TRUE);
    return TakeLoadedStrip(parent, id, loaded, FALSE, hoverSound, pressSound);
}

// The settings are stored even when the strip did not load, but the window is then left as it is,
// because the load result is tested before TakeStrip.
BOOL CCoolButton::TakeLoadedStrip(CWnd* parent, UINT id, BOOL loaded, BOOL shaped,
                                  UINT hoverSound, UINT pressSound)
{
    if (!loaded)
        g_Log.Log("【CCoolButton::SetSkin】button %u: the strip resource does not load", id);
    m_bShaped = shaped;
    m_bColourKey = FALSE;
    m_nCommand = id;
    m_nHoverSound = hoverSound;
    m_nPressSound = pressSound;
    return loaded && TakeStrip(parent, id, FALSE);
}

// The window is not resized for an alternate, so its frames must match the size of the main
// strip's.
BOOL CCoolButton::SetAlternate(LPCSTR path)
{
    return path && m_alt.LoadFile(path, 1, 0, 0);
}

BOOL CCoolButton::SetAlternateResource(LPCSTR name)
{
    return name && m_alt.LoadResource(name, TRUE);
}

BOOL CCoolButton::SetAlternate(HBITMAP bitmap)
{
    // The button keeps its own copy, so the caller's bitmap stays the caller's. The old alternate
    // is dropped only after the copy has succeeded.
    HBITMAP copy =
        bitmap ? (HBITMAP)::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION) : NULL;
    if (!copy)
        return FALSE;
    m_alt.DeleteObject();
    return m_alt.Attach(copy);
}

void CCoolButton::SetUseAlternate(BOOL use)
{
    m_bUseAlt = use;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, NULL, FALSE);
}

void CCoolButton::StartFlash(UINT timerId)
{
    if (!m_hWnd)
        return;
    // The value -1 stands for no timer yet. A second call replaces the running timer, so at most
    // one flash timer is active.
    if (m_nFlashTimer != (UINT_PTR)-1)
        ::KillTimer(m_hWnd, m_nFlashTimer);
    m_nFlashTimer = timerId;
    ::SetTimer(m_hWnd, timerId, 300, NULL);
}

// Three tests must pass: the point is in the client rectangle, inside the window region if there
// is one, and not covered by a sibling window. It reads the current cursor, not the message's
// coordinates, so it also works from the timer and while painting.
BOOL CCoolButton::IsPointerOver()
{
    POINT screen;
    if (!SkinGetCursorPos(&screen))
        return FALSE;
    POINT p = screen;
    ::ScreenToClient(m_hWnd, &p);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!::PtInRect(&client, p))
        return FALSE;
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    // ERROR means that no region is set, and then the rectangle alone decides. GetWindowRgn fills
    // a copy, which is why it is deleted on both paths.
    if (::GetWindowRgn(m_hWnd, rgn) != ERROR && !::PtInRegion(rgn, p.x, p.y))
    {
        ::DeleteObject(rgn);
        return FALSE;
    }
    ::DeleteObject(rgn);
    // A child window has no owner, so for an ordinary dialog button the parent is used.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (!owner)
        owner = ::GetParent(m_hWnd);
    if (!owner)
        return TRUE;
    POINT q = screen;
    ::ScreenToClient(owner, &q);
    // Gives the topmost visible child at that point; a control lying over the button makes the
    // answer FALSE.
    HWND child = ::ChildWindowFromPointEx(owner, q, CWP_SKIPINVISIBLE);
    return child == m_hWnd;
}

// The result is also the frame number in the strip: 0 normal, 1 hover, 2 pressed, 3 disabled.
// Disabled is tested first, so the pointer has no effect on such a button.
int CCoolButton::CurrentState()
{
    if (!::IsWindowEnabled(m_hWnd))
        return 3;
    if (IsPointerOver())
        return SkinIsLButtonDown() ? 2 : 1;
    return 0;
}

void CCoolButton::DrawFrame(HDC dc, int state)
{
    CHMBitmap& strip = Strip();
    SIZE size = {0, 0};
    if (!strip.GetSize(&size))
        return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A client rectangle starts at 0,0, so right and bottom are its size. TakeStrip made the
    // window one frame wide, which is why this width also steps through the strip: state 2 of 40
    // wide frames starts at x = 80.
    int fw = client.right;
    int h = client.bottom;
    if (fw <= 0 || h <= 0)
        return;
    CDC* pDC = CDC::FromHandle(dc);
    POINT src = {state * fw, 0};
    SIZE cell = {fw, h};
    // Nothing erases the background, so without the copy of the parent's pixels the previous frame
    // would show wherever the key colour is left out.
    if (m_bColourKey)
    {
        // The parent's pixels first, then the frame with the key colour left out.
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
        {
            RECT r;
            ::GetWindowRect(m_hWnd, &r);
            ::MapWindowPoints(NULL, parent, (POINT*)&r, 2);
            HDC pdc = ::GetDC(parent);
            ::BitBlt(dc, 0, 0, fw, h, pdc, r.left, r.top, SRCCOPY);
            ::ReleaseDC(parent, pdc);
        }
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, strip.GetSafeHandle());
        ::TransparentBlt(dc, 0, 0, fw, h, mem, src.x, 0, fw, h, m_crKey);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
    else if (m_bShaped)
    {
        // The mask is the fifth frame, x = 160 with 40 wide frames.
        POINT mask = {4 * fw, 0};
        strip.DrawAt(pDC, 0, 0, 0x10, &src, &mask, &cell);
    }
    else
    {
        strip.DrawAt(pDC, 0, 0, 0, &src, NULL, &cell);
    }
}

void CCoolButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    int state = CurrentState();
    DrawFrame(lpDrawItemStruct->hDC, state);
    // Set only here, after drawing, so it tells what is on the screen rather than what was asked
    // for.
    m_nLastState = state;
}

// Decides from the pointer, the mouse button and the last drawn state whether a sound and a
// repaint are due. It never sets the state itself; DrawItem does that.
void CCoolButton::HandlePointer()
{
    if (!::IsWindowEnabled(m_hWnd))
    {
        if (m_nLastState != 3)
            ::InvalidateRect(m_hWnd, NULL, FALSE);
        return;
    }
    if (IsPointerOver())
    {
        // While the mouse is captured, moves outside the button still arrive here, which is how
        // leaving it is noticed.
        if (::GetCapture() != m_hWnd)
            ::SetCapture(m_hWnd);
        bool down = SkinIsLButtonDown() != FALSE;
        // Any other last state counts as a change, so the hover sound also plays when the mouse
        // button comes up over the button (2 to 1).
        if (!down && m_nLastState != 1)
        {
            PlayButtonSound(m_nHoverSound);
            ::InvalidateRect(m_hWnd, NULL, FALSE);
        }
        else if (down && m_nLastState != 2)
        {
            PlayButtonSound(m_nPressSound);
            ::InvalidateRect(m_hWnd, NULL, FALSE);
        }
    }
    else
    {
        // Released only if held by this button. The release brings a WM_CAPTURECHANGED that enters
        // this method again, and the test keeps that pass from releasing once more.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        if (m_nLastState != 0)
            ::InvalidateRect(m_hWnd, NULL, FALSE);
    }
}

void CCoolButton::OnMouseMove(UINT nFlags, CPoint point)
{
    HandlePointer();
    CButton::OnMouseMove(nFlags, point);
}

void CCoolButton::OnCaptureChanged(CWnd* pWnd)
{
    HandlePointer();
    CButton::OnCaptureChanged(pWnd);
}

void CCoolButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    HandlePointer();
    CButton::OnLButtonDown(nFlags, point);
}

// The second press of a quick pair comes as a double-click message instead of a button-down, so it
// needs the same handling to show the pressed frame.
void CCoolButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    HandlePointer();
    CButton::OnLButtonDblClk(nFlags, point);
}

void CCoolButton::OnLButtonUp(UINT, CPoint)
{
    if (IsPointerOver())
    {
        // The same choice of window as in IsPointerOver: the owner if there is one, otherwise the
        // parent.
        HWND target = ::GetWindow(m_hWnd, GW_OWNER);
        if (!target)
            target = ::GetParent(m_hWnd);
        // The message looks like a normal button click: the command in the low word, a
        // notification code of 0 (BN_CLICKED) in the high word, and the button's handle.
        if (target)
        {
            m_bSending = TRUE;
            ::PostMessageA(target, WM_COMMAND, MAKEWPARAM(m_nCommand, 0), (LPARAM)m_hWnd);
            m_bSending = FALSE;
        }
    }
    // The mouse button is up by now, so this moves the face from pressed to hover, or to normal if
    // the pointer has left.
    HandlePointer();
    // The system button's own release processing does not run.
}

BOOL CCoolButton::OnEraseBkgnd(CDC*)
{
    // Claims the erasing as done; the frame covers the button, and a background painted first
    // would flicker.
    return TRUE;
}

void CCoolButton::OnTimer(UINT_PTR nIDEvent)
{
    CButton::OnTimer(nIDEvent);
    // Flashes only while the pointer is over an enabled button that was not last drawn pressed or
    // disabled.
    if (nIDEvent != m_nFlashTimer || !::IsWindowEnabled(m_hWnd) || m_nLastState >= 2 ||
        !IsPointerOver())
        return;
    HDC dc = ::GetDC(m_hWnd);
    // Draws straight to the window and leaves m_nLastState alone, so the flash does not disturb
    // HandlePointer's comparisons.
    DrawFrame(dc, m_nFlashPhase);
    ::ReleaseDC(m_hWnd, dc);
    // Switches between frames 1 and 0, starting with hover, so at 300 ms a tick a full cycle takes
    // 600 ms.
    m_nFlashPhase ^= 1;
}
