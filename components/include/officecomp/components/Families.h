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

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace officecomp::components {

// How a setter takes a value of type T.
template <class T> using TParam = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// What the families need of a component.
struct TRowAccess {
  template <class C> static auto* Live(const C& A) noexcept { return A.RowInterface(); }
  template <class C> static LCID Lcid(const C& A) noexcept {
    if constexpr (C::TSide::HasLocale)
      return A.RowLocale();
    else
      return 0;
  }
  template <class C> static bool GateAllows(C& A) { return A.RowGateAllows(); }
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

enum class TStored : std::uint8_t { UnlessDefault, Never };

// ---- Live calls -----------------------------------------------------------------------------------

// Live values are read while active, except while a form file is being written.
template <class C> bool ReadsLive(const C& A) {
  return A.GetActive() && !A.ComponentState().Contains(csWriting);
}

template <class Row, class C> typename Row::Type LiveGet(const C& A) {
  typename Row::Type Value{};
  CheckAutoResult(Row::Read(TRowAccess::Live(A), TRowAccess::Lcid(A), &Value));
  return Value;
}

template <class Row, class C> void LivePut(const C& A, TParam<typename Row::Type> Value) {
  CheckAutoResult(Row::Write(TRowAccess::Live(A), TRowAccess::Lcid(A), Value));
}

// ---- The families ---------------------------------------------------------------------------------

// Held: inactive, writing a form file or gated out, the held value; else the live one. The setter
// writes Office when active and the gate allows, then stores the held value (a failed write stores
// nothing). Stored unless equal to the default; activation applies it.
template <class G> struct THeld {
  static constexpr std::string_view Kind = "held";
  template <class T> using Storage = THeldValue<T>;
  using Gate = G;
  static constexpr TStored Stored = TStored::UnlessDefault;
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
    if (A.GetActive() && G::Writes(A)) LivePut<Row>(A, Value);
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
  static constexpr TStored Stored = TStored::Never;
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
  static constexpr TStored Stored = TStored::Never;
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
  static constexpr TStored Stored = TStored::UnlessDefault;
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

// Does the Default column fit the family's stored rule: NotStored exactly for the families never stored.
template <class F> consteval bool DefaultFits(TStoredOption Option) {
  return (F::Stored == TStored::Never) == !Option.Value;
}
template <class F, class V> consteval bool DefaultFits(const V&) {
  return F::Stored != TStored::Never;
}

// Does the row's Locale column fit the interface member: the getter (and the setter, when the family
// writes) is callable as the row says.
template <class F, class Row, class I> consteval bool MemberFits() {
  if constexpr (!F::Member)
    return true;
  else if constexpr (requires { requires !F::ReadsMember; })
    return Row::template Writable<I>();
  else if constexpr (F::Writes)
    return Row::template Readable<I>() && Row::template Writable<I>();
  else
    return Row::template Readable<I>();
}

// Does the family's gate fit the version from which the interface member exists.
template <class F, class Versions, class Row> consteval bool VersionFits() {
  if constexpr (!F::Member || std::is_void_v<Versions>)
    return true;
  else
    return F::Gate::Admits(Row::template MinVersion<Versions>());
}

// ---- Metadata -----------------------------------------------------------------------------------------

// The Default column: NoDefault (always stored), NotStored, or the value not written.
struct TNoDefault {};
inline constexpr TNoDefault NoDefault{};

template <auto Getter, auto Setter, class T> TPropInfo RowProp(std::string_view Name, TNoDefault) {
  return Prop<Getter, Setter>(Name);
}
template <auto Getter, auto Setter, class T> TPropInfo RowProp(std::string_view Name, TStoredOption Stored) {
  return Prop<Getter, Setter>(Name, Stored);
}
template <auto Getter, auto Setter, class T, class V>
TPropInfo RowProp(std::string_view Name, const V& Value) {
  return Prop<Getter, Setter>(Name, Default(static_cast<T>(Value)));
}

// A property row as data, for tests and the generated reference: in published order.
struct TPropertyRow {
  std::string_view Name;
  std::string_view Type;
  std::string_view Family;
  std::string_view Kind;   // the family's contract: "held", "live", "field"
  std::string_view Member; // "_" for none
  bool UsesLocale;
  TPropValue Initial;       // the held initial value, or the fixed value of a live row
  std::string_view Default; // the Default column as written
  bool Held;                // keeps a value of its own (held families and fields)
  bool Applied;             // activation may write it
  bool Writes;              // the setter writes the Office member
};

// An event row as data.
struct TEventRow {
  std::string_view Name;
  DISPID DispId;
  std::string_view HandlerType; // T<Kind><Event>Event
  std::string_view Parameters;  // the row's (Type, Name) pairs as written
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

// ---- Activation: writing a held value -----------------------------------------------------------------

namespace rule {
struct Compare {};           // read the live value; write the held one when they differ
struct CompareBool {};       // as Compare, both reduced to true/false first
struct CompareLiveString {}; // as Compare, for a string (an empty held string is written too)
struct NonEmpty {};          // write the held string when it is not empty; nothing is read
struct NonZero {};           // write the held number when it is not exactly 0; nothing is read
} // namespace rule

// One rule, applied through the property's own getter and setter (so live reads and writes pass the
// family's gates); the setter stores the held value again.
template <class Rule, class C, class T>
void ApplyRow(C& A, T (C::*Get)() const, void (C::*Set)(TParam<T>), const T& Held) {
  const T Value = Held;
  if constexpr (std::is_same_v<Rule, rule::Compare>) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, WordBool>,
                  "compare: enumerations and integers");
    if ((A.*Get)() != Value) (A.*Set)(Value);
  } else if constexpr (std::is_same_v<Rule, rule::CompareBool>) {
    static_assert(std::is_same_v<T, WordBool>, "boolean compare: WordBool");
    if (((A.*Get)() != 0) != (Value != 0)) (A.*Set)(Value);
  } else if constexpr (std::is_same_v<Rule, rule::CompareLiveString>) {
    static_assert(std::is_same_v<T, WideString>, "compare with the live string: WideString");
    if ((A.*Get)() != Value) (A.*Set)(Value);
  } else if constexpr (std::is_same_v<Rule, rule::NonEmpty>) {
    static_assert(std::is_same_v<T, WideString>, "non-empty: WideString");
    if (!Value.empty()) (A.*Set)(Value);
  } else {
    static_assert(std::is_same_v<Rule, rule::NonZero> && std::is_arithmetic_v<T>, "non-zero: a number");
    if (Value != T{}) (A.*Set)(Value);
  }
}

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

} // namespace officecomp::components
