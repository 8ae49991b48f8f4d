// The Excel side's property editors and the tables of its constant-list editors.
#include "officecomp/design/excel/ExcelEditors.h"

#include "officecomp/automation/Dispatch.h"
#include "officecomp/base/SysUtils.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/designer/SharedEditors.h"
#include "officecomp/excel/ExcelChart.h"
#include "officecomp/excel/ExcelComponent.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"

#include <cstdint>

namespace officecomp::excel::design {

namespace {

using officecomp::design::ComponentAs;

// The names of the items of a workbook's collection (Worksheets or Charts), each queried for I, handed
// to Proc. Opens the workbook component (and its application) first, which stay open. Every failure
// ends the list quietly; the names handed on stay in it. A handler called during the activation may
// destroy the workbook component: then the list ends too.
template <class I>
void ListSheetNames(TExcelComponent* Parent, ComPtr<Excel::Sheets> (TExcelWorkbook::*Collection)() const,
                    const TGetStrProc& Proc) {
  try {
    TComponentWatch Watch;
    Watch.Watch(Parent);
    Parent->Open();
    if (!Watch.Alive(Parent)) return;
    auto* Workbook = ComponentAs<TExcelWorkbook>(Parent);
    const ComPtr<Excel::Sheets> Sheets = (Workbook->*Collection)();
    std::int32_t Count = 0;
    CheckAutoResult(Sheets->get_Count(&Count));
    for (std::int32_t i = 1; i <= Count; ++i) {
      IDispatch* Raw = nullptr;
      CheckAutoResult(Sheets->get_Item(OleVariant(i), &Raw));
      const ComPtr<I> Sheet = IntfCast<I>(ComPtr<IDispatch>::Attach(Raw).Get());
      WideString Name;
      CheckAutoResult(Sheet->get_Name(&Name));
      Proc(Utf16ToUtf8(Name));
    }
  } catch (...) {
    // the list ends here, as far as it got
  }
}

} // namespace

// ---- TOleVariantProperty ----------------------------------------------------------------------------

std::string TOleVariantProperty::GetValue() {
  return GuardedText([this] {
    if (GetVarValue().IsNull()) return std::string("Null");
    return GetVarValue().ToString();
  });
}

void TOleVariantProperty::SetValue(const std::string& Value) {
  SetVarValue(OleVariant(WideString(Utf8ToUtf16(Value))));
}

// ---- TWorkbookNameProperty --------------------------------------------------------------------------

void TWorkbookNameProperty::Edit() {
  EditFileName(*this, Filter);
}

TPropertyAttributes TWorkbookNameProperty::GetAttributes() {
  return {paDialog, paRevertable};
}

// ---- The sheet-name lists ---------------------------------------------------------------------------

TPropertyAttributes TWorksheetNameProperty::GetAttributes() {
  return {paValueList, paSortList};
}

void TWorksheetNameProperty::GetValues(const TGetStrProc& Proc) {
  auto* Sheet = ComponentAs<TExcelWorksheet>(GetComponent(0));
  if (!Sheet || !Sheet->GetParent()) return;
  ListSheetNames<Excel::_Worksheet>(Sheet->GetParent(), &TExcelWorkbook::GetExcelWorksheets, Proc);
}

TPropertyAttributes TChartNameProperty::GetAttributes() {
  return {paValueList, paSortList};
}

void TChartNameProperty::GetValues(const TGetStrProc& Proc) {
  auto* Chart = ComponentAs<TExcelChart>(GetComponent(0));
  if (!Chart || !Chart->GetParent()) return;
  ListSheetNames<Excel::_Chart>(Chart->GetParent(), &TExcelWorkbook::GetExcelCharts, Proc);
}

// ---- The constant lists -----------------------------------------------------------------------------

#define OC_CONSTANT_LISTS "officecomp/design/excel/XlConstantLists.def"
#include "officecomp/designer/rows/DefineConstantLists.h"

} // namespace officecomp::excel::design
