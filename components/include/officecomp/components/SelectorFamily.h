// The family of a held value that selects the Office object a component holds, as a range component's
// address selects its cells: reading it never asks Office; setting it while the component is active
// first has the component hold the object the new value selects, then stores the held value. It is
// stored as an extra form-file entry (the row's EntryName, the property's name and an underscore) and
// never applied by activation: the component's acquisition reads it. It joins the family names of
// Families.h (components::family) as SEL.
//
// The component supplies RowSelect(Value), which obtains the new object and holds it in place of the
// old one (TLifeCycle::ReplaceHeld). Failures: whatever RowSelect raises passes on, and then neither the
// held value nor the held object has changed.
#pragma once

#include "officecomp/components/Families.h"

#include <string_view>

namespace officecomp::components {

struct TSelector {
  static constexpr std::string_view Kind = "selector";
  template <class T> using Storage = THeldValue<T>;
  using Gate = gate::None;
  using Store = store::Entry;
  static constexpr bool Member = false;
  static constexpr bool Writes = false;
  static constexpr bool Applied = false;

  template <class Row, class C>
  static typename Row::Type Get(const C&, const THeldValue<typename Row::Type>& Held) {
    return Held.Value;
  }
  template <class Row, class C>
  static void Set(C& A, THeldValue<typename Row::Type>& Held, TParam<typename Row::Type> Value) {
    if (A.GetActive() && !TRowAccess::Survives(A, [&] { TRowAccess::Select(A, Value); })) return;
    Held.Value = Value;
  }
};

namespace family {
using SEL = TSelector; // held, selects the object: set while active, it re-binds the component
} // namespace family

} // namespace officecomp::components
