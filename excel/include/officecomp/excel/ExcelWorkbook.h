// TExcelWorkbook, one Excel workbook under an application component: activated, it opens the file its
// WorkbookName names through Workbooks.Open (with the held ReadOnly and Password) or, with no name,
// adds a new workbook and writes the held settings that differ from Excel's into it; it delivers the
// workbook's events to the assigned handlers and, deactivated, only lets go of the workbook (Excel is
// told nothing). Its rows are in the .def files next to this header; its life cycle is the shared one
// (officecomp/components/Lifecycle.h).
//
// Failures: every call to Excel raises the automation runtime's exceptions unchanged; activation
// without a Parent raises EExcelError "'<Name>.Parent' property must be set before activating"; methods
// and accessors used while inactive, and WorkbookName set while active, raise EExcelError. A failed
// activation releases the workbook and leaves the component inactive (its parents stay open).
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/components/Rows.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelComponent.h"

namespace officecomp::excel {

// The handler types of the workbook's events, TWorkbook<Event>Event, and its sink
// TExcelWorkbookEvents, which Excel's WorkbookEvents connection point calls.
#include "officecomp/excel/ExcelWorkbookRows.h"
#include "officecomp/components/rows/Handlers.h"

class TExcelWorkbook : public components::RowsBase<TExcelWorkbook> {
public:
  // The base's Close (deactivation) beside the workbook's three-argument Close (closing it in Excel).
  using TExcelComponent::Close;
  // The held workbook (null while inactive), for the components below it.
  Excel::_Workbook* ExcelWorkbook() const noexcept { return HeldInterface(); }

protected:
  // Opens the named file (the workbook then keeps its own settings) or adds a new workbook.
  components::TAcquired<Excel::_Workbook> Acquire(TExcelApplication& Application);

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::excel
