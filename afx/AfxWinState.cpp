#include "afxwin.h"
#include <cstdarg>
#include <cstdio>
#include <vector>

AFX_THREAD_STATE* AfxGetThreadState()
{
    static thread_local AFX_THREAD_STATE state;
    return &state;
}

namespace
{
void DeleteTempMapsOf(AFX_THREAD_STATE* st);
}

AFX_THREAD_STATE::~AFX_THREAD_STATE()
{
    // The state being destroyed is this one: the thread's variable is not looked up again
    // while its own destructor runs (that would make it anew at thread exit).
    DeleteTempMapsOf(this);
    if (m_hCbtHook)
        ::UnhookWindowsHookEx(m_hCbtHook);
    if (m_hMsgHook)
        ::UnhookWindowsHookEx(m_hMsgHook);
}

void AfxDeleteTempMaps()
{
    DeleteTempMapsOf(AfxGetThreadState());
}

namespace
{
void DeleteTempMapsOf(AFX_THREAD_STATE* st)
{
    // Move the maps out first: a destructor may look handles up again.
    std::unordered_map<HWND, CWnd*> wnds;
    wnds.swap(st->m_tempWndMap);
    for (auto& e : wnds)
    {
        e.second->m_hWnd = NULL;
        delete e.second;
    }
    std::unordered_map<HDC, CDC*> dcs;
    dcs.swap(st->m_tempDCMap);
    for (auto& e : dcs)
    {
        e.second->m_hDC = NULL;
        e.second->m_hAttribDC = NULL;
        delete e.second;
    }
    std::unordered_map<_IMAGELIST*, CImageList*> lists;
    lists.swap(st->m_tempImageListMap);
    for (auto& e : lists)
    {
        e.second->m_hImageList = NULL;
        delete e.second;
    }
    std::unordered_map<HGDIOBJ, CGdiObject*> objs;
    objs.swap(st->m_tempGdiMap);
    for (auto& e : objs)
    {
        e.second->m_hObject = NULL;
        delete e.second;
    }
}
} // namespace

void AfxWinTrace(const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    _vsnprintf(buf, sizeof(buf) - 1, fmt, ap);
    va_end(ap);
    buf[sizeof(buf) - 1] = 0;
    ::OutputDebugStringA(buf);
}
