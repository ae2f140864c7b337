/*
 * Notes the log file's path and length when built, then rereads the file on each query and looks
 * only at what lies past that mark. The path comes from the open logger, else the default path,
 * else a temp file that is made the default.
 */
#include "LogCapture.h"
#include "LogTestAccess.h"
#include "TestFiles.h"

#include "core/text/Log.h"

#include <windows.h>

#include <stdio.h>


LogCapture::LogCapture()
{
    char path[MAX_PATH] = "";
    if (LogTestAccess::IsOpen(g_Log))
    {
        m_path = LogTestAccess::Path(g_Log);
    }
    else if (GetDefaultLogPath(path, sizeof(path)))
    {
        m_path = path;
    }
    else
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        snprintf(path, sizeof(path), "%spexa_test_%lu.log", temp, GetCurrentProcessId());
        // Removes a file left by an earlier process with the same id.
        DeleteFileA(path);
        SetDefaultLogPath(path);
        m_path = path;
    }
    m_start = ReadFileText(m_path).size();
}

std::vector<std::string> LogCapture::Lines() const
{
    std::string data = ReadFileText(m_path);
    std::vector<std::string> lines;
    // A file cut to the mark or shorter also gives no lines.
    if (data.size() <= m_start)
        return lines;
    size_t pos = m_start;
    while (pos < data.size())
    {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are kept, and so is a last line without a newline.
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

bool LogCapture::Contains(const std::string& text) const
{
    for (const std::string& line : Lines())
    {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}
