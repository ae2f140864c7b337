/*
 * Packs folder trees into memory blocks, unpacks them elsewhere and compares what is on disk
 * before and after. Real trees go through PackFolder and UnpackFolder, while Archive assembles
 * record streams by hand, including malformed ones that must be refused. Tree turns a folder into
 * a set of strings, so a single comparison shows missing, extra and changed entries. The link
 * tests replace the archive code's attribute query, which is shared state: each installs its own
 * function and has to put the old one back at the end.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <set>
#include <string>
#include <vector>

#include "core/data/FolderArchive.h"
#include "core/data/HMFileUtil.h"
#include "TempDir.h"

namespace
{

typedef std::vector<BYTE> Bytes;

// Record stream builder for hand-made archives.
struct Archive
{
    // The first byte names the form of the archive; the records follow it.
    Bytes b{kArchivePlain};
    // Opens a folder: the records that follow belong to it until the matching End.
    // Dir("a").End().End() gives the bytes 00 'a' 00 02 02, where the last End closes the top
    // folder.
    Archive& Dir(const std::string& name)
    {
        b.push_back(0x00);
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
        return *this;
    }
    // The length is written low byte first, so 1000 becomes E8 03 00 00. A length other than the
    // default is written as given, whatever the data holds, to build records that lie about their
    // size. The default 0xFFFFFFFF means the real size and so cannot itself be used as a false
    // length.
    Archive& File(const std::string& name, const std::string& data, UINT32 length = 0xFFFFFFFF)
    {
        b.push_back(0x01);
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
        UINT32 n = length == 0xFFFFFFFF ? (UINT32)data.size() : length;
        for (int i = 0; i < 4; ++i)
            b.push_back((BYTE)(n >> (8 * i)));
        b.insert(b.end(), data.begin(), data.end());
        return *this;
    }
    Archive& End()
    {
        b.push_back(0x02);
        return *this;
    }
};

// Every file below folder as "relative path=contents".
void Collect(const std::string& folder, const std::string& rel, std::set<std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do
    {
        std::string name = fd.cFileName;
        // Following these two entries would make the recursion circle in the same folders without
        // end.
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            // A folder gets an entry of its own, ending in a backslash, so that empty folders take
            // part in the comparison too.
            out.insert(rel + name + "\\");
            Collect(folder + "\\" + name, rel + name + "\\", out);
        }
        else
        {
            out.insert(rel + name + "=" + AsString(ReadAll(folder + "\\" + name)));
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// The set makes the result independent of the order in which the system lists files. A missing
// folder gives an empty set, just like an empty one.
std::set<std::string> Tree(const std::string& folder)
{
    std::set<std::string> out;
    Collect(folder, "", out);
    return out;
}

} // namespace

TEST(FolderArchive, EmptyFolderAndMissingFolder)
{
    TempDir tmp;
    UINT32 size = 0;
    BYTE* packed = PackFolder(tmp.Path().c_str(), &size, FALSE, 9);
    ASSERT_NE(nullptr, packed);
    ASSERT_EQ(2u, size);
    // Level 9 was asked for, but the first byte is 0xFE, the value of level -2 as a byte: this
    // two-byte archive stays in the plain form.
    EXPECT_EQ(0xFE, packed[0]);
    EXPECT_EQ(0x02, packed[1]);
    // The caller owns the returned block and releases it with free.
    free(packed);
    EXPECT_EQ(nullptr, PackFolder((tmp / "none").c_str(), &size, FALSE, 9));
    EXPECT_EQ(nullptr, PackFolder("", &size, FALSE, 9));
}

TEST(FolderArchive, RoundTripPlainAndCompressed)
{
    TempDir src;
    const std::string gbk = "乗"; // trail byte 0x5C
    MakeDirPath((src / ("sub" + gbk + "\\deeper")).c_str());
    MakeDirPath((src / "empty").c_str());
    MakeDirPath((src / ".svn").c_str());
    // A long run of one letter compresses well, which the size comparison for level 9 below relies
    // on.
    WriteAll(src / "top.txt", std::string(3000, 'a'));
    WriteAll(src / ("sub" + gbk + "\\" + gbk + ".ini"), "[x]\r\nk=v\r\n");
    WriteAll(src / ("sub" + gbk + "\\deeper\\zero.bin"), "");
    WriteAll(src / ".svn\\skipped", "no");

    // The expected tree is read from the source folder itself. Packing leaves out .svn, so the
    // folder and its file are taken from the expectation.
    std::set<std::string> want = Tree(src.Path());
    want.erase(".svn\\");
    want.erase(".svn\\skipped=no");

    for (int level : {-2, 9})
    {
        SCOPED_TRACE(level);
        UINT32 measured = 0, size = 0;
        // With TRUE the call only measures: it returns no block but sets the size. That is the
        // plain size even for level 9, so the compressed result must come out smaller, and only
        // level -2 must match it exactly.
        EXPECT_EQ(nullptr, PackFolder(src.Path().c_str(), &measured, TRUE, level));
        BYTE* packed = PackFolder(src.Path().c_str(), &size, FALSE, level);
        ASSERT_NE(nullptr, packed);
        EXPECT_EQ((BYTE)level, packed[0]);
        if (level == -2)
            EXPECT_EQ(measured, size);
        else
            EXPECT_LT(size, measured);

        TempDir dst;
        std::string target = dst / "out";
        EXPECT_TRUE(UnpackFolder(target.c_str(), packed, size));
        EXPECT_EQ(want, Tree(target));
        free(packed);
    }
}

TEST(FolderArchive, UnpackReplacesContents)
{
    TempDir dst;
    // The old text is longer than the new one, so a rest of it would show if the file were
    // overwritten without being shortened.
    WriteAll(dst / "f.txt", "a much longer old text");
    Archive a;
    a.File("f.txt", "new").End();
    EXPECT_TRUE(UnpackFolder(dst.Path().c_str(), &a.b[0], (UINT32)a.b.size()));
    EXPECT_EQ("new", AsString(ReadAll(dst / "f.txt")));
}

TEST(FolderArchive, HostileArchivesWriteNothingOutside)
{
    struct Case
    {
        const char* what;
        Bytes data;
    };
    std::vector<Case> cases;
    cases.push_back({"parent name", Archive().File("..", "x").End().b});
    cases.push_back({"dot name", Archive().Dir(".").File("x", "x").End().End().b});
    cases.push_back({"parent folder", Archive().Dir("..").File("escaped", "x").End().End().b});
    cases.push_back({"backslash", Archive().File("..\\escaped", "x").End().b});
    cases.push_back({"slash", Archive().File("../escaped", "x").End().b});
    cases.push_back({"drive", Archive().File("C:escaped", "x").End().b});
    cases.push_back({"trailing dots", Archive().File("...", "x").End().b});
    cases.push_back({"device", Archive().File("con.txt", "x").End().b});
    cases.push_back({"empty name", Archive().File("", "x").End().b});
    cases.push_back({"length past the end", Archive().File("big", "xy", 1000).End().b});
    cases.push_back({"length wraps", Archive().File("big", "xy", 0xFFFFFFF0).End().b});
    cases.push_back({"unknown record", Bytes{kArchivePlain, 0x07}});
    cases.push_back({"name not terminated", Bytes{kArchivePlain, 0x01, 'a', 'b'}});
    cases.push_back({"cut in the length", Bytes{kArchivePlain, 0x01, 'a', 0, 5, 0}});
    cases.push_back({"no end of folder", Archive().File("a", "x").b});
    Archive deep;
    for (int i = 0; i < 40; ++i)
        deep.Dir("d");
    // One End more than there are folders, as the top folder needs one too. The archive is
    // complete in this way, and only its depth is left as a reason to refuse it.
    for (int i = 0; i <= 40; ++i)
        deep.End();
    cases.push_back({"nesting too deep", deep.b});
    Bytes notStored = Archive().File("a", "x").End().b;
    notStored[0] = 0x09; // claims to be compressed
    cases.push_back({"not a stored form", notStored});
    cases.push_back({"refused after folders and files",
                     Archive().Dir("a").Dir("b").File("ok", "x").End().File("..", "x").End().End().b});
    cases.push_back({"cut after a folder", Archive().Dir("a").File("ok", "x").End().b});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        // The target lies one level inside the temporary folder, so a file that escaped through
        // ".." would land in tmp and appear in its tree.
        std::string target = tmp / "target";
        EXPECT_FALSE(UnpackFolder(target.c_str(), &c.data[0], (UINT32)c.data.size()));
        // nothing at all is left: not the target folder, not what the records before the
        // refused one would have made
        EXPECT_TRUE(Tree(tmp.Path()).empty());
    }
}

// A refusal met while writing (a link in the way) takes away the folders and new files this
// unpack made, and leaves what was there before.
TEST(FolderArchive, RefusedWhileWritingLeavesNoEmptyFoldersBehind)
{
    ArchiveAttributeQuery previous = SetArchiveAttributeQuery(
        [](const char* path) -> DWORD
        {
            DWORD attr = GetFileAttributesA(path);
            // Looks at the last part of the path only, so entries below a link folder are not
            // marked themselves.
            const char* name = strrchr(path, '\\');
            if (attr != INVALID_FILE_ATTRIBUTES && name && strncmp(name + 1, "link", 4) == 0)
                attr |= FILE_ATTRIBUTE_REPARSE_POINT;
            return attr;
        });
    TempDir tmp;
    std::string target = tmp / "target";
    CreateDirectoryA(target.c_str(), NULL);
    WriteAll(tmp / "target\\old.txt", "kept");
    CreateDirectoryA((tmp / "target\\linkdir").c_str(), NULL);
    Archive a;
    // The order matters: new folders, a new file and a replaced file all come before the record
    // that meets the link, so there is something to take back when the refusal happens.
    a.Dir("new1").Dir("new2").File("f.txt", "made").End().End().File("old.txt", "new");
    a.Dir("linkdir").File("x", "owned").End().End();
    EXPECT_FALSE(UnpackFolder(target.c_str(), &a.b[0], (UINT32)a.b.size()));
    // Folders new1 and new2 are gone, but old.txt keeps its new content: a file already replaced
    // is not restored.
    std::set<std::string> want = {"target\\", "target\\linkdir\\", "target\\old.txt=new"};
    EXPECT_EQ(want, Tree(tmp.Path()));

    // a target folder the refused unpack made is taken away with the parents it made
    TempDir other;
    Archive b;
    // No linkdir exists here beforehand. The query marks only existing paths, so the refusal comes
    // after the unpack has made that folder, and it has to remove p1, p2 and target as well.
    b.Dir("sub").File("f.txt", "made").Dir("linkdir").End().End().End();
    EXPECT_FALSE(UnpackFolder((other / "p1\\p2\\target").c_str(), &b.b[0], (UINT32)b.b.size()));
    EXPECT_TRUE(Tree(other.Path()).empty());
    SetArchiveAttributeQuery(previous);
}

namespace
{

// The test platform can neither make nor show links (reparse points), so the attribute query
// reports every path whose last name starts with "link" as one, the way the system shows a
// junction or a symbolic link: the folder or file itself stands for the link's target.
DWORD LinkAttributes(const char* path)
{
    DWORD attr = GetFileAttributesA(path);
    const char* name = strrchr(path, '\\');
    // A path that does not exist keeps its invalid result and is not turned into a link.
    if (attr != INVALID_FILE_ATTRIBUTES && name && strncmp(name + 1, "link", 4) == 0)
        attr |= FILE_ATTRIBUTE_REPARSE_POINT;
    return attr;
}

} // namespace

// Links already inside the destination are never followed: a folder link or a file link that
// an archive record would write through ends the unpack, and nothing reaches the link's target.
TEST(FolderArchive, LinksInsideTheDestinationAreRefused)
{
    struct Case
    {
        const char* what;
        Bytes data;
    } cases[] = {
        {"a file through a folder link",
         Archive().Dir("linkdir").File("victim.txt", "owned").End().End().b},
        {"a new file through a folder link",
         Archive().Dir("linkdir").File("planted.txt", "owned").End().End().b},
        {"a folder through a folder link",
         Archive().Dir("linkdir").Dir("sub").File("x", "owned").End().End().End().b},
        {"a file link", Archive().File("linkfile.txt", "owned").End().b},
        {"a link below a plain folder",
         Archive().Dir("plain").Dir("linkdeep").File("x", "owned").End().End().End().b},
    };
    // The checks up to the restoring call are EXPECT, which goes on after a failure. ASSERT would
    // leave the function early, with this query still in place for later tests.
    ArchiveAttributeQuery previous = SetArchiveAttributeQuery(LinkAttributes);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dst;
        CreateDirectoryA((dst / "linkdir").c_str(), NULL);
        WriteAll(dst / "linkdir\\victim.txt", "precious");
        WriteAll(dst / "linkfile.txt", "precious");
        CreateDirectoryA((dst / "plain").c_str(), NULL);
        CreateDirectoryA((dst / "plain\\linkdeep").c_str(), NULL);
        EXPECT_FALSE(UnpackFolder(dst.Path().c_str(), &c.data[0], (UINT32)c.data.size()));
        // Exactly the state set up above: no content changed, and neither planted.txt nor a sub
        // folder added.
        std::set<std::string> want = {"linkdir\\", "linkdir\\victim.txt=precious",
                                      "linkfile.txt=precious", "plain\\", "plain\\linkdeep\\"};
        EXPECT_EQ(want, Tree(dst.Path()));
    }
    SetArchiveAttributeQuery(previous);
}

// A file is replaced by a new one: another name (hard link) of the old file keeps its bytes.
TEST(FolderArchive, UnpackReplacesFilesInsteadOfWritingIntoThem)
{
    TempDir dst, outside;
    WriteAll(outside / "shared.txt", "kept");
    // The two names now share one file, so writing into f.txt would also change shared.txt. Hard
    // links work only within one volume, which holds here because both folders lie under the
    // system's temporary folder. Without the link the test would prove nothing, hence ASSERT.
    ASSERT_TRUE(CreateHardLinkA((dst / "f.txt").c_str(), (outside / "shared.txt").c_str(), NULL));
    Archive a;
    a.File("f.txt", "new").End();
    EXPECT_TRUE(UnpackFolder(dst.Path().c_str(), &a.b[0], (UINT32)a.b.size()));
    EXPECT_EQ("new", AsString(ReadAll(dst / "f.txt")));
    EXPECT_EQ("kept", AsString(ReadAll(outside / "shared.txt")));
}
