// TGadget's rows expanded through the shared expansions, its acquisition, and the fake object.
#include "Gadget.h"

namespace officecomp::components::test {

#include "GadgetRows.h"
#include "officecomp/components/rows/Define.h"
// The rows as data, for the family suites (a test component keeps them with its code).
#include "GadgetRows.h"
#include "officecomp/components/rows/Tables.h"

// Gets a gadget from the parent widget and implements the fake object behind it. The typed
// accessors and the late-bound Invoke share one Values map and one Journal, so a test sees a
// single ordered record whichever route a call takes. The dispatch table turns names into DISPIDs,
// and Invoke uses it backwards to find the key into Values. The parent must already hold its
// interface when Acquire runs.
TAcquired<IGadget> TGadget::Acquire(TWidget& Parent) {
  IGadget* Raw = nullptr;
  CheckAutoResult(Parent.HeldInterface()->AddGadget(&Raw));
  // AddGadget has already added the caller's reference. Attach takes that one over; adding another
  // would keep the gadget alive after its last owner let go.
  return {ComPtr<IGadget>::Attach(Raw), true};
}

// ---- The fake object ------------------------------------------------------------------------------

TFakeGadget::TFakeGadget() {
  ++Live;
  Last = this;
  Values = {{"Label", OleVariant(u"Gadget")},     {"Kind", OleVariant(std::int32_t{3})},
            {"Value", OleVariant()},              {"Note", OleVariant(u"n")},
            {"Width", OleVariant(2.5)},           {"Shown", OleVariant(WordTrue)},
            {"Count", OleVariant(std::int32_t{4})}, {"Location", OleVariant(std::int32_t{2})},
            {"Title", OleVariant(u"T")}};
}

TFakeGadget::~TFakeGadget() {
  --Live;
  // An older gadget may die after a newer one was made, and must not clear the pointer to the
  // newer one.
  if (Last == this) Last = nullptr;
}

const TDispatchTable* TFakeGadget::DispatchTable() const noexcept {
  // Static, because callers keep using the returned pointer after this function ends.
  static const TDispatchTable Names{{u"Value", GadgetValue}, {u"Width", GadgetWidth},
                                    {u"Count", GadgetCount}, {u"Note", GadgetNote},
                                    {u"Shown", GadgetShown}, {u"Location", GadgetLocation}};
  return &Names;
}

HRESULT TFakeGadget::GetIDsOfNames(const IID& riid, OleNameList rgszNames, std::uint32_t cNames, LCID lcid,
                                   DISPID* rgDispId) {
  ++NameLookups;
  return TDispatchObject::GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
}

HRESULT TFakeGadget::Invoke(DISPID dispIdMember, const IID&, LCID, std::uint16_t wFlags, DISPPARAMS* pDispParams,
                            VARIANT* pVarResult, EXCEPINFO*, std::uint32_t*) {
  const std::u16string_view Name = DispatchTable()->NameOf(dispIdMember);
  if (Name.empty()) return DISP_E_MEMBERNOTFOUND;
  const std::string Member = WideToString(Name);
  const std::uint32_t Count = pDispParams ? pDispParams->cArgs : 0;
  // Counted before the put check below, so a refused put still leaves its argument count, though
  // no journal line.
  ArgCounts.push_back(Count);
  if (wFlags & DISPATCH_PROPERTYPUT) {
    if (Member == "Count" || Member == "Location") return DISP_E_MEMBERNOTFOUND;
    Journal.push_back("put " + Member);
    // A put of 42 declared as (EmptyParam, 42) arrives as [42, EmptyParam], so index 0 is right
    // with or without the extra argument.
    Values[Member] = DispArgs(pDispParams)[0]; // the value comes first in the last-first block
    return S_OK;
  }
  Journal.push_back("get " + Member);
  if (pVarResult) *AsOleVariant(pVarResult) = Values[Member];
  return S_OK;
}

template <class T> HRESULT TFakeGadget::Get(const std::string& Name, T* Value) {
  Journal.push_back("get " + Name);
  if constexpr (std::is_same_v<T, WideString>)
    *Value = Values[Name].ToWideString();
  else
    *Value = static_cast<T>(Values[Name].ToInt32());
  return S_OK;
}

HRESULT TFakeGadget::Put(const std::string& Name, const OleVariant& Value) {
  Journal.push_back("put " + Name);
  Values[Name] = Value;
  return S_OK;
}

} // namespace officecomp::components::test
