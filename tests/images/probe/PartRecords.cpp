// The ten-export GIF codec hands over its frame records with the fields the program leaves
// unread (the record's size at byte 0 and the index data's byte count at byte 40) set to 0, as
// a codec that fills only what the program reads would: its frames must still reach the
// animated image.
#include <windows.h>

#include "core/image/GifDecoder.h"

extern "C"
{
    void* WINAPI GetNextRawFrameData(void* h);

    // Exported as GetNextRawFrameData (DEDAREZE_ten.def).
    void* WINAPI GetNextRawFrameDataReadFieldsOnly(void* h)
    {
        GifRawFrame* f = (GifRawFrame*)GetNextRawFrameData(h);
        if (f)
        {
            f->size = 0;
            f->bufferSize = 0;
        }
        return f;
    }
}
