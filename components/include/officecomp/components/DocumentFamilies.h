// The property families that the components below an application need besides those of Families.h:
// the arguments of the call that opens the Office object, held values that form files never keep, a
// read-only member that is stored but reads its fixed value while a form is written, held values whose
// live write waits until no form is being written (a name that renames), and the published Parent.
// They join the family names of Families.h (components::family), so rows name them the same way.
//
// Failures: live calls go through CheckAutoResult as in Families.h; an inactive-only argument raises
// the side's "active component" error when set while active, and stores nothing then.
#pragma once

#include "officecomp/components/ComponentBase.h"
#include "officecomp/components/Families.h"

#include <type_traits>

namespace officecomp::components {

namespace gate {
// The live write only while no form file is being written: a form writer setting a name back must not
// rename the live object. Reads as None.
struct NotWriting {
  template <class C> static bool Reads(const C&) noexcept { return true; }
  template <class C> static bool Writes(C& A) { return !A.ComponentState().Contains(csWriting); }
  static constexpr bool Admits(int MinVersion) { return MinVersion <= OldestVersion; }
};
using NotWhileWriting = NotWriting;
} // namespace gate

// Held as THeld<G>, but never written to form files (an entry found when one is read is still taken).
template <class G> struct THeldUnstored : THeld<G> {
  static constexpr std::string_view Kind = "unstored";
  using Store = store::Never;
};

// Held as THeld<G>, stored not as a published property but as an extra form-file entry of its own
// (store::Entry: always written as text, read back as a string variant).
template <class G> struct THeldEntry : THeld<G> {
  static constexpr std::string_view Kind = "entry";
  using Store = store::Entry;
};

// An argument of the call that opens the Office object: held, never written to Office by its setter and
// never applied by activation. LiveRead: the getter returns the member's live value while active and
// not writing (a row without one names _). InactiveOnly: the setter first checks the component is
// inactive. Stored as S says.
template <bool LiveRead, bool InactiveOnly, class S> struct TOpenArgument {
  static constexpr std::string_view Kind = "argument";
  template <class T> using Storage = THeldValue<T>;
  using Gate = gate::None;
  using Store = S;
  static constexpr bool Member = LiveRead;
  static constexpr bool Writes = false;
  static constexpr bool Applied = false;

  template <class Row, class C>
  static typename Row::Type Get(const C& A, const THeldValue<typename Row::Type>& Held) {
    if constexpr (LiveRead)
      if (ReadsLive(A)) return LiveGet<Row>(A);
    return Held.Value;
  }
  template <class Row, class C>
  static void Set(C& A, THeldValue<typename Row::Type>& Held, TParam<typename Row::Type> Value) {
    if constexpr (InactiveOnly) A.CheckInactive();
    Held.Value = Value;
  }
};

// Live read-only as TLive, yet marked stored: it reads its fixed value while a form is written, so with
// that value as its Default nothing is ever written for it; an entry read from a form file is ignored.
struct TLiveStored : TLive<gate::None, false> {
  static constexpr std::string_view Kind = "live, stored";
  using Store = store::Published;
};

// The published Parent of a component that has one: the base's parent link, stored as a component
// reference unless nil. The row's Type is the side's component pointer; nothing is held by the row.
struct TParentLink {
  static constexpr std::string_view Kind = "parent";
  template <class T> using Storage = TNoValue<T>;
  using Gate = gate::None;
  using Store = store::Published;
  static constexpr bool Member = false;
  static constexpr bool Writes = false;
  static constexpr bool Applied = false;

  template <class C, class T> using TBaseOf = TComponentBase<std::remove_pointer_t<T>, typename C::TSide>;

  template <class Row, class C>
  static typename Row::Type Get(const C& A, const TNoValue<typename Row::Type>&) {
    return static_cast<const TBaseOf<C, typename Row::Type>&>(A).GetParent();
  }
  template <class Row, class C>
  static void Set(C& A, TNoValue<typename Row::Type>&, TParam<typename Row::Type> Value) {
    static_cast<TBaseOf<C, typename Row::Type>&>(A).SetParent(Value);
  }
};

namespace family {
using HU = THeldUnstored<gate::None>;                          // held, never stored
using H9U = THeldUnstored<gate::Above<8>>;                     // held from version 9, never stored
using HW = THeld<gate::NotWriting>;                            // held, the live write not while writing
using RS = TLiveStored;                                        // live read-only, stored (reads fixed)
using HX = THeldEntry<gate::None>;                             // held, stored as an extra form-file entry
using A = TOpenArgument<false, false, store::Never>;           // open argument: held only, never stored
using AR = TOpenArgument<true, false, store::Published>;       // open argument, read live while active
using AN = TOpenArgument<true, true, store::Published>;        // as AR, set only while inactive
using P = TParentLink;                                         // the published Parent
} // namespace family

} // namespace officecomp::components
