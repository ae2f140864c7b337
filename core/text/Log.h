// The program-wide diagnostic log.
//
// Every component appends to one text file through g_Log.Log(format, ...). There are no
// levels and no rotation; each message is written under the logger's lock (lines of two
// threads never interleave) and flushed piece by piece, so the file is complete up to the
// last line if the process dies.
//
// A message of k text lines gives k file lines: the first starts with the prefix
// "[yyyy-mm-dd hh:mm:ss:mmm pppp:tttt]" (local time, process id, thread id), every further
// one with 35 blanks; each text line is preceded by g_nLogIndent blanks (at most 63).
//
// The default log path is a process-wide text set by the application at start
// (SetDefaultLogPath). A logger built without a path looks the default up each time it needs
// its file until a file opens, so lines logged before the path is known are dropped, and the
// first line after it is known opens the file. Tests point the default into a temp folder.
#pragma once

#include <windows.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#include <string>
#include <vector>

class CLog
{
public:
    // path NULL or empty: the default log path, looked up when the file is first needed.
    explicit CLog(const char* path);
    virtual ~CLog();

    // Writes one message; always returns 1 (a line whose file cannot be opened is dropped).
    int Log(const char* format, ...);

    // Writes "title(length):" and a hex dump of the bytes, 8 per line; always returns 1.
    int LogHex(const char* title, const void* data, int length);

    // Writes one piece of text; CLog writes it to the file.
    virtual int WriteLine(const char* text);

    // Writes the text unchanged to the file, opening it (append) when needed, and flushes.
    // Returns 0 when the file cannot be opened.
    int Write(const char* text);

    // One hex-dump line of 0-8 bytes (nothing when count <= 0).
    void WriteHexLine(const unsigned char* data, int count, const char* indentation);

    // The one program-wide logger. It is usable from the first call of the process, also
    // from constructors of other static objects, and stays usable until the process ends.
    struct GlobalTag
    {
    };
    constexpr explicit CLog(GlobalTag) noexcept
        : m_szPath{}, m_pFile(NULL), m_bDefaultPath(true), m_bGlobal(true), m_lockState(0), m_cs{}
    {
    }

protected:
    friend struct LogTestAccess;
    int LogV(const char* format, va_list args);
    void Lock();
    void Unlock();
    // Writes the text lines of a formatted message as pieces, each at most 1,023 characters.
    void WriteMessageLines(const char* text, const char* indentation);

    char m_szPath[MAX_PATH];
    FILE* m_pFile;
    bool m_bDefaultPath;
    bool m_bGlobal;

private:
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    volatile LONG m_lockState; // 0 not yet created, 1 being created, 2 ready
    CRITICAL_SECTION m_cs;
};

// Traces a scope: logs its text and "{", indents everything logged while it lives by four
// more blanks, and at its end logs "} // <elapsed ms>". Writes through its own stream on
// the default log file.
class CLogScope : public CLog
{
public:
    explicit CLogScope(const char* format, ...);
    ~CLogScope() override;

private:
    DWORD m_dwStartTick;
};

// A logger that keeps its pieces in memory until Logf writes them to the file.
class CMemLog : public CLog
{
public:
    explicit CMemLog(const char* path = NULL);
    ~CMemLog() override;

    // Keeps a copy of the piece; returns 1.
    int WriteLine(const char* text) override;

    // Frees every kept piece.
    void Clear();

    // Logs the text (at most 1,023 characters) into memory, then writes every kept piece
    // to the file, oldest first; the kept pieces stay. Returns 1.
    int Logf(const char* format, ...);

private:
    friend struct LogTestAccess;
    std::vector<std::string> m_pieces;
    CRITICAL_SECTION m_csList;
};

extern CLog g_Log;
extern int g_nLogIndent;
extern CMemLog g_MemLog;

// Width of the blanks that start every continuation line of a message.
const int LOG_CONTINUATION_BLANKS = 35;

// Formats the line prefix "[%04d-%02d-%02d %02d:%02d:%02d:%03d %04d:%04d]" into buffer;
// returns its length (35 while both ids have at most four digits).
int FormatLogPrefix(char* buffer, size_t size, const SYSTEMTIME& localTime, DWORD processId,
                    DWORD threadId);

// The process-wide default log path. NULL or empty clears it (loggers then drop their
// lines until it is set). Thread-safe.
void SetDefaultLogPath(const char* path);
// Copies the default path into buffer (empty when unset); returns FALSE when unset.
BOOL GetDefaultLogPath(char* buffer, size_t size);

