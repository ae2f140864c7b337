// The file version of a module (program, library or control file) from its version resource,
// compared with versions written as text ("2.2.0.0", or "2,2" with commas).
#pragma once

#include <windows.h>

class CHMModuleVersion
{
public:
    CHMModuleVersion();
    ~CHMModuleVersion();

    // path NULL or empty: the module that holds this code. 0 when the file has no version
    // resource or no fixed file information (the fields stay cleared).
    BOOL Load(const char* path);
    // Loads fileName from the platform's shared folder (platformKey NULL or empty: "Share").
    BOOL LoadShared(const char* fileName, const char* platformKey);
    // A string of the version block; language or code page 0xFFFF: the first translation.
    const char* QueryString(const char* name, WORD language, WORD codePage) const;
    BOOL IsAtLeast(const char* versionText) const;
    BOOL IsEqual(const char* versionText) const;

    const WORD* GetVersion() const { return m_version; }
    const char* GetVersionText() const { return m_szText; }
    const char* GetPath() const { return m_szPath; }

private:
    CHMModuleVersion(const CHMModuleVersion&) = delete;
    CHMModuleVersion& operator=(const CHMModuleVersion&) = delete;
    void Clear();

    char m_szPath[MAX_PATH];
    BYTE* m_pBlock;
    WORD m_version[4];
    char m_szText[64];
};

// Up to four decimal numbers separated by "." (or by "," when the text has no "."); at most
// 63 characters are looked at; missing numbers are 0.
void ParseVersionText(const char* text, WORD version[4]);
// HKEY_CURRENT_USER "Software\Hollowmere\Game\<platformKey>" value "path" into a buffer of
// MAX_PATH bytes.
BOOL GetSharedFolder(const char* platformKey, char* buffer);
HMODULE GetThisModuleHandle();
