// TExcelChart: its rows expanded through the shared row expansions, then what is its own: taking or
// adding the chart sheet, Export's one way of failing, GetChartElement's integers by reference, and the
// chart's SaveAs with the locale as its last argument.
#include "officecomp/excel/ExcelChart.h"

#include "ExcelInterfaceVersions.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"

namespace officecomp::excel {

#include "officecomp/excel/ExcelChartRows.h"
#include "officecomp/components/rows/Define.h"

components::TAcquired<Excel::_Chart> TExcelChart::Acquire(TExcelWorkbook& Workbook) {
  const ComPtr<Excel::Sheets> Charts = Workbook.GetExcelCharts();
  IDispatch* Raw = nullptr;
  if (!GetChartName().empty()) {
    CheckAutoResult(Charts->get__Default(OleVariant(GetChartName()), &Raw));
    return {IntfCast<Excel::_Chart>(ComPtr<IDispatch>::Attach(Raw).Get()), false};
  }
  CheckAutoResult(
      Charts->Add(EmptyParam, EmptyParam, OleVariant(std::int32_t{1}), EmptyParam, GetLocaleID(), &Raw));
  return {IntfCast<Excel::_Chart>(ComPtr<IDispatch>::Attach(Raw).Get()), true};
}

WordBool TExcelChart::Export(const WideString& Filename, OleVariant FilterName, OleVariant Interactive) {
  try {
    CheckActive();
    WordBool Result = WordFalse;
    CheckAutoResult(HeldInterface()->Export(Filename, FilterName, Interactive, &Result));
    return Result;
  } catch (...) {
    // Whatever failed, the caller sees only the generic error: no text of the failure's own.
    ClearErrorInfo();
  }
  SafeCallCheck(E_UNEXPECTED);
  return WordFalse; // not reached: SafeCallCheck raises for a failure code
}

void TExcelChart::GetChartElement(std::int32_t x, std::int32_t y, std::int32_t& ElementID, std::int32_t& Arg1,
                                  std::int32_t& Arg2) {
  CheckActive();
  CheckAutoResult(HeldInterface()->GetChartElement(x, y, &ElementID, &Arg1, &Arg2));
}

void TExcelChart::SaveAs(const WideString& Filename, const OleVariant& FileFormat, const OleVariant& Password,
                         const OleVariant& WriteResPassword, const OleVariant& ReadOnlyRecommended,
                         const OleVariant& CreateBackup, const OleVariant& AddToMru,
                         const OleVariant& TextCodepage, const OleVariant& TextVisualLayout) {
  CheckActive();
  CheckAutoResult(HeldInterface()->SaveAs(Filename, FileFormat, Password, WriteResPassword,
                                          ReadOnlyRecommended, CreateBackup, AddToMru, TextCodepage,
                                          TextVisualLayout, OleVariant(GetLocaleID())));
}

} // namespace officecomp::excel
