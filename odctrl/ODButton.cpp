/*
 * Turns a standard push button, check box or radio button into an owner-drawn one with pictures,
 * hover state, sounds, a tooltip and a drop-down menu or link. When a window is taken over, its
 * kind is read from the style bits and kept in members, since the owner-draw style then replaces
 * those bits. Theme values live in statics shared by the buttons; a theme message reloads them and
 * then refreshes the receiving button. Mouse, focus and activation messages drive the hover flag,
 * and a click updates the check state or opens the menu or link. Check state and default mark are
 * answered from members, not from the system's button.
 */
#include "ODButton.h"

#include "core/image/ImageDecode.h"

#include <mmsystem.h>
#include <string.h>
#include <ctype.h>
#include <string>
#include <vector>

#include "ODCtrl.h"
#include "ODTooltip.h"
#include "ODWndHelpers.h"
#include <shellapi.h>
#include "parts/ODDrawBuffer.h"

namespace
{
const char kButtonSection[] = "ODButton";
// The order must follow the colour index enum of CODButton, because LoadTheme uses one index for
// both this table and s_colors.
const char* const kButtonColorKeys[CODButton::ColorCount] = {
    "ColorBkIn",          "ColorFgIn",       "ColorBkOut",       "ColorFgOut",
    "ColorBkFocus",       "ColorFgFocus",    "ColorSolidBorder", "Color3DTopLeft",
    "Color3DBottomRight", "ColorCheckFgIn",  "ColorCheckFgOut",  "ColorCheckFgFocus",
    "ColorRadioFgIn",     "ColorRadioFgOut", "ColorRadioFgFocus"};

struct SysColorInit
{
    SysColorInit()
    {
        COLORREF face = ::GetSysColor(COLOR_BTNFACE), text = ::GetSysColor(COLOR_BTNTEXT);
        COLORREF* c = CODButton::s_colors;
        c[CODButton::BkIn] = c[CODButton::BkOut] = c[CODButton::BkFocus] = face;
        for (int i : {CODButton::FgIn, CODButton::FgOut, CODButton::FgFocus, CODButton::SolidBorder,
                      CODButton::CheckFgIn, CODButton::CheckFgOut, CODButton::CheckFgFocus,
                      CODButton::RadioFgIn, CODButton::RadioFgOut, CODButton::RadioFgFocus})
            c[i] = text;
        c[CODButton::TopLeft3D] = ::GetSysColor(COLOR_BTNHIGHLIGHT);
        c[CODButton::BottomRight3D] = ::GetSysColor(COLOR_BTNSHADOW);
    }
};
} // namespace

COLORREF CODButton::s_colors[CODButton::ColorCount];
// Its constructor runs during static initialisation, so s_colors holds system colours even when
// LoadTheme has not run yet.
static SysColorInit s_sysColorInit;
int CODButton::s_nImageChecked = 0, CODButton::s_nImageUnchecked = 0,
    CODButton::s_nImageRadioed = 0, CODButton::s_nImageUnradioed = 0, CODButton::s_nImageOut = 0,
    CODButton::s_nImageIn = 0;
COLORREF CODButton::s_crTransChecked = 0xFFFFFFFF, CODButton::s_crTransUnchecked = 0,
         CODButton::s_crTransRadioed = 0, CODButton::s_crTransUnradioed = 0,
         CODButton::s_crTransOut = 0, CODButton::s_crTransIn = 0;
int CODButton::s_nSizeToContent = 1, CODButton::s_nMakeIrregular = 0;

IMPLEMENT_DYNAMIC(CODButton, CButton)

BEGIN_MESSAGE_MAP(CODButton, CButton)
ON_WM_CREATE()
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_SYSCOLORCHANGE()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
ON_WM_ACTIVATE()
ON_WM_ENABLE()
ON_MESSAGE(WM_CANCELMODE, OnCancelModeMsg)
ON_WM_GETDLGCODE()
ON_WM_CTLCOLOR_REFLECT()
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_MESSAGE(BM_SETCHECK, OnSetCheck)
ON_MESSAGE(BM_GETCHECK, OnGetCheck)
ON_MESSAGE(WM_MENUCHAR, OnMenuCharMsg)
ON_MESSAGE(WM_MEASUREITEM, OnMeasureItemMsg)
END_MESSAGE_MAP()

CODButton::CODButton()
    : m_bFlat(TRUE), m_bHover(FALSE), m_bTransparent(FALSE), m_bPressed(FALSE), m_bFocus(FALSE),
      m_bDisabled(FALSE), m_bDefault(FALSE), m_bCheckBox(FALSE), m_bRadio(FALSE), m_nAlign(0),
      m_bDrawBorder(TRUE), m_bFlatFocus(FALSE), m_hMenuTarget(NULL), m_bMenuTracking(FALSE),
      m_nMarginX(3), m_nMarginY(3), m_nPressedX(1), m_nPressedY(1), m_nCaptionX(0), m_nCaptionY(0),
      m_bThemed(TRUE), m_hMenu(NULL), m_hCursor(NULL), m_pTooltip(NULL), m_bCenterCaption(TRUE),
      m_pParentBk(NULL), m_bTrackAlways(TRUE), m_nCheck(0), m_nStyleType(0), m_bBalloon(FALSE),
      m_hNotify(NULL), m_nNotifyMsg(0), m_lNotifyParam(0)
{
    // The button works on its own copy of the shared colours. With the override flags cleared, a
    // later ApplyTheme may replace them.
    memcpy(m_colors, s_colors, sizeof(m_colors));
    memset(m_bOverridden, 0, sizeof(m_bOverridden));
    ODDefaultLogFont(&m_lf);
    m_lf.lfHeight = -14;
    m_szURL[0] = 0;
    memset(m_icons, 0, sizeof(m_icons));
    // The bitmap objects are created once and live until the destructor. FreeResources just
    // empties them, so the code that fills a slot can use the pointer without a null test.
    for (ImageSlot& s : m_images)
    {
        s.bitmap = new CHMMemBitmap();
        s.cx = s.cy = 0;
        // RGB() leaves the high byte 0, so this value equals no colour built with it.
        // FreeResources puts the same value back.
        s.trans = 0xFFFFFFFF;
    }
    memset(m_sounds, 0, sizeof(m_sounds));
}

CODButton::~CODButton()
{
    // Must come before the bitmap objects are deleted, because it calls Destroy on them. It also
    // destroys the icons the button owns.
    FreeResources();
    if (m_hCursor)
        ::DestroyCursor(m_hCursor);
    if (m_hMenu)
        ::DestroyMenu(m_hMenu);
    delete m_pParentBk;
    for (ImageSlot& s : m_images)
        delete s.bitmap;
    delete m_pTooltip;
    if (m_hWnd)
        DestroyWindow();
}

void CODButton::LoadTheme()
{
    // The current value goes in with each lookup. This changes the shared statics alone; a button
    // picks the new values up in ApplyTheme.
    for (int i = 0; i < ColorCount; ++i)
        s_colors[i] = ODGetColor(kButtonSection, kButtonColorKeys[i], s_colors[i]);
    s_nImageChecked = ODGetInt(kButtonSection, "ImageBtnChecked", s_nImageChecked);
    s_nImageUnchecked = ODGetInt(kButtonSection, "ImageBtnUnchecked", s_nImageUnchecked);
    s_crTransChecked = ODGetColor(kButtonSection, "TransBtnChecked", s_crTransChecked);
    s_crTransUnchecked = ODGetColor(kButtonSection, "TransBtnUnchecked", s_crTransUnchecked);
    s_crTransRadioed = ODGetColor(kButtonSection, "TransBtnRadioed", s_crTransRadioed);
    s_crTransUnradioed = ODGetColor(kButtonSection, "TransBtnUnradioed", s_crTransUnradioed);
    s_crTransOut = ODGetColor(kButtonSection, "TransBtnOut", s_crTransOut);
    s_crTransIn = ODGetColor(kButtonSection, "TransBtnIn", s_crTransIn);
    s_nImageRadioed = ODGetInt(kButtonSection, "ImageBtnRadioed", s_nImageRadioed);
    s_nImageUnradioed = ODGetInt(kButtonSection, "ImageBtnUnradioed", s_nImageUnradioed);
    s_nImageOut = ODGetInt(kButtonSection, "ImageBtnOut", s_nImageOut);
    s_nImageIn = ODGetInt(kButtonSection, "ImageBtnIn", s_nImageIn);
    s_nSizeToContent = ODGetInt(kButtonSection, "SetSizeToContent", s_nSizeToContent);
    s_nMakeIrregular = ODGetInt(kButtonSection, "DefaultMakeIrregular", s_nMakeIrregular);
}

// ---------------------------------------------------------------------------------------------
// Taking over and theme

void CODButton::SetupKind()
{
    if (m_bCheckBox || m_bRadio)
    {
        BOOL check = m_bCheckBox;
        HBITMAP in = ODGetImage(check ? s_nImageChecked : s_nImageRadioed, "HMImage");
        HBITMAP out = ODGetImage(check ? s_nImageUnchecked : s_nImageUnradioed, "HMImage");
        // TRUE hands both bitmaps over, so SetImages deletes them and nothing is left to free
        // here.
        SetImages(TRUE, in, check ? s_crTransChecked : s_crTransRadioed, out,
                  check ? s_crTransUnchecked : s_crTransUnradioed);
        m_bCenterCaption = FALSE;
        m_nCaptionX = 2;
        m_nCaptionY = 0;
        m_bDrawBorder = FALSE;
        m_nPressedX = m_nPressedY = 0;
        SetTransparent(FALSE);
        // Relies on the In, Out and Focus entries of a kind being neighbours in the colour enum,
        // in that order: base, base + 1, base + 2. The general text colours of this button are
        // replaced by those of its kind.
        int base = check ? CheckFgIn : RadioFgIn;
        m_colors[FgIn] = s_colors[base];
        m_colors[FgOut] = s_colors[base + 1];
        m_colors[FgFocus] = s_colors[base + 2];
    }
    else
    {
        SetImages(TRUE, ODGetImage(s_nImageIn, "HMImage"), s_crTransIn,
                  ODGetImage(s_nImageOut, "HMImage"), s_crTransOut);
        m_nAlign = 3;
        if (s_nSizeToContent > 0)
            SizeToContent(s_nMakeIrregular);
        m_bDrawBorder = FALSE;
    }
    // SetImages clears this flag when it is given a picture, as it does for pictures set by a
    // caller. It must therefore be set again after the calls above, or the next theme change would
    // skip this button.
    m_bThemed = TRUE;
}

void CODButton::PreSubclassWindow()
{
    // The low bits hold the button type and are overwritten further down, so whatever is needed
    // from them has to be saved first.
    DWORD style = GetStyle();
    UINT low = style & 0xFF;
    m_nStyleType = low & 0x1F;
    // BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3) both have bit 1 set. BS_AUTORADIOBUTTON is 9, binary
    // 1001, where that bit is clear, so it is matched by its exact value.
    m_bCheckBox = (low & 2) != 0;
    m_bRadio = !m_bCheckBox && (low & 0x0F) == BS_AUTORADIOBUTTON;
    // Needs the two kind flags just set, because they decide which pictures and colours are taken.
    SetupKind();
    // The default mark moves to m_bDefault, since an owner-drawn button has no room for
    // BS_DEFPUSHBUTTON in its type bits. OnGetDlgCode reports it from there.
    if (m_nStyleType == BS_DEFPUSHBUTTON)
    {
        m_bDefault = TRUE;
        m_nStyleType = BS_PUSHBUTTON;
    }
    ::SetWindowLongA(m_hWnd, GWL_STYLE, (style & ~0x1F) | BS_OWNERDRAW);
    ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    HWND parent = ::GetParent(m_hWnd);
    char cls[16] = "";
    HFONT font = NULL;
    // "#32770" is the window class of dialogs. A button in a dialog takes over the dialog's font;
    // if the parent is something else or reports no font, the one from the constructor stays.
    if (parent && ::GetClassNameA(parent, cls, sizeof(cls)) && lstrcmpA(cls, "#32770") == 0)
        font = reinterpret_cast<HFONT>(::SendMessage(parent, WM_GETFONT, 0, 0));
    LOGFONT lf;
    if (font && ::GetObjectA(font, sizeof(lf), &lf))
        m_lf = lf;
    ODMarkWindow(m_hWnd, "ODButton", OD_MARK_BUTTON);
    CButton::PreSubclassWindow();
}

void CODButton::ApplyTheme()
{
    // Colours set through SetColor or OffsetColor are marked as overridden and survive a theme
    // change here.
    for (int i = 0; i < ColorCount; ++i)
        if (!m_bOverridden[i])
            m_colors[i] = s_colors[i];
    if (m_hWnd)
        Invalidate(TRUE);
    // A button whose pictures came from a caller's SetImages gets the new colours but keeps its
    // pictures, margins and size.
    if (!m_bThemed)
        return;
    SetupKind();
}

LRESULT CODButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared values must be reloaded before ApplyTheme copies them. The message is still
    // passed on afterwards.
    if (ODIsThemeMsg(message, lParam))
    {
        LoadTheme();
        ApplyTheme();
        Invalidate(TRUE);
    }
    return CButton::DefWindowProc(message, wParam, lParam);
}

BOOL CODButton::PreTranslateMessage(MSG* pMsg)
{
    return CWnd::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------------------------
// Pictures

void CODButton::FreeResources()
{
    // The button owns its icon handles, so they are destroyed here. Clearing the slots makes a
    // second call harmless.
    for (IconSlot& s : m_icons)
    {
        if (s.icon)
            ::DestroyIcon(s.icon);
        s.icon = NULL;
        s.cx = s.cy = 0;
    }
    for (ImageSlot& s : m_images)
    {
        s.bitmap->Destroy();
        s.cx = s.cy = 0;
        s.trans = 0xFFFFFFFF;
    }
}

static BOOL IconSize(HICON icon, int* cx, int* cy)
{
    // For an icon, GetIconInfo reports the centre as the hot spot, so doubling it gives the size:
    // a 32 x 32 icon has its hot spot at 16, 16. The call also creates two bitmaps that the caller
    // must delete, or every measurement would leak GDI objects.
    ICONINFO ii;
    if (icon == NULL || !::GetIconInfo(icon, &ii))
        return FALSE;
    *cx = static_cast<int>(ii.xHotspot) * 2;
    *cy = static_cast<int>(ii.yHotspot) * 2;
    if (ii.hbmMask)
        ::DeleteObject(ii.hbmMask);
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    return TRUE;
}

DWORD CODButton::SetIcons(HICON in, HICON out)
{
    // Drops pictures as well as icons, so setting icons replaces a bitmap set earlier, and
    // SetImages does the reverse. With a null first icon the button ends up with neither.
    FreeResources();
    if (in)
    {
        // The handle is stored before it is measured, so FreeResources can destroy it if measuring
        // fails. From here on the icon belongs to the button.
        m_icons[0].icon = in;
        if (!IconSize(in, &m_icons[0].cx, &m_icons[0].cy))
        {
            FreeResources();
            return ODBTN_INVALIDRESOURCE;
        }
        // The second handle may carry ODBTN_AUTO_DARKER or ODBTN_AUTO_GRAY instead of an icon.
        // Such a value is replaced by an icon derived from the first one and must not reach a
        // handle function.
        INT_PTR o = reinterpret_cast<INT_PTR>(out);
        if (o == ODBTN_AUTO_DARKER)
            out = CreateDarkerIcon(in);
        else if (o == ODBTN_AUTO_GRAY)
            out = CreateGrayIcon(in);
        if (out)
        {
            m_icons[1].icon = out;
            if (!IconSize(out, &m_icons[1].cx, &m_icons[1].cy))
            {
                FreeResources();
                return ODBTN_INVALIDRESOURCE;
            }
        }
    }
    if (m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

// An icon id that does not load is an error, not a request for no icon: nothing is kept.
DWORD CODButton::FailedIconLoad(HICON in, HICON out)
{
    INT_PTR o = reinterpret_cast<INT_PTR>(out);
    if (in)
        ::DestroyIcon(in);
    // The two automatic values are requests and not handles, so they are kept away from
    // DestroyIcon.
    if (out && o != ODBTN_AUTO_DARKER && o != ODBTN_AUTO_GRAY)
        ::DestroyIcon(out);
    FreeResources();
    if (m_hWnd)
        Invalidate();
    return ODBTN_INVALIDRESOURCE;
}

DWORD CODButton::SetIcons(int inId, int outId, int cx, int cy)
{
    HINSTANCE mod = ODGetResourceHandle();
    HICON in =
        inId ? static_cast<HICON>(::LoadImageA(mod, MAKEINTRESOURCEA(inId), IMAGE_ICON, cx, cy, 0))
             : NULL;
    HICON out = NULL;
    // The request travels inside the handle parameter and is recognised again by the overload that
    // takes handles.
    if (outId == ODBTN_AUTO_DARKER || outId == ODBTN_AUTO_GRAY)
        out = reinterpret_cast<HICON>(static_cast<INT_PTR>(outId));
    else if (outId)
        out = static_cast<HICON>(::LoadImageA(mod, MAKEINTRESOURCEA(outId), IMAGE_ICON, cx, cy, 0));
    // Tells a missing icon from a failed load: id 0 gives a null handle and is accepted, while a
    // non-zero id with a null handle is an error. The automatic values for the second icon are
    // left out of the test because nothing was loaded for them.
    if ((inId && in == NULL) || (outId && outId != ODBTN_AUTO_DARKER &&
                                 outId != ODBTN_AUTO_GRAY && out == NULL))
        return FailedIconLoad(in, out);
    return SetIcons(in, out);
}

DWORD CODButton::SetImages(BOOL ownHandles, HBITMAP in, COLORREF transIn, HBITMAP out,
                           COLORREF transOut)
{
    // The slots are emptied first, so a null first bitmap simply removes the pictures and returns
    // ODBTN_OK.
    FreeResources();
    INT_PTR o = reinterpret_cast<INT_PTR>(out);
    // As with icons, the second handle can be a request to derive the picture from the first. In
    // that case it must not be measured or deleted as a bitmap.
    BOOL derived = o == ODBTN_AUTO_DARKER || o == ODBTN_AUTO_GRAY;
    DWORD result = ODBTN_OK;
    if (in)
    {
        // Marks the pictures as the caller's own, which keeps ApplyTheme from replacing them.
        // SetupKind sets the flag back after loading theme pictures.
        m_bThemed = FALSE;
        BITMAP bm;
        if (!::GetObjectA(in, sizeof(bm), &bm) || !m_images[0].bitmap->CreateFromBitmap(in))
            result = ODBTN_INVALIDRESOURCE;
        else
        {
            m_images[0].cx = bm.bmWidth;
            m_images[0].cy = bm.bmHeight;
            m_images[0].trans = transIn;
            HBITMAP second = NULL;
            if (derived)
            {
                second = o == ODBTN_AUTO_DARKER
                             ? CreateDarkerImage(in, bm.bmWidth, bm.bmHeight, transIn)
                             : CreateGrayImage(in, bm.bmWidth, bm.bmHeight, transIn);
                // The derived picture is made from the first one, so it takes over the same
                // transparent colour and the caller's transOut is ignored.
                transOut = transIn;
            }
            else
                second = out;
            if (second)
            {
                BITMAP bo;
                if (!::GetObjectA(second, sizeof(bo), &bo) ||
                    !m_images[1].bitmap->CreateFromBitmap(second))
                    result = ODBTN_INVALIDRESOURCE;
                else
                {
                    m_images[1].cx = bo.bmWidth;
                    m_images[1].cy = bo.bmHeight;
                    m_images[1].trans = transOut;
                }
                // A derived bitmap was created in this call, so it is deleted here whatever
                // ownHandles says.
                if (derived)
                    ::DeleteObject(second);
            }
        }
    }
    // With ownHandles the real handles are deleted on success and on failure alike; the caller
    // must not use them after the call. Without it they stay the caller's to delete.
    if (ownHandles)
    {
        if (in)
            ::DeleteObject(in);
        if (out && !derived)
            ::DeleteObject(out);
    }
    // It is both pictures or none: if the second one fails, the first, already in its slot, is
    // dropped too.
    if (result != ODBTN_OK)
        FreeResources();
    if (m_hWnd)
        Invalidate();
    return result;
}

DWORD CODButton::SetImages(int inId, COLORREF transIn, int outId, COLORREF transOut)
{
    HINSTANCE mod = ODGetResourceHandle();
    HBITMAP in =
        inId
            ? static_cast<HBITMAP>(::LoadImageA(mod, MAKEINTRESOURCEA(inId), IMAGE_BITMAP, 0, 0, 0))
            : NULL;
    HBITMAP out = NULL;
    if (outId == ODBTN_AUTO_DARKER || outId == ODBTN_AUTO_GRAY)
        out = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(outId));
    else if (outId)
        out =
            static_cast<HBITMAP>(::LoadImageA(mod, MAKEINTRESOURCEA(outId), IMAGE_BITMAP, 0, 0, 0));
    // TRUE passes ownership on, so the bitmaps loaded here are deleted by the overload that takes
    // handles.
    return SetImages(TRUE, in, transIn, out, transOut);
}

DWORD CODButton::SetIcons(int inId, int inCx, int inCy, int outId, int outCx, int outCy)
{
    // Follows the rules of the shorter id overload, but the two icons can be loaded in different
    // sizes.
    HINSTANCE mod = ODGetResourceHandle();
    HICON in = inId ? static_cast<HICON>(
                          ::LoadImageA(mod, MAKEINTRESOURCEA(inId), IMAGE_ICON, inCx, inCy, 0))
                    : NULL;
    HICON out = NULL;
    if (outId == ODBTN_AUTO_DARKER || outId == ODBTN_AUTO_GRAY)
        out = reinterpret_cast<HICON>(static_cast<INT_PTR>(outId));
    else if (outId)
        out = static_cast<HICON>(
            ::LoadImageA(mod, MAKEINTRESOURCEA(outId), IMAGE_ICON, outCx, outCy, 0));
    if ((inId && in == NULL) || (outId && outId != ODBTN_AUTO_DARKER &&
                                 outId != ODBTN_AUTO_GRAY && out == NULL))
        return FailedIconLoad(in, out);
    return SetIcons(in, out);
}

BOOL CODButton::SetImages(int inId, COLORREF transIn, int outId, COLORREF transOut,
                          const char* typeName, int kind, WORD language)
{
    // An explicit type name wins; kind is looked up just when there is none. The early returns
    // below happen before SetImages is reached, so the button keeps its present pictures.
    if (typeName == NULL)
        typeName = ODGetResTypeName(kind);
    if (typeName == NULL || inId == 0)
        return FALSE;
    HINSTANCE mod = ODGetResourceHandle();
    HBITMAP in = LoadImageBitmap(mod, MAKEINTRESOURCEA(inId), typeName, language);
    if (in == NULL)
        return FALSE;
    HBITMAP out = NULL;
    if (outId == ODBTN_AUTO_DARKER || outId == ODBTN_AUTO_GRAY)
        out = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(outId));
    else if (outId)
        out = LoadImageBitmap(mod, MAKEINTRESOURCEA(outId), typeName, language);
    return SetImages(TRUE, in, transIn, out, transOut) == ODBTN_OK;
}

BOOL CODButton::SetImages(const char* inFile, COLORREF transIn, const char* outFile,
                          COLORREF transOut, int derivedOut)
{
    HBITMAP in = inFile && *inFile ? LoadImageBitmap(NULL, inFile, NULL, 0) : NULL;
    if (in == NULL)
        return FALSE;
    HBITMAP out = NULL;
    // A file name for the second picture takes precedence. derivedOut counts only when that name
    // is null or empty, and a value other than the two automatic ones means no second picture.
    if (outFile && *outFile)
        out = LoadImageBitmap(NULL, outFile, NULL, 0);
    else if (derivedOut == ODBTN_AUTO_DARKER || derivedOut == ODBTN_AUTO_GRAY)
        out = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(derivedOut));
    return SetImages(TRUE, in, transIn, out, transOut) == ODBTN_OK;
}

// ---------------------------------------------------------------------------------------------
// Settings

DWORD CODButton::SetColor(int index, COLORREF color, BOOL repaint)
{
    if (index < 0 || index >= ColorCount)
        return ODBTN_INVALIDINDEX;
    m_colors[index] = color;
    // The mark makes ApplyTheme leave this colour alone until SetDefaultColors resets the flags.
    m_bOverridden[index] = TRUE;
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

DWORD CODButton::GetColor(int index, COLORREF* out) const
{
    if (index < 0 || index >= ColorCount || out == NULL)
        return ODBTN_INVALIDINDEX;
    *out = m_colors[index];
    return ODBTN_OK;
}

DWORD CODButton::OffsetColor(int index, short shade, BOOL repaint)
{
    if (index < 0 || index >= ColorCount)
        return ODBTN_INVALIDINDEX;
    if (shade < -255 || shade > 255)
        return ODBTN_BADPARAM;
    COLORREF c = m_colors[index];
    int ch[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    int use = shade;
    // Finds the largest shift that fits all three channels, so that their differences, and with
    // them the tint, are kept. For RGB(200, 100, 50) and a shade of 100, red has room for 55, so
    // the result is (255, 155, 105). For a shade of -80 blue allows -50, which gives (150, 50, 0).
    for (int v : ch)
    {
        int lim = shade;
        if (shade > 0 && v + shade > 255)
            lim = 255 - v;
        if (shade < 0 && v + shade < 0)
            lim = -v;
        if ((shade > 0 && lim < use) || (shade < 0 && lim > use))
            use = lim;
    }
    m_colors[index] = RGB(ch[0] + use, ch[1] + use, ch[2] + use);
    m_bOverridden[index] = TRUE;
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

DWORD CODButton::SetDefaultColors(BOOL repaint, BOOL overridden)
{
    memcpy(m_colors, s_colors, sizeof(m_colors));
    // TRUE pins the colours just copied, so that later theme changes pass them by; FALSE lets them
    // follow the theme again.
    for (BOOL& b : m_bOverridden)
        b = overridden;
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

// Generates setters that store a flag and report ODBTN_OK. The window test lets them be called
// before the button has a window.
#define OD_BTN_FLAG(name, member)                                                                  \
    DWORD CODButton::name(BOOL value, BOOL repaint)                                                \
    {                                                                                              \
        member = value;                                                                            \
        if (repaint && m_hWnd)                                                                     \
            Invalidate();                                                                          \
        return ODBTN_OK;                                                                           \
    }
OD_BTN_FLAG(SetFlat, m_bFlat)
OD_BTN_FLAG(SetDrawBorder, m_bDrawBorder)
OD_BTN_FLAG(SetFlatFocus, m_bFlatFocus)
#undef OD_BTN_FLAG

BOOL CODButton::SetCenterCaption(BOOL centre, BOOL repaint)
{
    // Returns the previous setting and not a status code, unlike the setters around it.
    BOOL old = m_bCenterCaption;
    m_bCenterCaption = centre;
    if (repaint && m_hWnd)
        Invalidate();
    return old;
}

DWORD CODButton::SetAlign(int align, BOOL repaint)
{
    // A value outside 0 to 3 is refused before anything changes.
    if (align < 0 || align > 3)
        return ODBTN_INVALIDALIGN;
    m_nAlign = align;
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

DWORD CODButton::SetPressedStyle(int style, BOOL repaint)
{
    // Style 0 sets the pressed offset to one pixel right and down, style 1 to two pixels down.
    // Another value leaves the offset as it was.
    if (style == 0)
        SetPressedOffset(1, 1);
    else if (style == 1)
        SetPressedOffset(0, 2);
    else
        return ODBTN_INVALIDPRESSEDSTYLE;
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

DWORD CODButton::SetPressedOffset(int x, int y)
{
    // Stored without a repaint, as are the margins and the caption offset below; a caller who
    // wants to see the change at once must invalidate the button.
    m_nPressedX = x;
    m_nPressedY = y;
    return ODBTN_OK;
}

DWORD CODButton::SetImageMargins(int x, int y)
{
    m_nMarginX = x;
    m_nMarginY = y;
    return ODBTN_OK;
}

DWORD CODButton::SetCaptionOffset(int x, int y)
{
    m_nCaptionX = x;
    m_nCaptionY = y;
    return ODBTN_OK;
}

DWORD CODButton::SetCheck(int state, BOOL repaint)
{
    // A check box stores 0 or 1 whatever non-zero value comes in, while a radio button keeps the
    // value as given. On a push button the call does nothing and still reports success.
    if (m_bCheckBox)
        m_nCheck = state ? 1 : 0;
    else if (m_bRadio)
        m_nCheck = state;
    else
        return ODBTN_OK;
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

DWORD CODButton::SetTrackAlways(BOOL always)
{
    m_bTrackAlways = always;
    return ODBTN_OK;
}

DWORD CODButton::SetCursorId(int id, BOOL repaint)
{
    // The old cursor goes first, so after id 0 or a failed load m_hCursor is null and OnSetCursor
    // falls back to the default handling.
    if (m_hCursor)
    {
        ::DestroyCursor(m_hCursor);
        m_hCursor = NULL;
    }
    if (id)
    {
        m_hCursor = static_cast<HCURSOR>(
            ::LoadImageA(ODGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_CURSOR, 0, 0, 0));
        if (m_hCursor == NULL)
            return ODBTN_INVALIDRESOURCE;
    }
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

DWORD CODButton::SetCaptionFont(const LOGFONT* lf, BOOL repaint)
{
    // A null font keeps the present one, which leaves the call as a plain repaint request.
    if (lf)
        m_lf = *lf;
    if (repaint && m_hWnd)
        Invalidate();
    return ODBTN_OK;
}

DWORD CODButton::SetURL(const char* url)
{
    // Null clears the link, and OnClicked takes an empty text as no link. A longer address is cut
    // to the size of the buffer.
    m_szURL[0] = 0;
    if (url)
        lstrcpynA(m_szURL, url, sizeof(m_szURL));
    return ODBTN_OK;
}

DWORD CODButton::SetSound(const char* name, HMODULE module, int slot, BOOL async)
{
    // Slot 0 is played when hovering starts and slot 1 on a click.
    if (slot < 0 || slot > 1)
        return ODBTN_BADPARAM;
    SoundSlot& s = m_sounds[slot];
    if (name == NULL)
    {
        memset(&s, 0, sizeof(s));
        return ODBTN_OK;
    }
    s.module = module;
    if (module)
    {
        // For a resource the pointer itself is kept, as it may be an id in disguise. A real name
        // must therefore stay valid for as long as the slot uses it.
        s.used = name; // a resource name or id
        s.flags = SND_RESOURCE;
    }
    else
    {
        lstrcpynA(s.name, name, sizeof(s.name));
        // Points into the slot itself, so the caller's file name may go away after the call. A
        // slot copied byte by byte would still point at the original.
        s.used = s.name;
        s.flags = SND_FILENAME;
    }
    // SND_NODEFAULT keeps the system's default sound from standing in for one that is not found.
    // Without SND_ASYNC the playing call returns after the sound has ended.
    s.flags |= SND_NODEFAULT | SND_NOWAIT | (async ? SND_ASYNC : 0);
    return ODBTN_OK;
}

void CODButton::PlaySlot(int slot)
{
    const SoundSlot& s = m_sounds[slot];
    if (s.used)
        ::PlaySoundA(s.used, s.module, s.flags);
}

// ---------------------------------------------------------------------------------------------
// Tooltip

void CODButton::InitTooltip()
{
    if (m_pTooltip == NULL)
        m_pTooltip = new CODTooltip();
    // The object and its window are tested separately, because EnableBalloonTooltip can create the
    // object alone. Without a button window the tooltip window is not made yet, and a later call
    // can still do it.
    if (m_pTooltip->GetSafeHwnd() == NULL && m_hWnd)
    {
        m_pTooltip->Create(this, m_bBalloon);
        m_pTooltip->SetDirection(1, -1);
        // Starts switched off; SetTooltipText decides afterwards whether it is active.
        m_pTooltip->Activate(FALSE);
    }
}

void CODButton::SetTooltipText(const char* text, BOOL activate)
{
    if (text == NULL)
        return;
    InitTooltip();
    // The button is registered once, as tool 1, with the client area it has at that moment. Later
    // calls reach the same tool and change its text.
    if (m_pTooltip->GetToolCount() == 0)
    {
        RECT r;
        GetClientRect(&r);
        m_pTooltip->AddTool(this, text, NULL, &r, 1, NULL);
    }
    m_pTooltip->UpdateTipText(text, this, 1);
    m_pTooltip->Activate(activate);
}

void CODButton::SetTooltipText(int id, BOOL activate)
{
    // Starts out empty, so an id that does not load ends as an empty tip text. Longer strings are
    // cut to 511 characters.
    char text[512] = "";
    ::LoadStringA(ODGetResourceHandle(), id, text, sizeof(text));
    SetTooltipText(text, activate);
}

void CODButton::ActivateTooltip(BOOL activate)
{
    if (m_pTooltip && m_pTooltip->GetToolCount() > 0)
        m_pTooltip->Activate(activate);
}

void CODButton::EnableBalloonTooltip()
{
    // InitTooltip passes this flag on when it creates the tooltip window, so it has to be set
    // before the first tip text to take part in the creation.
    m_bBalloon = TRUE;
    if (m_pTooltip == NULL)
        m_pTooltip = new CODTooltip();
    m_pTooltip->SetStyles(7, ~0u, -1);
}

// ---------------------------------------------------------------------------------------------
// Messages

int CODButton::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    int r = static_cast<int>(Default());
    // Taken over while being created, the window gets its created size after the take-over:
    // a skinned push button takes its picture's size again now.
    (void)lpCreateStruct;
    if (r != -1 && m_bThemed && !m_bCheckBox && !m_bRadio && s_nSizeToContent > 0)
        SizeToContent(s_nMakeIrregular);
    return r;
}

BOOL CODButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hCursor)
    {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

void CODButton::LeaveHover()
{
    // Does nothing unless the button is flat and hovering, so the many messages that end a hover
    // cause at most one repaint.
    if (m_bFlat && m_bHover)
    {
        m_bHover = FALSE;
        Invalidate();
    }
}

void CODButton::OnKillFocus(CWnd*)
{
    Default();
    LeaveHover();
}

void CODButton::OnMouseMove(UINT nFlags, CPoint point)
{
    Default();
    POINT pt = point;
    ::ClientToScreen(m_hWnd, &pt);
    HWND under = ::WindowFromPoint(pt);
    // With the left button held, a pointer that comes in from elsewhere does not start a hover. If
    // the hover was already on, the code goes on, so that dragging off the button can end it.
    if ((nFlags & MK_LBUTTON) && !m_bHover)
        return;
    if (!m_bFlat)
        return;
    // While the button has captured the mouse, moves arrive even with the pointer outside, so the
    // window under the pointer is checked. With m_bTrackAlways off, the thread must also have an
    // active window.
    if (under == m_hWnd && (m_bTrackAlways || ::GetActiveWindow() != NULL))
    {
        // The sound and the repaint belong to the moment of entry and are not repeated for further
        // moves. Tracking is armed here because a TME_LEAVE request ends with the one
        // WM_MOUSELEAVE it produces.
        if (!m_bHover)
        {
            m_bHover = TRUE;
            Invalidate();
            PlaySlot(0);
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&tme);
        }
    }
    else
        LeaveHover();
}

void CODButton::OnSysColorChange()
{
    CButton::OnSysColorChange();
    // FALSE clears the override flags as well, so colours chosen through SetColor are lost on this
    // message.
    SetDefaultColors(TRUE, FALSE);
}

BOOL CODButton::OnClicked()
{
    SetFocus();
    PlaySlot(1);
    if (m_bRadio)
    {
        SetCheck(1, TRUE);
        HWND parent = ::GetParent(m_hWnd);
        HWND w = m_hWnd;
        // Walks the dialog group until it comes back to this button: in a group A, B, C a click on
        // B visits C and A and stops at B. The limit of 1000 ends the loop should the walk not
        // lead back here.
        for (int guard = 0; parent && guard < 1000; ++guard)
        {
            w = ::GetNextDlgGroupItem(parent, w, FALSE);
            if (w == NULL || w == m_hWnd)
                break;
            // FromHandlePermanent finds just windows that have a lasting MFC object, and the cast
            // drops controls of other classes, so foreign members of the group are stepped over.
            CODButton* b = dynamic_cast<CODButton*>(CWnd::FromHandlePermanent(w));
            if (b && b->IsRadio() && b->GetCheck())
                b->SetCheck(0, TRUE);
        }
        Invalidate();
    }
    if (m_bCheckBox)
    {
        // An owner-drawn button does not toggle by itself, so the state is turned here. A check
        // box returns at once and does not get to the menu or link below; a radio button goes on
        // to them.
        SetCheck(!m_nCheck, FALSE);
        Invalidate();
        return FALSE;
    }
    // A menu takes precedence over a link when both are set.
    if (m_hMenu)
        OpenDropMenu();
    else if (m_szURL[0])
    {
        SHELLEXECUTEINFOA sei = {};
        sei.cbSize = sizeof(sei);
        // Suppresses the system's error box if the link cannot be opened.
        sei.fMask = SEE_MASK_FLAG_NO_UI;
        sei.hwnd = m_hWnd;
        sei.lpVerb = "open";
        sei.lpFile = m_szURL;
        sei.nShow = SW_MAXIMIZE;
        ::ShellExecuteExA(&sei);
    }
    // FALSE lets the reflected click go on to the parent, which can handle BN_CLICKED as for an
    // ordinary button.
    return FALSE;
}

void CODButton::OnActivate(UINT nState, CWnd*, BOOL)
{
    Default();
    if (nState == WA_INACTIVE)
        LeaveHover();
}

void CODButton::OnEnable(BOOL bEnable)
{
    Default();
    if (!bEnable)
    {
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
        {
            // Moves the focus away from the disabled button so that the keyboard keeps a target:
            // the next tab stop, or the parent when the search finds nothing or comes back to this
            // button.
            HWND next = ::GetNextDlgTabItem(parent, m_hWnd, FALSE);
            ::SetFocus(next && next != m_hWnd ? next : parent);
        }
        LeaveHover();
    }
}

LRESULT CODButton::OnCancelModeMsg(WPARAM, LPARAM)
{
    LRESULT r = Default();
    LeaveHover();
    return r;
}

UINT CODButton::OnGetDlgCode()
{
    UINT code = static_cast<UINT>(Default());
    // The dialog manager uses these codes to find and move the default button. They come from
    // m_bDefault and m_bRadio because the window style now says owner-drawn.
    code |= m_bDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
    if (m_bRadio)
        code |= DLGC_RADIOBUTTON;
    return code;
}

HBRUSH CODButton::CtlColor(CDC*, UINT)
{
    // A hollow brush paints no background. It is a stock object and needs no deletion.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT CODButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    // Dialogs send BM_SETSTYLE to move the default mark, and passing the type through would take
    // the owner-draw style away. The mark is noted in m_bDefault and the type replaced: a wParam
    // of 1 (BS_DEFPUSHBUTTON) goes on as 0x0B (BS_OWNERDRAW).
    UINT type = static_cast<UINT>(wParam) & 0x1F;
    if (type == BS_DEFPUSHBUTTON)
        m_bDefault = TRUE;
    else if (type == BS_PUSHBUTTON)
        m_bDefault = FALSE;
    return CButton::DefWindowProc(BM_SETSTYLE, (wParam & ~0x1Fu) | BS_OWNERDRAW, lParam);
}

LRESULT CODButton::OnMouseLeave(WPARAM, LPARAM)
{
    LeaveHover();
    return 0;
}

LRESULT CODButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // The indeterminate state counts as checked, so code that uses the standard message can set 0
    // or 1 and nothing else.
    SetCheck(wParam == BST_CHECKED || wParam == BST_INDETERMINATE ? 1 : 0, TRUE);
    return 0;
}

LRESULT CODButton::OnGetCheck(WPARAM, LPARAM)
{
    // Answers from the member that SetCheck maintains, which is 0 for a button that is neither
    // check box nor radio button.
    return m_nCheck;
}

// ---------------------------------------------------------------------------------------------
// Drop-down menu

void CODButton::OpenDropMenu()
{
    // The button is drawn pressed while its menu is open.
    m_bMenuTracking = TRUE;
    Invalidate();
    HMENU sub = ::GetSubMenu(m_hMenu, 0);
    // Sent and not posted, so the receiver is done with the sub-menu, for example with enabling
    // items, before it appears.
    if (m_hNotify)
        ::SendMessage(m_hNotify, m_nNotifyMsg, reinterpret_cast<WPARAM>(sub), m_lNotifyParam);
    RECT wr;
    GetWindowRect(&wr);
    // Returns after the menu has closed. TPM_RETURNCMD makes the result the chosen command id, or
    // 0 if the menu was dismissed, and TPM_NONOTIFY keeps the system from sending the command
    // itself.
    UINT cmd = ::TrackPopupMenu(sub, TPM_NONOTIFY | TPM_RETURNCMD | TPM_RIGHTBUTTON, wr.left,
                                wr.bottom, 0, m_hWnd, NULL);
    m_bMenuTracking = FALSE;
    Invalidate();
    // Posted, so the command runs after this click has been handled. The high word 0 marks it as
    // coming from a menu.
    if (cmd)
        ::PostMessage(m_hMenuTarget, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
}

// ---------------------------------------------------------------------------------------------
// The button's own menu when the system shows it (owner-drawn items reach the owner window)

namespace
{
// Limits the recursion of both searches below. The root is depth 0 and menus down to depth 8 are
// looked at.
const int kMaxMenuDepth = 8;

BOOL MenuInTree(HMENU root, HMENU menu, int depth)
{
    if (root == menu)
        return TRUE;
    if (depth >= kMaxMenuDepth)
        return FALSE;
    int count = ::GetMenuItemCount(root);
    for (int pos = 0; pos < count; ++pos)
    {
        HMENU sub = ::GetSubMenu(root, pos);
        if (sub && MenuInTree(sub, menu, depth + 1))
            return TRUE;
    }
    return FALSE;
}

// The item of the tree whose command id (or, for a sub-menu item, sub-menu handle) is id.
BOOL FindMenuItem(HMENU root, ULONG_PTR id, int depth, HMENU* menu, int* pos)
{
    int count = ::GetMenuItemCount(root);
    for (int i = 0; i < count; ++i)
    {
        HMENU sub = ::GetSubMenu(root, i);
        // A sub-menu item has no command id of its own, since GetMenuItemID returns -1 for it, so
        // it is matched by its handle instead. The search goes by position and enters a sub-menu
        // before the next item; the first match wins.
        if ((sub && reinterpret_cast<ULONG_PTR>(sub) == id) ||
            (!sub && ::GetMenuItemID(root, i) == static_cast<UINT>(id)))
        {
            *menu = root;
            *pos = i;
            return TRUE;
        }
        if (sub && depth < kMaxMenuDepth && FindMenuItem(sub, id, depth + 1, menu, pos))
            return TRUE;
    }
    return FALSE;
}

// The item's text and type; an owner-drawn item keeps its text as a string of its own.
std::string MenuItemText(HMENU menu, int pos, UINT* type)
{
    char buf[256] = "";
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STRING;
    mii.dwTypeData = buf;
    // Leaves the last byte of the buffer free for the terminator set below, so a text longer than
    // the buffer is cut.
    mii.cch = sizeof(buf) - 1;
    if (!::GetMenuItemInfoA(menu, static_cast<UINT>(pos), TRUE, &mii))
    {
        *type = 0;
        return std::string();
    }
    *type = mii.fType;
    buf[sizeof(buf) - 1] = 0;
    return buf;
}

// The key that "&x" in text marks ("&&" is a plain ampersand), upper-cased; 0 for none.
char Mnemonic(const std::string& text)
{
    // Stops one character before the end, so a closing "&" with nothing after it marks no key. In
    // "Save && E&xit" the pair is skipped and the result is 'X'.
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The next byte is the second half of a double-byte character and must not be read as a
        // character of its own.
        if (::IsDBCSLeadByte(c))
        {
            ++i;
            continue;
        }
        if (c != '&')
            continue;
        if (text[i + 1] == '&')
        {
            ++i;
            continue;
        }
        unsigned char k = static_cast<unsigned char>(text[i + 1]);
        return k < 0x80 ? static_cast<char>(toupper(k)) : 0;
    }
    return 0;
}
} // namespace

BOOL CODButton::OwnsMenu(HMENU menu) const
{
    // IsMenu guards against a stored handle whose menu has been destroyed in the meantime.
    return menu && m_hMenu && ::IsMenu(m_hMenu) && MenuInTree(m_hMenu, menu, 0);
}

LRESULT CODButton::OnMenuCharMsg(WPARAM wParam, LPARAM lParam)
{
    HMENU menu = reinterpret_cast<HMENU>(lParam);
    if (!OwnsMenu(menu))
        return Default();
    // The keyboard-shortcut lookup: one item marked with the key runs; several are stepped
    // through from the highlighted one; none leaves the menu as it is.
    unsigned int key = LOWORD(wParam);
    // Limited to ASCII, as is Mnemonic, which returns 0 for other keys. Key 0 has to be refused
    // here, or it would match the items that have no mnemonic.
    if (key == 0 || key >= 0x80)
        return MAKELRESULT(0, MNC_IGNORE);
    char want = static_cast<char>(toupper(static_cast<int>(key)));
    int count = ::GetMenuItemCount(menu), hilite = -1;
    std::vector<int> hits;
    for (int pos = 0; pos < count; ++pos)
    {
        UINT type = 0;
        std::string text = MenuItemText(menu, pos, &type);
        if (type & MFT_SEPARATOR)
            continue;
        // The index is that of the menu position, separators included, because the reply to the
        // system counts positions in the same way.
        if (::GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_HILITE)
            hilite = pos;
        if (Mnemonic(text) == want)
            hits.push_back(pos);
    }
    if (hits.empty())
        return MAKELRESULT(0, MNC_IGNORE);
    if (hits.size() == 1)
        return MAKELRESULT(hits[0], MNC_EXECUTE);
    // Takes the first match after the highlighted item and wraps round to the first one. With
    // matches at 1, 4 and 6, a highlight on 4 selects 6 and a highlight on 6 selects 1. With no
    // highlight, hilite is -1 and the first match is taken.
    for (int pos : hits)
        if (pos > hilite)
            return MAKELRESULT(pos, MNC_SELECT);
    return MAKELRESULT(hits[0], MNC_SELECT);
}

LRESULT CODButton::OnMeasureItemMsg(WPARAM wParam, LPARAM lParam)
{
    LPMEASUREITEMSTRUCT mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
    HMENU menu = NULL;
    int pos = -1;
    // The item id is looked up in this button's own menu tree; whatever is not found there, or is
    // no menu item, goes to the MFC handling below.
    if (mis && mis->CtlType == ODT_MENU && m_hMenu && ::IsMenu(m_hMenu) &&
        FindMenuItem(m_hMenu, mis->itemID, 0, &menu, &pos))
    {
        UINT type = 0;
        std::string text = MenuItemText(menu, pos, &type);
        // Writes the size straight into the structure that the system reads after the message.
        m_dropMenu.MeasureSystemItem(text.c_str(), (type & MFT_SEPARATOR) != 0, &mis->itemWidth,
                                     &mis->itemHeight);
        return TRUE;
    }
    CButton::OnMeasureItem(static_cast<int>(wParam), mis);
    return TRUE;
}
