// A fresh folder under the system's temporary folder, deleted with everything in it.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

#include "core/data/HMFileUtil.h"

class TempDir
{
public:
    TempDir()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        // The process id separates test programs running at the same time, and the counter
        // separates folders within one program.
        static LONG counter = 0;
        char name[MAX_PATH];
        wsprintfA(name, "%scoredata_%lu_%ld", base, GetCurrentProcessId(),
                  InterlockedIncrement(&counter));
        m_path = name;
        // Process ids are reused, so a folder left by a run that ended early may bear this name.
        // It is cleared first, because the tests compare the complete contents.
        DeleteTree(m_path.c_str());
        CreateDirectoryA(m_path.c_str(), NULL);
    }
    ~TempDir() { DeleteTree(m_path.c_str()); }

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

// A file that cannot be opened and an empty file both give an empty vector.
inline std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::vector<unsigned char> out;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    DWORD size = GetFileSize(h, NULL), got = 0;
    out.resize(size);
    if (size)
        ReadFile(h, &out[0], size, &got, NULL);
    // Cuts the buffer to the bytes really read; after a failed read that is none.
    out.resize(got);
    CloseHandle(h);
    return out;
}

inline bool WriteAll(const std::string& path, const void* data, size_t size)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    // An empty file needs no write call. A short write counts as failure.
    bool ok = size == 0 || (WriteFile(h, data, (DWORD)size, &put, NULL) && put == size);
    CloseHandle(h);
    return ok;
}

inline bool WriteAll(const std::string& path, const std::string& text)
{
    return WriteAll(path, text.data(), text.size());
}

inline std::string AsString(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
