// One exported identifier of a type library as the libraries list them: its kind, its constant's name
// and the constant itself. Each library's Identifiers() (ExcelIds.h, WordIds.h, ...) lists all of them.
#pragma once

#include "officecomp/automation/Com.h"

#include <string_view>

namespace officecomp {

enum class IdentifierKind {
  Libid, // LIBID_: the library
  Iid,   // IID_: an interface with a virtual-table binding (custom or dual)
  Diid,  // DIID_: a dispatch-only interface, event interfaces included
  Class, // CLASS_: a creatable class
};

struct IdentifierEntry {
  IdentifierKind Kind;
  std::string_view Name;             // the constant's name, e.g. "IID__Application"
  const GUID* Value;                 // the exported constant itself (never null)
  std::string_view DefaultInterface; // CLASS only: the default interface's name, e.g. "_Application"
};

} // namespace officecomp
