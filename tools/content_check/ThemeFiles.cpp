/*
 * Builds the tables that say which picture files the table theme consists of and which keys its
 * layout file and each theme's own file must hold. Build and BuildKeys add the rows through small
 * helpers that turn a numbered pattern into one row per number, each with its flags or form letter
 * and its log text. The public functions build their table on the first call and then return the
 * same constant vector, so they can be called in any order. A file row holds a folder kind instead
 * of a path; the caller gets the folder's name from ThemeFolderName and puts the size letter
 * before the file name itself.
 */
#include "ThemeFiles.h"

#include <stdio.h>

namespace
{
// The pattern may hold at most one integer conversion. One without any comes back unchanged,
// because the extra argument is ignored, and this lets fixed names and empty log texts pass
// through too. Results are cut at 127 characters.
std::string Format(const char* pattern, int n)
{
    char buf[128];
    snprintf(buf, sizeof(buf), pattern, n);
    return buf;
}

// Adds one row per number, in the order given, and puts the same number into both the file name
// and the log text. A log text without a conversion is simply shared by the whole series.
void Series(std::vector<ThemeFile>& out, ThemeFolder folder, const char* pattern,
            std::vector<int> numbers, bool letter, bool sized, bool fatal, const char* log)
{
    for (int n : numbers)
        out.push_back({folder, Format(pattern, n), letter, sized, fatal, Format(log, n)});
}

// Takes the name and the log text literally, so a percent sign has no special meaning here, unlike
// in Series.
void One(std::vector<ThemeFile>& out, ThemeFolder folder, const char* name, bool letter, bool sized,
         bool fatal, const std::string& log)
{
    out.push_back({folder, name, letter, sized, fatal, log});
}

// Both ends are included: 0 to 3 gives four numbers, and a last below first gives none.
std::vector<int> Range(int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i)
        r.push_back(i);
    return r;
}

// Names for true in the letter, sized and fatal places, so that a row can be read without counting
// arguments. With L and SZ, timer3.bmp is looked for as Ltimer3.bmp and Ctimer3.bmp; with false in
// the second place only the L file is.
const bool L = true, SZ = true, FATAL = true;

std::vector<ThemeFile> Build()
{
    std::vector<ThemeFile> f;
    const ThemeFolder T = FOLDER_THEME, TS = FOLDER_TILES, S = FOLDER_SHARE, A = FOLDER_CARTOON;
    // Nine files, which CheckTheme looks for in each of the folders default0 to default3, so this
    // one row stands for 36 files.
    Series(f, T, "GamePane%d.bmp", Range(0, 8), L, false, FATAL,
           "Load Resouce Error::GamePane.bmp");
    // The numbers have gaps (6, 10, 14, 15, 18 and 19 are not asked for), so they are listed
    // instead of given as a Range. Sixteen numbers in four tile sets and two sizes make 128 files.
    Series(f, TS, "tilebody%d.bmp", {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 16, 17, 20, 21}, L, SZ,
           FATAL, "Load Resouce Error::tilebody.bmp");
    One(f, TS, "gaintilemarkl.bmp", L, SZ, FATAL, "Load Resouce Error::tile0\\gaintilemark.bmp");
    One(f, TS, "gaintilemarkm.bmp", L, SZ, FATAL, "Load Resouce Error::tile0\\gaintilemark.bmp");
    One(f, TS, "ResultTileBody.bmp", L, false, FATAL, "Load Resouce Error::ResultTileBody.bmp");
    Series(f, S, "tileface%d.png", {3, 4, 5, 6, 7, 19, 20, 21}, L, SZ, false, "");
    One(f, S, "ResultTileFace.png", L, false, false, "");
    One(f, S, "tilebodyDisAble.png", L, SZ, false, "");
    // With no size letter the name is used as it stands, giving Share\Dice.bmp.
    One(f, S, "Dice.bmp", false, false, FATAL, "Load Resource Error::Share\\dice.bmp");
    One(f, S, "CheckIn.bmp", false, false, FATAL, "Load Resource Error::Share\\CheckIn.bmp");
    One(f, S, "CheckOut.bmp", false, false, FATAL, "Load Resource Error::Share\\CheckOut.bmp");
    One(f, S, "PlayerAnalysis.png", L, false, false, "");
    One(f, S, "NumberAnalysis.png", L, false, false, "");
    One(f, S, "gaintilemarkm.png", L, SZ, false, "");
    One(f, S, "gaintilemarkl.png", L, SZ, false, "");
    Series(f, A, "cartoon%d.png", Range(0, 9), L, false, false, "");
    Series(f, A, "endcartoon%d.png", {0, 1, 2, 4, 8, 9}, L, false, false, "");
    // Each number has two pictures, such as award0.gif and award0_a.gif. The temporary strings
    // behind c_str() live until the call ends, and One copies the name into its row by then.
    for (int i = 0; i < 3; ++i)
    {
        One(f, T, Format("award%d.gif", i).c_str(), L, false, FATAL,
            Format("Load Resource Error::award%d.gif", i));
        One(f, T, Format("award%d_a.gif", i).c_str(), L, false, FATAL,
            Format("Load Resource Error::award%d_a.gif", i));
    }
    One(f, T, "notactivatetitle.bmp", L, false, FATAL, "Load Resource Error::notactivatetitle.bmp");
    // The same base name is listed in two formats with different flags: the bitmap has only the L
    // form and is fatal, the PNG has both forms and is not. The check lowers the extension's case,
    // so .BMP is still tested as a bitmap.
    One(f, T, "minihelp.BMP", L, false, FATAL, "Load Resource Error::minihelp.bmp");
    One(f, T, "minihelp.png", L, SZ, false, "");
    One(f, T, "CartoonDown.png", L, false, false, "");
    One(f, T, "BackDivide.png", L, false, false, "");
    Series(f, T, "ResultText%d.png", Range(0, 3), L, SZ, false, "");
    Series(f, T, "CtrlButton%d.png", Range(0, 2), L, SZ, false, "");
    One(f, T, "CtrlButBack.png", L, SZ, false, "");
    Series(f, T, "Trend%d.png", Range(0, 3), L, SZ, false, "");
    Series(f, T, "MajongLogo%d.png", Range(0, 3), L, false, false, "");
    for (const char* name : {"autoflag.png", "AvatarBack.png"})
        One(f, T, name, L, false, false, "");
    for (const char* name : {"showgroup.png", "calltip.png", "discardtileshadow.png"})
        One(f, T, name, L, SZ, false, "");
    for (const char* name :
         {"sencond.png", "meihua.png", "TailEnd.png", "meihuaUp.png", "leaf.png", "Square.png"})
        One(f, T, name, L, false, false, "");
    for (const char* name : {"timerBack.png", "showgroup1.png"})
        One(f, T, name, L, SZ, false, "");
    One(f, T, "SelectMutil.png", L, false, false, "");
    One(f, T, "timernumber.png", L, SZ, false, "");
    One(f, T, "RoundWind.bmp", L, false, FATAL, "Load Resouce Error::RoundWind.bmp");
    One(f, T, "RoundWindBack.bmp", L, false, FATAL, "Load Resouce Error::RoundWindBack.bmp");
    // The main buttons change format and flags by number: 0 has a bitmap without a letter and a
    // PNG with only the L form, 1 to 3 are PNG files in both sizes, and 4 to 15 are fatal bitmaps
    // in both sizes.
    One(f, T, "mainbutton0.bmp", false, false, FATAL, "Load Resouce Error::mainbutton0.bmp");
    One(f, T, "mainbutton0.png", L, false, false, "");
    Series(f, T, "mainbutton%d.png", Range(1, 3), L, SZ, false, "");
    Series(f, T, "mainbutton%d.bmp", Range(4, 15), L, SZ, FATAL,
           "Load Resouce Error::mainbutton%d.bmp");
    One(f, T, "discardtileshadow.bmp", L, SZ, FATAL, "Load Resouce Error::discardtileshadow.bmp");
    Series(f, T, "PlayerState%d.bmp", Range(0, 3), L, false, FATAL,
           "Load Resouce Error::PlayerState%d.bmp");
    One(f, T, "SkinCtrl.bmp", L, false, FATAL, "Load Resouce SkinCtrl.bmp");
    One(f, T, "SkinstyleBack.bmp", L, false, FATAL, "Load Resouce SkinstyleBack.bmp");
    for (int n = 0; n < 4; ++n)
    {
        One(f, T, Format("StyleBack%d.bmp", n).c_str(), L, false, FATAL,
            Format("Load Resouce Error::StyleBack%d.bmp", n));
        One(f, T, Format("StyleTile%d.bmp", n).c_str(), L, false, FATAL,
            Format("Load Resouce Error::StyleTile%d.bmp", n));
    }
    One(f, T, "Flower.bmp", L, false, FATAL, "Load Resouce Error::Flower.bmp");
    // Not fatal, yet it has a log text, so an empty text must not be taken as the mark of a
    // non-fatal file.
    Series(f, T, "showgroup%d.bmp", Range(0, 1), L, SZ, false,
           "Load Resouce Error::showgroup%d.bmp");
    for (const char* name : {"ExitTrusttip.bmp", "leaveTip.bmp", "normaltip.bmp"})
        One(f, T, name, L, false, FATAL, std::string("Load Resource Error::default0\\") + name);
    One(f, T, "timer3.bmp", L, SZ, FATAL, "Load Resouce Error::timer3.bmp");
    One(f, T, "calltip.bmp", L, false, FATAL, "Load Resouce Error::calltip.bmp");
    One(f, T, "ResultWnd.bmp", L, SZ, FATAL, "Load Resource Error:ResultWnd.bmp");
    for (const char* name :
         {"ResultWndBtnStart.bmp", "timernumber.bmp", "ResultDefault.bmp", "ScoreWnd.bmp",
          "ScoreDefault.bmp", "Scrollbar.bmp", "OKBtn.bmp", "ThemeSoundWnd.bmp"})
        One(f, T, name, L, false, FATAL, std::string("Load Resource Error:") + name);
    // Two digits with a leading zero: 1 gives ThemeSoundLine01.bmp.
    Series(f, T, "ThemeSoundLine%02d.bmp", Range(1, 2), L, false, FATAL,
           "Load Resource Error:ThemeSoundLine%02d.bmp");
    One(f, T, "ThemeSoundSelect.bmp", L, false, FATAL, "Load Resource Error:ThemeSoundSelect.bmp");
    Series(f, T, "ThemeSoundTip%02d.bmp", Range(1, 2), L, false, FATAL,
           "Load Resource Error:ThemeSoundTip%02d.bmp");
    One(f, T, "ChatSwitch.bmp", L, false, FATAL, "Load Resource Error:ChatSwitch.bmp");
    Series(f, T, "ThemeSoundBtn%d.bmp", Range(1, 7), L, false, FATAL,
           "Load Resource Error:ThemeSoundBtn%d.bmp");
    Series(f, T, "HelpWnd%d.bmp", Range(0, 3), L, false, FATAL, "Load Resource Error:HelpWnd.bmp");
    One(f, T, "HelpWndBtnClose.bmp", L, false, FATAL, "Load Resource Error:HelpWndBtnClose.bmp");
    One(f, T, "multiplescore.bmp", L, false, FATAL, "Load Resource Error:multiplescore.bmp");
    Series(f, T, "Multiple%d.bmp", Range(0, 5), L, false, FATAL,
           "Load Resource Error:Multiple%d.bmp");
    // One row per window: the pattern and count of its background pictures, the same for its
    // buttons, and the parts of the two log texts. Both counts start from number 0, so a count of
    // 3 means 0 to 2.
    struct Set
    {
        const char* wnd;
        int wnds;
        const char* btn;
        int btns;
        const char* member;
        const char* wndLog;
    } sets[] = {
        {"ExchangeWnd.bmp", 1, "ExchangeBtn%d.bmp", 3, "m_sExchangeBmpInfo", "ExchangeWnd.bmp"},
        {"Config.bmp", 1, "ConfigBtn%d.bmp", 4, "m_sSetDlgBmpInfo", "Config.bmp"},
        {"About.bmp", 1, "AboutBtn%d.bmp", 2, "m_sAboutDlgBmpInfo", "About.bmp"},
        {"ExitDlg.bmp", 1, "ExitBtn%d.bmp", 2, "m_sExitDlgBmpInfo", "ExitDlg.bmp"},
        {"MessageDlg%d.bmp", 4, "MessageBtn%d.bmp", 5, "m_sMessageDlgBmpInfo", "MessageDlg.bmp"},
        {"AvatarWnd.bmp", 1, "AvatarBtn%d.bmp", 3, "m_sAvatarBmpInfo", "AvatarWnd.bmp"}};
    for (const Set& s : sets)
    {
        // A count of 1 gives the single number 0, which a pattern without a conversion ignores, so
        // About.bmp is added once under its plain name. MessageDlg%d.bmp with a count of 4 gives
        // MessageDlg0.bmp to MessageDlg3.bmp.
        Series(f, T, s.wnd, Range(0, s.wnds - 1), L, false, FATAL,
               (std::string("Load Resource Error:") + s.wndLog).c_str());
        // The [ i ] is literal text and not a place for the number, so all buttons of a window
        // share one log text.
        Series(f, T, s.btn, Range(0, s.btns - 1), L, false, FATAL,
               (std::string(s.member) + ".hbmpBtn[ i ]").c_str());
    }
    return f;
}

// The form letter goes with the key's prefix: r for rc names, p for pt names and i for the plain
// numbers of lScoreWnd. A new key needs the letter that fits its name.
std::vector<LayoutKey> BuildKeys()
{
    std::vector<LayoutKey> k;
    auto add = [&](const char* section, const std::string& key, char form, const std::string& log) {
        k.push_back({section, key, form, log});
    };
    for (int i = 0; i < 8; ++i)
        add("lGamePane", Format("rcGamePane%d", i), 'r', "Load Resouce Error::rcGamePane");
    add("lMainWnd", "rcCaption", 'r', "Load Resource Error::rcCaption");
    add("lMainWnd", "rcMagicBar", 'r', "Load Resouce Error::rcMagicBar");
    // The three keys of one number are added together, so the order is rcAvatar0, ptShow0,
    // ptTail0, then rcAvatar1.
    for (int i = 0; i < 4; ++i)
    {
        add("lMainWnd", Format("rcAvatar%d", i), 'r', "Load Resouce Error::rcAvatar");
        add("lMainWnd", Format("ptShow%d", i), 'p', "Load Resouce Error::ptShow");
        add("lMainWnd", Format("ptTail%d", i), 'p', "Load Resouce Error::ptTail");
    }
    for (int i = 0; i < 4; ++i)
        add("lMainWnd", Format("rcFlower%d", i), 'r', Format("Load Resouce Error::rcFlower%d", i));
    for (int i = 0; i < 4; ++i)
    {
        add("lMainWnd", Format("rcDiscardTileShadow%d", i), 'r',
            Format("Load Resouce Error::rcDiscardTileShadow%d", i));
        add("lMainWnd", Format("rcState%d", i), 'r', Format("Load Resouce Error::rcState%d", i));
    }
    for (int i = 0; i < 15; ++i)
        add("lMainWnd", Format("ptShowGroup%d", i), 'p',
            Format("Load Resouce Error::ptShowGroup%d", i));
    for (int i = 0; i < 2; ++i)
        add("lMainWnd", Format("ptShowGroupFirstTile%d", i), 'p',
            Format("Load Resouce Error::ptShowGroupFirstTile%d", i));
    add("lMainWnd", "rcShowGroupIcon", 'r', "Load Resouce Error::m_rcShowGroupIcon");
    add("lTimer", "rcOrb", 'r', "Load Resouce Error::rcOrb");
    add("lTimer", "rcNumber", 'r', "Load Resouce Error::rcNumber");
    add("lTimer", "rcSandglass", 'r', "Load Resouce Error::rcSandglass");
    for (int i = 0; i < 4; ++i)
        add("lTimer", Format("rcArrow%d", i), 'r', "Load Resouce Error::arcArrow");
    add("lCalltip", "rcFirstTip", 'r', "LOAD RESOURCE ERROR::rcFirstTip");
    add("lCalltip", "ptFansInfo", 'p', "LOAD RESOURCE ERROR::ptFansInfo");
    add("lCalltip", "ptLeftTileInfo", 'p', "LOAD RESOURCE ERROR::ptLeftTileInfo");
    add("lResultWnd", "ptResultWnd", 'p', "LOAD RESOURCE ERROR:ptResultWnd");
    // The form is taken from the first letter alone: rcAdvert gives r and ptHandTile gives p. This
    // works only while a list holds nothing but rc and pt names.
    for (const char* key : {"rcAdvert", "ptHandTile", "ptWinTile", "rcWinMode"})
        add("lResultWnd", key, key[0] == 'r' ? 'r' : 'p',
            std::string("LOAD RESOURCE ERROR:lResultWnd-") + key);
    std::vector<std::string> sound = {"ptWnd",      "ptTip0",   "ptTip1",   "ptTip2",     "ptTip3",
                                      "rcInnerWnd", "rcTipWnd", "rcSelect", "rcScrollBar"};
    // Adds ptBtn0 to ptBtn6 to the nine fixed names, sixteen keys in all.
    for (int i = 0; i < 7; ++i)
        sound.push_back(Format("ptBtn%d", i));
    for (const std::string& key : sound)
        add("lThemeSoundWnd", key, key[0] == 'r' ? 'r' : 'p',
            "LOAD RESOURCE ERROR:lThemeSoundWnd-" + key);
    for (const char* key : {"rcWnd", "ptList", "ptTile"})
        add("lScoreWnd", key, key[0] == 'r' ? 'r' : 'p',
            std::string("LOAD RESOURCE ERROR:lScoreWnd-") + key);
    // The form is written out because the first-letter test would give these names p. The keys are
    // looked up exactly as spelled here, so a changed spelling would ask for a different key.
    for (const char* key : {"nRowHeigt", "cnFirstColWidth", "nColWidth", "cnMaxRow", "cnMaxCol"})
        add("lScoreWnd", key, 'i', "");
    for (const char* key : {"rcScrollBar", "rcOkBtn", "ptDefault"})
        add("lScoreWnd", key, key[0] == 'r' ? 'r' : 'p',
            std::string("LOAD RESOURCE ERROR:lScoreWnd-") + key);
    for (const char* key : {"ptWnd", "rcHelp", "ptBtnClose", "ptBtnView"})
        add("lHelpWnd", key, key[0] == 'r' ? 'r' : 'p',
            std::string("LOAD RESOURCE ERROR:lHelpWnd-") + key);
    add("lCallSetupWnd", "ptWnd", 'p', "LOAD RESOURCE ERROR:lCallSetupWnd-ptCallSetupWnd");
    add("lExchange", "rcWnd", 'r', "LOAD RESOURCE ERROR:m_sExchangePosInfo.rcWnd");
    for (int i = 0; i < 3; ++i)
        add("lExchange", Format("ptBtn%d", i), 'p',
            "LOAD RESOURCE ERROR:m_sExchangePosInfo.ptBtn[ i ]");
    add("lAvatar", "rcWnd", 'r', "LOAD RESOURCE ERROR:m_sAvatarPosInfo.rcWnd");
    for (int i = 0; i < 3; ++i)
        add("lAvatar", Format("ptBtn%d", i), 'p',
            "LOAD RESOURCE ERROR:m_sAvatarPosInfo.ptBtn[ i ]");
    return k;
}
} // namespace

const std::vector<ThemeFile>& ThemeFiles()
{
    // Built once, on the first call; C++ guards this initialization between threads. The reference
    // stays valid until the program's static objects are destroyed.
    static const std::vector<ThemeFile> files = Build();
    return files;
}

const std::vector<LayoutKey>& LayoutKeys()
{
    static const std::vector<LayoutKey> keys = BuildKeys();
    return keys;
}

const std::vector<std::string>& ThemeOwnKeys()
{
    // Section and key are joined by a backslash, and CheckTheme splits them at the first one, so a
    // section name must not contain a backslash. Fourteen kinds with two keys each and three font
    // keys make 31 entries, looked up in each of the four theme files.
    static const std::vector<std::string> keys = []
    {
        std::vector<std::string> k;
        for (const char* kind :
             {"Up", "Move", "Discard", "Sort", "DrawTile", "HunTile", "ShowTile", "Dice", "Shuffle",
              "PushTile", "Call", "Win", "Award", "LightBall"})
        {
            k.push_back(std::string("CartoonConfig\\") + kind + "IntervalTime");
            k.push_back(std::string("CartoonConfig\\") + kind + "LoopCount");
        }
        for (const char* key : {"FontName", "FontHeight", "FontHeight2"})
            k.push_back(std::string("Font\\") + key);
        return k;
    }();
    return keys;
}

// Returns the bare folder name without a closing backslash, which the caller adds. The number
// counts only for the theme and tile folders: FOLDER_TILES with 2 gives tile2, while the shared
// folders ignore it.
std::string ThemeFolderName(ThemeFolder folder, int n)
{
    switch (folder)
    {
    case FOLDER_THEME: return Format("default%d", n);
    case FOLDER_TILES: return Format("tile%d", n);
    case FOLDER_SHARE: return "Share";
    // Takes FOLDER_CARTOON and any other value, so a new folder kind needs its own case above or
    // it will be looked for here.
    default: return "ACartoon";
    }
}
