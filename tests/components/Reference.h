// The reference of a component class as Markdown, from the same metadata and rows its members are
// generated from: its published properties in published order (type, family or kind, Office member,
// locale, initial or fixed value, default, stored), its methods and collection accessors, and its
// events with their handler types and DISPIDs. docs/reference/ holds the checked-in result.
#pragma once

#include "officecomp/components/Families.h"
#include "officecomp/framework/TypeInfo.h"

#include <span>
#include <string>
#include <string_view>

namespace officecomp::components {

struct TComponentReference {
  const TClassInfo& Class;
  std::span<const TPropertyRow> Properties;
  std::span<const TMethodRow> Methods;
  std::span<const TEventRow> Events;
  std::string_view Regenerate; // the command that regenerates the file, for its header
};

std::string RenderReference(const TComponentReference& Reference);

// The reference of a component built from rows.
template <class C> TComponentReference ReferenceOf(std::string_view Regenerate) {
  std::span<const TMethodRow> Methods;
  std::span<const TEventRow> Events;
  if constexpr (requires { C::MethodRows(); }) Methods = C::MethodRows();
  if constexpr (requires { C::EventRows(); }) Events = C::EventRows();
  return {C::ClassInfo(), C::PropertyRows(), Methods, Events, Regenerate};
}

} // namespace officecomp::components
