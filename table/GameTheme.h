// CGameTheme: everything the table is drawn with.
//
// One object, a member of the application object, read directly as plain data by the table,
// the table windows and the frame. It holds the machine probe and the low-end switch derived
// from it, the chosen theme's name, the frame size the images and the layout were made for,
// two memory device contexts, four fonts, every bitmap and image of the table and of the
// game's windows, the tile image sets with their size tables, the layout records of every table
// element and the theme's animation timings.
//
// Life: constructed empty; LoadTheme fills it at start-up in this order: machine probe, device
// contexts, theme choice (".\PEXA.ini"), images, layout file ("default.thm"), layout
// calculation, animation timings and fonts (the theme's own ".thm"). SetTheme swaps the images
// of another theme folder at run time and ReLayout recomputes the layout for a new frame size.
// ReleaseImages and FreeAnimImages empty it at exit; the destructor runs FreeAll.
//
// A loader fills a member only while it is still null, so a group of loads can run again after
// a partial failure and loads only what is missing. Every clean-up step tests each member and
// sets it to null after freeing it, so it is safe to run twice.
//
// Threads: filled and changed on the GUI thread only. The animation thread reads images, sizes
// and layout records and draws through m_hMemDC; any other user of m_hMemDC holds the animation
// table lock, and a caller that replaces images while the animation thread may draw (the skin
// chooser around SetTheme) holds that lock around the call. The theme takes no lock itself.
//
// Image members (Gdiplus::Bitmap*) are GDI+ bitmaps; the theme starts GDI+ for itself before
// its first image load and shuts its own start-up down in the destructor.
#pragma once

#include <windows.h>

#include <vector>

#include "afx.h"
#include "afxwin.h"
#include "core/image/HMAnimImage.h"

namespace Gdiplus
{
class Bitmap;
}

class CTableView;
struct AppSettings;

// One frame of an animated PNG: the frame's own picture (its fcTL size, not the canvas), and
// how long it shows in milliseconds.
struct APNGFrame
{
    Gdiplus::Bitmap* image;
    int width;
    int height;
    int delay;
};

// The machine probe (80 bytes).
struct MachineInfo
{
    UINT32 m_nMemoryKB; // physical memory in KB
    UINT32 m_nCpuMHz;
    UINT32 m_nOsMajor;
    UINT32 m_nOsMinor;
    char m_szOsName[64];
};
static_assert(sizeof(MachineInfo) == 80, "machine record layout");

struct TileSize
{
    int cx;   // cell width: half the body bitmap's width
    int cy;   // cell height: the body bitmap's height
    int edge; // visible edge of a tile in that view; the step of a side player's hand
};

struct FaceCell
{
    int cx;
    int cy;
};

// Animation kinds of m_nCartoonConfig, in the order of [CartoonConfig].
enum CartoonKind
{
    CARTOON_UP = 0,
    CARTOON_MOVE,
    CARTOON_DISCARD,
    CARTOON_SORT,
    CARTOON_DRAWTILE,
    CARTOON_HUNTILE,
    CARTOON_SHOWTILE,
    CARTOON_DICE,
    CARTOON_SHUFFLE,
    CARTOON_PUSHTILE,
    CARTOON_CALL,
    CARTOON_WIN,
    CARTOON_AWARD,
    CARTOON_LIGHTBALL,
    CARTOON_KIND_COUNT
};

struct CartoonTiming
{
    int nInterval; // milliseconds per frame
    int nLoop;     // frame count
};

// Bitmap sets of the game's dialogs: the window bitmap(s), then the buttons.
struct ExchangeBmpInfo
{
    HBITMAP hbmpWnd;
    HBITMAP hbmpBtn[3];
};
struct SetDlgBmpInfo
{
    HBITMAP hbmpWnd;
    HBITMAP hbmpBtn[4];
};
struct TwoButtonBmpInfo // the about and exit dialogs
{
    HBITMAP hbmpWnd;
    HBITMAP hbmpBtn[2];
};
struct MessageDlgBmpInfo
{
    HBITMAP hbmpWnd[4];
    HBITMAP hbmpBtn[5];
};
struct AvatarBmpInfo
{
    HBITMAP hbmpWnd;
    HBITMAP hbmpBtn[3];
};

// A window rectangle and three button points of the layout file.
struct WndPosInfo
{
    RECT rcWnd;
    POINT ptBtn[3];
};

// Layout of the sound-theme window ([lThemeSoundWnd]).
struct ThemeSoundLayout
{
    POINT m_ptWnd;
    POINT m_ptTip[4];
    RECT m_rcInnerWnd;
    RECT m_rcTipWnd;
    RECT m_rcSelect;
    RECT m_rcScrollBar;
    POINT m_ptBtn[7];
};

// Layout of the score window ([lScoreWnd]).
struct ScoreLayout
{
    RECT m_rcWnd;
    POINT m_ptTile;
    POINT m_ptList;
    int m_nRowHeigt;
    int m_cnFirstColWidth;
    int m_nColWidth;
    int m_cnMaxRow;
    int m_cnMaxCol;
    RECT m_rcScrollBar;
    RECT m_rcOkBtn;
    POINT m_ptDefault;
};

// Layout of the help window ([lHelpWnd]).
struct HelpLayout
{
    POINT m_ptWnd;
    RECT m_rcHelp;
    POINT m_ptBtnClose;
    POINT m_ptBtnView;
};

// Anchors inside the multiple-score window, computed by CalcLayout.
struct MultipleScoreLayout
{
    RECT m_rcWnd;     // the window in frame client pixels
    RECT m_rcBtn[5];  // the five choice buttons, window pixels
    RECT m_rcCountdown;  // {32, 126, 45, 149}: the tens digit at its left, the units at its right
    POINT m_ptText;      // (158, 114)
    RECT m_rcMarkOffset; // the marker's offset from a button: x + left, y - height + 2
};

// Tile view indexes (see CMahjongClientTile): 0-3 standing, 4-7 lying face up, 8-11 lying face
// down, 12-15 wall, 16-19 discard, 20-21 marked-wall bodies.
const int THEME_TILE_VIEWS = 22;
const int THEME_SHOWGROUP_POINTS = 15;

// Frames in cartoon strip n (0-9), side by side at equal widths; 0 for another n.
int CartoonFrameCount(int n);

class CGameTheme
{
public:
    CGameTheme();
    virtual ~CGameTheme();

    // ---- theme object and theme choice ------------------------------------------------
    // The start-up load; FALSE after the one log line of the failing step.
    BOOL LoadTheme(CTableView* view, int width, int height);
    // Fills the machine record and m_bWin9x; FALSE only when info is null or the version
    // query fails.
    BOOL ProbeMachine(MachineInfo* info);
    // Switches to another theme folder at run time. On failure the previous theme folder,
    // images and the settings' SkinBack/SkinTile are restored and FALSE is returned.
    BOOL SetTheme(const char* name);
    void ReleaseImages();
    void FreeAll();
    void FreeAnimImages();
    // Positions of count claim-choice buttons (count is clamped to 0..15), written into
    // m_ptShowGroup and returned.
    POINT* GetButtonPositions(int count);
    // Frees m_hGamePane and loads the nine panes again.
    BOOL ReloadGamePanes(int unused);
    // Offered, not called by the table client.
    void Nothing(int) {}
    BOOL AlwaysTrue() { return TRUE; }

    // ---- layout files ------------------------------------------------------------------
    BOOL LoadLayout();
    void CalcLayout(int width, int height);
    void LoadCartoonConfig();
    BOOL LoadFont();
    BOOL ReLayout(int width, int height);
    // The image size class: TRUE for the small class ("L" files).
    static BOOL IsSmallLayout(int width, int height);
    // The layout size class (20 pixels lower in height): TRUE for the small constants.
    static BOOL IsSmallLayoutCalc(int width, int height);
    // 0 for width <= 800, 1 below 1280, 2 from 1280 up.
    static int GetWidthClass(int width);
    void OffsetSeat(int seat, int dx, int dy);
    static void OffsetRect(RECT* rc, int dx, int dy);
    static void OffsetPoint(POINT* pt, int dx, int dy);
    void OffsetLayout(int oldWidth, int oldHeight, int newWidth, int newHeight);
    // The timing of one animation kind ({0, 0} for a kind out of range).
    CartoonTiming GetCartoonTiming(int kind) const;

    // ---- resource loading --------------------------------------------------------------
    HBITMAP LoadBitmapFile(const char* folder, const char* name, int sizeFlag, int mode);
    Gdiplus::Bitmap* LoadImage(const char* folder, const char* name, int sizeFlag, int mode);
    BOOL LoadAnimImage(CHMAnimImage* animation, const char* folder, const char* name, int sizeFlag);
    HBITMAP LoadBitmapPath(const char* path);
    BOOL LoadGamePanes();
    BOOL LoadTileBodies(int tileSet);
    BOOL LoadSharedImages();
    BOOL LoadAwardAnims();
    BOOL LoadMainImages();
    void ReleaseSizeImages();
    BOOL LoadTileSet(int sizeFlag, int mode);
    Gdiplus::Bitmap* GetCartoon(int n);
    // The win's own picture for cartoon n (the end cartoons: 0, 1, 2, 4, 8 and 9), else the
    // cartoon itself: a win on a discard shares number 2 with the pong, number 1 with the chow.
    Gdiplus::Bitmap* GetWinCartoon(int n);
    void ReloadCartoon(int n);
    // Reads every frame of an animated PNG into frames (its old images deleted first). FALSE
    // for a file that is not a PNG, has no animation control chunk, fewer than 2 frames, or
    // does not decode to as many frames as it announces. Nothing in the table calls it.
    BOOL LoadAPNG(const char* path, std::vector<APNGFrame>& frames);
    static void FreeAPNGFrames(std::vector<APNGFrame>& frames);
    // Recomputes m_sTileSize and m_sFaceCell from the loaded bodies and faces.
    void RecalcTileSizes();
    // The edge depths of every tile view for the layout class of that frame size.
    void SetTileEdges(int width, int height);

    // ---- values the windows and the frame read, named as they use them ------------------
    // The caption strip's height.
    int GetCaptionHeight() const { return m_rcCaption.bottom - m_rcCaption.top; }
    // The chat control's place: the bottom bar.
    const RECT& GetChatRect() const { return m_rcBottomBar; }
    // Per view position: the discard area, the portrait, the balloon's anchor (show point) and
    // its tail point, and the place of the avatar menu (the strip beside the portrait).
    const RECT& GetDiscardRect(int view) const { return m_rcDiscard[view & 3]; }
    const RECT& GetPortraitRect(int view) const { return m_rcAvatar[view & 3]; }
    POINT GetBalloonPoint(int view) const { return m_ptShowTail[view & 3][0]; }
    POINT GetBalloonTail(int view) const { return m_ptShowTail[view & 3][1]; }
    const RECT& GetAvatarMenuRect(int view) const { return m_rcSeatStrip[view & 3]; }
    // The claim cartoon of kind 1 (chow), 2 (pong) or 3 (kong) and the seat effects 4-10 of a
    // view position.
    POINT GetCartoonPoint(int view, int kind) const
    {
        return m_ptCartoon[view & 3][(kind >= 0 && kind <= 10) ? kind : 0];
    }
    // The help window's rectangle: its point and the first background's size.
    RECT GetHelpWndRect() const
    {
        RECT rc = {m_sHelp.m_ptWnd.x, m_sHelp.m_ptWnd.y, m_sHelp.m_ptWnd.x + m_nHelpWndWidth,
                   m_sHelp.m_ptWnd.y + m_nHelpWndHeight};
        return rc;
    }

    // ---- drawing helpers ---------------------------------------------------------------
    BOOL BltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, DWORD rop);
    BOOL TransparentBltBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy,
                              COLORREF key);
    BOOL DrawAnimFrame(HDC hdc, CHMAnimImage* anim, CHMAnimImage* alpha, int frame, int x, int y);
    BOOL SetWindowRgnFromBitmap(HWND window, HBITMAP bitmap, int corner, COLORREF colour);
    BOOL AlphaBltBitmap(HDC hdc, int x, int y, int w, int h, HDC source, int, int, BYTE alpha,
                        BOOL masked);

    // ---- machine and mode --------------------------------------------------------------
    MachineInfo m_sMachineInfo;
    BOOL m_bFullEffect;
    BOOL m_bWin9x;
    int m_nReserved1; // zero; read by the client game
    int m_nReserved2;
    char m_szThemeName[32];
    int m_nWindowWidth;
    int m_nWindowHeight;

    // ---- device contexts and fonts -----------------------------------------------------
    HDC m_hMemDC;
    HDC m_hBufDC;
    HBITMAP m_hBufBitmap;
    HBITMAP m_hBufOldBitmap;
    HFONT m_hFont;
    HFONT m_hFontBold;
    HFONT m_hFontBigBold;
    HFONT m_hFontSmall;
    CTableView* m_pTableView;

    // ---- tile image sets ---------------------------------------------------------------
    HBITMAP m_hTileBody[THEME_TILE_VIEWS];
    FaceCell m_sFaceCell[THEME_TILE_VIEWS];
    TileSize m_sTileSize[THEME_TILE_VIEWS];
    TileSize m_sTileSizeOld[THEME_TILE_VIEWS];
    int m_nFaceOffsetY;
    HBITMAP m_hGainMarkL;
    HBITMAP m_hGainMarkM;
    Gdiplus::Bitmap* m_pTileFace[THEME_TILE_VIEWS];
    Gdiplus::Bitmap* m_pTileDisAble;
    Gdiplus::Bitmap* m_pGDIGainFlag;
    Gdiplus::Bitmap* m_pGDIGainFlagSmall;
    Gdiplus::Bitmap* m_pResultTileFace;
    HBITMAP m_hResultTileBody;

    // ---- table images ------------------------------------------------------------------
    HBITMAP m_hGamePane[9];
    HBITMAP m_hNotActivateTitle;
    HBITMAP m_hMiniHelp;
    HBITMAP m_hRoundWind;
    HBITMAP m_hRoundWindBack;
    HBITMAP m_hMainButton[16]; // slot 0 and 4-15; 1-3 stay null
    HBITMAP m_hDiscardShadow;
    HBITMAP m_hPlayerState[4];
    HBITMAP m_hSkinCtrl;
    HBITMAP m_hSkinStyleBack;
    HBITMAP m_hStyleBack[4];
    HBITMAP m_hStyleTile[4];
    HBITMAP m_hFlower;
    HBITMAP m_hShowGroup[2];
    HBITMAP m_hExitTrustTip;
    HBITMAP m_hLeaveTip;
    HBITMAP m_hNormalTip;
    HBITMAP m_hTimer[4]; // slot 3 only
    HBITMAP m_hCallTip;
    HBITMAP m_hDice;
    HBITMAP m_hCheckIn;
    HBITMAP m_hCheckOut;
    CBitmap m_bmpCheckIn; // attached to m_hCheckIn
    CBitmap m_bmpCheckOut;

    Gdiplus::Bitmap* m_pMiniHelp;
    Gdiplus::Bitmap* m_pCartoonDown;
    Gdiplus::Bitmap* m_pBackDivide;
    Gdiplus::Bitmap* m_pResultText[4];
    Gdiplus::Bitmap* m_pCtrlButton[3];
    Gdiplus::Bitmap* m_pCtrlButBack;
    Gdiplus::Bitmap* m_pTrend[4];
    Gdiplus::Bitmap* m_pMajongLogo[4];
    Gdiplus::Bitmap* m_pAutoFlag;
    Gdiplus::Bitmap* m_pAvatarBack;
    Gdiplus::Bitmap* m_pShowGroup;
    Gdiplus::Bitmap* m_pCallTip;
    Gdiplus::Bitmap* m_pDiscardShadow;
    Gdiplus::Bitmap* m_pSecond;
    Gdiplus::Bitmap* m_pMeiHua;
    Gdiplus::Bitmap* m_pTailEnd;
    Gdiplus::Bitmap* m_pMeiHuaUp;
    Gdiplus::Bitmap* m_pLeaf;
    Gdiplus::Bitmap* m_pSquare;
    Gdiplus::Bitmap* m_pTimerBack;
    Gdiplus::Bitmap* m_pShowGroup1;
    Gdiplus::Bitmap* m_pSelectMutil;
    Gdiplus::Bitmap* m_pTimerNumber;
    Gdiplus::Bitmap* m_pMainButton0;
    Gdiplus::Bitmap* m_pMainButton[3]; // buttons 1-3
    Gdiplus::Bitmap* m_pPlayerAnalysis;
    Gdiplus::Bitmap* m_pNumberAnalysis;
    Gdiplus::Bitmap* m_pCartoon[10];
    Gdiplus::Bitmap* m_pEndCartoon[10]; // 3, 5, 6 and 7 stay null
    CHMAnimImage m_AwardAnim[3];
    CHMAnimImage m_AwardAnimA[3]; // alpha maps of the award animations

    // ---- window and dialog images ------------------------------------------------------
    HBITMAP m_hResultWnd;
    HBITMAP m_hResultBtnStart;
    HBITMAP m_hTimerNumber;
    HBITMAP m_hResultDefault;
    HBITMAP m_hScoreWnd;
    HBITMAP m_hScoreDefault;
    HBITMAP m_hScrollbar;
    HBITMAP m_hOKBtn;
    HBITMAP m_hThemeSoundWnd;
    HBITMAP m_hThemeSoundLine[2];
    HBITMAP m_hThemeSoundSelect;
    HBITMAP m_hThemeSoundTip[2];
    int m_nThemeSoundTipWidth;
    int m_nThemeSoundTipHeight;
    HBITMAP m_hThemeSoundBtn[7];
    HBITMAP m_hChatSwitch;
    HBITMAP m_hOptionPopup; // the option pop-up's picture (optional)
    HBITMAP m_hHelpWnd[4];
    int m_nHelpWndWidth;
    int m_nHelpWndHeight;
    HBITMAP m_hHelpWndBtnClose;
    HBITMAP m_hMultipleScore;
    HBITMAP m_hMultiple[6];
    ExchangeBmpInfo m_sExchangeBmpInfo;
    SetDlgBmpInfo m_sSetDlgBmpInfo;
    TwoButtonBmpInfo m_sAboutDlgBmpInfo;
    TwoButtonBmpInfo m_sExitDlgBmpInfo;
    MessageDlgBmpInfo m_sMessageDlgBmpInfo;
    AvatarBmpInfo m_sAvatarBmpInfo;

    // ---- layout read from default.thm --------------------------------------------------
    RECT m_rcGamePane[9]; // 8 read
    RECT m_rcCaption;
    RECT m_rcMagicBar;
    RECT m_rcAvatar[4];       // re-centred by CalcLayout
    // Where the bottom portrait stood, centred over the local hand, when the show-group points
    // and the sound window's point were last placed: the file's portrait after a read, else
    // the last layout's. Those points follow the centred place, not the portrait's own (which
    // stands beside the hand row), so each layout moves them by the centred place's move.
    POINT m_ptShowGroupAnchor;
    POINT m_ptShowTail[4][2]; // show point, tail point
    RECT m_rcFlower[4];
    RECT m_rcDiscardTileShadow[4]; // replaced by CalcLayout
    RECT m_rcState[4];             // replaced by CalcLayout
    POINT m_ptShowGroup[THEME_SHOWGROUP_POINTS];
    POINT m_ptShowGroupFirstTile[2];
    RECT m_rcShowGroupIcon;
    // timer
    RECT m_rcOrb;
    RECT m_rcArrow[4];
    RECT m_rcNumber;
    RECT m_rcSandglass;
    // claim tip
    RECT m_rcFirstTip;
    int m_nFirstTipLeft;     // m_rcFirstTip's left
    int m_nFirstTipRightGap; // call-tip half width minus m_rcFirstTip's right
    POINT m_ptFansInfo;
    POINT m_ptLeftTileInfo;
    int m_nCallTipHalfWidth;
    int m_nCallTipHalfHeight;
    // result window
    POINT m_ptResultWnd;
    int m_nResultWndWidth;
    int m_nResultWndHeight;
    RECT m_rcAdvert;
    POINT m_ptHandTile;
    POINT m_ptWinTile;
    RECT m_rcWinMode;
    // other windows
    ThemeSoundLayout m_sThemeSound;
    ScoreLayout m_sScore;
    HelpLayout m_sHelp;
    POINT m_ptCallSetupWnd;
    WndPosInfo m_sExchangePosInfo;
    WndPosInfo m_sAvatarPosInfo;

    // ---- layout computed by CalcLayout -------------------------------------------------
    RECT m_rcBottomBar;
    RECT m_rcMiniHelp;
    RECT m_rcPaneText; // {x, y, 52, line height 22}
    RECT m_rcMainButton[16];
    RECT m_rcSeatStrip[4];
    RECT m_rcWall[4];
    POINT m_ptHand[4];
    POINT m_ptMeld[4];
    RECT m_rcDiscard[4];
    RECT m_rcFlowerArea[4];
    RECT m_rcPlayerState[4];
    POINT m_ptCartoon[4][11];
    RECT m_rcTableCentre;
    RECT m_rcTimerBack;
    RECT m_rcTimerDigits;
    RECT m_rcRoundWind;
    RECT m_rcRoundWindMark[4];
    MultipleScoreLayout m_sMultipleScore;
    int m_nResultBmpWidth;
    int m_nResultBmpHeight;
    int m_nResultOffset[5];

    // ---- animation timings -------------------------------------------------------------
    CartoonTiming m_nCartoonConfig[CARTOON_KIND_COUNT];

private:
    CGameTheme(const CGameTheme&);
    CGameTheme& operator=(const CGameTheme&);

    BOOL StartGdiplus();
    void DeleteFonts();
    void FreeBitmaps(BOOL keepShared);
    BOOL LoadImageGroupsForSetTheme();
    const AppSettings* Settings() const;
    AppSettings* MutableSettings();
    int TileSetNumber() const;
    char SizeLetter() const;
    HBITMAP LoadThemeBitmap(HBITMAP* slot, const char* folder, const char* name, int sizeFlag,
                            int mode);
    Gdiplus::Bitmap* LoadThemeImage(Gdiplus::Bitmap** slot, const char* folder, const char* name,
                                    int sizeFlag, int mode);
    BOOL LoadLayoutFile(class CHMIniFile& file);
    BOOL LoadTileSetBodies(int tileSet, int sizeFlag, int mode);
    void LoadFaceSheets(int sizeFlag, int mode);
    void CalcSeat(int seat, const RECT& area, int bottomInner, BOOL small);

    ULONG_PTR m_gdiplusToken;
    int m_nLoadedSkinTile; // the tile set and background number of the last good load
    int m_nLoadedSkinBack;
};

// The user's data folder: documents\tarnwick\PEXA, created when missing; empty after a log
// line when the documents folder cannot be found.
CString GetDataDir();

// Masked per-pixel blends through 24-bit DIB sections (the mask's blue channel is the weight).
// BlendBitmap: result = (image * (255 - m) + destination * m) >> 8 (white keeps the background).
BOOL BlendBitmap(HDC hdc, int x, int y, int w, int h, HBITMAP image, int sx, int sy, HBITMAP mask,
                 int mx, int my);
// BlendBitmapSelf: result = (image * m + destination * (255 - m)) >> 8, mask read from the same
// bitmap at (mx, my) (white shows the image).
BOOL BlendBitmapSelf(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy, int mx,
                     int my);
// Rounded-rectangle region (corner ellipse 3 x 3) over (0, 0, right, bottom).
BOOL SetRoundRectRegion(HWND window, const RECT* rect);
// Darkens the destination by the source.
BOOL AlphaMultiplyBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy);
