// The library's design-time package: the Excel side's Register and the Word side's.
#include "officecomp/design/Package.h"

#include "officecomp/design/excel/ExcelRegister.h"
#include "officecomp/design/word/WordRegister.h"

namespace officecomp::design {

const TDesignPackage& OfficecompDesignPackage() {
  static const TDesignPackage Package{"officecomp", {&excel::design::Register, &word::design::Register}};
  return Package;
}

} // namespace officecomp::design
