// The core of the automation runtime: result codes, GUIDs, IUnknown and IDispatch, the counted smart
// pointer ComPtr and TInterfacedObject, the reference-counted base that implementations derive from.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#if OFFICECOMP_AUTOMATION_WINDOWS
#include "officecomp/automation/win/ComTypes.h"
#endif

namespace officecomp {

#if !OFFICECOMP_AUTOMATION_WINDOWS // the system's scalar types, result codes and GUID otherwise
// ---- Scalar types ------------------------------------------------------------------------------

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DISPID = std::int32_t;
using LCID = std::int32_t; // the components pass their LocaleID (an Integer) unchanged
using VARTYPE = std::uint16_t;
constexpr bool SUCCEEDED(HRESULT hr) noexcept {
  return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) noexcept {
  return hr < 0;
}

// Standard result codes with their usual values.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108);
inline constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = static_cast<HRESULT>(0x800706BA);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000D);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000F);
inline constexpr HRESULT DISP_E_BADCALLEE = static_cast<HRESULT>(0x80020010);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = static_cast<HRESULT>(0x80020011);
inline constexpr HRESULT DISP_E_DIVBYZERO = static_cast<HRESULT>(0x80020012);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
inline constexpr HRESULT CO_E_SERVER_STOPPING = static_cast<HRESULT>(0x80080008);
inline constexpr HRESULT RPC_E_CALL_REJECTED = static_cast<HRESULT>(0x80010001);
inline constexpr HRESULT RPC_E_SERVER_DIED = static_cast<HRESULT>(0x80010007);
inline constexpr HRESULT RPC_E_SERVER_DIED_DNE = static_cast<HRESULT>(0x80010012);
inline constexpr HRESULT RPC_E_SERVERFAULT = static_cast<HRESULT>(0x80010105);
inline constexpr HRESULT RPC_E_SERVERCALL_RETRYLATER = static_cast<HRESULT>(0x8001010A);
inline constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<HRESULT>(0x8001010E);
inline constexpr HRESULT RPC_S_CALL_FAILED = static_cast<HRESULT>(0x800706BE);

// ---- GUID --------------------------------------------------------------------------------------

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

// True when all 16 bytes are equal.
constexpr bool IsEqualGUID(const GUID& a, const GUID& b) noexcept {
  return a == b;
}
#endif // !OFFICECOMP_AUTOMATION_WINDOWS

using TOleEnum = std::uint32_t;

// The 16-bit automation boolean: 0 false, -1 true; any non-zero value reads as true. Made from a C++
// bool it is -1 or 0, so true never travels as 1; made from an integer it keeps that value as it is.
// It reads as its 16-bit value, so it compares, tests and prints like one.
class WordBool {
public:
  WordBool() = default;
  constexpr WordBool(bool b) noexcept : FValue(b ? -1 : 0) {}
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) constexpr WordBool(T v) noexcept
      : FValue(static_cast<std::int16_t>(v)) {}
  constexpr operator std::int16_t() const noexcept { return FValue; }

private:
  std::int16_t FValue;
};
static_assert(sizeof(WordBool) == 2 && std::is_trivially_copyable_v<WordBool>);

inline constexpr WordBool WordTrue = -1;
inline constexpr WordBool WordFalse = 0;
constexpr WordBool ToWordBool(bool b) noexcept {
  return b ? WordTrue : WordFalse;
}
constexpr bool FromWordBool(WordBool w) noexcept {
  return w != 0;
}

namespace detail {
constexpr int HexDigit(char c) {
  return (c >= '0' && c <= '9')   ? c - '0'
         : (c >= 'A' && c <= 'F') ? c - 'A' + 10
         : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                  : -1;
}
constexpr bool ParseGUID(std::string_view s, GUID& out) {
  if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
      s[24] != '-')
    return false;
  auto hex = [&](std::size_t pos, int count, std::uint64_t& v) {
    v = 0;
    for (int i = 0; i < count; ++i) {
      int d = HexDigit(s[pos + static_cast<std::size_t>(i)]);
      if (d < 0) return false;
      v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return true;
  };
  std::uint64_t v = 0;
  if (!hex(1, 8, v)) return false;
  out.Data1 = static_cast<std::uint32_t>(v);
  if (!hex(10, 4, v)) return false;
  out.Data2 = static_cast<std::uint16_t>(v);
  if (!hex(15, 4, v)) return false;
  out.Data3 = static_cast<std::uint16_t>(v);
  const std::size_t pos4[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!hex(pos4[i], 2, v)) return false;
    out.Data4[i] = static_cast<std::uint8_t>(v);
  }
  return true;
}
} // namespace detail

// A GUID from its registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; usable in constant
// expressions (a malformed literal then fails to compile).
consteval GUID MakeGUID(std::string_view s) {
  GUID g;
  if (!detail::ParseGUID(s, g)) throw "malformed GUID literal";
  return g;
}

// The registry form, upper case with braces.
std::string GUIDToString(const GUID& g);
// Parses the registry form (hex digits of either case); raises EOleSysError(E_INVALIDARG) when malformed.
GUID StringToGUID(std::string_view s);
// Parses without raising; false when malformed.
bool TryStringToGUID(std::string_view s, GUID& out) noexcept;

#if !OFFICECOMP_AUTOMATION_WINDOWS
inline constexpr GUID GUID_NULL{};
#endif

#if !OFFICECOMP_AUTOMATION_WINDOWS // the system's IUnknown and IDispatch otherwise
// ---- IUnknown and IDispatch --------------------------------------------------------------------

// The calling convention of interface members: write it on every member an interface declares and
// every implementation of one (the system's STDMETHODCALLTYPE on Windows, where a 32-bit build needs
// it; nothing here).
#define OFFICECOMP_STDCALL

// The member names GetIDsOfNames takes, and one such name: NUL-terminated UTF-16. OleNameArg makes
// one of a char16_t text, OleNameText reads one.
using OleNamePtr = const char16_t*;
using OleNameList = const char16_t* const*;
inline OleNamePtr OleNameArg(const char16_t* name) noexcept {
  return name;
}
inline std::u16string_view OleNameText(const char16_t* name) noexcept {
  return name ? std::u16string_view(name) : std::u16string_view();
}

// Every interface type carries its identifier as `static constexpr const GUID& uuid`.
template <class I> constexpr const GUID& uuidof() noexcept {
  return I::uuid;
}

inline constexpr GUID IID_IUnknown = MakeGUID("{00000000-0000-0000-C000-000000000046}");
inline constexpr GUID IID_IDispatch = MakeGUID("{00020400-0000-0000-C000-000000000046}");

struct IUnknown {
  static constexpr const GUID& uuid = IID_IUnknown;
  virtual HRESULT OFFICECOMP_STDCALL QueryInterface(const IID& riid, void** ppvObject) = 0;
  virtual ULONG OFFICECOMP_STDCALL AddRef() = 0;
  virtual ULONG OFFICECOMP_STDCALL Release() = 0;

protected:
  ~IUnknown() = default; // objects die through Release, never through delete on an interface
};

class OleVariant;
struct ITypeInfo; // opaque: no type information is served by this runtime
struct DISPPARAMS;
struct EXCEPINFO;

struct IDispatch : IUnknown {
  static constexpr const GUID& uuid = IID_IDispatch;
  virtual HRESULT OFFICECOMP_STDCALL GetTypeInfoCount(std::uint32_t* pctinfo) = 0;
  virtual HRESULT OFFICECOMP_STDCALL GetTypeInfo(std::uint32_t iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  // Names are NUL-terminated UTF-16 strings.
  virtual HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID& riid, OleNameList rgszNames,
                                                   std::uint32_t cNames, LCID lcid, DISPID* rgDispId) = 0;
  virtual HRESULT OFFICECOMP_STDCALL Invoke(DISPID dispIdMember, const IID& riid, LCID lcid,
                                            std::uint16_t wFlags, DISPPARAMS* pDispParams,
                                            OleVariant* pVarResult, EXCEPINFO* pExcepInfo,
                                            std::uint32_t* puArgErr) = 0;

protected:
  ~IDispatch() = default;
};

#endif // !OFFICECOMP_AUTOMATION_WINDOWS

// ---- ComPtr ------------------------------------------------------------------------------------

// A typed interface whose members are dispatch calls says `static constexpr bool DispatchDriven = true`
// (see Dispatch.h): its references keep the object's resolved DISPIDs in the process's table of held
// objects, by object and typed interface (the interface's identifier's address). Hold adds a holder
// (false when the entry cannot be made: calls then go uncached), Unhold removes one.
template <class I>
concept DispatchDriven = std::is_base_of_v<IDispatch, I> && requires {
  requires I::DispatchDriven;
};
bool HoldDispatchObject(const void* object, const void* typeKey) noexcept;
void UnholdDispatchObject(const void* object, const void* typeKey) noexcept;

namespace detail {
// Whether a reference counts among its object's holders: only references of dispatch-driven types.
template <bool Tracked> struct THeldFlag {
  mutable bool Value = false;
};
template <> struct THeldFlag<false> {};
} // namespace detail

// An owning, counted interface reference: AddRef on copy, Release when cleared, replaced or destroyed.
// Of a dispatch-driven interface, while it holds an object whose pointer it has handed out (Get, ->,
// *), the object is in the table of held objects; the entry goes before the object is released.
template <class T> class ComPtr {
  static constexpr bool Tracked = DispatchDriven<T>;

public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Takes a new reference to p.
  ComPtr(T* p) noexcept : FPtr(p) {
    if (FPtr) FPtr->AddRef();
  }
  ComPtr(const ComPtr& o) noexcept : ComPtr(o.FPtr) {}
  ComPtr(ComPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {
    if constexpr (Tracked) FHeld.Value = std::exchange(o.FHeld.Value, false);
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> ComPtr(const ComPtr<U>& o)
  noexcept : ComPtr(static_cast<T*>(o.Get())) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& o) noexcept {
    ComPtr(o).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(T* p) noexcept {
    ComPtr(p).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  // Adopts p without AddRef (p carries a reference already, e.g. an out-parameter).
  static ComPtr Attach(T* p) noexcept {
    ComPtr r;
    r.FPtr = p;
    return r;
  }
  // Gives up ownership without Release.
  T* Detach() noexcept {
    Unhold();
    return std::exchange(FPtr, nullptr);
  }
  void Reset() noexcept {
    Unhold(); // first: the object may go with the release
    if (T* p = std::exchange(FPtr, nullptr)) p->Release();
  }
  void Swap(ComPtr& o) noexcept {
    std::swap(FPtr, o.FPtr);
    if constexpr (Tracked) std::swap(FHeld.Value, o.FHeld.Value);
  }

  T* Get() const noexcept { return Held(); }
  T* operator->() const noexcept { return Held(); }
  T& operator*() const noexcept { return *Held(); }
  explicit operator bool() const noexcept { return FPtr != nullptr; }
  // For out-parameters: releases the current reference and hands out the slot.
  T** ReleaseAndGetAddressOf() noexcept {
    Reset();
    return &FPtr;
  }
  void** ReleaseAndGetVoidAddressOf() noexcept { return reinterpret_cast<void**>(ReleaseAndGetAddressOf()); }

  // QueryInterface for I; an empty ComPtr when p is null or does not answer.
  template <class I> ComPtr<I> As() const noexcept {
    ComPtr<I> r;
    if (FPtr) FPtr->QueryInterface(uuidof<I>(), r.ReleaseAndGetVoidAddressOf());
    return r;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.FPtr == b.FPtr; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.FPtr == nullptr; }

private:
  T* Held() const noexcept {
    if constexpr (Tracked)
      if (FPtr && !FHeld.Value) FHeld.Value = HoldDispatchObject(FPtr, &uuidof<T>());
    return FPtr;
  }
  void Unhold() noexcept {
    if constexpr (Tracked) {
      if (FHeld.Value) UnholdDispatchObject(FPtr, &uuidof<T>());
      FHeld.Value = false;
    }
  }

  T* FPtr = nullptr;
  [[no_unique_address]] detail::THeldFlag<Tracked> FHeld;
};

// ---- TInterfacedObject -------------------------------------------------------------------------

// The reference-counted base of implementations. Derive from it and from the interfaces, answer them
// in QueryInterface (QueryInterfaceImpl does the usual IUnknown/IDispatch part), and let the last
// Release delete the object. Created with a count of 0: the first ComPtr takes the first reference.
class TInterfacedObject {
public:
  TInterfacedObject() = default;
  TInterfacedObject(const TInterfacedObject&) = delete;
  TInterfacedObject& operator=(const TInterfacedObject&) = delete;
  virtual ~TInterfacedObject() = default;

  ULONG RefCount() const noexcept { return FRefCount; }

protected:
  ULONG DoAddRef() noexcept { return ++FRefCount; }
  ULONG DoRelease() noexcept {
    ULONG n = --FRefCount;
    if (n == 0) {
      // A reference taken and dropped while the object is destroyed (a destructor that fires a last
      // event, or hands itself out) must not reach 0 again and destroy it twice.
      FRefCount = 1;
      delete this;
    }
    return n;
  }

private:
  ULONG FRefCount = 0; // single-threaded by contract: the library starts no threads
};

} // namespace officecomp
