// Property families for what a component below an application passes to the call that opens its
// object, besides those of DocumentFamilies.h: an argument whose change needs another object (setting
// it deactivates an active component first), a held value of a member Office lets write but not read
// (a password: held, written while active, never stored), and a live writable member gated to a
// version. Gated activation rules join the rules of Families.h. They join the family names of
// Families.h (components::family), so rows name them the same way.
//
// Failures: live calls go through CheckAutoResult as in Families.h; a live write that fails stores
// nothing. Deactivation's failures propagate from the setter, which then stores nothing.
#pragma once

#include "officecomp/components/DocumentFamilies.h"
#include "officecomp/components/Families.h"

#include <string_view>

namespace officecomp::components {

// An argument of the opening call whose new value needs another object: held; the getter reads the
// member while active and not writing, else the held value; the setter first deactivates the
// component (Close: its active children first), then stores. Never written to Office, never applied;
// stored unless equal to its default.
struct TReopeningArgument {
  static constexpr std::string_view Kind = "reopening argument";
  template <class T> using Storage = THeldValue<T>;
  using Gate = gate::None;
  using Store = store::Published;
  static constexpr bool Member = true;
  static constexpr bool Writes = false;
  static constexpr bool Applied = false;

  template <class Row, class C>
  static typename Row::Type Get(const C& A, const THeldValue<typename Row::Type>& Held) {
    if (ReadsLive(A)) return LiveGet<Row>(A);
    return Held.Value;
  }
  template <class Row, class C>
  static void Set(C& A, THeldValue<typename Row::Type>& Held, TParam<typename Row::Type> Value) {
    const typename Row::Type Kept = Value; // Value may refer to what closing changes
    A.Close();
    Held.Value = Kept;
  }
};

// Held, of a member that can be written but not read (a password): the getter gives the held value in
// every state and never reads Office; the setter writes the member while active (a failed write
// stores nothing), then stores. Applied by activation; never written to form files (an entry found in
// one is still read).
struct THeldWriteOnly {
  static constexpr std::string_view Kind = "held, write-only";
  template <class T> using Storage = THeldValue<T>;
  using Gate = gate::None;
  using Store = store::Never;
  static constexpr bool Member = true;
  static constexpr bool Writes = true;
  static constexpr bool ReadsMember = false;
  static constexpr bool Applied = true;

  template <class Row, class C>
  static typename Row::Type Get(const C&, const THeldValue<typename Row::Type>& Held) {
    return Held.Value;
  }
  template <class Row, class C>
  static void Set(C& A, THeldValue<typename Row::Type>& Held, TParam<typename Row::Type> Value) {
    if (A.GetActive()) LivePut<Row>(A, Value);
    Held.Value = Value;
  }
};

namespace rule {
// Rule R, applied only while gate G lets the live object be read and written (with an older version the
// step reads and writes nothing).
template <class G, class R> struct Gated {
  template <class T> static constexpr bool Fits = R::template Fits<T>;
  template <class C, class T, class Get, class Set> static void Apply(C& A, Get G_, Set S_, const T& Held) {
    if (G::Reads(A) && G::Writes(A)) R::Apply(A, G_, S_, Held);
  }
};
} // namespace rule

namespace family {
using AD = TReopeningArgument; // open argument, read live while active; setting it deactivates
using HP = THeldWriteOnly;     // held, written only (a password), never stored
} // namespace family

} // namespace officecomp::components
