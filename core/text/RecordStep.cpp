/*
 * Moves values in and out of packed records with memcpy, which needs no alignment, and returns the
 * position after them for the next call.
 */
#include "core/text/RecordStep.h"

#include <string.h>

void* WriteU32Advance(void* position, DWORD value)
{
    memcpy(position, &value, sizeof(value));
    return (char*)position + sizeof(value);
}

const void* ReadU32Advance(const void* position, DWORD* value)
{
    DWORD v;
    memcpy(&v, position, sizeof(v));
    // A NULL value skips the field; the position still advances.
    if (value)
        *value = v;
    return (const char*)position + sizeof(v);
}

const char* CopyTextAdvance(const char* source, char* destination)
{
    size_t n = strlen(source) + 1;
    memcpy(destination, source, n);
    return source + n;
}

void* CopyBytesAdvance(void* destination, const void* source, size_t n)
{
    memcpy(destination, source, n);
    return (char*)destination + n;
}
