// The Excel side's Register: its three tables (ExcelRegistration.def) as the designer's calls.
#include "officecomp/design/excel/ExcelRegister.h"

#include "officecomp/design/excel/ExcelEditors.h"
#include "officecomp/designer/Registry.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelChart.h"
#include "officecomp/excel/ExcelRange.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"

#include <cstdint>

namespace officecomp::excel::design {

void Register() {
  // The property types as the tables name them.
  using Integer = std::int32_t;
  using Byte = std::uint8_t;
  using Double = double;
#include "officecomp/designer/rows/RegisterTables.h"
#include "ExcelRegistration.def"
}

const TDesignPackage& ExcelDesignPackage() {
  static const TDesignPackage Package{"officecomp Excel", {&Register}};
  return Package;
}

} // namespace officecomp::excel::design
