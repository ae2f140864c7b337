// Hosting ActiveX controls: a minimal control container.
//
// CWnd::CreateControl makes the control (CoCreateInstance, or IClassFactory2 with a licence
// key), gives it a COleControlSite as its client site, initialises it empty
// (IPersistStreamInit::InitNew), activates it in place in the parent window and attaches the
// CWnd to the control's own window (subclassed, so the wrapper's message map sees its
// messages), with the given id, text and visibility. The site also connects an event sink to
// the control's default source interface; each event goes to the control's event target
// (the parent window when it derives from CControlEventTarget, or the one set with
// SetEventTarget).
//
// Life: the site lives while the CWnd holds the control. CWnd::DestroyWindow closes the
// control (which destroys its window); a control window that goes with its parent lets the
// site go at WM_NCDESTROY. Everything runs on the thread that created the control (an
// apartment-threaded in-process server).
//
// Dispatch calls (CWnd::InvokeHelper, GetProperty, SetProperty) take MFC's parameter strings
// (VTS_*); text parameters are narrow strings, converted to BSTR here; by-reference
// parameters pass the caller's pointer through (in-process only). Results are converted to
// the requested type; a failed call is logged and leaves the result zero.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

class CWnd;

// Parameter type strings for InvokeHelper: one byte per parameter.
#define VT_MFCBYREF 0x40
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"

// Receives events fired by hosted controls.
class CControlEventTarget
{
public:
    // pParams->rgvarg holds the arguments in reverse order, as IDispatch::Invoke gets them.
    virtual void OnControlEvent(CWnd* pControl, UINT nID, DISPID dispid, DISPPARAMS* pParams) = 0;

protected:
    ~CControlEventTarget() {}
};

// Starts OLE on the calling thread once (kept until the thread ends). FALSE on failure.
BOOL AfxOleInitThread();

class COleControlSite : public IOleClientSite, public IOleInPlaceSite, public IDispatch
{
public:
    // The control's IDispatch (not AddRef'd), its window, the wrapper and the events' target.
    IDispatch* GetDispatch() const { return m_pDispatch; }
    IOleObject* GetObject() const { return m_pObject; }
    HWND GetControlWindow() const { return m_hWndCtrl; }
    UINT GetID() const { return m_nID; }
    void SetEventTarget(CControlEventTarget* pTarget) { m_pEventTarget = pTarget; }
    CControlEventTarget* GetEventTarget() const { return m_pEventTarget; }
    // TRUE when an event sink is connected to the control.
    BOOL IsEventSinkConnected() const { return m_dwEventCookie != 0; }

    HRESULT InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                          const BYTE* pbParamInfo, va_list argList);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IOleClientSite
    STDMETHOD(SaveObject)() override;
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** ppmk) override;
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) override;
    STDMETHOD(ShowObject)() override;
    STDMETHOD(OnShowWindow)(BOOL) override;
    STDMETHOD(RequestNewObjectLayout)() override;
    // IOleWindow / IOleInPlaceSite
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL) override;
    STDMETHOD(CanInPlaceActivate)() override;
    STDMETHOD(OnInPlaceActivate)() override;
    STDMETHOD(OnUIActivate)() override;
    STDMETHOD(GetWindowContext)
    (IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
     LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
    STDMETHOD(Scroll)(SIZE) override;
    STDMETHOD(OnUIDeactivate)(BOOL) override;
    STDMETHOD(OnInPlaceDeactivate)() override;
    STDMETHOD(DiscardUndoState)() override;
    STDMETHOD(DeactivateAndUndo)() override;
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) override;
    // IDispatch: the ambient properties (user mode, no UI-dead, the parent's font is not
    // offered).
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* pVarResult, EXCEPINFO*,
     UINT*) override;

private:
    class CEventSink;
    friend class CWnd;
    friend BOOL AfxDestroyControl(CWnd*);
    friend void AfxReleaseControlSite(CWnd*);
    friend BOOL AfxCreateControlSite(CWnd*, REFCLSID, LPCTSTR, DWORD, const RECT&, CWnd*, UINT,
                                     BSTR);

    COleControlSite(CWnd* pWnd, HWND hWndParent, UINT nID, const RECT& rect);
    virtual ~COleControlSite();
    HRESULT CreateAndActivate(REFCLSID clsid, BSTR bstrLicKey);
    void ConnectEvents();
    void FireEvent(DISPID dispid, DISPPARAMS* pParams);
    // Disconnects the sink, closes the control and drops every interface. bClose: ask the
    // control to close (it destroys its window).
    void Shutdown(BOOL bClose);

    LONG m_cRef;
    CWnd* m_pWnd; // the wrapper, NULL once released
    HWND m_hWndParent;
    HWND m_hWndCtrl;
    UINT m_nID;
    RECT m_rect;
    IOleObject* m_pObject;
    IOleInPlaceObject* m_pInPlace;
    IDispatch* m_pDispatch;
    CEventSink* m_pSink;
    IConnectionPoint* m_pEventPoint;
    DWORD m_dwEventCookie;
    CControlEventTarget* m_pEventTarget;
    BOOL m_bInPlaceActive;
};
