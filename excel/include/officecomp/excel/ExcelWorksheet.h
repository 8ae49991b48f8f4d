// TExcelWorksheet, one worksheet of the workbook its parent workbook component holds: activated, it
// takes the sheet its WorksheetName names from the workbook's Worksheets or, with no name, adds a new
// sheet and writes the held settings that differ from Excel's into it. Its sink is connected whenever
// it is active, handlers or not; setting WorksheetName while active renames the sheet. Deactivated it
// only lets go of the sheet. Its rows are in the .def files next to this header; its life cycle is the
// shared one (officecomp/components/Lifecycle.h).
//
// Failures: every call to Excel raises the automation runtime's exceptions unchanged (a sheet of the
// held name that is not there, a deleted sheet); activation without a Parent raises EExcelError
// "'<Name>.Parent' property must be set before activating"; methods used while inactive raise
// EExcelError. A failed activation releases the sheet and leaves the component inactive.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/components/Rows.h"
#include "officecomp/excel/ExcelComponent.h"
#include "officecomp/excel/ExcelWorkbook.h"

namespace officecomp::excel {

// The handler types of the sheet's events, TWorksheet<Event>Event, and its sink TExcelWorksheetEvents,
// which Excel's DocEvents connection point calls.
#include "officecomp/excel/ExcelWorksheetRows.h"
#include "officecomp/components/rows/Handlers.h"

class TExcelWorksheet : public components::RowsBase<TExcelWorksheet> {
public:
  // The sheet's ten-argument SaveAs: the file name, the eight variants, and LocaleID as Local.
  void SaveAs(const WideString& Filename, const OleVariant& FileFormat, const OleVariant& Password,
              const OleVariant& WriteResPassword, const OleVariant& ReadOnlyRecommended,
              const OleVariant& CreateBackup, const OleVariant& AddToMru, const OleVariant& TextCodepage,
              const OleVariant& TextVisualLayout);

  // The held sheet (null while inactive): what a range component below reads, with no test of its own.
  Excel::_Worksheet* ExcelWorksheet() const noexcept { return HeldInterface(); }

protected:
  // Takes the sheet of the held name as it is, or adds one.
  components::TAcquired<Excel::_Worksheet> Acquire(TExcelWorkbook& Workbook);

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::excel
