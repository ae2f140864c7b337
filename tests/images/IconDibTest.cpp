// DIB object and icon files.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "core/image/Dib.h"
#include "core/image/DibHelpers.h"
#include "core/image/IconHelpers.h"
#include "core/image/ImageDecode.h"

#include <functional>

using namespace fx;

// The colour table lies between the header and the rows.
static const RGBQUAD* Palette(const CDib& d)
{
    return (const RGBQUAD*)(d.GetBits() - d.GetPaletteSize());
}

TEST(DibObject, LayoutPaletteAndPixelIndices)
{
    CDib d;
    ASSERT_NE(nullptr, d.Create(10, 3, 8));
    EXPECT_EQ(12u, d.GetLineWidth());
    EXPECT_EQ(256u, d.GetNumColors());
    EXPECT_EQ(40u + 1024 + 36, d.GetSize());
    d.Clear(0);
    d.SetPixelIndex(2, 0, 7); // row 0 from the top is the last row of the block
    EXPECT_EQ(7, d.GetBits()[2 * 12 + 2]);
    d.SetPixelIndex(10, 0, 1); // outside: ignored
    d.SetGrayPalette();
    d.BlendPalette(RGB(200, 100, 50), 150); // acts as 100
    EXPECT_EQ(200, Palette(d)[17].rgbRed);
    EXPECT_EQ(50, Palette(d)[255].rgbBlue);

    CDib four;
    ASSERT_NE(nullptr, four.Create(5, 2, 4));
    four.SetGrayPalette();
    EXPECT_EQ(14, Palette(four)[14].rgbGreen);
    EXPECT_EQ(255, Palette(four)[15].rgbRed);
    // One byte per pixel whatever the depth: byte x of the row, counted from the top.
    four.Clear(0xFF);
    four.SetPixelIndex(1, 1, 3);
    EXPECT_EQ(0xFF, four.GetBits()[0]);
    EXPECT_EQ(3, four.GetBits()[1]);
    EXPECT_EQ(0xFF, four.GetBits()[four.GetLineWidth() + 1]);

    // Columns past the row's bytes: a 4-bit DIB 12 wide has rows of 8 bytes; column 11 of the
    // lower row would be byte 3 of the upper one (and past the block on the upper row).
    CDib narrowRows;
    ASSERT_NE(nullptr, narrowRows.Create(12, 2, 4));
    ASSERT_EQ(8u, narrowRows.GetLineWidth());
    narrowRows.Clear(0);
    narrowRows.SetPixelIndex(11, 1, 5);
    narrowRows.SetPixelIndex(7, 1, 6);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i == 7 ? 6 : 0, narrowRows.GetBits()[i]) << i;

    CDib copy;
    ASSERT_NE(nullptr, copy.Clone(d));
    EXPECT_EQ(0, memcmp(copy.GetBits(), d.GetBits(), 36));
    // A DIB cloned from itself would free the block it copies from: refused, the DIB unchanged.
    EXPECT_EQ(nullptr, copy.Clone(copy));
    ASSERT_NE(nullptr, copy.GetBits());
    EXPECT_EQ(40u + 1024 + 36, copy.GetSize());
    EXPECT_EQ(0, memcmp(copy.GetBits(), d.GetBits(), 36));
    std::string path = TempPath("pexa_dib_object.bmp");
    ASSERT_TRUE(d.Save(path.c_str()));
    BYTE* data;
    UINT size;
    ASSERT_TRUE(ReadWholeFile(path.c_str(), &data, &size));
    EXPECT_EQ(14 + d.GetSize(), size);
    EXPECT_EQ(14u + 40 + 1024, *(DWORD*)(data + 10));
    delete[] data;
    DeleteFileA(path.c_str());
    CDib empty;
    EXPECT_FALSE(empty.Save(path.c_str()));
    EXPECT_EQ(nullptr, empty.GetBits());

    Surface s(10, 3);
    d.SetPaletteIndex(7, 1, 2, 3);
    d.Draw(s.dc, 0, 0);
    EXPECT_EQ(0x010203u, s.At(2, 0));
}

namespace
{

HICON MakeIcon(int w, int h, int bpp)
{
    void* bits = NULL;
    HBITMAP colour = CreateDibSection(w, h, bpp, &bits);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, NULL);
    ICONINFO ii = {TRUE, (DWORD)w / 2, (DWORD)h / 2, mask, colour};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

} // namespace

TEST(Icons, FilesEntriesAndAppending)
{
    HICON icon = MakeIcon(32, 32, 24);
    ASSERT_NE(nullptr, icon);
    std::string path = TempPath("pexa_icon_test.ico");
    DeleteFileA(path.c_str());
    ASSERT_TRUE(SaveIconToNewFile(icon, path.c_str()));
    BYTE* data;
    UINT size;
    ASSERT_TRUE(ReadWholeFile(path.c_str(), &data, &size));
    const BYTE* e = data + 6;
    int bits = *(const WORD*)(e + 6);
    DWORD bytes = *(const DWORD*)(e + 8);
    EXPECT_EQ(1, *(const WORD*)(data + 4));
    EXPECT_EQ(1, *(const WORD*)(e + 4)); // planes
    EXPECT_EQ(0, e[2]);                  // colour count above 8 bits
    EXPECT_EQ(40u + ((32u * bits + 31) / 32) * 4 * 32 + 128, bytes);
    if (bits == 24)
    {
        EXPECT_EQ(3240u, bytes);
    }
    EXPECT_EQ(22u, *(const DWORD*)(e + 12));
    EXPECT_EQ(64, *(const LONG*)(data + 22 + 8)); // doubled height
    HICON back = CreateIconFromIcoData(data, size);
    EXPECT_NE(nullptr, back);
    if (back)
        DestroyIcon(back);
    Bytes cursor(data, data + size);
    cursor[2] = 2;
    EXPECT_EQ(nullptr, CreateIconFromIcoData(cursor.data(), (UINT)cursor.size()));
    Bytes cut(data, data + 30);
    EXPECT_EQ(nullptr, CreateIconFromIcoData(cut.data(), (UINT)cut.size()));
    delete[] data;

    ASSERT_TRUE(SaveIconToFile(icon, path.c_str(), TRUE));
    ASSERT_TRUE(ReadWholeFile(path.c_str(), &data, &size));
    EXPECT_EQ(2, *(const WORD*)(data + 4));
    EXPECT_EQ(38u, *(const DWORD*)(data + 6 + 12));
    EXPECT_EQ(38u + bytes, *(const DWORD*)(data + 6 + 16 + 12));
    EXPECT_EQ(38u + 2 * bytes, size);
    delete[] data;
    DeleteFileA(path.c_str());

    HICON grey = CreateGreyIcon(icon);
    EXPECT_NE(nullptr, grey);
    if (grey)
        DestroyIcon(grey);
    DestroyIcon(icon);

    // An icon from a 16-bit bitmap whose top-left colour is transparent; other depths refused.
    HBITMAP b16 = CreateDibSection(16, 16, 16, NULL);
    HICON i16 = CreateIconFromBitmap16(b16);
    EXPECT_NE(nullptr, i16);
    if (i16)
        DestroyIcon(i16);
    DeleteObject(b16);
    HBITMAP b32 = CreateDibSection(16, 16, 32, NULL);
    EXPECT_EQ(nullptr, CreateIconFromBitmap16(b32));
    DeleteObject(b32);

    // A program without icon groups: no index is valid.
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    EXPECT_FALSE(ExtractIconGroupByIndex(self, 0, path.c_str()));
    EXPECT_FALSE(ExtractIconGroupByIndex("Z:\\no\\such.dll", 0, path.c_str()));
}

// Every picture writer replaces the file through a temporary file and a rename, never by
// writing into the existing file: a second name (hard link) of the old file keeps the old
// bytes, and the target gets the new ones.
TEST(PictureWriters, ReplaceTheFileInsteadOfWritingIntoIt)
{
    HICON icon = MakeIcon(16, 16, 24);
    ASSERT_NE(nullptr, icon);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, NULL);
    ASSERT_NE(nullptr, bitmap);
    HGLOBAL packed = BitmapToPackedDib(bitmap, BI_RGB, NULL);
    ASSERT_NE(nullptr, packed);
    CDib dib;
    ASSERT_NE(nullptr, dib.Create(4, 4, 24));
    typedef int(WINAPI * PngWriter)(HBITMAP, LPCSTR);
    HMODULE png = LoadLibraryA(BesideProgram("DORED.dll").c_str());
    PngWriter writePng =
        png ? reinterpret_cast<PngWriter>(GetProcAddress(png, "WriteBmpToPNGFile")) : NULL;
    ASSERT_NE(nullptr, writePng);

    struct
    {
        const char* name;
        std::function<BOOL(const char*)> write;
        Bytes start;
    } cases[] = {
        {"CDib::Save", [&](const char* p) { return dib.Save(p); }, {'B', 'M'}},
        {"SaveDibFile", [&](const char* p) { return SaveDibFile(p, packed); }, {'B', 'M'}},
        {"SaveIconToNewFile", [&](const char* p) { return SaveIconToNewFile(icon, p); }, {0, 0, 1}},
        {"SaveIconToFile, appending",
         [&](const char* p) { return SaveIconToFile(icon, p, TRUE); },
         {0, 0, 1}},
        {"WriteBmpToPNGFile",
         [&](const char* p) { return (BOOL)writePng(bitmap, p); },
         {0x89, 'P'}},
    };
    const std::string target = TempPath("pexa_writer_target.bin");
    const std::string other = TempPath("pexa_writer_other.bin");
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeleteFileA(target.c_str());
        DeleteFileA(other.c_str());
        // An empty old file for the appending writer: it then holds one icon.
        Bytes old = c.start[0] == 0 ? Bytes() : Bytes{'o', 'l', 'd'};
        HANDLE f = CreateFileA(other.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, f);
        DWORD n = 0;
        if (!old.empty())
            WriteFile(f, old.data(), (DWORD)old.size(), &n, NULL);
        CloseHandle(f);
        ASSERT_TRUE(CreateHardLinkA(target.c_str(), other.c_str(), NULL));

        ASSERT_TRUE(c.write(target.c_str()));
        BYTE* data = NULL;
        UINT size = 0;
        ASSERT_TRUE(ReadWholeFile(target.c_str(), &data, &size));
        EXPECT_EQ(Bytes(data, data + c.start.size()), c.start);
        delete[] data;
        WIN32_FILE_ATTRIBUTE_DATA a;
        ASSERT_TRUE(GetFileAttributesExA(other.c_str(), GetFileExInfoStandard, &a));
        EXPECT_EQ(old.size(), (size_t)a.nFileSizeLow) << "the old file was written into";
    }
    DeleteFileA(target.c_str());
    DeleteFileA(other.c_str());
    FreeLibrary(png);
    GlobalFree(packed);
    DeleteObject(bitmap);
    DestroyIcon(icon);
}
