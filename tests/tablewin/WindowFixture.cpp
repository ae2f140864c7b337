/*
 * Gives the window tests their shared surroundings: a theme loaded from a private copy of the
 * build's files, an owner window, a frame with four players, a result message and ways to read the
 * screen. The first call of TestTheme copies and loads the theme; WindowFrame and the two
 * functions that change the theme go through it. They all use that one object, so a changed layout
 * or skin lasts into the next test. Each load runs with the current folder switched to the copy
 * and switched back afterwards.
 */
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "StandIns.h"
#include "core/data/HMFileUtil.h"
#include "rules/TileCode.h"
#include "table/ThemeNames.h"

namespace tablewin
{

namespace
{

// Copies a file, or a folder with all below it, over what is already there. False means that the
// source is missing or a single file could not be copied; failures inside a folder are not passed
// up.
bool CopyTree(const std::string& from, const std::string& to)
{
    DWORD attr = GetFileAttributesA(from.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attr & FILE_ATTRIBUTE_DIRECTORY))
        return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
    CreateDirectoryA(to.c_str(), NULL);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((from + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    do
    {
        std::string name = fd.cFileName;
        // Following these two entries would make the recursion copy the folder into itself or
        // climb to its parent.
        if (name != "." && name != "..")
            CopyTree(from + "\\" + name, to + "\\" + name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return true;
}

struct LoadedTheme
{
    LoadedTheme()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        wsprintfA(name, "%stablewin_theme_%lu", base, GetCurrentProcessId());
        dir = name;
        // A folder left by an earlier process with the same id would mix its files into this copy.
        DeleteTree(dir.c_str());
        CreateDirectoryA(dir.c_str(), NULL);
        for (const char* entry :
             {"default0", "default1", "default2", "default3", "tile0", "Share", "ACartoon",
              "default.thm", "default0.thm", "default1.thm", "default2.thm", "default3.thm",
              "PEXA.ini"})
            CopyTree(BinDir() + "\\" + entry, dir + "\\" + entry);
        char previous[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, previous);
        SetCurrentDirectoryA(dir.c_str());
        SetThemeBaseFolder(dir.c_str());
        loaded = theme.LoadTheme(NULL, 1280, 960) != FALSE;
        SetThemeBaseFolder(NULL);
        // The current folder belongs to the whole process: left in the copy, it would change what
        // relative paths mean for later tests.
        SetCurrentDirectoryA(previous);
    }
    ~LoadedTheme()
    {
        theme.FreeAll(); // its pictures hold their files open
        DeleteTree(dir.c_str());
    }
    std::string dir;
    CGameTheme theme;
    bool loaded = false;
};

void Put(std::vector<BYTE>& m, int dword, int32_t value)
{
    // The index counts dwords: 98 writes bytes 392 to 395. The message must already be that long.
    memcpy(&m[static_cast<size_t>(dword) * 4], &value, 4);
}

TileCode Code(unsigned kind, unsigned rank, unsigned copy = 1)
{
    // Rank takes bits 4 to 7 and copy the low four, so both must stay below 16: kind 0, rank 8,
    // copy 2 gives 0x082.
    return static_cast<TileCode>((kind << 8) | (rank << 4) | copy);
}

void SetStone(StoneInfo& s, TileCode code)
{
    // Kind and rank are derived from the code, so the three fields cannot disagree.
    s.nCode = code;
    s.nKind = TileKindOf(code);
    s.nRank = TileRankOf(code);
}

void SetMeld(MeldInfo& m, int type, TileCode a, TileCode b, TileCode c, TileCode d = 0)
{
    SetStone(m.stones[0], a);
    SetStone(m.stones[1], b);
    SetStone(m.stones[2], c);
    SetStone(m.stones[3], d);
    m.nType = type;
}

} // namespace

namespace
{
LoadedTheme& Loaded()
{
    // Built on the first call and destroyed at program exit, which deletes the copied folder. A
    // failed load is not tried again.
    static LoadedTheme loaded;
    return loaded;
}
} // namespace

CGameTheme* TestTheme()
{
    return Loaded().loaded ? &Loaded().theme : nullptr;
}

bool UseTestThemeFolder(int skin)
{
    // TestTheme comes first because it triggers the load. The range matches the folders default0
    // to default3 that the copy holds.
    if (TestTheme() == nullptr || skin < 0 || skin > 3)
        return false;
    char previous[MAX_PATH], name[16];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(Loaded().dir.c_str());
    wsprintfA(name, "default%d", skin);
    bool ok = Loaded().theme.SetTheme(name) != FALSE;
    SetCurrentDirectoryA(previous);
    return ok;
}

bool RelayoutTestTheme(int width, int height)
{
    if (TestTheme() == nullptr)
        return false;
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(Loaded().dir.c_str());
    bool ok = Loaded().theme.ReLayout(width, height) != FALSE;
    SetCurrentDirectoryA(previous);
    return ok;
}

BOOL COwnerWnd::CreateOwner(BOOL visible)
{
    // Other test programs probe the screen near its top-left corner at the same time: the
    // windows of these tests keep to the lower right (centred over their owner).
    return CreateEx(0, AfxRegisterWndClass(0, NULL, (HBRUSH)::GetStockObject(DKGRAY_BRUSH)),
                    "owner", WS_POPUP | (visible ? WS_VISIBLE : 0), visible ? 660 : 0,
                    visible ? 520 : 0, 620, 500, NULL, NULL);
}

BOOL COwnerWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // Only the id in the low word is kept; the notification code in the high word is dropped.
    // Returning TRUE ends the handling here.
    commands.push_back(LOWORD(wParam));
    return TRUE;
}

// The scope takes the frame's address, which relies on frame being declared before it: built
// first, destroyed last. The theme is null when it failed to load.
WindowFrame::WindowFrame() : scope(&frame)
{
    frame.theme = TestTheme();
    frame.settings.SkinBack = 0;
    frame.gameKind = 3;
    frame.playerNames[0] = "东家";
    frame.playerNames[1] = "南家玩家";
    frame.playerNames[2] = "西家";
    frame.playerNames[3] = "北家";
}

// Builds 3644 bytes, or 911 dwords, of which the second dword counts the 3636 after the first two.
// The winner must be 0 to 3, since it also picks the win record. The four scores sum to zero: with
// winner 0 they are 24, -8, -8, -8.
std::vector<BYTE> ResultFixture(int winner)
{
    std::vector<BYTE> m(3644, 0);
    Put(m, 0, 0xB008);
    Put(m, 1, 3644 - 8);
    Put(m, 2, 0);
    for (int i = 0; i < 4; ++i)
    {
        Put(m, 4 + i, i == winner ? 24 : -8);
        Put(m, 899 + i, 1000 + i);
        Put(m, 907 + i, i == winner ? 1 : -1);
        Put(m, 98 + 194 * i + 2, i == winner ? 24 : -1);
    }
    WinInfo* w = WinOf(m, winner);
    w->nPoints = 24;
    w->nKind = WIN_NORMAL;
    // Five groups are filled in below, and the one declared meld is the first of them.
    w->nGroupCount = 5;
    w->nDeclaredMelds = 1;
    // An exposed chow, then the concealed groups out of face order, the pair last.
    SetMeld(w->melds[0], MELD_CHOW, Code(0, 0), Code(0, 1), Code(0, 2));
    SetMeld(w->melds[1], MELD_PONG, Code(0, 8, 1), Code(0, 8, 2), Code(0, 8, 3));
    SetMeld(w->melds[2], MELD_CONCEALED_KONG, Code(0, 4, 1), Code(0, 4, 2), Code(0, 4, 3),
            Code(0, 4, 4));
    SetMeld(w->melds[3], MELD_CHOW, Code(0, 5), Code(0, 6), Code(0, 7));
    SetMeld(w->melds[4], MELD_PAIR, Code(0, 3, 1), Code(0, 3, 2), 0);
    // The same code as the last tile of the chow in melds[3], so the winning tile is part of the
    // hand.
    w->nWinCode = Code(0, 7);
    w->nFlags = WINF_SELF_DRAWN;
    return m;
}

WinInfo* WinOf(std::vector<BYTE>& message, int chair)
{
    // Each record takes 194 dwords from dword 98 on, so chair 1 starts at byte (98 + 194) * 4 =
    // 1168. The pointer leads into the vector and is lost when that reallocates.
    return reinterpret_cast<WinInfo*>(&message[(98 + 194 * static_cast<size_t>(chair)) * 4]);
}

// Copies from the screen, not from the window, so whatever covers the window is in the picture
// too.
bool SaveWindowShot(CWnd* window, const char* name)
{
    CRect rc;
    window->GetWindowRect(&rc);
    HDC screen = ::GetDC(NULL);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = rc.Width();
    // A positive height stores the rows bottom up, the order a BMP file uses, so the bits can be
    // written out as they are.
    bi.bmiHeader.biHeight = rc.Height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = NULL;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    // The former bitmap is kept to be selected back, as a bitmap still selected into a DC cannot
    // be deleted.
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, rc.Width(), rc.Height(), screen, rc.left, rc.top, SRCCOPY);
    ::SelectObject(mem, old);
    std::string dir = BinDir() + "\\screens";
    CreateDirectoryA(dir.c_str(), NULL);
    std::string path = dir + "\\" + name + ".bmp";
    // Rows are padded to a multiple of four bytes: 101 pixels take 303 bytes and a stride of 304.
    DWORD stride = ((static_cast<DWORD>(rc.Width()) * 3 + 3) & ~3u);
    DWORD size = stride * static_cast<DWORD>(rc.Height());
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
    fh.bfSize = fh.bfOffBits + size;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    bool ok = f != INVALID_HANDLE_VALUE;
    if (ok)
    {
        DWORD done;
        WriteFile(f, &fh, sizeof(fh), &done, NULL);
        WriteFile(f, &bi.bmiHeader, sizeof(bi.bmiHeader), &done, NULL);
        WriteFile(f, bits, size, &done, NULL);
        CloseHandle(f);
    }
    ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(NULL, screen);
    return ok;
}

// Takes client coordinates. A point off the screen gives CLR_INVALID.
COLORREF ScreenPixel(CWnd* window, int x, int y)
{
    POINT p = {x, y};
    window->ClientToScreen(&p);
    HDC screen = ::GetDC(NULL);
    COLORREF c = ::GetPixel(screen, p.x, p.y);
    ::ReleaseDC(NULL, screen);
    return c;
}

} // namespace tablewin
