/*
 * Checks how a module's version is found, read, compared and parsed. SharedFolder prepares a temp
 * folder with the control file and a registry value that points to it, so it must stay alive while
 * the shared lookups run. The tests then follow one version object through good and failed loads,
 * and feed the parser texts with missing, extra and oversized parts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/data/HMFileUtil.h"
#include "core/data/HMModuleVersion.h"
#include "TempDir.h"

namespace
{

// This name is the last part of kTestKeyPath and the two must agree: the fixture writes under the
// full path, while the lookups get only the short name.
const char kTestKey[] = "CoreDataTest";
const char kTestKeyPath[] = "Software\\Hollowmere\\Game\\CoreDataTest";

// The platform key of this test points at a temp folder holding the control file.
class SharedFolder
{
public:
    SharedFolder()
    {
        char exeDir[MAX_PATH];
        GetModuleDir(exeDir);
        std::string src = std::string(exeDir) + "\\coredata_fixtures\\RIDaRido.rar";
        // FALSE lets the copy replace an existing file. Only the copy's result reaches Ready; a
        // registry failure shows up when the test asks for the folder.
        m_copied = CopyFileA(src.c_str(), (m_dir / "RIDaRido.rar").c_str(), FALSE) != 0;
        HKEY h;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kTestKeyPath, 0, NULL, 0, KEY_WRITE, NULL, &h,
                            NULL) == ERROR_SUCCESS)
        {
            // The size of a REG_SZ value includes the ending null, hence the + 1.
            RegSetValueExA(h, "path", 0, REG_SZ, (const BYTE*)m_dir.Path().c_str(),
                           (DWORD)m_dir.Path().size() + 1);
            RegCloseKey(h);
        }
    }
    ~SharedFolder() { RegDeleteKeyA(HKEY_CURRENT_USER, kTestKeyPath); }
    bool Ready() const { return m_copied; }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
    bool m_copied;
};

} // namespace

TEST(ModuleVersion, ControlFileInTheSharedFolder)
{
    SharedFolder shared;
    ASSERT_TRUE(shared.Ready());
    char folder[MAX_PATH];
    ASSERT_TRUE(GetSharedFolder(kTestKey, folder));
    EXPECT_EQ(shared.Dir().Path(), folder);

    CHMModuleVersion v;
    ASSERT_TRUE(v.LoadShared("RIDaRido.rar", kTestKey));
    EXPECT_STREQ("2.2.0.0", v.GetVersionText());
    EXPECT_EQ(shared.Dir() / "RIDaRido.rar", v.GetPath());

    struct Case
    {
        const char* text;
        BOOL atLeast, equal;
    };
    const Case cases[] = {
        {"2.2.0.0", 1, 1}, {"2.1.9.9", 1, 0}, {"2,2", 1, 1},  {"2.2.0.1", 0, 0},
        {"3", 0, 0},       {"2", 1, 0},       {"1.99", 1, 0}, {"2.2.0.0.9", 1, 1},
        {"", 1, 0},        {"10.0", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.atLeast, v.IsAtLeast(c.text));
        EXPECT_EQ(c.equal, v.IsEqual(c.text));
    }

    const char* s = v.QueryString("FileVersion", 0xFFFF, 0xFFFF);
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("2.2.0.0", s);
    s = v.QueryString("FileDescription", 0x0804, 936);
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("Advertising control", s);
    EXPECT_EQ(nullptr, v.QueryString("Missing", 0xFFFF, 0xFFFF));

    // A platform key without the value fails and changes nothing.
    EXPECT_FALSE(v.LoadShared("RIDaRido.rar", "CoreDataTestMissing"));
    EXPECT_STREQ("2.2.0.0", v.GetVersionText());
    // Here the folder is found but the file is not, and unlike the failure before it this one
    // clears the version already loaded.
    EXPECT_FALSE(v.LoadShared("NoSuchFile.dll", kTestKey));
    EXPECT_STREQ("", v.GetVersionText());
}

TEST(ModuleVersion, FileWithoutVersionResource)
{
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir / "plain.dll", "not a module"));
    CHMModuleVersion v;
    EXPECT_FALSE(v.Load((dir / "plain.dll").c_str()));
    EXPECT_STREQ("", v.GetVersionText());
    // The OR is 0 only when all four parts are 0.
    EXPECT_EQ(0, v.GetVersion()[0] | v.GetVersion()[1] | v.GetVersion()[2] | v.GetVersion()[3]);
    EXPECT_TRUE(v.IsAtLeast("0.0.0.0"));
    EXPECT_FALSE(v.IsAtLeast("0.0.0.1"));
    EXPECT_EQ(nullptr, v.QueryString("FileVersion", 0xFFFF, 0xFFFF));

    // No path: the module that holds this code, here the test program (no version resource).
    EXPECT_EQ(GetModuleHandleA(NULL), GetThisModuleHandle());
    EXPECT_FALSE(v.Load(NULL));
}

TEST(ModuleVersion, VersionTexts)
{
    struct Case
    {
        const char* text;
        WORD v[4];
    };
    // Parts are 16 bits wide, so 70000 wraps to 70000 - 65536 = 4464. In "1,2.3" the text before
    // the dot gives 1 and the 3 becomes the second part.
    const Case cases[] = {
        {"3", {3, 0, 0, 0}},     {"2,2", {2, 2, 0, 0}},        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"1,2.3", {1, 3, 0, 0}}, {"70000.1", {4464, 1, 0, 0}}, {NULL, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // Filled with 9 so that a part the parser fails to write shows up, also for the NULL text.
        WORD v[4] = {9, 9, 9, 9};
        ParseVersionText(c.text, v);
        EXPECT_EQ(0, memcmp(c.v, v, sizeof(v)));
    }
    // Only the first 63 characters count.
    std::string longText = std::string(62, '0') + "1.5";
    WORD v[4];
    ParseVersionText(longText.c_str(), v);
    EXPECT_EQ(1, v[0]);
    EXPECT_EQ(0, v[1]);

    // The default platform key is "Share".
    char a[MAX_PATH] = "", b[MAX_PATH] = "";
    // The two calls are compared only with each other, so the test holds whether or not the
    // machine has this key.
    EXPECT_EQ(GetSharedFolder("Share", a), GetSharedFolder(NULL, b));
    EXPECT_STREQ(a, b);
}
