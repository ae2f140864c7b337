// txmapper.dll: the platform's code-page conversion library.
//   TranStrCodePage (source, destination, from code page, to code page, replacement):
//     converts a NUL-terminated text; characters the target code page lacks become the
//     replacement (its low byte, and its high byte for a two-byte replacement). The caller
//     gives a destination of at least 4 bytes per source byte plus one. Returns the length.
//   TranCodePage (text, capacity, from, to): the same in place, within capacity bytes.
//   TranDatCodePage (source, source length, destination, capacity, from, to): counted data.
// Its test build logs every call (platform/StandinLog.h).
#include <windows.h>

#include "platform/StandinLog.h"
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

static void CallLog(const char* fn, int from, int to, int result)
{
    StandinLog("txmapper", "%s %d %d -> %d", fn, from, to, result);
}

static std::string Convert(const char* src, int srcLen, int from, int to, int replacement)
{
    if (srcLen <= 0)
        return std::string();
    int wn = MultiByteToWideChar(from, 0, src, srcLen, NULL, 0);
    if (wn <= 0)
        return std::string();
    std::vector<wchar_t> w(wn);
    MultiByteToWideChar(from, 0, src, srcLen, w.data(), wn);
    char def[3] = {(char)(replacement & 0xFF), (char)((replacement >> 8) & 0xFF), 0};
    bool useDef = to != CP_UTF8 && to != CP_UTF7;
    int n = WideCharToMultiByte(to, 0, w.data(), wn, NULL, 0, useDef ? def : NULL, NULL);
    if (n <= 0)
        return std::string();
    std::string out(n, '\0');
    WideCharToMultiByte(to, 0, w.data(), wn, &out[0], n, useDef ? def : NULL, NULL);
    return out;
}

extern "C" int __cdecl TranStrCodePage(const char* src, char* dst, int from, int to,
                                       int replacement)
{
    if (src == NULL || dst == NULL)
        return 0;
    std::string out = Convert(src, (int)strlen(src), from, to, replacement);
    // The destination holds 4 bytes per source byte: never write more than that.
    size_t cap = strlen(src) * 4;
    if (out.size() > cap)
        out.resize(cap);
    memcpy(dst, out.c_str(), out.size() + 1);
    CallLog("TranStrCodePage", from, to, (int)out.size());
    return (int)out.size();
}

extern "C" int __cdecl TranCodePage(char* text, int capacity, int from, int to)
{
    if (text == NULL || capacity <= 0)
        return 0;
    std::string out = Convert(text, (int)strnlen(text, capacity), from, to, '?');
    if ((int)out.size() > capacity - 1)
        out.resize(capacity - 1);
    memcpy(text, out.c_str(), out.size() + 1);
    CallLog("TranCodePage", from, to, (int)out.size());
    return (int)out.size();
}

extern "C" int __cdecl TranDatCodePage(const void* src, int srcLen, void* dst, int capacity,
                                       int from, int to)
{
    if (src == NULL || dst == NULL || capacity <= 0)
        return 0;
    std::string out = Convert((const char*)src, srcLen, from, to, '?');
    int n = (int)out.size() < capacity ? (int)out.size() : capacity;
    memcpy(dst, out.data(), n);
    CallLog("TranDatCodePage", from, to, n);
    return n;
}
