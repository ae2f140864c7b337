// The content check's report and the readers shared by the producers' checks.
#include "ContentCheck.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

CContentReport::CContentReport(const std::string& folder)
    : m_folder(folder), m_present(0), m_missing(0)
{
}

std::string CContentReport::Path(const std::string& relative) const
{
    return m_folder + "\\" + relative;
}

// Hands the condition back so that a caller can stop at a failed item; the format arguments are
// read only on failure.
bool CContentReport::Require(bool ok, const char* format, ...)
{
    if (ok)
    {
        ++m_present;
        return true;
    }
    ++m_missing;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printf("MISSING [%s] %s\n", m_producer.c_str(), text);
    return false;
}

void CContentReport::BeginProducer(const char* name)
{
    // Stays in force until the next call, so it must come before the checks whose failures it
    // labels.
    m_producer = name;
}
