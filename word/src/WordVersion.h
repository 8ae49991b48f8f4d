// The version step of the Word application component's activation: the only writer of
// WordMajorVersion.
#pragma once

#include "officecomp/bindings/WordInterfaces.h"

#include <string>

namespace officecomp::word {

// Records the major version of a version text as Word reports it: "9..." gives 9; "1" followed by any
// character c gives 10 + (c - '0') ("10.0" 10, "16.0" 16, "1.5" 8); an empty text, a lone "1" and any
// other start ("8.0") leave the value as it is.
void ApplyWordVersionText(const std::string& Version) noexcept;

// Reads Application.Version and applies it; a failed read raises the automation error.
void ReadWordMajorVersion(Word::_Application* Application);

} // namespace officecomp::word
