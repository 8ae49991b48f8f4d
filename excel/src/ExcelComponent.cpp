// The Excel component base: the shared base instantiated with the Excel side's traits, and the
// library-wide ExcelMajorVersion with its version step.
#include "officecomp/excel/ExcelComponent.h"

#include "ExcelVersion.h"
#include "officecomp/components/ComponentBaseImpl.h"

namespace officecomp::excel {

namespace {
std::int32_t GExcelMajorVersion = 8; // the library's initial value: constant-initialised, set once
} // namespace

std::int32_t ExcelMajorVersion() noexcept {
  return GExcelMajorVersion;
}

void ApplyExcelVersionText(const std::string& Version) noexcept {
  if (Version.empty()) return;
  if (Version[0] == '9') {
    GExcelMajorVersion = 9;
  } else if (Version[0] == '1') {
    // "1" followed by the second digit: 10.0 gives 10, 16.0 gives 16. A second character that is not
    // a digit ("1.0") is not a version this rule knows; the value then stays.
    if (Version.size() > 1 && Version[1] >= '0' && Version[1] <= '9')
      GExcelMajorVersion = 10 + (Version[1] - '0');
  }
}

} // namespace officecomp::excel

template class officecomp::components::TComponentBase<officecomp::excel::TExcelComponent,
                                                      officecomp::excel::TExcelSide>;
