// The machinery behind the Excel interface rows: the value types the rows name, the in/out parameter
// types the calling convention gives them, and the preprocessor helpers that turn a row's argument list
// into a parameter list. ExcelInterfaces.h declares the interfaces with it, the bindings' sources
// define their members (dispatch calls), and the Excel test double expands the same rows into its
// member tables.
//
// Row files (included through ExcelAll.def, which supplies an empty default for every macro and
// undefines them all at its end; the bindings' Excel*Members.cpp include single row files with every
// macro defined, and undefine them after):
//   OC_XL_INTERFACE(Ns, Name, Base, Iid)      opens interface Ns::Name deriving Base, identified by Iid
//   OC_XL_DISPINTERFACE(Ns, Name, Iid)        opens a dispatch-only interface (no typed members)
//   OC_XL_END(Name)                           closes it
//   OC_XL_PROP(Iface, Name, Type, Access, DispId, Locale, MinVer, Default, (T, Arg)...)
//   OC_XL_METHOD(Iface, Name, Result, DispId, Locale, MinVer, (T, Arg)...)
//   OC_XL_DISP_PROP / OC_XL_DISP_METHOD       the same columns, for dispatch-only interfaces
//   OC_XL_EVENT(Iface, Name, DispId, (T, Arg)...)   an event of an event interface
// Columns: Access RO (get_ only) or RW (get_ and put_); DispId the DISPID the Excel double gives the
// member and events arrive with (the published one where known; a typed member never sends it, it asks
// the object for its name's DISPID; a dispatch-only interface's members are called by it); Locale LOC
// (takes the LCID, passed as Invoke's lcid) or NOLOC; MinVer 8
// or 9 (the member fails as unknown on an older Excel); Default the value a freshly automated Excel
// reports, as an expression of Type (interface-valued properties: nullptr); Result void for none; the
// trailing (T, Arg) pairs are the index arguments of a property or the arguments of a method, in the
// published order. Types are Integer, Double, Single, WordBool, TOleEnum, WideString, OleVariant, or an
// interface name (IDispatch, IUnknown, ExcelRange, _Workbook, ...).
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/base/Preprocessor.h"

#include <cstdint>

namespace officecomp::xlrows {

using Integer = std::int32_t;
using Double = double;
using Single = float;

// Interfaces travel as raw pointers in and as counted I** out; everything else as listed.
template <class T> struct Arg {
  using In = T*;
  using Out = T**;
};
template <> struct Arg<WordBool> {
  using In = WordBool;
  using Out = WordBool*;
};
template <> struct Arg<std::int32_t> { // Integer
  using In = std::int32_t;
  using Out = std::int32_t*;
};
template <> struct Arg<std::uint32_t> { // TOleEnum
  using In = std::uint32_t;
  using Out = std::uint32_t*;
};
template <> struct Arg<double> {
  using In = double;
  using Out = double*;
};
template <> struct Arg<float> {
  using In = float;
  using Out = float*;
};
template <> struct Arg<WideString> {
  using In = const WideString&;
  using Out = WideString*;
};
template <> struct Arg<OleVariant> {
  using In = const OleVariant&;
  using Out = OleVariant*;
};

// An Integer the callee fills in (Chart.GetChartElement): passed as int32_t*, the caller's storage.
struct IntegerRef;
template <> struct Arg<IntegerRef> {
  using In = std::int32_t*;
  using Out = std::int32_t**;
};

// A safe array the callee may read and replace (Word's AddAddress): passed as SafeArray*, the caller's
// array, by reference (VT_ARRAY | element type | VT_BYREF).
struct SafeArrayRef;
template <> struct Arg<SafeArrayRef> {
  using In = SafeArray*;
  using Out = SafeArray**;
};

template <class T> using In = typename Arg<T>::In;
template <class T> using Out = typename Arg<T>::Out;

} // namespace officecomp::xlrows

namespace officecomp::Excel {
using xlrows::Double;
using xlrows::In;
using xlrows::Integer;
using xlrows::IntegerRef;
using xlrows::Out;
using xlrows::SafeArrayRef;
using xlrows::Single;
} // namespace officecomp::Excel

namespace officecomp::Office {
using xlrows::Double;
using xlrows::In;
using xlrows::Integer;
using xlrows::Out;
using xlrows::Single;
} // namespace officecomp::Office

// ---- Preprocessor helpers ---------------------------------------------------------------------------

// The generic helpers (OC_PP_CAT, OC_PP_FOR_EACH, OC_PP_LIST, OC_PP_IN_PARAMS, OC_PP_NAMES,
// OC_PP_TYPES) are officecomp/base/Preprocessor.h's; the pieces below are the interface rows' own.

// The locale piece: LOC -> ", LCID lcid"; NOLOC -> nothing.
#define OC_XL_LCID_PARAM(Locale) OC_PP_CAT(OC_XL_LCID_PARAM_, Locale)
#define OC_XL_LCID_PARAM_LOC , LCID lcid
#define OC_XL_LCID_PARAM_NOLOC
#define OC_XL_IS_LOC(Locale) OC_PP_CAT(OC_XL_IS_LOC_, Locale)
#define OC_XL_IS_LOC_LOC true
#define OC_XL_IS_LOC_NOLOC false

// The result piece: void -> nothing; T -> ", Out<T> RHS".
#define OC_XL_OUT_PARAM(T) , Out<T> RHS
#define OC_XL_PROBE_void ~, 1
#define OC_XL_IS_VOID(T) OC_PP_SECOND_(OC_PP_CAT(OC_XL_PROBE_, T), 0, ~)
#define OC_XL_RESULT_PARAM(T) OC_PP_CAT(OC_XL_RESULT_PARAM_, OC_XL_IS_VOID(T))(T)
#define OC_XL_RESULT_PARAM_1(T)
#define OC_XL_RESULT_PARAM_0(T) OC_XL_OUT_PARAM(T)
