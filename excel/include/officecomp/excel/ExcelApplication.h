// TExcelApplication, the root of every Excel component tree: it starts a new Excel when activated,
// records its major version, writes the configured settings into it, delivers its events to the
// assigned handlers and releases it (after Quit when QuitOnClose is set) when deactivated. Its
// properties, methods and events are declared one line per row in the .def files next to this header
// and expand through the shared row expansions (officecomp/components/rows).
//
// Failures: object creation and every call to Excel raise the automation runtime's exceptions
// (EOleSysError / EOleException) unchanged; a method or collection accessor used while inactive raises
// EExcelError "Cannot perform this operation on an inactive <Name> component". A failed activation
// releases Excel and leaves the component inactive.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/components/Rows.h"
#include "officecomp/excel/ExcelComponent.h"

#include <cstdint>

#define OC_COMPONENT TExcelApplication
#define OC_HANDLER_KIND Application
#define OC_PROPERTIES "officecomp/excel/ExcelApplicationProperties.def"
#define OC_METHODS "officecomp/excel/ExcelApplicationMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelApplicationEvents.def"
#define OC_SINK TExcelApplicationEvents

namespace officecomp::excel {

// The sink mechanism under the names the Excel side has always offered.
using components::ConnectEventSink;
using components::DisconnectEventSink;
using components::DispatchEvent;
using components::EventEntry;
using components::TEventEntry;
using components::TEventHandler;
using components::TEventSink;
using components::TEventSinkLink;
using components::TParam;

// The handler types of the application's events, TApplication<Event>Event, and its sink
// TExcelApplicationEvents, which Excel's AppEvents connection point calls; the component creates one
// per connection and keeps only the cookie.
#include "officecomp/components/rows/Handlers.h"

class TExcelApplication : public TExcelComponent {
public:
  explicit TExcelApplication(TComponent* AOwner);
  // Closes first (quitting Excel when QuitOnClose is set); a failure goes to the application's
  // exception hook, and Excel is released all the same. Destroyed by a handler while its own release
  // is under way (a WorkbookBeforeClose handler during Quit), it disconnects the sink at once; the
  // release under way then ends without touching the component.
  ~TExcelApplication() override;

  // Connects the sink when active, some handler is assigned and no sink is connected; disconnects it
  // when no handler is assigned and one is connected. Does nothing while inactive. Never raises for a
  // source that has no AppEvents point or refuses the sink: the cookie then stays 0.
  void UpdateInterfaceConnection();
  // The connection cookie of the event sink; 0 while none is connected.
  std::uint32_t GetConnection() const noexcept { return FConnection; }

protected:
  bool DoGetActive() const override;
  // Creates Excel, records its version, applies the held values, connects the sink; any failure
  // releases Excel and propagates.
  void DoCreateHandle() override;
  // Quit when QuitOnClose, then disconnect (also after a failed Quit), then release whatever happened;
  // a failure propagates.
  void DoFreeHandle() override;

private:
  // What the property families call.
  Excel::_Application* RowInterface() const noexcept { return FExcelApplication.Get(); }
  LCID RowLocale() const noexcept { return FHeld.LocaleID.Value; }
  // The window geometry (HG) reaches Excel only while its window is in the normal state.
  bool RowGateAllows();

  ComPtr<Excel::_Application> FExcelApplication;
  std::uint32_t FConnection = 0;

  // Properties, events, methods: the rows' members.
#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::excel
