// TExcelApplication: its rows expanded through the shared row expansions, then what is its own:
// activation, deactivation and the connection of its event sink.
#include "officecomp/excel/ExcelApplication.h"

#include "ExcelInterfaceVersions.h"
#include "ExcelVersion.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/bindings/ExcelIds.h"

#include <exception>

namespace officecomp::excel {

// The Gate column of the Excel components' activation rows.
namespace gate {
using components::gate::AnyVersion;
using Excel9 = components::gate::Above<8>;
using NormalWindowState = components::gate::Own;
} // namespace gate

#define OC_COMPONENT TExcelApplication
#define OC_BASE TExcelComponent
#define OC_INTERFACE Excel::_Application
#define OC_HANDLER_KIND Application
#define OC_PROPERTIES "officecomp/excel/ExcelApplicationProperties.def"
#define OC_METHODS "officecomp/excel/ExcelApplicationMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelApplicationEvents.def"
#define OC_SINK TExcelApplicationEvents
#define OC_ACTIVATION "ExcelApplicationActivation.def"
#define OC_MEMBER_VERSIONS versions::Excel::_Application
#define OC_GATES ::officecomp::excel::gate
#include "officecomp/components/rows/Define.h"

namespace {
constexpr TOleEnum xlNormal = static_cast<TOleEnum>(-4143);
} // namespace

TExcelApplication::TExcelApplication(TComponent* AOwner) : TExcelComponent(AOwner) {}

TExcelApplication::~TExcelApplication() {
  // Destroyed from a handler while DoFreeHandle waits for Quit: that frame will find the component
  // gone and touch nothing, so the sink is disconnected here, before the interface goes.
  if (Releasing() && FExcelApplication)
    components::DisconnectEventSink(FExcelApplication.Get(), Excel::DIID_AppEvents, FConnection);
  CloseOnDestroy();
}

bool TExcelApplication::RowGateAllows() {
  return GetWindowState() == xlNormal;
}

// ---- Activation and deactivation ----------------------------------------------------------------------

bool TExcelApplication::DoGetActive() const {
  return static_cast<bool>(FExcelApplication);
}

void TExcelApplication::DoCreateHandle() {
  FExcelApplication = Excel::CoExcelApplication::Create();
  try {
    // The version step: read with locale 0, whatever LocaleID says.
    WideString Version;
    CheckAutoResult(FExcelApplication->get_Version(0, &Version));
    ApplyExcelVersionText(WideToString(Version));
    ApplyHeldValues();
    UpdateInterfaceConnection();
  } catch (...) {
    // Settings already written stay written; Excel is not told to quit.
    FExcelApplication = nullptr;
    throw;
  }
}

void TExcelApplication::DoFreeHandle() {
  if (!FExcelApplication) return;
  // Quit raises events, whose handlers may close or destroy this component: the interface is kept
  // alive here for the length of the call, and nothing of the component is touched once it is gone.
  TAliveCheck Alive(*this);
  const ComPtr<Excel::_Application> Live = FExcelApplication;
  // Whatever Quit and the disconnection do, Excel is released. A cookie that a failed disconnection
  // left behind belongs to the Excel just released and means nothing to the next one, so it goes too:
  // the next activation connects a sink again.
  struct TRelease {
    TExcelApplication& Self;
    TAliveCheck& Alive;
    ~TRelease() {
      if (!Alive) return;
      Self.FExcelApplication = nullptr;
      Self.FConnection = 0;
    }
  } Release{*this, Alive};
  // The sink is disconnected even when Quit fails: an Excel that refused to quit lives on, and a sink
  // left connected to it would deliver its later events to a component that may be gone by then.
  // Quit's failure is raised once the disconnection has been tried.
  std::exception_ptr QuitFailure;
  if (FHeld.QuitOnClose.Value) {
    try {
      CheckAutoResult(Live->Quit());
    } catch (...) {
      QuitFailure = std::current_exception();
    }
    if (!Alive) {
      // Destroyed by a handler meanwhile: its destructor disconnected the sink, and a failed Quit has
      // nobody left to raise for but the hook.
      if (QuitFailure) {
        try {
          std::rethrow_exception(QuitFailure);
        } catch (...) {
          components::detail::ReportCurrentException();
        }
      }
      return;
    }
  }
  components::DisconnectEventSink(Live.Get(), Excel::DIID_AppEvents, FConnection);
  if (QuitFailure) std::rethrow_exception(QuitFailure);
}

// ---- Events -------------------------------------------------------------------------------------------

void TExcelApplication::UpdateInterfaceConnection() {
  if (!FExcelApplication) return;
  const bool Wanted = AnyHandlerAssigned();
  if (Wanted && FConnection == 0)
    components::ConnectEventSink<TExcelApplicationEvents>(*this, FExcelApplication.Get(),
                                                          Excel::DIID_AppEvents, FConnection);
  else if (!Wanted && FConnection != 0)
    components::DisconnectEventSink(FExcelApplication.Get(), Excel::DIID_AppEvents, FConnection);
}

} // namespace officecomp::excel
