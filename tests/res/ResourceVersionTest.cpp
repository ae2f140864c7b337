// The resource DLL's version information against the program's, by the rules of the start-up
// check: the program is an application and the DLL a DLL, both carry the same file version, and
// the DLL's internal name is the program's followed by a text ending in "Resource". This test
// program carries the program's version information (res/ProgramVersion.rc2).
#include "ResTestSupport.h"
#include "res/version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{
struct VersionInfo
{
    std::vector<char> block;
    VS_FIXEDFILEINFO fixed = {};
    WORD language = 0, codePage = 0;

    bool Read(const std::string& path)
    {
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        if (!size)
            return false;
        block.assign(size + 2, 0);
        if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
            return false;
        VS_FIXEDFILEINFO* f = NULL;
        UINT len = 0;
        if (!VerQueryValueA(block.data(), "\\", (void**)&f, &len) || len < sizeof *f)
            return false;
        fixed = *f;
        WORD* t = NULL;
        if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", (void**)&t, &len) ||
            len < 4)
            return false;
        language = t[0];
        codePage = t[1];
        return true;
    }

    std::string Text(const char* key)
    {
        char path[128];
        snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, key);
        char* value = NULL;
        UINT len = 0;
        if (!VerQueryValueA(block.data(), path, (void**)&value, &len) || !value)
            return std::string();
        return std::string(value);
    }
};

std::string ProgramPath()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    return std::string(path, n);
}
}

TEST(ResourceVersion, DllPassesTheProgramsStartUpCheck)
{
    VersionInfo program, dll;
    ASSERT_TRUE(program.Read(ProgramPath()));
    ASSERT_TRUE(dll.Read(TestProgramFolder() + "\\PEXA_Res.dll"));

    EXPECT_EQ((DWORD)VFT_APP, program.fixed.dwFileType);
    EXPECT_EQ((DWORD)VFT_DLL, dll.fixed.dwFileType);
    EXPECT_EQ(program.fixed.dwFileVersionMS, dll.fixed.dwFileVersionMS);
    EXPECT_EQ(program.fixed.dwFileVersionLS, dll.fixed.dwFileVersionLS);

    std::string programName = program.Text("InternalName");
    std::string dllName = dll.Text("InternalName");
    ASSERT_FALSE(programName.empty());
    EXPECT_EQ(0u, dllName.find(programName)) << dllName;
    ASSERT_GE(dllName.size(), 8u);
    EXPECT_EQ("Resource", dllName.substr(dllName.size() - 8));

    // The texts the about box and the version record read.
    for (const char* key :
         {"FileDescription", "ProductName", "CompanyName", "LegalCopyright", "Comments"})
        EXPECT_FALSE(dll.Text(key).empty()) << key;
    EXPECT_EQ(0x0804, dll.language);
    EXPECT_EQ(936, dll.codePage);
}

TEST(ResourceVersion, VersionNumbersAndTextAgree)
{
    VersionInfo dll;
    ASSERT_TRUE(dll.Read(TestProgramFolder() + "\\PEXA_Res.dll"));
    EXPECT_EQ((DWORD)MAKELONG(PEXA_VER_MINOR, PEXA_VER_MAJOR), dll.fixed.dwFileVersionMS);
    EXPECT_EQ((DWORD)MAKELONG(PEXA_VER_REVISION, PEXA_VER_BUILD), dll.fixed.dwFileVersionLS);
    char text[64];
    snprintf(text, sizeof text, "%d.%d.%d.%d", PEXA_VER_MAJOR, PEXA_VER_MINOR, PEXA_VER_BUILD,
             PEXA_VER_REVISION);
    EXPECT_STREQ(text, PEXA_FILEVERSION_TEXT);
    EXPECT_EQ(text, dll.Text("FileVersion"));
}
