/*
 * Drives CHMIniFile through its public calls and judges it by the values it returns or by the
 * exact bytes it leaves on disk. Text enters through Load (memory) or LoadFile (a file in a
 * TempDir), is queried with Get, changed by the writes and deletes, and leaves through Save,
 * SaveAs or Close. Enciphered files are checked in both directions against ref_rc6, a separate
 * implementation, so an error made alike in reading and writing would still show. The default pass
 * phrase is shared by all objects, so the test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/data/HMIniFile.h"
#include "RefRc6.h"
#include "TempDir.h"

namespace
{

std::string Get(CHMIniFile& ini, const char* section, const char* key)
{
    // Room for the longest value read back here, 8188 characters, and its terminator.
    char buf[9000] = "<none>";
    ini.GetString(section, key, NULL, buf, sizeof(buf));
    return buf;
}

// Built from a count because the name lists hold NUL separators, at which a conversion from const
// char* would stop. A count of zero or less gives an empty string.
std::string Names(const char* buf, int n)
{
    return std::string(buf, n > 0 ? n : 0);
}

// Passes the size of the string and not a terminated text, so that NUL bytes inside it reach the
// parser.
BOOL Load(CHMIniFile& ini, const std::string& text, BOOL encipher = FALSE, const char* pass = NULL)
{
    return ini.LoadFromMemory(text.data(), (UINT)text.size(), encipher, pass);
}

} // namespace

TEST(IniFile, SavedTextIsExact)
{
    TempDir dir;
    std::string path = dir / "doc.ini";
    // LoadFile refuses a missing file unless asked to create it, so an empty one is put there
    // first.
    ASSERT_TRUE(WriteAll(path, ""));
    CHMIniFile ini;
    ASSERT_TRUE(ini.LoadFile(path.c_str()));
    ini.WriteString("Red", "beta", "two");
    ini.WriteString(NULL, "alpha", "one"); // the nameless section goes first
    ini.WriteString("Blue", "gamma", "three");
    EXPECT_TRUE(ini.IsModified());
    EXPECT_TRUE(ini.Save());
    EXPECT_FALSE(ini.IsModified());
    // Sections keep the order in which they were added, Red before Blue, except that the nameless
    // one leads although it was written second. A blank line precedes each header and every line
    // ends in CR LF.
    const std::string want = "alpha=one\r\n\r\n[Red]\r\nbeta=two\r\n\r\n[Blue]\r\ngamma=three\r\n";
    EXPECT_EQ(want, AsString(ReadAll(path)));

    // Loading that text gives the same document back.
    CHMIniFile again;
    ASSERT_TRUE(again.LoadFile(path.c_str()));
    EXPECT_TRUE(again.SaveAs((dir / "copy.ini").c_str(), FALSE));
    EXPECT_EQ(want, AsString(ReadAll(dir / "copy.ini")));
    EXPECT_FALSE(again.IsModified());
    // No temporary files are left beside them.
    WIN32_FIND_DATAA fd;
    // The search gives INVALID_HANDLE_VALUE when no name matches, so that value is the pass. The
    // close below runs only after the expectation has failed.
    HANDLE h = FindFirstFileA((dir / "*.tmp").c_str(), &fd);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
}

TEST(IniFile, LineRules)
{
    struct Case
    {
        const char* text;
        const char* section;
        const char* key;
        const char* want; // "<none>": not present
    };
    // The value ends at ";" and is trimmed, so "name = value ; note" gives "value". The first "="
    // splits the line, so "k=b=c" gives "b=c". Spaces around a key are dropped but a leading tab
    // stays part of it. A key whose value is empty after trimming is not stored. A lone CR ends a
    // line just as LF does, and an ignored header leaves the previous section current.
    const Case cases[] = {
        {"[S]\r\nname = value ; note\r\n", "S", "name", "value"},
        {"[S]\nk=\n", "S", "k", "<none>"},
        {"[S]\n\tkey=v\n", "S", "\tkey", "v"},
        {"[S]\n\tkey=v\n", "S", "key", "<none>"},
        {"[Main]\na=1\n[MAIN]\nb=2\na=3\n", "main", "a", "3"},
        {"[Main]\na=1\n[MAIN]\nb=2\n", "Main", "b", "2"},
        {"[S]\n[broken\nk=v\n", "S", "k", "v"}, // header without "]" ignored
        {"[S]\n[ ]\nk=v\n", "S", "k", "v"},     // empty name ignored
        {"[S]\n=v\n", "S", "", "<none>"},
        {"[S]\n;k=v\n", "S", ";k", "<none>"},
        {"[S]\n   ;k=v\n", "S", "k", "<none>"},
        {"  [ Sec ] trailing\nk=v\n", "Sec", "k", "v"},
        {"[S]\nk=b=c\n", "S", "k", "b=c"},
        {"[S]\rk=cr\r", "S", "k", "cr"},
        {"k=before\n[S]\n", NULL, "k", "before"},
        {"[S]\nk=   \n", "S", "k", "<none>"},
        {"[S]\nk=;only a note\n", "S", "k", "<none>"},
        {"[S]\nk v\n", "S", "k v", "<none>"},
        {"[S]\n  key  =  spaced value  \n", "S", "key", "spaced value"},
        {"[S]\nKey=1\nKEY=2\n", "S", "key", "2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CHMIniFile ini;
        ASSERT_TRUE(Load(ini, c.text));
        EXPECT_EQ(c.want, Get(ini, c.section, c.key));
    }

    // A repeated key keeps the letter case and place of its first occurrence.
    CHMIniFile ini;
    ASSERT_TRUE(Load(ini, "[Main]\nFirst=1\nsecond=2\n[MAIN]\nFIRST=3\n"));
    char buf[64];
    // "First" and "second" with a NUL after each, plus the NUL that ends the list: 5 + 1 + 6 + 1 +
    // 1 = 14.
    EXPECT_EQ(14, ini.GetKeyNames("main", buf, sizeof(buf)));
    EXPECT_EQ(Names("First\0second\0\0", 14), Names(buf, 14));
    // The name comes from the first occurrence but the value from the last.
    EXPECT_EQ(3, ini.GetInt("Main", "first", 0));
}

TEST(IniFile, LongLinesAndNulBytes)
{
    CHMIniFile ini;
    // The limit counts the line without its line end: "k=" and 8188 letters make 8190 characters,
    // the longest line accepted. The text below is one character longer and fails.
    std::string ok = "[S]\nk=" + std::string(8190 - 2, 'v') + "\n";
    EXPECT_TRUE(Load(ini, ok));
    EXPECT_EQ(8188u, Get(ini, "S", "k").size());

    std::string tooLong = "[S]\na=1\nk=" + std::string(8191 - 2, 'v') + "\nb=2\n";
    EXPECT_FALSE(Load(ini, tooLong));
    // A failed load clears the loaded state but not the keys parsed so far, so callers have to
    // look at the result and not at whether a key is found.
    EXPECT_FALSE(ini.IsLoaded());
    EXPECT_EQ("1", Get(ini, "S", "a")); // lines before it stay parsed
    EXPECT_EQ("<none>", Get(ini, "S", "b"));

    // The explicit length of 10 carries the NUL after "a=1" into the text; the tenth byte is the
    // literal's own terminator.
    EXPECT_FALSE(Load(ini, std::string("[S]\na=1\0\n", 10)));
    EXPECT_FALSE(ini.IsLoaded());
    // The load before this one left a=1 in the object, so this also shows that a new load drops
    // the old contents.
    EXPECT_EQ("<none>", Get(ini, "S", "a"));

    EXPECT_TRUE(ini.LoadFromMemory(NULL, 0)); // no data: an empty document
    EXPECT_TRUE(ini.IsLoaded());
}

TEST(IniFile, GetStringAndGetInt)
{
    CHMIniFile ini;
    ASSERT_TRUE(Load(ini, "[S]\nword=hello\nnum= -42x\nneg=abc\n"));
    char buf[10];
    // The "#" filling tells an untouched buffer from one that was given an empty string.
    memset(buf, '#', sizeof(buf));
    EXPECT_EQ(1, ini.GetString("S", "missing", "d", buf, 10));
    EXPECT_STREQ("d", buf);
    memset(buf, '#', sizeof(buf));
    EXPECT_EQ(0, ini.GetString("S", "missing", NULL, buf, 10));
    EXPECT_EQ('#', buf[0]);
    EXPECT_EQ(0, ini.GetString("Nope", "word", NULL, buf, 10));
    // The size includes the terminator: 4 bytes take "hel" and a NUL, and the result is the 3
    // characters copied, not the full length of 5.
    EXPECT_EQ(3, ini.GetString("s", "WORD", NULL, buf, 4));
    EXPECT_STREQ("hel", buf);
    EXPECT_EQ(0, ini.GetString("S", "word", NULL, buf, 0));
    EXPECT_EQ(0, ini.GetString("S", "word", NULL, NULL, 10));

    // Conversion skips the leading space and stops at the "x". Text without digits gives 0 and not
    // the default, which is kept for a missing key.
    EXPECT_EQ(-42, ini.GetInt("S", "num", 7));
    EXPECT_EQ(0, ini.GetInt("S", "neg", 7));
    EXPECT_EQ(7, ini.GetInt("S", "missing", 7));
    EXPECT_EQ(7, ini.GetInt("S", NULL, 7));

    // A value too long to store leaves the key without a value.
    ini.WriteString("S", "long", std::string(8192, 'x').c_str());
    memset(buf, '#', sizeof(buf));
    // For such a key the result and the text differ: 1 comes back while the buffer holds an empty
    // string. GetInt gives its default, as for a missing key.
    EXPECT_EQ(1, ini.GetString("S", "long", "d", buf, 10));
    EXPECT_STREQ("", buf);
    EXPECT_EQ(7, ini.GetInt("S", "long", 7));
}

TEST(IniFile, NameLists)
{
    CHMIniFile ini;
    ASSERT_TRUE(Load(ini, "x=0\n[a]\nk=1\n[b]\n"));
    struct Case
    {
        int size, result;
        std::string bytes;
    };
    // The full list is a, NUL, b, NUL, NUL: 5 bytes. If the buffer is smaller, its last two bytes
    // become NUL and the result is the buffer size: size 4 turns a, NUL, b, NUL into a, NUL, NUL,
    // NUL. A result equal to the size therefore does not tell a full list from a cut one. Size 1
    // cannot hold the two closing NULs and gives 0.
    const Case cases[] = {
        {5, 5, std::string("a\0b\0\0", 5)}, {9, 5, std::string("a\0b\0\0", 5)},
        {4, 4, std::string("a\0\0\0", 4)},  {3, 3, std::string("a\0\0", 3)},
        {2, 2, std::string("\0\0", 2)},     {1, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        char buf[16];
        memset(buf, '#', sizeof(buf));
        EXPECT_EQ(c.result, ini.GetSectionNames(buf, c.size));
        EXPECT_EQ(c.bytes, Names(buf, c.result));
    }
    char buf[16];
    EXPECT_EQ(3, ini.GetKeyNames("A", buf, 16));
    EXPECT_EQ(3, ini.GetKeyNames(NULL, buf, 16)); // the nameless section's keys
    EXPECT_EQ(Names("x\0\0", 3), Names(buf, 3));
    EXPECT_EQ(0, ini.GetKeyNames("b", buf, 16)); // no keys
    EXPECT_EQ(0, ini.GetKeyNames("zz", buf, 16));

    // This document has a key, but only in the nameless section, which the section list leaves
    // out. With nothing to list, the buffer is not even terminated.
    CHMIniFile empty;
    ASSERT_TRUE(Load(empty, "x=1\n"));
    memset(buf, '#', sizeof(buf));
    EXPECT_EQ(0, empty.GetSectionNames(buf, 16));
    EXPECT_EQ('#', buf[0]);
}

TEST(IniFile, WritesAndDeletes)
{
    TempDir dir;
    std::string path = dir / "w.ini";
    ASSERT_TRUE(WriteAll(path, "[S]\nk=v\n"));
    CHMIniFile ini;
    ASSERT_TRUE(ini.LoadFile(path.c_str()));
    EXPECT_FALSE(ini.IsModified());

    // A NULL key, a NULL value and a key of 8193 characters are each ignored without marking the
    // document as modified.
    ini.WriteString("S", NULL, "x");
    ini.WriteString("S", "x", NULL);
    ini.WriteString("S", std::string(8193, 'k').c_str(), "x");
    EXPECT_FALSE(ini.IsModified());
    ini.WriteString(std::string(8193, 's').c_str(), "k", "x"); // marks, stores nothing
    EXPECT_TRUE(ini.IsModified());
    char names[64];
    // "S" and two NULs: the overlong section name did not get in.
    EXPECT_EQ(3, ini.GetSectionNames(names, sizeof(names)));

    ini.WriteString("S", "empty", "");
    ini.WriteInt("T", "n", -5);
    ini.WriteString("S", "gone", std::string(8192, 'x').c_str());
    EXPECT_TRUE(ini.DeleteKey("S", "K"));
    // Deleting what is not there counts as success; a NULL key does not.
    EXPECT_TRUE(ini.DeleteKey("S", "nothing"));
    EXPECT_FALSE(ini.DeleteKey("S", NULL));
    EXPECT_TRUE(ini.DeleteSection("nothing"));
    // The saved text opens with a blank line because the first header gets one even when no
    // nameless keys come before it. "k" is absent since it was deleted as "K".
    EXPECT_TRUE(ini.Save());
    // The empty value is written as "key=", the value-less key not at all.
    EXPECT_EQ("\r\n[S]\r\nempty=\r\n\r\n[T]\r\nn=-5\r\n", AsString(ReadAll(path)));

    CHMIniFile again;
    ASSERT_TRUE(again.LoadFile(path.c_str()));
    EXPECT_EQ("<none>", Get(again, "S", "empty")); // dropped on load
    EXPECT_EQ(-5, again.GetInt("T", "n", 0));
    EXPECT_TRUE(again.DeleteSection("t"));
    EXPECT_TRUE(again.IsModified());
    // Close writes a modified document back by itself. [S] remains as a bare header, as its one
    // key was dropped when loading.
    again.Close();
    EXPECT_EQ("\r\n[S]\r\n", AsString(ReadAll(path)));
}

// Sections and keys are found whatever the case of their ASCII letters (double-byte names
// compare byte for byte, trail bytes folded the same way), also after deletes and re-adds,
// and the file keeps its order.
TEST(IniFile, LookupsIgnoreCaseThroughDeletesAndReAdds)
{
    TempDir dir;
    std::string path = dir / "c.ini";
    ASSERT_TRUE(WriteAll(path, "top=1\n[Sec]\nKey=1\nkey=2\n[sEC]\nother=3\n"
                               "[\xB0\x41\xD6\xD0]\nv=gbk\n"));
    CHMIniFile ini;
    ASSERT_TRUE(ini.LoadFile(path.c_str()));
    EXPECT_EQ("2", Get(ini, "SEC", "KEY"));
    EXPECT_EQ("3", Get(ini, "sec", "OTHER"));
    // The second byte, 0x61, folds to 0x41 although it is the trail byte of a double-byte
    // character, so both spellings name one section.
    EXPECT_EQ("gbk", Get(ini, "\xB0\x61\xD6\xD0", "V"));
    // 0xF6 and 0xD6 differ by 0x20, as a small letter and its capital do, but only ASCII letters
    // fold. A locale-dependent folding could merge these two names.
    EXPECT_EQ("<none>", Get(ini, "\xB0\x41\xF6\xF0", "v"));
    EXPECT_EQ("1", Get(ini, NULL, "TOP"));

    EXPECT_TRUE(ini.DeleteKey("sec", "KEY"));
    EXPECT_EQ("<none>", Get(ini, "Sec", "key"));
    // The old key is gone, so this is a new one: it goes behind "other" and takes the spelling
    // used here.
    ini.WriteString("SEC", "kEy", "4");
    // Writing to an existing key changes the value only; the file still says "top". The same holds
    // for "new" and "a" below.
    ini.WriteString(NULL, "TOP", "5");
    EXPECT_TRUE(ini.DeleteSection("\xB0\x61\xD6\xD0"));
    EXPECT_EQ("<none>", Get(ini, "\xB0\x41\xD6\xD0", "v"));
    ini.WriteString("new", "a", "6");
    ini.WriteString("NEW", "A", "7");
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ("top=5\r\n\r\n[Sec]\r\nother=3\r\nkEy=4\r\n\r\n[new]\r\na=7\r\n",
              AsString(ReadAll(path)));
}

TEST(IniFile, SaveRules)
{
    TempDir dir;
    // Never loaded: nothing is written, and that counts as success.
    CHMIniFile never;
    never.WriteString("S", "k", "v");
    EXPECT_TRUE(never.Save((dir / "never.ini").c_str()));
    EXPECT_FALSE(PathExists((dir / "never.ini").c_str()));

    // Loaded from memory: no path, so a save without one fails and Close writes nothing.
    CHMIniFile mem;
    ASSERT_TRUE(Load(mem, "[S]\nk=v\n"));
    mem.WriteString("S", "k", "w");
    EXPECT_FALSE(mem.Save());
    // A failed save keeps the modified mark, so the change can still be saved to another path.
    EXPECT_TRUE(mem.IsModified());
    EXPECT_TRUE(mem.Save((dir / "mem.ini").c_str()));
    EXPECT_EQ("\r\n[S]\r\nk=w\r\n", AsString(ReadAll(dir / "mem.ini")));

    // A missing file is created when asked for.
    CHMIniFile created;
    // The fourth argument asks for creation and is off by default.
    EXPECT_FALSE(created.LoadFile((dir / "new.ini").c_str()));
    EXPECT_TRUE(created.LoadFile((dir / "new.ini").c_str(), FALSE, NULL, TRUE));
    EXPECT_TRUE(PathExists((dir / "new.ini").c_str()));
}

TEST(IniFile, SavingOverReadOnlyFileKeepsOldBytes)
{
    TempDir dir;
    std::string path = dir / "ro.ini";
    const std::string old = "[S]\r\nk=old\r\n";
    ASSERT_TRUE(WriteAll(path, old));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    {
        CHMIniFile ini;
        ASSERT_TRUE(ini.LoadFile(path.c_str()));
        ini.WriteString("S", "k", "new");
        // The mark stays set after the failure, so the destructor at the end of this block tries
        // to write once more.
        EXPECT_FALSE(ini.Save());
        EXPECT_TRUE(ini.IsModified());
        EXPECT_EQ(old, AsString(ReadAll(path)));
    } // Close fails the same way
    EXPECT_EQ(old, AsString(ReadAll(path)));
    // Windows refuses to delete a read-only file, so the attribute must go before the directory
    // can be cleared.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(IniFile, EncipheredFileFromAnotherWriter)
{
    TempDir dir;
    const std::string text = "[Skin]\r\nName=" + std::string("默认") + "\r\nColor=#1#2#3\r\n";
    std::string path = dir / "enc.ini";
    ASSERT_TRUE(WriteAll(path, ref_rc6::EncipherFile(text, "KESTRAVO")));

    struct Case
    {
        const char* pass;
        BOOL opens;
    };
    // NULL stands for the default pass phrase. The last one is the right phrase with two more
    // characters, which do not change the key.
    const Case cases[] = {{NULL, TRUE}, {"KESTRAVO", TRUE}, {"KESTRAVOXY", TRUE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass ? c.pass : "(default)");
        CHMIniFile ini;
        EXPECT_EQ(c.opens, ini.LoadFile(path.c_str(), TRUE, c.pass));
        EXPECT_EQ("默认", Get(ini, "Skin", "Name"));
        EXPECT_EQ("#1#2#3", Get(ini, "skin", "color"));
    }

    // 2 KB under a wrong pass phrase: the deciphered text holds a NUL byte.
    std::string big = "[S]\r\n";
    for (int i = 0; big.size() < 2048; ++i)
        big += "key" + std::to_string(i) + "=value " + std::to_string(i * 7) + "\r\n";
    ASSERT_TRUE(WriteAll(path, ref_rc6::EncipherFile(big, "KESTRAVO")));
    CHMIniFile wrong;
    EXPECT_FALSE(wrong.LoadFile(path.c_str(), TRUE, "NOTRIGHT"));
    EXPECT_FALSE(wrong.IsLoaded());
    EXPECT_EQ("<none>", Get(wrong, "S", "key0"));
    CHMIniFile right;
    EXPECT_TRUE(right.LoadFile(path.c_str(), TRUE, "KESTRAVO"));
    EXPECT_EQ("value 0", Get(right, "S", "key0"));
}

TEST(IniFile, EncipheredSaveMatchesAnotherWriter)
{
    TempDir dir;
    std::string path = dir / "out.ini";
    struct Case
    {
        const char* text; // 20 bytes: one block and four masked; 15: masked only
    };
    // The texts lie on either side of the cipher's 16-byte block. Both are already in the saved
    // form, blank line first, so loading and saving changes nothing before the enciphering.
    const Case cases[] = {{"\r\n[S]\r\nk=12345678\r\n"}, {"\r\n[S]\r\nk=123\r\n"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(strlen(c.text));
        CHMIniFile ini;
        ASSERT_TRUE(Load(ini, c.text));
        EXPECT_TRUE(ini.SaveAs(path.c_str(), TRUE, "KESTRAVO"));
        EXPECT_EQ(ref_rc6::EncipherFile(c.text, "KESTRAVO"), AsString(ReadAll(path)));
    }
}

// A document read in the other form than the one asked for is written back in the asked form
// when it is closed; read in the asked form, it is not written at all.
TEST(IniFile, ReadingInTheOtherFormWritesTheAskedFormAtClose)
{
    TempDir dir;
    // Written in the saved form, so a rewritten file can be compared byte for byte.
    const std::string text = "\r\n[S]\r\nk=secret value\r\n";
    const std::string enciphered = ref_rc6::EncipherFile(text, "KESTRAVO");
    std::string encPath = dir / "enc.ini", plainPath = dir / "plain.ini";
    ASSERT_TRUE(WriteAll(encPath, enciphered));
    ASSERT_TRUE(WriteAll(plainPath, text));
    {
        CHMIniFile ini;
        ASSERT_TRUE(ini.LoadFile(encPath.c_str(), TRUE));
        EXPECT_FALSE(ini.IsModified());
        ini.Close();
        ASSERT_TRUE(ini.LoadFile(plainPath.c_str(), FALSE));
        EXPECT_FALSE(ini.IsModified());
    }
    EXPECT_EQ(enciphered, AsString(ReadAll(encPath)));
    EXPECT_EQ(text, AsString(ReadAll(plainPath)));

    {
        CHMIniFile ini;
        ASSERT_TRUE(ini.LoadFile(encPath.c_str(), FALSE));
        // The load marks the document as modified because the forms differ, and that mark is what
        // makes Close write it.
        EXPECT_TRUE(ini.IsModified());
        EXPECT_EQ("secret value", Get(ini, "S", "k"));
    } // Close saves
    EXPECT_EQ(text, AsString(ReadAll(encPath)));
    {
        CHMIniFile ini;
        // No pass phrase is given, so the file written at Close is enciphered under the default
        // one.
        ASSERT_TRUE(ini.LoadFile(plainPath.c_str(), TRUE));
        EXPECT_TRUE(ini.IsModified());
        ini.Close();
    }
    EXPECT_EQ(enciphered, AsString(ReadAll(plainPath)));
}

TEST(IniFile, PassPhraseLengths)
{
    const std::string text = "\r\n[S]\r\nk=" + std::string(40, 'v') + "\r\n";
    struct Case
    {
        std::string pass;
        BOOL loads;
    };
    // Usable lengths run from 4 to 35 characters; 3 and 36 are the nearest ones refused.
    const Case cases[] = {
        {"a", FALSE},
        {"abc", FALSE},
        {"abcd", TRUE},
        {std::string(35, 'p'), TRUE},
        {std::string(36, 'p'), FALSE},
        {std::string(5000, 'p'), FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass.size());
        // An enciphered text needs a pass phrase that keys the cipher.
        std::string file = ref_rc6::EncipherFile(text, c.loads ? c.pass : "abcd");
        CHMIniFile ini;
        // For a phrase expected to fail, the file was enciphered under a usable one, so Load still
        // gets a well-formed enciphered text.
        EXPECT_EQ(c.loads, Load(ini, file, TRUE, c.pass.c_str()));
        if (c.loads)
        {
            EXPECT_EQ(std::string(40, 'v'), Get(ini, "S", "k"));
        }
        // A plain text is read whatever the pass phrase.
        CHMIniFile plain;
        EXPECT_TRUE(Load(plain, text, FALSE, c.pass.c_str()));
        EXPECT_EQ(std::string(40, 'v'), Get(plain, "S", "k"));
    }
    // Saving with a pass phrase that cannot key the cipher fails.
    TempDir dir;
    CHMIniFile ini;
    ASSERT_TRUE(Load(ini, text));
    EXPECT_FALSE(ini.SaveAs((dir / "x.ini").c_str(), TRUE, "ab"));
    EXPECT_FALSE(PathExists((dir / "x.ini").c_str()));
}

TEST(IniFile, DefaultPassPhraseIsASetting)
{
    const std::string text = "\r\n[S]\r\nk=" + std::string(40, 'w') + "\r\n";
    const std::string file = ref_rc6::EncipherFile(text, "OTHERKEY");
    EXPECT_STREQ("KESTRAVO", CHMIniFile::GetDefaultPassPhrase());
    EXPECT_FALSE(CHMIniFile::SetDefaultPassPhrase("ab"));
    ASSERT_TRUE(CHMIniFile::SetDefaultPassPhrase("OTHERKEY"));
    CHMIniFile ini;
    EXPECT_TRUE(Load(ini, file, TRUE));
    // Tests that pass no phrase rely on the original default, so it is restored here.
    CHMIniFile::SetDefaultPassPhrase(CHMIniFile::kDefaultPassPhrase);
    // The same object read this file a moment ago: the default is looked up at each load and not
    // kept from an earlier one.
    EXPECT_FALSE(Load(ini, file, TRUE));
}

TEST(IniFile, SharedBetweenThreads)
{
    CHMIniFile ini;
    ASSERT_TRUE(Load(ini, "[S]\n"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&ini, t]
            {
                // Each thread writes to a section of its own, which makes the final values
                // predictable, while the document and its section list are shared by all four.
                std::string section = "T" + std::to_string(t);
                char buf[32];
                for (int i = 0; i < 500; ++i)
                {
                    ini.WriteInt(section.c_str(), "n", i);
                    ini.GetString("S", "x", "d", buf, sizeof(buf));
                    ini.GetSectionNames(buf, sizeof(buf));
                    // The last delete comes at i = 450, so the writes from 451 on bring the
                    // section back and 499 is what remains.
                    if (i % 50 == 0)
                        ini.DeleteSection(section.c_str());
                }
            });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(499, ini.GetInt(("T" + std::to_string(t)).c_str(), "n", -1));
}
