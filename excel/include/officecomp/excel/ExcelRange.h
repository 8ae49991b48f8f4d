// TExcelRange, a range of cells of the worksheet its parent worksheet component holds: activated, it
// asks the sheet for the range its Range address names (default "A1") and writes the held cell
// settings that are set (widths, heights, formulas, value, indent, reading order) into it. While active
// every property and method reaches the cells late-bound, by the DISPIDs of its rows; only the range
// itself is obtained early-bound from the sheet. Setting Range while active re-binds the component to
// other cells. Its variant settings are stored as the form-file entries ColumnWidth_, Formula_,
// FormulaLocal_, IndentLevel_, Range_, RowHeight_ and Value_ (always all seven, as text); it has no
// events. Its rows are in the .def files next to this header; its life cycle is the shared one.
//
// Failures: every call to Excel raises the automation runtime's exceptions unchanged (an address Excel
// rejects, a refused value); activation without a Parent raises EExcelError "'<Name>.Parent' property
// must be set before activating"; methods used while inactive raise EExcelError. A failed activation
// releases the range and leaves the component inactive; a rejected address set while active leaves
// the component on its old cells with its old address.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/components/Rows.h"
#include "officecomp/components/SelectorFamily.h"
#include "officecomp/excel/ExcelComponent.h"
#include "officecomp/excel/ExcelWorksheet.h"

#include <cstdint>

namespace officecomp::excel {

#include "officecomp/excel/ExcelRangeRows.h"
#include "officecomp/components/rows/Handlers.h"

class TExcelRange : public components::RowsBase<TExcelRange> {
public:
  // Beside the row's Delete(Shift), which deletes the cells in Excel: the base's, detaching the
  // component from its parent.
  using TExcelComponent::Delete;

  // The held range (null while inactive).
  Excel::ExcelRange* ExcelRange() const noexcept { return HeldInterface(); }

protected:
  // The range the held address names on the parent's sheet; the held values are written into it.
  components::TAcquired<Excel::ExcelRange> Acquire(TExcelWorksheet& Sheet);

private:
  friend struct components::TRowAccess;
  // The Range setter while active: the range of the new address on the parent's sheet, held in place
  // of the old one (nothing changes when Excel rejects the address).
  void RowSelect(const OleVariant& Address);
  static ComPtr<Excel::ExcelRange> RangeOf(TExcelWorksheet& Sheet, const OleVariant& Address);

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::excel
