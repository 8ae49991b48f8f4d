// The checked-in reference of every Excel component (docs/reference/) is what its rows give today.
// With OFFICECOMP_UPDATE_REFERENCE=1 in the environment the test writes the files instead.
#include "../components/ReferenceCheck.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"

namespace officecomp::excel {
namespace {

constexpr const char* Regenerate =
    "OFFICECOMP_UPDATE_REFERENCE=1 build/default/tests/excel/excel_tests --gtest_filter='Reference.*'";
using components::test::CheckReference;

TEST(Reference, TExcelApplicationIsCurrent) {
  CheckReference(components::ReferenceOf<TExcelApplication>(Regenerate), Regenerate);
}

TEST(Reference, TExcelWorkbookIsCurrent) {
  CheckReference(components::ReferenceOf<TExcelWorkbook>(Regenerate), Regenerate);
}

TEST(Reference, TExcelWorksheetIsCurrent) {
  CheckReference(components::ReferenceOf<TExcelWorksheet>(Regenerate), Regenerate);
}

} // namespace
} // namespace officecomp::excel
