// The application object of the test program (gtest's main, no WinMain), with OLE started
// for the hosted controls and every message box recorded instead of shown.
#include <gtest/gtest.h>

#include "afxwin.h"
#include "StandIns.h"
#include "windows/PlatformShare.h"

static CWinApp theTestApp("test_tablewin");

namespace
{
class TableWinEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AfxOleInitThread();
        // Never the real platform's shared folder.
        SetPlatformKey(tablewin::kTestPlatformKey);
        AfxSetMessageBoxHook([](HWND, LPCTSTR, LPCTSTR, UINT) { return IDOK; });
        // Strings and dialog templates come from the resource DLL beside the program.
        std::string res = tablewin::BinDir() + "\\PEXA_Res.dll";
        HMODULE module = LoadLibraryExA(res.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        if (module != NULL)
            AfxSetResourceHandle(module);
    }
};
::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new TableWinEnvironment);
} // namespace
