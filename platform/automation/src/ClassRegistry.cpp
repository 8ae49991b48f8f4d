// The registry of class factories on this machine and on named remote machines, and object creation.
#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/Dispatch.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace officecomp {

namespace {

// One factory registration. Factory holds a reference, so a registered factory stays alive until
// its entry is revoked or its machine is unregistered. Machine stays empty for a local class, and
// FindFactory compares it only when Remote is set.
struct Registration {
  ClassCookie Cookie;
  bool Remote;
  WideString Machine; // remote only
  CLSID Clsid;
  ComPtr<IClassFactory> Factory;
};

struct Registry {
  std::vector<Registration> Classes; // registration order: the last match wins
  std::vector<WideString> Machines;
  std::vector<std::pair<WideString, CLSID>> ProgIDs;
  // Starts at 1 because RevokeClassObject refuses 0, which leaves 0 free to mean "no
  // registration".
  ClassCookie NextCookie = 1;
};

// Built on first use, so code that registers a class during static initialisation finds it ready.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

bool KnownMachine(const Registry& r, const WideString& name) {
  return std::any_of(r.Machines.begin(), r.Machines.end(),
                     [&](const WideString& m) { return WideSameText(m, name); });
}

// Duplicates are not refused: a second factory for the same class gets its own cookie and shadows
// the first. With cookies 1 and 2 on one CLSID, creation uses 2; revoking 2 brings 1 back.
ClassCookie Add(bool remote, const WideString& machine, const CLSID& clsid, ComPtr<IClassFactory> factory) {
  if (!factory) throw EOleSysError(E_INVALIDARG);
  Registry& r = TheRegistry();
  const ClassCookie cookie = r.NextCookie++;
  r.Classes.push_back(Registration{cookie, remote, machine, clsid, std::move(factory)});
  return cookie;
}

ComPtr<IUnknown> CreateFrom(IClassFactory* factory) {
  ComPtr<IClassFactory> keep(factory); // the factory may be revoked while it creates
  ComPtr<IUnknown> obj;
  ClearErrorInfo(); // a failure reports the factory's error info or none, never older info
  const HRESULT hr = keep->CreateInstance(nullptr, IID_IUnknown, obj.ReleaseAndGetVoidAddressOf());
  CheckAutoResult(hr);
  // A factory that reports success but hands out no object counts as a failure, so callers get a
  // non-null object or an exception.
  if (!obj) throw EOleSysError(E_NOINTERFACE);
  return obj;
}

// Searches from the newest entry back. The pointer returned carries no reference of its own, so
// CreateFrom takes one before it calls the factory.
IClassFactory* FindFactory(bool remote, const WideString& machine, const CLSID& clsid) {
  const Registry& r = TheRegistry();
  for (auto it = r.Classes.rbegin(); it != r.Classes.rend(); ++it)
    if (it->Remote == remote && IsEqualGUID(it->Clsid, clsid) &&
        (!remote || WideSameText(it->Machine, machine)))
      return it->Factory.Get();
  return nullptr;
}

} // namespace

ClassCookie RegisterClassObject(const CLSID& clsid, ComPtr<IClassFactory> factory) {
  return Add(false, WideString(), clsid, std::move(factory));
}

ClassCookie RegisterRemoteClassObject(const WideString& machineName, const CLSID& clsid,
                                      ComPtr<IClassFactory> factory) {
  // Checked here as well as in Add, because RegisterMachine runs first: a null factory must not
  // leave the machine registered.
  if (!factory) throw EOleSysError(E_INVALIDARG);
  RegisterMachine(machineName);
  return Add(true, machineName, clsid, std::move(factory));
}

HRESULT RevokeClassObject(ClassCookie cookie) noexcept {
  Registry& r = TheRegistry();
  auto it = std::find_if(r.Classes.begin(), r.Classes.end(),
                         [&](const Registration& x) { return x.Cookie == cookie; });
  if (cookie == 0 || it == r.Classes.end()) return E_INVALIDARG;
  // Dropping the factory's last reference can run its destructor. Held in a local, it goes on
  // return, when the entry is already out of the list.
  ComPtr<IClassFactory> released = std::move(it->Factory); // released after the registry is consistent
  r.Classes.erase(it);
  return S_OK;
}

void RegisterMachine(const WideString& machineName) {
  Registry& r = TheRegistry();
  // Names differing only in ASCII case are one machine: after "Server", registering "SERVER" adds
  // nothing.
  if (!KnownMachine(r, machineName)) r.Machines.push_back(machineName);
}

void UnregisterMachine(const WideString& machineName) noexcept {
  Registry& r = TheRegistry();
  // Collects the factories so that they are released on return, after both the classes and the
  // machine name are gone and no iterator is in use.
  std::vector<ComPtr<IClassFactory>> released;
  for (auto it = r.Classes.begin(); it != r.Classes.end();) {
    if (it->Remote && WideSameText(it->Machine, machineName)) {
      released.push_back(std::move(it->Factory));
      it = r.Classes.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(r.Machines, [&](const WideString& m) { return WideSameText(m, machineName); });
}

bool IsMachineRegistered(const WideString& machineName) noexcept {
  return KnownMachine(TheRegistry(), machineName);
}

std::size_t RegisteredClassCount() noexcept {
  return TheRegistry().Classes.size();
}

ComPtr<IUnknown> CreateComObject(const CLSID& clsid) {
  IClassFactory* factory = FindFactory(false, WideString(), clsid);
  if (!factory) throw EOleSysError(REGDB_E_CLASSNOTREG);
  return CreateFrom(factory);
}

ComPtr<IUnknown> CreateRemoteComObject(const WideString& machineName, const CLSID& clsid) {
  // Tested before the class so the two failures stay distinct: an unknown machine reads as an
  // unavailable server, a known machine without the class as an unregistered class.
  if (!KnownMachine(TheRegistry(), machineName)) throw EOleSysError(RPC_S_SERVER_UNAVAILABLE);
  IClassFactory* factory = FindFactory(true, machineName, clsid);
  if (!factory) throw EOleSysError(REGDB_E_CLASSNOTREG);
  return CreateFrom(factory);
}

// ---- ProgIDs ----------------------------------------------------------------------------------

CLSID ProgIDToClassID(const WideString& progId) {
  for (const auto& [name, clsid] : TheRegistry().ProgIDs)
    if (WideSameText(name, progId)) return clsid;
  throw EOleSysError(CO_E_CLASSSTRING);
}

bool RegisterProgID(const WideString& progId, const CLSID& clsid) {
  auto& ids = TheRegistry().ProgIDs;
  // Removing the old entry first keeps one entry per name, so registering a ProgID again replaces
  // its class. This is the opposite of class registrations, which stack up.
  std::erase_if(ids, [&](const auto& p) { return WideSameText(p.first, progId); });
  ids.emplace_back(progId, clsid);
  return true;
}

void UnregisterProgID(const WideString& progId) noexcept {
  std::erase_if(TheRegistry().ProgIDs, [&](const auto& p) { return WideSameText(p.first, progId); });
}

ComPtr<IDispatch> CreateOleObject(const WideString& progId) {
  ComPtr<IUnknown> created = CreateComObject(ProgIDToClassID(progId));
  return IntfCast<IDispatch>(created.Get());
}

// ---- Ready-made factories ---------------------------------------------------------------------

HRESULT OFFICECOMP_STDCALL TCallbackClassFactory::CreateInstance(IUnknown* outer, const IID& riid,
                                                                 void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  // The object comes ready-made from the callback, which is given no outer object, so aggregation
  // is refused.
  if (outer) return CLASS_E_NOAGGREGATION;
  return SafeCall([&]() -> HRESULT {
    // This reference lasts only for the call. The caller's own comes from QueryInterface, and if
    // that fails the new object is let go here.
    ComPtr<IUnknown> obj = FCreate();
    if (!obj) return E_UNEXPECTED;
    return obj->QueryInterface(riid, ppvObject);
  });
}

HRESULT OFFICECOMP_STDCALL TCallbackClassFactory::LockServer(bool lock) {
  FLockCount += lock ? 1 : -1;
  return S_OK;
}

} // namespace officecomp
