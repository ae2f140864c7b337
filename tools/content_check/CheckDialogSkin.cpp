// The dialog skin: PEXA.thm beside the program with its shared section and the sections of
// the message box and the wait dialog, and every picture they name in the Theme folder,
// readable and cut as the dialogs cut it.
#include "ContentCheck.h"

#include <cstring>

namespace
{

// The file part of "n, file" or "file".
std::string FilePart(const std::string& value, bool* shaped)
{
    // "5, close.bmp" gives "close.bmp" with shaped set, while a bare "close.bmp" comes back whole
    // with shaped cleared. Nothing after the comma gives an empty name.
    size_t comma = value.find(',');
    *shaped = comma != std::string::npos;
    if (!*shaped)
        return value;
    size_t start = value.find_first_not_of(" \t", comma + 1);
    return start == std::string::npos ? std::string() : value.substr(start);
}

// Width and height of a BMP file's image, or false.
bool BmpSize(const std::string& data, int* w, int* h)
{
    // The two sizes read below occupy bytes 18 to 25, so 26 bytes are the least that can be read.
    if (data.size() < 26 || data.compare(0, 2, "BM") != 0)
        return false;
    int32_t width, height;
    memcpy(&width, data.data() + 18, 4);
    memcpy(&height, data.data() + 22, 4);
    *w = width;
    *h = height < 0 ? -height : height;
    // A BMP stored top-down has a negative height, so its sign is dropped before this test.
    return *w > 0 && *h > 0;
}

} // namespace

// A missing PEXA.thm ends the check at once, as everything else is read from it. Later failures
// are reported and skip only the picture concerned, so one run lists all the faults.
void CheckDialogSkin(CContentReport& report)
{
    std::string skin = report.Path("PEXA.thm");
    if (!report.Require(FileExists(skin), "%s", skin.c_str()))
        return;
    // The sign of frames picks the test: below zero the icon header, zero the nine-slice size,
    // above zero the frame strip. The divisor for a strip is chosen in the loop, not taken from
    // here.
    struct Picture
    {
        const char* section;
        const char* key;
        int frames; // 0: a nine-slice sheet, -1: an icon
    } pictures[] = {
        {"HMDLG", "backgrdbmp", 0},
        {"HMDLG", "backgrdbmpNA", 0},
        {"HMDLG", "titleclose", 4},
        {"HMDLG", "titlemax", 4},
        {"HMDLG", "titlerestore", 4},
        {"HMDLG", "IDOK", 4},
        {"HMDLG", "IDCANCEL", 4},
        {"HMDLG", "IDABORT", 4},
        {"HMDLG", "IDRETRY", 4},
        {"HMDLG", "IDIGNORE", 4},
        {"HMDLG", "IDYES", 4},
        {"HMDLG", "IDNO", 4},
        {"HMDLG_MsgBox", "ICONHAND", -1},
        {"HMDLG_MsgBox", "ICONQUESTION", -1},
        {"HMDLG_MsgBox", "ICONEXCLAMATION", -1},
        {"HMDLG_MsgBox", "ICONASTERISK", -1},
        {"HMDLG_MsgBox", "IDI_EXCLAMATION", -1},
        {"HMDLG_Wait", "Icon", -1},
        {"HMDLG_Wait", "IDCANCEL", 4},
    };
    for (const Picture& p : pictures)
    {
        std::string value = IniValue(skin, p.section, p.key);
        if (!report.Require(!value.empty(), "PEXA.thm [%s] %s", p.section, p.key))
            continue;
        bool shaped = false;
        std::string file = FilePart(value, &shaped);
        std::string path = report.Path("Theme\\" + file);
        std::string data;
        if (!report.Require(ReadWholeFile(path, &data), "%s", path.c_str()))
            continue;
        // An icon file starts with two zero bytes and then the type 1, low byte first. The size is
        // tested first so that the bytes are there to be indexed.
        if (p.frames < 0)
        {
            report.Require(data.size() > 6 && data[0] == 0 && data[1] == 0 && data[2] == 1,
                           "%s is an icon file", path.c_str());
            continue;
        }
        int w = 0, h = 0;
        if (!report.Require(BmpSize(data, &w, &h), "%s is a BMP picture", path.c_str()))
            continue;
        // Both sides must divide by three to give equal cells: 30 x 30 cuts into cells of 10 x 10,
        // while 31 x 30 fails.
        if (p.frames == 0)
            report.Require(w >= 3 && h >= 3 && w % 3 == 0 && h % 3 == 0,
                           "%s is a 3 x 3 sheet (%d x %d)", path.c_str(), w, h);
        else
        {
            // A value written "n, file" is held to five frames and a bare file name to four, but
            // titlerestore is held to four either way. A strip 100 wide then passes as five frames
            // of 20, and one 102 wide fails.
            int frames = shaped && strcmp(p.key, "titlerestore") != 0 ? 5 : 4;
            report.Require(w % frames == 0 && w / frames > 0, "%s holds %d frames (%d wide)",
                           path.c_str(), frames, w);
        }
    }
    // These settings only have to be present and not empty; their values are not parsed.
    for (const char* key : {"BorderWidth", "CaptionHeight", "ctrlcolor", "ctrltextcolor",
                            "titlecolor", "titlefont", "SysBtnRight", "SysBtnTop"})
        report.Require(!IniValue(skin, "HMDLG", key).empty(), "PEXA.thm [HMDLG] %s", key);
}
