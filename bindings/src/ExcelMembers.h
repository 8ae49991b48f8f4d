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

// DISP_E_TYPEMISMATCH when the value does not convert; *out is written only on success.
HRESULT Result(OleVariant& r, WordBool* out) noexcept;
HRESULT Result(OleVariant& r, std::int32_t* out) noexcept;
HRESULT Result(OleVariant& r, std::uint32_t* out) noexcept;
HRESULT Result(OleVariant& r, double* out) noexcept;
HRESULT Result(OleVariant& r, float* out) noexcept;
HRESULT Result(OleVariant& r, WideString* out) noexcept;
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

// self and key: the object and its typed interface's identifier (see InvokeMember).
template <class T, class... A>
HRESULT Get(IDispatch* self, const void* key, const TDispMember& m, LCID lcid, T* out, const A&... args) {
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
