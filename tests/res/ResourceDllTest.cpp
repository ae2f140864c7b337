// The resource DLL as the program uses it: every named id loads, texts take exactly the
// arguments their callers pass and survive the GBK code page, dialog templates create with the
// controls the dialogs take over, and the pictures, cursor, icon and accelerators have the
// shapes their users expect.
#include "RequiredResources.h"
#include "ContentCheck.h"
#include "ResTestSupport.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
class ResourceDll : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dll.Module() != NULL) << dll.Path(); }
    HMODULE Module() const { return dll.Module(); }

    std::wstring Text(unsigned id) const
    {
        WCHAR buf[1024];
        int n = LoadStringW(Module(), id, buf, 1024);
        return std::wstring(buf, n > 0 ? n : 0);
    }

    ResDll dll;
};

// The printf conversions of a text, in order ("sd" for "%s ... %d"); '!' marks a malformed one.
std::string Conversions(const std::wstring& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != L'%')
            continue;
        ++i;
        if (i < text.size() && text[i] == L'%')
            continue;
        while (i < text.size() && wcschr(L"-+ #0123456789.l", text[i]))
            ++i;
        out += i < text.size() && wcschr(L"sdux", text[i]) ? (char)text[i] : '!';
    }
    return out;
}

// Texts formatted by their callers, with the arguments the callers pass; every other text is
// shown as it stands and must hold no conversion at all.
const std::map<unsigned, std::string> kFormats = {
    {29919, "s"},   {29920, "s"},   {29921, "s"},    {29929, "s"},   {29930, "s"},   {29935, "s"},
    {29942, "d"},   {29943, "dd"},  {29946, "dd"},   {29947, "dd"},  {13103, "d"},   {13104, "d"},
    {13140, "dd"},  {13152, "d"},   {13153, "d"},    {13117, "sss"}, {13118, "sss"}, {13291, "sss"},
    {13292, "sss"}, {13293, "sss"}, {13294, "sss"},  {13311, "sss"}, {13312, "sss"}, {13156, "ssd"},
    {13157, "d"},   {13162, "sdd"}, {13163, "sddd"}, {13165, "d"},   {13181, "s"},   {13191, "sd"},
    {13193, "d"},   {13194, "d"},   {13197, "d"},    {13198, "d"},   {13199, "u"},   {13200, "du"},
    {13202, "d"},   {13203, "d"},   {13204, "d"},    {13206, "sd"},  {13225, "d"},   {13308, "s"},
};
}

TEST_F(ResourceDll, EveryNamedResourceLoads)
{
    for (size_t i = 0; i < kRequiredResourceCount; ++i)
    {
        const RequiredResource& r = kRequiredResources[i];
        for (unsigned id = r.first; id <= r.last; ++id)
            EXPECT_TRUE(HasResource(Module(), r.kind, id)) << ResKindName(r.kind) << " " << id;
    }
}

TEST_F(ResourceDll, TextsTakeTheirCallersArgumentsAndFitTheGbkCodePage)
{
    for (size_t i = 0; i < kRequiredResourceCount; ++i)
    {
        const RequiredResource& r = kRequiredResources[i];
        if (r.kind != RK_STRING)
            continue;
        for (unsigned id = r.first; id <= r.last; ++id)
        {
            std::wstring text = Text(id);
            auto format = kFormats.find(id);
            EXPECT_EQ(format == kFormats.end() ? std::string() : format->second, Conversions(text))
                << "string " << id;
            char gbk[2048];
            BOOL lossy = FALSE;
            int n = WideCharToMultiByte(936, 0, text.c_str(), (int)text.size(), gbk, sizeof gbk,
                                        NULL, &lossy);
            EXPECT_TRUE(n > 0 && !lossy) << "string " << id << " is not all GBK";
        }
    }
}

TEST_F(ResourceDll, LinkTextsAndAddressesFollowTheLinkMarkUp)
{
    // The hyperlink static opens "http://" and "www." addresses; the help and multiplier
    // windows put the address into the link of their texts.
    EXPECT_EQ(0u, Text(IDS_MEMBER_URL).find(L"http://"));
    EXPECT_EQ(0u, Text(IDS_MULTIPLIER_URL).find(L"http://"));
    EXPECT_EQ(0u, Text(IDS_HELP_LINK).find(L"<A href=\"%s\">"));
    EXPECT_EQ(0u, Text(IDS_MULTIPLIER_LINK).find(L"<A href=\"%s\">"));
    EXPECT_NE(std::wstring::npos, Text(IDS_TABLEINFO_LINK).find(L"http://"));
    EXPECT_EQ(L"936", Text(IDS_PLATFORM_CODE_PAGE));
    EXPECT_EQ(L"宋体", Text(IDS_TEXT_FONT));
}

namespace
{
INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// Creates the dialog hidden from the DLL's template, as the dialog classes do.
HWND CreateFromTemplate(HMODULE module, unsigned id)
{
    std::string bytes = ResourceBytes(module, (LPCSTR)RT_DIALOG, id);
    if (bytes.empty())
        return NULL;
    return CreateDialogIndirectParamW(GetModuleHandleW(NULL), (LPCDLGTEMPLATEW)bytes.data(), NULL,
                                      QuietDialogProc, 0);
}

std::string ClassOf(HWND wnd)
{
    char name[64] = "";
    GetClassNameA(wnd, name, sizeof name);
    return name;
}
}

TEST_F(ResourceDll, DialogTemplatesCreateWithTheControlsTheirDialogsTakeOver)
{
    for (size_t i = 0; i < kRequiredDialogCount; ++i)
    {
        const RequiredDialog& d = kRequiredDialogs[i];
        HWND dlg = CreateFromTemplate(Module(), d.id);
        ASSERT_TRUE(dlg != NULL) << "dialog " << d.id;
        EXPECT_FALSE(IsWindowVisible(dlg)) << "dialog " << d.id << " must start hidden";
        for (const unsigned* c = d.controls; *c; ++c)
            EXPECT_TRUE(GetDlgItem(dlg, *c) != NULL) << "control " << *c << " of dialog " << d.id;
        DestroyWindow(dlg);
    }
}

TEST_F(ResourceDll, ControlsHaveTheKindsTheirDialogsExpect)
{
    struct Case
    {
        unsigned dialog, control;
        const char* cls;
    };
    const Case cases[] = {
        {IDD_TIMED_PROMPT, IDC_TIMED_SECONDS, "Edit"}, // coloured as a non-static control
        {IDD_TIMED_NOTICE, IDC_TIMED_SECONDS, "Edit"},
        {IDD_SOUND_THEME, IDC_SOUND_THEME_COMBO, "ComboBox"},
        {IDD_SKIN_EXCHANGE, IDC_EXCHANGE_AMOUNT, "Edit"},
        {IDD_EXCHANGE, IDC_EXCHANGE_AMOUNT, "Edit"},
        {IDD_TABLE_INFO, IDC_LINK_1020, "Static"},
        {IDD_MSGBOX, IDC_MSGBOX_TEXT, "Static"},
        {IDD_MSGBOX, IDC_MSGBOX_ICON, "Static"},
        {IDD_MSGBOX, IDC_MSGBOX_EDIT1, "Edit"},
        {IDD_SKIN_MSGBOX, IDC_MSGBOX_EDIT2, "Edit"},
        {IDD_SKIN_MSGBOX, IDC_MSGBOX_BUTTON3, "Button"},
        {IDD_WAIT, IDC_WAIT_CANCEL, "Button"},
        {IDD_SKIN_WAIT, IDC_WAIT_TEXT, "Static"},
        {IDD_OPTION_POPUP, IDC_OPTION_READY, "Button"},
        {IDD_SORTED_LIST, IDC_SORTED_NUMBER, "Edit"},
    };
    for (const Case& c : cases)
    {
        HWND dlg = CreateFromTemplate(Module(), c.dialog);
        ASSERT_TRUE(dlg != NULL) << c.dialog;
        HWND item = GetDlgItem(dlg, c.control);
        ASSERT_TRUE(item != NULL) << c.control;
        EXPECT_STREQ(c.cls, ClassOf(item).c_str()) << "control " << c.control << " of " << c.dialog;
        DestroyWindow(dlg);
    }
    // The skinned combo box is attached to the template's item, which must already be an
    // owner-drawn drop-down list with strings.
    DWORD style = 0;
    std::vector<DialogItem> items;
    ASSERT_TRUE(ReadDialogTemplate(Module(), IDD_SOUND_THEME, &style, &items));
    bool found = false;
    for (const DialogItem& item : items)
        if (item.id == IDC_SOUND_THEME_COMBO)
        {
            found = true;
            EXPECT_EQ(0x213u, item.style & 0x213u);
            EXPECT_EQ(0u, item.style & 0x0Cu);
        }
    EXPECT_TRUE(found);
}

namespace
{
struct Dib
{
    int width = 0, height = 0, bits = 0;
    std::string data;
    // RGB of a pixel of a bottom-up 24-bit DIB.
    COLORREF Pixel(int x, int y) const
    {
        int stride = (width * 3 + 3) & ~3;
        size_t at = 40 + (size_t)(height - 1 - y) * stride + x * 3;
        return RGB((unsigned char)data[at + 2], (unsigned char)data[at + 1],
                   (unsigned char)data[at]);
    }
};

Dib ReadDib(HMODULE module, unsigned id)
{
    Dib dib;
    dib.data = ResourceBytes(module, (LPCSTR)RT_BITMAP, id);
    if (dib.data.size() >= sizeof(BITMAPINFOHEADER))
    {
        const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)dib.data.data();
        dib.width = h->biWidth;
        dib.height = h->biHeight;
        dib.bits = h->biBitCount;
    }
    return dib;
}

void PngSize(const std::string& png, unsigned* w, unsigned* h, int* colourType)
{
    *w = *h = 0;
    *colourType = -1;
    if (png.size() < 33 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0)
        return;
    const unsigned char* p = (const unsigned char*)png.data();
    *w = p[16] << 24 | p[17] << 16 | p[18] << 8 | p[19];
    *h = p[20] << 24 | p[21] << 16 | p[22] << 8 | p[23];
    *colourType = p[25];
}
}

TEST_F(ResourceDll, PicturesHaveTheSizesAndKeyColoursTheirUsersExpect)
{
    // Combo arrow strips: normal at x 0 and pressed at x 20, 20 wide, full height.
    for (unsigned id : {IDB_COMBO_BUTTON0, IDB_COMBO_BUTTON1, IDB_COMBO_BUTTON2, IDB_COMBO_BUTTON3})
    {
        Dib dib = ReadDib(Module(), id);
        EXPECT_EQ(40, dib.width) << id;
        EXPECT_EQ(20, dib.height) << id;
    }
    // Web pop-up frame: outer corners cut with magenta, close button a strip of four frames.
    const struct
    {
        unsigned id;
        int x, y; // -1 = the far edge
    } corners[] = {{IDB_POPUP_TOPLEFT, 0, 0},
                   {IDB_POPUP_TOPRIGHT, -1, 0},
                   {IDB_POPUP_BOTTOMLEFT, 0, -1},
                   {IDB_POPUP_BOTTOMRIGHT, -1, -1}};
    for (const auto& c : corners)
    {
        Dib dib = ReadDib(Module(), c.id);
        ASSERT_EQ(24, dib.bits) << c.id;
        EXPECT_EQ(RGB(255, 0, 255),
                  dib.Pixel(c.x < 0 ? dib.width - 1 : 0, c.y < 0 ? dib.height - 1 : 0))
            << c.id;
        EXPECT_NE(RGB(255, 0, 255), dib.Pixel(dib.width / 2, dib.height / 2)) << c.id;
    }
    Dib top = ReadDib(Module(), IDB_POPUP_TOP);
    EXPECT_EQ(top.height, ReadDib(Module(), IDB_POPUP_TOPLEFT).height);
    Dib close = ReadDib(Module(), IDB_POPUP_CLOSE);
    EXPECT_EQ(0, close.width % 4);
    EXPECT_EQ(close.height, close.width / 4);

    // Loading window: 250 x 90 backgrounds with alpha, the 4 x 5 marker.
    for (unsigned id : {IDR_PNG_LOADING, IDR_PNG_LOADING_KIND3, IDR_PNG_LOADING_KIND4})
    {
        unsigned w, h;
        int type;
        PngSize(ResourceBytes(Module(), "PNG", id), &w, &h, &type);
        EXPECT_EQ(250u, w) << id;
        EXPECT_EQ(90u, h) << id;
        EXPECT_EQ(6, type) << id << " must carry alpha";
    }
    unsigned w, h;
    int type;
    PngSize(ResourceBytes(Module(), "PNG", IDR_PNG_LOADING_MARKER), &w, &h, &type);
    EXPECT_EQ(4u, w);
    EXPECT_EQ(5u, h);
}

TEST_F(ResourceDll, HandCursorIconAndButtonSoundsAreUsable)
{
    // The link cursor: 32 x 32, XOR plane then AND plane, with a visible shape.
    std::string cursor = ResourceBytes(Module(), "HANDCURSOR", IDR_HANDCURSOR);
    ASSERT_EQ(256u, cursor.size());
    HCURSOR hand =
        CreateCursor(GetModuleHandleW(NULL), 6, 0, 32, 32, cursor.data() + 128, cursor.data());
    EXPECT_TRUE(hand != NULL);
    if (hand)
        DestroyCursor(hand);
    EXPECT_NE(std::string(128, '\xff'), cursor.substr(128)) << "AND plane hides nothing";
    // Hot spot (6, 0) lies on the finger tip's outline.
    EXPECT_EQ(0, cursor[128] & 0x02) << "pixel (6, 0) is drawn";

    // The icon in the sizes the frame sets (big and small).
    std::string group = ResourceBytes(Module(), (LPCSTR)RT_GROUP_ICON, IDI_APP);
    ASSERT_FALSE(group.empty());
    for (int size : {16, 32})
    {
        int iconId = LookupIconIdFromDirectoryEx((PBYTE)group.data(), TRUE, size, size, 0);
        std::string image = ResourceBytes(Module(), (LPCSTR)RT_ICON, iconId);
        ASSERT_FALSE(image.empty()) << size;
        HICON icon = CreateIconFromResourceEx((PBYTE)image.data(), (DWORD)image.size(), TRUE,
                                              0x00030000, size, size, 0);
        EXPECT_TRUE(icon != NULL) << size;
        ICONINFO info = {};
        if (icon && GetIconInfo(icon, &info))
        {
            BITMAP bm = {};
            GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
            EXPECT_EQ(size, bm.bmWidth);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        if (icon)
            DestroyIcon(icon);
    }

    for (unsigned id : {IDR_WAVE_HOVER, IDR_WAVE_CLICK})
        EXPECT_TRUE(IsPcmWave(ResourceBytes(Module(), "WAVE", id))) << id;
    EXPECT_NE(ResourceBytes(Module(), "WAVE", IDR_WAVE_HOVER),
              ResourceBytes(Module(), "WAVE", IDR_WAVE_CLICK));
}

TEST_F(ResourceDll, AcceleratorsSendOnlyFrameCommands)
{
    std::string raw = ResourceBytes(Module(), (LPCSTR)RT_ACCELERATOR, IDR_FRAME_ACCEL);
    ASSERT_FALSE(raw.empty());
    ASSERT_EQ(0u, raw.size() % 8);
    std::map<unsigned, unsigned> byKey; // virtual key (with Alt as 0x10000) -> command
    for (size_t at = 0; at < raw.size(); at += 8)
    {
        const WORD* entry = (const WORD*)(raw.data() + at);
        unsigned flags = entry[0], key = entry[1], command = entry[2];
        EXPECT_TRUE(flags & FVIRTKEY);
        EXPECT_TRUE(command >= 169 && command <= 184) << "command " << command;
        // Ctrl+S is the frame's own screenshot key and must stay free.
        EXPECT_FALSE(key == 'S' && (flags & FCONTROL));
        byKey[key | ((flags & FALT) ? 0x10000u : 0u)] = command;
    }
    EXPECT_EQ(177u, byKey[VK_F1]);
    EXPECT_EQ(179u, byKey[VK_RETURN | 0x10000u]);
    HACCEL table = LoadAcceleratorsW(Module(), MAKEINTRESOURCEW(IDR_FRAME_ACCEL));
    ASSERT_TRUE(table != NULL);
    EXPECT_EQ((int)(raw.size() / 8), CopyAcceleratorTableW(table, NULL, 0));
    DestroyAcceleratorTable(table);
}
