// TExcelApplication: the property families as templates, the rows of the .def files expanded into
// getters and setters, metadata, the activation step and the methods; then activation, deactivation
// and the event sink.
#include "officecomp/excel/ExcelApplication.h"

#include <array>
#include <string_view>
#include <utility>

#include "ExcelVersion.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/framework/TypeInfo.h"

namespace officecomp::excel {

namespace {

constexpr TOleEnum xlNormal = static_cast<TOleEnum>(-4143);

// The Default column's "none": always stored.
struct TNoDefault {};
constexpr TNoDefault NoDefault{};

} // namespace

// ---- The property families ------------------------------------------------------------------------

// What the family templates need of the component; they are the only code that touches its Excel
// interface for properties.
struct TExcelApplicationAccess {
  using App = TExcelApplication;

  static Excel::_Application* Live(const App& A) noexcept { return A.FExcelApplication.Get(); }
  static LCID Locale(const App& A) noexcept { return A.FHeld.LocaleID.Value; }
  // Live values are read while active, except while a form file is being written.
  static bool ReadsLive(const App& A) { return A.GetActive() && !A.IsWriting(); }
  static bool GatedOut() noexcept { return ExcelMajorVersion() <= 8; }

  // One read or write of an Excel member, with LocaleID where the row says so; a failure code raises.
  template <class T, bool UsesLocale, auto Getter> static T LiveGet(const App& A) {
    T Value{};
    if constexpr (UsesLocale)
      CheckAutoResult((Live(A)->*Getter)(Locale(A), &Value));
    else
      CheckAutoResult((Live(A)->*Getter)(&Value));
    return Value;
  }
  template <class T, bool UsesLocale, auto Putter> static void LivePut(const App& A, TParam<T> Value) {
    if constexpr (UsesLocale)
      CheckAutoResult((Live(A)->*Putter)(Locale(A), Value));
    else
      CheckAutoResult((Live(A)->*Putter)(Value));
  }

  template <class Family> struct THeld;
  template <class Family> struct TLive;
};

// H, H9, HG: held while inactive or writing, live otherwise; the setter writes Excel (when its gate
// allows) and then stores the held value, so a failed write keeps the old one.
template <class Family> struct TExcelApplicationAccess::THeld {
  template <class T, bool L, auto Getter> static T Get(const App& A, const T& Held) {
    if (!ReadsLive(A)) return Held;
    if constexpr (std::is_same_v<Family, family::H9>)
      if (GatedOut()) return Held;
    return LiveGet<T, L, Getter>(A);
  }
  template <class T, bool L, auto Putter> static void Set(App& A, T& Held, TParam<T> Value) {
    if (A.GetActive()) {
      bool Write = true;
      if constexpr (std::is_same_v<Family, family::H9>) Write = !GatedOut();
      if constexpr (std::is_same_v<Family, family::HG>) Write = A.GetWindowState() == xlNormal;
      if (Write) LivePut<T, L, Putter>(A, Value);
    }
    Held = Value;
  }
};

// R, R9, W: the fixed value while inactive or writing, live otherwise; nothing is held.
template <class Family> struct TExcelApplicationAccess::TLive {
  template <class T, bool L, auto Getter> static T Get(const App& A, T Fixed) {
    if (!ReadsLive(A)) return Fixed;
    if constexpr (std::is_same_v<Family, family::R9>)
      if (GatedOut()) return Fixed;
    return LiveGet<T, L, Getter>(A);
  }
  // W only: a write while inactive is lost.
  template <class T, bool L, auto Putter> static void Set(App& A, TParam<T> Value) {
    if (A.GetActive()) LivePut<T, L, Putter>(A, Value);
  }
};

// ---- The property rows ------------------------------------------------------------------------------

#define XL_LOCALE_Locale true
#define XL_LOCALE_NoLocale false
#define XL_USES_LOCALE(Locale) XL_LOCALE_##Locale

#define XL_DEFINE_HELD(Family, Type, Name, Member, Locale)                                                 \
  Type TExcelApplication::Get##Name() const {                                                              \
    return TExcelApplicationAccess::THeld<family::Family>::Get<Type, XL_USES_LOCALE(Locale),               \
                                                                &Excel::_Application::get_##Member>(       \
        *this, FHeld.Name.Value);                                                                          \
  }                                                                                                        \
  void TExcelApplication::Set##Name(TParam<Type> Value) {                                                  \
    TExcelApplicationAccess::THeld<family::Family>::Set<Type, XL_USES_LOCALE(Locale),                      \
                                                        &Excel::_Application::put_##Member>(               \
        *this, FHeld.Name.Value, Value);                                                                   \
  }
#define XL_DEFINE_LIVE_GET(Family, Type, Name, Member, Locale, Initial)                                    \
  Type TExcelApplication::Get##Name() const {                                                              \
    return TExcelApplicationAccess::TLive<family::Family>::Get<Type, XL_USES_LOCALE(Locale),               \
                                                                &Excel::_Application::get_##Member>(       \
        *this, static_cast<Type>(Initial));                                                                \
  }

#define XL_DEFINE_H(Type, Name, Member, Locale, Initial) XL_DEFINE_HELD(H, Type, Name, Member, Locale)
#define XL_DEFINE_H9(Type, Name, Member, Locale, Initial) XL_DEFINE_HELD(H9, Type, Name, Member, Locale)
#define XL_DEFINE_HG(Type, Name, Member, Locale, Initial) XL_DEFINE_HELD(HG, Type, Name, Member, Locale)
#define XL_DEFINE_R(Type, Name, Member, Locale, Initial)                                                   \
  XL_DEFINE_LIVE_GET(R, Type, Name, Member, Locale, Initial)                                               \
  void TExcelApplication::Set##Name(TParam<Type>) {}
#define XL_DEFINE_R9(Type, Name, Member, Locale, Initial)                                                  \
  XL_DEFINE_LIVE_GET(R9, Type, Name, Member, Locale, Initial)                                              \
  void TExcelApplication::Set##Name(TParam<Type>) {}
#define XL_DEFINE_W(Type, Name, Member, Locale, Initial)                                                   \
  XL_DEFINE_LIVE_GET(W, Type, Name, Member, Locale, Initial)                                               \
  void TExcelApplication::Set##Name(TParam<Type> Value) {                                                  \
    TExcelApplicationAccess::TLive<family::W>::Set<Type, XL_USES_LOCALE(Locale),                           \
                                                   &Excel::_Application::put_##Member>(*this, Value);      \
  }
#define XL_DEFINE_F(Type, Name, Member, Locale, Initial)                                                   \
  Type TExcelApplication::Get##Name() const { return FHeld.Name.Value; }                                   \
  void TExcelApplication::Set##Name(TParam<Type> Value) { FHeld.Name.Value = Value; }

#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default) \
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

template <class Family> constexpr bool IsHeld =
    std::is_same_v<Family, family::H> || std::is_same_v<Family, family::H9> || std::is_same_v<Family, family::HG>;

constexpr int HeldRowCount = 0
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default) +(IsHeld<family::Family> ? 1 : 0)
#include "officecomp/excel/ExcelApplicationProperties.def"
    ;
static_assert(HeldRowCount == 62, "the application component holds 62 values");

// The initial value of a row's storage.
template <class Family, class T, class V> void InitRow(TRowStorage<Family, T>& Row, const V& Initial) {
  if constexpr (requires { Row.Value; }) Row.Value = static_cast<T>(Initial);
}

// The metadata row of a property: its Default column is NoDefault, NotStored or a value.
template <auto Getter, auto Setter, class T> TPropInfo RowProp(std::string_view Name, TNoDefault) {
  return Prop<Getter, Setter>(Name);
}
template <auto Getter, auto Setter, class T> TPropInfo RowProp(std::string_view Name, TStoredOption Stored) {
  return Prop<Getter, Setter>(Name, Stored);
}
template <auto Getter, auto Setter, class T, class V> TPropInfo RowProp(std::string_view Name, const V& Value) {
  return Prop<Getter, Setter>(Name, Default(static_cast<T>(Value)));
}

} // namespace

// ---- The activation step ------------------------------------------------------------------------------

namespace {

struct Compare {};
struct CompareBool {};
struct CompareLiveString {};
struct NonEmpty {};
struct NonZero {};

namespace gate {
struct AnyVersion {};
struct Excel9 {};
struct NormalWindowState {};
} // namespace gate

// The gate a row's column names is the one its family enforces.
template <class Family, class Gate> constexpr bool GateFits =
    std::is_same_v<Gate, gate::Excel9>              ? std::is_same_v<Family, family::H9>
    : std::is_same_v<Gate, gate::NormalWindowState> ? std::is_same_v<Family, family::HG>
                                                    : std::is_same_v<Family, family::H>;

// One rule, applied through the property's own getter and setter (so the live reads and writes go
// through the family's gates). The setter stores the held value again.
template <class Rule, class T>
void ApplyRow(TExcelApplication& A, T (TExcelApplication::*Get)() const, void (TExcelApplication::*Set)(TParam<T>),
              const T& Held) {
  const T Value = Held;
  if constexpr (std::is_same_v<Rule, Compare>) {
    static_assert(std::is_same_v<T, TOleEnum> || std::is_same_v<T, std::int32_t>, "compare: enumerations and integers");
    if ((A.*Get)() != Value) (A.*Set)(Value);
  } else if constexpr (std::is_same_v<Rule, CompareBool>) {
    static_assert(std::is_same_v<T, WordBool>, "boolean compare: WordBool");
    if (((A.*Get)() != 0) != (Value != 0)) (A.*Set)(Value);
  } else if constexpr (std::is_same_v<Rule, CompareLiveString>) {
    static_assert(std::is_same_v<T, WideString>, "compare with the live string: WideString");
    if ((A.*Get)() != Value) (A.*Set)(Value);
  } else if constexpr (std::is_same_v<Rule, NonEmpty>) {
    static_assert(std::is_same_v<T, WideString>, "non-empty: WideString");
    if (!Value.empty()) (A.*Set)(Value);
  } else {
    static_assert(std::is_same_v<Rule, NonZero> && std::is_same_v<T, double>, "non-zero: Double");
    if (Value != 0.0) (A.*Set)(Value);
  }
}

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

#define XL_APP_APPLY(Order, Name, Rule, Gate) \
  static_assert(GateFits<TRowFamily::Name, gate::Gate>, "gate column of " #Name " does not fit its family");
#define XL_APP_NOT_APPLIED(Name) static_assert(IsHeld<TRowFamily::Name>, #Name " is not a held value");
#include "ExcelApplicationActivation.def"

} // namespace

void TExcelApplication::ApplyHeldValues() {
#define XL_APP_APPLY(Order, Name, Rule, Gate) \
  ApplyRow<Rule>(*this, &TExcelApplication::Get##Name, &TExcelApplication::Set##Name, FHeld.Name.Value);
#include "ExcelApplicationActivation.def"
}

// ---- Construction and metadata ------------------------------------------------------------------------

TExcelApplication::TExcelApplication(TComponent* AOwner) : TExcelComponent(AOwner) {
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default) InitRow(FHeld.Name, Initial);
#include "officecomp/excel/ExcelApplicationProperties.def"
}

TExcelApplication::~TExcelApplication() { CloseOnDestroy(); }

const TClassInfo& TExcelApplication::ClassInfo() {
  static const TPropInfo Props[] = {
#define XL_APP_PROPERTY(Type, Name, Family, Member, Locale, Initial, Default) \
  RowProp<&TExcelApplication::Get##Name, &TExcelApplication::Set##Name, Type>(#Name, Default),
#include "officecomp/excel/ExcelApplicationProperties.def"
#define XL_APP_EVENT(Name, DispId, ...) Prop<&TExcelApplication::Get##Name, &TExcelApplication::Set##Name>(#Name),
#include "officecomp/excel/ExcelApplicationEvents.def"
  };
  static const TClassInfo Info{"TExcelApplication", &TExcelComponent::ClassInfo(),
                               &CreateComponentOf<TExcelApplication>, Props};
  return Info;
}

const TClassInfo& TExcelApplication::GetClassInfo() const { return ClassInfo(); }

// ---- Collections and methods --------------------------------------------------------------------------

namespace {

// Where a member writes its result: a value slot, or for an interface the I** whose reference the
// caller then owns. Untouched (empty) when the call fails.
template <class R> struct TResultSlot {
  R Value{};
  R* Out() noexcept { return &Value; }
  R Take() { return std::move(Value); }
};
template <class I> struct TResultSlot<ComPtr<I>> {
  I* Raw = nullptr;
  I** Out() noexcept { return &Raw; }
  ComPtr<I> Take() noexcept { return ComPtr<I>::Attach(std::exchange(Raw, nullptr)); }
  ~TResultSlot() {
    if (Raw) Raw->Release();
  }
};

// Calls Member with the arguments, then LocaleID when the row says so, then the result slot when there
// is a result; the result code goes through CheckAutoResult.
template <class R, bool UsesLocale, class M, class... A>
R CallMember(Excel::_Application* App, M Member, LCID Locale, A&&... Args) {
  auto Call = [&](auto... Tail) {
    if constexpr (UsesLocale)
      CheckAutoResult((App->*Member)(std::forward<A>(Args)..., Locale, Tail...));
    else
      CheckAutoResult((App->*Member)(std::forward<A>(Args)..., Tail...));
  };
  if constexpr (std::is_void_v<R>) {
    Call();
  } else {
    TResultSlot<R> Result;
    Call(Result.Out());
    return Result.Take();
  }
}

} // namespace

#define XL_APP_COLLECTION(Accessor, Interface, Member)                                 \
  ComPtr<Interface> TExcelApplication::Accessor() const {                              \
    CheckActive();                                                                     \
    return CallMember<ComPtr<Interface>, false>(FExcelApplication.Get(),               \
                                                &Excel::_Application::get_##Member, 0); \
  }
#define XL_APP_METHOD(Result, Name, Member, Locale, ...)                                                      \
  Result TExcelApplication::Name(OC_XL_PARAMS(OC_XL_IN_PARAMS(__VA_ARGS__))) {                                \
    CheckActive();                                                                                            \
    return CallMember<Result, XL_USES_LOCALE(Locale)>(FExcelApplication.Get(), &Excel::_Application::Member, \
                                                      GetLocaleID() OC_XL_ARG_NAMES(__VA_ARGS__));            \
  }
#include "officecomp/excel/ExcelApplicationMethods.def"

// ---- Activation and deactivation ----------------------------------------------------------------------

bool TExcelApplication::DoGetActive() const { return static_cast<bool>(FExcelApplication); }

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
  if (!FExcelApplication) return;
  // Whatever Quit and the disconnection do, Excel is released. A cookie that a failed disconnection
  // left behind belongs to the Excel just released and means nothing to the next one, so it goes too:
  // the next activation connects a sink again.
  struct TRelease {
    TExcelApplication& Self;
    ~TRelease() {
      Self.FExcelApplication = nullptr;
      Self.FConnection = 0;
    }
  } Release{*this};
  if (FHeld.QuitOnClose.Value) CheckAutoResult(FExcelApplication->Quit());
  DisconnectEventSink(FExcelApplication.Get(), Excel::DIID_AppEvents, FConnection);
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
    ConnectEventSink<TExcelApplicationEvents>(*this, FExcelApplication.Get(), Excel::DIID_AppEvents, FConnection);
  else if (!Wanted && FConnection != 0)
    DisconnectEventSink(FExcelApplication.Get(), Excel::DIID_AppEvents, FConnection);
}

#define XL_APP_EVENT(Name, DispId, ...)                                                                   \
  void TExcelApplication::Set##Name(const TApplication##Name##Event& Value) {                           \
    F##Name = Value;                                                                                      \
    UpdateInterfaceConnection();                                                                          \
  }                                                                                                       \
  HRESULT TExcelApplication::Do##Name(OFFICECOMP_EVENT_PARAMS(__VA_ARGS__)) {                             \
    return DispatchEvent(F##Name OC_XL_ARG_NAMES(__VA_ARGS__));                                           \
  }
#include "officecomp/excel/ExcelApplicationEvents.def"

TExcelApplicationEvents::TExcelApplicationEvents(TExcelApplication& Component)
    : TEventSink<TExcelApplication>(Component, Table()) {}

std::span<const TEventEntry<TExcelApplication>> TExcelApplicationEvents::Table() noexcept {
  static constexpr TEventEntry<TExcelApplication> Entries[] = {
#define XL_APP_EVENT(Name, DispId, ...) EventEntry<&TExcelApplication::Do##Name>(DispId),
#include "officecomp/excel/ExcelApplicationEvents.def"
  };
  return Entries;
}

#undef XL_LOCALE_Locale
#undef XL_LOCALE_NoLocale
#undef XL_USES_LOCALE

} // namespace officecomp::excel
