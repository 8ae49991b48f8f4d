// The property families as policies, and what the row expansions call besides: each family is one
// type that owns its storage, getter, setter, stored rule, gate and whether activation may apply it;
// a gate is a trait of the family (none, greater than a version, reading below a version, the
// component's own). A new kind of property is one new family here, nothing else.
//
// A family F offers:
//   static constexpr std::string_view Kind     "held", "live", "write-only" or "field": its contract
//   template <class T> using Storage          what a row keeps in its component
//   using Gate                                when live reads and writes may happen
//   static constexpr TStored Stored           UnlessDefault (the Default column decides) or Never
//   static constexpr bool Member              the row names an Office member (F rows name none: _)
//   static constexpr bool Writes              the setter writes that member
//   static constexpr bool Applied             activation may write its held value
//   template <class Row, class C> static T Get(const C&, const Storage<T>&)
//   template <class Row, class C> static void Set(C&, Storage<T>&, TParam<T>)
//
// A Row (generated from a property row) offers Type, UsesLocale, InitialValue(), and Read/Write of
// the Office member on an interface pointer. A component reaches the families through TRowAccess, a
// friend of every component built from rows, which calls its RowInterface() (the held interface, null
// while inactive), RowLocale() (sides with a locale) and RowGateAllows() (families with the Own gate).
//
// Failures: every live call's result code goes through CheckAutoResult, which raises the runtime's
// exception; nothing is caught here, and a setter whose live write fails stores nothing.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/framework/TypeInfo.h"

#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/framework/Filer.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <string_view>
#include <type_traits>
#include <utility>

namespace officecomp::components {

// How a setter takes a value of type T.
template <class T> using TParam = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// What the families need of a component.
struct TRowAccess {
  template <class C> static auto* Live(const C& A) noexcept { return A.RowInterface(); }
  // The component's LocaleID on a side with a locale (its RowLocale() where it has one).
  template <class C> static LCID Lcid(const C& A) noexcept {
    if constexpr (!C::TSide::HasLocale)
      return 0;
    else if constexpr (requires { A.RowLocale(); })
      return A.RowLocale();
    else
      return static_cast<LCID>(A.GetLocaleID());
  }
  template <class C> static bool GateAllows(C& A) { return A.RowGateAllows(); }
  // Has the component hold the object Value selects (SelectorFamily.h: its RowSelect).
  template <class C, class V> static void Select(C& A, const V& Value) { A.RowSelect(Value); }
  // Runs Call (a live write); false when a handler of an event it raised destroyed the component.
  template <class C, class F> static bool Survives(C& A, F&& Call) {
    typename C::TAliveCheck Alive(A);
    Call();
    return static_cast<bool>(Alive);
  }
};

// ---- Gates ----------------------------------------------------------------------------------------

// Reads(A): may the getter read the live member; Writes(A): may the setter write it. Admits(v): does
// a member that exists from version v on fit the gate (the side's oldest version is 8).
namespace gate {

inline constexpr int OldestVersion = 8;

struct None {
  template <class C> static bool Reads(const C&) noexcept { return true; }
  template <class C> static bool Writes(C&) noexcept { return true; }
  static constexpr bool Admits(int MinVersion) { return MinVersion <= OldestVersion; }
};

// Live only while the side's version variable is greater than V: the member exists from V + 1 on.
template <int V> struct Above {
  template <class C> static bool Reads(const C&) noexcept { return C::TSide::MajorVersion() > V; }
  template <class C> static bool Writes(C&) noexcept { return C::TSide::MajorVersion() > V; }
  static constexpr bool Admits(int MinVersion) { return MinVersion == V + 1; }
};

// The getter reads live only while the version variable is less than V; the setter is not gated.
template <int V> struct ReadBelow {
  template <class C> static bool Reads(const C&) noexcept { return C::TSide::MajorVersion() < V; }
  template <class C> static bool Writes(C&) noexcept { return true; }
  static constexpr bool Admits(int MinVersion) { return MinVersion <= OldestVersion; }
};

// The live write only when the component's own rule allows it (RowGateAllows, which may read Office).
struct Own {
  template <class C> static bool Reads(const C&) noexcept { return true; }
  template <class C> static bool Writes(C& A) { return TRowAccess::GateAllows(A); }
  static constexpr bool Admits(int MinVersion) { return MinVersion <= OldestVersion; }
};

} // namespace gate

// ---- Storage --------------------------------------------------------------------------------------

// A held value or field, made from the row's Initial column.
template <class T> struct THeldValue {
  template <class V> explicit THeldValue(const V& Initial) : Value(static_cast<T>(Initial)) {}
  T Value;
};
// Nothing: the live families keep no value.
template <class T> struct TNoValue {
  template <class V> explicit constexpr TNoValue(const V&) noexcept {}
};

template <class F, class T> using TStorageOf = typename F::template Storage<T>;

// ---- How a property is stored in form files --------------------------------------------------------

// What a row says of its default: nothing (its Initial value is the default), Default(v), NoDefault.
enum class TDefaultKind : std::uint8_t { Initial, Given, None };

// A family's Store: how its rows reach form files. Info makes the row's published metadata; Define
// declares its extra form-file entry, if any (called from the component's DefineProperties).
namespace store {

// Published and written unless equal to the row's default (variants and references: unless Empty or
// nil); NoDefault: always written.
struct Published {
  static constexpr std::string_view Kind = "published";
  static constexpr bool TakesDefault = true;
  template <auto Get, auto Set, class Row> static TPropInfo Info(std::string_view Name) {
    using T = typename Row::Type;
    if constexpr (Row::DefaultKind == TDefaultKind::None || std::is_same_v<T, OleVariant> || std::is_pointer_v<T>)
      return Prop<Get, Set>(Name);
    else if constexpr (Row::DefaultKind == TDefaultKind::Given)
      return Prop<Get, Set>(Name, Default(static_cast<T>(Row::DefaultValue())));
    else
      return Prop<Get, Set>(Name, Default(static_cast<T>(Row::InitialValue())));
  }
  template <class Row, auto Get, auto Set, class C> static void Define(TFiler&, C&) {}
};

// Published, never written (an entry found in a form file is still read).
struct Never {
  static constexpr std::string_view Kind = "never";
  static constexpr bool TakesDefault = false;
  template <auto Get, auto Set, class Row> static TPropInfo Info(std::string_view Name) {
    return Prop<Get, Set>(Name, NotStored);
  }
  template <class Row, auto Get, auto Set, class C> static void Define(TFiler&, C&) {}
};

// Not stored as a published property, but as an extra entry of its own (Row::EntryName, by default
// the property's name and an underscore): always written, as the text of the getter's value (the
// variant's own conversion to text, Empty giving the empty string), read back as a string variant
// passed to the setter.
struct Entry {
  static constexpr std::string_view Kind = "entry";
  static constexpr bool TakesDefault = false;
  template <auto Get, auto Set, class Row> static TPropInfo Info(std::string_view Name) {
    return Prop<Get, Set>(Name, NotStored);
  }
  template <class Row, auto Get, auto Set, class C> static void Define(TFiler& Filer, C& A) {
    static_assert(std::is_same_v<typename Row::Type, OleVariant>, "an extra form-file entry holds a variant");
    Filer.DefineProperty(
        Row::EntryName, [&A](TReader& Reader) { (A.*Set)(OleVariant(Reader.ReadWideString())); },
        [&A](TWriter& Writer) { Writer.WriteWideString((A.*Get)().ToWideString()); }, true);
  }
};

} // namespace store

// ---- Accessors: how a row reaches its Office member ------------------------------------------------

// A row's Access is one of these policies (or the typed call by name its row generates, see
// rows/Define.h): Read(Intf, Locale, &Value) and Write(Intf, Locale, Value) return the call's result
// code. Late-bound ones take no locale; their values pass through OleVariant.
namespace access {

// The conversions of a late-bound call's value: integers and enumerations as 32-bit integers, booleans,
// reals, strings, variants as they are.
// An object result: ComPtr<I>, for any interface I.
template <class T> struct TComPtrOf {
  static constexpr bool Is = false;
};
template <class I> struct TComPtrOf<ComPtr<I>> {
  static constexpr bool Is = true;
  using Interface = I;
};
template <class T> T FromVariant(const OleVariant& V) {
  if constexpr (std::is_same_v<T, OleVariant>)
    return V;
  else if constexpr (std::is_same_v<T, WordBool>)
    return V.ToWordBool();
  else if constexpr (std::is_same_v<T, TOleEnum>)
    return static_cast<TOleEnum>(V.ToInt32());
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return V.ToInt32();
  else if constexpr (std::is_same_v<T, double>)
    return V.ToDouble();
  else if constexpr (std::is_same_v<T, WideString>)
    return V.ToWideString();
  else if constexpr (TComPtrOf<T>::Is) // an object (Empty and null give null), queried for its interface
    return V.IsEmpty() ? T() : IntfCast<typename TComPtrOf<T>::Interface>(V.ToDispatch());
  else
    static_assert(sizeof(T) == 0, "a late-bound row's type: OleVariant, WordBool, TOleEnum, std::int32_t, "
                                  "double, WideString or ComPtr<I>");
}
template <class T> OleVariant ToVariant(const T& Value) {
  if constexpr (std::is_same_v<T, TOleEnum>)
    return OleVariant(static_cast<std::int32_t>(Value));
  else
    return OleVariant(Value);
}

// Leading arguments of a late-bound member: none, or EmptyParam (an optional argument left out, as
// Excel's Value takes its value type).
inline constexpr bool EmptyParamFirst = true;

// Late-bound by a given DISPID: a property read or write of the member, no locale.
template <DISPID Id, bool EmptyFirst = false> struct ByDispId {
  static constexpr bool Typed = false;
  static constexpr DISPID DispId = Id;
  template <class Row, class I> static HRESULT Read(I* Intf, LCID, typename Row::Type* Value) {
    // The Invoke a client writes by hand, its argument on the stack; a failure raises as DispGet's.
    IDispatch* Disp = Intf;
    OleVariant Args[1] = {EmptyParam};
    DISPPARAMS Params{EmptyFirst ? Args : nullptr, nullptr, EmptyFirst ? 1u : 0u, 0};
    OleVariant Result;
    EXCEPINFO Info{};
    std::uint32_t ArgErr = ~0u;
    const HRESULT hr = Disp->Invoke(Id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &Params, &Result, &Info, &ArgErr);
    if (FAILED(hr)) {
      const HRESULT Code = InvokeFailure(hr, Info, ArgErr, Params.cArgs, false);
      ClearExcepInfo(Info);
      OleError(Code);
    }
    if constexpr (std::is_same_v<typename Row::Type, OleVariant>)
      *Value = std::move(Result);
    else
      *Value = FromVariant<typename Row::Type>(Result);
    return S_OK;
  }
  template <class Row, class I> static HRESULT Write(I* Intf, LCID, TParam<typename Row::Type> Value) {
    IDispatch* Disp = Intf;
    if constexpr (EmptyFirst)
      DispPut(Disp, Id, ToVariant(Value), {EmptyParam});
    else
      DispPut(Disp, Id, ToVariant(Value));
    return S_OK;
  }
};

// Late-bound by the member's name (the row's Member), resolved to its DISPID at every call: a
// method-or-property read, a property write.
struct ByNameEachCall {
  static constexpr bool Typed = false;
  template <class Row, class I> static HRESULT Read(I* Intf, LCID, typename Row::Type* Value) {
    IDispatch* Disp = Intf;
    *Value = FromVariant<typename Row::Type>(DispGetByName(Disp, StringToWide(Row::MemberText)));
    return S_OK;
  }
  template <class Row, class I> static HRESULT Write(I* Intf, LCID, TParam<typename Row::Type> Value) {
    IDispatch* Disp = Intf;
    DispPutByName(Disp, StringToWide(Row::MemberText), ToVariant(Value));
    return S_OK;
  }
};

} // namespace access

// ---- Live calls -----------------------------------------------------------------------------------

// Live values are read while active, except while a form file is being written.
template <class C> bool ReadsLive(const C& A) {
  return A.GetActive() && !A.ComponentState().Contains(csWriting);
}

// The locale a row's call passes: the component's LocaleID where the row says Locale, else 0.
template <class Row, class C> LCID RowLcid(const C& A) noexcept {
  if constexpr (Row::UsesLocale)
    return TRowAccess::Lcid(A);
  else
    return 0;
}

template <class Row, class C> typename Row::Type LiveGet(const C& A) {
  typename Row::Type Value{};
  CheckAutoResult(Row::Access::template Read<Row>(TRowAccess::Live(A), RowLcid<Row>(A), &Value));
  return Value;
}

template <class Row, class C> void LivePut(const C& A, TParam<typename Row::Type> Value) {
  CheckAutoResult(Row::Access::template Write<Row>(TRowAccess::Live(A), RowLcid<Row>(A), Value));
}

// ---- The families ---------------------------------------------------------------------------------

// Held: inactive, writing a form file or gated out, the held value; else the live one. The setter
// writes Office when active and the gate allows, then stores the held value (a failed write stores
// nothing). Stored unless equal to the default; activation applies it.
template <class G> struct THeld {
  static constexpr std::string_view Kind = "held";
  template <class T> using Storage = THeldValue<T>;
  using Gate = G;
  using Store = store::Published;
  static constexpr bool Member = true;
  static constexpr bool Writes = true;
  static constexpr bool Applied = true;

  template <class Row, class C>
  static typename Row::Type Get(const C& A, const THeldValue<typename Row::Type>& Held) {
    if (ReadsLive(A) && G::Reads(A)) return LiveGet<Row>(A);
    return Held.Value;
  }
  template <class Row, class C>
  static void Set(C& A, THeldValue<typename Row::Type>& Held, TParam<typename Row::Type> Value) {
    // The write may raise an event whose handler destroys the component: then nothing is left to store.
    if (A.GetActive() && G::Writes(A) && !TRowAccess::Survives(A, [&] { LivePut<Row>(A, Value); })) return;
    Held.Value = Value;
  }
};

// Live: inactive, writing or gated out, the fixed value (the Initial column); else the live one.
// Nothing is held and nothing stored. Writable: the setter writes Office when active (and the gate
// allows), else does nothing; read-only: the setter does nothing.
template <class G, bool Writable> struct TLive {
  static constexpr std::string_view Kind = "live";
  template <class T> using Storage = TNoValue<T>;
  using Gate = G;
  using Store = store::Never;
  static constexpr bool Member = true;
  static constexpr bool Writes = Writable;
  static constexpr bool Applied = false;

  template <class Row, class C>
  static typename Row::Type Get(const C& A, const TNoValue<typename Row::Type>&) {
    if (ReadsLive(A) && G::Reads(A)) return LiveGet<Row>(A);
    return Row::InitialValue();
  }
  template <class Row, class C>
  static void Set(C& A, TNoValue<typename Row::Type>&, TParam<typename Row::Type> Value) {
    if constexpr (Writable)
      if (A.GetActive() && G::Writes(A)) LivePut<Row>(A, Value);
  }
};

// Write-only: the getter returns the fixed value (the Initial column) in every state and reads
// nothing; the setter writes Office when active, else does nothing. Nothing held, nothing stored.
struct TWriteOnly {
  static constexpr std::string_view Kind = "write-only";
  template <class T> using Storage = TNoValue<T>;
  using Gate = gate::None;
  using Store = store::Never;
  static constexpr bool Member = true;
  static constexpr bool Writes = true;
  static constexpr bool ReadsMember = false;
  static constexpr bool Applied = false;

  template <class Row, class C> static typename Row::Type Get(const C&, const TNoValue<typename Row::Type>&) {
    return Row::InitialValue();
  }
  template <class Row, class C>
  static void Set(C& A, TNoValue<typename Row::Type>&, TParam<typename Row::Type> Value) {
    if (A.GetActive()) LivePut<Row>(A, Value);
  }
};

// A plain field of the component: no Office member. Stored unless equal to the default.
struct TField {
  static constexpr std::string_view Kind = "field";
  template <class T> using Storage = THeldValue<T>;
  using Gate = gate::None;
  using Store = store::Published;
  static constexpr bool Member = false;
  static constexpr bool Writes = false;
  static constexpr bool Applied = false;

  template <class Row, class C>
  static typename Row::Type Get(const C&, const THeldValue<typename Row::Type>& Held) {
    return Held.Value;
  }
  template <class Row, class C>
  static void Set(C&, THeldValue<typename Row::Type>& Held, TParam<typename Row::Type> Value) {
    Held.Value = Value;
  }
};

// The family names the rows use. A side may add its own in a namespace of its own that imports these.
namespace family {
using H = THeld<gate::None>;             // held
using H9 = THeld<gate::Above<8>>;        // held, live only from version 9 on
using H12 = THeld<gate::ReadBelow<12>>;  // held, read live only below version 12
using HG = THeld<gate::Own>;             // held, written live only when the component's gate allows
using R = TLive<gate::None, false>;      // live read-only
using R9 = TLive<gate::Above<8>, false>; // live read-only from version 9 on
using W = TLive<gate::None, true>;       // live writable
using W9 = TLive<gate::Above<8>, true>;  // live writable from version 9 on
using WO = TWriteOnly;                   // live write-only: reads give the fixed value
using F = TField;                        // plain field
} // namespace family

// The gate column of activation rows.
namespace gate {
using AnyVersion = None;
using Version9 = Above<8>;
using OwnGate = Own;
using ReadBelow12 = ReadBelow<12>;
} // namespace gate

// ---- Compile-time checks of a row --------------------------------------------------------------------

// The parameter types of an interface member HRESULT (I::*)(P...).
template <class M> struct TMemberParams {
  static constexpr bool Known = false;
};
template <class I, class... P> struct TMemberParams<HRESULT (I::*)(P...)> {
  static constexpr bool Known = true;
  static constexpr std::size_t Count = sizeof...(P);
  using Types = std::tuple<P...>;
};

// What a typed getter or setter pointer says of a row: whether it takes the locale first, and its
// value parameter. Value is void when the member's shape is not (locale?, value).
template <class M> struct TAccessorShape {
  static constexpr bool Known = false;
  static constexpr bool TakesLocale = false;
  using Value = void;
};
template <class I, class V> struct TAccessorShape<HRESULT (I::*)(V)> {
  static constexpr bool Known = true;
  static constexpr bool TakesLocale = false;
  using Value = V;
};
template <class I, class V> struct TAccessorShape<HRESULT (I::*)(LCID, V)> {
  static constexpr bool Known = true;
  static constexpr bool TakesLocale = true;
  using Value = V;
};

// Does the family's gate fit the version from which the interface member exists.
template <class F, class Versions, class Row> consteval bool VersionFits() {
  if constexpr (!F::Member || std::is_void_v<Versions> || !Row::Access::Typed)
    return true;
  else
    return F::Gate::Admits(Row::Access::template MinVersion<Versions>());
}

// What a property row is when it says nothing more: the Office member of its name by the typed call
// (see rows/Define.h), no locale, the type's value-initialised value as its Initial, that value as
// its default.
template <class T, class F> struct TRowDefaults {
  using Type = T;
  using Family = F;
  static constexpr bool UsesLocale = false;
  static T InitialValue() { return T{}; }
  static constexpr std::string_view InitialText = "{}";
  static constexpr TDefaultKind DefaultKind = TDefaultKind::Initial;
  static T DefaultValue() { return T{}; }
  static constexpr std::string_view DefaultText = {};
  static constexpr std::string_view AccessText = "typed";
};

// The first column of a property row that is wrong, in the order the checks name them.
enum class TRowFault {
  None,
  DefaultColumn, // a default on a family not stored with one
  LocaleOnSide,  // Locale on a side without a locale
  NoGetter,      // the Member column: no getter of that name
  GetterLocale,  // the Locale column against the getter
  GetterType,    // the Type column against the getter
  NoSetter,      // the Family column writes, the member has no setter
  SetterLocale,
  SetterType,
  Version, // the family's gate against the member's first version
};

template <class Row, class C, class I, class Versions> consteval TRowFault PropertyFault() {
  using F = typename Row::Family;
  using T = typename Row::Type;
  if (Row::DefaultKind != TDefaultKind::Initial && !F::Store::TakesDefault) return TRowFault::DefaultColumn;
  if (Row::UsesLocale && !C::TSide::HasLocale) return TRowFault::LocaleOnSide;
  if constexpr (F::Member && Row::Access::Typed) {
    constexpr bool ReadsMember = !requires { requires !F::ReadsMember; };
    if constexpr (ReadsMember) {
      using G = decltype(Row::Access::template Getter<I>());
      if (!G::Known) return TRowFault::NoGetter;
      if (G::TakesLocale != Row::UsesLocale) return TRowFault::GetterLocale;
      if (!std::is_same_v<typename G::Value, T*>) return TRowFault::GetterType;
    }
    if constexpr (F::Writes) {
      using S = decltype(Row::Access::template Setter<I>());
      if (!S::Known) return TRowFault::NoSetter;
      if (S::TakesLocale != Row::UsesLocale) return TRowFault::SetterLocale;
      if (!std::is_same_v<std::remove_cvref_t<typename S::Value>, T>) return TRowFault::SetterType;
    }
    if (!VersionFits<F, Versions, Row>()) return TRowFault::Version;
  }
  return TRowFault::None;
}

// ---- Metadata -----------------------------------------------------------------------------------------

// A property row as data, for tests and the generated reference: in published order.
struct TPropertyRow {
  std::string_view Name;
  std::string_view Type;
  std::string_view Family;
  std::string_view Kind;   // the family's contract: "held", "live", "field"
  std::string_view Member; // "_" for none
  bool UsesLocale;
  TPropValue Initial;       // the held initial value, or the fixed value of a live row
  std::string_view Default; // "NoDefault" (always stored), "NotStored", or the default as written
  bool Held;                // keeps a value of its own (held families and fields)
  bool Applied;             // activation may write it
  bool Writes;              // the setter writes the Office member
  std::string_view Store = "published"; // how form files keep it: "published", "never", "entry"
  std::string_view Access = "typed";    // how it reaches the member: "typed", "DISPID n", "by name"
  std::string_view Entry = {};          // the extra form-file entry of a row stored as one
};

// An event row as data.
struct TEventRow {
  std::string_view Name;
  DISPID DispId;
  std::string_view HandlerType; // T<Kind><Event>Event unless the row names its own
  std::string_view Parameters;  // the row's (Type, Name) pairs as written
  std::string_view Dispatcher = {};
};

// A method or collection-accessor row as data.
struct TMethodRow {
  std::string_view Name;
  std::string_view Result; // "void" for none; a collection accessor's interface
  std::string_view Member; // the Office member it calls
  bool UsesLocale;
  bool Collection;             // a collection accessor
  std::string_view Parameters; // the row's (Type, Name) pairs as written
};

// A property row as data.
template <class Row> TPropertyRow RowData() {
  using F = typename Row::Family;
  std::string_view Default = Row::DefaultText;
  if (!F::Store::TakesDefault)
    Default = "NotStored";
  else if (Row::DefaultKind == TDefaultKind::None)
    Default = "NoDefault";
  else if (Row::DefaultKind == TDefaultKind::Initial)
    Default = Row::InitialText;
  return {Row::Name,
          Row::TypeText,
          Row::FamilyText,
          F::Kind,
          Row::MemberText,
          Row::UsesLocale,
          officecomp::detail::ToPropValue(Row::InitialValue()),
          Default,
          !std::is_same_v<TStorageOf<F, typename Row::Type>, TNoValue<typename Row::Type>>,
          F::Applied,
          F::Writes,
          F::Store::Kind,
          Row::AccessText,
          F::Store::Kind == std::string_view("entry") ? Row::EntryName : std::string_view()};
}

// The (Type, Name) pairs of a row as written (its attributes are skipped by whoever reads them).
constexpr std::string_view PairsText(std::string_view Items) noexcept {
  return Items;
}

// What a method row is when it says nothing more: a typed call of the member of its name, no locale.
struct TMethodDefaults {
  static constexpr bool UsesLocale = false;
  static constexpr bool LateBound = false;
  static constexpr DISPID DispId = 0;
};

// ---- Activation: the rules that write a held value ------------------------------------------------------

// An activation rule is a type with Fits<T> (the property types it takes) and Apply(A, Get, Set,
// Held), which writes the held value through the property's own setter when the rule says so (so live
// reads and writes pass the family's gates, and the setter stores the held value again). A component
// may add rules of its own in a namespace it names as OC_RULES.
namespace rule {

template <class T> inline constexpr bool IsInteger = std::is_integral_v<T> && !std::is_same_v<T, WordBool>;

// Reads the live value; writes the held one when they differ (enumerations and integers).
struct Compare {
  template <class T> static constexpr bool Fits = IsInteger<T>;
  template <class C, class T, class G, class S> static void Apply(C& A, G Get, S Set, const T& Held) {
    if ((A.*Get)() != Held) (A.*Set)(Held);
  }
};
// As Compare, both reduced to true/false first.
struct CompareBool {
  template <class T> static constexpr bool Fits = std::is_same_v<T, WordBool>;
  template <class C, class T, class G, class S> static void Apply(C& A, G Get, S Set, const T& Held) {
    if (((A.*Get)() != 0) != (Held != 0)) (A.*Set)(Held);
  }
};
// As Compare, for a string (an empty held string is written too).
struct CompareLiveString {
  template <class T> static constexpr bool Fits = std::is_same_v<T, WideString>;
  template <class C, class T, class G, class S> static void Apply(C& A, G Get, S Set, const T& Held) {
    if ((A.*Get)() != Held) (A.*Set)(Held);
  }
};
// Reads the live value; writes the held one when it differs, for any type that compares (variants
// by type and value).
struct Differs {
  template <class T> static constexpr bool Fits = std::equality_comparable<T>;
  template <class C, class T, class G, class S> static void Apply(C& A, G Get, S Set, const T& Held) {
    if (!((A.*Get)() == Held)) (A.*Set)(Held);
  }
};
// Writes the held string when it is not empty; nothing is read.
struct NonEmpty {
  template <class T> static constexpr bool Fits = std::is_same_v<T, WideString>;
  template <class C, class T, class G, class S> static void Apply(C& A, G, S Set, const T& Held) {
    if (!Held.empty()) (A.*Set)(Held);
  }
};
// Writes the held number when it is not exactly 0; nothing is read.
struct NonZero {
  template <class T> static constexpr bool Fits = std::is_arithmetic_v<T> && !std::is_same_v<T, WordBool>;
  template <class C, class T, class G, class S> static void Apply(C& A, G, S Set, const T& Held) {
    if (Held != T{}) (A.*Set)(Held);
  }
};
// Writes the held variant when it is neither Empty nor the empty string; nothing is read.
struct NotEmptyVariant {
  template <class T> static constexpr bool Fits = std::is_same_v<T, OleVariant>;
  template <class C, class T, class G, class S> static void Apply(C& A, G, S Set, const T& Held) {
    if (Held.IsEmpty()) return;
    if (Held.VType() == VT_BSTR && Held.AsBstr().empty()) return;
    (A.*Set)(Held);
  }
};

} // namespace rule

// ---- Methods ------------------------------------------------------------------------------------------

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

// Can Member be called on I with the arguments A..., then the locale when UsesLocale, then the result
// slot of R when R is not void.
template <class R, bool UsesLocale, class I, class M, class... A> consteval bool MethodFits() {
  if constexpr (std::is_void_v<R>) {
    if constexpr (UsesLocale) return requires(I * Object, M Member, A... Args, LCID Locale) {
        (Object->*Member)(Args..., Locale);
      };
    else
      return requires(I * Object, M Member, A... Args) {
        (Object->*Member)(Args...);
      };
  } else {
    using Out = decltype(std::declval<TResultSlot<R>&>().Out());
    if constexpr (UsesLocale) return requires(I * Object, M Member, A... Args, LCID Locale, Out Slot) {
        (Object->*Member)(Args..., Locale, Slot);
      };
    else
      return requires(I * Object, M Member, A... Args, Out Slot) {
        (Object->*Member)(Args..., Slot);
      };
  }
}

// Calls Member on Object with the arguments, then LocaleID when UsesLocale, then the result slot when
// there is a result; the result code goes through CheckAutoResult.
template <class R, bool UsesLocale, class I, class M, class... A>
R CallMember(I* Object, M Member, LCID Locale, A&&... Args) {
  auto Call = [&](auto... Tail) {
    if constexpr (UsesLocale)
      CheckAutoResult((Object->*Member)(std::forward<A>(Args)..., Locale, Tail...));
    else
      CheckAutoResult((Object->*Member)(std::forward<A>(Args)..., Tail...));
  };
  if constexpr (std::is_void_v<R>) {
    Call();
  } else {
    TResultSlot<R> Result;
    Call(Result.Out());
    return Result.Take();
  }
}

// A late-bound method call by DISPID (no locale): the arguments in order as variants (enumerations
// and integers as 32-bit integers), the result converted to R.
template <class R, class I, class... A> R CallLateBound(I* Object, DISPID Id, const A&... Args) {
  IDispatch* Disp = Object;
  OleVariant Result = DispCall(Disp, Id, {access::ToVariant(Args)...});
  if constexpr (!std::is_void_v<R>) return access::FromVariant<R>(Result);
}

} // namespace officecomp::components
