// The typed Word interfaces the components call, declared from the interface rows of the Word*.def
// files (one row per member), and the Word library's other default interfaces, each identified by its
// interface identifier so that every Word creator returns its own type.
//
// Rows (included through WordAll.def, which supplies an empty default for every macro and undefines
// them all at its end):
//   OC_WD_INTERFACE(Name, Iid)                opens interface Word::Name (IDispatch), identified by Iid
//   OC_WD_DISPINTERFACE(Name, Iid)            opens a dispatch-only (event) interface
//   OC_WD_END(Name)                           closes it
//   OC_WD_PROP(Iface, Name, Type, Access, MinVer, Default, (T, Arg)...)
//   OC_WD_METHOD(Iface, Name, Result, MinVer, (T, Arg)...)
//   OC_WD_EVENT(Iface, Name, DispId, (T, Arg)...)   an event of an event interface
// Columns: Access RO (get_ only), RW (get_ and put_) or WO (put_ only); MinVer 8 or 9 (the member fails
// as unknown on an older Word); Default the value a freshly automated Word reports, as an expression of
// Type; Result void for none. Types are Integer, Smallint, Single, WordBool, TOleEnum, WideString,
// OleVariant, SafeArrayRef (a safe array by reference, the caller's SafeArray*), or an interface name. No Word member takes a locale, and no row carries a DISPID but the
// events': every member is a dispatch call by name, as ExcelInterfaces.h describes (GetIDsOfNames once
// per object and name while a ComPtr holds it, then Invoke). Calling convention: `get_X(T* RHS)`,
// `put_X(In<T> RHS)`, `X(args..., [R* RHS])`; every member returns an HRESULT.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/bindings/DispInterface.h"
#include "officecomp/bindings/ExcelRows.h"
#include "officecomp/bindings/WordIds.h"

#include <cstdint>

namespace officecomp::xlrows {
// A 16-bit integer result (Application.MountVolume).
template <> struct Arg<std::int16_t> {
  using In = std::int16_t;
  using Out = std::int16_t*;
};
} // namespace officecomp::xlrows

namespace officecomp::Word {
using xlrows::In;
using xlrows::Integer;
using xlrows::Out;
using xlrows::SafeArrayRef;
using xlrows::Single;
using Smallint = std::int16_t;
} // namespace officecomp::Word

// ---- Default interfaces without rows (no component calls their members) ------------------------------

namespace officecomp::Word {

using _Global = TDispInterface<IID__Global>;
using _Font = TDispInterface<IID__Font>;
using _ParagraphFormat = TDispInterface<IID__ParagraphFormat>;
using _OLEControl = TDispInterface<IID__OLEControl>;
using _LetterContent = TDispInterface<IID__LetterContent>;
using Table = TDispInterface<IID_Table>;

} // namespace officecomp::Word

// ---- Forward declarations ---------------------------------------------------------------------------

#define OC_WD_INTERFACE(Name, Iid)                                                                           \
  namespace officecomp::Word {                                                                               \
  struct Name;                                                                                               \
  }
#define OC_WD_DISPINTERFACE(Name, Iid) OC_WD_INTERFACE(Name, Iid)
#include "officecomp/bindings/WordAll.def"

// ---- The interfaces with their members ---------------------------------------------------------------

#define OC_WD_INTERFACE(Name, Iid)                                                                           \
  namespace officecomp::Word {                                                                               \
  struct Name : IDispatch {                                                                                  \
    static constexpr const GUID& uuid = Iid;                                                                 \
    static constexpr bool DispatchDriven = true;
#define OC_WD_DISPINTERFACE(Name, Iid)                                                                       \
  namespace officecomp::Word {                                                                               \
  struct Name : IDispatch {                                                                                  \
    static constexpr const GUID& uuid = Iid;
#define OC_WD_END(Name)                                                                                      \
protected:                                                                                                   \
  ~Name() = default;                                                                                         \
  }                                                                                                          \
  ;                                                                                                          \
  }
#define OC_WD_PROP(I, Name, Type, Access, MinVer, Default, ...)                                              \
  OC_PP_CAT(OC_WD_DECLARE_, Access)(Name, Type __VA_OPT__(, ) __VA_ARGS__)
#define OC_WD_DECLARE_RO(Name, Type, ...) OC_WD_DECLARE_GET(Name, Type, __VA_ARGS__)
#define OC_WD_DECLARE_WO(Name, Type, ...) OC_WD_DECLARE_PUT(Name, Type, __VA_ARGS__)
#define OC_WD_DECLARE_RW(Name, Type, ...)                                                                    \
  OC_WD_DECLARE_GET(Name, Type, __VA_ARGS__) OC_WD_DECLARE_PUT(Name, Type, __VA_ARGS__)
#define OC_WD_DECLARE_GET(Name, Type, ...)                                                                   \
  HRESULT get_##Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__) OC_XL_OUT_PARAM(Type)));
#define OC_WD_DECLARE_PUT(Name, Type, ...)                                                                   \
  HRESULT put_##Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__) OC_PP_IN_PARAMS((Type, RHS))));
#define OC_WD_METHOD(I, Name, Result, MinVer, ...)                                                           \
  HRESULT Name(OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__) OC_XL_RESULT_PARAM(Result)));
#include "officecomp/bindings/WordAll.def"
