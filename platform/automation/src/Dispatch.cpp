// Interface queries, DispGetParam, late-bound calls, the references and member calls of the typed
// interfaces, and the name -> DISPID table.
#include "officecomp/automation/Dispatch.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "VariantRules.h"

namespace officecomp {

using detail::IsNestedVariantRef;

// Carries IDispatch calls in both directions. A server reads arguments out of a DISPPARAMS block,
// which stores them last-first, and answers name lookups from the sorted TDispatchTable. A client
// goes through InvokeMember, which returns a result code, or through DispInvoke, which throws and
// which the other Disp helpers end in. Both build the block, call Invoke and pass a failure to
// InvokeFailure before freeing its texts. InvokeMember also remembers DISPIDs in one shared table,
// but only for object and type pairs that HoldDispatchObject has registered.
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
  // Named arguments fill the first cNamedArgs slots of rgvarg, so the index of the matching id is
  // also the index of its value. A name match wins over the positional reading.
  for (std::uint32_t i = 0; i < dp->cNamedArgs; ++i) {
    if (dp->rgdispidNamedArgs[i] == static_cast<DISPID>(position)) {
      arg = &DispArgs(dp)[i];
      break;
    }
  }
  if (!arg) arg = DispParamAt(dp, position);
  if (!arg) {
    if (puArgErr) *puArgErr = position;
    return DISP_E_PARAMNOTFOUND;
  }
#if OFFICECOMP_AUTOMATION_WINDOWS
  // A reference to a reference bypasses the system call and reaches VariantChangeType below, which
  // refuses it with DISP_E_BADVARTYPE.
  if (!IsNestedVariantRef(*arg)) {
    OleVariant value; // the system's result replaces *pvarResult only on success
    UINT argErr = 0;
    // The system's argErr is not passed on; the caller gets position, as on the portable path.
    const HRESULT hr = ::DispGetParam(dp, position, vtTarg, &value, &argErr);
    if (FAILED(hr)) {
      if (puArgErr) *puArgErr = position;
      return hr;
    }
    *pvarResult = std::move(value);
    return S_OK;
  }
#endif
  // VariantChangeType writes *pvarResult only on success, so a failed read leaves the caller's
  // value as it was.
  if (const HRESULT hr = VariantChangeType(*pvarResult, *arg, vtTarg); FAILED(hr)) {
    if (puArgErr) *puArgErr = position;
    // A variant reference that leads to another one is refused as such; every other failure is a
    // mismatch.
    return hr == DISP_E_BADVARTYPE && arg->VType() == (VT_VARIANT | VT_BYREF) ? hr : DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

// Maps a declared position to its slot among the unnamed arguments. With cArgs 3 and one named
// argument, positions 0 and 1 are slots 2 and 1; position 2 yields null because slot 0 is the
// named one.
OleVariant* DispParamAt(DISPPARAMS* dp, std::uint32_t position) noexcept {
  if (!dp || !dp->rgvarg || dp->cNamedArgs > dp->cArgs) return nullptr;
  const std::uint32_t positional = dp->cArgs - dp->cNamedArgs;
  if (position >= positional) return nullptr;
  return &DispArgs(dp)[dp->cArgs - 1 - position];
}

// ---- Client side ------------------------------------------------------------------------------

namespace {

// Small argument blocks stay on the stack.
constexpr std::size_t InlineArgs = 8;

// Data points into the block itself when up to eight arguments are needed, and into Heap from nine
// on. A copied block would still point at the original's storage, so a block stays a local of the
// function that builds it.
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

bool CachedDispId(const void* object, const void* typeKey, std::uint16_t slot, DISPID& id) noexcept;
void KeepDispId(const void* object, const void* typeKey, std::uint16_t slot, DISPID id) noexcept;

} // namespace

// Picks the code to report and leaves the thread's error info matching it. It still reads the
// texts in info, so callers run ClearExcepInfo only afterwards.
HRESULT InvokeFailure(HRESULT hr, EXCEPINFO& info, std::uint32_t argErr, std::uint32_t cArgs,
                      bool argPosition) noexcept {
  if (hr == DISP_E_EXCEPTION) {
    // The pointer is cleared before the call so that the fill-in cannot run a second time on this
    // structure.
    if (auto fill = std::exchange(info.pfnDeferredFillIn, nullptr)) fill(&info);
    // An scode wins over a wCode, which is moved into the 0x800A0000 range: wCode 9 becomes
    // 0x800A0009.
    HRESULT code = info.scode   ? info.scode
                   : info.wCode ? static_cast<HRESULT>(0x800A0000u | info.wCode)
                                : DISP_E_EXCEPTION;
    if (!FAILED(code)) code = DISP_E_EXCEPTION; // a failed call never reads as a success
    try {
      // Without a description the pending error info is cleared, so that no text from an earlier
      // failure is attached to this code.
      if (const WideString description = ExcepDescription(info); !description.empty())
        SetErrorInfo(CreateErrorInfo(description, ExcepSource(info), GUID_NULL, ExcepHelpFile(info),
                                     info.dwHelpContext)
                         .Get());
      else
        ClearErrorInfo();
    } catch (...) {
      // Building the texts can run out of memory; the code is still returned, just without a
      // description.
      ClearErrorInfo();
    }
    return code;
  }
  // Callers preset argErr to ~0u, so the range test also skips objects that never set it. With
  // cArgs 3, argErr 2 is reported as argument 1.
  if (argPosition && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && argErr < cArgs) {
    // rgvarg[argErr] was declared at 1-based position cArgs - argErr (a put's value is the last one)
    SetSystemErrorText(OleErrorMessage(hr) + " (argument " + std::to_string(cArgs - argErr) + ")");
  }
  return hr;
}

void DispatchInvokeError(HRESULT hr, const EXCEPINFO& info) {
  // The texts stay the caller's; a deferred fill-in writes texts of its own into a copy, freed here.
  EXCEPINFO copy = info;
  const bool deferred = copy.pfnDeferredFillIn != nullptr;
  if (deferred) {
    // The copy's texts are emptied first, because the fill-in would otherwise replace strings that
    // belong to the caller.
    copy.bstrSource = {};
    copy.bstrDescription = {};
    copy.bstrHelpFile = {};
    std::exchange(copy.pfnDeferredFillIn, nullptr)(&copy);
  }
  const HRESULT code = InvokeFailure(hr, copy, ~0u, 0, false);
  // This has to come before OleError, which throws and would leave the filled-in texts unreleased.
  if (deferred) ClearExcepInfo(copy);
  OleError(code);
}

HRESULT InvokeMember(IDispatch* self, const void* typeKey, const TDispMember& member, std::uint16_t flags,
                     LCID lcid, std::span<OleVariant> args, OleVariant* result) noexcept {
  if (!self) return E_POINTER;
  // What the failure of this call reports is what the object sets now, never info left from before
  // (a sink that reported a handler's exception, an earlier failure nobody read): cleared as the
  // system's Invoke clears it.
  ClearErrorInfo();
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = S_OK;
  if (!CachedDispId(self, typeKey, member.Slot, id)) {
    OleNamePtr names[1] = {OleNameArg(member.Name)};
    hr = self->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
    if (hr == DISP_E_UNKNOWNNAME) {
      ClearErrorInfo();
      return DISP_E_MEMBERNOTFOUND;
    }
    if (FAILED(hr)) return hr;
    KeepDispId(self, typeKey, member.Slot, id); // only what the object answered: an unknown name may
                                                // become known (a newer server)
  }
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  const std::size_t n = args.size();
  if (put && n == 0) return DISP_E_BADPARAMCOUNT;
  // Declared order reversed is the last-first block, a put's value (declared last) coming first.
  std::reverse(args.begin(), args.end());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS dp{};
  dp.rgvarg = n ? args.data() : nullptr;
  dp.cArgs = static_cast<std::uint32_t>(n);
  if (put) {
    dp.rgdispidNamedArgs = &named;
    dp.cNamedArgs = 1;
  }
  EXCEPINFO info{};
  std::uint32_t argErr = ~0u;
  hr = self->Invoke(id, GUID_NULL, lcid, flags, &dp, put ? nullptr : result, &info, &argErr);
  if (FAILED(hr)) {
    hr = InvokeFailure(hr, info, argErr, dp.cArgs);
    ClearExcepInfo(info);
  }
  return hr;
}

// ---- DISPIDs of held objects ------------------------------------------------------------------

namespace {

// The type is part of the key because ids are stored by slot: slot 2 of two types on one object
// must not share an id.
struct HeldKey {
  const void* Object;
  const void* Type;
  bool operator==(const HeldKey&) const = default;
};
struct HeldKeyHash {
  std::size_t operator()(const HeldKey& k) const noexcept {
    return std::hash<const void*>()(k.Object) * 31 + std::hash<const void*>()(k.Type);
  }
};
// Holders counts the holds on the pair; when it drops to zero the entry goes, along with its ids.
struct HeldEntry {
  std::uint32_t Holders = 0;
  std::vector<DISPID> Ids; // by member slot; DISPID_UNKNOWN where not resolved yet
};

struct HeldTable {
  std::unordered_map<HeldKey, HeldEntry, HeldKeyHash> Entries;
  // The entry found last: calls come in runs on one object.
  HeldKey LastKey{nullptr, nullptr};
  // Points into Entries. A rehash leaves unordered_map elements in place, so only erasing this
  // entry invalidates the pointer, and UnholdDispatchObject resets it then.
  HeldEntry* Last = nullptr;

  HeldEntry* Find(const void* object, const void* type) noexcept {
    const HeldKey key{object, type};
    if (Last && LastKey == key) return Last;
    auto it = Entries.find(key);
    if (it == Entries.end()) return nullptr;
    LastKey = key;
    Last = &it->second;
    return Last;
  }
};

HeldTable& Held() {
  static HeldTable* table = new HeldTable; // held references may outlive static destruction
  return *table;
}

} // namespace

// Registers one more hold and returns false if memory runs out. The key is a bare address, so each
// successful hold must be undone before the object can be freed; otherwise a new object at that
// address would inherit its ids.
bool HoldDispatchObject(const void* object, const void* typeKey) noexcept {
  try {
    ++Held().Entries[HeldKey{object, typeKey}].Holders;
    return true;
  } catch (...) {
    return false;
  }
}

// An unknown pair is ignored. Last is reset before the erase, since it may point at the entry
// being removed.
void UnholdDispatchObject(const void* object, const void* typeKey) noexcept {
  HeldTable& t = Held();
  auto it = t.Entries.find(HeldKey{object, typeKey});
  if (it == t.Entries.end() || --it->second.Holders != 0) return;
  if (t.Last == &it->second) t.Last = nullptr;
  t.Entries.erase(it);
}

// Counts pairs: an object held under two types counts twice, while repeated holds of one pair
// count once.
std::size_t HeldDispatchObjects() noexcept {
  return Held().Entries.size();
}

namespace {

bool CachedDispId(const void* object, const void* typeKey, std::uint16_t slot, DISPID& id) noexcept {
  HeldEntry* e = Held().Find(object, typeKey);
  if (!e || slot >= e->Ids.size() || e->Ids[slot] == DISPID_UNKNOWN) return false;
  id = e->Ids[slot];
  return true;
}

// For a pair that is not held the id is dropped, and the next call asks the object again.
void KeepDispId(const void* object, const void* typeKey, std::uint16_t slot, DISPID id) noexcept {
  HeldEntry* e = Held().Find(object, typeKey);
  if (!e) return;
  try {
    // Storing slot 4 in an empty list makes five entries, the first four still unknown. If growing
    // fails, only the shortcut is lost.
    if (slot >= e->Ids.size()) e->Ids.resize(slot + 1u, DISPID_UNKNOWN);
    e->Ids[slot] = id;
  } catch (...) {
  }
}

} // namespace

OleVariant DispInvoke(IDispatch* disp, DISPID id, std::uint16_t flags, std::span<const OleVariant> args,
                      LCID lcid) {
  if (!disp) throw EOleSysError(E_POINTER);
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  const std::size_t n = args.size();
  if (put && n == 0) throw EOleSysError(DISP_E_BADPARAMCOUNT);
  ArgBlock block(n);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS dp{};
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
  EXCEPINFO info{};
  std::uint32_t argErr = ~0u;
  ClearErrorInfo(); // a failure reports this call's error info or none (see InvokeMember)
  const HRESULT hr = disp->Invoke(id, GUID_NULL, lcid, flags, &dp, put ? nullptr : &result, &info, &argErr);
  if (FAILED(hr)) {
    // The late-bound calls keep the runtime's own text for a refused argument.
    const HRESULT code = InvokeFailure(hr, info, argErr, dp.cArgs, false);
    ClearExcepInfo(info);
    OleError(code);
  }
  return result;
}

OleVariant DispGet(IDispatch* disp, DISPID id, std::initializer_list<OleVariant> args, LCID lcid) {
  return DispInvoke(disp, id, DISPATCH_PROPERTYGET, std::span<const OleVariant>(args.begin(), args.size()),
                    lcid);
}

void DispPut(IDispatch* disp, DISPID id, const OleVariant& value, std::initializer_list<OleVariant> args,
             LCID lcid) {
  // DispInvoke wants the value in front of the property's arguments, so the two are joined into
  // one list here.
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
  OleNamePtr names[1] = {OleNameArg(z.c_str())};
  DISPID id = DISPID_UNKNOWN;
  ClearErrorInfo(); // a failure reports this call's error info or none (see InvokeMember)
  CheckAutoResult(disp->GetIDsOfNames(GUID_NULL, names, 1, lcid, &id));
  return id;
}

// Passing both flags lets the object treat the name as a method or as a property read.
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
// Folds only a to z; other letters must match exactly. Find folds the same way, and the two have
// to stay in step for the binary search to work.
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

// Keeps FEntries sorted by upper-cased key. A name that differs only in case from an earlier one
// is ignored, so the first id added wins.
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
    // Must order exactly as the string comparison in Add does: by code unit, with a prefix before
    // the longer name.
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

// Scans in key order, so when names share an id the alphabetically first is returned, in its
// registered spelling. The view points into the table and may dangle after the next Add.
std::u16string_view TDispatchTable::NameOf(DISPID id) const noexcept {
  for (const Entry& e : FEntries)
    if (e.Id == id) return e.Name;
  return {};
}

// Only the first name is looked up. For a known member followed by one parameter name, the ids are
// {id, DISPID_UNKNOWN} and the result is DISP_E_UNKNOWNNAME.
HRESULT TDispatchTable::GetIDsOfNames(OleNameList rgszNames, std::uint32_t cNames,
                                      DISPID* rgDispId) const noexcept {
  if (!rgszNames || !rgDispId) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (std::uint32_t i = 0; i < cNames; ++i) {
    std::optional<DISPID> id;
    if (i == 0 && rgszNames[0]) id = Find(OleNameText(rgszNames[0]));
    rgDispId[i] = id ? *id : DISPID_UNKNOWN;
    if (!id) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

} // namespace officecomp
