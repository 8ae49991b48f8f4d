// TExcelWorkbook, one Excel workbook under an application component: activated, it opens the file its
// WorkbookName names through Workbooks.Open (with the held ReadOnly and Password) or, with no name,
// adds a new workbook and writes the held settings that differ from Excel's into it; it delivers the
// workbook's events to the assigned handlers and, deactivated, only lets go of the workbook (Excel is
// told nothing). Its rows are in the .def files next to this header.
//
// Failures: every call to Excel raises the automation runtime's exceptions unchanged; activation
// without a Parent raises EExcelError "'<Name>.Parent' property must be set before activating"; methods
// and accessors used while inactive, and WorkbookName set while active, raise EExcelError. A failed
// activation releases the workbook and leaves the component inactive (its parents stay open).
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/components/DocumentFamilies.h"
#include "officecomp/components/Rows.h"
#include "officecomp/excel/ExcelComponent.h"

#include <cstdint>

#define OC_COMPONENT TExcelWorkbook
#define OC_HANDLER_KIND Workbook
#define OC_PROPERTIES "officecomp/excel/ExcelWorkbookProperties.def"
#define OC_METHODS "officecomp/excel/ExcelWorkbookMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelWorkbookEvents.def"

namespace officecomp::excel {

// The handler types of the workbook's events: TWorkbook<Event>Event.
#include "officecomp/components/rows/Handlers.h"

class TExcelWorkbook;

// The sink Excel's WorkbookEvents connection point calls; one per connection, the component keeps the
// cookie only.
class TExcelWorkbookEvents : public components::TComponentSink<TExcelWorkbook> {
public:
  using TComponentSink::TComponentSink;
};

class TExcelWorkbook : public TExcelComponent {
public:
  explicit TExcelWorkbook(TComponent* AOwner);
  ~TExcelWorkbook() override;

  // The base's Close (deactivation) beside the workbook's three-argument Close (closing it in Excel).
  using TExcelComponent::Close;

  // Connects the sink when active, some handler is assigned and none is connected; disconnects it when
  // no handler is assigned and one is connected. Nothing while inactive.
  void UpdateInterfaceConnection();
  std::uint32_t GetConnection() const noexcept { return FConnection; }
  // The held workbook (null while inactive), for the components below it.
  Excel::_Workbook* ExcelWorkbook() const noexcept { return FExcelWorkbook.Get(); }

protected:
  // Accepts a TExcelApplication (or a descendant).
  bool DoCheckParent(TExcelComponent* Component) override;
  bool DoGetActive() const override;
  // Opens the named file or adds a new workbook (then writes the held values), connects the sink.
  void DoCreateHandle() override;
  // Disconnects the sink and releases the workbook; nothing is said to Excel.
  void DoFreeHandle() override;

private:
  Excel::_Workbook* RowInterface() const noexcept { return FExcelWorkbook.Get(); }
  LCID RowLocale() const noexcept { return FHeld.LocaleID.Value; }

  ComPtr<Excel::_Workbook> FExcelWorkbook;
  std::uint32_t FConnection = 0;

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::excel

extern template class officecomp::components::TComponentSink<officecomp::excel::TExcelWorkbook>;
