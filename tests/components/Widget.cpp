// TWidget's rows expanded through the shared expansions, its own activation and deactivation, and the
// fake object it drives.
#include "Widget.h"

#include "officecomp/components/ComponentBaseImpl.h"

// Widget.h declares this instantiation extern, so the units that include it rely on the definition
// made here from the bodies in ComponentBaseImpl.h.
template class officecomp::components::TComponentBase<officecomp::components::test::TTestComponent,
                                                      officecomp::components::test::TTestSide>;

namespace officecomp::components::test {

#define OC_COMPONENT TWidget
#define OC_BASE TTestComponent
#define OC_INTERFACE IWidget
#define OC_HANDLER_KIND Widget
#define OC_PROPERTIES "WidgetProperties.def"
#define OC_METHODS "WidgetMethods.def"
#define OC_EVENTS "WidgetEvents.def"
#define OC_SINK TWidgetEvents
#define OC_ACTIVATION "WidgetActivation.def"
#define OC_MEMBER_VERSIONS TWidgetVersions
#include "officecomp/components/rows/Define.h"

// A handler may delete the component during its own release. DoFreeHandle then stops at its Alive
// check before disconnecting, so the sink is disconnected here. CloseOnDestroy is called while
// virtual calls still reach TWidget's overrides.
TWidget::~TWidget() {
  if (Releasing() && FWidget) FWidget->Unadvise(std::exchange(FConnection, 0));
  CloseOnDestroy();
}

void TWidget::DoCreateHandle() {
  FWidget = ComPtr<IWidget>(new TFakeWidget);
  try {
    if (FailCreate) throw ETestError("the widget refuses");
    // FWidget must be set by now: RowInterface hands it to the rows, and UpdateInterfaceConnection
    // returns at once on null.
    ApplyHeldValues();
    UpdateInterfaceConnection();
  } catch (...) {
    // Makes DoGetActive answer false again, so a failed activation leaves no object behind.
    FWidget = nullptr;
    throw;
  }
}

void TWidget::DoFreeHandle() {
  if (!FWidget) return;
  TAliveCheck Alive(*this);
  // Keeps the object for the rest of this call if the component, and FWidget with it, is destroyed
  // inside Recalculate.
  const ComPtr<IWidget> Live = FWidget;
  // Recalculating on close stands in for an application's Quit: it runs handlers, and may fail. The
  // sink is disconnected and the object released whatever happens.
  HRESULT Quit = S_OK;
  if (GetQuitOnClose()) {
    Quit = Live->Recalculate();
    // The members are gone here, so nothing below may run; a failure in Quit is dropped.
    if (!Alive) return;
  }
  if (FConnection) Live->Unadvise(std::exchange(FConnection, 0));
  FWidget = nullptr;
  // Comes last because it may raise: by now the sink is disconnected and FWidget is null.
  CheckAutoResult(Quit);
}

void TWidget::UpdateInterfaceConnection() {
  if (!FWidget) return;
  // FConnection is 0 while no sink is connected, so repeated calls neither connect nor disconnect
  // twice.
  const bool Wanted = AnyHandlerAssigned();
  if (Wanted && FConnection == 0) {
    ComPtr<IDispatch> Sink(static_cast<IDispatch*>(new TWidgetEvents(*this)));
    FWidget->Advise(Sink.Get(), &FConnection);
  } else if (!Wanted && FConnection != 0) {
    FWidget->Unadvise(std::exchange(FConnection, 0));
  }
}

// ---- The fake object ------------------------------------------------------------------------------

TFakeWidget::TFakeWidget() {
  ++Live;
  Last = this;
  // Get reads these with std::get, which throws on another alternative, so each type must match
  // its entry in WIDGET_MEMBERS.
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
  // With A made before B, destroying A leaves Last on B, while destroying B leaves it null even if
  // A still lives.
  if (Last == this) Last = nullptr;
}

template <class T> HRESULT TFakeWidget::Get(const std::string& Name, T* Value) {
  // Journaled before the failure test, so a refused call is recorded too.
  Journal.push_back("get " + Name);
  if (FailMember == Name) return E_FAIL;
  *Value = std::get<T>(Values.at(Name));
  return S_OK;
}

template <class T> HRESULT TFakeWidget::Put(const std::string& Name, const T& Value) {
  Journal.push_back("put " + Name);
  if (FailMember == Name) return E_FAIL;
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
  Journal.push_back("Scale " + std::to_string(Factor) + " " + WideToString(Unit));
  *Result = Factor * 2;
  return S_OK;
}

HRESULT TFakeWidget::get_Parts(IDispatch** Result) {
  Journal.push_back("get Parts");
  *Result = nullptr;
  return S_OK;
}

// Cookies start at 1, which keeps 0 free to mean no connection.
HRESULT TFakeWidget::Advise(IDispatch* Sink, std::uint32_t* Cookie) {
  *Cookie = FNextCookie++;
  Sinks[*Cookie] = ComPtr<IDispatch>(Sink);
  return S_OK;
}

HRESULT TFakeWidget::Unadvise(std::uint32_t Cookie) {
  return Sinks.erase(Cookie) ? S_OK : E_FAIL;
}

HRESULT TFakeWidget::Fire(DISPID Id, std::vector<OleVariant> Declared) {
  // Invoke takes its arguments last first: {null, 3} is passed as {3, null}.
  std::vector<OleVariant> Block(Declared.rbegin(), Declared.rend());
  DISPPARAMS Params{Block.data(), nullptr, static_cast<std::uint32_t>(Block.size()), 0};
  HRESULT Result = S_OK;
  // A copy: handlers may connect or disconnect sinks meanwhile.
  auto Targets = Sinks;
  // Sinks are called in cookie order and the last one's result is returned, or S_OK when there is
  // none.
  for (auto& [Cookie, Sink] : Targets)
    Result = Sink->Invoke(Id, GUID_NULL, 0, DISPATCH_METHOD, &Params, nullptr, nullptr, nullptr);
  return Result;
}

} // namespace officecomp::components::test
