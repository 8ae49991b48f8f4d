// The bodies of the typed Excel members (private to the bindings): each member packs its arguments as
// variants in declared order and makes its dispatch call through InvokeMember (its name and its slot
// among the interface's members), then coerces the result to its row's type. Each Excel*Members.cpp
// includes this, the row macros (ExcelMembersBegin.def), its row files and ExcelMembersEnd.def.
#pragma once

#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/bindings/ExcelInterfaces.h"

#include <cstdint>
#include <span>

namespace officecomp::xlmembers {

// ---- In-arguments as variants ----------------------------------------------------------------------

inline OleVariant Arg(WordBool v) noexcept {
  return OleVariant::FromBool(v);
}
inline OleVariant Arg(std::int32_t v) noexcept {
  return OleVariant(v);
}
inline OleVariant Arg(std::uint32_t v) noexcept { // Excel takes its enumerations as 32-bit integers
  return OleVariant(static_cast<std::int32_t>(v));
}
inline OleVariant Arg(double v) noexcept {
  return OleVariant(v);
}
inline OleVariant Arg(float v) noexcept {
  return OleVariant(v);
}
inline OleVariant Arg(const WideString& v) {
  return OleVariant(v);
}
inline OleVariant Arg(const OleVariant& v) {
  return v;
}
inline OleVariant Arg(std::int32_t* ref) noexcept { // filled in by the server
  return OleVariant::ByRef(VT_I4, ref);
}
// The caller's array by reference: the server reads it and may replace it. Null passes a null reference.
inline OleVariant Arg(SafeArray* ref) noexcept {
  const VARTYPE element = ref ? ref->ElementType() : static_cast<VARTYPE>(VT_VARIANT);
  return OleVariant::ByRef(static_cast<VARTYPE>(VT_ARRAY | element), ref);
}
inline OleVariant Arg(IDispatch* p) noexcept {
  return OleVariant(p);
}
inline OleVariant Arg(IUnknown* p) noexcept {
  return OleVariant(p);
}

// ---- Results in the row's type ---------------------------------------------------------------------

// DISP_E_TYPEMISMATCH when the value does not convert; *out is written only on success. A result of the
// row's own type (what a server answers nearly always) is taken here; any other goes through the
// variant's coercion (Coerced).
HRESULT Coerced(OleVariant& r, WordBool* out) noexcept;
HRESULT Coerced(OleVariant& r, std::int32_t* out) noexcept;
HRESULT Coerced(OleVariant& r, std::uint32_t* out) noexcept;
HRESULT Coerced(OleVariant& r, double* out) noexcept;
HRESULT Coerced(OleVariant& r, float* out) noexcept;
HRESULT Coerced(OleVariant& r, WideString* out) noexcept;

inline HRESULT Result(OleVariant& r, WordBool* out) noexcept {
  if (out && r.VType() == VT_BOOL) {
    *out = r.AsBool(); // the 16 bits the server gave
    return S_OK;
  }
  return Coerced(r, out);
}
inline HRESULT Result(OleVariant& r, std::int32_t* out) noexcept {
  if (out && r.VType() == VT_I4) {
    *out = r.ToInt32();
    return S_OK;
  }
  return Coerced(r, out);
}
inline HRESULT Result(OleVariant& r, std::uint32_t* out) noexcept {
  if (out && r.VType() == VT_I4) {
    *out = static_cast<std::uint32_t>(r.ToInt32());
    return S_OK;
  }
  return Coerced(r, out);
}
inline HRESULT Result(OleVariant& r, double* out) noexcept {
  if (out && r.VType() == VT_R8) {
    *out = r.ToDouble();
    return S_OK;
  }
  return Coerced(r, out);
}
inline HRESULT Result(OleVariant& r, float* out) noexcept {
  if (out && r.VType() == VT_R4) {
    *out = r.ToSingle();
    return S_OK;
  }
  return Coerced(r, out);
}
inline HRESULT Result(OleVariant& r, WideString* out) noexcept {
  return Coerced(r, out);
}
HRESULT Result(OleVariant& r, OleVariant* out) noexcept;
// The object a VT_DISPATCH / VT_UNKNOWN result holds (null for nothing, VT_EMPTY included).
HRESULT ResultObject(OleVariant& r, IUnknown** out) noexcept;

// An interface result: the object's interface of the row's type, by QueryInterface.
template <class I> HRESULT Result(OleVariant& r, I** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  IUnknown* p = nullptr;
  HRESULT hr = ResultObject(r, &p);
  if (FAILED(hr) || !p) return hr;
  hr = p->QueryInterface(uuidof<I>(), reinterpret_cast<void**>(out));
  if (SUCCEEDED(hr) && !*out) hr = E_NOINTERFACE;
  return hr;
}

// ---- The calls -------------------------------------------------------------------------------------

// The scalar results a read takes in one call (InvokeMemberGet): the variant type each is answered as.
template <class T> constexpr VARTYPE ScalarResult = VT_EMPTY; // none: the read coerces here
template <> constexpr VARTYPE ScalarResult<WordBool> = VT_BOOL;
template <> constexpr VARTYPE ScalarResult<std::int32_t> = VT_I4;
template <> constexpr VARTYPE ScalarResult<std::uint32_t> = VT_I4; // an enumeration's bits
template <> constexpr VARTYPE ScalarResult<double> = VT_R8;
template <> constexpr VARTYPE ScalarResult<float> = VT_R4;

template <class T> HRESULT CoercedScalar(OleVariant& r, void* out) noexcept {
  return Coerced(r, static_cast<T*>(out));
}

// self and key: the object and its typed interface's identifier (see InvokeMember).
template <class T, class... A>
HRESULT Get(IDispatch* self, const void* key, const TDispMember& m, LCID lcid, T* out, const A&... args) {
  if constexpr (sizeof...(A) == 0 && ScalarResult<T> != VT_EMPTY)
    return InvokeMemberGet(self, key, m, lcid, ScalarResult<T>, out, &CoercedScalar<T>);
  if (!out) return E_POINTER;
  OleVariant r;
  HRESULT hr;
  if constexpr (sizeof...(A) == 0) {
    hr = InvokeMember(self, key, m, DISPATCH_PROPERTYGET, lcid, {}, &r);
  } else {
    OleVariant a[] = {Arg(args)...};
    hr = InvokeMember(self, key, m, DISPATCH_PROPERTYGET, lcid, std::span(a), &r);
  }
  return FAILED(hr) ? hr : Result(r, out);
}

template <class V, class... A>
HRESULT Put(IDispatch* self, const void* key, const TDispMember& m, LCID lcid, const V& value,
            const A&... args) {
  OleVariant a[] = {Arg(args)..., Arg(value)};
  return InvokeMember(self, key, m, DISPATCH_PROPERTYPUT, lcid, std::span(a), nullptr);
}

template <class... A>
HRESULT CallVoid(IDispatch* self, const void* key, const TDispMember& m, LCID lcid, const A&... args) {
  OleVariant a[sizeof...(A) + 1] = {Arg(args)...};
  return InvokeMember(self, key, m, DISPATCH_METHOD, lcid, std::span(a, sizeof...(A)), nullptr);
}

template <class T, class... A>
HRESULT Call(IDispatch* self, const void* key, const TDispMember& m, LCID lcid, T* out, const A&... args) {
  if (!out) return E_POINTER;
  OleVariant a[sizeof...(A) + 1] = {Arg(args)...};
  OleVariant r;
  const HRESULT hr = InvokeMember(self, key, m, DISPATCH_METHOD, lcid, std::span(a, sizeof...(A)), &r);
  return FAILED(hr) ? hr : Result(r, out);
}

} // namespace officecomp::xlmembers

// The members' slots: xlslot::<Interface>::<Member>, numbered in row order (a get and its put share one).
#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  namespace officecomp::xlslot::Name {                                                                       \
  enum Slot : std::uint16_t {
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#define OC_XL_END(Name)                                                                                      \
  }                                                                                                          \
  ;                                                                                                          \
  }
#define OC_XL_PROP(I, Name, ...) Name,
#define OC_XL_METHOD(I, Name, ...) Name,
#include "officecomp/bindings/ExcelAll.def"
