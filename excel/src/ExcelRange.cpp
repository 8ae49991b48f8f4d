// TExcelRange: its rows expanded through the shared row expansions, then what is its own: obtaining the
// range from the parent's sheet, at activation and when the address is set while active.
#include "officecomp/excel/ExcelRange.h"

#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"

namespace officecomp::excel {

#include "officecomp/excel/ExcelRangeRows.h"
#include "officecomp/components/rows/Define.h"

ComPtr<Excel::ExcelRange> TExcelRange::RangeOf(TExcelWorksheet& Sheet, const OleVariant& Address) {
  // The parent is open whenever this runs; should it have let go of its sheet meanwhile, its own
  // inactive error says so rather than a call on nothing.
  Excel::_Worksheet* Live = Sheet.ExcelWorksheet();
  if (!Live) Sheet.CheckActive();
  ComPtr<Excel::ExcelRange> Range;
  CheckAutoResult(Live->get_Range(Address, EmptyParam, Range.ReleaseAndGetAddressOf()));
  return Range;
}

components::TAcquired<Excel::ExcelRange> TExcelRange::Acquire(TExcelWorksheet& Sheet) {
  return {RangeOf(Sheet, GetRange()), true}; // the held values that are set are written into it
}

void TExcelRange::RowSelect(const OleVariant& Address) {
  auto* Sheet = dynamic_cast<TExcelWorksheet*>(GetParent());
  if (!Sheet) throw EExcelError(components::detail::ParentMissingMessage(GetName()));
  ReplaceHeld(RangeOf(*Sheet, Address));
}

} // namespace officecomp::excel
