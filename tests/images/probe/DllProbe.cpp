// Loads the codec DLLs the way the program does and reports which loaded: exit code bit 1 the
// GIF codec, bit 2 the JPEG codec, bit 4 the PNG codec. With a folder argument the codecs are
// taken from that folder, and bit 8 says that a two-frame GIF went through the GIF codec into
// an animated image and was freed again.
#include <vector>

#include "core/image/HMAnimImage.h"
#include "core/image/HMGifHandle.h"
#include "core/image/ImageDecode.h"

namespace
{

// A 2 x 1 GIF of two frames (global table of two colours, literal LZW codes).
bool TwoFramesThroughTheCodec()
{
    std::vector<BYTE> gif = {'G',  'I', 'F', '8', '9', 'a', 2,   0,   1,  0,
                             0x80, 0,   0,   0,   0,   0,   255, 255, 255};
    for (int frame = 0; frame < 2; ++frame)
    {
        const BYTE image[] = {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0};
        gif.insert(gif.end(), image, image + sizeof image);
    }
    gif.push_back(0x3B);
    CHMAnimImage anim;
    return anim.LoadFromMemory(gif.data(), (UINT)gif.size(), 1) && anim.GetFrameCount(0) == 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
    {
        for (char* p = argv[1]; *p; ++p)
            if (*p == '/')
                *p = '\\';
        SetCodecDllFolder(argv[1]);
    }
    int loaded = 0;
    if (LoadGifTgaDll())
        loaded |= 1;
    if (argc > 1 && (loaded & 1) && TwoFramesThroughTheCodec())
        loaded |= 8;
    if (LoadJpgDll())
        loaded |= 2;
    if (LoadPngDll())
        loaded |= 4;
    return loaded;
}
