/*
 * Formats messages and writes them to a log file, with variants that bracket a scope or keep text
 * in memory. A message passes from Log to LogV, which writes a time prefix and then splits the
 * text into lines; PieceWriter gathers these and hands them to WriteLine, and CLog::Write opens
 * the file on first need. Loggers without a path of their own share the default path, so
 * SetDefaultLogPath must run before their output can land. The indentation is one global count,
 * shared by the loggers and threads.
 */
#include "core/text/Log.h"

#include "core/text/MbChar.h"
#include "core/text/Tick.h"

#include <string.h>

// Constant-initialised: usable before any dynamic initialiser of the process has run.
CLog g_Log{CLog::GlobalTag()};
int g_nLogIndent = 0;
CMemLog g_MemLog;

namespace
{

const int LOG_TEXT_SIZE = 4096;  // formatted text: at most 4,095 characters
const int LOG_PIECE_SIZE = 1024; // one piece handed to WriteLine
// Sixteen nested scopes of 4 would need 64 blanks; BuildIndentation stops at 63.
const int LOG_MAX_INDENT = 63;

const char CONTINUATION[LOG_CONTINUATION_BLANKS + 1] = "                                   ";
static_assert(sizeof(CONTINUATION) == LOG_CONTINUATION_BLANKS + 1, "35 blanks");

// The default path, guarded by a small spin lock (it is read on every failed open and set
// once at start, so contention is negligible and no lock object needs constructing).
char s_defaultPath[MAX_PATH];
volatile LONG s_defaultPathBusy = 0;

void LockDefaultPath()
{
    // The exchange returns the old value, so 0 means this thread took the lock. It is not
    // re-entrant: taking it twice on one thread would spin forever.
    while (InterlockedExchange(&s_defaultPathBusy, 1) != 0)
        Sleep(0);
}

void UnlockDefaultPath()
{
    InterlockedExchange(&s_defaultPathBusy, 0);
}

// Formats into a fixed buffer; a longer result is cut at size-1 characters.
void FormatCut(char* buffer, int size, const char* format, va_list args)
{
    if (!format)
    {
        buffer[0] = '\0';
        return;
    }
    vsnprintf(buffer, size, format, args);
    // Ends the text even where vsnprintf leaves a cut result without a NUL.
    buffer[size - 1] = '\0';
}

void BuildIndentation(char* buffer)
{
    int n = g_nLogIndent;
    if (n < 0)
        n = 0;
    if (n > LOG_MAX_INDENT)
        n = LOG_MAX_INDENT;
    memset(buffer, ' ', n);
    buffer[n] = '\0';
}

// Collects text into pieces of at most LOG_PIECE_SIZE-1 characters; a full piece is handed
// to the logger and the text goes on in the next one. Double-byte characters stay whole.
class PieceWriter
{
public:
    explicit PieceWriter(CLog* log) : m_log(log), m_len(0) { m_buf[0] = '\0'; }

    // There is no flush on destruction, so the caller must end with Flush or the remaining text is
    // lost.
    void Put(const char* text, int count)
    {
        int i = 0;
        while (i < count)
        {
            int n = (MbIsLeadByte((unsigned char)text[i]) && i + 1 < count) ? 2 : 1;
            // One byte stays free for the NUL. With 1,022 bytes held, a double-byte character
            // would need 1,024, so the piece goes out first and the character opens the next.
            if (m_len + n > LOG_PIECE_SIZE - 1)
                Flush();
            memcpy(m_buf + m_len, text + i, n);
            m_len += n;
            i += n;
        }
    }

    void Put(const char* text) { Put(text, (int)strlen(text)); }

    void Flush()
    {
        if (m_len == 0)
            return;
        m_buf[m_len] = '\0';
        m_log->WriteLine(m_buf);
        m_len = 0;
    }

private:
    CLog* m_log;
    char m_buf[LOG_PIECE_SIZE];
    int m_len;
};

} // namespace

// With four-digit ids the prefix is 35 characters, the width of CONTINUATION, so later lines align
// under the first; longer ids push the first line right.
int FormatLogPrefix(char* buffer, size_t size, const SYSTEMTIME& t, DWORD processId, DWORD threadId)
{
    if (!buffer || size == 0)
        return 0;
    int n = snprintf(buffer, size, "[%04d-%02d-%02d %02d:%02d:%02d:%03d %04lu:%04lu]", t.wYear,
                     t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                     (unsigned long)processId, (unsigned long)threadId);
    if (n < 0)
        n = 0;
    // snprintf reports the length it wanted, not what fitted; the result is reduced to the
    // characters stored.
    if ((size_t)n >= size)
        n = (int)size - 1;
    return n;
}

// A logger whose file is already open keeps it, because Write looks the path up only while it has
// no stream.
void SetDefaultLogPath(const char* path)
{
    LockDefaultPath();
    if (path && strlen(path) < sizeof(s_defaultPath))
        strcpy(s_defaultPath, path);
    else
        s_defaultPath[0] = '\0'; // NULL, empty or too long for a path: no default
    UnlockDefaultPath();
}

BOOL GetDefaultLogPath(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return FALSE;
    LockDefaultPath();
    BOOL ok = s_defaultPath[0] != '\0' && strlen(s_defaultPath) < size;
    if (ok)
        strcpy(buffer, s_defaultPath);
    else
        buffer[0] = '\0';
    UnlockDefaultPath();
    return ok;
}

// ---------------------------------------------------------------------------------------
// CLog

CLog::CLog(const char* path)
    : m_szPath{}, m_pFile(NULL), m_bDefaultPath(true), m_bGlobal(false), m_lockState(2), m_cs{}
{
    if (path && path[0] && strlen(path) < sizeof(m_szPath))
    {
        strcpy(m_szPath, path);
        m_bDefaultPath = false;
    }
    InitializeCriticalSection(&m_cs);
}

CLog::~CLog()
{
    if (m_bGlobal)
    {
        // The program-wide logger outlives every other object: callers may still log from
        // their own destructors at exit. Its stream is flushed after every piece and the C
        // runtime closes it when the process ends.
        return;
    }
    if (m_pFile)
    {
        fclose(m_pFile);
        m_pFile = NULL;
    }
    DeleteCriticalSection(&m_cs);
}

// m_lockState is 0 before the critical section exists, 1 while one thread creates it and 2 once it
// is usable. This lets a constant-initialised logger be locked before any constructor has run. The
// lock is re-entrant on one thread, which LogHex, LogV and Write rely on when they nest.
void CLog::Lock()
{
    if (m_lockState != 2)
    {
        if (InterlockedCompareExchange(&m_lockState, 1, 0) == 0)
        {
            InitializeCriticalSection(&m_cs);
            InterlockedExchange(&m_lockState, 2);
        }
        else
        {
            // Another thread won the exchange; entering before it has finished would use an
            // uninitialised critical section.
            while (m_lockState != 2)
                Sleep(0);
        }
    }
    EnterCriticalSection(&m_cs);
}

void CLog::Unlock()
{
    LeaveCriticalSection(&m_cs);
}

int CLog::Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
    return 1;
}

int CLog::LogV(const char* format, va_list args)
{
    char indentation[LOG_MAX_INDENT + 1];
    BuildIndentation(indentation);

    // Formatting happens before Lock, so other threads wait only for the writing.
    char text[LOG_TEXT_SIZE];
    FormatCut(text, sizeof(text), format, args);

    // Held across prefix and lines, so messages of two threads on this logger do not mix.
    Lock();
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        char prefix[256];
        FormatLogPrefix(prefix, sizeof(prefix), now, GetCurrentProcessId(), GetCurrentThreadId());
        WriteLine(prefix);
        WriteMessageLines(text, indentation);
    }
    Unlock();
    // The result is 1 even when nothing could be written; only Write reports that.
    return 1;
}

// "a\nb" gives one piece with the indentation, "a", a newline and 35 blanks, then a second with
// the indentation, "b" and a newline. The blanks close the earlier piece because they stand where
// the next line has no prefix.
void CLog::WriteMessageLines(const char* text, const char* indentation)
{
    PieceWriter pieces(this);
    const char* line = text;
    for (;;)
    {
        const char* end = line;
        // Steps by whole characters, so a trail byte is never examined as a newline.
        while (*end && *end != '\n')
            end = MbNext(end);
        pieces.Put(indentation);
        pieces.Put(line, (int)(end - line));
        pieces.Put("\n", 1);
        if (*end == '\n')
        {
            pieces.Put(CONTINUATION, LOG_CONTINUATION_BLANKS);
            pieces.Flush();
            line = end + 1;
        }
        else
        {
            pieces.Flush();
            break;
        }
    }
}

int CLog::LogHex(const char* title, const void* data, int length)
{
    char indentation[LOG_MAX_INDENT + 1];
    BuildIndentation(indentation);

    Lock();
    Log("%s(%d):", title ? title : "", length);
    const unsigned char* bytes = (const unsigned char*)data;
    if (bytes)
    {
        int done = 0;
        // 20 bytes give lines of 8, 8 and 4; for 16 the last call gets 0 bytes and WriteHexLine
        // writes nothing.
        while (length - done >= 8)
        {
            WriteHexLine(bytes + done, 8, indentation);
            done += 8;
        }
        WriteHexLine(bytes + done, length - done, indentation);
    }
    Unlock();
    return 1;
}

void CLog::WriteHexLine(const unsigned char* data, int count, const char* indentation)
{
    if (count <= 0 || !data)
        return;
    if (count > 8)
        count = 8;
    // Columns 0 to 22 hold the digit pairs, 23 to 25 stay blank and 26 to 33 hold the characters.
    // Byte 0x41 at index 2 puts "41" in columns 6 and 7 and "A" in column 28; a short line keeps
    // its blanks, so the characters still align.
    char field[35];
    memset(field, ' ', 34);
    field[34] = '\0';
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i)
    {
        unsigned char b = data[i];
        field[3 * i] = digits[b >> 4];
        field[3 * i + 1] = digits[b & 15];
        field[26 + i] = (b >= 0x20 && b < 0x7F) ? (char)b : '.';
    }
    PieceWriter pieces(this);
    pieces.Put(CONTINUATION, LOG_CONTINUATION_BLANKS);
    pieces.Put(indentation ? indentation : "");
    pieces.Put(field, 34);
    pieces.Put("\n", 1);
    pieces.Flush();
}

int CLog::WriteLine(const char* text)
{
    return Write(text);
}

int CLog::Write(const char* text)
{
    if (!text)
        return 0;
    int result = 1;
    Lock();
    if (!m_pFile)
    {
        // A logger on the default path looks it up again until a file opens.
        if (m_bDefaultPath)
            GetDefaultLogPath(m_szPath, sizeof(m_szPath));
        // A failed open is tried again on the next call; the text of this call is dropped and 0
        // returned. "a+" appends, so earlier content is kept.
        if (m_szPath[0])
            m_pFile = fopen(m_szPath, "a+");
    }
    if (m_pFile)
    {
        fputs(text, m_pFile);
        // Flushed every time, so the text has left the process's own buffer if it ends abruptly.
        fflush(m_pFile);
    }
    else
    {
        result = 0;
    }
    Unlock();
    return result;
}

// ---------------------------------------------------------------------------------------
// CLogScope

CLogScope::CLogScope(const char* format, ...) : CLog(NULL)
{
    char text[LOG_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    FormatCut(text, sizeof(text), format, args);
    va_end(args);
    // Passed through "%s" because the text is already formatted; a "%" in it would otherwise be
    // read as a conversion.
    Log("%s", text);
    Log("{");
    // Raised after the "{" and lowered before the "}", so both braces stand at the outer
    // indentation.
    g_nLogIndent += 4;
    // Taken last, so the time reported at the end leaves out writing the opening lines.
    m_dwStartTick = HMGetTickCount();
}

CLogScope::~CLogScope()
{
    g_nLogIndent -= 4;
    Log("} // %u", (unsigned)(HMGetTickCount() - m_dwStartTick));
}

// ---------------------------------------------------------------------------------------
// CMemLog

CMemLog::CMemLog(const char* path) : CLog(path)
{
    InitializeCriticalSection(&m_csList);
}

CMemLog::~CMemLog()
{
    Clear();
    DeleteCriticalSection(&m_csList);
}

// Keeps the piece in the list instead of writing it to the file; NULL is stored as an empty piece.
int CMemLog::WriteLine(const char* text)
{
    EnterCriticalSection(&m_csList);
    m_pieces.push_back(text ? text : "");
    LeaveCriticalSection(&m_csList);
    return 1;
}

void CMemLog::Clear()
{
    EnterCriticalSection(&m_csList);
    m_pieces.clear();
    // clear alone keeps the vector's capacity; this asks for the memory back.
    m_pieces.shrink_to_fit();
    LeaveCriticalSection(&m_csList);
}

int CMemLog::Logf(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    FormatCut(text, sizeof(text), format, args);
    va_end(args);

    // Logger lock first, list lock second, as on the WriteLine path.
    Lock();
    Log("%s", text);
    EnterCriticalSection(&m_csList);
    // Naming CLog::Write sends the stored pieces to the file rather than back into the list. They
    // stay stored, so a later Logf writes them again unless Clear comes first.
    for (size_t i = 0; i < m_pieces.size(); ++i)
        CLog::Write(m_pieces[i].c_str());
    LeaveCriticalSection(&m_csList);
    Unlock();
    return 1;
}

