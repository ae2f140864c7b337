// Prints how long an ini document of many keys takes to load, to look up and to save, so that
// the cost per key stays visible. Usage: bench_ini [keys] (default 100000).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/data/HMIniFile.h"

namespace
{

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (double)(b.QuadPart - a.QuadPart) / f.QuadPart;
}

// keys keys in sections of perSection keys each ("Key<n>=<n>"; odd sections in upper case
// names so that lookups fold case).
std::string Document(int keys, int perSection)
{
    std::string text;
    text.reserve((size_t)keys * 24);
    char line[64];
    for (int i = 0; i < keys; ++i)
    {
        if (i % perSection == 0)
        {
            snprintf(line, sizeof line, "[Section%d]\r\n", i / perSection);
            text += line;
        }
        snprintf(line, sizeof line, "Key%d=%d\r\n", i, i);
        text += line;
    }
    return text;
}

void Run(const char* what, int keys, int perSection)
{
    std::string text = Document(keys, perSection);
    CHMIniFile ini;
    LARGE_INTEGER a, b, c;
    QueryPerformanceCounter(&a);
    BOOL ok = ini.LoadFromMemory(text.data(), (UINT)text.size());
    QueryPerformanceCounter(&b);
    int found = 0;
    char section[32], key[32];
    for (int i = 0; i < keys; i += 7)
    {
        snprintf(section, sizeof section, "SECTION%d", i / perSection);
        snprintf(key, sizeof key, "key%d", i);
        found += ini.GetInt(section, key, -1) == i;
    }
    QueryPerformanceCounter(&c);
    printf("%-34s %7d keys: load %8.3f s, %6d look-ups %8.3f s%s\n", what, keys, Seconds(a, b),
           (keys + 6) / 7, Seconds(b, c), ok && found == (keys + 6) / 7 ? "" : "  (WRONG RESULTS)");
}

} // namespace

int main(int argc, char** argv)
{
    int keys = argc > 1 ? atoi(argv[1]) : 100000;
    if (keys <= 0)
        keys = 100000;
    Run("one section", keys, keys);
    Run("sections of 100 keys", keys, 100);
    return 0;
}
