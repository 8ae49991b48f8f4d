// What the automation layer's error code says alike on both runtimes (ErrorText.cpp), and the mark it
// puts on the error info of a runtime's own text.
#pragma once

#include "officecomp/automation/Com.h"

namespace officecomp::detail {

// Marks the error info SetSystemErrorText leaves: the runtime's text, not the object's description.
inline constexpr GUID GUID_SystemErrorText = MakeGUID("{3E5C2B71-9A4D-4F08-B6E1-7D20C94A15F3}");

} // namespace officecomp::detail
