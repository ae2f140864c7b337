#include "afxwin.h"

#include "ODResMgr.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ODCtrl.h"
#include "core/image/DibHelpers.h"
#include "core/image/ImageDecode.h"
#include "parts/ODImage.h"

CODResMgr g_ODResMgr;

namespace
{
void TrimBlanks(char* text)
{
    char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (p != text)
        memmove(text, p, strlen(p) + 1);
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
        text[--n] = 0;
}

const char* LastSeparator(const char* path)
{
    const char* last = NULL;
    for (const char* p = path; *p; ++p)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
            last = p;
    }
    return last;
}
} // namespace

CODResMgr::CODResMgr() : m_nMode(1), m_hModule(NULL)
{
}

CODResMgr::~CODResMgr()
{
    Free();
    m_package.Close();
}

void CODResMgr::ResolveResFile(const char* configPath, const char* value, char* out, int size)
{
    if (size <= 0)
        return;
    out[0] = 0;
    const char* sep = LastSeparator(value);
    const char* name = sep ? sep + 1 : value;
    const char* cfgSep = configPath ? LastSeparator(configPath) : NULL;
    int folderLen = cfgSep ? static_cast<int>(cfgSep - configPath) + 1 : 0;
    if (folderLen + static_cast<int>(strlen(name)) + 1 > size)
        return;
    memcpy(out, configPath, folderLen);
    strcpy(out + folderLen, name);
}

BOOL CODResMgr::Init(const char* path, int mode)
{
    if (path == NULL)
        return FALSE;
    Free();
    m_nMode = mode;
    if (mode)
    {
        if (!m_ini.LoadFile(path))
        {
            AfxMessageBox("无法找到配置文件，初始化自绘控件类库失败！", MB_ICONSTOP);
        }
        char value[256];
        m_ini.GetString("Resource", "ResFile", "ODCtrlRes.dll", value, sizeof(value));
        char module[MAX_PATH + 256];
        ResolveResFile(path, value, module, sizeof(module));
        if (m_hModule)
        {
            FreeLibrary(m_hModule);
            m_hModule = NULL;
        }
        // Skin modules hold resources only: mapped as data, never run.
        m_hModule = module[0] ? LoadLibraryExA(module, NULL, LOAD_LIBRARY_AS_DATAFILE) : NULL;
        if (m_hModule == NULL)
        {
            AfxMessageBox("无法找到资源文件，初始化自绘控件类库失败！", MB_ICONSTOP);
            return FALSE;
        }
        return TRUE;
    }
    m_package.Close();
    if (!m_package.Open(path, FALSE))
    {
        CString text;
        text.Format("无法找到资源包%s，初始化自绘控件类库失败", path);
        AfxMessageBox(text, MB_ICONSTOP);
        return FALSE;
    }
    BYTE* data = NULL;
    UINT32 size = 0;
    if (!m_package.ReadEntry("HMTheme.ini", &data, &size))
    {
        AfxMessageBox("无法在资源包中找到配置文件，初始化自绘控件类库失败！", MB_ICONSTOP);
        return FALSE;
    }
    BOOL ok = m_ini.LoadFromMemory(data, size);
    CODResPackage::FreeBuffer(data);
    return ok;
}

void CODResMgr::Free()
{
    if (m_nMode && m_hModule)
    {
        FreeLibrary(m_hModule);
        m_hModule = NULL;
    }
    m_ini.Close();
}

int CODResMgr::GetString(const char* section, const char* key, const char* def, char* buffer,
                         int size)
{
    return m_ini.GetString(section, key, def, buffer, size);
}

int CODResMgr::GetInt(const char* section, const char* key, int def)
{
    return m_ini.GetInt(section, key, def);
}

int CODResMgr::GetSectionNames(char* buffer, int size)
{
    return m_ini.GetSectionNames(buffer, size);
}

int CODResMgr::GetKeyNames(const char* section, char* buffer, int size)
{
    return m_ini.GetKeyNames(section, buffer, size);
}

int CODResMgr::ParseColorValue(const char* text, int def)
{
    if (text == NULL || text[0] == 0)
        return def;
    if (text[0] == '#')
    {
        int r = 0, g = 0, b = 0;
        sscanf(text, "#%d#%d#%d", &r, &g, &b);
        // The three numbers are combined without masking (a red above 255 reaches green).
        return r + g * 256 + b * 65536;
    }
    return atoi(text);
}

COLORREF CODResMgr::GetColor(const char* section, const char* key, COLORREF def)
{
    char value[256];
    m_ini.GetString(section, key, "", value, sizeof(value));
    return static_cast<COLORREF>(ParseColorValue(value, static_cast<int>(def)));
}

BOOL CODResMgr::GetPoint(const char* section, const char* key, POINT* pt)
{
    char value[256];
    m_ini.GetString(section, key, "", value, sizeof(value));
    if (value[0] == 0)
        return FALSE;
    int x = 0, y = 0;
    sscanf(value, "(%d,%d)", &x, &y);
    if (pt)
    {
        pt->x = x;
        pt->y = y;
    }
    return TRUE;
}

HBITMAP CODResMgr::GetImage(int id, const char* type)
{
    if (type == NULL)
        return NULL;
    if (m_nMode)
    {
        if (m_hModule == NULL)
            return NULL;
        LPCSTR name = MAKEINTRESOURCEA(id & 0xFFFF);
        HBITMAP bmp =
            LoadImageBitmap(m_hModule, name, type, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
        if (bmp == NULL)
            bmp = ::LoadBitmapA(m_hModule, name);
        return bmp;
    }
    char key[32], name[261];
    sprintf(key, "HMImage%d", id);
    m_ini.GetString("Resource", key, "", name, sizeof(name));
    return LoadPackageImage(name);
}

HBITMAP CODResMgr::GetImageByKey(const char* section, const char* key, const char* type)
{
    if (m_nMode == 0)
    {
        char name[261];
        m_ini.GetString(section, key, "", name, sizeof(name));
        return LoadPackageImage(name);
    }
    int id = m_ini.GetInt(section, key, -1);
    return id == -1 ? NULL : GetImage(id, type);
}

HBITMAP CODResMgr::LoadPackageImage(const char* name)
{
    if (m_nMode || name == NULL || name[0] == 0)
        return NULL;
    BYTE* data = NULL;
    UINT32 size = 0;
    if (!m_package.ReadEntry(name, &data, &size))
        return NULL;
    HBITMAP bmp = DecodeImageToBitmap(data, size);
    CODResPackage::FreeBuffer(data);
    return bmp;
}

void CODResMgr::LoadImageSpec(const char* spec, CODImage* image)
{
    if (spec == NULL || spec[0] == 0 || image == NULL)
        return;
    // The fields are read into 512-byte buffers: a longer spec would overrun them.
    if (strlen(spec) > 511)
        return;
    char f[7][512];
    int n = ODSplitString(',', spec, 7, f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    if (n < 2)
        return;
    int kind = atoi(f[0]);
    if (kind == 1)
    {
        // An animation file: the path as the skin writes it (opening it is all that is done).
        TrimBlanks(f[1]);
        image->LoadGif(f[1]);
        return;
    }
    if (kind != 0)
        return;
    int id = atoi(f[1]);
    int key = n > 2 ? atoi(f[2]) : -1;
    int cells = n > 3 ? atoi(f[3]) : 1;
    int states = n > 4 ? atoi(f[4]) : 1;
    int frames = n > 5 ? atoi(f[5]) : 1;
    int period = n > 6 ? atoi(f[6]) : 0;
    HBITMAP bmp = GetImage(id, "HMImage");
    if (bmp == NULL)
        return;
    CBitmap bitmap;
    bitmap.Attach(bmp);
    image->LoadFromBitmap(&bitmap, key, cells, states, frames, period, FALSE);
    bitmap.DeleteObject();
}

HCURSOR CODResMgr::LoadPackageCursor(const char* name)
{
    if (name == NULL || name[0] == 0)
        return NULL;
    BYTE* data = NULL;
    UINT32 size = 0;
    if (!m_package.ReadEntry(name, &data, &size))
        return NULL;
    ::DeleteFileA("temp.cur");
    HANDLE file = ::CreateFileA("temp.cur", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
    {
        CODResPackage::FreeBuffer(data);
        return NULL;
    }
    DWORD written = 0;
    ::WriteFile(file, data, size, &written, NULL);
    ::CloseHandle(file);
    CODResPackage::FreeBuffer(data);
    HCURSOR cursor = ::LoadCursorFromFileA("temp.cur");
    ::DeleteFileA("temp.cur");
    return cursor;
}

HCURSOR CODResMgr::GetCursor(int id)
{
    if (m_nMode)
        return ::LoadCursorA(m_hModule, MAKEINTRESOURCEA(id & 0xFFFF));
    char key[32], name[261];
    sprintf(key, "Cursor%d", id);
    m_ini.GetString("Resource", key, "", name, sizeof(name));
    return LoadPackageCursor(name);
}

void* CODResMgr::GetDialogTemplate(int id)
{
    if (m_nMode)
    {
        if (m_hModule == NULL)
            return NULL;
        void* out = NULL;
        if (LoadDialogTemplate(&out, m_hModule, MAKEINTRESOURCEA(id & 0xFFFF)) == 0)
            return NULL;
        return out;
    }
    char key[32], name[261];
    sprintf(key, "Dialog%d", id);
    m_ini.GetString("Resource", key, "", name, sizeof(name));
    if (name[0] == 0)
        return NULL;
    BYTE* data = NULL;
    UINT32 size = 0;
    if (!m_package.ReadEntry(name, &data, &size))
        return NULL;
    void* copy = size ? malloc(size) : NULL;
    if (copy)
        memcpy(copy, data, size);
    CODResPackage::FreeBuffer(data);
    return copy;
}

COLORREF ODGetColor(const char* section, const char* key, COLORREF def)
{
    return g_ODResMgr.GetColor(section, key, def);
}

int ODGetInt(const char* section, const char* key, int def)
{
    return static_cast<int>(g_ODResMgr.GetColor(section, key, static_cast<COLORREF>(def)));
}

int ODGetString(const char* section, const char* key, const char* def, char* buffer, int size)
{
    return g_ODResMgr.GetString(section, key, def, buffer, size);
}

BOOL ODGetPoint(const char* section, const char* key, POINT* pt)
{
    return g_ODResMgr.GetPoint(section, key, pt);
}

HMODULE ODGetModule()
{
    return g_ODResMgr.GetModule();
}

void ODLoadImage(const char* spec, CODImage* image)
{
    g_ODResMgr.LoadImageSpec(spec, image);
}

HBITMAP ODLoadPackageImage(const char* name)
{
    return g_ODResMgr.LoadPackageImage(name);
}

HCURSOR ODGetCursor(int id)
{
    return g_ODResMgr.GetCursor(id);
}

void* ODGetDialogTemplate(int id)
{
    return g_ODResMgr.GetDialogTemplate(id);
}

HBITMAP ODGetImage(int id, const char* type)
{
    return g_ODResMgr.GetImage(id, type);
}
