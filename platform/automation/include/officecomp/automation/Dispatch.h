// Interface queries (IntfCast), the server-side argument fetch DispGetParam, late-bound calls through
// IDispatch by DISPID and by name, the machinery of the typed interfaces whose members are dispatch
// calls (InvokeMember, the DISPIDs kept with ComPtr), TDispatchTable, the name -> DISPID table that makes
// implementing IDispatch::GetIDsOfNames a one-liner, and TDispatchObject, a TComObject whose IDispatch part
// needs only Invoke.
//
// Failures: IntfCast raises EIntfCastError; the late-bound calls raise EOleException (the object's
// EXCEPINFO for DISP_E_EXCEPTION, or its error info) or EOleSysError, as CheckAutoResult does;
// InvokeMember, DispGetParam and TDispatchTable report result codes and never raise.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/automation/OleVariant.h"

namespace officecomp {

// ---- Typed interfaces driven by dispatch -------------------------------------------------------
//
// A typed interface such as Excel::_Application derives IDispatch and says `static constexpr bool
// DispatchDriven = true`; its members are non-virtual, and each one is an Invoke on the object
// (InvokeMember) with the DISPID its name resolves to on that object. The pointer is the object's own
// interface (what QueryInterface gave): the object needs to answer nothing but IUnknown and IDispatch.
//
// The DISPIDs an object's names resolved to are kept with the references that hold it: while a
// ComPtr<T> of a dispatch-driven T holds an object (and has handed out its pointer), the object has an
// entry in the process's table of held objects, and a member asks GetIDsOfNames once per object and
// name; the entry goes with the last such reference, before the object is released, so no later object
// at the same address can ever find it. Calls on a pointer no ComPtr<T> holds work the same and resolve
// the name on every call.

// DispatchDriven and the table of held objects (HoldDispatchObject, UnholdDispatchObject) are declared
// with ComPtr in Com.h, which keeps the entries of the references it holds.

// One member of a typed interface: its name and its slot among the interface's members (the index of
// its DISPID in an object's entry).
struct TDispMember {
  const char16_t* Name;
  std::uint16_t Slot;
};

// How many objects have an entry (for tests).
std::size_t HeldDispatchObjects() noexcept;

// One member call of a typed interface: the DISPID of member on self (typeKey as above; an unknown
// name, as a member newer than the running server, gives DISP_E_MEMBERNOTFOUND), then Invoke with flags
// and lcid. args are in declared order (a put's value last, sent as the named DISPID_PROPERTYPUT
// argument); they are reversed in place into the last-first block. The result of a get or method goes
// to *result (may be null; the server writes it, so after a failure it is as the server left it). A
// failure comes back as the code CheckAutoResult then raises as a failing early-bound call:
// DISP_E_EXCEPTION as the EXCEPINFO's scode (or its wCode as 0x800A0000 + wCode) with its description
// as the thread's error info; an argument the server refused with its position in the message ("Type
// mismatch (argument 2)"); anything else as it is.
HRESULT InvokeMember(IDispatch* self, const void* typeKey, const TDispMember& member, std::uint16_t flags,
                     LCID lcid, std::span<OleVariant> args, OleVariant* result) noexcept;

// The usual call of a typed member, in one call: a property read without arguments whose result the
// caller takes as a scalar, vt saying which: VT_BOOL into a WordBool (the 16 bits the server gave),
// VT_I4 into a 32-bit integer, VT_R8 into a double, VT_R4 into a float. A result of that type is
// stored in *out as it is; any other goes to coerce(result, out), which converts it or fails (*out
// written only on success). Failures as InvokeMember's.
using TResultCoercion = HRESULT (*)(OleVariant& result, void* out) noexcept;
HRESULT InvokeMemberGet(IDispatch* self, const void* typeKey, const TDispMember& member, LCID lcid, VARTYPE vt,
                        void* out, TResultCoercion coerce) noexcept;

// The code and pending error info a failed Invoke stands for, as InvokeMember describes (with
// argPosition false the position is left out); calls the EXCEPINFO's deferred fill-in first. cArgs is
// the size of the block the call sent.
HRESULT InvokeFailure(HRESULT hr, EXCEPINFO& info, std::uint32_t argErr, std::uint32_t cArgs,
                      bool argPosition = true) noexcept;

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
// By-reference arguments are read through, one level for VT_VARIANT|VT_BYREF. Returns S_OK;
// DISP_E_PARAMNOTFOUND when there is no such argument, DISP_E_TYPEMISMATCH when it does not convert,
// DISP_E_BADVARTYPE for a variant reference to another variant reference (each time *puArgErr =
// position, when puArgErr is given, and *pvarResult is unchanged); E_INVALIDARG for a null dp or
// pvarResult and for a block that does not hold what it counts (arguments without rgvarg, more named
// arguments than arguments, named arguments without rgdispidNamedArgs). On Windows the fetch and the
// coercion are the system's DispGetParam.
HRESULT DispGetParam(DISPPARAMS* dp, std::uint32_t position, VARTYPE vtTarg, OleVariant* pvarResult,
                     std::uint32_t* puArgErr);
inline HRESULT DispGetParam(DISPPARAMS*, std::uint32_t, VARTYPE, std::nullptr_t, std::uint32_t*) {
  return E_INVALIDARG; // no result variant
}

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
  HRESULT GetIDsOfNames(OleNameList rgszNames, std::uint32_t cNames, DISPID* rgDispId) const noexcept;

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
  HRESULT OFFICECOMP_STDCALL GetTypeInfoCount(std::uint32_t* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT OFFICECOMP_STDCALL GetTypeInfo(std::uint32_t, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID&, OleNameList rgszNames, std::uint32_t cNames, LCID,
                                           DISPID* rgDispId) override {
    static const TDispatchTable none;
    const TDispatchTable* table = DispatchTable();
    return (table ? table : &none)->GetIDsOfNames(rgszNames, cNames, rgDispId);
  }

protected:
  virtual const TDispatchTable* DispatchTable() const noexcept { return nullptr; }
};

} // namespace officecomp
