// The skin manager: value forms, the string splitter, initialisation and its failures, the
// image store in both modes, and cursors made in memory.
#include <gtest/gtest.h>

#include <string.h>

#include "OdTestSupport.h"
#include "core/data/ODResPackage.h"
#include "odctrl/ODCtrl.h"
#include "odctrl/parts/ODImage.h"

using namespace odtest;

// Each text is parsed with a default. Only null and empty text give the default back; "abc" gives
// 0 instead.
TEST(ODResMgrTest, ColourAndIntegerValuesReadAsTheSkinWritesThem)
{
    struct Case
    {
        const char* text;
        int def;
        // Red is the low byte, so "#1#2" gives 1 + 2 * 256 = 513 with the left-out blue as 0.
        // "#300#0#0" stays 300: a part above 255 is not cut to a byte.
        int expected;
    } cases[] = {
        {"#255#0#0", 7, 255}, {"#1#2", 7, 1 + 2 * 256},
        {"#300#0#0", 7, 300}, {"#0#0#255", 7, 0xFF0000},
        {"12345", 7, 12345},  {"", 7, 7},
        {NULL, 9, 9},         {"abc", 7, 0},
        {"-1", 7, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CODResMgr::ParseColorValue(c.text, c.def), c.expected)
            << (c.text ? c.text : "null");
}

TEST(ODResMgrTest, PointsAndSplitting)
{
    std::string folder = TempSkinFolder();
    WriteFile(folder + "p.ini", "[Resource]\r\n[S]\r\nA=(3,4)\r\nB=(7)\r\n");
    InitSkin(0);
    // An init on top of a loaded skin keeps the old one, so the skin is dropped before p.ini is
    // loaded.
    ODCtrlUninit();
    ASSERT_TRUE(ODCtrlInit((folder + "p.ini").c_str(), 1));
    POINT p = {9, 9};
    EXPECT_TRUE(ODGetPoint("S", "A", &p));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    // B holds one number. Its y must become 0, not keep the 4 left in p by the read of A.
    EXPECT_TRUE(ODGetPoint("S", "B", &p));
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 0);
    // Values the skin does not hold show that a missing key returns false and leaves p.x as it
    // was.
    p = {9, 9};
    EXPECT_FALSE(ODGetPoint("S", "Missing", &p));
    EXPECT_EQ(p.x, 9);
    ODCtrlUninit();

    char a[16], b[16];
    // The result counts every piece in the text, not the buffers filled: three pieces here, though
    // only a and b are written.
    EXPECT_EQ(ODSplitString(',', "a,b,c", 2, a, b), 3);
    EXPECT_STREQ(a, "a");
    EXPECT_STREQ(b, "b");
    // Empty text still counts as one piece, an empty one, and the buffer is written.
    EXPECT_EQ(ODSplitString(',', "", 1, a), 1);
    EXPECT_STREQ(a, "");
    // With no buffers asked for the result is 0, although "x" would be one piece.
    EXPECT_EQ(ODSplitString(',', "x", 0), 0);
}

TEST(ODResMgrTest, InitTwiceKeepsTheFirstSkinAndUninitNeedsAnInit)
{
    // This result is ignored because an earlier test may have left a skin loaded. After it nothing
    // is loaded, so the next call has to return false.
    ODCtrlUninit();
    EXPECT_FALSE(ODCtrlUninit());
    ASSERT_TRUE(ODCtrlInit(SkinPath(0).c_str(), 1));
    // The second init reports success without loading anything; the path checked below is still
    // that of skin 0.
    EXPECT_TRUE(ODCtrlInit(SkinPath(1).c_str(), 1));
    EXPECT_EQ(std::string(ODGetConfigPath()), SkinPath(0));
    EXPECT_TRUE(ODCtrlUninit());
}

TEST(ODResMgrTest, SkinModuleIsDataOnlyAndTakenByBareNameFromTheSkinFolder)
{
    // A path in ResFile does not leave the skin's folder: only its file name counts.
    std::string folder = TempSkinFolder();
    WriteFile(folder + "s.ini", "[Resource]\r\nResFile=C:\\elsewhere\\ODCtrlRes.dll\r\n");
    ODCtrlUninit();
    Boxes().clear();
    ASSERT_TRUE(ODCtrlInit((folder + "s.ini").c_str(), 1));
    EXPECT_TRUE(Boxes().empty());
    ASSERT_NE(ODGetModule(), nullptr);
    // Mapped as data: the loader does not list it, so none of its code could ever run.
    EXPECT_EQ(::GetModuleHandleA("ODCtrlRes.dll"), nullptr);
    ODCtrlUninit();

    char out[MAX_PATH];
    // The result is the folder of the configuration file plus the last part of the given name, so
    // the "..\" steps drop out and do not climb above C:\skins.
    CODResMgr::ResolveResFile("C:\\skins\\a.ini", "..\\..\\evil.dll", out, sizeof(out));
    EXPECT_STREQ(out, "C:\\skins\\evil.dll");
    CODResMgr::ResolveResFile("C:\\skins\\a.ini", "res.dll", out, sizeof(out));
    EXPECT_STREQ(out, "C:\\skins\\res.dll");
}

TEST(ODResMgrTest, MissingFilesShowTheirBoxes)
{
    ODCtrlUninit();
    // No configuration: a box, then the default module from the same folder.
    std::string folder = TempSkinFolder();
    Boxes().clear();
    // A missing configuration is not fatal: the init shows its box and still returns true.
    EXPECT_TRUE(ODCtrlInit((folder + "absent.ini").c_str(), 1));
    // Stops the test here if there is no box, since the next line indexes the first one.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("无法找到配置文件"), std::string::npos);
    ODCtrlUninit();

    // No module: a box and failure; a later init with a good skin works.
    std::string empty = TempSkinFolder();
    ::DeleteFileA((empty + "ODCtrlRes.dll").c_str());
    // This configuration exists, so the single box can only come from the module deleted above.
    WriteFile(empty + "x.ini", "[Resource]\r\n");
    Boxes().clear();
    EXPECT_FALSE(ODCtrlInit((empty + "x.ini").c_str(), 1));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("无法找到资源文件"), std::string::npos);
    // A failed init must leave the manager uninitialised; otherwise the next call would return
    // early as a second init and load nothing.
    EXPECT_FALSE(ODIsInitialised());
    EXPECT_TRUE(ODCtrlInit(SkinPath(0).c_str(), 1));
    ODCtrlUninit();

    // A missing package.
    Boxes().clear();
    // The last argument, 0, selects package mode, where the path names a package instead of an ini
    // file.
    EXPECT_FALSE(ODCtrlInit((empty + "none.pkg").c_str(), 0));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("无法找到资源包"), std::string::npos);
}

TEST(ODResMgrTest, ImageSpecsLoadStripsFromTheModule)
{
    InitSkin(0); // image 101: the scroll skin, 9 x 3 pieces of 15 pixels
    // Image 101 is 135 x 45. A fourth number of 9 gives frames 135 / 9 = 15 wide, and 3 gives 45;
    // the height stays 45 even with a fifth number. Kind 0 means nothing was loaded: an
    // unsupported first number, no image number, empty text, or an image the module lacks.
    struct Case
    {
        const char* spec;
        int kind;
        int frameWidth;
        int frameHeight;
    } cases[] = {
        {"0,101", 1, 135, 45}, {"0,101,1,9", 1, 15, 45}, {"0,101,-1,3,3", 1, 45, 45},
        {"2,101", 0, 0, 0},    {"0", 0, 0, 0},           {"", 0, 0, 0},
        {"0,999", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        CODImage image;
        ODLoadImage(c.spec, &image);
        EXPECT_EQ(image.GetKind(), c.kind) << c.spec;
        SIZE s = image.GetFrameSize();
        EXPECT_EQ(s.cx, c.frameWidth) << c.spec;
        EXPECT_EQ(s.cy, c.frameHeight) << c.spec;
    }

    // An animation is read from the file the skin names, wherever it lies: two 1 x 1 frames.
    std::string frame("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    std::string gif = std::string("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF", 19) +
                      frame + frame + ";";
    std::string folder = TempSkinFolder();
    WriteFile(folder + "anim.gif", gif);
    CODImage anim;
    // The blanks around the file name are deliberate: the animation must load in spite of them.
    ODLoadImage(("1, " + folder + "anim.gif ").c_str(), &anim);
    EXPECT_EQ(anim.GetKind(), 2);
    EXPECT_EQ(anim.GetFrameCount(), 2);
    EXPECT_EQ(anim.GetFrameSize().cx, 1);
    CODImage missing;
    ODLoadImage(("1," + folder + "absent.gif").c_str(), &missing);
    EXPECT_TRUE(missing.IsEmpty());
    ODCtrlUninit();
}

namespace
{
// A 16 x 16 monochrome ".cur" file with its hot spot at (5, 6).
std::string CursorFile()
{
    std::string f;
    // Values are written low byte first, as the file format needs, whatever the byte order of the
    // machine.
    auto u16 = [&](int v)
    {
        f += static_cast<char>(v & 255);
        f += static_cast<char>((v >> 8) & 255);
    };
    auto u32 = [&](int v)
    {
        u16(v & 0xFFFF);
        u16((v >> 16) & 0xFFFF);
    };
    // Info header, two palette entries, then two masks of 16 rows. A row of 16 one-bit pixels
    // takes 2 bytes and is padded to 4, so the sum is 40 + 8 + 64 + 64 = 176.
    int imageSize = 40 + 8 + 16 * 4 + 16 * 4;
    u16(0);
    u16(2);
    u16(1);
    f += static_cast<char>(16);
    f += static_cast<char>(16);
    f += '\0';
    f += '\0';
    u16(5);
    u16(6);
    u32(imageSize);
    // Offset of the image data: 6 bytes of file header plus one 16-byte directory entry.
    u32(22);
    u32(40);
    u32(16);
    // The height is twice 16 because the XOR and AND masks are stacked in one bitmap.
    u32(32);
    u16(1);
    u16(1);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    u32(0xFFFFFF);
    for (int i = 0; i < 16; ++i)
        u32(0x00FF00FF); // XOR mask
    for (int i = 0; i < 16; ++i)
        u32(0); // AND mask
    return f;
}

std::string BmpFile()
{
    // 2 x 1, 24 bits: red, blue.
    std::string f = "BM";
    auto u32 = [&](int v)
    {
        for (int i = 0; i < 4; ++i)
            f += static_cast<char>((v >> (8 * i)) & 255);
    };
    auto u16 = [&](int v)
    {
        f += static_cast<char>(v & 255);
        f += static_cast<char>((v >> 8) & 255);
    };
    u32(14 + 40 + 8);
    u32(0);
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    u32(54);
    u32(40);
    u32(2);
    u32(1);
    u16(1);
    u16(24);
    u32(0);
    u32(8);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    // Pixels are stored blue, green, red. Two of them take 6 bytes, and two zero bytes pad the row
    // to a multiple of 4.
    f += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
    return f;
}
} // namespace

TEST(ODResMgrTest, PackageModeReadsImagesCursorsAndTemplates)
{
    ODCtrlUninit();
    std::string folder = TempSkinFolder();
    std::string pkg = folder + "skin.pkg";
    ::DeleteFileA(pkg.c_str());
    ::DeleteFileA((pkg + ".bak").c_str());
    {
        CODResPackage p;
        ASSERT_TRUE(p.Open(pkg.c_str(), TRUE));
        // Package entries are found through these keys: a prefix plus the number asked for gives
        // the entry name, so image 5 is read from pic.bmp.
        std::string ini = "[Resource]\r\nHMImage5=pic.bmp\r\nCursor3=arrow.cur\r\n"
                          "Cursor4=bad.cur\r\nDialog4=dlg\r\n[SBContainer]\r\nScrollSize=21\r\n";
        ASSERT_TRUE(p.WriteEntry("HMTheme.ini", ini.data(), static_cast<UINT32>(ini.size()), 0));
        std::string bmp = BmpFile(), cur = CursorFile();
        ASSERT_TRUE(p.WriteEntry("pic.bmp", bmp.data(), static_cast<UINT32>(bmp.size()), 0));
        ASSERT_TRUE(p.WriteEntry("arrow.cur", cur.data(), static_cast<UINT32>(cur.size()), 0));
        // 21 bytes is one short of the 22 that the header and directory entry take, so the image
        // data is missing altogether.
        ASSERT_TRUE(p.WriteEntry("bad.cur", cur.data(), 21, 0));
        // Stored without a terminating zero, which is why the check below compares 8 bytes and not
        // strings.
        ASSERT_TRUE(p.WriteEntry("dlg", "TEMPLATE", 8, 0));
        p.Close();
    }
    // Cursors are written to the current folder on their way in, so the test moves to its own
    // folder and goes back at the end.
    char cwd[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, cwd);
    ::SetCurrentDirectoryA(folder.c_str());
    ASSERT_TRUE(ODCtrlInit(pkg.c_str(), 0));
    EXPECT_EQ(ODGetInt("SBContainer", "ScrollSize", 0), 21);
    // In package mode the second argument does not matter: the bitmap is found under HMImage5
    // although the type given is "ignored".
    HBITMAP bmp = ODGetImage(5, "ignored");
    ASSERT_NE(bmp, nullptr);
    BITMAP bm;
    ::GetObject(bmp, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    ::DeleteObject(bmp);
    EXPECT_EQ(ODGetImage(6, "HMImage"), nullptr);

    HCURSOR cursor = ODGetCursor(3);
    ASSERT_NE(cursor, nullptr);
    ICONINFO info;
    ASSERT_TRUE(::GetIconInfo(reinterpret_cast<HICON>(cursor), &info));
    // The 16 x 16 cursor comes at the system's cursor size, its hot spot (5, 6) with it.
    EXPECT_EQ(info.xHotspot, static_cast<DWORD>(5 * ::GetSystemMetrics(SM_CXCURSOR) / 16));
    EXPECT_EQ(info.yHotspot, static_cast<DWORD>(6 * ::GetSystemMetrics(SM_CYCURSOR) / 16));
    // GetIconInfo hands out new bitmaps that the caller must delete; a monochrome cursor has no
    // colour bitmap, hence the null checks.
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    ::DestroyCursor(cursor);
    // The cursor passes through "temp.cur" in the current folder, which is gone afterwards.
    EXPECT_EQ(::GetFileAttributesA((folder + "temp.cur").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ODGetCursor(4), nullptr); // a cut-off cursor file
    EXPECT_EQ(ODGetCursor(9), nullptr); // no such key

    void* tpl = ODGetDialogTemplate(4);
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(memcmp(tpl, "TEMPLATE", 8), 0);
    // The template is a heap copy owned by the caller, to be released with free.
    free(tpl);
    EXPECT_EQ(ODGetDialogTemplate(5), nullptr);
    ODCtrlUninit();
    ::SetCurrentDirectoryA(cwd);
}
