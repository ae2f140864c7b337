// The generated default theme's award animations.
#include <gtest/gtest.h>

#include <string>

#include "ThemeTestSupport.h"
#include "core/image/HMAnimImage.h"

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
