#include "core/text/ProgramDll.h"

#include <gtest/gtest.h>

#include <string>

// DLLs are only ever taken by a full path in an absolute folder; everything else is refused.
TEST(ProgramDll, OnlyFullPathsInAbsoluteFolders)
{
    const std::string own = GetProgramFolder();
    ASSERT_FALSE(own.empty());
    ASSERT_EQ(own.find('\\'), 2u); // "X:\..."
    const std::string longFolder = "C:\\" + std::string(260, 'd');
    struct Case
    {
        const char* name;
        const char* folder;
        std::string path; // empty: refused
    } cases[] = {
        {"x.dll", NULL, own + "\\x.dll"},
        {"x.dll", "", own + "\\x.dll"},
        {"x.dll", "C:\\dlls", "C:\\dlls\\x.dll"},
        {"x.dll", "C:\\dlls\\\\", "C:\\dlls\\x.dll"},
        {"x.dll", "C:\\", "C:\\x.dll"},
        // A folder ending in a double-byte character whose trail byte is 0x5C (D5 5C under
        // code page 936) keeps that character whole.
        {"x.dll", "C:\\g誠", "C:\\g誠\\x.dll"},
        {"x.dll", "C:\\g誠\\", "C:\\g誠\\x.dll"},
        {"x.dll", "C:\\誠\\誠", "C:\\誠\\誠\\x.dll"},
        {"x.dll", "\\\\server\\share", "\\\\server\\share\\x.dll"},
        {"x.dll", "\\dlls", ""}, // the root of whatever the current drive is
        {"x.dll", "dlls", ""},   // the working folder
        {"x.dll", "C:dlls", ""}, // the working folder of drive C:
        {"x.dll", longFolder.c_str(), ""},
        {"..\\x.dll", NULL, ""},
        {"sub\\x.dll", NULL, ""},
        {"C:x.dll", NULL, ""},
        {"", NULL, ""},
        {NULL, NULL, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.path, ProgramDllPath(c.name, c.folder))
            << (c.name ? c.name : "NULL") << " in " << (c.folder ? c.folder : "NULL");
    ASSERT_EQ(std::string("\xD5\x5C"), std::string("誠")); // the sources' narrow texts are GBK
    EXPECT_EQ(NULL, LoadProgramDll("no-such-library.dll"));
    EXPECT_EQ(NULL, LoadProgramDll("kernel32.dll", "dlls")); // never through the search order
}
