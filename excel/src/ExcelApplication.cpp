// TExcelApplication: the property families as templates, the rows of the .def files expanded into
// getters and setters, metadata, the activation step and the methods; then activation, deactivation
// and the event sink.
#include "officecomp/excel/ExcelApplication.h"

#include "ComponentRows.h"
#include "ExcelVersion.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/framework/TypeInfo.h"

#include <array>
#include <exception>
#include <string_view>
#include <utility>

namespace officecomp::excel {

namespace {
constexpr TOleEnum xlNormal = static_cast<TOleEnum>(-4143);
} // namespace

// What the shared row templates need of the application component.
struct TExcelApplicationAccess {
  using Component = TExcelApplication;
  static Excel::_Application* Live(const Component& A) noexcept { return A.FExcelApplication.Get(); }
  static LCID Locale(const Component& A) noexcept { return A.FHeld.LocaleID.Value; }
  // The window geometry (HG) reaches Excel only while its window is in the normal state.
  static bool GateAllows(Component& A) { return A.GetWindowState() == xlNormal; }
};

using TAppFamilies = rows::TFamilies<TExcelApplicationAccess>;
using namespace rows;

// ---- The property rows ------------------------------------------------------------------------------

#define XL_DEFINE_HELD(Family, Type, Name, Member, Locale)                                                   \
  Type TExcelApplication::Get##Name() const {                                                                \
    return TAppFamilies::THeld<family::Family>::Get<Type, XL_USES_LOCALE(Locale),                            \
                                                    &Excel::_Application::get_##Member>(*this,               \
                                                                                        FHeld.Name.Value);   \
  }                                                                                                          \
  void TExcelApplication::Set##Name(TParam<Type> Value) {                                                    \
    TAppFamilies::THeld<family::Family>::Set<Type, XL_USES_LOCALE(Locale),                                   \
                                             &Excel::_Application::put_##Member>(*this, FHeld.Name.Value,    \
                                                                                 Value);                     \
  }
#define XL_DEFINE_LIVE_GET(Family, Type, Name, Member, Locale, Initial)                                      \
  Type TExcelApplication::Get##Name() const {                                                                \
    return TAppFamilies::TLive<family::Family>::Get<Type, XL_USES_LOCALE(Locale),                            \
                                                    &Excel::_Application::get_##Member>(                     \
        *this, static_cast<Type>(Initial));                                                                  \
  }

#define XL_DEFINE_H(Type, Name, Member, Locale, Initial) XL_DEFINE_HELD(H, Type, Name, Member, Locale)
#define XL_DEFINE_H9(Type, Name, Member, Locale, Initial) XL_DEFINE_HELD(H9, Type, Name, Member, Locale)
#define XL_DEFINE_HG(Type, Name, Member, Locale, Initial) XL_DEFINE_HELD(HG, Type, Name, Member, Locale)
#define XL_DEFINE_R(Type, Name, Member, Locale, Initial)                                                     \
  XL_DEFINE_LIVE_GET(R, Type, Name, Member, Locale, Initial)                                                 \
  void TExcelApplication::Set##Name(TParam<Type>) {}
#define XL_DEFINE_R9(Type, Name, Member, Locale, Initial)                                                    \
  XL_DEFINE_LIVE_GET(R9, Type, Name, Member, Locale, Initial)                                                \
  void TExcelApplication::Set##Name(TParam<Type>) {}
#define XL_DEFINE_W(Type, Name, Member, Locale, Initial)                                                     \
  XL_DEFINE_LIVE_GET(W, Type, Name, Member, Locale, Initial)                                                 \
  void TExcelApplication::Set##Name(TParam<Type> Value) {                                                    \
    TAppFamilies::TLive<family::W>::Set<Type, XL_USES_LOCALE(Locale), &Excel::_Application::put_##Member>(   \
        *this, Value);                                                                                       \
  }
#define XL_DEFINE_F(Type, Name, Member, Locale, Initial)                                                     \
  Type TExcelApplication::Get##Name() const {                                                                \
    return FHeld.Name.Value;                                                                                 \
  }                                                                                                          \
  void TExcelApplication::Set##Name(TParam<Type> Value) {                                                    \
    FHeld.Name.Value = Value;                                                                                \
  }

#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                \
  XL_DEFINE_##Family(Type, Name, Member, Locale, Initial)
#include "officecomp/excel/ExcelApplicationProperties.def"

#undef XL_DEFINE_HELD
#undef XL_DEFINE_LIVE_GET
#undef XL_DEFINE_H
#undef XL_DEFINE_H9
#undef XL_DEFINE_HG
#undef XL_DEFINE_R
#undef XL_DEFINE_R9
#undef XL_DEFINE_W
#undef XL_DEFINE_F

namespace {

// The rows' families by property name, for the checks of the activation table below.
struct TRowFamily {
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default) using Name = family::Family;
#include "officecomp/excel/ExcelApplicationProperties.def"
};

constexpr int HeldRowCount = 0
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                \
  +(IsHeld<family::Family> ? 1 : 0)
#include "officecomp/excel/ExcelApplicationProperties.def"
    ;
static_assert(HeldRowCount == 62, "the application component holds 62 values");

} // namespace

// ---- The activation step ------------------------------------------------------------------------------

namespace {

constexpr int ActivationOrder[] = {
#define XL_APP_APPLY(Order, Name, Rule, Gate) Order,
#include "ExcelApplicationActivation.def"
};
constexpr int NotAppliedCount = 0
#define XL_APP_NOT_APPLIED(Name) +1
#include "ExcelApplicationActivation.def"
    ;

constexpr bool OrderRunsFromOne() {
  for (std::size_t i = 0; i < std::size(ActivationOrder); ++i)
    if (ActivationOrder[i] != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(OrderRunsFromOne(), "activation order numbers run from 1 without gaps");
static_assert(static_cast<int>(std::size(ActivationOrder)) + NotAppliedCount == HeldRowCount,
              "every held value is either applied or listed as not applied");

#define XL_APP_APPLY(Order, Name, Rule, Gate)                                                                \
  static_assert(GateFits<TRowFamily::Name, gate::Gate>, "gate column of " #Name " does not fit its family");
#define XL_APP_NOT_APPLIED(Name) static_assert(IsHeld<TRowFamily::Name>, #Name " is not a held value");
#include "ExcelApplicationActivation.def"

} // namespace

void TExcelApplication::ApplyHeldValues() {
#define XL_APP_APPLY(Order, Name, Rule, Gate)                                                                \
  ApplyRow<rule::Rule>(*this, &TExcelApplication::Get##Name, &TExcelApplication::Set##Name, FHeld.Name.Value);
#include "ExcelApplicationActivation.def"
}

// ---- Construction and metadata ------------------------------------------------------------------------

TExcelApplication::TExcelApplication(TComponent* AOwner) : TExcelComponent(AOwner) {
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default) InitRow(FHeld.Name, Initial);
#include "officecomp/excel/ExcelApplicationProperties.def"
}

TExcelApplication::~TExcelApplication() {
  CloseOnDestroy();
}

const TClassInfo& TExcelApplication::ClassInfo() {
  static const TPropInfo Props[] = {
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default)                                \
  RowProp<&TExcelApplication::Get##Name, &TExcelApplication::Set##Name, Type>(#Name, Default),
#include "officecomp/excel/ExcelApplicationProperties.def"
#define XL_APP_EVENT(Name, DispId, ...)                                                                      \
  Prop<&TExcelApplication::Get##Name, &TExcelApplication::Set##Name>(#Name),
#include "officecomp/excel/ExcelApplicationEvents.def"
  };
  static const TClassInfo Info{"TExcelApplication", &TExcelComponent::ClassInfo(),
                               &CreateComponentOf<TExcelApplication>, Props};
  return Info;
}

const TClassInfo& TExcelApplication::GetClassInfo() const {
  return ClassInfo();
}

// ---- Collections and methods --------------------------------------------------------------------------

#define XL_APP_COLLECTION(Accessor, Interface, Member)                                                       \
  ComPtr<Interface> TExcelApplication::Accessor() const {                                                    \
    CheckActive();                                                                                           \
    return CallMember<ComPtr<Interface>, false>(FExcelApplication.Get(), &Excel::_Application::get_##Member, \
                                                0);                                                          \
  }
#define XL_APP_METHOD(Result, Name, Member, Locale, ...)                                                     \
  Result TExcelApplication::Name(OC_XL_PARAMS(OC_XL_IN_PARAMS(__VA_ARGS__))) {                               \
    CheckActive();                                                                                           \
    return CallMember<Result, XL_USES_LOCALE(Locale)>(FExcelApplication.Get(), &Excel::_Application::Member, \
                                                      GetLocaleID() OC_XL_ARG_NAMES(__VA_ARGS__));           \
  }
#include "officecomp/excel/ExcelApplicationMethods.def"

// ---- Activation and deactivation ----------------------------------------------------------------------

bool TExcelApplication::DoGetActive() const {
  return static_cast<bool>(FExcelApplication);
}

void TExcelApplication::DoCreateHandle() {
  FExcelApplication = Excel::CoExcelApplication::Create();
  try {
    // The version step: read with locale 0, whatever LocaleID says.
    WideString Version;
    CheckAutoResult(FExcelApplication->get_Version(0, &Version));
    ApplyExcelVersionText(WideToString(Version));
    ApplyHeldValues();
    UpdateInterfaceConnection();
  } catch (...) {
    // Settings already written stay written; Excel is not told to quit.
    FExcelApplication = nullptr;
    throw;
  }
}

void TExcelApplication::DoFreeHandle() {
  // A handler that closes the component while Excel quits (a WorkbookBeforeClose that sets Active
  // false) finds the release under way: it would otherwise quit again, and be called again, without end.
  if (!FExcelApplication || FReleasing) return;
  FReleasing = true;
  // Whatever Quit and the disconnection do, Excel is released. A cookie that a failed disconnection
  // left behind belongs to the Excel just released and means nothing to the next one, so it goes too:
  // the next activation connects a sink again.
  struct TRelease {
    TExcelApplication& Self;
    ~TRelease() {
      Self.FExcelApplication = nullptr;
      Self.FConnection = 0;
      Self.FReleasing = false;
    }
  } Release{*this};
  // The sink is disconnected even when Quit fails: an Excel that refused to quit lives on, and a sink
  // left connected to it would deliver its later events to a component that may be gone by then.
  // Quit's failure is raised once the disconnection has been tried.
  std::exception_ptr QuitFailure;
  if (FHeld.QuitOnClose.Value) {
    try {
      CheckAutoResult(FExcelApplication->Quit());
    } catch (...) {
      QuitFailure = std::current_exception();
    }
  }
  DisconnectEventSink(FExcelApplication.Get(), Excel::DIID_AppEvents, FConnection);
  if (QuitFailure) std::rethrow_exception(QuitFailure);
}

// ---- Events -------------------------------------------------------------------------------------------

bool TExcelApplication::AnyHandlerAssigned() const noexcept {
  return false
#define XL_APP_EVENT(Name, DispId, ...) || F##Name.Assigned()
#include "officecomp/excel/ExcelApplicationEvents.def"
      ;
}

void TExcelApplication::UpdateInterfaceConnection() {
  if (!FExcelApplication) return;
  const bool Wanted = AnyHandlerAssigned();
  if (Wanted && FConnection == 0)
    ConnectEventSink<TExcelApplicationEvents>(*this, FExcelApplication.Get(), Excel::DIID_AppEvents,
                                              FConnection);
  else if (!Wanted && FConnection != 0)
    DisconnectEventSink(FExcelApplication.Get(), Excel::DIID_AppEvents, FConnection);
}

#define XL_APP_EVENT(Name, DispId, ...)                                                                      \
  void TExcelApplication::Set##Name(const TApplication##Name##Event& Value) {                                \
    F##Name = Value;                                                                                         \
    UpdateInterfaceConnection();                                                                             \
  }                                                                                                          \
  HRESULT TExcelApplication::Do##Name(OFFICECOMP_EVENT_PARAMS(__VA_ARGS__)) {                                \
    return DispatchEvent(F##Name OC_XL_ARG_NAMES(__VA_ARGS__));                                              \
  }
#include "officecomp/excel/ExcelApplicationEvents.def"

TExcelApplicationEvents::TExcelApplicationEvents(TExcelApplication& Component)
    : TEventSink<TExcelApplication>(Component.FSinkLink, Table()) {}

std::span<const TEventEntry<TExcelApplication>> TExcelApplicationEvents::Table() noexcept {
  static constexpr TEventEntry<TExcelApplication> Entries[] = {
#define XL_APP_EVENT(Name, DispId, ...) EventEntry<&TExcelApplication::Do##Name>(DispId),
#include "officecomp/excel/ExcelApplicationEvents.def"
  };
  return Entries;
}

} // namespace officecomp::excel
