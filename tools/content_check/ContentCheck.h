// The content check: every file and key that the build's generators must write, read back from
// the program's folder. Each producer of generated content has one source file with one check
// function, registered by a line in ContentProducers.inc; the program runs them all and fails
// when anything is missing.
#pragma once

#include <string>

class CContentReport
{
public:
    explicit CContentReport(const std::string& folder);

    // The folder being checked (the program's folder) and a path inside it ("sound\\x.ini").
    const std::string& Folder() const { return m_folder; }
    std::string Path(const std::string& relative) const;

    // Counts one item; a false condition prints the printf-style description as missing.
    bool Require(bool ok, const char* format, ...);

    void BeginProducer(const char* name);
    int Present() const { return m_present; }
    int Missing() const { return m_missing; }

private:
    std::string m_folder;
    std::string m_producer;
    int m_present;
    int m_missing;
};

typedef void (*ContentCheckFn)(CContentReport& report);

// Declares every producer's check function.
#define CONTENT_PRODUCER(name, fn) void fn(CContentReport& report);
#include "ContentProducers.inc"
#undef CONTENT_PRODUCER

// Small readers shared by the checks.
bool FileExists(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string* data);
// A RIFF WAVE file with a PCM "fmt " chunk and a non-empty "data" chunk.
bool IsPcmWave(const std::string& data);
// Reads a value of an ini file in the ANSI code page ("" when absent).
std::string IniValue(const std::string& path, const char* section, const char* key);
