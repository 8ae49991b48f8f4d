// Interface queries, DispGetParam, late-bound calls and the name -> DISPID table.
#include "officecomp/automation/Dispatch.h"

#include <algorithm>

namespace officecomp {

ComPtr<IUnknown> IntfCast(IUnknown* p, const IID& iid) {
  ComPtr<IUnknown> r;
  if (!p) return r;
  if (FAILED(p->QueryInterface(iid, r.ReleaseAndGetVoidAddressOf())) || !r) throw EIntfCastError();
  return r;
}

// ---- Server side ------------------------------------------------------------------------------

HRESULT DispGetParam(DISPPARAMS* dp, std::uint32_t position, VARTYPE vtTarg, OleVariant* pvarResult,
                     std::uint32_t* puArgErr) {
  if (!dp || !pvarResult) return E_INVALIDARG;
  // A block that promises arguments it does not carry is refused before anything is read from it.
  if ((dp->cArgs && !dp->rgvarg) || dp->cNamedArgs > dp->cArgs || (dp->cNamedArgs && !dp->rgdispidNamedArgs))
    return E_INVALIDARG;
  const OleVariant* arg = nullptr;
  for (std::uint32_t i = 0; i < dp->cNamedArgs; ++i) {
    if (dp->rgdispidNamedArgs[i] == static_cast<DISPID>(position)) {
      arg = &dp->rgvarg[i];
      break;
    }
  }
  if (!arg) arg = DispParamAt(dp, position);
  if (!arg) {
    if (puArgErr) *puArgErr = position;
    return DISP_E_PARAMNOTFOUND;
  }
  if (const HRESULT hr = VariantChangeType(*pvarResult, *arg, vtTarg); FAILED(hr)) {
    if (puArgErr) *puArgErr = position;
    // A variant reference that leads to another one is refused as such; every other failure is a
    // mismatch.
    return hr == DISP_E_BADVARTYPE && arg->VType() == (VT_VARIANT | VT_BYREF) ? hr : DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

OleVariant* DispParamAt(DISPPARAMS* dp, std::uint32_t position) noexcept {
  if (!dp || !dp->rgvarg || dp->cNamedArgs > dp->cArgs) return nullptr;
  const std::uint32_t positional = dp->cArgs - dp->cNamedArgs;
  if (position >= positional) return nullptr;
  return &dp->rgvarg[dp->cArgs - 1 - position];
}

// ---- Client side ------------------------------------------------------------------------------

void DispatchInvokeError(HRESULT hr, const EXCEPINFO& info) {
  if (hr == DISP_E_EXCEPTION) {
    const HRESULT code = info.scode ? info.scode : DISP_E_EXCEPTION;
    if (!info.bstrDescription.empty()) {
      ClearErrorInfo(); // the EXCEPINFO is the word on this failure
      throw EOleException(WideToString(info.bstrDescription), code, WideToString(info.bstrSource),
                          WideToString(info.bstrHelpFile), info.dwHelpContext);
    }
    OleError(code);
  }
  OleError(hr);
}

namespace {

// Small argument blocks stay on the stack.
constexpr std::size_t InlineArgs = 8;

struct ArgBlock {
  explicit ArgBlock(std::size_t n) {
    if (n > InlineArgs) {
      Heap.resize(n);
      Data = Heap.data();
    } else {
      Data = Inline;
    }
  }
  OleVariant Inline[InlineArgs];
  std::vector<OleVariant> Heap;
  OleVariant* Data;
};

} // namespace

OleVariant DispInvoke(IDispatch* disp, DISPID id, std::uint16_t flags, std::span<const OleVariant> args,
                      LCID lcid) {
  if (!disp) throw EOleSysError(E_POINTER);
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  const std::size_t n = args.size();
  if (put && n == 0) throw EOleSysError(DISP_E_BADPARAMCOUNT);
  ArgBlock block(n);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS dp;
  dp.rgvarg = block.Data;
  dp.cArgs = static_cast<std::uint32_t>(n);
  if (put) {
    // the value is the named argument rgvarg[0]; the property's own arguments follow last-first
    block.Data[0] = args[0];
    for (std::size_t i = 1; i < n; ++i)
      block.Data[n - i] = args[i];
    dp.rgdispidNamedArgs = &named;
    dp.cNamedArgs = 1;
  } else {
    for (std::size_t i = 0; i < n; ++i)
      block.Data[n - 1 - i] = args[i];
  }
  OleVariant result;
  EXCEPINFO info;
  std::uint32_t argErr = 0;
  const HRESULT hr = disp->Invoke(id, GUID_NULL, lcid, flags, &dp, put ? nullptr : &result, &info, &argErr);
  if (FAILED(hr)) DispatchInvokeError(hr, info);
  return result;
}

OleVariant DispGet(IDispatch* disp, DISPID id, std::initializer_list<OleVariant> args, LCID lcid) {
  return DispInvoke(disp, id, DISPATCH_PROPERTYGET, std::span<const OleVariant>(args.begin(), args.size()),
                    lcid);
}

void DispPut(IDispatch* disp, DISPID id, const OleVariant& value, std::initializer_list<OleVariant> args,
             LCID lcid) {
  ArgBlock all(args.size() + 1);
  all.Data[0] = value;
  std::copy(args.begin(), args.end(), all.Data + 1);
  DispInvoke(disp, id, DISPATCH_PROPERTYPUT, std::span<const OleVariant>(all.Data, args.size() + 1), lcid);
}

OleVariant DispCall(IDispatch* disp, DISPID id, std::initializer_list<OleVariant> args, LCID lcid) {
  return DispInvoke(disp, id, DISPATCH_METHOD, std::span<const OleVariant>(args.begin(), args.size()), lcid);
}

DISPID DispGetIDOfName(IDispatch* disp, std::u16string_view name, LCID lcid) {
  if (!disp) throw EOleSysError(E_POINTER);
  const WideString z(name); // NUL-terminated copy
  const char16_t* names[1] = {z.c_str()};
  DISPID id = DISPID_UNKNOWN;
  CheckAutoResult(disp->GetIDsOfNames(GUID_NULL, names, 1, lcid, &id));
  return id;
}

OleVariant DispGetByName(IDispatch* disp, std::u16string_view name, std::initializer_list<OleVariant> args,
                         LCID lcid) {
  return DispInvoke(disp, DispGetIDOfName(disp, name, lcid), DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                    std::span<const OleVariant>(args.begin(), args.size()), lcid);
}

void DispPutByName(IDispatch* disp, std::u16string_view name, const OleVariant& value,
                   std::initializer_list<OleVariant> args, LCID lcid) {
  DispPut(disp, DispGetIDOfName(disp, name, lcid), value, args, lcid);
}

OleVariant DispCallByName(IDispatch* disp, std::u16string_view name, std::initializer_list<OleVariant> args,
                          LCID lcid) {
  return DispCall(disp, DispGetIDOfName(disp, name, lcid), args, lcid);
}

// ---- TDispatchTable ---------------------------------------------------------------------------

namespace {
std::u16string UpperKey(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return r;
}
} // namespace

TDispatchTable::TDispatchTable(std::initializer_list<DispatchName> names)
    : TDispatchTable(std::span<const DispatchName>(names.begin(), names.size())) {}

TDispatchTable::TDispatchTable(std::span<const DispatchName> names) {
  FEntries.reserve(names.size());
  for (const DispatchName& n : names)
    Add(n.Name, n.Id);
}

void TDispatchTable::Add(std::u16string_view name, DISPID id) {
  std::u16string key = UpperKey(name);
  auto it = std::lower_bound(FEntries.begin(), FEntries.end(), key,
                             [](const Entry& e, const std::u16string& k) { return e.Key < k; });
  if (it != FEntries.end() && it->Key == key) return;
  FEntries.insert(it, Entry{std::move(key), std::u16string(name), id});
}

std::optional<DISPID> TDispatchTable::Find(std::u16string_view name) const noexcept {
  // compare upper-cased on the fly: no allocation on the lookup path
  auto less = [](const Entry& e, std::u16string_view k) {
    const std::size_t n = std::min(e.Key.size(), k.size());
    for (std::size_t i = 0; i < n; ++i) {
      char16_t c = k[i];
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      if (e.Key[i] != c) return e.Key[i] < c;
    }
    return e.Key.size() < k.size();
  };
  auto it = std::lower_bound(FEntries.begin(), FEntries.end(), name, less);
  if (it != FEntries.end() && WideSameText(it->Key, name)) return it->Id;
  return std::nullopt;
}

std::u16string_view TDispatchTable::NameOf(DISPID id) const noexcept {
  for (const Entry& e : FEntries)
    if (e.Id == id) return e.Name;
  return {};
}

HRESULT TDispatchTable::GetIDsOfNames(const char16_t* const* rgszNames, std::uint32_t cNames,
                                      DISPID* rgDispId) const noexcept {
  if (!rgszNames || !rgDispId) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (std::uint32_t i = 0; i < cNames; ++i) {
    std::optional<DISPID> id;
    if (i == 0 && rgszNames[0]) id = Find(rgszNames[0]);
    rgDispId[i] = id ? *id : DISPID_UNKNOWN;
    if (!id) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

} // namespace officecomp
