// Loads the codec DLLs the way the program does and reports which loaded: exit code bit 1 the
// GIF codec, bit 2 the JPEG codec, bit 4 the PNG codec.
#include "core/image/HMGifHandle.h"
#include "core/image/ImageDecode.h"

int main()
{
    int loaded = 0;
    if (LoadGifTgaDll())
        loaded |= 1;
    if (LoadJpgDll())
        loaded |= 2;
    if (LoadPngDll())
        loaded |= 4;
    return loaded;
}
