/*
 * Finds the resource DLL, makes it the framework's source of resources and decides whether it
 * belongs to the running program. CheckResDll and CheckResDllNotOlder share one path: LoadResDll,
 * then the version blocks of both files, then CompareResDllVersions, whose refusal text goes to a
 * message box. On success the record is copied to g_VersionRecord and LoadCodePageDll is called.
 * CheckResDllString takes a shorter path that compares one string instead. Small helpers for the
 * installed version, the status line and the screen stand beside these.
 */
#include "shell/ResDll.h"

#include <stdio.h>
#include <string.h>

#include <new>
#include <vector>

#include "afxwin.h"
#include "core/text/Log.h"
#include "core/text/ProgramDll.h"
#include "core/text/NumberText.h"
#include "net/FrameworkHelpers.h"

// Zero until a check succeeds. CheckResDllVersion replaces it as a whole, while CheckResDllString
// fills only its os member.
ProgramVersionRecord g_VersionRecord;

namespace
{

// Replaces the old contents of block, so pointers into them are invalid afterwards. Two zero bytes
// follow the version data.
bool ReadVersionBlock(const char* path, std::vector<BYTE>* block)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return false;
    block->assign(size + 2, 0);
    return GetFileVersionInfoA(path, 0, size, block->data()) != 0;
}

// The result points into block and is valid only while that memory is.
const VS_FIXEDFILEINFO* FixedInfo(const void* block)
{
    VS_FIXEDFILEINFO* info = NULL;
    UINT len = 0;
    if (!VerQueryValueA(block, "\\", (void**)&info, &len) || len < sizeof(VS_FIXEDFILEINFO))
        return NULL;
    return info;
}

// The length counts bytes and one pair of language and code page takes 4. Only the first pair is
// used: 0x0409 and 0x04E4 give 0x04E40409.
DWORD FirstTranslation(const void* block)
{
    WORD* t = NULL;
    UINT len = 0;
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", (void**)&t, &len) || len < 4)
        return 0;
    return MAKELONG(t[0], t[1]);
}

// A missing key leaves out empty and is no error; a long text is cut to size - 1 characters. The
// language comes first in the path, so translation 0x04E40409 is looked up under 040904e4.
void QueryText(const void* block, DWORD translation, const char* key, char* out, size_t size)
{
    char sub[128];
    snprintf(sub, sizeof(sub), "\\StringFileInfo\\%04x%04x\\%s", LOWORD(translation),
             HIWORD(translation), key);
    char* text = NULL;
    UINT len = 0;
    out[0] = 0;
    if (VerQueryValueA(block, sub, (void**)&text, &len) && text && len > 0)
        lstrcpynA(out, text, (int)size);
}

void VersionText(DWORD ms, DWORD ls, char* out, size_t size)
{
    snprintf(out, size, "%d.%02d.%d.%d", (int)HIWORD(ms), (int)LOWORD(ms), (int)HIWORD(ls),
             (int)LOWORD(ls));
}

// Returns FALSE so that a check can report and fail in one statement. The format may hold at most
// one %s, which takes the name.
BOOL Refuse(const char* format, const char* name)
{
    char text[256];
    snprintf(text, sizeof(text), format, name);
    g_Log.Log("%s", text);
    AfxMessageBox(text, MB_ICONHAND);
    return FALSE;
}

} // namespace

// With ms 0x00010005, an ls of 0x00020003 gives "1.05 Beta3" and 0x000200FF gives "1.05"; the high
// half of ls is not shown.
void FormatDisplayVersion(DWORD ms, DWORD ls, char* out, size_t size)
{
    char beta[32] = "";
    if (LOWORD(ls) != 255)
        snprintf(beta, sizeof(beta), " Beta%d", (int)LOWORD(ls));
    snprintf(out, size, "%d.%02d%s", (int)HIWORD(ms), (int)LOWORD(ms), beta);
}

HMODULE LoadResDll(const char* name, CString* pathOut)
{
    // Like every DLL of the program: by full path in the program's folder, then in the
    // installed folder the registry names. A folder that cannot be read whole, or one that is
    // not absolute, loads nothing (never "\\PEXA_Res.dll" at the root of the current drive).
    CString file;
    file.Format("%s_Res.dll", name);
    std::string path = ProgramDllPath(file);
    HMODULE module = path.empty() ? NULL : LoadProgramDll(file);
    if (!module)
    {
        CString folder = AfxGetApp() ? AfxGetApp()->GetProfileString("", "Path", "") : CString();
        // Without a stored folder, path keeps the result of the first try, and that is what
        // pathOut receives.
        if (!folder.IsEmpty())
        {
            path = ProgramDllPath(file, folder);
            if (path.empty())
                g_Log.Log("【LoadResDll】the installed folder is no absolute folder: %s not loaded",
                          (LPCSTR)file);
            else
                module = LoadProgramDll(file, folder);
        }
    }
    if (path.empty())
        g_Log.Log("【LoadResDll】no whole path for %s: not loaded", (LPCSTR)file);
    if (pathOut)
        *pathOut = path.c_str();
    return module;
}

// File types, version rule and internal names are checked in this order, and the first failure
// gives the text. The record is built in a local and copied at the end, so a refusal leaves rec
// untouched.
const char* CompareResDllVersions(const void* programBlock, const void* dllBlock,
                                  ProgramVersionRecord* rec, const ULONGLONG* minimum)
{
    const VS_FIXEDFILEINFO* prog = FixedInfo(programBlock);
    const VS_FIXEDFILEINFO* dll = FixedInfo(dllBlock);
    if (!prog || !dll || prog->dwFileType != VFT_APP || dll->dwFileType != VFT_DLL)
        return "%s_Res.dll is not a valid resource file !";
    if (minimum)
    {
        const ULONGLONG version = (ULONGLONG)dll->dwFileVersionMS << 32 | dll->dwFileVersionLS;
        if (version < *minimum)
            return "Too old version of %s_Res.dll !";
    }
    else if (prog->dwFileVersionMS != dll->dwFileVersionMS ||
             prog->dwFileVersionLS != dll->dwFileVersionLS)
        return "Incorrect version of %s_Res.dll !";

    ProgramVersionRecord r;
    memset(&r, 0, sizeof(r));
    r.programMS = prog->dwFileVersionMS;
    r.programLS = prog->dwFileVersionLS;
    r.resDllMS = dll->dwFileVersionMS;
    r.resDllLS = dll->dwFileVersionLS;
    VersionText(r.programMS, r.programLS, r.programText, sizeof(r.programText));
    VersionText(r.resDllMS, r.resDllLS, r.resDllText, sizeof(r.resDllText));
    FormatDisplayVersion(r.programMS, r.programLS, r.displayText, sizeof(r.displayText));
    r.programTranslation = FirstTranslation(programBlock);
    r.resDllTranslation = FirstTranslation(dllBlock);
    QueryText(programBlock, r.programTranslation, "InternalName", r.programInternalName,
              sizeof(r.programInternalName));
    QueryText(dllBlock, r.resDllTranslation, "InternalName", r.resDllInternalName,
              sizeof(r.resDllInternalName));
    // The DLL's internal name begins with the program's and ends in "Resource".
    size_t np = strlen(r.programInternalName), nd = strlen(r.resDllInternalName);
    // With "Abc" and "AbcResource", np is 3 and nd is 11, and the text from index 3 must be
    // "Resource". The nd < 8 test stands before the subtraction, which would otherwise wrap
    // around.
    if (strncmp(r.resDllInternalName, r.programInternalName, np) != 0 || nd < 8 ||
        strcmp(r.resDllInternalName + nd - 8, "Resource") != 0)
        return "Incorrect version of %s_Res.dll !";
    QueryText(dllBlock, r.resDllTranslation, "FileDescription", r.fileDescription,
              sizeof(r.fileDescription));
    QueryText(dllBlock, r.resDllTranslation, "ProductName", r.productName, sizeof(r.productName));
    QueryText(dllBlock, r.resDllTranslation, "CompanyName", r.companyName, sizeof(r.companyName));
    QueryText(dllBlock, r.resDllTranslation, "LegalCopyright", r.legalCopyright,
              sizeof(r.legalCopyright));
    QueryText(dllBlock, r.resDllTranslation, "Comments", r.comments, sizeof(r.comments));
    QueryText(programBlock, r.programTranslation, "SpecialBuild", r.specialBuild,
              sizeof(r.specialBuild));
    if (rec)
        *rec = r;
    return NULL;
}

namespace
{

// CheckResDll with its version rule: the program's own version (minimum NULL) or at least
// the minimum.
BOOL CheckResDllVersion(const char* name, const ULONGLONG* minimum)
{
    CString dllPath;
    HMODULE dll = LoadResDll(name, &dllPath);
    if (!dll)
        return Refuse("%s_Res.dll not found !", name);
    // LoadPngResource looks for its pictures through this handle.
    AfxSetResourceHandle(dll);

    // The program's file is argument 0 of the command line.
    CString programPath = (__argc > 0 && __argv && __argv[0]) ? __argv[0] : "";
    // A command line may name the program without its extension: "PEXA" becomes "PEXA.exe".
    if (programPath.Find('.') < 0)
        programPath += ".exe";

    DWORD handle = 0;
    const DWORD programSize = GetFileVersionInfoSizeA(programPath, &handle);
    const DWORD dllSize = GetFileVersionInfoSizeA(dllPath, &handle);
    if (programSize == 0 || dllSize == 0)
        return Refuse("%s_Res.dll is not a valid resource file !", name);
    std::vector<BYTE> programBlock, dllBlock;
    try
    {
        programBlock.assign(programSize + 2, 0);
        dllBlock.assign(dllSize + 2, 0);
    }
    catch (const std::bad_alloc&)
    {
        return Refuse("Out off memory when version compare!", name);
    }
    GetFileVersionInfoA(programPath, 0, programSize, programBlock.data());
    GetFileVersionInfoA(dllPath, 0, dllSize, dllBlock.data());

    ProgramVersionRecord rec;
    const char* refusal =
        CompareResDllVersions(programBlock.data(), dllBlock.data(), &rec, minimum);
    if (refusal)
        return Refuse(refusal, name);
    // GetVersionExA needs the structure's size set beforehand. The os part is filled before the
    // copy, so the global receives a complete record, and a refusal above leaves it as it was.
    rec.os.dwOSVersionInfoSize = sizeof(rec.os);
    GetVersionExA(&rec.os);
    g_VersionRecord = rec;
    LoadCodePageDll();
    return TRUE;
}

} // namespace

BOOL CheckResDll(const char* name)
{
    return CheckResDllVersion(name, NULL);
}

// Each round moves the earlier numbers up by 16 bits: 1, 5, 2, 3 gives 0x0001000500020003, the
// layout CompareResDllVersions compares with. Once p is NULL the remaining parts stay 0.
BOOL ParseMinimumVersion(const char* text, ULONGLONG* version)
{
    if (!text || !text[0] || !version)
        return FALSE;
    ULONGLONG v = 0;
    const char* p = text;
    for (int i = 0; i < 4; ++i)
    {
        int part = 0;
        if (p)
            p = ParseNextNumber(p, &part);
        v = v << 16 | (WORD)part;
    }
    *version = v;
    return TRUE;
}

BOOL CheckResDllNotOlder(const char* name, const char* minimumText)
{
    ULONGLONG minimum = 0;
    if (!ParseMinimumVersion(minimumText, &minimum))
        return CheckResDll(name);
    return CheckResDllVersion(name, &minimum);
}

// An empty or missing string in the DLL counts as an invalid file. One missing only in the program
// is a mismatch, as own is then empty. The version fields of g_VersionRecord are not touched.
BOOL CheckResDllString(const char* name, UINT stringId)
{
    HMODULE dll = LoadResDll(name, NULL);
    if (!dll)
        return Refuse("%s_Res.dll not found !", name);
    char own[512] = "", theirs[512] = "";
    LoadStringA(GetModuleHandleA(NULL), stringId, own, sizeof(own));
    AfxSetResourceHandle(dll);
    LoadStringA(dll, stringId, theirs, sizeof(theirs));
    if (!theirs[0])
        return Refuse("%s_Res.dll is not a valid resource file !", name);
    if (strcmp(own, theirs) != 0)
        return Refuse("Incorrect version of %s_Res.dll !", name);
    LoadCodePageDll();
    g_VersionRecord.os.dwOSVersionInfoSize = sizeof(g_VersionRecord.os);
    GetVersionExA(&g_VersionRecord.os);
    return TRUE;
}

// The resource DLL is tried only when the program file gives no fixed version info. Each output
// pointer may be NULL, and none is written on failure.
BOOL GetInstalledVersion(const char* name, DWORD* ms, DWORD* ls, CString* text)
{
    CString folder = AfxGetApp() ? AfxGetApp()->GetProfileString("", "Path", "") : CString();
    if (!folder.IsEmpty())
        folder += "\\";
    // Declared outside the loop because info points into it until the function ends.
    std::vector<BYTE> block;
    const VS_FIXEDFILEINFO* info = NULL;
    for (const char* format : {"%s%s.exe", "%s%s_Res.dll"})
    {
        CString path;
        path.Format(format, (LPCSTR)folder, name);
        if (ReadVersionBlock(path, &block) && (info = FixedInfo(block.data())) != NULL)
            break;
    }
    if (!info)
        return FALSE;
    if (ms)
        *ms = info->dwFileVersionMS;
    if (ls)
        *ls = info->dwFileVersionLS;
    if (text)
    {
        char version[32];
        VersionText(info->dwFileVersionMS, info->dwFileVersionLS, version, sizeof(version));
        *text = version;
    }
    return TRUE;
}

// The function pointers lead into the module, so they are cleared with it. A second call finds no
// module and frees nothing.
void FreeCodePageDll()
{
    CodePageState& s = GetCodePageState();
    if (s.module)
        FreeLibrary(s.module);
    s.module = NULL;
    s.tranCodePage = s.tranDatCodePage = NULL;
    s.tranStrCodePage = NULL;
}

// The text is dropped when the main window is absent or no frame, or when the frame object has no
// live window.
void SetStatusText(LPCSTR text)
{
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (frame && ::IsWindow(frame->m_hWnd))
        frame->SetMessageText(text);
}

void SetStatusText(UINT stringId)
{
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (frame && ::IsWindow(frame->m_hWnd))
        frame->SetMessageText(stringId);
}

int MessageBoxText(const char* text, UINT type)
{
    return HMMessageBox(text, type, 0);
}

int MessageBoxStringId(UINT id, UINT type)
{
    return HMMessageBoxId(id, type, 0);
}

// Without a device context bits is 0, which also counts as low colour; 8 gives TRUE, 16 gives
// FALSE.
BOOL IsLowColourScreen()
{
    HWND desktop = GetDesktopWindow();
    if (!desktop)
        return TRUE;
    HDC dc = GetDC(desktop);
    int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) : 0;
    if (dc)
        ReleaseDC(desktop, dc);
    return bits < 9;
}
