// The plumbing shared by our stand-in ActiveX controls (in-process, apartment-threaded,
// windowed controls): COM identity, dispatch by id only, in-place activation into the
// container's window, one connection point for the control's events, a class factory,
// per-user registration and a call log.
//
// A control derives from CStandInControl, answers OnInvoke for its dispatch ids and draws its
// window in OnWindowMessage. The window is created when the container activates the control
// in place and destroyed when it deactivates or closes it.
//
// Call log: every dispatch call is logged by the control as one line (see LogCall) into a
// module-wide list that tests read through the DLL's exported StandInCallLog; scripted results
// (StandInSetResult) let a test choose what a method returns.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <vector>

class CStandInControl : public IOleObject,
                        public IOleInPlaceObject,
                        public IOleControl,
                        public IDispatch,
                        public IPersistStreamInit,
                        public IConnectionPointContainer,
                        public IProvideClassInfo2
{
public:
    CStandInControl(REFCLSID clsid, REFIID iidEvents, const char* windowClass);

    // ---- for the control ----
    // Handles one dispatch call; params in IDispatch order (last argument first).
    virtual HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;
    // The control window's messages; the default draws nothing special.
    virtual LRESULT OnWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // After the window exists.
    virtual void OnWindowCreated(HWND) {}
    HWND Window() const { return m_hWnd; }
    // Fires an event to every connected sink.
    void Fire(DISPID dispid, VARIANTARG* argsReversed, UINT count);

    // ---- IUnknown ----
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // ---- IOleObject ----
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) override;
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) override;
    STDMETHOD(SetHostNames)(LPCOLESTR, LPCOLESTR) override;
    STDMETHOD(Close)(DWORD) override;
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override;
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker**) override;
    STDMETHOD(InitFromData)(IDataObject*, BOOL, DWORD) override;
    STDMETHOD(GetClipboardData)(DWORD, IDataObject**) override;
    STDMETHOD(DoVerb)
    (LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
     LPCRECT lprcPosRect) override;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB**) override;
    STDMETHOD(Update)() override;
    STDMETHOD(IsUpToDate)() override;
    STDMETHOD(GetUserClassID)(CLSID* pClsid) override;
    STDMETHOD(GetUserType)(DWORD, LPOLESTR*) override;
    STDMETHOD(SetExtent)(DWORD, SIZEL*) override;
    STDMETHOD(GetExtent)(DWORD, SIZEL*) override;
    STDMETHOD(Advise)(IAdviseSink*, DWORD*) override;
    STDMETHOD(Unadvise)(DWORD) override;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA**) override;
    STDMETHOD(GetMiscStatus)(DWORD, DWORD* pdwStatus) override;
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override;
    // ---- IOleWindow / IOleInPlaceObject ----
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL) override;
    STDMETHOD(InPlaceDeactivate)() override;
    STDMETHOD(UIDeactivate)() override;
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT) override;
    STDMETHOD(ReactivateAndUndo)() override;
    // ---- IOleControl ----
    STDMETHOD(GetControlInfo)(CONTROLINFO*) override;
    STDMETHOD(OnMnemonic)(MSG*) override;
    STDMETHOD(OnAmbientPropertyChange)(DISPID) override;
    STDMETHOD(FreezeEvents)(BOOL) override;
    // ---- IDispatch (by dispatch id only) ----
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override;
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHOD(Invoke)
    (DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
     UINT*) override;
    // ---- IPersistStreamInit ----
    STDMETHOD(GetClassID)(CLSID* pClassID) override;
    STDMETHOD(IsDirty)() override;
    STDMETHOD(Load)(LPSTREAM) override;
    STDMETHOD(Save)(LPSTREAM, BOOL) override;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override;
    STDMETHOD(InitNew)() override;
    // ---- IConnectionPointContainer ----
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override;
    // ---- IProvideClassInfo2 ----
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) override;
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) override;

protected:
    virtual ~CStandInControl();

private:
    class CEventPoint;
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void DestroyOwnWindow();

    LONG m_cRef;
    CLSID m_clsid;
    IID m_iidEvents;
    const char* m_windowClass;
    IOleClientSite* m_pClientSite;
    IOleInPlaceSite* m_pInPlaceSite;
    HWND m_hWnd;
    CEventPoint* m_pPoint;
};

// ---- helpers for the controls ----------------------------------------------------------

// The argument i (0 = first) of a call, converted; defaults when missing or unconvertible.
long ArgLong(DISPPARAMS* params, UINT i);
std::string ArgText(DISPPARAMS* params, UINT i);
// A by-reference argument's pointer (NULL when not by reference).
void* ArgRef(DISPPARAMS* params, UINT i);
UINT ArgCount(DISPPARAMS* params);

// Appends one line to the module's call log.
void LogCall(const std::string& line);
// A scripted result for a dispatch id, or the default.
long ScriptedResult(DISPID dispid, long defaultValue);

// Module object count and lock count for DllCanUnloadNow.
void ModuleAddRef();
void ModuleRelease();

// Creates a control of type T for the class factory.
typedef CStandInControl* (*StandInCreator)();
HRESULT StandInGetClassObject(REFCLSID wanted, REFCLSID own, StandInCreator create, REFIID riid,
                              void** ppv);
HRESULT StandInCanUnloadNow();
// Writes (or removes) the class under HKEY_CURRENT_USER\Software\Classes\CLSID, with this
// module's full path as its in-process server (apartment-threaded).
HRESULT StandInRegister(REFCLSID clsid, const char* name, BOOL add);

// The four COM exports of a control DLL of one class.
#define STANDIN_CONTROL_EXPORTS(clsid, creator, name)                                              \
    STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)                            \
    {                                                                                              \
        return StandInGetClassObject(rclsid, clsid, creator, riid, ppv);                           \
    }                                                                                              \
    STDAPI DllCanUnloadNow()                                                                       \
    {                                                                                              \
        return StandInCanUnloadNow();                                                              \
    }                                                                                              \
    STDAPI DllRegisterServer()                                                                     \
    {                                                                                              \
        return StandInRegister(clsid, name, TRUE);                                                 \
    }                                                                                              \
    STDAPI DllUnregisterServer()                                                                   \
    {                                                                                              \
        return StandInRegister(clsid, NULL, FALSE);                                                \
    }

// The exports every stand-in control DLL has besides the four COM ones (see the .def files).
extern "C"
{
    // Copies the call log, lines separated by '\n', into buffer; returns the full length.
    int StandInCallLog(char* buffer, int size);
    void StandInClearLog();
    // Makes dispatch id return value from now on (until cleared).
    void StandInSetResult(long dispid, long value);
}
