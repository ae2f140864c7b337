// The control container: COleControlSite and the control members of CWnd.
#include "afxwin.h"
#include "AfxOcc.h"
#include "afxdisp.h"

#include <olectl.h>
#include <ocidl.h>

#include <new>
#include <vector>

namespace
{

// Sets "hr" in the trace and keeps the call sites short.
void OccTrace(const char* what, HRESULT hr)
{
    AfxWinTrace("afx: control container: %s failed (0x%08lX)\n", what,
                static_cast<unsigned long>(hr));
}

// Converts ANSI text to a BSTR that the caller must free with SysFreeString. Null text and a
// failed conversion both give an empty string.
BSTR AnsiToBstr(const char* text)
{
    if (text == NULL)
        return ::SysAllocString(L"");
    // The length -1 makes the count include the terminator: "abc" gives n = 4.
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    if (n <= 0)
        return ::SysAllocString(L"");
    // SysAllocStringLen adds room for a terminator of its own, so n - 1 characters are requested;
    // the second conversion then writes all n, for "abc" three characters and the zero.
    BSTR b = ::SysAllocStringLen(NULL, static_cast<UINT>(n - 1));
    if (b != NULL)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, b, n);
    return b;
}

// The class object of a control registered for the current user only. Windows merges
// HKEY_CURRENT_USER\Software\Classes into the classes the system's COM finds; where COM does
// not (Wine), the container looks the per-user in-process server up itself. Only an absolute
// path is loaded; the module stays loaded for the life of the process.
HRESULT GetPerUserClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    *ppv = NULL;
    wchar_t wide[64];
    // A GUID in braces takes 38 characters and a terminator, so both 64-element buffers hold it.
    if (::StringFromGUID2(clsid, wide, 64) == 0)
        return REGDB_E_CLASSNOTREG;
    char guid[64];
    ::WideCharToMultiByte(CP_ACP, 0, wide, -1, guid, sizeof(guid), NULL, NULL);
    char key[128];
    // The finished key has 23 + 38 + 15 = 76 characters, within the 128 of the buffer.
    wsprintfA(key, "Software\\Classes\\CLSID\\%s\\InprocServer32", guid);
    HKEY h;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    char path[MAX_PATH] = "";
    // One byte is held back because a registry string may be stored without its terminator; the
    // zero written after the query closes it. A path too long for the buffer makes the query fail,
    // and the class counts as not registered.
    DWORD type = 0, size = sizeof(path) - 1;
    LONG r = ::RegQueryValueExA(h, NULL, NULL, &type, reinterpret_cast<BYTE*>(path), &size);
    ::RegCloseKey(h);
    path[sizeof(path) - 1] = 0;
    // Only a plain string is accepted. A REG_EXPAND_SZ value is turned down, since its variables
    // are not expanded here.
    if (r != ERROR_SUCCESS || type != REG_SZ)
        return REGDB_E_CLASSNOTREG;
    // Accepts "C:\dir\x.ocx" and "\\server\share\x.ocx". "x.ocx" and "C:x.ocx" are refused,
    // because they would be resolved through the search path or the current directory.
    bool absolute =
        (path[0] != 0 && path[1] == ':' && path[2] == '\\') || (path[0] == '\\' && path[1] == '\\');
    if (!absolute)
        return REGDB_E_CLASSNOTREG;
    // With this flag, the DLLs that the control depends on are looked for in the control's own
    // directory instead of the program's. The flag needs an absolute path, which the test above
    // ensures.
    HMODULE module = ::LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == NULL)
        return CO_E_DLLNOTFOUND;
    typedef HRESULT(STDAPICALLTYPE * GetClassObjectFn)(REFCLSID, REFIID, void**);
    GetClassObjectFn get =
        reinterpret_cast<GetClassObjectFn>(::GetProcAddress(module, "DllGetClassObject"));
    if (get == NULL)
        return CO_E_ERRORINDLL;
    // From here the result is the server's own: on success the caller holds a reference to the
    // class object in *ppv and must release it.
    return get(clsid, riid, ppv);
}

// Asks COM first and turns to the per-user lookup only when COM reports the class as unregistered
// or the registry as unreadable. Other errors, such as a registered server that fails to load, go
// back unchanged, so the real cause reaches the trace.
HRESULT GetControlClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    HRESULT hr = ::CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, NULL, riid, ppv);
    if (hr == REGDB_E_CLASSNOTREG || hr == REGDB_E_READREGDB)
        hr = GetPerUserClassObject(clsid, riid, ppv);
    return hr;
}

} // namespace

// Starts OLE once per thread, because COM's apartment belongs to a thread. The outcome is
// remembered, failure included: after a failed first attempt, later calls on that thread return
// FALSE without trying again.
BOOL AfxOleInitThread()
{
    static thread_local int state = 0; // 0 not tried, 1 started, 2 failed
    if (state == 0)
    {
        HRESULT hr = ::OleInitialize(NULL);
        // RPC_E_CHANGED_MODE: COM runs multithreaded on this thread; in-process apartment
        // controls still load, so go on.
        state = (SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE) ? 1 : 2;
        if (state == 2)
            OccTrace("OleInitialize", hr);
    }
    return state == 1;
}

void AfxEnableControlContainer()
{
    AfxOleInitThread();
}

// ---- the event sink: an IDispatch of its own identity ------------------------------------

class COleControlSite::CEventSink : public IDispatch
{
public:
    // The count starts at 1 for the site, which gives that reference back in Shutdown. The control
    // takes its own references when it is connected.
    CEventSink(COleControlSite* pSite, REFIID iidEvents)
        : m_cRef(1), m_pSite(pSite), m_iid(iidEvents)
    {
    }
    // Cuts the link to the site. A control may hold the sink longer than the site lives; later
    // events then find a null pointer and are dropped.
    void Detach() { m_pSite = NULL; }

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        // The control's event interface is a dispatch interface and has the same vtable as
        // IDispatch, so one pointer serves all three identifiers. Without the match on m_iid, a
        // control that asks for its own event interface during Advise would refuse the connection.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_iid)
        {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ::InterlockedIncrement(&m_cRef); }
    STDMETHOD_(ULONG, Release)() override
    {
        // The new count is kept in a local variable because m_cRef must not be read once the
        // object has deleted itself.
        LONG n = ::InterlockedDecrement(&m_cRef);
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)
    (DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO*,
     UINT*) override
    {
        if (pResult != NULL)
            ::VariantInit(pResult);
        // FireEvent's target receives a valid DISPPARAMS even if the control passed none: an empty
        // one with no arguments stands in. The control gets S_OK whether or not anyone handled the
        // event.
        if (m_pSite != NULL)
        {
            DISPPARAMS none = {NULL, NULL, 0, 0};
            m_pSite->FireEvent(dispid, pParams != NULL ? pParams : &none);
        }
        return S_OK;
    }

private:
    // Private, so that the sink cannot be deleted directly or put on the stack; its life ends
    // through Release.
    virtual ~CEventSink() {}
    LONG m_cRef;
    COleControlSite* m_pSite;
    IID m_iid;
};

// ---- the site ----------------------------------------------------------------------------

COleControlSite::COleControlSite(CWnd* pWnd, HWND hWndParent, UINT nID, const RECT& rect)
    : m_cRef(1), m_pWnd(pWnd), m_hWndParent(hWndParent), m_hWndCtrl(NULL), m_nID(nID), m_rect(rect),
      m_pObject(NULL), m_pInPlace(NULL), m_pDispatch(NULL), m_pSink(NULL), m_pEventPoint(NULL),
      m_dwEventCookie(0), m_pEventTarget(NULL), m_bInPlaceActive(FALSE)
{
}

// Covers a site released without an earlier Shutdown. After one, the pointers are already null and
// this call finds nothing to release.
COleControlSite::~COleControlSite()
{
    Shutdown(FALSE);
}

STDMETHODIMP COleControlSite::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    // The site has several COM bases, each with its own IUnknown. COM requires that the same
    // pointer is given for IID_IUnknown every time, so it is taken through IOleClientSite. The
    // casts matter: they choose the right vtable for each interface.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        *ppv = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
        *ppv = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IDispatch)
        *ppv = static_cast<IDispatch*>(this);
    else
    {
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControlSite::AddRef()
{
    return ::InterlockedIncrement(&m_cRef);
}

STDMETHODIMP_(ULONG) COleControlSite::Release()
{
    LONG n = ::InterlockedDecrement(&m_cRef);
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP COleControlSite::SaveObject()
{
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk)
        *ppmk = NULL;
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::GetContainer(IOleContainer** ppContainer)
{
    if (ppContainer)
        *ppContainer = NULL;
    // The site offers no IOleContainer, so a control cannot list its neighbours or reach the
    // container through it.
    return E_NOINTERFACE;
}
STDMETHODIMP COleControlSite::ShowObject()
{
    return S_OK;
}
STDMETHODIMP COleControlSite::OnShowWindow(BOOL)
{
    return S_OK;
}
STDMETHODIMP COleControlSite::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

// Gives the control the parent window, in which it creates its own window during in-place
// activation.
STDMETHODIMP COleControlSite::GetWindow(HWND* phwnd)
{
    if (phwnd == NULL)
        return E_POINTER;
    *phwnd = m_hWndParent;
    return m_hWndParent != NULL ? S_OK : E_FAIL;
}
STDMETHODIMP COleControlSite::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::CanInPlaceActivate()
{
    // Once the CWnd has been separated from the site, at destruction or after a failed creation, a
    // control that tries to activate again is refused.
    return m_pWnd != NULL ? S_OK : S_FALSE;
}
STDMETHODIMP COleControlSite::OnInPlaceActivate()
{
    // Shutdown reads this flag to decide whether the control still has to be deactivated. It
    // follows the control's own reports, not the container's requests.
    m_bInPlaceActive = TRUE;
    return S_OK;
}
STDMETHODIMP COleControlSite::OnUIActivate()
{
    return S_OK;
}
// Tells the control where to place itself. There is no frame or document interface to offer, so
// both are null; position and clipping rectangle are the same m_rect, and no accelerators are
// shared.
STDMETHODIMP COleControlSite::GetWindowContext(IOleInPlaceFrame** ppFrame,
                                               IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                               LPRECT lprcClipRect,
                                               LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    if (ppFrame)
        *ppFrame = NULL;
    if (ppDoc)
        *ppDoc = NULL;
    if (lprcPosRect)
        *lprcPosRect = m_rect;
    if (lprcClipRect)
        *lprcClipRect = m_rect;
    if (lpFrameInfo)
    {
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = m_hWndParent;
        lpFrameInfo->haccel = NULL;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}
STDMETHODIMP COleControlSite::Scroll(SIZE)
{
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::OnUIDeactivate(BOOL)
{
    return S_OK;
}
STDMETHODIMP COleControlSite::OnInPlaceDeactivate()
{
    m_bInPlaceActive = FALSE;
    return S_OK;
}
STDMETHODIMP COleControlSite::DiscardUndoState()
{
    return S_OK;
}
STDMETHODIMP COleControlSite::DeactivateAndUndo()
{
    return m_pInPlace != NULL ? m_pInPlace->UIDeactivate() : S_OK;
}
STDMETHODIMP COleControlSite::OnPosRectChange(LPCRECT lprcPosRect)
{
    if (lprcPosRect == NULL)
        return E_POINTER;
    // The control's wish is granted as it is: the rectangle is stored and handed back through
    // SetObjectRects, which is what actually moves the control. While activation is still running
    // m_pInPlace is null, and then only the stored rectangle changes.
    m_rect = *lprcPosRect;
    if (m_pInPlace != NULL)
        m_pInPlace->SetObjectRects(&m_rect, &m_rect);
    return S_OK;
}

STDMETHODIMP COleControlSite::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo)
        *pctinfo = 0;
    return S_OK;
}
STDMETHODIMP COleControlSite::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = NULL;
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}
// Answers the control's questions about ambient properties. Anything not listed gives
// DISP_E_MEMBERNOTFOUND, on which a control falls back to its own default.
STDMETHODIMP COleControlSite::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS*,
                                     VARIANT* pVarResult, EXCEPINFO*, UINT*)
{
    if (pVarResult == NULL)
        return E_POINTER;
    ::VariantInit(pVarResult);
    switch (dispIdMember)
    {
    // TRUE means the control is running, not being laid out in a designer. The three properties
    // below are FALSE to match: the control reacts to input and draws no grab handles or hatching.
    case DISPID_AMBIENT_USERMODE:
        pVarResult->vt = VT_BOOL;
        pVarResult->boolVal = VARIANT_TRUE;
        return S_OK;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
        pVarResult->vt = VT_BOOL;
        pVarResult->boolVal = VARIANT_FALSE;
        return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

// Creates the control, initializes it, activates it in place and connects its events, in that
// order. On failure it returns at once and leaves what it has obtained in the members; the caller
// must then call Shutdown, as AfxCreateControlSite does.
HRESULT COleControlSite::CreateAndActivate(REFCLSID clsid, BSTR bstrLicKey)
{
    HRESULT hr;
    if (bstrLicKey != NULL)
    {
        // A licensed control has to be created through IClassFactory2, the factory interface that
        // takes the key. A class without that interface fails here; there is no second attempt
        // without the key.
        IClassFactory2* pFactory = NULL;
        hr = GetControlClassObject(clsid, IID_IClassFactory2, reinterpret_cast<void**>(&pFactory));
        if (FAILED(hr))
            return OccTrace("CoGetClassObject", hr), hr;
        hr = pFactory->CreateInstanceLic(NULL, NULL, IID_IOleObject, bstrLicKey,
                                         reinterpret_cast<void**>(&m_pObject));
        pFactory->Release();
    }
    else
    {
        IClassFactory* pFactory = NULL;
        hr = GetControlClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&pFactory));
        if (SUCCEEDED(hr))
        {
            hr = pFactory->CreateInstance(NULL, IID_IOleObject,
                                          reinterpret_cast<void**>(&m_pObject));
            pFactory->Release();
        }
    }
    // A factory that reports success but delivers no object is turned into E_FAIL, so the caller
    // cannot take it for a success.
    if (FAILED(hr) || m_pObject == NULL)
        return OccTrace("creating the control", hr), FAILED(hr) ? hr : E_FAIL;

    // misc stays 0 if the control does not report its status, and the site is then set after
    // InitNew. A control with OLEMISC_SETCLIENTSITEFIRST needs the site earlier, because it reads
    // ambient properties while it initializes.
    DWORD misc = 0;
    m_pObject->GetMiscStatus(DVASPECT_CONTENT, &misc);
    IOleClientSite* pClientSite = static_cast<IOleClientSite*>(this);
    if (misc & OLEMISC_SETCLIENTSITEFIRST)
        m_pObject->SetClientSite(pClientSite);

    // A new control without persisted state.
    IPersistStreamInit* pPersist = NULL;
    if (SUCCEEDED(
            m_pObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&pPersist))))
    {
        hr = pPersist->InitNew();
        pPersist->Release();
        if (FAILED(hr))
            return OccTrace("IPersistStreamInit::InitNew", hr), hr;
    }
    if (!(misc & OLEMISC_SETCLIENTSITEFIRST))
        m_pObject->SetClientSite(pClientSite);
    m_pObject->SetHostNames(L"PEXA", NULL);

    // During this call the control calls back into the site, for its parent window, its rectangle
    // and OnInPlaceActivate, so m_hWndParent and m_rect must be valid beforehand; the constructor
    // sets them.
    hr = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, NULL, pClientSite, 0, m_hWndParent, &m_rect);
    if (FAILED(hr))
        return OccTrace("OLEIVERB_INPLACEACTIVATE", hr), hr;
    hr = m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlace));
    if (FAILED(hr))
        return OccTrace("IOleInPlaceObject", hr), hr;
    // The window is required, since the CWnd is later attached to it by subclassing. A control
    // that activates without one is treated as a failure.
    hr = m_pInPlace->GetWindow(&m_hWndCtrl);
    if (FAILED(hr) || m_hWndCtrl == NULL || !::IsWindow(m_hWndCtrl))
    {
        m_hWndCtrl = NULL;
        OccTrace("the control's window (windowless controls are not hosted)", hr);
        return E_FAIL;
    }
    // A control without IDispatch is still hosted; InvokeHelperV then returns E_UNEXPECTED for its
    // properties and methods.
    if (FAILED(m_pObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pDispatch))))
        m_pDispatch = NULL;
    // Events are connected last, so those fired during initialization and activation do not reach
    // the parent. A failure to connect does not fail the creation: the control works, but
    // silently.
    ConnectEvents();
    return S_OK;
}

// Finds the control's outgoing interface and advises a new sink on it. Each way out releases the
// interfaces fetched here, except a connected point, which is kept in m_pEventPoint for Shutdown.
void COleControlSite::ConnectEvents()
{
    // The default source interface: from the class information, else the first connection
    // point the control offers.
    IID iidEvents = IID_NULL;
    IProvideClassInfo2* pInfo2 = NULL;
    if (SUCCEEDED(
            m_pObject->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&pInfo2))))
    {
        if (FAILED(pInfo2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &iidEvents)))
            iidEvents = IID_NULL;
        pInfo2->Release();
    }
    IConnectionPointContainer* pContainer = NULL;
    if (FAILED(m_pObject->QueryInterface(IID_IConnectionPointContainer,
                                         reinterpret_cast<void**>(&pContainer))))
        return; // a control without events
    IConnectionPoint* pPoint = NULL;
    if (iidEvents != IID_NULL)
        pContainer->FindConnectionPoint(iidEvents, &pPoint);
    // Reached when the control names no default source or has no connection point for it. The
    // first point in the enumeration is taken then, and its interface identifier becomes the one
    // the sink answers to; if the point cannot tell it, IID_IDispatch is used.
    if (pPoint == NULL)
    {
        IEnumConnectionPoints* pEnum = NULL;
        if (SUCCEEDED(pContainer->EnumConnectionPoints(&pEnum)) && pEnum != NULL)
        {
            ULONG fetched = 0;
            if (pEnum->Next(1, &pPoint, &fetched) != S_OK || fetched != 1)
                pPoint = NULL;
            pEnum->Release();
        }
        if (pPoint != NULL && FAILED(pPoint->GetConnectionInterface(&iidEvents)))
            iidEvents = IID_IDispatch;
    }
    pContainer->Release();
    if (pPoint == NULL)
        return;
    m_pSink = new (std::nothrow) CEventSink(this, iidEvents);
    if (m_pSink == NULL)
    {
        pPoint->Release();
        return;
    }
    HRESULT hr = pPoint->Advise(static_cast<IDispatch*>(m_pSink), &m_dwEventCookie);
    // The sink stays in m_pSink after a failure and is released by Shutdown. m_pEventPoint remains
    // null, so Shutdown does not call Unadvise for a connection that was not made.
    if (FAILED(hr))
    {
        OccTrace("IConnectionPoint::Advise", hr);
        m_dwEventCookie = 0;
        pPoint->Release();
        return;
    }
    // The reference obtained from the container passes to the member here, so there is no Release
    // on this path.
    m_pEventPoint = pPoint;
}

// Passes an event to the parent together with the control's CWnd and identifier. Events are
// dropped when the parent is not a CControlEventTarget, and from the moment the CWnd is separated
// from the site.
void COleControlSite::FireEvent(DISPID dispid, DISPPARAMS* pParams)
{
    if (m_pWnd == NULL || m_pEventTarget == NULL)
        return;
    m_pEventTarget->OnControlEvent(m_pWnd, m_nID, dispid, pParams);
}

// Undoes CreateAndActivate at whatever stage it stopped: each member is tested, released and
// cleared, so a second call does nothing. Events go first, so that what the control fires while
// closing no longer reaches the parent. bClose chooses between a full close and merely dropping
// the references.
void COleControlSite::Shutdown(BOOL bClose)
{
    if (m_pEventPoint != NULL)
    {
        m_pEventPoint->Unadvise(m_dwEventCookie);
        m_pEventPoint->Release();
        m_pEventPoint = NULL;
    }
    m_dwEventCookie = 0;
    if (m_pSink != NULL)
    {
        // Detaching comes before the release because the control may still hold the sink, which
        // would otherwise keep a pointer to a deleted site.
        m_pSink->Detach();
        m_pSink->Release();
        m_pSink = NULL;
    }
    if (m_pDispatch != NULL)
    {
        m_pDispatch->Release();
        m_pDispatch = NULL;
    }
    if (m_pInPlace != NULL)
    {
        // Deactivation must come before the release of this interface and the Close below. It is
        // skipped if the control has already reported itself inactive.
        if (bClose && m_bInPlaceActive)
            m_pInPlace->InPlaceDeactivate();
        m_pInPlace->Release();
        m_pInPlace = NULL;
    }
    if (m_pObject != NULL)
    {
        // The member is cleared before the control is called, so a nested Shutdown triggered by
        // Close does not close and release the object a second time.
        IOleObject* pObject = m_pObject;
        m_pObject = NULL;
        if (bClose)
            pObject->Close(OLECLOSE_NOSAVE);
        // The control holds a reference to the site and the site holds one to the control. Taking
        // the site away breaks this cycle; without it neither count could reach zero.
        pObject->SetClientSite(NULL);
        pObject->Release();
    }
    m_hWndCtrl = NULL;
}

// Builds the arguments (reverse order, as IDispatch wants them) and calls the control.
HRESULT COleControlSite::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                       const BYTE* pbParamInfo, va_list argList)
{
    if (m_pDispatch == NULL)
        return E_UNEXPECTED;
    std::vector<VARTYPE> types;
    // The parameter types come as a byte string that ends with 0, one byte for each argument in
    // argList. A null pointer means no arguments.
    if (pbParamInfo != NULL)
        for (const BYTE* p = pbParamInfo; *p != 0; ++p)
            types.push_back(*p);
    std::vector<VARIANTARG> args(types.size());
    for (size_t i = 0; i < types.size(); ++i)
    {
        // The first argument goes into the last slot: with three parameters, i = 0 fills args[2]
        // and i = 2 fills args[0].
        VARIANTARG& v = args[types.size() - 1 - i];
        ::VariantInit(&v);
        VARTYPE t = types[i];
        bool byRef = (t & VT_MFCBYREF) != 0;
        t &= ~VT_MFCBYREF;
        // For a parameter by reference the caller passes a pointer, which the control writes
        // through directly: VT_I4 with VT_MFCBYREF becomes VT_I4 | VT_BYREF. The memory remains
        // the caller's.
        if (byRef)
        {
            v.vt = static_cast<VARTYPE>(t | VT_BYREF);
            v.byref = va_arg(argList, void*);
            continue;
        }
        v.vt = t;
        switch (t)
        {
        // Small integers are read as int because C++ promotes them when they pass through an
        // ellipsis; va_arg with short or BYTE would be undefined.
        case VT_I2: v.iVal = static_cast<SHORT>(va_arg(argList, int)); break;
        case VT_I4: v.lVal = va_arg(argList, long); break;
        case VT_UI1: v.bVal = static_cast<BYTE>(va_arg(argList, int)); break;
        case VT_R8: v.dblVal = va_arg(argList, double); break;
        // BOOL and VARIANT_BOOL differ: TRUE is 1, whereas VARIANT_TRUE is -1, so the value is
        // translated and not copied.
        case VT_BOOL: v.boolVal = va_arg(argList, BOOL) ? VARIANT_TRUE : VARIANT_FALSE; break;
        // The BSTR made here belongs to this call and is freed after Invoke, or on the way out
        // when a later parameter type is not supported.
        case VT_BSTR: v.bstrVal = AnsiToBstr(va_arg(argList, const char*)); break;
        // Interface pointers are stored without AddRef. They are lent for the duration of the
        // call, and the caller's reference is neither added to nor released.
        case VT_DISPATCH: v.pdispVal = va_arg(argList, IDispatch*); break;
        case VT_UNKNOWN: v.punkVal = va_arg(argList, IUnknown*); break;
        case VT_VARIANT:
        {
            const VARIANT* src = va_arg(argList, const VARIANT*);
            // VariantCopy clears its destination first, so the slot has to be a valid, empty
            // VARIANT. A null source leaves it empty.
            v.vt = VT_EMPTY;
            if (src != NULL)
                ::VariantCopy(&v, const_cast<VARIANT*>(src));
            break;
        }
        default:
            // The size of an unknown type is not known, so the arguments after it cannot be read
            // from the list either; the call is given up before the control sees it.
            AfxWinTrace("afx: InvokeHelper: parameter type %u is not supported\n", t);
            for (size_t k = 0; k < args.size(); ++k)
                if (args[k].vt == VT_BSTR || args[k].vt == VT_VARIANT)
                    ::VariantClear(&args[k]);
            return E_INVALIDARG;
        }
    }

    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {args.empty() ? NULL : args.data(), NULL, static_cast<UINT>(args.size()),
                         0};
    // Automation requires the new value of a property to be passed as the named argument
    // DISPID_PROPERTYPUT. It is the last parameter, thus args[0] in the reversed array, and the
    // one name covers exactly that slot.
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
    {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    ::VariantInit(&result);
    EXCEPINFO excep;
    memset(&excep, 0, sizeof(excep));
    UINT argErr = 0;
    // When no result is wanted the control gets a null pointer instead of an empty VARIANT, since
    // some methods and property puts reject a result pointer.
    HRESULT hr = m_pDispatch->Invoke(dwDispID, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params,
                                     vtRet == VT_EMPTY ? NULL : &result, &excep, &argErr);
    for (size_t k = 0; k < args.size(); ++k)
        if (!(args[k].vt & VT_BYREF) && (args[k].vt == VT_BSTR || args[k].vt == VT_VARIANT))
            ::VariantClear(&args[k]);
    // The strings in EXCEPINFO are allocated by the control and belong to the caller of Invoke, so
    // they are freed here.
    if (excep.bstrSource)
        ::SysFreeString(excep.bstrSource);
    if (excep.bstrDescription)
        ::SysFreeString(excep.bstrDescription);
    if (excep.bstrHelpFile)
        ::SysFreeString(excep.bstrHelpFile);
    // A failed call does not return yet: the empty result goes through the conversion below, so
    // that the caller's variable receives zero instead of staying uninitialized.
    if (FAILED(hr))
    {
        AfxWinTrace("afx: dispatch id %ld failed (0x%08lX)\n", static_cast<long>(dwDispID),
                    static_cast<unsigned long>(hr));
        ::VariantClear(&result);
        result.vt = VT_EMPTY;
    }
    if (vtRet == VT_EMPTY || pvRet == NULL)
    {
        ::VariantClear(&result);
        return hr;
    }
    // Convert to the requested type; an unconvertible or missing result gives zero.
    VARTYPE want = vtRet == VT_BSTR ? VT_BSTR : vtRet;
    if (result.vt != want && FAILED(::VariantChangeType(&result, &result, 0, want)))
    {
        ::VariantClear(&result);
        result.vt = VT_EMPTY;
    }
    bool have = result.vt == want;
    // pvRet must point to the C++ type that goes with vtRet, which the compiler cannot check:
    // short for VT_I2, a four-byte BOOL for VT_BOOL, a CString for VT_BSTR.
    switch (vtRet)
    {
    case VT_I2: *static_cast<short*>(pvRet) = have ? result.iVal : 0; break;
    case VT_I4: *static_cast<long*>(pvRet) = have ? result.lVal : 0; break;
    case VT_UI1: *static_cast<BYTE*>(pvRet) = have ? result.bVal : 0; break;
    case VT_R8: *static_cast<double*>(pvRet) = have ? result.dblVal : 0.0; break;
    // Turned back into TRUE or FALSE, so a VARIANT_TRUE of -1 arrives as 1 and comparisons with
    // TRUE work.
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = have && result.boolVal != VARIANT_FALSE; break;
    case VT_BSTR:
    {
        CString& s = *static_cast<CString*>(pvRet);
        s.Empty();
        if (have && result.bstrVal != NULL)
        {
            int n = ::WideCharToMultiByte(CP_ACP, 0, result.bstrVal, -1, NULL, 0, NULL, NULL);
            // The count includes the terminator, so n = 1 is an empty string and 0 a failed
            // conversion; in both cases the CString stays empty.
            if (n > 1)
            {
                std::vector<char> buf(static_cast<size_t>(n));
                ::WideCharToMultiByte(CP_ACP, 0, result.bstrVal, -1, buf.data(), n, NULL, NULL);
                s = buf.data();
            }
        }
        break;
    }
    case VT_DISPATCH:
        *static_cast<IDispatch**>(pvRet) = NULL;
        if (have)
        {
            *static_cast<IDispatch**>(pvRet) = result.pdispVal;
            // Marking the result empty keeps the VariantClear below from releasing the pointer
            // just handed out.
            result.vt = VT_EMPTY; // the caller owns the reference
        }
        break;
    case VT_VARIANT: ::VariantCopy(static_cast<VARIANT*>(pvRet), &result); break;
    default: AfxWinTrace("afx: InvokeHelper: result type %u is not supported\n", vtRet); break;
    }
    ::VariantClear(&result);
    // This is the outcome of Invoke alone. A result that could not be converted shows up as zero
    // in *pvRet, not as an error here.
    return hr;
}

// ---- CWnd's control members --------------------------------------------------------------

BOOL AfxCreateControlSite(CWnd* pWnd, REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, BSTR bstrLicKey)
{
    HWND hWndParent = pParentWnd->GetSafeHwnd();
    // The parent needs a window, because the control creates its own inside it, and the CWnd must
    // not be attached to a window yet, because it is about to be attached to the control's.
    if (hWndParent == NULL || pWnd->m_hWnd != NULL || !AfxOleInitThread())
        return FALSE;
    COleControlSite* pSite = new (std::nothrow) COleControlSite(pWnd, hWndParent, nID, rect);
    if (pSite == NULL)
        return FALSE;
    // The parent receives events only if its class also derives from CControlEventTarget;
    // otherwise the cast gives null and FireEvent drops them.
    pSite->m_pEventTarget = dynamic_cast<CControlEventTarget*>(pParentWnd);
    pWnd->m_pCtrlSite = pSite;
    HRESULT hr = pSite->CreateAndActivate(clsid, bstrLicKey);
    // From here on the control's window sends its messages through the CWnd. If that fails the
    // control is of no use to the caller, so it is treated like a failed creation.
    if (SUCCEEDED(hr) && !pWnd->SubclassWindow(pSite->m_hWndCtrl))
        hr = E_FAIL;
    if (FAILED(hr))
    {
        // Both links between CWnd and site are cut before the shutdown, so callbacks from the
        // closing control reach neither a half-built CWnd nor the parent. Release gives back the
        // reference from the constructor.
        pWnd->m_pCtrlSite = NULL;
        pSite->m_pWnd = NULL;
        pSite->Shutdown(TRUE);
        pSite->Release();
        return FALSE;
    }
    HWND hWnd = pSite->m_hWndCtrl;
    ::SetWindowLongPtr(hWnd, GWLP_ID, static_cast<LONG_PTR>(nID));
    if (pszWindowName != NULL)
        ::SetWindowText(hWnd, pszWindowName);
    // The style's visibility, border and tab stop apply to the control's window.
    const DWORD kApplied = WS_BORDER | WS_TABSTOP | WS_GROUP | WS_DISABLED;
    // Bits outside kApplied keep the value the control gave them. Visibility goes through
    // ShowWindow instead of the style word, and SW_SHOWNA shows the control without activating it.
    LONG style = ::GetWindowLong(hWnd, GWL_STYLE);
    ::SetWindowLong(hWnd, GWL_STYLE, static_cast<LONG>((style & ~kApplied) | (dwStyle & kApplied)));
    ::ShowWindow(hWnd, (dwStyle & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    return TRUE;
}

// Both overloads end here, and AfxCreateControlSite does the work. A file with saved state is
// reported in the trace and ignored, so the control starts as new; the BOOL for storage has no
// effect.
BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CFile* pPersist, BOOL, BSTR bstrLicKey)
{
    if (pPersist != NULL)
        AfxWinTrace("afx: CreateControl: persisted state is not supported; starting empty\n");
    return AfxCreateControlSite(this, clsid, pszWindowName, dwStyle, rect, pParentWnd, nID,
                                bstrLicKey);
}

BOOL CWnd::CreateControl(LPCTSTR pszProgID, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CFile* pPersist, BOOL bStorage,
                         BSTR bstrLicKey)
{
    // OLE is started before the lookup below; the second check in AfxCreateControlSite then merely
    // reads the remembered state.
    if (pszProgID == NULL || !AfxOleInitThread())
        return FALSE;
    CLSID clsid;
    BSTR progId = AnsiToBstr(pszProgID);
    // The text may be a class identifier in braces as well as a ProgID; the first character
    // decides which conversion is used.
    HRESULT hr =
        progId[0] == L'{' ? ::CLSIDFromString(progId, &clsid) : ::CLSIDFromProgID(progId, &clsid);
    ::SysFreeString(progId);
    if (FAILED(hr))
        return OccTrace("CLSIDFromProgID", hr), FALSE;
    return CreateControl(clsid, pszWindowName, dwStyle, rect, pParentWnd, nID, pPersist, bStorage,
                         bstrLicKey);
}

// The varargs front end of InvokeHelperV. The arguments after pbParamInfo must match its bytes in
// number and type, since nothing checks them; a mismatch reads the wrong memory.
HRESULT CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                           const BYTE* pbParamInfo, ...)
{
    if (m_pCtrlSite == NULL)
    {
        AfxWinTrace("afx: InvokeHelper(%ld) without a control\n", static_cast<long>(dwDispID));
        return E_UNEXPECTED;
    }
    va_list args;
    va_start(args, pbParamInfo);
    HRESULT hr = m_pCtrlSite->InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
    va_end(args);
    return hr;
}

// A property read is a call without parameters. pvProp must point to the type that InvokeHelperV
// writes for vtProp, for example a CString for VT_BSTR, and receives zero or an empty value if the
// read fails.
HRESULT CWnd::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp)
{
    return InvokeHelper(dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp, NULL);
}

HRESULT CWnd::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    if (m_pCtrlSite == NULL)
        return E_UNEXPECTED;
    // The single type is made into the zero-terminated list InvokeHelperV expects: VT_BSTR, which
    // is 8, gives {8, 0}. One byte must hold the type, so VT_BYREF (0x4000) cannot be passed this
    // way.
    BYTE params[2] = {static_cast<BYTE>(vtProp), 0};
    // Interface pointers are assigned by reference, so that the property refers to the object
    // itself; a plain put might instead assign the object's default value.
    WORD flags = (vtProp == VT_DISPATCH || vtProp == VT_UNKNOWN) ? DISPATCH_PROPERTYPUTREF
                                                                 : DISPATCH_PROPERTYPUT;
    va_list args;
    va_start(args, vtProp);
    HRESULT hr = m_pCtrlSite->InvokeHelperV(dwDispID, flags, VT_EMPTY, NULL, params, args);
    va_end(args);
    return hr;
}

IUnknown* CWnd::GetControlUnknown()
{
    return m_pCtrlSite != NULL ? static_cast<IUnknown*>(m_pCtrlSite->GetObject()) : NULL;
}

// Ends the control for good and returns TRUE, or FALSE if the CWnd hosts none. The handle is
// copied first, since m_hWnd may already be cleared when the control has destroyed its window.
BOOL AfxDestroyControl(CWnd* pWnd)
{
    COleControlSite* pSite = pWnd->m_pCtrlSite;
    if (pSite == NULL)
        return FALSE;
    HWND hWnd = pWnd->m_hWnd;
    // Both links are cut before the shutdown. Destroying the window sends messages that can lead
    // back here or to AfxReleaseControlSite; a nested call then finds no site and does not release
    // it twice.
    pWnd->m_pCtrlSite = NULL;
    pSite->m_pWnd = NULL;
    pSite->Shutdown(TRUE); // the control destroys its window on deactivation
    pSite->Release();
    if (hWnd != NULL && ::IsWindow(hWnd))
        ::DestroyWindow(hWnd); // a control that left its window behind
    return TRUE;
}

// Closes the control and drops the site in the same order as AfxDestroyControl, but does not
// destroy a window that the control leaves behind.
void AfxReleaseControlSite(CWnd* pWnd)
{
    COleControlSite* pSite = pWnd->m_pCtrlSite;
    if (pSite == NULL)
        return;
    pWnd->m_pCtrlSite = NULL;
    pSite->m_pWnd = NULL;
    pSite->Shutdown(TRUE);
    pSite->Release();
}
