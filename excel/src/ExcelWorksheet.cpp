// TExcelWorksheet: its rows expanded through the shared row expansions, then what is its own: taking or
// adding the sheet, and the sheet's SaveAs with the locale as its last argument.
#include "officecomp/excel/ExcelWorksheet.h"

#include "ExcelInterfaceVersions.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"

namespace officecomp::excel {

#include "officecomp/excel/ExcelWorksheetRows.h"
#include "officecomp/components/rows/Define.h"

// Returns the sheet with a flag that is false for a sheet already in the workbook and true for one
// added here, so an existing sheet and a new one can be treated differently on activation.
components::TAcquired<Excel::_Worksheet> TExcelWorksheet::Acquire(TExcelWorkbook& Workbook) {
  const ComPtr<Excel::Sheets> Sheets = Workbook.GetExcelWorksheets();
  IDispatch* Raw = nullptr;
  if (!GetWorksheetName().empty()) {
    // The name goes in as the index of the collection's default property; a failing lookup raises
    // here and does not fall through to adding a sheet.
    CheckAutoResult(Sheets->get__Default(OleVariant(GetWorksheetName()), &Raw));
    // Attach takes over the reference the call returned without counting it again, so it is
    // released even when the cast raises.
    return {IntfCast<Excel::_Worksheet>(ComPtr<IDispatch>::Attach(Raw).Get()), false};
  }
  // Before, After and Type are left out and Count is 1, so Excel places a single sheet before the
  // active one.
  CheckAutoResult(Sheets->Add(EmptyParam, EmptyParam, OleVariant(std::int32_t{1}), EmptyParam, GetLocaleID(), &Raw));
  return {IntfCast<Excel::_Worksheet>(ComPtr<IDispatch>::Attach(Raw).Get()), true};
}

void TExcelWorksheet::SaveAs(const WideString& Filename, const OleVariant& FileFormat,
                             const OleVariant& Password, const OleVariant& WriteResPassword,
                             const OleVariant& ReadOnlyRecommended, const OleVariant& CreateBackup,
                             const OleVariant& AddToMru, const OleVariant& TextCodepage,
                             const OleVariant& TextVisualLayout) {
  // Must come first, because the held interface is dereferenced below without a null check.
  CheckActive();
  CheckAutoResult(HeldInterface()->SaveAs(Filename, FileFormat, Password, WriteResPassword,
                                          ReadOnlyRecommended, CreateBackup, AddToMru, TextCodepage,
                                          TextVisualLayout, OleVariant(GetLocaleID())));
}

} // namespace officecomp::excel
