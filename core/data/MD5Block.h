// The MD5 block step (RFC 1321): one 64-byte block into the state. Internal to the two digest
// implementations of core/data.
#pragma once

#include <windows.h>

void MD5Transform(UINT32 state[4], const BYTE block[64]);
