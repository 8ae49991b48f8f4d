// Interface queries (IntfCast), the server-side argument fetch DispGetParam, late-bound calls through
// IDispatch by DISPID and by name, and TDispatchTable, the name -> DISPID table that makes implementing
// IDispatch::GetIDsOfNames a one-liner, and TDispatchObject, a TComObject whose IDispatch part
// needs only Invoke.
//
// Failures: IntfCast raises EIntfCastError; the late-bound calls raise EOleException (the object's
// EXCEPINFO for DISP_E_EXCEPTION, or its error info) or EOleSysError, as CheckAutoResult does;
// DispGetParam and TDispatchTable report result codes and never raise.
#pragma once

#if OFFICECOMP_AUTOMATION_WINDOWS
#error "Dispatch.h is not on the Windows automation backend yet (OFFICECOMP_AUTOMATION_BACKEND=portable has it)"
#endif

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/automation/OleVariant.h"

namespace officecomp {

// ---- Interface queries ------------------------------------------------------------------------

// The same object's interface for iid: null for a null p; EIntfCastError ("Interface not supported")
// when the object does not answer iid.
ComPtr<IUnknown> IntfCast(IUnknown* p, const IID& iid);

template <class I> ComPtr<I> IntfCast(IUnknown* p) {
  ComPtr<I> r;
  if (!p) return r;
  if (FAILED(p->QueryInterface(uuidof<I>(), r.ReleaseAndGetVoidAddressOf())) || !r) throw EIntfCastError();
  return r;
}
template <class I, class U> ComPtr<I> IntfCast(const ComPtr<U>& p) {
  return IntfCast<I>(static_cast<IUnknown*>(p.Get()));
}

// ---- Server side: fetching Invoke arguments ---------------------------------------------------

// Fetches the argument declared at 0-based `position` from an Invoke argument block, converted to
// vtTarg, into *pvarResult. A named argument whose DISPID equals `position` is taken first; otherwise
// the positional argument, counted from the end of the last-first array (rgvarg[cArgs - 1 - position]).
// By-reference arguments are read through. Returns S_OK; DISP_E_PARAMNOTFOUND when there is no such
// argument, DISP_E_TYPEMISMATCH when it does not convert (either way *puArgErr = position, when
// puArgErr is given, and *pvarResult is unchanged); E_INVALIDARG for a null dp or pvarResult.
HRESULT DispGetParam(DISPPARAMS* dp, std::uint32_t position, VARTYPE vtTarg, OleVariant* pvarResult,
                     std::uint32_t* puArgErr);

// The positional argument declared at 0-based `position` as it is in the block (rgvarg[cArgs - 1 -
// position], after the named ones), or null when the block has fewer positional arguments.
OleVariant* DispParamAt(DISPPARAMS* dp, std::uint32_t position) noexcept;

// ---- Client side: late-bound calls ------------------------------------------------------------
// Arguments are given in declared order; the helpers reverse them into the last-first block. Pass
// EmptyParam for an optional argument left out. Every call raises on failure (see the file comment).

// Invoke with any flags: a property write (DISPATCH_PROPERTYPUT/PUTREF) passes its value as the
// first element of `args` (the rest are the property's own arguments) and names it DISPID_PROPERTYPUT.
OleVariant DispInvoke(IDispatch* disp, DISPID id, std::uint16_t flags, std::span<const OleVariant> args,
                      LCID lcid = 0);
// A property read (DISPATCH_PROPERTYGET).
OleVariant DispGet(IDispatch* disp, DISPID id, std::initializer_list<OleVariant> args = {}, LCID lcid = 0);
// A property write (DISPATCH_PROPERTYPUT): `args` are the property's arguments, value comes last.
void DispPut(IDispatch* disp, DISPID id, const OleVariant& value, std::initializer_list<OleVariant> args = {},
             LCID lcid = 0);
// A method call (DISPATCH_METHOD); the method's result (VT_EMPTY when it has none).
OleVariant DispCall(IDispatch* disp, DISPID id, std::initializer_list<OleVariant> args = {}, LCID lcid = 0);

// The DISPID of a member name (GetIDsOfNames); DISP_E_UNKNOWNNAME and other failures raise.
DISPID DispGetIDOfName(IDispatch* disp, std::u16string_view name, LCID lcid = 0);
// Reads by name as a method-or-property read (DISPATCH_METHOD | DISPATCH_PROPERTYGET).
OleVariant DispGetByName(IDispatch* disp, std::u16string_view name,
                         std::initializer_list<OleVariant> args = {}, LCID lcid = 0);
void DispPutByName(IDispatch* disp, std::u16string_view name, const OleVariant& value,
                   std::initializer_list<OleVariant> args = {}, LCID lcid = 0);
OleVariant DispCallByName(IDispatch* disp, std::u16string_view name,
                          std::initializer_list<OleVariant> args = {}, LCID lcid = 0);

// Raises the exception for a failed Invoke: DISP_E_EXCEPTION with a description in `info` gives
// EOleException(description, info.scode (or DISP_E_EXCEPTION when 0), source); anything else is
// checked as CheckAutoResult does.
[[noreturn]] void DispatchInvokeError(HRESULT hr, const EXCEPINFO& info);

// ---- Server side: names -> DISPIDs ------------------------------------------------------------

struct DispatchName {
  std::u16string_view Name;
  DISPID Id;
};

// Member names (ASCII case-insensitive) and their DISPIDs. Keeps copies of the names.
class TDispatchTable {
public:
  TDispatchTable() = default;
  TDispatchTable(std::initializer_list<DispatchName> names);
  explicit TDispatchTable(std::span<const DispatchName> names);

  // Adds a name; a name already present keeps its first DISPID.
  void Add(std::u16string_view name, DISPID id);
  std::optional<DISPID> Find(std::u16string_view name) const noexcept;
  // The first name registered for id; empty when none.
  std::u16string_view NameOf(DISPID id) const noexcept;
  std::size_t Count() const noexcept { return FEntries.size(); }

  // IDispatch::GetIDsOfNames: rgszNames[0] is the member, any further names are its parameters, which
  // this table does not resolve. Unknown names get DISPID_UNKNOWN and the result DISP_E_UNKNOWNNAME;
  // null arrays give E_INVALIDARG.
  HRESULT GetIDsOfNames(const char16_t* const* rgszNames, std::uint32_t cNames,
                        DISPID* rgDispId) const noexcept;

private:
  struct Entry {
    std::u16string Key; // upper-cased
    std::u16string Name;
    DISPID Id;
  };
  std::vector<Entry> FEntries; // sorted by Key
};

// A TComObject with the IDispatch members other than Invoke: no type information (GetTypeInfoCount
// gives 0, GetTypeInfo DISP_E_BADINDEX) and names resolved through the table DispatchTable returns
// (none by default: every name is unknown). At least one listed interface must derive IDispatch.
template <class... Interfaces> class TDispatchObject : public TComObject<Interfaces...> {
  static_assert((std::is_base_of_v<IDispatch, Interfaces> || ...),
                "TDispatchObject needs a dispatch interface");

public:
  HRESULT GetTypeInfoCount(std::uint32_t* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT GetIDsOfNames(const IID&, const char16_t* const* rgszNames, std::uint32_t cNames, LCID,
                        DISPID* rgDispId) override {
    static const TDispatchTable none;
    const TDispatchTable* table = DispatchTable();
    return (table ? table : &none)->GetIDsOfNames(rgszNames, cNames, rgDispId);
  }

protected:
  virtual const TDispatchTable* DispatchTable() const noexcept { return nullptr; }
};

} // namespace officecomp
