// The application's profile: HKCU\Software\<key>\<profile>\<section> once SetRegistryKey was
// called, else the ini file m_pszProfileName.
#include "afxwin.h"
#include <cstdlib>
#include <cstring>
#include <vector>

// A non-NULL m_pszRegistryKey is what switches the profile methods from the ini file to the
// registry. The profile name must change with it: AfxWinInit set it to an ini path, while the
// registry needs a plain key name. It is a copy because the destructor frees it separately from
// the application name.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    free(const_cast<char*>(m_pszRegistryKey));
    m_pszRegistryKey = _strdup(lpszRegistryKey != NULL ? lpszRegistryKey : "");
    free(const_cast<char*>(m_pszProfileName));
    m_pszProfileName = _strdup(AfxGetAppName());
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    char key[256] = "";
    HINSTANCE hRes = AfxGetResourceHandle();
    // The resource module is tried first, then the program itself. LoadString returns 0 when the
    // string is missing.
    if (hRes == NULL || ::LoadString(hRes, nIDRegistryKey, key, sizeof(key)) <= 0)
        ::LoadString(::GetModuleHandle(NULL), nIDRegistryKey, key, sizeof(key));
    SetRegistryKey(key);
}

// Opens or creates the two levels below HKCU\software. A failure at any level leaves hAppKey NULL,
// which is the result. The caller must close the returned key.
HKEY CWinApp::GetAppRegistryKey()
{
    if (m_pszRegistryKey == nullptr || m_pszProfileName == nullptr)
        return NULL;
    HKEY hSoftKey = NULL;
    HKEY hCompanyKey = NULL;
    HKEY hAppKey = NULL;
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, "software", 0, KEY_WRITE | KEY_READ, &hSoftKey) ==
        ERROR_SUCCESS)
    {
        DWORD dw;
        if (::RegCreateKeyEx(hSoftKey, m_pszRegistryKey, 0, NULL, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE | KEY_READ, NULL, &hCompanyKey, &dw) == ERROR_SUCCESS)
        {
            ::RegCreateKeyEx(hCompanyKey, m_pszProfileName, 0, NULL, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE | KEY_READ, NULL, &hAppKey, &dw);
        }
    }
    // The parent keys can be closed here because an open subkey does not depend on them.
    if (hSoftKey != NULL)
        ::RegCloseKey(hSoftKey);
    if (hCompanyKey != NULL)
        ::RegCloseKey(hCompanyKey);
    return hAppKey;
}

// Creates the section if it does not exist, so even reading an entry can leave a new empty section
// behind. Returns NULL on failure; otherwise the caller closes the key.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    if (lpszSection == NULL)
        return NULL;
    HKEY hAppKey = GetAppRegistryKey();
    if (hAppKey == NULL)
        return NULL;
    HKEY hSectionKey = NULL;
    DWORD dw;
    ::RegCreateKeyEx(hAppKey, lpszSection, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                     NULL, &hSectionKey, &dw);
    ::RegCloseKey(hAppKey);
    return hSectionKey;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (lpszSection == NULL || lpszEntry == NULL)
        return static_cast<UINT>(nDefault);
    if (m_pszRegistryKey != nullptr)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return static_cast<UINT>(nDefault);
        DWORD dwValue = 0;
        DWORD dwType = 0;
        // On input this is the room in dwValue, on output the size of the data.
        DWORD dwCount = sizeof(DWORD);
        LONG lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType,
                                         reinterpret_cast<LPBYTE>(&dwValue), &dwCount);
        ::RegCloseKey(hSecKey);
        // An entry of another type counts as absent: the string "5" gives nDefault, not 5. A
        // stored -1 comes back as 0xFFFFFFFF, which the caller can cast to int again.
        if (lResult == ERROR_SUCCESS && dwType == REG_DWORD && dwCount == sizeof(DWORD))
            return static_cast<UINT>(dwValue);
        return static_cast<UINT>(nDefault);
    }
    return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    CString result;
    if (lpszDefault != NULL)
        result = lpszDefault;
    // This check must precede the ini call, where a NULL section or entry would ask for a list of
    // names instead of a value.
    if (lpszSection == NULL || lpszEntry == NULL)
        return result;
    if (m_pszRegistryKey != nullptr)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return result;
        DWORD dwType = 0;
        DWORD dwCount = 0;
        // With no buffer this call reports just the type and size; the second call fetches the
        // data. REG_EXPAND_SZ text is returned with its variables unexpanded.
        LONG lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType, NULL, &dwCount);
        if (lResult == ERROR_SUCCESS && (dwType == REG_SZ || dwType == REG_EXPAND_SZ))
        {
            // One byte more than the data, for a terminator. The value abc stored without its NUL
            // has dwCount 3, so buf has 4 bytes and buf[3] ends the string.
            std::vector<char> buf(dwCount + 1, 0);
            DWORD dwGot = dwCount;
            // If the value grew since the first call, this one fails with ERROR_MORE_DATA and the
            // result stays the default.
            lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType,
                                        reinterpret_cast<LPBYTE>(buf.data()), &dwGot);
            if (lResult == ERROR_SUCCESS)
            {
                buf[dwGot < buf.size() ? dwGot : buf.size() - 1] = 0; // the value may lack its NUL
                result = buf.data();
            }
        }
        ::RegCloseKey(hSecKey);
        return result;
    }
    if (lpszDefault == NULL)
        lpszDefault = "";
    std::vector<char> buf(4096);
    for (;;)
    {
        DWORD n = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, buf.data(),
                                            static_cast<DWORD>(buf.size()), m_pszProfileName);
        // A truncated read returns the buffer size minus one. With 4096 bytes, n = 4095 means the
        // text may be cut, so the buffer grows to 16384 and the read is repeated. Growth stops at
        // 1 MB (1u << 20), and longer text is cut there.
        if (n + 1 < buf.size() || buf.size() >= (1u << 20))
            break;
        buf.resize(buf.size() * 4);
    }
    result = buf.data();
    return result;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    if (lpszSection == NULL || lpszEntry == NULL)
        return FALSE;
    if (m_pszRegistryKey != nullptr)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return FALSE;
        DWORD dwValue = static_cast<DWORD>(nValue);
        LONG lResult = ::RegSetValueEx(hSecKey, lpszEntry, 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
        ::RegCloseKey(hSecKey);
        return lResult == ERROR_SUCCESS;
    }
    // The longest value, -2147483648, takes 11 characters and a NUL.
    char text[16];
    wsprintf(text, "%d", nValue);
    return ::WritePrivateProfileString(lpszSection, lpszEntry, text, m_pszProfileName);
}

// A NULL entry deletes the whole section, and a NULL value deletes the one entry. Deleting
// something that is not in the registry returns FALSE.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (lpszSection == NULL)
        return FALSE;
    if (m_pszRegistryKey != nullptr)
    {
        LONG lResult;
        if (lpszEntry == NULL)
        {
            // No entry: the whole section goes.
            HKEY hAppKey = GetAppRegistryKey();
            if (hAppKey == NULL)
                return FALSE;
            // Deleted through the parent key, since GetSectionKey would first create a missing
            // section. RegDeleteKey refuses a key that still has subkeys.
            lResult = ::RegDeleteKey(hAppKey, lpszSection);
            ::RegCloseKey(hAppKey);
        }
        else if (lpszValue == NULL)
        {
            HKEY hSecKey = GetSectionKey(lpszSection);
            if (hSecKey == NULL)
                return FALSE;
            lResult = ::RegDeleteValue(hSecKey, lpszEntry);
            ::RegCloseKey(hSecKey);
        }
        else
        {
            HKEY hSecKey = GetSectionKey(lpszSection);
            if (hSecKey == NULL)
                return FALSE;
            // The size of a REG_SZ value includes its NUL: abc is written as 4 bytes.
            lResult = ::RegSetValueEx(hSecKey, lpszEntry, 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(lpszValue),
                                      static_cast<DWORD>(std::strlen(lpszValue) + 1));
            ::RegCloseKey(hSecKey);
        }
        return lResult == ERROR_SUCCESS;
    }
    // The ini function gives a NULL entry and a NULL value the same meanings as above, so they
    // pass straight through.
    return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

// The outputs are cleared before anything else can fail, so after FALSE the caller has nothing to
// delete. That holds only if both pointers are given.
BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    if (ppData == nullptr || pBytes == nullptr)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    if (lpszSection == NULL || lpszEntry == NULL)
        return FALSE;
    if (m_pszRegistryKey != nullptr)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return FALSE;
        DWORD dwType = 0;
        DWORD dwCount = 0;
        LONG lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType, NULL, &dwCount);
        if (lResult == ERROR_SUCCESS && dwType == REG_BINARY)
        {
            // At least one byte is allocated, so an empty registry value still gives a non-NULL
            // pointer. The method then returns TRUE with *pBytes 0, and the caller must delete[]
            // the array all the same.
            LPBYTE p = new BYTE[dwCount > 0 ? dwCount : 1];
            DWORD dwGot = dwCount;
            lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType, p, &dwGot);
            if (lResult == ERROR_SUCCESS && dwGot <= dwCount)
            {
                *ppData = p;
                *pBytes = dwGot;
            }
            else
            {
                delete[] p;
            }
        }
        ::RegCloseKey(hSecKey);
        return *ppData != nullptr;
    }
    // In an ini file each byte is two letters 'A'-'P', low nibble first.
    CString text = GetProfileString(lpszSection, lpszEntry, NULL);
    int nLen = text.GetLength();
    // A missing entry reads as empty text, so in an ini file it cannot be told from an empty
    // value; both return FALSE. An odd length cannot be whole bytes.
    if (nLen == 0 || nLen % 2 != 0)
        return FALSE;
    const char* s = text;
    UINT n = static_cast<UINT>(nLen / 2);
    LPBYTE p = new BYTE[n];
    for (UINT i = 0; i < n; ++i)
    {
        // The pair BP gives lo = 1 and hi = 15, so the byte is (15 << 4) | 1 = 0xF1. One letter
        // outside A to P rejects the whole value.
        int lo = s[2 * i] - 'A';
        int hi = s[2 * i + 1] - 'A';
        if (lo < 0 || lo > 15 || hi < 0 || hi > 15)
        {
            delete[] p;
            return FALSE;
        }
        p[i] = static_cast<BYTE>((hi << 4) | lo);
    }
    *ppData = p;
    *pBytes = n;
    return TRUE;
}

// pData may be NULL only when nBytes is 0. The ini text written here is the form GetProfileBinary
// decodes, so the two must change together.
BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    if (lpszSection == NULL || lpszEntry == NULL || (pData == nullptr && nBytes != 0))
        return FALSE;
    if (m_pszRegistryKey != nullptr)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return FALSE;
        LONG lResult = ::RegSetValueEx(hSecKey, lpszEntry, 0, REG_BINARY, pData, nBytes);
        ::RegCloseKey(hSecKey);
        return lResult == ERROR_SUCCESS;
    }
    // Two letters a byte and a NUL, which the zero fill supplies: 3 bytes need 7 characters.
    std::vector<char> text(static_cast<size_t>(nBytes) * 2 + 1, 0);
    for (UINT i = 0; i < nBytes; ++i)
    {
        // 0xF1 becomes B for the low nibble 1, then P for the high nibble 15.
        text[2 * i] = static_cast<char>((pData[i] & 0x0F) + 'A');
        text[2 * i + 1] = static_cast<char>(((pData[i] >> 4) & 0x0F) + 'A');
    }
    return ::WritePrivateProfileString(lpszSection, lpszEntry, text.data(), m_pszProfileName);
}
