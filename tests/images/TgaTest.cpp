// The TGA side of the GIF/TGA codec DLL, through its exports as any caller loads them: each
// kind of TGA decodes to the same top-down pixels; files that lie are refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Loads the codec DLL from the test program's own folder, binds its exports by name and passes it
// TGA files built byte by byte in memory. Header writes the fixed part and the id field, and Add
// appends the colour map, if there is one, and then the pixels, in file order. A load returns a
// handle that the other exports read and that must be closed while the TgaDll object still lives,
// since its destructor unloads the code. Good files are compared with known pixels; false ones
// must give no handle.
typedef void*(WINAPI* PFN_FromMem)(const void*, UINT);
typedef void*(WINAPI* PFN_File)(LPCSTR);
typedef HBITMAP(WINAPI* PFN_Bitmap)(void*);
typedef void(WINAPI* PFN_Close)(void*);
typedef int(WINAPI* PFN_Int)(void*);
typedef const void*(WINAPI* PFN_Data)(void*);

struct TgaDll
{
    HMODULE module;
    PFN_FromMem fromMem;
    PFN_File file;
    PFN_Bitmap bitmap;
    PFN_Close close;
    PFN_Int width, height, palNum, depth;
    PFN_Data pixels, pal, alpha;
    TgaDll()
    {
        char path[MAX_PATH];
        GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string folder(path);
        // Cuts after the last separator and keeps it, so "C:\t\a.exe" gives "C:\t\". A path
        // without a separator gives an empty folder, because npos + 1 is 0.
        folder = folder.substr(0, folder.find_last_of("\\/") + 1);
        module = LoadLibraryA((folder + "DEDAREZE.dll").c_str());
        // Without the module every pointer becomes NULL, so a missing DLL and a missing export
        // both show up in Complete, which tests must check before any call.
        auto get = [&](const char* name) { return module ? GetProcAddress(module, name) : NULL; };
        fromMem = (PFN_FromMem)get("LoadTgaFromMem");
        file = (PFN_File)get("LoadTGAFile");
        bitmap = (PFN_Bitmap)get("CreateBitmapFromTGA");
        close = (PFN_Close)get("CloseTGAHandle");
        width = (PFN_Int)get("GetTgaWidth");
        height = (PFN_Int)get("GetTgaHeight");
        palNum = (PFN_Int)get("GetTgaPalNum");
        depth = (PFN_Int)get("GetTgaPixelDepth");
        pixels = (PFN_Data)get("GetTgaGetImageData");
        pal = (PFN_Data)get("GetTgaGetImagePalData");
        alpha = (PFN_Data)get("GetTgaGetImageAlphaData");
    }
    ~TgaDll()
    {
        if (module)
            FreeLibrary(module);
    }
    bool Complete() const
    {
        return fromMem && file && bitmap && close && width && height && palNum && depth &&
               pixels && pal && alpha;
    }
};

typedef std::vector<BYTE> Bytes;

Bytes Header(int type, int w, int h, int depth, int descriptor, int mapLength = 0,
             int mapDepth = 0)
{
    // Sizes are stored low byte first: a width of 60000 (0xEA60) becomes 0x60, 0xEA. Bytes not set
    // here, such as the map's first index and the picture's origin, stay 0.
    Bytes b(18, 0);
    b[0] = 3; // an id field of three bytes, skipped
    b[1] = mapLength ? 1 : 0;
    b[2] = (BYTE)type;
    b[5] = (BYTE)mapLength;
    b[6] = (BYTE)(mapLength >> 8);
    b[7] = (BYTE)mapDepth;
    b[12] = (BYTE)w;
    b[13] = (BYTE)(w >> 8);
    b[14] = (BYTE)h;
    b[15] = (BYTE)(h >> 8);
    b[16] = (BYTE)depth;
    b[17] = (BYTE)descriptor;
    b.insert(b.end(), {'i', 'd', '!'});
    return b;
}

void Add(Bytes& b, std::initializer_list<int> v)
{
    for (int x : v)
        b.push_back((BYTE)x);
}

// The same 2 x 2 picture in every kind: red, green on the top row; blue, white below.
const uint32_t kTop[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

} // namespace

TEST(Tga, EveryKindDecodesToTheSameTopDownPixels)
{
    TgaDll dll;
    ASSERT_TRUE(dll.Complete());
    struct Case
    {
        const char* name;
        Bytes data;
        int depth, palette;
    };
    std::vector<Case> cases;
    { // 24-bit true colour, rows from the bottom
        Bytes b = Header(2, 2, 2, 24, 0);
        // Pixels are stored blue, green, red and the bottom row comes first: blue, white, then
        // red, green.
        Add(b, {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0});
        cases.push_back({"true colour 24", b, 24, 0});
    }
    { // 32-bit run-length, rows from the top, 8 alpha bits: a run of one red and a literal
        Bytes b = Header(10, 2, 2, 32, 0x28);
        // A packet byte with the high bit set is a run, otherwise literals follow; the low seven
        // bits hold the count less one. So 0x80 is one red repeated once, and 0x02 brings three
        // literals, green, blue and white, which cross from the top row into the bottom one.
        Add(b, {0x80, 0, 0, 255, 255, 0x02, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255});
        cases.push_back({"run-length 32", b, 32, 0});
    }
    { // colour-mapped, a 24-bit map of four entries, run-length indices from the bottom
        Bytes b = Header(9, 2, 2, 8, 0, 4, 24);
        // The map is red, green, blue, white. Each 0x01 then introduces two literal indices: 2, 3
        // for the bottom row and 0, 1 for the top.
        Add(b, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
        Add(b, {0x01, 2, 3, 0x01, 0, 1});
        cases.push_back({"colour-mapped run-length", b, 8, 4});
    }
    { // 16-bit 5-5-5, from the top
        Bytes b = Header(2, 2, 2, 16, 0x20);
        // Words with the low byte first: 0x7C00 is red, 0x03E0 green, 0x001F blue and 0x7FFF
        // white. A full five-bit channel of 31 must widen to 255, not 248, to match the expected
        // pixels.
        Add(b, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F});
        cases.push_back({"true colour 16", b, 16, 0});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* h = dll.fromMem(c.data.data(), (UINT)c.data.size());
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(2, dll.width(h));
        EXPECT_EQ(2, dll.height(h));
        EXPECT_EQ(c.depth, dll.depth(h));
        EXPECT_EQ(c.palette, dll.palNum(h));
        EXPECT_EQ(c.palette != 0, dll.pal(h) != nullptr);
        const uint32_t* px = static_cast<const uint32_t*>(dll.pixels(h));
        ASSERT_NE(nullptr, px);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(kTop[i], px[i]) << i;
        // Of these four kinds only the 32-bit one carries alpha; the others must give NULL rather
        // than a made-up plane.
        EXPECT_EQ(c.depth == 32, dll.alpha(h) != nullptr);
        HBITMAP bmp = dll.bitmap(h);
        ASSERT_NE(nullptr, bmp);
        HDC dc = CreateCompatibleDC(NULL);
        HGDIOBJ old = SelectObject(dc, bmp);
        EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 0, 0));
        // Row 1 is blue, which shows that the bitmap is not upside down.
        EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 0, 1));
        // A bitmap still selected into a context cannot be deleted, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
        dll.close(h);
    }
}

TEST(Tga, AlphaGreyAndFilesOnDisk)
{
    TgaDll dll;
    ASSERT_TRUE(dll.Complete());
    Bytes b = Header(3, 2, 1, 16, 0x28); // grey with alpha
    // Two pixels of grey then alpha: (10, 0) and (200, 128). The second gives 0x80C8C8C8, with 200
    // = 0xC8 in all three channels, so the colour is not multiplied by its alpha.
    Add(b, {10, 0, 200, 128});
    void* h = dll.fromMem(b.data(), (UINT)b.size());
    ASSERT_NE(nullptr, h);
    const BYTE* a = static_cast<const BYTE*>(dll.alpha(h));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0, a[0]);
    EXPECT_EQ(128, a[1]);
    EXPECT_EQ(0x80C8C8C8u, static_cast<const uint32_t*>(dll.pixels(h))[1]);
    dll.close(h);

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + "pexa_tga_test.tga";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    WriteFile(f, b.data(), (DWORD)b.size(), &n, NULL);
    // The file was opened without sharing, so it must be closed before the DLL can open it.
    CloseHandle(f);
    h = dll.file(path.c_str());
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(2, dll.width(h));
    dll.close(h);
    DeleteFileA(path.c_str());
    // The file is gone by now, so the same path must give NULL.
    EXPECT_EQ(nullptr, dll.file(path.c_str()));
}

TEST(Tga, FilesThatLieAreRefused)
{
    TgaDll dll;
    ASSERT_TRUE(dll.Complete());
    std::vector<std::pair<const char*, Bytes>> lies;
    {
        Bytes b = Header(2, 2, 2, 24, 0);
        // Four pixels of 3 bytes need 12 bytes; only 6 are there.
        Add(b, {1, 2, 3, 4, 5, 6}); // two of four pixels
        lies.push_back({"cut short", b});
    }
    {
        Bytes b = Header(10, 2, 2, 24, 0);
        Add(b, {0x84, 1, 2, 3}); // a run of five in four pixels
        lies.push_back({"run past the end", b});
    }
    {
        // At 4 bytes a pixel this would take 14,400,000,000 bytes, more than a 32-bit size can
        // hold.
        Bytes b = Header(2, 60000, 60000, 24, 0);
        Add(b, {1, 2, 3});
        lies.push_back({"huge", b});
    }
    lies.push_back({"unknown kind", Header(7, 2, 2, 24, 0)});
    lies.push_back({"mapped without a map", Header(1, 2, 2, 8, 0)});
    // Ten bytes do not even fill the 18-byte header.
    lies.push_back({"header only", Bytes(10, 0)});
    {
        // The map would need 200 x 3 = 600 bytes, but the file ends after 21, the header and the
        // id field.
        Bytes b = Header(1, 1, 1, 8, 0, 200, 24); // a map longer than the file
        lies.push_back({"map past the end", b});
    }
    for (const auto& lie : lies)
    {
        SCOPED_TRACE(lie.first);
        EXPECT_EQ(nullptr, dll.fromMem(lie.second.data(), (UINT)lie.second.size()));
    }
    EXPECT_EQ(nullptr, dll.fromMem(nullptr, 100));
    // A null handle is accepted by these calls: the readers return 0 or NULL, and closing it does
    // nothing harmful.
    EXPECT_EQ(0, dll.width(nullptr));
    EXPECT_EQ(nullptr, dll.pixels(nullptr));
    dll.close(nullptr);
}
