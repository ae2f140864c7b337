// The table theme: every file the theme loads, for each of the four themes and tile sets and in
// both size classes where the file has a large form, decodes as its kind; the layout file holds
// every key, each theme's own file its timings and font, and the program's ini the choice.
#include "ContentCheck.h"
#include "ThemeFiles.h"

#include <cctype>
#include <string>

namespace
{
const char* KindProblem(const std::string& name, const std::string& data)
{
    std::string ext = name.substr(name.size() >= 4 ? name.size() - 4 : 0);
    for (char& c : ext)
        c = (char)tolower((unsigned char)c);
    if (ext == ".bmp")
    {
        // A whole bitmap file: the header's file size and pixel offset lie inside.
        if (data.size() < 54 || data.compare(0, 2, "BM") != 0)
            return "not a bitmap file";
        unsigned size = (unsigned char)data[2] | (unsigned char)data[3] << 8 |
                        (unsigned char)data[4] << 16 | (unsigned)(unsigned char)data[5] << 24;
        unsigned offset = (unsigned char)data[10] | (unsigned char)data[11] << 8 |
                          (unsigned char)data[12] << 16 | (unsigned)(unsigned char)data[13] << 24;
        if (size > data.size() || offset >= data.size())
            return "a cut bitmap file";
        return NULL;
    }
    if (ext == ".png")
        return data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 ? NULL : "not a PNG file";
    if (ext == ".gif")
        return data.compare(0, 6, "GIF89a") == 0 || data.compare(0, 6, "GIF87a") == 0
                   ? NULL
                   : "not a GIF file";
    return NULL;
}

void CheckFile(CContentReport& report, const std::string& relative)
{
    std::string data;
    if (!report.Require(ReadWholeFile(report.Path(relative), &data), "%s", relative.c_str()))
        return;
    const char* problem = KindProblem(relative, data);
    report.Require(problem == NULL, "%s: %s", relative.c_str(), problem ? problem : "");
}
} // namespace

void CheckTheme(CContentReport& report)
{
    for (const ThemeFile& f : ThemeFiles())
    {
        int sets = (f.folder == FOLDER_THEME || f.folder == FOLDER_TILES) ? 4 : 1;
        for (int n = 0; n < sets; ++n)
        {
            std::string folder = ThemeFolderName(f.folder, n) + "\\";
            CheckFile(report, folder + (f.letter ? "L" : "") + f.name);
            if (f.sized)
                CheckFile(report, folder + "C" + f.name);
        }
    }
    std::string layout = report.Path("default.thm");
    for (const LayoutKey& k : LayoutKeys())
        report.Require(!IniValue(layout, k.section.c_str(), k.key.c_str()).empty(),
                       "default.thm [%s] %s", k.section.c_str(), k.key.c_str());
    for (int theme = 0; theme < 4; ++theme)
    {
        std::string name = "default" + std::to_string(theme) + ".thm";
        for (const std::string& key : ThemeOwnKeys())
        {
            size_t slash = key.find('\\');
            report.Require(!IniValue(report.Path(name), key.substr(0, slash).c_str(),
                                     key.substr(slash + 1).c_str())
                                .empty(),
                           "%s [%s", name.c_str(), key.c_str());
        }
        report.Require(
            IniValue(report.Path("PEXA.ini"), "theme", ("theme" + std::to_string(theme)).c_str()) ==
                "default" + std::to_string(theme),
            "PEXA.ini [theme] theme%d", theme);
    }
}
