// The Excel component classes the form reader can create.
#include "officecomp/excel/ExcelClasses.h"

#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"
#include "officecomp/framework/TypeInfo.h"

namespace officecomp::excel {

void RegisterExcelClasses() {
  RegisterClass(TExcelApplication::ClassInfo());
  RegisterClass(TExcelWorkbook::ClassInfo());
  RegisterClass(TExcelWorksheet::ClassInfo());
}

} // namespace officecomp::excel
