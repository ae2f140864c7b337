// The generated default theme holds every file and key that the theme loads.
#include <gtest/gtest.h>

#include <string>

#include "ThemeFileTable.h"
#include "ThemeTestSupport.h"
#include "core/data/HMIniFile.h"
#include "core/image/DibHelpers.h"
#include "core/image/HMAnimImage.h"
#include "core/image/ImageDecode.h"

namespace
{
std::string Bin(const std::string& relative)
{
    return ProgramFolder() + "\\" + relative;
}

std::string FilePath(const ThemeFile& f, int n, char letter)
{
    std::string name = f.letter ? std::string(1, letter) + f.name : f.name;
    return ThemeFolderName(f.folder, n) + "\\" + name;
}

// A file is usable when it exists and decodes as what its name says.
std::string Problem(const std::string& relative)
{
    BYTE* data = NULL;
    UINT size = 0;
    if (!ReadWholeFile(Bin(relative).c_str(), &data, &size))
        return relative + ": missing";
    std::string problem;
    std::string ext = relative.substr(relative.size() - 4);
    for (char& c : ext)
        c = (char)tolower(c);
    ImageKind kind = RecogniseImageKind(data, size);
    if (ext == ".bmp" && (kind != IMAGE_KIND_BMP || !CheckBmpFile(data, size)))
        problem = relative + ": not a whole bitmap file";
    else if (ext == ".png" && kind != IMAGE_KIND_PNG)
        problem = relative + ": not a PNG file";
    else if (ext == ".gif" && kind != IMAGE_KIND_GIF)
        problem = relative + ": not a GIF file";
    delete[] data;
    return problem;
}
} // namespace

TEST(ThemeContent, EveryFileOfEveryThemeAndTileSetIsThereInBothSizeClasses)
{
    std::vector<std::string> problems;
    for (const ThemeFile& f : ThemeFiles())
    {
        int sets = (f.folder == FOLDER_THEME || f.folder == FOLDER_TILES) ? 4 : 1;
        for (int n = 0; n < sets; ++n)
        {
            std::string p = Problem(FilePath(f, n, 'L'));
            if (!p.empty())
                problems.push_back(p);
            if (f.sized)
            {
                p = Problem(FilePath(f, n, 'C'));
                if (!p.empty())
                    problems.push_back(p);
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems[0];
}

TEST(ThemeContent, AwardAnimationsAndTheirAlphaMapsHaveEqualFrameCounts)
{
    for (int theme = 0; theme < 4; ++theme)
        for (int i = 0; i < 3; ++i)
        {
            char name[64];
            snprintf(name, sizeof(name), "default%d\\Laward%d", theme, i);
            CHMAnimImage anim, alpha;
            ASSERT_TRUE(anim.LoadFile(Bin(std::string(name) + ".gif").c_str(), 1)) << name;
            ASSERT_TRUE(alpha.LoadFile(Bin(std::string(name) + "_a.gif").c_str(), 1)) << name;
            EXPECT_GT(anim.GetFrameCount(0), 1) << name;
            EXPECT_EQ(anim.GetFrameCount(0), alpha.GetFrameCount(0)) << name;
            EXPECT_EQ(anim.GetWidth(), alpha.GetWidth()) << name;
            EXPECT_EQ(anim.GetHeight(), alpha.GetHeight()) << name;
        }
}

TEST(ThemeContent, LayoutFileHoldsEveryKey)
{
    CHMIniFile file;
    ASSERT_TRUE(file.LoadFile(Bin("default.thm").c_str()));
    for (const LayoutKey& k : LayoutKeys())
    {
        char value[128] = "";
        file.GetString(k.section.c_str(), k.key.c_str(), "", value, sizeof(value));
        EXPECT_STRNE(value, "") << "[" << k.section << "] " << k.key;
    }
}

TEST(ThemeContent, EachThemeFileHoldsTimingsAndFont)
{
    for (int theme = 0; theme < 4; ++theme)
    {
        CHMIniFile file;
        std::string path = Bin("default" + std::to_string(theme) + ".thm");
        ASSERT_TRUE(file.LoadFile(path.c_str())) << path;
        for (const std::string& key : ThemeOwnKeys())
        {
            size_t slash = key.find('\\');
            char value[64] = "";
            file.GetString(key.substr(0, slash).c_str(), key.substr(slash + 1).c_str(), "", value,
                           sizeof(value));
            EXPECT_STRNE(value, "") << path << ": " << key;
        }
    }
    CHMIniFile choice;
    ASSERT_TRUE(choice.LoadFile(Bin("PEXA.ini").c_str()));
    for (int i = 0; i < 4; ++i)
    {
        char value[64] = "";
        choice.GetString("theme", ("theme" + std::to_string(i)).c_str(), "", value, sizeof(value));
        EXPECT_EQ(std::string(value), "default" + std::to_string(i));
    }
}
