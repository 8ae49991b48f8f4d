// Object creation by class id on the system's runtime: class objects registered with
// CoRegisterClassObject, objects made by CoCreateInstance (in-process or local server) and
// CoCreateInstanceEx (a named machine), and the ready-made factories.
#include "officecomp/automation/ClassRegistry.h"

#include <algorithm>
#include <vector>

#include "Strings.h"
#include "officecomp/automation/Dispatch.h"

namespace officecomp {

namespace {

// The cookies of the registrations made through RegisterClassObject and not revoked yet.
std::vector<ClassCookie>& Registrations() {
  static std::vector<ClassCookie> cookies;
  return cookies;
}

} // namespace

// The factory is registered for this process only and may serve any number of create calls. The
// caller keeps the returned cookie, because RevokeClassObject needs it to end the registration.
ClassCookie RegisterClassObject(const CLSID& clsid, ComPtr<IClassFactory> factory) {
  if (!factory) throw EOleSysError(E_INVALIDARG);
  DWORD cookie = 0;
  ClearErrorInfo();
  const HRESULT hr =
      ::CoRegisterClassObject(clsid, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  if (FAILED(hr)) OleError(hr);
  // Recorded only after the system has accepted the factory, so a failed registration never adds
  // to RegisteredClassCount.
  Registrations().push_back(static_cast<ClassCookie>(cookie));
  return static_cast<ClassCookie>(cookie);
}

// Only cookies in the list reach the system. An unknown cookie, or one revoked a second time,
// gives E_INVALIDARG without a system call.
HRESULT RevokeClassObject(ClassCookie cookie) noexcept {
  std::vector<ClassCookie>& cookies = Registrations();
  const auto it = std::find(cookies.begin(), cookies.end(), cookie);
  if (it == cookies.end()) return E_INVALIDARG;
  cookies.erase(it);
  return ::CoRevokeClassObject(static_cast<DWORD>(cookie));
}

std::size_t RegisteredClassCount() noexcept {
  return Registrations().size();
}

// Registering on a named machine is not supported here: this and RegisterMachine raise E_NOTIMPL,
// while UnregisterMachine does nothing and IsMachineRegistered answers false.
ClassCookie RegisterRemoteClassObject(const WideString&, const CLSID&, ComPtr<IClassFactory>) {
  throw EOleSysError(E_NOTIMPL);
}

void RegisterMachine(const WideString&) {
  throw EOleSysError(E_NOTIMPL);
}

void UnregisterMachine(const WideString&) noexcept {}

bool IsMachineRegistered(const WideString&) noexcept {
  return false;
}

ComPtr<IUnknown> CreateComObject(const CLSID& clsid) {
  ComPtr<IUnknown> obj;
  ClearErrorInfo(); // a failure reports the factory's error info or none, never older info
  const HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                        IID_IUnknown, obj.ReleaseAndGetVoidAddressOf());
  if (FAILED(hr)) OleError(hr);
  return obj;
}

ComPtr<IUnknown> CreateRemoteComObject(const WideString& machineName, const CLSID& clsid) {
  COSERVERINFO server{};
  server.pwszName = win::OleStr(machineName);
  MULTI_QI result{&IID_IUnknown, nullptr, S_OK};
  ClearErrorInfo();
  HRESULT hr = ::CoCreateInstanceEx(clsid, nullptr, CLSCTX_REMOTE_SERVER, &server, 1, &result);
  // The call reports twice: once for the whole and once for the requested interface. Both must
  // succeed before the pointer counts as a result.
  if (SUCCEEDED(hr)) hr = result.hr;
  // The system has already counted this reference for the caller, so it is attached without
  // another AddRef. From here on it is released even when OleError throws.
  ComPtr<IUnknown> obj = ComPtr<IUnknown>::Attach(result.pItf);
  if (FAILED(hr)) OleError(hr);
  return obj;
}

// ---- ProgIDs ----------------------------------------------------------------------------------

CLSID ProgIDToClassID(const WideString& progId) {
  CLSID clsid{};
  const HRESULT hr = ::CLSIDFromProgID(win::OleStr(progId), &clsid);
  if (FAILED(hr)) OleError(hr);
  return clsid;
}

// Always false: no ProgID is stored here. ProgIDToClassID finds only what the system itself knows.
bool RegisterProgID(const WideString&, const CLSID&) {
  return false;
}

void UnregisterProgID(const WideString&) noexcept {}

// Goes from ProgID to class id, then to an object made by CreateComObject, and last to its
// IDispatch. The first reference is dropped on return, so the result holds the object by its own.
ComPtr<IDispatch> CreateOleObject(const WideString& progId) {
  ComPtr<IUnknown> created = CreateComObject(ProgIDToClassID(progId));
  return IntfCast<IDispatch>(created.Get());
}

// ---- Ready-made factories ---------------------------------------------------------------------

HRESULT TCallbackClassFactory::CreateInstance(IUnknown* outer, const IID& riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  // COM asks for this code when a class cannot be made part of an outer object.
  if (outer) return CLASS_E_NOAGGREGATION;
  return SafeCall([&]() -> HRESULT {
    ComPtr<IUnknown> obj = FCreate();
    if (!obj) return E_UNEXPECTED;
    // The caller's reference comes from QueryInterface. The one in obj goes at the end of the
    // block, so an object without the requested interface is released at once.
    return obj->QueryInterface(riid, ppvObject);
  });
}

HRESULT TCallbackClassFactory::LockServer(TLockFlag lock) {
  // Locks are counted, not switched: two locks followed by one unlock leave 1.
  FLockCount += lock ? 1 : -1;
  return S_OK;
}

} // namespace officecomp
