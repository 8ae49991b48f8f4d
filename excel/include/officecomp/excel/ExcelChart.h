// TExcelChart, one chart sheet of the workbook its parent workbook component holds (a member of the
// workbook's Charts, not a chart embedded in a worksheet): activated, it takes the chart sheet its
// ChartName names or, with no name, adds a new chart sheet and writes the held settings that differ from
// Excel's into it. Its sink is connected while it is active and a handler is assigned. Deactivated it
// only lets go of the chart sheet: an added one stays in the workbook, and its name is not kept, so the
// next activation with no name adds another. Its rows are in the .def files next to this header; its
// life cycle is the shared one (officecomp/components/Lifecycle.h).
//
// Failures: every call to Excel raises the automation runtime's exceptions unchanged (a chart sheet of
// the held name that is not there, a refused write), except Export, which turns every failure into the
// generic safe-call error E_UNEXPECTED; activation without a Parent raises EExcelError "'<Name>.Parent'
// property must be set before activating"; methods used while inactive and ChartName set while active
// raise EExcelError. A failed activation releases the chart and leaves the component inactive.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/components/Rows.h"
#include "officecomp/excel/ExcelComponent.h"
#include "officecomp/excel/ExcelWorkbook.h"

#include <cstdint>

namespace officecomp::excel {

// The handler types of the chart's events, TChart<Event>Event, and its sink TExcelChartEvents, which
// Excel's ChartEvents connection point calls.
#include "officecomp/excel/ExcelChartRows.h"
#include "officecomp/components/rows/Handlers.h"

class TExcelChart : public components::RowsBase<TExcelChart> {
public:
  // Chart.Export(Filename, FilterName, Interactive): Excel's result; any failure, the inactive check
  // included, raises ESafecallException with E_UNEXPECTED and the generic message, nothing of its own.
  WordBool Export(const WideString& Filename, OleVariant FilterName, OleVariant Interactive);
  // Chart.GetChartElement: the element at (x, y); Excel fills in the three integers.
  void GetChartElement(std::int32_t x, std::int32_t y, std::int32_t& ElementID, std::int32_t& Arg1,
                       std::int32_t& Arg2);
  // The chart's ten-argument SaveAs: the file name, the eight variants, and LocaleID as Local.
  void SaveAs(const WideString& Filename, const OleVariant& FileFormat, const OleVariant& Password,
              const OleVariant& WriteResPassword, const OleVariant& ReadOnlyRecommended,
              const OleVariant& CreateBackup, const OleVariant& AddToMru, const OleVariant& TextCodepage,
              const OleVariant& TextVisualLayout);

  // The held chart sheet (null while inactive).
  Excel::_Chart* ExcelChart() const noexcept { return HeldInterface(); }

protected:
  // Takes the chart sheet of the held name as it is, or adds one.
  components::TAcquired<Excel::_Chart> Acquire(TExcelWorkbook& Workbook);

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::excel
