/*
 * Tests CODResPackage in both directions: it reads files that Pkg builds byte by byte, and files
 * it wrote are checked at fixed offsets. A package is a header (4 bytes of magic, 128 of
 * description, 4 of version, 8 of date in version 257 only), a write flag byte, and then the
 * entries, each a 276-byte head followed by its data and its extra bytes. Deleting only changes an
 * entry's status byte; Compact, CopyTo and Upgrade produce files with the live entries alone. The
 * last test feeds damaged files through the same calls and watches heap and handles.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include "core/data/ODResPackage.h"
#include "TempDir.h"

namespace
{

typedef std::vector<BYTE> Bytes;

// Lowest byte first, the order in which the package stores its numbers.
void PutU32(Bytes& b, UINT32 v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((BYTE)(v >> (8 * i)));
}

// The top byte is cast before the shift because as an int it could run into the sign bit. There is
// no range check: at + 4 must not exceed the size.
UINT32 U32At(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((UINT32)b[at + 3] << 24);
}

// Package files built byte by byte.
struct Pkg
{
    Bytes b;
    std::vector<size_t> heads; // offset of each entry's head

    // With the flag byte, entries start at 4 + 128 + 4 + 8 + 1 = 145 in version 257 and at 137 in
    // others, which have no date. The description must fit its 128 bytes, as it is copied
    // unchecked.
    explicit Pkg(UINT32 version = 257, bool flag = true, const char* desc = "test")
    {
        const char magic[4] = {'H', 'M', 'S', 0};
        b.insert(b.end(), magic, magic + 4);
        Bytes d(128, 0);
        memcpy(&d[0], desc, strlen(desc));
        b.insert(b.end(), d.begin(), d.end());
        PutU32(b, version);
        if (version == 257)
        {
            double date = 46000.5;
            BYTE* p = (BYTE*)&date;
            b.insert(b.end(), p, p + 8);
        }
        if (flag)
            b.push_back(0);
    }
    // Appends one entry and returns the object so that calls can be chained. The data is written
    // as given: setting the compressed argument only stores the number. A storedSize of 0xFFFFFFFF
    // means the true size, so that value cannot itself be tried as a wrong one; other values let
    // the head contradict the data.
    Pkg& Entry(const std::string& name, const std::string& data, BYTE status = 0,
               const std::string& extra = "", UINT32 compressed = 0, UINT32 storedSize = 0xFFFFFFFF)
    {
        // Taken before anything is appended, so it points at the status byte. From there the name
        // is at 1, the stored size at 264, the compressed field at 268 and the extra size at 272.
        heads.push_back(b.size());
        b.push_back(status);
        Bytes n(263, 0);
        // A name of 263 characters fills the field and leaves no terminator.
        memcpy(&n[0], name.data(), std::min<size_t>(name.size(), 263));
        b.insert(b.end(), n.begin(), n.end());
        PutU32(b, storedSize == 0xFFFFFFFF ? (UINT32)data.size() : storedSize);
        PutU32(b, compressed);
        PutU32(b, (UINT32)extra.size());
        b.insert(b.end(), data.begin(), data.end());
        b.insert(b.end(), extra.begin(), extra.end());
        return *this;
    }
    bool Write(const std::string& path) const { return WriteAll(path, &b[0], b.size()); }
};

std::string Read(CODResPackage& pkg, const char* name, std::string* extra = NULL)
{
    BYTE *data = NULL, *e = NULL;
    UINT32 size = 0, extraSize = 0;
    if (!pkg.ReadEntry(name, &data, &size, extra ? &e : NULL, extra ? &extraSize : NULL))
        return "<none>";
    std::string out((const char*)data, size);
    if (extra)
        *extra = e ? std::string((const char*)e, extraSize) : "<no extra>";
    // Both buffers belong to the caller and go back through FreeBuffer; their contents were copied
    // above.
    CODResPackage::FreeBuffer(data);
    CODResPackage::FreeBuffer(e);
    return out;
}

std::vector<std::string> Listed(CODResPackage& pkg)
{
    std::vector<std::string> names;
    POSITION pos = pkg.GetFirstEntryPosition();
    while (pos)
    {
        // The call moves pos on to the next entry and hands out an info block that the caller has
        // to free.
        ODResEntryInfo* info = pkg.GetNextEntryInfo(pos);
        if (!info)
            break;
        names.push_back(info->name);
        CODResPackage::FreeBuffer(info);
    }
    return names;
}

typedef std::vector<std::string> NameList;

} // namespace

TEST(ResPackage, HeaderOnlyAndMissingPackages)
{
    TempDir dir;
    std::string path = dir / "h.pkg";
    ASSERT_TRUE(Pkg(257, false).Write(path)); // 144 bytes: no flag byte
    CODResPackage pkg;
    EXPECT_TRUE(pkg.Open(path.c_str(), FALSE));
    EXPECT_EQ(0, pkg.CountEntries());
    EXPECT_STREQ("test", pkg.GetDescription());
    pkg.Close();
    // -1 tells a closed package from an open one without entries, which gives 0.
    EXPECT_EQ(-1, pkg.CountEntries());

    // Missing, read-only: an empty file is left and the open fails.
    std::string missing = dir / "m.pkg";
    EXPECT_FALSE(pkg.Open(missing.c_str(), FALSE));
    EXPECT_TRUE(FileExists(missing.c_str()));
    EXPECT_EQ(0u, GetFileSizeByName(missing.c_str()));
    // Writable: a fresh 144-byte package.
    EXPECT_TRUE(pkg.Open(missing.c_str(), TRUE));
    pkg.Close();
    Bytes fresh = ReadAll(missing);
    // A new package ends after the date, 4 + 128 + 4 + 8; the flag byte at 144 is there once
    // entries have been written.
    ASSERT_EQ(144u, fresh.size());
    // Four bytes are compared, so the terminator of the literal checks the fourth magic byte.
    EXPECT_EQ(0, memcmp(&fresh[0], "HMS", 4));
    EXPECT_STREQ("未命名", (const char*)&fresh[4]);
    EXPECT_EQ(257u, U32At(fresh, 132));

    struct Bad
    {
        const char* what;
        Bytes bytes;
    };
    Bytes wrongMagic = Pkg().b;
    wrongMagic[0] = 'X';
    Bytes wrongVersion = Pkg(2).b;
    Bytes shortStamp = Pkg(257, false).b;
    // The date occupies bytes 136 to 143, so 140 cuts it in half. The 100 used below ends inside
    // the description.
    shortStamp.resize(140);
    Bytes shortHeader = Pkg().b;
    shortHeader.resize(100);
    const Bad bad[] = {{"magic", wrongMagic},
                       {"version", wrongVersion},
                       {"short time stamp", shortStamp},
                       {"short header", shortHeader}};
    for (const Bad& c : bad)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAll(path, &c.bytes[0], c.bytes.size()));
        // Opened for writing on purpose: a file that is refused must not be repaired or replaced,
        // as the byte comparison shows.
        EXPECT_FALSE(pkg.Open(path.c_str(), TRUE));
        EXPECT_FALSE(pkg.IsOpen());
        EXPECT_EQ(c.bytes, ReadAll(path));
    }
}

TEST(ResPackage, ReadsLiveEntriesAndSkipsDeletedOnes)
{
    TempDir dir;
    std::string path = dir / "p.pkg";
    // The status byte 3 marks the middle entry as deleted, so it must be stepped over by its sizes
    // to reach the last one.
    Pkg p;
    p.Entry("Button.bmp", "BM-data", 0, "xtra")
        .Entry("old.ini", "gone", 3)
        .Entry("HMTheme.ini", "[a]\r\nb=1");
    ASSERT_TRUE(p.Write(path));
    CODResPackage pkg;
    ASSERT_TRUE(pkg.Open(path.c_str(), FALSE));
    EXPECT_TRUE(pkg.IsReadOnly());
    EXPECT_EQ(2, pkg.CountEntries());
    EXPECT_EQ(NameList({"Button.bmp", "HMTheme.ini"}), Listed(pkg));
    std::string extra;
    EXPECT_EQ("BM-data", Read(pkg, "button.BMP", &extra)); // names ignore letter case
    EXPECT_EQ("xtra", extra);
    EXPECT_EQ("[a]\r\nb=1", Read(pkg, "HMTheme.ini", &extra));
    EXPECT_EQ("<no extra>", extra);
    EXPECT_EQ("<none>", Read(pkg, "old.ini"));
    EXPECT_FALSE(pkg.Exists("old.ini"));
    EXPECT_TRUE(pkg.Exists("hmtheme.INI"));

    POSITION pos = pkg.GetFirstEntryPosition();
    ODResEntryInfo* info = pkg.GetNextEntryInfo(pos);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(7u, info->storedSize);
    EXPECT_EQ(0u, info->compressed);
    EXPECT_EQ(4u, info->extraSize);
    CODResPackage::FreeBuffer(info);

    // Writing is refused on a read-only package.
    EXPECT_FALSE(pkg.WriteEntry("new", "x", 1, 0));
    EXPECT_FALSE(pkg.DeleteEntry("Button.bmp", 1));
    EXPECT_FALSE(pkg.SetDescription("changed"));
    pkg.Close();
    EXPECT_EQ(p.b, ReadAll(path));
}

TEST(ResPackage, IncompleteOrCorruptEntriesAreCutBack)
{
    TempDir dir;
    std::string path = dir / "p.pkg";
    struct Case
    {
        const char* what;
        UINT32 lastStored; // the stored size written for the last entry
        BOOL cut;
    };
    // The second entry's data starts at 426 + 276 = 702 in a file of 712 bytes. With 0xFFFFFF00 a
    // 32-bit sum wraps to 702 - 256 = 446, which lies inside the file, so an end check done in 32
    // bits would accept it.
    const Case cases[] = {
        {"runs past the end", 20, TRUE}, // 10 bytes of data present
        {"huge size", 0x7FFFFFFF, TRUE},
        {"negative size", 0x80000000, TRUE},
        {"size 0", 0, TRUE},
        {"size wraps around", 0xFFFFFF00, TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pkg p;
        p.Entry("first", "11111").Entry("second", "0123456789", 0, "", 0, c.lastStored);
        // Where the first entry ends, 145 + 276 + 5 = 426, is where a writable open has to cut the
        // file.
        size_t firstEnd = p.heads[1];
        ASSERT_TRUE(p.Write(path));

        CODResPackage pkg;
        ASSERT_TRUE(pkg.Open(path.c_str(), FALSE));
        EXPECT_EQ(NameList({"first"}), Listed(pkg));
        EXPECT_EQ("<none>", Read(pkg, "second"));
        pkg.Close();
        EXPECT_EQ(p.b, ReadAll(path)); // read-only: left as it was

        ASSERT_TRUE(pkg.Open(path.c_str(), TRUE));
        EXPECT_EQ(NameList({"first"}), Listed(pkg));
        pkg.Close();
        EXPECT_EQ(Bytes(p.b.begin(), p.b.begin() + firstEnd), ReadAll(path));
    }

    // A negative extra size counts as 0.
    Pkg p;
    p.Entry("a", "abc", 0, "").Entry("b", "def");
    // Setting the lowest and highest byte of the extra size gives 0xFF0000FF, which is negative as
    // a signed number.
    p.b[p.heads[0] + 272] = 0xFF;
    p.b[p.heads[0] + 275] = 0xFF;
    ASSERT_TRUE(p.Write(path));
    CODResPackage pkg;
    ASSERT_TRUE(pkg.Open(path.c_str(), FALSE));
    std::string extra;
    EXPECT_EQ("abc", Read(pkg, "a", &extra));
    EXPECT_EQ("<no extra>", extra);
    // Finding the second entry proves that the walk advanced by the head and 3 data bytes only.
    EXPECT_EQ("def", Read(pkg, "b"));
}

TEST(ResPackage, NamesAreAlwaysTerminated)
{
    TempDir dir;
    std::string path = dir / "p.pkg";
    Pkg p;
    // The first name fills its whole field, so the reader has to end it itself; it is cut to 259
    // characters. Writing keeps the same limit: 260 characters are refused below and 259 are
    // accepted.
    p.Entry(std::string(263, 'n'), "data").Entry("next", "more");
    ASSERT_TRUE(p.Write(path));
    CODResPackage pkg;
    ASSERT_TRUE(pkg.Open(path.c_str(), TRUE));
    EXPECT_EQ(NameList({std::string(259, 'n'), "next"}), Listed(pkg));
    EXPECT_EQ("data", Read(pkg, std::string(259, 'n').c_str()));
    EXPECT_FALSE(pkg.WriteEntry(std::string(260, 'w').c_str(), "x", 1, 0));
    EXPECT_TRUE(pkg.WriteEntry(std::string(259, 'w').c_str(), "x", 1, 0));
}

TEST(ResPackage, WriteReplaceAndDelete)
{
    TempDir dir;
    std::string path = dir / "w.pkg";
    CODResPackage pkg;
    ASSERT_TRUE(pkg.Open(path.c_str(), TRUE));
    EXPECT_TRUE(pkg.SetDescription(std::string(200, 'd').c_str()));
    // One byte of the 128 is kept for the terminator.
    EXPECT_EQ(127u, strlen(pkg.GetDescription()));
    EXPECT_TRUE(pkg.WriteEntry("a", "first", 5, 0, "ex", 2));
    // With 0 as the fourth argument an existing name is refused, whatever its letter case; with 1,
    // as further down, it is replaced.
    EXPECT_FALSE(pkg.WriteEntry("A", "dup", 3, 0));
    // Size 0 is refused on writing, in keeping with the reader, which treats a stored size of 0 as
    // the start of damage.
    EXPECT_FALSE(pkg.WriteEntry("b", "x", 0, 0));
    EXPECT_FALSE(pkg.WriteEntry("b", NULL, 1, 0));
    EXPECT_FALSE(pkg.WriteEntry(NULL, "x", 1, 0));
    EXPECT_FALSE(pkg.WriteEntry("b", "x", 1, 4));
    EXPECT_TRUE(pkg.WriteEntry("a", "second", 6, 1));
    EXPECT_EQ("second", Read(pkg, "a"));
    EXPECT_EQ(1, pkg.CountEntries());
    pkg.Close();

    // In the file: the old entry is marked deleted in place and the new one follows it.
    Bytes b = ReadAll(path);
    ASSERT_EQ(145u + 276 + 5 + 2 + 276 + 6, b.size());
    EXPECT_EQ(0, b[144]); // write flag back to 0
    EXPECT_EQ(3, b[145]); // old entry's status
    EXPECT_EQ(2u, U32At(b, 145 + 272));
    // The old entry keeps its 5 data and 2 extra bytes, so the new head starts at 145 + 276 + 7 =
    // 428.
    size_t second = 145 + 276 + 7;
    EXPECT_EQ(0, b[second]);
    EXPECT_STREQ("a", (const char*)&b[second + 1]);
    EXPECT_EQ(6u, U32At(b, second + 264));
    EXPECT_EQ(0u, U32At(b, second + 268));
    // The replacement was written without extra bytes, and those of the old entry are not carried
    // over.
    EXPECT_EQ(0u, U32At(b, second + 272));
    EXPECT_EQ(std::string(127, 'd'), std::string((const char*)&b[4]));

    ASSERT_TRUE(pkg.Open(path.c_str(), TRUE));
    EXPECT_EQ("second", Read(pkg, "a"));
    // A second argument of 0 is refused even though the entry exists; the next line deletes it
    // with 2.
    EXPECT_FALSE(pkg.DeleteEntry("a", 0));
    EXPECT_TRUE(pkg.DeleteEntry("a", 2));
    EXPECT_FALSE(pkg.DeleteEntry("a", 2));
    EXPECT_EQ(0, pkg.CountEntries());
}

TEST(ResPackage, CompressedEntries)
{
    TempDir dir;
    std::string path = dir / "c.pkg";
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i % 7) + "\r\n";
    std::string noise(500, 0);
    // A fixed seed gives the same noise on each run, so whether it can be compressed does not
    // vary.
    std::mt19937 rng(7);
    for (char& ch : noise)
        ch = (char)rng();

    CODResPackage pkg;
    ASSERT_TRUE(pkg.Open(path.c_str(), TRUE));
    ASSERT_TRUE(pkg.WriteEntry("text", text.data(), (UINT32)text.size(), 0, NULL, 0, TRUE));
    ASSERT_TRUE(pkg.WriteEntry("noise", noise.data(), (UINT32)noise.size(), 0, NULL, 0, TRUE));
    ASSERT_TRUE(pkg.WriteEntry("small", "tiny", 4, 0, NULL, 0, TRUE));
    struct Case
    {
        const char* name;
        const std::string* data;
        UINT32 compressed;
    };
    // Noise does not shrink, so it is stored as it is with the compressed field at 0, although
    // compression was asked for. The rows follow the order of writing because the loop walks the
    // package in step with them.
    const Case cases[] = {{"text", &text, 1}, {"noise", &noise, 0}};
    POSITION pos = pkg.GetFirstEntryPosition();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ODResEntryInfo* info = pkg.GetNextEntryInfo(pos);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(c.compressed, info->compressed);
        if (c.compressed)
            EXPECT_LT(info->storedSize, c.data->size());
        else
            EXPECT_EQ(c.data->size(), info->storedSize);
        CODResPackage::FreeBuffer(info);
        EXPECT_EQ(*c.data, Read(pkg, c.name));
    }
    EXPECT_EQ("tiny", Read(pkg, "small"));
    pkg.Close();

    // A compressed entry shorter than its length word, or naming more than it holds (read at
    // its expanded size), or a length past the bound.
    Bytes good = ReadAll(path);
    size_t textHead = 145;
    UINT32 stored = U32At(good, textHead + 264);
    Pkg p;
    // The stored form of a compressed entry begins with a 4-byte length, followed by the
    // compressed bytes. The damaged variants below are made from this copy.
    std::string storedForm((const char*)&good[textHead + 276], stored);
    std::string wrongLength = storedForm;
    // The text is 200 lines of 8 bytes, 1600 in all. Adding one to the lowest byte makes the
    // length word say 1601, yet the read gives the 1600 bytes that are really there.
    wrongLength[0] = (char)(wrongLength[0] + 1);
    p.Entry("short", std::string("\x10\0\0", 3), 0, "", 1)
        .Entry("mismatch", wrongLength, 0, "", 1)
        .Entry("huge", std::string("\xFF\xFF\xFF\x7F", 4) + storedForm.substr(4), 0, "", 1)
        .Entry("good", storedForm, 0, "", 1);
    ASSERT_TRUE(p.Write(path));
    ASSERT_TRUE(pkg.Open(path.c_str(), FALSE));
    // All four are counted: opening looks at the heads only, and bad contents show when an entry
    // is read.
    EXPECT_EQ(4, pkg.CountEntries());
    EXPECT_EQ("<none>", Read(pkg, "short"));
    EXPECT_EQ(text, Read(pkg, "mismatch"));
    EXPECT_EQ("<none>", Read(pkg, "huge"));
    EXPECT_EQ(text, Read(pkg, "good"));
}

TEST(ResPackage, FailedExtraReadGivesNoBufferAndTheStoredSize)
{
    TempDir dir;
    std::string path = dir / "x.pkg";
    Pkg p;
    p.Entry("a", "data", 0, "extra bytes");
    ASSERT_TRUE(p.Write(path));
    CODResPackage pkg;
    ASSERT_TRUE(pkg.Open(path.c_str(), FALSE));
    // The file loses its tail after the index was read.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // Three bytes less leaves the data whole and only 8 of the 11 extra bytes.
    SetFilePointer(h, (LONG)p.b.size() - 3, NULL, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
    // Neither starting value is a possible result, so the checks below show that the call really
    // set both.
    BYTE *data = NULL, *extra = (BYTE*)1;
    UINT32 size = 0, extraSize = 99;
    // Losing the extra does not fail the read; a caller who needs it must check the pointer, not
    // the size.
    ASSERT_TRUE(pkg.ReadEntry("a", &data, &size, &extra, &extraSize));
    EXPECT_EQ("data", std::string((const char*)data, size));
    EXPECT_EQ(nullptr, extra);
    EXPECT_EQ(11u, extraSize); // "extra bytes" as stored
    CODResPackage::FreeBuffer(data);
}

TEST(ResPackage, RecoveryFromTheBakCompanion)
{
    TempDir dir;
    std::string path = dir / "r.pkg";
    Pkg p;
    p.Entry("kept", "safe");
    // Only the companion exists; there is no file under the package's own name.
    ASSERT_TRUE(p.Write(path + ".bak"));
    CODResPackage pkg;
    EXPECT_TRUE(pkg.Open(path.c_str(), FALSE));
    EXPECT_FALSE(pkg.IsReadOnly()); // recovery opens writable
    EXPECT_EQ("safe", Read(pkg, "kept"));
    // The companion took the place of the package, byte for byte as the last comparison shows, and
    // is not kept beside it.
    EXPECT_FALSE(PathExists((path + ".bak").c_str()));
    pkg.Close();
    EXPECT_EQ(p.b, ReadAll(path));
}

TEST(ResPackage, OldVersionOpensReadOnlyAndUpgrades)
{
    TempDir dir;
    std::string path = dir / "v1.pkg";
    Pkg p(1);
    p.Entry("a", "alpha", 0, "EX").Entry("dead", "zz", 3).Entry("b", "beta");
    ASSERT_EQ(137u, p.heads[0]);
    ASSERT_TRUE(p.Write(path));

    CODResPackage pkg;
    ASSERT_TRUE(pkg.Open(path.c_str(), TRUE));
    // Writing was asked for, but an old version opens read-only whatever the caller wants, and
    // stays so until Upgrade.
    EXPECT_TRUE(pkg.IsReadOnly());
    EXPECT_TRUE(pkg.IsOldVersion());
    EXPECT_EQ("alpha", Read(pkg, "a"));
    EXPECT_FALSE(pkg.WriteEntry("c", "x", 1, 0));

    // Rewrites the file in the new form and leaves the object open on it for writing, so no
    // reopening is needed.
    EXPECT_TRUE(pkg.Upgrade());
    EXPECT_TRUE(pkg.IsOpen());
    EXPECT_FALSE(pkg.IsReadOnly());
    EXPECT_FALSE(pkg.IsOldVersion());
    std::string extra;
    EXPECT_EQ("alpha", Read(pkg, "a", &extra));
    EXPECT_EQ("EX", extra);
    EXPECT_EQ("beta", Read(pkg, "b"));
    EXPECT_TRUE(pkg.WriteEntry("c", "x", 1, 0));
    pkg.Close();

    Bytes b = ReadAll(path);
    EXPECT_EQ(257u, U32At(b, 132));
    EXPECT_STREQ("test", (const char*)&b[4]);
    EXPECT_EQ(0, b[144]);
    EXPECT_STREQ("a", (const char*)&b[146]); // first entry at offset 145
    // Three entries: "a" with its extra, "b", and "c" added afterwards. The deleted entry was left
    // behind by the upgrade.
    EXPECT_EQ(145u + (276 + 5 + 2) + (276 + 4) + (276 + 1), b.size());
    EXPECT_FALSE(PathExists((path + ".bak").c_str()));
    EXPECT_TRUE(pkg.Upgrade()); // nothing to do
}

TEST(ResPackage, Compaction)
{
    TempDir dir;
    std::string path = dir / "skin.pkg";
    CODResPackage pkg;
    ASSERT_TRUE(pkg.Open(path.c_str(), TRUE));
    ASSERT_TRUE(pkg.WriteEntry("one", "1111", 4, 0));
    ASSERT_TRUE(pkg.WriteEntry("two", "2222", 4, 0, "e", 1));
    Bytes before = ReadAll(path);
    EXPECT_TRUE(pkg.Compact()); // nothing deleted: nothing done
    EXPECT_EQ(before, ReadAll(path));

    // Replacing leaves a dead copy of "one" and the delete leaves a dead "two", so there is now
    // something to remove.
    ASSERT_TRUE(pkg.WriteEntry("one", "uno", 3, 1));
    ASSERT_TRUE(pkg.DeleteEntry("two", 1));
    ASSERT_TRUE(pkg.WriteEntry("three", "3", 1, 0));
    EXPECT_TRUE(pkg.Compact());
    EXPECT_TRUE(pkg.IsOpen());
    EXPECT_FALSE(pkg.IsReadOnly());
    EXPECT_EQ(NameList({"one", "three"}), Listed(pkg));
    EXPECT_EQ("uno", Read(pkg, "one"));
    EXPECT_EQ("3", Read(pkg, "three"));
    EXPECT_TRUE(pkg.WriteEntry("four", "4", 1, 0));
    pkg.Close();
    // The dead entries' bytes are gone: what remains is the 145-byte front and three heads with 3,
    // 1 and 1 bytes of data.
    EXPECT_EQ(145u + 276 + 3 + 276 + 1 + 276 + 1, ReadAll(path).size());
    // Neither form of the companion's name may stay behind, whether added to the full name or put
    // in place of the extension.
    EXPECT_FALSE(PathExists((path + ".bak").c_str()));
    EXPECT_FALSE(PathExists((dir / "skin.bak").c_str()));

    // Copying to its own path does nothing; elsewhere, the package moves to the copy, which
    // holds the live entries only (read after reopening: the index keeps the old offsets).
    ASSERT_TRUE(pkg.Open(path.c_str(), TRUE));
    ASSERT_TRUE(pkg.DeleteEntry("three", 1));
    // Differs from the package's path in letter case only, so it names the same file on Windows
    // and a plain comparison of the strings would miss that.
    std::string own = dir / "SKIN.PKG";
    EXPECT_TRUE(pkg.CopyTo(own.c_str()));
    EXPECT_STREQ(path.c_str(), pkg.GetPath());
    std::string copy = dir / "copy.pkg";
    EXPECT_TRUE(pkg.CopyTo(copy.c_str()));
    EXPECT_STREQ(copy.c_str(), pkg.GetPath());
    EXPECT_FALSE(pkg.IsReadOnly());
    pkg.Close();
    ASSERT_TRUE(pkg.Open(copy.c_str(), TRUE));
    EXPECT_EQ(NameList({"one", "four"}), Listed(pkg));
    EXPECT_EQ("uno", Read(pkg, "one"));
    EXPECT_EQ("4", Read(pkg, "four"));
    EXPECT_TRUE(pkg.WriteEntry("five", "5", 1, 0));
    EXPECT_EQ("5", Read(pkg, "five"));
}

namespace
{

// Bytes in use on the C runtime's heap.
size_t HeapInUse()
{
    _HEAPINFO info;
    // A NULL entry pointer makes the walk start at the first block.
    info._pentry = NULL;
    size_t used = 0;
    // The loop also ends if the walk reports a damaged heap, and the sum then covers just the
    // blocks seen up to there.
    while (_heapwalk(&info) == _HEAPOK)
        if (info._useflag == _USEDENTRY)
            used += info._size;
    return used;
}

// Runs a possibly damaged package through the usual calls and ignores their results: either
// outcome is fine as long as nothing crashes, hangs or leaks. A file refused by Open ends the run.
void Exercise(const std::string& path, bool writable)
{
    CODResPackage pkg;
    if (!pkg.Open(path.c_str(), writable))
        return;
    pkg.CountEntries();
    for (const std::string& name : Listed(pkg))
    {
        std::string extra;
        Read(pkg, name.c_str(), &extra);
        pkg.Exists(name.c_str());
    }
    // Damage to the version field can turn 257 into 1, and such a package opens read-only although
    // writing was asked for.
    if (writable && !pkg.IsReadOnly())
    {
        pkg.WriteEntry("added", "new data", 8, 1, "e", 1);
        pkg.DeleteEntry("a", 1);
        pkg.Compact();
        Read(pkg, "added");
    }
}

} // namespace

TEST(ResPackage, RandomCorruptionsNeverCrashHangOrLeak)
{
    TempDir dir;
    std::string valid = dir / "valid.pkg", path = dir / "c.pkg";
    {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "row " + std::to_string(i) + ";";
        CODResPackage pkg;
        ASSERT_TRUE(pkg.Open(valid.c_str(), TRUE));
        ASSERT_TRUE(pkg.WriteEntry("a", "plain", 5, 0, "extra", 5));
        ASSERT_TRUE(pkg.WriteEntry("b", text.data(), (UINT32)text.size(), 0, NULL, 0, TRUE));
        ASSERT_TRUE(pkg.WriteEntry("c", "gone", 4, 0));
        // Leaves a deleted entry in the middle, so the damage also meets the code that steps over
        // one.
        ASSERT_TRUE(pkg.DeleteEntry("c", 1));
        ASSERT_TRUE(pkg.WriteEntry("d", text.data(), (UINT32)text.size(), 0, "x", 1, TRUE));
    }
    const Bytes good = ReadAll(valid);
    // Offsets of the size fields, to aim some corruptions at them.
    std::vector<size_t> fields;
    for (size_t at = 145; at + 276 <= good.size();)
    {
        fields.push_back(at + 264);
        fields.push_back(at + 272);
        // Steps over the head, the data and the extra bytes to the next head. This is sound
        // because the file is still undamaged; all four entries, the deleted one included, add two
        // fields each, hence the 8 below.
        at += 276 + U32At(good, at + 264) + U32At(good, at + 272);
    }
    ASSERT_EQ(8u, fields.size());

    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 rng(20261214);
    const UINT32 extremes[] = {
        0,          1,          0x7FFFFFFF,          0x80000000,
        0xFFFFFFFF, 0xFFFFFF00, (UINT32)good.size(), (UINT32)good.size() + 1};
    // Returns a damaged copy and leaves the original alone. The round number picks the kind in
    // turn: a few random bytes, a size field, a cut at a random length, or bytes in and near the
    // entry heads.
    auto corrupt = [&](int round)
    {
        Bytes b = good;
        switch (round % 4)
        {
        case 0:
            for (int n = 1 + rng() % 8; n > 0; --n)
                b[rng() % b.size()] = (BYTE)rng();
            break;
        case 1:
        {
            size_t at = fields[rng() % fields.size()];
            // Half of the time the value is one at the edge of the signed, unsigned or file size
            // range, which plain random numbers would hardly ever hit.
            UINT32 v = rng() % 2 ? extremes[rng() % 8] : (UINT32)rng();
            memcpy(&b[at], &v, 4);
            break;
        }
        // The new length may be 0, which is why the callers test for an empty vector before taking
        // the address of its first byte.
        case 2: b.resize(rng() % b.size()); break;
        default:
            // The offsets are 145, 445 and 745. The first is the first entry's status; that entry
            // takes 276 + 5 + 5 bytes, so the second head starts at 431 and 445 falls in its name.
            b[145 + rng() % 3 * 300] = (BYTE)rng(); // status bytes and thereabouts
            b[268 + 145] = (BYTE)rng();             // the compressed flag of the first entry
            break;
        }
        return b;
    };

    // Warm up every path once, so that one-time allocations are not counted.
    for (int round = 0; round < 8; ++round)
    {
        Bytes b = corrupt(round);
        WriteAll(path, b.empty() ? NULL : &b[0], b.size());
        Exercise(path, round % 2 == 1);
    }
    size_t heapBefore = HeapInUse();
    {
        // The measure sees blocks that stay allocated.
        std::vector<void*> probes;
        for (int i = 0; i < 64; ++i)
            probes.push_back(malloc(256));
        // 64 blocks of 256 bytes must show up as at least 16384 more. If the walk could not see
        // them, the leak check at the end would pass without meaning anything.
        EXPECT_GE(HeapInUse(), heapBefore + 64 * 256);
        for (void* p : probes)
            free(p);
    }
    DWORD handlesBefore = 0, handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);

    for (int round = 0; round < 1000; ++round)
    {
        Bytes b = corrupt(round);
        ASSERT_TRUE(WriteAll(path, b.empty() ? NULL : &b[0], b.size()));
        Exercise(path, false);
        // Follows the read-only run on the same file, which leaves the bytes as they were. As 3
        // and 4 have no common factor, each kind of damage gets its share of writable runs.
        if (round % 3 == 0)
            Exercise(path, true);
    }

    size_t heapAfter = HeapInUse();
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    // The loop makes 1000 read-only and 334 writable runs, so a leak of just 4 bytes in each would
    // add 5336 and exceed the margin.
    EXPECT_LT(heapAfter, heapBefore + 4096) << "heap grew from " << heapBefore;
    EXPECT_LE(handlesAfter, handlesBefore + 2);
    // Every file descriptor was closed again: the next one is a low number.
    int fd = _open(valid.c_str(), _O_RDONLY);
    EXPECT_LT(fd, 16);
    _close(fd);
}
