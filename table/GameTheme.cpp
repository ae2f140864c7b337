// CGameTheme: construction, machine probe, theme choice, start-up load, run-time theme switch,
// clean-up, claim-choice button positions and the user data folder.
#include "table/GameTheme.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlobj.h>

#include <stdio.h>
#include <string.h>

#include "core/data/HMIniFile.h"
#include "core/text/Log.h"
#include "table/FrameServices.h"
#include "table/ImageDraw.h"
#include "table/ThemeNames.h"

namespace
{
// Takes the array by reference, so sizeof covers all of it and not just a pointer. Use it for
// plain data only: memset would overwrite the inner state of an object with a constructor.
template <class T> void ZeroArray(T& a)
{
    memset(&a, 0, sizeof(a));
}

// Takes the address of the handle so that the slot can be nulled, which makes a repeated free
// harmless. It cannot see a second slot holding the same handle; callers must clear such copies
// first.
void DeleteBitmap(HBITMAP* h)
{
    if (*h)
    {
        DeleteObject(*h);
        *h = NULL;
    }
}

void DeleteImage(Gdiplus::Bitmap** image)
{
    if (*image)
    {
        // Called while the image still exists; after the delete the pointer would no longer name a
        // valid object.
        ForgetImageParts(*image);
        delete *image;
        *image = NULL;
    }
}

// The array size is deduced at compile time, so a changed array length needs no change here, and a
// bare pointer does not compile.
template <size_t N> void DeleteBitmaps(HBITMAP (&a)[N])
{
    for (size_t i = 0; i < N; ++i)
        DeleteBitmap(&a[i]);
}

template <size_t N> void DeleteImages(Gdiplus::Bitmap* (&a)[N])
{
    for (size_t i = 0; i < N; ++i)
        DeleteImage(&a[i]);
}
} // namespace

CGameTheme::CGameTheme()
{
    // Every plain member starts at zero; the class holds no virtual base and the objects with
    // constructors of their own are constructed again below.
    m_sMachineInfo = MachineInfo();
    m_bFullEffect = FALSE;
    m_bWin9x = FALSE;
    m_nReserved1 = m_nReserved2 = 0;
    // The name in force until LoadTheme reads the theme choice.
    strcpy(m_szThemeName, "default0");
    m_nWindowWidth = m_nWindowHeight = 0;
    m_hMemDC = m_hBufDC = NULL;
    m_hBufBitmap = m_hBufOldBitmap = NULL;
    m_hFont = m_hFontBold = m_hFontBigBold = m_hFontSmall = NULL;
    m_pTableView = NULL;
    // The free methods take a nonzero handle or pointer as something to delete, so a slot left
    // unset here would be freed as garbage. A new image or bitmap member needs its line in this
    // constructor.
    ZeroArray(m_hTileBody);
    ZeroArray(m_sFaceCell);
    ZeroArray(m_sTileSize);
    ZeroArray(m_sTileSizeOld);
    m_nFaceOffsetY = 0;
    m_hGainMarkL = m_hGainMarkM = NULL;
    ZeroArray(m_pTileFace);
    m_pTileDisAble = m_pGDIGainFlag = m_pGDIGainFlagSmall = m_pResultTileFace = NULL;
    m_hResultTileBody = NULL;
    ZeroArray(m_hGamePane);
    m_hNotActivateTitle = m_hMiniHelp = m_hRoundWind = m_hRoundWindBack = NULL;
    ZeroArray(m_hMainButton);
    m_hDiscardShadow = NULL;
    ZeroArray(m_hPlayerState);
    m_hSkinCtrl = m_hSkinStyleBack = NULL;
    ZeroArray(m_hStyleBack);
    ZeroArray(m_hStyleTile);
    m_hFlower = NULL;
    ZeroArray(m_hShowGroup);
    m_hExitTrustTip = m_hLeaveTip = m_hNormalTip = NULL;
    ZeroArray(m_hTimer);
    m_hCallTip = m_hDice = m_hCheckIn = m_hCheckOut = NULL;
    m_pMiniHelp = m_pCartoonDown = m_pBackDivide = NULL;
    ZeroArray(m_pResultText);
    ZeroArray(m_pCtrlButton);
    m_pCtrlButBack = NULL;
    ZeroArray(m_pTrend);
    ZeroArray(m_pMajongLogo);
    m_pAutoFlag = m_pAvatarBack = m_pShowGroup = m_pCallTip = m_pDiscardShadow = NULL;
    m_pSecond = m_pMeiHua = m_pTailEnd = m_pMeiHuaUp = m_pLeaf = m_pSquare = NULL;
    m_pTimerBack = m_pShowGroup1 = m_pSelectMutil = m_pTimerNumber = m_pMainButton0 = NULL;
    ZeroArray(m_pMainButton);
    m_pPlayerAnalysis = m_pNumberAnalysis = NULL;
    ZeroArray(m_pCartoon);
    ZeroArray(m_pEndCartoon);
    m_hResultWnd = m_hResultBtnStart = m_hTimerNumber = m_hResultDefault = NULL;
    m_hScoreWnd = m_hScoreDefault = m_hScrollbar = m_hOKBtn = m_hThemeSoundWnd = NULL;
    ZeroArray(m_hThemeSoundLine);
    m_hThemeSoundSelect = NULL;
    ZeroArray(m_hThemeSoundTip);
    m_nThemeSoundTipWidth = m_nThemeSoundTipHeight = 0;
    ZeroArray(m_hThemeSoundBtn);
    m_hChatSwitch = NULL;
    m_hOptionPopup = NULL;
    ZeroArray(m_hHelpWnd);
    m_nHelpWndWidth = m_nHelpWndHeight = 0;
    m_hHelpWndBtnClose = m_hMultipleScore = NULL;
    ZeroArray(m_hMultiple);
    // These structures carry bitmap handles of their own, which FreeBitmaps walks through, so they
    // must start at zero as well.
    ZeroArray(m_sExchangeBmpInfo);
    ZeroArray(m_sSetDlgBmpInfo);
    ZeroArray(m_sAboutDlgBmpInfo);
    ZeroArray(m_sExitDlgBmpInfo);
    ZeroArray(m_sMessageDlgBmpInfo);
    ZeroArray(m_sAvatarBmpInfo);

    ZeroArray(m_rcGamePane);
    ZeroArray(m_rcCaption);
    ZeroArray(m_rcMagicBar);
    ZeroArray(m_rcAvatar);
    m_ptShowGroupAnchor.x = m_ptShowGroupAnchor.y = 0;
    ZeroArray(m_ptShowTail);
    ZeroArray(m_rcFlower);
    ZeroArray(m_rcDiscardTileShadow);
    ZeroArray(m_rcState);
    ZeroArray(m_ptShowGroup);
    ZeroArray(m_ptShowGroupFirstTile);
    ZeroArray(m_rcShowGroupIcon);
    ZeroArray(m_rcOrb);
    ZeroArray(m_rcArrow);
    ZeroArray(m_rcNumber);
    ZeroArray(m_rcSandglass);
    ZeroArray(m_rcFirstTip);
    m_nFirstTipLeft = m_nFirstTipRightGap = 0;
    ZeroArray(m_ptFansInfo);
    ZeroArray(m_ptLeftTileInfo);
    m_nCallTipHalfWidth = m_nCallTipHalfHeight = 0;
    ZeroArray(m_ptResultWnd);
    m_nResultWndWidth = m_nResultWndHeight = 0;
    ZeroArray(m_rcAdvert);
    ZeroArray(m_ptHandTile);
    ZeroArray(m_ptWinTile);
    ZeroArray(m_rcWinMode);
    ZeroArray(m_sThemeSound);
    ZeroArray(m_sScore);
    ZeroArray(m_sHelp);
    ZeroArray(m_ptCallSetupWnd);
    ZeroArray(m_sExchangePosInfo);
    ZeroArray(m_sAvatarPosInfo);

    ZeroArray(m_rcBottomBar);
    ZeroArray(m_rcMiniHelp);
    ZeroArray(m_rcPaneText);
    ZeroArray(m_rcMainButton);
    ZeroArray(m_rcSeatStrip);
    ZeroArray(m_rcWall);
    ZeroArray(m_ptHand);
    ZeroArray(m_ptMeld);
    ZeroArray(m_rcDiscard);
    ZeroArray(m_rcFlowerArea);
    ZeroArray(m_rcPlayerState);
    ZeroArray(m_ptCartoon);
    ZeroArray(m_rcTableCentre);
    ZeroArray(m_rcTimerBack);
    ZeroArray(m_rcTimerDigits);
    ZeroArray(m_rcRoundWind);
    ZeroArray(m_rcRoundWindMark);
    ZeroArray(m_sMultipleScore);
    m_nResultBmpWidth = m_nResultBmpHeight = 0;
    ZeroArray(m_nResultOffset);
    ZeroArray(m_nCartoonConfig);

    // Zero means GDI+ is not started; StartGdiplus and the destructor both test for it.
    m_gdiplusToken = 0;
    // The settings of the last good load. SetTheme writes them back when a new theme fails.
    m_nLoadedSkinTile = 0;
    m_nLoadedSkinBack = 0;
}

// The order matters: images and animations go while GDI+ is still running, the device contexts
// next, and the shutdown comes last.
CGameTheme::~CGameTheme()
{
    FreeAll();
    ReleaseImages();
    FreeAnimImages();
    DeleteFonts();
    if (m_hMemDC)
    {
        DeleteDC(m_hMemDC);
        m_hMemDC = NULL;
    }
    if (m_hBufDC)
    {
        // A bitmap cannot be deleted while it is selected into a device context. The context gets
        // its original bitmap back first, so that m_hBufBitmap can be deleted below.
        if (m_hBufOldBitmap)
            SelectObject(m_hBufDC, m_hBufOldBitmap);
        m_hBufOldBitmap = NULL;
        DeleteDC(m_hBufDC);
        m_hBufDC = NULL;
    }
    DeleteBitmap(&m_hBufBitmap);
    if (m_gdiplusToken)
    {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
    }
}

// May be called repeatedly: LoadTheme and SetTheme both call it, and only the first success starts
// GDI+.
BOOL CGameTheme::StartGdiplus()
{
    if (m_gdiplusToken)
        return TRUE;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, NULL) != Gdiplus::Ok)
    {
        // Puts the token back to "not started", so a later call tries again and the destructor
        // skips the shutdown.
        m_gdiplusToken = 0;
        g_Log.Log("【CGameTheme::StartGdiplus】GdiplusStartup Error!");
        return FALSE;
    }
    return TRUE;
}

// Asks the frame services on each call, so a changed setting is seen at once. NULL when there are
// no services; callers must allow for that.
const AppSettings* CGameTheme::Settings() const
{
    IFrameServices* services = GetFrameServices();
    return services ? services->GetSettings() : NULL;
}

AppSettings* CGameTheme::MutableSettings()
{
    IFrameServices* services = GetFrameServices();
    return services ? services->GetSettings() : NULL;
}

// Reads the live setting, so a change to SkinTile takes effect at the next load; without settings
// it is set 0.
int CGameTheme::TileSetNumber() const
{
    const AppSettings* settings = Settings();
    return settings ? (int)settings->SkinTile : 0;
}

// Fills info step by step and also sets m_bWin9x. When the version query fails it returns FALSE,
// with the processor and memory values already stored and the system name left empty.
BOOL CGameTheme::ProbeMachine(MachineInfo* info)
{
    if (!info)
        return FALSE;
    memset(info, 0, sizeof(*info));

    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                      KEY_READ, &key) == ERROR_SUCCESS)
    {
        DWORD type = REG_DWORD, size = 4, value = 0;
        RegQueryValueExA(key, "~MHz", NULL, &type, reinterpret_cast<BYTE*>(&value), &size);
        // A value of another type or size counts as 666, which is below the 700 that
        // ThemeFullEffect asks for, so such a machine gets reduced effects.
        info->m_nCpuMHz = (type == REG_DWORD && size == 4) ? value : 666;
        RegCloseKey(key);
    }

    MEMORYSTATUS memory;
    memset(&memory, 0, sizeof(memory));
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatus(&memory);
    // Shifting by 10 turns bytes into KB: 536870912 bytes become 524288.
    info->m_nMemoryKB = (UINT32)(memory.dwTotalPhys >> 10);

    OSVERSIONINFOA version;
    memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version))
        return FALSE;
    // Set for versions 4.0 and 4.10 only. Version 4.90 gets the name "WinME" below but does not
    // count as Win9x here.
    m_bWin9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMajorVersion == 4 &&
               (version.dwMinorVersion == 0 || version.dwMinorVersion == 10);
    info->m_nOsMajor = version.dwMajorVersion;
    info->m_nOsMinor = version.dwMinorVersion;
    // Stays empty for versions not listed below, for example NT 5.2 or 6.0.
    const char* name = "";
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMajorVersion == 4)
    {
        if (version.dwMinorVersion == 0)
            name = "Win95";
        else if (version.dwMinorVersion == 10)
            name = "Win98";
        else if (version.dwMinorVersion == 90)
            name = "WinME";
    }
    else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
    {
        if (version.dwMajorVersion <= 4)
            name = "WinNT";
        else if (version.dwMajorVersion == 5 && version.dwMinorVersion == 0)
            name = "Win2000";
        else if (version.dwMajorVersion == 5 && version.dwMinorVersion == 1)
            name = "WinXP";
    }
    strcpy(info->m_szOsName, name);
    return TRUE;
}

// Both limits must be met. A full 256 MB is 262144 KB, so it passes with 6144 KB to spare; a probe
// that left zeros fails.
BOOL ThemeFullEffect(const MachineInfo& info)
{
    return !(info.m_nMemoryKB < 256000 || info.m_nCpuMHz < 700);
}

// Builds the drawing surfaces, picks the theme, then loads images, layout and fonts. On failure
// whatever was already made stays in the members, where a later call reuses the surfaces and the
// destructor frees them.
BOOL CGameTheme::LoadTheme(CTableView* view, int width, int height)
{
    ProbeMachine(&m_sMachineInfo);
    m_bFullEffect = ThemeFullEffect(m_sMachineInfo);

    HDC screen = GetDC(NULL);
    // Created only when missing, so calling LoadTheme again does not leak the earlier context.
    if (!m_hMemDC)
        m_hMemDC = CreateCompatibleDC(screen);
    if (!m_hBufDC)
        m_hBufDC = CreateCompatibleDC(screen);
    if (!m_hMemDC || !m_hBufDC)
    {
        g_Log.Log("CreateCompatibleDC Error!");
        ReleaseDC(NULL, screen);
        return FALSE;
    }
    // Made from the screen and not from m_hBufDC: a new memory context holds a monochrome bitmap,
    // and a bitmap compatible with it would be monochrome too.
    if (!m_hBufBitmap)
        m_hBufBitmap = CreateCompatibleBitmap(screen, 800, 201);
    if (!m_hBufBitmap)
    {
        g_Log.Log("CreateCompatibleBitmap Error!");
        ReleaseDC(NULL, screen);
        return FALSE;
    }
    ReleaseDC(NULL, screen);

    m_pTableView = view;
    m_nWindowWidth = width;
    m_nWindowHeight = height;

    // Theme choice.
    const AppSettings* settings = Settings();
    char key[32];
    // SkinBack 2 looks up the key "theme2"; without settings the key is "theme0".
    snprintf(key, sizeof(key), "theme%d", settings ? (int)settings->SkinBack : 0);
    ReadThemeChoice(key, m_szThemeName, sizeof(m_szThemeName));

    // GDI+ must be running before the first Gdiplus::Bitmap is made, so this comes ahead of all
    // the loaders.
    if (!StartGdiplus())
        return FALSE;
    // Stops at the first loader that fails; the ones after it are not run.
    if (!LoadGamePanes() || !LoadTileBodies(TileSetNumber()) || !LoadSharedImages() ||
        !LoadAwardAnims() || !LoadMainImages() || !LoadLayout())
        return FALSE;

    CalcLayout(width, height);
    LoadCartoonConfig();
    LoadFont();

    // Only the first selection returns the context's original bitmap. On a second pass it would
    // return m_hBufBitmap itself, and the destructor would have nothing else to select back.
    if (!m_hBufOldBitmap)
        m_hBufOldBitmap = (HBITMAP)SelectObject(m_hBufDC, m_hBufBitmap);
    // Recorded only here, after the required loads have succeeded, so a failed load does not
    // become the state SetTheme returns to.
    m_nLoadedSkinTile = TileSetNumber();
    m_nLoadedSkinBack = settings ? (int)settings->SkinBack : 0;
    return TRUE;
}

// Loads "award0.gif" to "award2.gif" and their "_a" partners, skipping those that already have
// frames. A failed one is emptied, so its count is zero and the next call tries it again.
BOOL CGameTheme::LoadAwardAnims()
{
    char name[32];
    for (int i = 0; i < 3; ++i)
    {
        if (m_AwardAnim[i].GetCount() == 0)
        {
            snprintf(name, sizeof(name), "award%d.gif", i);
            if (!LoadAnimImage(&m_AwardAnim[i], m_szThemeName, name, 0))
            {
                m_AwardAnim[i].RemoveAll();
                g_Log.Log("Load Resource Error::%s", name);
                return FALSE;
            }
        }
        if (m_AwardAnimA[i].GetCount() == 0)
        {
            snprintf(name, sizeof(name), "award%d_a.gif", i);
            if (!LoadAnimImage(&m_AwardAnimA[i], m_szThemeName, name, 0))
            {
                m_AwardAnimA[i].RemoveAll();
                g_Log.Log("Load Resource Error::%s", name);
                return FALSE;
            }
        }
    }
    return TRUE;
}

// The part of LoadTheme that a switch repeats. Award animations, layout and cartoon settings are
// not loaded again and stay from the start-up load. Unlike in LoadTheme, a failing LoadFont counts
// as a failure here.
BOOL CGameTheme::LoadImageGroupsForSetTheme()
{
    return LoadGamePanes() && LoadSharedImages() && LoadTileBodies(TileSetNumber()) &&
           LoadMainImages() && LoadFont();
}

// Switches by freeing the old images and loading the new ones. If that fails, it goes back to the
// previous theme and still returns FALSE, so FALSE tells the caller that the requested theme is
// not in use.
BOOL CGameTheme::SetTheme(const char* name)
{
    if (!name || !name[0])
    {
        g_Log.Log("Load Resouce Error::ThemeName");
        return FALSE;
    }
    // Refused before anything is freed, so a bad name leaves the current theme untouched.
    if (!IsBareThemeName(name))
    {
        g_Log.Log("【CGameTheme::SetTheme】refused theme name \"%.40s\": not a folder name", name);
        return FALSE;
    }
    if (!StartGdiplus())
        return FALSE;

    char previous[sizeof(m_szThemeName)];
    // Copied now because m_szThemeName is overwritten before it is known whether the new theme
    // loads.
    strcpy(previous, m_szThemeName);

    // The check-box images of Share are held by windows outside the theme; they stay.
    FreeBitmaps(TRUE);
    ReleaseImages();
    DeleteFonts();
    // Cuts a long name to the buffer and still terminates it, so the loaders below read a proper
    // string.
    lstrcpynA(m_szThemeName, name, sizeof(m_szThemeName));

    AppSettings* settings = MutableSettings();
    if (LoadImageGroupsForSetTheme())
    {
        // The new state becomes the one to return to only now that every group has loaded.
        m_nLoadedSkinTile = TileSetNumber();
        if (settings)
            m_nLoadedSkinBack = (int)settings->SkinBack;
        return TRUE;
    }

    // A broken theme never stays: back to the theme and settings of the last good load.
    g_Log.Log("【CGameTheme::SetTheme】theme \"%s\" failed to load; back to \"%s\"", m_szThemeName,
              previous);
    // A failed load can leave some slots filled with the new theme's images; they go first, so the
    // two themes do not mix.
    FreeBitmaps(TRUE);
    ReleaseImages();
    DeleteFonts();
    strcpy(m_szThemeName, previous);
    if (settings)
    {
        // Must be written back before the reload, because TileSetNumber reads SkinTile from these
        // settings to choose the tile set.
        settings->SkinTile = (DWORD)m_nLoadedSkinTile;
        settings->SkinBack = (DWORD)m_nLoadedSkinBack;
    }
    if (!LoadImageGroupsForSetTheme())
        g_Log.Log("【CGameTheme::SetTheme】the previous theme \"%s\" did not load again",
                  m_szThemeName);
    return FALSE;
}

void CGameTheme::DeleteFonts()
{
    // Holds the addresses of the members, so that the NULL lands in the members and not in a copy.
    HFONT* fonts[] = {&m_hFont, &m_hFontBold, &m_hFontBigBold, &m_hFontSmall};
    for (HFONT* font : fonts)
    {
        if (*font)
        {
            DeleteObject(*font);
            *font = NULL;
        }
    }
}

void CGameTheme::ReleaseImages()
{
    // Slots 16-18 share their objects with 4-6.
    m_pTileFace[16] = m_pTileFace[17] = m_pTileFace[18] = NULL;
    // DeleteImage nulls just the slot it is given. With the shared slots cleared above, each of
    // those objects is deleted once, through slots 4 to 6.
    DeleteImages(m_pTileFace);
    DeleteImage(&m_pTileDisAble);
    DeleteImage(&m_pGDIGainFlag);
    DeleteImage(&m_pGDIGainFlagSmall);
    DeleteImage(&m_pResultTileFace);
    DeleteImage(&m_pMiniHelp);
    DeleteImage(&m_pCartoonDown);
    DeleteImage(&m_pBackDivide);
    DeleteImages(m_pResultText);
    DeleteImages(m_pCtrlButton);
    DeleteImage(&m_pCtrlButBack);
    DeleteImages(m_pTrend);
    DeleteImages(m_pMajongLogo);
    DeleteImage(&m_pAutoFlag);
    DeleteImage(&m_pAvatarBack);
    DeleteImage(&m_pShowGroup);
    DeleteImage(&m_pCallTip);
    DeleteImage(&m_pDiscardShadow);
    DeleteImage(&m_pSecond);
    DeleteImage(&m_pMeiHua);
    DeleteImage(&m_pTailEnd);
    DeleteImage(&m_pMeiHuaUp);
    DeleteImage(&m_pLeaf);
    DeleteImage(&m_pSquare);
    DeleteImage(&m_pTimerBack);
    DeleteImage(&m_pShowGroup1);
    DeleteImage(&m_pSelectMutil);
    DeleteImage(&m_pTimerNumber);
    DeleteImage(&m_pMainButton0);
    DeleteImages(m_pMainButton);
    DeleteImage(&m_pPlayerAnalysis);
    DeleteImage(&m_pNumberAnalysis);
    DeleteImages(m_pCartoon);
    DeleteImages(m_pEndCartoon);
}

// Covers the GDI bitmaps only; GDI+ images, animations and fonts have their own release methods,
// and the destructor calls all four.
void CGameTheme::FreeAll()
{
    FreeBitmaps(FALSE);
}

// keepShared spares only the two check-box bitmaps. SetTheme passes TRUE, the destructor passes
// FALSE through FreeAll.
void CGameTheme::FreeBitmaps(BOOL keepShared)
{
    DeleteBitmaps(m_hGamePane);
    DeleteBitmaps(m_hPlayerState);
    DeleteBitmap(&m_hNotActivateTitle);
    DeleteBitmap(&m_hMiniHelp);
    DeleteBitmap(&m_hRoundWind);
    DeleteBitmap(&m_hRoundWindBack);
    DeleteBitmap(&m_hSkinCtrl);
    DeleteBitmap(&m_hSkinStyleBack);
    DeleteBitmaps(m_hStyleBack);
    DeleteBitmaps(m_hStyleTile);
    DeleteBitmaps(m_hMainButton);
    // Slots 6, 10, 14, 15, 18 and 19 share the handles of 4, 8, 12, 13, 16 and 17.
    static const int kShared[] = {6, 10, 14, 15, 18, 19};
    // Only the second copies are nulled; the handle itself is deleted through its first slot. If a
    // loader shares another slot, it has to be added to this list, or its handle would be deleted
    // twice.
    for (int slot : kShared)
        m_hTileBody[slot] = NULL;
    DeleteBitmaps(m_hTileBody);
    DeleteBitmap(&m_hGainMarkL);
    DeleteBitmap(&m_hGainMarkM);
    DeleteBitmap(&m_hResultTileBody);
    DeleteBitmap(&m_hDiscardShadow);
    DeleteBitmap(&m_hFlower);
    DeleteBitmaps(m_hShowGroup);
    DeleteBitmap(&m_hDice);
    if (!keepShared)
    {
        // Detach makes both objects give up their handles without deleting them, which leaves the
        // deletion to the DeleteBitmap calls that follow.
        m_bmpCheckIn.Detach();
        m_bmpCheckOut.Detach();
        DeleteBitmap(&m_hCheckIn);
        DeleteBitmap(&m_hCheckOut);
    }
    DeleteBitmap(&m_hExitTrustTip);
    DeleteBitmap(&m_hLeaveTip);
    DeleteBitmap(&m_hNormalTip);
    DeleteBitmaps(m_hTimer);
    DeleteBitmap(&m_hCallTip);
    DeleteBitmap(&m_hResultWnd);
    DeleteBitmap(&m_hResultBtnStart);
    DeleteBitmap(&m_hTimerNumber);
    DeleteBitmap(&m_hResultDefault);
    DeleteBitmap(&m_hScoreWnd);
    DeleteBitmap(&m_hScoreDefault);
    DeleteBitmap(&m_hScrollbar);
    DeleteBitmap(&m_hOKBtn);
    DeleteBitmap(&m_hThemeSoundWnd);
    DeleteBitmaps(m_hThemeSoundLine);
    DeleteBitmap(&m_hThemeSoundSelect);
    DeleteBitmaps(m_hThemeSoundTip);
    DeleteBitmaps(m_hThemeSoundBtn);
    DeleteBitmap(&m_hChatSwitch);
    DeleteBitmap(&m_hOptionPopup);
    DeleteBitmaps(m_hHelpWnd);
    DeleteBitmap(&m_hHelpWndBtnClose);
    DeleteBitmap(&m_hMultipleScore);
    DeleteBitmaps(m_hMultiple);
    DeleteBitmap(&m_sExchangeBmpInfo.hbmpWnd);
    DeleteBitmaps(m_sExchangeBmpInfo.hbmpBtn);
    DeleteBitmap(&m_sSetDlgBmpInfo.hbmpWnd);
    DeleteBitmaps(m_sSetDlgBmpInfo.hbmpBtn);
    DeleteBitmap(&m_sAboutDlgBmpInfo.hbmpWnd);
    DeleteBitmaps(m_sAboutDlgBmpInfo.hbmpBtn);
    DeleteBitmap(&m_sExitDlgBmpInfo.hbmpWnd);
    DeleteBitmaps(m_sExitDlgBmpInfo.hbmpBtn);
    // In this structure the window bitmap is an array too, so it needs the array form, unlike in
    // the other dialogs.
    DeleteBitmaps(m_sMessageDlgBmpInfo.hbmpWnd);
    DeleteBitmaps(m_sMessageDlgBmpInfo.hbmpBtn);
    DeleteBitmap(&m_sAvatarBmpInfo.hbmpWnd);
    DeleteBitmaps(m_sAvatarBmpInfo.hbmpBtn);
}

// Called from the destructor but not from SetTheme, so the award animations outlive a theme
// switch.
void CGameTheme::FreeAnimImages()
{
    for (int i = 0; i < 3; ++i)
    {
        m_AwardAnim[i].Reset();
        m_AwardAnim[i].RemoveAll();
        m_AwardAnimA[i].Reset();
        m_AwardAnimA[i].RemoveAll();
    }
}

// The argument is ignored and all panes are replaced. The old ones go first, as the loader would
// otherwise find filled slots.
BOOL CGameTheme::ReloadGamePanes(int)
{
    DeleteBitmaps(m_hGamePane);
    return LoadGamePanes();
}

// Places the buttons in rows that grow upwards from the hand and returns the member array itself.
// The next call overwrites those points, so a caller that needs them longer must copy them.
POINT* CGameTheme::GetButtonPositions(int count)
{
    if (count > THEME_SHOWGROUP_POINTS)
    {
        g_Log.Log("【CGameTheme::GetButtonPositions】%d buttons asked, %d placed", count,
                  THEME_SHOWGROUP_POINTS);
        // Keeps the loops below inside m_ptShowGroup; points beyond this number are not supplied,
        // whatever the caller asked for.
        count = THEME_SHOWGROUP_POINTS;
    }
    // Zero or a negative count leaves the points of the previous call in place.
    if (count <= 0)
        return m_ptShowGroup;
    int w = m_pShowGroup ? (int)m_pShowGroup->GetWidth() : 0;
    int h = m_pShowGroup ? (int)m_pShowGroup->GetHeight() : 0;
    BITMAP bm;
    // Zero when the pane is missing or GetObject fails, so the uninitialised bm is never read.
    int g = (m_hGamePane[4] && GetObject(m_hGamePane[4], sizeof(bm), &bm)) ? bm.bmWidth : 0;
    int X = m_rcMainButton[1].left - 10;
    int Y = m_ptHand[3].y;
    POINT* p = m_ptShowGroup;
    if (count > 4)
    {
        // More than four buttons use three columns. With w 60, h 30, g 20, X 700, Y 500 and five
        // buttons, the first is at (495, 470), the next two at x 560 and 620, and the fourth
        // starts a new row at (495, 438).
        p[0].x = X - 3 * w - g - 5;
        p[0].y = Y - h;
        for (int i = 1; i < count; ++i)
        {
            switch (i % 3)
            {
            case 1:
                p[i].x = p[0].x + w + 5;
                p[i].y = p[i - 1].y;
                break;
            case 2:
                p[i].x = p[0].x + 2 * w + 5;
                p[i].y = p[i - 1].y;
                break;
            default:
                p[i].x = p[0].x;
                // Steps up from the button before it, which lies in the row below, so any number
                // of rows works.
                p[i].y = p[i - 1].y - h - 2;
                break;
            }
        }
    }
    else
    {
        // Up to four buttons use two columns, and a single one reserves just one width. With the
        // same numbers and four buttons they stand at (555, 470), (620, 470), (555, 438) and (620,
        // 438).
        p[0].x = X - w * (count < 2 ? 1 : 2) - g - 5;
        p[0].y = Y - h;
        for (int i = 1; i < count; ++i)
        {
            if (i % 2)
            {
                p[i].x = p[0].x + w + 5;
                p[i].y = p[i - 1].y;
            }
            else
            {
                p[i].x = p[0].x;
                // Measured from the first button, which is enough because only index 2 gets here
                // when there are at most four.
                p[i].y = p[0].y - h - 2;
            }
        }
    }
    return m_ptShowGroup;
}

// Returns the data folder without a trailing backslash, or an empty string when the documents
// folder cannot be found; callers must check for empty before adding a file name.
CString GetDataDir()
{
    char folder[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(NULL, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, NULL, 0, folder)) ||
        !folder[0])
    {
        g_Log.Log("得到我的文档路径失败！");
        return CString();
    }
    CString path(folder);
    // A documents folder at a drive root, such as "D:\", already ends in a backslash and must not
    // get a second one.
    if (path.Right(1) != "\\")
        path += "\\";
    path += "tarnwick";
    // Made one level at a time, because CreateDirectoryA creates only the last part of a path and
    // needs its parent to exist.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(path, NULL);
    path += "\\PEXA";
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(path, NULL);
    // Handed back whether or not the folders could be created, so opening a file in it may still
    // fail.
    return path;
}
