// Module state: the instance handle and the module resources are loaded from.
#include "afx.h"

// Keeps two process-wide handles with fallbacks: an unset resource handle yields the instance
// handle, and an unset instance handle yields the base address of the module this code is linked
// into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace
{

HINSTANCE volatile g_hInstance = NULL;
HINSTANCE volatile g_hResource = NULL;

} // namespace

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
    HINSTANCE h = g_hInstance;
    return h != NULL ? h : reinterpret_cast<HINSTANCE>(&__ImageBase);
}

void AFXAPI AfxSetInstanceHandle(HINSTANCE hInstance)
{
    g_hInstance = hInstance;
}

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    HINSTANCE h = g_hResource;
    return h != NULL ? h : AfxGetInstanceHandle();
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}

HINSTANCE AFXAPI AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType)
{
    HINSTANCE hRes = AfxGetResourceHandle();
    if (::FindResourceA(hRes, lpszName, lpszType) != NULL)
        return hRes;
    // Returned without a search, so the caller's own lookup can still fail.
    return AfxGetInstanceHandle();
}
