/*
 * Runs the path, file and shell helpers against real files, mostly inside a TempDir, and compares
 * the results with literal texts or folder listings. WriteAll and ReadAll set up and inspect files
 * apart from the helpers being tested, and Entries shows exactly what a call left behind. Many
 * paths hold GBK characters whose second byte equals a backslash, so a helper that scans byte by
 * byte would split them. One initializer runs before main and turns a copy of this program into a
 * short-lived child that reports its own folder. The environment variable, registry key and
 * message box hook that tests change are put back by the same test.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <set>
#include <vector>
#include <string>

#include "core/data/HMFileUtil.h"
#include "core/data/HMShellUtil.h"
#include "core/text/TextHash.h"
#include "AfxMsgBox.h"
#include "TempDir.h"

namespace
{

// Two GBK characters whose trail byte is 0x5C ("\").
const char kTrail5C_1[] = "乗";
const char kTrail5C_2[] = "淺";

// Names of files and folders directly inside folder, without "." and "..". A set makes comparisons
// independent of the order in which Windows lists them; a folder that can't be opened gives an
// empty set.
std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, ".."))
            names.insert(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

} // namespace

TEST(FileUtil, GbkTrailBytesAreNotSeparators)
{
    // Byte 1 is the trail byte only when the literal is stored as two GBK bytes; in another
    // encoding the path tests would no longer contain the 0x5C they are about.
    ASSERT_EQ(0x5C, (BYTE)kTrail5C_1[1]) << "sources must be compiled to GBK";
    // The ANSI code page decides how the "A" functions split bytes into characters, so under
    // another one the same 0x5C could count as a real separator.
    ASSERT_EQ(936u, GetACP()) << "tests run under the Chinese ANSI code page";
}

TEST(FileUtil, PathTexts)
{
    const std::string g1 = kTrail5C_1, g2 = kTrail5C_2;
    struct Case
    {
        // The input path, then the text expected from each helper, in the order in which the loop
        // calls them.
        std::string path, stripFileName, stripPath, namePart, cutLast, addSlash, removeSlash;
    };
    // In the second row a real backslash follows the 0x5C of the first character, and the last
    // name ends in 0x5C too; only the real one may cut. "C:file" shows a difference: StripFileName
    // and StripPath split at the colon, GetFileNamePart and CutLastComponent do not. The last row
    // has no separator at all, so only AddTrailingBackslash changes it.
    const Case cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir", "file.txt", "file.txt", "C:\\dir", "C:\\dir\\file.txt\\",
         "C:\\dir\\file.txt"},
        {"C:\\" + g1 + "\\" + g2, "C:\\" + g1, g2, g2, "C:\\" + g1, "C:\\" + g1 + "\\" + g2 + "\\",
         "C:\\" + g1 + "\\" + g2},
        {"C:\\dir\\" + g1 + g2 + "\\", "C:\\dir\\" + g1 + g2, "", "", "C:\\dir\\" + g1 + g2,
         "C:\\dir\\" + g1 + g2 + "\\", "C:\\dir\\" + g1 + g2},
        {"C:file", "C", "file", "C:file", "C:file", "C:file\\", "C:file"},
        {g1 + "name", g1 + "name", g1 + "name", g1 + "name", g1 + "name", g1 + "name\\",
         g1 + "name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        char buf[MAX_PATH];
        // The helpers edit their argument in place, so buf is filled afresh before each one.
        strcpy(buf, c.path.c_str());
        StripFileName(buf);
        EXPECT_EQ(c.stripFileName, buf);
        strcpy(buf, c.path.c_str());
        EXPECT_TRUE(StripPath(buf));
        EXPECT_EQ(c.stripPath, buf);
        strcpy(buf, c.path.c_str());
        EXPECT_EQ(c.namePart, GetFileNamePart(buf));
        strcpy(buf, c.path.c_str());
        CutLastComponent(buf);
        EXPECT_EQ(c.cutLast, buf);
        strcpy(buf, c.path.c_str());
        EXPECT_EQ(0, AddTrailingBackslash(buf));
        EXPECT_EQ(c.addSlash, buf);
        strcpy(buf, c.path.c_str());
        RemoveTrailingBackslash(buf);
        EXPECT_EQ(c.removeSlash, buf);
    }

    // A bare name has no folder: left as it is, reported as 0.
    char bare[MAX_PATH] = "file.txt";
    EXPECT_FALSE(StripFileName(bare));
    EXPECT_STREQ("file.txt", bare);
    EXPECT_FALSE(StripFileName(NULL));
    // Empty text has nothing to cut and must not gain a backslash, since "\" would name the root
    // of the current drive.
    char empty[MAX_PATH] = "";
    EXPECT_FALSE(CutLastComponent(empty));
    AddTrailingBackslash(empty);
    EXPECT_STREQ("", empty);
}

TEST(FileUtil, DateStamps)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Four or six digits plus the NUL fit in 8 bytes.
    char ym[8], ymd[8];
    sprintf(ym, "%02d%02d", now.wYear % 100, now.wMonth);
    sprintf(ymd, "%02d%02d%02d", now.wYear % 100, now.wMonth, now.wDay);

    char name[MAX_PATH] = "log.a.txt";
    InsertDateStamp(name);
    // The stamp goes before the first dot of the name: on 5 March 2024 "log.a.txt" becomes
    // "log240305.a.txt". Without a dot it goes at the end.
    EXPECT_EQ(std::string("log") + ymd + ".a.txt", name);
    strcpy(name, "log");
    InsertMonthStamp(name);
    EXPECT_EQ(std::string("log") + ym, name);
    // The dot of a folder name is not the file name's.
    strcpy(name, "C:\\v1.2\\log");
    InsertMonthStamp(name);
    EXPECT_EQ(std::string("C:\\v1.2\\log") + ym, name);
}

TEST(FileUtil, ModuleFolder)
{
    char exe[MAX_PATH], dir[MAX_PATH], folder[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    GetModuleDir(dir);
    EXPECT_TRUE(GetModuleFolder(folder, NULL));
    // GetModuleFolder ends in a backslash and GetModuleDir does not; callers that join paths must
    // know which one they hold.
    EXPECT_EQ(std::string(dir) + "\\", folder);
    EXPECT_EQ(0, strncmp(exe, folder, strlen(folder)));
    // Nothing but the file name may follow the folder prefix.
    EXPECT_EQ(NULL, strchr(exe + strlen(folder), '\\'));

    // A relative path is resolved against the program's folder, while one with a drive stays as it
    // is.
    char rel[MAX_PATH] = "sub\\x.ini";
    MakeAbsolutePath(rel);
    EXPECT_EQ(std::string(dir) + "\\sub\\x.ini", rel);
    char abs[MAX_PATH] = "D:\\x.ini";
    MakeAbsolutePath(abs);
    EXPECT_STREQ("D:\\x.ini", abs);
}

// Started as a child from a folder whose name ends in a 0x5C trail byte, the program writes
// GetModuleDir to the file named by CODEDATA_MODULE_DIR_OUT and ends before any test runs.
int WriteModuleDirIfChild()
{
    char out[MAX_PATH];
    // In an ordinary run the variable is unset, so the initializer returns and the tests go on.
    if (!GetEnvironmentVariableA("CODEDATA_MODULE_DIR_OUT", out, MAX_PATH))
        return 0;
    char dir[MAX_PATH];
    GetModuleDir(dir);
    // ExitProcess ends the child here, before main; its exit code tells the parent whether the
    // file was written.
    ExitProcess(WriteAll(out, dir, strlen(dir)) ? 0 : 1);
}
// The call makes this a dynamic initializer, which is what runs the check before main and gtest
// start.
const int s_moduleDirChild = WriteModuleDirIfChild();

TEST(FileUtil, ModuleDirInGbkFolder)
{
    TempDir tmp;
    // The folder name ends in the byte 0x5C, so a plain search for the last backslash could stop
    // inside the character once the file name is gone.
    std::string folder = tmp / (std::string("bin") + kTrail5C_1);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    std::string copy = folder + "\\child.exe";
    ASSERT_TRUE(CopyFileA(exe, copy.c_str(), FALSE));
    std::string out = tmp / "dir.txt";
    // The child gets a copy of this process's environment, so the variable must be set before
    // CreateProcessA.
    SetEnvironmentVariableA("CODEDATA_MODULE_DIR_OUT", out.c_str());
    std::string cmd = "\"" + copy + "\"";
    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION pi;
    BOOL started = CreateProcessA(copy.c_str(), &cmd[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL,
                                  NULL, &si, &pi);
    // Cleared before the assertion below can leave the test, so no later child takes itself for
    // the probe; the running child keeps its own copy.
    SetEnvironmentVariableA("CODEDATA_MODULE_DIR_OUT", NULL);
    ASSERT_TRUE(started);
    WaitForSingleObject(pi.hProcess, 60000);
    // Starts as a failure, so a failed query is not read as success. A child still running after
    // the 60 seconds gives STILL_ACTIVE, which is not 0 either.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(0u, code);
    EXPECT_EQ(folder, AsString(ReadAll(out)));
}

TEST(FileUtil, MakeDirPathCreatesEachLevel)
{
    TempDir tmp;
    const std::string g = kTrail5C_1;
    // Three missing levels, two of them with a 0x5C trail byte, so a split at the wrong byte would
    // show up as an extra folder.
    std::string deep = tmp / (g + "\\a" + kTrail5C_2 + "\\b");
    EXPECT_TRUE(MakeDirPath(deep.c_str()));
    EXPECT_TRUE(DirectoryExists(deep.c_str()));
    // Nothing was made at a trail byte: the temp folder holds only the first level.
    EXPECT_EQ(std::set<std::string>({g}), Entries(tmp.Path()));
    EXPECT_EQ(std::set<std::string>({"a" + std::string(kTrail5C_2)}), Entries(tmp / g));

    EXPECT_TRUE(MakeDirPath(deep.c_str())); // all there already
    // MakePath accepts a trailing backslash and creates the last level as well.
    EXPECT_TRUE(MakePath((deep + "\\c\\").c_str()));
    EXPECT_TRUE(DirectoryExists((deep + "\\c").c_str()));

    EXPECT_FALSE(MakeDirPath(""));
    EXPECT_FALSE(MakeDirPath(NULL));
    // A file stands where a folder is needed, so "sub" can't be made below it.
    ASSERT_TRUE(WriteAll(tmp / "file", "x"));
    EXPECT_FALSE(MakeDirPath((tmp / "file\\sub").c_str()));
    // 300 characters exceed MAX_PATH, which is 260.
    std::string tooLong = tmp.Path() + "\\" + std::string(300, 'x');
    EXPECT_FALSE(MakeDirPath(tooLong.c_str()));
}

TEST(FileUtil, ExistenceAndSize)
{
    TempDir tmp;
    ASSERT_TRUE(WriteAll(tmp / "f.txt", "12345"));
    struct Case
    {
        std::string path;
        // Compared by value, so the helpers must return exactly 1 or 0 and not just something
        // nonzero.
        BOOL path_, file, dir;
        UINT32 size;
    };
    // A size of 0 comes back for a folder, a missing path and an empty path alike, so it can't
    // serve as an existence test.
    const Case cases[] = {
        {tmp / "f.txt", 1, 1, 0, 5},
        {tmp.Path(), 1, 0, 1, 0},
        {tmp / "none", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.path_, PathExists(c.path.c_str()));
        EXPECT_EQ(c.file, FileExists(c.path.c_str()));
        EXPECT_EQ(c.dir, DirectoryExists(c.path.c_str()));
        EXPECT_EQ(c.size, GetFileSizeByName(c.path.c_str()));
    }
    EXPECT_FALSE(PathExists(NULL));
    EXPECT_FALSE(DirectoryExists(NULL));
}

TEST(FileUtil, ReadFileAlloc)
{
    TempDir tmp;
    std::string path = tmp / "data.bin";
    ASSERT_TRUE(WriteAll(path, "0123456789"));
    struct Case
    {
        // head and tail ask for extra room before and after the data, offset is where reading
        // starts, and max limits the length, with 0 for no limit.
        UINT32 head, tail, offset, max;
        const char* want; // NULL: no buffer
    };
    // The file has 10 bytes. Offset 4 with max 3 gives "456"; offset 8 with max 5 gives only the 2
    // bytes left. An offset at or past the end gives no buffer instead of an empty one.
    const Case cases[] = {
        {0, 0, 0, 0, "0123456789"}, {2, 3, 0, 0, "0123456789"}, {0, 0, 4, 0, "456789"},
        {0, 0, 4, 3, "456"},        {0, 0, 8, 5, "89"},         {0, 0, 10, 0, NULL},
        {0, 0, 11, 0, NULL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << "/" << c.max);
        // Starts at a value no case expects, so a size that was never written would be noticed.
        UINT32 size = 99;
        BYTE* buf = ReadFileAlloc(path.c_str(), &size, c.head, c.tail, c.offset, c.max);
        if (!c.want)
        {
            EXPECT_EQ(nullptr, buf);
            continue;
        }
        ASSERT_NE(nullptr, buf);
        EXPECT_EQ(strlen(c.want), size);
        // The data starts after the head bytes, and the pointer to free is still the start of the
        // buffer.
        EXPECT_STREQ(c.want, (const char*)buf + c.head); // a NUL follows the data
        free(buf);
    }
    UINT32 size;
    EXPECT_EQ(nullptr, ReadFileAlloc((tmp / "none").c_str(), &size, 0, 0, 0, 0));
}

TEST(FileUtil, WriteWholeFileReplacesAtomically)
{
    TempDir tmp;
    std::string path = tmp / "out.dat";
    EXPECT_TRUE(WriteWholeFile(path.c_str(), "first", 5));
    EXPECT_TRUE(WriteWholeFile(path.c_str(), "xy", 2));
    EXPECT_EQ("xy", AsString(ReadAll(path)));
    // Writing zero bytes is a success that leaves the file empty.
    EXPECT_TRUE(WriteWholeFile(path.c_str(), "", 0));
    EXPECT_EQ("", AsString(ReadAll(path)));

    // A read-only target keeps its bytes and the write reports the failure.
    ASSERT_TRUE(WriteWholeFile(path.c_str(), "old", 3));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(WriteWholeFile(path.c_str(), "new", 3));
    EXPECT_EQ("old", AsString(ReadAll(path)));
    // Windows does not delete read-only files, so the attribute has to go before the folder can be
    // cleared.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // No temporary file is left behind.
    EXPECT_EQ(std::set<std::string>({"out.dat"}), Entries(tmp.Path()));

    // A missing parent folder is an error here and is not created, unlike with OpenOrCreateFile.
    EXPECT_FALSE(WriteWholeFile((tmp / "missing\\x").c_str(), "a", 1));
    EXPECT_EQ(std::set<std::string>({"out.dat"}), Entries(tmp.Path()));
}

TEST(FileUtil, OpenOrCreateAndAppend)
{
    TempDir tmp;
    std::string path = tmp / "a\\b\\log.txt";
    // Neither "a" nor "a\b" exists yet; the call has to make both before it can create the file.
    HANDLE h = OpenOrCreateFile(path.c_str());
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    // On success the very pointer passed in comes back. This compares addresses, which works
    // because path is not changed between the calls.
    EXPECT_EQ(path.c_str(), AppendToFile(path.c_str(), "ab", 2));
    EXPECT_EQ(path.c_str(), AppendToFile(path.c_str(), "cd", 2));
    EXPECT_EQ("abcd", AsString(ReadAll(path)));
    // Opening again keeps the contents.
    h = OpenOrCreateFile(path.c_str());
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    EXPECT_EQ("abcd", AsString(ReadAll(path)));
}

TEST(FileUtil, DeleteMoveAndRotate)
{
    TempDir tmp;
    std::string root = tmp / "tree";
    ASSERT_TRUE(MakeDirPath((root + "\\x\\y").c_str()));
    ASSERT_TRUE(MakeDirPath((root + "\\.keep\\z").c_str()));
    WriteAll(root + "\\x\\y\\f1", "1");
    WriteAll(root + "\\.keep\\z\\f2", "2");
    WriteAll(root + "\\f3", "3");

    // The dot folder is left, so the root cannot go either.
    EXPECT_FALSE(DeleteTreeSkipDot(root.c_str()));
    // The FALSE result does not mean that nothing happened: everything outside the dot folder is
    // already deleted.
    EXPECT_FALSE(PathExists((root + "\\x").c_str()));
    EXPECT_TRUE(PathExists((root + "\\.keep\\z\\f2").c_str()));
    // DeleteTree takes dot folders too; a second call fails because the root is gone.
    EXPECT_TRUE(DeleteTree(root.c_str()));
    EXPECT_FALSE(PathExists(root.c_str()));
    EXPECT_FALSE(DeleteTree(root.c_str()));

    std::string src = tmp / "report.old.txt";
    WriteAll(src, "r");
    WriteAll(tmp / "report.bak", "stale");
    // With FALSE everything from the first dot of the name is replaced, so "report.old.txt"
    // becomes "report.bak" and the stale file there is overwritten.
    EXPECT_TRUE(MoveToNewExtension(src.c_str(), ".bak", FALSE));
    EXPECT_EQ("r", AsString(ReadAll(tmp / "report.bak")));
    // A target that is the source itself: deleting "the existing target" first would lose the file.
    EXPECT_TRUE(MoveToNewExtension((tmp / "report.bak").c_str(), ".bak", FALSE));
    EXPECT_EQ("r", AsString(ReadAll(tmp / "report.bak")));
    // With TRUE the extension is added to the full name, giving "report.bak.1".
    EXPECT_TRUE(MoveToNewExtension((tmp / "report.bak").c_str(), ".1", TRUE));
    EXPECT_TRUE(FileExists((tmp / "report.bak.1").c_str()));

    std::string log = tmp / "app.log";
    WriteAll(log, "g0");
    EXPECT_TRUE(RotateLogFile(log.c_str()));
    // Rotation moves the log to ".1" and leaves no new "app.log", so each round below writes one
    // first.
    EXPECT_EQ(std::set<std::string>({"app.log.1", "report.bak.1"}), Entries(tmp.Path()));
    for (int i = 1; i <= 10; ++i)
    {
        WriteAll(log, "g" + std::to_string(i));
        EXPECT_TRUE(RotateLogFile(log.c_str()));
    }
    // After eleven rotations ".1" holds the newest text, g10, and ".n" holds g(11-n), so ".9" is
    // g2. g1 and g0 have dropped off the end, as nine old files are kept.
    EXPECT_EQ("g10", AsString(ReadAll(log + ".1")));
    EXPECT_EQ("g2", AsString(ReadAll(log + ".9")));
    EXPECT_FALSE(PathExists((log + ".10").c_str()));
}

namespace
{

struct Seen
{
    std::set<std::string> files;
    // Counts down with each match, and the search is told to stop when it reaches 0. 1 stops at
    // the first match; -1 moves away from 0 and so lets the search run to its end.
    int stopAfter;
};

// Callback for SearchFiles; user is the caller's Seen. Folder and name are joined with "|", which
// can't occur in a Windows name, so the expected texts also show where the path was split.
BOOL Collect(const char* folder, WIN32_FIND_DATAA* found, void* user)
{
    Seen* seen = (Seen*)user;
    seen->files.insert(std::string(folder) + "|" + found->cFileName);
    return --seen->stopAfter != 0;
}

} // namespace

TEST(FileUtil, SearchFiles)
{
    TempDir tmp;
    MakeDirPath((tmp / "s\\deep").c_str());
    MakeDirPath((tmp / ".hidden").c_str());
    WriteAll(tmp / "a.txt", "");
    WriteAll(tmp / "b.dat", "");
    WriteAll(tmp / "s\\c.txt", "");
    WriteAll(tmp / "s\\deep\\d.txt", "");
    WriteAll(tmp / ".hidden\\e.txt", "");

    Seen seen = {{}, -1};
    // The extra backslash must not appear in the folder names the callback receives. The file in
    // ".hidden" matches "*.txt" but is not expected, since dot folders are skipped.
    std::string withSlash = tmp.Path() + "\\";
    EXPECT_TRUE(SearchFiles(withSlash.c_str(), Collect, "*.txt", &seen, TRUE));
    EXPECT_EQ(
        std::set<std::string>({tmp.Path() + "|a.txt", tmp / "s|c.txt", tmp / "s\\deep|d.txt"}),
        seen.files);

    // A NULL pattern matches every file. Without recursion only "a.txt" and "b.dat" are reported,
    // and the two folders are not.
    Seen flat = {{}, -1};
    EXPECT_TRUE(SearchFiles(tmp.Path().c_str(), Collect, NULL, &flat, FALSE));
    EXPECT_EQ(2u, flat.files.size());

    Seen once = {{}, 1};
    // A search ended by its callback still counts as a success; FALSE is what a missing start
    // folder gives.
    EXPECT_TRUE(SearchFiles(tmp.Path().c_str(), Collect, "*.txt", &once, TRUE));
    EXPECT_EQ(1u, once.files.size());

    EXPECT_FALSE(SearchFiles((tmp / "none").c_str(), Collect, NULL, &seen, TRUE));
}

TEST(FileUtil, XorBytes)
{
    char text[] = "AB";
    // Length 0 means up to the NUL: 'A' is 0x41, and 0x41 ^ 0x20 is 0x61, 'a'.
    XorBytes(text, 0, 0x20);
    EXPECT_STREQ("ab", text);
    BYTE raw[3] = {0, 1, 0};
    // Data that contains zero bytes needs its length given, or it would end at the first one.
    XorBytes(raw, 3, 0xFF);
    EXPECT_EQ(0xFF, raw[0]);
    EXPECT_EQ(0xFE, raw[1]);
    EXPECT_EQ(0xFF, raw[2]);
}

TEST(FileUtil, FileChecksum)
{
    TempDir tmp;
    const std::string data = "checksum me, please";
    WriteAll(tmp / "f", data);
    WriteAll(tmp / "empty", "");
    DWORD value = 0;
    EXPECT_TRUE(FileChecksum((tmp / "f").c_str(), &value));
    // The value is the 32-bit hash of the whole contents, so it can be compared with one computed
    // in memory.
    EXPECT_EQ(HashBytes32(data.data(), (int)data.size()), value);
    EXPECT_FALSE(FileChecksum((tmp / "empty").c_str(), &value)); // the whole-file read gives none
    EXPECT_FALSE(FileChecksum((tmp / "none").c_str(), &value));
}

TEST(ShellUtil, BitmapFilesRegistryAndSystem)
{
    // A 2 x 1 24-bit ".bmp": file header, info header, one padded row.
    std::vector<BYTE> bmp(14 + 40 + 8, 0);
    // The file has 14 + 40 + 8 = 62 bytes and its pixels start at 14 + 40 = 54. Two 3-byte pixels
    // take 6 bytes, padded to 8 because rows are multiples of 4.
    bmp[0] = 'B';
    bmp[1] = 'M';
    *(DWORD*)&bmp[2] = (DWORD)bmp.size();
    *(DWORD*)&bmp[10] = 54;
    BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)&bmp[14];
    h->biSize = 40;
    h->biWidth = 2;
    h->biHeight = 1;
    h->biPlanes = 1;
    h->biBitCount = 24;
    bmp[54] = 0xFF; // first pixel blue

    HBITMAP b = BmpToDIBSection(&bmp[0], (UINT32)bmp.size());
    ASSERT_NE(nullptr, b);
    BITMAP info;
    GetObject(b, sizeof(info), &info);
    EXPECT_EQ(2, info.bmWidth);
    EXPECT_EQ(1, info.bmHeight);
    DeleteObject(b);

    // Each copy has one wrong field: a file size of 63 for 62 bytes, or a colour depth of 0.
    std::vector<BYTE> wrongSize = bmp, noDepth = bmp;
    *(DWORD*)&wrongSize[2] += 1;
    ((BITMAPINFOHEADER*)&noDepth[14])->biBitCount = 0;
    EXPECT_EQ(nullptr, BmpToDIBSection(&wrongSize[0], (UINT32)wrongSize.size()));
    EXPECT_EQ(nullptr, BmpToDIBSection(&noDepth[0], (UINT32)noDepth.size()));
    const BYTE png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_EQ(nullptr, BmpToDIBSection(png, sizeof(png)));

    TempDir tmp;
    WriteAll(tmp / "a.bmp", &bmp[0], bmp.size());
    b = LoadBmpAsDIBSection(NULL, (tmp / "a.bmp").c_str(), NULL, 0);
    EXPECT_NE(nullptr, b);
    DeleteObject(b);
    EXPECT_EQ(nullptr, LoadBmpAsDIBSection(NULL, (tmp / "none.bmp").c_str(), NULL, 0));

    const char* key = "Software\\Hollowmere\\Game\\CoreDataDword";
    EXPECT_TRUE(WriteRegDword(HKEY_CURRENT_USER, key, "Value", 0x12345678));
    DWORD value = 0, size = sizeof(value);
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k));
    RegQueryValueExA(k, "Value", NULL, NULL, (BYTE*)&value, &size);
    RegCloseKey(k);
    // Deleted before the value is checked, so a failed expectation leaves no test key behind.
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
    EXPECT_EQ(0x12345678u, value);

    EXPECT_STREQ("CMD", GetCommandInterpreter());
    int w = 0, ht = 0;
    // Either pointer may be NULL when only one measure is wanted.
    GetScreenSize(&w, NULL);
    GetScreenSize(NULL, &ht);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), w);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), ht);
}

TEST(ShellUtil, MessageBoxGoesThroughTheHook)
{
    std::string seen;
    // The hook replaces the visible box, so the test doesn't wait for a click. It holds seen by
    // reference and must therefore be removed before seen goes out of scope.
    AFX_MSGBOX_HOOK previous = AfxSetMessageBoxHook(
        [&seen](HWND, LPCTSTR text, LPCTSTR caption, UINT type)
        {
            // The low four bits are the button set; the mask drops any icon or style flags in the
            // type.
            seen = std::string(caption) + "|" + text + "|" + std::to_string(type & 0xF);
            return IDNO;
        });
    // The hook's answer has to travel back unchanged as the result of the call.
    EXPECT_EQ(IDNO, ShowMessageBoxIndirect(NULL, "Text", "Caption", MB_YESNO, 101, NULL));
    AfxSetMessageBoxHook(previous);
    EXPECT_EQ("Caption|Text|" + std::to_string(MB_YESNO), seen);
}
