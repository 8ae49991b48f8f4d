// The version step of the application component's activation: the only writer of ExcelMajorVersion.
#pragma once

#include <string>

namespace officecomp::excel {

// Records the major version of a version text as Excel reports it: "9..." gives 9, "1" followed by a
// digit d gives 10 + d ("10.0" 10, "16.0" 16); an empty text and any other start ("8.0") leave the
// value as it is.
void ApplyExcelVersionText(const std::string& Version) noexcept;

} // namespace officecomp::excel
