// CGameTheme: which files the theme loads, from which folder, into which member and in which
// order; the file loaders; the release and reload of the images of one size class; the cartoon
// cache.
#include "table/GameTheme.h"

#include <objidl.h>
#include <gdiplus.h>
#include <olectl.h>

#include <new>
#include <stdio.h>
#include <string.h>

#include "afx/AfxMsgBox.h"
#include "core/image/DibHelpers.h"
#include "core/image/ImageDecode.h"
#include "core/image/PictureCheck.h"
#include "core/text/Log.h"
#include "table/ImageDraw.h"
#include "table/ThemeNames.h"

namespace
{
// The edge value of each tile view, by layout size class.
const int kEdgeSmall[THEME_TILE_VIEWS] = {24, 6, 26, 23, 10, 9,  10, 20, 10, 9, 10,
                                          20, 6, 9,  6,  9,  10, 12, 10, 9,  6, 9};
// Indexed by tile view like kEdgeSmall, and SetTileEdges picks one of the two tables. A new view
// needs a value in both: an initialiser list that is too short still compiles and leaves the last
// views with an edge of 0.
const int kEdgeLarge[THEME_TILE_VIEWS] = {28, 6,  28, 25, 10, 11, 10, 25, 10, 11, 10,
                                          25, 12, 13, 12, 13, 10, 11, 10, 11, 12, 13};

// Body slots that are not loaded but share the handle of another slot.
const int kSharedBody[][2] = {{6, 4}, {10, 8}, {14, 12}, {15, 13}, {18, 16}, {19, 17}};

// Searches the first number of each pair. Loading skips these slots and ReleaseSizeImages clears
// them without deleting, so a shared bitmap is deleted once, through the slot that owns it: slot 6
// borrows from slot 4, and slot 4 deletes it.
bool IsSharedBodySlot(int i)
{
    for (const auto& s : kSharedBody)
        if (s[0] == i)
            return true;
    return false;
}

// Theme files are read whole before decoding; none is near this size.
const UINT kMaxThemeFile = 32u << 20;

// Decodes through OLE: the bytes are copied into a global block, a stream is laid over the block
// and OleLoadPicture reads the picture from it. The result stays NULL when a step fails or when
// the picture is not a bitmap, such as an icon or a metafile. LoadBitmapPath calls this after its
// checks, so the bytes are not checked again here.
HBITMAP OleBitmapFromBytes(const BYTE* data, UINT size)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    if (!block)
        return NULL;
    // A GMEM_FIXED handle is the address of the block itself, so the cast is enough and no
    // GlobalLock is needed.
    memcpy((void*)block, data, size);
    HBITMAP result = NULL;
    IStream* stream = NULL;
    // FALSE keeps the block ours: releasing the stream does not free it, so the GlobalFree at the
    // end is needed and has to come after the stream's Release.
    if (SUCCEEDED(CreateStreamOnHGlobal(block, FALSE, &stream)) && stream)
    {
        IPicture* picture = NULL;
        if (SUCCEEDED(OleLoadPicture(stream, (LONG)size, FALSE, IID_IPicture,
                                     reinterpret_cast<void**>(&picture))) &&
            picture)
        {
            OLE_HANDLE handle = 0;
            SHORT type = 0;
            if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP &&
                SUCCEEDED(picture->get_Handle(&handle)) && handle)
            {
                result = (HBITMAP)CopyImage((HBITMAP)(UINT_PTR)handle, IMAGE_BITMAP, 0, 0,
                                            LR_COPYRETURNORG);
            }
            picture->Release();
        }
        stream->Release();
    }
    GlobalFree(block);
    return result;
}

// A GDI+ image of the file's bytes once they pass the walks; an empty image (width 0, as for
// a missing file) otherwise; NULL only when no image object can be made.
Gdiplus::Bitmap* LoadImagePath(const char* path)
{
    BYTE* data = NULL;
    UINT size = 0;
    IStream* stream = NULL;
    // LoadImage hands over an empty path when the name could not be built. No file is read then
    // and the function goes straight to the empty image.
    if (path[0] && ReadWholeFile(path, &data, &size))
    {
        // The limit, 32u << 20, is 33554432 bytes, and a file of exactly that size still passes.
        // An oversized file gets the same log line as one that fails the walks.
        if (size <= kMaxThemeFile && PictureBytesPassWalks(data, size))
        {
            // CreateStreamOnHGlobal asks for a movable block when it is to own it, so the address
            // has to be fetched with GlobalLock and given back before the stream is made.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
            void* p = block ? GlobalLock(block) : NULL;
            if (p)
            {
                memcpy(p, data, size);
                GlobalUnlock(block);
                // TRUE hands the block to the stream, which frees it with its last reference. The
                // image reads from that memory while it lives, so the block must not be freed here
                // once the stream exists.
                if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)))
                    stream = NULL;
            }
            // Reached with a block but no stream when the lock or the stream creation failed.
            // Ownership never passed on in either case, so the block is freed here.
            if (block && !stream)
                GlobalFree(block);
        }
        else
            g_Log.Log("【CGameTheme::LoadImage】%s is not a picture to decode", path);
        delete[] data;
    }
    Gdiplus::Bitmap* image;
    if (stream)
    {
        // The image keeps its own reference to the stream while it lives.
        image = new Gdiplus::Bitmap(stream);
        stream->Release();
    }
    else
        image = new Gdiplus::Bitmap(L"");
    return image;
}

} // namespace

// The letter that goes before the file names of the current size class. It agrees with the
// loaders, where sizeFlag 0 (small layout) gives 'L' and 1 gives 'C'.
char CGameTheme::SizeLetter() const
{
    return IsSmallLayout(m_nWindowWidth, m_nWindowHeight) ? 'L' : 'C';
}

// Reads the file into memory, checks the bytes and only then decodes them. A BMP has to pass
// CheckBmpFile and then the walks as well; other kinds pass the walks alone. NULL means no path,
// an unreadable file, a file above the limit, a failed check or a failed decode, and only the
// failed checks are logged here, so callers write their own line.
HBITMAP CGameTheme::LoadBitmapPath(const char* path)
{
    BYTE* data = NULL;
    UINT size = 0;
    if (!path || !ReadWholeFile(path, &data, &size))
        return NULL;
    HBITMAP result = NULL;
    if (size <= kMaxThemeFile)
    {
        ImageKind kind = RecogniseImageKind(data, size);
        if (kind == IMAGE_KIND_BMP && !CheckBmpFile(data, size))
            g_Log.Log("【CGameTheme::LoadBitmapPath】%s is not a whole bitmap file", path);
        else if (!PictureBytesPassWalks(data, size))
            g_Log.Log("【CGameTheme::LoadBitmapPath】%s is not a picture to decode", path);
        else if (m_bWin9x)
            result = DecodeImageToBitmap(data, size);
        else
            result = OleBitmapFromBytes(data, size);
    }
    delete[] data;
    return result;
}

// Builds base folder\folder\letter+name and loads it. Mode 2 forces 'C' whatever sizeFlag says:
// "tilebody4.bmp" becomes Ltilebody4.bmp for sizeFlag 0 and mode 0, but Ctilebody4.bmp for
// sizeFlag 0 and mode 2. LoadImage uses the same rule, so bitmaps and images of one load come from
// the same size class.
HBITMAP CGameTheme::LoadBitmapFile(const char* folder, const char* name, int sizeFlag, int mode)
{
    char path[MAX_PATH];
    char letter = (sizeFlag || mode == 2) ? 'C' : 'L';
    if (!FormatThemePath(path, sizeof(path), folder, letter, name))
        return NULL;
    return LoadBitmapPath(path);
}

// Unlike LoadBitmapFile, a missing or refused file does not give NULL: the user sees a message box
// and the caller receives an empty image. Callers that test for NULL therefore carry on without
// the picture, and code that draws or measures it must cope with a width of 0.
Gdiplus::Bitmap* CGameTheme::LoadImage(const char* folder, const char* name, int sizeFlag, int mode)
{
    char path[MAX_PATH];
    char letter = (sizeFlag || mode == 2) ? 'C' : 'L';
    // A path that does not fit is turned into an empty one, so it ends in the same empty image and
    // message box as a missing file instead of using a cut name.
    if (!FormatThemePath(path, sizeof(path), folder, letter, name))
        path[0] = 0;
    Gdiplus::Bitmap* image = LoadImagePath(path);
    if (!image)
        return NULL;
    if (image->GetWidth() == 0 || image->GetHeight() == 0)
    {
        CString text(path);
        text += "加载失败！";
        AfxShowMessageBox(NULL, text, NULL, MB_OK);
    }
    return image;
}

// Takes no mode, so sizeFlag alone picks the letter. FALSE covers a NULL animation and a path that
// cannot be built as well as a failed load.
BOOL CGameTheme::LoadAnimImage(CHMAnimImage* animation, const char* folder, const char* name,
                               int sizeFlag)
{
    char path[MAX_PATH];
    if (!animation || !FormatThemePath(path, sizeof(path), folder, sizeFlag ? 'C' : 'L', name))
        return FALSE;
    return animation->LoadFile(path, 1);
}

// Loads only into an empty slot and returns what the slot holds afterwards. A filled slot is kept
// even if folder, name or size differ from what it was loaded with, so a change of size class
// takes effect only after ReleaseSizeImages has cleared the slot. It also lets a load that stopped
// halfway be repeated without leaking what it had already loaded.
HBITMAP CGameTheme::LoadThemeBitmap(HBITMAP* slot, const char* folder, const char* name,
                                    int sizeFlag, int mode)
{
    if (!*slot)
        *slot = LoadBitmapFile(folder, name, sizeFlag, mode);
    return *slot;
}

// Same rule as LoadThemeBitmap. Because LoadImage returns an empty image for a missing file, the
// slot counts as filled afterwards and the message box is not shown again until the slot is
// cleared.
Gdiplus::Bitmap* CGameTheme::LoadThemeImage(Gdiplus::Bitmap** slot, const char* folder,
                                            const char* name, int sizeFlag, int mode)
{
    if (!*slot)
        *slot = LoadImage(folder, name, sizeFlag, mode);
    return *slot;
}

// Derives sizes from the pictures in the slots. A slot with nothing in it keeps its earlier
// numbers, so this can run after the bodies are loaded and again after the faces. The edges come
// from the tables, not from the pictures, and are set last for the current window size.
void CGameTheme::RecalcTileSizes()
{
    for (int i = 0; i < THEME_TILE_VIEWS; ++i)
    {
        BITMAP bm;
        if (m_hTileBody[i] && GetObject(m_hTileBody[i], sizeof(bm), &bm))
        {
            // A body bitmap holds two pictures side by side, so a tile is half as wide as the
            // bitmap: 80 by 60 pixels gives a tile of 40 by 60.
            m_sTileSize[i].cx = bm.bmWidth / 2;
            m_sTileSize[i].cy = bm.bmHeight;
        }
        if (m_pTileFace[i])
        {
            // The sheet is cut into 9 columns and 5 rows after taking off 8 pixels of width and 4
            // of height. A sheet of 368 by 304 gives cells of (368 - 8) / 9 = 40 by (304 - 4) / 5
            // = 60. The division drops a remainder, so a sheet of another width loses pixels
            // without notice.
            m_sFaceCell[i].cx = (ImageWidth(m_pTileFace[i]) - 8) / 9;
            m_sFaceCell[i].cy = (ImageHeight(m_pTileFace[i]) - 4) / 5;
            if (m_sFaceCell[i].cx < 0 || m_sFaceCell[i].cy < 0)
                m_sFaceCell[i].cx = m_sFaceCell[i].cy = 0;
        }
    }
    SetTileEdges(m_nWindowWidth, m_nWindowHeight);
}

// Writes only the edge field and leaves cx and cy alone. The size comes in as parameters, so edges
// can be set for a size other than the window's. View 0 gets 24 in the small layout and 28
// otherwise.
void CGameTheme::SetTileEdges(int width, int height)
{
    const int* edges = IsSmallLayoutCalc(width, height) ? kEdgeSmall : kEdgeLarge;
    for (int i = 0; i < THEME_TILE_VIEWS; ++i)
        m_sTileSize[i].edge = edges[i];
}

BOOL CGameTheme::LoadGamePanes()
{
    char name[32];
    for (int i = 0; i < 9; ++i)
    {
        snprintf(name, sizeof(name), "GamePane%d.bmp", i);
        if (!LoadThemeBitmap(&m_hGamePane[i], m_szThemeName, name, 0, 0))
        {
            g_Log.Log("Load Resouce Error::GamePane.bmp");
            return FALSE;
        }
    }
    return TRUE;
}

// Takes the size class from the current window, so the window size members must be set before this
// call.
BOOL CGameTheme::LoadTileBodies(int tileSet)
{
    int sizeFlag = IsSmallLayout(m_nWindowWidth, m_nWindowHeight) ? 0 : 1;
    return LoadTileSetBodies(tileSet, sizeFlag, 0);
}

// Loads the bodies that have files of their own, lends them to the shared slots and measures the
// result, in that order: measuring earlier would leave out the shared slots. A failure returns at
// once, keeping what is loaded but without sharing or measuring. Slots that still hold bitmaps are
// not reloaded, so another tile set or size class needs them cleared first.
BOOL CGameTheme::LoadTileSetBodies(int tileSet, int sizeFlag, int mode)
{
    char folder[32], name[64];
    snprintf(folder, sizeof(folder), "tile%d", tileSet);
    // Must stay ahead of RecalcTileSizes, which overwrites m_sTileSize. Each call replaces the
    // saved sizes, so after two calls in a row the sizes from before the first are gone.
    memcpy(m_sTileSizeOld, m_sTileSize, sizeof(m_sTileSize));
    for (int i = 0; i < THEME_TILE_VIEWS; ++i)
    {
        if (IsSharedBodySlot(i))
            continue;
        snprintf(name, sizeof(name), "tilebody%d.bmp", i);
        if (!LoadThemeBitmap(&m_hTileBody[i], folder, name, sizeFlag, mode))
        {
            g_Log.Log("Load Resouce Error::tilebody.bmp");
            return FALSE;
        }
    }
    // No lending slot is itself a borrower, so the order of the pairs does not matter. Of the 22
    // views, 6 borrow and 16 are read from files; slot 15, for example, takes the bitmap of slot
    // 13 and tilebody15.bmp is not opened.
    for (const auto& s : kSharedBody)
        m_hTileBody[s[0]] = m_hTileBody[s[1]];
    RecalcTileSizes();
    // The same rule as the loaders' letter, so the face offset matches the bitmaps just loaded: 16
    // with the 'L' files, 22 with the 'C' files, mode 2 included.
    BOOL small = !(sizeFlag || mode == 2);
    m_nFaceOffsetY = small ? 16 : 22;
    // Entered only when both marks are empty. If just one is present the other is left out here,
    // and LoadTileSet fills it in later.
    if (!m_hGainMarkL && !m_hGainMarkM)
    {
        if (!LoadThemeBitmap(&m_hGainMarkL, folder, "gaintilemarkl.bmp", sizeFlag, mode) ||
            !LoadThemeBitmap(&m_hGainMarkM, folder, "gaintilemarkm.bmp", sizeFlag, mode))
        {
            g_Log.Log("Load Resouce Error::%s\\gaintilemark.bmp", folder);
            return FALSE;
        }
    }
    if (!LoadThemeBitmap(&m_hResultTileBody, folder, "ResultTileBody.bmp", 0, 0))
    {
        g_Log.Log("Load Resouce Error::ResultTileBody.bmp");
        return FALSE;
    }
    return TRUE;
}

// Reads eight sheets and lends three of them to views 16, 17 and 18, which own nothing;
// ReleaseSizeImages relies on that. Results are not checked, since a missing sheet has already
// cost a message box. The sizes are worked out again at the end because the face cells can be
// measured only now.
void CGameTheme::LoadFaceSheets(int sizeFlag, int mode)
{
    char name[32];
    static const int kFaces[] = {3, 4, 5, 6, 7, 19, 20, 21};
    for (int i : kFaces)
    {
        snprintf(name, sizeof(name), "tileface%d.png", i);
        LoadThemeImage(&m_pTileFace[i], "Share", name, sizeFlag, mode);
    }
    m_pTileFace[16] = m_pTileFace[4];
    m_pTileFace[17] = m_pTileFace[5];
    m_pTileFace[18] = m_pTileFace[6];
    RecalcTileSizes();
}

// Loads what the themes have in common, from the Share and ACartoon folders. Only the dice and the
// two check bitmaps can make it fail; a missing image costs a message box. A failure there returns
// before the analysis images, the gain flags and the cartoons are loaded.
BOOL CGameTheme::LoadSharedImages()
{
    int sizeFlag = IsSmallLayout(m_nWindowWidth, m_nWindowHeight) ? 0 : 1;
    LoadFaceSheets(sizeFlag, 0);
    LoadThemeImage(&m_pResultTileFace, "Share", "ResultTileFace.png", 0, 0);
    LoadThemeImage(&m_pTileDisAble, "Share", "tilebodyDisAble.png", sizeFlag, 0);

    struct Plain
    {
        HBITMAP* slot;
        const char* path;
        const char* log;
    } plain[] = {{&m_hDice, "Share\\Dice.bmp", "Load Resource Error::Share\\dice.bmp"},
                 {&m_hCheckIn, "Share\\CheckIn.bmp", "Load Resource Error::Share\\CheckIn.bmp"},
                 {&m_hCheckOut, "Share\\CheckOut.bmp", "Load Resource Error::Share\\CheckOut.bmp"}};
    for (const Plain& p : plain)
    {
        char full[MAX_PATH];
        // These three names carry no size letter, so the path is built with FormatThemeFile and
        // not through LoadThemeBitmap. The test for an empty slot is therefore repeated here, to
        // keep a second call from losing the first handle.
        if (!*p.slot && FormatThemeFile(full, sizeof(full), p.path))
            *p.slot = LoadBitmapPath(full);
        if (!*p.slot)
        {
            g_Log.Log("%s", p.log);
            return FALSE;
        }
    }
    // The CBitmap wraps the same handle as m_hCheckIn. Detach lets go of an earlier handle without
    // deleting it and has to come first, because Attach expects an empty object. When the wrapper
    // already holds this handle nothing is done.
    if (m_bmpCheckIn.GetSafeHandle() != m_hCheckIn)
    {
        m_bmpCheckIn.Detach();
        m_bmpCheckIn.Attach(m_hCheckIn);
    }
    if (m_bmpCheckOut.GetSafeHandle() != m_hCheckOut)
    {
        m_bmpCheckOut.Detach();
        m_bmpCheckOut.Attach(m_hCheckOut);
    }

    LoadThemeImage(&m_pPlayerAnalysis, "Share", "PlayerAnalysis.png", 0, 0);
    LoadThemeImage(&m_pNumberAnalysis, "Share", "NumberAnalysis.png", 0, 0);
    LoadThemeImage(&m_pGDIGainFlag, "Share", "gaintilemarkm.png", sizeFlag, 0);
    LoadThemeImage(&m_pGDIGainFlagSmall, "Share", "gaintilemarkl.png", sizeFlag, 0);

    char name[32];
    for (int n = 0; n < 10; ++n)
    {
        snprintf(name, sizeof(name), "cartoon%d.png", n);
        LoadThemeImage(&m_pCartoon[n], "ACartoon", name, 0, 0);
        // Numbers 3, 5, 6 and 7 get no end cartoon. Their slots stay empty, and GetWinCartoon
        // shows the ordinary cartoon of that number instead.
        if (n == 3 || n == 5 || n == 6 || n == 7)
            continue;
        snprintf(name, sizeof(name), "endcartoon%d.png", n);
        LoadThemeImage(&m_pEndCartoon[n], "ACartoon", name, 0, 0);
    }
    return TRUE;
}

// Fills the slots from the theme folder and stops at the first bitmap that fails, keeping what is
// loaded so far; a repeated call skips filled slots and goes on from there. A missing image does
// not stop it, because LoadThemeImage still returns an object. Pictures passed sz come in both
// size classes, those passed 0 only with the letter 'L'.
BOOL CGameTheme::LoadMainImages()
{
    const char* t = m_szThemeName;
    const int sz = IsSmallLayout(m_nWindowWidth, m_nWindowHeight) ? 0 : 1;
    char name[64], line[128];

    // A bitmap of the theme folder; logs line and fails when it does not load.
    auto bmp = [&](HBITMAP* slot, const char* file, int size, const char* log) -> BOOL
    {
        if (LoadThemeBitmap(slot, t, file, size, 0))
            return TRUE;
        g_Log.Log("%s", log);
        return FALSE;
    };
    // An image of the theme folder; a missing file costs a message box only.
    auto png = [&](Gdiplus::Bitmap** slot, const char* file, int size, const char* log) -> BOOL
    {
        if (LoadThemeImage(slot, t, file, size, 0))
            return TRUE;
        g_Log.Log("%s", log);
        return FALSE;
    };
    // Returns the shared buffer line, so the text lasts only until the next call or the next write
    // to line. Pass it straight on to bmp or png and do not keep the pointer.
    auto named = [&](const char* prefix, const char* file) -> const char*
    {
        snprintf(line, sizeof(line), "%s%s", prefix, file);
        return line;
    };

    if (!bmp(&m_hNotActivateTitle, "notactivatetitle.bmp", 0,
             "Load Resource Error::notactivatetitle.bmp") ||
        !bmp(&m_hMiniHelp, "minihelp.BMP", 0, "Load Resource Error::minihelp.bmp") ||
        !png(&m_pMiniHelp, "minihelp.png", sz, "Load Resource Error::minihelp.png") ||
        !png(&m_pCartoonDown, "CartoonDown.png", 0, "Load Resource Error::CartoonDown.png") ||
        !png(&m_pBackDivide, "BackDivide.png", 0, "Load Resouce Error::BackDivide.png"))
        return FALSE;
    for (int i = 0; i < 4; ++i)
    {
        snprintf(name, sizeof(name), "ResultText%d.png", i);
        if (!png(&m_pResultText[i], name, sz, named("Load Resouce Error::", name)))
            return FALSE;
    }
    for (int i = 0; i < 3; ++i)
    {
        snprintf(name, sizeof(name), "CtrlButton%d.png", i);
        if (!png(&m_pCtrlButton[i], name, sz, "Load Resouce Error::CtrlButton.png"))
            return FALSE;
    }
    if (!png(&m_pCtrlButBack, "CtrlButBack.png", sz, "Load Resouce Error::CtrlButBack.png"))
        return FALSE;
    for (int i = 0; i < 4; ++i)
    {
        snprintf(name, sizeof(name), "Trend%d.png", i);
        if (!png(&m_pTrend[i], name, sz, "Load Resouce Error::Trend.png"))
            return FALSE;
    }
    for (int i = 0; i < 4; ++i)
    {
        snprintf(name, sizeof(name), "MajongLogo%d.png", i);
        if (!png(&m_pMajongLogo[i], name, 0, "Load Resouce Error::MajongLogo.png"))
            return FALSE;
    }
    struct ImageRow
    {
        Gdiplus::Bitmap** slot;
        const char* file;
        int size;
    } images[] = {{&m_pAutoFlag, "autoflag.png", 0},
                  {&m_pAvatarBack, "AvatarBack.png", 0},
                  {&m_pShowGroup, "showgroup.png", sz},
                  {&m_pCallTip, "calltip.png", sz},
                  {&m_pDiscardShadow, "discardtileshadow.png", sz},
                  {&m_pSecond, "sencond.png", 0},
                  {&m_pMeiHua, "meihua.png", 0},
                  {&m_pTailEnd, "TailEnd.png", 0},
                  {&m_pMeiHuaUp, "meihuaUp.png", 0},
                  {&m_pLeaf, "leaf.png", 0},
                  {&m_pSquare, "Square.png", 0},
                  {&m_pTimerBack, "timerBack.png", sz},
                  {&m_pShowGroup1, "showgroup1.png", sz}};
    for (const ImageRow& row : images)
        if (!png(row.slot, row.file, row.size, named("Load Resouce Error::", row.file)))
            return FALSE;
    if (!png(&m_pSelectMutil, "SelectMutil.png", 0, "Load Resouce Error::SelectMutil.png") ||
        !png(&m_pTimerNumber, "timernumber.png", sz, "Load Resouce Error::timernumber.png") ||
        !bmp(&m_hRoundWind, "RoundWind.bmp", 0, "Load Resouce Error::RoundWind.bmp") ||
        !bmp(&m_hRoundWindBack, "RoundWindBack.bmp", 0, "Load Resouce Error::RoundWindBack.bmp"))
        return FALSE;

    // Main button 0: a device-independent section straight from the file.
    if (!m_hMainButton[0])
    {
        char path[MAX_PATH];
        BYTE* data = NULL;
        UINT size = 0;
        // Letter 0 leaves the size letter out, so the file is plain mainbutton0.bmp.
        if (FormatThemePath(path, sizeof(path), t, 0, "mainbutton0.bmp") &&
            ReadWholeFile(path, &data, &size))
        {
            // The leading :: is needed to reach the Windows function, because inside the class the
            // name means CGameTheme::LoadImage.
            if (CheckBmpFile(data, size))
                m_hMainButton[0] = (HBITMAP)::LoadImage(NULL, path, IMAGE_BITMAP, 0, 0,
                                                        LR_LOADFROMFILE | LR_CREATEDIBSECTION);
            delete[] data;
        }
        if (!m_hMainButton[0])
        {
            g_Log.Log("Load Resouce Error::mainbutton0.bmp");
            return FALSE;
        }
    }
    if (!png(&m_pMainButton0, "mainbutton0.png", 0, "Load Resouce Error::mainbutton0.png"))
        return FALSE;
    for (int n = 1; n <= 15; ++n)
    {
        // Buttons 1 to 3 are images and sit one place lower, so mainbutton1.png goes to
        // m_pMainButton[0]. Buttons 4 to 15 are bitmaps stored under their own number in
        // m_hMainButton, whose entries 1 to 3 are not filled here.
        if (n <= 3)
        {
            snprintf(name, sizeof(name), "mainbutton%d.png", n);
            if (!png(&m_pMainButton[n - 1], name, sz, "Load Resouce Error::mainbutton.png"))
                return FALSE;
        }
        else
        {
            snprintf(name, sizeof(name), "mainbutton%d.bmp", n);
            if (!bmp(&m_hMainButton[n], name, 0, named("Load Resouce Error::", name)))
                return FALSE;
        }
    }
    if (!bmp(&m_hDiscardShadow, "discardtileshadow.bmp", sz,
             "Load Resouce Error::discardtileshadow.bmp"))
        return FALSE;
    for (int i = 0; i < 4; ++i)
    {
        snprintf(name, sizeof(name), "PlayerState%d.bmp", i);
        if (!bmp(&m_hPlayerState[i], name, 0, named("Load Resouce Error::", name)))
            return FALSE;
    }
    if (!bmp(&m_hSkinCtrl, "SkinCtrl.bmp", 0, "Load Resouce SkinCtrl.bmp") ||
        !bmp(&m_hSkinStyleBack, "SkinstyleBack.bmp", 0, "Load Resouce SkinstyleBack.bmp"))
        return FALSE;
    for (int n = 0; n < 4; ++n)
    {
        snprintf(name, sizeof(name), "StyleBack%d.bmp", n);
        if (!bmp(&m_hStyleBack[n], name, 0, named("Load Resouce Error::", name)))
            return FALSE;
        snprintf(name, sizeof(name), "StyleTile%d.bmp", n);
        if (!bmp(&m_hStyleTile[n], name, 0, named("Load Resouce Error::", name)))
            return FALSE;
    }
    if (!bmp(&m_hFlower, "Flower.bmp", 0, "Load Resouce Error::Flower.bmp"))
        return FALSE;
    for (int i = 0; i < 2; ++i)
    {
        // A missing show-group bitmap is only logged.
        snprintf(name, sizeof(name), "showgroup%d.bmp", i);
        if (!LoadThemeBitmap(&m_hShowGroup[i], t, name, sz, 0))
            g_Log.Log("Load Resouce Error::%s", name);
    }
    const char* tips[] = {"ExitTrusttip.bmp", "leaveTip.bmp", "normaltip.bmp"};
    HBITMAP* tipSlots[] = {&m_hExitTrustTip, &m_hLeaveTip, &m_hNormalTip};
    for (int i = 0; i < 3; ++i)
    {
        snprintf(line, sizeof(line), "Load Resource Error::%s\\%s", t, tips[i]);
        char log[128];
        // The copy fits, since snprintf has already cut line to 128 bytes with its terminator and
        // log is just as large.
        strcpy(log, line);
        if (!bmp(tipSlots[i], tips[i], 0, log))
            return FALSE;
    }
    if (!bmp(&m_hTimer[3], "timer3.bmp", sz, "Load Resouce Error::timer3.bmp") ||
        !bmp(&m_hCallTip, "calltip.bmp", 0, "Load Resouce Error::calltip.bmp") ||
        !bmp(&m_hResultWnd, "ResultWnd.bmp", sz, "Load Resource Error:ResultWnd.bmp") ||
        !bmp(&m_hResultBtnStart, "ResultWndBtnStart.bmp", 0,
             "Load Resource Error:ResultWndBtnStart.bmp") ||
        !bmp(&m_hTimerNumber, "timernumber.bmp", 0, "Load Resource Error:timernumber.bmp") ||
        !bmp(&m_hResultDefault, "ResultDefault.bmp", 0, "Load Resource Error:ResultDefault.bmp") ||
        !bmp(&m_hScoreWnd, "ScoreWnd.bmp", 0, "Load Resource Error:ScoreWnd.bmp") ||
        !bmp(&m_hScoreDefault, "ScoreDefault.bmp", 0, "Load Resource Error:ScoreDefault.bmp") ||
        !bmp(&m_hScrollbar, "Scrollbar.bmp", 0, "Load Resource Error:Scrollbar.bmp") ||
        !bmp(&m_hOKBtn, "OKBtn.bmp", 0, "Load Resource Error:OKBtn.bmp") ||
        !bmp(&m_hThemeSoundWnd, "ThemeSoundWnd.bmp", 0, "Load Resource Error:ThemeSoundWnd.bmp"))
        return FALSE;
    for (int i = 0; i < 2; ++i)
    {
        snprintf(name, sizeof(name), "ThemeSoundLine%02d.bmp", i + 1);
        if (!bmp(&m_hThemeSoundLine[i], name, 0, named("Load Resource Error:", name)))
            return FALSE;
    }
    if (!bmp(&m_hThemeSoundSelect, "ThemeSoundSelect.bmp", 0,
             "Load Resource Error:ThemeSoundSelect.bmp"))
        return FALSE;
    for (int i = 0; i < 2; ++i)
    {
        snprintf(name, sizeof(name), "ThemeSoundTip%02d.bmp", i + 1);
        if (!bmp(&m_hThemeSoundTip[i], name, 0, named("Load Resource Error:", name)))
            return FALSE;
    }
    if (!bmp(&m_hChatSwitch, "ChatSwitch.bmp", 0, "Load Resource Error:ChatSwitch.bmp"))
        return FALSE;
    // The ready declaration's option pop-up; a theme without it keeps the plain dialog.
    if (!LoadThemeBitmap(&m_hOptionPopup, t, "OptionPopup.bmp", 0, 0))
        g_Log.Log("Load Resource Error:OptionPopup.bmp");
    {
        BITMAP bm;
        // Only the first tip is measured, and its size is stored as the one for the tips. It must
        // run after the loop that loads them; when GetObject fails, the members keep their earlier
        // values.
        if (GetObject(m_hThemeSoundTip[0], sizeof(bm), &bm))
        {
            m_nThemeSoundTipWidth = bm.bmWidth;
            m_nThemeSoundTipHeight = bm.bmHeight;
        }
    }
    for (int i = 0; i < 7; ++i)
    {
        snprintf(name, sizeof(name), "ThemeSoundBtn%d.bmp", i + 1);
        if (!bmp(&m_hThemeSoundBtn[i], name, 0, named("Load Resource Error:", name)))
            return FALSE;
    }
    for (int i = 0; i < 4; ++i)
    {
        snprintf(name, sizeof(name), "HelpWnd%d.bmp", i);
        if (!bmp(&m_hHelpWnd[i], name, 0, "Load Resource Error:HelpWnd.bmp"))
            return FALSE;
    }
    {
        BITMAP bm;
        // As with the tips, the first help picture gives the size stored for the window, so the
        // four pictures should be of one size.
        if (GetObject(m_hHelpWnd[0], sizeof(bm), &bm))
        {
            m_nHelpWndWidth = bm.bmWidth;
            m_nHelpWndHeight = bm.bmHeight;
        }
    }
    if (!bmp(&m_hHelpWndBtnClose, "HelpWndBtnClose.bmp", 0,
             "Load Resource Error:HelpWndBtnClose.bmp") ||
        !bmp(&m_hMultipleScore, "multiplescore.bmp", 0, "Load Resource Error:multiplescore.bmp"))
        return FALSE;
    for (int i = 0; i < 6; ++i)
    {
        snprintf(name, sizeof(name), "Multiple%d.bmp", i);
        if (!bmp(&m_hMultiple[i], name, 0, named("Load Resource Error:", name)))
            return FALSE;
    }

    // The dialogs' bitmap sets: the window, then its buttons.
    struct DialogSet
    {
        HBITMAP* wnd;
        int wndCount;
        const char* wndName; // with %d when there are several pieces
        const char* wndLogName;
        HBITMAP* btn;
        int btnCount;
        const char* btnName;
        const char* member;
    } sets[] = {{&m_sExchangeBmpInfo.hbmpWnd, 1, "ExchangeWnd.bmp", "ExchangeWnd.bmp",
                 m_sExchangeBmpInfo.hbmpBtn, 3, "ExchangeBtn%d.bmp", "m_sExchangeBmpInfo"},
                {&m_sSetDlgBmpInfo.hbmpWnd, 1, "Config.bmp", "Config.bmp", m_sSetDlgBmpInfo.hbmpBtn,
                 4, "ConfigBtn%d.bmp", "m_sSetDlgBmpInfo"},
                {&m_sAboutDlgBmpInfo.hbmpWnd, 1, "About.bmp", "About.bmp",
                 m_sAboutDlgBmpInfo.hbmpBtn, 2, "AboutBtn%d.bmp", "m_sAboutDlgBmpInfo"},
                {&m_sExitDlgBmpInfo.hbmpWnd, 1, "ExitDlg.bmp", "ExitDlg.bmp",
                 m_sExitDlgBmpInfo.hbmpBtn, 2, "ExitBtn%d.bmp", "m_sExitDlgBmpInfo"},
                {m_sMessageDlgBmpInfo.hbmpWnd, 4, "MessageDlg%d.bmp", "MessageDlg.bmp",
                 m_sMessageDlgBmpInfo.hbmpBtn, 5, "MessageBtn%d.bmp", "m_sMessageDlgBmpInfo"},
                {&m_sAvatarBmpInfo.hbmpWnd, 1, "AvatarWnd.bmp", "AvatarWnd.bmp",
                 m_sAvatarBmpInfo.hbmpBtn, 3, "AvatarBtn%d.bmp", "m_sAvatarBmpInfo"}};
    for (const DialogSet& s : sets)
    {
        for (int i = 0; i < s.wndCount; ++i)
        {
            // Names without %d simply ignore the extra argument, which lets single windows and the
            // four message pieces share this loop. For a count of 1, wnd is the address of one
            // handle used as an array of one.
            snprintf(name, sizeof(name), s.wndName, i);
            if (!bmp(&s.wnd[i], name, 0, named("Load Resource Error:", s.wndLogName)))
                return FALSE;
        }
        for (int i = 0; i < s.btnCount; ++i)
        {
            snprintf(name, sizeof(name), s.btnName, i);
            char log[128];
            snprintf(log, sizeof(log), "%s.hbmpBtn[ i ]", s.member);
            if (!bmp(&s.btn[i], name, 0, log))
                return FALSE;
        }
    }
    return TRUE;
}

// Deletes the pictures that depend on the size class and empties their slots, because the loaders
// skip a filled slot. Call it before LoadTileSet when the class changes, and do not use handles or
// image pointers fetched earlier. A bitmap still selected into a device context cannot be deleted
// by DeleteObject, so select it out first.
void CGameTheme::ReleaseSizeImages()
{
    for (int i = 0; i < THEME_TILE_VIEWS; ++i)
    {
        if (IsSharedBodySlot(i))
        {
            // Borrowed handle: it is cleared without DeleteObject, since the owning slot deletes
            // it in this same loop.
            m_hTileBody[i] = NULL;
            continue;
        }
        if (m_hTileBody[i])
            DeleteObject(m_hTileBody[i]);
        m_hTileBody[i] = NULL;
    }
    HBITMAP* bitmaps[] = {&m_hGainMarkL,     &m_hGainMarkM,     &m_hMiniHelp,
                          &m_hTimer[0],      &m_hTimer[1],      &m_hTimer[2],
                          &m_hTimer[3],      &m_hResultWnd,     &m_hCallTip,
                          &m_hDiscardShadow, &m_hMainButton[1], &m_hMainButton[2],
                          &m_hMainButton[3], &m_hShowGroup[0],  &m_hShowGroup[1]};
    for (HBITMAP* h : bitmaps)
    {
        if (*h)
            DeleteObject(*h);
        *h = NULL;
    }
    // Has to come before the loop over the face sheets. These three point at the sheets of views
    // 4, 5 and 6, and the loop would otherwise delete those a second time.
    m_pTileFace[16] = m_pTileFace[17] = m_pTileFace[18] = NULL;
    Gdiplus::Bitmap** images[] = {
        &m_pMiniHelp,      &m_pCartoonDown,      &m_pTrend[0],      &m_pTrend[1],
        &m_pTrend[2],      &m_pTrend[3],         &m_pTimerBack,     &m_pShowGroup1,
        &m_pGDIGainFlag,   &m_pGDIGainFlagSmall, &m_pCtrlButton[0], &m_pCtrlButton[1],
        &m_pCtrlButton[2], &m_pDiscardShadow,    &m_pTileDisAble,   &m_pShowGroup,
        &m_pMainButton[0], &m_pMainButton[1],    &m_pMainButton[2], &m_pAvatarBack,
        // Loaded by size class too: kept, the control buttons stood apart by the other class's
        // back, and the clock's digits, the result's words and the hint's panel kept the other
        // class's size.
        &m_pCtrlButBack,   &m_pTimerNumber,      &m_pResultText[0], &m_pResultText[1],
        &m_pResultText[2], &m_pResultText[3],    &m_pCallTip};
    for (Gdiplus::Bitmap** p : images)
    {
        // ForgetImageParts gets the pointer while the image still exists, so it must stay ahead of
        // the delete. The face sheets below and ReloadCartoon keep the same order.
        ForgetImageParts(*p);
        delete *p;
        *p = NULL;
    }
    for (int i = 0; i < THEME_TILE_VIEWS; ++i)
    {
        ForgetImageParts(m_pTileFace[i]);
        delete m_pTileFace[i];
        m_pTileFace[i] = NULL;
    }
}

// Loads the pictures for the size class given by sizeFlag and mode, not by the window. It does not
// release anything itself: slots still filled keep their old picture, so ReleaseSizeImages comes
// first. The first failure returns FALSE with the earlier slots filled. Calls with 0, 0 are for
// pictures that have the 'L' file alone, such as CartoonDown.png.
BOOL CGameTheme::LoadTileSet(int sizeFlag, int mode)
{
    if (!LoadTileSetBodies(TileSetNumber(), sizeFlag, mode))
        return FALSE;
    LoadFaceSheets(sizeFlag, mode);
    const char* t = m_szThemeName;
    char name[64];
    // A failure logs the line the start-up load writes for that file.
    auto png = [&](Gdiplus::Bitmap** slot, const char* folder, const char* file, int size,
                   int m, const char* log = NULL) -> BOOL
    {
        if (LoadThemeImage(slot, folder, file, size, m))
            return TRUE;
        if (log)
            g_Log.Log("%s", log);
        else
            g_Log.Log("Load Resouce Error::%s", file);
        return FALSE;
    };
    // Takes no folder, unlike png, because the bitmaps loaded through it come from the theme
    // folder, while png also serves the Share folder.
    auto bmp = [&](HBITMAP* slot, const char* file, int size, int m,
                   const char* log = NULL) -> BOOL
    {
        if (LoadThemeBitmap(slot, t, file, size, m))
            return TRUE;
        if (log)
            g_Log.Log("%s", log);
        else
            g_Log.Log("Load Resouce Error::%s", file);
        return FALSE;
    };
    if (!LoadThemeImage(&m_pTileDisAble, "Share", "tilebodyDisAble.png", sizeFlag, mode))
    {
        g_Log.Log("Load Resouce Error::tilebodyDisAble.png %d  %d", sizeFlag, 0);
        return FALSE;
    }
    if (!png(&m_pGDIGainFlag, "Share", "gaintilemarkm.png", sizeFlag, mode) ||
        !png(&m_pGDIGainFlagSmall, "Share", "gaintilemarkl.png", sizeFlag, mode))
        return FALSE;
    char folder[32];
    snprintf(folder, sizeof(folder), "tile%d", TileSetNumber());
    // LoadTileSetBodies loads the marks only when both are missing. This covers the case where one
    // was already there and the other was not.
    if ((!m_hGainMarkL &&
         !LoadThemeBitmap(&m_hGainMarkL, folder, "gaintilemarkl.bmp", sizeFlag, mode)) ||
        (!m_hGainMarkM &&
         !LoadThemeBitmap(&m_hGainMarkM, folder, "gaintilemarkm.bmp", sizeFlag, mode)))
    {
        g_Log.Log("Load Resouce Error::%s\\gaintilemark.bmp", folder);
        return FALSE;
    }
    if (!bmp(&m_hMiniHelp, "minihelp.BMP", 0, 0, "Load Resource Error::minihelp.bmp") ||
        !png(&m_pMiniHelp, t, "minihelp.png", sizeFlag, mode,
             "Load Resource Error::minihelp.png") ||
        !png(&m_pCartoonDown, t, "CartoonDown.png", 0, 0, "Load Resource Error::CartoonDown.png"))
        return FALSE;
    for (int i = 0; i < 4; ++i)
    {
        snprintf(name, sizeof(name), "Trend%d.png", i);
        if (!png(&m_pTrend[i], t, name, sizeFlag, mode, "Load Resouce Error::Trend.png"))
            return FALSE;
    }
    if (!png(&m_pTimerBack, t, "timerBack.png", sizeFlag, mode) ||
        !png(&m_pShowGroup1, t, "showgroup1.png", sizeFlag, mode) ||
        !png(&m_pAvatarBack, t, "AvatarBack.png", 0, 0))
        return FALSE;
    for (int i = 0; i < 3; ++i)
    {
        snprintf(name, sizeof(name), "CtrlButton%d.png", i);
        if (!png(&m_pCtrlButton[i], t, name, sizeFlag, mode, "Load Resouce Error::CtrlButton.png"))
            return FALSE;
    }
    if (!png(&m_pCtrlButBack, t, "CtrlButBack.png", sizeFlag, mode) ||
        !png(&m_pTimerNumber, t, "timernumber.png", sizeFlag, mode))
        return FALSE;
    for (int i = 0; i < 4; ++i)
    {
        snprintf(name, sizeof(name), "ResultText%d.png", i);
        if (!png(&m_pResultText[i], t, name, sizeFlag, mode))
            return FALSE;
    }
    if (!bmp(&m_hResultWnd, "ResultWnd.bmp", sizeFlag, mode, "Load Resource Error:ResultWnd.bmp") ||
        !bmp(&m_hCallTip, "calltip.bmp", 0, 0) ||
        !png(&m_pCallTip, t, "calltip.png", sizeFlag, mode) ||
        !png(&m_pDiscardShadow, t, "discardtileshadow.png", sizeFlag, mode))
        return FALSE;
    for (int n = 1; n <= 15; ++n)
    {
        // The same numbering as in LoadMainImages: images 1 to 3 go one place lower, bitmaps 4 to
        // 15 under their own number. ReleaseSizeImages does not clear those twelve bitmaps, so
        // they are read here only if they were not loaded before.
        if (n <= 3)
        {
            snprintf(name, sizeof(name), "mainbutton%d.png", n);
            if (!png(&m_pMainButton[n - 1], t, name, sizeFlag, mode,
                     "Load Resouce Error::mainbutton.png"))
                return FALSE;
        }
        else
        {
            snprintf(name, sizeof(name), "mainbutton%d.bmp", n);
            if (!bmp(&m_hMainButton[n], name, sizeFlag, mode))
                return FALSE;
        }
    }
    if (!png(&m_pShowGroup, t, "showgroup.png", sizeFlag, mode) ||
        !bmp(&m_hTimer[3], "timer3.bmp", sizeFlag, mode))
        return FALSE;
    for (int i = 0; i < 2; ++i)
    {
        snprintf(name, sizeof(name), "showgroup%d.bmp", i);
        // As at start-up, a missing show-group bitmap is logged and the load goes on.
        if (!LoadThemeBitmap(&m_hShowGroup[i], t, name, sizeFlag, mode))
            g_Log.Log("Load Resouce Error::%s", name);
    }
    return TRUE;
}

// Returns the cartoon for 0 to 9 and loads it on first use; other numbers give NULL. The theme
// keeps ownership, so callers must not delete the image. A missing file leaves an empty image in
// the slot, which is then returned without another try until ReloadCartoon clears it.
Gdiplus::Bitmap* CGameTheme::GetCartoon(int n)
{
    if (n < 0 || n >= 10)
        return NULL;
    if (!m_pCartoon[n])
    {
        char name[32];
        snprintf(name, sizeof(name), "cartoon%d.png", n);
        m_pCartoon[n] = LoadImage("ACartoon", name, 0, 0);
        if (!m_pCartoon[n])
            g_Log.Log("Load Resouce Error::cartoon.png %d    %d", 0, n);
    }
    return m_pCartoon[n];
}

// Falls back to the ordinary cartoon only when the slot is empty, as for 3, 5, 6 and 7. An end
// cartoon whose file was missing holds an empty image, so it is returned as it is and there is no
// fallback.
Gdiplus::Bitmap* CGameTheme::GetWinCartoon(int n)
{
    if (n < 0 || n >= 10)
        return NULL;
    return m_pEndCartoon[n] ? m_pEndCartoon[n] : GetCartoon(n);
}

// Throws the cached image away and reads the file again at once. Pointers from an earlier
// GetCartoon(n) are dead afterwards, and so are those from GetWinCartoon(n) where it fell back;
// the end cartoon itself is not touched.
void CGameTheme::ReloadCartoon(int n)
{
    if (n < 0 || n >= 10)
        return;
    ForgetImageParts(m_pCartoon[n]);
    delete m_pCartoon[n];
    // The slot must be empty before the next call, because GetCartoon loads only into an empty one
    // and would otherwise return the deleted image.
    m_pCartoon[n] = NULL;
    GetCartoon(n);
}
