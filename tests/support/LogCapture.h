// Reads what the program's logger (g_Log) writes while a test runs.
//
// The first capture of a test program points the default log path at a temp file when the
// program has not set one, so g_Log opens it at its next line. Lines() returns the file lines
// written since the capture was made (prefixes included; continuation lines as they are).
//
//   LogCapture log;
//   ... code that should log and drop a bad message ...
//   EXPECT_TRUE(log.Contains("【CMahJongObj::CreateTile】"));
#pragma once

#include <string>
#include <vector>

class LogCapture
{
public:
    LogCapture();

    std::vector<std::string> Lines() const;
    bool Contains(const std::string& text) const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    size_t m_start;
};
