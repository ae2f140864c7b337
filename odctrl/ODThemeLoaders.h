// The class loaders that ODLoadAllThemes runs, in order: one line per control class in
// ODThemeLoaders.cpp.
#pragma once

struct ODThemeLoader
{
    const char* section;
    void (*load)();
};

const ODThemeLoader* ODGetThemeLoaders(int* count);
