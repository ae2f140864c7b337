// CGameTheme: the layout file default.thm, the theme's own .thm ([CartoonConfig], [Font]),
// the size classes and the re-layout on a new frame size.
#include "table/GameTheme.h"

#include <objidl.h>
#include <gdiplus.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/data/HMIniFile.h"
#include "core/text/Log.h"
#include "core/text/NumberText.h"
#include "table/ImageDraw.h"
#include "table/ThemeNames.h"

namespace
{
// Reads up to count numbers of a layout value (blanks and commas in any mix between them, each
// read as a decimal with optional sign, stopping at the first other character) into out;
// numbers that are missing keep their previous content. Returns the number of numbers read, -1
// for an empty or absent value.
int ParseNumbers(const char* value, int* out, int count)
{
    if (!value || !value[0])
        return -1;
    int n = 0;
    const char* p = value;
    // Separators alone after the last number hold no number; numbers past count are not used.
    while (n < count && (p += strspn(p, " ,"), *p))
    {
        int v = 0;
        p = ParseNextNumber(p, &v);
        // For "10, 20 30" with count 4 this stores three numbers, returns 3 and leaves out[3]
        // alone.
        out[n++] = v;
    }
    // A value made only of separators counts as empty, so it gives -1 and never 0.
    return n == 0 ? -1 : n;
}

// Typed access to the layout file. A section is named by the letter l and the element, so "Timer"
// is read from [lTimer].
struct LayoutReader
{
    // Held by reference: the file object must outlive the reader.
    CHMIniFile& file;

    // Reads a value of at most 63 characters; FALSE when empty or absent.
    BOOL Numbers(const char* element, const char* key, int* out, int count)
    {
        char section[64];
        snprintf(section, sizeof(section), "%c%s", 'l', element);
        char value[64] = "";
        file.GetString(section, key, "", value, sizeof(value));
        return ParseNumbers(value, out, count) > 0;
    }
    BOOL Rect(const char* element, const char* key, RECT* rc)
    {
        // The array starts with the rectangle's present values, so a short entry changes only the
        // leading ones: "5,6" sets left and top and keeps right and bottom. It still counts as
        // success.
        int v[4] = {rc->left, rc->top, rc->right, rc->bottom};
        if (!Numbers(element, key, v, 4))
            return FALSE;
        rc->left = v[0];
        rc->top = v[1];
        rc->right = v[2];
        rc->bottom = v[3];
        return TRUE;
    }
    BOOL Point(const char* element, const char* key, POINT* pt)
    {
        // Same rule as in Rect: a single number changes x and keeps y.
        int v[2] = {pt->x, pt->y};
        if (!Numbers(element, key, v, 2))
            return FALSE;
        pt->x = v[0];
        pt->y = v[1];
        return TRUE;
    }
    // Unlike Rect and Point this cannot report a missing key; def is handed to GetInt for that
    // case.
    int Int(const char* element, const char* key, int def)
    {
        char section[64];
        snprintf(section, sizeof(section), "%c%s", 'l', element);
        return file.GetInt(section, key, def);
    }
};

// Built-in timing for one kind of animation. The name is the prefix of both keys in the theme
// file: "Dice" gives DiceIntervalTime and DiceLoopCount.
struct CartoonDefault
{
    const char* name;
    // Used when m_bFullEffect is set; intervalLow is used otherwise.
    int intervalFull;
    int intervalLow;
    int loop;
};
// The row number is the kind: LoadCartoonConfig stores row i in m_nCartoonConfig[i], which
// GetCartoonTiming then indexes by kind. Rows must therefore stay in the order of the kind
// constants, and a new kind needs a row at its own place.
const CartoonDefault kCartoonDefaults[CARTOON_KIND_COUNT] = {
    {"Up", 30, 30, 2},        {"Move", 31, 31, 5},       {"Discard", 31, 62, 10},
    {"Sort", 62, 62, 10},     {"DrawTile", 31, 62, 10},  {"HunTile", 62, 62, 10},
    {"ShowTile", 62, 62, 10}, {"Dice", 31, 31, 60},      {"Shuffle", 200, 200, 4},
    {"PushTile", 50, 50, 8},  {"Call", 50, 100, 20},     {"Win", 50, 100, 20},
    {"Award", 100, 150, 20},  {"LightBall", 50, 100, 20}};

// Timings above these bounds are taken as broken values of the file.
const int kMaxInterval = 10000;
const int kMaxLoop = 1000;
} // namespace

// A frame is large if it meets either pair of bounds, so a wider frame may be lower: 1400 x 850 is
// large, while 1300 x 850 is small.
BOOL CGameTheme::IsSmallLayout(int width, int height)
{
    return !((width >= 1240 && height >= 971) || (width >= 1400 && height >= 847));
}

// The same widths with heights 20 lower, so the two tests can disagree: 1400 x 830 is small for
// IsSmallLayout and large here.
BOOL CGameTheme::IsSmallLayoutCalc(int width, int height)
{
    return !((width >= 1240 && height >= 951) || (width >= 1400 && height >= 827));
}

// 800 and below give 0, 801 to 1279 give 1, and 1280 and above give 2.
int CGameTheme::GetWidthClass(int width)
{
    return width <= 800 ? 0 : (width < 1280 ? 1 : 2);
}

// Moves the rectangle without changing its size. Inside the class the plain name OffsetRect finds
// this method and not the Windows function, which returns a BOOL.
void CGameTheme::OffsetRect(RECT* rc, int dx, int dy)
{
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
}

void CGameTheme::OffsetPoint(POINT* pt, int dx, int dy)
{
    pt->x += dx;
    pt->y += dy;
}

// Moves the points that belong together for one seat: its show point, its tail point and its tip
// in the sound layout. A seat outside 0 to 3 is ignored.
void CGameTheme::OffsetSeat(int seat, int dx, int dy)
{
    if (seat < 0 || seat > 3)
        return;
    OffsetPoint(&m_ptShowTail[seat][0], dx, dy);
    OffsetPoint(&m_ptShowTail[seat][1], dx, dy);
    OffsetPoint(&m_sThemeSound.m_ptTip[seat], dx, dy);
}

// Reads the file anew on each call, which also puts back the file's values for positions that were
// shifted since the last load.
BOOL CGameTheme::LoadLayout()
{
    CHMIniFile file;
    // A missing file reads as an empty one: the first key then fails.
    char path[MAX_PATH];
    if (FormatThemeFile(path, sizeof(path), "default.thm"))
        file.LoadFile(path);
    return LoadLayoutFile(file);
}

// Fills the layout members directly, in a fixed order, and stops at the first missing rectangle or
// point. After FALSE the entries read so far hold new values and the rest old ones. The call tip,
// result and help bitmaps are measured on the way, so they must be loaded before this runs.
BOOL CGameTheme::LoadLayoutFile(CHMIniFile& file)
{
    LayoutReader r{file};
    char key[64];

    // The first key read, rcGamePane0, is also the one that fails when the file is missing or
    // empty.
    for (int i = 0; i < 8; ++i)
    {
        snprintf(key, sizeof(key), "rcGamePane%d", i);
        if (!r.Rect("GamePane", key, &m_rcGamePane[i]))
        {
            g_Log.Log("Load Resouce Error::rcGamePane");
            return FALSE;
        }
    }
    if (!r.Rect("MainWnd", "rcCaption", &m_rcCaption))
    {
        g_Log.Log("Load Resource Error::rcCaption");
        return FALSE;
    }
    if (!r.Rect("MainWnd", "rcMagicBar", &m_rcMagicBar))
    {
        g_Log.Log("Load Resouce Error::rcMagicBar");
        return FALSE;
    }
    for (int i = 0; i < 4; ++i)
    {
        snprintf(key, sizeof(key), "rcAvatar%d", i);
        if (!r.Rect("MainWnd", key, &m_rcAvatar[i]))
        {
            g_Log.Log("Load Resouce Error::rcAvatar");
            return FALSE;
        }
        // Index 0 of m_ptShowTail holds the show point and index 1 the tail point; OffsetSeat
        // moves both.
        snprintf(key, sizeof(key), "ptShow%i", i);
        if (!r.Point("MainWnd", key, &m_ptShowTail[i][0]))
        {
            g_Log.Log("Load Resouce Error::ptShow");
            return FALSE;
        }
        snprintf(key, sizeof(key), "ptTail%i", i);
        if (!r.Point("MainWnd", key, &m_ptShowTail[i][1]))
        {
            g_Log.Log("Load Resouce Error::ptTail");
            return FALSE;
        }
    }
    // The show-group points and the sound window's point below are given from this portrait.
    m_ptShowGroupAnchor.x = m_rcAvatar[3].left;
    // Has to follow the loop above, which reads the portrait of seat 3.
    m_ptShowGroupAnchor.y = m_rcAvatar[3].top;
    for (int i = 0; i < 4; ++i)
    {
        snprintf(key, sizeof(key), "rcFlower%d", i);
        if (!r.Rect("MainWnd", key, &m_rcFlower[i]))
        {
            g_Log.Log("Load Resouce Error::%s", key);
            return FALSE;
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        snprintf(key, sizeof(key), "rcDiscardTileShadow%d", i);
        if (!r.Rect("MainWnd", key, &m_rcDiscardTileShadow[i]))
        {
            g_Log.Log("Load Resouce Error::%s", key);
            return FALSE;
        }
        snprintf(key, sizeof(key), "rcState%d", i);
        if (!r.Rect("MainWnd", key, &m_rcState[i]))
        {
            g_Log.Log("Load Resouce Error::%s", key);
            return FALSE;
        }
    }
    for (int i = 0; i < THEME_SHOWGROUP_POINTS; ++i)
    {
        snprintf(key, sizeof(key), "ptShowGroup%d", i);
        if (!r.Point("MainWnd", key, &m_ptShowGroup[i]))
        {
            g_Log.Log("Load Resouce Error::%s", key);
            return FALSE;
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        snprintf(key, sizeof(key), "ptShowGroupFirstTile%d", i);
        if (!r.Point("MainWnd", key, &m_ptShowGroupFirstTile[i]))
        {
            g_Log.Log("Load Resouce Error::%s", key);
            return FALSE;
        }
    }
    if (!r.Rect("MainWnd", "rcShowGroupIcon", &m_rcShowGroupIcon))
    {
        g_Log.Log("Load Resouce Error::m_rcShowGroupIcon");
        return FALSE;
    }

    // Timer.
    if (!r.Rect("Timer", "rcOrb", &m_rcOrb))
    {
        g_Log.Log("Load Resouce Error::rcOrb");
        return FALSE;
    }
    if (!r.Rect("Timer", "rcNumber", &m_rcNumber))
    {
        g_Log.Log("Load Resouce Error::rcNumber");
        return FALSE;
    }
    if (!r.Rect("Timer", "rcSandglass", &m_rcSandglass))
    {
        g_Log.Log("Load Resouce Error::rcSandglass");
        return FALSE;
    }
    for (int i = 0; i < 4; ++i)
    {
        snprintf(key, sizeof(key), "rcArrow%d", i);
        if (!r.Rect("Timer", key, &m_rcArrow[i]))
        {
            g_Log.Log("Load Resouce Error::arcArrow");
            return FALSE;
        }
    }

    // Claim tip.
    if (!r.Rect("Calltip", "rcFirstTip", &m_rcFirstTip))
    {
        g_Log.Log("LOAD RESOURCE ERROR::rcFirstTip");
        return FALSE;
    }
    {
        // The halves use integer division: a bitmap 201 wide gives 100.
        const SIZE tip = BitmapSize(m_hCallTip);
        m_nCallTipHalfWidth = tip.cx / 2;
        m_nCallTipHalfHeight = tip.cy / 2;
        m_nFirstTipLeft = m_rcFirstTip.left;
        // The distance from the tip's right side to the middle of the bitmap: with a half width of
        // 100 and right = 90 the gap is 10.
        m_nFirstTipRightGap = m_nCallTipHalfWidth - m_rcFirstTip.right;
    }
    if (!r.Point("Calltip", "ptFansInfo", &m_ptFansInfo))
    {
        g_Log.Log("LOAD RESOURCE ERROR::ptFansInfo");
        return FALSE;
    }
    if (!r.Point("Calltip", "ptLeftTileInfo", &m_ptLeftTileInfo))
    {
        g_Log.Log("LOAD RESOURCE ERROR::ptLeftTileInfo");
        return FALSE;
    }

    // Result window.
    if (!r.Point("ResultWnd", "ptResultWnd", &m_ptResultWnd))
    {
        g_Log.Log("LOAD RESOURCE ERROR:ptResultWnd");
        return FALSE;
    }
    // The window's size comes from its bitmap; the file gives only its position.
    const SIZE result = BitmapSize(m_hResultWnd);
    m_nResultWndWidth = result.cx;
    m_nResultWndHeight = result.cy;
    // One required entry. Exactly one of rc and pt is set, and that choice decides whether the
    // value is read as four numbers or as two.
    struct RectKey
    {
        const char* key;
        RECT* rc;
        POINT* pt;
    };
    // Reads the entries in order and stops at the first that fails, logging section and key, for
    // instance lScoreWnd-rcWnd. The count is passed by hand, so it must be changed together with
    // the table.
    auto readAll = [&](const char* element, const RectKey* keys, int count) -> BOOL
    {
        for (int i = 0; i < count; ++i)
        {
            BOOL ok = keys[i].rc ? r.Rect(element, keys[i].key, keys[i].rc)
                                 : r.Point(element, keys[i].key, keys[i].pt);
            if (!ok)
            {
                char section[64];
                snprintf(section, sizeof(section), "%c%s", 'l', element);
                g_Log.Log("LOAD RESOURCE ERROR:%s-%s", section, keys[i].key);
                return FALSE;
            }
        }
        return TRUE;
    };
    const RectKey resultKeys[] = {{"rcAdvert", &m_rcAdvert, NULL},
                                  {"ptHandTile", NULL, &m_ptHandTile},
                                  {"ptWinTile", NULL, &m_ptWinTile},
                                  {"rcWinMode", &m_rcWinMode, NULL}};
    if (!readAll("ResultWnd", resultKeys, 4))
        return FALSE;

    ThemeSoundLayout& ts = m_sThemeSound;
    // The pointers lead straight into m_sThemeSound, so each value lands in the member as it is
    // read. The four ptTip points are the ones OffsetSeat shifts later.
    const RectKey soundKeys[] = {{"ptWnd", NULL, &ts.m_ptWnd},
                                 {"ptTip0", NULL, &ts.m_ptTip[0]},
                                 {"ptTip1", NULL, &ts.m_ptTip[1]},
                                 {"ptTip2", NULL, &ts.m_ptTip[2]},
                                 {"ptTip3", NULL, &ts.m_ptTip[3]},
                                 {"rcInnerWnd", &ts.m_rcInnerWnd, NULL},
                                 {"rcTipWnd", &ts.m_rcTipWnd, NULL},
                                 {"rcSelect", &ts.m_rcSelect, NULL},
                                 {"rcScrollBar", &ts.m_rcScrollBar, NULL},
                                 {"ptBtn0", NULL, &ts.m_ptBtn[0]},
                                 {"ptBtn1", NULL, &ts.m_ptBtn[1]},
                                 {"ptBtn2", NULL, &ts.m_ptBtn[2]},
                                 {"ptBtn3", NULL, &ts.m_ptBtn[3]},
                                 {"ptBtn4", NULL, &ts.m_ptBtn[4]},
                                 {"ptBtn5", NULL, &ts.m_ptBtn[5]},
                                 {"ptBtn6", NULL, &ts.m_ptBtn[6]}};
    if (!readAll("ThemeSoundWnd", soundKeys, 16))
        return FALSE;

    ScoreLayout& sc = m_sScore;
    const RectKey scoreKeys1[] = {{"rcWnd", &sc.m_rcWnd, NULL},
                                  {"ptList", NULL, &sc.m_ptList},
                                  {"ptTile", NULL, &sc.m_ptTile}};
    if (!readAll("ScoreWnd", scoreKeys1, 3))
        return FALSE;
    // These five numbers are optional and have defaults, unlike the rectangles and points around
    // them. The key is spelled nRowHeigt in the lookup; with a changed spelling, files that use it
    // would silently get 16.
    sc.m_nRowHeigt = r.Int("ScoreWnd", "nRowHeigt", 16);
    sc.m_cnFirstColWidth = r.Int("ScoreWnd", "cnFirstColWidth", 73);
    sc.m_nColWidth = r.Int("ScoreWnd", "nColWidth", 80);
    sc.m_cnMaxRow = r.Int("ScoreWnd", "cnMaxRow", 5);
    sc.m_cnMaxCol = r.Int("ScoreWnd", "cnMaxCol", 5);
    const RectKey scoreKeys2[] = {{"rcScrollBar", &sc.m_rcScrollBar, NULL},
                                  {"rcOkBtn", &sc.m_rcOkBtn, NULL},
                                  {"ptDefault", NULL, &sc.m_ptDefault}};
    if (!readAll("ScoreWnd", scoreKeys2, 3))
        return FALSE;

    HelpLayout& hp = m_sHelp;
    const RectKey helpKeys[] = {{"ptWnd", NULL, &hp.m_ptWnd},
                                {"rcHelp", &hp.m_rcHelp, NULL},
                                {"ptBtnClose", NULL, &hp.m_ptBtnClose},
                                {"ptBtnView", NULL, &hp.m_ptBtnView}};
    if (!readAll("HelpWnd", helpKeys, 4))
        return FALSE;
    // Only the first help bitmap is measured, and its size stands for the window's.
    const SIZE help = BitmapSize(m_hHelpWnd[0]);
    m_nHelpWndWidth = help.cx;
    m_nHelpWndHeight = help.cy;

    if (!r.Point("CallSetupWnd", "ptWnd", &m_ptCallSetupWnd))
    {
        g_Log.Log("LOAD RESOURCE ERROR:%s-%s", "lCallSetupWnd", "ptCallSetupWnd");
        return FALSE;
    }

    // Both windows have the same shape, one rectangle and three button points, so one loop reads
    // them. The name field serves only the log text.
    struct PosSet
    {
        const char* element;
        WndPosInfo* info;
        const char* name;
    } sets[] = {{"Exchange", &m_sExchangePosInfo, "m_sExchangePosInfo"},
                {"Avatar", &m_sAvatarPosInfo, "m_sAvatarPosInfo"}};
    for (const PosSet& s : sets)
    {
        if (!r.Rect(s.element, "rcWnd", &s.info->rcWnd))
        {
            g_Log.Log("LOAD RESOURCE ERROR:%s.rcWnd", s.name);
            return FALSE;
        }
        for (int i = 0; i < 3; ++i)
        {
            snprintf(key, sizeof(key), "ptBtn%d", i);
            if (!r.Point(s.element, key, &s.info->ptBtn[i]))
            {
                g_Log.Log("LOAD RESOURCE ERROR:%s.ptBtn[ i ]", s.name);
                return FALSE;
            }
        }
    }
    return TRUE;
}

// Sets the timing of every kind from the theme's own file. m_szThemeName and m_bFullEffect must be
// set first, since they choose the file and the default interval.
void CGameTheme::LoadCartoonConfig()
{
    char path[MAX_PATH], name[MAX_PATH];
    snprintf(name, sizeof(name), "%s.thm", m_szThemeName);
    CHMIniFile file;
    if (FormatThemeFile(path, sizeof(path), name))
        file.LoadFile(path); // a missing file gives all defaults
    char key[64];
    for (int i = 0; i < CARTOON_KIND_COUNT; ++i)
    {
        const CartoonDefault& d = kCartoonDefaults[i];
        // Without full effects, Call takes 100 as its default instead of 50. An interval written
        // in the file wins over either, whatever the effect setting.
        int interval = m_bFullEffect ? d.intervalFull : d.intervalLow;
        snprintf(key, sizeof(key), "%sIntervalTime", d.name);
        int v = file.GetInt("CartoonConfig", key, interval);
        // The bound itself is accepted: 10000 stays, while 10001, 0 and negative numbers are
        // logged and replaced by the default. A stored interval is thus always positive.
        if (v <= 0 || v > kMaxInterval)
        {
            g_Log.Log("【CGameTheme::LoadCartoonConfig】%s = %d is out of range; %d is used", key,
                      v, interval);
            v = interval;
        }
        m_nCartoonConfig[i].nInterval = v;
        snprintf(key, sizeof(key), "%sLoopCount", d.name);
        v = file.GetInt("CartoonConfig", key, d.loop);
        // The same check for the loop count: 1000 stays and 1001 falls back to the table's value.
        if (v <= 0 || v > kMaxLoop)
        {
            g_Log.Log("【CGameTheme::LoadCartoonConfig】%s = %d is out of range; %d is used", key,
                      v, d.loop);
            v = d.loop;
        }
        m_nCartoonConfig[i].nLoop = v;
    }
}

// An unknown kind gives zeros, which a loaded entry never holds, so a caller can tell the two
// apart. The result is a copy.
CartoonTiming CGameTheme::GetCartoonTiming(int kind) const
{
    if (kind < 0 || kind >= CARTOON_KIND_COUNT)
        return CartoonTiming{0, 0};
    return m_nCartoonConfig[kind];
}

// Creates four fonts from one LOGFONT that is changed step by step, so the order of the
// assignments decides what each font gets. The face name is shared by all four.
BOOL CGameTheme::LoadFont()
{
    char path[MAX_PATH], name[MAX_PATH];
    snprintf(name, sizeof(name), "%s.thm", m_szThemeName);
    if (!FormatThemeFile(path, sizeof(path), name))
        snprintf(path, sizeof(path), ".\\%s", name);
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    GetPrivateProfileStringA("Font", "FontName", "宋体", lf.lfFaceName, 32, path);
    int height = (int)GetPrivateProfileIntA("Font", "FontHeight", 12, path);
    int height2 = (int)GetPrivateProfileIntA("Font", "FontHeight2", 14, path);
    // Added to each height below, so the small font is 11 high normally and 15 with m_bWin9x set.
    int extra = m_bWin9x ? 4 : 0;
    // The old fonts must go before the handles are overwritten, or they would leak.
    DeleteFonts();
    // A positive height asks for the cell height, including internal leading; a negative one would
    // ask for the character height.
    lf.lfHeight = height + extra;
    m_hFont = CreateFontIndirectA(&lf);
    lf.lfHeight = 11 + extra;
    m_hFontSmall = CreateFontIndirectA(&lf);
    lf.lfHeight = height2 + extra;
    // The weight stays set from here on, so both fonts below are bold. The two above were created
    // with weight 0, the default.
    lf.lfWeight = 1000;
    m_hFontBold = CreateFontIndirectA(&lf);
    lf.lfHeight = 16 + extra;
    m_hFontBigBold = CreateFontIndirectA(&lf);
    return TRUE;
}

// Adapts to a new frame size in one of two ways: within the same size class the images stay and
// only positions are worked out again; across classes the images and fonts are replaced too.
BOOL CGameTheme::ReLayout(int width, int height)
{
    if (width == m_nWindowWidth && height == m_nWindowHeight)
        return TRUE;
    BOOL newSmall = IsSmallLayout(width, height);
    // Compares against the stored size, so m_nWindowWidth and m_nWindowHeight must still hold the
    // old one here.
    if (newSmall == IsSmallLayout(m_nWindowWidth, m_nWindowHeight))
    {
        // Fresh values are needed before CalcLayout, because positions may have been shifted since
        // the last load. On failure the old size stays stored, so the next call with this size
        // tries again.
        if (!LoadLayout())
            return FALSE;
        // The images stay, but the layout class (20 pixels lower) may change with them kept:
        // 1240 x 960 takes the large edge table with the small images.
        SetTileEdges(width, height);
        CalcLayout(width, height);
        m_nWindowWidth = width;
        m_nWindowHeight = height;
        return TRUE;
    }
    // The class changes, for example from 1024 x 768 to 1400 x 900, so the images of the old class
    // are released before the new set is loaded.
    ReleaseSizeImages();
    DeleteFonts();
    m_nWindowWidth = width;
    m_nWindowHeight = height;
    if (!StartGdiplus())
        return FALSE;
    // A small layout passes 0 and 1, a large one 1 and 2.
    if (!LoadTileSet(newSmall ? 0 : 1, newSmall ? 1 : 2))
        return FALSE;
    CalcLayout(width, height);
    m_nWindowWidth = width;
    m_nWindowHeight = height;
    // Needed on this path because DeleteFonts above removed the fonts; the other path keeps them.
    LoadFont();
    return TRUE;
}

// Shifts the present positions by the change in size without reading the file. The old size comes
// from the arguments, so it must be the size the positions were made for; a wrong one moves
// everything by the wrong amount.
void CGameTheme::OffsetLayout(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    m_nWindowWidth = newWidth;
    m_nWindowHeight = newHeight;
    g_Log.Log("eeeeeeeeeeeeeeee m_nWindowWidth==%d,   m_nWindowHeight==%d", newWidth, newHeight);
    int dx = newWidth - oldWidth, dy = newHeight - oldHeight;
    // Entry 0 is left where it is; buttons 1 to 3 keep their distance to the lower right corner.
    for (int i = 1; i <= 3; ++i)
        OffsetRect(&m_rcMainButton[i], dx, dy);
    for (int s = 0; s < 4; ++s)
    {
        // Half the change keeps these areas centred: growing from 1024 x 768 to 1280 x 1024 moves
        // them by 128 each way. The division drops the fraction, so a change of 25 moves them by
        // 12.
        OffsetRect(&m_rcWall[s], dx / 2, dy / 2);
        OffsetRect(&m_rcDiscard[s], dx / 2, dy / 2);
    }
    // From here on only dy is applied: these items keep their distance to the lower edge and do
    // not move when just the width changes.
    OffsetPoint(&m_ptHand[3], 0, dy);
    OffsetPoint(&m_ptMeld[3], 0, dy);
    OffsetRect(&m_rcAvatar[0], 0, dy);
    OffsetRect(&m_rcAvatar[3], 0, dy);
    // The timer's parts, including the four arrows below, move by the same amount, so they stay
    // aligned with each other.
    OffsetRect(&m_rcOrb, 0, dy);
    OffsetRect(&m_rcNumber, 0, dy);
    OffsetRect(&m_rcSandglass, 0, dy);
    for (int i = 0; i < 4; ++i)
        OffsetRect(&m_rcArrow[i], 0, dy);
}
