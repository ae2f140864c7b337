// What crosses a DLL boundary in the shipped 32-bit program: export names and record layouts.
// The 64-bit build runs the export check too; the record layout is the 32-bit one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "AbiExports.h"
#include "core/image/GifDecoder.h"
#include "core/image/HMGifHandle.h"
#include "images/ImageFixtures.h"

namespace
{

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

HMODULE LoadBeside(const char* file)
{
    return LoadLibraryExA((ProgramFolder() + file).c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Names in the DLL's export directory.
std::vector<std::string> ExportNames(HMODULE m)
{
    std::vector<std::string> out;
    const BYTE* base = (const BYTE*)m;
    const IMAGE_NT_HEADERS* nt =
        (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& d = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!d.VirtualAddress)
        return out;
    const IMAGE_EXPORT_DIRECTORY* e = (const IMAGE_EXPORT_DIRECTORY*)(base + d.VirtualAddress);
    const DWORD* names = (const DWORD*)(base + e->AddressOfNames);
    for (DWORD i = 0; i < e->NumberOfNames; ++i)
        out.push_back((const char*)(base + names[i]));
    return out;
}

uint32_t U32At(const void* rec, size_t offset)
{
    uint32_t v;
    memcpy(&v, (const BYTE*)rec + offset, 4);
    return v;
}

typedef void*(WINAPI* PFN_LoadGifFromMem)(const void*, UINT, int);
typedef void*(WINAPI* PFN_GetNextRawFrameData)(void*);
typedef void(WINAPI* PFN_Handle)(void*);

} // namespace

// A stdcall function is exported as "Name@bytes" unless the .def file's plain name wins: the
// program looks every export up by its plain name.
TEST(DllBoundary, StandInsExportTheirPlainNamesOnly)
{
    ASSERT_GT(sizeof(kAbiDlls) / sizeof(kAbiDlls[0]), 0u);
    for (const AbiDll& dll : kAbiDlls)
    {
        HMODULE m = LoadBeside(dll.file);
        ASSERT_NE(nullptr, m) << dll.file << " is not beside the program";
        for (const char* name : dll.names)
            EXPECT_TRUE(GetProcAddress(m, name) != NULL) << dll.file << ": " << name;
        std::vector<std::string> exported = ExportNames(m);
        EXPECT_EQ(dll.names.size(), exported.size()) << dll.file;
        for (const std::string& name : exported)
            EXPECT_EQ(std::string::npos, name.find('@')) << dll.file << " exports " << name;
        FreeLibrary(m);
    }
}

// The GIF/TGA codec offers the ten GIF and eleven TGA exports the program looks up and nothing
// else: frame records and index data come from the C runtime heap that both sides share, so the
// program releases them itself, with no release export of the codec's.
TEST(DllBoundary, GifCodecExportsWhatTheProgramLooksUp)
{
    static const char* const kNames[] = {
        "GetNextRawFrameData", "GetGlobalColorIndexData", "GetGlobalColorIndexTotal",
        "GetNextImage",        "GetImageSize",            "CloseGifHandle",
        "LoadGifFromMem",      "LoadGifFile",             "Reset",
        "CreateCurrentBmp",    "LoadTGAFile",             "LoadTgaFromMem",
        "CreateBitmapFromTGA", "CloseTGAHandle",          "GetTgaWidth",
        "GetTgaHeight",        "GetTgaPalNum",            "GetTgaPixelDepth",
        "GetTgaGetImageData",  "GetTgaGetImagePalData",   "GetTgaGetImageAlphaData"};
    HMODULE m = LoadBeside("DEDAREZE.dll");
    ASSERT_NE(nullptr, m);
    std::vector<std::string> exported = ExportNames(m);
    std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
    std::sort(exported.begin(), exported.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, exported);
    FreeLibrary(m);
}

// The GIF codec hands the program a 56-byte frame record of fourteen 32-bit fields: the
// program reads it at these offsets, whatever compiler built either side.
TEST(DllBoundary, GifFrameRecordHasThe32BitLayout)
{
    if (sizeof(void*) != 4)
        GTEST_SKIP() << "the 64-bit build's record holds 64-bit handles";
    HMODULE m = LoadBeside("DEDAREZE.dll");
    ASSERT_NE(nullptr, m);
    auto load = (PFN_LoadGifFromMem)GetProcAddress(m, "LoadGifFromMem");
    auto next = (PFN_GetNextRawFrameData)GetProcAddress(m, "GetNextRawFrameData");
    auto close = (PFN_Handle)GetProcAddress(m, "CloseGifHandle");
    ASSERT_TRUE(load && next && close);

    fx::GifFrame f;
    f.left = 2;
    f.top = 1;
    f.width = 5;
    f.height = 3;
    for (int i = 0; i < 15; ++i)
        f.indices.push_back((uint8_t)(i % 4));
    f.delay = 7;
    f.disposal = 2;
    f.transIndex = 3;
    f.local = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    fx::Bytes gif = fx::MakeGif(8, 5, {0, 0xFFFFFF}, {f});
    void* h = load(gif.data(), (UINT)gif.size(), 1);
    ASSERT_NE(nullptr, h);
    void* rec = next(h);
    ASSERT_NE(nullptr, rec);

    struct
    {
        size_t offset;
        uint32_t value;
    } fields[] = {{0, 56}, {4, 2},  {8, 1},   {12, 5}, {16, 3},  {20, 8},
                  {24, 1}, {28, 3}, {32, 70}, {36, 2}, {40, 24}, {44, 4}};
    for (auto& c : fields)
        EXPECT_EQ(c.value, U32At(rec, c.offset)) << "field at byte " << c.offset;
    HPALETTE palette = (HPALETTE)(UINT_PTR)U32At(rec, 48);
    const BYTE* pixels = (const BYTE*)(UINT_PTR)U32At(rec, 52);
    EXPECT_EQ(OBJ_PAL, GetObjectType(palette));
    ASSERT_NE(nullptr, pixels);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ((y * 5 + x) % 4, pixels[y * 8 + x]) << x << "," << y;

    // The program's own view of the record is the same bytes.
    const GifFrameRecord* r = (const GifFrameRecord*)rec;
    EXPECT_EQ(5u, r->width);
    EXPECT_EQ(4u, r->colorCount);
    EXPECT_EQ(palette, r->palette);
    EXPECT_EQ(pixels, r->pixels);

    DeleteObject(palette);
    free((void*)pixels);
    delete (GifRawFrame*)rec;
    close(h);
    FreeLibrary(m);
}
