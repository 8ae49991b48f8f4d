// What the Excel components' row expansions call: the property families as templates over a
// component's access traits, the metadata row of a property, the rules by which activation writes a
// held value, and the call of an Excel method with its locale and result. A component supplies an
// access traits struct (a friend of its class):
//
//   struct TAccess {
//     using Component = TExcelFoo;
//     static Excel::_Foo* Live(const Component&);       // the held interface (null while inactive)
//     static LCID Locale(const Component&);             // LocaleID
//     static bool GateAllows(Component&);               // HG rows only: may the live write happen?
//   };
//
// Failures: every live call's result code goes through CheckAutoResult, which raises the runtime's
// exception; nothing is caught here.
#pragma once

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/excel/ExcelComponent.h"
#include "officecomp/excel/PropertyFamilies.h"
#include "officecomp/framework/TypeInfo.h"

#include <string_view>
#include <type_traits>
#include <utility>

namespace officecomp::excel::rows {

// The Locale column: Locale (the member takes LocaleID) or NoLocale.
#define XL_LOCALE_Locale true
#define XL_LOCALE_NoLocale false
#define XL_USES_LOCALE(Locale) XL_LOCALE_##Locale

// ---- The families ---------------------------------------------------------------------------------

template <class Access> struct TFamilies {
  using C = typename Access::Component;

  // Live values are read while active, except while a form file is being written.
  static bool ReadsLive(const C& A) { return A.GetActive() && !A.ComponentState().Contains(csWriting); }
  static bool GatedOut() noexcept { return ExcelMajorVersion() <= 8; }

  // One read or write of an Excel member, with LocaleID where the row says so.
  template <class T, bool UsesLocale, auto Getter> static T LiveGet(const C& A) {
    T Value{};
    if constexpr (UsesLocale)
      CheckAutoResult((Access::Live(A)->*Getter)(Access::Locale(A), &Value));
    else
      CheckAutoResult((Access::Live(A)->*Getter)(&Value));
    return Value;
  }
  template <class T, bool UsesLocale, auto Putter> static void LivePut(const C& A, TParam<T> Value) {
    if constexpr (UsesLocale)
      CheckAutoResult((Access::Live(A)->*Putter)(Access::Locale(A), Value));
    else
      CheckAutoResult((Access::Live(A)->*Putter)(Value));
  }

  // H, H9, HG: held while inactive or writing, live otherwise; the setter writes Excel (when its gate
  // allows) and then stores the held value, so a failed write keeps the old one.
  template <class Family> struct THeld {
    template <class T, bool L, auto Getter> static T Get(const C& A, const T& Held) {
      if (!ReadsLive(A)) return Held;
      if constexpr (std::is_same_v<Family, family::H9>)
        if (GatedOut()) return Held;
      return LiveGet<T, L, Getter>(A);
    }
    template <class T, bool L, auto Putter> static void Set(C& A, T& Held, TParam<T> Value) {
      if (A.GetActive()) {
        bool Write = true;
        if constexpr (std::is_same_v<Family, family::H9>) Write = !GatedOut();
        if constexpr (std::is_same_v<Family, family::HG>) Write = Access::GateAllows(A);
        if (Write) LivePut<T, L, Putter>(A, Value);
      }
      Held = Value;
    }
  };

  // R, R9, W: the fixed value while inactive or writing, live otherwise; nothing is held.
  template <class Family> struct TLive {
    template <class T, bool L, auto Getter> static T Get(const C& A, T Fixed) {
      if (!ReadsLive(A)) return Fixed;
      if constexpr (std::is_same_v<Family, family::R9>)
        if (GatedOut()) return Fixed;
      return LiveGet<T, L, Getter>(A);
    }
    // W only: a write while inactive is lost.
    template <class T, bool L, auto Putter> static void Set(C& A, TParam<T> Value) {
      if (A.GetActive()) LivePut<T, L, Putter>(A, Value);
    }
  };
};

template <class Family>
constexpr bool IsHeld = std::is_same_v<Family, family::H> || std::is_same_v<Family, family::H9> ||
                        std::is_same_v<Family, family::HG>;

// The initial value of a row's storage (nothing for the live families).
template <class Family, class T, class V> void InitRow(TRowStorage<Family, T>& Row, const V& Initial) {
  if constexpr (requires { Row.Value; }) Row.Value = static_cast<T>(Initial);
}

// ---- Metadata -------------------------------------------------------------------------------------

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

// ---- Activation: writing a held value -------------------------------------------------------------

namespace rule {
struct Compare {};           // read the live value; write the held one when they differ
struct CompareBool {};       // as Compare, both reduced to true/false first
struct CompareLiveString {}; // as Compare, for a string (an empty held string is written too)
struct NonEmpty {};          // write the held string when it is not empty; nothing is read
struct NonZero {};           // write the held double when it is not exactly 0.0; nothing is read
} // namespace rule

namespace gate {
struct AnyVersion {};
struct Excel9 {};
struct NormalWindowState {};
} // namespace gate

// The gate an activation row names is the one its property's family enforces.
template <class Family, class Gate>
constexpr bool GateFits = std::is_same_v<Gate, gate::Excel9>              ? std::is_same_v<Family, family::H9>
                          : std::is_same_v<Gate, gate::NormalWindowState> ? std::is_same_v<Family, family::HG>
                                                                          : std::is_same_v<Family, family::H>;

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
    static_assert(std::is_same_v<Rule, rule::NonZero> && std::is_same_v<T, double>, "non-zero: Double");
    if (Value != 0.0) (A.*Set)(Value);
  }
}

// ---- Methods --------------------------------------------------------------------------------------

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

} // namespace officecomp::excel::rows
