// TExcelWorkbook: its rows expanded through the shared row expansions, then what is its own: the
// parent rule, opening or adding the workbook, letting go of it, and the connection of its sink.
#include "officecomp/excel/ExcelWorkbook.h"

#include "ExcelInterfaceVersions.h"
#include "ExcelParentMessage.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/components/SinkConnection.h"
#include "officecomp/excel/ExcelApplication.h"

#include <utility>

namespace officecomp::excel {

namespace gate {
using components::gate::AnyVersion;
using Excel9 = components::gate::Above<8>;
} // namespace gate

#define OC_COMPONENT TExcelWorkbook
#define OC_BASE TExcelComponent
#define OC_INTERFACE Excel::_Workbook
#define OC_HANDLER_KIND Workbook
#define OC_PROPERTIES "officecomp/excel/ExcelWorkbookProperties.def"
#define OC_METHODS "officecomp/excel/ExcelWorkbookMethods.def"
#define OC_EVENTS "officecomp/excel/ExcelWorkbookEvents.def"
#define OC_ACTIVATION "ExcelWorkbookActivation.def"
#define OC_MEMBER_VERSIONS versions::Excel::_Workbook
#define OC_GATES ::officecomp::excel::gate
#include "officecomp/components/rows/Define.h"

TExcelWorkbook::TExcelWorkbook(TComponent* AOwner) : TExcelComponent(AOwner) {}

TExcelWorkbook::~TExcelWorkbook() {
  if (Releasing() && FExcelWorkbook)
    components::DisconnectEventSink(FExcelWorkbook.Get(), Excel::DIID_WorkbookEvents, FConnection);
  CloseOnDestroy();
}

bool TExcelWorkbook::DoCheckParent(TExcelComponent* Component) {
  return dynamic_cast<TExcelApplication*>(Component) != nullptr;
}

bool TExcelWorkbook::DoGetActive() const {
  return static_cast<bool>(FExcelWorkbook);
}

void TExcelWorkbook::DoCreateHandle() {
  auto* Application = dynamic_cast<TExcelApplication*>(GetParent());
  if (!Application) throw EExcelError(ParentMissingMessage(GetName()));
  try {
    const ComPtr<Excel::Workbooks> Books = Application->GetExcelWorkbooks();
    const LCID Locale = FHeld.LocaleID.Value;
    Excel::_Workbook* Raw = nullptr;
    if (!FHeld.WorkbookName.Value.empty()) {
      // Excel's order: Filename, UpdateLinks, ReadOnly, Format, Password (a string, also when empty),
      // then the optional rest left out, then the locale. An opened workbook keeps its own settings.
      const OleVariant Empty = EmptyParam;
      CheckAutoResult(Books->Open(FHeld.WorkbookName.Value, Empty, OleVariant(FHeld.ReadOnly.Value != 0),
                                  Empty, OleVariant(FHeld.Password.Value), Empty, Empty, Empty, Empty, Empty,
                                  Empty, Empty, Empty, Empty, Empty, Locale, &Raw));
      FExcelWorkbook = ComPtr<Excel::_Workbook>::Attach(Raw);
    } else {
      CheckAutoResult(Books->Add(EmptyParam, Locale, &Raw));
      FExcelWorkbook = ComPtr<Excel::_Workbook>::Attach(Raw);
      ApplyHeldValues();
    }
    UpdateInterfaceConnection();
  } catch (...) {
    if (FExcelWorkbook && FConnection != 0)
      components::DisconnectEventSink(FExcelWorkbook.Get(), Excel::DIID_WorkbookEvents, FConnection);
    FExcelWorkbook = nullptr;
    FConnection = 0;
    throw;
  }
}

void TExcelWorkbook::DoFreeHandle() {
  if (!FExcelWorkbook) return;
  // Whatever the disconnection does, the workbook is released; a cookie left behind means nothing to
  // the next workbook.
  const ComPtr<Excel::_Workbook> Live = std::move(FExcelWorkbook);
  std::uint32_t Connection = std::exchange(FConnection, 0);
  components::DisconnectEventSink(Live.Get(), Excel::DIID_WorkbookEvents, Connection);
}

void TExcelWorkbook::UpdateInterfaceConnection() {
  components::UpdateSinkConnection<components::sink::WhileHandlerAssigned, TExcelWorkbookEvents>(
      *this, AnyHandlerAssigned(), FExcelWorkbook.Get(), Excel::DIID_WorkbookEvents, FConnection);
}

} // namespace officecomp::excel

template class officecomp::components::TComponentSink<officecomp::excel::TExcelWorkbook>;
