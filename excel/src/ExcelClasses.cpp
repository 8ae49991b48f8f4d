// The Excel component classes the form reader can create.
#include "officecomp/excel/ExcelClasses.h"

#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/framework/TypeInfo.h"

namespace officecomp::excel {

void RegisterExcelClasses() {
  RegisterClass(TExcelApplication::ClassInfo());
}

} // namespace officecomp::excel
