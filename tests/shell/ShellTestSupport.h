// Running the real program in a child process for the start-up tests: a copy of the
// program's folder (or the build's own), the test seams in its environment, and what it
// left behind (log, boxes).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The program the tests start: the test build of PEXA.exe, which has the test seams (the
// shipped PEXA.exe has none).
extern const char kTestProgram[];

std::string BinFolder();
std::string MakeTempFolder(const char* tag);
void RemoveFolder(const std::string& folder);

// Copies the program, its DLLs, ini and skin files and the listed sub-folders into a new
// folder; returns the folder.
std::string CopyProgramFolder(const char* tag, const std::vector<std::string>& folders);
// Copies a folder with everything below it.
void CopyFolderTree(const std::string& from, const std::string& to);

struct ChildRun
{
    DWORD exitCode = 0;
    bool exited = false;
    std::string log;
    std::string boxes;
};

struct ChildOptions
{
    std::string folder;            // program folder (default: the build's)
    std::vector<std::string> args; // launch arguments
    std::string actions;           // PEXA_TEST_ACTIONS
    std::string program;           // the program file (default: kTestProgram)
    std::string profile;           // PEXA_TEST_PROFILE (default: this test program's own)
    int boxAnswer = IDOK;
    // Only keeps a broken test from hanging: a loaded machine's emulated program can take
    // most of a minute to show its table, so a guard near the program's pace is a guess.
    DWORD guardMs = 240000;
};

ChildRun RunProgram(const ChildOptions& options);

// The registry key of the settings the programs RunProgram starts keep (the test seams'
// profile): one of this test program's own, not the player's, so that a felt picked by hand
// with the run command (which uses the same Wine prefix) or by another test program never
// reaches them. It starts on the first felt and tiles and goes when the test program ends.
std::string ChildSettingsKey();

// A settings profile of a test's own, as the program keeps it under the test seams'
// PEXA_TEST_PROFILE: (re)made on the first felt and tiles, its settings key returned; and
// removed with everything under it.
std::string SeedTestProfile(const std::string& profile);
void RemoveTestProfile(const std::string& profile);

// The platform's stand-in controls (chat, avatar, advertising) registered for this user, as
// the run command does: without the avatar control the table's set-up ends the program. A
// program that sets up a table registers them itself, whichever programs ran before it.
void RegisterStandInControls();

// The table's frame of the program under test (a visible top-level window of another process),
// waited for up to ms; NULL when none showed.
HWND FindTableFrame(DWORD ms);

// Launch arguments for a server on 127.0.0.1:port.
std::vector<std::string> LaunchArgs(unsigned short port, const char* seat = "1",
                                    const char* noStartSound = NULL);
// The login answer with n user records.
std::string LoginReply(int users);
// Patches the file version of a module's version resource in place (least significant word
// of the file version set to value); false when no version block is found.
bool PatchFileVersion(const std::string& path, DWORD leastSignificant);
// Writes or removes (value NULL) a key of section "Setting" in the data folder's PEXA.ini.
void SetDataIniValue(const char* key, const char* value);
