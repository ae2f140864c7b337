// CODResMgr: the one store every owner-draw control reads its skin from.
//
// A skin is an ini document (one section per control class, plus [Resource]) and an image
// store: a resource-only module (mode 1, loaded as a data file, by bare file name from the
// skin's own folder) or a resource package (mode 0, the document is its entry "HMTheme.ini").
// g_ODResMgr is built before main and runs on the GUI thread only; the ini document has its
// own lock.
#pragma once
#include <windows.h>

#include "core/data/HMIniFile.h"
#include "core/data/ODResPackage.h"

class CODImage;

class CODResMgr
{
public:
    CODResMgr();
    virtual ~CODResMgr();

    BOOL Init(const char* path, int mode);
    void Free();

    int GetString(const char* section, const char* key, const char* def, char* buffer, int size);
    int GetInt(const char* section, const char* key, int def);
    // "#r#g#b" or a decimal number; an empty or absent value gives def.
    COLORREF GetColor(const char* section, const char* key, COLORREF def);
    // "(x,y)"; FALSE and the point untouched when the value is empty or absent.
    BOOL GetPoint(const char* section, const char* key, POINT* pt);
    int GetSectionNames(char* buffer, int size);
    int GetKeyNames(const char* section, char* buffer, int size);

    HMODULE GetModule() const { return m_hModule; }
    int GetMode() const { return m_nMode; }

    // The caller owns what these return (bitmaps, cursors, free() for templates).
    HBITMAP GetImage(int id, const char* type);
    HBITMAP GetImageByKey(const char* section, const char* key, const char* type);
    HBITMAP LoadPackageImage(const char* name);
    void LoadImageSpec(const char* spec, CODImage* image);
    HCURSOR GetCursor(int id);
    HCURSOR LoadPackageCursor(const char* name);
    void* GetDialogTemplate(int id);

    // The value reader shared by colours, integers and image ids.
    static int ParseColorValue(const char* text, int def);
    // The module to load for a ResFile value: a bare file name inside the configuration's
    // folder (any folder part of the value is dropped).
    static void ResolveResFile(const char* configPath, const char* value, char* out, int size);

private:
    CODResMgr(const CODResMgr&) = delete;
    CODResMgr& operator=(const CODResMgr&) = delete;

    CODResPackage m_package;
    CHMIniFile m_ini;
    int m_nMode;
    HMODULE m_hModule;
};

extern CODResMgr g_ODResMgr;

COLORREF ODGetColor(const char* section, const char* key, COLORREF def);
int ODGetInt(const char* section, const char* key, int def);
int ODGetString(const char* section, const char* key, const char* def, char* buffer, int size);
BOOL ODGetPoint(const char* section, const char* key, POINT* pt);
HMODULE ODGetModule();
void ODLoadImage(const char* spec, CODImage* image);
HBITMAP ODLoadPackageImage(const char* name);
HCURSOR ODGetCursor(int id);
void* ODGetDialogTemplate(int id);
HBITMAP ODGetImage(int id, const char* type);
