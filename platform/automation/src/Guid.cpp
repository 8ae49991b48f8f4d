// GUIDs in their registry text form.
#include <cstdio>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/ErrorInfo.h"

namespace officecomp {

// Writes a GUID as braced upper-case hex, 38 characters plus the terminator, and reads such text
// back through detail::ParseGUID, with or without an exception.
std::string GUIDToString(const GUID& g) {
  char buf[39];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

// Parses into a local, so out keeps its value on failure.
bool TryStringToGUID(std::string_view s, GUID& out) noexcept {
  GUID g;
  if (!detail::ParseGUID(s, g)) return false;
  out = g;
  return true;
}

GUID StringToGUID(std::string_view s) {
  GUID g;
  if (!TryStringToGUID(s, g)) throw EOleSysError(E_INVALIDARG);
  return g;
}

} // namespace officecomp
