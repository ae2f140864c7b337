// Readers of generated files shared by the content check and the resource tests.
#include "ContentCheck.h"

#include <windows.h>

#include <cstdio>

bool FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadWholeFile(const std::string& path, std::string* data)
{
    // Emptied before the open, so a failed read leaves no old bytes behind.
    data->clear();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        data->append(buf, got);
    fclose(f);
    return true;
}

namespace
{
unsigned ReadU32(const std::string& s, size_t at)
{
    // The unsigned char casts keep bytes from 0x80 up from turning negative. The caller must make
    // sure that four bytes exist at this offset.
    return (unsigned char)s[at] | (unsigned char)s[at + 1] << 8 | (unsigned char)s[at + 2] << 16 |
           (unsigned)(unsigned char)s[at + 3] << 24;
}
}

bool IsPcmWave(const std::string& data)
{
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0)
        return false;
    bool pcm = false;
    size_t at = 12;
    while (at + 8 <= data.size())
    {
        unsigned size = ReadU32(data, at + 4);
        // Compared by subtraction, since at + 8 + size could wrap in 32 bits; the loop condition
        // keeps the right side from going below zero.
        if (size > data.size() - at - 8)
            return false;
        // The format must come before the data, because the data chunk ends the walk.
        if (data.compare(at, 4, "fmt ") == 0)
            pcm =
                size >= 16 && ((unsigned char)data[at + 8] | (unsigned char)data[at + 9] << 8) == 1;
        else if (data.compare(at, 4, "data") == 0)
            return pcm && size > 0;
        // Chunks are padded to even length: a size of 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

std::string IniValue(const std::string& path, const char* section, const char* key)
{
    char value[1024] = "";
    GetPrivateProfileStringA(section, key, "", value, sizeof value, path.c_str());
    return value;
}
