// What the tests read of a logger: the path it opened and whether its file is open, and the
// pieces a memory logger keeps.
#pragma once

#include "core/text/Log.h"

#include <string>

struct LogTestAccess
{
    static const char* Path(const CLog& log) { return log.m_szPath; }
    static bool IsOpen(const CLog& log) { return log.m_pFile != NULL; }
    static int Count(CMemLog& log)
    {
        EnterCriticalSection(&log.m_csList);
        int n = (int)log.m_pieces.size();
        LeaveCriticalSection(&log.m_csList);
        return n;
    }
    static std::string At(CMemLog& log, int index)
    {
        std::string piece;
        EnterCriticalSection(&log.m_csList);
        if (index >= 0 && index < (int)log.m_pieces.size())
            piece = log.m_pieces[index];
        LeaveCriticalSection(&log.m_csList);
        return piece;
    }
};
