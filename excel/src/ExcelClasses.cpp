// The Excel component classes the form reader can create: every component of the side (the list is
// generated from the components' rows files).
#include "officecomp/excel/ExcelClasses.h"

#include "officecomp/excel/Components.h"
#include "officecomp/framework/TypeInfo.h"

namespace officecomp::excel {

void RegisterExcelClasses() {
#define OC_REGISTER(C) RegisterClass(C::ClassInfo());
  OC_EXCEL_COMPONENTS(OC_REGISTER)
#undef OC_REGISTER
}

} // namespace officecomp::excel
