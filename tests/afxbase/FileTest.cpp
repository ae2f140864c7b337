// CFile: round trips, open modes, errors and names (with GBK paths).
#include "AfxTestUtil.h"

#include <gtest/gtest.h>

namespace
{

// Drives CFile against real files in a temporary directory made for the single test. SetUp creates
// the directory, the test builds its paths from m_dir, and TearDown deletes the files and then the
// directory. Cleanup doesn't descend into subdirectories, so tests should create files directly in
// m_dir. The CFile objects are locals of the test bodies, so they are destroyed before TearDown
// deletes what they had open.
class CFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char szTemp[MAX_PATH];
        ASSERT_GT(::GetTempPathA(MAX_PATH, szTemp), 0u);
        // The temp path already ends in a backslash. Process id and tick count keep runs apart,
        // and a clash would fail at the directory creation below.
        m_dir.Format("%safxbase_%lu_%lu\\", szTemp, ::GetCurrentProcessId(), ::GetTickCount());
        ASSERT_TRUE(::CreateDirectoryA(m_dir, NULL));
    }
    void TearDown() override
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = ::FindFirstFileA(m_dir + "*", &fd);
        if (h != INVALID_HANDLE_VALUE)
        {
            do
            {
                // Skips "." and "..", which the search also returns.
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    ::DeleteFileA(m_dir + fd.cFileName);
            } while (::FindNextFileA(h, &fd));
            ::FindClose(h);
        }
        ::RemoveDirectoryA(m_dir);
    }
    // Ends in a backslash, so a file name can be appended directly.
    CString m_dir;
};

TEST_F(CFileTest, WriteSeekReadRoundTrip)
{
    const CString path = m_dir + "data.bin";
    BYTE data[3000];
    // The pattern repeats every 256 bytes and 1000 is no multiple of that: data[1000] is 7000 mod
    // 256 = 88, not 0, so a misplaced second block would show.
    for (int i = 0; i < 3000; ++i)
        data[i] = static_cast<BYTE>(i * 7);
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        f.Write(data, 1000);
        f.Write(data + 1000, 2000);
        EXPECT_EQ(3000u, f.GetPosition());
        f.Close();
        // Close resets the handle, which marks the object as free for another Open.
        EXPECT_EQ(CFile::hFileNull, f.m_hFile);
    }
    CFile f(path, CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_EQ(3000u, f.GetLength());
    BYTE back[3100] = {0};
    // Asking for 3100 bytes is no error; the return value tells how many there were.
    EXPECT_EQ(3000u, f.Read(back, sizeof(back)));
    EXPECT_EQ(0, memcmp(data, back, 3000));
    EXPECT_EQ(0u, f.Read(back, 10)); // at the end

    // Seek returns the new absolute position: 3000 - 10 = 2990.
    EXPECT_EQ(2990u, f.Seek(-10, CFile::end));
    EXPECT_EQ(10u, f.Read(back, 100));
    EXPECT_EQ(0, memcmp(data + 2990, back, 10));
    EXPECT_EQ(100u, f.Seek(100, CFile::begin));
    EXPECT_EQ(150u, f.Seek(50, CFile::current));
    f.SeekToBegin();
    EXPECT_EQ(0u, f.GetPosition());
    EXPECT_EQ(3000u, f.SeekToEnd());
}

TEST_F(CFileTest, CreateTruncatesUnlessNoTruncate)
{
    const CString path = m_dir + "grow.txt";
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    f.Write("hello", 5);
    f.Close();

    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(5u, f.GetLength());
    // Opening leaves the position at 0, so without this step the next write would overwrite
    // "hello".
    f.SeekToEnd();
    f.Write(" world", 6);
    // Cuts the 11 bytes of "hello world" to 8.
    f.SetLength(8);
    f.Close();

    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    // Larger than the file and zero-filled, so the text read is terminated for the string
    // comparison.
    char sz[16] = {0};
    EXPECT_EQ(8u, f.Read(sz, sizeof(sz)));
    EXPECT_STREQ("hello wo", sz);
    f.Close();

    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(0u, f.GetLength());
}

TEST_F(CFileTest, FailuresReportCauses)
{
    CFile f;
    CFileException e;
    // With an exception object passed in, Open fills it and returns FALSE instead of throwing.
    EXPECT_FALSE(f.Open(m_dir + "missing.bin", CFile::modeRead, &e));
    EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
    EXPECT_EQ(static_cast<LONG>(ERROR_FILE_NOT_FOUND), e.m_lOsError);
    EXPECT_EQ(CFile::hFileNull, f.m_hFile);

    // A missing directory is reported as a bad path, not as a missing file.
    EXPECT_FALSE(f.Open(m_dir + "no\\such\\dir\\x.bin", CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(CFileException::badPath, e.m_cause);

    EXPECT_FALSE(f.Open("", CFile::modeRead, &e));
    EXPECT_FALSE(
        f.Open(m_dir + "x", CFile::modeWrite | CFile::modeReadWrite | CFile::modeCreate, &e));

    // Exclusive (compatibility) mode keeps other openers out.
    CFile first;
    ASSERT_TRUE(first.Open(m_dir + "locked.bin", CFile::modeCreate | CFile::modeWrite));
    // The newcomer's willingness to share doesn't help, because the first opener's mode decides.
    EXPECT_FALSE(f.Open(m_dir + "locked.bin", CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(CFileException::sharingViolation, e.m_cause);

    bool thrown = false;
    try
    {
        // The constructor has no return value to report failure with, so it throws.
        CFile g(m_dir + "missing.bin", CFile::modeRead);
    }
    catch (CFileException* pe)
    {
        thrown = true;
        EXPECT_EQ(CFileException::fileNotFound, pe->m_cause);
        char sz[256];
        EXPECT_TRUE(pe->GetErrorMessage(sz, sizeof(sz)));
        EXPECT_TRUE(strstr(sz, "missing.bin") != NULL) << sz;
        pe->Delete();
    }
    EXPECT_TRUE(thrown);

    // Writing to a read-only handle throws instead of reporting success.
    CFile ro;
    // Creates the file first, because a read-only open needs an existing one.
    ASSERT_TRUE(ro.Open(m_dir + "ro.bin", CFile::modeCreate | CFile::modeWrite));
    ro.Close();
    ASSERT_TRUE(ro.Open(m_dir + "ro.bin", CFile::modeRead));
    thrown = false;
    try
    {
        ro.Write("x", 1);
    }
    catch (CFileException* pe)
    {
        thrown = true;
        EXPECT_EQ(CFileException::accessDenied, pe->m_cause);
        pe->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(CFileTest, NamesOfGbkPaths)
{
    // The name ends in a character whose trail byte is '\\'.
    const CString name("牌局\x81\x5C.dat");
    const CString path = m_dir + name;
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
    // A byte-wise search for the last backslash would stop inside the final character and return
    // only ".dat".
    EXPECT_EQ(name, f.GetFileName());
    EXPECT_EQ(CString("牌局\x81\x5C"), f.GetFileTitle());
    EXPECT_EQ(0, f.GetFilePath().CompareNoCase(path));
    f.Write("x", 1);
    // The file was opened without a share flag, so it has to be closed before the rename.
    f.Close();

    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(m_dir + "*.dat", &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(name, CString(fd.cFileName));
    ::FindClose(h);

    CFile::Rename(path, m_dir + "renamed.dat");
    EXPECT_FALSE(f.Open(path, CFile::modeRead));
    CFile::Remove(m_dir + "renamed.dat");
    bool thrown = false;
    try
    {
        // The file is already gone, so this second removal must throw.
        CFile::Remove(m_dir + "renamed.dat");
    }
    catch (CFileException* pe)
    {
        thrown = true;
        pe->Delete();
    }
    EXPECT_TRUE(thrown);
}

} // namespace
