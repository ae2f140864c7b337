// Loading the generated theme: both size classes, every required file, the message box for a
// missing image, corrupt files, the run-time theme switch and the re-layout.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <set>
#include <string>

#include "ThemeFiles.h"
#include "ThemeTestSupport.h"
#include "support/Sweep.h"
#include "table/GameTheme.h"
#include "table/ThemeNames.h"
#include "core/text/ProgramDll.h"
#include "tests/images/FlatJpeg.h"
#include "tests/images/ImageFixtures.h"

namespace
{
std::string LetterPath(const ThemeFile& f, char letter = 'L')
{
    // The class letter goes in front of the file name, not the folder, and only for files that
    // have one: Ltileface3.png, but Dice.bmp.
    return ThemeFolderName(f.folder, 0) + "\\" + (f.letter ? std::string(1, letter) : "") + f.name;
}

int BitmapWidth(HBITMAP h)
{
    BITMAP bm;
    // Null and a handle that is no bitmap both give 0, so one comparison with 0 covers every
    // failure.
    return (h && GetObject(h, sizeof(bm), &bm)) ? bm.bmWidth : 0;
}
} // namespace

TEST(ThemeLoad, LoadsAtBothSizeClasses)
{
    struct Case
    {
        int w, h;
        // What the window size must select: 1024 by 743 the small class with 44 by 64 tiles, 1280
        // by 1024 the large one with 52 by 76.
        int tileCx, tileCy, faceOffset;
    } cases[] = {{1024, 743, 44, 64, 16}, {1280, 1024, 52, 76, 22}};
    for (const Case& c : cases)
    {
        ThemeWorkDir dir;
        ThemeFrame frame;
        // Recorder and log capture are made before the theme, so they see everything the load
        // reports.
        MessageBoxRecorder boxes;
        LogCapture log;
        CGameTheme theme;
        ASSERT_TRUE(theme.LoadTheme(NULL, c.w, c.h)) << c.w << "x" << c.h;
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
        EXPECT_STREQ(theme.m_szThemeName, "default0");
        EXPECT_EQ(theme.m_nWindowWidth, c.w);
        EXPECT_EQ(theme.m_sTileSize[3].cx, c.tileCx);
        EXPECT_EQ(theme.m_sTileSize[3].cy, c.tileCy);
        EXPECT_EQ(theme.m_nFaceOffsetY, c.faceOffset);
        for (int v = 0; v < THEME_TILE_VIEWS; ++v)
            EXPECT_NE(theme.m_hTileBody[v], (HBITMAP)NULL) << v;
        // Some views share one object under two indexes: bodies 6 and 4, bodies 19 and 17, faces
        // 16 and 4. Code that frees or replaces images must treat such a pair as one.
        EXPECT_EQ(theme.m_hTileBody[6], theme.m_hTileBody[4]);
        EXPECT_EQ(theme.m_hTileBody[19], theme.m_hTileBody[17]);
        for (int v : {3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21})
        {
            ASSERT_NE(theme.m_pTileFace[v], nullptr) << v;
            EXPECT_GT(theme.m_sFaceCell[v].cx, 0) << v;
            // A face cell fits on its tile with the two-pixel margin.
            EXPECT_LE(theme.m_sFaceCell[v].cx + 2, theme.m_sTileSize[v].cx) << v;
        }
        EXPECT_EQ(theme.m_pTileFace[16], theme.m_pTileFace[4]);
        for (HBITMAP h : theme.m_hGamePane)
            EXPECT_NE(h, (HBITMAP)NULL);
        EXPECT_EQ(theme.m_AwardAnim[0].GetFrameCount(0), theme.m_AwardAnimA[0].GetFrameCount(0));
        EXPECT_NE(theme.m_hFont, (HFONT)NULL);
        EXPECT_NE(theme.m_hFontBigBold, (HFONT)NULL);
        // The bitmap object and the plain handle refer to the same GDI bitmap, so it must not be
        // deleted through both.
        EXPECT_EQ(theme.m_bmpCheckIn.GetSafeHandle(), (HGDIOBJ)theme.m_hCheckIn);
        EXPECT_EQ(theme.GetCartoonTiming(CARTOON_DICE).nLoop, 60);
        EXPECT_NE(theme.m_hBufOldBitmap, (HBITMAP)NULL);
        EXPECT_GT(BitmapWidth(theme.m_hMainButton[15]), 0);
        // Not every slot of the button array has a picture; code that walks it must expect null.
        EXPECT_EQ(theme.m_hMainButton[1], (HBITMAP)NULL);
    }
}

TEST(ThemeLoad, EachRequiredFileMissingFailsWithItsLogLine)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    MessageBoxRecorder boxes;
    // The stride thins out the sweep, as each step loads a whole theme: a stride of 10 tests files
    // 0, 10, 20 and so on.
    const long stride = SweepStride();
    int checked = 0;
    long index = 0;
    for (const ThemeFile& f : ThemeFiles())
    {
        // Files without a log line are skipped before the index moves on, so the stride counts
        // only files that can be tested.
        if (f.logLine.empty() || index++ % stride)
            continue;
        std::string path = LetterPath(f);
        // Only one file is missing at a time, so that the result and the log line belong to it
        // alone.
        ASSERT_TRUE(dir.Hide(path)) << path;
        LogCapture log;
        {
            // The inner scope destroys the theme before the file is put back and the next round
            // begins.
            CGameTheme theme;
            BOOL loaded = theme.LoadTheme(NULL, 1024, 743);
            // Every file here must log when it is missing, but only a fatal one makes the load
            // fail.
            EXPECT_EQ(loaded, f.fatal ? FALSE : TRUE) << path;
            EXPECT_TRUE(HasLogLine(log, f.logLine))
                << path << " should log \"" << f.logLine << "\"";
        }
        ASSERT_TRUE(dir.Unhide(path)) << path;
        ++checked;
    }
    EXPECT_TRUE(boxes.texts.empty());
    // Keeps the sweep from passing with next to nothing tested; the bound shrinks with the stride.
    EXPECT_GT(checked, 100 / stride);
}

TEST(ThemeLoad, LargeClassFileMissingFailsOnlyInALargeFrame)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    // Files with the letter C belong to the large class. The small window must load without this
    // one, while 1400 by 900 needs it.
    ASSERT_TRUE(dir.Hide("tile0\\Ctilebody0.bmp"));
    CGameTheme small;
    EXPECT_TRUE(small.LoadTheme(NULL, 1024, 743));
    LogCapture log;
    CGameTheme large;
    EXPECT_FALSE(large.LoadTheme(NULL, 1400, 900));
    EXPECT_TRUE(HasLogLine(log, "Load Resouce Error::tilebody.bmp"));
}

TEST(ThemeLoad, MissingImagesShowOneBoxEachAndTheLoadGoesOn)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    std::set<std::string> expected;
    for (const ThemeFile& f : ThemeFiles())
    {
        // The length is tested first because size() - 4 is unsigned and would wrap to a huge
        // position for a shorter name.
        if (f.name.size() < 4 || f.name.compare(f.name.size() - 4, 4, ".png") != 0)
            continue;
        std::string path = LetterPath(f);
        ASSERT_TRUE(dir.Hide(path)) << path;
        // The box names the full path, so the expected text is built from the work folder.
        expected.insert(dir.Path(path) + "加载失败！");
    }
    MessageBoxRecorder boxes;
    CGameTheme theme;
    EXPECT_TRUE(theme.LoadTheme(NULL, 1024, 743));
    std::set<std::string> shown(boxes.texts.begin(), boxes.texts.end());
    EXPECT_EQ(shown, expected);
    // The sets above hide repeats, so the plain count is compared as well: a file reported twice
    // would make it larger.
    EXPECT_EQ(boxes.texts.size(), expected.size()) << "one box per file";
    // The empty images stay in their members and draw nothing.
    ASSERT_NE(theme.m_pSquare, nullptr);
    EXPECT_EQ(theme.m_pSquare->GetWidth(), 0u);
}

// The theme is read from the program's folder (here: the test's copy of it), whatever the
// working folder holds: a working folder chosen by whoever starts the program cannot swap
// the table's pictures or layout.
TEST(ThemeLoad, FilesComeFromTheBaseFolderNotTheWorkingFolder)
{
    // NULL selects the program's own folder as the base.
    SetThemeBaseFolder(NULL);
    EXPECT_EQ(ThemeBaseFolder(), GetProgramFolder());
    char path[MAX_PATH];
    ASSERT_TRUE(FormatThemePath(path, sizeof(path), "Share", 'L', "tileface3.png"));
    EXPECT_EQ(std::string(path), GetProgramFolder() + "\\Share\\Ltileface3.png");

    ThemeWorkDir dir;
    ThemeFrame frame;
    MessageBoxRecorder boxes;
    // A working folder of its own, with a dice picture and a theme choice planted in it.
    ThemeWorkDir planted({"PEXA.ini"});
    ASSERT_TRUE(CreateDirectoryA(planted.Path("Share").c_str(), NULL));
    // The planted file is a sound picture under the dice's name. Reading it by mistake would raise
    // no error, so only the comparison of sizes below can tell.
    ASSERT_TRUE(planted.Write("Share\\Dice.bmp", dir.Read("default0\\LFlower.bmp")));
    ASSERT_TRUE(planted.Write("PEXA.ini", "[theme]\r\ntheme0=elsewhere\r\n"));
    // Sets the base to the first folder while the working folder remains the planted one; from
    // here on the two differ, which is the case under test.
    SetThemeBaseFolder(dir.Path().c_str());
    CGameTheme theme;
    ASSERT_TRUE(theme.LoadTheme(NULL, 1024, 743));
    EXPECT_STREQ(theme.m_szThemeName, "default0");
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
    BITMAP dice, genuine;
    ASSERT_TRUE(GetObject(theme.m_hDice, sizeof dice, &dice));
    // Reads the genuine file by its full path and without the theme's code, for an independent
    // measure.
    HBITMAP h = (HBITMAP)LoadImageA(NULL, dir.Path("Share\\Dice.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                                    LR_LOADFROMFILE);
    ASSERT_TRUE(GetObject(h, sizeof genuine, &genuine));
    DeleteObject(h);
    EXPECT_EQ(dice.bmWidth, genuine.bmWidth);
    EXPECT_EQ(dice.bmHeight, genuine.bmHeight);
    theme.FreeAll();
    // The base folder is shared by the whole process, so it is reset for the tests that follow.
    SetThemeBaseFolder(NULL);
}

// Theme pictures pass the same walks as every other picture before the system's decoders see
// them: a JPEG of a thousand repeated scans in a bitmap's place (the system's picture loader
// takes JPEG bytes whatever the name) and a PNG whose chunk claims two gigabytes.
TEST(ThemeLoad, PicturesThatFailTheirWalkNeverReachTheDecoder)
{
    std::vector<fx::JpegScan> repeated = {{0, 0, 0, 0}};
    repeated.insert(repeated.end(), 1000, fx::JpegScan{1, 63, 0, 0});
    const fx::Bytes jpeg = fx::FlatProgressiveJpeg(4096, repeated);
    fx::Bytes png = fx::MakePngRgba(4, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
    // The first 33 bytes are the PNG signature (8) and the complete IHDR chunk (25), so the false
    // chunk stands where a reader expects the next one.
    fx::Bytes claiming(png.begin(), png.begin() + 33);
    // The chunk claims 2147483632 bytes of data but carries 107: the seven letters of "Comment"
    // and 100 fillers. The rest of the real picture follows it.
    fx::Put32BE(claiming, 0x7FFFFFF0u);
    const char text[] = "tEXtComment";
    // Eleven characters leave out the string's closing zero.
    claiming.insert(claiming.end(), text, text + 11);
    claiming.insert(claiming.end(), 100, 'x');
    claiming.insert(claiming.end(), png.begin() + 33, png.end());

    ThemeWorkDir dir;
    ThemeFrame frame;
    {
        ASSERT_TRUE(dir.Write("Share\\Dice.bmp", std::string(jpeg.begin(), jpeg.end())));
        MessageBoxRecorder boxes;
        LogCapture log;
        CGameTheme theme;
        // The dice picture is required, so refusing it fails the load. The PNG in the second block
        // is not: there the load succeeds with a message box and an empty image.
        EXPECT_FALSE(theme.LoadTheme(NULL, 1024, 743));
        EXPECT_TRUE(log.Contains("Dice.bmp is not a picture to decode"));
        EXPECT_TRUE(HasLogLine(log, "Load Resource Error::Share\\dice.bmp"));
    }
    {
        // A new folder, so that the broken dice picture of the first block plays no part.
        ThemeWorkDir fresh;
        ASSERT_TRUE(
            fresh.Write("default0\\LSquare.png", std::string(claiming.begin(), claiming.end())));
        MessageBoxRecorder boxes;
        LogCapture log;
        CGameTheme theme;
        EXPECT_TRUE(theme.LoadTheme(NULL, 1024, 743));
        EXPECT_TRUE(log.Contains("LSquare.png is not a picture to decode"));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{fresh.Path("default0\\LSquare.png") +
                                                        "加载失败！"});
        ASSERT_NE(theme.m_pSquare, nullptr);
        EXPECT_EQ(theme.m_pSquare->GetWidth(), 0u);
    }
}

TEST(ThemeLoad, CorruptFilesAreRefusedWithALogLineAndNeverCrash)
{
    struct Case
    {
        const char* file;
        int keep;         // bytes kept of the original (-1: replaced by text)
        const char* text; // replacement
        size_t textLen;
        BOOL loads;
        const char* logLine;
        size_t boxes; // message boxes shown when no log line is looked for
    } cases[] = {
        {"default0\\LGamePane0.bmp", 60, "", 0, FALSE, "Load Resouce Error::GamePane.bmp", 0},
        {"tile0\\Ltilebody3.bmp", 2000, "", 0, FALSE, "Load Resouce Error::tilebody.bmp", 0},
        {"default0\\Laward1.gif", 40, "", 0, FALSE, "Load Resource Error::award1.gif", 0},
        // A GIF with a header, a screen descriptor and no frame at all: an animation that
        // draws nothing.
        {"default0\\Laward2_a.gif", -1, "GIF89a\x10\x00\x10\x00\x00\x00\x00;", 14, TRUE,
         NULL, 0},
        {"default0\\LFlower.bmp", 0, "", 0, FALSE, "Load Resouce Error::Flower.bmp", 0},
        {"Share\\Ltileface3.png", 100, "", 0, TRUE, NULL, 1},
    };
    for (const Case& c : cases)
    {
        ThemeWorkDir dir;
        ThemeFrame frame;
        MessageBoxRecorder boxes;
        // The length is passed along because the GIF text contains zero bytes, at which a plain
        // string would end: 6 bytes of signature, 7 of screen descriptor and 1 trailer make 14. A
        // keep of 0 writes an empty file.
        std::string bytes =
            c.keep >= 0 ? dir.Read(c.file).substr(0, c.keep) : std::string(c.text, c.textLen);
        ASSERT_TRUE(dir.Write(c.file, bytes)) << c.file;
        LogCapture log;
        CGameTheme theme;
        EXPECT_EQ(theme.LoadTheme(NULL, 1024, 743), c.loads) << c.file;
        // The box count is compared only for the cases without a log line: none for the GIF
        // without frames, one for the cut PNG.
        if (c.logLine)
            EXPECT_TRUE(HasLogLine(log, c.logLine)) << c.file;
        else
            EXPECT_EQ(boxes.texts.size(), c.boxes) << c.file;
    }
}

TEST(ThemeLoad, ThemeChoiceComesFromTheIniAndRefusesPaths)
{
    struct Case
    {
        // The number picks the key: with 3 the name comes from theme3, while 1 looks for theme1,
        // finds none and falls back to default0. A name with a path in it falls back too, and one
        // of 34 characters is cut to 31.
        DWORD skinBack;
        const char* ini;
        const char* expected;
    } cases[] = {{3, "[theme]\r\ntheme3=blue\r\n", "blue"},
                 {1, "[theme]\r\ntheme3=blue\r\n", "default0"},
                 {0, "", "default0"},
                 {0, "[theme]\r\ntheme0=..\\..\\Windows\r\n", "default0"},
                 {0, "[theme]\r\ntheme0=abcdefghijklmnopqrstuvwxyz01234567\r\n",
                  "abcdefghijklmnopqrstuvwxyz01234"}};
    for (const Case& c : cases)
    {
        ThemeWorkDir dir(std::vector<std::string>{});
        ThemeFrame frame;
        frame.frame.settings.SkinBack = c.skinBack;
        // For the empty text no file is written, which tests a missing ini rather than an empty
        // one.
        if (c.ini[0])
            dir.Write("PEXA.ini", c.ini);
        CGameTheme theme;
        theme.LoadTheme(NULL, 1024, 743); // fails later: the folder has no images
        // The name is settled before the images are looked for, so it can be checked although the
        // load fails.
        EXPECT_STREQ(theme.m_szThemeName, c.expected) << c.ini;
    }
}

TEST(ThemeLoad, SetThemeSwitchesAndAFailedSwitchRestoresTheOldTheme)
{
    // Both themes' folders and files are listed, because the switch below needs default1 and tile1
    // as well.
    ThemeWorkDir dir({"default0", "default1", "tile0", "tile1", "Share", "ACartoon", "default.thm",
                      "default0.thm", "default1.thm", "PEXA.ini"});
    ThemeFrame frame;
    MessageBoxRecorder boxes;
    CGameTheme theme;
    ASSERT_TRUE(theme.LoadTheme(NULL, 1024, 743));
    // Kept to show that a switch does not load the shared pictures again.
    HBITMAP checkIn = theme.m_hCheckIn;
    HBITMAP oldPane = theme.m_hGamePane[8];

    // A good switch: new panes and tile bodies; the shared check boxes are the same objects.
    frame.frame.settings.SkinTile = 1;
    // The caller changes the settings first and then calls SetTheme.
    frame.frame.settings.SkinBack = 1;
    EXPECT_TRUE(theme.SetTheme("default1"));
    EXPECT_STREQ(theme.m_szThemeName, "default1");
    EXPECT_EQ(theme.m_hCheckIn, checkIn);
    EXPECT_EQ(theme.m_bmpCheckIn.GetSafeHandle(), (HGDIOBJ)checkIn);
    EXPECT_NE(theme.m_hGamePane[8], (HBITMAP)NULL);
    EXPECT_EQ(theme.m_pTileFace[16], theme.m_pTileFace[4]);
    (void)oldPane;

    // A broken theme: everything comes back as it was, settings included.
    frame.frame.settings.SkinTile = 3;
    frame.frame.settings.SkinBack = 3;
    LogCapture log;
    EXPECT_FALSE(theme.SetTheme("missing"));
    EXPECT_STREQ(theme.m_szThemeName, "default1");
    // The failed switch also takes back the numbers the caller had set: they return to 1, those of
    // the last theme that loaded, not to 3.
    EXPECT_EQ(frame.frame.settings.SkinTile, 1u);
    EXPECT_EQ(frame.frame.settings.SkinBack, 1u);
    // The failure comes while panes are being loaded, so each one must be there again afterwards.
    for (HBITMAP h : theme.m_hGamePane)
        EXPECT_NE(h, (HBITMAP)NULL);
    EXPECT_NE(theme.m_hTileBody[3], (HBITMAP)NULL);
    EXPECT_NE(theme.m_hFont, (HFONT)NULL);
    EXPECT_TRUE(HasLogLine(log, "Load Resouce Error::GamePane.bmp"));

    // No name, or a path: nothing changes.
    LogCapture log2;
    // Names refused at once must leave the loaded images and the current name alone, as the last
    // two checks confirm.
    EXPECT_FALSE(theme.SetTheme(""));
    EXPECT_FALSE(theme.SetTheme(NULL));
    EXPECT_FALSE(theme.SetTheme("..\\default0"));
    EXPECT_TRUE(HasLogLine(log2, "Load Resouce Error::ThemeName"));
    EXPECT_STREQ(theme.m_szThemeName, "default1");
    EXPECT_NE(theme.m_hGamePane[0], (HBITMAP)NULL);
}

TEST(ThemeLoad, CleanUpTwiceFreesNothingTwice)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    CGameTheme theme;
    ASSERT_TRUE(theme.LoadTheme(NULL, 1024, 743));
    // The second round finds everything already freed, so each release has to clear the members it
    // frees.
    theme.ReleaseImages();
    theme.FreeAnimImages();
    theme.FreeAll();
    theme.ReleaseImages();
    theme.FreeAnimImages();
    theme.FreeAll();
    // These indexes share their object with another view. They must be cleared together with it,
    // or the next release would free the same object through the second index.
    EXPECT_EQ(theme.m_hTileBody[6], (HBITMAP)NULL);
    EXPECT_EQ(theme.m_pTileFace[16], nullptr);
    EXPECT_EQ(theme.m_AwardAnim[0].GetCount(), 0);
    // A second load after the clean-up fills everything again.
    EXPECT_TRUE(theme.SetTheme("default0"));
    EXPECT_EQ(theme.m_pTileFace[16], theme.m_pTileFace[4]);
}

TEST(ThemeLoad, ReLayoutKeepsTheClassOrReloadsTheSizedImages)
{
    ThemeWorkDir dir;
    ThemeFrame frame;
    CGameTheme theme;
    ASSERT_TRUE(theme.LoadTheme(NULL, 1024, 743));
    // The wall rectangle stands for the layout: working it out again at the same size must give
    // the same result.
    RECT wall = theme.m_rcWall[3];
    EXPECT_TRUE(theme.ReLayout(1024, 743));
    EXPECT_TRUE(EqualRect(&wall, &theme.m_rcWall[3]));

    // Another class: the layout file is not read again, the images change size.
    ASSERT_TRUE(dir.Hide("default.thm"));
    EXPECT_TRUE(theme.ReLayout(1280, 1000));
    EXPECT_EQ(theme.m_sTileSize[3].cx, 52);
    EXPECT_EQ(theme.m_nFaceOffsetY, 22);
    EXPECT_EQ(theme.m_nWindowHeight, 1000);
    EXPECT_NE(theme.m_hFont, (HFONT)NULL);
    // The shared face must be shared again after the images were reloaded, not left pointing at
    // the freed one.
    EXPECT_EQ(theme.m_pTileFace[17], theme.m_pTileFace[5]);

    // The same class again: the layout file is read, and missing it fails.
    LogCapture log;
    // 1300 by 1000 is in the same class as 1280 by 1000, so only the layout is worked out anew,
    // and that path starts from the file.
    EXPECT_FALSE(theme.ReLayout(1300, 1000));
    EXPECT_TRUE(HasLogLine(log, "Load Resouce Error::rcGamePane"));
    ASSERT_TRUE(dir.Unhide("default.thm"));
    // The same call succeeds once the file is back, so a failed re-layout leaves the theme able to
    // try again.
    EXPECT_TRUE(theme.ReLayout(1300, 1000));
}

TEST(ThemeLoad, BitmapsDecodeAlikeThroughBothLoaders)
{
    ThemeWorkDir dir;
    for (const char* path :
         {"default0\\LGamePane8.bmp", "tile0\\Ltilebody3.bmp", "Share\\Dice.bmp"})
    {
        CGameTheme ole, decoder;
        // The flag picks the loader: one object keeps the default path, the other takes the one
        // for the old system.
        decoder.m_bWin9x = TRUE;
        HBITMAP a = ole.LoadBitmapPath(path);
        HBITMAP b = decoder.LoadBitmapPath(path);
        ASSERT_NE(a, (HBITMAP)NULL) << path;
        ASSERT_NE(b, (HBITMAP)NULL) << path;
        BITMAP ba, bb;
        GetObject(a, sizeof(ba), &ba);
        GetObject(b, sizeof(bb), &bb);
        EXPECT_EQ(ba.bmWidth, bb.bmWidth) << path;
        EXPECT_EQ(ba.bmHeight, bb.bmHeight) << path;
        // The same pixel from both, read through a screen DC.
        HDC dc = CreateCompatibleDC(NULL);
        HGDIOBJ old = SelectObject(dc, a);
        // GetPixel reads through a DC, so each bitmap is selected in turn. The second uses the
        // first one's middle, which is the same point because the sizes were compared above.
        COLORREF pa = GetPixel(dc, ba.bmWidth / 2, ba.bmHeight / 2);
        SelectObject(dc, b);
        COLORREF pb = GetPixel(dc, ba.bmWidth / 2, ba.bmHeight / 2);
        // Takes the second bitmap out of the DC, so that both can be deleted below.
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_EQ(pa, pb) << path;
        // LoadBitmapPath leaves its result to the caller, who has to delete it.
        DeleteObject(a);
        DeleteObject(b);
    }
    CGameTheme theme;
    EXPECT_EQ(theme.LoadBitmapPath("default0\\missing.bmp"), (HBITMAP)NULL);
    // A null path gives a null bitmap, just as a missing file does.
    EXPECT_EQ(theme.LoadBitmapPath(NULL), (HBITMAP)NULL);
}
