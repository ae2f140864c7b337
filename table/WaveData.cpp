/*
 * Loads a PCM sound into memory as a format and its sample bytes. Both entry points open a
 * multimedia file handle, one on disk and one over a copy of a resource, and share one parser,
 * which walks the RIFF chunks in order. After FALSE the output must not be used, since its data
 * may already have been resized.
 */
#include "table/WaveData.h"

#include <string.h>

namespace
{

const DWORD kMaxWaveBytes = 64u * 1024 * 1024;

BOOL ReadFromMmio(HMMIO file, CWaveData* wave)
{
    MMCKINFO riff = {};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, NULL, MMIO_FINDRIFF) != 0)
        return FALSE;
    MMCKINFO chunk = {};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != 0 || chunk.cksize < 16)
        return FALSE;
    WAVEFORMATEX format = {};
    // A plain PCM format chunk has 16 bytes, two fewer than the structure; a longer one is cut to
    // the structure's size.
    LONG want = chunk.cksize < sizeof(format) ? (LONG)chunk.cksize : (LONG)sizeof(format);
    if (mmioRead(file, (HPSTR)&format, want) != want)
        return FALSE;
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return FALSE;
    format.cbSize = 0;
    // Moves to the end of the format chunk, so the search for the data chunk skips any extra
    // format bytes and other chunks between.
    mmioAscend(file, &chunk, 0);
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != 0)
        return FALSE;
    // Checked before the resize, so a damaged header cannot ask for a huge buffer; the limit also
    // keeps the size within LONG.
    if (chunk.cksize == 0 || chunk.cksize > kMaxWaveBytes)
        return FALSE;
    wave->data.resize(chunk.cksize);
    if (mmioRead(file, (HPSTR)wave->data.data(), (LONG)chunk.cksize) != (LONG)chunk.cksize)
        return FALSE;
    wave->format = format;
    return TRUE;
}

} // namespace

BOOL ReadPcmWaveFile(const char* path, CWaveData* wave)
{
    if (!path || !wave)
        return FALSE;
    HMMIO file = mmioOpenA((LPSTR)path, NULL, MMIO_READ | MMIO_ALLOCBUF);
    if (!file)
        return FALSE;
    BOOL ok = ReadFromMmio(file, wave);
    mmioClose(file, 0);
    return ok;
}

BOOL ReadPcmWaveResource(HMODULE module, UINT id, CWaveData* wave)
{
    if (!wave)
        return FALSE;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "WAVE");
    if (!found)
        return FALSE;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : NULL;
    if (!bytes || size == 0)
        return FALSE;
    // A writable copy, opened as a memory file.
    std::vector<char> copy((const char*)bytes, (const char*)bytes + size);
    MMIOINFO info = {};
    info.fccIOProc = FOURCC_MEM;
    // The handle reads directly from this buffer, so copy has to outlive mmioClose.
    info.pchBuffer = copy.data();
    info.cchBuffer = (LONG)size;
    HMMIO file = mmioOpenA(NULL, &info, MMIO_READ);
    if (!file)
        return FALSE;
    BOOL ok = ReadFromMmio(file, wave);
    mmioClose(file, 0);
    return ok;
}
