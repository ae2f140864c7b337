/*
 * Looks up dialog settings in a profile-style skin file and turns the picture names found there
 * into full paths. Text goes through ReadRaw, numbers through ParseInt and then Checked, colours
 * through GetProfileColor. Nothing is cached here: each lookup asks DlgSkinFile for the path
 * again, so a change to the game paths takes effect at the next call.
 */
#include "windows/skin/DlgSkin.h"

#include <stdlib.h>
#include <string.h>

#include "core/text/Log.h"
#include "net/FrameworkHelpers.h"

namespace
{

std::string ProgramFolderSlash()
{
    std::string folder = GetProgramFolder();
    return folder.empty() ? std::string(".\\") : folder + "\\";
}

CString ReadRaw(const char* section, const char* key, const char* def)
{
    // Room for 511 characters and the terminator; a longer value is cut there.
    char buf[512];
    GetPrivateProfileStringA(section, key, def ? def : "", buf, sizeof(buf), DlgSkinFile().c_str());
    return CString(buf);
}

// A decimal integer, or def when the text is empty or not a number.
bool ParseInt(const CString& text, int* out)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == 0)
        return false;
    char* end = NULL;
    long v = strtol(p, &end, 10);
    // No digits were found. Text after the digits is ignored, so "12 px" gives 12; on false *out
    // stays untouched and callers must not read it.
    if (end == p)
        return false;
    if (v > 0x7FFFFFFFL || v < -0x7FFFFFFFL)
        v = v > 0 ? 0x7FFFFFFFL : -0x7FFFFFFFL;
    *out = (int)v;
    return true;
}

int Checked(const char* section, const char* key, int value, int def, int lo, int hi)
{
    if (value < lo || value > hi)
    {
        g_Log.Log("【DlgSkin】%s/%s = %d lies outside %d..%d, %d used", section, key, value, lo, hi,
                  def);
        return def;
    }
    return value;
}

} // namespace

std::string DlgSkinFile()
{
    const GamePaths& g = GetGamePaths();
    if (g.themeFile[0])
        return g.themeFile;
    return ProgramFolderSlash() + "PEXA.thm";
}

std::string DlgSkinPicture(const char* name)
{
    const GamePaths& g = GetGamePaths();
    std::string folder =
        g.themeFolder[0] ? std::string(g.themeFolder) : ProgramFolderSlash() + "Theme\\";
    // The configured folder may come with or without its trailing backslash.
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder + (name ? name : "");
}

CString DlgSkinOwnString(const char* section, const char* key, const char* def)
{
    return ReadRaw(section, key, def);
}

CString DlgSkinString(const char* section, const char* key, const char* def)
{
    CString own = ReadRaw(section, key, "");
    if (!own.IsEmpty())
        return own;
    CString shared = ReadRaw(DLGSKIN_SHARED, key, "");
    if (!shared.IsEmpty())
        return shared;
    return CString(def ? def : "");
}

int DlgSkinInt(const char* section, const char* key, int def, int lo, int hi)
{
    // The checked shared value becomes the fallback of the own one. With def 10 and range 0..100,
    // a shared 50 and an own 999 give 50, not 10; a shared 999 and no own value give 10.
    int value = def;
    int v;
    if (ParseInt(ReadRaw(DLGSKIN_SHARED, key, ""), &v))
        value = Checked(DLGSKIN_SHARED, key, v, def, lo, hi);
    if (ParseInt(ReadRaw(section, key, ""), &v))
        value = Checked(section, key, v, value, lo, hi);
    return value;
}

int DlgSkinOwnInt(const char* section, const char* key, int def, int lo, int hi)
{
    int v;
    if (ParseInt(ReadRaw(section, key, ""), &v))
        return Checked(section, key, v, def, lo, hi);
    return def;
}

COLORREF DlgSkinColor(const char* section, const char* key, COLORREF def)
{
    std::string file = DlgSkinFile();
    COLORREF shared = GetProfileColor(DLGSKIN_SHARED, key, def, file.c_str());
    return GetProfileColor(section, key, shared, file.c_str()) & 0xFFFFFF;
}

CString DlgSkinFilePart(const CString& value, BOOL* hadComma)
{
    int comma = value.Find(',');
    if (hadComma)
        *hadComma = comma >= 0;
    if (comma < 0)
        return value;
    // "3, ok.bmp" gives "ok.bmp"; a value ending in its comma gives empty text.
    const char* p = (const char*)value + comma + 1;
    while (*p == ' ' || *p == '\t')
        ++p;
    return CString(p);
}

HICON DlgSkinIcon(const char* file, const char* who)
{
    std::string path = DlgSkinPicture(file);
    HICON icon = (HICON)::LoadImageA(NULL, path.c_str(), IMAGE_ICON, 64, 64, LR_LOADFROMFILE);
    if (!icon)
        g_Log.Log("【%s】cannot load the icon %s", who, path.c_str());
    return icon;
}
