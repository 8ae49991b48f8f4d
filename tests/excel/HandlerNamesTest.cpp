// Every event row's handler type and dispatcher carry the names the components publish: host code is
// written against them. One list per component, in table order.
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"

#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

namespace officecomp::excel {
namespace {

using Names = std::vector<std::string>;

// Copies the HandlerType of each row into an owned string, in the order EventRows() yields them.
// The tests compare the result as a vector, so a missing, extra, renamed or moved row fails, and
// position i here is the same event as position i from Dispatchers.
template <class C> Names HandlerTypes() {
  Names Out;
  for (const components::TEventRow& Row : C::EventRows())
    Out.emplace_back(Row.HandlerType);
  return Out;
}
// Makes the same walk over the rows, taking the Dispatcher column, so both lists stay parallel.
template <class C> Names Dispatchers() {
  Names Out;
  for (const components::TEventRow& Row : C::EventRows())
    Out.emplace_back(Row.Dispatcher);
  return Out;
}

// The renamed types are the types of the event properties.
static_assert(std::is_same_v<std::remove_cvref_t<decltype(std::declval<TExcelWorkbook>().GetWorkbookOpen())>,
                             TWorkbookOpenEvent>);
// Checked at compile time: declval inside decltype creates no worksheet, and remove_cvref_t lets
// the getter return the event by value or by reference. Only a different event type stops the
// build.
static_assert(std::is_same_v<std::remove_cvref_t<decltype(std::declval<TExcelWorksheet>().GetWorksheetCalculate())>,
                             TWorksheetCalculateEvent>);

// Names keep the application's prefix in front of the sheet or workbook event: a sheet's change is
// TApplicationSheetChangeEvent here but TWorkbookSheetChangeEvent on the workbook. A new row must
// be added at its place in the table, not at the end of this list by habit.
TEST(HandlerNames, TheApplicationsEvents) {
  EXPECT_EQ(HandlerTypes<TExcelApplication>(),
            (Names{"TApplicationNewWorkbookEvent", "TApplicationSheetSelectionChangeEvent",
                   "TApplicationSheetBeforeDoubleClickEvent", "TApplicationSheetBeforeRightClickEvent",
                   "TApplicationSheetActivateEvent", "TApplicationSheetDeactivateEvent",
                   "TApplicationSheetCalculateEvent", "TApplicationSheetChangeEvent", "TApplicationWorkbookOpenEvent",
                   "TApplicationWorkbookActivateEvent", "TApplicationWorkbookDeactivateEvent",
                   "TApplicationWorkbookBeforeCloseEvent", "TApplicationWorkbookBeforeSaveEvent",
                   "TApplicationWorkbookBeforePrintEvent", "TApplicationWorkbookNewSheetEvent",
                   "TApplicationWorkbookAddinInstallEvent", "TApplicationWorkbookAddinUninstallEvent",
                   "TApplicationWindowResizeEvent", "TApplicationWindowActivateEvent",
                   "TApplicationWindowDeactivateEvent", "TApplicationSheetFollowHyperlinkEvent"}));
}

// The workbook's own events carry the word Workbook once: TWorkbookOpenEvent, where the
// application has TApplicationWorkbookOpenEvent.
TEST(HandlerNames, TheWorkbooksEvents) {
  EXPECT_EQ(HandlerTypes<TExcelWorkbook>(),
            (Names{"TWorkbookOpenEvent", "TWorkbookActivateEvent", "TWorkbookDeactivateEvent",
                   "TWorkbookBeforeCloseEvent", "TWorkbookBeforeSaveEvent", "TWorkbookBeforePrintEvent",
                   "TWorkbookNewSheetEvent", "TWorkbookAddinInstallEvent", "TWorkbookAddinUninstallEvent",
                   "TWorkbookWindowResizeEvent", "TWorkbookWindowActivateEvent", "TWorkbookWindowDeactivateEvent",
                   "TWorkbookSheetSelectionChangeEvent", "TWorkbookSheetBeforeDoubleClickEvent",
                   "TWorkbookSheetBeforeRightClickEvent", "TWorkbookSheetActivateEvent",
                   "TWorkbookSheetDeactivateEvent", "TWorkbookSheetCalculateEvent", "TWorkbookSheetChangeEvent",
                   "TWorkbookSheetFollowHyperlinkEvent"}));
  // The dispatcher keeps the word Workbook after Do, so it cannot be derived from the handler type
  // by the pattern the worksheet follows.
  EXPECT_EQ(Dispatchers<TExcelWorkbook>().front(), "DoWorkbookOpen");
}

// Here both columns are pinned in full. The dispatcher drops the component's prefix and the Event
// suffix: TWorksheetBeforeDoubleClickEvent goes with DoBeforeDoubleClick.
TEST(HandlerNames, TheWorksheetsEventsAndDispatchers) {
  EXPECT_EQ(HandlerTypes<TExcelWorksheet>(),
            (Names{"TWorksheetActivateEvent", "TWorksheetBeforeDoubleClickEvent", "TWorksheetBeforeRightClickEvent",
                   "TWorksheetCalculateEvent", "TWorksheetDeactivateEvent", "TWorksheetFollowHyperlinkEvent",
                   "TWorksheetChangeEvent", "TWorksheetSelectionChangeEvent"}));
  EXPECT_EQ(Dispatchers<TExcelWorksheet>(),
            (Names{"DoActivate", "DoBeforeDoubleClick", "DoBeforeRightClick", "DoCalculate", "DoDeactivate",
                   "DoFollowHyperlink", "DoChange", "DoSelectionChange"}));
}

} // namespace
} // namespace officecomp::excel
