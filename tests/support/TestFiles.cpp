/*
 * Reads a whole file in binary mode, piece by piece, so line endings and zero bytes survive.
 */
#include "TestFiles.h"

#include <stdio.h>

std::string ReadFileText(const std::string& path)
{
    std::string data;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return data;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        data.append(buf, n);
    fclose(f);
    return data;
}
