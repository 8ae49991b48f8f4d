// The bodies of the typed Excel members (private to the bindings): each member packs its arguments as
// variants in declared order and makes its dispatch call through InvokeMember (its name and its slot
// among the interface's members), then coerces the result to its row's type. Each Excel*Members.cpp defines
// every row macro as below and includes one row file, so that the members of the libraries' interfaces
// compile in a few sources side by side.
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

// ---- The row macros: one member definition per row -------------------------------------------------

#define OC_XL_INTERFACE(Ns, Name, Base, Iid) namespace officecomp::Ns {
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) namespace officecomp::Ns {
#define OC_XL_END(Name) }
#define OC_XL_DISP_PROP(Iface, Name, Type, Access, DispId, Locale, MinVer, Default, ...)
#define OC_XL_DISP_METHOD(Iface, Name, Result, DispId, Locale, MinVer, ...)
#define OC_XL_EVENT(Iface, Name, DispId, ...)

#define OC_MB_LCID(Locale) OC_XL_CAT(OC_MB_LCID_, Locale)
#define OC_MB_LCID_LOC lcid
#define OC_MB_LCID_NOLOC 0
#define OC_MB_NAME(I, Name)                                                                                  \
  static constexpr TDispMember Member {                                                                      \
    u"" #Name, xlslot::I::Name                                                                               \
  }

#define OC_XL_PROP(I, Name, Type, Access, DispId, Locale, MinVer, Default, ...)                              \
  OC_XL_CAT(OC_MB_PROP_, Access)(I, Name, Type, Locale __VA_OPT__(, ) __VA_ARGS__)
#define OC_MB_PROP_RO(I, Name, Type, Locale, ...) OC_MB_GET(I, Name, Type, Locale, __VA_ARGS__)
#define OC_MB_PROP_RW(I, Name, Type, Locale, ...)                                                            \
  OC_MB_GET(I, Name, Type, Locale, __VA_ARGS__) OC_MB_PUT(I, Name, Type, Locale, __VA_ARGS__)
#define OC_MB_GET(I, Name, Type, Locale, ...)                                                                \
  HRESULT I::get_##Name(                                                                                     \
      OC_XL_PARAMS(OC_XL_IN_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale) OC_XL_OUT_PARAM(Type))) {           \
    OC_MB_NAME(I, Name);                                                                                     \
    return xlmembers::Get(this, &uuid, Member, OC_MB_LCID(Locale), RHS OC_XL_ARG_NAMES(__VA_ARGS__));        \
  }
#define OC_MB_PUT(I, Name, Type, Locale, ...)                                                                \
  HRESULT I::put_##Name(OC_XL_PARAMS(OC_XL_IN_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale), In<Type> RHS)) { \
    OC_MB_NAME(I, Name);                                                                                     \
    return xlmembers::Put(this, &uuid, Member, OC_MB_LCID(Locale), RHS OC_XL_ARG_NAMES(__VA_ARGS__));        \
  }
#define OC_XL_METHOD(I, Name, Result, DispId, Locale, MinVer, ...)                                           \
  HRESULT I::Name(                                                                                           \
      OC_XL_PARAMS(OC_XL_IN_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale) OC_XL_RESULT_PARAM(Result))) {      \
    OC_MB_NAME(I, Name);                                                                                     \
    return OC_XL_CAT(OC_MB_CALL_, OC_XL_IS_VOID(Result))(Name, Locale, __VA_ARGS__);                         \
  }
#define OC_MB_CALL_1(Name, Locale, ...)                                                                      \
  xlmembers::CallVoid(this, &uuid, Member, OC_MB_LCID(Locale) OC_XL_ARG_NAMES(__VA_ARGS__))
#define OC_MB_CALL_0(Name, Locale, ...)                                                                      \
  xlmembers::Call(this, &uuid, Member, OC_MB_LCID(Locale), RHS OC_XL_ARG_NAMES(__VA_ARGS__))
