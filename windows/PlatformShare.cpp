/*
 * Keeps the key as a bare pointer, without copying the text.
 */
#include "windows/PlatformShare.h"

namespace
{
const char* g_platformKey = nullptr;
}

const char* GetPlatformKey()
{
    return g_platformKey;
}

void SetPlatformKey(const char* key)
{
    g_platformKey = key;
}
