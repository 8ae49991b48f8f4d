// TExcelWorksheet, one worksheet of the workbook its parent workbook component holds: activated, it
// takes the sheet its WorksheetName names from the workbook's Worksheets or, with no name, adds a new
// sheet and writes the held settings that differ from Excel's into it. Its sink is connected whenever
// it is active, handlers or not; setting WorksheetName while active renames the sheet. Deactivated it
// only lets go of the sheet. Its rows are in the .def files next to this header.
//
// Failures: every call to Excel raises the automation runtime's exceptions unchanged (a sheet of the
// held name that is not there, a deleted sheet); activation without a Parent raises EExcelError
// "'<Name>.Parent' property must be set before activating"; methods used while inactive raise
// EExcelError. A failed activation releases the sheet and leaves the component inactive.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/components/DocumentFamilies.h"
#include "officecomp/components/Rows.h"
#include "officecomp/excel/ExcelComponent.h"

#include <cstdint>

#define OC_COMPONENT TExcelWorksheet
#define OC_HANDLER_KIND Worksheet
#define OC_PROPERTIES "officecomp/excel/ExcelWorksheetProperties.def"
#define OC_METHODS "officecomp/excel/ExcelWorksheetMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelWorksheetEvents.def"
// The dispatcher of each event row: Do + Excel's name of the event.
#define OC_DISPATCHER(Name) OC_PP_CAT(OC_WORKSHEET_DISPATCHER_, Name)
#define OC_WORKSHEET_DISPATCHER_WorksheetActivate DoActivate
#define OC_WORKSHEET_DISPATCHER_BeforeDoubleClick DoBeforeDoubleClick
#define OC_WORKSHEET_DISPATCHER_BeforeRightClick DoBeforeRightClick
#define OC_WORKSHEET_DISPATCHER_WorksheetCalculate DoCalculate
#define OC_WORKSHEET_DISPATCHER_WorksheetDeactivate DoDeactivate
#define OC_WORKSHEET_DISPATCHER_FollowHyperlink DoFollowHyperlink
#define OC_WORKSHEET_DISPATCHER_Change DoChange
#define OC_WORKSHEET_DISPATCHER_SelectionChange DoSelectionChange

namespace officecomp::excel {

// The handler types of the sheet's events: TWorksheet<Event>Event.
#include "officecomp/components/rows/Handlers.h"

class TExcelWorksheet;

// The sink Excel's DocEvents connection point calls.
class TExcelWorksheetEvents : public components::TComponentSink<TExcelWorksheet> {
public:
  using TComponentSink::TComponentSink;
};

class TExcelWorksheet : public TExcelComponent {
public:
  explicit TExcelWorksheet(TComponent* AOwner);
  ~TExcelWorksheet() override;

  // Connects the sink while active when none is connected; never disconnects it (DoFreeHandle does).
  void UpdateInterfaceConnection();
  std::uint32_t GetConnection() const noexcept { return FConnection; }

  // The sheet's ten-argument SaveAs: the file name, the eight variants, and LocaleID as Local.
  void SaveAs(const WideString& Filename, const OleVariant& FileFormat, const OleVariant& Password,
              const OleVariant& WriteResPassword, const OleVariant& ReadOnlyRecommended,
              const OleVariant& CreateBackup, const OleVariant& AddToMru, const OleVariant& TextCodepage,
              const OleVariant& TextVisualLayout);

  // The held sheet (null while inactive): what a range component below reads, with no test of its own.
  Excel::_Worksheet* ExcelWorksheet() const noexcept { return FExcelWorksheet.Get(); }

protected:
  // Accepts a TExcelWorkbook (or a descendant).
  bool DoCheckParent(TExcelComponent* Component) override;
  bool DoGetActive() const override;
  // Takes the named sheet or adds one (then writes the held values), connects the sink.
  void DoCreateHandle() override;
  // Disconnects the sink and releases the sheet; nothing is said to Excel.
  void DoFreeHandle() override;

private:
  Excel::_Worksheet* RowInterface() const noexcept { return FExcelWorksheet.Get(); }
  LCID RowLocale() const noexcept { return FHeld.LocaleID.Value; }

  ComPtr<Excel::_Worksheet> FExcelWorksheet;
  std::uint32_t FConnection = 0;

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::excel

extern template class officecomp::components::TComponentSink<officecomp::excel::TExcelWorksheet>;
