// TWidget's rows expanded through the shared expansions, its own activation and deactivation, and the
// fake object it drives.
#include "Widget.h"

#include "Gadget.h"

#include "officecomp/components/ComponentBaseImpl.h"

// Holds the one instantiation of the test side's component base, which the header declares extern,
// and implements the fake widget with the activation that creates it. Typed getters and setters
// end in Get and Put, which journal the call first, then fail if FailMember names the member, and
// only then touch Values; a failed attempt therefore still shows. AddGadget supplies the objects
// TGadget acquires, and Fire passes events to the connected sinks.
template class officecomp::components::TComponentBase<officecomp::components::test::TTestComponent,
                                                      officecomp::components::test::TTestSide>;

namespace officecomp::components::test {

#include "WidgetRows.h"
#include "officecomp/components/rows/Define.h"
// The rows as data, for the family suites (a test component keeps them with its code).
#include "WidgetRows.h"
#include "officecomp/components/rows/Tables.h"

TAcquired<IWidget> TWidget::Acquire() {
  // Made before the refusal below, so that the throw unwinds through Created, which releases the
  // object again.
  ComPtr<IWidget> Created(new TFakeWidget);
  if (FailCreate) throw ETestError("the widget refuses");
  return {Created, true};
}

void TWidget::Quit(IWidget* Live) {
  // Leaves "Recalculate" in the journal and runs OnRecalculate, so a test can act in the middle of
  // the close.
  CheckAutoResult(Live->Recalculate());
}

// ---- The fake object ------------------------------------------------------------------------------

TFakeWidget::TFakeWidget() {
  ++Live;
  Last = this;
  // Each value must hold the exact type its member has in WIDGET_MEMBERS: Get uses std::get<T>,
  // which throws if Zoom, say, were stored as a double.
  Values = {{"Visible", TPropValue(std::in_place_index<tkWordBool>, WordTrue)},
            {"Zoom", TPropValue(std::int32_t{100})},
            {"Routed", TPropValue(std::in_place_index<tkWordBool>, WordTrue)},
            {"Width", TPropValue(640.0)},
            {"Caption", TPropValue(WideString(u"Widget"))},
            {"Build", TPropValue(std::int32_t{4711})},
            {"Theme", TPropValue(WideString(u"Dark"))},
            {"Mode", TPropValue(std::uint32_t{2})}};
}

TFakeWidget::~TFakeWidget() {
  --Live;
  if (Last == this) Last = nullptr;
}

template <class T> HRESULT TFakeWidget::Get(const std::string& Name, T* Value) {
  Journal.push_back("get " + Name);
  if (FailMember == Name) return E_FAIL;
  *Value = std::get<T>(Values.at(Name));
  return S_OK;
}

template <class T> HRESULT TFakeWidget::Put(const std::string& Name, const T& Value) {
  Journal.push_back("put " + Name);
  if (FailMember == Name) return E_FAIL;
  // An unknown name throws here instead of quietly adding an entry.
  Values.at(Name) = officecomp::detail::ToPropValue(Value);
  return S_OK;
}

HRESULT TFakeWidget::Recalculate() {
  Journal.push_back("Recalculate");
  if (FailMember == "Recalculate") return E_FAIL;
  // The object stays alive for the length of its own call, whatever its clients release meanwhile.
  ComPtr<IWidget> Self(this);
  if (OnRecalculate) OnRecalculate();
  return S_OK;
}

HRESULT TFakeWidget::Scale(double Factor, const WideString& Unit, double* Result) {
  // std::to_string writes six decimals: Scale(1.5, u"cm") is journaled as "Scale 1.500000 cm" and
  // gives 3.
  Journal.push_back("Scale " + std::to_string(Factor) + " " + WideToString(Unit));
  *Result = Factor * 2;
  return S_OK;
}

HRESULT TFakeWidget::get_Parts(IDispatch** Result) {
  // Succeeds with a null result, the case of a member that has no object to return.
  Journal.push_back("get Parts");
  *Result = nullptr;
  return S_OK;
}

HRESULT TFakeWidget::AddGadget(IGadget** Result) {
  Journal.push_back("AddGadget");
  *Result = new TFakeGadget;
  (*Result)->AddRef();
  return S_OK;
}

HRESULT TFakeWidget::Fire(DISPID Id, std::vector<OleVariant> Declared) {
  std::vector<HRESULT> Results;
  FEvents.Fire(Id, Declared, &Results);
  // With no sink connected the result is S_OK. Otherwise the last one decides: E_FAIL followed by
  // S_OK gives S_OK.
  return Results.empty() ? S_OK : Results.back();
}

} // namespace officecomp::components::test
