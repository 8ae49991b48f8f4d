// TExcelApplication, the root of every Excel component tree: it starts a new Excel when activated,
// records its major version, writes the configured settings into it, delivers its events to the
// assigned handlers and releases it (after Quit when QuitOnClose is set) when deactivated. Its
// properties, methods and events are declared one line per row in the .def files next to this header
// and expand through the shared row expansions (officecomp/components/rows); its life cycle is the
// shared one (officecomp/components/Lifecycle.h).
//
// Failures: object creation and every call to Excel raise the automation runtime's exceptions
// (EOleSysError / EOleException) unchanged; a method or collection accessor used while inactive raises
// EExcelError "Cannot perform this operation on an inactive <Name> component". A failed activation
// releases Excel and leaves the component inactive. Destroyed, a failure to quit goes to the
// application's exception hook, and Excel is released all the same.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/components/Rows.h"
#include "officecomp/excel/ExcelComponent.h"

#include <cstdint>

namespace officecomp::excel {

// The handler types of the application's events, TApplication<Event>Event, and its sink
// TExcelApplicationEvents, which Excel's AppEvents connection point calls.
#include "officecomp/excel/ExcelApplicationRows.h"
#include "officecomp/components/rows/Handlers.h"

class TExcelApplication : public components::RowsBase<TExcelApplication> {
protected:
  // Creates Excel and records its version (read with locale 0, whatever LocaleID says).
  components::TAcquired<Excel::_Application> Acquire();
  static void Quit(Excel::_Application* Live);

private:
  // The window geometry (HG) reaches Excel only while its window is in the normal state.
  bool RowGateAllows();

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::excel
