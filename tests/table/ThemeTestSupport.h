// Helpers of the theme tests: a private working folder holding a copy of the generated theme,
// the recording frame with its settings, a message-box recorder and exact log-line checks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/RecordingFrame.h"
#include "support/TestFiles.h"

// The folder of the test program, where the build writes the generated theme.
std::string ProgramFolder();

// A temporary working folder with copies of the named entries (files or folders) of the
// program's folder; it is the current directory and the theme's base folder while the
// object lives.
class ThemeWorkDir
{
public:
    explicit ThemeWorkDir(const std::vector<std::string>& entries = DefaultEntries());
    ~ThemeWorkDir();
    static std::vector<std::string> DefaultEntries();

    const std::string& Path() const { return m_path; }
    std::string Path(const std::string& relative) const { return m_path + "\\" + relative; }
    // Moves a file away (and back); FALSE when it is missing.
    bool Hide(const std::string& relative);
    bool Unhide(const std::string& relative);
    bool Write(const std::string& relative, const std::string& bytes);
    std::string Read(const std::string& relative) const;

private:
    std::string m_path;
    std::string m_previous;
};

// Records every message box (text) and answers IDOK.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    std::vector<std::string> texts;
};

// The recording frame installed as the frame services, with settings SkinBack/SkinTile 0.
struct ThemeFrame
{
    ThemeFrame();
    CRecordingFrame frame;
    FrameServicesScope scope;
};

// TRUE when a log line written since the capture ends with exactly text after its prefix.
bool HasLogLine(const LogCapture& log, const std::string& text);
