#include "core/data/HMModuleVersion.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{

const char kDefaultPlatformKey[] = "Share";
int s_moduleAnchor;

} // namespace

// Finds the memory allocation that holds a static variable of this code; for a loaded image its
// base address is the module handle. Inside a DLL this gives the DLL, where GetModuleHandle(NULL)
// would give the program.
HMODULE GetThisModuleHandle()
{
    MEMORY_BASIC_INFORMATION mbi;
    if (!VirtualQuery(&s_moduleAnchor, &mbi, sizeof(mbi)))
        return NULL;
    return (HMODULE)mbi.AllocationBase;
}

void ParseVersionText(const char* text, WORD version[4])
{
    version[0] = version[1] = version[2] = version[3] = 0;
    if (!text)
        return;
    char work[64];
    lstrcpynA(work, text, sizeof(work));
    // "2,2" has no dot, so the comma splits it and the result is 2, 2, 0, 0.
    char sep = strchr(work, '.') ? '.' : ',';
    char* p = work;
    for (int i = 0; i < 4 && p; ++i)
    {
        version[i] = (WORD)atoi(p);
        p = strchr(p, sep);
        if (p)
            ++p;
    }
}

BOOL GetSharedFolder(const char* platformKey, char* buffer)
{
    if (!buffer)
        return FALSE;
    if (!platformKey || !*platformKey)
        platformKey = kDefaultPlatformKey;
    char key[MAX_PATH];
    if (_snprintf(key, sizeof(key), "Software\\Hollowmere\\Game\\%s", platformKey) < 0)
        return FALSE;
    key[sizeof(key) - 1] = 0;
    HKEY h;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return FALSE;
    char value[MAX_PATH + 1];
    // One byte less than the buffer is offered, so the terminator written below fits even after a
    // value of full length.
    DWORD type = 0, size = MAX_PATH;
    LONG r = RegQueryValueExA(h, "path", NULL, &type, (BYTE*)value, &size);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return FALSE;
    value[size < MAX_PATH ? size : MAX_PATH] = 0; // stored without a NUL, or at full length
    if (!value[0] || strlen(value) >= MAX_PATH)
        return FALSE;
    strcpy(buffer, value);
    return TRUE;
}

CHMModuleVersion::CHMModuleVersion() : m_pBlock(NULL)
{
    // Clear frees m_pBlock, so the initializer has to set it to NULL first.
    Clear();
}

CHMModuleVersion::~CHMModuleVersion()
{
    free(m_pBlock);
}

void CHMModuleVersion::Clear()
{
    free(m_pBlock);
    m_pBlock = NULL;
    m_szPath[0] = 0;
    m_version[0] = m_version[1] = m_version[2] = m_version[3] = 0;
    m_szText[0] = 0;
}

BOOL CHMModuleVersion::Load(const char* path)
{
    Clear();
    char file[MAX_PATH];
    if (!path || !*path)
    {
        DWORD n = GetModuleFileNameA(GetThisModuleHandle(), file, MAX_PATH);
        // A result equal to the buffer size means the path was cut off.
        if (n == 0 || n >= MAX_PATH)
            return FALSE;
    }
    else
    {
        if (strlen(path) >= MAX_PATH)
            return FALSE;
        strcpy(file, path);
    }
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(file, &handle);
    if (size == 0)
        return FALSE;
    BYTE* block = (BYTE*)malloc(size);
    if (!block)
        return FALSE;
    VS_FIXEDFILEINFO* info = NULL;
    UINT infoSize = 0;
    if (!GetFileVersionInfoA(file, 0, size, block) ||
        !VerQueryValueA(block, "\\", (void**)&info, &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
    {
        free(block);
        return FALSE;
    }
    // Each DWORD packs two numbers, high word first: 0x00020001 gives 2 and 1.
    m_version[0] = HIWORD(info->dwFileVersionMS);
    m_version[1] = LOWORD(info->dwFileVersionMS);
    m_version[2] = HIWORD(info->dwFileVersionLS);
    m_version[3] = LOWORD(info->dwFileVersionLS);
    sprintf(m_szText, "%d.%d.%d.%d", m_version[0], m_version[1], m_version[2], m_version[3]);
    strcpy(m_szPath, file);
    // The object now owns the block. Members are set only after the checks have passed, so a
    // failed load leaves them cleared.
    m_pBlock = block;
    return TRUE;
}

BOOL CHMModuleVersion::LoadShared(const char* fileName, const char* platformKey)
{
    if (!fileName || !*fileName)
        return FALSE;
    char folder[MAX_PATH];
    if (!GetSharedFolder(platformKey, folder))
        return FALSE;
    char path[MAX_PATH];
    // The 1 is for the backslash; a total of 259 characters still leaves room for the terminator.
    if (strlen(folder) + 1 + strlen(fileName) >= MAX_PATH)
        return FALSE;
    sprintf(path, "%s\\%s", folder, fileName);
    return Load(path);
}

const char* CHMModuleVersion::QueryString(const char* name, WORD language, WORD codePage) const
{
    // The name limit keeps the query within its buffer: 25 characters of prefix plus 128 make 153.
    if (!m_pBlock || !name || strlen(name) > 128)
        return NULL;
    // Either value being 0xFFFF replaces both, since a language and its code page form a pair in
    // the translation table.
    if (language == 0xFFFF || codePage == 0xFFFF)
    {
        WORD* translation = NULL;
        UINT size = 0;
        if (!VerQueryValueA(m_pBlock, "\\VarFileInfo\\Translation", (void**)&translation, &size) ||
            !translation || size < 4)
            return NULL;
        language = translation[0];
        codePage = translation[1];
    }
    char query[200];
    sprintf(query, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, name);
    char* value = NULL;
    UINT size = 0;
    if (!VerQueryValueA(m_pBlock, query, (void**)&value, &size) || !value)
        return NULL;
    // The string lies inside m_pBlock, so it is valid only until the next Load or the destructor.
    return value;
}

BOOL CHMModuleVersion::IsAtLeast(const char* versionText) const
{
    WORD other[4];
    ParseVersionText(versionText, other);
    // The first differing number decides. Numbers are compared, not text, so 2.10 is above 2.9.
    for (int i = 0; i < 4; ++i)
    {
        if (m_version[i] != other[i])
            return m_version[i] > other[i];
    }
    return TRUE;
}

BOOL CHMModuleVersion::IsEqual(const char* versionText) const
{
    WORD other[4];
    ParseVersionText(versionText, other);
    return memcmp(m_version, other, sizeof(other)) == 0;
}
