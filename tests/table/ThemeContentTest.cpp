// The generated default theme's award animations and cartoon strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include "ThemeTestSupport.h"
#include "core/image/HMAnimImage.h"
#include "table/GameTheme.h"

namespace
{
std::string Bin(const std::string& relative)
{
    return ProgramFolder() + "\\" + relative;
}
} // namespace

// Every file and key is read back by the content check program (tools/content_check); this
// checks what it cannot: the award animations decode with frame counts that match their maps.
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

// A win's cartoon holds its last frame over the winner's hand until the next hand begins, and a
// claim's cartoon ends on it: the last frame of every strip is clear, the middle one is seen.
TEST(ThemeContent, CartoonsEndOnAClearFrame)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, NULL));
    for (const char* kind : {"cartoon", "endcartoon"})
        for (int n = 0; n < 10; ++n)
        {
            char name[64];
            snprintf(name, sizeof(name), "ACartoon\\L%s%d.png", kind, n);
            const std::string path = Bin(name);
            if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
                continue; // the end cartoons 3, 5, 6 and 7 are not made
            SCOPED_TRACE(name);
            std::wstring wide(path.begin(), path.end());
            Gdiplus::Bitmap strip(wide.c_str());
            ASSERT_EQ(Gdiplus::Ok, strip.GetLastStatus());
            const int cells = CartoonFrameCount(n);
            const int cell = (int)strip.GetWidth() / cells;
            ASSERT_GT(cell, 0);
            auto strongest = [&](int k)
            {
                int most = 0;
                for (int y = 0; y < (int)strip.GetHeight(); ++y)
                    for (int x = k * cell; x < (k + 1) * cell; ++x)
                    {
                        Gdiplus::Color c;
                        strip.GetPixel(x, y, &c);
                        most = std::max(most, (int)c.GetA());
                    }
                return most;
            };
            EXPECT_GT(strongest(cells / 2), 200) << "the middle frame is seen";
            EXPECT_LT(strongest(cells - 1), 8) << "the last frame leaves the table as it is";
        }
    Gdiplus::GdiplusShutdown(token);
}
