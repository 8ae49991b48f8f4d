// TExcelWorkbook: its rows expanded through the shared row expansions, then what is its own: opening or
// adding the workbook.
#include "officecomp/excel/ExcelWorkbook.h"

#include "ExcelInterfaceVersions.h"
#include "officecomp/automation/ErrorInfo.h"

namespace officecomp::excel {

#include "officecomp/excel/ExcelWorkbookRows.h"
#include "officecomp/components/rows/Define.h"

components::TAcquired<Excel::_Workbook> TExcelWorkbook::Acquire(TExcelApplication& Application) {
  const ComPtr<Excel::Workbooks> Books = Application.GetExcelWorkbooks();
  const LCID Locale = GetLocaleID();
  Excel::_Workbook* Raw = nullptr;
  if (GetWorkbookName().empty()) {
    CheckAutoResult(Books->Add(EmptyParam, Locale, &Raw));
    return {ComPtr<Excel::_Workbook>::Attach(Raw), true};
  }
  // Excel's order: Filename, UpdateLinks, ReadOnly, Format, Password (a string, also when empty), then
  // the optional rest left out, then the locale.
  const OleVariant Empty = EmptyParam;
  CheckAutoResult(Books->Open(FHeld.WorkbookName.Value, Empty, OleVariant(FHeld.ReadOnly.Value != 0), Empty,
                              OleVariant(FHeld.Password.Value), Empty, Empty, Empty, Empty, Empty, Empty, Empty,
                              Empty, Empty, Empty, Locale, &Raw));
  return {ComPtr<Excel::_Workbook>::Attach(Raw), false};
}

} // namespace officecomp::excel
