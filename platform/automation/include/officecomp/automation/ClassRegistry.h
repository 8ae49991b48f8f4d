// Object creation by class id: the runtime's registry of class factories on "this machine" and on
// named remote machines, CreateComObject / CreateRemoteComObject, and ready-made factories.
//
// Machines: a remote machine exists once registered (RegisterMachine, or implicitly by registering a
// class object on it); names compare ASCII case-insensitively, exactly as given otherwise. The empty
// name is a machine name like any other: CreateRemoteComObject("") reaches only what was registered
// for the machine "", never this machine's classes. The registry is single-threaded like the rest of
// the library and holds a counted reference on every registered factory until it is revoked.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/automation/WideString.h"

namespace officecomp {

#if OFFICECOMP_AUTOMATION_WINDOWS
using ::IClassFactory;
using ::IID_IClassFactory;
using TLockFlag = ::BOOL;
#else
inline constexpr GUID IID_IClassFactory = MakeGUID("{00000001-0000-0000-C000-000000000046}");

struct IClassFactory : IUnknown {
  static constexpr const GUID& uuid = IID_IClassFactory;
  // A new object answering riid into *ppvObject; outer non-null asks for aggregation.
  virtual HRESULT OFFICECOMP_STDCALL CreateInstance(IUnknown* outer, const IID& riid, void** ppvObject) = 0;
  virtual HRESULT OFFICECOMP_STDCALL LockServer(bool lock) = 0;

protected:
  ~IClassFactory() = default;
};
using TLockFlag = bool;
#endif

using ClassCookie = std::uint32_t; // 0 is never a valid registration

// Registers a factory for clsid on this machine. On the portable runtime the newest registration of a
// class wins and revoking it uncovers the previous one; the system's runtime keeps answering with the
// first, so register a class once at a time there. Returns the registration's cookie. A null factory
// raises EOleSysError (E_INVALIDARG).
ClassCookie RegisterClassObject(const CLSID& clsid, ComPtr<IClassFactory> factory);
// Removes one registration (this machine or remote) and releases its factory. S_OK, or E_INVALIDARG
// for a cookie that is not registered.
HRESULT RevokeClassObject(ClassCookie cookie) noexcept;
// Registrations currently held (all machines); tests use it to see that everything was revoked.
std::size_t RegisteredClassCount() noexcept;

// The registry of remote machines is the portable runtime's stand-in for a network. The system
// reaches remote machines by their network names and registers nothing for them: there
// RegisterRemoteClassObject and RegisterMachine raise EOleSysError(E_NOTIMPL), UnregisterMachine does
// nothing and IsMachineRegistered is false.

// Registers a factory for clsid on the named machine (registering the machine when it is new).
ClassCookie RegisterRemoteClassObject(const WideString& machineName, const CLSID& clsid,
                                      ComPtr<IClassFactory> factory);

// Makes a machine reachable (no classes yet); registering a known machine again does nothing.
void RegisterMachine(const WideString& machineName);
// Forgets a machine and revokes every class registered on it. Unknown names are ignored.
void UnregisterMachine(const WideString& machineName) noexcept;
bool IsMachineRegistered(const WideString& machineName) noexcept;

// A new object of the class on this machine, as IUnknown: asks the newest factory registered for clsid
// for IID_IUnknown. Nothing registered raises EOleSysError(REGDB_E_CLASSNOTREG); a factory's failure
// (E_ACCESSDENIED, CLASS_E_NOAGGREGATION, ...) raises with that code as CheckAutoResult does (with the
// factory's error info when it set some).
ComPtr<IUnknown> CreateComObject(const CLSID& clsid);
// The same on the named machine, the name passed to the lookup unchanged. An unknown machine raises
// EOleSysError(RPC_S_SERVER_UNAVAILABLE); a known machine without the class REGDB_E_CLASSNOTREG.
ComPtr<IUnknown> CreateRemoteComObject(const WideString& machineName, const CLSID& clsid);

// ---- ProgIDs ----------------------------------------------------------------------------------
// A ProgID ("Excel.Application", "Scripting.Dictionary") names a class. On the system's runtime the
// registry holds them (CLSIDFromProgID); on the portable runtime a table in this registry does, which
// RegisterProgID fills (the doubles register theirs with their class factories).

// The class a ProgID names. An unknown ProgID raises EOleSysError with the runtime's code
// (CO_E_CLASSSTRING, "Invalid class string"; the system's for other failures).
CLSID ProgIDToClassID(const WideString& progId);
// Names clsid by progId in the portable runtime's table (replacing what it named) and returns true;
// the system's runtime reads ProgIDs from the registry only and returns false, registering nothing.
bool RegisterProgID(const WideString& progId, const CLSID& clsid);
// Removes a ProgID from the portable runtime's table; nothing elsewhere.
void UnregisterProgID(const WideString& progId) noexcept;
// A new object of the class a ProgID names (CreateComObject of ProgIDToClassID), as IDispatch: what a
// host that writes "Excel.Application" creates. The failures of both pass; an object that is no
// dispatch object raises EIntfCastError.
ComPtr<IDispatch> CreateOleObject(const WideString& progId);

// A registration that revokes itself when destroyed. Movable, not copyable.
class ClassRegistration {
public:
  ClassRegistration() noexcept = default;
  explicit ClassRegistration(ClassCookie cookie) noexcept : FCookie(cookie) {}
  ClassRegistration(const CLSID& clsid, ComPtr<IClassFactory> factory)
      : FCookie(RegisterClassObject(clsid, std::move(factory))) {}
  ClassRegistration(const WideString& machineName, const CLSID& clsid, ComPtr<IClassFactory> factory)
      : FCookie(RegisterRemoteClassObject(machineName, clsid, std::move(factory))) {}
  ClassRegistration(ClassRegistration&& o) noexcept : FCookie(std::exchange(o.FCookie, 0)) {}
  ClassRegistration& operator=(ClassRegistration&& o) noexcept {
    if (this != &o) {
      Revoke();
      FCookie = std::exchange(o.FCookie, 0);
    }
    return *this;
  }
  ClassRegistration(const ClassRegistration&) = delete;
  ClassRegistration& operator=(const ClassRegistration&) = delete;
  ~ClassRegistration() { Revoke(); }

  ClassCookie Cookie() const noexcept { return FCookie; }
  void Revoke() noexcept {
    if (FCookie) RevokeClassObject(std::exchange(FCookie, 0));
  }

private:
  ClassCookie FCookie = 0;
};

// A factory that calls `create` for every instance; `create` returns the new object (or raises: the
// exception becomes the result code as SafeCall describes). Aggregation is refused with
// CLASS_E_NOAGGREGATION. LockServer only counts.
class TCallbackClassFactory : public TComObject<IClassFactory> {
public:
  using Creator = std::function<ComPtr<IUnknown>()>;
  explicit TCallbackClassFactory(Creator create) : FCreate(std::move(create)) {}

  HRESULT OFFICECOMP_STDCALL CreateInstance(IUnknown* outer, const IID& riid, void** ppvObject) override;
  HRESULT OFFICECOMP_STDCALL LockServer(TLockFlag lock) override;
  int LockCount() const noexcept { return FLockCount; }

private:
  Creator FCreate;
  int FLockCount = 0;
};

// A factory making `new T` per instance (T is a TComObject or anything else answering QueryInterface
// and counting its references, created with a count of 0).
template <class T> class TClassFactory : public TCallbackClassFactory {
public:
  TClassFactory()
      : TCallbackClassFactory([] {
          T* obj = new T();
          IUnknown* unk = nullptr;
          if (FAILED(obj->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk))) || !unk) {
            delete obj;
            throw EOleSysError(E_NOINTERFACE);
          }
          return ComPtr<IUnknown>::Attach(unk);
        }) {}
};

// A factory around a callable, ready to register.
inline ComPtr<IClassFactory> MakeClassFactory(TCallbackClassFactory::Creator create) {
  return ComPtr<IClassFactory>(new TCallbackClassFactory(std::move(create)));
}

} // namespace officecomp
