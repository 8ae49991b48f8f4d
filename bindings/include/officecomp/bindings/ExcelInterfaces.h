// The typed Excel interfaces the components call, declared from the interface rows of the Excel*.def
// files (one row per member; see ExcelRows.h for the columns). Each member is a dispatch call on the
// object, the way a real Excel answers it: an IDispatch::Invoke (property get, property put with the
// named argument DISPID_PROPERTYPUT, or method) of the DISPID its name resolves to on that object
// (GetIDsOfNames, asked once per object and name while a ComPtr holds the object: see InvokeMember in
// officecomp/automation/Dispatch.h), with the arguments last-first, EmptyParam as a missing optional
// argument, and the locale as Invoke's lcid where the row says LOC (0 otherwise). Members are
// non-virtual: the objects need answer nothing but IUnknown and IDispatch.
//
// Every member returns an HRESULT and writes its out-value only on success; a failure code is the
// caller's to check (CheckAutoResult raises what a failing early-bound call raises: EOleException with
// the server's description, else EOleSysError). A member newer than the running Excel (its name
// unknown to the object) fails with DISP_E_MEMBERNOTFOUND. The result is coerced to the row's type
// (DISP_E_TYPEMISMATCH when it does not convert); an interface result is queried for the row's
// interface (E_NOINTERFACE when the object does not answer it).
//
// Calling convention: property get `get_X([index args...,] [LCID lcid,] T* RHS)`, put `put_X([index
// args...,] [LCID lcid,] T RHS)`, method `X(args..., [LCID lcid,] [R* RHS])`; the LCID appears where the
// row says LOC. In-arguments: WideString and OleVariant by const reference, interfaces as raw pointers
// (no reference taken), scalars by value; out-values as T*, interfaces as I** carrying a reference.
// `ExcelRange` and the event interfaces are dispatch-only: reach them through the Disp* calls by the
// DISPIDs their rows give.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/ExcelRows.h"
#include "officecomp/bindings/OfficeIds.h"
#include "officecomp/bindings/OfficeInterfaces.h"

// ---- Forward declarations of every row-declared interface ------------------------------------------

#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  namespace officecomp::Ns {                                                                                 \
  struct Name;                                                                                               \
  }
#define OC_XL_DISPINTERFACE(Ns, Name, Iid) OC_XL_INTERFACE(Ns, Name, IDispatch, Iid)
#include "officecomp/bindings/ExcelAll.def"

namespace officecomp::Excel {
// The Office library's command bars as Excel hands them out (the coclass's default interface).
using Office::COMAddIns;
using Office::CommandBars;
} // namespace officecomp::Excel

// ---- The interfaces with their members ---------------------------------------------------------------

#define OC_XL_INTERFACE(Ns, Name, Base, Iid)                                                                 \
  namespace officecomp::Ns {                                                                                 \
  struct Name : Base {                                                                                       \
    static constexpr const GUID& uuid = Iid;                                                                 \
    static constexpr bool DispatchDriven = true;
#define OC_XL_DISPINTERFACE(Ns, Name, Iid)                                                                   \
  namespace officecomp::Ns {                                                                                 \
  struct Name : IDispatch {                                                                                  \
    static constexpr const GUID& uuid = Iid;
#define OC_XL_END(Name)                                                                                      \
protected:                                                                                                   \
  ~Name() = default;                                                                                         \
  }                                                                                                          \
  ;                                                                                                          \
  }
#define OC_XL_PROP(I, Name, Type, Access, DispId, Locale, MinVer, Default, ...)                              \
  OC_PP_CAT(OC_XL_DECLARE_, Access)(Name, Type, Locale __VA_OPT__(, ) __VA_ARGS__)
#define OC_XL_DECLARE_RO(Name, Type, Locale, ...) OC_XL_DECLARE_GET(Name, Type, Locale, __VA_ARGS__)
#define OC_XL_DECLARE_RW(Name, Type, Locale, ...)                                                            \
  OC_XL_DECLARE_GET(Name, Type, Locale, __VA_ARGS__) OC_XL_DECLARE_PUT(Name, Type, Locale, __VA_ARGS__)
#define OC_XL_DECLARE_GET(Name, Type, Locale, ...)                                                           \
  HRESULT get_##Name(                                                                                        \
      OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale) OC_XL_OUT_PARAM(Type)));
#define OC_XL_DECLARE_PUT(Name, Type, Locale, ...)                                                           \
  HRESULT put_##Name(                                                                                        \
      OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale) OC_PP_IN_PARAMS((Type, RHS))));
#define OC_XL_METHOD(I, Name, Result, DispId, Locale, MinVer, ...)                                           \
  HRESULT Name(                                                                                              \
      OC_PP_LIST(OC_PP_IN_PARAMS(__VA_ARGS__) OC_XL_LCID_PARAM(Locale) OC_XL_RESULT_PARAM(Result)));
#include "officecomp/bindings/ExcelAll.def"

// ---- Default interfaces without rows (no component calls them) ---------------------------------------

namespace officecomp::Excel {

struct _Global : IDispatch {
  static constexpr const GUID& uuid = IID__Global;

protected:
  ~_Global() = default;
};

struct _QueryTable : IDispatch {
  static constexpr const GUID& uuid = DIID__QueryTable;

protected:
  ~_QueryTable() = default;
};

struct _OLEObject : IDispatch {
  static constexpr const GUID& uuid = DIID__OLEObject;

protected:
  ~_OLEObject() = default;
};

} // namespace officecomp::Excel
