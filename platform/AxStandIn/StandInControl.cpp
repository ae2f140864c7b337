/*
 * Implements a small ActiveX control and the in-process server code around it: class factory,
 * unload check and per-user registration. A host gets the object through CFactory, sets a client
 * site, activates it with DoVerb, which makes a child window, and calls it by DISPID through
 * Invoke, which hands over to OnInvoke. Events go the other way, from Fire through one connection
 * point to the connected sinks. A call log and a table of results by DISPID are shared by all
 * controls in the module and guarded by one mutex.
 */
#include "StandInControl.h"

#include <shlwapi.h>

#include <map>
#include <mutex>
#include <new>

namespace
{

// Counts live controls and factories, while g_locks counts LockServer calls. Both must be zero
// before StandInCanUnloadNow agrees.
volatile LONG g_objects = 0;
volatile LONG g_locks = 0;

// Guards g_log and g_results. It is not recursive, so code that holds it must not call another
// function here that takes it.
std::mutex g_logLock;
std::vector<std::string> g_log;
std::map<long, long> g_results;

// Finds the module by the address of this very function, so the window class and the registered
// path belong to the module holding this code, whatever the host is. The module's reference count
// is left alone, so there is nothing to free.
HMODULE ThisModule()
{
    HMODULE h = NULL;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &h);
    return h;
}

// COM passes arguments last first, so with three arguments, argument 0 is rgvarg[2]. An index past
// the end gives NULL, which the readers below turn into 0, an empty string or NULL.
VARIANTARG* Arg(DISPPARAMS* params, UINT i)
{
    if (params == NULL || i >= params->cArgs)
        return NULL;
    return &params->rgvarg[params->cArgs - 1 - i];
}

} // namespace

void ModuleAddRef()
{
    InterlockedIncrement(&g_objects);
}
void ModuleRelease()
{
    InterlockedDecrement(&g_objects);
}

UINT ArgCount(DISPPARAMS* params)
{
    return params != NULL ? params->cArgs : 0;
}

// A missing or unconvertible argument reads as 0; use ArgCount to tell a missing one from a real
// 0.
long ArgLong(DISPPARAMS* params, UINT i)
{
    VARIANTARG* a = Arg(params, i);
    if (a == NULL)
        return 0;
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, a, 0, VT_I4)))
        return 0;
    // A VT_I4 value owns no memory, so unlike the BSTR in ArgText it needs no VariantClear.
    return v.lVal;
}

std::string ArgText(DISPPARAMS* params, UINT i)
{
    VARIANTARG* a = Arg(params, i);
    if (a == NULL)
        return std::string();
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, a, 0, VT_BSTR)) || v.bstrVal == NULL)
        return std::string();
    // The length of -1 makes the count include the terminator: a two-letter text gives n = 3, and
    // the resize below cuts the string back to 2.
    int n = WideCharToMultiByte(CP_ACP, 0, v.bstrVal, -1, NULL, 0, NULL, NULL);
    std::string s(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, v.bstrVal, -1, &s[0], n, NULL, NULL);
    VariantClear(&v);
    s.resize(strlen(s.c_str()));
    return s;
}

// Gives the caller's own storage without its type, so whoever writes through it must know which
// type the argument has.
void* ArgRef(DISPPARAMS* params, UINT i)
{
    VARIANTARG* a = Arg(params, i);
    if (a == NULL || !(a->vt & VT_BYREF))
        return NULL;
    return a->byref;
}

void LogCall(const std::string& line)
{
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log.push_back(line);
}

long ScriptedResult(DISPID dispid, long defaultValue)
{
    std::lock_guard<std::mutex> hold(g_logLock);
    auto it = g_results.find(dispid);
    return it != g_results.end() ? it->second : defaultValue;
}

// Returns the full length without the terminator even when the copy is cut, so a call with NULL
// and 0 tells the size and the buffer needs one byte more. With 20 characters logged and size 10,
// 9 are copied, a zero is added and 20 is returned.
extern "C" int StandInCallLog(char* buffer, int size)
{
    std::lock_guard<std::mutex> hold(g_logLock);
    std::string all;
    for (const std::string& line : g_log)
        all += line + "\n";
    if (buffer != NULL && size > 0)
    {
        size_t n = all.size() < static_cast<size_t>(size - 1) ? all.size() : size - 1;
        memcpy(buffer, all.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int>(all.size());
}

// Drops the scripted results along with the log, so results have to be set after this call.
extern "C" void StandInClearLog()
{
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log.clear();
    g_results.clear();
}

extern "C" void StandInSetResult(long dispid, long value)
{
    std::lock_guard<std::mutex> hold(g_logLock);
    g_results[dispid] = value;
}

// ---- the connection point --------------------------------------------------------------

class CStandInControl::CEventPoint : public IConnectionPoint, public IEnumConnectionPoints
{
public:
    // The owner pointer is not counted: the owner deletes the point, and a counted pointer would
    // keep both alive for ever.
    CEventPoint(CStandInControl* owner, REFIID iid) : m_owner(owner), m_iid(iid), m_enumPos(0) {}
    virtual ~CEventPoint()
    {
        for (auto& s : m_sinks)
            s.second->Release();
    }
    void Fire(DISPID dispid, VARIANTARG* args, UINT count)
    {
        // A copy: a sink may disconnect while it handles the event.
        std::vector<IDispatch*> sinks;
        for (auto& s : m_sinks)
        {
            s.second->AddRef();
            sinks.push_back(s.second);
        }
        // There are no named arguments, and args must already be in COM order, last argument
        // first.
        DISPPARAMS params = {args, NULL, count, 0};
        for (IDispatch* d : sinks)
        {
            d->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, NULL, NULL,
                      NULL);
            d->Release();
        }
    }

    // IUnknown: lives inside the control and shares its count.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        // IUnknown here is the point's own, so the point is a separate COM object from the control
        // although they share a count.
        if (riid == IID_IUnknown || riid == IID_IConnectionPoint)
            *ppv = static_cast<IConnectionPoint*>(this);
        else if (riid == IID_IEnumConnectionPoints)
            *ppv = static_cast<IEnumConnectionPoints*>(this);
        else
        {
            *ppv = NULL;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return m_owner->AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_owner->Release(); }
    // IConnectionPoint
    STDMETHOD(GetConnectionInterface)(IID* piid) override
    {
        if (piid == NULL)
            return E_POINTER;
        *piid = m_iid;
        return S_OK;
    }
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override
    {
        if (ppCPC == NULL)
            return E_POINTER;
        *ppCPC = static_cast<IConnectionPointContainer*>(m_owner);
        m_owner->AddRef();
        return S_OK;
    }
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (pUnkSink == NULL || pdwCookie == NULL)
            return E_POINTER;
        IDispatch* d = NULL;
        // Asks for the event interface first and then for plain IDispatch, which a sink may offer
        // instead. Events go out through Invoke in both cases, so the event interface must be a
        // dispinterface. The reference gained here is kept in the map until Unadvise or the
        // destructor.
        if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&d))) &&
            FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
            return CONNECT_E_CANNOTCONNECT;
        // Counted up before use, so the first cookie is 1.
        DWORD cookie = ++m_nextCookie;
        m_sinks[cookie] = d;
        *pdwCookie = cookie;
        return S_OK;
    }
    STDMETHOD(Unadvise)(DWORD dwCookie) override
    {
        auto it = m_sinks.find(dwCookie);
        if (it == m_sinks.end())
            return CONNECT_E_NOCONNECTION;
        IDispatch* d = it->second;
        // Leaves the map before Release, which may run the sink's code and call back in here.
        m_sinks.erase(it);
        d->Release();
        return S_OK;
    }
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = NULL;
        return E_NOTIMPL;
    }
    // IEnumConnectionPoints over this one point.
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched) override
    {
        ULONG got = 0;
        // The one item is handed out just at position 0. Asking for 2 gives 1 item and S_FALSE,
        // and a further call gives none. The added reference belongs to the caller.
        if (ppCP != NULL && cConnections > 0 && m_enumPos == 0)
        {
            ppCP[0] = static_cast<IConnectionPoint*>(this);
            AddRef();
            got = 1;
            m_enumPos = 1;
        }
        if (pcFetched)
            *pcFetched = got;
        return got == cConnections ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG n) override
    {
        // From the start, Skip(1) passes the one item and gives S_OK; Skip(2) gives S_FALSE.
        m_enumPos += n;
        return m_enumPos <= 1 ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override
    {
        m_enumPos = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(IEnumConnectionPoints** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = NULL;
        return E_NOTIMPL;
    }

private:
    CStandInControl* m_owner;
    IID m_iid;
    ULONG m_enumPos;
    DWORD m_nextCookie = 0;
    std::map<DWORD, IDispatch*> m_sinks;
};

// ---- the control ---------------------------------------------------------------------------

CStandInControl::CStandInControl(REFCLSID clsid, REFIID iidEvents, const char* windowClass)
    : m_cRef(1), m_clsid(clsid), m_iidEvents(iidEvents), m_windowClass(windowClass),
      m_pClientSite(NULL), m_pInPlaceSite(NULL), m_hWnd(NULL), m_pPoint(NULL)
{
    // The initial count of 1 belongs to the creator, which must release it. The point has no count
    // of its own and lives until the destructor deletes it.
    m_pPoint = new CEventPoint(this, iidEvents);
    ModuleAddRef();
}

CStandInControl::~CStandInControl()
{
    // The window goes first, detached from this object before it is destroyed, so no message
    // reaches OnWindowMessage while the object is being taken apart.
    DestroyOwnWindow();
    if (m_pInPlaceSite)
        m_pInPlaceSite->Release();
    if (m_pClientSite)
        m_pClientSite->Release();
    delete m_pPoint;
    ModuleRelease();
}

// The extra reference keeps the control and its point alive if a sink drops the last outside
// reference while it handles the event.
void CStandInControl::Fire(DISPID dispid, VARIANTARG* argsReversed, UINT count)
{
    AddRef();
    m_pPoint->Fire(dispid, argsReversed, count);
    Release();
}

STDMETHODIMP CStandInControl::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    // The casts matter: with several base interfaces, each has its own pointer value. IUnknown
    // always gives the IOleObject one, because COM compares IUnknown pointers to tell objects
    // apart.
    if (riid == IID_IUnknown || riid == IID_IOleObject)
        *ppv = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject)
        *ppv = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IOleControl)
        *ppv = static_cast<IOleControl*>(this);
    else if (riid == IID_IDispatch)
        *ppv = static_cast<IDispatch*>(this);
    else if (riid == IID_IPersist || riid == IID_IPersistStreamInit)
        *ppv = static_cast<IPersistStreamInit*>(this);
    else if (riid == IID_IConnectionPointContainer)
        *ppv = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
        *ppv = static_cast<IProvideClassInfo2*>(this);
    else
    {
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CStandInControl::AddRef()
{
    return InterlockedIncrement(&m_cRef);
}

STDMETHODIMP_(ULONG) CStandInControl::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    LONG n = InterlockedDecrement(&m_cRef);
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP CStandInControl::SetClientSite(IOleClientSite* pClientSite)
{
    // The new site is counted before the old one is released, so setting the same site again
    // cannot free it in between. NULL just drops the current site.
    if (pClientSite)
        pClientSite->AddRef();
    if (m_pClientSite)
        m_pClientSite->Release();
    m_pClientSite = pClientSite;
    return S_OK;
}
STDMETHODIMP CStandInControl::GetClientSite(IOleClientSite** ppClientSite)
{
    if (ppClientSite == NULL)
        return E_POINTER;
    *ppClientSite = m_pClientSite;
    if (m_pClientSite)
        m_pClientSite->AddRef();
    return S_OK;
}
STDMETHODIMP CStandInControl::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}
STDMETHODIMP CStandInControl::Close(DWORD)
{
    // The save option is ignored, in line with IsDirty and Save, which have nothing to write.
    InPlaceDeactivate();
    return S_OK;
}
STDMETHODIMP CStandInControl::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::GetMoniker(DWORD, DWORD, IMoniker** p)
{
    if (p)
        *p = NULL;
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::GetClipboardData(DWORD, IDataObject** p)
{
    if (p)
        *p = NULL;
    return E_NOTIMPL;
}

// Activates the control in place: finds the site, asks its consent, makes the child window and
// tells the site. The accepted verbs act alike, except that OLEIVERB_SHOW also shows a window that
// already exists.
STDMETHODIMP CStandInControl::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG,
                                     HWND hwndParent, LPCRECT lprcPosRect)
{
    if (iVerb != OLEIVERB_INPLACEACTIVATE && iVerb != OLEIVERB_SHOW &&
        iVerb != OLEIVERB_UIACTIVATE && iVerb != OLEIVERB_PRIMARY)
        return OLEOBJ_E_INVALIDVERB;
    if (m_hWnd != NULL)
    {
        if (iVerb == OLEIVERB_SHOW)
            ShowWindow(m_hWnd, SW_SHOW);
        return S_OK;
    }
    // The site passed with this call wins over the one from SetClientSite.
    IOleClientSite* site = pActiveSite ? pActiveSite : m_pClientSite;
    if (site == NULL)
        return E_UNEXPECTED;
    IOleInPlaceSite* ip = NULL;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&ip))))
        return E_NOINTERFACE;
    // Compared with S_OK because a site refuses with S_FALSE, which SUCCEEDED would accept. From
    // here on, each failing path has to release ip.
    if (ip->CanInPlaceActivate() != S_OK)
    {
        ip->Release();
        return E_FAIL;
    }
    HWND parent = hwndParent;
    // The hwndParent argument is only the starting value; the window that the site reports takes
    // its place.
    ip->GetWindow(&parent);
    RECT pos = lprcPosRect ? *lprcPosRect : RECT{0, 0, 100, 100};
    RECT clip = pos;
    IOleInPlaceFrame* frame = NULL;
    IOleInPlaceUIWindow* doc = NULL;
    OLEINPLACEFRAMEINFO info;
    memset(&info, 0, sizeof(info));
    info.cb = sizeof(info);
    // The site may fill in pos, which counts when the caller gave no rectangle; a given one is put
    // back afterwards. The frame and document pointers arrive with references and are not used, so
    // they are released at once.
    if (SUCCEEDED(ip->GetWindowContext(&frame, &doc, &pos, &clip, &info)))
    {
        if (frame)
            frame->Release();
        if (doc)
            doc->Release();
    }
    if (lprcPosRect)
        pos = *lprcPosRect;

    WNDCLASSA wc;
    memset(&wc, 0, sizeof(wc));
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(ThisModule());
    // The class is registered once for this module; the next control with the same class name
    // finds it here.
    if (!::GetClassInfoA(inst, m_windowClass, &wc))
    {
        wc.lpfnWndProc = WndProc;
        wc.hInstance = inst;
        wc.lpszClassName = m_windowClass;
        wc.hCursor = LoadCursor(NULL, IDC_ARROW);
        // A window class accepts a system colour index plus one in place of a brush handle.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.style = CS_DBLCLKS;
        RegisterClassA(&wc);
    }
    // The object travels as the creation parameter, which WndProc picks up at WM_NCCREATE.
    // Messages sent during creation arrive while m_hWnd is still NULL, so handlers must use the
    // hWnd they are given.
    m_hWnd = CreateWindowExA(0, m_windowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                             pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top, parent,
                             NULL, inst, this);
    if (m_hWnd == NULL)
    {
        ip->Release();
        return E_FAIL;
    }
    // The reference in ip moves to the member, for InPlaceDeactivate or the destructor to release.
    // Window and site are both stored before the site is told, so a call back from it finds the
    // control active.
    m_pInPlaceSite = ip;
    ip->OnInPlaceActivate();
    OnWindowCreated(m_hWnd);
    return S_OK;
}

// Clears m_hWnd and the window's pointer to this object before DestroyWindow, so messages sent by
// the destruction get default handling and a nested call finds nothing to do. IsWindow covers a
// handle whose window is already gone.
void CStandInControl::DestroyOwnWindow()
{
    if (m_hWnd != NULL)
    {
        HWND h = m_hWnd;
        m_hWnd = NULL;
        SetWindowLongPtrA(h, GWLP_USERDATA, 0);
        if (IsWindow(h))
            DestroyWindow(h);
    }
}

LRESULT CALLBACK CStandInControl::WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        CREATESTRUCTA* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    CStandInControl* self =
        reinterpret_cast<CStandInControl*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    // This is the last message a window gets. Clearing m_hWnd here covers a window destroyed from
    // outside, for example with its parent, so that no dead handle is kept.
    if (message == WM_NCDESTROY)
    {
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
        if (self != NULL && self->m_hWnd == hWnd)
            self->m_hWnd = NULL;
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
    if (self == NULL)
        return DefWindowProcA(hWnd, message, wParam, lParam);
    return self->OnWindowMessage(hWnd, message, wParam, lParam);
}

LRESULT CStandInControl::OnWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

STDMETHODIMP CStandInControl::EnumVerbs(IEnumOLEVERB** p)
{
    if (p)
        *p = NULL;
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::Update()
{
    return S_OK;
}
STDMETHODIMP CStandInControl::IsUpToDate()
{
    return S_OK;
}
STDMETHODIMP CStandInControl::GetUserClassID(CLSID* pClsid)
{
    if (pClsid == NULL)
        return E_POINTER;
    *pClsid = m_clsid;
    return S_OK;
}
STDMETHODIMP CStandInControl::GetUserType(DWORD, LPOLESTR* p)
{
    if (p)
        *p = NULL;
    // A success code that sends the host to the registry for the type name.
    return OLE_S_USEREG;
}
STDMETHODIMP CStandInControl::SetExtent(DWORD, SIZEL*)
{
    return S_OK;
}
STDMETHODIMP CStandInControl::GetExtent(DWORD, SIZEL* p)
{
    if (p == NULL)
        return E_POINTER;
    // The unit is 0.01 mm, so 2540 is one inch, or 96 pixels at 96 dpi. SetExtent ignores its
    // size, so this answer stays the same.
    p->cx = 2540;
    p->cy = 2540;
    return S_OK;
}
STDMETHODIMP CStandInControl::Advise(IAdviseSink*, DWORD* p)
{
    if (p)
        *p = 0;
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::Unadvise(DWORD)
{
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::EnumAdvise(IEnumSTATDATA** p)
{
    if (p)
        *p = NULL;
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::GetMiscStatus(DWORD, DWORD* pdwStatus)
{
    if (pdwStatus == NULL)
        return E_POINTER;
    *pdwStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                 OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
}
STDMETHODIMP CStandInControl::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CStandInControl::GetWindow(HWND* phwnd)
{
    if (phwnd == NULL)
        return E_POINTER;
    *phwnd = m_hWnd;
    return m_hWnd != NULL ? S_OK : E_FAIL;
}
STDMETHODIMP CStandInControl::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::InPlaceDeactivate()
{
    DestroyOwnWindow();
    if (m_pInPlaceSite)
    {
        // The member is cleared before the site is called, so a nested call finds nothing left to
        // do. The local holds the reference until the site has been told.
        IOleInPlaceSite* ip = m_pInPlaceSite;
        m_pInPlaceSite = NULL;
        ip->OnInPlaceDeactivate();
        ip->Release();
    }
    return S_OK;
}
STDMETHODIMP CStandInControl::UIDeactivate()
{
    return S_OK;
}
STDMETHODIMP CStandInControl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT)
{
    // MoveWindow wants a width and a height: (10, 20, 110, 70) becomes 100 by 50 at (10, 20). The
    // clip rectangle is ignored.
    if (lprcPosRect && m_hWnd)
        MoveWindow(m_hWnd, lprcPosRect->left, lprcPosRect->top,
                   lprcPosRect->right - lprcPosRect->left, lprcPosRect->bottom - lprcPosRect->top,
                   TRUE);
    return S_OK;
}
STDMETHODIMP CStandInControl::ReactivateAndUndo()
{
    return E_NOTIMPL;
}

STDMETHODIMP CStandInControl::GetControlInfo(CONTROLINFO*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::OnMnemonic(MSG*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::OnAmbientPropertyChange(DISPID)
{
    return S_OK;
}
STDMETHODIMP CStandInControl::FreezeEvents(BOOL)
{
    return S_OK;
}

STDMETHODIMP CStandInControl::GetTypeInfoCount(UINT* pctinfo)
{
    // There is no type information, and GetIDsOfNames fails too, so callers must know the DISPIDs
    // beforehand.
    if (pctinfo)
        *pctinfo = 0;
    return S_OK;
}
STDMETHODIMP CStandInControl::GetTypeInfo(UINT, LCID, ITypeInfo** p)
{
    if (p)
        *p = NULL;
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*)
{
    // Set to empty first, so the caller gets a valid VARIANT even if OnInvoke writes nothing to
    // it.
    if (result)
        VariantInit(result);
    // Holds the control while OnInvoke runs, since an event fired from there may make the host
    // release it.
    AddRef();
    HRESULT hr = OnInvoke(dispid, flags, params, result);
    Release();
    return hr;
}

STDMETHODIMP CStandInControl::GetClassID(CLSID* pClassID)
{
    return GetUserClassID(pClassID);
}
STDMETHODIMP CStandInControl::IsDirty()
{
    // Reports no changes at any time. Load, Save and GetSizeMax agree with this: nothing is read
    // or written, and the size is 0.
    return S_FALSE;
}
STDMETHODIMP CStandInControl::Load(LPSTREAM)
{
    return S_OK;
}
STDMETHODIMP CStandInControl::Save(LPSTREAM, BOOL)
{
    return S_OK;
}
STDMETHODIMP CStandInControl::GetSizeMax(ULARGE_INTEGER* p)
{
    if (p)
        p->QuadPart = 0;
    return S_OK;
}
STDMETHODIMP CStandInControl::InitNew()
{
    return S_OK;
}

STDMETHODIMP CStandInControl::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    if (ppEnum == NULL)
        return E_POINTER;
    // The point is its own enumerator, so it is rewound for each enumeration, and the position is
    // shared with enumerators handed out earlier. AddRef on the control counts for the point as
    // well.
    m_pPoint->Reset();
    *ppEnum = static_cast<IEnumConnectionPoints*>(m_pPoint);
    AddRef();
    return S_OK;
}
STDMETHODIMP CStandInControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (ppCP == NULL)
        return E_POINTER;
    *ppCP = NULL;
    if (riid != m_iidEvents)
        return CONNECT_E_NOCONNECTION;
    *ppCP = static_cast<IConnectionPoint*>(m_pPoint);
    AddRef();
    return S_OK;
}

STDMETHODIMP CStandInControl::GetClassInfo(ITypeInfo** ppTI)
{
    if (ppTI)
        *ppTI = NULL;
    return E_NOTIMPL;
}
STDMETHODIMP CStandInControl::GetGUID(DWORD dwGuidKind, GUID* pGUID)
{
    if (pGUID == NULL)
        return E_POINTER;
    // The event interface is the one GUID on offer; a host can learn it here without a type
    // library.
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *pGUID = m_iidEvents;
    return S_OK;
}

// ---- class factory, unloading and registration ------------------------------------------

namespace
{

// Makes controls through the creator function it is given. A live factory counts as an object,
// which keeps the module loaded, and the private destructor leaves Release as the way to delete
// it.
class CFactory : public IClassFactory
{
public:
    explicit CFactory(StandInCreator create) : m_cRef(1), m_create(create) { ModuleAddRef(); }
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
        {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return InterlockedIncrement(&m_cRef); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG n = InterlockedDecrement(&m_cRef);
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        *ppv = NULL;
        if (outer != NULL)
            return CLASS_E_NOAGGREGATION;
        CStandInControl* c = m_create();
        if (c == NULL)
            return E_OUTOFMEMORY;
        // The control arrives with one reference. QueryInterface adds the client's and Release
        // drops the first; if QueryInterface fails, that Release deletes the control.
        HRESULT hr = c->QueryInterface(riid, ppv);
        c->Release();
        return hr;
    }
    STDMETHOD(LockServer)(BOOL lock) override
    {
        if (lock)
            InterlockedIncrement(&g_locks);
        else
            InterlockedDecrement(&g_locks);
        return S_OK;
    }

private:
    virtual ~CFactory() { ModuleRelease(); }
    LONG m_cRef;
    StandInCreator m_create;
};

// Builds the registry path of the class. The prefix has 23 characters and the GUID text with its
// braces 38, so with the terminator the key buffer must hold at least 62 bytes.
bool ClsidKey(REFCLSID clsid, char* key, size_t size)
{
    wchar_t wide[64];
    if (StringFromGUID2(clsid, wide, 64) == 0)
        return false;
    char text[64];
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), NULL, NULL);
    wsprintfA(key, "Software\\Classes\\CLSID\\%s", text);
    (void)size;
    return true;
}

// Creates the key if needed. A NULL name means the key's default value, and a NULL value creates
// the key alone. The stored length includes the terminator, as REG_SZ expects.
bool SetValue(HKEY root, const char* sub, const char* name, const char* value)
{
    HKEY h;
    if (RegCreateKeyExA(root, sub, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL) != ERROR_SUCCESS)
        return false;
    LONG r = ERROR_SUCCESS;
    if (value != NULL)
        r = RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(h);
    return r == ERROR_SUCCESS;
}

} // namespace

HRESULT StandInGetClassObject(REFCLSID wanted, REFCLSID own, StandInCreator create, REFIID riid,
                              void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    *ppv = NULL;
    if (wanted != own)
        return CLASS_E_CLASSNOTAVAILABLE;
    CFactory* f = new (std::nothrow) CFactory(create);
    if (f == NULL)
        return E_OUTOFMEMORY;
    HRESULT hr = f->QueryInterface(riid, ppv);
    // Drops the creation reference, leaving the client's, or deletes the factory if the interface
    // was refused.
    f->Release();
    return hr;
}

HRESULT StandInCanUnloadNow()
{
    return (g_objects == 0 && g_locks == 0) ? S_OK : S_FALSE;
}

HRESULT StandInRegister(REFCLSID clsid, const char* name, BOOL add)
{
    char key[128];
    if (!ClsidKey(clsid, key, sizeof(key)))
        return E_FAIL;
    if (!add)
    {
        // The result is not checked, so removing a class that is not registered also succeeds.
        SHDeleteKeyA(HKEY_CURRENT_USER, key);
        return S_OK;
    }
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(ThisModule(), path, MAX_PATH);
    // A length of MAX_PATH means the path was cut, and a cut path must not be registered.
    if (n == 0 || n >= MAX_PATH)
        return E_FAIL;
    char sub[192];
    wsprintfA(sub, "%s\\InprocServer32", key);
    char control[192];
    wsprintfA(control, "%s\\Control", key);
    // The current user's branch needs no administrator rights. InprocServer32 names the module to
    // load, Apartment ties each object to the thread apartment that made it, and the Control key
    // marks the class as a control.
    if (!SetValue(HKEY_CURRENT_USER, key, NULL, name) ||
        !SetValue(HKEY_CURRENT_USER, sub, NULL, path) ||
        !SetValue(HKEY_CURRENT_USER, sub, "ThreadingModel", "Apartment") ||
        !SetValue(HKEY_CURRENT_USER, control, NULL, NULL))
        return SELFREG_E_CLASS;
    return S_OK;
}
