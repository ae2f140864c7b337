// The sound themes: every key the table plays is in sound\sound00.ini, each named file is a
// PCM WAVE in its theme folder, the phrases are numbered from 10001 with a text and a group,
// the voice sets 1-4 carry their voices, and every theme has a name for the settings dialog.
#include "ContentCheck.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace
{
std::vector<std::string> SplitNames(const std::string& value)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at <= value.size())
    {
        size_t comma = value.find(',', at);
        std::string name =
            value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t a = name.find_first_not_of(' ');
        size_t b = name.find_last_not_of(' ');
        if (a == std::string::npos)
            break;
        names.push_back(name.substr(a, b - a + 1));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return names;
}

// Keys of the voices, which each voice variant of theme 0 carries.
std::vector<std::string> VoiceKeys()
{
    std::vector<std::string> keys;
    char key[16];
    for (int kind = 0; kind <= 6; ++kind)
    {
        int ranks = kind <= 2 ? 9 : kind == 4 ? 3 : 4;
        for (int rank = 0; rank < ranks; ++rank)
        {
            snprintf(key, sizeof key, "02-%03X", (kind << 8 | rank << 4) & 0xFF0);
            keys.push_back(key);
        }
    }
    for (int index : {1, 2, 4, 8, 64, 128})
    {
        snprintf(key, sizeof key, "04-%03d", index);
        keys.push_back(key);
    }
    for (int index : {0, 21, 22, 23, 24, 25})
    {
        snprintf(key, sizeof key, "05-%03d", index);
        keys.push_back(key);
    }
    return keys;
}

// Table effects and system sounds, in the default section only.
const char* const kEffectKeys[] = {
    "05-001", "05-011", "05-012", "05-014", "05-015", "05-017",
    "05-019", "06-031", "06-037", "06-038", "06-039",
};

// Checks one key's files; returns their contents for the distinctness check.
void CheckKey(CContentReport& report, int theme, const char* section, const std::string& key,
              std::map<std::string, std::string>* seen)
{
    char name[32];
    snprintf(name, sizeof name, "sound\\sound%02d.ini", theme);
    std::string ini = report.Path(name);
    std::string value = IniValue(ini, section, key.c_str());
    if (!report.Require(!value.empty(), "%s [%s] %s", name, section, key.c_str()))
        return;
    for (const std::string& file : SplitNames(value))
    {
        snprintf(name, sizeof name, "sound\\sound%02d\\", theme);
        std::string path = report.Path(name + file);
        std::string data;
        if (!report.Require(ReadWholeFile(path, &data) && IsPcmWave(data), "PCM WAVE %s",
                            path.c_str()))
            continue;
        auto it = seen->find(data);
        report.Require(it == seen->end() || it->second == file, "%s sounds the same as %s",
                       file.c_str(), it == seen->end() ? "" : it->second.c_str());
        (*seen)[data] = file;
    }
}
}

void CheckSoundThemes(CContentReport& report)
{
    std::map<std::string, std::string> seen;
    for (const std::string& key : VoiceKeys())
    {
        CheckKey(report, 0, "Sound", key, &seen);
        CheckKey(report, 0, "Sound1", key, &seen);
    }
    for (const char* key : kEffectKeys)
        CheckKey(report, 0, "Sound", key, &seen);

    std::string ini0 = report.Path("sound\\sound00.ini");
    int phrases = 0;
    for (int id = 10001; id < 10001 + 128; ++id)
    {
        char section[16];
        snprintf(section, sizeof section, "01-%d", id);
        std::string type = IniValue(ini0, section, "Type");
        if (type.empty())
            break;
        ++phrases;
        int group = atoi(type.c_str());
        report.Require(group >= 1 && group <= 5, "phrase %d of group 1-5", id);
        report.Require(!IniValue(ini0, section, "Text").empty(), "text of phrase %d", id);
        CheckKey(report, 0, "Sound", section, &seen);
    }
    report.Require(phrases >= 5, "at least one phrase for each of the five groups");

    // The further voice sets: tile and claim voices in both variants, and for sets 2-4 (4 is a
    // new player's) their own win voices; the rest of a set falls back to theme 0.
    for (int theme = 1; theme <= 4; ++theme)
    {
        std::map<std::string, std::string> seenHere;
        for (const std::string& key : VoiceKeys())
        {
            if (key == "05-000" || (theme == 1 && key.compare(0, 2, "05") == 0))
                continue;
            CheckKey(report, theme, "Sound", key, &seenHere);
            CheckKey(report, theme, "Sound1", key, &seenHere);
        }
    }
    for (int theme = 0; theme <= 4; ++theme)
    {
        char name[32];
        snprintf(name, sizeof name, "sound\\sound%02d.ini", theme);
        report.Require(!IniValue(report.Path(name), "config", "name").empty(), "%s [config] name",
                       name);
    }
}
