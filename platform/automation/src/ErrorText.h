// What the automation layer's error code says alike on both runtimes (ErrorText.cpp), and the mark it
// puts on the error info of a runtime's own text.
#pragma once

#include <string>

#include "officecomp/automation/Com.h"

namespace officecomp::detail {

// Marks the error info SetSystemErrorText leaves: the runtime's text, not the object's description.
inline constexpr GUID GUID_SystemErrorText = MakeGUID("{3E5C2B71-9A4D-4F08-B6E1-7D20C94A15F3}");

// The runtime's own message for a code beyond the standard table: the system's (FormatMessage) on
// the system's runtime, trailing line breaks removed; none ("") on the portable runtime.
#if OFFICECOMP_AUTOMATION_WINDOWS
std::string SystemErrorMessage(HRESULT code);
#else
inline std::string SystemErrorMessage(HRESULT) {
  return {};
}
#endif

} // namespace officecomp::detail
