// The message of a workbook or worksheet component activated without its parent.
#pragma once

#include <string>

namespace officecomp::excel {

inline std::string ParentMissingMessage(const std::string& Name) {
  return "'" + Name + ".Parent' property must be set before activating";
}

} // namespace officecomp::excel
