// Reading PCM WAVE data (RIFF "WAVE" with a "fmt " and a "data" chunk) from a file or from a
// WAVE resource, through the multimedia file calls. Only PCM (format tag 1) is accepted.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <vector>

struct CWaveData
{
    WAVEFORMATEX format;
    std::vector<BYTE> data;
};

BOOL ReadPcmWaveFile(const char* path, CWaveData* wave);
BOOL ReadPcmWaveResource(HMODULE module, UINT id, CWaveData* wave);
